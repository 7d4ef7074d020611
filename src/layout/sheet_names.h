#pragma once

// How a cue sheet or TOC names the files it lists.

#include <string>

struct sheet_name {
    std::string name;
    std::string error;  // empty when `name` can be written
};

/// `path` made absolute from `cwd` (itself absolute), with ".", ".." and
/// doubled slashes resolved lexically; symbolic links are not followed.
std::string lexical_absolute(const std::string& path, const std::string& cwd);

/// The name under which the sheet at `sheet` refers to `file`: relative to the
/// sheet's folder when the file lies in it or below, else absolute. Relative
/// paths are taken from `cwd`.
sheet_name sheet_file_name(const std::string& file, const std::string& sheet, const std::string& cwd);
