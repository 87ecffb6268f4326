#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "w32/thread.h"
#include "w32/window.h"
#include "w32/winsock.h"
#include "window_pump.h"

using namespace w32;
using std::chrono::milliseconds;

namespace resolver_test {

constexpr UINT kAnswerMsg = WM_USER + 20;
constexpr UINT kMarkerMsg = WM_USER + 21;
constexpr int kWait = 10000;  // ms for an answer that must arrive
constexpr int kQuiet = 300;   // ms in which nothing more may arrive

struct Note {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  static Note From(UINT msg, WPARAM wParam, LPARAM lParam) { return Note{msg, wParam, lParam}; }
};

// The window that receives the lookup answers.
class Pump : public WindowPump<Note> {
 public:
  std::optional<Note> Answer(HANDLE task, int ms = kWait) {
    return Find([task](const Note& n) { return n.msg == kAnswerMsg && n.wParam == reinterpret_cast<WPARAM>(task); },
                ms, false);
  }
  bool WaitCount(UINT msg, std::size_t n, int ms = kWait) {
    return WindowPump<Note>::WaitCount([msg](const Note& x) { return x.msg == msg; }, n, ms);
  }
};

struct alignas(hostent) AnswerBuffer {
  char bytes[MAXGETHOSTSTRUCT];
};

std::uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

std::uint32_t FirstAddress(const hostent* h) {
  std::uint32_t a = 0;
  if (h != nullptr && h->h_addr_list != nullptr && h->h_addr_list[0] != nullptr) std::memcpy(&a, h->h_addr_list[0], 4);
  return a;
}

// Every pointer of a record laid into buf must stay inside buf[0, len).
void ExpectInside(const hostent* h, const char* buf, int len) {
  auto inside = [&](const void* p) {
    auto* c = static_cast<const char*>(p);
    return c >= buf && c < buf + len;
  };
  ASSERT_TRUE(inside(h->h_name));
  EXPECT_LE(h->h_name + std::strlen(h->h_name) + 1, buf + len);
  ASSERT_TRUE(inside(h->h_aliases));
  for (char** a = h->h_aliases; *a != nullptr; ++a) EXPECT_TRUE(inside(*a));
  ASSERT_TRUE(inside(h->h_addr_list));
  for (char** a = h->h_addr_list; *a != nullptr; ++a) {
    EXPECT_TRUE(inside(*a));
    EXPECT_LE(*a + 4, buf + len);
  }
}

class Resolver : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }
};

TEST_F(Resolver, BlockingLookups) {
  char name[256];
  ASSERT_EQ(w32::gethostname(name, sizeof(name)), 0);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(w32::gethostname(name, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));

  for (const char* text : {"localhost", "127.0.0.1"}) {
    hostent* h = gethostbyname(text);
    ASSERT_NE(h, nullptr) << text << " " << WSAGetLastError();
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    EXPECT_EQ(FirstAddress(h), Loopback()) << text;
    EXPECT_NE(h->h_name, nullptr);
  }
  for (const char* text : {"nowhere.invalid", "No.Where.INVALID."}) {
    EXPECT_EQ(gethostbyname(text), nullptr) << text;
    EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAHOST_NOT_FOUND)) << text;
  }
  EXPECT_EQ(gethostbyname(std::string(300, 'a').c_str()), nullptr);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAHOST_NOT_FOUND));

  std::uint32_t a = Loopback();
  hostent* h = gethostbyaddr(reinterpret_cast<const char*>(&a), 4, AF_INET);
  ASSERT_NE(h, nullptr) << WSAGetLastError();
  EXPECT_STREQ(h->h_name, "localhost");
  EXPECT_EQ(gethostbyaddr(reinterpret_cast<const char*>(&a), 3, AF_INET), nullptr);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  EXPECT_EQ(gethostbyaddr(reinterpret_cast<const char*>(&a), 4, 23), nullptr);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEAFNOSUPPORT));
}

