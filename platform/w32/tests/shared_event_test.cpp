// Named events between processes: the name held by another process, a set
// that ends another process's message wait, a name let go by a process that
// was killed, and the checks on the user's object folder. The program starts
// copies of itself as the other process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "testkit/time_scale.h"
#include "w32/message.h"
#include "w32/process.h"
#include "w32/sync.h"
#include "w32/user_objects.h"

namespace w32 {
namespace {

constexpr DWORD kChildWait = 20000;
constexpr int kHeldWaitMs = 10000;

// Exit codes of the child roles besides the ones they pass on.
constexpr int kChildBadCall = 90;
constexpr int kChildWaitFailed = 91;

std::string Self() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

std::u16string Name(const char* stem) {
  std::string s = std::string(stem) + "-" + std::to_string(getpid());
  return std::u16string(s.begin(), s.end());
}

// --- The child roles -------------------------------------------------------------------------

// create NAME: creates a manual-reset event, sets it, ends with the last
// error of the create (183 when the parent holds it).
int ChildCreate(const std::u16string& name) {
  HANDLE e = CreateEventW(nullptr, 1, 0, name.c_str());
  if (!e) return kChildBadCall;
  const int code = static_cast<int>(GetLastError());
  SetEvent(e);
  CloseHandle(e);
  return code;
}

// hold NAME: creates the event and waits for it or for messages, as a
// program's message loop does; ends with 0 once the event is set.
int ChildHold(const std::u16string& name, bool manual) {
  HANDLE e = CreateEventW(nullptr, manual ? 1 : 0, 0, name.c_str());
  if (!e || GetLastError() != ERROR_SUCCESS) return kChildBadCall;
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &e, 0, kChildWait, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) break;
    if (r != WAIT_OBJECT_0 + 1) return kChildWaitFailed;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  CloseHandle(e);
  return 0;
}

int Child(int argc, char** argv) {
  if (argc < 3) return kChildBadCall;
  const std::string n = argv[2];
  const std::u16string name(n.begin(), n.end());
  if (std::strcmp(argv[1], "--event-child-create") == 0) return ChildCreate(name);
  if (std::strcmp(argv[1], "--event-child-hold") == 0) return ChildHold(name, true);
  if (std::strcmp(argv[1], "--event-child-hold-auto") == 0) return ChildHold(name, false);
  return kChildBadCall;
}

// --- The parent ------------------------------------------------------------------------------

struct Proc {
  PROCESS_INFORMATION pi{};
  DWORD Wait() {
    if (WaitForSingleObject(pi.hProcess, kChildWait) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, kChildWait);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    pi = {};
    return code;
  }
};

Proc Start(const char* role, const std::u16string& name) {
  Proc p;
  const std::string n(name.begin(), name.end());
  EXPECT_TRUE(CreateProcessArgv({Self(), role, n}, nullptr, nullptr, nullptr, &p.pi));
  return p;
}

// Opens the name once the child holds it (null when it never does).
HANDLE OpenWhenHeld(const std::u16string& name) {
  HANDLE h = nullptr;
  testkit::WaitFor("the child's event", [&] { return (h = OpenEventW(EVENT_ALL_ACCESS, 0, name.c_str())) != nullptr; },
                   kHeldWaitMs, {}, 5);
  return h;
}

TEST(SharedEvents, ACreateInAnotherProcessFindsTheNameAndItsSetReachesTheHolder) {
  const std::u16string name = Name("QkShared");
  HANDLE e = CreateEventW(nullptr, 1, 0, name.c_str());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  Proc child = Start("--event-child-create", name);
  // The parent's message wait ends on the child's SetEvent.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, 0, kChildWait, 0), WAIT_OBJECT_0);
  EXPECT_EQ(child.Wait(), ERROR_ALREADY_EXISTS);
  CloseHandle(e);

  // With every holder gone, the name is new again and starts unsignalled.
  e = CreateEventW(nullptr, 1, 0, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(SharedEvents, OpenAndSetEndTheHoldersMessageWait) {
  for (const char* role : {"--event-child-hold", "--event-child-hold-auto"}) {
    const std::u16string name = Name(role + 2);
    Proc child = Start(role, name);
    HANDLE e = OpenWhenHeld(name);
    ASSERT_NE(e, nullptr) << role;
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(child.Wait(), 0u) << role;
    if (std::strcmp(role, "--event-child-hold-auto") == 0) {
      // The holder's wait took the auto-reset event's one set.
      EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    } else {
      EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    }
    CloseHandle(e);
  }
}

TEST(SharedEvents, AKilledHolderLetsGoOfTheName) {
  const std::u16string name = Name("QkKilled");
  Proc child = Start("--event-child-hold", name);
  HANDLE seen = OpenWhenHeld(name);
  ASSERT_NE(seen, nullptr);
  CloseHandle(seen);
  TerminateProcess(child.pi.hProcess, 1);
  child.Wait();
  HANDLE e = CreateEventW(nullptr, 1, 0, name.c_str());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(e);
}

TEST(SharedEvents, NamesAreCheckedAndOtherKindsKeptApart) {
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Characters a file name cannot hold stand encoded; a name too long for
  // one is refused.
  const std::u16string odd = Name("Global\\Qk/ž ..");
  HANDLE e = CreateEventW(nullptr, 1, 0, odd.c_str());
  ASSERT_NE(e, nullptr);
  HANDLE o = OpenEventW(SYNCHRONIZE, 0, odd.c_str());
  ASSERT_NE(o, nullptr);
  SetEvent(o);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  CloseHandle(o);
  CloseHandle(e);
  EXPECT_EQ(CreateEventW(nullptr, 1, 0, std::u16string(300, u'x').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

  const std::u16string name = Name("QkKinds");
  HANDLE m = CreateMutexW(nullptr, 0, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(CreateEventW(nullptr, 1, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, 0, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(m);
}

TEST(SharedEvents, AnObjectFolderOthersCanReachIsRefused) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  const std::string dir = keep + "/open-" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/quorvik-objects");
  chmod((dir + "/quorvik-objects").c_str(), 0755);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_EQ(CreateEventW(nullptr, 1, 0, Name("QkOpenFolder").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(UserObjectFolder(), "");
  chmod((dir + "/quorvik-objects").c_str(), 0700);
  EXPECT_EQ(UserObjectFolder(), dir + "/quorvik-objects");
  setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace w32

int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], "--event-child", 13) == 0) return w32::Child(argc, argv);
  // Names live in a folder of this run, so runs side by side never meet.
  char tmpl[] = "/tmp/w32_events_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  setenv("XDG_RUNTIME_DIR", tmpl, 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::filesystem::remove_all(tmpl);
  return rc;
}
