/*
 * Looks up the device and inode behind a name, stream or descriptor and compares two such records.
 * A failed lookup gives a record with known false, which matches nothing, not even another failed
 * one.
 */
#include "base/file_identity.h"

#include <sys/stat.h>

namespace {

file_identity of_stat(int result, const struct stat& st)
{
    if (result != 0)
        return {};
    return {true, S_ISREG(st.st_mode), st.st_dev, st.st_ino};
}

}  // namespace

file_identity identity_of(const char* name)
{
    struct stat st {};
    return of_stat(stat(name, &st), st);
}

file_identity identity_of(std::FILE* stream)
{
    return identity_of_descriptor(fileno(stream));
}

file_identity identity_of_descriptor(int fd)
{
    struct stat st {};
    return of_stat(fstat(fd, &st), st);
}

bool same_regular_file(const file_identity& a, const file_identity& b)
{
    return a.known && b.known && a.regular && b.regular && a.device == b.device && a.inode == b.inode;
}
