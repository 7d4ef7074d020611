/*
 * Encodes 16-bit little-endian stereo samples at 44100 Hz into a FLAC stream on the caller's file
 * descriptor, with libFLAC. Opening builds the metadata blocks and starts the encoder; samples
 * then go in as 32-bit values, and libFLAC hands the encoded bytes to the callbacks, which gather
 * them in a buffer before they reach the descriptor. Finishing completes the last frame and, on a
 * seekable output, goes back to fill in the metadata. All steps share one state object, whose
 * first recorded error stops the later ones.
 */
#include "flac/flac_encoder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "base/interrupt.h"
#include "flac/flac_metadata.h"

namespace {

constexpr unsigned cd_sample_rate = 44100;
constexpr unsigned cd_channel_count = 2;
constexpr unsigned cd_sample_bits = 16;
// One sample for both channels: 2 channels of 2 bytes each.
constexpr std::size_t cd_frame_size = 4;
// A seek point every 10 seconds, as is usual for FLAC files.
constexpr unsigned seek_point_samples = 10 * cd_sample_rate;
// Frames converted to libFLAC's 32-bit samples a call.
constexpr std::size_t chunk_frames = 4096;
// Encoded bytes gathered before a system call.
constexpr std::size_t out_buffer_bytes = 64 * 1024;

struct metadata_deleter {
    void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};
using metadata_block = std::unique_ptr<FLAC__StreamMetadata, metadata_deleter>;

}  // namespace

// libFLAC keeps a pointer to this as the callbacks' data, so it must stay at one address and
// outlive the encoder.
struct flac_encoder::state {
    FLAC__StreamEncoder* encoder = nullptr;
    int fd = -1;
    bool seekable = false;
    // The descriptor's offset when the stream began; libFLAC's offsets count from here, not from
    // the start of the file.
    off_t base = 0;
    std::uint64_t pos = 0;      // where the next byte goes, from the stream's start
    std::uint64_t length = 0;   // the stream's bytes so far
    // Counted per channel: 4 bytes of input add one.
    std::uint64_t samples = 0;
    std::vector<unsigned char> out;
    std::vector<FLAC__int32> chunk;
    // libFLAC is given pointers to these blocks, not copies, so they have to live until the
    // encoder is finished or deleted.
    std::vector<metadata_block> blocks;
    bool abandoned = false;
    std::string error;
    int system_error = 0;

    // Only the first failure is kept. When a write fails inside a callback, the general encoder
    // error libFLAC then reports does not replace the system's error that caused it.
    void fail(std::string what, int err = 0)
    {
        if (error.empty()) {
            error = std::move(what);
            system_error = err;
        }
    }

    // Writes out the whole buffer, going on after partial writes. It is emptied on failure too, so
    // that no later flush sends the same bytes again.
    bool flush()
    {
        std::size_t at = 0;
        while (at < out.size()) {
            const ssize_t put = ::write(fd, out.data() + at, out.size() - at);
            if (put < 0 && errno == EINTR && interrupt_signal() == 0)
                continue;
            // A write that takes nothing counts as an I/O error, or the loop would never end. An
            // EINTR arrives here only when interrupt_signal() reports a signal.
            if (put <= 0) {
                fail("writing FLAC data", put < 0 ? errno : EIO);
                out.clear();
                return false;
            }
            at += static_cast<std::size_t>(put);
        }
        out.clear();
        return true;
    }
};

