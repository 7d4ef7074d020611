#pragma once

// What the peers that rippers' users check with say of a track: whipper's
// accuraterip-checksum (AccurateRip v1 and v2), ffmpeg's CRC32 hash of the
// samples and shntool's MD5, as the program writes them.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"

struct peer_sums {
    std::string crc;  // eight upper-case hex digits
    std::string ar_v1;
    std::string ar_v2;
    std::string md5;  // 32 lower-case hex digits

    std::string line() const
    {
        return "Checksums:         CRC " + crc + ", AccurateRip v1 " + ar_v1 + ", v2 " + ar_v2 + ", MD5 " + md5 +
               "\n";
    }
};

/// The first peer not found, or "".
inline std::string missing_peer()
{
    for (const char* peer : {"accuraterip-checksum", "ffmpeg", "shntool"})
        if (!have_program(peer))
            return peer;
    return "";
}

/// The peers' sums of little-endian `samples` as track `number` of `count`,
/// from a wav file of them in `dir`.
inline peer_sums peer_values(const scratch_dir& dir, const std::string& samples, int number, int count)
{
    const auto first_word = [](const std::string& text) { return text.substr(0, text.find_first_of(" \n")); };
    const std::string wav = dir.file("peer.wav");
    write_file(wav, wav_file(samples));
    const std::string place = " '" + wav + "' " + std::to_string(number) + " " + std::to_string(count);
    peer_sums sums;
    std::string out;
    EXPECT_EQ(run_shell("accuraterip-checksum --accuraterip-v1" + place, &out), 0);
    sums.ar_v1 = first_word(out);
    EXPECT_EQ(run_shell("accuraterip-checksum --accuraterip-v2" + place, &out), 0);
    sums.ar_v2 = first_word(out);
    EXPECT_EQ(run_shell("ffmpeg -v error -i '" + wav + "' -f hash -hash CRC32 -", &out), 0);
    EXPECT_EQ(out.rfind("CRC32=", 0), 0u) << out;
    sums.crc = first_word(out.substr(out.find('=') + 1));
    for (char& c : sums.crc)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(run_shell("shntool hash '" + wav + "' 2>/dev/null", &out), 0);
    sums.md5 = first_word(out);
    return sums;
}
