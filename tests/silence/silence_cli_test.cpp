/*
 * Runs the command line program on small synthetic recordings and compares the text of
 * --silencecuts and --silenceinfo with the expected text, byte for byte. Patterns of sound and
 * silent sectors become big-endian bytes through the helpers at the top, and tables of rows pair
 * each input and its options with the output. run_rows carries the tables whose runs must succeed
 * with nothing on standard error; the other tests call the program themselves for headings, byte
 * orders, named outputs and refused values. One test calls tracksaw_main several times in one
 * process, to catch state left over between runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/driver.h"
#include "silence_fixtures.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

using silence_fixtures::constant_sector;
using silence_fixtures::from_pattern;
using silence_fixtures::interval_row;
using silence_fixtures::worked_table;

// Sound is in sectors 2-5 and 13-14. With a delay of 3 the first interval would start at -1 and is
// held at 0; it ends at 6 + 3 = 9. The second starts at 13 - 3 = 10 and would end at 18, past the
// input, so it stops at 17.
const std::string example1 = "ss1111sssssss11ss";  // 17 sectors
// Sound is in sectors 0-3 and 8; from_pattern takes the '0' as silence. With a delay of 3 the
// first interval ends at 4 + 3 = 7. The second would start at 8 - 3 = 5 but is held back to 7, so
// the two touch without overlapping.
const std::string example2 = "1111ssss10";         // 10 sectors

// Raw input is big endian unless told otherwise.
std::string raw(const std::vector<int>& samples)
{
    return samples_be(samples);
}

std::string raw(const std::string& pattern)
{
    return raw(from_pattern(pattern));
}

std::vector<int> concat(std::vector<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<int> repeat(const std::vector<int>& sector, int times)
{
    std::vector<int> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), sector.begin(), sector.end());
    return all;
}

// The verbose report lines of the sectors in `pattern` (values 0 and 1000).
std::string silence_lines(const std::string& pattern)
{
    std::string s;
    for (char c : pattern)
        s += c == '1' ? "Silence = 1000\n" : "Silence = 0\n";
    return s;
}

// Takes args by value, so a list shared by several rows, such as d3 below, stays as it was.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// One run of the program. args come on top of the --inraw and --quiet that run_rows adds, and out
// is the whole of standard output, not a part to search for.
struct row {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    std::string out;
};

// Requires exit status 0 and an empty standard error as well as the exact output, so a refused
// option cannot be tested with a row. EXPECT lets the remaining rows run after a failure.
void run_rows(const std::vector<row>& rows, input_mode mode = input_mode::pipe)
{
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const cli_result res = run_cli(with({"--inraw", "--quiet"}, r.args), {.in = mode, .input = r.input});
        EXPECT_EQ(res.status, 0);
        EXPECT_EQ(res.out, r.out);
        EXPECT_EQ(res.err, "");
    }
}

TEST(SilenceCli, WorkedExamples)
{
    const std::vector<std::string> d3 = {"--silencedelay", "3"};
    // In the verbose rows sector values and intervals share one stream, so their order shows when
    // an interval is known. The first one is written after nine values, because sectors 6-8 are
    // the three silent ones that complete the delay. In the table the silent row 9-10 appears only
    // together with the next sound interval, after the lines of all the remaining sectors.
    const std::vector<row> rows = {
        {"cuts, 17 sectors", raw(example1), with({"--silencecuts"}, d3), "0C 9C\n10C 17C\n"},
        {"cuts, 10 sectors", raw(example2), with({"--silencecuts"}, d3), "0C 7C\n7C 10C\n"},
        {"table, 17 sectors", raw(example1), with({"--silenceinfo"}, d3), worked_table},
        {"cuts, verbose", raw(example1), with({"--silencecuts", "--verbose"}, d3),
         "S0 S0 S1000 S1000 S1000 S1000 S0 S0 S0 0C 9C\nS0 S0 S0 S0 S1000 S1000 S0 S0 10C 17C\n"},
        {"table, verbose", raw(example1), with({"--silenceinfo", "--verbose"}, d3),
         "(stdin):\n" + silence_lines(example1.substr(0, 9)) + interval_row(0, 9, true) +
             silence_lines(example1.substr(9)) + interval_row(9, 10, false) + interval_row(10, 17, true)},
    };
    run_rows(rows, input_mode::pipe);
    run_rows(rows, input_mode::file);
}

TEST(SilenceCli, EdgeCases)
{
    // One right-channel sample of 1 among 1176 samples: the mean deviation is far below 1 and is
    // reported as 0, under the default threshold. At threshold 0 the same sector counts as sound.
    const std::vector<int> one_sample = [] {
        std::vector<int> s = constant_sector(0, 0);
        s[501] = 1;
        return s;
    }();
    const std::vector<int> zero = constant_sector(0, 0);
    // Each sample equals the mean, so the deviation is 0 although the samples are far from zero.
    // Such a sector is silent at threshold 1 but sound at threshold 0, where a deviation of 0 is
    // not enough.
    const std::vector<int> dc = constant_sector(1234, 1234);
    const std::vector<int> sound = silence_fixtures::sound_sector();
    const std::string quiet_nudge = raw(concat({repeat(zero, 5), one_sample, repeat(zero, 5)}));
    const std::string dc_around_sound = raw(concat({repeat(dc, 5), sound, repeat(dc, 5)}));
    // The sound starts at sector 375, so the interval starts one default delay of 30 before it, at
    // 345, and runs to the end of the input at 385. The silence before it is 345 * 2352 = 811440
    // bytes, or 4.60 s at 176400 bytes a second.
    const std::string lead = raw(std::string(375, 's') + std::string(10, '1'));
    // 10 whole sectors and 1000 bytes.
    const std::string short_silent = raw(concat({repeat(zero, 10), std::vector<int>(500, 0)}));
    // The 500 extra samples are 1000 bytes, less than the 2352 of a sector. The verbose row
    // expects eleven values, so the short chunk is measured too, yet intervals and table rows end
    // at the 10 whole sectors.
    const std::string short_sound =
        raw(concat({repeat(sound, 10), std::vector<int>(sound.begin(), sound.begin() + 500)}));

    // Several rows change what reaches the detector. --cut 2 0 drops two silent sectors and leaves
    // sound in 0-3 and 11-12 of 15 sectors, giving 0-7 and 8-15, counted from the cut. With --cut
    // 0 5 the sound is still going on when the cut ends, so no interval is closed and nothing is
    // printed. Channels of 100 and -100 deviate by 100 from their mean of 0: sound at the default
    // threshold of 10, silent at 101.
    const std::vector<row> rows = {
        {"silent throughout: no cuts", raw("ssssssssss"), {"--silencecuts"}, ""},
        {"silent throughout: one silent row", raw("ssssssssss"), {"--silenceinfo"},
         "(stdin):\n" + interval_row(0, 10, false)},
        {"sound throughout: one line", raw("1111111111"), {"--silencecuts"}, "0C 10C\n"},
        {"sound throughout: one sound row", raw("1111111111"), {"--silenceinfo"},
         "(stdin):\n" + interval_row(0, 10, true)},
        {"empty input: no cuts", "", {"--silencecuts"}, ""},
        {"empty input: the heading alone", "", {"--silenceinfo"}, "(stdin):\n"},
        {"DC offset is silent", dc_around_sound, {"--silencecuts", "--silencedelay", "1"}, "4C 7C\n"},
        {"DC offset is silent at threshold 1", dc_around_sound,
         {"--silencecuts", "--silencedelay", "1", "--silencethresh", "1"}, "4C 7C\n"},
        {"DC offset is sound at threshold 0", dc_around_sound,
         {"--silencecuts", "--silencedelay", "1", "--silencethresh", "0"}, "0C 11C\n"},
        {"left +100 right -100 is sound", raw(repeat(constant_sector(100, -100), 5)), {"--silencecuts"},
         "0C 5C\n"},
        {"left +100 right -100 below threshold 101", raw(repeat(constant_sector(100, -100), 5)),
         {"--silencecuts", "--silencethresh", "101"}, ""},
        {"one sample of 1 is silent at the default threshold", quiet_nudge,
         {"--silencecuts", "--silencedelay", "1", "--verbose"}, "S0 S0 S0 S0 S0 S0 S0 S0 S0 S0 S0 "},
        {"threshold 0: one sample of 1 is sound", quiet_nudge,
         {"--silencecuts", "--silencedelay", "1", "--silencethresh", "0"}, "4C 7C\n"},
        {"threshold 0, verbose: no values", quiet_nudge,
         {"--silencecuts", "--silencedelay", "1", "--silencethresh", "0", "--verbose"}, "4C 7C\n"},
        {"threshold 0, verbose table: no silence lines", quiet_nudge,
         {"--silenceinfo", "--silencedelay", "1", "--silencethresh", "0", "--verbose"},
         "(stdin):\n" + interval_row(0, 4, false) + interval_row(4, 7, true) + interval_row(7, 11, false)},
        {"delay 1", raw("11s11s"), {"--silencecuts", "--silencedelay", "1"}, "0C 3C\n3C 6C\n"},
        {"leading silence to sector 374, delay 30: cuts", lead, {"--silencecuts"}, "345C 385C\n"},
        {"leading silence to sector 374, delay 30: table", lead, {"--silenceinfo"},
         "(stdin):\n"
         " silnc         0 b,      0 C,    0 s, 00:00.00 min\n"
         "  DIFF    811440 b,    345 C,    4 s, 00:04.60 min\n"
         "   -->    811440 b,    345 C,    4 s, 00:04.60 min\n"
         "\n" +
             interval_row(345, 385, true)},
        {"short last chunk: trailing silence to the whole sectors", short_silent, {"--silenceinfo"},
         "(stdin):\n" + interval_row(0, 10, false)},
        {"short last chunk: the interval ends before it", short_sound, {"--silencecuts", "--verbose"},
         "S1000 S1000 S1000 S1000 S1000 S1000 S1000 S1000 S1000 S1000 S1000 0C 10C\n"},
        {"short last chunk: no trailing silence", short_sound, {"--silenceinfo"},
         "(stdin):\n" + interval_row(0, 10, true)},
        {"cutting keeps the end of input from the detector", raw("1111111111"),
         {"--silencecuts", "--cut", "0", "5"}, ""},
        {"the detector counts only the sectors it sees", raw("ss1111sssssss11ss"),
         {"--silencecuts", "--silencedelay", "3", "--cut", "2", "0"}, "0C 7C\n8C 15C\n"},
        {"channels mixed before detection: opposite channels cancel", raw("1111111111"),
         {"--silencecuts", "--monostereo"}, ""},
        {"scaled before detection", raw(repeat(constant_sector(100, -100), 3)),
         {"--silencecuts", "--iscale", "5"}, ""},
    };
    run_rows(rows);
}

TEST(SilenceCli, SamplesAreMeasuredInTheirTrueValues)
{
    // Left 2, right -2 is silent; read with the wrong byte order it would be loud.
    const std::vector<int> faint = repeat(constant_sector(2, -2), 3);
    // With its bytes swapped 2 reads as 512 and -2 as -257, a deviation of 384.5, so the faint
    // input shows a wrong byte order. The loud one cannot: 1000 and -1000 swapped are -6141 and
    // 6396, which is still sound. It guards against a run that prints nothing whatever the input.
    const std::vector<int> loud = repeat(silence_fixtures::sound_sector(), 3);
    struct format_row {
        const char* name;
        std::vector<std::string> args;
        std::string (*encode)(const std::vector<int>&);
    };
    // Captures nothing, so it converts to the plain function pointer that encode holds. The wav
    // data has to be little endian, unlike the cdr and default raw rows.
    const auto wav = [](const std::vector<int>& s) { return wav_file(samples_le(s)); };
    const format_row rows[] = {
        {"wav", {}, wav},
        {"cdr", {"--incdr"}, samples_be},
        {"raw big endian", {"--inraw"}, samples_be},
        {"raw little endian", {"--inraw", "-i"}, samples_le},
    };
    for (const format_row& f : rows) {
        SCOPED_TRACE(f.name);
        for (const bool is_loud : {false, true}) {
            const cli_result r = run_cli(with(f.args, {"--silencecuts", "--quiet"}),
                                         {.in = input_mode::pipe, .input = f.encode(is_loud ? loud : faint)});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, is_loud ? "0C 3C\n" : "");
        }
    }
}

TEST(SilenceCli, HeadingNamesTheInput)
{
    const scratch_dir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    const std::string input = raw(example2);
    write_file(dir.file("in.raw"), input);
    write_file(dir.file("sub/in.raw"), input);
    // With a delay of 3 the two intervals of example2 touch at 7, so two sound rows follow each
    // other with no silent row between them.
    const std::string table = interval_row(0, 7, true) + interval_row(7, 10, true);
    struct heading_row {
        std::vector<std::string> args;
        input_mode in;
        std::string heading;
    };
    // The heading repeats the name as given: ./sub/../in.raw is not shortened to in.raw. Where a
    // file is named, standard input is the null device, so the table can only come from the file.
    // Both "-" and no name at all mean standard input.
    const heading_row rows[] = {
        {{"in.raw"}, input_mode::null_device, "in.raw:\n"},
        {{"--infile", "sub/in.raw"}, input_mode::null_device, "sub/in.raw:\n"},
        {{"-r", "./sub/../in.raw"}, input_mode::null_device, "./sub/../in.raw:\n"},
        {{}, input_mode::pipe, "(stdin):\n"},
        {{}, input_mode::file, "(stdin):\n"},
        {{"-"}, input_mode::pipe, "(stdin):\n"},
        {{"-r", "-"}, input_mode::file, "(stdin):\n"},
    };
    for (const heading_row& h : rows) {
        // Several rows share the heading (stdin), so the last argument is added to tell them
        // apart. back() must not be called on an empty list, hence the check.
        SCOPED_TRACE(h.heading + (h.args.empty() ? "" : h.args.back()));
        const cli_result r =
            run_cli(with({"--inraw", "--silenceinfo", "--silencedelay", "3", "--quiet"}, h.args),
                    {.in = h.in, .input = input, .cwd = dir.path()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, h.heading + table);
    }
}

TEST(SilenceCli, HeadingOfSeveralThousandCharacters)
{
    // Nested directories of 200-character names: about 4000 characters in all,
    // the most a name can have and still be opened.
    const scratch_dir dir;
    std::string name;
    for (int i = 0; i < 19; ++i) {
        // mkdir makes one level at a time, so each directory is made before the next is added to
        // the name. With in.raw the name comes to 19 * 201 + 6 = 3825 characters.
        name += std::string(200, static_cast<char>('a' + i)) + "/";
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0);
    }
    name += "in.raw";
    ASSERT_GT(name.size(), 3800u);
    write_file(dir.file(name), raw("ss11"));
    const cli_result r = run_cli({"--inraw", "--silenceinfo", "--quiet", name}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The sound in sectors 2-3 lies within one default delay of both ends of the input, so a
    // single sound row from 0 to 4 follows the heading.
    EXPECT_EQ(r.out, name + ":\n" + interval_row(0, 4, true));
}

// Fades, channel swap and added silence would write samples or zero bytes into
// the text; under a silence mode they leave it alone.
TEST(SilenceCli, AudioOptionsLeaveTheTextAlone)
{
    const scratch_dir dir;
    write_file(dir.file("in.raw"), raw(example1));
    const std::vector<std::string> audio = {"--fadein", "2", "--fadeout", "2", "--swapchannels",
                                            "--startsilence", "3", "--endsilence", "3"};
    struct mode_row {
        const char* option;
        std::string text;
    };
    // worked_table is headed for standard input. Its first 7 characters, "(stdin)", give way to
    // the file name, and the colon after them stays.
    const mode_row modes[] = {
        {"--silencecuts", "0C 9C\n10C 17C\n"},
        {"--silenceinfo", std::string(worked_table).replace(0, 7, "in.raw")},
    };
    for (const mode_row& m : modes) {
        SCOPED_TRACE(m.option);
        const std::vector<std::string> args =
            with({"--inraw", m.option, "--silencedelay", "3", "in.raw"}, audio);
        const cli_result to_stdout = run_cli(with(args, {"--quiet"}), {.cwd = dir.path()});
        EXPECT_EQ(to_stdout.status, 0);
        EXPECT_EQ(to_stdout.out, m.text);

        // To a named output, with the messages on standard output.
        const cli_result to_file = run_cli(with(args, {"rep"}), {.cwd = dir.path()});
        EXPECT_EQ(to_file.status, 0);
        EXPECT_EQ(read_file(dir.file("rep.01")), m.text);
        // The sizes reported must be those of the text alone, 14 bytes for the two cut lines, so
        // bytes added by --startsilence or --endsilence would show here as well.
        const std::string n = std::to_string(m.text.size());
        EXPECT_NE(to_file.out.find("Wrote bytes:       " + n + " -> rep.01\n"), std::string::npos)
            << to_file.out;
        EXPECT_NE(to_file.out.find("Wrote bytes total: " + n + "\n"), std::string::npos);
        EXPECT_EQ(to_file.err, "");
    }
}

// One process, several runs: the detector and the report start afresh each time.
TEST(SilenceInProcess, EachRunStartsAfresh)
{
    const scratch_dir dir;
    write_file(dir.file("in.raw"), raw(example1));
    const std::string in = dir.file("in.raw");
    const std::string out = dir.file("rep");
    // The order goes to the other mode and back, so each mode also runs right after the other one.
    // All three runs write the same rep.01, which is therefore read straight after its run and
    // must hold that run's text alone.
    for (const char* mode : {"--silencecuts", "--silenceinfo", "--silencecuts"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> words = {"tracksaw", "--inraw",  "--quiet", mode, "--silencedelay",
                                          "3",        "--infile", in,        "--outfile", out};
        // tracksaw_main takes its arguments as main does: writable strings, with a null pointer at
        // the end that the count leaves out. The pointers lead into words, which must not be
        // changed or destroyed before the call returns.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ASSERT_EQ(tracksaw_main(static_cast<int>(words.size()), argv.data()), 0);
        EXPECT_EQ(read_file(out + ".01"), std::string(mode) == "--silencecuts"
                                              ? std::string("0C 9C\n10C 17C\n")
                                              : std::string(worked_table).replace(0, 7, in));
    }
}

TEST(SilenceCli, ThresholdAndDelayOutOfRange)
{
    struct error_row {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string range = "tracksaw: error: silence threshold and delay must be positive 16 bit\n";
    const std::string delay0 = "tracksaw: error: silence delay must be >= 1\n";
    // Values above 65535 or below 0 get the range message, while a delay that comes to no sector
    // gets its own. 100b is such a delay: 100 bytes are far less than a sector of 2352.
    const error_row rows[] = {
        {{"--silencethresh", "65536"}, range},
        {{"--silencethresh", "70000"}, range},
        {{"--silencethresh=-1C"}, range},
        {{"--silencedelay", "65536"}, range},
        {{"--silencedelay=-1"}, range},
        {{"--silencedelay", "0"}, delay0},
        {{"--silencedelay", "100b"}, delay0},
        {{"--silenceinfo", "--silencedelay", "0"}, delay0},
    };
    for (const error_row& e : rows) {
        SCOPED_TRACE(e.args.back());
        const cli_result r = run_cli(with({"--inraw", "--silencecuts"}, e.args),
                                     {.in = input_mode::pipe, .input = raw("1111")});
        // The input alone would give "0C 4C", so the empty output shows that the run stopped
        // before reporting any interval.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(own_error_lines(r.err),
                  e.error + "Use -h or -u or --usage for usage, or --help for more help\n");
    }
    // The ends of the ranges are accepted: nothing reaches 65535, one sector is no delay.
    const std::vector<row> limits = {
        {"threshold 65535", raw("1111"), {"--silencecuts", "--silencethresh", "65535"}, ""},
        {"delay 65535", raw("11ss"), {"--silencecuts", "--silencedelay", "65535"}, "0C 4C\n"},
        {"delay 1s is 75 sectors", raw("1" + std::string(75, 's') + "1"),
         {"--silencecuts", "--silencedelay", "1s"}, "0C 76C\n76C 77C\n"},
    };
    // In the last row sound is in sectors 0 and 76. The first interval ends at 1 + 75 = 76 and the
    // second is held back to that point. With a delay of 74 the first would end at 75, so the row
    // fixes 1s at exactly 75 sectors.
    run_rows(limits);
}

}  // namespace
