#pragma once

struct settings_record;

/// Refuses the FLAC options without FLAC tracks, and a --tag that is not
/// NAME=VALUE as a Vorbis comment holds it.
void check_flac_settings(const settings_record& s);
