// Small routines of the object parameter inspector.
#include "vi_cnvsi/inspector_routines.h"

#include <cmath>

#include "views/vview.h"

namespace vi_cnvsi {

namespace {
constexpr char kEllipsis[] = "...";
}  // namespace

// Text that fits is left whole; otherwise characters go from the end until the rest and the dots
// fit. With characters 10 wide and a width of 70, "abcdefghij" keeps 4 and becomes "abcd...". When
// not even one character fits beside the dots, the dots stand alone.
void FitTextToWidth(DWORD capacity, std::string& text, vgr::HFONT font, INT width) {
  if (text.size() > capacity) text.resize(capacity);
  if (text.empty() || width <= 0) {
    text.clear();
    return;
  }
  if (!font) font = vgr::DefaultFont();
  auto measure = [font](const std::string& t) { return INT(vgr::GetTextW2(font, DWORD(t.size()), t.c_str())); };
  if (measure(text) <= width) return;
  const INT ellipsis = measure(kEllipsis);
  size_t keep = text.size();
  while (keep > 0 && measure(text.substr(0, keep)) + ellipsis > width) --keep;
  text = keep ? text.substr(0, keep) + kEllipsis : std::string(kEllipsis);
  if (text.size() > capacity) text.resize(capacity);
}

// The range test comes first because shifting by the width of the type or more is undefined; bits
// from 16 up read as clear.
bool TestBit16(DWORD bit, DWORD value) { return bit < 16 && ((value >> bit) & 1u) != 0; }

bool TestBit64(DWORD bit, std::uint64_t value) { return bit < 64 && ((value >> bit) & 1u) != 0; }

float Log10Single(float x) { return std::log10(x); }

vcore::TRect PlaceCellPopUp(const vcore::TRect& cell, INT width, INT height, INT screenWidth, INT screenHeight) {
  vcore::TRect r{cell.x, cell.y + cell.h, width, height};
  if (r.x + r.w > screenWidth) r.x = screenWidth - r.w;
  // Flips the pop-up above the cell. A cell at y 700, 20 high, with a pop-up of 100 on a screen of
  // 768: 720 + 100 is too low, so y becomes 720 - 120 = 600 and the pop-up ends at the cell's top.
  if (r.y + r.h > screenHeight) r.y -= cell.h + r.h;
  return r;
}

void RaiseToOwners(view::CView* view, DWORD command, void* data) {
  if (!view) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = command;
  ev.Data = data;
  // Starts at the owner, not at the view itself, and stops climbing once a handler has cleared the
  // event's Kind.
  for (view::CView* o = view->Owner; o && ev.Kind; o = o->Owner) o->ReceiveEvent(&ev);
}

}  // namespace vi_cnvsi
