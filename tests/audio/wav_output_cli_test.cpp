#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

const std::string streaming_notice = "Output cannot seek: wav header sizes set to 4294967295\n";

// A canonical header whose sizes are both 0xFFFFFFFF, as readers take "to the end".
std::string streaming_header()
{
    std::string h = wav_header44(0);
    h.replace(4, 4, le32(0xFFFFFFFF));
    h.replace(40, 4, le32(0xFFFFFFFF));
    return h;
}

struct pipe_row {
    const char* name;
    std::vector<std::string> args;
    input_mode in;
    std::string expected;  // the whole output
    bool notice;           // the streaming-sizes message
};

// Standard output is a pipe: one header, up front, with the sizes when the
// input's size tells them.
TEST(WavOutput, ToAPipeGetsOneHeaderWithKnownOrStreamingSizes)
{
    const std::string le = sectors_le(4) + pattern_le(3);  // 4 sectors and 12 bytes
    const std::string wav = wav_file(le);
    const std::string silence(2 * 2352, '\0');
    const pipe_row rows[] = {
        {"sized input", {"--towav"}, input_mode::file, wav, false},
        {"sized input with silence", {"--towav", "--ss", "1", "--es", "1"}, input_mode::file,
         wav_file(silence.substr(0, 2352) + le + silence.substr(0, 2352)), false},
        {"one cut of a sized input", {"--towav", "--cut", "1", "3"}, input_mode::file,
         wav_file(le.substr(2352, 2 * 2352)), false},
        {"a cut past the end", {"--towav", "--cut", "3", "9"}, input_mode::file, wav_file(le.substr(3 * 2352)), false},
        {"unsized input", {"--towav"}, input_mode::pipe, streaming_header() + le, true},
        {"one cut of an unsized input", {"--towav", "--cut", "1", "3"}, input_mode::pipe,
         streaming_header() + le.substr(2352, 2 * 2352), true},
    };
    for (const pipe_row& row : rows) {
        SCOPED_TRACE(row.name);
        const cli_result r = run_cli(row.args, {.in = row.in, .input = wav, .out = output_mode::pipe});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(same_bytes(r.out, row.expected));
        const std::string messages = run_messages(r.err);
        EXPECT_EQ(messages.find(streaming_notice) != std::string::npos, row.notice) << messages;
        if (row.notice) {
            const std::size_t at = messages.find(streaming_notice);
            EXPECT_EQ(messages.substr(at + streaming_notice.size(), 12), "Wrote bytes:") << "said when the track opens";
        }
    }
}

// Peers read such a stream as the program wrote it.
TEST(WavOutput, PeersReadAStreamedWav)
{
    const std::string le = sectors_le(6);
    const std::string wav = wav_file(le);
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav);
    // A redirected file gives the header its sizes; a pipe gives streaming sizes.
    for (const char* feed : {"< in.wav", "cat in.wav |"}) {
        SCOPED_TRACE(feed);
        const std::string ts = "'" TRACKSAW_BINARY "' --towav --quiet";
        const std::string run = "cd " + dir.path() + " && " +
                                (feed[0] == '<' ? ts + " " + feed : std::string(feed) + " " + ts) + " | ";
        if (have_program("sox")) {
            // sox warns of a premature end on streaming sizes; the samples are what counts.
            ASSERT_EQ(run_shell(run + "sox -t wav - -t raw -e signed -b 16 -L out_sox.raw 2>/dev/null"), 0);
            EXPECT_TRUE(same_bytes(read_file(dir.file("out_sox.raw")), le));
        }
        if (have_program("ffmpeg")) {
            ASSERT_EQ(run_shell(run + "ffmpeg -v error -y -f wav -i pipe:0 -f s16le -c:a pcm_s16le out_ff.raw"), 0);
            EXPECT_TRUE(same_bytes(read_file(dir.file("out_ff.raw")), le));
        }
    }
    if (!have_program("sox") && !have_program("ffmpeg"))
        GTEST_SKIP() << "neither sox nor ffmpeg installed";
}

// The header belongs at the start of this run's output, wherever that lies
// in the file, and what follows is written behind the output.
TEST(WavOutput, HeaderRewriteLandsWhereThisRunsOutputBegan)
{
    const scratch_dir dir;
    const std::string a = sectors_le(2);
    const std::string b = sectors_le(3).substr(2352);
    write_file(dir.file("a.wav"), wav_file(a));
    write_file(dir.file("b.wav"), wav_file(b));
    const std::string ts = "'" TRACKSAW_BINARY "' --towav --quiet";
    ASSERT_EQ(run_shell("cd " + dir.path() + " && { printf PREFIX; " + ts + " < a.wav; printf END; } > f"), 0);
    EXPECT_TRUE(same_bytes(read_file(dir.file("f")), "PREFIX" + wav_file(a) + "END"));
    ASSERT_EQ(run_shell("cd " + dir.path() + " && { " + ts + " < a.wav; " + ts + " < b.wav; } > g"), 0);
    EXPECT_TRUE(same_bytes(read_file(dir.file("g")), wav_file(a) + wav_file(b)));

    // Appending: every write lands at the end, so no rewrite is attempted.
    write_file(dir.file("h"), "OLD");
    std::string err;
    ASSERT_EQ(run_shell("cd " + dir.path() + " && " + TRACKSAW_BINARY " --towav < a.wav >> h 2> err"), 0);
    EXPECT_TRUE(same_bytes(read_file(dir.file("h")), "OLD" + wav_file(a)));
    EXPECT_EQ(read_file(dir.file("err")).find("Output cannot seek"), std::string::npos)
        << "the input's size gives the header its sizes";
}

}  // namespace
