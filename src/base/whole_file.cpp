/*
 * Writes or reads a file in one call, and ends the run through the error routines when a step
 * fails. errno is cleared before the calls and kept across fclose, since the error line takes its
 * system text from it.
 */
#include "base/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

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
    // The file is closed even after a short write, and a failing fclose counts too, as buffered
    // data may be written only then.
    if (std::fclose(f) != 0 || !written) {
        if (!written)
            errno = write_errno;
        error_exit(kind_stream, "writing ", path);
    }
}

std::string read_whole_file(const char* path, std::size_t limit, const char* what)
{
    const std::string reading = "reading " + std::string(what) + " ";
    errno = 0;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        error_exit(kind_stream, reading.c_str(), path);
    std::string text;
    char block[4096];
    std::size_t got = 0;
    // Stops after the block that passes the limit: with limit 5000, a longer file yields at most
    // 8192 bytes.
    while (text.size() <= limit && (got = std::fread(block, 1, sizeof block, f)) > 0)
        text.append(block, got);
    const bool failed = std::ferror(f) != 0;
    const int read_errno = errno;
    std::fclose(f);
    if (failed) {
        errno = read_errno;
        error_exit(kind_stream, reading.c_str(), path);
    }
    if (text.size() > limit) {
        const std::string too_large =
            std::string(what) + " too large (more than " + std::to_string(limit) + " bytes): ";
        content_error(too_large.c_str(), path);
    }
    return text;
}
