/*
 * Draws a recording's silence values, with the intervals, cuts, threshold and noise floor of its
 * plan, as one SVG string. plot_x and plot_y turn sectors and values into coordinates, and small
 * helpers format the numbers, lines and labels. silence_plot_svg appends its elements in painting
 * order, since a later SVG element covers an earlier one: background, intervals, grid, values,
 * floor, threshold, cuts, frame.
 */
#include "plot/plot.h"

#include <charconv>
#include <cmath>

#include "base/cd.h"
#include "silence/levels.h"

namespace {

// Numbers are written with one decimal, by integer formatting: the output must
// not depend on the locale or on the floating-point printer.
std::string fixed1(double v)
{
    const long tenths = std::lround(v * 10.0);
    const long whole = (tenths < 0 ? -tenths : tenths) / 10;
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    // The sign comes from tenths, as whole can lose it: -0.52 gives -5 tenths and whole 0, and
    // prints as -0.5. A value that rounds to 0 gets no minus.
    std::string s = tenths < 0 ? "-" : "";
    s.append(digits, end);
    s += '.';
    s += static_cast<char>('0' + (tenths < 0 ? -tenths : tenths) % 10);
    return s;
}

std::string integer(std::uint64_t v)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return {digits, end};
}

// Minutes do not roll over into hours: 3725 seconds give 62:05.
std::string minutes_seconds(std::uint64_t seconds)
{
    std::string s = integer(seconds / 60) + ":";
    if (seconds % 60 < 10)
        s += '0';
    return s + integer(seconds % 60);
}

// The step between time labels: the smallest of a round set that leaves at most a dozen.
std::uint64_t time_step(std::uint64_t seconds)
{
    // Must stay in rising order, as the first fit is taken. For 200 seconds, 15 gives 13 steps and
    // is passed over; 20 gives 10 and is returned.
    constexpr std::uint64_t steps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600, 900, 1200, 1800, 3600};
    for (const std::uint64_t step : steps)
        if (seconds / step <= 12)
            return step;
    // Reached from 46800 seconds (13 hours) on, where it gives 2 hours. The + 1 rounds up to whole
    // hours, so fewer than 12 whole steps fit.
    return (seconds / 12 / 3600 + 1) * 3600;
}

std::string line(const char* cls, double x1, double y1, double x2, double y2)
{
    return std::string("<line class=\"") + cls + "\" x1=\"" + fixed1(x1) + "\" y1=\"" + fixed1(y1) +
           "\" x2=\"" + fixed1(x2) + "\" y2=\"" + fixed1(y2) + "\"/>\n";
}

// The content goes in unescaped, so it must already be valid XML text.
std::string text(const char* cls, double x, double y, const std::string& content)
{
    return std::string("<text class=\"") + cls + "\" x=\"" + fixed1(x) + "\" y=\"" + fixed1(y) + "\">" +
           content + "</text>\n";
}

// The class names must match those given to the elements below. legend-cut is apart from cut, so
// that class cut marks track starts alone. The white stroke of track is painted under its fill, as
// a halo.
const char* const style =
    "<style>\n"
    "text{font-family:sans-serif;font-size:12px;fill:#333}\n"
    ".title{font-size:14px;font-weight:bold}\n"
    ".frame{fill:none;stroke:#888}\n"
    ".grid{stroke:#e4e4e4}\n"
    ".sound{fill:#dcefdc}\n"
    ".values{fill:none;stroke:#1f4e8c;stroke-width:1}\n"
    ".threshold{stroke:#d02020;stroke-width:1.5;stroke-dasharray:6 3}\n"
    ".threshold-label{fill:#d02020;font-weight:bold}\n"
    ".floor{stroke:#7a4fb0;stroke-width:1.5;stroke-dasharray:2 3}\n"
    ".floor-label{fill:#7a4fb0;font-weight:bold}\n"
    ".cut,.legend-cut{stroke:#e07000;stroke-width:1.5}\n"
    ".track{fill:#b05000;font-weight:bold;font-size:13px;paint-order:stroke;stroke:#fff;stroke-width:3px}\n"
    ".ylabel{text-anchor:end}\n"
    ".xlabel,.axis-title{text-anchor:middle}\n"
    ".legend{font-size:12px}\n"
    "</style>\n";

}  // namespace

