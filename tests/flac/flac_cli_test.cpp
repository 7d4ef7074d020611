// FLAC in and out at the command line, against files the flac command makes
// and reads: FLAC inputs give what flac -d gives, named, redirected or piped,
// with their sizes from STREAMINFO; FLAC images split as their wav images do,
// by a sheet beside them or the one they carry; FLAC tracks pass flac -t,
// hold the wav tracks' samples and the tags of the sheet and the run, and
// are the same whatever the number of jobs; damage and cuts end the run as
// they should; a terminal shows the progress.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/flac_files.h"
#include "support/folder_files.h"
#include "support/pcm_fixtures.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

enum class given { named, redirected, piped, fifo };
constexpr given every_way[] = {given::named, given::redirected, given::piped, given::fifo};

const char* name_of(given g)
{
    return g == given::named ? "named" : g == given::redirected ? "redirected" : g == given::piped ? "piped" : "FIFO";
}

// Runs with `input` as the file in.flac in `dir`, named (after `args`),
// redirected, piped or written into a FIFO that is named.
cli_result run_on(const scratch_dir& dir, const std::string& input, given g, std::vector<std::string> args,
                  output_mode out = output_mode::pipe)
{
    write_file(dir.file("in.flac"), input);
    cli_options o;
    o.cwd = dir.path();
    o.out = out;
    if (g == given::named) {
        args.insert(args.begin(), {"-r", "in.flac"});
    } else if (g == given::fifo) {
        if (!file_exists(dir.file("in.fifo"))) {
            EXPECT_EQ(run_shell("mkfifo '" + dir.file("in.fifo") + "'"), 0);
        }
        args.insert(args.begin(), {"-r", "in.fifo"});
        o.prefix = {"/bin/sh", "-c", "cat in.flac > in.fifo & exec \"$0\" \"$@\""};
    } else {
        o.in = g == given::redirected ? input_mode::file : input_mode::pipe;
        o.input = input;
    }
    return run_cli(args, o);
}

pcm_fixture tone(unsigned bits, unsigned channels, unsigned rate, std::size_t frames)
{
    pcm_fixture f;
    f.bits = bits;
    f.channels = channels;
    f.rate = rate;
    f.frames = frames;
    f.amplitude = 0.7;
    f.channel_phase = 1.3;
    return f;
}

// 12 seconds and a bit of CD audio: a tone that the flac command packs small,
// ending inside a sector.
std::string album_samples()
{
    return fixture_samples(tone(16, 2, 44100, 12 * 44100 + 300));
}

std::string raw_of_flac(const scratch_dir& dir, const std::string& flac_file)
{
    const std::string raw = dir.file("decoded.raw");
    EXPECT_EQ(run_shell("flac -s -d -f --force-raw-format --endian=little --sign=signed -o '" + raw + "' '" +
                        flac_file + "' 2>/dev/null"),
              0);
    return read_file(raw);
}

