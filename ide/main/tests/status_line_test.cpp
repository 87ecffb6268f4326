// The visual editor's status line: its height with and without the two
// optional lines, the picture of the window's line with both of them, the
// coordinate text, the guide-line display and its restoring, and the count
// boxes' commands reaching the visual editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qke_com/commands.h"
#include "qke_com/status_line.h"
#include "qke_dlg/preferences.h"
#include "qke_main/main_ide.h"
#include "views/vcont.h"
#include "views/vtab.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;

// Records the commands it receives.
class CRecorder : public view::CEventHandler {
 public:
  // Each entry is the kind and then the code, the order in which the expected list is written.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Events;
  // The numbers are copied out because the event belongs to the sender and may be gone when the
  // test compares.
  void ReceiveEvent(vcore::TEvent* event) override { Events.emplace_back(event->Kind, event->Code); }
};

vcom::CRect Rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  vcom::CRect r;
  r.Init(x, y, w, h);
  return r;
}

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Start("/I")) << host.Error; }
  // The view is freed here and not in a destructor, so that it goes while the host is still up.
  void TearDown() override {
    if (view_ != nullptr) {
      view_->Done();
      delete view_;
    }
  }
  // Call this once per test: a second call would replace view_ and the first view would never be
  // freed. The options are kept in a member because the status holds a pointer to them, and they
  // are set before Init, which lays the view out by them.
  qke_com::CEditorStatusView& View(DWORD options) {
    options_ = options;
    status.Options = &options_;
    view_ = new qke_com::CEditorStatusView;
    view_->Init(vcore::TRect{0, 0, 900, 10}, &status);
    return *view_;
  }
  // Needs the view, so View has to be called first.
  std::int32_t FontHeight() { return vgr::GetTextD(view_->GetPGContext(view::gckStatus)->Font); }

  ide_test::CIDEHost host;
  qke_com::TEditorStatus status;

 private:
  DWORD options_ = 0;
  qke_com::CEditorStatusView* view_ = nullptr;
};

TEST_F(StatusLine, ItsHeightFollowsTheOptionalLines) {
  qke_com::CEditorStatusView& v = View(0);
  const std::int32_t fh = FontHeight();
  // The control row is at least 20 high, with 2 above and 2 below. A font 16 high gives 20 + 4 =
  // 24, one 25 high gives 29. The height of 10 passed to Init plays no part.
  EXPECT_EQ(std::max(fh, 20) + 4, v.Rect.h);
  // Any other height asked for keeps the computed one.
  v.NewRect(vcore::TRect{0, 0, 600, 200});
  EXPECT_EQ(std::max(fh, 20) + 4, v.Rect.h);
  EXPECT_EQ(600, v.Rect.w);
  // The count boxes start disabled with the range 1 to 1.
  EXPECT_TRUE(v.XBox->IsDisabled() && v.YBox->IsDisabled() && v.XLabel->IsDisabled());
  EXPECT_EQ(1, v.XBox->Min);
  EXPECT_EQ(1, v.XBox->Max);
  EXPECT_EQ(55, v.XBox->Rect.w);
  // From left to right the order is X label, X box, Y label.
  EXPECT_LT(v.XLabel->Rect.x, v.XBox->Rect.x);
  EXPECT_LT(v.XBox->Rect.x, v.YLabel->Rect.x);
}

TEST_F(StatusLine, BothLinesAddAFontHeightAndAGapEach) {
  qke_com::CEditorStatusView& v = View(qke_com::kStatusHelpLine | qke_com::kStatusRemarkLine);
  const std::int32_t fh = FontHeight();
  // With a font 16 high each text line adds 16 + 2 = 18, so the height is 2 + 36 + 20 + 2 = 60,
  // against 24 without the two lines.
  EXPECT_EQ(2 + 2 * (fh + 2) + std::max(fh, 20) + 2, v.Rect.h);
}

