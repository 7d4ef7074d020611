#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int flac_lowest_level = 0;
inline constexpr int flac_highest_level = 8;
inline constexpr int flac_default_level = 5;

/// How a stream of CD audio is encoded.
struct flac_encoding {
    /// 0 (fastest) to 8 (smallest), as the presets of libFLAC.
    int level = flac_default_level;
    /// Samples a channel will hold, 0 where not known. Goes into STREAMINFO
    /// up front, which is all a pipe gets; a file's is rewritten at the end.
    std::uint64_t total_samples = 0;
    /// Vorbis comments, NAME=value, in this order.
    std::vector<std::string> comments;
    /// Bytes of padding after the tags, for editing them later in place.
    unsigned padding = 8192;
};

/// Encodes CD audio into a FLAC stream on a file descriptor, with libFLAC.
/// On a file that can seek, STREAMINFO (length, MD5) and a SEEKTABLE (a
/// point every 10 seconds, where the length is known) are filled in at the end.
class flac_encoder {
public:
    flac_encoder();
    ~flac_encoder();
    flac_encoder(const flac_encoder&) = delete;
    flac_encoder& operator=(const flac_encoder&) = delete;

    /// Writes the metadata to `fd`, from where it stands; the descriptor stays
    /// the caller's. False on a fault: error().
    bool open(int fd, const flac_encoding& encoding);
    /// CD audio: 16-bit little-endian stereo, whole frames.
    bool write(const unsigned char* samples, std::size_t bytes);
    /// Encodes what is left and completes the metadata where the file can seek.
    bool finish();
    /// Stops where it is; nothing more is written.
    void abandon();

    /// True where the output can seek and its metadata is completed at the end.
    bool seekable() const;
    /// Bytes of the stream so far.
    std::uint64_t stream_bytes() const;
    /// Samples a channel holds so far.
    std::uint64_t samples_written() const;

    /// "" or what failed; `system_error()` the system's error number, where one.
    const std::string& error() const;
    int system_error() const;

    struct state;

private:
    std::unique_ptr<state> s_;
};
