#pragma once

#include <cstdint>
#include <string>

/// Minutes, seconds and hundredths of a byte count, truncated, as every
/// report of the program prints them.
std::string expected_time(std::uint64_t bytes);

/// What each line of the settings report holds after its label. The defaults
/// are those of a run without options, reading a pipe, writing standard output.
struct report_fields {
    std::string in_order = "little";
    std::string out_order = "big";
    std::string formats = "wav -> cdr";
    std::string scale = "100%, * 1.000000";
    std::string swap = "no";
    std::string mono = "no";
    std::string silences = "no  ";
    std::string add_silence = "0 C = 00:00.00 min, 0 C = 00:00.00 min";
    std::string fades = "0 C = 00:00.00 min, 0 C = 00:00.00 min";
    std::string input_size = "not sizeable/seekable (reading pipe?)";
    std::string cuts = "0";
    std::string first = "00:00.00 min = 0 C";
    std::string last = "00:00.00 min = 0 C";
    std::string infile = "(stdin)";
    std::string outfile = "(stdout)";
};

/// The whole report, its "Host is:" line naming this machine's byte order.
std::string expected_report(const report_fields& f);

/// "B b = C C = S s = mm:ss.hh min" for an input of `bytes`.
std::string input_size_text(std::uint64_t bytes);
/// "mm:ss.hh min = N C" for a cut at `sector`.
std::string cut_text(std::uint64_t sector);
