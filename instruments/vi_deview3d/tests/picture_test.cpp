// The viewer's picture drawn offscreen by its own render passes (solid,
// lines, translucent) in Mesa's software rasteriser and compared with the
// goldens: the design preview of each chart type, the run-time rows of
// three series (one empty) with their gaps, the linear and log axes, the
// limit and time-cursor planes and the labels; the value-label tables; the
// fonts each content builds and their sharing; the colourless passes and
// the shape lists they must not compile; the time cursor's pick slices;
// the shadow occluders per chart type.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk_log/log_window.h"
#include "qk_log/output_hook.h"
#include "qk_vinst/instrument.h"
#include "qkgl/gltest.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/drawing.h"
#include "vi_deview3d/preview.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/series.h"
#include "chart_view.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;
using qk::DWORD;

constexpr double kPictureSecond = 1.0 / 86400.0;
// 2026-12-31 12:00 UTC.
constexpr double kNoon = 2461406.0;
constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr DWORD kFullContent = kContentTitle | kContentXAxis | kContentYAxis | kContentGrid | kContentLimits |
                               kContentBackSide | kContentLeftSide | kContentBottomSide;
const DWORD kFramePasses[] = {glview::roSolid, glview::roLines, glview::roTransparent};

class ChartPicture : public CPluginSuite {
 protected:
  void SetUp() override { viewer_ = Make(); }
  // The viewers go, their library stays loaded until the host stops: the
  // manager's timed release of a library could unload it under a viewer
  // the next test still makes from it.
  void TearDown() override {
    for (CViewer* v : made_) {
      v->Done();
      delete v;
    }
  }
  static DWORD Handle() { return qk_main::PInstrumentManager->GetClassHandle(13, "gl_data_viewer"); }

  // A viewer of the plug-in (made and initialised by the manager), a fixed window of one minute
  // from noon and the full content, not sloping.
  CViewer* Make() {
    DWORD flags = 0;
    auto* v = dynamic_cast<CViewer*>(qk_main::PInstrumentManager->MakeInstrument(Handle(), nullptr, flags));
    EXPECT_NE(v, nullptr);
    if (v == nullptr) return nullptr;
    made_.push_back(v);
    v->chart.Content = kFullContent;
    v->chart.slopingChart = 0;
    // Black grid lines: the scene's full ambient light washes the default
    // grey out to white.
    v->chart.Grid.GridColor = 0;
    v->chart.TimeZone = vchtool::kZoneUTC;
    SetWindow(*v, kNoon, 60);
    v->Slices = 16;
    return v;
  }
  static void SetWindow(CViewer& v, double start, int seconds) {
    v.chart.TimeAxis.Start.JulianDate = start;
    v.chart.TimeAxis.End.JulianDate = start + seconds * kPictureSecond;
    v.chart.TimeAxis.Interval = seconds;
    v.chart.TimeAxis.IntervalMs = std::int64_t(seconds) * 1000;
    v.chart.TimeAxis.GridCount = 6;
    v.chart.TimeAxis.GridStep = std::int64_t(seconds) * 1000 / 6;
    v.chart.TimeAxis.Phase = 0;
  }

  // Run-time data: one axis (range, log), three series sampled every
  // second, bound to their buffers; the viewer marked running.
  void RunWith(CViewer& v, double from, double to, bool log = false) {
    auto* axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    axis->RangeFrom = from;
    axis->RangeTo = to;
    axis->LowLimit = from + (to - from) / 4;
    axis->HighLimit = from + 3 * (to - from) / 4;
    axis->MajorIncrement = (to - from) / 5;
    axis->MinorIncrement = (to - from) / 20;
    axis->ScaleType = log ? vchart::kScaleLog : vchart::kScaleLinear;
    v.chart.Axes->Append(axis);
    const std::int32_t colours[3] = {0x0000C0, 0x00A000, 0xC00000};
    for (int i = 0; i < 3; ++i) {
      auto* s = new vi_deviewdl::CViewerSeries;
      vchtool::SetText(s->Name, ("s" + std::to_string(i)).c_str());
      s->Color = colours[i];
      s->TimeStep = 1000;
      v.chart.Series->Append(s);
    }
    v.seriesBuffers->Rebuild();
    v.UpdateScales();
    v.StateFlags |= qk_vinst::sfRunning;
  }
  static void Add(CViewer& v, int row, double second, double value) {
    TSample3D s;
    s.time.JulianDate = kNoon + second * kPictureSecond;
    s.value = s.minimum = s.maximum = value;
    v.seriesBuffers->BufferAt(row)->Append(s);
  }
  // Series 0 and 2 over the minute, series 1 empty; series 0 misses the
  // seconds 20 and 21 (a 3 s gap) and 40 (a 2 s gap).
  static void FillRows(CViewer& v, double from, double to) {
    for (int t = 0; t <= 60; t += 1) {
      const double phase = double(t) / 60.0 * 6.2831853;
      if (t != 20 && t != 21 && t != 40) Add(v, 0, t, from + (to - from) * (0.5 + 0.4 * std::sin(phase)));
      if (t % 4 == 0) Add(v, 2, t, from + (to - from) * (0.5 + 0.4 * std::cos(phase)));
    }
  }

