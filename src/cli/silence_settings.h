#pragma once

struct settings_record;

/// Refuses the silence-track and plot options where they cannot take effect.
void check_silence_settings(const settings_record& s);

/// Takes the argument of --silencethresh: auto, a level in dB, or a number
/// in the duration syntax counted in sectors.
void read_silence_threshold(settings_record& s, const char* arg);
