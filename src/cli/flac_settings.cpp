/*
 * Refuses FLAC-only options when the output is another format, and tags that are not a valid name
 * and value.
 */
#include "cli/flac_settings.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/settings.h"
#include "flac/flac_metadata.h"

void check_flac_settings(const settings_record& s)
{
    // flac_only holds the name of the FLAC option read last, which starts the message.
    if (s.outformat != fmt_flac && s.flac_only != nullptr)
        error_exit(kind_usage, s.flac_only, " is for FLAC tracks (--toflac)");
    for (const char* tag : s.tags) {
        const std::string_view t(tag);
        // The first equals sign divides, so a value may contain more: "TITLE=a=b" has the value
        // "a=b".
        const std::size_t eq = t.find('=');
        const std::string fault = eq == std::string_view::npos ? "a tag is NAME=VALUE"
                                                               : flac_comment_fault(t.substr(0, eq), t.substr(eq + 1));
        if (!fault.empty())
            error_exit(kind_usage, ("--tag: " + fault + ", not ").c_str(), tag);
    }
}
