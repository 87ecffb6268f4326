// The table view's life cycle: construction, Init, Clear, ClearAllLayers,
// CopyData, Done and the disposal of the friend views; the read-only
// rules, the paste command's state, the format lists with the
// import/export plug-in, the find history in the registry, the area frame
// and the host operations of the procedure language.
#include "dv_grid/tableview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/fonts.h"
#include "dv_grid/items.h"
#include "dv_grid/status.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vini.h"
#include "w32/clipboard.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace dv_grid {

namespace {

constexpr char kLibraryFile[] = "dv_grid.dll";
constexpr char kPluginFile[] = "grid_io.dll";
constexpr char kGetOpenId[] = "GetOpenId";
constexpr char kGetSaveId[] = "GetSaveId";
constexpr char kReadOnlySection[] = "qk_setup";
constexpr char kReadOnlyKey[] = "dv_read_only";
constexpr char kHistoryKey[] = "\\Sheetwright";
constexpr char kFindSection[] = "Find Text";
constexpr char kReplaceSection[] = "Replace Text";
constexpr std::uint32_t kHistoryMax = 16;
constexpr std::uint32_t kHistoryValueHigh = 259;
constexpr std::uint32_t kUserColor = 0x00FFFFFF;
constexpr std::int32_t kColWidthExtra = 55;
constexpr std::int32_t kRowHeightExtra = 16;
constexpr std::uint32_t kTextAttrLeft = 16;
constexpr std::uint32_t kPaintStatusAll = 63;
constexpr std::uint32_t kFormatIdHigh = 31;
constexpr std::uint32_t kFormatDescHigh = 80;
// Menu items a new document resets.
constexpr std::uint32_t cmLayerNames = 2072;
constexpr std::uint32_t cmMoveDataView = 2107;
// Offsets of the document record: the date, the time code, then the locks.
constexpr std::size_t kDocRecTime = 8;
// The item types PutValue writes.
constexpr std::uint8_t kItemEmpty = 0;
constexpr std::uint8_t kItemNumber = 2;
constexpr std::uint8_t kItemText = 3;
constexpr std::uint8_t kItemLogical = 4;
// The value kinds PutValue reads.
constexpr std::uint32_t kValueLogical = 2;
constexpr std::uint32_t kValueFirstNumber = 3;
constexpr std::uint32_t kValueLastNumber = 9;
constexpr std::uint32_t kValueText = 10;
constexpr std::int32_t kNoMethod = -1;
// The view's own context: white ink and paper, grey shadows, the small
// font; painting starts with the dark grey ink in plain write mode.
constexpr vgr::TColor kContextWhite = 0xFFFFFF;
constexpr vgr::TColor kContextDark = 0x7F7F7F;
constexpr vgr::TColor kContextLight = 0xBFBFBF;
constexpr std::uint32_t kContextWriteMode = 4;
constexpr char kRowHeadSample[] = "9999";
constexpr std::int32_t kRowHeadExtra = 8;
constexpr std::int32_t kColHeadExtra = 2;

// The plug-in's format walk: (id high, id, description high, description).
using TScanFormat = void (*)(std::uint32_t, char*, std::uint32_t, char*);

void CopyCut(const char* text, std::uint32_t high, char* out) {
  if (out == nullptr) return;
  std::size_t n = std::min<std::size_t>(std::strlen(text), high);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

void AppendFormat(vlist::CBList& list, const char* id, const char* description) {
  auto* e = utilkit::StorageNew<CFormatElem>();
  CopyCut(id, kFormatIdHigh, e->id);
  CopyCut(description, kFormatDescHigh, e->description);
  list.Append(e);
}

void DisposeElems(vlist::CBList& list) { list.DisposeList(); }

// Widths (heights) with their flag bits, hidden ones included, in their
// packed form.
void CopySizes(sw_dlg::CElemSize& to, const sw_dlg::CElemSize& from) {
  sw_dlg::TElemRec rec;
  if (from.Pack(rec, false)) to.Unpack(rec);
}
// Value names of the find history: "0" ... "9", "A" ... "F".
std::string HistoryName(std::uint32_t index) {
  char name[2] = {static_cast<char>(index < 10 ? '0' + index : 'A' + (index - 10)), '\0'};
  return name;
}

std::string HistoryPath() { return vcore::GetRegistryIniPath() + kHistoryKey; }

void ReadList(vscan::CRegScannerA& scanner, const char* section, vlist::CBList& list) {
  if (!scanner.SetSection(qk::DWORD(std::strlen(section)), section)) return;
  for (std::uint32_t i = 0; i < kHistoryMax; ++i) {
    const std::string name = HistoryName(i);
    char text[kHistoryValueHigh + 1] = {};
    if (!scanner.GetKeyStr(qk::DWORD(name.size()), name.c_str(), kHistoryValueHigh, text)) continue;
    auto* e = utilkit::StorageNew<CTextElem>();
    CopyCut(text, kTextHigh, e->text);
    list.Append(e);
  }
}

void WriteList(vscan::CRegScannerA& scanner, const char* section, vlist::CBList& list) {
  if (list.IsEmpty()) return;
  const qk::DWORD high = qk::DWORD(std::strlen(section));
  if (!scanner.SetSection(high, section) && !scanner.CreateSection(high, section)) return;
  std::uint32_t index = 0;
  for (vlist::CBListElem* p = list.first; p != nullptr && index < kHistoryMax; p = p->next, ++index) {
    const std::string name = HistoryName(index);
    const char* text = static_cast<CTextElem*>(p)->text;
    scanner.SetKeyStr(qk::DWORD(name.size()), name.c_str(), qk::DWORD(std::strlen(text)), text);
  }
}

}  // namespace

namespace {
// The table views made and not yet ended (GUI thread): the character-set
// list they share goes with the last of them, not with a scratch view that
// a copy ends while the document's view lives on.
int g_viewsInUse = 0;
}  // namespace

CTableView::CTableView() {
  ++g_viewsInUse;
  std::fill(std::begin(UserColors), std::end(UserColors), kUserColor);
  Overwrite.InitData();
  LogicalValue.Init();
  DpiX = std::int32_t(sw_dlg::GetDisplayDPI(true));
  DpiY = std::int32_t(sw_dlg::GetDisplayDPI(false));
  TableClipFormat = w32::RegisterClipboardFormatA(dv_grid_::idTableClipboard);
  GraphClipFormat = w32::RegisterClipboardFormatA(dv_grid_::idGraphClipboard);
  InitContext();
  PDocRec = new std::uint8_t[kDocRecSize]();
  gr_dta::InitHeader(CphHeader);
}

CTableView::~CTableView() {
  if (!(State & stDisposing)) --g_viewsInUse;
  if (PGraphArea) Forget(PGraphArea.get());
  delete[] PDocRec;
  PDocRec = nullptr;
  delete PDTA;
  PDTA = nullptr;
}

void CTableView::Init(std::int32_t rows, std::int32_t cols, const vdata::TRect& rect) {
  // The limits hold above and below: a table needs one row and one column.
  Rows = std::clamp(rows, 1, kMaxRows);
  Cols = cols == -1 ? kMaxCols : std::clamp(cols, 1, kMaxCols);
  vdata::CDataView::Init(rect);
  vgr::TIcon icon = nullptr;
  char name[80] = {};
  vdata::TStr3_ id = vdata::NilId;
  for (std::uint32_t i = 0; vdata::DataViewBase != nullptr &&
                            vdata::DataViewBase->GetDataViewProp2(i, id, sizeof(name) - 1, name, &icon);
       ++i) {
    auto* e = utilkit::StorageNew<CTextElem>();
    CopyCut(name, kTitleHigh, e->text);
    DataViewKinds.Append(e);
  }
  FillFormats();
  BuildSettingsMenu();
  SetToolBar();
  PaintStatus = kPaintStatusAll;
  SetWinTitle(dv_grid_::_WinTitle);
  // The DataView's name, which the framework's boxes (the not-saved
  // question, a failed open or save) take as their title.
  Caption = dv_grid_::_WinTitle;
  VGridWidth = HGridWidth = 1;
  ColSize.Init(kMaxCols, std::uint16_t(VGridWidth + kColWidthExtra), 1);
  RowSize.Init(kMaxRows, std::uint16_t(HGridWidth + kRowHeightExtra), 0);
  PDTA = new sw_dta::CDataTable;
  PDTA->Init(this, Rows, Cols);
  PDTA->frameList = &FrameList;
  if (Options & opUndo) PDTA->UndoInit();
  AreaListOn = 0;
  SelectAreas.DisposeList();
  LogPos = {};
  ActualCol = LogPos.x;
  ActualRow = LogPos.y;
  NewLogDim({Cols, Rows});
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  FileName[0] = '\0';
  FileName2[0] = '\0';
  Saved = true;
  EditX = 0;
  TextAttr = kTextAttrLeft;
  LayerList.Clear();
  LayerList.SetLastIndex(0);
  LayerList.InitList(Common.newLayers);
  Expression.Init(PDTA, &LayerList, compiler, this);
  Expression.logicalValues = &LogicalValue;
  ActualLayer = 1;
  LayerParams.Init(&LayerList);
  CreateTitle();
  ReadReadOnlySetting();
  // The scripts of the installed fonts, which the font names carry.
  sw_dlg::CharSetToList();
  ReadFindHistory();
  GetElem();
  StampDocRec();
  gr_dta::InitHeader(CphHeader);
}

void CTableView::Done() {
  // Once: the view's window ends it, and its maker may end it again.
  if (State & stDisposing) return;
  // A long operation that did not end its progress bar.
  DoneBarView();
  if (PHelp != nullptr) {
    PHelp->Done();
    delete PHelp;
    PHelp = nullptr;
  }
  gr_dta::DoneKey(CphHeader);
  State |= stDisposing;
  --g_viewsInUse;
  if (PGraphArea) {
    Forget(PGraphArea.get());
    PGraphArea.reset();
  }
  sw_comp::CAbstractTableView::Done();
  Overwrite.Done();
  // The engine lets go of the data table's hooks, so it goes first.
  Expression.Done();
  if (PDTA != nullptr) {
    if (Options & opUndo) PDTA->UndoDone();
    PDTA->Done();
    delete PDTA;
    PDTA = nullptr;
  }
  FrameList.Done();
  PastedFrames.clear();
  DisposeElems(DataViewKinds);
  DisposeElems(OpenIds);
  DisposeElems(SaveIds);
  LayerList.Done();
  LayerParams.Clear();
  ColSize.Done();
  RowSize.Done();
  // Only when the window's friend views were not disposed first.
  if (PFontCombo != nullptr) PFontCombo->Done();
  if (PSizeCombo != nullptr) PSizeCombo->Done();
  PFontCombo = nullptr;
  PSizeCombo = nullptr;
  PFontNames.clear();
  delete[] PDocRec;
  PDocRec = nullptr;
  WriteFindHistory();
  DisposeElems(FindList);
  DisposeElems(ReplaceList);
  if (g_viewsInUse == 0) gr_dta::CharSetList.DisposeList();
  SelectAreas.DisposeList();
  vdata::CDataView::Done();
}

void CTableView::Clear() {
  PaintViewSelectBorder(false);
  ClearAllLayers(true);
  if (PDocRec == nullptr) PDocRec = new std::uint8_t[kDocRecSize];
  std::memset(PDocRec, 0, kDocRecSize);
  StampDocRec();
  ReadReadOnlySetting();
  Options &= ~opReadOnlyFile;
  CutFile.clear();
  CutFileLeftOut.clear();
  // A new document: nothing to undo, and no layer locked.
  if (PMenuBar != nullptr) {
    PMenuBar->Disable(cmUnlockLayer);
    PMenuBar->Enable(cmLockLayer);
    PMenuBar->Disable(cmUndo);
    PMenuBar->Disable(cmRedo);
  }
  if (PToolBox != nullptr) {
    PToolBox->Disable(cmUndo);
    PToolBox->Disable(cmRedo);
  }
  PaintViewSelectBorder(true);
}

void CTableView::LayoutWindowFriends() {
  if (Container != nullptr && Container->WindowInterior) Container->LayoutFriendViews();
}

void CTableView::ClearAllLayers(bool reset) {
  if (program != nullptr) {
    program->Done();
  }
  // The selected frame lets go of its handles before the frames go.
  DonePoints();
  Expression.Clear();
  if (PDTA != nullptr) {
    // The print page's header and footer keep their fonts through the
    // new font list.
    struct TKeptFont {
      std::uint32_t* handle;
      char face[81] = {};
      std::uint32_t size = 0, style = 0;
      bool known = false;
    } kept[] = {{&PrintPage.headerFont}, {&PrintPage.footerFont}};
    if (PDTA->fontList != nullptr)
      for (TKeptFont& k : kept) k.known = PDTA->fontList->GetNameEx(*k.handle, k.face, k.size, k.style);
    PDTA->Clear();
    InitStyle();
    if (PDTA->fontList != nullptr)
      for (TKeptFont& k : kept)
        if (k.known) *k.handle = PDTA->fontList->PackedFont(k.face, k.size, k.style);
  }
  FrameList.Done();
  PastedFrames.clear();
  if (PGContext != nullptr) PaintFont = PGContext->Font;
  AreaListOn = 0;
  SelectAreas.DisposeList();
  NewLogDim({Cols, Rows});
  ColSize.Clear();
  RowSize.Clear();
  LogPos = {};
  ActualCol = ActualRow = 0;
  SelFrom = SelTo = SelShift = {};
  if (PaintStatus != kPaintStatusAll) {
    PaintStatus = kPaintStatusAll;
    CheckPaintStatus();
    LayoutWindowFriends();
  }
  PrintAreaSet = 0;
  if (PMenuBar != nullptr) {
    PMenuBar->Check(cmCancelPrintArea);
    PMenuBar->Uncheck(cmMarkPrintArea);
  }
  for (char* text : {PrintPage.name, PrintPage.date, PrintPage.time}) std::snprintf(text, 13, "%12s", "");
  PrintPage.header[0] = PrintPage.footer[0] = '\0';
  ShiftX = ShiftY = TitleWidth = TitleHeight = TitleCols = TitleRows = TitleCol = TitleRow = 0;
  State = 0;
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  Saved = true;
  PActFrame = PHiddenFrame = nullptr;
  if (PToolBox != nullptr && PEditLine != nullptr && PEditLine->Box() != nullptr) PEditLine->Box()->SetText("");
  Overwrite.InitData();
  DisplayUpdate();
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) {
    status->ClearValue();
    status->InvalidateView();
  }
  SetToolBar();
  SelectPoints(false);
  FileName[0] = '\0';
  Info = {};
  CreateTitle();
  LayerParams.Clear();
  if (reset) {
    if (PMenuBar != nullptr) {
      PMenuBar->Uncheck(cmTable3D);
      PMenuBar->Disable(cmLayerTabs);
      PMenuBar->Enable(cmLayerNames);
      PMenuBar->Enable(cmClearAllLayers);
      PMenuBar->Disable(cmMoveDataView);
    }
    LayoutWindowFriends();
    LayerList.Done();
    LayerParams.Clear();
    LayerList.SetLastIndex(Common.newLayers);
    if (auto* bar = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) bar->Set3DTable(false);
    CreateTitle();
  }
  ActualLayer = 1;
  LayerParams.Init(&LayerList);
  PaintModified(false);
  std::fill(std::begin(UserColors), std::end(UserColors), kUserColor);
  gr_dta::DoneKey(CphHeader);
  gr_dta::InitHeader(CphHeader);
}

