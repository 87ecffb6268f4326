// The start dialog and the format and redirection questions, driven with
// synthetic clicks and keys: every answer of their tables, the stored
// answers they preselect and keep on cancel, the file names they show,
// and their pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "golden_files.h"
#include "texts_whole.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/icons.h"
#include "qke_dlg/options.h"
#include "qke_dlg/questions.h"
#include "qke_dlg/start_dialog.h"
#include "views/vtest.h"
#include "views/view.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace start_questions_tests {

// Shared set-up for the tests below, run once before the first of them. It starts the view
// library, then the dialogs, then the icons; tests that build a dialog directly on a background,
// with no host environment, rely on it.
class StartAndQuestions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A failed ASSERT returns from this function at once, so the dialogs and icons are not
    // initialised on top of a view library that did not start.
    ASSERT_TRUE(view::Init_());
    qke_dlg::Init_();
    // The icons are process-wide, so a non-null piNewApp means they are already loaded and must
    // not be loaded a second time.
    if (qke_bmp::piNewApp == nullptr) {
      qke_bmp::InitModule();
      qke_bmp::InitIcons();
    }
  }
};

// Types a text into the focused control of the window.
void Type(view::CView* top, const std::string& text) {
  // Each character is sent as a press and a release with both a key code and the character itself:
  // 'b' goes out as key 66 ('B') with character 98, '/' as key 0 with character 47. The casts to
  // unsigned char matter because isalnum and toupper are undefined for negative values.
  for (char c : text) {
    // Letters and digits with their keys, other characters alone.
    const std::uint32_t key = std::isalnum(static_cast<unsigned char>(c))
                                  ? std::uint32_t(std::toupper(static_cast<unsigned char>(c)))
                                  : 0;
    vtest::KeyPress(top, key, std::uint8_t(c));
    vtest::KeyRelease(top, key, std::uint8_t(c));
  }
}

// --- The start dialog ------------------------------------------------------------------------

using Start = qke_dlg::CStartDialog;

// Runs a start dialog (with the recent paths) modally over the background
// while the steps act on it; the answer and the path box's text.
std::uint32_t RunStart(view::CBackground& background, const std::vector<std::string>& recent,
                       std::vector<std::function<void(Start&)>> steps, std::string& path) {
  Start dialog;
  // The lines are added before the dialog runs, in the order given, so the first path of the
  // vector is the first one added.
  for (const std::string& r : recent) dialog.AddRecentFile(std::uint32_t(r.size()), r.c_str());
  std::uint32_t answer = 0;
  // RunModal does not return until the dialog closes, so the steps have to be run from within its
  // loop. The last step must close the dialog, by OK, a double-click, Escape or a close request;
  // otherwise the call would not come back.
  vtest::RunWithSteps<Start>([&] { answer = background.RunModal(&dialog, view::rmCenterOwner); }, std::move(steps),
                             &background);
  // The path box belongs to the dialog, so its text is copied out before Done() takes the dialog
  // down.
  path = dialog.Path.Text();
  dialog.Done();
  return answer;
}

