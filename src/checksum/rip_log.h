#pragma once

// The sums a ripper's log gives for each track: the logs of EAC (UTF-16 LE
// with a byte-order mark, or UTF-8) and of XLD.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct logged_track {
    int number = 0;
    int line = 0;  // where the log first names it
    std::optional<std::uint32_t> crc;
    std::optional<std::uint32_t> ar_v1;
    std::optional<std::uint32_t> ar_v2;
};

/// A fault of the log: its line (1 for the first; 0 for the whole log) and a
/// short lower-case text.
struct rip_log_error {
    int line = 0;
    std::string text;
};

struct rip_log_result {
    bool ok = false;
    std::vector<logged_track> tracks;  // when ok: at least one, numbers ascending
    rip_log_error error;               // when not
};

/// Reads the whole log as it lies in its file.
rip_log_result read_rip_log(std::string_view bytes);
