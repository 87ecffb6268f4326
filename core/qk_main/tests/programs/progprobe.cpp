// The program the tests of external programs start.
//   qkt_progprobe args FILE WORD...  writes each WORD on a line of FILE
//   qkt_progprobe wait FILE          writes its process id to FILE, then
//                                    waits (at most a minute) for a signal
//   qkt_progprobe echo               copies standard input to standard output
//   qkt_progprobe drain              reads standard input, writes nothing
//   qkt_progprobe fail CODE          ends with the exit code CODE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kWaitSeconds = 60;
constexpr std::size_t kChunk = 65536;

int Copy(bool write) {
  static char buffer[kChunk];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) return 1;
    for (ssize_t done = 0; write && done < n;) {
      const ssize_t w = ::write(1, buffer + done, std::size_t(n - done));
      if (w <= 0) return 1;
      done += w;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if (mode == "args" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    return out ? 0 : 1;
  }
  if (mode == "wait" && argc >= 3) {
    {
      std::ofstream out(std::string(argv[2]) + ".tmp");
      out << ::getpid() << '\n';
    }
    std::rename((std::string(argv[2]) + ".tmp").c_str(), argv[2]);
    for (int i = 0; i < kWaitSeconds; ++i) ::sleep(1);
    return 0;
  }
  if (mode == "echo") return Copy(true);
  if (mode == "drain") return Copy(false);
  if (mode == "fail" && argc >= 3) return std::atoi(argv[2]);
  return 2;
}