// FLAC inputs give what the flac command decodes: CD audio as it is, other
// layouts as the same samples in a wav give them, through the converter.
TEST(FlacCli, DecodesWhatTheFlacCommandDecodes)
{
    NEED_FLAC_TOOLS();
    const struct {
        const char* name;
        pcm_fixture f;
        const char* converting;
    } layouts[] = {
        {"16-bit stereo 44100 Hz", tone(16, 2, 44100, 3 * 44100 + 17), nullptr},
        {"24-bit stereo 96000 Hz", tone(24, 2, 96000, 2 * 96000 + 5),
         "Converting 96000 Hz, 24 bits, 2 channel(s) to CD audio\n"},
        {"8-bit mono 22050 Hz", tone(8, 1, 22050, 22050), "Converting 22050 Hz, 8 bits, 1 channel(s) to CD audio\n"},
    };
    scratch_dir dir;
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        const std::string flac = flac_encoded(dir, "src", fixture_wav(l.f));
        // The reference: flac's own decoding, as wav, read by the program.
        ASSERT_EQ(run_shell("cd '" + dir.path() + "' && flac -s -d -f -o ref.wav src.flac"), 0);
        const cli_result ref = run_cli({"--quiet", "--towav", "-r", dir.file("ref.wav"), "-w", "-"});
        ASSERT_EQ(ref.status, 0) << ref.err;
        if (l.converting == nullptr) {
            EXPECT_TRUE(same_bytes(ref.out, wav_file(raw_of_flac(dir, dir.file("src.flac")))));
        }
        // flac's own decoding onto a pipe, for what is CD audio as it stands.
        std::string onto_pipe;
        ASSERT_EQ(run_shell("flac -s -d -c '" + dir.file("src.flac") + "'", &onto_pipe), 0);
        const long cd_bytes = static_cast<long>(ref.out.size()) - 44;
        for (const given g : every_way) {
            SCOPED_TRACE(name_of(g));
            const cli_result r = run_on(dir, flac, g, {"--towav", "-w", "out"});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(same_bytes(read_file(dir.file("out.01")), ref.out));
            EXPECT_EQ(report_value(r.out, "Input data size:    "), sized_input(cd_bytes));
            EXPECT_EQ(r.out.find(l.converting != nullptr ? l.converting : "Converting") != std::string::npos,
                      l.converting != nullptr);
            // Onto a pipe, where the header is written once, with the size
            // STREAMINFO gives, however the FLAC came.
            const cli_result p = run_on(dir, flac, g, {"--quiet", "--towav", "-w", "-"});
            ASSERT_EQ(p.status, 0) << p.err;
            EXPECT_TRUE(same_bytes(p.out, ref.out));
            if (l.converting == nullptr) {
                EXPECT_TRUE(same_bytes(p.out, onto_pipe));
            }
        }
    }
}

// What the size of an input makes possible works for FLAC as for wav, from a
// pipe as from a file, and what an unsized one forbids is refused alike.
TEST(FlacCli, TakesItsSizeFromStreaminfo)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = album_samples();
    const std::string wav = wav_file(samples);
    const std::string flac = flac_encoded(dir, "src", wav);
    const std::vector<std::vector<std::string>> runs = {
        {"--towav", "-w", "t", "--cut", "--", "-300", "-100", "0"},
        {"--towav", "-w", "t", "--fadeout", "2s"},
        // A cut run that leaves out the start: the decoder seeks there.
        {"--tocdr", "-w", "t", "--cut", "400", "450", "600"},
        {"--silencecuts", "--silencedelay", "1", "-w", "t"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args[3]);
        for (const given g : every_way) {
            SCOPED_TRACE(name_of(g));
            const cli_result r = run_on(dir, flac, g, args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> files;
            for (const char* n : {"t.01", "t.02"})
                files.push_back(file_exists(dir.file(n)) ? read_file(dir.file(n)) : "none");
            write_file(dir.file("in.wav"), wav);
            const cli_result w = run_cli(args, {.in = input_mode::file, .input = wav, .cwd = dir.path()});
            ASSERT_EQ(w.status, 0) << w.err;
            EXPECT_TRUE(same_bytes(files[0], read_file(dir.file("t.01"))));
            EXPECT_TRUE(same_bytes(files[1], file_exists(dir.file("t.02")) ? read_file(dir.file("t.02")) : "none"));
            for (const char* n : {"t.01", "t.02"})
                std::remove(dir.file(n).c_str());
        }
    }
    // A sheet is held against the length STREAMINFO gives, before anything is
    // written; a stream that does not count its samples has no size.
    write_file(dir.file("long.cue"), "FILE \"in.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     "  TRACK 02 AUDIO\n    INDEX 01 00:13:00\n");
    for (const given g : every_way) {
        SCOPED_TRACE(name_of(g));
        // Standard input is named, or the sheet's FILE would be read.
        std::vector<std::string> args = {"--cuesheet", "long.cue", "-w", "t"};
        if (g == given::redirected || g == given::piped)
            args.emplace_back("-");
        const cli_result r = run_on(dir, flac, g, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: cue sheet long.cue line 5: index 01 at 00:13:00 not "
                                          "before the end of the input (00:12:01)\n");
        EXPECT_FALSE(file_exists(dir.file("t.01")));
        const cli_result uncounted =
            run_on(dir, with_total_samples(flac, 0), g, {"-w", "t", "--cut", "--", "-100", "0"});
        EXPECT_EQ(uncounted.status, 2);
        EXPECT_EQ(own_error_lines(uncounted.err),
                  "tracksaw: error: cut numbers must not be negative when input can't be sized\n"
                  "Use -h or -u or --usage for usage, or --help for more help\n");
    }
}

const char* const album_sheet =
    "REM GENRE \"Art Rock\"\n"
    "REM DATE 1973\n"
    "PERFORMER \"The Band\"\n"
    "TITLE \"The Album\"\n"
    "FILE \"image.flac\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"Ünïcode ♪\"\n"
    "    ISRC ABCDE1234567\n"
    "    INDEX 00 00:00:00\n"
    "    INDEX 01 00:04:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Guest Song\"\n"
    "    PERFORMER \"A Guest\"\n"
    "    SONGWRITER \"Someone\"\n"
    "    INDEX 00 00:07:00\n"
    "    INDEX 01 00:08:00\n"
    "  TRACK 03 AUDIO\n"
    "    TITLE \"Last\"\n"
    "    INDEX 01 00:10:00\n";

// The sheet with its FILE line naming `file` as `type`.
std::string sheet_naming(const std::string& file, const std::string& type)
{
    std::string s = album_sheet;
    s.replace(s.find("\"image.flac\" WAVE"), 17, "\"" + file + "\" " + type);
    return s;
}

// The files a run left in `dir` whose names begin with `prefix`, by name.
std::vector<std::pair<std::string, std::string>> tracks_in(const scratch_dir& dir, const std::string& prefix)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& n : folder_files(dir.path()))
        if (n.rfind(prefix, 0) == 0)
            found.emplace_back(n, read_file(dir.file(n)));
    return found;
}

