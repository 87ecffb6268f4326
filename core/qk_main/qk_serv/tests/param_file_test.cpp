// Parameter files read item by item and the runtime message texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk_serv/param_file.h"
#include "qk_serv/run_messages.h"
#include "rtbase/textfile.h"
#include "views/vcore.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;

// A temporary folder made the run directory for one test.
class ParamFileTest : public ::testing::Test {
 protected:
  // The run directory is state of the whole process, so the value found at the start is kept here
  // and put back in TearDown.
  std::string savedRunPath_;
  fs::path dir_;

  void SetUp() override {
    savedRunPath_ = vcore::RunPath();
    // Process id and test name together keep test programs running at once, and the tests of one
    // program, out of each other's folders.
    dir_ = fs::temp_directory_path() / ("qk_param_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a folder of the same name; its files would
    // make the look-ups of missing files succeed.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    vcore::SetRunPath(dir_.string() + "/");
  }
  void TearDown() override {
    vcore::SetRunPath(savedRunPath_);
    // With an error code the removal reports failure instead of throwing, so clean-up cannot end
    // the test with an exception.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps "\r\n" as given, and an existing file of that
    // name is overwritten.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
};

TEST_F(ParamFileTest, BeginIsFoundBeforeTheLastItemOnly) {
  struct TCase {
    const char* Text;
    bool Found;
    const char* Next;
  };
  // The keyword matches in either case ("Begin", "begin") and need not start a line, but an item
  // must follow it. In "x y begin\r\n" the line break is no item, so the search fails just as
  // without it.
  const TCase cases[] = {
      {"header line\r\nBegin\r\n  first second\r\n", true, "first"},
      {"x y begin", false, ""},          // the file's last item
      {"x y begin\r\n", false, ""},
      {"no keyword here\r\n", false, ""},
      {"begin\tafter", true, "after"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string path = Write("p.ini", c.Text);
    qk_serv::CParamFile f;
    ASSERT_TRUE(f.OpenParamFile(nullptr, DWORD(path.size()), path.c_str()));
    EXPECT_EQ(c.Found, f.SetAfterFirstBegin());
    if (c.Found) {
      // The search leaves the position behind the keyword, so the next read gives the item after
      // it: "first", not "Begin".
      f.ReadNextItem(false);
      EXPECT_STREQ(c.Next, f.Item);
    }
  }
}

TEST_F(ParamFileTest, FilesAreFoundByNameAndUnicodeIsRefused) {
  Write("plain.ini", "begin one\r\n");
  const std::string wide = "begin\r\n";
  std::string utf16 = "\xFF\xFE";
  // Each character becomes two bytes, low byte first, behind the FF FE mark: "begin\r\n" gives 2 +
  // 7 * 2 = 16 bytes.
  for (char c : wide) utf16 += std::string{c, '\0'};
  Write("wide.ini", utf16);
  qk_serv::CParamFile f;
  // Here 8 is the index of the last of nine characters, while path.size() in the other tests is
  // the index of the closing zero; both forms are accepted.
  EXPECT_TRUE(f.OpenParamFile(nullptr, 8, "plain.ini"));  // through the run directory
  EXPECT_FALSE(f.OpenParamFile(nullptr, 7, "wide.ini"));
  // The same object had plain.ini open before, so this also shows that a refused file does not
  // leave the earlier handle in place.
  EXPECT_EQ(rtbase::INVALID_FILE, f.Handle);
  EXPECT_FALSE(f.OpenParamFile(nullptr, 11, "missing.ini"));
  const std::string full = (dir_ / "plain.ini").string();
  EXPECT_TRUE(f.OpenParamFile(nullptr, DWORD(full.size()), full.c_str()));  // "/" names its folder
  char path[260] = {};
  EXPECT_TRUE(f.GetFullPath(nullptr, 8, "plain.ini", 259, path));
  EXPECT_EQ(full, path);
  EXPECT_FALSE(f.GetFullPath(nullptr, 11, "missing.ini", 259, path));
}

TEST_F(ParamFileTest, SeparatorsSwitchAndAreRestored) {
  const std::string path = Write("list.ini", "a,b;c d\r\n");
  std::uint8_t before[32];
  std::memcpy(before, rtbase::TextSeparators, sizeof before);
  qk_serv::CParamFile f;
  ASSERT_TRUE(f.OpenParamFile(nullptr, DWORD(path.size()), path.c_str()));
  f.SetSeparators();
  std::string items;
  // An empty item marks the end of the file. Comma, semicolon, space and line break all separate
  // here, and passing true turns the items into capitals, hence "A|B|C|D|" from "a,b;c d".
  for (f.ReadNextItem(true); f.Item[0]; f.ReadNextItem(true)) items += std::string(f.Item) + "|";
  f.ResetSeparators();
  EXPECT_EQ("A|B|C|D|", items);
  EXPECT_EQ(0, std::memcmp(before, rtbase::TextSeparators, sizeof before));
}

// --- Runtime message texts -----------------------------------------------------------------------

TEST_F(ParamFileTest, RuntimeMessagesFollowTheChosenSection) {
  qk_serv::CRuntimeMessageScanner s;
  // No file: every look-up gives its default.
  EXPECT_FALSE(s.Init());
  EXPECT_STREQ("OK", s.GetKeyPMsg(3, "_OK", 2, "OK"));
  EXPECT_EQ(7u, s.GetKeyHotPos(4, "_OKP", 7));

  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "runmsg" / "no_sections.ini", dir_ / qk_serv::fileQKRunMsg);
  ASSERT_TRUE(s.Init());
  for (const char* section : {"common", "login"}) {
    s.Scanner.SetSection(DWORD(std::strlen(section)), section);
    EXPECT_STREQ("OK", s.GetKeyPMsg(3, "_OK", 2, "OK"));  // the first line is the section line
    EXPECT_STREQ("Zpet", s.GetKeyPMsg(7, "_Cancel", 6, "Cancel"));
    // The default is 0, so a 2 can come only from the file.
    EXPECT_EQ(2u, s.GetKeyHotPos(8, "_CancelP", 0));
  }

  // copy_file without options fails when the target exists, so the first message file has to go
  // before the second takes its name.
  fs::remove(dir_ / qk_serv::fileQKRunMsg);
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "runmsg" / "sections.ini", dir_ / qk_serv::fileQKRunMsg);
  ASSERT_TRUE(s.Init());
  s.Scanner.SetSection(5, "login");
  EXPECT_STREQ("Heslo", s.GetKeyPMsg(9, "_Password", 5, "Heslo"));
  EXPECT_STREQ("OK", s.GetKeyPMsg(3, "_OK", 2, "OK"));  // a key of another section
  EXPECT_EQ(5u, s.GetKeyHotPos(10, "_PasswordP", 5));   // not a number
  s.Scanner.SetSection(7, "missing");                   // falls back to the first section
  EXPECT_STREQ("Dobre", s.GetKeyPMsg(3, "_OK", 2, "OK"));
  EXPECT_EQ(1u, s.GetKeyHotPos(4, "_OKP", 0));
  EXPECT_STREQ("Zavrit", s.GetKeyPMsg(6, "_Close", 5, "Close"));
  EXPECT_STREQ("Password", s.GetKeyPMsg(9, "_Password", 8, "Password"));
}

}  // namespace
