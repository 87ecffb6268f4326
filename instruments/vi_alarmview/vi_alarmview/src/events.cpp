// The alarm viewer's event handling (vi_alarmview/viewer.h): the key
// table, the focus order of its panes, the commands it runs, the pending
// command list, and the deferred command channel with its receiver.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "ipclink/wthread.h"
#include "qk_comp/compiler.h"
#include "vi_alarmview/frame.h"
#include "vi_aldlg/alarmlist.h"
#include "vi_alarmview/viewer.h"
#include "vchart/label.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/printpage.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;

constexpr DWORD kCommandKindA = vcore::evCommand;    // 4096
constexpr DWORD kCommandKindB = vcore::evBroadcast;  // 8192
constexpr DWORD kKeyCharMask = 0xFF;
// Ctrl with a letter arrives as a control character, 64 below the capital letter: 7 + 64 = 71 is
// 'G'.
constexpr DWORD kCtrlOffset = 64;

// A pair is read in both directions, so a command and a message may each occur once only. Neither
// may be 0, which the two lookups return for not found.
struct TDeferred {
  DWORD Command;
  UINT Message;
};

constexpr TDeferred kDeferred[] = {
    {1228, 3049}, {1223, 3050}, {1224, 3052}, {1225, 3053}, {1113, 3056}, {2007, 3057}, {1230, 3058},
    {1145, 3059}, {1144, 3060}, {1143, 3061}, {1231, 3062}, {1232, 3063}, {1193, 3064}, {1219, 3065},
};

// The low byte of Key is the character and is masked off before comparing, so two entries that
// differ only there would be the same key.
struct TKeyCommand {
  DWORD Key;
  DWORD Command;
};

// Keys and their commands (Alt+G and Tab are decided by the state).
constexpr TKeyCommand kKeys[] = {
    {0x26B00, kCmdNextGroup},      {0x26D00, kCmdPreviousGroup},  {0x20D0A, kCmdConfirmElement},
    {0x0D0D, kCmdConfirmEvent},    {0x2100, 1214},                {0x2200, 1215},
    {0x2300, 1213},                {0x2400, 1212},                {0x2600, 1216},
    {0x2800, 1217},                {0x43100, kCmdShowRise},       {0x46100, kCmdShowRise},
    {0x43200, kCmdShowFinish},     {0x46200, kCmdShowFinish},     {0x43300, kCmdShowConfirm},
    {0x46300, kCmdShowConfirm},    {0x44100, kCmdConfirmShown},   {0x44200, kCmdBrowse},
    {0x44300, kCmdConfirmEvent},   {0x44F00, kCmdToolBar},        {0x45300, kCmdSortOrder},
    {0x45400, kCmdTrees},          {0x45600, kCmdTableType},      {0x45800, kCmdNothing},
    {0x47000, kCmdMenu},
};
constexpr DWORD kKeyAltG = 0x44700;
// With the character byte masked off these become 0x0900 and 0x10900, so Tab and Shift+Tab remain
// different.
constexpr DWORD kKeyTab = 0x0909;
constexpr DWORD kKeyShiftTab = 0x10909;

// Null means the normal registration with the waiting thread. The pointer is shared by every
// viewer in the program, not held per viewer.
TAlarmIdleRegistration gRegistration = nullptr;

// Null counts as not focused, so the focus code can ask about panes that have not been created.
bool Focused(const view::CView* v) { return v != nullptr && v->IsSelected(); }

void Trace(const char* what, const CAlarmViewer& viewer, UINT message) {
  char line[160];
  // The name is cut to 63 characters. With the longer prefix of 16, a space and 8 hexadecimal
  // digits that makes at most 88 characters, well inside the buffer, and snprintf would cut
  // anything longer.
  std::snprintf(line, sizeof line, "%s%.63s %X", what, viewer.Name.Text, message);
  dbgcon::WriteStr(line);
  dbgcon::WriteLn();
}

// The result follows the registration function: PostCommand takes 0 as accepted and any other
// value as refused. A replacement set through SetAlarmIdleRegistration has to keep to that.
DWORD RegisterIdle(w32::HANDLE idle, const void* owner, w32::HWND window, UINT message) {
  if (gRegistration != nullptr) return gRegistration(idle, owner, window, message);
  return vwthread::RegisterHandleToWait(nullptr, idle, owner, kAlarmIdleFlags, nullptr, window, message, 0, 0);
}

}  // namespace

// --- Deferred command channel -----------------------------------------------------------------

UINT DeferredMessageOf(DWORD command) {
  for (const TDeferred& d : kDeferred)
    if (d.Command == command) return d.Message;
  return 0;
}

DWORD DeferredCommandOf(UINT message) {
  for (const TDeferred& d : kDeferred)
    if (d.Message == message) return d.Command;
  return 0;
}

// Returns the earlier function so that a caller can put it back. Passing null returns to the
// normal registration.
TAlarmIdleRegistration SetAlarmIdleRegistration(TAlarmIdleRegistration registration) {
  TAlarmIdleRegistration previous = gRegistration;
  gRegistration = registration;
  return previous;
}

