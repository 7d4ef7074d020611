#include "audio/wav_header.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "audio/streams.h"
#include "base/error.h"
#include "base/run_state.h"
#include "base/sample_order.h"

namespace {

[[noreturn]] void bad_ds64(const wav_input_info& info, const char* what)
{
    errno = 0;
    const std::string text = std::string(info.frame, 4) + " header: " + what;
    error_exit(kind_stream, text.c_str(), nullptr);
}

void write_header_bytes(const wav_header& header)
{
    unsigned char bytes[canonical_wav_header_bytes];
    wav_header_bytes(header, machine_little ? 1 : 0, bytes);
    put_output(bytes, sizeof bytes);
}

}  // namespace

namespace {

bool cd_audio_header = false;

}  // namespace

bool wav_input_is_cd_audio()
{
    return cd_audio_header;
}

void read_wav_header()
{
    cd_audio_header = false;
    wav_input_info info;
    const long remaining = stream_remaining(rs.in_stream);
    const header_status s = scan_wav_header(rs.in_stream, remaining, info);
    switch (s) {
    case header_status::ok:
        break;
    case header_status::read_error:
        error_exit(kind_stream, "reading wav header", nullptr);
    case header_status::eof:
        errno = 0;
        error_exit(kind_stream, "EOF while reading wav header", nullptr);
    case header_status::no_ds64:
        bad_ds64(info, "no ds64 chunk after WAVE");
    case header_status::short_ds64:
        bad_ds64(info, "ds64 chunk too short");
    }
    if (info.channels != cd_channels || info.sample_rate != cd_rate || info.bits_per_sample != cd_bits)
        msg("Can only handle wav data with: \n  2 channels, %li Hz sampling rate, 16 bits per "
            "sample\nI will ignore that this wav data is different, but expect garbled data.\n",
            cd_rate);
    if (info.has_fmt && info.format_tag != 1)
        msg("Ignoring unrecognised setting(s) in this wav header\n");
    cd_audio_header = info.has_fmt && info.format_tag == 1 && info.channels == cd_channels &&
                      info.sample_rate == cd_rate && info.bits_per_sample == cd_bits;
    if (info.data_bytes >= 0)
        limit_input(info.data_bytes);
    // Only a sized input can be found short: on a pipe the sizes are placeholders.
    if (remaining >= 0)
        rs.declared_data = info.declared_bytes;
}

void write_wav_header(const wav_header& header)
{
    write_header_bytes(header);
    if (rs.bytes_out < canonical_wav_header_bytes)
        rs.bytes_out = canonical_wav_header_bytes;
}

void rewrite_wav_header(const wav_header& header)
{
    if (!seek_output(rs.out_base))
        error_exit(kind_stream, "for writing wav format output must be seekable", nullptr);
    write_header_bytes(header);
    if (!seek_output(rs.out_base + rs.bytes_out))
        error_exit(kind_stream, "for writing wav format output must be seekable", nullptr);
}
