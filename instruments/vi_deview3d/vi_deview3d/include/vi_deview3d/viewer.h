// The 3D data viewer instrument (class gl_data_viewer): the history of the
// data elements of the active data group drawn as a 3D chart in a box (one
// row of shapes per series, walls, grids, limit planes and a time cursor).
// It follows live data while the application runs and lets the operator
// browse older history page by page.
//
// The data path: the section's data groups name elements (ReadSelf checks
// and binds them); the chart model makes its series from the active group;
// seriesBuffers keeps one sample buffer per series; at Run every bound
// series is registered with historyMerger, whose values come back through
// StoreHistoryValue into the buffers; the drawing reads only the buffers.
//
// Commands: the viewer's command events (kind 8192) go at once before Run
// and after Stop; between them the commands of the deferral table wait for
// the idle GUI thread and come back through deferredHandler's window.
//
// The source files of the class, one an area: viewer.cpp (construction,
// life cycle, activations, history values), deferred.cpp (PostCommand and
// the handler), section.cpp (ReadSelf), library.cpp (the exports' table
// and the module start); frame.cpp, series_geometry.cpp, preview.cpp,
// fonts.cpp, render.cpp and shadows.cpp (the drawing); picking.cpp,
// history.cpp, browse.cpp, properties.cpp, procedures.cpp, paths.cpp,
// commands.cpp and settings.cpp (the run-time operations).
//
// Ownership: the viewer owns its chart model, merger, buffer list, request
// queue, silhouette counts, preview samples and error box; it borrows its
// compiler and the glyph metrics of its outline fonts (the display-list
// manager's, valid while the viewer holds the font's set). Threads: the GUI thread, except the GL
// operations (GLRender, GLFreeRCResources, GLBuildSilhouetteData and the
// display-list deletions), which the 3D support runs on its render thread
// in the rendering context the lists were built in. Errors: event
// procedures that fail are reported as run-time errors under the
// instrument's name; history values that fit no series are dropped.
#pragma once

#include <cstdint>

#include "glview/material.h"
#include "qk/types.h"
#include "qk_3d/instrument.h"
#include "qk_data/merger.h"
#include "vi_deview3d/buffers.h"
#include "vi_deview3d/commands.h"
#include "vi_deview3d/reading.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/describe.h"
#include "vi_dlg/requests.h"
#include "views/view.h"

