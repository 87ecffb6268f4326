// Controls in a dialog driven by synthetic clicks and keys: button groups
// give their bit masks, check boxes notify, Enter and Escape end the run.
#include "control_fixtures.h"
#include "golden_files.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "utilkit/clipboard.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vtextfit.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace controls_tests {

using vcore::TRect;

// Records the notifications it gets.
class NotifySink : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand) seen.push_back({e->Code, e->Data});
  }
  std::vector<std::pair<std::uint32_t, void*>> seen;
};

// A dialog window: a dialog node view over its client area holding a group
// of two check boxes, a group of two radio buttons, OK (default) and Cancel.
struct Dialog {
  vwin::CWindow win;
  view::CDBNodeView body;
  vcont::CButtonGroup options, scope;
  vcont::CCheckBox caseBox, wordsBox;
  vcont::CRadioButton fromCursor, wholeText;
  vcont::CButton ok, cancel;
  std::int32_t cx = 0, cy = 0;

  Dialog() {
    win.Init(TRect{0, 0, 360, 160}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Nalezení"_cz);
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    body.Init(TRect{0, 0, w, h});
    win.Register(&body);
    options.Init(TRect{8, 10, 170, 60}, "Volby");
    caseBox.Init(TRect{5, 15, 160, 18}, "Rozlišovat velikost"_cz);
    wordsBox.Init(TRect{5, 35, 160, 18}, "Pouze celá slova"_cz);
    options.Register(&caseBox);
    options.Register(&wordsBox);
    scope.Init(TRect{185, 10, 160, 60}, "Rozsah");
    fromCursor.Init(TRect{5, 15, 150, 18}, "Od kursoru");
    wholeText.Init(TRect{5, 35, 150, 18}, "Celý text"_cz);
    scope.Register(&fromCursor);
    scope.Register(&wholeText);
    ok.Init(TRect{100, 90, 78, 24}, "OK", vcore::cmOK, true);
    cancel.Init(TRect{190, 90, 78, 24}, "Storno", vcore::cmCancel);
    body.Register(&options);
    body.Register(&scope);
    body.Register(&ok);
    body.Register(&cancel);
    win.GetClientOffset(cx, cy);
  }
  // Clicks a control at a point inside it (its owner's owner is the body).
  void ClickIn(view::CView& v, view::CView* group) {
    const std::int32_t gx = group ? group->Rect.x : 0, gy = group ? group->Rect.y : 0;
    vtest::Click(&win, cx + gx + v.Rect.x + 4, cy + gy + v.Rect.y + 4);
  }
};

// Runs the window modally while steps run one by one from a timer.
std::uint32_t RunWithSteps(view::CBackground& bg, Dialog& d, std::vector<std::function<void()>> steps) {
  std::uint32_t result = 0;
  vtest::RunWithSteps([&] { result = bg.RunModal(&d.win, view::rmCenterScreen); }, std::move(steps));
  return result;
}

class Controls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// The check of cut texts: controls at their natural size pass, a label
// narrower than its text, a paragraph lower than its wrapped text or
// with a control over its lines, and a button narrower than its text are
// named; hidden ones and a paragraph inside its frame are not.
TEST_F(Controls, CutTextsNamesTheLabelsAndParagraphsThatDoNotFit) {
  view::CNodeView page;
  page.Init(TRect{0, 0, 400, 400});
  auto add = [&](auto* control) {
    page.Register(control);
    return control;
  };
  vcont::CCheckBox natural, narrow, hidden;
  natural.Init(TRect{}, "Aplikace pracující v reálném čase"_cz);
  narrow.Init(TRect{0, 20, natural.Rect.w - 3, natural.Rect.h}, "Aplikace pracující v reálném čase"_cz);
  hidden.Init(TRect{0, 40, 10, 10}, "Skrytá volba"_cz);
  hidden.Hide();
  vcont::CParagraphText low, high;
  const char* text = "Volně běžící systém je vhodný pro většinu vizualizačních a operátorských aplikací."_cz;
  low.Init(TRect{0, 60, 120, 14}, text);
  const std::int32_t need = vgr::GetParagraphD(vgr::DefaultFont(), 120, std::uint32_t(std::strlen(text)), text);
  high.Init(TRect{130, 60, 120, need}, text);
  vcont::CButton button;
  button.Init(TRect{0, 200, 20, 23}, "Procházet..."_cz, 4);
  vcont::CStaticText label;
  label.Init(TRect{0, 240, 400, 14}, "Adresář aplikace"_cz);
  // A paragraph high enough whose last line a box covers, and one inside
  // a group box that frames it.
  vcont::CParagraphText covered, framed;
  covered.Init(TRect{260, 60, 120, need + 20}, text);
  vcont::CEditBox overLastLine;
  overLastLine.Init(TRect{250, 60 + need - 4, 100, 20}, 20, "");
  framed.Init(TRect{160, 262, 120, need}, text);
  vcont::CButtonGroup frame;
  frame.Init(TRect{150, 255, 140, need + 20}, "Rámeček"_cz);
  const std::initializer_list<view::CView*> all{&natural, &narrow, &hidden, &low,          &high,  &button,
                                                &label,   &covered, &framed, &overLastLine, &frame};
  for (view::CView* v : all) add(v);
  const std::vector<vcont::TCutText> cut = vcont::CutTexts(&page);
  ASSERT_EQ(4u, cut.size());
  EXPECT_FALSE(cut[0].Down);
  EXPECT_EQ(natural.Rect.w, cut[0].Need);
  EXPECT_EQ(natural.Rect.w - 3, cut[0].Have);
  EXPECT_TRUE(cut[1].Down);
  EXPECT_EQ(need, cut[1].Need);
  EXPECT_GT(need, 14);
  EXPECT_EQ(14, cut[1].Have);
  EXPECT_EQ("Procházet..."_cz, cut[2].Text);
  EXPECT_TRUE(cut[3].Down);
  EXPECT_EQ(need, cut[3].Need);
  EXPECT_EQ(need - 4, cut[3].Have);
  for (view::CView* v : all) page.Forget(v);
}

// A check box two lines high wraps its text beside the mark, centred on
// its height; the check measures it as a paragraph.
TEST_F(Controls, ACheckBoxOfTwoLinesWrapsItsText) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{20, 20, 260, 100}, vwin::wsTitle | vwin::wsFrame, "Volby");
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  view::CNodeView body;
  body.Init(TRect{0, 0, cw, ch});
  win.Register(&body);
  const char* text = "Striktní dodržování reálného času i na úkor překreslování grafiky"_cz;
  const std::int32_t line = vgr::GetTextD(vgr::DefaultFont());
  vcont::CCheckBox two, single;
  two.Init(TRect{4, 4, 220, 2 * line}, text, true);
  single.Init(TRect{4, 4 + 2 * line + 6, 220, line}, text);
  EXPECT_TRUE(two.IsMultiLine());
  EXPECT_FALSE(single.IsMultiLine());
  body.Register(&two);
  body.Register(&single);
  bg.Register(&win);
  view::ProcessPending();
  ExpectGolden("controls_check_two_lines", vtest::WindowImage(&win), 48, 0.02);
  // The two-line box fits; the one-line box of the same width is cut; the
  // two-line box made narrower needs a third line.
  std::vector<vcont::TCutText> cut = vcont::CutTexts(&body);
  ASSERT_EQ(1u, cut.size());
  EXPECT_FALSE(cut[0].Down);
  two.NewRect(TRect{4, 4, 120, 2 * line});
  cut = vcont::CutTexts(&body);
  ASSERT_EQ(2u, cut.size());
  EXPECT_TRUE(cut[0].Down);
  EXPECT_GT(cut[0].Need, 2 * line);
  EXPECT_EQ(2 * line, cut[0].Have);
  win.Done();
}

