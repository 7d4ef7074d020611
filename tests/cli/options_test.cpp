/*
 * Runs the program with many command lines, most of them kept in tables, and checks what they lead
 * to. The settings report is the main witness: report_block and report_line pick its lines from
 * the stream that the audio does not use. Further tables cover refused command lines, the names
 * taken from the remaining arguments, and the requests with their abbreviations. The cut tests
 * follow the numbers into the report and the audio. Where wav input is compared with cdr output,
 * the expected bytes are swapped, because wav is little endian and cdr big endian.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_expect.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

using args_t = std::vector<std::string>;

// One sector of wav on a redirected regular file, audio to a regular file:
// every input format can read it and every output format can be written.
cli_result run_on_wav(const args_t& args)
{
    return run_cli(args, {.in = input_mode::file, .input = wav_file(sectors_le(1)), .out = output_mode::file});
}

TEST(CliOptions, DefaultsReadWavFromStdinAndWriteCdrToStdout)
{
    const std::string data = sectors_le(2);
    const cli_result r = run_cli({}, {.in = input_mode::pipe, .input = wav_file(data)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(r.out, swap_bytes(data)));
    // Audio on standard output: the report goes to standard error, first.
    EXPECT_EQ(r.err.substr(0, expected_report({}).size()), expected_report({}));
}

// A command line that should be accepted, with the report lines it should lead to. Order matters
// in several rows: a format option sets the byte order back to the format's own, so "--toraw -o"
// writes little endian but "--toraw -o --toraw" big endian again. For --iscale 0x20 is 32 and 010
// is octal 8, and what follows the number is ignored, as in 50x.
struct effect_row {
    args_t args;
    // An empty list means that nothing at all may appear on standard error. A listed line has to
    // match to its end, trailing blanks included.
    std::vector<std::string> lines;  // report lines expected, whole
};

// What each option does, seen in the settings report.
const std::vector<effect_row> effect_rows = {
    {{"--inraw"}, {"Byte order in, out: big -> big", "Format in, out:     raw -> cdr"}},
    {{"--inraw", "-i"}, {"Byte order in, out: little -> big"}},
    {{"-i", "--inraw"}, {"Byte order in, out: big -> big"}},
    {{"--inraw", "--inlittle"}, {"Byte order in, out: little -> big"}},
    {{"--inraw", "--i"}, {"Byte order in, out: little -> big"}},
    {{"--incdr"}, {"Byte order in, out: big -> big", "Format in, out:     cdr -> cdr"}},
    {{"--incdr", "-I"}, {"Byte order in, out: big -> big"}},
    {{"--incdr", "--inwav"}, {"Byte order in, out: little -> big", "Format in, out:     wav -> cdr"}},
    {{"--toraw"}, {"Byte order in, out: little -> big", "Format in, out:     wav -> raw"}},
    {{"--toraw", "-o"}, {"Byte order in, out: little -> little"}},
    {{"--toraw", "--o"}, {"Byte order in, out: little -> little"}},
    {{"--toraw", "--outlittle", "--outbig"}, {"Byte order in, out: little -> big"}},
    {{"--toraw", "-o", "--toraw"}, {"Byte order in, out: little -> big"}},
    {{"--inraw", "-i", "--inraw"}, {"Byte order in, out: big -> big"}},
    {{"--towav"}, {"Byte order in, out: little -> little", "Format in, out:     wav -> wav"}},
    {{"--towav", "--tocdr"}, {"Byte order in, out: little -> big", "Format in, out:     wav -> cdr"}},
    {{"--inraw", "--toraw", "-io"}, {"Byte order in, out: little -> little"}},
    {{"--inraw", "--toraw", "-io", "-IO"}, {"Byte order in, out: big -> big"}},
    {{"--iscale", "50x"}, {"Scale:              50%, * 1.000000"}},
    {{"--iscale", "0x20"}, {"Scale:              32%, * 1.000000"}},
    {{"--iscale", "010"}, {"Scale:              8%, * 1.000000"}},
    {{"--iscale", " 77"}, {"Scale:              77%, * 1.000000"}},
    {{"--iscale=120"}, {"Scale:              120%, * 1.000000"}},
    {{"--fscale", "0.5"}, {"Scale:              100%, * 0.500000"}},
    {{"--fscale", " 1.25 "}, {"Scale:              100%, * 1.250000"}},
    {{"--iscale", "50", "--iscale", "100", "--fscale", "3"}, {"Scale:              100%, * 3.000000"}},
    {{"--swapchannels"}, {"Swap channels:      yes"}},
    {{"--swapchannels", "--noswapchannels"}, {"Swap channels:      no"}},
    {{"--monostereo"}, {"Do ->mono->stereo:  yes"}},
    {{"--ss", "2s", "--es", "75"}, {"Add silence:        150 C = 00:02.00 min, 75 C = 00:01.00 min"}},
    {{"--startsilence", "1.5s", "--e", "1"}, {"Add silence:        113 C = 00:01.50 min, 1 C = 00:00.01 min"}},
    {{"--endsilence=3528b"}, {"Add silence:        0 C = 00:00.00 min, 2 C = 00:00.02 min"}},
    {{"--fadein", "345", "--fadeout", "1s"}, {"Fade-in / -out:     345 C = 00:04.60 min, 75 C = 00:01.00 min"}},
    {{"--fadein", "-100b"}, {"Fade-in / -out:     0 C = 00:00.00 min, 0 C = 00:00.00 min"}},
    // Durations beyond a 32-bit byte count.
    {{"--fadein", "913046"}, {"Fade-in / -out:     913046 C = 202:53.94 min, 0 C = 00:00.00 min"}},
    {{"--silencecuts"},
     {"Find silences:      yes   (threshold 10, delay 30 C = 0.40 s)  ", "Format in, out:     wav -> raw"}},
    {{"--silencecuts", "--silencethresh", "1s"}, {"Find silences:      yes   (threshold 75, delay 30 C = 0.40 s)  "}},
    {{"--silencecuts", "--silencethresh", "3000b"}, {"Find silences:      yes   (threshold 1, delay 30 C = 0.40 s)  "}},
    {{"--silencecuts", "--silencedelay", "2s"}, {"Find silences:      yes   (threshold 10, delay 150 C = 2.00 s)  "}},
    {{"--silencecuts", "--silencedelay", "1"}, {"Find silences:      yes   (threshold 10, delay 1 C = 0.01 s)  "}},
    {{"--silenceinfo"}, {"Find silences:      yes   (threshold 10, delay 30 C = 0.40 s)  [INFO]"}},
    // A level L in dB is the value round(32768 * 10^(L/20)).
    {{"--silencecuts", "--silencethresh", "-48dB"},
     {"Find silences:      yes   (threshold 130 (-48.0 dB), delay 30 C = 0.40 s)  "}},
    {{"--silenceinfo", "--silencethresh", "-48.04dB"},
     {"Find silences:      yes   (threshold 130 (-48.0 dB), delay 30 C = 0.40 s)  [INFO]"}},
    {{"--silencetracks", "--silencethresh", " -6.5 db"},
     {"Find silences:      yes   (threshold 15504 (-6.5 dB), delay 30 C = 0.40 s)  [TRACKS]"}},
    {{"--silencecuts", "--silencethresh", "-.5DB"},
     {"Find silences:      yes   (threshold 30935 (-0.5 dB), delay 30 C = 0.40 s)  "}},
    {{"--silencecuts", "--silencethresh", "+0dB"},
     {"Find silences:      yes   (threshold 32768 (0.0 dB), delay 30 C = 0.40 s)  "}},
    {{"--silencecuts", "--silencethresh=-60.25Db"},
     {"Find silences:      yes   (threshold 32 (-60.3 dB), delay 30 C = 0.40 s)  "}},
    // Below half a step: only digital zero is silent.
    {{"--silencecuts", "--silencethresh", "-96.4dB"},
     {"Find silences:      yes   (threshold 0 (-96.4 dB), delay 30 C = 0.40 s)  "}},
    {{"--silencecuts", "--silencethresh", "-48dB", "--silencethresh", "20"},
     {"Find silences:      yes   (threshold 20, delay 30 C = 0.40 s)  "}},
    {{"--silencecuts", "--silencethresh", "-48dB", "--silencethresh", "auto"},
     {"Find silences:      yes   (threshold auto, delay 30 C = 0.40 s)  "}},
    // Without a silence mode the threshold is not shown, but still accepted.
    {{"--silencethresh", "1s"}, {"Find silences:      no  "}},
    {{"--quiet", "--verbose", "--monostereo"}, {}},
};

TEST(CliOptions, EffectsShowInTheReport)
{
    for (const effect_row& row : effect_rows) {
        SCOPED_TRACE(joined(row.args));
        const cli_result r = run_on_wav(row.args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string block = report_block(r.err);
        if (row.lines.empty()) {
            EXPECT_EQ(r.err, "");  // --quiet: no report at all
            continue;
        }
        ASSERT_FALSE(block.empty()) << r.err;
        // The expected line serves as its own label. The line found comes back in full, so one
        // that goes on after the expected text, for example with [INFO], still fails.
        for (const std::string& line : row.lines)
            EXPECT_EQ(report_line(block, line), line);
    }
}

// The silence modes write raw text in host order, whatever format was asked.
TEST(CliOptions, SilenceModesForceRawHostOrderOutput)
{
    // The order depends on the machine that runs the test, so it is asked for and not written
    // down. The rows try both -O and -o, one of which contradicts the host's order on a
    // little-endian as on a big-endian machine.
    const std::string host = host_order_name();
    const args_t rows[] = {
        {"--silenceinfo", "--towav"},
        {"--silencecuts", "--tocdr"},
        {"--silencecuts", "--toraw", "-O"},
        {"--silenceinfo", "--toraw", "-o"},
    };
    for (const args_t& args : rows) {
        SCOPED_TRACE(joined(args));
        const cli_result r = run_on_wav(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string block = report_block(r.err);
        EXPECT_EQ(report_line(block, "Byte order in, out: "), "Byte order in, out: little -> " + host);
        EXPECT_EQ(report_line(block, "Format in, out:     "), "Format in, out:     wav -> raw");
        // The expected ending is chosen by args[0], so the silence option has to stay first in
        // each row.
        EXPECT_EQ(report_line(block, "Find silences:      "),
                  std::string("Find silences:      yes   (threshold 10, delay 30 C = 0.40 s)  ") +
                      (args[0] == "--silenceinfo" ? "[INFO]" : ""));
    }
}

struct error_row {
    args_t args;
    std::string text;
    bool scanner_says_too;  // the option scanner prints a line of its own first
};

// The rows also show when a check happens. -I is refused while the input is still wav, so an
// --incdr after it comes too late. --ver fits --version, --verbose and --verify and is refused as
// unknown, while --inf fits --infile alone and then lacks its argument; the message repeats the
// word as typed. Without "--" the -100 after --cut is scanned as an option. 9223372036854775807C
// fits in 64 bits as a number, but not as bytes at 2352 a sector.
const std::vector<error_row> error_rows = {
    {{"-I"}, "can't read wav in big endian", false},
    {{"--I"}, "can't read wav in big endian", false},
    {{"--inbig"}, "can't read wav in big endian", false},
    {{"-I", "--incdr"}, "can't read wav in big endian", false},
    {{"-o"}, "must write cdr in big endian", false},
    {{"--outl"}, "must write cdr in big endian", false},
    {{"--towav", "-O"}, "must write wav in little endian", false},
    {{"--towav", "--O"}, "must write wav in little endian", false},
    {{"--incdr", "-i"}, "can't read cdr in little endian", false},
    {{"--incdr", "-iO"}, "can't read cdr in little endian", false},
    {{"--iscale", "x50"}, "with number (syntax): x50", false},
    {{"--iscale", ""}, "with number (syntax): ", false},
    {{"--iscale", "none"}, "with number (syntax): none", false},
    {{"--fscale", "none"}, "with floating point number (syntax): none", false},
    {{"--fscale", "abc"}, "with floating point number (syntax): abc", false},
    {{"--fscale="}, "with floating point number (syntax): ", false},
    {{"--fscale", "0,5"}, "with floating point number (syntax): 0,5", false},
    {{"--fscale", "1.5x"}, "with floating point number (syntax): 1.5x", false},
    {{"--fscale", "2 x"}, "with floating point number (syntax): 2 x", false},
    {{"--fadein", "1.5"}, "number/unit syntax: 1.5", false},
    {{"--fadeout=5x"}, "number/unit syntax: 5x", false},
    {{"--ss", "1.5C"}, "number/unit syntax (fractions not with b, c): 1.5C", false},
    {{"--silencedelay", "99999999999999999999"}, "number/unit syntax: 99999999999999999999", false},
    {{"--silencethresh", "9223372036854775807C"}, "number/unit syntax: 9223372036854775807C", false},
    {{"--silencethresh", "1dB"}, "silence threshold above 0 dB: 1dB", false},
    {{"--silencethresh", "0.01dB"}, "silence threshold above 0 dB: 0.01dB", false},
    {{"--silencethresh", "dB"}, "number/unit syntax: dB", false},
    {{"--silencethresh", "-dB"}, "number/unit syntax: -dB", false},
    {{"--silencethresh", "-48 x dB"}, "number/unit syntax: -48 x dB", false},
    {{"--silencethresh", "-1e3dB"}, "number/unit syntax: -1e3dB", false},
    {{"--silencethresh", "-0x10dB"}, "number/unit syntax: -0x10dB", false},
    {{"--silencethresh", "-infdB"}, "number/unit syntax: -infdB", false},
    {{"--silencethresh", "-4.8.1dB"}, "number/unit syntax: -4.8.1dB", false},
    {{"--silencethresh", "-48dBs"}, "number/unit syntax: -48dBs", false},
    {{"--ss", "-1"}, "negative silence number does not make sense", false},
    {{"--es", "-2s"}, "negative silence number does not make sense", false},
    {{"--fadein", "-1"}, "negative fade length does not make sense", false},
    {{"--fadeout", "-1.5s"}, "negative fade length does not make sense", false},
    {{"a", "b", "c"}, "can not handle c", false},
    {{"-r", "in", "-w", "out", "extra"}, "can not handle extra", false},
    {{"--infile", "in", "a", "b"}, "can not handle b", false},
    {{"--ver"}, "unknown option: --ver", true},
    {{"--in"}, "unknown option: --in", true},
    {{"--s"}, "unknown option: --s", true},
    {{"--nosuch"}, "unknown option: --nosuch", true},
    {{"--nosuch=1"}, "unknown option: --nosuch=1", true},
    {{"--infile"}, "--infile requires an argument", true},
    {{"--inf"}, "--inf requires an argument", true},
    {{"--fadeout"}, "--fadeout requires an argument", true},
    {{"--silencedelay"}, "--silencedelay requires an argument", true},
    {{"-r"}, "-r requires an argument", true},
    {{"-iw"}, "-iw requires an argument", true},
    {{"-x"}, "unknown short option: x", true},
    {{"-c"}, "unknown short option: c", true},
    {{"-ix"}, "unknown short option: x", true},
    {{"--cut=3"}, "unknown short option: c", true},
    {{"--cut", "-100", "0"}, "unknown short option: 1", true},
};

// A refused command line ends with status 2 and writes nothing to standard output. Where the
// option scanner adds no line of its own, standard error is compared in full; otherwise one line
// may come first, and its wording is not compared.
TEST(CliOptions, ErrorsPrintTheirLineAndTheUsageHint)
{
    for (const error_row& row : error_rows) {
        SCOPED_TRACE(joined(row.args));
        const cli_result r = run_cli(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::string own = kind2_lines(row.text);
        if (!row.scanner_says_too) {
            EXPECT_EQ(r.err, own);
            continue;
        }
        EXPECT_EQ(own_error_lines(r.err), own);
        // Guards the subtractions below, which are unsigned and would wrap around for a shorter
        // text. It also means that before cannot be empty.
        ASSERT_GT(r.err.size(), own.size());
        EXPECT_EQ(r.err.substr(r.err.size() - own.size()), own);
        const std::string before = r.err.substr(0, r.err.size() - own.size());
        // The first line end must be the last character, so exactly one line stands there.
        EXPECT_EQ(before.find('\n'), before.size() - 1) << "one line of the scanner's own";
    }
}

// One way of naming input and output, and what should come of it. A name given by -r or -w keeps
// its place, so in "o -r a.wav" the free word o falls to the output. A second -r replaces the
// first. After "--" a lone "-" still means standard input.
struct names_row {
    args_t args;
    std::string infile;   // as the report shows it
    std::string outfile;  // as the report shows it; "(stdout)" or the base name
};

// Remaining arguments fill the input, then the output name; option names
// are never replaced, and "-" means the standard stream.
const std::vector<names_row> names_rows = {
    {{"a.wav"}, "a.wav", "(stdout)"},
    {{"a.wav", "o"}, "a.wav", "o"},
    {{"o", "-r", "a.wav"}, "a.wav", "o"},
    {{"-r", "a.wav", "o"}, "a.wav", "o"},
    {{"-w", "o", "a.wav"}, "a.wav", "o"},
    {{"a.wav", "-w", "o"}, "a.wav", "o"},
    {{"--infile", "a.wav", "--outfile", "o"}, "a.wav", "o"},
    {{"--infile=a.wav", "--outfile=o"}, "a.wav", "o"},
    {{"-ra.wav", "-wo"}, "a.wav", "o"},
    {{"-", "o"}, "(stdin)", "o"},
    {{"a.wav", "-"}, "a.wav", "(stdout)"},
    {{"-w", "-", "a.wav"}, "a.wav", "(stdout)"},
    {{"-r", "-"}, "(stdin)", "(stdout)"},
    {{"-r", "a.wav", "-r", "b.wav"}, "b.wav", "(stdout)"},
    {{"--", "-", "o"}, "(stdin)", "o"},
};

TEST(CliOptions, RemainingArgumentsNameInputAndOutput)
{
    for (const names_row& row : names_rows) {
        SCOPED_TRACE(joined(row.args));
        const scratch_dir dir;
        // The three inputs have 1, 2 and 3 sectors, so the length of the output already tells
        // which one was read. Standard input is supplied even where a row names a file, so reading
        // the wrong source would show.
        const std::string a = sectors_le(1);
        const std::string b = sectors_le(2);
        write_file(dir.file("a.wav"), wav_file(a));
        write_file(dir.file("b.wav"), wav_file(b));
        const std::string std_in = sectors_le(3);
        const cli_result r =
            run_cli(row.args, {.in = input_mode::pipe, .input = wav_file(std_in), .cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        const bool named = row.outfile != "(stdout)";
        // The report goes where the audio does not.
        const std::string block = report_block(named ? r.out : r.err);
        EXPECT_EQ(report_line(block, "Input filename:     "), "Input filename:     " + row.infile);
        EXPECT_EQ(report_line(block, "Output filename:    "),
                  "Output filename:    " + row.outfile + (named ? ".%02d" : ""));
        const std::string& data = row.infile == "a.wav" ? a : row.infile == "b.wav" ? b : std_in;
        // Without cuts the audio is a single track, so the named file ends in .01. The data goes
        // in as wav and comes out as cdr, hence the swap.
        EXPECT_TRUE(same_bytes(named ? read_file(dir.file(row.outfile + ".01")) : r.out, swap_bytes(data)));
    }
}

TEST(CliOptions, CutTakesAllRemainingArguments)
{
    const scratch_dir dir;
    write_file(dir.file("a.wav"), wav_file(sectors_le(1)));
    // The cuts lie beyond the one sector of the input and are accepted all the same. The times are
    // sector numbers over 75 with the hundredths cut off, not rounded: 500 / 75 = 6.666 gives
    // 00:06.66, and 40000 / 75 = 533.33 s gives 08:53.33.
    const cli_result r =
        run_cli({"--outfile", "NAME", "-r", "a.wav", "--cut", "500", "20000", "40000"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string block = report_block(r.out);
    EXPECT_EQ(report_line(block, "Number of cuts:     "), "Number of cuts:     3");
    EXPECT_EQ(report_line(block, "Skipping before:    "),
              "Skipping before:    00:06.66 min = 500 C  (excl) (first cut)");
    EXPECT_EQ(report_line(block, "Skipping after:     "),
              "Skipping after:     08:53.33 min = 40000 C  (incl) (last cut)");
    EXPECT_EQ(report_line(block, "Output filename:    "), "Output filename:    NAME.%02d");

    // A file name after --cut is a cut number, refused when it is resolved.
    const cli_result named = run_cli({"--cut", "a.wav", "100"}, {.cwd = dir.path()});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, kind2_lines("number/unit syntax: a.wav"));
    // Options may stand before the file name, which still counts as a cut number.
    const cli_result before = run_cli({"a.wav", "--cut", "100"}, {.cwd = dir.path()});
    EXPECT_EQ(before.status, 2);
    EXPECT_EQ(before.err, kind2_lines("number/unit syntax: a.wav"));
    // --cut alone: a single cut number, refused by validation.
    const cli_result alone = run_cli({"--cut"}, {.cwd = dir.path()});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err, kind2_lines("must have >= 2 cut numbers"));
}

TEST(CliOptions, NegativeCutNumbersFollowTheOptionsEnd)
{
    // 10000 sectors of cdr; the last 100 are cut out to standard output.
    std::string data(10000 * 2352, '\0');
    // i / 2352 is the sector number; adding it makes neighbouring sectors differ. The first bytes
    // of sectors 0, 1 and 2 are 0, 81 and 162, so an output that starts one sector off would not
    // match.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + i / 2352) & 0xFF);
    // Negative cut numbers count back from the end, and 0 is the end itself: 10000 - 100 = 9900,
    // and 10000. That needs the length of the input, so it comes as a regular file and not through
    // a pipe. The "--" keeps the scanner from taking -100 for an option.
    const cli_result r = run_cli({"--incdr", "--cut", "--", "-100", "0"}, {.in = input_mode::file, .input = data});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string block = report_block(r.err);
    EXPECT_EQ(report_line(block, "Input data size:    "),
              "Input data size:    23520000 b = 10000 C = 133 s = 02:13.33 min");
    EXPECT_EQ(report_line(block, "Number of cuts:     "), "Number of cuts:     2");
    EXPECT_EQ(report_line(block, "Skipping before:    "),
              "Skipping before:    02:12.00 min = 9900 C  (excl) (first cut)");
    EXPECT_EQ(report_line(block, "Skipping after:     "),
              "Skipping after:     02:13.33 min = 10000 C  (incl) (last cut)");
    // Input and output are both big-endian cdr, so the bytes are compared without a swap.
    EXPECT_TRUE(same_bytes(r.out, data.substr(9900 * 2352)));
}

TEST(CliOptions, CutNumbersBeyondThirtyTwoBits)
{
    // Sector 913046 starts beyond 2^31 bytes.
    const cli_result r = run_cli({"--cut", "913046", "2000000"}, {.in = input_mode::pipe, .input = wav_file(sectors_le(1))});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string block = report_block(r.err);
    EXPECT_EQ(report_line(block, "Skipping before:    "),
              "Skipping before:    202:53.94 min = 913046 C  (excl) (first cut)");
    EXPECT_EQ(report_line(block, "Skipping after:     "),
              "Skipping after:     444:26.66 min = 2000000 C  (incl) (last cut)");
    // The input has one sector and ends long before the first cut, so no audio is written, and
    // that is no error.
    EXPECT_EQ(r.out, "");
}

// The same words mean the same whatever the environment says.
TEST(CliOptions, PosixlyCorrectKeepsArgumentPermutation)
{
    // The options stand after the file names on purpose. GNU getopt normally stops at the first
    // word that is no option when POSIXLY_CORRECT is set, and --swapchannels would then be a third
    // name.
    const args_t args = {"a.wav", "o", "--swapchannels", "--iscale", "50"};
    std::string reports[2];
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "without" : "with POSIXLY_CORRECT");
        // Each round has its own directory but the same relative names, so the two reports can be
        // compared word for word.
        const scratch_dir dir;
        write_file(dir.file("a.wav"), wav_file(sectors_le(1)));
        cli_options o{.cwd = dir.path()};
        if (i == 1)
            o.env = {"POSIXLY_CORRECT=1"};
        const cli_result r = run_cli(args, o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        reports[i] = report_block(r.out);
        outputs[i] = read_file(dir.file("o.01"));
        EXPECT_EQ(report_line(reports[i], "Swap channels:      "), "Swap channels:      yes");
        EXPECT_EQ(report_line(reports[i], "Scale:              "), "Scale:              50%, * 1.000000");
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_TRUE(same_bytes(outputs[1], outputs[0]));
    // One sector without a header. The check also keeps two empty files from passing as equal.
    EXPECT_EQ(outputs[0].size(), 2352u);
}

// -h, -u and the usage words give the same text; --he is --help.
TEST(CliOptions, RequestWordsAndAbbreviations)
{
    struct group {
        args_t reference;
        std::vector<args_t> same;
    };
    // --h gives the usage text and not the help, so the one-letter name wins over reading it as
    // the start of --help; --he can mean --help alone. --vers is long enough to tell --version
    // from --verbose and --verify, while the shorter --ver is refused in error_rows.
    const group groups[] = {
        {{"--usage"}, {{"-h"}, {"-u"}, {"--h"}, {"--u"}, {"--us"}, {"--usa"}, {"-hu"}}},
        {{"--help"}, {{"--he"}, {"--hel"}}},
        {{"--version"}, {{"-V"}, {"--vers"}}},
    };
    for (const group& g : groups) {
        const cli_result ref = run_cli(g.reference);
        SCOPED_TRACE(joined(g.reference));
        EXPECT_EQ(ref.status, 1);
        EXPECT_EQ(ref.err, "");
        // Two empty outputs would also be equal, so the reference must have some text.
        EXPECT_FALSE(ref.out.empty());
        for (const args_t& args : g.same) {
            SCOPED_TRACE(joined(args));
            const cli_result r = run_cli(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, ref.out);
        }
    }
}

}  // namespace
