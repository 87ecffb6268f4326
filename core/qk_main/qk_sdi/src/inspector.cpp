// The instrument inspector window: its tabs and pages, the switching
// between instruments, the keys and commands, the environment's notices
// and the maker the compiler calls (qk_sdi/inspector.h).
#include "qk_sdi/inspector.h"
#include "qk_sdi/local_data_page.h"
#include "qk_sdi/procedures_page.h"
#include "qk_sdi/source_page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_err/status.h"
#include "qk_vinst/error_record.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "qk_expr/engine.h"
#include "qk_iprc/proc_entries.h"
#include "qk_sdi/local_data.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/settings.h"
#include "qk_sdi/source_writer.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vmenu.h"
#include "views/vsplit.h"
#include "views/vtool.h"
#include "w32/registry.h"

namespace qk_sdi {

namespace {

// The colours of the data states (0x00BBGGRR) where they are fixed.
constexpr vgr::TColor kDefinedText = 0xFF0000;
// Red sits in the low byte, so 0x0000FF is red, 0x00FFFF yellow and 0xFF0000 blue. A warning is
// thus black on yellow and an error yellow on red.
constexpr vgr::TColor kModifiedText = 0x0000FF;
constexpr vgr::TColor kWarningText = 0x000000;
constexpr vgr::TColor kErrorText = 0x00FFFF;
constexpr vgr::TColor kWarningBack = 0x00FFFF;
constexpr vgr::TColor kErrorBack = 0x0000FF;
// The pages' places in a tab's client area.
constexpr std::int32_t kPageInset = 1;
constexpr std::int32_t kShiftedPageX = 4;
constexpr std::int32_t kShiftedPageW = 8;
constexpr std::int32_t kShiftedPageH = 4;
// The status bar's room beyond its text and frames.
constexpr std::int32_t kStatusRoom = 4;
// The window keywords Notify reads.
constexpr char kOwnerKeyword[] = "owner";
constexpr char kTimerKeyword[] = "timer";
constexpr char kPositionKeyword[] = "position";
constexpr char kWindowKeyword[] = "window";
constexpr char kWindowTool[] = "tool";
constexpr char kWindowNormal[] = "normal";
constexpr char kWindowNone[] = "none";
// Two bits of WinOptions choose the window keyword, and the tool bit counts only together with the
// window bit: 0x60 gives "tool", 0x20 "normal", and 0x40 alone "none".
constexpr DWORD kWindowBit = 1u << 5;
constexpr DWORD kToolWindowBit = 1u << 6;
constexpr DWORD kPositionParts = 4;
constexpr DWORD kTextHigh = 255;
constexpr std::int32_t kRectBytes = 16;
// The framework window's own command that toggles staying on top.
constexpr std::uint32_t kStayOnTopCommand = 40;

// The key events that are commands of the inspector.
struct TKeyCommand {
  std::uint32_t Key;
  std::uint32_t Command;
};
// The entries carry no character, so an incoming code has to pass through KeyOf before it is
// compared. Several keys may share a command, as F12 and Ctrl+S do.
constexpr TKeyCommand kKeyCommands[] = {
    {vcore::MakeKeyCode(vcore::VK_F12, 0), cmUpdate},
    {vcore::MakeKeyCode('S', 0, vcore::kcCtrl), cmUpdate},
    {vcore::MakeKeyCode(vcore::VK_F1, 0), cmReferenceHelp},
    {vcore::MakeKeyCode(vcore::VK_F1, 0, vcore::kcAlt), cmNativeProceduresHelp},
    {vcore::MakeKeyCode(vcore::VK_F4, 0), cmNextErrorOnly},
    {vcore::MakeKeyCode(vcore::VK_F4, 0, vcore::kcShift), cmPrevErrorOnly},
    {vcore::MakeKeyCode(vcore::VK_F4, 0, vcore::kcCtrl), cmNextError},
    {vcore::MakeKeyCode(vcore::VK_F4, 0, vcore::kcCtrl | vcore::kcShift), cmPrevError},
};

// The key without its character (a letter's key gives its character too).
std::uint32_t KeyOf(std::uint32_t code) {
  // The mask drops the low byte, which holds the character, and keeps the key byte and the Shift,
  // Ctrl and Alt bits. Ctrl+S therefore matches its entry whatever character came with the key.
  return vcore::FoldShift(code) & ~std::uint32_t(0xFF) & (0xFF00u | vcore::kcShift | vcore::kcCtrl | vcore::kcAlt);
}

// A positive d moves the edges inwards: {0, 0, 100, 50} with d = 1 gives {1, 1, 98, 48}.
vcore::TRect Inflate(const vcore::TRect& r, std::int32_t d) { return vcore::TRect{r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

std::string Bounded(DWORD high, const char* text) { return text ? std::string(text, rtbase::StrLength(high, text)) : ""; }

}  // namespace

// --- CInstrumentSyntaxListElem ------------------------------------------------------------------

CInstrumentSyntaxListElem::~CInstrumentSyntaxListElem() {
  // The entry owns its tree and its procedure list, but not the instrument, which is left alone
  // here.
  DisposeTree(Tree);
  qk_iprc::DisposeEntries(Procedures);
}

// --- CInspectorTab ------------------------------------------------------------------------------

CInspectorTab::CInspectorTab() {
  // The tabs count from 0 and the inspector's pages from 1, so both numbers are raised by one. No
  // selection, -1, becomes 0, which GetIndexPEditor answers with no page.
  CanChange = [this](std::int32_t current, std::int32_t wanted) {
    return CheckTabChange(DWORD(current + 1), DWORD(wanted + 1));
  };
}

void CInspectorTab::Init(const vcore::TRect& rect) { vtab::CTab::Init(rect, kInspectorTabStyle); }

// Until the inspector is attached, each change is allowed. Init relies on this and attaches it
// last.
bool CInspectorTab::CheckTabChange(DWORD from, DWORD to) { return Inspector ? Inspector->CheckTabChange(from, to) : true; }

// --- CInstrumentInspector -----------------------------------------------------------------------

CInstrumentInspector::CInstrumentInspector() {
  Value = kInitialInspectorOptions;
  const vgr::TGContext* gc = vcore::GCArray(view::gckDefault);
  Colors.Text[dsUndefined] = gc->TextColor;
  Colors.Text[dsDefined] = kDefinedText;
  Colors.Text[dsModified] = kModifiedText;
  Colors.Text[dsWarning] = kWarningText;
  Colors.Text[dsError] = kErrorText;
  for (DWORD s : {dsUndefined, dsDefined, dsModified}) Colors.Background[s] = gc->PaperColor;
  Colors.Background[dsWarning] = kWarningBack;
  Colors.Background[dsError] = kErrorBack;
}

CInstrumentInspector::~CInstrumentInspector() {
  if (!done_) Done();
}

void CInstrumentInspector::Close() {
  // The receiver is told only while the window is still visible, so closing a hidden inspector
  // sends nothing. The window is hidden, not ended, and can be shown again by SetInstruments.
  if (IsVisible() && PReceiver) view::CEventHandler::Send(PReceiver, vcore::evCommand, qk_vinst::cmInspectorClosed);
  Hide();
}

void CInstrumentInspector::Init() {
  // (1) The rectangle the environment keeps.
  vcore::TRect rect = kDefaultInspectorRect;
  const std::string path = vcore::GetRegistryIniPath(kRegistryPathKind) + kInspectorKey;
  vscan::CRegScannerA scanner;
  if (scanner.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) {
    std::uint8_t data[kRectBytes] = {};
    DWORD size = kRectBytes, type = 0;
    // Only a value of exactly 16 bytes is taken; otherwise the default rectangle stays.
    if (scanner.GetKeyData(DWORD(sizeof kRectValue), kRectValue, data, size, type) && size == kRectBytes) {
      std::int32_t v[4];
      // Four 32-bit numbers are put together from bytes, lowest byte first, so the result does not
      // depend on the machine's byte order: 2C 01 00 00 gives 300.
      for (int i = 0; i < 4; ++i)
        v[i] = std::int32_t(DWORD(data[4 * i]) | DWORD(data[4 * i + 1]) << 8 | DWORD(data[4 * i + 2]) << 16 |
                            DWORD(data[4 * i + 3]) << 24);
      // An empty rectangle (the environment keeps one before its first
      // inspector closes) is no size: the default stays.
      if (v[2] > 0 && v[3] > 0) rect = vcore::TRect{v[0], v[1], v[2], v[3]};
    }
    scanner.Done();
  }
  // (2)-(4) The window with the properties page's bars.
  InspectorState |= isBuildingEditors;
  CInspectorEditor* properties = nullptr;
  // The properties page is made before the window because the window's Init takes the page's bars
  // as arguments. Its rectangle is provisional and is replaced below, once the tabs exist. Without
  // a maker the window starts with no bars and no tab.
  if (TEditorMaker make = EditorMaker(ekProperties)) properties = make(rect, this);
  qk_vinst::CInspector::Init(rect, kInspectorWindowStyle, qk_sdi_::_InstrumentInspector,
                             properties ? properties->GetEditorMenuBar() : nullptr,
                             properties ? properties->GetEditorToolBox() : nullptr, nullptr,
                             properties ? properties->GetEditorStatusBar() : nullptr);
  // (5) The splitter of the tabs and the error list.
  const vcore::TRect inner = InteriorRect();
  Splitter = new vsplit::CSplitterPane;
  Splitter->Init(inner, vsplit::smStacked);
  Splitter->FrameSize = 0;
  Splitter->Ratio = SplitterRatio;
  Splitter->KeepRatio = true;
  Splitter->Resize = kPageGravity;
  ErrorList = new vcont::CListBox;
  ErrorList->Init(vcore::TRect{0, 0, inner.w, inner.h / 5});
  ErrorList->Receiver = this;
  Tabs = new CInspectorTab;
  Tabs->Init(vcore::TRect{0, 0, inner.w, inner.h});
  Tabs->Receiver = this;
  Register(Splitter);
  Splitter->SetViews(Tabs, ErrorList);
  // A split at the full height leaves the error list no room, which is the state without errors.
  // SetErrors opens the list and ResetErrors closes it again.
  Splitter->SetSplit(Splitter->Rect.h);
  // (6) The properties tab.
  if (properties) {
    Tabs->AddTab(qk_sdi_::_Tab_Properties, qk_sdi_::PiconProperties, qk_sdi_::GiconProperties);
    properties->NewRect(PageRect(ekProperties));
    properties->Resize = kPageGravity;
    Tabs->RegisterToTabIndex(0, properties);
    // Editors and the tabs run in parallel: the page at index i belongs to tab i. Code that adds
    // or removes one has to do the same to the other.
    Editors.push_back(TEditorEntry{ekProperties, properties});
    CurrentEditor = properties;
    Tabs->SelectTab(0);
  }
  // Attached only now, so that the selection of the first tab above was not put to CheckTabChange.
  Tabs->Inspector = this;
  InspectorState &= ~isBuildingEditors;
}

void CInstrumentInspector::PlaceInterior() {
  if (Splitter) Splitter->NewRect(InteriorRect());
}

void CInstrumentInspector::NewRect(const vcore::TRect& rect) {
  qk_vinst::CInspector::NewRect(rect);
  PlaceInterior();
}

void CInstrumentInspector::SetSelect(bool on) {
  qk_vinst::CInspector::SetSelect(on);
  if (!on || CurrentEditor == nullptr) return;
  // The keys would end at the window or at the frame around the pages.
  view::CView* deepest = this;
  // The loop follows Current from the window downwards and stops at a view that is no node or has
  // no current child. If it ends at the window, the splitter or the tabs, no view within a page
  // would get the keys, and the page is selected instead.
  for (auto* n = static_cast<view::CNodeView*>(this); n != nullptr && n->Current != nullptr;
       n = dynamic_cast<view::CNodeView*>(deepest))
    deepest = n->Current;
  if (deepest == this || deepest == Splitter || deepest == Tabs) CurrentEditor->Select();
}

vcore::TRect CInstrumentInspector::PageRect(TEditorKind kind) {
  // For a page area {0, 20, 400, 300} a tab pane or local data page gets {4, 20, 392, 296}, the
  // other kinds {1, 21, 398, 298}. Before the tabs exist the calculation starts from an empty
  // rectangle.
  const vcore::TRect page = Tabs ? Tabs->PageRect() : vcore::TRect{};
  if (kind == ekTabPane || kind == ekLocalData)
    return vcore::TRect{page.x + kShiftedPageX, page.y, page.w - kShiftedPageW, page.h - kShiftedPageH};
  return Inflate(page, kPageInset);
}

void CInstrumentInspector::Done() {
  if (done_) return;
  done_ = true;
  // The state is saved first because it is read from the current page and the tool box, both of
  // which end further down.
  if (Instruments.first) SaveInspectorState();
  if ((InspectorState & isFramePushed) && PCompiler) {
    PCompiler->PopStackFrame();
    InspectorState &= ~isFramePushed;
  }
  if (PCompiler) PCompiler->Redirection.RollbackChanges();
  // The page gives its bars back while its pane, which may own them, lives.
  ChangeWinFriendViews(CurrentEditor, nullptr);
  ClearInspectorData();
  DisposeInstrumentList();
  DisposeEditors(false);
  if (Splitter) {
    // The splitter lets go of both views before anything is deleted, since the tabs, the list and
    // the splitter are ended one by one below.
    Splitter->SetViews(nullptr, nullptr);
    Forget(Splitter);
  }
  for (view::CView* v : {static_cast<view::CView*>(Tabs), static_cast<view::CView*>(ErrorList),
                         static_cast<view::CView*>(Splitter)}) {
    if (!v) continue;
    v->Done();
    delete v;
  }
  Tabs = nullptr;
  ErrorList = nullptr;
  Splitter = nullptr;
  // The base would reach the compiler through the first instrument, which
  // may be gone when the compiler ends its inspector.
  if (PCompiler && PCompiler->PInstrumentInspector == static_cast<qk_vinst::IInstrumentInspector*>(this))
    PCompiler->PInstrumentInspector = nullptr;
  for (vlist::CListElem* l = PEdited ? PEdited->first : nullptr; l; l = l->next)
    static_cast<qk_vinst::CEditedElem*>(l)->Instrument = nullptr;
  qk_vinst::CInspector::Done();
}

void CInstrumentInspector::DisposeEditors(bool keepFirst) {
  // The page kept is the one at index 0, which Init adds for the properties. The others go from
  // the last to the first, and CurrentEditor is cleared if its page is among them, so it cannot
  // point at a deleted page.
  const std::size_t keep = keepFirst && !Editors.empty() ? 1 : 0;
  for (std::size_t i = Editors.size(); i > keep; --i) {
    CInspectorEditor* e = Editors[i - 1].Editor;
    if (e == CurrentEditor) CurrentEditor = nullptr;
    // The bars go while the page is still whole; then the page leaves its owner, is ended and
    // deleted.
    e->DoneEditorFriends();
    if (e->Owner) e->Owner->Forget(e);
    e->Done();
    delete e;
  }
  Editors.resize(keep);
}

// --- Instruments --------------------------------------------------------------------------------

vlist::CBList* CInstrumentInspector::LoadSyntaxDescription(qk_vinst::CInstrument* instrument) {
  CSyntaxTreeBuilder builder;
  builder.Inspector = this;
  // The builder lives only for this call. The list it returns belongs to the caller, which keeps
  // it in the entry's Tree until DisposeTree.
  return builder.Collect(instrument);
}

void CInstrumentInspector::LoadProcedureDescription(qk_vinst::CInstrument* instrument, vlist::CBList& list) {
  qk_iprc::CEditorProcEnum e;
  e.Init(instrument, &list);
  if (instrument) instrument->DescribeProcedures(kInspectorProcedureFlags, &e);
}

void CInstrumentInspector::DisposeProcedureDescription() {
  for (vlist::CListElem* l = Instruments.first; l; l = l->next)
    qk_iprc::DisposeEntries(static_cast<CInstrumentSyntaxListElem*>(l)->Procedures);
}

void CInstrumentInspector::DisposeInstrumentList() {
  while (Instruments.first) {
    auto* e = static_cast<CInstrumentSyntaxListElem*>(Instruments.first);
    Instruments.first = e->next;
    delete e;
  }
  Instruments.Reset();
}

void CInstrumentInspector::ClearInspectorData() {
  // The order matters: the errors point at cells and procedures, and the pages hold panes that
  // belong to cells, so both let go before the trees are disposed.
  SourceMarks.ClearMarks();
  DisposeLocalData(LocalFrame);
  for (TEditorEntry& e : Editors) e.Editor->ClearEditorData();
  // With one instrument CellTree is the first entry's own tree, which the loop below disposes;
  // disposing it here too would end it twice. Only a group's copy is disposed here. The entries
  // stay in Instruments, so PrepareInspectorData can fill them again.
  if (OwnTree) DisposeTree(CellTree);
  CellTree = nullptr;
  OwnTree = false;
  for (vlist::CListElem* l = Instruments.first; l; l = l->next) {
    auto* entry = static_cast<CInstrumentSyntaxListElem*>(l);
    DisposeTree(entry->Tree);
  }
  DisposeProcedureDescription();
  InspectorState &= ~isHasColors;
}

namespace {

void ClearMatches(vlist::CBList* list) {
  // Matches of an earlier comparison would make cells look taken already, so they are cleared at
  // all depths before the tree is compared again.
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    c->MatchedBy = nullptr;
    if (c->Children) ClearMatches(c->Children);
  }
}

}  // namespace

void CInstrumentInspector::PrepareInspectorData() {
  for (vlist::CListElem* l = Instruments.first; l; l = l->next) {
    auto* entry = static_cast<CInstrumentSyntaxListElem*>(l);
    // Only what is empty is loaded, so the call is meant to follow ClearInspectorData.
    // InternalUpdate uses this to read the data from a different instrument.
    if (!entry->Tree) entry->Tree = LoadSyntaxDescription(entry->Instrument);
    if (!entry->Procedures.first) LoadProcedureDescription(entry->Instrument, entry->Procedures);
  }
  auto* first = static_cast<CInstrumentSyntaxListElem*>(Instruments.first);
  if (!first) return;
  if (Single) {
    CellTree = first->Tree;
    OwnTree = false;
    // The local data is read only for a single instrument. In a group each instrument later brings
    // its own stack frame to Update.
    LocalFrame = ReadLocalData(first->Instrument);
  } else {
    // Every entry, the first included: its cells become the instances
    // of the shown ones.
    CellTree = CopyTree(first->Tree);
    OwnTree = true;
    for (vlist::CListElem* l = first; l; l = l->next) {
      // The shown tree starts as a copy of the first tree and is then compared with each
      // instrument's own. For three instruments Intersect runs three times on the same copy.
      vlist::CBList* own = static_cast<CInstrumentSyntaxListElem*>(l)->Tree;
      ClearMatches(own);
      Intersect(*CellTree, *own);
    }
  }
  MarkBlockLists(*CellTree, false);
  // Only the top level of cells is searched. The flag decides in CreateEditors whether there is a
  // colours tab, so this has to run before the pages are made.
  for (CSyntaxListElem* c = FirstCell(CellTree); c; c = NextCell(c))
    if (c->Attributes & abColorBlock) InspectorState |= isHasColors;
}

namespace {

// The tab panes of a tree, depth-first.
void TabPanes(vlist::CBList* list, std::vector<CTabEditPane*>& panes) {
  // A cell comes before its children, and siblings come in list order. CreateEditors and
  // SetInspectorData both rely on this one order to pair pages with panes by position.
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    if (c->Token == qk_desc::stTabPane)
      if (auto* p = dynamic_cast<CTabEditPane*>(c->EditPane)) panes.push_back(p);
    if (c->Children) TabPanes(c->Children, panes);
  }
}

}  // namespace

void CInstrumentInspector::SetInspectorData() {
  std::vector<CTabEditPane*> panes;
  TabPanes(CellTree, panes);
  std::size_t next = 0;
  for (TEditorEntry& e : Editors) {
    // The nth tab page gets the nth pane. With two pages and only one pane left, the second page
    // gets null and is emptied. The counter moves on even if the cast fails, so later pages keep
    // their places.
    if (e.Kind == ekTabPane) {
      if (auto* page = dynamic_cast<CTabPaneEditor*>(e.Editor))
        page->SetPane(next < panes.size() ? panes[next] : nullptr);
      ++next;
      continue;
    }
    if (TEditorDataSetter set = EditorDataSetter(e.Kind)) set(e.Editor, this);
  }
}

bool CInstrumentInspector::SetInstruments(vlist::CList* list, view::CEventHandler* receiver) {
  // (1)-(4) The state kept, errors off, the tabs hidden, the current page left.
  if (Instruments.first) SaveInspectorState();
  // The marks sit in the cells of the old trees, so they are cleared while those trees still
  // exist.
  ResetErrors();
  const bool tabsVisible = Tabs && Tabs->IsVisible();
  if (Tabs) Tabs->SetVisible(false);
  TEditorKind kind = ekProperties;
  if (CurrentEditor) {
    kind = CurrentEditor->GetEditorKind();
    // The result is not looked at: a page that refuses to leave does not stop the change of
    // instruments.
    CurrentEditor->DeactivateEditor();
    ChangeWinFriendViews(CurrentEditor, nullptr);
  }
  // (5)-(6)
  if ((InspectorState & isFramePushed) && PCompiler) {
    PCompiler->PopStackFrame();
    InspectorState &= ~isFramePushed;
  }
  ClearInspectorData();
  DisposeInstrumentList();
  qk_vinst::CInspector::SetInstruments(list, receiver);
  // (7)-(8) One instrument or a group.
  Single = PEdited && PEdited->count == 1;
  auto* firstEdited = PEdited ? static_cast<qk_vinst::CEditedElem*>(PEdited->first) : nullptr;
  PCompiler = firstEdited && firstEdited->Instrument ? firstEdited->Instrument->PCompiler : nullptr;
  for (vlist::CListElem* l = PEdited ? PEdited->first : nullptr; l; l = l->next) {
    auto* entry = new CInstrumentSyntaxListElem;
    entry->Instrument = static_cast<qk_vinst::CEditedElem*>(l)->Instrument;
    Instruments.Append(entry);
    if (Single) break;
  }
  if (Single && firstEdited && firstEdited->Instrument) {
    ClassHandle = firstEdited->Instrument->ClassHandle;
    char name[64] = "", description[256] = "";
    vgr::TIcon small = nullptr;
    DWORD flags = 0;
    if (qk_main::PInstrumentManager)
      qk_main::PInstrumentManager->GetClassInfoA(sizeof name - 1, name, small, ClassIcon, flags,
                                                  sizeof description - 1, description, DWORD(ClassHandle));
    ClassName = name;
    ClassDescription = description;
  } else {
    ClassHandle = qk_vinst::kNoClass;
    ClassIcon = qk_sdi_::PiconMultiMode;
    ClassName = qk_sdi_::_InstrumentsGroup;
    ClassDescription = qk_sdi_::_EditInstrumentsGroup;
  }
  // (9)-(11) The data and the pages.
  PrepareInspectorData();
  // The pages are made after the data, because the tab panes come from CellTree and the colours
  // tab depends on isHasColors.
  CreateEditors();
  // The same kind of page as before is opened again if the new instrument has one, otherwise the
  // properties. A group goes straight to the properties, the only page it keeps.
  if (!Single || !ShowEditor(kind)) ShowEditor(ekProperties);
  const std::int32_t tab = Tabs ? Tabs->GetSelected() : -1;
  CInspectorEditor* page = nullptr;
  // CreateEditors has cleared CurrentEditor, so it is taken from the selected tab. The tab counts
  // from 0 and the page from 1: tab 0 asks for page 1.
  if (tab >= 0 && GetIndexPEditor(DWORD(tab + 1), page)) CurrentEditor = page;
  ChangeWinFriendViews(nullptr, CurrentEditor);
  // (12)
  if (Tabs) Tabs->SetVisible(tabsVisible);
  // The pages get their data before LoadInspectorState, which lets the current page restore its
  // own state.
  SetInspectorData();
  LoadInspectorState();
  // Cleared after the load, since a change of page during the load can set the flag through
  // CheckTabChange.
  InspectorState &= ~isModified;
  if (!IsVisible()) Show();
  // From here on redirections are collected until Update commits them, or Discard or Done rolls
  // them back.
  if (PCompiler) PCompiler->Redirection.BeginChanges();
  return true;
}

// --- Pages --------------------------------------------------------------------------------------

CInspectorEditor* CInstrumentInspector::AddEditor(TEditorKind kind, const char* title, vgr::TIcon icon,
                                                  vgr::TIcon grey, CTabEditPane* pane) {
  TEditorMaker make = EditorMaker(kind);
  if (!make) return nullptr;  // a kind without a maker gets no tab
  Tabs->AddTab(title, icon, grey);
  CInspectorEditor* page = make(PageRect(kind), this);
  if (!page) {
    // The tab was added for this page, so it is taken off again. A tab without a page would break
    // the match between tab numbers and Editors.
    Tabs->RemoveTab(Tabs->TabCount() - 1);
    return nullptr;
  }
  if (auto* tabPage = dynamic_cast<CTabPaneEditor*>(page)) tabPage->SetPane(pane);
  page->NewRect(PageRect(kind));
  page->Resize = kPageGravity;
  Tabs->RegisterToTabIndex(Tabs->TabCount() - 1, page);
  Editors.push_back(TEditorEntry{kind, page});
  return page;
}

void CInstrumentInspector::CreateEditors() {
  if (!Tabs) return;
  // While this flag is set CheckTabChange lets each change pass without activating a page, so tabs
  // can come and go freely here.
  InspectorState |= isBuildingEditors;
  CurrentEditor = nullptr;
  DisposeEditors(true);
  // Tabs from the second on go with their pages.
  while (Tabs->TabCount() > 1) Tabs->RemoveTab(Tabs->TabCount() - 1);
  // A group gets no further pages, so only the properties page that DisposeEditors kept remains.
  if (Single) {
    std::vector<CTabEditPane*> panes;
    TabPanes(CellTree, panes);
    for (CTabEditPane* pane : panes) {
      char title[kPaneMessageHigh + 1] = "";
      vgr::TIcon icon = nullptr;
      pane->GetTabInfo(kPaneMessageHigh, title, icon);
      AddEditor(ekTabPane, title, icon, icon, pane);
    }
    AddEditor(ekLocalData, qk_sdi_::_Tab_LocalData, qk_sdi_::PiconLocalData, qk_sdi_::GiconLocalData, nullptr);
    AddEditor(ekProcedures, qk_sdi_::_Tab_Procedures, qk_sdi_::PiconProcedures, qk_sdi_::GiconProcedures, nullptr);
    if (InspectorState & isHasColors)
      AddEditor(ekColors, qk_sdi_::_Tab_Colors, qk_sdi_::PiconColors, qk_sdi_::GiconColors, nullptr);
    AddEditor(ekSource, qk_sdi_::_Tab_Source, qk_sdi_::PiconSource, qk_sdi_::GiconSource, nullptr);
  }
  InspectorState &= ~isBuildingEditors;
}

bool CInstrumentInspector::ShowEditor(TEditorKind kind) {
  // The first page of the kind is taken, so with several tab panes this opens the first of them.
  // The result is false when there is no such page or the tab change is refused.
  for (std::size_t i = 0; i < Editors.size(); ++i)
    if (Editors[i].Kind == kind) return Tabs && Tabs->ActivateTab(std::int32_t(i), false);
  return false;
}

bool CInstrumentInspector::GetIndexPEditor(DWORD index, CInspectorEditor*& editor) {
  // The index counts from 1. Both 0 and an index beyond the last page give null and false.
  editor = index >= 1 && index <= Editors.size() ? Editors[index - 1].Editor : nullptr;
  return editor != nullptr;
}

bool CInstrumentInspector::CheckTabChange(DWORD from, DWORD to) {
  // The second flag guards against re-entry: activating or leaving a page may itself lead to a tab
  // change, which then passes without a second round.
  if (InspectorState & (isBuildingEditors | isChangingPage)) return true;
  CInspectorEditor* old = nullptr;
  CInspectorEditor* now = nullptr;
  if (!GetIndexPEditor(to, now)) return false;
  InspectorState |= isChangingPage;
  if (GetIndexPEditor(from, old)) {
    // Asked before the page is left, so that edits it hands over on leaving still count as a
    // change.
    const bool modified = old->IsEditorModified();
    if (!old->DeactivateEditor()) {
      InspectorState &= ~isChangingPage;
      return false;
    }
    if (modified) InspectorState |= isModified;
  }
  // If the new page refuses, the old one is activated again and the change is rejected.
  // CurrentEditor and the bars have not been touched by then. Each way out has to clear
  // isChangingPage, or later changes would pass unchecked.
  if (!now->ActivateEditor()) {
    if (old) old->ActivateEditor();
    InspectorState &= ~isChangingPage;
    return false;
  }
  InspectorState &= ~isChangingPage;
  CurrentEditor = now;
  // IsTransparent reads the button of the old page's tool box, so it is asked before the bars are
  // exchanged. The flag remembers that the window is to become transparent again.
  if (now->GetEditorKind() == ekColors && IsTransparent()) {
    InspectorState |= isTransparencySuspended;
    SetTransparent(false);
  }
  ChangeWinFriendViews(old, now);
  // On leaving the colours page transparency returns only after the exchange, so that
  // SetTransparent can check the button in the new tool box.
  if (old && old->GetEditorKind() == ekColors && (InspectorState & isTransparencySuspended)) {
    InspectorState &= ~isTransparencySuspended;
    SetTransparent(true);
  }
  return true;
}

void CInstrumentInspector::ChangeWinFriendViews(CInspectorEditor* old, CInspectorEditor* now) {
  // (1) The transparency button's state.
  auto* oldBox = dynamic_cast<vtool::CToolBox*>(ToolBox);
  // The button's state is read now, because DoneEditorFriends may delete the old tool box. It is
  // carried over to the button of the new one at the end.
  const bool hasButton = TransparencySupported(vcore::OSInfo) && oldBox && oldBox->FindTool(cmTransparentWindow);
  const bool checked = hasButton ? oldBox->IsChecked(cmTransparentWindow) : IsTransparent();
  // (2)-(3) What was disabled, then the old page takes its views back.
  const bool menuOff = MenuBar && MenuBar->IsDisabled();
  const bool boxOff = ToolBox && ToolBox->IsDisabled();
  const bool statusOff = StatusBar && StatusBar->IsDisabled();
  for (view::CView* v : {MenuBar, ToolBox, StatusBar})
    if (v && v->Owner == this) Forget(v);
  // The window drops its pointers before the old page ends its bars, so nothing here refers to
  // deleted views. With a null old page this step ends no bars, and with a null new page the
  // window is left without any.
  MenuBar = ToolBox = StatusBar = nullptr;
  if (old) old->DoneEditorFriends();
  // (4)-(5) The new page's views.
  if (now) {
    MenuBar = now->GetEditorMenuBar();
    ToolBox = now->GetEditorToolBox();
    StatusBar = now->GetEditorStatusBar();
  }
  if (StatusBar)
    StatusBar->Rect.h = vgr::GetTextD(vgr::DefaultFont()) + 2 * vcore::HeightOfFrame + kStatusRoom;
  // The order is that of the loop below: menu, tool box, status bar. The index moves on before the
  // null test, so a lacking bar does not shift the others. A new bar is disabled if the one in its
  // place was.
  const bool off[] = {menuOff, boxOff, statusOff};
  int i = 0;
  for (view::CView* v : {MenuBar, ToolBox, StatusBar}) {
    const bool disabled = off[i++];
    if (!v) continue;
    RegisterFirst(v);
    if (disabled) v->State |= view::sfDisabled;
    else v->SetVisible(true);
  }
  if (MenuBar) MenuBar->Options &= ~view::ofSelectable;
  if (auto* box = dynamic_cast<vtool::CToolBox*>(ToolBox)) {
    box->Layout();
    // (6)
    if (box->FindTool(cmTransparentWindow)) checked ? box->Check(cmTransparentWindow) : box->Uncheck(cmTransparentWindow);
  }
  // (7)
  NewRect(Rect);
  // The rectangle was set again just above although it has not changed, because that places the
  // splitter anew beside bars whose height may differ.
  InvalidateView();
}

bool CInstrumentInspector::IsTransparent() {
  // The transparency button's state: a page without it (the colours page)
  // is never transparent.
  auto* box = dynamic_cast<vtool::CToolBox*>(ToolBox);
  return TransparencySupported(vcore::OSInfo) && box && box->FindTool(cmTransparentWindow) &&
         box->IsChecked(cmTransparentWindow);
}

void CInstrumentInspector::SetTransparent(bool on) {
  // The alpha changes even when the tool box has no such button; the button is only brought into
  // line with it.
  CurrentAlpha = on ? Alpha : qk_vinst::kOpaqueAlpha;
  if (auto* box = dynamic_cast<vtool::CToolBox*>(ToolBox); box && box->FindTool(cmTransparentWindow))
    on ? box->Check(cmTransparentWindow) : box->Uncheck(cmTransparentWindow);
}

// --- Settings and state -------------------------------------------------------------------------

namespace {

// The settings table: the options' values, then the colours'.
struct TOptionValue {
  const char* Name;
  DWORD Bit;
};
// The names are those of the stored values, so a renamed entry no longer finds what was saved
// under the old name. Saving and loading walk the same table.
constexpr TOptionValue kOptionValues[] = {
    {"auto accept", ioAutoAccept},         {"open in properties", ioOpenInProperties},
    {"remember class settings", ioPerClass}, {"cell editor 3d effect", io3DEffect},
    {"expand one table", ioOneSubTable},   {"auto align columns", ioAlignColumns},
    {"copy inserted data", ioCopyRows},
};
struct TColorValue {
  const char* Name;
  bool Background;
  TDataState State;
};
constexpr TColorValue kColorValues[] = {
    {"defined value color", false, dsDefined}, {"modified value color", false, dsModified},
    {"warning value color", false, dsWarning}, {"warning value bkcolor", true, dsWarning},
    {"error value color", false, dsError},     {"error value bkcolor", true, dsError},
};
constexpr DWORD kValueBytes = 4;

DWORD NameHigh(const char* name) { return DWORD(std::strlen(name)); }

bool ReadWord(vscan::CRegScannerA& s, const char* name, DWORD& value) {
  std::uint8_t data[kValueBytes] = {};
  DWORD size = kValueBytes, type = 0;
  // The value is written only on success, so a failed read leaves the caller's variable as it was.
  // Data of any size but four bytes counts as a failure. The bytes are stored lowest first, as
  // WriteWord writes them: 01 00 00 00 is 1.
  if (!s.GetKeyData(NameHigh(name), name, data, size, type) || size != kValueBytes) return false;
  value = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
  return true;
}

void WriteWord(vscan::CRegScannerA& s, const char* name, DWORD value, DWORD type) {
  const std::uint8_t data[kValueBytes] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                          std::uint8_t(value >> 24)};
  s.SetKeyData(NameHigh(name), name, data, kValueBytes, type);
}

}  // namespace

