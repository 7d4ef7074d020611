#pragma once

#include "process/process_info.h"

/// Replaces both samples of every frame with their mean (host order).
void to_mono_and_back(unsigned char* samples, process_info& pinfo);
