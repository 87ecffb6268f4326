// The meter on its own, owned by a window of the test: the scale ticks of
// the pointer and the bars by size, the digits of the digital displays,
// the procedures, typed limits in the boxes of a content-max meter, the
// palette variants, ranges and values that cannot become points, and the
// description pages.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "golden_files.h"
#include "painted_window.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "qk_net/value.h"
#include "vi_meter/meter.h"
#include "views/vcore.h"
#include "views/vscreen.h"
#include "views/vtest.h"

namespace meter_tests {
namespace {

using vi_basic_test::TPaintedScene;
using vi_meter::CMeter;

QRgb Q(vgr::TColor c) { return qRgb(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)) & 0xFFFFFF; }
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// The framework's stock contexts made (a running application has them when
// its first meter is made): the meter's reset takes its window colours
// from them.
CMeter* NewMeter() {
  vcore::InitStockContexts();
  return new CMeter;
}

// A meter of the window at (0, 0), built as a section would build it.
struct TMeterScene {
  TPaintedScene Scene;
  CMeter* Meter = NewMeter();

  TMeterScene(qk::DWORD mode, qk::DWORD content, int width, int height, int sceneW = 0, int sceneH = 0)
      : Scene(sceneW ? sceneW : width, sceneH ? sceneH : height) {
    Meter->Mode = mode;
    Meter->Content = content;
    Meter->BuildSelf(view::TRect{0, 0, width, height});
    Scene.Window.Register(Meter);
  }
  ~TMeterScene() {
    Scene.Window.Forget(Meter);
    qk_vinst::DestroyInstrument(Meter);
  }
  QImage Picture() { return Scene.Repainted(); }
};

// Runs procedure `signature` (as a call gives it) with real arguments.
bool Call(CMeter* m, const char* signature, std::initializer_list<double> args, qk_def::TValue* result = nullptr) {
  char declared[256] = "";
  const qk::DWORD id = m->GetIdOfName(qk::DWORD(std::strlen(signature)), signature, false, sizeof declared - 1, declared);
  if (id == qk_vinst::kNoMethod) return false;
  qk_def::TValue values[4]{};
  int i = 0;
  for (double a : args) qk_def::SetValueLongReal(&values[i++], a);
  qk_def::TValue own{};
  char err[256] = "";
  const bool ok = m->Invoke(id, values, result ? *result : own, sizeof err - 1, err);
  qk_def::DoneValue(&own);
  return ok;
}

// The runs of non-paper points met along the pointer's scale at 1.15 R
// (between the ends of the short ticks), from before its first tick to
// after its last.
int PointerTicks(CMeter* m, const QImage& img) {
  const vi_meter::TMeterGeometry& g = m->Geometry;
  const int S = g.ScaleRect.w, T = g.ScaleRect.h ? g.ScaleRect.h : 1;
  const double r = 1.15 * g.Radius;
  const QRgb paper = Q(m->NormalColors.Paper);
  int runs = 0;
  bool inRun = false;
  for (double a = 3 * std::numbers::pi / 4 + 0.03; a > std::numbers::pi / 4 - 0.03; a -= 0.0005) {
    // A continuous path (no truncation), so that no one-point line is
    // stepped over.
    const int x = g.Cx + int(std::lround(r * std::cos(a) * (S - S / 5) / T));
    const int y = g.Cy - int(std::lround(r * std::sin(a)));
    // A slanting line of single points can be crossed between two of its
    // points: a point counts with its right and lower neighbours.
    const bool ink = Px(img, x, y) != paper || Px(img, x + 1, y) != paper || Px(img, x, y + 1) != paper;
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  return runs;
}

TEST(Meter, APointerHas21TicksUpTo200PointsWideAnd31From201) {
  for (const auto& [width, ticks] : {std::pair{200, 21}, std::pair{201, 31}}) {
    TMeterScene s(vi_meter::mdPointer, vi_meter::ctMin, width, 130);
    // The limit marks on the end ticks, where they hide no other tick.
    s.Meter->LowLimit = 0;
    s.Meter->HighLimit = 100;
    EXPECT_EQ(PointerTicks(s.Meter, s.Picture()), ticks) << width;
  }
}

TEST(Meter, AVerticalBarScaleOf40PointsHasOnlyItsThreeMajorTicks) {
  // med: the scale is D - 30 deep.
  for (const auto& [depth, few] : {std::pair{40, true}, std::pair{41, false}}) {
    TMeterScene s(vi_meter::mdVerticalBar, vi_meter::ctMed, 100, depth + 30);
    ASSERT_EQ(s.Meter->Geometry.ScaleRect.h, depth);
    const QImage img = s.Picture();
    const int x = s.Meter->VScaleBand - 6;
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < img.height(); ++y) {
      const bool ink = Px(img, x, y) == Q(s.Meter->NormalColors.BorderInk);
      if (ink && !inRun) ++runs;
      inRun = ink;
    }
    if (few)
      EXPECT_EQ(runs, 3);
    else
      EXPECT_GT(runs, 15);
  }
}

// The dot columns of a digital display: each character five columns, the
// last in 37 to 41, the decimal point as bit 8 in the gap before the
// decimals.
TEST(Meter, TheDigitalDisplayShowsSevenDigitsWithThePointOrDashes) {
  TMeterScene s(vi_meter::mdDigital, vi_meter::ctMin, 215, 40);
  CMeter* m = s.Meter;
  m->RangeTo = 1e6;
  m->SetValue(12345.68, false, false, false);
  m->CalcDigital();
  EXPECT_STREQ(m->ValueText, "1234568");
  const qk::DWORD one[5] = {0, 4, 254, 0, 0}, eight[5] = {108, 146, 146, 146, 108};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(m->CurrentDots[c], one[c]) << c;
    EXPECT_EQ(m->CurrentDots[36 + c], eight[c]) << c;
  }
  EXPECT_EQ(m->CurrentDots[29], 1u << 8) << "the point before the last two digits";
  ExpectGolden("meter_digital_12345_68", s.Picture(), 0, 0.0);

