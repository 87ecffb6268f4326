// The shared behaviour of the text instruments (vi_textkit/text_kit.h).
#include "vi_textkit/text_kit.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_msg_/texts.h"
#include "qk_serv/wave_player.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "vi_textkit_/icons.h"
#include "views/vgr.h"

namespace vi_textkit {

using namespace qk::literals;

// Behaviour the text instruments share as free functions working on the instrument passed in. The
// index into TextColorNames is the common key: reading, access by name and description find a
// colour by it, and FillControlContexts turns the colours into painting contexts. TTextEvents
// looks up its event ids in Resolve, which must precede HandOn; HandOn then takes a new value
// through the events, the output element and the receivers. RefuseInput and IsEnter sort the
// incoming events that may lead there.
const char* const TextColorNames[kTextColors] = {"top_shadow", "bottom_shadow", "ink",   "paper",
                                                 "selected_ink", "selected_paper", "border"};
// Runs parallel to TextColorNames: entry i must explain name i, and both must keep to the order of
// the tc indices used by FillControlContexts.
const char* const TextColorHints[kTextColors] = {
    "Barva horního stínu"_cz, "Barva dolního stínu"_cz, "Barva inkoustu"_cz, "Barva papíru"_cz,
    "Barva inkoustu vybrané položky"_cz, "Barva papíru vybrané položky"_cz, "Barva okraje"_cz,
};
// The signature serves both to look the event up and to describe it, so changing it changes which
// procedures are found.
const char kOnOutput[] = "OnOutput#s";
const char kOnOutputChanged[] = "OnOutputChanged#s";
const char kOutputNames[] = "Output";

// --- Reading ------------------------------------------------------------------------------

INT ColorIndex(DWORD count, DWORD nameHigh, const char* name) {
  // Only the first count names are searched: "border" gives 6 when count is 7, but -1 when count
  // is 6.
  for (DWORD i = 0; i < count; ++i)
    if (rtbase::StrCompare(nameHigh, name, kWordHigh, TextColorNames[i]) == 0) return INT(i);
  return -1;
}

// Reads pairs of colour name and value until endWord. Colours not mentioned keep their values, a
// repeated name overwrites the earlier one, and colours read before an error stay stored.
bool ReadColorBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD count, DWORD* colors,
                    const char* endWord) {
  if (!instrument.ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (ReadNextWord(instrument, high, err, word) != TNextWord::Word) return false;
    // Tested before the colour names, among which the end word would be refused as unknown.
    if (std::strcmp(word, endWord) == 0) return instrument.ReadSemicolon(high, err);
    const INT i = ColorIndex(count, kWordHigh, word);
    if (i < 0) return RefuseUnknownKeyword(high, err);
    if (!instrument.ReadEquColor(high, err, colors[i])) return false;
  }
}

// Stores the full path if GetFullPath finds one, otherwise the name as written. A file that is not
// found is therefore no reading error, and sound stays unchanged when the statement itself cannot
// be read.
bool ReadSound(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&sound)[kSoundHigh + 1],
               DWORD& soundConst) {
  char name[kSoundHigh + 1] = "";
  if (!instrument.ReadEquFile(high, err, kSoundHigh - 1, name, soundConst)) return false;
  char found[kSoundHigh + 1] = "";
  if (name[0] != '\0' && instrument.PRed != nullptr &&
      instrument.PRed->GetFullPath(rtbase::StrLength(kSoundHigh, name), name, kSoundHigh - 1, found))
    rtbase::StrAssign(kSoundHigh, sound, kSoundHigh, found);
  else
    rtbase::StrAssign(kSoundHigh, sound, kSoundHigh, name);
  return true;
}

// --- Events and handing on -------------------------------------------------------------------

