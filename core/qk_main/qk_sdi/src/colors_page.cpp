// The inspector's colours page (qk_sdi/colors_page.h): the sample, the two
// colour tables read from and written back to the parameter cells, the
// colour choice and the page's buttons.
#include "qk_sdi/colors_page.h"

#include <algorithm>
#include <cstring>

#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/colors.h"
#include "qk_vinst/instrument.h"
#include "views/vcolor.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"

namespace qk_sdi {

namespace {

// The layout: the room the right-hand side takes, the choice frame's
// width and the room under it, the insets of the tab in its frame, the
// colour box and the buttons.
constexpr std::int32_t kRightRoom = 260;
constexpr std::int32_t kSampleInsetX = 5;
constexpr std::int32_t kSampleInsetTop = 20;
constexpr std::int32_t kSampleInsetBottom = 5;
constexpr std::int32_t kChoiceWidth = 255;
constexpr std::int32_t kChoiceBottomRoom = 77;
constexpr std::int32_t kTabInsetX = 5;
constexpr std::int32_t kTabInsetTop = 15;
constexpr std::int32_t kTabInsetBottom = 5;
constexpr std::int32_t kColorBoxWidth = 256;
constexpr std::int32_t kColorBoxHeight = 36;
constexpr std::int32_t kColorBoxBottomRoom = 72;
constexpr std::int32_t kButtonWidth = 80;
constexpr std::int32_t kButtonHeight = 25;
constexpr std::int32_t kButtonBottomRoom = 31;
// Each value is the distance from the page's right edge to a button's left edge. With 80 wide
// buttons, 250, 165 and 80 leave gaps of 5 and put the last button flush with the edge. The order
// must match the command and title arrays in Init.
constexpr std::int32_t kButtonOffsets[] = {250, 165, 80};
constexpr std::int32_t kFrameTitleX = 8;
constexpr std::uint32_t kTabStyle = 2;
// The environment's setting that names the sample's context.
constexpr DWORD kSampleContextSetting = 1;
// The sample's option bits: a 3D device of its own (which then draws
// without one, for the page), and its own fixed size.
constexpr DWORD kSampleThreeD = qk_vinst::ioThreeD;
constexpr DWORD kSampleFlat = 1u << 28;
constexpr DWORD kSampleFixedSize = qk_vinst::ioFixedSize;
// The highest index of the clone's message and of a colour's name.
constexpr DWORD kMessageHigh = kPaneMessageHigh;
// The data states a row is painted in.
enum : DWORD { rsDefault = 0, rsLoaded = 1, rsChanged = 2 };

// A titled frame around a group of views.
class CTitledFrame : public view::CNodeView {
 public:
  void Init(const vcore::TRect& rect, const char* title) {
    view::CNodeView::Init(rect);
    title_ = title;
  }
  void PaintView() override {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    const std::int32_t textH = vgr::GetTextD(vgr::GetGCFont());
    // The border starts at half the title's height, so its top line runs through the middle of the
    // title, which is drawn last, over it.
    vgr::BorderFrame(0, textH / 2, Rect.w, std::max(0, Rect.h - textH / 2), vcore::HeightOfFrame, vgr::bfSunken);
    const DWORD length = DWORD(title_.size());
    vgr::OutTextXYWD(kFrameTitleX, 0, std::max(0, Rect.w - 2 * kFrameTitleX), textH, length, title_.c_str());
  }

