#pragma once

#include "base/settings.h"
#include "run/cut_control.h"
#include "silence/detector.h"
#include "silence/report.h"

/// Sets the detector up for what the run's silence mode needs of the whole
/// input: every chunk's value kept (room for an input of `insize` bytes),
/// and the text held back until the end where the threshold is found from
/// the input or the tracks are planned.
void start_silence_analysis(const settings_record& s, silence_detector& det, long insize);

/// After the last chunk: chooses the threshold, writes the text held back or
/// the cut numbers of the tracks, and the plot. A track count that cannot be
/// met ends the run after the plot, before any cut number. `cd_bytes`: the
/// CD audio the detector was given, after any conversion.
void finish_silence_analysis(track_control& t, const silence_detector& detector, silence_report& report,
                             long cd_bytes);
