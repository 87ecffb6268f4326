// The data viewer's printing through a hidden copy (vi_deview/viewer.h):
// the copy made over a copy of the chart model and a locked copy of the
// merger, so that the viewer on the screen goes on reading while the copy
// reads its print window and prints; the print window by the print setup;
// the chart page with its header and footer; the copy's end, which its
// master learns through a posted command and answers by destroying it.
#include <algorithm>
#include <memory>

#include "qk_comp/compiler.h"
#include "vchtool/chtool.h"
#include "vi_dlg/datetime.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"
#include "views/vgr.h"

namespace vi_deview {

namespace {

// The copy's rectangle before its master places it.
constexpr view::TRect kCopyRect{0, 0, 320, 200};
// The print parameters of the copy's job.
constexpr std::uint32_t kPrintParamKind = 2;
constexpr std::uint32_t kPrintGCMode = 0x8001;
constexpr std::uint32_t kMarginsInCentimetres = 2;
constexpr std::int32_t kPrintMargins[4] = {2000, 1500, 1500, 1500};
constexpr std::uint32_t kLastPrintPage = 65535;
// Bit 0 of the print option byte: the page turned.
constexpr std::uint8_t kPrintOptionLandscape = 1;
// The rows of a table copy before a read grows them, and the rows a
// default table print reads back from the last data time.
constexpr INT kPrintTableRows = 100;
// The first line of a header or footer starts this far below its top.
constexpr INT kPrintFrameTop = 5;
constexpr double kMsPerSecond = 1000.0;

bool KnownFirst(const qk_def::CUTC& t) { return t.JulianDate < kLargestReal; }
bool KnownLast(const qk_def::CUTC& t) { return t.JulianDate > -kLargestReal; }

// The visible series (the table's value columns).
INT VisibleSeries(const CDataViewerChart& chart) { return chart.Series != nullptr ? INT(chart.Series->CountVisible()) : 0; }

// The size of the chart on a page of the parameters: the printable area
// less the header and footer, kept in the viewer's proportion unless the
// setup maximizes it.
void PageChartSize(const vi_dlg::CPrintSetup& setup, INT areaW, INT areaH, INT viewW, INT viewH, INT& w, INT& h) {
  w = std::max(1, areaW);
  h = std::max(1, areaH - setup.HeaderHeight - setup.FooterHeight);
  if (setup.Zooming != 0 || viewW <= 0 || viewH <= 0) return;
  const double scale = std::min(double(w) / viewW, double(h) / viewH);
  w = std::max(1, INT(viewW * scale));
  h = std::max(1, INT(viewH * scale));
}

// The header from the page's top and the footer from footerTop, across width.
void PaintHeaderFooter(const vi_dlg::CPrintSetup& setup, INT width, INT footerTop, const char* fileName) {
  if (setup.Header.Visible != 0)
    for (DWORD part = 0; part < vi_dlg::kPrintParts; ++part)
      vi_dlg::PrintPart(setup, setup.Header, part, kPrintFrameTop, width, fileName);
  if (setup.Footer.Visible != 0)
    for (DWORD part = 0; part < vi_dlg::kPrintParts; ++part)
      vi_dlg::PrintPart(setup, setup.Footer, part, footerTop + kPrintFrameTop, width, fileName);
}

}  // namespace

vgr::TPrintParam* CViewer::MakePrintParam() {
  auto* p = new vgr::TPrintParam;
  p->Kind = kPrintParamKind;
  p->FromPage = 1;
  p->ToPage = kLastPrintPage;
  p->Copies = 1;
  vgr::InitPrintGC(p, kPrintGCMode);
  p->Options |= vgr::poMarginsSet;
  p->Unit = kMarginsInCentimetres;
  std::copy(std::begin(kPrintMargins), std::end(kPrintMargins), p->Margin);
  if ((chart.PrintSetup.PrintOption & kPrintOptionLandscape) != 0) p->Options |= vgr::poLandscape;
  else p->Options &= ~vgr::poLandscape;
  return p;
}

void CViewer::StartPrint() {
  if (printCopy != nullptr || GetRoot() == nullptr) return;
  auto* copy = new CViewer;
  copy->PCompiler = PCompiler;
  copy->Name = Name;
  copy->NewRect(kCopyRect);
  copy->chart.ResetLists();
  chart.CopyTo(copy->chart);
  chart.CopyListsTo(copy->chart);
  // The copied axes still name this viewer's views.
  if (chart.ViewMode == 0 && copy->chart.Axes != nullptr) copy->chart.Axes->ForgetViews();
  if (copy->chart.MainAxis != nullptr) copy->chart.MainAxis->View = nullptr;
  // The copied series are bound to the copy's own axes.
  copy->chart.BindSeriesToAxes();
  copy->chart.Content &= ~(vchart::kContentToolBar | vchart::kContentScrollBar);
  copy->chart.Engine = PCompiler;
  copy->chart.Instrument = copy;
  if (copy->chart.Series != nullptr) copy->chart.ViewerSeries()->Engine = PCompiler;
  copy->printSource = this;
  copy->chart.FlagWord = (copy->chart.FlagWord | csPrintCopy) & ~(csSuspended | csBusy | csLandscapePrint);
  chart.FlagWord &= ~csLandscapePrint;
  copy->chart.BrowseMode = 0;
  copy->chart.RunState = kCommandIdle;
  copy->requestQueue = new vi_dlg::CRequestQueue;

  // The copy reads a locked snapshot of this viewer's history.
  copy->merger = new qk_data::CHistoricalValueMerger;
  copy->merger->Init(copy, qk_data::hvkValues);
  if (merger != nullptr) copy->PrintLock = copy->merger->CopyFromAndLock(merger, qk_data::kNoMergerHandle);

  // Its views off the visible area, sized as the chart of a printed page
  // so that the samples it reads take the page's pixel columns.
  const view::TRect r = Rect;
  INT w = r.w, h = r.h;
  if (chart.ViewMode == 0) {
    std::unique_ptr<vgr::TPrintParam> param(copy->MakePrintParam());
    INT areaW = 0, areaH = 0;
    copy->chart.PrintSetup.MeasureHeaderFooter();
    if (vgr::PrintParamArea(*param, areaW, areaH)) PageChartSize(copy->chart.PrintSetup, areaW, areaH, r.w, r.h, w, h);
  }
  copy->ApplyRect(-r.w, -r.h, w, h, 0, 0);
  copy->StateFlags |= qk_vinst::sfReady | qk_vinst::sfRunning;

  if (chart.ViewMode != 0) {
    if (copy->tablePane != nullptr) {
      CViewerTablePane* pane = copy->tablePane->Pane;
      copy->tablePane->StartRun();
      if (pane != nullptr && pane->TableSheet != nullptr && pane->Buffer != nullptr) {
        pane->TableSheet->SheetFlags |= sfRowsValid;
        pane->OwnerWindow = this;
        pane->Buffer->Resize(kPrintTableRows, VisibleSeries(copy->chart), false, pane->TableSheet->Rect.h,
                             pane->TableSheet->RowHeight());
      }
    }
    copy->chart.Start();
  } else if (copy->chartWindow != nullptr) {
    copy->chartWindow->StartRun();
    // The viewer's window, its grid begun where the viewer's is: the
    // samples the copy reads take their pixels from it.
    vchart::CTimeAxis& axis = copy->chart.TimeAxis;
    axis.ScrollStep = chart.TimeAxis.ScrollStep;
    axis.SetStart(chart.TimeAxis.Start.JulianDate);
    axis.Start = chart.TimeAxis.Start;
    axis.End = chart.TimeAxis.End;
    // A sample a pixel column of the page's chart.
    copy->chart.ResizeBuffers(std::max(copy->chart.BufferSize, w));
  }
  copy->receiver.CreatePeerWindow();
  EnableCommand(cmPrint, false);
  printCopy = copy;
}

void CViewer::EndPrint() {
  CViewer* copy = printCopy;
  if (copy == nullptr) return;
  printCopy = nullptr;
  if (copy->merger != nullptr) {
    if (copy->PrintLock != qk_data::kNoMergerHandle) copy->merger->Unlock(copy->PrintLock);
    copy->PrintLock = qk_data::kNoMergerHandle;
  }
  copy->chart.FlagWord = (copy->chart.FlagWord & ~csPrintCopy) | csSuspended;
  copy->receiver.DeletePeerWindow();
  copy->chart.Stop();
  copy->Done();
  delete copy;
  chart.FlagWord &= ~(csLandscapePrint | csPrintCopy);
  EnableCommand(cmPrint, true);
}

void CViewer::NotifyPrintEnded() {
  if (!IsPrintCopy() || printSource == nullptr || printEndNotified_) return;
  printEndNotified_ = true;
  // Posted through the copy's window, which hands it to the master's: the
  // master destroys the copy only after the copy's handler has returned.
  if (receiver.GetHWnd() != nullptr) {
    w32::PostMessageW(receiver.GetHWnd(), kMsgPrintEnded, 0, 0);
    return;
  }
  if (printSource->receiver.GetHWnd() != nullptr)
    w32::PostMessageW(printSource->receiver.GetHWnd(), kMsgPrintEnded, 0, 0);
}

bool CViewer::ChoosePrintInterval() {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  qk_def::CUTC& first = chart.Browse.FirstData;
  qk_def::CUTC& last = chart.Browse.LastData;
  // The window the printing viewer shows, offered within the data (a
  // table copy's own window is its rows, none yet). The stamps are packed:
  // their dates are taken by value.
  const vchart::CTimeAxis& shown = printSource != nullptr ? printSource->chart.TimeAxis : axis;
  const double start = shown.Start.JulianDate, stop = shown.End.JulianDate;
  const double low = KnownFirst(first) ? double(first.JulianDate) : start;
  const double high = std::max(low, KnownLast(last) ? double(last.JulianDate) : stop);
  double from = std::clamp(start, low, high);
  double to = std::clamp(stop, from, high);
  // Over the printing viewer, in the viewer's time zone.
  CViewer* owner = printSource != nullptr ? printSource : this;
  const view::TRect at = owner->DialogAnchor();
  const double offset = chart.ZoneBias(to);
  if (!vi_dlg::ExecTimeIntervalDialog(owner->DialogOwner(), from, at.x, at.y, at.w, at.h, to, low, high, offset))
    return false;
  // The dialog shows whole seconds: the chosen end stands for the end of
  // its second (confirming the offered end keeps the newest values), never
  // past the last data.
  double end = 0.0;
  vchtool::JDAddInto(end, 0, to, std::int64_t(kMsPerSecond) - 1);
  if (KnownLast(last) && end > last.JulianDate) end = std::max(to, double(last.JulianDate));
  axis.Start = qk_def::CUTC{from, 0};
  axis.End = qk_def::CUTC{end, qk_def::kNoSequence};
  if (chart.ViewMode == 0) {
    axis.IntervalMs = vchtool::JDDiffMs(from, end);
    axis.Interval = double(axis.IntervalMs) / kMsPerSecond;
    axis.MoveTo(from);
  } else {
    // A table reads the interval chosen, its data limited to it.
    first = axis.Start;
    last = axis.End;
  }
  return true;
}

bool CViewer::PreparePrintRange() {
  vi_dlg::CPrintSetup& setup = chart.PrintSetup;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (chart.ViewMode == 0) {
    if (!KnownFirst(chart.Browse.FirstData)) chart.Browse.FirstData = axis.Start;
    if (!KnownLast(chart.Browse.LastData)) chart.Browse.LastData = axis.End;
  }
  if (setup.IntervalType == vi_dlg::kPrintIntervalUser) {
    if (!ChoosePrintInterval()) return false;
  } else if (setup.IntervalType == vi_dlg::kPrintIntervalFixed) {
    const std::int64_t lengthMs = std::int64_t(setup.TimeInterval * kMsPerSecond);
    axis.End = chart.Browse.LastData;
    vchtool::JDAddInto(axis.Start.JulianDate, 0, axis.End.JulianDate, -lengthMs);
    axis.Start.Sequence = 0;
    if (chart.ViewMode == 0) {
      axis.Interval = setup.TimeInterval;
      axis.IntervalMs = lengthMs;
      axis.MoveTo(axis.Start.JulianDate);
    }
  } else if (chart.ViewMode != 0) {
    // The default table print: the newest rows, read back from the last
    // data time.
    chart.Browse.FirstData = chart.Browse.LastData;
  }
  if (chart.ViewMode != 0) {
    RowsRead = 0;
    RowLimit = kPrintTableRows;
  }
  BrowseStart = axis.Start;
  ReadEnd = axis.End;
  if (KnownFirst(chart.Browse.FirstData) && BrowseStart.Less(chart.Browse.FirstData))
    BrowseStart = chart.Browse.FirstData;
  setup.MeasureHeaderFooter();
  return true;
}

void CViewer::OnPrintStart() {
  if (!IsPrintCopy() || merger == nullptr) return;
  SendCommand(cmRangeRequest);
}

void CViewer::OnPrintReadPage() {
  if (!IsPrintCopy() || !IsStarted() || merger == nullptr) return;
  readSeries = nullptr;
  chart.RunState = cmPageRead;
  chart.FlagWord |= csBusy;
  if (chart.ViewMode == 0 && chart.Series != nullptr) chart.Series->ClearBuffers();
  readState = rsPageFromStart;
  OnFinishPending();
}

void CViewer::PaintPrintFrame(INT width, INT footerTop) {
  PaintHeaderFooter(chart.PrintSetup, width, footerTop, nullptr);
}

void CViewer::PaintView() {
  if ((State & view::sfPrinting) != 0 && chart.ViewMode == 0 && chartWindow != nullptr) {
    // The printed chart up to date: its window ending on a scroll step,
    // the series' gap times by the viewer's step, the samples' places.
    chart.TimeAxis.AlignEnd();
    chart.UpdateGapTimes();
    chartWindow->UpdateTimePositions();
    chartWindow->UpdateValuePositions();
  }
  if ((State & view::sfPrinting) == 0 || !IsPrintCopy() || chartWindow == nullptr) {
    qk_vinst::CInstrument::PaintView();
    return;
  }
  // The page around the chart: its header and its footer.
  const view::TRect c = chartWindow->Rect;
  PaintPrintFrame(c.w, c.y + c.h);
}

qk::BOOL CViewer::Print(vgr::TPrintParam* param) {
  if (!IsPrintCopy() || chartWindow == nullptr) return qk_vinst::CInstrument::Print(param);
  vgr::TPrintParam defaults;
  if (param == nullptr) {
    InitDefaultPrintParam(&defaults);
    param = &defaults;
  }
  const vi_dlg::CPrintSetup& setup = chart.PrintSetup;
  const view::TRect saved = Rect;
  const view::TRect chartRect = chartWindow->Rect;
  INT areaW = saved.w, areaH = saved.h;
  vgr::PrintParamArea(*param, areaW, areaH);
  // The viewer takes the whole area; the chart keeps the size it was read
  // for, moved by the horizontal offset and below the header. Only the
  // places change for the page: a new layout would drop the samples read.
  Rect = view::TRect{saved.x, saved.y, areaW, areaH};
  chartWindow->Rect = view::TRect{-setup.PrintOffsets[0], setup.HeaderHeight, chartRect.w, chartRect.h};
  SetPrinting(true);
  const qk::BOOL printed = qk_vinst::CInstrument::Print(param);
  chartWindow->Rect = chartRect;
  Rect = saved;
  ++chart.PrintSetup.PageCounter;
  SetPrinting(false);
  return printed;
}

void CViewer::PrintCopyPages() {
  if (printEndNotified_) return;
  chart.FlagWord &= ~csBusy;
  chart.RunState = kCommandIdle;
  readState = rsIdle;
  std::unique_ptr<vgr::TPrintParam> param(MakePrintParam());
  if (chart.ViewMode == 0) {
    DoPrint(param.get());
  } else if (tablePane != nullptr && tablePane->Pane != nullptr && tablePane->Pane->TableSheet != nullptr) {
    tablePane->Pane->TableSheet->DoPrint(param.get());
  }
  DonePrintParam(param.get());
  NotifyPrintEnded();
}

void CViewer::SetPrinting(bool on) {
  qk_vinst::CInstrument::SetPrinting(on);
  if (!on && IsPrintCopy() && chart.ViewMode == 0) NotifyPrintEnded();
}

namespace {

// A history chart's values window follows a minimised viewer; true when
// the rectangle went no further (minimised, or the first one after).
bool ValuesWindowFollows(CViewer& v, bool minimised) {
  CDataViewerChart& c = v.chart;
  if (c.ViewMode != 0 || c.BrowseMode == 0 || (c.Content & vchart::kContentValues) == 0 || c.AuxWindow == nullptr)
    return false;
  if (minimised) {
    c.AuxWindow->Hide();
    v.browseFlags |= bfMinimised;
    return true;
  }
  if ((v.browseFlags & bfMinimised) == 0) return false;
  v.browseFlags &= ~bfMinimised;
  c.AuxWindow->Show();
  return true;
}

}  // namespace

void CViewer::NewRect(const view::TRect& rect) {
  if (ValuesWindowFollows(*this, rect.w < 0 || rect.h < 0)) return;
  chart.FlagWord &= ~csRereadOnNewData;
  qk_vinst::CInstrument::NewRect(rect);
  // The window of the mode, when it exists, takes the new size.
  if (chart.ViewMode == 0 ? chartWindow != nullptr : tablePane != nullptr) CreateViews();
  if (chart.ViewMode != 0 || chartWindow == nullptr) return;
  chartWindow->LegendToTenth();
  FitTimeAxisToPlot();
  if ((StateFlags & qk_vinst::sfReady) != 0 && !IsPrintCopy() && (chart.ViewFlags & 1) != 0 && chart.BrowseMode == 0)
    browseFlags |= bfReread;
}

void CViewer::SetVisible(bool on) {
  qk_vinst::CInstrument::SetVisible(on);
  ValuesWindowFollows(*this, !on);
}

// --- The table's pages -------------------------------------------------------------------------

bool CViewerSheet::PrintingCopy() const {
  return Chart != nullptr && (Chart->FlagWord & csPrintCopy) != 0 && (State & view::sfPrinting) != 0;
}

qk::BOOL CViewerSheet::Print(vgr::TPrintParam* param) {
  if (Chart == nullptr || (Chart->FlagWord & csPrintCopy) == 0) return dv_leaf::CSheetDataView::Print(param);
  // The page's rows start below the header, moved by the horizontal offset.
  const INT savedX = ClientX, savedY = ClientY;
  ClientX = -Chart->PrintSetup.PrintOffsets[0];
  ClientY = Chart->PrintSetup.HeaderHeight;
  const qk::BOOL printed = dv_leaf::CSheetDataView::Print(param);
  ClientX = savedX;
  ClientY = savedY;
  return printed;
}

void CViewerSheet::NewRect(const vcore::TRect& rect) {
  // The page's rectangle loses the header and the footer once; the sheet
  // laying itself out again in the rectangle it has keeps it.
  if (!PrintingCopy() || (rect.x == Rect.x && rect.y == Rect.y && rect.w == Rect.w && rect.h == Rect.h)) {
    dv_leaf::CSheetDataView::NewRect(rect);
    return;
  }
  vcore::TRect r = rect;
  r.h = std::max(1, r.h - Chart->PrintSetup.HeaderHeight - Chart->PrintSetup.FooterHeight);
  dv_leaf::CSheetDataView::NewRect(r);
}

void CViewerSheet::PaintView() {
  dv_leaf::CSheetDataView::PaintView();
  if (!PrintingCopy()) return;
  vi_dlg::CPrintSetup& setup = Chart->PrintSetup;
  vgr::SetPrintOrigin(0, 0);
  PaintHeaderFooter(setup, Rect.w, setup.HeaderHeight + Rect.h, nullptr);
  vgr::SetPrintOrigin(ClientX, ClientY);
  ++setup.PageCounter;
}

bool CViewerSheet::FirstPrintLogPos(vdata::TLogCoord& pos) {
  if (Buffer == nullptr || Chart == nullptr) return false;
  const bool whole = Chart->PrintSetup.IntervalType != 0;
  // The rows shown: the whole buffer, or the newest rows of one page.
  auto show = [&](INT rows) {
    if (whole) {
      Buffer->FirstVisible = 0;
      Buffer->VisibleRows = std::max(1, Buffer->LastRow + 1);
    } else {
      Buffer->VisibleRows = std::max(1, rows);
      Buffer->FirstVisible = std::max(0, Buffer->LastRow + 1 - Buffer->VisibleRows);
    }
    SetData();
    currentHandle = dv_leaf::kNoHandle;
    ShowTable(kViewerTable);
    UpdateTable(kViewerTable);
  };
  show(ShownRows());
  if (!dv_leaf::CSheetDataView::FirstPrintLogPos(pos) || Buffer->Empty()) return false;
  // The page holds fewer rows than the sheet's height (its column titles
  // and the printer's row height): the newest rows are those it holds.
  if (!whole && Buffer->VisibleRows != std::max(1, LogSize.y)) {
    show(LogSize.y);
    if (!dv_leaf::CSheetDataView::FirstPrintLogPos(pos) || Buffer->Empty()) return false;
  }
  if (const TRowCell* first = Buffer->Cell(Buffer->FirstVisible, 0)) Chart->TimeAxis.Start = first->Time();
  if (const TRowCell* last = Buffer->Cell(Buffer->LastRow, 0)) Chart->TimeAxis.End = last->Time();
  return true;
}

bool CViewerSheet::NextPrintLogPos(vdata::TLogCoord& pos) {
  const vdata::TLogCoord before = LogPos;
  if (!dv_leaf::CSheetDataView::NextPrintLogPos(pos)) return false;
  const bool moved = pos.x != before.x || pos.y != before.y;
  return !(moved && Chart != nullptr && Chart->PrintSetup.IntervalType == 0);
}

}  // namespace vi_deview
