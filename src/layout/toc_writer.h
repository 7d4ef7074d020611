#pragma once

// cdrdao TOC files written: of track files, and of one image cut into tracks.

#include <string>
#include <vector>

#include "layout/cue_sheet.h"
#include "layout/track_layout.h"

/// `text` as a cdrdao string, quotes included: ISO-8859-1 (other characters as
/// '?' when `latin1`, else the bytes as they are), a quote as \", a backslash,
/// controls and bytes above 0x7E as octal escapes.
std::string toc_string(const std::string& text, bool latin1);

/// A TOC of the files: per track TRACK AUDIO, its flags, ISRC and CD-TEXT
/// (title, performer, the disc's where the track has none, and songwriter),
/// PREGAP silence, then its audio as FILE "name" start length (to a file's
/// end without a length), START where INDEX 01 is, INDEX for the later
/// indexes, POSTGAP as SILENCE. cdrdao reads a name ending in .wav as wav and
/// any other as big-endian samples (BINARY ones are marked SWAP), so a name
/// that contradicts its type is refused.
layout_text write_track_toc(const disc_layout& layout);

/// A TOC of one image of `image_sectors`: per track FILE "image" start length
/// from its INDEX 00 to the next track's (the last one to the file's end, no
/// length), with START at its INDEX 01. The first track begins at the image's
/// start, the audio before its INDEX 01 its pregap.
layout_text write_image_toc(const std::string& image, cue_file_type type,
                            const std::vector<image_track>& tracks, long image_sectors);
