// The command places of the drawing tab: the tool palette at its left edge
// (thirteen tools, a separator and the three fill-mode checks), the four
// menus it merges into the inspector's menu bar ("Soubor", "Uspořádání",
// "Knihovny", "Volby") and the buttons it merges into the inspector's tool
// bar, with the zoom combo at their end. All of them only send command
// numbers (editor.h); the editor view carries the commands out and keeps
// the enabled states and check marks.
//
// The pictures are the plug-in's icon resources named below, loaded once
// on first use from the module that holds this code and freed with the
// module's other icons (FreeModuleIcons, status.h).
//
// Ownership: the palette, menu bar and tool box are the caller's; the
// buttons and menus added to them belong to them. The zoom combo and the
// two narrow snap buttons of the tool bar are views of the caller's
// (TToolBarViews), which the tool box does not delete. Threads: the GUI
// thread. Errors: a null menu bar or tool box adds nothing; a missing icon
// resource leaves its button without picture.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vtool.h"

namespace view {
class CAbstractMenu;
}

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

class CDrawingEditor;
class CZoomComboBox;

// The command of the tab itself: the component library palette window.
inline constexpr DWORD kCmdPaletteWindow = 6050;

// The pictures of the tab's controls (icon resources of the plug-in).
enum : DWORD {
  kIconStripOneLeft = 600,
  kIconStripPageLeft = 601,
  kIconStripOneRight = 602,
  kIconStripPageRight = 603,
  kIconFillPlain = 606,
  kIconFillPattern = 607,
  kIconFillGradient = 608,
  kIconToolPipette = 609,
  kIconToolSelect = 610,
  kIconModeOutline = 611,
  kIconModeBorderFill = 612,
  kIconModeFill = 613,
  kIconToolLine = 614,
  kIconToolBox = 615,
  kIconToolRoundedBox = 616,
  kIconToolShadowBox = 617,
  kIconToolEllipse = 618,
  kIconToolRing = 619,
  kIconToolPie = 620,
  kIconToolArc = 621,
  kIconToolPolyline = 622,
  kIconToolPolygon = 623,
  kIconToolText = 624,
  kIconNamedColor = 641,
  kIconPaletteWindow = 650,
  kIconLibraryInsert = 651,
  kIconGroup = 652,
  kIconUngroup = 653,
  kIconProperties = 654,
  kIconDelete = 655,
  kIconGrid = 656,
  kIconGuides = 657,
  kIconSnap = 658,
  kIconZoomFrame = 659,
  kIconDuplicate = 660,
  kIconCancel = 661,
  kIconAccept = 662,
  kIconToTop = 663,
  kIconToBottom = 664,
  kIconOneUp = 665,
  kIconOneDown = 666,
  kIconImport = 667,
  kIconMirrorH = 672,
  kIconMirrorV = 673,
  kIconRotateLeft = 674,
};

// A picture of the tab (null when the resource is missing) and its grey
// form (made from the picture).
vgr::TIcon EditorIcon(DWORD id);
vgr::TIcon EditorGreyIcon(DWORD id);
void FreeEditorIcons();

// Sends a button's command (kind 0x1000, Data the button) straight to a
// handler; nothing without one.
void SendButtonCommand(vtool::CToolButton* button, view::CEventHandler* to);

// The palette's buttons are 28 x 28 pixels, two a row, inside the tool
// box's margin of 2 pixels.
inline constexpr INT kPaletteButtonSize = 28;
inline constexpr INT kPaletteMargin = 2;
inline constexpr INT kPaletteWidth = 2 * kPaletteMargin + 2 * kPaletteButtonSize;
// The narrow snap buttons of the tool bar.
inline constexpr INT kNarrowCheckWidth = 16;

// The raised line between the tools and the fill modes.
class CPaletteSeparator : public view::CView {
 public:
  void PaintView() override;
};

// The tool palette: a tool box whose buttons report to a receiver (the
// editor view) and that owns the buttons, the separator and the gap it
// places.
class CToolPalette : public vtool::CToolBox {
 public:
  ~CToolPalette() override;
  // Fills the empty palette: the thirteen tool radios (command 6000) with
  // their hints, the separator line with 3 pixels above and below, and the
  // fill-mode checks 6001 to 6003. The first tool ("Výběr") is pressed.
  void Fill();
  // The palette keeps the height it is given (its rows only fill its top).
  void NewRect(const vcore::TRect& rect) override;
  // Sends a button's command to the receiver (into the window without).
  void Report(vtool::CToolButton* button);
  view::CEventHandler* Receiver = nullptr;

 private:
  void Own(view::CView* view, std::uint32_t flags);
  std::vector<view::CView*> owned_;
};

// Appends the four menus to the bar; with an editor the bar becomes the
// editor's menu and the editor updates it (commands 6250 and 6251).
void MergeEditorMenus(view::CAbstractMenu* bar, CDrawingEditor* editor);

// The views of the caller's that the tool bar holds.
struct TToolBarViews {
  vtool::CToolCheckBox* SnapGrid = nullptr;
  vtool::CToolCheckBox* SnapGuides = nullptr;
  CZoomComboBox* Zoom = nullptr;
  // Ends and deletes the three views (they must have left their box).
  void Free();
};

// Appends the tool bar's buttons and views; with an editor the box and the
// zoom combo become the editor's and the editor updates them. The views
// made are returned in views (any earlier ones there are freed first).
void MergeEditorToolBar(vtool::CToolBox* box, CDrawingEditor* editor, TToolBarViews& views);

}  // namespace vi_cnvsi