 private:
  std::string title_;
};

// The list pane of the colour lists: each row in its own text colour.
class CColorListPane : public vcont::CListPane {
 public:
  // Contexts come from the owner while the pane has one, so the pane paints with the look set on
  // its list box.
  vgr::TGContext* GetPGContext(std::uint32_t kind) override {
    return Owner ? Owner->GetPGContext(kind) : vcont::CListPane::GetPGContext(kind);
  }
  void PaintView() override {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    const std::int32_t h = std::max(1, ItemHeight());
    for (std::int32_t i = Top(), y = 0; i < Count() && y < Rect.h; ++i, y += h) {
      const vcont::TListItem* item = Item(i);
      // The context is copied because its colours are altered for this row. Writing through the
      // returned pointer would change the look of whatever else shares it.
      vgr::TGContext look = *GetPGContext(i == GetSel() ? vcont::gckSelected : vcont::gckList);
      if (i == GetSel()) {
        look.PaperColor = vcore::WindowsColor[vcore::wcHighlight];
        look.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
      } else {
        // A row's Data holds its text colour as a number, put there by FillList and RefreshRow.
        // The selected row ignores it and takes the system highlight colours.
        look.TextColor = vgr::TColor(item->Data);
      }
      // The current context is kept and restored after each row, because the one set next is a
      // local that is gone when the iteration ends.
      vgr::TGContext* saved = vgr::GetPGraphicsContext();
      vgr::SetGContext(&look);
      vgr::Rectangle(0, y, Rect.w, h);
      const std::int32_t textH = vgr::GetTextD(vgr::GetGCFont());
      vgr::OutTextXYWD(kItemInset, y + (h - textH) / 2, std::max(0, Rect.w - kItemInset), textH,
                       DWORD(item->Text.size()), item->Text.c_str());
      vgr::SetGContext(saved);
    }
  }
  static constexpr std::int32_t kItemInset = 2;
};

// The page returned has its views already, but no sample and no rows; ActivateEditor supplies
// those.
CInspectorEditor* MakeColorsPage(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CColorsEditor;
  page->Init(rect, inspector);
  return page;
}

// Searches depth first and returns the first block cell that carries the flag. A cell that has the
// flag but is no block does not count, yet its children are still searched.
CSyntaxListElem* FindIn(vlist::CBList* list, std::uint64_t flag) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    if (c->IsBlock() && (c->Attributes & flag)) return c;
    if (c->Children)
      if (CSyntaxListElem* inner = FindIn(c->Children, flag)) return inner;
  }
  return nullptr;
}

// The value cell of a colour parameter: its last child.
CSyntaxListElem* ValueOf(CSyntaxListElem* parameter) {
  // The result is null for a null parameter, one without children and one whose child list is
  // empty, so callers test only the result.
  return parameter && parameter->Children && parameter->Children->last
             ? static_cast<CSyntaxListElem*>(parameter->Children->last)
             : nullptr;
}

DWORD ColorOf(const std::string& text) {
  // Preset so that kNoColorValue is the answer whenever StringToColor leaves the variable
  // untouched.
  DWORD color = kNoColorValue;
  qk_tool::StringToColor(DWORD(text.size()), text.c_str(), color);
  return color;
}

// Every element must be a CColorEntry, as the cast is unchecked. The ends and the count are
// cleared by hand, which leaves the list ready for Append. Pointers into the list, such as
// SelectedEntry, are dead afterwards.
void FreeEntries(vlist::CList& list) {
  while (list.first) {
    vlist::CListElem* e = list.first;
    list.first = e->next;
    delete static_cast<CColorEntry*>(e);
  }
  list.last = list.current = nullptr;
  list.count = 0;
}

// Rows count from 1 here, while the list boxes count from 0. Row 0 and rows past the end give
// null, which stands for no selection.
CColorEntry* EntryAt(vlist::CList& list, std::int32_t row) {
  std::int32_t n = 1;
  for (vlist::CListElem* e = list.first; e; e = e->next, ++n)
    if (n == row) return static_cast<CColorEntry*>(e);
  return nullptr;
}

}  // namespace

// The default is tested first, so a colour that is both default and loaded counts as default. With
// Loaded red and Default black, black gives rsDefault, red gives rsLoaded and blue gives
// rsChanged.
DWORD CColorEntry::RowState() const {
  if (Current == Default) return rsDefault;
  return Current == Loaded ? rsLoaded : rsChanged;
}

void CColorListBox::CreateListBox() {
  // The colour pane has to be in place before the base call below, and the test keeps a repeated
  // call from making a second one.
  if (!Pane) {
    Pane = new CColorListPane;
    Pane->Init(vcore::TRect{});
    RegisterFirst(Pane);
  }
  vcont::CListBox::CreateListBox();
}

CSyntaxListElem* FindColorTable(vlist::CBList* tree, bool alternate) {
  return FindIn(tree, alternate ? abAlternateColorBlock : abColorBlock);
}

// --- CColorsEditor --------------------------------------------------------------------------------

