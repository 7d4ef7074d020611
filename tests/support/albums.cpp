/*
 * Synthesizes stereo albums from a layout and records where every track, gap and pause ended up,
 * so that tests can hold detected cuts against known positions. build_album appends everything to
 * one sample vector and takes positions from its length; they are counted in frames and become
 * sectors only in the recorded spans. One random source serves the whole album in order (lead-in,
 * then each track's shape and the gap after it), so an extra draw anywhere changes all the noise
 * and notes that follow. album_values then reduces the samples to the per-sector values that
 * planning starts from, and expect_one_cut_in_each checks cuts against the recorded spans.
 */
#include "support/albums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/cd.h"
#include "silence/detect.h"
#include "support/audio_fixtures.h"
#include "support/random_source.h"

namespace {

constexpr double rate = cd_rate;
constexpr long frames_per_sector = sector_frames;
constexpr double pi = 3.14159265358979323846;

// Every 20 dB down divides by ten: -20 gives 3276.8 and -60 gives 32.768.
double rms_of_db(double db)
{
    return 32768.0 * std::pow(10.0, db / 20.0);
}

// Rounds to the nearest frame, so 0.05 s is 2205 frames and 0.5 s is 22050.
long frames_of(double seconds)
{
    return std::lround(seconds * rate);
}

// A track's sound at unit-ish level, both channels: left, right per frame.
std::vector<double> track_shape(const album_track& t, long frames, random_source& rnd)
{
    std::vector<double> out(2 * static_cast<std::size_t>(frames));
    // Pitches from 196 Hz up, low enough to leave a sector under two cycles of
    // the lowest, high enough that a sector's mean leaves the level alone.
    const double base = 196.0 * std::pow(2.0, static_cast<double>(rnd.next() % 12) / 12.0);
    const auto put = [&](long i, double left, double right) {
        out[2 * static_cast<std::size_t>(i)] = left;
        out[2 * static_cast<std::size_t>(i) + 1] = right;
    };
    switch (t.sound) {
    case track_sound::tone:
        for (long i = 0; i < frames; ++i) {
            // With the right channel a quarter cycle behind, the two squares add up to 1 in every
            // frame. The level over both channels is therefore steady however short the stretch
            // measured.
            const double ph = 2.0 * pi * base * static_cast<double>(i) / rate;
            put(i, std::sin(ph), std::sin(ph - pi / 2));
        }
        break;
    case track_sound::chord:
        // The sums can reach 3 in size; only their form matters here, as build_album scales the
        // shape by its measured RMS.
        for (long i = 0; i < frames; ++i) {
            const double ph = 2.0 * pi * base * static_cast<double>(i) / rate;
            put(i, std::sin(ph) + std::sin(1.25 * ph) + std::sin(1.5 * ph),
                std::sin(ph + 0.3) + std::sin(1.25 * ph + 1.1) + std::sin(1.5 * ph + 2.0));
        }
        break;
    case track_sound::decaying_notes: {
        // A note every 0.3 to 0.45 s, falling 12 dB by the time the next one starts.
        long next_note = 0;
        long note_start = 0;
        double tau = 1;
        double freq = base;
        for (long i = 0; i < frames; ++i) {
            // True at frame 0 as well, so the first note sets tau and freq before they are used.
            if (i == next_note) {
                const double period = 0.3 + 0.15 * rnd.uniform();
                note_start = i;
                next_note = i + frames_of(period);
                // Solves exp(-period / tau) = 10^(-12/20), about 0.251. A period of 0.3 s gives a
                // tau of about 0.217 s.
                tau = period / std::log(std::pow(10.0, 12.0 / 20.0));
                freq = base * std::pow(2.0, static_cast<double>(rnd.next() % 8) / 12.0);
            }
            const double since = static_cast<double>(i - note_start) / rate;
            // 3 ms attack, so the retrigger does not click.
            const double attack = since < 0.003 ? since / 0.003 : 1.0;
            const double envelope = attack * std::exp(-since / tau);
            const double ph = 2.0 * pi * freq * since;
            put(i, envelope * std::sin(ph), envelope * std::sin(ph + 0.7));
        }
        break;
    }
    case track_sound::noise_modulated_tone: {
        // Level points every 50 ms, joined linearly.
        const long step = frames_of(0.05);
        double from = rnd.uniform();
        double to = rnd.uniform();
        for (long i = 0; i < frames; ++i) {
            // At a step the old target becomes the new start just as f falls back to 0, so the
            // level has no jump. Frame 0 is left out because its two points are already drawn.
            if (i % step == 0 && i > 0) {
                from = to;
                to = rnd.uniform();
            }
            const double f = static_cast<double>(i % step) / static_cast<double>(step);
            // Maps a point of 0 to a level of 0.5 and a point of 1 to 1.5.
            const double level = 1.0 + 0.5 * (2.0 * (from + (to - from) * f) - 1.0);
            const double ph = 2.0 * pi * base * static_cast<double>(i) / rate;
            put(i, level * std::sin(ph), level * std::sin(ph + 1.3));
        }
        break;
    }
    }
    return out;
}

std::int16_t saturated(double v)
{
    // Clamping comes before the cast, since converting a double outside the range of int16_t is
    // undefined. 40000 becomes 32767.
    const double r = std::round(v);
    return static_cast<std::int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
}

void append_gap(std::vector<std::int16_t>& samples, const album_gap& g, long frames, random_source& rnd)
{
    double db = 0;
    switch (g.sound) {
    // Returns without drawing from the random source, unlike the noise kinds, so changing a gap's
    // kind also changes the sounds after it.
    case gap_sound::digital_zero:
        samples.insert(samples.end(), 2 * static_cast<std::size_t>(frames), 0);
        return;
    case gap_sound::noise_70:
        db = -70;
        break;
    case gap_sound::noise_60:
        db = -60;
        break;
    case gap_sound::noise_50:
        db = -50;
        break;
    }
    const double sigma = rms_of_db(db);
    for (long i = 0; i < 2 * frames; ++i)
        samples.push_back(saturated(sigma * rnd.gaussian()));
}

// Rounds the start up and the end down, so sectors shared with the neighbouring sound are left
// out. With 588 frames to a sector, frames 1000 to 3000 give sectors 2 to 4. The stretch must hold
// at least one whole sector, as `last` is an unsigned quotient less one.
sector_span whole_sectors(std::uint64_t first_frame, std::uint64_t end_frame, gap_sound sound)
{
    const std::uint64_t first = (first_frame + frames_per_sector - 1) / frames_per_sector;
    return {first, end_frame / frames_per_sector - 1, sound};
}

}  // namespace

