// The property pop-up pattern in a window of the editors' test host: a box
// whose pane holds two edit views, driven by synthetic input from a timer
// inside the pane's modal loop: opening under the box (golden), the ways of
// confirming and cancelling, resizing from the grip within the minimum and
// maximum, live and with the outline, a box without views, "<smazat>" of
// the delete combo box, and the module's start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editors_fixture.h"
#include "qk/cp1250.h"
#include "golden_files.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_sdiv/property_pane.h"
#include "rtbase/storage.h"
#include "views/vcont.h"
#include "views/vscreen.h"
#include "views/vtest.h"

namespace {

using namespace qk::literals;
using qk_edit_host::CCommandRecorder;
using vcore::TRect;

// A box whose pane edits a value of two parts, "first;second".
class CTwoPartBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  // Both views stay null until CreatePopUpViews runs. The box owns them and deletes them itself;
  // deleting a null pointer does nothing, so a box whose views were never made can be destroyed
  // too.
  vcont::CEditBox* A = nullptr;
  vcont::CEditBox* B = nullptr;
  ~CTwoPartBox() override {
    delete A;
    delete B;
  }
  // No test calls this directly. The tests touch A and B only from steps that run while the pane
  // is open, when the views exist.
  void CreatePopUpViews() override {
    A = new vcont::CEditBox;
    A->Init(TRect{0, 0, 120, 20}, 40, "");
    B = new vcont::CEditBox;
    B->Init(TRect{0, 0, 120, 20}, 40, "");
    AddView(15, "První"_cz, 0, A);
    AddView(15, "Druhá"_cz, 0, B);
  }
  // Splits at the first semicolon only: "a;b" gives "a" and "b", while "a;b;c" would give "a" and
  // "b;c". Without a semicolon the whole text goes into A and B is emptied, so nothing from an
  // earlier opening stays behind.
  void SetPropertyString(const vdstr::TDStringA* value) override {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(value, chars, length);
    const std::string text(chars ? chars : "", length);
    const std::size_t cut = text.find(';');
    A->SetText(text.substr(0, cut).c_str());
    B->SetText(cut == std::string::npos ? "" : text.substr(cut + 1).c_str());
  }
  // The reverse of SetPropertyString, except that the semicolon is always written: a value "a"
  // comes back as "a;", and two empty fields give ";".
  void GetPropertyString(vdstr::TDStringA*& value) override {
    const std::string text = A->Text() + ";" + B->Text();
    utilkit::DStrAssignChars(value, text.data(), qk::DWORD(text.size()));
  }
};

// The boxes of the tests are local objects registered in body by address, so each test calls
// Forget before its box goes out of scope.
class PropertyPane : public qk_edit_host::CEditorsSuite {
 protected:
  // The window has to exist first, because body is sized to fill its client area.
  void SetUp() override {
    window = host->Window(360, 300);
    std::int32_t w = 0, h = 0;
    window->GetClientSize(w, h);
    body.Init(TRect{0, 0, w, h});
    window->Register(&body);
  }
  // body is a member of the fixture and is taken out of the window before it is destroyed.
  // Dragging goes back to live, since the grip test leaves it on the outline after its second
  // round.
  void TearDown() override {
    window->Forget(&body);
    vcore::SetDragFullWindows(true);
  }
  // A point of a view in the window's frame coordinates.
  void At(view::CView& v, std::int32_t& x, std::int32_t& y) {
    // x and y are both input and result. A point that is at 130 in absolute coordinates, in a
    // window whose left edge is at 100, becomes 30, which is what the vtest mouse calls get.
    v.ConvertToAbs(x, y);
    x -= window->Rect.x;
    y -= window->Rect.y;
  }
  void Click(view::CView& v, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft) {
    At(v, x, y);
    vtest::Click(window, x, y, button);
  }
  void Type(const std::string& text) {
    // The key code is 'A' for every character; the text that arrives is decided by the character
    // byte alone.
    for (char c : text) vtest::KeyPress(window, 'A', static_cast<std::uint8_t>(c));
  }
  void Key(std::uint32_t vk, std::uint8_t ch) { vtest::KeyPress(window, vk, ch); }
  // Opens the box's pane with its drop-down button and runs the steps from
  // a timer inside the pane's loop; true when all ran and the run ended.
  bool Run(vcont::CComboBox& box, std::vector<std::function<void()>> steps) {
    // Counted before the vector is moved from, as its size can't be relied on afterwards.
    const std::size_t count = steps.size();
    // The click lands 4 pixels inside the right edge, on the drop-down button, and does not return
    // while the pane's loop runs. The last step therefore has to close the pane.
    return vtest::RunWithSteps([&] { Click(box, box.Rect.w - 4, 4); }, std::move(steps)) == count;
  }
  // Leaves out all other notifications but keeps the kind of each value change, so one comparison
  // with a vector checks both how many there were and what caused them.
  std::vector<std::uint32_t> ValueChanges(const CCommandRecorder& r) {
    std::vector<std::uint32_t> kinds;
    for (const auto& c : r.Commands)
      if (c.Code == qk_sdiv::ncValueChanged) kinds.push_back(c.Kind);
    return kinds;
  }
  vwin::CWindow* window = nullptr;
  view::CDBNodeView body;
};

