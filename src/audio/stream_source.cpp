#include "audio/stream_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/blocks.h"
#include "audio/converted_source.h"
#include "audio/streams.h"
#include "audio/wav_format.h"
#include "audio/wav_header.h"
#include "base/error.h"
#include "base/messages.h"

namespace {

long measure(std::FILE* f, int format, bool noconvert)
{
    std::fpos_t saved;
    if (!sizeable_stream(f) || std::fgetpos(f, &saved) != 0)
        return -1;
    const long remaining = stream_remaining(f);
    if (remaining < 0)
        return -1;
    if (format != fmt_wav) {
        std::fsetpos(f, &saved);
        return remaining;
    }
    wav_input_info info;
    const header_status status = scan_wav_header(f, remaining, info);
    std::clearerr(f);
    std::fsetpos(f, &saved);
    if (status != header_status::ok)
        return 0;
    const long after_header = remaining - info.header_bytes;
    const long data = info.data_bytes >= 0 && info.data_bytes < after_header ? info.data_bytes : after_header;
    return cd_audio_bytes(info, data, noconvert ? 1 : 0);
}

class stream_source final : public input_source {
public:
    stream_source(std::FILE* in, bool named, bool little) : in_(in), named_(named), little_(little) {}
    ~stream_source() override
    {
        if (in_ != nullptr && named_)
            std::fclose(in_);
    }
    stream_source(const stream_source&) = delete;
    stream_source& operator=(const stream_source&) = delete;

    std::FILE* stream() const { return in_; }

    /// Ends the audio after `bytes` more bytes; the rest is read and dropped.
    void limit(long bytes) { data_left_ = bytes; }
    /// The data size a sized input's header declares, for a wav cut short.
    void declare(long bytes) { declared_ = bytes; }
    void take_as_cd_audio(bool cd) { cd_audio_ = cd; }

    unsigned char* read(std::size_t count, std::size_t& got) override
    {
        got = 0;
        std::size_t want = data_end_ ? 0 : count;
        if (data_left_ >= 0 && static_cast<unsigned long>(data_left_) < want)
            want = static_cast<std::size_t>(data_left_);
        unsigned char* p = take_input(in_, want, got);
        if (data_end_)
            return p;
        if (got < want)
            ended_ = true;
        bytes_in_ += static_cast<long>(got);
        if (data_left_ >= 0) {
            data_left_ -= static_cast<long>(got);
            // What follows the trusted data is read, so a writer on a pipe sees it consumed.
            if (got < count) {
                data_end_ = true;
                drain_input_to_end(in_);
            }
        }
        return p;
    }

    bool at_end() const override { return data_end_ || ended_; }
    long bytes_read() const override { return bytes_in_; }
    bool little() const override { return little_; }
    bool cd_audio_on_disk() const override { return cd_audio_; }
    bool hand_to_kernel() override { return in_ != nullptr && leave_input_to_kernel(in_); }
    int descriptor() const override { return in_ != nullptr ? fileno(in_) : -1; }

    void report_end(messages& m) override
    {
        if (declared_ >= 0 && data_left_ > 0)
            msg(m, "wav data ended after %li of %li bytes\n", declared_ - data_left_, declared_);
    }

    void close() override
    {
        int result = 0;
        if (named_) {
            errno = 0;
            result = std::fclose(in_);
        }
        in_ = nullptr;
        named_ = false;
        end_of_input_stream();
        if (result != 0)
            error_exit(kind_stream, "closing input", nullptr);
    }

private:
    std::FILE* in_;
    bool named_;
    bool little_;
    bool cd_audio_ = true;
    long bytes_in_ = 0;
    long data_left_ = -1;  // sample bytes left before the trusted end, -1: no limit
    bool data_end_ = false;  // a read reached the trusted end
    // A chunk request the input could not fill: what the end-of-file
    // indicator says after a read of one chunk at a time.
    bool ended_ = false;
    long declared_ = -1;  // wav data bytes a sized input's header declares, -1: none
};

}  // namespace

long probe_pcm_input(const input_spec& in, messages& m)
{
    if (!in.named)
        return measure(stdin, in.format, in.noconvert);
    // Opening a named pipe just to learn that it has no size would block
    // until a writer comes, and closing it again loses what was written.
    struct stat st {};
    if (stat(in.name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
        return -1;
    errno = 0;
    std::FILE* f = std::fopen(in.name.c_str(), "rb");
    if (f == nullptr) {
        msg(m, "Failed to open file %s (%s)\n", in.name.c_str(), std::strerror(errno));
        return -1;
    }
    const long size = measure(f, in.format, in.noconvert);
    std::fclose(f);
    return size;
}

std::unique_ptr<input_source> open_pcm_input(const input_spec& in, messages& m)
{
    reset_input_block();
    std::FILE* f = stdin;
    if (in.named) {
        msg(m, "Opening file(r):   %s\n-\n", in.name.c_str());
        errno = 0;
        f = std::fopen(in.name.c_str(), "rb");
        if (f == nullptr)
            error_exit(kind_stream, "opening file ", in.name.c_str());
        give_input_buffer(f);
    }
    auto source = std::make_unique<stream_source>(f, in.named, in.little);
    if (in.format != fmt_wav)
        return source;
    const wav_reading header = read_wav_header(f, in.noconvert, in.not_framed, m);
    source->take_as_cd_audio(header.cd_audio);
    if (header.data_bytes >= 0)
        source->limit(header.data_bytes);
    source->declare(header.declared_bytes);
    if (!header.converting)
        return source;
    return convert_to_cd_audio(std::move(source), header.layout);
}