void CTableView::CopyData(vdata::CDataView* source) {
  auto* other = dynamic_cast<CTableView*>(source);
  if (other == nullptr || other->PDTA == nullptr || PDTA == nullptr) return;
  Clear();
  PDTA->CopyData(*other->PDTA);
  LogPos = {};
  NewLogDim(other->LogDim);
  ActualCol = ActualRow = 0;
  Rows = other->Rows;
  Cols = other->Cols;
  PrintPage = other->PrintPage;
  std::memcpy(FileName, other->FileName, sizeof(FileName));
  Table3D = other->Table3D;
  HGrid = other->HGrid;
  VGrid = other->VGrid;
  HGridWidth = other->HGridWidth;
  VGridWidth = other->VGridWidth;
  PrintArea = other->PrintArea;
  PrintAreaSet = other->PrintAreaSet;
  PrintLayerFrom = other->PrintLayerFrom;
  PrintLayerTo = other->PrintLayerTo;
  LogicalValue = other->LogicalValue;
  ActualLayer = other->ActualLayer;
  LayerParams.Clear();
  // The source's parameters of all layers: its array starts at layer 1.
  LayerParams.CopyData(
      *reinterpret_cast<const sw_dlg::TLayerInterval(*)[sw_dta::kMaxLayers]>(&other->LayerParams.Layer(1)));
  LayerList.CopyData(other->LayerList);
  // The cells keep their number formats and fonts by handle: both lists
  // come along.
  if (PDTA->numberList != nullptr && other->PDTA->numberList != nullptr)
    PDTA->numberList->CopyData(*other->PDTA->numberList);
  if (PDTA->fontList != nullptr && other->PDTA->fontList != nullptr) PDTA->fontList->CopyData(*other->PDTA->fontList);
  CopySizes(ColSize, other->ColSize);
  CopySizes(RowSize, other->RowSize);
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  Saved = true;
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  Expression.CopyData(other->Expression);
  Expression.MakeExprList();
  Expression.EvaluateAll();
  CopyAllFrames(*other);
  RecalcFrames(FrameList, LogPos, true);
  CreateTitle();
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  InvalidateView();
  Paint();
  GetElem();
}