  static void Projection() { ChartProjection(kWidth, kHeight); }
  // The passes drawn in one frame of the context.
  static void Frame(CViewer& v, const DWORD* passes, std::size_t n) {
    ChartView(kWidth, kHeight);
    DrawPasses(v, passes, n);
  }
  // Every list of the viewer deleted while its context is current.
  static void Release(CViewer& v) {
    glview::CRenderInfo info;
    if (v.seriesBuffers != nullptr) v.seriesBuffers->DeleteAllLists();
    v.GLFreeRCResources(&info);
  }
  static QImage Picture(CViewer& v, const DWORD* passes = kFramePasses, std::size_t n = 3) {
    qkgl_test::OffscreenContext context(kWidth, kHeight);
    EXPECT_TRUE(context.Current());
    Frame(v, passes, n);
    QImage img = context.Frame();
    Release(v);
    return img;
  }

  CViewer* viewer_ = nullptr;
  std::vector<CViewer*> made_;
};

// Design mode: the preview of every chart type; the walls off; sloping.
TEST_F(ChartPicture, DesignPreviewOfEachChartType) {
  ASSERT_NE(viewer_, nullptr);
  const char* names[5] = {"line", "line_3d", "block", "cylinder", "cone"};
  for (DWORD type = kChartLine; type <= kChartCone; ++type) {
    viewer_->chart.Options.ChartType = type;
    qkgl_test::ExpectGolden3D(std::string("dv3d_preview_") + names[type], Picture(*viewer_));
    EXPECT_EQ(viewer_->previewSeries[0].list, 0u) << "the context's lists are gone with it";
  }
  viewer_->chart.Options.ChartType = kChartBlock;
  viewer_->chart.Content = kContentGrid | kContentLimits | kContentYAxis;
  qkgl_test::ExpectGolden3D("dv3d_preview_no_walls", Picture(*viewer_));
  viewer_->chart.Content = kFullContent;
  viewer_->chart.slopingChart = 1;
  qkgl_test::ExpectGolden3D("dv3d_preview_sloping", Picture(*viewer_));
}

// The preview rows: z at 2Z/3, 0 and -2Z/3, row 2's last sample at 490
// degrees (sin 130), the colours of the constructor.
TEST_F(ChartPicture, PreviewRowsAndColours) {
  ASSERT_NE(viewer_, nullptr);
  EXPECT_EQ(viewer_->previewSeries[0].color, 255u);
  EXPECT_EQ(viewer_->previewSeries[1].color, 65280u);
  EXPECT_EQ(viewer_->previewSeries[2].color, 16711680u);
  const TPreviewLayout l = PreviewLayout(kChartCone, 119.28f, 99.4f);
  EXPECT_FLOAT_EQ(l.firstZ, 2 * 99.4f / 3);
  EXPECT_FLOAT_EQ(l.firstZ + 2 * l.zStep, -2 * 99.4f / 3);
  const TPreviewLayout other = PreviewLayout(7, 119.28f, 99.4f);
  EXPECT_FLOAT_EQ(other.firstZ + 2 * other.zStep, 3 * 99.4f / 2) << "the last row in front of the box";
  TSample3D s[kPreviewSamples];
  PreviewSamples(2, 119.28f, 59.64f, s);
  EXPECT_NEAR(s[6].y, 59.64f * std::sin(130 * 3.14159265 / 180), 1e-3);
  EXPECT_NEAR(s[0].x, -119.28f + 119.28f / 7, 1e-4);
}

