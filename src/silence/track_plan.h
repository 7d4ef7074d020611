#pragma once

#include <cstdint>
#include <vector>

#include "base/cd.h"
#include "base/gap_mode.h"
#include "silence/auto_threshold.h"
#include "silence/intervals.h"

/// What the user asked for when cutting a recording into tracks by its gaps.
struct track_request {
    unsigned threshold = 10;
    /// Choose the threshold from the input; `threshold` is then ignored.
    bool auto_threshold = false;
    unsigned delay = 30;
    gap_mode mode = gap_mode::append;
    /// Shortest track in sectors; 0: no limit.
    std::uint64_t mintrack = shortest_track_sectors;
    /// Shortest sound in sectors that stays a sound interval; 0: every one stays.
    std::uint64_t minsound = (sectors_per_second + 1) / 2;
    /// Exact number of tracks; 0: one per sound interval (after merging short ones).
    std::uint64_t tracks = 0;
};

/// The analysis behind a track list, as the plot shows it.
struct track_plan {
    /// The threshold the cuts come from (raised when more tracks were asked for).
    unsigned threshold = 0;
    bool threshold_auto = false;
    /// What the values show of the surface: found with the threshold, or for the plot.
    floor_estimate floor;
    /// The intervals the tracks are cut by: those of the detector, short sounds left out.
    std::vector<sound_interval> intervals;
    /// 0, the cuts, then the input's end in sectors (a partial last one counted).
    std::vector<std::uint64_t> cuts;
    std::uint64_t input_sectors = 0;
    /// With an exact number of tracks asked: the most gaps any threshold gave,
    /// and whether that was enough. Otherwise: the gaps cut at, and true.
    std::uint64_t gaps_found = 0;
    bool enough = true;
};

/// The track list for a recording. With an exact count and too few usable
/// gaps, the smallest higher threshold at which enough are usable; when no
/// threshold gives enough, the plan is the one with the most gaps.
track_plan plan_tracks(const kept_values& kept, const track_request& request);

/// A track of a plan as a description of the input image places it.
struct plan_track {
    /// Where the track begins: its cut.
    std::uint64_t cut = 0;
    /// Where its first sound interval starts (0 for a track without sound).
    std::uint64_t sound_start = 0;
    /// Where the gap before it starts, the end of the interval before; -1 for the first track.
    std::int64_t gap_start = -1;
};

/// The tracks of a plan made in `mode`, one for each cut but the input's end.
std::vector<plan_track> image_tracks(const track_plan& plan, gap_mode mode);
