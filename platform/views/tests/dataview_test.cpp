// DataViews: the registry of the run directory's DataView libraries, the
// File commands of the base view with scripted dialog answers, saving that
// keeps the old file when the document cannot be written, paging into a
// PDF, the container and the data window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vtest.h"
#include "pdf_text.h"

using namespace qk::literals;

namespace dataview_tests {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Points the dialog script at a file with the given lines, and the message
// box script at the given answers, for one test.
class Scripts {
 public:
  Scripts(const std::string& dialogLines, const std::string& boxAnswers = "") {
    static int serial = 0;
    path_ = ::testing::TempDir() + "dataview_answers_" + std::to_string(++serial) + ".txt";
    std::ofstream(path_, std::ios::binary) << dialogLines;
    setenv("QK_DIALOG_ANSWERS", path_.c_str(), 1);
    // A script of its own each time (the message box script restarts when
    // its text changes); the last word is never reached.
    const std::string boxes = boxAnswers + (boxAnswers.empty() ? "" : ",") + "end" + std::to_string(serial);
    setenv("QK_MSGBOX_ANSWERS", boxes.c_str(), 1);
  }
  ~Scripts() {
    unsetenv("QK_DIALOG_ANSWERS");
    unsetenv("QK_MSGBOX_ANSWERS");
    std::remove(path_.c_str());
  }

 private:
  std::string path_;
};

void Command(view::CEventHandler* target, std::uint32_t command, std::uint32_t kind = vcore::evCommand) {
  vcore::TEvent ev;
  ev.Kind = kind;
  ev.Code = command;
  ev.Target = target;
  target->ReceiveEvent(&ev);
}


class DataViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
    ASSERT_NE(vdata::DataViewBase, nullptr);
  }
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("qk_dataview_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    vdata::DataViewBase->Scan(QK_RUN_DIR);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DataViews, TheTestLibraryOfTheRunDirectoryIsListedOnceAndMakesItsViews) {
  vdata::CDataViewBase& base = *vdata::DataViewBase;
  // The copy answering another version and the second library of the same
  // type are left out: the type is listed once, by the first file.
  int found = 0;
  vdata::TStr3_ id;
  char name[80];
  vgr::TIcon icon = nullptr;
  for (std::uint32_t i = 0; base.GetDataViewProp2(i, id, 79, name, &icon); ++i) {
    if (!vdata::SameId(id, vdata::MakeId(".TST"))) continue;
    ++found;
    EXPECT_STREQ("Test", name);
  }
  EXPECT_EQ(1, found);
  char propName[80] = {};
  EXPECT_TRUE(base.GetDataViewProp(vdata::MakeId(".tst"), 79, propName, nullptr));
  EXPECT_STREQ("Test", propName);
  EXPECT_FALSE(base.GetDataViewProp(vdata::MakeId(".TS2"), 79, propName, nullptr));
  const vdata::CDVListElem* elem = base.Find(vdata::MakeId(".TST"));
  ASSERT_NE(elem, nullptr);
  EXPECT_EQ("dv_qktest.so", fs::path(elem->Path).filename().string());
  EXPECT_TRUE(elem->OpensId(vdata::MakeId(".TS2")));
  EXPECT_TRUE(base.DataViewExists(".tst"));
  EXPECT_FALSE(base.DataViewExists(".TS2"));  // an open id is no type

  // By type id (case does not count) and by an open id.
  for (const char* asked : {".TST", ".tst", ".TS2"}) {
    vdata::CDataView* v = base.InitDataView(asked);
    ASSERT_NE(v, nullptr) << asked;
    EXPECT_TRUE(vdata::SameId(vdata::MakeId(".TST"), v->GetDataId()));
    vdata::DoneDataView(v);
    EXPECT_EQ(v, nullptr);
  }
  EXPECT_EQ(base.InitDataView(".XYZ"), nullptr);
  EXPECT_EQ(base.InitDataView(vdata::NilId), nullptr);

  // By file: the extension picks the type and the file is opened.
  WriteFile(dir_ / "second.ts2", "one\r\ntwo");
  const std::string path = (dir_ / "second.ts2").string();
  vdata::CDataView* v = base.InitDataViewFile(259, path.c_str());
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->DataEmpty());
  EXPECT_EQ(path, v->FileName);
  EXPECT_TRUE(v->DataSaved());
  vdata::DoneDataView(v);
  const std::string missing = (dir_ / "missing.tst").string();
  char err[128] = "x";
  EXPECT_EQ(base.InitDataViewFile(259, missing.c_str(), 127, err), nullptr);
  EXPECT_STRNE("", err);  // the system's text for the failure
  EXPECT_EQ(base.InitDataViewFile(259, (dir_ / "notes.doc").string().c_str()), nullptr);
  EXPECT_EQ(base.InitDataViewFile(259, (dir_ / "noextension").string().c_str()), nullptr);
}

