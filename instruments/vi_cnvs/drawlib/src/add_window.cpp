// The add-to-library window (add_window.h) and its check-mark lists.
#include "drawlib/add_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "drawlib/dialogs.h"
#include "qk/cp1250.h"
#include "qk_expr/element.h"
#include "qk_main/core.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vkeys.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace drawlib {

namespace {

// Texts with characters outside ASCII carry the _cz suffix; the plain ASCII ones, such as "Barvy",
// do without it.
const char* const kAddTitle = "Přidat obrázek do knihovny"_cz;
const char* const kNewLibraryHint = "Vytvořit novou knihovnu"_cz;
const char* const kOpenHint = "Otevřít knihovnu"_cz;
const char* const kReplaceText = "Nahradit…"_cz;
const char* const kDataText = "Uložit lokální data, barvy, výrazy objektů a procedury"_cz;
const char* const kExpressionsTab = "Výrazy"_cz;
const char* const kColoursTab = "Barvy";
const char* const kProceduresTab = "Procedury";
const char* const kParametersLabel = "Označte položky, které budou uloženy jako uživatelské parametry"_cz;
const char* const kProceduresLabel = "Označte procedury, které budou uloženy do knihovny"_cz;
const char* const kAllText = "Všechny"_cz;
const char* const kNoneText = "Nic";
const char* const kNoLibraryLine = "Není k dispozici žádná knihovna. Nelze uložit objekt."_cz;
const char* const kNoLibraryAdvice = "Doporučení: Otevřete existující knihovnu komponent nebo založte novou."_cz;
const char* const kContinueQuestion = "Přejete si přesto pokračovat?"_cz;
const char* const kOutsideDataLine = "Výrazy, které jsou součástí kresby, obsahují závislost na vnějších datových elementech."_cz;
const char* const kNoDataLine = "Nelze uložit kresbu včetně výrazů."_cz;
const char* const kLibraryFrameTitle = "Knihovna";
const char* const kItemFrameTitle = "Obrázek"_cz;
const char* const kNameLabelText = "Název"_cz;
const char* const kNoteLabelText = "Poznámka"_cz;
const char* const kOtherVersion = "Načtená knihovna má označení jiné verze."_cz;
const char* const kConvertBefore = "Před uložením bude provedena konverze."_cz;
const char* const kConvertAsk = "Přejete si převést knihovnu starší verze do novějšího formátu?"_cz;
// The High values are highest indexes, not lengths, so the buffers made from them are declared one
// longer: 255 gives an array of 256.
constexpr DWORD kStoreMessageHigh = 255;
constexpr DWORD kAddEditHigh = 255;
constexpr DWORD kIdHigh = 255;
constexpr DWORD kParameterTextHigh = 255;
constexpr DWORD kProcedureTextHigh = 128;
constexpr std::uint32_t kAddStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr INT kAddWidth = 392;
constexpr INT kMargin = 10;
constexpr INT kAddEditX = 75;
constexpr INT kAddRowHeight = 21;
constexpr INT kAddRowGap = 6;
constexpr INT kFrameTitleRoom = 18;
constexpr INT kReplaceWidth = 80;
constexpr INT kTabsHeight = 206;
constexpr INT kListButtonWidth = 60;
constexpr INT kAddButtonWidth = 80;
constexpr INT kAddButtonHeight = 24;
constexpr INT kToolSide = 24;
constexpr INT kStatusLine = 19;
constexpr INT kLabelHeight = 32;
constexpr INT kGreyTextColour = 17;
constexpr std::uint32_t kSpaceKey = 0x20;

// Turns a procedure's decoration into its display name: the part before the first '#', or the
// whole text without one, and at most 128 characters of it. "Foo#12" gives "Foo"; a decoration
// that begins with '#' gives an empty name.
std::string CutAtHash(const char* decoration) {
  std::string name(decoration);
  const std::size_t hash = name.find('#');
  if (hash != std::string::npos) name.resize(hash);
  if (name.size() > kProcedureTextHigh) name.resize(kProcedureTextHigh);
  return name;
}

}  // namespace

// --- The check list -------------------------------------------------------------------------

std::int32_t CCheckList::AddRow(const char* text, std::uintptr_t data, bool checkable, bool checked) {
  // A row that cannot be checked shows the module's icon 807 in place of a
  // check box.
  const vgr::TIcon mark = !checkable ? vi_cnvsi::ModuleIcon(vi_cnvsi::kIconFolder)
                          : checked  ? vstock::siconLBCheck1
                                     : vstock::siconLBCheck0;
  // Rows count from 1 throughout this class while the pane's items count from 0, hence the + 1
  // here and the row - 1 in each call to the pane.
  std::int32_t row = 0;
  if (checkable) {
    row = AddString(text, mark, data) + 1;
  } else {
    row = InsertString(Count() + 1, text, mark, data);
    if (Pane) Pane->SetItemColor(row - 1, vcore::WindowsColor[kGreyTextColour]);
  }
  // Both vectors run parallel to the rows: row r has its marks at index r - 1. They grow at the
  // end, so this holds as long as a new row lands below the others. A row that cannot be checked
  // is recorded as unchecked whatever the caller asked for.
  checked_.push_back(checkable && checked);
  checkable_.push_back(checkable);
  return row;
}

