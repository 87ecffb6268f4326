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

struct TProcedure {
  const char* Signature;
  const char* Names;
};
constexpr TProcedure kProcedures[kSwitchProcedures] = {
    {"ClearText#", ""},          {"ClearItem#n", "Index"},  {"AddText#s", "String"},
    {"ShowListBox#", ""},        {"HideListBox#l", "SetSelect"}, {"SetIndex#n", "Index"},
    {"InsertText#ns", "Index String"}, {"DisableEditable#", ""}, {"EnableEditable#", ""},
    {"GetSelIndex##C", ""},
};

constexpr char kwSound[] = "sound";
constexpr char kwReceivers[] = "receivers";
constexpr char kwEnterButton[] = "enter_button";
constexpr char kwAutoUpdate[] = "auto_update";
constexpr char kwColors[] = "colors";
constexpr char kwEndColors[] = "end_colors";
constexpr char kwBlinkColors[] = "blink_colors";
constexpr char kwEndBlinkColors[] = "end_blink_colors";
constexpr char kwOutput[] = "output";
constexpr char kwIndexOutput[] = "index_output";
constexpr char kwItem[] = "item";
constexpr char kwEndItem[] = "end_item";
constexpr char kwText[] = "text";
constexpr char kwSelected[] = "selected";
constexpr char kwBlink[] = "blink";

const char* const kHintOutput = "Výstup z přístroje"_cz;
const char* const kHintIndexOutput = "Výstup vybraného indexu z přístroje"_cz;
const char* const kHintBlink = "Podmínka pro blikání"_cz;
const char* const kHintBlinkRate = "Frekvence blikání"_cz;
const char* const kHintSound = "Cesta ke zvukovému WAV souboru"_cz;
const char* const kHintFont = "Specifikace fontu"_cz;
const char* const kHintReceivers = "Seznam jmen objektů přijímajících zprávy"_cz;
const char* const kHintEnterButton = "Přítomnost tlačítka enter"_cz;
const char* const kHintAutoUpdate = "Nastavení přístroje podle výstupního datového elementu během aktivace"_cz;
const char* const kHintItem = "Položka seznamu"_cz;
const char* const kHintText = "Řádek textu"_cz;
const char* const kHintSelected = "Vybraná položka"_cz;
constexpr char kSoundFilter[] = "*.wav";
constexpr std::uint64_t kOutputAttributes = 0x172000;
constexpr std::uint64_t kIndexOutputAttributes = 0x171FE0;
constexpr DWORD kItemPart = 19;
constexpr std::uint64_t kFirstItem = (1u << 1) | (1u << 2);
constexpr std::uint64_t kFurtherItem = (1u << 1) | (1u << 3);
constexpr std::uint64_t kOnlyItem = 1u << 2;

constexpr std::uint32_t kSelectedKind = 13;
constexpr std::uint32_t kFieldKind = 27;
constexpr std::uint32_t kBorderKind = 24;

vgr::TGContext Shared(std::uint32_t kind) {
  vgr::TGContext gc;
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(kind); shared != nullptr) gc = *shared;
  gc.Flags = 0;
  return gc;
}

std::int32_t IndexOf(const qk_def::TValue& v) { return std::int32_t(qk_expr::ValueToCard32(v)); }

}  // namespace

void CStringSwitch::DefaultColors(DWORD (&colors)[vi_textkit::kTextColors],
                                  DWORD (&blinkColors)[vi_textkit::kTextColors]) {
  const vgr::TGContext field = Shared(kFieldKind), selected = Shared(kSelectedKind), border = Shared(kBorderKind);
  colors[vi_textkit::tcTopShadow] = blinkColors[vi_textkit::tcTopShadow] = field.TShadow;
  colors[vi_textkit::tcBottomShadow] = blinkColors[vi_textkit::tcBottomShadow] = field.BShadow;
  colors[vi_textkit::tcInk] = blinkColors[vi_textkit::tcPaper] = field.TextColor;
  colors[vi_textkit::tcPaper] = blinkColors[vi_textkit::tcInk] = field.PaperColor;
  colors[vi_textkit::tcSelectedInk] = blinkColors[vi_textkit::tcSelectedInk] = selected.TextColor;
  colors[vi_textkit::tcSelectedPaper] = blinkColors[vi_textkit::tcSelectedPaper] = selected.PaperColor;
  colors[vi_textkit::tcBorder] = blinkColors[vi_textkit::tcBorder] = border.PaperColor;
}

