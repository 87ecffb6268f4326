// Count boxes, value bars, bar meters, colour boxes, text boxes, toggle and
// icon buttons: their values, limits and notifications.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/view.h"

using namespace qk::literals;
using control_fixtures::Host;
using control_fixtures::NotifySink;
using control_fixtures::ScriptFile;
using vcore::TRect;

namespace widgets_tests {

// Every test here builds controls on a running view layer, so it is brought up once for the suite,
// before the first test.
class Widgets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Widgets, AnIntegerCountBoxStepsWithinItsLimitsAndReportsEachStep) {
  Host h;
  vcont::CIntegerCountBox box;
  box.Init(TRect{10, 10, 80, 20}, 8, 0, 10, 3);
  NotifySink sink;
  box.Receiver = &sink;
  h.body.Register(&box);
  EXPECT_EQ("8", box.Text());
  box.Select();
  h.Key(vcore::VK_UP);  // 8 + 3 stops at 10
  EXPECT_EQ(10, box.GetValue());
  EXPECT_EQ("10", box.Text());
  // TRect holds left, top, width and height, and Click takes a place within the control: 77, 17 in
  // a box 80 wide and 20 high hits the lower half at the right edge.
  h.Click(box, 80 - 3, 20 - 3);  // the lower arrow
  EXPECT_EQ(7, box.GetValue());
  h.Click(box, 80 - 3, 2);  // the upper arrow
  EXPECT_EQ(10, box.GetValue());
  // The first step is cut from 11 to 10 and still counts as a step. The text a step rewrites adds
  // no code of its own.
  const std::vector<std::uint32_t> want = {vcont::ncStepUp, vcont::ncStepDown, vcont::ncStepUp};
  EXPECT_EQ(want, sink.Codes());
  // A typed text out of range is invalid and the value stays the last valid one.
  h.Key(vcore::VK_BACK, 0x08);
  // Two deletions empty the "10", so the typing that follows stands alone as "-4".
  h.Key(vcore::VK_BACK, 0x08);
  h.Type("-4");
  EXPECT_EQ("-4", box.Text());
  EXPECT_FALSE(box.ValidateText());
  EXPECT_EQ(10, box.GetValue());
  // The step starts from the kept value, 10 - 3 = 7; counted from the invalid -4 it would stop at
  // the lower limit 0.
  h.Key(vcore::VK_DOWN);
  EXPECT_EQ(7, box.GetValue());
}

TEST_F(Widgets, CountBoxTextsAreReadWholeAsNumbers) {
  struct Case {
    const char* text;
    bool integerValid;
    bool realValid;
  } cases[] = {
      {"12", true, true},     {"1.5e1", false, true}, {"-3", true, true},   {"", false, false},
      {"12abc", false, false}, {"1e400", false, false}, {"200", false, false}, {" 5", true, true},
      {"nan", false, false},
  };
  // Both boxes share the range -100 to 100. "1.5e1" is 15, yet no integer text; "200" reads well
  // but lies outside; "1e400" overflows a double; "12abc" has a rest left over. "nan" needs
  // refusing on its own account, since it compares as neither below the minimum nor above the
  // maximum.
  for (const Case& c : cases) {
    vcont::CIntegerCountBox i;
    i.Init(TRect{0, 0, 60, 20}, 0, -100, 100);
    i.SetText(c.text);
    EXPECT_EQ(c.integerValid, i.ValidateText()) << c.text;
    vcont::CRealCountBox r;
    r.Init(TRect{0, 0, 60, 20}, 0, -100, 100, 0.5, 2);
    r.SetText(c.text);
    EXPECT_EQ(c.realValid, r.ValidateText()) << c.text;
  }
  vcont::CRealCountBox r;
  r.Init(TRect{0, 0, 60, 20}, 99.8, -100, 100, 0.5, 2);
  EXPECT_EQ("99.80", r.Text());
  // 99.8 + 0.5 would be 100.3, so the step stops at the maximum and the text keeps its two
  // decimals.
  r.StepUp();
  EXPECT_EQ("100.00", r.Text());
  r.SetText("1.25");
  // A valid text set from outside becomes the base of the step: 1.25 - 0.5 = 0.75, with nothing
  // left of the earlier 100.
  r.StepDown();
  EXPECT_DOUBLE_EQ(0.75, r.GetValue());
}

