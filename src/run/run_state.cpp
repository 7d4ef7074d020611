/*
 * Defines the two objects that hold state for the whole program.
 */
#include "run/run_state.h"

run_state rs;
std_stream_state std_streams;