TEST_F(DataViews, LibrariesThatAreNoneOrAnswerBadlyAreSkipped) {
  // The good library, the old version, the same type again, a library whose
  // file name does not match its entry points, and a file that is no library.
  for (const char* f : {"dv_qktest.so", "dv_qktestold.so", "dv_qktestz.so"})
    fs::copy_file(fs::path(QK_RUN_DIR) / f, dir_ / f);
  fs::copy_file(fs::path(QK_RUN_DIR) / "dv_qktest.so", dir_ / "dv_renamed.so");
  WriteFile(dir_ / "dv_junk.so", "this is no shared library");
  WriteFile(dir_ / "readme.txt", "not looked at");
  vdata::CDataViewBase base;
  EXPECT_EQ(1u, base.Scan(dir_.string()));
  ASSERT_EQ(1u, base.Elements().size());
  EXPECT_EQ("dv_qktest.so", fs::path(base.Elements()[0]->Path).filename().string());
  vdata::TStr3_ id;
  EXPECT_FALSE(base.GetDataViewProp2(1, id, 0, nullptr, nullptr));
  EXPECT_EQ(0u, base.Scan((dir_ / "no such folder").string()));
}

TEST_F(DataViews, FileOpenWithAScriptedAnswerAndSaveGiveTheFileBackByteForByte) {
  // Line ends of both kinds, Czech letters, a zero byte and an end-of-file mark.
  std::string bytes = "první řádek\r\ndruhý\nthird\r\n"_cz;
  bytes.push_back('\0');
  bytes += "\x1a";
  const fs::path in = dir_ / "doc.tst", out = dir_ / "copy.tst";
  WriteFile(in, bytes);
  vdata::CDataView* v = vdata::DataViewBase->InitDataView(".TST");
  ASSERT_NE(v, nullptr);
  {
    Scripts s(in.string() + "\n" + out.string() + "\n");
    Command(v, vdata::cmFileOpen);
    EXPECT_EQ(in.string(), v->FileName);
    EXPECT_EQ(in.string(), v->FileName2);
    EXPECT_FALSE(v->DataEmpty());
    EXPECT_TRUE(v->Editable);
    Command(v, vdata::cmFileSaveAs, vcore::evBroadcast);
  }
  EXPECT_EQ(bytes, ReadFile(out));
  EXPECT_EQ(out.string(), v->FileName);
  // Save writes to the file of the document, without a dialog.
  fs::remove(out);
  Command(v, vdata::cmFileSave);
  EXPECT_EQ(bytes, ReadFile(out));
  EXPECT_FALSE(fs::exists(out.string() + ".qksave"));
  // Open read-only.
  {
    Scripts s(in.string() + "\n");
    Command(v, vdata::cmFileOpenRead);
    EXPECT_FALSE(v->Editable);
    EXPECT_EQ(in.string(), v->FileName);
  }
  vdata::DoneDataView(v);
}

