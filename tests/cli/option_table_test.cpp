#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/option_table.h"
#include "support/cli_run.h"

namespace {

// The fuzzer's dictionary holds the table's words between two comment lines,
// so that a new option reaches the fuzzer with the table.
TEST(OptionTable, FuzzDictionaryHoldsItsWords)
{
    const std::string dict = read_file(TRACKSAW_SOURCE_DIR "/fuzz/cmdline.dict");
    const std::string first = "# with the table: paste what it prints when they differ).\n";
    const std::string last = "# End of the options.\n";
    const std::size_t from = dict.find(first);
    const std::size_t to = dict.find(last);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string block = dict.substr(from + first.size(), to - from - first.size());
    std::string expected;
    for (const std::string& word : option_words())
        expected += "\"" + word + "\"\n";
    EXPECT_EQ(block, expected) << "the block of fuzz/cmdline.dict should be:\n" << expected;
    EXPECT_NE(expected.find("\"--silenceplot=\"\n"), std::string::npos);
    EXPECT_NE(expected.find("\"-V\"\n"), std::string::npos);
}

}  // namespace
