// The requests to the development environment (qk_wiz/requests.h) and the
// text-navigation and placement functions with fixed results.
#include "qk_wiz/requests.h"

#include <cstring>

#include "qk_err/record.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_wiz/texts.h"
#include "rtbase/str.h"

namespace qk_wiz {

namespace {

using qk_main::TWizardRequestData;

// A cleared record for a code.
TWizardRequestData Record(qk_main::TWizardRequestCode code) {
  TWizardRequestData r{};
  r.Code = code;
  return r;
}

// Hands the record to the environment; FALSE when nobody handles it.
bool Send(TWizardRequestData& r) { return qk_main::PIDE != nullptr && qk_main::PIDE->ProcessWizardRequest(&r); }

// A caller's string (highest index and characters) into a record field.
template <std::size_t N>
void Put(char (&field)[N], DWORD high, const char* text) {
  rtbase::StrAssign(DWORD(N - 1), field, text != nullptr ? high : 0, text != nullptr ? text : "");
}

// A record field into a caller's string.
template <std::size_t N>
void Get(DWORD high, char* out, const char (&field)[N]) {
  if (out != nullptr) rtbase::StrAssign(high, out, DWORD(N - 1), field);
}

void FillNames(qk_main::TWizardInstrumentNames& n, DWORD classHigh, const char* className, DWORD nameHigh,
               const char* name, DWORD ownerHigh, const char* owner, DWORD timerHigh, const char* timer) {
  Put(n.ClassName, classHigh, className);
  Put(n.Name, nameHigh, name);
  Put(n.Owner, ownerHigh, owner);
  Put(n.Timer, timerHigh, timer);
  n.OwnerGiven = 1;
  n.TimerGiven = 1;
}

BOOLEAN PathRequest(qk_main::TWizardRequestCode code, char* path) {
  TWizardRequestData r = Record(code);
  const bool handled = Send(r);
  if (path != nullptr) {
    if (handled)
      Get(qk_main::kWizardPathHigh, path, r.Data.Path.Path);
    else
      path[0] = 0;
  }
  return handled ? 1 : 0;
}

DWORD InstrumentRequest(qk_main::TWizardRequestCode code, qk_vinst::CInstrument* instrument) {
  TWizardRequestData r = Record(code);
  r.Data.Instrument.Instrument = instrument;
  return Send(r) ? r.Data.Instrument.Result : kRequestNotHandled;
}

}  // namespace

BOOLEAN IDEInGraphicalMode() {
  TWizardRequestData r = Record(qk_main::wrIDEInGraphicalMode);
  return Send(r) ? r.Data.GraphicalMode.GraphicalMode : 0;
}

BOOLEAN GetCurrentCompiler(qk_comp::CCompiler** compiler) {
  TWizardRequestData r = Record(qk_main::wrGetCurrentCompiler);
  const bool handled = Send(r);
  if (compiler != nullptr) *compiler = handled ? r.Data.CurrentCompiler.Compiler : nullptr;
  return handled ? 1 : 0;
}

BOOLEAN GetCurrentFilePath(char* path) { return PathRequest(qk_main::wrGetCurrentFilePath, path); }

BOOLEAN GetLastDirectory(char* path) { return PathRequest(qk_main::wrGetLastDirectory, path); }

void SetUserBarGraphManager(qk_main::CAbstractBarGraphManager* manager) {
  TWizardRequestData r = Record(qk_main::wrSetUserBarGraphManager);
  r.Data.BarGraph.Manager = manager;
  Send(r);
}

void ResetUserBarGraphManager() {
  TWizardRequestData r = Record(qk_main::wrResetUserBarGraphManager);
  Send(r);
}

void FileWasCreated(DWORD high, const char* path, DWORD kind) {
  constexpr DWORD kApplicationFile = 1;
  if (kind != kApplicationFile) return;
  TWizardRequestData r = Record(qk_main::wrFileWasCreated);
  Put(r.Data.FileCreated.Path, high, path);
  r.Data.FileCreated.Flag = 0;
  Send(r);
}

void SetPTextView(void* view, BOOLEAN flag) {
  TWizardRequestData r = Record(qk_main::wrSetPTextView);
  r.Data.TextView.TextView = view;
  r.Data.TextView.Flag = flag;
  Send(r);
}

BOOLEAN CheckCreateInstrument(DWORD errHigh, char* err, DWORD classHigh, const char* className, DWORD nameHigh,
                              const char* name, DWORD ownerHigh, const char* owner, DWORD timerHigh,
                              const char* timer) {
  TWizardRequestData r = Record(qk_main::wrCheckCreateInstrument);
  FillNames(r.Data.CheckCreate.Names, classHigh, className, nameHigh, name, ownerHigh, owner, timerHigh, timer);
  if (!Send(r)) {
    if (err != nullptr)
      rtbase::StrAssign(errHigh, err, qk_err::High(qk_wiz_::_InternalError01), qk_wiz_::_InternalError01);
    return 0;
  }
  if (!r.Data.CheckCreate.Result) Get(errHigh, err, r.Data.CheckCreate.Message);
  return r.Data.CheckCreate.Result;
}

BOOLEAN CreateInstrument(DWORD errHigh, char* err, DWORD classHigh, const char* className, DWORD nameHigh,
                         const char* name, DWORD ownerHigh, const char* owner, DWORD timerHigh, const char* timer,
                         vcom::TPoint position, BOOLEAN openInspector, qk_pal::CAbstractPaletteNode* paletteNode) {
  TWizardRequestData r = Record(qk_main::wrCreateInstrument);
  FillNames(r.Data.Create.Names, classHigh, className, nameHigh, name, ownerHigh, owner, timerHigh, timer);
  r.Data.Create.Position = position;
  r.Data.Create.PaletteNode = paletteNode;
  r.Data.Create.OpenInspector = openInspector;
  if (Send(r)) return 1;
  Get(errHigh, err, r.Data.Create.ErrorText);
  return 0;
}

BOOLEAN CreateInstrumentFromText(qk_vinst::TErrorRecord* err, void** instrument, void* text) {
  TWizardRequestData r = Record(qk_main::wrCreateInstrumentFromText);
  r.Data.FromText.Text = text;
  const bool handled = Send(r);
  if (handled) {
    if (instrument != nullptr) *instrument = r.Data.FromText.Instrument;
  } else if (err != nullptr) {
    *err = r.Data.FromText.Error;
  }
  return handled ? 1 : 0;
}

DWORD DeleteInstrument(qk_vinst::CInstrument* instrument) {
  return InstrumentRequest(qk_main::wrDeleteInstrument, instrument);
}

DWORD InsertInstrument(qk_vinst::CInstrument* instrument) {
  return InstrumentRequest(qk_main::wrInsertInstrument, instrument);
}

BOOLEAN LoadAndCompileLibrary(DWORD high, const char* path, qk_vinst::TErrorRecord* err,
                              qk_comp::CCompiler** compiler, dv_note::CTextView** view) {
  TWizardRequestData r = Record(qk_main::wrLoadAndCompileLibrary);
  Put(r.Data.LoadLibrary.Path, high, path);
  const bool handled = Send(r);
  if (handled) {
    if (compiler != nullptr) *compiler = r.Data.LoadLibrary.Compiler;
    if (view != nullptr) *view = r.Data.LoadLibrary.TextView;
  } else if (err != nullptr) {
    *err = r.Data.LoadLibrary.Error;
  }
  return handled ? 1 : 0;
}

BOOLEAN MergeLibrary(qk_comp::CCompiler* compiler, DWORD nameHigh, const char* name, DWORD textHigh,
                     const char* text, BOOLEAN flag1, BOOLEAN flag2, vcom::TPoint position,
                     qk_vinst::TErrorRecord* err) {
  TWizardRequestData r = Record(qk_main::wrMergeLibrary);
  r.Data.Merge.Compiler = compiler;
  Put(r.Data.Merge.Name, nameHigh, name);
  Put(r.Data.Merge.Text, textHigh, text);
  r.Data.Merge.Flag1 = flag1;
  r.Data.Merge.Flag2 = flag2;
  r.Data.Merge.Position = position;
  const bool handled = Send(r);
  if (!handled && err != nullptr) *err = r.Data.Merge.Error;
  return handled ? 1 : 0;
}

void DataStructuresChanged() {
  TWizardRequestData r = Record(qk_main::wrDataStructuresChanged);
  Send(r);
}

// --- Fixed results ---------------------------------------------------------------------------

DWORD GetActualLineNumber() { return kNoLine; }
void GoToBeginText() {}
void GoToEndText() {}
BOOLEAN FindString(DWORD, const char*) { return 0; }
BOOLEAN GoToLine(DWORD) { return 0; }
BOOLEAN GoToBlock(DWORD, const char*, BOOLEAN) { return 0; }
void DeleteLine(DWORD, const char*) {}
void InsertLine(DWORD, const char*) {}
void* GetInstrumentPointer(DWORD, const char*, DWORD, const char*) { return nullptr; }
BOOLEAN RegisterInstrumentToOwner(void*, DWORD, const char*) { return 0; }
BOOLEAN RegisterInstrumentToTimer(void*, DWORD, const char*) { return 0; }
void SetInstrumentPosition(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

}  // namespace qk_wiz
