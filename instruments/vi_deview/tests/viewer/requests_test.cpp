// The request queue's merge rules, and the viewer's processing of it
// between read steps: a handler that finds a read busy posts its request
// back at the head, which then runs once in the next step; the axis'
// logarithmic scale (code 27) and a series' visibility (code 2) queued
// during a read both take effect after it; unknown codes are consumed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading_fixture.h"
#include "vchart/axis.h"
#include "viewer_host.h"
#include "vi_deview/chartwindow.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/requests.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;
using vi_dlg::CRequest;
using vi_dlg::CRequestQueue;

// A chart model copy that counts its releases.
class CCountedCopy : public CDataViewerChart {
 public:
  static inline int Released = 0;
  void Done() override {
    ++Released;
    CDataViewerChart::Done();
  }
};

struct TShape {
  INT command;
  DWORD key;
  DWORD card;
};

std::vector<TShape> Shape(const CRequestQueue& q) {
  std::vector<TShape> out;
  for (vlist::CListElem* e = q.first; e != nullptr; e = e->next) {
    const auto* r = static_cast<const CRequest*>(e);
    out.push_back({r->Command, r->Key, r->Card[0]});
  }
  return out;
}

bool operator==(const TShape& a, const TShape& b) { return a.command == b.command && a.key == b.key && a.card == b.card; }

TEST(ViewerRequestQueue, MergesByCommandAndKey) {
  CRequestQueue q;
  q.PostKeyedCard(2, 1, 10, false);
  q.PostKeyedCard(3, 0, 30, false);
  q.PostKeyedCard(2, 1, 11, false);
  EXPECT_EQ(Shape(q), (std::vector<TShape>{{2, 1, 11}, {3, 0, 30}})) << "updated in place, at its place";
  q.PostKeyedCard(2, 2, 20, false);
  EXPECT_EQ(Shape(q), (std::vector<TShape>{{2, 1, 11}, {3, 0, 30}, {2, 2, 20}})) << "another key appended";
  q.PostKeyedCard(2, 2, 21, true);
  EXPECT_EQ(Shape(q), (std::vector<TShape>{{2, 2, 21}, {2, 1, 11}, {3, 0, 30}}))
      << "a front post at the head, its older duplicate dropped, the other key kept";
  q.PostCard(3, 31, false);
  q.PostKeyedCard(3, 0, 32, false);
  EXPECT_EQ(Shape(q).back(), (TShape{3, 0, 32})) << "key 0 is the unkeyed request";
  EXPECT_EQ(q.count, 3u);

  CRequestQueue empty;
  empty.PostBool(26, 1, true);
  ASSERT_EQ(empty.count, 1u);
  EXPECT_EQ(empty.Head()->Flag, 1);

  CRequestQueue texts;
  char text[] = "abc";
  texts.PostString(5, 9, text);
  texts.PostString(5, 9, "");
  text[0] = 'x';
  ASSERT_EQ(texts.count, 2u);
  EXPECT_STREQ(texts.Head()->Text, "abc") << "its own copy";
  EXPECT_EQ(texts.Head()->TextLength, 4u);
  const auto* second = static_cast<const CRequest*>(texts.first->next);
  EXPECT_STREQ(second->Text, "");
  EXPECT_EQ(second->TextLength, 1u);
}

TEST(ViewerRequestQueue, ObjectRequestsOwnTheirCopies) {
  CCountedCopy::Released = 0;
  {
    CRequestQueue q;
    vchart::CChart* a = new CCountedCopy;
    vchart::CChart* b = new CCountedCopy;
    q.PostObject(13, a, false);
    EXPECT_EQ(a, nullptr) << "handed over";
    q.PostCard(9, 1, false);
    q.PostObject(13, b, false);
    EXPECT_EQ(CCountedCopy::Released, 1) << "the old object of an update in place";
    EXPECT_EQ(q.count, 2u);
    // A front post drops the older request of its command, releasing its
    // object, and keeps its own.
    vchart::CChart* c = new CCountedCopy;
    q.PostObject(14, c, false);
    vchart::CChart* d = new CCountedCopy;
    q.PostObject(13, d, true);
    EXPECT_EQ(CCountedCopy::Released, 2);
    ASSERT_EQ(q.Head()->Command, 13);
    vchart::CChart* held = q.Head()->Object;
    vchart::CChart* e = new CCountedCopy;
    q.PostObject(14, e, true);
    EXPECT_EQ(CCountedCopy::Released, 3) << "the dropped 14 released, the new one kept";
    EXPECT_EQ(static_cast<const CRequest*>(q.first->next)->Object, held);
    CRequest* taken = q.Take();
    vchart::CChart* kept = taken->TakeObject();
    delete taken;
    EXPECT_EQ(CCountedCopy::Released, 3) << "taken out: not released with its request";
    kept->Done();
    delete kept;
  }
  EXPECT_EQ(CCountedCopy::Released, 5) << "every copy once: the queue's end releases what it still holds";
}

