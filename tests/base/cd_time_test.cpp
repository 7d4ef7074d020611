/*
 * Checks the conversion of minute:second texts, with optional frames or milliseconds, into signed
 * sector counts at 75 to the second, and the formatting of such counts as text. A parse result
 * carries a kind next to the count: a time, a refused time, or text that is no time at all. Tables
 * of texts cover the three kinds, and two computed tests sweep the milliseconds and probe the
 * limit of a long. The last test sends counts through the formatter and back through the parser.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cd_time.h"

namespace {

constexpr long f_per_s = 75;
constexpr long f_per_min = 60 * f_per_s;

TEST(ParseCdTime, AcceptedForms)
{
    struct row {
        const char* text;
        long sectors;
    };
    // One digit of seconds or frames counts at face value: "2:30:7" ends in 7 frames, not 70. The
    // sign covers the whole time, so " -2:00.5 " is -(9000 + 5) = -9005.
    const std::vector<row> rows = {
        {"0:00", 0},
        {"0:08", 8 * f_per_s},                  // decimal, never octal
        {"08:00", 8 * f_per_min},
        {"1:05", f_per_min + 5 * f_per_s},
        {"1:5", f_per_min + 5 * f_per_s},       // one digit of seconds
        {"2:30:74", 2 * f_per_min + 30 * f_per_s + 74},
        {"2:30:7", 2 * f_per_min + 30 * f_per_s + 7},
        {"0:01.5", f_per_s + 5},                // frames after a dot, as splitters print
        {"0:01.05", f_per_s + 5},
        {"0:01.74", f_per_s + 74},
        {"123:59:74", 123 * f_per_min + 59 * f_per_s + 74},
        {"0000001:00", f_per_min},
        {"  \t1:00", f_per_min},
        {"1:00 \t\n", f_per_min},
        {"+1:00", f_per_min},
        {"-1:00", -f_per_min},
        {"-0:00:01", -1},
        {" -2:00.5 ", -(2 * f_per_min + 5)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const cd_time_result got = parse_cd_time(r.text);
        EXPECT_EQ(got.kind, cd_time_kind::time);
        EXPECT_EQ(got.sectors, r.sectors);
    }
}

TEST(ParseCdTime, MillisecondsRoundToTheNearestSectorHalfAwayFromZero)
{
    // Every millisecond value against the sector grid, worked out in
    // thousandths of a sector: ms * 75 thousandths.
    for (int ms = 0; ms < 1000; ++ms) {
        // Integers keep the expected value exact: 20 ms gives 1500 thousandths, so whole is 1, the
        // remainder 500, and nearest 2.
        const long thousandths = ms * f_per_s;
        const long whole = thousandths / 1000;
        const long nearest = thousandths % 1000 >= 500 ? whole + 1 : whole;
        char text[32];
        // The zero padding matters, because three digits after the dot mean milliseconds and one
        // or two mean frames: 7 must be written as 007.
        std::snprintf(text, sizeof text, "3:07.%03d", ms);
        SCOPED_TRACE(text);
        const cd_time_result got = parse_cd_time(text);
        ASSERT_EQ(got.kind, cd_time_kind::time);
        EXPECT_EQ(got.sectors, 3 * f_per_min + 7 * f_per_s + nearest);
        std::snprintf(text, sizeof text, "-3:07.%03d", ms);
        const cd_time_result neg = parse_cd_time(text);
        ASSERT_EQ(neg.kind, cd_time_kind::time);
        EXPECT_EQ(neg.sectors, -(3 * f_per_min + 7 * f_per_s + nearest));
    }
    // 6.666... ms is half a sector: 20 ms is exactly one and a half.
    EXPECT_EQ(parse_cd_time("0:00.020").sectors, 2);
    // The half moves away from zero on both sides: -1.5 sectors becomes -2, not -1.
    EXPECT_EQ(parse_cd_time("-0:00.020").sectors, -2);
    EXPECT_EQ(parse_cd_time("0:00.006").sectors, 0);
    EXPECT_EQ(parse_cd_time("0:00.007").sectors, 1);
    // Rounding up can carry into the next second.
    EXPECT_EQ(parse_cd_time("0:59.999").sectors, 60 * f_per_s);
}

TEST(ParseCdTime, Refusals)
{
    // Each row reaches its colon through nothing but blanks, one sign and digits, which makes it a
    // faulty time rather than no time. Seconds end at 59 and frames at 74.
    const std::vector<const char*> rows = {
        "1:60",       "1:99",     "1:5:75",    "1:05.75",   "1:05.1234", "1:05.",   "1:05:",
        "1:",         ":30",      "-:30",      "+:30",      "  :30",     "1:30x",   "1::30",
        "1:3 0",      "1:300",    "1:30:100",  "1:30:7:1",  "1:30.5.1",  "1:30 s",  "1:30:05.5",
        "1:-30",      "1:+30",    "1: 30",     "1:\t",      "1:30,5",
        "99999999999999999999999:00",  // beyond a 64-bit count of sectors
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_cd_time(text).kind, cd_time_kind::refused);
    }
}

TEST(ParseCdTime, LargestCountsAtTheEdgeOf64Bits)
{
    // LONG_MAX sectors split into minutes, seconds and frames.
    const long minutes = LONG_MAX / f_per_min;
    // With a 64-bit long the rest is 1807 sectors, which is 24 seconds and 7 frames.
    const long rest = LONG_MAX % f_per_min;
    const std::string edge = std::to_string(minutes) + ":" + std::to_string(rest / f_per_s) + ":" +
                             std::to_string(rest % f_per_s);
    const cd_time_result got = parse_cd_time(edge.c_str());
    ASSERT_EQ(got.kind, cd_time_kind::time) << edge;
    EXPECT_EQ(got.sectors, LONG_MAX);
    EXPECT_EQ(parse_cd_time(("-" + edge).c_str()).sectors, -LONG_MAX);
    // One frame more does not fit.
    const std::string past = std::to_string(minutes) + ":" + std::to_string(rest / f_per_s) + ":" +
                             std::to_string(rest % f_per_s + 1);
    // The extra frame must still be a valid frame number, or the refusal would come from the range
    // of frames and not from the overflow.
    ASSERT_LT(rest % f_per_s + 1, f_per_s);
    EXPECT_EQ(parse_cd_time(past.c_str()).kind, cd_time_kind::refused) << past;
    const std::string next_minute = std::to_string(minutes + 1) + ":00";
    EXPECT_EQ(parse_cd_time(next_minute.c_str()).kind, cd_time_kind::refused) << next_minute;
}

TEST(ParseCdTime, OtherNumberFormsAreLeftToTheOlderRules)
{
    // Something other than blanks, one leading sign and digits stands before the colon here, or
    // there is no colon.
    const std::vector<const char*> rows = {
        "",     "150",    "150C",    "2s",     "1.5s",  "3000b", "0x10",  "010",  "-5",
        "10C:5", "0x10:00", "1.5:00", "1s:00", " 12 :00", "abc", "- 1:00", "1e3:00", "b:00", "--1:00", "+-1:00",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        const cd_time_result got = parse_cd_time(text);
        EXPECT_EQ(got.kind, cd_time_kind::not_time);
        EXPECT_EQ(got.sectors, 0);
    }
}

TEST(FormatMsf, MinutesSecondsFrames)
{
    struct row {
        long sectors;
        const char* text;
    };
    // Fields are padded to two digits, but minutes may grow wider, as in 100:00:01.
    const std::vector<row> rows = {
        {0, "00:00:00"},
        {74, "00:00:74"},
        {f_per_s, "00:01:00"},
        {59 * f_per_s + 74, "00:59:74"},
        {f_per_min, "01:00:00"},
        {79 * f_per_min + 57 * f_per_s + 74, "79:57:74"},
        {100 * f_per_min + 1, "100:00:01"},
        {-(2 * f_per_min + 3 * f_per_s + 4), "-02:03:04"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(format_msf(r.sectors), r.text);
    }
    // What the formatter writes, the time parser reads back.
    for (const long s : {0L, 1L, 4499L, 4500L, 359849L, 123456789L, -77L, LONG_MAX, LONG_MIN + 1}) {
        SCOPED_TRACE(s);
        const cd_time_result back = parse_cd_time(format_msf(s).c_str());
        ASSERT_EQ(back.kind, cd_time_kind::time);
        EXPECT_EQ(back.sectors, s);
    }
    // LONG_MIN has no positive counterpart in a long, so plain negation would overflow; only the
    // leading minus is checked.
    EXPECT_EQ(format_msf(LONG_MIN).substr(0, 1), "-");
}

}  // namespace
