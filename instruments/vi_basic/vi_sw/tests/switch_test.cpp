// The switch: the faults of its section and the rules its readers follow,
// and, in a running application driven by real clicks, the five logics
// with OnOutput and the output element, the sound on each command, the
// monostable return under the timer, AnimateClick, the faces against
// their goldens and the change_box's dialog driven inside its modal run.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "description_recorders.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_serv/wave_player.h"
#include "qk_vinst/methods.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_basic_/icons.h"
#include "vi_indic/lines.h"
#include "vi_sw/switch.h"
#include "views/vtest.h"

namespace {

using vi_basic_test::CRuleRecorder;
using vi_basic_test::CSectionCompiler;
using vi_basic_test::CSignatureRecorder;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::IconSize;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_sw::CSwitch;
namespace fs = std::filesystem;

// The wave player of the tests: it keeps the names it was handed.
class CRecordingPlayer : public qk_serv::CDWWavePlayer {
 public:
  std::vector<std::string> Played;
  bool PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed*) override {
    Played.emplace_back(name, ::strnlen(name, nameHigh + 1));
    return true;
  }
};

TEST(Switch, SectionsAreReadWithTheirRulesAndMessages) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  switch plain; end_switch;\n"
                        "  switch timed; mono_time = -2; mono_level = true; end_switch;\n"
                        "  switch tiny; mono = 0.0004, true; logic = set_false_on_press; end_switch;\n"
                        "  switch half; mono_time = 0.0015; position = 5, 6, 10, 10;"
                        " true_text = '0123456789012345678901234567890123456789012345678901234567890123456789';"
                        " end_switch;\n"
                        "  switch texts; mode = text_button; true_text = 'a'; false_text = 'široký text';"
                        " position = 0, 0, 10, 10; end_switch;\n"
                        "  switch box; mode = change_box; end_switch;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* plain = dynamic_cast<CSwitch*>(c.Instrument("plain"));
  auto* timed = dynamic_cast<CSwitch*>(c.Instrument("timed"));
  auto* tiny = dynamic_cast<CSwitch*>(c.Instrument("tiny"));
  auto* half = dynamic_cast<CSwitch*>(c.Instrument("half"));
  auto* texts = dynamic_cast<CSwitch*>(c.Instrument("texts"));
  auto* box = dynamic_cast<CSwitch*>(c.Instrument("box"));
  ASSERT_TRUE(plain && timed && tiny && half && texts && box);
  // The defaults: flip flop, the FALSE icon's button, 40 by 40 at least.
  EXPECT_EQ(plain->Logic, vi_sw::lgSetFlipFlop);
  EXPECT_EQ(plain->Mode, vi_sw::mdIconButton);
  ASSERT_NE(plain->Button, nullptr);
  EXPECT_EQ(plain->Button->Icon, vi_basic_::PiconSwitch40);
  EXPECT_GE(plain->Rect.w, 40);
  EXPECT_EQ(plain->Rect.w, std::max(40, plain->Button->Rect.w));
  EXPECT_EQ(std::string(plain->TrueText), "TRUE");
  // Seconds: the absolute value, the integer part of s * 1000 + 0.5.
  EXPECT_EQ(timed->MonoTime, 2000u);
  EXPECT_TRUE(timed->MonoLevel);
  EXPECT_EQ(tiny->MonoTime, 0u);
  EXPECT_EQ(tiny->Logic, vi_sw::lgSetFalseOnPress);
  EXPECT_EQ(half->MonoTime, 2u);
  // A text longer than 63 characters keeps its first 63.
  EXPECT_EQ(std::string(half->TrueText), std::string("0123456789012345678901234567890123456789012345678901234567890123456789", 63));
  // A rectangle smaller than the button grows to it; the limits.
  qk_vinst::TPoint mn, mx;
  ASSERT_TRUE(half->GetMinMaxSize(mn, mx));
  EXPECT_EQ(half->Rect.w, half->Button->Rect.w);
  EXPECT_EQ(mn.x, half->Button->Rect.w);
  EXPECT_EQ(mx.x, vi_sw::kUnlimitedSize);
  // A text button takes the natural width of its wider text.
  EXPECT_EQ(texts->Button->Text, w32::Utf8ToCp1250("široký text"));
  const qk::INT wide = vgr::GetTextW2(texts->Font, 11, w32::Utf8ToCp1250("široký text").c_str());
  EXPECT_EQ(texts->Rect.w, wide + 2 * vtool::CToolButton::kNaturalMargin);
  // A change box is as large as its icon, which is its only size.
  const qk_vinst::TPoint change = IconSize(vi_basic_::PiconSwitchChange);
  EXPECT_EQ(box->Button, nullptr);
  ASSERT_NE(box->IconView, nullptr);
  EXPECT_EQ(box->Rect.w, change.x);
  ASSERT_TRUE(box->GetMinMaxSize(mn, mx));
  EXPECT_EQ(mx.x, change.x);
  // The files the switch uses: three names, then nothing; a buffer of no
  // room takes nothing.
  char file[8] = "x";
  for (qk::DWORD i = 0; i < 3; ++i) {
    EXPECT_TRUE(plain->GetInstrumentInfo(0, i, sizeof file, reinterpret_cast<qk::BYTE&>(file[0]))) << i;
    EXPECT_EQ(file[0], '\0');
  }
  EXPECT_FALSE(plain->GetInstrumentInfo(0, 3, sizeof file, reinterpret_cast<qk::BYTE&>(file[0])));
  EXPECT_FALSE(plain->GetInstrumentInfo(1, 0, sizeof file, reinterpret_cast<qk::BYTE&>(file[0])));
  // Colours by name, in both sets; an unknown name answers none.
  plain->InstrumentSetColor(7, "true_ink", true, 0x123456);
  EXPECT_EQ(plain->InstrumentGetColor(7, "true_ink", true), 0x123456u);
  EXPECT_EQ(plain->InstrumentGetColor(7, "true_ink", false), 0u);
  EXPECT_EQ(plain->InstrumentGetColor(5, "select", true), 0x0000FFu);
  EXPECT_EQ(plain->InstrumentGetColor(4, "shade", false), 0xFFFFFFFFu);

  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"colors; true_paper = red; shade = red; end_colors;", "Neznámé klíčové slovo"_cz},
      {"blink_colors; paper = red; end_blink_colors;", "Neznámé klíčové slovo"_cz},
      {"mode = push_button;", "Neznámé klíčové slovo"_cz},
      {"logic = set_maybe;", "Neznámé klíčové slovo"_cz},
      {"blink = true; blink = false;", "Výraz redefinován"_cz},
      {"nonsense = 1;", "Neznámý identifikátor"_cz},
      {"3;", "Očekáván identifikátor"_cz},
      {"output = number;", "nesprávný typ"_cz},
  };
  for (const TCase& k : cases) {
    CSectionCompiler bad;
    bad.Compile(std::string("var number : real; end_var;\ninstrument\n  switch s; ") + k.Body +
                " end_switch;\nend_instrument;\n");
    EXPECT_EQ(bad.FirstMessage(), w32::Cp1250ToUtf8(k.Message)) << k.Body;
  }
  host.Stop();
}

