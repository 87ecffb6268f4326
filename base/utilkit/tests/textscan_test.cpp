#include "utilkit/textscan.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qk/cp1250.h"

namespace vscan {
namespace {

DWORD N(const char* s) {
  return DWORD(std::strlen(s));
}
DWORD N(const char16_t* s) {
  return DWORD(std::char_traits<char16_t>::length(s));
}
#define T(x) N(x), x

class TextScanner : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/textscan_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const char* name) { return dir_ + "/" + name; }
  std::string Write(const char* name, const std::string& bytes) {
    std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string Read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string Value(CTextScanner& s, const char* key) {
    char v[257];
    return s.GetKeyStr(T(key), 256, v) ? std::string(v) : "<false>";
  }
  // Every line as the scanner holds it: "[name]" or "name=value".
  static std::vector<std::string> Lines(CTextScanner& s) {
    std::vector<std::string> out;
    for (auto* e = s.lines.first; e; e = e->next) {
      auto* l = static_cast<CTextScannerLine*>(e);
      out.push_back(l->isSection ? "[" + std::string(l->name) + "]"
                                 : std::string(l->name) + "=" + l->value);
    }
    return out;
  }

  // Saves the scanner (as changed) and reads the file into another one:
  // its lines, or "<refused>" when the file does not read.
  std::vector<std::string> SavedAndRead(CTextScanner& s) {
    s.modified = 1;
    if (!s.Save()) return {"<not saved>"};
    CTextScanner again;
    if (!again.Init(DWORD(std::strlen(s.fileName)), s.fileName)) return {"<refused>"};
    return Lines(again);
  }

  std::string dir_;
};

TEST_F(TextScanner, SectionsAndKeysOfAFile) {
  std::string p = Write("a.ini", "[a]\r\nx=1\r\n\r\n[b]\r\n  x = 2\t\r\n");
  CTextScanner s;
  ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"[a]", "x=1", "[b]", "x=2"}));
  EXPECT_EQ(s.modified, 0);
  ASSERT_TRUE(s.SetSection(T("b")));
  std::int32_t v = 0;
  EXPECT_TRUE(s.GetKeyInt(T("x"), v));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(s.SetSection(T("c")));
  EXPECT_EQ(s.currentSection, s.lines.first) << "a missing section makes the first line current";
  EXPECT_EQ(Value(s, "x"), "1");
  EXPECT_EQ(Value(s, "X"), "<false>") << "names are compared exactly";
}

TEST_F(TextScanner, LinesAreClassified) {
  std::string longLine(300, 'z');
  std::string p = Write("b.ini", "lead=0\nsecond=1\n[abc\n[ab]cd\n\tname\t\nk = v = w\n" +
                                     longLine + "\nend\x1Arest\nlast");
  CTextScanner s;
  ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  EXPECT_EQ(Lines(s),
            (std::vector<std::string>{"lead=0", "second=1", "[ab]", "name=name", "k=v = w",
                                      std::string(80, 'z') + "=" + std::string(256, 'z'),
                                      std::string(44, 'z') + "=" + std::string(44, 'z'), "end=end",
                                      "rest=rest", "last=last"}));
  // The first line is current: only the keys after it are found...
  EXPECT_EQ(Value(s, "second"), "1");
  EXPECT_EQ(Value(s, "lead"), "<false>");
  // ... but an enumeration sees the whole group.
  char name[81], value[257];
  ASSERT_TRUE(s.GetFirstKey(80, name, 256, value));
  EXPECT_STREQ(name, "lead");
  ASSERT_TRUE(s.GetNextKey(80, name, 256, value));
  EXPECT_STREQ(name, "second");
  EXPECT_FALSE(s.GetNextKey(80, name, 256, value)) << "stops at the section line";
  EXPECT_STREQ(name, "");
}

