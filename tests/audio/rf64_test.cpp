/*
 * Builds RF64 and BW64 files in memory and checks that the program decodes them to the expected
 * little-endian samples or refuses them with an exact error line. The builders nest: chunks go
 * into a frame whose ds64 chunk carries the 64-bit sizes, while the 32-bit fields hold 0xFFFFFFFF.
 * The hand-built files share one run of samples, so an expected output is that run or a slice of
 * it. One test times a large size table, and the last compares with ffmpeg's own decoding.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

std::string le64(std::uint64_t v)
{
    return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32));
}

// Bytes 20 to 35 of the 44-byte header are the fmt body; its id and size are left out because
// riff_chunk puts its own in front.
const std::string fmt = riff_chunk("fmt ", wav_header44(0).substr(20, 16));
const std::string audio = sectors_le(3) + pattern_le(100);  // 3 sectors and 400 bytes
const std::uint64_t audio_size = audio.size();

// `id` goes into the table as it is, so it has to be four bytes long; with the 8-byte size an
// entry takes 12 bytes.
struct ds64_entry {
    std::string id;
    std::uint64_t size;
};

// An RF64 (or BW64) file: the ds64 chunk with the 64-bit sizes right after
// WAVE, then `chunks`; the 32-bit sizes that the ds64 chunk stands for are
// 0xFFFFFFFF.
std::string rf64(const std::string& frame, std::uint64_t data_size, const std::string& chunks,
                 const std::vector<ds64_entry>& table = {})
{
    // Fixed part of 28 bytes: a RIFF size left at 0, the data size, the count of 4-byte stereo
    // samples and the number of table entries.
    std::string ds64 = le64(0) + le64(data_size) + le64(data_size / 4) + le32(static_cast<std::uint32_t>(table.size()));
    for (const ds64_entry& e : table)
        ds64 += e.id + le64(e.size);
    return frame + le32(0xFFFFFFFF) + "WAVE" + riff_chunk("ds64", ds64) + chunks;
}

std::string big_data(const std::string& samples)
{
    return "data" + le32(0xFFFFFFFF) + samples;
}

struct rf64_row {
    const char* name;
    std::string file;
    std::string audio;  // what the raw little-endian output holds
};

TEST(Rf64Input, ReadLikeRiffThroughTheirDs64Sizes)
{
    // A chunk that stands in the ds64 table: its true size is there.
    const std::string junk(40, 'J');
    // Sizes that disagree show which one is used: 2 * 2352 is 4704 of the 7456 bytes written, and
    // 2352 in the data chunk wins over 999999 in ds64. In the last row, skipping 2 bytes instead
    // of 40 would leave the reader among the J bytes.
    const rf64_row rows[] = {
        {"RF64", rf64("RF64", audio_size, fmt + big_data(audio)), audio},
        {"BW64 with chunks before the data",
         rf64("BW64", audio_size, riff_chunk("bext", std::string(602, 'b')) + fmt + riff_chunk("LIST", "INFOabcd") +
                                      big_data(audio)),
         audio},
        {"data size ends the samples, a chunk follows",
         rf64("RF64", 2 * 2352, fmt + big_data(audio) + riff_chunk("id3 ", "tags")), audio.substr(0, 2 * 2352)},
        {"ds64 data size 0 reads to the end", rf64("RF64", 0, fmt + big_data(audio)), audio},
        {"a 32-bit data size is taken as it stands",
         rf64("RF64", 999999, fmt + "data" + le32(2352) + audio), audio.substr(0, 2352)},
        {"a chunk sized by the table is skipped whole",
         rf64("RF64", audio_size, "junk" + le32(0xFFFFFFFF) + junk + fmt + big_data(audio), {{"junk", junk.size()}}),
         audio},
        {"the first size of a name in the table counts",
         rf64("RF64", audio_size, "junk" + le32(0xFFFFFFFF) + junk + fmt + big_data(audio),
              {{"LIST", 4}, {"junk", junk.size()}, {"junk", 2}}),
         audio},
    };
    for (const rf64_row& row : rows) {
        for (const input_mode how : {input_mode::file, input_mode::pipe}) {
            SCOPED_TRACE(std::string(row.name) + (how == input_mode::pipe ? ", pipe" : ", file"));
            const cli_result r =
                run_cli({"--toraw", "-o", "--quiet"}, {.in = how, .input = row.file, .out = output_mode::file});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(same_bytes(r.out, row.audio));
        }
    }
}

TEST(Rf64Input, SizeProbeAndNegativeCutNumbers)
{
    const scratch_dir dir;
    write_file(dir.file("in.wav"), rf64("RF64", audio_size, fmt + big_data(audio) + riff_chunk("id3 ", "tags")));
    // 7456 bytes are reported as 3 whole sectors, yet -1 begins at byte 7056: the partial fourth
    // sector counts when cutting from the end, and its 400 bytes are the output. The chunk after
    // the samples must add to neither.
    const cli_result r = run_cli({"--toraw", "-o", "-r", "in.wav", "--cut", "--", "-1", "0"}, {.out = output_mode::file, .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Input data size:    " + std::to_string(audio_size) + " b = 3 C"), std::string::npos) << r.err;
    EXPECT_TRUE(same_bytes(r.out, audio.substr(3 * 2352)));
}

TEST(Rf64Input, MissingOrShortDs64IsRefusedBeforeAnyOutput)
{
    const std::string no_ds64 = "RF64" + le32(0xFFFFFFFF) + "WAVE" + fmt + big_data(audio);
    // A body of 16 bytes, short of the 28 that the fixed part takes.
    const std::string short_ds64 = "BW64" + le32(0xFFFFFFFF) + "WAVE" + riff_chunk("ds64", le64(0) + le64(4)) + fmt +
                                   big_data(audio);
    // 12 bytes of frame and 8 of chunk header leave 10 of the body.
    const std::string cut_inside = rf64("RF64", audio_size, fmt).substr(0, 30);
    // An odd size of 0xFFFFFFFF padded does not fit the 32-bit field.
    std::string wrapping = rf64("RF64", audio_size, fmt + big_data(audio));
    // Offset 16 is the ds64 chunk's size, after the 12-byte frame and the id. Adding the pad byte
    // in 32 bits would wrap it to 0.
    wrapping.replace(16, 4, le32(0xFFFFFFFF));
    std::vector<ds64_entry> many_names;
    // The bound is inclusive: 524289 entries, one past the limit. The three low bytes of i keep
    // the names distinct.
    for (std::uint32_t i = 0; i <= 524288; ++i)
        many_names.push_back({"n" + le32(i).substr(0, 3), 2});
    const std::pair<std::string, std::string> rows[] = {
        {no_ds64, "tracksaw: error: RF64 header: no ds64 chunk after WAVE\n"},
        {short_ds64, "tracksaw: error: BW64 header: ds64 chunk too short\n"},
        {cut_inside, "tracksaw: error: RF64 header: ds64 chunk too short\n"},
        {wrapping, "tracksaw: error: RF64 header: ds64 chunk too short\n"},
        {rf64("RF64", audio_size, fmt + big_data(audio), many_names),
         "tracksaw: error: RF64 header: ds64 table names more than 524288 chunks\n"},
    };
    for (const auto& [file, error] : rows) {
        SCOPED_TRACE(error);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), file);
        const cli_result r = run_cli({"in.wav", "out"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(own_error_lines(r.err), error);
        EXPECT_FALSE(file_exists(dir.file("out.01")));
    }
}

// Each chunk's size looked up in a table of 100000 names, the chunks in the
// opposite order: the time is printed, never asserted.
TEST(Rf64Input, LargeTableAndManyChunksItSizes)
{
    constexpr std::uint32_t names = 100000;
    const auto name = [](std::uint32_t i) { return "k" + le32(i).substr(0, 3); };
    std::vector<ds64_entry> table;
    for (std::uint32_t i = 0; i < names; ++i)
        table.push_back({name(i), 2});
    std::string chunks;
    // The first chunk has the last name in the table, so searching from the front for each chunk
    // would take about 5 billion comparisons in all.
    for (std::uint32_t j = 0; j < names; ++j)
        chunks += name(names - 1 - j) + le32(0xFFFFFFFF) + "cc";
    const scratch_dir dir;
    write_file(dir.file("in.wav"), rf64("RF64", audio_size, chunks + fmt + big_data(audio), table));

    // Covers the whole program run, but not the building of the input.
    const auto start = std::chrono::steady_clock::now();
    const cli_result r = run_cli({"--toraw", "-o", "--quiet", "in.wav"}, {.out = output_mode::file, .cwd = dir.path()});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(r.out, audio));
    std::printf("RF64 with a ds64 table of %u names and %u chunks sized by it: %.3f s\n", names, names, took.count());
    RecordProperty("seconds", std::to_string(took.count()));
}

// ffmpeg writes RF64 with -rf64 always: to a file with its true sizes, to a
// pipe with all ds64 sizes 0.
TEST(Rf64Input, FfmpegFilesAndPipesDecodeAsFfmpegDecodesThem)
{
    if (!have_program("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    const scratch_dir dir;
    const std::string make = "cd " + dir.path() +
                             " && ffmpeg -v error -f lavfi -i 'sine=frequency=997:duration=0.7,aformat=channel_layouts=stereo' "
                             "-ar 44100 -c:a pcm_s16le";
    ASSERT_EQ(run_shell(make + " -rf64 always in.wav"), 0);
    // ffmpeg treats pipe:1 as unseekable even though the shell sends it to a file, so it cannot go
    // back to fill in the sizes.
    ASSERT_EQ(run_shell(make + " -rf64 always -f wav pipe:1 > piped.wav"), 0);
    ASSERT_EQ(run_shell("cd " + dir.path() + " && ffmpeg -v error -i in.wav -f s16le -c:a pcm_s16le ref.raw"), 0);
    const std::string reference = read_file(dir.file("ref.raw"));
    ASSERT_FALSE(reference.empty());
    const std::string file = read_file(dir.file("in.wav"));
    // Without this check a plain RIFF file would pass the test too.
    ASSERT_EQ(file.substr(0, 4), "RF64");
    const std::string piped = read_file(dir.file("piped.wav"));
    ASSERT_EQ(piped.substr(0, 4), "RF64");

    // The names tell how ffmpeg wrote the bytes; the program gets both through a pipe.
    for (const auto& [name, bytes] : {std::pair{"file", file}, std::pair{"pipe", piped}}) {
        SCOPED_TRACE(name);
        const cli_result r =
            run_cli({"--toraw", "-o", "--quiet"}, {.in = input_mode::pipe, .input = bytes, .out = output_mode::file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(r.out, reference));
    }
}

}  // namespace