// What the inspector is told: every keyword of the section, the ones the
// source gives marked defined; the three procedures, and OnOutput offered
// when events are asked for.
TEST(Switch, TheInspectorListsTheSectionsKeywordsAndTheProcedures) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  switch s; mode = text_button; true_text = 'zapnuto'; auto_update;\n"
                        "    colors; true_ink = red; end_colors; end_switch;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* sw = dynamic_cast<CSwitch*>(c.Instrument("s"));
  ASSERT_NE(sw, nullptr);
  CRuleRecorder main;
  sw->DescribeProperties(vi_indic::kMainPart, &main);
  for (const char* word : {"auto_update", "blink_rate", "colors", "blink_colors", "true_icon", "false_icon",
                           "change_icon", "sound", "receivers", "font", "true_text", "false_text", "init_value",
                           "mono_time", "mono_level", "mode", "logic", "output", "blink"})
    main.Of(word);
  for (const char* given : {"mode", "true_text", "auto_update", "colors"})
    EXPECT_TRUE(main.Of(given) & qk_vinst::rfDefined) << given;
  for (const char* left : {"false_text", "logic", "sound", "blink_colors", "output"})
    EXPECT_FALSE(main.Of(left) & qk_vinst::rfDefined) << left;
  CRuleRecorder colors;
  sw->DescribeProperties(vi_indic::kColorsPart, &colors);
  for (const char* name : {"true_paper", "true_ink", "true_tshadow", "true_bshadow", "false_paper", "false_ink",
                           "false_tshadow", "false_bshadow", "select"})
    colors.Of(name);
  EXPECT_TRUE(colors.Of("true_ink") & qk_vinst::rfDefined);
  EXPECT_FALSE(colors.Of("false_ink") & qk_vinst::rfDefined);

  CSignatureRecorder methods;
  sw->DescribeProcedures(qk_vinst::dpMethods, &methods);
  for (const char* signature : {"SetTrueText#s", "SetFalseText#s", "AnimateClick#n"})
    EXPECT_TRUE(methods.Has(methods.Implemented, signature)) << signature;
  EXPECT_FALSE(methods.Has(methods.Offered, "OnOutput#l"));
  CSignatureRecorder events;
  sw->DescribeProcedures(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &events);
  EXPECT_TRUE(events.Has(events.Offered, "OnOutput#l"));
  EXPECT_FALSE(events.Has(events.Implemented, "SetTrueText#s"));
  host.Stop();
}

