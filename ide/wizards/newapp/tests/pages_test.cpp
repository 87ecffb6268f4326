// The wizard's real window, headless: the page sequences by configuration,
// method and mode, the overwrite question, the question before a missing
// folder is made, page 5's panel lists, page 6's placements, the enabling
// rules, the finishing protocol, and pictures of the pages and of the
// focused button against their goldens. Controls are used by synthetic
// clicks and by their notifications; message boxes answer from
// QK_MSGBOX_ANSWERS. The pictures and icons come from the built plug-in,
// loaded for its resources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/texts.h"
#include "qkw_newa/icons.h"
#include "qkw_newa/wizard.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vtextfit.h"
#include "w32/module.h"
#include "w32/path.h"
#include "utilkit/rect.h"

using namespace qk::literals;
using namespace qkw_newa;

namespace pages_tests {

namespace fs = std::filesystem;

// A click on a control of the wizard's window.
void ClickOn(view::CView* top, view::CView* control) { ASSERT_TRUE(vtest::ClickOn(*top, *control)); }

// Hands the command to the wizard's own event handler and returns once it is handled, so the tests
// can check the page on the next line. No button is involved: a command can be sent whatever the
// buttons currently carry, which is how Next can be repeated on page 8, where the button itself
// means Finish.
void Command(CNewApplicationWizard& w, qk::DWORD command) {
  view::CEventHandler::Send(&w, vcore::evBroadcast, command);
}
void Next(CNewApplicationWizard& w) { Command(w, qk_wiz::kCmNextPage); }
void Back(CNewApplicationWizard& w) { Command(w, qk_wiz::kCmPrevPage); }

// A text typed into an edit box, with its change notification.
void Type(CNewApplicationWizard& w, vcont::CEditBox* box, const char* text) {
  // SetText fills the box; the notification sent after it, with the box as its sender, is what
  // makes the wizard take the text over. The order matters, because the wizard's fields are
  // checked as soon as this returns.
  box->SetText(text);
  vcont::SendNotification(&w, box, vcont::ncTextChanged);
}

// Collects the page numbers of the wizard's history from oldest to newest. The current page is the
// last entry, so the result compares directly with the pages seen.
std::vector<qk::DWORD> History(const CNewApplicationWizard& w) {
  std::vector<qk::DWORD> pages;
  for (vlist::CBListElem* e = w.history.first; e != nullptr; e = e->next) {
    pages.push_back(static_cast<qk_wiz::CHistoryListElem*>(e)->pageNumber);
    // Stopping at the last element as well as at null ends the walk even if the last element's
    // link leads back to the first.
    if (e == w.history.last) break;
  }
  return pages;
}

// The plug-in and the view library are set up once for the suite, while each test gets its own
// wizard, background and empty working folder. A test that uses the member w calls Start; one that
// needs several wizards builds its own and calls Done on each.
class Pages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    Init_();
    // The plug-in's resources: its pictures and icons.
    plugin_ = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/qkw_newa.so").c_str());
    // Stops the set-up here when the module did not load, so that the icons are not initialised
    // from a null handle.
    ASSERT_NE(nullptr, plugin_);
    HThisDLLInstance = plugin_;
    qkw_new_::InitIcons(plugin_);
    SetGC();
  }
  static void TearDownTestSuite() {
    // The reverse of the set-up: the icons go first, while the module they were loaded from is
    // still there, and the module is freed last.
    qkw_new_::DoneIcons();
    HThisDLLInstance = nullptr;
    w32::FreeLibrary(plugin_);
  }
  void SetUp() override {
    saved_ = fs::current_path();
    // The process id in the name keeps test processes running side by side out of each other's
    // folders. Whatever an earlier process with the same id left there is removed before the
    // folder is made anew.
    work_ = fs::temp_directory_path() / ("qkw_newa_pages_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    // The tests run inside the work folder, so a relative directory typed into page 1, such as
    // apps\new, ends up under it and is removed with it.
    fs::current_path(work_);
    ::unsetenv("QK_MSGBOX_ANSWERS");
  }
  void TearDown() override {
    // Done is called just for a wizard that Start initialised. A test that finishes w itself has
    // to clear started_, or Done would run twice.
    if (started_) w.Done();
    // The old current folder is restored before the work folder, until now the current one, is
    // deleted. The removal takes an error code so that a failure there does not throw out of
    // TearDown.
    fs::current_path(saved_);
    std::error_code ec;
    fs::remove_all(work_, ec);
    ::unsetenv("QK_MSGBOX_ANSWERS");
  }
  void Start(qk::DWORD mode = qk_wiz::wmPlain) {
    // The mode has to be in place before Init, because Init builds page 1 and the buttons of that
    // page differ by mode. Registering on the background follows Init, and both precede the first
    // click.
    w.mode = mode;
    w.Init(vcore::TRect{0, 0, 0, 0});
    bg.Register(&w);
    started_ = true;
  }
  // The step that goes from page 1 to page 8 of the default configuration.
  std::function<void()> ToLastPage() {
    // Returns the step instead of doing it, so that it can run later inside the modal loop. By
    // default all eight pages are on the path, hence seven times Next.
    return [this] {
      for (int i = 0; i < 7; ++i)
        Next(w);
    };
  }
  // The assertions here leave this helper, not the test that called it: after a failure the test
  // is marked failed but runs on.
  void Choose(vcont::CRadioButton* b) {
    ASSERT_NE(nullptr, b);
    ClickOn(&w, b);
    ASSERT_TRUE(b->Checked());
  }

  static w32::HMODULE plugin_;
  // Declared before w, so it is destroyed after the wizard that was registered on it.
  view::CBackground bg;
  CNewApplicationWizard w;
  bool started_ = false;
  fs::path saved_, work_;
};
w32::HMODULE Pages::plugin_ = nullptr;

