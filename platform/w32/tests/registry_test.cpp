#include "w32/registry.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "w32/clock.h"
#include "registry_tree.h"
#include "testkit/time_scale.h"
#include "w32/codepage.h"
#include "w32/process.h"
#include "w32/sync.h"

namespace w32 {
namespace {

const BYTE* Bytes(const void* p) { return static_cast<const BYTE*>(p); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs this test program in one of its child roles (see main) and answers
// its exit code.
DWORD RunChild(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/proc/self/exe"};
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) argv[0].assign(self, std::size_t(n));
  argv.insert(argv.end(), args.begin(), args.end());
  PROCESS_INFORMATION pi{};
  if (!CreateProcessArgv(argv, nullptr, nullptr, nullptr, &pi)) return 1000 + GetLastError();
  DWORD wait = WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 2000;
  if (wait == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

class Registry : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/w32_reg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("QK_HOME", (dir_ + "/user").c_str(), 1);
    setenv("QK_MACHINE_HOME", (dir_ + "/machine").c_str(), 1);
  }
  void TearDown() override {
    std::string cmd = "chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string UserStore() const { return dir_ + "/user/registry/HKEY_CURRENT_USER.reg"; }
  std::string MachineStore() const { return dir_ + "/machine/registry/HKEY_LOCAL_MACHINE.reg"; }
  // A store's text without the heading and check lines the registry
  // writes, as a file written by hand (or by another program) has it.
  static std::string HandWritten(std::string text) {
    text.erase(0, text.find('\n') + 1);
    text.erase(text.rfind("; check "));
    return text;
  }
  // The files beside the user's store that a damaged one was set aside as.
  std::vector<std::string> SetAside() const {
    std::vector<std::string> found;
    DIR* d = opendir((dir_ + "/user/registry").c_str());
    if (d == nullptr) return found;
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("HKEY_CURRENT_USER.reg.damaged-", 0) == 0)
        found.push_back(dir_ + "/user/registry/" + e->d_name);
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string dir_;
};

TEST_F(Registry, ValuesOfEveryTypeRoundTripThroughTheStore) {
  HKEY key = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Firma\\Program", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
  const char16_t sz[] = u"Příliš \"žluťoučký\" \\ kůň";
  const char16_t expand[] = u"%HOME%\\data";
  const char16_t multi[] = u"one\0dvě\0\0";
  DWORD dword = 0x12345678;
  const BYTE binary[] = {0, 1, 0xFF, 0x80};
  const char16_t noTerminator[] = {u'a', u'b'};
  ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, Bytes(sz), sizeof sz), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Path", 0, REG_EXPAND_SZ, Bytes(expand), sizeof expand), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, Bytes(multi), sizeof multi - 2), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, Bytes(&dword), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Odd", 0, REG_SZ, Bytes(noTerminator), sizeof noTerminator), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, Bytes(u"default"), 16), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // The store is text a person can read.
  std::string text = ReadFile(UserStore());
  EXPECT_NE(text.find("[Software\\Firma\\Program]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Text\"=sz:\"Příliš \\\"žluťoučký\\\" \\\\ kůň\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Count\"=dword:12345678"), std::string::npos) << text;
  EXPECT_NE(text.find("\"List\"=multi_sz:\"one\",\"dvě\""), std::string::npos) << text;

  // Names are found without regard to case; every value comes back as set.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\firma\\PROGRAM", 0, KEY_READ, &key), ERROR_SUCCESS);
  struct Expect {
    const char16_t* name;
    DWORD type;
    const void* data;
    DWORD size;
  } expect[] = {
      {u"text", REG_SZ, sz, sizeof sz},          {u"PATH", REG_EXPAND_SZ, expand, sizeof expand},
      {u"List", REG_MULTI_SZ, multi, sizeof multi - 2}, {u"count", REG_DWORD, &dword, 4},
      {u"Blob", REG_BINARY, binary, sizeof binary}, {u"Odd", REG_SZ, noTerminator, sizeof noTerminator},
      {u"", REG_SZ, u"default", 16},
  };
  for (const auto& e : expect) {
    SCOPED_TRACE(Utf16ToUtf8(e.name));
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, e.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, e.type);
    ASSERT_EQ(size, e.size);
    std::vector<BYTE> buf(size);
    ASSERT_EQ(RegQueryValueExW(key, e.name, nullptr, nullptr, buf.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(buf.data(), e.data, size), 0);
  }
  BYTE small[2];
  DWORD size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, small, &size), LONG(ERROR_MORE_DATA));
  EXPECT_EQ(size, sizeof sz);
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nothing", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, NarrowFormsUseCp1250) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Čeština"_cz, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const char* text = "Žluťoučký kůň"_cz;
  ASSERT_EQ(RegSetValueExA(key, "Název"_cz, 0, REG_SZ, Bytes(text), DWORD(std::strlen(text) + 1)), ERROR_SUCCESS);
  char16_t wide[32];
  DWORD size = sizeof wide;
  ASSERT_EQ(RegQueryValueExW(key, u"NÁZEV", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wide), u"Žluťoučký kůň");
  char narrow[32];
  size = sizeof narrow;
  ASSERT_EQ(RegQueryValueExA(key, "název"_cz, nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, std::strlen(text) + 1);
  EXPECT_STREQ(narrow, text);
  char name[16];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Název"_cz);
  RegCloseKey(key);
}

