/*
 * Keeps the command-line options in one table and derives from it what a scanner and the usage
 * text need. The scanner's code for an option leads through option_of_code back to its row, whose
 * function stores the value in the settings or refuses it with a usage error. The table stands in
 * the order of the usage list; the scanner's order is worked out from it at compile time, where
 * the codes and scan places are checked as well. A new option is therefore a new row with the next
 * free scan place.
 */
#include "cli/option_table.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/durations.h"
#include "base/error.h"
#include "base/settings.h"
#include "cli/silence_settings.h"
#include "flac/flac_encoder.h"

namespace {

// %li takes decimal, octal and hex, so 100, 0144 and 0x64 all mean 100 percent.
void read_iscale(settings_record& s, const char* arg)
{
    long value = 0;
    // The range check of validation catches a number too large for 64 bits:
    // the conversion then saturates.
    if (std::sscanf(arg, "%li", &value) != 1)
        error_exit(kind_usage, "with number (syntax): ", arg);
    s.iscale = value;
}

// The blank in the format takes any blanks after the number, and %n then stores where the scan
// stopped without counting as a conversion, hence the comparison with 1. arg[end] must be the end
// of the text: "1.5 " passes, while "0,5" stops at the comma and is refused.
void read_fscale(settings_record& s, const char* arg)
{
    float value = 0;
    int end = 0;
    // Blanks may stand around the number, nothing else: "0,5" is not 0.
    if (std::sscanf(arg, "%f %n", &value, &end) != 1 || arg[end] != '\0')
        error_exit(kind_usage, "with floating point number (syntax): ", arg);
    s.fscale = value;
}

// The words must match exactly, in lower case and unabbreviated.
void read_gaps(settings_record& s, const char* arg)
{
    if (std::strcmp(arg, "append") == 0)
        s.gaps = gap_mode::append;
    else if (std::strcmp(arg, "prepend") == 0)
        s.gaps = gap_mode::prepend;
    else if (std::strcmp(arg, "middle") == 0)
        s.gaps = gap_mode::middle;
    else
        error_exit(kind_usage, "--gaps takes append, prepend or middle, not ", arg);
}

void read_tracks(settings_record& s, const char* arg)
{
    long value = 0;
    int end = 0;
    // Scanning saturates a number beyond a long: that one is refused too.
    errno = 0;
    // The order of the tests matters little here except that value and end mean something only
    // once the conversion has succeeded. A count of 0 or below is refused like a syntax error,
    // with the same message.
    if (std::sscanf(arg, "%li %n", &value, &end) != 1 || arg[end] != '\0' || value < 1 || errno == ERANGE)
        error_exit(kind_usage, "--tracks takes a number of tracks, 1 or more, not ", arg);
    s.tracks = value;
}

// A whole number in [low, high], blanks around it allowed, nothing else.
long whole_number(const char* arg, long low, long high, const char* refusal)
{
    // Both limits are allowed values. refusal is the beginning of the message and is followed by
    // the argument as given, so it should end in a blank.
    long value = 0;
    int end = 0;
    // A successful scan does not reset errno, so an ERANGE left by an earlier call would make a
    // good number look too large.
    errno = 0;
    if (std::sscanf(arg, "%li %n", &value, &end) != 1 || arg[end] != '\0' || value < low || value > high ||
        errno == ERANGE)
        error_exit(kind_usage, refusal, arg);
    return value;
}

// Sets the byte order together with the format. When a format option and a byte-order option are
// both applied, the later one decides: --inlittle then --inraw ends with in_little 0, the other
// way round with 1.
void input_format(settings_record& s, int format, int little)
{
    s.informat_set = 1;
    s.informat = format;
    s.in_little = little;
}

// As for the input, the format brings its own byte order and replaces one set before it.
void output_format(settings_record& s, int format, int little)
{
    s.outformat = format;
    s.out_little = little;
}

using value_t = const char*;

// In the order of the usage list; `scan_place` gives the scanner's order.
// clang-format off
constexpr option_row rows[] = {
    {{"h", "u", "usage"}, "hu", 0, false, 0, "", "show this usage", [](settings_record& s, value_t) { s.usage = 1; }},
    {{"help"}, "", 'H', false, 1, "", "show the extensive help",
     [](settings_record& s, value_t) { s.help = 1; }},
    {{"version"}, "V", 0, false, 29, "", "show the version",
     [](settings_record& s, value_t) { s.version = 1; }},
    {{"inlittle", "i"}, "i", 0, false, 10, "", "input samples little endian (LSB, MSB)",
     [](settings_record& s, value_t) {
         s.informat_set = 1;
         s.in_little = 1;
         // Looks only at the format chosen so far. An --incdr applied afterwards does not come
         // through here, but sets big endian itself.
         if (s.informat == fmt_cdr)
             error_exit(kind_usage, "can't read cdr in little endian", nullptr);
     }},
    {{"inbig", "I"}, "I", 0, false, 9, "", "input samples big endian (MSB, LSB)",
     [](settings_record& s, value_t) {
         s.informat_set = 1;
         s.in_little = 0;
         if (s.informat == fmt_wav)
             error_exit(kind_usage, "can't read wav in big endian", nullptr);
     }},
    {{"outlittle", "o"}, "o", 0, false, 12, "", "output samples little endian (LSB, MSB)",
     [](settings_record& s, value_t) {
         s.out_little = 1;
         // After --toraw this turns the order from big to little, after --towav it changes
         // nothing, and after --tocdr it is refused.
         if (s.outformat == fmt_cdr)
             error_exit(kind_usage, "must write cdr in big endian", nullptr);
     }},
    {{"outbig", "O"}, "O", 0, false, 11, "", "output samples big endian (MSB, LSB)",
     [](settings_record& s, value_t) {
         s.out_little = 0;
         if (s.outformat == fmt_wav)
             error_exit(kind_usage, "must write wav in little endian", nullptr);
     }},
    {{"monostereo"}, "", 0, false, 8, "", "mix both channels to mono, then back to stereo",
     [](settings_record& s, value_t) { s.monostereo = 1; }},
    {{"inwav"}, "", 0, false, 6, "", "input is wav (the default)",
     [](settings_record& s, value_t) { input_format(s, fmt_wav, 1); }},
    {{"incdr"}, "", 0, false, 7, "", "input is cdr",
     [](settings_record& s, value_t) { input_format(s, fmt_cdr, 0); }},
    {{"inraw"}, "", 0, false, 5, "", "input is raw",
     [](settings_record& s, value_t) { input_format(s, fmt_raw, 0); }},
    {{"tocdr"}, "", 0, false, 2, "", "convert to cdr (the default)",
     [](settings_record& s, value_t) { output_format(s, fmt_cdr, 0); }},
    {{"towav"}, "", 0, false, 3, "", "convert to wav",
     [](settings_record& s, value_t) { output_format(s, fmt_wav, 1); }},
    {{"toraw"}, "", 0, false, 4, "", "convert to raw",
     [](settings_record& s, value_t) { output_format(s, fmt_raw, 0); }},
    {{"toflac"}, "", 0, false, 49, "", "convert to FLAC",
     [](settings_record& s, value_t) { output_format(s, fmt_flac, 1); }},
    {{"flaclevel"}, "", 0, true, 50, "N", "FLAC compression, 0 (fastest) to 8 (smallest), default 5",
     [](settings_record& s, value_t v) {
         // The cast loses nothing, as whole_number has already held the value to the encoder's
         // levels.
         s.flaclevel = static_cast<int>(
             whole_number(v, flac_lowest_level, flac_highest_level, "--flaclevel takes 0 to 8, not "));
         // Noted by name so that check_flac_settings can refuse the option when the tracks are not
         // FLAC; the format may still change while options are being read.
         s.flac_only = "--flaclevel";
     }},
    {{"tag"}, "", 0, true, 51, "NAME=VALUE", "add or replace a tag of the FLAC tracks (again for more)",
     [](settings_record& s, value_t v) {
         // Tags collect in the order given and are not examined here; check_flac_settings looks
         // for the equals sign and checks name and value once the options have been read.
         s.tags.push_back(v);
         s.flac_only = "--tag";
     }},
    {{"jobs"}, "", 0, true, 52, "N", "encode up to N FLAC tracks at once, default: one per core",
     [](settings_record& s, value_t v) {
         // The limits are inclusive, so --jobs 1 is accepted and 0 is refused.
         s.jobs = whole_number(v, 1, 1024, "--jobs takes a number of jobs, 1 to 1024, not ");
         s.flac_only = "--jobs";
     }},
    {{"iscale"}, "", 0, true, 17, "NUM", "scale to NUM percent; 100 changes nothing", read_iscale},
    {{"fscale"}, "", 0, true, 18, "FLOAT", "multiply by FLOAT; 1.0 changes nothing", read_fscale},
    {{"startsilence", "ss"}, "", 0, true, 20, "VAL", "add VAL of silence to the start of each output file",
     [](settings_record& s, value_t v) { s.startsilence = parse_nonnegative_duration(v, negative_silence); }},
    {{"endsilence", "es"}, "", 0, true, 21, "VAL", "add VAL of silence to the end of each output file",
     [](settings_record& s, value_t v) { s.endsilence = parse_nonnegative_duration(v, negative_silence); }},
    {{"swapchannels"}, "", 0, false, 13, "", "swap the channels (each pair of consecutive 16-bit values)",
     [](settings_record& s, value_t) { s.swapchannels = 1; }},
    {{"noswapchannels"}, "", 0, false, 14, "", "do not swap the channels",
     [](settings_record& s, value_t) { s.swapchannels = 0; }},
    {{"fadein"}, "", 0, true, 26, "LEN", "fade in at the start over LEN",
     [](settings_record& s, value_t v) { s.fadein = parse_nonnegative_duration(v, negative_fade); }},
    {{"fadeout"}, "", 0, true, 27, "LEN", "fade out at the end over LEN",
     [](settings_record& s, value_t v) { s.fadeout = parse_nonnegative_duration(v, negative_fade); }},
    {{"infile"}, "r", 0, true, 15, "NAME", "input file, default stdin; \"-\" is stdin or stdout",
     [](settings_record& s, value_t v) { s.infile = v; }},
    {{"outfile"}, "w", 0, true, 16, "NAME", "output name, the track number appended; default stdout",
     [](settings_record& s, value_t v) { s.outfile = v; }},
    // The remaining arguments are taken as cut numbers after the scan.
    {{"cut"}, "", 'c', false, 19, "VAL ...", "all remaining arguments are cut numbers",
     [](settings_record& s, value_t) { s.ncuts = 1; }},
    {{"join"}, "", 0, false, 46, "FILE ...", "read the remaining arguments (before --cut) as one stream",
     [](settings_record& s, value_t) { s.join = 1; }},
    {{"fix"}, "", 0, false, 48, "", "with --join: a track per input, ending on a sector boundary",
     [](settings_record& s, value_t) { s.fix = 1; }},
    {{"silencecuts"}, "", 0, false, 22, "", "write cut numbers that cut out the silent intervals",
     [](settings_record& s, value_t) { s.silencecuts = 1; }},
    {{"silencethresh"}, "", 0, true, 24, "", "threshold: default 10, -48dB, or auto (found from the input)",
     read_silence_threshold},
    {{"silencedelay"}, "", 0, true, 25, "", "silence detection delay, default 30C",
     [](settings_record& s, value_t v) { s.silencedelay = parse_duration(v) / sector_bytes; }},
    {{"silenceinfo"}, "", 0, false, 23, "", "like --silencecuts, but show silent and sounding parts",
     [](settings_record& s, value_t) { s.silenceinfo = 1; }},
    {{"verbose"}, "", 0, false, 30, "", "more output", [](settings_record& s, value_t) { s.verbose = 1; }},
    {{"quiet"}, "", 0, false, 28, "", "suppress progress output",
     [](settings_record& s, value_t) { s.quiet = 1; }},
    {{"noconvert"}, "", 0, false, 31, "", "take the data of a wav input as CD audio as it stands",
     [](settings_record& s, value_t) { s.noconvert = 1; }},
    {{"cuesheet"}, "", 0, true, 32, "FILE", "cut at the tracks of a cue sheet",
     [](settings_record& s, value_t v) { s.cuesheet = v; }},
    {{"cuecharset"}, "", 0, true, 33, "NAME", "the character set of a cue sheet without a byte-order mark",
     [](settings_record& s, value_t v) { s.cuecharset = v; }},
    {{"gaps"}, "", 0, true, 34, "MODE", "cut in a gap at: append (default), prepend, middle", read_gaps},
    {{"writecue"}, "", 0, true, 35, "FILE", "also write a cue sheet of the tracks or the input image",
     [](settings_record& s, value_t v) { s.writecue = v; }},
    {{"writetoc"}, "", 0, true, 36, "FILE", "also write a cdrdao TOC of the tracks or the input image",
     [](settings_record& s, value_t v) { s.writetoc = v; }},
    {{"name"}, "", 0, true, 37, "TEMPLATE", "name the tracks: %n number, %t title, %p performer, %% a %",
     [](settings_record& s, value_t v) { s.name = v; }},
    {{"image"}, "", 0, true, 47, "NAME", "write all the audio to the one file NAME, a sheet's image",
     [](settings_record& s, value_t v) { s.image = v; }},
    {{"noclobber"}, "", 0, false, 38, "", "refuse to overwrite any file",
     [](settings_record& s, value_t) { s.noclobber = 1; }},
    {{"silencetracks"}, "", 0, false, 39, "", "write the cut numbers of one track per stretch of sound",
     [](settings_record& s, value_t) { s.silencetracks = 1; }},
    {{"mintrack"}, "", 0, true, 40, "LEN", "shortest track of --silencetracks, default 4s; 0: none",
     [](settings_record& s, value_t v) {
         s.mintrack = parse_nonnegative_duration(v, negative_track);
         // Records that the option was given at all, which the length alone cannot show when it
         // equals the default.
         s.mintrack_given = 1;
     }},
    {{"minsound"}, "", 0, true, 43, "LEN", "a shorter sound between gaps is gap, default 0.5s; 0: none",
     [](settings_record& s, value_t v) {
         s.minsound = parse_nonnegative_duration(v, negative_sound);
         s.minsound_given = 1;
     }},
    {{"tracks"}, "", 0, true, 41, "N", "--silencetracks cuts exactly N tracks at the longest gaps",
     read_tracks},
    {{"silenceplot"}, "", 0, true, 42, "FILE", "write the silence analysis as an SVG picture",
     [](settings_record& s, value_t v) { s.silenceplot = v; }},
    {{"checksums"}, "", 0, false, 44, "", "show each track's CRC, AccurateRip and MD5 sums",
     [](settings_record& s, value_t) { s.checksums = 1; }},
    {{"verify"}, "", 0, true, 45, "LOG", "check the tracks' sums against a rip log of EAC or XLD",
     [](settings_record& s, value_t v) {
         s.verify = v;
         // A comparison with the log needs the sums, so this option switches them on as
         // --checksums does.
         s.checksums = 1;
     }},
};

// clang-format on

constexpr std::size_t row_count = sizeof rows / sizeof rows[0];
// Codes of their own start here: past every character, so that no message
// takes one for a short option.
constexpr int first_own_code = 128;
// A row without a code of its own gets 128 plus its index. The 53 rows here reach at most 128 + 52
// = 180, so there is room to grow before 256.
static_assert(first_own_code + row_count <= 256, "codes of their own must stay below 256");

// As many different places as there are rows, each below the row count, must cover 0 to rows - 1
// without a gap. It is therefore enough to check the range and look for repeats.
constexpr bool scan_places_are_a_permutation()
{
    bool seen[row_count] = {};
    for (const option_row& r : rows) {
        // The range is tested first, so that seen is never indexed outside its bounds.
        if (r.scan_place < 0 || static_cast<std::size_t>(r.scan_place) >= row_count || seen[r.scan_place])
            return false;
        seen[r.scan_place] = true;
    }
    return true;
}
static_assert(scan_places_are_a_permutation(), "every row needs a scan place of its own, 0 to rows - 1");

// The rows in the scanner's order.
constexpr std::array<std::size_t, row_count> scan_order = [] {
    std::array<std::size_t, row_count> order{};
    // Turns scan_place around, from the row's place to the place's row: the version row has index
    // 2 and scan place 29, so order[29] is 2. The check above guarantees that every entry is
    // filled exactly once.
    for (std::size_t i = 0; i < row_count; ++i)
        order[static_cast<std::size_t>(rows[i].scan_place)] = i;
    return order;
}();

}  // namespace

