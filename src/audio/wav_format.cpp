#include "audio/wav_format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace {

// The RIFF size counts everything after its own field.
constexpr std::uint32_t riff_size_base = canonical_wav_header_bytes - 8;

}  // namespace

const wav_header wav_template = {
    {'R', 'I', 'F', 'F'}, riff_size_base, {'W', 'A', 'V', 'E'}, {'f', 'm', 't', ' '}, 16, 1,
    cd_channels,          cd_rate,        bytes_per_second,     frame_bytes,          cd_bits,
    {'d', 'a', 't', 'a'}, 0,
};

namespace {

// Data sizes are 32-bit: from 4 GiB after the header on, the field cannot be right.
constexpr long four_gib = 4294967296L;

// Reads exactly n bytes (n may be 0), counting them into `consumed`.
header_status read_exact(std::FILE* in, unsigned char* out, std::size_t n, long& consumed)
{
    errno = 0;
    const std::size_t got = n == 0 ? 0 : std::fread(out, 1, n, in);
    consumed += static_cast<long>(got);
    if (got == n)
        return header_status::ok;
    return std::ferror(in) ? header_status::read_error : header_status::eof;
}

header_status skip_bytes(std::FILE* in, std::uint64_t n, long& consumed)
{
    unsigned char scratch[4096];
    while (n > 0) {
        const std::size_t step = n < sizeof scratch ? static_cast<std::size_t>(n) : sizeof scratch;
        const header_status s = read_exact(in, scratch, step, consumed);
        if (s != header_status::ok)
            return s;
        n -= step;
    }
    return header_status::ok;
}

void take_fmt(const unsigned char* payload, std::uint32_t size, wav_input_info& info)
{
    unsigned char field[40] = {};
    std::memcpy(field, payload, size < sizeof field ? size : sizeof field);
    info.has_fmt = true;
    info.format_tag = read_le16(field + 0);
    info.channels = read_le16(field + 2);
    info.sample_rate = read_le32(field + 4);
    info.block_align = read_le16(field + 12);
    info.bits_per_sample = read_le16(field + 14);
    // An extensible header carrying integer PCM or float is plain PCM or float.
    if (info.format_tag == 0xFFFE && size >= 26 && (read_le16(field + 24) == 1 || read_le16(field + 24) == 3))
        info.format_tag = read_le16(field + 24);
}

void trust_data_size(std::uint32_t data_size, long remaining, wav_input_info& info)
{
    info.data_bytes = -1;
    if (data_size == 0 || data_size == wav_size_unknown)
        return;
    if (remaining >= 0 && remaining - info.header_bytes >= four_gib)
        return;
    info.data_bytes = static_cast<long>(data_size);
    info.declared_bytes = info.data_bytes;
}

// Chunk sizes by chunk id, the first entry of an id kept. Open addressing
// over two flat arrays of 8-byte slots, at most three in four of them used.
class chunk_size_table {
public:
    /// False for a new id once most_ds64_names are held.
    bool add(std::uint32_t id, std::uint64_t size)
    {
        if (find(id) != nullptr)
            return true;
        if (count_ == most_ds64_names)
            return false;
        if (4 * (count_ + 1) > 3 * keys_.size())
            grow();
        std::size_t i = slot_of(id);
        while (keys_[i] != 0)
            i = (i + 1) & (keys_.size() - 1);
        keys_[i] = key_of(id);
        sizes_[i] = size;
        ++count_;
        return true;
    }

    const std::uint64_t* find(std::uint32_t id) const
    {
        if (keys_.empty())
            return nullptr;
        for (std::size_t i = slot_of(id); keys_[i] != 0; i = (i + 1) & (keys_.size() - 1))
            if (keys_[i] == key_of(id))
                return &sizes_[i];
        return nullptr;
    }

private:
    // 0 marks an empty slot, so every id is stored with a bit above it.
    static std::uint64_t key_of(std::uint32_t id) { return std::uint64_t{1} << 32 | id; }