TEST_F(TextScanner, TypedValues) {
  std::string p = Write(
      "c.ini",
      "[t]\nb1=true\nb2=False\nb3=yes\nr1=10, 20; 300  200\nr2=-5, 0, -1, 10\nn=-17\nc=4000000000\n"
      "f=2.5E-3\nbad=12x\n");
  CTextScanner s;
  ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  ASSERT_TRUE(s.SetSection(T("t")));
  bool flag = false;
  EXPECT_TRUE(s.GetKeyBool(T("b1"), flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(s.GetKeyBool(T("b2"), flag));
  EXPECT_FALSE(flag);
  flag = true;
  EXPECT_FALSE(s.GetKeyBool(T("b3"), flag));
  EXPECT_TRUE(flag) << "unchanged";
  vcom::CRect r;
  EXPECT_TRUE(s.GetKeyRect(T("r1"), r));
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 200);
  EXPECT_FALSE(s.GetKeyRect(T("r2"), r)) << "a negative width is no unsigned number";
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.height, 10) << "all four are stored";
  std::int32_t i = 0;
  EXPECT_TRUE(s.GetKeyInt(T("n"), i));
  EXPECT_EQ(i, -17);
  EXPECT_FALSE(s.GetKeyInt(T("bad"), i));
  DWORD c = 0;
  EXPECT_TRUE(s.GetKeyCard(T("c"), c));
  EXPECT_EQ(c, 4000000000u);
  double f = 0;
  EXPECT_TRUE(s.GetKeyReal(T("f"), f));
  EXPECT_DOUBLE_EQ(f, 2.5e-3);

  ASSERT_TRUE(s.SetKeyRect(T("r3"), 1, 2, 3, 4));
  EXPECT_EQ(Value(s, "r3"), "1, 2, 3, 4");
  ASSERT_TRUE(s.SetKeyBool(T("b3"), true));
  EXPECT_EQ(Value(s, "b3"), "TRUE");
  ASSERT_TRUE(s.SetKeyCard(T("c"), 7));
  EXPECT_EQ(Value(s, "c"), "7");
  // 17 significant digits in exponent form, trimmed.
  const std::pair<double, const char*> reals[] = {{0.1, "1.0000000000000001E-1"},
                                                  {-1234.5678e-100, "-1.2345678E-97"},
                                                  {1.0 / 3.0, "3.3333333333333331E-1"}};
  for (auto [x, text] : reals) {
    ASSERT_TRUE(s.SetKeyReal(T("f"), x));
    EXPECT_EQ(Value(s, "f"), text);
    EXPECT_TRUE(s.GetKeyReal(T("f"), f));
    EXPECT_DOUBLE_EQ(f, x);
  }
}

TEST_F(TextScanner, ChangesAreWrittenInNormalForm) {
  std::string p = Write("d.ini", "; comment\n  [a] trailing\nx=1\n\n\n[b]\n   x   =   2\n");
  CTextScanner s;
  ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  ASSERT_TRUE(s.SetSection(T("a")));
  ASSERT_TRUE(s.SetKeyStr(T("new"), T("value"))); // after x=1, before [b]
  ASSERT_TRUE(s.SetKeyStr(T("x"), T("10")));
  ASSERT_TRUE(s.CreateSection(T("c")));
  ASSERT_TRUE(s.SetKeyInt(T("n"), -3));
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Read(p), "; comment = ; comment\r\n"
                     "\r\n[a]\r\nx = 10\r\nnew = value\r\n"
                     "\r\n[b]\r\nx = 2\r\n"
                     "\r\n[c]\r\nn = -3\r\n");

  // The normal form reads back as it was and is written again unchanged.
  std::string normal = Read(p);
  CTextScanner again;
  ASSERT_TRUE(again.Init(DWORD(p.size()), p.c_str()));
  EXPECT_EQ(Lines(again), Lines(s));
  again.modified = 1;
  std::filesystem::remove(p);
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(Read(p), normal);
}