TEST_F(Registry, EnumerationAndDeletion) {
  HKEY parent, child;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Enum", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  for (const char16_t* n : {u"beta", u"Alpha", u"gamma"}) {
    ASSERT_EQ(RegCreateKeyExW(parent, n, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
    RegCloseKey(child);
  }
  DWORD one = 1;
  for (const char16_t* n : {u"z", u"a", u"m"}) ASSERT_EQ(RegSetValueExW(parent, n, 0, REG_DWORD, Bytes(&one), 4), ERROR_SUCCESS);

  std::vector<std::u16string> keys, values;
  WCHAR name[64];
  for (DWORD i = 0;; ++i) {
    DWORD size = 64;
    LONG r = RegEnumKeyExW(parent, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (r == LONG(ERROR_NO_MORE_ITEMS)) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    keys.emplace_back(name, size);
  }
  for (DWORD i = 0;; ++i) {
    DWORD size = 64;
    LONG r = RegEnumValueW(parent, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (r == LONG(ERROR_NO_MORE_ITEMS)) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    values.emplace_back(name, size);
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"a", u"m"}));
  DWORD size = 3;
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_MORE_DATA));

  DWORD subKeys = 0, nValues = 0, maxKey = 0;
  ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subKeys, &maxKey, nullptr, &nValues, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(nValues, 3u);
  EXPECT_EQ(maxKey, 5u);

  EXPECT_EQ(RegDeleteValueW(parent, u"A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(parent, u"A"), LONG(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(RegOpenKeyExW(parent, u"BETA", 0, KEY_READ, &child), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Enum"), LONG(ERROR_ACCESS_DENIED));  // has subkeys
  EXPECT_EQ(RegDeleteKeyW(parent, u"beta"), ERROR_SUCCESS);
  size = 4;
  EXPECT_EQ(RegQueryValueExW(child, u"x", nullptr, nullptr, nullptr, &size), LONG(ERROR_KEY_DELETED));
  RegCloseKey(child);
  RegCloseKey(parent);
  EXPECT_EQ(RegCloseKey(parent), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234567), u"x", nullptr, nullptr, nullptr, &size),
            LONG(ERROR_INVALID_HANDLE));
}

