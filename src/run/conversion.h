#pragma once

/// Copies the settings, opens the input, runs the sector loop and prints the totals.
void run_conversion();
/// Reads the input one sector at a time until its end.
void sector_loop();
