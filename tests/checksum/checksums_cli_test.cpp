// --checksums and --verify end to end: each track's sums against the peers'
// sums of the samples in the track file (whipper's accuraterip-checksum,
// ffmpeg's CRC32 hash, shntool's MD5), the same in every output format; the
// disc IDs of the tracks worked out by hand; rip logs written here in EAC's
// and XLD's forms, matching, differing and of another disc.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "checksum/peer_sums.h"
#include "support/audio_fixtures.h"
#include "support/cut_line.h"
#include "support/flac_files.h"
#include "support/cli_run.h"
#include "support/run_messages.h"
#include "support/same_bytes.h"

namespace {

constexpr long sector = 2352;

std::string track_name(int n)
{
    std::string s = "t.0";
    s += std::to_string(n);
    return s;
}

// Forty sectors and 250 frames in three tracks, 0-12, 12-25 and 25 to the
// end: the last ends in a partial sector, which a cdr track pads.
const std::string input_le = pattern_le(40 * 588 + 250 + 3001).substr(3001 * 4);
const std::vector<std::string> cuts = {"--cut", "0", "12", "25", "0"};

// Sectors `from` to `to` of the input, -1 for its end.
std::string input_slice(long from, long to)
{
    const auto at = static_cast<std::size_t>(from * sector);
    return to < 0 ? input_le.substr(at) : input_le.substr(at, static_cast<std::size_t>(to * sector) - at);
}

std::string input_track(int n)
{
    const long from[] = {0, 12, 25};
    const long to[] = {12, 25, -1};
    return input_slice(from[n - 1], to[n - 1]);
}

// Starts 0, 12 and 25, lead-out 41 (the partial sector counted). AccurateRip:
// 0 + 12 + 25 + 41 = 78 = 0x4e; 1 + 12 * 2 + 25 * 3 + 41 * 4 = 264 = 0x108.
// CDDB: whole seconds with the lead-in, (0 + 150) / 75 = 2, 2 and 2: digits 6;
// length (41 + 150) / 75 - 2 = 0; 6 << 24 | 0 << 8 | 3.
const std::string disc_lines = "AccurateRip ID:    003-0000004e-00000108-06000003\nCDDB disc ID:      06000003\n";

struct format_row {
    const char* name;
    std::vector<std::string> options;
    bool cdr;
    long header;
    bool little;
};

const format_row formats[] = {
    {"wav", {"--towav"}, false, 44, true},
    {"cdr", {}, true, 0, false},
    {"raw big-endian", {"--toraw"}, false, 0, false},
    {"raw little-endian", {"--toraw", "-o"}, false, 0, true},
};

// A track file's samples, little-endian.
std::string samples_of(const format_row& f, const std::string& file)
{
    const std::string data = file.substr(static_cast<std::size_t>(f.header));
    return f.little ? data : swap_bytes(data);
}

std::string block(const std::string& name, long bytes, bool cdr, const std::string& sums, long padding)
{
    std::string stats = track_stats(bytes, name, cdr);
    stats.insert(stats.find("Execution time:"), sums);
    const std::string padded = padding > 0 ? "cdr: padding " + std::to_string(padding) + " bytes\n" : "";
    return opening_w(name) + padded + stats;
}

}  // namespace

