// The panel: the built-in instrument class "panel", the container of an
// application's screen. Subordinate instruments are registered into it
// (further panels among them); it paints a background colour and icon,
// blinks between its colour and its blink colour, and carries a list of
// active rectangles whose click writes boolean outputs, activates the
// receivers and calls the panel's procedure "OnIndex#C".
//
// Ownership: the instrument manager makes a panel (NewPanel) and the
// compiler's administrator ends it (Done, then release). The panel owns its
// items, receiver list and the expressions it read; the background icon
// belongs to the compiler's icon cache. Subordinates are not owned: their
// views are the panel's child views while registered. Threads: GUI thread
// only. Errors: ReadSelf answers false with the message in the caller's
// buffer; IAbleToRegister answers false with the refusal text.
#pragma once

#include <string_view>

#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "utilkit/list.h"
#include "views/vdata.h"

namespace vwin {
class CWindow;
}

namespace qk_panel {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// Highest index of the panel's file names.
inline constexpr DWORD kPanelFileHigh = 259;
// Highest index of the DataView type id (four characters, ".IMG").
inline constexpr DWORD kDataViewIdHigh = 3;
// The default size of a panel.
inline constexpr INT kPanelDefaultWidth = 320;
inline constexpr INT kPanelDefaultHeight = 240;
// The system colour of the default background and the colour used when it
// cannot be had.
inline constexpr DWORD kPanelFaceColorIndex = 15;
inline constexpr DWORD kPanelFallbackColor = 0xBFBFBF;
// The system method groups and event procedures a panel allows.
inline constexpr DWORD kPanelSystemMethods = 0x3F85;
inline constexpr DWORD kPanelSystemEvents = 0xFFFF1;
// Instrument options a panel adds to the base's: a container of
// instruments that holds panels and takes no part in tab selection.
inline constexpr DWORD kPanelInstrumentOptions =
    qk_vinst::ioPanel | qk_vinst::ioAcceptsPanels | qk_vinst::ioNoTabSelect;

// Painting modes (`mode`).
inline constexpr DWORD pmNormal = 0;
inline constexpr DWORD pmWindowLess = 1;
inline constexpr DWORD pmOffScreen = 2;

// The eight flags, in their order.
enum : DWORD {
  pfFollowScrollbars = 0,
  pfContainer,
  pfLoadOnShow,
  pfDisableControls,
  pfDisableScrollbars,
  pfDitherBitmaps,
  pfAllowMouseWheel,
  pfStayOnTop,
  kPanelFlagCount
};

// The panel's procedures whose ids the DataView code shares.
enum : DWORD {
  prDVNewFile = 7,
  prDVNewType = 8,
  prDVOpen = 9,
  prDVClear = 10,
  prDVSetPos = 11,
  prDVSetPage = 12,
  prDVGetPos = 13,
  prDVGetPage = 14,
  prDVPlay = 15,
  prDVPlayRepeat = 16,
  prDVStop = 17,
  prDVSave = 18,
};

// The class id by which the system knows a panel's data container.
inline constexpr std::uint32_t kPanelContainerClassId = 28224;
// The command a panel's data container sends the panel after its DataView
// scrolled (kind 0x2000): Info the horizontal and Y the vertical pixel
// shift of the picture, both signed.
inline constexpr std::uint32_t cmPanelScrollShift = 802;

class CPanel;

// The container a panel puts its DataView in when `container` is given:
// it scrolls the DataView by the commands of the data containers and
// tells the panel how far the picture moved, so that the subordinates can
// follow. Ownership: the panel owns it (and it does not own the DataView).
// Threads: GUI thread only.
class CPanelDataContainer : public vdata::CDataContainer {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t ClassId() override { return kPanelContainerClassId; }

  // The DataView's logical position at the last notification.
  vdata::TLogCoord LastPos;
  // From the panel's disable_controls and disable_scrollbars.
  bool DisableControls = false;
  bool DisableScrollbars = false;