TEST_F(Pages, SequencesFollowTheConfigurationTheMethodAndTheMode) {
  // How the rows come about: configuration 3 goes from page 3 straight to 8; configuration 2 has
  // no method to choose and no controls to place, so 4 and 6 drop out; page 7 appears in real time
  // when there are several panels; page 6 appears here for tabs and menu but not for areas or
  // keys. So configuration 2, data driven, leaves 1, 2, 3, 5, 8. Where page 4 is not visited, the
  // method of the row has no effect.
  const struct {
    const char* what;
    bool realTime;
    int config;  // 1 to 3
    int method;  // 1 to 11 (page 4)
    std::vector<qk::DWORD> pages;
  } cases[] = {
      {"single panel, real time", true, 3, 1, {1, 2, 3, 8}},
      {"single panel, data driven", false, 3, 1, {1, 2, 3, 8}},
      {"no choice, real time", true, 2, 1, {1, 2, 3, 5, 7, 8}},
      {"no choice, data driven", false, 2, 1, {1, 2, 3, 5, 8}},
      {"areas and keys", true, 1, 5, {1, 2, 3, 4, 5, 7, 8}},
      {"keys only", true, 1, 6, {1, 2, 3, 4, 5, 7, 8}},
      {"areas only", true, 1, 11, {1, 2, 3, 4, 5, 7, 8}},
      {"tabs, data driven", false, 1, 1, {1, 2, 3, 4, 5, 6, 8}},
      {"menu, real time", true, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CNewApplicationWizard wz;
    wz.Init(vcore::TRect{0, 0, 0, 0});
    view::CBackground b;
    b.Register(&wz);
    std::vector<qk::DWORD> seen{wz.pageNumber};
    if (!c.realTime) {
      // The choice of mode sits on page 1, so it has to be clicked before the first Next.
      ClickOn(&wz, wz.Page().dataDriven);
      ASSERT_FALSE(wz.RealTime);
    }
    // The bound of ten steps ends the loop when the wizard sticks on a page; the comparison of the
    // pages then fails instead of the test hanging. The longest row needs seven steps.
    for (int step = 0; step < 10 && wz.pageNumber != 8; ++step) {
      // The table counts from 1 and the control arrays from 0: configuration 3 clicks config[2],
      // the single panel.
      if (wz.pageNumber == 3) ClickOn(&wz, wz.Page().config[c.config - 1]);
      if (wz.pageNumber == 4) ClickOn(&wz, wz.Page().method[c.method - 1]);
      Next(wz);
      seen.push_back(wz.pageNumber);
    }
    EXPECT_EQ(c.pages, seen);
    EXPECT_EQ(c.pages, History(wz));
    // Next on page 8 rebuilds it and adds nothing.
    Next(wz);
    EXPECT_EQ(8u, wz.pageNumber);
    EXPECT_EQ(c.pages, History(wz));
    EXPECT_EQ(qk_wiz::kCmFinishWizard, wz.nextButton->Command);
    wz.Done();
  }
}

// Page 4 was already visited when the single panel is chosen, so the next page must follow from
// the choice as it stands now and not from the earlier visit. Back from page 8 then returns to
// page 3, the page it was reached from, and not to page 7.
TEST_F(Pages, ASinglePanelChosenOnASecondVisitOfPage3GoesStraightToPage8) {
  Start();
  Next(w);
  Next(w);
  Next(w);
  ASSERT_EQ(4u, w.pageNumber);
  Back(w);
  ASSERT_EQ(3u, w.pageNumber);
  Choose(w.Page().config[2]);
  EXPECT_EQ(pcSinglePanel, w.PanelConfig);
  Next(w);
  EXPECT_EQ(8u, w.pageNumber);
  EXPECT_TRUE(w.FinishShown);
  Back(w);
  EXPECT_EQ(3u, w.pageNumber);
  EXPECT_FALSE(w.FinishShown);
  // Leaving page 8 backwards must also undo the Finish button: the command and the text both
  // return to those of Next.
  EXPECT_EQ(qk_wiz::kCmNextPage, w.nextButton->Command);
  EXPECT_EQ(std::string(qk_wiz_::_Next), w.nextButton->Text());
}

TEST_F(Pages, NoToTheOverwriteQuestionStaysOnPage1) {
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before the wizard looks for it.
  std::ofstream(work_ / "abc.qk") << "x";
  Start();
  Type(w, w.Page().fileName, "abc");
  Type(w, w.Page().directory, work_.c_str());
  Type(w, w.Page().fileName, "abc.txt");
  EXPECT_STREQ("abc.txt", w.FileName);  // an extension given stays
  Type(w, w.Page().fileName, "abc");
  EXPECT_STREQ("abc.qk", w.FileName);  // the extension added
  // The extension is added to the stored name, while the box keeps exactly what was typed.
  EXPECT_EQ(std::string("abc"), w.Page().fileName->Text());
  ::setenv("QK_MSGBOX_ANSWERS", "no,yes,end1", 1);
  // The text of the message boxes is read from the standard error output, so the capture has to
  // start before the step that asks. The first Next takes the answer "no", the second takes "yes".
  testing::internal::CaptureStderr();
  Next(w);
  const std::string asked = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, asked.find("Zadaný soubor již existuje")) << asked;
  EXPECT_NE(std::string::npos, asked.find("Přejete si jej přepsat?")) << asked;
  // The full path, in the system's own form.
  EXPECT_NE(std::string::npos, asked.find(work_.filename().string() + "\\abc.qk")) << asked;
  EXPECT_EQ(1u, w.pageNumber);
  // A refused step enters page 1 once more, so the history reads 1, 1. After the Yes and a Back
  // from page 2 it reads the same again: Back removes the entry of the page it leaves and nothing
  // else.
  EXPECT_EQ((std::vector<qk::DWORD>{1, 1}), History(w));
  Next(w);  // yes
  EXPECT_EQ(2u, w.pageNumber);
  Back(w);
  EXPECT_EQ(1u, w.pageNumber);
  EXPECT_EQ((std::vector<qk::DWORD>{1, 1}), History(w));
}

