// The viewer in a window of its own: its menu bar, tool box, pop-up menu
// and status line, the enabling of the commands on them, the activity
// view, and the window's picture before and after the compile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "page_window_fixture.h"
#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace dv_markup::testing {
namespace {

// Every command the enabling bits govern.
const std::vector<std::uint32_t> kManaged = {cmFindNext, cmHistory,           cmBack,          cmEditSource,
                                             cmStop,     vdata::cmFilePrint, vdata::cmEditCopy, cmReload};

// Tests that open a page through the fixture and then look at the window from outside: its menus,
// tool box, status line and picture. They work on the fixture's v_ and win_, so a test calls Show
// or OpenInWindow, or sets v_ itself, before it asks for Enabled.
class Window : public PageWindowTest {
 protected:
  // The golden pictures are taken at this window size, so another rectangle here needs new golden
  // files.
  void Show(const std::string& html) { OpenInWindow(html, {0, 0, 640, 420}); }
  // The enabled managed commands, checked on all three surfaces alike.
  std::vector<std::uint32_t> Enabled() {
    // The result keeps the order of kManaged, not that of the menus, so an expected list has to
    // name its commands in that order: source, print, copy, reload.
    std::vector<std::uint32_t> on;
    for (std::uint32_t c : kManaged) {
      const bool menu = v_->MenuBar->IsEnabled(c);
      const bool popUp = v_->Menu->IsEnabled(c);
      // The print button sends its own command; the menus' print is the
      // managed one.
      const bool box = c == vdata::cmFilePrint ? menu : v_->ToolBox->IsEnabled(c);
      // A mismatch is reported and the loop goes on; the ASSERT forms return without a value and
      // cannot stand in a function that returns a vector. Where the surfaces differ, the menu
      // bar's state is the one returned.
      EXPECT_EQ(menu, popUp) << c;
      EXPECT_EQ(menu, box) << c;
      if (menu) on.push_back(c);
    }
    return on;
  }
};

// The page sets its own background and text colours, so the golden pictures do not hang on the
// viewer's defaults for these two.
const char kPage[] =
    "<HTML><HEAD><TITLE>Page</TITLE></HEAD><BODY BGCOLOR=#FFFFFF TEXT=#000000><H1>Heading</H1>"
    "<P>Plain <B>bold</B> text and <A HREF=\"other.htm\">a link</A>.</BODY></HTML>";

// One menu entry as the test lists it: a separator has no text.
struct TItem {
  const char* text;
  // Null where the entry must have an empty shortcut text.
  const char* shortcut;
  std::int32_t mnemonic;
  std::uint32_t command;
};

// Compares a menu entry by entry, in order. The ASSERTs leave this helper only, not the calling
// test; they must come first, since the loop indexes the menu by the size of the wanted list. The
// text in where tells the menus apart in a failure message.
void ExpectItems(const view::CAbstractMenu* menu, const std::vector<TItem>& want, const std::string& where) {
  ASSERT_NE(nullptr, menu) << where;
  ASSERT_EQ(want.size(), menu->Items().size()) << where;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const view::TMenuItemRec& got = menu->Items()[i];
    // For a separator only the line flag counts; the other fields of the wanted entry are not
    // compared.
    if (!want[i].text) {
      EXPECT_TRUE(got.Flags & view::misLine) << where << " " << i;
      continue;
    }
    EXPECT_EQ(want[i].text, got.Text) << where << " " << i;
    EXPECT_EQ(want[i].shortcut ? want[i].shortcut : "", got.Shortcut) << where << " " << i;
    EXPECT_EQ(want[i].mnemonic, got.Mnemonic) << where << " " << i;
    EXPECT_EQ(want[i].command, got.Command) << where << " " << i;
    EXPECT_EQ(nullptr, got.Icon) << where << " " << i;
  }
}

// Both this list and kDocument are compared twice, with the menu bar's submenu and with the pop-up
// menu's, so the two menus must offer the same entries in the same order.
const std::vector<TItem> kOptions = {{dv_markup_::sSettings3D, nullptr, 0, cmSettings},
                                     {nullptr, nullptr, 0, 0},
                                     {dv_markup_::sFontUp, nullptr, 1, cmFontUp},
                                     {dv_markup_::sFontNormal, nullptr, 0, cmFontNormal},
                                     {dv_markup_::sFontDown, nullptr, 1, cmFontDown}};
