#pragma once

// The sums of the tracks a run writes (--checksums), and the rip log they are
// checked against (--verify): the log read before anything is written, each
// track's sums taken as its samples are written, the lines after each track
// and after the last.

#include <cstddef>
#include <string>

#include "run/run_context.h"

/// Before anything is written: refuses --checksums with a silence mode; under
/// --verify reads the log (kind 3 when it cannot be read, 2 when it is no
/// rip log) and refuses one that holds another number of tracks than the run
/// cuts (a cue sheet's track 0 not counted).
void load_rip_log(run_context& ctx);

/// Track `number` opens, one of the disc's unless it is a cue sheet's track
/// 0: the disc's first when no other one came before it.
void start_track_sums(run_context& ctx, int number, bool disc_track);
/// What the run writes to the track, in the output's byte order: its audio
/// and its silence (a cdr track's padding is the format's, not the track's).
void add_track_samples(run_context& ctx, const void* samples, std::size_t bytes);
/// After the track's "Wrote bytes" line: its sums and, under --verify, how
/// they compare with the log's. `last`: no track follows in this run.
void end_track_sums(run_context& ctx, bool last);
/// The same lines, returned instead of written: for a track whose "Wrote
/// bytes" line comes later, from the job that encodes it. Empty without --checksums.
std::string end_track_sums_lines(run_context& ctx, bool last);

/// After the last track: the disc's IDs when the tracks make one (a cue
/// sheet, or two tracks or more), from the sheet and the image's `cd_bytes`
/// or from the tracks laid end to end.
void print_disc_ids(run_context& ctx, long cd_bytes);
/// At the very end under --verify: a run whose sums differ from the log's, or
/// that wrote fewer tracks than the log has, ends with kind 6.
void end_rip_check(const run_context& ctx);