CColorsEditor::~CColorsEditor() {
  DoneEditorFriends();
  FreeEntries(NormalEntries);
  FreeEntries(AlternateEntries);
}

// Builds the views with empty or provisional rectangles and leaves their placing to the Layout
// call at the end. Receiver is set to this page on the tab, lists, colour box and buttons, so
// their events arrive in ReceiveEvent.
void CColorsEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  CInspectorEditor::Init(rect, inspector);
  auto* sample = new CTitledFrame;
  sample->Init(vcore::TRect{}, qk_sdi_::_Sample);
  SampleFrame = sample;
  Register(sample);
  SampleContainer = new view::CDBNodeView;
  SampleContainer->Init(vcore::TRect{});
  sample->Register(SampleContainer);
  DWORD context = 0;
  DWORD length = sizeof context;
  // The length goes in as the buffer's size and is checked again afterwards. A setting that is not
  // exactly one DWORD is ignored, and the container then gets no context of its own.
  if (qk_main::PIDE && qk_main::PIDE->QueryIDESettings(kSampleContextSetting, &context, length) &&
      length == sizeof context)
    SampleContainer->MakeOwnContext(context);
  auto* choice = new CTitledFrame;
  choice->Init(vcore::TRect{}, qk_sdi_::_SelectColor);
  ChoiceFrame = choice;
  Register(choice);
  Tab = new vtab::CTab;
  Tab->Init(vcore::TRect{0, 0, kChoiceWidth - 2 * kTabInsetX, kChoiceWidth}, kTabStyle);
  Tab->Receiver = this;
  choice->Register(Tab);
  NormalList = new CColorListBox;
  NormalList->Init(Tab->PageRect());
  NormalList->Receiver = this;
  AlternateList = new CColorListBox;
  AlternateList->Init(Tab->PageRect());
  AlternateList->Receiver = this;
  // The order matters: the normal table becomes tab 0 and the alternate one tab 1, which
  // AlternateActive and ActivateEditor rely on.
  Tab->AddTab(qk_sdi_::_NormalColors, nullptr, nullptr, NormalList);
  Tab->AddTab(qk_sdi_::_AlternateColors, nullptr, nullptr, AlternateList);
  ColorBox = new vcolor::CColorBoxWin;
  ColorBox->Init(vcore::TRect{0, 0, kColorBoxWidth, kColorBoxHeight}, 0);
  ColorBox->Receiver = this;
  Register(ColorBox);
  const std::uint32_t commands[] = {cmColorUndo, cmColorReset, cmColorDefault};
  const char* titles[] = {qk_sdi_::_Undo, qk_sdi_::_Reset, qk_sdi_::_Default};
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    auto* b = new vcont::CButton;
    b->Init(vcore::TRect{0, 0, kButtonWidth, kButtonHeight}, titles[i], commands[i]);
    b->Receiver = this;
    Buttons[i] = b;
    Register(b);
  }
  Layout();
}

// On a page of 800 by 500 the sample frame is 540 wide and its container 530 by 475. The choice
// frame sits at x 545 and is 423 high, the colour box is at 544, 428, and the buttons are at x
// 550, 635 and 720, y 469. Differences are clamped at 0, so a small page gives no negative sizes.
void CColorsEditor::Layout() {
  const std::int32_t w = Rect.w, h = Rect.h;
  // NewRect calls this too, so it must cope with frames that Init has not made yet or that Done
  // has cleared.
  if (!SampleFrame || !ChoiceFrame) return;
  // The sample takes the page but the right-hand column; the choice, the
  // colour box and the buttons keep to the right edge and the bottom.
  SampleFrame->NewRect(vcore::TRect{0, 0, std::max(0, w - kRightRoom), h});
  SampleContainer->NewRect(vcore::TRect{kSampleInsetX, kSampleInsetTop,
                                        std::max(0, SampleFrame->Rect.w - 2 * kSampleInsetX),
                                        std::max(0, h - kSampleInsetTop - kSampleInsetBottom)});
  const std::int32_t choiceH = std::max(0, h - kChoiceBottomRoom);
  ChoiceFrame->NewRect(vcore::TRect{std::max(0, w - kChoiceWidth), 0, kChoiceWidth, choiceH});
  Tab->NewRect(vcore::TRect{kTabInsetX, kTabInsetTop, kChoiceWidth - 2 * kTabInsetX,
                            std::max(0, choiceH - kTabInsetTop - kTabInsetBottom)});
  ColorBox->NewRect(
      vcore::TRect{std::max(0, w - kColorBoxWidth), std::max(0, h - kColorBoxBottomRoom), kColorBoxWidth, kColorBoxHeight});
  for (std::size_t i = 0; i < std::size(Buttons); ++i)
    if (Buttons[i])
      Buttons[i]->NewRect(vcore::TRect{std::max(0, w - kButtonOffsets[i]), std::max(0, h - kButtonBottomRoom),
                                       kButtonWidth, kButtonHeight});
}

