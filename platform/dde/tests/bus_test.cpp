// The user's DDE bus at its edge: the object folder it lives in, peers of
// another user, and peers that send what no peer may send.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dde/bus_frame.h"
#include "dde/dde.h"
#include "testkit/time_scale.h"
#include "w32/user_objects.h"

namespace {

using namespace w32::ddebus;

constexpr uid_t kNobody = 65534;

std::string SocketPath() { return w32::UserObjectFolder() + "/dde." + std::to_string(::getpid()); }

std::vector<std::uint8_t> BroadcastFrame() {
  Frame f;
  f.type = FrameType::kBroadcast;
  f.seq = 7;
  f.from = 0x1234;
  f.timeLeftMs = 50;
  f.application = "Nobody";
  return WriteFrame(f);
}

std::size_t DoneSize() {
  Frame done;
  done.type = FrameType::kDone;
  return WriteFrame(done).size();
}

// Connects to the bus's socket, writes `first` and then `second`, and
// reads: the number of bytes that came back before the bus closed the
// connection (or 1 s passed), or -1 when it could not connect. With
// `asUser`, the connecting process is that user (its file access stays
// this user's, so only the peer check can refuse it).
int Probe(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second, uid_t asUser) {
  const std::string path = SocketPath();
  const pid_t child = ::fork();
  if (child == 0) {
    if (asUser != ::getuid() && (::seteuid(asUser) != 0 || (::setfsuid(0), ::setfsuid(0)) != 0)) ::_exit(200);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(201);
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    (void)!::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    unsigned char buffer[256];
    int got = 0;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got += static_cast<int>(n);
    if (!second.empty()) {
      (void)!::send(fd, second.data(), second.size(), MSG_NOSIGNAL);
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got += static_cast<int>(n);
    }
    ::_exit(got > 100 ? 100 : got);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  return code >= 200 ? -1 : code;
}

TEST(DdeBus, AnObjectFolderOthersCanReachIsRefused) {
  w32::DdeLeaveBus();
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  const std::string dir = keep + "/open";
  std::filesystem::create_directories(dir + "/quorvik-objects");
  ::chmod((dir + "/quorvik-objects").c_str(), 0777);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_FALSE(w32::DdeJoinBus());
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/quorvik-objects"));  // nothing listens there
  ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  std::filesystem::remove_all(dir);
}

TEST(DdeBus, APeerOfAnotherUserIsRefusedAndLogged) {
  ASSERT_TRUE(w32::DdeJoinBus());
  struct stat st {};
  ASSERT_EQ(::stat(SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  // The user's own process gets the broadcast's end.
  const std::size_t doneSize = DoneSize();
  EXPECT_EQ(Probe(BroadcastFrame(), {}, ::getuid()), static_cast<int>(doneSize));
  if (::getuid() != 0) GTEST_SKIP() << "switching to another user needs root";

  // Another user gets nothing; the refusal goes to the log (stderr).
  const std::string log = std::filesystem::temp_directory_path() / ("dde_bus_log_" + std::to_string(::getpid()));
  const int saved = ::dup(2);
  const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  const int got = Probe(BroadcastFrame(), {}, kNobody);
  // The bus's thread writes the refusal once it has read the peer's
  // credentials: wait for the line (bounded), not for a time.
  const std::string refusal = "refused a peer of user 65534";
  std::string text;
  testkit::WaitUntil([&] {
    std::stringstream read;
    read << std::ifstream(log).rdbuf();
    text = read.str();
    return text.find(refusal) != std::string::npos;
  }, 5000, 5);
  ::dup2(saved, 2);
  ::close(file);
  ::close(saved);
  EXPECT_EQ(got, 0);
  EXPECT_NE(text.find(refusal), std::string::npos) << text;
  std::filesystem::remove(log);
}

TEST(DdeBus, AFrameThatFailsItsChecksDropsThePeer) {
  ASSERT_TRUE(w32::DdeJoinBus());
  const std::size_t doneSize = DoneSize();
  std::vector<std::vector<std::uint8_t>> bad;
  {
    auto wrongMagic = BroadcastFrame();
    wrongMagic[0] ^= 0xFF;
    bad.push_back(wrongMagic);
    auto tooLong = BroadcastFrame();
    tooLong[4] = tooLong[5] = tooLong[6] = tooLong[7] = 0xFF;  // body beyond the bound
    bad.push_back(tooLong);
    Frame m;
    m.msg = w32::WM_DDE_REQUEST;  // an item message without an item
    m.from = 1;
    m.to = 2;
    m.low.tag = ValueTag::kScalar;
    bad.push_back(WriteFrame(m));
  }
  for (const auto& frame : bad) {
    // The good frame is answered; after the bad one nothing more comes and
    // the connection ends.
    EXPECT_EQ(Probe(BroadcastFrame(), frame, ::getuid()), static_cast<int>(doneSize));
  }
}

TEST(DdeBusFrames, EveryKindOfFrameReadsBackAsWritten) {
  Frame m;
  m.msg = w32::WM_DDE_POKE;
  m.from = 0x10;
  m.to = 0x7FFF0000;
  m.low.tag = ValueTag::kBlock;
  m.low.linkId = 3;
  m.low.bytes = {0x00, 0x20, 0x01, 0x00, '1', '7', 0};
  m.high.tag = ValueTag::kAtom;
  m.high.link = LinkKind::kReturned;
  m.high.linkId = 5;
  m.high.name = std::string(255, 'x');
  const auto bytes = WriteFrame(m);
  Frame back;
  std::size_t used = 0;
  ASSERT_EQ(ReadFrame(bytes.data(), bytes.size(), back, &used), ReadResult::kFrame);
  EXPECT_EQ(used, bytes.size());
  EXPECT_EQ(back.msg, m.msg);
  EXPECT_EQ(back.to, m.to);
  EXPECT_EQ(back.low.bytes, m.low.bytes);
  EXPECT_EQ(back.high.name, m.high.name);
  EXPECT_EQ(back.high.link, LinkKind::kReturned);
  // Every cut-off prefix asks for more; a block past the bound is refused.
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_EQ(ReadFrame(bytes.data(), n, back, &used), ReadResult::kNeedMore) << n;
  m.low.bytes.assign(kMaxBlock + 1, 0);
  const auto big = WriteFrame(m);
  EXPECT_EQ(ReadFrame(big.data(), big.size(), back, &used), ReadResult::kBad);
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/dde_bus_XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  w32::DdeLeaveBus();
  std::filesystem::remove_all(folder);
  return rc;
}
