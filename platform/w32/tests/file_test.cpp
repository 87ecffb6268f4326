#include "w32/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "testkit/time_scale.h"
#include "w32/codepage.h"
#include "w32/memory.h"
#include "w32/process.h"
#include "w32/sync.h"

namespace w32 {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Files : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/w32_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("QK_DRIVE_C", dir_.c_str(), 1);
    handlesBefore_ = OpenHandleCount();
  }
  void TearDown() override {
    EXPECT_EQ(OpenHandleCount(), handlesBefore_) << "a handle was left open";
    unsetenv("QK_DRIVE_C");
    std::string cmd = "chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
  void Make(const std::string& rel, const std::string& content) { std::ofstream(P(rel), std::ios::binary) << content; }

  std::string dir_;
  std::size_t handlesBefore_ = 0;
};

TEST_F(Files, ReadWriteSeekAndEndOfFile) {
  HANDLE h = CreateFileA("C:\\Data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[32] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  // At the end a read succeeds with nothing read.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);

  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // 64-bit positions through the high part.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
  EXPECT_EQ(sizeHigh, 1u);
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_TRUE(FlushFileBuffers(h));
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(Slurp(P("Data.bin")), "hello");

  // The mapped name is found again with another spelling.
  h = CreateFileA("c:/DATA.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, buf));  // overlapped reads are not supported
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(h);
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, CreationDispositions) {
  Make("old.txt", "old content");
  struct Case {
    const char* name;
    DWORD access, disposition;
    bool ok;
    DWORD error;
    const char* content;  // afterwards, when the file exists
  } cases[] = {
      {"old.txt", GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, "old content"},
      {"old.txt", GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old content"},
      {"old.txt", GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER, "old content"},
      {"old.txt", GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"new.txt", GENERIC_WRITE, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"no\\such\\folder.txt", GENERIC_WRITE, CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"no\\such.txt", GENERIC_READ, OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"new.txt", GENERIC_WRITE, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.disposition));
    HANDLE h = CreateFileA((std::string("C:\\") + c.name).c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr);
    DWORD err = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok);
    EXPECT_EQ(err, c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.content) {
      EXPECT_EQ(Slurp(P(c.name)), c.content);
    }
  }
  // A folder is opened only with backup semantics and never for writing.
  ASSERT_EQ(mkdir(P("folder").c_str(), 0755), 0);
  EXPECT_EQ(CreateFileA("C:\\folder", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE d = CreateFileA("C:\\folder", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(d, INVALID_HANDLE_VALUE);
  CloseHandle(d);
}

TEST_F(Files, ShareModesBetweenHandles) {
  Make("shared.txt", "data");
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool secondOpens;
  } cases[] = {
      {R, SR, R, SR, true},          {R, SR, W, SR, false},      {R, 0, R, SR | SW, false},
      {W, SR, R, SR | SW, true},     {W, SR, R, SR, false},      {R | W, SR | SW, R | W, SR | SW, true},
      {R, SR | SW, W, SR | SW, true}, {W, SR | SW | SD, W, SR, false}, {R, SR, DELETE, SR, false},
      {R, SR | SD, DELETE, SR, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2 << "/"
                                    << c.share2);
    HANDLE a = CreateFileA(P("shared.txt").c_str(), c.access1, c.share1, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = CreateFileA(P("shared.txt").c_str(), c.access2, c.share2, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens);
    if (b == INVALID_HANDLE_VALUE) EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    else CloseHandle(b);
    CloseHandle(a);
  }
  // Deleting and renaming need the open handles to share deletion; a
  // refused open does not truncate the file.
  HANDLE a = CreateFileA(P("shared.txt").c_str(), R, SR, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA(P("shared.txt").c_str(), W, SR | SW, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Slurp(P("shared.txt")), "data");
  EXPECT_FALSE(DeleteFileA(P("shared.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExA(P("shared.txt").c_str(), P("moved.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // A refused open that asked for deletion on close deletes nothing.
  EXPECT_EQ(CreateFileA(P("shared.txt").c_str(), W, SR | SW, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(Slurp(P("shared.txt")), "data");
  CloseHandle(a);
  EXPECT_TRUE(DeleteFileA(P("shared.txt").c_str()));
  HANDLE t = CreateFileA(P("temp.txt").c_str(), W, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(t, INVALID_HANDLE_VALUE);
  EXPECT_EQ(access(P("temp.txt").c_str(), F_OK), 0);
  CloseHandle(t);
  EXPECT_NE(access(P("temp.txt").c_str(), F_OK), 0);
}

// Opens that deny every sharing, made at the same moment by several
// threads (each with its own open file, as separate processes have): at
// most one holds the file at any time.
TEST_F(Files, ExclusiveOpensRacingEachOtherNeverBothSucceed) {
  Make("race.txt", "data");
  const std::string path = P("race.txt");
  std::atomic<int> holders{0}, overlaps{0}, opens{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      while (!stop) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        if (++holders > 1) ++overlaps;
        ++opens;
        std::this_thread::yield();
        --holders;
        CloseHandle(h);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_GT(opens.load(), 0);
  EXPECT_EQ(overlaps.load(), 0) << "of " << opens.load() << " exclusive opens";
}

TEST_F(Files, ShareModesHoldBetweenProcesses) {
  Make("held.txt", "data");
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessArgv({std::string(self, std::size_t(len)), "--file-child-hold", P("held.txt")}, nullptr,
                                nullptr, nullptr, &pi));
  ASSERT_TRUE(testkit::WaitFor("the child's mark that it holds the file",
                               [&] { return access(P("held.txt.ready").c_str(), F_OK) == 0; }, 10000, {}, 20));
  HANDLE h = CreateFileA(P("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  Make("held.txt.release", "");
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  h = CreateFileA(P("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(Files, AttributesAndReadOnlyFiles) {
  Make("file.txt", "x");
  Make(".hidden", "x");
  ASSERT_EQ(mkdir(P("dir").c_str(), 0755), 0);
  EXPECT_EQ(GetFileAttributesA("C:\\FILE.TXT"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA("C:\\dir"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(GetFileAttributesA("C:\\.hidden") & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributesA("C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(SetFileAttributesA("C:\\file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetFileAttributesA("C:\\file.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  struct stat st;
  ASSERT_EQ(stat(P("file.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // Read-only holds for every user, as on the platform this stands in for.
  EXPECT_EQ(CreateFileA("C:\\file.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA("C:\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE r = CreateFileA("C:\\file.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(r, INVALID_HANDLE_VALUE);
  CloseHandle(r);

  ASSERT_TRUE(SetFileAttributesA("C:\\file.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA("C:\\file.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileA("C:\\file.txt"));
}

TEST_F(Files, TimesRoundTrip) {
  HANDLE h = CreateFileA("C:\\t.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SYSTEMTIME st{2021, 3, 0, 14, 15, 9, 26, 500};
  FILETIME ft, access, write, creation;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  ASSERT_TRUE(SetFileTime(h, nullptr, &ft, &ft));
  ASSERT_TRUE(GetFileTime(h, &creation, &access, &write));
  EXPECT_EQ(FileTimeToU64(write), FileTimeToU64(ft));
  EXPECT_EQ(FileTimeToU64(access), FileTimeToU64(ft));
  EXPECT_NE(FileTimeToU64(creation), 0u);
  CloseHandle(h);
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA("C:\\T.TXT", &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileTimeToU64(fd.ftLastWriteTime), FileTimeToU64(ft));
  EXPECT_STREQ(fd.cFileName, "t.txt");
  FindClose(f);
}

TEST_F(Files, FindWithWildcards) {
  Make("Alpha.TXT", "12345");
  Make("beta.txt", "1");
  Make("gamma.dat", "");
  Make("Žluťoučký.txt", "");
  ASSERT_EQ(mkdir(P("Sub").c_str(), 0755), 0);
  auto names = [&](const std::string& pattern) {
    std::set<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(pattern.c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return out;
    do out.insert(fd.cFileName);
    while (FindNextFileA(f, &fd));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(f);
    return out;
  };
  using S = std::set<std::string>;
  EXPECT_EQ(names("C:\\*.txt"), (S{"Alpha.TXT", "beta.txt", "Žluťoučký.txt"_cz}));
  EXPECT_EQ(names("C:\\?ETA.*"), (S{"beta.txt"}));
  EXPECT_EQ(names("C:\\ŽLUŤ*"_cz), (S{"Žluťoučký.txt"_cz}));
  EXPECT_EQ(names("C:\\*"), (S{".", "..", "Alpha.TXT", "beta.txt", "gamma.dat", "Žluťoučký.txt"_cz, "Sub"}));
  EXPECT_EQ(names("C:\\*.*"), names("C:\\*"));

  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW(u"C:\\alpha.txt", &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(fd.cFileName), u"Alpha.TXT");
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  FindClose(f);
  f = FindFirstFileW(u"C:\\sub", &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(f);

  EXPECT_EQ(FindFirstFileW(u"C:\\*.none", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(u"C:\\nofolder\\*", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  struct Match {
    const char16_t *pattern, *name;
    bool matches;
  } matches[] = {
      {u"*", u"", true},        {u"a*b", u"aXXb", true},  {u"a*b", u"aXXbc", false}, {u"*.txt", u"A.TXT", true},
      {u"?", u"", false},       {u"a?c", u"abc", true},   {u"*a*a*", u"banana", true}, {u"ř*", u"Řeka", true},
      {u"*.", u"abc", false},
  };
  for (const auto& m : matches) EXPECT_EQ(MatchWildcard(m.pattern, m.name), m.matches) << Utf16ToUtf8(m.pattern);
}

TEST_F(Files, MoveCopyDeleteAndFolders) {
  Make("a.txt", "aaa");
  Make("b.txt", "bbb");
  EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", 1));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_TRUE(CopyFileA("C:\\A.TXT", "C:\\c.txt", 1));
  EXPECT_EQ(Slurp(P("c.txt")), "aaa");
  EXPECT_FALSE(CopyFileA("C:\\missing.txt", "C:\\d.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_FALSE(MoveFileExA("C:\\a.txt", "C:\\b.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExA("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Slurp(P("b.txt")), "aaa");
  EXPECT_TRUE(MoveFileA("C:\\b.txt", "C:\\B.TXT"));  // a change of case only
  EXPECT_EQ(Slurp(P("B.TXT")), "aaa");

  EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(CreateDirectoryA("C:\\Folder", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\folder", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA("C:\\x\\y", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  Make("Folder/inside", "");
  EXPECT_FALSE(RemoveDirectoryA("C:\\FOLDER"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileA("C:\\Folder"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFileA("C:\\folder\\INSIDE"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\FOLDER"));
}

TEST_F(Files, CurrentTempAndFullNames) {
  char old[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof old, old), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  char buf[4096];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  char real[4096];
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(std::string(buf, n), real);
  EXPECT_EQ(GetCurrentDirectoryA(3, buf), n + 1);  // too small: the size needed

  char* filePart = nullptr;
  n = GetFullPathNameA("sub\\..\\x\\name.txt", sizeof buf, buf, &filePart);
  EXPECT_EQ(std::string(buf, n), std::string(real) + "/x/name.txt");
  ASSERT_NE(filePart, nullptr);
  EXPECT_STREQ(filePart, "name.txt");
  n = GetFullPathNameA("C:\\a\\.\\b\\..\\c", sizeof buf, buf, nullptr);
  EXPECT_EQ(std::string(buf, n), "C:/a/c");

  char name[MAX_PATH];
  UINT unique = GetTempFileNameA(".", "qkx", 0, name);
  ASSERT_NE(unique, 0u);
  EXPECT_EQ(std::string(name).rfind("./qkx", 0), 0u);
  EXPECT_EQ(GetFileAttributesA(name), FILE_ATTRIBUTE_ARCHIVE);  // created
  EXPECT_EQ(GetTempFileNameA("C:\\", "qkprefix", 0x1A, name), 0x1Au);
  EXPECT_STREQ(name, "C:\\qkp1A.TMP");
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // only composed

  n = GetTempPathA(sizeof buf, buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(buf[n - 1], '/');
  ULARGE_INTEGER freeToCaller, total, totalFree;
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &freeToCaller, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  ASSERT_TRUE(SetCurrentDirectoryA(old));
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\no such folder"));
}

// The current directory follows every SetCurrentDirectory and a chdir made
// past it, in both forms; a failed one leaves it, and a reader on another
// thread sees one whole name or the other, never a torn one.
TEST_F(Files, TheCurrentDirectoryFollowsEveryChange) {
  char old[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof old, old), 0u);
  ASSERT_EQ(mkdir(P("Žlutý").c_str(), 0755), 0);
  char real[4096];
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  const std::string top = real, inner = top + "/Žlutý";

  ASSERT_TRUE(SetCurrentDirectoryA("C:\\žlutý"_cz));
  char buf[4096];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), Utf8ToCp1250(inner));
  char16_t wide[4096];
  n = GetCurrentDirectoryW(4096, wide);
  EXPECT_EQ(std::u16string(wide, n), Utf8ToUtf16(inner));
  n = GetFullPathNameA("name.txt", sizeof buf, buf, nullptr);
  EXPECT_EQ(std::string(buf, n), Utf8ToCp1250(inner + "/name.txt"));

  EXPECT_FALSE(SetCurrentDirectoryA("C:\\no such folder"));
  n = GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), Utf8ToCp1250(inner));
  // A chdir past the setter is seen, as other libraries make them.
  ASSERT_EQ(::chdir(top.c_str()), 0);
  n = GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf, n), top);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    char b[4096];
    while (!done) {
      DWORD k = GetCurrentDirectoryA(sizeof b, b);
      std::string s(b, k);
      if (s != Utf8ToCp1250(inner) && s != top) ++torn;
    }
  });
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(SetCurrentDirectoryA(i % 2 ? "C:\\Žlutý"_cz : "C:\\"));
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  ASSERT_TRUE(SetCurrentDirectoryA(old));
  n = GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_STREQ(buf, old);
}

// The Windows and system folders are drive names: a file placed below
// QK_DRIVE_C opens through them, in any case.
TEST_F(Files, TheWindowsAndSystemFoldersLieBelowDriveC) {
  char buf[64];
  EXPECT_EQ(GetWindowsDirectoryA(buf, 4), 11u);  // the size needed, with the terminator
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), 11u);
  ASSERT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  ASSERT_EQ(GetSystemDirectoryA(buf, sizeof buf), 19u);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM32");
  EXPECT_EQ(GetFileAttributesA((std::string(buf) + "\\drv.dll").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(::mkdir(P("windows").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(P("windows/system32").c_str(), 0755), 0);
  Make("windows/system32/drv.dll", "library");
  EXPECT_EQ(GetFileAttributesA((std::string(buf) + "\\drv.dll").c_str()), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(Files, FileMappingViews) {
  Make("map.bin", "0123456789");
  HANDLE f = CreateFileA("C:\\map.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const DWORD size = si.dwAllocationGranularity * 2;
  HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, size, nullptr);
  ASSERT_NE(m, nullptr);
  DWORD high;
  EXPECT_EQ(GetFileSize(f, &high), size);  // a larger mapping extends the file
  auto* p = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 10), "0123456789");
  std::memcpy(p + 2, "AB", 2);
  auto* second = static_cast<char*>(MapViewOfFile(m, FILE_MAP_READ, 0, si.dwAllocationGranularity, 16));
  ASSERT_NE(second, nullptr);
  p[si.dwAllocationGranularity] = 'Z';
  EXPECT_EQ(second[0], 'Z');
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 1, 16), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, size + 1), nullptr);
  EXPECT_TRUE(FlushViewOfFile(p, 0));
  EXPECT_TRUE(UnmapViewOfFile(p));
  EXPECT_TRUE(UnmapViewOfFile(second));
  EXPECT_FALSE(UnmapViewOfFile(p));
  CloseHandle(m);
  CloseHandle(f);
  EXPECT_EQ(Slurp(P("map.bin")).substr(0, 10), "01AB456789");

  // A read-only file cannot back a writable mapping; an empty file none.
  f = CreateFileA("C:\\map.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(f);
  f = CreateFileA("C:\\empty.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  CloseHandle(f);

  // Named memory mappings are shared within the process.
  HANDLE a = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"w32-test-shared");
  ASSERT_NE(a, nullptr);
  HANDLE b = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"w32-test-shared");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(va && vb);
  std::strcpy(va, "shared");
  EXPECT_STREQ(vb, "shared");
  UnmapViewOfFile(va);
  UnmapViewOfFile(vb);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(VirtualMemory, ReserveCommitDecommitRelease) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const std::size_t page = si.dwPageSize;
  auto* base = static_cast<char*>(VirtualAlloc(nullptr, 16 * page, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  char* p = static_cast<char*>(VirtualAlloc(base + 3 * page + 10, 100, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_EQ(p, base + 3 * page);
  EXPECT_EQ(p[0], 0);
  std::memset(p, 7, page);
  ASSERT_TRUE(VirtualFree(p, page, MEM_DECOMMIT));
  ASSERT_EQ(VirtualAlloc(p, page, MEM_COMMIT, PAGE_READWRITE), p);
  EXPECT_EQ(p[5], 0);  // decommitted content is gone
  EXPECT_EQ(VirtualAlloc(base + 32 * page, page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_FALSE(VirtualFree(base, 4 * page, MEM_RELEASE));  // release takes size 0
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  auto* both = static_cast<char*>(VirtualAlloc(nullptr, 10, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(both, nullptr);
  both[9] = 1;
  EXPECT_TRUE(VirtualFree(both, 0, MEM_RELEASE));
}

}  // namespace

int FileChild(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--file-child-hold") return 99;
  std::string path = argv[2];
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  std::ofstream(path + ".ready") << "";
  testkit::WaitUntil([&] { return access((path + ".release").c_str(), F_OK) == 0; }, 10000, 20);
  CloseHandle(h);
  return 0;
}

}  // namespace w32

int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], "--file-child", 12) == 0) return w32::FileChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
