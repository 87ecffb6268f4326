// The drawing editor's files and library transfer: a save and open give the
// same drawing and the same bytes; the oldest record version opens after
// the newer ones fail; a file that is no drawing leaves the drawing as it
// was with "Nelze načíst data"; a save that cannot be written keeps the old
// file with "Nelze uložit data"; an open at zoom 2.0 gives objects at zoom
// 2.0; the file commands through the dialog script; and the copies the
// add-to-library window receives for a multi-selection, one object and the
// whole drawing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "drawlib/add_window.h"
#include "editor_fixture.h"
#include "test_files.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/stream_format.h"

namespace {

namespace fs = std::filesystem;
using vi_cnvs_test::Bytes;
using vi_cnvs_test::EditorFixture;
using vi_cnvs_test::FileBytes;
using vi_cnvs_test::PutFile;

class EditorFiles : public EditorFixture {
 protected:
  std::string Path(const char* name) { return (home / name).string(); }
  void Name(const std::string& path) { std::snprintf(editor->FileName, sizeof editor->FileName, "%s", path.c_str()); }
  // The kinds and drawing rectangles of the top-level boxes, as a text.
  std::string Shapes() {
    std::string out;
    for (vlist::CBListElem* e = editor->Objects.first; e; e = e->next) {
      auto* o = static_cast<CDrawObject*>(e);
      out += std::to_string(o->Kind);
      if (o->Kind == vi_cnvso::kObjectBox) out += DrawingRect(o);
      out += " ";
    }
    return out;
  }
  // Standard error while f runs (the headless message boxes write their
  // texts there, in UTF-8).
  static std::string Boxes(const std::function<void()>& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }
  void Script(const std::vector<std::string>& answers) {
    const std::string path = Path("answers.txt");
    std::string text;
    for (const auto& a : answers) text += a + "\n";
    PutFile(path, Bytes(text.begin(), text.end()));
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QK_DIALOG_ANSWERS");
    EditorFixture::TearDown();
  }
  static bool OnlyFile(const fs::path& folder, const std::string& name) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename() != name && e.path().extension() != ".txt" && e.is_regular_file()) return false;
    return true;
  }
};

TEST_F(EditorFiles, SaveThenOpenGivesTheSameDrawingAndBytes) {
  Scene();
  editor->Width = 240;
  editor->Paper = 0x00FFFF;
  const std::string before = Shapes();
  const fs::path folder = home / "files";
  fs::create_directories(folder);
  Name((folder / "a.vdr").string());
  ASSERT_TRUE(editor->SaveFile());
  const Bytes first = FileBytes((folder / "a.vdr").string());
  ASSERT_GT(first.size(), vi_cnvso::kFileHeaderSize);
  EXPECT_TRUE(OnlyFile(folder, "a.vdr"));  // the temporary file went
  EXPECT_EQ(0, editor->Modified);          // saving leaves the flag

  editor->NewDrawing();
  EXPECT_EQ("", Shapes());
  Name((folder / "a.vdr").string());
  ASSERT_TRUE(editor->OpenFile());
  EXPECT_EQ(before, Shapes());
  EXPECT_EQ(240, editor->Width);
  EXPECT_EQ(0x00FFFFu, editor->Paper);
  EXPECT_EQ(nullptr, editor->Selection);
  for (vlist::CBListElem* e = editor->Objects.first; e; e = e->next)
    EXPECT_EQ(&draw, static_cast<CDrawObject*>(e)->Owner);
  Name((folder / "b.vdr").string());
  ASSERT_TRUE(editor->SaveFile());
  EXPECT_EQ(first, FileBytes((folder / "b.vdr").string()));
}

TEST_F(EditorFiles, TheOldestRecordVersionOpensAfterTheNewerFail) {
  // The drawing program's file of the figures holds records of 0x10000.
  const std::string sketch = std::string(QK_TEST_DATA_DIR) + "/../../../../dataviews/dv_sketch/tests/data/all_figures.vdr";
  Name(sketch);
  ASSERT_TRUE(editor->OpenFile());
  EXPECT_EQ(826, editor->Width);
  EXPECT_EQ(1169, editor->Height);
  EXPECT_EQ(32u, editor->Objects.count);
}

