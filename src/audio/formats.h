#pragma once

/// Bytes before the samples: wav 44, cdr and raw 0, anything else -1.
long header_size(int format);
