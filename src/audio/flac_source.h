#pragma once

// FLAC inputs, decoded by libFLAC: CD audio as it is decoded, any other
// layout through the converter.

#include <cstdio>
#include <memory>
#include <string_view>

#include "audio/input_source.h"

/// True when `head`, the first bytes of an input, begin a FLAC stream.
bool flac_head(std::string_view head);

/// The CD audio of a FLAC stream that begins where `fd` stands in a regular
/// file, from STREAMINFO; -1 where it does not count its samples or cannot
/// be read (the run says why when it opens it).
long probe_flac_input(int fd);

/// A FLAC input on its open stream `f`, of which `taken` was read already:
/// its metadata read, its samples refused (kind 3) when the converter does
/// not take them, with the converter's message when it does. `cd_bytes`,
/// where given, gets its CD audio as probe_flac_input counts it.
std::unique_ptr<input_source> open_flac_input(std::FILE* f, bool named, std::string_view taken, messages& m,
                                              long* cd_bytes = nullptr);
