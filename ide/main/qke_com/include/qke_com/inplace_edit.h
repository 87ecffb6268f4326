// In-place editing (namespace qke_com): CInPlaceEditManager holds the
// helpers of the instruments that offer an in-place editor (one
// CInPlaceEditRecord a helper), runs one helper at a time over its
// instrument in the visual editor, forwards events to its editing view and
// broadcasts selection and change notifications to every helper;
// CInPlaceEditPane is the pane that feeds it with the editors'
// notifications and answers the edit-command query while a helper's
// request is served.
//
// Ownership: the manager owns its records and the helpers they hold (a
// helper ends through its Done and is freed with delete); the editing view
// is the active helper's, the container pane the window's, the instruments
// the core's. The window creates the manager and the pane and ends them.
// Threads: the GUI thread. The busy counter guards re-entrance, not
// threads: a deactivation asked for while an operation is in progress is
// queued as command kCmInPlaceDeactivate and carried out when it arrives.
// Errors: an instrument without a helper, or a helper that does not start,
// leaves the editor inactive (FALSE); a helper held already is refused.
#pragma once

#include "qk/types.h"
#include "qke_com/editor_pane.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/view.h"

namespace qk_vinst {
class CInPlaceEditHelper;
class CInstrument;
}  // namespace qk_vinst
namespace view {
class CView;
}

namespace qke_com {

using qk::DWORD;
using qk::INT;

class CcomIDE;

// The queued deactivation (its parameter: accept).
inline constexpr DWORD kCmInPlaceDeactivate = 3092;
// Broadcast kinds.
enum : DWORD {
  bkSelect = 0,         // (instrument, deselect the others first)
  bkDeselect = 1,       // (all, instrument)
  bkLock = 2,           // (instrument, on)
  bkEditDone = 3,
  bkAdd = 4,            // (instrument, flag)
  bkRemove = 5,         // (instrument, not flag)
  bkUpdated = 6,        // (old, new)
};
// The event kinds that carry a position (mouse events).
inline constexpr std::uint32_t kPositionEvents = 0xFF0;
// The text the development-time assertion gives for a helper held twice.
inline constexpr char kHelperHeldTwice[] = "PIE->PInPlaceEditHelper != PInPlaceEditHelper";

class CInPlaceEditRecord : public vlist::CListElem {
 public:
  qk_vinst::CInstrument* Instrument = nullptr;
  qk_vinst::CInPlaceEditHelper* Helper = nullptr;
};

// The window's first look at the input while an editor is active (an
// event hook of the framework, registered by Activate): the window's
// InPlaceEditInput.
class CInPlaceInputHook : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  CcomIDE* MainWindow = nullptr;
};
// The input the hook sees.
inline constexpr std::uint32_t kInPlaceHookedInput = vcore::evMouse | vcore::evKeyboard;

class CInPlaceEditManager {
 public:
  CInPlaceEditManager() = default;
  ~CInPlaceEditManager();
  CInPlaceEditManager(const CInPlaceEditManager&) = delete;
  CInPlaceEditManager& operator=(const CInPlaceEditManager&) = delete;

  DWORD Busy = 0;
  CcomIDE* MainWindow = nullptr;
  vlist::CList Helpers;  // of CInPlaceEditRecord
  vcom::CRect EditorRect;  // relative to the main window
  qk_vinst::CInPlaceEditHelper* ActiveHelper = nullptr;
  qk_vinst::CInstrument* ActiveInstrument = nullptr;
  view::CView* EditingView = nullptr;
  CEditorPane* Container = nullptr;

