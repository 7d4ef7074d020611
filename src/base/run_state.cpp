/*
 * Gives the shared run record its storage, with the header's defaults.
 */
#include "base/run_state.h"

run_state rs;