// Every format's tracks carry the samples of the input's slices, so the sums
// are the same and the peers' sums of those slices (a cdr track's padding is
// the format's, not the track's); the disc lines follow the last track.
TEST(ChecksumsCli, EveryFormatShowsThePeersSums)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    const scratch_dir peers;
    std::vector<peer_sums> expected;
    for (int n = 1; n <= 3; ++n)
        expected.push_back(peer_values(peers, input_track(n), n, 3));
    for (const format_row& f : formats) {
        SCOPED_TRACE(f.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(input_le));
        const cli_result r = run_cli(std::vector<std::string>{"--checksums", "-w", "t", "-r", "in.wav"} + f.options + cuts,
                                     {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string messages = opening_r("in.wav");
        long total = 0;
        for (int n = 1; n <= 3; ++n) {
            const std::string file = read_file(dir.file(track_name(n)));
            const long size = static_cast<long>(input_track(n).size());
            const long padding = f.cdr ? (sector - size % sector) % sector : 0;
            EXPECT_TRUE(same_bytes(samples_of(f, file), input_track(n) + zeros(padding))) << n;
            messages += block(track_name(n), static_cast<long>(file.size()), f.cdr, expected[n - 1].line(), padding);
            total += static_cast<long>(file.size());
        }
        EXPECT_EQ(run_messages(r.out), messages + disc_lines + totals(total, f.cdr));
    }
}

// One track is the disc's first and last; its sums cover the silence the run
// adds, as the file holds it. Standard output takes the audio, standard error
// the messages; one track is no disc.
TEST(ChecksumsCli, OneTrackWithItsSilence)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    const scratch_dir dir;
    const cli_result r = run_cli({"--checksums", "--toraw", "-o", "--ss", "1", "--es", "2"},
                                 {.in = input_mode::pipe, .input = wav_file(input_le)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string written = std::string(sector, '\0') + input_le + std::string(2 * sector, '\0');
    EXPECT_TRUE(same_bytes(r.out, written));
    const std::string line = peer_values(dir, written, 1, 1).line();
    const std::string messages = run_messages(r.err);
    EXPECT_EQ(messages.substr(messages.find("Wrote bytes:")),
              "Wrote bytes:       " + std::to_string(written.size()) + " -> (stdout)\n" + line +
                  "Execution time:    " + elapsed + "\n-\n" + totals(static_cast<long>(written.size()), false));
}

namespace {

// The lines that begin with one of `starts`.
std::string lines_starting(const std::string& text, const std::vector<std::string>& starts)
{
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        for (const std::string& start : starts)
            if (line.rfind(start, 0) == 0)
                kept += line;
        at = end;
    }
    return kept;
}

// The lines of the sums, of their comparison with a log and of the disc.
std::string sum_lines(const std::string& text)
{
    return lines_starting(text, {"Checksums:", "Track ", "AccurateRip ID:", "CDDB disc ID:"});
}

std::string disc_id_lines(const std::string& text)
{
    return lines_starting(text, {"AccurateRip ID:", "CDDB disc ID:"});
}

std::vector<peer_sums> peers_of(const std::vector<std::pair<long, long>>& tracks)
{
    const scratch_dir dir;
    std::vector<peer_sums> sums;
    int n = 0;
    for (const auto& [from, to] : tracks)
        sums.push_back(peer_values(dir, input_slice(from, to), ++n, static_cast<int>(tracks.size())));
    return sums;
}

std::string checksum_lines(const std::vector<peer_sums>& sums)
{
    std::string text;
    for (const peer_sums& s : sums)
        text += s.line();
    return text;
}

}  // namespace

// A run by a cue sheet: the disc is the sheet's, INDEX 01 of each track and
// the image's end, whichever gap mode cuts the files.
TEST(ChecksumsCli, CueSheetDiscIsTheSheets)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    const std::string sheet = "FILE \"img.wav\" WAVE\n"
                              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n    INDEX 01 00:00:12\n"
                              "  TRACK 03 AUDIO\n    INDEX 01 00:00:25\n";
    const struct {
        const char* mode;
        std::vector<std::pair<long, long>> tracks;
    } rows[] = {
        {"append", {{0, 12}, {12, 25}, {25, -1}}},
        {"prepend", {{0, 10}, {10, 25}, {25, -1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        const scratch_dir dir;
        write_file(dir.file("img.wav"), wav_file(input_le));
        write_file(dir.file("img.cue"), sheet);
        const cli_result r =
            run_cli({"--checksums", "--cuesheet", "img.cue", "--gaps", row.mode, "-w", "t"}, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sum_lines(r.out), checksum_lines(peers_of(row.tracks)) + disc_lines);
    }
}

// FLAC tracks, encoded by one job or several: the sums are those of the
// samples they decode to, the MD5 the one their STREAMINFO holds, and each
// Checksums line follows its own track's Wrote bytes line.
TEST(ChecksumsCli, FlacTracksShowThePeersSums)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    NEED_FLAC_TOOLS();
    const std::vector<peer_sums> p = peers_of({{0, 12}, {12, 25}, {25, -1}});
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(input_le));
        const cli_result r = run_cli(
            std::vector<std::string>{"--checksums", "--toflac", "--jobs", jobs, "-w", "t", "-r", "in.wav"} + cuts,
            {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string lines;
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            const std::string file = dir.file(track_name(n));
            const std::string raw = dir.file("decoded.raw");
            EXPECT_EQ(run_shell("flac -s -d -f --force-raw-format --endian=little --sign=signed -o '" + raw + "' '" +
                                file + "' 2>&1"),
                      0);
            EXPECT_TRUE(same_bytes(read_file(raw), input_track(n)));
            std::string md5;
            EXPECT_EQ(run_shell("metaflac --show-md5sum '" + file + "'", &md5), 0);
            EXPECT_EQ(md5, p[n - 1].md5 + "\n");
            lines += "Wrote bytes:       " + std::to_string(read_file(file).size()) + " -> " + track_name(n) + "\n" +
                     p[n - 1].line();
        }
        EXPECT_EQ(lines_starting(r.out, {"Wrote bytes:", "Checksums:", "AccurateRip ID:", "CDDB disc ID:"}),
                  lines + disc_lines);
    }
}

// The disc IDs of the runs whose tracks make a disc, worked out by hand;
// none for one track without a sheet.
TEST(ChecksumsCli, DiscIdsOfEveryKindOfRun)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string lines;
    } rows[] = {
        // Starts 0 and 12, lead-out 41: 0 + 12 + 41 = 0x35; 1 + 12 * 2 + 41 * 3 = 0x94.
        // CDDB: seconds 2 and 2, digits 4; length 191 / 75 - 2 = 0.
        {"two cut tracks", {"-r", "in.wav", "--cut", "0", "12", "0"},
         "AccurateRip ID:    002-00000035-00000094-04000002\nCDDB disc ID:      04000002\n"},
        {"a join, a track of each input", {"--join", "a.wav", "b.wav", "c.wav", "--fix"}, disc_lines},
        {"a join cut anew", {"--join", "a.wav", "b.wav", "c.wav", "--cut", "0", "12", "25", "0"}, disc_lines},
        // Start 0, lead-out 41: 0x29; 1 + 41 * 2 = 0x53; digits 2, length 0.
        {"a sheet of one track", {"--cuesheet", "one.cue"},
         "AccurateRip ID:    001-00000029-00000053-02000001\nCDDB disc ID:      02000001\n"},
        {"one cut track", {"-r", "in.wav", "--cut", "5", "20"}, ""},
        {"the whole input", {"-r", "in.wav"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(input_le));
        const char* const inputs[] = {"a.wav", "b.wav", "c.wav"};
        for (int n = 1; n <= 3; ++n)
            write_file(dir.file(inputs[n - 1]), wav_file(input_track(n)));
        write_file(dir.file("one.cue"), "FILE \"in.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        const cli_result r = run_cli(row.args + std::vector<std::string>{"--checksums", "-w", "t"}, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(disc_id_lines(r.out), row.lines);
    }
}

// The cut numbers --silencetracks prints, fed back to --cut, make a disc.
TEST(ChecksumsCli, SilenceTracksMakeADisc)
{
    // Sound, three seconds of silence, sound, three more, sound: 1575 sectors.
    const std::string sound = sectors_le(375);
    const std::string image = sound + zeros(225 * sector) + sound + zeros(225 * sector) + sound;
    const scratch_dir dir;
    write_file(dir.file("in.wav"), wav_file(image));
    const cli_result found = run_cli({"--silencetracks", "-r", "in.wav"}, {.cwd = dir.path()});
    ASSERT_EQ(found.status, 0) << found.err;
    // Each cut 30 sectors (the delay) before the sound that follows.
    ASSERT_EQ(found.out, "0C 570C 1170C 1575C\n");
    std::vector<std::string> args = {"--checksums", "-r", "in.wav", "-w", "t", "--cut"};
    for (const std::uint64_t c : cut_numbers(found.out))
        args.push_back(std::to_string(c) + "C");
    const cli_result r = run_cli(args, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Starts 0, 570 and 1170, lead-out 1575: 3315 = 0xcf3; 1 + 570 * 2 + 1170 * 3 +
    // 1575 * 4 = 10951 = 0x2ac7. CDDB: seconds 2, 9 and 17, digits 19; length
    // 1725 / 75 - 2 = 21.
    EXPECT_EQ(disc_id_lines(r.out), "AccurateRip ID:    003-00000cf3-00002ac7-13001503\nCDDB disc ID:      13001503\n");
}

namespace {

std::string utf16le_of_ascii(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        if (c == '\n')
            out += std::string("\r\0", 2);
        out += c;
        out += '\0';
    }
    return out;
}

// EAC's log of a rip track by track, its CRCs and v2 results as given.
std::string eac_text(const std::vector<peer_sums>& sums, std::size_t tracks = 3)
{
    std::string log = "Exact Audio Copy V1.6 from 23. October 2020\n\nEAC extraction logfile from 1. January 2024\n\n";
    for (std::size_t i = 0; i < tracks; ++i)
        log += "Track  " + std::to_string(i + 1) + "\n\n     Filename C:\\rip\\" + std::to_string(i + 1) +
               ".wav\n\n     Peak level 100.0 %\n     Copy CRC " + sums[i].crc +
               "\n     Accurately ripped (confidence 7)  [" + sums[i].ar_v2 + "]  (AR v2)\n     Copy OK\n\n";
    return log + "No errors occurred\n\nEnd of status report\n";
}

// As EAC stores it: UTF-16 LE behind its mark.
std::string eac_log(const std::vector<peer_sums>& sums, std::size_t tracks = 3)
{
    return utf16le_of_ascii(eac_text(sums, tracks));
}

std::string flipped(std::string hex)
{
    hex.back() = hex.back() == '0' ? '1' : '0';
    return hex;
}

// The sums with track `track`'s (from 1) `sum` one bit off.
std::vector<peer_sums> changed(std::vector<peer_sums> sums, std::size_t track, std::string peer_sums::*sum)
{
    sums[track - 1].*sum = flipped(sums[track - 1].*sum);
    return sums;
}

// EAC's log of an image: no CRC of a track, the AccurateRip results in the
// summary, track 2 not in the database.
std::string eac_image_log(const std::vector<peer_sums>& sums)
{
    return "Range status and errors\n\nSelected range\n\n     Copy CRC 12345678\n\nAccurateRip summary\n\n"
           "Track  1  accurately ripped (confidence 9)  [" + sums[0].ar_v2 + "]  (AR v2)\n"
           "Track  2  not present in AccurateRip database\n"
           "Track  3  accurately ripped (confidence 9)  [" + sums[2].ar_v1 + "]  (AR v1)\n";
}

std::string xld_log(const std::vector<peer_sums>& sums)
{
    std::string log = "X Lossless Decoder version 20230627 (155.2)\n\nXLD extraction logfile from 2024-01-01\n\n";
    for (std::size_t i = 0; i < sums.size(); ++i)
        log += "Track 0" + std::to_string(i + 1) + "\n    Filename : /rip/" + std::to_string(i + 1) +
               ".flac\n\n    CRC32 hash               : " + sums[i].crc +
               "\n    AccurateRip v1 signature : " + sums[i].ar_v1 + "\n    AccurateRip v2 signature : " +
               sums[i].ar_v2 + "\n        ->Rip accurate (v2), confidence 4/4\n\n";
    return log + "No errors occurred\n\nEnd of status report\n";
}

std::string matches(int track, const char* name, const std::string& value)
{
    return "Track 0" + std::to_string(track) + ": " + name + " " + value + " matches the log\n";
}

}  // namespace

// A log the tracks match ends the run with 0; one sum that differs with 6,
// once every track is written; a log of another number of tracks with 2
// before anything is written.
TEST(ChecksumsCli, VerifyAgainstLogs)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    const std::vector<peer_sums> p = peers_of({{0, 12}, {12, 25}, {25, -1}});
    const auto eac_lines = [&](int n) {
        return p[n - 1].line() + matches(n, "CRC", p[n - 1].crc) + matches(n, "AccurateRip v2", p[n - 1].ar_v2);
    };
    const auto differs = [&](int n, const char* name, const std::string& value) {
        return "Track 0" + std::to_string(n) + ": " + name + " " + value + ", the log says " + flipped(value) + "\n";
    };
    const auto xld_lines = [&](int n) {
        return p[n - 1].line() + matches(n, "CRC", p[n - 1].crc) + matches(n, "AccurateRip v1", p[n - 1].ar_v1) +
               matches(n, "AccurateRip v2", p[n - 1].ar_v2);
    };
    const struct {
        const char* name;
        std::string log;
        int status;
        std::string lines;  // the sums and the comparisons
        std::string error;
    } rows[] = {
        {"EAC, UTF-16", eac_log(p), 0, eac_lines(1) + eac_lines(2) + eac_lines(3) + disc_lines, ""},
        {"EAC image, the summary alone", eac_image_log(p), 0,
         p[0].line() + matches(1, "AccurateRip v2", p[0].ar_v2) + p[1].line() +
             "Track 02: the log gives no sums for it\n" + p[2].line() + matches(3, "AccurateRip v1", p[2].ar_v1) +
             disc_lines,
         ""},
        {"XLD", xld_log(p), 0, xld_lines(1) + xld_lines(2) + xld_lines(3) + disc_lines, ""},
        {"EAC, UTF-8", "Someone / Caf\xC3\xA9\n\n" + eac_text(p), 0,
         eac_lines(1) + eac_lines(2) + eac_lines(3) + disc_lines, ""},
        {"EAC, track 2's CRC changed", eac_log(changed(p, 2, &peer_sums::crc)), 6,
         eac_lines(1) + p[1].line() + differs(2, "CRC", p[1].crc) + matches(2, "AccurateRip v2", p[1].ar_v2) +
             eac_lines(3) + disc_lines,
         "tracksaw: error: 1 of 6 sums differ from the rip log rip.log\n"},
        {"EAC, track 3's AccurateRip v2 changed", eac_log(changed(p, 3, &peer_sums::ar_v2)), 6,
         eac_lines(1) + eac_lines(2) + p[2].line() + matches(3, "CRC", p[2].crc) +
             differs(3, "AccurateRip v2", p[2].ar_v2) + disc_lines,
         "tracksaw: error: 1 of 6 sums differ from the rip log rip.log\n"},
        {"XLD, track 1's AccurateRip v1 and track 2's v2 changed",
         xld_log(changed(changed(p, 1, &peer_sums::ar_v1), 2, &peer_sums::ar_v2)), 6,
         p[0].line() + matches(1, "CRC", p[0].crc) + differs(1, "AccurateRip v1", p[0].ar_v1) +
             matches(1, "AccurateRip v2", p[0].ar_v2) + p[1].line() + matches(2, "CRC", p[1].crc) +
             matches(2, "AccurateRip v1", p[1].ar_v1) + differs(2, "AccurateRip v2", p[1].ar_v2) + xld_lines(3) +
             disc_lines,
         "tracksaw: error: 2 of 9 sums differ from the rip log rip.log\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(input_le));
        write_file(dir.file("rip.log"), row.log);
        const cli_result r = run_cli(std::vector<std::string>{"--verify", "rip.log", "--towav", "-w", "t", "-r", "in.wav"} + cuts,
                                     {.cwd = dir.path()});
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.error);
        EXPECT_EQ(sum_lines(r.out), row.lines);
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(same_bytes(read_file(dir.file(track_name(n))), wav_file(input_track(n)))) << n;
    }
}

