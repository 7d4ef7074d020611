#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

/// The names in `folder`, sorted, without "." and ".."; none when it cannot be read.
inline std::vector<std::string> folder_files(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
