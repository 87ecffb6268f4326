// The table view's documents by name and embedded: the extension rules
// (native, through the test format plug-in, native under a foreign
// extension and reopened by its signature), backups, a save that fails
// part way in a child process whose file size limit lies below the
// document, a cancelled password, the format queries, and the embedded
// image with its size and its page breaks read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "grid_test.h"
#include "views/vcore.h"
#include "views/view.h"
#include "qk/cp1250.h"
#include "utilkit/sysmsg.h"
#include "w32/codepage.h"
#include "w32/errors.h"

namespace {

namespace fs = std::filesystem;
using gridtest::ReadBytes;
using gridtest::TBytes;

struct TDocView : dv_grid::CTableView {
  TDocView() { Init(8192, 256, vdata::TRect{0, 0, 400, 200}); }
  ~TDocView() override { Done(); }
  void Number(std::int32_t row, std::int32_t col, double v) {
    PDTA->ReadLayerElem(1, row, col);
    PDTA->item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(PDTA->item, v);
    PDTA->PutElem();
  }
  double At(std::int32_t row, std::int32_t col) {
    return PDTA->ReadLayerElem(1, row, col) ? gr_dta::ItemReal(PDTA->item) : -1;
  }
};

class TableDoc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gridtest::StartViews("dv_grid_doc")); }
  // The run directory holds the test format plug-in while the test runs.
  void SetUp() override {
    unsetenv("QK_DIALOG_ANSWERS");
    vcore::SetRunPath(std::string(QK_GRID_IO_TEST_DIR) + "/");
  }
  void TearDown() override { vcore::SetRunPath(oldRunPath); }
  bool Save(dv_grid::CTableView& v, const std::string& name, std::string* error = nullptr) {
    char err[256] = "preset";
    const bool ok = v.Save(std::uint32_t(name.size()) - 1, name.c_str(), 255, err);
    if (error) *error = err;
    return ok;
  }
  bool Open(dv_grid::CTableView& v, const std::string& name, std::string* error = nullptr) {
    char err[256] = {};
    const bool ok = v.Open(std::uint32_t(name.size()) - 1, name.c_str(), 255, err);
    if (error) *error = err;
    return ok;
  }

  std::string oldRunPath = vcore::RunPath();
  gridtest::TFolder dir{"dv_grid_tabledoc"};
};

TEST_F(TableDoc, ExtensionsDecideTheFormat) {
  TDocView v;
  v.Number(0, 0, 1.5);
  v.Number(1, 2, 7);
  // No extension: the native file with "TBW".
  ASSERT_TRUE(Save(v, dir.Path("plain")));
  ASSERT_TRUE(fs::exists(dir.Path("plain.TBW")));
  EXPECT_EQ(0, std::memcmp(ReadBytes(dir.Path("plain.TBW")).data(), ".TBW\x1A", 5));
  EXPECT_STREQ(dir.Path("plain.TBW").c_str(), v.FileName);
  // ".csv": the plug-in's format.
  ASSERT_TRUE(Save(v, dir.Path("cells.csv")));
  const TBytes csv = ReadBytes(dir.Path("cells.csv"));
  EXPECT_EQ("1.5\n,,7\n", std::string(csv.begin(), csv.end()));
  // A name with more points: the extension is what follows the last, on
  // save and on open, also under a folder with a point in its name.
  fs::create_directories(dir.Path("v1.2"));
  ASSERT_TRUE(Save(v, dir.Path("t.2025.csv")));
  EXPECT_EQ(csv, ReadBytes(dir.Path("t.2025.csv")));
  ASSERT_TRUE(Save(v, dir.Path("v1.2/plain")));
  EXPECT_EQ(ReadBytes(dir.Path("plain.TBW")), ReadBytes(dir.Path("v1.2/plain.TBW")));
  // ".xyz": no format has it, so the native file goes under that name
  // and opens by its signature.
  ASSERT_TRUE(Save(v, dir.Path("other.xyz")));
  EXPECT_EQ(ReadBytes(dir.Path("plain.TBW")), ReadBytes(dir.Path("other.xyz")));
  for (const char* name : {"other.xyz", "cells.csv", "plain.TBW", "t.2025.csv", "v1.2/plain.TBW"}) {
    SCOPED_TRACE(name);
    TDocView back;
    ASSERT_TRUE(Open(back, dir.Path(name)));
    EXPECT_EQ(1.5, back.At(0, 0));
    EXPECT_EQ(7, back.At(1, 2));
    EXPECT_STREQ(dir.Path(name).c_str(), back.FileName);
  }
  // No temporary file is left beside the targets.
  for (const auto& e : fs::directory_iterator(dir.dir))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find(".~")) << e.path();
}

