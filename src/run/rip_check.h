#pragma once

// The sums of the tracks a run writes (--checksums), and the rip log they are
// checked against (--verify): the log read before anything is written, each
// track's sums taken as its samples are written, the lines after each track
// and after the last.

#include <cstddef>
#include <string>
#include <vector>

#include "base/settings.h"
#include "checksum/checksum_stream.h"
#include "checksum/rip_log.h"
#include "run/layout_state.h"

struct rip_check_state {
    checksum_stream stream;
    bool in_track = false;
    int track_number = 0;
    bool disc_track = false;  // not a cue sheet's track 0
    /// The run's tracks that are the disc's so far (not a cue sheet's track 0).
    int disc_tracks = 0;
    std::vector<long> disc_sectors;  // the length of each as written, a partial sector counted
    long track_bytes = 0;            // samples of the track in progress
    std::vector<logged_track> log;   // under --verify
    long compared = 0;
    long differing = 0;
};

/// The one run's.
extern rip_check_state rip_check;

/// Before anything is written: refuses --checksums with a silence mode; under
/// --verify reads the log (kind 3 when it cannot be read, 2 when it is no
/// rip log) and refuses one that holds another number of tracks than the run
/// cuts (a cue sheet's track 0 not counted).
void load_rip_log(const settings_record& s, const layout_state& l);

/// Track `number` opens, one of the disc's unless it is a cue sheet's track
/// 0: the disc's first when no other one came before it.
void start_track_sums(const settings_record& s, int number, bool disc_track);
/// Samples written to the track, in the output's byte order: audio, silence, padding.
void add_track_samples(const settings_record& s, const void* samples, std::size_t bytes);
/// After the track's "Wrote bytes" line: its sums and, under --verify, how
/// they compare with the log's. `last`: no track follows in this run.
void end_track_sums(const settings_record& s, bool last);

/// After the last track: the disc's IDs when the tracks make one (a cue
/// sheet, or two tracks or more), from the sheet and the image's `cd_bytes`
/// or from the tracks laid end to end.
void print_disc_ids(const settings_record& s, const layout_state& l, long cd_bytes);
/// At the very end under --verify: a run whose sums differ from the log's, or
/// that wrote fewer tracks than the log has, ends with kind 6.
void end_rip_check(const settings_record& s);