vdata::CDataView* CTableView::Copy() {
  const vdata::TRect rect = Rect;
  auto* view = new CTableView;
  view->Init(Rows, Cols, rect);
  view->CopyData(this);
  return view;
}

void CTableView::LoadModule() { Module = w32::LoadLibraryA(kLibraryFile); }

vdata::TStr3_ CTableView::GetDataId() { return gr_const::cTableDLLId; }

void CTableView::SetEditable(bool editable) {
  bool value = editable;
  if ((State & stReadOnlySetting) || (Options & opReadOnlyFile)) value = false;
  if (PDocRec != nullptr && ActualLayer >= 1 && ActualLayer <= kMaxLayerIndex &&
      PDocRec[kDocRecLocks + std::size_t(ActualLayer - 1) * kLayerLockSize] != 0)
    value = false;
  // The border is drawn solid in an editable view, dotted otherwise.
  PaintViewSelectBorder(false);
  vdata::CDataView::SetEditable(value);
  PaintViewSelectBorder(true);
  FrameList.SetEditable(value);
}

void CTableView::SetEmbedded(bool embedded) {
  if (embedded) Options |= opEmbedded;
  else Options &= ~opEmbedded;
  vdata::CDataView::SetEmbedded(embedded);
}

bool CTableView::DataEmpty() {
  if (PDTA != nullptr && !PDTA->DataEmpty()) return false;
  return FrameList.FramesInLayer(std::uint32_t(ActualLayer)) == 0;
}

