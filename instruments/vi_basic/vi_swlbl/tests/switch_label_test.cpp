// The switch_label: its section's rules and faults, and, in a running
// application driven by real presses, moves, releases and keys, the press
// and release rules of the logics with the capture, the receivers only
// for a changed state (or send_same_data), the mono timer, disabling and
// its overlay, and the pressed and focused looks against their goldens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_basic_/icons.h"
#include "vi_swlbl/switch_label.h"
#include "views/vtest.h"

namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::IconSize;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_swlbl::CSwitchLabel;

TEST(SwitchLabel, SectionsAreReadWithTheirRulesAndMessages) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  switch_label bare; end_switch_label;\n"
                        "  switch_label tiny; mono_time = 0.0004; end_switch_label;\n"
                        "  switch_label back; mono_time = -2; mono_level = true; logic = set_false_on_press;\n"
                        "    colors; select = red; paper = lgreen; end_colors;\n"
                        "    blink_colors; select = blue; end_blink_colors;\n"
                        "  end_switch_label;\n"
                        "  switch_label listed; item; text_list; stray text = 'jedna'; end_text_list; end_item;\n"
                        "  end_switch_label;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* bare = dynamic_cast<CSwitchLabel*>(c.Instrument("bare"));
  auto* tiny = dynamic_cast<CSwitchLabel*>(c.Instrument("tiny"));
  auto* back = dynamic_cast<CSwitchLabel*>(c.Instrument("back"));
  auto* listed = dynamic_cast<CSwitchLabel*>(c.Instrument("listed"));
  ASSERT_TRUE(bare && tiny && back && listed);
  // The defaults: frame 2, the switch_label's icon plus the frame.
  const qk_vinst::TPoint icon = IconSize(vi_basic_::PiconSwLabel40);
  EXPECT_EQ(bare->Frame, 2);
  EXPECT_EQ(bare->Rect.w, icon.x + 4);
  EXPECT_EQ(bare->Rect.h, icon.y + 4);
  qk_vinst::TPoint mn, mx;
  ASSERT_TRUE(bare->GetMinMaxSize(mn, mx));
  EXPECT_EQ(mn.x, icon.x + 4);
  EXPECT_EQ(mx.y, 0x7FFFFFFF);
  EXPECT_EQ(bare->Logic, 2u);
  EXPECT_TRUE(bare->HideWithoutItem);
  // 0.4 ms is no mono time; a negative one counts as its absolute value.
  EXPECT_EQ(tiny->MonoTime, 0u);
  EXPECT_EQ(back->MonoTime, 2000u);
  EXPECT_TRUE(back->MonoLevel);
  EXPECT_EQ(back->Logic, 4u);
  EXPECT_EQ(back->SelectColor, 0x00007Fu);
  EXPECT_EQ(back->Colors[vi_lbl::lcPaper], 0x00FF00u);
  EXPECT_EQ(back->BlinkSelectColor, 0x7F0000u);
  EXPECT_EQ(bare->BlinkSelectColor, 0x7Fu);
  // A stray word of a text list is passed over.
  ASSERT_NE(listed->Items.first, nullptr);
  auto* item = static_cast<vi_mlbl::CMultiLabelItem*>(listed->Items.first);
  ASSERT_NE(item->Lines.first, nullptr);
  EXPECT_STREQ(static_cast<vi_basic::CTextListElem*>(item->Lines.first)->Text, "jedna");
  // A new item starts with the switch_label's icon.
  CSectionCompiler icons;
  ASSERT_TRUE(icons.Compile("instrument switch_label s; item; end_item; end_switch_label; end_instrument;\n"));
  auto* s = dynamic_cast<CSwitchLabel*>(icons.Instrument("s"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<vi_mlbl::CMultiLabelItem*>(s->Items.first)->Icon, vi_basic_::PiconSwLabel40);

  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"item; text_list; stray = 'x'; end_text_list; end_item;", "Očekáván identifikátor"_cz},
      {"logic = set_maybe;", "Neznámé klíčové slovo"_cz},
      {"colors; frame = red; end_colors;", "Neznámé klíčové slovo"_cz},
      {"justify = middle;", "Neznámé klíčové slovo"_cz},
      {"frame = 3;", "Neznámý identifikátor"_cz},
      {"blink = true; blink = false;", "Výraz redefinován"_cz},
      {"output = number;", "nesprávný typ"_cz},
      {"4;", "Očekáván identifikátor"_cz},
  };
  for (const TCase& k : cases) {
    CSectionCompiler bad;
    bad.Compile(std::string("var number : real; end_var;\ninstrument\n  switch_label s; ") + k.Body +
                " end_switch_label;\nend_instrument;\n");
    EXPECT_EQ(bad.FirstMessage(), w32::Cp1250ToUtf8(k.Message)) << k.Body;
  }
  host.Stop();
}

