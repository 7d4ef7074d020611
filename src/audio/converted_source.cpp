#include "audio/converted_source.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "audio/blocks.h"
#include "base/error.h"
#include "base/messages.h"
#include "convert/pcm_converter.h"

namespace {

// Source frames a read: the converter's own block, and never more audio
// waiting than a few of them make, even from 8000 Hz.
constexpr std::size_t frames_per_read = 4096;
constexpr std::size_t min_block_use = 32 * 1024;

[[noreturn]] void conversion_failed(const std::string& why)
{
    errno = 0;
    error_exit(kind_internal, "converting to CD audio: ", why.c_str());
}

class converted_source final : public input_source {
public:
    converted_source(std::unique_ptr<input_source> samples, const pcm_layout& layout) : in_(std::move(samples))
    {
        const std::string failed = start_pcm_converter(converter_, layout);
        if (!failed.empty())
            conversion_failed(failed);
        // Reads of a few converter blocks: the rest of the I/O block stays untouched.
        // A page more than one read, so that reads can end on a page of the file.
        const std::size_t use = read_bytes() + 4096;
        limit_block_use(use < min_block_use ? min_block_use : use);
    }

    unsigned char* read(std::size_t count, std::size_t& got) override
    {
        if (ready_.size() - handed_ < count)
            fill(count);
        std::size_t n = ready_.size() - handed_;
        n = n < count ? n : count;
        auto* at = reinterpret_cast<unsigned char*>(ready_.data() + handed_);
        handed_ += n;
        bytes_ += static_cast<long>(n);
        ended_ = n < count;
        got = n;
        return at;
    }

    bool at_end() const override { return ended_; }
    long bytes_read() const override { return bytes_; }
    bool little() const override { return true; }
    bool cd_audio_on_disk() const override { return in_->cd_audio_on_disk(); }
    // The converted audio lies in no file.
    bool hand_to_kernel() override { return false; }
    int descriptor() const override { return in_->descriptor(); }

    void report_end(messages& m) override
    {
        in_->report_end(m);
        if (saturated_samples(converter_) > 0)
            msg(m, "Saturated %li samples in the conversion\n", static_cast<long>(saturated_samples(converter_)));
        if (nan_samples(converter_) > 0)
            msg(m, "Replaced %li NaN samples by silence in the conversion\n",
                static_cast<long>(nan_samples(converter_)));
    }

    void close() override { in_->close(); }

private:
    std::size_t read_bytes() const { return frames_per_read * converter_.layout.block_align; }

    // Reads and converts the input until `count` bytes are ready or it has ended.
    void fill(std::size_t count)
    {
        // What is left of the last read moves to the front; it is less than a chunk.
        if (handed_ > 0) {
            ready_.erase(0, handed_);
            handed_ = 0;
        }
        const std::size_t want = read_bytes();
        while (ready_.size() < count && !finished_) {
            std::size_t got = 0;
            const unsigned char* samples = in_->read(want, got);
            std::string failed = feed_pcm_converter(
                converter_, std::string_view(reinterpret_cast<const char*>(samples), got), ready_);
            if (failed.empty() && got < want) {
                failed = finish_pcm_converter(converter_, ready_);
                finished_ = true;
            }
            if (!failed.empty())
                conversion_failed(failed);
        }
    }

    std::unique_ptr<input_source> in_;
    pcm_converter converter_;
    std::string ready_;       // converted audio not yet handed out
    std::size_t handed_ = 0;  // bytes of `ready_` already handed out
    bool finished_ = false;   // the input has ended and all of it is in `ready_`
    bool ended_ = false;      // a read came short: nothing more to come
    long bytes_ = 0;          // CD audio handed out
};

}  // namespace

std::unique_ptr<input_source> convert_to_cd_audio(std::unique_ptr<input_source> samples, const pcm_layout& layout)
{
    return std::make_unique<converted_source>(std::move(samples), layout);
}
