// The trend viewer's life: construction, Init, the reset to an empty
// document with the registry's print defaults, Done, the self-ending
// message, the document ids, the title, copies of a viewer and of its data.
#include <algorithm>
#include <cstring>

#include "dv_trend/childviews.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "views/vgrtext.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vwin.h"
#include "w32/clipboard.h"
#include "w32/message.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace dv_trend {

namespace {
constexpr const char* kClipFormatName = "Quorvik Lab Trend Viewer";
constexpr const char* kLibraryName = "dv_trend.dll";
constexpr std::uint32_t kTitleHigh = 127;
constexpr std::int32_t kSplitBarHeight = 5;
constexpr std::int32_t kStatsHeight = 50;

// Takes at most size - 1 characters and always writes the closing zero itself, because strncpy
// leaves it out when the source text fills the space. size must be at least 1, since size - 1
// would wrap around at 0.
void CopyText(char* to, std::size_t size, const char* from) {
  std::strncpy(to, from, size - 1);
  to[size - 1] = '\0';
}
}  // namespace

// The context has to exist before Clear, which writes through PGContext at once. The child views
// are created only in Init, so this first Clear passes over the steps that need them.
CTrendViewer::CTrendViewer() {
  MakeOwnContext(view::gckText);
  PGContext->FrameworkWord1 = PGContext->FrameworkWord2 = 1;
  content = kDefaultContent;
  Clear();
  clipFormat = w32::RegisterClipboardFormatA(kClipFormatName);
}

// A viewer destroyed after Done goes through these releases a second time. FreePlots leaves null
// pointers and zero counts behind, so its repeat finds nothing to free.
CTrendViewer::~CTrendViewer() {
  FreePlots();
  FreeFiles();
  FreeSeries(series);
  FreeSeries(undoSeries);
  utilkit::DStrAssign(sqlCommand, nullptr);
}

// The graph view gets the whole area, the split bar its last 5 rows, and the statistics scroller
// starts just below it. With rect.h = 400 the bar covers rows 395 to 399 and the scroller begins
// at row 400.
void CTrendViewer::Init(const vcore::TRect& rect) {
  vdata::CDataView::Init(rect);
  BuildPopUpMenu();
  graphView = new CTrendGraphView(this);
  graphView->Init({0, 0, rect.w, rect.h});
  Register(graphView);
  splitBar = new CTrendSplitBar(this);
  splitBar->Init({0, rect.h - kSplitBarHeight, rect.w, kSplitBarHeight});
  Register(splitBar);
  statsScroller = new view::CScroller;
  statsScroller->Init({0, rect.h, rect.w, kStatsHeight}, rect.w, kStatsHeight, 16, 16);
  statsScroller->TrackMode = true;
  Register(statsScroller);
  statsSheet = new CTrendStatsSheet(this);
  statsSheet->Init({0, 0, rect.w, kStatsHeight});
  // The sheet is the scroller's content and is not registered with the viewer itself.
  statsScroller->SetContent(statsSheet);
  NewRect(Rect);
  // Repeated now that the children exist, so that the sheet and its scroller also get their
  // contexts and colours.
  Clear();
}

// Each value is read into a local and stored only when its key could be read, so a missing key
// keeps the built-in value. This must run after ResetDefaults, which would otherwise overwrite the
// user's settings.
void CTrendViewer::ReadRegistryDefaults() {
  const std::string path = vcore::GetRegistryIniPath() + kPrintDefaultsKey;
  vscan::CRegScannerA reg;
  // Lengths are passed as the highest index, not as the number of characters: the path with size()
  // - 1, "units" with 4, "graph_width" with 10.
  if (reg.Init(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER)) {
    DWORD u = 0;
    double d = 0;
    bool b = false;
    if (reg.GetKeyCard(4, "units", u)) units = u;
    if (reg.GetKeyReal(10, "graph_width", d)) graphWidth = d;
    if (reg.GetKeyReal(10, "graph_depth", d)) graphDepth = d;
    if (reg.GetKeyBool(7, "bw_print", b)) bwPrint = b;
    if (reg.GetKeyBool(8, "landscape", b)) landscape = b;
  }
  reg.Done();
}