void CInstrumentInspector::GetRegistryPath(DWORD high, char* key, DWORD classHigh, char* classKey) {
  const std::string inspector = vcore::GetRegistryIniPath(kRegistryPathKind) + kInspectorKey;
  rtbase::StrAssign(high, key, DWORD(inspector.size()), inspector.c_str());
  // The class key is built from the buffer filled just above, so the inspector's key has to come
  // first. Without a class name the class key is empty. Of the name only the first 63 characters
  // are used.
  const std::string cls = ClassName.empty() ? std::string() : std::string(key) + kClassesKey + ClassName.substr(0, 63);
  rtbase::StrAssign(classHigh, classKey, DWORD(cls.size()), cls.c_str());
}

void CInstrumentInspector::SaveInspectorSettings() {
  char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
  GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
  vscan::CRegScannerA s;
  if (!s.Create(0, "", NameHigh(key), key, w32::HKEY_CURRENT_USER)) return;
  for (const TOptionValue& o : kOptionValues) WriteWord(s, o.Name, (Value & o.Bit) ? 1 : 0, w32::REG_DWORD);
  for (const TColorValue& c : kColorValues)
    WriteWord(s, c.Name, c.Background ? Colors.Background[c.State] : Colors.Text[c.State], w32::REG_DWORD);
  s.Done();
}