TEST_F(Widgets, ACountBoxMaskLimitsWhatIsTypedAtEachPlace) {
  Host h;
  struct Case {
    const char* mask;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"$$####", "a1B2c3d4e5", "aB2345"},  // letters first, then digits
      {"##", "-12", "-1"},
      {"!!!!!!!", "1.5e-3xyz", "1.5e-3x"},
      {"#:#", "1:2", "1:2"},
      {"#:#", "12", "1"},
      {"", "abc", "abc"},
  };
  // A refused character uses up no place: in "$$####" the 1 after a is dropped and B still takes
  // the second letter place. "#" takes a minus as well as digits, a colon in the mask must be
  // typed itself, and typing past the mask's end is dropped. An empty mask limits nothing.
  for (const Case& c : cases) {
    vcont::CCountBox box;
    box.Init(TRect{10, 10, 100, 20}, 80, "");
    box.SetMask(c.mask);
    h.body.Register(&box);
    box.Select();
    h.Type(c.typed);
    EXPECT_EQ(c.kept, box.Text()) << c.mask;
    // The box ends with this pass while the host lives on, so the body must let go of it first.
    h.body.Forget(&box);
  }
}

TEST_F(Widgets, AValueBarFollowsPressesDragsAndKeysWithinItsRange) {
  Host h;
  struct Case {
    bool vertical;
    std::int32_t first, last;
  } cases[] = {{false, 0, 100}, {true, 0, 100}, {false, 50, -50}};
  // The third case runs downwards, from 50 to -50, so each limit and step below has to follow the
  // direction of the range and not assume first is the smaller.
  for (const Case& c : cases) {
    vcont::CValueBar bar;
    const TRect r = c.vertical ? TRect{10, 10, 20, 110} : TRect{10, 10, 110, 20};
    bar.Init(r, c.first, c.last, c.vertical);
    NotifySink sink;
    bar.Receiver = &sink;
    h.body.Register(&bar);
    // The far end of the track (right, or top when vertical) is last.
    if (c.vertical) h.Click(bar, 10, 2);
    else h.Click(bar, 108, 10);
    EXPECT_EQ(c.last, bar.Value());
    // The middle is half way.
    if (c.vertical) h.Click(bar, 10, 55);
    else h.Click(bar, 55, 10);
    EXPECT_EQ((c.first + c.last) / 2, bar.Value());
    h.Key(vcore::VK_HOME);
    EXPECT_EQ(c.first, bar.Value());
    h.Key(vcore::VK_HOME);  // no move, no notification
    h.Key(c.vertical ? vcore::VK_UP : vcore::VK_RIGHT);
    // One key step goes towards last: 0 becomes 1, but 50 becomes 49.
    EXPECT_EQ(c.first + (c.last >= c.first ? 1 : -1), bar.Value());
    // A drag from the middle beyond the far end ends at last.
    std::int32_t x0 = c.vertical ? 10 : 55, y0 = c.vertical ? 55 : 10;
    std::int32_t x1 = c.vertical ? 10 : 200, y1 = c.vertical ? -90 : 10;
    // The mouse calls below go to the window, so both points are first turned from the bar's
    // coordinates into the window's, in place.
    h.At(bar, x0, y0);
    h.At(bar, x1, y1);
    vtest::MousePress(&h.win, x0, y0);
    vtest::MouseMove(&h.win, x1, y1, vcore::mbLeft);
    EXPECT_EQ(c.last, bar.Value());
    vtest::MouseRelease(&h.win, x1, y1);
    // Presses and keys report a move, the drag its tracking.
    const std::uint32_t moved = c.vertical ? vcont::ncVBarMoved : vcont::ncHBarMoved;
    const std::uint32_t tracked = c.vertical ? vcont::ncVBarTracked : vcont::ncHBarTracked;
    // Far end, middle, first Home, arrow key and the press that opens the drag make five moves;
    // the drag itself is the sixth, at index 5. The second Home and the release add nothing.
    ASSERT_EQ(6u, sink.seen.size());
    for (std::size_t i = 0; i < sink.seen.size(); ++i)
      EXPECT_EQ(i == 5 ? tracked : moved, sink.seen[i].first) << i;
    bar.SetValue(c.last + (c.last >= c.first ? 1000 : -1000));
    EXPECT_EQ(c.last, bar.Value());
    h.body.Forget(&bar);
  }
}

