#pragma once

/// Fills `settings` from the command line; every error ends the program.
void parse_options(int argc, char** argv);