  m->SetValue(123456.78, false, false, false);
  m->CalcDigital();
  EXPECT_STREQ(m->ValueText, "-------");
  for (int k = 0; k < 7; ++k) EXPECT_EQ(m->CurrentDots[36 - 6 * k + 1], 32u) << k;
  EXPECT_EQ(m->CurrentDots[29], 1u << 8);
}

TEST(Meter, TheProceduresAndColourOperationsFollowTheirRules) {
  TMeterScene s(vi_meter::mdPointer, vi_meter::ctMed, 180, 120);
  CMeter* m = s.Meter;
  for (const auto& [arg, mode] : {std::pair{5.0, vi_meter::mdTextDisplay}, std::pair{20.0, vi_meter::mdTextDisplay},
                                  std::pair{8.0, vi_meter::mdLineFlowGraph}, std::pair{3.0, vi_meter::mdVerticalBar}}) {
    ASSERT_TRUE(Call(m, "SetMode#C", {arg}));
    EXPECT_EQ(m->Mode, mode) << arg;
  }

  qk_def::TValue from{}, to{}, result{};
  qk_def::SetValueLongReal(&from, -1);
  qk_def::SetValueLongReal(&to, -1);
  const auto range = [&] {
    char declared[64] = "", err[64] = "";
    const qk::DWORD id = m->GetIdOfName(13, "GetRange#&R&R", false, sizeof declared - 1, declared);
    qk_def::TValue args[2] = {from, to};
    m->Invoke(id, args, result, sizeof err - 1, err);
    return std::pair{qk_expr::ValueToLongReal(args[0]), qk_expr::ValueToLongReal(args[1])};
  };
  ASSERT_TRUE(Call(m, "SetRange#RR", {10, 10}));
  EXPECT_EQ(range(), (std::pair{0.0, 100.0})) << "equal ends change nothing";
  ASSERT_TRUE(Call(m, "SetRange#RR", {50, 0}));
  EXPECT_EQ(range(), (std::pair{50.0, 0.0})) << "the ends are stored as given";
  EXPECT_GE(m->LowLimit, 0.0);
  EXPECT_LE(m->HighLimit, 50.0) << "the limits are brought into the new range";

  ASSERT_TRUE(Call(m, "SetRange#RR", {0, 100}));
  ASSERT_TRUE(Call(m, "SetLowLimit#R", {-20}));
  ASSERT_TRUE(Call(m, "SetHighLimit#R", {130}));
  EXPECT_EQ(m->LowLimit, 0.0);
  EXPECT_EQ(m->HighLimit, 100.0);
  ASSERT_TRUE(Call(m, "GetHighLimit##R", {}, &result));
  EXPECT_EQ(qk_expr::ValueToLongReal(result), 100.0);

  m->Mode = vi_meter::mdTextDisplay;
  std::strcpy(m->Mask, "####");
  m->DecPlaces = 0;
  ASSERT_TRUE(Call(m, "SetDecPlaces#C", {3}));
  EXPECT_EQ(m->DecPlaces, 0u) << "a mask without a point keeps no decimals";
  std::strcpy(m->Mask, "##.##");
  ASSERT_TRUE(Call(m, "SetDecPlaces#C", {9}));
  EXPECT_EQ(m->DecPlaces, 4u);
  ASSERT_TRUE(Call(m, "GetDecPlaces##C", {}, &result));
  EXPECT_EQ(qk_expr::ValueToCard32(result), 4u);
  EXPECT_FALSE(Call(m, "NoSuchProcedure#", {}));
  qk_def::DoneValue(&result);

  ASSERT_TRUE(Call(m, "SetNewValueColor#CCC", {255, 0, 0}));
  EXPECT_EQ(m->NormalColors.Value, 0x0000FFu);
  ASSERT_TRUE(Call(m, "SetGrid#CC", {3, 4}));
  EXPECT_EQ(m->Painter.HGridLines, 3);
  EXPECT_EQ(m->Painter.VGridLines, 4);
  m->InstrumentSetColor(5, "paper", true, 0x010203);
  EXPECT_EQ(m->InstrumentGetColor(5, "paper", true), 0x010203u);
  EXPECT_EQ(m->BlinkColors.Paper, 0x010203u);
  EXPECT_EQ(m->NormalColors.Paper, vi_meter::defNormalColors.Paper);
  m->InstrumentSetColor(5, "shade", false, 0x010203);
  EXPECT_EQ(m->InstrumentGetColor(5, "shade", false), vi_meter::kUnknownColor);
}