TEST_F(Widgets, ABarMeterFillsItsShareAndKeepsItsValueWithinTheMaximum) {
  vcont::CBarMeter bar;
  bar.Init(TRect{0, 0, 104, 20}, 200);
  bar.SetValue(50);
  // The full bar is 100 wide, 4 less than the control, so 50 of 200 fills 25.
  EXPECT_EQ(25, bar.FilledWidth());
  bar.SetValue(500);
  EXPECT_EQ(200u, bar.Value());
  EXPECT_EQ(100, bar.FilledWidth());
  // Lowering the maximum pulls the value down with it, from 200 to 100.
  bar.SetMax(100);
  EXPECT_EQ(100u, bar.Value());
  // With a maximum of zero there is no share to work out, and the bar stays empty.
  bar.SetMax(0);
  EXPECT_EQ(0, bar.FilledWidth());
}

TEST_F(Widgets, AColourBoxTakesTheScriptedColourAndKeepsItsOwnOnCancel) {
  Host h;
  ScriptFile script("#102030\ncancel\n");
  vcolor::CColorBox box;
  box.Init(TRect{10, 10, 40, 20}, vgr::MakeRGB(1, 2, 3));
  NotifySink sink;
  box.Receiver = &sink;
  h.body.Register(&box);
  h.Click(box, 5, 5);
  EXPECT_EQ(vgr::MakeRGB(0x10, 0x20, 0x30), box.Color());
  // Each click takes the next line of the script, so this one meets the cancel: the colour from
  // the first click stays and no second notification is sent.
  h.Click(box, 5, 5);
  EXPECT_EQ(vgr::MakeRGB(0x10, 0x20, 0x30), box.Color());
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcont::ncColorChosen, sink.seen[0].first);
  EXPECT_EQ(&box, sink.seen[0].second);
}

TEST_F(Widgets, ATextBoxBreaksLinesWhereAnEditBoxConfirms) {
  Host h;
  vcont::CTextBox text;
  text.Init(TRect{10, 10, 150, 60}, 20, "");
  vcont::CEditBox edit;
  edit.Init(TRect{10, 80, 150, 20}, 20, "");
  NotifySink sink;
  text.Receiver = &sink;
  edit.Receiver = &sink;
  h.body.Register(&text);
  h.body.Register(&edit);
  text.Select();
  h.Type("ab");
  // The key comes with a carriage return, but the text box stores a line feed.
  h.Key(vcore::VK_RETURN, '\r');
  h.Type("c");
  EXPECT_EQ("ab\nc", text.Text());
  edit.Select();
  h.Type("x");
  h.Key(vcore::VK_RETURN, '\r');
  EXPECT_EQ("x", edit.Text());
  EXPECT_EQ(6u, sink.seen.size());  // four changes of the text box, one change and the Enter of the edit box
}

TEST_F(Widgets, ToggleAndIconButtonsReportAsButtonsDo) {
  Host h;
  vcont::CToggleButton toggle;
  toggle.Init(TRect{10, 10, 80, 22}, "Vkládání"_cz);
  vcont::CIconButton icon;
  vgr::TIcon gauge = vgr::InitResIconNum(nullptr, 1001);
  icon.Init(TRect{100, 10, 60, 22}, gauge, nullptr, "Start", 1234);
  NotifySink sink;
  toggle.Receiver = &sink;
  h.body.Register(&toggle);
  h.body.Register(&icon);
  h.Click(toggle, 5, 5);
  EXPECT_TRUE(toggle.Checked());
  h.Click(toggle, 5, 5);
  EXPECT_FALSE(toggle.Checked());
  // Switching on and switching off send the same code, so a receiver has to ask Checked for the
  // state.
  EXPECT_EQ((std::vector<std::uint32_t>{vcont::ncCheckChanged, vcont::ncCheckChanged}), sink.Codes());

  // The icon button sends its command as a button (kind 0x2000) to the window.
  struct Catcher : view::CView {
    void ReceiveEvent(vcore::TEvent* e) override {
      if (e->Kind == vcore::evBroadcast) got.push_back(e->Code);
      view::CView::ReceiveEvent(e);
    }
    std::vector<std::uint32_t> got;
  } catcher;
  catcher.Init(TRect{0, 0, 1, 1});
  // Registered only after the toggle's clicks, the catcher can record nothing but what the icon
  // button sends.
  h.body.Register(&catcher);
  h.Click(icon, 5, 5);
  EXPECT_EQ(std::vector<std::uint32_t>{1234}, catcher.got);
  h.body.Forget(&catcher);
  vgr::DoneIcon(gauge);
}

}  // namespace widgets_tests
