#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// 16-bit samples in a byte buffer, read and written in a chosen byte order.
// The machine's own order is known at compile time, so each access is a plain
// load or store, plus one byte exchange where the orders differ.

static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big,
              "samples need a machine that is either little or big endian");

inline constexpr bool machine_little = std::endian::native == std::endian::little;

// A sample loop marked so is compiled twice, for any x86-64 and for one with
// AVX2, and the loader picks one. Only on functions local to one source file:
// g++ and clang disagree on clones called from another file.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TRACKSAW_NO_CLONES)
#define SAMPLE_LOOP_CLONES [[gnu::target_clones("default", "avx2")]]
#else
#define SAMPLE_LOOP_CLONES
#endif

inline std::uint16_t exchange_bytes(std::uint16_t v)
{
    return static_cast<std::uint16_t>((v << 8) | (v >> 8));
}

template <bool Little>
inline std::int16_t load_sample(const unsigned char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    if (Little != machine_little)
        v = exchange_bytes(v);
    return static_cast<std::int16_t>(v);
}

template <bool Little>
inline void store_sample(unsigned char* p, std::int32_t value)
{
    auto v = static_cast<std::uint16_t>(value);
    if (Little != machine_little)
        v = exchange_bytes(v);
    std::memcpy(p, &v, 2);
}

/// Replaces each of the `count` samples v, read in order InLittle, with f(v),
/// written in order OutLittle. f must return a value within -32768..32767.
template <bool InLittle, bool OutLittle, typename F>
inline void transform_samples(unsigned char* samples, std::uint32_t count, F f)
{
    // Blocks of a fixed length: the compiler vectorises a loop of known length
    // even at -O2, and only the short tail runs sample by sample.
    constexpr std::size_t block = 16;
    const auto run = [f](unsigned char* p, std::size_t n) {
        for (std::size_t j = 0; j < n; ++j)
            store_sample<OutLittle>(p + 2 * j, f(load_sample<InLittle>(p + 2 * j)));
    };
    const std::size_t n = count;
    std::size_t i = 0;
    for (; i + block <= n; i += block)
        run(samples + 2 * i, block);
    run(samples + 2 * i, n - i);
}
