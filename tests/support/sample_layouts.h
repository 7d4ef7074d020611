#pragma once

#include <string>
#include <vector>

/// One of the four sample layouts, with the options that select it for input
/// and for output.
struct layout {
    const char* name;
    std::vector<std::string> in_args;
    std::vector<std::string> out_args;
    bool little;
    bool wav;
    bool cdr;
};

inline const layout layouts[] = {
    {"wav", {"--inwav"}, {"--towav"}, true, true, false},
    {"cdr", {"--incdr"}, {"--tocdr"}, false, false, true},
    {"raw big", {"--inraw"}, {"--toraw"}, false, false, false},
    {"raw little", {"--inraw", "-i"}, {"--toraw", "-o"}, true, false, false},
};
