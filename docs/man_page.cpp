// Turns the manual text that --help prints into a manual page in man
// macros, so that the installed page and --help cannot drift apart. The
// text's layout is the markup: a heading line, section headings in column 1,
// text indented by 7, option tags (OPTIONS only) by 7 with their text by 14,
// examples by 4 or more than the text around them, a footer line. Anything
// else stops the build.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help_text.h"

namespace {

constexpr std::size_t text_indent = 7;
constexpr std::size_t tag_text_indent = 14;
constexpr std::size_t example_extra = 4;

[[noreturn]] void fail(std::size_t line_no, const std::string& why, const std::string& line)
{
    std::fprintf(stderr, "man_page: manual line %zu: %s: \"%s\"\n", line_no + 1, why.c_str(),
                 line.c_str());
    std::exit(1);
}

std::size_t indent_of(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

/// Fields of a heading or footer line, separated by runs of two or more blanks.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t gap = line.find("  ", pos);
        const std::size_t end = gap == std::string::npos ? line.size() : gap;
        out.push_back(line.substr(pos, end - pos));
        pos = line.find_first_not_of(' ', end);
        if (pos == std::string::npos)
            break;
    }
    return out;
}

/// Text as troff input: backslashes and minus signs escaped, and a control
/// character at the start of a line neutralised.
std::string escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

/// A macro argument: taken as it stands (a date is parsed as one), quoted.
std::string quoted(const std::string& text)
{
    if (text.find_first_of("\"\\") != std::string::npos)
        fail(0, "quote or backslash in a heading field", text);
    return "\"" + text + "\"";
}

/// An option tag with the option names in bold and the placeholders in italics.
std::string tag_markup(const std::string& tag)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < tag.size()) {
        const std::size_t end = tag.find_first_of(" ,", pos);
        const std::string word = tag.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!word.empty())
            out += (word[0] == '-' ? "\\fB" : "\\fI") + escape(word) + "\\fR";
        if (end == std::string::npos)
            break;
        out += tag[end];
        pos = end + 1;
    }
    return out;
}

struct converter {
    std::vector<std::string> lines;
    std::ostringstream out;
    std::string section;
    bool section_start = true;  // no paragraph macro right after a heading
    bool in_tag = false;        // inside an option's text

    void paragraph_break(bool within_tag)
    {
        if (!section_start)
            out << (within_tag ? ".IP\n" : ".PP\n");
        section_start = false;
    }

    void heading(const std::string& line)
    {
        const std::vector<std::string> f = fields(line);
        const std::string& left = f.empty() ? line : f.front();
        const std::size_t open = left.find('(');
        if (f.size() != 3 || f[0] != f[2] || open == std::string::npos || left.back() != ')')
            fail(0, "not a heading line", line);
        heading_title = left.substr(0, open);
        heading_section = left.substr(open + 1, left.size() - open - 2);
        heading_centre = f[1];
    }

    void footer(std::size_t line_no, const std::string& line)
    {
        const std::vector<std::string> f = fields(line);
        if (f.size() != 3 || f[2] != "1")
            fail(line_no, "not a footer line", line);
        out << ".TH " << escape(heading_title) << ' ' << escape(heading_section) << ' '
            << quoted(f[1]) << ' ' << quoted(f[0]) << ' ' << quoted(heading_centre) << '\n';
        // Option names must not be hyphenated at line ends.
        out << ".nh\n";
    }

    /// Lines from `i` on at `indent` or deeper, with the empty lines inside
    /// them, in no-fill mode; returns the index after the block.
    std::size_t example(std::size_t i, std::size_t indent, std::size_t shift)
    {
        std::size_t end = i;
        std::size_t last = i;
        while (end < lines.size() && (lines[end].empty() || indent_of(lines[end]) >= indent)) {
            if (!lines[end].empty())
                last = end;
            ++end;
        }
        if (shift != 0)
            out << ".RS " << shift << '\n';
        out << ".nf\n";
        for (std::size_t k = i; k <= last; ++k)
            out << (lines[k].empty() ? "" : escape(lines[k].substr(indent))) << '\n';
        out << ".fi\n";
        if (shift != 0)
            out << ".RE\n";
        return last + 1;
    }

    /// Filled text: consecutive lines at exactly `indent`.
    std::size_t filled(std::size_t i, std::size_t indent)
    {
        while (i < lines.size() && !lines[i].empty() && indent_of(lines[i]) == indent) {
            out << escape(lines[i].substr(indent)) << '\n';
            ++i;
        }
        return i;
    }

    std::size_t block(std::size_t i)
    {
        const std::string& line = lines[i];
        const std::size_t indent = indent_of(line);
        if (indent == 0) {
            section = line;
            out << ".SH " << escape(line) << '\n';
            section_start = true;
            in_tag = false;
            return i + 1;
        }
        if (section.empty())
            fail(i, "text before the first section", line);
        if (section == "SYNOPSIS") {
            if (indent != text_indent)
                fail(i, "synopsis line not indented by 7", line);
            paragraph_break(false);
            return example(i, text_indent, 0);
        }
        if (section == "OPTIONS" && indent == text_indent) {
            out << ".TP\n" << tag_markup(line.substr(indent)) << '\n';
            section_start = true;
            in_tag = true;
            return filled(i + 1, tag_text_indent);
        }
        const std::size_t base = in_tag ? tag_text_indent : text_indent;
        if (indent == base) {
            paragraph_break(in_tag);
            return filled(i, base);
        }
        if (indent >= base + example_extra) {
            paragraph_break(in_tag);
            return example(i, base + example_extra, example_extra);
        }
        fail(i, "unexpected indentation", line);
    }

    std::string run(const std::string& text)
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == ' ')
                fail(lines.size(), "blank at the end of the line", line);
            lines.push_back(line);
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        if (lines.size() < 3)
            fail(0, "text too short", text);
        heading(lines.front());
        footer(lines.size() - 1, lines.back());
        lines.pop_back();
        std::size_t i = 1;
        while (i < lines.size()) {
            if (lines[i].empty())
                ++i;
            else
                i = block(i);
        }
        return out.str();
    }

    std::string heading_title;
    std::string heading_section;
    std::string heading_centre;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: man_page OUTPUT\n");
        return 2;
    }
    converter c;
    const std::string page = c.run(manual_text());
    std::FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr || std::fputs(page.c_str(), f) == EOF || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
