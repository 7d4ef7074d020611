#pragma once

// What a finished run must have left behind, worked out from the input bytes
// and the settings alone, independently of the program's own code.

#include <string>
#include <vector>

#include "base/settings.h"

namespace fuzz {

/// The sample bytes an input holds in a format, or header_eof when the input
/// ends before the samples start (a wav header cut short, or an RF64 or BW64
/// header without its whole ds64 chunk).
struct input_samples {
    bool header_eof = false;
    bool refused = false;    // a fmt chunk the converter does not take
    bool converted = false;  // the samples are converted to CD audio
    long bytes = 0;          // CD audio bytes, after the conversion
    long offset = 0;         // where the samples start
};

/// The name of a file in the scratch directory as the listings give it:
/// without "./" and doubled slashes, and "alias/", a link to the folder
/// "real", as "real/".
std::string same_name(std::string name);

/// Wav input is walked chunk by chunk after "RIFF", size, "WAVE" (or "RF64"
/// or "BW64", size, "WAVE" and a ds64 chunk whose sizes stand for
/// 0xFFFFFFFF); anything else has a fixed 44-byte header. A data size of 0 or
/// 0xFFFFFFFF runs to the end of the input; any other ends the samples there
/// at the latest. A fmt chunk before the data of other than 2 channels,
/// 44100 Hz and 16 bits makes the samples converted (n frames at rate r give
/// floor(n * 44100 / r + 1/2) CD frames) or refused, unless `noconvert`.
input_samples samples_in(const std::string& input, int informat, bool noconvert);

/// Size of an output holding `audio_bytes` (whole frames): the silences
/// around them, a wav header, cdr padded to whole sectors.
long output_size(long audio_bytes, int outformat, long startsilence, long endsilence);

/// Size of the single output of a run without cut numbers and without a
/// silence mode: only the last, short chunk can end in a partial frame, which
/// is dropped.
long single_output_size(long sample_bytes, int outformat, long startsilence, long endsilence);

/// The tracks that plain sector numbers as cut numbers give: refused when
/// validation must reject them (a negative one reaching before the start or on
/// an unsized input, or one below its predecessor); otherwise the audio bytes
/// of each track that is opened. A negative number counts back from the end of
/// a sized input, a last 0 is the end of the input.
struct cut_outcome {
    struct range {
        long from;  // first sample byte of the track
        long to;    // byte after its last, whole frames
    };
    bool refused = false;
    std::vector<range> tracks;
};
cut_outcome cut_tracks(const std::vector<long>& cuts, bool sized, long sample_bytes);

/// True when the chain only converts byte order and perhaps swaps channels:
/// no scaling, no mono, no fades, no silence mode.
bool audio_is_plain(const settings_record& s);

/// The bytes after any wav header of an output that holds the input's sample
/// bytes [from, to) under plain settings: the start silence, the samples in
/// the output's order, the end silence, cdr padding.
std::string expected_audio(const std::string& input, const input_samples& in, long from, long to,
                           const settings_record& s);

/// A FLAC track as the CD audio it holds, little endian; fails unless it
/// decodes whole.
std::string flac_samples(const std::string& name, const std::string& data);

/// Fails unless `data` holds `want` after `header` bytes.
void check_audio(const std::string& name, const std::string& data, std::size_t header,
                 const std::string& want);

/// Checks the files a run left in the scratch directory (all but `keep`) and
/// its messages against what the status and settings allow. `input` is the
/// bytes the run read, or null when not known; `sized` tells whether the
/// input could be measured (not a pipe).
/// Files in the scratch directory's `folders` count as outputs "FOLDER/NAME".
void check_outputs(const settings_record& s, int status, const std::string* input, bool sized,
                   const std::vector<std::string>& keep, const std::vector<std::string>& folders = {});

}  // namespace fuzz
