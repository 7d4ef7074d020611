/*
 * Reads the header at the start of a wav input and turns it into the choices the caller needs:
 * convert or not, how many bytes to read, and in which layout. scan_wav_header fills one
 * wav_input_info, and everything later is derived from it. Faults end the run through error_exit
 * before a wav_reading is filled; settings that are merely odd produce a message and reading goes
 * on.
 */
#include "audio/wav_header.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "audio/streams.h"
#include "base/error.h"
#include "base/messages.h"

namespace {

[[noreturn]] void bad_ds64(const wav_input_info& info, const char* what)
{
    // Faults found in the header's content clear errno first, so no leftover system error is still
    // set when error_exit runs; the read_error case below leaves errno alone.
    errno = 0;
    // frame holds four characters and no terminator, so its length must be given.
    const std::string text = std::string(info.frame, 4) + " header: " + what;
    error_exit(kind_stream, text.c_str(), nullptr);
}

}  // namespace

wav_reading read_wav_header(std::FILE* in, bool noconvert, const std::string& not_framed, messages& m)
{
    wav_input_info info;
    const long remaining = stream_remaining(in);
    const header_status s = scan_wav_header(in, remaining, info);
    // Cases after the first need no break, because error_exit and bad_ds64 do not return.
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
    const pcm_classification verdict = cd_verdict(info, noconvert ? 1 : 0);
    // Samples the converter does not take end the run before anything is written.
    if (verdict.verdict == pcm_verdict::refused) {
        errno = 0;
        const std::string text = "wav data can not be converted to CD audio: " + verdict.reason;
        error_exit(kind_stream, text.c_str(), nullptr);
    }
    wav_reading r;
    r.converting = verdict.verdict == pcm_verdict::convertible;
    if (r.converting) {
        msg(m, "Converting %li Hz, %li bits, %li channel(s) to CD audio\n", static_cast<long>(info.sample_rate),
            static_cast<long>(info.bits_per_sample), static_cast<long>(info.channels));
    } else {
        // This only warns: a 48000 Hz file taken with noconvert goes on unconverted, with
        // converting and cd_audio both false.
        if (info.channels != cd_channels || info.sample_rate != cd_rate || info.bits_per_sample != cd_bits)
            msg(m,
                "Can only handle wav data with: \n  2 channels, %li Hz sampling rate, 16 bits per "
                "sample\nI will ignore that this wav data is different, but expect garbled data.\n",
                cd_rate);
        if (info.has_fmt && info.format_tag != 1)
            msg(m, "Ignoring unrecognised setting(s) in this wav header\n");
    }
    r.cd_audio = info.has_fmt && info.format_tag == 1 && info.channels == cd_channels &&
                 info.sample_rate == cd_rate && info.bits_per_sample == cd_bits;
    r.data_bytes = info.data_bytes;
    // Only a sized input can be found short: on a pipe the sizes are placeholders.
    if (remaining >= 0)
        r.declared_bytes = info.declared_bytes;
    r.layout = layout_of(info);
    return r;
}
