// Driver windows, dialog data and timers, headless on the test's GUI
// thread: a window built from items of every kind, reading back what the
// user changes, writing the records from another thread, the File menu with
// scripted answers, the access guard, message boxes, and timers.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../src/dapi_internal.h"
#include "app_environment.h"
#include "qk/cp1250.h"
#include "qk_dapi/qk_dapi.h"
#include "qk_main/core.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vicon_format.h"
#include "views/view.h"
#include "views/vstock.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace {

namespace fs = std::filesystem;

// strncpy fills the rest of the 80 bytes with zeros, so a short text fully replaces a longer one.
// It adds no zero after a text of 80 characters or more; the 81st byte of a text row must already
// be zero, as it is in the zeroed records.
void Put(char* dst, const char* text) { std::strncpy(dst, text, 80); }

// A driver of the tests: its item records, and what its callbacks saw.
struct TTestDriver {
  // An item's index is the position that the callbacks and SetDialogDataItem speak of. The Item
  // callback hands out pointers into this vector, so adding to it while a window is using them
  // would leave those pointers dangling.
  std::vector<TDriverWindowItem> Items;
  // Runs parallel to Items; a true entry makes the Item callback answer null for that index.
  std::vector<bool> Skip;
  char ComboTexts[3][81] = {"jedna", "dva", "tři"};
  char ListTexts[2][81] = {"COM1", "COM2"};
  TDriverWindowMember Members[2] = {};
  std::vector<std::uint32_t> Changed, Confirms;
  std::vector<std::int32_t> Buttons;
  std::vector<std::string> Loads, SavesAs;
  int Saves = 0;
  bool IsModified = false;
  bool LoadAnswers = false;
  std::uint32_t Access = 3, Login = 3, Environment = 0;
  bool WithModified = true;

  // Replaces the UTF-8 text of the initialiser with the one from the _cz literal, which is the
  // form the window is expected to hand back.
  TTestDriver() { Put(ComboTexts[2], "tři"_cz); }

  // Appends a zeroed record, leaving the caller to fill the part that belongs to its kind. The
  // returned reference is good until the next Add, because push_back may move the records.
  TDriverWindowItem& Add(std::uint8_t kind, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    TDriverWindowItem it{};
    it.X = x, it.Y = y, it.Width = w, it.Height = h, it.Kind = kind;
    Items.push_back(it);
    Skip.push_back(false);
    return Items.back();
  }

  // A window of every kind, the window item first.
  void AllKinds() {
    // The order of these calls fixes the positions used in the tests: the edit box is 3, the combo
    // box 5, the check box 7, the group 9 and the bar 11. A new kind belongs at the end, or those
    // numbers must change too.
    Put(Add(0, 40, 30, 420, 420).Window.Title, "Ovladač"_cz);
    Items.back().Window.FileMenu = 1;
    Put(Add(1, 10, 10, 120, 18).Static.Text, "Rychlost:");
    Items.back().Static.Justify = 1;
    Put(Add(2, 140, 10, 32, 32).Icon.FileName, "missing.ico");
    Put(Add(3, 10, 40, 120, 22).Edit.Text, "12.5");
    auto& spin = Add(4, 140, 40, 80, 22).IntSpin;
    spin.Value = 5, spin.Min = 0, spin.Max = 10, spin.Step = 1;
    auto& combo = Add(5, 10, 70, 120, 22).Combo;
    // Texts points to the first of three consecutive rows of 81 bytes inside this object. A copied
    // driver would still point at the original's rows, so AllKinds has to be called on the object
    // that will be used.
    combo.Selected = 1, combo.Count = 3, combo.Texts = ComboTexts[0], combo.Style = 1;
    auto& button = Add(6, 140, 70, 80, 24).Button;
    Put(button.Caption, "OK"), button.Action = 1;
    Put(Add(7, 10, 100, 120, 20).Check.Caption, "Zapnuto");
    Items.back().Check.State = 1;
    Put(Add(8, 140, 100, 120, 20).Check.Caption, "Ručně"_cz);
    auto& group = Add(9, 10, 130, 200, 80).Group;
    Put(group.Caption, "Režim"_cz), group.Count = 2, group.Members = Members;
    group.Data[0] = 2;
    Members[0].Type = 0, Members[0].X = 10, Members[0].Y = 20, Members[0].Width = 80, Members[0].Height = 20;
    Put(Members[0].Caption, "A");
    // The second member takes over the type, column and size of the first; its row and caption are
    // then replaced.
    Members[1] = Members[0];
    Members[1].Y = 45;
    Put(Members[1].Caption, "B");
    auto& ib = Add(10, 220, 130, 90, 28).IconButton;
    Put(ib.Caption, "Test"), Put(ib.FileName, "missing.ico"), ib.Action = 3, ib.UserId = 77;
    auto& bar = Add(11, 10, 220, 200, 20).Bar;
    bar.Min = 0, bar.Max = 100, bar.Position = 40;
    Put(Add(12, 10, 250, 200, 40).TextBox.Caption, "Poznámka"_cz);
    auto& real = Add(13, 220, 250, 90, 22).RealSpin;
    real.Value = 1.5, real.Min = 0, real.Max = 10, real.Step = 0.5;
    auto& list = Add(14, 10, 300, 200, 50).List;
    list.Count = 2, list.Texts = ListTexts[0], list.Selected = 0;
  }

