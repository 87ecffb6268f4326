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

// This one constant serves GetIdOfName and DescribeProcedures, so the procedure that is looked up
// and the one that is described cannot drift apart.
constexpr char kSetIgnoreChars[] = "SetIgnoreChars#s";
constexpr char kIgnoreCharsNames[] = "IgnoreChars";
// This is a highest index, not a size: Invoke declares kIgnoredHigh + 1 = 256 bytes and limits the
// conversion to kIgnoredHigh - 1 = 254.
constexpr DWORD kIgnoredHigh = 255;

// ReadEntry compares against these words and DescribeProperties hands out the same ones, so a
// changed spelling affects reading and description together.
constexpr char kwInitValue[] = "init_value";
constexpr char kwHistory[] = "history";
constexpr char kwPasswordMode[] = "password_mode";

const char* const kHintInitValue = "Inicializační hodnota přístoje"_cz;
const char* const kHintPasswordMode =
    "Příznak práce v módu hesla -  místo normálních písmen budou zobrazovány znaky '*'"_cz;
const char* const kHintHistory = "Počet pamatovaných textů"_cz;

// The shared contexts the colours start from.
constexpr std::uint32_t kSelectedKind = 26;
constexpr std::uint32_t kFieldKind = 27;
constexpr std::uint32_t kBorderKind = 24;

// Returns a copy, so later colour changes in this control do not reach the shared context. If
// there is no shared context of that kind, a default-constructed one stands in; Flags are cleared
// in both cases.
vgr::TGContext Shared(std::uint32_t kind) {
  vgr::TGContext gc;
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(kind); shared != nullptr) gc = *shared;
  gc.Flags = 0;
  return gc;
}

}  // namespace

// Reset installs these values and DescribeProperties compares against them, so both must get them
// here. They are taken from the shared contexts at each call, not stored: if a shared context
// changes, the next call gives different defaults.
void CStringControl::DefaultColors(DWORD (&colors)[vi_textkit::kTextColors],
                                   DWORD (&blinkColors)[vi_textkit::kTextColors]) {
  const vgr::TGContext field = Shared(kFieldKind), selected = Shared(kSelectedKind), border = Shared(kBorderKind);
  colors[vi_textkit::tcTopShadow] = blinkColors[vi_textkit::tcTopShadow] = field.TShadow;
  colors[vi_textkit::tcBottomShadow] = blinkColors[vi_textkit::tcBottomShadow] = field.BShadow;
  colors[vi_textkit::tcInk] = field.TextColor;
  colors[vi_textkit::tcPaper] = field.PaperColor;
  colors[vi_textkit::tcSelectedInk] = selected.TextColor;
  colors[vi_textkit::tcSelectedPaper] = selected.PaperColor;
  // Blinking exchanges ink and paper: a field with black ink on white paper blinks with white ink
  // on black. Selected text gets the same blink pair as plain text, while the shadows and the
  // border keep their normal colours.
  blinkColors[vi_textkit::tcInk] = blinkColors[vi_textkit::tcSelectedInk] = field.PaperColor;
  blinkColors[vi_textkit::tcPaper] = blinkColors[vi_textkit::tcSelectedPaper] = field.TextColor;
  colors[vi_textkit::tcBorder] = blinkColors[vi_textkit::tcBorder] = border.PaperColor;
}

CStringControl::CStringControl() { Reset(); }

CStringControl::~CStringControl() { FreeHistory(); }

// The texts are freed first because they can be reached only through the entries that DisposeList
// then removes. They come from StorageAllocate in StoreInHistory, hence StorageFree here.
// CurrentEntry must be cleared too, or Recall would follow a pointer into a removed entry.
// HistoryMax stays as it is.
void CStringControl::FreeHistory() {
  for (vlist::CBListElem* e = History.first; e != nullptr; e = e->next) {
    auto* entry = static_cast<CHistoryEntry*>(e);
    if (entry->Text != nullptr) rtbase::StorageFree(entry->Text);
  }
  History.DisposeList();
  CurrentEntry = nullptr;
  HistoryCount = 0;
}

// Runs from the constructor, from Done and at the start of ReadSelf. The edit box is created and
// registered on the first call only; later calls keep the same box and just restore the settings
// around it.
void CStringControl::Reset() {
  if (Edit == nullptr) {
    Edit = new qk_cont::CQKEditBox;
    // The box receives addresses inside this control's own Contexts, so that array has to stay in
    // place for as long as the box uses it.
    Edit->Contexts[qk_cont::CQKEditBox::slField] = &Contexts[vi_textkit::ctSelected];
    Edit->Contexts[qk_cont::CQKEditBox::slSelected] = &Contexts[vi_textkit::ctField];
    // The text paints with the copy of context 27.
    Edit->FieldKind = kControlContextKinds[vi_textkit::ctField];
    Edit->Init({0, 0, Rect.w, Rect.h}, kEnteredHigh, "");
    Edit->SetOptions(kFieldOptions);
    Edit->Receiver = this;
    Register(Edit);
    FieldView = Edit;
  }
  DWORD colors[vi_textkit::kTextColors], blinkColors[vi_textkit::kTextColors];
  DefaultColors(colors, blinkColors);
  ResetEntry(colors, blinkColors, kControlContextKinds);
  TextConst = qk_vinst::kLiteralConst;
  PasswordMode = false;
  FreeHistory();
  HistoryMax = kDefaultHistory;
  HistoryConst = qk_vinst::kLiteralConst;
  // Starting as true lets the first Enter put the text into the history even if it came from
  // init_value and nobody typed anything.
  Modified = true;
}

