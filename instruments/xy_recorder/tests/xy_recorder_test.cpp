// The XY recorder in a running application of the test host, with
// vi_xyplot joined to its run directory: the ring's counts and segments,
// the incremental picture of a full ring against a full paint, the empty
// plot rectangle, the direction of y, the displays and axes (golden), and
// the section's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk_err/record.h"
#include "frame_host.h"
#include "golden_files.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "views/vtest.h"
#include "vi_xyplot/xy_recorder.h"

namespace {

using vi_xyplot::CXYRecorder;

// The tests start a host with the library loaded, compile the instrument text, feed points through
// the recorder's Set procedure and then judge either the ring's indexes or the pixels of a grabbed
// window. THost must be started before Crt can look an instrument up, and each test that takes
// pictures crops the recorder out of its top panel with Part. Pictures come from the drawing done
// by the points themselves unless a test invalidates the view first. A test ends by stopping the
// host and checking that it didn't stop after an error.
struct THost {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& application) {
    if (!Host.Start()) return false;
    std::string error;
    if (!vi_frame_test::AddLibraries(Host, {"vi_xyplot.so"}, error)) {
      Host.Error = error;
      return false;
    }
    return application.empty() || vi_basic_test::RunText(Host, "xy", application);
  }
  CXYRecorder* Crt(const char* name) {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
    const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(3, "crt");
    // The handle comparison is what makes the static_cast valid: an instrument of another class,
    // or a missing name, gives nullptr.
    return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<CXYRecorder*>(i) : nullptr;
  }
};

// A failed ASSERT leaves this helper and not the test that called it, so the test goes on with the
// point missing and later expectations may fail as well.
void Set(CXYRecorder* c, double x, double y) {
  qk_def::TValue args[2] = {};
  qk_def::SetValueLongReal(&args[0], x);
  qk_def::SetValueLongReal(&args[1], y);
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(c->Invoke(vi_xyplot::prSet, args, result, sizeof err - 1, err));
}

QImage Part(const QImage& window, CXYRecorder* c) {
  qk::INT x = 0, y = 0;
  c->PosInTop(x, y);
  return window.copy(x, y, c->Rect.w, c->Rect.h);
}

// The pixels of the line colour inside the instrument.
int LinePixels(const QImage& img) {
  // The mask drops alpha. The default line colour 0x00FF00 reads the same with red and blue
  // swapped, so it needs no conversion from the recorder's colour order.
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == 0x00FF00) ++n;
  return n;
}

// The histories pick the cases: 2 keeps one point, 3 keeps two and so one segment, while 6 and 50
// fill up and then erase. "framed" has range_y1 = 1 and range_y2 = -1, which puts larger y higher,
// the reverse of "ring".
constexpr char kRings[] = R"(instrument
  panel scene; owner = background; position = 0, 0, 420, 320; colors; color = white; end_colors; end_panel;
  crt two; owner = scene; position = 5, 5, 100, 100; history = 2; end_crt;
  crt three; owner = scene; position = 110, 5, 100, 100; history = 3; end_crt;
  crt ring; owner = scene; position = 215, 5, 200, 150; history = 6; range_y1 = 0; range_y2 = 100; end_crt;
  crt framed; owner = scene; position = 5, 160, 410, 155; history = 50;
    rect = 60, 10, 300, 100; x_axis = true; y_axis = true;
    range_x1 = -1; range_x2 = 1; range_y1 = 1; range_y2 = -1;
    xdisp_position = 60, 136; xdisp_label = 'x'; xdisp_dec_places = 1;
    ydisp_position = 250, 136; ydisp_label = 'y';
  end_crt;
end_instrument;
)";

