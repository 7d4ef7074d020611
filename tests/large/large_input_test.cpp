// Inputs of 5 GiB, streamed through a pipe and held in sparse files, and a
// wav track too long for its header's 32-bit sizes. Counts, positions and
// cut numbers beyond 2 GiB and 4 GiB must come out whole.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "large/big_run.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/same_bytes.h"

namespace {

using big::sector;

const std::uint64_t five_gib = big::five_gib;
// 5368709120 bytes are 2282614 whole sectors of 2352 bytes and 992 bytes more, so rounding up
// gives 2282615.
const std::uint64_t five_gib_sectors = (five_gib + sector - 1) / sector;  // the partial one counted
// Cdr output is filled up to a whole sector, here with 2352 - 992 = 1360 bytes. The formula relies
// on the remainder not being 0: for an exact multiple it would give a whole sector instead of
// none.
const std::uint64_t five_gib_padding = sector - five_gib % sector;

// Reads at a 64-bit offset without loading the gigabytes around it. A single pread does it, so a
// range reaching past the end gives a shorter string, and a failed open or read gives an empty
// one. Callers see either as a mismatch in contents or size.
std::string pread_bytes(const std::string& path, std::uint64_t offset, std::size_t n)
{
    std::string s(n, '\0');
    const int fd = open(path.c_str(), O_RDONLY);
    const ssize_t got = fd < 0 ? -1 : pread(fd, s.data(), n, static_cast<off_t>(offset));
    if (fd >= 0)
        close(fd);
    s.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return s;
}

// Overwrites bytes in place; within the file's size this leaves its length and its other holes
// alone. The file must exist already, since O_CREAT is not given. A failed ASSERT returns from
// this function only, and the calling test goes on.
void pwrite_bytes(const std::string& path, std::uint64_t offset, const std::string& data)
{
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(data.size()));
    close(fd);
}

// A file that stat cannot examine counts as 0 bytes, the same as an empty one.
std::uint64_t file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

/// A file of `size` bytes that takes no disk space: holes read as zeros.
void make_sparse(const std::string& path, std::uint64_t size)
{
    // truncate() needs an existing file, so an empty one is written first; growing it then adds
    // nothing but a hole.
    write_file(path, "");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

TEST(LargePipe, FiveGibOfCdrConvertWholeWithTrueTotals)
{
    // The callback writes the pattern into the pipe that is the program's standard input. The
    // converted audio goes to standard output, so the report is looked for in r.err. A pipe has no
    // size to ask for, hence no insize in the expected settings.
    const big::result r = big::run({"--incdr"}, {.feed = [](int fd) { big::write_pattern(fd, five_gib); }});
    ASSERT_EQ(r.status, 0) << r.err;
    // 5368709120 + 1360 = 5368710480 bytes. A total kept in 32 bits would have wrapped to
    // 1073743184.
    const std::uint64_t written = five_gib + five_gib_padding;
    EXPECT_EQ(written / sector, five_gib_sectors);
    EXPECT_EQ(big::mask_times(r.err),
              big::settings_report({.order_in = "big", .format_in = "cdr"}) + "cdr: padding " +
                  std::to_string(five_gib_padding) + " bytes\n" +
                  big::wrote_line(written, "(stdout)", true) + big::track_time +
                  big::total_line(written, true) + big::total_time);
}

TEST(LargePipe, CutBeyondTwoGibHoldsTheBytesOfThatOffset)
{
    const scratch_dir dir;
    const std::uint64_t first = 1000000;  // 2352000000 bytes in, past 2^31
    const std::uint64_t last = 1000100;
    // With an empty stdout_path, standard output is collected in r.out. The track goes to a file
    // here, so that is where the report is. The name "t" is relative to cwd, the scratch
    // directory.
    const big::result r =
        big::run({"--inraw", "--toraw", "-o", "-w", "t", "--cut", std::to_string(first), std::to_string(last)},
                 {.feed = [](int fd) { big::write_pattern(fd, five_gib); }, .stdout_path = "", .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::uint64_t n = (last - first) * sector;
    // The raw input is taken as big-endian and -o asks for little-endian output, so the expected
    // slice of 235200 bytes has the two bytes of each sample swapped.
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), swap_bytes(big::pattern_slice(first * sector, n))));
    // Two cut numbers bound a single track: the second one ends it and must not open another,
    // although the pipe still brings about 3 GB.
    EXPECT_FALSE(file_exists(dir.file("t.02")));
    EXPECT_EQ(big::mask_times(r.out),
              big::settings_report({.order_in = "big", .order_out = "little", .format_in = "raw",
                                    .format_out = "raw", .ncuts = 2, .first = first, .last = last,
                                    .outfile = "t.%02d"}) +
                  "Opening file(w):   t.01\n" + big::wrote_line(n, "t.01", false) + big::track_time +
                  big::total_line(n, false) + big::total_time);
}