TEST_F(DataViews, AFailedOpenShowsItsErrorAndKeepsTheDocument) {
  const fs::path in = dir_ / "doc.tst";
  WriteFile(in, "kept");
  vdata::CDataView* v = vdata::DataViewBase->InitDataView(".TST");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->Open(259, in.string().c_str(), 0, nullptr));
  {
    Scripts s((dir_ / "missing.tst").string() + "\ncancel\n");
    testing::internal::CaptureStderr();
    Command(v, vdata::cmFileOpen);  // the error is shown
    Command(v, vdata::cmFileOpen);  // the dialog is cancelled
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("missing.tst")) << log;
  }
  EXPECT_EQ(in.string(), v->FileName);
  EXPECT_FALSE(v->DataEmpty());
  char err[128] = "x";
  EXPECT_FALSE(v->Open(259, (dir_ / "missing.tst").string().c_str(), 127, err));
  EXPECT_STRNE("", err);
  vdata::DoneDataView(v);
}

TEST_F(DataViews, AChangedDocumentIsOnlyDroppedAfterTheQuestion) {
  const fs::path in = dir_ / "doc.tst", saved = dir_ / "saved.tst";
  WriteFile(in, "text");
  vdata::CDataView* v = vdata::DataViewBase->InitDataView(".TST");
  ASSERT_NE(v, nullptr);
  struct Case {
    const char* answer;   // to the not-saved question
    bool cleared;         // the New command went on
  };
  for (const Case& c : {Case{"cancel", false}, Case{"no", true}, Case{"yes", true}}) {
    ASSERT_TRUE(v->Open(259, in.string().c_str(), 0, nullptr));
    v->SetSaved(false);
    fs::remove(saved);
    v->FileName[0] = '\0';  // Yes then asks where to save
    Scripts s(saved.string() + "\n", c.answer);
    Command(v, vdata::cmFileNew);
    EXPECT_EQ(c.cleared, v->DataEmpty()) << c.answer;
    EXPECT_EQ(std::string(c.answer) == "yes", fs::exists(saved)) << c.answer;
  }
  vdata::DoneDataView(v);
}

// A document whose writing fails half way.
class FailingView : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".BAD"); }
  bool SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    stream->WrBin(4, "half", 4);
    std::snprintf(err, errHigh + 1, "%s", "disk full");
    return false;
  }
};

TEST_F(DataViews, AFailedSaveLeavesTheOldFileAsItWas) {
  const fs::path file = dir_ / "old.bad";
  WriteFile(file, "the old contents");
  FailingView v;
  v.Init(vcore::TRect{0, 0, 100, 100});
  char err[64] = {};
  EXPECT_FALSE(v.Save(259, file.string().c_str(), 63, err));
  EXPECT_STREQ("disk full", err);
  EXPECT_EQ("the old contents", ReadFile(file));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  EXPECT_STREQ("", v.FileName);
  // The base reads nothing and writes nothing: both fail.
  vdata::CDataView plain;
  plain.Init(vcore::TRect{0, 0, 10, 10});
  EXPECT_FALSE(plain.Open(259, file.string().c_str(), 63, err));
  v.Done();
  plain.Done();
}

TEST_F(DataViews, OpenIdsGoFromAllFilesToTheViewsOwnType) {
  vdata::CDataView* v = vdata::DataViewBase->InitDataView(".TST");
  ASSERT_NE(v, nullptr);
  char id[4] = {};
  char desc[80] = {};
  std::string seen;
  for (int i = 0; i < 5; ++i) {
    v->GetOpenId(3, id, 79, desc);
    const std::string text = vdata::IdText(vdata::MakeId(id));
    seen += (text.empty() ? "nil" : text) + "|" + desc + ";";
    if (text.empty()) break;
  }
  EXPECT_EQ(std::string(".*|") + vdata_::_AllFiles + ";.TST|" + vdata_::_DataViewFiles + ".TST);nil|;", seen);
  EXPECT_TRUE(v->AbleOpen(3, ".tst"));
  EXPECT_FALSE(v->AbleOpen(3, ".TS2"));
  EXPECT_TRUE(v->DataCompatible(vdata::MakeId(".TST")));
  vdata::DoneDataView(v);
}