TEST_F(Controls, ClicksSetTheGroupsAndEnterEndsTheRunWithOk) {
  view::CBackground bg;
  Dialog d;
  NotifySink sink;
  d.wordsBox.Receiver = &sink;
  d.wholeText.Receiver = &sink;
  d.scope.SetValue(0x1);
  EXPECT_TRUE(d.fromCursor.Checked());

  const std::uint32_t result = RunWithSteps(bg, d, {
      [&] { d.ClickIn(d.wordsBox, &d.options); },
      [&] { d.ClickIn(d.wholeText, &d.scope); },
      [&] { d.ClickIn(d.caseBox, &d.options); },
      [&] { d.ClickIn(d.caseBox, &d.options); },  // on and off again
      [&] { vtest::KeyPress(&d.win, vcore::VK_RETURN, '\r'); },
  });
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(0x2u, d.options.GetValue());
  EXPECT_EQ(0x2u, d.scope.GetValue());
  EXPECT_FALSE(d.fromCursor.Checked());
  // A check box reports 69, a radio button 68.
  ASSERT_EQ(2u, sink.seen.size());
  EXPECT_EQ(vcont::ncCheckChanged, sink.seen[0].first);
  EXPECT_EQ(&d.wordsBox, sink.seen[0].second);
  EXPECT_EQ(vcont::ncRadioChanged, sink.seen[1].first);
  EXPECT_EQ(&d.wholeText, sink.seen[1].second);
}

TEST_F(Controls, ButtonsAndEscapeEndTheRunWithTheirCommands) {
  view::CBackground bg;
  {
    Dialog d;
    EXPECT_EQ(vcore::cmCancel, RunWithSteps(bg, d, {[&] { d.ClickIn(d.cancel, nullptr); }}));
  }
  {
    Dialog d;
    EXPECT_EQ(vcore::cmOK, RunWithSteps(bg, d, {[&] { d.ClickIn(d.ok, nullptr); }}));
  }
  {
    Dialog d;
    d.ok.Select();
    EXPECT_EQ(vcore::cmCancel, RunWithSteps(bg, d, {[&] { vtest::KeyPress(&d.win, vcore::VK_ESCAPE, 0x1B); }}));
  }
  {
    // Tab moves the focus on from the selected control; Space presses it.
    Dialog d;
    d.ok.Select();
    EXPECT_EQ(vcore::cmCancel, RunWithSteps(bg, d, {
        [&] { vtest::KeyPress(&d.win, vcore::VK_TAB, '\t'); },
        [&] { vtest::KeyPress(&d.win, vcore::VK_SPACE, ' '); },
    }));
    EXPECT_TRUE(d.cancel.IsSelected());
  }
}

// Tab walks every control of a running dialog, into its groups (each
// check box; of the radio buttons the checked one), Shift+Tab back, round
// the ends; the arrow keys move among the radio buttons and check them.
TEST_F(Controls, TabReachesEveryControlOfADialogAndTheArrowsWalkTheRadioButtons) {
  view::CBackground bg;
  Dialog d;
  d.scope.SetValue(0x1);
  const std::vector<view::CView*> all{&d.caseBox, &d.wordsBox, &d.fromCursor, &d.wholeText, &d.ok, &d.cancel};
  std::vector<view::CView*> focused;
  auto key = [&](std::uint32_t vk, std::uint8_t ch, std::uint32_t mods = 0) {
    return [&, vk, ch, mods] {
      vtest::KeyPress(&d.win, vk, ch, mods);
      for (view::CView* v : all)
        if (v->IsSelected()) focused.push_back(v);
    };
  };
  const auto tab = key(vcore::VK_TAB, '\t'), back = key(vcore::VK_TAB, '\t', vcore::kcShift);
  const std::uint32_t result = RunWithSteps(bg, d, {
      tab, tab, tab, tab, tab, back, back, back,
      key(vcore::VK_DOWN, 0), key(vcore::VK_DOWN, 0), key(vcore::VK_UP, 0), tab,
      [&] { vtest::KeyPress(&d.win, vcore::VK_SPACE, ' '); },
  });
  // The run began on the first check box.
  EXPECT_EQ((std::vector<view::CView*>{&d.wordsBox, &d.fromCursor, &d.ok, &d.cancel, &d.caseBox, &d.cancel, &d.ok,
                                       &d.fromCursor, &d.wholeText, &d.fromCursor, &d.wholeText, &d.ok}),
            focused);
  EXPECT_TRUE(d.wholeText.Checked());
  EXPECT_FALSE(d.fromCursor.Checked());
  EXPECT_EQ(vcore::cmOK, result);
}

