#include "audio/source_sequence.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/sources.h"
#include "base/cd.h"
#include "base/error.h"
#include "base/messages.h"

namespace {

constexpr const char* error_prefix = "tracksaw: error: ";

// The two bytes of each whole sample of `n` bytes exchanged, in place.
void turn_samples(unsigned char* p, std::size_t n)
{
    for (std::size_t i = 0; i + 1 < n; i += 2)
        std::swap(p[i], p[i + 1]);
}

class source_sequence final : public input_source {
public:
    source_sequence(const std::vector<input_spec>& inputs, messages& m) : inputs_(inputs), m_(m)
    {
        open_next();
        little_ = current_->little();
    }

    unsigned char* read(std::size_t count, std::size_t& got) override
    {
        unsigned char* p = read_member(count, got);
        if (got == count || last())
            return p;
        // A read across the end of an input: its bytes and the next one's,
        // side by side in one chunk of the sequence's own.
        joined_.assign(p, p + got);
        while (joined_.size() < count && !last()) {
            // An input that ends in part of a frame would shift the frames of
            // all that follow: that part is dropped, as at the end of the stream.
            const auto part = static_cast<std::size_t>(current_->bytes_read() % frame_bytes);
            if (part != 0) {
                msg(m_, "Can only process data in multiples of 4 bytes, truncating %i bytes.\n",
                    static_cast<int>(part));
                joined_.resize(joined_.size() - std::min(part, joined_.size()));
            }
            finish_member(static_cast<long>(part));
            open_next();
            std::size_t more = 0;
            const unsigned char* q = read_member(count - joined_.size(), more);
            joined_.insert(joined_.end(), q, q + more);
        }
        got = joined_.size();
        return joined_.data();
    }

    bool at_end() const override { return last() && current_->at_end(); }
    long bytes_read() const override { return done_ + current_->bytes_read(); }
    bool little() const override { return little_; }
    // Many files: no sheet points into one of them, no kernel copies from it.
    bool cd_audio_on_disk() const override { return false; }
    bool hand_to_kernel() override { return false; }
    int descriptor() const override { return current_ != nullptr ? current_->descriptor() : -1; }
    void report_end(messages& m) override { current_->report_end(m); }
    void close() override { current_->close(); }

private:
    bool last() const { return next_ == inputs_.size(); }

    unsigned char* read_member(std::size_t count, std::size_t& got)
    {
        unsigned char* p = current_->read(count, got);
        if (current_->little() != little_)
            turn_samples(p, got);
        return p;
    }

    void finish_member(long dropped)
    {
        current_->report_end(m_);
        done_ += current_->bytes_read() - dropped;
        current_->close();
        current_.reset();
    }

    // Standard input and a pipe are first read here, when their turn comes.
    void open_next()
    {
        try {
            current_ = open_input_source(inputs_[next_], m_);
        } catch (fatal_exit& e) {
            name_the_input(e, inputs_[next_]);
            throw;
        }
        ++next_;
    }

    const std::vector<input_spec>& inputs_;
    messages& m_;
    std::unique_ptr<input_source> current_;
    std::size_t next_ = 0;  // the input opened after the current one
    long done_ = 0;         // CD audio of the inputs closed
    bool little_ = true;
    std::vector<unsigned char> joined_;
};

}  // namespace

const char* shown_input(const input_spec& in)
{
    return in.named ? in.name.c_str() : "(stdin)";
}

void name_the_input(fatal_exit& e, const input_spec& in)
{
    if (e.signal != 0 || e.kind != kind_stream || e.lines.rfind(error_prefix, 0) != 0 ||
        e.lines.compare(std::strlen(error_prefix), 13, "opening file ") == 0)
        return;
    e.lines.insert(std::strlen(error_prefix), "input " + std::string(shown_input(in)) + ": ");
}

long probe_sequence_size(const std::vector<input_spec>& inputs, messages& m)
{
    long total = 0;
    for (const input_spec& in : inputs) {
        const long size = probe_input_size(in, m);
        if (size < 0)
            return -1;
        total += size;
    }
    return total;
}

std::unique_ptr<input_source> open_source_sequence(const std::vector<input_spec>& inputs, messages& m)
{
    if (inputs.size() == 1)
        return open_input_source(inputs.front(), m);
    return std::make_unique<source_sequence>(inputs, m);
}