void CTableView::SendEvent(std::uint32_t) {}

void CTableView::SetSelect(bool select) {
  if (select) {
    const bool paste = IsClipboardAvailable();
    auto apply = [paste](auto* target) {
      if (target == nullptr) return;
      if (paste) target->Enable(cmPaste);
      else target->Disable(cmPaste);
    };
    apply(Menu);
    apply(PMenuBar);
    apply(PToolBox);
  }
  vdata::CDataView::SetSelect(select);
}

bool CTableView::IsClipboardAvailable() {
  for (const std::uint32_t format : {TableClipFormat, std::uint32_t(w32::CF_TEXT), std::uint32_t(w32::CF_DIB),
                                     GraphClipFormat})
    if (format != 0 && w32::IsClipboardFormatAvailable(format)) return true;
  return false;
}

void CTableView::DoneFriendWinViews() {
  if (PToolBox != nullptr && PEditLine != nullptr) {
    // The edit line ends an edit in progress first.
    vcore::TEvent end;
    end.Kind = evCommand;
    end.Code = cmEndEditLine;
    PEditLine->ReceiveEvent(&end);
  }
  // What the view made for the window is ended and freed here, the boxes
  // and the edit line (which the tool box shows but does not own) before
  // the box; a friend someone else made is only ended.
  std::vector<view::CView*> made;
  made.swap(madeFriends_);
  auto end = [&made](auto*& friendView) {
    if (friendView == nullptr) return;
    view::CView* v = friendView;
    friendView = nullptr;
    if (std::find(made.begin(), made.end(), v) == made.end()) v->Done();
  };
  PFileMenu = nullptr;
  PFramesMenuItem = -1;
  end(PMenuBar);
  if (PToolBox != nullptr) {
    PEditLine = nullptr;
    PFontCombo = nullptr;
    PSizeCombo = PStyleCombo = nullptr;
  }
  end(PToolBox);
  end(PStatusBar);
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    (*it)->Done();
    delete *it;
  }
}

