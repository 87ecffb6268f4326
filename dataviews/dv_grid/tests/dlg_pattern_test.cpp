// The dialog pattern driven inside its modal loop: the close box answers
// Cancel and writes nothing, OK writes once, a validating box stays open
// while its pane refuses, a box and its controls scale with the display;
// the vertical tab container tells its pages when they are left and shown.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "dlg_test.h"
#include "dv_grid/dlg_options.h"
#include "qk/cp1250.h"

namespace dlg_pattern_tests {

using dlgtest::DialogTest;
using namespace qk::literals;

// A pane that counts its saves and refuses until told to accept.
struct TSaves {
  int count = 0;
  bool accept = false;
};
class CountingPane : public sw_dlg::COptionPane {
 public:
  void Init(const vcom::CRect& rect, TSaves* saves) {
    view::CView::Init(sw_dlg::ToView(rect));
    saves_ = saves;
  }
  bool SaveChanges() override {
    ++saves_->count;
    return saves_->accept;
  }

 private:
  TSaves* saves_ = nullptr;
};

class CountingBox : public sw_dlg::CPaneBox {
 public:
  void Init(const vcom::CRect& rect, bool validating, TSaves* saves) {
    validating_ = validating;
    InitBox(rect, 200, 90, "Test");
    MakePane<CountingPane>()->Init(PaneRect(), saves);
    RegisterPane();
    AddButtons(Pane(), 110, 10, 40, 80);
  }
};

TEST_F(DialogTest, TheCloseBoxAnswersCancelAndLeavesTheRecordAsItWas) {
  std::uint32_t units = sw_dlg::unCentimetres;
  bool ok = true;
  const std::size_t ran = Drive<sw_dlg::CUnits>([&] { ok = sw_dlg::DoUnitsBox(&bg, &units); },
                                                {[&](sw_dlg::CUnits& box) {
                                                   // "Body" is chosen, then the window is closed by its frame.
                                                   auto* pane = static_cast<sw_dlg::CUnitsPane*>(box.Pane());
                                                   Click(box, *pane->Group->Children()[0]);
                                                   EXPECT_EQ(1u, pane->Group->GetValue());
                                                   CloseBox(box);
                                                 }});
  EXPECT_EQ(1u, ran);
  EXPECT_FALSE(ok);
  EXPECT_EQ(sw_dlg::unCentimetres, units);
}

TEST_F(DialogTest, OkWritesOnceAndTheEntryFunctionAnswersTrue) {
  TSaves saves;
  std::uint32_t result = 0;
  Drive<CountingBox>([&] { result = sw_dlg::RunBox<CountingBox>(&bg, false, &saves); },
                     {[&](CountingBox& box) { Click(box, *box.OK); }});
  EXPECT_EQ(vcore::cmOK, result);
  // Not validating: a refusing pane is saved once and the box ends.
  EXPECT_EQ(1, saves.count);
  std::uint32_t units = sw_dlg::unPixels;
  bool ok = false;
  Drive<sw_dlg::CUnits>([&] { ok = sw_dlg::DoUnitsBox(&bg, &units); },
                        {[&](sw_dlg::CUnits& box) {
                           auto* p = static_cast<sw_dlg::CUnitsPane*>(box.Pane());
                           Click(box, *p->Group->Children()[2]);  // "Palce"
                           Click(box, *box.OK);
                         }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(sw_dlg::unInches, units);
}

TEST_F(DialogTest, AValidatingBoxStaysOpenWhileItsPaneRefuses) {
  std::uint32_t result = 0;
  TSaves saves;
  const std::size_t ran = Drive<CountingBox>(
      [&] { result = sw_dlg::RunBox<CountingBox>(&bg, true, &saves); },
      {[&](CountingBox& box) { Click(box, *box.OK); },
       [&](CountingBox& box) {
         // Still open after the refused OK; the second OK is taken.
         EXPECT_EQ(1, saves.count);
         saves.accept = true;
         Click(box, *box.OK);
       },
       [&](CountingBox&) { ADD_FAILURE() << "the box stayed open after an accepted OK"; }});
  EXPECT_EQ(2u, ran);
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(2, saves.count);
  // Refused, then cancelled: Cancel ends it with 5.
  saves = TSaves{};
  Drive<CountingBox>([&] { result = sw_dlg::RunBox<CountingBox>(&bg, true, &saves); },
                     {[&](CountingBox& box) { Click(box, *box.OK); },
                      [&](CountingBox& box) { Click(box, *box.Cancel); }});
  EXPECT_EQ(vcore::cmCancel, result);
}

TEST_F(DialogTest, ABoxAndItsControlsScaleWithTheDisplay) {
  std::uint32_t units = sw_dlg::unPixels;
  for (const auto& [dpi, w, h] : {std::tuple{96, 220, 105}, std::tuple{120, 275, 131}}) {
    utilkit::SetDisplayPixelsPerInch(dpi, dpi);
    sw_dlg::CUnits box;
    box.Init(vcom::CRect(), &units);
    std::int32_t cw = 0, ch = 0;
    box.GetClientSize(cw, ch);
    EXPECT_EQ(w, cw) << dpi;
    EXPECT_EQ(h, ch) << dpi;
    EXPECT_EQ(sw_dlg::kDialogKind, box.Style());
    // OK at (135, 10), 80 wide; Cancel 30 below it; the group at (5, 3).
    EXPECT_EQ(135 * dpi / 96, box.OK->Rect.x);
    EXPECT_EQ(10 * dpi / 96, box.OK->Rect.y);
    EXPECT_EQ(80 * dpi / 96, box.OK->Rect.w);
    EXPECT_EQ(40 * dpi / 96, box.Cancel->Rect.y);
    auto* pane = static_cast<sw_dlg::CUnitsPane*>(box.Pane());
    EXPECT_EQ(125 * dpi / 96, pane->Group->Rect.w);
    EXPECT_EQ(95 * dpi / 96, pane->Group->Rect.h);
    box.Done();
  }
}

// A page that notes the commands it gets with the page shown at that time.
class RecordingPage : public view::CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand && (e->Code == sw_dlg::cmPageLeave || e->Code == sw_dlg::cmPageShow))
      seen->push_back({name, e->Code, container->GetSelIndex()});
    view::CNodeView::ReceiveEvent(e);
  }
  struct TSeen {
    int page;
    std::uint32_t code;
    std::int32_t shown;
    bool operator==(const TSeen&) const = default;
  };
  int name = 0;
  std::vector<TSeen>* seen = nullptr;
  sw_dlg::CVTabContainer* container = nullptr;
};

