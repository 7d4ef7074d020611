#pragma once

/// Refuses the silence-track and plot options where they cannot take effect.
void check_silence_settings();
