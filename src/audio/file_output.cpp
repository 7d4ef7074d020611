#include "audio/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "audio/blocks.h"
#include "audio/file_identity.h"
#include "base/error.h"
#include "base/messages.h"

namespace {

bool is_input(int input, const file_key& output)
{
    return same_regular_file(file_key_of_descriptor(input), output);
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

// Before an output opens: a named one is shown, and neither it nor standard
// output may be the input of descriptor `input` (-1: none).
void check_output(const std::string& name, int input, messages& m)
{
    if (name.empty()) {
        if (input >= 0 && is_input(input, file_key_of_descriptor(fileno(stdout))))
            output_is_input("(stdout)");
        return;
    }
    msg(m, "Opening file(w):   %s\n", name.c_str());
    if (input >= 0 && is_input(input, file_key_of(name)))
        output_is_input(name.c_str());
}

}  // namespace

void open_file_output(file_output& out, const std::string& name, int input, bool exclusive, messages& m)
{
    out = file_output{};
    start_output();
    check_output(name, input, m);
    if (name.empty()) {
        out.stream = stdout;
        out.seekable = seekable_output(stdout);
        // Whatever the file held before this run stays in front of its output.
        out.base = out.seekable ? static_cast<long>(lseek(fileno(stdout), 0, SEEK_CUR)) : 0;
        if (out.base < 0) {
            out.seekable = false;
            out.base = 0;
        }
        return;
    }
    out.name = name;
    errno = 0;
    // Under --noclobber a file that appeared since the check is not overwritten either.
    out.stream = std::fopen(out.name.c_str(), exclusive ? "wbx" : "wb");
    if (out.stream == nullptr)
        error_exit(kind_stream, "opening file ", out.name.c_str());
    out.named = true;
    out.seekable = seekable_output(out.stream);
    out.base = 0;
}

int open_own_output(const std::string& name, int input, bool exclusive, messages& m)
{
    check_output(name, input, m);
    if (name.empty())
        return fileno(stdout);
    errno = 0;
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0666);
    if (fd < 0)
        error_exit(kind_stream, "opening file ", name.c_str());
    return fd;
}

void write_file_output(file_output& out, const void* data, std::size_t count)
{
    queue_output(out.stream, data, count);
    out.bytes += static_cast<long>(count);
}

void put_file_output(file_output& out, const void* data, std::size_t count)
{
    queue_output(out.stream, data, count);
}

void flush_file_output(file_output& out)
{
    flush_queue();
    errno = 0;
    if (std::fflush(out.stream) != 0)
        error_exit(kind_stream, "writing ", nullptr);
}

bool seek_file_output(file_output& out, long offset)
{
    flush_file_output(out);
    errno = 0;
    return lseek(fileno(out.stream), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

void close_file_output(file_output& out)
{
    flush_file_output(out);
    errno = 0;
    // Standard output too: nothing else is written to it once its track is done.
    const int result = std::fclose(out.stream);
    out.stream = nullptr;
    out.named = false;
    output_closed();
    if (result != 0)
        error_exit(kind_stream, "closing file", nullptr);
}

long flush_file_output_quietly(file_output& out)
{
    if (out.stream == nullptr)
        return -1;
    flush_queue_quietly();
    if (std::fflush(out.stream) != 0)
        return -1;
    return static_cast<long>(lseek(fileno(out.stream), 0, SEEK_CUR));
}

void close_file_output_quietly(file_output& out)
{
    flush_queue_quietly();
    if (out.stream != nullptr && out.named)
        std::fclose(out.stream);
    out.stream = nullptr;
    out.named = false;
}

void check_claimed_length(long claimed, long audio)
{
    if (claimed < 0 || audio == claimed)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "track holds %li bytes of audio, not the %li its header gives (the output can "
                  "not seek)", audio, claimed);
    errno = 0;
    error_exit(kind_stream, text, nullptr);
}
