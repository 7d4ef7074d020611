#include "audio/sinks.h"

#include "audio/flac_sink.h"
#include "audio/pcm_sink.h"

sink_settings sink_of(const settings_record& s)
{
    return {s.outformat, s.out_little != 0, s.noclobber != 0, s.flaclevel};
}

// The formats that hold the samples as they are go to the pcm sinks; FLAC
// has its encoder.
std::unique_ptr<track_sink> open_track_sink(const sink_settings& settings, const track_opening& track, messages& m)
{
    if (settings.format == fmt_flac)
        return open_flac_sink(settings, track, m);
    return open_pcm_sink(settings, track, m);
}