void CColorsEditor::Done() {
  if (StatusBar && StatusBar->Owner) StatusBar->Owner->Forget(StatusBar);
  DoneEditorFriends();
  // Cleared before the entries are freed, since it points into one of the two lists.
  SelectedEntry = nullptr;
  FreeEntries(NormalEntries);
  FreeEntries(AlternateEntries);
  // The sample must leave the container while the container still exists, so this comes before the
  // base Done. The view pointers are nulled after it, and later calls then find nothing to touch.
  DestroySample();
  CInspectorEditor::Done();
  SampleFrame = nullptr;
  SampleContainer = nullptr;
  ChoiceFrame = nullptr;
  Buttons = {};
  Tab = nullptr;
  NormalList = AlternateList = nullptr;
  ColorBox = nullptr;
}

// The sample is taken out of its container first and then handed to the inspector for disposal,
// not deleted here. Clones and instruments made by the manager both go this way.
void CColorsEditor::DestroySample() {
  if (!Sample) return;
  if (Sample->Owner) Sample->Owner->Forget(Sample);
  if (Inspector) Inspector->DisposeInspectorClone(Sample);
  Sample = nullptr;
}

void CColorsEditor::NewRect(const vcore::TRect& rect) {
  CInspectorEditor::NewRect(rect);
  Layout();
  if (!Sample || !SampleContainer) return;
  const std::int32_t cw = SampleContainer->Rect.w, ch = SampleContainer->Rect.h;
  std::int32_t sw = SampleRect.w, sh = SampleRect.h;
  // SampleRect keeps the size the sample came with, so a sample shrunk for a small page grows back
  // on a larger one. In a container of 530 by 475, a sample of 700 by 300 becomes 530 by 300 at 0,
  // 87. With a fixed size it stays 700 wide at x -85 and overhangs both sides equally.
  if (!(Sample->InstrumentOptions & kSampleFixedSize)) {
    sw = std::min(sw, cw);
    sh = std::min(sh, ch);
  }
  Sample->NewRect(vcore::TRect{(cw - sw) / 2, (ch - sh) / 2, sw, sh});
}

// --- The tables -----------------------------------------------------------------------------------

bool CColorsEditor::AlternateActive() const { return Tab && Tab->GetSelected() == 1; }

CColorListBox* CColorsEditor::ActiveList() const { return AlternateActive() ? AlternateList : NormalList; }

vlist::CList& CColorsEditor::ActiveEntries() { return AlternateActive() ? AlternateEntries : NormalEntries; }

// The state values serve directly as indexes into the inspector's text colours, so the enum and
// that table must stay in the same order.
DWORD CColorsEditor::StateColor(DWORD state) const { return Inspector ? Inspector->Colors.Text[state] : 0; }

// Rebuilds one table from the cell tree. Entries and list rows are added in step, so an entry's
// position equals its row index; SelectRow and RefreshRow depend on that. Without a table both end
// up empty.
void CColorsEditor::FillList(bool alternate) {
  CColorListBox* list = alternate ? AlternateList : NormalList;
  vlist::CList& entries = alternate ? AlternateEntries : NormalEntries;
  FreeEntries(entries);
  if (list) list->DeleteAll();
  CSyntaxListElem* table = Inspector ? FindColorTable(Inspector->CellTree, alternate) : nullptr;
  if (!table) return;
  for (CSyntaxListElem* c = FirstCell(table->Children); c; c = NextCell(c)) {
    auto* entry = new CColorEntry;
    // These are pointers to the cell's own strings, not copies, so the cells must outlive the
    // entries.
    entry->Name = &c->Text;
    entry->Description = &c->Description;
    // A cell without a value still gets an entry and a row, which keeps the numbering in line with
    // the cells for WriteBack.
    if (CSyntaxListElem* value = ValueOf(c)) {
      entry->Loaded = ColorOf(value->Text);
      const std::string defaultText = DefaultOfSyntax(value->Syntax);
      // Without a default in the syntax the loaded colour stands in for it, so such a row starts
      // in the default state.
      entry->Default = defaultText.empty() ? entry->Loaded : ColorOf(defaultText);
    }
    entry->Current = entry->Loaded;
    entries.Append(entry);
    if (list) list->AddString(c->Text.c_str(), nullptr, std::uintptr_t(StateColor(entry->RowState())));
  }
}

