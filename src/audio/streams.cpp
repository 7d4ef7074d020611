#include "audio/streams.h"

#include <sys/stat.h>

#include <cerrno>

#include "audio/blocks.h"
#include "base/error.h"

namespace {

// Audio passes the blocks, not the library's buffers: the input stream reads
// without a buffer of its own, so that nothing read ahead is hidden from the
// block, and standard output keeps one only for the messages it may carry.
constexpr std::size_t stream_buffer_bytes = 128 * 1024;
char stdout_buffer[stream_buffer_bytes];

}  // namespace

bool sizeable_stream(std::FILE* f)
{
    struct stat st {};
    if (fstat(fileno(f), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

long stream_remaining(std::FILE* f)
{
    if (!sizeable_stream(f))
        return -1;
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

void give_input_buffer(std::FILE* f)
{
    std::setvbuf(f, nullptr, _IONBF, 0);
}

void give_output_buffer(std::FILE* f)
{
    if (f == stdout)
        std::setvbuf(f, stdout_buffer, _IOFBF, stream_buffer_bytes);
}

std::FILE* open_bit_bucket()
{
    errno = 0;
    std::FILE* f = std::fopen("/dev/null", "wb+");
    if (f == nullptr)
        error_exit(kind_stream, "opening bit bucket", nullptr);
    return f;
}

void release_blocks()
{
    flush_queue_quietly();
    release_input_copy();
}
