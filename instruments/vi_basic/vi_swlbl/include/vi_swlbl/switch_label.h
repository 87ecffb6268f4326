// The switch_label, class "switch_label" of vi_basic: a multi_label (the
// first item whose condition holds is shown, as an icon or text lines)
// that is also a push button driving one boolean output. A click of the
// left button or the Enter key applies one of the switch's five setting
// logics; every new state goes to the event procedure "OnOutput#l" and the
// output data element, and, when it changed (or with send_same_data), to
// the receiver instruments; a mono time returns the state by itself.
//
// A press is followed through the mouse capture: for the logics set_true,
// set_false and set_flip_flop the pressed look follows whether the
// pointer lies inside, and a release outside changes nothing; the
// on-press logics set their value at the press and the other one at the
// release, wherever it happens. Enter works as the press and its release.
// Pressed, the content is painted one point right and down, and the
// raised frame is sunken.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. Beside the multi_label's it owns its output expression,
// its receivers and the disabled overlay. Threads: the GUI thread.
// Errors: ReadSelf answers false with the message in the caller's buffer
// and frees the item being read; a failing OnOutput is a run-time error of
// the application.
#pragma once

#include "qk_expr/reference.h"
#include "vi_basic/shared.h"
#include "vi_mlbl/multi_label.h"

namespace vi_swlbl {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// Settings of the base.
inline constexpr DWORD kSwitchLabelSystemMethods = 0x3FD7;
inline constexpr DWORD kSwitchLabelSystemEvents = 0xFFFF1;
// The frame every switch_label has, and the raised frame's style.
inline constexpr INT kSwitchLabelFrame = 2;
inline constexpr std::uint32_t kRaisedFrameStyle = 1;
// The select colours of the normal and the blink block.
inline constexpr DWORD kSelectColor = 0x000000;
inline constexpr DWORD kBlinkSelectColor = 0x00007F;
// The colour entries of a block: the multi_label's four and `select`.
inline constexpr DWORD kSelectEntry = vi_lbl::kLabelColors;
inline constexpr DWORD kSwitchLabelColors = vi_lbl::kLabelColors + 1;

class CSwitchLabel : public vi_mlbl::CMultiLabel {
 public:
  CSwitchLabel();
  ~CSwitchLabel() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* OutputExpr = nullptr;
  BYTE Value = 0;  // the output state
  INT InitConst = -1;
  BYTE LastSent = 0;
  DWORD MonoTime = 0;
  BYTE MonoLevel = 0;
  INT MonoTimeConst = -1;
  INT MonoLevelConst = -1;
  vlist::CList Receivers;  // qk_vinst::CReceiverListElem
  DWORD Logic = 0;
  BYTE Disabled = 0;
  vi_basic::CDisabledView* Overlay = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  BYTE Pressed = 0;
  DWORD SelectColor = kSelectColor;
  DWORD BlinkSelectColor = kBlinkSelectColor;
  INT OnOutputId = -1;

  // --- The base's operations it overrides ------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void PaintViewSelect() override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;

  // --- Its own operations -----------------------------------------------------------------
  // Applies a new state: OnOutput (which may change it), the state, the
  // output element, the mono timer and the receivers, as the flags ask.
  virtual void RealizeOutput(const qk_def::TValue& value, bool writeElement, bool activateReceivers,
                             bool callOnOutput, bool restartMono);
  // Reads the output element as a boolean (FALSE when it cannot be read)
  // into the state and the value.
  virtual void FetchOutput(qk_def::TValue* value);

 private:
  void ResetSwitch();
  bool ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font, bool& blinkSeen);
  bool ReadColors(DWORD high, char* err, DWORD* colors, DWORD& select, const char* endWord);
  // Shows the look pressed or released (only a change is painted).
  void ShowPressed(bool on);
  // A press or a release rule set the state: it is passed on.
  void Apply(bool value, bool restartMono);
  void PaintFrame();
  bool Inside(const vcore::TEvent& event) const;
  bool mouseTracking_ = false;
  bool keyTracking_ = false;
};

qk_vinst::CInstrument* MakeSwitchLabel();
void Init_();

}  // namespace vi_swlbl