TEST_F(TextScanner, SaveWritesOnlyAfterChanges) {
  std::string p = Path("new.ini");
  CTextScanner s;
  ASSERT_TRUE(s.Create(T("s"), DWORD(p.size()), p.c_str()));
  EXPECT_FALSE(std::filesystem::exists(p)) << "nothing is written before Save";
  ASSERT_TRUE(s.SetKeyStr(T("k"), T("v")));
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Read(p), "[s]\r\nk = v\r\n");
  std::filesystem::remove(p);
  ASSERT_TRUE(s.Save()) << "still modified: written again";
  EXPECT_EQ(Read(p), "[s]\r\nk = v\r\n");

  CTextScanner loaded;
  ASSERT_TRUE(loaded.Init(DWORD(p.size()), p.c_str()));
  std::filesystem::remove(p);
  EXPECT_TRUE(loaded.Save());
  EXPECT_FALSE(std::filesystem::exists(p)) << "no change, no write";

  // A file that cannot be read is never overwritten by what was held.
  std::string missing = Path("missing.ini");
  EXPECT_FALSE(s.Init(DWORD(missing.size()), missing.c_str()));
  EXPECT_TRUE(s.lines.IsEmpty());
  EXPECT_STREQ(s.fileName, missing.c_str());
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(std::filesystem::exists(missing));

  std::string noDir = Path("no/such/dir.ini");
  ASSERT_TRUE(s.Create(T("s"), DWORD(noDir.size()), noDir.c_str()));
  EXPECT_FALSE(s.Save());
}

TEST_F(TextScanner, SLOW_FilesOfTooManyLinesAreRefusedAndKept) {
  std::string big;
  for (int i = 0; i <= 200000; ++i)
    big += "k\n";
  std::string p = Write("big.ini", big);
  CTextScanner s;
  ASSERT_TRUE(s.Create(T("held"), DWORD(p.size()), p.c_str()));
  EXPECT_FALSE(s.Init(DWORD(p.size()), p.c_str()));
  EXPECT_TRUE(s.lines.IsEmpty());
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(Read(p).size(), big.size()) << "the file is left as it was";
}

TEST_F(TextScanner, RepeatedKeysAndSectionEdits) {
  std::string p = Write("e.ini", "[first]\nf=1\n[list]\nitem=a\nother=x\nitem=b\n[tail]\nitem=z\n");
  CTextScanner s;
  ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  ASSERT_TRUE(s.SetSection(T("list")));
  s.AddKeyStr(T("item"), T("c"));
  char v[257];
  std::vector<std::string> items;
  for (bool ok = s.GetFirstKeyStr(T("item"), 256, v); ok; ok = s.GetNextKeyStr(T("item"), 256, v))
    items.push_back(v);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(s.cursor && static_cast<CTextScannerLine*>(s.cursor)->isSection)
      << "the cursor rests on [tail]";

  ASSERT_TRUE(s.ClearSection(T("list")));
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"[first]", "f=1", "[list]", "[tail]", "item=z"}));
  EXPECT_FALSE(s.ClearSection(T("none")));
  ASSERT_TRUE(s.DeleteSection(T("first")));
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"[list]", "[tail]", "item=z"}));
  EXPECT_EQ(s.currentSection, s.lines.first);
  ASSERT_TRUE(s.DeleteSection(T("tail")));
  ASSERT_TRUE(s.DeleteSection(T("list")));
  EXPECT_TRUE(s.lines.IsEmpty());
  EXPECT_EQ(s.currentSection, nullptr);
  EXPECT_FALSE(s.SetKeyStr(T("k"), T("v"))) << "no current section";
  s.AddKeyStr(T("k"), T("v"));
  EXPECT_TRUE(s.lines.IsEmpty());
  EXPECT_EQ(s.lines.count, 0u);
}

