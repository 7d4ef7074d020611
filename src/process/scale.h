#pragma once

#include "process/process_info.h"

/// Scales by iscale percent, converting from in_little to out_little order.
void scale_int(unsigned char* samples, process_info& pinfo);
/// Scales by fscale, converting from in_little to out_little order.
void scale_float(unsigned char* samples, process_info& pinfo);
