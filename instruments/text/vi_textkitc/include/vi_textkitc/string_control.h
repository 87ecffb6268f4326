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
// instrument's own, copies of the runtime's shared contexts 27, 26, 24
// and 25 (vi_textkit/text_entry.h).
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its edit field and history besides what the
// shared part owns. Threads: the GUI thread. Errors: ReadSelf answers
// false with the message; a failing event procedure is a run-time error
// of the application.
#pragma once

#include "qk/types.h"
#include "qk_cont/controls.h"
#include "utilkit/list.h"
#include "vi_textkit/text_entry.h"

namespace vi_textkitc {

using qk::DWORD;
using qk::INT;

// The text an Enter hands on, and the default history size.
inline constexpr DWORD kEnteredHigh = 255;
inline constexpr DWORD kDefaultHistory = 20;
// The edit box's options: a plain field, a password field.
inline constexpr std::uint32_t kFieldOptions = 1;
inline constexpr std::uint32_t kPasswordOptions = 65;
// The shared contexts the four contexts are copies of.
inline constexpr std::uint32_t kControlContextKinds[vi_textkit::kEntryContexts] = {27, 26, 24, 25};

// The procedures, by id.
enum : DWORD { prSetIgnoreChars = 0, kControlProcedures };

// One text of the history: a heap copy with its terminator, and that size.
class CHistoryEntry : public vlist::CBListElem {
 public:
  char* Text = nullptr;
  DWORD Length = 0;
};

class CStringControl : public vi_textkit::CTextEntry {
 public:
  CStringControl();
  ~CStringControl() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_cont::CQKEditBox* Edit = nullptr;
  DWORD TextConst = qk_vinst::kLiteralConst;
  bool PasswordMode = false;
  bool Modified = true;
  vlist::CBList History;  // CHistoryEntry
  CHistoryEntry* CurrentEntry = nullptr;
  DWORD HistoryCount = 0;
  DWORD HistoryMax = kDefaultHistory;
  DWORD HistoryConst = qk_vinst::kLiteralConst;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The access check also holds for input aimed at the instrument's parts.
  void PreviewInput(vcore::TEvent* event) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) override;

  // The defaults of the two colour sets (from the shared contexts).
  static void DefaultColors(DWORD (&colors)[vi_textkit::kTextColors], DWORD (&blinkColors)[vi_textkit::kTextColors]);

 private:
  void Reset();
  void FreeHistory();
  bool ReadEntry(DWORD high, char* err, const char* word);
  void StoreInHistory(const char* text);
  void Recall(bool up);
  void Enter();
};

qk_vinst::CInstrument* MakeStringControl();

}  // namespace vi_textkitc