// A FLAC image splits as its wav image does: by a sheet whose FILE names it
// as WAVE (as rippers write) or FLAC, and by the sheet it carries in a
// CUESHEET block or a CUESHEET tag.
TEST(FlacCli, SplitsAnImageAsItsWavImage)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string wav = wav_file(album_samples());
    write_file(dir.file("image.wav"), wav);
    write_file(dir.file("wav.cue"), sheet_naming("image.wav", "WAVE"));
    write_file(dir.file("flac.cue"), sheet_naming("image.flac", "WAVE"));
    write_file(dir.file("type.cue"), sheet_naming("image.flac", "FLAC"));
    // flac --cuesheet wants the CD sheet's times; the tag keeps the text whole.
    flac_encoded(dir, "image", wav, "--cuesheet='" + dir.file("wav.cue") + "'");
    ASSERT_EQ(run_shell("cd '" + dir.path() + "' && cp image.flac tagged.flac && metaflac --remove --block-type=CUESHEET "
                        "tagged.flac && metaflac --set-tag-from-file=CUESHEET=flac.cue tagged.flac"),
              0);
    for (const char* gaps : {"append", "prepend"}) {
        SCOPED_TRACE(gaps);
        const std::string w = std::string("w") + gaps[0];
        const cli_result ref = run_cli({"--quiet", "--cuesheet", "wav.cue", "--gaps", gaps, "--towav", "-w", w},
                                       {.cwd = dir.path()});
        ASSERT_EQ(ref.status, 0) << ref.err;
        const auto expected = tracks_in(dir, w + ".");
        // Appended, the 4 seconds before track 1's INDEX 01 are a track 00.
        ASSERT_EQ(expected.size(), std::string(gaps) == "append" ? 4u : 3u);
        for (const char* sheet : {"flac.cue", "type.cue", "image.flac", "tagged.flac"}) {
            SCOPED_TRACE(sheet);
            const std::string base = std::string("f") + (sheet[0] == 't' ? sheet[1] : sheet[0]) + gaps[0];
            const cli_result r = run_cli({"--quiet", "--cuesheet", sheet, "--gaps", gaps, "--towav", "-w", base},
                                         {.cwd = dir.path()});
            ASSERT_EQ(r.status, 0) << r.err;
            const auto got = tracks_in(dir, base + ".");
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_TRUE(same_bytes(got[k].second, expected[k].second)) << got[k].first;
        }
    }
}