// A row outside 1 to the row count answers false, so a caller may pass GetSel() + 1 even when
// nothing is selected: -1 + 1 is row 0.
bool CCheckList::IsChecked(std::int32_t row) const {
  return row >= 1 && std::size_t(row) <= checked_.size() && checked_[std::size_t(row - 1)];
}

bool CCheckList::IsCheckable(std::int32_t row) const {
  return row >= 1 && std::size_t(row) <= checkable_.size() && checkable_[std::size_t(row - 1)];
}

// Gives back the value passed to AddRow, here the address of the entry the row stands for, or 0
// when there is no such row.
std::uintptr_t CCheckList::RowData(std::int32_t row) const {
  const vcont::TListItem* item = Item(row - 1);
  return item ? item->Data : 0;
}

// The one place that changes a mark after AddRow. Rows out of range and rows that cannot be
// checked are skipped here, so Toggle and CheckAll need no test of their own and a procedure that
// may not be stored keeps its icon.
void CCheckList::SetSelectionStatus(std::int32_t row, bool checked) {
  if (!IsCheckable(row)) return;
  checked_[std::size_t(row - 1)] = checked;
  if (Pane) Pane->SetItemIcon(row - 1, checked ? vstock::siconLBCheck1 : vstock::siconLBCheck0);
  InvalidateView();
}

void CCheckList::Toggle(std::int32_t row) { SetSelectionStatus(row, !IsChecked(row)); }

// Works on the pane's input for the marks. A mouse press is left unstopped, so it can still act as
// an ordinary click on the row; the space key is stopped once it has toggled the selected row.
void CCheckList::PreviewInput(vcore::TEvent* event) {
  if (!event || !Pane) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    // The event's position is the pane's: the mark column toggles.
    const std::int32_t height = Pane->ItemHeight();
    // The height test keeps the division below from dividing by 0 while the pane has no item
    // height.
    if (height > 0 && event->X() < kMarkWidth && event->Y >= 0) {
      // Top() is the first visible item, counted from 0. With items 16 high, Top() 3 and Y 40 the
      // row is 3 + 40 / 16 + 1 = 6. A press below the last row gives a row above Count() and is
      // ignored.
      const std::int32_t row = Pane->Top() + event->Y / height + 1;
      if (row <= Count()) Toggle(row);
    }
    return;
  }
  if (event->Kind == vcore::evKeyDown && event->Code == kSpaceKey && Pane->GetSel() >= 0) {
    Toggle(Pane->GetSel() + 1);
    view::CEventHandler::StopEvent(event);
  }
}

// --- The window -------------------------------------------------------------------------------