// Sets the built-in values without freeing plots, sources or series; Clear does that separately.
// Three colours are taken from PGContext, so the context must already be renewed when this is
// called.
void CTrendViewer::ResetDefaults() {
  title[0] = '\0';
  CopyText(legendTitle, sizeof legendTitle, dv_trend_::_Legend);
  titleFont = vgr::CaptionFont();
  titleColor = PGContext->TextColor;
  showGrid = true;
  hGrid = vGrid = 9;
  hLinesShown = vLinesShown = 0;
  gridLine = lsFull;
  content = kDefaultContent;
  borderColor = PGContext->PaperColor;
  selectColor = PGContext->InkColor;
  fileMask[0] = '\0';
  utilkit::DStrAssign(sqlCommand, nullptr);
  graphLength = 10;
  CopyText(dateItem, sizeof dateItem, dv_trend_::strDATE);
  CopyText(timeItem, sizeof timeItem, dv_trend_::strTIME);
  CopyText(timeMask, sizeof timeMask, "hh:mm:ss");
  CopyText(timeFormat, sizeof timeFormat, "hh:mm:ss");
  CopyText(dateFormat, sizeof dateFormat, "dd.mm.yyyy");
  showTime = showDate = true;
  statsVisible = 0;
  for (DWORD i = 0; i < kStatCount; ++i) {
    // The whole entry is reset first; done after the label, this assignment would wipe it out.
    stats[i] = TStatColumn{};
    CopyText(stats[i].label, sizeof stats[i].label, StatsNameArr[i].shortLabel);
  }
  doneAfterPrint = false;
  graphWidth = 15.0;
  graphDepth = 10.0;
  units = unCentimetres;
  bwPrint = landscape = false;
  odbc.enabled = false;
  odbc.tableMask[0] = odbc.dataSource[0] = odbc.userName[0] = odbc.password[0] = '\0';
  cursorX = 0;
  undoGraphLength = undoPos = 0;
  undoFile = nullptr;
}

void CTrendViewer::ReleaseFonts() {
  vgr::ReleaseFont(titleFont);
  titleFont = nullptr;
  if (PGContext != nullptr) {
    vgr::ReleaseFont(PGContext->Font);
    PGContext->Font = nullptr;
  }
  // The sheet only borrows the viewer's font, since Clear and CopyData put the same pointer into
  // its context. It is therefore forgotten here and not released, which would give up one
  // reference twice.
  if (statsSheet != nullptr && statsSheet->PGContext != nullptr) statsSheet->PGContext->Font = nullptr;
}

// The order matters. The fonts are released before the context holding their pointer is
// overwritten, the context is renewed before ResetDefaults takes colours from it, and the registry
// values follow the built-in ones they replace.
void CTrendViewer::Clear() {
  ReleaseFonts();
  // The context: a fresh copy of the stock text context.
  const std::uint8_t flags = PGContext->Flags;
  *PGContext = *vcore::GCArray(view::gckText);
  // The copy of the stock context also overwrote Flags, so the value saved before it is put back.
  PGContext->Flags = flags;
  PGContext->Font = vgr::DefaultFont();
  PGContext->FrameworkWord1 = PGContext->FrameworkWord2 = 1;
  ResetDefaults();
  ReadRegistryDefaults();
  // The stamps point at sources, so they go together with the plots before the sources are
  // disposed of.
  FreePlots();
  FreeFiles();
  FreeSeries(series);
  FreeSeries(undoSeries);
  if (statsSheet != nullptr) {
    if (statsSheet->PGContext == nullptr) statsSheet->MakeOwnContext(view::gckText);
    const std::uint8_t f = statsSheet->PGContext->Flags;
    *statsSheet->PGContext = *PGContext;
    // The sheet takes over the viewer's colours and font pointer but keeps its own Flags.
    statsSheet->PGContext->Flags = f;
  }
  if (statsScroller != nullptr) {
    if (statsScroller->PGContext == nullptr) statsScroller->MakeOwnContext(view::gckText);
    statsScroller->PGContext->PaperColor = borderColor;
  }
  SetMaxSheetRect();
  FileName[0] = FileName2[0] = '\0';
  LogPos = {};
  LogDim = {};
  // The file names are already empty here, so a title rebuilt by SetSaved can no longer show the
  // previous document.
  SetSaved(true);
  Caption = dv_trend_::_Trend;
  SetWinTitle(dv_trend_::_Trend);
  NewRect(Rect);
  cursorPos = 0;
  showCursor = false;
  UpdateMenu();
  if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
}

