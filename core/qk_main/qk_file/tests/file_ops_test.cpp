// The core's file operations in a temporary tree: names from patterns,
// copying (onto itself, with progress, in the background, with wildcards,
// with too little space), deleting with wildcards, enumerations with their
// handles, directories and existence.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_file/copy_bar_graph.h"
#include "qk_file/file_ops.h"
#include "rtbase/redir.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "w32/path.h"

namespace {

using namespace qk_file;
using qk::BYTE;
using qk::DWORD;
namespace fs = std::filesystem;

// The progress windows the copies make, with what each was told.
struct TBarRecord {
  std::vector<DWORD> Totals;
  bool Ended = false;
};
// Holds one record for each window the maker below has made, in the order of making. The records
// live apart from the windows, so a test can still read them after a copy has ended and its window
// is closed.
std::vector<TBarRecord> gFileOpsBars;

class CFileOpsRecordingBar : public CCopyBarGraph {
 public:
  // An index and not a pointer to the record: emplace_back for a later window may move the
  // vector's elements, while the position stays valid.
  size_t Index = 0;
  // Notes the message first and calls the base class last. The end message closes the window, so
  // nothing of this object is used after the base call.
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg == kCopyProgress) gFileOpsBars[Index].Totals.push_back(DWORD(lParam));
    if (msg == kCopyFinished) gFileOpsBars[Index].Ended = true;
    return CCopyBarGraph::ReceiveMsg(msg, wParam, lParam, result);
  }
};
// The size is read before the new record is appended, so it is the position of that record: with
// one record present, Index becomes 1 and the vector then holds two. The window is handed over as
// a plain pointer and is not kept here.
CCopyBarGraph* MakeRecordingBar() {
  auto* bar = new CFileOpsRecordingBar;
  bar->Index = gFileOpsBars.size();
  gFileOpsBars.emplace_back();
  return bar;
}

