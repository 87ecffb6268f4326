// The environment's dialogs headless with synthetic input: the deletion
// confirmation's answers, disabled buttons, the frame's close and its
// picture; the set-path dialog's picture from the environment's library.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>

#include "golden_files.h"
#include "ide_host.h"
#include "qk_tool/set_path_window.h"
#include "views/vdata.h"
#include "texts_whole.h"
#include "qke_com/icons.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_dlg/options.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vview.h"

namespace dialogs_tests {

// Shared ground for the dialog tests: the view library, the dialogs and the icons are set up once
// per suite. AlignDialog derives from it and so runs the same set-up again as a suite of its own.
class Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_dlg::Init_();
    // The environment's icons, as the library's start loads them.
    if (qke_bmp::piAlignHL == nullptr) {
      // The set-up runs for this suite and again for the derived one, so the null test on one icon
      // pointer keeps the icons from being loaded a second time.
      qke_bmp::InitModule();
      qke_bmp::InitIcons();
    }
  }
};

// Clicks the middle of a view of a top-level window.
void ClickOn(vwin::CWindow& window, view::CView& v) {
  // The view's rectangle is taken as relative to the window's client area, so this suits only
  // direct children of the window. With a client offset of 4, 24 and a view at 10, 100 sized 80 x
  // 20, the click lands at 4 + 10 + 40 = 54 and 24 + 100 + 10 = 134.
  std::int32_t cx = 0, cy = 0;
  window.GetClientOffset(cx, cy);
  vtest::Click(&window, cx + v.Rect.x + v.Rect.w / 2, cy + v.Rect.y + v.Rect.h / 2);
}

// Runs AskDeleteInstrument while `act` works on the open dialog.
std::uint32_t Ask(view::CBackground& background, const char* name, bool next, bool all,
                  const std::function<void(qke_dlg::CDeleteInstrumentDialog&)>& act) {
  // The timer must be queued before the question is asked, because AskDeleteInstrument returns
  // only with an answer. The dialog's own event loop then fires it. Capturing by reference holds
  // because Ask's locals outlive that loop.
  QTimer::singleShot(0, [&] {
    // The open dialog is expected as the background's first child; the cast gives null if some
    // other view stands there.
    auto* d = dynamic_cast<qke_dlg::CDeleteInstrumentDialog*>(background.Children().front());
    ASSERT_NE(nullptr, d);
    act(*d);
  });
  return qke_dlg::AskDeleteInstrument(&background, 79, name, next, all);
}

// The set-path dialog shows the environment library's picture 100 (80 x
// 150) at the left of its texts, centred in 190 pixels of its height.
TEST(SetPathDialog, ShowsTheEnvironmentsPictureBesideItsTexts) {
  // The picture comes from the environment's library, so this test starts a whole host instead of
  // using the Dialogs fixture.
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  // The constant is the highest index, hence the + 1 for the array's size. The window gets a
  // writable buffer, not a literal.
  char name[qk_tool::kFileNameHigh + 1] = "missing.bmp";
  qk_tool::CSetPathWindow window;
  window.Init(host.IDE->Compiler, name);
  ASSERT_NE(nullptr, window.Picture);
  EXPECT_EQ(&window.Body, window.Picture->Owner);
  EXPECT_EQ(10, window.Picture->Rect.x);
  EXPECT_EQ(10, window.Picture->Rect.y);
  EXPECT_EQ(80, window.Picture->Rect.w);
  EXPECT_EQ(150, window.Picture->Rect.h);
  EXPECT_FALSE(window.Picture->DataEmpty());
  // The picture's own size must equal the view's 80 x 150, which shows that it is drawn unscaled.
  std::int32_t w = 0, h = 0;
  window.Picture->GetOriginalSize(w, h);
  EXPECT_EQ(80, w);
  EXPECT_EQ(150, h);
  window.Done();
  // Done must also clear the pointer, so that nobody reaches the picture through a finished
  // window.
  EXPECT_EQ(nullptr, window.Picture);
}

