#include "cli/validate.h"

#include <cmath>
#include <cstdio>

#include "audio/streams.h"
#include "base/durations.h"
#include "base/error.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "cli/help_text.h"
#include "cli/silence_settings.h"
#include "run/cue_plan.h"
#include "run/cut_control.h"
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

// The requested text goes to standard output, even under --quiet; the bit
// bucket it replaces is closed so that repeated in-process runs leak nothing.
void messages_to_stdout()
{
    if (rs.msg_stream != nullptr && rs.msg_stream != stdout && rs.msg_stream != stderr)
        std::fclose(rs.msg_stream);
    rs.msg_stream = stdout;
}

void check_cut_order()
{
    long previous = cut_number(0);
    for (int i = 1; i < settings.ncuts; ++i) {
        const long current = cut_number(i);
        if (current < previous) {
            char text[160];
            std::snprintf(text, sizeof text, "cut number (N+1) not >= (N)  (%li not >= %li)", current,
                          previous);
            error_exit(kind_usage, text, nullptr);
        }
        previous = current;
    }
}

}  // namespace

void validate_settings()
{
    // Nothing is written, not even a warning, before the run's files are
    // known not to meet: standard error may be the input.
    hold_messages();
    const bool stdout_used = rs.msg_stream == stdout || !named_output(settings) || settings.help ||
                             settings.usage || settings.version;
    check_standard_streams(settings, stdout_used);
    if (outside_16_bit(settings.iscale))
        error_exit(kind_usage, "scale factor out of range", nullptr);
    if (fscale_out_of_range(settings.fscale))
        error_exit(kind_usage, "scale factor out of range", nullptr);
    if (settings.iscale < 0 || settings.fscale < 0)
        msg("Scale factor is negative. Will proceed and assume you know what you are doing.\n");

    load_cue_sheet(settings, layout);
    check_track_names(settings, layout);
    check_run_files(settings, layout, stdout_used);
    release_messages();
    rs.insize = probe_size(settings.infile, stdin, settings.informat, settings.noconvert);
    check_cue_input(settings, layout, rs.insize);
    load_rip_log(settings, layout);

    if (settings.ncuts > 0) {
        if (settings.ncuts > 2 && !named_output(settings))
            error_exit(kind_usage, "can not cut more than 1 part to stdout", nullptr);
        if (settings.ncuts == 1)
            error_exit(kind_usage, "must have >= 2 cut numbers", nullptr);
        check_cut_order();
    }
    if (settings.help) {
        messages_to_stdout();
        show_help();
    }
    if (settings.usage) {
        messages_to_stdout();
        show_usage();
    }
    if (settings.version) {
        messages_to_stdout();
        show_version();
    }
    if (settings.iscale != 100 && settings.fscale != 1.0f) {
        msg("Both integer and float scale given - float scale ignored.\n");
        settings.fscale = 1.0f;
    }
    if (settings.silencethresh < 0 || settings.silencethresh > 65535 || settings.silencedelay < 0 ||
        settings.silencedelay > 65535)
        error_exit(kind_usage, "silence threshold and delay must be positive 16 bit", nullptr);
    if (settings.silencedelay == 0)
        error_exit(kind_usage, "silence delay must be >= 1", nullptr);
    if (fadeout_needs_ring(settings, rs.insize) && settings.fadeout > longest_held_fadeout)
        error_exit(kind_usage, "can't fade out over more than 10 s when input size can't be determined",
                   nullptr);
    check_silence_settings();
    check_track_outputs(settings, layout);
}
