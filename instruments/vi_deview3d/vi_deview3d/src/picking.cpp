// Picking, materials and the viewer operations of the 3D data viewer: the
// time cursor's mouse picks and drags, the named materials, the scales,
// the group changes and the browse steps the commands call.
#include <cstring>

#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "qk_comp/compiler.h"
#include "vchart/axis.h"
#include "vchart/groups.h"
#include "vchart/values.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/arguments.h"
#include "vi_deview3d/drawing.h"
#include "vi_deview3d/viewer.h"
#include "views/vgr.h"

namespace vi_deview3d {

namespace {

// Mouse events of the framework: press, move, and the drag bits; release.
constexpr std::uint32_t kPickMoveKinds = 0x10 | 0x40 | 0x80;
constexpr std::uint32_t kPickRelease = 0x20;
constexpr std::uint8_t kLeftButton = 1;
// The pointer while the time cursor is dragged: a bar with arrows left and right.
constexpr std::uint32_t kCursorDragMouse = vgr::smColumnWidth;
// Highest index of a group name; the name buffers below are one longer for the closing zero.
constexpr DWORD kGroupNameHigh = 255;

}  // namespace

// Every value axis is laid out for the box's height (the drawing reads
// the layout while the application runs), then the gap times follow.
void CViewer::UpdateScales() {
  // A chart without axes skips the loop but still updates its gap times. Box[1] is half the box's
  // height, hence the factor of two.
  if (chart.Axes != nullptr)
    for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next)
      LayoutValueAxis(vchart::AxisOf(e), 2 * chart.View3D.Box[1]);
  chart.UpdateGapTimes();
}

void CViewer::NextGroup() {
  // A missing group list counts as zero groups, so the next test returns at once. With four
  // groups, group 4 stays active: there is no wrap back to group 1.
  const DWORD groups = chart.Groups != nullptr ? DWORD(chart.Groups->count) : 0;
  if (chart.ActiveGroup >= groups) return;
  if (chart.RunState == kCommandIdle) SelectGroup(chart.ActiveGroup + 1, true);
  else if (requestQueue != nullptr) requestQueue->PostCardPair(kRequestGroup, chart.ActiveGroup + 1, 1, false);
}

void CViewer::PreviousGroup() {
  // Group numbers start at 1. The test stops at the first group and also at 0, where the
  // subtraction would wrap the unsigned number round.
  if (chart.ActiveGroup <= 1) return;
  if (chart.RunState == kCommandIdle) SelectGroup(chart.ActiveGroup - 1, true);
  else if (requestQueue != nullptr) requestQueue->PostCardPair(kRequestGroup, chart.ActiveGroup - 1, 1, false);
}

void CViewer::SelectGroup(DWORD number, bool storeCurrent) {
  const DWORD groups = chart.Groups != nullptr ? DWORD(chart.Groups->count) : 0;
  // Zero and numbers past the last group are dropped here, before the held flag is touched or the
  // event is fired.
  if (number == 0 || number > groups) return;
  if (chart.RunState != kCommandIdle) {
    // A read runs: the change waits in the queue for its end.
    if (requestQueue != nullptr) requestQueue->PostCardPair(kRequestGroup, number, storeCurrent ? 1 : 0, false);
  } else {
    chart.FlagWord |= kFlagWindowHeld;
    FireOnGroupChanged(number);
    if (number != 0 && number <= groups) {
      // The group being left is stored while ActiveGroup still holds its number. RunProcedure
      // passes false after editing the active group's entries, so that this step does not run over
      // them.
      if (storeCurrent) chart.StoreGroup();
      chart.ActiveGroup = number;
      // The lock lives to the end of this block, so emptying the buffers, changing the series and
      // registering them with the history merger happen under one lock.
      const CSeriesChangeLock change;
      if (seriesBuffers != nullptr) {
        // The buffers point at series objects, so they are emptied before the group change; Sync
        // matches them with the new series after the purge.
        seriesBuffers->ResetAll();
        seriesBuffers->DeleteAllLists();
      }
      chart.SetActiveGroup(number);
      chart.ActivateGroup(false);
      chart.PurgeSeries(historyMerger);
      if (seriesBuffers != nullptr) seriesBuffers->Sync();
      if (historyMerger != nullptr) chart.RegisterSeries(historyMerger, true);
      UpdateScales();
      if ((chart.Content & kContentTitle) != 0 && chart.Title.RefreshTitle != 0) {
        char name[kGroupNameHigh + 1] = {};
        // GetName counts from 0 while groups count from 1: group 3 reads name 2. If no name is
        // found, the title keeps its text.
        if (chart.Groups->GetName(number - 1, kGroupNameHigh, name))
          vi_cdeview::SetGroupTitle(&chart.Title, kGroupNameHigh, name);
      }
      chart.browseStamp = chart.TimeAxis.Start;
    }
    // While browsing, the held flag stays set after the change.
    if (chart.BrowseMode == 0) chart.FlagWord &= ~kFlagWindowHeld;
    chart.FlagWord &= ~(1u << 31);
  }
  if (auto* list = chart.ViewerSeries()) {
    // This also runs when the change was merely queued. The next read is due one smallest step of
    // the series list from now.
    list->UpdateStepRange();
    nextReadTime = StepTime() + ULONGLONG(list->GetMinStep());
  }
}

