// qkcheck FILE: checks one application source as the runtime host
// compiles it, with the instrument classes of the run directory (its
// "instr.ini", scanned anew when missing or older than the plug-ins beside
// it, as qk5run loads them), the hosts' module services (the system
// constants and variables, the driver manager's libraries), and prints
// its compile messages (see check.h); exit status 0 clean, 1 errors, 2
// unreadable or no instrument classes.
#include <iostream>

#include "check.h"
#include "ipclink/linkkey.h"
#include "qk5run/instrument_map.h"
#include "qk5run/run_services.h"
#include "qk_version/version.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "views/view.h"
#include "qk_vinst/neighbours.h"
#include "w32/codepage.h"

namespace {

constexpr qk::DWORD kInitTextHigh = 255;

}  // namespace

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qkcheck")) return 0;
  if (argc != 2) {
    std::cerr << "usage: qkcheck FILE | --version\n";
    return qk_check::kCheckUnreadable;
  }
  // A site key too weak to keep guessers out is refused before anything
  // runs: the check may ask servers of the application's imports.
  if (!vnet::SiteKeySettingsHold("qkcheck")) return qk_check::kCheckUnreadable;
  if (!view::Init_()) {
    std::cerr << "qkcheck: the window system cannot be started\n";
    return qk_check::kCheckUnreadable;
  }
  qk_main::Init_();
  std::string mapError;
  const std::string ownMap = qk5run::RefreshInstrumentMap(mapError);
  if (!mapError.empty()) std::cerr << "qkcheck: " << mapError << '\n';
  // The compile asks what the hosts' compiles ask of the same services.
  qk5run::CRunModuleServices services;
  services.Install();
  char message[kInitTextHigh + 1] = {};
  char detail[kInitTextHigh + 1] = {};
  const auto end = [&](int result) {
    qk_vinst::SetInstrumentManager(nullptr);
    delete qk_main::PInstrumentManager;
    qk_main::PInstrumentManager = nullptr;
    if (qk_main::PDriverManager != nullptr) {
      qk_main::PDriverManager->Done();
      delete qk_main::PDriverManager;
      qk_main::PDriverManager = nullptr;
    }
    services.Uninstall();
    return result;
  };
  if (!qk_main::InitializeInstrumentManager(kInitTextHigh, message, kInitTextHigh, detail,
                                            &qk_main::PInstrumentManager, false) ||
      !qk5run::UseInstrumentMap(ownMap, mapError) ||
      !qk_main::InitializeDriverManager(kInitTextHigh, message, kInitTextHigh, detail, &qk_main::PDriverManager,
                                        false)) {
    std::cerr << "qkcheck: " << (mapError.empty() ? w32::Cp1250ToUtf8(message) : mapError) << '\n';
    return end(qk_check::kCheckUnreadable);
  }
  return end(qk_check::CheckSource(argv[1], argv[1], std::cout, std::cerr));
}
