// The settings dialog "Nastavení trendu": its four pages, the preview, the
// colour grid, the browse command, the series copy with its checks and
// the apply step.
#include "dv_trend/settingsdlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_layout.h"
#include "dv_trend/childviews.h"
#include "dv_trend/dialogs.h"
#include "dv_trend/texts.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "views/vgrtext.h"
#include "views/vscroll.h"
#include "w32/file.h"

namespace dv_trend {

namespace {

using dlg::Design;
using dlg::kEditH;
using dlg::Trimmed;

constexpr std::uint32_t kSettingsNameHigh = 79;
constexpr std::uint32_t kPathEditHigh = 259;
constexpr std::uint32_t kSQLHigh = 8191;
constexpr std::uint32_t kItemHigh = 63;
constexpr std::uint32_t kFormatHigh = 31;
constexpr std::uint32_t kStatTextHigh = 31;
constexpr std::int32_t kPreviewGrid = 4;
constexpr std::int32_t kPreviewScrollStep = 8;
constexpr vgr::TColor kGridFreeCell = 0xFFFFFF;

void CopyField(char* to, std::size_t size, const std::string& from) {
  const std::size_t n = std::min(from.size(), size - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

std::string FixedText(double value, std::int32_t decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), value);
  return text;
}

// A context copied over another, keeping the other's ownership flags and
// font.
void CopyContext(vgr::TGContext& to, const vgr::TGContext& from) {
  const std::uint8_t flags = to.Flags;
  vgr::HFONT font = to.Font;
  to = from;
  to.Flags = flags;
  to.Font = font;
}

// Replaces a font reference by one of its own of another font when their
// descriptions differ.
void TakeFont(vgr::HFONT& member, vgr::HFONT font) {
  if (font == nullptr || vgr::FontDescription(font) == vgr::FontDescription(member)) return;
  vgr::HFONT own = vgr::FontFromDescription(vgr::FontDescription(font));
  vgr::ReleaseFont(member);
  member = own;
}

void FreeSerie(CSerieDescriptor* serie) {
  void* p = serie;
  rtbase::StorageFree(p);
}

std::uint32_t SerieWarning(view::CEventHandler* owner, const char* text) {
  return vdlg::DoMessageBox(owner, dv_trend_::_Warning, text, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

// A dBase field name: "#", digits, capital letters and "_", not starting
// with a digit; the warning's text, or null.
const char* ItemNameFault(const std::string& name) {
  if (name.empty()) return dv_trend_::_ItemNameNotDefined;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return dv_trend_::_ItemNameCantBeginNumber;
  for (char c : name)
    if (!(c == '#' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
      return dv_trend_::_InadmissibleCharInItemName;
  return nullptr;
}

bool SameSerie(const CSerieDescriptor& a, const CSerieDescriptor& b) {
  return std::strcmp(a.itemName, b.itemName) == 0 && std::strcmp(a.label, b.label) == 0 &&
         std::strcmp(a.units, b.units) == 0 && a.precision == b.precision && a.rangeFrom == b.rangeFrom &&
         a.rangeTo == b.rangeTo && a.status == b.status && a.screenLine == b.screenLine && a.color == b.color;
}

}  // namespace

// --- The colour grid ----------------------------------------------------------------------------------

void CTrendColorBox::PutColor(vgr::TColor color) {
  color &= 0xFFFFFF;
  bool held = false;
  for (vgr::TColor c : Colors) held = held || (c & 0xFFFFFF) == color;
  if (!held) {
    std::int32_t column = kColumns - 1;
    for (std::int32_t c = 0; c < kColumns; ++c)
      if ((GetColorCell(c, 1) & 0xFFFFFF) == kGridFreeCell) {
        column = c;
        break;
      }
    SetColorCell(column, 1, color);
  }
  SetColorSelect(color);
}

// --- The tab ----------------------------------------------------------------------------------------------

CTrendSettingsTab::~CTrendSettingsTab() { FreeCopy(); }

void CTrendSettingsTab::FreeCopy() {
  seriesCopy.DisposeList();
  current = nullptr;
}

void CTrendSettingsTab::Init(CTrendViewer* edited) {
  viewer = edited;
  vtab::CTab::Init(Design(0, 0, kSettingsTabW, kSettingsTabH), vtab::tfTop);
  AddTab(dv_trend_::_GraphTab, dv_trend_::PiconGraphSettings, dv_trend_::PiconGraphSettings);
  AddTab(dv_trend_::_DataTab, dv_trend_::PiconDataSettings, dv_trend_::PiconDataSettings);
  AddTab(dv_trend_::_SeriesTab, dv_trend_::PiconSerieSettings, dv_trend_::PiconSerieSettings);
  AddTab(dv_trend_::_StatisticsTab, dv_trend_::PiconStatsSettings, dv_trend_::PiconStatsSettings);
  Layout();
  const vcore::TRect area = PageRect();
  for (std::int32_t i = 0; i < kSettingsPages; ++i) {
    pages[i] = Own(new view::CDBNodeView);
    pages[i]->Init(area);
    RegisterToTabIndex(i, pages[i]);
  }
  BuildGraphPage(*pages[spGraph]);
  BuildDataPage(*pages[spData]);
  BuildSeriesPage(*pages[spSeries]);
  BuildStatisticsPage(*pages[spStatistics]);
  SelectTab(spGraph);
}

void CTrendSettingsTab::Done() {
  if (preview != nullptr) {
    preview->Done();
    preview = nullptr;
  }
  FreeCopy();
  vtab::CTab::Done();
  dlg::DeleteOwned(owned_);
}

// --- The graph page ---------------------------------------------------------------------------------------

void CTrendSettingsTab::BuildGraphPage(view::CDBNodeView& page) {
  CTrendViewer& v = *viewer;
  auto edit = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::uint32_t high, const char* text) {
    auto* box = Own(new vcont::CEditBox);
    box->Init(Design(x, y, w, kEditH), high, text);
    box->Receiver = this;
    return box;
  };
  titleText = edit(90, 10, 170, kSettingsNameHigh, v.title);
  dlg::AddLabel(page, owned_, 10, 13, dv_trend_::_TitleText, titleText);
  page.Register(titleText);
  legendText = edit(90, 35, 170, kSettingsNameHigh, v.legendTitle);
  dlg::AddLabel(page, owned_, 10, 38, dv_trend_::_LegendTitle, legendText);
  page.Register(legendText);
  titleFont = Own(new CFontSelect);
  titleFont->Init(Design(90, 60, 170, 17), v.titleFont, v.titleColor);
  titleFont->Receiver = this;
  dlg::AddLabel(page, owned_, 10, 63, dv_trend_::_TitleFont, titleFont);
  page.Register(titleFont);
  axisFont = Own(new CFontSelect);
  axisFont->Init(Design(90, 85, 170, 17), v.PGContext->Font, v.PGContext->TextColor);
  axisFont->Receiver = this;
  dlg::AddLabel(page, owned_, 10, 88, dv_trend_::_AxisFont, axisFont);
  page.Register(axisFont);

  auto count = [&](std::int32_t y, std::int32_t value) {
    auto* box = Own(new vcont::CIntegerCountBox);
    box->Init(Design(180, y, 70, kEditH), value, 0, 999);
    box->SetMask("###");
    box->Receiver = this;
    return box;
  };
  hLines = count(125, std::int32_t(std::min<DWORD>(v.hGrid, 999)));
  dlg::AddLabel(page, owned_, 20, 128, dv_trend_::_NumberOfHorizontalLines, hLines);
  page.Register(hLines);
  vLines = count(150, std::int32_t(std::min<DWORD>(v.vGrid, 999)));
  dlg::AddLabel(page, owned_, 20, 153, dv_trend_::_NumberOfVerticalLines, vLines);
  page.Register(vLines);
  gridStyle = Own(new CLineStyleBox);
  gridStyle->Init(Design(180, 175, 70, kEditH), v.gridLine);
  gridStyle->Receiver = this;
  dlg::AddLabel(page, owned_, 20, 178, dv_trend_::_GridStyle, gridStyle);
  page.Register(gridStyle);
  auto check = [&](std::int32_t y, const char* text, bool on) {
    auto* box = Own(new vcont::CCheckBox);
    box->Init(Design(15, y, 0, 0), text, on);
    box->Receiver = this;
    page.Register(box);
    return box;
  };
  showGrid = check(200, dv_trend_::_ShowGridLines, v.showGrid);
  showDate = check(215, dv_trend_::_ShowDate, v.showDate);
  showTime = check(230, dv_trend_::_ShowTime, v.showTime);

  // The content: a row of check boxes, one a bit.
  content = Own(new vcont::CButtonGroup);
  content->Init(Design(10, 260, 545, 40), dv_trend_::_Content);
  {
    const char* names[8] = {dv_trend_::_Title,      dv_trend_::_LeftVerticalAxis, dv_trend_::_RightVerticalAxis,
                            dv_trend_::_HorizontalAxis, dv_trend_::_Legend,      dv_trend_::_Values,
                            dv_trend_::_Statistics, dv_trend_::_Time};
    std::int32_t x = Design(5, 0, 0, 0).x;
    const std::int32_t y = vgr::GetTextD(vgr::DefaultFont()) + Design(0, 2, 0, 0).y;
    for (std::uint32_t bit = 0; bit < 8; ++bit) {
      auto* box = new vcont::CCheckBox;  // the group deletes its buttons
      box->Init({x, y, 0, 0}, names[bit], (v.content >> bit) & 1u);
      box->Receiver = this;
      content->Register(box);
      x += box->Rect.w;
    }
  }
  page.Register(content);

  colorList = Own(new vcont::CListBox);
  colorList->Init(Design(275, 20, 70, 192));
  for (const char* item : {dv_trend_::_TextColor, dv_trend_::_TitleColor, dv_trend_::_GridColor,
                           dv_trend_::_GraphColor, dv_trend_::_BorderColor, dv_trend_::_SheetColor,
                           dv_trend_::_LineColor, dv_trend_::_ValueColor})
    colorList->AddString(item);
  colorList->SetSel(0);
  colorList->Receiver = this;
  page.Register(colorList);
  MakePreview(page);
  colorBox = Own(new CTrendColorBox);
  colorBox->Init(Design(275, 215, 256, 36), 0);
  colorBox->Receiver = this;
  for (std::int32_t item : {ciText, ciGrid, ciGraph, ciBorder, ciText, ciSheet, ciLine, ciValue})
    colorBox->PutColor(PreviewColor(item));
  page.Register(colorBox);

  // The frames last: the controls inside them take the mouse.
  auto frame = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* title) {
    auto* g = Own(new vcont::CButtonGroup);
    g->Init(Design(x, y, w, h), title);
    g->Options &= ~view::ofSelectable;
    page.Register(g);
  };
  frame(10, 110, 250, 145, dv_trend_::_Grid);
  frame(270, 5, 285, 250, dv_trend_::_Colors);
}

void CTrendSettingsTab::MakePreview(view::CDBNodeView& page) {
  const CTrendViewer& v = *viewer;
  preview = new CTrendViewer;
  preview->Init(Design(350, 20, 200, 192));
  CopyField(preview->title, sizeof preview->title, "Abc");
  preview->showGrid = true;
  preview->hGrid = preview->vGrid = kPreviewGrid;
  preview->gridLine = v.gridLine;
  preview->content = v.content;
  preview->titleColor = v.titleColor;
  preview->borderColor = v.borderColor;
  CopyContext(*preview->PGContext, *v.PGContext);
  if (preview->statsSheet != nullptr && v.statsSheet != nullptr && preview->statsSheet->PGContext != nullptr &&
      v.statsSheet->PGContext != nullptr)
    CopyContext(*preview->statsSheet->PGContext, *v.statsSheet->PGContext);
  if (preview->statsScroller != nullptr && preview->statsScroller->PGContext != nullptr)
    preview->statsScroller->PGContext->PaperColor = v.borderColor;
  std::memcpy(static_cast<void*>(preview->stats), v.stats, sizeof preview->stats);
  preview->statsVisible = v.statsVisible;
  preview->showCursor = false;
  preview->Options &= ~view::ofSelectable;
  preview->SetDisable(true);
  // Owned by this tab (Done ends it), shown on the page.
  owned_.push_back(preview);
  page.Register(preview);
  PreviewContent(v.content);
}

void CTrendSettingsTab::PreviewContent(std::uint32_t bits) {
  preview->content = bits;
  if ((bits & ctStatistics) != 0) {
    preview->SetMaxSheetRect();
    if (view::CScroller* scroller = preview->statsScroller) {
      scroller->SetSteps(kPreviewScrollStep, kPreviewScrollStep);
      if (preview->statsSheet != nullptr) scroller->SetExtent(preview->statsSheet->Rect.w, preview->statsSheet->Rect.h);
    }
  }
  preview->NewRect(preview->Rect);
  // The preview's table shows without scroll bars.
  if (view::CScroller* scroller = preview->statsScroller) {
    for (view::CView* bar : {static_cast<view::CView*>(scroller->HBar), static_cast<view::CView*>(scroller->VBar)})
      if (bar != nullptr) bar->Hide();
  }
  preview->InvalidateView();
}

vgr::TColor CTrendSettingsTab::PreviewColor(std::int32_t item) const {
  const CTrendViewer& p = *preview;
  const vgr::TGContext* sheet = p.statsSheet != nullptr ? p.statsSheet->PGContext : nullptr;
  switch (item) {
    case ciText: return p.PGContext->TextColor;
    case ciTitle: return p.titleColor;
    case ciGrid: return p.PGContext->InkColor;
    case ciGraph: return p.PGContext->PaperColor;
    case ciBorder: return p.borderColor;
    case ciSheet: return sheet != nullptr ? sheet->PaperColor : 0;
    case ciLine: return sheet != nullptr ? sheet->InkColor : 0;
    case ciValue: return sheet != nullptr ? sheet->TextColor : 0;
    default: return 0;
  }
}

void CTrendSettingsTab::SetPreviewColor(std::int32_t item, vgr::TColor color) {
  CTrendViewer& p = *preview;
  vgr::TGContext* sheet = p.statsSheet != nullptr ? p.statsSheet->PGContext : nullptr;
  switch (item) {
    case ciText: p.PGContext->TextColor = color; break;
    case ciTitle: p.titleColor = color; break;
    case ciGrid: p.PGContext->InkColor = color; break;
    case ciGraph: p.PGContext->PaperColor = color; break;
    case ciBorder:
      p.borderColor = color;
      if (p.statsScroller != nullptr && p.statsScroller->PGContext != nullptr) p.statsScroller->PGContext->PaperColor = color;
      break;
    case ciSheet: if (sheet) sheet->PaperColor = color; break;
    case ciLine: if (sheet) sheet->InkColor = color; break;
    case ciValue: if (sheet) sheet->TextColor = color; break;
    default: break;
  }
  p.InvalidateView();
}

// --- The data page ------------------------------------------------------------------------------------------

void CTrendSettingsTab::BuildDataPage(view::CDBNodeView& page) {
  CTrendViewer& v = *viewer;
  auto edit = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::uint32_t high, const char* text) {
    auto* box = Own(new vcont::CEditBox);
    box->Init(Design(x, y, w, kEditH), high, text);
    box->SetOptions(vcont::eoNotifyOnEnter);
    box->Receiver = this;
    return box;
  };
  auto labelled = [&](std::int32_t lx, std::int32_t ly, const char* text, view::CView* control) {
    dlg::AddLabel(page, owned_, lx, ly, text, control);
    page.Register(control);
  };
  mask = edit(10, 27, 260, kPathEditHigh, v.fileMask);
  labelled(10, 10, dv_trend_::_MaskOrName, mask);
  browse = Own(new vcont::CButton);
  browse->Init(Design(275, 26, 100, dlg::kButtonH), dv_trend_::_Browse, cmBrowseArchive);
  browse->Receiver = this;
  page.Register(browse);
  samples = Own(new vcont::CIntegerCountBox);
  samples->Init(Design(395, 27, 160, kEditH), std::int32_t(std::clamp<DWORD>(v.graphLength, kMinGraphLength, 0x7FFFFFFF)),
                std::int32_t(kMinGraphLength), 0x7FFFFFFF);
  // The display mask is as long as the longest count, so that a long
  // window is shown whole.
  samples->SetMask("##########");
  samples->Receiver = this;
  labelled(395, 10, dv_trend_::_NoOfSamples, samples);
  {
    const char* text = nullptr;
    DWORD length = 0;
    if (v.sqlCommand != nullptr) utilkit::DStrGet(v.sqlCommand, text, length);
    sql = edit(10, 72, 545, kSQLHigh, std::string(text != nullptr ? text : "", length).c_str());
  }
  labelled(10, 55, dv_trend_::_SQL_Command, sql);
  {
    char path[kPathHigh + 1] = {};
    CopyField(path, sizeof path, v.odbc.dataSource);
    dataSource = Own(new CDataSourceFile);
    dataSource->Init(Design(20, 135, 260, kEditH), kPathHigh, path);
  }
  labelled(20, 118, dv_trend_::_DSN, dataSource);
  useODBC = Own(new vcont::CCheckBox);
  useODBC->Init(Design(285, 135, 0, 0), dv_trend_::_EnableODBC, v.odbc.enabled);
  useODBC->Receiver = this;
  page.Register(useODBC);
  userName = edit(20, 175, 260, kSettingsNameHigh, v.odbc.userName);
  labelled(20, 158, dv_trend_::_UserName, userName);
  password = edit(285, 175, 260, kSettingsNameHigh, v.odbc.password);
  password->SetOptions(vcont::eoNotifyOnEnter | vcont::eoPassword);
  labelled(285, 158, dv_trend_::_Password, password);
  dateItem = edit(140, 242, 130, kItemHigh, v.dateItem);
  labelled(20, 245, dv_trend_::_DT_ItemName, dateItem);
  dateFormat = edit(140, 287, 130, kFormatHigh, v.dateFormat);
  labelled(20, 280, dv_trend_::_DT_DisplayFormat, dateFormat);
  timeItem = edit(415, 230, 130, kItemHigh, v.timeItem);
  labelled(295, 233, dv_trend_::_DT_ItemName, timeItem);
  timeMask = edit(415, 255, 130, kTimeMaskHigh, v.timeMask);
  labelled(295, 258, dv_trend_::_DT_ItemFormat, timeMask);
  timeFormat = edit(415, 280, 130, kFormatHigh, v.timeFormat);
  labelled(295, 283, dv_trend_::_DT_DisplayFormat, timeFormat);
  auto frame = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* title) {
    auto* g = Own(new vcont::CButtonGroup);
    g->Init(Design(x, y, w, h), title);
    g->Options &= ~view::ofSelectable;
    page.Register(g);
  };
  frame(10, 100, 545, 105, dv_trend_::_ODBC);
  frame(10, 215, 270, 95, dv_trend_::_Date);
  frame(285, 215, 270, 95, dv_trend_::_Time);
}

bool CTrendSettingsTab::ListTables(CODBC& source, const std::string& tableMask, vlist::CBList& tables) {
  CopyField(source.dataSource, sizeof source.dataSource, dataSource->Path());
  source.enabled = true;
  CopyField(source.userName, sizeof source.userName, Trimmed(userName->Text()));
  CopyField(source.password, sizeof source.password, Trimmed(password->Text()));
  if (!source.Init(DWORD(tableMask.size()), tableMask.c_str(), preview)) return false;
  source.CreateFileList(tables);
  return true;
}

void CTrendSettingsTab::Browse() {
  const std::string maskText = Trimmed(mask->Text());
  if (useODBC->Checked()) {
    CODBC source;
    vlist::CBList tables;
    if (ListTables(source, maskText, tables)) {
      char chosen[kSettingsNameHigh + 1] = {};
      CTableSelectDialog box;
      box.Init(viewer->ScreenRect(), tables, chosen);
      if (viewer->RunDialog(&box) == vcore::cmOK) {
        mask->SetText(chosen);
        mask->InvalidateView();
      }
      box.Done();
      for (vlist::CBListElem* e = tables.first; e != nullptr; e = e->next) static_cast<CFileListElem*>(e)->Done();
      DisposeSources(tables);
    }
    source.Done();
    return;
  }
  // The folder of the text typed so far.
  std::string folder;
  const std::size_t slash = maskText.find_last_of("/\\");
  if (slash != std::string::npos) folder = maskText.substr(0, slash + 1);
  char name[kPathHigh + 1] = {};
  CopyField(name, sizeof name, folder + "*.DBF");
  vdlg::CMaskListElem filter;
  std::strcpy(filter.Mask, "*.DBF");
  if (vdlg::GetInFileName(this, dv_trend_::_SelectDatabaseFile, kPathHigh, name, &filter) != vcore::cmOK) return;
  std::string chosen = name;
  if (!dlg::NameHasExtension(chosen)) chosen += ".DBF";
  mask->SetText(chosen.c_str());
  mask->InvalidateView();
}

// --- The series page ---------------------------------------------------------------------------------------

void CTrendSettingsTab::BuildSeriesPage(view::CDBNodeView& page) {
  auto edit = [&](std::int32_t y, std::int32_t w, std::uint32_t high, const char* text) {
    auto* box = Own(new vcont::CEditBox);
    box->Init(Design(90, y, w, kEditH), high, "");
    box->Receiver = this;
    dlg::AddLabel(page, owned_, 10, y + 3, text, box);
    page.Register(box);
    return box;
  };
  itemName = Own(new vcont::CComboBox);
  itemName->Init(Design(90, 10, 175, kEditH));
  itemName->Receiver = this;
  dlg::AddLabel(page, owned_, 10, 13, dv_trend_::_ItemName, itemName);
  page.Register(itemName);
  label = edit(35, 175, kSettingsNameHigh, dv_trend_::_TextLabel);
  units = edit(60, 175, kItemHigh, dv_trend_::_Units);
  precision = edit(85, 175, kFormatHigh, dv_trend_::_Precision);
  rangeFrom = edit(110, 75, kFormatHigh, dv_trend_::_RangeFrom);
  rangeTo = edit(135, 75, kFormatHigh, dv_trend_::_RangeTo);
  lineStyle = Own(new CLineStyleBox);
  lineStyle->Init(Design(90, 160, 75, kEditH), lsFull);
  lineStyle->Receiver = this;
  dlg::AddLabel(page, owned_, 10, 163, dv_trend_::_LineStyle, lineStyle);
  page.Register(lineStyle);
  status = Own(new vcont::CButtonGroup);
  status->Init(Design(175, 107, 90, 70), dv_trend_::_Status);
  status->AddCheckBox(kSettingsNameHigh, dv_trend_::_Selected, 0);
  status->AddCheckBox(kSettingsNameHigh, dv_trend_::_Invisible, 0);
  page.Register(status);
  serieColor = Own(new CTrendColorBox);
  serieColor->Init(Design(10, 185, 256, 36), 0);
  serieColor->Receiver = this;
  page.Register(serieColor);
  seriesList = Own(new vcont::CListBox);
  seriesList->Init(Design(275, 25, 195, 195));
  seriesList->Receiver = this;
  dlg::AddLabel(page, owned_, 275, 8, dv_trend_::_SeriesList, seriesList);
  page.Register(seriesList);
  const char* texts[4] = {dv_trend_::_Update, dv_trend_::_Add, dv_trend_::_Insert, dv_trend_::_Delete};
  const std::int32_t tops[4] = {25, 118, 153, 188};
  for (std::int32_t i = 0; i < 4; ++i) {
    serieButtons[i] = Own(new vcont::CButton);
    serieButtons[i]->Init(Design(480, tops[i], 80, dlg::kButtonH), texts[i], cmSerieUpdate + std::uint32_t(i));
    serieButtons[i]->Receiver = this;
    page.Register(serieButtons[i]);
  }

  // The copy keeps only the selected and invisible bits.
  for (vlist::CListElem* e = viewer->series.first; e != nullptr; e = e->next) {
    auto* s = utilkit::StorageNew<CSerieDescriptor>();
    s->Copy(*static_cast<CSerieDescriptor*>(e));
    s->status &= ssSelected | ssInvisible;
    s->column = nullptr;
    seriesCopy.Append(s);
    seriesList->AddString(s->itemName);
  }
  if (seriesList->Count() > 0) seriesList->SetSel(0);
  FillItemNames();
  current = static_cast<CSerieDescriptor*>(seriesCopy.first);
  ShowSerie(current);
}

std::int32_t CTrendSettingsTab::CurrentIndex() const {
  std::int32_t i = 0;
  for (vlist::CListElem* e = seriesCopy.first; e != nullptr; e = e->next, ++i)
    if (e == current) return i;
  return -1;
}

void CTrendSettingsTab::FillItemNames() {
  itemName->DeleteAll();
  const std::string maskText = Trimmed(mask->Text());
  // The preview stands in for the edited viewer: opening and closing a
  // source unbinds the series of the viewer it is given.
  CopyField(preview->dateItem, sizeof preview->dateItem, Trimmed(dateItem->Text()));
  CopyField(preview->timeItem, sizeof preview->timeItem, Trimmed(timeItem->Text()));
  CopyField(preview->timeMask, sizeof preview->timeMask, Trimmed(timeMask->Text()));
  auto addColumns = [&](CFileListElem& source) {
    for (vlist::CListElem* e = source.columns.first; e != nullptr; e = e->next) {
      const auto* c = static_cast<CColumnListElem*>(e);
      if (c->kind == itNumeric) itemName->AddString(c->name);
    }
  };
  char error[80] = {};
  if (useODBC->Checked()) {
    CODBC source;
    vlist::CBList tables;
    if (ListTables(source, maskText, tables)) {
      if (auto* first = static_cast<CFileListElem*>(tables.first)) {
        if (first->Open(preview, &source, sizeof error - 1, error)) addColumns(*first);
      }
      for (vlist::CBListElem* e = tables.first; e != nullptr; e = e->next) {
        static_cast<CFileListElem*>(e)->Close(preview);
        static_cast<CFileListElem*>(e)->Done();
      }
      DisposeSources(tables);
    }
    source.Done();
  } else if (!maskText.empty()) {
    const std::size_t slash = maskText.find_last_of("/\\");
    const std::string folder = slash != std::string::npos ? maskText.substr(0, slash + 1) : std::string();
    w32::WIN32_FIND_DATAA found{};
    w32::HANDLE find = w32::FindFirstFileA(maskText.c_str(), &found);
    if (find != w32::INVALID_HANDLE_VALUE) {
      bool more = true;
      while (more && (found.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0)
        more = w32::FindNextFileA(find, &found) != 0;
      w32::FindClose(find);
      if (more && folder.size() + std::strlen(found.cFileName) <= kPathHigh) {
        auto* source = utilkit::StorageNew<CDBFFileListElem>();
        CopyField(source->path, sizeof source->path, folder + found.cFileName);
        if (source->Open(preview, nullptr, sizeof error - 1, error)) addColumns(*source);
        source->Close(preview);
        source->Done();
        DisposeSource(source);
      }
    }
  }
  itemName->ListUpdated();
}

void CTrendSettingsTab::ShowSerie(const CSerieDescriptor* serie) {
  const CSerieDescriptor blank;
  const CSerieDescriptor& s = serie != nullptr ? *serie : blank;
  const std::int32_t at = serie != nullptr ? itemName->List->Pane->Find(s.itemName) : -1;
  if (at >= 0) itemName->SetSel(at);
  else itemName->SetTextString(s.itemName);
  label->SetText(s.label);
  units->SetText(s.units);
  precision->SetText(std::to_string(s.precision).c_str());
  rangeFrom->SetText(FixedText(s.rangeFrom, s.precision).c_str());
  rangeTo->SetText(FixedText(s.rangeTo, s.precision).c_str());
  lineStyle->SetCode(s.screenLine);
  status->SetValue(s.status & (ssSelected | ssInvisible));
  serieColor->PutColor(s.color);
  if (pages[spSeries] != nullptr) pages[spSeries]->InvalidateView();
}

bool CTrendSettingsTab::ReadSerie(CSerieDescriptor& serie, bool warn) {
  const std::string name = Trimmed(itemName->GetText());
  if (!useODBC->Checked()) {
    if (const char* fault = ItemNameFault(name)) {
      if (warn) SerieWarning(this, fault);
      return false;
    }
  }
  const double from = std::strtod(Trimmed(rangeFrom->Text()).c_str(), nullptr);
  const double to = std::strtod(Trimmed(rangeTo->Text()).c_str(), nullptr);
  if (from == to) {
    if (warn) SerieWarning(this, dv_trend_::_InvalidRange);
    return false;
  }
  CopyField(serie.itemName, sizeof serie.itemName, itemName->GetText());
  serie.itemType = itNumeric;
  CopyField(serie.label, sizeof serie.label, Trimmed(label->Text()));
  CopyField(serie.units, sizeof serie.units, Trimmed(units->Text()));
  serie.precision = std::int32_t(std::strtoul(Trimmed(precision->Text()).c_str(), nullptr, 10));
  serie.rangeFrom = from;
  serie.rangeTo = to;
  serie.screenLine = lineStyle->Code();
  serie.printLine = serie.screenLine;
  serie.status = status->GetValue();
  const vgr::TColor chosen = serieColor->GetSelColor();
  if (chosen != vcolor::CColorBoxWin::kNoColor) serie.color = chosen & 0xFFFFFF;
  return true;
}

void CTrendSettingsTab::SettleCurrent() {
  if (current == nullptr) return;
  CSerieDescriptor edited(*current);
  if (!ReadSerie(edited)) edited = *current;
  if (SameSerie(edited, *current)) return;
  if (vdlg::DoMessageBox(this, dv_trend_::_Warning, dv_trend_::_UpdateChanges, nullptr, nullptr, vdlg::mbYesNo,
                         vdlg::miQuestion) != vdlg::cmYes)
    return;
  seriesChanged = true;
  ReadSerie(*current, false);
  const std::int32_t at = CurrentIndex();
  if (at >= 0 && seriesList->Pane != nullptr) seriesList->Pane->SetItemText(at, current->itemName);
}

void CTrendSettingsTab::SerieCommand(std::uint32_t command) {
  switch (command) {
    case cmSerieUpdate:
      if (current != nullptr && ReadSerie(*current)) {
        seriesChanged = true;
        const std::int32_t at = CurrentIndex();
        if (at >= 0) seriesList->Pane->SetItemText(at, current->itemName);
      }
      break;
    case cmSerieAdd:
    case cmSerieInsert: {
      auto* s = utilkit::StorageNew<CSerieDescriptor>();
      if (!ReadSerie(*s)) {
        FreeSerie(s);
        break;
      }
      seriesChanged = true;
      const std::int32_t at = CurrentIndex();
      if (command == cmSerieInsert && at >= 0) {
        seriesCopy.Locate(current);
        seriesCopy.Insert(s);
        seriesList->Pane->InsertString(at, s->itemName);
        seriesList->SetSel(at);
      } else {
        seriesCopy.Append(s);
        seriesList->AddString(s->itemName);
        seriesList->SetSel(seriesList->Count() - 1);
      }
      current = s;
      break;
    }
    case cmSerieDelete: {
      if (current == nullptr) break;
      seriesChanged = true;
      const std::int32_t at = std::max(0, seriesList->GetSel());
      if (seriesList->Pane != nullptr) seriesList->Pane->DeleteIndex(CurrentIndex());
      seriesCopy.Locate(current);
      seriesCopy.Remove();
      FreeSerie(current);
      current = nullptr;
      const std::int32_t now = std::min(at, seriesList->Count() - 1);
      seriesList->SetSel(now);
      if (now >= 0) {
        vlist::CListElem* e = seriesCopy.first;
        for (std::int32_t i = 0; e != nullptr && i < now; ++i) e = e->next;
        current = static_cast<CSerieDescriptor*>(e);
      }
      ShowSerie(current);
      break;
    }
    default: break;
  }
  seriesList->InvalidateView();
}

// --- The statistics page ------------------------------------------------------------------------------------

void CTrendSettingsTab::BuildStatisticsPage(view::CDBNodeView& page) {
  vgr::HFONT font = page.GetPGContext(view::gckDefault)->Font;
  if (font == nullptr) font = vgr::DefaultFont();
  std::int32_t w = 0;
  for (const TStatsNameRec& n : StatsNameArr) w = std::max(w, vgr::GetTextW(font, sizeof n.longName - 1, n.longName));
  const std::int32_t W = w + Design(10, 0, 0, 0).x;
  const std::int32_t x5 = Design(5, 0, 0, 0).x, x200 = Design(200, 0, 0, 0).x;
  const std::int32_t x275 = Design(275, 0, 0, 0).x, x350 = Design(350, 0, 0, 0).x;
  const std::int32_t y5 = Design(0, 5, 0, 0).y;
  auto heading = [&](std::int32_t x, const char* text) {
    auto* t = Own(new vcont::CStaticText);
    t->Init(dlg::TextRect(x, y5, text), text);
    page.Register(t);
    return t;
  };
  const std::int32_t headH = heading(W + x5, dv_trend_::_Title)->Rect.h;
  heading(W + x200, dv_trend_::_Length);
  heading(W + x275, dv_trend_::_Precision);
  heading(W + x350, dv_trend_::_Show);
  const std::int32_t rowH = Design(0, 0, 0, kEditH).h + Design(0, 0, 0, 5).h;
  std::int32_t y = y5 + headH + Design(0, 8, 0, 0).y;
  for (DWORD i = 0; i < kStatCount; ++i, y += rowH) {
    const TStatColumn& c = viewer->stats[i];
    auto* name = Own(new vcont::CStaticText);
    name->Init(dlg::TextRect(0, y + Design(0, 3, 0, 0).y, StatsNameArr[i].longName), StatsNameArr[i].longName);
    page.Register(name);
    TStatRow& r = statRows[i];
    auto edit = [&](std::int32_t x, std::int32_t width, const std::string& text) {
      auto* box = Own(new vcont::CEditBox);
      box->Init({x, y, width, Design(0, 0, 0, kEditH).h}, kStatTextHigh, text.c_str());
      page.Register(box);
      return box;
    };
    r.title = edit(W + x5, Design(0, 0, 190, 0).w, c.label);
    r.width = edit(W + x200, Design(0, 0, 70, 0).w, std::to_string(c.width));
    r.precision = edit(W + x275, Design(0, 0, 70, 0).w, std::to_string(c.precision));
    r.shown = Own(new vcont::CCheckBox);
    r.shown->Init({W + x350, y, 0, 0}, dv_trend_::_Yes, (viewer->statsVisible >> i) & 1u);
    page.Register(r.shown);
  }
}

// --- Events, page changes and the apply step ----------------------------------------------------------

void CTrendSettingsTab::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) == 0) {
    vtab::CTab::ReceiveEvent(event);
    return;
  }
  auto* from = static_cast<view::CView*>(event->Data);
  const std::uint32_t code = event->Code;
  bool taken = true;
  if (code == vcont::ncColorChosen && from == colorBox) {
    if (GetSelected() == spGraph) {
      const std::int32_t item = colorList->GetSel();
      const vgr::TColor c = colorBox->GetSelColor();
      if (item >= 0 && c != vcolor::CColorBoxWin::kNoColor) {
        SetPreviewColor(item, c & 0xFFFFFF);
        if (item == ciText) axisFont->SetFont(axisFont->Font(), c & 0xFFFFFF);
        if (item == ciTitle) titleFont->SetFont(titleFont->Font(), c & 0xFFFFFF);
      }
    }
  } else if ((code == vcont::ncSelectionMoved || code == vcont::ncSelectionConfirmed) && from == colorList) {
    if (colorList->GetSel() >= 0) colorBox->PutColor(PreviewColor(colorList->GetSel()));
  } else if (code == cmFontChanged && (from == axisFont || from == titleFont)) {
    SetPreviewColor(from == axisFont ? ciText : ciTitle, static_cast<CFontSelect*>(from)->Color());
  } else if (code == vcont::ncCheckChanged && from != nullptr && from->Owner == content) {
    PreviewContent(content->GetValue());
  } else if ((code == vcont::ncTextChanged || code == vcont::ncSelectionMoved ||
              code == vcont::ncSelectionConfirmed) &&
             from == gridStyle) {
    preview->gridLine = gridStyle->Code();
    preview->InvalidateView();
  } else if (code == cmBrowseArchive) {
    Browse();
  } else if (code >= cmSerieUpdate && code <= cmSerieDelete) {
    SerieCommand(code);
  } else if (code == vcont::ncSelectionMoved && from == seriesList) {
    SettleCurrent();
    const std::int32_t at = seriesList->GetSel();
    vlist::CListElem* e = seriesCopy.first;
    for (std::int32_t i = 0; e != nullptr && i < at; ++i) e = e->next;
    current = at >= 0 ? static_cast<CSerieDescriptor*>(e) : nullptr;
    ShowSerie(current);
  } else {
    taken = false;
  }
  if (taken) {
    StopEvent(event);
    return;
  }
  vtab::CTab::ReceiveEvent(event);
}

