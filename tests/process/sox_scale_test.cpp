#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

// A constant gain against an independent implementation: sox's vol effect with
// dither off. sox rounds to nearest (halves upward) where the float scale
// truncates toward zero, and it takes the factor in double precision where the
// float scale takes it in single: the two differ by at most one step, and
// agree exactly wherever both rules give the same integer.
TEST(ProcessSox, FloatScaleMatchesSoxVolume)
{
    if (!have_program("sox"))
        GTEST_SKIP() << "sox is not installed; the independent volume check is skipped";
    std::vector<int> values;
    for (int v = -32768; v <= 32767; v += 7)
        values.push_back(v);
    values.insert(values.end(), {32767, -32768, 1, -1, 2, -2, 3, -3, 10, -10});
    if (values.size() % 2 != 0)
        values.push_back(0);
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(samples_le(values)));

    for (const char* factor : {"0.5", "0.7", "0.3"}) {
        SCOPED_TRACE(factor);
        const cli_result r =
            run_cli({"--toraw", "-o", "--fscale", factor, "in.wav", "ours.raw"}, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string command = "cd '" + dir.path() + "' && sox -D in.wav -t raw -e signed -b 16 -L sox.raw vol " +
                                    factor + " 2>sox.err";
        ASSERT_EQ(run_shell(command), 0) << read_file(dir.file("sox.err"));

        const std::vector<int> ours = decode_le(read_file(dir.file("ours.raw.01")));
        const std::vector<int> theirs = decode_le(read_file(dir.file("sox.raw")));
        ASSERT_EQ(theirs.size(), values.size());
        ASSERT_GE(ours.size(), values.size());

        const double f = std::strtod(factor, nullptr);
        // Where the single-precision factor is not f itself, products within
        // a small margin of a rounding boundary are not compared exactly.
        const double margin = static_cast<double>(static_cast<float>(f)) == f ? 0.0 : 1e-3;
        std::size_t exact = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE("sample " + std::to_string(values[i]));
            ASSERT_LE(std::abs(ours[i] - theirs[i]), 1);
            const double x = values[i] * f;
            const double low = x - margin;
            const double high = x + margin;
            const bool agree = std::trunc(low) == std::trunc(high) && std::floor(low + 0.5) == std::floor(high + 0.5) &&
                               std::trunc(x) == std::floor(x + 0.5);
            if (agree) {
                ++exact;
                ASSERT_EQ(ours[i], theirs[i]);
            }
        }
        // The exact comparison covers a good share of the samples.
        EXPECT_GT(exact, values.size() / 3);
    }
}

}  // namespace
