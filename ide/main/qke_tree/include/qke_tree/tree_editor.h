// The instrument trees (namespace qke_tree): the tree editor, the editor
// pane of the visual page that holds the three trees (visibility, timing
// and the chosen instrument's information), the tree viewer of one tree
// and its element with the element flags the trees use.
//
// The editor makes the fixed roots of the visibility and timing trees when
// it starts and whenever the application's structures go, and places the
// instruments the structures' build and the user's inserts report: in the
// visibility tree below their panel (a non-visual one below its class
// group in "Neviditelné"), in the timing tree below their timer or
// selector case, below "Časované" with an own step (name and step in
// parentheses), or below their class group in "Nečasované". It keeps the
// marks of hidden panels and locked instruments and their file beside the
// application (marks.h), the lock word of the instruments and their
// panels' contents, and its option sets in the window's settings; a
// selection in one tree goes to the layout editor and the other tree by
// those sets. The window's settings notification lets the visual work
// area check which side the trees stand on; a tree that is selected asks
// the work area to open its head.
//
// Ownership: the viewers own their elements; the editor holds its three
// viewers and the work area without owning them (the visual work area
// owns every view of its page). Instruments stay the core's. Threads: the
// GUI thread. Errors: none; an absent viewer is skipped, and a
// notification naming an instrument the trees do not hold (found by
// address) is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "qk/types.h"
#include "qke_com/drag_record.h"
#include "qke_com/editor_pane.h"
#include "qke_tree/marks.h"
#include "qke_tree/settings.h"
#include "views/vtreeview.h"

namespace qk_vinst {
class CInstrument;
class CTimerInfo;
class CSelector;
}
namespace qke_scro {
class CVisualWorkArea;
}
namespace qke_com {
struct TEditState;
}

namespace qke_tree {

using qk::DWORD;

// Element flags (bit numbers) of the trees; the tree kinds are the flags
// of their elements.
enum : DWORD {
  efSelected = 1,
  efTagSet = 2,
  efExpanded = 4,
  efTagArea = 7,
  efDraggable = 8,
  efAcceptsDrops = 9,
  efDropsRefused = 10,
  efInformationEntry = 11,
  efGroup = 18,
  efTagShown = 19,
  efTimes = 20,
  efSelector = 21,
  efSelectorCase = 22,
  efClassGroup = 23,
  efInformation = 24,
  efInformationText = 25,
  efLockMark = 26,
  efNamesInstrument = 27,
  efVisibilityTree = 28,
  efTimingTree = 29,
  efSecondRoot = 30,
  efInformationTree = 31,
};
inline constexpr DWORD Bit(DWORD n) { return 1u << n; }
// The tree kinds.
inline constexpr DWORD tkVisibility = efVisibilityTree;
inline constexpr DWORD tkTiming = efTimingTree;
inline constexpr DWORD tkInformation = efInformationTree;
// The roots' flags.
inline constexpr DWORD kRootFlags = Bit(efExpanded) | Bit(efAcceptsDrops) | Bit(efGroup);
inline constexpr DWORD kVisibleRootFlags = kRootFlags | Bit(efVisibilityTree);            // 0x10040210
inline constexpr DWORD kInvisibleRootFlags = kVisibleRootFlags | Bit(efSecondRoot);       // 0x50040210
inline constexpr DWORD kTimedRootFlags = kRootFlags | Bit(efTimingTree);                  // 0x20040210
inline constexpr DWORD kUntimedRootFlags = kTimedRootFlags | Bit(efSecondRoot);           // 0x60040210

class CTreeEditor;

// The tag area of a visibility element outside "Neviditelné": the eye of
// a panel at its left, the lock 13 units further; it stands between the
// element's icon and its text, 22 units wide and 11 high (wider when the
// lock's icon ends beyond that), and the text follows kTagGap units after
// it.
inline constexpr std::int32_t kTagWidth = 22;
inline constexpr std::int32_t kTagHeight = 11;
inline constexpr std::int32_t kTagGap = 4;
// A click less than kEyeEnd units into the tag area turns the eye, one
// from kLockStart on the lock; the units between do nothing. No click
// point (a change by the program): kNoClick.
inline constexpr std::int32_t kEyeEnd = 11;
inline constexpr std::int32_t kLockStart = 13;
inline constexpr std::int32_t kNoClick = -1;

// One element of a tree: the instrument it stands for (or none for roots
// and groups) and the item of its parent. Dragged into another view it
// gives the instrument it stands for.
class CInstrumentTreeElem : public vcont::CTreeViewerTreeElem, public qke_com::CDragElement {
 public:
  qk_vinst::CInstrument* Item = nullptr;
  std::uintptr_t OwnerItem = 0;
  // The class number of a class group (-1 for every other element).
  qk::INT ClassNumber = -1;
  // The group number of an information group (1 to 9) or of a receivers'
  // activation entry (5); 0 for every other element.
  qk::INT Group = 0;
  // Where the tag area was painted last (the pane's x; kNoClick: never).
  std::int32_t TagX = kNoClick;
  // The instrument's lock (own or inherited) as the lock notifications
  // left it: painting never reads the instrument, which may end before
  // the trees hear of it.
  bool InstrumentLocked = false;