// HKEY_CLASSES_ROOT: the user's classes over the machine's. A key the user
// has is read from the user's hive, any other from the machine's; the
// subkeys of both are listed once; what is written lands in the user's.
TEST_F(Registry, ClassesRootMergesTheUsersClassesOverTheMachines) {
  auto put = [](HKEY root, const char16_t* path, const char16_t* value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, nullptr, 0, REG_SZ, Bytes(value), DWORD((std::char_traits<char16_t>::length(value) + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(k);
  };
  auto read = [](const char* path) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string("<none>");
    char buf[64] = {};
    DWORD size = sizeof buf, type = 0;
    LONG e = RegQueryValueExA(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return e == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : std::string("<no value>");
  };
  // Before anything is registered the root opens and lists nothing.
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "", 0, KEY_READ, &root), ERROR_SUCCESS);
  char name[80];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(root, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(root);

  put(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both.Class", u"machine");
  put(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Machine.Class", u"machine only");
  put(HKEY_CURRENT_USER, u"Software\\Classes\\both.class", u"user");
  put(HKEY_CURRENT_USER, u"Software\\Classes\\User.Class\\CLSID", u"{id}");
  EXPECT_EQ(read("Both.Class"), "user");
  EXPECT_EQ(read("Machine.Class"), "machine only");
  EXPECT_EQ(read("User.Class\\CLSID"), "{id}");
  EXPECT_EQ(read("Nobody.Class"), "<none>");

  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    size = sizeof name;
    if (RegEnumKeyExA(root, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"both.class", "Machine.Class", "User.Class"}));
  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);

  put(HKEY_CLASSES_ROOT, u"Written.Class", u"through the root");
  HKEY user = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\Written.Class", 0, KEY_READ, &user), ERROR_SUCCESS);
  RegCloseKey(user);
  HKEY machine = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Written.Class", 0, KEY_READ, &machine),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

TEST_F(Registry, ReadOnlyHandlesAndRemoteRegistries) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Ro", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, Bytes(&one), 4), LONG(ERROR_ACCESS_DENIED));
  RegCloseKey(key);
  HKEY remote = nullptr;
  EXPECT_EQ(RegConnectRegistryW(u"\\\\elsewhere", HKEY_LOCAL_MACHINE, &remote), LONG(ERROR_BAD_NETPATH));
  EXPECT_EQ(RegConnectRegistryW(nullptr, HKEY_LOCAL_MACHINE, &remote), ERROR_SUCCESS);
  EXPECT_EQ(remote, HKEY_LOCAL_MACHINE);
}

TEST_F(Registry, BadStoreFilesGiveAnErrorAndStayUntouched) {
  const char* bad[] = {
      "garbage\n",
      "\"orphan\"=sz:\"value before any key\"\n",
      "[Software]\n\"v\"=dword:12\n",
      "[Software]\n\"v\"=sz:\"unterminated\n",
      "[Software]\n\"v\"=hex:0g\n",
      "[Software]\n\"v\"=sz:\"bad \\q escape\"\n",
      "[Software\\\\Twice]\n",
      "[Software\xFF]\n",
      "[Software]\n\"v\"=unknown:1\n",
      "[Software\n",
  };
  // A key name longer than the registry allows, also as the last part of
  // a path, and a path nested far deeper than any key may be (such a tree
  // would also exhaust the stack when it is written or freed).
  std::string deep = "[";
  for (int i = 0; i < 200000; ++i) deep += "a\\";
  deep += "a]\n";
  const std::string longName(256, 'n');
  const std::string refused[] = {
      "[Software\\" + longName + "]\n",
      "[" + longName + "\\Software]\n",
      deep,
  };
  // The machine's store refuses them (the user's sets them aside, below).
  ASSERT_EQ(mkdir((dir_ + "/machine").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/machine/registry").c_str(), 0755), 0);
  std::vector<std::string> all(std::begin(bad), std::end(bad));
  all.insert(all.end(), std::begin(refused), std::end(refused));
  for (const std::string& content : all) {
    SCOPED_TRACE(content.substr(0, 80));
    std::ofstream(MachineStore(), std::ios::binary | std::ios::trunc) << content;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), LONG(ERROR_BADDB));
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              LONG(ERROR_BADDB));
    EXPECT_EQ(ReadFile(MachineStore()), content);
  }
}