TEST_F(Dialogs, EachButtonOfTheDeletionQuestionGivesItsAnswer) {
  view::CBackground background;
  using D = qke_dlg::CDeleteInstrumentDialog;
  // Each case opens a fresh dialog: next and all say which of the optional buttons are enabled,
  // act does the clicking, and answer is what the call must return.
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
         // With next and all both false, the first two clicks must leave the dialog open. Had
         // either been taken, the answer would be daNext or daYesForAll instead of the daCancel
         // that the last click gives.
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
  // The 63 characters fit with the question mark added, 64 in all.
  EXPECT_EQ(name63 + "?", shown.Text);
  // The dialog is a local object, registered with the background by hand for its picture. It has
  // to be forgotten there before Done and before it goes out of scope.
  background.Register(&shown);
  ExpectGolden("delete_instrument", vtest::WindowImage(&shown), 8, 0.01);
  ide_test::ExpectTextsWhole(&shown, "deletion question");
  background.Forget(&shown);
  shown.Done();
  const std::string name100(100, 'x');
  qke_dlg::CDeleteInstrumentDialog cut(name100.c_str(), false, false);
  // Of 100 characters the first 80 remain, and the question mark is lost with the rest.
  EXPECT_EQ(std::string(80, 'x'), cut.Text);
  cut.Done();
}

}  // namespace dialogs_tests

#include "ide_host.h"
#include "qk_tool/ide_settings.h"
#include "qke_dlg/align_dialog.h"
#include "qke_lay/settings.h"

namespace dialogs_tests {

// Counts the align commands it receives.
class CAlignReceiver : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    // Other broadcasts are ignored, so the count grows only by presses of the align button that
    // really sent their command.
    if (e != nullptr && e->Kind == vcore::evBroadcast && e->Code == qke_dlg::kAlignCommand) ++commands;
  }
  int commands = 0;
};

// Fixture for the modeless align dialog. It owns the background, the receiver and the two settings
// records that the dialog works on; a test fills the records before calling Open, since the dialog
// takes its initial state from them.
class AlignDialog : public Dialogs {
 protected:
  void TearDown() override {
    // The dialog writes to the settings when it closes, so it has to be closed here, while the
    // fixture's members still exist. A test that closed it itself leaves null, and nothing is
    // sent.
    if (qke_dlg::CAlignDialog* d = qke_dlg::OpenAlignDialog()) view::CEventHandler::Send(d, vcore::evCommand, qke_dlg::kCmClose);
    for (int i = 0; i < 5; ++i) vtest::PumpOnce();
  }
  qke_dlg::CAlignDialog& Open() {
    qke_dlg::ShowAlignDialog(&background, &receiver, settings, layout);
    qke_dlg::CAlignDialog* d = qke_dlg::OpenAlignDialog();
    EXPECT_NE(nullptr, d);
    return *d;
  }
  // Clicks a control inside the dialog (through its owners).
  void Press(qke_dlg::CAlignDialog& d, view::CView& v) { ide_test::ClickInWindow(d, v); }
  view::CBackground background;
  CAlignReceiver receiver;
  qke_dlg::TAlignSettings settings;
  qke_lay::TLayoutSettings layout;
};

TEST_F(AlignDialog, WithoutAModeNoPageIsShownAndEverythingIsDisabled) {
  qke_dlg::CAlignDialog& d = Open();
  // The settings are left at their defaults, with no mode bit set; -1 stands for no page.
  EXPECT_EQ(-1, d.ShownPage());
  for (const auto& p : d.Pages) EXPECT_FALSE(p.IsVisible());
  for (auto* c : {&d.HDistance, &d.VDistance, &d.Width, &d.Depth}) EXPECT_TRUE(c->IsDisabled());
  for (auto* r : {&d.OrderAuto, &d.OrderLeftRight, &d.OrderTopDown}) EXPECT_TRUE(r->IsDisabled());
  ExpectGolden("align_none", vtest::WindowImage(&d), 8, 0.01);
  ide_test::ExpectTextsWhole(&d, "align, no mode");
}

TEST_F(AlignDialog, AGivenSpacingIsStoredAndSentOnce) {
  // Both fields are bit masks: the mode and option constants are bit numbers and have to be
  // shifted before they are stored or tested.
  settings.AlignMode = 1u << qke_dlg::amHorizontal;
  settings.AlignTo = 1u << qke_dlg::alLeft;
  qke_dlg::CAlignDialog& d = Open();
  EXPECT_EQ(qke_dlg::apHorizontal, std::uint32_t(d.ShownPage()));
  ExpectGolden("align_horizontal", vtest::WindowImage(&d), 8, 0.01);
  ide_test::ExpectTextsWhole(&d, "align, horizontal");
  qke_dlg::TAlignOption* given = d.Option(qke_dlg::alHGivenSpacing);
  ASSERT_NE(nullptr, given);
  // The start option is the left alignment, so the spacing's count box stays disabled until its
  // own button is pressed.
  EXPECT_TRUE(given->Count->IsDisabled());
  Press(d, *given->Button);
  EXPECT_TRUE(given->Button->Checked());
  EXPECT_FALSE(given->Count->IsDisabled());
  EXPECT_FALSE(d.OrderAuto.IsDisabled());
  given->Count->SetValue(12);
  Press(d, d.AlignButton);
  EXPECT_EQ(1, receiver.commands);
  EXPECT_TRUE(settings.AlignTo & (1u << qke_dlg::alHGivenSpacing));
  // The mask covers option bits 0 to 4, none of which may remain once the given spacing is chosen.
  EXPECT_EQ(0u, settings.AlignTo & 0x1Fu);
  EXPECT_EQ(12, settings.HDistance);
  EXPECT_EQ(&d, qke_dlg::OpenAlignDialog());  // it stays open
  // Disabled by the layout editor: "Zarovnat" sends nothing.
  qke_dlg::EnableAlignCommand(false);
  Press(d, d.AlignButton);
  EXPECT_EQ(1, receiver.commands);
}

