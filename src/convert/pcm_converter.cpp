/*
 * Turns a stream of PCM bytes, fed in pieces of any length, into 16-bit stereo frames at 44100 Hz.
 * Starting classifies the layout and settles on one of three paths; each feed first completes a
 * frame split between feeds, then passes whole frames to convert_frames, which copies them,
 * quantises them or gathers them into blocks for libsoxr. Finishing adds output only on the
 * resampling path, where it sends the short last block, flushes the resampler and brings the frame
 * count to the exact total. A failure stays in the record's error, and later feeds and finishes
 * return it unchanged.
 */
#include "convert/pcm_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

#include "base/cd.h"

void soxr_deleter::operator()(soxr* resampler) const
{
    soxr_delete(resampler);
}

namespace {

// Frames the resampler takes a call and gives back a call. Whole blocks make
// its calls the same for the same input however the feeds split it, spare it
// a call for every tiny feed, and both buffers stay within 64 KB together.
constexpr std::size_t block_frames = 4096;
constexpr std::size_t resampled_frames = 4096;
constexpr std::size_t cd_frame_bytes = static_cast<std::size_t>(frame_bytes);

// Lengthens the output by whole frames and returns where the new ones begin. The pointer holds
// only until the string grows again, so the callers fill the space at once.
unsigned char* grow(std::string& out, std::size_t frames)
{
    const std::size_t at = out.size();
    out.resize(at + frames * cd_frame_bytes);
    return reinterpret_cast<unsigned char*>(out.data()) + at;
}

void quantise_into(pcm_converter& c, const float* samples, std::size_t frames, std::string& out)
{
    // With no frames there is no last one to keep: frames - 1 below would wrap round.
    if (frames == 0)
        return;
    unsigned char* to = grow(out, frames);
    c.saturated += quantise_frames(samples, frames, c.layout.channels, c.dither, to);
    std::memcpy(c.last_frame.data(), to + (frames - 1) * cd_frame_bytes, cd_frame_bytes);
    c.frames_out += frames;
}

// Takes from the resampler what it has, but never more than the input so far
// makes in all: a surplus at the end is then simply not asked for.
bool drain(pcm_converter& c, const float* const* in, std::size_t in_frames, std::uint64_t allowed,
           std::string& out)
{
    bool first = true;
    for (;;) {
        // This can not wrap: a call gives back at most the room left, and the allowance only rises
        // as more frames are sent.
        const std::uint64_t room = allowed - c.frames_out;
        const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(room, resampled_frames));
        std::size_t done = 0;
        // A null input pointer asks the resampler to flush; a non-null one
        // with no frames asks only for output.
        const soxr_error_t failed = soxr_process(c.resampler.get(), in, first ? in_frames : 0, nullptr,
                                                 c.resampled.data(), ask, &done);
        if (failed) {
            c.error = std::string("resampler: ") + failed;
            return false;
        }
        // The block goes in with the first call only; offered again, it would be resampled twice.
        first = false;
        quantise_into(c, c.resampled.data(), done, out);
        // Tested after the call, so that the input is handed over even when there is no room for
        // output. An ask of 0 ends the loop although the resampler may still hold frames.
        if (done == 0 || ask == 0)
            return true;
    }
}

bool resample_block(pcm_converter& c, std::string& out)
{
    const std::size_t frames = c.block_used;
    // Raised before the allowance is worked out, so that this block's own output is within it: a
    // first full block at 48000 Hz allows 3763 frames (4096 * 44100 / 48000 = 3763.2).
    c.frames_sent += frames;
    c.block_used = 0;
    // The channels lie block_frames apart however full the block is, so a short last block reads
    // the same way. For mono the second pointer is just the end of the vector, and a resampler of
    // one channel takes only the first.
    const float* planes[2] = {c.block.data(), c.block.data() + block_frames};
    return drain(c, planes, frames, cd_output_frames(c.frames_sent, c.layout.sample_rate), out);
}

bool convert_frames(pcm_converter& c, const unsigned char* data, std::size_t frames, std::string& out)
{
    const unsigned channels = c.layout.channels;
    const std::size_t frame_size = c.layout.block_align;
    c.frames_in += frames;
    switch (c.path) {
    case conversion_path::copy:
        copy_exact_frames(c.coding, channels, data, frames, grow(out, frames));
        // last_frame is left alone here: only the resampling path can have a shortfall to fill
        // with it.
        c.frames_out += frames;
        return true;
    case conversion_path::quantise:
        while (frames > 0) {
            const std::size_t n = std::min(frames, block_frames);
            // The samples stay interleaved, so the stride is one sample and n stereo frames are
            // one run of 2 * n samples.
            c.nan += decode_samples(c.coding, data, n * channels, sample_bytes(c.coding), c.block.data());
            quantise_into(c, c.block.data(), n, out);
            data += n * frame_size;
            frames -= n;
        }
        return true;
    case conversion_path::resample:
        while (frames > 0) {
            // An earlier feed may have left the block part full. With 4000 frames held, a feed of
            // 500 adds 96, sends the block and keeps the other 404.
            const std::size_t n = std::min(frames, block_frames - c.block_used);
            // Each channel is picked out with a stride of a whole frame and lands in its own half
            // of the block, after the frames already there.
            for (unsigned ch = 0; ch < channels; ++ch)
                c.nan += decode_samples(c.coding, data + ch * sample_bytes(c.coding), n, frame_size,
                                        c.block.data() + ch * block_frames + c.block_used);
            c.block_used += n;
            data += n * frame_size;
            frames -= n;
            if (c.block_used == block_frames && !resample_block(c, out))
                return false;
        }
        return true;
    }
    return true;
}