// The running fixture, with the test's wave player.
class SwitchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start()) << host.Error;
    ASSERT_TRUE(host.Run("switch_events.qk")) << host.Error;
    saved_ = qk_main::WavePlayer;
    qk_main::WavePlayer = &player;
    main = host.TopInstrument("main");
    ASSERT_NE(main, nullptr);
    for (const char* n : {"flip", "veto", "press", "mono", "mono2", "anim", "icons", "texts", "box"}) {
      auto* s = dynamic_cast<CSwitch*>(FindInstrument(main, n));
      ASSERT_NE(s, nullptr) << n;
      switches.push_back(s);
    }
  }
  void TearDown() override {
    qk_main::WavePlayer = saved_;
    host.Stop();
    EXPECT_FALSE(host.StoppedAfterError());
  }
  CSwitch* S(const char* name) {
    for (CSwitch* s : switches)
      if (std::string(s->Name.Text) == name) return s;
    return nullptr;
  }
  // Where a view's point (x, y) lies in the panel's picture.
  void At(view::CView* v, int& x, int& y) {
    int px = 0, py = 0;
    ASSERT_TRUE(v->PosInTop(px, py));
    x += px;
    y += py;
  }
  void Press(view::CView* v) {
    int x = 5, y = 5;
    At(v, x, y);
    vtest::MousePress(main, x, y);
  }
  void Release(view::CView* v) {
    int x = 5, y = 5;
    At(v, x, y);
    vtest::MouseRelease(main, x, y);
  }
  void Click(view::CView* v) {
    Press(v);
    Release(v);
  }
  bool Output(CSwitch* s) {
    qk_def::TValue v{};
    s->GetOutputValue(&v);
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean;
    qk_def::DoneValue(&v);
    return on;
  }
  std::size_t Count(const std::string& line) {
    std::size_t n = 0;
    for (const std::string& l : host.DebugLines) n += l == line;
    return n;
  }
  std::string Lines() {
    std::string all;
    for (const std::string& l : host.DebugLines) all += l + "|";
    return all;
  }
  // The picture of one switch.
  QImage Face(CSwitch* s) {
    int x = 0, y = 0;
    At(s, x, y);
    return vtest::WindowImage(main).copy(x, y, s->Rect.w, s->Rect.h);
  }

  CTestHost host;
  CRecordingPlayer player;
  qk_vinst::CInstrument* main = nullptr;
  std::vector<CSwitch*> switches;

 private:
  qk_serv::CDWWavePlayer* saved_ = nullptr;
};

TEST_F(SwitchRun, ClicksFollowTheLogicsThroughOnOutputAndTheOutput) {
  CSwitch* flip = S("flip");
  CSwitch* veto = S("veto");
  CSwitch* press = S("press");
  // Without an output each click toggles the face and tells OnOutput.
  Click(flip->Button);
  EXPECT_TRUE(flip->Value);
  EXPECT_EQ(flip->Button->Icon, vi_basic_::PiconSwitchOn);
  Click(flip->Button);
  EXPECT_FALSE(flip->Value);
  EXPECT_EQ(flip->Button->Icon, vi_basic_::PiconSwitch40);
  EXPECT_EQ(Count("flip  true"), 1u) << Lines();
  EXPECT_EQ(Count("flip  false"), 1u);
  // OnOutput turns the value back through its parameter.
  Click(veto->Button);
  EXPECT_TRUE(HasLine(host, "veto  true"));
  EXPECT_FALSE(veto->Value);
  EXPECT_EQ(veto->Button->Icon, vi_basic_::PiconSwitch40);
  // set_true_on_press: TRUE on the press, FALSE on the release, nothing
  // on the click; the sound on each of the three.
  const std::size_t before = host.DebugLines.size();
  Press(press->Button);
  EXPECT_TRUE(Output(press));
  EXPECT_TRUE(press->Value);
  EXPECT_EQ(host.DebugLines.back(), "press  true");
  Release(press->Button);
  EXPECT_FALSE(Output(press));
  EXPECT_EQ(host.DebugLines.size(), before + 2) << Lines();
  EXPECT_EQ(host.DebugLines.back(), "press  false");
  ASSERT_EQ(player.Played.size(), 3u);
  // The redirection found the file beside the application: its full
  // path, in the system's form.
  for (std::string played : player.Played) {
    std::replace(played.begin(), played.end(), '\\', '/');
    EXPECT_TRUE(fs::equivalent(played, vi_basic_test::FixturePath("switch_click.wav"))) << played;
  }
  EXPECT_EQ(S("mono")->Sound[0], '\0');
}

