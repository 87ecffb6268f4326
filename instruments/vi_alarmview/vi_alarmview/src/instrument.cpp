// The alarm viewer instrument's class and life cycle (vi_alarmview/viewer.h):
// construction, the panes and their splitters, the edit-time placement,
// Initialize, Run, Stop, Finalize and Done, Prepare, the colours by name
// and the painting.
#include <algorithm>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_net/utc.h"
#include "qk_tool/instrument_views.h"
#include "rtbase/str.h"
#include "vi_alarmview/frame.h"
#include "vi_aldlg/alarmlist.h"
#include "vi_alarmview/viewer.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

constexpr DWORD kBackgroundContext = 15;
constexpr vgr::TColor kInstrumentPaper = 0xBFBFBF;
constexpr char kGroupChangedSignature[] = "OnGroupChanged#C";

// The colour of the model by its name in the section (null for others).
vgr::TColor* ModelColour(vi_aldlg::CAlarmViewerModel& m, const char* name) {
  // Pairs a colour name with a pointer to the model's member, so one table serves both reading and
  // writing. The name sheet_color is absent because its colour is kept in the tables' graphics
  // contexts, and the two colour methods handle it separately.
  struct TNamed {
    const char* Name;
    vgr::TColor vi_aldlg::CAlarmViewerModel::*Field;
  };
  static const TNamed kNamed[] = {
      {"active_alarm", &vi_aldlg::CAlarmViewerModel::ActiveAlarm},
      {"active_confirmed_alarm", &vi_aldlg::CAlarmViewerModel::ActiveConfirmedAlarm},
      {"inactive_alarm", &vi_aldlg::CAlarmViewerModel::InactiveAlarm},
      {"inactive_confirmed_alarm", &vi_aldlg::CAlarmViewerModel::InactiveConfirmedAlarm},
      {"confirm_color", &vi_aldlg::CAlarmViewerModel::ConfirmColor},
  };
  // The comparison is exact, including upper and lower case.
  for (const TNamed& n : kNamed)
    if (std::strcmp(n.Name, name) == 0) return &(m.*n.Field);
  return nullptr;
}

}  // namespace

// --- Splitters --------------------------------------------------------------------------------

void CAlarmSplitter::SetShown(bool first, bool second) {
  // Laying out the unchanged rectangle again is what applies the flags, since NewRect sets the
  // visibility of the parts.
  FirstShown = first;
  SecondShown = second;
  NewRect(Rect);
  InvalidateView();
}

void CAlarmSplitter::NewRect(const view::TRect& rect) {
  view::CView* a = First();
  view::CView* b = Second();
  // The first part is also visible when neither flag is set, so the pane is not left empty; the
  // layout below then gives it the whole area.
  if (a != nullptr) a->SetVisible(FirstShown || !SecondShown);
  if (b != nullptr) b->SetVisible(SecondShown);
  if (FirstShown && SecondShown) {
    vsplit::CSplitterPane::NewRect(rect);
    return;
  }
  // One part: it fills the pane, the bar is gone.
  view::CNodeView::NewRect(rect);
  // The frame is taken off on both sides: a pane 100 wide with FrameSize 2 leaves 96. The limit at
  // 0 keeps very small panes from getting a negative size.
  const view::TRect inner{FrameSize, FrameSize, std::max(0, rect.w - 2 * FrameSize),
                          std::max(0, rect.h - 2 * FrameSize)};
  view::CView* shown = SecondShown ? b : a;
  if (shown != nullptr) shown->NewRect(inner);
}

void CAlarmSplitter::PaintBar(const view::TRect& bar) {
  if (FirstShown && SecondShown) vsplit::CSplitterPane::PaintBar(bar);
}

// Only a mouse press with one part hidden goes round the splitter's own handling; other events
// reach it in either state.
void CAlarmSplitter::ReceiveEvent(vcore::TEvent* event) {
  // Without a bar nothing drags.
  if (!(FirstShown && SecondShown) && event != nullptr && event->Kind == vcore::evMouseDown) {
    view::CNodeView::ReceiveEvent(event);
    return;
  }
  vsplit::CSplitterPane::ReceiveEvent(event);
}