std::string tags_of(const scratch_dir& dir, const std::string& file)
{
    std::string out;
    EXPECT_EQ(run_shell("metaflac --export-tags-to=- '" + dir.file(file) + "'", &out), 0);
    return out;
}

// FLAC tracks of an image: whole FLAC files of the wav tracks' samples, with
// the sheet's and the run's tags, described by a cue sheet of them; the same
// files and messages whatever the number of jobs.
TEST(FlacCli, WritesTaggedTracksWhateverTheJobs)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string wav = wav_file(album_samples());
    write_file(dir.file("image.wav"), wav);
    write_file(dir.file("image.cue"), sheet_naming("image.wav", "WAVE"));
    // The 4 seconds before track 1's INDEX 01 are a track 00.
    const cli_result ref = run_cli({"--quiet", "--cuesheet", "image.cue", "--towav", "-w", "w"}, {.cwd = dir.path()});
    ASSERT_EQ(ref.status, 0) << ref.err;
    const auto wav_tracks = tracks_in(dir, "w.");
    ASSERT_EQ(wav_tracks.size(), 4u);

    const std::vector<std::string> args = {"--cuesheet", "image.cue", "--toflac",
                                           "--tag", "COMMENT=ripped", "--tag", "genre=Prog", "--writecue", "t.cue"};
    std::vector<std::pair<std::string, std::string>> first;
    std::string first_messages;
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        const std::string folder = dir.file(std::string("jobs") + jobs);
        ASSERT_EQ(run_shell("mkdir '" + folder + "'"), 0);
        const cli_result r = run_cli(args + std::vector<std::string>{"--jobs", jobs, "--name", folder + "/%n %t.flac",
                                                                      "-r", dir.file("image.wav")},
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& n : folder_files(folder))
            files.emplace_back(n, read_file(folder + "/" + n));
        std::string messages = run_messages(r.out);
        for (std::size_t at; (at = messages.find(folder)) != std::string::npos;)
            messages.replace(at, folder.size(), "F");
        if (first.empty()) {
            first = files;
            first_messages = messages;
            continue;
        }
        EXPECT_EQ(messages, first_messages);
        ASSERT_EQ(files.size(), first.size());
        for (std::size_t k = 0; k < files.size(); ++k)
            EXPECT_TRUE(same_bytes(files[k].second, first[k].second)) << files[k].first;
    }
    const std::string folder = dir.file("jobs8");
    const std::vector<std::string> names = {"00.flac", "01 Ünïcode ♪.flac", "02 Guest Song.flac", "03 Last.flac"};
    EXPECT_EQ(folder_files(folder), names);
    std::string expected_messages = opening_r(dir.file("image.wav"));
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string file = folder + "/" + names[k];
        std::string said;
        EXPECT_EQ(run_shell("flac -s -t '" + file + "' 2>&1", &said), 0) << said;
        EXPECT_TRUE(same_bytes(raw_of_flac(dir, file), wav_tracks[k].second.substr(44))) << names[k];
        expected_messages += opening_w("F/" + names[k]) +
                             track_stats(static_cast<long>(read_file(file).size()), "F/" + names[k], false);
    }
    EXPECT_EQ(first_messages.substr(0, expected_messages.size()), expected_messages);
    const std::string disc = "ALBUM=The Album\nALBUMARTIST=The Band\n";
    EXPECT_EQ(tags_of(dir, "jobs8/00.flac"),
              "ARTIST=The Band\n" + disc + "TRACKNUMBER=0\nTRACKTOTAL=3\nDATE=1973\ngenre=Prog\nCOMMENT=ripped\n");
    EXPECT_EQ(tags_of(dir, "jobs8/01 Ünïcode ♪.flac"),
              "TITLE=Ünïcode ♪\nARTIST=The Band\n" + disc +
                  "TRACKNUMBER=1\nTRACKTOTAL=3\nDATE=1973\ngenre=Prog\nISRC=ABCDE1234567\nCOMMENT=ripped\n");
    EXPECT_EQ(tags_of(dir, "jobs8/02 Guest Song.flac"),
              "TITLE=Guest Song\nARTIST=A Guest\n" + disc +
                  "TRACKNUMBER=2\nTRACKTOTAL=3\nDATE=1973\ngenre=Prog\nCOMPOSER=Someone\nCOMMENT=ripped\n");
    // The cue sheet names the FLAC files as WAVE, as players and rippers expect.
    const std::string cue = read_file(dir.file("t.cue"));
    EXPECT_NE(cue.find("FILE \"jobs8/01 Ünïcode ♪.flac\" WAVE\n"), std::string::npos) << cue;
    EXPECT_EQ(cue.find(" FLAC\n"), std::string::npos) << cue;
    // That sheet of FLAC files reads back as the image they were cut from.
    const cli_result back = run_cli({"--quiet", "--cuesheet", "t.cue", "--towav", "--image", "back.wav"},
                                    {.cwd = dir.path()});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(same_bytes(read_file(dir.file("back.wav")), wav));
}

