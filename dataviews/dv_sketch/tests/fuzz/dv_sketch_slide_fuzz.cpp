// Fuzz target: slides of the CAD program. The bytes are read by OpenSLD
// as they are and, when they hold a header, once more in the other byte
// order (the header's test number turned); nothing crashes, no point list
// passes its limit, and a slide that was read makes the native round trip.
#include <cstring>

#include "dv_sketch/draw_obj.h"
#include "sketch_fuzz.h"

namespace {

constexpr std::size_t kHeaderSize = 31, kTestNumberPos = 29;

void ReadSlide(const std::uint8_t* data, std::size_t size) {
  sketch_fuzz::Drawing d;
  vstream::CMemoryStream in;
  in.Init(data, static_cast<std::uint32_t>(size));
  if (!d.picture->OpenSLD(&in)) return;
  for (vlist::CBListElem* e = d.picture->Objects.first; e != nullptr; e = e->next) {
    auto* o = static_cast<draw_obj::CDrawingObject*>(e);
    if (o->Kind == draw_obj::kPolyline || o->Kind == draw_obj::kPolygon)
      QK_FUZZ_CHECK(static_cast<draw_obj::CPointListObject*>(o)->Points.size() <= draw_obj::kMaxPoints);
  }
  sketch_fuzz::RoundTrip(*d.picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sketch_fuzz::StartViews();
  ReadSlide(data, size);
  if (size < kHeaderSize) return 0;
  std::vector<std::uint8_t> turned(data, data + size);
  const bool inOrder = turned[kTestNumberPos] == 0x34 && turned[kTestNumberPos + 1] == 0x12;
  turned[kTestNumberPos] = inOrder ? 0x12 : 0x34;
  turned[kTestNumberPos + 1] = inOrder ? 0x34 : 0x12;
  ReadSlide(turned.data(), turned.size());
  return 0;
}
