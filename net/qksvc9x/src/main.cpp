// qksvc9x: the administration service as a plain program. It runs the
// server in the foreground until a second run with -d sets its named event;
// -c also records it in the machine store's RunServices key (which starts
// nothing on Linux, where the systemd unit of qksvc starts the service),
// and -d removes that value again.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ipclink/ipserver.h"
#include "ipclink/linkkey.h"
#include "qk_version/version.h"
#include "ipclink/libserv.h"
#include "qk_ipc/module.h"
#include "qk_ipc/server.h"
#include "svcutil/console.h"
#include "rtbase/str.h"
#include "rtbase/system.h"
#include "utilkit/sysmsg.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/message.h"
#include "w32/registry.h"
#include "w32/sync.h"

namespace {

using qk::DWORD;

constexpr DWORD kArgCapacity = 260;
constexpr char16_t kRunningEvent[] = u"qkSvc9xRunning-Event";
constexpr char16_t kRunServicesKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr char16_t kRegisterOption[] = u" -c";

// --- Console ------------------------------------------------------------------------

bool g_quiet = false;

void Out(const std::string& utf8) { svcutil::ConsoleOut(utf8); }

std::string ErrorText(DWORD code) { return svcutil::SystemErrorText(code); }

void Usage() {
  if (g_quiet) return;
  Out("\nQuorvik Lab IPC service control utility\n"
      "Usage: qksvc9x [-cd] [-h] [-q]\n"
      "  -c  creates service\n"
      "  -d  deletes service\n"
      "  -h  shows this help\n"
      "  -q  forces qksvc9x to run quietly\n");
}

std::u16string OwnExecutable() { return w32::Utf8ToUtf16(svcutil::OwnExecutablePath()); }

// --- The run ------------------------------------------------------------------------------

// The value that starts the program with the system (it registers itself
// again with -c).
DWORD RegisterRun() {
  w32::HKEY key = nullptr;
  DWORD disposition = 0;
  DWORD r = w32::RegCreateKeyExW(w32::HKEY_LOCAL_MACHINE, kRunServicesKey, 0, nullptr,
                                 w32::REG_OPTION_NON_VOLATILE, w32::KEY_READ | w32::KEY_WRITE,
                                 nullptr, &key, &disposition);
  if (r != w32::ERROR_SUCCESS) return r;
  const std::u16string value = OwnExecutable() + kRegisterOption;
  r = w32::RegSetValueExW(key, ipclink::defaultIPCSvcName, 0, w32::REG_SZ,
                          reinterpret_cast<const qk::BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  w32::RegCloseKey(key);
  return r;
}

// Removes that value again; a value that is not there is no error.
DWORD UnregisterRun() {
  w32::HKEY key = nullptr;
  DWORD r = w32::RegOpenKeyExW(w32::HKEY_LOCAL_MACHINE, kRunServicesKey, 0, w32::KEY_WRITE, &key);
  if (r == w32::ERROR_FILE_NOT_FOUND) return 0;
  if (r != w32::ERROR_SUCCESS) return r;
  r = w32::RegDeleteValueW(key, ipclink::defaultIPCSvcName);
  w32::RegCloseKey(key);
  return r == w32::ERROR_FILE_NOT_FOUND ? 0 : r;
}

// Serves until the running event is set (or the wait fails), dispatching
// the messages of this thread meanwhile.
void Pump(w32::HANDLE running) {
  for (;;) {
    const DWORD r = w32::MsgWaitForMultipleObjects(1, &running, 0, w32::INFINITE, w32::QS_ALLINPUT);
    if (r != w32::WAIT_OBJECT_0 + 1) return;
    w32::MSG msg;
    while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::TranslateMessage(&msg);
      w32::DispatchMessageW(&msg);
    }
  }
}

DWORD Run(bool registerRun) {
  qk_ipc::Init_();
  qk_srv::Init_();
  w32::HANDLE running = w32::CreateEventW(nullptr, 1, 0, kRunningEvent);
  if (running == nullptr) return w32::GetLastError();
  if (w32::GetLastError() == w32::ERROR_ALREADY_EXISTS) {
    w32::CloseHandle(running);
    return w32::ERROR_ALREADY_EXISTS;
  }
  DWORD result = registerRun ? RegisterRun() : 0;
  if (result == 0) {
    vnet::CIPServer* ipServer = nullptr;
    qk_srv::CServer* server = nullptr;
    result = qk_srv::CreateServer(false, ipServer, server);
    if (result == 0) Pump(running);
    qk_srv::DoneServer(server);
  }
  w32::CloseHandle(running);
  return result;
}

// Tells the running copy to end.
DWORD EndRunning() {
  w32::HANDLE running = w32::OpenEventW(w32::EVENT_ALL_ACCESS, 0, kRunningEvent);
  if (running == nullptr) return w32::GetLastError();
  w32::SetEvent(running);
  w32::CloseHandle(running);
  return 0;
}

// --- Command line -----------------------------------------------------------------------------

constexpr unsigned kCreate = 1, kDelete = 2;
// The exit code of a start that the link's settings refuse (the service's
// code for it).
constexpr int kWeakSiteKey = 2;

// Ends the program after an argument error: the line, then the usage text.
int ArgumentError(const std::string& line) {
  Out(line + "\n");
  Usage();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qksvc9x")) return 0;
  unsigned flags = 0;
  for (DWORD i = 1; i <= rtbase::ArgCount(); ++i) {
    char arg[kArgCapacity] = {};
    rtbase::GetArg(kArgCapacity - 1, arg, i);
    rtbase::StrTrim(kArgCapacity - 1, arg);
    if (arg[0] != '/' && arg[0] != '-')
      return ArgumentError("error: bad character: " + std::string(arg, arg[0] != '\0' ? 1 : 0));
    switch (arg[1]) {
      case 'c':
        if (flags & kDelete) return ArgumentError("error: -c option cannot be used together with -d option");
        flags |= kCreate;
        break;
      case 'd':
        if (flags & kCreate) return ArgumentError("error: -d option cannot be used together with -[cr] options");
        flags |= kDelete;
        break;
      case 'q':
        g_quiet = true;
        break;
      case 'h':
      case '?':
        Usage();
        return 0;
      default:
        return ArgumentError("error: unknown option: " + std::string(arg + 1, arg[1] != '\0' ? 1 : 0));
    }
  }
  DWORD result = 0;
  if (flags & kDelete) {
    // The running copy is told to end, and the value of -c goes.
    result = EndRunning();
    const DWORD removed = UnregisterRun();
    if (result == 0) result = removed;
  } else {
    // A site key too weak to keep guessers out keeps the server from
    // starting, as it keeps the service's.
    if (!vnet::SiteKeySettingsHold("qksvc9x")) return kWeakSiteKey;
    result = Run((flags & kCreate) != 0);
  }
  if (!g_quiet) Out("result: " + ErrorText(result) + "\n");
  return static_cast<int>(result);
}
