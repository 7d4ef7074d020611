/*
 * Builds the texts a test expects from a run: times, sizes, cut positions and the whole settings
 * report. expected_time is the base that the size and cut texts call, so they truncate alike.
 * expected_report takes its values as finished strings and adds labels and line ends.
 */
#include "support/settings_report.h"

#include <bit>
#include <cstdio>

namespace {

// Both in bytes; 176400 / 2352 makes 75 sectors a second.
constexpr std::uint64_t sector = 2352;
constexpr std::uint64_t second = 176400;

}  // namespace

std::string expected_time(std::uint64_t bytes)
{
    const std::uint64_t seconds = bytes / second;
    char text[48];
    // The remainder is divided by 1764 bytes, a hundredth of a second: 264600 bytes leave 88200
    // after one second, giving "00:01.50". Minutes don't roll over into hours.
    std::snprintf(text, sizeof text, "%02llu:%02llu.%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(bytes % second / (second / 100)));
    return text;
}

std::string input_size_text(std::uint64_t bytes)
{
    return std::to_string(bytes) + " b = " + std::to_string(bytes / sector) + " C = " +
           std::to_string(bytes / second) + " s = " + expected_time(bytes) + " min";
}

std::string cut_text(std::uint64_t s)
{
    return expected_time(s * sector) + " min = " + std::to_string(s) + " C";
}

std::string expected_report(const report_fields& f)
{
    const char* host = std::endian::native == std::endian::little ? "little" : "big";
    // The std::string makes the chain concatenate, as two char pointers can't be added.
    return std::string("Host is:            ") + host + "\n" +
           "Byte order in, out: " + f.in_order + " -> " + f.out_order + "\n" +
           "Format in, out:     " + f.formats + "\n" +
           "Scale:              " + f.scale + "\n" +
           "Swap channels:      " + f.swap + "\n" +
           "Do ->mono->stereo:  " + f.mono + "\n" +
           "Find silences:      " + f.silences + "\n" +
           "Add silence:        " + f.add_silence + "\n" +
           "Fade-in / -out:     " + f.fades + "\n" +
           "Input data size:    " + f.input_size + "\n" +
           "Number of cuts:     " + f.cuts + "\n" +
           "Skipping before:    " + f.first + "  (excl) (first cut)\n" +
           "Skipping after:     " + f.last + "  (incl) (last cut)\n" +
           "Input filename:     " + f.infile + "\n" +
           "Output filename:    " + f.outfile + "\n" +
           "-\n";
}
