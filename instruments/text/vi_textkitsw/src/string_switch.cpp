// The string switch (vi_textkitsw/string_switch.h): reset, the section
// with its items, input and Enter, handing on with the index output, the
// list procedures and the description.
#include "vi_textkitsw/string_switch.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_textkitsw/module.h"
#include "views/vcont.h"
#include "views/view.h"

namespace vi_textkitsw {

using namespace qk::literals;
using vi_textkit::TextHigh;

namespace {

// Runs a combo list as an instrument: reading the section fills the items and the list, Initialize
// hands on the starting text, and from then on Enter, a choice in the list or a procedure changes
// or hands on the text. Two stores run side by side: Items holds what the source gave and serves
// the description, while the combo list holds the rows shown and is what the procedures change.
// Text holds the text last taken, and SetTextValue compares new values with it before touching the
// field. Opening the list from a procedure is put off: the procedure registers an exception and
// ReceiveEvent opens the list when it arrives. The order of calls is ReadSelf, Initialize, then
// input and procedures, and Done at the end.
struct TProcedure {
  const char* Signature;
  const char* Names;
};
// Indexed by procedure id, so the rows must stay in the order of the enumeration. Invoke reads the
// parameters from behind the first '#': "InsertText#ns" takes two, and "GetSelIndex##C" takes none
// because a second '#' follows at once.
constexpr TProcedure kProcedures[kSwitchProcedures] = {
    {"ClearText#", ""},          {"ClearItem#n", "Index"},  {"AddText#s", "String"},
    {"ShowListBox#", ""},        {"HideListBox#l", "SetSelect"}, {"SetIndex#n", "Index"},
    {"InsertText#ns", "Index String"}, {"DisableEditable#", ""}, {"EnableEditable#", ""},
    {"GetSelIndex##C", ""},
};

constexpr char kwIndexOutput[] = "index_output";
constexpr char kwItem[] = "item";
constexpr char kwEndItem[] = "end_item";
constexpr char kwText[] = "text";
constexpr char kwSelected[] = "selected";

const char* const kHintIndexOutput = "Výstup vybraného indexu z přístroje"_cz;
const char* const kHintItem = "Položka seznamu"_cz;
const char* const kHintText = "Řádek textu"_cz;
const char* const kHintSelected = "Vybraná položka"_cz;
constexpr std::uint64_t kIndexOutputAttributes = 0x171FE0;
// Links the two halves of the description: the item rules name this part, and DescribeProperties
// answers it with the entries of one item. It must differ from the other part numbers in that
// switch.
constexpr DWORD kItemPart = 19;
// The item rule's attribute sets: with three items the first gets 6 and the other two get 10; with
// no items the single blank rule gets 4.
constexpr std::uint64_t kFirstItem = (1u << 1) | (1u << 2);
constexpr std::uint64_t kFurtherItem = (1u << 1) | (1u << 3);
constexpr std::uint64_t kOnlyItem = 1u << 2;

// The shared contexts whose colours DefaultColors takes; they are three of the four kinds in
// kSwitchContextKinds.
constexpr std::uint32_t kSelectedKind = 13;
constexpr std::uint32_t kFieldKind = 27;
constexpr std::uint32_t kBorderKind = 24;

// Works on a copy, so clearing Flags leaves the runtime's shared context as it is. A kind the
// runtime has no context for gives a default-made one.
vgr::TGContext Shared(std::uint32_t kind) {
  vgr::TGContext gc;
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(kind); shared != nullptr) gc = *shared;
  gc.Flags = 0;
  return gc;
}

// Goes through 32 unsigned bits and is then read as signed, so 4294967295 becomes -1. No range is
// checked here.
std::int32_t IndexOf(const qk_def::TValue& v) { return std::int32_t(qk_expr::ValueToCard32(v)); }

}  // namespace

// Serves both Reset, as the starting colours, and DescribeProperties, as the defaults to describe
// against, so the two agree as long as the shared contexts stay the same.
void CStringSwitch::DefaultColors(DWORD (&colors)[vi_textkit::kTextColors],
                                  DWORD (&blinkColors)[vi_textkit::kTextColors]) {
  const vgr::TGContext field = Shared(kFieldKind), selected = Shared(kSelectedKind), border = Shared(kBorderKind);
  colors[vi_textkit::tcTopShadow] = blinkColors[vi_textkit::tcTopShadow] = field.TShadow;
  colors[vi_textkit::tcBottomShadow] = blinkColors[vi_textkit::tcBottomShadow] = field.BShadow;
  // Ink and paper change places in the blink set: a field with black ink on white blinks as white
  // on black. The other colours are equal in both sets.
  colors[vi_textkit::tcInk] = blinkColors[vi_textkit::tcPaper] = field.TextColor;
  colors[vi_textkit::tcPaper] = blinkColors[vi_textkit::tcInk] = field.PaperColor;
  colors[vi_textkit::tcSelectedInk] = blinkColors[vi_textkit::tcSelectedInk] = selected.TextColor;
  colors[vi_textkit::tcSelectedPaper] = blinkColors[vi_textkit::tcSelectedPaper] = selected.PaperColor;
  colors[vi_textkit::tcBorder] = blinkColors[vi_textkit::tcBorder] = border.PaperColor;
}