    std::size_t slot_of(std::uint32_t id) const
    {
        return static_cast<std::size_t>((std::uint64_t{id} * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }

    void grow()
    {
        std::vector<std::uint64_t> keys(std::size_t{1} << (bits_ + 1), 0);
        std::vector<std::uint64_t> sizes(keys.size(), 0);
        keys_.swap(keys);
        sizes_.swap(sizes);
        ++bits_;
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (keys[j] == 0)
                continue;
            std::size_t i = slot_of(static_cast<std::uint32_t>(keys[j]));
            while (keys_[i] != 0)
                i = (i + 1) & (keys_.size() - 1);
            keys_[i] = keys[j];
            sizes_[i] = sizes[j];
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint64_t> sizes_;
    std::size_t count_ = 0;
    unsigned bits_ = 5;
};

// The 64-bit sizes of an RF64 or BW64 file: data size, and the sizes of other
// chunks whose 32-bit field says 0xFFFFFFFF, by chunk id (the first entry of
// an id counts).
struct ds64_sizes {
    std::uint64_t data = 0;
    chunk_size_table table;
};

header_status read_ds64(std::FILE* in, ds64_sizes& sizes, long& consumed)
{
    unsigned char chunk[8];
    header_status s = read_exact(in, chunk, sizeof chunk, consumed);
    if (s == header_status::read_error)
        return s;
    if (s != header_status::ok || std::memcmp(chunk, "ds64", 4) != 0)
        return header_status::no_ds64;
    const std::uint32_t size = read_le32(chunk + 4);
    unsigned char fixed[28];
    // An odd 0xFFFFFFFF padded does not fit the field: no true size of a chunk.
    if (size < sizeof fixed || size == wav_size_unknown)
        return header_status::short_ds64;
    s = read_exact(in, fixed, sizeof fixed, consumed);
    if (s != header_status::ok)
        return s == header_status::eof ? header_status::short_ds64 : s;
    sizes.data = read_le64(fixed + 8);
    const std::uint32_t entries = read_le32(fixed + 24);
    std::uint64_t left = std::uint64_t{size} + (size & 1u) - sizeof fixed;
    if (left < 12ull * entries)
        return header_status::short_ds64;
    constexpr std::size_t entry_bytes = 12;
    unsigned char batch[entry_bytes * 340];
    for (std::uint32_t done = 0; done < entries;) {
        const std::uint32_t n = std::min<std::uint32_t>(entries - done, sizeof batch / entry_bytes);
        s = read_exact(in, batch, n * entry_bytes, consumed);
        if (s != header_status::ok)
            return s == header_status::eof ? header_status::short_ds64 : s;
        for (std::uint32_t i = 0; i < n; ++i) {
            const unsigned char* e = batch + i * entry_bytes;
            if (!sizes.table.add(read_le32(e), read_le64(e + 4)))
                return header_status::big_ds64;
        }
        done += n;
        left -= n * entry_bytes;
    }
    return skip_bytes(in, left, consumed);
}

// A chunk's size: its 32-bit field, or for an RF64 file's 0xFFFFFFFF the
// 64-bit size the ds64 chunk gives it.
std::uint64_t chunk_size(const unsigned char* chunk, const ds64_sizes* sizes)
{
    const std::uint32_t size = read_le32(chunk + 4);
    if (sizes == nullptr || size != wav_size_unknown)
        return size;
    if (std::memcmp(chunk, "data", 4) == 0)
        return sizes->data;
    const std::uint64_t* found = sizes->table.find(read_le32(chunk));
    return found != nullptr ? *found : size;
}

header_status scan_chunks(std::FILE* in, long remaining, wav_input_info& info, long& consumed,
                          const ds64_sizes* sizes)
{
    unsigned char chunk[8];
    for (;;) {
        const header_status s = read_exact(in, chunk, sizeof chunk, consumed);
        if (s != header_status::ok)
            return s;
        const std::uint64_t size = chunk_size(chunk, sizes);
        if (std::memcmp(chunk, "data", 4) == 0) {
            info.header_bytes = consumed;
            if (sizes != nullptr) {
                // Sizes of 64 bits are trusted at any size; 0 is what a
                // writer on a pipe leaves: the data runs to the end.
                info.data_bytes = size == 0 || size > static_cast<std::uint64_t>(LONG_MAX)
                                      ? -1
                                      : static_cast<long>(size);
                info.declared_bytes = info.data_bytes;
            } else {
                trust_data_size(static_cast<std::uint32_t>(size), remaining, info);
            }
            return header_status::ok;
        }
        // In 64 bits: an odd size of 0xFFFFFFFF must not wrap to 0.
        const std::uint64_t padded = size + (size & 1u);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !info.has_fmt) {
            unsigned char payload[40];
            const std::size_t keep = padded < sizeof payload ? static_cast<std::size_t>(padded) : sizeof payload;
            header_status r = read_exact(in, payload, keep, consumed);
            if (r == header_status::ok)
                r = skip_bytes(in, padded - keep, consumed);
            if (r != header_status::ok)
                return r;
            take_fmt(payload, static_cast<std::uint32_t>(size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu), info);
            continue;
        }
        const header_status r = skip_bytes(in, padded, consumed);
        if (r != header_status::ok)
            return r;
    }
}

}  // namespace

header_status scan_wav_header(std::FILE* in, long remaining, wav_input_info& info, std::string_view taken)
{
    info = wav_input_info{};
    unsigned char head[canonical_wav_header_bytes];
    const std::size_t before = std::min<std::size_t>(taken.size(), 12);
    if (before > 0)
        std::memcpy(head, taken.data(), before);
    long consumed = static_cast<long>(before);
    header_status s = read_exact(in, head + before, 12 - before, consumed);
    if (s != header_status::ok)
        return s;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
        std::memcpy(info.frame, head, 4);
        return scan_chunks(in, remaining, info, consumed, nullptr);
    }
    if ((std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0) &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        std::memcpy(info.frame, head, 4);
        ds64_sizes sizes;
        s = read_ds64(in, sizes, consumed);
        if (s != header_status::ok)
            return s;
        return scan_chunks(in, remaining, info, consumed, &sizes);
    }

