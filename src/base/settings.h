#pragma once

#include <vector>

#include "base/cd.h"
#include "base/gap_mode.h"

/// Format codes.
enum format_code : int {
    fmt_dflt = 0,
    fmt_raw = 1,
    fmt_cdr = 2,
    fmt_wav = 3,
    fmt_flac = 4,  // written only: an input read as wav that is FLAC is decoded
};

/// Everything the command line chooses. Durations are byte counts, always
/// whole sectors; threshold and delay are sector counts.
struct settings_record {
    int in_little = 1;
    int out_little = 0;
    long iscale = 100;
    float fscale = 1.0f;
    int swapchannels = 0;
    int monostereo = 0;
    int silencecuts = 0;
    int silenceinfo = 0;
    long silencethresh = 10;
    long silencedelay = 30;
    long fadein = 0;
    long fadeout = 0;
    int informat = fmt_wav;
    int outformat = fmt_cdr;
    long startsilence = 0;
    long endsilence = 0;
    const char* infile = nullptr;
    const char* outfile = nullptr;
    int ncuts = 0;
    char** cutargs = nullptr;  // the cut numbers as typed (ncuts of them), until validation
    /// The cut numbers in sectors, as given (negative: from the input's end, a
    /// last 0: the end), made at validation from the typed ones or the cue sheet.
    std::vector<long> cuts;
    int version = 0;
    int usage = 0;
    int help = 0;
    int quiet = 0;
    int verbose = 0;
    int noconvert = 0;  // take every wav's data as CD audio, as it stands
    // CD layouts: cue sheets in, cue sheets and TOC files out, track names.
    const char* cuesheet = nullptr;
    const char* cuecharset = nullptr;  // the sheet's character set, for iconv
    gap_mode gaps = gap_mode::append;
    const char* writecue = nullptr;
    const char* writetoc = nullptr;
    const char* name = nullptr;
    int noclobber = 0;
    int informat_set = 0;  // an input format or byte-order option was given
    int stdin_named = 0;   // "-" was given as the input
    // Tracks from the silences of a recording.
    int silencetracks = 0;
    long mintrack = shortest_track_sectors * sector_bytes;  // bytes; 0: no shortest track
    int mintrack_given = 0;
    long minsound = (sectors_per_second + 1) / 2 * sector_bytes;  // bytes, 0.5 s; 0: keep every sound
    int minsound_given = 0;
    long tracks = 0;                       // 0: one track per sound interval
    int silencethresh_auto = 0;            // the threshold found from the input
    int silencethresh_in_db = 0;           // given as a level: silencethresh_db
    double silencethresh_db = 0;
    const char* silenceplot = nullptr;
    // The sums of each track, and the rip log they are checked against.
    int checksums = 0;
    const char* verify = nullptr;
    // Many inputs read as one stream.
    int join = 0;
    std::vector<const char*> inputs;  // of --join, in their order; "-" is standard input
    const char* image = nullptr;      // the one file all the audio goes to
    int fix = 0;                      // each input of the join a track, its end moved back to a sector boundary
    // FLAC tracks.
    int flaclevel = 5;
    std::vector<const char*> tags;  // --tag NAME=VALUE, in their order
    long jobs = 0;                  // FLAC tracks encoded at once; 0: as many as the cores
    const char* flac_only = nullptr;  // the last option given that only FLAC tracks take
};

/// Audio (or text) goes to named files: an output name, a --name template
/// or an image.
inline bool named_output(const settings_record& s)
{
    return s.outfile != nullptr || s.name != nullptr || s.image != nullptr;
}

/// "dflt", "raw", "cdr", "wav", "flac", and "???" for anything else.
const char* format_name(int code);