// Run time: each chart type with three series, the second empty (its row
// taken by the third); series 0 has a 3 s gap (not joined) and a 2 s gap
// (joined) at 1 s sampling.
TEST_F(ChartPicture, RunTimeRowsOfEachChartType) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 100);
  FillRows(*viewer_, 0, 100);
  const char* names[5] = {"line", "line_3d", "block", "cylinder", "cone"};
  for (DWORD type = kChartLine; type <= kChartCone; ++type) {
    viewer_->chart.Options.ChartType = type;
    qkgl_test::ExpectGolden3D(std::string("dv3d_run_") + names[type], Picture(*viewer_));
  }
}

// The box follows the first axis: 50 to 100 with blocks starting below
// the floor at value 0; a log axis from 1 to 1000; the limit planes and
// the time-cursor plane across the three rows.
TEST_F(ChartPicture, AxesLimitPlanesAndTimeCursor) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 50, 100);
  FillRows(*viewer_, 50, 100);
  viewer_->chart.Options.ChartType = kChartBlock;
  qkgl_test::ExpectGolden3D("dv3d_run_blocks_50_100", Picture(*viewer_));

  CViewer* log = Make();
  ASSERT_NE(log, nullptr);
  RunWith(*log, 1, 1000, true);
  FillRows(*log, 1, 1000);
  log->chart.Options.ChartType = kChartCylinder;
  qkgl_test::ExpectGolden3D("dv3d_run_log", Picture(*log));

  CViewer* cursor = Make();
  ASSERT_NE(cursor, nullptr);
  RunWith(*cursor, 0, 100);
  FillRows(*cursor, 0, 100);
  cursor->chart.Options.ChartType = kChartLine3D;
  cursor->chart.BrowseMode = 1;
  cursor->timeCursor = kNoon + 30 * kPictureSecond;
  qkgl_test::ExpectGolden3D("dv3d_run_limits_cursor", Picture(*cursor));
  EXPECT_FLOAT_EQ(cursor->timeCursorX, cursor->chart.View3D.Box[0]) << "the middle of the window";
}

// The segments a compiled list emits, through the feedback mode.
int LineSegments(std::uint32_t list) {
  std::vector<GLfloat> buffer(1 << 16);
  glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glCallList(list);
  const GLint n = glRenderMode(GL_RENDER);
  int lines = 0;
  for (GLint i = 0; i < n;) {
    const GLint token = GLint(buffer[std::size_t(i)]);
    if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) {
      ADD_FAILURE() << "token " << token;
      break;
    }
    ++lines;
    i += 7;
  }
  return n < 0 ? -1 : lines;
}

// The minor lines sit at whole multiples of the minor increment: an
// increment of 0.1 in a major one of 1 gives nine lines per interval, none
// on the major line.
TEST_F(ChartPicture, MinorLinesAreWholeMultiplesOfTheirIncrement) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 10);
  auto* axis = static_cast<vchart::CAxis*>(viewer_->chart.Axes->first);
  axis->MajorIncrement = 1;
  axis->MinorIncrement = 0.1;
  qkgl_test::OffscreenContext context(kWidth, kHeight);
  ASSERT_TRUE(context.Current());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1.0f / 150, 1.0f / 150, 1.0f / 150);
  int segments[2] = {};
  for (int minor = 0; minor < 2; ++minor) {
    viewer_->chart.Grid.MinorGrid = minor;
    viewer_->DeleteFrameLists();
    viewer_->DrawFrame(glview::roLines);
    ASSERT_NE(viewer_->valueGridList, 0u);
    segments[minor] = LineSegments(viewer_->valueGridList);
  }
  // Ten intervals of nine minor lines, each on the left and the back wall.
  EXPECT_EQ(segments[1] - segments[0], 10 * 9 * 2);
  Release(*viewer_);
}

