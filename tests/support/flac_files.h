#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/cli_run.h"

/// FLAC files for tests, made by the flac command from wav files the tests
/// build, and the little of their structure the tests need to damage them.

/// True when the flac and metaflac commands are on PATH.
bool have_flac_tools();

/// Skips a test that needs FLAC files where the tools are missing.
#define NEED_FLAC_TOOLS()                                                                     \
    do {                                                                                      \
        if (!have_flac_tools())                                                               \
            GTEST_SKIP() << "flac or metaflac is not installed; FLAC files can not be checked"; \
    } while (0)

/// `wav` (the bytes of a wav file) encoded by `flac OPTIONS`, as bytes; the
/// files stay in `dir` as NAME.wav and NAME.flac.
std::string flac_encoded(const scratch_dir& dir, const std::string& name, const std::string& wav,
                         const std::string& options = "");

/// The audio frames of a FLAC stream: all that follows its metadata.
std::string flac_audio(const std::string& flac);

/// Where each audio frame of a FLAC stream of fixed block size begins: the
/// headers whose frame numbers run 0, 1, 2 ... and whose CRC-8 holds.
std::vector<std::size_t> flac_frame_offsets(const std::string& flac);

/// A copy of `flac` with STREAMINFO's count of samples set to `total`.
std::string with_total_samples(std::string flac, std::uint64_t total);

/// Offset of STREAMINFO's MD5 in a FLAC file.
inline constexpr std::size_t flac_md5_offset = 26;
