// The FLAC encoder checked by the flac and metaflac commands: its streams
// pass `flac -t` and decode to the samples given, its audio frames are those
// `flac` makes at the same level, and its metadata is complete on a file and
// as complete as can be on a pipe.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "flac/flac_encoder.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/flac_files.h"
#include "support/same_bytes.h"

namespace {

// The kinds differ in whether the stream starts at offset 0 and whether its header can be
// rewritten once the samples are known. Tests branch on both.
enum class output { file, file_after_bytes, appending_file, pipe };

const char* name_of(output o)
{
    switch (o) {
    case output::file:
        return "file";
    case output::file_after_bytes:
        return "file holding bytes before";
    case output::appending_file:
        return "file opened for appending";
    case output::pipe:
        return "pipe";
    }
    // Each enumerator returns inside the switch, so this serves only a value outside the
    // enumeration.
    return "?";
}

// Must not be empty: its 23 bytes make the stream start at an offset other than 0, so a header
// rewritten at the start of the file would overwrite them and show up in encode().
const std::string bytes_before = "bytes of the file's own";

// Encodes `samples` in pieces of odd sizes to `o`; returns the stream's bytes.
std::string encode(const scratch_dir& dir, output o, const std::string& samples, const flac_encoding& e,
                   bool* seekable = nullptr)
{
    const std::string path = dir.file("out.flac");
    std::string piped;
    std::thread reader;
    int fd = -1;
    if (o == output::pipe) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        fd = ends[1];
        // A pipe holds only a limited amount, so it has to be drained while the encoder writes, or
        // a long stream would block. The loop ends when read() returns 0, which needs the write
        // end closed; `piped` belongs to this thread until the join.
        reader = std::thread([&piped, in = ends[0]] {
            char buf[65536];
            ssize_t got;
            while ((got = ::read(in, buf, sizeof buf)) > 0)
                piped.append(buf, static_cast<std::size_t>(got));
            ::close(in);
        });
    } else {
        write_file(path, o == output::file ? "" : bytes_before);
        // With O_APPEND each write lands at the end of the file wherever the offset was set, so
        // earlier bytes can not be replaced. The other files are merely positioned at their end.
        fd = ::open(path.c_str(), O_WRONLY | (o == output::appending_file ? O_APPEND : 0));
        ::lseek(fd, 0, SEEK_END);
    }
    flac_encoder enc;
    EXPECT_TRUE(enc.open(fd, e)) << enc.error();
    // A piece is at most 12004 bytes, 3001 samples of 4 bytes, so no sample is split between
    // calls. 70000 samples go in as 23 full pieces and one of 977.
    for (std::size_t at = 0; at < samples.size();) {
        const std::size_t n = std::min<std::size_t>(samples.size() - at, 4 * 3001);
        EXPECT_TRUE(enc.write(reinterpret_cast<const unsigned char*>(samples.data() + at), n)) << enc.error();
        at += n;
    }
    EXPECT_TRUE(enc.finish()) << enc.error();
    EXPECT_EQ(enc.samples_written(), samples.size() / 4);
    if (seekable != nullptr)
        *seekable = enc.seekable();
    ::close(fd);
    // Comes after the descriptor is closed, since the reader waits for that end of file; joining
    // earlier would hang.
    if (reader.joinable())
        reader.join();
    // The bytes that were there first are cut off, so callers get the stream alone for every kind
    // of output.
    const std::string stream = o == output::pipe ? piped : read_file(path).substr(o == output::file ? 0 : bytes_before.size());
    if (o != output::pipe && o != output::file) {
        EXPECT_EQ(read_file(path).substr(0, bytes_before.size()), bytes_before);
    }
    // The encoder counts its own stream, not the bytes already in the file.
    EXPECT_EQ(enc.stream_bytes(), stream.size());
    return stream;
}

// Runs metaflac on a copy of the stream and returns what it printed. `options` goes into the shell
// command unquoted, and each call overwrites the same check.flac.
std::string metaflac(const scratch_dir& dir, const std::string& flac, const std::string& options)
{
    write_file(dir.file("check.flac"), flac);
    std::string out;
    EXPECT_EQ(run_shell("metaflac " + options + " '" + dir.file("check.flac") + "'", &out), 0) << options;
    return out;
}

