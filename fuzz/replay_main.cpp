// Runs a fuzz target over every file of the given corpus directories (or
// files), so that any build, g++ included, exercises the seed corpus.

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool is_directory(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
    // examined counts as not one.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Absolute names: a target moves into its scratch directory on its first run.
bool collect(const std::string& path, std::vector<std::string>& files)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        std::fprintf(stderr, "replay: no such corpus: %s\n", path.c_str());
        return false;
    }
    const std::string root = resolved;
    if (!is_directory(root)) {
        files.push_back(root);
        return true;
    }
    DIR* d = opendir(root.c_str());
    if (d == nullptr)
        return false;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // Subfolders are passed over, not descended into.
        if (name != "." && name != ".." && !is_directory(root + "/" + name))
            names.push_back(root + "/" + name);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes the replay repeatable within a folder, while the
    // folders keep their command-line order.
    std::sort(names.begin(), names.end());
    files.insert(files.end(), names.begin(), names.end());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        if (!collect(argv[i], files))
            return 1;
    // A corpus folder with no files is collected without error, so this keeps a run over nothing
    // from counting as a pass.
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        // The extra parentheses stop this from being parsed as a function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
        // Flushed before the target runs: an abort discards buffered output, and the last name
        // printed is the input that caused it.
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs passed\n", files.size());
    return 0;
}
