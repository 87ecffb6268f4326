// The application's redirection file: found beside the application or in
// the current directory, its directories made absolute against its own
// directory (drive-relative, relative, UNC and absolute items), a UTF-16
// twin, no file at all, and no temporary folder to write the copy to.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qke_com/redirection.h"
#include "views/vcore.h"
#include "views/view.h"

namespace redirection_tests {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The directories of every rule, "pattern=dir|dir|...".
std::vector<std::string> Rules(const FIOR::CRed2A& table) {
  std::vector<std::string> out;
  for (const FIOR::TRedRule* r = table.rules; r; r = r->next) {
    std::string line = std::string(r->pattern) + "=";
    for (const FIOR::TRedDir* d = r->dirs; d; d = d->next) line += std::string(d->dir) + (d->next ? "|" : "");
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> LeftCopies(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("qkr", 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

const char kPlantRules[] = "*.dbf = data; \\archive; E:\\backup\r\n"
                           " ;  ; \r\n"
                           "*.txt=\\\\server\\share\r\n";

class Redirection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_RED::Init_();
  }
  void SetUp() override {
    root = fs::temp_directory_path() / ("qke_red_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "d" / "APPS");
    fs::create_directories(root / "tmp");
    ::setenv("QK_DRIVE_D", (root / "d").c_str(), 1);
    const char* t = std::getenv("TMPDIR");
    oldTmp = t ? t : "";
    hadTmp = t != nullptr;
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    oldCwd = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(oldCwd);
    ::unsetenv("QK_DRIVE_D");
    if (hadTmp)
      ::setenv("TMPDIR", oldTmp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  qk::BOOL Load(const std::string& app, FIOR::CRed2A* first, FIOR::CRed2A* second, std::string& red,
                qk::DWORD redHigh = 259) {
    std::vector<char> buffer(redHigh + 1, '\0');
    qk::BOOL found = 2;
    const qk::BOOL answer =
        qke_RED::LoadRED(first, second, qk::DWORD(app.size()), app.c_str(), redHigh, buffer.data(), found);
    EXPECT_EQ(answer, found);
    red.assign(buffer.data(), ::strnlen(buffer.data(), buffer.size()));  // a full buffer has no terminator
    return answer;
  }

  fs::path root, oldCwd;
  std::string oldTmp;
  bool hadTmp = false;
};

TEST_F(Redirection, RulesBesideTheApplicationGetAbsoluteDirectories) {
  const std::vector<std::string> want = {"*.dbf=D:\\APPS\\data|D:\\archive|E:\\backup", "*.txt=\\\\server\\share"};
  for (const std::string& bytes : {std::string(kPlantRules), Utf16(kPlantRules)}) {
    SCOPED_TRACE(bytes.size());
    WriteBytes(root / "d" / "APPS" / "PLANT.RED", bytes);
    FIOR::CRed2A first, second;
    std::string red;
    EXPECT_TRUE(Load("D:\\APPS\\PLANT.qk", &first, &second, red));
    EXPECT_EQ("D:\\APPS\\PLANT.RED", red);
    EXPECT_EQ(want, Rules(first));
    EXPECT_EQ(want, Rules(second));
    EXPECT_STREQ("D:\\APPS", first.defaultDir);
    EXPECT_STREQ("D:\\APPS", second.defaultDir);
    EXPECT_TRUE(LeftCopies(root / "tmp").empty());
    // The buffer for the path may be shorter than the path.
    EXPECT_TRUE(Load("D:\\APPS\\PLANT.qk", &first, nullptr, red, 5));
    EXPECT_EQ("D:\\APP", red);
  }
}

TEST_F(Redirection, NoFileKeepsTheRulesAndSetsTheDefaultDirectory) {
  FIOR::CRed2A first, second;
  WriteBytes(root / "d" / "APPS" / "PLANT.RED", kPlantRules);
  std::string red;
  ASSERT_TRUE(Load("D:\\APPS\\PLANT.qk", &first, &second, red));
  EXPECT_FALSE(Load("D:\\APPS\\NOWHERE.qk", &first, &second, red));
  EXPECT_EQ(2u, Rules(first).size()) << "a missing file is no error: the rules stay";
  EXPECT_STREQ("D:\\APPS", first.defaultDir);
  EXPECT_STREQ("D:\\APPS", second.defaultDir);
}

TEST_F(Redirection, FileInTheCurrentDirectoryIsFoundAndHandedBack) {
  WriteBytes(root / "cwd" / "LOCAL.RED", "*.csv = exports\r\n");
  fs::current_path(root / "cwd");
  FIOR::CRed2A first;
  std::string red;
  EXPECT_TRUE(Load("D:\\APPS\\LOCAL.qk", &first, nullptr, red));
  // The full path, in the system's form.
  std::string cwd = (root / "cwd").string();
  std::replace(cwd.begin(), cwd.end(), '/', '\\');
  EXPECT_EQ(cwd + "\\LOCAL.RED", red);
  EXPECT_EQ(std::vector<std::string>{"*.csv=" + cwd + "\\exports"}, Rules(first));
  EXPECT_STREQ("D:\\APPS", first.defaultDir);
}

// The copy that is loaded, byte for byte: each rule's part up to its "="
// and a blank, then every directory made absolute and ended by ";", a line
// with no directory left out; the UTF-16 twin gives the same bytes.
TEST_F(Redirection, TheCopyHoldsTheRulesWithAbsoluteDirectories) {
  const std::string want = "*.dbf = D:\\APPS\\data;D:\\archive;E:\\backup;\r\n"
                           "*.txt= \\\\server\\share;\r\n";
  for (const std::string& bytes : {std::string(kPlantRules), Utf16(kPlantRules)}) {
    SCOPED_TRACE(bytes.size());
    WriteBytes(root / "d" / "APPS" / "PLANT.RED", bytes);
    const fs::path copy = root / "copy.red";
    ASSERT_TRUE(qke_RED::ConvertRED("D:\\APPS\\PLANT.RED", copy.c_str()));
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(want, std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

// Without a temporary folder no copy can be made: nothing is loaded and,
// deliberately, nothing is written beside the program (one fixed name
// there would be every user's and every run's).
TEST_F(Redirection, NoTemporaryFolderLoadsNothing) {
  WriteBytes(root / "d" / "APPS" / "PLANT.RED", kPlantRules);
  ::setenv("TMPDIR", (root / "missing").c_str(), 1);
  FIOR::CRed2A first;
  std::string red;
  EXPECT_FALSE(Load("D:\\APPS\\PLANT.qk", &first, nullptr, red));
  EXPECT_TRUE(Rules(first).empty());
  EXPECT_STREQ("D:\\APPS", first.defaultDir);
  for (const auto& e : fs::directory_iterator(vcore::ExecPath()))
    EXPECT_NE(".$$$", e.path().extension().string()) << e.path();
}

// Outside input: a line longer than 2047 characters is cut there, an item
// longer than the table holds is dropped and so are the items past the
// table's line, an odd UTF-16 tail is dropped, and blank lines vanish.
TEST_F(Redirection, LongLinesAndOddWideFilesStayWithinBounds) {
  std::string many;
  for (int i = 0; i < 60; ++i) many += "folder_number_" + std::to_string(100 + i) + "; ";
  WriteBytes(root / "d" / "APPS" / "LONG.RED",
             "*.a = " + std::string(3000, 'x') + "\r\n\r\n*.b = b " + std::string(300, 'y') + "\r\n*.m = " + many);
  FIOR::CRed2A first;
  std::string red;
  ASSERT_TRUE(Load("D:\\APPS\\LONG.qk", &first, nullptr, red));
  const std::vector<std::string> rules = Rules(first);
  ASSERT_EQ(2u, rules.size());
  EXPECT_EQ("*.b=D:\\APPS\\b", rules[0]);
  // The items that fit the table's line, each whole.
  const FIOR::TRedRule* m = first.rules->next;
  int kept = 0;
  for (const FIOR::TRedDir* d = m->dirs; d; d = d->next, ++kept)
    EXPECT_EQ("D:\\APPS\\folder_number_" + std::to_string(100 + kept), std::string(d->dir));
  EXPECT_GT(kept, 20);
  EXPECT_LT(kept, 60);

  WriteBytes(root / "d" / "APPS" / "ODD.RED", Utf16("*.c = c\r\n") + "Z");
  ASSERT_TRUE(Load("D:\\APPS\\ODD.qk", &first, nullptr, red));
  EXPECT_EQ(std::vector<std::string>{"*.c=D:\\APPS\\c"}, Rules(first));
}

}  // namespace redirection_tests
