// The model palette made by the instrument manager on a folder of test
// models under the test host's private settings: the files of the three
// kinds in byte order of their paths whatever the case of their
// extensions, the thumbnails prepared by the view's worker against their
// goldens (a broken file the red cross and its text), the size buttons,
// the settings kept in the registry's text, the folder chosen through the
// dialog script, and a drop that fills the new instrument's path.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QTimer>

#include "frame_fixtures.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/set_path_window.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "test_host.h"
#include "utilkit/regscan.h"
#include "vi_mod/model.h"
#include "vi_mod/palette.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vtool.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/registry.h"

namespace {

namespace fs = std::filesystem;
using vi_mod::CModelPalette;
using vi_mod::CModelThumbnailView;

// Long enough for the worker on a loaded machine under the sanitizers.
constexpr int kPrepareWaitMs = 60000;

class ModelPaletteTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_objmodel.so"}, error)) << error;
    manager_ = qk_main::PInstrumentManager;
    ASSERT_NE(manager_, nullptr);
    handle_ = manager_->GetClassHandle(7, "gl_model");
    dir_ = vi_basic_test::NewTempFolder("vi_objmodel_palette");
    folder_ = dir_ / "models";
    fs::create_directories(folder_ / "sub.obj");
    const fs::path data = fs::path(QK_TEST_DATA_DIR) / "models";
    // Byte order puts the capital first; the extensions' case differs.
    fs::copy_file(data / "house.obj", folder_ / "Zeta.OBJ");
    fs::copy_file(data / "house.mtl", folder_ / "house.mtl");
    fs::copy_file(data / "pyramid.3ds", folder_ / "alpha.3Ds");
    fs::copy_file(data / "frame.dxf", folder_ / "beta.dxf");
    fs::copy_file(data / "truncated.3ds", folder_ / "broken.3DS");
    std::ofstream(folder_ / "notes.txt") << "not a model\n";
  }
  void TearDown() override {
    if (node_ != nullptr) manager_->DoneInstrumentPalette(handle_, node_);
    host_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The user's settings as the palette reads them.
  void WriteSettings(const std::string& folder, qk::DWORD size) {
    const std::string path = vcore::GetRegistryIniPath(0);
    vscan::CRegScannerA s;
    ASSERT_TRUE(s.Create(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(s.CreateSection(14, "UserPreferences"));
    s.SetKeyStr(10, "glModelPath", qk::DWORD(folder.size()), folder.c_str());
    s.SetKeyCard(15, "glModelThumbSize", size);
    s.Done();
  }
  CModelPalette* Make() {
    node_ = manager_->MakeInstrumentPalette(handle_, vcore::TRect{0, 0, 300, 400});
    auto* page = static_cast<CModelPalette*>(node_);
    EXPECT_NE(page, nullptr);
    return page;
  }
  static CModelThumbnailView* View(CModelPalette* page) {
    return page->Container != nullptr ? page->Container->ModelView() : nullptr;
  }
  static void Command(CModelPalette* page, std::uint32_t command) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = command;
    e.Target = page;
    page->ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << command;
  }
  // One element prepared as the page does it, at its natural size: made,
  // read (on this thread), drawn into an image of its own, released.
  static QImage Element(CModelThumbnailView* v, qk::INT index) {
    QImage image(vi_mod::kElemSize, vi_mod::kElemSize, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    v->InitElem(index);
    v->InitElemAsync(index);
    vgr::InitDeviceGC(&image);
    v->RenderElem(index);
    vgr::DoneDeviceGC();
    v->DoneElem(index);
    return image;
  }
  std::string Names(CModelThumbnailView* v) {
    std::string names;
    for (qk::INT i = 0; i < qk::INT(v->GetElemCount()); ++i) {
      char text[64] = "";
      v->GetElemText(i, sizeof text - 1, text);
      names += std::string(names.empty() ? "" : " ") + text;
    }
    return names;
  }

  vi_basic_test::CTestHost host_;
  qk_serv::CInstrumentManager* manager_ = nullptr;
  qk::DWORD handle_ = 0;
  qk_pal::CAbstractPaletteNode* node_ = nullptr;
  fs::path dir_, folder_;
};

// The folder's four model files (not the text, not the folder named like a
// model), in byte order of their paths; a stored size 7 is the largest.
// The page is the library's (its type information is not the test's).
TEST_F(ModelPaletteTest, TheFolderIsListedInByteOrderAtTheStoredSize) {
  WriteSettings(folder_.string(), 7);
  CModelPalette* page = Make();
  ASSERT_NE(page, nullptr);
  CModelThumbnailView* v = View(page);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Names(v), "Zeta.OBJ alpha.3Ds beta.dxf broken.3DS");
  ASSERT_EQ(v->Files.size(), 4u);
  EXPECT_EQ(v->Files[1], (folder_ / "alpha.3Ds").string());
  EXPECT_EQ(v->GetElemClassHandle(0), handle_);
  qk::INT w = 0, h = 0;
  page->Container->GetThumbnailSize(w, h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 120);
  EXPECT_EQ(page->ThumbSizeIndex, 4u);
  EXPECT_FALSE(page->ToolBox->IsEnabled(vi_mod::cmLargerThumbnails));
  EXPECT_TRUE(page->ToolBox->IsEnabled(vi_mod::cmSmallerThumbnails));
  // A folder without model files shows none; a path that is no folder
  // lists the current directory.
  page->Container->SetFolder(vi_mod::kFolderHigh, (folder_ / "sub.obj").string().c_str());
  EXPECT_EQ(v->GetElemCount(), 0u);
}

// The size steps stop at both ends, and the buttons follow.
TEST_F(ModelPaletteTest, SizeButtons) {
  WriteSettings(folder_.string(), 1);
  CModelPalette* page = Make();
  ASSERT_NE(page, nullptr);
  const struct {
    std::uint32_t Command;
    qk::INT Size;
    bool Smaller, Larger;
  } steps[] = {
      {vi_mod::cmSmallerThumbnails, 20, false, true}, {vi_mod::cmSmallerThumbnails, 20, false, true},
      {vi_mod::cmLargerThumbnails, 40, true, true},   {vi_mod::cmLargerThumbnails, 64, true, true},
      {vi_mod::cmLargerThumbnails, 90, true, true},   {vi_mod::cmLargerThumbnails, 120, true, false},
      {vi_mod::cmLargerThumbnails, 120, true, false},
  };
  for (const auto& s : steps) {
    Command(page, s.Command);
    qk::INT w = 0, h = 0;
    page->Container->GetThumbnailSize(w, h);
    EXPECT_EQ(w, s.Size) << s.Command;
    EXPECT_EQ(page->ToolBox->IsEnabled(vi_mod::cmSmallerThumbnails), s.Smaller) << s.Size;
    EXPECT_EQ(page->ToolBox->IsEnabled(vi_mod::cmLargerThumbnails), s.Larger) << s.Size;
  }
}

// Each element at its natural size: a model's preview, and for a file
// that cannot be read the red cross with "Náhled není k dispozici".
TEST_F(ModelPaletteTest, ThumbnailsOfAModelAndOfABrokenFile) {
  WriteSettings(folder_.string(), 2);
  CModelPalette* page = Make();
  ASSERT_NE(page, nullptr);
  CModelThumbnailView* v = View(page);
  ASSERT_EQ(v->GetElemCount(), 4u);
  qk::INT w = 0, h = 0;
  bool stretch = false;
  v->GetElemSize(0, w, h, stretch);
  EXPECT_EQ(w, 200);
  EXPECT_TRUE(stretch);
  qkgl_test::ExpectGolden3D("palette_alpha", Element(v, 1));
  const QImage broken = Element(v, 3);
  EXPECT_TRUE(v->previewFailed);
  EXPECT_EQ(broken.pixel(100, 100) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(broken.pixel(60, 140) & 0xFFFFFFu, 0xFF0000u);
  qkgl_test::ExpectGolden3D("palette_broken", broken);
  // An element past the list draws the cross too, and has no text.
  char text[8] = "x";
  v->GetElemText(9, sizeof text - 1, text);
  EXPECT_EQ(text[0], '\0');
}

// The page as the environment shows it, in a window: the view's worker
// reads every model while the GUI thread paints them into the page.
TEST_F(ModelPaletteTest, TheWorkerPreparesThePage) {
  WriteSettings(folder_.string(), 3);
  CModelPalette* page = Make();
  ASSERT_NE(page, nullptr);
  vwin::CWindow win;
  std::int32_t ww = 320, wh = 420;
  vcore::AdjustWindowSize(ww, wh, true, false, false);
  win.Init(vcore::TRect{10, 10, ww, wh}, vwin::wsTitle | vwin::wsFrame, "Modely");
  view::PBackground->Register(&win);
  win.Show();
  win.Register(page);
  page->NewRect(vcore::TRect{0, 0, 320, 420});
  EXPECT_EQ(page->ToolBox->Rect.w, 320);
  EXPECT_EQ(page->Container->Rect.y, page->ToolBox->Rect.h);
  EXPECT_EQ(page->Container->Rect.h, 420 - page->ToolBox->Rect.h);
  page->Container->ContentUpdated();
  CModelThumbnailView* v = View(page);
  const bool prepared = vtest::RunUntil(
      [&] { return (v->PrepareState() & (qk_pal::psPrepared | qk_pal::psPreparing)) == qk_pal::psPrepared; },
      kPrepareWaitMs);
  EXPECT_TRUE(prepared);
  const vgr::TImage* image = v->PageImage();
  if (prepared && image != nullptr)
    qkgl_test::ExpectGolden3D("palette_page", image->convertToFormat(QImage::Format_RGB32));
  win.Forget(page);
  manager_->DoneInstrumentPalette(handle_, node_);
  node_ = nullptr;
  win.Done();
}

// The folder and the size are kept when the page closes; the folder
// button takes its choice from the dialog script.
TEST_F(ModelPaletteTest, SettingsAndTheFolderDialog) {
  WriteSettings((dir_ / "nowhere").string(), 2);
  const fs::path script = dir_ / "answers.txt";
  std::ofstream(script) << folder_.string() << "\n";
  setenv("QK_DIALOG_ANSWERS", script.string().c_str(), 1);
  CModelPalette* page = Make();
  ASSERT_NE(page, nullptr);
  Command(page, vi_mod::cmChooseFolder);
  unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_EQ(std::string(page->Folder), folder_.string());
  EXPECT_EQ(View(page)->GetElemCount(), 4u);
  Command(page, vi_mod::cmLargerThumbnails);
  manager_->DoneInstrumentPalette(handle_, node_);
  node_ = nullptr;
  const std::string path = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA s;
  ASSERT_TRUE(s.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(s.SetSection(14, "UserPreferences"));
  char folder[260] = "";
  ASSERT_TRUE(s.GetKeyStr(10, "glModelPath", sizeof folder - 1, folder));
  EXPECT_EQ(std::string(folder), folder_.string());
  qk::DWORD size = 0;
  ASSERT_TRUE(s.GetKeyCard(15, "glModelThumbSize", size));
  EXPECT_EQ(size, 3u);
  s.Done();
  // Both are in the user's hive text.
  const char* home = std::getenv("QK_HOME");
  ASSERT_NE(home, nullptr);
  const std::string hive = vi_basic_test::ReadFile(fs::path(home) / "registry" / "HKEY_CURRENT_USER.reg");
  EXPECT_NE(hive.find("glModelThumbSize"), std::string::npos);
  EXPECT_NE(hive.find(folder_.filename().string()), std::string::npos);
}

// A dropped model fills the new instrument: by its bare name when the
// application finds it by that name or the path dialog is confirmed, by
// its full path when the dialog is cancelled; a
// file that cannot be read leaves the name and no model.
TEST_F(ModelPaletteTest, ADropFillsTheInstrument) {
  WriteSettings(folder_.string(), 2);
  CModelPalette* page = Make();
  ASSERT_NE(page, nullptr);
  CModelThumbnailView* v = View(page);
  vi_basic_test::CSectionCompiler onPath, elsewhere;
  std::strcpy(onPath.Redirection.defaultDir, folder_.c_str());
  enum class TDialog { None, Ok, Cancel };
  struct {
    vi_basic_test::CSectionCompiler* Compiler;
    qk::INT Element;
    TDialog Answer;
    std::string Kept;
    bool Loaded;
  } cases[] = {
      {&onPath, 1, TDialog::None, "alpha.3Ds", true},
      {&elsewhere, 1, TDialog::Cancel, (folder_ / "alpha.3Ds").string(), true},
      {&elsewhere, 2, TDialog::Ok, "beta.dxf", true},
      {&elsewhere, 0, TDialog::Cancel, (folder_ / "Zeta.OBJ").string(), true},
      {&onPath, 3, TDialog::None, "broken.3DS", false},
  };
  for (const auto& k : cases) {
    qk::DWORD flags = 0;
    qk_vinst::CInstrument* made = manager_->MakeInstrument(handle_, k.Compiler, flags);
    ASSERT_NE(made, nullptr);
    auto* m = static_cast<vi_mod::CGLModel*>(made);
    v->SetSelIndex(k.Element);
    // The path dialog, when it comes, is answered by its button.
    bool asked = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      for (view::CView* c : view::PBackground->Children()) {
        auto* d = dynamic_cast<qk_tool::CSetPathWindow*>(c);
        if (d == nullptr || asked) continue;
        asked = true;
        view::CView& button = k.Answer == TDialog::Ok ? static_cast<view::CView&>(d->Ok) : d->Cancel;
        qk::INT x = button.Rect.w / 2, y = button.Rect.h / 2;
        button.ConvertToAbs(x, y);
        vtest::Click(d, x - d->Rect.x, y - d->Rect.y);
      }
    });
    timer.start(5);
    char message[256] = "";
    EXPECT_TRUE(page->FillInstrumentWithSelectedData(sizeof message - 1, message, made));
    timer.stop();
    EXPECT_EQ(asked, k.Answer != TDialog::None) << k.Kept;
    EXPECT_EQ(std::string(m->filePath), k.Kept) << k.Element;
    EXPECT_EQ(m->ModelLoaded(), k.Loaded) << k.Kept;
    if (k.Loaded) {
      const glview::TVertex size = m->model.GetDimensions();
      EXPECT_NEAR(std::max({size.x, size.y, size.z}), 2 * m->Space.x, 1e-3) << k.Kept;
    }
    qk_vinst::DestroyInstrument(made);
  }
}

} // namespace
