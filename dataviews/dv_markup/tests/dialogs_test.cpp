// The viewer's dialogs in its data window, answered from a timer inside
// their modal runs: find (224) with its options, settings (1109) with the
// colour box, history (1110) with "Jdi na ..." and a double click; the
// about box (1113) and the source's own text window (1102).
#include <gtest/gtest.h>


#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_markup/dialogs.h"
#include "dv_markup/texts.h"
#include "dv_note/textview.h"
#include "page_window_fixture.h"
#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "views/vmsg.h"
#include "views/vtest.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace dv_markup::testing {
namespace {

// The fixture for the dialog tests. A test calls Show to put a page in the window, then Run to
// send the command that opens a dialog and to act on it from inside; v_ and win_ come from the
// base fixture and are shared by all the helpers.
class Dialogs : public PageWindowTest {
 protected:
  // Script sets the variable for the whole process, so it is cleared here, even when an assertion
  // ended the test early. Otherwise the answers of one test would still be in force in the next.
  void TearDown() override {
    unsetenv("QK_DIALOG_ANSWERS");
    PageWindowTest::TearDown();
  }
  void Show(const std::string& html, vcore::TRect rect = {0, 0, 640, 420}) {
    ShowInWindow(html, rect);
    if (v_) v_->Select();
  }
  // Sends the command while the steps run one by one from a timer, each
  // on the dialog of its type that is open.
  template <class Box>
  void Run(std::uint32_t command, std::vector<std::function<void(Box&)>> steps) {
    // Read before steps is moved into the call below; afterwards the vector no longer tells how
    // many steps were asked for.
    const std::size_t count = steps.size();
    // Send comes back only when the modal dialog has ended, so the last step has to close it, by
    // OK, Cancel, a choice or a command.
    const std::size_t ran = vtest::RunWithSteps<Box>(
        [&] { view::CEventHandler::Send(v_, vcore::evCommand, command); }, std::move(steps));
    EXPECT_EQ(ran, count) << "the dialog ended before its steps";
    EXPECT_EQ(nullptr, Open<Box>()) << "the dialog is still open";
  }
  template <class Box>
  static Box* Open() { return vtest::OpenWindow<Box>(); }
  // Clicks dx, dy inside the corner of v, in the coordinates of top: a button at 30, 50 is hit at
  // 34, 54. The view has to be laid out already and be larger than the offset. A failed ASSERT
  // leaves only this helper, not the step that called it.
  static void ClickOn(view::CView& top, view::CView& v, std::int32_t dx = 4, std::int32_t dy = 4) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(v.PosInTop(x, y));
    vtest::Click(&top, x + dx, y + dy);
  }
  // Sends a press and a release for each character, with the upper case letter as key code and the
  // character itself as text: 'z' goes as code 'Z' with character 'z'. The keys go to the dialog,
  // not to a field, so they land in whichever control has the focus.
  static void Type(view::CView& top, const char* text) {
    for (const char* c = text; *c; ++c) {
      const auto ch = static_cast<std::uint8_t>(*c);
      vtest::KeyPress(&top, static_cast<std::uint32_t>(std::toupper(ch)), ch);
      vtest::KeyRelease(&top, static_cast<std::uint32_t>(std::toupper(ch)), ch);
    }
  }
  // Writes the answers for dialogs opened from within the tested one and names the file in the
  // environment. Call it before Run. The process id keeps parallel test runs apart, the counter
  // keeps the calls within one run apart.
  void Script(const std::string& lines) {
    static int n = 0;
    const std::string path =
        ::testing::TempDir() + "/qk_markup_dialogs_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
    // The temporary stream is closed at the end of this statement, so the lines are on disk before
    // the variable points to them.
    std::ofstream(path) << lines;
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  // Gives the place of the first occurrence in the viewer's formatted text, not in the HTML
  // source; tags do not count. The string is built with TextLength, so no closing zero is needed.
  // To reach a later occurrence, pass enough of the text after it to make it unique.
  std::uint32_t OffsetOf(const char* text) {
    const std::string all(reinterpret_cast<const char*>(v_->Text), v_->TextLength);
    const std::size_t at = all.find(text);
    EXPECT_NE(std::string::npos, at) << text;
    return static_cast<std::uint32_t>(at);
  }
  // Lets file names be compared with URLs whatever their case. The cast matters: toupper is
  // undefined for negative char values.
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
};

using dv_markupd::CHTMLFindDialog;
using dv_markupd::CHTMLHistoryDialog;
using dv_markupd::CHTMLSettingsDialog;

// --- Find ------------------------------------------------------------------------------------------------------

TEST_F(Dialogs, FindSelectsTheMatchAndFindNextFollows) {
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>one AAB two AAB three</BODY></HTML>");
  // 0x94 is 0x80 + 0x10 + 0x04. Of these only 0x10, the whole text as scope, is expected to be
  // left after OK.
  v_->FindOptions = 0x94;  // whole text, and a bit the dialog does not keep
  Run<CHTMLFindDialog>(cmFind, {[&](CHTMLFindDialog& d) {
                         EXPECT_EQ(dv_note_::_FindTitle, d.WinTitle());
                         EXPECT_EQ(dv_markupd::kFindW, d.Rect.w);
                         // The thin title bar lies above the box as laid out.
                         EXPECT_EQ(dv_markupd::kFindH, d.Rect.h - (d.ClientY - d.ClientX));
                         EXPECT_TRUE(d.WholeText.Checked());
                         EXPECT_FALSE(d.SelectedText.Checked());
                         // Typed without a click first, so the test also requires the text field
                         // to have the focus when the dialog opens.
                         Type(d, "AB");
                         ClickOn(d, d.Ok);
                       }});
  EXPECT_STREQ("AB", v_->FindText.data());
  // Bit 7 went with OK; the scope stays.
  EXPECT_EQ(0x10u, v_->FindOptions);
  // The match begins at the second A of AAB, hence the + 1. SelEnd names the last selected
  // character, not the one after it: for two letters it is SelStart + 1.
  const std::uint32_t first = OffsetOf("AAB two") + 1;
  EXPECT_EQ(first, v_->SelStart);
  EXPECT_EQ(first + 1, v_->SelEnd);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmFindNext));
  ExpectGolden("find_dialog_found", vtest::WindowImage(win_), 40, 0.01);
  // Ctrl+G goes on to the next match.
  vcore::TEvent key;
  // The event goes straight to the viewer. 7 is the control character that Ctrl+G produces, G
  // being the seventh letter.
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode('G', 7, vcore::kcCtrl);
  v_->ReceiveEvent(&key);
  EXPECT_EQ(OffsetOf("AAB three") + 1, v_->SelStart);
}

