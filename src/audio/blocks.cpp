#include "audio/blocks.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/cd.h"
#include "base/error.h"
#include "base/interrupt.h"

namespace {

constexpr off_t page = 4096;
// A file's page cache takes writes fastest in whole, aligned spans of its
// large pages; a write that starts a page past a span costs a fifth more,
// and 256 KiB spans write faster than 128 KiB ones.
constexpr off_t span = 256 * 1024;
// Whole sectors, room for a span of output and the sector and page a read
// may need to reach past it: chunk after chunk lies in place, and a read
// costs one system call per block.
constexpr std::size_t block_bytes =
    static_cast<std::size_t>((span + sector_bytes + page) / sector_bytes + 1) * static_cast<std::size_t>(sector_bytes);
alignas(64) unsigned char block[block_bytes];

struct input_side {
    std::size_t fill = 0;  // bytes read into the block
    std::size_t pos = 0;   // bytes handed out
    bool ended = false;    // a read found the end of the input
    bool failed = false;   // a read failed after `fill` bytes
    int failure = 0;       // its errno
    off_t file_pos = -2;   // where the next read starts in the file; -1: no file, -2: not asked yet
    // Left to the kernel: the block is not read, only counted against the
    // file, whose bytes the output copies straight from it.
    bool by_kernel = false;
    int fd = -1;
    off_t block_start = 0;  // file offset of the block's first byte
    off_t next = 0;         // file offset after the block's last byte
    off_t end = 0;          // the file's size
    bool closed = false;    // the input is closed: its copy goes with the output
};
input_side input;

// Small writes (headers, silence, text) are copied here, in order with the
// pieces of the block around them.
constexpr std::size_t stage_bytes = 128 * 1024;
alignas(64) unsigned char stage[stage_bytes];
constexpr int max_pieces = 64;

// How much of the block a read fills and of the stage a flush waits for. A
// run whose samples are converted reads and writes little at a time, and the
// pages it never needs are never made resident.
struct block_use {
    std::size_t fill = block_bytes;
    std::size_t stage = stage_bytes;
};
block_use use;

struct output_side {
    std::FILE* stream = nullptr;
    iovec pieces[max_pieces]{};
    off_t from_file[max_pieces]{};  // where a piece lies in the input, -1: in memory
    int count = 0;
    bool no_kernel_copy = false;    // the kernel refused to copy into this output
    bool quietly = false;           // on the way out of a failure: no error of its own
    std::size_t staged = 0;
    bool from_block = false;  // some piece lies in the block
    off_t file_pos = -2;      // where the next write lands; -1: no position, -2: not asked yet
};
output_side output;

bool in_block(const unsigned char* p, std::size_t n)
{
    return p >= block && p <= block + block_bytes && n <= static_cast<std::size_t>(block + block_bytes - p);
}

void clear_queue()
{
    output.count = 0;
    output.staged = 0;
    output.from_block = false;
}

// Keeps the first `keep` bytes, then reads until the block holds its use (at
// least `count`) or the input ends. `out_end`, where known, is where the
// output stands once its queue is written, as the block's bytes follow it.
void fill_block(std::FILE* in, std::size_t keep, std::size_t count, off_t out_end)
{
    std::size_t want = (count > use.fill ? count : use.fill) - keep;
    if (input.by_kernel) {
        const auto left = static_cast<std::size_t>(input.end - input.next);
        const std::size_t got = left < want ? left : want;
        input.block_start = input.next - static_cast<off_t>(keep);
        input.next += static_cast<off_t>(got);
        input.fill = keep + got;
        input.pos = 0;
        input.ended = got < want;
        return;
    }
    // Reads that end on a page of the file cost the page cache less; the
    // sector cut in two is joined at the next read.
    if (input.file_pos == -2)
        input.file_pos = lseek(fileno(in), 0, SEEK_CUR);
    // Enough for the output to pass its next span by a sector (the chunk cut
    // off at the block's end waits), ending on a page of the file.
    std::size_t need = 0;
    if (out_end >= 0 && input.file_pos >= 0) {
        const off_t boundary = (out_end / span + 1) * span;
        const auto reach = boundary + sector_bytes - out_end - static_cast<off_t>(keep);
        need = reach > 0 ? static_cast<std::size_t>(reach) : 0;
        need += static_cast<std::size_t>((page - (input.file_pos + static_cast<off_t>(need)) % page) % page);
        if (need > block_bytes - keep || keep + need < count)
            need = 0;
    }
    if (need > 0) {
        want = need;
    } else if (input.file_pos >= 0) {
        const auto over = static_cast<std::size_t>((input.file_pos + static_cast<off_t>(want)) % page);
        // Never so short that the take comes back short of its count.
        if (over < want && keep + want - over >= count)
            want -= over;
    }
    // The stream keeps no buffer, so its descriptor is read directly: a
    // signal that stops the run is seen between two reads as well as in one.
    std::size_t got = 0;
    int failure = 0;
    while (got < want) {
        if (interrupt_signal() != 0) {
            failure = EINTR;
            break;
        }
        const ssize_t r = read(fileno(in), block + keep + got, want - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
        } else if (r == 0) {
            break;
        } else if (errno != EINTR) {
            failure = errno;
            break;
        }
    }
    if (input.file_pos >= 0)
        input.file_pos += static_cast<off_t>(got);
    input.fill = keep + got;
    input.pos = 0;
    if (got < want) {
        input.failed = failure != 0;
        input.failure = failure;
        input.ended = failure == 0;
    }
}

// Writes pieces [first, last) of memory in one call after another.
bool write_memory(int fd, int first, int last)
{
    iovec* piece = output.pieces + first;
    int left = last - first;
    while (left > 0) {
        const ssize_t w = writev(fd, piece, left);
        if (w < 0) {
            // A write held up (on a pipe) by the signal that stops the run ends it.
            if (errno == EINTR && interrupt_signal() == 0)
                continue;
            return false;
        }
        auto done = static_cast<std::size_t>(w);
        while (left > 0 && done >= piece->iov_len) {
            done -= piece->iov_len;
            ++piece;
            --left;
        }
        if (left > 0) {
            piece->iov_base = static_cast<unsigned char*>(piece->iov_base) + done;
            piece->iov_len -= done;
        }
    }
    return true;
}

// Copies `n` bytes of the input from `offset` by reading and writing, where
// the kernel will not copy them, so that a failure is told as what it is.
void copy_by_reading(int fd, off_t offset, std::size_t n)
{
    static unsigned char buffer[128 * 1024];
    // Each write ends on a page of the output, where it has pages.
    const off_t here = lseek(fd, 0, SEEK_CUR);
    std::size_t room = sizeof buffer - (here < 0 ? 0 : static_cast<std::size_t>(here % 4096));
    while (n > 0) {
        const std::size_t step = n < room ? n : room;
        room = sizeof buffer;
        errno = 0;
        const ssize_t r = pread(input.fd, buffer, step, offset);
        if (r < 0 && errno == EINTR && interrupt_signal() == 0)
            continue;
        if (r <= 0) {
            if (output.quietly)
                return;
            // The file got shorter under the run: its bytes are gone.
            clear_queue();
            error_exit(kind_stream, "reading ", nullptr);
        }
        iovec piece{buffer, static_cast<std::size_t>(r)};
        errno = 0;
        for (;;) {
            const ssize_t w = writev(fd, &piece, 1);
            if (w >= 0 && static_cast<std::size_t>(w) == piece.iov_len)
                break;
            if (w < 0 && (errno != EINTR || interrupt_signal() != 0)) {
                if (output.quietly)
                    return;
                const int err = errno;
                clear_queue();
                errno = err;
                error_exit(kind_stream, "writing ", nullptr);
            }
            if (w > 0) {
                piece.iov_base = static_cast<unsigned char*>(piece.iov_base) + w;
                piece.iov_len -= static_cast<std::size_t>(w);
            }
        }
        offset += r;
        n -= static_cast<std::size_t>(r);
    }
}

void copy_from_input(int fd, off_t offset, std::size_t n)
{
    // The kernel copies page to page; between files whose pages do not line
    // up (a track cut off mid-page) reading and writing whole pages is faster.
    const off_t here = lseek(fd, 0, SEEK_CUR);
    const bool pages_line_up = here >= 0 && (offset - here) % 4096 == 0;
    while (n > 0 && pages_line_up && !output.no_kernel_copy) {
        off_t from = offset;
        const ssize_t c = copy_file_range(input.fd, &from, fd, nullptr, n, 0);
        if (c < 0 && errno == EINTR) {
            if (interrupt_signal() != 0 && !output.quietly)
                error_exit(kind_stream, "writing ", nullptr);
            continue;
        }
        if (c <= 0) {
            // Not between these two files (a pipe, an appending file, an
            // old kernel), or a fault: the plain way copies or tells it.
            output.no_kernel_copy = true;
            break;
        }
        offset += c;
        n -= static_cast<std::size_t>(c);
    }
    if (n > 0)
        copy_by_reading(fd, offset, n);
}

// Returns false with errno set when a write fails.
bool write_queue()
{
    if (output.count == 0)
        return true;
    errno = 0;
    // Whatever the stream itself holds goes first, and moves the position.
    if (__fpending(output.stream) > 0)
        output.file_pos = -2;
    if (std::fflush(output.stream) != 0)
        return false;
    const int fd = fileno(output.stream);
    std::size_t written = 0;
    int first = 0;
    for (int i = 0; i <= output.count; ++i) {
        if (i < output.count && output.from_file[i] < 0)
            continue;
        for (int j = first; j < i; ++j)
            written += output.pieces[j].iov_len;
        if (!write_memory(fd, first, i))
            return false;
        if (i < output.count) {
            copy_from_input(fd, output.from_file[i], output.pieces[i].iov_len);
            output.file_pos = -2;
        }
        first = i + 1;
    }
    if (output.file_pos >= 0)
        output.file_pos += static_cast<off_t>(written);
    return true;
}

void add_piece(const unsigned char* p, std::size_t n, off_t from_file = -1)
{
    output.pieces[output.count].iov_base = const_cast<unsigned char*>(p);
    output.pieces[output.count].iov_len = n;
    output.from_file[output.count] = from_file;
    ++output.count;
}

// Extends the last piece when `p` follows it in memory, or `from_file` in the input.
bool extend_last(const unsigned char* p, std::size_t n, off_t from_file = -1)
{
    if (output.count == 0)
        return false;
    iovec& last = output.pieces[output.count - 1];
    const off_t last_from = output.from_file[output.count - 1];
    if (from_file >= 0 ? last_from < 0 || last_from + static_cast<off_t>(last.iov_len) != from_file
                       : last_from >= 0 || static_cast<const unsigned char*>(last.iov_base) + last.iov_len != p)
        return false;
    last.iov_len += n;
    return true;
}

// Where the next write lands; kept while only this layer writes, asked
// again whenever others may have moved it.
off_t output_position()
{
    if (output.file_pos == -2)
        output.file_pos = lseek(fileno(output.stream), 0, SEEK_CUR);
    return output.file_pos;
}

std::size_t queued_bytes()
{
    std::size_t total = 0;
    for (int i = 0; i < output.count; ++i)
        total += output.pieces[i].iov_len;
    return total;
}

// Writes what is queued; a failure ends the run as a write error.
void flush_all()
{
    const bool written = write_queue();
    const int err = errno;
    clear_queue();
    if (!written) {
        errno = err;
        error_exit(kind_stream, "writing ", nullptr);
    }
}

// A file takes whole spans fastest, else whole pages: what the queue holds
// past the output's last span (or page, where more than a little is past the
// span) waits for the next flush, the bytes in memory among it copied aside,
// since the block is about to be overwritten.
void flush_queue_to_page()
{
    const off_t here = output.count == 0 ? -1 : output_position();
    const std::size_t total = queued_bytes();
    constexpr std::size_t kept_room = 16 * 1024;
    auto keep = here < 0 ? 0 : static_cast<std::size_t>((here + static_cast<off_t>(total)) % span);
    if (keep > kept_room || keep >= total)
        keep = here < 0 ? 0 : static_cast<std::size_t>((here + static_cast<off_t>(total)) % page);
    if (keep == 0 || keep >= total) {
        flush_all();
        return;
    }
    // The pieces that hold the last `keep` bytes, found from the end.
    int first = output.count;
    std::size_t in_first = 0;  // bytes of piece `first` before the tail
    for (std::size_t found = 0; found < keep;) {
        --first;
        const std::size_t n = output.pieces[first].iov_len;
        in_first = found + n > keep ? found + n - keep : 0;
        found += n - in_first;
    }
    struct tail_piece {
        off_t from_file;
        std::size_t n;
    };
    tail_piece tail[max_pieces];
    unsigned char kept[kept_room];
    std::size_t kept_bytes = 0;
    int tails = 0;
    for (int i = first; i < output.count; ++i) {
        const std::size_t skip = i == first ? in_first : 0;
        const std::size_t n = output.pieces[i].iov_len - skip;
        const off_t from = output.from_file[i];
        if (from < 0) {
            std::memcpy(kept + kept_bytes, static_cast<unsigned char*>(output.pieces[i].iov_base) + skip, n);
            kept_bytes += n;
        }
        tail[tails++] = {from < 0 ? -1 : from + static_cast<off_t>(skip), n};
    }
    output.pieces[first].iov_len = in_first;
    output.count = in_first == 0 ? first : first + 1;
    std::FILE* const stream = output.stream;
    flush_all();
    kept_bytes = 0;
    for (int t = 0; t < tails; ++t) {
        if (tail[t].from_file >= 0) {
            add_piece(block, tail[t].n, tail[t].from_file);
        } else {
            queue_output(stream, kept + kept_bytes, tail[t].n);
            kept_bytes += tail[t].n;
        }
    }
}

}  // namespace

