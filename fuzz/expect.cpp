/*
 * Judges what a finished run left behind against results worked out here from its settings and
 * input, and calls fail() at a mismatch. check_outputs drives this: it lists the files, sets cue
 * sheets and TOCs apart, lets samples_in locate the audio in the input, has check_messages compare
 * the printed statistics, then checks each track's header, size and bytes. output_size and
 * expected_audio give the wanted result for a range of sample bytes, and cut_tracks turns a list
 * of cuts into such ranges. Sizes are in bytes, cuts in sectors, and audio moves in frames of 4
 * bytes. Nothing is kept between calls.
 */
#include "expect.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "flac/flac_decoder.h"
#include "sandbox.h"

namespace fuzz {
namespace {

// Bytes in one CD audio sector: 588 frames of 4 bytes, 16 bits for each of two channels.
constexpr long sector = 2352;

// Needs at + 4 <= s.size(), which the callers check first. Each byte goes through unsigned char,
// or one of 0x80 and above would be sign-extended and set the higher bits.
std::uint32_t le32(const std::string& s, std::size_t at)
{
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::uint64_t le64(const std::string& s, std::size_t at)
{
    return static_cast<std::uint64_t>(le32(s, at)) | static_cast<std::uint64_t>(le32(s, at + 4)) << 32;
}

// An empty string is not a number here. check_outputs counts on that: it passes an empty string
// for a file name without the expected base.
bool is_digits(const std::string& s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "NNC MMC\n" lines, ascending and not overlapping, none past the input's end.
void check_cut_lines(const std::string& name, const std::string& text, long max_sector)
{
    // Starting at 0 also rejects a negative first start. A start equal to the previous end is
    // fine, as is an empty interval: "0C 10C" then "10C 25C" passes, "9C 25C" in second place does
    // not. Empty text has no lines and passes.
    long previous_end = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t eol = text.find('\n', at);
        // The rest of the loop relies on fail() not returning: eol + 1 would wrap from npos to 0
        // and the scan would begin again.
        if (eol == std::string::npos)
            fail("%s: text ends without a line end", name.c_str());
        const std::string line = text.substr(at, eol - at);
        long start = 0;
        long end = 0;
        int used = 0;
        // %n is not counted in sscanf's result, hence 2 and not 3. Comparing it with the line's
        // length rejects anything after the second C, which sscanf alone would let pass.
        if (std::sscanf(line.c_str(), "%ldC %ldC%n", &start, &end, &used) != 2 ||
            static_cast<std::size_t>(used) != line.size())
            fail("%s: line \"%s\" is not a pair of cut numbers", name.c_str(), line.c_str());
        if (start < previous_end || end < start || end > max_sector)
            fail("%s: interval %ld..%ld after %ld, input of %ld sectors", name.c_str(), start, end,
                 previous_end, max_sector);
        previous_end = end;
        at = eol + 1;
    }
}

// Compares the constant bytes of a 44-byte header for 16-bit stereo at 44100 Hz, then the two size
// fields against the real file length. What the sizes may say depends on whether the run finished.
void check_wav_header(const std::string& name, const std::string& data, bool finished)
{
    if (data.size() < 44) {
        // Only a failed run (a write refused) can leave less than a header.
        if (finished)
            fail("%s: %zu bytes, shorter than a wav header", name.c_str(), data.size());
        return;
    }
    static const unsigned char fixed_fields[] = {
        'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
        2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a'};
    // Bytes 4 to 7 hold the RIFF size, which varies, so the zeros in the table are skipped there.
    // The table stops at byte 40, where the data size begins.
    for (std::size_t i = 0; i < sizeof fixed_fields; ++i)
        if ((i < 4 || i >= 8) && static_cast<unsigned char>(data[i]) != fixed_fields[i])
            fail("%s: wav header byte %zu is 0x%02x", name.c_str(), i,
                 static_cast<unsigned char>(data[i]));
    const std::uint32_t riff = le32(data, 4);
    const std::uint32_t size = le32(data, 40);
    const unsigned long after_header = data.size() - 44;
    if (finished) {
        // The RIFF size leaves out its own first 8 bytes, so it is the data plus 44 - 8 = 36. One
        // sector of audio gives 2352 and 2388.
        if (size != after_header || riff != after_header + 36)
            fail("%s: wav sizes %u/%u for %lu data bytes", name.c_str(), riff, size, after_header);
    } else if (!(size == 0 && riff == 36) && !(size == after_header && riff == after_header + 36)) {
        // A run that failed may leave the sizes of an empty track, 0 and 36, or the sizes that fit
        // the bytes present. A mix of the two, or other numbers, is a fault.
        fail("%s: unfinished wav track claims sizes %u/%u for %lu bytes", name.c_str(), riff, size,
             after_header);
    }
}

}  // namespace

// A FLAC track as the CD audio it holds, little endian: the samples the
// checks of raw output look at.
std::string flac_samples(const std::string& name, const std::string& data)
{
    // The decoder reads from a descriptor, so the bytes go into an anonymous memory file, which
    // leaves nothing in the sandbox for list_sandbox to find.
    const int fd = memfd_create("track", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        fail("memfd for %s", name.c_str());
    // write left the offset at the end of the file, and the decoder would start reading there.
    lseek(fd, 0, SEEK_SET);
    flac_decoder d;
    std::string samples;
    bool whole = d.open(fd) && d.layout().cd_audio;
    // Less than a full block ends the loop, whether through the end of the stream or an error; the
    // checks after it tell these apart. Samples that fill the last block exactly take one more
    // read.
    while (whole) {
        std::size_t got = 0;
        const unsigned char* at = d.read(65536, got);
        samples.append(reinterpret_cast<const char*>(at), got);
        if (got < 65536)
            break;
    }
    // The && order matters: finish() runs only on a stream that opened as CD audio, and the later
    // questions are asked only once it succeeded. Dividing by 4 turns bytes into stereo frames,
    // the unit in which FLAC counts total_samples.
    whole = whole && d.finish() && !d.ended_short() && d.metadata().info.total_samples == samples.size() / 4;
    close(fd);
    if (!whole)
        fail("%s: a FLAC track that does not decode whole (%s)", name.c_str(), flac_error_text(d.error()).c_str());
    return samples;
}

// Compares the bytes after the first `header` ones with `want`; the header itself is left to
// check_wav_header. The lengths are compared first, so the loop can index data without going past
// its end.
void check_audio(const std::string& name, const std::string& data, std::size_t header,
                 const std::string& want)
{
    if (data.size() != header + want.size())
        fail("%s: %zu bytes, expected %zu", name.c_str(), data.size(), header + want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        if (data[header + i] != want[i])
            fail("%s: byte %zu is 0x%02x, expected 0x%02x", name.c_str(), header + i,
                 static_cast<unsigned char>(data[header + i]), static_cast<unsigned char>(want[i]));
}

namespace {

std::uint16_t le16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

// The fields of a WAV fmt chunk that decide on conversion. `seen` tells a chunk full of zeros from
// no chunk at all: with_fmt refuses the former and leaves the samples alone for the latter.
struct fmt_fields {
    bool seen = false;
    unsigned tag = 0, channels = 0, rate = 0, align = 0, bits = 0;
};

// The first 40 bytes of a fmt chunk of `size` bytes, zeros beyond its end.
fmt_fields read_fmt(const std::string& input, std::size_t at, std::uint32_t size)
{
    // Padding to 40 bytes lets the fixed offsets below be read from a chunk of any length. Fields
    // missing from a short chunk become 0, which convertible() then turns down.
    std::string p = input.substr(at, size < 40 ? size : 40);
    p.resize(40, '\0');
    fmt_fields f;
    f.seen = true;
    f.tag = le16(p, 0);
    f.channels = le16(p, 2);
    f.rate = le32(p, 4);
    f.align = le16(p, 12);
    f.bits = le16(p, 14);
    // The extensible format keeps its real tag in the sub-format at byte 24, so the chunk must
    // reach byte 26. Sub-formats other than 1 (integer) and 3 (float) leave the tag at 0xFFFE,
    // which convertible() rejects.
    if (f.tag == 0xFFFE && size >= 26 && (le16(p, 24) == 1 || le16(p, 24) == 3))
        f.tag = le16(p, 24);
    return f;
}

// Integer PCM of 8, 16, 24 or 32 bits or float of 32 or 64, 1 or 2
// channels, 8000 to 384000 Hz, frames of channels * bits / 8 bytes.
bool convertible(const fmt_fields& f)
{
    const bool width = f.tag == 1 ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                  : f.tag == 3 && (f.bits == 32 || f.bits == 64);
    // The align test means 2 channels of 24 bits need frames of 6 bytes. As channels and bits are
    // not 0 by then, align is not 0 either, and with_fmt can divide by it.
    return width && (f.channels == 1 || f.channels == 2) && f.rate >= 8000 && f.rate <= 384000 &&
           f.align == f.channels * f.bits / 8;
}

// Adjusts the sample count for an input that has to be converted to 44100 Hz 16-bit stereo. Input
// already in that form, without a fmt chunk, or under noconvert keeps its byte count.
input_samples with_fmt(input_samples in, const fmt_fields& f, bool noconvert)
{
    if (noconvert || !f.seen || (f.channels == 2 && f.rate == 44100 && f.bits == 16))
        return in;
    if (!convertible(f)) {
        in.refused = true;
        return in;
    }
    const auto frames = static_cast<std::uint64_t>(in.bytes) / f.align;
    in.converted = true;
    // Rounds the frame count to the nearest, halves up, then multiplies by 4 bytes a frame. 400
    // bytes of 16-bit stereo at 48000 Hz are 100 frames, or 91.875 at 44100 Hz, so 92 frames and
    // 368 bytes. An incomplete input frame was already dropped by the division above.
    in.bytes = static_cast<long>((2 * frames * 44100 + f.rate) / (2 * std::uint64_t{f.rate})) * 4;
    return in;
}

}  // namespace

// Brings a path printed by the program to the form in which the sandbox listing names the file, so
// check_messages can look it up: "./alias//t/./x" becomes "real/t/x". The leading "./" has to go
// before the alias test, which looks at the start of the name only.
std::string same_name(std::string name)
{
    for (std::size_t at = 0; (at = name.find("//")) != std::string::npos;)
        name.erase(at, 1);
    for (std::size_t at = 0; (at = name.find("/./")) != std::string::npos;)
        name.erase(at, 2);
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name.compare(0, 6, "alias/") == 0)
        name.replace(0, 5, "real");
    return name;
}

// Finds where the samples begin and how many bytes there are, by walking the chunks as a WAV
// reader would. Input that is not WAV is all samples. A header that breaks off or does not add up
// gives header_eof, not a failure, since the input itself may be malformed.
input_samples samples_in(const std::string& input, int informat, bool noconvert)
{
    if (informat != fmt_wav)
        return {false, false, false, static_cast<long>(input.size()), 0};
    const std::size_t n = input.size();
    input_samples eof;
    eof.header_eof = true;
    if (n < 12)
        return eof;
    const bool riff = std::memcmp(input.data(), "RIFF", 4) == 0;
    const bool wide = std::memcmp(input.data(), "RF64", 4) == 0 || std::memcmp(input.data(), "BW64", 4) == 0;
    if ((!riff && !wide) || std::memcmp(input.data() + 8, "WAVE", 4) != 0) {
        // Without the RIFF and WAVE marks the first 44 bytes are skipped unread as a header, and
        // the rest counts as samples.
        if (n < 44)
            return eof;
        return {false, false, false, static_cast<long>(n - 44), 44};
    }
    std::size_t at = 12;
    // The 64-bit sizes: of the data, and of other chunks by name.
    std::uint64_t data64 = 0;
    std::map<std::string, std::uint64_t> sizes64;
    if (wide) {
        // In RF64 and BW64 files the ds64 chunk must come first, as the sizes it holds are needed
        // to step over the chunks that follow.
        if (n - at < 8 || std::memcmp(input.data() + at, "ds64", 4) != 0)
            return eof;
        const std::uint32_t size = le32(input, at + 4);
        at += 8;
        // A padded 0xFFFFFFFF does not fit the field.
        if (size < 28 || size == 0xFFFFFFFFu || n - at < 28)
            return eof;
        data64 = le64(input, at + 8);
        const std::uint32_t entries = le32(input, at + 24);
        const std::uint64_t padded = std::uint64_t{size} + (size & 1u);
        // The table has 12 bytes an entry, a 4-byte name and a 64-bit size, after 28 fixed bytes.
        // The product is taken in 64 bits, as a large entry count would overflow 32. size >= 28
        // was checked above, so the subtraction does not wrap.
        if (padded - 28 < 12ull * entries || n - at < padded)
            return eof;
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::size_t e = at + 28 + 12 * i;
            // emplace keeps the first entry of a repeated name, so the limit below counts
            // different names and not table entries.
            sizes64.emplace(input.substr(e, 4), le64(input, e + 4));
        }
        if (sizes64.size() > 524288)
            return eof;
        at += static_cast<std::size_t>(padded);
    }
    fmt_fields fmt;
    for (;;) {
        // at never passes n, since a chunk is stepped over only when it fits, so the unsigned n -
        // at does not wrap. Each round moves at least 8 bytes on, so the loop ends.
        if (n - at < 8)
            return eof;
        const std::uint32_t size32 = le32(input, at + 4);
        const std::string id = input.substr(at, 4);
        std::uint64_t size = size32;
        // 0xFFFFFFFF marks a size held in ds64, and only in the wide forms. A chunk with no entry
        // in the table keeps the literal value.
        if (wide && size32 == 0xFFFFFFFFu) {
            if (id == "data")
                size = data64;
            else if (const auto found = sizes64.find(id); found != sizes64.end())
                size = found->second;
        }
        at += 8;
        if (id == "data") {
            const long remaining = static_cast<long>(n - at);
            const long offset = static_cast<long>(at);
            input_samples in{false, false, false, remaining, offset};
            // A data size of 0 means up to the end of the input, and in plain RIFF so does
            // 0xFFFFFFFF. In the wide forms that marker has already been replaced by data64. A
            // size beyond the end is cut to what remains: 1000 claimed with 600 left gives 600.
            const bool to_end = wide ? size == 0 : size == 0 || size == 0xFFFFFFFFu;
            if (!to_end && size < static_cast<std::uint64_t>(remaining))
                in.bytes = static_cast<long>(size);
            return with_fmt(in, fmt, noconvert);
        }
        const std::uint64_t padded = size + (size & 1u);
        if (padded > n - at)
            return eof;
        // The first fmt chunk counts and later ones are stepped over. One placed after the data
        // has no effect, as the function returns at the data chunk.
        if (id == "fmt " && !fmt.seen)
            fmt = read_fmt(input, at, static_cast<std::uint32_t>(size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu));
        at += static_cast<std::size_t>(padded);
    }
}

// Drops an incomplete last frame before adding silence and format overhead: 10007 sample bytes
// count as 10004, which makes 10004 raw, 10048 as wav and 11760 as cdr when there is no silence.
long single_output_size(long sample_bytes, int outformat, long startsilence, long endsilence)
{
    return output_size(sample_bytes - sample_bytes % 4, outformat, startsilence, endsilence);
}

// Resolves the cuts to sector numbers, then gives each pair of neighbours a byte range within the
// samples. A refused list returns no tracks.
cut_outcome cut_tracks(const std::vector<long>& cuts, bool sized, long sample_bytes)
{
    constexpr long end_when_unsized = 1826091;
    // Rounds up, so a partial last sector counts: 5000 bytes are 3 sectors, and a cut of -1 then
    // means sector 2.
    const long input_sectors = (sample_bytes + sector - 1) / sector;
    cut_outcome out;
    std::vector<long> at;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        // A 0 in last place means the end of the input; elsewhere it is sector 0. Negative cuts
        // count back from the end, so they need a known size and must not reach before the start.
        // Equal neighbours are allowed and give an empty track, a falling pair is refused.
        long c = cuts[i];
        if (c == 0 && i + 1 == cuts.size())
            c = sized ? input_sectors : end_when_unsized;
        else if (c < 0 && (!sized || input_sectors + c < 0))
            out.refused = true;
        else if (c < 0)
            c += input_sectors;
        if (!at.empty() && c < at.back())
            out.refused = true;
        at.push_back(c);
    }
    if (out.refused)
        return out;
    // One chunk per read: whole sectors, then the rest (perhaps empty).
    const long chunks = sample_bytes / sector + 1;
    // Needs j < chunks, or `left` would be negative. With 5002 bytes the last chunk has 298 left
    // and yields 296, whole frames only.
    const auto chunk_bytes = [&](long j) {
        const long left = sample_bytes - j * sector;
        const long n = left < sector ? left : sector;
        return n - n % 4;
    };
    for (std::size_t i = 1; i < at.size(); ++i) {
        // A track starting at or past the last chunk's end is never opened, nor are those after
        // it. Because of the extra empty chunk, one starting right at the end still is: 4704 bytes
        // with cuts 0, 2, 0 give the ranges 0 to 4704 and 4704 to 4704.
        if (at[i - 1] >= chunks)
            break;
        long bytes = 0;
        for (long j = at[i - 1]; j < at[i] && j < chunks; ++j)
            bytes += chunk_bytes(j);
        out.tracks.push_back({at[i - 1] * sector, at[i - 1] * sector + bytes});
    }
    return out;
}

// True when no setting changes sample values in a way expected_audio does not model. Byte order,
// channel swap and added silence are missing from the test because expected_audio applies them
// itself.
bool audio_is_plain(const settings_record& s)
{
    return s.iscale == 100 && s.fscale == 1.0f && s.monostereo == 0 && s.fadein == 0 && s.fadeout == 0 &&
           s.silencecuts == 0;
}

// Builds the audio bytes a track should hold, without any header. from and to count from the first
// sample byte, not from the start of the input, and must lie within the samples, as the copy does
// not check. An incomplete frame at the end is left out.
std::string expected_audio(const std::string& input, const input_samples& in, long from, long to,
                           const settings_record& s)
{
    std::string out(static_cast<std::size_t>(s.startsilence), '\0');
    // Bytes are swapped only when input and output order differ. A frame 01 02 03 04 becomes 02 01
    // 04 03, and with swapchannels as well 04 03 02 01.
    const bool swap_bytes = (s.in_little != 0) != (s.out_little != 0);
    for (long at = from; at + 4 <= to; at += 4) {
        char frame[4];
        std::memcpy(frame, input.data() + in.offset + at, 4);
        if (swap_bytes) {
            std::swap(frame[0], frame[1]);
            std::swap(frame[2], frame[3]);
        }
        if (s.swapchannels) {
            std::swap(frame[0], frame[2]);
            std::swap(frame[1], frame[3]);
        }
        out.append(frame, 4);
    }
    out.append(static_cast<std::size_t>(s.endsilence), '\0');
    // Fills the last sector with zeros, to match the rounding up in output_size. Empty output
    // stays empty.
    if (s.outformat == fmt_cdr && out.size() % sector != 0)
        out.append(sector - out.size() % sector, '\0');
    return out;
}

long output_size(long audio_bytes, int outformat, long startsilence, long endsilence)
{
    // Silence is added before the rounding, so for cdr it can fill a partial sector without making
    // the file longer.
    const long audio = audio_bytes + startsilence + endsilence;
    switch (outformat) {
    case fmt_wav:
        return audio + 44;
    case fmt_cdr:
        return (audio + sector - 1) / sector * sector;
    default:
        return audio;
    }
}

namespace {

// Keeps empty lines and a last line without a line end; a final line end adds no empty line after
// it.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos)
            eol = text.size();
        lines.push_back(text.substr(at, eol - at));
        at = eol + 1;
    }
    return lines;
}

bool starts_with(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// With the audio in named files, standard error only carries errors, and the
// message stream (standard output unless --quiet) the report and statistics.
void check_messages(const settings_record& s, int status, const std::map<std::string, long>& sizes,
                    long insize, bool insize_known)
{
    const std::vector<std::string> err = lines_of(program_stderr());
    if (status == 0 || status == 1) {
        if (!err.empty())
            fail("status %d, yet standard error holds \"%s\"", status, err.front().c_str());
    } else if (status == 2) {
        // Faults of a sheet's text, or of gaps too few for the tracks asked,
        // are not the command line's: no usage hint after them.
        const bool hint = !err.empty() && err.back() == "Use -h or -u or --usage for usage, or --help for more help";
        // With the usage hint last, the error is the line before it. If standard error is too
        // short for that, `line` is empty and the size test below fails the run.
        const std::size_t lines = hint ? 2 : 1;
        const std::string& line = err.size() >= lines ? err[err.size() - lines] : std::string();
        const bool content = starts_with(line, "tracksaw: error: cue sheet ") ||
                             starts_with(line, "tracksaw: error: found ") ||
                             starts_with(line, "tracksaw: error: rip log ");
        // Exactly one of the two must hold: a fault of the text without the hint, or another error
        // with it. Equal values mean the hint is missing or out of place.
        if (err.size() < lines || !starts_with(line, "tracksaw: error: ") || hint == content)
            fail("status 2 without an error line, or with the usage hint %s", content ? "after a fault of the text"
                                                                                     : "missing");
    } else if (err.empty() || !starts_with(err.back(), "tracksaw: error: ")) {
        fail("status %d without an error line", status);
    }
    if (status != 0)
        return;
    // The statistics are checked only after status 0; a failed run returned above.
    const std::vector<std::string> out = lines_of(program_stdout());
    if (s.quiet) {
        if (!out.empty())
            fail("--quiet, yet standard output holds \"%s\"", out.front().c_str());
        return;
    }
    long total = 0;
    for (const auto& entry : sizes)
        total += entry.second;
    std::size_t tracks = 0;
    bool total_seen = false;
    for (const std::string& line : out) {
        long n = 0;
        if (starts_with(line, "Wrote bytes:       ")) {
            // The name ends the line, after the first arrow (it may hold one itself).
            const std::size_t arrow = line.find(" -> ");
            const auto file = arrow == std::string::npos ? sizes.end() : sizes.find(same_name(line.substr(arrow + 4)));
            // Both "Wrote bytes" prefixes are padded to 19 characters, so the number starts at the
            // same place in each. A change to that layout has to be made here too.
            if (file == sizes.end() || std::sscanf(line.c_str() + 19, "%ld", &n) != 1 || n != file->second)
                fail("\"%s\" does not match the files written", line.c_str());
            ++tracks;
        } else if (starts_with(line, "Wrote bytes total: ")) {
            if (std::sscanf(line.c_str() + 19, "%ld", &n) != 1 || n != total)
                fail("\"%s\", yet %ld bytes were written", line.c_str(), total);
            total_seen = true;
        } else if (starts_with(line, "Input data size:    ") && insize_known) {
            const std::string shown = line.substr(20);
            const bool right = insize < 0 ? shown == "not sizeable/seekable (reading pipe?)"
                                          : std::sscanf(shown.c_str(), "%ld b", &n) == 1 && n == insize;
            if (!right)
                fail("\"%s\" for an input of %ld bytes", line.c_str(), insize);
        }
    }
    // A track line is needed for each file and the total must appear, even when no file was
    // written.
    if (tracks != sizes.size() || !total_seen)
        fail("statistics for %zu of %zu files%s", tracks, sizes.size(), total_seen ? "" : ", no total");
}

}  // namespace

// `input` may be null when its contents are not known; the checks that need the samples are then
// left out. `sized` tells whether the program could learn the input's length, and `keep` and
// `folders` go to list_sandbox.
void check_outputs(const settings_record& s, int status, const std::string* input, bool sized,
                   const std::vector<std::string>& keep, const std::vector<std::string>& folders)
{
    std::vector<std::string> outputs = list_sandbox(keep, folders);
    // Usage and settings errors come before any output is opened.
    if ((status == 1 || status == 2) && !outputs.empty())
        fail("status %d, yet %s was created", status, outputs.front().c_str());
    // The cue sheet and TOC of the tracks are no tracks: checked apart.
    std::vector<std::string> sheets;
    // Sheets leave `outputs` so that the track numbering, statistics and audio checks below see
    // tracks alone. A name given for both cue and TOC is found once, as the first round erases it.
    for (const char* sheet : {s.writecue, s.writetoc}) {
        const auto at = sheet == nullptr ? outputs.end() : std::find(outputs.begin(), outputs.end(), sheet);
        if (at != outputs.end()) {
            sheets.push_back(*at);
            outputs.erase(at);
        }
    }
    if (outputs.empty() && status == 0 && s.ncuts == 0 && s.cuesheet == nullptr)
        fail("a whole-input run ended with status 0 and no output");
    if (!outputs.empty() && !named_output(s))
        fail("%s was created for audio meant for standard output", outputs.front().c_str());
    if (!sheets.empty() && status == 0 && outputs.empty())
        fail("%s written for no track", sheets.front().c_str());
    for (const std::string& sheet : sheets) {
        const std::string text = read_file(sheet);
        // A silence-tracks analysis describes its input image, not its text output.
        if (s.silencetracks != 0) {
            const std::string image = s.infile != nullptr ? s.infile : "";
            // In the sheet's folder by its name, elsewhere in full.
            if (status == 0 && (image.empty() || image.find('/') == std::string::npos) &&
                text.find("\"" + image + "\"") == std::string::npos && text.find("/" + image + "\"") == std::string::npos)
                fail("%s does not name the input image %s", sheet.c_str(), image.c_str());
            continue;
        }
        for (const std::string& track : outputs) {
            // A TOC escapes other bytes; plain names stand as they are in both.
            const bool plain = std::all_of(track.begin(), track.end(),
                                           [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
            // Relative to the sheet's folder or in full, perhaps through a
            // linked folder: the name ends as the track's does.
            const std::size_t slash = track.rfind('/');
            const std::string last = slash == std::string::npos ? track : track.substr(slash + 1);
            const bool named = slash == std::string::npos && text.find("\"" + track + "\"") != std::string::npos;
            if (plain && status == 0 && !named && text.find("/" + last + "\"") == std::string::npos &&
                text.find("\"" + last + "\"") == std::string::npos)
                fail("%s does not name the track %s", sheet.c_str(), track.c_str());
        }
    }

    const input_samples in = input != nullptr ? samples_in(*input, s.informat, s.noconvert != 0) : input_samples{};
    if (named_output(s)) {
        std::map<std::string, long> sizes;
        for (const std::string& name : outputs)
            sizes[name] = static_cast<long>(read_file(name).size());
        // The size probe finds no samples in an input that ends inside its header.
        const long insize = !sized ? -1 : in.header_eof ? 0 : in.bytes;
        check_messages(s, status, sizes, insize, input != nullptr);
    }
    if (outputs.empty())
        return;

    // A name template names the tracks as it likes.
    if (s.outfile != nullptr) {
        const std::string base = std::string(s.outfile) + ".";
        // n cuts bound n - 1 tracks, and a run without cuts or sheet writes a single one. 99 is
        // the highest track number a cue sheet can hold.
        const int max_tracks = s.cuesheet != nullptr ? 99 : s.ncuts == 0 ? 1 : s.ncuts - 1;
        std::vector<int> tracks;
        for (const std::string& name : outputs) {
            const std::string number = name.compare(0, base.size(), base) == 0 ? name.substr(base.size()) : "";
            // Numbers have at least two digits and no further padding: 07 and 100 are accepted, 7
            // and 007 are not.
            if (!is_digits(number) || number.size() < 2 || (number.size() > 2 && number[0] == '0'))
                fail("unexpected file %s (output base %s)", name.c_str(), s.outfile);
            tracks.push_back(std::atoi(number.c_str()));
        }
        // Tracks are opened in turn, empty ones too; a cue sheet numbers them
        // by its TRACK numbers, from 00 for audio before its first track.
        std::sort(tracks.begin(), tracks.end());
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const bool in_turn = s.cuesheet != nullptr ? i == 0 || tracks[i] > tracks[i - 1]
                                                       : tracks[i] == static_cast<int>(i) + 1;
            if (!in_turn || tracks[i] > max_tracks)
                fail("output track %d of at most %d, %zu files", tracks[i], max_tracks, tracks.size());
        }
    }

    const bool text_output = s.silencecuts != 0;
    // A FLAC track is checked as the raw samples it decodes to.
    const bool flac = s.outformat == fmt_flac;
    // Decoded FLAC has neither a header nor sector padding, so its size and bytes are worked out
    // as for raw output. The copy leaves the caller's settings as they were.
    settings_record as_raw = s;
    if (flac)
        as_raw.outformat = fmt_raw;
    for (const std::string& name : outputs) {
        // A failed run may leave a FLAC file cut short, which flac_samples would report as a
        // fault. Wav files of failed runs still get their header checked below.
        if (flac && status != 0)
            continue;
        const std::string data = flac ? flac_samples(name, read_file(name)) : read_file(name);
        const long size = static_cast<long>(data.size());
        if (s.outformat == fmt_wav)
            check_wav_header(name, data, status == 0);
        if (status != 0)
            continue;
        if (s.outformat == fmt_cdr && size % sector != 0)
            fail("%s: cdr output of %ld bytes, not whole sectors", name.c_str(), size);
        if (!text_output && as_raw.outformat == fmt_raw && size % 4 != 0)
            fail("%s: raw output of %ld bytes, not whole frames", name.c_str(), size);
        if (s.outformat == fmt_wav && (size - 44) % 4 != 0)
            fail("%s: wav output of %ld bytes, not whole frames", name.c_str(), size);
        // From here on the file is compared with the whole input, which holds only for a run that
        // was not split by cuts or a cue sheet.
        if (input == nullptr || s.ncuts != 0 || s.cuesheet != nullptr)
            continue;
        if (in.header_eof || in.refused)
            fail("%s: status 0, yet the input ends inside its wav header or can not be converted", name.c_str());
        if (!text_output) {
            const long want = single_output_size(in.bytes, as_raw.outformat, s.startsilence, s.endsilence);
            if (size != want)
                fail("%s: %ld bytes from %ld sample bytes, expected %ld", name.c_str(), size, in.bytes,
                     want);
            // Converted samples are compared by length alone, as expected_audio copies input
            // frames and does not resample.
            if (audio_is_plain(s) && !in.converted)
                check_audio(name, data, s.outformat == fmt_wav ? 44 : 0,
                            expected_audio(*input, in, 0, in.bytes - in.bytes % 4, as_raw));
        } else if (s.silenceinfo == 0 && s.verbose == 0 && s.silencetracks == 0) {
            // The limit is one more than the count of full sectors, so an interval may end after a
            // partial last one: 5000 bytes allow cuts up to 3.
            check_cut_lines(name, data, in.bytes / sector + 1);
        }
    }
}

}  // namespace fuzz
