/*
 * Lays the inputs of --join end to end as one stream and turns their boundaries into track starts.
 * load_join drives it: it refuses clashing options, builds and measures the inputs, places each on
 * a sector and, where something reads it, makes a sheet of them. The results stay in layout_state,
 * where joined and joined_bytes share one index, and input_title and joined_size read them from
 * there. plan_image comes later, once the cut numbers are resolved, and leaves the starts that
 * --fix has set alone.
 */
#include "run/joined_inputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "audio/file_labels.h"
#include "audio/source_sequence.h"
#include "audio/sources.h"
#include "base/cd.h"
#include "base/cd_time.h"
#include "base/error.h"

namespace {

// A trial opening, closed again at once, so that a bad input ends the run early. Standard input is
// passed over, as are character devices and sockets along with FIFOs, because bytes taken from
// them here could not be read again.
void check_opens(const input_spec& in)
{
    if (!in.named)
        return;
    struct stat st {};
    errno = 0;
    if (stat(in.name.c_str(), &st) != 0)
        error_exit(kind_stream, "opening file ", in.name.c_str());
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode))
        return;
    // Its messages come when the run opens it.
    messages quiet;
    try {
        const std::unique_ptr<input_source> source = open_input_source(in, quiet);
        source->close();
    } catch (fatal_exit& e) {
        name_the_input(e, in);
        // The bare throw passes on the same exception object, so its kind reaches the caller
        // unchanged.
        throw;
    }
}

// The input of --join named `word`: a file whose head says what it holds is
// read as that says, any other as the input options say.
input_spec join_input(const settings_record& s, const char* word)
{
    input_spec in;
    in.named = std::strcmp(word, "-") != 0;
    if (in.named)
        in.name = word;
    in.format = s.informat;
    in.little = s.in_little != 0;
    in.noconvert = s.noconvert != 0;
    if (in.named && names_own_format(in.name)) {
        in.format = fmt_wav;
        in.little = true;
    }
    return in;
}

// The first clash found ends the run. Returning with --join set means there is at least one input,
// which load_join relies on when it takes the front of the list.
void refuse_with_join(const settings_record& s)
{
    if (!s.join) {
        if (s.fix)
            error_exit(kind_usage, "--fix is for --join: it makes a track of each input", nullptr);
        return;
    }
    if (s.cuesheet != nullptr)
        error_exit(kind_usage, "--join and --cuesheet can not be used together: the sheet names its files",
                   nullptr);
    if (s.infile != nullptr)
        error_exit(kind_usage, "--join takes its inputs as arguments, not by --infile", nullptr);
    if (s.inputs.empty())
        error_exit(kind_usage, "--join needs its inputs, named before --cut", nullptr);
    int from_stdin = 0;
    for (const char* word : s.inputs)
        from_stdin += std::strcmp(word, "-") == 0 ? 1 : 0;
    if (from_stdin > 1)
        error_exit(kind_usage, "--join reads standard input once at most", nullptr);
    if (s.fix && s.ncuts != 0)
        error_exit(kind_usage, "--fix and --cut can not be used together: --fix cuts at the inputs", nullptr);
    if (s.fix && s.image != nullptr)
        error_exit(kind_usage, "--fix writes a track of each input, --image one file: not both", nullptr);
}

// The two texts follow the rounding: --fix rounds starts down to a boundary, while a plain join
// rounds them to the nearest sector.
[[noreturn]] void no_track_of_its_own(const settings_record& s, const input_spec& in)
{
    const std::string text = s.fix ? "--fix: input " + std::string(shown_input(in)) +
                                         " does not reach the next sector boundary: it can not be a track of its own"
                                   : "--join: input " + std::string(shown_input(in)) +
                                         " starts and ends within one sector: it can not be a track of its own in a"
                                         " sheet";
    error_exit(kind_usage, text.c_str(), nullptr);
}

}  // namespace

// Sizes are cut to whole frames so that their running sum is the offset where the next input
// begins in the stream. A size of 0 or -1 stays as it is, and the last input keeps a partial
// frame.
std::vector<long> check_joined_inputs(const std::vector<input_spec>& inputs)
{
    std::vector<long> bytes;
    bytes.reserve(inputs.size());
    messages quiet;
    for (const input_spec& in : inputs) {
        check_opens(in);
        bytes.push_back(probe_input_size(in, quiet));
    }
    // Of each but the last, whole frames go into the stream.
    for (std::size_t k = 0; k + 1 < bytes.size(); ++k)
        if (bytes[k] > 0)
            bytes[k] -= bytes[k] % frame_bytes;
    return bytes;
}

void print_moved_starts(messages& m, const std::vector<input_spec>& inputs, const std::vector<moved_start>& moved)
{
    for (const moved_start& d : moved)
        msg(m, "input %s starts %li bytes into a sector: its track starts at %s in the sheet\n",
            shown_input(inputs[d.file]), d.bytes_into, format_msf(d.sector).c_str());
}