// The inspector's rules of one group: the words in order, with their
// attributes.
class CRuleRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  std::vector<std::pair<std::string, std::uint64_t>> Rules;
  qk::DWORD GetEnumeratorPurpose() override { return qk_vinst::kPurposeInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD, qk::DWORD, const char* text, qk::DWORD, const char*,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView*) override {
    if (token == qk_desc::stKeyword || token == qk_desc::stBlock) Rules.emplace_back(text, attributes);
  }
  std::vector<std::string> Words() const {
    std::vector<std::string> w;
    for (const auto& r : Rules) w.push_back(r.first);
    return w;
  }
};

TEST(SwitchLabel, TheInspectorBlocksFollowTheirOrderAndMarkChangedColours) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  switch_label s; logic = set_true; colors; ink = red; end_colors;\n"
                        "    item; text = 'a'; end_item; item; end_item; end_switch_label;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* s = dynamic_cast<CSwitchLabel*>(c.Instrument("s"));
  ASSERT_NE(s, nullptr);
  CRuleRecorder main;
  s->DescribeProperties(16, &main);
  const std::vector<std::string> want = {"output",      "blink",     "blink_rate", "init_value", "logic",
                                         "receivers",   "mono_time", "mono_level", "transparent", "fixed_size",
                                         "justify",     "item",      "item",       "colors",     "blink_colors"};
  EXPECT_EQ(main.Words(), want);
  EXPECT_EQ(main.Rules[11].second & 0xF, 6u) << "the first item";
  EXPECT_EQ(main.Rules[12].second & 0xF, 10u) << "a further item";
  EXPECT_EQ(main.Rules[13].second, 0x80000002u) << "ink changed";
  EXPECT_EQ(main.Rules[14].second, 1ull << 32);
  CRuleRecorder colors;
  s->DescribeProperties(17, &colors);
  EXPECT_EQ(colors.Words(), (std::vector<std::string>{"paper", "ink", "top_shadow", "bottom_shadow", "select"}));
  host.Stop();
}

class SwitchLabelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start()) << host.Error;
    ASSERT_TRUE(host.Run("switch_label_events.qk")) << host.Error;
    main = host.TopInstrument("main");
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override {
    host.Stop();
    EXPECT_FALSE(host.StoppedAfterError());
  }
  CSwitchLabel* L(const char* name) { return dynamic_cast<CSwitchLabel*>(FindInstrument(main, name)); }
  void At(view::CView* v, int& x, int& y) {
    int px = 0, py = 0;
    ASSERT_TRUE(v->PosInTop(px, py));
    x += px;
    y += py;
  }
  void Press(view::CView* v, int x = 6, int y = 6) {
    At(v, x, y);
    vtest::MousePress(main, x, y);
  }
  void Move(view::CView* v, int x, int y) {
    At(v, x, y);
    vtest::MouseMove(main, x, y, vcore::mbLeft);
  }
  void Release(view::CView* v, int x = 6, int y = 6) {
    At(v, x, y);
    vtest::MouseRelease(main, x, y);
  }
  void Click(view::CView* v) {
    Press(v);
    Release(v);
  }
  bool Output(CSwitchLabel* s) {
    qk_def::TValue v{};
    s->GetDataElement(s->Output, s->OutputExpr, &v);
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean;
    qk_def::DoneValue(&v);
    return on;
  }
  std::size_t Count(const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& l : host.DebugLines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  std::string Lines() {
    std::string all;
    for (const std::string& l : host.DebugLines) all += l + "|";
    return all;
  }
  // The runs of the receiver rcv, once the ones asked for had time to
  // come (and no more: a short bounded window after they came, as that
  // none follows cannot be waited for).
  std::size_t Activations(std::size_t expected) {
    vi_basic_test::PumpUntil([&] { return Count("rcv ") >= expected; }, 5000);
    vi_basic_test::PumpUntil([] { return false; }, kNoMoreRunsMs);
    return Count("rcv ");
  }
  QImage Face(CSwitchLabel* s) {
    int x = 0, y = 0;
    At(s, x, y);
    return vtest::WindowImage(main).copy(x, y, s->Rect.w, s->Rect.h);
  }
  // ms after the runs asked for in which no other may come.
  static constexpr int kNoMoreRunsMs = 150;
  CTestHost host;
  qk_vinst::CInstrument* main = nullptr;
};

