#pragma once

#include "base/settings.h"

/// Fills `s` from the command line; every error ends the program.
void parse_options(int argc, char** argv, settings_record& s);
