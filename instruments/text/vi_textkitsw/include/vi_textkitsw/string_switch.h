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
#include "vi_textkit/text_kit.h"
#include "views/vgr.h"

namespace vi_textkitsw {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kItemHigh = 255;
inline constexpr DWORD kSwitchSystemEvents = 0xFFFF1;
inline constexpr DWORD kSwitchSystemMethods = 0x3FE7;
inline constexpr INT kDefaultWidth = 200;
inline constexpr INT kDefaultHeight = 18;
inline constexpr INT kDefaultX = 10;
inline constexpr INT kDefaultY = 10;
inline constexpr DWORD kDefaultBlinkRate = 2;
// The combo list's style (an editable field with a drop-down list) and
// its list lines (0: the framework's eight).
inline constexpr std::uint32_t kComboStyle = 0x10001;
inline constexpr std::uint32_t kComboLines = 0;

// The four shared contexts the instrument keeps copies of, and their slots.
enum : DWORD { ctField = 0, ctSelected, ctButton, ctButtonPressed, kSwitchContexts };
inline constexpr std::uint32_t kSwitchContextKinds[kSwitchContexts] = {27, 13, 24, 25};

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

class CStringSwitch : public qk_vinst::CInstrument {
 public:
  CStringSwitch();
  ~CStringSwitch() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_cont::CQKComboBox* Combo = nullptr;
  vi_textkit::CEnterButton* Button = nullptr;
  vlist::CList Items;  // CSwitchItem
  char Text[vi_textkit::kTextHigh + 1] = {};
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  qk_expr::TDELongHandle IndexOutput = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* IndexOutputIndex = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = kDefaultBlinkRate;
  char Sound[vi_textkit::kSoundHigh + 1] = {};
  DWORD SoundConst = qk_vinst::kLiteralConst;
  bool EnterButton = false;
  bool AutoUpdate = false;
  bool Disabled = false;
  DWORD SelectedItem = 0;  // the number (from 1) of the item marked "selected", 0 none
  vlist::CList Receivers;
  DWORD* ActiveColors = Colors;
  DWORD Colors[vi_textkit::kTextColors] = {};
  DWORD BlinkColors[vi_textkit::kTextColors] = {};
  vgr::TGContext Contexts[kSwitchContexts];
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
  vgr::HFONT ownedFont_ = nullptr;
  view::TRect readRect_{};
  CSwitchItem* describedItem_ = nullptr;
};

qk_vinst::CInstrument* MakeStringSwitch();

}  // namespace vi_textkitsw
