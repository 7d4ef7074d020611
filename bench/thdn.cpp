// THD+N of a converted 1 kHz sine: reads CD audio as cdr (16-bit big-endian
// stereo at 44100 Hz), fits amplitude, phase and offset of the ideal sine by
// least squares over the middle 8 seconds of each channel, and prints the
// residual's RMS over the fitted sine's RMS in dB, full band, unweighted.
//
//   thdn FILE [FREQUENCY]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double rate = 44100;

// Solves the 3x3 normal equations by Gaussian elimination.
bool solve3(double m[3][4])
{
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        if (m[pivot][c] == 0)
            return false;
        for (int k = 0; k < 4; ++k)
            std::swap(m[c][k], m[pivot][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (int k = 0; k < 4; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    for (int r = 0; r < 3; ++r)
        m[r][3] /= m[r][r];
    return true;
}

// THD+N of one channel in dB, or NAN when the fit fails.
double channel_thdn(const std::vector<double>& y, std::size_t first, std::size_t count, double frequency)
{
    const double w = 2 * 3.14159265358979323846 * frequency / rate;
    double m[3][4] = {};
    for (std::size_t i = first; i < first + count; ++i) {
        const double b[3] = {std::cos(w * static_cast<double>(i)), std::sin(w * static_cast<double>(i)), 1.0};
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q)
                m[p][q] += b[p] * b[q];
            m[p][3] += b[p] * y[i];
        }
    }
    if (!solve3(m))
        return NAN;
    const double a = m[0][3];
    const double b = m[1][3];
    const double dc = m[2][3];
    double residual = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const double e = y[i] - (a * std::cos(w * static_cast<double>(i)) + b * std::sin(w * static_cast<double>(i)) + dc);
        residual += e * e;
    }
    const double residual_rms = std::sqrt(residual / static_cast<double>(count));
    const double signal_rms = std::hypot(a, b) / std::sqrt(2.0);
    return 20 * std::log10(residual_rms / signal_rms);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: thdn FILE [FREQUENCY]\n");
        return 2;
    }
    const double frequency = argc == 3 ? std::atof(argv[2]) : 1000.0;
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<double> channel[2];
    unsigned char frame[4];
    while (std::fread(frame, 1, 4, f) == 4)
        for (int ch = 0; ch < 2; ++ch)
            channel[ch].push_back(static_cast<std::int16_t>(frame[2 * ch] << 8 | frame[2 * ch + 1]));
    std::fclose(f);
    const std::size_t frames = channel[0].size();
    const auto eight_seconds = static_cast<std::size_t>(8 * rate);
    if (frames < eight_seconds) {
        std::fprintf(stderr, "thdn: %zu frames, fewer than 8 seconds\n", frames);
        return 1;
    }
    const std::size_t first = (frames - eight_seconds) / 2;
    const double left = channel_thdn(channel[0], first, eight_seconds, frequency);
    const double right = channel_thdn(channel[1], first, eight_seconds, frequency);
    // The worse channel stands for the conversion.
    std::printf("%.2f\n", left > right ? left : right);
    return 0;
}