TEST_F(DataViews, PrintingPagesTheDocumentIntoThePdf) {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += std::string("Řádek "_cz) + std::to_string(i) + "\r\n";
  const fs::path in = dir_ / "long.tst";
  WriteFile(in, text);
  vdata::CDataView* v = vdata::DataViewBase->InitDataView(".TST");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->Open(259, in.string().c_str(), 0, nullptr));
  const vcore::TRect before = v->Rect;
  const std::string pdf = (dir_ / "job.pdf").string();
  {
    Scripts s(pdf + "\n");
    Command(v, vdata::cmFilePrinterSetup);
  }
  ASSERT_NE(v->PrintParam, nullptr);
  EXPECT_EQ(pdf, v->PrintParam->FileName);
  Command(v, vdata::cmFilePrint);
  const std::string out = PdfText(pdf);
  EXPECT_NE(std::string::npos, out.find("Řádek 1\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Řádek 120")) << out;
  // 120 lines of 16 points do not fit one A4 page.
  const auto pages = std::count(out.begin(), out.end(), '\f');
  EXPECT_GE(pages, 2);
  EXPECT_EQ(before.w, v->Rect.w);
  EXPECT_EQ(before.h, v->Rect.h);
  EXPECT_EQ(0, v->LogPos.y);
  EXPECT_EQ(0u, v->State & view::sfPrinting);
  vdata::DoneDataView(v);
}

TEST_F(DataViews, PagesGoDownTheDocumentThenAcrossAndBack) {
  vdata::CDataView v;
  v.Init(vcore::TRect{0, 0, 100, 50});  // a page of 100 x 50 units
  v.NewLogDim({150, 120});              // two pages across, three down
  std::vector<std::pair<int, int>> pages;
  for (bool more = v.FirstPrintPage(); more; more = v.NextPrintPage()) {
    pages.emplace_back(v.LogPos.x, v.LogPos.y);
    ASSERT_LT(pages.size(), 10u);
  }
  const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 50}, {0, 100}, {100, 0}, {100, 50}, {100, 100}};
  EXPECT_EQ(want, pages);
  EXPECT_EQ(6u, v.PrintPage);
  for (auto it = want.rbegin() + 1; it != want.rend(); ++it) {
    ASSERT_TRUE(v.PrevPrintPage());
    EXPECT_EQ(*it, std::make_pair(v.LogPos.x, v.LogPos.y));
  }
  EXPECT_EQ(1u, v.PrintPage);
  EXPECT_FALSE(v.PrevPrintPage());
  // A document at the largest coordinates ends its paging.
  v.NewLogDim({0x7FFFFFFF, 0x7FFFFFFF});
  vdata::TLogCoord last{0x7FFFFFF0, 0x7FFFFFF0};
  EXPECT_FALSE(v.NextPrintLogPos(last));
  v.Done();
}

// A view asking for a header of 20 pixels beside it in its container.
class HeaderView : public vdata::CDataView {
 public:
  view::CView* InitFriendView(vcore::TRect& rect) override {
    if (header || !wantHeader) return nullptr;
    header = std::make_unique<view::CView>();
    header->Init(vcore::TRect{rect.x, rect.y, rect.w, 20});
    rect.y += 20;
    rect.h -= 20;
    return header.get();
  }
  void DoneFriendViews() override {
    if (header) header->Done();
    header.reset();
  }
  std::unique_ptr<view::CView> header;
  bool wantHeader = true;
  std::uint32_t lastCommand = 0;
  // The container as ContainerRegister was told it, with its flags then.
  vdata::CDataContainer* registeredIn = nullptr;
  bool interiorWhenRegistered = false;
  void ContainerRegister(vdata::CDataContainer* container) override {
    vdata::CDataView::ContainerRegister(container);
    registeredIn = container;
    interiorWhenRegistered = container != nullptr && container->WindowInterior;
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind & vcore::evAnyCommand) lastCommand = event->Code;
    vdata::CDataView::ReceiveEvent(event);
  }
};