TEST_F(TableDoc, OpenFailures) {
  TDocView v;
  std::string error;
  EXPECT_FALSE(Open(v, dir.Path("missing.TBW"), &error));
  EXPECT_EQ("Soubor nenalezen.", error);
  gridtest::WriteBytes(dir.Path("junk.TBW"), TBytes{'.', 'T', 'B', 'W', 0x1A, 0, 0, 9, 0});
  EXPECT_FALSE(Open(v, dir.Path("junk.TBW"), &error));
  // No plug-in format and no signature: the import is tried, and the
  // plug-in's own text replaces the preset one. The document that was open
  // stays with its cells and its name.
  const std::string good = "4,5\n";
  gridtest::WriteBytes(dir.Path("good.csv"), TBytes(good.begin(), good.end()));
  ASSERT_TRUE(Open(v, dir.Path("good.csv")));
  gridtest::WriteBytes(dir.Path("junk.abc"), TBytes{'"', 'x', 'y'});
  EXPECT_FALSE(Open(v, dir.Path("junk.abc"), &error));
  EXPECT_EQ("Soubor se nevejde do tabulky", error);
  EXPECT_EQ(5, v.At(0, 1));
  EXPECT_STREQ(dir.Path("good.csv").c_str(), v.FileName);
  vcore::SetRunPath(dir.dir.string() + "/");  // no plug-in here
  EXPECT_FALSE(Open(v, dir.Path("junk.abc"), &error));
  EXPECT_EQ("Nenalezen soubor grid_io.dll.", error);
}

// A table file that does not read whole (cut short anywhere, or a chunk's
// end field damaged) is refused with where it stopped reading, and the
// view is a new document: its cells cleared and its name gone, so that no
// save writes the empty table over that file or the one open before.
TEST_F(TableDoc, ATableFileThatDoesNotReadWholeIsRefusedAndTheDocumentHasNoName) {
  TDocView made;
  made.Number(0, 0, 1.5);
  made.Number(200, 3, 7);
  ASSERT_TRUE(Save(made, dir.Path("whole.TBW")));
  const TBytes whole = ReadBytes(dir.Path("whole.TBW"));
  const std::string text(whole.begin(), whole.end());
  const std::size_t params = text.find("t003");
  ASSERT_NE(std::string::npos, params);
  struct TCase {
    const char* name;
    TBytes bytes;
    std::uint32_t stopped;
  };
  TBytes flipped = whole;
  flipped[params + 4 + 3] ^= 0x40;  // the end field of "t003" now lies far beyond the file
  const std::vector<TCase> cases = {
      {"cut to 16 bytes", TBytes(whole.begin(), whole.begin() + 16), 13},
      {"cut in the middle", TBytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)), 0},
      {"cut before its last id", TBytes(whole.begin(), whole.end() - 2), 0},
      {"a bit flipped", flipped, std::uint32_t(params + 8)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Path(std::string("damaged_") + std::to_string(c.bytes.size()) + ".TBW");
    gridtest::WriteBytes(file, c.bytes);
    TDocView v;
    ASSERT_TRUE(Open(v, dir.Path("whole.TBW")));
    std::string error;
    EXPECT_FALSE(Open(v, file, &error));
    const std::string size = std::to_string(c.bytes.size());
    const std::string said = "Soubor je poškozený nebo zkrácený: tabulku nelze číst od bajtu "_cz;
    EXPECT_EQ(said, error.substr(0, said.size())) << error;
    EXPECT_EQ(" z " + size + ".", error.substr(error.size() - size.size() - 4)) << error;
    if (c.stopped != 0) {
      EXPECT_EQ(said + std::to_string(c.stopped) + " z " + size + ".", error);
    }
    EXPECT_EQ(c.bytes, ReadBytes(file));
    EXPECT_STREQ("", v.FileName);
    EXPECT_EQ(-1, v.At(0, 0));
    std::string saveError;
    EXPECT_FALSE(Save(v, v.FileName, &saveError)) << "a document without a name is not saved";
    EXPECT_EQ(whole, ReadBytes(dir.Path("whole.TBW")));
  }
  // What holds no table at all stays an unsupported format.
  gridtest::WriteBytes(dir.Path("empty.TBW"), TBytes{});
  TDocView v;
  std::string error;
  EXPECT_FALSE(Open(v, dir.Path("empty.TBW"), &error));
  EXPECT_EQ(dv_grid_::_UnsupportedFormat, error);
}