void CInstrumentInspector::LoadInspectorSettings() {
  char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
  GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
  vscan::CRegScannerA s;
  // If nothing can be opened, the options and colours keep their present values.
  if (!s.Init(0, "", NameHigh(key), key, w32::HKEY_CURRENT_USER)) return;
  DWORD v = 0;
  // Values that are not found change nothing. A stored 0 clears its option bit and any other
  // number sets it; the remaining bits of Value stay as they are.
  for (const TOptionValue& o : kOptionValues)
    if (ReadWord(s, o.Name, v)) Value = v ? (Value | o.Bit) : (Value & ~o.Bit);
  for (const TColorValue& c : kColorValues)
    if (ReadWord(s, c.Name, v)) (c.Background ? Colors.Background : Colors.Text)[c.State] = v;
  s.Done();
}

void CInstrumentInspector::SaveInspectorState() {
  SaveInspectorSettings();
  // The settings above are stored in each case. What follows describes one class, so it is left
  // out for a group, for a nameless class and when nothing is inspected.
  if (!Single || ClassName.empty() || !Instruments.first) return;
  char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
  GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
  if (CurrentEditor) CurrentEditor->SaveEditorState(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
  vscan::CRegScannerA s;
  if (!s.Create(0, "", NameHigh(key), key, w32::HKEY_CURRENT_USER)) return;
  // The kind of the page is stored, not its tab number, since the number of tabs differs from
  // instrument to instrument.
  WriteWord(s, kSelEditorValue, CurrentEditor ? DWORD(CurrentEditor->GetEditorKind()) : 0, w32::REG_DWORD);
  auto* box = dynamic_cast<vtool::CToolBox*>(ToolBox);
  if (TransparencySupported(vcore::OSInfo) && box) {
    // The button's state is stored when there is a button. On the colours page there is none, so a
    // suspended transparency is stored as 1. If neither holds, the value stored earlier stays.
    if (box->FindTool(cmTransparentWindow))
      WriteWord(s, kTransparentValue, box->IsChecked(cmTransparentWindow) ? 1 : 0, w32::REG_DWORD);
    else if (InspectorState & isTransparencySuspended)
      WriteWord(s, kTransparentValue, 1, w32::REG_DWORD);
  }
  s.Done();
}

void CInstrumentInspector::LoadInspectorState() {
  LoadInspectorSettings();
  if (!Single || ClassName.empty() || !Instruments.first) return;
  char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
  GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
  if (CurrentEditor) {
    CurrentEditor->LoadEditorState(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    CurrentEditor->UpdateEditorTools();
  }
  vscan::CRegScannerA s;
  if (!s.Init(0, "", NameHigh(key), key, w32::HKEY_CURRENT_USER)) return;
  DWORD transparent = 0;
  auto* box = dynamic_cast<vtool::CToolBox*>(ToolBox);
  if (TransparencySupported(vcore::OSInfo) && box && ReadWord(s, kTransparentValue, transparent)) {
    // With a button the window changes only if the stored state differs. On the colours page the
    // wish is noted as suspended instead and takes effect when the page is left.
    if (box->FindTool(cmTransparentWindow)) {
      if ((transparent != 0) != box->IsChecked(cmTransparentWindow)) SetTransparent(transparent != 0);
    } else if (CurrentEditor && CurrentEditor->GetEditorKind() == ekColors && transparent) {
      InspectorState |= isTransparencySuspended;
    }
  }
  DWORD kind = 0;
  if (!ReadWord(s, kSelEditorValue, kind)) kind = 0;
  s.Done();
  // The change of page comes last: it exchanges the tool box, after which the box pointer above
  // could no longer be used. If the stored kind has no page here, or that page refuses, the
  // properties are shown.
  if (!(Value & ioOpenInProperties) && CurrentEditor && DWORD(CurrentEditor->GetEditorKind()) != kind)
    if (!ShowEditor(TEditorKind(kind))) ShowEditor(ekProperties);
}

// --- Data state ---------------------------------------------------------------------------------

namespace {

bool AnyModified(vlist::CBList* list) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c))
    if ((c->State & csModified) || (c->Children && AnyModified(c->Children))) return true;
  return false;
}

}  // namespace