// The test keeps an empty recording from dividing by 0. sector may equal sectors, which gives
// plot_right; 750 of 1500 gives 60 + 1520 / 2 = 820.
double plot_x(std::uint64_t sector, std::uint64_t sectors)
{
    const double span = plot_right - plot_left;
    return sectors == 0 ? plot_left : plot_left + span * static_cast<double>(sector) / static_cast<double>(sectors);
}

// SVG's y grows downward, hence the subtraction. log1p keeps value 0 finite, exactly at
// plot_bottom; a value of 100 already lands at about 218.
double plot_y(unsigned value)
{
    const double span = plot_bottom - plot_top;
    return plot_bottom - span * std::log1p(static_cast<double>(value)) / std::log1p(double{plot_value_top});
}

std::string silence_plot_svg(const std::vector<std::uint16_t>& values, const track_plan& plan)
{
    const std::uint64_t sectors = values.size();
    // The last cut closes the last track, so n cuts make n - 1 tracks; the test keeps an empty
    // list from wrapping the unsigned subtraction.
    const std::uint64_t tracks = plan.cuts.size() > 1 ? plan.cuts.size() - 1 : 0;
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + integer(plot_width) + "\" height=\"" +
        integer(plot_height) + "\" viewBox=\"0 0 " + integer(plot_width) + " " + integer(plot_height) + "\">\n";
    svg += style;
    svg += "<rect x=\"0\" y=\"0\" width=\"" + integer(plot_width) + "\" height=\"" + integer(plot_height) +
           "\" fill=\"#ffffff\"/>\n";

    // A plan without cuts is an analysis of intervals alone.
    const std::uint64_t parts = plan.cuts.empty() ? plan.intervals.size() : tracks;
    const char* part_name = plan.cuts.empty() ? (parts == 1 ? " sound interval" : " sound intervals")
                                              : (parts == 1 ? " track" : " tracks");
    std::string title = "Silence value per sector, " + integer(parts) + part_name + ", threshold " +
                        integer(plan.threshold) + (plan.threshold_auto ? " (auto)" : "") + ", " +
                        minutes_seconds(sectors / sectors_per_second) + " long";
    if (!plan.enough)
        title += ": too few gaps for the tracks asked";
    svg += text("title", plot_left, 22, title);
    // Legend, right-aligned in the title row.
    const double legend_x = plot_right - 580;
    svg += "<rect class=\"sound\" x=\"" + fixed1(legend_x) + "\" y=\"12\" width=\"14\" height=\"12\"/>\n";
    svg += text("legend", legend_x + 18, 22, "sound interval");
    svg += line("values", legend_x + 122, 12, legend_x + 122, 24);
    svg += text("legend", legend_x + 128, 22, "value (min to max)");
    svg += line("threshold", legend_x + 250, 18, legend_x + 278, 18);
    svg += text("legend", legend_x + 284, 22, "threshold");
    svg += line("floor", legend_x + 360, 18, legend_x + 388, 18);
    svg += text("legend", legend_x + 394, 22, "noise floor");
    svg += line("legend-cut", legend_x + 480, 12, legend_x + 480, 24);
    svg += text("legend", legend_x + 486, 22, "track start");

    for (const sound_interval& i : plan.intervals) {
        // The rectangle stops at the left edge of sector i.end, which thus counts as the first one
        // after the sound.
        const double x1 = plot_x(i.start, sectors);
        const double x2 = plot_x(i.end, sectors);
        svg += "<rect class=\"sound\" x=\"" + fixed1(x1) + "\" y=\"" + integer(plot_top) + "\" width=\"" +
               fixed1(x2 - x1) + "\" height=\"" + integer(plot_bottom - plot_top) + "\"/>\n";
    }

    // Value grid and labels: 0, then powers of ten.
    for (unsigned v = 1; v <= plot_value_top; v *= 10) {
        svg += line("grid", plot_left, plot_y(v), plot_right, plot_y(v));
        svg += text("ylabel", plot_left - 6, plot_y(v) + 4, v >= 1000 ? integer(v / 1000) + "k" : integer(v));
    }
    // The loop multiplies, so it could not start at 0; no grid line is needed, as the frame's
    // bottom edge lies there.
    svg += text("ylabel", plot_left - 6, plot_y(0) + 4, "0");

    // Time grid and labels.
    const std::uint64_t seconds = sectors / sectors_per_second;
    const std::uint64_t step = time_step(seconds);
    // Without the test of sectors, an empty recording would still get a mark at 0.
    for (std::uint64_t t = 0; sectors > 0 && t * sectors_per_second <= sectors; t += step) {
        const double x = plot_x(t * sectors_per_second, sectors);
        svg += line("grid", x, plot_top, x, plot_bottom);
        svg += line("frame", x, plot_bottom, x, plot_bottom + 5);
        svg += text("xlabel", x, plot_bottom + 18, minutes_seconds(t));
    }
    svg += text("axis-title", (plot_left + plot_right) / 2.0, plot_bottom + 34, "time (m:ss)");
    // The rotation acts first, about the text's own origin; the shift then moves it to the left
    // margin at half height, y 200.
    svg += "<text class=\"axis-title\" x=\"0\" y=\"0\" transform=\"translate(16 " +
           fixed1((plot_top + plot_bottom) / 2.0) + ") rotate(-90)\">silence value (log scale)</text>\n";

    // One stroke per pixel column, from the least to the greatest value of
    // the sectors it covers; at least a pixel tall so that flat stretches show.
    if (sectors > 0) {
        std::string path;
        const std::uint64_t columns = plot_right - plot_left;
        for (std::uint64_t c = 0; c < columns; ++c) {
            // lo rounds down and hi up, so each column has at least one sector and none is
            // skipped; neighbours may share one. With 3000 sectors, column 1 gets lo 3000 / 1520 =
            // 1 and hi 4, thus sectors 1 to 3.
            const std::uint64_t lo = c * sectors / columns;
            std::uint64_t hi = ((c + 1) * sectors + columns - 1) / columns;
            if (hi > sectors)
                hi = sectors;
            unsigned least = values[lo];
            unsigned most = values[lo];
            for (std::uint64_t s = lo + 1; s < hi; ++s) {
                least = values[s] < least ? values[s] : least;
                most = values[s] > most ? values[s] : most;
            }
            // The middle of the pixel column, so that a stroke one unit wide fills it exactly.
            const double x = plot_left + static_cast<double>(c) + 0.5;
            // Appended piece by piece: g++ 12 at -O3 misreads `"M" + std::string` as an overlapping copy.
            path += 'M';
            path += fixed1(x);
            path += ' ';
            // The greatest value has the smaller y, so the stroke runs downward. A column of zeros
            // goes from 359.5 to 360.5; without the half units it would have no length.
            path += fixed1(plot_y(most) - 0.5);
            path += 'V';
            path += fixed1(plot_y(least) + 0.5);
        }
        svg += "<path class=\"values\" d=\"" + path + "\"/>\n";
    }

    // The floor's label goes under its line, the threshold's over its own, so
    // that the two stay apart however close the lines.
    if (plan.floor.found && plan.floor.floor > 0) {
        const unsigned f = plan.floor.floor;
        svg += line("floor", plot_left, plot_y(f), plot_right, plot_y(f));
        svg += text("floor-label", plot_left + 4, plot_y(f) + 15,
                    "noise floor " + integer(f) + " (" + level_text(value_level_db(f)) + ")");
    }
    svg += line("threshold", plot_left, plot_y(plan.threshold), plot_right, plot_y(plan.threshold));
    // Ends up empty, auto, a level, or auto with a level; only a filled one gets brackets. A
    // threshold of 0 shows no level but still has its line, on the bottom edge.
    std::string about;
    if (plan.threshold > 0)
        about = level_text(value_level_db(plan.threshold));
    if (plan.threshold_auto)
        about = "auto" + (about.empty() ? "" : ", " + about);
    svg += text("threshold-label", plot_left + 4, plot_y(plan.threshold) - 5,
                "threshold " + integer(plan.threshold) + (about.empty() ? "" : " (" + about + ")"));

    // The last cut is the input's end, not a track's start.
    for (std::size_t k = 0; k + 1 < plan.cuts.size(); ++k) {
        // Cuts 0, 500 and 900 give lines at 0 and 500, numbered 1 and 2.
        const double x = plot_x(plan.cuts[k], sectors);
        svg += line("cut", x, plot_top, x, plot_bottom);
        svg += text("track", x + 3, plot_top + 13, integer(k + 1));
    }

    svg += "<rect class=\"frame\" x=\"" + integer(plot_left) + "\" y=\"" + integer(plot_top) + "\" width=\"" +
           integer(plot_right - plot_left) + "\" height=\"" + integer(plot_bottom - plot_top) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}
