#pragma once

#include <cstdint>
#include <vector>

#include "silence/detector.h"
#include "silence/intervals.h"

/// The fewest sound sectors in a row that count as a sound of their own:
/// 40 ms. A click fills one sector, two where it straddles them.
inline constexpr std::uint64_t lasting_sound = 3;

/// A quiet sound: the input holds sound 20 dB above its loudest sector.
inline constexpr double quiet_below_loudest = 10;
/// A faint sound: quiet, and its loudest sector within 2 dB of the threshold.
inline constexpr double faint_margin = 1.2589;

/// The values as the tracks of a recording see them, crackle taken out: a
/// quiet sector counts at the level that it and its neighbours hold for
/// lasting_sound sectors in a row (the largest least value of the runs of
/// that length around it), so a click between sectors of surface noise
/// counts as surface noise; louder sectors keep their values.
kept_values lasting_values(const kept_values& kept);

/// The intervals of `lasting` (the lasting_values of an input) at `threshold`
/// as the tracks of a recording see them: the stray sounds become part of
/// the gap they lie in (the silence before the first interval and after the
/// last counts as a gap). Within an interval, sound is what lasts: its first
/// and last sound sectors are those of its first and last run of
/// lasting_sound sound sectors, so a loud click just before or after a song
/// leaves the song's cut alone. An interval is stray when it lasts fewer
/// than `minsound` sectors from its first sound sector to its last (a thump,
/// a cough) or when it is faint (the noise of a gap that just reaches the
/// threshold, beside songs far above it). Each interval that stays starts
/// and ends as the detector would start and end it with the stray sounds
/// silent.
std::vector<sound_interval> without_stray_sounds(const std::vector<sound_interval>& intervals,
                                                 const kept_values& lasting, unsigned threshold, unsigned delay,
                                                 std::uint64_t minsound);
