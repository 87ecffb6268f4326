// The column width, row height and show/hide boxes: the range kept in
// order while it is counted or typed, the length in the table's unit, and
// the range and whole pixels written on OK.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "dlg_layout.h"
#include "dv_grid/dlg_size.h"
#include "dv_grid/dlg_struct_texts.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/texts.h"

namespace sw_dlg {

using namespace layout;

namespace {

// Runs the boxes that pick a range of columns or rows and, when sizing, a length for them. Keep
// stores the caller's pointers and the start values, MakeRange and MakeLength build the fields
// from them, and ReceiveEvent corrects the range after each change so that "from" doesn't pass
// "to". Accept reads the fields back and writes the range and the length in whole pixels. Keep
// must run before the two Make methods, since they read columns_, unit_ and the range.
constexpr std::int32_t kSizeBoxW = 245, kSizeBoxH = 130, kRangeBoxH = 85;
constexpr std::int32_t kDepthBoxW = 285, kDepthBoxH = 122;
constexpr std::int32_t kSizeRowMin = 0;
constexpr const char* kSizeRowMask = "######";
// The last column "to" may reach by counting up (typing may give 256).
constexpr std::int32_t kSizeLastColumn = kCountColumns - 1;
constexpr std::uint32_t kSizeDecimals = 3;
constexpr double kSizeStep = 0.001;

const char* SizeTitleOf(bool columns, std::uint32_t mode) {
  if (columns) return mode == smHide ? dv_grid_::_HideCols : mode == smShow ? dv_grid_::_ShowCols : dv_grid_::_ColWidth;
  return mode == smHide ? dv_grid_::_HideRows : mode == smShow ? dv_grid_::_ShowRows : dv_grid_::_RowDepth;
}

}  // namespace

// Rounds halves up: 20.5 gives 21. Results outside the range of int32 are clamped to 0 or the
// maximum.
std::int32_t LengthToPixels(double length, std::uint32_t unit, bool horizontal) {
  double v = length;
  if (unit != unPixels) ConvertUnits(unit, unPixels, horizontal, v);
  const double rounded = std::floor(v + 0.5);
  // Written as a negation so that NaN, which fails every comparison, gives 0 along with the
  // negative values.
  if (!(rounded >= 0)) return 0;
  // The limit is tested before the cast, because converting a double that doesn't fit the integer
  // type is undefined.
  return rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(rounded);
}

void CRangeSizeBox::Keep(std::uint32_t mode, std::uint32_t unit, std::int32_t* size, std::int32_t* first,
                         std::int32_t* last, std::int32_t lowest, bool columns) {
  mode_ = mode, unit_ = unit, size_ = size, first_ = first, last_ = last, lowest_ = lowest, columns_ = columns;
  // A null pointer starts its end of the range at 0; Accept skips it when writing.
  from_ = first ? *first : 0;
  to_ = last ? *last : 0;
  validating_ = false;
}

void CRangeSizeBox::MakeRange(std::int32_t frameX, std::int32_t frameY) {
  const std::int32_t x = frameX + 70, y = frameY + 20;
  if (columns_) {
    // Start values from the caller are brought into 0 to kCountColumns before the boxes take them.
    from_ = std::clamp(from_, 0, kCountColumns);
    to_ = std::clamp(to_, 0, kCountColumns);
    FromColumn = Make<CColumnCountBox>();
    FromColumn->Init(Scaled(x, y, 80, 0, kComboHeight), &from_, kCountColumns);
    ToColumn = Make<CColumnCountBox>();
    ToColumn->Init(Scaled(x, y + 25, 80, 0, kComboHeight), &to_, kCountColumns);
    for (CColumnCountBox* b : {FromColumn, ToColumn}) {
      // Both fields report to this box; without that, ReceiveEvent couldn't keep them in order.
      b->Receiver = this;
      Body->Register(b);
    }
    Label(frameX + 10, y + 3, 55, dv_grid_::_From, FromColumn);
    Label(frameX + 10, y + 28, 55, dv_grid_::_To, ToColumn);
  } else {
    FromRow = Make<vcont::CIntegerCountBox>();
    FromRow->Init(Scaled(x, y, 80, 0, kComboHeight), from_, kSizeRowMin, std::numeric_limits<std::int32_t>::max(), 1);
    ToRow = Make<vcont::CIntegerCountBox>();
    ToRow->Init(Scaled(x, y + 25, 80, 0, kComboHeight), to_, kSizeRowMin, std::numeric_limits<std::int32_t>::max(), 1);
    for (vcont::CIntegerCountBox* b : {FromRow, ToRow}) {
      b->SetMask(kSizeRowMask);
      b->Receiver = this;
      Body->Register(b);
    }
    Label(frameX + 10, y + 3, 55, dv_grid_::_From, FromRow);
    Label(frameX + 10, y + 28, 55, dv_grid_::_To, ToRow);
  }
  auto* frame = Make<vcont::CButtonGroup>();
  MakeFrame(frame, frameX, frameY, 160, 75, columns_ ? dv_grid_::_Col : dv_grid_::_Row);
  Body->Register(frame);
}

// The size comes in pixels and is shown in the table's unit, the reverse of LengthToPixels, with
// columns_ choosing the horizontal scale in both. Pixels count by 1 without decimals, other units
// by 0.001 with three. A labelW of 0 makes no label.
void CRangeSizeBox::MakeLength(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t labelX,
                               std::int32_t labelW) {
  double shown = size_ ? *size_ : 0;
  const bool pixels = unit_ == unPixels;
  if (!pixels) ConvertUnits(unPixels, unit_, columns_, shown);
  Length = Make<CRealCountBox2>();
  Length->Init(Scaled(x, y, w, 0, kComboHeight), shown, 0, DBL_MAX, pixels ? 1 : kSizeStep,
               pixels ? 0 : kSizeDecimals);
  Body->Register(Length);
  if (labelW > 0) Label(labelX, y, labelW, columns_ ? dv_grid_::_Width : dv_grid_::_Depth, Length);
}

// Moves only the field that was changed and takes the other as its limit.
void CRangeSizeBox::OrderColumns(CColumnCountBox* box, std::uint32_t code) {
  const std::int32_t from = FromColumn->Column(), to = ToColumn->Column();
  std::int32_t c = std::min(box->Column(), kCountColumns);
  if (box == FromColumn) {
    // The upper limit is applied last and so wins over lowest_. With lowest_ 1 and "to" 5, typing
    // 8 gives 5 and typing 0 gives 1.
    c = std::min(std::max(c, lowest_), to);
  } else {
    // Counting up from the last column would reach kCountColumns, so a step is held one below it,
    // while typing may still reach it. The maximum with "from" follows, so "to" never ends up
    // below "from", even if "from" is kCountColumns itself.
    if (code == vcont::ncStepUp) c = std::min(c, kSizeLastColumn);
    c = std::max(std::max(c, lowest_), from);
  }
  box->SetColumn(c);
}

void CRangeSizeBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && event->Data &&
      (event->Code == vcont::ncStepUp || event->Code == vcont::ncStepDown || event->Code == vcont::ncTextChanged)) {
    view::CView* from = static_cast<view::CView*>(event->Data);
    // The sender is known by its address, and the cast to the column box is made only after a
    // match. A handled event is stopped and doesn't reach the base class.
    if (columns_ && (from == FromColumn || from == ToColumn)) {
      OrderColumns(static_cast<CColumnCountBox*>(from), event->Code);
      StopEvent(event);
      return;
    }
    if (!columns_ && (from == FromRow || from == ToRow)) {
      const std::int32_t a = FromRow->GetValue(), b = ToRow->GetValue();
      // With "from" typed as 9 and "to" at 4, "from" becomes 4 and "to" keeps its value.
      if (from == FromRow) FromRow->SetValue(std::min(a, b));
      else ToRow->SetValue(std::max(a, b));
      from->InvalidateView();
      StopEvent(event);
      return;
    }
  }
  CDialogBox::ReceiveEvent(event);
}