// Labels in bitmap glyphs (the vertical caption, UTC) and in outline
// glyphs in local time, and the lost-connection text.
TEST_F(ChartPicture, LabelsInBothFontsAndTheLostConnection) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 100);
  vchtool::SetText(vchart::AxisOf(viewer_->chart.Axes->first)->Label, "Tlak");
  vchtool::SetText(viewer_->chart.Title.Text, "Kotel");
  viewer_->chart.Options.ChartType = kChartLine;
  viewer_->chart.FontType = 1;
  qkgl_test::ExpectGolden3D("dv3d_labels_bitmap", Picture(*viewer_));
  viewer_->chart.FontType = 0;
  viewer_->dbConnectionLost = 1;
  qkgl_test::ExpectGolden3D("dv3d_labels_outline_lost", Picture(*viewer_));
}

// The tables of the value labels: -5..5 draws -5, 5 and 0 first and then
// every label that keeps its gap; 2..8 never has 0; log 0.5..1000 has 1
// and 1000, then 10 and 100.
TEST(ValueLabels, TheLabelsThatKeepTheirGap) {
  struct TCase {
    double from, to, major;
    bool log;
    float half;
    std::vector<double> values;
    float edge = -1;  // the bitmap form's line height
  };
  const float hh = 59.64f;
  const TCase cases[] = {
      {-5, 5, 1, false, 2, {-5, 5, 0, -1, -2, -3, -4, 1, 2, 3, 4}},
      {-5, 5, 1, false, 5, {-5, 5, 0, -2, 2}},
      // Bitmap labels keep a whole line clear above the bottom and below the top label.
      {-5, 5, 1, false, 2, {-5, 5, 0, -1, -2, -3, 1, 2, 3}, 8},
      {2, 8, 1, false, 2, {2, 8, 3, 4, 5, 6, 7}},
      {0.5, 1000, 1, true, 2, {1, 1000, 10, 100}},
      {-100, -20, 20, false, 2, {-100, -20, -40, -60, -80}},
  };
  for (const TCase& c : cases) {
    vi_deviewdl::CViewerAxis axis;
    axis.SetDefaults();
    axis.RangeFrom = c.from;
    axis.RangeTo = c.to;
    axis.ScaleType = c.log ? vchart::kScaleLog : vchart::kScaleLinear;
    LayoutValueAxis(&axis, 2 * hh);
    TValueAxis a;
    a.from = c.from;
    a.to = c.to;
    a.major = c.major;
    a.log = c.log;
    a.yScale = axis.YScale;
    a.yOffset = axis.YOffset;
    const auto labels = LayoutValueLabels(a, 0, hh, [&](const char*) { return c.half; }, c.edge);
    std::vector<double> values;
    for (const TValueLabel& l : labels) values.push_back(l.value);
    EXPECT_EQ(values, c.values) << c.from << ".." << c.to << " half " << c.half;
    for (const TValueLabel& l : labels)
      EXPECT_NEAR(l.y, -hh + ValueHeight(a, l.value), 1e-3) << c.from << ".." << c.to << " " << l.value;
  }
  TValueAxis zero;
  zero.major = 0;
  EXPECT_EQ(LayoutValueLabels(zero, 0, hh, [](const char*) { return 1.0f; }).size(), 2u)
      << "an increment of 0 gives only the ends";
}

// Bitmap glyphs for a content of only x_axis build exactly the chart
// font; MeasureText without metrics gives 0 and 0.0001.
TEST_F(ChartPicture, BitmapFontsBuildWhatTheContentNeeds) {
  ASSERT_NE(viewer_, nullptr);
  viewer_->chart.FontType = 1;
  viewer_->chart.Content = kContentXAxis;
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  Frame(*viewer_, kFramePasses, 1);
  EXPECT_EQ(viewer_->fontListsBuilt, 1u << kFontChart);
  EXPECT_EQ(viewer_->fontLists[kFontTitle1], 0u);
  EXPECT_EQ(viewer_->fontLists[kFontTitle2], 0u);
  EXPECT_NE(viewer_->fontLists[kFontChart], 0u);
  float w = 5, h = 5;
  viewer_->MeasureText(viewer_->glyphMetrics[kFontChart], w, h, 10, "12:00");
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(h, 0.0001f);
  Release(*viewer_);
  EXPECT_EQ(viewer_->fontListsBuilt, 0u);
}