void reset_input_block()
{
    release_input_copy();
    input = input_side{};
    use = block_use{};
}

void limit_block_use(std::size_t bytes)
{
    use = block_use{};
    if (bytes < use.fill)
        use.fill = bytes;
    if (bytes < use.stage)
        use.stage = bytes;
}

void end_of_input_stream()
{
    input.closed = true;
}

void output_closed()
{
    if (input.closed)
        release_input_copy();
}

void release_input_copy()
{
    if (input.fd >= 0)
        close(input.fd);
    input.fd = -1;
}

unsigned char* take_input(std::FILE* in, std::size_t count, std::size_t& got)
{
    std::size_t avail = input.fill - input.pos;
    if (avail < count && !input.ended && !input.failed) {
        // Between blocks: all that was read has been handed out, and is
        // written or queued when the run stops.
        stop_if_interrupted();
        // The block is about to be overwritten: what waits in it goes out first.
        off_t out_end = -1;
        if (output.from_block) {
            flush_queue_to_page();
            const off_t here = output_position();
            out_end = here < 0 ? -1 : here + static_cast<off_t>(queued_bytes());
        }
        std::memmove(block, block + input.pos, avail);
        fill_block(in, avail, count, out_end);
        avail = input.fill;
    }
    if (avail < count && input.failed) {
        errno = input.failure;
        error_exit(kind_stream, "reading ", nullptr);
    }
    got = avail < count ? avail : count;
    unsigned char* p = block + input.pos;
    input.pos += got;
    return p;
}

