// Fuzz target: native drawing images through an edit and both formats the
// view saves. A drawing that opens from the bytes is edited as a user does
// it (everything grouped, the group moved across the origin, the group
// split again) and saved as a native image and as a draw instrument
// drawing. The native image reopens: every figure whose place a fraction
// of the paper holds to the unit stands where the edit put it, and writing
// the reopened drawing gives the same image. The draw instrument drawing,
// where the view writes one, ends with its end mark.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "sketch_fuzz.h"

namespace {

using draw_obj::CDrawingObject;

constexpr std::uint32_t kVdrEndMark = 0xFEAA00F0;
// Places and sizes whose fractions of a paper of this size or less keep
// every unit in a float.
constexpr std::int64_t kExactRange = std::int64_t{1} << 21;

std::vector<CDrawingObject*> Figures(dv_sketch::CPicture& p) {
  std::vector<CDrawingObject*> out;
  for (vlist::CBListElem* e = p.Objects.first; e != nullptr; e = e->next) out.push_back(static_cast<CDrawingObject*>(e));
  return out;
}

// Everything grouped, moved by (dx, dy) and split: the figures stay in the
// drawing in their order.
void MoveEverything(dv_sketch::CPicture& p, std::int32_t dx, std::int32_t dy) {
  const std::vector<CDrawingObject*> figures = Figures(p);
  if (figures.empty()) return;
  const auto d = p.Dimension();
  const auto w = static_cast<std::uint32_t>(d.x), h = static_cast<std::uint32_t>(d.y);
  auto* g = static_cast<draw_obj::CGroupObject*>(draw_obj::CreateObject(draw_obj::kGroup));
  QK_FUZZ_CHECK(g != nullptr);
  p.Objects.Reset();
  for (CDrawingObject* o : figures) g->AddMember(o, w, h);
  g->Move(static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy));
  g->Ungroup(w, h);
  g->Dispose();
  for (CDrawingObject* o : figures) p.AppendObject(o);
}

struct TBox {
  std::int64_t x, y, w, h;
  bool operator==(const TBox&) const = default;
};

TBox BoxOf(const CDrawingObject& o) {
  return {std::int64_t{o.X} - draw_pro::kBias, std::int64_t{o.Y} - draw_pro::kBias, o.Width, o.Height};
}

// A point list without points has no place of its own to keep.
bool Placed(const CDrawingObject& o) {
  const auto* l = dynamic_cast<const draw_obj::CPointListObject*>(&o);
  return l == nullptr || l->PointCount != 0;
}

bool Exact(const TBox& b, const dv_sketch::CPicture& p) {
  const auto d = p.Dimension();
  const auto in = [](std::int64_t v) { return v > -kExactRange && v < kExactRange; };
  return in(b.x) && in(b.y) && in(b.x + b.w) && in(b.y + b.h) && d.x > 0 && d.y > 0 && in(d.x) && in(d.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sketch_fuzz::StartViews();
  sketch_fuzz::Drawing first;
  vstream::CMemoryStream in;
  in.Init(data, static_cast<std::uint32_t>(size));
  if (!first.picture->OpenDoc(&in)) return 0;
  dv_sketch::CPicture& p = *first.picture;
  // Every figure's fractions taken anew, as any edit of it takes them: a
  // figure whose record keeps its centre and half size (an ellipse, an
  // arc) has an even size from here on.
  const auto d = p.Dimension();
  for (CDrawingObject* o : Figures(p)) {
    o->UpdateRelative(static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
    o->ApplyRelative(static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
  }
  // A move that takes figures near the origin across it, from the input.
  const std::int32_t dx = -static_cast<std::int32_t>(size % 1013) - 1, dy = static_cast<std::int32_t>(size % 89) - 44;
  MoveEverything(p, dx, dy);
  std::vector<TBox> moved;
  for (CDrawingObject* o : Figures(p)) moved.push_back(BoxOf(*o));

  const std::vector<std::uint8_t> image = sketch_fuzz::Save(p);
  vstream::CMemoryStream vdr;
  p.SaveFormat = dv_sketch::sfDrawInstrument;
  const bool written = p.SaveDoc(&vdr);
  QK_FUZZ_CHECK(p.SaveFormat == dv_sketch::sfNative);
  if (written) {
    QK_FUZZ_CHECK(vdr.Size() >= 4);
    const std::uint8_t* end = vdr.Data() + vdr.Size() - 4;
    QK_FUZZ_CHECK((end[0] | end[1] << 8 | end[2] << 16 | std::uint32_t{end[3]} << 24) == kVdrEndMark);
  }

  sketch_fuzz::Drawing second;
  vstream::CMemoryStream again;
  again.Init(image.data(), static_cast<std::uint32_t>(image.size()));
  QK_FUZZ_CHECK(second.picture->OpenDoc(&again));
  const std::vector<CDrawingObject*> back = Figures(*second.picture);
  QK_FUZZ_CHECK(back.size() == moved.size());
  for (std::size_t i = 0; i < back.size(); ++i)
    if (Exact(moved[i], p) && Placed(*back[i])) QK_FUZZ_CHECK(BoxOf(*back[i]) == moved[i]);
  QK_FUZZ_CHECK(sketch_fuzz::Save(*second.picture) == image);
  return 0;
}