// Changes the settings as well as the layout: the input format and byte order become those of the
// first input, and --fix sets ncuts. The order matters, since the sizes must be known before the
// starts can be placed.
void load_join(settings_record& s, layout_state& l, messages& m)
{
    refuse_with_join(s);
    if (!s.join)
        return;
    l.joined.reserve(s.inputs.size());
    for (const char* word : s.inputs)
        l.joined.push_back(join_input(s, word));
    l.joined_bytes = check_joined_inputs(l.joined);
    // The stream is in the first input's byte order, as the chain takes it.
    s.informat = l.joined.front().format;
    s.in_little = l.joined.front().little ? 1 : 0;
    // Cut numbers between the first and the last make the tracks themselves.
    if (s.ncuts > 2)
        return;

    // The sheet of the inputs is made only where it is read (a thousand
    // inputs make a thousand tracks): where the names of --name, the sheets
    // written, the disc IDs of --checksums and --fix's cut numbers come from.
    const bool sheets = s.writecue != nullptr || s.writetoc != nullptr;
    // When nothing needs the sheet, inputs that cannot be placed are no error: the function
    // returns early and joined_starts stays empty. Otherwise the same inputs end the run.
    const bool read = s.fix || sheets || s.name != nullptr || s.checksums;
    const sector_rounding rounding = s.fix ? sector_rounding::down : sector_rounding::nearest;
    // Collected locally and moved into the layout only after the whole loop, so that an early
    // return leaves no half-filled list.
    std::vector<long> starts;
    starts.reserve(l.joined.size());
    long at = 0;
    for (std::size_t k = 0; k < l.joined.size(); ++k) {
        const input_spec& in = l.joined[k];
        const long bytes = l.joined_bytes[k];
        const bool last = k + 1 == l.joined.size();
        if (bytes < 0 && !last) {
            if (!read)
                return;
            error_exit(kind_usage, (std::string(s.fix ? "--fix" : "--join") + ": input " + shown_input(in) +
                                    " has no size known before it is read (a pipe?), so the tracks after it"
                                    " can not be placed")
                                       .c_str(),
                       nullptr);
        }
        // Each track needs a sector of its own: the last one too, where the
        // sector it ends in is its own.
        const long start = sector_at(at, rounding);
        // An inner input ends where the next one starts, by the same rounding. The last is rounded
        // up to take in its partial sector: 5000 bytes from offset 0 end at sector 3, with 2352
        // bytes to a sector. A last input of unknown size is taken to fill one sector.
        const long end = !last ? sector_at(at + bytes, rounding)
                               : bytes < 0 ? start + 1 : (at + bytes + sector_bytes - 1) / sector_bytes;
        // A first input of 1000 bytes with others after it rounds to start 0 and end 0, so it has
        // no sector. The test for 0 bytes is needed too: an empty last input at offset 5000 would
        // get start 2 and end 3.
        if ((!starts.empty() && start <= starts.back()) || end <= start || bytes == 0) {
            if (!read)
                return;
            no_track_of_its_own(s, in);
        }
        starts.push_back(start);
        // Only the last input can have size -1 here, and the offset is not used after it.
        at += bytes;
    }
    l.joined_starts = std::move(starts);
    if (!read)
        return;
    cue_sheet sheet;
    sheet.files.reserve(l.joined.size());
    sheet.tracks.reserve(l.joined.size());
    for (const input_spec& in : l.joined) {
        input_tags tags = in.named ? read_input_tags(in.name) : input_tags{};
        add_input_track(sheet, shown_input(in), std::move(tags.title), std::move(tags.performer));
    }
    const file_join_result joined = join_sheet_files(sheet, l.joined_bytes, rounding);
    // The loop above has already refused inputs that cannot be placed, so a failure here counts as
    // internal.
    if (joined.error.has_value())
        error_exit(kind_internal, "--join: ", joined.error->text.c_str());
    l.sheet = std::move(sheet);
    l.from_sheet = true;
    if (sheets && !s.fix)
        print_moved_starts(m, l.joined, joined.moved);
    if (!s.fix)
        return;
    l.cuts_by_sheet = true;
    for (const cue_cut& c : cue_cut_plan(l.sheet, gap_mode::append)) {
        l.track_numbers.push_back(c.track);
        l.track_starts.push_back(c.start);
    }
    // One more than the starts, because the end of the last track counts as a cut number: three
    // starts give 4.
    s.ncuts = static_cast<int>(l.track_starts.size()) + 1;
}

std::string input_title(const settings_record& s, const layout_state& l)
{
    if (l.joined.empty())
        return s.infile != nullptr ? s.infile : "(stdin)";
    std::string title = shown_input(l.joined.front());
    if (l.joined.size() > 1)
        title += " + " + std::to_string(l.joined.size() - 1) + " more (joined)";
    return title;
}

long joined_size(const layout_state& l)
{
    // An empty list gives 0, not -1, so the result says nothing about a run without --join.
    long total = 0;
    for (const long bytes : l.joined_bytes) {
        if (bytes < 0)
            return -1;
        total += bytes;
    }
    return total;
}

void plan_image(const settings_record& s, layout_state& l, const std::vector<long>& cuts)
{
    if (s.image == nullptr)
        return;
    // Under --fix the list already holds the start of every track and must not be overwritten.
    if (!l.cuts_by_sheet)
        l.track_starts = {cuts.empty() ? 0 : cuts.front()};
    // Two cut numbers bound a single track, which needs no new sheet, and a sheet that --fix cuts
    // by is kept.
    if (cuts.size() <= 2 || l.cuts_by_sheet)
        return;
    cue_sheet sheet;
    sheet.files.push_back({s.infile != nullptr ? s.infile : "(stdin)", cue_file_type::wave, 0});
    // The last cut number is only an end: cuts 0, 100 and 250 make track 1 at sector 0 and track 2
    // at 100.
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        cue_track t;
        t.number = static_cast<int>(i) + 1;
        t.indexes.push_back({1, cuts[i], 0, 0});
        sheet.tracks.push_back(std::move(t));
    }
    l.sheet = std::move(sheet);
    l.from_sheet = true;
}
