#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/same_bytes.h"
#include "support/cli_run.h"
#include "support/sample_layouts.h"

namespace {

constexpr std::size_t sector = 2352;

std::string encode(const layout& l, const std::vector<int>& v)
{
    return l.little ? samples_le(v) : samples_be(v);
}

std::string input_file(const layout& l, const std::vector<int>& v)
{
    return l.wav ? wav_file(samples_le(v)) : encode(l, v);
}

// What a whole-sector output file holds for these samples.
std::string output_file(const layout& l, const std::vector<int>& v)
{
    const std::string data = encode(l, v);
    return l.wav ? wav_header44(static_cast<std::uint32_t>(data.size())) + data : data;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> map_samples(const std::vector<int>& v, const std::function<int(int)>& f)
{
    std::vector<int> out;
    out.reserve(v.size());
    for (const int s : v)
        out.push_back(f(s));
    return out;
}

int saturate(long long v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<int>(v);
}

// One sector whose first frame holds 10000 (bytes 0x10 0x27 in wav) and -3.
std::vector<int> sector_samples()
{
    std::vector<int> v = decode_le(sectors_le(1));
    v[0] = 10000;
    v[1] = -3;
    return v;
}

// Runs `args` in a scratch directory with the input file in.x and returns out.01.
std::string convert(const std::vector<std::string>& args, const std::string& input, cli_result* result = nullptr)
{
    const scratch_dir dir;
    write_file(dir.file("in.x"), input);
    const cli_result r = run_cli(concat(args, {"in.x", "out"}), {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(own_error_lines(r.err), "");
    if (result != nullptr)
        *result = r;
    return file_exists(dir.file("out.01")) ? read_file(dir.file("out.01")) : "(no output)";
}

// Every input layout to every output layout: without an arithmetic option the
// samples are only reordered; a scale of one half gives the halved values,
// and the first sample 10000 leaves as 5000.
TEST(ProcessCli, ScaleInEveryLayoutCombination)
{
    const std::vector<int> values = sector_samples();
    const std::vector<int> halved = map_samples(values, [](int v) { return v / 2; });
    struct variant {
        const char* name;
        std::vector<std::string> args;
        const std::vector<int>* expected;
    };
    const variant variants[] = {
        {"no option", {}, &values},
        {"neutral scales", {"--iscale", "100", "--fscale", "1.0"}, &values},
        {"iscale 50", {"--iscale", "50"}, &halved},
        {"fscale 0.5", {"--fscale", "0.5"}, &halved},
    };
    for (const layout& in : layouts)
        for (const layout& out : layouts)
            for (const variant& v : variants) {
                SCOPED_TRACE(std::string(in.name) + " -> " + out.name + ", " + v.name);
                const std::string got =
                    convert(concat(concat(in.in_args, out.out_args), v.args), input_file(in, values));
                EXPECT_EQ(got, output_file(out, *v.expected));
            }
    // The byte example: wav 0x10 0x27 leaves cdr as 0x13 0x88.
    const std::string got = convert({"--iscale", "50"}, wav_file(samples_le(values)));
    EXPECT_EQ(got.substr(0, 2), "\x13\x88");
}

// Saturating factors on 32767 and -32768 through each of the four loops of
// both scalers: nothing wraps around.
TEST(ProcessCli, ScalesSaturateAtTheExtremes)
{
    std::vector<int> values;
    for (int i = 0; i < 294; ++i)
        values.insert(values.end(), {32767, -32768, 16384, -16385, 1, -1, 0, 327});
    values.resize(sector / 2);
    struct factor {
        const char* option;
        const char* text;
        std::function<int(int)> expected;
    };
    const factor factors[] = {
        {"--iscale", "200", [](int v) { return saturate(v * 200LL / 100); }},
        {"--iscale", "-100", [](int v) { return saturate(-v); }},
        {"--iscale", "32767", [](int v) { return saturate(v * 32767LL / 100); }},
        {"--iscale", "-32768", [](int v) { return saturate(v * -32768LL / 100); }},
        {"--fscale", "2", [](int v) { return saturate(2LL * v); }},
        {"--fscale", "-1", [](int v) { return saturate(-v); }},
        {"--fscale", "32767.9", [](int v) { return saturate(std::llround(std::trunc(v * 32767.900390625))); }},
        {"--fscale", "-32768.9", [](int v) { return saturate(std::llround(std::trunc(v * -32768.8984375))); }},
    };
    // The four loops: orders kept (little, big) and exchanged (both ways).
    const std::pair<const layout*, const layout*> pairs[] = {
        {&layouts[0], &layouts[3]}, {&layouts[1], &layouts[2]}, {&layouts[0], &layouts[1]}, {&layouts[1], &layouts[0]}};
    for (const factor& f : factors)
        for (const auto& [in, out] : pairs) {
            SCOPED_TRACE(std::string(f.option) + " " + f.text + ", " + in->name + " -> " + out->name);
            const std::string got = convert(concat(concat(in->in_args, out->out_args), {f.option, f.text}),
                                            input_file(*in, values));
            EXPECT_EQ(got, output_file(*out, map_samples(values, f.expected)));
        }
}

TEST(ProcessCli, MonoStereo)
{
    std::vector<int> values = decode_le(sectors_le(1));
    values[0] = 256;
    values[1] = 768;
    const std::vector<int> input = values;
    std::vector<int> mean = values;
    for (std::size_t i = 0; i < mean.size(); i += 2)
        mean[i] = mean[i + 1] = (values[i] + values[i + 1]) / 2;  // truncates toward zero

    const std::string plain = convert({"--monostereo"}, wav_file(samples_le(input)));
    EXPECT_EQ(plain.substr(0, 4), std::string("\x02\x00\x02\x00", 4));
    EXPECT_EQ(plain, samples_be(mean));
    EXPECT_EQ(convert({"--monostereo", "--swapchannels"}, wav_file(samples_le(input))), plain);
    // Without the mix, the channel swap is visible.
    EXPECT_EQ(convert({"--swapchannels"}, wav_file(samples_le(input))), swap_frames(samples_be(input)));
}

// The gain of sector k of a track of `length` sectors, from the fade rule:
// fade-in steps (k+1)/(N+1) from the track's start, fade-out steps
// (length-k)/(N+1) over its last N sectors, multiplied where they overlap.
double track_gain(std::size_t k, std::size_t length, std::size_t fade_in, std::size_t fade_out, bool fades_out)
{
    const double in = k < fade_in ? static_cast<double>(k + 1) / static_cast<double>(fade_in + 1) : 1.0;
    const double out = fades_out && k + fade_out >= length
                           ? static_cast<double>(length - k) / static_cast<double>(fade_out + 1)
                           : 1.0;
    return in * out;
}

std::vector<int> faded(const std::vector<int>& sector_values, double gain)
{
    return map_samples(sector_values, [gain](int v) { return static_cast<int>(v * gain); });
}

struct track_plan {
    std::size_t start;   // first input sector
    std::size_t length;  // sectors
    bool fades_out;
};

// Tracks cut at cut numbers, each faded in and out by itself.
TEST(ProcessCli, FadesAcrossTracks)
{
    struct fade_row {
        const char* name;
        std::vector<std::string> args;
        std::size_t input_sectors;
        std::size_t fade_in;
        std::size_t fade_out;
        std::vector<track_plan> tracks;
    };
    const fade_row rows[] = {
        // Overlap in both tracks; the third track is exactly as long as the
        // fade-out and gets none, its first sector being tested against the
        // end of the track before it.
        {"fade-in 2, fade-out 3", {"--fadein", "2", "--fadeout", "3", "--cut", "1", "5", "9", "12"}, 13, 2, 3,
         {{1, 4, true}, {5, 4, true}, {9, 3, false}}},
        // A first track as long as its fade-out fades out from its first sector.
        {"first track as long as the fade-out", {"--fadeout", "3", "--cut", "0", "3", "7"}, 8, 0, 3,
         {{0, 3, true}, {3, 4, true}}},
        // The fade-in of the first track is cut short; the next one starts over.
        {"track shorter than its fade-in", {"--fadein", "3", "--cut", "0", "2", "6"}, 6, 3, 0,
         {{0, 2, false}, {2, 4, false}}},
        {"fade-out longer than a track", {"--fadeout", "3", "--cut", "0", "2", "6"}, 6, 0, 3,
         {{0, 2, false}, {2, 4, true}}},
    };
    for (const fade_row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = sectors_le(row.input_sectors);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(input));
        const cli_result r = run_cli(concat({"--outfile", "t", "--infile", "in.wav"}, row.args), {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        for (std::size_t t = 0; t < row.tracks.size(); ++t) {
            const track_plan& plan = row.tracks[t];
            SCOPED_TRACE("track " + std::to_string(t + 1));
            std::string expected;
            for (std::size_t k = 0; k < plan.length; ++k) {
                const std::vector<int> values = decode_le(input.substr((plan.start + k) * sector, sector));
                expected += samples_be(
                    faded(values, track_gain(k, plan.length, row.fade_in, row.fade_out, plan.fades_out)));
            }
            const std::string name = dir.file("t.0" + std::to_string(t + 1));
            ASSERT_TRUE(file_exists(name));
            EXPECT_EQ(read_file(name), expected);
        }
        EXPECT_FALSE(file_exists(dir.file("t.0" + std::to_string(row.tracks.size() + 1))));
    }
}

// Without cut numbers the fade-out ends with the input; a short last chunk
// takes a whole step, and cdr input and output are faded on their true values.
TEST(ProcessCli, FadeOutOfTheWholeInput)
{
    const std::string input = sectors_le(5) + pattern_le(294);  // 5 sectors and 1176 bytes
    const std::size_t length = 6;
    for (const layout* l : {&layouts[0], &layouts[1]}) {
        SCOPED_TRACE(l->name);
        const std::string stored = l->wav ? wav_file(input) : swap_bytes(input);
        std::string expected;
        for (std::size_t k = 0; k < length; ++k) {
            const std::vector<int> values = decode_le(input.substr(k * sector, sector));
            expected += encode(*l, faded(values, track_gain(k, length, 2, 3, true)));
        }
        if (!l->wav)
            expected += std::string(1176, '\0');  // cdr padding
        cli_result r;
        const std::string got =
            convert(concat(concat(l->in_args, l->out_args), {"--fadein", "2", "--fadeout", "3"}), stored, &r);
        EXPECT_EQ(got, l->wav ? wav_header44(static_cast<std::uint32_t>(expected.size())) + expected : expected);
    }
}

// A fade-out without cutting needs to know where the input ends.
// On a pipe the end of the input is not known before it comes: the fade-out
// is held back and gives the bytes a sized file gives.
TEST(ProcessCli, FadeOutOnAnUnsizedInputEqualsTheSizedOne)
{
    struct row {
        const char* name;
        std::size_t bytes;            // of input
        std::vector<std::string> more; // cut numbers or other options
    };
    const row rows[] = {
        {"whole input", 4 * sector, {}},
        {"partial last sector", 6 * sector + 1000, {}},
        {"shorter than the fade-out", 1 * sector + 8, {}},
        {"with a fade-in", 9 * sector, {"--fadein", "4"}},
        {"one cut to the end", 9 * sector + 4, {"--cut", "2", "0"}},
        {"last track to the end", 12 * sector, {"--cut", "0", "5", "0"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string input = sectors_le(r.bytes / sector + 1).substr(0, r.bytes);
        std::vector<std::string> args = {"--inraw", "-i", "--toraw", "-o", "--fadeout", "3"};
        const bool tracks = r.more.size() == 4;
        if (tracks)
            args = concat({"-w", "t"}, args);
        args = concat(args, r.more);
        const scratch_dir file_dir;
        const scratch_dir pipe_dir;
        const cli_result sized = run_cli(args, {.in = input_mode::file, .input = input, .cwd = file_dir.path()});
        const cli_result piped = run_cli(args, {.in = input_mode::pipe, .input = input, .cwd = pipe_dir.path()});
        ASSERT_EQ(sized.status, 0) << sized.err;
        ASSERT_EQ(piped.status, 0) << piped.err;
        if (tracks) {
            for (const char* name : {"t.01", "t.02"})
                EXPECT_TRUE(same_bytes(read_file(pipe_dir.file(name)), read_file(file_dir.file(name)))) << name;
        } else {
            EXPECT_TRUE(same_bytes(piped.out, sized.out));
        }
    }

    // The last three sectors of four: gains 3/4, 2/4, 1/4, computed here.
    const std::string input = sectors_le(4);
    std::string expected = input.substr(0, sector);
    for (std::size_t k = 1; k < 4; ++k)
        expected += samples_le(faded(decode_le(input.substr(k * sector, sector)), static_cast<double>(4 - k) / 4));
    const cli_result r =
        run_cli({"--inraw", "-i", "--toraw", "-o", "--fadeout", "3"}, {.in = input_mode::pipe, .input = input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(r.out, expected));

    const cli_result refused =
        run_cli({"--inraw", "--fadeout", "10.1s"}, {.in = input_mode::pipe, .input = input});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(own_error_lines(refused.err),
              "tracksaw: error: can't fade out over more than 10 s when input size can't be determined\n"
              "Use -h or -u or --usage for usage, or --help for more help\n");
    EXPECT_EQ(refused.out, "");
}

TEST(ProcessCli, ScaleFactorsOutOfRange)
{
    const std::string usage_hint = "Use -h or -u or --usage for usage, or --help for more help\n";
    const std::string range = "tracksaw: error: scale factor out of range\n" + usage_hint;
    struct row {
        std::vector<std::string> args;
        std::string error;
    };
    const row rows[] = {
        {{"--iscale", "32768"}, range},
        {{"--iscale", "-32769"}, range},
        {{"--iscale", "4294967296"}, range},
        {{"--iscale", "99999999999999999999"}, range},
        {{"--fscale", "32768"}, range},
        {{"--fscale", "-32769"}, range},
        // Rounded to single precision first: 32768.
        {{"--fscale", "32767.9999"}, range},
        {{"--fscale", "1e10"}, range},
        {{"--fscale", "nan"}, range},
        {{"--fscale", "-nan"}, range},
        {{"--fscale", "inf"}, range},
        {{"--fscale", "-inf"}, range},
        {{"--iscale", "50", "--fscale", "nan"}, range},
        {{"--fscale", "abc"}, "tracksaw: error: with floating point number (syntax): abc\n" + usage_hint},
        {{"--iscale", "abc"}, "tracksaw: error: with number (syntax): abc\n" + usage_hint},
    };
    for (const row& r : rows) {
        std::string trace;
        for (const std::string& a : r.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        const cli_result res = run_cli(concat({"--inraw"}, r.args), {.in = input_mode::pipe, .input = sectors_le(1)});
        EXPECT_EQ(res.status, 2);
        EXPECT_EQ(own_error_lines(res.err), r.error);
        EXPECT_EQ(res.out, "");
    }
    // The limits themselves are accepted.
    const std::vector<std::vector<std::string>> accepted = {
        {"--iscale", "32767"}, {"--iscale", "-32768"}, {"--fscale", "32767.9"}, {"--fscale", "-32768.9"},
        {"--fscale", "32767.999"}};
    for (const auto& args : accepted) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const cli_result res =
            run_cli(concat({"--inraw", "--toraw"}, args), {.in = input_mode::pipe, .input = sectors_le(1)});
        EXPECT_EQ(res.status, 0) << res.err;
        EXPECT_EQ(res.out.size(), sector);
    }
}

}  // namespace
