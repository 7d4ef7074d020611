// The FLAC decoder against files the flac command made: the samples it
// hands out are the wav's that went in, in every layout, from a file, a
// pipe, or after a format test read the first bytes; its metadata is what
// flac and metaflac wrote; damage and a cut stop it where they are.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flac/flac_decoder.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/flac_files.h"
#include "support/pcm_fixtures.h"
#include "support/same_bytes.h"

namespace {

enum class source { file, pipe };

const char* name_of(source s)
{
    return s == source::file ? "file" : "pipe";
}

// A descriptor reading `bytes`: a file in `dir`, or a pipe a thread fills.
class input {
public:
    input(const scratch_dir& dir, const std::string& bytes, source kind, const std::string& before = "")
    {
        if (kind == source::file) {
            const std::string path = dir.file("input.flac");
            write_file(path, before + bytes);
            fd_ = ::open(path.c_str(), O_RDONLY);
            ::lseek(fd_, static_cast<off_t>(before.size()), SEEK_SET);
            return;
        }
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        fd_ = ends[0];
        writer_ = std::thread([bytes, out = ends[1]] {
            std::size_t at = 0;
            while (at < bytes.size()) {
                const ssize_t put = ::write(out, bytes.data() + at, bytes.size() - at);
                if (put <= 0)
                    break;
                at += static_cast<std::size_t>(put);
            }
            ::close(out);
        });
    }
    ~input()
    {
        // A reader that stopped early must not leave the writer blocked.
        ::close(fd_);
        if (writer_.joinable())
            writer_.join();
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::thread writer_;
};

struct decoded {
    std::string samples;
    bool opened = false;
    bool finished = false;
    bool ended_short = false;
    flac_error error;
};

// Everything the decoder hands out, read a sector at a time (an odd count,
// so that reads end inside frames), after `seek_to` where given.
decoded decode(int fd, const std::string& prefix = "", long seek_to = -1, bool* sought = nullptr)
{
    flac_decoder d;
    decoded r;
    r.opened = d.open(fd, prefix);
    if (r.opened) {
        if (seek_to >= 0) {
            const bool moved = d.seek(static_cast<std::uint64_t>(seek_to));
            if (sought != nullptr)
                *sought = moved;
        }
        for (;;) {
            std::size_t got = 0;
            const unsigned char* at = d.read(2352, got);
            r.samples.append(reinterpret_cast<const char*>(at), got);
            if (got < 2352)
                break;
        }
        r.ended_short = d.ended_short();
        r.finished = d.finish();
    }
    r.error = d.error();
    return r;
}

// A layout's samples as the decoder hands them out: the wav's own bytes,
// with samples of odd widths moved to the top of their container.
struct layout_case {
    const char* name;
    pcm_fixture wav;
    unsigned valid_bits;  // below the container's: held in an extensible wav
    bool cd_audio;
};

// The extensible wav's samples with only their top `bits` kept, and its
// valid-bits field saying so.
std::string narrowed(const pcm_fixture& f, unsigned bits)
{
    std::string wav = fixture_wav(f);
    if (bits == f.bits)
        return wav;
    const std::size_t fmt = wav.find("fmt ");
    wav[fmt + 8 + 18] = static_cast<char>(bits);
    const std::size_t data = wav.find("data") + 8;
    const unsigned bytes = f.bits / 8;
    const unsigned drop = f.bits - bits;
    for (std::size_t at = data; at + bytes <= wav.size(); at += bytes)
        wav[at] = static_cast<char>(static_cast<unsigned char>(wav[at]) & ~((1u << drop) - 1));
    return wav;
}

std::string data_chunk(const std::string& wav)
{
    return wav.substr(wav.find("data") + 8);
}

pcm_fixture tone(unsigned bits, unsigned channels, unsigned rate, std::size_t frames, bool extensible = false)
{
    pcm_fixture f;
    f.bits = bits;
    f.channels = channels;
    f.rate = rate;
    f.frames = frames;
    f.extensible = extensible;
    f.channel_phase = 1.0;
    f.amplitude = 0.9;
    return f;
}

TEST(FlacDecoder, HandsOutTheSamplesOfEveryLayout)
{
    NEED_FLAC_TOOLS();
    const layout_case cases[] = {
        {"16-bit stereo 44100 Hz", tone(16, 2, 44100, 10000), 16, true},
        {"24-bit stereo 96000 Hz", tone(24, 2, 96000, 9000), 24, false},
        {"8-bit mono 22050 Hz", tone(8, 1, 22050, 5000), 8, false},
        {"16-bit mono 44100 Hz", tone(16, 1, 44100, 5000), 16, false},
        {"32-bit stereo 48000 Hz", tone(32, 2, 48000, 5000), 32, false},
        {"12 bits in 16, 48000 Hz", tone(16, 2, 48000, 5000, true), 12, false},
        {"20 bits in 24, 44100 Hz", tone(24, 2, 44100, 5000, true), 20, false},
        {"12 bits in 16, 44100 Hz: CD samples", tone(16, 2, 44100, 5000, true), 12, true},
    };
    scratch_dir dir;
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = narrowed(c.wav, c.valid_bits);
        const std::string flac = flac_encoded(dir, "tone", wav);
        // What a format test may have read first: nothing, part of the magic, all of it.
        for (const std::size_t taken : {0, 2, 4}) {
            for (const source kind : {source::file, source::pipe}) {
                SCOPED_TRACE(std::string(name_of(kind)) + ", " + std::to_string(taken) + " bytes read before");
                input in(dir, flac, kind);
                std::string prefix(taken, '\0');
                ASSERT_EQ(::read(in.fd(), prefix.data(), taken), static_cast<ssize_t>(taken));
                flac_decoder d;
                ASSERT_TRUE(d.open(in.fd(), prefix)) << flac_error_text(d.error());
                EXPECT_EQ(d.layout().cd_audio, c.cd_audio);
                EXPECT_EQ(d.layout().channels, c.wav.channels);
                EXPECT_EQ(d.layout().sample_rate, c.wav.rate);
                EXPECT_EQ(d.layout().container_bits, c.wav.bits);
                EXPECT_EQ(d.metadata().info.bits_per_sample, c.valid_bits);
                EXPECT_EQ(d.metadata().info.total_samples, c.wav.frames);
                std::string samples;
                for (;;) {
                    std::size_t got = 0;
                    const unsigned char* at = d.read(1000, got);
                    samples.append(reinterpret_cast<const char*>(at), got);
                    if (got < 1000)
                        break;
                }
                EXPECT_TRUE(d.at_end());
                EXPECT_FALSE(d.ended_short());
                EXPECT_TRUE(d.finish()) << flac_error_text(d.error());
                EXPECT_TRUE(same_bytes(samples, data_chunk(wav)));
            }
        }
    }
}

// flac -d itself, for the two layouts the program meets most.
TEST(FlacDecoder, AgreesWithTheFlacCommand)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    for (const pcm_fixture& f : {tone(16, 2, 44100, 30000), tone(24, 2, 96000, 30000)}) {
        SCOPED_TRACE(f.bits);
        const std::string flac = flac_encoded(dir, "x", fixture_wav(f), "-8");
        ASSERT_EQ(run_shell("flac -s -d -f --force-raw-format --endian=little --sign=signed -o '" +
                            dir.file("x.raw") + "' '" + dir.file("x.flac") + "'"),
                  0);
        input in(dir, flac, source::file);
        EXPECT_TRUE(same_bytes(decode(in.fd()).samples, read_file(dir.file("x.raw"))));
    }
}