bool CInstrumentInspector::InspectorDataModified() {
  // The current page is asked first because it may hold edits that have not reached the cells yet.
  // The cells of the shown tree and the procedures of each instrument follow.
  if (CurrentEditor && CurrentEditor->IsEditorModified()) return true;
  if (AnyModified(CellTree)) return true;
  for (vlist::CListElem* l = Instruments.first; l; l = l->next)
    for (qk_iprc::CEditorProcListElem* e = qk_iprc::FirstEntry(&static_cast<CInstrumentSyntaxListElem*>(l)->Procedures);
         e; e = qk_iprc::NextEntry(e))
      if (e->Flags & qk_iprc::pfModified) return true;
  return false;
}

bool CInstrumentInspector::Modified(bool& autoAccept) {
  autoAccept = (Value & ioAutoAccept) != 0;
  // Once set, the flag stays until the edits are applied, discarded or replaced by other
  // instruments, and the search through the data is not repeated meanwhile.
  if (!(InspectorState & isModified) && InspectorDataModified()) InspectorState |= isModified;
  return (InspectorState & isModified) != 0;
}

qk_vinst::CInstrument* CInstrumentInspector::GetPInstrument() {
  auto* first = static_cast<CInstrumentSyntaxListElem*>(Instruments.first);
  // A group has no single instrument, so the result is null. GetPProcedureList differs and gives
  // the first instrument's list even in a group.
  return Single && first ? first->Instrument : nullptr;
}

