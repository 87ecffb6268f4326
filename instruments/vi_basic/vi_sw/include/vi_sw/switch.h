// The switch, class "switch" of vi_basic: one boolean value the operator
// sets with a push button that shows an icon per state (`icon_button`) or
// a text per state (`text_button`), or with a small icon that opens a
// dialog offering TRUE and FALSE (`change_box`). Every change may go to an
// output data element, to a list of receiver instruments and to the
// application's event procedure "OnOutput#l", by one of five setting
// logics; a mono time brings the value back to the other level by itself.
// The switch blinks in a second colour set and plays a wave file on each
// click.
//
// The setting logics and the mono time's reading are shared with the
// switch_label (vi_swlbl).
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its expressions, its button or icon view, the
// disabled overlay and the fonts it read; icons belong to the compiler's
// icon cache or to the library. Threads: the GUI thread (the timer, the
// dialog and the button's commands come through the framework's event
// delivery). Errors: ReadSelf answers false with the message in the
// caller's buffer; Invoke answers false for an unknown procedure; a failing
// OnOutput is a run-time error of the application.
#pragma once

#include "qk_cont/controls.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_basic/shared.h"
#include "vi_indic/lines.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace vi_sw {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The faces, and their words.
enum : DWORD { mdIconButton = 0, mdTextButton = 1, mdChangeBox = 2, kModeCount };
extern const char* const ModeWords[kModeCount];
// The setting logics, and their words.
enum : DWORD {
  lgSetTrue = 0,
  lgSetFalse = 1,
  lgSetFlipFlop = 2,
  lgSetTrueOnPress = 3,
  lgSetFalseOnPress = 4,
  kLogicCount
};
extern const char* const LogicWords[kLogicCount];
// The choice list the inspector offers for `logic`.
extern const char* const kLogicChoices;
// The value a logic sets when the button is pressed (on-press logics
// only) and when it is released or clicked; isSet tells whether it sets
// anything.
bool PressValue(DWORD logic, bool& value);
bool ReleaseValue(DWORD logic, bool state, bool& value);

// A mono time in seconds as milliseconds: the integer part of |seconds| *
// 1000 + 0.5, held at the largest 32-bit value.
DWORD MonoMilliseconds(double seconds);
// "= seconds ;" of `mono_time`, "= true|false ;" of `mono_level` and
// "= seconds, level ;" of `mono` (constants allowed).
bool ReadMonoTime(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD& ms, INT& constant);
bool ReadMonoLevel(qk_vinst::CInstrument& instrument, DWORD high, char* err, BYTE& level, INT& constant);
bool ReadMono(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD& ms, INT& msConstant, BYTE& level,
              INT& levelConstant);
// "= true|false ;" (a constant allowed).
bool ReadEquBoolean(qk_vinst::CInstrument& instrument, DWORD high, char* err, BYTE& value, INT& constant);

// Ends a child view the instrument made (Done, then freed); the pointer
// becomes null.
template <class T>
void DisposeChild(T*& view) {
  if (view == nullptr) return;
  T* v = view;
  view = nullptr;
  v->Done();
  delete v;
}
// The dotted overlay of a disabled instrument over its whole rectangle,
// in front of its other children and shown.
vi_basic::CDisabledView* ShowDisabledOverlay(qk_vinst::CInstrument& instrument);
// The operator's input an instrument refuses without access: a mouse
// event, or a key while it holds the focus, gets the refused pointer and
// is stopped; true when refused.
bool RefuseWithoutAccess(qk_vinst::CInstrument& instrument, vcore::TEvent* event);
// A press on a disabled instrument selects its owner view (when it is not
// selected).
void SelectOwnerOnPress(qk_vinst::CInstrument& instrument, const vcore::TEvent& event);
// Calls "OnOutput#l" (id -1: nothing) with the value; the value the
// procedure left in its parameter.
BYTE CallOnOutput(qk_vinst::CInstrument& instrument, INT id, BYTE value);
// The inspector's entries both switches share, in their order: output,
// blink, blink_rate, init_value, logic, receivers, mono_time, mono_level.
struct TSwitchEntries {
  const qk_expr::TDELongHandle& Output;
  qk_expr::TExprTreeRecord* OutputExpr;
  qk_expr::TExprTreeRecord* BlinkExpr;
  DWORD BlinkRate;
  BYTE Value;
  INT InitConst;
  DWORD Logic;
  vlist::CList* Receivers;
  DWORD MonoTime;
  INT MonoTimeConst;
  BYTE MonoLevel;
  INT MonoLevelConst;
};
void DescribeSwitchEntries(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                           const TSwitchEntries& entries);

// The nine colours of a set, in their order.
enum : DWORD {
  scTruePaper = 0,
  scTrueInk,
  scTrueTShadow,
  scTrueBShadow,
  scFalsePaper,
  scFalseInk,
  scFalseTShadow,
  scFalseBShadow,
  scSelect,
  kSwitchColors
};
extern const char* const SwitchColorNames[kSwitchColors];
// Every paper the window face colour, every top shadow the light and
// every bottom shadow the dark frame colour; the inks and `select` of the
// tables.
void FillSwitchColors(DWORD* colors, bool blink);

