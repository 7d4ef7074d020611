#pragma once

/// Copies the settings, opens the input, runs the sector loop to the input's
/// end and prints the totals.
void run_conversion();
