// qkcheck FILE: checks one application source as the runtime host
// compiles it, with the instrument classes of the run directory (its
// "instr.ini", scanned anew when missing or older than the plug-ins beside
// it, as qk5run loads them), and prints
// its compile messages (see check.h); exit status 0 clean, 1 errors, 2
// unreadable or no instrument classes.
#include <iostream>

#include "check.h"
#include "qk5run/instrument_map.h"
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
  if (!view::Init_()) {
    std::cerr << "qkcheck: the window system cannot be started\n";
    return qk_check::kCheckUnreadable;
  }
  qk_main::Init_();
  std::string mapError;
  const std::string ownMap = qk5run::RefreshInstrumentMap(mapError);
  if (!mapError.empty()) std::cerr << "qkcheck: " << mapError << '\n';
  char message[kInitTextHigh + 1] = {};
  char detail[kInitTextHigh + 1] = {};
  if (!qk_main::InitializeInstrumentManager(kInitTextHigh, message, kInitTextHigh, detail,
                                            &qk_main::PInstrumentManager, false) ||
      !qk5run::UseInstrumentMap(ownMap, mapError)) {
    std::cerr << "qkcheck: " << (mapError.empty() ? w32::Cp1250ToUtf8(message) : mapError) << '\n';
    delete qk_main::PInstrumentManager;
    qk_main::PInstrumentManager = nullptr;
    return qk_check::kCheckUnreadable;
  }
  const int result = qk_check::CheckSource(argv[1], argv[1], std::cout, std::cerr);
  qk_vinst::SetInstrumentManager(nullptr);
  delete qk_main::PInstrumentManager;
  qk_main::PInstrumentManager = nullptr;
  return result;
}