TEST(FlacDecoder, ReadsTheMetadataFlacAndMetaflacWrote)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    // Tracks on whole CD frames, as a CUESHEET block of a CD must have them.
    const std::string sheet =
        "CATALOG 1234567890123\nFILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    ISRC ABCDE1234567\n"
        "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n";
    write_file(dir.file("x.cue"), sheet);
    const std::string flac = flac_encoded(dir, "x", wav_file(std::string(3 * 176400, '\0')),
                                          "--cuesheet='" + dir.file("x.cue") + "' -T 'TITLE=Ünïcode' -T ARTIST=Somebody");
    ASSERT_EQ(run_shell("metaflac --set-tag-from-file='CUESHEET=" + dir.file("x.cue") + "' '" +
                        dir.file("x.flac") + "'"),
              0);
    std::string md5;
    ASSERT_EQ(run_shell("metaflac --show-md5sum '" + dir.file("x.flac") + "'", &md5), 0);

    input in(dir, read_file(dir.file("x.flac")), source::pipe);
    flac_decoder d;
    ASSERT_TRUE(d.open(in.fd()));
    const flac_metadata& m = d.metadata();
    EXPECT_EQ(m.info.sample_rate, 44100u);
    EXPECT_EQ(m.info.channels, 2u);
    EXPECT_EQ(m.info.bits_per_sample, 16u);
    EXPECT_EQ(m.info.total_samples, 3u * 44100);
    std::string hex;
    for (const unsigned char b : m.info.md5) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(hex + "\n", md5);
    EXPECT_EQ(m.vendor.rfind("reference libFLAC", 0), 0u) << m.vendor;
    EXPECT_EQ(flac_comment(m.comments, "title"), "Ünïcode");
    EXPECT_EQ(flac_comment(m.comments, "Artist"), "Somebody");
    EXPECT_EQ(flac_comment(m.comments, "CUESHEET"), sheet);
    EXPECT_EQ(flac_comment(m.comments, "ALBUM"), std::nullopt);

    ASSERT_TRUE(m.cue_sheet.has_value());
    const flac_cue_sheet& c = *m.cue_sheet;
    EXPECT_EQ(c.catalog, "1234567890123");
    EXPECT_TRUE(c.is_cd);
    ASSERT_EQ(c.tracks.size(), 3u);
    EXPECT_EQ(c.tracks[0].number, 1u);
    EXPECT_EQ(c.tracks[0].offset, 0u);
    EXPECT_EQ(c.tracks[0].isrc, "ABCDE1234567");
    EXPECT_TRUE(c.tracks[0].audio);
    ASSERT_EQ(c.tracks[0].indices.size(), 1u);
    EXPECT_EQ(c.tracks[1].number, 2u);
    // A track begins at its first index; INDEX 01 lies one second after it.
    EXPECT_EQ(c.tracks[1].offset, 44100u);
    ASSERT_EQ(c.tracks[1].indices.size(), 2u);
    EXPECT_EQ(c.tracks[1].indices[0].number, 0u);
    EXPECT_EQ(c.tracks[1].indices[0].offset, 0u);
    EXPECT_EQ(c.tracks[1].indices[1].number, 1u);
    EXPECT_EQ(c.tracks[1].indices[1].offset, 44100u);
    EXPECT_EQ(c.tracks[2].number, flac_lead_out_track);
    EXPECT_EQ(c.tracks[2].offset, 3u * 44100);
}