TEST_F(Dialogs, ASearchThatFindsNothingSaysSoOnceAndDisablesFindNext) {
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>AAAB</BODY></HTML>");
  ::testing::internal::CaptureStderr();
  Run<CHTMLFindDialog>(cmFind, {[&](CHTMLFindDialog& d) {
                         Type(d, "AAB");
                         ClickOn(d, d.Ok);
                       }});
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string message = "Hledaný text nebyl nalezen";
  // The second find starts one past the first hit, so a message printed twice fails. If the
  // message is missing, at + 1 wraps to 0 and the second check still holds, leaving the first one
  // to report it.
  const std::size_t at = log.find(message);
  EXPECT_NE(std::string::npos, at) << log;
  EXPECT_EQ(std::string::npos, log.find(message, at + 1)) << log;
  EXPECT_FALSE(v_->HasSelection);
  // With no search under way there is no position to go on from, which is why the find next button
  // is off as well.
  EXPECT_EQ(kNoSearch, v_->FindFrom);
  EXPECT_FALSE(v_->ToolBox->IsEnabled(cmFindNext));
}

TEST_F(Dialogs, FindInTheSelectionAndCancelLeaveTheirMarks) {
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>xy one xy two xy</BODY></HTML>");
  std::strncpy(v_->FindText.data(), "xy", 3);
  // Cancel: the text and options stay, nothing is searched.
  v_->FindOptions = 0x23;
  // 0x23 is 0x20 for the selected text as scope plus 0x01 and 0x02 for the case and whole word
  // boxes, so all three must show as checked. The typed "zz" proves that Cancel drops an edit
  // already made.
  Run<CHTMLFindDialog>(cmFind, {[&](CHTMLFindDialog& d) {
                         EXPECT_TRUE(d.CaseSensitive.Checked());
                         EXPECT_TRUE(d.WholeWords.Checked());
                         EXPECT_TRUE(d.SelectedText.Checked());
                         Type(d, "zz");
                         ClickOn(d, d.Cancel);
                       }});
  EXPECT_STREQ("xy", v_->FindText.data());
  EXPECT_EQ(0x23u, v_->FindOptions);
  EXPECT_EQ(kNoSearch, v_->FindFrom);
  // The selected text as scope: the search runs only inside it.
  v_->HasSelection = 1;
  // Counted from the first x, the selection runs from 3 to 12, the o of "two". The "xy" at 0 and
  // the one at 14 lie outside it, and only the one at 7 may be found.
  v_->SelStart = OffsetOf("one");
  v_->SelEnd = OffsetOf("two") + 2;
  v_->FindOptions = 0x20;
  Run<CHTMLFindDialog>(cmFind, {[&](CHTMLFindDialog& d) { ClickOn(d, d.Ok); }});
  EXPECT_EQ(OffsetOf("xy two"), v_->SelStart);
  // FindTo is the first position past the scope, 13 in that count, while SelEnd named the last
  // character inside it, 12.
  EXPECT_EQ(OffsetOf("two") + 3, v_->FindTo);
}

