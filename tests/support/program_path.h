#pragma once

#include <string>

#include "support/cli_run.h"

/// The full path of a program found on PATH, or "" (run_cli's prefix is
/// executed as given, without a PATH search).
inline std::string program_path(const std::string& name)
{
    std::string path;
    if (run_shell("command -v " + name + " 2>/dev/null", &path) != 0)
        return "";
    while (!path.empty() && path.back() == '\n')
        path.pop_back();
    return path;
}