TEST_F(DataViews, AContainerGivesItsDataViewTheRoomItsFriendViewsLeave) {
  HeaderView v;
  v.Init(vcore::TRect{0, 0, 10, 10});
  vdata::CDataContainer c;
  c.Init(vcore::TRect{0, 0, 200, 100}, &v);
  EXPECT_EQ(&c, v.Container);
  EXPECT_EQ(&c, v.registeredIn);
  EXPECT_FALSE(v.interiorWhenRegistered);  // an embedding container
  ASSERT_NE(v.header, nullptr);
  EXPECT_EQ(&c, v.header->Owner);
  EXPECT_EQ(20, v.Rect.y);
  EXPECT_EQ(80, v.Rect.h);
  EXPECT_EQ(200, v.Rect.w);
  EXPECT_EQ(80, v.LogSize.y);  // the logical size follows the rectangle
  // The header given up and asked for again: the view follows.
  v.wantHeader = false;
  c.LayoutFriendViews();
  EXPECT_EQ(nullptr, v.header);
  EXPECT_EQ(0, v.Rect.y);
  EXPECT_EQ(100, v.Rect.h);
  v.wantHeader = true;
  c.LayoutFriendViews();
  ASSERT_NE(v.header, nullptr);
  EXPECT_EQ(&c, v.header->Owner);
  EXPECT_EQ(20, v.Rect.y);
  EXPECT_EQ(80, v.Rect.h);
  EXPECT_EQ(&c, v.Container);
  c.ChangeDataView(nullptr, false);
  EXPECT_EQ(nullptr, v.Container);
  EXPECT_EQ(nullptr, v.header);
  EXPECT_EQ(nullptr, v.Owner);
  c.Done();
  v.Done();
}

// A view that scrolls by its container's bars over 100 rows of 10 pixels
// (and 50 columns of 8): it gives the bars its values whenever its
// position or size changes, and keeps the shifts it was asked for.
class ScrollingView : public HeaderView {
 public:
  void ContainerRegister(vdata::CDataContainer* container) override {
    HeaderView::ContainerRegister(container);
    ScrollBars = true;
  }
  void NewLogPos(vdata::TLogCoord pos) override {
    HeaderView::NewLogPos(pos);
    Bars();
  }
  void NewRect(const vcore::TRect& rect) override {
    HeaderView::NewRect(rect);
    Bars();
  }
  bool CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                  std::int32_t& dy) override {
    dx = (from.x - to.x) * 8;
    dy = (from.y - to.y) * 10;
    return true;
  }
  void ShiftView(std::int32_t dx, std::int32_t dy) override { shifts.push_back({dx, dy}); }
  void Bars() {
    if (Container == nullptr) return;
    Container->SetScrollBar(true, {LogPos.x, 0, 49, std::max(1, Rect.w / 8), 1});
    Container->SetScrollBar(false, {LogPos.y, 0, 99, std::max(1, Rect.h / 10), 1});
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> shifts;
};

