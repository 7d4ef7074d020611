#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

/// A sine of known frequency fitted by least squares to samples:
/// y[i] ~ cos_part * cos(w i) + sin_part * sin(w i) + dc.
struct tone_fit {
    double cos_part = 0;
    double sin_part = 0;
    double dc = 0;
    double residual_rms = 0;
};

inline double fit_amplitude(const tone_fit& f)
{
    return std::hypot(f.cos_part, f.sin_part);
}

/// The fitted tone's phase, as in amplitude * sin(w i + phase).
inline double fit_phase(const tone_fit& f)
{
    return std::atan2(f.cos_part, f.sin_part);
}

/// Fits frames first .. first + count - 1 of one channel of interleaved
/// samples against a tone of `cycles_per_frame` cycles a frame, its phase
/// counted from frame 0 whatever `first` is.
inline tone_fit fit_tone(const std::vector<int>& y, unsigned channel, unsigned channels, std::size_t first,
                         std::size_t count, double cycles_per_frame)
{
    const double w = 2 * std::numbers::pi * cycles_per_frame;
    // Normal equations of the three basis functions, solved by Cramer's rule.
    double m[3][3] = {};
    double r[3] = {};
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        const double b[3] = {std::cos(w * static_cast<double>(i)), std::sin(w * static_cast<double>(i)), 1.0};
        const double v = y[i * channels + channel];
        for (int p = 0; p < 3; ++p) {
            r[p] += b[p] * v;
            for (int q = 0; q < 3; ++q)
                m[p][q] += b[p] * b[q];
        }
    }
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    double x[3];
    for (int c = 0; c < 3; ++c) {
        double mc[3][3];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                mc[p][q] = q == c ? r[p] : m[p][q];
        x[c] = det(mc) / d;
    }
    tone_fit f{x[0], x[1], x[2], 0};
    double sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        const double e = y[i * channels + channel] - (x[0] * std::cos(w * static_cast<double>(i)) +
                                          x[1] * std::sin(w * static_cast<double>(i)) + x[2]);
        sum += e * e;
    }
    f.residual_rms = count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0;
    return f;
}