    // Not RIFF/WAVE: a header of the canonical length, read as such.
    std::memcpy(info.frame, "none", 4);
    s = read_exact(in, head + 12, canonical_wav_header_bytes - 12, consumed);
    if (s != header_status::ok)
        return s;
    info.has_fmt = true;
    info.format_tag = read_le16(head + 20);
    info.channels = read_le16(head + 22);
    info.sample_rate = read_le32(head + 24);
    info.bits_per_sample = read_le16(head + 34);
    info.header_bytes = canonical_wav_header_bytes;
    // Without the RIFF frame nothing says the size field means anything.
    info.data_bytes = -1;
    return header_status::ok;
}

pcm_layout layout_of(const wav_input_info& info)
{
    return {info.format_tag, info.channels, info.sample_rate, info.bits_per_sample, info.block_align};
}

pcm_classification cd_verdict(const wav_input_info& info, int noconvert)
{
    // A bare 44 bytes or a file without a fmt chunk says nothing to trust.
    if (noconvert || !info.has_fmt || std::memcmp(info.frame, "none", 4) == 0)
        return {pcm_verdict::cd_audio, {}};
    return classify_pcm(layout_of(info));
}

bool converts_to_cd(const wav_input_info& info, int noconvert)
{
    return cd_verdict(info, noconvert).verdict == pcm_verdict::convertible;
}

long cd_audio_bytes(const wav_input_info& info, long data_bytes, int noconvert)
{
    if (data_bytes <= 0 || !converts_to_cd(info, noconvert))
        return data_bytes;
    const auto frames = static_cast<std::uint64_t>(data_bytes) / info.block_align;
    return static_cast<long>(cd_output_frames(frames, info.sample_rate)) * frame_bytes;
}

bool make_wav_header(wav_header& header, unsigned long data_bytes)
{
    header = wav_template;
    if (data_bytes > wav_size_unknown - riff_size_base) {
        header.riff_size = wav_size_unknown;
        header.data_size = wav_size_unknown;
        return false;
    }
    header.riff_size = static_cast<std::uint32_t>(riff_size_base + data_bytes);
    header.data_size = static_cast<std::uint32_t>(data_bytes);
    return true;
}

void wav_header_bytes(const wav_header& header, int host_little,
                      unsigned char out[canonical_wav_header_bytes])
{
    std::memcpy(out, &header, canonical_wav_header_bytes);
    if (host_little)
        return;
    // A big-endian host holds the numbers the other way round; the tags are bytes.
    for (const int offset : {4, 16, 24, 28, 40})
        std::reverse(out + offset, out + offset + 4);
    for (const int offset : {20, 22, 32, 34})
        std::reverse(out + offset, out + offset + 2);
}
