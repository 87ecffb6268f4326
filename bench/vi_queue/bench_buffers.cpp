// The buffer instruments against plain code. The display's step: one
// refresh of a 600-pixel display over 100,000 long-real samples that
// change between steps (the min/max columns folded, the previous points
// taken away, the new ones plotted) against QPainter drawing the same 600
// min/max columns computed by a plain loop. The summator's step: four
// summands of 100,000 long reals added into one output through the
// summator's summing of blocks, against a plain C++ loop over arrays.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "qk_net/value.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "vi_queue/buffer_block.h"
#include "vi_queue/buffer_display.h"

namespace buffers_bench {

constexpr int kSamples = 100000;
constexpr int kW = 600, kH = 200;
// 256-byte units of 100,000 long reals.
constexpr std::uint16_t kUnits = kSamples * 8 / 256;

// Holds one value buffer of kUnits 256-byte units: 100,000 samples of 8 bytes are 800,000 bytes,
// exactly 3,125 units. The constructor keeps only the block pointer from the temporary value, and
// the destructor frees it.
struct TBlock {
  void* Block = nullptr;
  TBlock() {
    qk_def::TValue v{};
    v.Type = qk_def::vtBuffer;
    v.BufInfo.ElemType = qk_def::vtLongReal;
    v.BufInfo.Size = kUnits;
    qk_def::AllocateValueBuffer(&v);
    Block = v.BufBlock;
  }
  ~TBlock() { rtbase::StorageFree(Block); }
  // The samples start kBlockHeader bytes into the block, so the offset is added to a byte pointer
  // before the cast to double.
  double* Samples() const { return reinterpret_cast<double*>(static_cast<std::uint8_t*>(Block) + vi_queue::kBlockHeader); }
  // The step shifts the sine's phase, so successive steps hold different samples. Values stay
  // within 248 to 3848, inside the 0 to 4097 scale TheirsStep draws with.
  void Fill(int step) {
    double* s = Samples();
    for (int i = 0; i < kSamples; ++i) s[i] = 2048 + 1800 * std::sin(i * 0.0007 + step * 0.3) * std::cos(i * 0.00011);
  }
};

struct TDisplay {
  vi_basic_test::TPaintedScene Scene{kW + 20, kH + 20};
  vi_queue::CBufferDisplay* Display = new vi_queue::CBufferDisplay;
  TBlock Data;
  QImage Theirs{kW, kH, QImage::Format_RGB32};
  // Advanced by both OursStep and TheirsStep, so whichever runs next gets a new wave. Both refill
  // the same block, and that cost counts on both sides.
  int Step = 0;
  TDisplay() {
    Data.Fill(0);
    // The display is given the block's own address, so a later Fill changes the samples it points
    // to without another assignment.
    Display->Block = Data.Block;
    Display->ElemType = qk_def::vtLongReal;
    Display->ElemSize = 8;
    Scene.Window.Register(Display);
    Display->NewRect({10, 10, kW, kH});
    Scene.Window.OnPaint = [] {};
    Scene.Repainted();
  }
  void OursStep() {
    Data.Fill(++Step);
    Display->Refresh();
  }
  void TheirsStep() {
    Data.Fill(++Step);
    const double* s = Data.Samples();
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    // The image keeps the previous step's points, so it is cleared whole before the new columns
    // are drawn.
    q.fillRect(0, 0, kW, kH, QColor(0x7F, 0x7F, 0x7F));
    q.setPen(QColor(0, 0xFF, 0));
    const int h2 = kH - 4;
    for (int x = 0; x < kW; ++x) {
      // Integer division makes neighbouring columns share their bounds: column 0 takes samples 0
      // to 165, column 1 takes 166 to 332, and column 599 ends at 99,999. No sample is skipped or
      // counted twice.
      const int from = int(std::int64_t(x) * kSamples / kW), to = int(std::int64_t(x + 1) * kSamples / kW);
      double lo = s[from], hi = s[from];
      for (int i = from + 1; i < to; ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
      }
      // Larger values lie higher in the image: 3848 gives 198 - 184 = row 14, and 248 gives 198 -
      // 11 = row 187.
      const int ylo = kH - 2 - int(lo * h2 / 4097), yhi = kH - 2 - int(hi * h2 / 4097);
      q.drawPoint(x, ylo);
      q.drawPoint(x, yhi);
    }
  }
};

TDisplay& Display() {
  static std::unique_ptr<TDisplay> d;
  if (!d) {
    // The framework starts before TDisplay exists, because its member initialisers already create
    // the scene and the display.
    vi_basic_bench::StartHeadlessFramework();
    d = std::make_unique<TDisplay>();
  }
  return *d;
}

struct TSum {
  TBlock Out;
  TBlock In[4];
  std::vector<double> PlainOut = std::vector<double>(kSamples);
  std::vector<std::vector<double>> PlainIn = std::vector<std::vector<double>>(4, std::vector<double>(kSamples));
  TSum() {
    for (int k = 0; k < 4; ++k) {
      In[k].Fill(k);
      // The plain vectors get the same numbers as the blocks, so both sums work on equal input.
      std::memcpy(PlainIn[std::size_t(k)].data(), In[k].Samples(), sizeof(double) * kSamples);
    }
  }
  void Ours() {
    vi_queue::CBufferBlock out(Out.Block);
    out.MarkWriting(qk_def::vtLongReal);
    // Clearing makes each run start from zero, as the fill in Plain does; it stays between the two
    // marks together with the adding.
    std::memset(out.Samples(), 0, sizeof(double) * kSamples);
    // Summand k is weighted 0.5 + k, giving 0.5, 1.5, 2.5 and 3.5, the same factors as in Plain.
    for (int k = 0; k < 4; ++k) vi_queue::AddScaled(out, vi_queue::CBufferBlock(In[k].Block), 0.5 + k, 0, kSamples);
    out.MarkWritten(qk_def::vtLongReal);
    qkbench::Keep(out.Real(kSamples - 1));
  }
  void Plain() {
    std::fill(PlainOut.begin(), PlainOut.end(), 0.0);
    for (int k = 0; k < 4; ++k) {
      const double c = 0.5 + k;
      const double* in = PlainIn[std::size_t(k)].data();
      for (int i = 0; i < kSamples; ++i) PlainOut[std::size_t(i)] += c * in[i];
    }
    // Handing on one result keeps the compiler from dropping the loop as unused work.
    qkbench::Keep(PlainOut.back());
  }
};

TSum& Sum() {
  static TSum s;
  return s;
}

void BM_BufferDisplayStep(benchmark::State& state) {
  for (auto _ : state) Display().OursStep();
}
BENCHMARK(BM_BufferDisplayStep);

void BM_QPainterColumns(benchmark::State& state) {
  for (auto _ : state) Display().TheirsStep();
}
BENCHMARK(BM_QPainterColumns);

void BM_BufferSum(benchmark::State& state) {
  for (auto _ : state) Sum().Ours();
}
BENCHMARK(BM_BufferSum);

void BM_PlainSum(benchmark::State& state) {
  for (auto _ : state) Sum().Plain();
}
BENCHMARK(BM_PlainSum);

QK_RATIO("buffer_display_step_vs_qpainter", [] { Display().OursStep(); }, [] { Display().TheirsStep(); });
QK_RATIO("buffer_sum_vs_loop", [] { Sum().Ours(); }, [] { Sum().Plain(); });

}  // namespace buffers_bench
