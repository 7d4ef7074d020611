/*
 * Prints the settings in effect as one message. print_settings first prepares the parts whose form
 * varies (the silence search, the input size, the first and last cut), then passes everything to a
 * single msg call whose arguments must follow the order of its format. It reads the input size and
 * the cut numbers that validate_settings works out, so it belongs after that call.
 */
#include "cli/settings_report.h"

#include <cstdio>

#include "base/durations.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/sample_order.h"
#include "base/settings.h"
#include "run/joined_inputs.h"
#include "run/run_context.h"
#include "silence/levels.h"

namespace {

const char* order_name(int little)
{
    return little ? "little" : "big";
}

// The place of the track number follows an output name; a template shows its own.
const char* output_shown(const settings_record& s)
{
    if (s.name != nullptr)
        return s.name;
    if (s.image != nullptr)
        return s.image;
    return s.outfile != nullptr ? s.outfile : "(stdout)";
}

const char* yes_no(int flag)
{
    return flag ? "yes" : "no";
}

}  // namespace

void print_settings(run_context& ctx)
{
    const settings_record& s = ctx.settings;
    const long insize = ctx.insize;

    char silences[160] = "no";
    char threshold[64] = "auto";
    // With an automatic threshold the text stays "auto". A level given in dB passes both tests,
    // and the second one overwrites the plain number with the number and its dB text.
    if (!s.silencethresh_auto)
        std::snprintf(threshold, sizeof threshold, "%li", s.silencethresh);
    if (s.silencethresh_in_db)
        std::snprintf(threshold, sizeof threshold, "%li (%s)", s.silencethresh,
                      level_text(s.silencethresh_db).c_str());
    // The cast keeps the fraction of a second in the division.
    if (s.silencecuts)
        std::snprintf(silences, sizeof silences, "%s   (threshold %s, delay %li C = %.2f s)", "yes", threshold,
                      s.silencedelay, static_cast<double>(s.silencedelay) / sectors_per_second);
    // parse_options sets silencecuts for both modes, so a tag stands beside a "yes".
    const char* silence_mode = s.silenceinfo ? "[INFO]" : s.silencetracks ? "[TRACKS]" : "";

    // This text stays when insize is -1, the mark of an input whose size is unknown.
    char input_size[128] = "not sizeable/seekable (reading pipe?)";
    if (insize != -1)
        std::snprintf(input_size, sizeof input_size, "%li b = %li C = %li s = %s min", insize,
                      insize / sector_bytes, insize / bytes_per_second,
                      format_time(static_cast<unsigned long>(insize)).text);

    // Without cuts both stay 0, and the two "Skipping" lines show zero.
    long first = 0;
    long last = 0;
    if (s.ncuts > 0) {
        first = cut_number(ctx, 0);
        last = cut_number(ctx, s.ncuts - 1);
    }

    // Whole sectors only, a partial one is dropped; the unsigned result matches the %lu in the
    // format.
    const auto sectors = [](long bytes) { return static_cast<unsigned long>(bytes) / sector_bytes; };
    // Returns the formatted time by value. The temporary lives until the end of the full
    // expression, so its text may be used as an argument of the msg call but not kept in a pointer
    // beyond it.
    const auto time = [](long bytes) { return format_time(static_cast<unsigned long>(bytes)); };

    // The ".%02d" at the end is an argument for %s and so is printed as it stands: an outfile
    // "track" without a template or image shows as "track.%02d".
    msg(ctx.msgs, "Host is:            %s\n"
        "Byte order in, out: %s -> %s\n"
        "Format in, out:     %s -> %s\n"
        "Scale:              %li%%, * %f\n"
        "Swap channels:      %s\n"
        "Do ->mono->stereo:  %s\n"
        "Find silences:      %s  %s\n"
        "Add silence:        %lu C = %s min, %lu C = %s min\n"
        "Fade-in / -out:     %lu C = %s min, %lu C = %s min\n"
        "Input data size:    %s\n"
        "Number of cuts:     %i\n"
        "Skipping before:    %s min = %li C  (excl) (first cut)\n"
        "Skipping after:     %s min = %li C  (incl) (last cut)\n"
        "Input filename:     %s\n"
        "Output filename:    %s%s\n"
        "-\n",
        order_name(machine_little ? 1 : 0), order_name(s.in_little), order_name(s.out_little),
        format_name(s.informat), format_name(s.outformat), s.iscale, static_cast<double>(s.fscale),
        yes_no(s.swapchannels), yes_no(s.monostereo), silences, silence_mode,
        sectors(s.startsilence), time(s.startsilence).text, sectors(s.endsilence),
        time(s.endsilence).text, sectors(s.fadein), time(s.fadein).text, sectors(s.fadeout),
        time(s.fadeout).text, input_size, s.ncuts, format_time(static_cast<unsigned long>(first) * sector_bytes).text,
        first, format_time(static_cast<unsigned long>(last) * sector_bytes).text, last,
        input_title(s, ctx.layout).c_str(), output_shown(s),
        s.name == nullptr && s.outfile != nullptr ? ".%02d" : "");
}