TEST_F(TextScanner, WideScannerAndUtf16Files) {
  // UTF-16 with its mark, read by the wide scanner and saved back as UTF-16.
  std::u16string text = u"[Síť]\r\nNázev=Čárka\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text)
    bytes += std::string{char(c & 0xFF), char(c >> 8)};
  std::string p = Write("w.ini", bytes);
  std::u16string wp(p.begin(), p.end());
  CTextScannerW w;
  ASSERT_TRUE(w.Init(DWORD(wp.size()), wp.c_str()));
  EXPECT_EQ(w.unicodeFile, 1);
  EXPECT_EQ(w.saveUnicode, 1);
  ASSERT_TRUE(w.SetSection(T(u"Síť")));
  char16_t v[257];
  ASSERT_TRUE(w.GetKeyStr(T(u"Název"), 256, v));
  EXPECT_EQ(std::u16string(v), u"Čárka");
  ASSERT_TRUE(w.SetKeyStr(T(u"Název"), T(u"Tečka")));
  ASSERT_TRUE(w.Save());
  std::u16string saved = u"[Síť]\r\nNázev = Tečka\r\n";
  std::string want = "\xFF\xFE";
  for (char16_t c : saved)
    want += std::string{char(c & 0xFF), char(c >> 8)};
  EXPECT_EQ(Read(p), want);

  // The narrow scanner reads the same file and writes 8-bit text.
  CTextScanner s;
  ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  ASSERT_TRUE(s.SetSection(T("Síť"_cz)));
  EXPECT_EQ(Value(s, "Název"_cz), "Tečka"_cz);
  s.modified = 1;
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(Read(p), std::string("[Síť]\r\nNázev = Tečka\r\n"_cz));

  // An 8-bit file stays 8-bit in the wide scanner unless asked otherwise;
  // UTF-16 without a mark is recognised by its zero bytes.
  CTextScannerW w2;
  ASSERT_TRUE(w2.Init(DWORD(wp.size()), wp.c_str()));
  EXPECT_EQ(w2.unicodeFile, 0);
  ASSERT_TRUE(w2.SetSection(T(u"Síť")));
  ASSERT_TRUE(w2.SetKeyStr(T(u"Nové"), T(u"ř")));
  ASSERT_TRUE(w2.Save());
  EXPECT_EQ(Read(p), std::string("[Síť]\r\nNázev = Tečka\r\nNové = ř\r\n"_cz));
  w2.SetSaveUnicode(true);
  ASSERT_TRUE(w2.Save());
  std::string noMark = Write("nomark.ini", Read(p).substr(2));
  std::u16string wn(noMark.begin(), noMark.end());
  CTextScannerW w3;
  ASSERT_TRUE(w3.Init(DWORD(wn.size()), wn.c_str()));
  EXPECT_EQ(w3.unicodeFile, 1);
  ASSERT_TRUE(w3.SetSection(T(u"Síť")));
  ASSERT_TRUE(w3.GetKeyStr(T(u"Nové"), 256, v));
  EXPECT_EQ(std::u16string(v), u"ř");
  w3.Done();
  EXPECT_EQ(w3.unicodeFile, 0);
  EXPECT_TRUE(w3.lines.IsEmpty());
}

TEST_F(TextScanner, EveryFileReadIsSavedSoThatItReadsBackTheSame) {
  const std::string n80(80, 'n'), v175(175, 'v'), v254(254, 'v');
  const std::string cutAtBlank = std::string(79, 'a') + " b";  // an 80-character cut ends in a blank
  const std::string longBare = std::string(79, 'w') + " " + std::string(176, 'w');  // 256 characters, no "="
  const std::string files[] = {
      "\r\n\xFF\xFEname=v\r\n[s]\r\nk=1\r\n",           // FF FE after a blank line
      "  \t\xFF\xFE\r\n",                                     // ... after blanks
      "\xFF\xFE=x\n",                                          // read as UTF-16 from the start
      "\n\n; comment\n# also\n[a]\nx=1\n",                    // blank and comment lines first
      "[s]\n" + n80 + "=" + v175 + "\n",                        // 256 characters: fits without the blanks
      "[s]\nk=" + v254 + "\n",
      "[s]\n" + cutAtBlank + "=1\n" + longBare + "\n",
      "[s]\nk=" + std::string(300, 'x') + "\n",                 // read in two pieces
      "[ padded ]\n= empty name\nv = =starts with =\nname only\n[]\n",
  };
  for (const std::string& text : files) {
    SCOPED_TRACE(text.substr(0, 60));
    std::string p = Write("rt.ini", text);
    CTextScanner s;
    ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
    const std::vector<std::string> held = Lines(s);
    EXPECT_EQ(SavedAndRead(s), held);
    const std::string saved = Read(p);
    EXPECT_FALSE(saved.size() >= 2 && saved[0] == '\xFF' && saved[1] == '\xFE');
  }
}

