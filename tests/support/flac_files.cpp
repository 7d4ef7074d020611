/*
 * Encodes wav bytes with the external flac command and finds places in the resulting bytes, so
 * that a test can cut or alter a stream there. The audio and the frame search both start from one
 * walk over the metadata blocks. Frame headers are then accepted by their number and checksum,
 * with no audio decoded.
 */
#include "support/flac_files.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t magic_bytes = 4;
constexpr std::size_t block_header_bytes = 4;

unsigned byte_at(const std::string& s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]);
}

// Where the first frame begins: after the last metadata block.
std::size_t audio_start(const std::string& flac)
{
    std::size_t at = magic_bytes;
    for (;;) {
        if (at + block_header_bytes > flac.size())
            return flac.size();
        // The top bit marks the last block; the 24-bit big-endian length leaves out the 4 header
        // bytes, so 00 00 00 22 means that 34 bytes follow.
        const bool last = (byte_at(flac, at) & 0x80) != 0;
        const std::size_t length = byte_at(flac, at + 1) << 16 | byte_at(flac, at + 2) << 8 | byte_at(flac, at + 3);
        at += block_header_bytes + length;
        if (last)
            return at;
    }
}

unsigned crc8(const std::string& s, std::size_t from, std::size_t to)
{
    unsigned crc = 0;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= byte_at(s, i);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return crc;
}

// A frame header of fixed block size with frame number `number` (below 128)
// at `at`, its CRC-8 correct.
bool frame_header_at(const std::string& s, std::size_t at, unsigned number)
{
    if (at + 6 > s.size() || byte_at(s, at) != 0xFF || byte_at(s, at + 1) != 0xF8 || byte_at(s, at + 4) != number)
        return false;
    const unsigned size_code = byte_at(s, at + 2) >> 4;
    const unsigned rate_code = byte_at(s, at + 2) & 0xF;
    // The size and rate codes can each add up to two bytes after the frame number. With size code
    // 7 and rate code 9 the CRC stands at offset 7 and covers the 7 bytes before it.
    std::size_t end = at + 5;
    end += size_code == 6 ? 1 : size_code == 7 ? 2 : 0;
    end += rate_code == 12 ? 1 : rate_code == 13 || rate_code == 14 ? 2 : 0;
    return end < s.size() && crc8(s, at, end) == byte_at(s, end);
}

}  // namespace

bool have_flac_tools()
{
    return have_program("flac") && have_program("metaflac");
}

std::string flac_encoded(const scratch_dir& dir, const std::string& name, const std::string& wav,
                         const std::string& options)
{
    write_file(dir.file(name + ".wav"), wav);
    const std::string command = "flac -s -f " + options + " -o '" + dir.file(name + ".flac") + "' '" +
                                dir.file(name + ".wav") + "' 2>&1";
    std::string said;
    EXPECT_EQ(run_shell(command, &said), 0) << command << ": " << said;
    return read_file(dir.file(name + ".flac"));
}

std::string flac_audio(const std::string& flac)
{
    return flac.substr(audio_start(flac));
}

std::vector<std::size_t> flac_frame_offsets(const std::string& flac)
{
    std::vector<std::size_t> frames;
    std::size_t at = audio_start(flac);
    // Frame number 128 would take two bytes in the header, so the search ends after frames 0 to
    // 127.
    while (at < flac.size() && frames.size() < 128) {
        if (frame_header_at(flac, at, static_cast<unsigned>(frames.size())))
            frames.push_back(at);
        ++at;
    }
    return frames;
}

std::string with_total_samples(std::string flac, std::uint64_t total)
{
    // STREAMINFO's 36-bit count: the low 4 bits of byte 21, then bytes 22 to 25.
    constexpr std::size_t at = magic_bytes + block_header_bytes + 13;
    // The high nibble belongs to another field and is kept. A total of 0x123456789 puts 1 in the
    // low nibble, then 23 45 67 89 in the next four bytes.
    flac[at] = static_cast<char>((byte_at(flac, at) & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        flac[at + 1 + static_cast<std::size_t>(i)] = static_cast<char>((total >> (24 - 8 * i)) & 0xFF);
    return flac;
}
