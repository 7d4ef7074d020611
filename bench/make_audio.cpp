// Writes the benchmark's inputs: CD audio that looks like a record of tracks,
// noise at a moderate level with two seconds of digital silence after every
// minute, so that the silence modes find intervals and no scale saturates.
//
//   make_audio wav FILE BYTES   a wav file with BYTES bytes of samples
//   make_audio cdr FILE BYTES   headerless big-endian samples
//   make_audio raw FILE BYTES   headerless little-endian samples
//   make_audio hires FILE SECONDS  96 kHz 24-bit stereo wav of the same noise
//   make_audio sine FILE SECONDS   96 kHz 24-bit stereo wav of a 1 kHz sine at -1 dBFS
//   make_audio side FILE SECONDS   a CD wav of a record side: songs of one and a half to two
//                                  and a half minutes, one with a quiet passage, over a
//                                  surface of noise at -60 dB with crackle, gaps of 2 to 4 s

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t bytes_per_second = 176400;
constexpr std::uint64_t track_seconds = 60;
constexpr std::uint64_t gap_seconds = 2;

void put_le(unsigned char* p, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void put_sample(unsigned char* p, std::int32_t value, bool big)
{
    const auto raw = static_cast<std::uint16_t>(value);
    p[big ? 1 : 0] = static_cast<unsigned char>(raw);
    p[big ? 0 : 1] = static_cast<unsigned char>(raw >> 8);
}

// A canonical header for stereo PCM.
void write_wav_header(std::FILE* f, std::uint32_t data_bytes, std::uint32_t rate = 44100, std::uint32_t bits = 16)
{
    const std::uint32_t frame = 2 * bits / 8;
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    put_le(h + 4, data_bytes + 36, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);
    put_le(h + 20, 1, 2);  // PCM
    put_le(h + 22, 2, 2);  // channels
    put_le(h + 24, rate, 4);
    put_le(h + 28, rate * frame, 4);  // bytes per second
    put_le(h + 32, frame, 2);         // bytes per frame
    put_le(h + 34, bits, 2);
    std::memcpy(h + 36, "data", 4);
    put_le(h + 40, data_bytes, 4);
    std::fwrite(h, 1, sizeof h, f);
}

// Noise in both channels, loudness changing slowly, as music does.
void write_samples(std::FILE* f, std::uint64_t total, bool big)
{
    std::vector<unsigned char> block(1 << 20);
    std::uint32_t state = 12345;
    std::uint64_t at = 0;
    const std::uint64_t period = (track_seconds + gap_seconds) * bytes_per_second;
    while (at < total) {
        const std::uint64_t n = total - at < block.size() ? total - at : block.size();
        for (std::uint64_t i = 0; i + 1 < n; i += 2) {
            const std::uint64_t pos = at + i;
            const bool gap = pos % period >= track_seconds * bytes_per_second;
            std::int32_t v = 0;
            if (!gap) {
                state = state * 1664525u + 1013904223u;
                const std::int32_t level = 2000 + static_cast<std::int32_t>((pos / 88200) % 10) * 1000;
                v = static_cast<std::int32_t>(state >> 16) % (2 * level + 1) - level;
            }
            put_sample(&block[i], v, big);
        }
        if (n % 2 != 0)
            block[n - 1] = 0;
        std::fwrite(block.data(), 1, n, f);
        at += n;
    }
}

constexpr std::uint32_t hires_rate = 96000;
constexpr std::uint32_t hires_frame_bytes = 6;

// 24-bit stereo at 96 kHz: noise whose level changes slowly, or the sine the
// quality measure fits.
void write_hires(std::FILE* f, std::uint64_t seconds, bool sine)
{
    const std::uint64_t frames = seconds * hires_rate;
    write_wav_header(f, static_cast<std::uint32_t>(frames * hires_frame_bytes), hires_rate, 24);
    std::vector<unsigned char> block(hires_frame_bytes * 8192);
    std::uint32_t state = 12345;
    const double amplitude = 8388607.0 * std::pow(10.0, -1.0 / 20);
    const double step = 2 * 3.14159265358979323846 * 1000.0 / hires_rate;
    for (std::uint64_t at = 0; at < frames;) {
        const std::uint64_t n = frames - at < 8192 ? frames - at : 8192;
        for (std::uint64_t i = 0; i < n; ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                std::int32_t v;
                if (sine) {
                    v = static_cast<std::int32_t>(std::lround(amplitude * std::sin(step * static_cast<double>(at + i))));
                } else {
                    state = state * 1664525u + 1013904223u;
                    const std::int32_t level = 500000 + static_cast<std::int32_t>(((at + i) / 48000) % 10) * 250000;
                    v = static_cast<std::int32_t>(state >> 8) % (2 * level + 1) - level;
                }
                put_le(&block[i * hires_frame_bytes + 3 * ch], static_cast<std::uint32_t>(v), 3);
            }
        }
        std::fwrite(block.data(), 1, n * hires_frame_bytes, f);
        at += n;
    }
}