// Two viewers with one chart font in one context share its outline set;
// releasing one keeps it for the other. Releasing the chart font leaves
// the title's lists alone, and the next frame builds it again.
TEST_F(ChartPicture, OutlineSetsAreSharedAndReleasedByFont) {
  CViewer* other = Make();
  ASSERT_TRUE(viewer_ != nullptr && other != nullptr);
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  Frame(*viewer_, kFramePasses, 1);
  Frame(*other, kFramePasses, 1);
  const std::uint32_t chartSet = viewer_->fontLists[kFontChart];
  ASSERT_NE(chartSet, 0u);
  EXPECT_EQ(other->fontLists[kFontChart], chartSet);
  ASSERT_NE(other->glyphMetrics[kFontChart], nullptr);
  float w = 0, h = 0;
  other->MeasureText(other->glyphMetrics[kFontChart], w, h, 10, "100");
  EXPECT_GT(w, 1.0f) << "three digits are wider than an em";
  EXPECT_GT(h, 0.5f);
  float w0 = 0, h0 = 0;
  other->MeasureText(other->glyphMetrics[kFontChart], w0, h0, 10, "");
  EXPECT_EQ(w0, 0.0f);
  EXPECT_EQ(h0, 0.0001f);

  const std::uint32_t title = viewer_->fontLists[kFontTitle1];
  viewer_->ReleaseFontLists(viewer_->fontLists[kFontChart], kFontChart);
  EXPECT_EQ(viewer_->fontLists[kFontChart], 0u);
  EXPECT_EQ(viewer_->fontLists[kFontTitle1], title) << "only the chart font is released";
  EXPECT_TRUE(glIsList(chartSet)) << "the other viewer still holds the set";
  Frame(*viewer_, kFramePasses, 1);
  EXPECT_EQ(viewer_->fontLists[kFontChart], chartSet) << "built again: the shared set";
  Release(*viewer_);
  Release(*other);
  EXPECT_FALSE(glIsList(chartSet)) << "the last release deletes it";
}

// A bitmap build that fails (no context to build in) is tried every frame
// but logged once over twenty frames.
TEST_F(ChartPicture, AFailedBitmapBuildIsLoggedOnce) {
  ASSERT_NE(viewer_, nullptr);
  viewer_->chart.FontType = 1;
  viewer_->chart.Content = kContentXAxis;
  static std::vector<std::string> errors;
  static qk_log::TOutputHook previous = nullptr;
  errors.clear();
  previous = qk_log::SetOutputHook([](char list, const char* text) {
    if (list == qk_log::kHookError) errors.push_back(text);
    if (previous != nullptr) previous(list, text);
  });
  // The log window drops a repeated line by itself: counted here is what
  // the viewer logs.
  ASSERT_NE(qk_log::PLogWindow, nullptr);
  const bool ignoring = qk_log::PLogWindow->IgnoreSame;
  qk_log::PLogWindow->IgnoreSame = false;
  glview::CRenderInfo info;
  info.Options = glview::roAlphaTested;
  for (int i = 0; i < 20; ++i) viewer_->GLRender(&info, nullptr);
  qk_log::SetOutputHook(previous);
  qk_log::PLogWindow->IgnoreSame = ignoring;
  int failures = 0;
  for (const std::string& e : errors)
    if (e.find("bitmap") != std::string::npos) ++failures;
  EXPECT_EQ(failures, 1) << "one E line over twenty frames";
  EXPECT_EQ(viewer_->fontListsBuilt, 0u) << "still not built: the next frame tries again";
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  viewer_->GLRender(&info, nullptr);
  EXPECT_EQ(viewer_->fontListsBuilt, 1u << kFontChart) << "built once a context is there";
  Release(*viewer_);
}