TEST_F(PropertyPane, TheDropDownOpensThePaneUnderTheBoxWithTitleButtonsAndGrip) {
  CTwoPartBox box;
  box.Init(TRect{20, 20, 200, 20}, 20, "Dvě části"_cz, true);
  body.Register(&box);
  box.SetTextString("a;b");
  ASSERT_NE(nullptr, box.Pane);
  QImage open;
  ASSERT_TRUE(Run(box, {[&] {
                          EXPECT_EQ(box.Rect.x, box.Pane->Rect.x);
                          EXPECT_EQ(box.Rect.y + box.Rect.h, box.Pane->Rect.y);
                          EXPECT_EQ("a", box.A->Text());
                          EXPECT_EQ("b", box.B->Text());
                          // The picture is taken while the pane is up and compared only after
                          // Escape has ended the loop.
                          open = vtest::WindowImage(window);
                        },
                        [&] { Key(vcore::VK_ESCAPE, 0x1B); }}));
  ExpectGolden("editors/property_pane_open", open, 0, 0.02);
  body.Forget(&box);
}

TEST_F(PropertyPane, EnterOkAndALeftClickOutsideConfirmWithOneValueChange) {
  // Each entry takes the box as an argument because every round builds a new one. The outside
  // click is at x 5, left of the pane, which opens at the box's x of 20.
  const std::vector<std::function<void(CTwoPartBox&)>> confirmations = {
      [&](CTwoPartBox&) { Key(vcore::VK_RETURN, '\r'); },
      [&](CTwoPartBox& b) { Click(*b.Pane->OK, 3, 3); },
      [&](CTwoPartBox& b) { Click(body, 5, body.Rect.h - 5); (void)b; },
  };
  int n = 0;
  for (const auto& confirm : confirmations) {
    SCOPED_TRACE(n++);
    CTwoPartBox box;
    CCommandRecorder receiver;
    box.Init(TRect{20, 20, 200, 20}, 20, "Dvě části"_cz, false);
    box.Receiver = &receiver;
    body.Register(&box);
    box.SetTextString("x;y");
    // The click puts the focus in A and End moves the caret behind "x", so typing "1" gives "x1"
    // and the joined value is "x1;y".
    ASSERT_TRUE(Run(box, {[&] { Click(*box.A, 3, 3); },
                          [&] {
                            Key(vcore::VK_END, 0);
                            Type("1");
                          },
                          [&] { confirm(box); }}));
    EXPECT_EQ("x1;y", box.GetText());
    EXPECT_EQ(std::vector<std::uint32_t>{vcore::evCommand}, ValueChanges(receiver));
    body.Forget(&box);
  }
}

TEST_F(PropertyPane, EscapeCancelAndARightClickOutsideLeaveTheTextAndSendNothing) {
  const std::vector<std::function<void(CTwoPartBox&)>> cancellations = {
      [&](CTwoPartBox&) { Key(vcore::VK_ESCAPE, 0x1B); },
      [&](CTwoPartBox& b) { Click(*b.Pane->Cancel, 3, 3); },
      [&](CTwoPartBox&) { Click(body, 5, body.Rect.h - 5, vcore::mbRight); },
  };
  int n = 0;
  for (const auto& cancel : cancellations) {
    SCOPED_TRACE(n++);
    CTwoPartBox box;
    CCommandRecorder receiver;
    box.Init(TRect{20, 20, 200, 20}, 20, "Dvě části"_cz, false);
    box.Receiver = &receiver;
    body.Register(&box);
    box.SetTextString("x;y");
    // The caret is not placed first as in the confirming test: wherever "zz" lands in A, it must
    // not reach the box.
    ASSERT_TRUE(Run(box, {[&] { Click(*box.A, 3, 3); }, [&] { Type("zz"); }, [&] { cancel(box); }}));
    EXPECT_EQ("x;y", box.GetText());
    EXPECT_TRUE(ValueChanges(receiver).empty());
    body.Forget(&box);
  }
}