namespace {

using state = flac_encoder::state;

FLAC__StreamEncoderWriteStatus write_callback(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                              uint32_t, uint32_t, void* data)
{
    auto& s = *static_cast<state*>(data);
    if (s.abandoned)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    if (!s.error.empty())
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    s.out.insert(s.out.end(), buffer, buffer + bytes);
    s.pos += bytes;
    // Going back to rewrite metadata must not shrink the length: after 1000000 bytes, a seek to 8
    // and a write of 34 leave pos at 42 and length at 1000000.
    s.length = std::max(s.length, s.pos);
    if (s.out.size() >= out_buffer_bytes && !s.flush())
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus seek_callback(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    auto& s = *static_cast<state*>(data);
    if (!s.seekable)
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    // The buffered bytes belong at the old offset, so they have to be written before the
    // descriptor moves.
    if (s.abandoned || !s.error.empty() || !s.flush())
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    // With a stream that began at byte 100 of the file, libFLAC's offset 8 is byte 108.
    if (::lseek(s.fd, s.base + static_cast<off_t>(offset), SEEK_SET) < 0) {
        s.fail("seeking in FLAC output", errno);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }
    s.pos = offset;
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

// Answers from pos, which includes bytes still in the buffer; the descriptor's own offset would
// lag behind by those.
FLAC__StreamEncoderTellStatus tell_callback(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    auto& s = *static_cast<state*>(data);
    if (!s.seekable)
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    *offset = s.pos;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

metadata_block new_block(FLAC__MetadataType type)
{
    metadata_block block(FLAC__metadata_object_new(type));
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The blocks after STREAMINFO, in their order in the file. False for a
// comment libFLAC can not store.
bool make_metadata(state& s, const flac_encoding& e)
{
    // The table's offsets are known only once the frames are written, so it needs an output that
    // can go back, and a length to space its points over.
    if (s.seekable && e.total_samples > 0) {
        metadata_block table = new_block(FLAC__METADATA_TYPE_SEEKTABLE);
        if (!FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
                table.get(), seek_point_samples, e.total_samples) ||
            !FLAC__metadata_object_seektable_template_sort(table.get(), true))
            throw std::bad_alloc();
        s.blocks.push_back(std::move(table));
    }
    metadata_block tags = new_block(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    for (const std::string& comment : e.comments) {
        FLAC__StreamMetadata_VorbisComment_Entry entry;
        entry.length = static_cast<FLAC__uint32>(comment.size());
        // The const_cast is harmless: the append below is told to copy the entry, so the caller's
        // string is neither changed nor kept.
        entry.entry = reinterpret_cast<FLAC__byte*>(const_cast<char*>(comment.data()));
        const std::size_t eq = comment.find('=');
        // The name ends at the first equals sign, and later ones belong to the value: "TITLE=a=b"
        // is checked as "TITLE" and "a=b".
        if (eq == std::string::npos || !flac_comment_fault(std::string_view(comment).substr(0, eq),
                                                          std::string_view(comment).substr(eq + 1))
                                             .empty()) {
            s.fail("not a Vorbis comment: " + comment);
            return false;
        }
        if (!FLAC__metadata_object_vorbiscomment_append_comment(tags.get(), entry, true))
            throw std::bad_alloc();
    }
    s.blocks.push_back(std::move(tags));
    if (e.padding > 0) {
        metadata_block padding = new_block(FLAC__METADATA_TYPE_PADDING);
        // The length is that of the block's body; its 4-byte header comes on top.
        padding->length = e.padding;
        s.blocks.push_back(std::move(padding));
    }
    return true;
}

std::string encoder_state_text(const FLAC__StreamEncoder* encoder)
{
    return std::string("FLAC encoder: ") + FLAC__stream_encoder_get_resolved_state_string(encoder);
}

}  // namespace

flac_encoder::flac_encoder() : s_(std::make_unique<state>()) {}

flac_encoder::~flac_encoder()
{
    if (s_->encoder != nullptr)
        abandon();
}

bool flac_encoder::open(int fd, const flac_encoding& e)
{
    state& s = *s_;
    s.fd = fd;
    if (e.level < flac_lowest_level || e.level > flac_highest_level) {
        s.fail("FLAC level " + std::to_string(e.level) + " (0 to 8)");
        return false;
    }
    // A file opened for appending takes every write at its end: the metadata
    // could not be completed there.
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    s.seekable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && (flags & O_APPEND) == 0 && at >= 0;
    s.base = s.seekable ? at : 0;
    try {
        // The callback appends before it compares the size with the limit, so the buffer can run
        // past it; the extra room spares most reallocation.
        s.out.reserve(out_buffer_bytes + 16384);
        s.chunk.resize(chunk_frames * cd_channel_count);
        if (!make_metadata(s, e))
            return false;
    } catch (const std::bad_alloc&) {
        s.fail("Could not allocate memory", ENOMEM);
        return false;
    }
    s.encoder = FLAC__stream_encoder_new();
    if (s.encoder == nullptr) {
        s.fail("Could not allocate memory", ENOMEM);
        return false;
    }
    FLAC__StreamEncoder* enc = s.encoder;
    FLAC__stream_encoder_set_channels(enc, cd_channel_count);
    FLAC__stream_encoder_set_bits_per_sample(enc, cd_sample_bits);
    FLAC__stream_encoder_set_sample_rate(enc, cd_sample_rate);
    FLAC__stream_encoder_set_compression_level(enc, static_cast<unsigned>(e.level));
    FLAC__stream_encoder_set_total_samples_estimate(enc, e.total_samples);
    std::vector<FLAC__StreamMetadata*> blocks;
    for (const metadata_block& b : s.blocks)
        blocks.push_back(b.get());
    FLAC__stream_encoder_set_metadata(enc, blocks.data(), static_cast<unsigned>(blocks.size()));
    // This already sends the stream's marker and metadata through the callbacks, so the
    // descriptor, base, seekable and the blocks must be set by now.
    const FLAC__StreamEncoderInitStatus init =
        FLAC__stream_encoder_init_stream(enc, write_callback, seek_callback, tell_callback, nullptr, &s);
    if (init != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        if (s.error.empty())
            s.fail(init == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR
                       ? encoder_state_text(enc)
                       : std::string("FLAC encoder: ") + FLAC__StreamEncoderInitStatusString[init]);
        return false;
    }
    if (!s.error.empty())
        return false;
    return true;
}

// Takes whole 4-byte frames, in chunks of at most 4096. Bytes beyond the last whole frame are not
// encoded: of 10 bytes, 8 are used.
bool flac_encoder::write(const unsigned char* samples, std::size_t bytes)
{
    state& s = *s_;
    if (s.encoder == nullptr || !s.error.empty())
        return false;
    std::size_t frames = bytes / cd_frame_size;
    while (frames > 0) {
        const std::size_t n = std::min(frames, chunk_frames);
        FLAC__int32* to = s.chunk.data();
        // The low byte comes first, and the step through 16 signed bits extends the sign: bytes 00
        // 80 make 0x8000, which becomes -32768 and not 32768.
        for (std::size_t i = 0; i < n * cd_channel_count; ++i, samples += 2)
            to[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(samples[0] | (samples[1] << 8)));
        if (!FLAC__stream_encoder_process_interleaved(s.encoder, to, static_cast<unsigned>(n))) {
            s.fail(encoder_state_text(s.encoder));
            return false;
        }
        s.samples += n;
        frames -= n;
    }
    return true;
}

// With no encoder, as after an earlier finish, nothing is written and only the recorded error
// decides the result.
bool flac_encoder::finish()
{
    state& s = *s_;
    if (s.encoder == nullptr)
        return s.error.empty();
    // Points of the seek table past the samples written (a stream that ended
    // before the length given up front) can not be filled: placeholders.
    for (const metadata_block& b : s.blocks)
        if (b->type == FLAC__METADATA_TYPE_SEEKTABLE)
            for (FLAC__uint32 k = 0; k < b->data.seek_table.num_points; ++k)
                if (b->data.seek_table.points[k].sample_number >= s.samples) {
                    // Must happen before the encoder finishes, since that writes the table out.
                    // With 1323000 samples announced, the points are 0, 441000 and 882000; if only
                    // 500000 came, the last becomes a placeholder.
                    b->data.seek_table.points[k].sample_number = FLAC__STREAM_METADATA_SEEKPOINT_PLACEHOLDER;
                    b->data.seek_table.points[k].stream_offset = 0;
                    b->data.seek_table.points[k].frame_samples = 0;
                }
    // Encodes the samples still held in an incomplete block, then seeks back to complete the
    // metadata where the output allows it.
    const bool done = FLAC__stream_encoder_finish(s.encoder) != 0;
    if (!done)
        s.fail(encoder_state_text(s.encoder));
    // The callback leaves bytes below the buffer's limit unwritten, so the tail goes out here. On
    // a seekable output the descriptor then stands within the metadata, not at the stream's end.
    if (s.error.empty())
        s.flush();
    FLAC__stream_encoder_delete(s.encoder);
    s.encoder = nullptr;
    s.blocks.clear();
    return s.error.empty();
}

// Drops the buffer and the encoder without completing the stream. Bytes already written stay in
// the output.
void flac_encoder::abandon()
{
    state& s = *s_;
    // Set before the deletion, because deleting a running encoder also finishes it: anything the
    // write callback still gets is then discarded.
    s.abandoned = true;
    s.out.clear();
    if (s.encoder != nullptr) {
        FLAC__stream_encoder_delete(s.encoder);
        s.encoder = nullptr;
    }
    s.blocks.clear();
}

bool flac_encoder::seekable() const
{
    return s_->seekable;
}

// The furthest byte reached, buffered ones included, so it can run ahead of the descriptor until
// finish() has succeeded.
std::uint64_t flac_encoder::stream_bytes() const
{
    return s_->length;
}

std::uint64_t flac_encoder::samples_written() const
{
    return s_->samples;
}

const std::string& flac_encoder::error() const
{
    return s_->error;
}

int flac_encoder::system_error() const
{
    return s_->system_error;
}
