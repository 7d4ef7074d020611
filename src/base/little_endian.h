#pragma once

#include <cstdint>

// Numbers stored least significant byte first (wav headers and samples),
// read and written byte by byte on any machine.

inline std::uint16_t read_le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t read_le24(const unsigned char* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

inline std::uint32_t read_le32(const unsigned char* p)
{
    return read_le24(p) | std::uint32_t{p[3]} << 24;
}

inline std::uint64_t read_le64(const unsigned char* p)
{
    return std::uint64_t{read_le32(p)} | std::uint64_t{read_le32(p + 4)} << 32;
}

/// The low 16 bits of `v`.
inline void write_le16(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
}
