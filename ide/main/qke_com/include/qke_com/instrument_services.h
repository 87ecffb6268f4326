// The environment's instrument services (one object per main window): the
// table of instrument classes the palettes, trees and dialogs show, the
// placement rules of each class, the naming and creation of new
// instruments (optionally from the default texts of "def_inst.ini"), the
// cut list and the clipboard, and copying, pasting and deleting
// instruments. Instruments travel as application source text with fresh
// names for containers, timers and groups, so that a text pasted twice,
// or into another environment, still compiles.
//
// "def_inst.ini" (in the program directory) holds one block for each class
// with a default: a line "## " and the class name, an empty line, the
// instrument's source as the compiler writes it, and "## end_" and the
// class name. Markers are whole words, case-blind, the first occurrence
// counts; a block whose end marker stands before its start marker counts
// as missing.
//
// Ownership: the services own the class table (with its procedure lists
// and palette pages, handed back to the instrument manager), the name
// sets, the cut list's elements and the instruments of elements marked
// owning. Instruments otherwise stay the compiler's. Text views handed to
// the caller (ReadClipboard) are the caller's.
//
// Threads: the GUI thread only.
//
// Errors: reading errors of pasted text go to the window's DisplayError
// (with "Schránka: " for clipboard pastes); "def_inst.ini" problems fall
// back to the class's library without a message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qk/types.h"
#include "qk_desc/procedures.h"
#include "qke_com/elements.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_vinst {
class CInstrument;
struct TErrorRecord;
}  // namespace qk_vinst
namespace qk_pal {
class CAbstractPaletteNode;
}
namespace dv_note {
class CTextView;
}
namespace vdata {
class CDataView;
}
namespace qk_serv {
struct TInstrumentLibrary;
}

namespace qke_com {

using qk::BOOL;
using qk::DWORD;
using qk::INT;

class CcomIDE;
class CInstrumentServices;

// --- Class state bits (TInstrumentClassEntry::State) -------------------------------------
enum : DWORD {
  csProbed = 1u << 0,
  csMustBeInvisible = 1u << 1,
  csMustBeVisible = 1u << 2,
  csMustBeTimed = 1u << 3,
  csMustNotBeTimed = 1u << 4,
  csPaletteBuilt = 1u << 5,
  csPaletteKept = 1u << 6,
};
// A palette page that took longer than this (ms) to build is kept.
inline constexpr DWORD kPaletteKeepMs = 250;

// --- Bits of an instrument's OptionFlags the environment sets or reads ---------------------
inline constexpr DWORD ofTemplateInstance = 1u << 6;  // edited only for its class's defaults
inline constexpr DWORD ofMadeByIDE = 1u << 7;
inline constexpr DWORD ofCopyTop = 1u << 12;          // top instrument of a copy ("clipboard_root")
inline constexpr DWORD ofRenameA = 1u << 20;          // an ordinary instrument that takes a new name
inline constexpr DWORD ofRenameB = 1u << 21;

// --- Paste flags -------------------------------------------------------------------------------
inline constexpr DWORD pfNotice = 1u << 0;          // added to the flags of notification 4
inline constexpr DWORD pfClipboard = 1u << 1;       // names reserved, "Schránka: ", clipboard rewritten
inline constexpr DWORD pfTopA = 1u << 3;            // set for a top instrument of the copy
inline constexpr DWORD pfTopB = 1u << 4;
inline constexpr DWORD kPasteGraphics = 66;         // Paste in the graphics editor
inline constexpr DWORD kPasteTrees = 2;             // Paste in the trees
inline constexpr DWORD kPasteDuplicate = 68;        // Duplicate
inline constexpr DWORD kPasteWizard = 128;          // a wizard's instrument text

// Results of RemoveInstrument.
enum : DWORD { riDone = 0, riCancelled = 1, riSkipped = 2 };

// The description buffer and the longest name of a class.
inline constexpr DWORD kClassNameHigh = 31;
inline constexpr DWORD kClassDescriptionHigh = 127;
inline constexpr DWORD kInstrumentNameHigh = 63;

// One class of the table; an index without a class stays all zero.
struct TInstrumentClassEntry {
  qk_serv::TInstrumentLibrary* Library = nullptr;  // null: built into the core
  vgr::TIcon SmallIcon = nullptr;
  vgr::TIcon Icon = nullptr;
  char Name[kClassNameHigh + 1] = {};
  const char* Description = nullptr;
  DWORD ClassFlags = 0;
  DWORD State = 0;
  vlist::CList* Procedures = nullptr;  // of CProcedureListElem
  qk_pal::CAbstractPaletteNode* Palette = nullptr;
  vgr::TIcon GroupIcon = nullptr;
};

// Notifications 4 (an instrument pasted) and 5 (being deleted) carry the
// hub's pair (instrument, flags) (qke_com/editor_pane.h).
inline constexpr DWORD kNotifyInstrumentPasted = 4;
inline constexpr DWORD kNotifyInstrumentDeleted = 5;
inline constexpr DWORD kDeleteNoticeBefore = 0x10000;
inline constexpr DWORD kDeleteNoticeAfter = 0x20000;

// What the active editor pane answers about its selection (the pane
// base's QueryEditState): an editable selection, a container selected,
// the selection lies in the root instrument, the number selected and the
// selected instrument. Notification 110 (kNotifyEditState) carries the
// hub's record: the instrument, the caller's value and whether several are
// selected (qke_com/editor_pane.h).
struct TEditState {
  bool Edit = false;
  bool Container = false;
  bool Root = false;
  DWORD Several = 0;
  qk_vinst::CInstrument* Instrument = nullptr;
};
inline constexpr DWORD kNotifyEditState = 110;
// Asks a pane (null: the visual editor's active pane) for its edit state;
// FALSE when no pane answers.
using TEditStateQuery = std::function<bool(view::CView* pane, TEditState& state)>;

// The procedure enumerator of the services.
class CServicesProcedureEnumerator : public qk_desc::CProcedureEnumerator {
 public:
  CInstrumentServices* Services = nullptr;
  void EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                           const vdstr::TDStringA* description, void* procedure) override;
};