// The same keys in a dialog whose controls lie in the window itself, with
// no dialog body; Alt with a button's or a check box's underlined letter
// presses it.
TEST_F(Controls, TabAndAltKeysReachTheControlsOfAWindowWithoutADialogBody) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 200, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Nová aplikace"_cz);
  vcont::CEditBox path;
  path.Init(TRect{5, 5, 150, 20}, 40, "");
  vcont::CCheckBox sample;
  sample.Init(TRect{5, 35, 150, 18}, "Ukázka"_cz);
  sample.SetHotPos(0);
  vcont::CButton browse;
  browse.Init(TRect{5, 60, 78, 24}, "Procházet"_cz, vcore::cmOK);
  browse.SetHotPos(0);
  for (view::CView* v : std::initializer_list<view::CView*>{&path, &sample, &browse}) win.Register(v);
  std::vector<view::CView*> focused;
  auto tab = [&] {
    vtest::KeyPress(&win, vcore::VK_TAB, '\t');
    for (view::CView* v : std::initializer_list<view::CView*>{&path, &sample, &browse})
      if (v->IsSelected()) focused.push_back(v);
  };
  std::uint32_t result = 0;
  vtest::RunWithSteps([&] { result = bg.RunModal(&win, view::rmCenterScreen); }, {
      [&] { vtest::KeyPress(&win, 'A', 'a'); }, tab, tab, tab,
      [&] { vtest::KeyPress(&win, 'U', 0, vcore::kcAlt); },
      [&] { vtest::KeyPress(&win, 'P', 0, vcore::kcAlt); },
  });
  EXPECT_EQ("a", path.Text());
  EXPECT_EQ((std::vector<view::CView*>{&sample, &browse, &path}), focused);
  EXPECT_TRUE(sample.Checked());
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_TRUE(browse.IsSelected());
  win.Done();
}

TEST_F(Controls, AnEditBoxTakesTypingButNotItsRefusedCharactersNorMoreThanItsLength) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 200, 80}, vwin::wsTitle | vwin::wsFrame, "Edit");
  view::CDBNodeView body;
  body.Init(TRect{0, 0, 190, 50});
  win.Register(&body);
  vcont::CEditBox edit;
  edit.Init(TRect{5, 5, 150, 20}, 6, "x");
  edit.SetRefusedChars("<>|");
  NotifySink sink;
  edit.Receiver = &sink;
  body.Register(&edit);
  bg.Register(&win);
  edit.Select();
  struct Key {
    std::uint32_t vk;
    std::uint8_t ch;
  };
  const std::string typed = "a<b|č"_cz;
  for (char c : typed) vtest::KeyPress(&win, 'A', static_cast<std::uint8_t>(c));
  EXPECT_EQ("xabč"_cz, edit.Text());
  for (Key k : {Key{vcore::VK_HOME, 0}, Key{vcore::VK_DELETE, 0}, Key{vcore::VK_END, 0},
                Key{vcore::VK_BACK, 0x08}, Key{vcore::VK_LEFT, 0}})
    vtest::KeyPress(&win, k.vk, k.ch);
  EXPECT_EQ("ab", edit.Text());
  EXPECT_EQ(1u, edit.Caret());
  for (char c : std::string("123456")) vtest::KeyPress(&win, c, static_cast<std::uint8_t>(c));
  EXPECT_EQ("a1234b", edit.Text());  // six characters at most
  const std::size_t changes = sink.seen.size();
  EXPECT_EQ(3u + 2u + 4u, changes);  // three taken, two removed, four taken
  vtest::KeyPress(&win, vcore::VK_RETURN, '\r');
  ASSERT_EQ(changes + 1, sink.seen.size());
  EXPECT_EQ(vcont::ncTextChanged, sink.seen.back().first);
  EXPECT_EQ(&edit, sink.seen.back().second);
  win.Done();
}

// A double click selects the word under the pointer, Ctrl+A the whole
// text and Shift with the moving keys from the caret; a typed character replaces the selection, Backspace removes it, a
// click ends it; a character the box refuses leaves text and selection as
// they were (a count box's mask). The selection shows, without the focus
// only while it is to stay shown.
TEST_F(Controls, AnEditBoxSelectsByDoubleClickCtrlAAndShiftAndTypingReplacesTheSelection) {
  control_fixtures::Host h(320, 120);
  vcont::CEditBox edit;
  edit.Init(TRect{5, 5, 200, 20}, 40, "set 20.5 now");
  vcont::CCountBox count;
  count.Init(TRect{5, 40, 100, 20}, 31, "20.00");
  count.SetMask("############");
  h.body.Register(&edit);
  h.body.Register(&count);
  edit.Select();
  const vgr::HFONT font = vgr::DefaultFont();
  const std::int32_t inNumber = vcont::CEditBox::kTextX + vgr::GetTextW2(font, 6, "set 20.5 now");
  h.DoubleClick(edit, inNumber, 10);
  EXPECT_EQ(4u, edit.SelectionStart());
  EXPECT_EQ(4u, edit.SelectionLength());
  h.Type("35");
  EXPECT_EQ("set 35 now", edit.Text());
  EXPECT_EQ(0u, edit.SelectionLength());
  EXPECT_EQ(6u, edit.Caret());

  std::int32_t bx = 0, by = 0;
  h.At(edit, bx, by);
  auto box = [&] { return vtest::WindowImage(&h.win).copy(bx, by, edit.Rect.w, edit.Rect.h); };
  h.Key(vcore::VK_END, 0);
  const QImage unselected = box();
  h.Key('A', 0, vcore::kcCtrl);
  EXPECT_EQ(0u, edit.SelectionStart());
  EXPECT_EQ(10u, edit.SelectionLength());
  EXPECT_NE(unselected, box());
  // Without the focus the selection shows only when it is to stay shown.
  const QImage selected = box();
  count.Select();
  EXPECT_NE(selected, box());
  edit.SetPermanentSelect(true);
  const QImage kept = box();
  EXPECT_NE(unselected, kept);
  edit.SetPermanentSelect(false);
  EXPECT_NE(kept, box());
  edit.Select();
  EXPECT_EQ(selected, box());
  h.Click(edit, inNumber, 10);
  EXPECT_EQ(0u, edit.SelectionLength());
  EXPECT_EQ(unselected, box());
  h.Key('A', 0, vcore::kcCtrl);
  h.Key(vcore::VK_BACK, 0x08);
  EXPECT_EQ("", edit.Text());

  // Shift with Home, End and the arrows selects from where the caret was.
  h.Type("old text");
  h.Key(vcore::VK_HOME, 0, vcore::kcShift);
  EXPECT_EQ(0u, edit.SelectionStart());
  EXPECT_EQ(8u, edit.SelectionLength());
  h.Type("new");
  EXPECT_EQ("new", edit.Text());
  h.Key(vcore::VK_HOME, 0);
  h.Key(vcore::VK_RIGHT, 0, vcore::kcShift);
  EXPECT_EQ(1u, edit.SelectionLength());
  h.Key(vcore::VK_END, 0, vcore::kcShift);
  EXPECT_EQ(0u, edit.SelectionStart());
  EXPECT_EQ(3u, edit.SelectionLength());
  h.Key(vcore::VK_LEFT, 0, vcore::kcShift);
  EXPECT_EQ(2u, edit.SelectionLength());
  h.Key(vcore::VK_END, 0);
  EXPECT_EQ(0u, edit.SelectionLength());
  EXPECT_EQ(3u, edit.Caret());
  h.Key(vcore::VK_HOME, 0, vcore::kcShift);
  h.Key(vcore::VK_DELETE, 0);
  EXPECT_EQ("", edit.Text());

  count.Select();
  h.DoubleClick(count, vcont::CEditBox::kTextX + 2, 10);
  EXPECT_EQ(5u, count.SelectionLength());
  h.Type("x");
  EXPECT_EQ("20.00", count.Text());
  EXPECT_EQ(5u, count.SelectionLength());
  h.Type("7");
  EXPECT_EQ("7", count.Text());
  h.Key('A', 0, vcore::kcCtrl);
  h.Key(vcore::VK_DELETE, 0);
  EXPECT_EQ("", count.Text());
}