class ViewerRequests : public CPluginSuite {};

TEST_F(ViewerRequests, ABusyHandlerRepostsAtTheHeadForTheNextStep) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  CCountedCopy::Released = 0;
  auto* copy = new CCountedCopy;
  copy->ResetLists();
  copy->TimeAxis.Interval = 120;
  vchart::CChart* object = copy;
  v.requestQueue->PostObject(rqTimeAxis, object, false);
  v.requestQueue->PostKeyedBool(rqSeriesVisible, 0, 0, false);
  v.chart.FlagWord |= csBusy;
  v.ProcessRequests();
  ASSERT_EQ(v.requestQueue->count, 2u) << "the step ended at the reposted request";
  EXPECT_EQ(v.requestQueue->Head()->Command, rqTimeAxis);
  EXPECT_EQ(v.requestQueue->Head()->Object, copy) << "with the object it carried";
  EXPECT_EQ(CCountedCopy::Released, 0);
  EXPECT_NE(v.browseFlags & bfReread, 0u) << "the window length differs: the read starts over";
  vchart::CSeries* s = nullptr;
  ASSERT_TRUE(v.chart.Series->GetAt(0, s));
  EXPECT_EQ(s->Visible, 1) << "not run in the same step";
  EXPECT_EQ(v.chart.TimeAxis.Interval, 60.0);

  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  EXPECT_TRUE(v.requestQueue->IsEmpty());
  EXPECT_EQ(v.chart.TimeAxis.Interval, 120.0);
  EXPECT_EQ(CCountedCopy::Released, 1) << "applied once and released";
  EXPECT_EQ(s->Visible, 0);
  EXPECT_EQ(v.chart.FlagWord & (csProcessing | csSuspended), 0u);
}

TEST_F(ViewerRequests, TheLogScaleAndALegendToggleQueuedInAReadTakeEffectAfterIt) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  f.elements[0]->Fill(f.day0 + 500 * kMs, 250, 100);
  v.chart.Axes->Append(new vi_deviewdl::CViewerAxis);
  v.SendCommand(cmPageRead);
  ASSERT_NE(v.chart.FlagWord & csBusy, 0u);
  // As the procedures post them while the viewer reads.
  v.requestQueue->PostKeyedBool(rqAxisLogScale, 0, 1, false);
  v.requestQueue->PostKeyedBool(rqSeriesVisible, 0, 0, false);
  v.requestQueue->PostCard(rqNothing, 0, false);
  v.requestQueue->PostCard(28, 0, false);
  vchart::CAxis* axis = vchart::AxisOf(v.chart.Axes->first);
  vchart::CSeries* s = nullptr;
  ASSERT_TRUE(v.chart.Series->GetAt(0, s));
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLinear);
  ASSERT_TRUE(f.PumpUntil([&] { return v.requestQueue->IsEmpty() && v.chart.RunState == kCommandIdle; }));
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLog) << "code 27: the axis' scale";
  EXPECT_EQ(s->Visible, 0) << "code 2: the series' visibility";
  EXPECT_EQ(f.viewer->Values, 250) << "the read was not disturbed";
  int processed = 0;
  for (DWORD c : f.viewer->Commands) processed += c == cmProcessRequests ? 1 : 0;
  EXPECT_EQ(processed, 1) << "run once, when the read painted";
}