CStringSwitch::CStringSwitch() {
  Combo = new qk_cont::CQKComboBox;
  // The list gets pointers into the instrument's own Contexts, so colours that ApplyColors fills
  // in later reach it without being set again.
  Combo->Contexts[qk_cont::CQKComboBox::slItems] = &Contexts[vi_textkit::ctSelected];
  Combo->Contexts[qk_cont::CQKComboBox::slSelected] = &Contexts[vi_textkit::ctField];
  Combo->Contexts[qk_cont::CQKComboBox::slDropFrame] = &Contexts[vi_textkit::ctButton];
  Combo->Contexts[qk_cont::CQKComboBox::slPressed] = &Contexts[vi_textkit::ctButtonPressed];
  Combo->Init({0, 0, Rect.w, Rect.h}, kComboStyle, kComboLines);
  // The field tells only an Enter that confirms it.
  if (Combo->Edit != nullptr) Combo->Edit->SetOptions(vcont::eoNotifyOnEnter);
  // Commands of the combo list come to ReceiveEvent, which knows them by the pointer in their
  // Data.
  Combo->Receiver = this;
  Register(Combo);
  FieldView = Combo;
  Reset();
}

CStringSwitch::~CStringSwitch() {
  // An exception registered by ShowListBox may still be waiting; it must not reach an instrument
  // that is gone.
  view::ForgetException(this);
  FreeItems();
}

// The texts are blocks of their own, so they are freed while the elements that point to them still
// exist. The pointer to the described item is cleared because it would otherwise point into the
// freed list.
void CStringSwitch::FreeItems() {
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CSwitchItem*>(e);
    if (item->Text != nullptr) rtbase::StorageFree(item->Text);
  }
  Items.DisposeList();
  describedItem_ = nullptr;
}

// Goes back to the state before a section was read. The rows of the combo list are not touched, so
// ReadSelf deletes them itself.
void CStringSwitch::Reset() {
  DWORD colors[vi_textkit::kTextColors], blinkColors[vi_textkit::kTextColors];
  DefaultColors(colors, blinkColors);
  ResetEntry(colors, blinkColors, kSwitchContextKinds);
  if (IndexOutputIndex != nullptr) FreeExpression(IndexOutputIndex);
  IndexOutput = qk_expr::kEmptyReference;
  FreeItems();
  // The number refers to the items just freed, and zero also lets the next "selected" mark count
  // again.
  SelectedItem = 0;
}

void CStringSwitch::Done() {
  view::ForgetException(this);
  Reset();
  CInstrument::Done();
}

void CStringSwitch::ListChanged() {
  Combo->ListUpdated();
  InvalidateView();
}

// --- Reading the section ----------------------------------------------------------------

bool CStringSwitch::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // A section may be read over an earlier one, so the old entries and rows go first; otherwise the
  // new items would be added behind them.
  Reset();
  Combo->DeleteList();
  // The default place and size; ApplyReadRect uses the rectangle only after the loop, when the
  // entries have been read.
  readRect_ = {vi_textkit::kEntryX, vi_textkit::kEntryY, vi_textkit::kEntryWidth, vi_textkit::kEntryHeight};
  for (;;) {
    char word[vi_textkit::kWordHigh + 1] = "";
    const vi_textkit::TNextWord next = vi_textkit::ReadNextWord(*this, high, err, word);
    if (next == vi_textkit::TNextWord::Failed) return false;
    if (next == vi_textkit::TNextWord::End) break;
    if (!ReadEntry(high, err, word)) return false;
  }
  // Without items the list still gets one row, an empty text.
  if (Items.first == nullptr) {
    Combo->AddString("");
    Combo->ListUpdated();
    Combo->SetSelIndex(0);
  }
  ApplyReadRect();
  // The item's number serves as the list index, counted from 1: a mark in the third item selects
  // 3, and no mark selects 1.
  Combo->SetSelIndex(SelectedItem != 0 ? std::int32_t(SelectedItem) : 1);
  ApplyColors();
  Combo->ListUpdated();
  Events.Resolve(*this);
  return true;
}