vlist::CBList* CInstrumentInspector::GetPProcedureList() {
  auto* first = static_cast<CInstrumentSyntaxListElem*>(Instruments.first);
  return first ? &first->Procedures : nullptr;
}

namespace {

void ClearTreeMarks(vlist::CBList* list) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    c->Mark.Clear();
    if (c->Token == qk_desc::stSheetPane)
      if (auto* pane = dynamic_cast<CSheetEditPane*>(c->EditPane)) pane->ClearErrors();
    if (c->Children) ClearTreeMarks(c->Children);
  }
}

// The deepest cell whose mark holds the position.
CSyntaxListElem* CellAt(vlist::CBList* list, DWORD position) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    // A branch whose mark does not hold the position is skipped whole. With a cell marked 10 to 50
    // and a child marked 20 to 30, position 25 gives the child and position 40 the cell itself.
    if (!c->Mark.IsBetween(position)) continue;
    if (CSyntaxListElem* inner = c->Children ? CellAt(c->Children, position) : nullptr) return inner;
    return c;
  }
  return nullptr;
}

// A group's shown cells take the first set mark of their instances.
void TakeInstanceMarks(vlist::CBList* list) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    for (vlist::CListElem* i = c->Instances.first; i; i = i->next) {
      CSyntaxListElem* own = static_cast<CInstanceRef*>(i)->Cell;
      // The places are copied from the instance, but the error pointer is cleared, so that
      // SetErrors can attach the first error found for the shown cell.
      if (own && own->Mark.IsSet()) {
        c->Mark.Start = own->Mark.Start;
        c->Mark.End = own->Mark.End;
        c->Mark.Error = nullptr;
        break;
      }
    }
    if (c->Children) TakeInstanceMarks(c->Children);
  }
}

constexpr char kProcedureSuffix[] = ": procedure ";
constexpr char kErrorBoxTitle[] = "Chyba";
constexpr DWORD kErrorCountHigh = 127;

}  // namespace

