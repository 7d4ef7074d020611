#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a FLAC stream's STREAMINFO block says.
struct flac_stream_info {
    unsigned sample_rate = 0;
    unsigned channels = 0;
    unsigned bits_per_sample = 0;
    /// Samples a channel holds; 0 where the encoder did not know.
    std::uint64_t total_samples = 0;
    /// All zero where the encoder did not compute it.
    std::array<unsigned char, 16> md5{};
    unsigned min_blocksize = 0;
    unsigned max_blocksize = 0;
    /// Bytes of the largest frame; 0 where not known.
    unsigned max_framesize = 0;
};

/// A CUESHEET block's index point: an offset in samples from its track's start.
struct flac_cue_index {
    std::uint64_t offset = 0;
    unsigned number = 0;
};

struct flac_cue_track {
    /// In samples from the start of the stream.
    std::uint64_t offset = 0;
    /// 1 to 99, or 170 for the lead-out, whose offset is the stream's length.
    unsigned number = 0;
    std::string isrc;
    bool audio = true;
    bool pre_emphasis = false;
    std::vector<flac_cue_index> indices;
};

/// A CUESHEET metadata block, as `flac --cuesheet` writes it.
struct flac_cue_sheet {
    std::string catalog;
    std::uint64_t lead_in = 0;
    bool is_cd = false;
    std::vector<flac_cue_track> tracks;
};

/// The metadata a FLAC stream carries before its audio.
struct flac_metadata {
    flac_stream_info info;
    std::string vendor;
    /// Vorbis comments as stored, NAME=value.
    std::vector<std::string> comments;
    std::optional<flac_cue_sheet> cue_sheet;
};

/// The lead-out's track number in a CUESHEET block of a CD.
inline constexpr unsigned flac_lead_out_track = 170;

/// The value of the first comment named `name` (without regard to case), or
/// nothing where there is none.
std::optional<std::string> flac_comment(const std::vector<std::string>& comments, std::string_view name);

/// Whether NAME=value can be stored as a Vorbis comment: a name of printable
/// ASCII but '=', not empty, and a value of valid UTF-8. Returns "" or why not.
std::string flac_comment_fault(std::string_view name, std::string_view value);
