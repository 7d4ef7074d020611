#include "audio/wav_header.h"

#include <cerrno>
#include <cstdio>

#include "audio/streams.h"
#include "base/error.h"
#include "base/run_state.h"
#include "base/sample_order.h"

void read_wav_header()
{
    wav_input_info info;
    const header_status s = scan_wav_header(rs.in_stream, stream_remaining(rs.in_stream), info);
    if (s == header_status::read_error)
        error_exit(kind_stream, "reading wav header", nullptr);
    if (s == header_status::eof) {
        errno = 0;
        error_exit(kind_stream, "EOF while reading wav header", nullptr);
    }
    if (info.channels != cd_channels || info.sample_rate != cd_rate || info.bits_per_sample != cd_bits)
        msg("Can only handle wav data with: \n  2 channels, %li Hz sampling rate, 16 bits per "
            "sample\nI will ignore that this wav data is different, but expect garbled data.\n",
            cd_rate);
    if (info.has_fmt && info.format_tag != 1)
        msg("Ignoring unrecognised setting(s) in this wav header\n");
    if (info.data_bytes >= 0)
        limit_input(info.data_bytes);
}

void write_wav_header(const wav_header& header)
{
    unsigned char bytes[canonical_wav_header_bytes];
    wav_header_bytes(header, machine_little ? 1 : 0, bytes);
    flush_output();
    errno = 0;
    if (std::fseek(rs.out_stream, 0, SEEK_SET) != 0)
        error_exit(kind_stream, "for writing wav format output must be seekable", nullptr);
    errno = 0;
    if (std::fwrite(bytes, 1, sizeof bytes, rs.out_stream) < sizeof bytes)
        error_exit(kind_stream, "writing wav header", nullptr);
    if (rs.bytes_out < canonical_wav_header_bytes)
        rs.bytes_out = canonical_wav_header_bytes;
}
