// The image DataView: its entry points and the registry, files of the
// readable formats shown in fill mode, at original size and after a new
// rectangle (compared with goldens), opening errors, saving through the
// File commands and the save dialog, the commands and keys, the clipboard,
// resources, the animation under a test clock, and printing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include <utility>
#include "../../../platform/views/tests/golden_files.h"
#include "dv_pict/dither.h"
#include "dv_pict/texts.h"
#include "dv_pict/view_icons.h"
#include "gif_fixtures.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/clipboard.h"
#include "w32/message.h"
#include "w32/resource.h"
#include "view_fixtures.h"

using namespace qk::literals;

namespace pict_tests {

namespace {

// A 2 x 2 BMP file: bottom row blue, red; top row green, white.
const unsigned char kTinyBmp[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
    0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
constexpr w32::WORD kSidePictureType = 4193;
const w32::ResourceEntry kResources[] = {
    {0, 200, nullptr, kTinyBmp, sizeof kTinyBmp, u"JPEGBINARY"},
    {kSidePictureType, 2001, nullptr, kTinyBmp, sizeof kTinyBmp},
};
const w32::ResourceTable kResourceTable(kResources);

// The save failure box's first line as the log shows it (UTF-8, up to its
// first letter outside ASCII).
constexpr char kSaveFailedLogged[] = "Soubor nelze ulo";

// Pixel (x, y from the top) of a picture as 0xRRGGBB.
std::uint32_t At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

QImage PictureOf(const img_dlg::TPackedBitmap* b) {
  return w32::ImageFromPackedBitmap(b, img_dlg::GetColorAddr(b), img_dlg::GetBitmapAddr(b)).copy();
}

}  // namespace

TEST(ImageViewEntry, TheOpenWalkKeepsFirstItemsAndThePrependIdComesOnce) {
  std::vector<std::string> ids;
  char id[32] = {};
  for (int i = 0; i < 20; ++i) {
    dv_pict::ScanOpenId(31, id);
    if (!id[0]) break;
    ids.emplace_back(id);
  }
  const std::vector<std::string> want = {".PCX", ".GIF", ".TIF", ".BMP", ".JPG", ".JPEG", ".PNG",
                                         ".TGA", ".IMG", ".ICO", ".XBM", ".FLI"};
  EXPECT_EQ(want, ids);
  vdata::TStr3_ p = vdata::NilId;
  dv_pict::ScanPrependId(p);
  EXPECT_EQ(vdata::MakeId(".HTM"), p);
  dv_pict::ScanPrependId(p);
  EXPECT_EQ(vdata::NilId, p);
  vdata::TStr3_ d = vdata::NilId;
  dv_pict::ScanDataId(d);
  EXPECT_EQ(vdata::MakeId(".IMG"), d);
  EXPECT_EQ(1024u, dv_pict::Version());
  char name[80] = {};
  vgr::TIcon icon = nullptr;
  dv_pict::GetDataViewInfo(79, name, icon);
  EXPECT_STREQ("Obrázek"_cz, name);
  EXPECT_EQ(dv_pict_::nicImager, icon);
  ASSERT_NE(nullptr, icon) << "the view's own icon is made when the library loads";
}

// The view's own icons are made when the library loads: each tool icon
// from its raw image at its size with a grey form, the two-colour view
// icon, the three resource icons; freeing them once and making them again
// gives the same pictures.
TEST(ImageViewIcons, TheOwnIconsAreMadeOnceWithTheirGreyForms) {
  struct Tool {
    const std::uint8_t* const* Raw;
    vgr::TIcon* Normal;
    vgr::TIcon* Grey;
    std::int32_t Side;
  };
  using namespace dv_pict_;
  const Tool tools[] = {{&aiconSearch, &siconSearch, &siconGSearch, 32}, {&aiconStop, &siconStop, &siconGStop, 20},
                        {&aiconInfo, &siconInfo, &siconGInfo, 20},       {&aiconNext, &siconNext, &siconGNext, 20},
                        {&aiconHMirror, &siconHMirror, &siconGHMirror, 20}};
  const auto check = [&] {
    for (const Tool& t : tools) {
      ASSERT_NE(nullptr, *t.Raw);
      EXPECT_GT(RawIconSize(*t.Raw), 0u);
      ASSERT_NE(nullptr, *t.Normal);
      ASSERT_NE(nullptr, *t.Grey);
      std::int32_t w = 0, h = 0;
      vgr::GetIconSize(*t.Normal, w, h);
      EXPECT_EQ(t.Side, w);
      EXPECT_EQ(t.Side, h);
      const QImage* grey = vgr::IconImage(*t.Grey);
      ASSERT_NE(nullptr, grey);
      for (int y = 0; y < grey->height(); ++y)
        for (int x = 0; x < grey->width(); ++x) {
          const QRgb p = grey->pixel(x, y);
          ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
        }
    }
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(nicImager, w, h);
    EXPECT_EQ(40, w);
    EXPECT_EQ(40, h);
    for (vgr::TIcon i : {siconOK, siconGOK, siconAdd, siconGAdd, siconDel, siconGDel}) EXPECT_NE(nullptr, i);
  };
  check();
  const QImage before = *vgr::IconImage(siconInfo);
  InitIcons();  // made once: nothing changes
  EXPECT_EQ(before, *vgr::IconImage(siconInfo));
  DoneIcons();
  EXPECT_EQ(nullptr, siconInfo);
  EXPECT_EQ(nullptr, nicImager);
  EXPECT_EQ(nullptr, siconGOK);
  InitIcons();
  check();
  EXPECT_EQ(before, *vgr::IconImage(siconInfo));
}

class ImageView : public ViewTest {
 protected:
  static void SetUpTestSuite() {
    ViewTest::SetUpTestSuite();
    registry_ = new vdata::CDataViewBase;
    registry_->Scan(QK_RUN_DIR);
  }
  static void TearDownTestSuite() {
    registry_->Done();
    delete registry_;
  }
  void TearDown() override {
    CloseWindow();
    unsetenv("QK_DIALOG_ANSWERS");
    ViewTest::TearDown();
  }
  // Opens a file through the registry.
  dv_pict::CImageView* OpenFile(const fs::path& p) {
    char err[128] = {};
    vdata::CDataView* v = registry_->InitDataViewFile(259, p.string().c_str(), 127, err);
    EXPECT_NE(nullptr, v) << p << ": " << err;
    auto* image = dynamic_cast<dv_pict::CImageView*>(v);
    EXPECT_NE(nullptr, image);
    return image;
  }
  // Shows the view in a data window of its own (the window owns it; its
  // scroll bars take 16 pixels of each side).
  void ShowInWindow(dv_pict::CImageView* v, vcore::TRect rect = {20, 20, 256, 216}) {
    v->SetEditable(true);
    win_ = vdata::GetDataWindow(v, rect);
    bg_.RegisterFirst(win_);
    win_->Show();
    view_ = v;
  }
  void CloseWindow() {
    if (!win_) return;
    win_->Done();
    delete win_;
    win_ = nullptr;
    view_ = nullptr;
  }
  QImage ViewPicture() {
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    view_->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, view_->Rect.w, view_->Rect.h);
  }
  void Command(std::uint32_t command, std::uint32_t kind = vcore::evCommand) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = command;
    e.Target = view_;
    view_->ReceiveEvent(&e);
  }
  void Key(std::uint32_t virtualKey, std::uint8_t character, std::uint32_t modifiers) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = vcore::MakeKeyCode(virtualKey, character, modifiers);
    view_->ReceiveEvent(&e);
  }
  // Runs a modal step list from a timer while fn runs.
  void WithSteps(std::vector<std::function<void()>> steps, const std::function<void()>& fn) {
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next < steps.size()) steps[next++]();
    });
    timer.start(5);
    fn();
  }
  static img_dlg::CSaveBox* OpenSaveBox() {
    return dynamic_cast<img_dlg::CSaveBox*>(view::PBackground ? view::PBackground->ActiveWindow() : nullptr);
  }
  static void ClickOn(view::CView& top, view::CView& v) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(v.PosInTop(x, y));
    vtest::Click(&top, x + 4, y + 4);
  }
  void Answer(const std::string& line) {
    const fs::path script = dir_ / "answers.txt";
    std::ofstream(script) << line << "\n";
    setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  }
  static img_dlg::TOBitmap* ReadBack(const fs::path& p) {
    vstream::CFileStream s;
    if (!s.Open(p.string(), vstream::CFileStream::omRead)) return nullptr;
    char msg[kMsgHigh + 1] = {};
    img_dlg::TOBitmap* r = img_dlg::ReadImage(&s, kMsgHigh, msg);
    s.Done();
    return r;
  }

  static vdata::CDataViewBase* registry_;
  vwin::CWindow* win_ = nullptr;
  dv_pict::CImageView* view_ = nullptr;
};
vdata::CDataViewBase* ImageView::registry_ = nullptr;

