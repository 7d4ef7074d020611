#pragma once

// The sums of a run's tracks, taken while the tracks are written. The MD5
// costs more than the copy and the other sums together, so a thread of its
// own hashes a copy of the samples beside the writing. The copies pass
// through a few fixed slots: the memory is the same however long the track.

#include <cstddef>
#include <memory>

#include "checksum/track_sums.h"

struct checksum_worker;

struct checksum_worker_deleter {
    void operator()(checksum_worker* worker) const;
};

/// One track's sums at a time. Assigning {} stops the thread.
struct checksum_stream {
    /// false: the MD5 is taken in the caller's thread, as where no thread can be had.
    bool md5_thread = true;
    std::unique_ptr<checksum_worker, checksum_worker_deleter> worker;
};

/// A new track begins, the disc's first or a later one; the one in progress,
/// if any, is dropped.
void start_track_checksums(checksum_stream& stream, bool first_track);
/// `count` whole frames as written, in little-endian or big-endian order.
void feed_track_checksums(checksum_stream& stream, const unsigned char* frames, std::size_t count,
                          bool little);
/// The sums of the frames fed since the track began, as the disc's last track or not.
track_sums finish_track_checksums(checksum_stream& stream, bool last_track);
