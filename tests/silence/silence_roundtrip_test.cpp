/*
 * Makes a 15 second recording with sox, lets --silencecuts find the sounds in it, and feeds the
 * printed numbers back to --cut. Noise and tones alternate at known sectors, so the numbers can be
 * checked first. The tracks cut with them must then alternate too, and joined they must give back
 * the samples between the first and the last number. Without sox the test is skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

constexpr std::size_t sector = 2352;

// Largest absolute sample value over both channels, or 0 for an empty string. The values are
// handled as int, in which the absolute value of -32768 fits.
int peak(const std::string& little_endian)
{
    int p = 0;
    for (int v : decode_le(little_endian))
        p = std::max(p, std::abs(v));
    return p;
}

// A recording of three tones with gaps of faint noise between them, analysed
// for its cut numbers and then cut with them.
TEST(SilenceRoundTrip, CutNumbersCutTheRecordingIntoSoundAndSilence)
{
    if (!have_program("sox"))
        GTEST_SKIP() << "sox is not installed: the test recording cannot be made";
    const scratch_dir dir;
    // -R makes the noise repeat from run to run, and -n stands in for an input file, as synth
    // makes the sound. A volume of 0.0002 is about 6.6 steps of the 32768 in 16 bits.
    const std::string sox = "cd '" + dir.path() + "' && sox -R -n -r 44100 -c 2 -b 16 -e signed ";
    // Whole seconds, so every piece is whole sectors: 75 per second.
    ASSERT_EQ(run_shell(sox + "noise1.wav synth 1 whitenoise vol 0.0002"), 0);
    ASSERT_EQ(run_shell(sox + "noise2.wav synth 2 whitenoise vol 0.0002"), 0);
    ASSERT_EQ(run_shell(sox + "tone1.wav synth 3 sine 440 vol 0.5"), 0);
    ASSERT_EQ(run_shell(sox + "tone2.wav synth 3 sine 660 vol 0.3"), 0);
    ASSERT_EQ(run_shell(sox + "tone3.wav synth 3 sine 880 vol 0.4"), 0);
    ASSERT_EQ(run_shell("cd '" + dir.path() +
                        "' && sox noise1.wav tone1.wav noise2.wav tone2.wav noise2.wav tone3.wav "
                        "noise1.wav rec.wav"),
              0);

    // Sectors: noise 0-74, tone 75-299, noise 300-449, tone 450-674, noise 675-824,
    // tone 825-1049, noise 1050-1124.
    const std::string wav = read_file(dir.file("rec.wav"));
    ASSERT_EQ(wav.size(), 44 + 1125 * sector);
    // The samples are taken from byte 44 on, which is right only if the data chunk follows the
    // format directly.
    ASSERT_EQ(wav.substr(36, 8), "data" + le32(1125 * sector)) << "a plain 44-byte header";
    const std::string data = wav.substr(44);
    int noise_peak = 0;
    for (const auto& [first, end] : {std::pair{0, 75}, {300, 450}, {675, 825}, {1050, 1125}})
        noise_peak = std::max(noise_peak, peak(data.substr(first * sector, (end - first) * sector)));
    ASSERT_GT(noise_peak, 0) << "the gaps hold noise, not digital silence";
    ASSERT_LT(noise_peak, 20);

    const cli_result cuts = run_cli({"--silencecuts", "--quiet", "rec.wav"}, {.cwd = dir.path()});
    ASSERT_EQ(cuts.status, 0) << cuts.err;
    // Each interval reaches one delay (30 sectors) into the silence on both sides.
    ASSERT_EQ(cuts.out, "45C 330C\n420C 705C\n795C 1080C\n");

    std::vector<std::string> args = {"--toraw", "-o", "--quiet", "--infile", "rec.wav",
                                     "--outfile", "track", "--cut"};
    std::vector<std::size_t> numbers;
    std::istringstream words(cuts.out);
    for (std::string w; words >> w;) {
        args.push_back(w);
        numbers.push_back(std::stoul(w));
    }
    const cli_result cut = run_cli(args, {.cwd = dir.path()});
    ASSERT_EQ(cut.status, 0) << cut.err;

    std::string joined;
    // Six numbers bound five tracks: 45-330, 420-705 and 795-1080 hold the tones, 330-420 and
    // 705-795 the noise between. The last number ends a track and starts none, hence no track.06.
    // The quietest tone, at 0.3 of full scale, peaks near 9830, above the limit of 9000.
    for (std::size_t t = 1; t < numbers.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const std::string track = read_file(dir.file("track.0" + std::to_string(t)));
        EXPECT_EQ(track.size(), (numbers[t] - numbers[t - 1]) * sector);
        if (t % 2 == 1)
            EXPECT_GT(peak(track), 9000) << "odd tracks hold a tone";
        else
            EXPECT_LE(peak(track), noise_peak) << "even tracks hold the silence between";
        joined += track;
    }
    EXPECT_FALSE(file_exists(dir.file("track.06")));
    EXPECT_EQ(joined, data.substr(numbers.front() * sector, (numbers.back() - numbers.front()) * sector));
}

}  // namespace
