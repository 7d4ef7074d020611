#include "run/run_context.h"

#include "base/durations.h"

long cut_number(const run_context& ctx, int i)
{
    const settings_record& s = ctx.settings;
    return cut_sector(s.cuts[static_cast<std::size_t>(i)], i == s.ncuts - 1, ctx.insize);
}
