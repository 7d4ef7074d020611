#pragma once

#include <cmath>
#include <cstdint>

/// splitmix64: the same numbers on every platform, unlike the standard distributions.
struct random_source {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in (0, 1).
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) / 9007199254740992.0; }
    /// Uniform in (from, to).
    double between(double from, double to) { return from + (to - from) * uniform(); }
    /// Near-normal, mean 0 and deviation 1, from four uniforms: cheap, for noise.
    double rough_gaussian()
    {
        return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772;
    }
    double gaussian()
    {
        const double u = uniform();
        const double v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979323846 * v);
    }
};