void CInstrumentInspector::ResetErrors() {
  // The cells' marks go first, while the errors they point at still exist; ClearMarks then deletes
  // those errors. In a group the instruments' own trees are cleared as well, since the source is
  // written from them.
  ClearTreeMarks(CellTree);
  if (!Single)
    for (vlist::CListElem* l = Instruments.first; l; l = l->next)
      ClearTreeMarks(static_cast<CInstrumentSyntaxListElem*>(l)->Tree);
  SourceMarks.ClearMarks();
  if (ErrorList) ErrorList->DeleteAll();
  // The pages take the whole height while there are no errors.
  if (Splitter) Splitter->SetSplit(Splitter->Rect.h);
}

bool CInstrumentInspector::CreateInspectorClone(bool report, DWORD high, char* message, qk_vinst::CInstrument*& clone) {
  clone = nullptr;
  qk_vinst::CInstrument* instrument = GetPInstrument();
  if (!instrument || !PCompiler) return false;
  // Making a clone empties the error list, so activating a page that needs one also clears the
  // messages shown before.
  ResetErrors();
  CInspectorSourceWriter writer;
  writer.Init(PCompiler, sizeof instrument->Name.Text - 1, instrument->Name.Text, instrument->ClassHandle, CellTree,
              LocalFrame, GetPProcedureList(), &SourceMarks, nullptr, false);
  // Success needs both the call's result and a clone. The writer fills SourceMarks on the way, and
  // these places are what SetErrors uses to find the cell or procedure of a message.
  const bool ok = PCompiler->GetInstrumentClone(high, message, clone, &writer, true) && clone;
  writer.Done();
  if (!ok && report) SetErrors();
  return ok;
}

void CInstrumentInspector::DisposeInspectorClone(qk_vinst::CInstrument*& clone) {
  // The caller's pointer is cleared too, so disposing it a second time does nothing.
  if (clone) qk_vinst::DestroyInstrument(clone);
  clone = nullptr;
}

// --- Applying -----------------------------------------------------------------------------------

void CInstrumentInspector::ReloadPage() {
  // No old page is named, so no bars are ended here. A page that still has its bars gives the same
  // ones again; one that lost them builds new ones.
  ChangeWinFriendViews(nullptr, CurrentEditor);
  if (CurrentEditor) {
    CurrentEditor->ActivateEditor();
    CurrentEditor->Show();
  }
}

bool CInstrumentInspector::UpdateOne(CInstrumentSyntaxListElem* entry, qk_vinst::CEditedElem* edited,
                                     vlist::CBList* tree, qk_expr::CStackFrame* frame, bool fromText) {
  qk_vinst::CInstrument* old = entry->Instrument;
  if (!old || !PCompiler) return false;
  // The name comes from the cells and not from the old instrument, so an edited name takes effect.
  const std::string name = qk_sdi::GetInstrumentName(tree);
  CInspectorSourceWriter writer;
  writer.Init(PCompiler, DWORD(name.size()), name.c_str(), old->ClassHandle, tree, frame, &entry->Procedures,
              &SourceMarks, nullptr, false);
  qk_vinst::TErrorRecord error;
  qk_vinst::CInstrument* made = nullptr;
  const bool ok = UpdateInstrument(error, old, &writer, fromText, made) && made;
  writer.Done();
  if (!ok) return false;
  // The receiver is told while the entry still names the old instrument, and it gets both
  // pointers. Afterwards the entry and the edited list take the new one, so that later reads do
  // not go to the old instrument.
  if (PReceiver) {
    TInstrumentReplaced replaced{old, made};
    vcore::TEvent notice{vcore::evBroadcast, cmInstrumentReplaced, 0, 0, &replaced};
    PReceiver->ReceiveEvent(&notice);
  }
  entry->Instrument = made;
  if (edited) edited->Instrument = made;
  return true;
}

bool CInstrumentInspector::Update() {
  auto* first = static_cast<CInstrumentSyntaxListElem*>(Instruments.first);
  if (!first || !PCompiler) return false;
  ResetErrors();
  SaveInspectorState();
  // Leaving the page makes it hand over its edits before the source is written. If it refuses, no
  // instrument has been changed yet.
  if (CurrentEditor && !CurrentEditor->DeactivateEditor()) return false;
  const TEditorKind kind = CurrentEditor ? CurrentEditor->GetEditorKind() : ekProperties;
  // Only the source and procedures pages count as text for the update; a group passes false
  // whatever page is shown.
  const bool fromText = kind == ekSource || kind == ekProcedures;
  bool all = true;
  if (Single) {
    all = UpdateOne(first, static_cast<qk_vinst::CEditedElem*>(PEdited->first), CellTree, LocalFrame, fromText);
  } else {
    // The edits were stored into every instrument's own cells.
    auto* edited = static_cast<qk_vinst::CEditedElem*>(PEdited->first);
    // The entries and the edited list advance together, and the first failure ends the loop. If
    // the second of three fails, the first is already replaced, the third is untouched and all is
    // false.
    for (vlist::CListElem* l = Instruments.first; l && all; l = l->next, edited = edited ? static_cast<qk_vinst::CEditedElem*>(edited->next) : nullptr) {
      auto* entry = static_cast<CInstrumentSyntaxListElem*>(l);
      all = UpdateOne(entry, edited, entry->Tree, entry->Instrument->PStackFrame, false);
    }
  }
  if (!all && Single) {
    // The old instrument stays; every edit stays in the inspector.
    ReloadPage();
    SetErrors();
    LoadInspectorState();
    return false;
  }
  // The data anew from the instruments as they now are (in a group the
  // ones before a failing one are the replaced ones). The failing one's
  // messages outlive the rebuild, which ends the cells they point at.
  vlist::CBList messages;
  // The messages are moved out so that ClearInspectorData, which empties SourceMarks, does not
  // delete them.
  std::swap(messages.first, SourceMarks.Errors.first);
  std::swap(messages.last, SourceMarks.Errors.last);
  std::swap(messages.count, SourceMarks.Errors.count);
  SourceMarks.Errors.current = nullptr;
  ChangeWinFriendViews(CurrentEditor, nullptr);
  ClearInspectorData();
  PrepareInspectorData();
  SetInspectorData();
  // The cells and procedures these pointers named are gone by now. SetErrors looks them up again
  // by position in the new data.
  for (vlist::CBListElem* l = messages.first; l; l = l->next) {
    static_cast<CErrorListElem*>(l)->Element = nullptr;
    static_cast<CErrorListElem*>(l)->Procedure = nullptr;
  }
  SourceMarks.Errors.AppendList(&messages);
  // The elements now belong to SourceMarks; emptying the local list leaves them with one holder.
  messages.first = messages.last = messages.current = nullptr;
  messages.count = 0;
  ReloadPage();
  InspectorState &= ~isModified;
  // Only a complete success commits the redirections and starts a new round. After a partial one
  // in a group the changes stay open and the messages are shown.
  if (all) {
    PCompiler->Redirection.CommitChanges();
    PCompiler->Redirection.BeginChanges();
    if (Single) SetWinTitle((ClassName + " " + first->Instrument->Name.Text).c_str());
  } else {
    SetErrors();
  }
  LoadInspectorState();
  return all;
}

void CInstrumentInspector::Discard() {
  if (!Instruments.first) return;
  ResetErrors();
  SaveInspectorState();
  // The page lets go of its cells (what it holds goes with them).
  if (CurrentEditor) (void)CurrentEditor->DeactivateEditor();
  ChangeWinFriendViews(CurrentEditor, nullptr);
  ClearInspectorData();
  PrepareInspectorData();
  SetInspectorData();
  ReloadPage();
  InspectorState &= ~isModified;
  if (PCompiler) {
    // Rolling back closes the present round of redirections, so a new one is begun for the edits
    // to come.
    PCompiler->Redirection.RollbackChanges();
    PCompiler->Redirection.BeginChanges();
  }
  LoadInspectorState();
}

