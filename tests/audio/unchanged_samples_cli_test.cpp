// Runs whose samples leave as they came: from a regular file the output may
// take them straight from the file, which must give the bytes of a plain
// read and write into every kind of output, also where such a copy is refused.
// And output written in whole pages, the rest of each block held back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/same_bytes.h"

namespace {

constexpr std::size_t sector = 2352;

std::vector<std::string> shell_prefix(const std::string& setup)
{
    return {"/bin/sh", "-c", setup + " exec \"$0\" \"$@\""};
}

// 70 sectors (more than one block of input) and 1002 bytes, of which the
// last 2 are no whole frame.
std::string odd_length_input()
{
    return sectors_le(70) + pattern_le(251).substr(0, 1002);
}

TEST(UnchangedSamples, EveryKindOfOutputGetsTheSameBytes)
{
    const scratch_dir dir;
    const std::string data = odd_length_input();
    write_file(dir.file("in.raw"), data);
    const std::string expected = data.substr(0, data.size() - 2);
    const std::vector<std::string> args = {"--quiet", "--inraw", "-i", "--toraw", "-o", "in.raw"};
    struct row {
        const char* name;
        output_mode out;
    };
    for (const row& row : {row{"pipe", output_mode::pipe}, row{"regular file", output_mode::file}}) {
        SCOPED_TRACE(row.name);
        const cli_result r = run_cli(args, {.out = row.out, .cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(r.out, expected));
    }
    {
        SCOPED_TRACE("named file");
        std::vector<std::string> named = args;
        named.push_back("out");
        const cli_result r = run_cli(named, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file("out.01")), expected));
    }
    {
        // An appending descriptor, which the kernel will not copy into.
        SCOPED_TRACE("appended file");
        write_file(dir.file("log"), "before\n");
        const cli_result r = run_cli(args, {.cwd = dir.path(), .prefix = shell_prefix("exec >>log;")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file("log")), "before\n" + expected));
    }
}

// Tracks cut from a named wav file against the same from a pipe, and both
// against slices of the input; silence around each and a trailing chunk
// after the data that is not audio.
TEST(UnchangedSamples, WavTracksFromAFileEqualThoseFromAPipe)
{
    const std::string data = sectors_le(130);
    const std::string file = wav_file(data) + riff_chunk("LIST", "not audio at all");
    const std::vector<std::string> cut = {"--towav", "--startsilence", "1C", "--cut", "0", "7", "100", "0"};
    const std::vector<std::pair<std::size_t, std::size_t>> slices = {{0, 7}, {7, 100}, {100, 130}};
    const std::string silence(sector, '\0');
    const auto expected_track = [&](std::size_t i) {
        const std::string audio = data.substr(slices[i].first * sector, (slices[i].second - slices[i].first) * sector);
        return wav_header44(static_cast<std::uint32_t>(sector + audio.size())) + silence + audio;
    };
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named file" : "pipe");
        const scratch_dir dir;
        write_file(dir.file("in.wav"), file);
        std::vector<std::string> args = {"-w", "t"};
        if (named)
            args.insert(args.end(), {"-r", "in.wav"});
        args.insert(args.end(), cut.begin(), cut.end());
        const cli_result r = run_cli(args, {.in = named ? input_mode::null_device : input_mode::pipe,
                                            .input = named ? "" : file,
                                            .cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_TRUE(same_bytes(read_file(dir.file("t.0" + std::to_string(i + 1))), expected_track(i)));
        }
    }
}

// Many blocks of changed samples behind a header and a start silence, so that
// no block ends on a page of the output; the last track ends mid-page.
TEST(PagedOutput, EveryByteInPlaceInEveryKindOfOutput)
{
    const scratch_dir dir;
    const std::string data = sectors_le(300) + pattern_le(100);
    write_file(dir.file("in.raw"), data);
    const std::string silence(sector, '\0');
    const std::string swapped = swap_bytes(data);
    // Read big endian, written little: the samples are exchanged on the way.
    const std::vector<std::string> args = {"--quiet", "--inraw", "-I", "--towav", "--ss", "1C", "in.raw"};
    const std::string expected = wav_header44(static_cast<std::uint32_t>(sector + data.size())) + silence + swapped;
    for (const output_mode out : {output_mode::pipe, output_mode::file}) {
        SCOPED_TRACE(out == output_mode::pipe ? "pipe" : "regular file");
        const cli_result r = run_cli(args, {.out = out, .cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(r.out, expected));
    }
    std::vector<std::string> cut = {"--quiet", "--inraw", "-i", "--tocdr", "--ss", "1C", "-r", "in.raw", "-w", "t",
                                    "--cut", "0", "77", "0"};
    const cli_result r = run_cli(cut, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string tail = swapped.substr(77 * sector);
    const std::string padding(sector - tail.size() % sector, '\0');
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), silence + swapped.substr(0, 77 * sector)));
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.02")), silence + tail + padding));
}

// Changed samples over many blocks into a file where this run's output
// starts after bytes written before it, a few bytes past a page: each write
// must land where the one before it ended, the wav header where the run began.
TEST(PagedOutput, OutputBehindEarlierBytesOverManyBlocks)
{
    const scratch_dir dir;
    const std::string data = sectors_le(900) + pattern_le(100);
    write_file(dir.file("in.raw"), data);
    const std::string swapped = swap_bytes(data);
    const std::string before = "written before\n";
    struct row {
        const char* name;
        const char* redirect;
        std::vector<std::string> format;
        std::string audio;
    };
    const std::string header = wav_header44(static_cast<std::uint32_t>(data.size()));
    // Read big endian, written little.
    const std::vector<std::string> raw = {"--toraw", "-o"};
    for (const row& row : {row{"raw, truncated file", ">", raw, swapped},
                           row{"raw, appending file", ">>", raw, swapped},
                           row{"wav, truncated file", ">", {"--towav"}, header + swapped}}) {
        SCOPED_TRACE(row.name);
        write_file(dir.file("log"), "");
        const std::string setup = std::string("exec ") + row.redirect + "log; printf 'written before\\n';";
        std::vector<std::string> args = {"--quiet", "--inraw", "-I"};
        args.insert(args.end(), row.format.begin(), row.format.end());
        args.push_back("in.raw");
        const cli_result r = run_cli(args, {.cwd = dir.path(), .prefix = shell_prefix(setup)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(read_file(dir.file("log")), before + row.audio));
    }
}

}  // namespace