// Only the entry is given, so both tables are searched for it. When it is found, index holds its
// position, which is also its row in the matching list.
void CColorsEditor::RefreshRow(CColorEntry* entry) {
  CColorListBox* list = nullptr;
  std::int32_t index = 0;
  for (auto [entries, box] : {std::pair{&NormalEntries, NormalList}, std::pair{&AlternateEntries, AlternateList}}) {
    index = 0;
    for (vlist::CListElem* e = entries->first; e; e = e->next, ++index)
      if (e == entry) {
        list = box;
        break;
      }
    if (list) break;
  }
  if (!list || !list->Pane) return;
  const vcont::TListItem* item = list->Pane->Item(index);
  if (!item) return;
  // The row is made again in the entry's state colour at its place.
  const std::int32_t sel = list->Pane->GetSel();
  // The text is copied because the item it belongs to is deleted on the next line.
  const std::string text = item->Text;
  list->Pane->DeleteIndex(index);
  list->Pane->InsertString(index, text.c_str(), nullptr, std::uintptr_t(StateColor(entry->RowState())));
  // Deleting and inserting a row can disturb the selection, so the one noted before is put back.
  list->Pane->SetSel(sel);
  list->InvalidateView();
}

// Changes only Current, the sample and the row. Loaded and Default stay as they are for Reset and
// Default to return to, and the parameter cells are not touched until WriteBack.
void CColorsEditor::ApplyColor(CColorEntry* entry, DWORD color) {
  if (!entry) return;
  entry->Current = color;
  bool inAlternate = false;
  // The sample is told which table the name belongs to, and the entry does not record this, so it
  // is looked up in the alternate list.
  for (vlist::CListElem* e = AlternateEntries.first; e && !inAlternate; e = e->next) inAlternate = e == entry;
  if (Sample && entry->Name) {
    Sample->InstrumentSetColor(DWORD(entry->Name->size()), entry->Name->c_str(), inAlternate, color);
    Sample->InvalidateView();
  }
  RefreshRow(entry);
}

void CColorsEditor::SelectRow(std::int32_t row) {
  // Choosing the current row again must not take a new start colour, or Undo would lose the one
  // from when the row was first selected. Callers that need a fresh selection change SelectedIndex
  // beforehand.
  if (row == SelectedIndex) return;
  SelectedIndex = row;
  SelectedEntry = EntryAt(ActiveEntries(), row);
  SelectedStartColor = SelectedEntry ? SelectedEntry->Current : kNoColorValue;
  UpdateStatus();
  if (ColorBox) ColorBox->SetColorSelect(SelectedStartColor);
}

// Works on the active tab's table only; the other keeps its colours.
void CColorsEditor::ResetTable(bool defaults) {
  for (vlist::CListElem* e = ActiveEntries().first; e; e = e->next) {
    auto* entry = static_cast<CColorEntry*>(e);
    ApplyColor(entry, defaults ? entry->Default : entry->Loaded);
  }
  if (CColorListBox* list = ActiveList()) {
    const std::int32_t sel = list->GetSel();
    list->SetSel(sel);
  }
  if (SelectedEntry) {
    // Undo now starts from the colour just set, so it does not bring back what the row had before
    // the reset.
    SelectedStartColor = SelectedEntry->Current;
    if (ColorBox) ColorBox->SetColorSelect(SelectedStartColor);
  }
}

