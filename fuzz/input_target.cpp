// Fuzzes the input bytes: the first bytes choose the options (formats, how the
// input arrives, scaling, channels, fades, silences, silence modes, cuts,
// --noconvert), the rest is the input, delivered as a named file, a
// redirected file or a pipe. Wav input of other layouts is converted.

#include <algorithm>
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
const char plot_name[] = "plot.svg";

enum class delivery { named, redirected, piped };

struct run_plan {
    std::vector<std::string> args;
    delivery how = delivery::named;
    bool cutting = false;
    std::vector<long> cuts;
    bool whole_input = false;  // one of the analyses of the whole input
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

// The analyses of the whole input: silence tracks in each gap mode with a
// track count and a shortest track, the threshold found from the input, the plot.
void add_whole_input_options(run_plan& p, const std::uint8_t* c)
{
    std::vector<std::string>& a = p.args;
    const int mode = c[7] & 3;
    a.push_back(mode < 2 ? "--silencetracks" : mode == 2 ? "--silencecuts" : "--silenceinfo");
    if (c[7] & 4)
        a.insert(a.end(), {"--silencethresh", "auto"});
    if (mode < 2) {
        static const char* const gaps[] = {"append", "prepend", "middle"};
        a.insert(a.end(), {"--gaps", gaps[(c[7] >> 3) % 3]});
        if (c[8] & 0x07)
            a.insert(a.end(), {"--tracks", number(c[8] & 0x07)});
        static const char* const shortest[] = {nullptr, "0", "3C", "1s"};
        if (shortest[(c[8] >> 3) & 3] != nullptr)
            a.insert(a.end(), {"--mintrack", shortest[(c[8] >> 3) & 3]});
        // Short sounds kept, or taken for gaps from two sectors on.
        static const char* const least_sound[] = {nullptr, "0", "2C", "1s"};
        if (least_sound[c[8] >> 6] != nullptr)
            a.insert(a.end(), {"--minsound", least_sound[c[8] >> 6]});
    }
    if (c[8] & 0x20)
        a.insert(a.end(), {"--silenceplot", plot_name});
    p.whole_input = true;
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
    if (silence_mode == 3)
        add_whole_input_options(p, c);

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

std::vector<std::uint64_t> numbers_of_line(const std::string& text)
{
    std::vector<std::uint64_t> cuts;
    if (text.empty() || text.back() != '\n' || text.find('\n') + 1 != text.size())
        fuzz::fail("the cut numbers are not one line: \"%s\"", text.c_str());
    std::size_t at = 0;
    while (at < text.size() - 1) {
        const std::size_t end = text.find_first_not_of("0123456789", at);
        if (end == at || end == std::string::npos || text[end] != 'C' ||
            (text[end + 1] != ' ' && text[end + 1] != '\n') || (text[end + 1] == ' ' && end + 2 == text.size()))
            fuzz::fail("\"%s\" is not a line of cut numbers", text.c_str());
        cuts.push_back(std::stoull(text.substr(at, end - at)));
        at = end + 2;
    }
    return cuts;
}

// The threshold a run announced it had found, or -1.
long announced_threshold()
{
    const std::string out = fuzz::program_stdout();
    const std::string label = "Silence threshold: auto -> ";
    const std::size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::stol(out.substr(at + label.size()));
}

// The first output of the same run with other options; the sandbox is cleaned first.
std::string rerun(std::vector<std::string> args, const fuzz::stdin_source& in, const char* why)
{
    fuzz::clean_sandbox({input_name});
    if (fuzz::run_program(args, in) != 0)
        fuzz::fail("%s: the run failed", why);
    return fuzz::read_file("out.01");
}

// The options of a plan without those of the silence tracks and the plot.
std::vector<std::string> without_track_options(const std::vector<std::string>& args)
{
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--silencetracks")
            continue;
        if (a == "--gaps" || a == "--tracks" || a == "--mintrack" || a == "--minsound" || a == "--silenceplot") {
            ++i;
            continue;
        }
        kept.push_back(a);
    }
    return kept;
}

// What an analysis of the whole input must have written: one line of cut
// numbers from 0 to the end that meets the track count and the shortest
// track, the plot, and the same text as the plain detector at the threshold.
void check_whole_input(const run_plan& plan, const settings_record& s, int status,
                       const fuzz::input_samples& samples, const fuzz::stdin_source& in)
{
    const bool plotted = s.silenceplot != nullptr && (status == 0 || (status == 2 && s.tracks != 0));
    std::string svg;
    if (plotted) {
        svg = fuzz::read_file(plot_name);
        if (svg.rfind("<?xml", 0) != 0 || svg.size() < 7 || svg.compare(svg.size() - 7, 7, "</svg>\n") != 0)
            fuzz::fail("the plot is not a whole SVG document");
    }
    if (status != 0 || samples.header_eof)
        return;
    const long frames_bytes = samples.bytes - samples.bytes % 4;
    const auto sectors = static_cast<std::uint64_t>((frames_bytes + 2351) / 2352);
    const std::string out = fuzz::read_file("out.01");
    const long threshold = s.silencethresh_auto ? announced_threshold() : s.silencethresh;
    if (s.silencethresh_auto && !s.quiet && threshold < 1)
        fuzz::fail("no threshold announced");

    if (!s.silencetracks) {
        if (threshold < 0)
            return;
        std::vector<std::string> fixed = without_track_options(plan.args);
        fixed.insert(fixed.end(), {"--silencethresh", number(threshold)});
        if (rerun(fixed, in, "the found threshold given") != out)
            fuzz::fail("the text at the found threshold %ld differs from the text of --silencethresh %ld",
                       threshold, threshold);
        return;
    }
    const std::vector<std::uint64_t> cuts = numbers_of_line(out);
    if (cuts.size() < 2 || cuts.front() != 0 || cuts.back() != sectors)
        fuzz::fail("cuts \"%s\" do not run from 0 to the input's %lu sectors", out.c_str(),
                   static_cast<unsigned long>(sectors));
    for (std::size_t k = 1; k < cuts.size(); ++k)
        if (cuts[k] <= cuts[k - 1] && sectors > 0)
            fuzz::fail("cuts \"%s\" do not ascend", out.c_str());
    if (s.tracks != 0 && cuts.size() != static_cast<std::size_t>(s.tracks) + 1)
        fuzz::fail("%zu tracks, %ld asked", cuts.size() - 1, s.tracks);
    const auto shortest = static_cast<std::uint64_t>(s.mintrack / 2352);
    for (std::size_t k = 1; k < cuts.size() && cuts.size() > 2; ++k)
        if (cuts[k] - cuts[k - 1] < shortest)
            fuzz::fail("track %zu of %lu sectors, shorter than %lu", k,
                       static_cast<unsigned long>(cuts[k] - cuts[k - 1]), static_cast<unsigned long>(shortest));
    if (plotted) {
        std::size_t lines = 0;
        for (std::size_t at = svg.find("<line class=\"cut\""); at != std::string::npos;
             at = svg.find("<line class=\"cut\"", at + 1))
            ++lines;
        if (lines != cuts.size() - 1)
            fuzz::fail("the plot draws %zu cuts of %zu tracks", lines, cuts.size() - 1);
    }
    // Without merging, counting or short sounds left out, append cuts at the
    // start of every interval of the plain detector but the first.
    if (s.tracks != 0 || s.mintrack != 0 || s.minsound != 0 || s.gaps != gap_mode::append || threshold < 0)
        return;
    std::vector<std::string> plain = without_track_options(plan.args);
    // Pairs alone, without the values of --verbose.
    plain.erase(std::remove(plain.begin(), plain.end(), "--verbose"), plain.end());
    plain.insert(plain.end(), {"--silencecuts", "--silencethresh", number(threshold)});
    const std::string pairs = rerun(plain, in, "the plain detector");
    std::vector<std::uint64_t> expected{0};
    long start = 0;
    long end = 0;
    int used = 0;
    for (std::size_t at = 0, k = 0; std::sscanf(pairs.c_str() + at, "%ldC %ldC\n%n", &start, &end, &used) == 2;
         at += static_cast<std::size_t>(used), ++k)
        if (k > 0)
            expected.push_back(static_cast<std::uint64_t>(start));
    expected.push_back(sectors);
    if (expected != cuts)
        fuzz::fail("cuts \"%s\", yet the intervals are \"%s\"", out.c_str(), pairs.c_str());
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
    const std::vector<std::string> keep = {input_name, plot_name};
    const int status = fuzz::run_program(plan.args, in);
    // An input read as wav that begins as FLAC does is decoded: the flac
    // target's to judge.
    if (s.informat == fmt_wav && input.compare(0, 4, "fLaC") == 0) {
        if (status != 0 && status != 2 && status != 3)
            fuzz::fail("status %d for a FLAC stream", status);
        return 0;
    }

    const fuzz::input_samples samples = fuzz::samples_in(input, s.informat, s.noconvert != 0);
    const bool sized = plan.how != delivery::piped;
    // The size probe finds no samples in an input that ends inside its header.
    const long probed = samples.header_eof ? 0 : samples.bytes;
    fuzz::cut_outcome cuts;
    if (plan.cutting)
        cuts = fuzz::cut_tracks(plan.cuts, sized, probed);
    int want = 0;
    // The analyses of the whole input cannot cut.
    const bool whole_refused =
        plan.cutting && (s.silencetracks || s.silenceplot != nullptr || (s.silencethresh_auto && s.silencecuts));
    if (whole_refused || (plan.cutting && cuts.refused))
        want = 2;
    else if (samples.header_eof || samples.refused)
        want = 3;
    // An exact track count may find too few gaps.
    const bool too_few = status == 2 && want == 0 && s.tracks != 0 && !samples.header_eof &&
                         fuzz::program_stderr().find(" tracks\n") != std::string::npos &&
                         fuzz::program_stderr().find("tracksaw: error: found ") != std::string::npos;
    if (status != want && !too_few)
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
    if (plan.whole_input && !plan.cutting)
        check_whole_input(plan, s, status, samples, in);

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
