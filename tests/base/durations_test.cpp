/*
 * Checks how command-line lengths become byte counts in whole sectors, how bad ones end the
 * program, and how cut positions resolve against an input's size. One large table drives the check
 * that returns an error code; the parsers that end the program are run through a helper that
 * catches fatal_exit and hands back its lines. The cut tests go through a fixture that parses a
 * text, divides the bytes into sectors and resolves the result, so a bad text fails before the
 * size matters. Sizes beyond 32 bits are covered throughout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/durations.h"
#include "base/error.h"

namespace {

constexpr long sector = 2352;
// 75 sectors of 2352 bytes.
constexpr long second = 176400;

using err = duration_error;

struct duration_row {
    const char* text;
    long bytes;  // when accepted
    err error;
};

// Halves round differently by form. Seconds round a half upward: 1.5s is 112.5 sectors and gives
// 113, while -1.5s gives -112. Bytes behave as if half a sector were added before a truncating
// division: 3000 + 1176 = 4176 gives 1, and -3000 + 1176 = -1824 gives 0. Text behind a unit is
// ignored, as in 10Cxyz, but an unknown unit such as the x in 5x is refused.
const duration_row duration_rows[] = {
    // Integers and the sector units.
    {"150", 150 * sector, err::none},
    {"150C", 150 * sector, err::none},
    {"150c", 150 * sector, err::none},
    {"150 C", 150 * sector, err::none},
    {"  7", 7 * sector, err::none},
    {"+5", 5 * sector, err::none},
    {"-0", 0, err::none},
    {"-3C", -3 * sector, err::none},
    {"10Cxyz", 10 * sector, err::none},
    // Seconds, whole and fractional; the fraction rounds to the nearest sector.
    {"2s", 150 * sector, err::none},
    {"1.5s", 113 * sector, err::none},
    {"0.5s", 38 * sector, err::none},
    {"0.02s", 1 * sector, err::none},  // single-precision 0.02 lies below 0.02
    {"-1.5s", -112 * sector, err::none},
    {"1.s", 75 * sector, err::none},
    {"1.5 s", 113 * sector, err::none},
    // Bytes round to the nearest sector, the division truncating toward zero.
    {"1176b", sector, err::none},
    {"1175b", 0, err::none},
    {"3000b", sector, err::none},
    {"3528b", 2 * sector, err::none},
    {"-3000b", 0, err::none},
    {"-3600b", -sector, err::none},
    // Octal and hexadecimal; b, c and C are hex digits there.
    {"010", 8 * sector, err::none},
    {"0x10", 16 * sector, err::none},
    {"0X10", 16 * sector, err::none},
    {"0x1b", 27 * sector, err::none},
    {"0x10C", 268 * sector, err::none},
    {"0x10s", 16 * second, err::none},
    // Refusals.
    {"", 0, err::syntax},
    {"   ", 0, err::syntax},
    {"C", 0, err::syntax},
    {"1.5", 0, err::syntax},
    {"1.", 0, err::syntax},
    {"1.5x", 0, err::syntax},
    {".5s", 0, err::syntax},
    {"08", 0, err::syntax},
    {"5x", 0, err::syntax},
    {"1,5s", 0, err::syntax},
    {"1e5s", 0, err::syntax},
    {"1.5C", 0, err::fraction_unit},
    {"1.5c", 0, err::fraction_unit},
    {"1.5b", 0, err::fraction_unit},
    // Beyond 32 bits the counts still hold.
    {"913046", 913046 * sector, err::none},
    {"-913046C", -913046 * sector, err::none},
    {"4000000000s", 4000000000L * second, err::none},
    {"30000.5s", 2250038L * sector, err::none},
    // The largest counts that fit 64 bits, and one more.
    {"3921501716349819C", 3921501716349819L * sector, err::none},
    {"3921501716349820C", 0, err::syntax},
    {"-3921501716349820C", 0, err::syntax},
    {"52286689551330s", 52286689551330L * second, err::none},
    {"52286689551331s", 0, err::syntax},
    {"9223372036854775807b", 0, err::syntax},
    {"9223372036854775807C", 0, err::syntax},
    {"99999999999999999999", 0, err::syntax},
    {"-99999999999999999999", 0, err::syntax},
    {"99999999999999999999.5s", 0, err::syntax},
    {"1.0e30s", 0, err::syntax},
    {"1.0e999s", 0, err::syntax},
    // Times in CD form: always decimal, ff frames (sectors), mmm milliseconds.
    {"3:25", (3 * 60 + 25) * 75 * sector, err::none},
    {"0:08", 8 * second, err::none},  // never octal
    {"0:01.5", (75 + 5) * sector, err::none},  // one or two digits after the point are frames
    {"0:01.05", (75 + 5) * sector, err::none},
    {"0:01.500", (75 + 38) * sector, err::none},  // 37.5 sectors, a half away from zero
    {"1:02:74", (62 * 75 + 74) * sector, err::none},
    {"-0:02", -150 * sector, err::none},
    {" +12:00 ", 720 * second, err::none},
    {"120:00:00", 7200 * second, err::none},
    {"10C:5", 10 * sector, err::none},  // no colon right after the number: text behind the unit
    {"1:60", 0, err::syntax},
    {"1:02:75", 0, err::syntax},
    {"1:2:3:4", 0, err::syntax},
    {"1:", 0, err::syntax},
    {"1:5s", 0, err::syntax},
    {"0x1:00", 0, err::syntax},
    {"1 :00", 0, err::syntax},
    {"1:00.1234", 0, err::syntax},
    {"99999999999999999999:00", 0, err::syntax},
    {"2000000000000000:00", 0, err::syntax},  // sectors fit, bytes do not
};

TEST(CliDurations, NumberUnitSyntax)
{
    for (const duration_row& row : duration_rows) {
        // The quotes make blank texts visible in a failure report.
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        const duration_result r = check_duration(row.text);
        EXPECT_EQ(r.error, row.error);
        // For a refused text the bytes are not compared, so the 0 in those rows is only a filler.
        if (row.error == err::none) {
            EXPECT_EQ(r.bytes, row.bytes);
        }
    }
}

// Runs `f`, which must end the program; gives the error lines it ends with.
std::string fatal_output(const std::function<void()>& f, int kind)
{
    // If f returns normally, the text stays empty and cannot equal the message a caller expects.
    int got = 0;
    std::string text;
    try {
        f();
    } catch (const fatal_exit& e) {
        got = e.kind;
        text = e.lines;
    }
    // An ASSERT macro needs a function that returns void; EXPECT also lets the caller go on to
    // compare the text.
    EXPECT_EQ(got, kind);
    return text;
}

const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";

TEST(CliDurations, FailuresEndTheProgramWithTheirMessage)
{
    struct row {
        const char* name;
        // The call is stored rather than made, so that it runs inside the try block of
        // fatal_output.
        std::function<void()> call;
        std::string expected;
    };
    const row rows[] = {
        {"syntax", [] { parse_duration("5x"); }, "tracksaw: error: number/unit syntax: 5x\n"},
        {"64-bit overflow", [] { parse_duration("99999999999999999999"); },
         "tracksaw: error: number/unit syntax: 99999999999999999999\n"},
        {"fraction unit", [] { parse_duration("1.5b"); },
         "tracksaw: error: number/unit syntax (fractions not with b, c): 1.5b\n"},
        {"negative silence", [] { parse_nonnegative_duration("-1", negative_silence); },
         "tracksaw: error: negative silence number does not make sense\n"},
        {"negative fade", [] { parse_nonnegative_duration("-1.5s", negative_fade); },
         "tracksaw: error: negative fade length does not make sense\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fatal_output(r.call, kind_usage), r.expected + hint);
    }
}

TEST(CliDurations, LevelsTakeNoTimeForms)
{
    // Levels share the hexadecimal and unit forms of durations, but 0:08, which is eight seconds
    // as a duration, is a syntax error as a level.
    EXPECT_EQ(parse_level("0x10"), 16 * sector);
    EXPECT_EQ(parse_level("1s"), 75 * sector);
    EXPECT_EQ(fatal_output([&] { parse_level("0:08"); }, kind_usage),
              "tracksaw: error: number/unit syntax: 0:08\n" + hint);
    EXPECT_EQ(fatal_output([&] { parse_duration("1:60"); }, kind_usage),
              "tracksaw: error: number/unit syntax: 1:60\n" + hint);
}

TEST(CliDurations, SilenceAndFadeLengthsRoundedToZeroAreAccepted)
{
    // -100 bytes is nearest to no sector at all, so nothing negative remains.
    EXPECT_EQ(parse_nonnegative_duration("-100b", negative_silence), 0);
    // The sign is judged after rounding: (-100 + 1176) / 2352 is 0, whereas -1 is a whole negative
    // sector and is refused above. The second argument selects the message.
    EXPECT_EQ(parse_nonnegative_duration("-100b", negative_fade), 0);
    EXPECT_EQ(parse_nonnegative_duration("2s", negative_silence), 150 * sector);
    EXPECT_EQ(parse_nonnegative_duration("0x10", negative_fade), 16 * sector);
}

TEST(CliDurations, FormatTime)
{
    struct row {
        unsigned long bytes;
        const char* text;
    };
    // The last field is hundredths of a second, 1764 bytes each, cut off and not rounded: 2352
    // bytes are 1.33 hundredths and show as 01. The duration parser would read the same two digits
    // as frames, so this text is not meant for feeding back.
    const row rows[] = {
        {0, "00:00.00"},
        {2352, "00:00.01"},
        {176400, "00:01.00"},
        {265776, "00:01.50"},
        {811440, "00:04.60"},
        {10584000, "01:00.00"},
        {4294966032UL, "405:47.88"},
        // Beyond 32 bits: 6000 minutes, 59 seconds and 99 hundredths.
        {6000UL * 60 * 176400 + 59 * 176400 + 99 * 1764 + 1763, "6000:59.99"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.bytes);
        // Compares the characters; EXPECT_EQ on C strings would compare addresses.
        EXPECT_STREQ(format_time(r.bytes).text, r.text);
    }
}

// Cut numbers as validation makes them: each text read as sectors, then
// resolved against the input's size, the last one's 0 being the end.
class CliCutNumbers : public testing::Test {
protected:
    void cuts(std::vector<std::string> texts) { texts_ = std::move(texts); }
    // The index must lie within the list given to cuts(). Dividing by the sector size loses
    // nothing, since parsed durations are whole sectors. Being last in the list is what turns a 0
    // into the end of the input.
    long cut_number(std::size_t i) const
    {
        return cut_sector(parse_duration(texts_[i].c_str()) / sector, i + 1 == texts_.size(), insize);
    }
    // The leading :: reaches the free function; the bare name would find this member, which takes
    // no size.
    long input_sectors() const { return ::input_sectors(insize); }
    long cut_from_end(long n) const { return ::cut_from_end(n, insize); }

    // In bytes; -1 stands for an input whose size is unknown.
    long insize = -1;

private:
    std::vector<std::string> texts_;
};

TEST_F(CliCutNumbers, CountFromTheEndOfASizedInput)
{
    // The partial sector counts as a whole one: 23620 bytes are 10 sectors and 100 bytes, hence
    // 11. Negative cuts are added to that number, so -11 lands on 0 and -12 falls before the
    // start.
    insize = 10 * sector + 100;
    EXPECT_EQ(input_sectors(), 11);
    EXPECT_EQ(cut_from_end(0), 11);
    EXPECT_EQ(cut_from_end(-1), 10);
    EXPECT_EQ(cut_from_end(-11), 0);
    EXPECT_EQ(fatal_output([&] { cut_from_end(-12); }, kind_usage),
              "tracksaw: error: cut -12 C before start of input with length 23620 b = 11 C\n" + hint);

    cuts({"500", "0"});
    // A positive cut is not held against the size: 500 passes although the input has 11 sectors.
    EXPECT_EQ(cut_number(0), 500);
    EXPECT_EQ(cut_number(1), 11);  // a last 0 is the end of the input
    cuts({"0", "500"});
    EXPECT_EQ(cut_number(0), 0);  // a first 0 is the start
    EXPECT_EQ(cut_number(1), 500);
    // -0 is plain 0, and as it is not last it means the start. -11 is last but not 0, so it still
    // counts back from the end.
    cuts({"-1", "-0", "1s", "-11"});
    EXPECT_EQ(cut_number(0), 10);
    EXPECT_EQ(cut_number(1), 0);
    EXPECT_EQ(cut_number(2), 75);
    EXPECT_EQ(cut_number(3), 0);
    cuts({"-12", "0"});
    EXPECT_EQ(fatal_output([&] { cut_number(0); }, kind_usage),
              "tracksaw: error: cut -12 C before start of input with length 23620 b = 11 C\n" + hint);
    // The text fails in the parser, before any cut is resolved.
    cuts({"in.wav", "0"});
    EXPECT_EQ(fatal_output([&] { cut_number(0); }, kind_usage),
              "tracksaw: error: number/unit syntax: in.wav\n" + hint);
}

TEST_F(CliCutNumbers, EmptyAndExactSizes)
{
    // Zero is a known size, unlike -1, so counting from the end works and gives 0.
    insize = 0;
    EXPECT_EQ(input_sectors(), 0);
    EXPECT_EQ(cut_from_end(0), 0);
    insize = 1;
    EXPECT_EQ(input_sectors(), 1);
    // An exact multiple gains no extra sector: 7 stays 7.
    insize = 7 * sector;
    EXPECT_EQ(input_sectors(), 7);
    EXPECT_EQ(cut_from_end(-7), 0);
}

TEST_F(CliCutNumbers, UnknownInputSize)
{
    insize = -1;
    EXPECT_EQ(input_sectors(), -1);
    cuts({"500", "0"});
    // Without a size, a last 0 resolves to this fixed sector number.
    EXPECT_EQ(cut_number(1), 1826091);
    cuts({"0", "0"});
    EXPECT_EQ(cut_number(0), 0);
    EXPECT_EQ(cut_number(1), 1826091);
    const std::string refused =
        "tracksaw: error: cut numbers must not be negative when input can't be sized\n" + hint;
    cuts({"-1", "0"});
    EXPECT_EQ(fatal_output([&] { cut_number(0); }, kind_usage), refused);
    // Counting from the end needs a size even for 0; only a last 0 in a cut list has the fixed end
    // to fall back on.
    EXPECT_EQ(fatal_output([&] { cut_from_end(0); }, kind_usage), refused);
}

TEST_F(CliCutNumbers, BeyondThirtyTwoBits)
{
    // 3 GiB of input: more sectors than a 32-bit byte count can address.
    const long size = 3L * 1024 * 1024 * 1024;
    // Rounds up: 3221225472 bytes are 1369568 sectors and 1536 bytes, so 1369569.
    const long sectors = (size + sector - 1) / sector;
    insize = size;
    cuts({"913046", "2000000", "-1", "0"});
    // 913046 sectors are 2147484192 bytes, just past the largest signed 32-bit number.
    EXPECT_EQ(cut_number(0), 913046);
    EXPECT_EQ(cut_number(1), 2000000);
    EXPECT_EQ(cut_number(2), sectors - 1);
    EXPECT_EQ(cut_number(3), sectors);
    insize = -1;
    cuts({"2000000", "3000000"});
    // A last cut other than 0 stays as given, here 7056000000 bytes into the input.
    EXPECT_EQ(cut_number(1), 3000000);
}

}  // namespace
