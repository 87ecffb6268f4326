#include "rtbase/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "testkit/settings.h"
#include "tmpdir.h"

namespace {

using rtbase::DWORD;

// A bounded string of highest index N holding text (N + 1 characters).
template <DWORD N = 259>
struct Buf {
  char s[N + 1] = {};
  Buf() = default;
  explicit Buf(const std::string& t) { t.copy(s, N + 1); }
  static constexpr DWORD n = N;
  std::string str() const {
    DWORD k = 0;
    while (k <= N && s[k]) ++k;
    return std::string(s, k);
  }
};

TEST(PathSplitName, Table) {
  struct {
    const char *in, *dir, *name;
  } cases[] = {
      {"C:\\x.txt", "C:\\", "x.txt"},
      {"C:x.txt", "C:", "x.txt"},
      {"x.txt", "", "x.txt"},
      {"\\\\srv\\shr\\x", "\\\\srv\\shr\\", "x"},
      {"\\\\srv\\shr\\d\\x", "\\\\srv\\shr\\d", "x"},
      {"\\\\srv\\shr", "\\\\srv\\shr", ""},  // no root separator yet
      {"C:\\a\\x", "C:\\a", "x"},
      {"C:/a/x", "C:/a", "x"},  // either separator
      {"\\x", "\\x", ""},       // separator before the root position
  };
  for (auto& c : cases) {
    Buf<> dir, name;
    std::string in = c.in;
    rtbase::PathSplitName(DWORD(in.size()), in.c_str(), dir.n, dir.s, name.n, name.s);
    EXPECT_EQ(dir.str(), c.dir) << c.in;
    EXPECT_EQ(name.str(), c.name) << c.in;
  }
  // The wide form agrees, and a small name array is cut without terminator.
  std::u16string w = u"C:\\a\\long.txt";
  char16_t d[8], f[4];
  rtbase::PathSplitNameW(DWORD(w.size()), w.c_str(), 7, d, 3, f);
  EXPECT_EQ(std::u16string(d), u"C:\\a");
  EXPECT_EQ(std::u16string(f, 4), u"long");
}

TEST(PathExtensions, Table) {
  struct {
    const char* op;
    const char *in, *ext, *out;
  } cases[] = {
      {"wild", "dir\\name.ext", "", "dir\\*.ext"},
      {"wild", "dir\\name", "", "dir\\*"},
      {"wild", "name.txt", "", "*.txt"},
      {"wild", "a.b\\name", "", "a.b\\*"},
      {"add", "a.b\\c", "txt", "a.b\\c.txt"},
      {"add", "c.dat", "txt", "c.dat"},
      {"get", "dir\\x.tar.gz", "", "gz"},
      {"get", "d.x\\name", "", ""},
      {"remove", "dir\\x.tar.gz", "", "dir\\x.tar"},
      {"remove", "d.x\\name", "", "d.x\\name"},
      {"set", "a.txt", "bak", "a.bak"},
      {"set", "a", "bak", "a.bak"},
      {"set", "a", "", "a."},
      {"set", "dir\\", "bak", "dir.bak"},
      {"set", "C:", "bak", "C:"},
      {"set", "C:\\", "bak", "C:\\"},
      {"set", "x\\..", "bak", "x\\.."},
      {"set", ".", "bak", "."},
      {"set", "", "bak", ""},
  };
  for (auto& c : cases) {
    Buf<> p{std::string(c.in)};
    std::string ext = c.ext;
    std::string op = c.op;
    if (op == "wild") rtbase::PathMakeWildcard(p.n, p.s);
    if (op == "add") rtbase::PathAddExt(p.n, p.s, DWORD(ext.size()), ext.c_str());
    if (op == "remove") rtbase::PathRemoveExt(p.n, p.s);
    if (op == "set") rtbase::PathSetExt(p.n, p.s, DWORD(ext.size()), ext.c_str());
    if (op == "get") {
      Buf<> e;
      rtbase::PathGetExt(p.n, p.s, e.n, e.s);
      EXPECT_EQ(e.str(), c.out) << c.in;
      continue;
    }
    EXPECT_EQ(p.str(), c.out) << op << " " << c.in;
  }
  // Result cut at the capacity of the path array.
  Buf<4> small{std::string("ab")};
  rtbase::PathAddExt(small.n, small.s, 3, "txt");
  EXPECT_EQ(std::string(small.s, 5), "ab.tx");
}

TEST(PathHasExt, IgnoresCase) {
  EXPECT_TRUE(rtbase::PathHasExt(5, "A.TxT", 3, "txt"));
  EXPECT_TRUE(rtbase::PathHasExt(12, "dir\\pic.BMP", 3, "bmp"));
  EXPECT_FALSE(rtbase::PathHasExt(5, "a.txt", 2, "tx"));
  EXPECT_FALSE(rtbase::PathHasExt(4, "atxt", 3, "txt"));
}

TEST(PathMakeAndSplit, Table) {
  struct {
    const char *drv, *dir, *name, *ext, *out;
  } make[] = {
      {"C:", "\\dir", "f", "txt", "C:\\dir\\f.txt"},
      {"C:", "\\dir\\", "f", ".txt", "C:\\dir\\f.txt"},
      {"", "a/b/", "f", "", "a/b/f"},
      {"", "", "f", "x", "f.x"},
  };
  for (auto& c : make) {
    Buf<> p;
    std::string a = c.drv, b = c.dir, n = c.name, e = c.ext;
    rtbase::PathMake(p.n, p.s, DWORD(a.size()), a.c_str(), DWORD(b.size()), b.c_str(), DWORD(n.size()),
                     n.c_str(), DWORD(e.size()), e.c_str());
    EXPECT_EQ(p.str(), c.out);
  }
  struct {
    const char *in, *drv, *dir, *name, *ext;
  } split[] = {
      {"C:\\dir\\f.txt", "C:", "\\dir\\", "f", ".txt"},
      {"dir/sub/f.tar.gz", "", "dir/sub/", "f.tar", ".gz"},
      {"f", "", "", "f", ""},
      {"C:\\dir.d\\", "C:", "\\dir.d\\", "", ""},
      {"ab:x.y", "ab:", "", "x", ".y"},
  };
  for (auto& c : split) {
    Buf<> d, r, n, e;
    std::string in = c.in;
    rtbase::PathSplit(DWORD(in.size()), in.c_str(), d.n, d.s, r.n, r.s, n.n, n.s, e.n, e.s);
    EXPECT_EQ(d.str(), c.drv) << c.in;
    EXPECT_EQ(r.str(), c.dir) << c.in;
    EXPECT_EQ(n.str(), c.name) << c.in;
    EXPECT_EQ(e.str(), c.ext) << c.in;
  }
}

// A message names a file as the user can use it: the native path, whatever
// form the system gave it (its separators, a drive letter, another case
// of an existing folder), in code page 1250.
TEST(PathForMessage, IsTheNativePath) {
  rtbase_test::TempDir dir;
  const std::string root = dir.path();
  std::filesystem::create_directories(root + "/Archiv");
  testkit::TScopedSetting drive("QK_DRIVE_Q", root);
  std::string backslashed = root;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  const struct {
    std::string In, Shown;
  } cases[] = {
      {backslashed + "\\ARCHIV\\ARCPZH5A.DBF", root + "/Archiv/ARCPZH5A.DBF"},
      {"Q:\\archiv\\směna.TBW"_cz, root + "/Archiv/směna.TBW"_cz},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(c.Shown, rtbase::PathForMessage(DWORD(c.In.size()), c.In.c_str()));
  }
}

}  // namespace
