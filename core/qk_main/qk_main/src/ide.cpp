// The development environment's base behaviour: compile errors and their
// box, the system source buffers, the registered text views, the progress
// bar through the bar graph manager and the coloured identifiers.
#include "qk_main/ide.h"

#include <string>

#include "dv_note/textengine.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_expr/tree.h"
#include "qk_main/core.h"
#include "qk_main/ide_text_view.h"
#include "qk_main/project_manager.h"
#include "qk_main/run_window.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdlg.h"

namespace qk_main {

using namespace qk::literals;

namespace {

// Reports compile errors, hands out source buffers by id, keeps a list of open text views, drives
// a progress bar and fills the table of coloured words. Buffers and the bar manager are created on
// demand and owned here, while the views are only listed, never deleted. One listed view can be
// the main one; the project manager holds a second pointer to it, which is set and cleared
// together with the one here. Views point into the shared TextData, so they are detached before
// its word table is ended and refreshed after it is rebuilt.
const char* const kCompileErrorCaption = "Chyba překladu"_cz;
const char* const kObjectPrefix = "Objekt: ";

// Takes the pointer by reference so that it is null afterwards: a second call on the same buffer
// returns at once, which lets both Done and the destructor free the buffers.
template <class T>
void EndAndFree(T*& buffer) {
  if (buffer == nullptr) return;
  buffer->Done();
  delete buffer;
  buffer = nullptr;
}

}  // namespace

CIDE::CIDE() { Options |= ofIDEWindow; }

CIDE::~CIDE() {
  delete BarGraphManager;
  FreeBuffers();
  ForgetAllTextViews();
}

void CIDE::FreeBuffers() {
  EndAndFree(LinkBuffer);
  EndAndFree(EnvironmentBuffer);
  EndAndFree(RWBuffer);
  EndAndFree(TextBuffer);
}

// Empties the list from the front until GetFirst finds nothing. The view pointer is read out
// before its entry is freed, and the entry is gone before the view is told to leave.
void CIDE::ForgetAllTextViews() {
  vlist::CListElem* e = nullptr;
  while (TextViews.GetFirst(e)) {
    view::CView* view = static_cast<qk_comp::CViewListElem*>(e)->View;
    TextViews.Remove();
    rtbase::StorageFree(e);
    // A view still registered outlives the environment (it forgets itself
    // at its end): it must not reach the environment or its text data.
    if (auto* text = dynamic_cast<CIDETextView*>(view); text != nullptr && text->Environment == this)
      text->LeaveEnvironment();
  }
  // The project manager's pointer is cleared only if it still names this environment's main view;
  // one that was set to another view stays.
  if (MainTextView != nullptr && PProjectManager != nullptr && PProjectManager->MainTextView == MainTextView)
    PProjectManager->MainTextView = nullptr;
  MainTextView = nullptr;
}

void CIDE::Done() {
  delete BarGraphManager;
  BarGraphManager = nullptr;
  FreeBuffers();
  ForgetAllTextViews();
  vwin::CWindow::Done();
}

// --- Compile errors ---------------------------------------------------------------------------------

void CIDE::DisplayError(const qk_vinst::TErrorRecord& record, bool withObject) {
  vcore::TEvent pending;
  // Takes out and drops whatever events are already waiting, so that input queued before the error
  // does not reach the message box.
  while (vcore::PeekEventQueue(pending)) {
  }
  // Without withObject the name is the whole line as it stands; with it the name gets the prefix,
  // so a record named "pump" gives "Objekt: pump". An empty name leaves the line empty rather than
  // showing a bare prefix.
  std::string objectLine;
  if (!withObject)
    objectLine = record.Name;
  else if (record.Name[0] != 0)
    objectLine = std::string(kObjectPrefix) + record.Name;
  vdlg::DoMessageBox(this, kCompileErrorCaption, objectLine.c_str(), record.Message, nullptr, vdlg::mbOK,
                     vdlg::miStop);
}

// The list entry and the message box are independent: listIt decides the first and QuietOnRunError
// the second, so a quiet run can still list its errors. A position of -1 in the entry stands for
// an error without a line.
void CIDE::CompileError(CProjectElement* element, const qk_vinst::TErrorRecord& record, bool withLine,
                        bool withObject, bool listIt) {
  if (listIt) {
    AddCompileWarningInternal(!withObject, 0, element, withLine ? record.SourcePosition : -1, 0, kCompileObjectSeparator,
                              qk_vinst::kErrorTextHigh, record.Name, kCompileErrorSeparator, qk_vinst::kErrorTextHigh,
                              record.Message);
  }
  if (QuietOnRunError == 0) DisplayError(record, withObject);
}

// --- Source buffers ----------------------------------------------------------------------------------

bool CIDE::GetSystemSourceBuffer(DWORD id, qk_expr::CSourceTextBuffer*& buffer) {
  buffer = nullptr;
  switch (id) {
    case sbLink:
      if (LinkBuffer == nullptr) LinkBuffer = new qk_comp::CLinkBuffer;
      buffer = LinkBuffer;
      break;
    case sbText:
      if (TextBuffer == nullptr) TextBuffer = new qk_comp::CTextBuffer;
      buffer = TextBuffer;
      break;
    case sbMainText:
      if (TextBuffer == nullptr) TextBuffer = new qk_comp::CTextBuffer;
      // Initialised again on each request because the main view may have changed since the last
      // one. The cast gives null when there is no main view or it is no text engine. sbText shares
      // this object, so it sees the text set here.
      TextBuffer->Init(dynamic_cast<dv_note::CTextEngine*>(MainTextView));
      buffer = TextBuffer;
      break;
    // Not created on demand, unlike its neighbours: while no environment buffer exists the request
    // returns false.
    case sbEnvironment: buffer = EnvironmentBuffer; break;
    case sbReadWrite:
      if (RWBuffer == nullptr) {
        RWBuffer = new qk_comp::CRWBuffer;
        // Runs only at creation, so later requests get the buffer with the state it has reached.
        RWBuffer->Init(0);
      }
      buffer = RWBuffer;
      break;
    default: qk_expr::AssertionFailed("FALSE"); break;
  }
  return buffer != nullptr;
}

// --- Base operations that do nothing ------------------------------------------------------------

void CIDE::NotifyEvent(DWORD, DWORD, std::uintptr_t, DWORD) {}

// The buffer is nulled as well as the failure code returned, so a caller that tests only the
// pointer also sees that nothing was loaded.
DWORD CIDE::LoadModule(CProjectElement*, CProjectElement*, qk_expr::CSourceTextBuffer*& buffer) {
  buffer = nullptr;
  return kLoadModuleUnavailable;
}

void CIDE::AddCompileWarningInternal(bool, DWORD, CProjectElement*, INT, INT, const char*, DWORD, const char*,
                                     const char*, DWORD, const char*) {}
void CIDE::DoReferenceHelp(bool, DWORD, DWORD, DWORD, const char*, bool) {}
bool CIDE::QueryIDESettings(DWORD, void*, DWORD& length) {
  (void)length;
  return false;
}
DWORD CIDE::InPlaceEditHelperProcessRequest(qk_vinst::CInPlaceEditHelper*, DWORD, const qk_vinst::TPoint&,
                                            qk_vinst::CInstrument*) {
  return kRequestNotImplemented;
}
bool CIDE::ProcessWizardRequest(TWizardRequestData*) { return false; }
void CIDE::ReleaseComponents() {}
void CIDE::ComponentsPrepared() {}

// The order matters: the old components are let go before the new ones are announced as ready.
void CIDE::UpdateComponentsDependentData() {
  ReleaseComponents();
  ComponentsPrepared();
}

// --- Text views ------------------------------------------------------------------------------------

bool CIDE::IsTextViewRegistered(view::CView* view) {
  vlist::CListElem* e = nullptr;
  for (bool ok = TextViews.GetFirst(e); ok; ok = TextViews.GetNext(e))
    if (static_cast<qk_comp::CViewListElem*>(e)->View == view) return true;
  return false;
}

// A view is listed once however often it is registered, but a repeated call can still make it the
// main view. The first main view keeps its place: if A and then B register as main, A stays until
// it is forgotten, and B must register again to take over.
void CIDE::RegisterTextView(view::CView* view, bool main) {
  if (view == nullptr) return;
  if (!IsTextViewRegistered(view)) {
    auto* entry = utilkit::StorageNew<qk_comp::CViewListElem>();
    entry->View = view;
    TextViews.Append(entry);
  }
  if (main && MainTextView == nullptr) {
    MainTextView = view;
    if (PProjectManager != nullptr) PProjectManager->MainTextView = view;
  }
}

void CIDE::ForgetTextView(view::CView* view) {
  vlist::CListElem* e = nullptr;
  for (bool ok = TextViews.GetFirst(e); ok; ok = TextViews.GetNext(e)) {
    if (static_cast<qk_comp::CViewListElem*>(e)->View != view) continue;
    // Removes the entry the walk stands on. The walk has to stop here, since the entry it would
    // continue from is freed; one pass is enough because a view is listed only once.
    TextViews.Remove();
    rtbase::StorageFree(e);
    break;
  }
  // The reference must not outlive the view.
  if (view != nullptr && view == MainTextView) {
    if (PProjectManager != nullptr && PProjectManager->MainTextView == view) PProjectManager->MainTextView = nullptr;
    // The buffer may have been initialised on this view by an sbMainText request, so it is ended
    // before the view goes away.
    if (TextBuffer != nullptr) TextBuffer->Done();
    MainTextView = nullptr;
  }
}

// --- Progress bar ------------------------------------------------------------------------------------

void CIDE::CreateBarGraphManager() {
  if (BarGraphManager == nullptr) BarGraphManager = new CAbstractBarGraphManager;
}

// Like the other bar calls, creates the manager if none exists yet, so callers need no fixed first
// call.
void CIDE::SetIDEBarMode(DWORD mode) {
  if (BarGraphManager == nullptr) CreateBarGraphManager();
  if (BarGraphManager != nullptr) BarGraphManager->SetBarMode(mode);
}

void CIDE::IDEBarInit(DWORD total, DWORD titleHigh, const char* title, DWORD textHigh, const char* text,
                      DWORD totalHigh, const char* totalText) {
  if (BarGraphManager == nullptr) CreateBarGraphManager();
  // The total comes first in this method's parameters but last in the manager's.
  if (BarGraphManager != nullptr) BarGraphManager->BarInit(titleHigh, title, textHigh, text, totalHigh, totalText, total);
}

void CIDE::IDEBarUpdate(DWORD position) {
  if (BarGraphManager == nullptr) CreateBarGraphManager();
  if (BarGraphManager != nullptr) BarGraphManager->BarUpdate(position);
}

void CIDE::IDEBarDone() {
  if (BarGraphManager == nullptr) CreateBarGraphManager();
  if (BarGraphManager != nullptr) BarGraphManager->BarDone();
}

// --- Coloured identifiers ----------------------------------------------------------------------------

void CIDE::InitColoredIds(DWORD high, const char* path) {
  TextData.ColoredIds.Done();
  TextData.ColoredIds.AppendInternalKeywords();
  if (path != nullptr) TextData.ColoredIds.AppendFromTextFile(high, path);
  if (PInstrumentManager != nullptr) {
    CColoredIdClassesEnumerator enumerator(this);
    PInstrumentManager->DescribeClasses(kColoredIdClasses, enumerator);
  }
  // The buffer moved: the views that point into it take it again.
  vlist::CListElem* e = nullptr;
  for (bool ok = TextViews.GetFirst(e); ok; ok = TextViews.GetNext(e)) {
    // Entries that are not CIDETextView give null here and are passed over, as are views that use
    // other text data.
    auto* text = dynamic_cast<CIDETextView*>(static_cast<qk_comp::CViewListElem*>(e)->View);
    if (text != nullptr && text->TextData == &TextData) text->SetTextData(&TextData);
  }
}

void CIDE::DoneTextData() {
  // Views go first, because they still point into the identifiers that are ended next.
  ForgetAllTextViews();
  TextData.ColoredIds.Done();
}

// Adds two words for each class, the name itself and the name behind kEndPrefix, so that both are
// coloured. A class without a name is skipped.
void CColoredIdClassesEnumerator::Class(DWORD, DWORD nameHigh, const char* name, vgr::TIcon, vgr::TIcon, DWORD,
                                        DWORD, const char*, DWORD, const char*, vgr::TIcon, vgr::TIcon) {
  if (IDE == nullptr || name == nullptr) return;
  // At most kColoredClassHigh characters and always a terminator.
  char word[kColoredClassHigh + 1] = {};
  rtbase::StrAssign(kColoredClassHigh - 1, word, nameHigh, name);
  IDE->TextData.ColoredIds.AddId(kColoredClassHigh - 1, word, 0);
  // Overwrites the array with the prefix; the name is then appended to it.
  rtbase::StrAssign(kColoredClassHigh - 1, word, sizeof kEndPrefix - 1, kEndPrefix);
  rtbase::StrAppend(kColoredClassHigh - 1, word, nameHigh, name);
  IDE->TextData.ColoredIds.AddId(kColoredClassHigh - 1, word, 0);
}

// --- Help ----------------------------------------------------------------------------------------------

void DoInstrRefHelp(DWORD) {}
void DoInstrQCLHelp(DWORD) {}
void DoDriverRefHelp(DWORD, const char*) {}

}  // namespace qk_main