TEST_F(ImageView, TheRegistryKnowsTheViewWithEveryOpenId) {
  const vdata::CDVListElem* e = registry_->Find(vdata::MakeId(".IMG"));
  ASSERT_NE(nullptr, e);
  EXPECT_EQ("Obrázek"_cz, e->Name);
  for (const char* id : {".PCX", ".BMP", ".JPG", ".JPE", ".PNG", ".ICO", ".FLI"})
    EXPECT_TRUE(e->OpensId(vdata::MakeId(id))) << id;
  EXPECT_EQ(vdata::MakeId(".HTM"), e->PrependId);
}

TEST_F(ImageView, AnEmptyViewIsSixtyFourSquareWithItsDataCommandsDisabled) {
  dv_pict::CImageView* v = NewView();
  std::int32_t w = 0, h = 0;
  v->GetOriginalSize(w, h);
  EXPECT_EQ(64, w);
  EXPECT_EQ(64, h);
  EXPECT_EQ(0u, v->GetWidth());
  EXPECT_EQ(0u, v->GetDepth());
  EXPECT_EQ((vdata::TLogCoord{64, 64}), v->LogSize);
  EXPECT_EQ(vdata::dfDefault, v->DVFlags);
  EXPECT_TRUE(v->DataEmpty());
  EXPECT_FALSE(v->Editable);
  EXPECT_EQ("Obrázek"_cz, v->WinTitle);
  view::CMenuBar* bar = v->InitFriendMenu();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(nullptr, v->InitFriendMenu());  // made once
  v->options |= dv_pict::opViewerButtons;
  auto* box = dynamic_cast<vtool::CToolBox*>(v->InitFriendToolBox());
  ASSERT_NE(nullptr, box);
  // The Info and viewer buttons carry the view's own icons.
  for (const auto& [command, icon] : {std::pair{dv_pict::cmInfo, dv_pict_::siconInfo},
                                      std::pair{dv_pict::cmViewerList, dv_pict_::siconList},
                                      std::pair{dv_pict::cmViewerStart, dv_pict_::siconStart2},
                                      std::pair{dv_pict::cmViewerStop, dv_pict_::siconStop2},
                                      std::pair{dv_pict::cmViewerNext, dv_pict_::siconNext},
                                      std::pair{dv_pict::cmViewerPrev, dv_pict_::siconPrev}}) {
    ASSERT_NE(nullptr, box->FindTool(command)) << command;
    EXPECT_EQ(icon, box->FindTool(command)->Icon) << command;
    EXPECT_NE(nullptr, icon) << command;
  }
  const std::uint32_t dataCommands[] = {vdata::cmFileSaveAs, dv_pict::cmToggleFill, vdata::cmEditDelete,
                                        dv_pict::cmInfo, vdata::cmEditCopy};
  for (std::uint32_t c : dataCommands) {
    EXPECT_FALSE(bar->IsEnabled(c)) << c;
    if (box->FindTool(c)) {
      EXPECT_FALSE(box->IsEnabled(c)) << c;
    }
  }
  EXPECT_FALSE(v->Menu->IsEnabled(dv_pict::cmInfo));
  EXPECT_TRUE(bar->IsEnabled(vdata::cmFileOpen));
  char msg[kMsgHigh + 1] = {};
  EXPECT_FALSE(v->Save(kMsgHigh, (dir_ / "x.bmp").string().c_str(), kMsgHigh, msg));
  EXPECT_FALSE(fs::exists(dir_ / "x.bmp"));
  v->DoneFriendWinViews();
  Dispose(v);
}

