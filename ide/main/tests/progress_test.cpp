// The environment's progress display in the test host: the bar over the
// status area (its placement over a status bar and without one, the
// positions shown, the picture), nested compiles that show nothing, the
// progress window of its own in the background view, a second BarInit
// while a display is open, and the sibling product's loader driving the
// bar through the window's file services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dwx_encoder.h"
#include "golden_files.h"
#include "ide_host.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_tool/bar_graph.h"
#include "qke_com/bar_graph_manager.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/small_views.h"
#include "views/vgr.h"

using namespace qke_com;

namespace progress_tests {

namespace fs = std::filesystem;

constexpr char kTitle[] = "Loading";
constexpr char kLeft[] = "left";
constexpr char kRight[] = "right";

// A status bar of the test: a plain grey strip along the window's bottom.
class CTestStatusBar : public view::CView {
 public:
  // Its paper is set while painting: on a context of its own, so the
  // shared stock context the other views paint with keeps its colours.
  CTestStatusBar() { MakeOwnContext(view::gckDefault); }
  void PaintView() override {
    vgr::SetGCPaperColor(0xC0C0C0);
    vgr::SetGCSolidPaper(true);
    vgr::Rectangle(vgr::GetMinX(), vgr::GetMinY(), vgr::GetMaxX() - vgr::GetMinX() + 1, vgr::GetMaxY() - vgr::GetMinY() + 1);
  }
};

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    ide->CreateBarGraphManager();
    bars = dynamic_cast<CIDEBarGraphManager*>(ide->BarGraphManager);
    ASSERT_NE(nullptr, bars);
    // The tests lay status bars of their own heights: the source's bar,
    // which page 1 shows, steps aside (its editor entry still ends it).
    if (view::CView* source = ide->StatusBar) {
      source->Hide();
      ide->Forget(source);
      ide->StatusBar = nullptr;
      ide->NewRect(ide->Rect);
    }
  }
  void TearDown() override {
    if (bars != nullptr) bars->BarDone();
    RemoveStatusBar();
  }
  // A status bar of the height, laid by the window along its bottom (the
  // pages make room for it).
  void AddStatusBar(std::int32_t height) {
    status = new CTestStatusBar;
    status->Init(vcore::TRect{0, 0, ide->Rect.w, height});
    ide->RegisterFirst(status);
    ide->StatusBar = status;
    status->Show();
    ide->NewRect(ide->Rect);
    host.Settle();
  }
  void RemoveStatusBar() {
    if (status == nullptr) return;
    ide->StatusBar = nullptr;
    status->Done();
    delete status;
    status = nullptr;
    ide->NewRect(ide->Rect);
  }
  void Init(qk::DWORD maximum) {
    bars->BarInit(sizeof kTitle - 1, kTitle, sizeof kLeft - 1, kLeft, sizeof kRight - 1, kRight, maximum);
  }
  static int Count(const view::CNodeView* owner, const view::CView* view) {
    const auto& c = owner->Children();
    return int(std::count(c.begin(), c.end(), view));
  }
  static int ProgressWindows(const view::CNodeView* owner) {
    const auto& c = owner->Children();
    return int(std::count_if(c.begin(), c.end(), [](view::CView* v) { return dynamic_cast<qk_tool::CBarGraph*>(v); }));
  }
  qke_view::CIDEBarView* BarView() { return dynamic_cast<qke_view::CIDEBarView*>(bars->Bar); }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  CIDEBarGraphManager* bars = nullptr;
  CTestStatusBar* status = nullptr;
};

TEST_F(Progress, TheBarLiesOverTheStatusBarsBottomAndShowsTheSumOfUpdateAndIncrement) {
  AddStatusBar(30);
  Init(100);
  host.Settle();
  qke_view::CIDEBarView* bar = BarView();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(kBarModeStatus, bars->BarMode);
  EXPECT_EQ(21, bar->Rect.h);
  EXPECT_EQ(status->Rect.y + 8, bar->Rect.y);
  EXPECT_EQ(status->Rect.w, bar->Rect.w);
  EXPECT_EQ(bar, ide->Children().front());
  bars->BarUpdate(10);
  bars->BarIncrement(5);
  EXPECT_EQ(15u, bar->position);
  EXPECT_EQ(15u, bars->IncrementBase);
  // The window's bottom, where the status bar and the bar are.
  const QImage window = host.Picture();
  const int strip = 48;
  ExpectGolden("progress_status_bar", window.copy(0, window.height() - strip, window.width(), strip), 8, 0.01);
  bars->BarDone();
  EXPECT_EQ(nullptr, bars->Bar);
  EXPECT_EQ(0, Count(ide, bar));
}

TEST_F(Progress, WithoutAStatusBarTheBarIsTheClientAreasBottom20Pixels) {
  // A status bar of 24 pixels or less is taken whole, then moved and made
  // lower.
  AddStatusBar(20);
  Init(10);
  ASSERT_NE(nullptr, BarView());
  EXPECT_EQ(status->Rect.y + 2, BarView()->Rect.y);
  EXPECT_EQ(17, BarView()->Rect.h);
  bars->BarDone();
  RemoveStatusBar();
  Init(10);
  ASSERT_NE(nullptr, BarView());
  const vcore::TRect inner = ide->InteriorRect();
  const vcore::TRect r = BarView()->Rect;
  EXPECT_EQ(inner.x, r.x);
  EXPECT_EQ(inner.y + inner.h - 20, r.y);
  EXPECT_EQ(inner.w, r.w);
  EXPECT_EQ(20, r.h);
}

