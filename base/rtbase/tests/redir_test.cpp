#include "rtbase/redir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "tmpdir.h"
#include "w32/errors.h"

namespace {

using namespace rtbase_test;
using namespace qk::literals;
using rtbase::DWORD;

constexpr DWORD kShareAll = w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE;

std::string Bs(std::string s) {
  for (auto& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string Str(const char* s) { return std::string(s, strnlen(s, 260)); }

std::string Full(FIOR::CRed2A& t, const std::string& name, bool useCurrentDir = true) {
  char out[260];
  t.MakeFullPath(QK_BS(name), 259, out, useCurrentDir);
  return Str(out);
}

TEST(RedFullPath, Normalises) {
  FIOR::CRed2A t;
  struct {
    const char *in, *out;
  } cases[] = {
      {"c:\\a\\.\\b\\..\\x.txt", "C:\\a\\x.txt"},
      {"c:\\..", "C:\\"},
      {"C:\\a\\..\\..\\..\\b", "C:\\b"},
      {"\\\\srv\\shr\\d\\..\\f", "\\\\srv\\shr\\f"},
      {"C:/a//b/", "C:\\a\\b\\"},
      {"d:\\x\\", "D:\\x\\"},
      {"\\a\\..\\..\\b", "\\b"},  // rooted on the current drive, which a native directory lacks
      {"/tmp/x/./y", "\\tmp\\x\\y"},
  };
  for (auto& c : cases) EXPECT_EQ(Full(t, c.in), c.out) << c.in;

  // Relative names: on the base directory, or on the current directory.
  EXPECT_EQ(Full(t, "a\\b.txt", false), "a\\b.txt");  // empty base: stays relative
  std::strcpy(t.baseDir, "C:\\base\\dir");
  EXPECT_EQ(Full(t, "..\\x", false), "C:\\base\\x");
  EXPECT_EQ(Full(t, ".\\y\\z", false), "C:\\base\\dir\\y\\z");
  std::string cwd = std::filesystem::current_path();
  EXPECT_EQ(Full(t, "q.txt", true), Bs(cwd) + "\\q.txt");

  // A path longer than its destination is refused, never cut: the
  // destination holds the empty text and the last error says why. One that
  // just fits keeps its terminator.
  struct {
    std::size_t chars;  // of the full path
    DWORD high;         // of the destination
    bool fits;
  } sizes[] = {{259, 259, true}, {260, 259, false}, {303, 299, false}, {8, 8, true}, {9, 8, false}};
  for (auto& c : sizes) {
    std::string name = "C:\\" + std::string(c.chars - 3, 'n');
    std::vector<char> out(c.high + 1, 'x');
    w32::SetLastError(0);
    EXPECT_EQ(t.MakeFullPath(QK_BS(name), c.high, out.data(), 1) != 0, c.fits) << c.chars;
    std::string got(out.data(), strnlen(out.data(), out.size()));
    ASSERT_LT(got.size(), out.size()) << "no terminator for " << c.chars;
    EXPECT_EQ(got, c.fits ? name : "") << c.chars;
    if (!c.fits) {
      EXPECT_EQ(w32::GetLastError(), w32::ERROR_FILENAME_EXCED_RANGE) << c.chars;
    }
  }
}

TEST(RedFullPath, JoinTooLongIsRefused) {
  // A folder of 250 characters and a name of 20: every join of them is
  // refused with its terminator in place, whether through the table or
  // through the default table's functions.
  FIOR::CRed2A t;
  std::string dir = "C:\\" + std::string(246, 'd');
  std::string name(20, 'm');
  char out[260];
  std::memset(out, 'x', sizeof out);
  w32::SetLastError(0);
  EXPECT_FALSE(t.MakeJoinedPath(259, out, QK_BS(dir), QK_BS(name), 0));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_FILENAME_EXCED_RANGE);
  std::memset(out, 'x', sizeof out);
  EXPECT_FALSE(rtbase::RedJoinPath(259, out, QK_BS(dir), QK_BS(name)));
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(rtbase::RedJoinPath(259, out, QK_BS(dir), 3, "abc"));
  EXPECT_EQ(Str(out), dir + "\\abc");
  // Placing a new file there is refused as well.
  std::string rel = std::string(200, 'r') + "\\" + std::string(80, 's');
  std::strcpy(t.baseDir, "C:\\base");
  std::memset(out, 'x', sizeof out);
  EXPECT_FALSE(t.Resolve(QK_BS(rel), 259, out));
  EXPECT_EQ(out[0], 0);
}

TEST(RedFullPath, Joins) {
  FIOR::CRed2A t;
  char out[260];
  auto join = [&](const std::string& dir, const std::string& name) {
    t.MakeJoinedPath(259, out, QK_BS(dir), QK_BS(name), 0);
    return Str(out);
  };
  EXPECT_EQ(join("C:\\a", "b\\c"), "C:\\a\\b\\c");
  EXPECT_EQ(join("C:\\a\\", "..\\c"), "C:\\c");
  EXPECT_EQ(join("C:\\a", "D:\\x"), "D:\\x");
  std::strcpy(t.baseDir, "C:\\app");
  EXPECT_EQ(join("pics", "p.bmp"), "C:\\app\\pics\\p.bmp");
  EXPECT_EQ(join("..\\common", "p.bmp"), "C:\\common\\p.bmp");
}

// An application folder with a redirection file:
//   app/app.red, app/Pictures/{y,z}.bmp, common/pictures/{x,z}.bmp,
//   app/texts/data/a.txt, app/fallback/w.dat
class RedTable : public testing::Test {
 protected:
  void SetUp() override {
    app_ = dir_ / "app";
    WriteBytes(app_ + "/Pictures/y.bmp", "y");
    WriteBytes(app_ + "/Pictures/z.bmp", "z1");
    WriteBytes(dir_ / "common/pictures/x.bmp", "x");
    WriteBytes(dir_ / "common/pictures/z.bmp", "z2");
    WriteBytes(app_ + "/texts/data/a.txt", "a");
    WriteBytes(app_ + "/fallback/w.dat", "w");
    WriteBytes(app_ + "/given.bmp", "g");
    red_ = app_ + "/app.red";
    WriteBytes(red_,
               "*.BMP = pictures; ..\\common\\pictures\r\n"
               "\r\n"
               "data\\*.txt=texts\r\n"
               "*.ini =\r\n"
               "noeq; a ;b\r\n");
  }
  std::string Find(FIOR::CRed2A& t, const std::string& name) {
    char out[260];
    if (!t.Find(QK_BS(name), 259, out)) return "-";
    return Str(out);
  }

  TempDir dir_;
  std::string app_, red_;
};

TEST_F(RedTable, LoadsRulesInFileOrder) {
  FIOR::CRed2A t;
  t.Load(QK_BS(red_));
  EXPECT_EQ(Str(t.baseDir), Bs(app_));
  std::vector<std::string> got;
  for (auto* r = t.rules; r; r = r->next) {
    std::string line = Str(r->pattern) + " =";
    for (auto* d = r->dirs; d; d = d->next) line += " [" + Str(d->dir) + "]";
    got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "*.BMP = [pictures] [..\\common\\pictures]",
                     "data\\*.txt = [texts]",
                     "*.ini =",
                     "noeq; a ;b = [noeq] [a] [b]",
                 }));
  // An unreadable file leaves no rules.
  std::string missing = dir_ / "none.red";
  t.Load(QK_BS(missing));
  EXPECT_EQ(t.rules, nullptr);
  t.Clear();
}