// Runs one modal dialog per table row and compares both the answer and the text left in the path
// box. The cancelling rows expect an empty path, as do the new application and the sample, because
// nothing was typed or chosen there.
TEST_F(StartAndQuestions, EachChoiceOfTheStartDialogGivesItsAnswer) {
  view::CBackground background;
  const std::string recent = "/home/engineer/plant/Pumps.qk";
  auto ok = [](Start& d) { vtest::ClickOn(d, d.OK); };
  struct Case {
    const char* what;
    std::vector<std::string> recent;
    std::vector<std::function<void(Start&)>> steps;
    std::uint32_t answer;
    std::string path;
  } cases[] = {
      {"a new application is the first choice", {}, {ok}, qke_dlg::saCreateNew, ""},
      {"an existing one by a typed path",
       {},
       {[](Start& d) { vtest::ClickOn(d, d.Choices[1]); },
        [](Start& d) {
          // The click on the second choice in the step before must already have enabled the path
          // box; Select() then gives it the focus, which Type needs for its keys to arrive there.
          EXPECT_FALSE(d.Path.IsDisabled());
          d.Path.Select();
          Type(&d, "/srv/boiler.qk");
        },
        ok},
       qke_dlg::saOpenExisting,
       "/srv/boiler.qk"},
      {"a recent one fills the path",
       {recent, "/home/engineer/plant/boiler.qk"},
       {[](Start& d) { vtest::ClickOn(d, d.Choices[1]); }, [](Start& d) { vtest::ClickOn(d, *d.Recent.Pane); }, ok},
       qke_dlg::saOpenExisting,
       recent},
      {"a recent line double-clicked",
       {recent},
       {[](Start& d) { vtest::ClickOn(d, d.Choices[1]); },
        [](Start& d) {
          // DoubleClick wants a point relative to the dialog's window, while 6, 6 is relative to
          // the list. With the list at 110, 210 on the screen, the dialog at 100, 200 and a client
          // offset of 3, 20, the point becomes 116 - 100 + 3 = 19 and 216 - 200 + 20 = 36. No OK
          // step follows: the double-click alone has to close the dialog with the answer.
          std::int32_t x = 6, y = 6;
          d.Recent.ConvertToAbs(x, y);
          std::int32_t dx = 0, dy = 0, cx = 0, cy = 0;
          d.ConvertToAbs(dx, dy);
          d.GetClientOffset(cx, cy);
          vtest::DoubleClick(&d, x - dx + cx, y - dy + cy);
        }},
       qke_dlg::saOpenExisting,
       recent},
      {"the sample", {}, {[](Start& d) { vtest::ClickOn(d, d.Choices[2]); }, ok}, qke_dlg::saSample, ""},
      {"the close request", {}, {[](Start& d) { view::CEventHandler::Send(&d, vcore::evCommand, vcore::cmClose); }},
       qke_dlg::saCancel, ""},
      {"Escape", {}, {[](Start& d) { vtest::KeyPress(&d, vcore::VK_ESCAPE, 27); }}, qke_dlg::saCancel, ""},
  };
  // The loop variable is not const because the steps are moved out of the row; a row can therefore
  // be run just once.
  for (Case& c : cases) {
    std::string path;
    EXPECT_EQ(c.answer, RunStart(background, c.recent, std::move(c.steps), path)) << c.what;
    EXPECT_EQ(c.path, path) << c.what;
  }
}

TEST_F(StartAndQuestions, TheOpenControlsFollowTheOpenChoiceAndARecentLineShowsTheModuleName) {
  view::CBackground background;
  Start dialog;
  // The number is an upper limit and not the length: 63 is passed for a path of 29 characters, and
  // the line still shows exactly the path.
  dialog.AddRecentFile(63, "/home/engineer/plant/pumps.qk");
  ASSERT_EQ(1, dialog.Recent.Count());
  // The module name is the file name without directory and extension, with a capital first letter;
  // the path after it keeps its own spelling.
  EXPECT_EQ("Pumps  (/home/engineer/plant/pumps.qk)", dialog.Recent.Item(0)->Text);
  // The first line is selected from the start, even though the list is still disabled while the
  // first choice is checked.
  EXPECT_EQ(0, dialog.Recent.GetSel());
  EXPECT_TRUE(dialog.Choices[0].Checked());
  EXPECT_TRUE(dialog.Recent.IsDisabled());
  EXPECT_TRUE(dialog.Path.IsDisabled());
  EXPECT_TRUE(dialog.Browse.IsDisabled());
  // This dialog is not run modally, so it is registered with the background by hand before it gets
  // clicks or is drawn. Forget() has to undo that before Done() and before the local object goes
  // out of scope.
  background.Register(&dialog);
  vtest::ClickOn(dialog, dialog.Choices[1]);
  EXPECT_FALSE(dialog.Recent.IsDisabled());
  EXPECT_FALSE(dialog.Browse.IsDisabled());
  // Taken while the second choice is checked, so the stored picture shows the open controls
  // enabled; the click on the third choice below disables them again.
  ExpectGolden("start_dialog", vtest::WindowImage(&dialog), 8, 0.01);
  ide_test::ExpectTextsWhole(&dialog, "start dialog");
  vtest::ClickOn(dialog, dialog.Choices[2]);
  EXPECT_TRUE(dialog.Path.IsDisabled());
  background.Forget(&dialog);
  dialog.Done();
}