TEST(FlacEncoder, WritesStreamsTheFlacCommandTakesAsItsOwn)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    // Over a second and a half, so that the table has points to fill; pieces
    // ending inside frames.
    const std::string samples = pattern_le(70000);
    std::string reference_md5;
    const std::string reference = flac_encoded(dir, "ref", wav_file(samples), "-5");
    write_file(dir.file("ref.flac"), reference);
    reference_md5 = metaflac(dir, reference, "--show-md5sum");
    // An all-zero sum is what an output that can not seek is expected to show below; a reference
    // equal to it would make the two cases indistinguishable.
    ASSERT_NE(reference_md5, "00000000000000000000000000000000\n");

    for (const output o : {output::file, output::file_after_bytes, output::appending_file, output::pipe}) {
        for (const bool length_known : {true, false}) {
            SCOPED_TRACE(std::string(name_of(o)) + (length_known ? ", length known" : ", length unknown"));
            flac_encoding e;
            // Zero stands for a length not known up front.
            e.total_samples = length_known ? samples.size() / 4 : 0;
            e.comments = {"TITLE=Ünïcode ♪", "ARTIST=Somebody", "TRACKNUMBER=0", "COMMENT=two=signs"};
            bool seekable = false;
            const std::string flac = encode(dir, o, samples, e, &seekable);
            // Appending counts as not seekable although it is a regular file, because its header
            // can not be replaced in place.
            EXPECT_EQ(seekable, o == output::file || o == output::file_after_bytes);

            write_file(dir.file("t.flac"), flac);
            std::string said;
            EXPECT_EQ(run_shell("flac -s -t '" + dir.file("t.flac") + "' 2>&1", &said), 0) << said;
            ASSERT_EQ(run_shell("flac -s -d -f --force-raw-format --endian=little --sign=signed -o '" +
                                dir.file("t.raw") + "' '" + dir.file("t.flac") + "' 2>/dev/null"),
                      0);
            EXPECT_TRUE(same_bytes(read_file(dir.file("t.raw")), samples));
            // Only the audio is compared, as the metadata differs by design. The level is left at
            // its default here, so this also holds the default to flac's -5.
            EXPECT_TRUE(same_bytes(flac_audio(flac), flac_audio(reference)));

            EXPECT_EQ(metaflac(dir, flac, "--export-tags-to=-"),
                      "TITLE=Ünïcode ♪\nARTIST=Somebody\nTRACKNUMBER=0\nCOMMENT=two=signs\n");
            // The count is right if it was given up front or could be filled in at the end; with
            // neither, STREAMINFO keeps 0, which means unknown.
            EXPECT_EQ(metaflac(dir, flac, "--show-total-samples"),
                      seekable || length_known ? std::to_string(samples.size() / 4) + "\n" : "0\n");
            // The sum exists only after the last sample, so knowing the length does not help: it
            // takes a header that can be rewritten.
            EXPECT_EQ(metaflac(dir, flac, "--show-md5sum"),
                      seekable ? reference_md5 : "00000000000000000000000000000000\n");
            const std::string table = metaflac(dir, flac, "--list --block-type=SEEKTABLE");
            // A table needs both: the length to size it before the first frame, and seeking to
            // fill in its points afterwards.
            if (seekable && length_known) {
                EXPECT_NE(table.find("seek points: 1"), std::string::npos) << table;
                EXPECT_NE(table.find("point 0: sample_number=0, stream_offset=0"), std::string::npos) << table;
            } else {
                EXPECT_EQ(table, "");
            }
            EXPECT_NE(metaflac(dir, flac, "--list --block-type=PADDING").find("length: 8192"), std::string::npos);
        }
    }
}

// A stream that ends before the length given up front: on a file its
// STREAMINFO says what it holds, and the seek points past it are placeholders.
TEST(FlacEncoder, CompletesAFileThatEndsBeforeItsLength)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(3 * 44100);
    flac_encoding e;
    // Promises 1102500 samples where 132300 are given, so the table is laid out for 25 seconds and
    // the audio ends after 3.
    e.total_samples = 25 * 44100;
    const std::string flac = encode(dir, output::file, samples, e);
    write_file(dir.file("short.flac"), flac);
    std::string said;
    EXPECT_EQ(run_shell("flac -s -t '" + dir.file("short.flac") + "' 2>&1", &said), 0) << said;
    EXPECT_EQ(metaflac(dir, flac, "--show-total-samples"), std::to_string(3 * 44100) + "\n");
    const std::string table = metaflac(dir, flac, "--list --block-type=SEEKTABLE");
    EXPECT_NE(table.find("seek points: 3"), std::string::npos) << table;
    EXPECT_NE(table.find("point 0: sample_number=0,"), std::string::npos) << table;
    EXPECT_NE(table.find("point 1: PLACEHOLDER"), std::string::npos) << table;
    EXPECT_NE(table.find("point 2: PLACEHOLDER"), std::string::npos) << table;
}