const std::vector<TItem> kDocument = {{dv_markup_::sGoBack, nullptr, 0, cmBack},
                                      {dv_markup_::sHistory3D, nullptr, 0, cmHistory},
                                      {nullptr, nullptr, 0, 0},
                                      {dv_markup_::sReload, nullptr, 1, cmReload},
                                      {dv_markup_::sStopCompiling, nullptr, 0, cmStop},
                                      {dv_markup_::sSource, nullptr, 0, cmEditSource}};

TEST_F(Window, MenuBarToolBoxAndPopUpMenuHoldTheirEntries) {
  Show(kPage);
  const view::CMenuBar* bar = v_->MenuBar;
  ASSERT_NE(nullptr, bar);
  // Five titles with submenus and, at index 5, About, which is a command of its own without a
  // submenu. The count is asserted because the lines below index up to 5.
  ASSERT_EQ(6u, bar->Items().size());
  const std::vector<std::pair<const char*, std::int32_t>> titles = {
      {vmsg_::_File, 0}, {vmsg_::_Edit, 0}, {vmsg_::_Search, 0}, {vmsg_::_Options, 1}, {dv_markup_::sDocument, 0}};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(titles[i].first, bar->Items()[i].Text);
    EXPECT_EQ(titles[i].second, bar->Items()[i].Mnemonic);
  }
  ExpectItems(bar->Items()[0].Sub.get(),
              {{vmsg_::_FileOpen, "Ctrl+O", 0, vdata::cmFileOpen},
               {vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, vdata::cmFileSaveAs},
               {nullptr, nullptr, 0, 0},
               {vmsg_::_FilePrint, "Ctrl+P", 0, vdata::cmFilePrint},
               {vmsg_::_FilePrinterSetup, nullptr, 1, vdata::cmFilePrinterSetup},
               {vmsg_::_FilePageSetup, nullptr, 10, vdata::cmFilePageSetup},
               {nullptr, nullptr, 0, 0},
               {vmsg_::_FileExit, nullptr, 0, vdata::cmFileExit}},
              "file");
  ExpectItems(bar->Items()[1].Sub.get(), {{vmsg_::_EditCopy, "Ctrl+C", 0, vdata::cmEditCopy}}, "edit");
  ExpectItems(bar->Items()[2].Sub.get(),
              {{vmsg_::_SearchFind, "Ctrl+F", 0, cmFind}, {vmsg_::_SearchAgain, "Ctrl+G", 2, cmFindNext}}, "search");
  ExpectItems(bar->Items()[3].Sub.get(), kOptions, "options");
  ExpectItems(bar->Items()[4].Sub.get(), kDocument, "document");
  EXPECT_EQ(dv_markup_::sAbout, bar->Items()[5].Text);
  EXPECT_EQ(2, bar->Items()[5].Mnemonic);
  EXPECT_EQ(cmAbout, bar->Items()[5].Command);
  EXPECT_EQ(nullptr, bar->Items()[5].Sub);
  // The accelerator of the find next item names Ctrl+G.
  EXPECT_EQ(view::ShortcutKey("Ctrl+G"), view::ShortcutKey(bar->FindItem(cmFindNext)->Shortcut.c_str()));

  // The pop-up menu: the base's entries, a separator, Options and
  // Document; the base's entries the viewer has no use for are disabled.
  const auto& items = v_->Menu->Items();
  // The size is unsigned: with fewer than three entries, size() - 3 would wrap to a huge index.
  ASSERT_GE(items.size(), 3u);
  EXPECT_TRUE(items[items.size() - 3].Flags & view::misLine);
  EXPECT_EQ(vmsg_::_Options, items[items.size() - 2].Text);
  ExpectItems(items[items.size() - 2].Sub.get(), kOptions, "pop-up options");
  EXPECT_EQ(dv_markup_::sDocument, items.back().Text);
  ExpectItems(items.back().Sub.get(), kDocument, "pop-up document");
  for (std::uint32_t c : {vdata::cmFileSave, vdata::cmEditCut, vdata::cmEditPaste, vdata::cmEditDelete})
    EXPECT_FALSE(v_->Menu->IsEnabled(c)) << c;

  // The tool box: the buttons in their order, with their tips, and the
  // activity view at its right end.
  std::vector<std::uint32_t> commands;
  std::vector<std::string> tips;
  // Children that are no tool buttons are passed over. Commands and tips grow together, so an
  // index means the same button in both: tips[5] is the tip of the sixth button, cmBack.
  for (view::CView* child : v_->ToolBox->Children())
    if (auto* b = dynamic_cast<vtool::CToolButton*>(child)) {
      commands.push_back(b->Command);
      tips.push_back(b->HelpText());
      EXPECT_NE(nullptr, b->Icon);
      EXPECT_NE(nullptr, b->GreyIcon);
    }
  EXPECT_EQ((std::vector<std::uint32_t>{vdata::cmFileOpen, vdata::cmFilePrintTool, vdata::cmEditCopy, cmFind,
                                        cmFindNext, cmBack, cmHistory, cmReload, cmStop, cmEditSource, cmFontDown,
                                        cmFontNormal, cmFontUp}),
            commands);
  EXPECT_EQ(dv_markup_::sGoBack, tips[5]);
  EXPECT_EQ(dv_markup_::sFontUp, tips.back());
  ASSERT_NE(nullptr, v_->ActivityView);
  EXPECT_EQ(v_->ToolBox, v_->ActivityView->Owner);
  const std::int32_t f = vcore::HeightOfFrame;
  const vcore::TRect box = v_->ToolBox->Rect;
  // The view keeps one frame's width from the right edge and is centred in the height inside the
  // frame. With a frame of 2 and a box of 640 by 32, x is 640 - 28 - 2 = 610 and y is 2 + (32 - 4
  // - 24) / 2 = 4.
  EXPECT_EQ(box.w - 28 - f, v_->ActivityView->Rect.x);
  EXPECT_EQ(f + (box.h - 2 * f - 24) / 2, v_->ActivityView->Rect.y);
  EXPECT_EQ(28, v_->ActivityView->Rect.w);
  EXPECT_EQ(24, v_->ActivityView->Rect.h);

  // A friend view is made once.
  EXPECT_EQ(nullptr, v_->InitFriendMenu());
  EXPECT_EQ(nullptr, v_->InitFriendToolBox());
  EXPECT_EQ(nullptr, v_->InitFriendStatusBar());
  // The refused second call has left the first menu bar in place.
  EXPECT_EQ(bar, v_->MenuBar);
}

