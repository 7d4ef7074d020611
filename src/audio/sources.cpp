#include "audio/sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "audio/flac_source.h"
#include "audio/stream_source.h"
#include "base/error.h"
#include "base/interrupt.h"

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
    if (regular(fd)) {
        if (flac_head(peek_head(fd)))
            return open_flac_input(f, in.named, {}, m);
        if (!in.not_flac.empty())
            content_error(in.not_flac.c_str(), nullptr);
        return pcm_source_of(f, in, {}, m);
    }
    // From a pipe the head is read; whoever reads the stream gets it too.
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
    const std::string taken(head, got);
    if (flac_head(taken))
        return open_flac_input(f, in.named, taken, m);
    if (!in.not_flac.empty())
        content_error(in.not_flac.c_str(), nullptr);
    return pcm_source_of(f, in, taken, m);
}