// A command in the table is put off: 1228 is registered as message 3049, and the receiver turns
// 3049 back into 1228. Only the command survives that way, since the receiver sends it to its
// owner with kCommandKindA, whatever target and kind were given here. Other commands are sent at
// once with both unchanged.
void CAlarmViewer::PostCommand(view::CEventHandler* target, DWORD kind, DWORD command) {
  const UINT message = DeferredMessageOf(command);
  // Without a window there is nothing to receive the message, and without a message number the
  // receiver could not find the command again. Either way the command is sent directly.
  if (Receiver.GetHWnd() == nullptr || message == 0) {
    view::CEventHandler::Send(target, kind, command);
    return;
  }
  Trace("#>> Send: ", *this, message);
  // A registration refused would never post the message: the command runs now.
  if (RegisterIdle(view::IdleEvent, this, Receiver.GetHWnd(), message) != 0)
    view::CEventHandler::Send(target, kind, command);
}

qk::BOOL CViewerMessageReceiver::ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  CAlarmViewer* viewer = Owner;
  // The message may arrive long after it was registered. If the viewer has gone from the receiver
  // or is no longer running, the command is dropped.
  if (viewer == nullptr || viewer->Model.Running == 0) return 0;
  const DWORD command = DeferredCommandOf(msg);
  if (command == 0) return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  Trace("#>> ReceiveMsg: ", *viewer, msg);
  // Read before the command runs, because a print copy can be closed as a result of it. For a
  // print copy the viewer is therefore not touched after Send, not even to leave the instrument
  // time.
  const bool printCopy = viewer->IsPrintCopy();
  const qk::LONGLONG stamp = viewer->EnterInstrumentTime(1);
  view::CEventHandler::Send(viewer, kCommandKindA, command);
  if (!printCopy) viewer->LeaveInstrumentTime(1, stamp);
  return 1;
}

// --- Pending command list ---------------------------------------------------------------------

void DisposeSettingsModel(CAlarmViewerModel* model) {
  if (model == nullptr) return;
  model->Clear();
  model->Done();
  delete model;
}

// The pointer leads into the list itself, so it is good only until entries are added or removed.
TPendingCommand* CPendingCommands::FindKind(DWORD kind) {
  for (TPendingCommand& e : entries_)
    if (e.Kind == kind) return &e;
  return nullptr;
}

// Three rules apply. A group choice replaces an earlier one and goes to the front, kinds between
// pkTableType and pkSortOrder are held once, and the rest is appended in order. With group 2 and
// an added element waiting, choosing group 3 leaves group 3 first and the element after it.
void CPendingCommands::Queue(DWORD kind, DWORD value) {
  if (kind == pkGroup) {
    std::erase_if(entries_, [](const TPendingCommand& e) { return e.Kind == pkGroup; });
    TPendingCommand e;
    e.Kind = kind;
    e.Value = value;
    entries_.push_front(std::move(e));
    return;
  }
  // Relies on the numeric order of the kinds, so a kind placed between these two also becomes
  // single. A repeated request overwrites the value in place and keeps the first one's position.
  if (kind >= pkTableType && kind <= pkSortOrder) {
    if (TPendingCommand* queued = FindKind(kind)) {
      queued->Value = value;
      return;
    }
  }
  TPendingCommand e;
  e.Kind = kind;
  e.Value = value;
  entries_.push_back(std::move(e));
}

void CPendingCommands::QueueName(DWORD kind, const char* name) {
  TPendingCommand e;
  e.Kind = kind;
  // The name is copied and cut to 255 characters, because the sender's text may be gone when the
  // entry runs. A null name becomes an empty one.
  e.Name.assign(name != nullptr ? name : "", 0, name != nullptr ? std::min<std::size_t>(std::strlen(name), 255) : 0);
  entries_.push_back(std::move(e));
}

// Takes over the settings model; the caller must not dispose of it. At most one settings entry
// waits, the latest, in the place of the first.
void CPendingCommands::QueueSettings(CAlarmViewerModel* settings) {
  if (TPendingCommand* queued = FindKind(pkSettings)) {
    // The earlier copy is replaced (its deleter disposes of it).
    queued->Settings.reset(settings);
    return;
  }
  TPendingCommand e;
  e.Kind = pkSettings;
  // The deleter travels with the pointer, so an entry that is dropped without being run still
  // disposes of its model.
  e.Settings = {settings, DisposeSettingsModel};
  entries_.push_back(std::move(e));
}

// The list must not be empty, which RunPendingCommands checks first. The entry is out of the list
// before it runs, so a command that queues something new cannot disturb it.
TPendingCommand CPendingCommands::Take() {
  TPendingCommand e = std::move(entries_.front());
  entries_.pop_front();
  return e;
}

bool CAlarmViewer::CanRunNow() const {
  // Without browsing no history read is in the way. While browsing, the read must have delivered
  // and no other may be under way.
  return !Browsing() || ((ReadState & kReadStateRead) != 0 && (ReadState & kReadStateBusy) == 0);
}

// Also asks that no operation is marked in HistoryState. The commands test this first and
// otherwise put themselves in the pending list.
bool CAlarmViewer::RunsNow() const { return Model.HistoryState[0] == kHistoryIdle && CanRunNow(); }

