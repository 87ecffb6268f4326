// What the three text instruments of vi_textkit share, as functions over
// their own fields (the classes derive straight from the instrument base):
// the text value, the colour sets with their source blocks and inspector
// blocks, the event procedures OnOutput and OnOutputChanged, the order in
// which a new text is handed on, blinking and the Enter action's sound.
//
// Handing on a text (HandOn, steps 1 to 3; the caller stores and shows it
// afterwards): OnOutput with a copy of the value, then OnOutputChanged when
// the value differs from the current text (over 511 characters), each
// allowed to change the value; then the output element; then the
// receivers. A failing procedure is a run-time error of the application;
// the text is still handed on.
//
// Threads: the GUI thread. Errors: readers answer false with the message
// in the caller's buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_cont/controls.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_frame/reading.h"

namespace vi_textkit {

using qk::DWORD;
using qk::INT;

// The text value: 512 characters, NUL-terminated.
inline constexpr DWORD kTextHigh = 511;
// Words of a section, sound paths, the error buffer of event procedures.
using vi_frame::kWordHigh;
inline constexpr DWORD kSoundHigh = 259;
inline constexpr DWORD kEventErrorHigh = 255;
// The colour a name the instrument does not have answers.
inline constexpr DWORD kNoColor = 0xFFFFFFFF;
// No event procedure.
inline constexpr INT kNoEvent = -1;

// The colours of a set, in their order; string_display has the first four.
enum : DWORD {
  tcTopShadow = 0,
  tcBottomShadow,
  tcInk,
  tcPaper,
  tcSelectedInk,
  tcSelectedPaper,
  tcBorder,
  kTextColors,
  kDisplayColors = tcSelectedInk
};
extern const char* const TextColorNames[kTextColors];
extern const char* const TextColorHints[kTextColors];

// The inspector's colour blocks and their attributes (the defined bit is
// added when a colour differs from its default).
inline constexpr DWORD kColorsPart = 17;
inline constexpr DWORD kBlinkColorsPart = 18;
inline constexpr std::uint64_t kColorsAttributes = 1ull << 31;
inline constexpr std::uint64_t kBlinkColorsAttributes = 1ull << 32;

// The event procedures.
extern const char kOnOutput[];         // "OnOutput#s"
extern const char kOnOutputChanged[];  // "OnOutputChanged#s"
extern const char kOutputNames[];      // "Output"

// --- Reading ------------------------------------------------------------------------------
// The frame libraries' reading kit (vi_frame/reading.h).
using vi_frame::ReadNextWord;
using vi_frame::Refuse;
using vi_frame::RefuseIdentifierExpected;
using vi_frame::RefuseRedefined;
using vi_frame::RefuseUnknownIdentifier;
using vi_frame::RefuseUnknownKeyword;
using vi_frame::TextHigh;
using vi_frame::TNextWord;
// After the block's word: ";", then name = colour ; entries up to the
// closing word and its ";". The end of the text fails; a token that is
// no identifier fails with "Očekáván identifikátor", a name that is not
// one of count colour names with "Neznámé klíčové slovo".
bool ReadColorBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD count, DWORD* colors,
                    const char* endWord);
// "= file ;" of a sound: the full path of an existing file found through
// the instrument's redirection, else the name as written.
bool ReadSound(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&sound)[kSoundHigh + 1],
               DWORD& soundConst);
// The index of a colour name among the first count names, or -1.
INT ColorIndex(DWORD count, DWORD nameHigh, const char* name);

// --- Event procedures ----------------------------------------------------------------------
struct TTextEvents {
  INT OnOutput = kNoEvent;
  INT OnOutputChanged = kNoEvent;
  // Both ids from the instrument's own GetIdOfName (strict).
  void Resolve(qk_vinst::CInstrument& instrument);
  void Clear() { OnOutput = OnOutputChanged = kNoEvent; }
  // The two events to the development environment (dpEvents).
  void Describe(qk_desc::CProcedureEnumerator* enumerator, DWORD flags) const;
};

// Steps 1 to 3 of handing on a text value.
void HandOn(qk_vinst::CInstrument& instrument, const TTextEvents& events, qk_def::TValue& value,
            const char* current, bool setOutput, bool callReceivers, bool callProcedures,
            const qk_expr::TDELongHandle& output, qk_expr::TExprTreeRecord* outputIndex, vlist::CList* receivers);
// Whether the value is a string whose text differs from the current text.
bool DiffersFrom(const qk_def::TValue& value, const char* current);
// A string value's text (511 characters) into text; false for another value.
bool TakeText(const qk_def::TValue& value, char (&text)[kTextHigh + 1]);

// A blink condition: TRUE registers blinking at the rate, FALSE forgets
// it, anything else changes nothing.
void ApplyBlink(qk_vinst::CInstrument& instrument, qk_expr::TExprTreeRecord* condition, DWORD rate);
// The Enter action's sound through the core's wave player.
void PlaySound(qk_vinst::CInstrument& instrument, const char* sound);

// --- Colours -------------------------------------------------------------------------------
// Colour access by name: stored into (or read from) the normal or blink
// set; an unknown name stores nothing and reads kNoColor.
bool SetNamedColor(DWORD count, DWORD* colors, DWORD* blinkColors, DWORD nameHigh, const char* name, bool blink,
                   DWORD color);
DWORD GetNamedColor(DWORD count, const DWORD* colors, const DWORD* blinkColors, DWORD nameHigh, const char* name,
                    bool blink);
// The two colour blocks in the main part, and one block's entries.
void DescribeColorBlocks(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator, DWORD count,
                         const DWORD* colors, const DWORD* defaults, const DWORD* blinkColors,
                         const DWORD* blinkDefaults);
void DescribeColorEntries(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                          DWORD count, const DWORD* block, const DWORD* defaults);

// --- Enter, the enter button and the access check ---------------------------------------------
// Enter: the edit field's notification, the enter button's command.
inline constexpr std::uint32_t kEditConfirmed = 70;
inline constexpr std::uint32_t kEnterCommand = 7589;
// The enter button's option bit the instruments clear.
inline constexpr std::uint32_t kButtonSelectableOption = view::ofSelectable;

// The button of the instrument's Enter: it tells its owner, the
// instrument, with the command 7589.
class CEnterButton : public qk_cont::CQKToolButton {
 public:
  void Fire() override;
};

// The colours of the instrument's four contexts from a colour set, and
// the contexts' shadows updated (ApplyColors of string_control and
// string_switch; `selected` is the copy of the selected-text context).
void FillControlContexts(const DWORD* colors, vgr::TGContext& field, vgr::TGContext& selected,
                         vgr::TGContext& button, vgr::TGContext& buttonPressed);
// The button's square at the right end of the rectangle and the field's
// rest; without a button the field takes it all.
void LayOut(const view::TRect& rect, view::CView* field, view::CView* button);
// Makes the enter button with its icon and the instrument's contexts.
CEnterButton* MakeEnterButton(qk_vinst::CInstrument& owner, vgr::TGContext* up, vgr::TGContext* pressed);
// The access check of the text instruments' input: true (the event
// stopped, the refused cursor shown) when the user may not operate it.
bool RefuseInput(qk_vinst::CInstrument& instrument, vcore::TEvent* event);
// Whether an event is the Enter of a text instrument.
bool IsEnter(const vcore::TEvent* event, const view::CView* field);

}  // namespace vi_textkit
