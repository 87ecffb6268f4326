// A data viewer reading archived elements through the landed history
// merger, outside a compiled application, over the scripted history
// database of scripted_history.h; the viewer counts the values it hands
// on in each command event.
//
// Ownership: the fixture owns the compiler, the elements, the viewer and
// its merger. Threads: the GUI thread (the test's), with the framework
// pumped by the test. Errors: none; a script outside its samples answers
// no data, and so does a step from before the first sample.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data_fixture.h"
#include "dbgcon/dbgcon.h"
#include "qk_data/merger.h"
#include "qk_expr/engine.h"
#include "qk_expr/notifier.h"
#include "scripted_history.h"
#include "test_host.h"
#include "vchtool/chtool.h"
#include "vi_deview/viewer.h"
#include "views/vwin.h"

namespace vi_deview_test {

using qk::DWORD;
using qk::INT;
using qk_def::CUTC;

// The viewer, counting the values it hands on in each command event.
class CCountingViewer : public vi_deview::CViewer {
 public:
  int InEvent = 0;
  int MostInEvent = 0;
  int Values = 0;
  std::vector<DWORD> Commands;
  std::vector<DWORD> Broadcasts;
  int FramesPushed = 0;
  void PushStackFrame(bool activate) override {
    ++FramesPushed;
    vi_deview::CViewer::PushStackFrame(activate);
  }
  bool AddValue(std::uint8_t kind, const qk_data::CMergerValueInfo& value, const CUTC& time) override {
    const bool taken = vi_deview::CViewer::AddValue(kind, value, time);
    if (taken) {
      ++Values;
      if (++InEvent > MostInEvent) MostInEvent = InEvent;
    }
    return taken;
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    const int outer = InEvent;
    if (event->Kind == vcore::evCommand) Commands.push_back(event->Code);
    if (event->Kind == vcore::evBroadcast) Broadcasts.push_back(event->Code);
    InEvent = 0;
    vi_deview::CViewer::ReceiveEvent(event);
    InEvent = outer;
  }
};

// The viewer's series stored into its active group, and a further group
// "b" appended with the one series named; its number, 0 when the series
// cannot be added.
inline DWORD AppendGroupOf(vi_deview::CViewer& v, const char* series) {
  v.chart.StoreGroup();
  auto* g = new vchart::CDataGroup;
  std::snprintf(g->Name, sizeof g->Name, "b");
  g->Items = new vchart::CGroupItemList;
  v.chart.Groups->Append(g);
  const DWORD number = DWORD(v.chart.Groups->count);
  return v.chart.Groups->AddItem(number, series, 0) ? number : 0;
}

// A viewer in chart mode over archived elements s.e0, s.e1, ... of the
// compiler's tree, its window the minute before the kernel's time (the
// current second), the handler's window made.
struct CReadingFixture {
  double day0 = 0;  // the window's start
  qk_test::CDataCompiler compiler;
  CHistoryServerStub server;
  CKernelStub kernel;
  std::vector<CScriptedArchive*> elements;
  CCountingViewer* viewer = nullptr;
  CTestMerger* merger = nullptr;
  std::vector<std::string> trace;

