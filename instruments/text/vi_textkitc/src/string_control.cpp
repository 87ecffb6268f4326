// The string control (vi_textkitc/string_control.h): reset, the section,
// the colours of its contexts, input with the history and Enter, handing
// on, its procedure and its description.
#include "vi_textkitc/string_control.h"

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
#include "vi_textkitc/module.h"
#include "views/vcont.h"

namespace vi_textkitc {

using namespace qk::literals;
using vi_textkit::TextHigh;

namespace {

constexpr char kSetIgnoreChars[] = "SetIgnoreChars#s";
constexpr char kIgnoreCharsNames[] = "IgnoreChars";
constexpr DWORD kIgnoredHigh = 255;

constexpr char kwSound[] = "sound";
constexpr char kwInitValue[] = "init_value";
constexpr char kwHistory[] = "history";
constexpr char kwEnterButton[] = "enter_button";
constexpr char kwPasswordMode[] = "password_mode";
constexpr char kwAutoUpdate[] = "auto_update";
constexpr char kwColors[] = "colors";
constexpr char kwEndColors[] = "end_colors";
constexpr char kwBlinkColors[] = "blink_colors";
constexpr char kwEndBlinkColors[] = "end_blink_colors";
constexpr char kwOutput[] = "output";
constexpr char kwBlink[] = "blink";
constexpr char kwReceivers[] = "receivers";

const char* const kHintOutput = "Výstup z přístroje"_cz;
const char* const kHintBlink = "Podmínka pro blikání"_cz;
const char* const kHintBlinkRate = "Frekvence blikání"_cz;
const char* const kHintInitValue = "Inicializační hodnota přístoje"_cz;
const char* const kHintSound = "Cesta ke zvukovému WAV souboru"_cz;
const char* const kHintFont = "Specifikace fontu"_cz;
const char* const kHintReceivers = "Seznam jmen objektů přijímajících zprávy"_cz;
const char* const kHintEnterButton = "Přítomnost tlačítka enter"_cz;
const char* const kHintPasswordMode =
    "Příznak práce v módu hesla -  místo normálních písmen budou zobrazovány znaky '*'"_cz;
const char* const kHintAutoUpdate = "Nastavení přístroje podle výstupního datového elementu během aktivace"_cz;
const char* const kHintHistory = "Počet pamatovaných textů"_cz;
constexpr char kSoundFilter[] = "*.wav";
constexpr std::uint64_t kOutputAttributes = 0x172000;

// The shared contexts the colours start from.
constexpr std::uint32_t kSelectedKind = 26;
constexpr std::uint32_t kFieldKind = 27;
constexpr std::uint32_t kBorderKind = 24;

vgr::TGContext Shared(std::uint32_t kind) {
  vgr::TGContext gc;
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(kind); shared != nullptr) gc = *shared;
  gc.Flags = 0;
  return gc;
}

}  // namespace

void CStringControl::DefaultColors(DWORD (&colors)[vi_textkit::kTextColors],
                                   DWORD (&blinkColors)[vi_textkit::kTextColors]) {
  const vgr::TGContext field = Shared(kFieldKind), selected = Shared(kSelectedKind), border = Shared(kBorderKind);
  colors[vi_textkit::tcTopShadow] = blinkColors[vi_textkit::tcTopShadow] = field.TShadow;
  colors[vi_textkit::tcBottomShadow] = blinkColors[vi_textkit::tcBottomShadow] = field.BShadow;
  colors[vi_textkit::tcInk] = field.TextColor;
  colors[vi_textkit::tcPaper] = field.PaperColor;
  colors[vi_textkit::tcSelectedInk] = selected.TextColor;
  colors[vi_textkit::tcSelectedPaper] = selected.PaperColor;
  blinkColors[vi_textkit::tcInk] = blinkColors[vi_textkit::tcSelectedInk] = field.PaperColor;
  blinkColors[vi_textkit::tcPaper] = blinkColors[vi_textkit::tcSelectedPaper] = field.TextColor;
  colors[vi_textkit::tcBorder] = blinkColors[vi_textkit::tcBorder] = border.PaperColor;
}

CStringControl::CStringControl() {
  SystemEvents = kControlSystemEvents;
  SystemMethods = kControlSystemMethods;
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  ActiveColors = Colors;
  Reset();
}

CStringControl::~CStringControl() {
  FreeHistory();
  Receivers.DisposeList();
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
}

void CStringControl::FreeHistory() {
  for (vlist::CBListElem* e = History.first; e != nullptr; e = e->next) {
    auto* entry = static_cast<CHistoryEntry*>(e);
    if (entry->Text != nullptr) rtbase::StorageFree(entry->Text);
  }
  History.DisposeList();
  CurrentEntry = nullptr;
  HistoryCount = 0;
}