namespace {

// Asks the instrument itself, so an override of GetIdOfName decides. A missing event is no error:
// it becomes kNoEvent, which HandOn skips.
INT EventId(qk_vinst::CInstrument& instrument, const char* signature) {
  char declared[kEventErrorHigh + 1] = "";
  const DWORD id = instrument.GetIdOfName(DWORD(std::strlen(signature)), signature, true, kEventErrorHigh, declared);
  return id == qk_vinst::kNoMethod ? kNoEvent : INT(id);
}

// Runs the event with a copy of the value and copies the (possibly
// changed) argument back.
void CallEvent(qk_vinst::CInstrument& instrument, INT id, qk_def::TValue& value) {
  qk_def::TValue argument{}, result{};
  qk_def::CopyValue(&argument, value);
  char text[kEventErrorHigh + 1] = "";
  // A failed event does not withdraw the value: should RuntimeError return, the argument is still
  // copied back and both temporaries are released.
  if (!instrument.Invoke(DWORD(id), &argument, result, kEventErrorHigh, text))
    qk_main::RuntimeError(instrument.PCompiler, sizeof instrument.Name.Text - 1, instrument.Name.Text,
                          rtbase::StrLength(kEventErrorHigh, text), text);
  qk_def::CopyValue(&value, argument);
  qk_def::DoneValue(&argument);
  qk_def::DoneValue(&result);
}

// An event without a procedure is listed only if the caller asks for unimplemented ones, and is
// then marked as not defined.
void DescribeEvent(qk_desc::CProcedureEnumerator* e, DWORD flags, INT id, const char* signature) {
  const bool defined = id != kNoEvent;
  if (defined || (flags & qk_vinst::dpUnimplementedEvents))
    e->Signature(defined, qk_desc::pekEvent, TextHigh(signature), signature, TextHigh(kOutputNames), kOutputNames);
}

}  // namespace

void TTextEvents::Resolve(qk_vinst::CInstrument& instrument) {
  OnOutput = EventId(instrument, kOnOutput);
  OnOutputChanged = EventId(instrument, kOnOutputChanged);
}

void TTextEvents::Describe(qk_desc::CProcedureEnumerator* e, DWORD flags) const {
  if (e == nullptr || !(flags & qk_vinst::dpEvents)) return;
  DescribeEvent(e, flags, OnOutput, kOnOutput);
  DescribeEvent(e, flags, OnOutputChanged, kOnOutputChanged);
}

bool DiffersFrom(const qk_def::TValue& value, const char* current) {
  return qk_expr::CompareValueString(value, kTextHigh, current) != 0;
}

// A value that is not a string is refused and leaves text as it was. The terminator goes into the
// last of the kTextHigh + 1 bytes, so the result is closed even at full length.
bool TakeText(const qk_def::TValue& value, char (&text)[kTextHigh + 1]) {
  if (value.Type != qk_def::vtString) return false;
  qk_expr::ValueToString(value, kTextHigh - 1, text);
  text[kTextHigh] = '\0';
  return true;
}

// current must still be the text from before the change, so the caller replaces its own text only
// afterwards, and from value, which the events may have altered.
void HandOn(qk_vinst::CInstrument& instrument, const TTextEvents& events, qk_def::TValue& value,
            const char* current, bool setOutput, bool callReceivers, bool callProcedures,
            const qk_expr::TDELongHandle& output, qk_expr::TExprTreeRecord* outputIndex, vlist::CList* receivers) {
  if (callProcedures) {
    if (events.OnOutput != kNoEvent) CallEvent(instrument, events.OnOutput, value);
    // Compares the value as OnOutput left it. With current "A" and a new "B", an OnOutput that
    // sets the argument back to "A" keeps OnOutputChanged from running.
    if (events.OnOutputChanged != kNoEvent && DiffersFrom(value, current))
      CallEvent(instrument, events.OnOutputChanged, value);
  }
  // Written before the receivers are called, so that a receiver reading the element finds the new
  // value.
  if (setOutput && output != qk_expr::kEmptyReference) instrument.SetDataElement(output, outputIndex, value);
  if (callReceivers && receivers != nullptr) instrument.MultipleInstrumentsException(*receivers, 0);
}