void CAlarmViewer::RunPendingCommands() {
  if (Pending == nullptr) return;
  // Remembers whether the viewer was already busy, so that an outer operation is still marked
  // after this run. Bit 30 marks the run itself, is not remembered, and is always off at the end.
  const DWORD kept = Model.State & (kStateBusy | (1u << 31));
  Model.State |= (1u << 30) | kStateBusy;
  // Pending is tested again each round, since the command just run may have changed it. Entries
  // queued by a command during the run are taken in the same loop.
  while (Pending != nullptr && !Pending->Empty()) {
    TPendingCommand e = Pending->Take();
    RunPendingEntry(e);
  }
  Model.State &= ~(kStateBusy | (1u << 31) | (1u << 30));
  Model.State |= kept;
}

void CAlarmViewer::RunPendingEntry(TPendingCommand& e) {
  switch (e.Kind) {
    case pkGroup: SetActiveGroup(e.Value); break;
    case pkRemoveElement: ChangeGroupElement(kCmdRemoveFromGroup, e.Name.c_str()); break;
    case pkAddElement: ChangeGroupElement(kCmdAddToGroup, e.Name.c_str()); break;
    case pkTableType: ToggleTableType(); break;
    case pkSortOrder: ToggleSortOrder(); break;
    case pkBrowse: ToggleBrowsing(); break;
    // release hands the model to ApplyModel, so the entry's deleter no longer touches it. The
    // toggle kinds above ignore the entry's value.
    case pkSettings: ApplyModel(e.Settings.release()); break;
    default: break;
  }
}

// --- Operations of the commands ---------------------------------------------------------------

void CAlarmViewer::ApplyTableType() {
  if (UpperFrame == nullptr || UpperFrame->Table == nullptr) return;
  const bool browsing = Browsing();
  // The history is closed before the tables are converted and opened again after, so that it is
  // never read in one layout and shown in the other.
  if (browsing) CloseHistory();
  UpdateTableTypeTool();
  const bool list = Model.TableType != kTableAggregate;
  // Rise, finish and confirm are offered as separate filters only while the table is a list. Any
  // type other than aggregate counts as a list here.
  for (DWORD c : {kCmdShowRise, kCmdShowFinish, kCmdShowConfirm}) EnableCommand(c, list);
  UpperFrame->Table->ConvertTableType(Model.TableType);
  if (LowerFrame != nullptr && LowerFrame->Table != nullptr) {
    // The lower table gives up its rows and gets its view set up again, while the upper one is
    // converted with its contents.
    LowerFrame->Table->Release();
    LowerFrame->ChangeDataView();
  }
  if (browsing) OpenHistory();
  UpperFrame->Refresh();
  if (LowerFrame != nullptr) LowerFrame->Refresh();
  UpperFrame->Table->ShowNewest();
  UpperFrame->Table->InvalidateView();
}

void CAlarmViewer::ToggleTableType() {
  // With a command marked here RunsNow answers false, so anything arriving during the change is
  // queued and does not run in the middle of it.
  Model.HistoryState[0] = kCmdTableType;
  Model.TableType = Model.TableType == kTableAggregate ? kTableList : kTableAggregate;
  ApplyTableType();
  Model.HistoryState[0] = kHistoryIdle;
}

void CAlarmViewer::ToggleSortOrder() {
  if (UpperFrame == nullptr || UpperFrame->Table == nullptr) return;
  const bool browsing = Browsing();
  // The order in the model decides how the history is read, so the old history is closed before
  // the switch and opened only after the new order is set.
  if (browsing) CloseHistory();
  Model.SortOrder = Model.SortOrder == kSortDescending ? kSortAscending : kSortDescending;
  UpdateSortOrderTool();
  // The current table is turned round in place and needs no new read. The newest row is then at
  // the other end, hence ShowNewest.
  UpperFrame->Table->Reverse();
  UpperFrame->Table->ShowNewest();
  UpperFrame->Table->InvalidateView();
  if (browsing) OpenHistory();
}

void CAlarmViewer::ToggleShownEvent(DWORD bits, DWORD command) {
  Model.ShowEvents ^= bits;
  if (ToolBar != nullptr) {
    // Bits may hold two flags, as for confirmations, and the button is checked if at least one of
    // them is on.
    if ((Model.ShowEvents & bits) != 0)
      ToolBar->Check(command);
    else
      ToolBar->Uncheck(command);
  }
  if (UpperFrame != nullptr && UpperFrame->Table != nullptr) {
    CAlarmSheet* t = UpperFrame->Table;
    // Another filter changes which rows are there, so the old window start has no meaning. The
    // selection is restored after the window is back at the top.
    t->SetWindowStart(0);
    t->RestoreSelection();
    t->InvalidateView();
  }
}