// One FLAC file of the whole disc holds every track: it is tagged as the
// disc, with none of its first track's title, number or ISRC.
TEST(FlacCli, AnImageIsTaggedAsItsDisc)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    write_file(dir.file("image.wav"), wav_file(album_samples()));
    std::string sheet = sheet_naming("image.wav", "WAVE");
    sheet.replace(sheet.find("INDEX 00 00:00:00\n    INDEX 01 00:04:00"), 39, "INDEX 01 00:00:00");
    write_file(dir.file("image.cue"), sheet);
    const cli_result r = run_cli({"--quiet", "--cuesheet", "image.cue", "--toflac", "--tag", "COMMENT=ripped",
                                  "--image", "img.flac"},
                                 {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tags_of(dir, "img.flac"),
              "ARTIST=The Band\nALBUM=The Album\nALBUMARTIST=The Band\nDATE=1973\nGENRE=Art Rock\nCOMMENT=ripped\n");
}

// FLAC on standard output: one stream with its length up front where the
// input's size tells it, and seek table and MD5 only where it can seek.
TEST(FlacCli, WritesAStreamToStandardOutput)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = album_samples();
    const std::string frames = std::to_string(samples.size() / 4) + "\n";
    const struct {
        const char* name;
        input_mode in;
        output_mode out;
        std::string total;
        bool md5;
    } cases[] = {
        {"a file into a pipe", input_mode::file, output_mode::pipe, frames, false},
        {"a pipe into a pipe", input_mode::pipe, output_mode::pipe, "0\n", false},
        {"a pipe into a file", input_mode::pipe, output_mode::file, frames, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cli_result r =
            run_cli({"--toflac", "--flaclevel", "8", "-", "-"}, {.in = c.in, .input = wav_file(samples), .out = c.out});
        ASSERT_EQ(r.status, 0) << r.err;
        write_file(dir.file("out.flac"), r.out);
        std::string said;
        EXPECT_EQ(run_shell("flac -s -t '" + dir.file("out.flac") + "' 2>&1", &said), 0) << said;
        EXPECT_TRUE(same_bytes(raw_of_flac(dir, dir.file("out.flac")), samples.substr(0, samples.size() / 4 * 4)));
        std::string total;
        std::string md5;
        run_shell("metaflac --show-total-samples '" + dir.file("out.flac") + "'", &total);
        run_shell("metaflac --show-md5sum '" + dir.file("out.flac") + "'", &md5);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(md5 != "00000000000000000000000000000000\n", c.md5);
    }
}

