// The history reading of the 3D data viewer: the reading record (where a
// page or live read starts and ends, how the window was placed, where the
// time cursor goes afterwards, the merger's snapshot in browse mode), the
// steps of the reading state machine the command handlers call, the time
// cursor's values, and the notice box that reports a lost database
// connection while browsing.
//
// The reading is a state machine over the viewer's pageState (states
// below): each step makes one or a bounded number of merger calls (at most
// kValuesPerCommand values) and posts the command that continues it, so
// that the GUI thread stays responsive. A read the merger answers pending
// leaves the state as it is; StartDENotifying turns its late answer into
// cmFinishPending, which continues in that state.
//
// Ownership: the viewer owns its CHistoryReading; the reading borrows the
// viewer, its chart model, merger and buffers. The viewer owns its notice
// box (errorBox) until the box reports its closing. Threads: the GUI thread
// only. Errors: merger results pass through TranslateResult; database
// errors set the viewer's dbConnectionLost and, in browse mode, open one
// notice box.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "views/vdlg.h"

namespace vi_deview3d {

using qk::DWORD;

class CViewer;
}  // namespace vi_deview3d
class CDataViewerChart;
namespace vi_deview3d {

// The values one command reads at most.
inline constexpr int kValuesPerCommand = 100;

// States of the reading (pageState).
inline constexpr DWORD psIdle = 0;
inline constexpr DWORD psRangeAwaited = 1;
inline constexpr DWORD psStepBack = 7;
inline constexpr DWORD psStepForward = 8;
inline constexpr DWORD psPageForward = 9;
inline constexpr DWORD psToEnd = 10;
inline constexpr DWORD psPageFirst = 13;
inline constexpr DWORD psPageForwards = 14;
inline constexpr DWORD psPageBackwards = 15;
inline constexpr DWORD psLeadInNext = 16;
inline constexpr DWORD psLeadInPositioning = 17;
inline constexpr DWORD psLeadInValue = 18;
inline constexpr DWORD psLeadInPrevious = 19;
inline constexpr DWORD psTrailNext = 20;
inline constexpr DWORD psTrailPositioning = 21;
inline constexpr DWORD psTrailValue = 22;
inline constexpr DWORD psTrailNextValue = 23;
inline constexpr DWORD psEdgesDue = 32;
inline constexpr DWORD psLiveForwards = 33;
inline constexpr DWORD psLiveStarted = 35;

// Members of the chart model's flag word the reading shares with the
// drawing and the dialogs: the time window is held (browse mode or a
// settings dialog), the chart is being rendered, a live read runs, a
// user command waits in deferredCommand for the end of the read.
inline constexpr DWORD kFlagWindowHeld = 1u << 1;
inline constexpr DWORD kFlagRendering = 1u << 8;
inline constexpr DWORD kFlagLiveRead = 1u << 10;
inline constexpr DWORD kFlagCommandWaits = 1u << 31;

// The member of browseSetup: the browse view was built since BrowseOn.
inline constexpr DWORD kBrowseViewBuilt = 1u << 1;

// Where FinishBrowse puts the time cursor (readKind): where it is, the
// earliest or latest value of the page, the next or previous sample.
inline constexpr DWORD rkKeepCursor = 0;
inline constexpr DWORD rkEarliest = 1;
inline constexpr DWORD rkLatest = 2;
inline constexpr DWORD rkNextSample = 3;
inline constexpr DWORD rkPrevSample = 4;
// How ReadPageInit places the window (readDirection).
inline constexpr DWORD rdAtTime = 1;
inline constexpr DWORD rdCeil = 2;
inline constexpr DWORD rdFloor = 3;

// The cursor marks of a series at the time cursor.
inline constexpr int kMarkNone = 0;
inline constexpr int kMarkExact = 1;
inline constexpr int kMarkInterpolated = 3;

// The largest real: the first and last value times before the range is known.
inline constexpr double kUnknownFirst = 1.7976931348623157e308;
inline constexpr double kUnknownLast = -1.7976931348623157e308;

// Requests of the viewer's queue that wait for the end of a read: a
// group change (the group number and the store flag as two 32-bit
// values) and a whole chart description.
inline constexpr int kRequestGroup = 9;
inline constexpr int kRequestDescription = 12;

// The command a notice box reports its closing with.
inline constexpr DWORD cmNoticeClosed = 3002;

// The notice box: the framework's box left open, with the exclamation
// icon, centred on its owner; each of its buttons reports the closing to
// the owner as a command event cmNoticeClosed whose data is the box.
class CNoticeBox : public vwin::CMessageBox {
 public:
  // modal: the button set of a notice that waits for OK (1, 1, 4), else
  // (0, 3, 4).
  void Init(const char* caption, const char* line1, const char* line2, const char* line3, bool modal,
            view::CView* owner);
  void ReceiveEvent(vcore::TEvent* event) override;
  view::CView* owner = nullptr;
};

class CHistoryReading {
 public:
  explicit CHistoryReading(CViewer* viewer) : v(viewer) {}