// A record side: the surface everywhere, songs of noise at a wandering level on it.
void write_side(std::FILE* f, std::uint64_t seconds)
{
    const std::uint64_t frames = seconds * 44100;
    write_wav_header(f, static_cast<std::uint32_t>(frames * 4));
    std::uint32_t state = 4242;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const auto uniform = [&next] { return static_cast<double>(next()) / 16777216.0; };
    std::vector<unsigned char> block(4 * 8192);
    std::uint64_t song_start = 0;
    std::uint64_t song_end = 0;
    std::uint64_t gap_end = 44100;  // a second of surface first
    bool quiet_song = false;
    double low[2] = {0, 0};
    for (std::uint64_t at = 0; at < frames;) {
        const std::uint64_t n = frames - at < 8192 ? frames - at : 8192;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t t = at + i;
            if (t == gap_end) {
                song_start = t;
                song_end = t + static_cast<std::uint64_t>((90 + 60 * uniform()) * 44100);
                gap_end = song_end + static_cast<std::uint64_t>((2 + 2 * uniform()) * 44100);
                quiet_song = !quiet_song;
            }
            // Song levels from -28 to -14 dB, changing each second; a quiet passage of 20 s.
            double level = 0;
            if (t >= song_start && t < song_end) {
                level = 1300 + static_cast<double>((t / 44100) % 7) * 800;
                if (quiet_song && song_end - t > 30 * 44100 && song_end - t < 50 * 44100)
                    level = 200;
            }
            const bool click = next() % 20000 == 0;
            for (int ch = 0; ch < 2; ++ch) {
                // The surface: white noise through a gentle low-pass, some 60 dB down.
                low[ch] = 0.7 * low[ch] + (uniform() - 0.5) * 60;
                double v = low[ch] + (uniform() * 2 - 1) * level * 1.7;
                if (click)
                    v += 3000;
                const long s = std::lround(v);
                put_sample(&block[4 * i + 2 * ch], static_cast<std::int32_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s),
                           false);
            }
        }
        std::fwrite(block.data(), 1, n * 4, f);
        at += n;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 4 ? argv[1] : "";
    if (kind == "side") {
        std::FILE* f = std::fopen(argv[2], "wb");
        if (f == nullptr) {
            std::perror(argv[2]);
            return 1;
        }
        write_side(f, std::strtoull(argv[3], nullptr, 10));
        if (std::fclose(f) != 0) {
            std::perror(argv[2]);
            return 1;
        }
        return 0;
    }
    if (kind == "hires" || kind == "sine") {
        std::FILE* f = std::fopen(argv[2], "wb");
        if (f == nullptr) {
            std::perror(argv[2]);
            return 1;
        }
        write_hires(f, std::strtoull(argv[3], nullptr, 10), kind == "sine");
        if (std::fclose(f) != 0) {
            std::perror(argv[2]);
            return 1;
        }
        return 0;
    }
    if (kind != "wav" && kind != "cdr" && kind != "raw") {
        std::fprintf(stderr, "usage: make_audio wav|cdr|raw FILE BYTES, make_audio hires|sine FILE SECONDS\n");
        return 2;
    }
    const bool wav = kind == "wav";
    const std::uint64_t bytes = std::strtoull(argv[3], nullptr, 10);
    if (wav && bytes > 0xffffffffu - 36) {
        std::fprintf(stderr, "make_audio: too long for a wav file\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    if (wav)
        write_wav_header(f, static_cast<std::uint32_t>(bytes));
    write_samples(f, bytes, kind == "cdr");
    if (std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
