// The part string_control and string_switch share (vi_textkit/text_entry.h).
#include "vi_textkit/text_entry.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"

namespace vi_textkit {

using namespace qk::literals;

namespace {

// Carries what a text entry instrument needs whatever its field looks like: reset, the common
// description words, layout, colours, blinking and enabling. ReadCommonEntry takes one word at a
// time and mostly just stores; ApplyReadRect then places the view and makes the enter button if
// one was asked for. Entered, programmed and output-element values all pass through
// InstrumentSetValue into SetTextValue. ActiveColors points at one of two colour sets, and
// ApplyColors copies that set into the contexts used for painting.
constexpr char kwSound[] = "sound";
constexpr char kwReceivers[] = "receivers";
constexpr char kwEnterButton[] = "enter_button";
constexpr char kwAutoUpdate[] = "auto_update";
constexpr char kwColors[] = "colors";
constexpr char kwEndColors[] = "end_colors";
constexpr char kwBlinkColors[] = "blink_colors";
constexpr char kwEndBlinkColors[] = "end_blink_colors";
constexpr char kwOutput[] = "output";
constexpr char kwBlink[] = "blink";

const char* const kHintOutput = "Výstup z přístroje"_cz;
const char* const kHintBlink = "Podmínka pro blikání"_cz;
const char* const kHintBlinkRate = "Frekvence blikání"_cz;
const char* const kHintSound = "Cesta ke zvukovému WAV souboru"_cz;
const char* const kHintFont = "Specifikace fontu"_cz;
const char* const kHintReceivers = "Seznam jmen objektů přijímajících zprávy"_cz;
const char* const kHintEnterButton = "Přítomnost tlačítka enter"_cz;
const char* const kHintAutoUpdate = "Nastavení přístroje podle výstupního datového elementu během aktivace"_cz;
constexpr char kSoundFilter[] = "*.wav";
constexpr std::uint64_t kOutputAttributes = 0x172000;

}  // namespace

// ApplyColors reads through ActiveColors, so it has to point at a colour set before the first
// ResetEntry.
CTextEntry::CTextEntry() {
  SystemEvents = kEntrySystemEvents;
  SystemMethods = kEntrySystemMethods;
  Rect.w = kEntryWidth;
  Rect.h = kEntryHeight;
  ActiveColors = Colors;
}

// Only a font read from the description is released here; the contexts may also refer to a shared
// font, which is not this object's to release.
CTextEntry::~CTextEntry() {
  Receivers.DisposeList();
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
}

// The array sizes are not checked: both colour arrays must be as long as Colors, and contextKinds
// must hold kEntryContexts kinds.
void CTextEntry::ResetEntry(const DWORD* colors, const DWORD* blinkColors, const std::uint32_t* contextKinds) {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  if (Button != nullptr) {
    Button->Done();
    delete Button;
    // ApplyReadRect makes a button only while this is null, and LayOut would otherwise place a
    // deleted view.
    Button = nullptr;
  }
  EnterButton = false;
  Text[0] = '\0';
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  Receivers.DisposeList();
  Sound[0] = '\0';
  SoundConst = qk_vinst::kLiteralConst;
  AutoUpdate = false;
  std::memcpy(Colors, colors, sizeof Colors);
  std::memcpy(BlinkColors, blinkColors, sizeof BlinkColors);
  for (DWORD i = 0; i < kEntryContexts; ++i) {
    // A copy of the structure, so that later colour and font changes stay with this instrument and
    // do not reach others using the shared context.
    if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(contextKinds[i]); shared != nullptr)
      Contexts[i] = *shared;
    Contexts[i].Flags = 0;
  }
  // Released after the loop above, in which the copied contexts take over the shared font in place
  // of this one.
  if (ownedFont_ != nullptr) {
    vgr::ReleaseFont(ownedFont_);
    ownedFont_ = nullptr;
  }
  // Has to follow the copying of the contexts, which brings in the shared colours.
  ApplyColors();
  BlinkRate = kDefaultBlinkRate;
  Disabled = false;
  Events.Clear();
}

