#include "audio/sinks.h"

#include "audio/pcm_sink.h"

sink_spec sink_of(const settings_record& s)
{
    return {s.outformat, s.out_little != 0, s.noclobber != 0};
}

// Every format the options name is written by the pcm sinks; a format with
// an encoder of its own gets its branch here.
std::unique_ptr<track_sink> open_track_sink(const sink_spec& spec, const track_opening& track, messages& m)
{
    return open_pcm_sink(spec, track, m);
}