// --- Construction and end ---------------------------------------------------------------------

CAlarmViewer::CAlarmViewer() {
  // The receiver and the model both point back to this viewer, so the viewer must outlive their
  // use of it; Done clears the receiver's pointer.
  Receiver.Owner = this;
  Model.Viewer = this;
  if (qk_main::PBackground != nullptr) {
    if (vgr::TGContext* source = qk_main::PBackground->GetPGContext(kBackgroundContext)) {
      // A private copy, so that changing the paper colour and flags does not affect the
      // background's own context.
      gc_ = new vgr::TGContext(*source);
      gc_->PaperColor = kInstrumentPaper;
      gc_->Flags = 0;
    }
  }
  // Reached when there is no background or it has no such context. After this gc_ is not null.
  if (gc_ == nullptr) {
    gc_ = new vgr::TGContext;
    gc_->PaperColor = kInstrumentPaper;
  }
  PGContext = gc_;
  SystemMethods = kClassMethods;
  SystemEvents = kClassEvents;
  InstrumentOptions |= qk_vinst::kOptionWriteSource2;
  ResetViewState(true);
}

// Copes with a viewer whose Done has already run: the pointers are then null and the deletes do
// nothing. PGContext is cleared only if it still refers to the context deleted here.
CAlarmViewer::~CAlarmViewer() {
  if (PGContext == gc_) PGContext = nullptr;
  delete gc_;
  gc_ = nullptr;
  delete Pending;
  Pending = nullptr;
}

// Ends things in order of dependence: the notices and the history use LowerFrame, so they go
// before the view pointers are cleared, and the alarm list is forgotten before the model itself is
// ended.
void CAlarmViewer::Done() {
  if (PrintCopy != nullptr) ClosePrintCopy();
  HideConnectionLost();
  HideLoading();
  CloseHistory();
  Receiver.DeletePeerWindow();
  Receiver.Owner = nullptr;
  delete Pending;
  Pending = nullptr;
  Model.ForgetAlarmList();
  Model.Release();
  Model.Clear();
  Model.Done();
  // The views are children: the base's Done ends them.
  ToolBar = nullptr;
  GroupBox = nullptr;
  GroupLabel = nullptr;
  MainSplitter = UpperSplitter = LowerSplitter = nullptr;
  UpperFrame = LowerFrame = nullptr;
  TableTypeTool = SortOrderTool = nullptr;
  if (PGContext == gc_) PGContext = nullptr;
  delete gc_;
  gc_ = nullptr;
  // Unlike the other views, the trees are ended and deleted here, before the base's Done.
  for (CElementTreeView** t : {&UpperTree, &LowerTree}) {
    if (*t == nullptr) continue;
    (*t)->Done();
    delete *t;
    *t = nullptr;
  }
  qk_vinst::CInstrument::Done();
}

// Clears the timer information, and on request also the id of the group-change procedure, which
// Initialize looks up again.
void CAlarmViewer::ResetViewState(bool clearId) {
  if (clearId) GroupChangedId = kNoProcedure;
  TimerInfo.Clear(PCompiler);
}

// --- Panes ------------------------------------------------------------------------------------

