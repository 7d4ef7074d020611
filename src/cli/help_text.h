#pragma once

#include <string>

/// Banner, then the option list and the settings report; ends with kind 1.
[[noreturn]] void show_usage();
/// The manual page; ends with kind 1.
[[noreturn]] void show_help();
/// The banner; ends with kind 1.
[[noreturn]] void show_version();

/// The texts themselves, for the manual page generator and the tests.
extern const char* const version_text;
extern const char* const banner_format;
extern const char* const option_list_text;
/// A printf format with "%li" (sample rate), "%i" (sector bytes), "%i" (sectors per second).
extern const char* const manual_format;

/// The manual page exactly as --help prints it.
std::string manual_text();