namespace vi_deview3d {

using qk::BYTE;
using qk::ULONGLONG;

inline constexpr char kClassName[] = "gl_data_viewer";
inline constexpr DWORD kNoMethod = 0xFFFFFFFF;
// Milliseconds in a day (Julian dates count days).
inline constexpr double kMsPerDay = 86400000.0;
// The base sets the constructor fills in.
inline constexpr DWORD kSystemMethods = 0x3B8D;
inline constexpr DWORD kSystemEvents = 0x000FF807;
// The 3D space of the chart and the share of it the box takes.
inline constexpr float kSpaceX = 120.0f;
inline constexpr float kSpaceY = 60.0f;
inline constexpr float kSpaceZ = 100.0f;
inline constexpr float kBoxShare = 0.994f;
// The place a new instrument gets in the environment.
inline constexpr INT kDefaultWidth = 320;
inline constexpr INT kDefaultHeight = 200;
// The width in cells the time axis is laid out for.
inline constexpr INT kTimeAxisCells = 200;
// The pick names of the time cursor.
inline constexpr DWORD kCursorPickNames = 1024;
// The glyphs of a font's display lists (characters 32 to 255).
inline constexpr DWORD kFirstGlyph = 32;
inline constexpr DWORD kGlyphCount = 224;
// The chart's three fonts: title line 1, title line 2, the chart font.
inline constexpr DWORD kFontTitle1 = 0;
inline constexpr DWORD kFontTitle2 = 1;
inline constexpr DWORD kFontChart = 2;
inline constexpr DWORD kFontCount = 3;
// The default extrusion depth of outline-font labels.
inline constexpr double kDefaultTextDepth = 2.0;
// Pending database reads (pendingRead).
inline constexpr DWORD kPendingNone = 0;
inline constexpr DWORD kPendingValue = 2;
inline constexpr DWORD kPendingRange = 3;
// The chart types of the 3D form.
inline constexpr DWORD kChartLine = 0;
inline constexpr DWORD kChartLine3D = 1;
inline constexpr DWORD kChartBlock = 2;
inline constexpr DWORD kChartCylinder = 3;
inline constexpr DWORD kChartCone = 4;
// Content members of the 3D form.
inline constexpr DWORD kContentTitle = 1u << 0;
inline constexpr DWORD kContentXAxis = 1u << 1;
inline constexpr DWORD kContentYAxis = 1u << 2;
inline constexpr DWORD kContentValues = 1u << 3;
inline constexpr DWORD kContentGrid = 1u << 4;
inline constexpr DWORD kContentLimits = 1u << 5;
inline constexpr DWORD kContentBackSide = 1u << 6;
inline constexpr DWORD kContentLeftSide = 1u << 7;
inline constexpr DWORD kContentBottomSide = 1u << 8;
// The levels of the viewer's property tree: the family's (no table,
// legend or Y-axes level), the grid colour's and, above kLevel3DBase, the
// 3D base's own.
using namespace vi_dlg::levels;
inline constexpr DWORD kLevelGridColor = 51;
inline constexpr DWORD kLevel3DBase = 4096;

// What a look dialog's apply must give back of the time window: taken
// before the dialog's result changes the chart, restored after it.
struct TWindowSnapshot {
  BYTE browseMode = 0;
  qk_def::CUTC windowStart;
  qk_def::CUTC windowEnd;
  qk_def::CUTC firstValueTime;
  qk_def::CUTC lastValueTime;
  std::int64_t intervalMs = 0;
  double intervalSeconds = 0;
  INT gridCount = 0;
  double timeCursor = 0;
};

class CViewer;

// The handler whose window brings the deferred commands back. Its window
// exists from the viewer's Run to its Stop. Besides the owner it keeps
// which of the activation's two commands (1222, 1223) already waits for
// the idle GUI, so that a burst of activations registers one wait each.
class CDeferredCommandHandler : public view::CEventHandler {
 public:
  CViewer* owner = nullptr;
  // The activation commands waiting: bit 0 1222, bit 1 1223.
  DWORD waiting = 0;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
};

// One of the three series drawn in design mode instead of real data.
struct TPreviewSeries {
  std::uint32_t list = 0;
  vgr::TColor color = 0;
  TSample3D* samples = nullptr;
};

// The extent of one outline glyph, in glyph units.
struct TGlyphMetrics {
  float blackBoxX = 0;
  float blackBoxY = 0;
  float originX = 0;
  float originY = 0;
  float cellIncX = 0;
  float cellIncY = 0;
};

class CViewer : public qk_3d::C3DInstrument {
 public:
  CViewer();
  ~CViewer() override;

