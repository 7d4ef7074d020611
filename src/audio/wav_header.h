#pragma once

#include "audio/wav_format.h"

/// Reads and checks the input's header, with its warnings; sets the input's
/// data limit. Ends the program on a short or failed read.
void read_wav_header();

/// Writes the header at the start of the current output.
void write_wav_header(const wav_header& header);