bool CStringSwitch::ReadEntry(DWORD high, char* err, const char* word) {
  bool handled = false;
  const bool ok = ReadCommonEntry(high, err, word, handled);
  // The word's owner and the outcome are told apart: a common entry that failed returns its own
  // error here and is not refused as an unknown word.
  if (handled) return ok;
  if (std::strcmp(word, kwIndexOutput) == 0)
    return ReadEquDataElement(high, err, IndexOutput, IndexOutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
  if (std::strcmp(word, kwItem) == 0) return ReadItem(high, err);
  return vi_textkit::RefuseUnknownIdentifier(high, err);
}

bool CStringSwitch::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  // The item joins Items only once its whole block has been read, so the list never holds a
  // half-read one.
  auto* item = utilkit::StorageNew<CSwitchItem>();
  if (!ReadItemEntries(high, err, *item)) {
    // FreeItems can't reach this item, as it is not in the list yet; its text and the element are
    // two blocks and are freed one after the other.
    if (item->Text != nullptr) rtbase::StorageFree(item->Text);
    vlist::CListElem* e = item;
    rtbase::StorageFree(e);
    return false;
  }
  Items.Append(item);
  return true;
}

bool CStringSwitch::ReadItemEntries(DWORD high, char* err, CSwitchItem& item) {
  for (;;) {
    char word[vi_textkit::kWordHigh + 1] = "";
    // Anything but a word fails, the end of the section included: an item has to be closed by its
    // own end word.
    if (vi_textkit::ReadNextWord(*this, high, err, word) != vi_textkit::TNextWord::Word) return false;
    if (std::strcmp(word, kwEndItem) == 0) return ReadSemicolon(high, err);
    if (std::strcmp(word, kwText) == 0) {
      char text[kItemHigh + 1] = "";
      // The three reads stop at the first failure, and the caller frees the item.
      if (!ReadEqu(high, err) || !ReadString(high, err, true, kItemHigh - 1, text, item.TextConst) ||
          !ReadSemicolon(high, err))
        return false;
      if (item.Text != nullptr) rtbase::StorageFree(item.Text);
      // The length counts the terminator: "Auto" has 4 characters and a Length of 5, so the copy
      // below brings the terminator along.
      item.Length = rtbase::StrLength(kItemHigh, text) + 1;
      void* block = nullptr;
      rtbase::StorageAllocate(block, item.Length);
      item.Text = static_cast<char*>(block);
      std::memcpy(item.Text, text, item.Length);
      Combo->AddString(item.Text);
      continue;
    }
    if (std::strcmp(word, kwSelected) == 0) {
      if (!ReadSemicolon(high, err)) return false;
      // The first mark counts; later ones are dropped.
      if (SelectedItem == 0) {
        item.Selected = true;
        // The item is appended only after its block, so the count does not include it yet: in the
        // third block the count is 2 and the number becomes 3.
        SelectedItem = Items.count + 1;
      }
      continue;
    }
    return vi_textkit::RefuseUnknownKeyword(high, err);
  }
}

// --- Input ------------------------------------------------------------------------------------

void CStringSwitch::Enter() { HandEntered(Combo->GetText().c_str()); }

void CStringSwitch::PreviewInput(vcore::TEvent* event) { vi_textkit::RefuseInput(*this, event); }

// The access check comes before everything else, so refused input reaches neither the list nor the
// base. The base then gets its turn before a command is taken as Enter.
void CStringSwitch::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (vi_textkit::RefuseInput(*this, event)) return;
  if (event->Kind == vcore::evException) {
    // The registration is dropped first, so one ShowListBox opens the list once.
    view::ForgetException(this);
    Combo->DoListBox();
    return;
  }
  CInstrument::ReceiveEvent(event);
  if (event->Kind != vcore::evCommand) return;
  // A choice in the list confirms as Enter does.
  const bool chosen = event->Code == vcont::ncSelectionConfirmed && event->Data == Combo;
  if (!chosen && !vi_textkit::IsEnter(event, Combo)) return;
  Enter();
  // The command has done its work as an Enter and should not be handled a second time.
  StopEvent(event);
}

// --- Handing on -------------------------------------------------------------------------------

