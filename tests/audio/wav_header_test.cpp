/*
 * Checks the three steps a wav header goes through: make_wav_header fills the record for a data
 * size, wav_header_bytes turns the record into the 44 bytes of a file, and scan_wav_header walks a
 * stream up to its first sample. The writing tests compare against the fixtures' canonical header
 * with patched fields. The reading test composes whole inputs from fmt_payload, riff and
 * riff_chunk, opens them through memory_input and checks both the reported fields and where the
 * stream is left standing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "audio/wav_format.h"
#include "support/audio_fixtures.h"

namespace {

// host_little says how the numbers lie in h, not what machine runs the test: 1 for little endian,
// 0 for big. The string gets an explicit length because the header holds zero bytes.
std::string file_bytes(const wav_header& h, int host_little)
{
    unsigned char out[44];
    wav_header_bytes(h, host_little, out);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// The canonical header with both size fields given.
std::string header_with_sizes(std::uint32_t riff, std::uint32_t data)
{
    std::string h = wav_header44(data);
    // Bytes 4 to 7 are the RIFF size, overwritten so that both fields can read 0xFFFFFFFF.
    h.replace(4, 4, le32(riff));
    return h;
}

TEST(MakeWavHeader, SizesUpToTheLimitOfTheFields)
{
    struct row {
        unsigned long data;
        std::uint32_t riff_size;
        std::uint32_t data_size;
        bool fits;
    };
    // The RIFF size is the data size plus 36 and must fit 32 bits. 4294967259 gives 4294967295 and
    // just fits; one byte more would need 4294967296, so both fields become 0xFFFFFFFF and the
    // call returns false. 5UL << 30 is 5368709120, whose low 32 bits are 1073741824: a size cut to
    // 32 bits before the check would pass unnoticed.
    const row rows[] = {
        {0, 36, 0, true},
        {2352000, 2352036, 2352000, true},
        {4294967295UL - 36, 4294967295U, 4294967259U, true},
        {4294967295UL - 35, 0xFFFFFFFFU, 0xFFFFFFFFU, false},
        {4294967296UL, 0xFFFFFFFFU, 0xFFFFFFFFU, false},
        {5UL << 30, 0xFFFFFFFFU, 0xFFFFFFFFU, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.data);
        // Starts zeroed, so the byte comparison below also shows that the tags and format fields
        // get filled in, even when the size does not fit.
        wav_header h{};
        EXPECT_EQ(make_wav_header(h, r.data), r.fits);
        EXPECT_EQ(h.riff_size, r.riff_size);
        EXPECT_EQ(h.data_size, r.data_size);
        // Everything else is the canonical CD-audio header.
        EXPECT_EQ(file_bytes(h, 1), header_with_sizes(r.riff_size, r.data_size));
    }
}

TEST(WavHeaderBytes, FileHoldsLittleEndianNumbersOnEitherHost)
{
    // Distinct bytes in every field, so a field swapped wrongly or not at all shows.
    wav_header h = wav_template;
    h.riff_size = 0x01020304;
    h.fmt_size = 0x05060708;
    h.format_tag = 0x090A;
    h.channels = 0x0B0C;
    h.sample_rate = 0x0D0E0F10;
    h.byte_rate = 0x11121314;
    h.block_align = 0x1516;
    h.bits_per_sample = 0x1718;
    h.data_size = 0x191A1B1C;
    const std::string expected = "RIFF" + le32(0x01020304) + "WAVE" + "fmt " + le32(0x05060708) +
                                 le16(0x090A) + le16(0x0B0C) + le32(0x0D0E0F10) + le32(0x11121314) +
                                 le16(0x1516) + le16(0x1718) + "data" + le32(0x191A1B1C);
    // The record as this host holds it: on a little-endian machine that is
    // already the file's order.
    ASSERT_EQ(file_bytes(h, 1), expected);

    // The record as a big-endian host holds it: every number's bytes reversed
    // in memory, the tags unchanged.
    wav_header be = h;
    // Works on file offsets, so the record must lie in memory as the 44 bytes do in the file,
    // without padding. Offsets 4, 16, 24, 28 and 40 hold 32-bit numbers: swapping byte 0 with 3
    // and 1 with 2 turns 04 03 02 01 into 01 02 03 04.
    unsigned char* raw = reinterpret_cast<unsigned char*>(&be);
    for (const int at : {4, 16, 24, 28, 40})
        for (int i = 0; i < 2; ++i)
            std::swap(raw[at + i], raw[at + 3 - i]);
    for (const int at : {20, 22, 32, 34})
        std::swap(raw[at], raw[at + 1]);
    EXPECT_EQ(file_bytes(be, 0), expected);
    // The same memory taken as a little-endian host's would be garbled.
    EXPECT_NE(file_bytes(be, 1), expected);
}

// --- reading headers -------------------------------------------------------

std::string fmt_payload(unsigned tag = 1, unsigned channels = 2, unsigned rate = 44100,
                        unsigned bits = 16)
{
    // Byte rate and block size are derived: by default 44100 * 2 * 16 / 8 is 176400 and 2 * 16 / 8
    // is 4.
    return le16(static_cast<int>(tag)) + le16(static_cast<int>(channels)) + le32(rate) +
           le32(rate * channels * bits / 8) + le16(static_cast<int>(channels * bits / 8)) +
           le16(static_cast<int>(bits));
}

std::string riff(const std::string& chunks)
{
    // The size counts WAVE and the chunks, but neither the RIFF tag nor the size field itself.
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// An extensible fmt chunk payload (40 bytes) with the given sub-format code.
std::string extensible_fmt(unsigned sub_format)
{
    // After the 16 common bytes, 22 is the size of the extension: 2 + 4 + 2 + 14. The last string
    // needs its explicit length, as it starts with zero bytes.
    return fmt_payload(0xFFFE) + le16(22) + le16(16) + le32(3) + le16(static_cast<int>(sub_format)) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// One input and what the scan must report. On rows that end in eof only the status is compared, so
// the fields after it are fillers there.
struct scan_row {
    const char* name;
    std::string bytes;
    long remaining;  // what the caller says is left in the input, -1 unknown
    header_status status;
    long header_bytes;
    // -1 when the size in the header is not to be relied on.
    long data_bytes;
    unsigned format_tag;
    unsigned channels;
    unsigned rate;
    unsigned bits;
    bool has_fmt;
};

const std::string samples = sectors_le(1).substr(0, 400);
const long n = static_cast<long>(samples.size());

// An in-memory input holding `bytes` (storage must outlive the stream).
std::FILE* memory_input(std::string& storage, const std::string& bytes)
{
    // fmemopen wants at least one byte: an empty input is a one-byte one read past.
    storage = bytes.empty() ? std::string(1, 'x') : bytes;
    std::FILE* f = fmemopen(storage.data(), storage.size(), "rb");
    if (f != nullptr && bytes.empty())
        std::fgetc(f);
    return f;
}

TEST(ScanWavHeader, WalksChunksAndDecidesTheDataSize)
{
    const std::string fmt = riff_chunk("fmt ", fmt_payload());
    const std::string list = riff_chunk("LIST", "INFOISFT" + le32(14) + std::string("Lavf59.27.100\0", 14));
    ASSERT_EQ(list.size(), 34u);
    const std::string data = "data" + le32(static_cast<std::uint32_t>(n)) + samples;
    const auto len = [](const std::string& s) { return static_cast<long>(s.size()); };

    // RIFF is spoilt here and WAVE in odd_fields, so each tag is tested alone. This header still
    // says 400 bytes of data, yet -1 is expected: outside RIFF/WAVE that field does not count.
    std::string non_riff = wav_file(samples) + "tail";
    non_riff.replace(0, 4, "RIFX");
    std::string odd_fields = wav_header44(0, 1, 48000, 8, 3) + samples;
    odd_fields.replace(8, 4, "WAVF");

    const std::string short_fmt = riff_chunk("fmt ", fmt_payload().substr(0, 4));

    // Header lengths add up from 12 bytes of RIFF/WAVE, 24 of fmt and 8 of data tag and size: 44.
    // The 34-byte LIST makes it 78; the junk chunk takes 8 + 3 + 1 pad byte and makes it 56. In
    // the two 4 GiB rows remaining alone decides: with 4294967295 bytes behind the header the size
    // 400 stands, with one more the length is beyond a 32-bit field and the size is dropped.
    const scan_row rows[] = {
        {"canonical", wav_file(samples), len(wav_file(samples)), header_status::ok, 44, n, 1, 2, 44100, 16, true},
        {"canonical, pipe", wav_file(samples), -1, header_status::ok, 44, n, 1, 2, 44100, 16, true},
        {"18-byte fmt", riff(riff_chunk("fmt ", fmt_payload() + le16(0)) + data), -1, header_status::ok, 46, n,
         1, 2, 44100, 16, true},
        {"LIST before data", riff(fmt + list + data), -1, header_status::ok, 78, n, 1, 2, 44100, 16, true},
        {"chunk after data", riff(fmt + data + riff_chunk("id3 ", "tag!tag!")), -1, header_status::ok, 44, n,
         1, 2, 44100, 16, true},
        {"extensible PCM", riff(riff_chunk("fmt ", extensible_fmt(1)) + data), -1, header_status::ok, 68, n, 1,
         2, 44100, 16, true},
        {"extensible float", riff(riff_chunk("fmt ", extensible_fmt(3)) + data), -1, header_status::ok, 68, n,
         3, 2, 44100, 16, true},
        {"0xFFFE without sub-format", riff(riff_chunk("fmt ", fmt_payload(0xFFFE) + le16(0)) + data), -1,
         header_status::ok, 46, n, 0xFFFE, 2, 44100, 16, true},
        {"odd-sized chunk padded", riff(fmt + riff_chunk("junk", "abc") + data), -1, header_status::ok, 56, n,
         1, 2, 44100, 16, true},
        {"short fmt: missing fields are 0", riff(short_fmt + data), -1, header_status::ok, 12 + 12 + 8, n, 1, 2,
         0, 0, true},
        {"first fmt counts", riff(fmt + riff_chunk("fmt ", fmt_payload(3, 1)) + data), -1, header_status::ok,
         68, n, 1, 2, 44100, 16, true},
        {"no fmt before data", riff(data + fmt), -1, header_status::ok, 20, n, 0, 0, 0, 0, false},
        {"data size 0", riff(fmt + "data" + le32(0) + samples), -1, header_status::ok, 44, -1, 1, 2, 44100, 16,
         true},
        {"data size 0xFFFFFFFF", riff(fmt + "data" + le32(0xFFFFFFFF) + samples), -1, header_status::ok, 44, -1,
         1, 2, 44100, 16, true},
        {"data size beyond the file", riff(fmt + "data" + le32(100000) + samples), 44 + n, header_status::ok, 44,
         100000, 1, 2, 44100, 16, true},
        {"4 GiB less one after the header", wav_file(samples), 44 + 4294967295L, header_status::ok, 44, n, 1,
         2, 44100, 16, true},
        {"4 GiB after the header", wav_file(samples), 44 + 4294967296L, header_status::ok, 44, -1, 1, 2, 44100,
         16, true},
        {"non-RIFF keeps 44 bytes", non_riff, len(non_riff), header_status::ok, 44, -1, 1, 2, 44100, 16, true},
        {"non-RIFF fields at fixed places", odd_fields, -1, header_status::ok, 44, -1, 3, 1, 48000, 8, true},
        {"empty", "", 0, header_status::eof, 0, -1, 0, 0, 0, 0, false},
        {"RIFF only", "RIFF" + le32(4), -1, header_status::eof, 0, -1, 0, 0, 0, 0, false},
        {"canonical cut at 43", wav_file(samples).substr(0, 43), -1, header_status::eof, 0, -1, 0, 0, 0, 0,
         false},
        {"cut inside the data size", riff(fmt + list).append("data\x10\x00", 6), -1, header_status::eof, 0, -1,
         0, 0, 0, 0, false},
        {"cut inside a skipped chunk", riff(fmt + list).substr(0, 60), -1, header_status::eof, 0, -1, 0, 0, 0,
         0, false},
        {"no data chunk", riff(fmt + list), -1, header_status::eof, 0, -1, 0, 0, 0, 0, false},
        {"non-RIFF of 43 bytes", non_riff.substr(0, 43), -1, header_status::eof, 0, -1, 0, 0, 0, 0, false},
        // An odd size of 0xFFFFFFFF pads to 2^32: skipping it runs into the end.
        {"odd chunk size 0xFFFFFFFF", riff(fmt + "junk" + le32(0xFFFFFFFF) + data), -1, header_status::eof, 0,
         -1, 0, 0, 0, 0, false},
    };
    for (const scan_row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string storage;
        std::FILE* in = memory_input(storage, r.bytes);
        ASSERT_NE(in, nullptr);
        wav_input_info info;
        const header_status status = scan_wav_header(in, r.remaining, info);
        EXPECT_EQ(status, r.status);
        // Fields are compared only when success was both expected and reported, so the index into
        // r.bytes below is used just for rows that have samples.
        if (status == header_status::ok && r.status == header_status::ok) {
            EXPECT_EQ(info.header_bytes, r.header_bytes);
            EXPECT_EQ(info.data_bytes, r.data_bytes);
            EXPECT_EQ(info.format_tag, r.format_tag);
            EXPECT_EQ(info.channels, r.channels);
            EXPECT_EQ(info.sample_rate, r.rate);
            EXPECT_EQ(info.bits_per_sample, r.bits);
            EXPECT_EQ(info.has_fmt, r.has_fmt);
            // The next byte read is the first sample byte.
            EXPECT_EQ(std::ftell(in), r.header_bytes);
            // fgetc returns the byte as an unsigned char value; without the cast a byte from 0x80
            // up could compare as negative.
            EXPECT_EQ(std::fgetc(in), static_cast<unsigned char>(r.bytes[static_cast<std::size_t>(r.header_bytes)]));
        }
        std::fclose(in);
    }
}

}  // namespace
