// Objects that containers end are allocated from the storage service and
// constructed in place; a container ends them (a tree through their virtual
// Done) and releases the storage with rtbase::StorageFree, running no
// destructor. StorageNew is the matching way to make such an object.
#pragma once

#include <new>
#include <utility>

#include "rtbase/storage.h"

namespace utilkit {

template <class T, class... Args>
T* StorageNew(Args&&... args) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(T));
  return new (p) T(std::forward<Args>(args)...);
}

}  // namespace utilkit
