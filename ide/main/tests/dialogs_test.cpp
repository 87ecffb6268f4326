// The environment's dialogs headless with synthetic input: the deletion
// confirmation's answers, disabled buttons, the frame's close and its
// picture.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>

#include "golden_files.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_dlg/options.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vview.h"

namespace dialogs_tests {

class Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_dlg::Init_();
  }
};

// Clicks the middle of a view of a top-level window.
void ClickOn(vwin::CWindow& window, view::CView& v) {
  std::int32_t cx = 0, cy = 0;
  window.GetClientOffset(cx, cy);
  vtest::Click(&window, cx + v.Rect.x + v.Rect.w / 2, cy + v.Rect.y + v.Rect.h / 2);
}

// Runs AskDeleteInstrument while `act` works on the open dialog.
std::uint32_t Ask(view::CBackground& background, const char* name, bool next, bool all,
                  const std::function<void(qke_dlg::CDeleteInstrumentDialog&)>& act) {
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<qke_dlg::CDeleteInstrumentDialog*>(background.Children().front());
    ASSERT_NE(nullptr, d);
    act(*d);
  });
  return qke_dlg::AskDeleteInstrument(&background, 79, name, next, all);
}

TEST_F(Dialogs, EachButtonOfTheDeletionQuestionGivesItsAnswer) {
  view::CBackground background;
  using D = qke_dlg::CDeleteInstrumentDialog;
  struct Case {
    const char* what;
    bool next, all;
    std::function<void(D&)> act;
    std::uint32_t answer;
  } cases[] = {
      {"yes", false, false, [](D& d) { ClickOn(d, d.Yes); }, qke_dlg::daYes},
      {"next", true, false, [](D& d) { ClickOn(d, d.Next); }, qke_dlg::daNext},
      {"yes for all", false, true, [](D& d) { ClickOn(d, d.YesForAll); }, qke_dlg::daYesForAll},
      {"cancel", true, true, [](D& d) { ClickOn(d, d.Cancel); }, qke_dlg::daCancel},
      {"disabled buttons do nothing", false, false,
       [](D& d) {
         ClickOn(d, d.Next);
         ClickOn(d, d.YesForAll);
         ClickOn(d, d.Cancel);
       },
       qke_dlg::daCancel},
      {"the frame's close", true, true, [](D& d) { view::CEventHandler::Send(&d, vcore::evCommand, vcore::cmClose); },
       qke_dlg::daCancel},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, Ask(background, "meter1", c.next, c.all, c.act)) << c.what;
}

TEST_F(Dialogs, TheDeletionQuestionShowsALongNameWholeAndCutsLongerOnes) {
  view::CBackground background;
  const std::string name63 = "pressure_meter_of_the_second_heating_circuit_in_the_boiler_room";
  ASSERT_EQ(63u, name63.size());
  qke_dlg::CDeleteInstrumentDialog shown(name63.c_str(), false, true);
  EXPECT_EQ(name63 + "?", shown.Text);
  background.Register(&shown);
  ExpectGolden("delete_instrument", vtest::WindowImage(&shown), 8, 0.01);
  background.Forget(&shown);
  shown.Done();
  const std::string name100(100, 'x');
  qke_dlg::CDeleteInstrumentDialog cut(name100.c_str(), false, false);
  EXPECT_EQ(std::string(80, 'x'), cut.Text);
  cut.Done();
}

}  // namespace dialogs_tests