// Gives each test a fresh directory, its own redirection object and an empty list of window
// records. The calls share code and message, so a test must check both before its next call
// overwrites them.
class FileOps : public ::testing::Test {
 protected:
  std::string root;
  FIOR::CRed2A red;
  view::CBackground background;
  DWORD code = 0;
  // The calls get sizeof message - 1, that is 255, which leaves the last byte of the buffer for
  // the terminator.
  char message[256] = {};

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/qk_file_XXXXXX";
    root = mkdtemp(tmpl);
    // Restarts the indexes at 0; the tests count on finding their first window in gFileOpsBars[0].
    gFileOpsBars.clear();
    SetCopyBarMaker(MakeRecordingBar);
    Init_();
  }
  void TearDown() override {
    // The comma expression drops what ReapProgressWindows returns and yields true, so the
    // condition already holds the first time it is asked.
    vtest::PumpUntil([] { return ReapProgressWindows(), true; });
    SetCopyBarMaker(nullptr);
    // With an error_code the filesystem calls report failure without throwing, so an incomplete
    // clean-up does not fail the test.
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  std::string P(const std::string& rel) const { return root + "/" + rel; }
  // Makes missing parent directories and replaces an existing file. The stream is a temporary that
  // closes at the end of its statement, so the content is written out before the next call opens
  // the file.
  void Write(const std::string& rel, const std::string& content) {
    fs::create_directories(fs::path(P(rel)).parent_path());
    std::ofstream(P(rel), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string; comparing with "" therefore does not
  // prove that the file exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  BYTE Copy(const std::string& from, const std::string& to, BYTE progress = 0, BYTE wildcards = 0,
            BYTE background = 0) {
    return CopyFileA(&red, progress, wildcards, background, DWORD(from.size()), from.c_str(), DWORD(to.size()),
                     to.c_str(), code, sizeof message - 1, message);
  }
};

// The expected names show the rules. For "report.doc" and "n*", n replaces the r, the star takes
// over "eport", and a pattern without an extension leaves just the dot: "neport.". For "abc.txt"
// and "?x?.t", the question marks keep a and c, x replaces b, and the extension ends after its one
// pattern character.
TEST_F(FileOps, CreateNameFollowsThePatternOverTheSourcesLength) {
  const struct {
    const char *source, *pattern, *expected;
  } cases[] = {
      {"data.txt", "*.bak", "data.bak"},
      {"data.c", "*.bak", "data.b"},  // one extension character, as in the source
      {"abc.txt", "x*.*", "xbc.txt"},
      {"abc", "*", "abc."},           // no extension: a trailing dot
      {"abc.txt", "?x?.t", "axc.t"},  // the pattern ends: the part ends
      {"report.doc", "n*", "neport."},
  };
  for (const auto& c : cases) {
    char out[260] = {};
    CreateName(DWORD(strlen(c.source)), c.source, DWORD(strlen(c.pattern)), c.pattern, sizeof out - 1, out);
    EXPECT_STREQ(c.expected, out) << c.source << " " << c.pattern;
  }
}

TEST_F(FileOps, OneFileReachedThroughAnotherCaseIsNotCopiedOntoItself) {
  Write("Data.txt", "payload");
  EXPECT_FALSE(Copy(P("Data.txt"), P("DATA.TXT")));
  EXPECT_EQ(kOwnError, code);
  EXPECT_STREQ("Soubor nelze kopírovat sám do sebe."_cz, message);
  // Opening the target for writing would have emptied the source, since both names lead to one
  // file; the refusal must come before that.
  EXPECT_EQ("payload", Read(P("Data.txt")));
  // Two files whose names differ only in case are two files.
  Write("x.txt", "lower");
  Write("X.TXT", "upper");
  EXPECT_TRUE(Copy(P("x.txt"), P("X.TXT"))) << message;
  EXPECT_EQ("lower", Read(P("X.TXT")));
}

TEST_F(FileOps, CopyWithProgressSendsGrowingCountsThenTheEndAndKeepsTheTimes) {
  // Each block read is told, the first one also when the file is empty; the
  // end of the file after a whole block is not told again.
  const struct {
    DWORD size;
    std::vector<DWORD> totals;
  } sizes[] = {{0, {0}}, {65536, {65536}}, {65537, {65536, 65537}}};
  for (const auto& k : sizes) {
    SCOPED_TRACE(k.size);
    gFileOpsBars.clear();
    Write("src/sized.bin", std::string(k.size, 's'));
    ASSERT_TRUE(Copy(P("src/sized.bin"), P("sized.copy"), 1)) << message;
    // Stops the test here if no window was made, because the next lines index the vector.
    ASSERT_EQ(1u, gFileOpsBars.size());
    // Checked without pumping: a copy in the foreground has delivered its messages by the time it
    // returns.
    EXPECT_EQ(k.totals, gFileOpsBars[0].Totals);
    EXPECT_TRUE(gFileOpsBars[0].Ended);
    EXPECT_EQ(k.size, Read(P("sized.copy")).size());
  }
  gFileOpsBars.clear();

  const std::string content(150000, 'q');
  Write("src/big.bin", content);
  // A time far in the past, so that the copy can show it only by taking it over from the source
  // and not by being newly written.
  utimbuf times{1500000000, 1500000000};
  ASSERT_EQ(0, utime(P("src/big.bin").c_str(), &times));
  ASSERT_TRUE(Copy(P("src/big.bin"), P("big.copy"), 1)) << message;
  EXPECT_EQ(0u, code);
  EXPECT_STREQ("", message);
  EXPECT_EQ(content, Read(P("big.copy")));
  ASSERT_EQ(1u, gFileOpsBars.size());
  // 150000 bytes are two blocks of 65536 and a rest of 18928, hence three totals, the last equal
  // to the file's size.
  EXPECT_EQ((std::vector<DWORD>{65536, 131072, 150000}), gFileOpsBars[0].Totals);
  EXPECT_TRUE(gFileOpsBars[0].Ended);
  struct stat st {};
  ASSERT_EQ(0, stat(P("big.copy").c_str(), &st));
  EXPECT_EQ(1500000000, st.st_mtime);

  // In the background the call returns at once; the copy finishes later.
  ASSERT_TRUE(Copy(P("src/big.bin"), P("bg.copy"), 1, 0, 1)) << message;
  // The foreground copy left record 0, so this window is record 1. The size is tested first
  // because the record may not exist yet, and the pump lets this thread handle the messages that
  // set Ended.
  ASSERT_TRUE(vtest::PumpUntil([&] { return gFileOpsBars.size() == 2 && gFileOpsBars[1].Ended; }, 20000));
  EXPECT_EQ(content, Read(P("bg.copy")));
  EXPECT_EQ(150000u, gFileOpsBars[1].Totals.back());
}

TEST_F(FileOps, WildcardCopyFollowsTheSearchAndNeedsTheWildcardFlag) {
  Write("in/a1.txt", "1");
  Write("in/a2.txt", "22");
  Write("in/b.dat", "b");
  fs::create_directories(P("in/a3.txt"));  // a directory: skipped
  fs::create_directories(P("out"));
  EXPECT_TRUE(Copy(P("in/a*.txt"), P("out/*.bak")));  // flag off: nothing, success
  EXPECT_TRUE(fs::is_empty(P("out")));
  ASSERT_TRUE(Copy(P("in/a*.txt"), P("out/*.bak"), 0, 1)) << message;
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(P("out"))) made.insert(e.path().filename().string());
  // A set, because directory_iterator gives the entries in no particular order. b.dat does not
  // match the search, so it leaves no trace in the target.
  EXPECT_EQ((std::set<std::string>{"a1.bak", "a2.bak"}), made);
  EXPECT_EQ("22", Read(P("out/a2.bak")));
}

