// The local user behind a peer on this computer. The kernel's table of TCP
// sockets names the owner of every socket: the peer's end of a connection
// is the socket whose local endpoint is the peer's address and port and
// whose remote endpoint is this end. The owner says nothing of who is on
// the far side of a relay (a tunnel's end hands on connections from other
// computers under its own user), so the machine's rights need the process
// that holds the socket to be one of this install's programs. Kept apart
// from the platform's socket names, which must not meet the C library's
// (the declarations are in qk_ipc/server.h).
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

namespace qk_srv {

namespace {

std::string& TableFile() {
  static std::string file = "/proc/net/tcp";
  return file;
}

// "AAAAAAAA:PPPP": the address as the kernel keeps it (network order read
// as a number of this machine) and the port in hexadecimal.
bool ParseEndpoint(const std::string& text, std::uint32_t& address, std::uint16_t& port) {
  if (text.size() != 13 || text[8] != ':') return false;
  try {
    std::size_t used = 0;
    const unsigned long a = std::stoul(text.substr(0, 8), &used, 16);
    if (used != 8) return false;
    const unsigned long p = std::stoul(text.substr(9), &used, 16);
    if (used != 4) return false;
    address = static_cast<std::uint32_t>(a);
    port = static_cast<std::uint16_t>(p);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void SetSocketTableFile(const std::string& file) { TableFile() = file; }

bool LocalPeerUser(std::uint32_t peerAddress, std::uint16_t peerPort, std::uint32_t ownAddress,
                   std::uint16_t ownPort, std::uint32_t& user, std::uint64_t* inode) {
  std::ifstream in(TableFile());
  std::string line;
  if (!std::getline(in, line)) return false;  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    std::uint32_t uid = 0;
    std::uint64_t timeout = 0, node = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node))
      continue;
    std::uint32_t la = 0, ra = 0;
    std::uint16_t lp = 0, rp = 0;
    if (!ParseEndpoint(local, la, lp) || !ParseEndpoint(remote, ra, rp)) continue;
    if (la == peerAddress && lp == ntohs(peerPort) && ra == ownAddress && rp == ntohs(ownPort)) {
      user = uid;
      if (inode != nullptr) *inode = node;
      return true;
    }
  }
  return false;
}

bool MayChangeMachine(std::uint32_t user) { return user == 0 || user == static_cast<std::uint32_t>(geteuid()); }

namespace {

// The folder of a process's program ("/proc/PID/exe"), empty when this
// process may not look into it or the program was replaced meanwhile.
std::filesystem::path ProgramFolder(const std::filesystem::path& process) {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink(process / "exe", ec);
  if (ec || program.native().ends_with(" (deleted)")) return {};
  return program.parent_path();
}

bool HoldsSocket(const std::filesystem::path& process, const std::string& link) {
  std::error_code ec;
  std::filesystem::directory_iterator fds(process / "fd", ec), end;
  for (; !ec && fds != end; fds.increment(ec)) {
    std::error_code readError;
    if (std::filesystem::read_symlink(fds->path(), readError).native() == link && !readError) return true;
  }
  return false;
}

bool LookUpSocket(std::uint64_t inode, std::uint32_t user) {
  const std::filesystem::path own = ProgramFolder("/proc/self");
  if (own.empty()) return false;
  const std::string link = "socket:[" + std::to_string(inode) + "]";
  std::error_code ec;
  std::filesystem::directory_iterator processes("/proc", ec), end;
  for (; !ec && processes != end; processes.increment(ec)) {
    const std::string name = processes->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Only the processes of the socket's owner can hold it as made.
    struct stat info{};
    if (::stat(processes->path().c_str(), &info) != 0 || info.st_uid != user) continue;
    if (!HoldsSocket(processes->path(), link)) continue;
    return ProgramFolder(processes->path()) == own;
  }
  return false;
}

// The verdicts of the sockets looked at last: a connection's requests (a
// registry write is a record a block) ask about the same socket again, and
// the kernel gives no two sockets the same inode while it counts them up.
struct TVerdict {
  std::uint64_t inode = 0;
  std::uint32_t user = 0;
  bool own = false;
};
constexpr std::size_t kKeptVerdicts = 32;

}  // namespace

bool SocketOfOwnProgram(std::uint64_t inode, std::uint32_t user) {
  if (inode == 0) return false;
  static std::mutex lock;
  static std::array<TVerdict, kKeptVerdicts> kept{};
  static std::size_t next = 0;
  {
    std::lock_guard<std::mutex> hold(lock);
    for (const TVerdict& v : kept)
      if (v.inode == inode && v.user == user) return v.own;
  }
  const bool own = LookUpSocket(inode, user);
  std::lock_guard<std::mutex> hold(lock);
  kept[next] = TVerdict{inode, user, own};
  next = (next + 1) % kKeptVerdicts;
  return own;
}

}  // namespace qk_srv
