// The core's one handle table: the 32-bit handles under which identifier
// elements are known outside the process's memory (data element
// references, plug-ins, files and messages hand them back).
//
// An element takes a handle when it is made and gives it back when it
// ends; a handle is never given out twice while the process runs, so a
// handle kept by a plug-in after its element ended finds nothing. kNoHandle
// (-1) is no element. Lookups check the table and never touch memory that
// the handle might once have named.
//
// Threads: every operation is safe from any thread (a reader-writer lock);
// what the caller does with the element found is the caller's business.
#pragma once

#include "qk/types.h"

namespace qk_expr {

class CIdTreeElem;

inline constexpr qk::DWORD kNoHandle = 0xFFFFFFFFu;

// A new handle for the element; kNoHandle when the handles are exhausted.
qk::DWORD RegisterHandle(CIdTreeElem* elem);
// Forgets the handle; nothing for kNoHandle or an unknown handle.
void ReleaseHandle(qk::DWORD handle);
// The element of a live handle, or null.
CIdTreeElem* HandleToElem(qk::DWORD handle);

}  // namespace qk_expr