// Without a condition the blinking state is left alone, as it is when the result is not Boolean.
// While the condition holds, RegisterBlinking is called at each pass, not just when it becomes
// true.
void ApplyBlink(qk_vinst::CInstrument& instrument, qk_expr::TExprTreeRecord* condition, DWORD rate) {
  if (condition == nullptr) return;
  qk_def::TValue v{};
  instrument.EvaluateExpression(condition, qk_def::vtBoolean, v);
  if (v.Type == qk_def::vtBoolean) {
    if (v.Boolean)
      instrument.RegisterBlinking(rate);
    else
      instrument.ForgetBlinking();
  }
  qk_def::DoneValue(&v);
}

// Silence is a normal outcome: an empty path or a missing player returns at once, and the player's
// answer is dropped so that a bad file cannot disturb the entry.
void PlaySound(qk_vinst::CInstrument& instrument, const char* sound) {
  if (sound[0] == '\0' || qk_main::WavePlayer == nullptr) return;
  (void)qk_main::WavePlayer->PlayWaveFile(rtbase::StrLength(kSoundHigh, sound), sound, instrument.PRed);
}

// --- Colours -------------------------------------------------------------------------------

bool SetNamedColor(DWORD count, DWORD* colors, DWORD* blinkColors, DWORD nameHigh, const char* name, bool blink,
                   DWORD color) {
  const INT i = ColorIndex(count, nameHigh, name);
  if (i < 0) return false;
  (blink ? blinkColors : colors)[i] = color;
  return true;
}

DWORD GetNamedColor(DWORD count, const DWORD* colors, const DWORD* blinkColors, DWORD nameHigh, const char* name,
                    bool blink) {
  // The -1 for an unknown name must be caught before indexing; kNoColor tells the caller that no
  // such colour exists.
  const INT i = ColorIndex(count, nameHigh, name);
  return i < 0 ? kNoColor : (blink ? blinkColors : colors)[i];
}

