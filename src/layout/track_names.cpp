#include "layout/track_names.h"

#include <cstddef>

#include "base/settings.h"

namespace {

// A title must not reach into another folder or put controls into a name.
std::string name_safe(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '/' || c < 0x20 || c == 0x7F) {
            out += '_';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += '_';  // a C1 control in UTF-8
            ++i;
        } else {
            out += static_cast<char>(c);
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
    std::string out;
    for (std::size_t i = 0; i < name_template.size(); ++i) {
        const char c = name_template[i];
        if (c != '%' || i + 1 == name_template.size()) {
            out += c;
            continue;
        }
        switch (name_template[++i]) {
        case 'n':
            // Two digits at least, as in NAME.NN: a 100th track must not reuse 00.
            if (number >= 0 && number < 10)
                out += '0';
            out += std::to_string(number);
            break;
        case 't':
            out += name_safe(title);
            break;
        case 'p':
            out += name_safe(performer);
            break;
        case '%':
            out += '%';
            break;
        default:
            out += '%';
            out += name_template[i];
            break;
        }
    }
    return out;
}