CStringSwitch::CStringSwitch() {
  SystemEvents = kSwitchSystemEvents;
  SystemMethods = kSwitchSystemMethods;
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  Combo = new qk_cont::CQKComboBox;
  Combo->Contexts[qk_cont::CQKComboBox::slItems] = &Contexts[ctSelected];
  Combo->Contexts[qk_cont::CQKComboBox::slSelected] = &Contexts[ctField];
  Combo->Contexts[qk_cont::CQKComboBox::slDropFrame] = &Contexts[ctButton];
  Combo->Contexts[qk_cont::CQKComboBox::slPressed] = &Contexts[ctButtonPressed];
  Combo->Init({0, 0, Rect.w, Rect.h}, kComboStyle, kComboLines);
  // The field tells only an Enter that confirms it.
  if (Combo->Edit != nullptr) Combo->Edit->SetOptions(vcont::eoNotifyOnEnter);
  Combo->Receiver = this;
  Register(Combo);
  ActiveColors = Colors;
  Reset();
}

CStringSwitch::~CStringSwitch() {
  view::ForgetException(this);
  FreeItems();
  Receivers.DisposeList();
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
}

void CStringSwitch::FreeItems() {
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CSwitchItem*>(e);
    if (item->Text != nullptr) rtbase::StorageFree(item->Text);
  }
  Items.DisposeList();
  describedItem_ = nullptr;
}

void CStringSwitch::Reset() {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  if (Button != nullptr) {
    Button->Done();
    delete Button;
    Button = nullptr;
  }
  EnterButton = false;
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  if (IndexOutputIndex != nullptr) FreeExpression(IndexOutputIndex);
  Output = IndexOutput = qk_expr::kEmptyReference;
  FreeItems();
  SelectedItem = 0;
  Text[0] = '\0';
  Receivers.DisposeList();
  Sound[0] = '\0';
  SoundConst = qk_vinst::kLiteralConst;
  AutoUpdate = false;
  DefaultColors(Colors, BlinkColors);
  for (DWORD i = 0; i < kSwitchContexts; ++i) Contexts[i] = Shared(kSwitchContextKinds[i]);
  if (ownedFont_ != nullptr) {
    vgr::ReleaseFont(ownedFont_);
    ownedFont_ = nullptr;
  }
  ApplyColors();
  BlinkRate = kDefaultBlinkRate;
  Disabled = false;
  Events.Clear();
}

void CStringSwitch::Done() {
  view::ForgetException(this);
  Reset();
  CInstrument::Done();
}

void CStringSwitch::ApplyColors() {
  vi_textkit::FillControlContexts(ActiveColors, Contexts[ctField], Contexts[ctSelected], Contexts[ctButton],
                                  Contexts[ctButtonPressed]);
}

void CStringSwitch::ListChanged() {
  Combo->ListUpdated();
  InvalidateView();
}

// --- Reading the section ----------------------------------------------------------------

bool CStringSwitch::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  Combo->DeleteList();
  readRect_ = {kDefaultX, kDefaultY, kDefaultWidth, kDefaultHeight};
  for (;;) {
    char word[vi_textkit::kWordHigh + 1] = "";
    const vi_textkit::TNextWord next = vi_textkit::ReadNextWord(*this, high, err, word);
    if (next == vi_textkit::TNextWord::Failed) return false;
    if (next == vi_textkit::TNextWord::End) break;
    if (!ReadEntry(high, err, word)) return false;
  }
  if (Items.first == nullptr) {
    Combo->AddString("");
    Combo->ListUpdated();
    Combo->SetSelIndex(0);
  }
  view::TRect rect = readRect_;
  AdjustRectToOrigin(rect);
  NewRect(rect);
  if (EnterButton && Button == nullptr)
    Button = vi_textkit::MakeEnterButton(*this, &Contexts[ctButton], &Contexts[ctButtonPressed]);
  vi_textkit::LayOut(Rect, Combo, Button);
  Combo->SetSelIndex(SelectedItem != 0 ? std::int32_t(SelectedItem) : 1);
  ApplyColors();
  Combo->ListUpdated();
  Events.Resolve(*this);
  return true;
}