// Logs that end the run before anything is written.
TEST(ChecksumsCli, LogsRefusedBeforeAnyTrack)
{
    const std::vector<peer_sums> p(3, peer_sums{"00000000", "00000000", "00000000", ""});
    const std::vector<peer_sums> p4(4, p.front());
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* log;  // null: none written
        std::string content;
        int status;
        std::string error;
    } rows[] = {
        {"two tracks for three", {"--verify", "rip.log"}, "rip.log", eac_log(p, 2), 2,
         "tracksaw: error: rip log rip.log has 2 tracks, the run cuts 3\n"},
        {"XLD, four tracks for three", {"--verify", "rip.log"}, "rip.log", xld_log(p4), 2,
         "tracksaw: error: rip log rip.log has 4 tracks, the run cuts 3\n"},
        {"a cue sheet", {"--verify", "rip.log"}, "rip.log", "FILE \"in.wav\" WAVE\n  TRACK 01 AUDIO\n", 2,
         "tracksaw: error: rip log rip.log: no tracks: not a log of EAC or XLD\n"},
        {"a fault on its line", {"--verify", "rip.log"}, "rip.log", "Track  1\n     Copy CRC 12AB\n", 2,
         "tracksaw: error: rip log rip.log line 2: a sum that is not eight hex digits\n"},
        {"no such file", {"--verify", "none.log"}, nullptr, "", 3,
         "tracksaw: error: reading rip log none.log (No such file or directory)\n"},
        {"a silence mode", {"--verify", "rip.log", "--silencecuts"}, "rip.log", eac_log(p), 2,
         "tracksaw: error: can't use --verify with --silencecuts\n"
         "Use -h or -u or --usage for usage, or --help for more help\n"},
        {"the log is a track", {"--verify", "t.02"}, "t.02", eac_log(p), 3,
         "tracksaw: error: output file is the input file: t.02\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        write_file(dir.file("in.wav"), wav_file(input_le));
        if (row.log != nullptr)
            write_file(dir.file(row.log), row.content);
        const cli_result r =
            run_cli(row.args + std::vector<std::string>{"-w", "t", "-r", "in.wav"} + cuts, {.cwd = dir.path()});
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(own_error_lines(r.err), row.error);
        EXPECT_FALSE(file_exists(dir.file("t.01")));
        if (row.log != nullptr) {
            EXPECT_EQ(read_file(dir.file(row.log)), row.content);
        }
    }
}