void DescribeColorBlocks(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* e, DWORD count,
                         const DWORD* colors, const DWORD* defaults, const DWORD* blinkColors,
                         const DWORD* blinkDefaults) {
  bool changed = false, blinkChanged = false;
  for (DWORD i = 0; i < count; ++i) {
    // Once set, the flag stays set, so one differing colour is enough to mark the whole block as
    // defined.
    changed = changed || colors[i] != defaults[i];
    blinkChanged = blinkChanged || blinkColors[i] != blinkDefaults[i];
  }
  instrument.Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS,
                  TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
                  kColorsAttributes | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr, e);
  instrument.Rule(qk_desc::stBlock, kBlinkColorsPart, TextHigh(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
                  TextHigh(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
                  kBlinkColorsAttributes | (blinkChanged ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "",
                  nullptr, e);
}

// Passes each value along with its default. Both arrays need count entries, in the order of
// TextColorNames.
void DescribeColorEntries(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* e, DWORD count,
                          const DWORD* block, const DWORD* defaults) {
  for (DWORD i = 0; i < count; ++i)
    instrument.DescribeKeywordEquColor(e, TextHigh(TextColorNames[i]), TextColorNames[i], TextHigh(TextColorHints[i]),
                                       TextColorHints[i], block[i], defaults[i]);
}

// --- Enter, the enter button and the access check ---------------------------------------------

void CEnterButton::Fire() {
  // A button without an owner has nobody to tell. The event lives on this stack frame, so the
  // owner must deal with it during ReceiveEvent and not keep its address.
  if (Owner == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = kEnterCommand;
  ev.Data = this;
  ev.Target = Owner;
  Owner->ReceiveEvent(&ev);
}

// Sets colours and the font of the selected text only; other members of the contexts keep their
// values, so it can be repeated whenever a colour changes.
void FillControlContexts(const DWORD* c, vgr::TGContext& field, vgr::TGContext& selected, vgr::TGContext& button,
                         vgr::TGContext& buttonPressed) {
  field.TShadow = c[tcTopShadow];
  field.BShadow = c[tcBottomShadow];
  field.TextColor = field.InkColor = c[tcInk];
  field.PaperColor = c[tcPaper];
  selected.TextColor = selected.InkColor = c[tcSelectedInk];
  selected.PaperColor = c[tcSelectedPaper];
  // The field's font must be in place by now, so that selecting text does not change its typeface.
  selected.Font = field.Font;
  selected.TShadow = c[tcTopShadow];
  selected.BShadow = c[tcBottomShadow];
  // The button's shadows exchanged: it stands sunk into the line.
  button.PaperColor = c[tcBorder];
  button.TShadow = c[tcBottomShadow];
  button.BShadow = c[tcTopShadow];
  button.InkColor = c[tcInk];
  // Pressing turns the edge over: with a white top and a black bottom shadow, the resting button
  // has TShadow black and the pressed one has it white.
  buttonPressed.TShadow = c[tcTopShadow];
  buttonPressed.BShadow = c[tcBottomShadow];
  buttonPressed.InkColor = c[tcInk];
  buttonPressed.PaperColor = c[tcBorder];
  // Comes last because the alternate colours are to match the shadows just written.
  for (vgr::TGContext* gc : {&field, &selected, &button, &buttonPressed}) vgr::UpdateShadowAltColors(gc);
}

// Coordinates are relative to the instrument. The button is a square at the right end: a 120 x 20
// line gives it x 100 and side 20, leaving the field 100 wide. The line is thus expected to be
// wider than it is high.
void LayOut(const view::TRect& rect, view::CView* field, view::CView* button) {
  if (button == nullptr) {
    if (field != nullptr) field->NewRect({0, 0, rect.w, rect.h});
    return;
  }
  button->NewRect({rect.w - rect.h, 0, rect.h, rect.h});
  if (field != nullptr) field->NewRect({0, 0, rect.w - rect.h, rect.h});
}

// The button keeps the two context pointers, so they must outlive it. CTextEntry passes members of
// its own, which is how later colour changes reach the button without making it anew.
CEnterButton* MakeEnterButton(qk_vinst::CInstrument& owner, vgr::TGContext* up, vgr::TGContext* pressed) {
  auto* button = new CEnterButton;
  button->Contexts[qk_cont::CQKToolButton::slUp] = up;
  button->Contexts[qk_cont::CQKToolButton::slPressed] = pressed;
  const INT side = owner.Rect.h;
  vgr::TIcon icon = vi_textkit_::Images[vi_textkit_::imgEnter12];
  button->Init({owner.Rect.w - side, 0, side, side}, icon, nullptr, kEnterCommand, "");
  // The zeros stand if the image is null, so the position below is computed from defined values
  // either way.
  INT iw = 0, ih = 0;
  if (icon != nullptr) vgr::GetIconSize(icon, iw, ih);
  // Centres the icon: a 12 x 12 image on a side of 20 starts at (20 - 12) / 2 = 4.
  button->IconX = (side - iw) / 2;
  button->IconY = (side - ih) / 2;
  // Not a stop of the tab order: the line is.
  button->Options &= ~kButtonSelectableOption;
  owner.Register(button);
  return button;
}

// True means that the event has been stopped and the caller is done with it. Mouse events are
// refused wherever the instrument is asked, keyboard events only while it is selected, so keys
// meant for another instrument pass.
bool RefuseInput(qk_vinst::CInstrument& instrument, vcore::TEvent* event) {
  const DWORD kind = event->Kind;
  if (instrument.AccessAllowed() || !((kind & vcore::evMouse) || ((kind & vcore::evKeyboard) && instrument.IsSelected())))
    return false;
  vgr::SetStockMouse(vgr::smRefused);
  instrument.StopEvent(event);
  return true;
}

bool IsEnter(const vcore::TEvent* event, const view::CView* field) {
  if (event->Kind != vcore::evCommand) return false;
  // A confirmation from an edit box counts only if it comes from the given field; kEnterCommand,
  // which CEnterButton::Fire sends, is accepted by its code alone.
  return (event->Code == kEditConfirmed && event->Data == field) || event->Code == kEnterCommand;
}

}  // namespace vi_textkit
