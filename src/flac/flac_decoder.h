#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "flac/flac_metadata.h"

/// How the decoder hands out its samples: interleaved, little endian, each
/// in the narrowest of 8 (unsigned, as in wav), 16, 24 or 32 bits (signed)
/// that holds it, shifted to the top. Stereo at 44100 Hz in 16 bits (9 to
/// 16 of them) is CD audio as it stands.
struct flac_sample_layout {
    unsigned channels = 0;
    unsigned sample_rate = 0;
    unsigned container_bits = 0;
    bool cd_audio = false;
    unsigned frame_bytes() const { return channels * container_bits / 8; }
};

enum class flac_fault {
    none,
    not_flac,      // no "fLaC" at the start
    damaged,       // lost sync, a bad frame, a frame unlike its STREAMINFO, or more samples than it says
    md5_mismatch,  // the whole stream decoded, but not to the audio its MD5 says
    read_error,    // the system's, in `system_error`
    memory,
};

struct flac_error {
    flac_fault fault = flac_fault::none;
    /// Where the damage begins: the first sample not handed out as it should be.
    std::uint64_t sample = 0;
    int system_error = 0;
};

/// The line that says what went wrong, without the system's text.
std::string flac_error_text(const flac_error& error);

/// Decodes one FLAC stream from a file descriptor, with libFLAC. Nothing is
/// passed on that the stream does not hold as it should: after damage the
/// reads end and error() says where.
class flac_decoder {
public:
    flac_decoder();
    ~flac_decoder();
    flac_decoder(const flac_decoder&) = delete;
    flac_decoder& operator=(const flac_decoder&) = delete;

    /// Reads the metadata from `fd`, whose first bytes, already read from it,
    /// are `prefix` (those of "fLaC" a format test took, say). The descriptor
    /// stays the caller's; a regular file's offset is left where it is, so
    /// decoders in several threads may share it. False when the stream can
    /// not be decoded: error().
    bool open(int fd, std::string_view prefix = {});

    const flac_metadata& metadata() const;
    const flac_sample_layout& layout() const;

    /// The next `count` bytes of samples, in place and writable until the next
    /// call; fewer (`got`) only at the end of the stream or on an error.
    unsigned char* read(std::size_t count, std::size_t& got);

    /// Moves to `sample`, on a descriptor that can seek and a stream whose
    /// length is known and above it. False where it can not: nothing moved,
    /// unless error() says the stream is damaged there.
    bool seek(std::uint64_t sample);

    /// The sample the next read begins with.
    std::uint64_t position() const;
    /// True once a read has met the end of the stream.
    bool at_end() const;
    /// True when the stream ended before the samples its STREAMINFO counts.
    bool ended_short() const;

    /// Ends the decoding. Where the whole stream was read from its start, the
    /// MD5 of its audio is checked against STREAMINFO's. False on any error.
    bool finish();

    const flac_error& error() const;

    struct state;

private:
    std::unique_ptr<state> s_;
};

/// True when `bytes` begin as a FLAC stream does.
bool starts_as_flac(std::string_view bytes);