TEST_F(RedTable, FindsTheFirstFolderWhereTheFileExists) {
  FIOR::CRed2A t;
  t.Load(QK_BS(red_));
  std::string pics = Bs(app_) + "\\pictures\\";
  std::string common = Bs(dir_.path()) + "\\common\\pictures\\";
  EXPECT_EQ(Find(t, "y.bmp"), pics + "y.bmp");
  EXPECT_EQ(Find(t, "x.bmp"), common + "x.bmp");
  EXPECT_EQ(Find(t, "Z.Bmp"), pics + "Z.Bmp");  // both have it: the first wins
  EXPECT_EQ(Find(t, "q.bmp"), "-");
  EXPECT_EQ(Find(t, "data\\a.txt"), Bs(app_) + "\\texts\\data\\a.txt");
  EXPECT_EQ(Find(t, "data/a.txt"), Bs(app_) + "\\texts\\data\\a.txt");
  EXPECT_EQ(Find(t, "w.dat"), "-");

  // An absolute name is only tested as it stands.
  std::string absent = Bs(dir_.path()) + "\\elsewhere\\x.bmp";
  EXPECT_EQ(Find(t, absent), "-");
  std::string given = Bs(app_) + "\\GIVEN.BMP";
  EXPECT_EQ(Find(t, given), given);

  // The default directory catches names no rule covers.
  std::strcpy(t.defaultDir, "fallback");
  EXPECT_EQ(Find(t, "w.dat"), Bs(app_) + "\\fallback\\w.dat");

  // The found files open; what is not found is opened as named.
  auto h = t.OpenRead(5, "x.bmp", kShareAll);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  char c = 0;
  EXPECT_EQ(rtbase::FileRead(h, 0, &c, 1), 1u);
  EXPECT_EQ(c, 'x');
  rtbase::FileClose(h);
  EXPECT_EQ(t.Open(5, "q.bmp", kShareAll), rtbase::INVALID_FILE);
  t.Clear();
  EXPECT_EQ(t.rules, nullptr);
  EXPECT_EQ(Str(t.defaultDir), "");
}