TEST_F(FileOps, FreeSpaceCountsOnlyTheGrowthOfTheTarget) {
  struct statvfs vfs {};
  ASSERT_EQ(0, statvfs(root.c_str(), &vfs));
  // f_bavail counts blocks of f_frsize bytes; widening before the multiplication keeps the product
  // in 64 bits.
  const std::uint64_t avail = std::uint64_t(vfs.f_bavail) * vfs.f_frsize;
  // A sparse source larger than the free space takes no room itself.
  Write("huge.bin", "");
  // The file's length is set to the free space plus 1 GiB. The margin keeps it too large even if
  // other programs free some space meanwhile.
  ASSERT_EQ(0, truncate(P("huge.bin").c_str(), off_t(avail + (std::uint64_t(1) << 30))));
  EXPECT_FALSE(Copy(P("huge.bin"), P("huge.copy")));
  EXPECT_EQ(kOwnError, code);
  EXPECT_STREQ("Nedostatek místa na cílovém disku."_cz, message);
  EXPECT_FALSE(fs::exists(P("huge.copy")));
  // A smaller file over a larger one grows nothing.
  Write("small.bin", "small");
  Write("large.bin", std::string(100000, 'L'));
  EXPECT_TRUE(Copy(P("small.bin"), P("large.bin"))) << message;
  // Five bytes over 100000: the old tail must be gone too, not just the beginning overwritten.
  EXPECT_EQ("small", Read(P("large.bin")));
}

TEST_F(FileOps, WildcardDeleteRemovesReadOnlyFilesToo) {
  Write("d/one.tmp", "1");
  Write("d/two.tmp", "2");
  Write("d/keep.txt", "k");
  // Leaves the owner's read bit alone, which makes this the read-only file of the pair.
  fs::permissions(P("d/two.tmp"), fs::perms::owner_read);
  const std::string pattern = P("d/*.tmp");
  ASSERT_TRUE(DeleteFileA(&red, DWORD(pattern.size()), pattern.c_str(), code, sizeof message - 1, message))
      << message;
  EXPECT_FALSE(fs::exists(P("d/one.tmp")));
  EXPECT_FALSE(fs::exists(P("d/two.tmp")));
  EXPECT_TRUE(fs::exists(P("d/keep.txt")));
  const std::string missing = P("d/none.tmp");
  // A pattern without a match is a failure, not an empty success, and its code is neither 0 nor
  // kOwnError.
  EXPECT_FALSE(DeleteFileA(&red, DWORD(missing.size()), missing.c_str(), code, sizeof message - 1, message));
  EXPECT_NE(0u, code);
  EXPECT_NE(kOwnError, code);
}

TEST_F(FileOps, EnumerationsWithTheirOwnHandleAndTheSharedOne) {
  Write("e/f1.txt", "1");
  Write("e/f2.txt", "2");
  fs::create_directories(P("e/sub"));
  const std::string dir = P("e");
  char name[260] = {};
  DWORD handle = 0;
  ASSERT_TRUE(GetFirstEntry(0, 1, "*", DWORD(dir.size()), dir.c_str(), handle, sizeof name - 1, name, code,
                            sizeof message - 1, message))
      << message;
  // Collected in a set because the test does not rely on the order in which the two files come.
  // The subdirectory must not appear among them.
  std::set<std::string> seen{name};
  EXPECT_EQ(1u, OpenEnumerations());
  ASSERT_TRUE(GetNextEntry(0, handle, sizeof name - 1, name, code, sizeof message - 1, message)) << message;
  seen.insert(name);
  // The names carry the starting path as it was given, with its forward slashes, then a backslash
  // and the file's name.
  EXPECT_EQ((std::set<std::string>{dir + "\\f1.txt", dir + "\\f2.txt"}), seen);
  // The end ends the enumeration: its handle is no longer valid.
  EXPECT_FALSE(GetNextEntry(0, handle, sizeof name - 1, name, code, sizeof message - 1, message));
  EXPECT_EQ(0u, OpenEnumerations());
  EXPECT_FALSE(GetNextEntry(0, handle, sizeof name - 1, name, code, sizeof message - 1, message));
  EXPECT_EQ(kOwnError, code);
  EXPECT_STREQ("Špatný GetFirst/NextEntry handle"_cz, message);
  // A number that was not given out as a handle gets the same answer as one whose enumeration has
  // ended.
  EXPECT_FALSE(GetNextEntry(0, 0xDEADBEEF, sizeof name - 1, name, code, sizeof message - 1, message));
  EXPECT_STREQ("Špatný GetFirst/NextEntry handle"_cz, message);

  // The shared enumeration must begin with GetFirstEntry.
  EXPECT_FALSE(GetNextEntry(1, 0, sizeof name - 1, name, code, sizeof message - 1, message));
  EXPECT_STREQ("GetNextEntry zavoláno před GetFirstEntry."_cz, message);
  ASSERT_TRUE(GetFirstEntry(1, 5, "f*.txt", DWORD(dir.size()), dir.c_str(), handle, sizeof name - 1, name, code,
                            sizeof message - 1, message));
  EXPECT_EQ(kSharedEnumeration, handle);
  // The first argument selects the shared enumeration, so the handle passed here is 0 and not the
  // one received above.
  EXPECT_TRUE(GetNextEntry(1, 0, sizeof name - 1, name, code, sizeof message - 1, message));
  // The shared enumeration is still in progress here, yet it is not counted.
  EXPECT_EQ(0u, OpenEnumerations());

  EXPECT_FALSE(GetFirstEntry(0, 1, "*", 0, "", handle, sizeof name - 1, name, code, sizeof message - 1, message));
  EXPECT_STREQ("Není zadána počáteční cesta."_cz, message);
  EXPECT_FALSE(GetFirstEntry(0, 5, "*.zzz", DWORD(dir.size()), dir.c_str(), handle, sizeof name - 1, name, code,
                             sizeof message - 1, message));
  EXPECT_EQ(0u, OpenEnumerations());  // a failed start keeps nothing
}

