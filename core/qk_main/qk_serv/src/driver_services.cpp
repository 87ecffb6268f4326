// The drivers of a module's `driver` block through the driver manager: the
// library look-up, the parameter check with a temporary driver that lists
// its channels, the binding of the running application's driver, and its
// run and stop.
#include "qk_serv/driver_services.h"

#include <cstring>
#include <memory>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/messages.h"
#include "qk_data/channel.h"
#include "qk_data/communicators.h"
#include "qk_drv_impl/core_driver.h"
#include "qk_err/record.h"
#include "qk_main/core.h"
#include "qk_main/session.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/users.h"
#include "rtbase/str.h"

namespace qk_serv {

namespace {

using qk::DWORD;

const char* const kDriverListsChannels = "DMF soubor nebude použit, ovladač sám poskytuje informace o kanálech."_cz;
const char* const kNoDriverManager = "Nelze vytvořit ovladač zařízení"_cz;

// DriverProc codes the binding sends after the driver read its parameters.
constexpr DWORD kProcBound = 2;
constexpr DWORD kProcInvisible = 0;
constexpr DWORD kProcVisible = 1;

constexpr DWORD kBindTextHigh = 255;
constexpr DWORD kEntryNameHigh = 63;

void PutServiceText(DWORD high, char* buffer, const char* text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(std::strlen(text)), text);
}

// A driver object of the entry's library, or null with the message.
qk_drv_impl::CCoreDriver* MakeEntryDriver(qk_comp::CCompiler& compiler, DWORD libraryHigh, const char* library,
                                          DWORD high, char* msg) {
  CDriverManager* manager = GetDriverManager();
  if (manager == nullptr) {
    PutServiceText(high, msg, kNoDriverManager);
    return nullptr;
  }
  return manager->MakeDriver(high, msg, manager->GetDriverHandle(libraryHigh, library, &compiler));
}

std::string EntryName(qk_data::CDriversTreeElem& entry) {
  char name[kEntryNameHigh + 1] = "";
  entry.GetId(kEntryNameHigh, name);
  return name;
}

}  // namespace

bool CDriverModuleServices::GetDriverLibrary(qk_comp::CCompiler& compiler, DWORD high, const char* library,
                                             DWORD& version) {
  CDriverManager* manager = GetDriverManager();
  if (manager == nullptr) return false;
  const DWORD handle = manager->GetDriverHandle(high, library, &compiler);
  return handle != kNoDriver && manager->GetDriverDLLVersion(handle, version);
}

DWORD CDriverModuleServices::CheckDriverParameters(qk_comp::CCompiler& compiler, qk_data::CDriversTreeElem& entry,
                                                   DWORD libraryHigh, const char* library, DWORD paramsHigh,
                                                   const char* params, DWORD high, char* msg) {
  // The temporary driver ends, gives its library back and is freed here.
  std::unique_ptr<qk_drv_impl::CCoreDriver> driver(MakeEntryDriver(compiler, libraryHigh, library, high, msg));
  if (!driver) return qk_comp::dcNoDriver;
  qk_drv::CDriverComponentDLLHelper info;
  if (!info.Init(high, msg, driver->Module)) return qk_comp::dcFailed;
  if (!info.AbleToEnumerateChannels(true)) return qk_comp::dcUseChannelMap;
  const std::string name = EntryName(entry);
  if (!driver->Init(high, msg, qk_drv::CDriver::dmEnumerate, 0, DWORD(name.size()), name.c_str(), qk_main::PBackground,
                    &compiler, nullptr, driver->Module))
    return qk_comp::dcFailed;
  DWORD line = 0, column = 0;
  char detail[kBindTextHigh + 1] = "";
  if (!driver->ReadParameters(paramsHigh, params, high, msg, line, column, kBindTextHigh, detail))
    return qk_comp::dcFailed;
  if (entry.PReadData == nullptr || entry.PReadData->Map == nullptr ||
      !entry.PReadData->Map->LoadFromDriver(high, msg, *driver))
    return qk_comp::dcFailed;
  compiler.AddCompileWarning(-1, qk_err::High(qk_comp_::_Driver_library), qk_comp_::_Driver_library,
                             DWORD(std::strlen(kDriverListsChannels)), kDriverListsChannels);
  return qk_comp::dcOk;
}

void CDriverModuleServices::BindDriver(qk_comp::CCompiler& compiler, qk_data::CDriversTreeElem& entry,
                                       DWORD libraryHigh, const char* library, DWORD paramsHigh, const char* params,
                                       bool invisible) {
  char msg[kBindTextHigh + 1] = "";
  qk_drv_impl::CCoreDriver* driver = MakeEntryDriver(compiler, libraryHigh, library, kBindTextHigh, msg);
  if (driver == nullptr) {
    compiler.AddCompileError(-1, qk_err::High(qk_comp_::_Driver_library), qk_comp_::_Driver_library,
                             kBindTextHigh, msg);
    return;
  }
  // The entry and its communicator hold the driver from here on.
  if (entry.PDriver != nullptr) {
    entry.PDriver->Done();
    delete entry.PDriver;
  }
  entry.PDriver = driver;
  if (auto* communicator = dynamic_cast<qk_data::CDriverCommunicator*>(entry.PCommunicator))
    communicator->PDriver = driver;
  const std::string name = EntryName(entry);
  if (!driver->Init(kBindTextHigh, msg, qk_drv::CDriver::dmApplication, 0, DWORD(name.size()), name.c_str(),
                    qk_main::PBackground, &compiler, entry.PCommunicator, driver->Module))
    compiler.AddCompileError(-1, qk_err::High(qk_comp_::_Driver_library), qk_comp_::_Driver_library,
                             kBindTextHigh, msg);
  DWORD line = 0, column = 0;
  char detail[kBindTextHigh + 1] = "";
  msg[0] = 0;
  if (!driver->ReadParameters(paramsHigh, params, kBindTextHigh, msg, line, column, kBindTextHigh, detail)) {
    // The driver's message, " [line:column]" (a zero left out) and its
    // detail in parentheses.
    std::string text = msg;
    text += " [" + (line ? std::to_string(line) : std::string()) + ":" +
            (column ? std::to_string(column) : std::string()) + "]";
    if (detail[0] != 0) text += std::string(" (") + detail + " )";
    compiler.AddCompileError(-1, qk_err::High(qk_comp_::_Driver_parameters), qk_comp_::_Driver_parameters,
                             DWORD(text.size()), text.c_str());
  }
  // In a project with logins the driver starts knowing that nobody is
  // logged in yet.
  if (GetUserManager() != nullptr) driver->DriverProc(qk_drv::kDriverProcLoginLevel, qk_main::kNobodyLoggedIn, 0, 0, 0);
  driver->DriverProc(kProcBound, 0, 0, 0, 0);
  driver->DriverProc(invisible ? kProcInvisible : kProcVisible, 0, 0, 0, 0);
}

void CDriverModuleServices::RunDriver(qk_data::CDriversTreeElem& entry) {
  if (entry.PDriver != nullptr) entry.PDriver->Run();
}

void CDriverModuleServices::StopDriver(qk_data::CDriversTreeElem& entry) {
  if (entry.PDriver != nullptr) entry.PDriver->Stop();
}

}  // namespace qk_serv