TEST_F(ImageView, FilesOfEachFormatAreShownInFillModeAtOriginalSizeAndAfterANewRect) {
  Bitmap p24 = Picture24();
  Bitmap p8 = Picture8();
  struct Case {
    const char* file;
    const char* type;
    const Bitmap* picture;
  } cases[] = {{"bmp24.bmp", ".BMP", &p24}, {"bmp8.bmp", ".BMP", &p8}, {"pcx8.pcx", ".PCX", &p8},
               {"pcx24.pcx", ".PCX", &p24}, {"raster8.img", ".IMG", &p8}, {"icon8.ico", ".ICO", &p8},
               {"gif8.gif", ".GIF", &p8},   {"png24.png", ".PNG", &p24}, {"tif24.tif", ".TIF", &p24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Icons hold the standard palette: the picture is mapped onto it first
    // (its colours are standard ones, so nothing changes to the eye).
    Bitmap standard(std::strcmp(c.type, ".ICO") == 0 ? img_dth::ChangeDepth(c.picture->p, 8, 8, 1) : nullptr);
    ASSERT_TRUE(WriteImage(dir_ / c.file, c.type, standard.p ? standard.p : c.picture->p));
    dv_pict::CImageView* v = OpenFile(dir_ / c.file);
    ASSERT_NE(nullptr, v);
    EXPECT_FALSE(v->DataEmpty());
    std::int32_t w = 0, h = 0;
    v->GetOriginalSize(w, h);
    EXPECT_EQ(static_cast<std::int32_t>(img_dlg::GetWidth(c.picture->p)), w);
    EXPECT_EQ(static_cast<std::int32_t>(img_dlg::GetDepth(c.picture->p)), h);
    const std::string stem = fs::path(c.file).stem().string();
    ShowInWindow(v);
    // In its container the view shows the picture at its own size: the
    // pixels are the picture's (inside the focus frame along the edges).
    EXPECT_TRUE(v->DVFlags & vdata::dfOriginalSize);
    const QImage original = ViewPicture();
    EXPECT_TRUE(vtest::SameImage(original.copy(1, 1, w - 1, h - 1), PictureOf(c.picture->p).copy(1, 1, w - 1, h - 1)));
    ExpectGolden("view_" + stem + "_original", original);
    Command(dv_pict::cmFillWindow);
    EXPECT_FALSE(v->DVFlags & vdata::dfOriginalSize);
    EXPECT_EQ(static_cast<std::uint32_t>(v->Rect.w), v->GetWidth());
    ExpectGolden("view_" + stem + "_fill", ViewPicture());
    win_->NewRect(vcore::TRect{20, 20, 196, 166});
    EXPECT_EQ(static_cast<std::uint32_t>(v->Rect.h), v->GetDepth());
    ExpectGolden("view_" + stem + "_resized", ViewPicture());
    CloseWindow();
  }
}

TEST_F(ImageView, OpeningFailuresLeaveTheViewEmptyWithTheLibrarysText) {
  Bitmap p8 = Picture8();
  ASSERT_TRUE(WriteImage(dir_ / "good.bmp", ".BMP", p8.p));
  std::ofstream(dir_ / "notes.txt") << "just some text, no picture";
  std::ofstream(dir_ / "broken.bmp") << "BM and then nothing a reader wants";
  // A picture under a name its content decides.
  fs::copy_file(dir_ / "good.bmp", dir_ / "picture.dat");
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  const auto open = [&](const char* name) {
    return v->Open(kMsgHigh, (dir_ / name).string().c_str(), kMsgHigh, msg);
  };
  struct Case {
    const char* name;
    bool ok;
    const char* text;
  } cases[] = {{"missing.bmp", false, dv_pict_::_FileNotFound},
               {"notes.txt", false, dv_pict_::_UnsupportedFormat},
               {"broken.bmp", false, dv_pict_::_FileOpenError},
               {"picture.dat", true, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(open("good.bmp"));
    EXPECT_EQ(c.ok, open(c.name)) << c.name;
    EXPECT_STREQ(c.text, msg) << c.name;
    EXPECT_EQ(!c.ok, v->DataEmpty()) << c.name;
    if (!c.ok) {
      EXPECT_EQ(0u, v->GetWidth()) << c.name;
    }
  }
  EXPECT_EQ(("Obrázek - "_cz + std::string("picture.dat")), v->WinTitle);
  Dispose(v);
}

TEST_F(ImageView, SavingWritesTheSourceDepthAndPcxForANameWithoutAType) {
  Bitmap p8 = Picture8(32, 32);
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenBitmap(Detached(p8), kMsgHigh, msg));
  for (const char* name : {"copy.bmp", "noext", "icon.ico"}) {
    ASSERT_TRUE(v->Save(kMsgHigh, (dir_ / name).string().c_str(), kMsgHigh, msg)) << name << ": " << msg;
    img_dlg::TOBitmap* r = ReadBack(dir_ / name);
    ASSERT_NE(nullptr, r) << name;
    EXPECT_EQ(8u, img_dlg::GetBPP(r->first.bitmap)) << name;
    EXPECT_TRUE(vtest::SameImage(PictureOf(r->first.bitmap), PictureOf(p8.p))) << name;
    img_dlg::DoneBitmap(r);
  }
  EXPECT_EQ(0x0A, ReadAll(dir_ / "noext")[0]);  // a PCX file
  EXPECT_FALSE(v->Save(kMsgHigh, (dir_ / "x.xyz").string().c_str(), kMsgHigh, msg));
  EXPECT_STREQ(dv_pict_::_UnsupportedFormat, msg);
  EXPECT_FALSE(v->Save(kMsgHigh, (dir_ / "no" / "dir.bmp").string().c_str(), kMsgHigh, msg));
  EXPECT_STREQ(dv_pict_::_FileCreateError, msg);
  Dispose(v);
}

// Without the dialog a picture deeper than its type can hold is reduced to
// the type's deepest depth: a true-colour picture becomes a GIF or an icon
// of 256 colours that looks like it (the reduction dithers, so colours are
// compared by their mean difference).
TEST_F(ImageView, SavingWithoutTheDialogReducesATrueColourPictureToTheTypesDepth) {
  Bitmap p24 = Picture24();
  const QImage source = PictureOf(p24.p);
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenBitmap(Detached(p24), kMsgHigh, msg));
  struct Case {
    const char* name;
    std::uint32_t bits;
  } cases[] = {{"true.gif", 8}, {"true.ico", 8}, {"true.bmp", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(v->Save(kMsgHigh, (dir_ / c.name).string().c_str(), kMsgHigh, msg)) << msg;
    EXPECT_STREQ("", msg);
    img_dlg::TOBitmap* r = ReadBack(dir_ / c.name);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.bits, img_dlg::GetBPP(r->first.bitmap));
    const QImage back = PictureOf(r->first.bitmap).convertToFormat(QImage::Format_RGB32);
    img_dlg::DoneBitmap(r);
    ASSERT_EQ(source.size(), back.size());
    double difference = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x) {
        const QRgb a = source.pixel(x, y), b = back.pixel(x, y);
        difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
    EXPECT_LT(difference / (3.0 * back.width() * back.height()), 24.0);
  }
  EXPECT_EQ("GIF87a", std::string(reinterpret_cast<const char*>(ReadAll(dir_ / "true.gif").data()), 6));
  Dispose(v);
}

