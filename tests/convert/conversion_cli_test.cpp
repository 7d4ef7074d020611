// Wav files of other PCM layouts through the program: converted to CD audio
// before the sector loop, refused when the converter does not take them, or
// taken as they stand under --noconvert.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/sox_reference.h"
#include "convert/tone_fit.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/pcm_fixtures.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

const std::string old_warning =
    "Can only handle wav data with: \n  2 channels, 44100 Hz sampling rate, 16 bits per sample\n"
    "I will ignore that this wav data is different, but expect garbled data.\n";
const std::string old_notice = "Ignoring unrecognised setting(s) in this wav header\n";

std::string converting(unsigned rate, unsigned bits, unsigned channels)
{
    return "Converting " + std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits, " +
           std::to_string(channels) + " channel(s) to CD audio\n";
}

bool cd_fields(const pcm_fixture& f)
{
    return f.channels == 2 && f.rate == 44100 && f.bits == 16;
}

// The messages of a whole-input run from in.wav to raw o.01.
std::string whole_run_messages(const std::string& header_lines, long bytes, const std::string& end_lines = "")
{
    return opening_r("in.wav") + header_lines + opening_w("o.01") + end_lines + track_stats(bytes, "o.01", false) +
           totals(bytes, false);
}

// Each listed layout at each listed rate, mono and stereo, through the
// program: the converting line, the converted length as the input's size and
// exactly in the output, the tone's level, and sox's conversion of the file
// within 2 LSB (identical where the result is exact).
TEST(ConversionRun, EveryLayoutAtEveryRate)
{
    const bool sox = have_program("sox");
    if (!sox)
        std::printf("sox not found: the comparison with sox is left out\n");
    for (const coding& k : listed_codings)
        for (const unsigned rate : listed_rates)
            for (const unsigned channels : {1u, 2u}) {
                pcm_fixture f;
                f.format_tag = k.tag;
                f.bits = k.bits;
                f.channels = channels;
                f.rate = rate;
                f.frames = rate / 4 + 7;
                f.phase = 0.3;
                f.channel_phase = 1.1;
                SCOPED_TRACE(layout_name(f));
                const scratch_dir dir;
                write_fixture_wav(dir.file("in.wav"), f);

                const cli_result r = run_cli({"--toraw", "-o", "in.wav", "o"}, {.cwd = dir.path()});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                const std::size_t frames = cd_frames_for(f.frames, rate);
                const long bytes = static_cast<long>(frames * 4);
                EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(bytes));
                EXPECT_EQ(run_messages(r.out),
                          whole_run_messages(cd_fields(f) ? "" : converting(rate, k.bits, channels), bytes));
                const std::string out = read_file(dir.file("o.01"));
                ASSERT_EQ(out.size(), frames * 4);
                const std::vector<int> got = decode_le(out);
                for (unsigned ch = 0; ch < 2; ++ch) {
                    SCOPED_TRACE("channel " + std::to_string(ch));
                    const tone_fit fit = fit_tone(got, ch, 2, frames / 10, frames * 8 / 10, f.frequency / 44100.0);
                    EXPECT_NEAR(db(fit_amplitude(fit) / (f.amplitude * 32768)), 0.0, 0.1);
                }
                if (!sox)
                    continue;
                const std::string theirs = sox_conversion(dir, fixture_wav(f), is_exact(f));
                ASSERT_FALSE(theirs.empty()) << "sox failed";
                if (is_exact(f)) {
                    EXPECT_TRUE(same_bytes(out, theirs));
                } else {
                    // sox rounds its own length: a frame either way.
                    EXPECT_NEAR(static_cast<double>(theirs.size()), static_cast<double>(out.size()), 4.0);
                    EXPECT_LE(rms_difference(got, decode_le(theirs)), 2.0);
                }
            }
}

// A canonical header for other fields, the sizes consistent, then `data`.
std::string wav_of(unsigned tag, unsigned channels, unsigned rate, unsigned bits, const std::string& data)
{
    return wav_header44(static_cast<std::uint32_t>(data.size()), channels, rate, bits, tag) + data;
}