TEST(FlacDecoder, SeeksOnAFileAndNowhereElse)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(5 * 4096 + 300);
    const std::string flac = flac_encoded(dir, "x", wav_file(samples));
    const long total = static_cast<long>(samples.size() / 4);
    // The first sample, one inside the first frame, one on a frame's start,
    // the last frame's, the very last sample.
    for (const long to : {0L, 1L, 4096L, 3 * 4096L + 17, 5 * 4096L + 5, total - 1}) {
        SCOPED_TRACE(to);
        // The stream may begin anywhere in the file.
        for (const std::string before : {"", "bytes of another file before"}) {
            input in(dir, flac, source::file, before);
            bool sought = false;
            const decoded r = decode(in.fd(), "", to, &sought);
            EXPECT_TRUE(sought);
            EXPECT_TRUE(r.finished) << flac_error_text(r.error);
            EXPECT_TRUE(same_bytes(r.samples, samples.substr(static_cast<std::size_t>(to) * 4)));
        }
    }
    const struct {
        const char* name;
        source kind;
        std::string bytes;
        long to;
    } refused[] = {
        {"a pipe", source::pipe, flac, 4096},
        {"the length", source::file, flac, total},
        {"an unknown length", source::file, with_total_samples(flac, 0), 4096},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        input in(dir, r.bytes, r.kind);
        bool sought = true;
        const decoded d = decode(in.fd(), "", r.to, &sought);
        EXPECT_FALSE(sought);
        EXPECT_TRUE(d.finished);
        EXPECT_TRUE(same_bytes(d.samples, samples));
    }
}