// A store the registry wrote carries its check line: a flipped bit or a
// cut anywhere is found though the text still reads. The user's store that
// does not read whole (so, or a text that does not read) is set aside
// under a name of its own, with its bytes, and said once on standard
// error; the hive then starts empty, and the next write makes a whole file
// without the damage. The machine's store is refused and left as it is.
TEST_F(Registry, AUserStoreThatDoesNotReadWholeIsSetAsideAndTheHiveStartsEmpty) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Plant\\Window", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  DWORD width = 640;
  ASSERT_EQ(RegSetValueExW(key, u"Width", 0, REG_DWORD, Bytes(&width), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string good = ReadFile(UserStore());
  const std::size_t name = good.find("Window");
  ASSERT_NE(std::string::npos, name);
  std::string flipped = good;
  flipped[name] ^= 0x20;  // "window": the text still reads, as another key
  struct TCase {
    const char* what;
    std::string text;
  };
  const TCase cases[] = {
      {"a bit flipped in a key's name", flipped},
      {"cut short", good.substr(0, good.size() / 2)},
      {"a text that does not read", "[Software\n\"v\"=dword:12\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& aside : SetAside()) std::remove(aside.c_str());
    std::ofstream(UserStore(), std::ios::binary | std::ios::trunc) << c.text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Plant", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Plant", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<std::string> aside = SetAside();
    ASSERT_EQ(1u, aside.size());
    EXPECT_EQ(c.text, ReadFile(aside[0]));
    EXPECT_FALSE(std::ifstream(UserStore()).good());
    EXPECT_NE(std::string::npos, said.find("does not read whole; it is kept as " + aside[0])) << said;
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    // The next write makes a whole store of its own values only.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Plant\\Window", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    DWORD height = 480;
    ASSERT_EQ(RegSetValueExW(key, u"Height", 0, REG_DWORD, Bytes(&height), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string fresh = ReadFile(UserStore());
    EXPECT_EQ(std::string::npos, fresh.find("window]")) << fresh;
    EXPECT_EQ(std::string::npos, fresh.find("Width")) << fresh;
    EXPECT_NE(std::string::npos, fresh.find("Height")) << fresh;
  }
  // The machine's store with a flipped bit: refused, untouched.
  ASSERT_EQ(mkdir((dir_ + "/machine").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/machine/registry").c_str(), 0755), 0);
  std::ofstream(MachineStore(), std::ios::binary | std::ios::trunc) << flipped;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), LONG(ERROR_BADDB));
  EXPECT_EQ(flipped, ReadFile(MachineStore()));
}

TEST_F(Registry, EveryHiveReadIsWrittenBackAsItWasRead) {
  using testing_tree::ReadTree;
  using testing_tree::RegTree;
  // An escaped backslash in a key name would turn into a separator when
  // the hive is written back: such a hive is refused as damaged.
  const std::string refused[] = {
      "[Plant%u005CLine1]\n\"v\"=dword:00000001\n",
      "[%u005C]\n",
      "[a%u005C]\n",
      "[%u005cb]\n",
      "[Software\\Plant%u005C]\n@=sz:\"x\"\n",
  };
  // Every other escape the store writes reads back on the same path.
  const std::string kept[] = {
      "[Plant%%Line1]\n\"v\"=sz:\"100%\"\n",
      "[Ctl%u0001%u007F\\Sub]\n\"tab\\there\"=sz:\"a\\\\b\\\"c\\r\\n\"\n",
      "[Half%uD800]\n@=dword:0000002a\n",
      "[Pair%uD83D%uDE00]\n\"\\uDC00\"=expand_sz:\"\\uD800\"\n",
      "[Brackets[x]]]\n\"]\"=hex:01,02\n",
      "[Names]\n\"n\\u0000v\"=multi_sz:\"a\",\"b\"\n\"e\"=multi_sz:\n",
      "[]\n\"root\"=hex(0):\n[Software]\n",
      "[Software\\\xC4\x8C\x65sky]\n\"\xC5\x99\"=expand_sz:\"%PATH%\"\n",
      "[A]\n[a\\b]\n\"x\"=hex(7):61,00,00,00\n\"X\"=dword:00000002\n",
      "[K]\n\"s\"=sz:\"a\\u0000b\"\n\"odd\"=hex(1):61\n\"q\"=hex(b):01,02,03,04,05,06,07,08\n",
      "; comment\r\n# another\r\n[Crlf]\r\n\"v\"=dword:ffffffff\r\n",
  };
  ASSERT_EQ(mkdir((dir_ + "/user").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/user/registry").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/machine").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/machine/registry").c_str(), 0755), 0);
  for (const std::string& content : refused) {
    SCOPED_TRACE(content);
    std::ofstream(MachineStore(), std::ios::binary | std::ios::trunc) << content;
    RegTree tree;
    EXPECT_EQ(ReadTree(HKEY_LOCAL_MACHINE, tree), LONG(ERROR_BADDB));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Elsewhere", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              LONG(ERROR_BADDB));
    EXPECT_EQ(ReadFile(MachineStore()), content);
  }
  for (const std::string& content : kept) {
    SCOPED_TRACE(content);
    std::ofstream(UserStore(), std::ios::binary | std::ios::trunc) << content;
    RegTree before, after;
    ASSERT_EQ(ReadTree(HKEY_CURRENT_USER, before), ERROR_SUCCESS);
    ASSERT_GT(before.size(), 1u);  // the root and at least one key
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Elsewhere", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string rewritten = ReadFile(UserStore());
    ASSERT_NE(rewritten, content);
    ASSERT_EQ(ReadTree(HKEY_CURRENT_USER, after), ERROR_SUCCESS);
    ASSERT_EQ(after.erase(u"Elsewhere"), 1u);
    EXPECT_EQ(after, before);
    // A further change rewrites the rewritten hive to the same text.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Elsewhere"), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Elsewhere", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadFile(UserStore()), rewritten);
  }
}

TEST_F(Registry, KeysNestedTooDeepAreRefused) {
  std::u16string path = u"Software";
  for (int i = 0; i < 600; ++i) path += u"\\k";
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            LONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(key, nullptr);
  // A path within the limit is created, stored and read back.
  path.resize(std::u16string(u"Software").size() + 2 * 400);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, SLOW_AStoreWithManyValuesReadsInLinearTime) {
  // 100000 distinct values in one key, the last one also given twice
  // (the later line wins): read in seconds even under a sanitizer and
  // load; read in quadratic time, they took many minutes.
  constexpr int kValues = 100000;
  std::string text = "[Software]\n";
  for (int i = 0; i < kValues; ++i) text += "\"v" + std::to_string(i) + "\"=dword:00000001\n";
  text += "\"V99999\"=dword:00000007\n";
  ASSERT_EQ(mkdir((dir_ + "/user").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/user/registry").c_str(), 0755), 0);
  std::ofstream(UserStore(), std::ios::binary | std::ios::trunc) << text;
  const DWORD start = GetTickCount();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0, d = 0, size = sizeof d;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, DWORD(kValues));
  ASSERT_EQ(RegQueryValueExW(key, u"v99999", nullptr, nullptr, reinterpret_cast<BYTE*>(&d), &size), ERROR_SUCCESS);
  EXPECT_EQ(d, 7u);
  RegCloseKey(key);
  EXPECT_LT(GetTickCount() - start, 120000u);
}

TEST_F(Registry, DamagedStoresNeverCrashTheReader) {
  // A valid store, then many damaged copies of it: each either reads or is
  // refused as a bad store, and nothing reads past what was written.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD d = 5;
  const BYTE blob[] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(key, u"s", 0, REG_SZ, Bytes(u"šíp\\\"x\""), 16), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"m", 0, REG_MULTI_SZ, Bytes(u"a\0b\0"), 10), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"d", 0, REG_DWORD, Bytes(&d), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"b", 0, 0x1234, blob, 3), ERROR_SUCCESS);
  RegCloseKey(key);
  // Copies of a hand-written text: they go to the reader, not to the check.
  const std::string good = HandWritten(ReadFile(UserStore()));
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    int edits = 1 + int(next() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      std::size_t at = next() % text.size();
      switch (next() % 3) {
        case 0: text[at] = char(next() & 0xFF); break;
        case 1: text.erase(at, 1 + next() % 8); break;
        default: text.resize(at); break;
      }
    }
    std::ofstream(UserStore(), std::ios::binary | std::ios::trunc) << text;
    LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, KEY_READ, &key);
    ASSERT_TRUE(r == ERROR_SUCCESS || r == LONG(ERROR_BADDB) || r == LONG(ERROR_FILE_NOT_FOUND)) << r;
    if (r != ERROR_SUCCESS) continue;
    BYTE data[64];
    WCHAR name[64];
    for (DWORD i = 0;; ++i) {
      DWORD nameSize = 64, size = sizeof data;
      if (RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, data, &size) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
  }
}

TEST_F(Registry, AValueWrittenByOneProcessIsReadByAnother) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RunChild({"--reg-child-write", "Greeting", "ahoj světe"}), 0u);
  // The open handle sees the other process's change.
  char16_t buf[32];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(key, u"greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"ahoj světe");
  RegCloseKey(key);
}

// A process keeps the tree it wrote for its next reads and writes; a
// store file that another writer put in its place (a new file renamed over
// it, as every writer does) is read anew, and a write after it keeps what
// that file brought.
TEST_F(Registry, AStoreReplacedAfterThisProcessWroteIsReadAgain) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1, two = 2, read = 0, size = 4;
  ASSERT_EQ(RegSetValueExW(key, u"Level", 0, REG_DWORD, Bytes(&one), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExW(key, u"Level", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, 1u);

  std::string text = HandWritten(ReadFile(UserStore()));
  const std::size_t at = text.find("\"Level\"=dword:00000001");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::strlen("\"Level\"=dword:00000001"), "\"Level\"=dword:00000002\n\"Other\"=dword:00000007");
  const std::string aside = UserStore() + ".outside";
  std::ofstream(aside, std::ios::binary | std::ios::trunc) << text;
  ASSERT_EQ(std::rename(aside.c_str(), UserStore().c_str()), 0);

  size = 4;
  ASSERT_EQ(RegQueryValueExW(key, u"Level", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, two);
  ASSERT_EQ(RegSetValueExW(key, u"Level", 0, REG_DWORD, Bytes(&one), 4), ERROR_SUCCESS);
  const std::string after = ReadFile(UserStore());
  EXPECT_NE(after.find("\"Level\"=dword:00000001"), std::string::npos) << after;
  EXPECT_NE(after.find("\"Other\"=dword:00000007"), std::string::npos) << after;
  RegCloseKey(key);
}

// A value is in the store when its write returns: a process killed right
// after (no exit, no pending sync run) leaves a whole store file that holds
// it and every value written before it.
TEST_F(Registry, AProcessKilledRightAfterAWriteKeepsTheValue) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string marker = dir_ + "/written";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessArgv({std::string(self, std::size_t(n)), "--reg-child-write-and-wait", marker}, nullptr,
                                nullptr, nullptr, &pi));
  const bool written = testkit::WaitFor("the child's writes", [&] { return access(marker.c_str(), F_OK) == 0; },
                                        60000);
  ASSERT_TRUE(TerminateProcess(pi.hProcess, 9));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ASSERT_TRUE(written);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Killed", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (DWORD i = 0; i < 3; ++i) {
    DWORD value = 0, size = 4;
    const std::u16string name = u"v" + Utf8ToUtf16(std::to_string(i));
    ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS)
        << i;
    EXPECT_EQ(value, 100 + i);
  }
  RegCloseKey(key);
  EXPECT_NE(ReadFile(UserStore()).find("\"v2\"=dword:00000066"), std::string::npos) << ReadFile(UserStore());
}