void CTableView::DoneFriendViews() {
  for (view::CView** friendView : {&PColHead, &PRowHead, &PCornerView, &PVScrollCorner, &PHScrollCorner, &PLayerBar})
    if (*friendView != nullptr) (*friendView)->Done();
  PColHead = PRowHead = PCornerView = PVScrollCorner = PHScrollCorner = PLayerBar = nullptr;
  std::vector<view::CView*> made;
  made.swap(madeViews_);
  for (view::CView* v : made) delete v;
}

void CTableView::Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t t,
                       const sw_dlg::TTableArea& area) {
  // An edge whose cell lies before the first shown one is scrolled away,
  // unless the cell is one of the locked titles.
  const bool rowAway = area.firstRow < LogPos.y && (TitleRows == 0 || area.firstRow >= TitleRows);
  const bool colAway = area.firstCol < LogPos.x && (TitleCols == 0 || area.firstCol >= TitleCols);
  // Each edge as lines of the ink, so that its style shows (a read-only
  // view's frame is dotted); no pixel is drawn twice, as the frame may be
  // drawn by exclusive-or.
  auto rows = [](std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t n) {
    for (std::int32_t i = 0; i < n && x2 >= x1; ++i) vgr::Line(x1, y1 + i, x2, y1 + i);
  };
  auto cols = [](std::int32_t y1, std::int32_t y2, std::int32_t x1, std::int32_t n) {
    for (std::int32_t i = 0; i < n && y2 >= y1; ++i) vgr::Line(x1 + i, y1, x1 + i, y2);
  };
  std::int32_t top = y;
  if (y >= 0 && !rowAway) {
    rows(x, x + w - 1, y, t);
    top = y + t;
  }
  if (y + h < Rect.h) rows(x, x + w - 1, y + h - t, t);
  if (x >= 0 && !colAway) cols(top, top + h - 2 * t - 1, x, t);
  if (x + w < Rect.w) cols(top, top + h - 2 * t - 1, x + w - t, t);
}