TEST_F(SwitchRun, TheMonoTimeReturnsTheValueUnlessAClickStopsIt) {
  CSwitch* mono = S("mono");
  CSwitch* mono2 = S("mono2");
  const std::int64_t start = vtest::NowMs();
  Click(mono->Button);
  EXPECT_TRUE(Output(mono));
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !Output(mono); }, 5000));
  EXPECT_GE(vtest::NowMs() - start, 270) << "the timer may fire 5 % early";
  EXPECT_FALSE(mono->Value);
  EXPECT_EQ(Count("mono  false"), 1u) << Lines();
  // A flip flop back to FALSE before the time is up stops the timer: the
  // return never comes.
  Click(mono2->Button);
  EXPECT_TRUE(Output(mono2));
  Click(mono2->Button);
  EXPECT_FALSE(Output(mono2));
  const std::size_t calls = Count("mono2  false");
  // No return may come: a bounded window of twice the mono time.
  vi_basic_test::PumpUntil([] { return false; }, int(2 * mono2->MonoTime));
  EXPECT_EQ(Count("mono2  false"), calls);
  // A value set from outside starts it as well.
  qk_def::TValue on{};
  qk_def::SetValueBoolean(&on, 1);
  mono->InstrumentSetValue(on, true, false, false);
  EXPECT_TRUE(Output(mono));
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !Output(mono); }, 5000));
}

TEST_F(SwitchRun, AnimateClickPressesAndReleasesAndTheMonoReturnStillWorks) {
  CSwitch* anim = S("anim");
  qk_def::TValue args[1]{};
  qk_def::SetValueLongReal(&args[0], 200);
  qk_def::TValue result{};
  char err[64] = "";
  const qk::DWORD id = anim->GetIdOfName(13, "AnimateClick#n", false, 0, nullptr);
  EXPECT_EQ(id, qk::DWORD(vi_sw::prAnimateClick));
  EXPECT_EQ(anim->GetIdOfName(13, "AnimateClick#s", true, 0, nullptr), qk_vinst::kNoMethod);
  const std::int64_t start = vtest::NowMs();
  ASSERT_TRUE(anim->Invoke(id, args, result, sizeof err - 1, err));
  EXPECT_TRUE(anim->Button->IsPressed());
  EXPECT_TRUE(anim->AnimationPending);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !anim->Button->IsPressed(); }, 5000));
  EXPECT_GE(vtest::NowMs() - start, 180);
  EXPECT_FALSE(anim->AnimationPending);
  EXPECT_FALSE(Output(anim)) << "set_true outputs nothing on press and release";
  Click(anim->Button);
  EXPECT_TRUE(Output(anim));
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !Output(anim); }, 5000));
  EXPECT_FALSE(anim->Invoke(7, args, result, sizeof err - 1, err));
}