// A missing folder (its parent too) is made only on Yes to the question
// "Cílový adresář": Next with No stays on page 1, Next with Yes makes it and
// goes on; Finish on page 1 of a new application with No refuses quietly
// and makes nothing.
TEST_F(Pages, AMissingFolderIsMadeOnlyOnYes) {
  // Two levels are missing here, so a Yes has to make the parent as well as the folder itself.
  const fs::path folder = work_ / "nove" / "aplikace";
  auto asked = [&](const char* answers, const std::function<void()>& step) {
    ::setenv("QK_MSGBOX_ANSWERS", answers, 1);
    // The answers are set before the step runs, and the text printed during the step is returned,
    // so each call sees just its own questions.
    testing::internal::CaptureStderr();
    step();
    return testing::internal::GetCapturedStderr();
  };
  Start();
  Type(w, w.Page().directory, folder.c_str());
  std::string text = asked("no,end1", [&] { Next(w); });
  EXPECT_NE(std::string::npos, text.find("Cílový adresář")) << text;
  EXPECT_NE(std::string::npos, text.find("Vybraný adresář neexistuje,")) << text;
  EXPECT_EQ(1u, w.pageNumber);
  // The parent is checked rather than the full path, so that a half-made path would be noticed
  // too.
  EXPECT_FALSE(fs::exists(work_ / "nove"));
  text = asked("yes,end1", [&] { Next(w); });
  EXPECT_NE(std::string::npos, text.find("Cílový adresář")) << text;
  EXPECT_EQ(2u, w.pageNumber);
  EXPECT_TRUE(fs::is_directory(folder));
  // An existing folder is not asked for.
  Back(w);
  // The folder now exists, so the same step must go through with no question about it in the
  // output.
  text = asked("end0", [&] { Next(w); });
  EXPECT_EQ(std::string::npos, text.find("Cílový adresář")) << text;
  EXPECT_EQ(2u, w.pageNumber);
  // The first wizard is finished by hand before the second one starts; clearing started_ keeps
  // TearDown from doing it again.
  w.Done();
  started_ = false;

  CNewApplicationWizard quick;
  quick.mode = qk_wiz::wmNewApplication;
  quick.Init(vcore::TRect{0, 0, 0, 0});
  view::CBackground b;
  b.Register(&quick);
  Type(quick, quick.Page().directory, (work_ / "jinde").c_str());
  // In this mode the wizard can finish from page 1, and SetLastPage is where the question about
  // the folder is asked. The No is remembered: PrepareFinish then returns false.
  text = asked("no,end1", [&] { quick.SetLastPage(); });
  EXPECT_NE(std::string::npos, text.find("Cílový adresář")) << text;
  // One byte longer than the highest index passed below, which leaves room for the closing zero.
  // The message stays empty because the user has just answered No and needs no further
  // explanation.
  char message[qk_wiz::kWizardMessageHigh + 1] = {};
  EXPECT_FALSE(quick.PrepareFinish(qk_wiz::kWizardMessageHigh, message));
  EXPECT_STREQ("", message);
  EXPECT_EQ(1u, quick.pageNumber);
  EXPECT_FALSE(fs::exists(work_ / "jinde"));
  quick.Done();
}