// --- Settings --------------------------------------------------------------------------------------------------

TEST_F(Dialogs, AColourChosenForTextChangesOnlyTheTextSampleAndOKAppliesIt) {
  // The page sets its paper and link colours but no text colour.
  Show("<HTML><BODY BGCOLOR=#FFFFFF LINK=#0000FF><P>Plain words <A HREF=\"x.htm\">a link</A></BODY></HTML>");
  // A copy taken before the dialog runs; it serves for the comparisons and, at the end, for
  // putting the old colour back.
  const THTMLSettings before = v_->Settings;
  // Answers the colour choice that the click on the colour box opens. Red is #FF0000 here but
  // 0x0000FF in the settings, where red is the low byte.
  Script("#FF0000\n");
  Run<CHTMLSettingsDialog>(cmSettings, {[&](CHTMLSettingsDialog& d) {
                             EXPECT_EQ(dv_markup_::sSettings, d.WinTitle());
                             EXPECT_EQ(dv_markupd::kSettingsW, d.Rect.w);
                             EXPECT_TRUE(d.Radios[0].Checked());
                             // Samples, radio buttons and settings share one index, so a click on
                             // a sample must move the choice to the button of the same colour and
                             // load that colour into the box.
                             ClickOn(d, d.Samples[ciText]);
                             EXPECT_TRUE(d.Radios[ciText].Checked());
                             EXPECT_FALSE(d.Radios[0].Checked());
                             EXPECT_EQ(before.Colors[ciText], d.ColorBox.Color());
                             ClickOn(d, d.ColorBox);
                             for (std::size_t i = 0; i < kColorCount; ++i)
                               EXPECT_EQ(i == ciText ? 0x0000FFu : before.Colors[i], d.Samples[i].Color) << i;
                             ClickOn(d, d.Ok);
                           }});
  // Colors holds the user's choice, DocColors what the page is shown with. The page names no text
  // colour, so the new one reaches both.
  EXPECT_EQ(0x0000FFu, v_->Settings.Colors[ciText]);
  EXPECT_EQ(0x0000FFu, v_->Settings.DocColors[ciText]);
  // The page's own colours stay the page's.
  EXPECT_EQ(before.DocColors[ciPaper], v_->Settings.DocColors[ciPaper]);
  EXPECT_EQ(before.DocColors[ciLink], v_->Settings.DocColors[ciLink]);
  // The picture is thrown away; the paint lets a pending formatting pass end, so that the golden
  // below is taken of a settled page.
  vtest::WindowImage(win_);
  Settle(v_);
  ExpectGolden("settings_text_colour", vtest::WindowImage(win_), 40, 0.01);

  // Done writes the colour: a new viewer reads it.
  win_->Done();
  // The viewer goes with its window, so both pointers are cleared to keep TearDown from using them
  // again.
  delete win_;
  win_ = nullptr;
  v_ = nullptr;
  auto* again = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataView(".HTM"));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(0x0000FFu, again->Settings.Colors[ciText]);
  // Put the default back for the other tests.
  again->Settings.Colors[ciText] = before.Colors[ciText];
  // Ending this viewer stores the restored colour, just as ending the first one stored the red.
  vdata::CDataView* dv = again;
  vdata::DoneDataView(dv);
}