void CStringControl::Done() {
  Reset();
  CInstrument::Done();
}

// --- Reading the section ----------------------------------------------------------------

bool CStringControl::ReadSelf(DWORD high, char* err) {
  // A refusal by the base returns before Reset, so the control's own settings are then still
  // untouched.
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  // Set before the loop, so ApplyReadRect finds a defined rectangle even if no entry changes it.
  readRect_ = {vi_textkit::kEntryX, vi_textkit::kEntryY, vi_textkit::kEntryWidth, vi_textkit::kEntryHeight};
  // Each turn takes one word and lets ReadEntry consume the rest of that entry. The loop ends only
  // at End; a failure in either call leaves at once, skipping the layout and colour steps below.
  for (;;) {
    char word[vi_textkit::kWordHigh + 1] = "";
    const vi_textkit::TNextWord next = vi_textkit::ReadNextWord(*this, high, err, word);
    if (next == vi_textkit::TNextWord::Failed) return false;
    if (next == vi_textkit::TNextWord::End) break;
    if (!ReadEntry(high, err, word)) return false;
  }
  // This has to precede the steps below, because both the password box and LayOut take their size
  // from Rect.
  ApplyReadRect();
  if (PasswordMode) {
    // A password field over the whole instrument, keeping its text.
    const std::string kept = Edit->Text();
    // The text was copied into a std::string first, because Init works on the very box that holds
    // it. Doing this after the loop makes the order of entries irrelevant: password_mode may stand
    // before init_value, and the box still ends up with that text.
    Edit->Init({0, 0, Rect.w, Rect.h}, kEnteredHigh, kept.c_str());
    Edit->SetOptions(kPasswordOptions);
  }
  vi_textkit::LayOut(Rect, Edit, Button);
  Edit->InvalidateView();
  ApplyColors();
  Events.Resolve(*this);
  return true;
}

// ReadCommonEntry sees the word first. When it sets handled, its answer is final, failure
// included; otherwise the word must be one of the three keywords below or it is refused as an
// unknown identifier.
bool CStringControl::ReadEntry(DWORD high, char* err, const char* word) {
  bool handled = false;
  const bool ok = ReadCommonEntry(high, err, word, handled);
  if (handled) return ok;
  if (std::strcmp(word, kwInitValue) == 0) {
    if (!ReadEqu(high, err) || !ReadString(high, err, true, vi_textkit::kTextHigh - 1, Text, TextConst) ||
        !ReadSemicolon(high, err))
      return false;
    // The box gets the text only after the closing semicolon has been read, so a malformed entry
    // does not change what it shows.
    Edit->SetText(Text);
    return true;
  }
  if (std::strcmp(word, kwHistory) == 0)
    return ReadEqu(high, err) && ReadCardinal(high, err, true, HistoryMax, HistoryConst) && ReadSemicolon(high, err);
  if (std::strcmp(word, kwPasswordMode) == 0) {
    PasswordMode = true;
    return ReadSemicolon(high, err);
  }
  return vi_textkit::RefuseUnknownIdentifier(high, err);
}

// --- Input ------------------------------------------------------------------------------------

void CStringControl::StoreInHistory(const char* text) {
  // Passwords are never kept: the next person at the terminal could
  // recall one and submit it again.
  if (PasswordMode || HistoryMax == 0) return;
  // Below HistoryMax a new entry is appended; at the limit an existing one is overwritten. With
  // HistoryMax 3, texts A, B, C and CurrentEntry at C, storing D finds no next entry, wraps to the
  // first and replaces A. CurrentEntry is then that slot, so the following text replaces B.
  CHistoryEntry* entry = nullptr;
  if (HistoryCount < HistoryMax) {
    entry = utilkit::StorageNew<CHistoryEntry>();
    History.Append(entry);
    ++HistoryCount;
  } else {
    // HistoryMax is not 0 at this point, so a full list has at least one entry and History.first
    // can be used. Recall also moves CurrentEntry, so the slot chosen depends on where recalling
    // stopped.
    vlist::CBListElem* after = CurrentEntry != nullptr ? CurrentEntry->next : nullptr;
    entry = static_cast<CHistoryEntry*>(after != nullptr ? after : History.first);
    if (entry->Text != nullptr) rtbase::StorageFree(entry->Text);
  }
  // Length includes the terminator: "abc" gives 4, three bytes are copied and Text[3] becomes the
  // zero.
  entry->Length = rtbase::StrLength(kEnteredHigh, text) + 1;
  void* block = nullptr;
  rtbase::StorageAllocate(block, entry->Length);
  entry->Text = static_cast<char*>(block);
  std::memcpy(entry->Text, text, entry->Length - 1);
  entry->Text[entry->Length - 1] = '\0';
  // The text just stored becomes current, so the next Recall shows it first.
  CurrentEntry = entry;
}

