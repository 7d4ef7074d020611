#include "audio/file_identity.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace {

// The system's own limit on links followed in one name.
constexpr int most_links = 40;

// Pipes and terminals are left out: an input and an output may well be two
// ends of one. A pipe or socket is still told by its inode, for outputs.
file_key of_stat(const struct stat& st)
{
    file_key k;
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
        k.known = true;
        k.regular = S_ISREG(st.st_mode);
        k.dev = st.st_dev;
        k.ino = st.st_ino;
    } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        k.stream = true;
        k.dev = st.st_dev;
        k.ino = st.st_ino;
    }
    return k;
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_component(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a link points, relative to the folder it lies in.
bool link_target(const std::string& link, std::string& target)
{
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return false;
    const std::string to(buffer.data(), static_cast<std::size_t>(n));
    target = to.front() == '/' ? to : folder_of(link) + "/" + to;
    return true;
}

}  // namespace

bool same_regular_file(const file_key& a, const file_key& b)
{
    return a.regular && b.regular && same_file(a, b);
}

bool same_stream(const file_key& a, const file_key& b)
{
    return a.stream && b.stream && a.dev == b.dev && a.ino == b.ino;
}

bool same_file(const file_key& a, const file_key& b)
{
    return a.known && b.known && a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

file_key file_key_of(const std::string& path)
{
    std::string at = path;
    for (int links = 0; links <= most_links; ++links) {
        struct stat st {};
        if (stat(at.c_str(), &st) == 0)
            return of_stat(st);
        // Not there, or a link to nothing: opening it for writing makes the file it points at.
        if (lstat(at.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode) || !link_target(at, at))
                return {};
            continue;
        }
        const std::string name = last_component(at);
        struct stat folder {};
        if (name.empty() || name == "." || name == ".." || stat(folder_of(at).c_str(), &folder) != 0 ||
            !S_ISDIR(folder.st_mode))
            return {};
        file_key k;
        k.known = true;
        k.dev = folder.st_dev;
        k.ino = folder.st_ino;
        k.name = name;
        return k;
    }
    return {};
}

int missing_folder(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0)
        return 0;
    if (errno == ENOTDIR)
        return ENOTDIR;
    if (errno != ENOENT)
        return 0;
    if (stat(folder_of(path).c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? errno : 0;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

file_key file_key_of_descriptor(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return {};
    return of_stat(st);
}
