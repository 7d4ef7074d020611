#include "audio/wav_header.h"

#include <unistd.h>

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

bool wav_input_is_cd_audio()
{
    return rs.wav_cd_audio != 0;
}

bool read_wav_header(pcm_layout& samples, const std::string& not_framed)
{
    rs.wav_cd_audio = 0;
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
    case header_status::big_ds64:
        bad_ds64(info, ("ds64 table names more than " + std::to_string(most_ds64_names) + " chunks").c_str());
    }
    if (!not_framed.empty() && std::string(info.frame, 4) == "none")
        content_error(not_framed.c_str(), nullptr);
    const pcm_classification verdict = cd_verdict(info, rs.run.noconvert);
    // Samples the converter does not take end the run before anything is written.
    if (verdict.verdict == pcm_verdict::refused) {
        errno = 0;
        const std::string text = "wav data can not be converted to CD audio: " + verdict.reason;
        error_exit(kind_stream, text.c_str(), nullptr);
    }
    const bool converting = verdict.verdict == pcm_verdict::convertible;
    if (converting) {
        msg("Converting %li Hz, %li bits, %li channel(s) to CD audio\n", static_cast<long>(info.sample_rate),
            static_cast<long>(info.bits_per_sample), static_cast<long>(info.channels));
    } else {
        if (info.channels != cd_channels || info.sample_rate != cd_rate || info.bits_per_sample != cd_bits)
            msg("Can only handle wav data with: \n  2 channels, %li Hz sampling rate, 16 bits per "
                "sample\nI will ignore that this wav data is different, but expect garbled data.\n",
                cd_rate);
        if (info.has_fmt && info.format_tag != 1)
            msg("Ignoring unrecognised setting(s) in this wav header\n");
    }
    rs.wav_cd_audio = info.has_fmt && info.format_tag == 1 && info.channels == cd_channels &&
                      info.sample_rate == cd_rate && info.bits_per_sample == cd_bits ? 1 : 0;
    if (info.data_bytes >= 0)
        limit_input(info.data_bytes);
    // Only a sized input can be found short: on a pipe the sizes are placeholders.
    if (remaining >= 0)
        rs.declared_data = info.declared_bytes;
    samples = layout_of(info);
    return converting;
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

void complete_wav_header_quietly()
{
    const long end = flush_output_quietly();
    const long data = end - rs.out_base - static_cast<long>(canonical_wav_header_bytes);
    if (end < 0 || data < 0)
        return;
    wav_header header;
    make_wav_header(header, static_cast<unsigned long>(data));
    unsigned char bytes[canonical_wav_header_bytes];
    wav_header_bytes(header, machine_little ? 1 : 0, bytes);
    // In place, without moving the output: nothing else is written after it.
    if (pwrite(fileno(rs.out_stream), bytes, sizeof bytes, static_cast<off_t>(rs.out_base)) < 0)
        return;
}