TEST_F(EditorFiles, AFileThatIsNoDrawingLeavesTheDrawingAsItWas) {
  Scene();
  const std::string before = Shapes();
  const std::string text = Path("notes.vdr");
  const std::string words = "These are notes, not a drawing; they are long enough for a header and more.\n";
  PutFile(text, Bytes(words.begin(), words.end()));
  // A drawing file cut in the middle of its objects is refused as well.
  Name(Path("whole.vdr"));
  ASSERT_TRUE(editor->SaveFile());
  Bytes cut = FileBytes(Path("whole.vdr"));
  cut.resize(cut.size() - 40);
  PutFile(Path("cut.vdr"), cut);
  for (const std::string& path : {text, Path("cut.vdr"), Path("missing.vdr")}) {
    Name(path);
    bool opened = true;
    const std::string log = Boxes([&] { opened = editor->OpenFile(); });
    EXPECT_FALSE(opened) << path;
    EXPECT_NE(std::string::npos, log.find("[Chyba] Nelze načíst data")) << log;
    EXPECT_EQ(before, Shapes()) << path;
    EXPECT_EQ(path, editor->FileName);  // the name chosen stays
  }
}

TEST_F(EditorFiles, ASaveThatCannotBeWrittenKeepsTheOldFile) {
  Scene();
  Name(Path("kept.vdr"));
  ASSERT_TRUE(editor->SaveFile());
  const Bytes old = FileBytes(Path("kept.vdr"));
  // A bigger drawing, and files limited to fewer bytes than it takes.
  for (int i = 0; i < 20; ++i) editor->Objects.Append(Box(5 * i, 5 * i, 10, 10));
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = old.size() + 16;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  bool written = true;
  const std::string log = Boxes([&] { written = editor->SaveFile(); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_NE(std::string::npos, log.find("[Chyba] Nelze uložit data")) << log;
  EXPECT_EQ(old, FileBytes(Path("kept.vdr")));
  EXPECT_TRUE(OnlyFile(home, "kept.vdr"));
  // A folder that is no folder: nothing is written, the same box.
  Name(Path("kept.vdr") + "/inside.vdr");
  EXPECT_NE(std::string::npos, Boxes([&] { editor->SaveFile(); }).find("Nelze uložit data"));
}

TEST_F(EditorFiles, AnOpenAtZoomTwoGivesObjectsAtZoomTwo) {
  Scene();
  Name(Path("z.vdr"));
  ASSERT_TRUE(editor->SaveFile());
  editor->NewDrawing();
  editor->SetZoom(2.0f);
  Name(Path("z.vdr"));
  ASSERT_TRUE(editor->OpenFile());
  EXPECT_EQ(400, editor->Rect.w);
  auto* box = static_cast<vi_cnvso::CDrawBox*>(editor->Objects.first);
  EXPECT_EQ(2.0f, box->ZoomX);
  EXPECT_EQ(40, box->Rect[0].Screen);  // drawing x 20
  // A press on the box at its zoomed place selects it.
  ClickAt(50, 50);
  EXPECT_EQ(box, editor->Selection);
}

TEST_F(EditorFiles, TheFileCommandsAskForTheirNames) {
  Scene();
  const std::string path = Path("cmd.vdr");
  // Save with no name asks; a cancelled question saves nothing.
  Script({"cancel", path, path, "cancel", Path("as.vdr")});
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdSaveFile);
  EXPECT_STREQ("", editor->FileName);
  EXPECT_FALSE(fs::exists(path));
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdSaveFile);
  EXPECT_EQ(path, editor->FileName);
  EXPECT_TRUE(fs::exists(path));
  // Open asks and reads; a cancelled open keeps the name.
  editor->NewDrawing();
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdOpenFile);
  EXPECT_EQ(4u, editor->Objects.count);
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdOpenFile);
  EXPECT_EQ(path, editor->FileName);
  // Save with a name writes at once; save as asks.
  fs::remove(path);
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdSaveFile);
  EXPECT_TRUE(fs::exists(path));
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdSaveFileAs);
  EXPECT_EQ(Path("as.vdr"), editor->FileName);
  EXPECT_EQ(FileBytes(path), FileBytes(Path("as.vdr")));
}