// A FLAC file with damage in a frame, cut short, with a wrong MD5 or more
// channels than CD audio has: the line and status of each, from a file and a
// pipe, and never zeros passed off as audio.
TEST(FlacCli, EndsAsDamageAndCutsSay)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = album_samples();
    const std::string flac = flac_encoded(dir, "src", wav_file(samples), "--blocksize=4608");
    const std::vector<std::size_t> frames = flac_frame_offsets(flac);
    ASSERT_GE(frames.size(), 6u);
    std::string damaged = flac;
    damaged[(frames[3] + frames[4]) / 2] ^= 0x21;
    std::string md5 = flac;
    md5[flac_md5_offset] ^= 1;
    const std::string cut = flac.substr(0, (frames[5] + frames[6]) / 2);
    pcm_fixture six = tone(16, 6, 48000, 4800);
    six.extensible = true;
    const std::string six_flac = flac_encoded(dir, "six", fixture_wav(six), "--channel-map=none");
    const long total = static_cast<long>(samples.size() / 4);
    const struct {
        const char* name;
        std::string input;
        int status;
        std::string error;
        std::string message;  // among the messages
        long samples_out;     // written to the track; -1: not known
        long most_out;        // written at most, as a prefix of the audio
    } cases[] = {
        {"damaged", damaged, 3, "tracksaw: error: FLAC data damaged at sample 13824\n", "", -1, 13824},
        {"cut short", cut, 0, "", "FLAC data ended after 23040 of " + std::to_string(total) + " samples\n", 23040,
         23040},
        {"longer than it counts", with_total_samples(flac, 20000), 3,
         "tracksaw: error: FLAC data damaged at sample 20000\n", "", -1, 20000},
        {"wrong MD5", md5, 3, "tracksaw: error: FLAC data damaged: its audio does not match the MD5 in its STREAMINFO\n",
         "", -1, total},
        {"six channels", six_flac, 3,
         "tracksaw: error: FLAC data can not be converted to CD audio: 6 channels (at most 2)\n", "", -1, 0},
    };
    for (const auto& c : cases) {
        for (const given g : {given::named, given::piped}) {
            SCOPED_TRACE(std::string(c.name) + ", " + name_of(g));
            std::remove(dir.file("t.01").c_str());
            const cli_result r = run_on(dir, c.input, g, {"--toraw", "-o", "-w", "t"});
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(own_error_lines(r.err), c.error);
            EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
            if (c.samples_out >= 0) {
                EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")),
                                       samples.substr(0, static_cast<std::size_t>(c.samples_out) * 4)));
            }
            // Whatever was written of a damaged stream is a part of its audio.
            const std::string written = file_exists(dir.file("t.01")) ? read_file(dir.file("t.01")) : "";
            EXPECT_EQ(samples.compare(0, written.size(), written), 0);
            EXPECT_LE(written.size(), static_cast<std::size_t>(c.most_out) * 4);
        }
    }
    // Onto a pipe the length STREAMINFO gives goes out before the audio, and
    // cannot be taken back: a stream cut short ends with status 3, after the
    // audio that came, with no zeros for the rest.
    const std::string short_of = "tracksaw: error: track holds 92160 bytes of audio, not the " +
                                 std::to_string(total * 4) + " its header gives (the output can not seek)\n";
    for (const char* format : {"--towav", "--toflac"}) {
        for (const given g : {given::named, given::piped}) {
            SCOPED_TRACE(std::string(format) + ", " + name_of(g));
            const cli_result r = run_on(dir, cut, g, {format, "-w", "-"});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(own_error_lines(r.err), short_of);
            EXPECT_NE(r.err.find("FLAC data ended after 23040 of " + std::to_string(total) + " samples\n"),
                      std::string::npos);
            if (std::string(format) == "--towav") {
                EXPECT_TRUE(same_bytes(r.out, wav_header44(static_cast<std::uint32_t>(total * 4)) +
                                                  samples.substr(0, 23040 * 4)));
            }
        }
    }
    // A cut run that leaves out the damaged start of a file seeks past it,
    // never decoding it; a pipe can only decode its way there.
    for (const given g : {given::named, given::piped}) {
        SCOPED_TRACE(name_of(g));
        std::remove(dir.file("t.01").c_str());
        const cli_result r = run_on(dir, damaged, g, {"--toraw", "-o", "-w", "t", "--cut", "400", "450"});
        if (g == given::named) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), samples.substr(400 * 2352, 50 * 2352)));
        } else {
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(own_error_lines(r.err), "tracksaw: error: FLAC data damaged at sample 13824\n");
        }
    }
}

