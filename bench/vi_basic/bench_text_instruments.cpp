// The indicator and the label against plain QPainter drawing. 500
// indicators of two looks of one size (a text line in a raised frame)
// switching every one in a time step, each repainted in place into its
// window's picture, against QPainter drawing the same 500 looks on an
// image of the window's size. 200 labels written upwards in three lines
// painted whole against QPainter drawing the same turned text with one
// font made once (the labels ask the framework for a turned font per line
// and paint; the framework keeps them).
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "vi_indic/indicator.h"
#include "vi_lbl/label.h"

namespace text_bench {

using vi_indic::CIndicator;
using vi_lbl::CLabel;

constexpr int kIndicators = 500;
constexpr int kIndicatorColumns = 20;
constexpr int kLabels = 200;
constexpr int kLabelColumns = 20;
constexpr int kGap = 4;

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

int Framework() { return vi_basic_bench::StartHeadlessFramework() ? 1 : 0; }

// The owner the instruments report to: they show a new look only with one.
struct TOwner {
  qk_vinst::CInstrument Instrument;
};

// 500 indicators in a grid of a window, both looks "AB" and "BA".
struct TIndicators {
  TOwner Owner;
  std::vector<std::unique_ptr<CIndicator>> All;
  std::unique_ptr<vi_basic_test::TPaintedScene> Scene;
  QImage Theirs;
  int Width = 0, Height = 0;
  bool On = false;        // the state ours shows
  bool TheirsOn = false;  // the state theirs draws

  TIndicators() {
    Framework();
    for (int i = 0; i < kIndicators; ++i) {
      auto ind = std::make_unique<CIndicator>();
      vi_indic::AppendTextLine(ind->TrueTexts, vgr::DefaultFont(), -1, 2, "AB");
      vi_indic::AppendTextLine(ind->FalseTexts, vgr::DefaultFont(), -1, 2, "BA");
      qk::INT w = 0, h = 0;
      vi_indic::MeasureTextLines(ind->TrueTexts, w, h);
      ind->TrueSize = ind->FalseSize = {w + vi_indic::kLookLinesWidthMargin, h + vi_indic::kLookLinesHeightMargin};
      ind->SameSize = 1;
      ind->PVOwner = &Owner.Instrument;
      Width = ind->TrueSize.x;
      Height = ind->TrueSize.y;
      All.push_back(std::move(ind));
    }
    const int rows = (kIndicators + kIndicatorColumns - 1) / kIndicatorColumns;
    Scene = std::make_unique<vi_basic_test::TPaintedScene>(kIndicatorColumns * (Width + kGap), rows * (Height + kGap));
    for (int i = 0; i < kIndicators; ++i) {
      CIndicator& ind = *All[std::size_t(i)];
      ind.Init({(i % kIndicatorColumns) * (Width + kGap), (i / kIndicatorColumns) * (Height + kGap), Width, Height});
      Scene->Window.Register(&ind);
    }
    Theirs = QImage(kIndicatorColumns * (Width + kGap), rows * (Height + kGap), QImage::Format_RGB32);
    Scene->Repainted();
  }
  ~TIndicators() {
    for (auto& ind : All) ind->Done();
  }

  void OursStep() {
    On = !On;
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, On ? 1 : 0);
    // Each indicator paints its new look into the window's picture at once.
    for (auto& ind : All) ind->RealizeOutput(v, false, false, false);
  }

  void TheirsStep() {
    TheirsOn = !TheirsOn;
    const CIndicator& model = *All.front();
    const vgr::TColor* look = model.Colors + (TheirsOn ? 0 : vi_indic::kLookColors);
    static const QFont font("Sans", 9);
    static const int ascent = QFontMetrics(font).ascent();
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.setFont(font);
    for (int i = 0; i < kIndicators; ++i) {
      const int x = (i % kIndicatorColumns) * (Width + kGap), y = (i / kIndicatorColumns) * (Height + kGap);
      q.fillRect(x, y, Width, Height, Q(look[vi_indic::icPaper]));
      q.setPen(Q(look[vi_indic::icTShadow]));
      q.drawLine(x, y, x + Width - 1, y);
      q.drawLine(x, y, x, y + Height - 1);
      q.setPen(Q(look[vi_indic::icBShadow]));
      q.drawLine(x, y + Height - 1, x + Width - 1, y + Height - 1);
      q.drawLine(x + Width - 1, y, x + Width - 1, y + Height - 1);
      q.setPen(Q(look[vi_indic::icInk]));
      q.drawText(x + vi_indic::kLookLineX, y + vi_indic::kLookLineY + ascent, TheirsOn ? "AB" : "BA");
    }
  }
};

