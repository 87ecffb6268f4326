// Controls of compiled applications in the test host: every mode in every
// content against its golden (normal, blink colours, disabled, focus
// frame, knobs by size), the value road driven by real mouse, key and
// wheel input with its events, receivers and procedures, the numeric line,
// the value dialog run from a double click, and the reading of sections.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk_err/messages.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_cont/control.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace control_host_tests {
namespace {

using vi_basic_test::CTestHost;
using vi_cont::CAnalogControl;

std::vector<CAnalogControl*> ControlsOf(qk_vinst::CInstrument* panel) {
  std::vector<CAnalogControl*> controls;
  qk::DWORD cursor = 0;
  qk_vinst::CInstrument* s = nullptr;
  while (panel->IEnumerate(cursor, s))
    if (auto* c = dynamic_cast<CAnalogControl*>(s)) controls.push_back(c);
  return controls;
}

CAnalogControl* ControlNamed(CTestHost&, const std::string& name) {
  return dynamic_cast<CAnalogControl*>(vi_basic_test::FindInstrument(qk_main::PBackground, name));
}

// A point of a control in its top window's picture (the frame
// coordinates real input takes).
struct TAt {
  view::CView* Top;
  std::int32_t X, Y;
};
TAt At(CAnalogControl* c, std::int32_t x, std::int32_t y) {
  std::int32_t ox = 0, oy = 0;
  EXPECT_TRUE(c->PosInTop(ox, oy));
  return {c->GetTop(), ox + x, oy + y};
}
void Press(CAnalogControl* c, std::int32_t x, std::int32_t y) {
  const TAt a = At(c, x, y);
  vtest::MousePress(a.Top, a.X, a.Y);
  vtest::MouseRelease(a.Top, a.X, a.Y);
}

// The debug lines of the control's events written since the mark, in
// order: those expected, and whatever came within a moment after them. The
// receivers' lines ("heard ...") are left out: the core activates the
// receivers at its next pass, which may fall into a later mark's window.
struct TLog {
  CTestHost& Host;
  std::size_t From;
  explicit TLog(CTestHost& host) : Host(host), From(host.DebugLines.size()) {}
  std::vector<std::string> Lines(std::size_t expected) {
    vi_basic_test::PumpUntil([&] { return Events().size() >= expected; }, 5000);
    // Whatever else comes: a bounded window, as that none follows cannot be
    // waited for.
    vi_basic_test::PumpUntil([] { return false; }, kSettleMs);
    return Events();
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (auto l = Host.DebugLines.begin() + long(From); l != Host.DebugLines.end(); ++l)
      if (l->rfind(kReceiverLine, 0) != 0) out.push_back(*l);
    return out;
  }
  static constexpr int kSettleMs = 100;
  static constexpr char kReceiverLine[] = "heard";
};

// Runs the events fixture until its first timer step has written what the
// start did.
bool RunEvents(CTestHost& host) {
  return host.Run("control_events.qk") &&
         vi_basic_test::PumpUntil([&] { return vi_basic_test::HasLine(host, "start level  0"); });
}

// The client area of a top-level panel: its frame shows whether its
// window is the active one, which the tests before may have changed.
QImage ClientPicture(view::CView* top) {
  std::int32_t cx = 0, cy = 0;
  top->GetClientOffset(cx, cy);
  const QImage whole = vtest::WindowImage(top);
  return whole.copy(cx, cy, whole.width() - 2 * cx, whole.height() - cy - cx).convertToFormat(QImage::Format_RGB32);
}

TEST(ControlHost, EveryModeInEveryContentPaintsItsGoldens) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("control_modes.qk")) << host.Error;
  for (const char* content : {"min", "med", "max"}) {
    qk_vinst::CInstrument* panel = host.TopInstrument(std::string(content) + "_panel");
    ASSERT_NE(panel, nullptr) << content;
    const std::vector<CAnalogControl*> controls = ControlsOf(panel);
    ASSERT_EQ(controls.size(), vi_cont::kModeCount) << content;
    const std::string name = std::string("control_modes_") + content;
    ExpectGolden(name, ClientPicture(panel), 0, vi_basic_test::kTextShare);
    for (CAnalogControl* c : controls) c->Blink(true);
    ExpectGolden(name + "_blink", ClientPicture(panel), 0, vi_basic_test::kTextShare);
    for (CAnalogControl* c : controls) c->Blink(false);
    if (std::string(content) == "med") {
      for (CAnalogControl* c : controls) c->InstrumentDisable();
      ExpectGolden(name + "_disabled", ClientPicture(panel), 0, vi_basic_test::kTextShare);
      for (CAnalogControl* c : controls) c->InstrumentEnable();
      for (CAnalogControl* c : controls) EXPECT_EQ(c->Overlay, nullptr);
      // The focus frame of the knob, then of the slider (the knob's
      // frame painted away).
      controls[vi_cont::mdKnob]->Select();
      ExpectGolden(name + "_focus_knob", ClientPicture(panel), 0, vi_basic_test::kTextShare);
      controls[vi_cont::mdHorizontalSlider]->Select();
      ExpectGolden(name + "_focus_slider", ClientPicture(panel), 0, vi_basic_test::kTextShare);
    }
  }
  qk_vinst::CInstrument* sizes = host.TopInstrument("sizes_panel");
  ASSERT_NE(sizes, nullptr);
  ExpectGolden("control_knob_sizes", ClientPicture(sizes), 0, vi_basic_test::kTextShare);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// The knob's angle rule: the value of a point at angle e (counter-clockwise
