// The group change dialog driven from inside its modal loop: the group
// names with "--NONAME--" for the unnamed one, the place at the screen's
// edge, its picture, Cancel and the close request leaving the number, OK
// taking the chosen group.
#include <gtest/gtest.h>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vi_cdeview/arguments.h"
#include "vi_dlg/groupchange.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

// The dialog's controls lie in its body.
view::CNodeView& BodyOf(view::CNodeView& window) {
  // Takes the first direct child that is a CDBNodeView. A window without one is returned itself,
  // so ChildOf and ButtonOf also work where the controls sit straight in the window.
  for (view::CView* v : window.Children())
    if (auto* b = dynamic_cast<view::CDBNodeView*>(v)) return *b;
  return window;
}

// Gives the body's first direct child of type T and does not look deeper; null when there is none,
// which a caller has to check before it uses the result.
template <class T>
T* ChildOf(view::CNodeView& window) {
  for (view::CView* v : BodyOf(window).Children())
    if (auto* t = dynamic_cast<T*>(v)) return t;
  return nullptr;
}

// Finds a button by the command it sends, so the lookup does not depend on its caption or place.
// Null when no button in the body has that command.
vcont::CButton* ButtonOf(view::CNodeView& window, std::uint32_t command) {
  for (view::CView* v : BodyOf(window).Children())
    if (auto* b = dynamic_cast<vcont::CButton*>(v); b != nullptr && b->Command == command) return b;
  return nullptr;
}

class GroupChange : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    // List positions count from 1 in these tests: 1 is kotle, 2 the unnamed group, 3 Čerpadla. The
    // empty name in the middle is what makes the dialog show its substitute text.
    for (const char* name : {"kotle", "", "Čerpadla"_cz}) {
      auto* g = new vchart::CDataGroup;
      vchtool::SetText(g->Name, name);
      groups.Append(g);
    }
  }
  // Opens the dialog and runs the steps inside its modal loop; number goes in as the current group
  // and comes back as the dialog left it. The result is the dialog's own answer.
  bool Run(DWORD& number, const view::TRect& anchor, std::vector<std::function<void(vwin::CWindow&)>> steps) {
    bool ok = false;
    // Taken before steps is moved from, since a moved vector's size can no longer be relied on.
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
        [&] { ok = vi_dlg::ExecGroupChangeDialog(&bg, number, anchor, &groups); }, std::move(steps), &bg);
    // A dialog that closed early would skip the remaining steps along with their checks, and the
    // test could pass without them.
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  view::CBackground bg;
  vchart::CGroupList groups;
};

