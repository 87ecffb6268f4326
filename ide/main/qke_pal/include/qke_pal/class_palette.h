// The classes of the instrument palette: the meaning of the 32-bit class
// flags, the palette's class node (CPaletteTreeElem) and class tree
// (CClassTreeViewer), the category tree and the library tree built in it,
// the class index array and library table of the palette (CClassPalette)
// with the filter that decides whether a class is shown under the
// selected node, and the three orders of the sorter (CPaletteSorter).
//
// Ownership: the palette reads the class table of the environment's
// instrument services (it must outlive the palette) and owns its index
// array and library table; the tree viewer owns its nodes. The icons are
// the core's shared icon objects, never owned.
//
// Threads: the GUI thread only.
//
// Errors: none; a class index outside the table is never shown, a node of
// another viewer is ignored.
//
// The palette's bubble: the description of the class under the resting
// mouse after five ticks of timer 4089 (CBubbleState), shown in a bubble
// registered first in the root view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qk/types.h"
#include "qke_pal/bubble_state.h"
#include "views/vdlg_palette.h"
#include "views/vgr.h"
#include "views/vsort.h"
#include "views/vtreeview.h"

namespace qk_serv {
struct TInstrumentLibrary;
}
namespace qke_com {
class CInstrumentServices;
}

namespace qke_pal {

using qk::DWORD;
using qk::INT;

// --- Class flags (member n is bit n) -----------------------------------------------------
inline constexpr DWORD cfDisplay = 0x1;          // "Zobrazování"
inline constexpr DWORD cfControl = 0x2;          // "Ovládání a řízení"
inline constexpr DWORD cfData = 0x4;             // "Práce s daty"
inline constexpr DWORD cfPanels = 0x8;           // "Panely"
inline constexpr DWORD cfSymbols = 0x10;         // "Popisy a symboly"
inline constexpr DWORD cfProgramming = 0x20;     // "Programování"
inline constexpr DWORD cfInternet = 0x80;        // "Internet"
inline constexpr DWORD cfContinuous = 0x100;     // sub-category "Spojité"
inline constexpr DWORD cfBinary = 0x200;         // sub-category "Binární"
inline constexpr DWORD cfText = 0x400;           // sub-category "Textové"
inline constexpr DWORD cfStatic = 0x800;         // sub-category "Statické"
inline constexpr DWORD cfDynamic = 0x1000;       // sub-category "Dynamické"
inline constexpr DWORD cfMultimedia = 0x2000;    // "Multimediální"
inline constexpr DWORD cfWinCE = 0x10000;        // available for Windows CE
inline constexpr DWORD cfSpatial = 0x20000;      // three-dimensional instrument
inline constexpr DWORD cfExecutive = 0x40000;    // executive (non-visual) instrument
inline constexpr DWORD cfNeverShown = 0x80000;   // never in the palette
inline constexpr DWORD cfSortGroupMask = 0x3000000;
inline constexpr DWORD kSortGroupShift = 24;
inline constexpr DWORD cfSystem = 0x20000000;    // system instrument
inline constexpr DWORD cfShownOnly = 0x40000000;  // with cfHidden: shown, not insertable
inline constexpr DWORD cfHidden = 0x80000000;     // without cfShownOnly: never shown
// The category members a class of "Ostatní" has none of.
inline constexpr DWORD kCategoryMask = cfDisplay | cfControl | cfData | cfPanels | cfSymbols | cfProgramming | cfInternet;

// The sort group of a class (0 to 3).
inline constexpr DWORD SortGroupOf(DWORD flags) { return (flags & cfSortGroupMask) >> kSortGroupShift; }
// Whether a class of these flags may be inserted from the palette.
inline constexpr bool IsInsertable(DWORD flags) { return (flags & cfHidden) == 0; }

// --- Members of a palette node's flag word ------------------------------------------------
inline constexpr DWORD tfInsertable = 1u << 8;         // class node: the class can be inserted
inline constexpr DWORD tfLeaf = 1u << 22;              // the shown classes become its children
inline constexpr DWORD tfCategory = 1u << 23;          // required and excluded apply
inline constexpr DWORD tfOther = 1u << 24;             // the node "Ostatní"
inline constexpr DWORD tfLibrary = 1u << 25;           // library node
inline constexpr DWORD tfClass = 1u << 26;             // class node
inline constexpr DWORD tfReceivesClasses = 1u << 27;   // may receive class nodes
inline constexpr DWORD tfClassesAdded = 1u << 28;      // class nodes already added
inline constexpr DWORD tfFilter = 1u << 29;            // filter node
inline constexpr DWORD tfDraggable = 1u << 30;         // class node that can be dragged
inline constexpr DWORD tfProcedureLine = 1u << 31;     // a line of the procedure lists

// A node of the palette's class tree.
class CPaletteTreeElem : public vcont::CTreeViewerTreeElem {
 public:
  INT ClassIndex = -1;    // the class of a class node
  INT LibraryIndex = -1;  // library node: its record in the library table; -1 all
  DWORD Required = 0;     // class flags a class must all have
  DWORD Excluded = 0;     // class flags a class must not have
};

// The class tree: its elements are CPaletteTreeElem.
class CClassTreeViewer : public vcont::CTreeViewer {
 public:
  std::unique_ptr<vcont::CTreeViewerTreeElem> NewElement() override;
  // A palette node appended below the parent (the top level for null).
  CPaletteTreeElem* AppendNode(CPaletteTreeElem* parent, const char* text, vgr::TIcon icon, vgr::HFONT font);
};

// One record of the library table.
inline constexpr DWORD kLibraryTextHigh = 63;
inline constexpr DWORD kLibraryPathHigh = 259;
struct TLibraryRecord {
  const qk_serv::TInstrumentLibrary* Library = nullptr;  // null: records 0 and 1
  char Text[kLibraryTextHigh + 1] = {};
  char Path[kLibraryPathHigh + 1] = {};
  vgr::TIcon Icon = nullptr;
};
// The two records at the front of the table.
inline constexpr DWORD kLibraryAll = 0;
inline constexpr DWORD kLibrarySystem = 1;
inline constexpr DWORD kFirstLibrary = 2;

// The sorter's modes.
enum : DWORD { smClassName = 0, smSortGroup = 1, smLibraryText = 2 };

class CClassPalette;
class CPaletteWindow;

// Compares two entries of the palette's tables in its mode: class indexes
// (modes 0 and 1) or library records (mode 2); below 0 when the first
// sorts before the second.
class CPaletteSorter : public vsort::CSorter {
 public:
  CPaletteSorter() = default;
  CPaletteSorter(DWORD mode, const CClassPalette* palette) : Mode(mode), Palette(palette) {}
  DWORD Mode = smClassName;
  const CClassPalette* Palette = nullptr;
  int Compare(INT a, INT b) const override;
};

// The palette's commands from its window's tool box.
inline constexpr DWORD cmToggleIconSize = 3051;
inline constexpr DWORD cmToggleLabels = 3052;

// The icon palette: one item a position of the class index array.
class CClassPalette : public vdlg::CPalette {
 public:
  // The class index array and the library table from the services' class
  // table; the libraries (from record 2) sorted by their text.
  void BuildTables(qke_com::CInstrumentServices* services);
  // Whether the class is shown under the selected node.
  bool IsClassVisible(INT classIndex) const;
  // Sorts the class index array (from position 1) in the mode.
  void SortClasses(DWORD mode);
  // The class flags and name of a class index (0 and "" outside the table).
  DWORD FlagsOf(INT classIndex) const;
  const char* NameOf(INT classIndex) const;

