// The instrument palette window "Paleta přístrojů" (CPaletteWindow): the
// tree selector and the class tree on the left; on the right the icon
// palette (or the selected class's own page) above the procedure tab with
// the native and the event procedures of the selected class. The window
// drags a class (a palette item or a class node) onto the layout editor
// with the environment's drag record, and a procedure line as text; it
// copies procedure lines, offers the environment's pop-up menus 16 and 17,
// opens the help page of the shown class on F1 (its procedures part from
// the native procedures' list), and keeps its state in TPaletteState.
//
// The framework's notifications stand for the palette's: the tree
// selector's confirmed choice is the tree change, the class tree's moved
// selection is the node change and its right press is the context menu.
//
// Ownership: the IDE keeps the window (CreatePaletteWindow,
// DisposePaletteWindow); the window owns its views and its class tree's
// nodes; a class's own page is the class table's and is given back when
// it is taken away. Threads: the GUI thread. Errors: none; commands about
// a class that is gone do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qke_com/commands.h"
#include "qke_com/drag_record.h"
#include "qke_pal/class_palette.h"
#include "qke_pal/palette_state.h"
#include "qke_scro/containers.h"
#include "views/vcont.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vtreeview.h"
#include "views/vwin.h"

namespace qk_pal {
class CAbstractPaletteNode;
}
namespace qke_com {
class CcomIDE;
}

namespace qke_pal {

// Commands of the window and of the environment's menus it runs (the
// environment's command numbers).
inline constexpr DWORD cmShowPalette = qke_com::cmPalette;
inline constexpr DWORD cmSortProcedureNames = qke_com::cmSortProcedures;
inline constexpr DWORD cmInsertClass = qke_com::cmInspector;
inline constexpr DWORD cmShowClassInTree = qke_com::cmOwnPalette;
inline constexpr DWORD cmCopyLine = qke_com::cmCopy;
inline constexpr DWORD cmCloseRequest = qke_com::cmClose;
inline constexpr DWORD cmToggleToolBar = qke_com::cmToggleToolBar;
inline constexpr DWORD cmToggleStayOnTop = vcore::cmStayOnTop;
inline constexpr DWORD cmShowSelectedInTree = 322;
// The environment's pop-up menus: a procedure line, a class.
inline constexpr DWORD kProcedureMenu = 16;
inline constexpr DWORD kClassMenu = 17;
// The window's style and its interior's measures.
inline constexpr std::uint32_t kPaletteWindowStyle = 95;
inline constexpr std::int32_t kSplitBar = 6;
inline constexpr std::int32_t kSplitParameter = 1;
inline constexpr std::uint32_t kProcedureTabStyle = 0x5002;
// The tree selector's choices (from 1, as the state keeps them).
inline constexpr std::int32_t kSelectorCategories = 1;
inline constexpr std::int32_t kSelectorLibraries = 2;
// The flag member every procedure line carries (with tfProcedureLine).
inline constexpr DWORD plLine = 1u << 8;
// Members of a procedure description's kind: native, and shown in the
// description colour.
inline constexpr DWORD pkNative = 1u << 3;
inline constexpr DWORD pkColoured = 1u << 5;
inline constexpr vgr::TColor kProcedureColour = 0x404060;  // RGB 96, 64, 64
// The procedure lists' keys: Ctrl with these characters.
inline constexpr DWORD kCtrlB = 2;
inline constexpr DWORD kCtrlC = 3;

class CPaletteWindow;

// A procedure list: one level of lines; Ctrl+B copies every line, Ctrl+C
// the selected one; a drag of a line carries its text.
class CProcedureViewer : public vcont::CTreeViewer {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  void DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) override;
  // The lines' texts in their order.
  std::vector<std::string> Lines() const;
  // Copies the selected line ("number" as "real") or every line.
  bool CopySelectedLine();
  bool CopyAllLines();
  CPaletteWindow* Window = nullptr;
};

// The class tree of the window: drags its class nodes.
class CPaletteClassTree : public CClassTreeViewer {
 public:
  void DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) override;
  CPaletteWindow* Window = nullptr;
};

class CPaletteWindow : public vwin::CWindow {
 public:
  // The window's views, the palette's tables from the environment's
  // services and the category tree; the rectangle is the frame's.
  void Init(qke_com::CcomIDE* environment, const vcore::TRect& rect);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;

  // Rebuilds the class tree of a selector choice and selects its second
  // top-level node (not opened), as a change of that node does.
  void SetTree(std::int32_t choice);
  // The class tree's node changed (the framework's command 73).
  void NodeSelected();
  // Makes a class (-1: none) the current one: with page, its own page
  // replaces the icons (or the palette filters again); then the procedure
  // lists.
  void SelectClass(INT classIndex, bool page);
  // The own page of the new class in place of the icons (TRUE) or the
  // icons back (FALSE).
  bool ShowClassPage(INT oldClass, INT newClass);
  void FillProcedureLists(INT classIndex);
  // Command 322: the node of the palette's selected class in the tree.
  void ShowSelectedClassInTree();
  // A step of a class's drag from the palette or the tree at a screen
  // point; drop ends it.
  void DragClass(INT classIndex, std::int32_t screenX, std::int32_t screenY, bool drop, DWORD modifiers = 0);
  // The pop-up menus: 17 for a class (nothing for one that cannot be
  // inserted), 16 for a procedure list; the command chosen is carried out.
  void ClassMenu(INT classIndex);
  void ProcedureMenu(CProcedureViewer* list);
  // Flips "sort procedure names" and refills the lists.
  void ToggleProcedureSort();
  // Whether the view and each of its owners up to the window are the
  // selected ones (the view has the keyboard).
  bool InFocus(const view::CView* view) const;
  // The state of the window and its views, and the state applied to them.
  void SaveState(TPaletteState& state);
  void RestoreState(const TPaletteState& state);

  qke_com::CcomIDE* Environment = nullptr;
  qke_scro::CUDSplitContainer UpDown;
  qke_scro::CLRSplitContainer LeftRight;
  view::CNodeView LeftView;
  vcont::CComboBox Selector;
  CPaletteClassTree Tree;
  CClassPalette Palette;
  INT CurrentClass = -1;
  qk_pal::CAbstractPaletteNode* ClassPage = nullptr;
  INT PageClass = -1;
  vtab::CTab ProcedureTab;
  view::CNodeView NativePage, EventPage;
  CProcedureViewer NativeList, EventList;
  vtool::CToolBox Tools;
  CPaletteTreeElem* SelectedNode = nullptr;
  std::int32_t TreeChoice = kSelectorCategories;
  // The drag record of the window and where the drag last was (screen).
  qke_com::TDragRecord Drag;
  std::int32_t DragX = 0, DragY = 0;
  bool Dragging = false;

 private:
  void LayoutLeft();
  void UpdateToggleButtons();
  void ReceiveCommand(vcore::TEvent* event);
  bool InsertClass(INT classIndex);
};

// The environment's palette window: made (with an empty rectangle) and
// kept in the IDE's PaletteWindow, and disposed of.
CPaletteWindow* CreatePaletteWindow(qke_com::CcomIDE* environment);
void DisposePaletteWindow(qke_com::CcomIDE* environment);
// The state of the IDE's palette window into the record, and back.
void SavePaletteState(qke_com::CcomIDE* environment, TPaletteState& state);
void RestorePaletteState(qke_com::CcomIDE* environment, const TPaletteState& state);

}  // namespace qke_pal
