// The scanner's two sources: the text of an open text view, and a file
// read whole - also a read-only one and one another descriptor holds open
// for writing; a missing file or no view makes Init false.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dv_note/textview.h"
#include "par_block.h"
#include "qk_pdt/sources.h"
#include "views/view.h"

namespace sources_tests {

namespace fs = std::filesystem;

const std::string kPar = "[Com1]\r\nBaud = 9600, 8 N\r\n[Com2]\r\nPort = 2\r\n";
const std::string kListing =
    "[Com1] line 1\n  Baud line 2 raw <9600, 8 N>\n    <9600> , <8> _ <N>\n"
    "[Com2] line 3\n  Port line 4 raw <2>\n    <2>\n";

TEST(ParSources, TextViewTextAndNoView) {
  ASSERT_TRUE(view::Init_());
  auto* v = new dv_note::CTextView;
  v->Init(vcore::TRect{0, 0, 300, 120});
  v->InsertText(kPar.data(), qk::DWORD(kPar.size()));
  qk_pdt::CMemoryParScanner s;
  ASSERT_TRUE(s.Init(v, 1));
  EXPECT_EQ(kPar.size(), s.size);
  EXPECT_EQ(kListing, par_test::Listing(s));
  v->Done();
  delete v;
  // The scanner keeps its own copy: walking again after the view is gone.
  EXPECT_EQ(kListing, par_test::Listing(s));

  qk_pdt::CMemoryParScanner none;
  EXPECT_FALSE(none.Init(nullptr, 1));
  EXPECT_EQ(0u, none.GetDataSize());
}

class FileSource : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qk_pdt_sources_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "driver.par").string();
    std::ofstream(path_, std::ios::binary) << kPar;
  }
  void TearDown() override {
    chmod(path_.c_str(), 0644);
    fs::remove_all(dir_);
  }
  std::string List() {
    qk_pdt::CFileParScanner s;
    if (!s.Init(qk::DWORD(path_.size()), path_.c_str(), 1)) return "(not read)";
    EXPECT_EQ(rtbase::INVALID_FILE, s.handle) << "closed again";
    return par_test::Listing(s);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(FileSource, ReadOnlyHeldOpenAndMissing) {
  EXPECT_EQ(kListing, List());
  ASSERT_EQ(0, chmod(path_.c_str(), 0444));
  EXPECT_EQ(kListing, List()) << "read-only";
  ASSERT_EQ(0, chmod(path_.c_str(), 0644));
  const int fd = open(path_.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(kListing, List()) << "held open for writing";
  close(fd);
  // Held by another handle that lets others read and write: an open without
  // sharing would be refused, the source's is not.
  const qk::DWORD high = qk::DWORD(path_.size());
  rtbase::HFILE editor = rtbase::FileOpen(high, path_.c_str(), rtbase::FILE_SHARE_READ_ | rtbase::FILE_SHARE_WRITE_);
  ASSERT_NE(rtbase::INVALID_FILE, editor);
  EXPECT_EQ(rtbase::INVALID_FILE, rtbase::FileOpen(high, path_.c_str(), 0));
  EXPECT_EQ(kListing, List()) << "held open by a handle";
  rtbase::FileClose(editor);
  fs::remove(path_);
  EXPECT_EQ("(not read)", List());
  // An empty file is read and has no sections.
  std::ofstream(path_, std::ios::binary).close();
  EXPECT_EQ("", List());
}

}  // namespace sources_tests
