// What the hand-over of objects to a child process needs of the mappings.
#pragma once

#include <string>
#include <vector>

#include "w32/handle.h"
#include "w32/process.h"

namespace w32::detail {

// The descriptor of a writable memory or file mapping; -1 for anything else.
int MappingDescriptor(HANDLE mapping);
// A mapping handle owning a descriptor that a parent handed over (made
// close-on-exec); null when it is not a regular, non-empty memory file.
HANDLE AdoptMapping(int fd);

// The first descriptor number that passed objects get in a child.
inline constexpr int kFirstPassedDescriptor = 3;
// CreateProcessArgv, with the descriptors `passed` handed to the child as
// kFirstPassedDescriptor, kFirstPassedDescriptor + 1, ... They must not be
// numbers below kFirstPassedDescriptor + passed.size().
BOOL SpawnArgv(const std::vector<std::string>& argv, const char* currentDirectory,
               const std::vector<std::string>* environment, const STARTUPINFOW* startup,
               const std::vector<int>& passed, PROCESS_INFORMATION* info);

}  // namespace w32::detail
