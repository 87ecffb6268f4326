// The table pane: the container that holds a viewer's sheet DataView in
// the instrument's area with the sheet's friend views, a horizontal scroll
// bar under the sheet and, right of it, a strip of six browse buttons with
// a filler view above. The buttons send the viewer's browse commands to a
// target view; a held button repeats its command.
//
// Ownership: the pane owns its scroll bar, button strip and filler view
// (ended and freed by Done); the sheet is registered in it but belongs to
// the caller, and its friend views belong to the sheet (DoneFriendViews
// ends them). The strip's icons belong to the module that loaded them
// (SetButtonIcons only points to them); the target is not owned.
// Threads: GUI thread only. Errors: none; a sheet without the embedded
// option is only placed, and without a target the strip ignores the mouse.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vchart/icons.h"
#include "views/vdata.h"
#include "views/vscroll.h"
#include "views/vview.h"

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

// The view option bit of a sheet that is an embedded document view: only
// such a sheet gets friend views, a scroll bar and buttons.
inline constexpr DWORD kEmbeddedDocumentOption = 1u << 8;
// The DataView flag of a scrollable sheet (vdata::dfOriginalSize) and the
// flag the pane copies into its own (vdata::dfDefault).
inline constexpr DWORD kScrollableSheet = vdata::dfOriginalSize;
inline constexpr DWORD kContainerFlag = vdata::dfDefault;
// A pane is at least this many scroll-bar sizes wide and high (a
// scrollable sheet), else this many.
inline constexpr INT kScrollableLeast = 4;
inline constexpr INT kPlainLeast = 2;
// Friend views asked of a sheet at most.
inline constexpr INT kMaxFriendViews = 64;
// The buttons of the strip, top to bottom, and the commands they send.
inline constexpr INT kTableButtons = 6;
inline constexpr DWORD cmBrowseFirst = 2012;
inline constexpr DWORD cmBrowsePagePrev = 2008;
inline constexpr DWORD cmBrowseStepPrev = 2006;
inline constexpr DWORD cmBrowseStepNext = 2007;
inline constexpr DWORD cmBrowsePageNext = 2009;
inline constexpr DWORD cmBrowseLast = 2013;
extern const DWORD kTableButtonCommands[kTableButtons];
// The icon resource of each button in the data viewer's module.
extern const DWORD kTableButtonIcons[kTableButtons];
// Contexts: the strip, the filler; the stock cursor over an active strip.
inline constexpr DWORD kStripContext = 34;
inline constexpr DWORD kFillerContext = 4;
inline constexpr DWORD kStripCursor = 4;

class CTablePane;

// The six browse buttons. Each sends its command (kind 0x2000) to the
// target: repeatedly while held, once more on a release over it; a release
// outside sends nothing more.
class CTableButtonStrip : public view::CView {
 public:
  vchart::TIconButton Buttons[kTableButtons];
  bool CursorFlag = false;
  view::CEventHandler* Target = nullptr;
  CTablePane* Pane = nullptr;
  const vgr::TIcon* Icons = nullptr;      // kTableButtons of each, or null
  const vgr::TIcon* GrayIcons = nullptr;

  CTableButtonStrip();
  void Init(const view::TRect& rect, view::CEventHandler* target);
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // The first enabled button at a point, or -1.
  INT ButtonAt(INT x, INT y) const;
  INT Held() const { return held_; }

 private:
  void SetPressed(INT i, bool on);
  void SendButton(INT i);
  INT held_ = -1;
};

// Fills the strip's column above the buttons; the pointer over it selects
// the pane, and it takes the pointer's events only.
class CTableFiller : public view::CView {
 public:
  CTablePane* Pane = nullptr;
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
};

class CTablePane : public vdata::CDataContainer {
 public:
  vdata::CDataView* Sheet = nullptr;
  view::CScrollBar* ScrollBar = nullptr;
  CTableButtonStrip* Buttons = nullptr;
  CTableFiller* Filler = nullptr;
  bool SheetContainerFlag = false;  // bit 15 of the sheet's DataView flags
  bool NoFriendViews = false;       // set before Init: no friend views
  bool NoDecorations = false;       // set before Init: no scroll bar, no buttons
  const vgr::TIcon* ButtonIcons = nullptr;
  const vgr::TIcon* GrayButtonIcons = nullptr;

  ~CTablePane() override;
  // Places the sheet (null: none) in the rectangle; an embedded sheet
  // gets its friend views, the scroll bar (withScrollBar) and the button
  // strip sending to target (withButtons). The pane is enlarged to
  // kScrollableLeast (kPlainLeast) scroll-bar sizes first.
  void Init(const view::TRect& rect, vdata::CDataView* sheet, view::CEventHandler* target, bool withScrollBar,
            bool withButtons);
  void Done() override;
  // The sheet follows the pane's size; the scroll bar follows the sheet's
  // bottom edge and width, the strip its right and bottom edges, the
  // filler the strip's column down to the strip.
  void NewRect(const view::TRect& rect) override;
  // The scroll bar moves the sheet across; the rest as a container.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The scroll bar follows the sheet's horizontal position and extent.
  void DataViewChanged() override;

  // The strip's icons (kTableButtons each, in button order; before or
  // after Init).
  void SetButtonIcons(const vgr::TIcon* normal, const vgr::TIcon* gray);
  // All six buttons enabled or disabled, the cursor flag with them; the
  // strip repaints (nothing without a strip).
  void SetButtonsState(bool enabled);
  // One button (0..5) without repainting.
  void SetButtonState(INT index, bool enabled);
  void RepaintButtons();

 private:
  void UpdateScrollBar();
  void PlaceParts();
};

}  // namespace vi_dlg
