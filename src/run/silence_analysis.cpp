/*
 * Brackets the silence detector's pass over the input. Before the first chunk, the settings become
 * detector flags that say whether values are kept and text is held back. After the last chunk, the
 * kept values give the threshold, and from it come either a track plan or the silent intervals.
 * Held-back text is then replayed, the plot drawn, and for planned tracks the line of cut numbers
 * and the image's sheets written. The calls must come in that order, on the same detector.
 */
#include "run/silence_analysis.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/messages.h"
#include "base/whole_file.h"
#include "plot/plot.h"
#include "run/cut_control.h"
#include "run/joined_inputs.h"
#include "run/track_files.h"
#include "silence/auto_threshold.h"
#include "silence/kept_text.h"
#include "silence/levels.h"
#include "silence/report.h"
#include "silence/track_plan.h"

namespace {

// The text the detector and the report would have written chunk by chunk at
// this threshold, replayed from the kept values.
void write_replayed_text(track_control& t, silence_report& report, const kept_values& kept, unsigned threshold,
                         long cd_bytes)
{
    const settings_record& s = t.ctx.settings;
    const std::string shown = input_title(s, t.ctx.layout);
    const char* title = shown.c_str();
    // The detector's sectors, which a conversion makes other than the input's.
    const auto sectors_read = static_cast<std::uint64_t>(cd_bytes / sector_bytes);
    const std::size_t chunks = kept_chunks(kept);
    // One fresh detector serves the whole loop, because each step depends on the state the chunks
    // before it left behind. The chunks must therefore be replayed in order, from the first.
    silence_detector det;
    std::string text;
    for (std::size_t i = 0; i < chunks; ++i) {
        const silence_step step = replay_cut_step(kept, i, threshold, static_cast<unsigned>(s.silencedelay), det);
        // The count stops at the whole sectors read. With two and a half sectors of audio there
        // are three chunks: sectors_read is 2, so the reads reported are 1, 2 and 2.
        if (s.silenceinfo) {
            // Every chunk but a short last one was a whole sector.
            const std::uint64_t read = i + 1 < sectors_read ? i + 1 : sectors_read;
            silence_info_step(report, step, i + 1 == chunks, title, s.verbose != 0, read);
            write_track(t, report.text.data(), report.text.size());
        } else {
            text.clear();
            append_cut_text(text, step, s.verbose != 0);
            write_track(t, text.data(), text.size());
        }
    }
}

void write_plot(messages& m, const char* name, const std::string& svg)
{
    msg(m, "Opening file(w):   %s\n", name);
    write_whole_file(name, svg, false);
}

void finish(track_control& t, const silence_detector& detector, silence_report& report, long cd_bytes)
{
    const settings_record& s = t.ctx.settings;
    messages& m = t.ctx.msgs;
    const kept_values& kept = detector.kept;
    const auto delay = static_cast<unsigned>(s.silencedelay);
    const bool zero_apart = detector.zero_apart != 0;
    // Threshold 0 over kept values is threshold 1 (see zero_apart).
    unsigned threshold = zero_apart ? 1u : static_cast<unsigned>(s.silencethresh);
    floor_estimate floor;
    // A plot needs the estimate even when the threshold was given by hand; in that case the given
    // threshold still stands.
    if (s.silencethresh_auto || s.silenceplot != nullptr)
        floor = estimate_floor(kept, delay);
    if (s.silencethresh_auto) {
        threshold = floor.threshold;
        msg(m, "Silence threshold: auto -> %u (%s)\n", threshold, level_text(value_level_db(threshold)).c_str());
    }

    track_plan plan;
    if (s.silencetracks) {
        track_request r;
        r.threshold = threshold;
        r.delay = delay;
        r.mode = s.gaps;
        // Both lengths are divided down to whole sectors, the unit of the kept values, so a
        // remainder below one sector is dropped.
        r.mintrack = static_cast<std::uint64_t>(s.mintrack / sector_bytes);
        r.minsound = static_cast<std::uint64_t>(s.minsound / sector_bytes);
        r.tracks = static_cast<std::uint64_t>(s.tracks);
        plan = plan_tracks(kept, r);
        if (plan.threshold != threshold)
            msg(m, "Silence threshold: raised to %u (%s) for %li tracks\n", plan.threshold,
                level_text(value_level_db(plan.threshold)).c_str(), s.tracks);
    } else {
        // Without track planning these fields are filled by hand, since the plot takes the same
        // plan in both cases.
        plan.threshold = threshold;
        plan.intervals = find_intervals(kept, threshold, delay);
        plan.input_sectors = kept.values.size();
        // Text is held back here only for an automatic threshold, so the output is opened now that
        // the threshold is known.
        if (detector.defer) {
            open_track(t, t.index);
            write_replayed_text(t, report, kept, threshold, cd_bytes);
        }
    }
    // Set after both branches, because the result of plan_tracks replaces the whole plan.
    plan.threshold_auto = s.silencethresh_auto != 0;
    plan.floor = floor;
    if (zero_apart && plan.threshold == 1)
        plan.threshold = 0;

    // Drawn before the check for enough gaps, so that a run that fails there still leaves its
    // plot.
    if (s.silenceplot != nullptr)
        write_plot(m, s.silenceplot, silence_plot_svg(kept.values, plan));
    if (!s.silencetracks)
        return;
    if (!plan.enough) {
        char text[96];
        std::snprintf(text, sizeof text, "found %li gaps, too few for %li tracks",
                      static_cast<long>(plan.gaps_found), s.tracks);
        content_error(text, nullptr);
    }
    if (plan.intervals.size() < 2)
        msg(m, "No gap found: one track\n");
    const std::string line = cut_numbers_line(plan.cuts);
    // Opened only once the plan is known to hold enough tracks.
    open_track(t, t.index);
    write_track(t, line.data(), line.size());
    write_image_sheets(s, plan, m);
}

}  // namespace

void start_silence_analysis(const settings_record& s, silence_detector& det, long insize)
{
    if (!s.silencecuts)
        return;
    det.defer = s.silencetracks || s.silencethresh_auto ? 1 : 0;
    // Held-back text can only be rebuilt from kept values, so defer must always bring keep with
    // it.
    det.keep = det.defer || s.silenceplot != nullptr ? 1 : 0;
    det.zero_apart = !s.silencethresh_auto && s.silencethresh == 0 ? 1 : 0;
    // The extra element is for a partial last sector. An unknown size (-1) reserves nothing, and
    // the vectors grow as they fill.
    if (det.keep && insize > 0) {
        det.kept.values.reserve(static_cast<std::size_t>(insize / sector_bytes + 1));
        det.kept.noisy.reserve(static_cast<std::size_t>(insize / sector_bytes + 1));
    }
}

void finish_silence_analysis(track_control& t, const silence_detector& detector, silence_report& report,
                             long cd_bytes)
{
    // Without kept values no text was held back and no plot was asked for, so nothing is left to
    // do.
    if (detector.keep)
        finish(t, detector, report, cd_bytes);
}