TEST_F(TableDoc, BackupExtensionsAndThreeCopies) {
  EXPECT_EQ("BAK", dv_grid::CTableView::BackupExt(1));
  EXPECT_EQ("B02", dv_grid::CTableView::BackupExt(2));
  EXPECT_EQ("B10", dv_grid::CTableView::BackupExt(10));
  EXPECT_EQ("B00", dv_grid::CTableView::BackupExt(100));
  TDocView v;
  v.Common.backup = 1;
  v.Common.backupCopies = 3;
  std::vector<TBytes> saves;
  for (int i = 0; i < 5; ++i) {
    v.Number(0, 0, i);
    ASSERT_TRUE(Save(v, dir.Path("t.TBW")));
    saves.push_back(ReadBytes(dir.Path("t.TBW")));
  }
  EXPECT_EQ(saves[4], ReadBytes(dir.Path("t.TBW")));
  EXPECT_EQ(saves[3], ReadBytes(dir.Path("t.BAK")));
  EXPECT_EQ(saves[2], ReadBytes(dir.Path("t.B02")));
  EXPECT_EQ(saves[1], ReadBytes(dir.Path("t.B03")));
  EXPECT_FALSE(fs::exists(dir.Path("t.B04")));
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir.dir)) files += e.path().stem() == "t";
  EXPECT_EQ(4u, files);  // the oldest copy was deleted
}

// The save runs in a child whose file size limit lies below the document:
// the old file and its backup stay as they were, and no temporary remains.
TEST_F(TableDoc, ASaveThatFailsPartWayDestroysNothing) {
  TDocView v;
  v.Common.backup = 1;
  v.Common.backupCopies = 1;
  for (int r = 0; r < 2000; ++r) v.Number(r, 0, r);
  ASSERT_TRUE(Save(v, dir.Path("big.TBW")));
  v.Number(0, 1, 1);
  ASSERT_TRUE(Save(v, dir.Path("big.TBW")));
  const TBytes file = ReadBytes(dir.Path("big.TBW")), backup = ReadBytes(dir.Path("big.BAK"));
  ASSERT_GT(file.size(), 8192u);
  for (int r = 0; r < 2000; ++r) v.Number(r, 3, r * 2);  // a larger document
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    char err[256] = {};
    const std::string name = dir.Path("big.TBW");
    const bool ok = v.Save(std::uint32_t(name.size()) - 1, name.c_str(), 255, err);
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the save must fail";
  EXPECT_EQ(file, ReadBytes(dir.Path("big.TBW")));
  EXPECT_EQ(backup, ReadBytes(dir.Path("big.BAK")));
  for (const auto& e : fs::directory_iterator(dir.dir))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find(".~")) << e.path();
}

// A save the file system refuses (the folder is missing) says why in the
// system's words, for the box the save's caller shows.
TEST_F(TableDoc, ASaveTheFileSystemRefusesSaysWhy) {
  TDocView v;
  v.Number(0, 0, 1);
  std::string error;
  EXPECT_FALSE(Save(v, dir.Path("missing/t.TBW"), &error));
  char reason[256] = {};
  utilkit::GetSystemErrorText(w32::ERROR_PATH_NOT_FOUND, 255, reason);
  ASSERT_NE('\0', reason[0]);
  EXPECT_EQ(reason, error);
}