  // The callbacks are lambdas without captures, as plain function pointers require, and get back
  // to this object through UserData. Environment, the two levels and the choice of a Modified
  // callback are copied here, so a test must set them before Make.
  TDriverWindowDef Def() {
    TDriverWindowDef d{};
    d.UserData = this;
    d.Environment = Environment;
    d.Load = [](void* u, const char* name, std::uint32_t high, char* message) -> TDriverBool {
      auto* t = static_cast<TTestDriver*>(u);
      t->Loads.push_back(name);
      std::strncpy(message, "Chyba", high);
      // The message is written whatever the answer is; LoadAnswers decides whether the window
      // shows it.
      return t->LoadAnswers;
    };
    d.Save = [](void* u) { ++static_cast<TTestDriver*>(u)->Saves; };
    d.SaveAs = [](void* u, const char* name) { static_cast<TTestDriver*>(u)->SavesAs.push_back(name); };
    // The window item is not counted, so the 15 records of AllKinds give 14. Items must not be
    // empty here, since the size is unsigned.
    d.ItemCount = [](void* u) { return std::uint32_t(static_cast<TTestDriver*>(u)->Items.size() - 1); };
    d.Item = [](void* u, std::uint32_t i) -> TDriverWindowItem* {
      auto* t = static_cast<TTestDriver*>(u);
      // The range test comes first because Skip has no entry for an index past the end.
      return i < t->Items.size() && !t->Skip[i] ? &t->Items[i] : nullptr;
    };
    d.ItemChanged = [](void* u, std::uint32_t p) { static_cast<TTestDriver*>(u)->Changed.push_back(p); };
    d.Confirm = [](void* u, std::uint32_t w) { static_cast<TTestDriver*>(u)->Confirms.push_back(w); };
    // Without WithModified the pointer stays null from the zeroed definition, which is how a
    // driver without this callback looks.
    if (WithModified) d.Modified = [](void* u) -> TDriverBool { return static_cast<TTestDriver*>(u)->IsModified; };
    d.Button = [](void* u, std::int32_t id) { static_cast<TTestDriver*>(u)->Buttons.push_back(id); };
    d.AccessLevel = Access;
    d.LoginLevel = Login;
    return d;
  }
};

class DriverWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qk_dapi::Init_();
  }
  void SetUp() override {
    // A fresh background per test keeps windows of one test from showing up among the children in
    // another. It is published before a window is made, because the new window registers with it.
    bg_ = new view::CBackground;
    qk_main::PBackground = bg_;
    script_ = fs::temp_directory_path() / ("qk_dapi_dialogs_" + std::to_string(::getpid()));
  }
  void TearDown() override {
    // The window goes first, as the background is its owner and is deleted below. A test that
    // destroys its window itself sets window_ to null so that this is not done twice.
    if (window_) DestroyDriverWindow(window_);
    qk_main::PBackground = nullptr;
    bg_->Done();
    delete bg_;
    ::unsetenv("QK_DIALOG_ANSWERS");
    ::unsetenv("QK_MSGBOX_ANSWERS");
    std::error_code ec;
    fs::remove(script_, ec);
  }
  vwin::CWindow* Make() {
    // The definition is kept in the fixture, not in a local, so its address stays valid for as
    // long as the window exists.
    def_ = driver_.Def();
    window_ = CreateDriverWindow(&def_);
    return static_cast<vwin::CWindow*>(window_);
  }
  // The window's controls in the order they were made: the children of
  // its interior, the one child beside its menu bar.
  std::vector<view::CView*> Controls() {
    auto* w = static_cast<vwin::CWindow*>(window_);
    for (view::CView* c : w->Children())
      if (auto* interior = dynamic_cast<view::CNodeView*>(c); interior && c != w->MenuBar) return interior->Children();
    return {};
  }
  void Command(std::uint32_t kind, std::uint32_t code, void* data = nullptr) {
    vcore::TEvent e;
    e.Kind = kind, e.Code = code, e.Data = data;
    // The window receives the address of the event and may change it. The copy in last_ shows the
    // outcome: kind 0 means the command was stopped, another kind or code means it was passed on
    // or rewritten.
    static_cast<vwin::CWindow*>(window_)->ReceiveEvent(&e);
    last_ = e;
  }
  void Dialogs(const std::string& answers) {
    // The file holds one line per file dialog, used up in order. The temporary stream closes at
    // the end of the statement, so the answers are on disk before a dialog asks for them.
    std::ofstream(script_) << answers;
    ::setenv("QK_DIALOG_ANSWERS", script_.c_str(), 1);
  }
  view::CBackground* bg_ = nullptr;
  TTestDriver driver_;
  TDriverWindowDef def_{};
  TDriverWindow window_ = nullptr;
  vcore::TEvent last_;
  fs::path script_;
};

TEST_F(DriverWindows, WithoutAWindowItemThereIsNoWindowAndASecondOneIsSkipped) {
  EXPECT_EQ(nullptr, CreateDriverWindow(nullptr));
  Put(driver_.Add(1, 0, 0, 50, 20).Static.Text, "x");
  Put(driver_.Add(3, 0, 30, 50, 20).Edit.Text, "y");
  // Neither record is of kind 0, so there is nothing to build the window from, and nothing may be
  // left behind on the background.
  EXPECT_EQ(nullptr, Make());
  EXPECT_TRUE(bg_->Children().empty());

  driver_.Items.clear(), driver_.Skip.clear();
  Put(driver_.Add(0, 0, 0, 200, 100).Window.Title, "first");
  Put(driver_.Add(1, 0, 0, 50, 20).Static.Text, "x");
  Put(driver_.Add(0, 0, 0, 300, 300).Window.Title, "second");
  Put(driver_.Add(3, 0, 30, 50, 20).Edit.Text, "y");
  vwin::CWindow* w = Make();
  ASSERT_NE(nullptr, w);
  EXPECT_EQ("first", w->WinTitle());
  EXPECT_EQ(4882u, w->Style());
  EXPECT_EQ(nullptr, w->MenuBar) << "no File menu asked for";
  // Four records give two controls: the first window item is the window itself and the second one
  // is passed over, while the edit box after it is still made.
  EXPECT_EQ(2u, Controls().size());
  EXPECT_EQ(bg_, w->Owner) << "registered with the background";
}