// A last cut number 0 on a pipe: the report cannot know the end, and shows
// the largest size a 32-bit count holds, but the track takes every byte the
// pipe brings, also past 4 GiB.
TEST(LargePipe, LastTrackRunsToTheEndPastFourGib)
{
    const std::uint64_t first = 1000;
    const big::result r = big::run({"--incdr", "--cut", std::to_string(first), "0"},
                                   {.feed = [](int fd) { big::write_pattern(fd, five_gib); }});
    ASSERT_EQ(r.status, 0) << r.err;
    // All but the first 2352000 bytes, filled up to a whole sector: 5368709120 - 2352000 + 1360 =
    // 5366358480, still more than 2^32.
    const std::uint64_t written = five_gib - first * sector + five_gib_padding;
    // 4294967296 / 2352, rounded down, is 1826091. It appears in the settings only; the byte count
    // in the lines after them is the larger true one.
    const std::uint64_t end_of_32_bits = (1ULL << 32) / sector;
    EXPECT_EQ(big::mask_times(r.err),
              big::settings_report({.order_in = "big", .format_in = "cdr", .ncuts = 2, .first = first,
                                    .last = end_of_32_bits}) +
                  "cdr: padding " + std::to_string(five_gib_padding) + " bytes\n" +
                  big::wrote_line(written, "(stdout)", true) + big::track_time + big::total_line(written, true) +
                  big::total_time);
}

// A sparse 5 GiB file with pattern bytes at the places the cuts take.
class LargeFile : public ::testing::Test {
protected:
    // Runs before each test on a new file. The two marked places must stay in step with the cuts
    // the tests take: bytes read from elsewhere are zeros of a hole and differ from the pattern.
    void SetUp() override
    {
        make_sparse(path, five_gib);
        pwrite_bytes(path, beyond_4gib * sector, big::pattern_slice(beyond_4gib * sector, 2 * sector));
        // The last two sectors, the partial one included, start at 2282613 * 2352 = 5368705776.
        // The bytes from there to the end are 2352 + 992 = 3344.
        const std::uint64_t tail = (five_gib_sectors - 2) * sector;
        pwrite_bytes(path, tail, big::pattern_slice(tail, static_cast<std::size_t>(five_gib - tail)));
    }

    // Must stay declared before path, whose initializer uses it; members are initialized in the
    // order of their declaration.
    const scratch_dir dir;
    const std::string path = dir.file("big.raw");
    const std::uint64_t beyond_4gib = 2000000;  // 4704000000 bytes in, past 2^32
};

