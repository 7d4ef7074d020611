#include "base/whole_file.h"

#include <cerrno>
#include <cstdio>

#include "base/error.h"

void write_whole_file(const char* path, std::string_view data, bool exclusive)
{
    errno = 0;
    // "x": a file that appeared since the run's checks is not overwritten either.
    std::FILE* f = std::fopen(path, exclusive ? "wbx" : "wb");
    if (f == nullptr)
        error_exit(kind_stream, "opening file ", path);
    errno = 0;
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    const int write_errno = errno;
    if (std::fclose(f) != 0 || !written) {
        if (!written)
            errno = write_errno;
        error_exit(kind_stream, "writing ", path);
    }
}
