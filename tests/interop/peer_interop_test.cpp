// Agreement with independent audio tools, both ways: wav files as sox and
// ffmpeg write them decode to the samples those tools decode themselves, and
// every format this program writes is read back by them sample for sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/same_bytes.h"

namespace {

// Compares the program with sox and ffmpeg over one generated block of samples. In one direction
// check_peer_written has a peer write a wav file, feeds it to the program by name, by redirection
// and by pipe, and holds the output against what the peers decode. In the other, check_read_back
// runs the program on the rows of written_tracks and has one peer decode the track. Little-endian
// samples are the common form, and sox_decode and ffmpeg_decode build the commands that produce
// them. A missing tool skips its tests.
constexpr std::size_t sector = 2352;

/// Runs a shell command in `dir`; its standard error is kept in `err`.
int tool(const scratch_dir& dir, const std::string& command, std::string* err = nullptr)
{
    const std::string err_file = dir.file("tool.err");
    // The braces make the redirection cover the whole command, including the first part of a
    // pipeline such as those that write in.wav through cat.
    const int status = run_shell("cd " + dir.path() + " && { " + command + "; } 2>" + err_file);
    if (err != nullptr)
        *err = read_file(err_file);
    return status;
}

std::string zeros(std::size_t n)
{
    return std::string(n, '\0');
}

std::size_t pad_to_sector(std::size_t n)
{
    // The outer remainder gives 0 instead of a full sector for lengths that already fit. The 7644
    // bytes of the source leave 588 over, so 1764 are added to reach 9408, four sectors.
    return (sector - n % sector) % sector;
}

std::uint32_t le32_at(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    // Goes from the highest byte down, so 78 56 34 12 gives 0x12345678. The cast keeps a byte of
    // 0x80 or more from being sign-extended over the bits already gathered. Four bytes must exist
    // from `at` on.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// Three sectors and a quarter: a partial last sector shows padding and the
// end of trusted data.
std::string source_samples()
{
    // 588 stereo frames of 4 bytes make one sector of 2352 bytes, so this is 1911 frames or 7644
    // bytes.
    return pattern_le(3 * 588 + 147);
}

const char* const raw_in = "-t raw -r 44100 -c 2 -e signed -b 16 -L";
const char* const raw_out = "-t raw -e signed -b 16 -L";

/// How a peer decodes a file to little-endian samples, by its format.
std::string sox_decode(const std::string& format, const std::string& in, const std::string& out)
{
    // Stays empty for wav, whose header gives the rate, channels and width; headerless data needs
    // them spelled out.
    std::string type;
    if (format == "cdr")
        type = "-t cdr ";
    else if (format == "raw big")
        type = "-t raw -r 44100 -c 2 -e signed -b 16 -B ";
    else if (format == "raw little")
        type = "-t raw -r 44100 -c 2 -e signed -b 16 -L ";
    return "sox " + type + in + " " + raw_out + " " + out;
}

std::string ffmpeg_decode(const std::string& format, const std::string& in, const std::string& out)
{
    std::string type;
    if (format == "cdr" || format == "raw big")
        type = "-f s16be -ar 44100 -ac 2 ";
    else if (format == "raw little")
        type = "-f s16le -ar 44100 -ac 2 ";
    // The error level keeps ordinary messages off standard error, which lets check_read_back
    // expect it to be empty. -nostdin keeps ffmpeg from reading the test's own input.
    return "ffmpeg -nostdin -v error -y " + type + "-i " + in + " -f s16le " + out;
}

struct peer_written {
    std::string name;
    std::string command;  // writes in.wav from src.raw
    std::string chunk;    // a chunk id the file must hold before its data, or ""
    bool trailing = false;  // the file must hold a chunk after its data
};

// A fresh directory for each row keeps files of an earlier row from being taken for new output. A
// failed ASSERT leaves this function, so the rows after it do not run.
void check_peer_written(const std::string& writer, const std::vector<peer_written>& rows)
{
    const std::string src = source_samples();
    for (const peer_written& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("src.raw"), src);
        std::string err;
        ASSERT_EQ(tool(dir, row.command, &err), 0) << err;
        const std::string wav = read_file(dir.file("in.wav"));
        ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
        const std::size_t data = wav.find("data");
        ASSERT_NE(data, std::string::npos);
        if (!row.chunk.empty()) {
            const std::size_t chunk = wav.find(row.chunk);
            EXPECT_TRUE(chunk != std::string::npos && chunk < data) << "fixture lacks " << row.chunk;
        }
        if (row.trailing) {
            // The chunk's id and size take 8 bytes before the samples, so a file that goes on past
            // this sum holds something after them.
            EXPECT_GT(wav.size(), data + 8 + src.size()) << "fixture lacks a chunk after the data";
        }

        // What the peers themselves decode; each must be the source too.
        std::vector<std::pair<std::string, std::string>> references;
        // The calling tests skip when the writer is not installed, so at least one peer is found
        // here and the comparisons below have something to compare with.
        if (have_program("sox")) {
            ASSERT_EQ(tool(dir, sox_decode("wav", "in.wav", "sox.raw"), &err), 0) << err;
            references.emplace_back("sox", read_file(dir.file("sox.raw")));
        }
        if (have_program("ffmpeg")) {
            ASSERT_EQ(tool(dir, ffmpeg_decode("wav", "in.wav", "ffmpeg.raw"), &err), 0) << err;
            references.emplace_back("ffmpeg", read_file(dir.file("ffmpeg.raw")));
        }
        for (const auto& [peer, samples] : references) {
            SCOPED_TRACE(peer + " decoding " + writer + "'s file");
            EXPECT_TRUE(same_bytes(samples, src));
        }

        struct way {
            const char* name;
            input_mode in;
            std::vector<std::string> args;
        };
        const std::vector<way> ways = {
            {"named file", input_mode::null_device, {"in.wav"}},
            {"redirected file", input_mode::file, {}},
            {"pipe", input_mode::pipe, {}},
        };
        for (const way& w : ways) {
            SCOPED_TRACE(w.name);
            const std::string input = w.in == input_mode::null_device ? std::string() : wav;
            std::vector<std::string> to_raw = w.args;
            to_raw.insert(to_raw.end(), {"--toraw", "-o"});
            const cli_result raw = run_cli(to_raw, {.in = w.in, .input = input, .cwd = dir.path()});
            ASSERT_EQ(raw.status, 0) << raw.err;
            // Exit status 0 alone would not show that the program complained about the format or
            // about an extra chunk such as LIST.
            EXPECT_EQ(raw.err.find("Can only handle"), std::string::npos) << raw.err;
            EXPECT_EQ(raw.err.find("Ignoring unrecognised"), std::string::npos) << raw.err;
            const cli_result cdr = run_cli(w.args, {.in = w.in, .input = input, .cwd = dir.path()});
            ASSERT_EQ(cdr.status, 0) << cdr.err;
            for (const auto& [peer, samples] : references) {
                SCOPED_TRACE(peer);
                EXPECT_TRUE(same_bytes(raw.out, samples));
                // Without --toraw the output is cdr: the same samples with their bytes swapped to
                // big-endian, then zeros up to a whole sector, 9408 bytes for the 7644 of the
                // source.
                EXPECT_TRUE(same_bytes(cdr.out, swap_bytes(samples) + zeros(pad_to_sector(samples.size()))));
            }
        }
    }
}

TEST(PeerWrittenWav, SoxFilesDecodeAsSoxAndFfmpegDecodeThem)
{
    if (!have_program("sox"))
        GTEST_SKIP() << "sox is not installed; wav files written by sox are not tested";
    const std::string to_wav = std::string("sox ") + raw_in;
    check_peer_written("sox", {
        {"sox to a file", to_wav + " src.raw in.wav", ""},
        // Without a seekable output sox leaves a placeholder size in the header.
        {"sox to a pipe", "cat src.raw | " + to_wav + " - -t wav - | cat > in.wav", ""},
    });
}

TEST(PeerWrittenWav, FfmpegFilesDecodeAsSoxAndFfmpegDecodeThem)
{
    if (!have_program("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed; wav files written by ffmpeg are not tested";
    const std::string to_wav = "ffmpeg -nostdin -v error -y -f s16le -ar 44100 -ac 2 -i src.raw ";
    check_peer_written("ffmpeg", {
        {"default header, LIST chunk before the data", to_wav + "in.wav", "LIST"},
        {"bit-exact header of 44 bytes", to_wav + "-fflags +bitexact -flags:a +bitexact in.wav", ""},
        {"JUNK chunk reserved for a 64-bit header", to_wav + "-rf64 auto in.wav", "JUNK"},
        {"broadcast extension chunk", to_wav + "-write_bext 1 in.wav", "bext"},
        {"peak chunk after the data", to_wav + "-write_peak on in.wav", "", true},
        // Unseekable output: ffmpeg leaves the sizes unknown.
        {"ffmpeg to a pipe", to_wav + "-f wav - | cat > in.wav", "LIST"},
    });
}

struct written_track {
    std::string name;
    std::vector<std::string> args;
    std::string file;    // the track to read back
    std::string format;  // as the peers are told
    // Holds for cdr and big-endian tracks too, because the peer puts the samples into this order
    // as it decodes.
    std::string expected;  // little-endian samples
};

// Silence and cut positions count in sectors: --ss 1, --es 1 and --cut 1 3 give a sector of zeros,
// 4704 bytes of the source from byte 2352 on, and another sector of zeros. Wav and raw tracks keep
// a partial last sector, while cdr tracks are padded. As silence and cuts are whole sectors, the
// padding follows from src.size() alone, also for the track from sector 2 to the end: 2940 + 1764
// = 4704 bytes.
std::vector<written_track> written_tracks(const std::string& src)
{
    const std::string s1 = zeros(sector);
    return {
        {"wav with start and end silence",
         {"--inraw", "-i", "--towav", "--ss", "2", "--es", "1", "src.raw", "out"}, "out.01", "wav",
         zeros(2 * sector) + src + s1},
        {"wav track cut from the middle, with silence",
         {"--inraw", "-i", "--towav", "--ss", "1", "--es", "1", "-r", "src.raw", "-w", "out", "--cut", "1", "3"},
         "out.01", "wav", s1 + src.substr(sector, 2 * sector) + s1},
        {"cdr with silence, padded", {"--inraw", "-i", "--ss", "1", "--es", "1", "src.raw", "out"}, "out.01", "cdr",
         s1 + src + s1 + zeros(pad_to_sector(src.size()))},
        {"cdr of a wav input, padded", {"in.wav", "out"}, "out.01", "cdr", src + zeros(pad_to_sector(src.size()))},
        {"padded cdr track ending with the input",
         {"--inraw", "-i", "-r", "src.raw", "-w", "out", "--cut", "0", "2", "0"}, "out.02", "cdr",
         src.substr(2 * sector) + zeros(pad_to_sector(src.size()))},
        {"raw big endian", {"--inraw", "-i", "--toraw", "--es", "1", "src.raw", "out"}, "out.01", "raw big", src + s1},
        {"raw little endian", {"--inraw", "-i", "--toraw", "-o", "--ss", "1", "src.raw", "out"}, "out.01",
         "raw little", s1 + src},
    };
}

void check_read_back(const std::string& peer)
{
    const std::string src = source_samples();
    for (const written_track& row : written_tracks(src)) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("src.raw"), src);
        write_file(dir.file("in.wav"), wav_file(src));
        const cli_result r = run_cli(row.args, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string err;
        const std::string command = peer == "sox" ? sox_decode(row.format, row.file, "back.raw")
                                                  : ffmpeg_decode(row.format, row.file, "back.raw");
        ASSERT_EQ(tool(dir, command, &err), 0) << err;
        // A peer can exit with 0 and still warn about a header or length it had to work around, so
        // its messages count as a failure too.
        EXPECT_EQ(err, "") << "the peer complained";
        EXPECT_TRUE(same_bytes(read_file(dir.file("back.raw")), row.expected));
        if (row.format != "wav")
            continue;
        const std::string header = read_file(dir.file(row.file)).substr(0, 44);
        ASSERT_EQ(header.size(), 44u);
        EXPECT_EQ(le32_at(header, 40), row.expected.size());
        // The RIFF size leaves out its own id and size field, 8 of the 44 header bytes, hence 36.
        // The first wav row has 14700 bytes of data and so 14736 here.
        EXPECT_EQ(le32_at(header, 4), 36 + row.expected.size());
        if (peer != "sox")
            continue;
        struct info {
            const char* option;
            std::string value;
        };
        // The -s value counts samples per channel, so the bytes are divided by 4: 14700 give 3675.
        for (const info& i : {info{"-t", "wav"}, info{"-c", "2"}, info{"-r", "44100"}, info{"-b", "16"},
                              info{"-e", "Signed Integer PCM"},
                              info{"-s", std::to_string(row.expected.size() / 4)}}) {
            SCOPED_TRACE(i.option);
            std::string out;
            // Standard error is joined to the output, so a warning from sox also breaks the
            // comparison below.
            EXPECT_EQ(run_shell("sox --i " + std::string(i.option) + " " + dir.file(row.file) + " 2>&1", &out), 0);
            EXPECT_EQ(out, i.value + "\n");
        }
    }
}

TEST(WrittenTracks, SoxReadsEveryFormatWithIdenticalSamples)
{
    if (!have_program("sox"))
        GTEST_SKIP() << "sox is not installed; reading back by sox is not tested";
    check_read_back("sox");
}

TEST(WrittenTracks, FfmpegReadsEveryFormatWithIdenticalSamples)
{
    if (!have_program("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed; reading back by ffmpeg is not tested";
    check_read_back("ffmpeg");
}

}  // namespace
