// The disc IDs of layouts worked out by hand from the IDs' definitions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checksum/disc_ids.h"

namespace {

struct disc_case {
    const char* name;
    std::vector<long> starts;
    long leadout;
    std::string lines;
};

const disc_case disc_cases[] = {
    // Starts 0, 18000, 36150, lead-out 60000.
    // AccurateRip: 0 + 18000 + 36150 + 60000 = 114150 = 0x1bde6;
    //   1 * 1 (a start of 0 counts as 1) + 18000 * 2 + 36150 * 3 + 60000 * 4 = 384451 = 0x5ddc3.
    // CDDB: whole seconds with the lead-in, 2, 242 and 484: digits 2 + 8 + 16 = 26;
    //   length 60150 / 75 - 2 = 800; 26 << 24 | 800 << 8 | 3 = 0x1a032003.
    {"three tracks",
     {0, 18000, 36150},
     60000,
     "AccurateRip ID:    003-0001bde6-0005ddc3-1a032003\nCDDB disc ID:      1a032003\n"},
    // A first track that does not start at 0: 33 + 45033 = 0xb00a; 33 + 45033 * 2 = 0x15ff3;
    // seconds 183 / 75 = 2, length 45183 / 75 - 2 = 600: 2 << 24 | 600 << 8 | 1 = 0x02025801.
    {"one track after a lead-in",
     {33},
     45033,
     "AccurateRip ID:    001-0000b00a-00015ff3-02025801\nCDDB disc ID:      02025801\n"},
};

}  // namespace

TEST(DiscIds, LinesOfHandWorkedLayouts)
{
    for (const disc_case& c : disc_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(disc_id_lines(make_disc_ids(c.starts, c.leadout)), c.lines);
    }
}

// The digit sum wraps at 255: thirteen tracks at whole seconds (lead-in
// included) whose digits add up to 10 * 18 + 27 + 27 + 29 = 263, so 8; the
// disc lasts 3000 - 99 = 2901 seconds.
TEST(DiscIds, CddbDigitSumWrapsAt255)
{
    std::vector<long> starts;
    for (const long second : {99, 189, 279, 369, 459, 549, 639, 729, 819, 909, 999, 1989, 2999})
        starts.push_back(second * 75 - 150);
    const disc_ids ids = make_disc_ids(starts, 3000 * 75 - 150);
    EXPECT_EQ(ids.cddb, 8u << 24 | 2901u << 8 | 13u);
    EXPECT_EQ(ids.tracks, 13);
}