TEST_F(DriverWindows, AllKindsRenderAsTheGolden) {
  // The icons come from icon files found through the application's
  // redirection.
  const fs::path dir = fs::temp_directory_path() / ("qk_dapi_icons_" + std::to_string(::getpid()));
  fs::create_directories(dir / "icons");
  std::ofstream(dir / "app.red") << "*.ico = icons\n";
  QImage square(32, 32, QImage::Format_ARGB32);
  square.fill(qRgb(0, 128, 0));
  for (int i = 4; i < 28; ++i) square.setPixel(i, i, qRgb(255, 255, 0));
  // The icon is drawn and encoded here, a green square with a yellow diagonal, so the picture does
  // not depend on an icon file from elsewhere.
  const std::vector<std::uint8_t> icon = icf::EncodeIcon(square);
  std::ofstream(dir / "icons" / "plant.ico", std::ios::binary)
      .write(reinterpret_cast<const char*>(icon.data()), std::streamsize(icon.size()));
  dapi_test::TApplication app((dir / "app.red").string());
  driver_.AllKinds();
  Put(driver_.Items[2].Icon.FileName, "plant.ico");
  Put(driver_.Items[10].IconButton.FileName, "plant.ico");
  driver_.Environment = app.Environment();
  driver_.Skip.push_back(true);  // the index past the last is asked for too
  // With this record the count becomes 15 while the Item callback answers null for index 15, so
  // building the window has to cope with a missing item.
  driver_.Items.emplace_back();
  vwin::CWindow* w = Make();
  ASSERT_NE(nullptr, w);
  ShowDriverWindow(window_);
  // The 15 records of AllKinds less the window item; the skipped record adds no control.
  EXPECT_EQ(14u, Controls().size());
  ASSERT_NE(nullptr, w->MenuBar);
  const QImage image = vtest::WindowImage(w);
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/driver_window.png";
  // With the variable set to 1 the golden is written anew from this image first, and the
  // comparison below then runs against the file just saved.
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    ASSERT_TRUE(vtest::SavePng(image, golden));
  }
  const QImage want = vtest::LoadPng(golden);
  ASSERT_FALSE(want.isNull()) << golden;
  std::int64_t differ = 0;
  // Texts differ slightly between font builds.
  EXPECT_TRUE(vtest::SameImage(image, want, 0, 0.01, &differ)) << differ << " pixels differ";
  // The window is destroyed while app still exists, since its environment came from there;
  // TearDown would come after app is gone.
  DestroyDriverWindow(window_);
  window_ = nullptr;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST_F(DriverWindows, UserChangesAreReadBackWithThePositionOfTheControl) {
  driver_.AllKinds();
  vwin::CWindow* w = Make();
  ASSERT_NE(nullptr, w);
  ShowDriverWindow(window_);
  // Controls are numbered from 0 without the window item, so an index here is one less than the
  // item's position: c[2] is item 3.
  const auto c = Controls();
  auto* edit = dynamic_cast<vcont::CEditBox*>(c[2]);
  auto* check = dynamic_cast<vcont::CCheckBox*>(c[6]);
  auto* combo = dynamic_cast<vcont::CComboBox*>(c[4]);
  ASSERT_TRUE(edit && check && combo);

  // Typing into the edit box: every item is read back, then the edit box
  // (position 3: the window item has none) is reported.
  edit->Select();
  // End puts the caret behind "12.5", so that the 7 is appended and gives "12.57".
  vtest::KeyPress(w, vcore::VK_END, 0);
  vtest::KeyPress(w, '7', '7');
  EXPECT_STREQ("12.57", driver_.Items[3].Edit.Text);
  ASSERT_FALSE(driver_.Changed.empty());
  EXPECT_EQ(3u, driver_.Changed.back());

  // A click on the check box.
  std::int32_t x = 5, y = 5;
  // The point is taken inside the check box, turned into absolute coordinates and then made
  // relative to the window, which is what Click expects.
  check->ConvertToAbs(x, y);
  vtest::Click(w, x - w->Rect.x, y - w->Rect.y);
  EXPECT_EQ(0, driver_.Items[7].Check.State);
  EXPECT_EQ(7u, driver_.Changed.back());

  // The combo box's edit part reports the combo box.
  combo->SetSel(2);
  ASSERT_NE(nullptr, combo->Edit);
  // The sender is the edit box inside the combo box, which has no record of its own; the window
  // has to trace it to the combo box and report position 5.
  Command(vcore::evCommand, vcont::ncTextChanged, combo->Edit);
  EXPECT_EQ(2, driver_.Items[5].Combo.Selected);
  EXPECT_STREQ("tři"_cz, driver_.Items[5].Combo.Text);
  EXPECT_EQ(5u, driver_.Changed.back());
  // A notification from outside the window reports nothing.
  const std::size_t before = driver_.Changed.size();
  vcont::CEditBox stranger;
  // The sender is an edit box that belongs to no window, so it cannot be matched to a position.
  Command(vcore::evCommand, vcont::ncTextChanged, &stranger);
  EXPECT_EQ(before, driver_.Changed.size());

  // Buttons: action 1 confirms with 0 after reading back; action 3 calls
  // the button callback with the user id.
  Command(vcore::evBroadcast, 5001);
  EXPECT_EQ(std::vector<std::uint32_t>{0}, driver_.Confirms);
  EXPECT_EQ(0u, last_.Kind) << "stopped";
  // The button is passed along as the event's data, because the window needs to know which one was
  // pressed to find its user id 77.
  Command(vcore::evBroadcast, 5003, c[9]);
  EXPECT_EQ(std::vector<std::int32_t>{77}, driver_.Buttons);
}

