#include "audio/sources.h"

#include "audio/stream_source.h"

input_spec input_of(const settings_record& s)
{
    input_spec in;
    in.named = s.infile != nullptr;
    if (in.named)
        in.name = s.infile;
    in.format = s.informat;
    in.little = s.in_little != 0;
    in.noconvert = s.noconvert != 0;
    return in;
}

// Every format the options name is read by the stream sources; a format
// with a decoder of its own gets its branch here.
long probe_input_size(const input_spec& in, messages& m)
{
    return probe_pcm_input(in, m);
}

std::unique_ptr<input_source> open_input_source(const input_spec& in, messages& m)
{
    return open_pcm_input(in, m);
}