// Decoders of ranges in threads of their own share one descriptor.
TEST(FlacDecoder, ShareADescriptorAcrossThreads)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(8 * 4096);
    input in(dir, flac_encoded(dir, "x", wav_file(samples)), source::file, "before");
    std::vector<std::string> got(4);
    std::vector<std::thread> jobs;
    for (std::size_t k = 0; k < got.size(); ++k)
        jobs.emplace_back([&, k] {
            bool sought = false;
            got[k] = decode(in.fd(), "", static_cast<long>(k * 2 * 4096 + 7), &sought).samples;
            if (!sought)
                got[k] = "not sought";
        });
    for (std::thread& job : jobs)
        job.join();
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_TRUE(same_bytes(got[k], samples.substr((k * 2 * 4096 + 7) * 4))) << k;
    EXPECT_EQ(::lseek(in.fd(), 0, SEEK_CUR), 6);
}

// Four frames of 4096 samples and a short one: damage in frame k, or a cut
// there, stops the samples at k * 4096; what came before is handed out.
TEST(FlacDecoder, StopsWhereTheStreamIsDamagedOrCut)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(4 * 4096 + 1000);
    const std::string flac = flac_encoded(dir, "x", wav_file(samples), "--blocksize=4096");
    const std::vector<std::size_t> frames = flac_frame_offsets(flac);
    ASSERT_EQ(frames.size(), 5u);
    const auto middle = [&](std::size_t k) {
        return (frames[k] + (k + 1 < frames.size() ? frames[k + 1] : flac.size())) / 2;
    };
    const auto flipped = [&](std::size_t at) {
        std::string d = flac;
        d[at] = static_cast<char>(d[at] ^ 0x5A);
        return d;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::size_t samples_out;
        flac_fault fault;
        bool ended_short;
    } cases[] = {
        {"a byte of frame 0", flipped(middle(0)), 0, flac_fault::damaged, false},
        {"a byte of frame 2", flipped(middle(2)), 2 * 4096, flac_fault::damaged, false},
        {"frame 3's header", flipped(frames[3] + 2), 3 * 4096, flac_fault::damaged, false},
        {"a byte put into frame 1", flac.substr(0, middle(1)) + "?" + flac.substr(middle(1)), 4096,
         flac_fault::damaged, false},
        {"the last frame's CRC", flipped(flac.size() - 1), 4 * 4096, flac_fault::damaged, false},
        {"bytes after the last frame", flac + "TAG and more", 4 * 4096 + 1000, flac_fault::none, false},
        {"cut inside frame 1", flac.substr(0, middle(1)), 4096, flac_fault::none, true},
        {"cut where frame 3 begins", flac.substr(0, frames[3]), 3 * 4096, flac_fault::none, true},
        {"cut before any frame", flac.substr(0, frames[0]), 0, flac_fault::none, true},
        {"a count of samples below the stream's", with_total_samples(flac, 4 * 4096 + 10), 4 * 4096 + 10,
         flac_fault::damaged, false},
        {"an unknown count", with_total_samples(flac, 0), 4 * 4096 + 1000, flac_fault::none, false},
    };
    for (const auto& c : cases) {
        for (const source kind : {source::file, source::pipe}) {
            SCOPED_TRACE(std::string(c.name) + ", " + name_of(kind));
            input in(dir, c.bytes, kind);
            const decoded r = decode(in.fd());
            ASSERT_TRUE(r.opened) << flac_error_text(r.error);
            EXPECT_EQ(r.error.fault, c.fault) << flac_error_text(r.error);
            if (c.fault == flac_fault::damaged) {
                EXPECT_EQ(r.error.sample, c.samples_out);
                EXPECT_EQ(flac_error_text(r.error), "FLAC data damaged at sample " + std::to_string(c.samples_out));
            }
            EXPECT_EQ(r.ended_short, c.ended_short);
            EXPECT_EQ(r.finished, c.fault == flac_fault::none);
            EXPECT_TRUE(same_bytes(r.samples, samples.substr(0, c.samples_out * 4)));
        }
    }
}

