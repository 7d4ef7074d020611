#pragma once

// What one run of the program knows, made by the driver and passed down: the
// settings as validated, the message stream, where error lines go, the
// input's size, and the CD layout of a cue sheet and of the tracks written.

#include <cstdio>
#include <limits>
#include <memory>

#include "audio/sources.h"
#include "base/messages.h"
#include "base/settings.h"
#include "run/layout_state.h"
#include "run/rip_check_state.h"

struct run_context {
    settings_record settings;
    messages msgs;
    /// Where error lines go: standard error, or another stream or none when
    /// standard error is an input.
    std::FILE* errors = stderr;
    /// Bytes of CD audio the input holds, -1: unknown. A run that holds back
    /// a fade-out learns it at the input's end.
    long insize = -1;
    /// The input, when it is a stream opened before the run to be sized.
    std::unique_ptr<held_input> held;
    layout_state layout;
    rip_check_state checks;
};

/// The sector of the run's cut number `i` (0 for the first), as the input's
/// size resolves it.
long cut_number(const run_context& ctx, int i);

/// Where a track that ends at cut number `i` ends: cut_number, but for the
/// input's end (the last cut number 0) of an input of unknown size
/// no_track_end, so that the track takes every byte the input has.
long track_end(const run_context& ctx, int i);
inline constexpr long no_track_end = std::numeric_limits<long>::max();