// Settings of the base and the views.
inline constexpr DWORD kSwitchSystemMethods = 0x3FD7;
inline constexpr DWORD kSwitchSystemEvents = 0xFFFF1;
inline constexpr std::uint32_t kSwitchViewOption = 1u << 10;
inline constexpr std::uint32_t kButtonViewOption = 1u << 0;
// The button's click command; the text justification of its faces; the
// start rectangle of a section.
inline constexpr std::uint32_t cmSwitchClick = 9000;
inline constexpr std::uint32_t kFaceTextJustify = 36;
inline constexpr INT kStartSize = 40;
// The longest state text, sound and icon file names.
inline constexpr DWORD kStateTextHigh = 63;
inline constexpr DWORD kFileHigh = 259;
// The size limit of an icon or text button (no limit).
inline constexpr INT kUnlimitedSize = 0x7FFFFFFF;
// The change_box's hover command.
inline constexpr std::uint32_t cmHover = vcore::cmMouseMove;

// The procedures, by id.
enum : DWORD { prSetTrueText = 0, prSetFalseText = 1, prAnimateClick = 2, kSwitchProcedures };

class CSwitch : public qk_vinst::CInstrument {
 public:
  CSwitch();
  ~CSwitch() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputExpr = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  char TrueText[kStateTextHigh + 1] = {};
  INT TrueTextConst = -1;
  char FalseText[kStateTextHigh + 1] = {};
  INT FalseTextConst = -1;
  char Sound[kFileHigh + 1] = {};
  INT SoundConst = -1;
  BYTE AutoUpdate = 0;
  BYTE Value = 0;  // the state the switch shows
  INT InitValueConst = -1;
  vgr::HFONT Font = nullptr;
  DWORD MonoTime = 0;
  INT MonoTimeConst = -1;
  BYTE MonoLevel = 0;
  INT MonoLevelConst = -1;
  vgr::TIcon TrueIcon = nullptr;
  vgr::TIcon TrueGreyIcon = nullptr;
  vgr::TIcon FalseIcon = nullptr;
  vgr::TIcon FalseGreyIcon = nullptr;
  char TrueIconFile[kFileHigh + 1] = {};
  INT TrueIconConst = -1;
  char FalseIconFile[kFileHigh + 1] = {};
  INT FalseIconConst = -1;
  char ChangeIconFile[kFileHigh + 1] = {};
  INT ChangeIconConst = -1;
  vgr::TIcon ChangeIcon = nullptr;
  DWORD Mode = mdIconButton;
  DWORD Logic = lgSetFlipFlop;
  vlist::CList Receivers;  // qk_vinst::CReceiverListElem
  DWORD Colors[kSwitchColors] = {};
  DWORD BlinkColors[kSwitchColors] = {};
  DWORD* CurrentColors = Colors;
  DWORD BlinkRate = 0;
  vgr::TGContext ReleasedFace{};
  vgr::TGContext PressedFace{};
  qk_cont::CQKIconButton* Button = nullptr;
  vcont::CIconView* IconView = nullptr;
  BYTE SameSizeIcons = 1;
  qk_vinst::TPoint MinSize;
  qk_vinst::TPoint MaxSize;
  BYTE Disabled = 0;
  vi_basic::CDisabledView* Overlay = nullptr;
  BYTE AnimationPending = 0;
  INT OnOutputId = -1;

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
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // --- Its own operations -----------------------------------------------------------------
  // Fills both faces from the current colour set and the state.
  virtual void ColorSettings();
  // A new value: OnOutput (which may change it), the output element, the
  // receivers, the face, and the mono check, as the flags ask.
  virtual void SetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures,
                        bool restartMono);
  // The output element's value as a boolean (FALSE without an output).
  virtual void GetOutputValue(qk_def::TValue* out);
  // The button's face for the state.
  virtual void UpdateButton();

  // Starts the timer when the mono time is set and the state is the mono
  // level, else stops it.
  void CheckMono();

 private:
  void InitData();
  void DisposeFaces();
  bool ReadEntry(DWORD high, char* err, const char* word, bool& blinkSeen);
  void BuildFace(const view::TRect& position);
  // A button made on its icons (text: none) or its text, on the rectangle.
  void InitButton(const view::TRect& rect, vgr::TIcon icon, vgr::TIcon grey, const char* text);
  vgr::TIcon StateIcon() const;
  vgr::TIcon StateGreyIcon() const;
  const char* StateText() const;
  vgr::TIcon ShownChangeIcon() const;
  void PlaySound();
  void OpenDialog(bool& changed, bool& value);
  void RunProcedure(DWORD id, qk_def::TValue* arguments);
  vi_indic::CLineFonts fonts_;
};

// The dialog of the change_box: the current state, and TRUE and FALSE to
// choose from. Exec gives 4 (OK) or 5 (Cancel) and puts the choice (for
// OK) or the value it was opened with (for Cancel) where it was told.
class CBinaryChangeDialog : public vwin::CWindow {
 public:
  // The dialog's size and places.
  static constexpr std::uint32_t kStyle = 2818;
  static constexpr INT kHeight = 170;
  static constexpr INT kTallIcon = 150;
  static constexpr INT kMinWidth = 300;
  static constexpr INT kButtonWidth = 75;

  CBinaryChangeDialog() = default;
  void Init(INT x, INT y, vgr::TIcon icon, bool value, bool* result, const char* trueText, const char* falseText);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  vcont::CIconView IconView;
  vcont::CStaticText Current;
  vcont::CButtonGroup Group;
  vcont::CRadioButton TrueButton;
  vcont::CRadioButton FalseButton;
  vcont::CButton OK;
  vcont::CButton Cancel;
  bool Chosen = false;

 private:
  bool old_ = false;
  bool* result_ = nullptr;
};

qk_vinst::CInstrument* MakeSwitch();
void Init_();

}  // namespace vi_sw
