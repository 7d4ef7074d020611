// Fuzzes the whole command line: the input is an argument vector, one
// argument per line, run against small fixed input files (standard input
// being the wav one). Every file name stays inside the scratch directory, the
// audio always goes to a named output, and the silences are capped. The cdr
// input is named like the first track of the output base "in", so that the
// output can be the input. A folder "real" with a link "alias" to it lets
// names meet through a linked folder, and a sheet of hostile titles and
// performers tries to make names that leave the scratch directory; no run may
// write outside it, nor change a file it reads.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cd.h"
#include "expect.h"
#include "sandbox.h"

namespace {

constexpr std::size_t max_args = 48;
// Long enough for an output name the system refuses.
constexpr std::size_t max_arg_bytes = 300;
// Silence written per run at most: somewhat above the file cap, so that a
// refused write is reached too, and little enough to keep runs quick.
constexpr long silence_budget = fuzz::file_size_cap + fuzz::file_size_cap / 2;

const char wav_name[] = "in.wav";
const char cdr_name[] = "in.01";
// A cue sheet of in.wav: a pregap, and a track that starts in its last, partial sector.
const char cue_name[] = "in.cue";
const char cue_text[] = "FILE \"in.wav\" WAVE\nTRACK 01 AUDIO\nTITLE One\nINDEX 01 00:00:00\n"
                        "TRACK 02 AUDIO\nINDEX 00 00:00:01\nINDEX 01 00:00:02\nTRACK 04 AUDIO\n"
                        "PREGAP 00:00:10\nINDEX 01 00:00:03\n";
// Titles and performers that would climb, leave a folder, split a name or
// read otherwise than they are.
const char names_name[] = "names.cue";
const char names_text[] = "PERFORMER \".\"\nFILE \"in.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"\"\nPERFORMER \"..\"\n"
                          "INDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"..\"\nPERFORMER \"a/b\"\nINDEX 01 00:00:01\n"
                          "TRACK 03 AUDIO\nTITLE \"x:y?*<|> \"\nPERFORMER \"\xE2\x80\xAE\"\nINDEX 01 00:00:02\n"
                          "TRACK 04 AUDIO\nTITLE \"\xE2\x81\xA6 . \"\nINDEX 01 00:00:03\n";
// A rip log of three tracks, as many as in.cue has, in EAC's UTF-8 form.
const char log_name[] = "rip.log";
const char log_text[] = "Exact Audio Copy V1.6\n\nTrack  1\n\n     Copy CRC 00000000\n"
                        "     Accurately ripped (confidence 2)  [00000000]  (AR v2)\n\nTrack  2\n\n"
                        "     Copy CRC 12345678\n\nTrack  3\n\n     Copy CRC 00000000\n";
// Folders the runs may write into: a performer of only dots names "_".
const char* const folders[] = {"real", "_"};
const char link_name[] = "alias";  // a link to "real": same_name knows it

void put16le(std::string& s, int v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void put32le(std::string& s, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Three sectors (silent, loud, silent) and 1002 bytes of sound, behind a
// canonical header with the true data size.
std::string make_wav()
{
    std::string samples;
    for (int sector = 0; sector < 3; ++sector)
        for (int frame = 0; frame < 588; ++frame) {
            const int v = sector == 1 ? (frame % 20 < 10 ? 12000 : -12000) : 0;
            put16le(samples, v);
            put16le(samples, -v);
        }
    for (int i = 0; i < 501; ++i)
        put16le(samples, i * 61 - 15000);
    std::string wav = "RIFF";
    put32le(wav, 36 + samples.size());
    wav += "WAVEfmt ";
    put32le(wav, 16);
    put16le(wav, 1);
    put16le(wav, 2);
    put32le(wav, 44100);
    put32le(wav, 176400);
    put16le(wav, 4);
    put16le(wav, 16);
    wav += "data";
    put32le(wav, samples.size());
    return wav + samples;
}

// Two sectors (a ramp, then silence) and 6 bytes, big endian.
std::string make_cdr()
{
    std::string cdr;
    for (int i = 0; i < 1176; ++i) {
        const int v = (i * 53) % 65536 - 32768;
        cdr += static_cast<char>((v >> 8) & 0xFF);
        cdr += static_cast<char>(v & 0xFF);
    }
    cdr.append(2352 + 6, '\0');
    return cdr;
}

const char* const fixed_names[] = {wav_name, cdr_name, cue_name, names_name, log_name};

const std::string& fixed_input(const std::string& name)
{
    static const std::string wav = make_wav();
    static const std::string cdr = make_cdr();
    static const std::string cue = cue_text;
    static const std::string names = names_text;
    static const std::string log = log_text;
    if (name == cue_name)
        return cue;
    if (name == names_name)
        return names;
    if (name == log_name)
        return log;
    return name == wav_name ? wav : cdr;
}

bool is_fixed(const std::string& name)
{
    for (const char* f : fixed_names)
        if (name == f)
            return true;
    return false;
}

// Folders inside the scratch directory may be named, but none above it and
// no absolute name: not as an argument, after "=", nor in a cluster of short
// options ("-w/x").
bool names_inside(const std::string& a)
{
    if (a.find("..") != std::string::npos || a.find("=/") != std::string::npos)
        return false;
    if (a.empty() || a.find('/') == std::string::npos)
        return true;
    return a.front() != '/' && (a.front() != '-' || a.compare(0, 2, "--") == 0);
}

bool split_args(const std::uint8_t* data, std::size_t size, std::vector<std::string>& args)
{
    std::string current;
    const auto finish = [&]() {
        // A C string ends at its first zero byte, and so does the argument.
        const std::size_t zero = current.find('\0');
        if (zero != std::string::npos)
            current.resize(zero);
        args.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            finish();
        else
            current += static_cast<char>(data[i]);
    }
    if (size > 0)
        finish();
    if (args.size() > max_args)
        return false;
    for (const std::string& a : args)
        if (a.size() > max_arg_bytes || !names_inside(a))
            return false;
    return true;
}

bool silence_within_budget(const settings_record& s)
{
    const long per_track = s.startsilence + s.endsilence;
    long tracks = s.ncuts > 1 ? s.ncuts - 1 : 1;
    if (s.fix)
        tracks = static_cast<long>(s.inputs.size());
    long total = 0;
    return s.startsilence >= 0 && s.endsilence >= 0 && per_track >= 0 &&
           !__builtin_mul_overflow(per_track, tracks, &total) && total <= silence_budget;
}

// A run may overwrite a fixed file it does not read (in.01 as track 1 of
// "in" while reading in.wav, a sheet named as the one written).
void restore_fixed_inputs()
{
    for (const char* name : fixed_names) {
        struct stat st {};
        if (stat(name, &st) == 0 && static_cast<std::size_t>(st.st_size) == fixed_input(name).size() &&
            fuzz::read_file(name) == fixed_input(name))
            continue;
        fuzz::write_file(name, fixed_input(name));
    }
    for (const char* folder : folders)
        mkdir(folder, 0700);
    struct stat st {};
    if (lstat(link_name, &st) != 0 && symlink("real", link_name) != 0)
        fuzz::fail("cannot link %s to real", link_name);
}

// The fixed files the run reads: its input (standard input is in.wav) or
// those of --join, the cue sheet and the image the sheet names, beside it.
std::vector<std::string> inputs_read(const settings_record& s)
{
    std::vector<std::string> in;
    if (!s.join)
        in.push_back(s.infile != nullptr ? fuzz::same_name(s.infile) : wav_name);
    for (const char* name : s.inputs)
        in.push_back(std::strcmp(name, "-") == 0 ? wav_name : fuzz::same_name(name));
    if (s.cuesheet != nullptr && std::strcmp(s.cuesheet, "-") != 0) {
        const std::string sheet = fuzz::same_name(s.cuesheet);
        in.push_back(sheet);
        const std::size_t slash = sheet.rfind('/');
        if (s.infile == nullptr && !s.stdin_named)
            in.push_back(fuzz::same_name((slash == std::string::npos ? "" : sheet.substr(0, slash + 1)) + wav_name));
    }
    if (s.verify != nullptr)
        in.push_back(fuzz::same_name(s.verify));
    return in;
}

// A file whose head says what it holds: a join reads it as that says.
bool names_own_format(const std::string& bytes)
{
    const std::string frame = bytes.substr(0, 4);
    return bytes.compare(0, 4, "fLaC") == 0 ||
           ((frame == "RIFF" || frame == "RF64" || frame == "BW64") && bytes.size() >= 12 &&
            bytes.compare(8, 4, "WAVE") == 0);
}

// The stream of --join as one raw input in the first input's byte order, and
// where each input starts in it: each input's samples as the run takes them
// (a wav file as wav, any other and standard input as the input options say), the part of a
// frame that ends one dropped but for the last. False where an input is not
// one of the fixed files, or its samples are converted or not there.
bool joined_stream(const settings_record& s, std::string& stream, bool& little, std::vector<long>& starts)
{
    for (std::size_t k = 0; k < s.inputs.size(); ++k) {
        const bool from_stdin = std::strcmp(s.inputs[k], "-") == 0;
        const std::string name = from_stdin ? wav_name : fuzz::same_name(s.inputs[k]);
        if (!is_fixed(name))
            return false;
        const std::string& bytes = fixed_input(name);
        // Standard input's head is not looked at.
        const bool framed = !from_stdin && names_own_format(bytes);
        const int format = framed ? fmt_wav : s.informat;
        const bool order = framed || format == fmt_wav ? true : format == fmt_cdr ? false : s.in_little != 0;
        const fuzz::input_samples in = fuzz::samples_in(bytes, format, s.noconvert != 0);
        if (in.header_eof || in.refused || in.converted)
            return false;
        std::string samples = bytes.substr(static_cast<std::size_t>(in.offset), static_cast<std::size_t>(in.bytes));
        if (k + 1 < s.inputs.size())
            samples.resize(samples.size() - samples.size() % 4);
        if (k == 0)
            little = order;
        if (order != little)
            for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
                std::swap(samples[i], samples[i + 1]);
        starts.push_back(static_cast<long>(stream.size()));
        stream += samples;
    }
    return !s.inputs.empty();
}

// --fix under plain settings without silence: the tracks out.01 ... laid end
// to end are the stream and zeros to a whole sector; each but the last ends
// at the sector boundary at or before its input's end. FLAC tracks are read
// as the samples they decode to.
void check_fixed_tracks(const settings_record& s, const std::string& stream, const std::vector<long>& starts)
{
    const bool flac = s.outformat == fmt_flac;
    settings_record raw = s;
    raw.informat = fmt_raw;
    if (flac) {
        raw.outformat = fmt_raw;
        raw.out_little = 1;
    }
    const fuzz::input_samples whole{false, false, false, static_cast<long>(stream.size()), 0};
    std::string want = fuzz::expected_audio(stream, whole, 0, whole.bytes - whole.bytes % 4, raw);
    const std::size_t sector = sector_bytes;
    want.append((sector - want.size() % sector) % sector, '\0');
    std::string got;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        char number[24];
        std::snprintf(number, sizeof number, ".%02zu", k + 1);
        const std::string name = s.outfile + std::string(number);
        const std::string data = flac ? fuzz::flac_samples(name, fuzz::read_file(name)) : fuzz::read_file(name);
        const std::size_t header = s.outformat == fmt_wav ? 44 : 0;
        if (data.size() < header)
            fuzz::fail("--fix: track %s of %zu bytes", name.c_str(), data.size());
        const long from = starts[k] / sector_bytes;
        const long to = k + 1 < starts.size() ? starts[k + 1] / sector_bytes : -1;
        if (to >= 0 && static_cast<long>(data.size() - header) != (to - from) * sector_bytes)
            fuzz::fail("--fix: track %s of %zu bytes does not end at sector %ld", name.c_str(), data.size(), to);
        got += data.substr(header);
    }
    if (got != want)
        fuzz::fail("--fix: the tracks laid end to end are not the inputs and the padding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enter_sandbox("cmdline");
    restore_fixed_inputs();
    std::vector<std::string> kept(std::begin(fixed_names), std::end(fixed_names));
    kept.insert(kept.end(), std::begin(folders), std::end(folders));
    kept.push_back(link_name);
    fuzz::clean_sandbox(kept, std::vector<std::string>(std::begin(folders), std::end(folders)));

    std::vector<std::string> args;
    if (!split_args(data, size, args))
        return 0;
    fuzz::parsed_args parsed = fuzz::parse_args(args);
    if (parsed.accepted && !named_output(parsed.settings)) {
        args.insert(args.begin(), {"-w", "out"});
        parsed = fuzz::parse_args(args);
        // A later "-w -" still means standard output, which must stay untouched.
        if (parsed.accepted && !named_output(parsed.settings))
            return 0;
    }
    if (parsed.accepted && !silence_within_budget(parsed.settings))
        return 0;

    fuzz::stdin_source in;
    in.kind = fuzz::stdin_source::file;
    in.file_name = wav_name;
    const int status = fuzz::run_program(args, in);
    fuzz::check_nothing_outside();

    // The oracle takes every name as the one file it stands for.
    settings_record s = parsed.settings;
    std::vector<std::string> names;
    names.reserve(8);
    const auto canon = [&](const char*& field) {
        if (field != nullptr)
            field = names.emplace_back(fuzz::same_name(field)).c_str();
    };
    for (const char** field : {&s.infile, &s.outfile, &s.writecue, &s.writetoc, &s.silenceplot, &s.cuesheet,
                               &s.image})
        canon(*field);
    if (!parsed.accepted && status != 2 && status != 5)
        fuzz::fail("the option scan refused the line, yet the run ended with status %d", status);
    const std::string* input = nullptr;
    // A join: its stream as one raw input.
    std::string stream;
    std::vector<long> starts;
    settings_record as_one = s;
    if (parsed.accepted && s.join && s.infile == nullptr && s.cuesheet == nullptr) {
        bool little = true;
        if (joined_stream(s, stream, little, starts)) {
            input = &stream;
            as_one.informat = fmt_raw;
            as_one.in_little = little ? 1 : 0;
        }
        // --fix cuts a track of each input.
        if (s.fix)
            as_one.ncuts = static_cast<int>(s.inputs.size()) + 1;
    } else if (parsed.accepted) {
        const std::string input_name = s.infile == nullptr ? wav_name : s.infile;
        if (is_fixed(input_name))
            input = &fixed_input(input_name);
        else if (status == 0)
            fuzz::fail("status 0 reading %s, which does not exist", input_name.c_str());
    }
    if (parsed.accepted)
        for (const std::string& name : inputs_read(s))
            if (is_fixed(name) && fuzz::read_file(name) != fixed_input(name))
                fuzz::fail("the input %s was written to by the run (status %d)", name.c_str(), status);
    // A fixed file that changed is an output of the run, which did not read it.
    std::vector<std::string> keep(std::begin(folders), std::end(folders));
    keep.push_back(link_name);
    if (parsed.accepted && s.silenceplot != nullptr)
        keep.push_back(s.silenceplot);
    for (const char* name : fixed_names)
        if (fuzz::read_file(name) == fixed_input(name))
            keep.push_back(name);
    fuzz::check_outputs(as_one, status, input, true, keep,
                        std::vector<std::string>(std::begin(folders), std::end(folders)));
    if (status == 0 && input == &stream && s.fix && s.outfile != nullptr && fuzz::audio_is_plain(s) &&
        s.startsilence == 0 && s.endsilence == 0)
        check_fixed_tracks(as_one, stream, starts);
    return 0;
}