bool CStringSwitch::ReadEntry(DWORD high, char* err, const char* word) {
  if (std::strcmp(word, qk_keyw::kwPOSITION) == 0)
    return ReadEquRectangle(high, err, readRect_.x, readRect_.y, readRect_.w, readRect_.h);
  DWORD id = 0;
  if (IsSystemKeyword(vi_textkit::kWordHigh, word, id)) return ReadSystemKeyword(high, err, id);
  if (std::strcmp(word, kwSound) == 0) return vi_textkit::ReadSound(*this, high, err, Sound, SoundConst);
  if (std::strcmp(word, kwReceivers) == 0) return ReadEquReceivers(high, err, Receivers);
  if (std::strcmp(word, kwEnterButton) == 0) {
    EnterButton = true;
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, kwAutoUpdate) == 0) {
    AutoUpdate = true;
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, qk_keyw::kwBLINK_RATE) == 0) return ReadEquBlinkRate(high, err, BlinkRate);
  if (std::strcmp(word, kwColors) == 0)
    return vi_textkit::ReadColorBlock(*this, high, err, vi_textkit::kTextColors, Colors, kwEndColors);
  if (std::strcmp(word, kwBlinkColors) == 0)
    return vi_textkit::ReadColorBlock(*this, high, err, vi_textkit::kTextColors, BlinkColors, kwEndBlinkColors);
  if (std::strcmp(word, qk_keyw::kwFONT) == 0) {
    vgr::TFontInfoEx info;
    void* read = nullptr;
    const bool ok = ReadEquFont(high, err, info, read);
    if (read != nullptr) {
      if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
      ownedFont_ = static_cast<vgr::HFONT>(read);
      Contexts[ctField].Font = Contexts[ctSelected].Font = ownedFont_;
    }
    return ok;
  }
  if (std::strcmp(word, kwOutput) == 0)
    return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtString, qk_vinst::kAccessWrite);
  if (std::strcmp(word, kwIndexOutput) == 0)
    return ReadEquDataElement(high, err, IndexOutput, IndexOutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
  if (std::strcmp(word, kwItem) == 0) return ReadItem(high, err);
  if (std::strcmp(word, kwBlink) == 0) {
    if (BlinkExpr != nullptr) return vi_textkit::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  return vi_textkit::RefuseUnknownIdentifier(high, err);
}

bool CStringSwitch::ReadItem(DWORD high, char* err) {
  if (!ReadSemicolon(high, err)) return false;
  auto* item = utilkit::StorageNew<CSwitchItem>();
  if (!ReadItemEntries(high, err, *item)) {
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
    if (vi_textkit::ReadNextWord(*this, high, err, word) != vi_textkit::TNextWord::Word) return false;
    if (std::strcmp(word, kwEndItem) == 0) return ReadSemicolon(high, err);
    if (std::strcmp(word, kwText) == 0) {
      char text[kItemHigh + 1] = "";
      if (!ReadEqu(high, err) || !ReadString(high, err, true, kItemHigh - 1, text, item.TextConst) ||
          !ReadSemicolon(high, err))
        return false;
      if (item.Text != nullptr) rtbase::StorageFree(item.Text);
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
        SelectedItem = Items.count + 1;
      }
      continue;
    }
    return vi_textkit::RefuseUnknownKeyword(high, err);
  }
}

// --- Input ------------------------------------------------------------------------------------

void CStringSwitch::Enter() {
  PushStackFrame(false);
  const std::string entered = Combo->GetText();
  qk_def::TValue v{};
  qk_def::SetValueString(&v, vi_textkit::kTextHigh, entered.c_str());
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  PopStackFrame();
  vi_textkit::PlaySound(*this, Sound);
}