// from the right) on a 0 .. 100 scale.
double AngleValue(double degrees) {
  double f = 225.0 - degrees;
  if (f < 0) f += 360;
  return 100 * f / 270;
}

TEST(ControlHost, TheKnobTakesMouseKeysAndWheelAndRealisesThroughItsEvents) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(RunEvents(host)) << host.Error;
  CAnalogControl* dial = ControlNamed(host, "dial");
  CAnalogControl* twin = ControlNamed(host, "twin");
  ASSERT_NE(dial, nullptr);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(dial->Receivers.count, 1u);
  // At start each event once, with the initial value, and the receiver.
  for (const char* line : {"start outputs  1", "start changes  1"})
    EXPECT_TRUE(vi_basic_test::HasLine(host, line)) << line;
  // 120 x 120, content min: the centre (60, 60), the body's radius 43.
  ASSERT_EQ(dial->Knob.Cx, 60);
  ASSERT_EQ(dial->Knob.Cy, 60);
  struct Point {
    std::int32_t X, Y;
    double Degrees;
  };
  for (const Point p : {Point{60, 30, 90}, Point{30, 60, 180}, Point{80, 40, 45}, Point{40, 80, 225}}) {
    Press(dial, p.X, p.Y);
    EXPECT_NEAR(dial->Value, AngleValue(p.Degrees), 1e-9) << p.X << ", " << p.Y;
  }
  // The dead zone below the centre: the left half gives range_from, the
  // right half range_to.
  Press(dial, 55, 95);
  EXPECT_EQ(dial->Value, 0.0);
  Press(dial, 65, 95);
  EXPECT_EQ(dial->Value, 100.0);
  // Outside the body nothing changes.
  Press(dial, 2, 2);
  EXPECT_EQ(dial->Value, 100.0);
  {
    // The same value again: OnOutput, but no change.
    TLog log(host);
    Press(dial, 65, 95);
    EXPECT_EQ(log.Lines(1), (std::vector<std::string>{"OnOutput  100"}));
  }
  {
    // A new value: both events.
    TLog log(host);
    Press(dial, 60, 30);
    EXPECT_EQ(log.Lines(2), (std::vector<std::string>{"OnOutput  50", "OnOutputChanged  50"}));
    EXPECT_EQ(ControlNamed(host, "follower")->Value, 40.0) << "another element";
  }
  // Keys while focused: Up and Right step up, Down and Left down, not with
  // a modifier; Up at range_to realises again without a change.
  dial->Select();
  const TAt a = At(dial, 0, 0);
  vtest::KeyPress(a.Top, vcore::VK_UP, 0);
  EXPECT_EQ(dial->Value, 51.0);
  vtest::KeyPress(a.Top, vcore::VK_RIGHT, 0);
  EXPECT_EQ(dial->Value, 52.0);
  vtest::KeyPress(a.Top, vcore::VK_DOWN, 0, 0, true);
  EXPECT_EQ(dial->Value, 51.0);
  vtest::KeyPress(a.Top, vcore::VK_LEFT, 0);
  EXPECT_EQ(dial->Value, 50.0);
  vtest::KeyPress(a.Top, vcore::VK_UP, 0, vcore::kcShift);
  EXPECT_EQ(dial->Value, 50.0) << "a modifier";
  Press(dial, 65, 95);
  {
    TLog log(host);
    vtest::KeyPress(a.Top, vcore::VK_UP, 0);
    EXPECT_EQ(dial->Value, 100.0);
    EXPECT_EQ(log.Lines(1), (std::vector<std::string>{"OnOutput  100"}));
  }
  // The wheel steps by real_step, focused or not.
  twin->Select();
  vtest::Wheel(a.Top, a.X + 60, a.Y + 60, -120);
  EXPECT_EQ(dial->Value, 99.0);
  vtest::Wheel(a.Top, a.X + 60, a.Y + 60, 120);
  EXPECT_EQ(dial->Value, 100.0);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// The virtual key that types a character.