TEST_F(Window, FriendViewsCanBeBuiltAgainAfterTheyEnded) {
  // The viewer is made here without a window, so the friend views exist only from the Init calls
  // below until DoneFriendWinViews.
  v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataView(".HTM"));
  ASSERT_NE(nullptr, v_);
  // The second round is the real check: an Init call answers null while its view exists, so it
  // succeeds again only if the first round's end has cleared the pointers.
  for (int round = 0; round < 2; ++round) {
    view::CMenuBar* bar = v_->InitFriendMenu();
    view::CView* box = v_->InitFriendToolBox();
    view::CView* status = v_->InitFriendStatusBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(bar, v_->MenuBar);
    EXPECT_EQ(box, v_->ToolBox);
    EXPECT_EQ(status, v_->StatusBar);
    // Enabled reads the menu bar and the tool box through v_, so it can be asked only between the
    // Init calls and DoneFriendWinViews.
    EXPECT_TRUE(Enabled().empty());
    v_->DoneFriendWinViews();
    EXPECT_EQ(nullptr, v_->MenuBar);
    EXPECT_EQ(nullptr, v_->ToolBox);
    EXPECT_EQ(nullptr, v_->StatusBar);
    EXPECT_EQ(nullptr, v_->ActivityView);
  }
}

TEST_F(Window, TheWindowShowsTheStatesBeforeAndAfterTheCompile) {
  Show(kPage);
  // Right after opening every managed command is off.
  EXPECT_TRUE(Enabled().empty());
  // This picture has to be taken before Settle, which carries the viewer on to its finished state.
  ExpectGolden("window_open", vtest::WindowImage(win_), 40, 0.01);
  Settle(v_);
  // The image is dropped; the call is made for the painting it does. The second Settle then lets
  // any work that the painting set off come to its end before the state is checked.
  vtest::WindowImage(win_);
  Settle(v_);
  EXPECT_EQ(dv_markup_::sDone_Dt, v_->StatusBar->Text());
  EXPECT_EQ((std::vector<std::uint32_t>{cmEditSource, vdata::cmFilePrint, cmReload}), Enabled());
  ExpectGolden("window_done", vtest::WindowImage(win_), 40, 0.01);
  // The selection highlight switches copy on and off.
  v_->EnableXOR();
  EXPECT_EQ((std::vector<std::uint32_t>{cmEditSource, vdata::cmFilePrint, vdata::cmEditCopy, cmReload}), Enabled());
  v_->DisableXOR();
  EXPECT_EQ((std::vector<std::uint32_t>{cmEditSource, vdata::cmFilePrint, cmReload}), Enabled());
}

