// The shader cache: shader objects by shader id, with a reference count
// per id. The cache only counts references; the shaders themselves belong
// to their owners and are never touched or ended here.
//
// Ownership: the entries belong to the cache (storage service); the
// shader pointers do not. Threads: none of its own; a cache is used on
// the thread that owns the rendering context. Errors: none; adding an id
// that is already cached is a programming error of the caller (the tree
// refuses equal keys), so callers ask GetPShader first.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/tree.h"

namespace glview {

// The id of an entry that was never given one.
inline constexpr std::uint32_t kNoShaderId = 0xFFFFFFFFu;

class CShaderTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;

  void* Shader = nullptr;
  std::uint32_t ShaderId = kNoShaderId;
  std::int32_t RefCount = 0;
};

class CShaderManager : public vtree::CAVLTree {
 public:
  // The cached shader of the id with one more reference, or null.
  virtual void* GetPShader(std::uint32_t id);
  // Gives one reference of the id back; true when that was the last one
  // and the entry is gone, false also when the id is not cached.
  virtual qk::BOOLEAN ForgetPShader(std::uint32_t id);
  // Caches the shader under the id with one reference.
  virtual void AddPShader(void* shader, std::uint32_t id);
  // Gives one reference back and nulls the variable; true when the entry
  // was deleted. A null variable does nothing.
  virtual qk::BOOLEAN DisposeElement(CShaderTreeElem** elem);
  // Deletes every entry.
  virtual void DisposeData();
};

}  // namespace glview