// Save in the stand-alone editor of a read-only document: the refusal
// says why the document is read-only (opened without the lock's password,
// or read-only by the settings).
TEST_F(TableDoc, TheReadOnlyRefusalOfASaveSaysWhy) {
  const struct {
    std::uint32_t Options, State;
    const char* Reason;
  } cases[] = {{dv_grid::opReadOnlyFile, 0, "Tabulka je zamčena a byla otevřena bez hesla."_cz},
               {0, dv_grid::stReadOnlySetting, "Tabulky jsou v nastavení určeny jen pro čtení."_cz}};
  for (const auto& c : cases) {
    TDocView v;
    v.Options |= dv_grid::opEditor | c.Options;
    v.State |= c.State;
    vcore::TEvent save;
    save.Kind = dv_grid::evCommand;
    save.Code = dv_grid::cmSave;
    std::strcpy(v.FileName, dir.Path("t.TBW").c_str());
    testing::internal::CaptureStderr();
    v.TranslateKey(&save);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, save.Kind) << "the save is stopped";
    EXPECT_NE(std::string::npos, log.find(w32::Cp1250ToUtf8(dv_grid_::_ReadOnly3))) << log;
    EXPECT_NE(std::string::npos, log.find(w32::Cp1250ToUtf8(c.Reason))) << log;
  }
}

TEST_F(TableDoc, ACancelledPasswordLeavesANewNamelessDocument) {
  TDocView v;
  v.Number(0, 0, 3);
  gr_dta::TCphHeader& h = v.CphHeader;
  h.openLength = 11;
  h.openCheck = 1;  // no password gives this
  ASSERT_TRUE(Save(v, dir.Path("locked.TBW")));
  const std::string script = dir.Path("answers.txt");
  std::ofstream(script) << "cancel\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  TDocView back;
  std::strcpy(back.FileName, "old.TBW");
  ASSERT_TRUE(Open(back, dir.Path("locked.TBW")));
  EXPECT_STREQ("", back.FileName);
  EXPECT_STREQ("", back.FileName2);
  EXPECT_TRUE(back.DataEmpty());
  EXPECT_EQ(0u, back.CphHeader.openLength);
  unsetenv("QK_DIALOG_ANSWERS");
}

TEST_F(TableDoc, FormatQueries) {
  TDocView v;
  EXPECT_TRUE(v.AbleOpen(3, ".TBW"));
  EXPECT_TRUE(v.AbleSave(3, ".CSV"));
  EXPECT_FALSE(v.AbleSave(3, ".csv"));
  EXPECT_FALSE(v.AbleOpen(3, ".XYZ"));
  auto walk = [&](bool save) {
    std::vector<std::string> ids;
    char id[32] = {}, desc[81] = {};
    std::memcpy(id, vdata::NilId.data(), 4);
    for (int i = 0; i < 5; ++i) {
      if (save) v.GetSaveId(31, id, 80, desc);
      else v.GetOpenId(31, id, 80, desc);
      if (std::memcmp(id, vdata::NilId.data(), 4) == 0) break;
      ids.push_back(id);
    }
    return ids;
  };
  EXPECT_EQ((std::vector<std::string>{".TBW", ".CSV"}), walk(false));
  EXPECT_EQ((std::vector<std::string>{".TBW", ".CSV"}), walk(true));
  v.State |= dv_grid::stSaveLocked;
  EXPECT_EQ((std::vector<std::string>{".TBW"}), walk(true));
}