void CColorsEditor::UpdateStatus() {
  if (!StatusBar) return;
  std::string right;
  // The description is preferred, and the name is shown when the description is missing or empty.
  if (SelectedEntry)
    right = SelectedEntry->Description && !SelectedEntry->Description->empty() ? *SelectedEntry->Description
                                                                                : *SelectedEntry->Name;
  StatusBar->SetTexts(Inspector ? Inspector->ClassName : std::string(), right);
}

// Pairs cells and entries purely by position, so the table must still have the cells, in the same
// order, that FillList read. With no entries nothing is written.
void CColorsEditor::WriteBack(bool alternate) {
  CSyntaxListElem* table = Inspector ? FindColorTable(Inspector->CellTree, alternate) : nullptr;
  if (!table) return;
  vlist::CListElem* e = (alternate ? AlternateEntries : NormalEntries).first;
  for (CSyntaxListElem* c = FirstCell(table->Children); c && e; c = NextCell(c), e = e->next) {
    auto* entry = static_cast<CColorEntry*>(e);
    CSyntaxListElem* value = ValueOf(c);
    if (!value) continue;
    // A colour equal to its default is marked as not defined. With Loaded red, Default black and
    // Current black, the cell becomes undefined, modified and holds the text for black. The
    // modified mark is only ever set here, never cleared.
    value->SetDefined(entry->Current != entry->Default);
    if (entry->Current != entry->Loaded) value->SetModified(true);
    char text[kColorTextHigh + 1] = "";
    qk_tool::CreateColorString(entry->Current, false, kColorTextHigh, text);
    value->Text = text;
  }
}

// --- The page contract ----------------------------------------------------------------------------

bool CColorsEditor::ActivateEditor() {
  if (!Inspector || !SampleContainer) return false;
  // A sample left from an earlier activation goes first, as the pointer is overwritten below.
  DestroySample();
  char message[kMessageHigh + 1] = "";
  qk_vinst::CInstrument* sample = nullptr;
  // First choice is a clone from the inspector. If that fails, an instrument is made from the
  // class, and the user is told that it shows the default mode. If this fails as well, the page
  // refuses to activate.
  if (!Inspector->CreateInspectorClone(false, kMessageHigh, message, sample) || !sample) {
    sample = nullptr;
    DWORD classFlags = 0;
    if (qk_main::PInstrumentManager && Inspector->PCompiler)
      sample = qk_main::PInstrumentManager->MakeInstrument(Inspector->ClassHandle, Inspector->PCompiler, classFlags);
    if (!sample) {
      vdlg::DoMessageBox2(this, qk_sdi_::_Warning, qk_sdi_::_CantCreateSampleInstrument,
                          qk_sdi_::_ColorsCouldNotBeDefined, nullptr, vdlg::mbOK, vstock::iconEMark);
      return false;
    }
    vdlg::DoMessageBox2(this, qk_sdi_::_Warning, qk_sdi_::_InstrumentWillBeDisplayedAtDefaultMode, nullptr, nullptr,
                        vdlg::mbOK, vstock::iconInfo);
  }
  Sample = sample;
  // The flag has to be set before the sample is registered and shown.
  if (Sample->InstrumentOptions & kSampleThreeD) Sample->InstrumentOptions |= kSampleFlat;
  if (Sample->Owner) Sample->Owner->Forget(Sample);
  Sample->PVOwner = nullptr;
  SampleContainer->Register(Sample);
  // The original size is taken before the NewRect call below, which may shrink the sample. That
  // call keeps the page's rectangle and serves to centre the sample.
  SampleRect = Sample->Rect;
  NewRect(Rect);
  Sample->Show();
  FillList(false);
  FillList(true);
  if (Tab) Tab->EnableTab(1, AlternateEntries.first != nullptr);
  // No row has this index, so the next SelectRow cannot be mistaken for a repeat and skipped.
  SelectedIndex = -1;
  if (NormalList) NormalList->SetSel(0);
  if (AlternateList) AlternateList->SetSel(0);
  if (Tab) {
    Tab->SelectTab(0);
    Tab->InvalidateView();
  }
  // Row 1 is list index 0. If the calls above have already reported that selection, this returns
  // at once.
  SelectRow(1);
  return true;
}

