#include "run/run_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/file_identity.h"
#include "base/error.h"
#include "run/track_files.h"

namespace {

enum class role { stream, track, named };

struct run_file {
    role kind;
    std::string shown;  // the name in an error line
    std::string label;  // how a line of two outputs names it: "--writecue", "track 02", "standard output"
    file_key key;
};

bool on_stdin(const char* name)
{
    return std::strcmp(name, "-") == 0;
}

// Each file the run reads, by its key, to `visit`, one at a time: a join of
// a thousand inputs holds no thousand keys. `l`, where known, adds the files
// of a sheet of many FILEs.
template <typename Visit>
void each_input(const settings_record& s, const layout_state* l, Visit visit)
{
    // The input; under --cuesheet the image the sheet names, unless one is given.
    if (!s.join && (l == nullptr || l->joined.empty()))
        visit(s.infile != nullptr ? file_key_of(s.infile) : file_key_of_descriptor(STDIN_FILENO));
    for (const char* input : s.inputs)
        visit(on_stdin(input) ? file_key_of_descriptor(STDIN_FILENO) : file_key_of(input));
    if (l != nullptr && s.cuesheet != nullptr)
        for (const input_spec& file : l->joined)
            visit(file_key_of(file.name));
    if (s.cuesheet != nullptr)
        visit(on_stdin(s.cuesheet) ? file_key_of_descriptor(STDIN_FILENO) : file_key_of(s.cuesheet));
    if (s.verify != nullptr)
        visit(file_key_of(s.verify));
}

std::vector<run_file> streams_of(bool stdout_used)
{
    std::vector<run_file> out;
    if (stdout_used)
        out.push_back({role::stream, "(stdout)", "standard output", file_key_of_descriptor(STDOUT_FILENO)});
    // Error lines go there in any run.
    out.push_back({role::stream, "(stderr)", "standard error", file_key_of_descriptor(STDERR_FILENO)});
    return out;
}

std::vector<run_file> outputs_of(const settings_record& s, const layout_state& l, bool stdout_used)
{
    std::vector<run_file> out = streams_of(stdout_used);
    const int count = planned_tracks(s);
    for (int i = 1; i <= count; ++i) {
        const std::string name = output_track_file(s, l, i);
        char label[24];
        std::snprintf(label, sizeof label, "track %02i", output_track_number(l, i));
        out.push_back({role::track, name, label, file_key_of(name)});
    }
    // "-" is refused later for each of them.
    const std::pair<const char*, const char*> named[] = {
        {"--writecue", s.writecue}, {"--writetoc", s.writetoc}, {"--silenceplot", s.silenceplot}};
    for (const auto& [option, path] : named)
        if (path != nullptr && !on_stdin(path))
            out.push_back({role::named, path, option, file_key_of(path)});
    return out;
}

[[noreturn]] void output_is_input(const run_file& o)
{
    errno = 0;
    error_exit(kind_stream, "output file is the input file: ", o.shown.c_str());
}

// Two outputs that are one file: each would destroy what the other wrote.
[[noreturn]] void one_file(const run_file& a, const run_file& b)
{
    std::string text;
    if (a.kind == role::stream)
        text = a.label + (b.kind == role::track ? " is the output file " + b.shown : " is the file of " + b.label);
    else if (a.kind == role::track && b.kind == role::track)
        text = "tracks " + a.label.substr(6) + " and " + b.label.substr(6) + " name one file: " + b.shown;
    else if (a.kind == role::track)
        text = b.label + " names the output file " + a.shown;
    else
        text = a.label + " names the file of " + b.label;
    error_exit(kind_usage, text.c_str(), nullptr);
}

void check_outputs_against_inputs(const settings_record& s, const layout_state* l, const std::vector<run_file>& out,
                                  std::FILE*& errors)
{
    const file_key err = file_key_of_descriptor(STDERR_FILENO);
    const file_key std_out = file_key_of_descriptor(STDOUT_FILENO);
    bool err_read = false;
    bool out_read = false;
    std::vector<bool> read(out.size(), false);
    each_input(s, l, [&](const file_key& in) {
        err_read = err_read || same_file(err, in);
        out_read = out_read || same_file(std_out, in);
        for (std::size_t k = 0; k < out.size(); ++k)
            read[k] = read[k] || same_file(out[k].key, in);
    });
    // Not one byte into an input: error lines go to standard output instead, or nowhere.
    if (err_read)
        errors = out_read ? nullptr : stdout;
    for (std::size_t k = 0; k < out.size(); ++k)
        if (read[k])
            output_is_input(out[k]);
}

}  // namespace

void check_standard_streams(const settings_record& s, bool stdout_used, std::FILE*& errors)
{
    check_outputs_against_inputs(s, nullptr, streams_of(stdout_used), errors);
}

void check_run_files(const settings_record& s, const layout_state& l, bool stdout_used, std::FILE*& errors)
{
    const std::vector<run_file> out = outputs_of(s, l, stdout_used);
    check_outputs_against_inputs(s, &l, out, errors);
    // The program makes no folders: a file in one that is not there fails
    // at its opening, which must not come after other files are written.
    // The first track and the plot are the first files opened anyway.
    bool first_track = true;
    for (const run_file& o : out) {
        const bool first = o.kind == role::track && std::exchange(first_track, false);
        if (o.kind == role::stream || first || o.label == "--silenceplot")
            continue;
        if (const int e = missing_folder(o.shown); e != 0) {
            errno = e;
            error_exit(kind_stream, "opening file ", o.shown.c_str());
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size(); ++j)
            // Standard output and error may well share a log file or a
            // pipe; a named output (/dev/stdout, say) in their pipe would
            // get their lines among its bytes.
            if (!(out[i].kind == role::stream && out[j].kind == role::stream) &&
                (same_file(out[i].key, out[j].key) || same_stream(out[i].key, out[j].key)))
                one_file(out[i], out[j]);
}
