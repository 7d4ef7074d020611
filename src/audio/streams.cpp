#include "audio/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/blocks.h"
#include "audio/wav_format.h"
#include "base/error.h"
#include "base/run_state.h"
#include "base/settings.h"

namespace {

// Audio passes the blocks, not the library's buffers: the input stream reads
// without a buffer of its own, so that nothing read ahead is hidden from the
// block, and standard output keeps one only for the messages it may carry.
constexpr std::size_t stream_buffer_bytes = 128 * 1024;
char stdout_buffer[stream_buffer_bytes];

// A chunk request the input could not fill: what the end-of-file indicator
// says after a read of one chunk at a time.
int input_ended = 0;

bool sizeable(std::FILE* f)
{
    struct stat st {};
    if (fstat(fileno(f), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

}  // namespace

long stream_remaining(std::FILE* f)
{
    if (!sizeable(f))
        return -1;
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

namespace {

long measure(std::FILE* f, int informat, int noconvert)
{
    std::fpos_t saved;
    if (!sizeable(f) || std::fgetpos(f, &saved) != 0)
        return -1;
    const long remaining = stream_remaining(f);
    if (remaining < 0)
        return -1;
    if (informat != fmt_wav) {
        std::fsetpos(f, &saved);
        return remaining;
    }
    wav_input_info info;
    const header_status status = scan_wav_header(f, remaining, info);
    std::clearerr(f);
    std::fsetpos(f, &saved);
    if (status != header_status::ok)
        return 0;
    const long after_header = remaining - info.header_bytes;
    const long data = info.data_bytes >= 0 && info.data_bytes < after_header ? info.data_bytes : after_header;
    return cd_audio_bytes(info, data, noconvert);
}

bool stat_of(std::FILE* f, struct stat& st)
{
    return fstat(fileno(f), &st) == 0;
}

bool stat_of(const char* name, struct stat& st)
{
    return stat(name, &st) == 0;
}

// Regular files only: two ends of one pipe or terminal may well be the same.
template <class A, class B>
bool same_file(const A& a, const B& b)
{
    struct stat sa {};
    struct stat sb {};
    if (!stat_of(a, sa) || !stat_of(b, sb))
        return false;
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A header rewrite lands in place only in a regular file or block device that
// is not opened for appending (where every write goes to the end).
bool seekable_output(std::FILE* f)
{
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
        return false;
    const int flags = fcntl(fileno(f), F_GETFL);
    return flags != -1 && (flags & O_APPEND) == 0;
}

[[noreturn]] void output_is_input(const char* shown)
{
    errno = 0;
    error_exit(kind_stream, "output file is the input file: ", shown);
}

}  // namespace

void give_input_buffer(std::FILE* f)
{
    std::setvbuf(f, nullptr, _IONBF, 0);
}

void give_output_buffer(std::FILE* f)
{
    if (f == stdout)
        std::setvbuf(f, stdout_buffer, _IOFBF, stream_buffer_bytes);
}

long probe_size(const char* name, std::FILE* fallback, int informat, int noconvert)
{
    if (name == nullptr)
        return measure(fallback, informat, noconvert);
    // Opening a named pipe just to learn that it has no size would block
    // until a writer comes, and closing it again loses what was written.
    struct stat st {};
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
        return -1;
    errno = 0;
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        msg("Failed to open file %s (%s)\n", name, std::strerror(errno));
        return -1;
    }
    const long size = measure(f, informat, noconvert);
    std::fclose(f);
    return size;
}

void open_input(const char* name)
{
    rs.bytes_in = 0;
    rs.data_left = -1;
    rs.data_end = 0;
    input_ended = 0;
    reset_input_block();
    if (name == nullptr) {
        rs.in_stream = stdin;
        rs.in_named = 0;
        return;
    }
    msg("Opening file(r):   %s\n-\n", name);
    errno = 0;
    rs.in_stream = std::fopen(name, "rb");
    if (rs.in_stream == nullptr)
        error_exit(kind_stream, "opening file ", name);
    rs.in_named = 1;
    give_input_buffer(rs.in_stream);
}

void close_input()
{
    int result = 0;
    if (rs.in_named) {
        errno = 0;
        result = std::fclose(rs.in_stream);
    }
    rs.in_stream = nullptr;
    rs.in_named = 0;
    if (result != 0)
        error_exit(kind_stream, "closing input", nullptr);
}

void limit_input(long bytes)
{
    rs.data_left = bytes;
}

unsigned char* read_input_in_place(std::size_t count, std::size_t& got)
{
    got = 0;
    std::size_t want = rs.data_end ? 0 : count;
    if (rs.data_left >= 0 && static_cast<unsigned long>(rs.data_left) < want)
        want = static_cast<std::size_t>(rs.data_left);
    unsigned char* p = take_input(rs.in_stream, want, got);
    if (rs.data_end)
        return p;
    if (got < want)
        input_ended = 1;
    rs.bytes_in += static_cast<long>(got);
    if (rs.data_left >= 0) {
        rs.data_left -= static_cast<long>(got);
        // What follows the trusted data is read, so a writer on a pipe sees it consumed.
        if (got < count) {
            rs.data_end = 1;
            drain_input_to_end(rs.in_stream);
        }
    }
    return p;
}

int input_eof()
{
    return rs.data_end || input_ended ? 1 : 0;
}

void pass_samples_by_kernel()
{
    if (rs.in_stream != nullptr)
        leave_input_to_kernel(rs.in_stream);
}

void open_output(const char* file)
{
    rs.bytes_out = 0;
    start_output();
    if (file == nullptr) {
        if (rs.in_stream != nullptr && same_file(rs.in_stream, stdout))
            output_is_input("(stdout)");
        rs.out_stream = stdout;
        rs.out_named = 0;
        rs.out_name.clear();
        rs.out_seekable = seekable_output(stdout) ? 1 : 0;
        // Whatever the file held before this run stays in front of its output.
        rs.out_base = rs.out_seekable ? static_cast<long>(lseek(fileno(stdout), 0, SEEK_CUR)) : 0;
        if (rs.out_base < 0) {
            rs.out_seekable = 0;
            rs.out_base = 0;
        }
        return;
    }
    rs.out_name = file;
    msg("Opening file(w):   %s\n", rs.out_name.c_str());
    if (rs.in_stream != nullptr && same_file(rs.in_stream, rs.out_name.c_str()))
        output_is_input(rs.out_name.c_str());
    errno = 0;
    // Under --noclobber a file that appeared since the check is not overwritten either.
    rs.out_stream = std::fopen(rs.out_name.c_str(), rs.run.noclobber ? "wbx" : "wb");
    if (rs.out_stream == nullptr)
        error_exit(kind_stream, "opening file ", rs.out_name.c_str());
    rs.out_named = 1;
    rs.out_seekable = seekable_output(rs.out_stream) ? 1 : 0;
    rs.out_base = 0;
}

void flush_output()
{
    flush_queue();
    errno = 0;
    if (std::fflush(rs.out_stream) != 0)
        error_exit(kind_stream, "writing ", nullptr);
}

void put_output(const void* buffer, std::size_t count)
{
    queue_output(rs.out_stream, buffer, count);
}

bool seek_output(long offset)
{
    flush_output();
    errno = 0;
    return lseek(fileno(rs.out_stream), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

void close_output()
{
    flush_output();
    errno = 0;
    const int result = std::fclose(rs.out_stream);
    rs.out_stream = nullptr;
    rs.out_named = 0;
    if (rs.in_stream == nullptr)
        release_input_copy();
    if (result != 0)
        error_exit(kind_stream, "closing file", nullptr);
}

long flush_output_quietly()
{
    if (rs.out_stream == nullptr)
        return -1;
    flush_queue_quietly();
    if (std::fflush(rs.out_stream) != 0)
        return -1;
    return static_cast<long>(lseek(fileno(rs.out_stream), 0, SEEK_CUR));
}

std::size_t write_output(const void* buffer, std::size_t count)
{
    queue_output(rs.out_stream, buffer, count);
    rs.bytes_out += static_cast<long>(count);
    return count;
}

std::FILE* open_bit_bucket()
{
    errno = 0;
    std::FILE* f = std::fopen("/dev/null", "wb+");
    if (f == nullptr)
        error_exit(kind_stream, "opening bit bucket", nullptr);
    return f;
}

void close_all()
{
    flush_queue_quietly();
    release_input_copy();
    if (rs.in_stream != nullptr && rs.in_named)
        std::fclose(rs.in_stream);
    rs.in_stream = nullptr;
    rs.in_named = 0;
    if (rs.out_stream != nullptr && rs.out_named)
        std::fclose(rs.out_stream);
    rs.out_stream = nullptr;
    rs.out_named = 0;
    if (rs.msg_stream != nullptr && rs.msg_stream != stdout && rs.msg_stream != stderr)
        std::fclose(rs.msg_stream);
    rs.msg_stream = nullptr;
}