void CStringSwitch::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (vi_textkit::RefuseInput(*this, event)) return;
  if (event->Kind == vcore::evException) {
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
  StopEvent(event);
}

void CStringSwitch::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  vi_textkit::LayOut(Rect, Combo, Button);
}

// --- Handing on -------------------------------------------------------------------------------

void CStringSwitch::SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) {
  if (IndexOutput != qk_expr::kEmptyReference) {
    qk_def::TValue index{};
    qk_def::SetValueLongReal(&index, double(std::uint32_t(Combo->GetSelIndex())));
    SetDataElement(IndexOutput, IndexOutputIndex, index);
    qk_def::DoneValue(&index);
  }
  vi_textkit::HandOn(*this, Events, value, Text, setOutput, callReceivers, callProcedures, Output, OutputIndex,
                     &Receivers);
  if (!vi_textkit::DiffersFrom(value, Text) || !vi_textkit::TakeText(value, Text)) return;
  Combo->SetTextString(Text);
  Combo->DisplayUpdate();
}

void CStringSwitch::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                       bool callProcedures) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetTextValue(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

void CStringSwitch::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueString(out, vi_textkit::kTextHigh, Text); }

void CStringSwitch::ReadOutputValue(qk_def::TValue* out) {
  GetDataElement(Output, OutputIndex, out);
  if (out->Type != qk_def::vtString) qk_def::SetValueString(out, 0, "");
}

void CStringSwitch::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  if (Output == qk_expr::kEmptyReference) return;
  qk_def::TValue v{};
  ReadOutputValue(&v);
  InstrumentSetValue(v, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&v);
}

bool CStringSwitch::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // The marked item's text; with items none of which is marked, item 1's,
  // the one the list selects; without items an empty text.
  if (Items.first != nullptr) {
    const std::string start = Combo->GetString(SelectedItem != 0 ? std::int32_t(SelectedItem) : 1);
    rtbase::StrAssign(vi_textkit::kTextHigh, Text, DWORD(start.size()), start.c_str());
    Text[vi_textkit::kTextHigh] = '\0';
  } else {
    Text[0] = '\0';
  }
  qk_def::TValue v{};
  qk_def::SetValueString(&v, vi_textkit::kTextHigh, Text);
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  return true;
}

bool CStringSwitch::NeedsTiming() { return AutoUpdate || BlinkExpr != nullptr; }

void CStringSwitch::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (AutoUpdate) InstrumentUpdate(false, false, false);
  vi_textkit::ApplyBlink(*this, BlinkExpr, BlinkRate);
}

void CStringSwitch::Blink(bool on) {
  ActiveColors = on ? BlinkColors : Colors;
  ApplyColors();
  CInstrument::Blink(on);
  InvalidateView();
  if (vcont::CListBox* list = Combo->DropDownList(); list != nullptr) list->InvalidateView();
}

// --- Enabling and colours -----------------------------------------------------------------------

void CStringSwitch::InstrumentDisable() {
  if (Disabled) return;
  Combo->SetDisable(true);
  if (Button != nullptr) Button->SetDisable(true);
  Disabled = true;
  InvalidateView();
}

void CStringSwitch::InstrumentEnable() {
  if (!Disabled) return;
  Combo->SetDisable(false);
  if (Button != nullptr) Button->SetDisable(false);
  Disabled = false;
  InvalidateView();
}

bool CStringSwitch::InstrumentIsEnabled() { return !Disabled; }

void CStringSwitch::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_textkit::SetNamedColor(vi_textkit::kTextColors, Colors, BlinkColors, nameHigh, colorName, blink, color);
  ApplyColors();
  InvalidateView();
}

DWORD CStringSwitch::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_textkit::GetNamedColor(vi_textkit::kTextColors, Colors, BlinkColors, nameHigh, colorName, blink);
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CStringSwitch::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kSwitchProcedures; ++i) {
    const DWORD ownHigh = DWORD(std::strlen(kProcedures[i].Signature));
    if (!qk_expr::Match(ownHigh, kProcedures[i].Signature, nameHigh, signature)) continue;
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, ownHigh, kProcedures[i].Signature);
    return i;
  }
  return qk_vinst::kNoMethod;
}