void CAddToLibraryWindow::Init(const TRect& rect, vi_cnvso::CDrawingView* drawing, FIOR::CRed2A* redirection,
                               vi_cnvs::CDraw* instrument) {
  // From here on the window answers for the drawing: Done ends and deletes it unless Store has
  // handed it on. The redirection and the instrument are borrowed and must outlive the window.
  Drawing = drawing;
  Redirection = redirection;
  Instrument = instrument;
  // The status line and the tool bar are set up before the base's Init, which receives their
  // addresses. The height of 118 given there is provisional; the real one is set once the controls
  // are placed.
  status_.Init(TRect{0, 0, 100, std::max(vcore::HeightOfTitle, kStatusLine)});
  tools_.Init(TRect{0, 0, kAddWidth, kToolSide});
  tools_.ButtonW = tools_.ButtonH = kToolSide;
  tools_.AddTool(vstock::siconNew, vstock::siconGNew, cmNewLibrary, kNewLibraryHint);
  tools_.AddTool(vstock::siconOpen, vstock::siconGOpen, cmOpenLibrary, kOpenHint);
  vwin::CWindow::Init(TRect{rect.x, rect.y, kAddWidth, 118}, kAddStyle, kAddTitle, nullptr, &tools_, nullptr,
                      &status_);
  // The interior begins below the tool bar.
  const INT width = InteriorRect().w;
  const INT top = InteriorRect().y;
  // y is the layout's running position: each block is placed at y and then moves it down by its
  // own height and gap, so a block added in between shifts those below it and the window's height
  // follows.
  INT y = top + kMargin;
  // The library.
  libraryFrame_.Init(TRect{kMargin, y, width - 2 * kMargin, kFrameTitleRoom + kAddRowHeight + kAddRowGap},
                     kLibraryFrameTitle);
  LibraryCombo.Init(TRect{2 * kMargin, y + kFrameTitleRoom, width - 4 * kMargin, kAddRowHeight}, 0x70001);
  LibraryCombo.SetAddMethod(vcont::amAppend);
  LibraryCombo.Receiver = this;
  Register(&LibraryCombo);
  y += libraryFrame_.Rect.h + kAddRowGap;
  // The component.
  const INT itemHeight = kFrameTitleRoom + 2 * kAddRowHeight + 2 * kAddRowGap;
  itemFrame_.Init(TRect{kMargin, y, width - 2 * kMargin, itemHeight}, kItemFrameTitle);
  // The edits right of the longer label, as wide as the font makes it.
  const auto textWidth = [](const char* text) {
    return INT(vgr::GetTextW(vgr::DefaultFont(), std::uint32_t(std::strlen(text)), text));
  };
  // With a longer label 40 wide the sum is 20 + 40 + 5 = 65 and the fixed 75 stands; with one 60
  // wide the edits begin at 85, clear of the label.
  const INT editX =
      std::max(kAddEditX, 2 * kMargin + std::max(textWidth(kNameLabelText), textWidth(kNoteLabelText)) + kMargin / 2);
  // What is left of the row after the label column, the Replace button and three margins. The
  // button starts 5 right of the edit and so ends 25 before the interior's right edge, 15 inside
  // the frame.
  const INT editWidth = width - editX - kReplaceWidth - 3 * kMargin;
  const INT row1 = y + kFrameTitleRoom, row2 = row1 + kAddRowHeight + kAddRowGap;
  nameLabel_.Init(TRect{2 * kMargin, row1 + 2, editX - 2 * kMargin, kAddRowHeight}, kNameLabelText);
  NameEdit.Init(TRect{editX, row1, editWidth, kAddRowHeight}, kAddEditHigh, kUnnamedText);
  NameEdit.Receiver = this;
  noteLabel_.Init(TRect{2 * kMargin, row2 + 2, editX - 2 * kMargin, kAddRowHeight}, kNoteLabelText);
  NoteEdit.Init(TRect{editX, row2, editWidth, kAddRowHeight}, kAddEditHigh, "");
  NoteEdit.Receiver = this;
  // One button beside both rows: 2 * 21 + 6 = 48 high, from the top of the name edit to the bottom
  // of the note edit.
  ReplaceButton.Init(TRect{editX + editWidth + kMargin / 2, row1, kReplaceWidth, 2 * kAddRowHeight + kAddRowGap},
                     nullptr, nullptr, kReplaceText, cmReplaceItem, nullptr);
  ReplaceButton.Receiver = this;
  for (view::CView* v : {static_cast<view::CView*>(&nameLabel_), static_cast<view::CView*>(&NameEdit),
                         static_cast<view::CView*>(&noteLabel_), static_cast<view::CView*>(&NoteEdit),
                         static_cast<view::CView*>(&ReplaceButton)})
    Register(v);
  y += itemHeight + kAddRowGap;
  // Moves y past the part it builds. Without an instrument the check box, the tabs and the three
  // lists are not made, which is why the methods below test those pointers for null.
  if (Instrument) BuildDataPart(y);
  // OK and Cancel at the right edge below.
  OkButton.Init(TRect{width - 2 * kAddButtonWidth - kMargin - 4, y, kAddButtonWidth, kAddButtonHeight}, vmsg::_OK,
                vcore::cmOK, true);
  // Ends one margin before the right edge. OK starts 4 further left than two button widths would
  // need, which leaves a gap of 4 between the two.
  CancelButton.Init(TRect{width - kAddButtonWidth - kMargin, y, kAddButtonWidth, kAddButtonHeight}, vmsg::_Cancel,
                    vcore::cmCancel);
  Register(&OkButton);
  Register(&CancelButton);
  y += kAddButtonHeight + 4;
  // The frames behind the controls (the first registered lie in front).
  Register(&libraryFrame_);
  Register(&itemFrame_);
  // BuildDataPart makes this frame but leaves its registration to this point; registered there, it
  // would come before the tabs and lie in front of them.
  if (GroupFrame) Register(GroupFrame);
  // The window as high as its content.
  const TRect in = InteriorRect();
  TRect r = Rect;
  // Adds the difference between the content and the present interior, so title, borders and bars
  // keep their share. With content 240 high in an interior of 60, the window grows by 180, from
  // 118 to 298.
  r.h += y - top - in.h;
  NewRect(r);
  // The manager on the browsers' directories.
  char paths[kPathsHigh + 1] = "";
  vgr::SetStockMouse(qk_pal::kCursorBusy);
  ReadSharedPaths(paths);
  // The receiver and the paths are set before the scan starts, since the scan walks those paths
  // and reports its end to that receiver.
  Manager = new CLibraryManager;
  Manager->SetReceiver(this);
  Manager->SetSearchPaths(Redirection, vcore::RunPath().c_str(), paths);
  Manager->StartScan();
  vgr::SetStockMouse(qk_pal::kCursorNormal);
  // Both stay disabled until ScanComplete enables them. Doing it after StartScan is in order
  // because the scan works in idle events, so its completion comes later than these lines.
  OkButton.SetDisable(true);
  LibraryCombo.SetDisable(true);
}

