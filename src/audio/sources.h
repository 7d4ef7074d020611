#pragma once

// The sources there are, each for the formats it reads: a run probes and
// opens its input here, and a new format gets its branch here.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "audio/input_source.h"
#include "base/settings.h"

struct messages;

/// The input of the run's settings.
input_spec input_of(const settings_record& s);

/// Bytes of CD audio the input holds, as far as is known before it is
/// opened: -1 for a pipe or a FIFO, which is not even opened. For wav, the
/// samples its header trusts, after any conversion.
long probe_input_size(const input_spec& in, messages& m);

/// Opens the input and reads its header, with the header's messages; ends
/// the run where it cannot be opened or its samples cannot be taken.
std::unique_ptr<input_source> open_input_source(const input_spec& in, messages& m);

/// An input on a pipe or a FIFO, opened before the run so that a FLAC stream
/// is sized by its STREAMINFO as a file is: its head read, and a FLAC
/// stream's metadata. What the opening said, and the fault it met, wait for
/// the run, which meets them where it would have opened the input.
struct held_input {
    held_input() = default;
    ~held_input();
    held_input(const held_input&) = delete;
    held_input& operator=(const held_input&) = delete;

    std::unique_ptr<input_source> source;  // a FLAC stream's, else none
    std::FILE* stream = nullptr;           // without a source: the open stream
    std::string taken;                     // of which these bytes were read
    bool named = false;
    std::string said;
    std::exception_ptr fault;
    long cd_bytes = -1;  // as probe_input_size counts it
};

/// For an input read as wav from a pipe or a FIFO (standard input may be a
/// socket too): opens it and holds it for the run; null for any other (a
/// file, a device, a terminal).
std::unique_ptr<held_input> hold_streamed_input(const input_spec& in, std::FILE* message_stream);

/// The run's source of a held input, with what its opening said; `in` as
/// open_input_source takes it.
std::unique_ptr<input_source> open_held_input(held_input& held, const input_spec& in, messages& m);
