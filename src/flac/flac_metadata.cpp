/*
 * Looks up a Vorbis comment by its name and checks a name and value before they become one, the
 * latter by libFLAC's own rules.
 */
#include "flac/flac_metadata.h"

#include <FLAC/format.h>

#include <cctype>

std::optional<std::string> flac_comment(const std::vector<std::string>& comments, std::string_view name)
{
    for (const std::string& entry : comments) {
        const std::size_t eq = entry.find('=');
        // An entry without '=' gives npos, so it is skipped; equal lengths also keep name[i] in
        // range.
        if (eq != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < eq && same; ++i)
            same = std::toupper(static_cast<unsigned char>(entry[i])) ==
                   std::toupper(static_cast<unsigned char>(name[i]));
        if (same)
            return entry.substr(eq + 1);
    }
    return std::nullopt;
}

std::string flac_comment_fault(std::string_view name, std::string_view value)
{
    const std::string n(name);
    // libFLAC reads the name up to its first NUL, so one inside is refused beforehand.
    if (n.empty() || n.find('\0') != std::string::npos ||
        !FLAC__format_vorbiscomment_entry_name_is_legal(n.c_str()))
        return "a tag name is one or more printable ASCII characters but '='";
    const std::string v(value);
    if (!FLAC__format_vorbiscomment_entry_value_is_legal(reinterpret_cast<const FLAC__byte*>(v.data()),
                                                         static_cast<unsigned>(v.size())))
        return "a tag value is UTF-8";
    return {};
}
