#pragma once

// Whether two names or streams are one file, by device and inode.

#include <sys/types.h>

#include <cstdio>

struct file_identity {
    bool known = false;    // the file could be looked at
    bool regular = false;  // a regular file
    dev_t device = 0;
    ino_t inode = 0;
};

/// The file a name leads to, links followed.
file_identity identity_of(const char* name);
/// The file an open stream reads or writes.
file_identity identity_of(std::FILE* stream);
/// The file an open descriptor stands for.
file_identity identity_of_descriptor(int fd);

/// One regular file: two ends of one pipe or terminal may well be the same
/// and are not counted.
bool same_regular_file(const file_identity& a, const file_identity& b);

template <class A, class B>
bool same_regular_file(const A& a, const B& b)
{
    return same_regular_file(identity_of(a), identity_of(b));
}