TEST_F(Window, TheMeterCountsTheCompiledCharactersAndThenTheFormattedParagraphs) {
  std::string html = "<HTML><BODY>";
  // The text comes to 466 characters: 12 in front, 440 in the thirty paragraphs and 14 behind.
  // That is far more than the loop below reads in 40 steps of about one character.
  for (int i = 0; i < 30; ++i) html += "<P>Paragraph " + std::to_string(i);
  html += "</BODY></HTML>";
  OpenInWindow(html, {0, 0, 640, 480});
  ASSERT_NE(nullptr, v_);
  Settle(v_);
  // Must precede the reload: with one character a step the compile is slow enough to be watched.
  // The page was settled first, so the reload starts from a finished document.
  v_->SetCharsToRead(1);
  view::CEventHandler::Send(v_, vcore::evCommand, cmReload);
  ASSERT_EQ(stCompiling, v_->State);
  vcont::CBarMeter* meter = v_->StatusBar->Meter();
  EXPECT_EQ(html.size(), meter->Max());
  vcore::TEvent idle;
  std::uint32_t previous = 0;
  for (int i = 0; i < 40 && v_->State == stCompiling; ++i) {
    // Set anew for each step, since ReceiveEvent gets a pointer to the event and may change it.
    idle.Kind = vcore::evException;
    v_->ReceiveEvent(&idle);
    // One source character (or a little more at a token) a step.
    EXPECT_GT(meter->Value(), previous);
    // Steps stay below 32 characters, which leaves room for a token read in one go but not for a
    // jump to the end.
    EXPECT_LT(meter->Value(), previous + 32);
    previous = meter->Value();
  }
  // Makes sure that the loop ended by its count of 40 and not because the compile had finished
  // early.
  ASSERT_EQ(stCompiling, v_->State);
  Settle(v_);
  vtest::WindowImage(win_);
  Settle(v_);
  EXPECT_EQ(0u, meter->Value());
  // A formatting pass counts its paragraphs and ends at 0.
  v_->FormatDocument(false, v_->Rect.w - 100);
  ASSERT_EQ(stFormatting, v_->State);
  idle.Kind = vcore::evException;
  // One idle event is given before the range is read, so the maximum is checked once the pass has
  // begun its work.
  v_->ReceiveEvent(&idle);
  EXPECT_EQ(v_->ParagraphCount, meter->Max());
  Settle(v_);
  vtest::WindowImage(win_);
  Settle(v_);
  EXPECT_EQ(0u, meter->Value());
  EXPECT_EQ(dv_markup_::sDone_Dt, v_->StatusBar->Text());
}