// Builds the part for expressions, colours and procedures. Needs Instrument, which FillLists reads
// without a test. Controls made here go into owned_ and the tab pages into pages_, the two lists
// from which Done ends and deletes them; a control left out of both would leak.
void CAddToLibraryWindow::BuildDataPart(INT& y) {
  const INT width = InteriorRect().w;
  DataCheck = new vcont::CCheckBox;
  DataCheck->Init(TRect{kMargin, y, width - 2 * kMargin, kAddRowHeight}, kDataText, false);
  DataCheck->Receiver = this;
  Register(DataCheck);
  owned_.push_back(DataCheck);
  y += kAddRowHeight + 2;
  GroupFrame = new vcont::CButtonGroup;
  GroupFrame->Init(TRect{kMargin, y, width - 2 * kMargin, kTabsHeight + 2 * kMargin}, nullptr);
  owned_.push_back(GroupFrame);
  Tabs = new vtab::CTab;
  Tabs->Init(TRect{kMargin + 4, y + 4, width - 2 * kMargin - 8, kTabsHeight}, 0);
  Register(Tabs);
  owned_.push_back(Tabs);
  const char* titles[3] = {kExpressionsTab, kColoursTab, kProceduresTab};
  // The module's icons 809, 640 and 808.
  const vgr::TIcon icons[3] = {vi_cnvsi::ModuleIcon(vi_cnvsi::kIconRemove), vi_cnvsi::ModuleIcon(vi_cnvsi::kIconColours),
                               vi_cnvsi::ModuleIcon(vi_cnvsi::kIconAdd)};
  // The addresses of the three members, so that one loop can build the pages and still fill each
  // pointer. The order, expressions, colours, procedures, is the one CheckAll assumes when it
  // turns a tab number into a list.
  CCheckList** lists[3] = {&ExpressionList, &ColourList, &ProcedureList};
  for (int i = 0; i < 3; ++i) {
    // The rectangle is a placeholder: the room for a page is known after all three tabs are added
    // and laid out, so a second loop sizes and fills the pages.
    auto* page = new view::CNodeView;
    page->Init(TRect{0, 0, 10, 10});
    Tabs->AddTab(titles[i], icons[i], nullptr, page);
    pages_.push_back(page);
  }
  Tabs->Layout();
  const TRect pr = Tabs->PageRect();
  for (int i = 0; i < 3; ++i) {
    view::CNodeView* page = pages_[std::size_t(i)];
    page->NewRect(pr);
    const INT pw = pr.w, ph = pr.h;
    auto* label = new vcont::CStaticText;
    label->Init(TRect{4, 4, pw - kListButtonWidth - 16, kLabelHeight}, i < 2 ? kParametersLabel : kProceduresLabel);
    page->Register(label);
    owned_.push_back(label);
    // The procedures page keeps three text lines at its foot for the verdict on the selected
    // procedure. With a font 13 high that is 3 * 14 + 4 = 46, taken off the list's height; the
    // other two pages reserve nothing.
    const INT infoHeight = i == 2 ? 3 * (vgr::GetTextD(vgr::DefaultFont()) + 1) + 4 : 0;
    auto* list = new CCheckList;
    list->Init(TRect{4, 4 + kLabelHeight, pw - kListButtonWidth - 16, ph - kLabelHeight - 12 - infoHeight});
    list->SetMultipleSelection(true);
    list->Receiver = this;
    page->Register(list);
    owned_.push_back(list);
    *lists[i] = list;
    auto* all = new vcont::CButton;
    all->Init(TRect{pw - kListButtonWidth - 6, 4 + kLabelHeight, kListButtonWidth, kAddButtonHeight}, kAllText,
              cmCheckAll);
    all->Receiver = this;
    auto* none = new vcont::CButton;
    none->Init(TRect{pw - kListButtonWidth - 6, 4 + kLabelHeight + kAddButtonHeight + 6, kListButtonWidth,
                     kAddButtonHeight},
               kNoneText, cmCheckNone);
    none->Receiver = this;
    page->Register(all);
    page->Register(none);
    owned_.push_back(all);
    owned_.push_back(none);
    if (i == 2) {
      InfoText = new vcont::CParagraphText;
      InfoText->Init(TRect{4, ph - infoHeight - 4, pw - 8, infoHeight}, "");
      page->Register(InfoText);
      owned_.push_back(InfoText);
    }
  }
  Tabs->SelectTab(0);
  y += GroupFrame->Rect.h + kAddRowGap;
  // The lists are filled first, because ShowProcedureInfo looks up the selected row in listed_.
  // The part starts disabled to match the check box, which starts unchecked.
  FillLists();
  SetDataPartEnabled(false);
  ShowProcedureInfo();
}

// Fills the three lists from the instrument. Each row carries the address of its entry as data;
// Store casts it back according to the list it came from, so a list must hold entries of one type.
void CAddToLibraryWindow::FillLists() {
  // Expressions: the entries that are user parameters, checked.
  if (Instrument->ExpressionEntries)
    for (vlist::CListElem* e = Instrument->ExpressionEntries->first; e; e = e->next) {
      auto* entry = static_cast<vi_cnvs::CDrawExpressionEntry*>(e);
      // Hidden entries get no row, so Store leaves their flags as they are; the same bit is what
      // Store sets on a listed entry whose mark was removed.
      if (entry->Flags & kHiddenEntry) continue;
      char name[kIdHigh + 1] = "";
      // An entry whose variable is not found still gets its row, with an empty name, so that its
      // mark can be set like the others.
      if (qk_expr::CDataElement* variable = Instrument->ResolveVariable(entry)) variable->GetId(kIdHigh, name);
      ExpressionList->AddRow(name, reinterpret_cast<std::uintptr_t>(entry), true, true);
    }
  if (Instrument->ColorTable)
    for (vlist::CListElem* e = Instrument->ColorTable->first; e; e = e->next) {
      auto* entry = static_cast<vi_cnvs::CDrawColorEntry*>(e);
      if (entry->Flags & kHiddenEntry) continue;
      const std::int32_t row = ColourList->AddRow(entry->Name, reinterpret_cast<std::uintptr_t>(entry), true, true);
      (void)row;
    }
  // Row r of the procedure list is listed_[r - 1]; ShowProcedureInfo and Store rely on this, so
  // there must be exactly one row per element and in the same order.
  listed_ = ListedProcedures(Instrument);
  for (qk_proc::CProcedureListElem* p : listed_) {
    char parameters[kParameterTextHigh + 1] = "";
    qk_proc::ParametersToString(p->Procedure->Parameters, p->Procedure->ResultType, kParameterTextHigh, parameters);
    // The parameter text follows the name directly, and one closing ';' is dropped from the joined
    // text.
    std::string text = CutAtHash(p->Decoration) + parameters;
    if (!text.empty() && text.back() == ';') text.pop_back();
    // Procedures start unchecked, unlike expressions and colours, and one whose summary forbids
    // storing cannot be checked.
    ProcedureList->AddRow(text.c_str(), reinterpret_cast<std::uintptr_t>(p),
                          ProcedureStorable(ProcedureSummary(p, Instrument)), false);
  }
  for (CCheckList* l : {ExpressionList, ColourList, ProcedureList}) l->DisplayUpdate();
}