// The friend views are only forgotten, not destroyed. ReleaseFonts comes before the base class's
// Done because it reaches through PGContext and statsSheet; the child pointers are cleared last,
// so that later null checks skip them.
void CTrendViewer::Done() {
  CloseValueBox();
  friendMenu = nullptr;
  friendToolBox = nullptr;
  friendStatusBar = nullptr;
  FreePlots();
  FreeFiles();
  FreeSeries(series);
  FreeSeries(undoSeries);
  utilkit::DStrAssign(sqlCommand, nullptr);
  ReleaseFonts();
  vdata::CDataView::Done();
  graphView = splitBar = statsSheet = nullptr;
  statsScroller = nullptr;
}

qk::BOOL CTrendViewer::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  // This message is posted by SetDocumentPrinting. It is answered here and not passed on, because
  // the viewer has been taken down by the time Done returns.
  if (msg == kMsgDoneViewer) {
    result = 0;
    Done();
    return 1;
  }
  return vdata::CDataView::ReceiveMsg(msg, wParam, lParam, result);
}


void CTrendViewer::SetSelect(bool on) {
  if (on) UpdateMenu();
  vdata::CDataView::SetSelect(on);
}



void CTrendViewer::LoadModule() {
  // The handle is kept, so the library is loaded once. After a failed load Module is still null
  // and the next call tries again.
  if (Module == nullptr) Module = w32::LoadLibraryA(kLibraryName);
}

void CTrendViewer::SetDocumentPrinting(bool printing) {
  if (!printing) {
    CalcTrendLines();
    InvalidateView();
    if (doneAfterPrint) {
      const w32::HWND h = GetWndHandle();
      // The message is posted instead of calling Done directly, because the base class call below
      // still has to work on a live viewer. Without a window handle nothing is posted.
      if (h != nullptr) w32::PostMessageW(h, kMsgDoneViewer, 0, 0);
    }
  }
  vdata::CDataView::SetDocumentPrinting(printing);
}

vdata::TStr3_ CTrendViewer::GetDataId() { return kTrendId; }

// The series decide: a viewer with sources but no series counts as empty.
bool CTrendViewer::DataEmpty() { return series.IsEmpty(); }


void CTrendViewer::SetSaved(bool saved) {
  // The comparison is made after the base class call and uses the resulting member, not the
  // argument, so the title and the status bar are renewed only when the state really changed.
  const bool before = Saved;
  vdata::CDataView::SetSaved(saved);
  if (before != Saved) {
    CreateTitle();
    if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
  }
}

void CTrendViewer::CreateTitle() {
  SetWinTitle(vwin::CreateTitleString(dv_trend_::_Trend, FileName, !Saved, kTitleHigh).c_str());
}


// Lists the ids in two steps. NilId on entry gives kTrendId with its description; any other id
// gives NilId with an empty description, which ends the list. If the buffer's highest index is
// below kIdHigh, nothing is written.
void CTrendViewer::GetOpenId(DWORD high, char* id, DWORD descHigh, char* desc) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const bool first = current == vdata::NilId;
  const vdata::TStr3_& next = first ? kTrendId : vdata::NilId;
  std::memcpy(id, next.data(), next.size());
  if (high > vdata::kIdHigh) id[vdata::kIdHigh + 1] = '\0';
  if (desc != nullptr) {
    const char* text = first ? dv_trend_::_DataViewFiles : "";
    // descHigh is the highest index, so the closing zero still fits: with descHigh = 10 a long
    // text fills indexes 0 to 9 and the zero goes to 10.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), descHigh);
    std::memcpy(desc, text, n);
    desc[n] = '\0';
  }
}

