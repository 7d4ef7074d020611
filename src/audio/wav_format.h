#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "base/cd.h"
#include "convert/pcm_layout.h"

/// The canonical header this program writes, numbers in host order.
struct wav_header {
    char riff_tag[4];
    std::uint32_t riff_size;
    char wave_tag[4];
    char fmt_tag[4];
    std::uint32_t fmt_size;
    std::uint16_t format_tag;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint32_t byte_rate;
    std::uint16_t block_align;
    std::uint16_t bits_per_sample;
    char data_tag[4];
    std::uint32_t data_size;
};
static_assert(sizeof(wav_header) == canonical_wav_header_bytes,
              "wav header must be packed as in the file");

extern const wav_header wav_template;

inline constexpr std::uint32_t wav_size_unknown = 0xFFFFFFFFu;

/// What an input's header says, whatever its chunk layout.
struct wav_input_info {
    char frame[4] = {};        // "RIFF", "RF64", "BW64", or "none" for a bare 44 bytes
    long header_bytes = 0;     // bytes before the first sample
    long data_bytes = -1;      // trusted data size, -1: read to the end
    long declared_bytes = -1;  // the data size the header states, where it states one
    unsigned format_tag = 0;   // an extensible header's sub-format for PCM and float
    unsigned channels = 0;
    unsigned sample_rate = 0;
    unsigned bits_per_sample = 0;
    unsigned block_align = 0;
    bool has_fmt = false;
};

/// Far more chunk names than any file carries: a ds64 table of more is
/// refused, so that a hostile one cannot take the memory.
inline constexpr std::size_t most_ds64_names = 524288;

enum class header_status { ok, eof, read_error, no_ds64, short_ds64, big_ds64 };

/// Reads a wav header forward from `in`: chunk by chunk for RIFF/WAVE and its
/// 64-bit forms RF64 and BW64, otherwise the canonical header's length. `remaining` is the number of bytes from the current
/// position to the end, or -1 when unknown; it decides whether the data size
/// can be trusted.
/// `taken` (at most 12 bytes) is what was read of the head already, from a
/// pipe, by a test of the input's format.
header_status scan_wav_header(std::FILE* in, long remaining, wav_input_info& info, std::string_view taken = {});

/// The samples' layout as the fmt chunk gives it.
pcm_layout layout_of(const wav_input_info& info);

/// What becomes of the input's samples: only a RIFF, RF64 or BW64 file's fmt
/// chunk can make them other than CD audio, and --noconvert (`noconvert`)
/// takes every file as CD audio.
pcm_classification cd_verdict(const wav_input_info& info, int noconvert);

/// True when the input's samples go through the converter.
bool converts_to_cd(const wav_input_info& info, int noconvert);

/// The CD audio bytes `data_bytes` of the input's samples make: as many when
/// they are not converted, else whole source frames at the CD rate.
long cd_audio_bytes(const wav_input_info& info, long data_bytes, int noconvert);

/// A header for `data_bytes` bytes of samples; sizes too large for the
/// 32-bit fields become 0xFFFFFFFF. Returns false in that case.
bool make_wav_header(wav_header& header, unsigned long data_bytes);

/// The header as stored in a file (little endian) from a host-order header.
void wav_header_bytes(const wav_header& header, int host_little,
                      unsigned char out[canonical_wav_header_bytes]);