TEST(StatusLine, PlacesItsMeterAndCountsProgress) {
  ASSERT_TRUE(view::Init_());
  dv_markupd::CHTMLStatusLine line;
  line.Init();
  EXPECT_EQ(500, line.Rect.w);
  EXPECT_EQ(20, line.Rect.h);
  const std::int32_t f = vcore::HeightOfFrame;
  ASSERT_NE(nullptr, line.Meter());
  EXPECT_EQ(line.Meter()->Owner, &line);
  // The meter takes the right 100 pixels, less the frame on each side. With a frame of 2 it lies
  // at x 202 and y 2, is 96 wide and 20 high, and so ends at 298, a frame short of the edge.
  line.NewRect({0, 0, 300, 24});
  const vcore::TRect m = line.Meter()->Rect;
  EXPECT_EQ(300 - 100 + f, m.x);
  EXPECT_EQ(f, m.y);
  EXPECT_EQ(100 - 2 * f, m.w);
  EXPECT_EQ(24 - 2 * f, m.h);
  line.SetProgressRange(3);
  // Five steps on a range of 3: the value stops at the maximum instead of running past it.
  for (int i = 0; i < 5; ++i) line.StepProgress();
  EXPECT_EQ(3u, line.Meter()->Max());
  EXPECT_EQ(3u, line.Meter()->Value());
  line.ResetProgress();
  EXPECT_EQ(0u, line.Meter()->Value());
  line.SetText("abc");
  EXPECT_EQ("abc", line.Text());
  line.Done();
  EXPECT_EQ(nullptr, line.Meter());
}

// A new text repaints the text field, the meter's part left alone; the
// text it already shows repaints nothing.
TEST(StatusLine, TheTextItShowsAlreadyRepaintsNothing) {
  ASSERT_TRUE(view::Init_());
  // Notes each repaint request and passes it on to the base, so the line behaves as usual while it
  // is watched.
  struct CCountingLine : dv_markupd::CHTMLStatusLine {
    std::vector<vcore::TRect> Invalidated;
    void InvalidateRect(const vcore::TRect& rect) override {
      Invalidated.push_back(rect);
      dv_markupd::CHTMLStatusLine::InvalidateRect(rect);
    }
  } line;
  line.Init();
  // Drops whatever Init asked for, so that the counts below belong to SetText alone.
  line.Invalidated.clear();
  line.SetText("Stahuje se");
  ASSERT_EQ(1u, line.Invalidated.size());
  EXPECT_EQ(0, line.Invalidated[0].x);
  EXPECT_EQ(line.Rect.w - dv_markupd::kMeterWidth, line.Invalidated[0].w);
  EXPECT_EQ(line.Rect.h, line.Invalidated[0].h);
  line.SetText("Stahuje se");
  EXPECT_EQ(1u, line.Invalidated.size());
  line.SetText("Hotovo");
  EXPECT_EQ(2u, line.Invalidated.size());
  line.Done();
}

TEST(ActivityView, MovesTwoFramesAStepAndRestsAtTheFirst) {
  ASSERT_TRUE(view::Init_());
  // Time stands still between the calls of At, so the time passed between two steps is exactly
  // what the test sets.
  vtest::CFixedClock clock;
  clock.At(2005, 1, 17, 9, 5, 0, 0);
  dv_markupd::CHTMLActivityView a;
  a.Init();
  EXPECT_EQ(28, a.Rect.w);
  EXPECT_EQ(24, a.Rect.h);
  // The first step needs no waiting: it moves from 0 to 2 at once. Later ones depend on the time
  // since the last move: at 89 the frame stays at 2, at 90 it goes on to 4.
  a.Animate();
  EXPECT_EQ(2u, a.Frame());
  a.Animate();  // no time has passed
  EXPECT_EQ(2u, a.Frame());
  clock.At(2005, 1, 17, 9, 5, 0, 89);
  a.Animate();
  EXPECT_EQ(2u, a.Frame());
  clock.At(2005, 1, 17, 9, 5, 0, 90);
  a.Animate();
  EXPECT_EQ(4u, a.Frame());
  // The last frame wraps to the first.
  for (int i = 0; i < 23; ++i) {
    // Each pass is a second later, well past the wait, so every call moves. From frame 4, 23 steps
    // of two add 46 and reach 50, where the count is back at 0.
    clock.At(2005, 1, 17, 9, 5, 1 + i, 0);
    a.Animate();
  }
  EXPECT_EQ(0u, a.Frame());
  // Rest shows the last frame and the first at once, without waiting.
  a.Rest();
  // Frame stands one past the picture painted last: it is 1 while Shown is 0.
  EXPECT_EQ(1u, a.Frame());
  // A repaint shows the first frame, the one painted last.
  EXPECT_EQ(0u, a.Shown());
}

}  // namespace
}  // namespace dv_markup::testing