void CViewer::BrowseBackPage() {
  // In browse mode the viewer's own paging takes over; otherwise the chart moves its window, and a
  // repaint is requested if it reports a move. The other three browse methods choose the same way.
  if (chart.BrowseMode != 0) BrowsePageBack();
  else if (chart.BrowsePrevPage()) InvalidateView();
}

void CViewer::BrowseBackStep() {
  if (chart.BrowseMode != 0) {
    BrowseStepBack();
  } else if (chart.BrowsePrevStep()) {
    InvalidateView();
  }
}

void CViewer::BrowseForwardPage() {
  if (chart.BrowseMode != 0) BrowsePageForward();
  else if (chart.BrowseNextPage()) InvalidateView();
}

void CViewer::BrowseForwardStep() {
  if (chart.BrowseMode != 0) {
    BrowseStepForward();
  } else if (chart.BrowseNextStep()) {
    InvalidateView();
  }
}

void CViewer::MoveToNow() {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  const double now = StepJD();
  // The window is moved forwards, not back: if its end already lies at or after now, just the
  // browse stamp is renewed.
  if (now > axis.End.JulianDate) {
    axis.End.JulianDate = vchtool::JDCeilToStep(now, axis.ScrollStep);
    // The start is derived from the rounded end, so the window keeps its length of IntervalMs.
    axis.Start.JulianDate = JDPlusMs(axis.End.JulianDate, -axis.IntervalMs);
    axis.SetBegin(axis.Start.JulianDate);
    axis.ClearPhase();
  }
  chart.browseStamp = axis.Start;
}

void CViewer::MoveToNowAndRepaint() {
  MoveToNow();
  InvalidateView();
}

void CViewer::GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) {
  // The time cursor reacts to the left button in browse mode; other events leave it alone.
  if (event == nullptr || chart.BrowseMode == 0 || event->Button() != kLeftButton) return;
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if ((event->Kind & kPickMoveKinds) != 0) {
    w32::EnterCriticalSection(&CS);
    // Kept so that the cursor can go back if no values are found at the new time.
    const double old = timeCursor;
    const double span = axis.End.JulianDate - axis.Start.JulianDate;
    // The pick names divide the window evenly: an offset of a quarter of kCursorPickNames puts the
    // cursor a quarter of the way from start to end, and offset 0 puts it on the start.
    timeCursor = axis.Start.JulianDate + span / double(kCursorPickNames) * double(name - pickNameBase);
    if (reading.FindCursorValues()) {
      if (auto* values = dynamic_cast<vchart::CValuesWindow*>(chart.AuxWindow))
        values->Update(timeCursor < axis.Start.JulianDate || timeCursor > axis.End.JulianDate ? -1.0 : timeCursor);
      qk_def::CUTC stamp;
      stamp.JulianDate = timeCursor;
      if (seriesBuffers != nullptr) timeCursorX = seriesBuffers->TimeToX(stamp);
      // The compiled cursor belongs to the old position, so its list is dropped.
      DeleteDisplayList(timeCursorList);
    } else {
      timeCursor = old;
    }
    w32::LeaveCriticalSection(&CS);
    vgr::SetStockMouse(kCursorDragMouse);
    // The mouse-up registration is made once per drag, at its first event; later moves find
    // cursorDragging set.
    if (cursorDragging == 0) {
      cursorDragging = 1;
      if (qk_3d::PMouseUpManager != nullptr)
        qk_3d::PMouseUpManager->RegisterWaitingForMouseUp(this, name, depthA, depthB);
    }
    InvalidateView();
  } else if (event->Kind == kPickRelease && cursorDragging != 0) {
    cursorDragging = 0;
    vgr::SetStockMouse(vgr::smArrow);
    w32::EnterCriticalSection(&CS);
    w32::LeaveCriticalSection(&CS);
  }
}