TEST_F(PropertyPane, TheGripResizesWithinTheMinimumAndMaximumLiveAndWithTheOutline) {
  for (bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "outline");
    vcore::SetDragFullWindows(live);
    CTwoPartBox box;
    box.Init(TRect{20, 20, 200, 20}, 20, "Dvě části"_cz, true);
    body.Register(&box);
    qk_sdiv::CPropertyPane& pane = *box.Pane;
    pane.SetMaxSize(300, 260);
    TRect small{}, large{}, during{};
    // The grip's position is read anew for each drag because it moves with the pane's size. The
    // mouse coordinates are fixed before the press, so a pane that resizes live does not shift the
    // path. The rectangle at the halfway point is kept in during.
    auto drag = [&](std::int32_t dx, std::int32_t dy, TRect& after) {
      std::int32_t x = pane.Grip.x + 4, y = pane.Grip.y + 4;
      At(pane, x, y);
      vtest::MousePress(window, x, y);
      vtest::MouseMove(window, x + dx / 2, y + dy / 2, vcore::mbLeft);
      during = pane.Rect;
      vtest::MouseMove(window, x + dx, y + dy, vcore::mbLeft);
      vtest::MouseRelease(window, x + dx, y + dy);
      after = pane.Rect;
    };
    TRect start{};
    // The drags overshoot on purpose: -400 asks for less than the minimum and 600 for more than
    // the 300 by 260 set above, so the limits decide both sizes.
    ASSERT_TRUE(Run(box, {[&] { start = pane.Rect; },
                          [&] { drag(-400, -400, small); },
                          [&] { drag(600, 600, large); },
                          [&] { Key(vcore::VK_ESCAPE, 0x1B); }}));
    EXPECT_EQ(pane.MinWidth, small.w);
    EXPECT_EQ(pane.MinHeight, small.h);
    EXPECT_GE(pane.MinWidth, pane.CaptionWidth);
    EXPECT_EQ(300, large.w);
    EXPECT_EQ(260, large.h);
    // With the outline the pane keeps its size until the release.
    if (!live) {
      // Each drag overwrites during, so it holds the halfway point of the enlarging one. The width
      // there must still be the one the shrinking drag ended with.
      EXPECT_EQ(small.w, during.w);
    }
    EXPECT_FALSE(vcore::GetMouseRange(start));  // the mouse is free again
    body.Forget(&box);
  }
}

TEST_F(PropertyPane, ANullViewChangesNothingAndABoxWithoutViewsWritesBackTheTypedText) {
  qk_sdiv::CPropertyPopUpBox box;
  CCommandRecorder receiver;
  box.Init(TRect{20, 20, 200, 20}, 20, "Prázdný"_cz, false);
  box.Receiver = &receiver;
  body.Register(&box);
  // Size, next free position and number of children are noted before the null view is added, to be
  // compared one by one after it.
  const TRect before = box.Pane->Rect;
  const std::int32_t nextY = box.Pane->NextFreeY;
  const std::size_t children = box.Pane->Children().size();
  box.AddView(5, "Nic", 0, nullptr);
  EXPECT_EQ(before.w, box.Pane->Rect.w);
  EXPECT_EQ(before.h, box.Pane->Rect.h);
  EXPECT_EQ(nextY, box.Pane->NextFreeY);
  EXPECT_EQ(children, box.Pane->Children().size());
  ASSERT_NE(nullptr, box.Pane->Title);
  ASSERT_NE(nullptr, box.Pane->OK);
  ASSERT_NE(nullptr, box.Pane->Cancel);
  EXPECT_EQ(qk_sdiv::cmPopUpOK, box.Pane->OK->Command);
  EXPECT_EQ(qk_sdiv::cmPopUpCancel, box.Pane->Cancel->Command);
  EXPECT_EQ(qk_sdi_::PiconPopUpOK, box.Pane->OK->Icon);
  // With no views in the pane, the text is typed into the box's own field before opening, and OK
  // has to hand it back unchanged.
  box.Select();
  Type("psáno"_cz);
  receiver.Commands.clear();  // the field reports its own typing
  ASSERT_TRUE(Run(box, {[&] { Click(*box.Pane->OK, 3, 3); }}));
  EXPECT_EQ("psáno"_cz, box.GetText());
  EXPECT_EQ(std::vector<std::uint32_t>{vcore::evCommand}, ValueChanges(receiver));
  body.Forget(&box);
}