bool CTrendSettingsTab::CheckTabChange(std::int32_t current, std::int32_t wanted) {
  if (current == spData && wanted == spSeries) FillItemNames();
  return true;
}

bool CTrendSettingsTab::ProcessOKActions() {
  Apply();
  return true;
}

void CTrendSettingsTab::Apply() {
  SettleCurrent();
  CTrendViewer& v = *viewer;
  // 1. The contexts: the axis font into the preview's, the preview's into
  // the viewer's, then the title and border colours and the sheet's.
  preview->PGContext->TextColor = axisFont->Color();
  CopyContext(*v.PGContext, *preview->PGContext);
  TakeFont(v.PGContext->Font, axisFont->Font());
  v.titleColor = preview->titleColor;
  v.borderColor = preview->borderColor;
  if (v.statsScroller != nullptr && v.statsScroller->PGContext != nullptr)
    v.statsScroller->PGContext->PaperColor = v.borderColor;
  if (v.statsSheet != nullptr && v.statsSheet->PGContext != nullptr && preview->statsSheet != nullptr &&
      preview->statsSheet->PGContext != nullptr) {
    CopyContext(*v.statsSheet->PGContext, *preview->statsSheet->PGContext);
    v.statsSheet->PGContext->Font = v.PGContext->Font;
  }
  // 2. The look.
  CopyField(v.title, sizeof v.title, Trimmed(titleText->Text()));
  CopyField(v.legendTitle, sizeof v.legendTitle, Trimmed(legendText->Text()));
  TakeFont(v.titleFont, titleFont->Font());
  v.hGrid = DWORD(hLines->GetValue());
  v.vGrid = DWORD(vLines->GetValue());
  v.showGrid = showGrid->Checked();
  v.gridLine = gridStyle->Code();
  v.showDate = showDate->Checked();
  v.showTime = showTime->Checked();
  v.content = content->GetValue();
  // 3. The mask: a dBase file name gets its extension.
  std::string maskText = Trimmed(mask->Text());
  if (!useODBC->Checked() && !maskText.empty() && !dlg::NameHasExtension(maskText)) maskText += ".DBF";
  CopyField(v.fileMask, sizeof v.fileMask, maskText);
  // 4. The window and the connection.
  v.graphLength = DWORD(std::max<std::int32_t>(samples->GetValue(), std::int32_t(kMinGraphLength)));
  {
    const std::string query = Trimmed(sql->Text());
    const char* text = nullptr;
    DWORD length = 0;
    if (v.sqlCommand != nullptr) utilkit::DStrGet(v.sqlCommand, text, length);
    if (query != std::string(text != nullptr ? text : "", length)) {
      if (query.empty()) utilkit::DStrAssign(v.sqlCommand, nullptr);
      else utilkit::DStrAssignChars(v.sqlCommand, query.data(), DWORD(query.size()));
    }
  }
  CopyField(v.odbc.dataSource, sizeof v.odbc.dataSource, dataSource->Path());
  v.odbc.enabled = useODBC->Checked();
  CopyField(v.odbc.userName, sizeof v.odbc.userName, Trimmed(userName->Text()));
  CopyField(v.odbc.password, sizeof v.odbc.password, Trimmed(password->Text()));
  // 5. The stamps.
  CopyField(v.dateItem, sizeof v.dateItem, Trimmed(dateItem->Text()));
  CopyField(v.dateFormat, sizeof v.dateFormat, Trimmed(dateFormat->Text()));
  CopyField(v.timeItem, sizeof v.timeItem, Trimmed(timeItem->Text()));
  CopyField(v.timeMask, sizeof v.timeMask, Trimmed(timeMask->Text()));
  CopyField(v.timeFormat, sizeof v.timeFormat, Trimmed(timeFormat->Text()));
  // 6. The series and the statistics columns.
  if (seriesChanged) {
    v.series.DisposeList();
    for (vlist::CListElem* e = seriesCopy.first; e != nullptr;) {
      vlist::CListElem* next = e->next;
      v.series.Append(e);
      e = next;
    }
    seriesCopy.Reset();
    current = nullptr;
  }
  for (DWORD i = 0; i < kStatCount; ++i) {
    TStatColumn& c = v.stats[i];
    const TStatRow& r = statRows[i];
    const std::string title = Trimmed(r.title->Text());
    if (title != c.label) CopyField(c.label, sizeof c.label, title);
    const std::string width = Trimmed(r.width->Text());
    if (width != std::to_string(c.width)) c.width = DWORD(std::strtoul(width.c_str(), nullptr, 10));
    const std::string decimals = Trimmed(r.precision->Text());
    if (decimals != std::to_string(c.precision)) c.precision = DWORD(std::strtoul(decimals.c_str(), nullptr, 10));
    if (r.shown->Checked()) v.statsVisible |= 1u << i;
    else v.statsVisible &= ~(1u << i);
  }
}

std::uint32_t ExecTrendSettings(CTrendViewer* viewer) {
  if (viewer == nullptr) return vcore::cmCancel;
  CTrendSettingsTab tab;
  tab.Init(viewer);
  vtab::CTabDialogBox box;
  const vcore::TRect at = viewer->ScreenRect();
  box.Init({at.x, at.y, 0, 0}, kSettingsDialogStyle, DWORD(std::strlen(dv_trend_::_GraphSettingsTitle)),
           dv_trend_::_GraphSettingsTitle, nullptr, nullptr, nullptr, nullptr, &tab, vtab::tbOKCancel);
  const std::uint32_t result = viewer->RunDialog(&box);
  // The tab (and its pages) ends first, so that the box ends none of them.
  tab.Done();
  box.Done();
  return result == vcore::cmOK ? vcore::cmOK : vcore::cmCancel;
}

}  // namespace dv_trend
