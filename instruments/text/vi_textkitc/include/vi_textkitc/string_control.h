// The string control, class "string_control" of vi_textkit: an edit line
// through which the operator enters a text. Enter (the keyboard, or the
// optional enter button) hands the entered text on (OnOutput,
// OnOutputChanged, the output element, the receivers) and plays the
// sound. Entered texts are kept in a history that Up and Down recall;
// password mode shows stars and keeps no history (a password recalled by
// the next person at the terminal could be submitted again). With
// auto_update the line follows its output element on every activation.
//
// The edit field and the button paint with four contexts of the
// instrument's own, copies of the runtime's shared contexts 26, 27, 24
// and 25, which ApplyColors fills from the colour set in force.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its edit field, button, expressions, history,
// receivers list and the font its section made. Threads: the GUI thread.
// Errors: ReadSelf answers false with the message; a failing event
// procedure is a run-time error of the application.
#pragma once

#include "qk/types.h"
#include "qk_cont/controls.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_textkit/text_kit.h"
#include "views/vgr.h"

namespace vi_textkitc {

using qk::DWORD;
using qk::INT;

// The text an Enter hands on, and the default history size.
inline constexpr DWORD kEnteredHigh = 255;
inline constexpr DWORD kDefaultHistory = 20;
// Settings of the base and the defaults.
inline constexpr DWORD kControlSystemEvents = 0xFFFF1;
inline constexpr DWORD kControlSystemMethods = 0x3FE7;
inline constexpr INT kDefaultWidth = 200;
inline constexpr INT kDefaultHeight = 18;
inline constexpr INT kDefaultX = 10;
inline constexpr INT kDefaultY = 10;
inline constexpr DWORD kDefaultBlinkRate = 2;
// The edit box's options: a plain field, a password field.
inline constexpr std::uint32_t kFieldOptions = 1;
inline constexpr std::uint32_t kPasswordOptions = 65;

// The four shared contexts the instrument keeps copies of, and their slots.
enum : DWORD { ctField = 0, ctSelected, ctButton, ctButtonPressed, kControlContexts };
inline constexpr std::uint32_t kControlContextKinds[kControlContexts] = {27, 26, 24, 25};

// The procedures, by id.
enum : DWORD { prSetIgnoreChars = 0, kControlProcedures };

// One text of the history: a heap copy with its terminator, and that size.
class CHistoryEntry : public vlist::CBListElem {
 public:
  char* Text = nullptr;
  DWORD Length = 0;
};

class CStringControl : public qk_vinst::CInstrument {
 public:
  CStringControl();
  ~CStringControl() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_cont::CQKEditBox* Edit = nullptr;
  vi_textkit::CEnterButton* Button = nullptr;
  char Text[vi_textkit::kTextHigh + 1] = {};
  DWORD TextConst = qk_vinst::kLiteralConst;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = kDefaultBlinkRate;
  bool PasswordMode = false;
  bool EnterButton = false;
  bool AutoUpdate = false;
  bool Modified = true;
  bool Disabled = false;
  vlist::CBList History;  // CHistoryEntry
  CHistoryEntry* CurrentEntry = nullptr;
  DWORD HistoryCount = 0;
  DWORD HistoryMax = kDefaultHistory;
  DWORD HistoryConst = qk_vinst::kLiteralConst;
  vlist::CList Receivers;
  char Sound[vi_textkit::kSoundHigh + 1] = {};
  DWORD SoundConst = qk_vinst::kLiteralConst;
  DWORD* ActiveColors = Colors;
  DWORD Colors[vi_textkit::kTextColors] = {};
  DWORD BlinkColors[vi_textkit::kTextColors] = {};
  vgr::TGContext Contexts[kControlContexts];
  vi_textkit::TTextEvents Events;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- Its own, after the base's ------------------------------------------------------------
  virtual void ApplyColors();
  virtual void SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures);
  virtual void ReadOutputValue(qk_def::TValue* out);

  // The defaults of the two colour sets (from the shared contexts).
  static void DefaultColors(DWORD (&colors)[vi_textkit::kTextColors], DWORD (&blinkColors)[vi_textkit::kTextColors]);

 private:
  void Reset();
  void FreeHistory();
  bool ReadEntry(DWORD high, char* err, const char* word);
  void StoreInHistory(const char* text);
  void Recall(bool up);
  void Enter();
  vgr::HFONT ownedFont_ = nullptr;
  view::TRect readRect_{};
};

qk_vinst::CInstrument* MakeStringControl();

}  // namespace vi_textkitc