void CStringControl::Reset() {
  if (Edit == nullptr) {
    Edit = new qk_cont::CQKEditBox;
    Edit->Contexts[qk_cont::CQKEditBox::slField] = &Contexts[ctSelected];
    Edit->Contexts[qk_cont::CQKEditBox::slSelected] = &Contexts[ctField];
    // The text paints with the copy of context 27.
    Edit->FieldKind = kControlContextKinds[ctField];
    Edit->Init({0, 0, Rect.w, Rect.h}, kEnteredHigh, "");
    Edit->SetOptions(kFieldOptions);
    Edit->Receiver = this;
    Register(Edit);
  }
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  if (Button != nullptr) {
    Button->Done();
    delete Button;
    Button = nullptr;
  }
  EnterButton = false;
  Text[0] = '\0';
  TextConst = qk_vinst::kLiteralConst;
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  PasswordMode = false;
  FreeHistory();
  HistoryMax = kDefaultHistory;
  HistoryConst = qk_vinst::kLiteralConst;
  Receivers.DisposeList();
  Sound[0] = '\0';
  SoundConst = qk_vinst::kLiteralConst;
  Modified = true;
  AutoUpdate = false;
  DefaultColors(Colors, BlinkColors);
  for (DWORD i = 0; i < kControlContexts; ++i) Contexts[i] = Shared(kControlContextKinds[i]);
  if (ownedFont_ != nullptr) {
    vgr::ReleaseFont(ownedFont_);
    ownedFont_ = nullptr;
  }
  ApplyColors();
  BlinkRate = kDefaultBlinkRate;
  Disabled = false;
  Events.Clear();
}

void CStringControl::Done() {
  Reset();
  CInstrument::Done();
}

void CStringControl::ApplyColors() {
  vi_textkit::FillControlContexts(ActiveColors, Contexts[ctField], Contexts[ctSelected], Contexts[ctButton],
                                  Contexts[ctButtonPressed]);
}

// --- Reading the section ----------------------------------------------------------------

bool CStringControl::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  readRect_ = {kDefaultX, kDefaultY, kDefaultWidth, kDefaultHeight};
  for (;;) {
    char word[vi_textkit::kWordHigh + 1] = "";
    const vi_textkit::TNextWord next = vi_textkit::ReadNextWord(*this, high, err, word);
    if (next == vi_textkit::TNextWord::Failed) return false;
    if (next == vi_textkit::TNextWord::End) break;
    if (!ReadEntry(high, err, word)) return false;
  }
  view::TRect rect = readRect_;
  AdjustRectToOrigin(rect);
  NewRect(rect);
  if (PasswordMode) {
    // A password field over the whole instrument, keeping its text.
    const std::string kept = Edit->Text();
    Edit->Init({0, 0, Rect.w, Rect.h}, kEnteredHigh, kept.c_str());
    Edit->SetOptions(kPasswordOptions);
  }
  if (EnterButton && Button == nullptr)
    Button = vi_textkit::MakeEnterButton(*this, &Contexts[ctButton], &Contexts[ctButtonPressed]);
  vi_textkit::LayOut(Rect, Edit, Button);
  Edit->InvalidateView();
  ApplyColors();
  Events.Resolve(*this);
  return true;
}