// The clipboard keys: Ctrl+C copies the selection, Ctrl+V and
// Shift+Insert paste the clipboard's first line in place of the selection
// (each character as typed: a refused one stays out, the length holds),
// Ctrl+X and Shift+Delete cut; a password's text is never copied.
TEST_F(Controls, AnEditBoxCopiesCutsAndPastesByTheClipboardKeys) {
  control_fixtures::Host h(320, 120);
  vcont::CEditBox edit;
  edit.Init(TRect{5, 5, 200, 20}, 12, "find me");
  edit.SetRefusedChars("|");
  h.body.Register(&edit);
  edit.Select();
  ASSERT_TRUE(utilkit::SetClipboardText("pasted|text\r\nsecond line", 24));
  h.Key(vcore::VK_END, 0);
  h.Key(vcore::VK_HOME, 0, vcore::kcShift);
  h.Key('V', 0, vcore::kcCtrl);
  EXPECT_EQ("pastedtext", edit.Text());
  h.Key(vcore::VK_INSERT, 0, vcore::kcShift);
  EXPECT_EQ("pastedtextpa", edit.Text());  // twelve characters at most
  h.Key(vcore::VK_HOME, 0);
  for (int i = 0; i < 6; ++i) h.Key(vcore::VK_RIGHT, 0, vcore::kcShift);
  h.Key('C', 0, vcore::kcCtrl);
  char clip[32] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(sizeof clip - 1, clip));
  EXPECT_STREQ("pasted", clip);
  h.Key('X', 0, vcore::kcCtrl);
  EXPECT_EQ("textpa", edit.Text());
  h.Key(vcore::VK_END, 0);
  h.Key('V', 0, vcore::kcCtrl);
  EXPECT_EQ("textpapasted", edit.Text());
  h.Key(vcore::VK_HOME, 0, vcore::kcShift);
  h.Key(vcore::VK_DELETE, 0, vcore::kcShift);
  EXPECT_EQ("", edit.Text());
  ASSERT_TRUE(utilkit::GetClipboardText(sizeof clip - 1, clip));
  EXPECT_STREQ("textpapasted", clip);

  vcont::CEditBox password;
  password.Init(TRect{5, 40, 200, 20}, 12, "secret");
  password.SetOptions(vcont::eoPassword);
  h.body.Register(&password);
  password.Select();
  h.Key('A', 0, vcore::kcCtrl);
  h.Key('C', 0, vcore::kcCtrl);
  ASSERT_TRUE(utilkit::GetClipboardText(sizeof clip - 1, clip));
  EXPECT_STREQ("textpapasted", clip) << "a password went to the clipboard";
}

// With eoNotifyOnEnter only Enter notifies; eoPassword paints a star for
// every character and keeps the text as typed.
TEST_F(Controls, AnEditBoxCanNotifyOnEnterOnlyAndHideItsText) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 200, 80}, vwin::wsTitle | vwin::wsFrame, "Edit");
  view::CDBNodeView body;
  body.Init(TRect{0, 0, 190, 50});
  win.Register(&body);
  vcont::CEditBox edit, plain, other;
  edit.Init(TRect{5, 5, 150, 20}, 20, "");
  other.Init(TRect{160, 5, 20, 20}, 20, "");
  edit.SetOptions(vcont::eoNotifyOnEnter | vcont::eoPassword);
  plain.Init(TRect{5, 28, 150, 20}, 20, "");
  NotifySink sink;
  edit.Receiver = &sink;
  body.Register(&edit);
  body.Register(&plain);
  body.Register(&other);
  bg.Register(&win);
  edit.Select();
  for (char c : std::string("tajne")) vtest::KeyPress(&win, c, static_cast<std::uint8_t>(c));
  vtest::KeyPress(&win, vcore::VK_BACK, 0x08);
  EXPECT_EQ("tajn", edit.Text());
  EXPECT_TRUE(sink.seen.empty());
  vtest::KeyPress(&win, vcore::VK_RETURN, '\r');
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcont::ncTextChanged, sink.seen.back().first);
  // The stars paint as the same text of stars does in a plain box.
  plain.SetText("****");
  other.Select();
  const QImage picture = vtest::WindowImage(&win);
  std::int32_t cx = 0, cy = 0;
  win.GetClientOffset(cx, cy);
  EXPECT_EQ(picture.copy(cx + 5, cy + 5, 150, 20), picture.copy(cx + 5, cy + 28, 150, 20));
  edit.SetOptions(vcont::eoNotifyOnEnter);
  EXPECT_NE(vtest::WindowImage(&win).copy(cx + 5, cy + 5, 150, 20), picture.copy(cx + 5, cy + 28, 150, 20));
  win.Done();
}