TEST_F(Dialogs, CancelAndTheCloseCommandChangeNoSetting) {
  Show("<HTML><BODY><P>Words</BODY></HTML>");
  const THTMLSettings before = v_->Settings;
  Script("#00FF00\n");
  Run<CHTMLSettingsDialog>(cmSettings, {[&](CHTMLSettingsDialog& d) {
                             // Changes a check box and a colour before cancelling, so that neither
                             // kind of change may leak into the viewer while the dialog is open.
                             ClickOn(d, d.Smooth);
                             ClickOn(d, d.ColorBox);
                             ClickOn(d, d.Cancel);
                           }});
  EXPECT_EQ(before, v_->Settings);
  Run<CHTMLSettingsDialog>(cmSettings, {[&](CHTMLSettingsDialog& d) {
                             ClickOn(d, d.Underlined);
                             // 33 is the close command; it must discard the changed box just as
                             // the Cancel button does.
                             view::CEventHandler::Send(&d, vcore::evCommand, 33);
                           }});
  EXPECT_EQ(before, v_->Settings);
}

// --- History ---------------------------------------------------------------------------------------------------

TEST_F(Dialogs, HistoryLinesAreTitlesOrUrlsWithBackslashes) {
  struct Case {
    const char* url;
    const char* title;
    const char* line;
  };
  for (const Case& c : {Case{"FILE:///C|/DIR/A.HTM", "Page A", "Page A"},
                        Case{"FILE:///C|/DIR/B.HTM", "", "FILE:\\\\\\C:\\DIR\\B.HTM"},
                        Case{"FILE:///C|/DIR/C.HTM", "FILE:///C|/DIR/C.HTM", "FILE:\\\\\\C:\\DIR\\C.HTM"},
                        Case{"FILE:///C|/D.HTM", "Part/one#two", "two"}, Case{"FILE:///", "Title", ""},
                        Case{"", "Title", ""}}) {
    dv_markupb::CBackListElem e;
    std::strncpy(e.EntryURL.data(), c.url, e.EntryURL.size() - 1);
    std::strncpy(e.EntryTitle.data(), c.title, e.EntryTitle.size() - 1);
    EXPECT_EQ(c.line, dv_markupd::HistoryLine(e)) << c.url << " " << c.title;
  }
}

TEST_F(Dialogs, AHistoryEntryChosenGoesThereAndPutsTheCurrentPageOnTheBackList) {
  Write("a.htm", "<HTML><HEAD><TITLE>Alpha</TITLE></HEAD><BODY><P>Page alpha</BODY></HTML>");
  Write("b.htm", "<HTML><BODY><P>Page beta without a title</BODY></HTML>");
  Show("<HTML><HEAD><TITLE>Start</TITLE></HEAD><BODY><P>Start page</BODY></HTML>");
  bool failed = false;
  v_->AccessURL(5, "a.htm", true, failed);
  // Each page is settled before it is left, so its title has been read by the time its history
  // entry is made.
  Settle(v_);
  v_->AccessURL(5, "b.htm", true, failed);
  Settle(v_);
  ASSERT_NE(std::string::npos, Upper(v_->DocumentURL.data()).find("B.HTM"));
  // Newest first: alpha, then the start page; an entry without a line
  // is left out, and the lines still name their entries.
  auto* hidden = utilkit::StorageNew<dv_markupb::CBackListElem>();
  std::strncpy(hidden->EntryURL.data(), "FILE:///", 9);
  v_->HistoryList.current = v_->HistoryList.first;
  v_->HistoryList.Insert(hidden);
  Run<CHTMLHistoryDialog>(cmHistory, {[&](CHTMLHistoryDialog& d) {
                            EXPECT_EQ(dv_markup_::sHistory, d.WinTitle());
                            EXPECT_EQ(dv_markupd::kHistoryDefault, d.Rect.w);
                            ASSERT_EQ(2, d.List.Count());
                            EXPECT_STREQ("Alpha", d.List.Item(0)->Text.c_str());
                            EXPECT_STREQ("Start", d.List.Item(1)->Text.c_str());
                            d.List.SetSel(1);
                            ClickOn(d, d.GoTo);
                          }});
  Settle(v_);
  // PAGE.HTM is the start page, as Show stored it.
  EXPECT_NE(std::string::npos, Upper(v_->DocumentURL.data()).find("PAGE.HTM")) << v_->DocumentURL.data();
  // The page left is the newest back entry.
  ASSERT_NE(nullptr, v_->BackList.first);
  auto* back = static_cast<dv_markupb::CBackListElem*>(v_->BackList.first);
  EXPECT_NE(std::string::npos, Upper(back->EntryURL.data()).find("B.HTM"));

  // A double click on a line counts as "Jdi na ...".
  Run<CHTMLHistoryDialog>(cmHistory, {[&](CHTMLHistoryDialog& d) {
                            std::int32_t line = -1;
                            // The line is looked up by its text because the jump above has changed
                            // the history and with it the order of the lines.
                            for (std::int32_t i = 0; i < d.List.Count(); ++i)
                              if (d.List.Item(i)->Text == "Alpha") line = i;
                            ASSERT_GE(line, 0);
                            std::int32_t x = 0, y = 0;
                            ASSERT_TRUE(d.List.Pane->PosInTop(x, y));
                            const std::int32_t h = d.List.Pane->ItemHeight();
                            vtest::DoubleClick(&d, x + 20, y + line * h + h / 2);
                          }});
  Settle(v_);
  EXPECT_NE(std::string::npos, Upper(v_->DocumentURL.data()).find("A.HTM")) << v_->DocumentURL.data();
  // Cancel goes nowhere.
  const std::string here = v_->DocumentURL.data();
  Run<CHTMLHistoryDialog>(cmHistory, {[&](CHTMLHistoryDialog& d) { ClickOn(d, d.Cancel); }});
  EXPECT_EQ(here, v_->DocumentURL.data());
}

