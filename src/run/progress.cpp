/*
 * Limits how often the progress line is drawn and formats its text. start_progress must run first,
 * as it resets the state and sets the clock; tick_progress can then be called often, since it
 * returns early until the next drawing is due.
 */
#include "run/progress.h"

#include <unistd.h>

#include <cstdio>

#include "base/cd.h"
#include "base/durations.h"
#include "base/messages.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto first_after = std::chrono::seconds(1);
constexpr auto redraw_every = std::chrono::milliseconds(250);

}  // namespace

void start_progress(progress_line& p, messages& m, long total)
{
    p = progress_line{};
    p.on = m.stream != nullptr && isatty(fileno(m.stream)) != 0;
    p.total = total;
    p.started = clock_type::now();
    p.next = p.started + first_after;
}

void tick_progress(progress_line& p, messages& m, long done)
{
    if (!p.on)
        return;
    const clock_type::time_point now = clock_type::now();
    if (now < p.next)
        return;
    // Counted from now, not from the missed time, so a late call is not followed by a burst of
    // redraws.
    p.next = now + redraw_every;
    const double seconds = std::chrono::duration<double>(now - p.started).count();
    show_line(m, progress_text(done, p.total, seconds));
}

std::string progress_text(long done, long total, double seconds)
{
    char text[96];
    const double audio = static_cast<double>(done) / static_cast<double>(bytes_per_second);
    // At 176400 bytes a second, 1764000 bytes are 10 seconds of audio; read in 2 seconds, they
    // show as 5.0x.
    const double speed = seconds > 0 ? audio / seconds : 0;
    const std::string at = format_time(static_cast<unsigned long>(done)).text;
    if (total > 0) {
        const long percent = static_cast<long>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
        const std::string of = format_time(static_cast<unsigned long>(total)).text;
        std::snprintf(text, sizeof text, "%3li%%  %s of %s  %.1fx", percent, at.c_str(), of.c_str(), speed);
    } else {
        std::snprintf(text, sizeof text, "%s  %.1fx", at.c_str(), speed);
    }
    return text;
}