// A FLAC track that can not be opened or written says so as a wav track
// does, whatever the jobs: the same messages up to its "Opening" line, then
// the same error, naming what the wav run names.
TEST(FlacCli, AFailedTrackSaysWhatAWavTrackSays)
{
    NEED_FLAC_TOOLS();
    const std::string wav = wav_file(sectors_le(40));
    // Names and byte counts aside.
    const auto plain = [](std::string text) {
        text = std::regex_replace(text, std::regex(R"(\.(wav|flac)\b)"), ".X");
        return std::regex_replace(text, std::regex(R"(Wrote bytes:       \d+ -> )"), "Wrote bytes:       N -> ");
    };
    const struct {
        const char* name;
        const char* make;  // puts a t03 where the track goes
        std::string error;
    } cases[] = {
        {"write fails", "ln -s /dev/full t03", "tracksaw: error: writing  (No space left on device)\n"},
        {"opening fails", "mkdir t03", "tracksaw: error: opening file t03.X (Is a directory)\n"},
    };
    for (const auto& c : cases) {
        std::string wav_run;
        for (const char* jobs : {"", "1", "4"}) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + jobs);
            const scratch_dir dir;
            write_file(dir.file("in.wav"), wav);
            const std::string ext = *jobs == 0 ? "wav" : "flac";
            ASSERT_EQ(run_shell("cd '" + dir.path() + "' && " + c.make + "." + ext), 0);
            std::vector<std::string> args = {"-r", "in.wav", "--to" + ext, "--name", "t%n." + ext,
                                             "--cut", "0", "10", "20", "30", "40"};
            if (*jobs != 0)
                args = std::vector<std::string>{"--jobs", jobs} + args;
            const cli_result r = run_cli(args, {.cwd = dir.path()});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(plain(own_error_lines(r.err)), c.error);
            const std::string said = run_messages(r.out);
            const std::string tail = "-\n" + opening_w("t03." + ext);
            ASSERT_GE(said.size(), tail.size()) << said;
            EXPECT_EQ(said.substr(said.size() - tail.size()), tail);
            EXPECT_EQ(said.find("t04"), std::string::npos) << said;
            if (*jobs == 0)
                wav_run = plain(said);
            else
                EXPECT_EQ(plain(said), wav_run);
        }
    }
}