// A colourless pass sets no material or colour: the current colour and
// the front material stay as they were, and the picture is the plain
// geometry of its golden.
TEST_F(ChartPicture, AColourlessPassLeavesMaterialsAlone) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 100);
  FillRows(*viewer_, 0, 100);
  viewer_->chart.Options.ChartType = kChartCylinder;
  qkgl_test::OffscreenContext context(kWidth, kHeight);
  ASSERT_TRUE(context.Current());
  const DWORD passes[] = {glview::roSolid | glview::roGeometryOnly, glview::roLines | glview::roGeometryOnly,
                          glview::roTransparent | glview::roGeometryOnly};
  glDisable(GL_LIGHTING);
  glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
  const float ambient[4] = {0.3f, 0.1f, 0.2f, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glview::CRenderInfo info;
  Projection();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  for (DWORD p : passes) {
    info.Options = p;
    viewer_->GLRender(&info, nullptr);
  }
  float colour[4] = {}, material[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, material);
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  EXPECT_FLOAT_EQ(colour[1], 0.4f);
  EXPECT_FLOAT_EQ(colour[2], 0.6f);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(material[k], ambient[k]) << k;
  qkgl_test::ExpectGolden3D("dv3d_colourless", context.Frame());
  EXPECT_EQ(viewer_->seriesBuffers->BufferAt(0)->Lists[0], 0u) << "no shape list compiled without colours";
  Release(*viewer_);
}

// A block chart whose first pass after a reset is colourless still shows
// its faces in their colours in the next coloured frame.
TEST_F(ChartPicture, ShapeListsAreCompiledOnlyWithColours) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 100);
  FillRows(*viewer_, 0, 100);
  viewer_->chart.Options.ChartType = kChartBlock;
  const QImage coloured = Picture(*viewer_);
  qkgl_test::OffscreenContext context(kWidth, kHeight);
  ASSERT_TRUE(context.Current());
  const DWORD shadowPass[] = {glview::roSolid | glview::roGeometryOnly};
  Frame(*viewer_, shadowPass, 1);
  Frame(*viewer_, kFramePasses, 3);
  const QImage after = context.Frame();
  EXPECT_NE(viewer_->seriesBuffers->BufferAt(0)->Lists[0], 0u);
  Release(*viewer_);
  qkgl_test::ExpectGolden3D("dv3d_run_block", after);
  EXPECT_EQ(after, coloured);
}

// The selection pass lays the 1024 pick slices of the time cursor under
// the viewer's names, only while the cursor is shown.
TEST_F(ChartPicture, TheSelectionPassHoldsTheCursorSlices) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 100);
  qkgl_test::OffscreenContext context(kWidth, kHeight);
  ASSERT_TRUE(context.Current());
  auto hits = [&](bool shown) {
    viewer_->chart.BrowseMode = shown ? 1 : 0;
    std::vector<GLuint> buffer(8 * kCursorPickNames);
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    Projection();
    glRotatef(-25, 0, 1, 0);
    glview::CRenderInfo info;
    // With the bits of every drawing pass, as the scene's pick pass hands
    // them: the labels, series and planes draw nothing there.
    info.Options = glview::roSelectRunTime | glview::roGeometryOnly | glview::roSolid | glview::roLines |
                   glview::roAlphaTested | glview::roTransparent;
    viewer_->GLRender(&info, nullptr);
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<DWORD> names;
    for (GLint h = 0, at = 0; h < n; ++h) {
      const GLuint count = buffer[std::size_t(at)];
      if (count > 0) names.push_back(buffer[std::size_t(at) + 3 + count - 1]);
      at += 3 + GLint(count);
    }
    return names;
  };
  const std::vector<DWORD> names = hits(true);
  ASSERT_EQ(names.size(), std::size_t(kCursorPickNames));
  for (DWORD i = 0; i < kCursorPickNames; ++i) EXPECT_EQ(names[i], viewer_->pickNameBase + i) << i;
  EXPECT_TRUE(hits(false).empty()) << "no slices while the cursor is off";
  Release(*viewer_);
}