void CStringSwitch::SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) {
  // The index is written before the text is handed on, so event procedures and receivers already
  // find it up to date. It does not depend on setOutput.
  if (IndexOutput != qk_expr::kEmptyReference) {
    qk_def::TValue index{};
    // The index passes through an unsigned number, so -1 would be written as 4294967295.
    qk_def::SetValueLongReal(&index, double(std::uint32_t(Combo->GetSelIndex())));
    SetDataElement(IndexOutput, IndexOutputIndex, index);
    qk_def::DoneValue(&index);
  }
  // Text still holds the previous text here; it takes the new one only after the hand-on.
  vi_textkit::HandOn(*this, Events, value, Text, setOutput, callReceivers, callProcedures, Output, OutputIndex,
                     &Receivers);
  // The field is rewritten only when the value differs from Text and was taken; otherwise what the
  // field shows stays as it is.
  if (!vi_textkit::DiffersFrom(value, Text) || !vi_textkit::TakeText(value, Text)) return;
  Combo->SetTextString(Text);
  Combo->DisplayUpdate();
}

bool CStringSwitch::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // The marked item's text; with items none of which is marked, item 1's,
  // the one the list selects; without items an empty text.
  if (Items.first != nullptr) {
    const std::string start = Combo->GetString(SelectedItem != 0 ? std::int32_t(SelectedItem) : 1);
    rtbase::StrAssign(vi_textkit::kTextHigh, Text, DWORD(start.size()), start.c_str());
    // Ends a text that fills the buffer to its last place.
    Text[vi_textkit::kTextHigh] = '\0';
  } else {
    Text[0] = '\0';
  }
  qk_def::TValue v{};
  qk_def::SetValueString(&v, vi_textkit::kTextHigh, Text);
  // All three flags are set, so the output, the receivers and the event procedures get the
  // starting text before anybody has entered one, even when it is empty.
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  return true;
}

void CStringSwitch::Blink(bool on) {
  CTextEntry::Blink(on);
  // The drop-down list is a view of its own and is repainted separately; there is none while it is
  // closed.
  if (vcont::CListBox* list = Combo->DropDownList(); list != nullptr) list->InvalidateView();
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CStringSwitch::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base's names win. The instrument's own table is searched only when the base knows no such
  // method and there is a signature to look for.
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedures, kSwitchProcedures, nameHigh, signature, sigHigh, declared);
}

bool CStringSwitch::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                           char* errText) {
  // Ids from the base number up belong to the base class, and those below kSwitchProcedures index
  // the table here; an id in between is refused.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kSwitchProcedures) return false;
  const char* parameters = std::strchr(kProcedures[methodId].Signature, '#') + 1;
  // Only a procedure with parameters needs the arguments: "SetIndex#n" leaves 'n' and is refused
  // without them, while "ClearText#" leaves an empty rest and runs.
  if (*parameters != '#' && *parameters != '\0' && arguments == nullptr) return false;
  // The frame is put up and taken down as a pair; RunProcedure has no result to fail with, so
  // nothing leaves between the two.
  PushStackFrame(false);
  RunProcedure(methodId, arguments, result);
  PopStackFrame();
  return true;
}

// Relies on Invoke for a valid id and for arguments where the signature asks for them.
void CStringSwitch::RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result) {
  char text[kItemHigh + 1] = "";
  switch (id) {
    case prClearText:
      Combo->SetTextString("");
      // Only the rows go; Items keeps the source's texts, which the description still shows.
      Combo->DeleteList();
      ListChanged();
      break;
    case prClearItem:
      Combo->DeleteIndex(IndexOf(arguments[0]));
      ListChanged();
      break;
    case prAddText:
      qk_expr::ValueToStringEx(arguments[0], kItemHigh - 1, text, this);
      Combo->AddString(text);
      ListChanged();
      break;
    case prShowListBox:
      // Only asks for the list: it opens when the exception comes back to ReceiveEvent.
      view::RegisterException(this);
      break;
    case prHideListBox: {
      vcont::CListBox* list = Combo->DropDownList();
      // With the list already closed there is nothing to hide, and the argument is not looked at.
      if (list == nullptr) break;
      const bool take = qk_expr::ValueToBooleanEx(arguments[0], this) != 0;
      // The key goes to the list's pane, which takes Enter as the choice;
      // Escape, which the combo list watches for while it is down, closes
      // it without one.
      view::CView* pane = list->Pane != nullptr ? static_cast<view::CView*>(list->Pane) : list;
      vcore::TEvent ev;
      ev.Kind = vcore::evKeyDown;
      ev.Code = take ? vcore::MakeKeyCode(vcore::VK_RETURN, '\r') : vcore::MakeKeyCode(vcore::VK_ESCAPE, 0x1B);
      ev.Target = pane;
      pane->ReceiveEvent(&ev);
      // Escape may have closed the list already, so it is asked for again before it is closed by
      // hand.
      if (!take && Combo->DropDownList() != nullptr) Combo->Drop(false);
      break;
    }
    case prSetIndex: {
      Combo->SetSelIndex(IndexOf(arguments[0]));
      Combo->DisplayUpdate();
      // The text is read back from the field after the selection, so what is handed on is what the
      // combo list made of the index.
      const std::string chosen = Combo->GetText();
      rtbase::StrAssign(vi_textkit::kTextHigh, Text, DWORD(chosen.size()), chosen.c_str());
      Text[vi_textkit::kTextHigh] = '\0';
      qk_def::TValue v{};
      qk_def::SetValueString(&v, vi_textkit::kTextHigh, Text);
      InstrumentSetValue(v, true, true, true);
      qk_def::DoneValue(&v);
      break;
    }
    case prInsertText:
      qk_expr::ValueToStringEx(arguments[1], kItemHigh - 1, text, this);
      Combo->InsertString(IndexOf(arguments[0]), text);
      ListChanged();
      break;
    case prDisableEditable:
    case prEnableEditable:
      // Both ids share this line; the comparison gives true only for EnableEditable.
      Combo->SetEditable(id == prEnableEditable);
      InvalidateView();
      break;
    case prGetSelIndex:
      qk_def::SetValueCard32(&result, std::uint32_t(Combo->GetSelIndex()));
      break;
    default:
      break;
  }
}