TEST(FlacCli, RefusesWhatFlacTracksCanNotDo)
{
    scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(sectors_le(10)));
    // What begins as FLAC does is taken for FLAC before it is read.
    write_file(dir.file("in.flac"), "fLaC" + std::string(100, '\0'));
    const std::string hint = "Use -h or -u or --usage for usage, or --help for more help\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"a TOC of FLAC tracks", {"--toflac", "-w", "t", "--writetoc", "t.toc", "in.wav"},
         "tracksaw: error: --writetoc: cdrdao reads no FLAC tracks (write wav or cdr tracks for it)\n" + hint},
        {"a TOC of a FLAC image", {"--silencetracks", "--writetoc", "t.toc", "in.flac"},
         "tracksaw: error: --writetoc: cdrdao reads no FLAC image (decode it to wav for a TOC)\n" + hint},
        {"a .flac name for wav", {"--towav", "--name", "%n.flac", "in.wav"},
         "tracksaw: error: --name ends in .flac but the output is wav: add --toflac\n" + hint},
        {"a tag without FLAC", {"--tag", "TITLE=x", "in.wav", "t"},
         "tracksaw: error: --tag is for FLAC tracks (--toflac)\n" + hint},
        {"jobs without FLAC", {"--jobs", "2", "in.wav", "t"},
         "tracksaw: error: --jobs is for FLAC tracks (--toflac)\n" + hint},
        {"a tag without =", {"--toflac", "--tag", "TITLE", "in.wav", "t"},
         "tracksaw: error: --tag: a tag is NAME=VALUE, not TITLE\n" + hint},
        {"a tag name with =", {"--toflac", "--tag", "=x", "in.wav", "t"},
         "tracksaw: error: --tag: a tag name is one or more printable ASCII characters but '=', not =x\n" + hint},
        {"a tag value not UTF-8", {"--toflac", "--tag", "TITLE=Caf\xE9", "in.wav", "t"},
         "tracksaw: error: --tag: a tag value is UTF-8, not TITLE=Caf\xE9\n" + hint},
        {"level 9", {"--toflac", "--flaclevel", "9", "in.wav", "t"},
         "tracksaw: error: --flaclevel takes 0 to 8, not 9\n" + hint},
        {"level 5x", {"--toflac", "--flaclevel", "5x", "in.wav", "t"},
         "tracksaw: error: --flaclevel takes 0 to 8, not 5x\n" + hint},
        {"0 jobs", {"--toflac", "--jobs", "0", "in.wav", "t"},
         "tracksaw: error: --jobs takes a number of jobs, 1 to 1024, not 0\n" + hint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cli_result r = run_cli(c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(own_error_lines(r.err), c.error);
        EXPECT_EQ(folder_files(dir.path()), (std::vector<std::string>{"in.flac", "in.wav"}));
    }
}

// On a terminal the run shows where it is, in place, once it has gone on
// for a second (the input pauses for longer), and erases the line before
// the next message; in a file, or under --quiet, there is none.
TEST(FlacCli, ShowsProgressOnATerminalOnly)
{
    scratch_dir dir;
    const std::string wav = wav_file(sectors_le(3000));
    const auto run = [&](output_mode out, bool quiet) {
        cli_options o;
        o.cwd = dir.path();
        o.in = input_mode::pipe;
        o.input = wav;
        o.out = out;
        o.pause_after = wav.size() / 2;
        o.pause_ms = 1600;
        std::vector<std::string> args = {"--toflac", "-", "t"};
        if (quiet)
            args.insert(args.begin(), "--quiet");
        return run_cli(args, o);
    };
    const cli_result shown = run(output_mode::terminal, false);
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Audio done and speed (the size of a pipe is not known), then blanks
    // over it before the next message.
    const std::regex line(R"(\r\d\d:\d\d\.\d\d  \d+\.\dx *\r)");
    EXPECT_TRUE(std::regex_search(shown.out, line)) << shown.out;
    EXPECT_TRUE(std::regex_search(shown.out, std::regex("x *\r\r +\rOpening file"))) << shown.out;
    EXPECT_EQ(shown.out.find("\r", shown.out.find("Opening file(w):")), std::string::npos);
    EXPECT_EQ(run_messages(shown.out.substr(shown.out.rfind('\r') + 1)),
              opening_w("t.01") + track_stats(static_cast<long>(read_file(dir.file("t.01")).size()), "t.01", false) +
                  totals(static_cast<long>(read_file(dir.file("t.01")).size()), false));
    for (const auto& [out, quiet] : {std::pair{output_mode::file, false}, std::pair{output_mode::terminal, true}}) {
        const cli_result r = run(out, quiet);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
    }
}

}  // namespace