// A 40-byte extensible fmt chunk whose sub-format is `sub_tag`.
std::string extensible_wav(unsigned sub_tag, const std::string& data)
{
    const std::string fmt = le16(0xFFFE) + le16(2) + le32(48000) + le32(48000 * 4) + le16(4) + le16(16) + le16(22) +
                            le16(16) + le32(3) + le16(static_cast<int>(sub_tag)) +
                            std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    const std::string body = "WAVE" + riff_chunk("fmt ", fmt) + riff_chunk("data", data);
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// 24-bit samples said to lie in frames of 8 bytes.
std::string misaligned_wav(const std::string& data)
{
    std::string w = wav_of(1, 2, 48000, 24, data);
    w.replace(32, 2, le16(8));
    return w;
}

struct layout_row {
    const char* name;
    std::string wav;
    std::string refusal;      // what the file holds, as the refusal says it; "" when converted
    std::string old_lines;    // what --noconvert says of it
};

std::vector<layout_row> non_cd_rows()
{
    const std::string data = sectors_le(2);
    return {
        {"mono", wav_of(1, 1, 44100, 16, data), "", old_warning},
        {"24 bits at 48000 Hz", wav_of(1, 2, 48000, 24, data), "", old_warning},
        {"float at 44100 Hz", wav_of(3, 2, 44100, 32, data), "", old_warning + old_notice},
        {"6 channels", wav_of(1, 6, 48000, 16, data), "6 channels (at most 2)", old_warning},
        {"no channels", wav_of(1, 0, 44100, 16, data), "0 channels (at least 1)", old_warning},
        {"ADPCM", wav_of(2, 2, 44100, 4, data), "format tag 0x0002 (not PCM or float)", old_warning + old_notice},
        {"mu-law", wav_of(7, 1, 8000, 8, data), "format tag 0x0007 (not PCM or float)", old_warning + old_notice},
        {"MPEG", wav_of(0x55, 2, 48000, 0, data), "format tag 0x0055 (not PCM or float)",
         old_warning + old_notice},
        {"extensible ADPCM", extensible_wav(2, data), "format tag 0xFFFE (not PCM or float)",
         old_warning + old_notice},
        {"12-bit PCM", wav_of(1, 2, 44100, 12, data), "12 bits (8, 16, 24 or 32 for PCM)", old_warning},
        {"16-bit float", wav_of(3, 2, 48000, 16, data), "16 bits (32 or 64 for float)", old_warning + old_notice},
        {"rate below the range", wav_of(1, 2, 7999, 16, data), "7999 Hz (8000 to 384000)", old_warning},
        {"rate above the range", wav_of(1, 2, 384001, 16, data), "384001 Hz (8000 to 384000)", old_warning},
        {"frame size not the fields'", misaligned_wav(data), "block align 8 for 2 channels of 24 bits",
         old_warning},
    };
}

// Whatever the converter does not take ends the run with status 3 before
// an output is opened, from a file and from a pipe alike.
TEST(ConversionRun, RefusalsNameWhatTheFileHolds)
{
    for (const layout_row& row : non_cd_rows()) {
        if (row.refusal.empty())
            continue;
        for (const bool piped : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (piped ? ", pipe" : ", file"));
            const scratch_dir dir;
            cli_options options{.cwd = dir.path()};
            std::vector<std::string> args = {"--toraw", "-w", "o"};
            if (piped) {
                options.in = input_mode::pipe;
                options.input = row.wav;
            } else {
                write_file(dir.file("in.wav"), row.wav);
                args.insert(args.end(), {"-r", "in.wav"});
            }
            const cli_result r = run_cli(args, options);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(own_error_lines(r.err),
                      "tracksaw: error: wav data can not be converted to CD audio: " + row.refusal + "\n");
            EXPECT_EQ(run_messages(r.out), piped ? "" : opening_r("in.wav"));
            EXPECT_FALSE(file_exists(dir.file("o.01")));
        }
    }
}

// --noconvert reads every file as before: the old warning and notice, the
// data bytes taken as CD audio, their count the input's size.
TEST(ConversionRun, NoconvertTakesTheDataAsItStands)
{
    const std::string data = sectors_le(2);
    const long size = static_cast<long>(data.size());
    for (const layout_row& row : non_cd_rows()) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), row.wav);
        const cli_result r = run_cli({"--noconvert", "--toraw", "-o", "in.wav", "o"}, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(size));
        EXPECT_EQ(run_messages(r.out), whole_run_messages(row.old_lines, size));
        EXPECT_TRUE(same_bytes(read_file(dir.file("o.01")), data));
    }
}