// The environment's recent applications fill the list; the answer's path
// is bounded by the caller's buffer.
TEST_F(StartAndQuestions, AskStartListsTheRecentApplicationsOfTheEnvironment) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  host.AnswerStart("");
  host.IDE->AddRecentFile("/plant/second.qk");
  host.IDE->AddRecentFile("/plant/first.qk");
  std::size_t lines = 0;
  // The limit passed is 7, leaving room for the closing null, so "/plant/first.qk" comes back as
  // "/plant/". The initial "x" would show up in the comparison if the call left the buffer
  // untouched.
  char path[8] = "x";
  std::uint32_t answer = 0;
  vtest::RunWithSteps<Start>([&] { answer = qke_dlg::AskStart(sizeof path - 1, path); },
                             {[&](Start& d) {
                                lines = std::size_t(d.Recent.Count());
                                EXPECT_EQ("/plant/first.qk", d.LinePath(0));
                                vtest::ClickOn(d, d.Choices[1]);
                              },
                              [](Start& d) { vtest::ClickOn(d, *d.Recent.Pane); },
                              [](Start& d) { vtest::ClickOn(d, d.OK); }},
                             host.IDE->Owner);
  EXPECT_EQ(2u, lines);
  EXPECT_EQ(qke_dlg::saOpenExisting, answer);
  EXPECT_STREQ("/plant/", path);
}

// Headless programs with nobody to answer set the answer beforehand; the
// path is bounded by the caller's buffer.
TEST_F(StartAndQuestions, TheHeadlessSettingAnswersWithoutTheDialog) {
  // The value is copied into a string because the setenv calls below may invalidate what getenv
  // returned. Afterwards the pointer serves only to tell an unset variable from an empty one.
  const char* before = std::getenv(qke_dlg::kStartAnswerSetting);
  const std::string saved = before != nullptr ? before : "";
  const struct {
    const char* setting;
    std::uint32_t answer;
    const char* path;
  } cases[] = {
      {"new", qke_dlg::saCreateNew, ""},
      {"sample", qke_dlg::saSample, ""},
      {"cancel", qke_dlg::saCancel, ""},
      {"open /plant/boiler.qk", qke_dlg::saOpenExisting, "/plant/"},
      {"open ", qke_dlg::saCancel, ""},
      {"yes", qke_dlg::saCancel, ""},
  };
  for (const auto& c : cases) {
    ::setenv(qke_dlg::kStartAnswerSetting, c.setting, 1);
    // Refilled for every row, so the rows with an empty path prove that the call clears the
    // buffer. "open " with no path after it and an unknown word such as "yes" both count as
    // cancel.
    char path[8] = "x";
    EXPECT_EQ(c.answer, qke_dlg::AskStart(sizeof path - 1, path)) << c.setting;
    EXPECT_STREQ(c.path, path) << c.setting;
    // No dialog was left behind.
    EXPECT_EQ(nullptr, vtest::OpenWindow<Start>()) << c.setting;
  }
  // Restored because the environment is shared by the whole process: a setting left behind would
  // make a later AskStart answer without showing its dialog.
  if (before != nullptr) ::setenv(qke_dlg::kStartAnswerSetting, saved.c_str(), 1);
  else ::unsetenv(qke_dlg::kStartAnswerSetting);
}

// --- The format and redirection questions --------------------------------------------------

using Question = qke_dlg::CQuestionDialog;

// Both slash and backslash end the directory part. An extension given as second argument replaces
// the file's own and is lower-cased too, so "RED" gives "Pumps.red".
TEST_F(StartAndQuestions, TheShownFileNameIsLowerCasedWithACapitalFirstLetter) {
  EXPECT_EQ("Pumps.dw", qke_dlg::ShownFileName("C:\\PLANT\\PUMPS.DW"));
  EXPECT_EQ("Pumps.qk", qke_dlg::ShownFileName("/plant/PUMPS.DW", "qk"));
  EXPECT_EQ("Pumps.red", qke_dlg::ShownFileName("/plant/pumps.qk", "RED"));
}

// What a question showed and answered. The preselection starts at -2 because -1 is a real result,
// meaning that no choice is selected; -2 thus reveals that the step did not run.
struct TAsked {
  std::uint32_t answer = 0;
  std::int32_t preselected = -2;
  bool thirdDisabled = false;
  bool cancelShown = false;
  std::string message;
  std::string first;
};

