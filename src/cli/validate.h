#pragma once

#include "run/run_context.h"

/// Tests the settings in their fixed order, probes the input size, makes the
/// cut numbers numbers and serves the help, usage and version requests
/// (which end the program).
void validate_settings(run_context& ctx);