TEST_F(Progress, UpdatesWhileTheCompilerCompilesAnIncludedTextShowNothing) {
  Init(100);
  bars->BarUpdate(10);
  qk_comp::CCompiler* compiler = ide->Compiler;
  ASSERT_NE(nullptr, compiler);
  const std::string outer = "a", inner = "b";
  qk_comp::CLinkBuffer first, second;
  first.Init(outer.data(), qk::DWORD(outer.size()));
  second.Init(inner.data(), qk::DWORD(inner.size()));
  const qk::DWORD flags = compiler->Flags;
  compiler->StartCompileText(&first, false, nullptr);
  compiler->Flags |= 1u << 4;
  // One text: the update shows.
  bars->BarUpdate(20);
  EXPECT_EQ(20u, BarView()->position);
  compiler->StartCompileText(&second, false, nullptr);
  compiler->Flags |= 1u << 3;
  bars->BarUpdate(60);
  bars->BarIncrement(5);
  EXPECT_EQ(20u, BarView()->position);
  EXPECT_EQ(20u, bars->IncrementBase);
  compiler->StopCompileText();
  compiler->StopCompileText();
  compiler->Flags = flags;
  bars->BarUpdate(70);
  EXPECT_EQ(70u, BarView()->position);
}

TEST_F(Progress, AWindowOfItsOwnAppearsInTheBackgroundAndGoesWithBarDone) {
  ide->State |= stOwnProgressWindow;
  view::CNodeView* background = qk_main::PBackground;
  ASSERT_NE(nullptr, background);
  view::CView* before = background->Current;
  Init(50);
  auto* window = dynamic_cast<qk_tool::CBarGraph*>(bars->Bar);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(kBarModeWindow, bars->BarMode);
  EXPECT_EQ(window, background->Children().front());
  std::int32_t w = 0, h = 0;
  window->GetClientSize(w, h);
  EXPECT_EQ(qk_tool::kBarGraphWidth, w);
  EXPECT_EQ(qk_tool::kBarGraphDepth, h);
  bars->BarUpdate(25);
  EXPECT_EQ(25u, bars->IncrementBase);
  bars->BarDone();
  EXPECT_EQ(nullptr, bars->Bar);
  EXPECT_EQ(0, Count(background, window));
  EXPECT_EQ(before, background->Current);
  ide->State &= ~stOwnProgressWindow;
}

TEST_F(Progress, ASecondInitWhileOpenLeavesOneRegisteredView) {
  // Mode 2: the open bar is initialised again.
  Init(100);
  qke_view::CIDEBarView* bar = BarView();
  bars->BarUpdate(40);
  Init(200);
  EXPECT_EQ(bar, BarView());
  EXPECT_EQ(1, Count(ide, bar));
  EXPECT_EQ(200u, bar->maximum);
  EXPECT_EQ(0u, bar->position);
  EXPECT_EQ(0u, bars->IncrementBase);
  // Mode 1: the open window goes first; a change of mode replaces the bar.
  ide->State |= stOwnProgressWindow;
  Init(10);
  EXPECT_EQ(0, Count(ide, bar));
  EXPECT_EQ(1, ProgressWindows(qk_main::PBackground));
  Init(10);
  EXPECT_EQ(1, ProgressWindows(qk_main::PBackground));
  EXPECT_EQ(1, Count(qk_main::PBackground, bars->Bar));
  bars->BarDone();
  ide->State &= ~stOwnProgressWindow;
  // Updates and closing without a display are ignored.
  bars->BarUpdate(5);
  bars->BarDone();
  EXPECT_EQ(nullptr, bars->Bar);
}

TEST_F(Progress, TheSiblingProductsLoaderDrivesTheBarThroughTheWindow) {
  dwx_test::TDwxFile dwx;
  dwx.pieces = {"var\r\n", "  a : real;\r\n", "end_var;\r\n"};
  dwx.sequence = {0, 1, 1, 2};
  const fs::path file = host.WorkDir / "old.dwx";
  ide_test::WriteFile(file, dwx_test::CDwxEncoder::Encode(dwx));
  ASSERT_EQ(0u, ide->FileServices->OpenFile(ofReportFailure | ofNoCloseQuestion, ide, nullptr, nullptr,
                                            file.c_str()));
  // At least one increment for every piece of text it expanded (each went
  // through BarUpdate, which keeps the position), then closed.
  EXPECT_GE(bars->IncrementBase, qk::DWORD(dwx.sequence.size()));
  EXPECT_EQ(nullptr, bars->Bar);
  for (view::CView* v : ide->Children()) EXPECT_EQ(nullptr, dynamic_cast<qke_view::CIDEBarView*>(v));
}

}  // namespace progress_tests
