/*
 * Synthesises a side of a vinyl record as 16-bit stereo samples, together with where its songs and
 * thumps lie and how quiet the music gets. build_side adds each part into one buffer of doubles:
 * songs and thumps in playing order, then the surface noise over the whole length, and only then
 * rounds to integers. A single random source, seeded from the layout, is passed by reference
 * through all the generators, so one draw more or less in any of them changes everything made
 * after it.
 */
#include "support/record_sides.h"

#include <algorithm>
#include <cmath>

#include "base/cd.h"
#include "support/audio_fixtures.h"
#include "support/random_source.h"

namespace {

constexpr double rate = cd_rate;
constexpr double pi = 3.14159265358979323846;

long frames_of(double seconds)
{
    return std::lround(seconds * rate);
}

// The level is an rms, with 0 dB at 32768: -20 dB gives 3276.8. A lone sine needs sqrt(2) times
// this as its amplitude.
double rms_of_db(double db)
{
    return 32768.0 * std::pow(10.0, db / 20.0);
}

struct stereo {
    std::vector<double> left, right;
    explicit stereo(std::size_t frames) : left(frames), right(frames) {}
    // Adds to what is already there, so parts can overlap. Frames past the end are dropped, which
    // lets a click or thump run over the end of the side.
    void add(std::size_t at, double l, double r)
    {
        if (at < left.size()) {
            left[at] += l;
            right[at] += r;
        }
    }
};

// A sine by rotation, one multiplication of a complex number a sample.
struct oscillator {
    double re = 1, im = 0, step_re = 1, step_im = 0;
    oscillator(double freq, double phase)
        : re(std::cos(phase)), im(std::sin(phase)), step_re(std::cos(2 * pi * freq / rate)),
          step_im(std::sin(2 * pi * freq / rate))
    {
    }
    double next()
    {
        const double out = im;
        // The new real part waits in `r` because the next line still needs the old `re`. The step
        // has length 1, so the amplitude stays at 1 but for rounding.
        const double r = re * step_re - im * step_im;
        im = im * step_re + re * step_im;
        re = r;
        return out;
    }
};

// Overtone amplitudes of a held note, and their power: sum a^2 / 2.
constexpr double held_partials[] = {1.0, 0.5, 0.3};
// The value is 0.67, the mean square of one note whose fundamental has amplitude 1.
constexpr double held_power = (1.0 + 0.25 + 0.09) / 2;

// Picks one of `semitones` equal-tempered steps from `lowest` up, the top one excluded: 150 Hz
// with 12 gives 150 to about 283 Hz. `semitones` must not be 0, as it is the divisor.
double note_freq(random_source& rnd, double lowest, int semitones)
{
    return lowest * std::pow(2.0, static_cast<double>(rnd.next() % static_cast<unsigned>(semitones)) / 12.0);
}

// Chords of three notes held for 1 to 1.6 s each, falling 3 dB while held,
// from `from` for `frames` at `rms` (the chord's start).
void held_chords(stereo& out, std::size_t from, long frames, double rms, random_source& rnd)
{
    // Three notes of power 0.67 add up to 2.01, so the amplitude is about rms / 1.42. This is an
    // estimate: the third partial of the root and the second of the fifth share a frequency, and
    // their sum depends on their phases.
    const double amplitude = rms / std::sqrt(3 * held_power);
    const long edge = frames_of(0.02);
    for (long start = 0; start < frames;) {
        const long length = std::min(frames - start, frames_of(rnd.between(1.0, 1.6)));
        const double root = note_freq(rnd, 150, 12);
        // The root, a major (1.25) or minor (1.2) third at even odds, and a fifth.
        const double steps[] = {1.0, rnd.uniform() < 0.5 ? 1.25 : 1.2, 1.5};
        std::vector<oscillator> left, right;
        std::vector<double> weight;
        for (const double step : steps) {
            const double phase_left = rnd.between(0, 2 * pi);
            const double phase_right = rnd.between(0, 2 * pi);
            for (int h = 0; h < 3; ++h) {
                // Multiplying the phase by the partial's number shifts all partials of a note by
                // the same time, so left and right carry the same waveform at different delays.
                left.emplace_back(root * step * (h + 1), phase_left * (h + 1));
                right.emplace_back(root * step * (h + 1), phase_right * (h + 1));
                weight.push_back(held_partials[h]);
            }
        }
        // The factor for one frame; over `length` frames it multiplies up to 10^(-3/20), about
        // 0.71. A last chord cut short by the song's end therefore still falls the full 3 dB.
        const double fall = std::pow(10.0, -3.0 / 20.0 / static_cast<double>(length));
        double g = amplitude;
        for (long i = 0; i < length; ++i, g *= fall) {
            double e = g;
            // The 20 ms ramps at both ends bring each chord to or near zero where it meets the
            // next, so the change of notes makes no click that could pass for crackle.
            if (i < edge)
                e *= static_cast<double>(i) / static_cast<double>(edge);
            if (length - i < edge)
                e *= static_cast<double>(length - i) / static_cast<double>(edge);
            double l = 0;
            double r = 0;
            for (std::size_t k = 0; k < weight.size(); ++k) {
                l += weight[k] * left[k].next();
                r += weight[k] * right[k].next();
            }
            out.add(from + static_cast<std::size_t>(start + i), e * l, e * r);
        }
        start += length;
    }
}

// Notes every 0.45 to 0.8 s, each falling 30 dB by the time the next starts;
// `rms` is a note's level as it starts.
void plucked_notes(stereo& out, std::size_t from, long frames, double rms, random_source& rnd)
{
    constexpr double partials[] = {1.0, 0.6, 0.35, 0.2};
    const double amplitude = rms / std::sqrt((1.0 + 0.36 + 0.1225 + 0.04) / 2);
    const long attack = frames_of(0.003);
    const long release = frames_of(0.02);
    for (long start = 0; start < frames;) {
        const long length = std::min(frames - start, frames_of(rnd.between(0.45, 0.8)));
        // The time in which the fundamental falls by a factor of e. 30 dB is a factor of 31.6,
        // whose logarithm is 3.45, so a note of 0.69 s gets a tau of about 0.2 s.
        const double tau = static_cast<double>(length) / rate / std::log(std::pow(10.0, 30.0 / 20.0));
        const double freq = note_freq(rnd, 196, 14);
        const double phase_left = rnd.between(0, 2 * pi);
        const double phase_right = rnd.between(0, 2 * pi);
        std::vector<oscillator> left, right;
        double level[4];
        double fall[4];
        for (int h = 0; h < 4; ++h) {
            left.emplace_back(freq * (h + 1), phase_left);
            right.emplace_back(freq * (h + 1), phase_right);
            level[h] = partials[h];
            // Higher overtones die sooner.
            fall[h] = std::exp(-std::sqrt(h + 1.0) / tau / rate);
        }
        // Only the last note is faded out. The others are cut at their length, already some 30 dB
        // down, where the next attack begins.
        const bool last = start + length >= frames;
        for (long i = 0; i < length; ++i) {
            double g = amplitude;
            if (i < attack)
                g *= static_cast<double>(i) / static_cast<double>(attack);
            if (last && length - i < release)
                g *= static_cast<double>(length - i) / static_cast<double>(release);
            double l = 0;
            double r = 0;
            for (int h = 0; h < 4; ++h) {
                l += level[h] * left[static_cast<std::size_t>(h)].next();
                r += level[h] * right[static_cast<std::size_t>(h)].next();
                level[h] *= fall[h];
            }
            out.add(from + static_cast<std::size_t>(start + i), g * l, g * r);
        }
        start += length;
    }
}

// A bass line `bed_db` below `rms`, and hits every 0.2 to 0.45 s that die
// within a tenth of a second: a burst of noise over a low tone.
void drum_hits(stereo& out, std::size_t from, long frames, double rms, double bed_db, random_source& rnd)
{
    // The factor sqrt(2) turns the bed's rms into the amplitude of its single sine.
    const double bed = rms_of_db(bed_db) * std::sqrt(2.0);
    const long edge = frames_of(0.03);
    double phase = 0;
    double freq = note_freq(rnd, 70, 8);
    long next_note = 0;
    for (long i = 0; i < frames; ++i) {
        if (i == next_note) {
            freq = note_freq(rnd, 70, 8);
            next_note = i + frames_of(rnd.between(0.5, 1.0));
        }
        // The phase is summed frame by frame rather than computed from `i`, so the wave stays
        // continuous when `freq` changes at a new note.
        phase += 2 * pi * freq / rate;
        double g = bed;
        if (i < edge)
            g *= static_cast<double>(i) / static_cast<double>(edge);
        if (frames - i < edge)
            g *= static_cast<double>(frames - i) / static_cast<double>(edge);
        out.add(from + static_cast<std::size_t>(i), g * std::sin(phase), g * std::sin(phase + 0.4));
    }
    // A hit's first 20 ms stand near `rms`.
    for (long start = 0; start < frames - frames_of(0.1);) {
        const double noise_fall = std::exp(-1 / rnd.between(0.012, 0.025) / rate);
        const double tone_fall = std::exp(-1 / 0.04 / rate);
        oscillator left(note_freq(rnd, 55, 5), 0);
        // The copy has the same frequency and phase, so the low tone is equal in both channels,
        // while the noise below is drawn separately for each.
        oscillator right = left;
        const long length = frames_of(0.1);
        double n = rms * 1.2;
        double b = rms * 1.2;
        for (long i = 0; i < length; ++i, n *= noise_fall, b *= tone_fall)
            out.add(from + static_cast<std::size_t>(start + i), n * rnd.rough_gaussian() + b * left.next(),
                    n * rnd.rough_gaussian() + b * right.next());
        start += frames_of(rnd.between(0.2, 0.45));
    }
}

// A thump of the stylus: a low tone that dies within `seconds`.
void thump(stereo& out, std::size_t from, double seconds, random_source& rnd)
{
    const double amplitude = rms_of_db(-20) * std::sqrt(2.0);
    const double freq = rnd.between(45, 80);
    const long length = frames_of(seconds);
    // Some 40 dB down at its end.
    const double tau = seconds / std::log(100.0);
    // With tau = seconds / ln(100) the envelope reaches 1/100 at the end; for 0.08 s tau is about
    // 17 ms. The first 2 ms rise linearly from zero so that the thump does not start with a step.
    for (long i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double g = amplitude * std::exp(-t / tau) * std::min(1.0, t / 0.002);
        out.add(from + static_cast<std::size_t>(i), g * std::sin(2 * pi * freq * t),
                g * std::sin(2 * pi * freq * t + 0.3));
    }
}

// The song and the quietest level it is built to hold.
double add_song(stereo& out, std::size_t from, long frames, const side_song& s, random_source& rnd)
{
    const double rms = rms_of_db(s.level_db);
    switch (s.kind) {
    case song_kind::held_chords:
        held_chords(out, from, frames, rms, rnd);
        return s.level_db - 3;
    case song_kind::plucked_notes:
        plucked_notes(out, from, frames, rms, rnd);
        return s.level_db - 30;
    case song_kind::drum_hits: {
        const double bed_db = s.level_db - 24;
        drum_hits(out, from, frames, rms, bed_db, rnd);
        return bed_db;
    }
    case song_kind::quiet_passage: {
        // The parts take 35, 35 and the remaining 30 percent; the last gets what integer division
        // leaves over, so they fill the song exactly. Each call ramps its own ends, which smooths
        // the changes of level.
        const long loud = frames * 35 / 100;
        const long quiet = frames * 35 / 100;
        // With the song at -17 dB the middle part starts its chords at -32 to -37 dB, and the
        // value returned is 3 dB lower for their fall.
        const double quiet_db = s.level_db - rnd.between(15, 20);
        held_chords(out, from, loud, rms, rnd);
        held_chords(out, from + static_cast<std::size_t>(loud), quiet, rms_of_db(quiet_db), rnd);
        held_chords(out, from + static_cast<std::size_t>(loud + quiet), frames - loud - quiet, rms, rnd);
        return quiet_db - 3;
    }
    case song_kind::faded: {
        // The song is built in a buffer of its own because the fades are gains: applied to `out`
        // they would also scale whatever is already there.
        stereo song(static_cast<std::size_t>(frames));
        held_chords(song, 0, frames, rms, rnd);
        const long in = frames_of(1.5);
        const long fade_out = frames_of(rnd.between(1.5, 2.0));
        for (long i = 0; i < frames; ++i) {
            double g = 1;
            if (i < in)
                g = static_cast<double>(i) / static_cast<double>(in);
            if (frames - i < fade_out)
                g *= static_cast<double>(frames - i) / static_cast<double>(fade_out);
            out.add(from + static_cast<std::size_t>(i), g * song.left[static_cast<std::size_t>(i)],
                    g * song.right[static_cast<std::size_t>(i)]);
        }
        // The fades themselves are not counted: within them the music goes down to silence, far
        // below the level returned here.
        return s.level_db - 3;
    }
    }
    return s.level_db;
}

// Pink-ish noise (three one-pole filters over white noise), rumble of two
// slow tones, and crackle: clicks of a few samples, many near the noise and
// some far above it.
void add_surface(stereo& out, const side_layout& layout, random_source& rnd)
{
    const std::size_t frames = out.left.size();
    std::vector<double> pink[2] = {std::vector<double>(frames), std::vector<double>(frames)};
    double power = 0;
    for (std::vector<double>& channel : pink) {
        double b0 = 0;
        double b1 = 0;
        double b2 = 0;
        for (double& v : channel) {
            const double white = rnd.rough_gaussian();
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            v = b0 + b1 + b2 + white * 0.1848;
            power += v * v;
        }
    }
    const double sigma = rms_of_db(layout.floor_db);
    // The gain comes from the measured power of both channels together, so the noise has exactly
    // the rms of `floor_db` before rumble and crackle are added. An empty side would divide by
    // zero here.
    const double gain = frames == 0 ? 0 : sigma / std::sqrt(power / (2.0 * static_cast<double>(frames)));
    // Two sines of amplitude A have a joint rms of A, so a layout value of 8 puts the left
    // channel's rumble at about 4 times the noise, or 12 dB above it.
    const double rumble = layout.rumble * sigma / 2;  // two tones
    oscillator slow(rnd.between(4, 8), rnd.between(0, 2 * pi));
    oscillator fast(rnd.between(9, 15), rnd.between(0, 2 * pi));
    for (std::size_t i = 0; i < frames; ++i) {
        const double r = rumble * (slow.next() + fast.next());
        out.left[i] += gain * pink[0][i] + r;
        out.right[i] += gain * pink[1][i] + 0.8 * r;
    }
    // Gaps of -ln(u) times the mean are exponentially distributed, so clicks come independently of
    // each other and sometimes bunch together. uniform() does not return 0, which keeps the
    // logarithm finite.
    const double mean_gap = rate / layout.clicks_per_second;
    for (double at = -std::log(rnd.uniform()) * mean_gap; at < static_cast<double>(frames);
         at += -std::log(rnd.uniform()) * mean_gap) {
        // 15 to 50 dB is about 5.6 to 316 times the noise's rms, of either sign.
        const double peak = sigma * std::pow(10.0, rnd.between(15, 50) / 20.0) * (rnd.uniform() < 0.5 ? -1 : 1);
        const double tau = rnd.between(1.5, 8);
        // Below 0.3 the click is in the left channel only, above 0.7 in the right only, and
        // between them in both, about 40 percent of the time.
        const double side = rnd.uniform();
        for (int k = 0; k < 40; ++k) {
            const double v = peak * std::exp(-k / tau);
            out.add(static_cast<std::size_t>(at) + static_cast<std::size_t>(k), side < 0.7 ? v : 0,
                    side > 0.3 ? v : 0);
        }
    }
}

// Limiting comes before the cast because converting a double outside the range of int16_t is
// undefined.
std::int16_t saturated(double v)
{
    const double r = std::round(v);
    return static_cast<std::int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
}

}  // namespace