void CTextEntry::ApplyColors() {
  FillControlContexts(ActiveColors, Contexts[ctField], Contexts[ctSelected], Contexts[ctButton],
                      Contexts[ctButtonPressed]);
}

// Gives two answers: handled says whether the word belongs here, the result whether reading went
// well. An unknown word yields handled false with result true and err untouched, so the caller
// must test handled before taking true as success.
bool CTextEntry::ReadCommonEntry(DWORD high, char* err, const char* word, bool& handled) {
  handled = true;
  if (std::strcmp(word, qk_keyw::kwPOSITION) == 0)
    return ReadEquRectangle(high, err, readRect_.x, readRect_.y, readRect_.w, readRect_.h);
  DWORD id = 0;
  if (IsSystemKeyword(kWordHigh, word, id)) return ReadSystemKeyword(high, err, id);
  if (std::strcmp(word, kwSound) == 0) return ReadSound(*this, high, err, Sound, SoundConst);
  if (std::strcmp(word, kwReceivers) == 0) return ReadEquReceivers(high, err, Receivers);
  if (std::strcmp(word, kwEnterButton) == 0) {
    // Only noted here; the button itself waits for ApplyReadRect, when the size of the line is
    // known.
    EnterButton = true;
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, kwAutoUpdate) == 0) {
    AutoUpdate = true;
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, qk_keyw::kwBLINK_RATE) == 0) return ReadEquBlinkRate(high, err, BlinkRate);
  // Fills the array only; the contexts follow at the next ApplyColors.
  if (std::strcmp(word, kwColors) == 0) return ReadColorBlock(*this, high, err, kTextColors, Colors, kwEndColors);
  if (std::strcmp(word, kwBlinkColors) == 0)
    return ReadColorBlock(*this, high, err, kTextColors, BlinkColors, kwEndBlinkColors);
  if (std::strcmp(word, qk_keyw::kwFONT) == 0) {
    vgr::TFontInfoEx info;
    void* read = nullptr;
    const bool ok = ReadEquFont(high, err, info, read);
    // Tested apart from ok: a font handed back is taken over even if the statement failed, so it
    // still gets released. Both contexts share the one handle, and ownedFont_ alone stands for its
    // release.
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
    // Refused before reading, since a second condition would overwrite the pointer to the first
    // expression tree.
    if (BlinkExpr != nullptr) return RefuseRedefined(high, err);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  handled = false;
  return true;
}

void CTextEntry::ApplyReadRect() {
  // Works on a copy, so that calling this again starts from the rectangle as read and does not
  // shift it twice.
  view::TRect rect = readRect_;
  AdjustRectToOrigin(rect);
  NewRect(rect);
  // Comes after NewRect because the button takes its side from the height in Rect. The LayOut
  // below is needed again, as the one inside NewRect ran before this button existed.
  if (EnterButton && Button == nullptr)
    Button = MakeEnterButton(*this, &Contexts[ctButton], &Contexts[ctButtonPressed]);
  LayOut(Rect, FieldView, Button);
}

// Treats the text as the operator's own entry: output element, receivers and procedures are all
// served before the sound plays. The stack frame calls must stay paired, so nothing may return
// between them.
void CTextEntry::HandEntered(const char* text) {
  PushStackFrame(false);
  qk_def::TValue v{};
  qk_def::SetValueString(&v, kTextHigh, text);
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  PopStackFrame();
  PlaySound(*this, Sound);
}

void CTextEntry::NewRect(const view::TRect& rect) {
  // The base goes first, because LayOut works from Rect and not from the parameter.
  CInstrument::NewRect(rect);
  LayOut(Rect, FieldView, Button);
}

void CTextEntry::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                    bool callProcedures) {
  // SetTextValue takes a changeable value, which an event procedure may alter; the copy keeps the
  // caller's value intact.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetTextValue(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

void CTextEntry::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueString(out, kTextHigh, Text); }

void CTextEntry::ReadOutputValue(qk_def::TValue* out) {
  GetDataElement(Output, OutputIndex, out);
  // Callers can count on a string: a value of another type becomes an empty text and is not
  // converted.
  if (out->Type != qk_def::vtString) qk_def::SetValueString(out, 0, "");
}

