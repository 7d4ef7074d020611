/*
 * Encodes a track of CD audio as FLAC straight onto a descriptor of its own, past the queue that
 * file_output writes through. Opening hands the encoder the level, the tags and the expected
 * sample count, and writes then feed it until the track is either finished or abandoned. Both
 * endings set fd_ to -1, so the destructor abandons only a track that neither has ended.
 */
#include "audio/flac_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "audio/file_output.h"
#include "base/cd.h"
#include "base/error.h"
#include "flac/flac_encoder.h"

namespace {

class flac_sink final : public track_sink {
public:
    explicit flac_sink(bool named) : named_(named) {}
    ~flac_sink() override
    {
        if (fd_ >= 0)
            abandon(false);
    }
    flac_sink(const flac_sink&) = delete;
    flac_sink& operator=(const flac_sink&) = delete;

    void open(const sink_settings& settings, const track_opening& track, messages& m)
    {
        fd_ = open_own_output(track.name, track.input, settings.noclobber, m);
        flac_encoding e;
        e.level = settings.flac_level;
        // A partial frame is dropped: 1,000,002 bytes count as 250,000 frames of 4 bytes. A length
        // of 0 or less goes in as 0, which STREAMINFO reads as unknown.
        e.total_samples = track.known_bytes > 0 ? static_cast<std::uint64_t>(track.known_bytes / frame_bytes) : 0;
        e.comments = track.tags;
        if (!encoder_.open(fd_, e))
            failed();
        // Only a count that cannot be corrected later is held against the audio; otherwise
        // claimed_ stays -1 and the check in finish passes.
        if (!encoder_.seekable() && e.total_samples > 0)
            claimed_ = static_cast<long>(e.total_samples) * frame_bytes;
    }

    void write(const void* data, std::size_t count) override
    {
        if (!encoder_.write(static_cast<const unsigned char*>(data), count))
            failed();
    }

    void finish() override
    {
        const bool done = encoder_.finish();
        const int fd = fd_;
        // Cleared before any exit below, so that the destructor does not end the encoder or close
        // the descriptor again.
        fd_ = -1;
        if (!done) {
            close_quietly(fd);
            failed();
        }
        errno = 0;
        // Standard output too: nothing else is written to it once its track is done.
        if ((named_ ? ::close(fd) : std::fclose(stdout)) != 0)
            error_exit(kind_stream, "closing file", nullptr);
        // Checked after the close, so what came is already written when a wrong length ends the
        // run.
        check_claimed_length(claimed_, audio_bytes());
    }

    void abandon(bool interrupted) override
    {
        // An interrupted track is completed as far as it got: a shorter FLAC
        // file that reads whole.
        if (interrupted)
            encoder_.finish();
        else
            encoder_.abandon();
        close_quietly(fd_);
        fd_ = -1;
    }

    long bytes() const override { return static_cast<long>(encoder_.stream_bytes()); }
    long header_bytes() const override { return 0; }
    long audio_bytes() const override { return static_cast<long>(encoder_.samples_written()) * frame_bytes; }

private:
    [[noreturn]] void failed()
    {
        // A system error is reported as a stream failure; 0 leaves the encoder's own text,
        // reported as internal.
        errno = encoder_.system_error();
        if (errno != 0)
            error_exit(kind_stream, "writing ", nullptr);
        error_exit(kind_internal, encoder_.error().c_str(), nullptr);
    }

    void close_quietly(int fd) const
    {
        if (fd >= 0 && named_)
            ::close(fd);
    }

    bool named_;
    int fd_ = -1;
    flac_encoder encoder_;
    long claimed_ = -1;  // the audio a STREAMINFO on a pipe gives
};

}  // namespace

std::unique_ptr<track_sink> open_flac_sink(const sink_settings& settings, const track_opening& track, messages& m)
{
    auto sink = std::make_unique<flac_sink>(!track.name.empty());
    sink->open(settings, track, m);
    return sink;
}
