// Claims of test ports across the test programs of a run (testkit/port_claim.h).
#include "testkit/port_claim.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <string>

namespace testkit {

namespace {

constexpr const char* kClaimFolder = "/tmp/qk_test_ports";
// Every test program, of any user, claims in the same folder.
constexpr mode_t kFolderMode = 01777;
constexpr mode_t kClaimMode = 0644;

std::mutex gClaimLock;

// The process id a claim file holds; 0 when it holds none.
pid_t ClaimHolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  return n > 0 ? static_cast<pid_t>(std::strtol(text, nullptr, 10)) : 0;
}

// Whether a socket of the type binds the port on every local address.
bool Binds(int type, unsigned port) {
  const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return bound;
}

bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// A claim without an id is being written, unless it is older than this
// (its writer ended between the file and its id).
constexpr time_t kClaimWrittenWithinSeconds = 10;

bool BeingWritten(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && ::time(nullptr) - st.st_mtime < kClaimWrittenWithinSeconds;
}

}  // namespace

bool ClaimPort(unsigned port) {
  std::lock_guard<std::mutex> g(gClaimLock);
  if (::mkdir(kClaimFolder, kFolderMode) == 0) ::chmod(kClaimFolder, kFolderMode);
  const std::string path = std::string(kClaimFolder) + "/" + std::to_string(port);
  const pid_t self = ::getpid();
  // A second attempt follows the removal of a stale claim.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kClaimMode);
    if (fd >= 0) {
      const std::string text = std::to_string(self) + "\n";
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      if (!written) ::unlink(path.c_str());
      return true;
    }
    if (errno != EEXIST) return true;
    const pid_t holder = ClaimHolder(path);
    if (holder == self) return true;
    // A claim being written (no id yet) or of a live process is held.
    if (holder == 0 ? BeingWritten(path) : Alive(holder)) return false;
    ::unlink(path.c_str());
  }
  return false;
}

unsigned ClaimFreePort(unsigned first, unsigned last, unsigned except) {
  static std::mt19937 draw(std::random_device{}());
  static std::mutex drawLock;
  if (last < first) return 0;
  const unsigned count = last - first + 1;
  for (unsigned tries = 0; tries < count; ++tries) {
    unsigned port = 0;
    {
      std::lock_guard<std::mutex> g(drawLock);
      port = first + static_cast<unsigned>(draw() % count);
    }
    if (port != except && Binds(SOCK_STREAM, port) && Binds(SOCK_DGRAM, port) && ClaimPort(port)) return port;
  }
  return 0;
}

}  // namespace testkit