TEST_F(LargeFile, ReportsItsSizeAndConvertsWhole)
{
    // The input is a named file, so its size is known and the settings show it. Raw output gets no
    // padding, so exactly 5368709120 bytes are reported, not a multiple of 2352.
    const big::result r = big::run({"--inraw", "--toraw", "-o", "-r", path}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(big::mask_times(r.err),
              big::settings_report({.order_in = "big", .order_out = "little", .format_in = "raw",
                                    .format_out = "raw", .insize = static_cast<long long>(five_gib),
                                    .infile = path}) +
                  "Opening file(r):   " + path + "\n-\n" + big::wrote_line(five_gib, "(stdout)", false) +
                  big::track_time + big::total_line(five_gib, false) + big::total_time);
}

TEST_F(LargeFile, CutBeyondFourGibToStandardOutput)
{
    const std::uint64_t first = beyond_4gib;
    const std::uint64_t last = beyond_4gib + 2;
    // Without -o the raw output stays big-endian, so the two sectors must come out byte for byte
    // as they lie in the file. The audio fills r.out, and the report moves to r.err.
    const big::result r =
        big::run({"--inraw", "--toraw", "-r", path, "--cut", std::to_string(first), std::to_string(last)},
                 {.stdout_path = ""});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string expected = pread_bytes(path, first * sector, 2 * sector);
    // An offset cut to 32 bits would be 4704000000 - 4294967296 = 409032704, inside a hole. This
    // check keeps the comparison below from passing with zeros on both sides.
    EXPECT_TRUE(same_bytes(expected, big::pattern_slice(first * sector, 2 * sector)));  // the marker, not a hole
    EXPECT_TRUE(same_bytes(r.out, expected));
    EXPECT_EQ(big::mask_times(r.err),
              big::settings_report({.order_in = "big", .order_out = "big", .format_in = "raw",
                                    .format_out = "raw", .insize = static_cast<long long>(five_gib),
                                    .ncuts = 2, .first = first, .last = last, .infile = path}) +
                  "Opening file(r):   " + path + "\n-\n" + big::wrote_line(2 * sector, "(stdout)", false) +
                  big::track_time + big::total_line(2 * sector, false) + big::total_time);
}

TEST_F(LargeFile, NegativeCutsCountFromItsEndOnRedirectedInput)
{
    // Standard input is the file itself rather than a pipe, so its size can be found and a cut
    // counted back from the end. The "--" stands before "-2" so that the number is not taken for
    // an option.
    const big::result r = big::run({"--inraw", "--tocdr", "-w", "t", "--cut", "--", "-2", "0"},
                                   {.stdin_path = path, .stdout_path = "", .cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // -2 becomes 2282615 - 2 = 2282613, and the last number 0 becomes the end, 2282615. The
    // partial sector counts as one, so the track holds one whole sector and the 992 bytes left.
    const std::uint64_t first = five_gib_sectors - 2;
    const std::uint64_t last = five_gib_sectors;
    const std::string audio = pread_bytes(path, first * sector, static_cast<std::size_t>(five_gib - first * sector));
    // A short read would also shorten the expected track, so its length, 3344 bytes, is checked
    // first.
    ASSERT_EQ(audio.size(), sector + five_gib % sector);
    // Cdr keeps the big-endian order of the input, so nothing is swapped; 3344 + 1360 zero bytes
    // make 4704, two whole sectors.
    EXPECT_TRUE(same_bytes(read_file(dir.file("t.01")), audio + std::string(five_gib_padding, '\0')));
    const std::uint64_t written = audio.size() + five_gib_padding;
    EXPECT_EQ(big::mask_times(r.out),
              big::settings_report({.order_in = "big", .format_in = "raw",
                                    .insize = static_cast<long long>(five_gib), .ncuts = 2, .first = first,
                                    .last = last, .outfile = "t.%02d"}) +
                  "Opening file(w):   t.01\n" + "cdr: padding " + std::to_string(five_gib_padding) + " bytes\n" +
                  big::wrote_line(written, "t.01", true) + big::track_time + big::total_line(written, true) +
                  big::total_time);
}

// A writer with 32-bit counters leaves the wrapped size in the header of a
// 5 GiB wav; with 4 GiB or more after the header the field cannot be right.
TEST_F(LargeFile, WavWithWrappedDataSizeReadsToItsEnd)
{
    const std::uint64_t data = five_gib - 44;
    // 5368709076 does not fit into 32 bits: the cast leaves 5368709076 - 4294967296 = 1073741780.
    // A reader that believed the field would stop after about 1 GiB.
    pwrite_bytes(path, 0, wav_header44(static_cast<std::uint32_t>(data)));
    // No --inraw here, so the header is read and left out of the output: the size shown and the
    // bytes written are both the file's length less 44.
    const big::result r = big::run({"--toraw", "-o", "-r", path}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(big::mask_times(r.err),
              big::settings_report({.order_out = "little", .format_out = "raw",
                                    .insize = static_cast<long long>(data), .infile = path}) +
                  "Opening file(r):   " + path + "\n-\n" + big::wrote_line(data, "(stdout)", false) +
                  big::track_time + big::total_line(data, false) + big::total_time);
}

// Durations are 64-bit too: 2000000 sectors of start silence are 4704000000 bytes.
TEST(LargeSilence, StartSilenceBeyondFourGib)
{
    const std::uint64_t silence = 2000000;
    // Nothing is fed in, so the 4704000000 bytes expected below are the start silence alone.
    const big::result r = big::run({"--inraw", "--ss", std::to_string(silence)}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string report = big::settings_report({.order_in = "big", .format_in = "raw", .insize = -1});
    const std::string plain = "Add silence:        0 C = 00:00.00 min, ";
    // The expected settings are built with no silence, and that one entry is exchanged. If the
    // wording of the report changes, find() gives npos and replace() throws std::out_of_range,
    // which fails the test here.
    report.replace(report.find(plain), plain.size(),
                   "Add silence:        " + std::to_string(silence) + " C = " + big::time_text(silence * sector) +
                       " min, ");
    const std::uint64_t written = silence * sector;
    EXPECT_EQ(big::mask_times(r.err), report + big::wrote_line(written, "(stdout)", true) + big::track_time +
                                          big::total_line(written, true) + big::total_time);
}

// A directory on a memory file system, removed with its contents.
struct shm_dir {
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not
    // a literal. On failure path stays empty, which the test checks before use.
    shm_dir()
    {
        char pattern[] = "/dev/shm/tracksaw-large-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    // The error_code form of remove_all reports failure without throwing, as a destructor needs.
    // An empty path means no directory was made.
    ~shm_dir()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the same directory a second time, or while the other object still uses
    // it.
    shm_dir(const shm_dir&) = delete;
    shm_dir& operator=(const shm_dir&) = delete;
    std::string path;
};

// Space open to an unprivileged process, or 0 if the file system cannot be asked, which makes the
// test skip.
std::uint64_t shm_free_bytes()
{
    struct statvfs vfs {};
    if (statvfs("/dev/shm", &vfs) != 0)
        return 0;
    // f_bavail counts blocks of f_frsize bytes; the cast makes the product 64 bits wide.
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// The largest data size a wav header holds is 4294967295 - 36; tracks are
// multiples of 4 bytes, so 4294967256 is the last that fits and 4294967260
// the first that does not.
TEST(LargeWav, TrackBeyondHeaderSizesKeepsAllAudioAndReadsBack)
{
    struct row {
        std::uint64_t data;
        bool too_long;
    };
    // The RIFF size field holds the data size plus 36: 4294967256 + 36 = 4294967292 fits, while
    // 4294967260 + 36 = 4294967296 is one more than 32 bits hold.
    for (const row& row : {row{4294967256ULL, false}, row{4294967260ULL, true}}) {
        SCOPED_TRACE(row.data);
        // These tracks hold real pattern bytes, not holes, so memory must have room for one. It is
        // one at a time, as dir is removed at the end of each pass. Skipping leaves the whole
        // test, not just this row.
        if (shm_free_bytes() < five_gib)
            GTEST_SKIP() << "/dev/shm has less than 5 GiB free; the over-4-GiB wav track is not tested";
        const shm_dir dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string track = dir.path + "/w.01";
        const std::uint64_t n = row.data;

        const big::result w = big::run({"--inraw", "-i", "--towav", "-w", "w"},
                                       {.feed = [n](int fd) { big::write_pattern(fd, n); },
                                        .stdout_path = "",
                                        .cwd = dir.path});
        ASSERT_EQ(w.status, 0) << w.err;
        EXPECT_EQ(big::mask_times(w.out),
                  big::settings_report({.order_in = "little", .order_out = "little", .format_in = "raw",
                                        .format_out = "wav", .outfile = "w.%02d"}) +
                      "Opening file(w):   w.01\n" +
                      (row.too_long ? "Track too long for a wav header: sizes set to 4294967295\n" : "") +
                      big::wrote_line(n + 44, "w.01", false) + big::track_time + big::total_line(n + 44, false) +
                      big::total_time);

        // Both sizes are below 2^32, so the cast loses nothing. In the long row only the RIFF size
        // overflows, yet both fields, at bytes 4 and 40, are expected to hold 4294967295.
        std::string header = wav_header44(static_cast<std::uint32_t>(n));
        if (row.too_long) {
            header.replace(4, 4, le32(0xFFFFFFFFu));
            header.replace(40, 4, le32(0xFFFFFFFFu));
        }
        EXPECT_EQ(pread_bytes(track, 0, 44), header);
        EXPECT_EQ(file_size(track), n + 44);
        // The second window of 1000 bytes straddles 2^31. The third starts at 4294965296 and still
        // ends before either track does. The last one ends with the file, at 4294967300 or
        // 4294967304, just past 2^32.
        const std::uint64_t offsets[] = {0, (std::uint64_t{1} << 31) - 500, (std::uint64_t{1} << 32) - 2000, n - 1000};
        for (const std::uint64_t at : offsets) {
            SCOPED_TRACE(at);
            EXPECT_TRUE(same_bytes(pread_bytes(track, 44 + at, 1000), big::pattern_slice(at, 1000)));
        }

        // Read back from the file and through a pipe: every sample byte comes out.
        const big::result named = big::run({"--toraw", "-o", "-r", track}, {});
        ASSERT_EQ(named.status, 0) << named.err;
        EXPECT_EQ(big::mask_times(named.err),
                  big::settings_report({.order_out = "little", .format_out = "raw",
                                        .insize = static_cast<long long>(n), .infile = track}) +
                      "Opening file(r):   " + track + "\n-\n" + big::wrote_line(n, "(stdout)", false) +
                      big::track_time + big::total_line(n, false) + big::total_time);
        // A pipe gives no length to check the header against, so a track marked 4294967295 has to
        // end where the pipe does, without an error.
        const big::result piped =
            big::run({"--toraw", "-o"}, {.feed = [&track](int fd) { big::copy_file(track, fd); }});
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(big::mask_times(piped.err),
                  big::settings_report({.order_out = "little", .format_out = "raw"}) +
                      big::wrote_line(n, "(stdout)", false) + big::track_time + big::total_line(n, false) +
                      big::total_time);
    }
}

}  // namespace