TEST_F(Resolver, AsynchronousAnswersComeByMessage) {
  Pump pump;
  std::uint32_t loop = Loopback();
  struct Case {
    const char* name;  // null: look up the loopback address
    DWORD error;
    const char* hostName;  // expected h_name, or null when not checked
  };
  const Case cases[] = {
      {"localhost", 0, nullptr},
      {"127.0.0.1", 0, nullptr},
      {nullptr, 0, "localhost"},
      {"host.invalid", WSAHOST_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "by address");
    AnswerBuffer buf;
    std::memset(buf.bytes, 0x5A, sizeof(buf.bytes));
    HANDLE task = c.name != nullptr
                      ? WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, c.name, buf.bytes, sizeof(buf.bytes))
                      : WSAAsyncGetHostByAddr(pump.hwnd(), kAnswerMsg, reinterpret_cast<const char*>(&loop), 4,
                                              AF_INET, buf.bytes, sizeof(buf.bytes));
    ASSERT_NE(task, nullptr) << WSAGetLastError();
    auto n = pump.Answer(task);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(WSAGETASYNCERROR(n->lParam), c.error);
    if (c.error != 0) {
      EXPECT_EQ(WSAGETASYNCBUFLEN(n->lParam), 0);
      continue;
    }
    int used = WSAGETASYNCBUFLEN(n->lParam);
    EXPECT_GT(used, static_cast<int>(sizeof(hostent)));
    EXPECT_LE(used, MAXGETHOSTSTRUCT);
    auto* h = reinterpret_cast<hostent*>(buf.bytes);
    ExpectInside(h, buf.bytes, used);
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    EXPECT_EQ(FirstAddress(h), loop);
    if (c.hostName != nullptr) {
      EXPECT_STREQ(h->h_name, c.hostName);
    }
    // The task handle is spent once answered.
    EXPECT_EQ(WSACancelAsyncRequest(task), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEALREADY));
  }
}

TEST_F(Resolver, AnswerThatDoesNotFitAsksForTheLengthNeeded) {
  Pump pump;
  AnswerBuffer buf;
  HANDLE task = WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, "localhost", buf.bytes, 40);
  ASSERT_NE(task, nullptr);
  auto n = pump.Answer(task);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(WSAGETASYNCERROR(n->lParam), WSAENOBUFS);
  int needed = WSAGETASYNCBUFLEN(n->lParam);
  EXPECT_GT(needed, 40);

  task = WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, "localhost", buf.bytes, needed);
  n = pump.Answer(task);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(WSAGETASYNCERROR(n->lParam), 0);
  EXPECT_EQ(WSAGETASYNCBUFLEN(n->lParam), needed);
  ExpectInside(reinterpret_cast<hostent*>(buf.bytes), buf.bytes, needed);
}

