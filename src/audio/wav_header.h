#pragma once

// The header of a wav input: read, checked and told about.

#include <cstdio>
#include <string>

#include "audio/wav_format.h"

struct messages;

/// What a wav input's header says the source is to do with its samples.
struct wav_reading {
    bool converting = false;  // to CD audio, from `layout`
    pcm_layout layout;
    /// PCM, two channels, 44100 Hz, 16 bits: CD audio exactly as it lies.
    bool cd_audio = false;
    long data_bytes = -1;      // the samples the header trusts, -1: read to the end
    long declared_bytes = -1;  // the data size a sized input's header declares, -1: none
};

/// Reads and checks the header at the start of `in`, with its messages. Ends
/// the run on a short or failed read, on samples that can neither be taken
/// as CD audio nor converted to it, and, when `not_framed` is not empty, with
/// it as a fault of what the file holds on a header that is no RIFF, RF64 or
/// BW64. `noconvert` takes every file's data as CD audio.
wav_reading read_wav_header(std::FILE* in, bool noconvert, const std::string& not_framed, messages& m);
