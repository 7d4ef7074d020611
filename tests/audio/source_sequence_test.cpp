#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/source_sequence.h"
#include "base/messages.h"
#include "support/audio_fixtures.h"
#include "support/cli_run.h"

namespace {

input_spec spec_of(const std::string& name, int format, bool little)
{
    input_spec in;
    in.named = true;
    in.name = name;
    in.format = format;
    in.little = little;
    return in;
}

// Reads the source to its end as the sector loop does, chunk by chunk.
std::string read_all(input_source& source, std::size_t chunk)
{
    std::string all;
    for (;;) {
        std::size_t got = 0;
        const unsigned char* p = source.read(chunk, got);
        all.append(reinterpret_cast<const char*>(p), got);
        EXPECT_EQ(source.bytes_read(), static_cast<long>(all.size()));
        if (got < chunk || source.at_end())
            return all;
    }
}

// Three inputs of three kinds as one stream: a wav file, cdr (big endian, so
// turned to the first's order) and a wav of 8-bit mono samples that the
// converter makes CD audio of. Their lengths are no whole sectors, so reads
// cross from one input into the next.
TEST(SourceSequence, ThreeKindsReadAsOneStream)
{
    const scratch_dir dir;
    const std::string first = pattern_le(1000);
    const std::string second = pattern_le(1237);
    std::string eight_bit;
    std::string converted;
    for (int i = 0; i < 700; ++i) {
        const int v = (i * 37) % 256;
        eight_bit += static_cast<char>(v);
        // Unsigned 8 bits widened, the mono sample on both sides.
        converted += le16((v - 128) * 256) + le16((v - 128) * 256);
    }
    std::string mono = wav_header44(static_cast<std::uint32_t>(eight_bit.size()), 1, 44100, 8) + eight_bit;
    write_file(dir.file("a.wav"), wav_file(first));
    write_file(dir.file("b.cdr"), swap_bytes(second));
    write_file(dir.file("c.wav"), mono);
    const std::vector<input_spec> inputs = {spec_of(dir.file("a.wav"), fmt_wav, true),
                                            spec_of(dir.file("b.cdr"), fmt_cdr, false),
                                            spec_of(dir.file("c.wav"), fmt_wav, true)};
    const std::string expected = first + second + converted;
    messages quiet;
    EXPECT_EQ(probe_sequence_size(inputs, quiet), static_cast<long>(expected.size()));
    for (const std::size_t chunk : {std::size_t{2352}, std::size_t{4}, std::size_t{10000}}) {
        SCOPED_TRACE(chunk);
        const auto source = open_source_sequence(inputs, quiet);
        EXPECT_TRUE(source->little());
        EXPECT_EQ(read_all(*source, chunk), expected);
        EXPECT_TRUE(source->at_end());
        source->close();
    }
}

}  // namespace