// Without the dialog a 16-bit picture goes to PNG and a 32-bit one to
// every type of at most 24 bits as true colour that reads back; a picture
// no writer of its type can hold (a true-colour TIFF row longer than the
// TIFF reader takes) leaves the old file as it was, no file of the save
// beside it, and the library's message.
TEST_F(ImageView, DeepPicturesSaveAsTrueColourAndOneTheTypeCannotHoldLeavesTheOldFile) {
  struct Case {
    std::uint32_t bits;
    const char* name;
  } cases[] = {{16, "deep16.png"}, {32, "deep32.png"}, {32, "deep32.img"}, {32, "deep32.bmp"}, {32, "deep32.pcx"}};
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap deep(9, 5, c.bits);
    Scramble(deep, c.bits);
    ASSERT_TRUE(v->OpenBitmap(Detached(deep), kMsgHigh, msg));
    ASSERT_TRUE(v->Save(kMsgHigh, (dir_ / c.name).string().c_str(), kMsgHigh, msg)) << msg;
    img_dlg::TOBitmap* r = ReadBack(dir_ / c.name);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(9u, img_dlg::GetWidth(r->first.bitmap));
    EXPECT_EQ(5u, img_dlg::GetDepth(r->first.bitmap));
    EXPECT_EQ(24u, img_dlg::GetBPP(r->first.bitmap));
    const std::uint32_t kept = c.bits == 16 ? 0xF8F8F8 : 0xFFFFFF;
    for (std::uint32_t y = 0; y < 5; ++y)
      for (std::uint32_t x = 0; x < 9; ++x)
        ASSERT_EQ(PixelRGB(deep.p, x, y) & kept, PixelRGB(r->first.bitmap, x, y) & kept) << x << "," << y;
    img_dlg::DoneBitmap(r);
  }

  const fs::path old = dir_ / "old.tif";
  const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
  std::ofstream(old, std::ios::binary).write(reinterpret_cast<const char*>(oldBytes.data()), 3);
  Bitmap wide(21761, 1, 24);
  ASSERT_TRUE(v->OpenBitmap(Detached(wide), kMsgHigh, msg)) << msg;
  EXPECT_FALSE(v->Save(kMsgHigh, old.string().c_str(), kMsgHigh, msg));
  EXPECT_STREQ(dv_pict_::_UnsupportedFormat, msg);
  EXPECT_EQ(oldBytes, ReadAll(old));
  EXPECT_EQ((std::vector<fs::path>{old}), [&] {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().string().find("old.tif") != std::string::npos) files.push_back(e.path());
    return files;
  }());
  Dispose(v);
}

TEST_F(ImageView, SaveAsRunsTheDialogAndACancelledOneWritesNothingAndShowsNoBox) {
  Bitmap p24 = Picture24();
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenBitmap(Detached(p24), kMsgHigh, msg));
  ShowInWindow(v);
  const fs::path eight = dir_ / "eight.bmp";
  Answer(eight.string());
  WithSteps({[&] {
               img_dlg::CSaveBox* box = OpenSaveBox();
               ASSERT_NE(nullptr, box);
               for (std::uint32_t i = 0; i < box->DepthCount; ++i)
                 if (box->DepthButtons[i].Text() == dv_pict_::_256Color) ClickOn(*box, box->DepthButtons[i]);
             },
             [&] { ClickOn(*OpenSaveBox(), OpenSaveBox()->Ok); }},
            [&] { Command(vdata::cmFileSaveAs); });
  img_dlg::TOBitmap* r = ReadBack(eight);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(8u, img_dlg::GetBPP(r->first.bitmap));
  EXPECT_EQ(img_dlg::GetWidth(p24.p), img_dlg::GetWidth(r->first.bitmap));
  img_dlg::DoneBitmap(r);
  EXPECT_FALSE(v->state & dv_pict::stAskOptions);

  const fs::path cancelled = dir_ / "cancelled.bmp";
  Answer(cancelled.string());
  testing::internal::CaptureStderr();
  WithSteps({[&] {
    img_dlg::CSaveBox* box = OpenSaveBox();
    ASSERT_NE(nullptr, box);
    vcore::TEvent e;
    e.Kind = img_dlg::kCloseKind;
    e.Code = img_dlg::kCloseCode;
    box->ReceiveEvent(&e);
  }},
            [&] { Command(vdata::cmFileSaveAs); });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(cancelled));
  EXPECT_EQ(std::string::npos, log.find(kSaveFailedLogged)) << log;
  // Straight: true with an empty text (nothing failed), and the view keeps
  // its document's name.
  v->state |= dv_pict::stAskOptions;
  strcpy(msg, "x");
  const std::string named = v->FileName2;
  WithSteps({[&] { ClickOn(*OpenSaveBox(), OpenSaveBox()->Cancel); }},
            [&] { EXPECT_TRUE(v->Save(kMsgHigh, cancelled.string().c_str(), kMsgHigh, msg)); });
  EXPECT_STREQ("", msg);
  EXPECT_FALSE(fs::exists(cancelled));
  EXPECT_EQ(named, v->FileName2);
}