void CAlarmViewer::BuildPanes() {
  // Builds the panes from the model's content and tool settings. It can run again after these
  // change: frames and splitters are created only when absent, while the tool bar is rebuilt and
  // the visibility and ratios are set anew.
  const view::TRect r = Rect;
  const INT w = r.w, h = r.h;
  const DWORD tools = Model.ToolContent;
  const DWORD content = Model.Content;
  // 1. The tool bar goes; the trees-shown flag.
  RemoveToolBar();
  // Needs both the tree in the content and the tool for editing groups.
  TreesShown = (content & vi_aldlg::kContentTree) != 0 && (tools & vi_aldlg::kToolEditGroups) != 0;
  // 2. The element trees that tool_content offers (their splitters take
  //    them in steps 5 and 6, or again below when they exist).
  const auto tree = [&](CElementTreeView*& t, DWORD bit, DWORD kind, CAlarmSplitter* s, CAlarmTableFrame* frame) {
    // The tool is not offered, so an existing tree is removed and its splitter is left with the
    // table frame alone.
    if ((tools & bit) == 0) {
      if (t == nullptr) return;
      t->Done();
      delete t;
      t = nullptr;
      if (s != nullptr) s->SetViews(nullptr, frame);
      return;
    }
    // An existing tree is kept with its state.
    if (t != nullptr) return;
    t = new CElementTreeView;
    t->Init(view::TRect{0, 0, w / 4, h}, kind, &Model, PCompiler, kElementItemFlags);
    t->Options = kPaneOptions;
    // Check marks changed in the tree are reported to this viewer.
    if (vi_aldlg::CCheckTreeView* v = t->Tree()) v->CheckReceiver = this;
    if (s != nullptr) s->SetViews(t, frame);
  };
  tree(UpperTree, vi_aldlg::kToolEditAlarmList, kTreeAlarmList, UpperSplitter, UpperFrame);
  tree(LowerTree, vi_aldlg::kToolEditGroups, kTreeGroups, LowerSplitter, LowerFrame);
  // 3. The tool bar.
  BuildToolBar();
  // 4. The table frames.
  if (UpperFrame == nullptr) {
    UpperFrame = new CAlarmTableFrame;
    UpperFrame->Init(0, 0, w, h, &Model, this, 1, 0);
  }
  if (LowerFrame == nullptr) {
    LowerFrame = new CAlarmTableFrame;
    LowerFrame->Init(0, 0, w, h, &Model, this, 1, 1);
  }
  // 5, 6. The splitters of tree and table.
  auto makeSide = [&](CAlarmSplitter*& s, view::CView* tree, CAlarmTableFrame* frame, DWORD treeBit, bool keep) {
    if (s != nullptr) return;
    s = new CAlarmSplitter;
    s->Init(view::TRect{0, 0, w, h}, vsplit::smSideBySide);
    // A ratio of 0 gives the table the full width when no tree is offered.
    s->Ratio = (tools & treeBit) != 0 ? kTreeRatio : 0.0;
    s->KeepRatio = keep;
    // The side splitters have no frame of their own; only the main splitter has one.
    s->FrameSize = 0;
    s->FirstShown = false;
    s->SetViews(tree, frame);
  };
  makeSide(UpperSplitter, UpperTree, UpperFrame, vi_aldlg::kToolEditAlarmList, false);
  makeSide(LowerSplitter, LowerTree, LowerFrame, vi_aldlg::kToolEditGroups, true);
  // 7. The main splitter below the tool bar.
  const INT top = ToolBar != nullptr ? ToolBar->Rect.h : 0;
  if (MainSplitter == nullptr) {
    MainSplitter = new CAlarmSplitter;
    MainSplitter->Init(view::TRect{0, top, w, std::max(0, h - top)}, vsplit::smStacked);
    MainSplitter->Ratio = (content & vi_aldlg::kContentHistory) != 0 ? 1.0 : 0.5;
    MainSplitter->KeepRatio = true;
    MainSplitter->FrameSize = 2;
    RegisterFirst(MainSplitter);
    MainSplitter->SetViews(UpperSplitter, LowerSplitter);
  }
  // 8. The history's share; its part shown only with history.
  const DWORD ratio = std::min<DWORD>(Model.HistoryRatio, 100);
  MainSplitter->Ratio = 1.0 - double(ratio) / 100.0;
  MainSplitter->FirstShown = true;
  MainSplitter->SecondShown = (content & vi_aldlg::kContentHistory) != 0;
  // 9. Without tool_bar in content the tool bar goes again.
  if ((content & vi_aldlg::kContentToolBar) == 0) RemoveToolBar();
  // Laid out only after the tool bar is known to stay or go, since its height decides where the
  // main splitter begins.
  MainSplitter->NewRect(view::TRect{0, ToolBar != nullptr ? ToolBar->Rect.h : 0, w,
                                    std::max(0, h - (ToolBar != nullptr ? ToolBar->Rect.h : 0))});
  // 10. The tree parts.
  auto side = [&](CAlarmSplitter* s, view::CView* tree, DWORD treeBit) {
    const bool offered = (tools & treeBit) != 0;
    s->Ratio = offered ? kTreeRatio : 0.0;
    // A tree appears only if its tool is offered, the tree exists and the content asks for trees.
    // The table beside it is shown in each case.
    s->FirstShown = offered && tree != nullptr && (content & vi_aldlg::kContentTree) != 0;
    s->SecondShown = true;
    s->NewRect(s->Rect);
  };
  side(UpperSplitter, UpperTree, vi_aldlg::kToolEditAlarmList);
  side(LowerSplitter, LowerTree, vi_aldlg::kToolEditGroups);
  // 11.
  UpdateToolStates();
}