TEST_F(PropertyPane, ChoosingSmazatInADeleteComboBoxLeavesAnEmptyField) {
  qk_sdiv::CDelComboBox box;
  box.Init(TRect{20, 20, 200, 20}, 0x10001);
  body.Register(&box);
  box.AddString("modrá"_cz);
  box.AddString(qk_sdi_::_CB_DELETE);
  box.ListUpdated();
  // Indices count from 1 here: "modrá" is 1 and the delete entry is 2.
  box.SetSelIndex(1);
  EXPECT_EQ("modrá"_cz, box.GetText());
  Click(box, box.Rect.w - 4, 4);
  ASSERT_TRUE(box.Dropped());
  // One item height plus 2 pixels down is just inside the second row. The entry stays selected as
  // index 2, yet the field reads as empty.
  Click(*box.List->Pane, 5, box.List->Pane->ItemHeight() + 2);
  EXPECT_EQ(2, box.GetSelIndex());
  EXPECT_EQ("", box.GetText());
  box.SetTextString("jiná"_cz);
  EXPECT_EQ("jiná"_cz, box.GetText());
  body.Forget(&box);
}

TEST_F(PropertyPane, TheStatusBarTakesItsHeightFromTheStatusFontAndLaysOutItsText) {
  qk_sdiv::CAbstractStatusBar bar;
  bar.Init(TRect{0, 100, 300, 0});
  const std::int32_t frame = vcore::HeightOfFrame;  // frame width -1: the framework's
  const std::int32_t text = vgr::GetTextD(bar.GetPGContext(view::gckStatus)->Font);
  // The height passed to Init was 0 and is worked out from the font. With a frame of 1 and a text
  // height of 13 the bar is 2 + 13 + 4 = 19 high, TextY is 2 + 3 / 2 + 1 = 4 in whole numbers, and
  // the inner area runs from 3 for 15 pixels, ending one frame above the bottom.
  EXPECT_EQ(2 * frame + text + 4, bar.Rect.h);
  EXPECT_EQ(2 * frame, bar.TextX);
  EXPECT_EQ(2 + (bar.Rect.h - 2 - 1 - text) / 2 + 1, bar.TextY);
  EXPECT_EQ(frame, bar.Inner.x);
  EXPECT_EQ(2 + frame, bar.Inner.y);
  EXPECT_EQ(300 - 2 * frame, bar.Inner.w);
  EXPECT_EQ(bar.Rect.h - 2 - 2 * frame, bar.Inner.h);
  // Any event that reaches it selects its owner.
  body.Register(&bar);
  vcont::CEditBox other;
  other.Init(TRect{0, 0, 50, 20}, 10, "");
  window->Register(&other);
  // Selecting a view beside body takes the selection away from it; otherwise the click on the bar
  // would prove nothing.
  other.Select();
  ASSERT_FALSE(body.IsSelected());
  Click(bar, 5, 5);
  EXPECT_TRUE(body.IsSelected());
  window->Forget(&other);
  body.Forget(&bar);
}

TEST_F(PropertyPane, APlainButtonGroupStacksItsButtonsFromTheTop) {
  qk_sdiv::CButtonGroup group;
  group.Init(TRect{10, 10, 150, 0});
  EXPECT_FALSE(group.Framed());
  vcont::CCheckBox* a = group.AddCheckBox(20, "jedna", 1);
  vcont::CRadioButton* b = group.AddRadioButton(20, "dva", 0);
  // Without a frame the first button starts at 0 and the next right below it, so the group's
  // height grows from the 0 given to Init to the sum of both.
  EXPECT_EQ(0, a->Rect.y);
  EXPECT_EQ(a->Rect.h, b->Rect.y);
  EXPECT_EQ(a->Rect.h + b->Rect.h, group.Rect.h);
  // The first button was added with 1 and the second with 0, so only the lowest bit is set.
  EXPECT_EQ(0x1u, group.GetValue());
}

TEST_F(PropertyPane, TheModuleStartSetsTheIconDirectoryAndPaletteNumbers) {
  // Other values are put in first, so that the checks show InitModule setting them and not what
  // was there from the start.
  qk_sdiv::IconDirectory[0] = 'x';
  qk_sdiv::IconPalette[2] = 99;
  qk_sdiv::InitModule();
  EXPECT_EQ('\0', qk_sdiv::IconDirectory[0]);
  const std::uint32_t want[] = {0, 0, 8, 40};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(want[i], qk_sdiv::IconPalette[i]);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
