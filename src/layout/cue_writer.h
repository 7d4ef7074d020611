#pragma once

// Cue sheets written: of track files, and of one image cut into tracks.

#include <string>
#include <vector>

#include "layout/cue_sheet.h"
#include "layout/track_layout.h"

/// The FILE type keyword: WAVE (for FLAC too), BINARY or MOTOROLA.
const char* cue_type_name(cue_file_type type);

/// A sheet of the files, to be burnt disc-at-once with no gaps added: every
/// index in the file it lies in, a FILE line before the first index in each
/// file, a TRACK with its texts before its first index. Texts are written as
/// given, a line break in them as a blank.
layout_text write_track_cue(const disc_layout& layout);

/// A sheet of one image: a FILE, then per track its INDEX 00 (where it differs
/// from INDEX 01) and INDEX 01.
layout_text write_image_cue(const std::string& image, cue_file_type type,
                            const std::vector<image_track>& tracks);