TIndicators& Indicators() {
  static TIndicators* all = new TIndicators;
  return *all;
}

// 200 labels written upwards, three lines each.
struct TLabels {
  std::vector<std::unique_ptr<CLabel>> All;
  std::unique_ptr<vi_basic_test::TPaintedScene> Scene;
  QImage Theirs, Ours;
  int Width = 0, Height = 0;
  const char* Lines[3] = {"prvni radka", "druha", "treti delsi radka"};

  TLabels() {
    Framework();
    for (int i = 0; i < kLabels; ++i) {
      auto l = std::make_unique<CLabel>();
      for (const char* t : Lines) vi_indic::AppendTextLine(l->Lines, vgr::DefaultFont(), -1, qk::DWORD(std::strlen(t)), t);
      l->Direction = vi_lbl::tdVerticalUp;
      l->FitSize(false);
      Width = l->Rect.w;
      Height = l->Rect.h;
      All.push_back(std::move(l));
    }
    const int rows = (kLabels + kLabelColumns - 1) / kLabelColumns;
    Scene = std::make_unique<vi_basic_test::TPaintedScene>(kLabelColumns * (Width + kGap), rows * (Height + kGap));
    for (int i = 0; i < kLabels; ++i) {
      CLabel& l = *All[std::size_t(i)];
      l.NewRect({(i % kLabelColumns) * (Width + kGap), (i / kLabelColumns) * (Height + kGap), Width, Height});
      Scene->Window.Register(&l);
    }
    Theirs = QImage(kLabelColumns * (Width + kGap), rows * (Height + kGap), QImage::Format_RGB32);
    Ours = Theirs;
    Scene->Repainted();
  }
  ~TLabels() {
    for (auto& l : All) l->Done();
  }

  // The window with its labels painted whole into an image of its size.
  void OursPaint() {
    Scene->Window.Render(&Ours, 0, 0);
    qkbench::Keep(Ours);
  }

  void TheirsPaint() {
    const CLabel& model = *All.front();
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(Theirs.rect(), Qt::white);
    static const QFont font("Sans", 9);
    static const int lineHeight = QFontMetrics(font).height();
    static const int ascent = QFontMetrics(font).ascent();
    q.setFont(font);
    for (int i = 0; i < kLabels; ++i) {
      const int x = (i % kLabelColumns) * (Width + kGap), y = (i / kLabelColumns) * (Height + kGap);
      q.fillRect(x, y, Width, Height, Q(model.Colors[vi_lbl::lcPaper]));
      q.setPen(Q(model.Colors[vi_lbl::lcInk]));
      int across = 0;
      for (const char* t : Lines) {
        q.save();
        q.translate(x + across, y + Height - vi_lbl::kLineGap);
        q.rotate(-90);
        q.drawText(0, ascent, QString::fromLatin1(t));
        q.restore();
        across += lineHeight;
      }
    }
  }
};

TLabels& Labels() {
  static TLabels* all = new TLabels;
  return *all;
}

void BM_IndicatorStep(benchmark::State& state) {
  for (auto _ : state) Indicators().OursStep();
}
BENCHMARK(BM_IndicatorStep);

void BM_LabelVerticalPaint(benchmark::State& state) {
  for (auto _ : state) Labels().OursPaint();
}
BENCHMARK(BM_LabelVerticalPaint);

void BM_QPainterIndicatorStep(benchmark::State& state) {
  for (auto _ : state) Indicators().TheirsStep();
}
BENCHMARK(BM_QPainterIndicatorStep);

void BM_QPainterVerticalText(benchmark::State& state) {
  for (auto _ : state) Labels().TheirsPaint();
}
BENCHMARK(BM_QPainterVerticalText);

QK_RATIO("indicator_step_500_vs_qpainter", [] { Indicators().OursStep(); }, [] { Indicators().TheirsStep(); });
QK_RATIO("label_vertical_paint_vs_qpainter", [] { Labels().OursPaint(); }, [] { Labels().TheirsPaint(); });

}  // namespace text_bench