// Sets the flag on every view below the given one, at any depth, by calling itself for children
// that are containers. The view itself is left to the caller, and null is accepted.
void CAddToLibraryWindow::EnableControls(view::CNodeView* view, bool disable) {
  if (!view) return;
  for (view::CView* c : view->Children()) {
    c->SetDisable(disable);
    if (auto* node = dynamic_cast<view::CNodeView*>(c)) EnableControls(node, disable);
  }
}

// Switches the frame, the tabs and the pages with their controls together. DataCheck is not
// touched, so the user can still switch the part on again. Without an instrument it does nothing.
void CAddToLibraryWindow::SetDataPartEnabled(bool on) {
  if (GroupFrame) GroupFrame->SetDisable(!on);
  for (view::CNodeView* page : pages_) {
    page->SetDisable(!on);
    EnableControls(page, !on);
  }
  if (Tabs) {
    Tabs->SetDisable(!on);
    for (std::int32_t i = 0; i < Tabs->TabCount(); ++i) Tabs->EnableTab(i, on);
  }
}

// Ends the window once; a second call returns at the flag. The manager goes first, while the
// controls still exist, because this window is its receiver.
void CAddToLibraryWindow::Done() {
  if (done_) return;
  done_ = true;
  if (Manager) {
    char paths[kPathsHigh + 1] = "";
    // The directories must be read before the manager's Done, which drops its path list. Writing
    // them back hands directories added in this window to the shared setting.
    Manager->GetPathsText(kPathsHigh, paths);
    WriteSharedPaths(paths);
    Manager->Done();
    delete Manager;
    Manager = nullptr;
  }
  // Null here after a store, since StoreItem took the drawing over; otherwise the window still has
  // it, for instance after Cancel.
  if (Drawing) {
    Drawing->Done();
    delete Drawing;
    Drawing = nullptr;
  }
  // Controls are ended in reverse order of their making and before the pages that hold them, and
  // deletion begins when all of them are ended, so no Done meets a deleted object.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->Done();
  for (view::CNodeView* page : pages_) page->Done();
  for (view::CView* v : owned_) delete v;
  for (view::CNodeView* page : pages_) delete page;
  owned_.clear();
  pages_.clear();
  for (view::CView* v : {static_cast<view::CView*>(&CancelButton), static_cast<view::CView*>(&OkButton),
                         static_cast<view::CView*>(&ReplaceButton), static_cast<view::CView*>(&NoteEdit),
                         static_cast<view::CView*>(&noteLabel_), static_cast<view::CView*>(&NameEdit),
                         static_cast<view::CView*>(&nameLabel_), static_cast<view::CView*>(&itemFrame_),
                         static_cast<view::CView*>(&LibraryCombo), static_cast<view::CView*>(&libraryFrame_)})
    v->Done();
  tools_.Done();
  status_.Done();
  vwin::CWindow::Done();
}