// --- Host operations -----------------------------------------------------------------------------

std::int32_t CTableView::GetIdOfName(std::uint32_t, const char*) { return kNoMethod; }

bool CTableView::Invoke(std::int32_t, sw_expr::TValueArray, sw_expr::TValue*, std::uint32_t, std::uint32_t, char*) {
  return false;
}

bool CTableView::PutValue(std::int32_t layer, std::int32_t row, std::int32_t col, sw_expr::TValue value) {
  const auto l = std::uint32_t(layer), r = std::uint32_t(row), c = std::uint32_t(col);
  if (l > std::uint32_t(kMaxLayerIndex) || r >= std::uint32_t(kMaxRows) || c >= std::uint32_t(kMaxCols)) return false;
  if (PDTA == nullptr) return false;
  PDTA->SeekLayerElem(layer, row, col);
  PDTA->GetElem();
  // The columns the present text covers, repainted with the new text's.
  std::int32_t col1 = col, col2 = col;
  if (CalcElemCols(layer, row, col, col1, col2)) PDTA->ReadElem(row, col);
  gr_dta::TItem& item = PDTA->item;
  if (value.type == kValueLogical) {
    item.type = kItemLogical;
    item.value[0] = value.byte;
  } else if (value.type >= kValueFirstNumber && value.type <= kValueLastNumber) {
    item.type = kItemNumber;
    std::memcpy(item.value, &value.real, sizeof(value.real));
  } else if (value.type == kValueText) {
    // The item holds 255 characters behind its length byte: a longer text
    // keeps its first 255.
    const char* text = value.str != nullptr ? value.str : "";
    const std::size_t n = std::min<std::size_t>(std::strlen(text), kTextHigh);
    item.type = kItemText;
    item.value[0] = std::uint8_t(n);
    std::memcpy(item.value + 1, text, n);
    item.textEnd = 0;
    if (n < kTextHigh) item.value[1 + n] = 0;
  } else {
    item.type = kItemEmpty;
  }
  if (!PDTA->PutElem()) return false;
  InvalidateItem(col1, col2);
  return true;
}

bool CTableView::CellExist(std::uint32_t layer, std::uint32_t row, std::uint32_t col, std::uint32_t high,
                           char* msg) {
  const char* error = nullptr;
  if (layer > std::uint32_t(LayerList.GetLastIndex())) error = dv_grid_::_BadLayer;
  else if (row >= std::uint32_t(kMaxRows)) error = dv_grid_::_BadRow;
  else if (col >= std::uint32_t(kMaxCols)) error = dv_grid_::_BadCol;
  if (error == nullptr) return true;
  CopyCut(error, high, msg);
  return false;
}

// --- Settings, formats, history ------------------------------------------------------------------