TEST_F(Dialogs, TheHistoryDialogKeepsItsMinimumAndLaysOutItsList) {
  vlist::CList none;
  view::CBackground bg;
  dv_markupd::CHTMLHistoryDialog d;
  // The dialog is used without a modal run, with no size and an empty history; Init must cope with
  // both before the first NewRect.
  d.Init(10, 10, 0, 0, none);
  EXPECT_EQ(0, d.List.Count());
  d.NewRect(vcore::TRect{10, 10, 400, 260});
  // At a width of 400 the list is 295 wide and the button stands at 307. Both are measured from
  // the right edge, so they follow the width.
  EXPECT_EQ(400 - 105, d.List.Rect.w);
  EXPECT_EQ(400 - 93, d.GoTo.Rect.x);
  d.NewRect(vcore::TRect{10, 10, 50, 50});
  EXPECT_GE(d.Rect.w, dv_markupd::kHistoryMinW);
  EXPECT_GE(d.Rect.h, dv_markupd::kHistoryMinH);
  d.Done();
}

// --- About and the source ------------------------------------------------------------------------------------

TEST_F(Dialogs, TheAboutBoxShowsItsLines) {
  Show("<HTML><BODY><P>Words</BODY></HTML>");
  ::testing::internal::CaptureStderr();
  // No steps are needed: the box writes its text to the error stream and Send returns by itself.
  view::CEventHandler::Send(v_, vcore::evCommand, cmAbout);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("O produktu")) << log;
  EXPECT_NE(std::string::npos, log.find("Prohlížeč HTML pro Quorvik Lab\nverze 3.10\n\n")) << log;
}

TEST_F(Dialogs, EditSourceOpensATextWindowHoldingTheSource) {
  const std::string html = "<HTML><BODY><P>The source itself</BODY></HTML>";
  Show(html);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmEditSource));
  const std::size_t windows = view::PBackground->Children().size();
  view::CEventHandler::Send(v_, vcore::evCommand, cmEditSource);
  ASSERT_EQ(windows + 1, view::PBackground->Children().size());
  // The new window is told from the viewer's own by not being win_; the count above has made sure
  // that exactly one was added.
  vwin::CWindow* text = nullptr;
  for (view::CView* c : view::PBackground->Children())
    if (c != win_) text = dynamic_cast<vwin::CWindow*>(c);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(512, text->Rect.w);
  EXPECT_EQ(384, text->Rect.h);
  EXPECT_EQ((vcore::ScreenWidth - 512) / 2, text->Rect.x);
  dv_note::CTextView* source = nullptr;
  // Walks the tree of views below the window. It is a std::function because the lambda has to call
  // itself by name.
  std::function<void(view::CView*)> find = [&](view::CView* v) {
    if (auto* t = dynamic_cast<dv_note::CTextView*>(v)) source = t;
    if (auto* n = dynamic_cast<view::CNodeView*>(v))
      for (view::CView* c : n->Children()) find(c);
  };
  find(text);
  ASSERT_NE(nullptr, source);
  // The window must have a text view of its own, not the one the viewer uses for its source.
  EXPECT_NE(source, v_->SourceView);
  const char* chars = nullptr;
  dv_markupb::DWORD length = 0;
  // The block comes as a pointer and a length, so the string is built from both and does not rely
  // on a closing zero. It must equal the HTML as written, tags included.
  source->GetTextBlock(chars, length);
  EXPECT_EQ(html, std::string(chars, length));
  // The window ends with the viewer (TearDown), closed or not.
}

}  // namespace
}  // namespace dv_markup::testing