void CTrendViewer::GetSaveId(DWORD high, char* id, DWORD descHigh, char* desc) { GetOpenId(high, id, descHigh, desc); }


void CTrendViewer::DoneFriendWinViews() {
  friendMenu = nullptr;
  friendToolBox = nullptr;
  friendStatusBar = nullptr;
  vdata::CDataView::DoneFriendWinViews();
}

// Both spellings end in SetEmbeded, which sets the viewer's own flag before telling the base
// class.
void CTrendViewer::SetEmbedded(bool embedded) { SetEmbeded(embedded); }

void CTrendViewer::SetEmbeded(bool on) {
  embeded = on;
  vdata::CDataView::SetEmbedded(on);
}


// Init has to come first, because CopyData writes into the contexts and children it creates. The
// caller receives the new viewer.
vdata::CDataView* CTrendViewer::Copy() {
  auto* copy = new CTrendViewer;
  copy->Init(Rect);
  copy->CopyData(this);
  return copy;
}

// Counts from zero. An index at or past the end gives nullptr, because the walk stops when the
// list runs out.
CSerieDescriptor* CTrendViewer::SerieAt(DWORD index) {
  vlist::CListElem* e = series.first;
  for (DWORD i = 0; e != nullptr && i < index; ++i) e = e->next;
  return static_cast<CSerieDescriptor*>(e);
}

