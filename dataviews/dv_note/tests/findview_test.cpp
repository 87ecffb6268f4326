// Find and replace in the text view: the dialog driven through its
// controls, find again forward and backward, the replace loop answered
// through the message box script or ended by a key, the histories and the
// recent files in the registry, and the File menu's recent files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vstream.h"
#include "views/vtest.h"
#include "w32/registry.h"

using namespace qk::literals;

namespace dv_note::find_test {

namespace fs = std::filesystem;

std::string TextOf(const CTextView& v) {
  return std::string(v.Buffer, v.GapStart) + std::string(v.Buffer + v.GapEnd + 1, v.BufferSize - 1 - v.GapEnd);
}

void Key(CTextView* v, std::uint32_t vk, std::uint8_t ch = 0, std::uint32_t mods = 0) {
  vcore::TEvent ev;
  ev.Kind = vcore::evKeyDown;
  ev.Code = vcore::MakeKeyCode(vk, ch, mods);
  v->ReceiveEvent(&ev);
}
void Command(CTextView* v, std::uint32_t id) {
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = id;
  v->ReceiveEvent(&ev);
}

std::string EditorKey() { return vcore::GetRegistryIniPath() + rnTextEditor; }

// The string values of a section of the editor's key, by name.
std::vector<std::string> Values(const char* section, const std::vector<const char*>& names) {
  vscan::CRegScannerA s;
  std::vector<std::string> out;
  const std::string key = EditorKey();
  if (s.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER) &&
      s.SetSection(DWORD(std::strlen(section)), section)) {
    for (const char* n : names) {
      char text[kHistoryTextSize] = {};
      out.push_back(s.GetKeyStr(1, n, kHistoryTextSize - 1, text) ? text : "-");
    }
  }
  s.Done();
  return out;
}

void SetValues(const char* section, const std::vector<std::pair<const char*, std::string>>& values) {
  vscan::CRegScannerA s;
  const std::string key = EditorKey();
  ASSERT_TRUE(s.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(s.CreateSection(DWORD(std::strlen(section)), section));
  for (const auto& [n, v] : values) s.SetKeyStr(1, n, DWORD(v.size()), v.c_str());
  s.Done();
}

// Points the message box script at the given answers for one test.
class BoxAnswers {
 public:
  explicit BoxAnswers(const std::string& answers) {
    static int serial = 0;
    // A script of its own each time; the last word is never reached.
    const std::string s = answers + ",end" + std::to_string(++serial);
    setenv("QK_MSGBOX_ANSWERS", s.c_str(), 1);
  }
  ~BoxAnswers() { unsetenv("QK_MSGBOX_ANSWERS"); }
};

class FindView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = fs::path(::testing::TempDir()) / ("qk_dv_note_home_" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("QK_HOME", home_.c_str(), 1);
    ASSERT_TRUE(view::Init_());
  }
  static void TearDownTestSuite() { fs::remove_all(home_); }
  void SetUp() override {
    vscan::CRegScannerA s;
    const std::string key = EditorKey();
    if (s.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)) {
      for (const char* section : {"Find Text", "Replace Text", "MRU Files"})
        s.DeleteSection(DWORD(std::strlen(section)), section);
    }
    s.Done();
  }
  void TearDown() override {
    for (CTextView* v : views_) End(v);
  }
  CTextView* Make(const std::string& text, DWORD extraFlags = 0) {
    auto* v = new CTextView;
    views_.push_back(v);
    v->Flags |= extraFlags;
    v->Init(vcore::TRect{0, 0, 400, 160});
    v->State |= view::sfSelected;
    v->InsertText(text.data(), DWORD(text.size()));
    v->SetLineIndex(0, 0);
    return v;
  }
  void End(CTextView*& slot) {
    CTextView* v = slot;
    slot = nullptr;
    if (!v) return;
    v->Done();
    delete v;
  }
  // Runs steps one by one from a timer while the code under test runs a
  // modal dialog; the dialog is the background's last window.
  std::size_t WithSteps(std::vector<std::function<void(CFindWindow&)>> steps, const std::function<void()>& run) {
    return vtest::RunWithSteps<CFindWindow>(run, std::move(steps), &bg_);
  }
  // A click in a control of the dialog (its own coordinates).
  static void ClickIn(CFindWindow& d, view::CView& v, std::int32_t x = 4, std::int32_t y = 4) {
    v.ConvertToAbs(x, y);
    vtest::Click(&d, x - d.Rect.x, y - d.Rect.y);
  }
  static inline fs::path home_;
  view::CBackground bg_;
  std::vector<CTextView*> views_;
};

