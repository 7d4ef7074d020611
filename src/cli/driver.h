#pragma once

/// The whole program: parse, choose the message stream, validate, report, run.
/// Returns the exit status; safe to call again in the same process.
int tracksaw_main(int argc, char** argv);

/// Puts the null device on any of the standard descriptors that is closed, so
/// that no file opened later takes its number.
void occupy_closed_std_streams();