// The container's bars lie along the right and bottom edges of the room
// the friend views leave and follow its size; an arrow, the track and the
// thumb move the view's logical position, and its picture is shifted by
// the difference. Out of track mode a dragged thumb only tells the view
// (the track command) and scrolls when it is let go. A view that scrolled
// itself has the bars follow with cmUpdateScrollBars.
TEST_F(DataViews, AContainersScrollBarsScrollItsDataViewAndFollowItsSize) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{10, 10, 240, 160}, vwin::wsTitle | vwin::wsFrame, "Bars");
  bg.Register(&win);
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  ScrollingView v;
  v.Init(vcore::TRect{0, 0, 10, 10});
  vdata::CDataContainer c;
  c.Init(vcore::TRect{0, 0, 200, 100}, &v);
  win.Register(&c);
  const std::int32_t s = vcore::ScrollBarSize;
  ASSERT_NE(nullptr, c.HBar);
  ASSERT_NE(nullptr, c.VBar);
  auto rectIs = [](const vcore::TRect& r, vcore::TRect want) {
    return r.x == want.x && r.y == want.y && r.w == want.w && r.h == want.h;
  };
  EXPECT_TRUE(rectIs(v.Rect, {0, 20, 200 - s, 80 - s}));
  EXPECT_TRUE(rectIs(c.VBar->Rect, {200 - s, 20, s, 80 - s}));
  EXPECT_TRUE(rectIs(c.HBar->Rect, {0, 100 - s, 200 - s, s}));
  EXPECT_EQ(99, c.VBar->Max());
  EXPECT_EQ((80 - s) / 10, c.VBar->Page());

  auto at = [&](view::CView& bar, std::int32_t x, std::int32_t y) {
    bar.ConvertToAbs(x, y);
    return std::pair{x - win.Rect.x, y - win.Rect.y};
  };
  // The lower arrow: one row; the track below the thumb: a page.
  auto [ax, ay] = at(*c.VBar, s / 2, c.VBar->Rect.h - 3);
  vtest::Click(&win, ax, ay);
  EXPECT_EQ(1, v.LogPos.y);
  ASSERT_EQ(1u, v.shifts.size());
  EXPECT_EQ((std::pair{0, -10}), v.shifts.back());
  auto [tx, ty] = at(*c.VBar, s / 2, c.VBar->Rect.h - s - 2);
  vtest::Click(&win, tx, ty);
  EXPECT_EQ(1 + c.VBar->Page(), v.LogPos.y);
  // The horizontal thumb dragged to the bar's end, out of track mode.
  c.SetTrackMode(false);
  auto [hx, hy] = at(*c.HBar, s + 2, s / 2);
  auto [ex, ey] = at(*c.HBar, c.HBar->Rect.w - s - 1, s / 2);
  vtest::MousePress(&win, hx, hy);
  vtest::MouseMove(&win, ex, ey, vcore::mbLeft);
  EXPECT_EQ(0, v.LogPos.x);
  EXPECT_EQ(vdata::cmTrackToX, v.lastCommand);
  vtest::MouseRelease(&win, ex, ey);
  EXPECT_EQ(c.HBar->Position(), v.LogPos.x);
  EXPECT_GT(v.LogPos.x, c.HBar->Last() / 2);
  // A view that moved by itself asks for the bars brought up to date.
  v.LogPos = {3, 7};
  vcore::TEvent update{vcore::evBroadcast, vdata::cmUpdateScrollBars};
  c.ReceiveEvent(&update);
  EXPECT_EQ(3, c.HBar->Position());
  EXPECT_EQ(7, c.VBar->Position());
  EXPECT_EQ(0u, update.Kind);  // taken

  // A larger container: the bars stay along its edges.
  c.NewRect(vcore::TRect{0, 0, 220, 130});
  EXPECT_TRUE(rectIs(v.Rect, {0, 20, 220 - s, 110 - s}));
  EXPECT_TRUE(rectIs(c.VBar->Rect, {220 - s, 20, s, 110 - s}));
  EXPECT_TRUE(rectIs(c.HBar->Rect, {0, 130 - s, 220 - s, s}));
  // A view that no longer wants them: gone, the view takes the room.
  v.ScrollBars = false;
  c.LayoutFriendViews();
  EXPECT_EQ(nullptr, c.HBar);
  EXPECT_EQ(nullptr, c.VBar);
  EXPECT_TRUE(rectIs(v.Rect, {0, 20, 220, 110}));
  c.ChangeDataView(nullptr, false);
  win.Done();
  v.Done();
}

