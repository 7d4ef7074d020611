#pragma once

// What an input file says of itself before it is read: whether its head
// names its format, and the title and performer it names itself by (a wav
// file's LIST INFO chunk, INAM and IART; a FLAC file's Vorbis comments, TITLE
// and ARTIST).

#include <string>

/// The regular file `path` begins as a RIFF, RF64 or BW64 file of WAVE or as a
/// FLAC stream: its header says what it holds, whatever the input options say.
bool names_own_format(const std::string& path);

struct input_tags {
    std::string title;      // UTF-8
    std::string performer;
};

/// The tags of the regular file `path`; none for another kind of file, one
/// that holds none, or one that cannot be read (the run says why when it
/// opens it).
input_tags read_input_tags(const std::string& path);
