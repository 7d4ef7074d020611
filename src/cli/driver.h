#pragma once

/// The whole program: parse, choose the message stream, validate, report, run.
/// Returns the exit status; safe to call again in the same process.
int tracksaw_main(int argc, char** argv);

/// Sets the message stream: standard output when the audio goes to a file,
/// standard error when it goes to standard output, the bit bucket under --quiet.
void choose_msg_stream();

/// 1 when the host stores integers least significant byte first, else 0.
int host_is_little();

/// Puts the null device on any of the standard descriptors that is closed, so
/// that no file opened later takes its number. Remembers which were closed.
void occupy_closed_std_streams();