TEST_F(DialogTest, AChangeOfTabTellsThePageLeftBeforeAndThePageShownAfter) {
  vwin::CWindow win;
  win.Init(vcore::TRect{10, 10, 360, 220}, sw_dlg::kDialogKind, "Test");
  bg.Register(&win);
  sw_dlg::CVTabContainer tabs;
  tabs.Init(vcore::TRect{5, 5, 340, 180}, 100, 2);
  win.Register(&tabs);
  std::vector<RecordingPage::TSeen> seen;
  RecordingPage pages[2];
  for (int i = 0; i < 2; ++i) {
    pages[i].Init(vcore::TRect{});
    pages[i].name = i + 1;
    pages[i].seen = &seen;
    pages[i].container = &tabs;
  }
  tabs.AddView(&pages[0], 5, "První"_cz);
  tabs.AddView(&pages[1], 5, "Druhá"_cz);
  tabs.AddView(nullptr, 7, "Prázdná"_cz);
  tabs.ListUpdated();
  const std::int32_t ih = tabs.List->ItemHeight();
  auto clickTab = [&](std::int32_t index) {
    std::int32_t x = 10, y = (index - 1) * ih + ih / 2;
    tabs.List->ConvertToAbs(x, y);
    vtest::Click(&win, x - win.Rect.x, y - win.Rect.y);
  };
  clickTab(2);
  using S = RecordingPage::TSeen;
  EXPECT_EQ((std::vector<S>{{1, sw_dlg::cmPageLeave, 1}, {2, sw_dlg::cmPageShow, 2}}), seen);
  // A tab without a page: only the page left hears of it, and the way back
  // only the page shown.
  seen.clear();
  clickTab(3);
  clickTab(1);
  EXPECT_EQ((std::vector<S>{{2, sw_dlg::cmPageLeave, 2}, {1, sw_dlg::cmPageShow, 1}}), seen);
  tabs.Done();
  win.Done();
}

}  // namespace dlg_pattern_tests
