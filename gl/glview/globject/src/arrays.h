// The mesh's arrays from the storage service: allocated for n entries
// (at least one byte) and released with the pointer cleared.
#pragma once

#include <cstddef>

#include "rtbase/storage.h"

namespace globject::arrays {

template <class T>
void Release(T*& array) {
  if (array != nullptr) rtbase::StorageFree(array);
  array = nullptr;
}

template <class T>
T* Allocate(std::size_t n) {
  T* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(T) * (n == 0 ? 1 : n));
  return p;
}

}  // namespace globject::arrays
