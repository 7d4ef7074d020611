#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "convert/pcm_layout.h"

/// Wav files of any common PCM layout holding a synthetic tone, for the
/// converter's tests and the command line's.

enum class tone_shape {
    sine,
    square,  // +amplitude where the sine is >= 0, else -amplitude
};

struct pcm_fixture {
    unsigned format_tag = format_tag_pcm;  // 1 integer PCM (8 bits unsigned), 3 IEEE float
    unsigned bits = 16;
    unsigned channels = 2;
    unsigned rate = 44100;
    std::size_t frames = 22050;
    double frequency = 1000.0;
    double amplitude = 0.5;  // of full scale; float files may go beyond 1
    double phase = 0.0;      // radians at frame 0, first channel
    double channel_phase = 0.0;  // added for each further channel
    tone_shape shape = tone_shape::sine;
    bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE, the tag as its sub-format
    std::vector<std::string> chunks_before_data;  // whole chunks, e.g. from riff_chunk
    std::vector<std::string> chunks_after_data;
};

/// The tone's exact value, in units of full scale, before it is stored.
double fixture_value(const pcm_fixture& f, std::size_t frame, unsigned channel);

/// The tone as stored in the data chunk: rounded to the nearest integer step
/// and held within range for integer layouts.
std::string fixture_samples(const pcm_fixture& f);

/// A whole wav file: RIFF/WAVE, fmt (18 bytes and a fact chunk for float,
/// 40 when extensible), the extra chunks, data (padded when odd).
std::string fixture_wav(const pcm_fixture& f);
void write_fixture_wav(const std::string& path, const pcm_fixture& f);

/// The layout the file's fmt chunk describes, the tag resolved.
pcm_layout fixture_layout(const pcm_fixture& f);