TEST_F(AlignDialog, SizesToTheGridDeselectAGivenWidth) {
  settings.AlignMode = 1u << qke_dlg::amSizes;
  settings.AlignTo = 1u << qke_dlg::alGivenWidth;
  settings.Width = 40;
  qke_dlg::CAlignDialog& d = Open();
  EXPECT_EQ(qke_dlg::apSizes, std::uint32_t(d.ShownPage()));
  ExpectGolden("align_sizes", vtest::WindowImage(&d), 8, 0.01);
  ide_test::ExpectTextsWhole(&d, "align, sizes");
  EXPECT_FALSE(d.Width.IsDisabled());
  Press(d, d.SizesToGrid);
  // The grid option and a given width exclude each other: checking the grid clears the width's
  // button and disables its box. The settings follow when the align button is pressed.
  EXPECT_FALSE(d.Option(qke_dlg::alGivenWidth)->Button->Checked());
  EXPECT_TRUE(d.Width.IsDisabled());
  Press(d, d.AlignButton);
  EXPECT_EQ(0u, settings.AlignTo & (1u << qke_dlg::alGivenWidth));
  EXPECT_TRUE(settings.AlignTo & (1u << qke_dlg::alSizesToGrid));
  // The vertical page by its mode radio.
  Press(d, d.Mode[qke_dlg::apVertical]);
  EXPECT_EQ(qke_dlg::apVertical, std::uint32_t(d.ShownPage()));
  // The order controls' area must now belong to the page being shown.
  EXPECT_EQ(&d.Pages[qke_dlg::apVertical], d.OrderArea.Owner);
  ExpectGolden("align_vertical", vtest::WindowImage(&d), 8, 0.01);
  ide_test::ExpectTextsWhole(&d, "align, vertical");
}

TEST_F(AlignDialog, OptionsEnableTheirCountBoxesAndTheOrder) {
  layout.ScreenWidth = 800;
  layout.ScreenDepth = 600;
  settings.AlignMode = 1u << qke_dlg::amHorizontal;
  settings.AlignTo = (1u << qke_dlg::alHGivenSpacing) | (1u << qke_dlg::alLeftToRight);
  settings.HDistance = 7;
  qke_dlg::CAlignDialog& d = Open();
  // The limits come from the layout's screen size. At 800 x 600 a horizontal distance runs from
  // -800 to 800, as negative spacing is allowed, while a width starts at 1.
  EXPECT_EQ(-800, d.HDistance.Min);
  EXPECT_EQ(800, d.HDistance.Max);
  EXPECT_EQ(-600, d.VDistance.Min);
  EXPECT_EQ(1, d.Width.Min);
  EXPECT_EQ(600, d.Depth.Max);
  EXPECT_FALSE(d.HDistance.IsDisabled());
  EXPECT_TRUE(d.OrderLeftRight.Checked());
  EXPECT_FALSE(d.OrderLeftRight.IsDisabled());
  // An automatic spread: both spacing boxes off, the order on.
  Press(d, *d.Option(qke_dlg::alHByFrame)->Button);
  EXPECT_TRUE(d.HDistance.IsDisabled());
  EXPECT_TRUE(d.VDistance.IsDisabled());
  EXPECT_FALSE(d.OrderAuto.IsDisabled());
  // A plain alignment: the spacing box and the order off.
  Press(d, *d.Option(qke_dlg::alHCenter)->Button);
  EXPECT_TRUE(d.HDistance.IsDisabled());
  EXPECT_TRUE(d.OrderAuto.IsDisabled());
  // The sizes page: a given height enables its box and unchecks the grid.
  Press(d, d.Mode[qke_dlg::apSizes]);
  ASSERT_EQ(qke_dlg::apSizes, std::uint32_t(d.ShownPage()));
  Press(d, d.SizesToGrid);
  EXPECT_TRUE(d.SizesToGrid.Checked());
  Press(d, *d.Option(qke_dlg::alGivenDepth)->Button);
  EXPECT_FALSE(d.Depth.IsDisabled());
  EXPECT_FALSE(d.SizesToGrid.Checked());
  Press(d, *d.Option(qke_dlg::alWidest)->Button);
  // Pressing the widest option disables both size boxes, though the given height stays chosen, as
  // its bit in the settings below shows.
  EXPECT_TRUE(d.Width.IsDisabled());
  EXPECT_TRUE(d.Depth.IsDisabled());
  Press(d, d.CloseButton);
  EXPECT_EQ(1u << qke_dlg::amSizes, settings.AlignMode);
  // Closing stores the choices without the align button. The horizontal page's last choice and the
  // order survive beside the width and height options, even though the order was disabled; the
  // replaced spacing options and the unchecked grid leave no bit.
  const std::uint32_t want = (1u << qke_dlg::alHCenter) | (1u << qke_dlg::alLeftToRight) |
                             (1u << qke_dlg::alWidest) | (1u << qke_dlg::alGivenDepth);
  EXPECT_EQ(want, settings.AlignTo);
}

