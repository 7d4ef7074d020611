#pragma once

// Which file a name or a descriptor stands for, so that two names (a link, a
// linked folder, a redirection) of one file are told to be one.

#include <sys/types.h>

#include <string>

struct file_key {
    bool known = false;  // false: nothing to compare (not a regular file or block device, no folder)
    bool regular = false;  // an existing regular file
    bool stream = false;   // a pipe or socket: dev and ino name it for same_stream alone
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;  // empty: the file (dev, ino); else the name not yet there in folder (dev, ino)
};

bool same_file(const file_key& a, const file_key& b);

/// One pipe or socket: two outputs that write into it mix their bytes.
bool same_stream(const file_key& a, const file_key& b);

/// One existing regular file: two ends of one pipe or terminal may well be
/// the same, and a device written is no file a run read.
bool same_regular_file(const file_key& a, const file_key& b);

/// The file that opening `path` reads or writes now: an existing regular
/// file or block device by device and inode, links followed; a name not yet
/// there by its folder's device and inode and its last component, a dangling
/// link by where it points.
file_key file_key_of(const std::string& path);

/// Why opening `path` to write it must fail (ENOENT, ENOTDIR) because its
/// folder is not there, or 0: nothing of the name there, not even a link.
int missing_folder(const std::string& path);

/// The file behind an open descriptor, when it is a regular file or block device.
file_key file_key_of_descriptor(int fd);
