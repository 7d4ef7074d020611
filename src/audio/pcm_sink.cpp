/*
 * Writes a track as plain samples through file_output, with a canonical header in front for wav
 * and zero padding behind for cdr. A wav header goes out before the audio, when the final length
 * may be unknown. On a seekable output it is a placeholder that finishing rewrites; elsewhere it
 * is final, and any length it gave is checked against the audio at the end. An interrupted wav
 * gets its header completed from what reached the file, with errors ignored.
 */
#include "audio/pcm_sink.h"

#include <unistd.h>

#include <cerrno>

#include "audio/wav_format.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/sample_order.h"

namespace {

void header_bytes(const wav_header& header, unsigned char (&bytes)[canonical_wav_header_bytes])
{
    wav_header_bytes(header, machine_little ? 1 : 0, bytes);
}

class pcm_sink final : public track_sink {
public:
    // The message stream is kept by reference and must outlive the sink, while the settings are
    // copied.
    pcm_sink(const sink_settings& settings, messages& m) : settings_(settings), m_(m) {}
    ~pcm_sink() override
    {
        if (out_.stream != nullptr)
            close_file_output_quietly(out_);
    }
    pcm_sink(const pcm_sink&) = delete;
    pcm_sink& operator=(const pcm_sink&) = delete;

    void open(const track_opening& track)
    {
        open_file_output(out_, track.name, track.input, settings_.noclobber, m_);
        if (settings_.format == fmt_wav)
            claimed_ = start_wav_track(out_, track.known_bytes, m_);
    }

    void write(const void* data, std::size_t count) override { write_file_output(out_, data, count); }

    void finish() override
    {
        if (settings_.format == fmt_cdr) {
            // A track of cdr is whole sectors: a partial last one is padded.
            static const unsigned char zeros[sector_bytes] = {};
            // With sectors of 2,352 bytes, a track of 5,000 ends 296 bytes into its third sector
            // and gets 2,056 zeros. An empty track gets none.
            const long r = out_.bytes % sector_bytes;
            if (r != 0) {
                write_file_output(out_, zeros, static_cast<std::size_t>(sector_bytes - r));
                msg(m_, "cdr: padding %li bytes\n", sector_bytes - r);
            }
        }
        if (settings_.format == fmt_wav && out_.seekable)
            finish_wav_track(out_, m_);
        const long audio = audio_bytes();
        close_file_output(out_);
        // Only a wav on an output that cannot seek can have a claim; the other tracks carry -1 and
        // pass. The file is closed first, so the audio is out even when this ends the run.
        check_claimed_length(claimed_, audio);
    }

    void abandon(bool interrupted) override
    {
        // A stream already closed is null, so abandoning after finish touches nothing.
        if (interrupted && out_.stream != nullptr && settings_.format == fmt_wav && out_.seekable)
            complete_wav_header_quietly(out_);
        close_file_output_quietly(out_);
    }

    long bytes() const override { return out_.bytes; }
    long header_bytes() const override { return settings_.format == fmt_wav ? canonical_wav_header_bytes : 0; }

private:
    sink_settings settings_;
    messages& m_;
    file_output out_;
    long claimed_ = -1;  // the audio a header on a pipe gives
};

}  // namespace

long start_wav_track(file_output& out, long known_bytes, messages& m)
{
    // A placeholder to rewrite at the end; where the output cannot seek, the
    // one header it gets, with the sizes known now or the streaming sizes.
    wav_header header;
    long claimed = -1;
    if (out.seekable) {
        make_wav_header(header, 0);
    } else if (known_bytes < 0) {
        make_wav_header(header, wav_size_unknown);
        msg(m, "Output cannot seek: wav header sizes set to 4294967295\n");
    } else if (!make_wav_header(header, static_cast<unsigned long>(known_bytes))) {
        msg(m, "Track too long for a wav header: sizes set to 4294967295\n");
    } else {
        // Only here does the header state a real length, so only here is there a claim to check.
        claimed = known_bytes;
    }
    unsigned char bytes[canonical_wav_header_bytes];
    header_bytes(header, bytes);
    put_file_output(out, bytes, sizeof bytes);
    // put_file_output leaves the count alone, so the header is added here: a fresh output goes
    // from 0 to 44, and one that already counts its header is not charged twice.
    if (out.bytes < canonical_wav_header_bytes)
        out.bytes = canonical_wav_header_bytes;
    return claimed;
}

void finish_wav_track(file_output& out, messages& m)
{
    wav_header header;
    // The count includes the header: 1,044 bytes written mean 1,000 bytes of audio.
    if (!make_wav_header(header, static_cast<unsigned long>(out.bytes - canonical_wav_header_bytes)))
        msg(m, "Track too long for a wav header: sizes set to 4294967295\n");
    // Over the header at the start of this run's output, then back to the end.
    if (!seek_file_output(out, out.base))
        error_exit(kind_stream, "for writing wav format output must be seekable", nullptr);
    unsigned char bytes[canonical_wav_header_bytes];
    header_bytes(header, bytes);
    put_file_output(out, bytes, sizeof bytes);
    // Seeking flushes first, which puts the queued header at the base before the position moves.
    // With a base of 100 and 1,044 bytes written, the output returns to 1,144.
    if (!seek_file_output(out, out.base + out.bytes))
        error_exit(kind_stream, "for writing wav format output must be seekable", nullptr);
}

void complete_wav_header_quietly(file_output& out)
{
    const long end = flush_file_output_quietly(out);
    // Measured from where the file really stands, not from the bytes queued, as some may have
    // failed to go out. An end of 10,044 with base 0 gives 10,000 bytes of audio; a negative
    // result means the header itself is incomplete, and nothing is rewritten.
    const long data = end - out.base - static_cast<long>(canonical_wav_header_bytes);
    if (end < 0 || data < 0)
        return;
    wav_header header;
    make_wav_header(header, static_cast<unsigned long>(data));
    unsigned char bytes[canonical_wav_header_bytes];
    header_bytes(header, bytes);
    // In place, without moving the output: nothing else is written after it.
    if (pwrite(fileno(out.stream), bytes, sizeof bytes, static_cast<off_t>(out.base)) < 0)
        return;
}

std::unique_ptr<track_sink> open_pcm_sink(const sink_settings& settings, const track_opening& track, messages& m)
{
    auto sink = std::make_unique<pcm_sink>(settings, m);
    sink->open(track);
    return sink;
}
