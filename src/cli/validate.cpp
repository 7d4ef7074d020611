#include "cli/validate.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/source_sequence.h"
#include "audio/sources.h"
#include "base/durations.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/settings.h"
#include "cli/flac_settings.h"
#include "cli/help_text.h"
#include "cli/silence_settings.h"
#include "run/cue_plan.h"
#include "run/cut_control.h"
#include "run/joined_inputs.h"
#include "run/rip_check.h"
#include "run/run_files.h"
#include "run/track_files.h"

namespace {

bool outside_16_bit(long value)
{
    return value < -32768 || value > 32767;
}

bool fscale_out_of_range(float factor)
{
    // Compared before truncation, so that nan and huge values count as outside.
    const double truncated = std::trunc(static_cast<double>(factor));
    return !(truncated >= -32768.0 && truncated <= 32767.0);
}

// The cut numbers in sectors, in order: the typed ones read, the sheet's
// points taken as they are, each resolved and checked against the one before
// as soon as it is known.
std::vector<long> take_cut_numbers(run_context& ctx)
{
    settings_record& s = ctx.settings;
    const layout_state& l = ctx.layout;
    s.cuts.clear();
    std::vector<long> resolved;
    const auto take = [&](int i) {
        long sectors = 0;
        if (l.cuts_by_sheet) {
            sectors = static_cast<std::size_t>(i) < l.track_starts.size() ? l.track_starts[static_cast<std::size_t>(i)]
                                                                             : 0;
            // A point of the sheet must make a byte count, as a typed one must.
            long bytes = 0;
            if (__builtin_mul_overflow(sectors, sector_bytes, &bytes))
                error_exit(kind_usage, "number/unit syntax: ", (std::to_string(sectors) + "C").c_str());
        } else {
            sectors = parse_duration(s.cutargs[i]) / sector_bytes;
        }
        s.cuts.push_back(sectors);
        resolved.push_back(cut_number(ctx, i));
        return resolved.back();
    };
    long previous = take(0);
    for (int i = 1; i < s.ncuts; ++i) {
        const long current = take(i);
        if (current < previous) {
            char text[160];
            std::snprintf(text, sizeof text, "cut number (N+1) not >= (N)  (%li not >= %li)", current,
                          previous);
            error_exit(kind_usage, text, nullptr);
        }
        previous = current;
    }
    return resolved;
}

}  // namespace

void validate_settings(run_context& ctx)
{
    settings_record& s = ctx.settings;
    messages& m = ctx.msgs;
    // Nothing is written, not even a warning, before the run's files are
    // known not to meet: standard error may be the input.
    hold_messages(m);
    const bool stdout_used = m.stream == stdout || !named_output(s) || s.help || s.usage || s.version;
    check_standard_streams(s, stdout_used, ctx.errors);
    if (outside_16_bit(s.iscale))
        error_exit(kind_usage, "scale factor out of range", nullptr);
    if (fscale_out_of_range(s.fscale))
        error_exit(kind_usage, "scale factor out of range", nullptr);
    if (s.iscale < 0 || s.fscale < 0)
        msg(m, "Scale factor is negative. Will proceed and assume you know what you are doing.\n");

    load_join(s, ctx.layout, m);
    load_cue_sheet(s, ctx.layout, m);
    check_track_names(s, ctx.layout);
    check_run_files(s, ctx.layout, stdout_used, ctx.errors);
    release_messages(m);
    // A stream is opened now to be sized, as a file is measured: not for a
    // run that only shows a text.
    if (ctx.layout.joined.empty() && !(s.help || s.usage || s.version))
        ctx.held = hold_streamed_input(input_of(s), m.stream);
    if (ctx.held != nullptr)
        ctx.insize = ctx.held->cd_bytes;
    else
        ctx.insize = ctx.layout.joined.empty() ? probe_sequence_size({input_of(s)}, m) : joined_size(ctx.layout);
    check_cue_input(s, ctx.layout, ctx.insize);

    std::vector<long> cuts;
    if (s.ncuts > 0) {
        if (s.ncuts > 2 && !named_output(s))
            error_exit(kind_usage, "can not cut more than 1 part to stdout", nullptr);
        if (s.ncuts == 1)
            error_exit(kind_usage, "must have >= 2 cut numbers", nullptr);
        cuts = take_cut_numbers(ctx);
    }
    plan_image(s, ctx.layout, cuts);
    load_rip_log(ctx);
    // The requested text goes to standard output, even under --quiet.
    if (s.help) {
        redirect_messages(m, stdout);
        show_help(m);
    }
    if (s.usage) {
        redirect_messages(m, stdout);
        show_usage(ctx);
    }
    if (s.version) {
        redirect_messages(m, stdout);
        show_version(m);
    }
    if (s.iscale != 100 && s.fscale != 1.0f) {
        msg(m, "Both integer and float scale given - float scale ignored.\n");
        s.fscale = 1.0f;
    }
    if (s.silencethresh < 0 || s.silencethresh > 65535 || s.silencedelay < 0 || s.silencedelay > 65535)
        error_exit(kind_usage, "silence threshold and delay must be positive 16 bit", nullptr);
    if (s.silencedelay == 0)
        error_exit(kind_usage, "silence delay must be >= 1", nullptr);
    if (fadeout_needs_ring(ctx) && s.fadeout > longest_held_fadeout)
        error_exit(kind_usage, "can't fade out over more than 10 s when input size can't be determined",
                   nullptr);
    check_silence_settings(s);
    check_flac_settings(s);
    check_track_outputs(s, ctx.layout);
}
