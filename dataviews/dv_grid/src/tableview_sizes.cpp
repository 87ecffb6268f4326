// Column widths and row heights of the current layer, hiding and showing
// ranges of them, and the locked title columns and rows: the size boxes'
// results applied with the frames kept on their cells, the cursor leaving
// a hidden column or row, the titles' width recomputed, the layer's packed
// sizes stored; and the repaint of a changed column or row region.
#include <algorithm>
#include <utility>

#include "dv_grid/headview.h"
#include "dv_grid/tableview.h"
#include "views/vdlg.h"

namespace dv_grid {

namespace {

enum : std::uint32_t { saSize = 0, saHide = 1, saShow = 2 };
// Bits of the locked-titles box.
constexpr std::uint32_t kLockCols = 1u << 0, kLockRows = 1u << 1;

// What ColAttrib and RowAttrib share, for one axis.
struct TAxisSizes {
  sw_dlg::CElemSize& sizes;
  std::int32_t& titleFirst;  // TitleCol or TitleRow
  std::int32_t& titleEnd;    // TitleCols or TitleRows
  std::int32_t& titleSize;   // TitleWidth or TitleHeight
  sw_dlg::TElemRec& packed;
};

void RecomputeTitle(TAxisSizes& a, std::int32_t from) {
  if (a.titleEnd != 0 && from < a.titleEnd)
    a.titleSize = a.sizes.GetAbsDist(std::uint32_t(a.titleFirst), std::uint32_t(a.titleEnd));
}

void Store(TAxisSizes& a) {
  a.packed.sizes.clear();
  a.packed.flags.clear();
  a.sizes.Pack(a.packed, false);
}

void SetBit(sw_dlg::CElemSize& s, std::int32_t from, std::int32_t to, bool on) {
  for (std::int32_t i = from; i <= to; ++i)
    if (on) s.SetBit(std::uint32_t(i), sw_dlg::ebHidden);
    else s.ClrBit(std::uint32_t(i), sw_dlg::ebHidden);
}

// The element after (else before) a hidden one that is shown.
std::int32_t ShownNear(const sw_dlg::CElemSize& s, std::int32_t index) {
  auto i = std::uint32_t(index);
  if (s.NextElem(i) || s.PrevElem(i)) return std::int32_t(i);
  return index;
}

// The logical size anew (unless the change lay in the locked titles), then
// the header and the view repainted.
void RepaintWithHeader(CTableView& v, bool inTitles, view::CView* header) {
  if (!inTitles) {
    vdata::TLogCoord size;
    v.CalcLogSize(v.Rect.w, v.Rect.h, size);
    v.NewLogSize(size);
  }
  if (header != nullptr) {
    header->InvalidateView();
    header->Paint();
  }
  v.InvalidateView();
  v.Paint();
}

// The end of a size command: the frames on the screen, the dimension, the
// page breaks, the pictures and the modified mark.
void EndSizes(CTableView& v, view::CView* header) {
  v.RecalcFrames(v.FrameList, v.LogPos, false);
  v.CalcLogDim();
  v.CalcPageBreaks(v.ActualLayer);
  RepaintWithHeader(v, false, header);
  v.PaintModified(true);
}

}  // namespace

void CTableView::ColAttrib(std::uint32_t mode) {
  TCellDialogRequest r;
  r.which = TCellDialog::ColSize;
  r.mode = mode;
  r.units = Units;
  r.size = std::uint32_t(std::max(ColSize.GetSize(std::uint32_t(ActualCol)) - VGridWidth, 0));
  r.col1 = r.col2 = ActualCol;
  r.lowest = 0;
  r.highest = Cols;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  if (r.col2 < r.col1) std::swap(r.col1, r.col2);
  const std::int32_t from = std::clamp(r.col1, 0, kMaxCols), to = std::clamp(r.col2, 0, kMaxCols);
  TAxisSizes a{ColSize, TitleCol, TitleCols, TitleWidth, LayerParams.Layer(ActualLayer).cols};
  if (mode == saSize) {
    for (std::int32_t i = from; i <= to && i < kMaxCols; ++i) {
      const std::int32_t old = ColSize.GetSize(std::uint32_t(i));
      ColSize.SetSize(std::uint32_t(i), std::uint16_t(std::min<std::uint32_t>(r.size + std::uint32_t(VGridWidth), 0xFFFF)));
      FrameList.IncXElem(ColSize, std::uint32_t(ActualLayer), std::uint32_t(i), ColSize.GetSize(std::uint32_t(i)) - old);
    }
  } else {
    SetBit(ColSize, from, std::min(to, kMaxCols - 1), mode == saHide);
  }
  RecomputeTitle(a, from);
  Store(a);
  if (mode == saHide) {
    if (ColSize.InBS(std::uint32_t(ActualCol), sw_dlg::ebHidden))
      SetItem(ShownNear(ColSize, ActualCol), ActualRow);
  }
  EndSizes(*this, PColHead);
}

void CTableView::RowAttrib(std::uint32_t mode) {
  TCellDialogRequest r;
  r.which = TCellDialog::RowSize;
  r.mode = mode;
  r.units = Units;
  r.size = std::uint32_t(std::max(RowSize.GetSize(std::uint32_t(ActualRow)) - HGridWidth, 0));
  r.row1 = r.row2 = ActualRow + 1;
  r.lowest = 1;
  r.highest = Rows;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  if (r.row2 < r.row1) std::swap(r.row1, r.row2);
  const std::int32_t from = std::clamp(r.row1, 1, kMaxRows) - 1, to = std::clamp(r.row2, 1, kMaxRows) - 1;
  TAxisSizes a{RowSize, TitleRow, TitleRows, TitleHeight, LayerParams.Layer(ActualLayer).rows};
  if (mode == saSize) {
    for (std::int32_t i = from; i <= to; ++i) {
      const std::int32_t old = RowSize.GetSize(std::uint32_t(i));
      RowSize.SetSize(std::uint32_t(i), std::uint16_t(std::min<std::uint32_t>(r.size + std::uint32_t(HGridWidth), 0xFFFF)));
      FrameList.IncYElem(RowSize, std::uint32_t(ActualLayer), std::uint32_t(i), RowSize.GetSize(std::uint32_t(i)) - old);
    }
  } else {
    SetBit(RowSize, from, to, mode == saHide);
  }
  RecomputeTitle(a, from);
  Store(a);
  if (mode == saHide) {
    if (RowSize.InBS(std::uint32_t(ActualRow), sw_dlg::ebHidden))
      SetItem(ActualCol, ShownNear(RowSize, ActualRow));
  }
  EndSizes(*this, PRowHead);
}

void CTableView::HeaderButtons(bool pressed) {
  for (view::CView* header : {PColHead, PRowHead})
    if (auto* h = dynamic_cast<CHeadView*>(header)) h->PaintViewButton(pressed);
}

void CTableView::LockTitle() {
  TCellDialogRequest r;
  r.which = TCellDialog::LockTitle;
  r.mode = (TitleCols != 0 ? kLockCols : 0) | (TitleRows != 0 ? kLockRows : 0);
  if (RunCellDialog(*this, r) != kDialogOK) return;
  PaintViewSelectBorder(false);
  HeaderButtons(false);
  // One axis: locked from the first shown element (or the old titles'
  // first) up to the cursor, or unlocked and scrolled back to that first.
  auto lock = [](bool on, const sw_dlg::CElemSize& sizes, std::int32_t cursor, std::int32_t& first,
                 std::int32_t& end, std::int32_t& extent, std::int32_t& shown) {
    const std::int32_t from = end != 0 ? first : shown;
    extent = end = 0;
    if (on && cursor > from) {
      first = from;
      extent = sizes.GetAbsDist(std::uint32_t(from), std::uint32_t(cursor));
      end = shown = cursor;
    } else {
      first = 0;
      shown = from;
    }
  };
  vdata::TLogCoord pos = LogPos;
  lock((r.mode & kLockCols) != 0, ColSize, ActualCol, TitleCol, TitleCols, TitleWidth, pos.x);
  lock((r.mode & kLockRows) != 0, RowSize, ActualRow, TitleRow, TitleRows, TitleHeight, pos.y);
  // Placed directly: NewLogPos would keep the old titles' bounds.
  vdata::CDataView::NewLogPos(pos);
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  RecalcFrames(FrameList, LogPos, false);
  DisplayUpdate();
  HeaderButtons(true);
  UpdateScrollBars();
  PaintViewSelectBorder(true);
  SetLockItems();
  PaintModified(true);
}

void CTableView::PaintColRegion(std::int32_t col) { RepaintWithHeader(*this, TitleCols != 0 && col < TitleCols, PColHead); }

void CTableView::PaintRowRegion(std::int32_t row) { RepaintWithHeader(*this, TitleRows != 0 && row < TitleRows, PRowHead); }

}  // namespace dv_grid