TEST(XYRecorder, RingCountsSegmentsAndTheDirectionOfY) {
  THost h;
  ASSERT_TRUE(h.Start(kRings)) << h.Host.Error;
  CXYRecorder* two = h.Crt("two");
  CXYRecorder* three = h.Crt("three");
  CXYRecorder* ring = h.Crt("ring");
  ASSERT_NE(two, nullptr);
  ASSERT_NE(three, nullptr);
  ASSERT_NE(ring, nullptr);
  qk_vinst::CInstrument* scene = h.Host.TopInstrument("scene");
  // The third point overflows both rings. With history 3, Head goes 1, 2, 0 and Tail moves to 1,
  // so the count is (0 + 3 - 1) % 3 = 2.
  for (CXYRecorder* c : {two, three}) {
    Set(c, 10, 10);
    Set(c, 90, 90);
    Set(c, 50, 10);
  }
  EXPECT_EQ(two->Count(), 1u) << "history 2 keeps one point";
  EXPECT_EQ(three->Count(), 2u);
  const QImage now = vtest::WindowImage(scene);
  EXPECT_EQ(LinePixels(Part(now, two)), 0) << "history 2 draws no segment";
  EXPECT_GT(LinePixels(Part(now, three)), 0);
  // range_y1 0 at the top: larger y lower.
  Set(ring, 0, 10);
  // y = 90 lands on trunc(0.9 * 150 + 0.5) = 135, below the first point's 15.
  Set(ring, 10, 90);
  EXPECT_GT(ring->YPixels[1], ring->YPixels[0]);
  EXPECT_EQ(ring->YPixels[0], 15);   // trunc(0.1 * 150 + 0.5)
  EXPECT_EQ(ring->XPixels[1], 20);   // the empty rect spans the instrument
  // Clear, then two points: exactly one segment.
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(three->Invoke(vi_xyplot::prClear, nullptr, result, sizeof err - 1, err));
  // x = 100 scales to pixel 100, one past the last column 99, so the line covers columns 0 to 99.
  // Any pixel left from before the Clear would raise the count.
  Set(three, 0, 50);
  Set(three, 100, 50);
  const QImage cleared = Part(vtest::WindowImage(scene), three);
  EXPECT_EQ(LinePixels(cleared), 100) << "one horizontal segment across the 100 columns";
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// A display's label stands left of it, centred on its middle line; an id
// with bits above the procedures' numbers names no procedure.
TEST(XYRecorder, DisplayLabelsAreCentredBesideTheirDisplaysAndOnlyExactIdsRun) {
  THost h;
  ASSERT_TRUE(h.Start(kRings)) << h.Host.Error;
  qk_vinst::CInstrument* scene = h.Host.TopInstrument("scene");
  CXYRecorder* c = h.Crt("framed");
  ASSERT_NE(c, nullptr);
  const QImage img = Part(vtest::WindowImage(scene), c);
  const vgr::TColor ink = c->Colors[vi_xyplot::clFrameText];
  // The recorder's colour holds red in its low byte, QRgb holds blue there, so the channels are
  // taken apart and put together again.
  const QRgb text = qRgb(int(ink & 0xFF), int((ink >> 8) & 0xFF), int((ink >> 16) & 0xFF));
  for (const auto* d : {&c->XDisplay, &c->YDisplay}) {
    // The 8 matches the recorder's label gap: for the display at x = 60 the label must end by
    // column 52.
    const int right = d->Rect.x - 8, mid = d->Rect.y + d->Rect.h / 2;
    // The bounds start inverted, so a label that isn't found leaves bottom at -1 and the assertion
    // after the scan catches it.
    int top = img.height(), bottom = -1;
    for (int y = std::max(0, d->Rect.y - 16); y < std::min(img.height(), d->Rect.y + d->Rect.h + 16); ++y)
      for (int x = std::max(0, right - 20); x < right; ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (text & 0xFFFFFF)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, 0) << "no label left of the display at " << d->Rect.x;
    EXPECT_LE(std::abs((top + bottom) / 2 - mid), 3) << "label rows " << top << ".." << bottom << ", middle " << mid;
  }
  Set(c, 0, 0);
  Set(c, 0.5, 0.5);
  const qk::DWORD before = c->Count();
  qk_def::TValue result{};
  char err[64] = "";
  // An Invoke that looked at the low 16 bits alone would take this id for prClear and empty the
  // ring.
  EXPECT_FALSE(c->Invoke(vi_xyplot::prClear | 0x10000, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(c->Count(), before);
  EXPECT_TRUE(c->Invoke(vi_xyplot::prClear, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(c->Count(), 0u);
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(XYRecorder, AFullRingsIncrementalPictureEqualsAFullPaint) {
  THost h;
  ASSERT_TRUE(h.Start(kRings)) << h.Host.Error;
  qk_vinst::CInstrument* scene = h.Host.TopInstrument("scene");
  for (const char* name : {"ring", "framed"}) {
    SCOPED_TRACE(name);
    CXYRecorder* c = h.Crt(name);
    ASSERT_NE(c, nullptr);
    // Seventy points overflow both histories, 6 and 50, so the later ones each erase a segment.
    // The factor 1.3 makes the long trace cross itself, which is where an erased line damages kept
    // ones.
    for (int k = 0; k < 70; ++k) {
      const double t = k * 0.37;
      if (std::strcmp(name, "ring") == 0)
        Set(c, 50 + 40 * std::cos(t), 50 + 40 * std::sin(1.3 * t));
      else
        Set(c, std::cos(t), std::sin(1.3 * t));
    }
    EXPECT_EQ(c->Count(), c->History - 1);
    // This grab has to come before InvalidateView, otherwise it would show the full paint and the
    // comparison would prove nothing.
    const QImage incremental = Part(vtest::WindowImage(scene), c);
    c->InvalidateView();
    const QImage full = Part(vtest::WindowImage(scene), c);
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(incremental, full, 0, 0.0, &differ)) << differ << " pixels";
  }
  ExpectGolden("xy_recorders", vtest::WindowImage(scene), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(XYRecorder, SectionMessagesAndScaling) {
  THost h;
  // No application is run: the section compiler needs just the loaded library to know the class
  // crt.
  ASSERT_TRUE(h.Start("")) << h.Host.Error;
  const struct {
    const char* Body;
    const char* Message;
  } rows[] = {
      {"history = 1;", "Historie musí být delší než 2"},
      {"history = 4097;", "Historie musí být kratší než 4096"},
      {"speed = 1;", "Neznámé klíčové slovo"},
      {"colors; shade = red; end_colors;", "Neznámé klíčové slovo"},
      {"12;", "Očekáván identifikátor"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(std::string("instrument\n  crt c; ") + r.Body + " end_crt;\nend_instrument;\n"));
    EXPECT_EQ(c.FirstMessage(), r.Message);
  }
  // Both limits are accepted values; the rows above hold their nearest refused neighbours, 1 and
  // 4097.
  for (const char* ok : {"history = 2;", "history = 4096;"}) {
    vi_basic_test::CSectionCompiler c;
    EXPECT_TRUE(c.Compile(std::string("instrument\n  crt c; ") + ok + " end_crt;\nend_instrument;\n")) << ok;
  }
  // Scaling: rounding, equal ends and values that are not numbers at the
  // offset, saturation.
  EXPECT_EQ(vi_xyplot::ScaleToPixel(50, 0, 100, 200, 10), 110);
  // 0.26 * 10 + 0.5 is 3.1, which truncates to 3.
  EXPECT_EQ(vi_xyplot::ScaleToPixel(0.26, 0, 1, 10, 0), 3);
  EXPECT_EQ(vi_xyplot::ScaleToPixel(5, 3, 3, 200, 7), 7);
  EXPECT_EQ(vi_xyplot::ScaleToPixel(std::nan(""), 0, 1, 200, 7), 7);
  EXPECT_EQ(vi_xyplot::ScaleToPixel(1e300, 0, 1, 200, 0), 2147483647);
  // The smallest 32-bit value is written as a subtraction because 2147483648 doesn't fit an int
  // before the minus is applied.
  EXPECT_EQ(vi_xyplot::ScaleToPixel(-1e300, 0, 1, 200, 0), -2147483647 - 1);
}

}  // namespace