TEST_F(Resolver, ArgumentErrors) {
  Pump pump;
  AnswerBuffer buf;
  EXPECT_EQ(WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, nullptr, buf.bytes, sizeof(buf.bytes)), nullptr);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  EXPECT_EQ(WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, "localhost", buf.bytes + 1, 100), nullptr);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  std::uint32_t a = Loopback();
  EXPECT_EQ(WSAAsyncGetHostByAddr(pump.hwnd(), kAnswerMsg, reinterpret_cast<const char*>(&a), 4, 23, buf.bytes,
                                  sizeof(buf.bytes)),
            nullptr);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEAFNOSUPPORT));
  EXPECT_EQ(WSACancelAsyncRequest(reinterpret_cast<HANDLE>(std::uintptr_t{0x7FFFFFF1})), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  EXPECT_EQ(WSACancelAsyncRequest(nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
}

// Many lookups queue behind the few resolver threads; the last ones are
// withdrawn at once, mostly before a thread reaches them (a burst is
// repeated until some were). A withdrawn lookup never answers and never
// touches its buffer; every other one answers.
TEST_F(Resolver, CancelledLookupsNeverAnswer) {
  Pump pump;
  constexpr int kTasks = 200;
  struct Task {
    HANDLE handle;
    bool cancelled;
    std::unique_ptr<AnswerBuffer> buf;
  };
  std::vector<Task> tasks;
  int withdrawn = 0;
  for (int round = 0; round < 20 && withdrawn == 0; ++round) {
    std::size_t first = tasks.size();
    for (int i = 0; i < kTasks; ++i) {
      auto buf = std::make_unique<AnswerBuffer>();
      std::memset(buf->bytes, 0x5A, sizeof(buf->bytes));
      HANDLE t = WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, "localhost", buf->bytes, MAXGETHOSTSTRUCT);
      ASSERT_NE(t, nullptr);
      tasks.push_back(Task{t, false, std::move(buf)});
    }
    for (std::size_t i = tasks.size(); i-- > first + kTasks / 2;) {
      if (WSACancelAsyncRequest(tasks[i].handle) == 0) {
        tasks[i].cancelled = true;
        ++withdrawn;
      } else {
        EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEALREADY));
      }
    }
  }
  ASSERT_GT(withdrawn, 0) << "every lookup was answered before it could be withdrawn";

  std::size_t expected = tasks.size() - static_cast<std::size_t>(withdrawn);
  ASSERT_TRUE(pump.WaitCount(kAnswerMsg, expected));
  std::this_thread::sleep_for(milliseconds(kQuiet));
  std::vector<Note> all = pump.All();
  EXPECT_EQ(all.size(), expected);
  for (const Note& n : all) {
    EXPECT_EQ(WSAGETASYNCERROR(n.lParam), 0);
    for (const Task& t : tasks) {
      if (n.wParam == reinterpret_cast<WPARAM>(t.handle)) {
        EXPECT_FALSE(t.cancelled) << "answer for a cancelled lookup";
      }
    }
  }
  for (const Task& t : tasks) {
    if (!t.cancelled) continue;
    for (int k = 0; k < MAXGETHOSTSTRUCT; ++k) ASSERT_EQ(t.buf->bytes[k], 0x5A) << "buffer of a cancelled lookup";
    EXPECT_EQ(WSACancelAsyncRequest(t.handle), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEALREADY));
  }
}

// Task numbers go round instead of running out: lookups made across the
// end of the numbering all get distinct handles and answers.
TEST_F(Resolver, TaskNumbersGoRoundAtTheirEnd) {
  Pump pump;
  resolver_detail::SetNextTaskNumber(0x3FFFFFFE);
  constexpr int kTasks = 4;
  std::vector<AnswerBuffer> bufs(kTasks);
  std::vector<HANDLE> handles;
  for (int i = 0; i < kTasks; ++i) {
    HANDLE t = WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, "localhost", bufs[static_cast<std::size_t>(i)].bytes,
                                     MAXGETHOSTSTRUCT);
    ASSERT_NE(t, nullptr) << "lookup " << i << ": " << WSAGetLastError();
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(t), std::uintptr_t{0xFFFFFFFFu});
    for (HANDLE h : handles) EXPECT_NE(h, t);
    handles.push_back(t);
  }
  for (HANDLE t : handles) {
    auto n = pump.Answer(t);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(WSAGETASYNCERROR(n->lParam), 0);
  }
}

// The last WSACleanup withdraws what is still pending: after it returns
// no answer is posted (a marker posted right after it is the last message).
TEST(ResolverCleanup, LastCleanupWithdrawsPendingLookups) {
  Pump pump;
  constexpr int kTasks = 100;
  std::vector<AnswerBuffer> bufs(kTasks);
  bool someWithdrawn = false;
  for (int round = 0; round < 20 && !someWithdrawn; ++round) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    std::size_t before = pump.All().size();
    for (int i = 0; i < kTasks; ++i) {
      ASSERT_NE(WSAAsyncGetHostByName(pump.hwnd(), kAnswerMsg, "localhost",
                                      bufs[static_cast<std::size_t>(i)].bytes, MAXGETHOSTSTRUCT),
                nullptr);
    }
    ASSERT_EQ(WSACleanup(), 0);
    PostMessageW(pump.hwnd(), kMarkerMsg, 0, 0);
    ASSERT_TRUE(pump.WaitCount(kMarkerMsg, static_cast<std::size_t>(round) + 1));
    std::this_thread::sleep_for(milliseconds(kQuiet));
    std::vector<Note> all = pump.All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().msg, kMarkerMsg);
    someWithdrawn = all.size() - before < static_cast<std::size_t>(kTasks) + 1;
  }
  EXPECT_TRUE(someWithdrawn);
}

}  // namespace resolver_test
