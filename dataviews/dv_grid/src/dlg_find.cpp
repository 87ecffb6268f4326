// The find and replace box: the two combo boxes filled from their
// histories, the options, range and direction groups, and what OK writes.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_struct_texts.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vscreen.h"

namespace sw_dlg {

namespace {

// Runs one dialog in two forms, find alone or find with replace, over buffers, an option word and
// history lists that belong to the caller. Init fills the combo boxes from the histories and
// splits the option word over three button groups. Accept does the reverse: it writes the texts,
// adds them to the histories and packs the groups into the word again. The pointers are kept from
// Init to Accept, so what they point to must live as long as the box.
constexpr std::int32_t kFindW = 458, kFindH = 129, kReplaceH = 205;
constexpr std::uint32_t kFindComboStyle = 1;
constexpr std::uint32_t kFindElemHigh = sizeof(CTextListElem::text) - 1;
constexpr std::uint32_t kFindOptionBits = 0x1F, kFindScopeBits = 7, kFindDirectionBits = 3;
constexpr std::uint32_t kFindScopeShift = 5, kFindDirectionShift = 8;

void FillFromHistory(vcont::CComboBox* combo, vlist::CBList* history) {
  if (!history || history->IsEmpty()) return;
  // The first element is the newest, and it becomes the text shown until Init sets the caller's
  // own.
  combo->SetText(static_cast<CTextListElem*>(history->first)->text);
  for (vlist::CBListElem* p = history->first; p; p = p->next) {
    const char* t = static_cast<CTextListElem*>(p)->text;
    combo->AddString(std::string(t, strnlen(t, kFindElemHigh)).c_str());
  }
  combo->ListUpdated();
}

std::string FindBounded(const char* text, std::uint32_t high) {
  return text ? std::string(text, strnlen(text, high + 1)) : std::string();
}

// The combo's text into the caller's buffer (at most 255 characters).
void StoreFindText(const vcont::CComboBox* combo, char* out) {
  // The buffer needs room for kFindTextHigh characters and the terminator.
  const std::string t = combo->GetText().substr(0, kFindTextHigh);
  std::memcpy(out, t.data(), t.size());
  out[t.size()] = '\0';
}

}  // namespace

// Keeps the newest text first and at most kHistoryMax entries. An empty text is ignored, and one
// already in the list stays at its old place instead of moving to the front.
void AddToHistory(vlist::CBList& list, const char* text) {
  if (!text || text[0] == '\0') return;
  for (vlist::CBListElem* p = list.first; p; p = p->next)
    if (std::strcmp(static_cast<CTextListElem*>(p)->text, text) == 0) return;
  // Room is made before the insertion, so the list is cut to kHistoryMax - 1 elements. The oldest
  // is at the end because new ones go in at the front.
  while (list.count > kHistoryMax - 1) {
    vlist::CBListElem* oldest = list.last;
    if (!list.Locate(oldest)) break;
    list.Remove();
    void* storage = oldest;
    rtbase::StorageFree(storage);
  }
  auto* e = utilkit::StorageNew<CTextListElem>();
  std::strncpy(e->text, text, kFindElemHigh);
  if (list.IsEmpty()) list.Append(e);
  else list.InsertFirst(e);
}

void CFindDialog::Init(const vcom::CRect& rect, std::uint32_t findHigh, char* findText, std::uint32_t replaceHigh,
                       char* replaceText, std::uint32_t* options, vlist::CBList* findHistory,
                       vlist::CBList* replaceHistory, bool replaceForm) {
  findText_ = findText, replaceText_ = replaceText, options_ = options;
  findHistory_ = findHistory, replaceHistory_ = replaceHistory;
  replace_ = replaceForm;
  InitBody(rect, kFindW, replace_ ? kReplaceH : kFindH, replace_ ? dv_grid_::_ReplaceTitle : dv_grid_::_FindTitle,
           kFindKind);
  const std::int32_t frameH = vcore::HeightOfFrame;
  Find = Make<vcont::CComboBox>();
  Find->Init(Scaled(96, 10, replace_ ? 264 : 178, 0, kComboHeight), kFindComboStyle);
  FillFromHistory(Find, findHistory_);
  // Set after the history fill, which has put the newest history entry into the edit line.
  Find->SetText(FindBounded(findText_, findHigh).c_str());
  Label(8, frameH + 10, 86, dv_grid_::_FindText, Find);
  Body->Register(Find);
  if (replace_) {
    ReplaceWith = Make<vcont::CComboBox>();
    ReplaceWith->Init(Scaled(96, 44, 264, 0, kComboHeight), kFindComboStyle);
    FillFromHistory(ReplaceWith, replaceHistory_);
    ReplaceWith->SetText(FindBounded(replaceText_, replaceHigh).c_str());
    Label(8, frameH + 44, 86, dv_grid_::_Replace, ReplaceWith);
    Body->Register(ReplaceWith);
  }
  // The find form has no second combo row, so its groups start higher, and they are lower because
  // three options are shown instead of five.
  const std::int32_t y = replace_ ? 78 : 41, h = replace_ ? 119 : 79;
  Options = Make<vcont::CButtonGroup>();
  Options->Init(Scaled(8, y, 175, h), dv_grid_::_FindOptions);
  const char* const options_texts[] = {dv_grid_::_CaseSens, dv_grid_::_FindData, dv_grid_::_FindFormula,
                                       dv_grid_::_PromptOnRep, dv_grid_::_ReplaceAll};
  for (int i = 0; i < (replace_ ? 5 : 3); ++i) AddButton(Options, false, 5, 20 * i, 165, options_texts[i]);
  Scope = Make<vcont::CButtonGroup>();
  Scope->Init(Scaled(191, y, 140, h), dv_grid_::_FindScope);
  const char* const scope_texts[] = {dv_grid_::_FromCrsr, dv_grid_::_SelText, dv_grid_::_Global};
  for (int i = 0; i < 3; ++i) AddButton(Scope, true, 5, 20 * i, 130, scope_texts[i]);
  Direction = Make<vcont::CButtonGroup>();
  Direction->Init(Scaled(339, y, 111, h), dv_grid_::_FindDirection);
  AddButton(Direction, true, 5, 0, 101, dv_grid_::_Forward);
  AddButton(Direction, true, 5, 20, 101, dv_grid_::_Backward);
  const std::uint32_t word = options_ ? *options_ : 0;
  Options->SetValue(word & kFindOptionBits);
  // The word holds the options in bits 0 to 4, the scope in bits 5 to 7 and the direction in bits
  // 8 and 9. For 0x123 the options are 3, the scope is (0x123 >> 5) & 7 = 1 and the direction is
  // 1. Accept packs them with the same shifts: 3 | 32 | 256 = 0x123.
  Scope->SetValue((word >> kFindScopeShift) & kFindScopeBits);
  Direction->SetValue((word >> kFindDirectionShift) & kFindDirectionBits);
  for (vcont::CButtonGroup* g : {Options, Scope, Direction}) Body->Register(g);
  // The wider combos of the replace form end at 96 + 264 = 360, which leaves one column, so the
  // buttons stand one above the other. In the find form the combo ends at 274 and both fit side by
  // side.
  if (replace_) AddButtons(Body, 376, 6, 376, 40, 78);
  else AddButtons(Body, 290, 6, 376, 6, 78);
}

bool CFindDialog::Accept() {
  if (findText_) {
    StoreFindText(Find, findText_);
    if (findHistory_) AddToHistory(*findHistory_, findText_);
  }
  // The find form has no ReplaceWith box, so the form is checked before the pointer.
  if (replace_ && replaceText_) {
    StoreFindText(ReplaceWith, replaceText_);
    if (replaceHistory_) AddToHistory(*replaceHistory_, replaceText_);
  }
  if (options_)
    *options_ = (Options->GetValue() & kFindOptionBits) | ((Scope->GetValue() & kFindScopeBits) << kFindScopeShift) |
                ((Direction->GetValue() & kFindDirectionBits) << kFindDirectionShift);
  return true;
}

bool DoFindDialog(view::CNodeView* owner, char* findText, char* replaceText, std::uint32_t* options,
                  vlist::CBList* findHistory, vlist::CBList* replaceHistory, bool replaceForm) {
  return RunBox<CFindDialog>(owner, kFindTextHigh, findText, kFindTextHigh, replaceText, options, findHistory,
                             replaceHistory, replaceForm) == vcore::cmOK;
}

}  // namespace sw_dlg