// Bytes that are no frame after frame 4 of a stream of 2048-sample blocks,
// then a frame of another stream, of another block size and other samples:
// numbered 4, it claims samples from 8192 on, which frame 4 holds. A seek to
// any of those gives frame 4's samples and stops at the damage, as the whole
// decoding does, never the other frame's.
TEST(FlacDecoder, SeeksToNoFrameOfAnotherLengthPastDamage)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(8 * 2048);
    const std::string flac = flac_encoded(dir, "x", wav_file(samples), "--blocksize=2048");
    const std::vector<std::size_t> frames = flac_frame_offsets(flac);
    ASSERT_EQ(frames.size(), 8u);
    const std::size_t damage = 5 * 2048;
    for (const unsigned block : {4096u, 1024u}) {
        SCOPED_TRACE(block);
        const std::string other = flac_encoded(dir, "y", wav_file(swap_bytes(pattern_le(6 * block))),
                                               "--blocksize=" + std::to_string(block));
        const std::vector<std::size_t> other_frames = flac_frame_offsets(other);
        ASSERT_EQ(other_frames.size(), 6u);
        const std::string damaged = flac.substr(0, frames[5]) + std::string(3 * flac.size(), 'x') +
                                    other.substr(other_frames[4], other_frames[5] - other_frames[4]) +
                                    flac.substr(frames[5]);
        for (const long to : {8192L, 8500L, 9000L, 9215L, 10000L}) {
            SCOPED_TRACE(to);
            input in(dir, damaged, source::file);
            const decoded r = decode(in.fd(), "", to);
            EXPECT_EQ(r.error.fault, flac_fault::damaged);
            EXPECT_EQ(r.error.sample, damage);
            EXPECT_TRUE(same_bytes(r.samples, samples.substr(static_cast<std::size_t>(to) * 4, (damage - to) * 4)));
        }
    }
}

// A STREAMINFO that says the blocks differ in length makes each frame's
// number its first sample: frames 1 to 7 of a stream of 2048-sample blocks
// then claim samples 1 to 2054, which frame 0 holds, and the whole decoding
// stops at 2048. With a count of 4096, libFLAC looks for sample 1000 in
// frame 2, which claims it. A seek anywhere gives frame 0's samples and the
// same damage, never a frame the stream's order does not reach.
TEST(FlacDecoder, SeeksToNoFrameThatOverlapsTheOneBefore)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(8 * 2048);
    std::string flac = flac_encoded(dir, "x", wav_file(samples), "--blocksize=2048");
    ASSERT_EQ(flac_frame_offsets(flac).size(), 8u);
    flac = with_total_samples(flac, 4096);
    flac[8] = 0x04;  // the shortest block: 1024
    flac[9] = 0x00;
    const std::size_t damage = 2048;
    for (const long to : {-1L, 1L, 1000L, 2000L, 2047L, 2050L, 3000L, 4095L}) {
        SCOPED_TRACE(to);
        input in(dir, flac, source::file);
        const decoded r = decode(in.fd(), "", to);
        EXPECT_EQ(r.error.fault, flac_fault::damaged);
        EXPECT_EQ(r.error.sample, damage);
        const std::size_t from = static_cast<std::size_t>(std::max(to, 0L)) * 4;
        EXPECT_TRUE(same_bytes(r.samples, from < damage * 4 ? samples.substr(from, damage * 4 - from) : ""));
    }
}