class CInstrumentServices : public view::CEventHandler {
 public:
  CInstrumentServices();
  ~CInstrumentServices() override;

  void SetEnvironment(CcomIDE* ide) { IDE = ide; }
  // Empties the name sets and the cut list, frees the table and the
  // enumerator.
  void Done() override;

  // --- The class table --------------------------------------------------------------------
  void BuildClassTable();
  void FreeClassTable();
  // The entry of an index, null outside the table.
  TInstrumentClassEntry* Entry(DWORD index);
  // TRUE when an instrument of the class may be placed with that timer
  // and owner; otherwise the message (cut to the buffer) and FALSE. A
  // class that cannot be probed gives FALSE with the buffer untouched.
  bool CheckPlacement(DWORD errorHigh, char* error, qk_vinst::CInstrument* instance, DWORD classIndex,
                      DWORD timerHigh, const char* timer, DWORD ownerHigh, const char* owner, bool checkTimer,
                      bool checkOwner);
  // Whether an instrument of the class of a drag record's item (an entry of
  // ClassTable) may be made with the timer and the owner named: FALSE with
  // the reason in the buffer of high + 1 characters.
  bool CheckCreateInstrument(DWORD high, char* message, const void* item, const char* timer, const char* owner);
  // The table index of an entry of ClassTable; -1 for anything else.
  INT ClassIndexOf(const void* entry) const;
  void MakeInstrumentName(qk_vinst::CInstrument* instrument, bool force, bool templ, DWORD high, char* name);
  void DescribeClassProcedures(DWORD classIndex);
  void AddProcedure(bool flag, DWORD kind, DWORD sigHigh, const char* signature, const vdstr::TDStringA* text);
  bool GetClassPalette(DWORD classIndex, const vcore::TRect& rect, qk_pal::CAbstractPaletteNode*& palette);
  void ReleaseClassPalette(DWORD classIndex);
  bool ReadDefaultInstrument(DWORD classIndex, qk_vinst::CInstrument*& instrument);
  qk_vinst::CInstrument* CreateInstrument(DWORD classIndex, bool useDefaults, bool templ);
  void SaveDefaultInstrument(qk_vinst::CInstrument* instrument);
  void MarkInstrumentViews(qk_vinst::CInstrument* instrument, bool mark);