TEST_F(DriverWindows, RecordsAreWrittenIntoTheControlsFromAnotherThread) {
  driver_.AllKinds();
  ASSERT_NE(nullptr, Make());
  const auto c = Controls();
  auto* edit = static_cast<vcont::CEditBox*>(c[2]);
  auto* bar = static_cast<vcont::CValueBar*>(c[10]);
  auto* group = static_cast<vcont::CButtonGroup*>(c[8]);
  EXPECT_EQ(2u, group->GetValue());
  Put(driver_.Items[3].Edit.Text, "99");
  driver_.Items[11].Bar.Position = 75;
  driver_.Items[9].Group.Data[0] = 1;
  // The thread has ended before the pumping starts, so the call itself cannot wait for the
  // controls to change. The new values arrive when PumpUntil handles the message on the GUI
  // thread.
  std::thread([this] { MsgSetDialogData(window_); }).join();
  EXPECT_TRUE(vtest::PumpUntil([&] { return edit->Text() == "99"; }));
  EXPECT_EQ(75, bar->Value());
  EXPECT_EQ(1u, group->GetValue());

  // The edit record is changed as well but not asked for, so the "99" still standing in the
  // control proves that item 11 alone was written.
  Put(driver_.Items[3].Edit.Text, "1");
  driver_.Items[11].Bar.Position = 10;
  std::thread([this] { MsgSetDialogDataItem(window_, 11); }).join();
  EXPECT_TRUE(vtest::PumpUntil([&] { return bar->Value() == 10; }));
  EXPECT_EQ("99", edit->Text()) << "only the item at that position";
  // Positions 0 and one past the last do nothing.
  SetDialogDataItem(window_, 0);
  // AllKinds fills positions 1 to 14 with controls, which makes 15 the first one beyond them.
  SetDialogDataItem(window_, 15);
  EXPECT_EQ("99", edit->Text());

  // A combo box with no texts and the reload byte is emptied.
  auto* combo = static_cast<vcont::CComboBox*>(c[4]);
  EXPECT_EQ(3, combo->Count());
  driver_.Items[5].Combo.Count = 0;
  driver_.Items[5].Combo.Reload = 1;
  // With no texts left there is nothing to select, so the selection is set to -1 together with the
  // count.
  driver_.Items[5].Combo.Selected = -1;
  SetDialogDataItem(window_, 5);
  EXPECT_EQ(0, combo->Count());
}

