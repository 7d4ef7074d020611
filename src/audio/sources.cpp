#include "audio/sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "audio/flac_source.h"
#include "audio/stream_source.h"
#include "base/error.h"
#include "base/interrupt.h"
#include "base/messages.h"

namespace {

constexpr std::size_t head_bytes = 4;

bool regular(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The head of a regular file where `fd` stands, looked at without reading it.
std::string peek_head(int fd)
{
    char head[head_bytes];
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const ssize_t got = at < 0 ? -1 : pread(fd, head, sizeof head, at);
    return got > 0 ? std::string(head, static_cast<std::size_t>(got)) : std::string();
}

// The head of a stream that cannot be looked at without reading it; whoever
// reads the stream gets it too.
std::string take_head(int fd)
{
    char head[head_bytes];
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR && interrupt_signal() == 0)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return std::string(head, got);
}

// `head` tells the format; `taken` are the bytes of it already read (none
// from a file, which is looked at in place).
std::unique_ptr<input_source> source_from_head(std::FILE* f, const input_spec& in, const std::string& head,
                                               const std::string& taken, messages& m)
{
    if (flac_head(head))
        return open_flac_input(f, in.named, taken, m);
    if (!in.not_flac.empty())
        content_error(in.not_flac.c_str(), nullptr);
    return pcm_source_of(f, in, taken, m);
}

// Read as a stream, never measured: neither a file nor a device that has a
// size, nor a terminal, which is read only when the run comes to it.
bool streamed(const input_spec& in)
{
    struct stat st {};
    if (!in.named)
        return fstat(fileno(stdin), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode) &&
               isatty(fileno(stdin)) == 0;
    return stat(in.name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

input_spec input_of(const settings_record& s)
{
    input_spec in;
    in.named = s.infile != nullptr;
    if (in.named)
        in.name = s.infile;
    in.format = s.informat;
    in.little = s.in_little != 0;
    in.noconvert = s.noconvert != 0;
    return in;
}

// Every format the options name is read by the stream sources; an input
// read as wav that begins as FLAC does is decoded.
long probe_input_size(const input_spec& in, messages& m)
{
    if (in.format != fmt_wav)
        return probe_pcm_input(in, m);
    if (!in.named)
        return regular(fileno(stdin)) && flac_head(peek_head(fileno(stdin))) ? probe_flac_input(fileno(stdin))
                                                                             : probe_pcm_input(in, m);
    // A named pipe is not opened to be measured: the stream sources say so.
    struct stat st {};
    if (stat(in.name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return probe_pcm_input(in, m);
    const int fd = open(in.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !flac_head(peek_head(fd))) {
        if (fd >= 0)
            close(fd);
        return probe_pcm_input(in, m);
    }
    const long size = probe_flac_input(fd);
    close(fd);
    return size;
}

std::unique_ptr<input_source> open_input_source(const input_spec& in, messages& m)
{
    if (in.format != fmt_wav)
        return open_pcm_input(in, m);
    std::FILE* f = open_input_stream(in, m);
    const int fd = fileno(f);
    if (regular(fd))
        return source_from_head(f, in, peek_head(fd), {}, m);
    const std::string taken = take_head(fd);
    return source_from_head(f, in, taken, taken, m);
}

held_input::~held_input()
{
    if (source == nullptr && stream != nullptr && named)
        std::fclose(stream);
}

std::unique_ptr<held_input> hold_streamed_input(const input_spec& in, std::FILE* message_stream)
{
    if (in.format != fmt_wav || !streamed(in))
        return nullptr;
    auto held = std::make_unique<held_input>();
    messages said;
    said.stream = message_stream;
    said.holding = true;
    try {
        std::FILE* f = open_input_stream(in, said);
        held->taken = take_head(fileno(f));
        if (flac_head(held->taken)) {
            // The source owns the stream, even as it fails.
            held->source = open_flac_input(f, in.named, held->taken, said, &held->cd_bytes);
        } else {
            held->stream = f;
            held->named = in.named;
        }
    } catch (const fatal_exit& e) {
        // A signal stops the run now, as it would anywhere.
        if (e.signal != 0)
            throw;
        held->fault = std::current_exception();
    } catch (const std::bad_alloc&) {
        held->fault = std::current_exception();
    }
    held->said = std::move(said.held);
    return held;
}

std::unique_ptr<input_source> open_held_input(held_input& held, const input_spec& in, messages& m)
{
    msg(m, "%s", held.said.c_str());
    if (held.fault)
        std::rethrow_exception(held.fault);
    if (held.source != nullptr)
        return std::move(held.source);
    std::FILE* f = held.stream;
    held.stream = nullptr;
    return source_from_head(f, in, held.taken, held.taken, m);
}
