/*
 * Formats detector steps as text: pairs of cut numbers, or a table of sound and silence rows. For
 * the table, silence_info_step runs once per chunk in input order. It rebuilds `text` on each
 * call, so the caller must use the text before the next one, while title_done and reported_end
 * carry over and let each row start where the last one ended.
 */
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

void take_interval(silence_report& report, const detector_line& line, std::uint64_t sectors_read)
{
    // An end of 0 is where the sectors read end, as a last cut number of 0 is.
    const std::uint64_t end = line.end == 0 ? sectors_read : line.end;
    // The silence row fills the stretch since the last interval: with reported_end 0 and an
    // interval [100, 500), rows 0 to 100 and 100 to 500 follow. Adjoining intervals get no empty
    // row between them.
    if (report.reported_end < line.start)
        append_interval_row(report.text, report.reported_end, line.start, false);
    append_interval_row(report.text, line.start, end, true);
    report.reported_end = end;
}

}  // namespace

void append_interval_row(std::string& text, std::uint64_t start, std::uint64_t end, bool is_sound)
{
    // This blank brings the five-letter label to the six columns of the other two.
    text += ' ';
    append_line(text, is_sound ? "AUDIO" : "silnc", start);
    append_line(text, "  DIFF", end - start);
    append_line(text, "   -->", end);
    text += '\n';
}

void append_cut_text(std::string& text, const silence_step& step, bool verbose)
{
    char item[64];
    if (verbose && step.shown) {
        std::snprintf(item, sizeof item, "S%hu ", static_cast<unsigned short>(step.value));
        text += item;
    }
    if (step.line.closed) {
        std::snprintf(item, sizeof item, "%ldC %ldC\n", static_cast<long>(step.line.start),
                      static_cast<long>(step.line.end));
        text += item;
    }
}

void silence_info_step(silence_report& report, const silence_step& step, bool at_eof, const char* title,
                       bool verbose, std::uint64_t sectors_read)
{
    report.text.clear();
    const bool shown = verbose && step.shown;
    if (!shown && !step.line.closed && !at_eof)
        return;
    // The end of input is enough to bring out the heading, so an input without any sound still
    // gets one.
    if (!report.title_done) {
        report.text += title;
        report.text += ":\n";
        report.title_done = 1;
    }
    if (shown) {
        char line[32];
        std::snprintf(line, sizeof line, "Silence = %i\n", static_cast<int>(static_cast<unsigned short>(step.value)));
        report.text += line;
    }
    if (step.line.closed)
        take_interval(report, step.line, sectors_read);
    // No later interval will report the silence after the last one, so the final chunk does.
    if (at_eof && report.reported_end < sectors_read)
        append_interval_row(report.text, report.reported_end, sectors_read, false);
}
