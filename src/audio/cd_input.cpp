#include "audio/cd_input.h"

#include <cerrno>
#include <string_view>

#include "audio/blocks.h"
#include "audio/streams.h"
#include "base/error.h"
#include "base/run_state.h"

namespace {

// Source frames a read: the converter's own block, and never more audio
// waiting than a few of them make, even from 8000 Hz.
constexpr std::size_t frames_per_read = 4096;
constexpr std::size_t min_block_use = 32 * 1024;

[[noreturn]] void conversion_failed(const std::string& why)
{
    errno = 0;
    error_exit(kind_internal, "converting to CD audio: ", why.c_str());
}

std::size_t read_bytes(const cd_input& in)
{
    return frames_per_read * in.converter.layout.block_align;
}

// Reads and converts the input until `count` bytes are ready or it has ended.
void fill(cd_input& in, std::size_t count)
{
    // What is left of the last read moves to the front; it is less than a chunk.
    if (in.handed > 0) {
        in.ready.erase(0, in.handed);
        in.handed = 0;
    }
    const std::size_t want = read_bytes(in);
    while (in.ready.size() < count && !in.finished) {
        std::size_t got = 0;
        const unsigned char* samples = read_input_in_place(want, got);
        std::string failed = feed_pcm_converter(
            in.converter, std::string_view(reinterpret_cast<const char*>(samples), got), in.ready);
        if (failed.empty() && got < want) {
            failed = finish_pcm_converter(in.converter, in.ready);
            in.finished = true;
        }
        if (!failed.empty())
            conversion_failed(failed);
    }
}

}  // namespace

void start_cd_conversion(cd_input& in, const pcm_layout& layout)
{
    in = cd_input{};
    const std::string failed = start_pcm_converter(in.converter, layout);
    if (!failed.empty())
        conversion_failed(failed);
    in.converting = true;
    // Reads of a few converter blocks: the rest of the I/O block stays untouched.
    // A page more than one read, so that reads can end on a page of the file.
    const std::size_t use = read_bytes(in) + 4096;
    limit_block_use(use < min_block_use ? min_block_use : use);
}

unsigned char* read_cd_input(cd_input& in, std::size_t count, std::size_t& got)
{
    if (!in.converting)
        return read_input_in_place(count, got);
    if (in.ready.size() - in.handed < count)
        fill(in, count);
    std::size_t n = in.ready.size() - in.handed;
    n = n < count ? n : count;
    auto* at = reinterpret_cast<unsigned char*>(in.ready.data() + in.handed);
    in.handed += n;
    in.bytes += static_cast<long>(n);
    in.ended = n < count;
    got = n;
    return at;
}

int cd_input_eof(const cd_input& in)
{
    if (!in.converting)
        return input_eof();
    return in.ended ? 1 : 0;
}

long cd_bytes_read(const cd_input& in)
{
    return in.converting ? in.bytes : rs.bytes_in;
}

std::uint64_t cd_input_saturated(const cd_input& in)
{
    return in.converting ? saturated_samples(in.converter) : 0;
}

std::uint64_t cd_input_nan(const cd_input& in)
{
    return in.converting ? nan_samples(in.converter) : 0;
}
