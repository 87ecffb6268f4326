// The number format pane: the groups and formats of a working copy of the
// table's format list, the three patterns, and the user's formats
// overwritten, added and deleted; its box.
#include <algorithm>
#include <cstring>
#include <string>

#include "dlg_layout.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/dlg_texts.h"

namespace sw_dlg {

using namespace layout;

namespace {

// Lets the user pick a number format and edit the user formats of a list, working on a private
// copy until SaveChanges puts it into the caller's list. Two numberings meet here: a slot is an
// index from 0 into a group's entries and may be empty, while an entry is a line of the format
// list box, counted from 1 over the filled slots. SlotOfEntry and EntryOfSlot convert between
// them. ReceiveEvent follows the selections and commands, keeping group_, slot_, the list boxes,
// the pattern fields and the buttons together.
constexpr std::int32_t kEditH = 20;

// The pattern text of an edit box as a record's field (80 characters).
void CopyPattern(const std::string& text, gr_dta::TStr80_& out) {
  // A longer text is cut, which leaves room for the terminator at out[n] even when n is
  // kPatternHigh.
  const std::size_t n = std::min<std::size_t>(text.size(), gr_dta::kPatternHigh);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

CFormatNumberPane::CFormatNumberPane() = default;
CFormatNumberPane::~CFormatNumberPane() = default;

// A user's slot is a filled one at or after the group's firstUser. The bound is tested before the
// array is read, so an out-of-range slot gives false.
bool CFormatNumberPane::IsUserSlot(std::uint32_t slot) const {
  const gr_dta::TNumberGroup* g = CurGroup();
  return g && slot < gr_dta::kGroupEntries && slot >= g->firstUser && g->entries[slot] != nullptr;
}

// Counts filled slots until the wanted line is reached. With slots 0, 1 and 4 filled, entry 3
// gives slot 4, and entry 4 gives kNoChoice.
std::uint32_t CFormatNumberPane::SlotOfEntry(std::int32_t entry) const {
  const gr_dta::TNumberGroup* g = CurGroup();
  if (!g || entry < 1) return kNoChoice;
  std::int32_t n = 0;
  for (std::uint32_t k = 0; k < gr_dta::kGroupEntries; ++k)
    if (g->entries[k] && ++n == entry) return k;
  return kNoChoice;
}

std::int32_t CFormatNumberPane::EntryOfSlot(std::uint32_t slot) const {
  const gr_dta::TNumberGroup* g = CurGroup();
  if (!g || slot >= gr_dta::kGroupEntries || !g->entries[slot]) return 0;
  std::int32_t n = 0;
  for (std::uint32_t k = 0; k <= slot; ++k)
    if (g->entries[k]) ++n;
  return n;
}

void CFormatNumberPane::Init(const vcom::CRect& rect, std::uint32_t* group, std::uint32_t* slot,
                             gr_dta::CNumberList* list, bool mixed) {
  view::CView::Init(ToView(rect));
  callerGroup_ = group;
  callerSlot_ = slot;
  list_ = list;
  // Edits go to this copy, so leaving the box without saving keeps the caller's list as it was.
  copy_.reset(list->Copy());
  group_ = *group > gr_dta::fcPercent ? 0 : *group;
  slot_ = *slot;
  // A slot that is out of range or empty in the chosen group falls back to slot 0.
  if (const gr_dta::TNumberGroup* g = CurGroup(); !g || slot_ >= gr_dta::kGroupEntries || !g->entries[slot_])
    slot_ = 0;
  // Mixed means the caller has no single format to show: nothing is selected, and the format list
  // stays empty until a group is picked. It must follow the corrections above, which would
  // otherwise replace kNoChoice.
  if (mixed) group_ = slot_ = kNoChoice;

  Groups = Make<vcont::CListBox>();
  Groups->Init(Scaled(5, 30, 145, 150));
  Groups->Receiver = this;
  // Groups are added in index order, so group g stands on line g + 1; the selection handler
  // subtracts the 1 again.
  for (std::uint32_t g = 0; g < gr_dta::kGroups; ++g) Groups->AddString(copy_->Group(g)->name);
  auto* label = Make<vcont::CSelectableText>();
  label->Init(Scaled(5, 8, 140, 0, kCheckHeight), dv_grid_::_NumberGroup, Groups);
  Register(label);
  Register(Groups);
  Formats = Make<vcont::CListBox>();
  Formats->Init(Scaled(165, 30, 145, 150));
  Formats->Receiver = this;
  label = Make<vcont::CSelectableText>();
  label->Init(Scaled(170, 8, 140, 0, kCheckHeight), dv_grid_::_NumberList, Formats);
  Register(label);
  Register(Formats);
  const char* const labels[3] = {dv_grid_::_PlusNumber, dv_grid_::_MinusFormat, dv_grid_::_ZeroFormat};
  const std::int32_t labelHot[3] = {0, 3, 0};
  // The rows lie 25 apart, at 190, 215 and 240. An edit box is made before its label, as the label
  // is bound to it.
  for (int i = 0; i < 3; ++i) {
    Patterns[i] = Make<vcont::CEditBox>();
    Patterns[i]->Init(Scaled(120, 190 + 25 * i, 190, kEditH), gr_dta::kPatternHigh, "");
    label = Make<vcont::CSelectableText>();
    label->Init(Scaled(5, 190 + 25 * i, 110, kEditH), labels[i], Patterns[i]);
    label->SetHotPos(labelHot[i]);
    Register(label);
    Register(Patterns[i]);
  }
  Rewrite = Make<vcont::CButton>();
  Rewrite->Init(Scaled(320, ButtonTop, 80, 0), dv_grid_::_Rewrite, cmFormatRewrite);
  Append = Make<vcont::CButton>();
  Append->Init(Scaled(320, ButtonTop + 30, 80, 0), dv_grid_::_Append, cmFormatAppend);
  Append->SetHotPos(2);
  Delete = Make<vcont::CButton>();
  Delete->Init(Scaled(320, ButtonTop + 60, 80, 0), dv_grid_::_Delete, cmFormatDelete);
  for (vcont::CButton* b : {Rewrite, Append, Delete}) {
    b->Receiver = this;
    Register(b);
  }
  if (!mixed) {
    Groups->SetSelIndex(static_cast<std::int32_t>(group_) + 1);
    FillFormats();
    Formats->SetSelIndex(EntryOfSlot(slot_));
  }
  ShowFormat();
  EnableEdit(!mixed && IsUserSlot(slot_));
}

// Refills the list with the positive patterns of the group's filled slots, in slot order;
// EntryOfSlot and SlotOfEntry rely on that order.
void CFormatNumberPane::FillFormats() {
  Formats->DeleteAll();
  const gr_dta::TNumberGroup* g = CurGroup();
  if (!g) return;
  for (std::uint32_t k = 0; k < gr_dta::kGroupEntries; ++k)
    if (g->entries[k]) Formats->AddString(g->entries[k]->positive);
}

void CFormatNumberPane::ShowFormat() {
  const gr_dta::TNumberGroup* g = CurGroup();
  const gr_dta::TNumberListElem* e = g && slot_ < gr_dta::kGroupEntries ? g->entries[slot_] : nullptr;
  Patterns[0]->SetText(e ? e->positive : "");
  // A time format has one pattern and a date format two, without the zero one. Fields that don't
  // apply are emptied as well as disabled, so no stale text is read from them when a record is
  // built.
  const bool date = group_ == gr_dta::fcDate, time = group_ == gr_dta::fcTime;
  Patterns[1]->SetText(e && !time ? e->negative : "");
  Patterns[2]->SetText(e && !date && !time ? e->zero : "");
  SetEnabled(Patterns[1], !time);
  SetEnabled(Patterns[2], !date && !time);
}

void CFormatNumberPane::EnableEdit(bool user) {
  SetEnabled(Rewrite, user);
  SetEnabled(Delete, user);
}

void CFormatNumberPane::ReceiveEvent(vcore::TEvent* event) {
  if (!IsCommand(event)) {
    COptionPane::ReceiveEvent(event);
    return;
  }
  if (event->Code == vcont::ncSelectionMoved && event->Data == Groups) {
    StopEvent(event);
    const std::int32_t sel = Groups->GetSelIndex();
    if (sel < 1) return;
    group_ = static_cast<std::uint32_t>(sel - 1);
    FillFormats();
    Formats->SetSelIndex(1);
    // A new group starts at its first format, so Rewrite and Delete are switched off until a user
    // format is selected.
    slot_ = 0;
    ShowFormat();
    EnableEdit(false);
    const gr_dta::TNumberGroup* g = CurGroup();
    // Appending is allowed while the fixed slots and the user formats together leave room in the
    // group.
    SetEnabled(Append, g->firstUser + g->userCount < gr_dta::kGroupEntries);
    return;
  }
  if (event->Code == vcont::ncSelectionMoved && event->Data == Formats) {
    StopEvent(event);
    const std::uint32_t slot = SlotOfEntry(Formats->GetSelIndex());
    if (slot == kNoChoice) return;
    slot_ = slot;
    ShowFormat();
    EnableEdit(IsUserSlot(slot_));
    SetEnabled(Append, slot_ < gr_dta::kGroupEntries - 1);
    return;
  }
  // The commands below index the copy by group_, so without a chosen group they are passed on
  // untouched.
  if (group_ == kNoChoice) {
    COptionPane::ReceiveEvent(event);
    return;
  }
  gr_dta::TNumberListElem e{};
  CopyPattern(Patterns[0]->Text(), e.positive);
  CopyPattern(Patterns[1]->Text(), e.negative);
  CopyPattern(Patterns[2]->Text(), e.zero);
  switch (event->Code) {
    case cmFormatRewrite:
      StopEvent(event);
      // The list line shows the positive pattern, so it's changed just when the copy accepted the
      // new record.
      if (copy_->ReplaceElem(group_, slot_, e)) Formats->SetSelString(gr_dta::kPatternHigh, e.positive);
      return;
    case cmFormatAppend: {
      StopEvent(event);
      const std::uint32_t slot = copy_->AppendElem(group_, e);
      if (slot == gr_dta::kNoFormat || slot >= gr_dta::kGroupEntries) return;
      slot_ = slot;
      // The new slot may not be the last filled one, so the list is rebuilt and its line worked
      // out from the slot.
      FillFormats();
      Formats->SetSelIndex(EntryOfSlot(slot_));
      EnableEdit(true);
      SetEnabled(Append, copy_->GetUserCounter(group_) < gr_dta::kMaxUserFormats);
      return;
    }
    case cmFormatDelete: {
      StopEvent(event);
      const std::int32_t entry = Formats->GetSelIndex();
      if (!IsUserSlot(slot_) || !copy_->DeleteElem(group_, slot_)) return;
      Formats->DeleteIndex(entry);
      Formats->SetSelIndex(std::min(entry, Formats->Count()));
      slot_ = SlotOfEntry(Formats->GetSelIndex());
      if (slot_ == kNoChoice) slot_ = 0;
      ShowFormat();
      EnableEdit(IsUserSlot(slot_));
      SetEnabled(Append, true);
      return;
    }
    default: break;
  }
  COptionPane::ReceiveEvent(event);
}

bool CFormatNumberPane::SaveChanges() {
  *callerGroup_ = group_;
  *callerSlot_ = slot_;
  // The caller's list object stays the same; it's taken down and set up again before it receives
  // the copy's data.
  list_->Done();
  list_->Init();
  list_->CopyData(*copy_);
  return true;
}

void CFormatNumberPane::Done() {
  COptionPane::Done();
  copy_.reset();
}

void CFormatNumber::Init(const vcom::CRect& rect, std::uint32_t* group, std::uint32_t* slot,
                         gr_dta::CNumberList* list, bool mixed) {
  InitBox(rect, 410, 270, dv_grid_::_TitleFormatNumber);
  auto* pane = MakePane<CFormatNumberPane>();
  // Must be set before Init, which places the three buttons from it: at 110, 140 and 170, below OK
  // and Cancel in the same column.
  pane->ButtonTop = 110;
  pane->Init(PaneRect(), group, slot, list, mixed);
  RegisterPane(false);
  AddButtons(Pane(), 320, 30, 60, 80);
}

// True just for OK.
bool DoFormatNumber(view::CNodeView* owner, std::uint32_t* group, std::uint32_t* slot, gr_dta::CNumberList* list,
                    bool mixed) {
  return RunBox<CFormatNumber>(owner, group, slot, list, mixed) == vcore::cmOK;
}

}  // namespace sw_dlg
