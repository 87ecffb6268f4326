// The alarm viewer's print copy (vi_alarmview/viewer.h): a hidden copy of
// the viewer over a merger of its own reads the range to print (the whole
// history, its last interval, or the newest 100 events) and prints it
// through its history table; its owner disposes of it when the print has
// ended or failed. With the user's interval type the range is asked in
// the time interval dialog over the printing viewer; cancelled, the copy
// closes without printing.
#include <algorithm>

#include "vchtool/chtool.h"
#include "qk_comp/compiler.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_dlg/datetime.h"
#include "vi_dlg/print.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;

constexpr INT kPrintRows = 100;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr DWORD kIconColumnBit = 1u << 0;
// The print setup's interval types besides the default (the whole range).
constexpr DWORD kIntervalFixed = 1;
constexpr DWORD kIntervalUser = 2;

}  // namespace

void CAlarmViewer::StartPrintCopy() {
  if (PrintCopy != nullptr || GetRoot() == nullptr) return;
  // 1. The copy with this viewer's settings and lists.
  auto* copy = new CAlarmViewer;
  copy->PCompiler = PCompiler;
  copy->Name = Name;
  copy->NewRect(view::TRect{0, 0, kDefaultWidth, kDefaultHeight});
  Model.CopySettingsTo(copy->Model);
  Model.CopyListsTo(copy->Model);
  copy->Model.Engine = PCompiler;
  copy->Model.Viewer = this;
  copy->PrintOwner = this;
  // 5 (first half). Without the icon column.
  copy->Model.ListContent &= ~kIconColumnBit;
  copy->Model.AggregateContent &= ~kIconColumnBit;
  copy->Model.BuildLayouts();
  // 2.
  copy->BuildPanes();
  copy->Model.State = (copy->Model.State | kStatePrintCopy) & ~kStateBusy;
  Model.State &= ~kStatePrintOrientation;
  copy->Model.Browsing = 1;
  if (copy->UpperSplitter != nullptr) copy->UpperSplitter->SetShown(false, true);
  if (copy->LowerSplitter != nullptr) copy->LowerSplitter->SetShown(false, true);
  // 3. Its merger.
  copy->Merger = MakeMerger();
  copy->Merger->Init(copy, Model.TableType == kTableAggregate ? qk_data::hvkAlarmEvents2 : qk_data::hvkAlarmEvents);
  if (Browsing())
    copy->Model.RegisterGroupElements(copy->Merger, false);
  else
    copy->Model.RegisterAlarmListWith(copy->Merger, false);
  copy->ReadHandle = copy->Merger->Lock();
  // 4. Off the visible area, at this viewer's size.
  const view::TRect r = Rect;
  copy->NewRect(view::TRect{-r.w, -r.h, r.w, r.h});
  copy->LayoutPlaced = 1;
  copy->StateFlags |= qk_vinst::sfReady | qk_vinst::sfRunning;
  if (CAlarmTableFrame* f = copy->LowerFrame; f != nullptr && f->Table != nullptr) {
    f->Table->TableFlags |= kTableFrameMark;
    f->Receiver = this;
    f->Table->SetCapacity(kPrintRows, false);
    if ((copy->Model.State & kStatePrintOrientation) != 0) {
      if (vgr::TPrintParam* page = f->Table->InitDefaultPrintPageParam()) {
        if (copy->Model.Landscape != 0)
          page->Options |= vgr::poLandscape;
        else
          page->Options &= ~vgr::poLandscape;
      }
    }
  }
  // 5. Its window; Print disabled meanwhile.
  copy->Receiver.CreatePeerWindow();
  EnableCommand(kCmdPrint, false);
  PrintCopy = copy;
  PrintCopyOpen = true;
  // 6.
  view::CEventHandler::Send(copy, vcore::evBroadcast, kCmdPrintCopy);
}