void CTextEntry::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  // Without an output element there is nothing to follow, and the present text stays.
  if (Output == qk_expr::kEmptyReference) return;
  qk_def::TValue v{};
  ReadOutputValue(&v);
  InstrumentSetValue(v, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&v);
}

// Names the two jobs Action does on its own account; another periodic job there needs its
// condition added here.
bool CTextEntry::NeedsTiming() { return AutoUpdate || BlinkExpr != nullptr; }

void CTextEntry::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // All flags are off because the value comes from the output element: writing it back or raising
  // events would report an entry nobody made.
  if (AutoUpdate) InstrumentUpdate(false, false, false);
  ApplyBlink(*this, BlinkExpr, BlinkRate);
}

void CTextEntry::Blink(bool on) {
  // Only the pointer moves, so both sets stay whole and a colour changed during blinking lands in
  // the set it was meant for.
  ActiveColors = on ? BlinkColors : Colors;
  ApplyColors();
  CInstrument::Blink(on);
  InvalidateView();
}

void CTextEntry::InstrumentDisable() {
  // Disabled mirrors the state of the field and button, so a repeated call neither touches them
  // nor repaints.
  if (Disabled) return;
  if (FieldView != nullptr) FieldView->SetDisable(true);
  if (Button != nullptr) Button->SetDisable(true);
  Disabled = true;
  InvalidateView();
}

void CTextEntry::InstrumentEnable() {
  if (!Disabled) return;
  if (FieldView != nullptr) FieldView->SetDisable(false);
  if (Button != nullptr) Button->SetDisable(false);
  Disabled = false;
  InvalidateView();
}

bool CTextEntry::InstrumentIsEnabled() { return !Disabled; }

void CTextEntry::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // An unknown name changes nothing. A colour of the set not active now is stored and shows when
  // Blink next switches to that set.
  SetNamedColor(kTextColors, Colors, BlinkColors, nameHigh, colorName, blink, color);
  ApplyColors();
  InvalidateView();
}

DWORD CTextEntry::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return GetNamedColor(kTextColors, Colors, BlinkColors, nameHigh, colorName, blink);
}

void CTextEntry::DescribeOutput(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquDataElement(e, TextHigh(kwOutput), kwOutput, TextHigh(kHintOutput), kHintOutput, Output,
                                OutputIndex, kOutputAttributes);
}

void CTextEntry::DescribeBlink(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquExpression(e, TextHigh(kwBlink), kwBlink, TextHigh(kHintBlink), kHintBlink, BlinkExpr);
  DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
}

void CTextEntry::DescribeSoundToEnterButton(qk_desc::CPropertiesEnumerator* e) {
  // The field's font stands for the whole line. It is described as defined only if it is neither
  // null nor the default font.
  const vgr::HFONT font = Contexts[ctField].Font;
  DescribeKeywordEquFile(e, TextHigh(kwSound), kwSound, TextHigh(kHintSound), kHintSound, kSoundHigh, Sound,
                         TextHigh(kSoundFilter), kSoundFilter, SoundConst);
  DescribeKeywordEquFont(e, TextHigh(qk_keyw::kwFONT), qk_keyw::kwFONT, TextHigh(kHintFont), kHintFont,
                         font != nullptr && font != vgr::DefaultFont(), font, false, false);
  DescribeKeywordEquReceivers(e, TextHigh(kwReceivers), kwReceivers, TextHigh(kHintReceivers), kHintReceivers,
                              &Receivers);
  DescribeFlag(e, TextHigh(kwEnterButton), kwEnterButton, TextHigh(kHintEnterButton), kHintEnterButton,
               EnterButton);
}

void CTextEntry::DescribeAutoUpdate(qk_desc::CPropertiesEnumerator* e) {
  DescribeFlag(e, TextHigh(kwAutoUpdate), kwAutoUpdate, TextHigh(kHintAutoUpdate), kHintAutoUpdate, AutoUpdate);
}

}  // namespace vi_textkit