// Without a window (a converter reads and writes drawing files through a
// bare editor): the same open and save, failures only answered false.
TEST_F(EditorFiles, ABareEditorOpensAndSavesWithoutBoxes) {
  Scene();
  Name(Path("bare.vdr"));
  ASSERT_TRUE(editor->SaveFile());
  vi_cnvsi::CDrawingEditor bare;
  bare.Init(vcore::TRect{0, 0, 200, 200});
  std::snprintf(bare.FileName, sizeof bare.FileName, "%s", Path("bare.vdr").c_str());
  ASSERT_TRUE(bare.OpenFile());
  EXPECT_EQ(4u, bare.Objects.count);
  std::snprintf(bare.FileName, sizeof bare.FileName, "%s", Path("again.vdr").c_str());
  ASSERT_TRUE(bare.SaveFile());
  EXPECT_EQ(FileBytes(Path("bare.vdr")), FileBytes(Path("again.vdr")));
  std::snprintf(bare.FileName, sizeof bare.FileName, "%s", Path("none.vdr").c_str());
  bool opened = true;
  EXPECT_EQ(std::string::npos, Boxes([&] { opened = bare.OpenFile(); }).find("Nelze"));
  EXPECT_FALSE(opened);
  EXPECT_EQ(4u, bare.Objects.count);
  bare.Clear();
  bare.Done();
}

class EditorLibrary : public EditorFixture {
 protected:
  // What the add-to-library window got: its drawing's size, view
  // rectangle and the copies' drawing rectangles; the window cancelled.
  std::string Stored(std::function<void()> command) {
    std::string out;
    vtest::RunWithSteps(command, {[&] {
                          auto* w = vtest::OpenWindow<drawlib::CAddToLibraryWindow>();
                          vi_cnvso::CDrawingView* d = w->Drawing;
                          out = std::to_string(d->Width) + "x" + std::to_string(d->Height) + " " +
                                vi_cnvs_test::RectText(d->Rect) + (d->Transparent ? " transparent:" : " opaque:");
                          for (vlist::CBListElem* e = d->Objects.first; e; e = e->next) {
                            auto* o = static_cast<CDrawObject*>(e);
                            out += " " + (o->Kind == vi_cnvso::kObjectBox ? DrawingRect(o) : "k" + std::to_string(o->Kind));
                          }
                          view::EndModalRun(w, vcore::cmCancel);
                        }},
                        [] { return vtest::OpenWindow<drawlib::CAddToLibraryWindow>() != nullptr; });
    return out;
  }
};

TEST_F(EditorLibrary, TheCopiesArriveAtTheOriginOrWithTheInstrumentsSize) {
  Scene();
  draw.Rect = vcore::TRect{0, 0, 300, 250};
  const auto send = [&] { view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdInsertIntoLibrary); };
  // b and c: their common bounds start at (0, 0); the drawing is as it was.
  editor->SetSelection(b);
  ClickAt(30, 110, vcore::kcShift);
  ASSERT_EQ(2u, Members().size());
  EXPECT_EQ("100x120 (0,0,100,120) transparent: (60,0,40,40) (0,80,40,40)", Stored(send));
  EXPECT_EQ("(80,20,40,40)", DrawingRect(b));
  // One object at the origin whatever its place.
  editor->SetSelection(c);
  EXPECT_EQ("40x40 (0,0,40,40) transparent: (0,0,40,40)", Stored(send));
  // Nothing selected: asked first (headless the default, No), then with
  // Yes the whole drawing at its places with the instrument's size.
  editor->ClearSelection();
  setenv("QK_MSGBOX_ANSWERS", "no", 1);
  EXPECT_EQ("", Stored(send));
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  const std::string whole = Stored(send);
  unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(0u, whole.find("300x250 (0,0,170,160) transparent: (20,20,40,40) (80,20,40,40) (20,100,40,40)")) << whole;
  EXPECT_EQ(4u, editor->Objects.count);
}

}  // namespace
