/*
 * Runs the tool's silence modes from end to end on a synthesised album and on short sector
 * patterns, given as a file or through a pipe. Some tests run it twice on one input, changing only
 * how the threshold is given or whether a plot is drawn, and require the same standard output.
 * Others parse the SVG plot and compare its coordinates with the printed numbers, or check that a
 * plot that cannot be written ends the run with an error. Results are read from standard output,
 * messages and the found threshold from standard error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "silence_fixtures.h"
#include "support/albums.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"
#include "support/xml_reader.h"

namespace {

using silence_fixtures::constant_sector;
using silence_fixtures::from_pattern;

// Looks an album up by its exact name. An unknown name throws, so a renamed layout fails the test
// instead of running it on another album.
const album_layout& album_named(const std::string& name)
{
    for (const album_layout& s : test_albums())
        if (s.name == name)
            return s;
    throw std::runtime_error("no album " + name);
}

// An album with every gap kind and fades, and a short one of plain sectors,
// ending in a partial sector of sound.
const std::string& album_wav()
{
    // Built on first use and kept, since several tests read it.
    static const std::string wav = wav_file(album_bytes_le(build_album(album_named("every gap kind, fade-outs"))));
    return wav;
}

// 2 + 50 + 45 + 20 + 10 + 40 = 167 whole sectors, then a partial one. The silences of 45 and 10
// sectors are both longer than the delay of 8 that the tests pass.
std::string small_raw()
{
    std::vector<int> s = from_pattern("ss" + std::string(50, '1') + std::string(45, 's') + std::string(20, '1') +
                                      std::string(10, 's') + std::string(40, '1'));
    const std::vector<int> partial = constant_sector(300, -300);
    // 200 samples are 100 stereo frames, well under a sector's 588.
    s.insert(s.end(), partial.begin(), partial.begin() + 200);
    return samples_le(s);
}

// Besides the album, inputs that end off a sector, in a wav cut short, or
// whose conversion hands the detector other sectors than the input holds.
TEST(SilenceAnalysisCli, TheFoundThresholdGivesTheTextOfThatThreshold)
{
    const std::string pattern = samples_le(from_pattern("s1s11ss1"));
    std::vector<int> partial = constant_sector(300, -300);
    partial.resize(2 * 100);
    const std::string short_sound = pattern + samples_le(partial);
    // Ends in two silent sectors and 100 frames of zeros, so the last partial sector is silent as
    // well.
    const std::string ends_silent = samples_le(from_pattern("1s11ss")) + std::string(400, '\0');
    const std::string zeros(3 * 2352 + 400, '\0');
    // The header states size, whatever the length of data. The pattern with its partial sector has
    // 8 * 2352 + 400 = 19216 bytes, so a stated 20000 or 30000 makes a wav cut short.
    const auto declared = [](const std::string& data, std::size_t size, unsigned rate) {
        return wav_header44(static_cast<std::uint32_t>(size), 2, rate) + data;
    };
    const std::vector<std::string> raw = {"--inraw", "-i"};
    // These patterns have silences of only one or two sectors, which a longer delay would swallow.
    const std::vector<std::string> delay1 = {"--silencedelay", "1"};
    struct input_row {
        const char* name;
        std::string bytes;
        std::vector<std::string> args;
        bool sound = true;  // else --silencecuts writes nothing
    };
    // The 96000 Hz row has 4000 bytes, or 1000 frames; at 44100 Hz that is about 459, less than
    // one sector.
    const input_row inputs[] = {
        {"album wav", album_wav(), {}},
        {"small raw", small_raw(), raw + std::vector<std::string>{"--silencedelay", "8"}},
        {"raw, whole sectors", pattern, raw + delay1},
        {"raw, a partial last sector", short_sound, raw + delay1},
        {"raw, a partial last sector and 2 bytes more", short_sound + "xy", raw + delay1},
        {"raw of zeros ending off a sector", zeros, raw + delay1, false},
        {"wav cut short", declared(short_sound, 20000, 44100), delay1},
        {"wav of zeros cut short", declared(zeros, 20000, 44100), delay1, false},
        {"wav at 22050 Hz", declared(short_sound, short_sound.size(), 22050), delay1},
        {"wav at 22050 Hz cut short", declared(short_sound, 30000, 22050), delay1},
        {"wav at 22050 Hz ending in silence", declared(ends_silent, ends_silent.size(), 22050), delay1},
        {"wav at 96000 Hz cut short, under a sector converted", declared(short_sound.substr(0, 4000), 30000, 96000),
         delay1},
    };
    const std::vector<std::vector<std::string>> modes = {
        {"--silencecuts"}, {"--silenceinfo"}, {"--silencecuts", "--verbose"}, {"--silenceinfo", "--verbose"}};
    // Each input goes in both ways because a pipe can be read only once, while a file can be read
    // again after the threshold is found.
    for (const input_row& in : inputs)
        for (const std::vector<std::string>& mode : modes)
            for (const input_mode how : {input_mode::pipe, input_mode::file}) {
                SCOPED_TRACE(std::string(in.name) + ", " + mode[0] + (mode.size() > 1 ? " --verbose" : "") +
                             (how == input_mode::pipe ? ", pipe" : ", file"));
                const cli_result found =
                    run_cli(in.args + mode + std::vector<std::string>{"--silencethresh", "auto"},
                            {.in = how, .input = in.bytes});
                ASSERT_EQ(found.status, 0) << found.err;
                // The first run announces the value it found, and the second is given that value
                // as a plain number; nothing else differs between them.
                const unsigned t = announced_threshold(run_messages(found.err));
                ASSERT_GT(t, 0u);
                const cli_result fixed =
                    run_cli(in.args + mode + std::vector<std::string>{"--silencethresh", std::to_string(t)},
                            {.in = how, .input = in.bytes});
                ASSERT_EQ(fixed.status, 0) << fixed.err;
                // Compared inside EXPECT_TRUE so that a failure prints the first 2000 characters
                // of each text and not the whole of both.
                EXPECT_TRUE(found.out == fixed.out) << "found:\n" << found.out.substr(0, 2000) << "\nfixed:\n"
                                                    << fixed.out.substr(0, 2000);
                // Two empty texts would match as well, so there must be some text. Without sound
                // --silencecuts has no interval to write, but --silenceinfo still writes its
                // heading.
                if (in.sound || mode[0] == "--silenceinfo") {
                    EXPECT_FALSE(found.out.empty());
                }
            }
}

TEST(SilenceAnalysisCli, ALevelInDecibelsIsItsValueInEveryMode)
{
    // round(32768 * 10^(-40 / 20)) = round(327.68)
    const std::vector<std::vector<std::string>> modes = {
        {"--silencecuts"}, {"--silenceinfo", "--verbose"}, {"--silencetracks", "--gaps", "middle"}};
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode[0]);
        const cli_options in = {.in = input_mode::file, .input = album_wav()};
        const cli_result level = run_cli(mode + std::vector<std::string>{"--silencethresh", "-40dB"}, in);
        const cli_result value = run_cli(mode + std::vector<std::string>{"--silencethresh", "328"}, in);
        ASSERT_EQ(level.status, 0) << level.err;
        ASSERT_EQ(value.status, 0) << value.err;
        EXPECT_FALSE(level.out.empty());
        EXPECT_TRUE(level.out == value.out);
        // 46 characters reach just past "delay 30 C = "; the rest of the line is left out of the
        // comparison.
        EXPECT_EQ(report_value(level.err, "Find silences:      ").substr(0, 46),
                  "yes   (threshold 328 (-40.0 dB), delay 30 C = ");
        // Apart from the result, the messages must not show which of the two forms was given
        // either.
        EXPECT_EQ(run_messages(level.err), run_messages(value.err));
    }
}

TEST(SilenceAnalysisCli, ThePlotLeavesTheTextAsItWas)
{
    // Threshold 0 makes every sector sound, and auto has to find its value first, so the plot is
    // tried with both as well as with the default.
    const std::vector<std::vector<std::string>> modes = {
        {"--silencecuts"},
        {"--silenceinfo"},
        {"--silencecuts", "--verbose"},
        {"--silenceinfo", "--verbose"},
        {"--silencecuts", "--silencethresh", "0"},
        {"--silenceinfo", "--verbose", "--silencethresh", "0", "--silencedelay", "3"},
        {"--silencecuts", "--silencethresh", "auto"},
    };
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode.size() > 1 ? mode[0] + " " + mode[1] : mode[0]);
        const scratch_dir dir;
        const cli_options in = {.in = input_mode::pipe, .input = small_raw(), .cwd = dir.path()};
        const std::vector<std::string> raw = {"--inraw", "-i", "--silencedelay", "8"};
        const cli_result without = run_cli(raw + mode, in);
        const cli_result with = run_cli(raw + mode + std::vector<std::string>{"--silenceplot", "p.svg"}, in);
        ASSERT_EQ(with.status, 0) << with.err;
        EXPECT_EQ(with.out, without.out);
        std::string messages = run_messages(without.err);
        // The expected messages are those of the run without a plot, with the line about opening
        // the plot put in before the statistics. If "Wrote bytes:" were missing, insert would
        // throw and fail the test.
        messages.insert(messages.find("Wrote bytes:"), opening_w("p.svg"));
        EXPECT_EQ(run_messages(with.err), messages) << "one message more, before the statistics";
        EXPECT_TRUE(parse_xml(read_file(dir.file("p.svg"))).ok);
    }
}

TEST(SilenceAnalysisCli, ThePlotDrawsTheCutsThatWerePrinted)
{
    const scratch_dir dir;
    write_file(dir.file("in.wav"), album_wav());
    // The data after the 44 header bytes, rounded up to sectors: 2353 bytes would count as 2.
    const std::uint64_t sectors = (album_wav().size() - 44 + 2351) / 2352;
    for (const char* mode : {"append", "middle"}) {
        SCOPED_TRACE(mode);
        const cli_result r = run_cli({"--quiet", "--silencetracks", "--silencethresh", "auto", "--gaps", mode,
                                      "--silenceplot", "plot.svg", "in.wav"},
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::uint64_t> cuts;
        std::istringstream words(r.out);
        std::string w;
        while (words >> w)
            cuts.push_back(std::stoull(w));
        // Five tracks and the end of the last one. The loop over the lines relies on this size.
        ASSERT_EQ(cuts.size(), 6u) << r.out;
        ASSERT_EQ(cuts.back(), sectors);

        const std::string svg = read_file(dir.file("plot.svg"));
        const xml_document doc = parse_xml(svg);
        ASSERT_TRUE(doc.ok) << doc.error;
        EXPECT_EQ(doc.root.name, "svg");
        EXPECT_EQ(number(doc.root, "width"), 1600);
        EXPECT_EQ(number(doc.root, "height"), 400);
        const auto lines = with_class(doc.root, "line", "cut");
        ASSERT_EQ(lines.size(), cuts.size() - 1) << "a line at each track's start";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // The plot area is 1520 wide and starts at x = 60, so a cut halfway through the input
            // lies at 60 + 760 = 820.
            const double x = 60 + 1520.0 * static_cast<double>(cuts[k]) / static_cast<double>(sectors);
            EXPECT_NEAR(number(*lines[k], "x1"), x, 0.05) << "cut " << k;
            EXPECT_NEAR(number(*lines[k], "x2"), x, 0.05) << "cut " << k;
        }
        // The drawing has to stand alone, with no script and no reference to another file.
        EXPECT_EQ(svg.find("<script"), std::string::npos);
        EXPECT_EQ(svg.find("href"), std::string::npos);

    }
    // Only the rendering depends on this program; the checks above have already run when the test
    // is skipped here.
    if (!have_program("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert not installed (package librsvg2-bin)";
    ASSERT_EQ(run_shell("cd '" + dir.path() + "' && rsvg-convert -o plot.png plot.svg"), 0);
    const std::string png = read_file(dir.file("plot.png"));
    // The height below is read from bytes 20 to 23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        // PNG stores numbers with the high byte first. The cast keeps bytes of 0x80 and above from
        // being extended with their sign.
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    // The 8 bytes of signature and the header chunk's length and type, 4 bytes each, come before
    // the width.
    EXPECT_EQ(be32(16), 1600u) << "the width in the header chunk";
    EXPECT_EQ(be32(20), 400u);
}

TEST(SilenceAnalysisCli, ThePlotOfIntervalsShadesEachPrintedOne)
{
    const scratch_dir dir;
    const cli_result r = run_cli({"--quiet", "--inraw", "-i", "--silencedelay", "8", "--silencecuts",
                                  "--silenceplot", "p.svg"},
                                 {.in = input_mode::pipe, .input = small_raw(), .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sound fills sectors 2 to 51, 97 to 116 and 127 to 166, and the delay is 8. The first start
    // is held at 0 and its end is 52 + 8 = 60; the second runs from 97 - 8 = 89 to 117 + 8 = 125.
    // The third would start at 119 but may not overlap, so it starts at 125. Its end, 167, leaves
    // out the partial sector.
    ASSERT_EQ(r.out, "0C 60C\n89C 125C\n125C 167C\n") << "the fixture's intervals";
    const xml_document doc = parse_xml(read_file(dir.file("p.svg")));
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_TRUE(with_class(doc.root, "line", "cut").empty()) << "no tracks were asked for";
    const auto shaded = with_class(doc.root, "rect", "sound");
    // The legend's swatch, then one a printed interval.
    ASSERT_EQ(shaded.size(), 4u);
    // 167 whole sectors and a partial one.
    const double pairs[][2] = {{0, 60}, {89, 125}, {125, 167}};
    // k + 1 steps over the legend's swatch. The scale is 168 because the partial sector takes up
    // width too: the second interval starts at 60 + 1520 * 89 / 168, about 865.2.
    for (std::size_t k = 0; k < 3; ++k) {
        const double x = 60 + 1520.0 * pairs[k][0] / 168;
        EXPECT_NEAR(number(*shaded[k + 1], "x"), x, 0.05);
        EXPECT_NEAR(number(*shaded[k + 1], "width"), 1520.0 * (pairs[k][1] - pairs[k][0]) / 168, 0.1);
    }
}

TEST(SilenceAnalysisCli, AnUnwritablePlotFailsAfterTheAnalysis)
{
    const scratch_dir dir;
    write_file(dir.file("in.raw"), small_raw());
    const cli_result r = run_cli({"--inraw", "-i", "--silencetracks", "--silenceplot", "no/such/p.svg", "in.raw"},
                                 {.cwd = dir.path()});
    EXPECT_EQ(r.status, 3);
    // A script reading the output must not take a failed run for a finished one.
    EXPECT_EQ(r.out, "") << "no cut numbers";
    EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: opening file no/such/p.svg (No such file or directory)\n");

    // Over the input it shows, it would destroy the recording.
    const cli_result named = run_cli({"--inraw", "--silencecuts", "--silenceplot", "in.raw", "in.raw"},
                                     {.cwd = dir.path()});
    EXPECT_EQ(named.status, 3);
    EXPECT_EQ(own_error_lines(named.err), "tracksaw: error: output file is the input file: in.raw\n");
    std::string err;
    // The input comes by redirection here, so its name is not among the input arguments and
    // comparing names cannot find the clash. The order of the redirections matters: standard error
    // goes to the pipe first, and only then is standard output dropped. grep ends the pipeline, so
    // status 0 means an error line was found.
    EXPECT_EQ(run_shell("cd '" + dir.path() + "' && '" TRACKSAW_BINARY
                        "' --inraw --silencecuts --silenceplot in.raw < in.raw 2>&1 >/dev/null | grep error:",
                        &err),
              0);
    EXPECT_EQ(err, "tracksaw: error: output file is the input file: in.raw\n") << "standard input";
    // Opening the plot for writing would have emptied the recording, so its bytes are compared
    // after all the runs.
    EXPECT_EQ(read_file(dir.file("in.raw")), small_raw());
}

}  // namespace
