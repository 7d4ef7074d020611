// Fuzzes the FLAC decoder and encoder. The first byte chooses how the stream
// is given (a file or a pipe, how many of its bytes a format test read first),
// the size of the reads, a sample to seek to and an encoding level; the rest
// is the stream. Whatever it holds, the decoder opens it or says why not, and
// hands out whole frames of its layout and nothing past damage: an error names
// the sample where the samples stopped, a stream cut short ends below its
// count, a whole one holds its count. A file and a pipe give the same; a seek
// on the file gives the samples from there on; CD audio encoded and decoded
// again is the same audio, with its length and MD5 in STREAMINFO. The
// program itself, given the stream named, redirected or piped, writes the
// decoder's CD audio (as raw samples or FLAC tracks) or ends with status 3,
// having written no more than came before the damage.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pcm_layout.h"
#include "flac/flac_decoder.h"
#include "flac/flac_encoder.h"
#include "flac/flac_sheet.h"
#include "sandbox.h"

namespace {

[[noreturn, gnu::format(printf, 1, 2)]] void fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("flac target: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// Samples kept for the comparisons; a stream of tiny frames that makes more
// is read no further, and only what is known by then is checked.
constexpr std::size_t samples_cap = 4 * 1024 * 1024;

struct choice {
    bool pipe = false;
    std::size_t prefix = 0;  // bytes read before the decoder opens
    std::size_t read_size = 0;
    unsigned seek_eighths = 0;
    int level = 0;
};

choice choose(unsigned char b)
{
    static constexpr std::size_t prefixes[] = {0, 1, 3, 4};
    static constexpr std::size_t reads[] = {2352, 1, 4096 * 4 + 3, 588};
    choice c;
    c.pipe = (b & 1) != 0;
    c.prefix = prefixes[(b >> 1) & 3];
    c.read_size = reads[(b >> 3) & 3];
    c.seek_eighths = (b >> 5) & 7;
    c.level = (b >> 4) % 9;
    return c;
}

int memory_file(std::string_view bytes)
{
    const int fd = memfd_create("flac", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        fail("memfd");
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// A pipe that holds all of `bytes`, its writing end closed.
int filled_pipe(std::string_view bytes)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe");
    if (bytes.size() > 65536)
        ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size()));
    if (!bytes.empty() && ::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        fail("pipe of %zu bytes", bytes.size());
    ::close(ends[1]);
    return ends[0];
}

struct decoding {
    bool opened = false;
    flac_sample_layout layout;
    std::uint64_t total = 0;
    unsigned bits = 0;
    std::string sheet;  // the CUESHEET block as a cue sheet's text
    std::size_t sheet_tracks = 0;
    std::string samples;
    bool capped = false;
    bool ended_short = false;
    bool finished = false;
    bool sought = false;
    flac_error error;
};

decoding decode(std::string_view stream, bool pipe, std::size_t prefix, std::size_t read_size, long seek_to = -1)
{
    const int fd = pipe ? filled_pipe(stream) : memory_file(stream);
    std::string taken(std::min(prefix, stream.size()), '\0');
    if (::read(fd, taken.data(), taken.size()) != static_cast<ssize_t>(taken.size()))
        fail("reading the prefix");
    decoding r;
    flac_decoder d;
    r.opened = d.open(fd, taken);
    if (r.opened) {
        r.layout = d.layout();
        r.total = d.metadata().info.total_samples;
        r.bits = d.metadata().info.bits_per_sample;
        if (const auto& cue = d.metadata().cue_sheet) {
            r.sheet = flac_sheet_text(*cue, r.layout.sample_rate, "in \"1\".flac", d.metadata().comments);
            r.sheet_tracks = cue->tracks.empty() ? 0 : cue->tracks.size() - 1;
        }
        if (seek_to >= 0)
            r.sought = d.seek(static_cast<std::uint64_t>(seek_to));
        for (;;) {
            std::size_t got = 0;
            const unsigned char* at = d.read(read_size, got);
            r.samples.append(reinterpret_cast<const char*>(at), got);
            if (got < read_size)
                break;
            if (r.samples.size() >= samples_cap) {
                r.capped = true;
                break;
            }
        }
        r.ended_short = d.ended_short();
        if (!r.capped)
            r.finished = d.finish();
    }
    r.error = d.error();
    ::close(fd);
    return r;
}

void check_alone(const decoding& r)
{
    if (!r.opened) {
        if (r.error.fault == flac_fault::none || r.error.sample != 0 || !r.samples.empty())
            fail("not opened, but fault %d at %lu", static_cast<int>(r.error.fault),
                 static_cast<unsigned long>(r.error.sample));
        return;
    }
    const flac_sample_layout& l = r.layout;
    const unsigned c = l.container_bits;
    if (l.channels < 1 || l.channels > 8 || (c != 8 && c != 16 && c != 24 && c != 32) || l.sample_rate == 0)
        fail("layout %u channels, %u bits, %u Hz", l.channels, c, l.sample_rate);
    if (r.bits < 4 || r.bits > 32 || c < r.bits || c - r.bits >= 8)
        fail("%u bits in %u", r.bits, c);
    if (l.cd_audio != (l.channels == 2 && l.sample_rate == 44100 && c == 16))
        fail("CD audio said wrongly");
    // The sheet's text has a line for each command, whatever the block held.
    std::size_t track_lines = 0;
    for (std::size_t at = 0; at < r.sheet.size(); ++at) {
        const auto ch = static_cast<unsigned char>(r.sheet[at]);
        if ((ch < 0x20 && ch != '\n') || ch == 0x7F)
            fail("a control character in the sheet's text");
        if (r.sheet.compare(at, 8, "  TRACK ") == 0 && (at == 0 || r.sheet[at - 1] == '\n'))
            ++track_lines;
    }
    if (track_lines != r.sheet_tracks || (!r.sheet.empty() && r.sheet.back() != '\n'))
        fail("%zu track lines for %zu tracks", track_lines, r.sheet_tracks);
    const std::size_t frame = l.frame_bytes();
    if (r.samples.size() % frame != 0)
        fail("%zu bytes of samples, frames of %zu", r.samples.size(), frame);
    if (r.capped)
        return;
    const std::uint64_t got = r.samples.size() / frame;
    const flac_fault f = r.error.fault;
    if (f == flac_fault::read_error || f == flac_fault::not_flac)
        fail("fault %d after opening", static_cast<int>(f));
    if (f == flac_fault::damaged && r.error.sample != got)
        fail("damaged at sample %lu, but %lu handed out", static_cast<unsigned long>(r.error.sample),
             static_cast<unsigned long>(got));
    if (r.total != 0 && got > r.total)
        fail("%lu samples of %lu", static_cast<unsigned long>(got), static_cast<unsigned long>(r.total));
    if (r.ended_short && (f == flac_fault::damaged || r.total == 0 || got >= r.total))
        fail("ended short at %lu of %lu", static_cast<unsigned long>(got), static_cast<unsigned long>(r.total));
    if (f == flac_fault::none && !r.ended_short && r.total != 0 && got != r.total)
        fail("whole, but %lu of %lu samples", static_cast<unsigned long>(got), static_cast<unsigned long>(r.total));
    if (r.finished != (f == flac_fault::none))
        fail("finish said %d, fault %d", r.finished, static_cast<int>(f));
}

// Damage that runs to the end of the input looks like a cut, or like audio
// that is not what its MD5 says, from a pipe, where libFLAC can not go back
// to look for more frames as on a file: the two may name the fault
// differently, but stop at the same sample.
int outcome(const decoding& r)
{
    const flac_fault f = r.error.fault;
    return f == flac_fault::damaged || f == flac_fault::md5_mismatch || r.ended_short ? 100 : static_cast<int>(f);
}

void check_same(const decoding& a, const decoding& b)
{
    if (a.opened != b.opened || outcome(a) != outcome(b) || a.samples != b.samples)
        fail("file and pipe differ: opened %d/%d, fault %d/%d at %lu/%lu, short %d/%d, %zu/%zu bytes", a.opened,
             b.opened, static_cast<int>(a.error.fault), static_cast<int>(b.error.fault),
             static_cast<unsigned long>(a.error.sample), static_cast<unsigned long>(b.error.sample), a.ended_short,
             b.ended_short, a.samples.size(), b.samples.size());
}

// From the file, a seek to a sample gives the samples from there on, as far
// as the whole decoding got without damage.
void check_seek(std::string_view stream, const decoding& whole, const choice& c)
{
    if (!whole.opened || whole.capped || whole.total == 0)
        return;
    const std::uint64_t to = whole.total * c.seek_eighths / 8;
    const decoding s = decode(stream, false, c.prefix, c.read_size, static_cast<long>(to));
    if (s.capped)
        return;
    const std::size_t frame = whole.layout.frame_bytes();
    const std::size_t from = static_cast<std::size_t>(to) * frame;
    const bool complete = whole.error.fault == flac_fault::none && !whole.ended_short;
    if (complete && (!s.sought || s.error.fault != flac_fault::none || s.samples != whole.samples.substr(from)))
        fail("seek to %lu of a whole stream: moved %d, fault %d, %zu bytes for %zu", static_cast<unsigned long>(to),
             s.sought, static_cast<int>(s.error.fault), s.samples.size(), whole.samples.size() - from);
    if (!s.sought || from > whole.samples.size())
        return;
    const std::string_view tail = std::string_view(whole.samples).substr(from);
    const std::size_t n = std::min(tail.size(), s.samples.size());
    if (std::string_view(s.samples).substr(0, n) != tail.substr(0, n))
        fail("seek to %lu: samples differ from the whole decoding's", static_cast<unsigned long>(to));
}

// CD audio encoded and decoded again.
void check_round_trip(const decoding& whole, const choice& c)
{
    if (!whole.opened || !whole.layout.cd_audio || whole.capped)
        return;
    const std::uint64_t frames = whole.samples.size() / 4;
    const int fd = memfd_create("encoded", MFD_CLOEXEC);
    flac_encoder enc;
    flac_encoding e;
    e.level = c.level;
    e.total_samples = (c.seek_eighths & 1) != 0 ? frames : 0;
    e.comments = {"TITLE=round trip"};
    const auto* at = reinterpret_cast<const unsigned char*>(whole.samples.data());
    if (!enc.open(fd, e) || !enc.write(at, whole.samples.size()) || !enc.finish())
        fail("encoding %lu samples: %s", static_cast<unsigned long>(frames), enc.error().c_str());
    if (enc.samples_written() != frames)
        fail("encoded %lu samples of %lu", static_cast<unsigned long>(enc.samples_written()),
             static_cast<unsigned long>(frames));
    std::string encoded(static_cast<std::size_t>(enc.stream_bytes()), '\0');
    if (::pread(fd, encoded.data(), encoded.size(), 0) != static_cast<ssize_t>(encoded.size()))
        fail("reading the encoded stream");
    ::close(fd);
    const decoding back = decode(encoded, false, 0, 2352);
    if (!back.opened || back.error.fault != flac_fault::none || back.total != frames || !back.finished ||
        back.samples != whole.samples)
        fail("round trip of %lu samples: fault %d, %lu counted, %zu bytes back", static_cast<unsigned long>(frames),
             static_cast<int>(back.error.fault), static_cast<unsigned long>(back.total), back.samples.size());
}

// The program's output of the stream, read back: raw CD audio, or a FLAC
// track decoded.
std::string program_audio(const std::string& name, bool flac)
{
    const std::string bytes = fuzz::read_file(name);
    if (!flac)
        return bytes;
    const decoding back = decode(bytes, false, 0, 2352);
    if (!back.opened || back.error.fault != flac_fault::none || !back.layout.cd_audio)
        fail("the program's FLAC track does not decode: fault %d", static_cast<int>(back.error.fault));
    return back.samples;
}

// The program on the stream named, redirected (a file, as `from_file` was
// decoded) or piped (as `from_pipe`).
void check_program(std::string_view stream, const decoding& from_file, const decoding& from_pipe, const choice& c)
{
    const int how = c.seek_eighths % 3;
    const decoding& whole = how == 2 ? from_pipe : from_file;
    // What is not FLAC the program reads as wav; the input target covers that.
    if (!whole.opened || whole.capped || whole.samples.size() > fuzz::file_size_cap / 2)
        return;
    fuzz::enter_sandbox("flac");
    fuzz::clean_sandbox({});
    fuzz::write_file("in.flac", std::string(stream));
    const bool flac = (c.level & 1) != 0;
    std::vector<std::string> args = {"--quiet", flac ? "--toflac" : "--toraw", "-o", "-w", "out"};
    if (flac)
        args = {"--quiet", "--toflac", "--jobs", "2", "-w", "out"};
    fuzz::stdin_source in;
    if (how == 0)
        args.push_back("in.flac");
    else if (how == 1)
        in = {fuzz::stdin_source::file, "in.flac", {}};
    else
        in = {fuzz::stdin_source::pipe, {}, std::string(stream)};
    const int status = fuzz::run_program(args, in);
    const bool wrote = !fuzz::list_sandbox({"in.flac"}).empty();
    const flac_sample_layout& l = whole.layout;
    const bool refused = !l.cd_audio && classify_pcm({format_tag_pcm, l.channels, l.sample_rate, l.container_bits,
                                                      l.frame_bytes()})
                                                .verdict == pcm_verdict::refused;
    const bool whole_stream = whole.error.fault == flac_fault::none;
    if (status != 0 && status != 3)
        fail("status %d", status);
    if (refused) {
        if (status != 3 || wrote)
            fail("a layout the converter does not take: status %d", status);
        return;
    }
    if (!l.cd_audio) {
        // Converted: as long as the converter makes the frames decoded.
        const std::uint64_t frames = whole.samples.size() / l.frame_bytes();
        if (whole_stream && (status != 0 || program_audio("out.01", flac).size() !=
                                                cd_output_frames(frames, l.sample_rate) * 4))
            fail("a whole stream converted: status %d", status);
        return;
    }
    if (whole_stream != (status == 0))
        fail("status %d for a stream whose decoding had fault %d", status, static_cast<int>(whole.error.fault));
    const std::string out = wrote ? program_audio("out.01", flac && status == 0) : std::string();
    if (status == 0 && out != whole.samples)
        fail("%zu bytes written for %zu decoded", out.size(), whole.samples.size());
    if (status == 3 && !flac && out.compare(0, std::string::npos, whole.samples, 0, out.size()) != 0)
        fail("what a damaged stream gave is not the audio before the damage");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const choice c = choose(data[0]);
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const decoding a = decode(stream, c.pipe, c.prefix, c.read_size);
    check_alone(a);
    const decoding b = decode(stream, !c.pipe, 4 - c.prefix, 2352);
    check_alone(b);
    if (!a.capped && !b.capped)
        check_same(a, b);
    check_seek(stream, c.pipe ? b : a, c);
    check_round_trip(a, c);
    check_program(stream, c.pipe ? b : a, c.pipe ? a : b, c);
    return 0;
}
