// The signal generator library's exports: the driver contract as the
// kernel binds it by name (narrow text, no wide forms), over the library's
// table of instance numbers; the library's icons; and the run-once
// initialiser of the modules it uses.
//
// Every export that takes an instance number does nothing, or answers
// FALSE, when the number finds no driver object.
#include <cstring>

#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "rtbase/str.h"
#include "simdrv/signal_generator.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vstock.h"
#include "w32/resource.h"

#define SIMDRV_EXPORT extern "C" __attribute__((visibility("default")))

using qk::BOOL;
using qk::DWORD;
using qk_def::TUTCStamp;
using qk_def::TValue;
using simdrv::CSignalGenerator;

namespace simdrv {

namespace {

// The library's icon resources.
constexpr std::uint32_t kAboutIconId = 1000, kWindowIconId = 1001;

// The two icons, made from the library's resources on first use and freed
// when the library unloads.
struct TLibraryIcons {
  vgr::TIcon About = nullptr;
  vgr::TIcon Window = nullptr;
  TLibraryIcons() {
    void* self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&AboutIcon));
    About = vgr::InitResIconNum(self, kAboutIconId);
    Window = vgr::InitResIconNum(self, kWindowIconId);
  }
  ~TLibraryIcons() {
    vgr::DoneIcon(About);
    vgr::DoneIcon(Window);
  }
};

TLibraryIcons& LibraryIcons() {
  static TLibraryIcons icons;
  return icons;
}

}  // namespace

qk_drv::TInstanceTable<CSignalGenerator>& Instances() {
  static qk_drv::TInstanceTable<CSignalGenerator> table;
  return table;
}

vgr::TIcon AboutIcon() { return LibraryIcons().About; }
vgr::TIcon WindowIcon() { return LibraryIcons().Window; }

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  qk_main::Init_();
  vdlg::Init_();
  vstock::Init_();
}

}  // namespace simdrv

namespace {

CSignalGenerator* Find(DWORD instance) { return simdrv::Instances().Find(instance); }

}  // namespace

// --- Component information ------------------------------------------------------------------

SIMDRV_EXPORT DWORD Version() { return simdrv::kVersion; }

SIMDRV_EXPORT BOOL Check(DWORD high, char* message, DWORD, DWORD, DWORD, DWORD interfaceMajor, DWORD) {
  if (interfaceMajor == simdrv::kInterfaceMajor) return 1;
  if (message != nullptr)
    rtbase::StrAssign(high, message, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

SIMDRV_EXPORT void GetDriverInfo(DWORD high, char* text) {
  if (text != nullptr) rtbase::StrAssign(high, text, DWORD(std::strlen(simdrv::DriverInfo())), simdrv::DriverInfo());
}

// --- Life ------------------------------------------------------------------------------------

SIMDRV_EXPORT DWORD MakeDriver() {
  simdrv::Init_();
  auto* generator = new CSignalGenerator;
  generator->Instance = simdrv::Instances().Add(generator);
  if (generator->Instance != 0) return generator->Instance;
  delete generator;
  return 0;
}

// Done destroyed the object and released its number already.
SIMDRV_EXPORT void DisposeDriver(DWORD) {}

SIMDRV_EXPORT BOOL Init(DWORD instance, DWORD fileHigh, const char* file, DWORD messageHigh, char* message,
                        DWORD accessLevel, BOOL, DWORD context, qk_drv::TDriverCallback callback) {
  CSignalGenerator* generator = Find(instance);
  return generator != nullptr ? generator->Start(fileHigh, file, messageHigh, message, accessLevel, context, callback)
                              : 0;
}

SIMDRV_EXPORT void Done(DWORD instance) {
  if (CSignalGenerator* generator = Find(instance)) generator->Done();
}

// --- Request cycle ---------------------------------------------------------------------------

SIMDRV_EXPORT BOOL BufferInfo(DWORD, DWORD, qk::BYTE, DWORD) { return 0; }
SIMDRV_EXPORT void SetBufferAddr(DWORD, DWORD, void*) {}
SIMDRV_EXPORT void InputRequest(DWORD, DWORD) {}
SIMDRV_EXPORT void InputRequestCompleted(DWORD) {}
SIMDRV_EXPORT void OutputRequestCompleted(DWORD) {}

// Input and output are complete at once and never fail.
SIMDRV_EXPORT BOOL InputFinalized(DWORD instance, DWORD, DWORD* status) {
  if (Find(instance) == nullptr || status == nullptr) return 0;
  *status = 0;
  return 1;
}
SIMDRV_EXPORT BOOL OutputFinalized(DWORD instance, DWORD, DWORD* status) {
  if (Find(instance) == nullptr || status == nullptr) return 0;
  *status = 0;
  return 1;
}

SIMDRV_EXPORT void GetInput2(DWORD instance, DWORD channel, TValue* value, DWORD* status, TUTCStamp* stamp) {
  if (CSignalGenerator* generator = Find(instance)) generator->GetInput(channel, value, status, stamp);
}

SIMDRV_EXPORT void GetInput(DWORD instance, DWORD channel, TValue* value) {
  if (CSignalGenerator* generator = Find(instance)) generator->GetInput(channel, value, nullptr, nullptr);
}

SIMDRV_EXPORT void OutputRequest2(DWORD instance, DWORD channel, TValue value, DWORD, const TUTCStamp*) {
  if (CSignalGenerator* generator = Find(instance)) generator->Output(channel, value);
}

SIMDRV_EXPORT void OutputRequest(DWORD instance, DWORD channel, TValue value) {
  if (CSignalGenerator* generator = Find(instance)) generator->Output(channel, value);
}

SIMDRV_EXPORT void DriverProc(DWORD instance, DWORD command, DWORD p1, DWORD p2, DWORD p3, DWORD p4) {
  if (CSignalGenerator* generator = Find(instance)) generator->Command(command, p1, p2, p3, p4);
}

// The procedure's name, its parameter (not looked at) and its result.
SIMDRV_EXPORT void QueryProc3(DWORD instance, TValue name, TValue, TValue* result) {
  if (CSignalGenerator* generator = Find(instance)) generator->Query(name, result);
}
