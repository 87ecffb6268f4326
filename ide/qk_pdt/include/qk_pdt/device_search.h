// The device search: a driver library that can look for the devices or
// modules connected to it exports LoadModulesTree (or LoadModulesTreeW),
// PutModulesToPar and DoneTreeData. The inspector hands the search a
// temporary copy of the PAR text, runs it on a thread of its own while a
// progress window shows the driver's texts and offers to cancel, shows
// the modules found as a tree with tick marks, lets the driver write the
// ticked ones into the copy and loads the copy back into the PAR editor.
//
// The exports and the callbacks below are the contract with drivers; every
// text crosses as its highest index and a pointer (narrow texts in code
// page 1250, wide ones in UTF-16).
//
// Threads: the driver's search function runs on the search thread and
// calls AddModule and Progress there. Those callbacks only queue their
// data under a lock and wake the GUI thread, which applies the queue in
// order to the tree, the module map and the progress window; nothing the
// GUI paints is touched from the search thread. IsModuleSelected answers
// from a snapshot of the ticks taken on the GUI thread before
// PutModulesToPar is called. The cancel event is set and closed under the
// same lock. Ownership: the search's windows, event and temporary file
// are the module's for the length of one search (the command runs
// modally, one search at a time). Errors: a copy that cannot be written or
// read back gives the error box; nothing else changes.
#pragma once
#include <cstdint>
#include <string>

#include "qk_pdt/search_abi.h"
#include "qk_pdt/value.h"
#include "utilkit/tree.h"
#include "views/vtreeview.h"
#include "views/vwin.h"

namespace vcont {
class CButton;
class CStaticText;
}  // namespace vcont
namespace vtool {
class CToolBox;
}

namespace qk_pdt {

class CConfigWindow;

// --- The inspector's side ------------------------------------------------------------------------

// The search's commands.
enum : std::uint32_t {
  cmSearchFound = 1200,     // the search thread ended with modules found
  cmSearchNotFound = 1201,  // ... without modules
  cmSearchCancel = 1202,    // the progress window's Cancel button
  cmSearchPosted = 1203,    // the search thread queued callback data
  cmSearchApply = 1101,     // the selection window's "Použít"
};

// A tree element's tick states (bits of the element's users' flags).
enum : std::uint32_t {
  tfTickable = 1u << 16,
  tfExclusive = 1u << 17,
  tfTicked = 1u << 18,
};

// The module map's entry: a module key and its tree element, ordered by
// the key as an unsigned number.
class CModuleMapEntry : public vtree::CAVLTreeElem {
 public:
  DWORD key = 0;
  vcont::CTreeViewerTreeElem* element = nullptr;
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

// The tree's pane: paints and toggles the tick marks (a press on the box,
// the space bar on the selected element).
class CDeviceTreePane : public vcont::CTreeViewerPane {
 public:
  // Sets an element's tick; ticking an exclusive element clears its
  // ticked siblings (repainted when paint).
  void SetTag(vcont::CTreeViewerTreeElem* elem, bool ticked, bool paint);
  void ReceiveEvent(vcore::TEvent* event) override;
};

class CDeviceTree : public vcont::CTreeViewer {
 public:
  void CreatePane() override;
  std::unique_ptr<vcont::CTreeViewerTreeElem> NewElement() override;
  CDeviceTreePane* TickPane() const { return static_cast<CDeviceTreePane*>(Pane); }
  // The side of the tick box before an element's text.
  static constexpr std::int32_t kTickBox = 13;
  static constexpr std::int32_t kTickGap = 4;
};

// The selection window: the tree of the modules found, with "Použít"
// (1101) and "Uzavřít" (33).
class CDeviceSelection : public vwin::CWindow {
 public:
  CDeviceTree* tree = nullptr;
  vtree::CAVLTree modules;
  vtool::CToolBox* toolBox = nullptr;
  CConfigWindow* inspector = nullptr;

  void Init(CConfigWindow* owner);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void NewRect(const vcore::TRect& rect) override;
  // AddModule's work on the GUI thread.
  void AddModule(DWORD parent, DWORD key, const std::string& name, DWORD flags);
  // The element of a key; null when the key is not in the map.
  vcont::CTreeViewerTreeElem* Find(DWORD key);
  // The ticks of every mapped module, for IsModuleSelected.
  void SnapshotTicks();
};

// The progress window: three lines of the driver's texts and Cancel; it
// starts the search thread and, when its loop ends, waits for it.
class CSearchProgress : public vwin::CWindow {
 public:
  w32::HANDLE thread = nullptr;
  DWORD threadId = 0;
  std::string lines[3];
  vcont::CStaticText* texts[3] = {};
  vcont::CButton* cancel = nullptr;
  BYTE failed = 0;
  BYTE cancelled = 0;

  // Builds the window at (x, y) and starts the search for the inspector.
  void Init(std::int32_t x, std::int32_t y, CConfigWindow* inspector);
  // Ends the window and frees its views; the thread has ended by then.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Ends with 5 when cancelled, 1201 when nothing was found, else 4.
  std::uint32_t Exec() override;
  void SetLines(const std::string& a, const std::string& b, const std::string& c);
  // Applies what the search thread queued, in order.
  void ApplyPosted();
};

// The search's module state (null outside a search).
CDeviceSelection* SearchSelection();
CSearchProgress* SearchProgress();

// The temporary copy's path for a PAR path: its extension replaced by
// "TMP" (appended when it has none).
std::string TemporaryPath(const char* parPath);

}  // namespace qk_pdt
