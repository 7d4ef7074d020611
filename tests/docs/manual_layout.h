#pragma once

// Reading the layout of the manual text that --help prints: a heading line,
// section headings in column 1, option tags indented by 7 in OPTIONS, a
// footer line.

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<std::string> split_words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

struct manual_section {
    std::string heading;
    std::vector<std::string> lines;
};

/// The sections between the heading line and the footer line.
inline std::vector<manual_section> manual_sections(const std::string& manual)
{
    std::vector<std::string> lines = split_lines(manual);
    std::vector<manual_section> sections;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] != ' ')
            sections.push_back({line, {}});
        else if (!sections.empty())
            sections.back().lines.push_back(line);
    }
    return sections;
}

inline std::vector<std::string> section_headings(const std::string& manual)
{
    std::vector<std::string> headings;
    for (const manual_section& s : manual_sections(manual))
        headings.push_back(s.heading);
    return headings;
}

inline const manual_section* find_section(const std::vector<manual_section>& sections,
                                          const std::string& heading)
{
    for (const manual_section& s : sections)
        if (s.heading == heading)
            return &s;
    return nullptr;
}

/// The option tags of OPTIONS: its lines indented by exactly 7.
inline std::vector<std::string> option_tags(const std::string& manual)
{
    std::vector<std::string> tags;
    const std::vector<manual_section> sections = manual_sections(manual);
    const manual_section* options = find_section(sections, "OPTIONS");
    if (options == nullptr)
        return tags;
    for (const std::string& line : options->lines)
        if (line.size() > 7 && line.compare(0, 7, "       ") == 0 && line[7] != ' ')
            tags.push_back(line.substr(7));
    return tags;
}

/// The option names in a tag or a name list such as "-r NAME, --infile NAME".
inline std::vector<std::string> option_names(const std::string& tag)
{
    std::vector<std::string> names;
    std::string spaced = tag;
    for (char& c : spaced)
        if (c == ',')
            c = ' ';
    for (const std::string& word : split_words(spaced))
        if (word[0] == '-')
            names.push_back(word);
    return names;
}