  // --- Clipboard and cut list ------------------------------------------------------------
  bool IsPasteEmpty(bool textMode);
  dv_note::CTextView* ReadClipboard();
  void WriteClipboard(dv_note::CTextView* view);
  void ClearCutList();
  void CollectForCut(qk_vinst::CInstrument* instrument, bool clearFirst);
  void AppendToCutList(qk_vinst::CInstrument* instrument, bool top);
  bool OwnCutInstrument(qk_vinst::CInstrument* instrument);
  void ReplaceInCutList(qk_vinst::CInstrument* old, qk_vinst::CInstrument* replacement);
  // Selects the whole lines first to last; the block out (null after a
  // delete, when keep is FALSE).
  void SelectLines(dv_note::CTextView* view, DWORD first, DWORD last, bool keep, const char*& text,
                   DWORD& length);

  // --- Copying, pasting and deleting --------------------------------------------------------
  void CopyToClipboard(bool ownStep, bool ownerBackground);
  bool WriteCutListText(dv_note::CTextView* view, bool ownStep, bool ownerBackground);
  bool PasteInstruments(dv_note::CTextView* view, DWORD flags, bool keepPasted, qk_vinst::CInstrument* timer,
                        INT caseIndex, qk_vinst::CInstrument* owner, INT dx, INT dy, bool placeTimer,
                        bool placeOwner, bool acceptWindows, bool quiet, qk_vinst::CInstrument*& out,
                        qk_vinst::TErrorRecord& error);
  // A pasted or duplicated ordinary instrument whose name another of the
  // application bears takes a counter name of its own (MakeInstrumentName).
  void GiveOwnName(qk_vinst::CInstrument* instrument);
  void PasteFromClipboard(bool keepPasted, bool graphics, qk_vinst::CInstrument* timer, INT caseIndex,
                          qk_vinst::CInstrument* owner, bool placeTimer, bool placeOwner);
  // Duplicate (command 3063): the instruments copied under fresh names
  // beside the originals, or placed as PasteInstruments places them when
  // placeTimer or placeOwner is set; the cut list is left as it was.
  void DuplicateInstruments(qk_vinst::CInstrument* const* instruments, DWORD count,
                            qk_vinst::CInstrument* timer = nullptr, INT caseIndex = -1,
                            qk_vinst::CInstrument* owner = nullptr, bool placeTimer = false, bool placeOwner = false);
  void UpdateEditCommands(view::CView* pane, DWORD value);
  void UpdatePasteCommand();
  DWORD RemoveInstrument(qk_vinst::CInstrument* instrument, bool withoutQuestion);
  void DeleteInstrument(qk_vinst::CInstrument* instrument);

  // --- Fields ----------------------------------------------------------------------------
  CcomIDE* IDE = nullptr;
  TInstrumentClassEntry* ClassTable = nullptr;
  DWORD ClassCount = 0;
  CServicesProcedureEnumerator* Enumerator = nullptr;
  INT DescribedClass = -1;
  char Description[kClassDescriptionHigh + 1] = {};
  vtree::CAVLTree ContainerNames, TimerNames, GroupNames;
  vlist::CList CutList;  // of CCutListElem
  DWORD NameCounter = 1;
  // The panes' edit state (set by the editor panes; empty: no pane).
  TEditStateQuery QueryEditState;
  // The instrument whose name the status line shows (SetStatusName).
  qk_vinst::CInstrument* StatusInstrument = nullptr;

 private:
  struct TPasteContext;
  bool PlaceInstrument(TPasteContext& context, qk_vinst::CInstrument* instrument, qk_vinst::TErrorRecord& error);
  void ProbeClass(TInstrumentClassEntry& entry, qk_vinst::CInstrument* instance, DWORD classIndex, bool& ok);
  vtree::CAVLTree* NameSetOf(const qk_vinst::CInstrument* instrument);
  void SetStatusName(qk_vinst::CInstrument* instrument);
  void Announce(DWORD code, qk_vinst::CInstrument* instrument, DWORD flags);
  DWORD RemoveSubtree(qk_vinst::CInstrument* instrument);
};

// Marks (or unmarks) the instrument's view and its descendants (view
// state bit 13), skipping a view whose first flag word has bit 2 with its
// subtree; the number of visited views with state bit 10.
DWORD MarkViewTree(view::CView* view, bool mark);

// The path of "def_inst.ini" (the program directory).
std::string DefaultInstrumentsPath();

// The one DataView an instrument of the core's panel class shows: among
// its subviews the one DataView (a data container standing for the
// DataView it holds); null for another class, or with none or several.
vdata::CDataView* SingleDataViewOf(qk_vinst::CInstrument* instrument);

}  // namespace qke_com