TEST(FlacDecoder, ChecksTheMd5OnlyWhereTheWholeStreamWasRead)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(3 * 4096);
    std::string flac = flac_encoded(dir, "x", wav_file(samples));
    flac[flac_md5_offset + 3] = static_cast<char>(flac[flac_md5_offset + 3] ^ 1);
    {
        input in(dir, flac, source::pipe);
        const decoded r = decode(in.fd());
        EXPECT_FALSE(r.finished);
        EXPECT_EQ(r.error.fault, flac_fault::md5_mismatch);
        EXPECT_TRUE(same_bytes(r.samples, samples));
    }
    {
        input in(dir, flac, source::file);
        const decoded r = decode(in.fd(), "", 100);
        EXPECT_TRUE(r.finished) << flac_error_text(r.error);
    }
    // No MD5 in STREAMINFO: nothing to check.
    const std::string unsigned_flac = flac_encoded(dir, "y", wav_file(samples), "--no-md5-sum");
    input in(dir, unsigned_flac, source::pipe);
    EXPECT_TRUE(decode(in.fd()).finished);
}

TEST(FlacDecoder, RefusesWhatIsNoFlacStream)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string flac = flac_encoded(dir, "x", wav_file(pattern_le(5000)));
    const struct {
        const char* name;
        std::string bytes;
        flac_fault fault;
    } cases[] = {
        {"empty", "", flac_fault::not_flac},
        {"a wav", wav_file(pattern_le(5000)), flac_fault::not_flac},
        {"three bytes of the magic", "fLa", flac_fault::not_flac},
        {"the magic alone", "fLaC", flac_fault::damaged},
        {"cut inside STREAMINFO", flac.substr(0, 20), flac_fault::damaged},
        // libFLAC calls these a failed allocation.
        {"an APPLICATION block without its id", flac.substr(0, 42) + std::string("\x02\0\0\0", 4) + flac.substr(42),
         flac_fault::damaged},
        {"an APPLICATION block of 3 bytes",
         flac.substr(0, 42) + std::string("\x02\0\0\x03" "abc", 7) + flac.substr(42), flac_fault::damaged},
    };
    for (const auto& c : cases) {
        for (const source kind : {source::file, source::pipe}) {
            SCOPED_TRACE(std::string(c.name) + ", " + name_of(kind));
            input in(dir, c.bytes, kind);
            const decoded r = decode(in.fd());
            EXPECT_FALSE(r.opened);
            EXPECT_EQ(r.error.fault, c.fault);
            EXPECT_EQ(r.error.sample, 0u);
        }
    }
    // A descriptor that can not be read.
    flac_decoder d;
    EXPECT_FALSE(d.open(::open(dir.path().c_str(), O_RDONLY | O_CLOEXEC)));
    EXPECT_EQ(d.error().fault, flac_fault::read_error);
    EXPECT_EQ(d.error().system_error, EISDIR);
}

TEST(FlacComments, AreFoundWithoutRegardToCaseAndCheckedBeforeTheyAreStored)
{
    const std::vector<std::string> comments = {"TITLE=One", "title=Two", "ARTIST=", "EMPTY", "A=B=C"};
    EXPECT_EQ(flac_comment(comments, "Title"), "One");
    EXPECT_EQ(flac_comment(comments, "ARTIST"), "");
    EXPECT_EQ(flac_comment(comments, "EMPTY"), std::nullopt);
    EXPECT_EQ(flac_comment(comments, "A"), "B=C");
    EXPECT_EQ(flac_comment(comments, "TITL"), std::nullopt);

    const struct {
        std::string name;
        std::string value;
        bool fine;
    } tags[] = {
        {"TITLE", "Ünïcode ♪", true},  {"REPLAYGAIN_TRACK_GAIN", "-3 dB", true},
        {"", "x", false},              {"A=B", "x", false},
        {"TAB\tNAME", "x", false},     {"CAF\xC3\xA9", "x", false},
        {std::string("NUL\0", 4), "x", false},
        {"TITLE", "\xFF\xFE", false},  {"TITLE", "Caf\xE9", false},
    };
    for (const auto& t : tags) {
        SCOPED_TRACE(t.name + "=" + t.value);
        EXPECT_EQ(flac_comment_fault(t.name, t.value).empty(), t.fine);
    }
}

}  // namespace
