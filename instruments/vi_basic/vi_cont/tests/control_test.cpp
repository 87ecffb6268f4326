// The control on its own, owned by a window of the test: the layout by
// mode and size, the sizes it asks for, the slider positions and a click
// on the track, the texts of a value, the procedures, a range whose ends
// are equal and a value that is not a number, and the value dialog's
// window for a tall icon.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "painted_window.h"
#include "qk_expr/convert.h"
#include "rtbase/convert.h"
#include "utilkit/storage_new.h"
#include "vi_basic_/icons.h"
#include "vi_cont/control.h"
#include "views/vicon_format.h"
#include "views/vscreen.h"
#include "views/vtest.h"

namespace control_tests {
namespace {

using vi_basic_test::TPaintedScene;
using vi_cont::CAnalogControl;

// A control of the window at (0, 0), built as a section builds it.
struct TControlScene {
  // Declared before Control and so constructed first; it is destroyed only after the destructor's
  // body has taken the control out of the window.
  TPaintedScene Scene;
  CAnalogControl* Control;

  // The window is 20 larger than the control and at least 120 x 120, so a control of size 0 x 0
  // still gets a usable scene. Mode and Content must be set before BuildFace, which lays the
  // control out by them.
  TControlScene(qk::DWORD mode, qk::DWORD content, int width, int height)
      : Scene(std::max(width, 100) + 20, std::max(height, 100) + 20), Control(New()) {
    Control->Mode = mode;
    Control->Content = content;
    Control->BuildFace(view::TRect{0, 0, width, height});
    Scene.Window.Register(Control);
  }
  // The window has to forget the control before it is destroyed, or it would keep a pointer to a
  // deleted child.
  ~TControlScene() {
    Scene.Window.Forget(Control);
    qk_vinst::DestroyInstrument(Control);
  }
  // Initialises the stock contexts before the constructor runs. The caller owns the control and
  // ends it with DestroyInstrument.
  static CAnalogControl* New() {
    vcore::InitStockContexts();
    return new CAnalogControl;
  }
};

// Calls a procedure of the control by its signature, as in "SetRange#RR": the name is resolved to
// an id, which Invoke then runs. Every argument is passed as a long real, and there is room for
// four. False means an unknown signature or a refused call.
bool Call(CAnalogControl* c, const char* signature, std::initializer_list<double> args) {
  char declared[256] = "";
  const qk::DWORD id = c->GetIdOfName(qk::DWORD(std::strlen(signature)), signature, false, sizeof declared - 1, declared);
  if (id == qk_vinst::kNoMethod) return false;
  qk_def::TValue values[4]{}, result{};
  int i = 0;
  for (double a : args) qk_def::SetValueLongReal(&values[i++], a);
  char err[256] = "";
  const bool ok = c->Invoke(id, values, result, sizeof err - 1, err);
  qk_def::DoneValue(&result);
  return ok;
}

TEST(Control, TheKnobIsLaidOutByItsSmallerSideWithIntegerDivision) {
  struct Case {
    qk::DWORD Content;
    int W, H;
    qk::INT Cx, Cy, R, G, L;
  };
  // With ctMin the centre is half of each side, rounded down: 150 x 61 gives 75 and 30. With ctMed
  // and ctMax it lies 11 below the half: a height of 120 gives 71, not 60.
  for (const Case c : {Case{vi_cont::ctMin, 100, 100, 50, 50, 24, 4, 6}, Case{vi_cont::ctMin, 150, 61, 75, 30, 14, 2, 4},
                       Case{vi_cont::ctMed, 90, 120, 45, 71, 21, 3, 4}, Case{vi_cont::ctMax, 120, 90, 60, 56, 18, 3, 4}}) {
    TControlScene s(vi_cont::mdKnob, c.Content, c.W, c.H);
    const vi_cont::TKnobGeometry& k = s.Control->Knob;
    EXPECT_EQ((std::vector<qk::INT>{k.Cx, k.Cy, k.R, k.G, k.L}), (std::vector<qk::INT>{c.Cx, c.Cy, c.R, c.G, c.L}))
        << c.W << " x " << c.H;
    // Only the contents above ctMin have a numeric line.
    EXPECT_EQ(s.Control->NumericLine != nullptr, c.Content != vi_cont::ctMin);
  }
  // The mark: range_from at the lower left, the middle at the top.
  TControlScene s(vi_cont::mdKnob, vi_cont::ctMin, 100, 100);
  CAnalogControl* c = s.Control;
  c->CalcMark(0);
  // The outer end lies R - 1 = 23 from the centre. At 45 degrees that is 23 x 0.707 = 16.26, cut
  // to 16 on both axes.
  EXPECT_EQ((std::pair{c->Knob.OuterX, c->Knob.OuterY}), (std::pair{50 - 16, 50 + 16}));
  c->CalcMark(50);
  EXPECT_EQ((std::pair{c->Knob.OuterX, c->Knob.OuterY}), (std::pair{50, 50 - 23}));
  EXPECT_EQ((std::pair{c->Knob.InnerX, c->Knob.InnerY}), (std::pair{50, 50 - 21}));
  // The hit circle has the body's radius 36.
  EXPECT_TRUE(c->InsideKnob(50 + 35, 50));
  // The circle's edge is outside: a distance of 35 hits and 36 does not.
  EXPECT_FALSE(c->InsideKnob(50 + 36, 50));
  // Each offset alone is within the radius, but the distance is about 42.4, so this tells a circle
  // from a square.
  EXPECT_FALSE(c->InsideKnob(50 + 30, 50 + 30));
}

TEST(Control, EachModeAsksForItsSizesAndTheTurnAndIconKeepTheirs) {
  struct Case {
    qk::DWORD Mode, Content;
    qk::INT MinW, MinH, MaxW;
  };
  // The largest 32-bit signed value, expected where a mode sets no upper limit to its width.
  constexpr qk::INT kFree = 0x7FFFFFFF;
  for (const Case c : {Case{vi_cont::mdKnob, vi_cont::ctMin, 30, 30, kFree}, Case{vi_cont::mdKnob, vi_cont::ctMax, 82, 40, kFree},
                       Case{vi_cont::mdTurn, vi_cont::ctMin, 82, 85, 82},
                       Case{vi_cont::mdHorizontalSlider, vi_cont::ctMed, 82, 38, kFree},
                       Case{vi_cont::mdVerticalSlider, vi_cont::ctMin, 15, 30, kFree},
                       Case{vi_cont::mdCountBox, vi_cont::ctMax, 60, 16, kFree},
                       Case{vi_cont::mdEditBox, vi_cont::ctMed, 12, 12, kFree}}) {
    // No face is built here: the sizes must follow from Mode and Content alone.
    CAnalogControl* control = TControlScene::New();
    control->Mode = c.Mode;
    control->Content = c.Content;
    qk_vinst::TPoint minimum, maximum;
    ASSERT_TRUE(control->GetMinMaxSize(minimum, maximum));
    EXPECT_EQ((std::vector<qk::INT>{minimum.x, minimum.y, maximum.x}), (std::vector<qk::INT>{c.MinW, c.MinH, c.MaxW}))
        << c.Mode << " " << c.Content;
    qk_vinst::DestroyInstrument(control);
  }
  TControlScene turn(vi_cont::mdTurn, vi_cont::ctMin, 200, 200);
  // The 200 x 200 asked for is ignored, and the ctMin given is replaced by ctMax.
  EXPECT_EQ((std::pair{turn.Control->Rect.w, turn.Control->Rect.h}), (std::pair{82, 85}));
  EXPECT_EQ(turn.Control->Content, vi_cont::ctMax);
  TControlScene box(vi_cont::mdChangeBox, vi_cont::ctMin, 200, 200);
  const qk_vinst::TPoint icon = vi_basic_test::IconSize(vi_basic_::PiconControlChange);
  EXPECT_EQ((std::pair{box.Control->Rect.w, box.Control->Rect.h}), (std::pair{icon.x, icon.y}));
  // Without a size the minimum.
  TControlScene slider(vi_cont::mdVerticalSlider, vi_cont::ctMax, 0, 0);
  EXPECT_EQ((std::pair{slider.Control->Rect.w, slider.Control->Rect.h}), (std::pair{40, 82}));
}

TEST(Control, AClickOnTheTrackGivesItsPositionTimesTheStep) {
  TControlScene s(vi_cont::mdHorizontalSlider, vi_cont::ctMin, 110, 20);
  CAnalogControl* c = s.Control;
  c->RangeFrom = 10;
  c->RangeTo = 60;
  c->RealStep = 5;
  // The range and step were changed after the scene had built the face, so it is built again to
  // recompute the positions: (60 - 10) / 5 = 10.
  c->BuildFace(c->Rect);
  ASSERT_NE(c->Bar, nullptr);
  EXPECT_EQ(c->LastStep, 10);
  // The far end of the track is the last position.
  vtest::Click(&s.Scene.Window, s.Scene.Window.ClientX + 108, s.Scene.Window.ClientY + 10);
  EXPECT_EQ(c->Bar->Value(), 10);
  EXPECT_EQ(c->Value, 60.0);
  vtest::Click(&s.Scene.Window, s.Scene.Window.ClientX + 55, s.Scene.Window.ClientY + 10);
  // A position becomes a value as position x step + range_from; here 5 x 5 + 10 = 35.
  EXPECT_EQ(c->Value, c->Bar->Value() * 5.0 + 10);
  EXPECT_EQ(c->Bar->Value(), 5);
  // The value puts the slider back: (last + 1) x the share of the range.
  c->RealizeOutput(47, false, false, false);
  // 47 stands at (47 - 10) / 50 = 0.74 of the range, and 0.74 x 11 = 8.14 is cut to 8.
  EXPECT_EQ(c->Bar->Value(), 8);
  // A step of 0, or one too small for 32 bits, gives every position.
  for (double step : {0.0, 1e-12}) {
    // With 1e-12 the range of 50 would need 5e13 positions, far beyond a 32-bit integer, while 0
    // would divide by zero.
    c->RealStep = step;
    c->BuildFace(c->Rect);
    EXPECT_EQ(c->LastStep, vi_cont::kAllPositions) << step;
  }
}

TEST(Control, ValuesAreWrittenWithDecPlacesOrFifteenDigits) {
  TControlScene s(vi_cont::mdEditBox, vi_cont::ctMin, 120, 18);
  CAnalogControl* c = s.Control;
  ASSERT_NE(c->EditLine, nullptr);
  c->RealizeOutput(12.345678, false, false, false);
  EXPECT_EQ(c->EditLine->Text(), "12.35");
  ASSERT_TRUE(Call(c, "SetDecPlaces#C", {20}));
  EXPECT_EQ(c->DecPlaces, 20u) << "no limit";
  // The procedure rewrites the shown text at once. The digits cut from "12.35" come back because
  // the value itself was never rounded.
  EXPECT_EQ(c->EditLine->Text(), "12.345678");
  // The runtime's general format with 15 significant digits.
  const auto general = [](double v) {
    char text[64] = "";
    bool ok = true;
    rtbase::LngRealToStr(15, false, v, sizeof text - 1, text, ok);
    return std::string(text);
  };
  c->RealizeOutput(100.0 / 3, false, false, false);
  EXPECT_EQ(c->EditLine->Text(), general(100.0 / 3));
  EXPECT_GT(c->EditLine->Text().size(), 12u) << "longer than the typing mask";
  // Checks the border between the two formats: 15 places already use the general format, 14 still
  // give a fixed number of decimals.
  c->DecPlaces = 15;
  EXPECT_EQ(c->ValueText(1.0 / 3), general(1.0 / 3));
  c->DecPlaces = 14;
  EXPECT_EQ(c->ValueText(1.0 / 3), "0.33333333333333");
}

TEST(Control, SetRangeRefusesReversedEndsAndClampsTheValue) {
  TControlScene s(vi_cont::mdVerticalSlider, vi_cont::ctMed, 60, 150);
  CAnalogControl* c = s.Control;
  c->RealizeOutput(80, false, false, false);
  // The call itself succeeds although the ends are reversed; the refusal shows only in the range
  // staying at 0 to 100.
  ASSERT_TRUE(Call(c, "SetRange#RR", {50, 10}));
  EXPECT_EQ((std::pair{c->RangeFrom, c->RangeTo}), (std::pair{0.0, 100.0}));
  ASSERT_TRUE(Call(c, "SetRange#RR", {0, 40}));
  // The value was 80, beyond the new end, so it is pulled down to 40. The step count and the end's
  // text must follow the new range too.
  EXPECT_EQ(c->Value, 40.0) << "realised as range_to";
  EXPECT_EQ(c->LastStep, 40);
  EXPECT_STREQ(c->RangeToText, "40");
  ASSERT_TRUE(Call(c, "DisableInput#", {}));
  EXPECT_EQ(c->InputDisabled, 1);
  ASSERT_TRUE(Call(c, "EnableInput#", {}));
  EXPECT_EQ(c->InputDisabled, 0);
  qk_def::TValue none{};
  char err[64] = "";
  // The count is the first number past the valid procedure ids, so Invoke has to refuse it.
  EXPECT_FALSE(c->Invoke(vi_cont::kProcedureCount, &none, none, sizeof err - 1, err));
}

// Equal range ends (a section or SetRange gives them) and a value that is
// not a number put the mark at range_from, the slider at its first
// position, and a point gives range_from.
TEST(Control, EqualRangeEndsAndANotANumberValueStandAtRangeFrom) {
  TControlScene knob(vi_cont::mdKnob, vi_cont::ctMax, 120, 120);
  CAnalogControl* c = knob.Control;
  // Equal ends are accepted, unlike reversed ones, and leave a range of width 0 that no
  // calculation may divide by.
  ASSERT_TRUE(Call(c, "SetRange#RR", {30, 30}));
  EXPECT_EQ(c->RangeFrom, 30.0);
  EXPECT_EQ(c->Value, 30.0);
  // Painted whole: the sanitizers see every division of the painting.
  (void)knob.Scene.Repainted();
  c->CalcMark(30);
  const auto from = std::pair{c->Knob.OuterX, c->Knob.OuterY};
  // Rebuilds the mark's place at range_from: an angle of -45 degrees at radius R - 1. The offset
  // is cut to an integer before it is subtracted from the centre, and the negative sine puts the
  // point below it.
  EXPECT_EQ(from, (std::pair{c->Knob.Cx - int(std::cos(-0.785398163397448279) * (c->Knob.R - 1)),
                             c->Knob.Cy - int(std::sin(-0.785398163397448279) * (c->Knob.R - 1))}));
  // A point straight above the centre would be the middle of an ordinary range; here it can only
  // give 30.
  EXPECT_EQ(c->ValueAtPoint(c->Knob.Cx, c->Knob.Cy - 10), 30.0);
  ASSERT_TRUE(Call(c, "SetRange#RR", {0, 100}));
  // Written straight into the field, past RealizeOutput, so the mark has to be recalculated by
  // hand. The range is 0 to 100 again, which leaves the value as the only odd input.
  c->Value = std::numeric_limits<double>::quiet_NaN();
  c->CalcMark(c->Value);
  EXPECT_EQ((std::pair{c->Knob.OuterX, c->Knob.OuterY}), from);
  (void)knob.Scene.Repainted();
  EXPECT_EQ(c->ValueText(c->Value), "?") << "kept and written as the formatter writes it";

  TControlScene slider(vi_cont::mdHorizontalSlider, vi_cont::ctMin, 100, 20);
  slider.Control->RangeTo = slider.Control->RangeFrom = 5;
  slider.Control->Value = 5;
  // The fields were set directly, so the face is rebuilt before the slider's position is asked
  // for.
  slider.Control->BuildFace(slider.Control->Rect);
  EXPECT_EQ(slider.Control->SliderPosition(), 0);
  slider.Control->Value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(slider.Control->SliderPosition(), 0);
  (void)slider.Scene.Repainted();
}

// The receivers the control activates, as its outlet to the core sees
// them (the test's recording in place of the core's activation).
class CRecordingControl : public CAnalogControl {
 public:
  std::vector<qk::INT> Sent;
  // Notes the receiver and passes nothing on, so Sent holds one entry for each activation, in
  // order.
  void SingleInstrumentException(std::uintptr_t, qk::INT receiver, qk::DWORD) override { Sent.push_back(receiver); }
};

TEST(Control, ReceiversAreActivatedForAChangedValueOrWithSendSameData) {
  vcore::InitStockContexts();
  TPaintedScene scene(140, 140);
  auto* c = new CRecordingControl;
  auto* receiver = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
  // An arbitrary number that the test looks for in Sent.
  receiver->Receiver = 7;
  c->Receivers.Append(receiver);
  c->BuildFace(view::TRect{0, 0, 100, 100});
  scene.Window.Register(c);
  // Clicks at a point given in the client area, where the control sits at (0, 0).
  const auto press = [&](int x, int y) { vtest::Click(&scene.Window, scene.Window.ClientX + x, scene.Window.ClientY + y); };
  // The knob's centre is (50, 50), so this point straight above it stands for the middle of the
  // range, 50.
  press(50, 20);
  EXPECT_EQ(c->Value, 50.0);
  EXPECT_EQ(c->Sent, (std::vector<qk::INT>{7}));
  press(50, 20);
  EXPECT_EQ(c->Sent.size(), 1u) << "the same value";
  // With this flag even an unchanged value activates the receivers, so the same click now adds a
  // second entry.
  c->StateFlags |= qk_vinst::sfSendSameData;
  press(50, 20);
  EXPECT_EQ(c->Sent.size(), 2u) << "send_same_data";
  // A procedure's value activates them as its flags say.
  c->RealizeOutput(50, false, false, true);
  // The value is unchanged and sfSendSameData is still set, yet nothing is added: for this call
  // the flags passed to it decide.
  EXPECT_EQ(c->Sent.size(), 2u);
  scene.Window.Forget(c);
  qk_vinst::DestroyInstrument(c);
}

TEST(Control, TheInstrumentInfoGivesTheChangeIconFile) {
  CAnalogControl* c = TControlScene::New();
  std::strcpy(c->ChangeIconFile, "icons\\valve.ico");
  // Starts with other text, so the comparison below fails if the call reports success without
  // writing.
  char buffer[64] = "x";
  EXPECT_TRUE(c->GetInstrumentInfo(0, 0, sizeof buffer - 1, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_STREQ(buffer, "icons\\valve.ico");
  // The file name is given for the pair 0, 0; changing either number alone must be refused.
  EXPECT_FALSE(c->GetInstrumentInfo(1, 0, sizeof buffer - 1, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_FALSE(c->GetInstrumentInfo(0, 1, sizeof buffer - 1, reinterpret_cast<qk::BYTE&>(buffer[0])));
  qk_vinst::DestroyInstrument(c);
}

TEST(ValueDialog, ATallIconMakesTheWindowTallerAndTheLabelHoldsTheValue) {
  (void)view::Init_();
  QImage tall(40, 120, QImage::Format_ARGB32);
  tall.fill(qRgb(0, 128, 0));
  // The picture is encoded as icon data and loaded back, which gives a real icon taller than the
  // dialog's limit of 111.
  const std::vector<std::uint8_t> data = icf::EncodeIcon(tall);
  vgr::TIcon icon = vgr::IconFromData(data.data(), data.size());
  ASSERT_NE(icon, nullptr);
  struct Case {
    vgr::TIcon Icon;
    qk::INT W, H;
  };
  const qk_vinst::TPoint small = vi_basic_test::IconSize(vi_basic_::PiconControlChange);
  // The tall icon gives 40 + 260 = 300 by 120 + 20 = 140. The change icon is below the limit, so
  // its window keeps the height of 130.
  for (const Case c : {Case{icon, 300, 140}, Case{vi_basic_::PiconControlChange, small.x + 260, 130}}) {
    vi_cont::CValueDialog d;
    double result = 0;
    d.Init(view::TRect{20, 30, 0, 0}, c.Icon, 2.5, &result);
    // The position is kept, while the size of 0 x 0 passed in is replaced by the one worked out
    // from the icon.
    EXPECT_EQ((std::vector<qk::INT>{d.Rect.x, d.Rect.y, d.Rect.w, d.Rect.h}), (std::vector<qk::INT>{20, 30, c.W, c.H}));
    EXPECT_EQ(d.Style(), vi_cont::kDialogStyle);
    ASSERT_NE(d.Edit, nullptr);
    EXPECT_EQ(d.Edit->Text(), "2.5");
    // Done deletes the dialog's child controls, which the defaulted destructor does not do, so it
    // must run before d goes out of scope.
    d.Done();
  }
  // Only the icon made here is released, and only after the dialogs showing it are done; the
  // change icon is not the test's to release.
  vgr::DoneIcon(icon);
}

}  // namespace
}  // namespace control_tests
