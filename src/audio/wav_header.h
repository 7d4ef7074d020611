#pragma once

#include <string>

#include "audio/wav_format.h"

/// Reads and checks the input's header, with its warnings; sets the input's
/// data limit. Ends the program on a short or failed read, on samples that
/// can neither be taken as CD audio nor converted to it, and, when
/// `not_framed` is not empty, with it as a fault of what the file holds on a
/// header that is no RIFF, RF64 or BW64. Returns true when the samples, whose
/// layout it puts in `samples`, are to be converted.
bool read_wav_header(pcm_layout& samples, const std::string& not_framed = {});
/// True when the header last read describes CD audio exactly (PCM, two
/// channels, 44100 Hz, 16 bits): samples to take as they stand.
bool wav_input_is_cd_audio();

/// Writes the header where the output stands: at the start of a track.
void write_wav_header(const wav_header& header);

/// Writes the header over the one at the start of this run's output, then
/// goes back to the end of what was written. Needs a seekable output.
void rewrite_wav_header(const wav_header& header);

/// On the way out of an interrupted run: writes what the output holds back
/// and completes the header at the start of this run's output with the sizes
/// of what is there. Ignores failures. Needs a seekable output.
void complete_wav_header_quietly();