// Runs a question while `act` works on it (after the preselection is
// read).
TAsked AskQuestion(view::CBackground& background, const std::function<std::uint32_t()>& ask,
                   const std::function<void(Question&)>& act) {
  TAsked out;
  // The dialog is read before `act` is called, since `act` clicks a choice and closes the
  // question. Texts are converted from code page 1250 to UTF-8 to match the literals in this
  // source.
  vtest::RunWithSteps<Question>([&] { out.answer = ask(); },
                                {[&](Question& q) {
                                   out.preselected = q.Selected();
                                   out.thirdDisabled = q.Choices[2].IsDisabled();
                                   // A cancel button without an owner was not put into the dialog,
                                   // which is how a question without cancel is recognised.
                                   out.cancelShown = q.Cancel.Owner != nullptr;
                                   out.message = w32::Cp1250ToUtf8(q.MessageText.c_str());
                                   out.first = w32::Cp1250ToUtf8(q.Choices[0].Text().c_str());
                                   act(q);
                                 }},
                                &background);
  return out;
}

void Pick(Question& q, int choice) {
  // A negative choice clicks nothing, so the preselection, or the lack of one, is what OK then
  // answers.
  if (choice >= 0) vtest::ClickOn(q, q.Choices[choice]);
}

TEST_F(StartAndQuestions, TheFormatQuestionPreselectsTheStoredAnswerAndStoresTheNewOne) {
  view::CBackground background;
  const char* path = "/plant/PUMPS.DW";
  // The three choices stand for 196, 0 and 192 in that order. A stored 7 matches none of them, so
  // nothing is preselected and OK gives 196. Cancel answers 5 and leaves the stored value alone,
  // even after another choice was clicked: stored 0, third picked, cancelled, still 0.
  struct Case {
    std::uint32_t stored;
    std::int32_t preselected;
    int pick;  // -1: OK on the preselection
    bool cancel;
    std::uint32_t answer, storedAfter;
  } cases[] = {
      {196, 0, -1, false, 196, 196}, {0, 1, -1, false, 0, 0},        {192, 2, -1, false, 192, 192},
      {7, -1, -1, false, 196, 196},  {196, 0, 2, false, 192, 192},  {196, 0, 1, false, 0, 0},
      {0, 1, 2, true, 5, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t stored = c.stored;
    const TAsked a = AskQuestion(
        background, [&] { return qke_dlg::AskFormatChange(&background, 259, path, stored); },
        [&](Question& q) {
          ide_test::ExpectTextsWhole(&q, "format question");
          Pick(q, c.pick);
          vtest::ClickOn(q, c.cancel ? q.Cancel : q.OK);
        });
    EXPECT_EQ(c.preselected, a.preselected) << c.stored;
    EXPECT_EQ(c.answer, a.answer) << c.stored << " " << c.pick;
    EXPECT_EQ(c.storedAfter, stored) << c.stored << " " << c.pick;
  }
  // The close request must act like the cancel button: answer 5, stored value untouched.
  std::uint32_t stored = 196;
  const TAsked a = AskQuestion(
      background, [&] { return qke_dlg::AskFormatChange(&background, 259, path, stored); },
      [](Question& q) { view::CEventHandler::Send(&q, vcore::evCommand, vcore::cmClose); });
  EXPECT_EQ(5u, a.answer);
  EXPECT_EQ(196u, stored);
  EXPECT_EQ("Formát aplikace Pumps.dw systému Dashwell byl upraven podle pravidel systému Quorvik Lab. Aplikace má nyní "
            "formát neslučitelný s",
            a.message);  // cut after 128 characters
  // The path ends in PUMPS.DW, yet this choice names Pumps.qk, the file that would be created.
  EXPECT_EQ("Vytvořit novou aplikaci systému Quorvik Lab (Pumps.qk)", a.first);
}

TEST_F(StartAndQuestions, TheRedirectionQuestionGivesItsAnswersAndTheThirdChoiceOnlyWhenAllowed) {
  view::CBackground background;
  const char* path = "/plant/Pumps.qk";
  // Here the choices stand for 209, 210 and 0. The third is enabled when keepAllowed or
  // directories is set, and disabled in the last row, where both are false: the stored 0 then
  // cannot be preselected and OK falls back to 210. When settled is true the stored 209 is passed
  // over, the third choice is preselected and 0 is answered and stored.
  struct Case {
    const char* what;
    bool cancelAllowed, keepAllowed, directories, settled;
    std::uint32_t stored;
    std::int32_t preselected;
    int pick;
    bool cancel;
    std::uint32_t answer, storedAfter;
    bool thirdDisabled;
  } cases[] = {
      {"stored 209", true, true, false, false, 209, 0, -1, false, 209, 209, false},
      {"stored 210", true, true, false, false, 210, 1, -1, false, 210, 210, false},
      {"stored 0", true, false, true, false, 0, 2, -1, false, 0, 0, false},
      {"settled", true, true, true, false, 209, 0, -1, false, 209, 209, false},
      {"already answered", true, true, false, true, 209, 2, -1, false, 0, 0, false},
      {"the second picked", true, true, false, false, 209, 0, 1, false, 210, 210, false},
      {"cancel keeps the answer", true, true, false, false, 210, 1, 0, true, 5, 210, false},
      {"no cancel and no third", false, false, false, false, 0, -1, -1, false, 210, 210, true},
  };
  for (const Case& c : cases) {
    std::uint32_t stored = c.stored;
    const TAsked a = AskQuestion(
        background,
        [&] {
          return qke_dlg::AskRedirection(&background, 259, path, c.cancelAllowed, c.keepAllowed, c.directories, stored,
                                         c.settled);
        },
        [&](Question& q) {
          ide_test::ExpectTextsWhole(&q, std::string("redirection question, ") + c.what);
          Pick(q, c.pick);
          vtest::ClickOn(q, c.cancel ? q.Cancel : q.OK);
        });
    EXPECT_EQ(c.preselected, a.preselected) << c.what;
    EXPECT_EQ(c.answer, a.answer) << c.what;
    EXPECT_EQ(c.storedAfter, stored) << c.what;
    EXPECT_EQ(c.thirdDisabled, a.thirdDisabled) << c.what;
    EXPECT_EQ(c.cancelAllowed, a.cancelShown) << c.what;
  }
  // Without a cancel button the close request takes the answer too.
  std::uint32_t stored = 209;
  // With cancel not allowed there is no 5 to return, so closing gives the preselected 209.
  const TAsked closed = AskQuestion(
      background, [&] { return qke_dlg::AskRedirection(&background, 259, path, false, true, false, stored, false); },
      [](Question& q) { view::CEventHandler::Send(&q, vcore::evCommand, vcore::cmClose); });
  EXPECT_EQ(209u, closed.answer);
  EXPECT_EQ("zkopírovat Pumps.red do sekce directories, a poté jej odstranit", closed.first);
}

TEST_F(StartAndQuestions, TheQuestionsShowTheirPictures) {
  view::CBackground background;
  const std::string choices[3] = {"první"_cz, "druhá"_cz, "třetí"_cz};
  for (const auto& [name, picture] : {std::pair<const char*, std::uint32_t>{"format_question", qke_dlg::kFormatPicture},
                                      {"redirection_question", qke_dlg::kRedirectionPicture}}) {
    // The dialog is built directly, without the asking functions, so that the picture can be
    // checked and drawn with no modal loop.
    Question q("Otázka"_cz, picture, "Zpráva otázky."_cz, choices, true);
    // ASSERT and not EXPECT, because the next line dereferences the picture.
    ASSERT_NE(nullptr, q.Picture);
    EXPECT_FALSE(q.Picture->DataEmpty()) << name;
    q.Preselect(0);
    background.Register(&q);
    ExpectGolden(name, vtest::WindowImage(&q), 8, 0.01);
    ide_test::ExpectTextsWhole(&q, name);
    background.Forget(&q);
    q.Done();
  }
}

// The environment's own answers: the window's settings are read and
// written.
TEST_F(StartAndQuestions, TheQuestionsUseTheAnswersTheEnvironmentKeeps) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  // This form of AskFormatChange takes no stored value; it reads and writes this setting. 0
  // preselects the second choice, and picking the third must leave 192 here.
  host.IDE->Settings.Dialogs.FormatChange = 0;
  std::int32_t preselected = -2;
  std::uint32_t answer = 0;
  vtest::RunWithSteps<Question>([&] { answer = qke_dlg::AskFormatChange(host.IDE, 259, "/a/b.dw"); },
                                {[&](Question& q) {
                                   preselected = q.Selected();
                                   vtest::ClickOn(q, q.Choices[2]);
                                   vtest::ClickOn(q, q.OK);
                                 }},
                                host.IDE->Owner);
  EXPECT_EQ(1, preselected);
  EXPECT_EQ(192u, answer);
  EXPECT_EQ(192u, host.IDE->Settings.Dialogs.FormatChange);
  // The state flag plays the part of the settled argument above: the third choice is preselected,
  // and OK writes 0 to the directories setting.
  host.IDE->State |= qke_com::stRedirectionAnswered;
  vtest::RunWithSteps<Question>(
      [&] { answer = qke_dlg::AskRedirection(host.IDE, 259, "/a/b.qk", true, true, false); },
      {[&](Question& q) {
         preselected = q.Selected();
         vtest::ClickOn(q, q.OK);
       }},
      host.IDE->Owner);
  EXPECT_EQ(2, preselected);
  EXPECT_EQ(0u, answer);
  EXPECT_EQ(0u, host.IDE->Settings.Dialogs.DirectoriesMerge);
}