// Typed limits: a number inside the range moves the mark, anything else is
// refused with a beep and the old text; the arrows step by real_step only
// inside the range.
TEST(Meter, TypedLimitsMoveTheMarkOrAreRefusedWithABeep) {
  TMeterScene s(vi_meter::mdVerticalBar, vi_meter::ctMax, 170, 160);
  CMeter* m = s.Meter;
  ASSERT_NE(m->LowBox, nullptr);
  ASSERT_NE(m->HighBox, nullptr);
  EXPECT_EQ(m->LowBox->Id, vi_meter::kLowBoxId);
  EXPECT_EQ(m->HighBox->Id, vi_meter::kHighBoxId);
  EXPECT_EQ(m->LowBox->Text(), "25.00");
  const auto type = [&](vi_meter::CLimitBox* box, const std::string& text) {
    m->Select();
    box->Select();
    for (int i = 0; i < 10; ++i) vtest::KeyPress(&s.Scene.Window, vcore::VK_BACK, 0);
    for (char c : text) vtest::KeyPress(&s.Scene.Window, std::uint32_t(std::toupper(c)), std::uint8_t(c));
    vtest::KeyPress(&s.Scene.Window, vcore::VK_RETURN, '\r');
  };
  type(m->LowBox, "40");
  EXPECT_EQ(m->LowLimit, 40.0);
  EXPECT_EQ(m->Painter.LowLimit, 40.0);
  m->LowBox->Deselect();
  ExpectGolden("meter_limit_typed", s.Picture(), 0, 0.02);

  for (const std::string refused : {"abc", "150", ""}) {
    testing::internal::CaptureStderr();
    type(m->HighBox, refused);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m->HighLimit, 75.0) << refused;
    EXPECT_EQ(m->HighBox->Text(), "75.00") << refused;
    EXPECT_NE(log.find("QK beep: 0"), std::string::npos) << refused;
  }

  m->RealStep = 20;
  m->Select();
  m->HighBox->Select();
  vtest::KeyPress(&s.Scene.Window, vcore::VK_UP, 0);
  EXPECT_EQ(m->HighLimit, 95.0);
  vtest::KeyPress(&s.Scene.Window, vcore::VK_UP, 0);
  EXPECT_EQ(m->HighLimit, 95.0) << "115 lies outside the range";
  EXPECT_EQ(m->HighBox->Text(), "95.00");
  vtest::KeyPress(&s.Scene.Window, vcore::VK_DOWN, 0);
  EXPECT_EQ(m->HighLimit, 75.0);
}

