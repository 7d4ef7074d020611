#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/cut_control.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"

namespace {

// A wav track of more than 4 GiB can't be written here; the track control is
// driven in-process instead, with the byte count of the open track raised as
// if that much audio had gone into it.
class WavTrackClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs = run_state{};
        rs.msg_stream = open_memstream(&text_, &text_size_);
        ASSERT_NE(rs.msg_stream, nullptr);
        rs.run.outformat = fmt_wav;
        base_ = dir_.file("t");
        rs.run.outfile = base_.c_str();
    }

    void TearDown() override
    {
        std::fclose(rs.msg_stream);
        std::free(text_);
        rs = run_state{};
    }

    std::size_t printed()
    {
        std::fflush(rs.msg_stream);
        return text_size_;
    }

    std::string messages_since(std::size_t from)
    {
        std::fflush(rs.msg_stream);
        return mask_times(std::string(text_ + from, text_size_ - from));
    }

    scratch_dir dir_;
    std::string base_;
    char* text_ = nullptr;
    std::size_t text_size_ = 0;
};

TEST_F(WavTrackClose, SizesBeyondTheHeaderFieldsBecome0xFFFFFFFF)
{
    struct row {
        long data_bytes;
        std::uint32_t riff_size;
        std::uint32_t data_size;
        bool too_long;
    };
    const row rows[] = {
        {4294967295L - 36, 0xFFFFFFFF, 4294967259U, false},
        {4294967295L - 35, 0xFFFFFFFF, 0xFFFFFFFF, true},
        {5L << 30, 0xFFFFFFFF, 0xFFFFFFFF, true},
    };
    int track = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.data_bytes);
        ++track;
        const std::string name = base_ + ".0" + std::to_string(track);
        open_track(track);
        ASSERT_EQ(rs.bytes_out, 44);
        rs.bytes_out += r.data_bytes;
        const std::size_t before = printed();
        close_track(true);
        EXPECT_EQ(rs.out_open, 0);
        std::string expected = wav_header44(0);
        expected.replace(4, 4, le32(r.riff_size));
        expected.replace(40, 4, le32(r.data_size));
        EXPECT_EQ(read_file(name), expected);
        const std::string said = messages_since(before);
        EXPECT_EQ(said, std::string(r.too_long ? "Track too long for a wav header: sizes set to 4294967295\n" : "") +
                            track_stats(44 + r.data_bytes, name, false));
    }
}

}  // namespace
