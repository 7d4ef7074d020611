/*
 * Formats a track's sums as one line and compares them with those of a rip log. check_against_log
 * passes three sums in turn to compare, which appends to the text and moves the counters of one
 * shared log_check; the MD5 is shown but not compared.
 */
#include "checksum/log_check.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

void compare(log_check& check, long number, const char* name, std::uint32_t ours,
             const std::optional<std::uint32_t>& logged)
{
    // A sum the log leaves out adds no line and moves no counter.
    if (!logged)
        return;
    char line[96];
    ++check.compared;
    if (ours == *logged) {
        std::snprintf(line, sizeof line, "Track %02li: %s %08X matches the log\n", number, name, ours);
    } else {
        std::snprintf(line, sizeof line, "Track %02li: %s %08X, the log says %08X\n", number, name, ours,
                      *logged);
        ++check.differing;
    }
    check.lines += line;
}

}  // namespace

std::string checksums_line(const track_sums& sums)
{
    char line[128];
    // The string md5_hex returns lives until the end of this statement, so its c_str() holds for
    // the call.
    std::snprintf(line, sizeof line, "Checksums:         CRC %08X, AccurateRip v1 %08X, v2 %08X, MD5 %s\n", sums.crc,
                  sums.ar_v1, sums.ar_v2, md5_hex(sums.md5).c_str());
    return line;
}

log_check check_against_log(long number, const track_sums& sums, const logged_track& logged)
{
    log_check check;
    compare(check, number, "CRC", sums.crc, logged.crc);
    compare(check, number, "AccurateRip v1", sums.ar_v1, logged.ar_v1);
    compare(check, number, "AccurateRip v2", sums.ar_v2, logged.ar_v2);
    // Still empty means that compare found no logged sum. Both counters are then 0, so differing
    // alone does not tell this case from a match.
    if (check.lines.empty()) {
        char line[64];
        std::snprintf(line, sizeof line, "Track %02li: the log gives no sums for it\n", number);
        check.lines = line;
    }
    return check;
}