// Shows the current entry first and moves afterwards, wrapping at both ends. After storing A, B,
// C, repeated Up shows C, B, A and then C again. With an empty history the text in the box stays.
void CStringControl::Recall(bool up) {
  if (CurrentEntry != nullptr) {
    Edit->SetText(CurrentEntry->Text);
    vlist::CBListElem* moved = up ? CurrentEntry->prev : CurrentEntry->next;
    if (moved == nullptr) moved = up ? History.last : History.first;
    CurrentEntry = static_cast<CHistoryEntry*>(moved);
  }
  Modified = false;
}

// Works on a local copy of at most kEnteredHigh characters, terminated explicitly in case the text
// fills the buffer. The history and HandEntered therefore receive the same text, even if handing
// on changes the box.
void CStringControl::Enter() {
  char text[kEnteredHigh + 1] = "";
  rtbase::StrAssign(kEnteredHigh, text, DWORD(Edit->Text().size()), Edit->Text().c_str());
  text[kEnteredHigh] = '\0';
  if (Modified) StoreInHistory(text);
  HandEntered(text);
}

void CStringControl::PreviewInput(vcore::TEvent* event) { vi_textkit::RefuseInput(*this, event); }

// The order matters: refused input ends first, then keys update the history state, then the base
// handles the event, and only then is Enter looked for.
void CStringControl::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (vi_textkit::RefuseInput(*this, event)) return;
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && IsSelected()) {
    switch (vcore::KeyVirtual(event->Code)) {
      case vcore::VK_UP:
      case vcore::VK_DOWN:
        Recall(vcore::KeyVirtual(event->Code) == vcore::VK_UP);
        // Up and Down end here, so the base does not get to see them as well.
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
  // The base may have consumed the event, which shows as Kind 0, so Kind is tested again before
  // the event is taken for an Enter.
  if (event->Kind == 0 || !vi_textkit::IsEnter(event, Edit)) return;
  Enter();
  StopEvent(event);
}

// --- Handing on -------------------------------------------------------------------------------

void CStringControl::SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) {
  // Text still holds the previous value while HandOn runs, so old and new are both available
  // there. TakeText must come afterwards; it reads value after the procedures have run.
  vi_textkit::HandOn(*this, Events, value, Text, setOutput, callReceivers, callProcedures, Output, OutputIndex,
                     &Receivers);
  if (!vi_textkit::TakeText(value, Text)) return;
  Edit->SetText(Text);
  Edit->InvalidateView();
}

bool CStringControl::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  qk_def::TValue v{};
  qk_def::SetValueString(&v, vi_textkit::kTextHigh, Text);
  // The initial text takes the same route as any later value, with all three switches on, so the
  // output element, the receivers and the procedures learn of it at start. It waits until the base
  // has initialised successfully.
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  return true;
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CStringControl::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                  char* declared) {
  // The base has precedence: the control's own signature is tried only when the base knows no such
  // method. A null signature ends with the base's answer.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::MatchSignature(kSetIgnoreChars, nameHigh, signature, sigHigh, declared) ? prSetIgnoreChars
                                                                                       : qk_vinst::kNoMethod;
}

bool CStringControl::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                            char* errText) {
  // Ids from kProcedureMethodBase upwards belong to the base and those below it to this class, so
  // a new procedure here needs an id under that limit.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId != prSetIgnoreChars || arguments == nullptr) return false;
  // Push and pop must stay paired; a return added between them would leave the frame on the stack.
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
  // Each part describes one block: the first lists the settings, the other two the individual
  // colours. An unknown part describes nothing.
  if (e == nullptr) return;
  DWORD defaults[vi_textkit::kTextColors], blinkDefaults[vi_textkit::kTextColors];
  DefaultColors(defaults, blinkDefaults);
  switch (part) {
    case qk_vinst::kFirstClassPart: {
      DescribeOutput(e);
      DescribeBlink(e);
      // The condition, here a non-empty Text, tells whether the setting differs from what Reset
      // gives it. For the history below it is HistoryMax against kDefaultHistory, so a changed
      // default must be changed in both roles through that constant.
      DescribeKeywordEquString(e, TextHigh(kwInitValue), kwInitValue, TextHigh(kHintInitValue), kHintInitValue,
                               Text[0] != '\0', vi_textkit::kTextHigh, Text, TextConst);
      DescribeSoundToEnterButton(e);
      DescribeFlag(e, TextHigh(kwPasswordMode), kwPasswordMode, TextHigh(kHintPasswordMode), kHintPasswordMode,
                   PasswordMode);
      DescribeAutoUpdate(e);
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
  // Init_ goes before the constructor, since constructing already runs Reset and asks for the
  // shared contexts.
  Init_();
  return new CStringControl;
}

}  // namespace vi_textkitc