built_album build_album(const album_layout& layout)
{
    built_album album;
    random_source rnd{layout.seed};
    std::vector<std::int16_t>& samples = album.samples;
    const auto at = [&] { return static_cast<std::uint64_t>(samples.size() / 2); };
    append_gap(samples, layout.lead_in, frames_of(layout.lead_in.seconds), rnd);
    for (std::size_t k = 0; k < layout.tracks.size(); ++k) {
        const album_track& t = layout.tracks[k];
        long frames = frames_of(t.seconds);
        if (k + 1 == layout.tracks.size()) {
            // Make the end land inside a sector, or on a sector boundary.
            const long total = static_cast<long>(at()) + frames;
            // The length is settled before the shape is made, so the gain and the fade are worked
            // out for the final number of frames. A total of 1000 frames gets 176 more to reach
            // 1176, two sectors; a total already on a boundary gets 100 to leave it.
            if (layout.partial_end && total % frames_per_sector == 0)
                frames += 100;
            if (!layout.partial_end && total % frames_per_sector != 0)
                frames += frames_per_sector - total % frames_per_sector;
        }
        std::vector<double> shape = track_shape(t, frames, rnd);
        double power = 0;
        for (const double v : shape)
            power += v * v;
        // The RMS is measured over both channels of the bare shape, so level_db is the level
        // before any fade or pause; these lower the finished track's RMS. The shape must hold some
        // sound, or this divides by zero.
        const double gain = rms_of_db(t.level_db) / std::sqrt(power / static_cast<double>(shape.size()));
        const long fade = frames_of(t.fade_out_seconds);
        const long pause_from = frames_of(t.pause_at_seconds);
        const long pause_to = pause_from + frames_of(t.pause_seconds);
        const std::uint64_t start = at();
        for (long i = 0; i < frames; ++i) {
            double g = gain;
            // The factor runs from 1 at the fade's first frame to 1/fade at the last. Without a
            // fade the condition is never met, so there is no division by zero.
            if (i >= frames - fade)
                g *= static_cast<double>(frames - i) / static_cast<double>(fade);
            // Comes after the fade so that a pause is exact zero wherever it lies.
            if (t.pause_seconds > 0 && i >= pause_from && i < pause_to)
                g = 0;
            samples.push_back(saturated(g * shape[2 * static_cast<std::size_t>(i)]));
            samples.push_back(saturated(g * shape[2 * static_cast<std::size_t>(i) + 1]));
        }
        album.track_frames.emplace_back(start, at());
        if (t.pause_seconds > 0)
            album.pauses.push_back(whole_sectors(start + static_cast<std::uint64_t>(pause_from),
                                                 start + static_cast<std::uint64_t>(pause_to),
                                                 gap_sound::digital_zero));
        // Nothing follows the last track, even if the layout lists more gaps, so the input ends in
        // its sound.
        if (k < layout.gaps.size() && k + 1 < layout.tracks.size()) {
            const std::uint64_t gap_start = at();
            append_gap(samples, layout.gaps[k], frames_of(layout.gaps[k].seconds), rnd);
            album.gaps.push_back(whole_sectors(gap_start, at(), layout.gaps[k].sound));
        }
    }
    album.frames = at();
    album.sectors = (album.frames + frames_per_sector - 1) / frames_per_sector;
    return album;
}

