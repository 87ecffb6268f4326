// The go-to box with its history of earlier targets, and the mark-block
// box that keeps its first corner at or before its second.
#include <algorithm>
#include <cstring>

#include "dv_grid/dlg_goto.h"
#include "dv_grid/dlg_struct_texts.h"
#include "utilkit/helpers.h"
#include "utilkit/storage_new.h"

namespace sw_dlg {

namespace {

// Runs two boxes that edit cell positions: one takes a target cell, typed or picked from a
// history, the other the two corners of a block. Both copy the caller's values in Init and write
// results back in Accept, so the caller's pointers must stay valid that long. In the go-to box
// chosen_ holds the picked history line, or 0 for typed text, and Accept updates the history by
// it. The mark box compares its corners after each step or edit and pulls the changed one back
// when they cross.
constexpr std::int32_t kGoToBoxW = 225, kGoToBoxH = 180;
constexpr std::int32_t kMarkBoxW = 230, kMarkBoxH = 140;

// A null control matches nothing, not even an event whose Data is null.
bool GoToFrom(const vcore::TEvent* e, const view::CView* control) {
  return e && e->Kind == vcore::evCommand && e->Data == control && control != nullptr;
}

bool IsGoToCountCode(std::uint32_t code) {
  return code == vcont::ncTextChanged || code == vcont::ncStepUp || code == vcont::ncStepDown;
}

// Whether the first cell comes after the second in the row-major order.
bool CellAfter(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  // Columns count just within one row: (2, 5) is not after (3, 1), but (3, 4) is.
  return row1 > row2 || (row1 == row2 && col1 > col2);
}

}  // namespace

// --- Go to ----------------------------------------------------------------------------------------

void CGoToBox::Init(const vcom::CRect& rect, CStack* history, std::int32_t* row, std::int32_t* column,
                    std::int32_t, std::int32_t) {
  history_ = history;
  callerRow_ = row;
  callerColumn_ = column;
  row_ = row ? *row : 1;
  column_ = column ? *column : 0;
  InitBody(rect, kGoToBoxW, kGoToBoxH, dv_grid_::_GoToTitle);
  Item = Make<CItemCountBox>();
  Item->Init(Scaled(5, 30, 120, 0, kComboHeight), &row_, &column_, kCountRows, kCountColumns);
  Item->Receiver = this;
  Label(5, 5, 120, dv_grid_::_GoToItem, Item);
  Body->Register(Item);
  // From here on a text that differs from lastSeen_ counts as an edit.
  lastSeen_ = Item->Text();
  List = Make<vcont::CListBox>();
  List->Init(Scaled(5, 60, 120, 120));
  List->Receiver = this;
  if (history_) {
    vlist::CListElem* e = nullptr;
    for (bool ok = history_->GetFirst(&e); ok; ok = history_->GetNext(&e)) {
      const auto* t = static_cast<const utilkit::CText80ListElem*>(e);
      List->AddString(std::string(t->text, strnlen(t->text, kGoToTextHigh)).c_str());
    }
  }
  Body->Register(List);
  if (List->Count() > 0) {
    // The field keeps the caller's cell; accepting it unedited finds chosen_ at 1, so no new
    // history entry is made.
    List->SetSelIndex(1);
    chosen_ = 1;
  }
  AddButtons(Body, 140, 7, 40, 80);
}

// Drops the picked line once the field's text has changed. Accept calls it too, which catches an
// edit that came without a notification.
void CGoToBox::TextSeen() {
  if (Item->Text() == lastSeen_) return;
  chosen_ = 0;
  lastSeen_ = Item->Text();
}

void CGoToBox::ReceiveEvent(vcore::TEvent* event) {
  if (GoToFrom(event, List) && (event->Code == vcont::ncSelectionMoved || event->Code == vcont::ncSelectionConfirmed ||
                              event->Code == vcont::ncTextChanged)) {
    const std::int32_t sel = List->GetSelIndex();
    if (sel >= 1) {
      chosen_ = static_cast<std::uint32_t>(sel);
      // The picked text is what the field shows now: only an edit makes
      // the target a typed one.
      Item->SetText(List->GetString(sel).c_str());
      Item->InvalidateView();
      lastSeen_ = Item->Text();
    }
    StopEvent(event);
    return;
  }
  if (GoToFrom(event, Item) && IsGoToCountCode(event->Code)) {
    TextSeen();
    StopEvent(event);
    return;
  }
  CDialogBox::ReceiveEvent(event);
}

bool CGoToBox::Accept() {
  TextSeen();
  std::int32_t row = callerRow_ ? *callerRow_ : 1, column = callerColumn_ ? *callerColumn_ : 0;
  Item->GetItem(&row, &column);
  // The row goes out one less than the box gives it, so 5 is returned as 4; the column is
  // unchanged.
  if (callerRow_) *callerRow_ = row - 1;
  if (callerColumn_) *callerColumn_ = column;
  if (!history_) return true;
  // Cut to the limit with which Init reads the entries back.
  const std::string text = Item->Text().substr(0, kGoToTextHigh);
  std::uint32_t at = chosen_;
  // Typed text is looked up first, so a target entered again moves up instead of being stored
  // twice: with B and A in the history, typing A gives at = 2 and the order A, B.
  if (at == 0) {
    vlist::CListElem* e = nullptr;
    std::uint32_t n = 0;
    for (bool ok = history_->GetFirst(&e); ok; ok = history_->GetNext(&e)) {
      ++n;
      if (text == static_cast<const utilkit::CText80ListElem*>(e)->text) {
        at = n;
        break;
      }
    }
  }
  if (at != 0) {
    history_->MoveToTop(at);
  } else {
    auto* e = utilkit::StorageNew<utilkit::CText80ListElem>();
    std::memcpy(e->text, text.data(), text.size());
    // The stack takes over the element; nothing here frees it.
    history_->Push(e);
  }
  return true;
}

// The two zeros fill parameters that Init leaves unnamed and unused.
bool DoGoToBox(view::CNodeView* owner, CStack* history, std::int32_t* row, std::int32_t* column) {
  return RunBox<CGoToBox>(owner, history, row, column, 0, 0) == vcore::cmOK;
}

// --- Mark block -------------------------------------------------------------------------------------

void CMarkBlockBox::Init(const vcom::CRect& rect, std::int32_t, std::int32_t, std::uint8_t* addBlock,
                         std::int32_t* column1, std::int32_t* row1, std::int32_t* column2, std::int32_t* row2) {
  addBlock_ = addBlock;
  callerColumn_[0] = column1, callerColumn_[1] = column2;
  callerRow_[0] = row1, callerRow_[1] = row2;
  // Index 0 is the first corner and 1 the second in all these arrays, boxes in Accept included.
  for (int i = 0; i < 2; ++i) {
    row_[i] = callerRow_[i] ? *callerRow_[i] : 1;
    column_[i] = callerColumn_[i] ? *callerColumn_[i] : 0;
  }
  InitBody(rect, kMarkBoxW, kMarkBoxH, dv_grid_::_MarkBlockTitle);
  First = Make<CItemCountBox>();
  First->Init(Scaled(5, 30, 120, 0, kComboHeight), &row_[0], &column_[0], kCountRows, kCountColumns);
  Second = Make<CItemCountBox>();
  Second->Init(Scaled(5, 80, 120, 0, kComboHeight), &row_[1], &column_[1], kCountRows, kCountColumns);
  Label(5, 5, 120, dv_grid_::_From, First);
  Body->Register(First);
  Label(5, 60, 120, dv_grid_::_To, Second);
  Body->Register(Second);
  for (CItemCountBox* b : {First, Second}) b->Receiver = this;
  AddBlock = Make<vcont::CCheckBox>();
  AddBlock->Init(Scaled(5, 110, 120, 0, kCheckHeight), dv_grid_::_AppendBlock, addBlock && *addBlock != 0);
  Body->Register(AddBlock);
  AddButtons(Body, 140, 7, 40, 80);
}

void CMarkBlockBox::ReceiveEvent(vcore::TEvent* event) {
  const bool first = GoToFrom(event, First), second = GoToFrom(event, Second);
  if ((first || second) && IsGoToCountCode(event->Code)) {
    // The box has taken the step or the typed text: the changed corner
    // goes no further than the other one.
    if (CellAfter(row_[0], column_[0], row_[1], column_[1])) {
      // The corner just changed gives way and takes the other's cell. With the second at (4, 7),
      // moving the first to (5, 2) sets the first to (4, 7).
      const int to = first ? 0 : 1, other = 1 - to;
      row_[to] = row_[other], column_[to] = column_[other];
      (first ? First : Second)->SetItem(row_[to], column_[to]);
    }
    StopEvent(event);
    return;
  }
  CDialogBox::ReceiveEvent(event);
}

bool CMarkBlockBox::Accept() {
  CItemCountBox* boxes[2] = {First, Second};
  for (int i = 0; i < 2; ++i) {
    boxes[i]->GetItem(&row_[i], &column_[i]);
    if (callerRow_[i]) *callerRow_[i] = row_[i] - 1;
    if (callerColumn_[i]) *callerColumn_[i] = column_[i];
  }
  if (addBlock_) *addBlock_ = AddBlock->Checked() ? 1 : 0;
  return true;
}

bool DoMarkBlockBox(view::CNodeView* owner, std::uint8_t* addBlock, std::int32_t* column1, std::int32_t* row1,
                    std::int32_t* column2, std::int32_t* row2) {
  return RunBox<CMarkBlockBox>(owner, 0, 0, addBlock, column1, row1, column2, row2) == vcore::cmOK;
}

}  // namespace sw_dlg
