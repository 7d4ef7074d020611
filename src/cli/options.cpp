/*
 * Turns the command line into settings. parse_options keeps a copy of the argument words, lets
 * getopt_long walk argv and hands each code it returns to the action of that option's row, then
 * shares out the words that are not options as inputs, output or cut numbers. The scan state lives
 * in getopt's globals optind, optarg and optopt, so the remaining words can be read only once the
 * scan has reached its end. A last pass settles the settings that follow from others.
 */
#include "cli/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/sample_order.h"
#include "base/settings.h"
#include "cli/option_table.h"

namespace {

[[noreturn]] void parser_error(char** argv, const std::string& short_options)
{
    const char* word = argv[optind - 1];
    // Zero is ruled out first because strchr would find the string's terminator for it. Getopt
    // leaves 0 in optopt for an unknown or ambiguous long name, which thus falls through to the
    // last message.
    if (optopt != 0 && std::strchr(short_options.c_str(), optopt) != nullptr)
        error_exit(kind_usage, word, " requires an argument");
    if (optopt != 0 && std::isprint(static_cast<unsigned char>(optopt))) {
        const char text[2] = {static_cast<char>(optopt), '\0'};
        error_exit(kind_usage, "unknown short option: ", text);
    }
    // A nonzero code that is not a printable character cannot be shown, so the word itself is
    // quoted.
    if (optopt != 0)
        error_exit(kind_usage, word, " requires an argument");
    error_exit(kind_usage, "unknown option: ", word);
}

// The scanner's table of long names, in its order.
std::vector<option> long_options()
{
    const std::span<const option_row> rows = option_rows();
    // The null flag field of each entry makes getopt_long return the code instead of storing it
    // somewhere.
    std::vector<option> table;
    for (const std::size_t row : option_scan_order())
        for (const char* name : rows[row].names)
            if (name != nullptr)
                table.push_back({name, rows[row].takes_value ? required_argument : no_argument, nullptr,
                                 option_code(row)});
    // getopt_long is given no length; it stops at this all-zero entry.
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

void act_on(settings_record& s, int code, char** argv, const std::string& short_options)
{
    // Getopt returns '?' both for an unknown option and for a missing value; parser_error tells
    // them apart by optopt and does not return.
    if (code == '?')
        parser_error(argv, short_options);
    const option_row* row = option_of_code(code);
    if (row == nullptr) {
        char value[16];
        std::snprintf(value, sizeof value, "%i", code);
        error_exit(kind_internal, "can't handle getopt() return val ", value);
    }
    row->act(s, row->takes_value ? optarg : nullptr);
}

// The scanner's argument permutation must not depend on the environment.
class posixly_correct_off {
public:
    posixly_correct_off()
    {
        const char* value = std::getenv("POSIXLY_CORRECT");
        if (value != nullptr) {
            // Copied before unsetenv, which may invalidate the text that getenv points to.
            saved_ = value;
            had_ = true;
            unsetenv("POSIXLY_CORRECT");
        }
    }
    ~posixly_correct_off()
    {
        if (had_)
            setenv("POSIXLY_CORRECT", saved_.c_str(), 1);
    }
    posixly_correct_off(const posixly_correct_off&) = delete;
    posixly_correct_off& operator=(const posixly_correct_off&) = delete;

private:
    std::string saved_;
    // Kept apart from saved_, since a variable that was set to an empty text must be restored too.
    bool had_ = false;
};

// Returns the word of the first --cut, as it stands in argv: the scanner
// moves the words, not the texts they point to.
const char* scan_options(settings_record& s, int argc, char** argv)
{
    const posixly_correct_off guard;
    const std::string short_options = short_option_letters();
    const std::vector<option> longs = long_options();
    const char* cut_word = nullptr;
    // Zero makes glibc's getopt start afresh, and that is when it looks at POSIXLY_CORRECT, so the
    // guard has to exist before the first call.
    optind = 0;
    for (;;) {
        int index = 0;
        const int code = getopt_long(argc, argv, short_options.c_str(), longs.data(), &index);
        if (code == -1)
            return cut_word;
        act_on(s, code, argv, short_options);
        // Only the first one counts: a later --cut does not move the border between inputs and cut
        // numbers.
        if (code == 'c' && cut_word == nullptr)
            cut_word = argv[optind - 1];
    }
}

// Under --join the remaining arguments that stood before --cut on the command
// line are the inputs, those after it the cut numbers.
void take_joined(settings_record& s, const std::vector<char*>& typed, const char* cut_word, int argc, char** argv)
{
    // Finds a word by its pointer, not its text, so a file name typed twice has two different
    // places.
    const auto place = [&](const char* word) {
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (typed[i] == word)
                return i;
        return typed.size();
    };
    // Without --cut the border lies past the end and every remaining word is an input. With "prog
    // a b --cut 0 100 --join" the border is 3: a and b (places 1 and 2) become inputs, 0 and 100
    // (places 4 and 5) cut numbers.
    const std::size_t cut_at = cut_word != nullptr ? place(cut_word) : typed.size();
    // The value argc means that no cut number has been found yet.
    int first_cut = argc;
    for (int i = optind; i < argc; ++i) {
        if (place(argv[i]) < cut_at) {
            // Getopt's permutation keeps the remaining words in their typed order, so inputs come
            // first and the cut numbers form one unbroken run up to argc.
            if (first_cut < argc)
                error_exit(kind_internal, "--join: an input after a cut number", nullptr);
            s.inputs.push_back(argv[i]);
        } else if (first_cut == argc) {
            first_cut = i;
        }
    }
    // Until now a nonzero ncuts only says that cut numbers are expected; the real count replaces
    // it. cutargs points into argv and copies nothing.
    if (s.ncuts != 0) {
        s.ncuts = argc - first_cut;
        s.cutargs = argv + first_cut;
        if (s.ncuts == 0)
            s.ncuts = 1;
    }
}

void take_remaining(settings_record& s, const std::vector<char*>& typed, const char* cut_word, int argc,
                    char** argv)
{
    if (s.join) {
        take_joined(s, typed, cut_word, argc, argv);
        return;
    }
    if (s.ncuts != 0) {
        s.ncuts = argc - optind;
        s.cutargs = argv + optind;
        // --cut alone still counts as one, which validation refuses.
        if (s.ncuts == 0)
            s.ncuts = 1;
        return;
    }
    for (int i = optind; i < argc; ++i) {
        if (s.infile == nullptr)
            s.infile = argv[i];
        else if (s.outfile == nullptr)
            s.outfile = argv[i];
        else
            error_exit(kind_usage, "can not handle ", argv[i]);
    }
}

}  // namespace

void parse_options(int argc, char** argv, settings_record& s)
{
    // The words as typed, before the scanner moves them.
    const std::vector<char*> typed(argv, argv + argc);
    const char* cut_word = scan_options(s, argc, argv);
    take_remaining(s, typed, cut_word, argc, argv);
    // Standard input is a null infile; stdin_named keeps the difference between a typed "-" and no
    // name at all.
    if (s.infile != nullptr && std::strcmp(s.infile, "-") == 0) {
        s.infile = nullptr;
        s.stdin_named = 1;
    }
    if (s.outfile != nullptr && std::strcmp(s.outfile, "-") == 0)
        s.outfile = nullptr;
    // Must precede the next test, which relies on silencecuts being set for these two modes as
    // well.
    if (s.silenceinfo || s.silencetracks)
        s.silencecuts = 1;
    // Overrides whatever output format and byte order the options chose.
    if (s.silencecuts) {
        s.outformat = fmt_raw;
        s.out_little = machine_little ? 1 : 0;
    }
}