TEST_F(Pages, Page5KeepsThePanelsNamesAndKeysAcrossCountChanges) {
  Start();
  for (int i = 0; i < 4; ++i)
    Next(w);
  ASSERT_EQ(5u, w.pageNumber);
  // Writes each panel as name/event/flags/key. The flags are empty in this test, which is why two
  // slashes stand together, as in "panel_1/press//f1".
  auto panels = [&] {
    std::vector<std::string> out;
    for (vlist::CBListElem* e = w.Panels.first; e != nullptr; e = e->next) {
      const auto* p = static_cast<const CPanelListElem*>(e);
      out.push_back(std::string(p->Name) + "/" + p->Event + "/" + p->Flags + "/" + p->Key);
    }
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"panel_1/press//f1", "panel_2/press//f2", "panel_3/press//f3",
                                      "panel_4/press//f4", "panel_5/press//f5", "panel_6/press//f6"}),
            panels());
  EXPECT_EQ(std::string("panel_1"), w.Page().name->Text());

  // Line 3 chosen in the keys list: all four lists and the boxes follow.
  const TPageControls& p = w.Page();
  // The lines are counted from 0, so 2 selects panel_3. The notification is sent by hand because
  // it is what makes the wizard bring the other lists and the boxes to the same line.
  p.lists[3]->SetSel(2);
  vcont::SendNotification(&w, p.lists[3], vcont::ncSelectionMoved);
  for (vcont::CListBox* l : w.Page().lists)
    EXPECT_EQ(2, l->GetSel());
  EXPECT_EQ(std::string("panel_3"), w.Page().name->Text());
  EXPECT_EQ("f3", w.Page().words[2]->GetText());
  // The name edited goes into its line and the panel.
  Type(w, w.Page().name, "pumps");
  EXPECT_EQ("pumps/press//f3", panels()[2]);

  // 20 panels: the keys run f1 to f12, then 0 to 7.
  Back(w);
  Back(w);
  // Two steps back from page 5 pass page 4 and reach page 3, where the number of panels is set.
  // The list is checked again once page 5 has been reached anew.
  ASSERT_EQ(3u, w.pageNumber);
  w.Page().count->SetValue(20);
  vcont::SendNotification(&w, w.Page().count, vcont::ncTextChanged);
  Next(w);
  Next(w);
  ASSERT_EQ(5u, w.pageNumber);
  auto all = panels();
  ASSERT_EQ(20u, all.size());
  EXPECT_EQ("pumps/press//f3", all[2]);
  EXPECT_EQ("panel_12/press//f12", all[11]);
  // Twelve function keys are used up by panels 1 to 12, so panel n from 13 on gets the digit n -
  // 13: panel 13 has 0 and panel 20 has 7.
  EXPECT_EQ("panel_13/press//0", all[12]);
  EXPECT_EQ("panel_20/press//7", all[19]);

  // Down to 5, then up to 7: the first five kept, two new ones appended.
  for (int count : {5, 7}) {
    Back(w);
    Back(w);
    // The first round cuts the list from 20 to 5 and the second lengthens it to 7. The renamed
    // third panel lies within the five that stay, so it must keep its name through both.
    w.Page().count->SetValue(count);
    vcont::SendNotification(&w, w.Page().count, vcont::ncTextChanged);
    Next(w);
    Next(w);
    ASSERT_EQ(5u, w.pageNumber);
    ASSERT_EQ(std::size_t(count), panels().size());
  }
  all = panels();
  EXPECT_EQ("pumps/press//f3", all[2]);
  EXPECT_EQ("panel_5/press//f5", all[4]);
  // Panels 6 and 7 were dropped at the count of 5, so these are new ones, named and keyed by their
  // position in the list.
  EXPECT_EQ("panel_6/press//f6", all[5]);
  EXPECT_EQ("panel_7/press//f7", all[6]);
}

