#pragma once

// Where a run's CD audio comes from. Every kind of input (raw and cdr files
// and streams, wav with its converter, a sequence of inputs read as one)
// stands behind one small interface, so that the sector loop reads them all
// alike and a new format is one new source.

#include <cstddef>
#include <string>

#include "base/settings.h"

struct messages;

/// One input as the command line or a cue sheet names it. A value: the same
/// input can be probed, and opened again, from it.
struct input_spec {
    bool named = false;  // false: standard input
    std::string name;
    int format = fmt_wav;
    bool little = true;  // the byte order of raw samples
    bool noconvert = false;
    /// For a WAVE image whose head could not be looked at before the run: the
    /// fault to end the run with when its header is no RIFF, RF64 or BW64.
    std::string not_framed;
};

class input_source {
public:
    virtual ~input_source() = default;

    /// The next `count` bytes of CD audio, or fewer (`got` of them) only at
    /// the end: in place, writable until the next read.
    virtual unsigned char* read(std::size_t count, std::size_t& got) = 0;
    /// True once a read has reached the end; as with a file, a read that ends
    /// exactly at the end leaves it false until the next read.
    virtual bool at_end() const = 0;
    /// Bytes of CD audio read so far.
    virtual long bytes_read() const = 0;
    /// The byte order of the samples read: little endian or big.
    virtual bool little() const = 0;
    /// The samples lie in the file as CD audio, as they are read: a sheet can
    /// point into it, and the kernel may copy from it.
    virtual bool cd_audio_on_disk() const = 0;
    /// For a run whose chain changes no byte: the samples of a regular file
    /// are not read but copied by the kernel as they are written. False where
    /// that cannot be.
    virtual bool hand_to_kernel() = 0;
    /// The descriptor of the file being read, -1 when none is open: no track
    /// may be written over it.
    virtual int descriptor() const = 0;
    /// After the last read: what the input has to say about how it ended (a
    /// wav cut short, samples held at full scale or replaced in a conversion).
    virtual void report_end(messages& m) = 0;
    /// Closes the input; a failure ends the run.
    virtual void close() = 0;
};
