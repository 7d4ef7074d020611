/*
 * Checks the sample-processing chain and its single steps on chunks held in strings. Most tests
 * encode known sample values in a chosen byte order, run them through process_chunk by way of
 * run_chain, and decode the result in the output order. They repeat this for both settings of the
 * host flag, so each machine takes the paths of either byte order. Steps called directly need n_in
 * set by the test, and they change the string's bytes in place. The last test feeds lengths that
 * break a step's precondition and expects the process to die with a set message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "process/fade.h"
#include "process/mono.h"
#include "process/process.h"
#include "process/scale.h"
#include "silence/report.h"
#include "support/audio_fixtures.h"

namespace {

// Gives the steps a writable view of the string's own buffer. The pointer holds only until the
// string is resized or assigned anew, so it is taken afresh for each call.
unsigned char* bytes(std::string& s)
{
    return reinterpret_cast<unsigned char*>(s.data());
}

// The flags are 1 for little endian and 0 for big endian. Fields not named here keep the defaults
// of process_info, and tests switch on single options afterwards.
process_info chain_info(int host, int in, int out)
{
    process_info p;
    p.host_little = host;
    p.in_little = in;
    p.out_little = out;
    return p;
}

// Runs the chain on `data` and checks the record's invariants afterwards.
void run_chain(std::string& data, process_info& p)
{
    const int entry_order = p.in_little;
    p.n_in = static_cast<std::uint32_t>(data.size());
    // Fresh run-long records: every call starts with no fade in progress.
    fade_state fades;
    silence_detector detector;
    process_chunk(bytes(data), p, fades, detector);
    // The same process_info may serve several chunks, so the input order has to hold again after
    // the call even if the chain changes it on the way.
    EXPECT_EQ(p.in_little, entry_order) << "in_little restored";
    // Holds for chunks whose samples are written. A silence mode leaves n_out at 0, so the silence
    // test calls process_chunk itself.
    EXPECT_EQ(p.n_out, p.n_in);
}

std::string in_order(int little, const std::vector<int>& v)
{
    return little ? samples_le(v) : samples_be(v);
}

// Plain conversion between the four layouts (wav, cdr, raw big, raw little are
// little, big, big and little endian): one exchange when the orders differ,
// else the chunk leaves as it came, on either host.
TEST(Chain, PlainConversionBetweenByteOrders)
{
    const std::string le = pattern_le(600);
    const std::string be = swap_bytes(le);
    for (int host : {1, 0})
        for (int in : {1, 0})
            for (int out : {1, 0}) {
                SCOPED_TRACE("host " + std::to_string(host) + " in " + std::to_string(in) + " out " +
                             std::to_string(out));
                std::string data = in ? le : be;
                process_info p = chain_info(host, in, out);
                run_chain(data, p);
                // Both inputs stand for the same samples, so the expected bytes depend on the
                // output order alone.
                EXPECT_EQ(data, out ? le : be);
            }
}

TEST(Chain, ByteOrderStepsFollowTheirFlags)
{
    // 37 frames are 148 bytes, an odd number of frames, so a step that works in larger blocks also
    // has to handle what is left over.
    const std::string le = pattern_le(37);
    const std::string swapped = swap_bytes(le);
    struct row {
        const char* name;
        void (*step)(unsigned char*, process_info&);
        int host;
        int in;
        int out;
        bool exchanges;
    };
    // The third flag is often set against the two that count. In the first row host and input
    // agree while the output differs, so a step that compared the output order instead would
    // exchange bytes and fail.
    const row rows[] = {
        {"to_host_order, same", to_host_order, 1, 1, 0, false},
        {"to_host_order, differs", to_host_order, 0, 1, 1, true},
        {"to_host_order, big host", to_host_order, 0, 0, 1, false},
        {"to_output_order, same", to_output_order, 0, 1, 0, false},
        {"to_output_order, differs", to_output_order, 1, 1, 0, true},
        {"convert_byte_order, same", convert_byte_order, 0, 1, 1, false},
        {"convert_byte_order, differs", convert_byte_order, 1, 0, 1, true},
        {"convert_byte_order ignores the host", convert_byte_order, 0, 0, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string data = le;
        process_info p = chain_info(r.host, r.in, r.out);
        p.n_in = static_cast<std::uint32_t>(data.size());
        r.step(bytes(data), p);
        EXPECT_EQ(data, r.exchanges ? swapped : le);
    }
}

TEST(Chain, SwapChannelsMovesWholeSamples)
{
    for (int order : {1, 0}) {
        SCOPED_TRACE(order);
        std::string data = "\x12\x34\x56\x78";
        process_info p = chain_info(1, order, order);
        p.swapchannels = 1;
        run_chain(data, p);
        // The two samples trade places while the bytes within each stay as they were, so the same
        // result holds for either byte order.
        EXPECT_EQ(data, "\x56\x78\x12\x34");
    }
    // Over a sector and a tail, against frames swapped in the test.
    const std::string in = pattern_le(600);
    std::string data = in;
    process_info p = chain_info(1, 1, 1);
    p.n_in = static_cast<std::uint32_t>(data.size());
    swap_channels(bytes(data), p);
    EXPECT_EQ(data, swap_frames(in));
}

TEST(Chain, MonoMean)
{
    struct row {
        int left;
        int right;
        int mean;
    };
    // Odd sums round toward zero: -3 and 0 give -1, not -2, and -5 and -6 give -5. The pair of
    // 32767s adds up to 65534, so the sum needs more than 16 bits before it is halved.
    const row rows[] = {
        {100, 101, 100},   {1, 0, 0},          {-1, 0, 0},        {-3, 0, -1},
        {0, -3, -1},       {32767, 32767, 32767}, {-32768, -32768, -32768}, {32767, -32768, 0},
        {-32768, 32767, 0}, {256, 768, 512},    {-5, -6, -5},      {32767, 32766, 32766},
    };
    std::vector<int> in;
    std::vector<int> expected;
    for (const row& r : rows) {
        in.insert(in.end(), {r.left, r.right});
        expected.insert(expected.end(), {r.mean, r.mean});
    }
    for (int host : {1, 0}) {
        SCOPED_TRACE(host);
        std::string data = in_order(host, in);
        process_info p = chain_info(host, host, host);
        p.n_in = static_cast<std::uint32_t>(data.size());
        to_mono_and_back(bytes(data), p);
        EXPECT_EQ(host ? decode_le(data) : decode_be(data), expected);
    }
}

// Pairs of every sign and parity, extremes among them, most of them in whole
// runs of frames as a sector has them; in every byte order through the chain.
TEST(Chain, MonoMeanOverAGridOfPairs)
{
    std::vector<int> values = {-32768, -32767, -32766, -3, -2, -1, 0, 1, 2, 3, 32766, 32767};
    // The step is odd, so even and odd values alternate. It adds 16 values, the last being 28717,
    // which makes 28 in all and 784 pairs.
    for (int v = -32768; v <= 32767; v += 4099)
        values.push_back(v);
    std::vector<int> in;
    std::vector<int> expected;
    for (int left : values)
        for (int right : values) {
            in.insert(in.end(), {left, right});
            // The division of two ints drops the fraction toward zero, which is the rounding the
            // chain has to match.
            const int mean = (left + right) / 2;
            expected.insert(expected.end(), {mean, mean});
        }
    in.insert(in.end(), {-7, 4});  // a last frame outside the whole runs
    // -7 + 4 = -3, and half of that is -1 after truncation.
    expected.insert(expected.end(), {-1, -1});
    for (int host : {1, 0})
        for (int order_in : {1, 0})
            for (int order_out : {1, 0}) {
                SCOPED_TRACE("host " + std::to_string(host) + " in " + std::to_string(order_in) + " out " +
                             std::to_string(order_out));
                std::string data = in_order(order_in, in);
                process_info p = chain_info(host, order_in, order_out);
                p.monostereo = 3;
                run_chain(data, p);
                EXPECT_EQ(order_out ? decode_le(data) : decode_be(data), expected);
            }
}

// The mean is formed from true values, whatever the formats and the host.
TEST(Chain, MonoInEveryByteOrder)
{
    for (int host : {1, 0})
        for (int in : {1, 0})
            for (int out : {1, 0}) {
                SCOPED_TRACE("host " + std::to_string(host) + " in " + std::to_string(in) + " out " +
                             std::to_string(out));
                // The pair -3, 0 shows whether the mean is formed in the right order. Read with
                // its bytes exchanged, -3 (0xFFFD) becomes -513, the mean -256, and exchanged back
                // that is 255 instead of -1. The first pair would not show it: 256 and 768 read as
                // 1 and 3, and their mean 2 turns back into the correct 512.
                std::string data = in_order(in, {256, 768, -3, 0, 32767, -32768});
                process_info p = chain_info(host, in, out);
                p.monostereo = 3;
                run_chain(data, p);
                EXPECT_EQ(data, in_order(out, {512, 512, -1, -1, 0, 0}));
            }
    std::string data = samples_le({256, 768});
    process_info p = chain_info(1, 1, 0);
    p.monostereo = 3;
    run_chain(data, p);
    // 512 is 0x0200, stored big endian as 02 00 for each channel. The length is given because the
    // literal contains zero bytes, at which the string would otherwise end.
    EXPECT_EQ(data, std::string("\x02\x00\x02\x00", 4));
}

TEST(Chain, MonoWithSwapChannelsEqualsMonoAlone)
{
    const std::string in = pattern_le(588);
    std::string plain = in;
    std::string swapped = in;
    process_info p = chain_info(1, 1, 0);
    p.monostereo = 3;
    run_chain(plain, p);
    // Both channels hold the same mean, and the sum does not depend on the order of its terms, so
    // the swap must not show, whether it is done before or after the mix.
    p.swapchannels = 1;
    run_chain(swapped, p);
    EXPECT_EQ(plain, swapped);
}

// Scaling converts while it computes: on cdr to wav, the true value is scaled.
TEST(Chain, ScaleThenHostOrderSection)
{
    for (int host : {1, 0}) {
        SCOPED_TRACE(host);
        std::string data = samples_be({10000, 2000, 3, 7});
        process_info p = chain_info(host, 0, 1);
        p.iscale = 50;
        p.monostereo = 3;
        p.fadein_left = 1;  // gain 1/2
        run_chain(data, p);
        // 5000, 1000 -> mean 3000 -> 1500; 1, 3 -> 2 -> 1.
        EXPECT_EQ(decode_le(data), (std::vector<int>{1500, 1500, 1, 1}));

        data = samples_be({10000, 2000, 3, 7});
        // The first run has used up the one-step fade, so it is armed again to get the gain of 1/2
        // once more.
        p.fadein_left = 1;
        // 100 percent is neutral, so in this second run the scaling comes from fscale alone.
        p.iscale = 100;
        p.fscale = 2.0f;
        run_chain(data, p);
        // 20000, 4000 -> mean 12000 -> 6000; 6, 14 -> 10 -> 5.
        EXPECT_EQ(decode_le(data), (std::vector<int>{6000, 6000, 5, 5}));
    }
}

// A fade on cdr in and out works on true values, on either host.
TEST(Chain, FadeOnCdrWorksOnTrueValues)
{
    for (int host : {1, 0}) {
        SCOPED_TRACE(host);
        // The value 0x0102 has two different bytes, which exposes a fade in the wrong order. Read
        // as 0x0201 = 513, a quarter is 128, and its bytes exchanged back give -32768 instead of
        // 64.
        std::string data = samples_be({1001, -1001, 7, -7, 0x0102, 32767});
        process_info p = chain_info(host, 0, 0);
        p.fadein_left = 3;  // first gain 1/4
        run_chain(data, p);
        EXPECT_EQ(decode_be(data), (std::vector<int>{250, -250, 1, -1, 0x0102 / 4, 8191}));
        // One chunk takes one step off the counter, whatever the number of samples in it.
        EXPECT_EQ(p.fadein_left, 2u);
    }
}

TEST(Chain, EmptyChunkPassesUnchanged)
{
    // Four known bytes behind a length of 0. With scaling, swap, mono and a fade all switched on,
    // any step that touched a sample in spite of the length would change them.
    unsigned char sentinel[4] = {1, 2, 3, 4};
    process_info p = chain_info(1, 1, 0);
    p.iscale = 50;
    p.swapchannels = 1;
    p.monostereo = 3;
    p.fadein_left = 2;
    p.n_in = 0;
    fade_state fades;
    silence_detector detector;
    process_chunk(sentinel, p, fades, detector);
    EXPECT_EQ(p.n_out, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sentinel), 4), "\x01\x02\x03\x04");
    EXPECT_EQ(p.fadein_left, 1u) << "an empty chunk still takes a fade step";
    EXPECT_EQ(p.in_little, 1);
}

// Under silence detection the chain keeps what the detector found, not the
// samples: fades and the channel swap leave its text alone.
TEST(Chain, SilenceTextUntouchedByFadesAndSwap)
{
    // 1176 samples are 588 frames, one whole sector of digital zero.
    const std::string in = samples_le(std::vector<int>(1176, 0));
    std::string texts[2];
    // Variant 0 runs plain detection; variant 1 adds a fade-in and the channel swap. Each gets its
    // own detector and records, so nothing carries over from the first to the second.
    for (int variant : {0, 1}) {
        fade_state fades;
        silence_detector detector;
        texts[variant] = in;
        process_info p = chain_info(1, 1, 1);
        p.silencecuts = 1;
        p.verbose = 1;
        if (variant == 1) {
            p.fadein_left = 3;
            p.swapchannels = 1;
        }
        p.n_in = static_cast<std::uint32_t>(in.size());
        process_chunk(bytes(texts[variant]), p, fades, detector);
        EXPECT_EQ(p.n_out, 0u) << "the samples of a silence mode are not written";
        // The string has served as the sample buffer up to here and is emptied to take the text
        // made from p.silence.
        texts[variant].clear();
        append_cut_text(texts[variant], p.silence, p.verbose != 0);
    }
    EXPECT_EQ(texts[0], "S0 ");
    EXPECT_EQ(texts[1], texts[0]);
}

// GoogleTest runs suites whose names end in DeathTest before the others, which is why this test
// does not belong to the Chain suite.
TEST(ChainDeathTest, ChecksReportExpressionAndSourceName)
{
    struct row {
        const char* name;
        // A std::function takes both the plain steps and the lambdas, which supply the fade state
        // and detector that apply_fades and process_chunk ask for.
        std::function<void(unsigned char*, process_info&)> step;
        // Each length breaks the row's own mask. Steps on single samples need an even length, so
        // theirs are odd; steps on whole frames need a multiple of 4, and theirs are 2 or 6, which
        // a check for even lengths alone would let through.
        std::uint32_t n_in;
        const char* mask;
    };
    const row rows[] = {
        {"swap_channels", swap_channels, 2, "0x3"},
        {"to_host_order", to_host_order, 1, "0x1"},
        {"to_output_order", to_output_order, 3, "0x1"},
        {"to_mono_and_back", to_mono_and_back, 6, "0x3"},
        {"scale_int", scale_int, 1, "0x1"},
        {"scale_float", scale_float, 1, "0x1"},
        {"convert_byte_order", convert_byte_order, 5, "0x1"},
        {"apply_fades", [](unsigned char* s, process_info& p) {
             fade_state fades;
             apply_fades(s, p, fades);
         }, 1, "0x1"},
        {"process_chunk", [](unsigned char* s, process_info& p) {
             fade_state fades;
             silence_detector detector;
             process_chunk(s, p, fades, detector);
         }, 2, "0x3"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        unsigned char buffer[8] = {};
        process_info p;
        p.n_in = r.n_in;
        // The text is a regular expression, so the parentheses and the final dot are escaped, and
        // the number after the source name may be any.
        const std::string pattern = std::string("tracksaw: process:[0-9]+: .*Assertion `\\(pinfo->n_in BITAND ") +
                                    r.mask + "\\) == 0' failed\\.";
        // The step runs in a child process, so its death leaves this one able to go on with the
        // next row.
        EXPECT_DEATH(r.step(buffer, p), pattern);
    }
}

}  // namespace