TEST_F(Pages, Page6OffersThePlacementsOfTheMethod) {
  // Each row stores a placement before page 6 is built and states which one is checked afterwards.
  // With tabs and keys, left is stored but not offered, so the page shows right; with buttons, top
  // is stored and offered, so it stays.
  const struct {
    int method;
    INT stored;
    bool leftOffered, topOffered;
    INT shown;
  } cases[] = {{smTabsAndKeys, cpLeft, false, true, cpRight},
               {smToggle, cpTop, true, false, cpRight},
               {smButtons, cpTop, true, true, cpTop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    CNewApplicationWizard wz;
    wz.Init(vcore::TRect{0, 0, 0, 0});
    view::CBackground b;
    b.Register(&wz);
    // Set before the first Next, because page 6 reads the stored placement when it is built.
    wz.ControlsPlacement = c.stored;
    for (int i = 0; i < 3; ++i)
      Next(wz);
    ClickOn(&wz, wz.Page().method[c.method - 1]);
    Next(wz);
    Next(wz);
    ASSERT_EQ(6u, wz.pageNumber);
    EXPECT_EQ(!c.leftOffered, wz.Page().placement[1]->IsDisabled());
    // Entries 2 and 3 are offered or refused together, so both are checked against the same
    // column.
    EXPECT_EQ(!c.topOffered, wz.Page().placement[2]->IsDisabled());
    EXPECT_EQ(!c.topOffered, wz.Page().placement[3]->IsDisabled());
    EXPECT_TRUE(wz.Page().placement[c.shown - 1]->Checked());
    // Showing another button is not enough: a placement the method does not offer must also be
    // replaced in the wizard's own field, without any click on the page.
    EXPECT_EQ(c.shown, wz.ControlsPlacement);  // taken over when built
    wz.Done();
  }
}

TEST_F(Pages, EnablingRulesOfPages2Through8) {
  Start();
  Next(w);
  ASSERT_EQ(2u, w.pageNumber);
  // With the style the wizard starts with, the size can be edited and the taskbar choices cannot;
  // choosing style[1] turns both round.
  EXPECT_FALSE(w.Page().size[0]->IsDisabled());
  EXPECT_TRUE(w.Page().taskbar[0]->IsDisabled());
  Choose(w.Page().style[1]);
  EXPECT_TRUE(w.Page().size[0]->IsDisabled());
  EXPECT_TRUE(w.Page().centre->IsDisabled());
  EXPECT_FALSE(w.Page().taskbar[0]->IsDisabled());
  EXPECT_FALSE(w.Page().adapt->IsDisabled());
  Next(w);
  ASSERT_EQ(3u, w.pageNumber);
  // This is a check box that starts checked, so one click clears it. Choose would not do here, as
  // it expects the control to be checked afterwards.
  ClickOn(&w, w.Page().inWindow);
  EXPECT_FALSE(w.MainPanelInWindow);
  EXPECT_TRUE(w.Page().noResize->IsDisabled());
  EXPECT_TRUE(w.NoResize) << "kept while disabled";
  Choose(w.Page().config[2]);
  EXPECT_TRUE(w.Page().count->IsDisabled());
  // Back to the first configuration, which both enables the count again and puts page 4 on the
  // path. With the single panel still chosen, the next page would be 8.
  Choose(w.Page().config[0]);
  EXPECT_FALSE(w.Page().count->IsDisabled());
  Next(w);
  ASSERT_EQ(4u, w.pageNumber);
  // Whole screen with adaptation: no active areas.
  EXPECT_TRUE(w.Page().method[smAreasAndKeys - 1]->IsDisabled());
  EXPECT_TRUE(w.Page().method[smAreas - 1]->IsDisabled());
  EXPECT_FALSE(w.Page().method[smKeysOnly - 1]->IsDisabled());
  // Switching by tabs alone has no keys, which is what disables the second list on page 5 below
  // while the first stays usable.
  Choose(w.Page().method[smTabs - 1]);
  Next(w);
  ASSERT_EQ(5u, w.pageNumber);
  EXPECT_TRUE(w.Page().lists[1]->IsDisabled()) << "no hot keys";
  EXPECT_FALSE(w.Page().lists[0]->IsDisabled());
  Next(w);
  Next(w);
  ASSERT_EQ(7u, w.pageNumber);
  // The selector starts checked; clearing it disables the step that belongs to it.
  ClickOn(&w, w.Page().selector);
  EXPECT_FALSE(w.GenerateTimingSelector);
  EXPECT_TRUE(w.Page().step->IsDisabled());
  Next(w);
  ASSERT_EQ(8u, w.pageNumber);
  EXPECT_TRUE(w.Page().paint->IsDisabled());
  // The painting option depends on hard real time: it is disabled on arrival at page 8 and becomes
  // available with this click.
  ClickOn(&w, w.Page().hardRealTime);
  EXPECT_TRUE(w.HardRealTime);
  EXPECT_FALSE(w.Page().paint->IsDisabled());
}

// Page 2 draws the controls its style disables in grey and the others in
// their text colour: the taskbar's choices and the adaptation with a given
// size, the position, size and centring over the whole screen.
TEST_F(Pages, Page2DrawsTheControlsItsStyleDisablesInGrey) {
  Start();
  Next(w);
  ASSERT_EQ(2u, w.pageNumber);
  // The points of a control's picture in the text colour (black).
  const auto inked = [&](view::CView* v) {
    // The picture is taken anew on each call, so it shows the controls as they are at that moment.
    // The control's position is then asked for relative to the top window, whose picture this is.
    const QImage p = vtest::WindowImage(&w);
    std::int32_t x = 0, y = 0;
    EXPECT_TRUE(v->PosInTop(x, y));
    int n = 0;
    // Counts the points whose colour is exactly black; the mask drops the alpha byte. A disabled
    // control must have none at all, so grey text counts as 0 however dark it is.
    for (std::int32_t yy = y; yy < y + v->Rect.h; ++yy)
      for (std::int32_t xx = x; xx < x + v->Rect.w; ++xx) n += (p.pixel(xx, yy) & 0xFFFFFF) == 0;
    return n;
  };
  const auto& p = w.Page();
  const std::vector<view::CView*> given = {p.sizeText[0], p.size[0], p.sizeText[3], p.size[3], p.centre};
  const std::vector<view::CView*> screen = {p.taskbar[0], p.taskbar[2], p.adapt};
  // The first round checks the starting style, with the controls of the size enabled; its last
  // line switches to the whole screen. The second round swaps the two lists: what had to contain
  // black must now contain none.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "given size" : "whole screen");
    for (view::CView* v : round == 0 ? given : screen) EXPECT_GT(inked(v), 0) << "enabled";
    for (view::CView* v : round == 0 ? screen : given) {
      EXPECT_TRUE(v->IsDisabled());
      EXPECT_EQ(0, inked(v)) << "disabled";
    }
    if (round == 0) Choose(p.style[1]);
  }
}

TEST_F(Pages, Page8InDataDrivenModeLeavesOnlyTheTimingInfoAndStartOptions) {
  Start();
  ClickOn(&w, w.Page().dataDriven);
  Choose(w.Page().dataDriven);
  Next(w);
  Next(w);
  // The single panel shortens the path to 1, 2, 3, 8, so the next step already reaches page 8.
  Choose(w.Page().config[2]);
  Next(w);
  ASSERT_EQ(8u, w.pageNumber);
  // The controls are of different classes, and the list in the loop needs one element type, hence
  // the casts to the common base.
  for (view::CView* v : {static_cast<view::CView*>(w.Page().delay[0]), static_cast<view::CView*>(w.Page().delay[1]),
                         static_cast<view::CView*>(w.Page().delay[2]), static_cast<view::CView*>(w.Page().hardRealTime),
                         static_cast<view::CView*>(w.Page().paint)})
    EXPECT_TRUE(v->IsDisabled());
  for (view::CView* v : {static_cast<view::CView*>(w.Page().showTiming), static_cast<view::CView*>(w.Page().skipInit),
                         static_cast<view::CView*>(w.Page().noAsync)})
    EXPECT_FALSE(v->IsDisabled());
}

