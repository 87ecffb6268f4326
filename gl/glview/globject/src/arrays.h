// What the mesh and its groups share privately: their arrays from the
// storage service (allocated for n entries, at least one byte, and
// released with the pointer cleared), whether buffer objects are there,
// and the resolution of the geometry transfer method.
#pragma once

#include <cstddef>
#include <cstdint>

#include "globject/meshobject.h"
#include "glviewext/glviewext.h"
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

inline bool HasBufferObjects() {
  return glviewext::glviewext_GL_ARB_vertex_buffer_object && glviewext::glGenBuffersARB != nullptr &&
         glviewext::glBindBufferARB != nullptr && glviewext::glBufferDataARB != nullptr;
}

// The method after its resolution: automatic becomes server arrays with
// buffer objects and no bump mapping, else client arrays; server arrays
// become client arrays without buffer objects or with bump mapping.
inline std::uint32_t ResolvedMethod(std::uint32_t method, bool extension, bool bump) {
  if (method == gtmAutomatic) return extension && !bump ? gtmServerArrays : gtmClientArrays;
  if (method == gtmServerArrays && (!extension || bump)) return gtmClientArrays;
  return method;
}

}  // namespace globject::arrays
