// A program of the driver's tests that the driver starts in place of a DDE
// server program. It writes its argument vector, one argument a line, to
// the file that QK_ARGV_RECORD names (through a temporary file, so a
// reader never sees half of it). With "--serve SERVICE TOPIC
// [ITEM=VALUE]..." among its arguments it then serves those items as the
// scriptable DDE server until the file RECORD.stop appears, at most
// kServeLimitMs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dde_test_server.h"

namespace {

constexpr char kServeOption[] = "--serve";
constexpr int kServeLimitMs = 30000;
constexpr int kPollMs = 20;

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("QK_ARGV_RECORD");
  if (record == nullptr || *record == 0) return 2;
  const std::string path = record;
  {
    std::ofstream out(path + ".part", std::ios::binary);
    for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
  }
  std::filesystem::rename(path + ".part", path);

  int serve = 0;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == kServeOption) serve = i;
  if (serve == 0 || serve + 2 >= argc) return 0;
  if (!w32::DdeJoinBus()) return 1;
  {
    ddetest::Server server(argv[serve + 1], {argv[serve + 2]});
    for (int i = serve + 3; i < argc; ++i) {
      const std::string item = argv[i];
      const auto eq = item.find('=');
      ddetest::Item value;
      value.value = eq == std::string::npos ? "" : item.substr(eq + 1);
      server.SetItem(item.substr(0, eq), value);
    }
    const std::string stop = path + ".stop";
    for (int waited = 0; waited < kServeLimitMs && !std::filesystem::exists(stop); waited += kPollMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  w32::DdeLeaveBus();
  return 0;
}