  // --- Fields, in order --------------------------------------------------------------
  CDeferredCommandHandler deferredHandler;
  CDataViewerChart chart;
  DWORD timeStep = 0;
  ULONGLONG nextReadTime = 0;
  BYTE dbConnectionLost = 0;
  BYTE layoutReady = 0;
  qk_data::CHistoricalValueMerger* historyMerger = nullptr;
  CSeriesBufferList* seriesBuffers = nullptr;
  // The series count, the total, then the shapes of each series.
  DWORD* silhouetteCounts = nullptr;
  DWORD silhouetteShapeVertices = 0;
  // The paging fields.
  DWORD pageState = 0;
  DWORD browseSetup = 0;
  DWORD deferredCommand = kNoCommand;
  DWORD pendingRead = kPendingNone;
  vlist::CListElem* elementCursor = nullptr;
  float timeCursorX = 0;
  double timeCursor = 0;
  // The further paging fields: cursor sample index, browse time, browse flag.
  INT cursorSampleIndex = 0;
  double browseTime = 0;
  DWORD browseFlag = 0;
  float previewBaseline = 0;
  TPreviewSeries previewSeries[3];
  DWORD browseWord = 0;
  vi_dlg::CRequestQueue* requestQueue = nullptr;
  DWORD notifyWord = 0;
  view::CView* errorBox = nullptr;
  DWORD pickNameBase = 0;
  BYTE cursorDragging = 0;
  float timeGridStepWidth = 0;
  std::uint32_t valueGridList = 0;
  std::uint32_t timeGridList = 0;
  std::uint32_t lowLimitLineList = 0;
  std::uint32_t highLimitLineList = 0;
  DWORD fontListsBuilt = 0;
  std::uint32_t fontLists[kFontCount] = {};
  std::uint32_t timeCursorList = 0;
  std::uint32_t lowLimitPlaneList = 0;
  std::uint32_t highLimitPlaneList = 0;
  std::uint32_t backWallList = 0;
  std::uint32_t leftWallList = 0;
  std::uint32_t bottomWallList = 0;
  double textDepth = kDefaultTextDepth;
  TGlyphMetrics* glyphMetrics[kFontCount] = {};
  glview::CMaterial seriesMaterial;
  glview::CMaterial lowLimitMaterial;
  glview::CMaterial highLimitMaterial;
  glview::CMaterial timeCursorMaterial;
  glview::CMaterial backSideMaterial;
  glview::CMaterial leftSideMaterial;
  glview::CMaterial bottomSideMaterial;
  DWORD onBlinkId = kNoMethod;
  DWORD onGroupChangedId = kNoMethod;
  // The fonts whose failed bitmap build is logged (bit i: font index i),
  // until the build succeeds or the font is released.
  DWORD fontErrorsLogged = 0;
  // The reading record and the steps of the history reading (history.cpp).
  CHistoryReading reading{this};
  // The copy of the chart model a look dialog edits, from the dialog's
  // start to its apply or cancel (owned; nil while no dialog result waits).
  CDataViewerChart* dialogChart = nullptr;

  // --- Own virtual operations, in order -----------------------------------------------
  // A history value of the merger as a sample (or the lead-in sample) of
  // its series; a value that is not numeric or fits no buffered series is
  // dropped. True.
  virtual bool StoreHistoryValue(bool asLeadIn, const qk_data::CMergerValueInfo& info);
  // The latest lead-in time before jd over all buffers (time 0, false
  // when none holds one).
  virtual bool GetLeadInTimeBefore(double jd, double& time);
  // The time axis laid out, the view placed, the time step taken.
  virtual bool ArrangeChart(const view::TRect& rect, DWORD errHigh, char* errBuf);
  // Fonts (fonts.cpp).
  virtual void BuildOutlineFonts();
  virtual void BuildBitmapFonts();
  virtual void ReleaseFontLists(std::uint32_t& listBase, DWORD fontIndex);
  // The frame and the series (frame.cpp, series_geometry.cpp, preview.cpp).
  virtual void DrawFrame(DWORD options);
  virtual void DrawLimitPlanes(DWORD options);
  virtual void DrawTimeCursor(DWORD options);
  virtual void DrawSeries(DWORD options);
  // Texts and labels (fonts.cpp, render.cpp).
  virtual void MeasureText(const TGlyphMetrics* metrics, float& width, float& height, DWORD high,
                           const char* text);
  virtual void DrawText(std::uint32_t listBase, DWORD high, const char* text);
  virtual void DrawTimeLabels(DWORD mode);
  virtual void DrawValueLabels(DWORD mode);
  virtual void DrawTitle(DWORD mode);
  virtual void DrawConnectionLost(DWORD mode);
  // The 1024 pick slices of the time window, slice i under the name
  // pickNameBase + i (render.cpp).
  void DrawPickSlices(DWORD mode);
  // Viewer operations (picking.cpp).
  virtual void ResetRunData(bool flag);
  virtual void UpdateScales();
  virtual void NextGroup();
  virtual void PreviousGroup();
  virtual void SelectGroup(DWORD number, bool storeCurrent);
  virtual void BrowseBackPage();
  virtual void BrowseBackStep();
  virtual void BrowseForwardPage();
  virtual void BrowseForwardStep();
  virtual void MoveToNow();
  virtual void MoveToNowAndRepaint();
  // History paging (history.cpp).
  virtual void ReadPage(qk_data::CMergerValueInfo& record);
  virtual void GetNextValue(qk_data::CMergerValueInfo& record);
  virtual void GetPrevValue(qk_data::CMergerValueInfo& record);
  virtual void ReadPageInit(qk_def::CUTC time, DWORD kind, DWORD direction, DWORD reserved);
  // Browse navigation (browse.cpp).
  virtual void BrowseStepForward();
  virtual void BrowsePageForward();
  virtual void BrowseStepBack();
  virtual void BrowsePageBack();
  virtual void BrowseToFirst();
  virtual void BrowseToLast();
  virtual void BrowseToEnd();