TEST_F(GroupChange, NamesPlaceAndCancel) {
  DWORD number = 1;
  const INT screen = vgr::GetWidth();
  // The anchor's centre lies at screen - 35, so a centred dialog wider than 70 pixels would stick
  // out on the right and has to be shifted left.
  const bool ok = Run(number, view::TRect{screen - 60, 200, 50, 30},
                      {[screen](vwin::CWindow& w) {
                         EXPECT_EQ(w.WinTitle(), "Změna skupiny"_cz);
                         EXPECT_EQ(w.Style(), vi_dlg::kGroupChangeStyle);
                         EXPECT_EQ(w.Rect.x + w.Rect.w, screen) << "moved left to end at the screen's edge";
                         EXPECT_EQ(w.Rect.y, 200) << "its top at the anchor's top";
                         std::int32_t cw = 0, ch = 0;
                         w.GetClientSize(cw, ch);
                         EXPECT_EQ(cw, vi_dlg::kGroupChangeWidth);
                         EXPECT_EQ(ch, vi_dlg::kGroupChangeHeight);
                         auto* box = ChildOf<vcont::CComboBox>(w);
                         // A failed ASSERT returns from this step's lambda only, not from the
                         // test; the Cancel click is a step of its own.
                         ASSERT_NE(box, nullptr);
                         ASSERT_EQ(box->Count(), 3);
                         EXPECT_EQ(box->GetString(1), "kotle");
                         EXPECT_EQ(box->GetString(2), "--NONAME--");
                         EXPECT_EQ(box->GetString(3), "Čerpadla"_cz);
                         EXPECT_EQ(box->GetSelIndex(), 1);
                         // Moves the choice away from group 1, so the unchanged number after
                         // Cancel shows that a changed selection was dropped. The picture below is
                         // taken with group 3 selected.
                         box->SetSelIndex(3);
                         ExpectGolden("group_change_dialog", vtest::WindowImage(&w), chart_test::kTextTolerance,
                                      chart_test::kTextShare);
                       },
                       [](vwin::CWindow& w) { ASSERT_TRUE(vtest::ClickOn(w, *ButtonOf(w, vcore::cmCancel))); }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(number, 1u) << "Cancel leaves the number";
}

// One number runs through all the dialogs here, each starting where the last ended: 2 after the
// close request, 3 after OK, 2 after Up and Enter, still 2 after Escape.
TEST_F(GroupChange, TheCloseRequestCancelsAndOKTakesTheChoice) {
  DWORD number = 2;
  const view::TRect anchor{100, 100, 400, 300};
  EXPECT_FALSE(Run(number, anchor, {[](vwin::CWindow& w) {
                     ChildOf<vcont::CComboBox>(w)->SetSelIndex(3);
                     vcore::TEvent ev;
                     ev.Kind = vcore::evCommand;
                     ev.Code = vcore::cmClose;
                     w.ReceiveEvent(&ev);
                   }}));
  EXPECT_EQ(number, 2u);
  EXPECT_TRUE(Run(number, anchor, {[](vwin::CWindow& w) {
                    EXPECT_EQ(w.Rect.x, 100 + (400 - w.Rect.w) / 2) << "centred on the anchor";
                    ChildOf<vcont::CComboBox>(w)->SetSelIndex(3);
                    ASSERT_TRUE(vtest::ClickOn(w, *ButtonOf(w, vcore::cmOK)));
                  }}));
  EXPECT_EQ(number, 3u);
  // The keys: Down in the box, Enter for OK; Escape cancels.
  EXPECT_TRUE(Run(number, anchor, {[](vwin::CWindow& w) {
                    // The box opens on group 3, the last one, so Up leads to group 2. Nothing is
                    // clicked first: the keys must reach the box as soon as the dialog is open.
                    vtest::KeyPress(&w, vcore::VK_UP, 0);
                    vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
                  }}));
  EXPECT_EQ(number, 2u);
  EXPECT_FALSE(Run(number, anchor, {[](vwin::CWindow& w) {
                     // Down would lead from group 2 to 3; Escape has to discard that.
                     vtest::KeyPress(&w, vcore::VK_DOWN, 0);
                     vtest::KeyPress(&w, vcore::VK_ESCAPE, 0x1B);
                   }}));
  EXPECT_EQ(number, 2u);
  // Calls the placing rule directly with a size of 280 by 100. Starting at the anchor's top, depth
  // - 5, the dialog would end 95 pixels below the screen, so its top must move up to depth - 100.
  const view::TRect low = vi_dlg::GroupChangePlace(view::TRect{10, vgr::GetDepth() - 5, 20, 5}, 280, 100);
  EXPECT_EQ(low.y + low.h, vgr::GetDepth()) << "moved up at the bottom";
  // Centring would give x = (20 - 280) / 2 = -130, which is held at 0.
  EXPECT_EQ(vi_dlg::GroupChangePlace(view::TRect{0, 0, 20, 5}, 280, 100).x, 0) << "not left of the screen";
}

// The group pop-up of the procedures: a 120-pixel combo box centred over
// the given span, the current group selected; the answer 4 only for
// another group, 0 when the current one is confirmed, Cancel otherwise.
TEST_F(GroupChange, ThePopupAnswersOnlyAChange) {
  struct TPopupCase {
    DWORD start;
    DWORD pick;  // 0: Escape
    std::uint32_t answer;
    DWORD number;
  };
  const TPopupCase cases[] = {{1, 3, vcore::cmOK, 3}, {2, 2, 0, 2}, {2, 0, vcore::cmCancel, 2}};
  for (const TPopupCase& k : cases) {
    DWORD number = k.start;
    // Differs from 0, so the second case cannot pass on an answer that was never assigned.
    std::uint32_t answer = 99;
    const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
        [&] { answer = vi_cdeview::ChooseGroup(&bg, &groups, 100, 400, 50, number); },
        {[&](vwin::CWindow& w) {
          // With the width of 120 this is 100 + (400 - 120) / 2 = 240.
          EXPECT_EQ(w.Rect.x, 100 + (400 - vi_cdeview::kGroupPopupWidth) / 2);
          EXPECT_EQ(w.Rect.y, 50);
          vcont::CComboBox* box = nullptr;
          // The pop-up's box is looked for among the window's own children, without BodyOf. If no
          // child matches, the last cast leaves box null.
          for (view::CView* c : w.Children())
            if ((box = dynamic_cast<vcont::CComboBox*>(c)) != nullptr) break;
          ASSERT_NE(box, nullptr);
          ASSERT_EQ(box->Count(), 3);
          EXPECT_EQ(box->GetString(2), "--NONAME--");
          EXPECT_EQ(box->GetSelIndex(), INT(k.start));
          if (k.pick != 0) box->SetSelIndex(INT(k.pick));
          // Return confirms even when the pick equals the start, as in the second case, which must
          // then answer 0 rather than cmOK.
          vtest::KeyPress(&w, k.pick != 0 ? vcore::VK_RETURN : vcore::VK_ESCAPE, k.pick != 0 ? '\r' : 0x1B);
        }},
        &bg);
    EXPECT_EQ(ran, 1u);
    EXPECT_EQ(answer, k.answer) << k.start << " -> " << k.pick;
    EXPECT_EQ(number, k.number) << k.start << " -> " << k.pick;
  }
  // Centred over a span at the screen's left: never left of it.
  DWORD number = 1;
  // Centring 120 pixels over a span of 20 would give x = -50.
  vtest::RunWithSteps<vwin::CWindow>([&] { vi_cdeview::ChooseGroup(&bg, &groups, 0, 20, 10, number); },
                                     {[](vwin::CWindow& w) {
                                       EXPECT_EQ(w.Rect.x, 0);
                                       vtest::KeyPress(&w, vcore::VK_ESCAPE, 0x1B);
                                     }},
                                     &bg);
}

}  // namespace