TEST_F(Pages, PicturesOfThePages) {
  // Page 1 in both modes.
  for (qk::DWORD mode : {qk_wiz::wmPlain, qk_wiz::wmNewApplication}) {
    CNewApplicationWizard wz;
    wz.mode = mode;
    wz.Init(vcore::TRect{0, 0, 0, 0});
    view::CBackground b;
    b.Register(&wz);
    // In this mode page 1 offers to finish at once: the button that otherwise cancels carries the
    // Finish command and is the default one, and a separate close button is added. After Next the
    // cancel command is back, and the default moves to the Next button.
    if (mode == qk_wiz::wmNewApplication) {
      EXPECT_EQ(qk_wiz::kCmFinishWizard, wz.cancelButton->Command);
      EXPECT_TRUE(wz.cancelButton->IsDefault);
      EXPECT_FALSE(wz.nextButton->IsDefault);
      ASSERT_NE(nullptr, wz.Page().extraClose);
    }
    ExpectGolden(mode == qk_wiz::wmPlain ? "page_1" : "page_1_new_application", vtest::WindowImage(&wz), 48, 0.03);
    if (mode == qk_wiz::wmNewApplication) {
      Next(wz);
      EXPECT_EQ(qk_wiz::kCmCancelWizard, wz.cancelButton->Command);
      EXPECT_TRUE(wz.nextButton->IsDefault);
    }
    wz.Done();
  }
  Start();
  for (int i = 0; i < 4; ++i)
    Next(w);
  ASSERT_EQ(5u, w.pageNumber);
  ExpectGolden("page_5", vtest::WindowImage(&w), 48, 0.03);
  Next(w);
  ASSERT_EQ(6u, w.pageNumber);
  ExpectGolden("page_6_tabs", vtest::WindowImage(&w), 48, 0.03);
  // Page 7 lies between pages 6 and 8 on the default path, so two steps are needed here.
  Next(w);
  Next(w);
  ASSERT_EQ(8u, w.pageNumber);
  ExpectGolden("page_8", vtest::WindowImage(&w), 48, 0.03);
}

// The button with the focus shows it plainly, in the text's dark ink as
// the other controls do: its edge is dark all round and the dotted mark
// runs inside it. Without the focus the edge is the frame's grey again.
TEST_F(Pages, TheFocusedButtonShowsItsFocusPlainly) {
  Start();
  vcont::CButton* next = w.nextButton;
  ASSERT_NE(nullptr, next);
  next->Select();
  ASSERT_TRUE(next->IsSelected());
  const vcore::TRect r = next->Rect;
  // The button's rectangle counts from the client area but the picture covers the whole window, so
  // the client offset is added before cutting the button out. Each call takes a new picture, which
  // lets the same lambda show both states.
  auto button = [&] { return vtest::WindowImage(&w).copy(r.x + w.ClientX, r.y + w.ClientY, r.w, r.h); };
  // The top edge and the sides' upper half (the window's bottom frame
  // covers the buttons' last rows).
  auto darkEdge = [](const QImage& b) {
    for (int x = 0; x < b.width(); ++x)
      if (qGray(b.pixel(x, 0)) > 64) return false;
    // Only the upper half of the left and right edges is looked at; one point lighter than 64 is
    // enough for the edge not to count as dark.
    for (int y = 0; y < b.height() / 2; ++y)
      if (qGray(b.pixel(0, y)) > 64 || qGray(b.pixel(b.width() - 1, y)) > 64) return false;
    return true;
  };
  const QImage focused = button();
  EXPECT_TRUE(darkEdge(focused));
  ExpectGolden("focused_button", focused, 8, 0.0);
  // Selecting another button takes the focus away from Next, so the second picture shows the same
  // button without it.
  w.cancelButton->Select();
  ASSERT_FALSE(next->IsSelected());
  EXPECT_FALSE(darkEdge(button()));
}

// Runs the wizard modally while the steps run one by one inside its loop;
// its closing command.
std::uint32_t RunWithSteps(view::CBackground& bg, CNewApplicationWizard& w, std::vector<std::function<void()>> steps) {
  // Filled in by the lambda when RunModal returns. The last step therefore has to send a command
  // that closes the wizard, or the modal loop would have no end.
  std::uint32_t result = 0;
  vtest::RunWithSteps([&] { result = bg.RunModal(&w, view::rmCenterScreen); }, std::move(steps));
  return result;
}

