// What the drawing tests share about objects and files: biased coordinates
// from plain ones, objects held until their Dispose, whole files as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"

namespace sketch_test {

constexpr std::uint32_t B(std::int64_t v) { return static_cast<std::uint32_t>(draw_pro::kBias + v); }

struct Disposer {
  void operator()(draw_obj::CDrawingObject* o) const { o->Dispose(); }
};
using Owned = std::unique_ptr<draw_obj::CDrawingObject, Disposer>;

template <class T = draw_obj::CDrawingObject>
T* Make(Owned& holder, std::uint8_t kind) {
  holder.reset(draw_obj::CreateObject(kind));
  return static_cast<T*>(holder.get());
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace sketch_test