// Gives the row's names in table order. Null entries are unused places in the row and are left
// out.
std::vector<std::string> long_names(const option_row& r)
{
    std::vector<std::string> out;
    for (const char* name : r.names)
        if (name != nullptr)
            out.push_back(name);
    return out;
}

namespace {

// Tells whether a long name merely repeats one of the row's short letters. The usage row has the
// names "h" and "u" beside the letters "hu"; the usage list shows these as -h and -u, and not as
// --h and --u too.
bool is_own_letter(const option_row& r, const std::string& name)
{
    return name.size() == 1 && std::strchr(r.letters, name[0]) != nullptr;
}

}  // namespace

std::span<const option_row> option_rows()
{
    return rows;
}

// The entries are indexes into option_rows(), with the first to scan in front.
std::span<const std::size_t> option_scan_order()
{
    return scan_order;
}

// Help and cut bring a character as their code; the rest are numbered from 128 by their index, so
// version at index 2 becomes 130. The index must be below the number of rows, as it is not checked
// here.
int option_code(std::size_t index)
{
    return rows[index].code != 0 ? rows[index].code : first_own_code + static_cast<int>(index);
}

const option_row* option_of_code(int code)
{
    // A code in this range holds the index itself, so no search is needed.
    if (code >= first_own_code && static_cast<std::size_t>(code - first_own_code) < row_count)
        return &rows[code - first_own_code];
    // Below that range a code is either a row's own or one of its short letters: 'H' finds the
    // help row by its code, 'V' the version row by its letter. The first row that fits wins, so a
    // character should not serve two rows.
    for (std::size_t i = 0; i < row_count; ++i)
        if (rows[i].code == code ||
            (code > 0 && code < first_own_code && std::strchr(rows[i].letters, code) != nullptr))
            return &rows[i];
    // No row has this code; callers must expect null.
    return nullptr;
}