// Every level makes the frames `flac` makes at that level.
TEST(FlacEncoder, LevelsAreTheFlacCommands)
{
    NEED_FLAC_TOOLS();
    scratch_dir dir;
    const std::string samples = pattern_le(20000);
    for (int level = flac_lowest_level; level <= flac_highest_level; ++level) {
        SCOPED_TRACE(level);
        flac_encoding e;
        e.level = level;
        const std::string flac = encode(dir, output::file, samples, e);
        const std::string reference = flac_encoded(dir, "ref", wav_file(samples), "-" + std::to_string(level));
        EXPECT_TRUE(same_bytes(flac_audio(flac), flac_audio(reference)));
    }
}

// Runs no flac or metaflac command, so it does not ask for the tools.
TEST(FlacEncoder, RefusesWhatItCanNotWrite)
{
    scratch_dir dir;
    const struct {
        const char* name;
        int level;
        std::vector<std::string> comments;
        const char* error;
    } refused[] = {
        {"level 9", 9, {}, "FLAC level 9 (0 to 8)"},
        {"level -1", -1, {}, "FLAC level -1 (0 to 8)"},
        {"a comment without a name", 5, {"=x"}, "not a Vorbis comment: =x"},
        {"a comment without '='", 5, {"TITLE"}, "not a Vorbis comment: TITLE"},
        {"a value not in UTF-8", 5, {"TITLE=Caf\xE9"}, "not a Vorbis comment: TITLE=Caf\xE9"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.file("refused.flac");
        write_file(path, "");
        const int fd = ::open(path.c_str(), O_WRONLY);
        flac_encoder enc;
        flac_encoding e;
        e.level = r.level;
        e.comments = r.comments;
        EXPECT_FALSE(enc.open(fd, e));
        EXPECT_EQ(enc.error(), r.error);
        ::close(fd);
        // The refusal has to come before any output, so the file is still empty.
        EXPECT_EQ(read_file(path), "");
    }

    // A full device: the write fails with the system's reason.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    flac_encoder enc;
    // Opening succeeds even on the full device; the failure may surface in write() or only in
    // finish().
    ASSERT_TRUE(enc.open(full, {}));
    const std::string samples = pattern_le(100000);
    bool wrote = enc.write(reinterpret_cast<const unsigned char*>(samples.data()), samples.size());
    // finish() stands first so that it runs even after a failed write; the other order would skip
    // it.
    wrote = enc.finish() && wrote;
    EXPECT_FALSE(wrote);
    EXPECT_EQ(enc.error(), "writing FLAC data");
    EXPECT_EQ(enc.system_error(), ENOSPC);
    ::close(full);
}

// An abandoned stream gets nothing more: not the rest of its frames, not its
// metadata rewritten.
TEST(FlacEncoder, WritesNothingOnceAbandoned)
{
    scratch_dir dir;
    const std::string path = dir.file("abandoned.flac");
    write_file(path, "");
    const int fd = ::open(path.c_str(), O_WRONLY);
    const std::string samples = pattern_le(100000);
    std::size_t before = 0;
    {
        // The block ends the encoder's life while the descriptor is still open, so anything its
        // destructor wrote would reach the file and be caught below.
        flac_encoder enc;
        flac_encoding e;
        e.total_samples = samples.size() / 4;
        ASSERT_TRUE(enc.open(fd, e));
        ASSERT_TRUE(enc.write(reinterpret_cast<const unsigned char*>(samples.data()), samples.size()));
        before = read_file(path).size();
        enc.abandon();
        EXPECT_FALSE(enc.write(reinterpret_cast<const unsigned char*>(samples.data()), 4096));
    }
    ::close(fd);
    const std::string left = read_file(path);
    // Without this, an encoder that had written nothing before abandon() would pass the size
    // check.
    EXPECT_GT(before, 0u);
    EXPECT_EQ(left.size(), before);
    // STREAMINFO as written up front: no MD5.
    EXPECT_EQ(left.substr(flac_md5_offset, 16), std::string(16, '\0'));
}

}  // namespace