std::uint32_t KeyOf(char c) {
  constexpr std::uint32_t kPlus = 0xBB, kComma = 0xBC, kMinus = 0xBD, kPeriod = 0xBE;
  switch (c) {
    case '+': return kPlus;
    case ',': return kComma;
    case '-': return kMinus;
    case '.': return kPeriod;
    default: return std::uint32_t(std::toupper(static_cast<unsigned char>(c)));
  }
}

TEST(ControlHost, TheNumericLineTakesConfirmedNumbersInTheRange) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(RunEvents(host)) << host.Error;
  CAnalogControl* typed = ControlNamed(host, "typed");
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(typed->NumericLine, nullptr);
  ASSERT_EQ(typed->NumericLine->Text(), "0.0");
  const TAt a = At(typed, 0, 0);
  // What typing said, its confirmation included.
  const auto type = [&](const std::string& text) {
    Press(typed, 10, 9);
    for (int i = 0; i < 14; ++i) vtest::KeyPress(a.Top, vcore::VK_BACK, '\b');
    testing::internal::CaptureStderr();
    for (char c : text) vtest::KeyPress(a.Top, KeyOf(c), std::uint8_t(c));
    vtest::KeyPress(a.Top, vcore::VK_RETURN, '\r');
    return testing::internal::GetCapturedStderr();
  };
  EXPECT_EQ(type("1.5").find("QK beep"), std::string::npos);
  ASSERT_EQ(typed->Value, 1.5);
  // A refused entry changes nothing, beeps and says why in one box, once
  // it is confirmed. The comma and a letter are no characters of a number:
  // the line drops them, and the entry is no number (not "125", beyond
  // the range, nor "3"); the line takes twelve characters of twenty digits.
  const std::string noNumber = "[Hodnota není číslo] Zadejte číslo, desetinnou část za tečkou. -> ok";
  const std::string outOfRange = "[Hodnota mimo rozsah] Hodnota musí ležet v rozsahu od 0.0 do 100.0. -> ok";
  const struct {
    const char* Typed;
    const std::string& Told;
  } refused[] = {{"", noNumber},          {"   ", noNumber},         {"1e", noNumber},
                 {"-", noNumber},         {"12,5", noNumber},       {"3a", noNumber},
                 {"-5", outOfRange},      {"1e3", outOfRange},      {"100.1", outOfRange},
                 {"12345678901234567890", outOfRange}};
  const auto boxes = [](const std::string& said) {
    std::size_t n = 0;
    for (std::size_t at = said.find("-> ok"); at != std::string::npos; at = said.find("-> ok", at + 1)) ++n;
    return n;
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Typed);
    const std::string said = type(r.Typed);
    EXPECT_NE(said.find("QK beep: 0"), std::string::npos) << said;
    EXPECT_NE(said.find(r.Told), std::string::npos) << said;
    EXPECT_EQ(1u, boxes(said)) << said;
    EXPECT_EQ(typed->Value, 1.5);
    EXPECT_EQ(typed->NumericLine->Text(), "1.5");
  }
  // Nothing is said before the entry is confirmed.
  {
    Press(typed, 10, 9);
    testing::internal::CaptureStderr();
    for (char c : std::string("6,5")) vtest::KeyPress(a.Top, KeyOf(c), std::uint8_t(c));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("QK beep"), std::string::npos) << said;
    EXPECT_EQ(0u, boxes(said)) << said;
  }
  // Confirmed, the entry is refused once, the digits around the comma
  // with it.
  {
    testing::internal::CaptureStderr();
    vtest::KeyPress(a.Top, vcore::VK_RETURN, '\r');
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, boxes(said)) << said;
    EXPECT_EQ(typed->Value, 1.5);
  }
  EXPECT_EQ(type("1e2").find("QK beep"), std::string::npos);
  EXPECT_EQ(typed->Value, 100.0);
  EXPECT_EQ(type("3.14").find("QK beep"), std::string::npos);
  EXPECT_EQ(typed->Value, 3.1) << "rounded to dec_places";
  EXPECT_EQ(typed->NumericLine->Text(), "3.1");
  // The up arrow beyond the range realises the old value again.
  type("99.5");
  {
    TLog log(host);
    vtest::KeyPress(a.Top, vcore::VK_UP, 0);
    EXPECT_EQ(typed->Value, 99.5);
    EXPECT_EQ(log.Lines(1), (std::vector<std::string>{"typed  99.5"}));
  }
  vtest::KeyPress(a.Top, vcore::VK_DOWN, 0);
  EXPECT_EQ(typed->Value, 98.5);
  host.Stop();
}

