// File handle objects, shared by the file and memory-mapping code.
#pragma once

#include <memory>
#include <string>

#include "w32/file.h"

namespace w32 {

class FileObject : public KernelObject {
 public:
  ~FileObject() override;
  int fd = -1;
  int lockFd = -1;  // descriptor holding the share-mode locks when fd cannot
  DWORD access = 0;
  bool canRead = false, canWrite = false;
  bool writeThrough = false;
  bool deleteOnClose = false;
  bool pipe = false;  // an end of an anonymous pipe
  bool portDevice = false;  // the port device (device.cpp)
  std::string path;  // native UTF-8
};

// The file object of a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> ReferenceFile(HANDLE h);

// Win32 error of the current errno.
DWORD LastErrnoAsWin32();

// Gives an open file the machine store's group (registry.cpp); false when
// that group does not exist or this process may not give it.
bool GiveMachineStoreGroup(int fd);

}  // namespace w32
