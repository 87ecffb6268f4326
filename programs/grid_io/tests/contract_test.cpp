// The plug-in's contract: the walks over the file types, the dispatch by
// extension with its unsupported-format text, the code-page question (a
// view on screen asks, an instrument's view and a view off screen do not),
// the table view's text when the plug-in is missing, and a refused file that
// leaves the open document alone.
#include <cstring>
#include <string>

#include "grid_io_test.h"
#include "qk/cp1250.h"

namespace {

using namespace gridio_test;

struct TWalkCase {
  bool save;
  std::vector<std::string> ids;
};

std::vector<std::string> Walk(bool save, std::vector<std::string>* descriptions = nullptr) {
  std::vector<std::string> out;
  char id[8] = ".TBW";
  for (int i = 0; i < 10; ++i) {
    char desc[81] = "unchanged";
    if (save) GetSaveId(4, id, 80, desc);
    else GetOpenId(4, id, 80, desc);
    if (id[0] == 0) {
      EXPECT_STREQ("unchanged", desc);
      break;
    }
    out.push_back(std::string(id, 4));
    if (descriptions) descriptions->push_back(desc);
  }
  return out;
}

class GridIoContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  void TearDown() override { unsetenv("QK_DIALOG_ANSWERS"); }
  TFolder dir{"grid_io_contract"};
};

TEST_F(GridIoContract, FileTypeWalks) {
  std::vector<std::string> descriptions;
  EXPECT_EQ((std::vector<std::string>{".TBL", ".WK1", ".DBF", ".TXT", ".CSV"}), Walk(false, &descriptions));
  EXPECT_EQ("Tabulka Sheetwright pro DOS", descriptions[0]);
  EXPECT_EQ((std::vector<std::string>{".WK1", ".DBF", ".TXT", ".CSV"}), Walk(true));
  // An id outside the walk, or in another case, ends it.
  for (const char* start : {".CSV", ".XLS", ".tbw", "ABCD"}) {
    char id[8] = {};
    std::memcpy(id, start, 4);
    char desc[81] = "unchanged";
    GetOpenId(4, id, 80, desc);
    EXPECT_EQ(0, id[0]) << start;
    EXPECT_STREQ("unchanged", desc) << start;
  }
}

TEST_F(GridIoContract, DispatchByExtension) {
  TView v;
  v.PutNumber(0, 0, 7);
  char msg[81] = "preset";
  // No extension, or one outside the lists: the unsupported-format text.
  for (const char* name : {"plain", "table.abc", "table.tbw"}) {
    const std::string path = dir.Path(name);
    EXPECT_EQ(grid_io::kFailed, Save(std::uint32_t(path.size()) - 1, path.c_str(), &v, 80, msg)) << name;
    EXPECT_STREQ("Nepodporovaný formát."_cz, msg);
    EXPECT_EQ(grid_io::kFailed, Open(std::uint32_t(path.size()) - 1, path.c_str(), &v, 80, msg)) << name;
    EXPECT_STREQ("Nepodporovaný formát."_cz, msg);
  }
  // The text is cut at the buffer's room.
  const std::string plain = dir.Path("plain");
  char small[6] = {};
  EXPECT_EQ(grid_io::kFailed, Open(std::uint32_t(plain.size()) - 1, plain.c_str(), &v, 5, small));
  EXPECT_STREQ("Nepod", small);
  // XLS is written by extension alone, in any case.
  const std::string xls = dir.Path("book.Xls");
  EXPECT_EQ(grid_io::kDone, Save(std::uint32_t(xls.size()) - 1, xls.c_str(), &v, 80, msg));
  const TBytes book = ReadBytes(xls);
  ASSERT_GE(book.size(), 4u);
  EXPECT_EQ(0x0809u, U16At(book, 0));
  // A file that cannot be opened: kFailed with an empty message.
  const std::string missing = dir.Path("missing.csv");
  EXPECT_EQ(grid_io::kFailed, Open(std::uint32_t(missing.size()) - 1, missing.c_str(), &v, 80, msg));
  EXPECT_STREQ("", msg);
}

// "Žluť" in code page 852 reads as "Žluť" in 1250 only when converted.
TEST_F(GridIoContract, CodePageQuestionOnlyOnScreen) {
  const std::string csv = dir.Path("latin2.csv");
  WriteText(csv, std::string("\xA6lu\x9C") + "\r\n");  // "Žluť" in code page 852
  const std::string script = dir.Path("answers.txt");
  struct TCase {
    bool onScreen;
    bool instrument;
    const char* answer;
    std::string text;
    bool opened;
  };
  const TCase cases[] = {
      {true, false, "2", "\x8Elu\x9D", true},       // Latin 2 chosen
      {true, false, "Bez konverze", "\xA6lu\x9C", true},
      {true, true, "2", "\xA6lu\x9C", true},        // an instrument's view: never asked
      {false, false, "2", "\xA6lu\x9C", true},      // off screen: never asked
      {true, false, "cancel", "", true},  // the window closed: nothing read, a new table
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    WriteText(script, std::string(c.answer) + "\n");
    setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
    TView v(c.onScreen);
    v.InstrumentMode = c.instrument ? 1 : 0;
    ASSERT_EQ(c.opened, v.OpenFile(csv));
    EXPECT_EQ(c.text, v.TextAt(0, 0));
    unsetenv("QK_DIALOG_ANSWERS");
  }
  // Export: "cancel" writes nothing and answers kCancelled, also from an
  // instrument's view that the user saves; a save on behalf of the
  // instrument asks nothing.
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  for (const bool instrument : {false, true}) {
    SCOPED_TRACE(instrument);
    WriteText(script, "cancel\n");
    TView v(true);
    v.InstrumentMode = instrument ? 1 : 0;
    v.PutText(0, 0, "x");
    const std::string out = dir.Path("cancelled.csv");
    char msg[81] = {};
    EXPECT_EQ(grid_io::kCancelled, Save(std::uint32_t(out.size()) - 1, out.c_str(), &v, 80, msg));
    EXPECT_FALSE(std::filesystem::exists(out));
    v.InstrumentSaving = 1;
    EXPECT_EQ(grid_io::kDone, Save(std::uint32_t(out.size()) - 1, out.c_str(), &v, 80, msg));
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);
  }
  unsetenv("QK_DIALOG_ANSWERS");
}

TEST_F(GridIoContract, MissingPluginIsReported) {
  const std::string csv = dir.Path("cells.csv");
  WriteText(csv, "1;2\r\n");
  const std::string saved = vcore::RunPath();
  vcore::SetRunPath(dir.dir.string() + "/");  // no grid_io.so here
  TView v;
  std::string error;
  EXPECT_FALSE(v.OpenFile(csv, &error));
  EXPECT_EQ("Nenalezen soubor grid_io.dll.", error);
  vcore::SetRunPath(saved);
  EXPECT_TRUE(v.OpenFile(csv, &error)) << error;
  EXPECT_EQ(2, v.Number(0, 1));
}

// A file the plug-in refuses leaves the document that was open, its cells
// and its name, as they were.
TEST_F(GridIoContract, ARefusedFileLeavesTheOpenDocument) {
  const std::string csv = dir.Path("cells.csv");
  WriteText(csv, "1;2\r\n");
  TView v;
  ASSERT_TRUE(v.OpenFile(csv));
  const std::string dbf = dir.Path("broken.dbf");
  WriteText(dbf, "not a dBase table");
  EXPECT_FALSE(v.OpenFile(dbf));
  EXPECT_EQ(2, v.Number(0, 1));
  EXPECT_STREQ(csv.c_str(), v.FileName);
}

}  // namespace
