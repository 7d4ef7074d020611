#include "checksum/checksum_stream.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <nettle/md5.h>
#include <zlib.h>

#include "base/cd.h"
#include "base/interrupt.h"
#include "base/sample_order.h"

namespace {

// Eight slots of 32 KiB: each fits the first-level cache while the other
// sums read it, and the writer sleeps only once the MD5 is half a queue behind.
constexpr std::size_t slot_frames = 8192;
constexpr std::size_t slot_count = 8;

struct slot {
    std::array<unsigned char, slot_frames * frame_bytes> bytes;
    std::size_t frames = 0;
    bool ends_track = false;
};

SAMPLE_LOOP_CLONES void copy_exchanging(unsigned char* to, const unsigned char* from, std::size_t samples)
{
    for (std::size_t i = 0; i < samples; ++i) {
        to[2 * i] = from[2 * i + 1];
        to[2 * i + 1] = from[2 * i];
    }
}

}  // namespace

struct checksum_worker {
    std::array<slot, slot_count> slots;
    std::size_t fill = 0;  // the slot being filled, not queued

    std::uint32_t crc = 0;
    accuraterip_state accuraterip;
    bool in_track = false;

    // The MD5's side; `hash`, `md5` and `digest` belong to the thread while it
    // runs. The rest is under `lock`.
    md5_ctx md5{};
    std::array<unsigned char, 16> digest{};
    std::mutex lock;
    std::condition_variable queue_changed;
    std::size_t head = 0;    // the oldest queued slot
    std::size_t queued = 0;
    bool digest_ready = false;
    bool stopping = false;
    bool writer_waits = false;
    std::thread hash;
};

namespace {

void hash_slot(checksum_worker& w, const slot& s)
{
    md5_update(&w.md5, s.frames * frame_bytes, s.bytes.data());
    if (s.ends_track)
        md5_digest(&w.md5, MD5_DIGEST_SIZE, w.digest.data());  // and starts anew
}

void hash_queue(checksum_worker& w)
{
    std::unique_lock<std::mutex> guard(w.lock);
    for (;;) {
        w.queue_changed.wait(guard, [&w] { return w.queued > 0 || w.stopping; });
        if (w.queued == 0)
            return;
        const slot& s = w.slots[w.head];
        const bool ends_track = s.ends_track;
        guard.unlock();
        hash_slot(w, s);
        guard.lock();
        w.head = (w.head + 1) % slot_count;
        --w.queued;
        w.digest_ready = w.digest_ready || ends_track;
        // The writer waits for half the queue, or for the digest.
        if (w.writer_waits && (w.queued <= slot_count / 2 || w.digest_ready))
            w.queue_changed.notify_all();
    }
}

// The thread blocks every signal, so that a signal interrupts the caller's
// reads and writes, not the hashing.
void start_md5_thread(checksum_worker& w)
{
    const signals_blocked quiet;
    try {
        w.hash = std::thread([&w] { hash_queue(w); });
    } catch (const std::system_error&) {
        // No thread to be had: the MD5 is taken in this one, slower.
    }
}

// Sums the filled slot here and hands it to the thread for the MD5.
void pass_slot(checksum_worker& w, bool ends_track)
{
    slot& s = w.slots[w.fill];
    s.ends_track = ends_track;
    w.crc = static_cast<std::uint32_t>(crc32_z(w.crc, s.bytes.data(), s.frames * frame_bytes));
    feed_accuraterip(w.accuraterip, s.bytes.data(), s.frames);
    if (!w.hash.joinable()) {
        hash_slot(w, s);
        s.frames = 0;
        return;
    }
    std::unique_lock<std::mutex> guard(w.lock);
    ++w.queued;
    w.queue_changed.notify_all();
    if (w.queued == slot_count) {
        w.writer_waits = true;
        w.queue_changed.wait(guard, [&w] { return w.queued <= slot_count / 2; });
        w.writer_waits = false;
    }
    w.fill = (w.fill + 1) % slot_count;
    w.slots[w.fill].frames = 0;
}

track_sums end_track(checksum_worker& w, bool last_track)
{
    pass_slot(w, true);
    w.in_track = false;
    if (w.hash.joinable()) {
        std::unique_lock<std::mutex> guard(w.lock);
        w.writer_waits = true;
        w.queue_changed.wait(guard, [&w] { return w.digest_ready; });
        w.writer_waits = false;
        w.digest_ready = false;
    }
    const accuraterip_sums ar = finish_accuraterip(w.accuraterip, last_track);
    return {w.crc, ar.v1, ar.v2, w.digest};
}

}  // namespace

void checksum_worker_deleter::operator()(checksum_worker* worker) const
{
    if (worker->hash.joinable()) {
        {
            std::lock_guard<std::mutex> guard(worker->lock);
            worker->stopping = true;
            worker->queue_changed.notify_all();
        }
        worker->hash.join();
    }
    delete worker;
}

void start_track_checksums(checksum_stream& stream, bool first_track)
{
    if (!stream.worker) {
        stream.worker.reset(new checksum_worker);
        md5_init(&stream.worker->md5);
        if (stream.md5_thread)
            start_md5_thread(*stream.worker);
    }
    checksum_worker& w = *stream.worker;
    if (w.in_track)
        end_track(w, false);
    w.crc = static_cast<std::uint32_t>(crc32_z(0, nullptr, 0));
    start_accuraterip(w.accuraterip, first_track);
    w.slots[w.fill].frames = 0;
    w.in_track = true;
}

void feed_track_checksums(checksum_stream& stream, const unsigned char* frames, std::size_t count,
                          bool little)
{
    checksum_worker& w = *stream.worker;
    while (count > 0) {
        slot& s = w.slots[w.fill];
        const std::size_t take = std::min(count, slot_frames - s.frames);
        unsigned char* to = s.bytes.data() + s.frames * frame_bytes;
        if (little)
            std::memcpy(to, frames, take * frame_bytes);
        else
            copy_exchanging(to, frames, take * 2);
        s.frames += take;
        frames += take * frame_bytes;
        count -= take;
        if (s.frames == slot_frames)
            pass_slot(w, false);
    }
}

track_sums finish_track_checksums(checksum_stream& stream, bool last_track)
{
    return end_track(*stream.worker, last_track);
}