void CInstrumentInspector::InternalUpdate() {
  qk_vinst::CInstrument* instrument = GetPInstrument();
  auto* entry = static_cast<CInstrumentSyntaxListElem*>(Instruments.first);
  if (!instrument || !entry) return;
  vgr::SetStockMouse(vgr::smBusy);
  // The name and the modified state are read before the rebuild, which disposes the cells the name
  // comes from.
  const std::string name = qk_sdi::GetInstrumentName(CellTree);
  const bool modified = (InspectorState & isModified) != 0;
  CPropertiesEditor* properties = nullptr;
  for (const TEditorEntry& e : Editors)
    if (e.Kind == ekProperties) properties = dynamic_cast<CPropertiesEditor*>(e.Editor);
  // Noted now for the same reason: the sheet gets new data further down, and the cell editor is
  // then opened again at the selected cell.
  const bool cellEditorOpen = properties != nullptr && properties->Sheet.CellEditor != nullptr;
  char message[kPaneMessageHigh + 1] = "";
  qk_vinst::CInstrument* clone = nullptr;
  if (!CreateInspectorClone(true, kPaneMessageHigh, message, clone)) {
    vgr::SetStockMouse(vgr::smArrow);
    return;
  }
  // The clone is taken from its owner because this method ends it. It then gets the name shown in
  // the cells, since the data is read back from it.
  if (clone->Owner) clone->Owner->Forget(clone);
  rtbase::StrAssign(sizeof clone->Name.Text - 1, clone->Name.Text, DWORD(name.size()), name.c_str());
  SaveInspectorState();
  ClearInspectorData();
  // The entry names the clone just long enough for PrepareInspectorData to read from it. The real
  // instrument is put back before the clone is ended, so the entry never points at a deleted one,
  // and the instrument itself is not replaced.
  entry->Instrument = clone;
  PrepareInspectorData();
  entry->Instrument = instrument;
  DisposeInspectorClone(clone);
  SetInspectorData();
  LoadInspectorState();
  // The data now looks freshly loaded although the edits have not been applied, so the flag is set
  // again to keep them from passing as saved.
  if (modified) InspectorState |= isModified;
  if (cellEditorOpen) {
    DWORD table = 0, row = 0, column = 0;
    properties->Sheet.GetSelInfo(table, row, column);
    properties->Sheet.ShowCellEditor(table, row, column);
  } else if (CurrentEditor && CurrentEditor->GetEditorKind() == ekTabPane) {
    CurrentEditor->ActivateEditor();
    CurrentEditor->Show();
  }
  vgr::SetStockMouse(vgr::smArrow);
}

void CInstrumentInspector::AddUpdateError(bool warning, DWORD position, DWORD textHigh, const char* text,
                                          DWORD detailHigh, const char* detail) {
  // The element belongs to the list from the append on, and ClearMarks deletes it. The order of
  // the calls becomes the order of the rows in the error list.
  auto* e = new CErrorListElem;
  e->Warning = warning;
  e->Position = position;
  if (text) rtbase::StrAssign(kErrorMessageHigh, e->Message, textHigh, text);
  if (detail) rtbase::StrAssign(kErrorDetailHigh, e->Detail, detailHigh, detail);
  SourceMarks.Errors.Append(e);
}

void CInstrumentInspector::SetErrors() {
  if (!SourceMarks.Errors.first) return;
  // The source was written from the instruments' own cells, so a group's shown cells have no
  // places yet and take them over before positions are looked up.
  if (!Single) TakeInstanceMarks(CellTree);
  const CMark& parameters = SourceMarks.Marks[smParameters];
  const CMark& procedures = SourceMarks.Marks[smProcedures];
  bool anyError = false;
  DWORD count = 0;
  for (vlist::CBListElem* l = SourceMarks.Errors.first; l; l = l->next, ++count) {
    auto* e = static_cast<CErrorListElem*>(l);
    anyError = anyError || !e->Warning;
    std::string line = e->Detail;
    // Position 0 is handled like a place among the parameters. The cell is looked up in the shown
    // tree and may still be null.
    if (e->Position == 0 || parameters.IsBetween(e->Position)) {
      e->Element = CellAt(CellTree, e->Position);
      if (e->Element) {
        // A cell keeps the first error found for it, while a sheet pane is given each one, as it
        // can mark several places of its own.
        if (!e->Element->Mark.Error) e->Element->Mark.Error = e;
        if (e->Element->Token == qk_desc::stSheetPane)
          if (auto* pane = dynamic_cast<CSheetEditPane*>(e->Element->EditPane)) pane->AddError(e->Position, e->Warning);
      }
    } else if (procedures.IsBetween(e->Position)) {
      for (qk_iprc::CEditorProcListElem* p = qk_iprc::FirstEntry(GetPProcedureList()); p; p = qk_iprc::NextEntry(p))
        if (p->Mark.IsBetween(e->Position)) {
          e->Procedure = p;
          line += std::string(kProcedureSuffix) + p->Name;
          break;
        }
    }
    // One row is added per message and in the same order, so row r of the list is error r + 1 for
    // GoToError.
    if (ErrorList) ErrorList->AddString(line.c_str(), e->Warning ? qk_sdi_::PiconWarning : qk_sdi_::PiconError);
  }
  if (ErrorList) ErrorList->SetSel(0);
  if (Splitter) {
    Splitter->SetSplit(std::int32_t(Splitter->Rect.h * SplitterRatio));
    Splitter->Layout();
  }
  GoToError(1);
  InvalidateView();
  // Warnings alone open the list but no message box. The count passed on includes them: one error
  // and two warnings give 3.
  if (anyError && !Stopping) {
    char text[kErrorCountHigh + 1] = "";
    qk_err::FillErrorStringWithCount(count, kErrorCountHigh, text);
    vdlg::DoMessageBox2(this, kErrorBoxTitle, text, nullptr, nullptr, vdlg::mbOK, vstock::iconEMark);
  }
}

void CInstrumentInspector::GoToError(DWORD index) {
  CErrorListElem* e = nullptr;
  // The index counts from 1. An index without a message does nothing, so an empty selection, -1 +
  // 1 = 0, is harmless.
  DWORD n = 1;
  for (vlist::CBListElem* l = SourceMarks.Errors.first; l; l = l->next, ++n)
    if (n == index) e = static_cast<CErrorListElem*>(l);
  if (!e) return;
  // The properties page shows the cell; the other pages' own targets (the
  // local data sheet, the procedure's line) come with those pages.
  const DWORD at = e->Position;
  // The source page shows the message in its own text.
  if (auto* source = dynamic_cast<CSourceEditor*>(CurrentEditor)) {
    source->GoToError(at);
    return;
  }
  if (SourceMarks.Marks[smParameters].IsBetween(at) || at == 0) {
    // The cast is made on CurrentEditor after ShowEditor, because the call exchanges the page or
    // may be refused. If another page stays, nothing is moved.
    ShowEditor(ekProperties);
    if (auto* page = dynamic_cast<CPropertiesEditor*>(CurrentEditor)) page->GoToCell(e->Element, at);
  } else if (SourceMarks.Marks[smConstants].IsBetween(at) || SourceMarks.Marks[smVariables].IsBetween(at) ||
             SourceMarks.Marks[smStatics].IsBetween(at)) {
    // The sheets are numbered 1 for constants, 2 for variables and 3 for statics.
    ShowEditor(ekLocalData);
    // The local data page shows the sheet of the section.
    if (auto* page = dynamic_cast<CLocalDataEditor*>(CurrentEditor))
      page->SelectTab(SourceMarks.Marks[smConstants].IsBetween(at)   ? 1
                      : SourceMarks.Marks[smVariables].IsBetween(at) ? 2
                                                                     : 3);
  }
  else if (SourceMarks.Marks[smProcedures].IsBetween(at)) {
    // The procedure's editor counts from the start of its own text: with a mark starting at 500,
    // position 520 becomes 20. A position before the mark is taken as 0.
    ShowEditor(ekProcedures);
    // The procedure's editor goes to the place within the procedure's text.
    if (auto* page = dynamic_cast<CProceduresEditor*>(CurrentEditor); page && e->Procedure)
      page->GoToError(e->Procedure, at >= e->Procedure->Mark.Start ? at - e->Procedure->Mark.Start : 0);
  }
}

void CInstrumentInspector::WalkErrors(bool forward, bool errorsOnly) {
  if (!ErrorList || ErrorList->Count() == 0 || !SourceMarks.Errors.first) return;
  const std::int32_t count = ErrorList->Count();
  std::vector<bool> warning;
  for (vlist::CBListElem* l = SourceMarks.Errors.first; l; l = l->next)
    warning.push_back(static_cast<CErrorListElem*>(l)->Warning != 0);
  const std::int32_t selected = std::max(0, ErrorList->GetSel());
  // The walk is circular. With three rows, forward from row 2 gives (2 + 1) % 3 = 0, and backward
  // from row 0 gives (0 + 2) % 3 = 2.
  auto step = [&](std::int32_t i) { return forward ? (i + 1) % count : (i + count - 1) % count; };
  std::int32_t target = step(selected);
  if (errorsOnly) {
    // Warnings are stepped over until an error is found or the walk is back at the selected row.
    // For warning, error, warning with row 1 selected, it passes rows 2 and 0 and ends at row 1
    // again. If there are only warnings, the selection stays.
    while (target < std::int32_t(warning.size()) && warning[std::size_t(target)]) {
      if (target == selected) return;
      target = step(target);
    }
    if (target == selected && warning[std::size_t(target)]) return;
  }
  ErrorList->SetSel(target);
  ErrorList->InvalidateView();
  GoToError(DWORD(target + 1));
}

// --- Events -------------------------------------------------------------------------------------

void CInstrumentInspector::Rule(qk_desc::TSyntaxToken, DWORD, DWORD, const char*, DWORD, const char*, std::uint64_t,
                                qk_desc::TExclusiveAttributes, DWORD, const char*, view::CView*) {
  // The cells are collected by the tree builder (LoadSyntaxDescription).
}

