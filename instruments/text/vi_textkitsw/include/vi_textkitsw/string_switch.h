// The string switch, class "string_switch" of vi_textkit: a combo list, a
// text field with a drop-down list of texts given in the source (items)
// or added at run time. Enter (the keyboard, a choice in the list or the
// optional enter button) hands the chosen text on (OnOutput,
// OnOutputChanged, the output element, the receivers), writes the
// selected index to the index output on every hand-on, and plays the
// sound. Procedures manage the list at run time; they change the combo
// list only, never the items read from the source.
//
// The combo list and the button paint with four contexts of the
// instrument's own, copies of the runtime's shared contexts 13, 27, 24
// and 25, which ApplyColors fills from the colour set in force.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its combo list, button, expressions, items,
// receivers list and the font its section made. Threads: the GUI thread.
// Errors: ReadSelf answers false with the message (a faulty item is
// freed); a failing event procedure is a run-time error of the
// application; out-of-range indices are the combo list's to handle.
#pragma once

#include "qk/types.h"
#include "qk_cont/controls.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_textkit/text_entry.h"
#include "views/vgr.h"

namespace vi_textkitsw {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kItemHigh = 255;
// The combo list's style (an editable field with a drop-down list) and
// its list lines (0: the framework's eight).
inline constexpr std::uint32_t kComboStyle = 0x10001;
inline constexpr std::uint32_t kComboLines = 0;

// The shared contexts the four contexts are copies of.
inline constexpr std::uint32_t kSwitchContextKinds[vi_textkit::kEntryContexts] = {27, 13, 24, 25};

// The procedures, by id.
enum : DWORD {
  prClearText = 0,
  prClearItem,
  prAddText,
  prShowListBox,
  prHideListBox,
  prSetIndex,
  prInsertText,
  prDisableEditable,
  prEnableEditable,
  prGetSelIndex,
  kSwitchProcedures
};

// One item of the source: a heap copy of its text with its terminator and
// that size, its mark and the constant of its text.
class CSwitchItem : public vlist::CListElem {
 public:
  char* Text = nullptr;
  DWORD Length = 0;
  bool Selected = false;
  DWORD TextConst = qk_vinst::kLiteralConst;
};

class CStringSwitch : public vi_textkit::CTextEntry {
 public:
  CStringSwitch();
  ~CStringSwitch() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_cont::CQKComboBox* Combo = nullptr;
  vlist::CList Items;  // CSwitchItem
  qk_expr::TDELongHandle IndexOutput = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* IndexOutputIndex = nullptr;
  DWORD SelectedItem = 0;  // the number (from 1) of the item marked "selected", 0 none

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The access check also holds for input aimed at the instrument's parts.
  void PreviewInput(vcore::TEvent* event) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void SetTextValue(qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures) override;

  static void DefaultColors(DWORD (&colors)[vi_textkit::kTextColors], DWORD (&blinkColors)[vi_textkit::kTextColors]);

 private:
  void Reset();
  void FreeItems();
  bool ReadEntry(DWORD high, char* err, const char* word);
  bool ReadItem(DWORD high, char* err);
  bool ReadItemEntries(DWORD high, char* err, CSwitchItem& item);
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  void Enter();
  void ListChanged();
  CSwitchItem* describedItem_ = nullptr;
};

qk_vinst::CInstrument* MakeStringSwitch();

}  // namespace vi_textkitsw