TEST_F(DriverWindows, FileOpenSaveAndTheCloseQuestionFollowTheAnswers) {
  driver_.AllKinds();
  ASSERT_NE(nullptr, Make());
  // Open with unsaved changes: Yes saves, the chosen name gets ".PAR", and
  // a load that answers true shows its message.
  driver_.IsModified = true;
  driver_.LoadAnswers = true;
  // Two names for the two dialogs that open: the first goes to Open, the second to Save As.
  // "/tmp/plant" has no extension and gets ".PAR", while "/tmp/other.txt" keeps its own.
  Dialogs("/tmp/plant\n/tmp/other.txt\n");
  ::setenv("QK_MSGBOX_ANSWERS", "yes,ok", 1);
  // Uses up both message box answers: "yes" for the question about unsaved changes and "ok" for
  // the message of the load.
  Command(vcore::evCommand, 193);
  EXPECT_EQ(1, driver_.Saves);
  EXPECT_EQ(std::vector<std::string>{"/tmp/plant.PAR"}, driver_.Loads);
  EXPECT_EQ(0u, last_.Kind);
  // Save As.
  Command(vcore::evCommand, 196);
  EXPECT_EQ(std::vector<std::string>{"/tmp/other.txt"}, driver_.SavesAs);
  // Cancel in the question ends Open before the dialog.
  ::setenv("QK_MSGBOX_ANSWERS", "cancel", 1);
  // IsModified is still true, as nothing in the test driver clears it on a save, so the question
  // comes again. Cancel leaves the count of loads at one.
  Command(vcore::evCommand, 193);
  EXPECT_EQ(1u, driver_.Loads.size());
  // Save.
  Command(vcore::evCommand, 195);
  EXPECT_EQ(2, driver_.Saves);

  // Close: Cancel stops it, No lets it go on without saving, Yes saves.
  ::setenv("QK_MSGBOX_ANSWERS", "cancel,no,yes", 1);
  Command(vcore::evCommand, vcore::cmClose);
  EXPECT_EQ(0u, last_.Kind);
  EXPECT_EQ(0u, last_.Code);
  // This event asks the same question as a close. The answer is No, so it passes through with its
  // kind unchanged and the count of saves stays at 2.
  Command(vcore::evSettings, 800);
  EXPECT_EQ(vcore::evSettings, last_.Kind);
  EXPECT_EQ(2, driver_.Saves);
  Command(vcore::evCommand, vcore::cmClose);
  EXPECT_EQ(vcore::evBroadcast, last_.Kind) << "code 33 becomes a broadcast";
  EXPECT_EQ(3, driver_.Saves);
  EXPECT_TRUE(static_cast<vwin::CWindow*>(window_)->IsVisible()) << "the window never closes by itself";
}

TEST_F(DriverWindows, OpenWithoutAModifiedCallbackDoesNothing) {
  driver_.WithModified = false;
  driver_.AllKinds();
  ASSERT_NE(nullptr, Make());
  Dialogs("/tmp/plant\n");
  // A file name is ready for the dialog, yet nothing is loaded: without the callback, Open ends
  // before it gets that far.
  Command(vcore::evCommand, 193);
  EXPECT_TRUE(driver_.Loads.empty());
  EXPECT_EQ(0u, last_.Kind) << "the command is stopped still";
  Command(vcore::evCommand, vcore::cmClose);
  // With no callback to tell of changes there is no question, and the close command goes on as it
  // came, not turned into a broadcast.
  EXPECT_EQ(vcore::evCommand, last_.Kind);
}

TEST_F(DriverWindows, ALoginAboveTheAccessLevelIsRefused) {
  for (std::uint32_t login : {5u, 3u}) {
    SCOPED_TRACE(login);
    // Starts each round with fresh records, since the click of the earlier round may have changed
    // them. The earlier window is already destroyed at the end of the loop, so it no longer uses
    // the records replaced here.
    driver_ = TTestDriver();
    driver_.Login = login;
    driver_.AllKinds();
    vwin::CWindow* w = Make();
    ASSERT_NE(nullptr, w);
    ShowDriverWindow(window_);
    auto* check = static_cast<vcont::CCheckBox*>(Controls()[6]);
    // Sets a known pointer shape, so that the shape read after the click is due to this round and
    // not to the one before.
    vgr::SetStockMouse(vgr::smArrow);
    std::int32_t x = 5, y = 5;
    check->ConvertToAbs(x, y);
    vtest::Click(w, x - w->Rect.x, y - w->Rect.y);
    // The box starts checked. Login 5 lies above access level 3, so the click is refused and the
    // box stays checked; login 3 equals the level, so the click clears it.
    EXPECT_EQ(login == 5u, check->Checked());
    EXPECT_EQ(login == 5u ? 12u : std::uint32_t(vgr::smArrow), vgr::GetStockMouse());
    DestroyDriverWindow(window_);
    window_ = nullptr;
  }
}

