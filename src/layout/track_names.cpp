#include "layout/track_names.h"

#include <cstddef>

#include "base/digits.h"
#include "base/settings.h"

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Bytes of the UTF-8 bidirectional control at `i` (U+202A to U+202E, U+2066
// to U+2069), which make a name read otherwise than it is; 0 for none.
std::size_t bidi_control(std::string_view text, std::size_t i)
{
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2)
        return 0;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    const bool embedding = b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE;
    const bool isolate = b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9;
    return embedding || isolate ? 3 : 0;
}

// What FAT and NTFS refuse in a name, so that a track can be copied to any card.
bool refused_by_fat(unsigned char c)
{
    return c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// A title must not reach into another folder or put controls into a name.
std::string name_safe(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '/' || c < 0x20 || c == 0x7F || refused_by_fat(c)) {
            out += '_';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += '_';  // a C1 control in UTF-8
            ++i;
        } else if (const std::size_t n = bidi_control(text, i); n > 0) {
            out += '_';
            i += n - 1;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Only dots would name this folder, the one above, or look like them.
    const std::string_view core = trim_blanks(out);
    if (!core.empty() && core.find_first_not_of('.') == std::string_view::npos)
        return "_";
    return out;
}

// Blanks at the ends of a component and before its extension say nothing
// and trip up other systems: "01 .wav" is "01.wav".
std::string trimmed_component(std::string_view component)
{
    std::string c(trim_blanks(component));
    const std::size_t dot = c.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        std::size_t from = dot;
        while (from > 0 && is_blank(c[from - 1]))
            --from;
        c.erase(from, dot - from);
    }
    return c;
}

// One component of the template with its escapes replaced; `valued` is set
// when a title or performer went into it.
std::string expand_component(std::string_view component, int number, std::string_view title,
                             std::string_view performer, bool& valued)
{
    std::string out;
    for (std::size_t i = 0; i < component.size(); ++i) {
        const char c = component[i];
        if (c != '%' || i + 1 == component.size()) {
            out += c;
            continue;
        }
        switch (component[++i]) {
        case 'n':
            // Two digits at least, as in NAME.NN: a 100th track must not reuse 00.
            out += two_digits(number);
            break;
        case 't':
            out += name_safe(title);
            valued = true;
            break;
        case 'p':
            out += name_safe(performer);
            valued = true;
            break;
        case '%':
            out += '%';
            break;
        default:
            out += '%';
            out += component[i];
            break;
        }
    }
    return out;
}

struct named_format {
    const char* extension;
    int format;
    const char* option;
};

// A player or tagger trusts the extension: a file named .wav must hold wav.
constexpr named_format named_formats[] = {
    {".wav", fmt_wav, "--towav"},
    {".cdr", fmt_cdr, "--tocdr"},
    {".raw", fmt_raw, "--toraw"},
    {".flac", fmt_flac, "--toflac"},
};

bool ends_in(std::string_view name, std::string_view extension)
{
    if (name.size() < extension.size())
        return false;
    const std::string_view end = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != extension[i])
            return false;
    }
    return true;
}

}  // namespace

std::string check_name_format(std::string_view name_template, int outformat)
{
    for (const named_format& f : named_formats)
        if (f.format != outformat && ends_in(name_template, f.extension))
            return std::string("--name ends in ") + f.extension + " but the output is " + format_name(outformat) +
                   ": add " + f.option;
    return {};
}

std::string check_name_template(std::string_view name_template, bool many_tracks)
{
    if (name_template.empty())
        return "the name template is empty";
    bool numbered = false;
    for (std::size_t i = 0; i < name_template.size(); ++i) {
        if (name_template[i] != '%')
            continue;
        if (i + 1 == name_template.size())
            return "the name template ends in a lone %";
        const char e = name_template[++i];
        if (e == 'n')
            numbered = true;
        else if (e != 't' && e != 'p' && e != '%')
            return std::string("unknown escape %") + e + " in the name template (%n, %t, %p or %%)";
    }
    if (many_tracks && !numbered)
        return "the name template needs %n when more than one track is written";
    return {};
}

std::string track_file_name(std::string_view name_template, int number, std::string_view title,
                            std::string_view performer)
{
    // Only the template itself can make the name absolute.
    const bool absolute = !name_template.empty() && name_template.front() == '/';
    std::string out;
    std::size_t at = 0;
    while (at <= name_template.size()) {
        std::size_t end = name_template.find('/', at);
        if (end == std::string_view::npos)
            end = name_template.size();
        bool valued = false;
        const std::string expanded =
            expand_component(name_template.substr(at, end - at), number, title, performer, valued);
        std::string c = trimmed_component(expanded);
        at = end + 1;
        // An empty title leaves no empty folder name, and none that climbs.
        if (c.empty())
            continue;
        if (valued && (c == "." || c == ".."))
            c = "_";
        // Nor do the blanks trimmed: the folder ". ." is no "..".
        if (c == ".." && c != expanded)
            c = "_";
        if (!out.empty() || absolute)
            out += '/';
        out += c;
    }
    return out.empty() && absolute ? "/" : out;
}