void CAlarmViewer::ToggleTrees() {
  if (MainSplitter == nullptr) return;
  TreesShown = TreesShown != 0 ? 0 : 1;
  if (ToolBar != nullptr) {
    if (TreesShown != 0)
      ToolBar->Check(kCmdTrees);
    else
      ToolBar->Uncheck(kCmdTrees);
  }
  const DWORD t = Model.ToolContent;
  // A tree appears only if trees are switched on, its editing tool is permitted and it exists. The
  // upper tree depends on kToolEditAlarmList and the lower one on kToolEditGroups, so one may show
  // without the other.
  if (UpperSplitter != nullptr)
    UpperSplitter->SetShown(TreesShown != 0 && (t & kToolEditAlarmList) != 0 && UpperTree != nullptr, true);
  if (LowerSplitter != nullptr)
    LowerSplitter->SetShown(TreesShown != 0 && (t & kToolEditGroups) != 0 && LowerTree != nullptr, true);
  MainSplitter->InvalidateView();
  if (UpperFrame != nullptr) UpperFrame->Refresh();
  if (LowerFrame != nullptr) LowerFrame->Refresh();
}

void CAlarmViewer::ToggleToolBar() {
  // The bar's existence is the only state: hiding it removes it. A newly built one knows nothing
  // of the viewer, so its buttons are set afterwards.
  if (ToolBar != nullptr) {
    RemoveToolBar();
  } else {
    BuildToolBar();
    UpdateToolStates();
  }
  InvalidateView();
}

void CAlarmViewer::ChangeGroupElement(DWORD kind, const char* name) {
  // Groups are counted from 1 and 0 means none active: with three groups 1 to 3 pass. A queued
  // change may run after the groups have changed, so the number is checked at this point.
  if (name == nullptr || Model.ActiveGroup == 0 || Model.ActiveGroup > Model.Groups.count) return;
  // The registration covers the elements as they are now, so it is withdrawn before the change and
  // made again after it. In the other order elements just added or removed would be left
  // unmatched.
  Model.ForgetAlarmList();
  Model.HistoryState[0] = kind;
  // Group entries of an element name have array index 0, as the section
  // and the trees give them.
  if (kind == kCmdAddToGroup)
    Model.Groups.AddItem(Model.ActiveGroup, name, 0);
  else
    Model.Groups.RemoveItem(Model.ActiveGroup, name, 0);
  Model.RegisterAlarmList();
  Model.HistoryState[0] = kHistoryIdle;
  if (Browsing()) {
    CloseHistory();
    OpenHistory();
  }
}

bool CAlarmViewer::LoadAndApplySettings() {
  // The file is read into a copy, so a load that fails leaves the viewer's own model as it was.
  CAlarmViewerModel* copy = Model.Clone();
  if (copy == nullptr) return false;
  if (!LoadSettings(*copy)) {
    DisposeSettingsModel(copy);
    return false;
  }
  // From here on the copy has one owner: ApplyModel, the pending list, or this function, which
  // disposes of it when there is no list to wait in.
  if (RunsNow())
    ApplyModel(copy);
  else if (Pending != nullptr)
    Pending->QueueSettings(copy);
  else
    DisposeSettingsModel(copy);
  return true;
}

void CAlarmViewer::EditListsInDialog(DWORD kind) {
  CAlarmViewerModel* copy = Model.Clone();
  // The copy registers and forgets nothing of the viewer's, and what the
  // dialog checks stays in the copy until OK.
  copy->Viewer = nullptr;
  copy->Engine = PCompiler;
  // Each copied item would otherwise carry the receiver number of the viewer's own registration.
  for (CAlarmListItem* i = copy->AlarmList.First(); i != nullptr; i = CAlarmItemList::Next(i))
    i->ReceiverId = kNoAlarmReceiver;
  if (DoAlarmListDialog(kind, DialogOwner(), DialogAnchor(), *copy, PCompiler)) {
    const DWORD group = copy->ActiveGroup;
    const DWORD before = Model.ActiveGroup;
    // Taken from the copy and checked against the copy's groups, as these are the ones that will
    // replace the model's.
    const bool groupChanges = group >= 1 && group <= copy->Groups.count && group != before;
    // The history follows the lists (a new group reads it in SetActiveGroup).
    const bool reread = Browsing() && PendingOperation == poNone && !groupChanges;
    if (reread) CloseHistory();
    // The old elements are withdrawn while the model still holds them, then the lists are
    // replaced, bound to the compiler and registered. This order has to be kept.
    Model.ForgetAlarmList();
    copy->CopyListsTo(Model);
    BindAlarmList(Model.AlarmList, PCompiler);
    Model.RegisterAlarmList();
    // The lists are new, so the former group is selected in them first. A change of group then
    // goes through SetActiveGroup like any other, at once or from the queue.
    Model.SelectGroupByNumber(before);
    RebuildTrees();
    if (reread) OpenHistory();
    if (groupChanges) {
      if (RunsNow())
        SetActiveGroup(group);
      else if (Pending != nullptr)
        Pending->Queue(pkGroup, group);
    }
  }
  // Reached after OK and after Cancel alike. The lists were copied out, so the model no longer
  // needs the copy.
  DisposeSettingsModel(copy);
}

