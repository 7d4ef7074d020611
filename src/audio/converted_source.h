#pragma once

#include <memory>

#include "audio/input_source.h"
#include "convert/pcm_layout.h"

/// A source of CD audio converted on the way from `samples` of `layout`, which
/// the converter takes; its own reads take a few converter blocks at a time.
std::unique_ptr<input_source> convert_to_cd_audio(std::unique_ptr<input_source> samples, const pcm_layout& layout);
