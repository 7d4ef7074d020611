#pragma once

#include "base/cd.h"

/// 1 when the chunk just read belongs to a track. Opens and closes tracks and
/// arms the fade counters on the way. Called once per chunk.
int cut_control();
/// Opens track n: the output, a placeholder wav header, the start silence.
void open_track(int n);
/// Finishes and closes the open track, if any, and prints its statistics;
/// `last`: no track follows in this run.
void close_track(bool last);
/// After an interrupt: the open wav track's header gets the sizes of what
/// was written, so that it reads whole. A write error leaves it as it is.
void leave_interrupted_track();

struct settings_record;

/// The longest fade-out a run holds back in memory while it cannot know
/// where the input ends.
inline constexpr long longest_held_fadeout = 10 * bytes_per_second;

/// True when a track fades out where an input of unknown size ends.
bool fadeout_needs_ring(const settings_record& s, long insize);
