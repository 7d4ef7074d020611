#include "cli/silence_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/error.h"
#include "base/file_identity.h"
#include "base/settings.h"

namespace {

[[noreturn]] void refuse(const std::string& text)
{
    error_exit(kind_usage, text.c_str(), nullptr);
}

// The plot is written after the whole input is read: over the input it
// would destroy the recording it shows.
bool plot_is_input(const char* plot, const char* infile)
{
    return same_regular_file(identity_of(plot), infile != nullptr ? identity_of(infile) : identity_of_descriptor(0));
}

}  // namespace

void check_silence_settings()
{
    const settings_record& s = settings;
    const bool cutting = s.ncuts > 0 || s.cuesheet != nullptr;
    const std::string cut_option = s.cuesheet != nullptr ? "--cuesheet" : "--cut";
    if (s.silencetracks && s.silenceinfo)
        refuse("can't use --silencetracks with --silenceinfo");
    if (s.silencetracks && cutting)
        refuse("can't use --silencetracks with " + cut_option);
    if (s.tracks != 0 && !s.silencetracks)
        refuse("--tracks needs --silencetracks");
    if (s.mintrack_given && !s.silencetracks)
        refuse("--mintrack needs --silencetracks");
    // A threshold found from the whole input leaves no text for the tracks on the way.
    if (s.silencethresh_auto && s.silencecuts && cutting)
        refuse("can't use --silencethresh auto with " + cut_option);
    if (s.silenceplot == nullptr)
        return;
    if (std::strcmp(s.silenceplot, "-") == 0)
        refuse("--silenceplot takes a file name, not -");
    if (!s.silencecuts)
        refuse("--silenceplot needs --silencecuts, --silenceinfo or --silencetracks");
    if (cutting)
        refuse("can't use --silenceplot with " + cut_option);
    // The one output of a silence mode is its track 1.
    if (s.outfile != nullptr && (std::string(s.outfile) + ".01" == s.silenceplot ||
                                 same_regular_file(s.silenceplot, (std::string(s.outfile) + ".01").c_str())))
        refuse("--silenceplot names the output file " + std::string(s.outfile) + ".01");
    if (plot_is_input(s.silenceplot, s.infile)) {
        errno = 0;
        error_exit(kind_stream, "output file is the input file: ", s.silenceplot);
    }
}