TEST_F(TextScanner, SettersKeepOnlyWhatReadsBack) {
  const std::string n80(80, 'n');
  struct Case {
    std::string key, value;
    bool kept;
  } cases[] = {
      {n80, std::string(175, 'v'), true},   // "name=value" is 256 characters
      {n80, std::string(176, 'v'), false},  // one more does not fit a line
      {n80, std::string(256, 'v'), false},
      {"k", std::string(254, 'v'), true},
      {"k", std::string(256, 'v'), false},
      {std::string(80, 'w'), std::string(256, 'w'), true},  // written as the bare line
      {"k", "a = b [c] ; d", true},
      {"x]", "[v", true},
      {"", "value", true},
      {"\xFF\xFEk", "v", true},
      {"a=b", "v", false},
      {"[k]", "v", false},
      {" k", "v", false},
      {"k", "v\t", false},
      {"k", "one\ntwo", false},
      {"k", "one\rtwo", false},
      {"k", "one\x1Atwo", false},
      {std::string(79, 'a') + " b", "v", false},  // cut to 80, the name would end in a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.value.substr(0, 20));
    std::string p = Path("set.ini");
    CTextScanner s;
    ASSERT_TRUE(s.Create(T("s"), DWORD(p.size()), p.c_str()));
    EXPECT_EQ(s.SetKeyStr(DWORD(c.key.size()), c.key.c_str(), DWORD(c.value.size()), c.value.c_str()), c.kept);
    s.AddKeyStr(DWORD(c.key.size()), c.key.c_str(), DWORD(c.value.size()), c.value.c_str());
    const std::vector<std::string> held = Lines(s);
    EXPECT_EQ(held.size(), c.kept ? 3u : 1u);
    EXPECT_EQ(SavedAndRead(s), held);
  }
  // Section names: "]" and line breaks cannot be written back.
  std::string p = Path("sec.ini");
  CTextScanner s;
  EXPECT_FALSE(s.Create(T("a]b"), DWORD(p.size()), p.c_str()));
  EXPECT_TRUE(s.lines.IsEmpty());
  EXPECT_FALSE(s.CreateSection(T("x\ny")));
  EXPECT_TRUE(s.CreateSection(T(" (spaced) ")));
  EXPECT_TRUE(s.SetKeyInt(T("n"), 5));
  EXPECT_EQ(SavedAndRead(s), (std::vector<std::string>{"[ (spaced) ]", "n=5"}));
}

TEST_F(TextScanner, ALineHoldingAZeroIsRefusedAndTheFileKept) {
  const std::string files[] = {
      std::string("[s]\nName=Pump\0 station 4\nk=1\n", 29),
      std::string("[s\0]\n", 6),
      std::string("[s]\nk=1\n\0", 9),
      std::string("[\0\0\0]\0\n\0", 8),  // UTF-16 without a mark: a 0 unit inside
  };
  for (const std::string& text : files) {
    std::string p = Write("nul.ini", text);
    CTextScanner s;
    ASSERT_TRUE(s.Create(T("held"), DWORD(p.size()), p.c_str()));
    EXPECT_FALSE(s.Init(DWORD(p.size()), p.c_str()));
    EXPECT_TRUE(s.lines.IsEmpty());
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(Read(p), text);
  }
}