bool leave_input_to_kernel(std::FILE* in)
{
    struct stat st {};
    const int fd = fileno(in);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t here = lseek(fd, 0, SEEK_CUR);
    // The stream reads without a buffer, so its position is the descriptor's.
    if (here < 0 || std::ftell(in) != here || input.fill != 0)
        return false;
    // A descriptor of its own: the last track is written after the input is closed.
    const int copy = dup(fd);
    if (copy < 0)
        return false;
    input.by_kernel = true;
    input.fd = copy;
    input.block_start = here;
    input.next = here;
    input.end = st.st_size > here ? st.st_size : here;
    return true;
}

void drain_input_to_end(std::FILE* in)
{
    static char scratch[16384];
    errno = 0;
    if (input.by_kernel && lseek(input.fd, input.next, SEEK_SET) < 0)
        error_exit(kind_stream, "reading ", nullptr);
    while (std::fread(scratch, 1, sizeof scratch, in) == sizeof scratch) {
    }
    if (std::ferror(in))
        error_exit(kind_stream, "reading ", nullptr);
}

void queue_output(std::FILE* out, const void* data, std::size_t count)
{
    if (count == 0)
        return;
    if (output.stream != out) {
        flush_queue();
        output.stream = out;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    if (input.by_kernel && in_block(p, count)) {
        const off_t from = input.block_start + (p - block);
        if (!extend_last(p, count, from)) {
            if (output.count == max_pieces)
                flush_all();
            add_piece(p, count, from);
        }
        return;
    }
    if (in_block(p, count)) {
        if (!extend_last(p, count)) {
            if (output.count == max_pieces)
                flush_all();
            add_piece(p, count);
        }
        output.from_block = true;
        return;
    }
    if (count > use.stage) {
        flush_all();
        add_piece(p, count);
        flush_all();
        return;
    }
    if (output.staged + count > use.stage || output.count == max_pieces)
        flush_all();
    unsigned char* to = stage + output.staged;
    std::memcpy(to, p, count);
    output.staged += count;
    if (!extend_last(to, count))
        add_piece(to, count);
}

void flush_queue()
{
    // Others write and seek after this: the position is asked again.
    output.file_pos = -2;
    flush_all();
    output.file_pos = -2;
}

void start_output()
{
    output.no_kernel_copy = false;
    output.file_pos = -2;
}

void flush_queue_quietly()
{
    output.quietly = true;
    // After a signal, only a file gets the rest: a pipe whose reader has
    // stopped would hold the run. (The stream is open while its queue holds bytes.)
    if (output.stream != nullptr && output.count > 0) {
        struct stat st {};
        if (interrupt_signal() == 0 || (fstat(fileno(output.stream), &st) == 0 && S_ISREG(st.st_mode)))
            write_queue();
    }
    output.quietly = false;
    clear_queue();
    output.stream = nullptr;
    output.file_pos = -2;
}
