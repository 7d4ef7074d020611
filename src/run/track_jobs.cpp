#include "run/track_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "audio/sinks.h"
#include "base/error.h"
#include "base/interrupt.h"
#include "base/messages.h"
#include "base/settings.h"
#include "run/statistics.h"

namespace {

// Audio waits for its job in blocks of this size, and no more than a
// budget of it in all the queues together: enough for the sector loop to
// run ahead of each job, at most a few tracks in all.
constexpr std::size_t block_bytes = 256 * 1024;
constexpr std::size_t budget_per_job = 8 * 1024 * 1024;
constexpr std::size_t largest_budget = 32 * 1024 * 1024;

struct job {
    int number = 0;
    std::string shown;
    messages text;  // held: written out when the track's turn comes
    std::string after_written;
    std::unique_ptr<track_sink> sink;
    std::time_t started = 0;
    std::deque<std::string> blocks;
    bool ended = false;      // the loop has handed over the whole track
    bool cut_short = false;  // ended by a signal: what it was handed is encoded, then it is left as it stands
    bool abandoned = false;  // nothing more is to be written to it
    bool taken = false;      // a thread encodes it
    bool done = false;       // its thread is through with it
    bool finished = false;   // its file is complete
    bool failed = false;
    fatal_exit fault;
    long file_bytes = 0;
};

}  // namespace

struct track_jobs::state {
    messages& out;
    std::size_t threads_wanted;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::unique_ptr<job>> jobs;  // in track order; the reported ones are gone
    std::size_t queued = 0;
    std::size_t budget;
    bool stopping = false;
    long file_bytes = 0;

    state(messages& m, std::size_t n)
        : out(m), threads_wanted(n), budget(std::min(largest_budget, n * budget_per_job))
    {
    }

    job* next_untaken()
    {
        for (const auto& j : jobs)
            if (!j->taken)
                return j.get();
        return nullptr;
    }

    void encode(job& j)
    {
        try {
            for (;;) {
                std::string block;
                {
                    std::unique_lock<std::mutex> held(lock);
                    changed.wait(held, [&] { return !j.blocks.empty() || j.ended || j.abandoned || stopping; });
                    if (j.abandoned || stopping)
                        return;
                    if (j.blocks.empty() && j.cut_short)
                        return;
                    if (j.blocks.empty())
                        break;
                    block = std::move(j.blocks.front());
                    j.blocks.pop_front();
                    queued -= block.size();
                }
                changed.notify_all();
                j.sink->write(block.data(), block.size());
            }
            j.sink->finish();
            j.finished = true;
            j.file_bytes = j.sink->bytes();
            print_written(j.text, fmt_flac, "Wrote bytes:       ", j.file_bytes, j.shown.c_str());
            msg(j.text, "%s", j.after_written.c_str());
            print_elapsed(j.text, "Execution time:    ", j.started, "-\n");
        } catch (const fatal_exit& e) {
            j.fault = e;
            j.failed = true;
        } catch (const std::bad_alloc&) {
            j.fault = fatal_exit{kind_memory, "tracksaw: error: Could not allocate memory\n", 0, false};
            j.failed = true;
        }
    }

    void work()
    {
        for (;;) {
            job* j = nullptr;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return stopping || next_untaken() != nullptr; });
                if (stopping)
                    return;
                j = next_untaken();
                j->taken = true;
            }
            encode(*j);
            {
                const std::lock_guard<std::mutex> held(lock);
                j->done = true;
                // What a failed track still holds in its queue is not wanted.
                for (const std::string& b : j->blocks)
                    queued -= b.size();
                j->blocks.clear();
            }
            changed.notify_all();
        }
    }

    // The threads block every signal, so that a signal interrupts the sector
    // loop's reads, not an encoder's writes.
    void start_threads()
    {
        if (threads.size() >= threads_wanted || threads.size() >= jobs.size())
            return;
        const signals_blocked quiet;
        while (threads.size() < threads_wanted && threads.size() < jobs.size())
            threads.emplace_back([this] { work(); });
    }

    // Writes out the text of the jobs done, in order, up to the first one
    // not complete, whose text by then (its file opened) comes out too, as
    // a track written in the loop would have said it; returns the first
    // failed one, if any.
    job* report()
    {
        const std::lock_guard<std::mutex> held(lock);
        while (!jobs.empty() && jobs.front()->done) {
            job& j = *jobs.front();
            msg(out, "%s", j.text.held.c_str());
            if (!j.finished) {
                j.text.held.clear();
                return j.failed ? &j : nullptr;
            }
            file_bytes += j.file_bytes;
            jobs.pop_front();
        }
        return nullptr;
    }

    void stop_threads()
    {
        {
            const std::lock_guard<std::mutex> held(lock);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }
};

namespace {

// The loop's side of a job: blocks of the track into its queue.
class queued_sink final : public track_sink {
public:
    queued_sink(track_jobs::state& s, job& j) : s_(s), j_(j) { block_.reserve(block_bytes); }