  explicit CReadingFixture(int elementCount = 1) {
    compiler.Links.HistoryServer = &server;
    compiler.Links.Kernel = &kernel;
    day0 = vchtool::JDFloorToStep(qk_def::GetCurrentJD(), 1000) - 60000 * kMs;
    compiler.StepJD = day0 + 60000 * kMs;
    viewer = new CCountingViewer;
    viewer->PCompiler = &compiler;
    std::strcpy(viewer->Name.Text, "dv");
    viewer->InitInstrument();
    vi_deview::CViewer& v = *viewer;
    v.chart.TimeAxis.Interval = 60;
    v.chart.TimeAxis.Layout(400);
    v.chart.TimeAxis.ScrollStep = 1000;
    v.chart.TimeAxis.Start = AtJD(day0);
    v.chart.TimeAxis.End = AtJD(day0 + 60000 * kMs);
    v.chart.TimeAxis.Relayout(400);
    v.chart.CurrentTime = compiler.StepJD;
    merger = new CTestMerger;
    merger->Init(viewer, qk_data::hvkValues);
    v.merger = merger;
    qk_expr::CDataElementSection* section = compiler.Section("s");
    for (int i = 0; i < elementCount; ++i) {
      const std::string name = "e" + std::to_string(i);
      auto* e = compiler.Element<CScriptedArchive>(section, name.c_str(), qk_def::vtLongReal);
      e->PExpressionEngine = &compiler;
      elements.push_back(e);
      auto* s = new vi_deviewdl::CViewerSeries;
      s->Element = e;
      std::snprintf(s->Name, sizeof s->Name, "s.%s", name.c_str());
      s->TimeAxis = &v.chart.TimeAxis;
      s->YAxis = v.chart.MainAxis;
      s->Allocate(v.chart.BufferSize);
      s->SeekRead(v.chart.TimeAxis.Start.JulianDate);
      v.chart.Series->Append(s);
      EXPECT_TRUE(merger->RegisterDataElement(e, 0, false, 0));
    }
    v.chart.Running = 1;
    v.StateFlags |= qk_vinst::sfRunning;
    v.requestQueue = new vi_dlg::CRequestQueue;
    v.receiver.CreatePeerWindow();
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& line) { trace.push_back(line); });
  }
  ~CReadingFixture() {
    dbgcon::SetSink({});
    viewer->Done();
    delete viewer;
    // The tree frees the elements' storage without their destructors.
    for (CScriptedArchive* e : elements) {
      std::vector<std::pair<double, double>>().swap(e->Samples);
      std::vector<CScriptedArchive::THeld>().swap(e->Held);
      std::vector<std::pair<INT, DWORD>>().swap(e->Marks);
    }
  }
  // Pumps until no read is under way (the last command code idle, no
  // answer awaited).
  bool PumpIdle(int ms = 20000) {
    return vi_basic_test::PumpUntil(
        [&] {
          return viewer->chart.RunState == vi_deview::kCommandIdle && viewer->readState == vi_deview::rsIdle &&
                 viewer->receiver.InFlight == 0;
        },
        ms);
  }
  bool PumpUntil(const std::function<bool()>& until, int ms = 20000) { return vi_basic_test::PumpUntil(until, ms); }
  // The values of the first series' buffer: the last merged value of each sample.
  double LastBuffered(int series = 0) {
    vchart::CSeries* s = nullptr;
    if (!viewer->chart.Series->GetAt(DWORD(series), s) || s->Empty()) return -1;
    return s->At(s->LastIndex).Value;
  }
  int Traced(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : trace) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

// The fixture's viewer over a window of one minute from a fixed day (the
// kernel's clock at its end), prepared by the caller and then shown in a
// top window of width x height.
struct CShownViewer {
  CReadingFixture* f = nullptr;
  view::CBackground bg;
  vwin::CWindow* top = nullptr;

  CShownViewer(int elements, double day, INT width, INT height,
               const std::function<void(CCountingViewer&)>& prepare = {}) {
    f = new CReadingFixture(elements);
    CCountingViewer& v = *f->viewer;
    f->day0 = day;
    f->compiler.StepJD = day + 60000 * kMs;
    v.chart.CurrentTime = f->compiler.StepJD;
    v.chart.TimeAxis.Start = AtJD(day);
    v.chart.TimeAxis.End = AtJD(day + 60000 * kMs);
    for (vlist::CListElem* e = v.chart.Series->first; e != nullptr; e = e->next) vchart::SeriesOf(e)->SeekRead(day);
    v.LastRead = v.chart.TimeAxis.Start;
    if (prepare) prepare(v);
    top = new vwin::CWindow;
    top->Init(view::TRect{0, 0, width, height}, 0, "");
    v.ApplyRect(0, 0, width, height, 0, 0);
    top->Register(&v);
    bg.Register(top);
  }
  ~CShownViewer() {
    top->Forget(f->viewer);
    bg.Forget(top);
    top->Done();
    delete top;
    delete f;
  }
};

}  // namespace vi_deview_test