// The changes of the window's own settings, as the procedures and the
// settings dialogs post them: run between read steps, the ones that touch
// the read posted back while it is busy, the ones that rebuild the window
// making it anew.
TEST_F(ViewerRequests, TheWindowsOwnSettingsByTheirCodes) {
  CShownViewer shown(2, 2460310.5, 400, 240);
  CViewer& v = *shown.f->viewer;
  // Idle between reads.
  v.chart.FlagWord &= ~csBusy;
  v.chart.Content |= vchart::kContentToolBar | vchart::kContentLegend;
  v.chart.ToolContent = tcAxesArrange | tcBrowse;
  v.DestroyViews();
  v.CreateViews();
  CRequestQueue& q = *v.requestQueue;
  // A processing step, then the read it may have started run to its end.
  auto process = [&] {
    v.ProcessRequests();
    ASSERT_TRUE(shown.f->PumpIdle());
    v.chart.FlagWord &= ~csBusy;
  };
  ASSERT_NE(v.chartWindow, nullptr);
  ASSERT_NE(v.chartWindow->ToolBox, nullptr);
  CCountedCopy::Released = 0;

  q.PostCard(rqOption, vchart::kChartStairs, false);
  q.PostRealPair(rqWindowAndGrid, 120, 4, false);
  q.PostCard(rqTimeZone, 1, false);
  q.PostCard(rqTimeReversed, 1, false);
  q.PostKeyedBool(rqShowPart, kPartToolBox, 0, false);
  process();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(v.chart.Options.ChartType, vchart::kChartStairs) << "0: the chart type";
  EXPECT_EQ(v.chart.TimeAxis.Interval, 120.0) << "6: the window length";
  EXPECT_EQ(v.chart.TimeAxis.GridCount, 4) << "6: with the grid count";
  EXPECT_EQ(v.chart.TimeZone, 1u) << "11: the time zone";
  EXPECT_EQ(v.chart.TimeAxis.Begin, 1u) << "16: the time axis reversed";
  EXPECT_EQ(v.chartWindow->ToolBox, nullptr) << "19, part 0: the tool box hidden";
  EXPECT_EQ(v.chart.Content & vchart::kContentToolBar, 0u);

  q.PostReal(rqWindowLength, 30, false);
  process();
  EXPECT_EQ(v.chart.TimeAxis.Interval, 30.0) << "7: the length alone";
  EXPECT_EQ(v.chart.TimeAxis.GridCount, 4);
  q.PostCard(rqGridCount, 5, false);
  process();
  EXPECT_EQ(v.chart.TimeAxis.Interval, 30.0);
  EXPECT_EQ(v.chart.TimeAxis.GridCount, 5) << "8: the grid count alone";

  // A new window length while a read is busy goes back to the head and
  // starts the read over; the rest waits behind it.
  v.chart.FlagWord |= csBusy;
  v.browseFlags &= ~bfReread;
  q.PostReal(rqWindowLength, 90, false);
  q.PostCard(rqOrientation, 1, false);
  v.ProcessRequests();
  ASSERT_EQ(q.count, 2u);
  EXPECT_EQ(q.Head()->Command, rqWindowAndGrid) << "posted back with both values";
  EXPECT_EQ(q.Head()->Real[0], 90.0);
  EXPECT_NE(v.browseFlags & bfReread, 0u);
  EXPECT_EQ(v.chart.TimeAxis.Interval, 30.0);
  EXPECT_EQ(v.chart.Options.Orientation, 0u);
  v.chart.FlagWord &= ~csBusy;
  process();
  EXPECT_EQ(v.chart.TimeAxis.Interval, 90.0);
  EXPECT_EQ(v.chart.Options.Orientation, 1u) << "22: the orientation";

  // The legend's position and the legend rebuild the window; an
  // unchanged position leaves it.
  // A window made again may take the freed one's address: its serial tells.
  const CViewerChartWindow* before = v.chartWindow;
  const std::uint64_t beforeSerial = before->Serial();
  q.PostCard(rqLegendPosition, v.chart.Legend.Position, false);
  process();
  EXPECT_EQ(v.chartWindow, before) << "21: an unchanged position does nothing";
  EXPECT_EQ(v.chartWindow->Serial(), beforeSerial);
  q.PostCard(rqLegendPosition, vchart::kLegendUp, false);
  process();
  ASSERT_NE(v.chartWindow, nullptr);
  EXPECT_EQ(v.chart.Legend.Position, vchart::kLegendUp);
  EXPECT_NE(v.chartWindow->Serial(), beforeSerial) << "21: the window made again";
  EXPECT_EQ(v.chart.RunState, kCommandIdle);
  auto* legend = new CCountedCopy;
  legend->Legend.Position = vchart::kLegendLeft;
  legend->Legend.Style = 1;
  vchart::CChart* object = legend;
  q.PostObject(rqLegend, object, false);
  process();
  EXPECT_EQ(v.chart.Legend.Position, vchart::kLegendLeft) << "20: the legend's settings";
  EXPECT_EQ(v.chart.Legend.Style, 1u);
  EXPECT_EQ(CCountedCopy::Released, 1);

  // The content: the parts shown, the tools; a changed orientation waits
  // for a busy read.
  auto* content = new CCountedCopy;
  content->Content = v.chart.Content & ~vchart::kContentLegend;
  content->ToolContent = tcBrowse;
  content->Options.Orientation = 0;
  object = content;
  v.chart.FlagWord |= csBusy;
  q.PostObject(rqContent, object, false);
  v.ProcessRequests();
  ASSERT_EQ(q.count, 1u);
  EXPECT_EQ(q.Head()->Object, content) << "14: posted back with its copy";
  v.chart.FlagWord &= ~csBusy;
  process();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(v.chart.Content & vchart::kContentLegend, 0u) << "14: the legend no longer shown";
  EXPECT_EQ(v.chart.ToolContent, tcBrowse);
  EXPECT_EQ(v.chart.Options.Orientation, 0u);
  ASSERT_NE(v.chartWindow, nullptr);
  EXPECT_EQ(v.chartWindow->Legend != nullptr && v.chartWindow->Legend->IsVisible(), false);
  EXPECT_EQ(CCountedCopy::Released, 2) << "every copy released once";
}

