#include "run/cut_control.h"

#include <ctime>

#include "audio/streams.h"
#include "audio/wav_header.h"
#include "base/durations.h"
#include "base/error.h"
#include "base/run_state.h"
#include "run/rip_check.h"
#include "run/statistics.h"
#include "run/track_files.h"

namespace {

long fade_sectors(long bytes)
{
    return static_cast<long>(static_cast<unsigned long>(bytes) / sector_bytes);
}

// Text output must not get zero bytes of silence mixed in.
bool writes_audio()
{
    return rs.run.silencecuts == 0;
}

// At least one write, of 0 bytes when count is 0.
void write_silence(long count)
{
    static const unsigned char zeros[sector_bytes] = {};
    do {
        const long step = count < sector_bytes ? count : sector_bytes;
        write_output(zeros, static_cast<std::size_t>(step));
        add_track_samples(rs.run, zeros, static_cast<std::size_t>(step));
        count -= step;
    } while (count > 0);
}

void check_fadeout(long s, long end)
{
    const long n = fade_sectors(rs.run.fadeout);
    if (s + n == end)
        rs.pinfo.fadeout_left = static_cast<std::uint64_t>(n);
}

void end_track()
{
    if (writes_audio())
        write_silence(rs.run.endsilence);
    if (rs.run.outformat == fmt_cdr) {
        const long r = rs.bytes_out % sector_bytes;
        if (r != 0) {
            write_silence(sector_bytes - r);
            msg("cdr: padding %li bytes\n", sector_bytes - r);
        }
    }
    if (rs.run.outformat == fmt_wav && rs.out_seekable) {
        wav_header header;
        if (!make_wav_header(header, static_cast<unsigned long>(rs.bytes_out - canonical_wav_header_bytes)))
            msg("Track too long for a wav header: sizes set to 4294967295\n");
        rewrite_wav_header(header);
    }
}

// The data bytes track n will hold, when the input's size says so before
// the first sample: its slice of the input with the silence around it.
long known_track_bytes(int n)
{
    if (rs.insize < 0)
        return -1;
    // The sector loop drops the 1 to 3 bytes of a last partial frame.
    const long audio_end = rs.insize - rs.insize % frame_bytes;
    long from = 0;
    long to = audio_end;
    if (rs.run.ncuts != 0) {
        from = cut_number(n - 1) * sector_bytes;
        to = cut_number(n) * sector_bytes;
    }
    to = to < audio_end ? to : audio_end;
    const long audio = to > from ? to - from : 0;
    return rs.run.startsilence + audio + rs.run.endsilence;
}

// A placeholder to rewrite at the end; where the output cannot seek, the one
// header it gets, with the sizes known now or the streaming sizes.
void write_track_header(int n)
{
    wav_header header;
    if (rs.out_seekable) {
        make_wav_header(header, 0);
    } else {
        const long known = known_track_bytes(n);
        if (known < 0) {
            make_wav_header(header, wav_size_unknown);
            msg("Output cannot seek: wav header sizes set to 4294967295\n");
        } else if (!make_wav_header(header, static_cast<unsigned long>(known))) {
            msg("Track too long for a wav header: sizes set to 4294967295\n");
        }
    }
    write_wav_header(header);
}

}  // namespace

void open_track(int n)
{
    rs.out_start = std::time(nullptr);
    const std::string file = output_track_file(rs.run, layout, n);
    open_output(named_output(rs.run) ? file.c_str() : nullptr);
    rs.out_open = 1;
    const int number = output_track_number(layout, n);
    start_track_sums(rs.run, number, !(layout.from_sheet && number == 0));
    if (rs.run.outformat == fmt_wav)
        write_track_header(n);
    if (writes_audio())
        write_silence(rs.run.startsilence);
}

void close_track(bool last)
{
    if (!rs.out_open)
        return;
    end_track();
    close_output();
    rs.out_open = 0;
    rs.bytes_total += rs.bytes_out;
    const long header = rs.run.outformat == fmt_wav ? canonical_wav_header_bytes : 0;
    note_track_file(rs.run, layout, rs.cut_index, rs.out_name, rs.bytes_out - header);
    print_written("Wrote bytes:       ", rs.bytes_out,
                  !named_output(rs.run) ? "(stdout)" : rs.out_name.c_str());
    end_track_sums(rs.run, last);
    print_elapsed("Execution time:    ", rs.out_start, "-\n");
    check_messages();
}

void leave_interrupted_track()
{
    if (rs.out_open && rs.out_stream != nullptr && rs.run.outformat == fmt_wav && rs.out_seekable)
        complete_wav_header_quietly();
}

int cut_control()
{
    const long s = rs.next_sector;
    if (s < rs.first_cut) {
        rs.next_sector = s + 1;
        return 0;
    }
    if (s == rs.first_cut) {
        // An analysis of the whole input opens its output once its text is
        // known, so that a failed analysis leaves none.
        if (!rs.detector.defer)
            open_track(rs.cut_index);
        rs.pinfo.fadein_left = static_cast<std::uint64_t>(fade_sectors(rs.run.fadein));
        if (rs.run.ncuts != 0)
            rs.cut_end = cut_number(rs.cut_index);
        else if (rs.run.fadeout != 0)
            rs.cut_end = input_sectors();
    }
    if (rs.run.ncuts == 0) {
        if (rs.run.fadeout != 0)
            check_fadeout(s, rs.cut_end);
        rs.next_sector = s + 1;
        return 1;
    }
    if (!named_output(rs.run)) {
        if (rs.run.fadeout != 0)
            check_fadeout(s, rs.cut_end);
        rs.next_sector = s + 1;
        return s < rs.last_cut ? 1 : 0;
    }
    if (rs.run.fadeout != 0)
        check_fadeout(s, rs.cut_end);
    while (s >= rs.cut_end) {
        if (rs.cut_index >= rs.run.ncuts - 1) {
            rs.next_sector = s + 1;
            return 0;
        }
        close_track(false);
        ++rs.cut_index;
        open_track(rs.cut_index);
        rs.pinfo.fadein_left = static_cast<std::uint64_t>(fade_sectors(rs.run.fadein));
        rs.cut_end = cut_number(rs.cut_index);
    }
    rs.next_sector = s + 1;
    return 1;
}

bool fadeout_needs_ring(const settings_record& s, long insize)
{
    if (s.fadeout == 0 || insize != -1 || s.silencecuts)
        return false;
    // With cut numbers only a last track that runs to the end fades there.
    return s.ncuts == 0 || cut_number(s.ncuts - 1) == longest_input;
}
