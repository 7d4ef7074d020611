#include "cli/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/durations.h"
#include "base/error.h"
#include "base/sample_order.h"
#include "base/settings.h"
#include "cli/silence_settings.h"

namespace {

const char short_options[] = "hIiOour:Vw:";

// Option codes that carry no character of their own.
enum option_code : int {
    opt_infile = 1,
    opt_outfile = 2,
    opt_iscale = 3,
    opt_fscale = 4,
    opt_startsilence = 5,
    opt_endsilence = 6,
    opt_inwav = 8,
    opt_incdr = 9,
    opt_inraw = 10,
    opt_toraw = 12,
    opt_tocdr = 13,
    opt_towav = 14,
    opt_noswapchannels = 15,
    opt_swapchannels = 16,
    opt_silencethresh = 17,
    opt_silencedelay = 18,
    opt_fadein = 19,
    opt_fadeout = 20,
    opt_cuesheet = 21,
    opt_gaps = 22,
    opt_writecue = 23,
    opt_writetoc = 24,
    opt_name = 25,
    opt_mintrack = 26,
    opt_tracks = 27,
    opt_silenceplot = 28,
    opt_cuecharset = 29,
    opt_minsound = 30,
};

const option long_options[] = {
    {"h", no_argument, &settings.usage, 'u'},
    {"u", no_argument, &settings.usage, 'u'},
    {"usage", no_argument, &settings.usage, 'u'},
    {"help", no_argument, &settings.help, 'H'},
    {"tocdr", no_argument, nullptr, opt_tocdr},
    {"towav", no_argument, nullptr, opt_towav},
    {"toraw", no_argument, nullptr, opt_toraw},
    {"inraw", no_argument, nullptr, opt_inraw},
    {"inwav", no_argument, nullptr, opt_inwav},
    {"incdr", no_argument, nullptr, opt_incdr},
    {"monostereo", no_argument, &settings.monostereo, 1},
    {"inbig", no_argument, nullptr, 'I'},
    {"I", no_argument, nullptr, 'I'},
    {"inlittle", no_argument, nullptr, 'i'},
    {"i", no_argument, nullptr, 'i'},
    {"outbig", no_argument, nullptr, 'O'},
    {"O", no_argument, nullptr, 'O'},
    {"outlittle", no_argument, nullptr, 'o'},
    {"o", no_argument, nullptr, 'o'},
    {"swapchannels", no_argument, nullptr, opt_swapchannels},
    {"noswapchannels", no_argument, nullptr, opt_noswapchannels},
    {"infile", required_argument, nullptr, opt_infile},
    {"outfile", required_argument, nullptr, opt_outfile},
    {"iscale", required_argument, nullptr, opt_iscale},
    {"fscale", required_argument, nullptr, opt_fscale},
    {"cut", no_argument, nullptr, 'c'},
    {"startsilence", required_argument, nullptr, opt_startsilence},
    {"ss", required_argument, nullptr, opt_startsilence},
    {"endsilence", required_argument, nullptr, opt_endsilence},
    {"es", required_argument, nullptr, opt_endsilence},
    {"silencecuts", no_argument, &settings.silencecuts, 1},
    {"silenceinfo", no_argument, &settings.silenceinfo, 1},
    {"silencethresh", required_argument, nullptr, opt_silencethresh},
    {"silencedelay", required_argument, nullptr, opt_silencedelay},
    {"fadein", required_argument, nullptr, opt_fadein},
    {"fadeout", required_argument, nullptr, opt_fadeout},
    {"quiet", no_argument, &settings.quiet, 1},
    {"version", no_argument, nullptr, 'V'},
    {"verbose", no_argument, &settings.verbose, 1},
    {"noconvert", no_argument, &settings.noconvert, 1},
    {"cuesheet", required_argument, nullptr, opt_cuesheet},
    {"cuecharset", required_argument, nullptr, opt_cuecharset},
    {"gaps", required_argument, nullptr, opt_gaps},
    {"writecue", required_argument, nullptr, opt_writecue},
    {"writetoc", required_argument, nullptr, opt_writetoc},
    {"name", required_argument, nullptr, opt_name},
    {"noclobber", no_argument, &settings.noclobber, 1},
    {"silencetracks", no_argument, &settings.silencetracks, 1},
    {"mintrack", required_argument, nullptr, opt_mintrack},
    {"tracks", required_argument, nullptr, opt_tracks},
    {"silenceplot", required_argument, nullptr, opt_silenceplot},
    {"minsound", required_argument, nullptr, opt_minsound},
    {nullptr, 0, nullptr, 0},
};

void read_iscale(const char* arg)
{
    long value = 0;
    // The range check of validation catches a number too large for 64 bits:
    // the conversion then saturates.
    if (std::sscanf(arg, "%li", &value) != 1)
        error_exit(kind_usage, "with number (syntax): ", arg);
    settings.iscale = value;
}

void read_fscale(const char* arg)
{
    float value = 0;
    int end = 0;
    // Blanks may stand around the number, nothing else: "0,5" is not 0.
    if (std::sscanf(arg, "%f %n", &value, &end) != 1 || arg[end] != '\0')
        error_exit(kind_usage, "with floating point number (syntax): ", arg);
    settings.fscale = value;
}

void read_gaps(const char* arg)
{
    if (std::strcmp(arg, "append") == 0)
        settings.gaps = gap_mode::append;
    else if (std::strcmp(arg, "prepend") == 0)
        settings.gaps = gap_mode::prepend;
    else if (std::strcmp(arg, "middle") == 0)
        settings.gaps = gap_mode::middle;
    else
        error_exit(kind_usage, "--gaps takes append, prepend or middle, not ", arg);
}

void read_tracks(const char* arg)
{
    long value = 0;
    int end = 0;
    // Scanning saturates a number beyond a long: that one is refused too.
    errno = 0;
    if (std::sscanf(arg, "%li %n", &value, &end) != 1 || arg[end] != '\0' || value < 1 || errno == ERANGE)
        error_exit(kind_usage, "--tracks takes a number of tracks, 1 or more, not ", arg);
    settings.tracks = value;
}

[[noreturn]] void parser_error(char** argv)
{
    const char* word = argv[optind - 1];
    if (optopt != 0 && std::strchr(short_options, optopt) != nullptr)
        error_exit(kind_usage, word, " requires an argument");
    if (optopt != 0 && std::isprint(static_cast<unsigned char>(optopt))) {
        const char text[2] = {static_cast<char>(optopt), '\0'};
        error_exit(kind_usage, "unknown short option: ", text);
    }
    if (optopt != 0)
        error_exit(kind_usage, word, " requires an argument");
    error_exit(kind_usage, "unknown option: ", word);
}

void act_on(int code, char** argv)
{
    switch (code) {
    case 0:
        break;
    case 'h':
    case 'u':
        settings.usage = 1;
        break;
    case opt_infile:
    case 'r':
        settings.infile = optarg;
        break;
    case opt_outfile:
    case 'w':
        settings.outfile = optarg;
        break;
    case opt_iscale:
        read_iscale(optarg);
        break;
    case opt_fscale:
        read_fscale(optarg);
        break;
    case opt_startsilence:
        settings.startsilence = parse_nonnegative_duration(optarg, negative_silence);
        break;
    case opt_endsilence:
        settings.endsilence = parse_nonnegative_duration(optarg, negative_silence);
        break;
    case opt_inwav:
        settings.informat_set = 1;
        settings.informat = fmt_wav;
        settings.in_little = 1;
        break;
    case opt_incdr:
        settings.informat_set = 1;
        settings.informat = fmt_cdr;
        settings.in_little = 0;
        break;
    case opt_inraw:
        settings.informat_set = 1;
        settings.informat = fmt_raw;
        settings.in_little = 0;
        break;
    case opt_toraw:
        settings.outformat = fmt_raw;
        settings.out_little = 0;
        break;
    case opt_tocdr:
        settings.outformat = fmt_cdr;
        settings.out_little = 0;
        break;
    case opt_towav:
        settings.outformat = fmt_wav;
        settings.out_little = 1;
        break;
    case opt_noswapchannels:
        settings.swapchannels = 0;
        break;
    case opt_swapchannels:
        settings.swapchannels = 1;
        break;
    case opt_silencethresh:
        read_silence_threshold(optarg);
        break;
    case opt_silencedelay:
        settings.silencedelay = parse_duration(optarg) / sector_bytes;
        break;
    case opt_fadein:
        settings.fadein = parse_nonnegative_duration(optarg, negative_fade);
        break;
    case opt_fadeout:
        settings.fadeout = parse_nonnegative_duration(optarg, negative_fade);
        break;
    case opt_cuesheet:
        settings.cuesheet = optarg;
        break;
    case opt_cuecharset:
        settings.cuecharset = optarg;
        break;
    case opt_gaps:
        read_gaps(optarg);
        break;
    case opt_writecue:
        settings.writecue = optarg;
        break;
    case opt_writetoc:
        settings.writetoc = optarg;
        break;
    case opt_name:
        settings.name = optarg;
        break;
    case opt_mintrack:
        settings.mintrack = parse_nonnegative_duration(optarg, negative_track);
        settings.mintrack_given = 1;
        break;
    case opt_tracks:
        read_tracks(optarg);
        break;
    case opt_minsound:
        settings.minsound = parse_nonnegative_duration(optarg, negative_sound);
        settings.minsound_given = 1;
        break;
    case opt_silenceplot:
        settings.silenceplot = optarg;
        break;
    case 'I':
        settings.informat_set = 1;
        settings.in_little = 0;
        if (settings.informat == fmt_wav)
            error_exit(kind_usage, "can't read wav in big endian", nullptr);
        break;
    case 'O':
        settings.out_little = 0;
        if (settings.outformat == fmt_wav)
            error_exit(kind_usage, "must write wav in little endian", nullptr);
        break;
    case 'i':
        settings.informat_set = 1;
        settings.in_little = 1;
        if (settings.informat == fmt_cdr)
            error_exit(kind_usage, "can't read cdr in little endian", nullptr);
        break;
    case 'o':
        settings.out_little = 1;
        if (settings.outformat == fmt_cdr)
            error_exit(kind_usage, "must write cdr in big endian", nullptr);
        break;
    case 'V':
        settings.version = 1;
        break;
    case 'c':
        settings.ncuts = 1;
        break;
    case '?':
        parser_error(argv);
    default: {
        char value[16];
        std::snprintf(value, sizeof value, "%i", code);
        error_exit(kind_internal, "can't handle getopt() return val ", value);
    }
    }
}

// The scanner's argument permutation must not depend on the environment.
class posixly_correct_off {
public:
    posixly_correct_off()
    {
        const char* value = std::getenv("POSIXLY_CORRECT");
        if (value != nullptr) {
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
    bool had_ = false;
};

void scan_options(int argc, char** argv)
{
    const posixly_correct_off guard;
    optind = 0;
    for (;;) {
        int index = 0;
        const int code = getopt_long(argc, argv, short_options, long_options, &index);
        if (code == -1)
            break;
        act_on(code, argv);
    }
}

void take_remaining(int argc, char** argv)
{
    if (settings.ncuts != 0) {
        settings.ncuts = argc - optind;
        settings.cutargs = argv + optind;
        // --cut alone still counts as one, which validation refuses.
        if (settings.ncuts == 0)
            settings.ncuts = 1;
        return;
    }
    for (int i = optind; i < argc; ++i) {
        if (settings.infile == nullptr)
            settings.infile = argv[i];
        else if (settings.outfile == nullptr)
            settings.outfile = argv[i];
        else
            error_exit(kind_usage, "can not handle ", argv[i]);
    }
}

}  // namespace

void parse_options(int argc, char** argv)
{
    scan_options(argc, argv);
    take_remaining(argc, argv);
    if (settings.infile != nullptr && std::strcmp(settings.infile, "-") == 0) {
        settings.infile = nullptr;
        settings.stdin_named = 1;
    }
    if (settings.outfile != nullptr && std::strcmp(settings.outfile, "-") == 0)
        settings.outfile = nullptr;
    if (settings.silenceinfo || settings.silencetracks)
        settings.silencecuts = 1;
    if (settings.silencecuts) {
        settings.outformat = fmt_raw;
        settings.out_little = machine_little ? 1 : 0;
    }
}