view::TRect CAlarmViewer::DialogAnchor() {
  // The viewer's own origin, converted to absolute coordinates, together with its size.
  INT x = 0, y = 0;
  ConvertToAbs(x, y);
  return view::TRect{x, y, Rect.w, Rect.h};
}

// Gives null when the root is not a CNodeView.
view::CNodeView* CAlarmViewer::DialogOwner() { return dynamic_cast<view::CNodeView*>(GetRoot()); }

// --- Navigation -------------------------------------------------------------------------------

void CAlarmViewer::Navigate(DWORD command) {
  const bool descending = Model.SortOrder == kSortDescending;
  const bool rows = command == kCmdNavRowUp || command == kCmdNavRowDown;
  // The row keys need the focus in the history itself. The other keys go to the history unless the
  // current table has the focus, so they also work from a tree or the combo box.
  const bool history = Browsing() && LowerFrame != nullptr && LowerFrame->Table != nullptr &&
                       (rows ? Focused(LowerFrame) : !Focused(UpperFrame));
  if (history) {
    switch (command) {
      // In descending order the newest row is on top, so the top of the table is the end in time.
      // The same exchange runs through the cases below.
      case kCmdNavFirst: descending ? GoLast() : GoFirst(); break;
      case kCmdNavLast: descending ? GoFirst() : GoLast(); break;
      // The page keys first page through the rows the table holds; at its
      // edge they read half a page.
      case kCmdNavPageUp: {
        CAlarmSheet* t = LowerFrame->Table;
        const INT f = t->WindowStart(), r = t->PageRows();
        // With 20 rows a page, a window at 35 moves to 15, and a window at 15 reads further and
        // does not stop at 0.
        if (f < r) {
          descending ? PageDown() : PageUp();
        } else {
          t->SetWindowStart(f - r);
          t->InvalidateView();
        }
        break;
      }
      case kCmdNavPageDown: {
        CAlarmSheet* t = LowerFrame->Table;
        const INT f = t->WindowStart(), r = t->PageRows(), n = t->Count;
        // Stays at -1 when a step is read, so that the window is not moved as well.
        INT to = -1;
        if (descending) {
          // With 100 rows and 20 a page, a window at 60 moves to 80, as a full page is left below
          // it. At 61 only 39 rows remain and a step is read.
          if (n - f >= 2 * r) to = f + r;
          else PageUp();
        } else if (n - r < f + r) {
          qk_def::CUTC last;
          t->GetLastTime(last);
          // Near the end, with 100 rows, 20 a page and the window at 70, it goes to 80 if the last
          // row lies before the end of the range. If the window is there already, or the last row
          // is not earlier than that end, a step is read.
          if (last.Less(Model.RangeEnd) && f < n - r) to = n - r;
          else PageDown();
        } else {
          to = f + r;
        }
        if (to >= 0) {
          t->SetWindowStart(to);
          t->InvalidateView();
        }
        break;
      }
      // The cursor moves inside the window; at its edge the window moves
      // a row, and at the table's edge a step is read.
      case kCmdNavRowUp: {
        CAlarmSheet* t = LowerFrame->Table;
        // A reference, so the changes below move the frame's own cursor. Cursor rows count from 1,
        // window starts from 0.
        INT& row = LowerFrame->CursorRow;
        if (row > 1) {
          --row;
        } else if (t->WindowStart() > 0) {
          t->SetWindowStart(t->WindowStart() - 1);
          t->InvalidateView();
        } else {
          descending ? RowDown() : RowUp();
        }
        break;
      }
      case kCmdNavRowDown: {
        CAlarmSheet* t = LowerFrame->Table;
        INT& row = LowerFrame->CursorRow;
        const INT first = t->WindowStart();
        if (row < t->PageRows()) {
          // In a table shorter than the page the cursor stops at the last row: with 15 rows and
          // the window at 0, row 15 stays and nothing is read.
          if (row + first < t->Count) ++row;
        } else if (first + t->PageRows() < t->Count) {
          t->SetWindowStart(first + 1);
          t->InvalidateView();
        } else {
          descending ? RowUp() : RowDown();
        }
        break;
      }
      default: break;
    }
    // Common to every key above, after the window, the cursor or the read has been dealt with.
    LowerFrame->UpdateCursor();
    return;
  }
  // The current table: the cursor moves inside the window.
  CAlarmSheet* t = UpperFrame != nullptr ? UpperFrame->Table : nullptr;
  if (t == nullptr) return;
  const INT row = t->SelectedWindowRow;
  // The last window may be only partly filled: 50 rows, a window from 40 and 20 rows a page leave
  // 10 to choose from.
  const INT shown = std::min(t->PageRows(), t->Count - t->WindowStart());
  INT to = row;
  // Here the page keys do not scroll, they go to the first or last row shown. Row 0 means nothing
  // is selected, and then no key selects anything.
  if (command == kCmdNavFirst || command == kCmdNavPageUp) to = row > 0 ? 1 : 0;
  if (command == kCmdNavLast || command == kCmdNavPageDown) to = row > 0 ? shown : 0;
  if (command == kCmdNavRowUp && Focused(UpperFrame) && row > 1) to = row - 1;
  if (command == kCmdNavRowDown && Focused(UpperFrame) && row > 0 && row < shown) to = row + 1;
  if (to != row && to > 0) t->SelRowNumber(DWORD(to));
}