TEST_F(SwitchRun, TheFacesPaintTheirGoldens) {
  CSwitch* icons = S("icons");
  CSwitch* texts = S("texts");
  for (CSwitch* s : {icons, texts}) {
    const std::string name = std::string("switch_") + (s == icons ? "icon" : "text");
    ExpectGolden(name + "_released", Face(s), kTextChannelDiff, kTextShare);
    Press(s->Button);
    EXPECT_TRUE(s->Button->IsPressed());
    ExpectGolden(name + "_pressed", Face(s), kTextChannelDiff, kTextShare);
    Release(s->Button);
    EXPECT_TRUE(s->Value) << "a flip flop";
    ExpectGolden(name + "_true", Face(s), kTextChannelDiff, kTextShare);
    s->InstrumentDisable();
    EXPECT_FALSE(s->InstrumentIsEnabled());
    EXPECT_TRUE(s->Button->IsDisabled());
    ExpectGolden(name + "_disabled", Face(s), kTextChannelDiff, kTextShare);
    // A disabled button takes no clicks.
    Click(s);
    EXPECT_TRUE(s->Value);
    s->InstrumentEnable();
    EXPECT_FALSE(s->Button->IsDisabled());
    qk_def::TValue off{};
    qk_def::SetValueBoolean(&off, 0);
    s->InstrumentSetValue(off, false, false, false);
    s->Blink(true);
    ExpectGolden(name + "_blink", Face(s), kTextChannelDiff, kTextShare);
    s->Blink(false);
  }
  // The text button keeps the width of its wider text when a text changes.
  const qk::INT width = texts->Rect.w;
  qk_def::TValue text[1]{};
  qk_def::SetValueString(&text[0], 3, "Ano!");
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(texts->Invoke(vi_sw::prSetTrueText, text, result, sizeof err - 1, err));
  qk_def::DoneValue(&text[0]);
  EXPECT_EQ(std::string(texts->TrueText), "Ano!");
  qk_def::TValue on{};
  qk_def::SetValueBoolean(&on, 1);
  texts->InstrumentSetValue(on, false, false, false);
  EXPECT_EQ(texts->Button->Text, "Ano!");
  EXPECT_EQ(texts->Rect.w, width);
  ExpectGolden("switch_text_set_true", Face(texts), kTextChannelDiff, kTextShare);
}

// Runs the steps, one a millisecond tick, while a modal run may be open.
class CSteps {
 public:
  explicit CSteps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ < steps_.size()) steps_[next_++]();
    });
    timer_.start(1);
  }
  bool Done() const { return next_ == steps_.size(); }

 private:
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
};

vi_sw::CBinaryChangeDialog* OpenDialog(view::CView* root) {
  for (view::CView* v : static_cast<view::CNodeView*>(root)->Children())
    if (auto* d = dynamic_cast<vi_sw::CBinaryChangeDialog*>(v)) return d;
  return nullptr;
}

TEST_F(SwitchRun, TheChangeBoxAsksItsDialog) {
  CSwitch* box = S("box");
  view::CView* root = box->GetRoot();
  ASSERT_TRUE(Output(box));
  const auto clickIn = [](vi_sw::CBinaryChangeDialog* d, view::CView* v) {
    int x = 0, y = 0;
    ASSERT_TRUE(v->PosInTop(x, y));
    vtest::Click(d, x + 4, y + 4);
  };
  vi_sw::CBinaryChangeDialog* seen = nullptr;
  bool trueChecked = false;
  {
    // Cancel changes nothing; the dialog shows the output's value.
    CSteps steps({[&] { seen = OpenDialog(root); },
                  [&] {
                    ASSERT_NE(seen, nullptr);
                    trueChecked = seen->TrueButton.Checked() && !seen->FalseButton.Checked();
                    ExpectGolden("switch_dialog", vtest::WindowImage(seen), kTextChannelDiff, kTextShare);
                    clickIn(seen, &seen->FalseButton);
                  },
                  [&] { clickIn(seen, &seen->Cancel); }});
    const std::size_t lines = host.DebugLines.size();
    Click(box);
    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(trueChecked);
    EXPECT_EQ(host.DebugLines.size(), lines);
    EXPECT_TRUE(Output(box));
    EXPECT_EQ(OpenDialog(root), nullptr) << "the dialog is gone";
  }
  {
    // OK with the value unchanged outputs it again.
    CSteps steps({[&] { seen = OpenDialog(root); }, [&] { clickIn(seen, &seen->OK); }});
    const std::size_t calls = Count("box  true");
    Click(box);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(Count("box  true"), calls + 1);
    EXPECT_TRUE(Output(box));
  }
  {
    CSteps steps({[&] { seen = OpenDialog(root); }, [&] { clickIn(seen, &seen->FalseButton); },
                  [&] { clickIn(seen, &seen->OK); }});
    Click(box);
    EXPECT_TRUE(steps.Done());
    EXPECT_FALSE(Output(box));
    EXPECT_EQ(host.DebugLines.back(), "box  false");
  }
  // Disabled, the box shows the overlay and opens nothing.
  box->InstrumentDisable();
  ASSERT_NE(box->Overlay, nullptr);
  ExpectGolden("switch_box_disabled", Face(box));
  bool opened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (vi_sw::CBinaryChangeDialog* d = OpenDialog(root)) {
      opened = true;
      d->EndModal(vcore::cmCancel);
    }
  });
  guard.start(1);
  Click(box);
  EXPECT_FALSE(opened);
  box->InstrumentEnable();
  EXPECT_EQ(box->Overlay, nullptr);
}

}  // namespace

// A program of its own: the pictures compare the framework's stock looks,
// which no test of another class may have changed before.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