// An owner that records the keys its parts leave to it.
class KeyOwner : public view::CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evKeyDown) keys.push_back(e->Code);
    view::CNodeView::ReceiveEvent(e);
  }
  std::vector<std::uint32_t> keys;
};

// Enter ends in a plain edit box; with eoEnterToOwners the box still
// handles it (its notification) and the owner gets it after. The marking
// reaches the one-line boxes at any depth, not a multi-line box, and keeps
// the boxes' other options.
TEST_F(Controls, EnterGoesOnToTheOwnersOfBoxesMarkedForIt) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 260, 120}, vwin::wsTitle | vwin::wsFrame, "Edit");
  KeyOwner owner;
  owner.Init(TRect{0, 0, 250, 90});
  win.Register(&owner);
  vcont::CEditBox edit;
  edit.Init(TRect{5, 5, 150, 20}, 20, "");
  edit.SetOptions(vcont::eoNotifyOnEnter);
  NotifySink sink;
  edit.Receiver = &sink;
  owner.Register(&edit);
  bg.Register(&win);
  edit.Select();
  vtest::KeyPress(&win, vcore::VK_RETURN, '\r');
  EXPECT_EQ(1u, sink.seen.size());
  EXPECT_TRUE(owner.keys.empty());

  vcont::PassEnterToOwners(&edit);
  EXPECT_EQ(vcont::eoNotifyOnEnter | vcont::eoEnterToOwners, edit.Options());
  vtest::KeyPress(&win, 'A', 'a');  // other keys still end in the box
  EXPECT_TRUE(owner.keys.empty());
  vtest::KeyPress(&win, vcore::VK_RETURN, '\r');
  ASSERT_EQ(2u, sink.seen.size());
  EXPECT_EQ(vcont::ncTextChanged, sink.seen.back().first);
  ASSERT_EQ(1u, owner.keys.size());
  EXPECT_EQ(vcore::VK_RETURN, vcore::KeyVirtual(owner.keys[0]));

  // The field of an editable combo, and boxes inside a nested group.
  vcont::CComboBox combo;
  combo.Init(TRect{5, 30, 150, 20});
  view::CNodeView group;
  group.Init(TRect{5, 55, 240, 30});
  vcont::CCountBox count;
  count.Init(TRect{0, 0, 60, 20}, 5, "1");
  vcont::CTextBox lines;
  lines.Init(TRect{70, 0, 100, 20}, 50, "");
  group.Register(&count);
  group.Register(&lines);
  view::CNodeView outer;
  outer.Init(TRect{0, 0, 250, 90});
  outer.Register(&combo);
  outer.Register(&group);
  vcont::PassEnterToOwners(&outer);
  vcont::PassEnterToOwners(nullptr);
  ASSERT_TRUE(combo.Editable());
  EXPECT_TRUE(combo.Edit->Options() & vcont::eoEnterToOwners);
  EXPECT_TRUE(count.Options() & vcont::eoEnterToOwners);
  EXPECT_FALSE(lines.Options() & vcont::eoEnterToOwners);
  outer.Done();
  win.Done();
}

TEST_F(Controls, ADialogLooksAsItsGoldenWithStockAndWithOverridingContexts) {
  view::CBackground bg;
  {
    Dialog d;
    d.options.SetValue(0x1);
    d.scope.SetValue(0x2);
    bg.Register(&d.win);
    ExpectGolden("controls_stock", vtest::WindowImage(&d.win), 48, 0.02);
    d.win.Done();
  }
  {
    // Controls that answer a context of their own (as the panel controls
    // of instruments do) paint with its colours.
    Dialog d;
    for (view::CView* v : std::initializer_list<view::CView*>{&d.caseBox, &d.wordsBox, &d.fromCursor,
                                                              &d.wholeText, &d.ok, &d.cancel}) {
      vgr::TGContext* gc = v->MakeOwnContext(view::gckDefault);
      gc->PaperColor = vgr::MakeRGB(0, 0, 96);
      gc->TextColor = vgr::MakeRGB(255, 255, 0);
      gc->InkColor = vgr::MakeRGB(255, 255, 0);
    }
    d.options.SetValue(0x3);
    bg.Register(&d.win);
    const QImage img = vtest::WindowImage(&d.win);
    ExpectGolden("controls_panel", img, 48, 0.02);
    // The overriding paper is there: a pixel of the OK button's inside.
    const QRgb inside = img.pixel(d.cx + d.ok.Rect.x + 3, d.cy + d.ok.Rect.y + 3) & 0xFFFFFF;
    EXPECT_EQ(qRgb(0, 0, 96) & 0xFFFFFF, inside);
    d.win.Done();
  }
}

}  // namespace controls_tests

namespace controls_tests {

// The pixels in which two pictures of one window differ.
std::vector<QPoint> ChangedPixels(const QImage& a, const QImage& b) {
  std::vector<QPoint> out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) out.emplace_back(x, y);
  return out;
}