TEST_F(DriverWindows, MessageWindowAnswers) {
  driver_.AllKinds();
  ASSERT_NE(nullptr, Make());
  struct {
    std::uint32_t Set;
    const char* Answer;
    std::uint32_t Want;
  } cases[] = {{1, "ok", 1}, {5, "yes", 3}, {5, "no", 4}, {5, "cancel", 2}, {4, "no", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    ::setenv("QK_MSGBOX_ANSWERS", (std::string(c.Answer) + "," + std::to_string(c.Set)).c_str(), 1);
    // The result stands for the button chosen: 1 for OK, 2 for Cancel, 3 for Yes and 4 for No,
    // whichever set of buttons is shown.
    EXPECT_EQ(c.Want, MessageWindow(window_, c.Set, 1, 5, "Titul", 4, "line", 0, "", 0, "", 3, 1));
  }
  // Without a window the box stands over the background.
  ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
  EXPECT_EQ(4u, MessageWindow(nullptr, 5, 1, 5, "Titul", 4, "line", 0, "", 0, "", 2, 1));
}

TEST_F(DriverWindows, TimersCountFromOneAndADestroyedTimerNeverTicks) {
  EXPECT_EQ(nullptr, CreateDriverTimer(nullptr, [](void*, TDriverTimer) {}, 10)) << "before Init";
  // Sets the numbering back, so that the first timer below gets 1 whatever ran earlier in this
  // process.
  qk_dapi::ResetTimers();
  qk_dapi::Init();
  constexpr std::uint32_t kPeriodMs = 10;
  const TDriverTimerProc count = [](void* u, TDriverTimer) { ++*static_cast<std::atomic<int>*>(u); };
  // The timers get the addresses of these counters, so the counters must outlive them; each timer
  // is destroyed before the test body ends.
  std::atomic<int> ticks{0}, deadTicks{0}, laterTicks{0};
  TDriverTimer first = CreateDriverTimer(&ticks, count, kPeriodMs);
  TDriverTimer dead = CreateDriverTimer(&deadTicks, count, 1);
  EXPECT_EQ(1u, qk_dapi::TimerSequence(first));
  EXPECT_EQ(2u, qk_dapi::TimerSequence(dead));
  // Destroyed before events are pumped, so even with a period of 1 ms it gets no chance to count,
  // and deadTicks must stay 0.
  DestroyDriverTimer(dead);
  EXPECT_EQ(nullptr, CreateDriverTimer(nullptr, nullptr, 10)) << "without a callback";
  EXPECT_TRUE(vtest::PumpUntil([&] { return ticks >= 3; }));
  DestroyDriverTimer(first);
  const int after = ticks;
  // No tick after the destroy: a timer of the same period made after it
  // ticks twice, by when the destroyed one would have ticked again (the
  // dead one, of a shorter period, would have ticked before the first's
  // three).
  TDriverTimer later = CreateDriverTimer(&laterTicks, count, kPeriodMs);
  // Numbers of destroyed timers are not given out again, and the refused call without a callback
  // used none, so this timer is the third.
  EXPECT_EQ(3u, qk_dapi::TimerSequence(later));
  EXPECT_TRUE(vtest::PumpUntil([&] { return laterTicks >= 2; }));
  DestroyDriverTimer(later);
  EXPECT_EQ(after, ticks.load()) << "no tick after the destroy";
  EXPECT_EQ(0, deadTicks.load());

  // Two threads make timers at once: every number is its own.
  std::vector<TDriverTimer> made[2];
  // Each thread fills its own vector, so the test needs no lock and the numbering is what is put
  // under strain.
  std::thread a([&] { for (int i = 0; i < 50; ++i) made[0].push_back(CreateDriverTimer(nullptr, [](void*, TDriverTimer) {}, 1000)); });
  std::thread b([&] { for (int i = 0; i < 50; ++i) made[1].push_back(CreateDriverTimer(nullptr, [](void*, TDriverTimer) {}, 1000)); });
  a.join(), b.join();
  std::set<std::uint32_t> numbers;
  for (auto& list : made)
    for (TDriverTimer t : list) numbers.insert(qk_dapi::TimerSequence(t));
  // The set drops duplicates, so 100 entries mean that no number was given twice. The smallest is
  // 4 because three timers were made before.
  EXPECT_EQ(100u, numbers.size());
  EXPECT_EQ(4u, *numbers.begin());
  // Done starts and releases what is still in the manager's queue.
  for (auto& list : made)
    for (TDriverTimer t : list) DestroyDriverTimer(t);
  qk_dapi::Done();
  EXPECT_EQ(nullptr, CreateDriverTimer(nullptr, [](void*, TDriverTimer) {}, 10)) << "after Done";
}

}  // namespace
