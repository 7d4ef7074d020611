#pragma once

#include <string>

#include "base/messages.h"
#include "run/run_context.h"

/// Banner, then the option list and the settings report; ends with kind 1.
[[noreturn]] void show_usage(run_context& ctx);
/// The manual page; ends with kind 1.
[[noreturn]] void show_help(messages& m);
/// The banner; ends with kind 1.
[[noreturn]] void show_version(messages& m);

/// The texts themselves, for the manual page generator and the tests.
extern const char version_text[];
extern const char banner_format[];
/// A printf format with "%li" (sample rate), "%i" (sector bytes), "%i" (sectors per second).
extern const char manual_format[];

/// The option list of the usage text: the options of the table, then the notes.
std::string option_list();

/// The manual page exactly as --help prints it.
std::string manual_text();
