#pragma once

// Names of track files from a template: %n the track number in two digits at least,
// %t its title, %p its performer, %% a percent sign.

#include <string>
#include <string_view>

/// Why the template cannot be used (an unknown escape, a lone % at the end,
/// no %n when `many_tracks`, nothing at all), or empty.
std::string check_name_template(std::string_view name_template, bool many_tracks);

/// Why a template that ends in the extension of one output format (.wav,
/// .cdr, .raw) cannot name tracks in `outformat` (a format code), or empty.
std::string check_name_format(std::string_view name_template, int outformat);

/// The name of track `number` (0 or more) by a checked template. In a title
/// or performer, '/', control characters, what FAT and NTFS refuse
/// (\ : * ? " < > |) and the bidirectional controls become '_', and a value
/// of only dots is "_". In the name, components left empty are dropped and
/// blanks at their ends and before an extension trimmed (one that this makes
/// ".." is "_"); it is absolute only when the template starts with '/'.
std::string track_file_name(std::string_view name_template, int number, std::string_view title,
                            std::string_view performer);