TEST_F(DataViews, ADataWindowHoldsItsViewAndTakesItsTitleAndCommands) {
  view::CBackground bg;
  auto* v = new HeaderView;
  v->Caption = "Pohled"_cz;
  v->Init(vcore::TRect{0, 0, 10, 10});
  vwin::CWindow* w = vdata::GetDataWindow(v, vcore::TRect{40, 40, 300, 200});
  ASSERT_NE(w, nullptr);
  bg.RegisterFirst(w);
  w->Show();
  EXPECT_EQ("Pohled"_cz, w->WinTitle());
  EXPECT_EQ(w, v->DataWindow);
  // The window's container says the view is the window's own document
  // from the registration on.
  ASSERT_NE(v->registeredIn, nullptr);
  EXPECT_TRUE(v->interiorWhenRegistered);
  EXPECT_EQ(v->registeredIn, v->Container);
  std::int32_t cw = 0, ch = 0;
  w->GetClientSize(cw, ch);
  ASSERT_NE(v->Owner, nullptr);
  EXPECT_EQ(cw, v->Owner->Rect.w);
  EXPECT_EQ(ch, v->Owner->Rect.h);
  v->SetWinTitle("Pohled - a.tst"_cz);
  EXPECT_EQ("Pohled - a.tst"_cz, w->WinTitle());
  // A command sent into the window reaches the selected DataView.
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = 1234;
  w->LaunchEvent(&ev);
  EXPECT_EQ(1234u, v->lastCommand);
  // Closing a changed document asks first: Cancel keeps the window open,
  // No closes it.
  v->SetSaved(false);
  {
    Scripts s("", "cancel,no");
    w->Close();
    EXPECT_EQ(&bg, w->Owner);
    Command(v, vdata::cmFileExit);
  }
  EXPECT_EQ(nullptr, w->Owner);
  delete w;  // ends the container and the view
}

// A view with a tool box and a status bar for its window.
class BarsView : public HeaderView {
 public:
  view::CView* InitFriendToolBox() override { return Bar(tools, 24); }
  view::CView* InitFriendStatusBar() override { return Bar(status, 18); }
  void DoneFriendWinViews() override {
    for (auto* b : {&tools, &status})
      if (*b) (*b)->Done();
  }
  std::unique_ptr<view::CView> tools, status;

 private:
  view::CView* Bar(std::unique_ptr<view::CView>& bar, std::int32_t h) {
    bar = std::make_unique<view::CView>();
    bar->Init(vcore::TRect{0, 0, 10, h});
    return bar.get();
  }
};