vi_cont::CValueDialog* OpenDialog() { return vtest::OpenWindow<vi_cont::CValueDialog>(qk_main::PBackground); }

TEST(ControlHost, ADoubleClickOpensTheValueDialogWhoseAnswerIsClampedAndRealised) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(RunEvents(host)) << host.Error;
  CAnalogControl* asked = ControlNamed(host, "asked");
  ASSERT_NE(asked, nullptr);
  ASSERT_EQ(asked->Value, 20.0);
  std::string label;
  const auto pressButton = [](std::uint32_t command) {
    vi_cont::CValueDialog* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = command;
    d->ReceiveEvent(&e);
  };
  const auto typeInto = [](const std::string& text) {
    vi_cont::CValueDialog* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    d->Edit->Select();
    d->Edit->SetText(text.c_str());
    vtest::KeyPress(d, vcore::VK_RETURN, '\r');
  };
  const auto doubleClick = [&] {
    const TAt a = At(asked, 5, 5);
    vtest::DoubleClick(a.Top, a.X, a.Y);
  };
  struct Case {
    const char* Text;  // null: unchanged
    double Value;
  };
  for (const Case c : {Case{nullptr, 20.0}, Case{"abc", 20.0}, Case{"75", 50.0}, Case{"12.5", 12.5}}) {
    vtest::RunWithSteps(doubleClick, {[&] { label = OpenDialog() ? OpenDialog()->Label : ""; },
                                      [&] {
                                        if (c.Text) typeInto(c.Text);
                                      },
                                      [&] { pressButton(vcore::cmOK); }});
    EXPECT_EQ(asked->Value, c.Value) << (c.Text ? c.Text : "unchanged");
    EXPECT_EQ(OpenDialog(), nullptr);
  }
  EXPECT_EQ(label, w32::Utf8ToCp1250("Aktuální hodnota : 50"));
  host.Stop();
}