// Takes the rectangle as it is and reports success; the error buffer is not used.
bool CAlarmViewer::PlaceViews(INT x, INT y, INT width, INT height, DWORD, char*) {
  NewRect(view::TRect{x, y, width, height});
  LayoutPlaced = 1;
  return true;
}

void CAlarmViewer::NewRect(const view::TRect& rect) {
  qk_vinst::CInstrument::NewRect(rect);
  if (rect.x == 0 && rect.y == 0 && rect.w == 0 && rect.h == 0) {
    if (UpperSplitter != nullptr) UpperSplitter->KeepRatio = false;
    if (LowerSplitter != nullptr) LowerSplitter->KeepRatio = false;
  }
  // The tool bar keeps its height and the main splitter gets the rest: 300 high with a bar of 24
  // leaves 276, and a height below the bar's leaves 0.
  const INT top = ToolBar != nullptr ? ToolBar->Rect.h : 0;
  if (ToolBar != nullptr) ToolBar->NewRect(view::TRect{0, 0, rect.w, ToolBar->Rect.h});
  if (MainSplitter != nullptr) MainSplitter->NewRect(view::TRect{0, top, rect.w, std::max(0, rect.h - top)});
}

void CAlarmViewer::InvalidateCurrentTable() {
  if (UpperFrame != nullptr && UpperFrame->Table != nullptr) UpperFrame->Table->InvalidateView();
}

// Fills the area with the sheet colour before the base paints the child views, which would
// otherwise be covered. If no graphics context can be set up, the children are still painted.
void CAlarmViewer::PaintView() {
  if (InitGC()) {
    vgr::SetGCPaperColor(Model.SheetColor);
    const view::TRect r = Rect;
    vgr::Rectangle(0, 0, r.w, r.h);
    DoneGC();
  }
  view::CNodeView::PaintView();
}

// Copies the model's state into the tool bar buttons, so it has to be called after changes to that
// state, as ToggleBrowsing does. The group box and its label can be used only while browsing.
void CAlarmViewer::UpdateToolStates() {
  if (ToolBar != nullptr) {
    auto press = [&](DWORD command, bool on) {
      if (on)
        ToolBar->Check(command);
      else
        ToolBar->Uncheck(command);
    };
    press(kCmdTrees, TreesShown != 0);
    UpdateTableTypeTool();
    UpdateSortOrderTool();
    press(kCmdShowRise, (Model.ShowEvents & vi_aldlg::kShowRise) != 0);
    press(kCmdShowFinish, (Model.ShowEvents & vi_aldlg::kShowFinish) != 0);
    press(kCmdShowConfirm, (Model.ShowEvents & vi_aldlg::kShowConfirm) != 0);
    press(kCmdBrowse, Browsing());
  }
  if (GroupBox != nullptr) {
    GroupBox->SetDisable(!Browsing());
    if (GroupLabel != nullptr) GroupLabel->SetDisable(!Browsing());
  }
}

