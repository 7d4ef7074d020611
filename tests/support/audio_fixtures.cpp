/*
 * Turns samples into byte strings and back, and wraps them in RIFF/WAVE headers. Bytes are picked
 * out by shifts and masks, so the result is the same on a host of either byte order. The pattern
 * and the headers are built from le16 and le32, and big-endian input is decoded by swapping its
 * bytes and reading it as little endian.
 */
#include "support/audio_fixtures.h"

#include <cmath>

std::string le16(int v)
{
    // Keeps the low 16 bits in two's complement: -2 becomes 0xFFFE, stored as FE FF.
    const auto u = static_cast<std::uint16_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

std::string be16(int v)
{
    const auto u = static_cast<std::uint16_t>(v);
    return {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
}

std::string le32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string samples_le(const std::vector<int>& samples)
{
    std::string s;
    for (int v : samples)
        s += le16(v);
    return s;
}

// The range must not be empty and must lie within `s`. A steady 16384 gives about -6.02 dB, and
// all zeros give minus infinity.
double rms_db(const std::vector<std::int16_t>& s, std::uint64_t first_frame, std::uint64_t end_frame)
{
    double power = 0;
    for (std::uint64_t i = 2 * first_frame; i < 2 * end_frame; ++i)
        power += 1.0 * s[i] * s[i];
    return 10 * std::log10(power / (2.0 * static_cast<double>(end_frame - first_frame))) -
           20 * std::log10(32768.0);
}

std::string samples16_le(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    bytes.reserve(2 * samples.size());
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string samples_be(const std::vector<int>& samples)
{
    std::string s;
    for (int v : samples)
        s += be16(v);
    return s;
}

std::vector<int> decode_le(const std::string& bytes)
{
    std::vector<int> v;
    // The casts to unsigned char stop a low byte of 0x80 or more from spreading its sign over the
    // high byte. An odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        v.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    return v;
}

std::vector<int> decode_be(const std::string& bytes)
{
    return decode_le(swap_bytes(bytes));
}

std::string swap_bytes(const std::string& bytes)
{
    std::string s = bytes;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        std::swap(s[i], s[i + 1]);
    return s;
}

std::string swap_frames(const std::string& bytes)
{
    std::string s = bytes;
    // An incomplete frame at the end stays as it is.
    for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
        std::swap(s[i], s[i + 2]);
        std::swap(s[i + 1], s[i + 3]);
    }
    return s;
}

std::string pattern_le(std::size_t frames)
{
    std::string s;
    s.reserve(frames * 4);
    for (std::size_t i = 0; i < frames; ++i) {
        // 257 is 0x0101, so both bytes of the left sample move on by one with each frame.
        int left = static_cast<int>((i * 257) % 65536) - 32768;
        int right = 32767 - static_cast<int>((i * 131) % 65536);
        // The extremes first appear at frame 5 on the left and frame 7 on the right, so a pattern
        // needs eight frames to hold both.
        if (i % 97 == 5)
            left = 32767;
        if (i % 89 == 7)
            right = -32768;
        s += le16(left);
        s += le16(right);
    }
    return s;
}

std::string sectors_le(std::size_t sectors)
{
    return pattern_le(sectors * 588);
}

std::string wav_header44(std::uint32_t data_size, unsigned channels, unsigned rate, unsigned bits,
                         unsigned format_tag)
{
    const unsigned align = channels * bits / 8;
    // The RIFF size leaves out its own 8-byte header, hence 36 and not 44: 100 bytes of data give
    // 136.
    std::string h = "RIFF" + le32(36 + data_size) + "WAVE" + "fmt " + le32(16);
    h += le16(static_cast<int>(format_tag)) + le16(static_cast<int>(channels)) + le32(rate) +
         le32(rate * align) + le16(static_cast<int>(align)) + le16(static_cast<int>(bits));
    h += "data" + le32(data_size);
    return h;
}

std::string wav_file(const std::string& data)
{
    return wav_header44(static_cast<std::uint32_t>(data.size())) + data;
}

std::string riff_chunk(const std::string& id, const std::string& payload)
{
    // The size leaves out the pad byte: a payload of 3 bytes is stored with size 3 in a chunk of
    // 12.
    std::string c = id + le32(static_cast<std::uint32_t>(payload.size())) + payload;
    if (payload.size() % 2 != 0)
        c += '\0';
    return c;
}
