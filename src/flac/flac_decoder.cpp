#include "flac/flac_decoder.h"

#include <FLAC/stream_decoder.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "base/interrupt.h"

namespace {

constexpr char flac_magic[] = "fLaC";
constexpr std::size_t magic_bytes = 4;

unsigned container_for(unsigned bits)
{
    if (bits <= 8)
        return 8;
    if (bits <= 16)
        return 16;
    return bits <= 24 ? 24 : 32;
}

}  // namespace

struct flac_decoder::state {
    FLAC__StreamDecoder* decoder = nullptr;
    int fd = -1;
    std::string prefix;
    std::size_t prefix_at = 0;
    bool seekable = false;
    off_t base = 0;          // where the stream begins in the file
    std::uint64_t pos = 0;   // bytes of the stream handed to libFLAC
    bool eof = false;
    // The input's end has been met since the last seek of ours; libFLAC's own
    // seeks back after an end inside a frame leave it set.
    bool end_met = false;
    std::uint64_t frame_end = 0;        // where the last frame handed out ends
    std::uint64_t max_frame_bytes = 0;  // the most a frame of this stream can take

    flac_metadata metadata;
    bool metadata_done = false;
    // The metadata block headers as they pass: libFLAC calls an APPLICATION
    // block too short for its id a failed allocation, and such a stream is
    // damaged, not a machine out of memory.
    std::uint64_t next_header = 4;  // just past "fLaC"
    unsigned char header[4] = {};
    unsigned header_bytes = 0;
    bool headers_over = false;
    bool short_application = false;
    bool have_info = false;
    flac_sample_layout layout;

    // Samples decoded and not yet handed out lie in [begin, end).
    std::vector<unsigned char> buffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t decoded = 0;  // the sample after the last one put into the buffer

    bool seeking = false;  // the next frame handed out is the one libFLAC's seek found
    // The last frame handed out, whole: the samples it claims and where its
    // bytes end.
    struct frame_place {
        std::uint64_t start = 0;
        std::uint64_t block = 0;
        std::uint64_t end_byte = 0;
        bool operator==(const frame_place&) const = default;
    };
    frame_place last;
    bool from_start = true;
    bool at_end = false;
    bool ended_short = false;
    flac_error error;
    flac_error pending;  // reported by libFLAC, ends the reads once what came before is out
    // Reported once the input had ended: a cut inside a frame, unless a frame
    // follows (libFLAC found its way back on a file).
    flac_error cut;

    void fail(flac_fault fault, std::uint64_t sample, int system_error = 0)
    {
        if (error.fault == flac_fault::none)
            error = {fault, sample, system_error};
    }
};

