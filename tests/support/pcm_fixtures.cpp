/*
 * Builds complete wav files in memory from the description of a tone. Each sample is computed from
 * its frame and channel alone, stored in the chosen integer or float layout, and wrapped in
 * little-endian chunks. Nothing is random, so equal descriptions give equal bytes, and
 * fixture_value gives the unrounded value behind any stored sample.
 */
#include "support/pcm_fixtures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

void append_le(std::string& s, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string le_bytes(std::uint64_t v, int bytes)
{
    std::string s;
    append_le(s, v, bytes);
    return s;
}

void append_sample(std::string& data, const pcm_fixture& f, double value)
{
    if (f.format_tag == format_tag_float) {
        if (f.bits == 64) {
            std::uint64_t u;
            std::memcpy(&u, &value, sizeof u);
            append_le(data, u, 8);
            return;
        }
        const auto single = static_cast<float>(value);
        std::uint32_t u;
        std::memcpy(&u, &single, sizeof u);
        append_le(data, u, 4);
        return;
    }
    // For 16 bits `top` is 32768: 0.5 is stored as 16384, while 1.0 reaches 32768 and is held at
    // 32767, the positive side being one step shorter. Float samples returned above without any
    // such limit.
    const double top = std::ldexp(1.0, static_cast<int>(f.bits) - 1);
    double q = std::round(value * top);
    q = q > top - 1 ? top - 1 : q < -top ? -top : q;
    auto v = static_cast<std::int64_t>(q);
    // 8-bit wav samples are unsigned with silence at 128, so the held range -128 to 127 becomes 0
    // to 255.
    if (f.bits == 8)
        v += 128;
    append_le(data, static_cast<std::uint64_t>(v), static_cast<int>(f.bits / 8));
}

std::string fmt_chunk(const pcm_fixture& f)
{
    // Bytes in one frame: 2 channels of 16 bits give 4, and so 176400 bytes a second at 44100.
    const unsigned align = f.channels * f.bits / 8;
    const unsigned tag = f.extensible ? 0xFFFEu : f.format_tag;
    std::string body = le_bytes(tag, 2) + le_bytes(f.channels, 2) + le_bytes(f.rate, 4) +
                       le_bytes(std::uint64_t{f.rate} * align, 4) + le_bytes(align, 2) + le_bytes(f.bits, 2);
    if (f.extensible) {
        const unsigned mask = f.channels == 1 ? 0x4 : f.channels == 2 ? 0x3 : 0;
        // 22 counts the extension after its own size field: 2 bytes of valid bits, 4 of channel
        // mask and 16 of GUID. With the 16 common bytes and the size field the body is 40 bytes.
        body += le_bytes(22, 2) + le_bytes(f.bits, 2) + le_bytes(mask, 4);
        // The sub-format GUID: the tag, then the fixed tail of every
        // audio sub-format.
        body += le_bytes(f.format_tag, 4) + std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    } else if (f.format_tag != format_tag_pcm) {
        body += le_bytes(0, 2);
    }
    return riff_chunk("fmt ", body);
}

}  // namespace

double fixture_value(const pcm_fixture& f, std::size_t frame, unsigned channel)
{
    const double angle = 2 * std::numbers::pi * f.frequency * static_cast<double>(frame) / f.rate + f.phase +
                         f.channel_phase * channel;
    const double s = std::sin(angle);
    if (f.shape == tone_shape::square)
        return s >= 0 ? f.amplitude : -f.amplitude;
    return f.amplitude * s;
}

std::string fixture_samples(const pcm_fixture& f)
{
    std::string data;
    data.reserve(f.frames * f.channels * f.bits / 8);
    for (std::size_t i = 0; i < f.frames; ++i)
        for (unsigned ch = 0; ch < f.channels; ++ch)
            append_sample(data, f, fixture_value(f, i, ch));
    return data;
}

std::string fixture_wav(const pcm_fixture& f)
{
    std::string body = "WAVE" + fmt_chunk(f);
    if (f.format_tag != format_tag_pcm || f.extensible)
        body += riff_chunk("fact", le32(static_cast<std::uint32_t>(f.frames)));
    for (const std::string& c : f.chunks_before_data)
        body += c;
    body += riff_chunk("data", fixture_samples(f));
    for (const std::string& c : f.chunks_after_data)
        body += c;
    // The RIFF size counts from "WAVE" onwards, without the 8 bytes of "RIFF" and the size itself.
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

void write_fixture_wav(const std::string& path, const pcm_fixture& f)
{
    write_file(path, fixture_wav(f));
}

pcm_layout fixture_layout(const pcm_fixture& f)
{
    return {f.format_tag, f.channels, f.rate, f.bits, f.channels * f.bits / 8};
}