void CTableView::InitContext() {
  if (PGContext == nullptr || !(PGContext->Flags & vgr::gcOwned)) MakeOwnContext(view::gckDefault);
  vgr::TGContext& gc = *PGContext;
  gc.Font = vgr::SmallFont();
  gc.InkColor = gc.PaperColor = kContextWhite;
  gc.BShadow = kContextDark;
  gc.TShadowAlt = kContextLight;
  ColHeadHeight = vgr::GetTextD(gc.Font) + kColHeadExtra;
  RowHeadWidth = vgr::GetTextW(gc.Font, std::uint32_t(std::strlen(kRowHeadSample)) - 1, kRowHeadSample) + kRowHeadExtra;
  gc.InkColor = kContextDark;
  gc.WriteMode = kContextWriteMode;
}

void CTableView::BuildSettingsMenu() {
  if (Menu == nullptr) return;
  auto* settings = new view::CPopUpMenu;
  settings->AddItem(dv_grid_::_TableColors, nullptr, -1, nullptr, nullptr, cmTableColors);
  settings->AddItem(dv_grid_::_GridDialog, nullptr, -1, nullptr, nullptr, cmGridDialog);
  settings->AddItem(dv_grid_::_HeaderFooter, nullptr, -1, nullptr, nullptr, cmHeaderFooter);
  settings->InitItems();
  Menu->AddMenu(dv_grid_::_Setup, -1, nullptr, nullptr, settings);
  Menu->InitItems();
}

void CTableView::ReadReadOnlySetting() {
  if (!vcore::IniBase.ReadBool(kReadOnlySection, kReadOnlyKey, false)) return;
  State |= stReadOnlySetting;
  SetEditable(false);
}

void CTableView::StampDocRec() {
  if (PDocRec == nullptr) return;
  std::int32_t year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0, ms = 0;
  vcore::GetDate(year, month, day, weekday);
  vcore::GetTime(hour, minute, second, ms);
  const double jd = vdate::DateToJD(year, month, day, 0.5);
  const std::uint32_t code = std::uint32_t(hour * 2000 + minute * 100 + second + ms / 10);
  std::memcpy(PDocRec, &jd, sizeof(jd));
  for (std::size_t i = 0; i < 4; ++i) PDocRec[kDocRecTime + i] = std::uint8_t(code >> (8 * i));
}

void CTableView::FillFormats() {
  AppendFormat(OpenIds, ".TBW", dv_grid_::_FileTBW);
  AppendFormat(SaveIds, ".TBW", dv_grid_::_FileTBW);
  const std::string path = vcore::RunPath() + kPluginFile;
  w32::HMODULE plugin = w32::LoadLibraryA(path.c_str());
  if (plugin == nullptr) return;
  const std::pair<const char*, vlist::CBList*> walks[] = {{kGetOpenId, &OpenIds}, {kGetSaveId, &SaveIds}};
  for (const auto& [entry, list] : walks) {
    auto scan = reinterpret_cast<TScanFormat>(reinterpret_cast<void*>(w32::GetProcAddress(plugin, entry)));
    if (scan == nullptr) continue;
    char id[kFormatIdHigh + 1] = ".TBW";
    char description[kFormatDescHigh + 1] = {};
    CopyCut(dv_grid_::_FileTBW, kFormatDescHigh, description);
    for (std::uint32_t guard = 0; guard < vdata::kMaxOpenIds; ++guard) {
      scan(kFormatIdHigh, id, kFormatDescHigh, description);
      if (std::memcmp(id, vdata::NilId.data(), vdata::NilId.size()) == 0) break;
      AppendFormat(*list, id, description);
    }
  }
  w32::FreeLibrary(plugin);
}

void CTableView::ReadFindHistory() {
  const std::string path = HistoryPath();
  vscan::CRegScannerA scanner;
  if (!scanner.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) return;
  ReadList(scanner, kFindSection, FindList);
  scanner.SetRootSection();
  ReadList(scanner, kReplaceSection, ReplaceList);
  scanner.Done();
}

void CTableView::WriteFindHistory() {
  if (FindList.IsEmpty() && ReplaceList.IsEmpty()) return;
  const std::string path = HistoryPath();
  vscan::CRegScannerA scanner;
  if (!scanner.Create(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) return;
  WriteList(scanner, kFindSection, FindList);
  scanner.SetRootSection();
  WriteList(scanner, kReplaceSection, ReplaceList);
  scanner.Done();
}

}  // namespace dv_grid
