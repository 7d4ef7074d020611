/*
 * Runs the program on wav inputs with well-formed, unusual and broken headers, and checks the
 * samples it writes, its messages, its exit status and the input size it reports. The inputs are
 * composed from fmt_payload, riff and data_chunk, then handed over as a named file, as a
 * redirected file or through a pipe. The samples must come out the same each way; what may differ
 * is what the program can say about the size of its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"

namespace {

// Expected below when no fmt chunk comes before the data; the samples still come out unchanged and
// the status is 0.
const std::string warning =
    "Can only handle wav data with: \n  2 channels, 44100 Hz sampling rate, 16 bits per sample\n"
    "I will ignore that this wav data is different, but expect garbled data.\n";
// Expected for format tag 3 when channels, rate and bits are those of CD audio; the samples are
// again passed on as they are.
const std::string notice = "Ignoring unrecognised setting(s) in this wav header\n";

std::string fmt_payload(unsigned tag = 1, unsigned channels = 2, unsigned rate = 44100, unsigned bits = 16)
{
    return le16(static_cast<int>(tag)) + le16(static_cast<int>(channels)) + le32(rate) +
           le32(rate * channels * bits / 8) + le16(static_cast<int>(channels * bits / 8)) +
           le16(static_cast<int>(bits));
}

std::string riff(const std::string& chunks)
{
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string data_chunk(const std::string& samples, std::uint32_t size)
{
    // The size is taken as given and may differ from the samples' length. No pad byte is added, so
    // odd-sized data goes through riff_chunk instead.
    return "data" + le32(size) + samples;
}

std::string data_chunk(const std::string& samples)
{
    return data_chunk(samples, static_cast<std::uint32_t>(samples.size()));
}

const std::string audio = sectors_le(2);
const long audio_size = static_cast<long>(audio.size());
const std::string fmt = riff_chunk("fmt ", fmt_payload());
// ffmpeg's default: a 34-byte LIST chunk naming the encoder.
const std::string list = riff_chunk("LIST", "INFOISFT" + le32(14) + std::string("Lavf59.27.100\0", 14));
// Tag 0xFFFE with sub-format 1 must pass as plain PCM, without a notice.
const std::string extensible = riff_chunk(
    "fmt ", fmt_payload(0xFFFE) + le16(22) + le16(16) + le32(3) + le16(1) +
                std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14));

// Without RIFF/WAVE the 44 bytes are a header whatever they say, and its
// data size does not end the samples: the 4 bytes after it are audio too.
std::string non_riff()
{
    std::string f = wav_file(audio) + "tail";
    f.replace(0, 4, "RIFX");
    return f;
}

struct wav_row {
    const char* name;
    std::string file;
    std::string audio;         // what the output holds (raw, little endian)
    // Counts the data really present, not what the header claims: a claim of 7056 bytes with 4704
    // in the file gives 4704.
    long insize;               // the probe's figure for a sized input
    std::string messages = ""; // warnings and notices, in order
    bool fails = false;        // ends with "EOF while reading wav header"
    std::string sized_end = "";  // said when a sized input has ended
};

// Named and redirected inputs are regular files whose size can be found. A pipe has none, so its
// runs expect unsized_input and no message about data that ended early.
enum class how { named, redirected, pipe };

TEST(WavInput, HeadersAsRealFilesWriteThem)
{
    // 4701 bytes are 1175 frames of 4 bytes and 1 byte over: 4700 reach the output, while the
    // reported input size still counts 4701.
    const std::string odd_audio = audio.substr(0, 4701);
    // The failing rows stop at different depths. The one cut at 50 bytes has 12 of RIFF/WAVE, 24
    // of fmt, the 8 that open LIST and 6 of its payload, so the end comes while a chunk is being
    // skipped.
    const wav_row rows[] = {
        {"canonical", wav_file(audio), audio, audio_size},
        {"LIST chunk before the data", riff(fmt + list + data_chunk(audio)), audio, audio_size},
        {"chunk after the data", riff(fmt + data_chunk(audio) + riff_chunk("id3 ", std::string(26, 'T'))), audio,
         audio_size},
        {"bytes after a canonical file's data", wav_file(audio) + "trailing", audio, audio_size},
        {"extensible header", riff(extensible + data_chunk(audio)), audio, audio_size},
        {"odd-sized chunk before the data", riff(fmt + riff_chunk("junk", "abc") + data_chunk(audio)), audio,
         audio_size},
        // 4701 bytes: a pad byte and a chunk follow; 1 byte is truncated.
        {"odd-sized data chunk", riff(fmt + riff_chunk("data", odd_audio) + riff_chunk("cue ", "12345678")),
         audio.substr(0, 4700), 4701,
         "Can only process data in multiples of 4 bytes, truncating 1 bytes.\n"},
        {"data size 0 reads to the end", riff(fmt + data_chunk(audio, 0)), audio, audio_size},
        {"data size 0xFFFFFFFF reads to the end", riff(fmt + data_chunk(audio, 0xFFFFFFFF)), audio, audio_size},
        {"data size beyond the file", riff(fmt + data_chunk(audio, 3 * 2352)), audio, audio_size, "", false,
         "wav data ended after 4704 of 7056 bytes\n"},
        {"non-RIFF header keeps 44 bytes", non_riff(), audio + "tail", audio_size + 4},
        {"header only", wav_header44(0), "", 0},
        {"no fmt chunk before the data", riff(data_chunk(audio) + fmt), audio, audio_size, warning},
        {"float tag with CD fields", wav_header44(static_cast<std::uint32_t>(audio_size), 2, 44100, 16, 3) + audio,
         audio, audio_size, notice},
        {"header cut short", riff(fmt).append("data\x04", 5), "", 0, "", true},
        {"cut inside a chunk before the data", riff(fmt + list).substr(0, 50), "", 0, "", true},
        {"non-RIFF of 43 bytes", non_riff().substr(0, 43), "", 0, "", true},
        {"empty", "", "", 0, "", true},
    };
    for (const how h : {how::named, how::redirected, how::pipe}) {
        for (const wav_row& row : rows) {
            SCOPED_TRACE(std::string(row.name) +
                         (h == how::named ? ", named" : h == how::redirected ? ", redirected" : ", pipe"));
            const scratch_dir dir;
            std::vector<std::string> args = {"--toraw", "-o"};
            cli_options options{.cwd = dir.path()};
            if (h == how::named) {
                write_file(dir.file("in.wav"), row.file);
                args.push_back("in.wav");
                args.push_back("o");
            } else {
                options.in = h == how::pipe ? input_mode::pipe : input_mode::file;
                options.input = row.file;
                // The output needs its option here, since a lone file name argument is taken as
                // the input.
                args.push_back("--outfile");
                args.push_back("o");
            }
            const cli_result r = run_cli(args, options);
            EXPECT_EQ(report_value(r.out, "Input data size:    "),
                      h == how::pipe ? unsized_input : sized_input(row.insize));
            const std::string opened = h == how::named ? opening_r("in.wav") : "";
            // The header is read before an output is opened, so a failure must leave no o.01 and
            // no message about opening one.
            if (row.fails) {
                EXPECT_EQ(r.status, 3);
                EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: EOF while reading wav header\n");
                EXPECT_EQ(run_messages(r.out), opened);
                EXPECT_FALSE(file_exists(dir.file("o.01")));
                continue;
            }
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(own_error_lines(r.err), "");
            EXPECT_EQ(read_file(dir.file("o.01")), row.audio);
            const long size = static_cast<long>(row.audio.size());
            // Warnings come once the header is read; a truncation as the
            // last chunk is read.
            const bool truncates = row.messages.rfind("Can only process", 0) == 0;
            // The parts stand in the order the run says them: input opened, header warnings,
            // output opened, truncation, early end of the data, then the track's figures and the
            // totals. A row's messages go into one of two places, chosen by how they begin.
            EXPECT_EQ(run_messages(r.out), opened + (truncates ? "" : row.messages) + opening_w("o.01") +
                                               (truncates ? row.messages : "") +
                                               (h == how::pipe ? "" : row.sized_end) +
                                               track_stats(size, "o.01", false) + totals(size, false));
        }
    }
}

TEST(WavInput, EndOfTrustedDataIsTheEndOfTheInput)
{
    // Three sectors of sound, then a chunk that must neither be heard nor
    // keep the detector from seeing the end of its last interval.
    std::vector<int> sound;
    // 588 frames of two 16-bit samples make one sector of 2352 bytes.
    for (int i = 0; i < 3 * 588; ++i) {
        sound.push_back(1000);
        sound.push_back(-1000);
    }
    const std::string file = riff(fmt + data_chunk(samples_le(sound)) + riff_chunk("junk", std::string(400, 'x')));
    for (const how h : {how::named, how::redirected, how::pipe}) {
        SCOPED_TRACE(h == how::named ? "named" : h == how::redirected ? "redirected" : "pipe");
        const scratch_dir dir;
        cli_options options{.cwd = dir.path()};
        std::vector<std::string> args = {"--silencecuts", "--outfile", "o"};
        if (h == how::named) {
            write_file(dir.file("in.wav"), file);
            args.push_back("in.wav");
        } else {
            options.in = h == how::pipe ? input_mode::pipe : input_mode::file;
            options.input = file;
        }
        const cli_result r = run_cli(args, options);
        ASSERT_EQ(r.status, 0) << r.err;
        // One stretch of sound from sector 0 to sector 3, ending exactly where the data chunk
        // does, also when the input is a pipe of unknown size.
        EXPECT_EQ(read_file(dir.file("o.01")), "0C 3C\n");
    }
}

// A file cut short before the first cut says so before the totals: no
// track was ever opened.
TEST(WavInput, CutShortBeforeAnyTrackSaysSoBeforeTheTotals)
{
    const scratch_dir dir;
    // The header claims 23520 bytes but 4704 follow, which is two sectors. The cut below starts at
    // sector 5, byte 11760, and is never reached.
    write_file(dir.file("in.wav"), riff(fmt + data_chunk(audio, 10 * 2352)));
    const cli_result r = run_cli({"--toraw", "-r", "in.wav", "-w", "o", "--cut", "5", "6"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(audio_size));
    EXPECT_EQ(run_messages(r.out), opening_r("in.wav") + "wav data ended after 4704 of 23520 bytes\n" + totals(0, false));
    EXPECT_FALSE(file_exists(dir.file("o.01")));
}

TEST(WavInput, RedirectedFileIsMeasuredFromItsCurrentPosition)
{
    // 100 bytes are read off standard input before the program starts.
    const std::string file = std::string(100, 'x') + riff(fmt + list + data_chunk(audio)) + "after";
    const scratch_dir dir;
    write_file(dir.file("in"), file);
    // dd takes exactly 100 single bytes, and the program, started by exec in the same group,
    // inherits the descriptor at that offset. Read from the start of the file, the input would
    // begin with xxxx instead of RIFF and be treated as a headerless 44-byte skip.
    const cli_result r = run_cli(
        {"--toraw", "-o", "--outfile", "o"},
        {.cwd = dir.path(),
         .prefix = {"/bin/sh", "-c", "{ dd bs=1 count=100 of=/dev/null 2>/dev/null; exec \"$0\" \"$@\"; } < in"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // Just the 4704 data bytes count: not the 100 before the header, its 78 bytes, or the 5 behind
    // the data.
    EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(audio_size));
    EXPECT_EQ(read_file(dir.file("o.01")), audio);
}

}  // namespace
