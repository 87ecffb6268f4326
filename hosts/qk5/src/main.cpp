// qk5: the development environment's program (qk5/environment.h).
#include <cstdio>
#include <string>
#include <vector>

#include "ipclink/linkkey.h"
#include "qk5/command_line.h"
#include "qk5/environment.h"
#include "qk_version/version.h"

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qk5")) return 0;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  qk5::TEnvironmentCommandLine commandLine;
  if (!qk5::ParseEnvironmentCommandLine(args, commandLine)) {
    std::fprintf(stderr, "qk5: %s\n%s\n", commandLine.Error.c_str(), qk5::kUsage);
    if (commandLine.NameOutsideCodePage) qk5::ShowNameOutsideCodePage(commandLine.File);
    return qk5::kExitFailed;
  }
  // A site key too weak to keep guessers out is refused before anything runs.
  if (!vnet::SiteKeySettingsHold("qk5")) return qk5::kExitFailed;
  return qk5::RunEnvironment(commandLine);
}