// Saving a source of the sibling product asks the format question first:
// a new application takes the native extension, cancel refuses the save
// and keeps the question for next time, saving under another name takes
// the save dialog's name; a native source asks nothing.
TEST_F(StartAndQuestions, SavingASiblingSourceAsksTheFormatQuestionFirst) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  qke_com::CcomIDE* ide = host.IDE;
  // ConfirmSourceFormat changes the path in place, so the path goes through a buffer of 260 bytes,
  // passed with 259 as its limit, and is copied back after the question closes.
  auto confirm = [&](std::string& path, int choice, bool cancel) {
    char buffer[260] = {};
    std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
    bool agreed = false;
    vtest::RunWithSteps<Question>([&] { agreed = ide->FileServices->ConfirmSourceFormat(0, 259, buffer); },
                                  {[&](Question& q) {
                                    Pick(q, choice);
                                    vtest::ClickOn(q, cancel ? q.Cancel : q.OK);
                                  }},
                                  ide->Owner);
    path = buffer;
    return agreed;
  };
  std::string path = "/plant/pumps.dw";
  ide->State |= qke_com::stDashwellSource;
  // The first choice is clicked before cancel, so a refusal has to discard a choice already made.
  // The mark stays set, which is why the next confirm asks again without setting it anew.
  EXPECT_FALSE(confirm(path, 0, true));
  EXPECT_EQ("/plant/pumps.dw", path);
  EXPECT_TRUE(ide->State & qke_com::stDashwellSource);
  EXPECT_TRUE(confirm(path, 0, false));
  EXPECT_EQ("/plant/pumps.qk", path);
  EXPECT_FALSE(ide->State & qke_com::stDashwellSource);
  path = "/plant/pumps.dwx";
  // The agreed save above cleared the mark, so it is set again; otherwise no question would open
  // for the steps to answer. The trailing x of the extension survives: .dwx becomes .qkx.
  ide->State |= qke_com::stDashwellSource;
  EXPECT_TRUE(confirm(path, 0, false));
  EXPECT_EQ("/plant/pumps.qkx", path);
  const std::string other = (host.WorkDir / "other.qk").string();
  // The save dialog's answer must be queued beforehand, because the third choice opens that dialog
  // inside the confirm call.
  host.ScriptDialogs({other});
  ide->State |= qke_com::stDashwellSource;
  EXPECT_TRUE(confirm(path, 2, false));
  EXPECT_EQ(other, path);
  // Without the sibling's mark nothing is asked.
  char native[260] = "/plant/pumps.qk";
  // Called directly, with no steps waiting to answer a question, so it depends on the previous
  // confirm having cleared the mark.
  EXPECT_TRUE(ide->FileServices->ConfirmSourceFormat(0, 259, native));
  EXPECT_STREQ("/plant/pumps.qk", native);
}

}  // namespace start_questions_tests
