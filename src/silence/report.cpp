#include "silence/report.h"

#include <cstdio>

#include "base/durations.h"

namespace {

void append_line(std::string& text, const char* label, std::uint64_t sectors)
{
    char line[128];
    const std::uint64_t bytes = sectors * sector_bytes;
    std::snprintf(line, sizeof line, " %9lu b, %6lu C, %4lu s, %s min\n",
                  static_cast<unsigned long>(bytes), static_cast<unsigned long>(sectors),
                  static_cast<unsigned long>(sectors / sectors_per_second),
                  format_time(static_cast<unsigned long>(bytes)).text);
    text += label;
    text += line;
}

// Reads one "S<number> " item at the cursor; returns false when there is none.
bool silence_item(const char* at, int& used, unsigned short& value)
{
    int after_number = -1;
    int after_space = -1;
    const int got = std::sscanf(at, "S%hu%n%*c%n", &value, &after_number, &after_space);
    if (got != 1 || after_number < 0)
        return false;
    used = after_space >= 0 ? after_space : after_number;
    return true;
}

// Reads one "<number>C" item at the cursor, blanks before it skipped.
bool cut_item(const char* at, int& used, long& value)
{
    int after_number = -1;
    int after_unit = -1;
    const int got = std::sscanf(at, "%ld%n%*c%n", &value, &after_number, &after_unit);
    if (got != 1 || after_number < 0)
        return false;
    used = after_unit >= 0 ? after_unit : after_number;
    return true;
}

void take_number(silence_report& report, long number, std::uint64_t sectors_read)
{
    if (report.pending_start == -1) {
        report.pending_start = number;
        return;
    }
    std::uint64_t end = static_cast<std::uint64_t>(number);
    if (end == 0)
        end = sectors_read;
    const auto start = static_cast<std::uint64_t>(report.pending_start);
    if (report.reported_end < start)
        append_interval_row(report.text, report.reported_end, start, false);
    append_interval_row(report.text, start, end, true);
    report.reported_end = end;
    report.pending_start = -1;
}

}  // namespace

void append_interval_row(std::string& text, std::uint64_t start, std::uint64_t end, bool is_sound)
{
    text += ' ';
    append_line(text, is_sound ? "AUDIO" : "silnc", start);
    append_line(text, "  DIFF", end - start);
    append_line(text, "   -->", end);
    text += '\n';
}

void silence_info_step(silence_report& report, const char* detector_text, std::size_t length,
                       int at_eof, const char* title, int verbose, std::uint64_t sectors_read)
{
    report.text.clear();
    if (length == 0 && !at_eof)
        return;
    const std::string copy(detector_text, length);
    if (!report.title_done) {
        report.text += title;
        report.text += ":\n";
        report.title_done = 1;
    }
    if (copy.size() > 1) {
        const char* cursor = copy.c_str();
        for (;;) {
            int used = 0;
            unsigned short silence = 0;
            if (silence_item(cursor, used, silence)) {
                cursor += used;
                if (verbose) {
                    char line[32];
                    std::snprintf(line, sizeof line, "Silence = %i\n", static_cast<int>(silence));
                    report.text += line;
                }
            }
            long number = 0;
            if (!cut_item(cursor, used, number))
                break;
            cursor += used;
            take_number(report, number, sectors_read);
        }
    }
    if (at_eof && report.reported_end < sectors_read)
        append_interval_row(report.text, report.reported_end, sectors_read, false);
}
