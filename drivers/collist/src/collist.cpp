// The multi-column list widget: its header, its column views and the rows'
// cells painted through the rows.
#include "collist/collist.h"

#include <algorithm>
#include <cstring>

#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace collist {

namespace {

// Colours of the widget's parts (0x00BBGGRR).
constexpr vgr::TColor kCellPaper = 0xFFFFFF;
constexpr vgr::TColor kCellText = 0x000000;
constexpr vgr::TColor kGridLine = 0xC0C0C0;
// The header's frame around its titles.
constexpr std::int32_t kHeaderFrame = vcore::HeightOfMenu;
// Longest title kept.
constexpr DWORD kTitleHigh = 255;

// Both the header height and the row height derive from this, so they follow the font of the
// default context.
std::int32_t LineHeight() { return vgr::GetTextD(vcore::GCArray(view::gckDefault)->Font); }

}  // namespace

void CColumnListRow::PaintCell(std::int32_t, std::int32_t, DWORD) {}

// One column: its title and width in the header, its cells under it.
class CColumnListView::CColumn : public view::CView {
 public:
  CColumn(CColumnListView* list, DWORD id, std::string title, std::int32_t width)
      : Id(id), Title(std::move(title)), Width(width), list_(list) {
    Look = *vcore::GCArray(view::gckDefault);
    // The copy holds the same font as the default context, which remains its owner.
    Look.Flags &= static_cast<std::uint8_t>(~vgr::gcOwned);
    Options &= ~view::ofSelectable;
  }
  // Every cell is painted in a fresh copy of the column's context, so that
  // one row's colours never reach the next.
  void PaintView() override {
    // The colour setters below change the current context; working on a local copy keeps Look as
    // it was for the cells.
    vgr::TGContext ground = Look;
    vgr::SetGContext(&ground);
    vgr::SetGCPaperColor(kCellPaper);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    vgr::SetGCInkColor(kGridLine);
    // The grid line takes the column's last pixel: x = 59 in a column 60 wide.
    vgr::Line(Rect.w - 1, 0, Rect.w - 1, Rect.h - 1);
    vlist::CList* rows = list_->Rows();
    if (rows == nullptr) return;
    const std::int32_t step = list_->RowHeight();
    std::int32_t y = 0;
    vlist::CListElem* e = nullptr;
    // A row that starts inside the view is painted even if it is cut off. With a step of 16 and a
    // height of 40, rows start at 0, 16 and 32, and the loop ends at 48.
    for (bool ok = rows->GetFirst(e); ok && y < Rect.h; ok = rows->GetNext(e)) {
      // Unchecked cast: the list may hold only elements derived from CColumnListRow.
      auto* row = static_cast<CColumnListRow*>(e);
      // Skipped before y moves, so a hidden row leaves no gap.
      if (!row->Shown) continue;
      vgr::TGContext cell = Look;
      cell.PaperColor = kCellPaper;
      cell.TextColor = kCellText;
      vgr::SetGContext(&cell);
      // RowHeight adds 2 to the text height; the 1 here leaves one pixel above the text and one
      // below.
      row->PaintCell(kCellMargin, y + 1, Id);
      y += step;
    }
    vgr::SetGContext(&ground);
  }
  DWORD Id;
  std::string Title;
  std::int32_t Width;
  vgr::TGContext Look;

 private:
  CColumnListView* list_;
};

CColumnListView::CColumnListView() = default;

CColumnListView::~CColumnListView() = default;

void CColumnListView::Init(const vcore::TRect& rect) {
  CView::Init(rect);
  Layout();
}