// The lines of a file read by the scanner's rules for texts longer than a
// scanner's line keeps: 8-bit and UTF-16 alike, by default as a scanner
// loads them.
TEST_F(TextScanner, FileLinesReadWithinTheLimitsGiven) {
  const std::string v(400, 'v'), z(300, 'z'), text = "[s]\nk = " + v + "\n" + z + "\n[abc\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : text)
    utf16 += std::string{c, '\0'};
  auto lines = [](const std::vector<TTextFileLine>& ls) {
    std::vector<std::string> out;
    for (const auto& l : ls)
      out.push_back(l.isSection ? "[" + l.name + "]" : l.name + "=" + l.value);
    return out;
  };
  for (const std::string& bytes : {text, utf16}) {
    const std::string p = Write("long.ini", bytes);
    std::vector<TTextFileLine> read;
    ASSERT_TRUE(ReadTextFileLines(DWORD(p.size()), p.c_str(), TTextFileLimits{1024, 511, 511}, read));
    EXPECT_EQ(lines(read), (std::vector<std::string>{"[s]", "k=" + v, z + "=" + z}));
    ASSERT_TRUE(ReadTextFileLines(DWORD(p.size()), p.c_str(), TTextFileLimits{1024, 100, 350}, read));
    EXPECT_EQ(lines(read), (std::vector<std::string>{"[s]", "k=" + v.substr(0, 350), z.substr(0, 100) + "=" + z}));
    CTextScanner s;
    ASSERT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
    ASSERT_TRUE(ReadTextFileLines(DWORD(p.size()), p.c_str(), TTextFileLimits{}, read));
    EXPECT_EQ(lines(read), Lines(s));
  }
  std::vector<TTextFileLine> read;
  const std::string nul = Write("nul.ini", std::string("[s]\nk=1\0\n", 10));
  EXPECT_FALSE(ReadTextFileLines(DWORD(nul.size()), nul.c_str(), TTextFileLimits{}, read));
  EXPECT_TRUE(read.empty());
  const std::string missing = Path("none.ini");
  EXPECT_FALSE(ReadTextFileLines(DWORD(missing.size()), missing.c_str(), TTextFileLimits{}, read));
}

TEST_F(TextScanner, WalkingKeysTakesTimeLinearInTheirNumber) {
  // Walks over 50,000 and over 200,000 key lines: linear, the larger takes
  // about four times as long; searching the list for the cursor at every
  // step made it sixteen times. The time is the thread's own processor
  // time, which the other processes of a loaded machine do not add to, and
  // the walks alternate, keeping the quickest of each size, until the
  // quickest ones are in the linear range or the rounds run out.
  auto load = [&](CTextScanner& s, const char* name, int keys) {
    std::string text = "[s]\n";
    for (int i = 1; i < keys; ++i)
      text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    std::string p = Write(name, text);
    EXPECT_TRUE(s.Init(DWORD(p.size()), p.c_str()));
  };
  auto cpuSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  auto walk = [&](CTextScanner& s, int keys) {
    char name[81], value[257];
    int seen = 0;
    const double start = cpuSeconds();
    for (bool ok = s.GetFirstKey(80, name, 256, value); ok; ok = s.GetNextKey(80, name, 256, value))
      ++seen;
    const double took = cpuSeconds() - start;
    EXPECT_EQ(seen, keys - 1);
    return took;
  };
  constexpr int kSmall = 50000, kLarge = 200000, kMinRounds = 3, kMaxRounds = 15;
  CTextScanner smallScan, largeScan;
  load(smallScan, "small.ini", kSmall);
  load(largeScan, "large.ini", kLarge);
  double small = 1e30, large = 1e30;
  for (int round = 0; round < kMaxRounds; ++round) {
    small = std::min(small, walk(smallScan, kSmall));
    large = std::min(large, walk(largeScan, kLarge));
    if (round + 1 >= kMinRounds && large < small * 9) break;
  }
  EXPECT_LT(large, small * 9) << small << " s for 50,000 lines, " << large << " s for 200,000";
}

} // namespace
} // namespace vscan

#undef T