// Takes the range as the fields hold it, with no new ordering, and so relies on ReceiveEvent
// having corrected each change.
bool CRangeSizeBox::Accept() {
  if (columns_) {
    FromColumn->GetColumn(&from_);
    ToColumn->GetColumn(&to_);
  } else {
    from_ = FromRow->GetValue();
    to_ = ToRow->GetValue();
  }
  if (first_) *first_ = from_;
  if (last_) *last_ = to_;
  // The show and hide modes build no Length field, so the caller's size stays as it was.
  if (Length && size_) *size_ = LengthToPixels(Length->GetValue(), unit_, columns_);
  return true;
}

void CRangeSizeBox::InitRange(const vcom::CRect& rect, std::uint32_t mode, std::uint32_t unit, std::int32_t* size,
                              std::int32_t* first, std::int32_t* last, std::int32_t lowest, bool columns) {
  Keep(mode, unit, size, first, last, lowest, columns);
  // Without the length field the box is lower, 85 instead of 130.
  InitBody(rect, kSizeBoxW, mode == smSize ? kSizeBoxH : kRangeBoxH, SizeTitleOf(columns, mode));
  MakeRange(5, 5);
  if (mode == smSize) {
    MakeLength(75, 95, 80, 10, 60);
    auto* frame = Make<vcont::CButtonGroup>();
    MakeFrame(frame, 5, 80, 160, 45, nullptr);
    Body->Register(frame);
  }
  AddButtons(Body, 170, 10, 40, 70);
}

// The last parameter has no name and is ignored, as in the two other Init methods.
void CColBox::Init(const vcom::CRect& rect, std::uint32_t mode, std::uint32_t unit, std::int32_t* size,
                   std::int32_t* first, std::int32_t* last, std::int32_t lowest, std::int32_t) {
  InitRange(rect, mode, unit, size, first, last, lowest, true);
}

void CRowBox::Init(const vcom::CRect& rect, std::uint32_t mode, std::uint32_t unit, std::int32_t* size,
                   std::int32_t* first, std::int32_t* last, std::int32_t lowest, std::int32_t) {
  InitRange(rect, mode, unit, size, first, last, lowest, false);
}

// Serves rows only and always with a length. It builds its own layout, with the length beside the
// range, instead of going through InitRange, so a change there doesn't reach this box.
void CDepthBox::Init(const vcom::CRect& rect, std::uint32_t unit, std::int32_t* size, std::int32_t* first,
                     std::int32_t* last, std::int32_t lowest, std::int32_t) {
  Keep(smSize, unit, size, first, last, lowest, false);
  InitBody(rect, kDepthBoxW, kDepthBoxH, dv_grid_::_RowDepth);
  MakeRange(5, 5);
  MakeLength(180, 25, 90, 0, 0);  // the frame around it names it
  auto* frame = Make<vcont::CButtonGroup>();
  MakeFrame(frame, 170, 5, 110, 50, dv_grid_::_Depth);
  Body->Register(frame);
  auto* line = Make<vcont::CShadedLine>();
  line->Init(Scaled(0, 85, kDepthBoxW, 2));
  Body->Register(line);
  AddButtons(Body, 55, 93, 160, 93, 70);
}

}  // namespace sw_dlg