void CColumnListView::AddColumn(DWORD id, DWORD titleHigh, const char* title, std::int32_t width) {
  char text[kTitleHigh + 1] = {};
  // titleHigh is a highest index and may exceed the title; it is capped at 255 to fit the buffer.
  if (title != nullptr) rtbase::StrAssign(kTitleHigh, text, std::min(titleHigh, kTitleHigh), title);
  if (width < 0) {
    const std::int32_t w = vgr::GetTextW2(vcore::GCArray(view::gckDefault)->Font, DWORD(std::strlen(text)), text);
    // A title 40 pixels wide gives 40 + 12 = 52, raised to 64; one of 80 gives 92. A width of 0 or
    // more is taken as given.
    width = std::max(kMinWidth, w + 2 * kTitleMargin);
  }
  auto column = std::make_unique<CColumn>(this, id, text, width);
  // The position and height are provisional; Layout sets both once the column is in columns_.
  column->Init(vcore::TRect{0, 0, width, 0});
  Register(column.get());
  columns_.push_back(std::move(column));
  Layout();
}

void CColumnListView::SetRows(vlist::CList* rows) {
  rows_ = rows;
  RowsChanged();
}

// Shown is a plain field that notifies nobody, so the owner must call this after changing it or
// the list's contents.
void CColumnListView::RowsChanged() {
  shown_ = 0;
  if (rows_ != nullptr) {
    vlist::CListElem* e = nullptr;
    for (bool ok = rows_->GetFirst(e); ok; ok = rows_->GetNext(e))
      if (static_cast<CColumnListRow*>(e)->Shown) ++shown_;
  }
  Layout();
}

void CColumnListView::RepaintColumn(DWORD id) {
  for (const auto& c : columns_)
    if (c->Id == id) c->InvalidateView();
}

// Sums the widths in column order, as Layout and PaintView do; the three must agree. On false, x
// and width are left untouched. If an id occurs twice, the first column is reported, while
// RepaintColumn repaints both.
bool CColumnListView::ColumnPlace(DWORD id, std::int32_t& x, std::int32_t& width) const {
  std::int32_t at = 0;
  for (const auto& c : columns_) {
    if (c->Id == id) {
      x = at;
      width = c->Width;
      return true;
    }
    at += c->Width;
  }
  return false;
}

void CColumnListView::NewRect(const vcore::TRect& rect) {
  // The base class goes first because Layout reads the new Rect.
  CNodeView::NewRect(rect);
  Layout();
}

void CColumnListView::Done() {
  // The columns are registered with this view, so they end before they are destroyed and before
  // the base class ends.
  for (const auto& c : columns_) c->Done();
  columns_.clear();
  rows_ = nullptr;
  CNodeView::Done();
}

std::int32_t CColumnListView::HeaderHeight() const { return LineHeight() + 2 * kHeaderFrame + 2; }

std::int32_t CColumnListView::RowHeight() const { return LineHeight() + 2; }

void CColumnListView::Layout() {
  const std::int32_t top = HeaderHeight();
  std::int32_t x = 0;
  for (const auto& c : columns_) {
    // In a view lower than the header the height becomes 0, not negative, and the column's paint
    // loop then paints no row.
    c->NewRect(vcore::TRect{x, top, c->Width, std::max(0, Rect.h - top)});
    x += c->Width;
  }
  InvalidateView();
}

// Paints only the background and the titles; the cells come from the column views, which start
// below the header.
void CColumnListView::PaintView() {
  vgr::TGContext look = *vcore::GCArray(view::gckDefault);
  look.Flags &= static_cast<std::uint8_t>(~vgr::gcOwned);
  vgr::SetGContext(&look);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t h = HeaderHeight();
  std::int32_t x = 0;
  for (const auto& c : columns_) {
    vgr::ShadedFrame(x, 0, c->Width, h, kHeaderFrame / 2);
    vgr::SetGCTextJustify(vgr::tjCenter | vgr::tjBaseline);
    // Takes the title's length, not its highest index.
    vgr::OutTextXYWD(x, 0, c->Width, h, DWORD(c->Title.size()), c->Title.c_str());
    x += c->Width;
  }
}

}  // namespace collist