// The bar broadcasts hide a shown bar and show a hidden one; the container
// takes the room they leave. A command of the same number is the view's.
TEST_F(DataViews, TheBarBroadcastsShowAndHideTheDataWindowsBars) {
  view::CBackground bg;
  auto* v = new BarsView;
  v->Init(vcore::TRect{0, 0, 10, 10});
  vwin::CWindow* w = vdata::GetDataWindow(v, vcore::TRect{40, 40, 300, 200});
  ASSERT_NE(w, nullptr);
  bg.RegisterFirst(w);
  w->Show();
  ASSERT_EQ(v->tools.get(), w->ToolBox);
  ASSERT_EQ(v->status.get(), w->StatusBar);
  ASSERT_NE(v->Owner, nullptr);
  const vcore::TRect full = v->Owner->Rect;
  auto send = [&](std::uint32_t kind, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = code;
    w->ReceiveEvent(&e);
    return e.Kind;
  };
  EXPECT_EQ(0u, send(vcore::evBroadcast, vdata::cmToggleStatusBar));
  EXPECT_FALSE(v->status->IsVisible());
  EXPECT_TRUE(v->tools->IsVisible());
  EXPECT_EQ(full.y, v->Owner->Rect.y);
  EXPECT_EQ(full.h + 18, v->Owner->Rect.h);
  send(vcore::evBroadcast, vdata::cmToggleToolBox);
  EXPECT_FALSE(v->tools->IsVisible());
  EXPECT_EQ(full.y - 24, v->Owner->Rect.y);
  EXPECT_EQ(full.h + 18 + 24, v->Owner->Rect.h);
  v->lastCommand = 0;
  vcore::TEvent command;
  command.Kind = vcore::evCommand;
  command.Code = vdata::cmToggleToolBox;
  w->LaunchEvent(&command);
  EXPECT_FALSE(v->tools->IsVisible());
  EXPECT_EQ(vdata::cmToggleToolBox, v->lastCommand);
  send(vcore::evBroadcast, vdata::cmToggleToolBox);
  send(vcore::evBroadcast, vdata::cmToggleStatusBar);
  EXPECT_TRUE(v->tools->IsVisible());
  EXPECT_TRUE(v->status->IsVisible());
  EXPECT_EQ(full.y, v->Owner->Rect.y);
  EXPECT_EQ(full.h, v->Owner->Rect.h);
  w->Done();
  delete w;
}

// A view of the test library's kind with a friend menu bar holding Open.
class MenuView : public HeaderView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".TST"); }
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    if (err && errHigh) err[0] = '\0';
    opened = stream->Size();
    return true;
  }
  view::CMenuBar* InitFriendMenu() override {
    if (bar) return nullptr;
    bar = std::make_unique<view::CMenuBar>();
    auto* file = new view::CPopUpMenu;
    file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, nullptr, nullptr, vdata::cmFileOpen);
    file->InitItems();
    bar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
    bar->InitItems();
    return bar.get();
  }
  void DoneFriendWinViews() override {
    if (!bar) return;
    std::unique_ptr<view::CMenuBar> b = std::move(bar);
    b->Done();
    ++friendsDone;
  }
  std::unique_ptr<view::CMenuBar> bar;
  std::uint32_t opened = 0xFFFFFFFF;
  int friendsDone = 0;
};

TEST_F(DataViews, TheFriendMenusShortcutOpensAFileInTheDataWindow) {
  view::CBackground bg;
  const fs::path in = dir_ / "five.tst";
  WriteFile(in, "12345");
  auto* v = new MenuView;
  v->Init(vcore::TRect{0, 0, 10, 10});
  vwin::CWindow* w = vdata::GetDataWindow(v, vcore::TRect{10, 10, 320, 240});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(v->bar.get(), w->MenuBar);
  bg.RegisterFirst(w);
  w->Show();
  w->Select();
  {
    Scripts s(in.string() + "\n");
    vtest::KeyPress(w, 'O', 'O' - 0x40, vcore::kcCtrl);
  }
  EXPECT_EQ(5u, v->opened);
  EXPECT_EQ(in.string(), v->FileName);
  w->Done();
  EXPECT_EQ(1, v->friendsDone);
  delete w;
}

TEST_F(DataViews, ARightPressShowsTheOwnMenuAndItsChoiceComesBackAsACommand) {
  HeaderView v;
  v.Init(vcore::TRect{0, 0, 10, 10});
  ASSERT_NE(v.Menu, nullptr);
  EXPECT_TRUE(v.Menu->IsEnabled(vdata::cmEditCopy));
  EXPECT_NE(nullptr, v.Menu->FindItem(vdata::cmFileOpen));  // in the File pop-up
  vcore::TEvent press;
  press.Kind = vcore::evMouseDown;
  press.Info = vcore::mbRight;
  {
    Scripts s("210\n");
    v.ReceiveEvent(&press);
  }
  EXPECT_EQ(vdata::cmEditCopy, v.lastCommand);
  EXPECT_EQ(0u, press.Kind);
  v.Done();
}

}  // namespace dataview_tests