  // --- Overridden operations of the bases ------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;        // commands.cpp
  void SetVisible(bool on) override;
  void SetPrinting(bool on) override;                      // commands.cpp
  void NewRect(const view::TRect& rect) override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;  // paths.cpp
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;             // paths.cpp
  bool NeedsTiming() override { return true; }
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Run() override;
  void Stop(bool failure) override;
  void Finalize(bool failure) override;
  void StartDENotifying(DWORD kind, bool flag, void* data) override;  // history.cpp
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;  // properties.cpp
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;  // procedures.cpp
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                              bool& sorted, bool& second, DWORD& form) override;           // procedures.cpp
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;                                              // procedures.cpp
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;                                                     // procedures.cpp
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;  // render.cpp
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;  // shadows.cpp
  void GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) override;  // picking.cpp
  bool GLIsValidName(DWORD name) override;                                                       // picking.cpp
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;                              // picking.cpp
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;                                             // picking.cpp

  // --- Other operations ---------------------------------------------------------------
  // The instrument's rectangle in absolute (screen) coordinates.
  view::TRect AbsoluteRect();
  // Sends the command at once, or defers it to the idle GUI thread.
  void PostCommand(view::CEventHandler* sender, DWORD eventKind, DWORD command);
  // The event procedure OnGroupChanged on a group number about to be made
  // active; a valid number the procedure leaves replaces it.
  void FireOnGroupChanged(DWORD& number);
  // Display lists: one deleted (the variable 0 in any case), the frame
  // and wall lists, the limit-plane lists.
  static void DeleteDisplayList(std::uint32_t& list);
  void DeleteFrameLists();
  void DeleteLimitPlaneLists();
  // The chart's owner, its time axis at the present, and the series buffer
  // list when there is none yet (viewer.cpp).
  void CreateSeriesBuffers();
  // The axis views, the time axis' cells and the buffer list (picking.cpp).
  void ReleaseChartResources();
  // The viewer's run-time state reached by the tests: the step time and
  // Julian date of the current activation.
  double StepJD() const;
  ULONGLONG StepTime() const;

  // --- Picking, materials and viewer operations (picking.cpp) ----------------------
  // The buffer list made when the GL data is set up (nil before).
  void SetupGLData();
  void ReleaseGLData();

  // --- History reading (history.cpp) -----------------------------------------------
  void FinishBrowse();
  void BrowseOn();
  void BrowseOff();
  void BrowseToggle();
  void ShowDBError();

  // --- Browse navigation (browse.cpp) ------------------------------------------------
  void BrowseJumpBack();
  void BrowseJumpForward();
  void FollowPresent();
  void BrowseLayout(bool on);

  // --- Settings (settings.cpp) ---------------------------------------------------------
  bool SaveSettings();
  bool LoadSettings(CDataViewerChart& copy);

  // --- Look dialogs (snapshot.cpp) ------------------------------------------------------
  // The start every dialog command shares: dialogChart becomes a clone of
  // the chart (a copy still waiting is dropped first); answers the
  // instrument's rectangle in absolute coordinates.
  view::TRect BeginDialogChart();
  // The copy dropped (none: nothing).
  void ReleaseDialogChart();
  // After OK of a dialog whose result must not change the chart while the
  // history is read: the copy's command word becomes the apply command,
  // which marks the copy as the one that apply is for; true when the chart
  // is idle and the caller applies now, else the apply command waits in
  // deferredCommand for the read's cmPaintData and false.
  bool ApplyNowOrDefer(DWORD applyCommand);
  // The apply's side: the copy marked for applyCommand, or nil when a
  // dialog opened meanwhile dropped it (the waiting flag is then cleared).
  CDataViewerChart* WaitingDialogChart(DWORD applyCommand);
  void TakeWindowSnapshot(TWindowSnapshot& snapshot);
  // The end every dialog apply shares: the command word idle, no deferred
  // command, the window given back from the snapshot taken before.
  void EndDialogApply(const TWindowSnapshot& snapshot);
  // A time window that ends before the run's present is moved to end there
  // (rounded up to the scroll step), one interval long; the axis is then
  // laid out.
  void LayOutWindowUpToNow();
  // Browse mode: the old page read again (its start kept, or moved so that
  // the old cursor, or the last value, stays inside a window of the new
  // length) with the cursor where it was; else the window moved to now.
  void RestoreWindow(const TWindowSnapshot& snapshot);

  // --- Procedures (procedures.cpp) -------------------------------------------------------
  // The procedure of a row of the procedure table on the call's arguments.
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  // The one-based number of the group of that name (an empty name: the
  // active group's); false when there is none.
  bool FindGroupNumber(const char* name, DWORD& number);
  // The colour or line width of a group's entry for an element (its index
  // in brackets), and of its series when the group is the active one; false
  // when the group holds no such entry.
  bool SetSeriesColor(DWORD group, const char* name, std::int32_t color);
  bool SetSeriesWidth(DWORD group, const char* name, INT width);

 private:
  // The event procedure's id by signature (-1 without one).
  DWORD EventId(const char* signature);
  // A failed event procedure reported under the instrument's name.
  void ReportEventFailure(const char* text);
  // The 3D background colour from a colour of the chart model.
  void SetBackground(vgr::TColor color);
  void InitMaterial(glview::CMaterial& material, const char* name, const float (&colours)[4][4]);
  // The buffers made anew for the chart's series after the chart freed
  // them (its lists emptied, its run ended): no buffer keeps a freed one.
  void ForgetFreedSeries();
  // Whether the block of time-cursor pick names is taken (once an instance).
  bool pickNamesTaken_ = false;
};

// The render thread draws a whole frame holding the 3D lock (SelectCS):
// the GUI thread changes the series and their sample buffers under it, so
// that no frame sees them half made. Held only for bounded work, never
// across a modal loop.
class CSeriesChangeLock {
 public:
  CSeriesChangeLock();
  ~CSeriesChangeLock();
  CSeriesChangeLock(const CSeriesChangeLock&) = delete;
  CSeriesChangeLock& operator=(const CSeriesChangeLock&) = delete;

 private:
  bool held_;
};

// The event procedures of the class.
inline constexpr char kOnBlink[] = "OnBlink#l";
inline constexpr char kOnGroupChanged[] = "OnGroupChanged#C";

}  // namespace vi_deview3d
