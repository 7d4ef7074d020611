#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "silence/track_plan.h"

/// Geometry of the plot, in SVG user units (pixels).
inline constexpr int plot_width = 1600;
inline constexpr int plot_height = 400;
inline constexpr int plot_left = 60;
inline constexpr int plot_right = 1580;
inline constexpr int plot_top = 40;
inline constexpr int plot_bottom = 360;
/// The value at the top of the log scale: a full-scale square wave.
inline constexpr unsigned plot_value_top = 32768;

/// Where sector `sector` lies: plot_left + (plot_right - plot_left) * sector / sectors.
double plot_x(std::uint64_t sector, std::uint64_t sectors);

/// Where a silence value lies: log(1 + value) from plot_bottom (value 0) up to
/// plot_top (plot_value_top).
double plot_y(unsigned value);

/// A self-contained SVG document of a recording's silence values per sector
/// and the track list drawn from them: sound intervals shaded, the threshold,
/// and a line at each track's start (class "cut") labelled with its number.
std::string silence_plot_svg(const std::vector<std::uint16_t>& values, const track_plan& plan);
