// A device driver built outside the system, as a plant's engineer writes
// one: it links only the driver API library and the driver support
// library and speaks the driver contract with plain exports. It serves
// three real input channels:
//   1  the CRC (0xA001) of its parameter file, found through the
//      application's redirection;
//   2  the byte of port kPort of the port device;
//   3  the ticks of its timer (every kTickMs milliseconds).
// Every input request is finished at once through the core's callback.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "qk_dapi/qk_dapi.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"

#define OD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using TCallback = DWORD (*)(DWORD driverObject, DWORD code, void* pointer);

// The driver contract's numbers this driver uses.
constexpr DWORD kVersion = 0x40002;
constexpr DWORD kInterfaceMajor = 4;
constexpr DWORD kInputFinalized = 0;
constexpr DWORD kOutputFinalized = 1;
constexpr DWORD kPort = 0x40;
constexpr DWORD kTickMs = 50;
enum : DWORD { chCrc = 1, chPort = 2, chTicks = 3 };

struct TDriver {
  bool Used = false;
  DWORD Object = 0;
  TCallback Callback = nullptr;
  DWORD Crc = 0;
  std::atomic<DWORD> Ticks{0};
  TDriverTimer Timer = nullptr;
};
TDriver g_driver;  // one instance

void Put(DWORD high, char* dst, const char* text) {
  DWORD i = 0;
  for (; text[i] != 0 && i < high; ++i) dst[i] = text[i];
  dst[i] = 0;
}

bool Get(DWORD instance) { return instance == 1 && g_driver.Used; }

}  // namespace

OD_EXPORT void GetDriverInfo(DWORD high, char* buffer) { Put(high, buffer, "Outside test driver"); }
OD_EXPORT DWORD Version() { return kVersion; }
OD_EXPORT BOOL Check(DWORD high, char* error, DWORD, DWORD, DWORD, DWORD interfaceMajor, DWORD) {
  if (interfaceMajor == kInterfaceMajor) return 1;
  Put(high, error, "interface");
  return 0;
}

OD_EXPORT DWORD MakeDriver() {
  if (g_driver.Used) return 0;
  g_driver.Used = true;
  return 1;
}

OD_EXPORT void DisposeDriver(DWORD instance) {
  if (Get(instance)) g_driver.Used = false;
}

OD_EXPORT BOOL Init(DWORD instance, DWORD fileHigh, const char* file, DWORD errHigh, char* error, DWORD, BOOL,
                    DWORD object, TCallback callback) {
  if (!Get(instance)) return 0;
  g_driver.Object = object;
  g_driver.Callback = callback;
  qk_dapi::Init_();
  qk_dapi::Init();
  // The parameter file's bytes, through the application's redirection.
  char path[qk_dapi::kPathHigh + 1] = "";
  if (!qk_dapi::FindPath(object, fileHigh, file, qk_dapi::kPathHigh, path)) {
    Put(errHigh, error, "parameter file not found");
    return 0;
  }
  // The redirection writes Windows separators; this platform opens "/".
  for (char* c = path; *c != 0; ++c)
    if (*c == '\\') *c = '/';
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  g_driver.Crc = qk_dapi::GetCRC_A001(0, bytes.data(), DWORD(bytes.size()));
  qk_dapi::AddLogMessage(qk_dapi::lmMessage, false, 255, "outside driver: ready");
  return 1;
}

OD_EXPORT void Run(DWORD instance) {
  if (!Get(instance) || g_driver.Timer) return;
  g_driver.Timer = CreateDriverTimer(
      &g_driver, [](void* user, TDriverTimer) { ++static_cast<TDriver*>(user)->Ticks; }, kTickMs);
}

OD_EXPORT void Stop(DWORD instance) {
  if (!Get(instance)) return;
  DestroyDriverTimer(g_driver.Timer);
  g_driver.Timer = nullptr;
}

OD_EXPORT void Done(DWORD instance) {
  if (!Get(instance)) return;
  DestroyDriverTimer(g_driver.Timer);
  g_driver.Timer = nullptr;
  qk_dapi::Done();
}

OD_EXPORT void InputRequestStart(DWORD) {}
OD_EXPORT void InputRequest(DWORD, DWORD) {}
OD_EXPORT void InputRequestCompleted(DWORD instance) {
  if (Get(instance) && g_driver.Callback) g_driver.Callback(g_driver.Object, kInputFinalized, nullptr);
}
OD_EXPORT BOOL InputFinalized(DWORD instance, DWORD, DWORD* status) {
  *status = 0;
  return Get(instance);
}
OD_EXPORT void OutputRequestStart(DWORD) {}
OD_EXPORT void OutputRequestCompleted(DWORD instance) {
  if (Get(instance) && g_driver.Callback) g_driver.Callback(g_driver.Object, kOutputFinalized, nullptr);
}
OD_EXPORT BOOL OutputFinalized(DWORD instance, DWORD, DWORD* status) {
  *status = 0;
  return Get(instance);
}

OD_EXPORT DWORD GetInput3(DWORD instance, DWORD channel, qk_def::TValue* value, DWORD* aux, qk_def::TUTCStamp* stamp,
                          DWORD* status) {
  if (!Get(instance)) return *status = 1;
  double x = 0;
  switch (channel) {
    case chCrc: x = g_driver.Crc; break;
    case chPort: x = qk_dapi::InPortB(kPort); break;
    case chTicks: x = g_driver.Ticks.load(); break;
    default: return *status = 1;
  }
  qk_def::AssignValueLongReal(value, 0, x);
  *aux = 0;
  qk_def::GetCurrentUTCStamp(*stamp);
  return *status = 0;
}

OD_EXPORT void OutputRequest3(DWORD, DWORD, qk_def::TValue, DWORD, const qk_def::TUTCStamp*) {}

// The kernel's window commands: this driver has no window.
OD_EXPORT void DriverProc(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) {}

OD_EXPORT BOOL QueryErrorCode(DWORD, DWORD code, DWORD high, char* text) {
  if (code == 0) return 0;
  Put(high, text, "outside driver error");
  return 1;
}