TEST_F(RedTable, ResolvesNewFilesToTheFirstFolder) {
  FIOR::CRed2A t;
  t.Load(QK_BS(red_));
  char out[260];
  EXPECT_TRUE(t.Resolve(5, "q.bmp", 259, out));
  EXPECT_EQ(Str(out), Bs(app_) + "\\pictures\\q.bmp");
  EXPECT_TRUE(t.Resolve(5, "n.xyz", 259, out));
  EXPECT_EQ(Str(out), Bs(app_) + "\\n.xyz");  // no rule: on the base directory
  std::strcpy(t.defaultDir, "fallback");
  EXPECT_TRUE(t.Resolve(5, "n.xyz", 259, out));
  EXPECT_EQ(Str(out), Bs(app_) + "\\fallback\\n.xyz");
  EXPECT_TRUE(t.Resolve(7, "C:\\a\\.\\b", 259, out));
  EXPECT_EQ(Str(out), "C:\\a\\b");

  // Create puts the file where Resolve says; Delete finds it again.
  auto h = t.Create(5, "n.bmp", kShareAll);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  rtbase::FileClose(h);
  EXPECT_TRUE(std::filesystem::exists(app_ + "/Pictures/n.bmp"));
  EXPECT_TRUE(t.Delete(5, "n.bmp"));
  EXPECT_FALSE(std::filesystem::exists(app_ + "/Pictures/n.bmp"));
  EXPECT_FALSE(t.Delete(5, "n.bmp"));
  t.Clear();
}

TEST_F(RedTable, WideFileAndDriveNames) {
  // A UTF-16 file with a Czech folder name; the drive C: of the names is the
  // temporary folder.
  std::u16string text = u"*.bmp = obr\u00E1zky\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t ch : text) {
    bytes += static_cast<char>(ch & 0xFF);
    bytes += static_cast<char>(ch >> 8);
  }
  WriteBytes(app_ + "/wide.red", bytes);
  WriteBytes(app_ + "/obr\xC3\xA1zky/p.bmp", "p");  // UTF-8 on disk
  ::setenv("QK_DRIVE_C", dir_.path().c_str(), 1);
  FIOR::CRed2A t;
  std::string red = "C:\\APP\\WIDE.RED";
  t.Load(QK_BS(red));
  ASSERT_NE(t.rules, nullptr);
  EXPECT_EQ(Str(t.rules->dirs->dir), "obrázky"_cz);
  EXPECT_EQ(Str(t.baseDir), "C:\\APP");
  EXPECT_EQ(Find(t, "P.BMP"), std::string("C:\\APP\\") + "obrázky"_cz + "\\P.BMP");
  std::string abs = "C:\\App\\Pictures\\Y.BMP";
  auto h = t.OpenRead(QK_BS(abs), kShareAll);
  EXPECT_NE(h, rtbase::INVALID_FILE);
  rtbase::FileClose(h);
  ::unsetenv("QK_DRIVE_C");
  t.Clear();
}

void PutText(DWORD np, char* path, const std::string& s) {
  std::size_t k = s.size() < np + 1u ? s.size() : np + 1u;
  s.copy(path, k);
  if (k < np + 1u) path[k] = 0;
}

// A derived table with its own Locate: the *Located operations use it,
// Open and Find do not.
class TFixedTable : public FIOR::CRed2A {
 public:
  std::string target;
  FIOR::BOOL Locate(DWORD, const char*, DWORD np, char* path) override {
    PutText(np, path, target);
    return 1;
  }
};

TEST_F(RedTable, VirtualLocate) {
  TFixedTable t;
  t.target = dir_ / "common/pictures/z.bmp";
  char out[260];
  EXPECT_TRUE(t.GetFullPath(5, "y.bmp", 259, out));
  EXPECT_EQ(Str(out), t.target);
  auto h = t.OpenReadLocated(5, "y.bmp", kShareAll);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  char buf[4] = {};
  EXPECT_EQ(rtbase::FileRead(h, 3, buf, 4), 2u);
  EXPECT_EQ(std::string(buf), "z2");
  rtbase::FileClose(h);
  EXPECT_EQ(t.OpenRead(5, "y.bmp", kShareAll), rtbase::INVALID_FILE);  // Find: no rules
  EXPECT_TRUE(t.DeleteLocated(5, "y.bmp"));
  EXPECT_FALSE(std::filesystem::exists(t.target));
}

TEST_F(RedTable, DefaultTable) {
  rtbase::RedLoad(QK_BS(red_));
  char out[260];
  EXPECT_TRUE(rtbase::RedLocate(5, "x.bmp", 259, out));
  EXPECT_EQ(Str(out), Bs(dir_.path()) + "\\common\\pictures\\x.bmp");
  EXPECT_TRUE(rtbase::RedResolve(5, "r.bmp", 259, out));
  EXPECT_EQ(Str(out), Bs(app_) + "\\pictures\\r.bmp");
  auto h = rtbase::RedCreate(5, "r.bmp", kShareAll);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  rtbase::FileClose(h);
  h = rtbase::RedOpen(5, "r.bmp", kShareAll);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  rtbase::FileClose(h);
  h = rtbase::RedOpenRead(5, "R.BMP", kShareAll);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  rtbase::FileClose(h);
  EXPECT_TRUE(rtbase::RedDelete(5, "r.bmp"));
  rtbase::RedFullPath(8, "c:\\a\\..\\", 259, out);
  EXPECT_EQ(Str(out), "C:\\");
  rtbase::RedJoinPath(259, out, 4, "C:\\a", 1, "b");
  EXPECT_EQ(Str(out), "C:\\a\\b");
  rtbase::RedClear();
  EXPECT_FALSE(rtbase::RedLocate(5, "x.bmp", 259, out));
}

}  // namespace
