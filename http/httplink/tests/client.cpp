// The test client's socket calls (POSIX).
#include "client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "testkit/port_claim.h"
#include "testkit/time_scale.h"

namespace httptest {

// Implements the blocking client that the tests use to talk to the server over loopback. The
// reading calls turn their timeout into one scaled deadline and loop over ReadSome, which appends
// to the caller's string whatever has arrived. ReadResponse builds on ReadUntil and ReadBytes to
// split an answer into head and body. A descriptor from Connect belongs to the caller, who ends it
// with Close.
int FreePort(int first, int last) {
  return static_cast<int>(testkit::ClaimFreePort(static_cast<unsigned>(first), static_cast<unsigned>(last)));
}

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit. At 0 it still reports data
// that has already arrived.
int Remaining(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// One read of what waits: >0 bytes read, 0 closed, -1 nothing before the limit.
int ReadSome(int fd, std::string& into, Clock::time_point end) {
  pollfd p{fd, POLLIN, 0};
  int r = ::poll(&p, 1, Remaining(end));
  if (r <= 0) return -1;
  char buffer[16384];
  ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
  // A recv error, such as a reset by the peer, is reported as closed too.
  if (n <= 0) return 0;
  into.append(buffer, static_cast<std::size_t>(n));
  return static_cast<int>(n);
}

}  // namespace

int Connect(std::uint16_t port, int receiveBuffer) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // Set before connect, since TCP settles its window scaling during the handshake.
  if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void Close(int fd) {
  // Accepts the -1 of a failed Connect.
  if (fd >= 0) ::close(fd);
}

bool SendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadUntil(int fd, const std::string& needle, std::string& into, int timeoutMs) {
  const auto end = Clock::now() + testkit::Scaled(std::chrono::milliseconds(timeoutMs));
  const std::size_t start = into.size();
  // The search starts a needle's length before the new data, to catch a needle split between
  // reads: with 10 bytes already in into and a needle of 4, it starts at 6.
  while (into.find(needle, start > needle.size() ? start - needle.size() : 0) == std::string::npos) {
    if (ReadSome(fd, into, end) <= 0) return false;
  }
  return true;
}

bool ReadBytes(int fd, std::size_t count, std::string& into, int timeoutMs) {
  const auto end = Clock::now() + testkit::Scaled(std::chrono::milliseconds(timeoutMs));
  const std::size_t target = into.size() + count;
  // ReadSome takes up to 16384 bytes at a time, so into can end up longer than target.
  while (into.size() < target)
    if (ReadSome(fd, into, end) <= 0) return false;
  return true;
}

bool WaitClosed(int fd, std::string& into, int timeoutMs) {
  const auto end = Clock::now() + testkit::Scaled(std::chrono::milliseconds(timeoutMs));
  for (;;) {
    int r = ReadSome(fd, into, end);
    if (r == 0) return true;
    if (r < 0) return false;
  }
}

bool StaysQuiet(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A close by the peer also makes the socket readable, so it gives false just as data does. The
  // time is used unscaled.
  return ::poll(&p, 1, ms) == 0;
}

std::string TResponse::Header(const std::string& name) const {
  std::string lowerHead = head;
  for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The leading line break ties the match to the start of a line, so "Length" does not match
  // inside "Content-Length:". Lower-casing keeps the length, so positions found in lowerHead are
  // valid in head.
  std::string key = "\r\n" + name + ":";
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t at = lowerHead.find(key);
  if (at == std::string::npos) return "";
  std::size_t from = at + key.size();
  std::size_t to = head.find("\r\n", from);
  std::string value = head.substr(from, to - from);
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// The head and the rest of the body each get the full timeout. When either fails, ok stays false
// and the text read so far is kept.
TResponse ReadResponse(int fd, int timeoutMs) {
  TResponse r;
  std::string data;
  if (!ReadUntil(fd, "\r\n\r\n", data, timeoutMs)) {
    r.head = data;
    return r;
  }
  std::size_t split = data.find("\r\n\r\n") + 4;
  r.head = data.substr(0, split);
  // The read that completed the head may have brought body bytes along; only the remainder is
  // fetched below. With a length of 100 and 30 bytes here, 70 more are read.
  r.body = data.substr(split);
  std::string length = r.Header("Content-Length");
  if (!length.empty()) {
    std::size_t want = static_cast<std::size_t>(std::strtoul(length.c_str(), nullptr, 10));
    if (r.body.size() < want && !ReadBytes(fd, want - r.body.size(), r.body, timeoutMs)) return r;
  }
  r.ok = true;
  return r;
}

}  // namespace httptest
