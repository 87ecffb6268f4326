// The 3D data viewer instrument's class and life cycle (vi_deview3d/viewer.h):
// construction with its materials, the edit-time placement, Initialize,
// Run, the kernel's activations, blinking, Stop, Finalize and Done; the
// history values stored into the buffers; the run data reset and the
// chart resources; the display-list deletions.
#include "vi_deview3d/viewer.h"

#include "qk_3d/render.h"

#include <cstring>

#include "dbgcon/dbgcon.h"
#include "glview/glcolor.h"
#include "qk_3d/managers.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_vinst/methods.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "vchart/defaults.h"
#include "vchart/groups.h"
#include "vchtool/debug.h"
#include "vi_cdeview/arguments.h"
#include "views/vview.h"

namespace vi_deview3d {

namespace {

// Carries a 3D chart instrument through its life, from construction and edit-time layout through a
// run to its end. Starting a run links and starts the chart and reloads the series buffers; while
// it runs, a history merger collects values, which are turned into 3D samples and put into those
// buffers. Each activation compares the step time with the chart's time and posts commands to read
// new data or just follow the time. The render thread reads the chart, the buffers and the
// background colour too, so the run's start and end, arriving history values and colour changes
// take a lock. Resources made for a run are released when it stops, and the last cleanup tolerates
// that they are already gone.
constexpr DWORD kBackgroundContext = 15;
constexpr DWORD kEventErrorHigh = 255;
constexpr DWORD kSignatureHigh = 255;
constexpr DWORD kGroupNameHigh = 255;
// The material option bits every material of the viewer gets.
constexpr std::uint32_t kMaterialOptions =
    (1u << 6) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 20);

// Ambient, diffuse, specular and emissive of each material.
constexpr float kSeriesColours[4][4] = {{0.01f, 0.01f, 0.01f, 1}, {0.85f, 0.85f, 0.85f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
constexpr float kLowLimitColours[4][4] = {{0.1f, 0.3f, 0.5f, 0.2f}, {0, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
constexpr float kHighLimitColours[4][4] = {{0.5f, 0.3f, 0.1f, 0.2f}, {0.5f, 0.5f, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
constexpr float kCursorColours[4][4] = {{0.9f, 0.1f, 0.1f, 0.2f}, {0.9f, 0.1f, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
constexpr float kWallColours[4][4] = {{1, 1, 1, 0.2f}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
// The order must match the rows of the colour tables, because InitMaterial sets row i as component
// kComponents[i].
constexpr std::uint32_t kComponents[4] = {glview::kComponentAmbient, glview::kComponentDiffuse,
                                          glview::kComponentSpecular, glview::kComponentEmissive};
constexpr vgr::TColor kPreviewColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};

}  // namespace

CViewer::CViewer() {
  SystemMethods = kSystemMethods;
  SystemEvents = kSystemEvents;
  DefaultSpace = Space = glview::TVertex{kSpaceX, kSpaceY, kSpaceZ};
  for (int i = 0; i < 3; ++i) chart.View3D.Box[i] = kBoxShare * (&Space.x)[i];
  SetBackground(chart.Options.BackgroundColor);
  Options |= view::ofOwnerInPlace;
  InstrumentOptions |= qk_vinst::ioSequencer;
  // Inside a 3D panel the chart draws in the panel's scene.
  JoinsContainerScene = true;
  if (qk_main::PBackground != nullptr) {
    if (vgr::TGContext* source = qk_main::PBackground->GetPGContext(kBackgroundContext)) {
      // The instrument gets its own copy of the background's context, and the copied flags are
      // replaced altogether by gcOwned.
      PGContext = new vgr::TGContext(*source);
      PGContext->Flags = vgr::gcOwned;
    }
  }
  // Also creates the series buffers and links the chart to this instrument.
  ResetRunData(true);
  textDepth = kDefaultTextDepth;
  for (int i = 0; i < 3; ++i) previewSeries[i].color = kPreviewColours[i];
  Set3DState(qk_3d::s3SolvesMouseClicks);
  Set3DState(qk_3d::s3AllowsMaterials);
  Set3DState(qk_3d::s3DataViewer);
  InitMaterial(seriesMaterial, "", kSeriesColours);
  InitMaterial(highLimitMaterial, "high_limit", kHighLimitColours);
  InitMaterial(lowLimitMaterial, "low_limit", kLowLimitColours);
  InitMaterial(timeCursorMaterial, "time_cursor", kCursorColours);
  InitMaterial(backSideMaterial, "back_side", kWallColours);
  InitMaterial(leftSideMaterial, "left_side", kWallColours);
  InitMaterial(bottomSideMaterial, "bottom_side", kWallColours);
  deferredHandler.owner = this;
}

// After Done the samples, buffers and merger are already null, and deleting null does nothing.
// What is freed here is what remains when an instrument is destroyed without having gone through
// Done, Stop or Finalize.
CViewer::~CViewer() {
  for (TPreviewSeries& p : previewSeries) {
    delete[] p.samples;
    p.samples = nullptr;
  }
  delete seriesBuffers;
  seriesBuffers = nullptr;
  delete[] silhouetteCounts;
  delete requestQueue;
  delete historyMerger;
}

void CViewer::InitMaterial(glview::CMaterial& material, const char* name, const float (&colours)[4][4]) {
  material.DisposeData(0);
  // The name's length is passed as the index of its last character: "low_limit" has 9 characters
  // and gives 8, while an empty name gives 0 instead of wrapping below zero.
  material.SetName(DWORD(std::strlen(name)) - (name[0] != 0 ? 1 : 0), name);
  for (int i = 0; i < 4; ++i) {
    glview::T4GLfloat c;
    for (int k = 0; k < 4; ++k) c[k] = colours[i][k];
    material.SetMaterialComponent(kComponents[i], c);
  }
  material.Shininess = 0;
  // The options are added, so bits the material already has are kept.
  material.MaterialWord |= kMaterialOptions;
}

// Takes the 3D lock if it has been set up, and does nothing otherwise. The answer is kept in
// held_, so the destructor leaves the lock exactly when this constructor entered it, even if the
// lock appears in between.
CSeriesChangeLock::CSeriesChangeLock() : held_(qk_3d::SelectCS.impl != nullptr) {
  if (held_) qk_3d::EnterSelectCS();
}

CSeriesChangeLock::~CSeriesChangeLock() {
  if (held_) qk_3d::LeaveSelectCS();
}

void CViewer::SetBackground(vgr::TColor color) {
  float r = 0, g = 0, b = 0;
  // Converted before the lock is taken, which is then held for the assignment alone.
  glview::ColorToRGB(color, &r, &g, &b);
  // The render thread reads the colour under the instrument's lock, which
  // exists from InitInstrument on.
  const bool locked = CS.impl != nullptr;
  if (locked) w32::EnterCriticalSection(&CS);
  BackgroundColor = glview::TRGB{r, g, b};
  if (locked) w32::LeaveCriticalSection(&CS);
}

void CViewer::Done() {
  PrepareForDone();
  ReleaseDialogChart();
  if (errorBox != nullptr) {
    errorBox->Done();
    delete errorBox;
    errorBox = nullptr;
  }
  for (glview::CMaterial* m : {&lowLimitMaterial, &highLimitMaterial, &timeCursorMaterial, &backSideMaterial,
                               &leftSideMaterial, &bottomSideMaterial})
    m->DisposeData(0);
  for (TPreviewSeries& p : previewSeries) {
    delete[] p.samples;
    p.samples = nullptr;
  }
  ReleaseChartResources();
  // Stop normally ends the merger; this covers an instrument that is done without being stopped.
  if (historyMerger != nullptr) {
    historyMerger->Done();
    delete historyMerger;
    historyMerger = nullptr;
  }
  // The peer window goes while the handler still has its owner; only then is the link cut.
  deferredHandler.DeletePeerWindow();
  deferredHandler.owner = nullptr;
  // The buffer list is attached to the chart, so it has been released above before the chart ends.
  chart.Done();
  qk_3d::C3DInstrument::Done();
}

// Called right after the chart's lists are reset or the chart is stopped, so that the buffer list
// does not keep series the chart has given up.
void CViewer::ForgetFreedSeries() {
  if (seriesBuffers != nullptr) seriesBuffers->Rebuild();
}

void CViewer::InitInstrument() {
  chart.ResetLists();
  ForgetFreedSeries();
  qk_3d::C3DInstrument::InitInstrument();
  chart.Engine = PCompiler;
  chart.Instrument = this;
  const view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  NewRect(rect);
  // An existing buffer list survives this call; the event ids, time step and cursor state start
  // afresh.
  ResetRunData(true);
  char err[kEventErrorHigh + 1] = {};
  ArrangeChart(rect, kEventErrorHigh, err);
}

// Returns the run data to its start. With flag set the event ids are forgotten too, and no event
// procedure is called until Initialize has looked them up again.
void CViewer::ResetRunData(bool flag) {
  if (flag) {
    onBlinkId = kNoMethod;
    onGroupChangedId = kNoMethod;
  }
  timeStep = 0;
  if (chart.Instrument != nullptr) chart.FreeExpressions();
  CreateSeriesBuffers();
  // One block of pick names an instance: a new block at every reset would
  // leak the names of every earlier run.
  if (!pickNamesTaken_ && qk_3d::PNamesManager != nullptr) {
    pickNameBase = qk_3d::PNamesManager->GetNames(kCursorPickNames);
    pickNamesTaken_ = true;
  }
  cursorDragging = 0;
  silhouetteShapeVertices = 0;
}

// Can be called repeatedly: the links and the time axis are set anew each time, but the list is
// created only when there is none.
void CViewer::CreateSeriesBuffers() {
  chart.Owner = this;
  chart.Instrument = this;
  chart.TimeAxis.SetToNow(kTimeAxisCells);
  if (seriesBuffers == nullptr) {
    seriesBuffers = new CSeriesBufferList;
    seriesBuffers->Attach(&chart);
    seriesBuffers->viewer = this;
  }
}

void CViewer::ReleaseChartResources() {
  chart.ReleaseAxisViews();
  chart.TimeAxis.FreeCells();
  if (seriesBuffers != nullptr) {
    seriesBuffers->Clear();
    delete seriesBuffers;
    // The null lets CreateSeriesBuffers make a new list and keeps the destructor from deleting
    // this one again.
    seriesBuffers = nullptr;
  }
}

void CViewer::SetVisible(bool on) {
  qk_vinst::CInstrument::SetVisible(on);
  // The auxiliary window follows the instrument's visibility only in browse mode and only when the
  // chart shows values.
  if (chart.BrowseMode != 0 && (chart.Content & kContentValues) != 0 && chart.AuxWindow != nullptr) {
    if (on) chart.AuxWindow->Show();
    else chart.AuxWindow->Hide();
  }
}

void CViewer::NewRect(const view::TRect& rect) {
  // The buffers' display lists go before the new rectangle is taken, so that no shape built for
  // the old one is drawn again.
  if (seriesBuffers != nullptr) seriesBuffers->DeleteAllLists();
  qk_3d::C3DInstrument::NewRect(rect);
}

bool CViewer::ArrangeChart(const view::TRect& rect, DWORD, char*) {
  chart.TimeAxis.Layout(kTimeAxisCells);
  NewRect(rect);
  DWORD step = 0, offset = 0;
  // Without an effective time step timeStep is 0, while the axis keeps its former ScrollStep.
  if (GetEffectiveTimeStep(step, offset)) {
    timeStep = step;
    chart.TimeAxis.ScrollStep = std::int64_t(step);
  } else {
    timeStep = 0;
  }
  layoutReady = 1;
  return true;
}

// Uses the compiler's step time, which stays the same throughout a step, and falls back to the
// clock when there is no compiler or its time is not positive.
double CViewer::StepJD() const {
  return PCompiler != nullptr && PCompiler->StepJD > 0 ? PCompiler->StepJD : qk_def::GetCurrentJD();
}

// The cast drops the fraction, so half a day counts as half of kMsPerDay. nextReadTime is kept on
// the same scale.
ULONGLONG CViewer::StepTime() const { return ULONGLONG(StepJD() * kMsPerDay); }

// Looks up an event procedure by its signature, which must not be empty, since the index of its
// last character is passed. Ids below kProcedureMethodBase and the library's own no-method value
// both become kNoMethod, the one value the callers test.
DWORD CViewer::EventId(const char* signature) {
  char declared[kSignatureHigh + 1] = {};
  const DWORD id = GetIdOfName(DWORD(std::strlen(signature)) - 1, signature, false, kSignatureHigh, declared);
  // Only the application's own procedures of the instrument are events.
  return id >= qk_vinst::kProcedureMethodBase && id != qk_vinst::kNoMethod ? id : kNoMethod;
}

void CViewer::ReportEventFailure(const char* text) {
  qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text), text);
}

bool CViewer::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  onBlinkId = EventId(kOnBlink);
  onGroupChangedId = EventId(kOnGroupChanged);
  {
    // The run's start sets what the render thread's frames read (the
    // connection state, the chart and its current time, the buffers, the
    // title, the preview rows), and the frames are drawn under the 3D
    // lock: so is the start.
    const CSeriesChangeLock change;
    dbConnectionLost = 0;
    delete[] silhouetteCounts;
    silhouetteCounts = nullptr;
    // Each run gets an empty queue; Stop deletes it, and one left from before is dropped here.
    delete requestQueue;
    requestQueue = new vi_dlg::CRequestQueue;
    // The links are renewed before chart.Start, and the buffers reload only after it, from the
    // started chart.
    chart.Engine = PCompiler;
    chart.Instrument = this;
    chart.Owner = this;
    chart.AddGroupElementsToMaskList();
    chart.Start();
    if (seriesBuffers != nullptr) seriesBuffers->Reload();
    chart.UpdateGapTimes();
    UpdateScales();
    if ((chart.Content & kContentTitle) != 0 && chart.Title.RefreshTitle != 0 && chart.Groups != nullptr) {
      char name[kGroupNameHigh + 1] = {};
      // ActiveGroup counts from 1 and 0 means no group, whereas GetName counts from 0: active
      // group 3 asks for name 2.
      if (chart.ActiveGroup > 0 && chart.Groups->GetName(chart.ActiveGroup - 1, kGroupNameHigh, name))
        vi_cdeview::SetGroupTitle(&chart.Title, kGroupNameHigh, name);
    }
    for (TPreviewSeries& p : previewSeries) {
      DeleteDisplayList(p.list);
      delete[] p.samples;
      p.samples = nullptr;
    }
  }
  // The pick names of the time cursor were taken when the instrument was
  // made; every run uses that block.
  if (!pickNamesTaken_ && qk_3d::PNamesManager != nullptr) {
    pickNameBase = qk_3d::PNamesManager->GetNames(kCursorPickNames);
    pickNamesTaken_ = true;
  }
  // The base class is initialised after the lock has been left, with the chart already started.
  const bool result = qk_3d::C3DInstrument::Initialize(state, errHigh, errBuf);
  cursorDragging = 0;
  vchtool::DebugMsgJD("START APPLICATION: ", qk_def::GetCurrentJD());
  return result;
}

// Sets up what lives only while the application runs: the history merger and the handler's peer
// window. Stop takes both down.
void CViewer::Run() {
  deferredCommand = kNoCommand;
  historyMerger = new qk_data::CHistoricalValueMerger;
  historyMerger->Init(this, qk_data::hvkValues);
  chart.RegisterSeries(historyMerger, true);
  const std::int64_t step = chart.ViewerSeries() != nullptr ? chart.ViewerSeries()->GetMinStep() : 0;
  // The first regular read falls due one smallest series step after the start; without series the
  // step is 0 and it is due at once.
  nextReadTime = StepTime() + ULONGLONG(step);
  qk_vinst::CInstrument::Run();
  deferredHandler.waiting = 0;
  deferredHandler.CreatePeerWindow();
}

// Ends what Run created and also the request queue made in Initialize. The pointers are nulled
// because Done and the destructor test or delete them again.
void CViewer::Stop(bool failure) {
  qk_vinst::CInstrument::Stop(failure);
  delete requestQueue;
  requestQueue = nullptr;
  if (historyMerger != nullptr) {
    historyMerger->Done();
    delete historyMerger;
    historyMerger = nullptr;
  }
  deferredHandler.DeletePeerWindow();
  deferredHandler.waiting = 0;
}

void CViewer::Finalize(bool failure) {
  vchtool::DebugMsgJD("STOP APPLICATION: ", qk_def::GetCurrentJD());
  BrowseLayout(false);
  // The base class finishes outside the lock, which is then taken just for the chart's end.
  qk_3d::C3DInstrument::Finalize(failure);
  {
    // A frame still drawing reads the axes and series that end here.
    const CSeriesChangeLock change;
    chart.Stop();
    ForgetFreedSeries();
  }
  chart.RunState = kCommandIdle;
  delete[] silhouetteCounts;
  silhouetteCounts = nullptr;
  dbConnectionLost = 0;
}

void CViewer::Prepare(DWORD) {
  chart.MarkForRun(*this);
  StateFlags |= qk_vinst::sfPrepared;
}

// Called on each activation. New data are requested only when the step time has moved, whereas the
// blink condition is evaluated every time except while printing. Commands are posted, not carried
// out here.
void CViewer::Action(DWORD reasons) {
  qk_vinst::CInstrument::Action(reasons);
  // A printed copy draws what it holds.
  if ((State & view::sfPrinting) != 0) return;
  const double jd = StepJD();
  const ULONGLONG now = StepTime();
  if (jd != chart.CurrentTime) {
    chart.CurrentTime = jd;
    const std::int64_t step = chart.ViewerSeries() != nullptr ? chart.ViewerSeries()->GetMinStep() : 0;
    // With bit 0 set, reads are spaced by the smallest series step. For a step of 1000, a read at
    // 5000 sets nextReadTime to 6000; an activation at 5400 only follows the time, unless ViewMode
    // is 1, and one at 6100 reads and moves the limit to 7100. Activations without the bit read at
    // once.
    if ((reasons & 1) != 0) {
      if (now >= nextReadTime) {
        // Counted from now and not from the missed limit, so a late activation does not bring a
        // burst of reads to catch up.
        nextReadTime = now + ULONGLONG(step);
        PostCommand(this, kCommandEvent, cmUpdate);
      } else if (chart.ViewMode != 1) {
        PostCommand(this, kCommandEvent, cmFollowTime);
      }
    } else {
      nextReadTime = now + ULONGLONG(step);
      PostCommand(this, kCommandEvent, cmUpdate);
    }
  }
  if (chart.BlinkCondition != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(chart.BlinkCondition, qk_def::vtBoolean, v);
    // A result of any type other than boolean counts as false.
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    if (on) {
      RegisterBlinking(chart.BlinkRate);
    } else {
      ForgetBlinking();
      // Blinking may have ended in its lit phase, so the normal colour is put back.
      SetBackground(chart.Options.BackgroundColor);
    }
  }
}

void CViewer::Blink(bool on) {
  qk_vinst::CInstrument::Blink(on);
  SetBackground(on ? chart.Options.BlinkColor : chart.Options.BackgroundColor);
  if (onBlinkId != kNoMethod) {
    qk_def::TValue a[1];
    qk_def::InitValue(&a[0]);
    qk_def::SetValueBoolean(&a[0], on ? 1 : 0);
    qk_def::TValue result{};
    qk_def::InitValue(&result);
    char text[kEventErrorHigh + 1] = {};
    // A failing procedure is reported and nothing more: the colour has already changed, and the
    // values below are still released.
    if (!Invoke(onBlinkId, a, result, kEventErrorHigh, text)) ReportEventFailure(text);
    qk_def::DoneValue(&result);
    qk_def::DoneValue(&a[0]);
  }
  InvalidateView();
}

// Tells the application that group number is about to become active and lets it answer with
// another through the same argument. Nothing is called when that group is active already or no
// procedure exists.
void CViewer::FireOnGroupChanged(DWORD& number) {
  if (onGroupChangedId == kNoMethod || number == chart.ActiveGroup) return;
  qk_def::TValue a[1];
  qk_def::InitValue(&a[0]);
  qk_def::SetValueCard32(&a[0], number);
  qk_def::TValue result{};
  qk_def::InitValue(&result);
  char text[kEventErrorHigh + 1] = {};
  if (!Invoke(onGroupChangedId, a, result, kEventErrorHigh, text)) {
    ReportEventFailure(text);
  } else {
    const DWORD answered = qk_expr::ValueToCard32(a[0]);
    const DWORD groups = chart.Groups != nullptr ? DWORD(chart.Groups->count) : 0;
    // An answer counts only if such a group exists. With 5 groups and number 3, an answer of 2
    // gives 2, while 0 or 9 leaves 3; without a group list no answer is accepted.
    if (answered >= 1 && answered <= groups) number = answered;
  }
  qk_def::DoneValue(&result);
  qk_def::DoneValue(&a[0]);
}

// Turns one history value into a sample of the series it belongs to. Values that are not numeric,
// or whose series or buffer is not found, are skipped, and true is returned all the same.
bool CViewer::StoreHistoryValue(bool asLeadIn, const qk_data::CMergerValueInfo& info) {
  if (!qk_def::IsNumericValue(info.Value) || seriesBuffers == nullptr) return true;
  auto* list = chart.ViewerSeries();
  vi_deviewdl::CViewerSeries* series = nullptr;
  if (list == nullptr || !list->FindByElement(info.PDataElement, info.Index, series) || series->sampleBuffer == nullptr)
    return true;
  // The cast is unchecked: the sampleBuffer of a viewer series has to be a CSeriesBuffer.
  auto* buffer = static_cast<CSeriesBuffer*>(series->sampleBuffer);
  // A history answer may arrive outside the commands that hold the lock.
  const CSeriesChangeLock change;
  if (!asLeadIn) chart.browseStamp = info.UTC;
  TSample3D sample;
  sample.time = info.UTC;
  sample.value = qk_expr::ValueToLongReal(info.Value);
  // A single value is its own minimum and maximum.
  sample.minimum = sample.maximum = sample.value;
  // The position is worked out once, on storing, with the scales valid at that moment.
  sample.x = seriesBuffers->TimeToX(info.UTC);
  sample.y = seriesBuffers->ValueToY(buffer->axis, sample.value);
  // A buffer has one lead-in, kept apart from its samples, so a later lead-in replaces the earlier
  // one.
  if (asLeadIn) buffer->leadIn = sample;
  else buffer->Append(sample);
  return true;
}

// Finds the latest lead-in strictly before jd over all series. With lead-ins at 10, 20 and 30, jd
// 30 gives 20, while jd 10 gives false and a time of 0.
bool CViewer::GetLeadInTimeBefore(double jd, double& time) {
  time = 0;
  bool found = false;
  auto* list = chart.ViewerSeries();
  if (list == nullptr) return false;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    const auto* buffer = static_cast<const CSeriesBuffer*>(vi_deviewdl::ViewerSeriesOf(e)->sampleBuffer);
    // A y of kNoLeadIn marks a buffer that has no lead-in yet.
    if (buffer == nullptr || buffer->leadIn.y == kNoLeadIn) continue;
    const double t = buffer->leadIn.time.JulianDate;
    if (t < jd && (!found || t > time)) {
      time = t;
      found = true;
    }
  }
  return found;
}

// Zero stands for no list, so OpenGL is not called for it and a second call does nothing. The
// number is cleared even if OpenGL does not know the list, so a stale one is never drawn.
void CViewer::DeleteDisplayList(std::uint32_t& list) {
  if (list != 0 && glIsList(list)) glDeleteLists(list, 1);
  list = 0;
}

void CViewer::DeleteFrameLists() {
  for (std::uint32_t* l : {&valueGridList, &timeGridList, &lowLimitLineList, &highLimitLineList, &backWallList,
                           &leftWallList, &bottomWallList})
    DeleteDisplayList(*l);
}

// Kept apart from the frame lists so that the planes can be dropped without rebuilding walls and
// grids.
void CViewer::DeleteLimitPlaneLists() {
  DeleteDisplayList(lowLimitPlaneList);
  DeleteDisplayList(highLimitPlaneList);
}

// Releases what lives in the OpenGL context: textures and display lists. Material data and preview
// samples stay, unlike in Done, and the base class frees its own part last.
void CViewer::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m : {&lowLimitMaterial, &highLimitMaterial, &timeCursorMaterial, &backSideMaterial,
                               &leftSideMaterial, &bottomSideMaterial})
    m->DoneGLTexture(0);
  DeleteFrameLists();
  DeleteLimitPlaneLists();
  DeleteDisplayList(timeCursorList);
  for (DWORD i = 0; i < kFontCount; ++i) ReleaseFontLists(fontLists[i], i);
  for (TPreviewSeries& p : previewSeries) DeleteDisplayList(p.list);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

}  // namespace vi_deview3d