TEST_F(StatusLine, TheWindowsLineWithBothTextLinesCutsALongHelpAndNamesTheMissingRemark) {
  qke_main::CmainIDE* ide = host.IDE;
  ide->SwitchEditor(qke_com::pgVisual, true);
  host.Settle();
  // Both lines must be off at first, since a click on a check box that is already set would switch
  // its line off.
  ASSERT_EQ(0u, ide->EditorOptions & (qke_com::kStatusHelpLine | qke_com::kStatusRemarkLine));
  // Both lines switched on in the preferences, through the window's
  // command: the window lays its bars and pages out again.
  using Box = vtab::CTabDialogBox;
  // A failed assertion here leaves just this lambda, so the remaining steps still run and the OK
  // step can close the dialog.
  const auto press = [](Box& b, vcont::CCheckBox* box) { ASSERT_TRUE(box != nullptr && vtest::ClickOn(b, *box)); };
  const auto tab = [](Box& b) { return static_cast<qke_dlg::CPreferencesTab*>(b.Tab); };
  // The first function opens the preferences, and the steps then act on the open dialog. The last
  // one presses OK, after which the new options can be read from the window.
  vtest::RunWithSteps<Box>(
      [&] {
        vcore::TEvent e;
        e.Kind = qke_com::ekWindowCommand;
        e.Code = qke_com::cmPreferencesPage;
        e.Info = DWORD(qke_dlg::ppSystem);
        e.Target = ide;
        ide->ReceiveEvent(&e);
      },
      {[&](Box& b) { press(b, tab(b)->ShowBubble); }, [&](Box& b) { press(b, tab(b)->ShowRemark); },
       [](Box& b) { vtest::ClickOn(b, b.OK); }},
      ide->Owner);
  host.Settle();
  ASSERT_EQ(qke_com::kStatusHelpLine | qke_com::kStatusRemarkLine,
            ide->EditorOptions & (qke_com::kStatusHelpLine | qke_com::kStatusRemarkLine));
  qke_com::CEditorStatusView& line = *ide->StatusLine;
  ASSERT_EQ(static_cast<view::CView*>(&line), ide->StatusBar);
  // The line lies inside the window, under the pages.
  std::int32_t cw = 0, ch = 0;
  ide->GetClientSize(cw, ch);
  // The line's lower edge is the bottom of the client area, and its upper edge is where the tabs
  // end, so there is neither a gap nor an overlap.
  EXPECT_EQ(ch, line.Rect.y + line.Rect.h);
  EXPECT_EQ(line.Rect.y, ide->Tabs.Rect.y + ide->Tabs.Rect.h);
  const std::int32_t fh = vgr::GetTextD(line.GetPGContext(view::gckStatus)->Font);
  EXPECT_EQ(2 + 2 * (fh + 2) + std::max(fh, 20) + 2, line.Rect.h);
  // A help text far wider than the line, no remark.
  std::string help;
  // The sentence is repeated until the text is at least twice as wide as the line, so it has to be
  // cut whatever the font or the window width.
  while (vgr::GetTextW2(line.GetPGContext(view::gckStatus)->Font, DWORD(help.size()), help.c_str()) < 2 * line.Rect.w)
    help += "Ručička ukazuje hladinu v nádrži, pod dolní mezí zčervená. "_cz;
  // The status holds a pointer into this string, so the string must not change from here until the
  // pointer is cleared at the end of the test.
  ide->EditorStatus.Help = help.c_str();
  ide->EditorStatus.HelpLength = DWORD(help.size());
  ide->EditorStatus.Remark = nullptr;
  ide->EditorStatus.RemarkLength = 0;
  // The texts were written straight into the status, so the line has to be told that both need
  // painting again.
  line.InvalidateTextLines(true, true);
  ide->SetStatusInstrument(2);
  const vcom::CRect r = Rect(10, 20, 100, 50);
  ide->ShowStatusRects(&r, nullptr, true);
  host.Settle();
  std::int32_t x = 0, y = 0;
  // The picture is of the whole window, so the line's place in it is needed to cut the line out.
  ASSERT_TRUE(line.PosInTop(x, y));
  const QImage picture = host.Picture().copy(x, y, line.Rect.w, line.Rect.h);
  ExpectGolden("status_line_both_lines", picture, 8, 0.01);
  // The window outlives the local string, and a later repaint would read freed text if the pointer
  // stayed.
  ide->EditorStatus.Help = nullptr;
  ide->EditorStatus.HelpLength = 0;
}

