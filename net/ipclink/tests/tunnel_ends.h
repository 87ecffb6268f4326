// The ends of the encrypted tunnels the tests carry connections through:
// the relay programs (stunnel, socat) in process groups of their own, the
// certificates the README makes, and the loopback ports they take. Shared
// by the link's tests and the administration service's.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/port_claim.h"
#include "testkit/reaper.h"
#include "w32/winsock.h"

namespace tunneltest {

using qk::DWORD;

inline w32::sockaddr_in LoopbackAt(DWORD port) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

// A port of the loopback for a relay to listen on: free now, drawn below
// the range the system hands out for outgoing connections and claimed for
// the program's run (testkit/port_claim.h), so that no connection of a test
// beside takes it before the relay binds it.
inline DWORD UnusedPort() { return testkit::ServerPort(); }

inline bool Accepts(DWORD port) {
  const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  const w32::sockaddr_in a = LoopbackAt(port);
  const bool ok = w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) == 0;
  w32::closesocket(s);
  return ok;
}

// A program of the relay, in a process group of its own that the test ends.
class RelayProcess {
 public:
  explicit RelayProcess(const std::vector<std::string>& argv) {
    pid_ = testkit::ForkInGroup();
    if (pid_ == 0) {
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~RelayProcess() {
    if (pid_ > 0) testkit::EndGroup(pid_);
  }
  RelayProcess(const RelayProcess&) = delete;
  RelayProcess& operator=(const RelayProcess&) = delete;
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Whether the relay program is installed (an empty reason), else why not.
inline std::string RelayMissing(const char* relay) {
  if (std::system((std::string("command -v ") + relay + " >/dev/null 2>&1").c_str()) == 0) return {};
  return std::string(relay) + " is not installed (scripts/bootstrap installs the Debian package of that name)";
}

// A certificate made as the README makes it, for the name: FILE.key,
// FILE.crt and FILE.pem (the key and the certificate) in dir.
inline bool MakeCertificate(const std::filesystem::path& dir, const std::string& file, const std::string& name) {
  const std::string base = (dir / file).string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name +
                           " -addext subjectAltName=DNS:" + name + " -keyout '" + base + ".key' -out '" + base +
                           ".crt' >/dev/null 2>&1 && cat '" + base + ".key' '" + base + ".crt' > '" + base + ".pem' && chmod 0600 '" + base + ".pem'";
  return std::system(make.c_str()) == 0;
}

}  // namespace tunneltest