  // The palette's callbacks: an item a class (its 40- or 20-pixel icon and
  // its name; not draggable when the class cannot be inserted), shown by
  // IsClassVisible; a drag goes to the window.
  std::int32_t GetItemCount() override;
  bool GetItem(std::int32_t position, vdlg::TPaletteItem& item) override;
  bool IsItemVisible(const vdlg::TPaletteItem& item) override;
  void DragItem(std::int32_t position, std::int32_t x, std::int32_t y, bool drop) override;
  void InputArrived(const vcore::TEvent& event) override;
  // The class of the selected item (-1: none).
  INT SelectedClass() const;
  // Commands 3051 (icon size) and 3052 (labels).
  void ToggleView(DWORD command);
  // The bubble: the mouse rests on an item (320), a tick of timer 4089,
  // and taking it away.
  void RestOn(std::int32_t position);
  void BubbleTick();
  void RemoveBubble();
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;

  qke_com::CInstrumentServices* Services = nullptr;
  std::vector<INT> ClassIndexes;
  std::vector<TLibraryRecord> Libraries;
  CPaletteTreeElem* Selected = nullptr;
  CPaletteSorter Sorter;
  bool SmallIcons = false;
  CBubbleState Bubble;
  vbubble::CBubble* BubbleView = nullptr;
  CPaletteWindow* Window = nullptr;
  // The environment's "develop WinCE" (the general option word), read
  // when the tables are built and whenever the palette is filled.
  bool DevelopWinCE() const;

 private:
  void Act(std::uint32_t action);
};

// --- The two trees -------------------------------------------------------------------------
// Empties the viewer and builds the category tree.
void BuildCategoryTree(CClassTreeViewer& tree);
// Empties the viewer and builds the library tree of the palette's table.
void BuildLibraryTree(CClassTreeViewer& tree, const CClassPalette& palette);
// The order a selected node wants: the library order for a library node,
// the sort-group order for any other filter node.
DWORD OrderOfNode(const CPaletteTreeElem* node);
// Selects a node for the palette: sorts the index array again when the
// node wants another order, then adds the shown classes as the node's
// children when it is a leaf that may receive them and has none yet. The
// indexes shown under the node, in the palette's order, come back.
std::vector<INT> SelectNode(CClassTreeViewer& tree, CClassPalette& palette, CPaletteTreeElem* node);

}  // namespace qke_pal