// --- Colours ----------------------------------------------------------------------------------

void CAlarmViewer::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool, DWORD color) {
  // Sets a colour by name. The sheet colour goes into the contexts of both tables, so that they
  // stay alike; the other names lead to a member of the model.
  if (colorName == nullptr) return;
  char name[64] = {};
  rtbase::StrAssign(sizeof name - 1, name, nameHigh, colorName);
  if (std::strcmp(name, "sheet_color") == 0) {
    for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
      if (f != nullptr && f->Table != nullptr && f->Table->gc != nullptr) f->Table->gc->PaperColor = color;
  } else if (vgr::TColor* c = ModelColour(Model, name)) {
    *c = color;
  } else {
    // An unknown name changes nothing and causes no repaint.
    return;
  }
  InvalidateView();
}

DWORD CAlarmViewer::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool) {
  if (colorName == nullptr) return 0;
  char name[64] = {};
  rtbase::StrAssign(sizeof name - 1, name, nameHigh, colorName);
  // Read from the upper table alone, as the setter writes the same value to both. Without that
  // table, or for an unknown name, the result is 0, which cannot be told from a colour of value 0.
  if (std::strcmp(name, "sheet_color") == 0)
    return UpperFrame != nullptr && UpperFrame->Table != nullptr && UpperFrame->Table->gc != nullptr
               ? UpperFrame->Table->gc->PaperColor
               : 0;
  const vgr::TColor* c = ModelColour(Model, name);
  return c != nullptr ? *c : 0;
}

// --- Life cycle -------------------------------------------------------------------------------

void CAlarmViewer::InitInstrument() {
  // The engine and the rectangle come before BuildPanes, which gives the engine to the trees and
  // takes the sizes of the panes from Rect. The tables are refreshed last, when they have their
  // final place.
  Model.Engine = PCompiler;
  Model.Viewer = this;
  NewRect(view::TRect{0, 0, kDefaultWidth, kDefaultHeight});
  ResetViewState(true);
  BuildPanes();
  const view::TRect r = Rect;
  char err[256] = {};
  PlaceViews(r.x, r.y, r.w, r.h, sizeof err - 1, err);
  if (UpperFrame != nullptr) UpperFrame->Refresh();
  if (LowerFrame != nullptr) LowerFrame->Refresh();
}

// Lists the groups in the model's order, so the selected index is meaningful only as long as the
// list and Model.Groups agree. It must run again after groups are added, removed or moved.
void CAlarmViewer::FillGroupBox() {
  if (GroupBox == nullptr) return;
  GroupBox->DeleteAll();
  for (vlist::CListElem* g = Model.Groups.first; g != nullptr; g = g->next) GroupBox->AddString(vchart::GroupOf(g)->Name);
  GroupBox->ListUpdated();
  GroupBox->SetSelIndex(INT(Model.ActiveGroup));
}