TEST_F(SwitchLabelRun, PressAndReleaseFollowTheLogics) {
  CSwitchLabel* onpress = L("onpress");
  CSwitchLabel* flip = L("flip");
  ASSERT_TRUE(onpress && flip);
  const std::size_t started = Activations(1);
  // set_true_on_press: TRUE at the press without the mono timer, FALSE at
  // a release outside.
  Press(onpress);
  EXPECT_TRUE(onpress->Pressed);
  EXPECT_TRUE(Output(onpress));
  EXPECT_EQ(host.DebugLines.back(), "onpress  true");
  // No return may come while it is held: a bounded window of twice the
  // mono time.
  ASSERT_EQ(onpress->MonoTime, 300u);
  vi_basic_test::PumpUntil([] { return false; }, int(2 * onpress->MonoTime));
  EXPECT_TRUE(Output(onpress)) << "no mono return while held";
  Move(onpress, 200, 80);
  EXPECT_TRUE(onpress->Pressed) << "the on-press look does not follow the pointer";
  Release(onpress, 200, 80);
  EXPECT_FALSE(onpress->Pressed);
  EXPECT_FALSE(Output(onpress));
  EXPECT_EQ(host.DebugLines.back(), "onpress  false");

  // A flip flop starting false: the first click sets TRUE and, a change,
  // activates the receivers.
  EXPECT_FALSE(Output(flip)) << "init_value false was written at the start";
  Click(flip);
  EXPECT_TRUE(Output(flip));
  EXPECT_EQ(Count("flip  true"), 1u);
  EXPECT_EQ(Activations(started + 1), started + 1) << Lines();
  // Press, out, back in, out and release: nothing; the look followed.
  const std::size_t lines = host.DebugLines.size();
  Press(flip);
  EXPECT_TRUE(flip->Pressed);
  Move(flip, -20, 6);
  EXPECT_FALSE(flip->Pressed);
  Move(flip, 8, 8);
  EXPECT_TRUE(flip->Pressed);
  Move(flip, 8, 70);
  Release(flip, 8, 70);
  EXPECT_FALSE(flip->Pressed);
  EXPECT_TRUE(Output(flip));
  EXPECT_EQ(host.DebugLines.size(), lines);
  // Press and release inside toggles.
  Click(flip);
  EXPECT_FALSE(Output(flip));
  EXPECT_EQ(host.DebugLines.back(), "flip  false");
  // Enter, while focused, is a press and a release.
  EXPECT_TRUE(flip->IsSelected());
  vtest::KeyPress(main, vcore::VK_RETURN, '\r');
  EXPECT_TRUE(flip->Pressed);
  EXPECT_FALSE(Output(flip));
  vtest::KeyRelease(main, vcore::VK_RETURN, '\r');
  EXPECT_FALSE(flip->Pressed);
  EXPECT_TRUE(Output(flip));
  // Shift+Enter is no press.
  vtest::KeyPress(main, vcore::VK_RETURN, '\r', vcore::kcShift);
  EXPECT_FALSE(flip->Pressed);
  // OnIndex is never called by a switch_label.
  EXPECT_FALSE(HasLine(host, "index"));
}