 private:
  // After a handled command: the pixel shift of the change since the last
  // notification goes to the owner; after a scroll the picture is shifted
  // (or painted whole).
  void Notify(bool scrolled, const vdata::TLogCoord& before);
};

// The number of colours of the indexed colour table (SetColor#C).
inline constexpr DWORD kPanelIndexColors = 16;
extern const DWORD PanelIndexColors[kPanelIndexColors];

// One active rectangle: panel coordinates and the boolean element a click
// writes (reference qk_expr::kNoElement when none).
class CPanelItem : public vlist::CListElem {
 public:
  INT X = 0, Y = 0, Width = 0, Height = 0;
  qk_expr::TDELongHandle Output{};
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  bool Contains(INT x, INT y) const { return x >= X && y >= Y && x < X + Width && y < Y + Height; }
};

class CPanel : public qk_vinst::CInstrument {
 public:
  CPanel();
  ~CPanel() override;

  // --- Fields, in their order ---------------------------------------------------------
  DWORD Color = kPanelFallbackColor;
  DWORD BlinkColor = kPanelFallbackColor;
  char IconFile[kPanelFileHigh + 1] = {};
  DWORD IconConst = qk_vinst::kLiteralConst;
  vgr::TIconObj* Icon = nullptr;
  char DataViewFile[kPanelFileHigh + 1] = {};
  DWORD DataViewFileConst = qk_vinst::kLiteralConst;
  char DataViewId[kDataViewIdHigh + 1] = {};  // not terminated when all four are used
  // The hosted DataView (owned; made by the DataView registry, a child
  // view of the panel while it exists).
  vdata::CDataView* DataView = nullptr;
  // The data container holding the DataView (owned; present with
  // `container`).
  CPanelDataContainer* Container = nullptr;
  DWORD Mode = pmNormal;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  qk_expr::TExprTreeRecord* MinimizeExpr = nullptr;
  qk_expr::TExprTreeRecord* PageExpr = nullptr;
  qk_expr::TExprTreeRecord* LogPosXExpr = nullptr;
  qk_expr::TExprTreeRecord* LogPosYExpr = nullptr;
  vlist::CList Items;      // CPanelItem
  vlist::CList Receivers;  // qk_vinst::CReceiverListElem
  INT ScrollX = 0, ScrollY = 0;
  INT OnIndexId = -1;
  // The source form of each flag (null for a bare flag) and its value.
  qk_expr::TExprTreeRecord* FlagExprs[kPanelFlagCount] = {};
  BYTE Flags[kPanelFlagCount] = {};

  // The DataView type id as text ("" when none).
  std::string_view GetDataViewId() const;

  // --- The base's operations the panel overrides --------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Paints the panel and its subordinates, then PaintNotify.
  void PaintWindow(const view::TRect& area) override;
  // Outside run mode: the active rectangles as exclusive-or frames.
  void PaintNotify() override;
  void PaintView() override;
  // Only the colour name "color" (the blink colour when blink); the panel
  // is repainted after a change.
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  // With load_on_show, showing opens the DataView's document (failures
  // ignored) and hiding empties it; then the base shows or hides.
  void SetVisible(bool on) override;
  // Selecting a panel with a DataView tells the DataView first.
  void SetSelect(bool on) override;
  // With a data container its subordinates are the container's.
  bool IEnumerate(DWORD& cursor, qk_vinst::CInstrument*& instrument) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  bool ReadSelf(DWORD high, char* err) override;
  // A window-less or off-screen panel refuses instruments with their own
  // window; otherwise the base decides.
  bool IAbleToRegister(qk_vinst::CInstrument* subordinate, DWORD high, char* err) override;
  // The subordinate's view (its window when it has one) becomes a child
  // view of the panel; in a window-less or off-screen panel it paints
  // window-less.
  void IRegister(qk_vinst::CInstrument* subordinate) override;
  void IRegisterFirst(qk_vinst::CInstrument* subordinate) override;
  void IRegisterBefore(qk_vinst::CInstrument* subordinate, qk_vinst::CInstrument* before) override;
  void IForget(qk_vinst::CInstrument* subordinate) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // Self-description: part 16 the panel's entries, 17 one item (each
  // item's sub-block in turn), 18 and 19 the colour blocks.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  // The base's list, the panel's procedures among the methods and
  // "OnIndex#C" among the event procedures.
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  // Kind 0 lists the files the panel uses: index 0 the DataView file,
  // index 1 the icon file (true even when empty); capacity is the size of
  // the buffer starting at out, terminator included. Anything else false.
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;
  // Prints the panel (its window when it has one) with the default print
  // parameters, or in portrait or landscape; false when the job fails.
  using view::CView::Print;
  bool Print(bool choose, bool portrait);