// A second rectangle is joined to the first value by value with a colon, as in "x=-5:1". A count
// of 0 gives an empty text when it was given, but is shown as "(0)" when it was not. An empty
// first rectangle also gives an empty text.
TEST_F(StatusLine, TheCoordinateTextStatesCountPositionAndSize) {
  struct TCase {
    DWORD Count;
    bool CountGiven;
    vcom::CRect First, Second;
    const char* Text;
  } cases[] = {
      {2, true, Rect(10, 20, 100, 50), vcom::CRect(), "(2) x=10, y=20, w=100, d=50"},
      {3, true, Rect(-5, 7, 10, 20), Rect(1, 2, 3, 4), "(3) x=-5:1, y=7:2, w=10:3, d=20:4"},
      {0, true, Rect(10, 20, 100, 50), vcom::CRect(), ""},
      {0, false, Rect(10, 20, 100, 50), vcom::CRect(), "(0) x=10, y=20, w=100, d=50"},
      {2, true, vcom::CRect(), vcom::CRect(), ""},
  };
  for (const TCase& c : cases) {
    qke_com::TEditorStatus s;
    s.Count = c.Count;
    s.First = c.First;
    s.Second = c.Second;
    // One place more than the highest length, for the terminator.
    char text[qke_com::kCoordinatesHigh + 1];
    qke_com::FormatCoordinates(s, c.CountGiven, text);
    EXPECT_STREQ(c.Text, text);
  }
}

TEST_F(StatusLine, AGuideLineReplacesTheRectanglesUntilTheyAreRestored) {
  qke_com::CEditorStatusView& v = View(0);
  const vcom::CRect r = Rect(10, 20, 100, 50);
  const DWORD two = 2;
  // The count is passed by address, so a count of 0 can be told from no count at all.
  v.ShowRects(&r, nullptr, &two, false);
  EXPECT_STREQ("(2) x=10, y=20, w=100, d=50", status.Coordinates);
  // Restoring without a guide line changes nothing.
  std::strcpy(status.Coordinates, "kept");
  v.RestoreRects();
  EXPECT_STREQ("kept", status.Coordinates);
  // True stands for a horizontal line, shown by its y, and false for a vertical one, shown by its
  // x. The position may be negative.
  v.ShowGuideLine(120, true);
  EXPECT_STREQ("y = [120]", status.Coordinates);
  v.ShowGuideLine(-3, false);
  EXPECT_STREQ("x = [-3]", status.Coordinates);
  // The text is built anew from the rectangles and count last shown. It is not the text that stood
  // there before the guide line, which was "kept".
  v.RestoreRects();
  EXPECT_STREQ("(2) x=10, y=20, w=100, d=50", status.Coordinates);
  // A given count of 0 empties the text even though a rectangle is passed with it.
  const DWORD none = 0;
  v.ShowRects(&r, nullptr, &none, false);
  EXPECT_STREQ("", status.Coordinates);
}

TEST_F(StatusLine, TheCountBoxesReachTheVisualEditorAs3082And3083) {
  qke_com::CEditorStatusView& v = View(0);
  CRecorder editor;
  v.Editor = &editor;
  // Stepping up, stepping down and typing each send the same command, so these three events give
  // the first three entries of the expected list.
  for (std::uint32_t code : {vcont::ncStepUp, vcont::ncStepDown, vcont::ncTextChanged}) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Data = v.XBox;
    v.ReceiveEvent(&e);
  }
  vcore::TEvent y;
  y.Kind = vcore::evCommand;
  y.Code = vcont::ncStepUp;
  y.Data = v.YBox;
  v.ReceiveEvent(&y);
  // Another code, or another control, sends nothing.
  vcore::TEvent other = y;
  // The copy still names the Y box, so the code alone is what makes the view ignore it.
  other.Code = vcont::ncCheckChanged;
  v.ReceiveEvent(&other);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {qke_com::ekPageCommand, qke_com::cmDataViewX},
      {qke_com::ekPageCommand, qke_com::cmDataViewX},
      {qke_com::ekPageCommand, qke_com::cmDataViewX},
      {qke_com::ekPageCommand, qke_com::cmDataViewY}};
  // Comparing the whole list checks the order as well, and that the fifth event added nothing to
  // the four entries.
  EXPECT_EQ(want, editor.Events);
}

}  // namespace
