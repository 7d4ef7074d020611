#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/driver.h"
#include "process/fade.h"
#include "process/process.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

// One chunk of a fade sequence: what the cut control arms before it, and the
// gain the chunk must get (1 for unchanged).
struct chunk_step {
    std::uint64_t arm_in;   // 0: fadein_left not set before this chunk
    std::uint64_t arm_out;  // 0: fadeout_left not set
    double gain;
    std::uint32_t frames = 4;  // 0 for an empty chunk
};

struct fade_case {
    const char* name;
    std::vector<chunk_step> steps;
};

const std::vector<int> probe = {30000, -30000, 1001, -1001, 7, -7, 32767, -32768};

std::vector<int> scaled(const std::vector<int>& values, double gain, std::size_t count)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<int>(values[i] * gain));  // truncation toward zero
    return out;
}

TEST(Fade, GainSequences)
{
    const fade_case cases[] = {
        {"three sectors, fade-in 3 and fade-out 2",
         {{3, 0, 1.0 / 4}, {0, 2, (2.0 / 4) * (2.0 / 3)}, {0, 0, (3.0 / 4) * (1.0 / 3)}}},
        {"five sectors, fade-in 2 and fade-out 2",
         {{2, 0, 1.0 / 3}, {0, 0, 2.0 / 3}, {0, 0, 1.0}, {0, 2, 2.0 / 3}, {0, 0, 1.0 / 3}}},
        {"fade-in of 1 on two tracks", {{1, 0, 1.0 / 2}, {0, 0, 1.0}, {1, 0, 1.0 / 2}, {0, 0, 1.0}}},
        {"fade-out of 3", {{0, 0, 1.0}, {0, 3, 3.0 / 4}, {0, 0, 2.0 / 4}, {0, 0, 1.0 / 4}, {0, 0, 1.0}}},
        // The second track starts before the fade-in of the first has ended:
        // it starts over from the first step.
        {"track shorter than its fade-in",
         {{3, 0, 1.0 / 4}, {0, 0, 2.0 / 4}, {3, 0, 1.0 / 4}, {0, 0, 2.0 / 4}, {0, 0, 3.0 / 4}, {0, 0, 1.0}}},
        // Counters count chunks: an empty chunk and a short one take whole steps.
        {"empty chunk takes a step", {{2, 0, 1.0 / 3, 0}, {0, 0, 2.0 / 3}, {0, 0, 1.0}}},
        {"short last chunk takes a step", {{0, 2, 2.0 / 3}, {0, 0, 1.0 / 3, 1}}},
        {"fade-out as long as the fade-in",
         {{2, 2, (1.0 / 3) * (2.0 / 3)}, {0, 0, (2.0 / 3) * (1.0 / 3)}, {0, 0, 1.0}}},
    };
    for (const fade_case& c : cases)
        for (int host : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (host ? ", little host" : ", big host"));
            process_info p;
            p.host_little = host;
            fade_state fades;
            int index = 0;
            for (const chunk_step& step : c.steps) {
                SCOPED_TRACE("chunk " + std::to_string(index++));
                if (step.arm_in != 0)
                    p.fadein_left = step.arm_in;
                if (step.arm_out != 0)
                    p.fadeout_left = step.arm_out;
                const std::size_t count = 2 * step.frames;
                std::string data = host ? samples_le(probe) : samples_be(probe);
                p.n_in = static_cast<std::uint32_t>(2 * count);
                apply_fades(reinterpret_cast<unsigned char*>(data.data()), p, fades);
                std::vector<int> expected = scaled(probe, step.gain, count);
                expected.insert(expected.end(), probe.begin() + static_cast<long>(count), probe.end());
                EXPECT_EQ(host ? decode_le(data) : decode_be(data), expected);
            }
            EXPECT_EQ(p.fadein_left, 0u);
            EXPECT_EQ(p.fadeout_left, 0u);
            EXPECT_EQ(fades.fadein_total, 0u);
            EXPECT_EQ(fades.fadeout_total, 0u);
        }
}

TEST(Fade, TruncatesTowardZero)
{
    // Gain 1/4 on 1001 and -1001, then gain 3/4 on 7 (fade-in of 3).
    process_info p;
    fade_state fades;
    p.fadein_left = 3;
    std::string data = samples_le({1001, -1001, 7, -7});
    p.n_in = 8;
    apply_fades(reinterpret_cast<unsigned char*>(data.data()), p, fades);
    EXPECT_EQ(decode_le(data), (std::vector<int>{250, -250, 1, -1}));
    EXPECT_EQ(fades.fadein_total, 4u);
    EXPECT_EQ(p.fadein_left, 2u);
    data = samples_le({1001, -1001, 7, -7});
    apply_fades(reinterpret_cast<unsigned char*>(data.data()), p, fades);
    EXPECT_EQ(decode_le(data), (std::vector<int>{500, -500, 3, -3}));
    data = samples_le({1001, -1001, 7, -7});
    apply_fades(reinterpret_cast<unsigned char*>(data.data()), p, fades);
    EXPECT_EQ(decode_le(data), (std::vector<int>{750, -750, 5, -5}));
    EXPECT_EQ(fades.fadein_total, 0u);
}

// A whole sector, over the long blocks of the loop and its tail.
TEST(Fade, WholeSector)
{
    const std::string in = pattern_le(588);
    const std::vector<int> values = decode_le(in);
    process_info p;
    fade_state fades;
    p.fadeout_left = 2;
    std::string data = in;
    p.n_in = static_cast<std::uint32_t>(data.size());
    apply_fades(reinterpret_cast<unsigned char*>(data.data()), p, fades);
    EXPECT_EQ(decode_le(data), scaled(values, 2.0 / 3, values.size()));
}

// A run that ends inside a fade leaves nothing behind for the next run in the
// same process: there a fade-in of 1 starts at half amplitude.
TEST(Fade, TotalsResetBetweenRuns)
{
    const scratch_dir dir;
    const std::string input = pattern_le(588);
    write_file(dir.file("in.raw"), input);
    const std::string in = dir.file("in.raw");
    const std::string out = dir.file("out");
    const auto run = [&](const char* fade) {
        std::vector<std::string> args = {"tracksaw", "--quiet", "--inraw", "-i", "--toraw", "-o", "--fadein", fade,
                                         in, out};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return tracksaw_main(static_cast<int>(args.size()), argv.data());
    };
    ASSERT_EQ(run("3"), 0);  // one sector of a fade-in of 3
    ASSERT_EQ(run("1"), 0);
    EXPECT_EQ(decode_le(read_file(out + ".01")), scaled(decode_le(input), 1.0 / 2, input.size() / 2));
}

}  // namespace