void CStringSwitch::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  Events.Describe(e, flags);
  // The instrument's own procedures are listed only when methods are asked for; the base and the
  // events get the flags themselves.
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Names), p.Names);
}

// --- Description ------------------------------------------------------------------------------

void CStringSwitch::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  DWORD defaults[vi_textkit::kTextColors], blinkDefaults[vi_textkit::kTextColors];
  // Taken afresh on each call, so the defaults follow the shared contexts as they are now.
  DefaultColors(defaults, blinkDefaults);
  switch (part) {
    case qk_vinst::kFirstClassPart: {
      DescribeOutput(e);
      DescribeKeywordEquDataElement(e, TextHigh(kwIndexOutput), kwIndexOutput, TextHigh(kHintIndexOutput),
                                    kHintIndexOutput, IndexOutput, IndexOutputIndex, kIndexOutputAttributes);
      DescribeBlink(e);
      DescribeSoundToEnterButton(e);
      DescribeAutoUpdate(e);
      // With no items a single blank item rule is described, so the block still appears.
      if (Items.first == nullptr)
        Rule(qk_desc::stBlock, kItemPart, TextHigh(kwItem), kwItem, TextHigh(kHintItem), kHintItem, kOnlyItem,
             qk_desc::eaNone, 0, "", nullptr, e);
      for (vlist::CListElem* i = Items.first; i != nullptr; i = i->next) {
        // The rule names only the part number, so this pointer tells the item part whose text and
        // mark to describe. It has to be set before the rule and is cleared after the loop.
        describedItem_ = static_cast<CSwitchItem*>(i);
        Rule(qk_desc::stBlock, kItemPart, TextHigh(kwItem), kwItem, TextHigh(kHintItem), kHintItem,
             i == Items.first ? kFirstItem : kFurtherItem, qk_desc::eaNone, 0, "", nullptr, e);
      }
      describedItem_ = nullptr;
      vi_textkit::DescribeColorBlocks(*this, e, vi_textkit::kTextColors, Colors, defaults, BlinkColors,
                                      blinkDefaults);
      break;
    }
    case kItemPart: {
      // With no item set, the part describes an empty text and no mark.
      const CSwitchItem* item = describedItem_;
      const char* text = item != nullptr && item->Text != nullptr ? item->Text : "";
      DescribeKeywordEquString(e, TextHigh(kwText), kwText, TextHigh(kHintText), kHintText, text[0] != '\0',
                               kItemHigh, text, item != nullptr ? item->TextConst : qk_vinst::kLiteralConst);
      DescribeFlag(e, TextHigh(kwSelected), kwSelected, TextHigh(kHintSelected), kHintSelected,
                   item != nullptr && item->Selected);
      break;
    }
    case vi_textkit::kColorsPart:
      vi_textkit::DescribeColorEntries(*this, e, vi_textkit::kTextColors, Colors, defaults);
      break;
    case vi_textkit::kBlinkColorsPart:
      vi_textkit::DescribeColorEntries(*this, e, vi_textkit::kTextColors, BlinkColors, blinkDefaults);
      break;
    default:
      break;
  }
}

qk_vinst::CInstrument* MakeStringSwitch() {
  // Comes before the constructor, which already uses the shared contexts and the view classes.
  Init_();
  return new CStringSwitch;
}

}  // namespace vi_textkitsw