    void write(const void* data, std::size_t count) override
    {
        const auto* p = static_cast<const char*>(data);
        audio_ += static_cast<long>(count);
        while (count > 0) {
            const std::size_t n = std::min(count, block_bytes - block_.size());
            block_.append(p, n);
            p += n;
            count -= n;
            if (block_.size() == block_bytes)
                hand_over();
        }
    }

    void finish() override
    {
        if (!block_.empty())
            hand_over();
        {
            const std::lock_guard<std::mutex> held(s_.lock);
            j_.ended = true;
        }
        s_.changed.notify_all();
    }

    // Interrupted, the track keeps what the loop wrote to it, as one written
    // here would; else it is abandoned with the run.
    void abandon(bool interrupted) override
    {
        if (!interrupted || abandoned_)
            return;
        abandoned_ = true;
        {
            const std::lock_guard<std::mutex> held(s_.lock);
            if (j_.done || j_.ended)
                return;
            // Past the budget by one block at most: nothing more follows.
            if (!block_.empty()) {
                s_.queued += block_.size();
                j_.blocks.push_back(std::move(block_));
            }
            j_.cut_short = true;
            j_.ended = true;
        }
        s_.changed.notify_all();
    }
    long bytes() const override { return audio_; }
    long header_bytes() const override { return 0; }
    long audio_bytes() const override { return audio_; }

private:
    void hand_over()
    {
        bool failed = false;
        {
            std::unique_lock<std::mutex> held(s_.lock);
            // A job that failed takes nothing more: its fault ends the run.
            s_.changed.wait(held, [&] { return s_.queued + block_.size() <= s_.budget || j_.done; });
            failed = j_.done;
            if (!failed) {
                s_.queued += block_.size();
                j_.blocks.push_back(std::move(block_));
            }
        }
        s_.changed.notify_all();
        block_ = std::string();
        block_.reserve(block_bytes);
        // The text of the tracks before it comes first, then the first fault.
        if (failed) {
            const job* first = s_.report();
            throw first != nullptr ? first->fault : j_.fault;
        }
    }

    track_jobs::state& s_;
    job& j_;
    std::string block_;
    long audio_ = 0;
    bool abandoned_ = false;
};

}  // namespace

long job_count(long jobs)
{
    if (jobs > 0)
        return jobs;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<long>(cores) : 1;
}

track_jobs::track_jobs(messages& m, long jobs) : s_(std::make_unique<state>(m, static_cast<std::size_t>(jobs))) {}

track_jobs::~track_jobs()
{
    if (!s_->threads.empty())
        abandon(false);
}

std::unique_ptr<track_sink> track_jobs::open(const sink_settings& settings, const track_opening& track)
{
    auto j = std::make_unique<job>();
    j->shown = track.name;
    j->text.stream = s_->out.stream;
    hold_messages(j->text);
    j->started = std::time(nullptr);
    try {
        j->sink = open_track_sink(settings, track, j->text);
    } catch (const fatal_exit& e) {
        // Its text takes its turn after the tracks before it, with the fault.
        j->fault = e;
        j->failed = j->taken = j->ended = j->done = true;
        const std::lock_guard<std::mutex> held(s_->lock);
        s_->jobs.push_back(std::move(j));
        throw;
    }
    job& added = *j;
    {
        const std::lock_guard<std::mutex> held(s_->lock);
        s_->jobs.push_back(std::move(j));
        s_->start_threads();
    }
    s_->changed.notify_all();
    return std::make_unique<queued_sink>(*s_, added);
}

void track_jobs::follow_written(const std::string& text)
{
    const std::lock_guard<std::mutex> held(s_->lock);
    if (!s_->jobs.empty())
        s_->jobs.back()->after_written = text;
}

void track_jobs::report_done()
{
    if (job* failed = s_->report())
        throw failed->fault;
}

long track_jobs::finish_all()
{
    {
        std::unique_lock<std::mutex> held(s_->lock);
        s_->changed.wait(held, [&] {
            for (const auto& j : s_->jobs)
                if (!j->done)
                    return false;
            return true;
        });
    }
    report_done();
    s_->stop_threads();
    return s_->file_bytes;
}

std::optional<fatal_exit> track_jobs::abandon(bool interrupted)
{
    {
        std::unique_lock<std::mutex> held(s_->lock);
        for (const auto& j : s_->jobs)
            if (!j->ended)
                j->abandoned = true;
        s_->changed.notify_all();
        s_->changed.wait(held, [&] {
            for (const auto& j : s_->jobs)
                if (j->taken ? !j->done : !j->abandoned)
                    return false;
            return true;
        });
        // One no thread took is through all the same, so that its text comes out.
        for (const auto& j : s_->jobs)
            if (!j->taken)
                j->taken = j->done = true;
    }
    std::optional<fatal_exit> fault;
    if (const job* failed = s_->report())
        fault = failed->fault;
    // The tracks' text goes out before the run's line does.
    if (s_->out.stream != nullptr)
        std::fflush(s_->out.stream);
    s_->stop_threads();
    const std::lock_guard<std::mutex> held(s_->lock);
    for (const auto& j : s_->jobs)
        if (!j->finished && j->sink != nullptr)
            j->sink->abandon(interrupted);
    s_->jobs.clear();
    return fault;
}