TEST_F(Controls, AButtonUnderlinesTheCharacterAtItsHotPosition) {
  view::CBackground bg;
  Dialog d;
  bg.Register(&d.win);
  const QImage plain = vtest::WindowImage(&d.win);
  // Underlines of "Storno" under its first and its second character: one
  // row inside the button, the second starting where the first ends.
  std::int32_t firstEnd = -1;
  for (std::int32_t pos : {0, 1}) {
    d.cancel.SetHotPos(pos);
    const std::vector<QPoint> changed = ChangedPixels(plain, vtest::WindowImage(&d.win));
    ASSERT_FALSE(changed.empty()) << pos;
    const int row = changed.front().y();
    int from = changed.front().x(), to = from;
    for (const QPoint& p : changed) {
      EXPECT_EQ(row, p.y()) << pos;
      from = std::min(from, p.x());
      to = std::max(to, p.x());
    }
    const int left = d.cx + d.cancel.Rect.x, top = d.cy + d.cancel.Rect.y;
    EXPECT_TRUE(from > left && to < left + d.cancel.Rect.w) << pos;
    EXPECT_TRUE(row > top && row < top + d.cancel.Rect.h) << pos;
    if (pos == 0) firstEnd = to;
    else EXPECT_EQ(firstEnd + 1, from);
  }
  // A position outside the text underlines nothing.
  for (std::int32_t pos : {-1, 6, 100}) {
    d.cancel.SetHotPos(pos);
    EXPECT_TRUE(ChangedPixels(plain, vtest::WindowImage(&d.win)).empty()) << pos;
  }
  d.win.Done();
}

// A group underlines the hot-key character of its title, and Alt with that
// letter moves the focus onto its checked button, else its first enabled
// one; other keys, Ctrl+Alt and a group without a hot key leave the focus.
TEST_F(Controls, AGroupsTitleHotKeyIsUnderlinedAndAltMovesTheFocusIntoIt) {
  view::CBackground bg;
  Dialog d;
  bg.Register(&d.win);
  const QImage plain = vtest::WindowImage(&d.win);
  d.scope.SetHotPos(1);  // "Rozsah": the o
  const std::vector<QPoint> changed = ChangedPixels(plain, vtest::WindowImage(&d.win));
  ASSERT_FALSE(changed.empty());
  const int top = d.cy + d.scope.Rect.y, left = d.cx + d.scope.Rect.x;
  const int lineHeight = vgr::GetTextD(vgr::DefaultFont());
  for (const QPoint& p : changed) {
    EXPECT_EQ(changed.front().y(), p.y());
    EXPECT_TRUE(p.y() > top && p.y() < top + lineHeight) << p.y();
    EXPECT_TRUE(p.x() > left + 8 && p.x() < left + d.scope.Rect.w) << p.x();
  }
  const auto press = [&](std::uint32_t vk, std::uint32_t mods) {
    d.ok.Select();
    vtest::KeyPress(&d.win, vk, 0, mods);
  };
  d.scope.SetValue(0x2);
  press('O', vcore::kcAlt);
  EXPECT_TRUE(d.wholeText.IsSelected()) << "the checked button";
  d.scope.SetValue(0);
  d.fromCursor.SetDisable(true);
  press('O', vcore::kcAlt | vcore::kcShift);
  EXPECT_TRUE(d.wholeText.IsSelected()) << "the first enabled one";
  d.fromCursor.SetDisable(false);
  for (const auto& [vk, mods] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {'R', vcore::kcAlt}, {'O', vcore::kcAlt | vcore::kcCtrl}, {'O', 0}}) {
    press(vk, mods);
    EXPECT_TRUE(d.ok.IsSelected()) << vk << " " << mods;
  }
  d.wholeText.SetDisable(true);
  d.fromCursor.SetDisable(true);
  press('O', vcore::kcAlt);
  EXPECT_TRUE(d.ok.IsSelected()) << "no enabled button";
  d.win.Done();
}

// A label underlines its access key, and Alt with that letter selects the
// field registered after it (skipping one that is disabled); other keys,
// a label without an access key and a field-less label leave the focus.
TEST_F(Controls, ALabelsAccessKeySelectsTheFieldAfterIt) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 300, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Heslo");
  vcont::CStaticText nameLabel, passLabel, lastLabel;
  vcont::CEditBox name, pass, spare;
  vcont::CButton ok;
  nameLabel.Init(TRect{5, 5, 100, 20}, "Jméno:"_cz);
  name.Init(TRect{110, 5, 150, 20}, 79, "");
  passLabel.Init(TRect{5, 30, 100, 20}, "Heslo pro úpravy:"_cz);
  spare.Init(TRect{110, 30, 150, 20}, 79, "");
  pass.Init(TRect{110, 55, 150, 20}, 79, "");
  ok.Init(TRect{110, 80, 60, 24}, "OK", vcore::cmOK, true);
  lastLabel.Init(TRect{5, 80, 100, 20}, "Konec");
  for (view::CView* v : std::initializer_list<view::CView*>{&nameLabel, &name, &passLabel, &spare, &pass, &ok,
                                                             &lastLabel})
    win.Register(v);
  bg.Register(&win);
  const QImage plain = vtest::WindowImage(&win);
  passLabel.SetHotPos(6);  // the p of "pro"
  const std::vector<QPoint> changed = ChangedPixels(plain, vtest::WindowImage(&win));
  ASSERT_FALSE(changed.empty());
  std::int32_t cx = 0, cy = 0;
  win.GetClientOffset(cx, cy);
  for (const QPoint& p : changed) {
    EXPECT_EQ(changed.front().y(), p.y());
    EXPECT_TRUE(p.x() > cx + 5 && p.x() < cx + 105 && p.y() > cy + 30 && p.y() < cy + 50) << p.x() << "," << p.y();
  }
  const auto press = [&](std::uint32_t vk, std::uint32_t mods) {
    ok.Select();
    vtest::KeyPress(&win, vk, 0, mods);
  };
  press('P', vcore::kcAlt);
  EXPECT_TRUE(spare.IsSelected());
  spare.SetDisable(true);
  press('P', vcore::kcAlt | vcore::kcShift);
  EXPECT_TRUE(pass.IsSelected()) << "the disabled field is skipped";
  lastLabel.SetHotPos(0);
  for (const auto& [vk, mods] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {'H', vcore::kcAlt}, {'J', vcore::kcAlt}, {'P', vcore::kcAlt | vcore::kcCtrl}, {'P', 0}, {'K', vcore::kcAlt}}) {
    press(vk, mods);
    EXPECT_TRUE(ok.IsSelected()) << vk << " " << mods;
  }
  win.Done();
}

