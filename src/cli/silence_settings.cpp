/*
 * Reads the silence threshold from its argument and refuses silence options that do not fit
 * together. The checks count on parse_options having set silencecuts for --silenceinfo and
 * --silencetracks, so they must run after it.
 */
#include "cli/silence_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/durations.h"
#include "base/error.h"
#include "base/settings.h"
#include "silence/levels.h"

namespace {

[[noreturn]] void refuse(const std::string& text)
{
    error_exit(kind_usage, text.c_str(), nullptr);
}

}  // namespace

void read_silence_threshold(settings_record& s, const char* arg)
{
    s.silencethresh_auto = std::strcmp(arg, "auto") == 0 ? 1 : 0;
    // Cleared first, so that a later "auto" or plain number replaces an earlier dB level.
    s.silencethresh_in_db = 0;
    if (s.silencethresh_auto)
        return;
    const db_threshold level = read_db_threshold(arg);
    if (!level.in_db) {
        // The division drops a partial sector. The range of 0 to 65535 is checked later, in
        // validate_settings.
        s.silencethresh = parse_level(arg) / sector_bytes;
        return;
    }
    if (!level.well_formed)
        error_exit(kind_usage, "number/unit syntax: ", arg);
    // Exactly 0 dB is still accepted.
    if (level.db > 0)
        error_exit(kind_usage, "silence threshold above 0 dB: ", arg);
    s.silencethresh = level.value;
    s.silencethresh_in_db = 1;
    s.silencethresh_db = level.db;
}

void check_silence_settings(const settings_record& s)
{
    const bool cutting = s.ncuts > 0 || s.cuesheet != nullptr;
    // When both a sheet and cut numbers are present, the messages name the sheet.
    const std::string cut_option = s.cuesheet != nullptr ? "--cuesheet" : "--cut";
    if (s.silencetracks && s.silenceinfo)
        refuse("can't use --silencetracks with --silenceinfo");
    if (s.silencetracks && cutting)
        refuse("can't use --silencetracks with " + cut_option);
    if (s.tracks != 0 && !s.silencetracks)
        refuse("--tracks needs --silencetracks");
    if (s.mintrack_given && !s.silencetracks)
        refuse("--mintrack needs --silencetracks");
    if (s.minsound_given && !s.silencetracks)
        refuse("--minsound needs --silencetracks");
    // A threshold found from the whole input leaves no text for the tracks on the way.
    if (s.silencethresh_auto && s.silencecuts && cutting)
        refuse("can't use --silencethresh auto with " + cut_option);
    // The remaining checks concern the plot alone.
    if (s.silenceplot == nullptr)
        return;
    if (std::strcmp(s.silenceplot, "-") == 0)
        refuse("--silenceplot takes a file name, not -");
    if (!s.silencecuts)
        refuse("--silenceplot needs --silencecuts, --silenceinfo or --silencetracks");
    if (cutting)
        refuse("can't use --silenceplot with " + cut_option);
}
