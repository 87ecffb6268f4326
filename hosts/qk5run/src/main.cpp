// qk5run: the runtime host's program (qk5run/host.h).
#include <cstdio>
#include <string>
#include <vector>

#include "ipclink/linkkey.h"
#include "qk5run/command_line.h"
#include "qk5run/host.h"
#include "qk_version/version.h"
#include "views/vstop.h"

namespace {

// A stop asked for while the host starts ends the run as any later one:
// the signals are caught before the libraries' own start-up runs.
void CatchStopsFromTheStart(int, char**, char**) { view::CatchStopSignalsEarly(); }
[[gnu::section(".preinit_array"), gnu::used]] void (*const kCatchStops)(int, char**, char**) = CatchStopsFromTheStart;

}  // namespace

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qk5run")) return 0;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  qk5run::TCommandLine commandLine;
  if (!qk5run::ParseCommandLine(args, commandLine)) {
    std::fprintf(stderr, "qk5run: %s\n%s\n", commandLine.Error.c_str(), qk5run::kUsage);
    return qk5run::kExitFailed;
  }
  // A site key too weak to keep guessers out is refused before anything runs.
  if (!vnet::SiteKeySettingsHold("qk5run")) return qk5run::kExitFailed;
  return qk5run::RunHost(commandLine);
}