std::string start_resampler(pcm_converter& c)
{
    // Channels apart in the input spare the resampler much of its time;
    // its output comes interleaved, as the quantiser takes it.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t failed = nullptr;
    c.resampler.reset(soxr_create(c.layout.sample_rate, static_cast<double>(cd_rate), c.layout.channels,
                                  &failed, &io, &quality, &runtime));
    if (failed || !c.resampler) {
        c.resampler.reset();
        return std::string("resampler: ") + (failed ? failed : "not made");
    }
    c.resampled.resize(resampled_frames * c.layout.channels);
    return {};
}

}  // namespace

std::string start_pcm_converter(pcm_converter& converter, const pcm_layout& layout)
{
    // Cleared first, so that after a refusal or a resampler failure the record counts as not
    // started and does not go on with its former stream. The new state is built apart and moved in
    // only when complete.
    converter = {};
    const pcm_classification verdict = classify_pcm(layout);
    if (verdict.verdict == pcm_verdict::refused)
        return verdict.reason;

    pcm_converter c;
    c.layout = layout;
    if (verdict.verdict == pcm_verdict::cd_audio) {
        // Whatever its tag, CD audio is read as 16-bit integers.
        c.layout.format_tag = format_tag_pcm;
        // classify_pcm accepts CD audio before it looks at the block align, so the stated value
        // may be anything, even 0, and the feed divides by it.
        c.layout.block_align = static_cast<unsigned>(frame_bytes);
    }
    c.coding = coding_of(c.layout);
    const bool exact_samples = c.coding == sample_coding::unsigned8 || c.coding == sample_coding::signed16;
    // The rate decides first: 8-bit samples at 22050 Hz are resampled and dithered, exact as they
    // are.
    if (c.layout.sample_rate != cd_rate)
        c.path = conversion_path::resample;
    else
        c.path = exact_samples ? conversion_path::copy : conversion_path::quantise;

    if (c.path != conversion_path::copy)
        c.block.resize(block_frames * c.layout.channels);
    if (c.path == conversion_path::resample) {
        std::string failed = start_resampler(c);
        if (!failed.empty())
            return failed;
    }
    c.started = true;
    converter = std::move(c);
    return {};
}

std::string feed_pcm_converter(pcm_converter& converter, std::string_view data, std::string& out)
{
    pcm_converter& c = converter;
    if (!c.error.empty())
        return c.error;
    // The error set here stays, so a feed after the end makes a later finish return it too.
    if (!c.started || c.finished) {
        c.error = c.started ? "data after the end of the input" : "converter not started";
        return c.error;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t size = data.size();
    const unsigned frame_size = c.layout.block_align;

    // With 4-byte frames, 3 bytes held and 6 fed, 1 byte completes the held frame, 4 make a whole
    // one and the last is held in turn. A feed too short to complete the frame only adds to it.
    if (c.partial_bytes > 0) {
        const std::size_t take = std::min<std::size_t>(frame_size - c.partial_bytes, size);
        // The widest frame classify_pcm lets through, two 64-bit floats, fills the 16 bytes of
        // `partial` exactly.
        std::memcpy(c.partial.data() + c.partial_bytes, bytes, take);
        c.partial_bytes += static_cast<unsigned>(take);
        bytes += take;
        size -= take;
        if (c.partial_bytes < frame_size)
            return {};
        c.partial_bytes = 0;
        if (!convert_frames(c, c.partial.data(), 1, out))
            return c.error;
    }
    const std::size_t frames = size / frame_size;
    if (!convert_frames(c, bytes, frames, out))
        return c.error;
    const std::size_t rest = size - frames * frame_size;
    std::memcpy(c.partial.data(), bytes + frames * frame_size, rest);
    c.partial_bytes = static_cast<unsigned>(rest);
    return {};
}

std::string finish_pcm_converter(pcm_converter& converter, std::string& out)
{
    pcm_converter& c = converter;
    if (!c.error.empty())
        return c.error;
    if (!c.started) {
        c.error = "converter not started";
        return c.error;
    }
    // A second finish appends nothing and is no error.
    if (c.finished)
        return {};
    c.finished = true;
    c.partial_bytes = 0;
    if (c.path != conversion_path::resample)
        return {};

    // Counted from all frames fed; once the last block is sent, frames_sent is the same number and
    // both limits agree.
    const std::uint64_t total = cd_output_frames(c.frames_in, c.layout.sample_rate);
    if (c.block_used > 0 && !resample_block(c, out))
        return c.error;
    // The flush has to follow the short block, since a null input tells the resampler that nothing
    // more comes.
    if (!drain(c, nullptr, 0, total, out))
        return c.error;
    if (c.frames_out < total) {
        const std::size_t missing = static_cast<std::size_t>(total - c.frames_out);
        unsigned char* to = grow(out, missing);
        for (std::size_t i = 0; i < missing; ++i)
            std::memcpy(to + i * cd_frame_bytes, c.last_frame.data(), cd_frame_bytes);
        c.frames_out = total;
    }
    // Released now and not with the record; the sample counts stay readable.
    c.resampler.reset();
    return {};
}

// Stays 0 on the copy path, which does not quantise.
std::uint64_t saturated_samples(const pcm_converter& converter)
{
    return converter.saturated;
}

// Counted per channel as samples are decoded, before any resampling; integer sources leave it 0.
std::uint64_t nan_samples(const pcm_converter& converter)
{
    return converter.nan;
}