bool CStringControl::ReadEntry(DWORD high, char* err, const char* word) {
  if (std::strcmp(word, qk_keyw::kwPOSITION) == 0)
    return ReadEquRectangle(high, err, readRect_.x, readRect_.y, readRect_.w, readRect_.h);
  DWORD id = 0;
  if (IsSystemKeyword(vi_textkit::kWordHigh, word, id)) return ReadSystemKeyword(high, err, id);
  if (std::strcmp(word, kwSound) == 0) return vi_textkit::ReadSound(*this, high, err, Sound, SoundConst);
  if (std::strcmp(word, kwReceivers) == 0) return ReadEquReceivers(high, err, Receivers);
  if (std::strcmp(word, kwInitValue) == 0) {
    if (!ReadEqu(high, err) || !ReadString(high, err, true, vi_textkit::kTextHigh - 1, Text, TextConst) ||
        !ReadSemicolon(high, err))
      return false;
    Edit->SetText(Text);
    return true;
  }
  if (std::strcmp(word, kwHistory) == 0)
    return ReadEqu(high, err) && ReadCardinal(high, err, true, HistoryMax, HistoryConst) && ReadSemicolon(high, err);
  if (std::strcmp(word, kwEnterButton) == 0) {
    EnterButton = true;
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, kwPasswordMode) == 0) {
    PasswordMode = true;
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
  if (std::strcmp(word, kwBlink) == 0) {
    if (BlinkExpr != nullptr) return vi_textkit::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  return vi_textkit::RefuseUnknownIdentifier(high, err);
}

// --- Input ------------------------------------------------------------------------------------

void CStringControl::StoreInHistory(const char* text) {
  // Passwords are never kept: the next person at the terminal could
  // recall one and submit it again.
  if (PasswordMode || HistoryMax == 0) return;
  CHistoryEntry* entry = nullptr;
  if (HistoryCount < HistoryMax) {
    entry = utilkit::StorageNew<CHistoryEntry>();
    History.Append(entry);
    ++HistoryCount;
  } else {
    vlist::CBListElem* after = CurrentEntry != nullptr ? CurrentEntry->next : nullptr;
    entry = static_cast<CHistoryEntry*>(after != nullptr ? after : History.first);
    if (entry->Text != nullptr) rtbase::StorageFree(entry->Text);
  }
  entry->Length = rtbase::StrLength(kEnteredHigh, text) + 1;
  void* block = nullptr;
  rtbase::StorageAllocate(block, entry->Length);
  entry->Text = static_cast<char*>(block);
  std::memcpy(entry->Text, text, entry->Length - 1);
  entry->Text[entry->Length - 1] = '\0';
  CurrentEntry = entry;
}

void CStringControl::Recall(bool up) {
  if (CurrentEntry != nullptr) {
    Edit->SetText(CurrentEntry->Text);
    vlist::CBListElem* moved = up ? CurrentEntry->prev : CurrentEntry->next;
    if (moved == nullptr) moved = up ? History.last : History.first;
    CurrentEntry = static_cast<CHistoryEntry*>(moved);
  }
  Modified = false;
}

void CStringControl::Enter() {
  char text[kEnteredHigh + 1] = "";
  rtbase::StrAssign(kEnteredHigh, text, DWORD(Edit->Text().size()), Edit->Text().c_str());
  text[kEnteredHigh] = '\0';
  if (Modified) StoreInHistory(text);
  PushStackFrame(false);
  qk_def::TValue v{};
  qk_def::SetValueString(&v, kEnteredHigh, text);
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  PopStackFrame();
  vi_textkit::PlaySound(*this, Sound);
}

void CStringControl::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (vi_textkit::RefuseInput(*this, event)) return;
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && IsSelected()) {
    switch (vcore::KeyVirtual(event->Code)) {
      case vcore::VK_UP:
      case vcore::VK_DOWN:
        Recall(vcore::KeyVirtual(event->Code) == vcore::VK_UP);
        StopEvent(event);
        return;
      case vcore::VK_HOME:
      case vcore::VK_END:
      case vcore::VK_LEFT:
      case vcore::VK_RIGHT:
      case vcore::VK_PRIOR:
      case vcore::VK_NEXT:
        Modified = false;
        break;
      default:
        Modified = true;
        break;
    }
  }
  CInstrument::ReceiveEvent(event);
  if (event->Kind == 0 || !vi_textkit::IsEnter(event, Edit)) return;
  Enter();
  StopEvent(event);
}

void CStringControl::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  vi_textkit::LayOut(Rect, Edit, Button);
}

// --- Handing on -------------------------------------------------------------------------------

void CStringControl::SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) {
  vi_textkit::HandOn(*this, Events, value, Text, setOutput, callReceivers, callProcedures, Output, OutputIndex,
                     &Receivers);
  if (!vi_textkit::TakeText(value, Text)) return;
  Edit->SetText(Text);
  Edit->InvalidateView();
}

void CStringControl::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                        bool callProcedures) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetTextValue(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

void CStringControl::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueString(out, vi_textkit::kTextHigh, Text); }

void CStringControl::ReadOutputValue(qk_def::TValue* out) {
  GetDataElement(Output, OutputIndex, out);
  if (out->Type != qk_def::vtString) qk_def::SetValueString(out, 0, "");
}

void CStringControl::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  if (Output == qk_expr::kEmptyReference) return;
  qk_def::TValue v{};
  ReadOutputValue(&v);
  InstrumentSetValue(v, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&v);
}

bool CStringControl::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  qk_def::TValue v{};
  qk_def::SetValueString(&v, vi_textkit::kTextHigh, Text);
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  return true;
}

bool CStringControl::NeedsTiming() { return AutoUpdate || BlinkExpr != nullptr; }

void CStringControl::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (AutoUpdate) InstrumentUpdate(false, false, false);
  vi_textkit::ApplyBlink(*this, BlinkExpr, BlinkRate);
}

void CStringControl::Blink(bool on) {
  ActiveColors = on ? BlinkColors : Colors;
  ApplyColors();
  CInstrument::Blink(on);
  InvalidateView();
}