// Builds the letter string in the form getopt takes, where a colon after a letter says that a
// value follows. From this table it comes to "huViIoOr:w:".
std::string short_option_letters()
{
    std::string out;
    for (const option_row& r : rows)
        for (const char* l = r.letters; *l != '\0'; ++l) {
            out += *l;
            if (r.takes_value)
                out += ':';
        }
    return out;
}

std::string option_list_line(const std::string& tag, const std::string& text)
{
    // Descriptions start in column 20; longer names push them two blanks further.
    constexpr std::size_t column = 19;
    std::string line = " " + tag;
    // " -V, --version" is 14 characters long and gets 5 blanks to reach 19. From 18 characters on,
    // just 2 are added, so the text never touches the names.
    line.append(line.size() + 2 <= column ? column - line.size() : 2, ' ');
    return line + text + "\n";
}

// Makes one line per row, the short letters first, then the long names: the usage row becomes "-h,
// -u, --usage". The comma goes in only when something already stands in the tag, so rows without
// letters start straight with a long name.
std::string option_list_lines()
{
    std::string out;
    for (const option_row& r : rows) {
        std::string tag;
        for (const char* l = r.letters; *l != '\0'; ++l)
            tag += std::string(tag.empty() ? "" : ", ") + "-" + *l;
        for (const std::string& name : long_names(r))
            if (!is_own_letter(r, name))
                tag += (tag.empty() ? "--" : ", --") + name;
        // The value is shown once, after the last name. It is independent of takes_value: --cut
        // shows "VAL ..." though it takes no value itself, because its numbers are the remaining
        // arguments.
        if (*r.value_shown != '\0')
            tag += std::string(" ") + r.value_shown;
        out += option_list_line(tag, r.text);
    }
    return out;
}

// Lists the spellings a user can type. A long option with a value comes twice, as "--jobs" for a
// value in the next argument and "--jobs=" for one attached; a short letter comes once, with or
// without a value. Unlike the usage list, this one keeps long names of a single letter, so both
// "--h" and "-h" are in it.
std::vector<std::string> option_words()
{
    std::vector<std::string> out;
    for (const option_row& r : rows) {
        for (const std::string& name : long_names(r)) {
            out.push_back("--" + name);
            if (r.takes_value)
                out.push_back("--" + name + "=");
        }
        for (const char* l = r.letters; *l != '\0'; ++l)
            out.push_back(std::string("-") + *l);
    }
    return out;
}