// In a data window of its own the picture at its original size takes the
// window's scroll bars: their range is the picture, their page the view,
// their step the view's. The arrow keys move the view and its bars, a
// click on a bar's arrow moves the view by the step, and the view shows
// the picture from its new position; in fill mode nothing scrolls. In
// another container the view has no bars and the keys leave it as it is.
TEST_F(ImageView, ModeCommandsAndArrowKeysScrollAtOriginalSizeByTheWindowsBars) {
  Bitmap big = Picture24(300, 260);
  ASSERT_TRUE(WriteImage(dir_ / "big.bmp", ".BMP", big.p));
  dv_pict::CImageView* v = OpenFile(dir_ / "big.bmp");
  ASSERT_NE(nullptr, v);
  ShowInWindow(v, vcore::TRect{10, 10, 216, 196});
  EXPECT_EQ(300u, v->GetWidth());
  EXPECT_EQ((vdata::TLogCoord{300, 260}), v->LogDim);
  vdata::CDataContainer* c = v->Container;
  ASSERT_NE(nullptr, c);
  ASSERT_NE(nullptr, c->HBar);
  ASSERT_NE(nullptr, c->VBar);
  EXPECT_EQ(299, c->HBar->Max());
  EXPECT_EQ(259, c->VBar->Max());
  EXPECT_EQ(v->Rect.w, c->HBar->Page());
  EXPECT_EQ(v->Rect.h, c->VBar->Page());
  EXPECT_EQ(dv_pict::kScrollStep, c->VBar->Step());
  const struct {
    std::uint32_t vk;
    vdata::TLogCoord pos;
  } keys[] = {{vcore::VK_RIGHT, {8, 0}}, {vcore::VK_RIGHT, {16, 0}}, {vcore::VK_LEFT, {8, 0}},
              {vcore::VK_DOWN, {8, 8}},  {vcore::VK_UP, {8, 0}},     {vcore::VK_UP, {8, 0}},
              {vcore::VK_DOWN, {8, 8}}};
  for (const auto& k : keys) {
    Key(k.vk, 0, 0);
    EXPECT_EQ(k.pos, v->LogPos) << k.vk;
    EXPECT_EQ(k.pos.x, c->HBar->Position()) << k.vk;
    EXPECT_EQ(k.pos.y, c->VBar->Position()) << k.vk;
  }
  // The vertical bar's lower arrow: a step further down.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(c->VBar->PosInTop(x, y));
  vtest::Click(win_, x + c->VBar->Rect.w / 2, y + c->VBar->Rect.h - 3);
  EXPECT_EQ((vdata::TLogCoord{8, 16}), v->LogPos);
  EXPECT_EQ(16, c->VBar->Position());
  const QImage shown = ViewPicture();
  for (const auto& [px, py] : {std::pair{10, 10}, std::pair{60, 40}, std::pair{150, 70}}) {
    const std::uint8_t* source = big.Top(std::uint32_t(py + 16)) + 3 * (px + 8);
    EXPECT_EQ(qRgb(source[2], source[1], source[0]), shown.pixel(px, py) | 0xFF000000u) << px << "," << py;
  }
  ExpectGolden("view_big_scrolled", shown);
  Command(dv_pict::cmToggleFill);  // editable: to fill mode
  EXPECT_FALSE(v->DVFlags & vdata::dfOriginalSize);
  EXPECT_EQ((vdata::TLogCoord{0, 0}), v->LogPos);
  EXPECT_EQ(static_cast<std::uint32_t>(v->Rect.w), v->GetWidth());
  EXPECT_EQ(c->HBar->Min(), c->HBar->Last());
  Key(vcore::VK_RIGHT, 0, 0);  // no scrolling in fill mode
  EXPECT_EQ((vdata::TLogCoord{0, 0}), v->LogPos);
  Command(dv_pict::cmToggleFill);
  EXPECT_TRUE(v->DVFlags & vdata::dfOriginalSize);
  EXPECT_EQ(300u, v->GetWidth());
  Command(dv_pict::cmOriginalSize);
  EXPECT_EQ(300u, v->GetWidth());

  dv_pict::CImageView* other = OpenFile(dir_ / "big.bmp");
  ASSERT_NE(nullptr, other);
  vdata::CDataContainer plain;
  plain.Init(vcore::TRect{0, 0, 200, 180}, other);
  EXPECT_TRUE(other->DVFlags & vdata::dfOriginalSize);
  EXPECT_FALSE(other->ScrollBars);
  EXPECT_EQ(nullptr, plain.HBar);
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode(vcore::VK_RIGHT, 0, 0);
  other->ReceiveEvent(&key);
  EXPECT_EQ((vdata::TLogCoord{0, 0}), other->LogPos);
  plain.Done();
  vdata::CDataView* made = other;
  vdata::DoneDataView(made);
}