TEST_F(Registry, ConcurrentWritersInTwoProcessesLoseNothing) {
  const int kEach = 40;
  std::vector<std::string> argsA = {"--reg-child-writer", "a", std::to_string(kEach)};
  std::vector<std::string> argsB = {"--reg-child-writer", "b", std::to_string(kEach)};
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string exe(self, std::size_t(n));
  PROCESS_INFORMATION a{}, b{};
  argsA.insert(argsA.begin(), exe);
  argsB.insert(argsB.begin(), exe);
  ASSERT_TRUE(CreateProcessArgv(argsA, nullptr, nullptr, nullptr, &a));
  ASSERT_TRUE(CreateProcessArgv(argsB, nullptr, nullptr, nullptr, &b));
  // Meanwhile this process writes too.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (DWORD i = 0; i < DWORD(kEach); ++i) {
    std::u16string name = u"p" + Utf8ToUtf16(std::to_string(i));
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, Bytes(&i), 4), ERROR_SUCCESS);
  }
  HANDLE both[2] = {a.hProcess, b.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, both, 1, 60000), WAIT_OBJECT_0);
  for (auto* pi : {&a, &b}) {
    DWORD code = 99;
    GetExitCodeProcess(pi->hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi->hProcess);
    CloseHandle(pi->hThread);
  }
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, DWORD(3 * kEach));
  RegCloseKey(key);
}