TEST(Meter, PaletteVariantsConfigureModeContentSizeAndColours) {
  struct Case {
    qk::DWORD Index;
    qk::DWORD Mode, Content;
    int W, H;
    vgr::TColor Paper, Low;
    qk::DWORD History;
  };
  (void)view::Init_();
  const vgr::TColor defaultPaper = vi_meter::defNormalColors.Paper;
  for (const Case c : {Case{0, vi_meter::mdPointer, vi_meter::ctMin, 140, 115, defaultPaper, 0x7F0000, 2},
                       Case{8, vi_meter::mdVerticalBar, vi_meter::ctMin, 12, 150, 0x000000, 0xFF0000, 2},
                       Case{19, vi_meter::mdSweepGraph, vi_meter::ctMax, 150, 150, 0x000000, 0xFF0000, 100}}) {
    CMeter m;
    ASSERT_TRUE(vi_meter::ConfigurePaletteVariant(c.Index, &m));
    EXPECT_EQ(m.Mode, c.Mode) << c.Index;
    EXPECT_EQ(m.Content, c.Content) << c.Index;
    EXPECT_EQ(m.Rect.w, c.W) << c.Index;
    EXPECT_EQ(m.Rect.h, c.H) << c.Index;
    EXPECT_EQ(m.NormalColors.Paper, c.Paper) << c.Index;
    EXPECT_EQ(m.NormalColors.LowLimit, c.Low) << c.Index;
    EXPECT_EQ(m.History, c.History) << c.Index;
    EXPECT_EQ(m.HighBox != nullptr, c.Content == vi_meter::ctMax) << c.Index;
    m.Done();
  }
  CMeter m;
  EXPECT_FALSE(vi_meter::ConfigurePaletteVariant(20, &m));
}

// A range whose ends are equal and a value that is not a number paint the
// frame and the texts and nothing the sanitizers object to.
TEST(Meter, EqualRangeEndsAndANotANumberValuePaintSafely) {
  for (qk::DWORD mode = vi_meter::mdPointer; mode < vi_meter::kMeterModeCount; ++mode) {
    TMeterScene s(mode, vi_meter::ctMax, 180, 140);
    // Only a section can give equal ends (SetRange refuses them).
    s.Meter->RangeFrom = s.Meter->RangeTo = 50;
    s.Meter->BuildSelf(s.Meter->Rect);
    s.Meter->SetValue(70, false, false, true);
    const QImage equal = s.Picture();
    EXPECT_EQ(s.Meter->Value, 50.0) << mode;
    EXPECT_EQ(Px(equal, 0, 0) != Q(vi_basic_test::kWindowFace), true) << mode;

    s.Meter->RangeTo = 100;
    s.Meter->SetValue(std::numeric_limits<double>::quiet_NaN(), false, false, true);
    (void)s.Picture();
    EXPECT_TRUE(std::isnan(s.Meter->Value)) << mode;
    if (mode != vi_meter::mdTextDisplay) {
      EXPECT_STREQ(s.Meter->ValueText, "Error") << mode;
    }
  }
}