// --- Enabling and colours -----------------------------------------------------------------------

void CStringControl::InstrumentDisable() {
  if (Disabled) return;
  Edit->SetDisable(true);
  if (Button != nullptr) Button->SetDisable(true);
  Disabled = true;
  InvalidateView();
}

void CStringControl::InstrumentEnable() {
  if (!Disabled) return;
  Edit->SetDisable(false);
  if (Button != nullptr) Button->SetDisable(false);
  Disabled = false;
  InvalidateView();
}

bool CStringControl::InstrumentIsEnabled() { return !Disabled; }

void CStringControl::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_textkit::SetNamedColor(vi_textkit::kTextColors, Colors, BlinkColors, nameHigh, colorName, blink, color);
  ApplyColors();
  InvalidateView();
}

DWORD CStringControl::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_textkit::GetNamedColor(vi_textkit::kTextColors, Colors, BlinkColors, nameHigh, colorName, blink);
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CStringControl::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                  char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  const DWORD ownHigh = DWORD(std::strlen(kSetIgnoreChars));
  if (!qk_expr::Match(ownHigh, kSetIgnoreChars, nameHigh, signature)) return qk_vinst::kNoMethod;
  if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, ownHigh, kSetIgnoreChars);
  return prSetIgnoreChars;
}

bool CStringControl::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                            char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId != prSetIgnoreChars || arguments == nullptr) return false;
  PushStackFrame(false);
  char ignored[kIgnoredHigh + 1] = "";
  qk_expr::ValueToStringEx(arguments[0], kIgnoredHigh - 1, ignored, this);
  Edit->SetRefusedChars(ignored);
  PopStackFrame();
  return true;
}

void CStringControl::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  Events.Describe(e, flags);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  e->Signature(true, qk_desc::pekMethod, TextHigh(kSetIgnoreChars), kSetIgnoreChars, TextHigh(kIgnoreCharsNames),
               kIgnoreCharsNames);
}

// --- Description ------------------------------------------------------------------------------

void CStringControl::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  DWORD defaults[vi_textkit::kTextColors], blinkDefaults[vi_textkit::kTextColors];
  DefaultColors(defaults, blinkDefaults);
  switch (part) {
    case qk_vinst::kFirstClassPart: {
      const vgr::HFONT font = Contexts[ctField].Font;
      DescribeKeywordEquDataElement(e, TextHigh(kwOutput), kwOutput, TextHigh(kHintOutput), kHintOutput, Output,
                                    OutputIndex, kOutputAttributes);
      DescribeKeywordEquExpression(e, TextHigh(kwBlink), kwBlink, TextHigh(kHintBlink), kHintBlink, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
      DescribeKeywordEquString(e, TextHigh(kwInitValue), kwInitValue, TextHigh(kHintInitValue), kHintInitValue,
                               Text[0] != '\0', vi_textkit::kTextHigh, Text, TextConst);
      DescribeKeywordEquFile(e, TextHigh(kwSound), kwSound, TextHigh(kHintSound), kHintSound, vi_textkit::kSoundHigh,
                             Sound, TextHigh(kSoundFilter), kSoundFilter, SoundConst);
      DescribeKeywordEquFont(e, TextHigh(qk_keyw::kwFONT), qk_keyw::kwFONT, TextHigh(kHintFont), kHintFont,
                             font != nullptr && font != vgr::DefaultFont(), font, false, false);
      DescribeKeywordEquReceivers(e, TextHigh(kwReceivers), kwReceivers, TextHigh(kHintReceivers), kHintReceivers,
                                  &Receivers);
      DescribeFlag(e, TextHigh(kwEnterButton), kwEnterButton, TextHigh(kHintEnterButton), kHintEnterButton,
                   EnterButton);
      DescribeFlag(e, TextHigh(kwPasswordMode), kwPasswordMode, TextHigh(kHintPasswordMode), kHintPasswordMode,
                   PasswordMode);
      DescribeFlag(e, TextHigh(kwAutoUpdate), kwAutoUpdate, TextHigh(kHintAutoUpdate), kHintAutoUpdate, AutoUpdate);
      DescribeKeywordEquCardinal(e, TextHigh(kwHistory), kwHistory, TextHigh(kHintHistory), kHintHistory,
                                 HistoryMax != kDefaultHistory, HistoryMax, HistoryConst);
      vi_textkit::DescribeColorBlocks(*this, e, vi_textkit::kTextColors, Colors, defaults, BlinkColors,
                                      blinkDefaults);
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

qk_vinst::CInstrument* MakeStringControl() {
  Init_();
  return new CStringControl;
}

}  // namespace vi_textkitc