TEST_F(TableDoc, AProtectedTableEmbeddedWritesNoFileChunks) {
  TDocView v;
  v.Number(4, 4, 44);
  v.CphHeader.openLength = 5;
  v.CphHeader.editCheck2 = 5;
  ASSERT_NE(nullptr, v.InitDefaultPrintPageParam());
  // The image inside another document: bytes before and after it.
  vstream::CMemoryStream outer;
  outer.Init(nullptr, 0);
  outer.WrBin(3, "abc", 3);
  ASSERT_TRUE(v.SaveDoc(&outer));
  const std::uint32_t written = outer.Size() - 3;
  EXPECT_EQ(v.DocSize(), written);
  outer.WrBin(3, "xyz", 3);
  const std::string bytes(reinterpret_cast<const char*>(outer.Data()), outer.Size());
  for (const char* id : {"t017", "t025", "t026"}) EXPECT_EQ(std::string::npos, bytes.find(id)) << id;
  EXPECT_EQ(0u, v.Options & dv_grid::opStreamSave);
  // The outer document reads back whole.
  outer.Seek(3);
  TDocView back;
  ASSERT_TRUE(back.OpenDoc(&outer));
  EXPECT_EQ(3 + written, outer.GetPos());
  char tail[3];
  ASSERT_EQ(3u, outer.RdBin(3, tail, 3));
  EXPECT_EQ(0, std::memcmp(tail, "xyz", 3));
  EXPECT_EQ(44, back.At(4, 4));
  EXPECT_TRUE(back.Embedded);
  EXPECT_STREQ("", back.FileName);
}

// An embedded table read back computes its automatic page breaks afresh
// and shows its start with the cursor cell read; a file's name does not
// stay with it.
TEST_F(TableDoc, AnEmbeddedTableReadBackComputesItsAutomaticPageBreaks) {
  TDocView v;
  for (std::int32_t r = 0; r < 120; ++r) v.Number(r, 0, r);
  v.PageBreaks |= 1;
  ASSERT_NE(nullptr, v.InitDefaultPrintPageParam());
  vstream::CMemoryStream image;
  image.Init(nullptr, 0);
  ASSERT_TRUE(v.SaveDoc(&image));
  image.Seek(0);
  TDocView back;
  std::strcpy(back.FileName, "old.TBW");
  ASSERT_TRUE(back.OpenDoc(&image));
  EXPECT_NE(0u, back.PageBreaks & 1);
  EXPECT_NE(0u, back.RowSize.OpInDist(0, back.RowSize.Count(), sw_dlg::ebAutoBreak));
  EXPECT_EQ(0, back.LogPos.y);
  EXPECT_STREQ("", back.FileName);
  EXPECT_EQ(0, back.At(0, 0));
}

}  // namespace

namespace {

// The close prompt's Yes runs the save, whose lock box is cancelled: the
// question answers "stay", the document stays modified and nothing is
// written.
TEST_F(TableDoc, AClosePromptsYesWithACancelledLockBoxKeepsTheEdits) {
  TDocView v;
  v.Number(0, 0, 1);
  const std::string name = dir.Path("kept.TBW");
  std::strcpy(v.FileName, name.c_str());
  v.State |= dv_grid::stSaveLocked;
  v.PaintModified(true);
  const std::string script = dir.Path("lock_answers.txt");
  std::ofstream(script) << "cancel\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(v.AskSave());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Heslo pro otev")) << "the lock box was asked: " << log;
  unsetenv("QK_MSGBOX_ANSWERS");
  unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_FALSE(v.Saved);
  EXPECT_FALSE(fs::exists(name));
}

}  // namespace

namespace {

// "Jen pro čtení" at the edit password opens the file read-only, and the
// title says so.
TEST_F(TableDoc, ReadOnlyByTheCheckBoxTitlesTheView) {
  TDocView v;
  v.Number(0, 0, 1);
  v.CphHeader.passwordDate = 2461040.5;
  v.CphHeader.editCheck2 = 11;
  v.CphHeader.editCheck1 = 1;
  const std::string name = dir.Path("readonly.TBW");
  ASSERT_TRUE(Save(v, name));
  const std::string script = dir.Path("ro_answers.txt");
  std::ofstream(script) << "Jen pro čtení"_cz << "\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  TDocView back;
  ASSERT_TRUE(Open(back, name));
  unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_NE(0u, back.Options & dv_grid::opReadOnlyFile);
  const std::string note = dv_grid_::_FileReadOnlyT;
  ASSERT_GE(back.WinTitle.size(), note.size());
  EXPECT_EQ(note, back.WinTitle.substr(back.WinTitle.size() - note.size()));
}

}  // namespace