// A label bound to its control selects that control by its access key,
// wherever the control was registered (here every label comes before
// every field); a disabled control is not selected, and a bound label
// without a control names the field after it.
TEST_F(Controls, ABoundLabelsAccessKeySelectsItsOwnControl) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 300, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Osa");
  vcont::CEditBox from, to;
  vcont::CButton ok;
  vcont::CSelectableText fromLabel, toLabel, freeLabel;
  from.Init(TRect{110, 5, 150, 20}, 79, "");
  to.Init(TRect{110, 30, 150, 20}, 79, "");
  ok.Init(TRect{110, 80, 60, 24}, "OK", vcore::cmOK, true);
  fromLabel.Init(TRect{5, 5, 100, 20}, "Rozsah od:", &from);
  toLabel.Init(TRect{5, 30, 100, 20}, "Rozsah do:", &to);
  freeLabel.Init(TRect{5, 55, 100, 20}, "Volný:"_cz, nullptr);
  for (view::CView* v : std::initializer_list<view::CView*>{&fromLabel, &toLabel, &freeLabel, &from, &to, &ok})
    win.Register(v);
  bg.Register(&win);
  fromLabel.SetHotPos(7);  // the o of "od"
  toLabel.SetHotPos(7);    // the d of "do"
  freeLabel.SetHotPos(0);
  const auto press = [&](std::uint32_t vk) {
    ok.Select();
    vtest::KeyPress(&win, vk, 0, vcore::kcAlt);
  };
  press('D');
  EXPECT_TRUE(to.IsSelected()) << "Alt+D selects the range's end";
  press('O');
  EXPECT_TRUE(from.IsSelected()) << "Alt+O selects the range's start";
  press('V');
  EXPECT_TRUE(from.IsSelected()) << "a label without a control names the next field";
  to.SetDisable(true);
  press('D');
  EXPECT_TRUE(ok.IsSelected()) << "a disabled control is not selected";
  win.Done();
}

// A disabled push button writes its text and hot-key line in the grey
// text colour and changes nothing else, in it or in its neighbour.
TEST_F(Controls, ADisabledButtonWritesItsTextInGrey) {
  view::CBackground bg;
  Dialog d;
  d.cancel.SetHotPos(0);
  bg.Register(&d.win);
  const QImage plain = vtest::WindowImage(&d.win);
  d.cancel.SetDisable(true);
  d.cancel.InvalidateView();
  const QImage disabled = vtest::WindowImage(&d.win);
  const std::vector<QPoint> changed = ChangedPixels(plain, disabled);
  ASSERT_FALSE(changed.empty());
  const QRgb grey = vcore::WindowsColor[vcore::wcGrayText];
  const QRgb text = d.cancel.GetPGContext(d.cancel.GCKind)->TextColor;
  const int left = d.cx + d.cancel.Rect.x, top = d.cy + d.cancel.Rect.y;
  for (const QPoint& p : changed) {
    SCOPED_TRACE(p.x());
    EXPECT_TRUE(p.x() > left && p.x() < left + d.cancel.Rect.w - 1 && p.y() > top && p.y() < top + d.cancel.Rect.h - 1);
    // Colours are 0x00BBGGRR; grey reads the same either way.
    EXPECT_EQ(vgr::MakeRGB(qRed(plain.pixel(p)), qGreen(plain.pixel(p)), qBlue(plain.pixel(p))), text & 0xFFFFFF);
    EXPECT_EQ(disabled.pixel(p) & 0xFFFFFF, grey & 0xFFFFFF);
  }
  d.cancel.SetDisable(false);
  d.cancel.InvalidateView();
  EXPECT_TRUE(ChangedPixels(plain, vtest::WindowImage(&d.win)).empty());
  d.win.Done();
}