// The settings dialogs' whole model (13) and Y axes (17): applied over
// the viewer's model with the viewer's own state kept, the windows made
// again; a busy read first, the model changing the window length also
// starting it over.
TEST_F(ViewerRequests, TheEditedModelAndYAxesReplaceTheViewers) {
  CShownViewer shown(2, 2460310.5, 400, 240);
  CViewer& v = *shown.f->viewer;
  v.chart.FlagWord &= ~csBusy;
  CRequestQueue& q = *v.requestQueue;
  CCountedCopy::Released = 0;
  auto* model = new CCountedCopy;
  model->ResetLists();
  v.chart.CopyAllTo(*model);
  model->TimeAxis.Interval = 120;
  model->Title.Frame = 1;
  model->Legend.Position = vchart::kLegendDown;
  model->FlagWord = csPrintCopy | csSuspended;
  // The edited active group holds the first series only.
  vchart::CSeries* kept = nullptr;
  vchart::CSeries* gone = nullptr;
  ASSERT_TRUE(v.chart.Series->GetAt(0, kept));
  ASSERT_TRUE(v.chart.Series->GetAt(1, gone));
  const std::string goneName = gone->Name;
  const INT goneIndex = gone->ArrayIndex;
  qk_expr::CDataElement* const goneElement = static_cast<vi_deviewdl::CViewerSeries*>(gone)->Element;
  const std::string keptName = kept->Name;
  qk_expr::CDataElement* const keptElement = static_cast<vi_deviewdl::CViewerSeries*>(kept)->Element;
  shown.f->merger->Forgotten.clear();
  ASSERT_NE(model->Groups, nullptr);
  if (model->Groups->count == 0) model->Groups->Append(new vi_dlg::CViewerGroup);
  model->ActiveGroup = 1;
  vchart::CGroupItemList& entries = model->Groups->GroupAt(1)->EnsureItems();
  entries.Clear();
  entries.SetItem(kept->Name, kept->ArrayIndex, "", "", "", 2, -1);
  vchart::CChart* object = model;
  const std::uint64_t before = v.chartWindow->Serial();
  const DWORD seriesBefore = v.chart.Series->count;
  v.chart.FlagWord |= csBusy;
  v.browseFlags &= ~bfReread;
  q.PostObject(rqChartModel, object, false);
  v.ProcessRequests();
  ASSERT_EQ(q.count, 1u);
  EXPECT_EQ(q.Head()->Object, model) << "13: posted back while the read is busy";
  EXPECT_NE(v.browseFlags & bfReread, 0u) << "a new window length reads again";
  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  ASSERT_TRUE(shown.f->PumpIdle());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(v.chart.TimeAxis.Interval, 120.0);
  EXPECT_EQ(v.chart.Title.Frame, 1);
  EXPECT_EQ(v.chart.Legend.Position, vchart::kLegendDown);
  EXPECT_EQ(v.chart.FlagWord & (csPrintCopy | csSuspended), 0u) << "the viewer's own flags, not the copy's";
  EXPECT_EQ(v.chart.Series->count, seriesBefore - 1) << "the series of the edited active group";
  EXPECT_NE(v.chart.Series->FindSeries(keptName.c_str(), 0), nullptr);
  EXPECT_EQ(v.chart.Series->FindSeries(goneName.c_str(), goneIndex), nullptr) << "the one that left is gone";
  EXPECT_EQ(shown.f->merger->Forgotten, std::vector<qk_expr::CDataElement*>{goneElement})
      << "the merger forgets the series that left, and only that one";
  EXPECT_NE(goneElement, keptElement);
  ASSERT_NE(v.chartWindow, nullptr);
  EXPECT_NE(v.chartWindow->Serial(), before) << "the windows made again";
  EXPECT_EQ(CCountedCopy::Released, 1);

  auto* axes = new CCountedCopy;
  axes->ResetLists();
  v.chart.CopyAllTo(*axes);
  for (const char* name : {"Teplota", "Tlak"}) {
    auto* a = new vi_deviewdl::CViewerAxis;
    vchtool::SetText(a->Name, name);
    axes->Axes->Append(a);
  }
  axes->AxisStyle.Arrange = vchart::kAxesStacked;
  object = axes;
  q.PostObject(rqYAxes, object, false);
  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  ASSERT_TRUE(shown.f->PumpIdle());
  EXPECT_EQ(v.chart.Axes->count, 2u) << "17: the edited axes";
  EXPECT_EQ(v.chart.AxisStyle.Arrange, vchart::kAxesStacked);
  for (vlist::CListElem* e = v.chart.Series->first; e != nullptr; e = e->next)
    EXPECT_EQ(vchart::SeriesOf(e)->YAxis, vchart::AxisOf(v.chart.Axes->first)) << "the series bound to the new axes";
  EXPECT_EQ(CCountedCopy::Released, 2);
}