// A track the log has but the input is too short for ends the run with 6 too.
TEST(ChecksumsCli, VerifyCountsTheTracksWritten)
{
    const std::vector<peer_sums> p(3, peer_sums{"00000000", "00000000", "00000000", ""});
    const scratch_dir dir;
    write_file(dir.file("rip.log"), eac_log(p));
    const cli_result r = run_cli({"--verify", "rip.log", "-w", "t", "--cut", "0", "12", "45", "60"},
                                 {.in = input_mode::pipe, .input = wav_file(input_le), .cwd = dir.path()});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.err, "tracksaw: error: the run wrote 2 of the 3 tracks of the rip log rip.log\n");
    EXPECT_TRUE(file_exists(dir.file("t.02")));
    EXPECT_FALSE(file_exists(dir.file("t.03")));
}

// Five seconds before track 1 are written as track 00, which is no track of
// the disc: its AccurateRip sums leave nothing out, track 1 is the disc's
// first, the log's two tracks are tracks 01 and 02, and the disc starts at
// the sheet's INDEX 01 of track 1.
TEST(ChecksumsCli, TrackZeroIsNoneOfTheDiscs)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    const std::string image = pattern_le(500 * 588 + 77).substr(77 * 4);
    const auto slice = [&](long from, long to) {
        return image.substr(static_cast<std::size_t>(from * sector), static_cast<std::size_t>((to - from) * sector));
    };
    const scratch_dir dir;
    const peer_sums zero = peer_values(dir, slice(0, 375), 2, 3);
    const std::vector<peer_sums> disc = {peer_values(dir, slice(375, 450), 1, 2),
                                         peer_values(dir, slice(450, 500), 2, 2)};
    write_file(dir.file("img.wav"), wav_file(image));
    write_file(dir.file("img.cue"), "FILE \"img.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 01 00:06:00\n");
    write_file(dir.file("rip.log"), xld_log(disc));
    const cli_result r = run_cli({"--verify", "rip.log", "--cuesheet", "img.cue", "-w", "t"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Starts 375 and 450, lead-out 500: 375 + 450 + 500 = 0x52d; 375 + 450 * 2 +
    // 500 * 3 = 0xad7. CDDB: seconds 7 and 8, digits 15; length 650 / 75 - 7 = 1.
    EXPECT_EQ(sum_lines(r.out),
              zero.line() + disc[0].line() + matches(1, "CRC", disc[0].crc) +
                  matches(1, "AccurateRip v1", disc[0].ar_v1) + matches(1, "AccurateRip v2", disc[0].ar_v2) +
                  disc[1].line() + matches(2, "CRC", disc[1].crc) + matches(2, "AccurateRip v1", disc[1].ar_v1) +
                  matches(2, "AccurateRip v2", disc[1].ar_v2) +
                  "AccurateRip ID:    002-0000052d-00000ad7-0f000102\nCDDB disc ID:      0f000102\n");
    EXPECT_TRUE(file_exists(dir.file("t.00")));
}

// One file that holds a disc's tracks (a join, an image of a cue sheet) gives
// each track its sums, from its INDEX 01 to the next, checked against the
// log track by track; the disc is the tracks in the file.
TEST(ChecksumsCli, ImageTracksHaveTheirOwnSums)
{
    const std::string missing = missing_peer();
    if (!missing.empty())
        GTEST_SKIP() << missing << " not found";
    const std::vector<peer_sums> p = peers_of({{0, 12}, {12, 25}, {25, -1}});
    std::string lines;
    for (int n = 1; n <= 3; ++n)
        lines += p[n - 1].line() + matches(n, "CRC", p[n - 1].crc) + matches(n, "AccurateRip v1", p[n - 1].ar_v1) +
                 matches(n, "AccurateRip v2", p[n - 1].ar_v2);
    const struct {
        const char* name;
        std::vector<std::string> args;
    } rows[] = {
        {"a join into an image", {"--join", "a.wav", "b.wav", "c.wav", "--image", "out.wav"}},
        {"a join into one track", {"--join", "a.wav", "b.wav", "c.wav", "-w", "out"}},
        {"a cue sheet's image", {"--cuesheet", "img.cue", "--image", "out.wav"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const scratch_dir dir;
        const char* const inputs[] = {"a.wav", "b.wav", "c.wav"};
        for (int n = 1; n <= 3; ++n)
            write_file(dir.file(inputs[n - 1]), wav_file(input_track(n)));
        write_file(dir.file("img.wav"), wav_file(input_le));
        write_file(dir.file("img.cue"), "FILE \"img.wav\" WAVE\n"
                                        "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                        "  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n    INDEX 01 00:00:12\n"
                                        "  TRACK 03 AUDIO\n    INDEX 01 00:00:25\n");
        write_file(dir.file("rip.log"), xld_log(p));
        const cli_result r = run_cli(row.args + std::vector<std::string>{"--verify", "rip.log", "--towav"},
                                     {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sum_lines(r.out), lines + disc_lines);
    }
}