bool CAlarmViewer::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  // 1. The group-change procedure.
  char declared[256] = {};
  // The length is passed as the index of the last character: the signature has 16 characters,
  // sizeof gives 17, and 15 goes in.
  GroupChangedId = GetIdOfName(DWORD(sizeof kGroupChangedSignature - 2), kGroupChangedSignature, true,
                               sizeof declared - 1, declared);
  // 2.
  UpdateToolStates();
  EnableTableMenu();
  // 3.
  delete Pending;
  Pending = new CPendingCommands;
  // 4. Groups, alarm list and time range.
  Model.Engine = PCompiler;
  // The active group is set and the model prepared before the trees and the group box are filled,
  // since both take their content from the model.
  Model.ActiveGroup = 1;
  Model.Prepare();
  // 5. The trees from the model; the active group in the combo box.
  RebuildTrees();
  FillGroupBox();
  // 6. The derived font: the table font in the other slant.
  Model.DerivedFont = Model.Font;
  // The derived font begins as the table font itself, so it stays usable if the font's details
  // cannot be read or the slanted font cannot be made.
  vgr::TFontInfoEx info;
  if (Model.Font != nullptr && vgr::GetFontInfoEx(Model.Font, info)) {
    info.Italic = info.Italic != 0 ? 0 : 1;
    if (vgr::HFONT derived = vgr::GetFontEx(info)) Model.Fonts.Take(Model.DerivedFont, derived);
  }
  // 7. The history request time; the current table's print rows.
  const double now = PCompiler != nullptr && PCompiler->StepJD > 0 ? PCompiler->StepJD : qk_def::GetCurrentJD();
  Model.RequestTime = qk_def::CUTC{now, 0};
  Model.LowerLimit = qk_def::CUTC{now, qk_def::kNoSequence};
  if (UpperFrame != nullptr) UpperFrame->SetPrintRows();
  // 8. The event tools only in the list type.
  const bool list = Model.TableType != vi_aldlg::kTableAggregate;
  // Rise, finish and confirm are separate events in the list type only, so their commands are
  // disabled for the aggregate table.
  for (DWORD c : {kCmdShowRise, kCmdShowFinish, kCmdShowConfirm}) EnableCommand(c, list);
  // 9.
  const bool ok = qk_vinst::CInstrument::Initialize(state, errHigh, errBuf);
  // Copied after the base's Initialize, so that the model sees the flags as that call left them.
  Model.RunState = StateFlags;
  return ok;
}

void CAlarmViewer::Run() {
  Model.Engine = PCompiler;
  Model.Viewer = this;
  // The receiver's window exists before the base runs and before the alarm list is registered;
  // Stop takes these down in the opposite order.
  Receiver.CreatePeerWindow();
  qk_vinst::CInstrument::Run();
  for (CAlarmTableFrame* f : {UpperFrame, LowerFrame}) {
    if (f == nullptr) continue;
    f->BuildMenu();
    f->Refresh();
  }
  EnableTableMenu();
  Model.RegisterAlarmList();
  // Posted, so browsing begins through the normal command path after Run has finished its set-up.
  if ((Model.Content & vi_aldlg::kContentHistory) != 0) PostCommand(this, vcore::evBroadcast, kCmdBrowse);
}

// Drops the waiting commands, notices and history before the model lets go of the alarm list, and
// removes the receiver's window last.
void CAlarmViewer::Stop(bool failure) {
  Model.HistoryState[0] = Model.HistoryState[1] = vi_aldlg::kHistoryIdle;
  delete Pending;
  Pending = nullptr;
  HideConnectionLost();
  HideLoading();
  CloseHistory();
  // Set directly, not through ToggleBrowsing, which would also clear kContentHistory. The content
  // flag thus survives a stop, and the next Run opens the history again.
  Model.Browsing = 0;
  Model.ForgetAlarmList();
  Model.Release();
  qk_vinst::CInstrument::Stop(failure);
  Receiver.DeletePeerWindow();
}

void CAlarmViewer::Finalize(bool failure) {
  qk_vinst::CInstrument::Finalize(failure);
  // Taken after the base call, as in Initialize, to keep the model's copy of the flags current.
  Model.RunState = StateFlags;
}

void CAlarmViewer::Prepare(DWORD reasons) {
  qk_vinst::CInstrument::Prepare(reasons);
  Model.MarkAlarmList();
  StateFlags |= qk_vinst::sfPrepared;
}

// The engine must be set before Build. Giving the tree its own rectangle again makes it lay out
// the newly built content.
void CAlarmViewer::RefreshTree(CElementTreeView* tree) {
  if (tree == nullptr) return;
  tree->Engine = PCompiler;
  tree->Build();
  tree->Refresh();
  tree->NewRect(tree->Rect);
  tree->InvalidateView();
}

void CAlarmViewer::RebuildTrees() {
  RefreshTree(UpperTree);
  RefreshTree(LowerTree);
}

}  // namespace vi_alarmview