// Tool 2025 changes the Y axes' arrangement at once, or after a busy read
// as request 12.
TEST_F(ViewerRequests, TheAxesArrangementAtOnceOrAfterTheRead) {
  CShownViewer shown(2, 2460310.5, 400, 240, [](CCountingViewer& v) { v.chart.ToolContent = tcAxesArrange; });
  CViewer& v = *shown.f->viewer;
  v.chart.FlagWord &= ~csBusy;
  const DWORD before = v.chart.AxisStyle.Arrange;
  view::CEventHandler::Send(&v, vcore::evCommand, cmAxesArrangement);
  EXPECT_NE(v.chart.AxisStyle.Arrange, before);
  v.chart.FlagWord |= csBusy;
  view::CEventHandler::Send(&v, vcore::evCommand, cmAxesArrangement);
  EXPECT_NE(v.chart.AxisStyle.Arrange, before) << "not while the read is busy";
  ASSERT_EQ(v.requestQueue->count, 1u);
  EXPECT_EQ(v.requestQueue->Head()->Command, rqAxesArrangement);
  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  EXPECT_EQ(v.chart.AxisStyle.Arrange, before) << "12: after it";
  // Without the tool content bit the command is inert.
  v.chart.ToolContent = 0;
  view::CEventHandler::Send(&v, vcore::evCommand, cmAxesArrangement);
  EXPECT_EQ(v.chart.AxisStyle.Arrange, before);
}

// The print copy's 3060 goes to its master, which destroys the copy once.
TEST_F(ViewerRequests, PrintEndedFromTheCopyReachesTheMaster) {
  CReadingFixture f;
  CViewer& master = *f.viewer;
  auto* copy = new CCountingViewer;
  copy->PCompiler = &f.compiler;
  std::strcpy(copy->Name.Text, "dv");
  copy->chart.ResetLists();
  copy->chart.FlagWord |= csPrintCopy;
  copy->chart.Running = 1;
  copy->printSource = &master;
  copy->receiver.CreatePeerWindow();
  master.printCopy = copy;
  copy->PostCommand(copy, vcore::evCommand, cmPrintEnded);
  ASSERT_TRUE(f.PumpUntil([&] { return master.printCopy == nullptr; }));
  int ended = 0;
  for (DWORD c : f.viewer->Commands) ended += c == cmPrintEnded ? 1 : 0;
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(f.Traced("#>> ReceiveMsg: dv BF4, "), 2) << "received by the copy, then by the master";
  // Nothing more arrives for the copy that is gone.
  ASSERT_FALSE(f.PumpUntil([&] { return f.Traced("#>> ReceiveMsg: ") > 2; }, 200));
}

// Stop with a read's message in flight, then a new Run: the new run reads.
TEST_F(ViewerRequests, StopAndANewRunWithMessagesInFlightReadAgain) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  const double now = qk_def::GetCurrentJD();
  f.elements[0]->Fill(now - 30000 * kMs, 250, 100);
  v.merger->Done();
  delete v.merger;
  v.merger = nullptr;
  f.merger = nullptr;
  v.chart.Running = 0;
  v.Run();
  ASSERT_NE(v.merger, nullptr);
  ASSERT_EQ(v.receiver.InFlight, 1) << "the page read posted by Run";
  v.Stop(false);
  EXPECT_EQ(v.merger, nullptr);
  EXPECT_EQ(v.receiver.GetHWnd(), nullptr);
  f.compiler.StepJD = qk_def::GetCurrentJD();
  v.Run();
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.LastBuffered(), 249.0);
  EXPECT_EQ(v.chart.FlagWord & csBusy, 0u);
  v.Stop(false);
}

}  // namespace
}  // namespace vi_deview_test
