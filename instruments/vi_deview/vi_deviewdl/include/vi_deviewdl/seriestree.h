// The series tree of the viewers' choosers: the outline widget's item with
// a check box, a colour swatch and the series settings (colour, Y axis,
// line width, mask, description), its view that carries out the series
// menu and reports selection changes, its pane, and the three small modal
// pop-ups that edit one setting of the current item (a colour grid, an
// axis list and a line-width box).
//
// Reports of the view go to its Receiver as events of kind 0x2000 whose
// Data is the view: 1152 selection changed, 1154 and 1157 deselected,
// 1156 an array item selected, 1162 colour, 1163 axis and 1164 line width
// changed; the open report 1165 (an item without children opened) goes to
// OpenReceiver.
//
// Ownership: items as the outline widget's; an item borrows its icon and
// its owner view; the view borrows the chart's axis list and owns its two
// check box icons. Threads: GUI thread only. Errors: none; a pop-up that
// cannot run answers 5.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vchart/axis.h"
#include "vi_dlg/outline.h"

class CSeriesTreeView;

// Item bits above the outline widget's.
inline constexpr DWORD kSeriesFixedCheck = 1u << 24;
inline constexpr DWORD kSeriesArray = 1u << 25;
inline constexpr DWORD kSeriesIndex = 1u << 26;
inline constexpr DWORD kSeriesSwatch = 1u << 27;
inline constexpr DWORD kSeriesCheckBox = 1u << 28;
inline constexpr DWORD kSeriesMenu = 1u << 29;
inline constexpr DWORD kSeriesLive = 1u << 30;
inline constexpr DWORD kSeriesChecked = 1u << 31;
// Reports and commands.
inline constexpr DWORD kSeriesSelected = 1152;
inline constexpr DWORD kSeriesDeselected = 1154;
inline constexpr DWORD kSeriesArraySelected = 1156;
inline constexpr DWORD kSeriesArrayDeselected = 1157;
inline constexpr DWORD kSeriesColourChanged = 1162;
inline constexpr DWORD kSeriesAxisChanged = 1163;
inline constexpr DWORD kSeriesWidthChanged = 1164;
inline constexpr DWORD kSeriesOpened = 1165;
inline constexpr DWORD cmSeriesColour = 1159;
inline constexpr DWORD cmSeriesAxis = 1160;
inline constexpr DWORD cmSeriesWidth = 1161;
// The check box icons of the series tree.
inline constexpr DWORD kCheckIconOff = 3905;
inline constexpr DWORD kCheckIconOn = 3906;
inline constexpr DWORD kSeriesTextHigh = 63;

class CSeriesTreeItem : public COutlineItem {
 public:
  std::int32_t Colour = -1;
  INT AxisIndex = 0;
  INT LineWidth = 0;
  char Description[kSeriesTextHigh + 1] = {};
  char Mask[kSeriesTextHigh + 1] = {};
  CSeriesTreeView* OwnerView = nullptr;
  vgr::TIcon Icon = nullptr;
  INT Low = 0;
  INT High = 0;

  void SetText(const char* text) override;
  vgr::TIcon GetIcon() override { return Icon; }
  void OnOpen() override;
  bool HandleKey(vcore::TEvent* event) override;
  void Paint(INT x, INT y, INT rowHeight, bool focused) override;
  INT GetWidth() override;
  view::CPopUpMenu* GetPopupMenu() override;
  // The text cut at the buffer's capacity (high characters).
  virtual void GetText(DWORD high, char* text);
  // Repaints the label in the owner view.
  virtual void Refresh();

  bool Checked() const { return (State & kSeriesChecked) != 0; }
  void SetChecked(bool on) { State = on ? (State | kSeriesChecked) : (State & ~kSeriesChecked); }
  bool Has(DWORD bit) const { return (State & bit) != 0; }
};

inline CSeriesTreeItem* SeriesItemOf(vlist::CListElem* e) { return static_cast<CSeriesTreeItem*>(e); }

class CSeriesTreeView : public CPaneOutlineView {
 public:
  CSeriesTreeView();
  ~CSeriesTreeView() override;
  using COutlineView::Init;
  void Init(const view::TRect& rect, vchart::CAxisList* axes);
  void Done() override;
  void SelectItem(COutlineItem* item) override;
  void DeselectAll() override;
  DWORD RunPopupMenu(view::CPopUpMenu* menu, INT x, INT y) override;

  // Sends a report to the receiver (the open report to its own).
  void Report(DWORD code);
  // The pop-up of a menu command for the current item; its answer.
  DWORD EditCurrent(DWORD command);
  CSeriesTreeItem* Current() const { return static_cast<CSeriesTreeItem*>(CurrentItem); }

  vchart::CAxisList* Axes = nullptr;
  view::CEventHandler* Receiver = nullptr;
  view::CEventHandler* OpenReceiver = nullptr;
  vgr::TIcon CheckIcons[2] = {};
};

class CSeriesTreePane : public COutlinePane {
 public:
  using COutlinePane::Init;
  void Init(const view::TRect& rect, vchart::CAxisList* axes);
  void CreateParts() override;
  CSeriesTreeView* TreeView() const { return static_cast<CSeriesTreeView*>(View); }
  vchart::CAxisList* Axes = nullptr;
};

// The pop-ups: modal in the root view at a screen rectangle's position;
// the confirmation code 4 or another.
inline constexpr INT kColourPopUpWidth = 196;
inline constexpr INT kColourPopUpHeight = 36;
inline constexpr INT kPickBoxWidth = 120;
inline constexpr INT kMaxLineWidth = 256;
DWORD PickColor(view::CNodeView* root, const view::TRect& rect, std::int32_t& colour);
DWORD PickAxis(view::CNodeView* root, const view::TRect& rect, vchart::CAxisList* axes, INT& index);
DWORD PickLineWidth(view::CNodeView* root, const view::TRect& rect, INT& width);
