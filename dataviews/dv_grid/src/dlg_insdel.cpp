// The insert and delete boxes with their count kept within the sheet, the
// clear box in its two forms and the paste-special box.
#include <algorithm>

#include "dv_grid/dlg_insdel.h"
#include "dv_grid/dlg_struct_texts.h"

namespace sw_dlg {

namespace {

// Sets up the boxes that insert, delete, clear and paste, and writes the choices back through the
// caller's pointers, which must stay valid until Accept. Rows and columns share CInsertBox: Build
// makes either Row or Column by the columns flag, and the other pointer is not to be used. Room
// works out how many rows or columns fit from the chosen position, and CutCount holds Count to it
// while the box is open and again in Accept. The clear and paste boxes keep their state in one
// button group whose value is a set of bits.
constexpr std::int32_t kInsertBoxW = 170, kInsertBoxH = 170;
constexpr std::int32_t kChoiceBoxW = 220, kClearBoxH = 80, kPasteBoxH = 105;
constexpr const char* kInsertMask = "######";

// Data must be set because ReceiveEvent takes it as the view that sent the note.
bool IsInsertCountNote(const vcore::TEvent* e) {
  return e && e->Kind == vcore::evCommand && e->Data &&
         (e->Code == vcont::ncTextChanged || e->Code == vcont::ncStepUp || e->Code == vcont::ncStepDown);
}

}  // namespace

// --- Insert and delete ------------------------------------------------------------------------------

void CInsertBox::Build(const vcom::CRect& rect, std::uint8_t* flag, std::int32_t* position, std::int32_t* count,
                       std::int32_t lowest, bool columns) {
  flag_ = flag, position_ = position, count_ = count, lowest_ = lowest, columns_ = columns;
  // On entry the flag tells insert from delete; Accept writes the picked button into the same
  // byte.
  const bool insert = flag && *flag != 0;
  const char* title = columns ? (insert ? dv_grid_::_InsertColumnTitle : dv_grid_::_DeleteColumnTitle)
                              : (insert ? dv_grid_::_InsertLineTitle : dv_grid_::_DeleteLineTitle);
  InitBody(rect, kInsertBoxW, kInsertBoxH, title);
  Choice = Make<vcont::CButtonGroup>();
  Choice->Init(Scaled(5, 2, 160, 70), "");
  const char* first = columns ? (insert ? dv_grid_::_InsertColumnR : dv_grid_::_DeleteColumnR)
                              : (insert ? dv_grid_::_InsertLineR : dv_grid_::_DeleteLineR);
  AddButton(Choice, true, 3, 2, 150, first);
  AddButton(Choice, true, 3, 25, 150, columns ? dv_grid_::_ShiftRow : dv_grid_::_ShiftCol);
  Choice->SetValue(1);
  Body->Register(Choice);
  const std::int32_t limit = columns ? kCountColumns : kCountRows;
  if (columns) {
    // lowest_ must not be above kCountColumns, as std::clamp needs ordered bounds.
    column_ = std::clamp(position ? *position : 0, lowest_, kCountColumns);
    Column = Make<CColumnCountBox>();
    Column->Init(Scaled(80, 77, 85, 0, kComboHeight), &column_, kCountColumns);
    Column->Receiver = this;
    Label(10, 80, 60, dv_grid_::_Column, Column);
    Body->Register(Column);
  } else {
    Row = Make<vcont::CIntegerCountBox>();
    Row->Init(Scaled(80, 77, 85, 0, kComboHeight), position ? *position : lowest_, lowest_, kCountRows, 1);
    Row->SetMask(kInsertMask);
    Row->Receiver = this;
    Label(10, 80, 60, dv_grid_::_Line, Row);
    Body->Register(Row);
  }
  Count = Make<vcont::CIntegerCountBox>();
  Count->Init(Scaled(80, 103, 85, 0, kComboHeight), count ? *count : 1, 0, limit, 1);
  Count->SetMask(kInsertMask);
  Count->Receiver = this;
  Label(10, 105, 60, dv_grid_::_Count, Count);
  Body->Register(Count);
  // Has to wait until Count and the position box both exist, since it reads them.
  CutCount();
  auto* line = Make<vcont::CShadedLine>();
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  const vcore::TRect at = Scaled(0, 132, kInsertBoxW, 2);
  line->Init(vcore::TRect{0, at.y, w, at.h});
  line->Options &= ~view::ofSelectable;
  Body->Register(line);
  AddButtons(Body, 10, 140, 90, 140, 70);
}

std::int32_t CInsertBox::Room() const {
  // Columns count from 0 and rows from 1. In a sheet of 100, column 99 leaves room for 1, and so
  // does row 100, as 100 + 1 - 100.
  if (columns_) return kCountColumns - Column->Column();
  return kCountRows + 1 - Row->GetValue();
}

void CInsertBox::CutCount() {
  // A position past the end would give a negative room; the count then becomes 0.
  const std::int32_t room = std::max(Room(), 0);
  if (Count->GetValue() > room) Count->SetValue(room);
}

void CInsertBox::ReceiveEvent(vcore::TEvent* event) {
  if (IsInsertCountNote(event)) {
    view::CView* from = static_cast<view::CView*>(event->Data);
    if (columns_ && from == Column) {
      // The column is brought into range before the count is cut, because the room depends on it.
      Column->SetColumn(std::clamp(Column->Column(), lowest_, kCountColumns));
      CutCount();
      StopEvent(event);
      return;
    }
    // A step down in the row form goes on to the base class, as do notes from the row box.
    if (from == Count && (columns_ || event->Code != vcont::ncStepDown)) {
      CutCount();
      StopEvent(event);
      return;
    }
  }
  CDialogBox::ReceiveEvent(event);
}

bool CInsertBox::Accept() {
  if (flag_) *flag_ = Choice->GetValue() == kSecondButton ? 1 : 0;
  if (columns_) {
    Column->GetColumn(&column_);
    column_ = std::max(column_, lowest_);
    if (position_) *position_ = column_;
  } else if (position_) {
    *position_ = Row->GetValue();
  }
  // Cuts once more, since a change of row does not cut the count while the box is open.
  CutCount();
  if (count_) *count_ = Count->GetValue();
  return true;
}

void CInsertColumn::Init(const vcom::CRect& rect, std::uint8_t* flag, std::int32_t* column, std::int32_t* count,
                         std::int32_t lowest, std::int32_t) {
  Build(rect, flag, column, count, lowest, true);
}

void CInsertLine::Init(const vcom::CRect& rect, std::uint8_t* flag, std::int32_t* row, std::int32_t* count,
                       std::int32_t lowest, std::int32_t) {
  // Rows start at 1, so a lowest of 0 is raised.
  Build(rect, flag, row, count, std::max(lowest, 1), false);
}

// --- Clear and paste ------------------------------------------------------------------------------------

void CClearBox::Init(const vcom::CRect& rect, std::uint32_t* choice, std::uint32_t form) {
  choice_ = choice;
  const bool paste = (form & cfPaste) != 0;
  InitBody(rect, kChoiceBoxW, paste ? kPasteBoxH : kClearBoxH, paste ? dv_grid_::_CopyBox : dv_grid_::_ClearBox);
  Choice = Make<vcont::CButtonGroup>();
  Choice->Init(Scaled(3, 3, 125, paste ? 95 : 70), "");
  AddButton(Choice, true, 3, 2, 115, dv_grid_::_ClearAll);
  AddButton(Choice, true, 3, 25, 115, dv_grid_::_ClearValue);
  if (paste) AddButton(Choice, false, 3, 48, 115, dv_grid_::_ItemSize);
  // Bits without a button in this form are masked off: ccSizes counts just for the paste form. A
  // null choice starts with ccAll.
  Choice->SetValue(choice ? *choice & (paste ? (ccAll | ccValue | ccSizes) : (ccAll | ccValue)) : ccAll);
  Body->Register(Choice);
  AddButtons(Body, 135, 10, 45, 80);
}

bool CClearBox::Accept() {
  if (choice_) *choice_ = Choice->GetValue();
  return true;
}

void CCopyBox::Init(const vcom::CRect& rect, std::uint32_t* paste) {
  paste_ = paste;
  InitBody(rect, kChoiceBoxW, kPasteBoxH, dv_grid_::_CopyBox);
  Choice = Make<vcont::CButtonGroup>();
  Choice->Init(Scaled(3, 3, 125, 95), "");
  AddButton(Choice, false, 3, 2, 115, dv_grid_::_CopyValue);
  AddButton(Choice, false, 3, 25, 115, dv_grid_::_CopyFormat);
  AddButton(Choice, false, 3, 48, 115, dv_grid_::_ItemSize);
  // Starts with no button set when the caller gives no value, and ignores bits other than these
  // three.
  Choice->SetValue(paste ? *paste & (pcValues | pcAttributes | pcSizes) : 0);
  Body->Register(Choice);
  AddButtons(Body, 135, 10, 45, 80);
}

bool CCopyBox::Accept() {
  if (paste_) *paste_ = Choice->GetValue();
  return true;
}

}  // namespace sw_dlg
