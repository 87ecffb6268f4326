// The 3D data viewer reading the landed history merger over a scripted
// history database at a fixed clock in UTC: the fixture of the tests that
// drive a live or browsing viewer through its commands (the history
// reading's and the dialogs').
//
// Threads: the GUI thread (the test's). Errors: none.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "scripted_history.h"
#include "test_host.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/requests.h"
#include "viewer_host.h"

namespace vi_deview3d_test {

using namespace vi_deview3d;
using vi_deview_test::CScriptedArchive;
using vi_deview_test::CTestMerger;
using vi_deview_test::kMs;

// 2026-06-01 00:00 UTC, the origin of the scripted histories.
inline constexpr double kHistoryOrigin = 2461192.5;
inline constexpr double kSecondJD = 1000 * kMs;

inline double AtSecond(double seconds) { return kHistoryOrigin + seconds * kSecondJD; }
// Seconds from the origin, to the millisecond.
inline double SecondsOf(double jd) { return std::round((jd - kHistoryOrigin) / kSecondJD * 1000) / 1000; }

// The viewer, counting the values it stores in each command event, the
// commands it receives and the times its view is invalidated.
class CCountingViewer : public CViewer {
 public:
  int InEvent = 0;
  int MostInEvent = 0;
  int Invalidated = 0;
  std::vector<DWORD> Commands;
  void InvalidateView() override {
    ++Invalidated;
    CViewer::InvalidateView();
  }
  bool StoreHistoryValue(bool asLeadIn, const qk_data::CMergerValueInfo& info) override {
    if (!asLeadIn && ++InEvent > MostInEvent) MostInEvent = InEvent;
    return CViewer::StoreHistoryValue(asLeadIn, info);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    const int outer = InEvent;
    if (event->Kind == kCommandEvent || event->Kind == kDeferredEvent) Commands.push_back(event->Code);
    InEvent = 0;
    CViewer::ReceiveEvent(event);
    InEvent = outer;
  }
  int Count(DWORD command) const { return int(std::count(Commands.begin(), Commands.end(), command)); }
};

// A running viewer over archived elements s.e0, s.e1 of one group, its
// window the minute [0 s, 60 s] with a scroll step of 10 s, the clock at
// the window's end; the commands come back through the handler's window.
class HistoryReading : public CPluginSuite {
 protected:
  void SetUp() override {
    compiler.Links.HistoryServer = &server;
    compiler.Links.Kernel = &kernel;
    compiler.StepJD = AtSecond(60);
    viewer = new CCountingViewer;
    viewer->PCompiler = &compiler;
    std::strcpy(viewer->Name.Text, "dv");
    viewer->InitInstrument();
    vchart::CTimeAxis& axis = viewer->chart.TimeAxis;
    axis.Interval = 60;
    axis.CalcSteps();
    axis.ScrollStep = 10000;
    axis.Start = vi_deview_test::AtJD(AtSecond(0));
    axis.End = vi_deview_test::AtJD(AtSecond(60));
    viewer->chart.CurrentTime = compiler.StepJD;
    merger = new CTestMerger;
    merger->Init(viewer, qk_data::hvkValues);
    viewer->historyMerger = merger;
    qk_expr::CDataElementSection* section = compiler.Section("s");
    for (int i = 0; i < 2; ++i) {
      const std::string name = "e" + std::to_string(i);
      auto* e = compiler.Element<CScriptedArchive>(section, name.c_str(), qk_def::vtLongReal);
      e->PExpressionEngine = &compiler;
      elements.push_back(e);
      auto* s = new vi_deviewdl::CViewerSeries;
      s->Element = e;
      std::snprintf(s->Name, sizeof s->Name, "s.%s", name.c_str());
      s->TimeStep = 1000;
      viewer->chart.Series->Append(s);
      EXPECT_TRUE(merger->RegisterDataElement(e, 0, false, 0));
    }
    viewer->seriesBuffers->Rebuild();
    viewer->chart.Running = 1;
    viewer->StateFlags |= qk_vinst::sfRunning;
    viewer->requestQueue = new vi_dlg::CRequestQueue;
    viewer->deferredHandler.CreatePeerWindow();
  }
  void TearDown() override {
    viewer->Done();
    delete viewer;
    for (CScriptedArchive* e : elements) {
      std::vector<std::pair<double, double>>().swap(e->Samples);
      std::vector<CScriptedArchive::THeld>().swap(e->Held);
    }
  }
  // Samples at each whole second from..to of both elements: e0 the
  // second, e1 twice it.
  void Fill(double from, double to) {
    for (double s = from; s <= to; s += 1) {
      elements[0]->Samples.emplace_back(AtSecond(s), s);
      elements[1]->Samples.emplace_back(AtSecond(s), 2 * s);
    }
  }
  // A command given at once, as a key or the menu gives it; what it posts
  // comes back through the handler's window.
  void Command(DWORD command) {
    vcore::TEvent e{};
    e.Kind = kCommandEvent;
    e.Code = command;
    viewer->ReceiveEvent(&e);
  }
  // Pumps until the reading is idle: no read state, no pending answer, the
  // command word idle and no live read.
  bool PumpIdle() {
    return vi_basic_test::PumpUntil([&] {
      return viewer->pageState == psIdle && viewer->pendingRead == kPendingNone &&
             viewer->chart.RunState == kCommandIdle && (viewer->chart.FlagWord & kFlagLiveRead) == 0 &&
             viewer->deferredCommand == kNoCommand;
    });
  }
  // Groups "kotel" and "cerpadla", the first active, and the group
  // commands allowed.
  void AddGroups() {
    for (const char* name : {"kotel", "cerpadla"}) {
      auto* g = new vi_dlg::CViewerGroup;
      vchtool::SetText(g->Name, name);
      viewer->chart.Groups->Append(g);
    }
    viewer->chart.ActiveGroup = 1;
    viewer->chart.ToolContent |= 1u << 0;
  }
  bool Browse() {
    viewer->BrowseOn();
    return PumpIdle() && viewer->chart.BrowseMode != 0;
  }
  CSeriesBuffer& Buffer(int i) { return *viewer->seriesBuffers->BufferAt(i); }
  std::vector<double> BufferedSeconds(int i) {
    std::vector<double> out;
    CSeriesBuffer& b = Buffer(i);
    for (INT k = 0; k <= b.Last; ++k) out.push_back(SecondsOf(b.At(k).time.JulianDate));
    return out;
  }
  std::string Trace() const {
    std::string out;
    const std::size_t from = viewer->Commands.size() > 40 ? viewer->Commands.size() - 40 : 0;
    for (std::size_t i = from; i < viewer->Commands.size(); ++i) out += std::to_string(viewer->Commands[i]) + " ";
    return out;
  }
  double WindowStart() { return SecondsOf(viewer->chart.TimeAxis.Start.JulianDate); }
  double WindowEnd() { return SecondsOf(viewer->chart.TimeAxis.End.JulianDate); }

  qk_test::CDataCompiler compiler;
  vi_deview_test::CHistoryServerStub server;
  vi_deview_test::CKernelStub kernel;
  std::vector<CScriptedArchive*> elements;
  CCountingViewer* viewer = nullptr;
  CTestMerger* merger = nullptr;
};

}  // namespace vi_deview3d_test