TEST_F(ImageView, CopyAndPasteCarryPackedBitmapsAndPasteFollowsTheClipboard) {
  Bitmap p8 = Picture8();
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenBitmap(Detached(p8), kMsgHigh, msg));
  ShowInWindow(v);
  view::CMenuBar* bar = v->menuBar;
  ASSERT_NE(nullptr, bar);
  // An emptied clipboard: Paste off.
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  w32::CloseClipboard();
  v->SetItems();
  EXPECT_FALSE(bar->IsEnabled(vdata::cmEditPaste));
  Key('C', 'c', vcore::kcCtrl);
  EXPECT_TRUE(bar->IsEnabled(vdata::cmEditPaste));
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  const w32::HGLOBAL mem = w32::GetClipboardData(w32::CF_DIB);
  ASSERT_NE(nullptr, mem);
  ASSERT_EQ(img_dlg::GetBitmapSize(p8.p), w32::GlobalSize(mem));
  EXPECT_EQ(0, std::memcmp(w32::GlobalLock(mem), p8.p, img_dlg::GetBitmapSize(p8.p)));
  w32::GlobalUnlock(mem);
  w32::CloseClipboard();
  // The copy is a picture on Qt's clipboard with the same pixels.
  view::ProcessPending();
  EXPECT_TRUE(vtest::SameImage(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                               PictureOf(p8.p)));

  // Ctrl+X is cut, which this view leaves alone; Delete clears it.
  Key('X', 'x', vcore::kcCtrl);
  EXPECT_FALSE(v->DataEmpty());
  Key(vcore::VK_DELETE, 0, 0);
  EXPECT_TRUE(v->DataEmpty());
  Key(vcore::VK_INSERT, 0, vcore::kcShift);  // paste
  ASSERT_FALSE(v->DataEmpty());
  EXPECT_TRUE(vtest::SameImage(PictureOf(v->ReadBitmap()), PictureOf(p8.p)));

  // A picture copied on the desktop pastes.
  QImage desktop(6, 5, QImage::Format_RGB32);
  desktop.fill(qRgb(0, 128, 255));
  QGuiApplication::clipboard()->setImage(desktop);
  view::ProcessPending();
  v->SetItems();
  EXPECT_TRUE(bar->IsEnabled(vdata::cmEditPaste));
  Command(vdata::cmEditPaste);
  ASSERT_NE(nullptr, v->ReadBitmap());
  EXPECT_TRUE(vtest::SameImage(PictureOf(v->ReadBitmap()), desktop));

  // A malformed block pastes nothing.
  Bytes bad;
  bad.u32(12).u32(4).u32(4).u16(1).u16(8);
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  const w32::HGLOBAL block = w32::GlobalAlloc(w32::GMEM_MOVEABLE, bad.size());
  std::memcpy(w32::GlobalLock(block), bad.b.data(), bad.size());
  w32::GlobalUnlock(block);
  w32::SetClipboardData(w32::CF_DIB, block);
  w32::CloseClipboard();
  Command(vdata::cmEditPaste);
  EXPECT_TRUE(vtest::SameImage(PictureOf(v->ReadBitmap()), desktop));
}

TEST_F(ImageView, CopyDataTakesAnotherImageViewsPictureAndState) {
  Bitmap p8 = Picture8();
  dv_pict::CImageView* from = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(from->OpenBitmap(Detached(p8), kMsgHigh, msg));
  from->DVFlags |= vdata::dfOriginalSize;
  from->cuts[0].extra1 = 5;
  std::strcpy(from->FileName2, "/pictures/stripes.bmp");
  dv_pict::CImageView* to = NewView();
  to->CopyData(from);
  ASSERT_NE(nullptr, to->ReadBitmap());
  EXPECT_NE(from->ReadBitmap(), to->ReadBitmap());  // a copy of its own
  EXPECT_TRUE(vtest::SameImage(PictureOf(to->ReadBitmap()), PictureOf(p8.p)));
  EXPECT_TRUE(to->DVFlags & vdata::dfOriginalSize);
  EXPECT_EQ(5u, to->cuts[0].extra1);
  EXPECT_STREQ("/pictures/stripes.bmp", to->FileName2);
  EXPECT_EQ(img_dlg::GetWidth(p8.p), to->GetWidth());
  // A view of another kind is not copied from.
  vdata::CDataView other;
  other.Init(vcore::TRect{0, 0, 10, 10});
  to->CopyData(&other);
  EXPECT_FALSE(to->DataEmpty());
  other.Done();
  Dispose(from);
  Dispose(to);
}

// In fill mode the copy is scaled to the area that shows it: in a data
// window the view's own, which the window's bars leave beside it.
TEST_F(ImageView, CopyDataInFillModeScalesToTheAreaThatShowsIt) {
  Bitmap p8 = Picture8();
  dv_pict::CImageView* from = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(from->OpenBitmap(Detached(p8), kMsgHigh, msg));
  dv_pict::CImageView* to = NewView();
  ShowInWindow(to);
  ASSERT_NE(nullptr, to->Owner);
  const vcore::TRect area = to->Owner->Rect;
  ASSERT_FALSE(area.w == to->Rect.w && area.h == to->Rect.h) << "the bars take none of the window";
  to->CopyData(from);
  EXPECT_FALSE(to->DVFlags & vdata::dfOriginalSize);
  EXPECT_EQ(std::uint32_t(to->Rect.w), to->GetWidth());
  EXPECT_EQ(std::uint32_t(to->Rect.h), to->GetDepth());
  // Outside a data window: the view's own size.
  dv_pict::CImageView* alone = NewView();
  alone->NewRect(vcore::TRect{0, 0, 30, 20});
  alone->CopyData(from);
  EXPECT_EQ(30u, alone->GetWidth());
  EXPECT_EQ(20u, alone->GetDepth());
  CloseWindow();
  Dispose(from);
  Dispose(alone);
}

TEST_F(ImageView, OptionCommandsSwitchTheirBits) {
  dv_pict::CImageView* v = NewView();
  ShowInWindow(v);
  const struct {
    std::uint32_t command, bit;
    bool on;
  } cases[] = {{dv_pict::cmBusyCursorOff, dv_pict::opNoBusyCursor, true},
               {dv_pict::cmBusyCursorOn, dv_pict::opNoBusyCursor, false},
               {dv_pict::cmProgressOff, dv_pict::opNoProgress, true},
               {dv_pict::cmProgressOn, dv_pict::opNoProgress, false},
               {dv_pict::cmFlag0On, dv_pict::opFlag0, true},
               {dv_pict::cmFlag0Off, dv_pict::opFlag0, false},
               {dv_pict::cmToggleFlag1, dv_pict::opFlag1, true},
               {dv_pict::cmToggleFlag1, dv_pict::opFlag1, false}};
  for (const auto& c : cases) {
    Command(c.command, vcore::evBroadcast);
    EXPECT_EQ(c.on, (v->options & c.bit) != 0) << c.command;
  }
}