void ApplyChartDescription(CViewer& v, CDataViewerChart* description) {
  // The function takes over the description: each path below either hands it to the queue or
  // finishes and deletes it, so callers must not use it afterwards.
  if (description == nullptr) return;
  CDataViewerChart& c = v.chart;
  if (c.RunState != kCommandIdle && v.requestQueue != nullptr) {
    vchart::CChart* object = description;
    v.requestQueue->PostObject(kRequestDescription, object, false);
    // A pointer still set after PostObject was not taken by the queue and has to be destroyed
    // here.
    if (object != nullptr) {
      object->Done();
      delete object;
    }
    return;
  }
  c.FlagWord |= kFlagWindowHeld;
  const CSeriesChangeLock change;
  description->CopyAllTo(c);
  description->Done();
  // From here on the settings are read from the viewer's chart, since the description is gone.
  delete description;
  if (v.seriesBuffers != nullptr) {
    v.seriesBuffers->ResetAll();
    v.seriesBuffers->DeleteAllLists();
  }
  c.ActivateGroup(true);
  c.PurgeSeries(v.historyMerger);
  if (v.seriesBuffers != nullptr) v.seriesBuffers->Sync();
  if (v.historyMerger != nullptr) c.RegisterSeries(v.historyMerger, true);
  constexpr char kBackground[] = "background_color";
  constexpr char kBlinkBackground[] = "background_blink_color";
  // The first argument is the highest index of the name: "background_color" has 16 letters, sizeof
  // gives 17 with the closing zero, and 15 is passed.
  v.InstrumentSetColor(sizeof kBackground - 2, kBackground, false, 0xFFFFFF);
  v.InstrumentSetColor(sizeof kBlinkBackground - 2, kBlinkBackground, true, 0xFFFFFF);
  if (v.seriesBuffers != nullptr) v.seriesBuffers->RefreshAxes();
  // Frame, limit plane and font lists were compiled for the old settings and are dropped before
  // the next drawing.
  v.DeleteFrameLists();
  v.DeleteLimitPlaneLists();
  for (DWORD i = 0; i < kFontCount; ++i) v.ReleaseFontLists(v.fontLists[i], i);
  // The chart is drawn smaller when axis labels are shown, which leaves them room beside and below
  // it.
  c.View3D.Scale[0] = (c.Content & kContentYAxis) != 0 ? 0.75f : 0.82f;
  c.View3D.Scale[1] = (c.Content & kContentXAxis) != 0 ? 0.72f : 0.76f;
  vchart::CTimeAxis& axis = c.TimeAxis;
  axis.CalcSteps();
  axis.Start.JulianDate = JDPlusMs(axis.End.JulianDate, -axis.IntervalMs);
  v.LayOutWindowUpToNow();
  v.UpdateScales();
  if ((c.Content & kContentTitle) != 0 && c.Title.RefreshTitle != 0 && c.Groups != nullptr && c.ActiveGroup > 0) {
    char name[kGroupNameHigh + 1] = {};
    if (c.Groups->GetName(c.ActiveGroup - 1, kGroupNameHigh, name))
      vi_cdeview::SetGroupTitle(&c.Title, kGroupNameHigh, name);
  }
  c.browseStamp = axis.Start;
  if (c.BrowseMode == 0) c.FlagWord &= ~kFlagWindowHeld;
  c.FlagWord &= ~(1u << 31);
  v.InvalidateView();
}

// The first test keeps the unsigned subtraction from wrapping for names below the base.
bool CViewer::GLIsValidName(DWORD name) { return name >= pickNameBase && name - pickNameBase < kCursorPickNames; }

glview::CMaterial* CViewer::FindMaterial(DWORD, char* name) {
  // The comparison is exact, including case. The result points at a member of the viewer, so the
  // caller must not delete it; an unknown name gives null.
  if (name == nullptr) return nullptr;
  struct TNamed {
    const char* name;
    glview::CMaterial* material;
  };
  const TNamed named[] = {{"low_limit", &lowLimitMaterial},   {"high_limit", &highLimitMaterial},
                          {"time_cursor", &timeCursorMaterial}, {"back_side", &backSideMaterial},
                          {"left_side", &leftSideMaterial},   {"bottom_side", &bottomSideMaterial}};
  for (const TNamed& n : named)
    if (std::strcmp(n.name, name) == 0) return n.material;
  return nullptr;
}

qk_3dm::CMaterialInfo* CViewer::GetMaterialInfo() {
  // A new object is made at each call and handed over to the caller.
  auto* info = new qk_3dm::CMaterialInfo;
  for (glview::CMaterial* m : {&highLimitMaterial, &lowLimitMaterial, &timeCursorMaterial, &backSideMaterial,
                               &leftSideMaterial, &bottomSideMaterial})
    info->AddMaterial(m);
  return info;
}

}  // namespace vi_deview3d
