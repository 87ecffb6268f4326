// The line dialog: a line's start and end point, and its Properties, which
// makes the box and the direction from the two points.
#include "dv_sketch/draw_do.h"

#include <algorithm>

#include "dv_sketch/draw_obj.h"
#include "qk/cp1250.h"
#include "views/vview.h"

namespace draw_do {

namespace {

const char* const _LineTitle = "Čára"_cz;
const char* const _LinePlace = "Umístění"_cz;
const char* const _LineStart = "Počátek"_cz;
const char* const _LineEnd = "Konec";
const char* const _LineX = "x:";
const char* const _LineY = "y:";

}  // namespace

// The four pointers are kept in the order x1, y1, x2, y2, so an even index is an x and an odd one
// a y; Boxes follows the same order and Apply relies on it. The two null arguments to Keep stand
// where other dialogs pass their fill and outline switches.
void CLineDialog::Init(const vcore::TRect& rect, std::uint32_t* x1, std::uint32_t* y1, std::uint32_t* x2,
                       std::uint32_t* y2, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                       sk_cnst::TAttributes* attributes) {
  points_[0] = x1;
  points_[1] = y1;
  points_[2] = x2;
  points_[3] = y2;
  Keep(unit, xAxisRight, yAxisDown, attributes, nullptr, nullptr);
  Open(rect, 225, 165, _LineTitle, draw_db::kObjectIcon);
  Frame(10, 10, 115, 145, _LinePlace);
  // A point: its caption (its hot key selects the x box) over x and y.
  for (int end = 0; end < 2; ++end) {
    // The start's group begins at 25, the end's at 90.
    const std::int32_t top = 25 + end * 65;
    auto* caption = Make<vcont::CSelectableText>();
    const char* text = end == 0 ? _LineStart : _LineEnd;
    caption->Init(draw_db::Natural(20, top, 0, 0, text, 0), text, nullptr);
    caption->SetHotPos(0);
    Body.Register(caption);
    Boxes[2 * end] = CoordinateBox(vcore::TRect{45, top + 17, 70, 0}, 25, _LineX, -1, *points_[2 * end], false);
    Boxes[2 * end + 1] =
        CoordinateBox(vcore::TRect{45, top + 40, 70, 0}, 25, _LineY, -1, *points_[2 * end + 1], true);
    caption->Control = Boxes[2 * end];
  }
  Buttons(135, 15, 135, 45);
  ColoursButton(135, 80, 80);
  Boxes[0]->Select();
}

void CLineDialog::Apply() {
  for (int i = 0; i < 4; ++i) *points_[i] = ReadCoordinate(Boxes[i], i % 2 == 1);
  ApplyShared();
}

}  // namespace draw_do

namespace draw_obj {

std::uint32_t CLineObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                      std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  if (owner == nullptr) return vcore::cmCancel;
  // The object stores a box and a direction, not two points, so the dialog works on local copies
  // that are turned back into a box after cmOK. As x1 starts from X, the smaller x, a line typed
  // from right to left reopens from left to right.
  std::uint32_t x1 = X, y1 = Y1(), x2 = X + Width, y2 = Y2();
  draw_do::CLineDialog dialog;
  dialog.Init(vcore::TRect{owner->Rect.x, owner->Rect.y, 0, 0}, &x1, &y1, &x2, &y2, unit, xAxisRight, yAxisDown,
              &Attributes);
  const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
  if (answer == vcore::cmOK) {
    X = std::min(x1, x2);
    Y = std::min(y1, y2);
    Width = CoordDistance(x1, x2);
    Height = CoordDistance(y1, y2);
    // The unsigned difference wraps and the cast gives it its sign. Direction is 1 when both
    // differences have the same sign or one is zero: from (10, 10) to (50, 30) they are -40 and
    // -20, product 800, so 1; to (50, 5) they are -40 and 5, so 0. Swapping the ends changes
    // nothing. The product is taken in 64 bits because two 32-bit differences can overflow.
    const std::int32_t dx = static_cast<std::int32_t>(x1 - x2), dy = static_cast<std::int32_t>(y1 - y2);
    Direction = static_cast<std::int64_t>(dx) * dy >= 0 ? 1 : 0;
    UpdateRelative(w, h);
  }
  dialog.Done();
  return answer;
}

}  // namespace draw_obj