TEST_F(AlignDialog, OneDialogAtMostPlacedInTheWorkAreaAndItsPlaceKeptOnClose) {
  // This lies far beyond the work area, so the dialog must be pulled back until its right edge
  // meets the area's. In an area from 0 to 1920, a dialog 300 wide would stand at 1620. The
  // vertical place already fits and is kept.
  settings.X = 100000;
  settings.Y = 20;
  qke_dlg::CAlignDialog& d = Open();
  std::int32_t wx = 0, wy = 0, ww = 0, wh = 0;
  vgr::GetWorkArea(wx, wy, ww, wh);
  EXPECT_EQ(wx + ww, d.Rect.x + d.Rect.w);
  EXPECT_EQ(20, d.Rect.y);
  // A second call while the dialog is open must bring back the same object, still the background's
  // first child, and not create another.
  qke_dlg::ShowAlignDialog(&background, &receiver, settings, layout);
  EXPECT_EQ(&d, qke_dlg::OpenAlignDialog());
  int dialogs = 0;
  for (view::CView* v : background.Children()) dialogs += dynamic_cast<qke_dlg::CAlignDialog*>(v) != nullptr;
  EXPECT_EQ(1, dialogs);
  EXPECT_EQ(&d, background.Children().front());
  // Stay on top, moved, closed: the record keeps both.
  view::CEventHandler::Send(&d, vcore::evCommand, vcore::cmStayOnTop);
  // Only the position changes; the size is passed on as it was.
  d.NewRect(vcore::TRect{30, 40, d.Rect.w, d.Rect.h});
  Press(d, d.CloseButton);
  EXPECT_EQ(nullptr, qke_dlg::OpenAlignDialog());
  EXPECT_EQ(1, settings.StayOnTop);
  EXPECT_EQ(30, settings.X);
  EXPECT_EQ(40, settings.Y);
  // The settings written afterwards hold them.
  ide_test::PrivateEnvironment();
  qk_tool::CIDERegistryScanner store;
  ASSERT_TRUE(store.Init());
  qke_lay::WriteSettings(&store, layout, settings);
  // The number before a section or key name equals the name's length: 13 here, 7 for "align x" and
  // 17 for "align stay on top". Whoever renames one has to change both.
  ASSERT_TRUE(store.SetSection(13, "layout editor"));
  std::int32_t x = 0, y = 0;
  bool onTop = false;
  EXPECT_TRUE(store.IGetKeyInt(7, "align x", x));
  EXPECT_TRUE(store.IGetKeyInt(7, "align y", y));
  EXPECT_TRUE(store.IGetKeyBool(17, "align stay on top", onTop));
  EXPECT_EQ(30, x);
  EXPECT_EQ(40, y);
  EXPECT_TRUE(onTop);
  store.Done();
  // Reopened: where it was, above the others again.
  qke_dlg::CAlignDialog& again = Open();
  // The place comes from the same settings record that the first dialog filled on closing, not
  // from the store. TearDown closes this second dialog.
  EXPECT_EQ(30, again.Rect.x);
  EXPECT_TRUE(again.Options & view::ofStayOnTop);
}

}  // namespace dialogs_tests
