// The text of the progress line: share done where the input's size is known
// (cut down, never rounded up to a share not reached), audio time done and
// speed as a multiple of real time.

#include <gtest/gtest.h>

#include <string>

#include "run/progress.h"

namespace {

constexpr long second = 176400;  // bytes of CD audio

TEST(ProgressText, ShareTimeAndSpeed)
{
    const struct {
        long done;
        long total;
        double seconds;
        const char* text;
    } rows[] = {
        {30 * second, 60 * second, 10, " 50%  00:30.00 of 01:00.00  3.0x"},
        {0, 60 * second, 0, "  0%  00:00.00 of 01:00.00  0.0x"},
        {59 * second, 60 * second, 2, " 98%  00:59.00 of 01:00.00  29.5x"},
        {60 * second, 60 * second, 8, "100%  01:00.00 of 01:00.00  7.5x"},
        {90 * second + second / 4, -1, 4, "01:30.25  22.6x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(progress_text(row.done, row.total, row.seconds), row.text);
    }
}

}  // namespace