// Samples beyond full scale are held there and counted once the input has
// ended, before the statistics of the track still open.
TEST(ConversionRun, SaturationIsReportedAtTheEnd)
{
    pcm_fixture f;
    f.format_tag = format_tag_float;
    f.bits = 32;
    f.frames = 1000;
    f.amplitude = 1.5;
    f.shape = tone_shape::square;
    const scratch_dir dir;
    write_fixture_wav(dir.file("in.wav"), f);
    const cli_result r = run_cli({"--toraw", "-o", "in.wav", "o"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run_messages(r.out),
              whole_run_messages(converting(44100, 32, 2), 4000, "Saturated 2000 samples in the conversion\n"));
    const std::vector<int> got = decode_le(read_file(dir.file("o.01")));
    ASSERT_EQ(got.size(), 2000u);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(got[i] == 32767 || got[i] == -32768) << "sample " << i << " is " << got[i];
}

// A float sample that is no number becomes silence, counted like saturation;
// at the CD rate and through the resampler, in both float widths.
TEST(ConversionRun, NanSamplesAreCountedAsSilence)
{
    struct row {
        unsigned bits;
        unsigned rate;
    };
    for (const row& w : {row{32, 44100}, row{64, 44100}, row{32, 48000}, row{64, 8000}}) {
        SCOPED_TRACE(std::to_string(w.bits) + " bits, " + std::to_string(w.rate) + " Hz");
        // 1000 frames: the left sample of every 4th frame is a NaN, the rest silence.
        std::string data;
        for (int i = 0; i < 2000; ++i) {
            const bool nan = i % 8 == 0;
            if (w.bits == 32)
                data += le32(nan ? 0x7FC00001u : 0u);
            else
                data += le32(0) + le32(nan ? 0x7FF80000u : 0u);
        }
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_header44(static_cast<std::uint32_t>(data.size()), 2, w.rate, w.bits, 3) + data);
        const cli_result r = run_cli({"--toraw", "-o", "in.wav", "o"}, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string out = read_file(dir.file("o.01"));
        EXPECT_EQ(run_messages(r.out), whole_run_messages(converting(w.rate, w.bits, 2), static_cast<long>(out.size()),
                                                          "Replaced 250 NaN samples by silence in the conversion\n"));
        // Silence, dithered by at most one step.
        for (const int v : decode_le(out))
            ASSERT_LE(std::abs(v), 1);
    }
}

// 6509 frames at 48000 Hz make 5980 CD frames: 10 sectors and 400 bytes.
pcm_fixture eleven_sector_fixture()
{
    pcm_fixture f;
    f.bits = 24;
    f.rate = 48000;
    f.frames = 6509;
    f.phase = 0.7;
    return f;
}

// Cut numbers from the end count sectors of the converted audio, and the
// tracks are slices of the whole conversion.
TEST(ConversionRun, NegativeCutNumbersCountConvertedSectors)
{
    const scratch_dir dir;
    write_fixture_wav(dir.file("in.wav"), eleven_sector_fixture());
    const cli_result whole = run_cli({"--toraw", "-o", "in.wav", "all"}, {.cwd = dir.path()});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string all = read_file(dir.file("all.01"));
    ASSERT_EQ(all.size(), 23920u);

    const cli_result r =
        run_cli({"--toraw", "-o", "-r", "in.wav", "-w", "o", "--cut", "--", "-3", "-1", "0"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(23920));
    EXPECT_TRUE(same_bytes(read_file(dir.file("o.01")), all.substr(8 * 2352, 2 * 2352)));
    EXPECT_TRUE(same_bytes(read_file(dir.file("o.02")), all.substr(10 * 2352)));
}

// A converted file cut short says how many of its own bytes it held; what
// is there is converted, and its converted length is the input's size.
TEST(ConversionRun, CutShortFileCountsItsOwnBytes)
{
    const pcm_fixture f = eleven_sector_fixture();
    std::string wav = fixture_wav(f);
    const std::size_t data = wav.find("data") + 8;
    const long held = static_cast<long>(wav.size() - data) - 6 * 1000 - 2;  // 1000 frames and 2 bytes gone
    wav.resize(data + static_cast<std::size_t>(held));
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav);
    const cli_result r = run_cli({"--toraw", "-o", "in.wav", "o"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const long bytes = static_cast<long>(cd_frames_for(f.frames - 1001, 48000) * 4);
    EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(bytes));
    EXPECT_EQ(run_messages(r.out),
              whole_run_messages(converting(48000, 24, 2), bytes,
                                 "wav data ended after " + std::to_string(held) + " of " +
                                     std::to_string(6 * f.frames) + " bytes\n"));
    EXPECT_EQ(read_file(dir.file("o.01")).size(), static_cast<std::size_t>(bytes));
}

// A converting run reads a pipe as it reads the file: the same bytes, with a
// fade-out held back to the pipe's end too; wav to a pipe gets the converted
// length in its header, as a seekable file does.
TEST(ConversionRun, PipeGivesWhatTheFileGives)
{
    pcm_fixture mono8 = eleven_sector_fixture();
    mono8.bits = 8;
    mono8.channels = 1;
    mono8.rate = 22050;
    for (const pcm_fixture& f : {eleven_sector_fixture(), mono8}) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--fadein", "2", "--fadeout", "3"}, {"--towav", "--monostereo"}}) {
            SCOPED_TRACE(layout_name(f) + (options.empty() ? "" : ", " + options.front()));
            const scratch_dir dir;
            write_fixture_wav(dir.file("in.wav"), f);
            const cli_result file = run_cli(options + std::vector<std::string>{"-r", "in.wav", "-w", "file"},
                                            {.cwd = dir.path()});
            ASSERT_EQ(file.status, 0) << file.err;
            const cli_result pipe = run_cli(options + std::vector<std::string>{"-w", "pipe"},
                                            {.in = input_mode::pipe, .input = fixture_wav(f), .cwd = dir.path()});
            ASSERT_EQ(pipe.status, 0) << pipe.err;
            EXPECT_EQ(report_value(pipe.out, "Input data size:    "), unsized_input);
            EXPECT_NE(pipe.out.find(converting(f.rate, f.bits, f.channels)), std::string::npos);
            const std::string from_file = read_file(dir.file("file.01"));
            EXPECT_TRUE(same_bytes(read_file(dir.file("pipe.01")), from_file));

            const cli_result to_pipe = run_cli(options + std::vector<std::string>{"in.wav"}, {.cwd = dir.path()});
            ASSERT_EQ(to_pipe.status, 0) << to_pipe.err;
            EXPECT_TRUE(same_bytes(to_pipe.out, from_file));
        }
    }
}

}  // namespace
