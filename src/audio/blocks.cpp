#include "audio/blocks.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/cd.h"
#include "base/error.h"

namespace {

// Whole sectors, a little over 128 KiB: chunk after chunk lies in place,
// none straddles two reads, and a read costs one system call per block.
constexpr std::size_t block_bytes = 56 * static_cast<std::size_t>(sector_bytes);
alignas(64) unsigned char block[block_bytes];

struct input_side {
    std::size_t fill = 0;  // bytes read into the block
    std::size_t pos = 0;   // bytes handed out
    bool ended = false;    // a read found the end of the input
    bool failed = false;   // a read failed after `fill` bytes
    int failure = 0;       // its errno
};
input_side input;

// Small writes (headers, silence, text) are copied here, in order with the
// pieces of the block around them.
constexpr std::size_t stage_bytes = 128 * 1024;
alignas(64) unsigned char stage[stage_bytes];
constexpr int max_pieces = 64;

struct output_side {
    std::FILE* stream = nullptr;
    iovec pieces[max_pieces]{};
    int count = 0;
    std::size_t staged = 0;
    bool from_block = false;  // some piece lies in the block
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

// Keeps the first `keep` bytes, then reads until the block is full or the input ends.
void fill_block(std::FILE* in, std::size_t keep)
{
    const std::size_t want = block_bytes - keep;
    errno = 0;
    const std::size_t got = std::fread(block + keep, 1, want, in);
    input.fill = keep + got;
    input.pos = 0;
    if (got < want) {
        if (std::ferror(in)) {
            input.failed = true;
            input.failure = errno;
        } else {
            input.ended = true;
        }
    }
}

// Returns false with errno set when a write fails.
bool write_queue()
{
    if (output.count == 0)
        return true;
    errno = 0;
    // Whatever the stream itself holds goes first.
    if (std::fflush(output.stream) != 0)
        return false;
    const int fd = fileno(output.stream);
    iovec* piece = output.pieces;
    int left = output.count;
    while (left > 0) {
        const ssize_t w = writev(fd, piece, left);
        if (w < 0) {
            if (errno == EINTR)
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

void add_piece(const unsigned char* p, std::size_t n)
{
    output.pieces[output.count].iov_base = const_cast<unsigned char*>(p);
    output.pieces[output.count].iov_len = n;
    ++output.count;
}

// Extends the last piece when `p` follows it in memory.
bool extend_last(const unsigned char* p, std::size_t n)
{
    if (output.count == 0)
        return false;
    iovec& last = output.pieces[output.count - 1];
    if (static_cast<const unsigned char*>(last.iov_base) + last.iov_len != p)
        return false;
    last.iov_len += n;
    return true;
}

}  // namespace

void reset_input_block()
{
    input = input_side{};
}

unsigned char* take_input(std::FILE* in, std::size_t count, std::size_t& got)
{
    std::size_t avail = input.fill - input.pos;
    if (avail < count && !input.ended && !input.failed) {
        // The block is about to be overwritten: what waits in it goes out first.
        if (output.from_block)
            flush_queue();
        std::memmove(block, block + input.pos, avail);
        fill_block(in, avail);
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

void drain_input_to_end(std::FILE* in)
{
    static char scratch[16384];
    errno = 0;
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
    if (in_block(p, count)) {
        if (!extend_last(p, count)) {
            if (output.count == max_pieces)
                flush_queue();
            add_piece(p, count);
        }
        output.from_block = true;
        return;
    }
    if (count > stage_bytes) {
        flush_queue();
        add_piece(p, count);
        flush_queue();
        return;
    }
    if (output.staged + count > stage_bytes || output.count == max_pieces)
        flush_queue();
    unsigned char* to = stage + output.staged;
    std::memcpy(to, p, count);
    output.staged += count;
    if (!extend_last(to, count))
        add_piece(to, count);
}

void flush_queue()
{
    const bool written = write_queue();
    const int err = errno;
    clear_queue();
    if (!written) {
        errno = err;
        error_exit(kind_stream, "writing ", nullptr);
    }
}

void flush_queue_quietly()
{
    if (output.stream != nullptr)
        write_queue();
    clear_queue();
    output.stream = nullptr;
}