// --- Focus ------------------------------------------------------------------------------------

void CAlarmViewer::FocusPane(view::CView* pane) {
  view::CView* panes[] = {GroupBox, UpperTree, UpperFrame, LowerTree, LowerFrame};
  // The other panes lose the selection before the new one gets it, so two are not selected at
  // once. A null pane just clears the others.
  for (view::CView* p : panes)
    if (p != nullptr && p != pane) p->SetSelect(false);
  if (pane != nullptr) {
    pane->SetSelect(true);
    pane->InvalidateView();
  }
}

// Forwards the circle is combo box, upper tree, upper frame, lower tree, lower frame. Trees are
// skipped when hidden, the lower panes when not browsing. The result is a command and not a pane,
// and 0 means no pane has the focus.
DWORD CAlarmViewer::FocusCommand(bool backwards) {
  const bool trees = TreesShown != 0;
  const bool bar = (Model.Content & kContentToolBar) != 0;
  if (!backwards) {
    if (Focused(GroupBox)) return trees ? kCmdFocusUpperTree : kCmdFocusUpperFrame;
    if (Focused(UpperTree)) return kCmdFocusUpperFrame;
    if (Focused(UpperFrame)) {
      if (Browsing()) return trees ? kCmdFocusLowerTree : kCmdFocusLowerFrame;
      // Without browsing and without trees this names the upper frame itself, so the key is used
      // up and the focus stays.
      return trees ? kCmdFocusUpperTree : kCmdFocusUpperFrame;
    }
    if (Focused(LowerTree)) return kCmdFocusLowerFrame;
    if (Focused(LowerFrame)) return bar ? kCmdFocusCombo : (trees ? kCmdFocusUpperTree : kCmdFocusUpperFrame);
    return 0;
  }
  if (Focused(GroupBox)) return Browsing() ? kCmdFocusLowerFrame : kCmdFocusUpperFrame;
  if (Focused(LowerFrame)) return trees ? kCmdFocusLowerTree : kCmdFocusUpperFrame;
  // Back from the upper panes: the combo box of the tool bar while
  // browsing, else the history while browsing, else the current table.
  const DWORD above = Browsing() ? (bar ? kCmdFocusCombo : kCmdFocusLowerFrame) : kCmdFocusUpperFrame;
  if (Focused(UpperFrame)) return trees ? kCmdFocusUpperTree : above;
  if (Focused(LowerTree)) return kCmdFocusUpperFrame;
  if (Focused(UpperTree)) return above;
  return 0;
}

bool CAlarmViewer::TranslateKey(vcore::TEvent& event) {
  if ((event.Kind & (vcore::evKeyDown | 0x4)) == 0 || (event.Kind & vcore::evAnyCommand) != 0) return false;
  const DWORD key = event.Code;
  DWORD command = 0;
  // Ctrl pressed together with Alt is left to the table below, so such combinations are not taken
  // for the Ctrl letters.
  if ((key & vcore::kcCtrl) != 0 && (key & vcore::kcAlt) == 0) {
    const char c = char(std::toupper(int((key & kKeyCharMask) + kCtrlOffset)));
    if (c == 'G')
      command = kCmdFocusGroupBox;
    else if (c == 'S')
      command = kCmdFocusUpperFrame;
    else if (c == 'T')
      command = kCmdFocusUpperTree;
  }
  if (command == 0) {
    // The table's keys by their virtual key and modifiers: the character
    // a key brings with Alt differs between keyboards.
    const DWORD plain = key & ~kKeyCharMask;
    if (plain == (kKeyAltG & ~kKeyCharMask)) {
      command = (Model.ToolContent & kToolEditGroups) != 0 ? kCmdEditGroups : kCmdChooseGroup;
    } else if (plain == (kKeyTab & ~kKeyCharMask) || plain == (kKeyShiftTab & ~kKeyCharMask)) {
      command = FocusCommand(plain == (kKeyShiftTab & ~kKeyCharMask));
      // With no pane focused Tab is not consumed, and the event goes on unchanged.
      if (command == 0) return false;
    } else {
      // The loop does not stop at a match, so with two equal keys the later entry would win.
      for (const TKeyCommand& k : kKeys)
        if ((k.Key & ~kKeyCharMask) == plain) command = k.Command;
    }
  }
  if (command == 0) return false;
  // The event is rewritten in place, so the rest of ReceiveEvent handles it like a command sent
  // from elsewhere.
  event.Kind = kCommandKindB;
  event.Code = command;
  return true;
}

// --- Events and commands ----------------------------------------------------------------------

void CAlarmViewer::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // The timer makes the connection notice blink but is not used up: it still reaches the base
  // class.
  if (event->Kind == vcore::evTimer && LostNotice != nullptr) LostNotice->Toggle();
  TranslateKey(*event);
  // A command that RunCommand does not know goes on to the base class, and a translated key does
  // so as a command, no longer as a key.
  if ((event->Kind == kCommandKindA || event->Kind == kCommandKindB) && RunCommand(event->Code, event)) {
    StopEvent(event);
    return;
  }
  qk_vinst::CInstrument::ReceiveEvent(event);
}

