// Objects handed to a child process: two events and a memory mapping reach
// the child under the values it is told, both processes see the same
// event states and memory, and the child holds no other descriptor than
// its standard three. The program starts a copy of itself as the child.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "w32/inherit.h"
#include "w32/memory.h"
#include "w32/sync.h"

namespace w32 {
namespace {

constexpr DWORD kInheritWait = 20000;
constexpr DWORD kInheritBlock = 4096;
constexpr int kInheritChildBad = 90;
constexpr int kInheritChildTimeout = 91;
constexpr char kInheritGreeting[] = "from the child";

std::string InheritSelf() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// The child: takes the write event, the read event and the mapping; on
// the write event it writes its greeting, clears the write event, sets the
// read event, and ends when the write event comes again.
int InheritChild(int argc, char** argv) {
  if (argc != 5) return kInheritChildBad;
  HANDLE write = TakeInheritedHandle(DWORD(std::strtoul(argv[2], nullptr, 10)));
  HANDLE read = TakeInheritedHandle(DWORD(std::strtoul(argv[3], nullptr, 10)));
  HANDLE mapping = TakeInheritedHandle(DWORD(std::strtoul(argv[4], nullptr, 10)));
  if (!write || !read || !mapping) return kInheritChildBad;
  // A value is taken once.
  if (TakeInheritedHandle(DWORD(std::strtoul(argv[2], nullptr, 10))) != nullptr) return kInheritChildBad;
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kInheritBlock));
  if (!view) return kInheritChildBad;
  if (WaitForSingleObject(write, kInheritWait) != WAIT_OBJECT_0) return kInheritChildTimeout;
  std::strcpy(view + 16, kInheritGreeting);
  ResetEvent(write);
  SetEvent(read);
  if (WaitForSingleObject(write, kInheritWait) != WAIT_OBJECT_0) return kInheritChildTimeout;
  return std::strcmp(view, "parent") == 0 ? 0 : kInheritChildBad;
}

std::set<int> DescriptorsOf(DWORD pid) {
  std::set<int> fds;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') fds.insert(std::atoi(e->d_name));
    }
    closedir(d);
  }
  return fds;
}

TEST(InheritTest, ChildSharesEventsAndMemoryAndHoldsNothingElse) {
  HANDLE write = CreateInheritableEvent(1, 0);
  HANDLE read = CreateInheritableEvent(1, 0);
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kInheritBlock, nullptr);
  ASSERT_TRUE(write && read && mapping);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kInheritBlock));
  ASSERT_NE(view, nullptr);
  // A plain event of this process cannot be handed over.
  HANDLE plain = CreateEventW(nullptr, 1, 0, nullptr);
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessWithHandles({InheritSelf(), "--inherit-child"}, {plain}, &pi));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  CloseHandle(plain);

  ASSERT_TRUE(CreateProcessWithHandles({InheritSelf(), "--inherit-child", std::to_string(PassedHandleValue(0)),
                                        std::to_string(PassedHandleValue(1)), std::to_string(PassedHandleValue(2))},
                                       {write, read, mapping}, &pi));

  SetEvent(write);
  const HANDLE either[2] = {read, pi.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, either, 0, kInheritWait), WAIT_OBJECT_0);
  EXPECT_STREQ(view + 16, kInheritGreeting);
  EXPECT_EQ(WaitForSingleObject(write, 0), DWORD{WAIT_TIMEOUT}) << "the child's reset reaches this process";
  EXPECT_EQ(DescriptorsOf(pi.dwProcessId), (std::set<int>{0, 1, 2, 3, 4, 5}));

  std::strcpy(view, "parent");
  SetEvent(write);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, kInheritWait), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  UnmapViewOfFile(view);
  for (HANDLE h : {pi.hProcess, pi.hThread, write, read, mapping}) CloseHandle(h);
}

}  // namespace
}  // namespace w32

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--inherit-child") == 0) return w32::InheritChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