// The occluders: none for line; one quad a ribbon segment (no gap of more
// than 2.2 steps), a box a block, a ring a cylinder or cone. A new ribbon
// segment rebuilds the source, a moved window only moves the shapes; a
// cone below its base hangs down in its shadow.
TEST_F(ChartPicture, ShadowOccludersPerChartType) {
  ASSERT_NE(viewer_, nullptr);
  RunWith(*viewer_, 0, 100);
  FillRows(*viewer_, 0, 100);
  qkgl_test::OffscreenContext context(kWidth, kHeight);
  ASSERT_TRUE(context.Current());
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{0, 200, 100, 1}};
  glview::CRenderInfo info;
  // Row 0: 58 samples, 56 close pairs (the 3 s gap breaks one, the 2 s
  // gap joins); row 2: 16 samples every 4 s, no close pairs.
  struct TCase {
    DWORD type;
    DWORD shapes;
  } cases[] = {{kChartLine3D, 56}, {kChartBlock, 58 + 16}, {kChartCylinder, 58 + 16}, {kChartCone, 58 + 16}};
  for (const TCase& c : cases) {
    viewer_->chart.Options.ChartType = c.type;
    viewer_->ShadowVolume.Built = 0;
    delete[] viewer_->silhouetteCounts;
    viewer_->silhouetteCounts = nullptr;
    glview::CShadowVolume* out = nullptr;
    viewer_->GLBuildSilhouetteData(&info, &light, &out, nullptr);
    ASSERT_EQ(out, &viewer_->ShadowVolume) << c.type;
    ASSERT_NE(viewer_->silhouetteShapeVertices, 0u);
    EXPECT_EQ(DWORD(out->NumVertices) / viewer_->silhouetteShapeVertices, c.shapes) << c.type;
    EXPECT_EQ(viewer_->silhouetteCounts[1], c.shapes) << c.type;
  }
  viewer_->chart.Options.ChartType = kChartLine;
  glview::CShadowVolume* none = nullptr;
  viewer_->GLBuildSilhouetteData(&info, &light, &none, nullptr);
  EXPECT_EQ(none, nullptr) << "lines cast no shadow";

  viewer_->chart.Options.ChartType = kChartLine3D;
  glview::CShadowVolume* out = nullptr;
  viewer_->GLBuildSilhouetteData(&info, &light, &out, nullptr);
  const std::int32_t before = out->NumVertices;
  const std::vector<glview::TVertex> source(out->SourceVertices, out->SourceVertices + before);
  const glview::TVertex first = out->Vertices[0];
  SetWindow(*viewer_, kNoon + 2 * kPictureSecond, 60);
  viewer_->GLBuildSilhouetteData(&info, &light, &out, nullptr);
  ASSERT_EQ(out->NumVertices, before) << "the same shapes";
  EXPECT_EQ(std::vector<glview::TVertex>(out->SourceVertices, out->SourceVertices + before).size(), source.size());
  EXPECT_EQ(0, std::memcmp(out->SourceVertices, source.data(), source.size() * sizeof(glview::TVertex)))
      << "the source stays when the window moves";
  EXPECT_NE(out->Vertices[0].x, first.x) << "the shapes moved with the window";
  SetWindow(*viewer_, kNoon, 60);
  Add(*viewer_, 2, 61, 50);
  Add(*viewer_, 2, 62, 50);
  SetWindow(*viewer_, kNoon, 63);
  viewer_->GLBuildSilhouetteData(&info, &light, &out, nullptr);
  EXPECT_GT(out->NumVertices, before) << "a new ribbon segment rebuilds the source";

  CViewer* cone = Make();
  ASSERT_NE(cone, nullptr);
  RunWith(*cone, -100, 100);
  for (int t = 10; t <= 50; t += 10) Add(*cone, 0, t, -80);
  cone->chart.Options.ChartType = kChartCone;
  glview::CShadowVolume* down = nullptr;
  cone->GLBuildSilhouetteData(&info, &light, &down, nullptr);
  ASSERT_NE(down, nullptr);
  ASSERT_GT(down->NumVertices, 0);
  const float base = cone->chart.View3D.Box[1] * 0.0f;  // value 0 is the box's middle
  float lowest = 1e9f, highest = -1e9f;
  for (std::int32_t k = 0; k < down->NumVertices; ++k) {
    lowest = std::min(lowest, down->Vertices[k].y);
    highest = std::max(highest, down->Vertices[k].y);
  }
  EXPECT_LE(highest, base + 1e-3f) << "the cone hangs below its base line";
  EXPECT_NEAR(lowest, -cone->chart.View3D.Box[1] + 0.1f * 2 * cone->chart.View3D.Box[1], 0.5f)
      << "down to the value -80";
  // The volume the cones cast from a light above: walls and caps in grey.
  ChartProjection(kWidth, kHeight);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glRotatef(20, 1, 0, 0);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glColor3f(0.5f, 0.5f, 0.5f);
  down->GLRenderShadowVolume(&info);
  qkgl_test::ExpectGolden3D("dv3d_cone_shadow_down", context.Frame());
}

}  // namespace
}  // namespace vi_deview3d_test
