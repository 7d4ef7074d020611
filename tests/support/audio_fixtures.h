#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Tiny synthetic audio for tests. Byte strings are what goes into files.

std::string le16(int v);
std::string be16(int v);
std::string le32(std::uint32_t v);

/// Samples (interleaved left, right) stored little or big endian.
std::string samples_le(const std::vector<int>& samples);
std::string samples_be(const std::vector<int>& samples);
/// The RMS of stereo samples over frames [first_frame, end_frame), in dB
/// relative to 32768 (a full-scale square wave).
double rms_db(const std::vector<std::int16_t>& samples, std::uint64_t first_frame, std::uint64_t end_frame);
/// 16-bit samples little endian, as a raw or wav file holds them.
std::string samples16_le(const std::vector<std::int16_t>& samples);
std::vector<int> decode_le(const std::string& bytes);
std::vector<int> decode_be(const std::string& bytes);

/// Exchanges the two bytes of every 16-bit sample.
std::string swap_bytes(const std::string& bytes);
/// Exchanges the two samples of every frame.
std::string swap_frames(const std::string& bytes);

/// `frames` frames of a deterministic pattern that covers every byte value,
/// 32767 and -32768, little endian.
std::string pattern_le(std::size_t frames);
/// `sectors` whole sectors of pattern_le.
std::string sectors_le(std::size_t sectors);

/// The canonical 44-byte header: RIFF/WAVE, 16-byte fmt, PCM, 2 channels,
/// 44100 Hz, 16 bits, then the data chunk's header with `data_size`.
std::string wav_header44(std::uint32_t data_size, unsigned channels = 2, unsigned rate = 44100,
                         unsigned bits = 16, unsigned format_tag = 1);
/// A wav file holding `data` (little-endian samples) with its true size.
std::string wav_file(const std::string& data);
/// One RIFF chunk: id, little-endian size, payload, pad byte when odd.
std::string riff_chunk(const std::string& id, const std::string& payload);
