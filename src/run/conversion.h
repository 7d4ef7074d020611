#pragma once

#include "run/run_context.h"

/// Opens the input, runs the sector loop to its end, writing the tracks, and
/// prints the totals. A failure writes its error lines, leaves the open track
/// as it stands and goes on to the entry point.
void run_conversion(run_context& ctx);