void CTrendViewer::CopyData(vdata::CDataView* sourceView) {
  // Copying from itself must be refused, since the Clear below would empty the very data to be
  // copied.
  if (sourceView == nullptr || sourceView == this || !sourceView->DataCompatible(kTrendId)) return;
  auto* src = dynamic_cast<CTrendViewer*>(sourceView);
  if (src == nullptr) return;
  Clear();
  std::memcpy(title, src->title, sizeof title);
  std::memcpy(legendTitle, src->legendTitle, sizeof legendTitle);
  // The fonts are the copy's own references.
  titleFont = vgr::FontFromDescription(vgr::FontDescription(src->titleFont));
  showGrid = src->showGrid;
  hGrid = src->hGrid;
  vGrid = src->vGrid;
  gridLine = src->gridLine;
  content = src->content;
  {
    const std::uint8_t f = PGContext->Flags;
    // Released before the assignment overwrites the pointer. The pointer which then arrives
    // belongs to the source viewer, so it is replaced by a font built from its description.
    vgr::ReleaseFont(PGContext->Font);
    *PGContext = *src->PGContext;
    PGContext->Flags = f;
    PGContext->Font = vgr::FontFromDescription(vgr::FontDescription(src->PGContext->Font));
  }
  titleColor = src->titleColor;
  borderColor = src->borderColor;
  if (statsScroller != nullptr && statsScroller->PGContext != nullptr) statsScroller->PGContext->PaperColor = borderColor;
  if (statsSheet != nullptr && src->statsSheet != nullptr && statsSheet->PGContext != nullptr &&
      src->statsSheet->PGContext != nullptr) {
    const std::uint8_t f = statsSheet->PGContext->Flags;
    *statsSheet->PGContext = *src->statsSheet->PGContext;
    statsSheet->PGContext->Flags = f;
    statsSheet->PGContext->Font = PGContext->Font;
  }
  std::memcpy(fileMask, src->fileMask, sizeof fileMask);
  utilkit::DStrAssign(sqlCommand, src->sqlCommand);
  graphLength = src->graphLength;
  odbc.CopySelfData(src->odbc);
  std::memcpy(dateItem, src->dateItem, sizeof dateItem);
  std::memcpy(timeItem, src->timeItem, sizeof timeItem);
  std::memcpy(timeMask, src->timeMask, sizeof timeMask);
  std::memcpy(timeFormat, src->timeFormat, sizeof timeFormat);
  std::memcpy(dateFormat, src->dateFormat, sizeof dateFormat);
  showTime = src->showTime;
  showDate = src->showDate;
  samplesRead = src->samplesRead;
  plotCount = src->plotCount;
  graphWidth = src->graphWidth;
  graphDepth = src->graphDepth;
  units = src->units;
  bwPrint = src->bwPrint;
  landscape = src->landscape;
  CopySeries(src->series, series);
  if (src->plots != nullptr && plotCount > 0) {
    plots = new TPlot[plotCount];
    for (DWORD i = 0; i < plotCount; ++i) {
      const TPlot& from = src->plots[i];
      TPlot& to = plots[i];
      if (from.values != nullptr) {
        // Sized by the source's window length, because this viewer's own is 0 after Clear and is
        // set only with the stamps. Points and segments are not copied.
        to.values = new double[src->windowLength_]();
        std::memcpy(to.values, from.values, sizeof(double) * src->windowLength_);
      }
      to.offset = from.offset;
      to.scale = from.scale;
      to.color = from.color;
      to.screenLine = from.screenLine;
      to.printLine = from.printLine;
      to.hidden = from.hidden;
      std::memcpy(to.statValues, from.statValues, sizeof to.statValues);
    }
  }
  if (src->stamps != nullptr) {
    stamps = new TStamp[src->windowLength_];
    windowLength_ = src->windowLength_;
    std::memcpy(static_cast<void*>(stamps), src->stamps, sizeof(TStamp) * windowLength_);
  }
  statsVisible = src->statsVisible;
  std::memcpy(static_cast<void*>(stats), src->stats, sizeof stats);
  statsLabelWidth = src->statsLabelWidth;
  statsWidth = src->statsWidth;
  statsHeight = src->statsHeight;
  // Table sources read on a connection of the copy's own.
  if (odbc.enabled && src->odbc.Connected() && !odbc.Init(DWORD(std::strlen(src->odbc.tableMask)), src->odbc.tableMask, this))
    ODBCErrorBox();
  for (vlist::CBListElem* e = src->files.first; e != nullptr; e = e->next) {
    auto* from = static_cast<CFileListElem*>(e);
    CFileListElem* to = nullptr;
    // The copy's own setting selects the kind of source. A table source also takes over its
    // statements and the mark for a user query.
    if (odbc.enabled) {
      auto* t = utilkit::StorageNew<CODBCFileListElem>();
      if (auto* f = dynamic_cast<CODBCFileListElem*>(from)) {
        utilkit::DStrAssign(t->statement, f->statement);
        utilkit::DStrAssign(t->plainStatement, f->plainStatement);
        t->userQuery = f->userQuery;
      }
      to = t;
    } else {
      to = utilkit::StorageNew<CDBFFileListElem>();
    }
    std::memcpy(to->path, from->path, sizeof to->path);
    files.Append(to);
    if (from->IsOpen()) {
      char error[80] = {};
      to->Open(this, &odbc, sizeof error - 1, error);
    }
    // A copied stamp still points into the other viewer's list. It is redirected to the new
    // element, because PrepareSeriesValues accepts only sources found in this viewer's own list.
    for (DWORD k = 0; stamps != nullptr && k < windowLength_; ++k)
      if (stamps[k].source == from) stamps[k].source = to;
  }
  cursorX = src->cursorX;
  cursorPos = src->cursorPos;
  showCursor = src->showCursor;
  NewRect(Rect);
  // The first stamp tells where the window begins, so the copy rereads the same section from its
  // own sources. Without one, reading starts at record 1 of the first source.
  CFileListElem* first = stamps != nullptr ? stamps[0].source : nullptr;
  PrepareSeriesValues(first, first != nullptr ? stamps[0].position : 1);
  CalcStatisticsValues();
  NewRect(Rect);
}

}  // namespace dv_trend