bool CColorsEditor::DeactivateEditor() {
  // Both tables are written before the entries are freed, since the chosen colours exist only
  // there.
  WriteBack(false);
  WriteBack(true);
  SelectedEntry = nullptr;
  SelectedIndex = -1;
  FreeEntries(NormalEntries);
  FreeEntries(AlternateEntries);
  DestroySample();
  return true;
}

// Compares with the loaded colour, not the default, so a colour changed and then put back does not
// count.
bool CColorsEditor::IsEditorModified() {
  for (vlist::CList* list : {&NormalEntries, &AlternateEntries})
    for (vlist::CListElem* e = list->first; e; e = e->next)
      if (static_cast<CColorEntry*>(e)->Current != static_cast<CColorEntry*>(e)->Loaded) return true;
  return false;
}

view::CMenuBar* CColorsEditor::GetEditorMenuBar() {
  // The bar is made on first request and reused until DoneEditorFriends clears the pointer. The
  // tool box and status bar work the same way.
  if (MenuBar) return MenuBar;
  MenuBar = new view::CMenuBar;
  AddInspectorMenu(MenuBar, false);
  AddHelpMenu(MenuBar);
  MenuBar->InitItems();
  return MenuBar;
}

vtool::CToolBox* CColorsEditor::GetEditorToolBox() {
  if (ToolBox) return ToolBox;
  // No transparency button: the window is opaque while this page is current.
  vcore::TOSInfo without = vcore::OSInfo;
  // Only the local copy is altered; the global vcore::OSInfo keeps its real version for everyone
  // else.
  without.Major = 0;
  ToolBox = MakeInspectorToolBox(without);
  AddHelpButtons(ToolBox);
  return ToolBox;
}

view::CView* CColorsEditor::GetEditorStatusBar() {
  if (StatusBar) return StatusBar;
  StatusBar = new CInspectorStatusBar;
  StatusBar->Init(vcore::TRect{0, 0, Rect.w, 0});
  // The bar must be stored in StatusBar before this, because UpdateStatus does nothing without
  // one.
  UpdateStatus();
  return StatusBar;
}

void CColorsEditor::DoneEditorFriends() {
  EndPageViews({MenuBar, ToolBox, StatusBar});
  MenuBar = nullptr;
  ToolBox = nullptr;
  StatusBar = nullptr;
}

void CColorsEditor::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    // Data identifies the sender, which may be a list box or the pane inside it. The test for null
    // comes first, since a null Data would otherwise equal a list pointer that is not set.
    const bool fromList = event->Data && (event->Data == NormalList || event->Data == AlternateList ||
                                          (NormalList && event->Data == NormalList->Pane) ||
                                          (AlternateList && event->Data == AlternateList->Pane));
    bool handled = true;
    if (fromList && (event->Code == vcont::ncSelectionMoved || event->Code == vcont::ncSelectionConfirmed)) {
      // Turns the list's index, counted from 0, into a row counted from 1; an index of -1 becomes
      // row 0, which has no entry.
      if (CColorListBox* list = ActiveList()) SelectRow(list->GetSel() + 1);
    } else if (event->Code == vcont::ncColorChosen && event->Data == ColorBox) {
      if (SelectedEntry && ColorBox) ApplyColor(SelectedEntry, ColorBox->GetSelColor());
    } else if (event->Code == vcont::ncTabSelected && event->Data == Tab) {
      // Rows start at 1, so 0 differs from any real row. Without this, going from row 3 of one
      // table to row 3 of the other would look like no change and keep the old entry.
      SelectedIndex = 0;
      if (Sample) Sample->Blink(AlternateActive());
      if (CColorListBox* list = ActiveList()) SelectRow(list->GetSel() + 1);
      if (Sample) Sample->InvalidateView();
    } else if (event->Code == cmColorUndo) {
      if (SelectedEntry) {
        ApplyColor(SelectedEntry, SelectedStartColor);
        if (ColorBox) ColorBox->SetColorSelect(SelectedStartColor);
      }
    } else if (event->Code == cmColorReset) {
      ResetTable(false);
    } else if (event->Code == cmColorDefault) {
      ResetTable(true);
    } else {
      handled = false;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
  }
  CInspectorEditor::ReceiveEvent(event);
}

void RegisterColorsPage() { RegisterEditorMaker(ekColors, MakeColorsPage); }

}  // namespace qk_sdi
