#pragma once

#include <cstdint>
#include <vector>

#include "base/cd.h"
#include "base/gap_mode.h"
#include "silence/intervals.h"

/// A place where the input may be cut: where in its gap the cut goes, and the
/// gap's length in silent sectors.
struct track_gap {
    std::uint64_t cut = 0;
    std::uint64_t length = 0;
};

/// Silent sectors between the last sound sector of `before` and the first of `after`.
std::uint64_t gap_length(const sound_interval& before, const sound_interval& after);

/// The most an append cut lies before the first sound of its track: 37
/// sectors, just under half a second.
inline constexpr std::uint64_t append_lead = sectors_per_second / 2;

/// The cut in the gap between two consecutive intervals: append at the start
/// of `after`, but at most append_lead before its first sound; prepend at the
/// end of `before`; middle halfway between their sounds.
std::uint64_t gap_cut(const sound_interval& before, const sound_interval& after, gap_mode mode);

/// The gaps between consecutive intervals, in input order.
std::vector<track_gap> gaps_between(const std::vector<sound_interval>& intervals, gap_mode mode);

/// The cut list that makes one track of each piece between gaps: 0, each gap's
/// cut, then the input's end. A gap whose cut does not lie strictly after the
/// one before it and before the end is left out, so the tracks are never empty.
std::vector<std::uint64_t> cuts_at_gaps(const std::vector<track_gap>& gaps, std::uint64_t input_sectors);

/// As cuts_at_gaps, then gaps are given up while a track is shorter than
/// `mintrack` sectors (0: none): the shortest track first (the earlier of
/// equal ones) merges across its shorter bounding gap (the earlier of equal ones).
std::vector<std::uint64_t> cuts_with_min_length(const std::vector<track_gap>& gaps,
                                                std::uint64_t input_sectors, std::uint64_t mintrack);

/// Cuts for an exact number of tracks, or the number of gaps that could be used.
struct counted_cuts {
    std::vector<std::uint64_t> cuts;
    /// Gaps taken; fewer than tracks - 1 when the count could not be met.
    std::uint64_t gaps_found = 0;
    bool enough = false;
};

/// Takes gaps longest first (the earlier of equal ones), each skipped when it
/// would leave a track shorter than `mintrack`, until tracks - 1 are taken.
/// A count of 0 or 1 asks for the input as one track.
counted_cuts cuts_for_track_count(const std::vector<track_gap>& gaps, std::uint64_t input_sectors,
                                  std::uint64_t mintrack, std::uint64_t tracks);