TEST_F(Registry, MachineStoreRefusesAProcessThatMayNotWriteIt) {
  // The child runs in the group "nogroup", made the group of the users that
  // run instances, which may read the store.
  setenv("QK_MACHINE_GROUP", "nogroup", 1);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  DWORD v = 7;
  ASSERT_EQ(RegSetValueExW(key, u"Setting", 0, REG_DWORD, Bytes(&v), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  // Readable to the group of instances, writable only by its owner.
  for (const std::string& d : {dir_, dir_ + "/machine", dir_ + "/machine/registry"}) ASSERT_EQ(chmod(d.c_str(), 0755), 0);
  if (geteuid() != 0) {
    ASSERT_EQ(chmod((dir_ + "/machine/registry").c_str(), 0555), 0);
  }
  EXPECT_EQ(RunChild({"--reg-child-machine"}), 0u);
  unsetenv("QK_MACHINE_GROUP");
}

// The machine store holds the user list: its hive is readable only by its
// owner and the group of the users that run instances, the machine's key by
// its owner only, an older store left open is closed, and another user's
// process reads neither.
// The name of this process's own group, which it may give its files.
std::string OwnGroupName() {
  const struct group* g = getgrgid(getegid());
  return g != nullptr ? g->gr_name : "";
}

TEST_F(Registry, TheMachineStoreAndItsKeyAreClosedToOtherUsers) {
  // Without the store's group (none of its name, or the setting empty) the
  // owner alone reads the store.
  if (getgrnam("quorvik") == nullptr) unsetenv("QK_MACHINE_GROUP");
  else setenv("QK_MACHINE_GROUP", "qk-no-such-group", 1);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  DWORD v = 7;
  ASSERT_EQ(RegSetValueExW(key, u"Setting", 0, REG_DWORD, Bytes(&v), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string hive = dir_ + "/machine/registry/HKEY_LOCAL_MACHINE.reg";
  const std::string keyFile = dir_ + "/machine/registry/machine.key";
  auto mode = [](const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
  };
  auto write = [&](DWORD value) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return false;
    const bool ok = RegSetValueExW(k, u"Setting", 0, REG_DWORD, Bytes(&value), 4) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
  };
  EXPECT_EQ(0600u, mode(hive));
  setenv("QK_MACHINE_GROUP", "", 1);
  ASSERT_TRUE(write(8));
  EXPECT_EQ(0600u, mode(hive)) << "an empty setting names no group";
  std::string first, again;
  ASSERT_TRUE(MachineStoreKey(first));
  EXPECT_EQ(kMachineKeyBytes, first.size());
  ASSERT_TRUE(MachineStoreKey(again));
  EXPECT_EQ(first, again) << "the key is made once";
  EXPECT_EQ(kMachineKeyMode, mode(keyFile)) << "a new key is its owner's only";
  // A store an older version left readable by everyone is closed to its
  // owner alone.
  ASSERT_EQ(chmod(hive.c_str(), 0644), 0);
  ASSERT_EQ(chmod(keyFile.c_str(), 0644), 0);
  EXPECT_TRUE(TightenMachineStore());
  EXPECT_EQ(0600u, mode(hive));
  EXPECT_EQ(0600u, mode(keyFile));
  ASSERT_EQ(chmod(hive.c_str(), 0644), 0);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(0600u, mode(hive)) << "closed by its owner's next read";
  // One its own group read (an older version's write without the store's
  // group) is closed by the next write.
  ASSERT_EQ(chmod(hive.c_str(), 0640), 0);
  ASSERT_TRUE(write(10));
  EXPECT_EQ(0600u, mode(hive));

  // With the store's group, the group reads the store too, and the key
  // stays its owner's.
  const std::string group = OwnGroupName();
  ASSERT_FALSE(group.empty());
  setenv("QK_MACHINE_GROUP", group.c_str(), 1);
  ASSERT_TRUE(write(9));
  EXPECT_EQ(0640u, mode(hive));
  ASSERT_EQ(chmod(hive.c_str(), 0644), 0);
  ASSERT_EQ(chmod(keyFile.c_str(), 0644), 0);
  EXPECT_TRUE(TightenMachineStore());
  EXPECT_EQ(0640u, mode(hive));
  EXPECT_EQ(0640u, mode(keyFile));
  // A key the store's group reads is closed to it.
  EXPECT_TRUE(CloseMachineStoreKey());
  EXPECT_EQ(kMachineKeyMode, mode(keyFile));
  EXPECT_EQ(0640u, mode(hive));
  ASSERT_EQ(chmod(hive.c_str(), 0644), 0);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(0640u, mode(hive)) << "closed by its owner's next read";
  if (geteuid() != 0) GTEST_SKIP() << "another user's process needs root";
  for (const std::string& d : {dir_, dir_ + "/machine", dir_ + "/machine/registry"}) ASSERT_EQ(chmod(d.c_str(), 0755), 0);
  EXPECT_EQ(RunChild({"--reg-child-secret", hive, keyFile}), 0u);
}

// An application's own hive lives in the file it names and nowhere else;
// while HKEY_LOCAL_MACHINE is mapped to it, what is written to the machine's
// key goes there (as a component's self-registration does), and the
// machine store keeps what it held.
TEST_F(Registry, AnApplicationsHiveTakesWhatTheMachinesKeyWritesWhileMappedToIt) {
  auto writeMachine = [](DWORD value) {
    HKEY k;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Tree", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
      return false;
    const bool ok = RegSetValueExW(k, u"v", 0, REG_DWORD, Bytes(&value), 4) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
  };
  auto read = [](HKEY root) {
    DWORD v = 0, size = 4;
    HKEY k;
    if (RegOpenKeyExW(root, u"Software\\Tree", 0, KEY_READ, &k)) return DWORD(0);
    RegQueryValueExW(k, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return v;
  };
  ASSERT_TRUE(writeMachine(1));
  const std::string file = dir_ + "/tree/components.reg";
  HKEY app = nullptr;
  ASSERT_EQ(RegLoadAppKeyA(file.c_str(), &app, KEY_ALL_ACCESS, 0, 0), ERROR_SUCCESS);
  DWORD subkeys = 9;
  ASSERT_EQ(RegQueryInfoKeyW(app, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(0u, subkeys) << "a missing file is an empty hive";
  EXPECT_FALSE(std::ifstream(file).good()) << "and is not made by loading it";

  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, app), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(app), ERROR_SUCCESS);
  ASSERT_TRUE(writeMachine(2));
  EXPECT_EQ(2u, read(HKEY_LOCAL_MACHINE));
  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(1u, read(HKEY_LOCAL_MACHINE)) << "the machine store keeps its value";
  EXPECT_EQ(std::string::npos, ReadFile(dir_ + "/machine/registry/HKEY_LOCAL_MACHINE.reg").find("dword:00000002"));

  // Loaded again (read only), the file holds what was written, readable by
  // the users its folder lets in; a read-only handle writes nothing.
  ASSERT_EQ(RegLoadAppKeyA(file.c_str(), &app, KEY_READ, 0, 0), ERROR_SUCCESS);
  EXPECT_EQ(2u, read(app));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(kAppHiveMode, unsigned(st.st_mode & 07777));
  DWORD three = 3;
  EXPECT_EQ(RegSetValueExW(app, u"v", 0, REG_DWORD, Bytes(&three), 4), LONG(ERROR_ACCESS_DENIED));

  // Only the two stores' keys are mapped, and only to an open key.
  EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, app), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER), LONG(ERROR_INVALID_HANDLE));
  RegCloseKey(app);
  EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, app), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(1u, read(HKEY_LOCAL_MACHINE));

  // A damaged file gives an error and stays as it was.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage\n";
  EXPECT_EQ(RegLoadAppKeyA(file.c_str(), &app, KEY_READ, 0, 0), LONG(ERROR_BADDB));
  EXPECT_EQ(nullptr, app);
  EXPECT_EQ("garbage\n", ReadFile(file));
  EXPECT_EQ(RegLoadAppKeyA(nullptr, &app, KEY_READ, 0, 0), LONG(ERROR_INVALID_PARAMETER));
}

}  // namespace