  // The element shows a tag area (see kTagWidth).
  bool ShowsTag() const;
  // The width leaves room for the tag area; the height is the viewer's
  // row or the element's taller icon, whichever is higher, so that the
  // row height the trees take from the first root holds its icons whole.
  void CountDimension() override;
  // A panel's element with an eye shows the panel's icon while the eye is
  // open and its grey form while it is closed, as both its icons.
  void TakeTagIcons();
  // The tag area (eye and lock), then the text after it.
  void PaintContent(const vcont::TItemPaint& at) override;
  qk_vinst::CInstrument* DraggedInstrument() override;
};
// The flags an instrument's element adds by kind (before the tree's own
// flag and the drop flag).
inline constexpr DWORD kTimerTimingFlags = Bit(efDraggable) | Bit(efAcceptsDrops) | Bit(efTimes);  // 0x100300
inline constexpr DWORD kSelectorTimingFlags = Bit(efDraggable) | Bit(efTimes) | Bit(efSelector);   // 0x300100
inline constexpr DWORD kPanelVisibilityFlags =
    Bit(efTagSet) | Bit(efTagArea) | Bit(efDraggable) | Bit(efTagShown);                           // 0x80184
inline constexpr DWORD kPanelTimingFlags = Bit(efDraggable) | Bit(efTagShown);                     // 0x80100
inline constexpr DWORD kOtherVisibilityFlags = Bit(efTagArea) | Bit(efDraggable);                  // 0x180
inline constexpr DWORD kOtherTimingFlags = Bit(efDraggable);
inline constexpr DWORD kClassGroupFlags = Bit(efGroup) | Bit(efClassGroup) | Bit(efSecondRoot);    // 0x40840000
inline constexpr DWORD kCaseFlags =
    Bit(efAcceptsDrops) | Bit(efTimes) | Bit(efSelectorCase) | Bit(efTimingTree);                  // 0x20500200
// The longest texts of an instrument element and of one with its step.
inline constexpr DWORD kElementTextHigh = 63;
inline constexpr DWORD kStepTextHigh = 127;
// The lock word's bits (the instrument's state word) and the lock flags of
// notifications 108 and 109.
inline constexpr DWORD kOwnLock = 1u << 10;
inline constexpr DWORD kInheritedLock = 1u << 11;
enum : DWORD { lfByIcon = 1u << 0, lfLock = 1u << 1, lfInherited = 1u << 2, lfMarkElement = 1u << 3 };
// The position codes of notification 105.
inline constexpr DWORD kZOrderTop = 0x80000000;
inline constexpr DWORD kZOrderBottom = 0x7FFFFFFF;
inline constexpr DWORD kZOrderUp = 0x7FFFFFFE;
inline constexpr DWORD kZOrderDown = 0x80000001;
// The lock flags a restored locked mark is told with.
inline constexpr DWORD kRestoreLockFlags = lfByIcon | lfLock | lfMarkElement;
// Notification 5's flag of a deleted instrument.
inline constexpr DWORD kRemoveDeleted = 1u << 16;
// The lock notifications.
inline constexpr DWORD kNotifyLock = 108;
inline constexpr DWORD kNotifyLockRestoring = 109;
inline constexpr DWORD kNotifyHidePanel = 101;
// An element that stands for an instrument (commands and notifications
// reach instruments only through such elements).
bool StandsForInstrument(const CInstrumentTreeElem* element);
// A panel or a timer (null: neither); an element with the flag set (null:
// none).
bool IsPanel(const qk_vinst::CInstrument* instrument);
bool IsTimer(const qk_vinst::CInstrument* instrument);
bool HasFlag(const vcont::CTreeViewerTreeElem* element, DWORD bit);

// The pane of an instrument tree: a press in an element's tag area turns
// its eye or its lock; the environment's drag messages over the pane go
// to the viewer. Before it paints, the panels' elements take the icons of
// their eyes (TakeTagIcons).
class CInstrumentTreePane : public vcont::CTreeViewerPane {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
};

class CInstrumentTreeViewer : public vcont::CTreeViewer {
 public:
  // The rectangle, the window, the tree kind (tk...) and the editor.
  void Init(const vcore::TRect& rect, qke_com::CcomIDE* environment, DWORD kind, CTreeEditor* editor);
  std::unique_ptr<vcont::CTreeViewerTreeElem> NewElement() override;
  // A tree that takes the focus opens its head in the work area.
  void Select() override;
  // Deletes every element and, for the visibility and timing trees, makes
  // the two fixed roots again.
  void MakeRoots();
  void CreatePane() override;
  // A change of an element's tag: click is the distance from the tag
  // area's left, or kNoClick for a change by the program, which takes
  // value as the eye's state (see tree_commands.cpp).
  void TagChange(CInstrumentTreeElem* element, std::int32_t click, bool value);
  // The drag of one of the tree's elements: the environment's drag record
  // is sent at each move and at the drop (see tree_drop.cpp).
  void DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) override;
  // The same for a given element (the viewer's drag names its dragged
  // element; x, y in the viewer's coordinates).
  void DragElement(CInstrumentTreeElem* element, std::int32_t x, std::int32_t y, bool drop, bool copy);
  // A drag message of the environment over the pane, at a point of the
  // pane.
  void ReactToDragMessage(vcore::TEvent* event);