  // The item at a point in panel coordinates: its 1-based number, 0 when
  // none holds the point (the first in list order wins).
  DWORD ItemAt(INT x, INT y);

 private:
  // Defaults of every field, the default size and owner, and everything
  // read freed.
  void Reset();
  bool ReadOwnEntry(DWORD high, char* err, std::string_view word, bool& known);
  bool ReadFlag(DWORD high, char* err, DWORD flag);
  bool ReadMode(DWORD high, char* err);
  bool ReadItem(DWORD high, char* err);
  bool ReadColorBlock(DWORD high, char* err, DWORD& color, const char* endWord);
  bool ReadDataViewId(DWORD high, char* err);
  bool ReadWinIcon(DWORD high, char* err);
  void RegisterView(qk_vinst::CInstrument* subordinate, int where, qk_vinst::CInstrument* before);
  // A click with the first button at a point of the panel.
  void Click(INT x, INT y);
  void SelectByTab(bool backwards);
  // The window placed for this panel (null when it has none).
  vwin::CWindow* OwnWindow();
  void StayOnTop(bool on);
  // After reading: finds, creates and opens the DataView the section
  // names; its problems are compile errors at dv_file or dv_id.
  void AttachDataView();
  // Ends the DataView (taken out of the panel first).
  void DropDataView();
  // A file name of the DataView as reading resolves it: a bare name
  // through the file-name redirection when that finds the file.
  void ResolveDataViewFile(const char* name, char (&path)[kPanelFileHigh + 1]);
  // Puts a new DataView in the old one's place (the old one ended).
  void SwapDataView(vdata::CDataView* fresh);
  // The DataView procedures; file failures stay the procedure's own.
  bool InvokeDataView(DWORD methodId, qk_def::TValue* arguments);
  // The node the subordinates' views live in: the container, else the panel.
  view::CNodeView* SubordinateOwner();
  // The subordinate instrument a child view stands for (an instrument, or
  // the window shown in an instrument's place); null for other views.
  static qk_vinst::CInstrument* SubordinateOfView(view::CView* child);
  // A new logical position (a coordinate not given keeps its value): the
  // DataView is scrolled and its picture shifted, or painted whole.
  void SetDataViewPos(const INT* x, const INT* y);
  // The page and position steps of an activation.
  void DataViewAction();
  // A shift the container reported: the subordinates follow it.
  void FollowScroll(INT dx, INT dy);
  // Source positions of the dv_file and dv_id entries (-1 none).
  INT dvFilePos_ = -1;
  INT dvIdPos_ = -1;
  // The item whose sub-block is being described.
  CPanelItem* describedItem_ = nullptr;
  // The area the last PaintWindow painted (PaintNotify draws within it).
  view::TRect notifyArea_{};
};

// The instrument manager's maker of the class "panel".
qk_vinst::CInstrument* NewPanel();

// Run once before the first panel is shown: starts the framework modules
// a panel paints with.
void Init_();

}  // namespace qk_panel