TEST(ControlHost, DisabledInputKeepsTheOperatorOutButNotProceduresOrAutoUpdate) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(RunEvents(host)) << host.Error;
  CAnalogControl* dial = ControlNamed(host, "dial");
  CAnalogControl* trigger = ControlNamed(host, "trigger");
  CAnalogControl* follower = ControlNamed(host, "follower");
  ASSERT_NE(dial, nullptr);
  ASSERT_NE(trigger, nullptr);
  ASSERT_NE(follower, nullptr);
  // The trigger's procedure switches the input of dial off and sets 25.
  {
    TLog log(host);
    Press(trigger, 40, 20);
    const std::vector<std::string> lines = log.Lines(1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "procedure  25"), 1);
  }
  EXPECT_EQ(dial->InputDisabled, 1);
  EXPECT_EQ(dial->Value, 25.0);
  Press(dial, 60, 30);
  EXPECT_EQ(dial->Value, 25.0) << "the operator changes nothing";
  EXPECT_EQ(vgr::GetStockMouse(), std::uint32_t(vgr::smRefused));
  // auto_update follows the element the timer writes.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return follower->Value == 40.0; }, 5000));
  // A disabled knob shows the overlay, ignores the mouse and selects its
  // owner.
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  trigger->InstrumentDisable();
  ASSERT_NE(trigger->Overlay, nullptr);
  trigger->Select();
  const double before = trigger->Value;
  Press(trigger, 15, 15);
  EXPECT_EQ(trigger->Value, before);
  EXPECT_TRUE(main->IsSelected());
  host.Stop();
}

// --- Reading -----------------------------------------------------------------------------------

TEST(ControlHost, SectionsAreReadWithTheirMessages) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  const auto source = [](const std::string& body, const std::string& prefix = "") {
    return prefix + "instrument\n  control c;\n    owner = background;\n" + body + "\n  end_control;\nend_instrument;\n";
  };
  {
    vi_basic_test::CSectionCompiler r;
    ASSERT_TRUE(r.Compile(source("mode = vertical_slider; content = max; range_from = -5; range_to = 5;"
                                 " init_value = 9; real_step = 0.5; dec_places = 3; transparent;"
                                 " colors; mark = lred; end_colors;")))
        << r.FirstMessage();
    auto* c = dynamic_cast<CAnalogControl*>(r.Instrument("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Mode, vi_cont::mdVerticalSlider);
    EXPECT_EQ(c->Content, vi_cont::ctMax);
    EXPECT_EQ(c->Value, 5.0) << "the initial value is clamped";
    EXPECT_EQ(c->LastStep, 20);
    EXPECT_EQ(c->DecPlaces, 3u);
    EXPECT_EQ(c->Transparent, 1);
    EXPECT_EQ(c->NormalColors.Mark, 0x0000FFu);
    EXPECT_EQ(c->Rect.w, 40) << "the minimum size";
    EXPECT_EQ(c->Rect.h, 82);
  }
  struct Fault {
    const char* Body;
    const char* Message;
  };
  for (const Fault& f : {
           Fault{"mode = dial;", qk_err_::_Unknown_keyword},
           Fault{"content = richest;", qk_err_::_Unknown_keyword},
           Fault{"colors; shade = red; end_colors;", qk_err_::_Unknown_keyword},
           Fault{"blink = true; blink = false;", qk_err_::_Expression_redefined},
           Fault{"nowhere = 2;", qk_err_::_Unknown_identifier},
           Fault{"= 3;", qk_err_::_Expected_identifier},
       }) {
    vi_basic_test::CSectionCompiler r;
    EXPECT_FALSE(r.Compile(source(f.Body))) << f.Body;
    EXPECT_EQ(r.FirstMessage(), w32::Cp1250ToUtf8(f.Message)) << f.Body;
  }
  {
    vi_basic_test::CSectionCompiler r;
    r.Compile(source("output = flag;", "var\n  flag : boolean;\nend_var;\n"));
    EXPECT_EQ(r.FirstMessage(), "nesprávný typ");
    vi_basic_test::CSectionCompiler fine;
    ASSERT_TRUE(fine.Compile(source("output = level; receivers = c;", "var\n  level : real;\nend_var;\n")))
        << fine.FirstMessage();
    auto* c = dynamic_cast<CAnalogControl*>(fine.Instrument("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->Output, qk_expr::kEmptyReference);
    EXPECT_EQ(c->Receivers.count, 1u);
  }
  host.Stop();
}

}  // namespace
}  // namespace control_host_tests
