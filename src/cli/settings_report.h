#pragma once

#include "run/run_context.h"

/// The sixteen-line report of the settings in effect, on the message stream.
void print_settings(run_context& ctx);