// Events that are not commands go to the base at once. Commands handled here are stopped so that
// they do not travel on; the rest, cmOK and cmCancel among them, reach the base at the end.
void CAddToLibraryWindow::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (!(event->Kind & vcore::evAnyCommand)) {
    vwin::CWindow::ReceiveEvent(event);
    return;
  }
  const std::uint32_t code = event->Code;
  auto stop = [&] { StopEvent(event); };
  // A close request becomes a cmCancel to this window, so that it ends through the same answer as
  // the Cancel button.
  if (code == cmCloseRequest) {
    stop();
    MakeEvent(vcore::evCommand, vcore::cmCancel, 0, 0, this);
    return;
  }
  // The last test matters without an instrument: DataCheck is then null, and an event with null
  // data would compare equal to it.
  if (code == ncDataChecked && event->Data == DataCheck && DataCheck) {
    stop();
    DataCheckChanged();
    return;
  }
  // The same notification from another sender, such as a list, is used up here without effect.
  if (code == ncDataChecked) return stop();
  if ((code == vcont::ncTextChanged || code == ncComboConfirmed || code == vcont::ncSelectionMoved) &&
      event->Data == &LibraryCombo) {
    stop();
    LibraryChanged();
    return;
  }
  // Remembers that the user has typed, so that ChooseReplaced does not overwrite the text with
  // that of the chosen item.
  if (code == vcont::ncTextChanged && (event->Data == &NameEdit || event->Data == &NoteEdit)) {
    (event->Data == &NameEdit ? nameTyped_ : noteTyped_) = true;
    return stop();
  }
  if (code == ncProcedureMoved) {
    stop();
    if (ProcedureList && event->Data == ProcedureList) ShowProcedureInfo();
    return;
  }
  switch (code) {
    case cmNewLibrary:
      stop();
      CreateNewLibrary();
      return;
    case cmOpenLibrary:
      stop();
      OpenLibrary();
      return;
    // The buttons of all three pages send these same two commands; CheckAll finds the list they
    // mean from the selected tab.
    case cmCheckAll:
    case cmCheckNone:
      stop();
      CheckAll(code == cmCheckAll);
      return;
    case cmReplaceItem:
      stop();
      ChooseReplaced();
      return;
    case kScanCompleteCommand:
      stop();
      ScanComplete();
      return;
    default:
      break;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Shows the verdict on the selected procedure. With none selected, row is 0, and the text already
// in the buffer is shown again.
void CAddToLibraryWindow::ShowProcedureInfo() {
  if (!ProcedureList) return;
  const std::int32_t row = ProcedureList->GetSel() + 1;
  if (row >= 1 && std::size_t(row) <= listed_.size()) {
    const DWORD summary = ProcedureSummary(listed_[std::size_t(row - 1)], Instrument);
    // The summary is worked out anew on each call, so a mark on a procedure that now fails the
    // test is taken off.
    if (!ProcedureStorable(summary)) ProcedureList->SetSelectionStatus(row, false);
    ProcedureVerdict(summary, kVerdictHigh, InfoTextBuffer);
  }
  if (InfoText) {
    InfoText->SetText(InfoTextBuffer);
    InfoText->InvalidateView();
  }
}

bool CAddToLibraryWindow::CheckExpressionDependencies() {
  // The qualification is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the function of the namespace.
  return drawlib::CheckExpressionDependencies(Drawing, Instrument);
}

void CAddToLibraryWindow::DataCheckChanged() {
  if (!DataCheck) return;
  if (!DataCheck->Checked()) {
    SetDataPartEnabled(false);
    return;
  }
  // The check of the drawing's expressions runs once, when the box is first checked; later changes
  // use the kept result. When it fails, the box is unchecked and disabled, so the data part stays
  // closed for the life of the window.
  if (!ExpressionsChecked) {
    vgr::SetStockMouse(qk_pal::kCursorBusy);
    ExpressionsAllowed = CheckExpressionDependencies();
    ExpressionsChecked = true;
    vgr::SetStockMouse(qk_pal::kCursorNormal);
    if (!ExpressionsAllowed) {
      DataCheck->SetChecked(false);
      DataCheck->SetDisable(true);
      if (GroupFrame) GroupFrame->SetDisable(true);
      vdlg::DoMessageBox(this, kWarningCaption, kOutsideDataLine, kNoDataLine, nullptr, vdlg::mbOK, vdlg::miStop);
      return;
    }
  }
  if (ExpressionsAllowed) SetDataPartEnabled(true);
}

// ReplaceIndex is a position within one library's items and means nothing in another, so a change
// of library sets it back to -1, no replacement, and releases the button.
void CAddToLibraryWindow::LibraryChanged() {
  CLibrary* library = nullptr;
  if (!Manager) return;
  Manager->GetSelectedLibrary(&LibraryCombo, library);
  if (library) {
    if (ReplaceIndex != -1) {
      ReplaceIndex = -1;
      ReplaceButton.SetChecked(false);
    }
    status_.SetText(kPathHigh, library->Path);
  } else {
    ReplaceIndex = -1;
    ReplaceButton.SetChecked(false);
  }
}

// OK is enabled even when the scan found no library; Store then reports that and keeps the window
// open.
void CAddToLibraryWindow::ScanComplete() {
  OkButton.SetDisable(false);
  LibraryCombo.SetDisable(false);
  if (Manager) Manager->FillComboBox(&LibraryCombo, false);
  LibraryCombo.SetSelIndex(1);
  // Called directly, so that the status line and the replacement match the new selection whether
  // or not the box sends a notification for it.
  LibraryChanged();
}

// Acts on the list of the selected tab, skipping rows that cannot be checked, and puts the
// selection back where it was.
void CAddToLibraryWindow::CheckAll(bool on) {
  if (!Tabs) return;
  CCheckList* lists[3] = {ExpressionList, ColourList, ProcedureList};
  const std::int32_t page = Tabs->GetSelected();
  if (page < 0 || page > 2 || !lists[page]) return;
  CCheckList* list = lists[page];
  const std::int32_t selected = list->GetSel();
  for (std::int32_t row = 1; row <= list->Rows(); ++row) list->SetSelectionStatus(row, on);
  list->SetSel(selected);
  list->InvalidateView();
}

void CAddToLibraryWindow::CreateNewLibrary() {
  char path[kPathHigh + 1] = "";
  // An empty rectangle size goes in here; just the corner, 20 right of and below this window's, is
  // chosen. The file is taken up when the dialog ends with OK.
  if (RunNewLibraryDialog(this, TRect{Rect.x + 20, Rect.y + 20, 0, 0}, Redirection, kPathHigh, path) ==
      vcore::cmOK)
    SelectLibraryFile(this, Manager, &LibraryCombo, path);
  LibraryChanged();
}

void CAddToLibraryWindow::OpenLibrary() {
  char name[kPathHigh + 1] = "";
  if (ChooseLibraryFile(this, kPathHigh, name)) SelectLibraryFile(this, Manager, &LibraryCombo, name);
  LibraryChanged();
}

// Lets the user pick the item to be replaced and keeps its position in ReplaceIndex. The Replace
// button stays pressed exactly when a position was chosen; without a library, or after Cancel, it
// is released.
void CAddToLibraryWindow::ChooseReplaced() {
  CLibrary* library = nullptr;
  if (!Manager || !Manager->GetSelectedLibrary(&LibraryCombo, library) || !library) {
    ReplaceButton.SetChecked(false);
    return;
  }
  ReplaceButton.SetChecked(true);
  // Starts from the lower right corner of the note edit in the window's interior; adding the
  // window's position and its client offset gives the coordinates of the view that runs the
  // dialog.
  INT x = NoteEdit.Rect.x + NoteEdit.Rect.w + 4, y = NoteEdit.Rect.y + NoteEdit.Rect.h;
  x += Rect.x + ClientX;
  y += Rect.y + ClientY;
  auto* dialog = new CReplaceItemDialog;
  dialog->Init(TRect{x, y, 400, 400}, library, ReplaceIndex);
  auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
  const std::uint32_t answer = root ? root->RunModal(dialog, view::rmAsIs) : vcore::cmCancel;
  if (answer == vcore::cmOK) {
    // Positions count from 0, as the walk below does with at; -1 means that OK was given with no
    // item selected.
    INT position = -1;
    dialog->GetSelectedIndex(position);
    ReplaceIndex = position;
    if (position == -1) {
      ReplaceButton.SetChecked(false);
    } else if (library->Items) {
      INT at = 0;
      for (vlist::CListElem* e = library->Items->first; e; e = e->next, ++at) {
        if (at != position) continue;
        auto* item = static_cast<CLibraryItem*>(e);
        const std::string name = NameEdit.Text();
        // Text the user typed is kept unless it is empty or still the default name. The flag is
        // cleared after SetText, so a notification sent from within SetText would not count as
        // typing, and a later choice may replace the text again.
        if (name.empty() || name == kUnnamedText || !nameTyped_) {
          NameEdit.SetText(item->Name);
          nameTyped_ = false;
          NameEdit.InvalidateView();
        }
        if (NoteEdit.Text().empty() || !noteTyped_) {
          NoteEdit.SetText(item->Note);
          noteTyped_ = false;
          NoteEdit.InvalidateView();
        }
        break;
      }
    }
  } else {
    ReplaceIndex = -1;
    ReplaceButton.SetChecked(false);
  }
  dialog->Done();
  delete dialog;
}

bool CAddToLibraryWindow::Store() {
  // Answers whether the window may close, not whether something was stored: declining a question
  // or a failed save also answers true. False, for no selected library, lets the user choose one
  // and try again.
  CLibrary* library = nullptr;
  if (Manager) Manager->GetSelectedLibrary(&LibraryCombo, library);
  if (!library) {
    vdlg::DoMessageBox(this, kWarningCaption, kNoLibraryLine, kNoLibraryAdvice, nullptr, vdlg::mbOK, vdlg::miStop);
    return false;
  }
  vgr::SetStockMouse(qk_pal::kCursorBusy);
  const bool loaded = library->Load();
  vgr::SetStockMouse(qk_pal::kCursorNormal);
  if (!loaded || library->Partial) {
    if (vdlg::DoMessageBox(this, kWarningCaption, kReadErrorText, kContinueQuestion, nullptr, vdlg::mbYesNo,
                           vdlg::miStop) != vdlg::cmYes)
      return true;
    // Yes: the component joins the items that could be read. Such a
    // library is never written over its file, which would drop the items
    // that could not be read: the save below refuses and says why.
    library->Partial = true;
  }
  char name[kAddEditHigh + 1] = "", note[kAddEditHigh + 1] = "";
  PutText(kAddEditHigh, name, NameEdit.Text().c_str());
  PutText(kAddEditHigh, note, NoteEdit.Text().c_str());
  // True just when the window has an instrument, since DataCheck is null without one; the code
  // under withData may therefore use Instrument untested.
  const bool withData = DataCheck && DataCheck->Checked() && ExpressionsAllowed;
  // Every entry's own flags word, given back after storing.
  std::vector<std::pair<DWORD*, DWORD>> kept;
  std::vector<qk_proc::CProcedureListElem*> selected;
  if (withData) {
    if (Instrument->ExpressionEntries)
      for (vlist::CListElem* e = Instrument->ExpressionEntries->first; e; e = e->next) {
        auto* entry = static_cast<vi_cnvs::CDrawExpressionEntry*>(e);
        // Keeps the address and the value of the flags word of hidden entries too. The addresses
        // hold because the entries stay in the instrument's lists until giveBack has run.
        kept.emplace_back(&entry->Flags, entry->Flags);
      }
    if (Instrument->ColorTable)
      for (vlist::CListElem* e = Instrument->ColorTable->first; e; e = e->next) {
        auto* entry = static_cast<vi_cnvs::CDrawColorEntry*>(e);
        kept.emplace_back(&entry->Flags, entry->Flags);
      }
    // Carries the marks into the instrument for the time of storing: a checked row loses
    // kHiddenEntry and is stored as a user parameter, an unchecked one gets it.
    for (CCheckList* list : {ExpressionList, ColourList}) {
      for (std::int32_t row = 1; list && row <= list->Rows(); ++row) {
        const std::uintptr_t data = list->RowData(row);
        DWORD* flags = list == ExpressionList ? &reinterpret_cast<vi_cnvs::CDrawExpressionEntry*>(data)->Flags
                                              : &reinterpret_cast<vi_cnvs::CDrawColorEntry*>(data)->Flags;
        if (list->IsChecked(row)) *flags &= ~kHiddenEntry;
        else *flags |= kHiddenEntry;
      }
    }
    // Element i belongs to row i + 1. The summary is tested again at this point, so a mark alone
    // does not get a procedure into the library.
    for (std::size_t i = 0; ProcedureList && i < listed_.size(); ++i)
      if (ProcedureList->IsChecked(std::int32_t(i + 1)) && ProcedureStorable(ProcedureSummary(listed_[i], Instrument)))
        selected.push_back(listed_[i]);
  }
  // Must run on each way out after the flags were changed, or the user's marks would stay in the
  // running instrument: once when the conversion is declined and once after the save.
  auto giveBack = [&] {
    for (auto& [flags, word] : kept) *flags = word;
  };
  if (library->NeedsConversion()) {
    if (vdlg::DoMessageBox(this, kWarningCaption, kOtherVersion, kConvertBefore, kConvertAsk, vdlg::mbYesNo,
                           vdlg::miQuestion) != vdlg::cmYes) {
      giveBack();
      return true;
    }
    library->Convert();
  }
  library->StoreItem(Drawing, Instrument, ReplaceIndex, selected.empty() ? nullptr : &selected,
                     withData, kAddEditHigh, name, kAddEditHigh, note);
  // The library has the drawing now; clearing the pointer keeps Done from ending and deleting it a
  // second time.
  Drawing = nullptr;
  char message[kStoreMessageHigh + 1] = "";
  vgr::SetStockMouse(qk_pal::kCursorBusy);
  const bool saved = library->Save(kStoreMessageHigh, message);
  vgr::SetStockMouse(qk_pal::kCursorNormal);
  giveBack();
  if (!saved)
    vdlg::DoMessageBox(this, kWarningCaption, kWriteErrorText, message, nullptr, vdlg::mbOK, vdlg::miStop);
  // True even after a failed save: the drawing is already handed over, so a second attempt in this
  // window would have nothing to store.
  return true;
}

// Runs the window until it is cancelled or Store lets it close. Without a drawing it answers
// cmCancel at once.
std::uint32_t CAddToLibraryWindow::Exec() {
  if (!Drawing) return vcore::cmCancel;
  for (;;) {
    // The inner loop runs the window again for answers other than OK and Cancel, but not while the
    // program is ending; that case then counts as Cancel.
    std::uint32_t answer = 0;
    do answer = vwin::CWindow::Exec();
    while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
    if (answer != vcore::cmOK) return vcore::cmCancel;
    if (Store()) return vcore::cmOK;
  }
}

// --- The launchers ----------------------------------------------------------------------------

std::uint32_t RunAddToLibrary(view::CNodeView* owner, const TRect& rect, vi_cnvso::CDrawingView* drawing,
                              FIOR::CRed2A* redirection, vi_cnvs::CDraw* instrument) {
  // The drawing is gone when this returns, either stored or deleted by Done, even when there is no
  // view to run the window in. Without an owner the background runs it.
  auto* window = new CAddToLibraryWindow;
  window->Init(rect, drawing, redirection, instrument);
  view::CNodeView* runner = owner ? owner : qk_main::PBackground;
  const std::uint32_t answer = runner ? runner->RunModal(window, view::rmAsIs) : vcore::cmCancel;
  window->Done();
  delete window;
  return answer;
}

std::uint32_t RunNewLibraryDialog(view::CNodeView* owner, const TRect& rect, FIOR::CRed2A* redirection, DWORD high,
                                  char* path) {
  // Leaves an empty path for a cancelled dialog. high is a highest index, so ~0 is what a length
  // of 0 less 1 wraps to: there is then no first character to write.
  if (path && high != ~DWORD(0)) path[0] = '\0';
  auto* dialog = new CNewLibraryDialog;
  dialog->Init(rect, redirection);
  view::CNodeView* runner = owner ? owner : qk_main::PBackground;
  // Wholly in the work area, in the runner's coordinates, which a run as
  // it is takes it from.
  TRect place = vwin::WithinWorkArea(dialog->Rect);
  if (runner) {
    std::int32_t ax = 0, ay = 0;
    // Converting 0, 0 gives the runner's own origin on the screen. With the runner at x 120 and
    // the dialog wanted at x 300, the dialog is placed at 180 within the runner.
    runner->ConvertToAbs(ax, ay);
    place.x -= ax;
    place.y -= ay;
  }
  dialog->NewRect(place);
  const std::uint32_t answer = runner ? runner->RunModal(dialog, view::rmAsIs) : vcore::cmCancel;
  // The path is read before Done, while the dialog's controls still hold it.
  if (answer == vcore::cmOK && path) dialog->GetPath(high, path);
  dialog->Done();
  delete dialog;
  return answer;
}

}  // namespace drawlib