  // --- The reading record ----------------------------------------------------------
  double browseOrigin = 0;
  qk_def::CUTC readStart;
  qk_def::CUTC readEnd;
  DWORD readDirection = rdAtTime;
  DWORD readKind = rkEarliest;
  DWORD mergerLock = 0;

  // The merger's snapshot in browse mode, 0 (the live group) otherwise.
  DWORD Lock() const;
  // The result codes of the merger: the "and error" answers reported and
  // turned into their plain form; other errors reported and kept. keep:
  // a success leaves a reported lost connection standing.
  void TranslateResult(bool keep, DWORD& result);
  static bool IsError(DWORD result);

  // --- Commands -----------------------------------------------------------------------
  void OnUpdate();
  void OnGetNextValue();
  void OnGetPrevValue();
  void OnGetFirstValue();
  void OnGetLastValue();
  void OnFinishPending();
  // A live read ends: the repaint posted with the command word at 1139.
  void PostPaint();

  // --- Edge values ---------------------------------------------------------------------
  bool GetDEListElem();
  // The element's value at the window start (leadIn) or end, kept when it
  // lies outside the window; else EdgeStep: the previous or next value.
  void EdgeValue(bool leadIn);
  void EdgeStep(bool leadIn);
  // The command of an edge (cmGetFirstValue, cmGetLastValue) in its states;
  // a pending positioning at the edge answered; what follows an edge.
  void OnEdgeCommand(bool leadIn);
  void EdgePositioned(bool leadIn);
  void AfterEdge(bool leadIn);
  // Live values up to readEnd from the record on; false when the read ended
  // with the repaint posted.
  bool GetNextValueRepeat(DWORD& result);
  // The answer of a live read's first merger call (at readStart, or the
  // next value) carried on.
  void LiveAnswer(DWORD result, bool atStart);

  // --- Window and cursor --------------------------------------------------------------
  void MoveToTime(DWORD kind, double jd);
  void SetRangeWindow();
  void WindowToRangeEnd();
  void CloseCursorView();
  void UpdateCursorValues();
  bool FindCursorValues();
  // The range found: the window on it and the last page read.
  void RangeFound();

 private:
  // The merger's first answer at a time into the value record.
  DWORD ValueAt(const qk_def::CUTC& time);
  void StartEdges();
  CViewer* v;
};

// A whole chart description (a copy the call takes over) made the viewer's:
// at once while the viewer is idle, else queued for the end of the read.
void ApplyChartDescription(CViewer& viewer, CDataViewerChart* description);

// Every queued request applied and freed, head first, while the viewer
// stays idle.
void ApplyQueuedRequests(CViewer& viewer);

// A Julian date moved by a signed number of milliseconds.
double JDPlusMs(double jd, std::int64_t ms);

}  // namespace vi_deview3d