TEST_F(FindView, DialogFindsTheSelectedWordAndF3StepsThroughTheMatches) {
  const std::string longText(300, 'L');
  SetValues("Find Text", {{"0", "first"}, {"2", longText}});
  CTextView* v = Make("abc abc abc\r\nend");
  ASSERT_EQ(2u, v->FindHistory.count);  // "1" is missing: two entries
  vlist::CBListElem* last = nullptr;
  ASSERT_TRUE(v->FindHistory.GetLast(last));
  EXPECT_EQ(longText.substr(0, kHistoryTextSize - 1), static_cast<CTextHistoryElem*>(last)->text);
  for (int i = 0; i < 3; ++i) Key(v, vcore::VK_RIGHT, 0, vcore::kcShift);

  // Ctrl+F proposes the selected word and the whole text; Backward, then
  // Forward again and OK.
  const std::size_t done = WithSteps(
      {
          [](CFindWindow& d) {
            EXPECT_EQ("abc", d.FindBox.GetText());
            EXPECT_TRUE(d.WholeText.Checked());
            EXPECT_EQ(2, d.FindBox.Count());  // the history
            ClickIn(d, d.Backward);
          },
          [](CFindWindow& d) {
            EXPECT_TRUE(d.Backward.Checked());
            ClickIn(d, d.Forward);
          },
          [](CFindWindow& d) { ClickIn(d, d.Ok); },
      },
      [&] { Key(v, 'F', 0x06, vcore::kcCtrl); });
  EXPECT_EQ(3u, done);
  EXPECT_TRUE(v->SelectActive);
  EXPECT_EQ(0u, v->Column);  // the whole text from its start: the first match
  EXPECT_EQ(3u, v->SelColumn);

  Key(v, vcore::VK_F3);
  EXPECT_EQ(4u, v->Column);
  Key(v, vcore::VK_F3);
  EXPECT_EQ(8u, v->Column);
  EXPECT_EQ(11u, v->SelColumn);
  // Shift+F3 goes back, and find again keeps the direction backward.
  Key(v, vcore::VK_F3, 0, vcore::kcShift);
  EXPECT_EQ(4u, v->Column);
  EXPECT_TRUE(v->FindOptions & foBackward);
  Command(v, cmFindAgain);
  EXPECT_EQ(0u, v->Column);

  // Nothing more backward: the message, the cursor where the search left it.
  ::testing::internal::CaptureStderr();
  Command(v, cmFindAgain);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The log is UTF-8.
  EXPECT_NE(std::string::npos, log.find("Hledaný text nebyl nalezen")) << log;

  // The history went to the registry, newest first.
  End(views_[0]);
  EXPECT_EQ((std::vector<std::string>{"abc", "first", longText.substr(0, kHistoryTextSize - 1), "-"}),
            Values("Find Text", {"0", "1", "2", "3"}));
}

// The text typed into the dialog's field, then Enter there: the field's
// text is found (Enter goes on to OK once the field has it).
TEST_F(FindView, EnterInTheFieldFindsTheTypedText) {
  CTextView* v = Make("one two\r\nTHREE two");
  const std::size_t done = WithSteps(
      {
          [](CFindWindow& d) {
            d.FindBox.SetTextString("");
            for (const char c : std::string("THREE")) vtest::KeyPress(&d, std::uint32_t(c), c);
          },
          [](CFindWindow& d) {
            EXPECT_EQ("THREE", d.FindBox.GetText());
            vtest::KeyPress(&d, vcore::VK_RETURN, '\r');
          },
      },
      [&] { Key(v, 'F', 0x06, vcore::kcCtrl); });
  EXPECT_EQ(2u, done);
  EXPECT_STREQ("THREE", v->FindText);
  EXPECT_TRUE(v->SelectActive);
  EXPECT_EQ(1u, v->Line);
  EXPECT_EQ(0u, v->Column);
  EXPECT_EQ(5u, v->SelColumn);
}

TEST_F(FindView, HistoryKeepsSixteenDistinctTextsNewestFirst) {
  vlist::CBList list;
  for (int i = 1; i <= 17; ++i) AddToHistory(list, ("t" + std::to_string(i)).c_str());
  AddToHistory(list, "t10");  // already there: no change
  AddToHistory(list, "");
  std::vector<std::string> got;
  vlist::CBListElem* e = nullptr;
  for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) got.push_back(static_cast<CTextHistoryElem*>(e)->text);
  ASSERT_EQ(16u, got.size());
  EXPECT_EQ("t17", got.front());
  EXPECT_EQ("t2", got.back());  // the first text went
  list.DisposeList();
}

