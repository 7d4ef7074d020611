/*
 * Prints the banner, the usage text or the manual line through msg, then ends by way of error_exit
 * with kind_info.
 */
#include "cli/help_text.h"

#include "cli/error.h"
#include "cli/settings_report.h"

const char* const version_text = "tracksaw version " TRACKSAW_VERSION;
// The first %s is padded to 65 columns, so that the parenthesis after a shorter version text
// always starts in the same column.
const char* const banner_format =
    "tracksaw [OPTIONS] [INPUTFILE [OUTPUTFILE]]\n"
    "tracksaw [OPTIONS] --cut -- CUTNUMBER CUTNUMBER [CUTNUMBER...]\n"
    "%-65s(%s)\n\n"
    "Convert a wav file to one or more cdr files which can be written on CD.\n"
    "Reads stdin, writes stdout. See --help for more information.\n\n";
const char* const option_list_text = "";
const char* const manual_format = "manual %li %i %i\n";

void print_banner()
{
    msg(banner_format, version_text, "GNU getopt()");
}

void show_usage()
{
    print_banner();
    // Passed as an argument, not as the format, so a percent sign in the list prints as it is.
    msg("%s", option_list_text);
    print_settings();
    error_exit(kind_info, nullptr, nullptr);
}

void show_help()
{
    // The L matters: the format's %li reads a long, the other two an int.
    msg(manual_format, 44100L, 2352, 75);
    error_exit(kind_info, nullptr, nullptr);
}

void show_version()
{
    print_banner();
    error_exit(kind_info, nullptr, nullptr);
}