built_side build_side(const side_layout& layout)
{
    built_side side;
    random_source rnd{layout.seed};
    double total = layout.lead_in_seconds + layout.run_out_seconds;
    for (const side_song& s : layout.songs)
        total += s.seconds;
    for (const double g : layout.gap_seconds)
        total += g;
    const auto frames = static_cast<std::size_t>(frames_of(total));
    stereo music(frames);
    // Each song can only lower this from 0; a side without songs keeps 0.
    side.quietest_music_db = 0;
    std::size_t at = static_cast<std::size_t>(frames_of(layout.lead_in_seconds));
    for (std::size_t k = 0; k < layout.songs.size(); ++k) {
        const long length = frames_of(layout.songs[k].seconds);
        side.quietest_music_db = std::min(side.quietest_music_db, add_song(music, at, length, layout.songs[k], rnd));
        // The end is one past the song's last frame, as it is for the thumps.
        side.songs.emplace_back(at, at + static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        if (k < layout.gap_seconds.size()) {
            const long gap = frames_of(layout.gap_seconds[k]);
            // The thump starts at the middle of the gap after song `k`. An index that matches no
            // gap gives no thump.
            if (k == layout.thump_in_gap) {
                const std::size_t t = at + static_cast<std::size_t>(gap / 2);
                thump(music, t, 0.08, rnd);
                side.thumps.emplace_back(t, t + static_cast<std::size_t>(frames_of(0.08)));
            }
            at += static_cast<std::size_t>(gap);
        }
    }
    // Once a turn at 33 1/3 rpm, from a second into the groove.
    for (int k = 0; k < layout.run_out_thumps; ++k) {
        // `at` now stands at the start of the run-out, so thumps begin 1.0, 2.8, 4.6 s into it.
        // The first lasts 0.15 s and the later ones 0.04 s.
        const std::size_t t = at + static_cast<std::size_t>(frames_of(1.0 + 1.8 * k));
        const double seconds = k == 0 ? 0.15 : 0.04;
        thump(music, t, seconds, rnd);
        side.thumps.emplace_back(t, t + static_cast<std::size_t>(frames_of(seconds)));
    }
    // The surface covers lead-in, gaps and run-out as well as the songs. Its gain is taken from
    // its own noise, so the music's level does not affect it.
    add_surface(music, layout, rnd);
    side.samples.reserve(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        side.samples.push_back(saturated(music.left[i]));
        side.samples.push_back(saturated(music.right[i]));
    }
    side.frames = frames;
    // Rounded up, so a partly filled last sector counts as a whole one.
    side.sectors = (frames + sector_frames - 1) / sector_frames;
    side.surface_db = layout.floor_db;
    return side;
}

const std::vector<side_layout>& test_sides()
{
    using k = song_kind;
    // Built once, at the first call, and shared by later callers through the reference. Each side
    // lists one gap fewer than its songs, so the last song leads straight into the run-out.
    static const std::vector<side_layout> sides = {
        {"every kind of song over a floor at -62 dB", 21, -62, 3.0, 2, 1.0,
         {{k::held_chords, -16, 5}, {k::plucked_notes, -14, 5}, {k::drum_hits, -15, 4.5},
          {k::quiet_passage, -17, 6}, {k::faded, -18, 5.5}},
         {2, 1.5, 3, 2.5}},
        {"a loud floor at -56 dB and a thump in a gap", 22, -56, 2.0, 3, 0.8,
         {{k::plucked_notes, -12, 5}, {k::quiet_passage, -14, 6}, {k::held_chords, -18, 4.5},
          {k::faded, -15, 5}},
         {4, 1.5, 2}, 0, 3, 1},
        {"a quiet floor at -66 dB with heavy crackle", 23, -66, 2.0, 6, 1.5,
         {{k::faded, -20, 5}, {k::drum_hits, -18, 5}, {k::plucked_notes, -20, 5}, {k::held_chords, -22, 4.5},
          {k::quiet_passage, -16, 6}},
         {1.5, 2, 4, 1.5}},
        {"strong rumble under a floor at -59 dB", 24, -59, 8.0, 1.5, 1.2,
         {{k::quiet_passage, -15, 6}, {k::faded, -17, 5}, {k::drum_hits, -14, 5}, {k::plucked_notes, -16, 5}},
         {3, 2.5, 1.8}, 99, 4.5, 2},
        // Quiet songs: the soft passage's held chords rest under the noise
        // ceiling, some 15 dB above the surface.
        {"a soft passage under the noise ceiling, a floor at -66 dB", 25, -66, 2.0, 2, 1.0,
         {{k::held_chords, -30, 5}, {k::quiet_passage, -32, 7}, {k::plucked_notes, -24, 5}, {k::faded, -28, 5}},
         {2, 3, 1.6}, 99, 3.5, 1},
    };
    return sides;
}

std::string side_bytes_le(const built_side& side)
{
    return samples16_le(side.samples);
}
