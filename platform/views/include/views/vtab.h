// Tabs: a row of titled tabs (with small and large icons) over a page
// area; the page of the selected tab is shown, the others are hidden.
//
// Flags of Init: alignment of the tabs along their edge, bit 1 left (the
// default), bit 2 centred, bit 3 right, bit 8 the tabs share the whole
// width; bit 12 the tabs lie along the top edge (else along the bottom);
// bit 11 the edge of the page area next to the tabs is drawn without its
// highlight; bit 9 tabs that do not fit in one row run on in further rows,
// each row stretched across the whole width, and the row of the selected
// tab lies next to the page area (the rows keep their cyclic order). Tabs
// paint with the context of kind 24.
//
// A press on an enabled tab selects it and sends ncTabSelected (90); a
// double click also sends ncSelectionConfirmed (74); Left and Right select
// the previous or next enabled tab and send ncSelectionMoved (73) and
// ncTabSelected. Notifications go to Receiver, else the top-level view.
// Indexes count from 0; -1 is none.
//
// Ownership: pages stay their creator's; the control registers them as
// its children and lays them in the page area. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/vcont.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace vtab {

using vcore::TRect;

enum : std::uint32_t {
  tfLeft = 1u << 1,
  tfCenter = 1u << 2,
  tfRight = 1u << 3,
  tfFull = 1u << 8,
  tfMultiRow = 1u << 9,
  tfNoEdge = 1u << 11,
  tfTop = 1u << 12,
};

class CTab : public view::CNodeView {
 public:
  void Init(const TRect& rect, std::uint32_t flags);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void NewRect(const TRect& rect) override;
  // Appends a tab (title CP1250; icons and page may be null); gives its index.
  std::int32_t AddTab(const char* title, vgr::TIcon smallIcon, vgr::TIcon largeIcon, view::CView* page = nullptr);
  std::int32_t TabCount() const { return static_cast<std::int32_t>(tabs_.size()); }
  // Removes a tab: its page and the views registered to it are forgotten
  // here (they stay their creators'); a tab after it moves down by one. The
  // selection stays on its tab, or moves to the tab before a removed
  // selected one. Nothing for a bad index.
  void RemoveTab(std::int32_t index);
  // Selects a tab (no notification): its page is shown, the others hidden.
  // An index out of range or of a disabled tab changes nothing.
  void SelectTab(std::int32_t index);
  std::int32_t GetSelected() const { return sel_; }
  void EnableTab(std::int32_t index, bool on);
  bool IsTabEnabled(std::int32_t index) const;
  void SetTitle(std::int32_t index, const char* title);
  const char* Title(std::int32_t index) const;
  // The height of one row of tabs (0: from the font).
  void SetTabHeight(std::int32_t height);
  std::int32_t TabHeight() const;
  // The rows the tabs take (1 unless tfMultiRow makes more).
  std::int32_t RowCount() const { return rows_; }
  // Places the tabs and the pages.
  void Layout();
  // The area of the pages (this view's coordinates).
  TRect PageRect() const;
  // The height the rows of tabs and the pages' frame take beside the
  // pages (a window keeps it and a strip of the page at its least size).
  std::int32_t TabsHeight() const;
  // The rectangle of a tab (this view's coordinates); empty when none.
  TRect TabRect(std::int32_t index) const;
  view::CEventHandler* Receiver = nullptr;

  // Asked before the user or ActivateTab changes the page (the current and
  // the wanted index); FALSE keeps the current page.
  std::function<bool(std::int32_t current, std::int32_t wanted)> CanChange;
  // Asked before the page changes (the current and the wanted index):
  // FALSE keeps the current page. The base asks CanChange when it is set;
  // a sheet that saves its pages overrides it.
  virtual bool CheckTabChange(std::int32_t current, std::int32_t wanted);
  // Changes the page as a user's choice does (CanChange asked first, then
  // ncTabSelected sent); force: also when the tab is current already, so
  // that its owner processes it again. TRUE when the tab is current
  // afterwards.
  bool ActivateTab(std::int32_t index, bool force);
  // A further view shown and hidden with a tab (registered here as a child;
  // its place stays its creator's, who owns it). Nothing for a bad index.
  void RegisterToTabIndex(std::int32_t index, view::CView* view);
  // The three words each tab keeps for its owner (zero at first); FALSE
  // and nothing changed for a bad index.
  bool GetTabParameters(std::int32_t index, std::uint32_t (&params)[3]) const;
  bool SetTabParameters(std::int32_t index, const std::uint32_t (&params)[3]);
  // Asked by the tab dialog box when OK is pressed: TRUE lets the box
  // close (the base takes every page as it is).
  virtual bool ProcessOKActions() { return true; }

 private:
  struct Tab {
    std::string title;
    vgr::TIcon smallIcon = nullptr;
    vgr::TIcon largeIcon = nullptr;
    view::CView* page = nullptr;
    bool enabled = true;
    TRect rect;
    std::vector<view::CView*> views;  // registered with RegisterToTabIndex
    std::uint32_t params[3] = {};
  };
  std::int32_t TabAt(std::int32_t x, std::int32_t y) const;
  // The tabs' widths, their rows (tfMultiRow) and their rectangles.
  void PlaceTabs();
  // The page of a tab while it is alive and registered here, else null.
  view::CView* PageOf(std::int32_t index);
  void UserSelect(std::int32_t index, bool moved);
  std::vector<Tab> tabs_;
  std::uint32_t flags_ = tfLeft;
  std::int32_t sel_ = -1;
  std::int32_t height_ = 0;
  std::int32_t rows_ = 1;
  std::vector<std::int32_t> rowOf_;  // each tab's row, in the order the tabs run on
};

// Button sets of the tab dialog box: bit 0 OK (command 4, the default
// button), bit 1 Cancel (5).
enum : std::uint32_t { tbOK = 1u << 0, tbCancel = 1u << 1, tbOKCancel = tbOK | tbCancel };

// A dialog window around a tab: the tab at the top of the client area
// (at its own x and y), the buttons in a row under it at the right. OK
// asks the tab's ProcessOKActions and closes the modal run with 4 when it
// answers TRUE; Cancel and the window's close request close it with 5.
// Ownership: the tab and the bars stay their creator's (registered here
// as children); the buttons are the box's. Threads: GUI thread only.
class CTabDialogBox : public vwin::CWindow {
 public:
  // rect: where the window stands (its size follows the tab and the
  // buttons); style and the bars as for a window; title CP1250 (at most
  // titleHigh + 1 characters); buttons the set (tb...); handler gets the
  // events the box does not take itself (null: none); the icons of the
  // buttons (null: text only).
  void Init(const TRect& rect, std::uint32_t style, std::uint32_t titleHigh, const char* title,
            view::CView* menuBar, view::CView* toolBox, view::CView* vToolBox, view::CView* statusBar, CTab* tab,
            std::uint32_t buttons, view::CEventHandler* handler = nullptr, vgr::TIcon okIcon = nullptr,
            vgr::TIcon okGreyIcon = nullptr, vgr::TIcon cancelIcon = nullptr, vgr::TIcon cancelGreyIcon = nullptr);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs the window's modal loop until OK (accepted by the tab) or cancel.
  std::uint32_t Exec() override;
  CTab* Tab = nullptr;
  vcont::CIconButton OK, Cancel;
  view::CEventHandler* Handler = nullptr;
  static constexpr std::int32_t kButtonWidth = 90, kButtonHeight = 25, kMargin = 6;
};

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vtab