TEST_F(SwitchLabelRun, TheMonoTimeReturnsTheStateUnlessAReleaseCancelsIt) {
  CSwitchLabel* mono = L("mono");
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->MonoTime, 300u);
  const std::int64_t start = vtest::NowMs();
  Click(mono);
  EXPECT_TRUE(Output(mono));
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !Output(mono); }, 5000));
  EXPECT_GE(vtest::NowMs() - start, 270) << "the timer may fire 5 % early";
  EXPECT_EQ(host.DebugLines.back(), "mono  false");
  // TRUE, then a release that sets FALSE before the time is up: no return.
  Click(mono);
  EXPECT_TRUE(Output(mono));
  Click(mono);
  EXPECT_FALSE(Output(mono));
  const std::size_t calls = Count("mono  false");
  // No return may come: a bounded window of twice the mono time.
  vi_basic_test::PumpUntil([] { return false; }, int(2 * mono->MonoTime));
  EXPECT_EQ(Count("mono  false"), calls);
}

TEST_F(SwitchLabelRun, TheSameStateActivatesTheReceiversOnlyWithSendSameData) {
  CSwitchLabel* same = L("same");
  CSwitchLabel* samesend = L("samesend");
  ASSERT_TRUE(same && samesend);
  const std::size_t started = Activations(1);
  Click(same);
  Click(same);
  Click(same);
  EXPECT_TRUE(Output(same));
  EXPECT_EQ(Count("same  true"), 3u) << "OnOutput each time";
  EXPECT_EQ(Activations(started + 1), started + 1) << "the first click only: " << Lines();
  // With send_same_data each click activates them (the kernel merges
  // requests that come before the receiver ran: one click at a time).
  Click(samesend);
  EXPECT_EQ(Activations(started + 2), started + 2) << Lines();
  Click(samesend);
  EXPECT_EQ(Activations(started + 3), started + 3) << Lines();
}

TEST_F(SwitchLabelRun, DisabledItIgnoresClicksAndKeysAndSelectsItsOwner) {
  CSwitchLabel* dis = L("dis");
  CSwitchLabel* look = L("look");
  ASSERT_TRUE(dis && look);
  view::CView* inner = dis->Owner;
  ASSERT_NE(inner, nullptr);
  // Enter while focused, then the focus elsewhere.
  Click(dis);
  EXPECT_TRUE(Output(dis));
  EXPECT_TRUE(dis->IsSelected());
  dis->InstrumentDisable();
  EXPECT_FALSE(dis->InstrumentIsEnabled());
  ASSERT_NE(dis->Overlay, nullptr);
  EXPECT_EQ(dis->Overlay->Rect.w, dis->Rect.w);
  const std::size_t lines = host.DebugLines.size();
  vtest::KeyPress(main, vcore::VK_RETURN, '\r');
  vtest::KeyRelease(main, vcore::VK_RETURN, '\r');
  EXPECT_FALSE(dis->Pressed);
  Click(look);
  EXPECT_FALSE(inner->IsSelected());
  Click(dis);
  EXPECT_FALSE(dis->Pressed);
  EXPECT_TRUE(Output(dis));
  EXPECT_TRUE(inner->IsSelected()) << "the click selects the owner";
  EXPECT_EQ(host.DebugLines.size(), lines);
  ExpectGolden("switch_label_disabled", Face(dis), kTextChannelDiff, kTextShare);
  dis->InstrumentEnable();
  EXPECT_EQ(dis->Overlay, nullptr);
  Click(dis);
  EXPECT_FALSE(Output(dis));
}

TEST_F(SwitchLabelRun, ReleasedPressedAndFocusedLooksPaintTheirGoldens) {
  CSwitchLabel* look = L("look");
  ASSERT_NE(look, nullptr);
  ExpectGolden("switch_label_released", Face(look), kTextChannelDiff, kTextShare);
  Press(look);
  EXPECT_EQ(look->PaintOffset.x, 1);
  EXPECT_EQ(look->PaintOffset.y, 1);
  const QImage pressed = Face(look);
  ExpectGolden("switch_label_pressed", pressed, kTextChannelDiff, kTextShare);
  Move(look, 150, 5);
  EXPECT_EQ(look->PaintOffset.x, 0);
  Release(look, 150, 5);
  // Focused: the select colour's box over the released look.
  EXPECT_TRUE(look->IsSelected());
  ExpectGolden("switch_label_focused", Face(look), kTextChannelDiff, kTextShare);
  look->Deselect();
}

}  // namespace

// A program of its own: the pictures compare the framework's stock looks,
// which no test of another class may have changed before.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