bool CStringSwitch::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                           char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kSwitchProcedures) return false;
  const char* parameters = std::strchr(kProcedures[methodId].Signature, '#') + 1;
  if (*parameters != '#' && *parameters != '\0' && arguments == nullptr) return false;
  PushStackFrame(false);
  RunProcedure(methodId, arguments, result);
  PopStackFrame();
  return true;
}

void CStringSwitch::RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result) {
  char text[kItemHigh + 1] = "";
  switch (id) {
    case prClearText:
      Combo->SetTextString("");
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
      view::RegisterException(this);
      break;
    case prHideListBox: {
      vcont::CListBox* list = Combo->DropDownList();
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
      if (!take && Combo->DropDownList() != nullptr) Combo->Drop(false);
      break;
    }
    case prSetIndex: {
      Combo->SetSelIndex(IndexOf(arguments[0]));
      Combo->DisplayUpdate();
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
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Names), p.Names);
}

// --- Description ------------------------------------------------------------------------------

void CStringSwitch::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  DWORD defaults[vi_textkit::kTextColors], blinkDefaults[vi_textkit::kTextColors];
  DefaultColors(defaults, blinkDefaults);
  switch (part) {
    case qk_vinst::kFirstClassPart: {
      const vgr::HFONT font = Contexts[ctField].Font;
      DescribeKeywordEquDataElement(e, TextHigh(kwOutput), kwOutput, TextHigh(kHintOutput), kHintOutput, Output,
                                    OutputIndex, kOutputAttributes);
      DescribeKeywordEquDataElement(e, TextHigh(kwIndexOutput), kwIndexOutput, TextHigh(kHintIndexOutput),
                                    kHintIndexOutput, IndexOutput, IndexOutputIndex, kIndexOutputAttributes);
      DescribeKeywordEquExpression(e, TextHigh(kwBlink), kwBlink, TextHigh(kHintBlink), kHintBlink, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
      DescribeKeywordEquFile(e, TextHigh(kwSound), kwSound, TextHigh(kHintSound), kHintSound, vi_textkit::kSoundHigh,
                             Sound, TextHigh(kSoundFilter), kSoundFilter, SoundConst);
      DescribeKeywordEquFont(e, TextHigh(qk_keyw::kwFONT), qk_keyw::kwFONT, TextHigh(kHintFont), kHintFont,
                             font != nullptr && font != vgr::DefaultFont(), font, false, false);
      DescribeKeywordEquReceivers(e, TextHigh(kwReceivers), kwReceivers, TextHigh(kHintReceivers), kHintReceivers,
                                  &Receivers);
      DescribeFlag(e, TextHigh(kwEnterButton), kwEnterButton, TextHigh(kHintEnterButton), kHintEnterButton,
                   EnterButton);
      DescribeFlag(e, TextHigh(kwAutoUpdate), kwAutoUpdate, TextHigh(kHintAutoUpdate), kHintAutoUpdate, AutoUpdate);
      if (Items.first == nullptr)
        Rule(qk_desc::stGroup, kItemPart, TextHigh(kwItem), kwItem, TextHigh(kHintItem), kHintItem, kOnlyItem,
             qk_vinst::edNone, 0, "", nullptr, e);
      for (vlist::CListElem* i = Items.first; i != nullptr; i = i->next) {
        describedItem_ = static_cast<CSwitchItem*>(i);
        Rule(qk_desc::stGroup, kItemPart, TextHigh(kwItem), kwItem, TextHigh(kHintItem), kHintItem,
             i == Items.first ? kFirstItem : kFurtherItem, qk_vinst::edNone, 0, "", nullptr, e);
      }
      describedItem_ = nullptr;
      vi_textkit::DescribeColorBlocks(*this, e, vi_textkit::kTextColors, Colors, defaults, BlinkColors,
                                      blinkDefaults);
      break;
    }
    case kItemPart: {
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
  Init_();
  return new CStringSwitch;
}

}  // namespace vi_textkitsw