namespace {

using state = flac_decoder::state;

void note_headers(state& s, const FLAC__byte* bytes, std::size_t n, std::uint64_t at)
{
    for (std::size_t i = 0; i < n && !s.headers_over; ++i) {
        const std::uint64_t p = at + i;
        if (p < s.next_header || p >= s.next_header + 4)
            continue;
        s.header[s.header_bytes++] = bytes[i];
        if (s.header_bytes < 4)
            continue;
        const unsigned type = s.header[0] & 0x7fu;
        const std::uint64_t length = (std::uint64_t{s.header[1]} << 16) | (std::uint64_t{s.header[2]} << 8) | s.header[3];
        if (type == FLAC__METADATA_TYPE_APPLICATION && length < FLAC__STREAM_METADATA_APPLICATION_ID_LEN / 8)
            s.short_application = true;
        s.headers_over = (s.header[0] & 0x80u) != 0;
        s.next_header += 4 + length;
        s.header_bytes = 0;
    }
}

FLAC__StreamDecoderReadStatus read_callback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                            void* data)
{
    auto& s = *static_cast<state*>(data);
    if (s.prefix_at < s.prefix.size()) {
        const std::size_t n = std::min(*bytes, s.prefix.size() - s.prefix_at);
        std::memcpy(buffer, s.prefix.data() + s.prefix_at, n);
        s.prefix_at += n;
        if (!s.metadata_done)
            note_headers(s, buffer, n, s.pos);
        s.pos += n;
        *bytes = n;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    for (;;) {
        // A file is read at the stream's own position, so that decoders of
        // ranges in other threads may share its descriptor.
        const ssize_t got = s.seekable ? ::pread(s.fd, buffer, *bytes, s.base + static_cast<off_t>(s.pos))
                                       : ::read(s.fd, buffer, *bytes);
        if (got > 0) {
            *bytes = static_cast<std::size_t>(got);
            if (!s.metadata_done)
                note_headers(s, buffer, *bytes, s.pos);
            s.pos += static_cast<std::uint64_t>(got);
            return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        }
        if (got == 0) {
            s.eof = true;
            s.end_met = true;
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }
        if (errno != EINTR || interrupt_signal() != 0) {
            s.fail(flac_fault::read_error, s.decoded, errno);
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
    }
}

FLAC__StreamDecoderSeekStatus seek_callback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    auto& s = *static_cast<state*>(data);
    if (!s.seekable)
        return FLAC__STREAM_DECODER_SEEK_STATUS_UNSUPPORTED;
    // The file holds the prefix's bytes too.
    s.prefix_at = s.prefix.size();
    s.pos = offset;
    s.eof = false;
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

// A pipe has a position too: where the last frame ends tells a cut from damage.
FLAC__StreamDecoderTellStatus tell_callback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<state*>(data)->pos;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus length_callback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    auto& s = *static_cast<state*>(data);
    struct stat st {};
    if (!s.seekable)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    if (::fstat(s.fd, &st) != 0 || st.st_size < s.base)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    *length = static_cast<FLAC__uint64>(st.st_size - s.base);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool eof_callback(const FLAC__StreamDecoder*, void* data)
{
    return static_cast<state*>(data)->eof;
}

// One sample in its container, little endian; 8 bits unsigned as in wav.
void put_sample(unsigned char* out, FLAC__int32 v, unsigned container)
{
    switch (container) {
    case 8:
        out[0] = static_cast<unsigned char>(v + 128);
        return;
    case 16:
        out[0] = static_cast<unsigned char>(v);
        out[1] = static_cast<unsigned char>(v >> 8);
        return;
    case 24:
        out[0] = static_cast<unsigned char>(v);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v >> 16);
        return;
    default:
        out[0] = static_cast<unsigned char>(v);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v >> 16);
        out[3] = static_cast<unsigned char>(v >> 24);
        return;
    }
}

void put_frames(const state& s, const FLAC__int32* const channels[], unsigned frames, unsigned char* out)
{
    const flac_sample_layout& l = s.layout;
    const unsigned shift = l.container_bits - s.metadata.info.bits_per_sample;
    // Shifted as unsigned: a left shift of a negative value is not defined.
    const auto top = [shift](FLAC__int32 v) {
        return static_cast<FLAC__int32>(static_cast<FLAC__uint32>(v) << shift);
    };
    if (l.cd_audio) {
        const FLAC__int32* left = channels[0];
        const FLAC__int32* right = channels[1];
        for (unsigned i = 0; i < frames; ++i, out += 4) {
            const FLAC__int32 a = top(left[i]);
            const FLAC__int32 b = top(right[i]);
            out[0] = static_cast<unsigned char>(a);
            out[1] = static_cast<unsigned char>(a >> 8);
            out[2] = static_cast<unsigned char>(b);
            out[3] = static_cast<unsigned char>(b >> 8);
        }
        return;
    }
    const unsigned bytes = l.container_bits / 8;
    for (unsigned i = 0; i < frames; ++i)
        for (unsigned c = 0; c < l.channels; ++c, out += bytes)
            put_sample(out, top(channels[c][i]), l.container_bits);
}

