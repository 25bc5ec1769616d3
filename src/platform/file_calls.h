// The system calls through which files are written. They are the system's own; a test swaps them
// to make a step fail (a full disk, a refused permission, a read-only file system).
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace xuanshu {

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The system's calls.
FileCalls SystemFileCalls();

// The calls every write uses; SystemFileCalls() unless a test set others.
FileCalls& ActiveFileCalls();

}  // namespace xuanshu
