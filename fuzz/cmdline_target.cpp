// Fuzzes the whole command line: the input is an argument vector, one
// argument per line, run against two small fixed input files (standard input
// being the wav one). Every file name stays inside the scratch directory, the
// audio always goes to a named output, and the silences are capped. The cdr
// input is named like the first track of the output base "in", so that the
// output can be the input.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

const std::string& fixed_input(const char* name)
{
    static const std::string wav = make_wav();
    static const std::string cdr = make_cdr();
    static const std::string cue = cue_text;
    if (std::strcmp(name, cue_name) == 0)
        return cue;
    return std::strcmp(name, wav_name) == 0 ? wav : cdr;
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
        if (a.size() > max_arg_bytes || !fuzz::arg_is_confined(a))
            return false;
    return true;
}

bool silence_within_budget(const settings_record& s)
{
    const long per_track = s.startsilence + s.endsilence;
    const long tracks = s.ncuts > 1 ? s.ncuts - 1 : 1;
    long total = 0;
    return s.startsilence >= 0 && s.endsilence >= 0 && per_track >= 0 &&
           !__builtin_mul_overflow(per_track, tracks, &total) && total <= silence_budget;
}

// A run may overwrite in.01 (as track 1 of "in" while reading in.wav).
void restore_fixed_inputs()
{
    for (const char* name : {wav_name, cdr_name, cue_name}) {
        struct stat st {};
        if (stat(name, &st) == 0 && static_cast<std::size_t>(st.st_size) == fixed_input(name).size() &&
            fuzz::read_file(name) == fixed_input(name))
            continue;
        fuzz::write_file(name, fixed_input(name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enter_sandbox("cmdline");
    restore_fixed_inputs();
    fuzz::clean_sandbox({wav_name, cdr_name, cue_name});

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

    const settings_record& s = parsed.settings;
    if (!parsed.accepted && status != 2 && status != 5)
        fuzz::fail("the option scan refused the line, yet the run ended with status %d", status);
    const std::string* input = nullptr;
    std::string input_name;
    if (parsed.accepted) {
        input_name = s.infile == nullptr ? wav_name : s.infile;
        if (input_name == wav_name)
            input = &fixed_input(wav_name);
        else if (input_name == cdr_name)
            input = &fixed_input(cdr_name);
        else if (input_name == cue_name)
            input = &fixed_input(cue_name);
        else if (status == 0)
            fuzz::fail("status 0 reading %s, which does not exist", input_name.c_str());
    }
    // No output can equal in.01 (its size is not whole frames): when changed,
    // it is a track of the output base "in", which the input must never be.
    std::vector<std::string> keep = {wav_name};
    if (parsed.accepted && s.silenceplot != nullptr)
        keep.push_back(s.silenceplot);
    if (fuzz::read_file(cue_name) == fixed_input(cue_name))
        keep.push_back(cue_name);
    if (fuzz::read_file(cdr_name) == fixed_input(cdr_name))
        keep.push_back(cdr_name);
    else if (input_name == cdr_name)
        fuzz::fail("the input %s was written to by the run (status %d)", cdr_name, status);
    fuzz::check_outputs(s, status, input, true, keep);
    return 0;
}