const std::vector<album_layout>& test_albums()
{
    using ts = track_sound;
    using gs = gap_sound;
    // Built on the first call and kept, so references to it stay valid. The values go by position:
    // a track is sound, level, seconds, then fade, pause start and pause length; an album ends
    // with partial_end.
    static const std::vector<album_layout> albums = {
        {"digital zero gaps, tones and chords", 11, {gs::digital_zero, 0.5},
         {{ts::tone, -20, 10}, {ts::chord, -12, 9}, {ts::tone, -25, 8}, {ts::chord, -16, 11}},
         {{gs::digital_zero, 2}, {gs::digital_zero, 1}, {gs::digital_zero, 3}}, true},
        {"noise gaps at -70 dB, decaying notes", 12, {gs::noise_70, 1},
         {{ts::decaying_notes, -18, 9}, {ts::decaying_notes, -24, 10}, {ts::decaying_notes, -14, 8},
          {ts::decaying_notes, -28, 9}},
         {{gs::noise_70, 2}, {gs::noise_70, 4}, {gs::noise_70, 1.5}}, false},
        {"quiet and loud songs, noise gaps at -60 dB", 13, {gs::noise_60, 1},
         {{ts::chord, -10, 10}, {ts::decaying_notes, -30, 10}, {ts::tone, -10, 8},
          {ts::noise_modulated_tone, -30, 10}, {ts::decaying_notes, -11, 9}},
         {{gs::noise_60, 2}, {gs::noise_60, 2}, {gs::noise_60, 3}, {gs::noise_60, 1.5}}, true},
        {"quiet songs, noise gaps at -50 dB", 14, {gs::noise_50, 0.5},
         {{ts::noise_modulated_tone, -30, 9}, {ts::decaying_notes, -30, 10}, {ts::chord, -28, 8},
          {ts::tone, -30, 9}},
         {{gs::noise_50, 1}, {gs::noise_50, 2}, {gs::noise_50, 4}}, true},
        {"every gap kind, fade-outs", 15, {gs::digital_zero, 1},
         {{ts::chord, -14, 10, 3}, {ts::decaying_notes, -22, 9}, {ts::noise_modulated_tone, -18, 10, 2},
          {ts::tone, -26, 8, 1}, {ts::chord, -12, 9}},
         {{gs::digital_zero, 2}, {gs::noise_70, 3}, {gs::noise_60, 1.5}, {gs::noise_50, 2.5}}, true},
        {"fade-outs into digital zero", 16, {gs::digital_zero, 0},
         {{ts::tone, -10, 9, 3}, {ts::chord, -20, 10, 3}, {ts::noise_modulated_tone, -15, 8, 2.5}},
         {{gs::digital_zero, 1}, {gs::digital_zero, 1.5}}, false},
        {"short tracks", 17, {gs::noise_60, 0.5},
         {{ts::chord, -16, 10}, {ts::tone, -20, 1}, {ts::decaying_notes, -18, 9}, {ts::chord, -22, 2}},
         {{gs::noise_60, 1.8}, {gs::noise_60, 1}, {gs::noise_60, 1.5}}, true},
    };
    return albums;
}