// Child roles of this program, used by the tests above.
int RegistryChild(int argc, char** argv) {
  std::string role = argv[1];
  if (role == "--reg-child-write" && argc == 4) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
      return 10;
    std::u16string value = Utf8ToUtf16(argv[3]);
    std::u16string name = Utf8ToUtf16(argv[2]);
    LONG r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
    return r ? 11 : 0;
  }
  if (role == "--reg-child-writer" && argc == 4) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
      return 20;
    int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      std::string name = std::string(argv[2]) + std::to_string(i);
      DWORD v = DWORD(i);
      if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4)) return 21;
    }
    RegCloseKey(key);
    return 0;
  }
  if (role == "--reg-child-write-and-wait" && argc == 3) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Killed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
      return 60;
    for (DWORD i = 0; i < 3; ++i) {
      const std::u16string name = u"v" + Utf8ToUtf16(std::to_string(i));
      const DWORD value = 100 + i;
      if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4)) return 61;
    }
    // The key stays open; the parent kills this process once it sees this
    // (and a parent that ends first takes it along).
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) return 63;
    const int fd = open(argv[2], O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return 62;
    close(fd);
    for (;;) pause();
  }
  if (role == "--reg-child-secret" && argc == 4) {
    // Another user, in none of the store's groups.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 40;
    for (int i = 2; i < 4; ++i) {
      const int fd = open(argv[i], O_RDONLY);
      if (fd >= 0) return 40 + i;
      if (errno != EACCES) return 50 + i;
    }
    std::string key;
    if (MachineStoreKey(key) || !key.empty()) return 45;
    HKEY k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, KEY_READ, &k) == ERROR_SUCCESS) return 46;
    return 0;
  }
  if (role == "--reg-child-machine") {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 30;
    HKEY key;
    DWORD v = 0, size = 4;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, KEY_READ, &key)) return 31;
    if (RegQueryValueExW(key, u"Setting", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) || v != 7) return 32;
    if (RegSetValueExW(key, u"Setting", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != LONG(ERROR_ACCESS_DENIED))
      return 33;  // opened for reading only
    RegCloseKey(key);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quorvik", 0, KEY_ALL_ACCESS, &key) != LONG(ERROR_ACCESS_DENIED))
      return 34;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) !=
        LONG(ERROR_ACCESS_DENIED))
      return 35;
    return 0;
  }
  return 99;
}

}  // namespace w32

int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], "--reg-child", 11) == 0) return w32::RegistryChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
