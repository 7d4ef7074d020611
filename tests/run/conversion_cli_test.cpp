#include <gtest/gtest.h>

#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

TEST(Conversion, WavToCdrSwapsEverySample)
{
    const scratch_dir dir;
    const std::string data = sectors_le(3);
    write_file(dir.file("in.wav"), wav_file(data));
    const cli_result r = run_cli({"in.wav", "out"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("out.01")), swap_bytes(data));
}

}  // namespace
