/*
 * Checks the text a silence report builds from the detector's steps: a heading, then a block of
 * three lines for each silent or sound stretch. Chunks written in the notation of --silencecuts
 * are parsed into steps, fed in reading order to one report state, and the text of the steps is
 * joined and compared with the expected rows. The state carries over from step to step, so a test
 * uses a new one for each input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "silence/report.h"
#include "silence_fixtures.h"

namespace {

using silence_fixtures::interval_row;
using silence_fixtures::worked_table;

// Turns a step back into text, which lets step_of check its own parsing.
std::string text_of(const silence_step& step)
{
    std::string text;
    append_cut_text(text, step, true);
    return text;
}

// One chunk, as the text --silencecuts writes for what the detector found in
// it, and the whole sectors read once it was read.
struct chunk {
    std::string text;
    std::uint64_t sectors_read;
    // Nonzero on the chunk that ends the input; the default lets other rows leave it out.
    int at_eof = 0;
};

// What the detector found, for the text of a chunk: "S<value> " when its
// value is shown, then at most the line "<start>C <end>C\n" of an interval.
silence_step step_of(const std::string& text)
{
    silence_step step;
    std::size_t at = 0;
    // True only when the text starts with S.
    if (text.rfind('S', 0) == 0) {
        step.shown = true;
        step.value = static_cast<unsigned>(std::stoul(text.substr(1), &at));
        // stoul counted the digits alone; 2 more skip the S and the space. In "S1000 0C 2C\n" that
        // gives 4 + 2 = 6, the start of "0C".
        at += 2;
    }
    if (at < text.size()) {
        std::size_t used = 0;
        step.line.closed = true;
        step.line.start = std::stoull(text.substr(at), &used);
        // Skips the digits and the "C " after them, to the end's first digit.
        at += used + 2;
        step.line.end = std::stoull(text.substr(at), &used);
    }
    // The parsing ignores what follows the last number, so a mistyped row, such as one without its
    // newline, is caught only by this round trip.
    EXPECT_EQ(text_of(step), text) << "a text the detector writes";
    return step;
}

// The state is the caller's, so a test can continue one input over several calls. r.text holds the
// text of the latest step and is collected here.
std::string report(silence_report& r, const std::vector<chunk>& chunks, const char* title = "(stdin)",
                   int verbose = 0)
{
    std::string all;
    for (const chunk& c : chunks) {
        silence_info_step(r, step_of(c.text), c.at_eof != 0, title, verbose != 0, c.sectors_read);
        all += r.text;
    }
    return all;
}

TEST(AppendIntervalRow, BlockOfThreeLines)
{
    std::string text = "kept:\n";
    // 345 sectors of 2352 bytes are 811440 bytes, and at 75 a second 4.6 s, shown as 4 whole
    // seconds. The text already in the string must stay in front.
    append_interval_row(text, 0, 345, false);
    EXPECT_EQ(text,
              "kept:\n"
              " silnc         0 b,      0 C,    0 s, 00:00.00 min\n"
              "  DIFF    811440 b,    345 C,    4 s, 00:04.60 min\n"
              "   -->    811440 b,    345 C,    4 s, 00:04.60 min\n"
              "\n");
    text.clear();
    append_interval_row(text, 9, 10, true);
    // Ties the fixture's interval_row to the real function, as the tests below build their
    // expected tables with it.
    EXPECT_EQ(text, interval_row(9, 10, true));
}

TEST(AppendIntervalRow, FiguresBeyond32Bits)
{
    // 5 GiB of sectors: 2282615 sectors are 5368710480 bytes, 30434 s, 507:14.86.
    std::string text;
    // Hundredths are cut, not rounded: the 2282540 sectors between the two are 30433 s and 65/75,
    // or 0.8667, which prints as .86.
    append_interval_row(text, 75, 2282615, true);
    EXPECT_EQ(text,
              " AUDIO    176400 b,     75 C,    1 s, 00:01.00 min\n"
              "  DIFF 5368534080 b, 2282540 C, 30433 s, 507:13.86 min\n"
              "   --> 5368710480 b, 2282615 C, 30434 s, 507:14.86 min\n"
              "\n");
}

TEST(SilenceInfoStep, WorkedExample)
{
    // The detector's texts for 17 sectors with delay 3: a line while sector 8 is
    // processed, a line for the empty end-of-input chunk.
    std::vector<chunk> chunks;
    for (std::uint64_t s = 0; s < 17; ++s)
        chunks.push_back({s == 8 ? "0C 9C\n" : "", s + 1});
    chunks.push_back({"10C 17C\n", 17, 1});
    silence_report r;
    std::string all;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE(i);
        // One chunk a call, so that the text can be checked after each: a row must appear with the
        // chunk that closes its interval, not at the end of the input.
        all += report(r, {chunks[i]});
        if (i < 8) {
            EXPECT_EQ(all, "") << "no text yet, no heading yet";
        } else if (i == 8) {
            EXPECT_EQ(all, "(stdin):\n" + interval_row(0, 9, true));
        }
    }
    EXPECT_EQ(all, worked_table);
}

TEST(SilenceInfoStep, Cases)
{
    struct row {
        const char* name;
        std::vector<chunk> chunks;
        int verbose;
        std::string out;
    };
    // Silent rows are worked out from the gaps between intervals: after "0C 4C", an end of input
    // at 10 sectors read adds a silent row from 4 to 10.
    const row rows[] = {
        {"empty input: the heading alone", {{"", 0, 1}}, 0, "(stdin):\n"},
        {"silent throughout", {{"", 1}, {"", 2}, {"", 2, 1}}, 0, "(stdin):\n" + interval_row(0, 2, false)},
        {"sound throughout, reported at the end", {{"", 1}, {"", 2}, {"0C 2C\n", 2, 1}}, 0,
         "(stdin):\n" + interval_row(0, 2, true)},
        {"leading silence comes with the first sound row", {{"345C 385C\n", 385, 1}}, 0,
         "(stdin):\n" + interval_row(0, 345, false) + interval_row(345, 385, true)},
        {"trailing silence up to the whole sectors read", {{"0C 4C\n", 4}, {"", 10, 1}}, 0,
         "(stdin):\n" + interval_row(0, 4, true) + interval_row(4, 10, false)},
        {"touching intervals: no silent row between", {{"0C 7C\n", 7}, {"7C 10C\n", 10, 1}}, 0,
         "(stdin):\n" + interval_row(0, 7, true) + interval_row(7, 10, true)},
        {"an end of 0 is the whole sectors read", {{"3C 0C\n", 12}}, 0,
         "(stdin):\n" + interval_row(0, 3, false) + interval_row(3, 12, true)},
        {"verbose: the silence lines come first",
         {{"S0 ", 1}, {"S1000 ", 2}, {"S0 0C 3C\n", 3}, {"", 3, 1}}, 1,
         "(stdin):\nSilence = 0\nSilence = 1000\nSilence = 0\n" + interval_row(0, 3, true)},
        {"silence items without verbose", {{"S0 ", 1}, {"S1000 0C 2C\n", 2}}, 0,
         "(stdin):\n" + interval_row(0, 2, true)},
        {"an item's largest value", {{"S65535 ", 1}}, 1, "(stdin):\nSilence = 65535\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new state for each row; a used one would leave out the heading.
        silence_report state;
        EXPECT_EQ(report(state, r.chunks, "(stdin)", r.verbose), r.out);
    }
}

TEST(SilenceInfoStep, HeadingOnceWithTheNameInFull)
{
    const std::string name = std::string(100000, 'n') + ".wav";
    silence_report r;
    EXPECT_EQ(report(r, {{"", 1}}, name.c_str()), "") << "no text: nothing, not even the heading";
    // The second interval starts at 1, before the first ends at 2, and no silent row may come
    // between them.
    EXPECT_EQ(report(r, {{"0C 2C\n", 2}, {"1C 3C\n", 3}, {"", 3, 1}}, name.c_str()),
              name + ":\n" + interval_row(0, 2, true) + interval_row(1, 3, true));
}

TEST(SilenceInfoStep, FiguresBeyond32Bits)
{
    // The whole sectors of a 5 GiB input, silent throughout.
    silence_report r;
    EXPECT_EQ(report(r, {{"", 2282614, 1}}), "(stdin):\n" + interval_row(0, 2282614, false));
    silence_report s;
    // The start is 2^32, which would become 0 if it were kept in 32 bits.
    EXPECT_EQ(report(s, {{"4294967296C 4294967300C\n", 4294967300}, {"", 4294967301, 1}}),
              "(stdin):\n" + interval_row(0, 4294967296, false) +
                  interval_row(4294967296, 4294967300, true) +
                  interval_row(4294967300, 4294967301, false));
}

}  // namespace