// A group's frame lies behind the fields it surrounds whether it was
// registered before them or after: the box paints the same either way,
// the fields take the click and the keys, and the frame stays in front
// of a page that holds it (a view it does not surround).
TEST_F(Controls, AFrameRegisteredBeforeItsFieldsLiesBehindThem) {
  struct TBox {
    vwin::CWindow win;
    view::CDBNodeView body;
    vcont::CButtonGroup frame;
    vcont::CStaticText label;
    vcont::CEditBox edit;
    vcont::CCheckBox check;
    view::CView page;
    std::int32_t cx = 0, cy = 0;
    explicit TBox(bool frameFirst) {
      win.Init(TRect{0, 0, 260, 140}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Interval");
      std::int32_t w = 0, h = 0;
      win.GetClientSize(w, h);
      win.GetClientOffset(cx, cy);
      body.Init(TRect{0, 0, w, h});
      win.Register(&body);
      frame.Init(TRect{10, 10, 220, 80}, "Od");
      label.Init(TRect{20, 33, 60, 14}, "Datum");
      edit.Init(TRect{100, 30, 110, 20}, 20, "05.03.2004");
      check.Init(TRect{20, 60, 150, 18}, "Celý den"_cz);
      page.Init(TRect{0, 0, w, h});
      if (frameFirst) body.Register(&frame);
      for (view::CView* v : std::initializer_list<view::CView*>{&label, &edit, &check}) body.Register(v);
      if (!frameFirst) body.Register(&frame);
      body.Register(&page);
    }
  };
  // The picture of a box's client area (the title bar shows which box is
  // active).
  const auto Client = [](TBox& b) {
    return vtest::WindowImage(&b.win).copy(b.cx, b.cy, b.body.Rect.w, b.body.Rect.h);
  };
  view::CBackground bg;
  TBox after(false), before(true);
  bg.Register(&after.win);
  bg.Register(&before.win);
  view::ProcessPending();
  EXPECT_TRUE(vtest::SameImage(Client(after), Client(before)))
      << "the fields show through the frame registered before them";
  for (TBox* b : {&after, &before}) {
    SCOPED_TRACE(b == &before ? "frame first" : "frame last");
    EXPECT_EQ(&b->edit, b->body.ChildAt(b->edit.Rect.x + 5, b->edit.Rect.y + 5));
    EXPECT_EQ(&b->frame, b->body.ChildAt(b->frame.Rect.x + 5, b->frame.Rect.y + 2)) << "in front of the page";
    EXPECT_EQ(&b->page, b->body.ChildAt(b->frame.Rect.x + b->frame.Rect.w + 5, b->frame.Rect.y + 5));
    // The field takes a click and what is typed; the check box a click.
    vtest::Click(&b->win, b->cx + b->edit.Rect.x + b->edit.Rect.w - 4, b->cy + b->edit.Rect.y + 5);
    EXPECT_TRUE(b->edit.IsSelected());
    vtest::KeyPress(&b->win, vcore::VK_BACK, 0x08);
    vtest::KeyPress(&b->win, '5', '5');
    EXPECT_EQ("05.03.2005", b->edit.Text());
    vtest::Click(&b->win, b->cx + b->check.Rect.x + 4, b->cy + b->check.Rect.y + 4);
    EXPECT_TRUE(b->check.Checked());
  }
  view::ProcessPending();
  EXPECT_TRUE(vtest::SameImage(Client(after), Client(before))) << "the typed field shows too";
  // The focus keys keep the order of registration.
  before.edit.Select();
  vtest::KeyPress(&before.win, vcore::VK_TAB, '\t');
  EXPECT_TRUE(before.check.IsSelected());
  after.win.Done();
  before.win.Done();
}

// Disabled, a check box, a radio button, a label, an edit box and a count
// box write their text (and marks) in the system's grey where they wrote
// it in their text colour, and nothing else of them changes; enabled
// again, they look as before.
TEST_F(Controls, DisabledControlsWriteTheirTextInGrey) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 260, 170}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Styl");
  std::int32_t w = 0, h = 0, cx = 0, cy = 0;
  win.GetClientSize(w, h);
  win.GetClientOffset(cx, cy);
  view::CDBNodeView body;
  body.Init(TRect{0, 0, w, h});
  win.Register(&body);
  vcont::CCheckBox check;
  check.Init(TRect{10, 10, 0, 0}, "Umístit uprostřed"_cz, true);
  vcont::CRadioButton radio;
  radio.Init(TRect{10, 35, 0, 0}, "Mimo Taskbar", true);
  vcont::CStaticText label;
  label.Init(TRect{10, 60, 120, 14}, "Vodorovná pozice"_cz);
  vcont::CEditBox edit;
  edit.Init(TRect{10, 80, 100, 20}, 20, "640");
  vcont::CIntegerCountBox count;
  count.Init(TRect{10, 110, 70, 20}, 28, 0, 9999, 1);
  const std::initializer_list<vcont::CControl*> all{&check, &radio, &label, &edit, &count};
  for (vcont::CControl* c : all) body.Register(c);
  bg.Register(&win);
  view::ProcessPending();
  const QRgb grey = vcore::WindowsColor[vcore::wcGrayText] & 0xFFFFFF;
  for (vcont::CControl* c : all) {
    SCOPED_TRACE(w32::Cp1250ToUtf8(c->Text()));
    const QImage plain = vtest::WindowImage(&win);
    c->SetDisable(true);
    c->InvalidateView();
    const QImage disabled = vtest::WindowImage(&win);
    const std::vector<QPoint> changed = ChangedPixels(plain, disabled);
    ASSERT_FALSE(changed.empty()) << "drawn as when enabled";
    const int left = cx + c->Rect.x, top = cy + c->Rect.y;
    for (const QPoint& p : changed) {
      EXPECT_TRUE(p.x() >= left && p.x() < left + c->Rect.w && p.y() >= top && p.y() < top + c->Rect.h) << p.x();
      EXPECT_EQ(disabled.pixel(p) & 0xFFFFFF, grey) << p.x() << "," << p.y();
    }
    c->SetDisable(false);
    c->InvalidateView();
    EXPECT_TRUE(ChangedPixels(plain, vtest::WindowImage(&win)).empty());
  }
  win.Done();
}

TEST_F(Controls, TheForegroundWindowIsTheOneMadeSoLastWhileItLives) {
  view::CBackground bg;
  auto first = std::make_unique<vwin::CWindow>();
  vwin::CWindow second;
  first->Init(TRect{0, 0, 120, 80}, vwin::wsTitle | vwin::wsFrame, "A");
  second.Init(TRect{40, 40, 120, 80}, vwin::wsTitle | vwin::wsFrame, "B");
  bg.Register(first.get());
  bg.Register(&second);
  vwin::SetForegroundWindow(first.get());
  EXPECT_EQ(first.get(), vwin::ForegroundWindow());
  vwin::SetForegroundWindow(&second);
  EXPECT_EQ(&second, vwin::ForegroundWindow());
  vwin::SetForegroundWindow(first.get());
  EXPECT_EQ(first.get(), vwin::ForegroundWindow());
  first->Done();
  first.reset();
  EXPECT_EQ(nullptr, vwin::ForegroundWindow());
  second.Done();
}

// A modal run begins with the focus on the dialog's first control (a label
// takes none), so that typed text goes into it; a dialog that gave the
// focus to another control before its run keeps it there.
TEST_F(Controls, TheFirstControlHasTheFocusWhenTheRunBegins) {
  view::CBackground bg;
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second);
    vwin::CWindow win;
    view::CDBNodeView body;
    vcont::CStaticText label;
    vcont::CEditBox name, value;
    vcont::CButton ok;
    win.Init(TRect{0, 0, 300, 140}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Hodnota");
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    body.Init(TRect{0, 0, w, h});
    win.Register(&body);
    label.Init(TRect{8, 8, 80, 18}, "Jméno:"_cz);
    name.Init(TRect{90, 8, 150, 22}, 40, "");
    value.Init(TRect{90, 40, 150, 22}, 40, "");
    ok.Init(TRect{90, 80, 78, 24}, "OK", vcore::cmOK, true);
    body.Register(&label);
    body.Register(&name);
    body.Register(&value);
    body.Register(&ok);
    if (second) value.Select();
    bool focused = false;
    vtest::RunWithSteps([&] { bg.RunModal(&win, view::rmCenterScreen); },
                        {[&] { focused = (second ? value : name).IsSelected() && body.Current == (second ? &value : &name); },
                         [&] { vtest::KeyPress(&win, 'X', 'x'); },
                         [&] { vtest::KeyPress(&win, vcore::VK_ESCAPE, 0x1B); }});
    EXPECT_TRUE(focused);
    EXPECT_EQ(second ? "" : "x", name.Text());
    EXPECT_EQ(second ? "x" : "", value.Text());
    win.Done();
  }
}

}  // namespace controls_tests