TEST_F(FindView, ReplaceAllWithPromptFollowsTheAnswers) {
  struct Case {
    const char* answers;
    const char* result;
  };
  const Case cases[] = {
      {"yes,no,cancel", "bbb a a a"},
      {"yes,yes,yes,yes", "bbb bbb bbb bbb"},
      {"no,yes,no,yes", "a bbb a bbb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    CTextView* v = Make("a a a a");
    std::strcpy(v->FindText, "a");
    std::strcpy(v->ReplaceText, "bbb");
    v->FindOptions = foPrompt | foReplaceAll | foWholeText | foForward;
    BoxAnswers answers(c.answers);
    Command(v, cmDoReplace);
    EXPECT_EQ(c.result, TextOf(*v));
    EXPECT_TRUE(v->ReplaceMode);
  }
}

TEST_F(FindView, AKeyPressedDuringReplaceAllEndsTheLoop) {
  CTextView* v = Make("a a a a");
  std::strcpy(v->FindText, "a");
  std::strcpy(v->ReplaceText, "bbb");
  v->FindOptions = foReplaceAll | foWholeText | foForward;
  v->MakeEvent(vcore::evKeyDown, vcore::MakeKeyCode('Q', 'q'));
  Command(v, cmDoReplace);
  EXPECT_EQ("bbb a a a", TextOf(*v));
  vcore::TEvent left;
  EXPECT_FALSE(v->GetEvent(left));  // the key was taken with the command
}

TEST_F(FindView, ReplaceInsideASelectionWidensItsLastLine) {
  CTextView* v = Make("x\r\nxx\r\nend");
  std::strcpy(v->FindText, "x");
  std::strcpy(v->ReplaceText, "yyy");
  v->FindOptions = foReplaceAll | foSelectedText | foForward;
  v->SetLineIndex(0, 0);
  v->SelLine = 1;
  v->SelColumn = 2;
  v->SetSelectActive(true);
  Command(v, cmDoReplace);
  EXPECT_EQ("yyy\r\nyyyyyy\r\nend", TextOf(*v));
  EXPECT_TRUE(v->SelectActive);
  EXPECT_EQ(1u, v->SelLine);
  EXPECT_EQ(6u, v->SelColumn);  // widened by four columns for two matches
  EXPECT_EQ(0u, v->Line);
  EXPECT_EQ(0u, v->Column);
}

TEST_F(FindView, RecentFilesKeepTheFourNewestNumberedInTheFileMenu) {
  const fs::path dir = home_ / "files";
  fs::create_directories(dir);
  std::vector<std::string> names;
  for (int i = 1; i <= 5; ++i) {
    names.push_back((dir / ("f" + std::to_string(i) + ".txt")).string());
    std::ofstream(names.back(), std::ios::binary) << "file " << i;
  }
  CTextView* v = Make("", tfKeepRecentFiles);
  ASSERT_NE(nullptr, v->InitFriendMenu());
  EXPECT_EQ(nullptr, v->InitFriendMenu());
  char err[256];
  for (const std::string& n : names) ASSERT_TRUE(v->Open(DWORD(n.size()), n.c_str(), 255, err)) << err;
  auto recentItems = [&] {
    std::vector<std::string> texts;
    const view::TMenuItemRec& file = v->FriendMenu->Items().front();
    for (const view::TMenuItemRec& item : file.Sub->Items())
      if (item.Command >= cmRecentFile && item.Command < cmRecentFile + kMaxRecentFiles)
        texts.push_back(std::to_string(item.Command - cmRecentFile) + "=" + item.Text);
    return texts;
  };
  EXPECT_EQ((std::vector<std::string>{"0=1 " + names[4], "1=2 " + names[3], "2=3 " + names[2], "3=4 " + names[1]}),
            recentItems());
  // Re-opening the third moves it first without a duplicate; so does the
  // recent-file command.
  ASSERT_TRUE(v->Open(DWORD(names[2].size()), names[2].c_str(), 255, err));
  EXPECT_EQ((std::vector<std::string>{"0=1 " + names[2], "1=2 " + names[4], "2=3 " + names[3], "3=4 " + names[1]}),
            recentItems());
  Command(v, cmRecentFile + 3);
  EXPECT_EQ("file 2", TextOf(*v));
  EXPECT_EQ("0=1 " + names[1], recentItems().front());
  // Stored without the numbers.
  v->DoneFriendWinViews();
  End(views_[0]);
  EXPECT_EQ((std::vector<std::string>{names[1], names[2], names[4], names[3]}), Values("MRU Files", {"0", "1", "2", "3"}));
}

}  // namespace dv_note::find_test
