#include "run/run_context.h"

#include "base/durations.h"

long cut_number(const run_context& ctx, int i)
{
    const settings_record& s = ctx.settings;
    return cut_sector(s.cuts[static_cast<std::size_t>(i)], i == s.ncuts - 1, ctx.insize);
}

long track_end(const run_context& ctx, int i)
{
    const settings_record& s = ctx.settings;
    // The report shows that end as the largest input a 32-bit size holds;
    // a pipe may well bring more.
    if (ctx.insize == -1 && i == s.ncuts - 1 && s.cuts[static_cast<std::size_t>(i)] == 0)
        return no_track_end;
    return cut_number(ctx, i);
}