bool CAlarmViewer::PreparePrintRange() {
  const vi_dlg::CPrintSetup& p = Model.PrintSetup;
  if (p.IntervalType == kIntervalUser) {
    // The user chooses within the stored range, over the printing viewer,
    // in its zone.
    CAlarmViewer* owner = PrintOwner != nullptr ? PrintOwner : this;
    const view::TRect at = owner->DialogAnchor();
    double from = Model.RangeStart.JulianDate, to = Model.RangeEnd.JulianDate;
    const double offset = vchtool::GetZoneBias(owner->Model.TimeZone, to);
    if (!vi_dlg::ExecTimeIntervalDialog(owner->DialogOwner(), from, at.x, at.y, at.w, at.h, to, from, to, offset))
      return false;
    // The dialog shows whole seconds: the chosen end stands for the end of
    // its second (so confirming the offered end keeps the newest events),
    // never past the stored end.
    double end = 0.0;
    vchtool::JDAddInto(end, 0, to, kMsPerSecond - 1);
    Model.RangeStart = qk_def::CUTC{from, 0};
    if (vchtool::JDDiffMs(end, Model.RangeEnd.JulianDate) > 0)
      Model.RangeEnd = qk_def::CUTC{end, qk_def::kNoSequence};
  } else if (p.IntervalType == kIntervalFixed) {
    double start = 0.0;
    vchtool::JDAddInto(start, 0, Model.RangeEnd.JulianDate, -std::int64_t(p.TimeInterval * kMsPerSecond));
    Model.RangeStart = qk_def::CUTC{start, 0};
  }
  Direction = kBackward;
  if (LowerFrame != nullptr) {
    LowerFrame->ReadCount = 0;
    LowerFrame->RequestedCount = kPrintRows;
    LowerFrame->Forward = false;
  }
  Model.ShownStart = Model.RangeStart;
  Model.ShownEnd = Model.RangeEnd;
  Model.RequestTime = Model.RangeEnd;
  Model.LowerLimit = Model.RangeStart;
  Model.PrintSetup.MeasureHeaderFooter();
  return true;
}

void CAlarmViewer::PrintFirstRecord() {
  if (Merger == nullptr) {
    SendToOwner(kCmdClosePrintCopy);
    return;
  }
  Model.HistoryState[0] = kCmdPrintReading;
  PendingOperation = poAtTime;
  DWORD code = Merger->GetValueTime(ReadHandle, Model.RequestTime, Record());
  TranslateResult(code);
  if (code == qk_data::ecDBPending) {
    AwaitedKind = akValue;
  } else if (code == qk_data::ecDBNoData) {
    PendingOperation = poBackward;
    PostCommand(this, vcore::evBroadcast, kCmdNextBackward);
  } else if (code != qk_data::ecSuccess) {
    SendToOwner(kCmdClosePrintCopy);
  } else if (LowerFrame != nullptr && LowerFrame->AddHistoryRecord(Record())) {
    PendingOperation = poBackward;
    ReadBackward();
  } else {
    PrintPages();
  }
}

void CAlarmViewer::PrintPages() {
  if (LowerFrame != nullptr) view::CEventHandler::Send(LowerFrame, vcore::evBroadcast, kCmdPrintCopy);
  // Printed: the owner disposes of the copy.
  SendToOwner(kCmdClosePrintCopy);
}

void CAlarmViewer::SendToOwner(DWORD command) {
  if (PrintOwner != nullptr) view::CEventHandler::Send(PrintOwner, vcore::evBroadcast, command);
}

void CAlarmViewer::ClosePrintCopy() {
  CAlarmViewer* copy = PrintCopy;
  PrintCopy = nullptr;
  PrintCopyOpen = false;
  PrintCopyClosing = false;
  Model.State &= ~(kStatePrintOrientation | kStatePrintCopy);
  EnableCommand(kCmdPrint, true);
  if (copy == nullptr) return;
  if (copy->Merger != nullptr) {
    copy->Merger->Unlock(copy->ReadHandle);
    copy->ReadHandle = kNoReadHandle;
    copy->Merger->Done();
    delete copy->Merger;
    copy->Merger = nullptr;
  }
  copy->Model.State = (copy->Model.State & ~kStatePrintCopy) | kStateBusy;
  copy->Receiver.DeletePeerWindow();
  copy->Model.Release();
  copy->Done();
  delete copy;
}

bool CAlarmViewer::RunPrintCommand(DWORD command, DWORD kind) {
  switch (command) {
    case kCmdPrint:
      if ((Model.ToolContent & kToolPrint) != 0 && AccessAllowed()) StartPrintCopy();
      return true;
    case kCmdPrintCopy:
      // In the copy: the range first.
      if (IsPrintCopy()) PostCommand(this, vcore::evBroadcast, kCmdRangeQuery);
      return true;
    case kCmdPrintFirst:
      if (IsPrintCopy()) PrintFirstRecord();
      return true;
    case kCmdClosePrintCopy:
      if (IsPrintCopy()) {
        SendToOwner(kCmdClosePrintCopy);
      } else if (kind == vcore::evCommand) {
        ClosePrintCopy();
      } else if (PrintCopy != nullptr && !PrintCopyClosing) {
        // Sent from inside the copy (its table's end of print, its failed
        // read): the copy goes once that call has returned.
        PrintCopyClosing = true;
        MakeEvent(vcore::evCommand, kCmdClosePrintCopy);
      }
      return true;
    default: return false;
  }
}

}  // namespace vi_alarmview