TEST_F(ImageView, ThePackedBitmapCheckRefusesWhatDoesNotHoldItsRows) {
  Bitmap ok8(5, 3, 8);
  const std::size_t size = img_dlg::GetBitmapSize(ok8.p);
  EXPECT_TRUE(dv_pict::CheckPackedBitmap(ok8.p, size));
  EXPECT_FALSE(dv_pict::CheckPackedBitmap(ok8.p, size - 1));
  EXPECT_FALSE(dv_pict::CheckPackedBitmap(ok8.p, 39));
  const auto with = [&](auto change) {
    std::vector<std::uint8_t> b(reinterpret_cast<std::uint8_t*>(ok8.p), reinterpret_cast<std::uint8_t*>(ok8.p) + size);
    auto* h = reinterpret_cast<w32::BITMAPINFOHEADER*>(b.data());
    change(*h);
    return dv_pict::CheckPackedBitmap(b.data(), b.size());
  };
  EXPECT_FALSE(with([](w32::BITMAPINFOHEADER& h) { h.biSize = 108; }));
  EXPECT_FALSE(with([](w32::BITMAPINFOHEADER& h) { h.biBitCount = 2; }));
  EXPECT_FALSE(with([](w32::BITMAPINFOHEADER& h) { h.biCompression = w32::BI_RLE8; }));
  EXPECT_FALSE(with([](w32::BITMAPINFOHEADER& h) { h.biHeight = -3; }));
  EXPECT_FALSE(with([](w32::BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }));
  // OpenBitmap refuses such a block and stays empty.
  dv_pict::CImageView* v = NewView();
  img_dlg::TPackedBitmap* copy = Detached(ok8);
  copy->biBitCount = 3;
  char msg[kMsgHigh + 1] = {};
  EXPECT_FALSE(v->OpenBitmap(copy, kMsgHigh, msg));
  EXPECT_TRUE(v->DataEmpty());
  Dispose(v);
}

TEST_F(ImageView, ResourcesOpenByTypeNameInAnyCaseOrByTypeNumber) {
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  const w32::HMODULE self = w32::ModuleOfAddress(kResources);
  EXPECT_TRUE(v->OpenResource(self, 9, "JpegBinary", 0, 0, "", 200, kMsgHigh, msg)) << msg;
  std::int32_t w = 0, h = 0;
  v->GetOriginalSize(w, h);
  EXPECT_EQ(2, w);
  EXPECT_EQ(2, h);
  EXPECT_EQ(0x00FF00u, PixelRGB(v->ReadBitmap(), 0, 0));
  EXPECT_TRUE(v->OpenResource(self, 0, "", kSidePictureType, 0, "", 2001, kMsgHigh, msg)) << msg;
  EXPECT_FALSE(v->OpenResource(self, 9, "JPEGBINARY", 0, 0, "", 201, kMsgHigh, msg));
  EXPECT_TRUE(v->DataEmpty());
  EXPECT_NE('\0', msg[0]);
  Dispose(v);
}

// The framework's loop runs a while, so that it comes to its idle point
// and gives the views their exception events.
void PumpLoop() {
  QEventLoop loop;
  QTimer::singleShot(40, &loop, &QEventLoop::quit);
  loop.exec();
}

// The test clock moves on by ms, then the loop runs.
void Advance(vtest::CFixedClock& clock, int ms) {
  clock.Time.wMilliseconds = static_cast<w32::WORD>(clock.Time.wMilliseconds + ms);
  PumpLoop();
}

// A read image of three frames: a red first image, a green square that
// goes back to the background, a blue square.
img_dlg::TOBitmap* ThreeFrames() {
  const auto square = [](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t side) {
    Bitmap s(side, side, 24);
    for (std::uint32_t y = 0; y < side; ++y)
      for (std::uint32_t x = 0; x < side; ++x) {
        std::uint8_t* p = s.Top(y) + 3 * x;
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    img_dlg::TPackedBitmap* out = s.p;
    s.p = nullptr;
    return out;
  };
  img_dlg::TOBitmap* r = img_dlg::InitBitmap();
  r->first.bitmap = square(255, 0, 0, 40);
  r->first.width = r->first.height = 40;
  r->first.delay = 10;
  r->bitsPerPixel = 24;
  img_dlg::TBmpRec** tail = &r->frames;
  const struct {
    std::int32_t left, top;
    std::uint8_t g, b, flags;
    std::uint32_t delay;
  } frames[] = {{5, 5, 255, 0, 2 << 2, 20}, {20, 20, 0, 255, 0, 30}};
  for (const auto& f : frames) {
    img_dlg::TBmpRec* rec = nullptr;
    rtbase::StorageAllocate(rec, sizeof *rec);
    new (rec) img_dlg::TBmpRec{};
    rec->bitmap = square(0, f.g, f.b, 10);
    rec->left = f.left;
    rec->top = f.top;
    rec->width = rec->height = 10;
    rec->delay = f.delay;
    rec->flags = f.flags;
    *tail = rec;
    tail = &rec->next;
  }
  r->count = 3;
  return r;
}

TEST_F(ImageView, AnAnimationStepsItsFramesByTheClockAndStartsOverWithTheFirstImage) {
  vtest::CFixedClock clock;
  clock.At(2026, 12, 18, 10, 0, 0, 0);
  dv_pict::CImageView* v = NewView();
  ASSERT_TRUE(v->AddElem(0, ""));
  v->image->bitmap = ThreeFrames();
  v->DVFlags |= vdata::dfOriginalSize;
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenStream(nullptr, kMsgHigh, msg));
  ShowInWindow(v, vcore::TRect{20, 20, 176, 156});
  const auto pump = [] { PumpLoop(); };
  const auto advance = [&](int ms) { Advance(clock, ms); };
  Command(dv_pict::cmAnimStart);
  ASSERT_TRUE(v->state & dv_pict::stPlaying);
  ASSERT_NE(nullptr, v->animThread);
  pump();  // the first image, next due after 100 ms
  ExpectGolden("anim_0_first", ViewPicture());
  advance(50);
  ExpectGolden("anim_0_first", ViewPicture());  // not due yet
  advance(50);
  ExpectGolden("anim_1_green", ViewPicture());
  advance(200);  // the green square goes back to the background
  ExpectGolden("anim_2_blue", ViewPicture());
  advance(300);  // the end of the list: the first image again
  ExpectGolden("anim_0_first", ViewPicture());
  Command(dv_pict::cmAnimStop);
  EXPECT_FALSE(v->state & dv_pict::stPlaying);
  EXPECT_EQ(nullptr, v->animThread);

  // Ended by the worker's message.
  Command(dv_pict::cmAnimStart);
  ASSERT_TRUE(v->state & dv_pict::stPlaying);
  w32::PostMessageW(v->GetWndHandle(), dv_pict::kMsgAnimEnd, 0, 0);
  EXPECT_TRUE(vtest::PumpUntil([&] { return !(v->state & dv_pict::stPlaying); }));
  EXPECT_EQ(nullptr, v->animThread);
}

