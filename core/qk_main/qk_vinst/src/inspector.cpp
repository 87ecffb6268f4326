// The inspector window base, the in-place edit helper base, and the
// instrument inspector as the compiler reaches it (the maker the
// development environment installs).
#include "qk_vinst/inspector.h"

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/ide.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "views/vdlg.h"

namespace qk_vinst {

namespace {

TInspectorMaker g_inspectorMaker = nullptr;
BYTE g_transparency = 0;

constexpr const char* kGroupTitle = "Skupina přístrojů"_cz;
constexpr const char* kWarningTitle = "Upozornění"_cz;
constexpr const char* kParametersChanged = "Parametry přístroje byly změněny"_cz;
constexpr const char* kAcceptChanges = "Akceptovat změny ?"_cz;
constexpr DWORD kClassNameHigh = 63;

// "class name": the instrument's class and name.
std::string InstrumentTitle(CInstrument* i) {
  // One char longer than the limit passed to GetClassName, to leave room for the terminator.
  // Without a manager it stays empty, so the title is a space followed by the name.
  char className[kClassNameHigh + 1] = "";
  if (IInstrumentManager* m = GetInstrumentManager()) m->GetClassName(i->ClassHandle, kClassNameHigh, className);
  return std::string(className) + " " + i->Name.Text;
}

}  // namespace

// Hands back the maker it replaces, so a caller can put it back later. With a null maker
// installed, MakeInstrumentInspector returns null.
TInspectorMaker SetInspectorMaker(TInspectorMaker maker) {
  const TInspectorMaker previous = g_inspectorMaker;
  g_inspectorMaker = maker;
  return previous;
}

IInstrumentInspector* MakeInstrumentInspector() { return g_inspectorMaker ? g_inspectorMaker() : nullptr; }

void SetInspectorTransparency(BYTE setting) { g_transparency = setting; }
BYTE InspectorTransparency() { return g_transparency; }

// --- CInspector ------------------------------------------------------------------------------

namespace {

// The inspectors that exist, for an instrument's end to find the one that
// edits it without its compiler (which may have ended before it).
std::vector<CInspector*>& LiveInspectors() {
  static std::vector<CInspector*> live;
  return live;
}

}  // namespace

// A hidden inspector does not count, even when its list still holds the instrument.
// CInstrument::Done closes the one found here before it releases the instrument's data.
CInspector* InspectorEditing(CInstrument* instrument) {
  for (CInspector* i : LiveInspectors())
    if (i->IsVisible() && i->IsEdited(instrument)) return i;
  return nullptr;
}

CInspector::CInspector() { LiveInspectors().push_back(this); }
CInspector::~CInspector() {
  std::erase(LiveInspectors(), this);
  FreeEdited();
}

void CInspector::Init(const view::TRect& rect, std::uint32_t options, const char* title, view::CView* menu,
                      view::CView* toolBox, view::CView* vToolBox, view::CView* statusBar) {
  vwin::CWindow::Init(rect, options, title, menu, toolBox, vToolBox, statusBar);
  Enumerator.Init(this);
}

// Both Done and the destructor come here; clearing the pointer makes the second call do nothing.
void CInspector::FreeEdited() {
  if (!PEdited) return;
  PEdited->DisposeList();
  delete PEdited;
  PEdited = nullptr;
}

// Takes over the list: it is disposed of when a different list arrives, in Done or in the
// destructor. Passing the same list again keeps it and only refreshes the receiver and title. A
// single element with an instrument gives that instrument's title; a null list, an empty one or
// several elements give the group title.
bool CInspector::SetInstruments(vlist::CList* list, view::CEventHandler* receiver) {
  if (list != PEdited) FreeEdited();
  PEdited = list;
  PReceiver = receiver;
  if (PEdited && PEdited->count == 1 && static_cast<CEditedElem*>(PEdited->first)->Instrument)
    SetWinTitle(InstrumentTitle(static_cast<CEditedElem*>(PEdited->first)->Instrument).c_str());
  else
    SetWinTitle(kGroupTitle);
  return true;
}

bool CInspector::IsEdited(CInstrument* instrument) {
  for (vlist::CListElem* e = PEdited ? PEdited->first : nullptr; e; e = e->next)
    if (static_cast<CEditedElem*>(e)->Instrument == instrument) return true;
  return false;
}

// True means the window may close. With ask set and a change reported, Update runs with no message
// box and its result decides. Otherwise the user chooses: No discards the edits and still closes,
// Cancel keeps the window open, and Yes closes only if Update succeeds.
bool CInspector::CheckClose(bool ask) {
  bool changed = false;
  if (!PEdited || !PEdited->first || !Modified(changed)) return true;
  if (ask && changed) return Update();
  std::string subject;
  if (PEdited->count == 1 && static_cast<CEditedElem*>(PEdited->first)->Instrument)
    subject = InstrumentTitle(static_cast<CEditedElem*>(PEdited->first)->Instrument);
  switch (vdlg::DoMessageBox(this, kWarningTitle, subject.c_str(), kParametersChanged, kAcceptChanges,
                             vdlg::mbYesNoCancel, vdlg::miQuestion)) {
    case vdlg::cmCancel: return false;
    case vdlg::cmNo: Discard(); return true;
    default: return Update();
  }
}

// Never shows the question itself. Stopping stays set through both Update and Discard, so
// overrides of either can tell this path from a normal close. When the update fails the edits are
// discarded and false is returned.
bool CInspector::AcceptForStop() {
  bool changed = false;
  if (!PEdited || !PEdited->first || !Modified(changed)) return true;
  Stopping = true;
  const bool applied = Update();
  if (!applied) Discard();
  Stopping = false;
  return applied;
}

bool CInspector::UpdateInstrument(TErrorRecord& error, CInstrument* old, CInstrument* updated, bool replace,
                                  CInstrument*& result) {
  result = nullptr;
  // The update goes through the old instrument's compiler; without one nothing is tried and result
  // stays null.
  if (!old || !old->PCompiler) return false;
  return old->PCompiler->UpdateInstrument(error, replace ? kInspectorReplace : kInspectorInsert, old, updated, result,
                                          0);
}

void CInspector::ApplyTransparency() { CurrentAlpha = InspectorTransparency() ? Alpha : kOpaqueAlpha; }

qk::BOOL CInspector::CreatePeerWindow() {
  const qk::BOOL made = vwin::CWindow::CreatePeerWindow();
  ApplyTransparency();
  return made;
}

void CInspector::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind & vcore::evAnyCommand) {
    // Once Close has begun, closing_ lets a further close command through without asking again. A
    // direct call of Close skips CheckClose altogether.
    if (event->Code == vcore::cmClose && !closing_ && !CheckClose(false)) {
      StopEvent(event);
      return;
    }
    if (event->Code == cmSettingsChanged) {
      ApplyTransparency();
      StopEvent(event);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CInspector::Close() {
  if (!closing_) {
    // Set before the receiver is told, so that a Close called from its handler does not send the
    // notice twice.
    closing_ = true;
    if (PReceiver) view::CEventHandler::Send(PReceiver, vcore::evCommand, cmInspectorClosed);
  }
  vwin::CWindow::Close();
}

void CInspector::Done() {
  // Must come before FreeEdited, because the compiler is reached through the first edited element.
  // Its pointer is cleared only if it still names this inspector, so another one registered since
  // is left in place.
  if (PEdited && PEdited->first)
    if (CInstrument* i = static_cast<CEditedElem*>(PEdited->first)->Instrument; i && i->PCompiler) {
      qk_comp::CCompiler* c = i->PCompiler;
      if (c->PInstrumentInspector == static_cast<IInstrumentInspector*>(this)) c->PInstrumentInspector = nullptr;
    }
  FreeEdited();
  Enumerator.Done();
  vwin::CWindow::Done();
}

// --- CInPlaceEditHelper ------------------------------------------------------------------------

bool CInPlaceEditHelper::IDEProcessRequest(DWORD request, const TPoint& point, CInstrument* instrument) {
  // The IDE answers 0 for success; without an IDE the request counts as failed.
  return PIDE != nullptr && PIDE->InPlaceEditHelperProcessRequest(this, request, point, instrument) == 0;
}

}  // namespace qk_vinst
