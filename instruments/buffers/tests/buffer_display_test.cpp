// The buffer display in a running application of the test host, with
// vi_queue joined to its run directory: goldens of few and many samples
// with every show item, the grid and a sunken frame; after each step of a
// changing buffer the incremental picture equals a full paint; the
// statistics written; a block being written skipped; the scale setters and
// the section's messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "rtbase/storage.h"

#include "qk_err/record.h"
#include "frame_host.h"
#include "golden_files.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "views/vtest.h"
#include "vi_queue/buffer_display.h"

namespace {

using vi_queue::CBufferDisplay;

constexpr char kApplication[] = R"(var
  few_b : buffer {buffer_type = real; buffer_length = 50};
  many_b : buffer {buffer_type = real; buffer_length = 2000};
  mn : real {init_value = -1};
  mx : real {init_value = -1};
  av : real {init_value = -1};
end_var;
instrument
  panel scene; owner = background; position = 0, 0, 420, 120; colors; color = white; end_colors; end_panel;
  buffer_display few; owner = scene; position = 5, 5, 200, 100; input = few_b;
    range_from = 0; range_to = 100; h_grid = 3; v_grid = 4; frame = -3;
    show = low_envelope, high_envelope, minimum, maximum, average;
    minimum = mn; maximum = mx; average = av;
  end_buffer_display;
  buffer_display many; owner = scene; position = 210, 5, 200, 100; input = many_b;
    range_from = 0; range_to = 100; h_grid = 2; v_grid = 3;
  end_buffer_display;
end_instrument;
)";

struct THost {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& application) {
    if (!Host.Start()) return false;
    std::string error;
    if (!vi_frame_test::AddLibraries(Host, {"vi_queue.so"}, error)) {
      Host.Error = error;
      return false;
    }
    return application.empty() || vi_basic_test::RunText(Host, "buffers", application);
  }
  CBufferDisplay* Display(const char* name) {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
    const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(14, "buffer_display");
    return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<CBufferDisplay*>(i) : nullptr;
  }
};

// The test's view of a buffer block: 32 header bytes (the sample count at
// 4, the state word at 24), then long reals.
struct TBlock {
  std::uint8_t* B = nullptr;
  std::uint32_t Count() const {
    std::uint32_t n = 0;
    std::memcpy(&n, B + 4, 4);
    return n;
  }
  void Set(std::uint32_t i, double v) { std::memcpy(B + 32 + 8 * std::size_t(i), &v, 8); }
  void State(std::uint16_t s) { std::memcpy(B + 24, &s, 2); }
};

// The block of the display's input: a variable holds none until one is
// given, so the test gives it a block of long reals of the size in
// 256-byte units, which the element then owns (a buffer value read from
// it shares the block and is not released).
TBlock BlockOf(CBufferDisplay* d, std::uint16_t units, std::vector<void*>& owned) {
  qk_def::TValue v{};
  v.Type = qk_def::vtBuffer;
  v.BufInfo.ElemType = qk_def::vtLongReal;
  v.BufInfo.Size = units;
  if (qk_def::AllocateValueBuffer(&v) == 0) return {};
  (void)owned;
  d->SetDataElement(d->Input, nullptr, v);
  qk_def::TValue back{};
  d->GetDataElement(d->Input, nullptr, &back);
  TBlock b;
  if (back.Type == qk_def::vtBuffer) b.B = static_cast<std::uint8_t*>(back.BufBlock);
  return b;
}

struct TOwned {
  std::vector<void*> Blocks;
};

void Fill(TBlock b, std::uint32_t n, int step) {
  for (std::uint32_t i = 0; i < n; ++i) b.Set(i, 50 + 40 * std::sin(i * 0.05 + step * 0.7) * std::cos(i * 0.011));
}

double Element(CBufferDisplay* d, qk::DWORD s) {
  qk_def::TValue v{};
  d->GetDataElement(d->Outputs[s], d->OutputIndexes[s], &v);
  const double x = qk_expr::ValueToLongReal(v);
  qk_def::DoneValue(&v);
  return x;
}

QImage Part(const QImage& window, qk_vinst::CInstrument* c) {
  qk::INT x = 0, y = 0;
  c->PosInTop(x, y);
  return window.copy(x, y, c->Rect.w, c->Rect.h);
}

