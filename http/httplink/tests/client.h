// A blocking HTTP test client over POSIX sockets on 127.0.0.1 (kept in a
// source of its own: the library's sources speak w32's sockets). Every read
// is bounded by a time limit.
#pragma once

#include <cstdint>
#include <string>

namespace httptest {

// A loopback port from first to last (tried in a random order) that was
// free a moment ago; 0 when none of those tried was.
int FreePort(int first, int last);
// A connected socket, or -1; receiveBuffer > 0 makes its receive buffer
// that small (a slow client).
int Connect(std::uint16_t port, int receiveBuffer = 0);
void Close(int fd);
bool SendAll(int fd, const std::string& data);
// Reads until the text holds needle (true) or the limit passes or the peer
// closes (false); what was read is appended to into.
bool ReadUntil(int fd, const std::string& needle, std::string& into, int timeoutMs = 5000);
// Reads exactly count bytes more into into; false on a close or the limit.
bool ReadBytes(int fd, std::size_t count, std::string& into, int timeoutMs = 5000);
// True when the peer closes within the limit (data before the close is
// appended to into).
bool WaitClosed(int fd, std::string& into, int timeoutMs = 5000);
// True when nothing arrives and the connection stays open for ms.
bool StaysQuiet(int fd, int ms);

// One response: the status line and header block (with the blank line),
// and a body of the Content-Length the header gives (none without one).
struct TResponse {
  std::string head;
  std::string body;
  bool ok = false;
  std::string Header(const std::string& name) const;  // value of "Name:", trimmed; "" when absent
  std::string StatusLine() const { return head.substr(0, head.find("\r\n")); }
};
TResponse ReadResponse(int fd, int timeoutMs = 5000);

}  // namespace httptest
