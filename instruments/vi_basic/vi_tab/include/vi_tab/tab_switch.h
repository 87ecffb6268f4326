// The tab_switch, class "tab_switch" of vi_basic: a row of tabs (modes 1
// to 4, a vtab::CTab) or a vertical list of tabs (mode 0, a
// vcont::CTabListBox), one of them selected. A tab may be linked to a
// panel of the application: selecting it hides the previous tab's panel
// and shows its own through the panels' "Hide" and "Show" methods, fires
// "OnIndex#I", writes the tab's index (a long real) to the output element
// and activates the receivers. A failed Show ends a selection silently; a
// failed Hide is ignored.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its tab records (records of the storage
// service), its output and blink expressions, its fonts and its control
// (a registered child); the tab icons belong to the compiler's icon cache.
// Threads: the GUI thread. Errors: ReadSelf answers false with the message
// in the caller's buffer; Initialize answers false with the binder's
// message when the first linked panel's "Hide" or "Show" cannot be bound;
// a failing OnIndex is a run-time error of the application.
#pragma once

#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "utilkit/list.h"
#include "vi_indic/lines.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtab.h"

namespace vi_tab {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// Modes.
enum : DWORD { tmRight = 0, tmTop, tmBottom, tmTopNoFrame, tmBottomNoFrame, kTabModeCount };

// Settings of the base.
inline constexpr DWORD kTabSwitchSystemMethods = 0x3587;
// Events 0 and 4 to 19.
inline constexpr DWORD kTabSwitchSystemEvents = 0xFFFF1;
// The stock context the colours and the font come from.
inline constexpr std::uint32_t kTabContext = 24;
// Defaults.
inline constexpr INT kDefaultSize = 50;
inline constexpr INT kDefaultTabHeight = 2;
inline constexpr DWORD kDefaultAlignment = 1;  // the flag bit of left-aligned tabs
// Texts of a tab record (the buffers' highest indexes) and the highest
// indexes written, so that the last byte stays the terminator.
inline constexpr DWORD kTitleHigh = 79;
inline constexpr DWORD kTabIconHigh = 259;
inline constexpr DWORD kPanelNameHigh = 79;
inline constexpr DWORD kTitleFill = kTitleHigh - 1;
inline constexpr DWORD kTabIconFill = kTabIconHigh - 1;
inline constexpr DWORD kPanelNameFill = kPanelNameHigh - 1;
// A list item's text set by SetTabText (255 characters).
inline constexpr DWORD kListTextHigh = 255;
inline constexpr DWORD kListTextFill = kListTextHigh - 1;
// Notifications the switch takes.
inline constexpr std::uint32_t ncListMoved = 73;
inline constexpr std::uint32_t ncListConfirmed = 74;
inline constexpr std::uint32_t ncTabChosen = 90;

// The colours of a context the switch uses, by name.
enum : DWORD { tcText = 0, tcBackground, tcTopShadow, tcBottomShadow, tcSelect, kTabColorCount };
extern const char* const TabColorNames[kTabColorCount];

// The procedures, by id.
enum : DWORD { tpEnable = 0, tpDisable, tpGetSelIndex, tpSetSelIndex, tpSetTabText, kTabProcedureCount };

class CTabRecord : public vlist::CListElem {
 public:
  char Title[kTitleHigh + 1] = {};
  INT TitleConst = -1;
  char IconFile[kTabIconHigh + 1] = {};
  INT IconConst = -1;
  char Panel[kPanelNameHigh + 1] = {};
  BYTE Selected = 0;
  vgr::TIcon Icon = nullptr;
  INT PanelId = -1;
  DWORD PanelModule = 0xFFFFFFFF;
};

class CTabSwitch : public qk_vinst::CInstrument {
 public:
  CTabSwitch();
  ~CTabSwitch() override;

  // --- Fields, in their order ----------------------------------------------------------
  DWORD Mode = tmRight;
  DWORD Alignment = kDefaultAlignment;
  INT Height = kDefaultTabHeight;
  INT HeightConst = -1;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  DWORD OutputType = 0;
  qk_expr::TExprTreeRecord* OutputExpr = nullptr;
  vlist::CList Receivers;
  vlist::CList Tabs;  // CTabRecord
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  vgr::TGContext BlinkContext;
  vgr::TGContext NormalContext;
  vtab::CTab* TabControl = nullptr;
  vcont::CTabListBox* ListControl = nullptr;
  INT SelectedIndex = -1;
  DWORD HideId = 0xFFFFFFFF;
  DWORD ShowId = 0xFFFFFFFF;
  INT OnIndexId = -1;

  // --- The base's operations it overrides ---------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override { return BlinkExpr != nullptr; }
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Run() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // --- Helpers the palette and the tests use ---------------------------------------------------
  // Appends a tab with a title (no panel).
  CTabRecord* AddTab(const char* title);
  // Builds the control of the mode on the rectangle (the instrument's).
  void BuildControls(const view::TRect& rect);
  // The selection of a tab (from 1): hides the previous panel, shows the
  // new one, fires OnIndex, writes the output, activates the receivers.
  void SelectTab(INT index);
  // The control's selected tab, from 1 (0 when none).
  INT ControlSelection() const;
  // The flags the tab control is initialised with for the mode.
  DWORD TabFlags() const;

 private:
  void Reset();
  void ResetContexts();
  void DisposeControls();
  // Points the control at a context.
  void UseContext(vgr::TGContext* gc);
  bool ReadEntry(DWORD high, char* err, const char* word, bool& selectedSeen);
  bool ReadTab(DWORD high, char* err, bool& selectedSeen);
  bool ReadPanel(DWORD high, char* err, CTabRecord* tab);
  bool ReadContextColors(DWORD high, char* err, vgr::TGContext& gc, const char* endWord);
  CTabRecord* TabAt(INT index);
  void CallPanel(CTabRecord* tab, DWORD methodId, bool& ok);
  void RunProcedure(DWORD id, qk_def::TValue* arguments);
  vi_indic::CLineFonts fonts_;
  CTabRecord* describedTab_ = nullptr;
};

// A context's colour by name index, and its setter (the shadows also
// recompute the context's alternative shadow colours).
DWORD ContextColor(const vgr::TGContext& gc, DWORD index);
void SetContextColor(vgr::TGContext& gc, DWORD index, DWORD color);

qk_vinst::CInstrument* MakeTabSwitch();
void Init_();

}  // namespace vi_tab