const std::vector<album_layout>& pause_albums()
{
    using ts = track_sound;
    using gs = gap_sound;
    // The first song's pause starts at 5 s and lasts 0.8 s, exactly 60 sectors long. After the
    // lead-in of 37.5 sectors it starts in mid-sector, so the span recorded is the 59 whole
    // sectors 413 to 471.
    static const std::vector<album_layout> albums = {
        {"pauses within songs", 18, {gs::digital_zero, 0.5},
         {{ts::chord, -15, 10, 0, 5, 0.8}, {ts::noise_modulated_tone, -20, 9}, {ts::tone, -18, 10, 0, 4, 1}},
         {{gs::digital_zero, 2.5}, {gs::noise_60, 3}}, true},
    };
    return albums;
}

kept_values album_values(const built_album& album)
{
    kept_values kept;
    const std::uint64_t per_sector = 2 * frames_per_sector;
    // Steps by samples, not frames. A partial last sector is measured over the samples it has,
    // without padding, and `values` and `noisy` get one entry each per sector.
    for (std::uint64_t first = 0; first < album.samples.size(); first += per_sector) {
        const std::uint64_t left = album.samples.size() - first;
        const auto count = static_cast<std::uint32_t>(left < per_sector ? left : per_sector);
        const unsigned value = silence_value(album.samples.data() + first, count);
        kept.values.push_back(static_cast<std::uint16_t>(value));
        kept.noisy.push_back(sounds_like_noise(album.samples.data() + first, count, value));
        // Overwritten on each pass, so what remains tells of the last sector.
        kept.short_last = count < per_sector;
    }
    return kept;
}

std::string album_bytes_le(const built_album& album)
{
    return samples16_le(album.samples);
}

const char* mode_name(gap_mode m)
{
    switch (m) {
    case gap_mode::append:
        return "append";
    case gap_mode::prepend:
        return "prepend";
    case gap_mode::middle:
        return "middle";
    }
    return "?";
}

void expect_one_cut_in_each(const std::vector<std::uint64_t>& cuts, const std::vector<sector_span>& spans,
                            std::uint64_t sectors)
{
    // Three spans need five cuts: the start, one per span and the end. A mismatch returns from
    // this helper, which keeps the indexing below in range, but the calling test goes on.
    ASSERT_EQ(cuts.size(), spans.size() + 2) << "one track per stretch of sound";
    EXPECT_EQ(cuts.front(), 0u);
    EXPECT_EQ(cuts.back(), sectors);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        EXPECT_GE(cuts[k + 1], spans[k].first) << "cut " << k + 1;
        EXPECT_LE(cuts[k + 1], spans[k].last + 1) << "cut " << k + 1;
    }
}