TEST(BufferDisplay, StepsPaintAsAFullPaintAndTheGoldens) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  CBufferDisplay* few = h.Display("few");
  CBufferDisplay* many = h.Display("many");
  ASSERT_NE(few, nullptr);
  ASSERT_NE(many, nullptr);
  qk_vinst::CInstrument* scene = h.Host.TopInstrument("scene");
  TOwned owned;
  TBlock fb = BlockOf(few, 2, owned.Blocks), mb = BlockOf(many, 64, owned.Blocks);
  ASSERT_NE(fb.B, nullptr);
  ASSERT_NE(mb.B, nullptr);
  const std::uint32_t mn = mb.Count();
  ASSERT_EQ(fb.Count(), 64u) << "fewer samples than the display is wide";
  ASSERT_GT(mn, 400u) << "more samples than the display is wide";
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    Fill(fb, fb.Count(), step);
    Fill(mb, mn, step);
    few->Action(1);
    many->Action(1);
    const QImage incremental = vtest::WindowImage(scene);
    few->InvalidateView();
    many->InvalidateView();
    const QImage full = vtest::WindowImage(scene);
    for (CBufferDisplay* d : {few, many}) {
      std::int64_t differ = 0;
      EXPECT_TRUE(vtest::SameImage(Part(incremental, d), Part(full, d), 0, 0.0, &differ)) << d->Name.Text << ": " << differ;
    }
  }
  ExpectGolden("buffer_displays", vtest::WindowImage(scene));
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(BufferDisplay, StatisticsABusyBlockAndTheScale) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  CBufferDisplay* few = h.Display("few");
  ASSERT_NE(few, nullptr);
  TOwned owned;
  TBlock b = BlockOf(few, 2, owned.Blocks);
  ASSERT_NE(b.B, nullptr);
  const std::uint32_t n = b.Count();
  for (std::uint32_t i = 0; i < n; ++i) b.Set(i, double(i % 10));
  few->Action(1);
  EXPECT_EQ(Element(few, vi_queue::stMinimum), 0);
  EXPECT_EQ(Element(few, vi_queue::stMaximum), 9);
  double sum = 0;
  for (std::uint32_t i = 0; i < n; ++i) sum += double(i % 10);
  EXPECT_DOUBLE_EQ(Element(few, vi_queue::stAverage), sum / n);
  // A block being written is skipped: nothing painted, nothing written.
  b.Set(0, -50);
  b.State(2);
  few->Action(1);
  EXPECT_EQ(Element(few, vi_queue::stMinimum), 0);
  b.State(4);
  few->Action(1);
  EXPECT_EQ(Element(few, vi_queue::stMinimum), -50);
  // The setters keep range_from below range_to.
  const auto set = [&](qk::DWORD id, double x) {
    qk_def::TValue arg{};
    qk_def::SetValueLongReal(&arg, x);
    qk_def::TValue result{};
    char err[64] = "";
    EXPECT_TRUE(few->Invoke(id, &arg, result, sizeof err - 1, err));
  };
  set(vi_queue::prSetRangeFrom, 10);
  set(vi_queue::prSetRangeTo, 5);
  EXPECT_EQ(few->RangeTo, 11);
  set(vi_queue::prSetRangeFrom, 40);
  EXPECT_EQ(few->RangeFrom, 10);
  set(vi_queue::prSetRangeTo, -2147483648.0);
  set(vi_queue::prSetRangeFrom, 1e300);
  EXPECT_LT(few->RangeFrom, few->RangeTo);
  EXPECT_EQ(few->Span, std::int64_t(few->RangeTo) - few->RangeFrom + 1);
  h.Host.Stop();
}

TEST(BufferDisplay, PositionRuleAndSectionMessages) {
  THost h;
  ASSERT_TRUE(h.Start("")) << h.Host.Error;
  // Position rule: unsigned bytes wrap, signed ones take from's low byte
  // with its sign, reals scale and stay within the inner area.
  EXPECT_EQ(vi_queue::SamplePosition(qk_def::vtCard8, 0, 60, 256 + 10, 101, 100), 49);
  EXPECT_EQ(vi_queue::SamplePosition(qk_def::vtInt8, 0, 20, 255, 101, 100), 20) << "from's low byte -1";
  EXPECT_EQ(vi_queue::SamplePosition(qk_def::vtLongReal, 50.0, 0, 0, 101, 100), 49);
  EXPECT_EQ(vi_queue::SamplePosition(qk_def::vtLongReal, 1e9, 0, 0, 101, 100), 99);
  EXPECT_EQ(vi_queue::SamplePosition(qk_def::vtLongReal, std::nan(""), 0, 0, 101, 100), 0);
  const struct {
    const char* Body;
    const char* Message;
  } rows[] = {
      {"speed = 1;", "Očekáván identifikátor"},
      {"range_from = 1; range_from = 2;", "Výraz redefinován"},
      {"show = low_envelope, middle;", "Očekáváno low_envelope | high_envelope | minimum | maximum | average"},
      {"show = low_envelope minimum;", "Očekáváno , | ;"},
      {"colors; shade = red; end_colors;", "Neznámé klíčové slovo"},
      {"show_all_samples = false; last_sample = 4;", "Chybí parametr first_sample"},
      {"show_all_samples = false; first_sample = 4;", "Chybí parametr last_sample"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(std::string("instrument\n  buffer_display d; ") + r.Body + " end_buffer_display;\nend_instrument;\n"));
    EXPECT_EQ(c.FirstMessage(), r.Message);
  }
}

}  // namespace
