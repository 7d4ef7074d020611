/*
 * Compares the text the program shows about itself with copies and outlines kept here: the option
 * list, the version line, the manual and the output of the request options. Tests of layout and
 * outline take the text apart line by line, while the HelpRequests tests run the program and
 * compare what it prints. expected_banner and expected_manual build the reference texts. The
 * option table ties the parts together, since the list and the manual must both contain the names
 * from table_option_names. A new option therefore needs a line in expected_option_list, an entry
 * in expected_left and a manual entry in alphabetical order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/help_text.h"
#include "cli/option_table.h"
#include "docs/manual_layout.h"
#include "support/cli_run.h"
#include "support/settings_report.h"

namespace {

const std::string usage_hint = "Use -h or -u or --usage for usage, or --help for more help\n";

// The option list as a user reads it, written out here so that a change to
// the program's text shows as a difference.
const char* const expected_option_list =
    " -h, -u, --usage   show this usage\n"
    " --help            show the extensive help\n"
    " -V, --version     show the version\n"
    " -i, --inlittle    input samples little endian (LSB, MSB)\n"
    " -I, --inbig       input samples big endian (MSB, LSB)\n"
    " -o, --outlittle   output samples little endian (LSB, MSB)\n"
    " -O, --outbig      output samples big endian (MSB, LSB)\n"
    " --monostereo      mix both channels to mono, then back to stereo\n"
    " --inwav           input is wav (the default)\n"
    " --incdr           input is cdr\n"
    " --inraw           input is raw\n"
    " --tocdr           convert to cdr (the default)\n"
    " --towav           convert to wav\n"
    " --toraw           convert to raw\n"
    " --toflac          convert to FLAC\n"
    " --flaclevel N     FLAC compression, 0 (fastest) to 8 (smallest), default 5\n"
    " --tag NAME=VALUE  add or replace a tag of the FLAC tracks (again for more)\n"
    " --jobs N          encode up to N FLAC tracks at once, default: one per core\n"
    " --iscale NUM      scale to NUM percent; 100 changes nothing\n"
    " --fscale FLOAT    multiply by FLOAT; 1.0 changes nothing\n"
    " --startsilence, --ss VAL  add VAL of silence to the start of each output file\n"
    " --endsilence, --es VAL  add VAL of silence to the end of each output file\n"
    " --swapchannels    swap the channels (each pair of consecutive 16-bit values)\n"
    " --noswapchannels  do not swap the channels\n"
    " --fadein LEN      fade in at the start over LEN\n"
    " --fadeout LEN     fade out at the end over LEN\n"
    " -r, --infile NAME  input file, default stdin; \"-\" is stdin or stdout\n"
    " -w, --outfile NAME  output name, the track number appended; default stdout\n"
    " --cut VAL ...     all remaining arguments are cut numbers\n"
    " --join FILE ...   read the remaining arguments (before --cut) as one stream\n"
    " --fix             with --join: a track per input, ending on a sector boundary\n"
    " --silencecuts     write cut numbers that cut out the silent intervals\n"
    " --silencethresh   threshold: default 10, -48dB, or auto (found from the input)\n"
    " --silencedelay    silence detection delay, default 30C\n"
    " --silenceinfo     like --silencecuts, but show silent and sounding parts\n"
    " --verbose         more output\n"
    " --quiet           suppress progress output\n"
    " --noconvert       take the data of a wav input as CD audio as it stands\n"
    " --cuesheet FILE   cut at the tracks of a cue sheet\n"
    " --cuecharset NAME  the character set of a cue sheet without a byte-order mark\n"
    " --gaps MODE       cut in a gap at: append (default), prepend, middle\n"
    " --writecue FILE   also write a cue sheet of the tracks or the input image\n"
    " --writetoc FILE   also write a cdrdao TOC of the tracks or the input image\n"
    " --name TEMPLATE   name the tracks: %n number, %t title, %p performer, %% a %\n"
    " --image NAME      write all the audio to the one file NAME, a sheet's image\n"
    " --noclobber       refuse to overwrite any file\n"
    " --silencetracks   write the cut numbers of one track per stretch of sound\n"
    " --mintrack LEN    shortest track of --silencetracks, default 4s; 0: none\n"
    " --minsound LEN    a shorter sound between gaps is gap, default 0.5s; 0: none\n"
    " --tracks N        --silencetracks cuts exactly N tracks at the longest gaps\n"
    " --silenceplot FILE  write the silence analysis as an SVG picture\n"
    " --checksums       show each track's CRC, AccurateRip and MD5 sums\n"
    " --verify LOG      check the tracks' sums against a rip log of EAC or XLD\n"
    " --                stop option scanning; the rest are file names or cut numbers\n"
    "\n"
    "Options are processed from left to right. Parameters are best given as separate\n"
    "arguments. Units for VAL: b (bytes), C (CD sectors, the default), s (seconds).\n"
    "Times: m:ss, m:ss:ff or m:ss.ff (ff frames, 75 a second), m:ss.mmm (ms);\n"
    "the reports show m:ss.hh, in hundredths.\n"
    "\n";

// The version is padded with blanks to 65 characters, so the words about getopt start in the same
// column for versions up to that length. A text of 43 characters gets 22 blanks. std::max keeps a
// longer version whole, where resize to 65 would cut it.
std::string expected_banner()
{
    std::string version = version_text;
    version.resize(std::max<std::size_t>(version.size(), 65), ' ');
    return "tracksaw [OPTIONS] [INPUTFILE [OUTPUTFILE]]\n"
           "tracksaw [OPTIONS] --cut -- CUTNUMBER CUTNUMBER [CUTNUMBER...]\n"
           "tracksaw [OPTIONS] --join INPUTFILE... [--cut -- CUTNUMBER...]\n" +
           version + "(GNU getopt())\n\n"
           "Convert a wav file to one or more cdr files which can be written on CD.\n"
           "Reads stdin, writes stdout. See --help for more information.\n\n";
}

// The manual with its three conversions filled in by hand.
std::string expected_manual()
{
    std::string text = manual_format;
    // Each search starts at the beginning and takes the first match, and the two %i differ only by
    // their place, so 2352 has to come before 75: filling in the first %i leaves the next one for
    // 75. %li does not contain %i, so the two cannot be confused.
    for (const auto& [conversion, value] :
         {std::pair{"%li", "44100"}, std::pair{"%i", "2352"}, std::pair{"%i", "75"}}) {
        const std::size_t at = text.find(conversion);
        // A missing conversion gives an empty manual, which fails the comparisons instead of
        // passing on a half-filled text.
        if (at == std::string::npos)
            return "";
        text.replace(at, std::strlen(conversion), value);
    }
    return text;
}

/// The long names of the option table, from its source, as the option list
/// shows them: one-letter names as short options.
// Every name the scanner takes, from the option table: a one-letter long name
// as its short option.
std::vector<std::string> table_option_names()
{
    std::vector<std::string> names;
    for (const option_row& row : option_rows())
        for (const std::string& name : long_names(row))
            names.push_back((name.size() == 1 ? "-" : "--") + name);
    return names;
}

// Returns the first line that starts with the label, or an empty string when there is none. rfind
// with position 0 can match only at the start of the line, so a label in the middle of a line does
// not count.
std::string report_line(const std::string& out, const std::string& label)
{
    for (const std::string& line : split_lines(out))
        if (line.rfind(label, 0) == 0)
            return line;
    return "";
}

TEST(HelpOptionList, FollowsTheLayout)
{
    // Names and placeholder of every line, in order.
    const std::vector<std::string> expected_left = {
        "-h, -u, --usage", "--help", "-V, --version", "-i, --inlittle", "-I, --inbig",
        "-o, --outlittle", "-O, --outbig", "--monostereo", "--inwav", "--incdr", "--inraw",
        "--tocdr", "--towav", "--toraw", "--toflac", "--flaclevel N", "--tag NAME=VALUE", "--jobs N",
        "--iscale NUM", "--fscale FLOAT",
        "--startsilence, --ss VAL", "--endsilence, --es VAL", "--swapchannels",
        "--noswapchannels", "--fadein LEN", "--fadeout LEN", "-r, --infile NAME",
        "-w, --outfile NAME", "--cut VAL ...", "--join FILE ...", "--fix", "--silencecuts", "--silencethresh",
        "--silencedelay", "--silenceinfo", "--verbose", "--quiet", "--noconvert", "--cuesheet FILE",
        "--cuecharset NAME", "--gaps MODE", "--writecue FILE", "--writetoc FILE", "--name TEMPLATE", "--image NAME",
        "--noclobber", "--silencetracks", "--mintrack LEN", "--minsound LEN", "--tracks N", "--silenceplot FILE",
        "--checksums", "--verify LOG", "--"};

    const std::string text = option_list();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << "the list ends with an empty line";
    const std::vector<std::string> lines = split_lines(text);
    // The option lines, an empty line, the note, an empty line.
    const std::size_t options = expected_left.size();
    // The four further lines are the empty one after the options, at least two of the note and the
    // empty one at the end. The indexes used below rely on this.
    ASSERT_GE(lines.size(), options + 4);

    for (std::size_t i = 0; i < expected_left.size(); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 79u);
        // Stops at the first difference, because one missing or extra line would shift the rest
        // and fail them too.
        ASSERT_EQ(line.substr(0, expected_left[i].size() + 1), " " + expected_left[i]);
        const std::size_t names_end = 1 + expected_left[i].size();
        // Column 20, or two blanks further when the names reach past column 17.
        const std::size_t column = names_end <= 17 ? 19 : names_end + 2;
        ASSERT_LT(column, line.size()) << "no description";
        // The first character after the names that is not a blank must stand exactly in that
        // column, so too few blanks fail as well as too many.
        EXPECT_EQ(line.find_first_not_of(' ', names_end), column);
    }
    EXPECT_EQ(lines[options], "");
    // The note's lines are joined with blanks, so that a phrase broken over two lines would still
    // be found.
    std::string note;
    for (std::size_t i = options + 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_FALSE(lines[i].empty());
        EXPECT_LE(lines[i].size(), 79u);
        EXPECT_NE(lines[i][0], ' ');
        note += lines[i] + " ";
    }
    EXPECT_EQ(lines.back(), "");
    EXPECT_NE(note.find("left to right"), std::string::npos);
    for (const char* unit : {"b (bytes)", "C (CD sectors", "s (seconds)"})
        EXPECT_NE(note.find(unit), std::string::npos) << unit;
}

TEST(HelpOptionList, NamesEveryOptionOfTheTable)
{
    std::set<std::string> listed;
    // The names of an option line end at the first two blanks in a row: of " --startsilence, --ss
    // VAL  add VAL of silence" the part up to the first VAL goes to option_names.
    for (const std::string& line : split_lines(option_list()))
        if (line.rfind(" -", 0) == 0)
            for (const std::string& name : option_names(line.substr(0, line.find("  "))))
                listed.insert(name);
    const std::vector<std::string> table = table_option_names();
    // Without this an empty table would pass the loop below with nothing checked.
    EXPECT_GE(table.size(), 39u) << "the option table was not read";
    for (const std::string& name : table)
        EXPECT_EQ(listed.count(name), 1u) << name;
}

TEST(HelpVersion, IsOneLineWithVersionAndDate)
{
    EXPECT_TRUE(std::regex_match(std::string(version_text),
                                 std::regex(R"(tracksaw version \d+\.\d+\.\d+, released \d{4}-\d\d-\d\d)")))
        << version_text;
}

TEST(HelpManual, HasExactlyThreeConversionsAllInTheCdrSection)
{
    const std::string format = manual_format;
    // The manual is a format string, so any further percent sign, even a doubled one, would break
    // this count.
    EXPECT_EQ(std::count(format.begin(), format.end(), '%'), 3);
    // The line ends around the heading keep a mention of it within a sentence from matching.
    const std::size_t begin = format.find("\nCDR Format\n");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = format.find("\nBUGS / LIMITATIONS\n", begin);
    ASSERT_NE(end, std::string::npos);
    const std::size_t rate = format.find("%li");
    const std::size_t bytes = format.find("%i", rate + 1);
    const std::size_t per_second = format.find("%i", bytes + 1);
    // A conversion that is not found has the position npos, the largest value there is, and so
    // fails one of these comparisons. Each search for %i starts a character after the last match,
    // which keeps the two apart.
    EXPECT_TRUE(begin < rate && rate < bytes && bytes < per_second && per_second < end);
}

TEST(HelpManual, FollowsTheOutline)
{
    const std::string manual = expected_manual();
    const std::vector<std::string> expected = {
        "NAME", "SYNOPSIS", "VERSION", "DESCRIPTION", "OPTIONS", "Command line option scanning",
        "Data formats", "Channel swapping", "Scaling / Volume change", "Mono / stereo",
        "Output file naming", "Input data splitting", "Joining inputs", "Cutting out silent intervals",
        "Information about silences and actual sound parts", "Messages", "Writing wav format",
        "Writing FLAC", "CDR Format", "BUGS / LIMITATIONS", "EXIT STATUS", "EXAMPLES"};
    EXPECT_EQ(section_headings(manual), expected);

    const std::vector<std::string> lines = split_lines(manual);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines.front(), std::regex(R"(TRACKSAW\(1\) +User Commands +TRACKSAW\(1\))")))
        << lines.front();
    // The last ten characters of the version text are its date, so the manual's last line has to
    // carry the same date as the version line. A new release date must go into both.
    const std::string date = std::string(version_text).substr(std::strlen(version_text) - 10);
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("tracksaw \\S+ +" + date + " +1")))
        << lines.back();
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 65u) << line;

    const std::vector<manual_section> sections = manual_sections(manual);
    const manual_section* splitting = find_section(sections, "Input data splitting");
    ASSERT_NE(splitting, nullptr);
    // Lines keep their ends here, so each example has to stand on one line of the manual. The
    // numbers follow from the cuts: 500 to 20000 is 19500 sectors, at 75 a second 260 s or
    // 04:20.00, and 20000 to 40000 is 20000 sectors, 266.66 s or 04:26.66.
    std::string text;
    for (const std::string& line : splitting->lines)
        text += line + "\n";
    for (const char* example : {"50000 sectors", "--cut 500 20000 40000", "NAME.01, 19500 sectors, 04:20.00",
                                "NAME.02, 20000 sectors, 04:26.66"})
        EXPECT_NE(text.find(example), std::string::npos) << example;
}

TEST(HelpManual, DescribesEveryOptionInAlphabeticalOrder)
{
    const std::vector<std::string> tags = option_tags(expected_manual());
    std::vector<std::string> long_names;
    std::set<std::string> described;
    for (const std::string& tag : tags) {
        const std::vector<std::string> names = option_names(tag);
        described.insert(names.begin(), names.end());
        // Takes the first long name of the tag for the order check, so a second spelling after it
        // does not count. The length test passes over "--" and one-letter names such as --h.
        for (const std::string& name : names)
            if (name.size() > 3 && name.rfind("--", 0) == 0) {
                long_names.push_back(name);
                break;
            }
    }
    EXPECT_TRUE(std::is_sorted(long_names.begin(), long_names.end())) << ::testing::PrintToString(long_names);
    for (const std::string& name : table_option_names())
        EXPECT_EQ(described.count(name), 1u) << name;
    EXPECT_EQ(described.count("--"), 1u);
}

struct request_row {
    const char* name;
    std::vector<std::string> args;
    std::string expected_out;
};

TEST(HelpRequests, PrintOnlyTheirTextOnStandardOutput)
{
    const std::string usage = expected_banner() + expected_option_list + expected_report({});
    // The rows with two requests pin which one wins: help before usage, and usage before version.
    // The rows with --quiet expect the same text as without it.
    const std::vector<request_row> rows = {
        {"version alone", {"--version"}, expected_banner()},
        {"usage wins over version", {"-V", "-u"}, usage},
        {"help wins over version", {"--help", "--version"}, expected_manual()},
        {"help wins over usage, whatever the order", {"-u", "--help"}, expected_manual()},
        {"help under quiet", {"--quiet", "--help"}, expected_manual()},
        {"usage under quiet", {"--quiet", "-h"}, usage},
    };
    for (const request_row& row : rows) {
        SCOPED_TRACE(row.name);
        const cli_result r = run_cli(row.args);
        // A request ends with status 1, not 0, though nothing has failed.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, row.expected_out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(HelpRequests, ShowTheCdrValuesInTheManual)
{
    const cli_result r = run_cli({"--help"});
    const std::vector<manual_section> sections = manual_sections(r.out);
    const manual_section* cdr = find_section(sections, "CDR Format");
    ASSERT_NE(cdr, nullptr);
    // The section is reduced to its words with one blank between them, so that line breaks and
    // extra blanks in the manual cannot hide a phrase.
    std::string words;
    for (const std::string& line : cdr->lines)
        for (const std::string& word : split_words(line))
            words += word + " ";
    for (const char* shown : {"44100 Hz", "2352 bytes", "75 sectors per second"})
        EXPECT_NE(words.find(shown), std::string::npos) << shown;
}

TEST(HelpRequests, GiveWayToAnEarlierSettingsError)
{
    const std::string error = "tracksaw: error: scale factor out of range\n" + usage_hint;
    // The request stands first in each row and still prints nothing, so the program has to check
    // the options after it before it answers. -32769 is one below the smallest signed 16-bit
    // value.
    const std::vector<std::vector<std::string>> rows = {
        {"--help", "--iscale", "40000"},
        {"--usage", "--fscale", "-40000"},
        {"--version", "--iscale", "-32769"},
    };
    for (const std::vector<std::string>& args : rows) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        const cli_result r = run_cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, error);
    }
}

// What the manual claims about the command line, seen in the settings report.
TEST(HelpManual, ExamplesOfTheNumberSyntaxHold)
{
    struct row {
        std::vector<std::string> args;
        const char* label;
        std::string line;
    };
    // A length is rounded to whole sectors of 2352 bytes or 1/75 s: 3000b is 1.28 and gives 1,
    // 1175b is just under a half and gives 0, 1.5s is 112.5 and gives 113. After 0x the letters b
    // and C are hexadecimal digits, not units, so 0x1b is 27 and 0x10C is 268 sectors. In 0:01.5
    // the 5 counts frames: 75 + 5 = 80. The last two rows differ only in order: --inraw sets the
    // byte order back to big, so -i has to follow it.
    const std::vector<row> rows = {
        {{"--iscale=50"}, "Scale:", "Scale:              50%, * 1.000000"},
        {{"-rin.raw"}, "Input filename:", "Input filename:     in.raw"},
        {{"--e", "2s"}, "Add silence:", "Add silence:        0 C = 00:00.00 min, 150 C = 00:02.00 min"},
        {{"--fadein", "3000b"}, "Fade-in", "Fade-in / -out:     1 C = 00:00.01 min, 0 C = 00:00.00 min"},
        {{"--fadein", "1175b"}, "Fade-in", "Fade-in / -out:     0 C = 00:00.00 min, 0 C = 00:00.00 min"},
        {{"--fadein", "1.5s"}, "Fade-in", "Fade-in / -out:     113 C = 00:01.50 min, 0 C = 00:00.00 min"},
        {{"--fadein", "0.5s"}, "Fade-in", "Fade-in / -out:     38 C = 00:00.50 min, 0 C = 00:00.00 min"},
        {{"--fadein", "0x1b"}, "Fade-in", "Fade-in / -out:     27 C = 00:00.36 min, 0 C = 00:00.00 min"},
        {{"--fadein", "0x10C"}, "Fade-in", "Fade-in / -out:     268 C = 00:03.57 min, 0 C = 00:00.00 min"},
        {{"--silencecuts", "--silencedelay", "2s"}, "Find silences:",
         "Find silences:      yes   (threshold 10, delay 150 C = 2.00 s)  "},
        {{"--silencecuts", "--silencethresh", "1s"}, "Find silences:",
         "Find silences:      yes   (threshold 75, delay 30 C = 0.40 s)  "},
        {{"--fadein", "0:01.5"}, "Fade-in", "Fade-in / -out:     80 C = 00:01.06 min, 0 C = 00:00.00 min"},
        {{"--fadein", "0:08"}, "Fade-in", "Fade-in / -out:     600 C = 00:08.00 min, 0 C = 00:00.00 min"},
        {{"--inraw", "-i"}, "Byte order", "Byte order in, out: little -> big"},
        {{"-i", "--inraw"}, "Byte order", "Byte order in, out: big -> big"},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = r.args;
        // With -u the program prints the settings report and ends with status 1, so no audio has
        // to be supplied.
        args.push_back("-u");
        SCOPED_TRACE(::testing::PrintToString(args));
        const cli_result result = run_cli(args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(report_line(result.out, r.label), r.line);
    }
}

}  // namespace
