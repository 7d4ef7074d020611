#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "base/records.h"
#include "base/settings.h"

// Sizes, positions and counts are longs: inputs of 4 GiB and more must count true.
static_assert(sizeof(long) >= 8, "counts need 64 bits");

/// The state of one conversion. Every run-long record lives here, so that
/// `rs = run_state{}` starts a new one.
struct run_state {
    std::FILE* msg_stream = nullptr;
    long insize = -1;               // sample bytes of the input, -1: unknown
    long next_sector = 0;           // chunk on which the cut control decides next
    long cut_end = 0;               // first sector after the current track
    settings_record run{};          // the run's copy of the settings
    process_info pinfo{};
    long first_cut = 0;
    long last_cut = 0;
    long bytes_total = 0;           // written to the outputs closed so far
    std::time_t out_start = -1;
    int out_open = 0;
    std::FILE* in_stream = nullptr;
    std::FILE* out_stream = nullptr;
    long bytes_out = 0;             // written to the current output
    std::string out_name;
    long bytes_in = 0;              // sample bytes read so far
    int cut_index = 1;              // the current track's number
    long data_left = -1;            // sample bytes left before the trusted end, -1: no limit
    int data_end = 0;               // a read reached the trusted end
    int in_named = 0;               // in_stream was opened by name
    int out_named = 0;              // out_stream was opened by name
    long declared_data = -1;        // wav data bytes a sized input's header declares, -1: none
    long out_base = 0;              // offset in out_stream where this run's output began
    int out_seekable = 1;           // a header rewrite lands where the header is
    int msg_errno = 0;              // the first failure writing a message
    bool holding_messages = false;  // messages wait in held_messages
    std::string held_messages;
    // Where error lines go: another stream, or none, when standard error is an input.
    std::FILE* error_stream = stderr;
    int wav_cd_audio = 0;           // the wav header read describes CD audio exactly
    fade_state fades{};
    silence_detector detector{};
    silence_report report{};
};

/// The one run of this process.
extern run_state rs;
