#pragma once

// The options of the command line, written once. The scanner's tables, what
// each option does, the usage list and the fuzzer's words are made from it.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct settings_record;

struct option_row {
    /// Long names in the scanner's order, the unused ones null. A one-letter
    /// name that is also one of `letters` is the same option and not listed apart.
    std::array<const char*, 3> names;
    /// Its short options, "" for none.
    const char* letters;
    /// What the scanner returns for a long name, and puts in optopt when the
    /// value is wrong. A letter only where a message needs one; 0: a code of
    /// its own above 127, which no message shows.
    int code;
    bool takes_value;
    /// Its place in the scanner's table, which orders the candidates that the
    /// scanner lists for an ambiguous abbreviation. A new option takes the next.
    int scan_place;
    /// After the names in the usage list ("" for none), and the description.
    const char* value_shown;
    const char* text;
    /// What the option does; `value` is null for an option without one.
    void (*act)(settings_record& s, const char* value);
};

/// The rows, in the order of the usage list.
std::span<const option_row> option_rows();

/// The indexes of the rows in the scanner's order.
std::span<const std::size_t> option_scan_order();

/// The long names of a row, in the scanner's order.
std::vector<std::string> long_names(const option_row& r);

/// The scanner's code of row `index` for its long names.
int option_code(std::size_t index);

/// The row the scanner's `code` stands for (a long name's code or a short
/// option), or null.
const option_row* option_of_code(int code);

/// The short options as getopt takes them: each letter, ':' after one with a value.
std::string short_option_letters();

/// The usage list's lines of the options, "NAMES VALUE" from column 2 and the
/// description from column 20, or two blanks after longer names.
std::string option_list_lines();

/// One line of the list in that layout.
std::string option_list_line(const std::string& tag, const std::string& text);

/// The words of the options for the fuzzer: every long name with two dashes
/// (and with "=" after it where it takes a value), every letter with one.
std::vector<std::string> option_words();