// No text of a page is cut (static texts, radio buttons, check boxes and
// buttons as wide as their text, paragraphs as high as their wrapped
// lines), none runs past the page's right edge, and no control of a titled
// group lies over the title's line, on every page of every path through
// the wizard, in both modes, and on the summary.
TEST_F(Pages, EveryPagesTextsAreWhole) {
  // Uses failures that do not stop the test, so one run reports every cut text on every page, each
  // with the mode, path and page it was found on.
  auto expectWhole = [](CNewApplicationWizard& wz, const std::string& where) {
    for (const vcont::TCutText& t : vcont::CutTexts(&wz)) ADD_FAILURE() << where << ": " << vcont::Describe(t);
    // The height of a line in the default font is taken as the height of a group's title; a child
    // must start at that height or lower.
    const std::int32_t title = vgr::GetTextD(vgr::DefaultFont());
    for (view::CView* v : wz.Children()) {
      if (v->IsVisible() && dynamic_cast<vcont::CCheckBox*>(v) != nullptr) {
        EXPECT_LE(v->Rect.x + v->Rect.w, wz.width) << where << ": " << static_cast<vcont::CControl*>(v)->Text();
      }
      auto* group = dynamic_cast<vcont::CButtonGroup*>(v);
      // A group without a frame has no title line to keep free, so its children are not checked.
      if (group == nullptr || !group->Framed()) continue;
      // The children's rectangles count from their group's corner, so the right edge is compared
      // with the group's width alone.
      for (view::CView* c : group->Children()) {
        EXPECT_GE(c->Rect.y, title) << where << ": a control over the title of a group";
        EXPECT_LE(c->Rect.x + c->Rect.w, group->Rect.w) << where << ": a control past its group's edge";
      }
    }
  };
  // The paths are chosen so that each of the eight pages is met at least once: {true, 1, 2} passes
  // through all of them, and {true, 3, 1} shows the last page after a single panel.
  const struct {
    bool realTime;
    int config, method;
  } paths[] = {{true, 3, 1}, {false, 2, 1}, {true, 1, 2}, {false, 1, 1}, {true, 1, 5}, {true, 1, 11}};
  for (const qk::DWORD mode : {qk_wiz::wmPlain, qk_wiz::wmNewApplication})
    for (const auto& c : paths) {
      CNewApplicationWizard wz;
      wz.mode = mode;
      wz.Init(vcore::TRect{0, 0, 0, 0});
      view::CBackground b;
      b.Register(&wz);
      if (!c.realTime) ClickOn(&wz, wz.Page().dataDriven);
      for (int step = 0; step < 10; ++step) {
        const std::string where = "mode " + std::to_string(mode) + (c.realTime ? ", real time" : ", data driven") +
                                  ", configuration " + std::to_string(c.config) + ", method " +
                                  std::to_string(c.method) + ", page " + std::to_string(wz.pageNumber);
        if (wz.pageNumber == 3) ClickOn(&wz, wz.Page().config[c.config - 1]);
        if (wz.pageNumber == 4) ClickOn(&wz, wz.Page().method[c.method - 1]);
        // Checked after the clicks on pages 3 and 4, so the texts are seen with the choice of this
        // path in effect. The loop is left after the check, so page 8 is examined as well.
        expectWhole(wz, where);
        if (wz.pageNumber == 8) break;
        Next(wz);
      }
      wz.Done();
    }
  // The summary of each configuration's text: a single panel, panels
  // without choice, tabs only, and a choice.
  const struct {
    INT config, method;
  } summaries[] = {{pcSinglePanel, smTabsAndKeys}, {pcWithoutChoice, smTabsAndKeys}, {pcWithChoice, smTabs},
                   {pcWithChoice, smMenuAndKeys}};
  for (const auto& c : summaries) {
    CNewApplicationWizard wz;
    wz.Init(vcore::TRect{0, 0, 0, 0});
    view::CBackground b;
    b.Register(&wz);
    // The fields are filled directly instead of through the pages; 5 is the length of "plant".
    rtbase::StrAssign(kNameHigh, wz.FileName, 5, "plant");
    wz.PanelConfig = c.config;
    wz.SwitchMethod = c.method;
    Next(wz);
    // Builds the summary without the Finish command being sent, so its texts can be checked for
    // each configuration without running the modal loop.
    wz.SetLastPage();
    expectWhole(wz, "summary of configuration " + std::to_string(c.config) + ", method " + std::to_string(c.method));
    wz.Done();
  }
}

TEST_F(Pages, AFullRunCreatesTheApplicationAndEndsOnTheSummary) {
  Start();
  Type(w, w.Page().fileName, "plant");
  // A relative path with a backslash, neither folder existing yet. It must resolve to apps/new
  // under the work folder, which is the current one.
  Type(w, w.Page().directory, "apps\\new");
  QImage summary;
  const std::uint32_t result = RunWithSteps(bg, w,
                                            {
                                                ToLastPage(),
                                                [&] {
                                                  ASSERT_EQ(8u, w.pageNumber);
                                                  Command(w, qk_wiz::kCmFinishWizard);
                                                },
                                                [&] {
                                                  // On the summary there is nothing to go back or on
                                                  // to: both buttons are gone, and the remaining one
                                                  // carries the closing command.
                                                  EXPECT_EQ(nullptr, w.backButton);
                                                  EXPECT_EQ(nullptr, w.nextButton);
                                                  EXPECT_EQ(qk_wiz::kCmFinished, w.cancelButton->Command);
                                                  // The picture has to be taken here, while the window
                                                  // is still open; it is compared after the modal run
                                                  // has ended.
                                                  summary = vtest::WindowImage(&w);
                                                  // The file it wrote, shown with '/'.
                                                  bool shown = false;
                                                  for (view::CView* v : w.Children())
                                                    if (auto* t = dynamic_cast<vcont::CStaticText*>(v))
                                                      shown = shown || t->Text().ends_with("/apps/new/plant.qk");
                                                  EXPECT_TRUE(shown);
                                                  Command(w, qk_wiz::kCmFinished);
                                                },
                                            });
  EXPECT_EQ(qk_wiz::kCmFinished, result);
  ExpectGolden("summary", summary, 48, 0.03);
  const fs::path made = work_ / "apps" / "new" / "plant.qk";
  ASSERT_TRUE(fs::is_regular_file(made));
  // Both sides are brought to canonical form, so that backslashes in the wizard's path or a link
  // in the temporary folder's path do not make the same file look like two.
  EXPECT_EQ(fs::canonical(made), fs::canonical(w32::MapPathA(w.TargetPath)));
  // The defaults but the title: the generator's text.
  std::stringstream text;
  // Read in binary, so that the line ends are compared as they were written, with carriage return
  // and line feed.
  text << std::ifstream(made, std::ios::binary).rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("    win_title = 'plant';\r\n"));
  EXPECT_TRUE(text.str().ends_with("end_instrument;\r\n"));
}