// What a new value paints in place (the arm erased and drawn again, the
// dots that changed, the strip of the bar between the old value and the
// new, the text display anew) leaves the picture that a full repaint
// gives, also when the value crosses a limit and the colour changes.
TEST(Meter, InPlaceUpdatesLeaveWhatAFullRepaintPaints) {
  for (qk::DWORD mode : {vi_meter::mdPointer, vi_meter::mdDigital, vi_meter::mdDotDigital, vi_meter::mdVerticalBar,
                         vi_meter::mdHorizontalBar, vi_meter::mdTextDisplay}) {
    for (qk::DWORD content : {vi_meter::ctMin, vi_meter::ctMax}) {
      TMeterScene s(mode, content, 180, 140);
      QImage before = s.Picture();
      const double low = s.Meter->LowLimit, high = s.Meter->HighLimit;
      ASSERT_LT(s.Meter->RangeFrom, low);
      ASSERT_LT(high, s.Meter->RangeTo);
      // Growing and shrinking within the value's colour, then across each
      // limit and back.
      const double mid = (low + high) / 2;
      for (double v : {mid, (mid + high) / 2, (low + mid) / 2, high + (s.Meter->RangeTo - high) / 2,
                       low - (low - s.Meter->RangeFrom) / 2, high - 1}) {
        s.Meter->SetValue(v, false, false, false);
        const QImage inPlace = s.Scene.Picture();
        const QImage whole = s.Scene.Repainted();
        std::int64_t differ = 0;
        EXPECT_TRUE(vtest::SameImage(inPlace, whole, 0, 0.0, &differ))
            << "mode " << mode << ", content " << content << ", value " << v << ": " << differ << " pixels";
        EXPECT_FALSE(vtest::SameImage(before, inPlace)) << "mode " << mode << ", value " << v << " painted nothing";
        before = whole;
      }
    }
  }
}

}  // namespace
}  // namespace meter_tests

namespace meter_description_tests {
namespace {

// Every rule's text and attributes, in order.
class CRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  std::vector<std::pair<std::string, std::uint64_t>> Rules;
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken, qk::DWORD, qk::DWORD textHigh, const char* text, qk::DWORD, const char*,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView*) override {
    Rules.emplace_back(text ? std::string(text, rtbase::StrLength(textHigh, text)) : std::string(), attributes);
  }
  // Whether the words come in this order among the rules.
  bool InOrder(const std::vector<std::string>& words) const {
    std::size_t next = 0;
    for (const auto& r : Rules)
      if (next < words.size() && r.first == words[next]) ++next;
    return next == words.size();
  }
  std::uint64_t AttributesOf(const std::string& word) const {
    for (const auto& r : Rules)
      if (r.first == word) return r.second;
    return 0;
  }
};

TEST(MeterDescription, ThePagesListTheEntriesInOrderAndMarkChangedColourBlocks) {
  (void)view::Init_();
  vcore::InitStockContexts();
  vi_meter::CMeter m;
  CRecorder page;
  m.DescribeProperties(qk_vinst::kFirstClassPart, &page);
  EXPECT_TRUE(page.InOrder({"mode", "content", "range_from", "range_to", "low_limit", "high_limit", "dec_places",
                            "history", "real_step", "frame", "h_grid", "v_grid", "font", "mask", "text_shift",
                            "disable_menu", "transparent", "colors", "blink_colors"}));
  EXPECT_EQ(page.AttributesOf("colors") & qk_vinst::rfDefined, 0u) << "default colours";
  CRecorder colors;
  m.DescribeProperties(qk_vinst::kFirstClassPart + 1, &colors);
  EXPECT_TRUE(colors.InOrder({"border_ink", "border_paper", "top_shadow", "bottom_shadow", "ink", "paper", "value",
                              "low_limit", "high_limit", "h_grid", "v_grid"}));
  m.NormalColors.Ink = 0x123456;
  CRecorder changed;
  m.DescribeProperties(qk_vinst::kFirstClassPart, &changed);
  EXPECT_EQ(changed.AttributesOf("colors"), 0x80000002u);
  EXPECT_EQ(changed.AttributesOf("blink_colors") & qk_vinst::rfDefined, 0u);
}

}  // namespace
}  // namespace meter_description_tests
