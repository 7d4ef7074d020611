/*
 * Presents a FLAC stream as an input source of little-endian samples, decoded as they are asked
 * for. Opening reads the metadata and then chooses: CD audio comes from the decoder directly,
 * while another layout is either refused or wrapped in the converter. Behind the converter, the
 * byte counts kept here are of the stream's own layout, not of CD audio. Probing and opening share
 * one length calculation, so they agree on the same metadata. Faults stay in the decoder until a
 * read or the final report finds them and ends the run.
 */
#include "audio/flac_source.h"

#include <cerrno>
#include <new>
#include <string>

#include "audio/converted_source.h"
#include "audio/stream_source.h"
#include "base/cd.h"
#include "base/error.h"
#include "base/messages.h"
#include "convert/pcm_layout.h"
#include "flac/flac_decoder.h"

namespace {

pcm_layout layout_of(const flac_sample_layout& l)
{
    return {format_tag_pcm, l.channels, l.sample_rate, l.container_bits, l.frame_bytes()};
}

// Only a read error brings a system error along; for other faults errno is cleared, so that no
// older value stands as the cause. Lack of memory leaves as std::bad_alloc, the rest through
// error_exit.
[[noreturn]] void end_on_fault(const flac_error& e)
{
    errno = e.fault == flac_fault::read_error ? e.system_error : 0;
    if (e.fault == flac_fault::memory)
        throw std::bad_alloc();
    if (e.fault == flac_fault::read_error)
        error_exit(kind_stream, "reading ", nullptr);
    error_exit(kind_stream, flac_error_text(e).c_str(), nullptr);
}

class flac_source final : public input_source {
public:
    flac_source(std::FILE* in, bool named) : in_(in), named_(named) {}
    ~flac_source() override
    {
        // Standard input is left open here; after close has run, in_ is null and nothing is closed
        // twice.
        if (in_ != nullptr && named_)
            std::fclose(in_);
    }
    flac_source(const flac_source&) = delete;
    flac_source& operator=(const flac_source&) = delete;

    flac_decoder& decoder() { return decoder_; }

    unsigned char* read(std::size_t count, std::size_t& got) override
    {
        unsigned char* at = decoder_.read(count, got);
        // Nothing after damage is audio: the run ends there.
        if (decoder_.error().fault != flac_fault::none)
            end_on_fault(decoder_.error());
        // With 10,000 bytes left, reads of 4,000 return 4,000, 4,000 and 2,000, and the last sets
        // the flag. With 8,000 left it takes a third read, which gets 0 bytes.
        if (got < count)
            ended_ = true;
        bytes_ += static_cast<long>(got);
        return at;
    }

    bool at_end() const override { return ended_; }
    long bytes_read() const override { return bytes_; }
    bool little() const override { return true; }
    // A sheet can point into a FLAC image of CD audio as into a wav; the
    // kernel can copy nothing from it.
    bool cd_audio_on_disk() const override { return decoder_.layout().cd_audio; }
    bool hand_to_kernel() override { return false; }
    int descriptor() const override { return in_ != nullptr ? fileno(in_) : -1; }

    long skip(long bytes) override
    {
        const flac_sample_layout& l = decoder_.layout();
        if (!l.cd_audio || bytes <= 0 || bytes_ != 0)
            return 0;
        const auto frames = static_cast<std::uint64_t>(bytes / frame_bytes);
        if (!decoder_.seek(frames)) {
            if (decoder_.error().fault != flac_fault::none)
                end_on_fault(decoder_.error());
            return 0;
        }
        bytes_ = static_cast<long>(frames) * frame_bytes;
        return bytes_;
    }

    void report_end(messages& m) override
    {
        // A fault ends the run before the short-end message can appear. The decoder is finished
        // last, since that step can turn up a fault of its own.
        if (decoder_.error().fault != flac_fault::none)
            end_on_fault(decoder_.error());
        if (decoder_.ended_short())
            msg(m, "FLAC data ended after %li of %li samples\n", static_cast<long>(decoder_.position()),
                static_cast<long>(decoder_.metadata().info.total_samples));
        if (!decoder_.finish())
            end_on_fault(decoder_.error());
    }

    void close() override
    {
        std::FILE* f = in_;
        const bool named = named_;
        // Cleared before the stream is closed, because a failed close ends the run and the
        // destructor must not find the stream still here.
        in_ = nullptr;
        named_ = false;
        close_input_stream(f, named);
    }

private:
    std::FILE* in_;
    bool named_;
    flac_decoder decoder_;
    long bytes_ = 0;
    bool ended_ = false;
};

// The CD audio STREAMINFO counts, after any conversion; -1: not counted.
long counted_cd_bytes(const flac_decoder& d)
{
    const flac_sample_layout& l = d.layout();
    const std::uint64_t total = d.metadata().info.total_samples;
    const pcm_classification verdict = classify_pcm(layout_of(l));
    // A total of 0 in STREAMINFO means unknown, and a refused layout yields no CD audio, so
    // neither has a length to give.
    if (total == 0 || verdict.verdict == pcm_verdict::refused)
        return -1;
    // The total counts samples per channel, which are frames: 44,100 of CD audio make 176,400
    // bytes. Other layouts are first recounted from their sample rate to the frames the converter
    // puts out.
    const std::uint64_t frames = l.cd_audio ? total : cd_output_frames(total, l.sample_rate);
    return static_cast<long>(frames) * frame_bytes;
}

}  // namespace

bool flac_head(std::string_view head)
{
    return starts_as_flac(head);
}

long probe_flac_input(int fd)
{
    flac_decoder d;
    return d.open(fd) ? counted_cd_bytes(d) : -1;
}

std::unique_ptr<input_source> open_flac_input(std::FILE* f, bool named, std::string_view taken, messages& m,
                                              long* cd_bytes)
{
    // The source takes charge of the stream before anything below can fail.
    auto source = std::make_unique<flac_source>(f, named);
    flac_decoder& d = source->decoder();
    if (!d.open(fileno(f), taken))
        end_on_fault(d.error());
    if (cd_bytes != nullptr)
        *cd_bytes = counted_cd_bytes(d);
    const flac_sample_layout& l = d.layout();
    if (l.cd_audio)
        return source;
    const pcm_classification verdict = classify_pcm(layout_of(l));
    if (verdict.verdict == pcm_verdict::refused) {
        // A refusal is no system failure, so errno must not add one to the message.
        errno = 0;
        error_exit(kind_stream, ("FLAC data can not be converted to CD audio: " + verdict.reason).c_str(), nullptr);
    }
    msg(m, "Converting %li Hz, %li bits, %li channel(s) to CD audio\n", static_cast<long>(l.sample_rate),
        static_cast<long>(d.metadata().info.bits_per_sample), static_cast<long>(l.channels));
    // The reference l points into the decoder that the source owns. Moving the pointer leaves that
    // object in place, so l holds whichever argument is evaluated first.
    return convert_to_cd_audio(std::move(source), layout_of(l));
}