bool IsInspectorKey(std::uint32_t code) {
  // This goes through the same table and the same KeyOf as ReceiveEvent, so the answer agrees with
  // what the window does with the key.
  const std::uint32_t key = KeyOf(code);
  for (const TKeyCommand& k : kKeyCommands)
    if (k.Key == key) return true;
  return false;
}

void CInstrumentInspector::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  // Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous page, as a
  // click on its tab does, and the page takes the keys.
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_TAB &&
      (vcore::FoldShift(event->Code) & (vcore::kcCtrl | vcore::kcAlt)) == vcore::kcCtrl && Tabs &&
      Tabs->TabCount() > 1) {
    StopEvent(event);
    const std::int32_t n = Tabs->TabCount();
    // Going back is done by n - 1 steps forward, which keeps the sum from turning negative: with
    // four tabs and tab 0 selected, (0 + 3) % 4 = 3.
    const std::int32_t step = (vcore::FoldShift(event->Code) & vcore::kcShift) != 0 ? n - 1 : 1;
    if (Tabs->ActivateTab((Tabs->GetSelected() + step) % n, false) && CurrentEditor) CurrentEditor->Select();
    return;
  }
  if (event->Kind & vcore::evKeyDown) {
    const std::uint32_t key = KeyOf(event->Code);
    for (const TKeyCommand& k : kKeyCommands)
      if (k.Key == key) {
        // The event itself is rewritten into a command, so the block below handles it in the same
        // call. A key without an entry stays a key and goes to the base.
        event->Kind = vcore::evBroadcast;
        event->Code = k.Command;
        break;
      }
  }
  if (event->Kind & vcore::evAnyCommand) {
    bool handled = true;
    switch (event->Code) {
      case ncErrorSelected:
        // A selection in some other list carries a different Data pointer; it counts as unhandled
        // and goes on to the current page.
        handled = event->Data == ErrorList;
        if (handled) GoToError(DWORD(ErrorList->GetSel() + 1));
        break;
      // The button and the menu item are turned into the command that the keys give as well, so
      // they all end in the cmUpdate case.
      case cmAccept: MakeEvent(vcore::evBroadcast, cmUpdate); break;
      case cmAcceptAndClose: MakeEvent(vcore::evBroadcast, cmUpdateAndClose); break;
      case cmUpdate:
        // The bit marks the time of the update within Value. It is not in the table of stored
        // options, so the save during Update does not write it.
        Value |= ioApplying;
        Update();
        Value &= ~ioApplying;
        break;
      case cmUpdateAndClose:
        // The window stays open after a failure, so that the messages and the edits can still be
        // seen.
        if (Update()) Close();
        break;
      case cmReferenceHelp:
      case cmNativeProceduresHelp:
        // Help needs one class, so nothing is sent for a group; the event still counts as handled.
        if (Single && PReceiver) {
          vcore::TEvent notice{vcore::evBroadcast,
                               event->Code == cmReferenceHelp ? cmReferenceOfClass : cmNativeProceduresOfClass,
                               ClassHandle};
          PReceiver->ReceiveEvent(&notice);
        }
        break;
      case cmPrevErrorOnly: WalkErrors(false, true); break;
      case cmNextErrorOnly: WalkErrors(true, true); break;
      case cmNextError: WalkErrors(true, false); break;
      case cmPrevError: WalkErrors(false, false); break;
      case cmSetErrors: SetErrors(); break;
      case cmInspectorSettings: {
        // The page reads what is stored; after Cancel the load gives it back.
        SaveInspectorSettings();
        CInspectorSettingsWindow window;
        window.Init(Rect);
        if (view::PBackground) view::PBackground->RunModal(&window, view::rmCenterScreen);
        window.Done();
        LoadInspectorSettings();
        if (CurrentEditor) CurrentEditor->ApplyEditorSettings();
        InvalidateView();
        break;
      }
      case cmInternalUpdate:
        Value |= ioApplying;
        InternalUpdate();
        Value &= ~ioApplying;
        break;
      case cmTransparentWindow:
        if (auto* box = dynamic_cast<vtool::CToolBox*>(ToolBox); box && box->FindTool(cmTransparentWindow))
          SetTransparent(box->IsChecked(cmTransparentWindow));
        else
          handled = false;  // the environment's setting: the base's
        break;
      default: handled = false;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
    // Unhandled commands go to the current page; what it leaves is the
    // window's only when the window itself takes it (the page would
    // otherwise hear it again through the window's children).
    const bool windowCommand = event->Code == vcore::cmClose || event->Code == kStayOnTopCommand ||
                               event->Code == qk_vinst::cmSettingsChanged;
    // Whatever the page does with the event, it is stopped afterwards and does not reach the base.
    // Only the window's own commands take the way to the base.
    if (!windowCommand && CurrentEditor) {
      CurrentEditor->ReceiveEvent(event);
      StopEvent(event);
      return;
    }
  }
  qk_vinst::CInspector::ReceiveEvent(event);
}

CSyntaxListElem* CInstrumentInspector::FindKeyword(vlist::CBList* list, const std::string& keyword) {
  // A cell is tested before its children, and the first match in this order is returned, so a
  // later cell with the same text is not reached.
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    if (c->Text == keyword) return c;
    if (c->Children)
      if (CSyntaxListElem* inner = FindKeyword(c->Children, keyword)) return inner;
  }
  return nullptr;
}

void CInstrumentInspector::Notify(qk_vinst::CInstrument* instrument, DWORD what) {
  if (!instrument) return;
  const char* keyword = nullptr;
  switch (what) {
    case nwOwner:
    case nwOwnerList: keyword = kOwnerKeyword; break;
    case nwTimer:
    case nwTimerList: keyword = kTimerKeyword; break;
    case nwPosition: keyword = kPositionKeyword; break;
    case nwWindow: keyword = kWindowKeyword; break;
    default: return;
  }
  CSyntaxListElem* cell = FindKeyword(CellTree, keyword);
  // The first child is passed over and the second is taken as the value, so a cell with fewer than
  // two children cannot be updated.
  if (!cell || !cell->Children || cell->Children->count < 2) return;
  CSyntaxListElem* value = NextCell(FirstCell(cell->Children));
  // The value's view, when the cell is being edited, shows the new text
  // and selects its entry.
  auto setValue = [&](const std::string& text) {
    value->Text = text;
    // The text now comes from the instrument and is no edit, so the modified marks are taken off
    // the value and its cell.
    value->State &= ~csModified;
    cell->State &= ~csModified;
    value->WriteDataToView(this);
  };
  switch (what) {
    case nwOwner:
      // The linked owner's present name is preferred; without a link the name kept in the
      // instrument is used.
      setValue(instrument->PVOwner ? instrument->PVOwner->Name.Text : Bounded(63, instrument->OwnerName));
      break;
    case nwTimer: {
      char text[kTextHigh + 1] = "";
      instrument->TimerInfo.ToString(kTextHigh, text, instrument->PCompiler, false);
      setValue(text);
      break;
    }
    case nwPosition: {
      const std::int32_t parts[kPositionParts] = {instrument->Position.x, instrument->Position.y,
                                                  instrument->Rect.w, instrument->Rect.h};
      DWORD n = 0;
      // The numbers go into the number cells in the order x, y, width, height. Other tokens
      // between them are passed over without using up a number, and a shorter list takes only the
      // first ones.
      for (CSyntaxListElem* c = FirstCell(cell->Children); c && n < kPositionParts; c = NextCell(c))
        if (c->Token == qk_desc::stNumber) c->Text = std::to_string(parts[n++]);
      cell->State &= ~csModified;
      break;
    }
    case nwWindow: {
      const DWORD o = instrument->WinOptions;
      setValue((o & kWindowBit) && (o & kToolWindowBit) ? kWindowTool : (o & kWindowBit) ? kWindowNormal : kWindowNone);
      break;
    }
    case nwTimerList:
      // The list notices refresh only the choices of a view that is open for editing. The cast
      // gives null when there is none, and the cell's text is not touched.
      if (auto* view = dynamic_cast<qk_sdiv::CTimerView*>(value->PView)) view->UpdateTimers(PCompiler, LocalFrame);
      return;
    case nwOwnerList:
      if (auto* box = dynamic_cast<qk_sdiv::COwnerBox*>(value->PView)) box->UpdateOwners(PCompiler);
      return;
    default: return;
  }
  if (CurrentEditor) CurrentEditor->InvalidateView();
}

// --- The maker ----------------------------------------------------------------------------------

qk_vinst::IInstrumentInspector* MakeInspector() {
  // The inspector is built completely before it is registered with the background. Without a
  // background it is returned unregistered.
  auto* inspector = new CInstrumentInspector;
  inspector->Init();
  if (view::PBackground) view::PBackground->Register(inspector);
  return inspector;
}

}  // namespace qk_sdi
