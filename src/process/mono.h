#pragma once

#include "base/records.h"

/// Replaces both samples of every frame with their mean (host order).
void to_mono_and_back(unsigned char* samples, process_info& pinfo);
