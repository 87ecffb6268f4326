// The bounded stack, the fixed-decimal real count box, and the column,
// cell and layer count boxes of the table dialogs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/dlg_counts.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "text_util.h"

namespace sw_dlg {

namespace {

void FreeStackElem(vlist::CListElem* e) {
  void* p = e;
  rtbase::StorageFree(p);
}

// The commands a count box takes when they are sent to it (kind 0x1000,
// no other sender named): the text confirmed, one up, one down.
bool IsCountBoxCommand(const vcore::TEvent* e, const void* box) {
  return e && e->Kind == vcore::evCommand && (e->Data == nullptr || e->Data == box) &&
         (e->Code == vcont::ncTextChanged || e->Code == vcont::ncStepUp || e->Code == vcont::ncStepDown);
}

// A cell reference is typed as one or two letters and the row: the first
// two places take any character ("D7", "AB12"), the others digits.
constexpr const char* kItemCountMask = "!!####";

// A column name with the blank before a one-letter name, as the field shows it.
std::string ShownColumnName(std::int32_t column) {
  char name[3];
  GetColName(column, name);
  return name;
}

}  // namespace

// --- Stack --------------------------------------------------------------------------------------

void CStack::Init() {
  top_ = cursor_ = nullptr;
  count_ = 0;
}

void CStack::Push(vlist::CListElem* element) {
  if (!element) return;
  if (maximum_ > 0 && count_ >= maximum_) {
    if (maximum_ == 1) {
      // The one element held gives way to the new one.
      vlist::CListElem* old = top_;
      top_ = nullptr;
      if (cursor_ == old) cursor_ = nullptr;
      FreeStackElem(old);
      count_ = 0;
    } else {
      vlist::CListElem* keep = top_;
      for (std::int32_t k = 1; keep && k < maximum_ - 1; ++k) keep = keep->next;
      if (keep && keep->next) {
        vlist::CListElem* oldest = keep->next;
        keep->next = oldest->next;
        if (cursor_ == oldest) cursor_ = nullptr;
        FreeStackElem(oldest);
      }
      count_ = maximum_ - 1;
    }
  }
  element->next = top_;
  top_ = element;
  ++count_;
}

void CStack::Pop() {
  if (!top_) return;
  vlist::CListElem* e = top_;
  top_ = e->next;
  if (cursor_ == e) cursor_ = nullptr;
  FreeStackElem(e);
  --count_;
}

void CStack::MoveToTop(std::uint32_t position) {
  if (position <= 1 || position > static_cast<std::uint32_t>(count_)) return;
  vlist::CListElem* before = top_;
  for (std::uint32_t k = 2; before && k < position; ++k) before = before->next;
  if (!before || !before->next) return;
  vlist::CListElem* moved = before->next;
  before->next = moved->next;
  moved->next = top_;
  top_ = moved;
}

void CStack::ClearStack() {
  while (top_) Pop();
  Init();
}

bool CStack::GetFirst(vlist::CListElem** element) {
  cursor_ = top_;
  if (!top_) return false;
  *element = top_;
  return true;
}

bool CStack::GetNext(vlist::CListElem** element) {
  cursor_ = cursor_ ? cursor_->next : nullptr;
  if (!cursor_) return false;
  *element = cursor_;
  return true;
}

// --- Fixed-decimal real count box -------------------------------------------------------------------

void CRealCountBox2::Init(const vcore::TRect& rect, double value, double min, double max, double step,
                          std::uint32_t decimals) {
  places_ = decimals;
  shown_ = std::clamp(value, std::min(min, max), std::max(min, max));
  vcont::CRealCountBox::Init(rect, value, min, max, step, decimals);
}

double CRealCountBox2::GetValue() { return shown_ = vcont::CRealCountBox::GetValue(); }

void CRealCountBox2::SetValue(double value) {
  shown_ = std::clamp(value, Min, Max);
  vcont::CRealCountBox::SetValue(shown_);
}

void CRealCountBox2::StepUp() { SetValue(GetValue() + Step); }
void CRealCountBox2::StepDown() { SetValue(GetValue() - Step); }

void CRealCountBox2::UpdateText() {
  bool ok = false;
  RealToText(shown_, ok);
}

void CRealCountBox2::RealToText(double value, bool& ok) {
  char text[kCountTextHigh] = {};
  rtbase::FixLngRealToStr(static_cast<qk::INT>(places_), value, kCountTextHigh - 1, text, ok);
  vcont::CEditBox::SetText(text);
}

// --- Column box ---------------------------------------------------------------------------------------

void CColumnCountBox::Init(const vcore::TRect& rect, std::int32_t* column, std::int32_t) {
  column_ = column ? column : &own_;
  vcont::CCountBox::Init(rect, kCountTextHigh, "  ");
  SetOptions(vcont::eoNotifyOnEnter);
  SetMask("$$");
  SetColumn(*column_);
}

void CColumnCountBox::SetColumn(std::int32_t column) {
  *column_ = std::clamp(column, 0, kCountColumns);
  vcont::CEditBox::SetText(ShownColumnName(*column_).c_str());
  InvalidateView();
}

void CColumnCountBox::GetColumn(std::int32_t* column) {
  std::string text = Text().substr(0, 2);
  if (text.size() == 1) text = " " + text;
  // A blank field is the empty name of column 256, as SetColumn shows it.
  const bool blank = dv_grid_text::Trim(text).empty();
  const std::int32_t c = blank ? kCountColumns : std::clamp(GetColNumber(text.c_str()), 0, kCountColumns);
  if (column) *column = c;
  SetColumn(c);
}

void CColumnCountBox::StepUp() { SetColumn(std::min(*column_ + 1, kCountColumns)); }
void CColumnCountBox::StepDown() { SetColumn(std::max(*column_ - 1, 0)); }

void CColumnCountBox::EnterPressed() {
  GetColumn(column_);
  vcont::CCountBox::EnterPressed();
}

void CColumnCountBox::ReceiveEvent(vcore::TEvent* event) {
  if (IsCountBoxCommand(event, this)) {
    if (event->Code == vcont::ncStepUp) StepUp();
    else if (event->Code == vcont::ncStepDown) StepDown();
    else GetColumn(column_);
    StopEvent(event);
    return;
  }
  vcont::CCountBox::ReceiveEvent(event);
}

// --- Cell box ---------------------------------------------------------------------------------------------

void CItemCountBox::Init(const vcore::TRect& rect, std::int32_t* row, std::int32_t* column, std::int32_t,
                         std::int32_t, std::int32_t spare) {
  row_ = row ? row : &own_[0];
  column_ = column ? column : &own_[1];
  spare_ = spare;
  vcont::CCountBox::Init(rect, kCountTextHigh, "");
  SetOptions(vcont::eoNotifyOnEnter);
  SetMask(kItemCountMask);
  SetItem(*row_, *column_);
}

void CItemCountBox::SetItem(std::int32_t row, std::int32_t column) {
  const std::string text = ShownColumnName(column) + std::to_string(row);
  vcont::CEditBox::SetText(dv_grid_text::Trim(text).c_str());
  InvalidateView();
}

void CItemCountBox::GetItem(std::int32_t* row, std::int32_t* column) {
  const std::string text = Text().substr(0, kCountTextHigh);
  // The name runs to the first character that is neither a blank nor
  // above '9'; the digits follow.
  std::size_t split = 0;
  while (split < text.size() && (text[split] == ' ' || static_cast<unsigned char>(text[split]) > '9')) ++split;
  std::string name = text.substr(0, split);
  const std::string digits = dv_grid_text::Trim(text.substr(split));
  if (name.size() == 1) name = " " + name;
  std::uint32_t typed = 0;
  if (dv_grid_text::UnsignedDecimal(digits, typed)) {
    const std::int32_t r = static_cast<std::int32_t>(std::clamp<std::uint32_t>(typed, 1, kCountRows));
    const std::int32_t c = name.empty() ? 0 : std::clamp(GetColNumber(name.c_str()), 0, kCountColumns);
    if (row) *row = r;
    if (column) *column = c;
  }
  SetItem(row ? *row : *row_, column ? *column : *column_);
}

void CItemCountBox::StepUp() {
  std::int32_t row = *row_, column = *column_ + 1;
  if (column > kCountColumns) {
    column = 0;
    if (++row > kCountRows) row = kCountRows, column = kCountColumns;
  }
  *row_ = row, *column_ = column;
  SetItem(row, column);
}

void CItemCountBox::StepDown() {
  std::int32_t row = *row_, column = *column_ - 1;
  if (column < 0) {
    column = 0;
    if (--row < 1) row = 1, column = 0;
  }
  *row_ = row, *column_ = column;
  SetItem(row, column);
}

void CItemCountBox::EnterPressed() {
  GetItem(row_, column_);
  vcont::CCountBox::EnterPressed();
}

void CItemCountBox::ReceiveEvent(vcore::TEvent* event) {
  if (IsCountBoxCommand(event, this)) {
    if (event->Code == vcont::ncStepUp) StepUp();
    else if (event->Code == vcont::ncStepDown) StepDown();
    else GetItem(row_, column_);
    StopEvent(event);
    return;
  }
  vcont::CCountBox::ReceiveEvent(event);
}

// --- Layer box ----------------------------------------------------------------------------------------------

void CLayerCountBox::Init(const vcore::TRect& rect, std::int32_t value, std::int32_t lowest, std::int32_t highest,
                          sw_dta::CLayerList* layers) {
  layers_ = layers;
  value_ = value, lowest_ = lowest, highest_ = highest;
  vcont::CCountBox::Init(rect, kCountTextHigh, "");
  SetOptions(vcont::eoNotifyOnEnter);
  SetItem(value_);
}

void CLayerCountBox::SetValue(std::int32_t value, std::int32_t lowest, std::int32_t highest) {
  value_ = value, lowest_ = lowest, highest_ = highest;
  SetItem(value_);
}

void CLayerCountBox::SetItem(std::int32_t index) {
  char name[kLayerTextHigh + 1] = {};
  if (layers_) layers_->GetUsrName(index, kLayerTextHigh, name);
  vcont::CEditBox::SetText(name);
  InvalidateView();
}

void CLayerCountBox::GetItem(std::int32_t* index) {
  const std::string text = Text().substr(0, kLayerTextHigh);
  std::int32_t found = 0;
  bool flag = false;
  if (layers_ && layers_->GetPageIndex(kLayerTextHigh, text.c_str(), found, flag) && index) *index = found;
}

void CLayerCountBox::StepUp() {
  if (value_ < highest_) SetItem(++value_);
}

void CLayerCountBox::StepDown() {
  if (value_ > lowest_) SetItem(--value_);
}

void CLayerCountBox::EnterPressed() {
  GetItem(&value_);
  SetItem(value_);
  vcont::CCountBox::EnterPressed();
}

void CLayerCountBox::ReceiveEvent(vcore::TEvent* event) {
  if (IsCountBoxCommand(event, this)) {
    if (event->Code == vcont::ncStepUp) StepUp();
    else if (event->Code == vcont::ncStepDown) StepDown();
    else GetItem(&value_);
    StopEvent(event);
  }
  vcont::CCountBox::ReceiveEvent(event);
}

}  // namespace sw_dlg