TEST_F(FileOps, DirectoriesExistenceAndRedirectionPaths) {
  // The path ends in a backslash while its other separators are slashes; both must be understood,
  // and the trailing one must not hinder the last directory.
  const std::string deep = P("m1/m2") + "\\";
  ASSERT_TRUE(MakeDirectories(DWORD(deep.size()), deep.c_str(), code, sizeof message - 1, message)) << message;
  EXPECT_TRUE(fs::is_directory(P("m1/m2")));
  // A bare drive root leaves nothing to make and counts as success.
  EXPECT_TRUE(MakeDirectories(3, "C:\\", code, sizeof message - 1, message));
  EXPECT_TRUE(MakeDirectories(DWORD(deep.size()), deep.c_str(), code, sizeof message - 1, message));  // exists

  const std::string m2 = P("m1/m2");
  EXPECT_TRUE(RemoveDirectories(DWORD(m2.size()), m2.c_str(), code, sizeof message - 1, message)) << message;
  EXPECT_FALSE(fs::exists(m2));
  const std::string m1 = P("m1");
  Write("m1/file", "x");
  EXPECT_FALSE(RemoveDirectories(DWORD(m1.size()), m1.c_str(), code, sizeof message - 1, message));  // not empty
  EXPECT_NE(0u, code);

  // Starts at 1 so that the 0 expected below proves the call wrote it.
  BYTE exists = 1;
  const std::string missing = P("missing.txt");
  EXPECT_TRUE(FileExists(nullptr, DWORD(missing.size()), missing.c_str(), exists, code, sizeof message - 1,
                         message));
  EXPECT_EQ(0, exists);
  // The call succeeds although the code is not 0: a missing file is an answer here, not an error,
  // so the message stays empty.
  EXPECT_EQ(2u, code);
  EXPECT_STREQ("", message);
  const std::string file = P("m1/file");
  EXPECT_TRUE(FileExists(&red, DWORD(file.size()), file.c_str(), exists, code, sizeof message - 1, message));
  EXPECT_EQ(1, exists);
  EXPECT_TRUE(FileExists(&red, DWORD(m1.size()), m1.c_str(), exists, code, sizeof message - 1, message));
  EXPECT_EQ(0, exists);  // a directory is no file

  char path[260] = {};
  EXPECT_FALSE(GetREDFullPath(&red, DWORD(missing.size()), missing.c_str(), sizeof path - 1, path, code,
                              sizeof message - 1, message));
  EXPECT_STREQ("GetREDFullPath - cesta nenalezena.", message);
  // On failure the path buffer is left as an empty string.
  EXPECT_STREQ("", path);
  EXPECT_TRUE(GetREDFullPath(&red, DWORD(file.size()), file.c_str(), sizeof path - 1, path, code,
                             sizeof message - 1, message));
  // The path comes back in the form the core uses, so it is mapped to the host's form first;
  // equivalent then compares the files themselves and not the spelling.
  EXPECT_TRUE(fs::equivalent(file, w32::MapPathA(path))) << path;
  // The same missing name that failed above succeeds here, since a path for creating a file does
  // not need the file to exist.
  EXPECT_TRUE(GetREDCreatePath(&red, DWORD(missing.size()), missing.c_str(), sizeof path - 1, path, code,
                               sizeof message - 1, message));
  EXPECT_NE(0, path[0]);
}

}  // namespace
