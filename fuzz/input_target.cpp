// Fuzzes the input bytes: the first bytes choose the options (formats, how the
// input arrives, scaling, channels, fades, silences, silence modes, cuts,
// --noconvert), the rest is the input, delivered as a named file, a
// redirected file or a pipe. Wav input of other layouts is converted.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "expect.h"
#include "sandbox.h"

namespace {

constexpr std::size_t config_bytes = 12;
// Fits a pipe of the default size, so the whole input is written before the run.
constexpr std::size_t max_input_bytes = 60000;

const char input_name[] = "in.dat";

enum class delivery { named, redirected, piped };

struct run_plan {
    std::vector<std::string> args;
    delivery how = delivery::named;
    bool cutting = false;
    std::vector<long> cuts;
};

std::string number(long v)
{
    return std::to_string(v);
}

// A duration of `sectors` in one of the spellings the number syntax allows.
std::string duration(int sectors, int style)
{
    char text[32];
    switch (style) {
    case 1:
        std::snprintf(text, sizeof text, "%dC", sectors);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%db", sectors * 2352);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%#x", static_cast<unsigned>(sectors));
        break;
    default:
        std::snprintf(text, sizeof text, "%d", sectors);
        break;
    }
    return text;
}

run_plan plan_from(const std::uint8_t* c)
{
    run_plan p;
    std::vector<std::string>& a = p.args;
    const int informat = c[0] % 4;
    const int outformat = (c[0] >> 2) % 4;
    p.how = static_cast<delivery>(((c[0] >> 4) & 7) % 3);
    if (c[0] & 0x80)
        a.push_back("--quiet");

    static const char* const in_options[][2] = {{"--inwav", nullptr}, {"--incdr", nullptr},
                                               {"--inraw", nullptr}, {"--inraw", "-i"}};
    static const char* const out_options[][2] = {{"--tocdr", nullptr}, {"--towav", nullptr},
                                                {"--toraw", nullptr}, {"--toraw", "-o"}};
    for (const char* o : in_options[informat])
        if (o != nullptr)
            a.push_back(o);
    for (const char* o : out_options[outformat])
        if (o != nullptr)
            a.push_back(o);

    const int flags = c[1];
    if (flags & 0x01)
        a.push_back("--swapchannels");
    if (flags & 0x02)
        a.push_back("--monostereo");
    const int scale_mode = (flags >> 2) & 3;
    const int scale = static_cast<std::int8_t>(c[2]);
    if (scale_mode & 1)
        a.push_back("--iscale=" + number(scale * 3));
    if (scale_mode & 2) {
        char f[32];
        std::snprintf(f, sizeof f, "%g", scale / 16.0);
        a.push_back(std::string("--fscale=") + f);
    }
    const int silence_mode = (flags >> 4) & 3;
    if (silence_mode == 1)
        a.push_back("--silencecuts");
    if (silence_mode == 2)
        a.push_back("--silenceinfo");
    if (flags & 0x40)
        a.push_back("--verbose");

    const int style = c[3] >> 6;
    if (c[3] & 0x07)
        a.insert(a.end(), {"--fadein", duration(c[3] & 0x07, style)});
    if (c[3] & 0x38)
        a.insert(a.end(), {"--fadeout", duration((c[3] >> 3) & 0x07, style)});
    if (c[4] & 0x03)
        a.insert(a.end(), {"--ss", duration(c[4] & 0x03, style)});
    if (c[4] & 0x0C)
        a.insert(a.end(), {"--es", duration((c[4] >> 2) & 0x03, style)});
    a.insert(a.end(), {"--silencethresh", number((c[4] >> 4) * 4)});
    a.insert(a.end(), {"--silencedelay", number(1 + (c[5] & 0x07))});

    if (c[11] & 2)
        a.push_back("--noconvert");
    if (p.how == delivery::named)
        a.insert(a.end(), {"-r", input_name});
    a.insert(a.end(), {"-w", "out"});

    if (c[5] & 0x80) {
        p.cutting = true;
        a.insert(a.end(), {"--cut", "--"});
        const int count = 2 + ((c[5] >> 3) & 3);
        long at = c[6] % 6;
        for (int i = 0; i < count; ++i) {
            long value = 0;
            if (c[5] & 0x40) {
                // Any order and sign: validation decides.
                value = static_cast<std::int8_t>(c[6 + i]) % 8;
            } else {
                if (i > 0)
                    at += c[6 + i] % 4;
                value = at;
            }
            if (i == count - 1 && (c[11] & 1))
                value = 0;
            p.cuts.push_back(value);
            a.push_back(number(value));
        }
    }
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enter_sandbox("input");
    fuzz::clean_sandbox({});

    std::uint8_t config[config_bytes] = {};
    const std::size_t taken = size < config_bytes ? size : config_bytes;
    for (std::size_t i = 0; i < taken; ++i)
        config[i] = data[i];
    const std::string input(reinterpret_cast<const char*>(data) + taken, size - taken);
    if (input.size() > max_input_bytes)
        return 0;

    run_plan plan = plan_from(config);
    const fuzz::parsed_args parsed = fuzz::parse_args(plan.args);
    if (!parsed.accepted)
        fuzz::fail("the option scan refused a planned command line");
    const settings_record& s = parsed.settings;

    fuzz::stdin_source in;
    if (plan.how == delivery::piped) {
        in.kind = fuzz::stdin_source::pipe;
        in.bytes = input;
    } else {
        fuzz::write_file(input_name, input);
        if (plan.how == delivery::redirected) {
            in.kind = fuzz::stdin_source::file;
            in.file_name = input_name;
        }
    }
    const std::vector<std::string> keep = {input_name};
    const int status = fuzz::run_program(plan.args, in);

    const fuzz::input_samples samples = fuzz::samples_in(input, s.informat, s.noconvert != 0);
    const bool sized = plan.how != delivery::piped;
    // The size probe finds no samples in an input that ends inside its header.
    const long probed = samples.header_eof ? 0 : samples.bytes;
    fuzz::cut_outcome cuts;
    if (plan.cutting)
        cuts = fuzz::cut_tracks(plan.cuts, sized, probed);
    int want = 0;
    if (plan.cutting && cuts.refused)
        want = 2;
    else if (samples.header_eof || samples.refused)
        want = 3;
    if (status != want)
        fuzz::fail("status %d, expected %d", status, want);

    if (status == 0 && plan.cutting) {
        const std::vector<std::string> outputs = fuzz::list_sandbox(keep);
        if (outputs.size() != cuts.tracks.size())
            fuzz::fail("%zu tracks written, expected %zu", outputs.size(), cuts.tracks.size());
        for (std::size_t i = 0; i < outputs.size() && s.silencecuts == 0; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "out.%02zu", i + 1);
            const std::string written = fuzz::read_file(name);
            const fuzz::cut_outcome::range track = cuts.tracks[i];
            const long expected = fuzz::output_size(track.to - track.from, s.outformat, s.startsilence,
                                                    s.endsilence);
            if (static_cast<long>(written.size()) != expected)
                fuzz::fail("%s: %zu bytes, expected %ld (sample bytes %ld to %ld)", name, written.size(),
                           expected, track.from, track.to);
            if (fuzz::audio_is_plain(s) && !samples.converted)
                fuzz::check_audio(name, written, s.outformat == fmt_wav ? 44 : 0,
                                  fuzz::expected_audio(input, samples, track.from, track.to, s));
        }
    }

    fuzz::check_outputs(s, status, &input, sized, keep);

    // A fade-out on a pipe is held back until the end: the same bytes as
    // from the same input in a file, where the file's size lets its cut
    // numbers stand (a last 0 there is its end, perhaps before the others).
    const bool file_takes_cuts = !plan.cutting || !fuzz::cut_tracks(plan.cuts, true, probed).refused;
    if (status == 0 && !sized && s.fadeout != 0 && s.silencecuts == 0 && file_takes_cuts) {
        std::vector<std::pair<std::string, std::string>> piped;
        for (const std::string& name : fuzz::list_sandbox(keep))
            piped.emplace_back(name, fuzz::read_file(name));
        fuzz::clean_sandbox(keep);
        fuzz::write_file(input_name, input);
        fuzz::stdin_source file;
        file.kind = fuzz::stdin_source::file;
        file.file_name = input_name;
        if (fuzz::run_program(plan.args, file) != 0)
            fuzz::fail("the input as a file failed where the pipe did not");
        if (fuzz::list_sandbox({input_name}).size() != piped.size())
            fuzz::fail("the input as a file wrote other tracks than the pipe");
        for (const auto& [name, bytes] : piped)
            if (fuzz::read_file(name) != bytes)
                fuzz::fail("%s: the pipe's fade-out differs from the file's", name.c_str());
    }
    return 0;
}
