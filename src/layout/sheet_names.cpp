/*
 * Works out the name a sheet gives a listed file by comparing absolute paths as plain text,
 * without asking the file system.
 */
#include "layout/sheet_names.h"

#include <cstddef>
#include <vector>

#include "layout/track_layout.h"

std::string lexical_absolute(const std::string& path, const std::string& cwd)
{
    const std::string whole = !path.empty() && path[0] == '/' ? path : cwd + "/" + path;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos)
            end = whole.size();
        const std::string part = whole.substr(at, end - at);
        // A ".." at the root has nothing to remove and is dropped. From "/home/user",
        // "../music/./a.wav" becomes "/home/music/a.wav".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

sheet_name sheet_file_name(const std::string& file, const std::string& sheet, const std::string& cwd)
{
    const std::string target = lexical_absolute(file, cwd);
    std::string folder = lexical_absolute(sheet, cwd);
    folder.erase(folder.rfind('/') + 1);  // keeps the slash: "/" for the root
    sheet_name n;
    // The slash at the folder's end keeps "/cds/x/" from matching "/cds/xy/01.wav", which stays
    // absolute, while "/cds/x/t/01.wav" becomes "t/01.wav". The size test keeps the name from
    // coming out empty when both are "/".
    n.name = target.compare(0, folder.size(), folder) == 0 && target.size() > folder.size()
                 ? target.substr(folder.size())
                 : target;
    n.error = unwritable_name(n.name);
    return n;
}