  DWORD Kind = 0;
  DWORD Spare = 0;
  qke_com::CcomIDE* Environment = nullptr;
  CTreeEditor* Editor = nullptr;
  CInstrumentTreeElem* FirstRoot = nullptr;
  CInstrumentTreeElem* SecondRoot = nullptr;
};

class CTreeEditor : public qke_com::CEditorPane {
 public:
  // The pane base's initialisation; the settings are the window's record
  // (null: the editor keeps its own defaults).
  void Init(const vcore::TRect& rect, qke_com::CcomIDE* environment) override;
  // The three trees; each gets its fixed roots and all take the row
  // height of the visibility tree's first root.
  void SetTrees(CInstrumentTreeViewer* visibility, CInstrumentTreeViewer* timing,
                CInstrumentTreeViewer* information);
  // The application was saved (1) or opened (2), the value its path: the
  // marks file is written, or read into the marks list.
  void OnNotify1(std::uintptr_t data) override;
  void OnNotify2(std::uintptr_t data) override;
  // The structures go (notification 6): the marks go into name form and
  // the roots are made again.
  void OnNotify6() override;
  // The source is about to be written from the structures (9): the marks
  // go into name form.
  void OnNotify9() override;
  // The window's settings are read (10) or written (11): the section
  // "tree editor" with the three option sets.
  void OnNotify10(std::uintptr_t data) override;
  void OnNotify11(std::uintptr_t data) override;
  // The window applied its settings (notification 12): the work area
  // checks the side of the trees.
  void OnNotify12() override;
  // A tree took the focus.
  void TreeActivated(CInstrumentTreeViewer* tree);
  // The structures are built (7 starts, 8 ends): the instruments the
  // window reports in between (4 with flags 0) arrive in order and are
  // appended.
  void OnNotify7() override;
  void OnNotify8() override;
  // An instrument was inserted (4: instrument, flags; bit 0 a new one).
  bool OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) override;
  // An instrument was removed (5: instrument, flags): with kRemoveDeleted
  // its elements and their subtrees go, with the marks of the element.
  bool OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) override;
  // A panel is hidden (100 and 101): its eye closes and a hidden mark is
  // recorded (once: a panel hidden again keeps its one mark).
  void OnNotify100(bool shown, std::uintptr_t data) override;
  // An instrument is to be shown (102): the eyes of its element and every
  // panel above it open, their hidden marks go; TRUE when one of them was
  // open already.
  bool OnNotify102(std::uintptr_t data) override;
  // A lock changes (108 by the user, 109 while restoring): the lock word,
  // the element's lock mark and the locked marks, and a panel's contents
  // inheriting (see tree_editor.cpp).
  void OnNotify108(bool restoring, std::uintptr_t first, std::uintptr_t second) override;
  // The instrument was replaced by another (3: old, new): its elements
  // take the new one and move to its place (see tree_replace.cpp).
  void OnNotify3(std::uintptr_t first, std::uintptr_t second) override;
  // The edit state of the selected tree's element (the instrument
  // services ask through QueryEditState).
  void QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                      qk_vinst::CInstrument*& instrument, bool& several) override;
  // Makes the services' edit-state query answer for the trees too (the
  // query the layout editor set stays for every other pane); Done gives
  // the services their former query back.
  void HookEditState();
  // The services' edit-command update for the trees (value 1 keeps the
  // information tree as it is).
  void UpdateEditCommands(DWORD value);
  void Done() override;
  // The selected viewer (the first of the three whose view is selected)
  // and the instrument its selected element stands for.
  CInstrumentTreeViewer* SelectedViewer() const;
  qk_vinst::CInstrument* CurrentInstrument() const;
  // The eye of a panel's element changed (command 3077): the panel is
  // shown (102) or hidden (100).
  void EyeChanged(CInstrumentTreeElem* element);
  // The object menu or the properties of the selected element (command 0
  // the menu, 227, 3114, 3064 the double click); from the mouse at the
  // point, else beside the element.
  void Activate(DWORD command, bool fromMouse, std::int32_t x, std::int32_t y, bool shift);
  // The activation flags of an instrument's element (see
  // tree_commands.cpp).
  DWORD ActivationFlags(const CInstrumentTreeElem* element) const;
  // The drop of a drag record on an element of a tree (see tree_drop.cpp).
  void Drop(CInstrumentTreeViewer* tree, qke_com::TDragRecord& record, CInstrumentTreeElem* element);
  // The owner and position a visibility element gives a dropped
  // instrument (FALSE: none takes it; TRUE without owner: the invisible
  // part); the timer, case index and position a timing element gives; the
  // timer entry filled from them (tree_drop.cpp).
  bool VisualTarget(CInstrumentTreeElem* element, qk_vinst::CInstrument*& owner, qk::INT& position) const;
  void TimingTarget(CInstrumentTreeElem* element, qk_vinst::CInstrument*& timer, qk::INT& caseIndex,
                    qk::INT& position) const;
  void FillTimerInfo(qk_vinst::CTimerInfo& info, qk_vinst::CInstrument* timer, qk::INT caseIndex,
                     qk::INT position) const;
  // The layout editor's work area (the owner of the top panels) and the
  // compiler's own-step pseudo-timer.
  qk_vinst::CInstrument* WorkAreaInstrument() const;
  qk_vinst::CInstrument* OwnStepTimer() const;
  // The information tree shows the instrument (null: it is emptied; see
  // information.cpp).
  void ShowInformation(qk_vinst::CInstrument* instrument);
  // The instrument the information tree shows (null: none); whether it is
  // the one given.
  qk_vinst::CInstrument* InformationInstrument() const;
  bool InformationShows(const qk_vinst::CInstrument* instrument) const;
  // An information group (or a receiver's entry) that was selected keeps
  // its expanded state in "opening".
  void RememberOpening(CInstrumentTreeElem* element);
  // Notification 110: the instrument the services' edit-command update
  // names is shown in the information tree unless the update keeps it.
  void OnNotify110(qk_vinst::CInstrument* instrument, qk::BYTE keep, qk::BYTE several) override;

  // The drag of the trees' elements: the record sent, the branches that
  // refuse drops while it lasts, and the pointer's last absolute place.
  qke_com::TDragRecord DragRecord;
  bool Dragging = false;
  CInstrumentTreeElem* RefusedBranch = nullptr;
  CInstrumentTreeElem* RefusedPanel = nullptr;
  CInstrumentTreeElem* RefusedRoot = nullptr;
  std::int32_t LastX = 0;
  std::int32_t LastY = 0;
  // The viewers' selection (73) and context click (93): the instrument of
  // the selected element is passed on by the tree settings (see
  // tree_editor.cpp); everything else is the pane base's. The arrows,
  // Home and End that reach it from the visual page unused (the layout
  // editor with nothing selected takes none) while no tree has the focus
  // go to the visibility tree, which takes the focus.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Marks an instrument in the trees (103: instrument, mark flags of
  // qke_lay): its element selected (and its branch opened), the tree's
  // head opened, a viewer focused.
  void OnNotify103(std::uintptr_t first, std::uintptr_t second) override;
  // The stacking order changed (105: instrument, position code): its
  // visibility element moves among its siblings, the first being the top;
  // TRUE when it moved.
  bool OnNotify105(std::uintptr_t first, std::uintptr_t second) override;
  // An instrument moved to another owner (106: instrument, old owner, new
  // owner): its lock inheritance follows the new owner
  // (InstrumentReregistered); TRUE. An instrument the trees do not show,
  // or an owner that is neither a panel of theirs nor the instrument's
  // own, is passed over (FALSE).
  bool OnNotify106(std::uintptr_t first, std::uintptr_t second, std::uintptr_t third) override;
  // An instrument was registered into a panel (107: instrument, panel):
  // its visibility element becomes the panel's first child, its lock
  // inheritance follows the panel's own lock and the inspector hears of
  // the new owner.
  void OnNotify107(std::uintptr_t first, std::uintptr_t second) override;
  // The lock flags an instrument moved into a panel is told with (108):
  // inherit the new owner's own lock, else drop an inherited one.
  void InstrumentReregistered(qk_vinst::CInstrument* instrument, qk_vinst::CInstrument* oldOwner,
                              qk_vinst::CInstrument* newOwner);
  // The lock mark of a visibility element was toggled (command 3086): the
  // instruments bearing its name are told.
  void LockChanged(CInstrumentTreeElem* element);
  // The visibility element of the last instrument bearing the name.
  CInstrumentTreeElem* ElementNamed(const char* name) const;
  // The elements of an instrument in the visibility and timing trees
  // (null: none).
  CInstrumentTreeElem* VisibilityElement(qk_vinst::CInstrument* instrument) const;
  CInstrumentTreeElem* TimingElement(qk_vinst::CInstrument* instrument) const;

  qke_scro::CVisualWorkArea* WorkArea = nullptr;
  CInstrumentTreeViewer* Visibility = nullptr;
  CInstrumentTreeViewer* Timing = nullptr;
  CInstrumentTreeViewer* Information = nullptr;
  TTreeSettings* Settings = nullptr;
  CMarksList Marks;
  // The other editors of the page (the window's wiring).
  view::CView* LayoutEditor = nullptr;
  view::CView* InPlaceView = nullptr;

 private:
  void MakeRoots();
  void RestoreMarks();
  // updateCommands: the other tree's marking updates the edit commands.
  void PassSelection(qk_vinst::CInstrument* instrument, bool fromTiming, bool updateCommands = true);
  // The commands of tree_commands.cpp; TRUE when the code was one.
  bool Command(vcore::TEvent* event);
  void CutOrCopy(bool cut);
  void Paste();
  // Duplicate (command 3063): the current instrument copied where a paste
  // onto its element's parent would put it.
  void Duplicate();
  // The targets a paste onto the element gives (visual: the owner, null
  // for the invisible part; timing: the timer and case index, null for
  // the untimed part); FALSE when the element is no target.
  bool PasteTarget(CInstrumentTreeViewer* v, CInstrumentTreeElem* e, qk_vinst::CInstrument*& owner,
                   qk_vinst::CInstrument*& timer, qk::INT& caseIndex, bool& visual, bool& timing) const;
  void DeleteCurrent();
  void RefreshInformation();
  void DoubleClick(CInstrumentTreeViewer* source, vcore::TEvent* event);
  void ToggleLock(CInstrumentTreeElem* element);
  void UnlockAll();
  void Refuse(const char* first, const char* second, const char* third);
  bool hooked_ = false;
  CInstrumentTreeViewer* activeTree_ = nullptr;
  void MarkIn(CInstrumentTreeViewer* tree, CInstrumentTreeElem* element, DWORD flags);
  void RefreshMaps();
  CMarksList::TElementLookup Lookup() const;
  void TellLock(qk_vinst::CInstrument* instrument, DWORD flags, bool restoring);
  void InsertVisibility(qk_vinst::CInstrument* instrument, bool expand);
  void InsertTiming(qk_vinst::CInstrument* instrument, bool expand);
  // Where an instrument's timing element goes, its text and flags (null
  // parent: a timer or case the tree does not know).
  CInstrumentTreeElem* TimingPlacement(qk_vinst::CInstrument* instrument, std::string& text, DWORD& flags);
  // The child of a timing parent before which an instrument of the order
  // number goes (null: at the end).
  vcont::CTreeViewerTreeElem* ByOrderNumber(CInstrumentTreeElem* parent, qk_vinst::CInstrument* instrument) const;
  // A re-registered instrument's elements move to their new places.
  void ReplaceVisibility(qk_vinst::CInstrument* instrument);
  void ReplaceTiming(qk_vinst::CInstrument* instrument);
  void MakeCases(CInstrumentTreeElem* element, qk_vinst::CSelector* selector);
  CInstrumentTreeElem* ClassGroup(CInstrumentTreeViewer* tree, qk::INT classNumber);
  CInstrumentTreeElem* NewElement(CInstrumentTreeViewer* tree, CInstrumentTreeElem* parent,
                                  qk_vinst::CInstrument* instrument, const std::string& text, DWORD flags,
                                  bool expand);
  std::string ClassName(qk::INT classNumber) const;
  vgr::TIcon ClassIcon(qk::INT classNumber) const;
  TTreeSettings ownSettings_;
  bool building_ = false;
  // The panels' visibility elements and the timers' timing elements, as
  // their children look them up.
  std::map<qk_vinst::CInstrument*, CInstrumentTreeElem*> panelElements_;
  std::map<qk_vinst::CInstrument*, CInstrumentTreeElem*> timerElements_;
};

// The module's run-once initialisation.
void Init_();

}  // namespace qke_tree