TEST_F(Pages, AFailedCreationReturnsToPage1WithItsButtons) {
  // A folder where the file should be.
  fs::create_directories(work_ / "taken" / "abc.qk");
  Start();
  // The name is already taken by a folder, so the file cannot be created. The failure shows only
  // after Finish on page 8, when the wizard has left page 1 long ago.
  Type(w, w.Page().fileName, "abc.qk");
  Type(w, w.Page().directory, (work_ / "taken").c_str());
  testing::internal::CaptureStderr();
  const std::uint32_t result = RunWithSteps(bg, w,
                                            {
                                                ToLastPage(),
                                                [&] { Command(w, qk_wiz::kCmFinishWizard); },
                                                [&] {
                                                  EXPECT_EQ(1u, w.pageNumber);
                                                  ASSERT_NE(nullptr, w.backButton);
                                                  ASSERT_NE(nullptr, w.nextButton);
                                                  EXPECT_TRUE(w.backButton->IsDisabled());
                                                  EXPECT_EQ(qk_wiz::kCmCancelWizard, w.cancelButton->Command);
                                                  // The history starts afresh with the single entry 1,
                                                  // unlike after a refused overwrite, which adds an
                                                  // entry. With nothing before page 1, Back is
                                                  // disabled.
                                                  EXPECT_EQ((std::vector<qk::DWORD>{1}), History(w));
                                                  // Ends the modal run by cancelling, since after a
                                                  // failed creation the wizard stays open; the result
                                                  // checked below is this command.
                                                  Command(w, qk_wiz::kCmCancelWizard);
                                                },
                                            });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(qk_wiz::kCmCancelWizard, result);
  EXPECT_NE(std::string::npos, log.find("Nelze vytvořit soubor abc.qk")) << log;
}

}  // namespace pages_tests

namespace pages_tests {

TEST_F(Pages, ThePluginAnswersItsFlagsNameAndIcon) {
  auto info = w32::ProcAs<qk_wiz::TGetWizardInfo>(w32::GetProcAddress(plugin_, "GetWizardInfo"));
  ASSERT_NE(nullptr, info);
  EXPECT_NE(nullptr, w32::GetProcAddress(plugin_, "DoWizard"));
  qk::DWORD flags = 0;
  vgr::TIcon icon = nullptr;
  char name[64] = {};
  // The length passed is the highest index the plug-in may write, so a buffer of 64 bytes goes
  // with 63.
  info(&flags, &icon, 63, name);
  EXPECT_EQ(0x103u, flags);
  EXPECT_STREQ("Průvodce novou aplikací"_cz, name);
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  EXPECT_EQ(20, iw);
  EXPECT_EQ(20, ih);
  // Cut at the highest index given.
  char shorter[9] = {};
  info(&flags, &icon, 7, shorter);
  // Index 7 as the highest leaves eight characters, exactly the first word. The length is given
  // explicitly, so the comparison does not depend on a closing zero.
  EXPECT_EQ(std::string("Průvodce"_cz).substr(0, 8), std::string(shorter, 8));
}

TEST_F(Pages, BrowseTakesTheDirectoryFromTheDialog) {
  Start();
  const fs::path script = work_ / "dialogs.txt";
  // The script's one line is the folder the dialog will answer with. The file is written and
  // closed before the variable names it and the command opens the dialog.
  std::ofstream(script) << (work_ / "chosen").string() << "\n";
  ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  testing::internal::CaptureStderr();
  Command(w, kCmBrowse);
  const std::string asked = testing::internal::GetCapturedStderr();
  ::unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_NE(std::string::npos, asked.find("Výběr adresáře aplikace")) << asked;
  // The chosen folder must reach both the wizard's field and the edit box, or the page would show
  // something other than what is used.
  EXPECT_EQ((work_ / "chosen").string(), w.Directory);
  EXPECT_EQ((work_ / "chosen").string(), w.Page().directory->Text());
}

TEST_F(Pages, LargeFontsGiveTheWiderPagesAndPage8sShortText) {
  // The resolution is raised just for Start, as the wizard takes its page width while
  // initialising; it is put back at once so that later tests are not affected. The width of 455 is
  // still there after the change back.
  utilkit::SetDisplayPixelsPerInch(120, 120);
  Start();
  utilkit::SetDisplayPixelsPerInch(96, 96);
  EXPECT_EQ(455, w.pageWidth);
  Next(w);
  Next(w);
  Choose(w.Page().config[2]);
  Next(w);
  ASSERT_EQ(8u, w.pageNumber);
  bool shortText = false;
  // The paragraph is looked for by its full text among all the children of the window, so the test
  // does not depend on where page 8 keeps it.
  for (view::CView* v : w.Children())
    if (auto* p = dynamic_cast<vcont::CParagraphText*>(v))
      shortText = shortText || p->Text() == std::string(
                                                "Zde můžeme nastavit několik nejdůležitějších parametrů, které mohou "
                                                "ovlivnit správný start, běh a časování aplikačního programu."_cz);
  EXPECT_TRUE(shortText);
}

}  // namespace pages_tests
