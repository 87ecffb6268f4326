// Kernel objects handed to one child process: events whose state lives in
// anonymous shared memory, memory mappings, and the start of a child that
// receives exactly a given list of them (as Win32's explicit handle list of
// a process start), with the child's way to take them from the values its
// argument names.
//
// Every descriptor of this layer is close-on-exec: a child started here
// holds its standard three descriptors and the listed objects, nothing
// else. Errors: null or FALSE with the last error (ERROR_INVALID_HANDLE for
// an object that cannot be handed over, ERROR_NOT_ENOUGH_MEMORY, and the
// errors of CreateProcessArgv).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "w32/handle.h"
#include "w32/process.h"

namespace w32 {

// An unnamed event that can be handed to a child process; waits and
// SetEvent/ResetEvent in either process see the same state.
HANDLE CreateInheritableEvent(BOOL manualReset, BOOL initialState);

// The value under which the child takes the object at `index` of the list
// given to CreateProcessWithHandles: fixed by the index, so that the
// caller can put it into the child's arguments before the start.
DWORD PassedHandleValue(std::size_t index);

// Starts argv (as CreateProcessArgv, without a shell) handing over the
// events of CreateInheritableEvent and the memory mappings of
// CreateFileMappingW(INVALID_HANDLE_VALUE, ...) listed in `handles`, each
// under PassedHandleValue(its index).
BOOL CreateProcessWithHandles(const std::vector<std::string>& argv, const std::vector<HANDLE>& handles,
                              PROCESS_INFORMATION* info);

// In the child: a handle to the event or mapping that its parent handed
// over under `value`; null with ERROR_INVALID_HANDLE when no such object
// was handed over under it. Each value can be taken once.
HANDLE TakeInheritedHandle(DWORD value);

}  // namespace w32