  // Adds the helper of an instrument that offers one; FALSE always.
  bool RegisterHelper(qk_vinst::CInstrument* instrument);
  // Holds the helper (bound to the main window); FALSE for a helper that a
  // record holds already (the development-time assertion is traced and the
  // helper refused: the caller keeps it).
  bool AddHelper(qk_vinst::CInstrument* instrument, qk_vinst::CInPlaceEditHelper* helper);
  // Ends a held helper (deactivated with accept first when it edits).
  void RemoveHelper(qk_vinst::CInPlaceEditHelper* helper);
  bool FindHelper(qk_vinst::CInstrument* instrument, qk_vinst::CInPlaceEditHelper*& helper) const;
  // Starts the instrument's helper over it in the container pane, with the
  // event that triggered it (or null); FALSE when it does not start.
  bool Activate(CEditorPane* container, qk_vinst::CInstrument* instrument, vcore::TEvent* event);
  void Deactivate(bool accept);
  bool IsActive() const { return ActiveHelper != nullptr; }
  bool GetActiveInstrument(qk_vinst::CInstrument*& instrument) const;
  // Whether a helper names the view among its top-level friend views.
  bool IsHelperView(view::CView* view) const;
  // After the edited instrument moved or changed size.
  void UpdateActiveRect();
  void Broadcast(DWORD kind, std::uintptr_t first, std::uintptr_t second);
  // Deactivates (accept) and ends every helper.
  void ReleaseAll();
  // Gives the event to the editing view (a position relative to the main
  // window becomes one in the view's coordinates).
  void ForwardEvent(vcore::TEvent* event);

 private:
  CInPlaceInputHook hook_;
  void RefreshEditorRect();
  void EndRecord(CInPlaceEditRecord* record);
};

class CInPlaceEditPane : public CEditorPane {
 public:
  void Init(const vcore::TRect& rect, CcomIDE* environment) override;
  void OnNotify6() override;
  bool OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) override;
  bool OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) override;
  void QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                      qk_vinst::CInstrument*& instrument, bool& several) override;
  // The served helper's selection, else the active one's; FALSE without
  // either.
  bool FillSelection(bool useDoubleList, vlist::CList* list, vlist::CBList* doubleList) override;
  void OnNotify3(std::uintptr_t first, std::uintptr_t second) override;
  void OnNotify103(std::uintptr_t first, std::uintptr_t second) override;
  void OnNotify108(bool second, std::uintptr_t first, std::uintptr_t secondWord) override;

  // Around each request of a helper: a helper raises the manager's busy
  // counter and is remembered; null lowers it and forgets it.
  void SetServedHelper(qk_vinst::CInPlaceEditHelper* helper);

  CInPlaceEditManager* Manager = nullptr;
  qk_vinst::CInPlaceEditHelper* Served = nullptr;
  qk_vinst::CInstrument* Queried = nullptr;
};

// Code 4's flag: only the helper is registered; and code 5's: the removal
// is not final.
inline constexpr DWORD kAddedHelperOnly = kAddedBuilding;
inline constexpr DWORD kRemovedKept = 1u << 16;
// Code 103's flags: the helpers are told, deselect rather than select,
// one instrument rather than all, the edit commands are asked.
inline constexpr DWORD kSelectToHelpers = 1u << 19;
inline constexpr DWORD kSelectDeselect = 1u << 1;
inline constexpr DWORD kSelectOne = 1u << 0;
inline constexpr DWORD kSelectQueryEdit = 1u << 9;
// Code 108's lock of an instrument (flags & 3).
inline constexpr DWORD kLockMask = 3;
inline constexpr DWORD kLockOn = 2;

// The requests a helper makes (InPlaceEditHelperProcessRequest's bits).
enum : DWORD {
  irSelect = 1u << 0,
  irSelectReset = 1u << 1,
  irSelectNone = 1u << 2,
  irObjectCommand = 1u << 3,
  irObjectMenu = 1u << 4,
  irModified = 1u << 5,
  irEnd = 1u << 6,
};
// A helper's object command without a point: this far into the pane, for
// no instrument (kind okNoInstrument), one or several, on an object.
inline constexpr INT kObjectCommandOffset = 10;
inline constexpr DWORD okNoInstrument = 6;
inline constexpr DWORD skObject = 7;
// The selection records of a helper's request (code 103's flags).
inline constexpr DWORD kHelperSelection = 0x650201;
inline constexpr DWORD kHelperNoSelection = 0x650200;

}  // namespace qke_com
