/*
 * Checks that scale_int and scale_float multiply 16-bit samples in place, drop the fraction and
 * clamp the result to -32768..32767. A table of factors and samples runs through each combination
 * of host, input and output byte order. Fixed byte pairs then pin the stored layout without the
 * encoding helpers, and a longer buffer is compared with plain integer arithmetic. Each case
 * describes its buffer in a process_info, whose n_in counts bytes, and reads the result back from
 * the same buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/process.h"
#include "process/scale.h"
#include "support/audio_fixtures.h"

namespace {

// One factor with its samples as plain integers; out[i] is the expected result for in[i], so both
// lists need the same length. Only one of the two factors may differ from its neutral value,
// because a row exercises a single scaler.
struct scale_row {
    const char* name;
    int iscale;    // 100 when the float scale is meant
    float fscale;  // 1.0 when the integer scale is meant
    std::vector<int> in;
    std::vector<int> out;
};

// Truncation toward zero and saturation at both limits.
const scale_row scale_rows[] = {
    {"iscale 50 truncates toward zero", 50, 1.0f, {3, -3, 1, -1, 10000, 0}, {1, -1, 0, 0, 5000, 0}},
    {"iscale 200 saturates", 200, 1.0f, {16383, 20000, -20000, -16384, -16385}, {32766, 32767, -32768, -32768, -32768}},
    {"iscale -100 saturates -32768", -100, 1.0f, {-32768, 32767, 1, -1}, {32767, -32767, -1, 1}},
    {"iscale -50 truncates toward zero", -50, 1.0f, {3, -3, 32767, -32768}, {-1, 1, -16383, 16384}},
    {"iscale 0 silences", 0, 1.0f, {32767, -32768, 1, -1}, {0, 0, 0, 0}},
    {"iscale 1 keeps a hundredth", 1, 1.0f, {32767, -32768, 99, -99, 100}, {327, -327, 0, 0, 1}},
    {"iscale 32767 at the extremes", 32767, 1.0f, {32767, -32768, 1, -1, 0}, {32767, -32768, 327, -327, 0}},
    {"iscale -32768 at the extremes", -32768, 1.0f, {-32768, 32767, 1, -1}, {32767, -32768, -327, 327}},
    {"fscale 0.5 truncates toward zero", 100, 0.5f, {3, -3, 1, -1, 32767, -32768}, {1, -1, 0, 0, 16383, -16384}},
    // The single-precision 0.7 lies just below 0.7, and the product is truncated.
    {"fscale 0.7 is slightly less", 100, 0.7f, {10, -10, 10000, -10000}, {6, -6, 6999, -6999}},
    {"fscale 2 saturates", 100, 2.0f, {-20000, 16384, 16383, -16384, -16385}, {-32768, 32767, 32766, -32768, -32768}},
    {"fscale -1 saturates -32768", 100, -1.0f, {-32768, 32767, 5}, {32767, -32767, -5}},
    {"fscale -0.5 truncates toward zero", 100, -0.5f, {3, -3, 32767}, {-1, 1, -16383}},
    {"fscale 0 silences", 100, 0.0f, {32767, -32768, 1}, {0, 0, 0}},
    {"fscale -0 silences", 100, -0.0f, {32767, -32768, 1}, {0, 0, 0}},
    // The largest accepted factors: 32767.9 becomes 32767.900390625.
    {"fscale 32767.9", 100, 32767.9f, {1, -1, 2, -32768, 0}, {32767, -32767, 32767, -32768, 0}},
    {"fscale -32768.9", 100, -32768.9f, {1, -1, -32768, 32767}, {-32768, 32767, 32767, -32768}},
    // Factors beyond what validation lets through still never wrap around.
    {"fscale 1e30 saturates", 100, 1e30f, {1, -1, 0, 32767, -32768}, {32767, -32768, 0, 32767, -32768}},
    {"fscale -1e30 saturates", 100, -1e30f, {1, -1, 32767, -32768}, {-32768, 32767, -32768, 32767}},
    {"fscale 1e-10 rounds to 0", 100, 1e-10f, {32767, -32768}, {0, 0}},
};

// The choice rests on iscale alone: a row with iscale 100 goes to scale_float whatever its fscale,
// and a row that set both factors would still reach only scale_int.
void run_scaler(unsigned char* data, process_info& p, const scale_row& row)
{
    p.iscale = static_cast<std::int16_t>(row.iscale);
    p.fscale = row.fscale;
    if (row.iscale != 100)
        scale_int(data, p);
    else
        scale_float(data, p);
}

// Every order of input and output, on a little- and a big-endian host: the
// same values come out, stored in the output order.
TEST(Scale, TruncationAndSaturationInEveryByteOrder)
{
    for (const scale_row& row : scale_rows)
        for (int host : {1, 0})
            for (int in : {1, 0})
                for (int out : {1, 0}) {
                    SCOPED_TRACE(std::string(row.name) + " host " + std::to_string(host) + " in " +
                                 std::to_string(in) + " out " + std::to_string(out));
                    // Encoded anew for each combination, because the scaler overwrites the buffer
                    // with its output.
                    std::string data = in ? samples_le(row.in) : samples_be(row.in);
                    process_info p;
                    // The host order is plain data here, so one machine can run both settings.
                    p.host_little = host;
                    p.in_little = in;
                    p.out_little = out;
                    p.n_in = static_cast<std::uint32_t>(data.size());
                    run_scaler(reinterpret_cast<unsigned char*>(data.data()), p, row);
                    EXPECT_EQ(out ? decode_le(data) : decode_be(data), row.out);
                    // Scaling must leave the order flags as they were, even when it has just
                    // stored the samples in the other order.
                    EXPECT_EQ(p.in_little, in);
                    EXPECT_EQ(p.out_little, out);
                }
}

// One sample spelled out in bytes: 10000 is 0x2710 and its half, 5000, is 0x1388, so little-endian
// input reads 10 27 and big-endian output 13 88. The expected bytes depend only on the output
// order, never on the host.
TEST(Scale, ByteExamples)
{
    struct row {
        const char* name;
        int host;
        int in;
        int out;
        // Filled from C string literals, so a zero byte would end the value early; neither 0x2710
        // nor 0x1388 contains one.
        std::string bytes;
        std::string expected;
    };
    const row rows[] = {
        {"wav to cdr, little host", 1, 1, 0, "\x10\x27", "\x13\x88"},
        {"cdr to cdr, little host", 1, 0, 0, "\x27\x10", "\x13\x88"},
        {"cdr to wav, little host", 1, 0, 1, "\x27\x10", "\x88\x13"},
        {"wav to wav, little host", 1, 1, 1, "\x10\x27", "\x88\x13"},
        {"wav to cdr, big host", 0, 1, 0, "\x10\x27", "\x13\x88"},
        {"cdr to cdr, big host", 0, 0, 0, "\x27\x10", "\x13\x88"},
        {"cdr to wav, big host", 0, 0, 1, "\x27\x10", "\x88\x13"},
        {"wav to wav, big host", 0, 1, 1, "\x10\x27", "\x88\x13"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both scalers must give identical bytes for the same factor, written as 50 hundredths or
        // as 0.5.
        for (const bool integer : {true, false}) {
            std::string data = r.bytes;
            process_info p;
            p.host_little = r.host;
            p.in_little = r.in;
            p.out_little = r.out;
            p.n_in = 2;
            if (integer) {
                p.iscale = 50;
                scale_int(reinterpret_cast<unsigned char*>(data.data()), p);
            } else {
                p.fscale = 0.5f;
                scale_float(reinterpret_cast<unsigned char*>(data.data()), p);
            }
            EXPECT_EQ(data, r.expected) << (integer ? "iscale 50" : "fscale 0.5");
        }
    }
}

// A whole sector, so that the long blocks of the loops are covered as well as
// their tails; and a chunk of 0 bytes, which is left alone.
TEST(Scale, WholeSectorAndEmptyChunk)
{
    const std::string in = sectors_le(1) + pattern_le(3);  // 591 frames: blocks and a tail
    const std::vector<int> values = decode_le(in);
    std::vector<int> halved;
    std::vector<int> doubled;
    // Integer division truncates toward zero as the scalers do, so -3 gives -1. Doubling 16384
    // would give 32768 and has to clamp, while -16384 gives exactly -32768 and still fits, hence
    // the uneven limits.
    for (const int v : values) {
        halved.push_back(v / 2);
        doubled.push_back(v > 16383 ? 32767 : v < -16384 ? -32768 : 2 * v);
    }
    for (const int out : {1, 0}) {
        SCOPED_TRACE(out);
        std::string data = in;
        process_info p;
        p.in_little = 1;
        p.out_little = out;
        p.n_in = static_cast<std::uint32_t>(data.size());
        p.iscale = 50;
        scale_int(reinterpret_cast<unsigned char*>(data.data()), p);
        EXPECT_EQ(out ? decode_le(data) : decode_be(data), halved);
        // The integer pass has replaced the samples, so the float pass needs the original bytes
        // again.
        data = in;
        p.iscale = 100;
        p.fscale = 2.0f;
        scale_float(reinterpret_cast<unsigned char*>(data.data()), p);
        EXPECT_EQ(out ? decode_le(data) : decode_be(data), doubled);
    }

    // Both factors are 0 below, so any sample touched despite n_in being 0 would turn into zero
    // bytes and show up here.
    unsigned char sentinel[2] = {0x12, 0x34};
    process_info p;
    p.n_in = 0;
    p.iscale = 0;
    scale_int(sentinel, p);
    p.iscale = 100;
    p.fscale = 0.0f;
    scale_float(sentinel, p);
    EXPECT_EQ(sentinel[0], 0x12);
    EXPECT_EQ(sentinel[1], 0x34);
}

}  // namespace