FLAC__StreamDecoderWriteStatus write_callback(const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame,
                                              const FLAC__int32* const channels[], void* data)
{
    auto& s = *static_cast<state*>(data);
    if (s.pending.fault != flac_fault::none)
        s.fail(s.pending.fault, s.pending.sample);
    if (s.cut.fault != flac_fault::none)
        s.fail(s.cut.fault, s.cut.sample);
    if (s.error.fault != flac_fault::none)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const FLAC__FrameHeader& h = frame->header;
    const flac_stream_info& info = s.metadata.info;
    // A frame longer than STREAMINFO's longest is none of this stream's.
    // After a seek `h` holds only the part from the sample sought; libFLAC's
    // block size is the whole frame's.
    const std::uint64_t block = FLAC__stream_decoder_get_blocksize(decoder);
    bool unlike = info.max_blocksize != 0 && block > info.max_blocksize;
    // libFLAC's seek finds a frame by its header alone: past damage, a frame
    // of another length may claim the samples sought. Where the stream's
    // blocks are all alike, only one as long as the stream's own frame there
    // stands for it.
    const std::uint64_t start = h.number.sample_number + h.blocksize - block;
    if (s.seeking && info.min_blocksize == info.max_blocksize && info.max_blocksize != 0)
        unlike = unlike || start > info.total_samples ||
                 block != std::min<std::uint64_t>(info.max_blocksize, info.total_samples - start);
    s.seeking = false;
    if (!s.have_info || h.channels != info.channels || h.bits_per_sample != info.bits_per_sample ||
        h.sample_rate != info.sample_rate || h.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER ||
        h.number.sample_number != s.decoded || unlike) {
        s.fail(flac_fault::damaged, s.decoded);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    unsigned frames = h.blocksize;
    bool beyond = false;
    if (info.total_samples != 0 && s.decoded + frames > info.total_samples) {
        frames = static_cast<unsigned>(info.total_samples - s.decoded);
        beyond = true;
    }
    const std::size_t need = s.end + static_cast<std::size_t>(frames) * s.layout.frame_bytes();
    try {
        if (s.buffer.size() < need)
            s.buffer.resize(need);
    } catch (const std::bad_alloc&) {
        s.fail(flac_fault::memory, s.decoded);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    put_frames(s, channels, frames, s.buffer.data() + s.end);
    s.end = need;
    s.decoded += frames;
    FLAC__uint64 at = 0;
    if (FLAC__stream_decoder_get_decode_position(decoder, &at))
        s.frame_end = at;
    s.last = {start, block, s.frame_end};
    if (beyond) {
        s.fail(flac_fault::damaged, s.decoded);
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadata_callback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
{
    auto& s = *static_cast<state*>(data);
    // A rewind reads the metadata again: the first reading stands.
    if (s.metadata_done)
        return;
    flac_metadata& m = s.metadata;
    try {
        switch (block->type) {
        case FLAC__METADATA_TYPE_STREAMINFO: {
            const FLAC__StreamMetadata_StreamInfo& i = block->data.stream_info;
            m.info.sample_rate = i.sample_rate;
            m.info.channels = i.channels;
            m.info.bits_per_sample = i.bits_per_sample;
            m.info.total_samples = i.total_samples;
            std::memcpy(m.info.md5.data(), i.md5sum, m.info.md5.size());
            m.info.min_blocksize = i.min_blocksize;
            m.info.max_blocksize = i.max_blocksize;
            m.info.max_framesize = i.max_framesize;
            s.have_info = true;
            break;
        }
        case FLAC__METADATA_TYPE_VORBIS_COMMENT: {
            const FLAC__StreamMetadata_VorbisComment& v = block->data.vorbis_comment;
            m.vendor.assign(reinterpret_cast<const char*>(v.vendor_string.entry), v.vendor_string.length);
            m.comments.clear();
            for (FLAC__uint32 k = 0; k < v.num_comments; ++k)
                m.comments.emplace_back(reinterpret_cast<const char*>(v.comments[k].entry), v.comments[k].length);
            break;
        }
        case FLAC__METADATA_TYPE_CUESHEET: {
            const FLAC__StreamMetadata_CueSheet& c = block->data.cue_sheet;
            flac_cue_sheet sheet;
            sheet.catalog.assign(c.media_catalog_number, strnlen(c.media_catalog_number, sizeof c.media_catalog_number));
            sheet.lead_in = c.lead_in;
            sheet.is_cd = c.is_cd != 0;
            for (FLAC__uint32 t = 0; t < c.num_tracks; ++t) {
                const FLAC__StreamMetadata_CueSheet_Track& from = c.tracks[t];
                flac_cue_track track;
                track.offset = from.offset;
                track.number = from.number;
                track.isrc.assign(from.isrc, strnlen(from.isrc, sizeof from.isrc));
                track.audio = from.type == 0;
                track.pre_emphasis = from.pre_emphasis != 0;
                for (FLAC__byte k = 0; k < from.num_indices; ++k)
                    track.indices.push_back({from.indices[k].offset, from.indices[k].number});
                sheet.tracks.push_back(std::move(track));
            }
            m.cue_sheet = std::move(sheet);
            break;
        }
        case FLAC__METADATA_TYPE_PADDING:
        case FLAC__METADATA_TYPE_APPLICATION:
        case FLAC__METADATA_TYPE_SEEKTABLE:
        case FLAC__METADATA_TYPE_PICTURE:
        case FLAC__METADATA_TYPE_UNDEFINED:
        case FLAC__MAX_METADATA_TYPE:
            break;
        }
    } catch (const std::bad_alloc&) {
        s.fail(flac_fault::memory, 0);
    }
}

void error_callback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    auto& s = *static_cast<state*>(data);
    if (s.end_met) {
        if (s.cut.fault == flac_fault::none)
            s.cut = {flac_fault::damaged, s.decoded, 0};
        return;
    }
    if (s.pending.fault == flac_fault::none)
        s.pending = {flac_fault::damaged, s.decoded, 0};
}

// Decodes at least one frame, or finds the end or an error. False when the
// reads are over.
bool decode_more(state& s)
{
    // The audio is what STREAMINFO counts: what follows (a tag some programs
    // append, say) is not looked at, from a file as from a pipe.
    const std::uint64_t counted = s.metadata.info.total_samples;
    if (counted != 0 && s.decoded >= counted) {
        s.at_end = true;
        return false;
    }
    const bool going = FLAC__stream_decoder_process_single(s.decoder) != 0;
    const FLAC__StreamDecoderState now = FLAC__stream_decoder_get_state(s.decoder);
    if (now == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR)
        s.fail(flac_fault::memory, s.decoded);
    if (s.pending.fault != flac_fault::none)
        s.fail(s.pending.fault, s.pending.sample);
    if (!going)
        s.fail(flac_fault::damaged, s.decoded);
    if (s.error.fault != flac_fault::none)
        return false;
    if (now == FLAC__STREAM_DECODER_END_OF_STREAM) {
        // More bytes left after the last frame than a frame takes: libFLAC
        // lost its way in them, and no cut made them.
        const std::uint64_t total = s.metadata.info.total_samples;
        if ((total == 0 || s.decoded < total) && s.pos - s.frame_end > s.max_frame_bytes) {
            s.fail(flac_fault::damaged, s.decoded);
            return false;
        }
        s.at_end = true;
        s.ended_short = s.metadata.info.total_samples != 0 && s.decoded < s.metadata.info.total_samples;
        return false;
    }
    return true;
}

void fill(state& s, std::size_t count)
{
    if (s.begin > 0) {
        std::memmove(s.buffer.data(), s.buffer.data() + s.begin, s.end - s.begin);
        s.end -= s.begin;
        s.begin = 0;
    }
    while (s.end < count && decode_more(s)) {
    }
}

bool whole_frames_of_info(const flac_stream_info& i)
{
    return i.channels >= 1 && i.channels <= FLAC__MAX_CHANNELS && i.bits_per_sample >= FLAC__MIN_BITS_PER_SAMPLE &&
           i.bits_per_sample <= FLAC__MAX_BITS_PER_SAMPLE && i.sample_rate > 0;
}

// STREAMINFO's largest frame, else the largest its blocks could make stored
// verbatim (a side channel takes a bit more a sample), with the most a
// frame's header, subframe headers and footer take.
std::uint64_t largest_frame(const flac_stream_info& i)
{
    if (i.max_framesize != 0)
        return i.max_framesize;
    const std::uint64_t block = i.max_blocksize != 0 ? i.max_blocksize : 65535;
    return block * i.channels * (i.bits_per_sample + 1) / 8 + 16 + 2 * i.channels + 2;
}

// Nothing decoded and held: the next frame handed out begins at `sample`.
void start_over(state& s, std::uint64_t sample)
{
    s.begin = s.end = 0;
    s.at_end = false;
    s.ended_short = false;
    s.decoded = sample;
    s.end_met = false;
    s.cut = {};
    s.last = {};
}

// libFLAC's seek to `sample`: true when it found a frame that holds it and
// handed out its samples from there.
bool land(state& s, std::uint64_t sample)
{
    start_over(s, sample);
    s.seeking = true;
    const bool sought = FLAC__stream_decoder_seek_absolute(s.decoder, sample) != 0;
    s.seeking = false;
    return sought && s.error.fault == flac_fault::none && s.pending.fault == flac_fault::none;
}

bool next_frame(state& s)
{
    const std::uint64_t before = s.decoded;
    return FLAC__stream_decoder_process_single(s.decoder) != 0 && s.error.fault == flac_fault::none &&
           s.pending.fault == flac_fault::none && s.decoded > before;
}

// libFLAC's seek finds a frame by its header and numbers alone, and a
// damaged stream can hold frames that claim samples the stream's order
// gives to others. The frame found stands only where the frame before it
// in samples ends where it begins, in bytes too, and the next one follows
// it; a frame that claims the stream's first sample could be anywhere, and
// the decoding from the start is as quick.
bool confirm(state& s, std::uint64_t sample)
{
    const state::frame_place found = s.last;
    if (found.start == 0 || found.start > sample || found.block == 0)
        return false;
    const std::uint64_t from = found.start - 1;
    if (!land(s, from) || !next_frame(s) || s.last != found)
        return false;
    const std::uint64_t total = s.metadata.info.total_samples;
    if (found.start + found.block < total && !next_frame(s))
        return false;
    s.begin = static_cast<std::size_t>(sample - from) * s.layout.frame_bytes();
    return true;
}
}  // namespace

std::string flac_error_text(const flac_error& error)
{
    switch (error.fault) {
    case flac_fault::none:
        return {};
    case flac_fault::not_flac:
        return "not a FLAC stream";
    case flac_fault::damaged:
        return "FLAC data damaged at sample " + std::to_string(error.sample);
    case flac_fault::md5_mismatch:
        return "FLAC data damaged: its audio does not match the MD5 in its STREAMINFO";
    case flac_fault::read_error:
        return "reading FLAC data";
    case flac_fault::memory:
        return "Could not allocate memory";
    }
    return {};
}

bool starts_as_flac(std::string_view bytes)
{
    return bytes.size() >= magic_bytes && bytes.substr(0, magic_bytes) == std::string_view(flac_magic, magic_bytes);
}

flac_decoder::flac_decoder() : s_(std::make_unique<state>()) {}

flac_decoder::~flac_decoder()
{
    if (s_->decoder != nullptr)
        FLAC__stream_decoder_delete(s_->decoder);
}

bool flac_decoder::open(int fd, std::string_view prefix)
{
    state& s = *s_;
    s.fd = fd;
    s.prefix.assign(prefix);
    struct stat st {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    s.seekable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= static_cast<off_t>(s.prefix.size());
    s.base = s.seekable ? at - static_cast<off_t>(s.prefix.size()) : 0;
    // The magic number, read to its end where the prefix stops short of it.
    while (s.prefix.size() < magic_bytes) {
        char more[magic_bytes];
        const std::size_t want = magic_bytes - s.prefix.size();
        const ssize_t got = s.seekable ? ::pread(fd, more, want, s.base + static_cast<off_t>(s.prefix.size()))
                                       : ::read(fd, more, want);
        if (got < 0 && errno == EINTR && interrupt_signal() == 0)
            continue;
        if (got < 0) {
            s.fail(flac_fault::read_error, 0, errno);
            return false;
        }
        if (got == 0)
            break;
        s.prefix.append(more, static_cast<std::size_t>(got));
    }
    if (!starts_as_flac(s.prefix)) {
        s.fail(flac_fault::not_flac, 0);
        return false;
    }

    s.decoder = FLAC__stream_decoder_new();
    if (s.decoder == nullptr) {
        s.fail(flac_fault::memory, 0);
        return false;
    }
    FLAC__stream_decoder_set_md5_checking(s.decoder, true);
    FLAC__stream_decoder_set_metadata_respond(s.decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__stream_decoder_set_metadata_respond(s.decoder, FLAC__METADATA_TYPE_CUESHEET);
    const FLAC__StreamDecoderInitStatus init = FLAC__stream_decoder_init_stream(
        s.decoder, read_callback, seek_callback, tell_callback, length_callback, eof_callback, write_callback,
        metadata_callback, error_callback, &s);
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        s.fail(init == FLAC__STREAM_DECODER_INIT_STATUS_MEMORY_ALLOCATION_ERROR ? flac_fault::memory
                                                                                  : flac_fault::damaged,
               0);
        return false;
    }
    const bool read_all = FLAC__stream_decoder_process_until_end_of_metadata(s.decoder) != 0;
    s.metadata_done = true;
    if (FLAC__stream_decoder_get_state(s.decoder) == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR)
        s.fail(s.short_application ? flac_fault::damaged : flac_fault::memory, 0);
    if (s.pending.fault != flac_fault::none)
        s.fail(s.pending.fault, 0);
    if (!read_all || !s.have_info || !whole_frames_of_info(s.metadata.info))
        s.fail(flac_fault::damaged, 0);
    if (s.error.fault != flac_fault::none)
        return false;

    const flac_stream_info& i = s.metadata.info;
    s.layout.channels = i.channels;
    s.layout.sample_rate = i.sample_rate;
    s.layout.container_bits = container_for(i.bits_per_sample);
    // Fewer bits than 16, at the top of 16, are CD samples as they stand.
    s.layout.cd_audio = i.channels == 2 && i.sample_rate == 44100 && s.layout.container_bits == 16;
    s.max_frame_bytes = largest_frame(i);
    FLAC__uint64 audio_at = 0;
    if (FLAC__stream_decoder_get_decode_position(s.decoder, &audio_at))
        s.frame_end = audio_at;
    if (FLAC__stream_decoder_get_state(s.decoder) == FLAC__STREAM_DECODER_END_OF_STREAM) {
        s.at_end = true;
        s.ended_short = i.total_samples != 0;
    }
    return true;
}

const flac_metadata& flac_decoder::metadata() const
{
    return s_->metadata;
}

const flac_sample_layout& flac_decoder::layout() const
{
    return s_->layout;
}

unsigned char* flac_decoder::read(std::size_t count, std::size_t& got)
{
    state& s = *s_;
    if (s.end - s.begin < count && !s.at_end && s.error.fault == flac_fault::none && s.decoder != nullptr)
        fill(s, count);
    const std::size_t n = std::min(count, s.end - s.begin);
    // Never a null pointer, not even for no bytes: callers copy from it.
    if (s.buffer.empty())
        s.buffer.resize(1);
    unsigned char* at = s.buffer.data() + s.begin;
    s.begin += n;
    got = n;
    return at;
}

bool flac_decoder::seek(std::uint64_t sample)
{
    state& s = *s_;
    const std::uint64_t total = s.metadata.info.total_samples;
    if (!s.seekable || s.decoder == nullptr || total == 0 || sample >= total || s.error.fault != flac_fault::none)
        return false;
    if (sample == position())
        return true;
    s.from_start = false;
    if (land(s, sample) && confirm(s, sample))
        return true;
    if (s.error.fault == flac_fault::read_error || s.error.fault == flac_fault::memory)
        return false;
    // Where libFLAC could not find its way, or found a frame the stream's
    // own order would not reach, the stream is decoded from its start up to
    // the sample: slower, but the same samples.
    s.error = {};
    s.pending = {};
    start_over(s, 0);
    if (!FLAC__stream_decoder_reset(s.decoder) || !FLAC__stream_decoder_process_until_end_of_metadata(s.decoder)) {
        s.fail(flac_fault::damaged, 0);
        return false;
    }
    const std::size_t frame = s.layout.frame_bytes();
    std::uint64_t skip = sample;
    while (skip > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(skip, 65536)) * frame;
        std::size_t got = 0;
        read(want, got);
        skip -= got / frame;
        if (got < want)
            break;
    }
    return skip == 0 && s.error.fault == flac_fault::none;
}

std::uint64_t flac_decoder::position() const
{
    const state& s = *s_;
    const unsigned frame = s.layout.frame_bytes();
    return frame == 0 ? 0 : s.decoded - (s.end - s.begin) / frame;
}

bool flac_decoder::at_end() const
{
    return s_->at_end && s_->begin == s_->end;
}

bool flac_decoder::ended_short() const
{
    return s_->ended_short;
}

bool flac_decoder::finish()
{
    state& s = *s_;
    if (s.decoder == nullptr)
        return s.error.fault == flac_fault::none;
    static constexpr std::array<unsigned char, 16> no_md5{};
    const bool whole = s.from_start && s.at_end && !s.ended_short && s.error.fault == flac_fault::none;
    const bool checked = FLAC__stream_decoder_finish(s.decoder) != 0;
    if (whole && s.metadata.info.md5 != no_md5 && !checked)
        s.fail(flac_fault::md5_mismatch, 0);
    FLAC__stream_decoder_delete(s.decoder);
    s.decoder = nullptr;
    return s.error.fault == flac_fault::none;
}

const flac_error& flac_decoder::error() const
{
    return s_->error;
}
