/*
 * Checks the 44-byte header left on a wav track whose size reaches or passes what 32 bits can
 * hold. Each row opens an output, starts the track, raises its byte count, then finishes and
 * closes it before reading the file back whole. Messages go to a memory stream owned by the
 * fixture; a mark taken with printed() before finishing lets messages_since() return only what
 * came after.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/file_output.h"
#include "audio/pcm_sink.h"
#include "base/messages.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"
#include "support/run_messages.h"

namespace {

// A wav track of more than 4 GiB can't be written here; its output is driven
// in-process instead, with the byte count of the open track raised as if that
// much audio had gone into it.
class WavTrackClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_.stream = open_memstream(&text_, &text_size_);
        ASSERT_NE(m_.stream, nullptr);
        base_ = dir_.file("t");
    }

    void TearDown() override
    {
        // The stream must be closed first: it uses the buffer until then, and afterwards the
        // buffer is the caller's to free.
        std::fclose(m_.stream);
        std::free(text_);
    }

    std::size_t printed()
    {
        // open_memstream brings text_ and text_size_ up to date only on a flush or close.
        std::fflush(m_.stream);
        return text_size_;
    }

    std::string messages_since(std::size_t from)
    {
        std::fflush(m_.stream);
        return mask_times(std::string(text_ + from, text_size_ - from));
    }

    scratch_dir dir_;
    std::string base_;
    messages m_;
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
    // The RIFF size is the data plus 36, so 4294967259 bytes of data just fill it. One byte more
    // no longer fits, and both fields go to the maximum with a message.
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
        file_output out;
        open_file_output(out, name, -1, false, m_);
        start_wav_track(out, -1, m_);
        ASSERT_EQ(out.bytes, 44);
        out.bytes += r.data_bytes;
        const std::size_t before = printed();
        finish_wav_track(out, m_);
        close_file_output(out);
        std::string expected = wav_header44(0);
        // Offset 4 holds the RIFF size and offset 40 the data size, both little endian.
        expected.replace(4, 4, le32(r.riff_size));
        expected.replace(40, 4, le32(r.data_size));
        EXPECT_EQ(read_file(name), expected);
        EXPECT_EQ(messages_since(before),
                  std::string(r.too_long ? "Track too long for a wav header: sizes set to 4294967295\n" : ""));
    }
}

}  // namespace