// True means the command is dealt with, and that includes one that is not allowed: it is
// swallowed, so the base class does not see it. Only an unknown command, or a combo message that
// is not this viewer's, gives false.
bool CAlarmViewer::RunCommand(DWORD command, vcore::TEvent* event) {
  const DWORD t = Model.ToolContent;
  auto allowed = [&](DWORD bit) { return (bit == 0 || (t & bit) != 0) && AccessAllowed(); };
  // The history and print commands are tried first, so a number they accept never reaches the
  // switch below.
  if (RunHistoryCommand(command)) return true;
  if (RunPrintCommand(command, event != nullptr ? event->Kind : vcore::evBroadcast)) return true;
  switch (command) {
    case kCmdComboChanged:
    case kCmdComboChosen: {
      // Other combo boxes may send the same commands, so the sender has to be this viewer's own
      // box.
      if (event == nullptr || GroupBox == nullptr || event->Data != GroupBox) return false;
      const DWORD group = DWORD(GroupBox->GetSelIndex());
      // The pattern repeated below: run now if the history allows it, else queue it. Without a
      // pending list the command is dropped.
      if (RunsNow())
        SetActiveGroup(group);
      else if (Pending != nullptr)
        Pending->Queue(pkGroup, group);
      return true;
    }
    case kCmdReadFailed:
      // A read that failed ends: the history idle, the notice of the
      // reading gone, the queued commands run. The connection-lost
      // notice stays until a later success.
      Model.HistoryState[0] = kHistoryIdle;
      PendingOperation = poNone;
      AwaitedKind = akNone;
      ReadState &= ~kReadStateBusy;
      HideLoading();
      vgr::SetStockMouse(vgr::smArrow);
      // A print copy that met the error is closed by its owner.
      if (IsPrintCopy()) SendToOwner(kCmdClosePrintCopy);
      // Comes last, since the queued commands need the history marked idle and the read no longer
      // busy.
      RunPendingCommands();
      return true;
    case kCmdRunPending: RunPendingCommands(); return true;
    case kCmdNextGroup:
    case kCmdPreviousGroup: {
      if (!allowed(kToolChangeGroup)) return true;
      const DWORD active = Model.ActiveGroup;
      DWORD group = 0;
      // There is no wrapping round: with three groups, next from 3 and previous from 1 leave group
      // at 0 and nothing happens.
      if (command == kCmdNextGroup && active < Model.Groups.count) group = active + 1;
      if (command == kCmdPreviousGroup && active > 1) group = active - 1;
      if (group == 0) return true;
      if (RunsNow())
        SetActiveGroup(group);
      else if (Pending != nullptr)
        Pending->Queue(pkGroup, group);
      return true;
    }
    case kCmdMenu: {
      if (!AccessAllowed()) return true;
      const DWORD chosen = ShowMenu();
      // The choice is posted and not run here, so that the commands in the deferred table start
      // after the menu is finished. 0 means nothing was chosen.
      if (chosen != 0) PostCommand(this, kCommandKindB, chosen);
      return true;
    }
    case kCmdShowFinish:
    case kCmdShowRise:
    case kCmdShowConfirm:
      if (!allowed(kToolShowEvents)) return true;
      ToggleShownEvent(command == kCmdShowFinish ? kShowFinish
                       : command == kCmdShowRise ? kShowRise
                                                 : kShowConfirm | kShowConfirmGroup,
                       command);
      return true;
    case kCmdConfirmEvent:
    case kCmdConfirmElement:
      if (!allowed(kToolConfirm)) return true;
      if (event != nullptr) {
        // The frame with the focus confirms its own row. The history's frame is taken only while
        // browsing, otherwise the current table's.
        CAlarmTableFrame* to = Browsing() && Focused(LowerFrame) ? LowerFrame : UpperFrame;
        if (to != nullptr) to->ReceiveEvent(event);
      }
      return true;
    case kCmdConfirmGroup:
    case kCmdConfirmShown:
      // The confirmations go out, and the history shown is read again.
      if (!allowed(kToolConfirm)) return true;
      if (command == kCmdConfirmGroup) Model.ConfirmGroup(Model.ActiveGroup);
      else Model.ConfirmAlarmList();
      RestartHistory();
      return true;
    case kCmdTrees:
      if (allowed(kToolEditGroups)) ToggleTrees();
      return true;
    case kCmdToolBar:
      if (AccessAllowed()) ToggleToolBar();
      return true;
    case kCmdTableType:
      if (!allowed(kToolTableType)) return true;
      if (RunsNow())
        ToggleTableType();
      else if (Pending != nullptr)
        Pending->Queue(pkTableType, 0);
      return true;
    case kCmdSortOrder:
      if (!allowed(kToolSortOrder)) return true;
      if (RunsNow())
        ToggleSortOrder();
      else if (Pending != nullptr)
        Pending->Queue(pkSortOrder, 0);
      return true;
    case kCmdAddToGroup:
    case kCmdRemoveFromGroup: {
      const char* name = event != nullptr ? static_cast<const char*>(event->Data) : nullptr;
      if (name == nullptr) return true;
      // The name belongs to the event. Used at once it is still there, and for later use QueueName
      // keeps a copy.
      if (RunsNow())
        ChangeGroupElement(command, name);
      else if (Pending != nullptr)
        Pending->QueueName(command == kCmdAddToGroup ? pkAddElement : pkRemoveElement, name);
      return true;
    }
    case kCmdFocusUpperTree:
      if ((t & kToolEditAlarmList) != 0 && UpperTree != nullptr && AccessAllowed()) FocusPane(UpperTree);
      return true;
    case kCmdFocusLowerTree:
      if ((t & kToolEditGroups) != 0 && LowerTree != nullptr && AccessAllowed()) FocusPane(LowerTree);
      return true;
    case kCmdFocusUpperFrame:
      if (UpperFrame != nullptr && AccessAllowed()) FocusPane(UpperFrame);
      return true;
    case kCmdFocusLowerFrame:
      if (LowerFrame != nullptr && AccessAllowed()) FocusPane(LowerFrame);
      return true;
    case kCmdFocusCombo:
      if (GroupBox != nullptr && AccessAllowed()) FocusPane(GroupBox);
      return true;
    case kCmdFrameSelected:
      // A frame took the focus: the other panes lose it.
      if (Focused(UpperFrame)) {
        for (view::CView* p : {static_cast<view::CView*>(LowerTree), static_cast<view::CView*>(UpperTree), static_cast<view::CView*>(LowerFrame)})
          if (p != nullptr) p->SetSelect(false);
      } else if (Focused(LowerFrame)) {
        for (view::CView* p : {static_cast<view::CView*>(UpperTree), static_cast<view::CView*>(LowerTree), static_cast<view::CView*>(UpperFrame)})
          if (p != nullptr) p->SetSelect(false);
      }
      return true;
    case kCmdBrowse:
      if (!allowed(kToolBrowse)) return true;
      if (RunsNow())
        ToggleBrowsing();
      else if (Pending != nullptr)
        Pending->Queue(pkBrowse, 0);
      return true;
    case kCmdNavFirst:
    case kCmdNavLast:
    case kCmdNavPageUp:
    case kCmdNavPageDown:
    case kCmdNavRowUp:
    case kCmdNavRowDown: Navigate(command); return true;
    // Uses up the key assigned to it, so that the key does not reach the base class.
    case kCmdNothing: return true;
    case kCmdChooseGroup: {
      if (!allowed(kToolChangeGroup)) return true;
      DWORD number = Model.ActiveGroup;
      // number goes in as the active group and comes back as the choice. A cancelled dialog ends
      // here and changes nothing.
      if (!vi_dlg::ExecGroupChangeDialog(DialogOwner(), number, DialogAnchor(), &Model.Groups)) return true;
      if (RunsNow())
        SetActiveGroup(number);
      else if (Pending != nullptr)
        Pending->Queue(pkGroup, number);
      return true;
    }
    case kCmdEditGroups:
    case kCmdEditAlarmList: {
      if (!allowed(command == kCmdEditGroups ? kToolEditGroups : kToolEditAlarmList)) return true;
      EditListsInDialog(command == kCmdEditGroups ? kTreeGroups : kTreeAlarmList);
      return true;
    }
    case kCmdPrintPage: {
      if (!allowed(kToolEditPrintPage)) return true;
      // The dialog works on a copy, and the model takes it over only when the dialog is accepted.
      vi_dlg::CPrintSetup setup = Model.PrintSetup;
      if (vi_dlg::ExecPrintPageDialog(DialogOwner(), true, DialogAnchor(), setup, Model.Fonts))
        Model.PrintSetup = setup;
      return true;
    }
    case kCmdAddAlarmElement: {
      // The data holds two texts one behind the other. For a name of 4 characters the second
      // starts at offset 5, so the sender must supply both terminators.
      const auto* names = event != nullptr ? static_cast<const char*>(event->Data) : nullptr;
      if (names == nullptr) return true;
      // The element's name, then its second text after the terminator.
      Model.AddAlarmElement(names, names + std::strlen(names) + 1);
      if (Browsing() && LowerTree != nullptr) RefreshTree(LowerTree);
      return true;
    }
    case kCmdRemoveAlarmElement: {
      const auto* name = event != nullptr ? static_cast<const char*>(event->Data) : nullptr;
      if (name == nullptr) return true;
      // The history drops the element directly only if the model removed it, the viewer is
      // browsing and no operation is pending. Otherwise, while browsing, just the lower tree is
      // brought up to date.
      if (Model.RemoveAlarmElement(name) && Browsing() && PendingOperation == poNone)
        ForgetElement(name);
      else if (Browsing() && LowerTree != nullptr) RefreshTree(LowerTree);
      return true;
    }
    case kCmdSaveSettings: SaveSettings(); return true;
    case kCmdLoadSettings:
      if (AccessAllowed()) LoadAndApplySettings();
      return true;
    default: return false;
  }
}

}  // namespace vi_alarmview