// GIF files made byte by byte: a picture whose transparent index shows
// the view's background, and a three-frame animation opened from its file,
// stepped by the framework clock.
TEST_F(ImageView, ATransparentGifShowsTheBackgroundAndAnAnimatedGifFilePlaysItsFrames) {
  // 16 x 12 of four colours from the table (entry i is (i, 2i, 3i)): a
  // frame of index 40, inside it index 0 (transparent) and a bar of 80.
  std::vector<std::uint8_t> pixels(16 * 12, 0);
  for (std::uint32_t y = 0; y < 12; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      pixels[y * 16 + x] = (x == 0 || y == 0 || x == 15 || y == 11) ? 40 : (y >= 5 && y <= 6) ? 80 : 0;
  pict_tests::Bytes still = pict_tests::Head(16, 12, 7);
  pict_tests::Control(still, 0x01, 0, 0);
  pict_tests::Image(still, 0, 0, 16, 12, pixels, 8);
  still.u8(0x3B);
  std::ofstream(dir_ / "clear.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(still.b.data()), std::streamsize(still.b.size()));
  dv_pict::CImageView* v = OpenFile(dir_ / "clear.gif");
  ASSERT_NE(nullptr, v);
  ShowInWindow(v, vcore::TRect{20, 20, 176, 156});
  Command(dv_pict::cmOriginalSize);
  const QImage shown = ViewPicture();
  ExpectGolden("view_gif_transparent", shown);
  // (The view's focus frame runs along its edges, over the picture's first
  // row and column.)
  EXPECT_EQ(qRgb(40, 80, 120), shown.pixel(15, 3) | 0xFF000000u) << "the frame's colour";
  EXPECT_EQ(qRgb(80, 160, 240), shown.pixel(4, 5) | 0xFF000000u) << "the bar's colour";
  EXPECT_EQ(shown.pixel(40, 30), shown.pixel(4, 2)) << "index 0 shows the background beside the picture";
  EXPECT_NE(qRgb(0, 0, 0), shown.pixel(4, 2) | 0xFF000000u) << "index 0 is transparent, not black";
  CloseWindow();

  // Three frames: the whole picture, a square replacing part of it for
  // 0.1 s and then cleared to the background (disposal 2), a last square.
  vtest::CFixedClock clock;
  clock.At(2026, 12, 19, 10, 0, 0, 0);
  pict_tests::Bytes anim = pict_tests::Head(16, 12, 7);
  pict_tests::Control(anim, 0x04, 10, 0);
  pict_tests::Image(anim, 0, 0, 16, 12, std::vector<std::uint8_t>(16 * 12, 40), 8);
  pict_tests::Control(anim, 0x08, 20, 0);
  pict_tests::Image(anim, 2, 2, 6, 6, std::vector<std::uint8_t>(36, 80), 8);
  pict_tests::Control(anim, 0x04, 30, 0);
  pict_tests::Image(anim, 9, 4, 5, 5, std::vector<std::uint8_t>(25, 60), 8);
  anim.u8(0x3B);
  std::ofstream(dir_ / "three.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(anim.b.data()), std::streamsize(anim.b.size()));
  // Frames are kept for a picture opened at its original size.
  v = NewView();
  v->DVFlags |= vdata::dfOriginalSize;
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->Open(kMsgHigh, (dir_ / "three.gif").string().c_str(), kMsgHigh, msg)) << msg;
  ASSERT_NE(nullptr, v->image);
  ASSERT_NE(nullptr, v->image->bitmap);
  EXPECT_EQ(3u, v->image->bitmap->count);
  ShowInWindow(v, vcore::TRect{20, 20, 176, 156});
  const auto pump = [] { PumpLoop(); };
  const auto advance = [&](int ms) { Advance(clock, ms); };
  Command(dv_pict::cmAnimStart);
  ASSERT_TRUE(v->state & dv_pict::stPlaying);
  pump();
  ExpectGolden("view_gif_anim_0", ViewPicture());
  advance(100);
  ExpectGolden("view_gif_anim_1", ViewPicture());
  advance(200);  // the square is cleared, the last frame drawn
  ExpectGolden("view_gif_anim_2", ViewPicture());
  Command(dv_pict::cmAnimStop);
  EXPECT_FALSE(v->state & dv_pict::stPlaying);
}

TEST_F(ImageView, PrintingPutsThePictureOnThePage) {
  Bitmap p24 = Picture24(120, 90);
  dv_pict::CImageView* v = NewView();
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenBitmap(Detached(p24), kMsgHigh, msg));
  ShowInWindow(v);
  Command(dv_pict::cmOriginalSize);
  const fs::path pdf = dir_ / "print.pdf";
  vgr::TPrintParam* param = v->InitDefaultPrintPageParam();
  ASSERT_NE(nullptr, param);
  param->FileName = pdf.string();
  ASSERT_TRUE(v->Print(param));
  // The page at 72 dots per inch: one dot a point, the picture's size.
  const std::string png = (dir_ / "page").string();
  const std::string cmd = "pdftoppm -r 72 -png -singlefile '" + pdf.string() + "' '" + png + "'";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  const QImage page = vtest::LoadPng(png + ".png");
  ASSERT_FALSE(page.isNull());
  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (At(page, x, y) != 0xFFFFFF) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0);
  EXPECT_NEAR(120, right - left + 1, 2);
  EXPECT_NEAR(90, bottom - top + 1, 2);
  const QImage printed = page.copy(left, top, 120, 90);
  EXPECT_TRUE(vtest::SameImage(printed, PictureOf(p24.p), 40, 0.05));
}

}  // namespace pict_tests
