// The inspector window base of the development environment: the window
// that shows the properties of one instrument or a group of instruments
// (the instrument inspector panes derive from it), and the base of the
// helpers through which an instrument edits itself in the visual editor.
//
// Ownership: the inspector owns its edited list (given by SetInstruments,
// elements CEditedElem made with utilkit::StorageNew) and its enumerator;
// not the instruments, the receiver or the helper's environment.
// Threads: GUI thread only. Errors: operations answer false; the question
// before closing is a message box.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_vinst/description.h"
#include "utilkit/list.h"
#include "views/vwin.h"

namespace qk_main {
class CIDE;
}

namespace qk_vinst {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CInstrument;
struct TErrorRecord;
struct TPoint;

// The inspector's transparency: its alpha when transparency is on, and the
// commands it sends and takes.
inline constexpr BYTE kInspectorAlpha = 216;
inline constexpr BYTE kOpaqueAlpha = 255;
inline constexpr std::uint32_t cmInspectorClosed = 804;     // to the receiver when the inspector closes
inline constexpr std::uint32_t cmSettingsChanged = 4000;    // the development environment's settings changed
// Update request flags the inspector passes to the compiler.
inline constexpr DWORD kInspectorReplace = 5;
inline constexpr DWORD kInspectorInsert = 3;

// The development environment's transparency setting (0 opaque, 1
// transparent inspectors); the environment sets it.
void SetInspectorTransparency(BYTE setting);
BYTE InspectorTransparency();

// One instrument of an inspector's edited list.
class CEditedElem : public vlist::CListElem {
 public:
  CInstrument* Instrument = nullptr;
};

class CInspector;
// The shown inspector that edits the instrument, or null. GUI thread.
CInspector* InspectorEditing(CInstrument* instrument);

class CInspector : public vwin::CWindow, public IRuleReceiver, public IInstrumentInspector {
 public:
  CInspector();
  ~CInspector() override;

  CInspectorEnumerator Enumerator;
  vlist::CList* PEdited = nullptr;
  DWORD Reserved1 = 0;
  DWORD Reserved2 = 0;
  view::CEventHandler* PReceiver = nullptr;
  BYTE Alpha = kInspectorAlpha;
  BYTE CurrentAlpha = kOpaqueAlpha;  // the transparency applied last
  DWORD Value = 0;                    // stored by the compiler's ActivateInspector
  // Set while a stop accepts the changes (AcceptForStop): an apply that
  // fails shows no box, as nobody is there to answer it.
  bool Stopping = false;

  // The window's Init, then the enumerator is bound to the inspector.
  void Init(const view::TRect& rect, std::uint32_t options, const char* title, view::CView* menu,
            view::CView* toolBox, view::CView* vToolBox, view::CView* statusBar);
  // True when nothing is edited or nothing was modified; otherwise the
  // changes are accepted (ask and the out flag of Modified), or the user
  // is asked: accept (Update), reject (Discard, true) or cancel (false).
  // Changes neither accepted nor rejected stay, and the next close asks
  // about them again.
  bool CheckClose(bool ask);
  // What a stop keeps: the changes are accepted without a question (the
  // document then holds them); true when there were none or they were
  // accepted. Changes that cannot be accepted are rejected (false), so
  // that the close that follows asks nothing; no box asks or tells
  // anything meanwhile (Stopping).
  bool AcceptForStop();
  bool IsEdited(CInstrument* instrument);

  // --- Operations added to the window's, in order ---------------------------------------
  // Takes the list (freeing the previous one) and the receiver; the title
  // names the instrument, or a group.
  virtual bool SetInstruments(vlist::CList* list, view::CEventHandler* receiver);
  virtual void Notify(CInstrument* instrument, DWORD code) { (void)instrument, (void)code; }
  virtual bool Modified(bool& changed) {
    changed = false;
    return false;
  }
  virtual bool Update() { return true; }
  // Drops the changes: the inspector shows the edited instruments as they
  // are again.
  virtual void Discard() {}
  // The compile messages of the texts compiled for the inspector (the
  // compiler routes them here); the base lists none.
  void AddUpdateError(bool warning, DWORD position, DWORD textHigh, const char* text, DWORD detailHigh,
                      const char* detail) override {
    (void)warning, (void)position, (void)textHigh, (void)text, (void)detailHigh, (void)detail;
  }
  void AddUpdateErrorCode(bool warning, DWORD position, DWORD code) override { (void)warning, (void)position, (void)code; }
  virtual void SetReceiver(view::CEventHandler* receiver) { PReceiver = receiver; }
  virtual void SetDataToEdit(DWORD what, DWORD high, void* data) { (void)what, (void)high, (void)data; }
  // The compiler's update of the old instrument by the new one (replace
  // or insert); false without an old instrument.
  virtual bool UpdateInstrument(TErrorRecord& error, CInstrument* old, CInstrument* updated, bool replace,
                                CInstrument*& result);
  void Rule(qk_desc::TSyntaxToken, DWORD, DWORD, const char*, DWORD, const char*, std::uint64_t,
            qk_desc::TExclusiveAttributes, DWORD,
            const char*, view::CView*) override {}

  // --- The window's operations it overrides -------------------------------------------------
  qk::BOOL CreatePeerWindow() override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Close() override;

  // --- As the compiler's instrument inspector ------------------------------------------------
  void SetValue(DWORD value) override { Value = value; }
  void Activate(vlist::CList* instruments, view::CEventHandler* handler) override {
    SetInstruments(instruments, handler);
  }

 private:
  void ApplyTransparency();
  void FreeEdited();
  bool closing_ = false;  // Close is under way: no receiver notice, no question
};

// The base of an instrument class's in-place editing: every operation
// does nothing (Activate and the enumerations answer false).
class CInPlaceEditHelper {
 public:
  virtual ~CInPlaceEditHelper() = default;
  qk_main::CIDE* PIDE = nullptr;

  virtual void Done() {}
  virtual bool Activate(const TPoint& point, view::CView*& view) {
    (void)point;
    view = nullptr;
    return false;
  }
  virtual void Deactivate(bool flag, view::CView* view) { (void)flag, (void)view; }
  virtual void SelectInstrument(CInstrument* instrument) { (void)instrument; }
  virtual void DeselectInstrument(CInstrument* instrument) { (void)instrument; }
  virtual void DeselectAllInstruments() {}
  virtual void SetLock(CInstrument* instrument, bool on) { (void)instrument, (void)on; }
  virtual void AddInstrument(CInstrument* instrument, bool flag) { (void)instrument, (void)flag; }
  virtual void RemoveInstrument(CInstrument* instrument, bool flag) { (void)instrument, (void)flag; }
  virtual void InstrumentUpdated(CInstrument* old, CInstrument* updated) { (void)old, (void)updated; }
  virtual void NotifyInPlaceEditDone() {}
  virtual bool EnumerateSelectedInstruments(DWORD& cursor, CInstrument*& instrument) {
    (void)cursor;
    instrument = nullptr;
    return false;
  }
  virtual bool EnumerateTopLevelFriends(DWORD& cursor, view::CView*& view) {
    (void)cursor;
    view = nullptr;
    return false;
  }

  void BindIDE(qk_main::CIDE* ide) { PIDE = ide; }
  // Passes a request to the bound development environment
  // (InPlaceEditHelperProcessRequest); true when it answered 0, false
  // without one.
  bool IDEProcessRequest(DWORD request, const TPoint& point, CInstrument* instrument);
};


}  // namespace qk_vinst
