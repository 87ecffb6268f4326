// Commands and keys of the 3D data viewer: the translation of keys into
// commands, the dispatch of the command events (the history reading's own,
// the browse moves, the end of a read with the deferred user command and
// the queued requests, the closing of the database error window) and the
// printing switch.
#include "vi_deview3d/viewer.h"

#include "vi_deviewdl/chart.h"

namespace vi_deview3d {

namespace {

// Event kinds: the framework's key events (bits 0 to 2), a command event
// of the viewer or a deferred one, the notice box's closing report.
constexpr std::uint32_t kKeyKinds = 0x7;
constexpr std::uint32_t kAcceleratorKind = 0x1;
constexpr std::uint32_t kKeyDownKind = 0x2;
constexpr std::uint32_t kKeyRepeatKind = 0x4;
// The virtual keys and the modifier bits of a key event's code.
constexpr DWORD kKeyLeft = 0x25;
constexpr DWORD kKeyRight = 0x27;
constexpr DWORD kKeyHome = 0x24;
constexpr DWORD kKeyEnd = 0x23;
constexpr DWORD kModPage = (1u << 0) | (1u << 3);
constexpr DWORD kModJump = 1u << 1;
// The chart's flag member that says a user command waits for the read.
constexpr DWORD kFlagCommandWaits = 1u << 31;

// Commands of the viewer.
constexpr DWORD cmBrowseSwitch = 1120;
constexpr DWORD cmApplyRequests = 1149;
constexpr DWORD cmNextGroup = 1168;
constexpr DWORD cmPreviousGroup = 1169;
constexpr DWORD cmMenu = 1171;
constexpr DWORD cmGroupDialog = 1175;
constexpr DWORD cmStepBack = 2006;
constexpr DWORD cmStepForward = 2007;
constexpr DWORD cmPageBack = 2008;
constexpr DWORD cmPageForward = 2009;
constexpr DWORD cmJumpBack = 2010;
constexpr DWORD cmJumpForward = 2011;
constexpr DWORD cmToFirst = 2012;
constexpr DWORD cmToEnd = 2013;
constexpr DWORD cmBackPage = 2014;
constexpr DWORD cmBackStep = 2015;
constexpr DWORD cmForwardPage = 2016;
constexpr DWORD cmForwardStep = 2017;
constexpr DWORD cmOtherAccelerator = 2020;
constexpr DWORD cmAccelerator2023 = 2023;
constexpr DWORD cmBrowseKey = 2024;
constexpr DWORD cmBrowseToggle = 2101;

// The accelerator codes.
constexpr DWORD kAccelCtrlP = 151568;
constexpr DWORD kAccelNextGroup = 158464;
constexpr DWORD kAccelPreviousGroup = 158976;
constexpr DWORD kAccelAltB = 279040;
constexpr DWORD kAccel2023 = 279552;
constexpr DWORD kAccelGroupDialog = 280320;
constexpr DWORD kAccelMenu = 290816;

// toolContent members.
constexpr DWORD kToolChangeGroup = 1u << 0;
constexpr DWORD kToolBrowse = 1u << 1;

struct TKeyCommand {
  DWORD Code;
  DWORD Command;
};

constexpr TKeyCommand kLiveAccelerators[] = {
    {kAccelCtrlP, cmPrint},         {kAccelNextGroup, cmNextGroup},     {kAccelPreviousGroup, cmPreviousGroup},
    {kAccelAltB, cmBrowseKey},      {kAccelGroupDialog, cmGroupDialog}, {kAccelMenu, cmMenu},
};

void Rewrite(vcore::TEvent* event, DWORD command) {
  event->Kind = kCommandEvent;
  event->Code = command;
}

}  // namespace

// The key or accelerator event rewritten in place into a command event.
void TranslateKey(CViewer& viewer, vcore::TEvent* event) {
  if (event == nullptr || (event->Kind & kKeyKinds) == 0) return;
  if (viewer.chart.BrowseMode == 0) {
    if ((event->Kind & (kAcceleratorKind | kKeyRepeatKind)) == 0) return;
    for (const TKeyCommand& k : kLiveAccelerators)
      if (event->Code == k.Code) {
        Rewrite(event, k.Command);
        return;
      }
    return;
  }
  const DWORD key = (event->Code >> 8) & 0xFF;
  const DWORD modifiers = event->Code >> 16;
  const bool page = (modifiers & kModPage) != 0;
  const bool jump = (modifiers & kModJump) != 0;
  if ((event->Kind & kKeyDownKind) != 0) {
    if (key == kKeyLeft) Rewrite(event, page ? cmPageBack : jump ? cmJumpBack : cmStepBack);
    else if (key == kKeyRight) Rewrite(event, page ? cmPageForward : jump ? cmJumpForward : cmStepForward);
    else if (key == kKeyHome && modifiers == 0) Rewrite(event, cmToFirst);
    else if (key == kKeyEnd && modifiers == 0) Rewrite(event, cmToEnd);
  } else if ((event->Kind & kKeyRepeatKind) != 0) {
    if (key == kKeyLeft) Rewrite(event, page ? cmBackPage : cmBackStep);
    else if (key == kKeyRight) Rewrite(event, page ? cmForwardPage : cmForwardStep);
  } else if ((event->Kind & kAcceleratorKind) != 0) {
    const DWORD code = event->Code;
    Rewrite(event, code == kAccelAltB ? cmBrowseKey
                   : code == kAccel2023 ? cmAccelerator2023
                   : code == kAccelMenu ? cmMenu
                                        : cmOtherAccelerator);
  }
}

namespace {

// The requests that waited for the end of a read, in their order.
void ApplyQueuedRequests(CViewer& v) {
  if (v.requestQueue == nullptr) return;
  while (v.chart.RunState == kCommandIdle) {
    vi_dlg::CRequest* r = v.requestQueue->Take();
    if (r == nullptr) break;
    if (r->Command == kRequestGroup) {
      v.SelectGroup(r->Card[0], r->Card[1] != 0);
    } else if (r->Command == kRequestDescription) {
      if (auto* copy = dynamic_cast<CDataViewerChart*>(r->TakeObject())) {
        copy->CopyAllTo(v.chart);
        copy->Done();
        delete copy;
        v.InvalidateView();
      }
    }
    delete r;
  }
}

}  // namespace

void CViewer::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  TranslateKey(*this, event);
  if (event->Kind == kDeferredEvent && event->Code == cmNoticeClosed) {
    if (event->Data != nullptr && event->Data == errorBox) {
      errorBox->Done();
      delete errorBox;
      errorBox = nullptr;
      if (chart.BrowseMode != 0) BrowseOff();
      view::CEventHandler::StopEvent(event);
    }
  }
  if (event->Kind != kCommandEvent && event->Kind != kDeferredEvent) {
    qk_3d::C3DInstrument::ReceiveEvent(event);
    return;
  }
  bool used = true;
  switch (event->Code) {
    case cmBrowseSwitch:
      BrowseToggle();
      chart.FlagWord &= ~kFlagCommandWaits;
      break;
    case cmPaintData:
      InvalidateView();
      chart.RunState = kCommandIdle;
      if (pageState == psLiveForwards || pageState == psLiveStarted) pageState = psIdle;
      chart.FlagWord &= ~kFlagLiveRead;
      if (requestQueue != nullptr && requestQueue->first != nullptr) {
        PostCommand(this, kCommandEvent, cmApplyRequests);
      } else if ((chart.FlagWord & kFlagCommandWaits) != 0 && deferredCommand != kNoCommand) {
        const DWORD waiting = deferredCommand;
        deferredCommand = kNoCommand;
        PostCommand(this, kCommandEvent, waiting);
      }
      break;
    case cmApplyRequests:
      ApplyQueuedRequests(*this);
      if ((chart.FlagWord & kFlagCommandWaits) != 0 && deferredCommand != kNoCommand) {
        const DWORD waiting = deferredCommand;
        deferredCommand = kNoCommand;
        PostCommand(this, kCommandEvent, waiting);
      }
      break;
    case cmNextGroup:
      if ((chart.ToolContent & kToolChangeGroup) != 0 && AccessAllowed()) NextGroup();
      break;
    case cmPreviousGroup:
      if ((chart.ToolContent & kToolChangeGroup) != 0 && AccessAllowed()) PreviousGroup();
      break;
    case cmFollowTime:
      if (chart.BrowseMode == 0 && chart.CurrentTime > chart.TimeAxis.End.JulianDate &&
          (chart.FlagWord & kFlagWindowHeld) == 0) {
        FollowPresent();
        InvalidateView();
      }
      break;
    case cmUpdate: reading.OnUpdate(); break;
    case cmGetNextValue: reading.OnGetNextValue(); break;
    case cmGetPrevValue: reading.OnGetPrevValue(); break;
    case cmGetFirstValue: reading.OnGetFirstValue(); break;
    case cmGetLastValue: reading.OnGetLastValue(); break;
    case cmFinishPending: reading.OnFinishPending(); break;
    case cmStopReading:
      if (chart.BrowseMode != 0) FinishBrowse();
      else reading.PostPaint();
      break;
    case cmStepBack: BrowseStepBack(); break;
    case cmStepForward: BrowseStepForward(); break;
    case cmPageBack: BrowsePageBack(); break;
    case cmPageForward: BrowsePageForward(); break;
    case cmJumpBack: BrowseJumpBack(); break;
    case cmJumpForward: BrowseJumpForward(); break;
    case cmToFirst: BrowseToFirst(); break;
    case cmToEnd: BrowseToEnd(); break;
    case cmBackPage: BrowseBackPage(); break;
    case cmBackStep: BrowseBackStep(); break;
    case cmForwardPage: BrowseForwardPage(); break;
    case cmForwardStep: BrowseForwardStep(); break;
    case cmBrowseKey:
      if ((chart.ToolContent & kToolBrowse) == 0 || !AccessAllowed()) break;
      if (chart.RunState == kCommandIdle) {
        BrowseToggle();
      } else {
        // A read runs: the switch waits for its end.
        deferredCommand = cmBrowseSwitch;
        chart.FlagWord |= kFlagCommandWaits;
      }
      break;
    case cmBrowseToggle: BrowseToggle(); break;
    default: used = false; break;
  }
  if (used) view::CEventHandler::StopEvent(event);
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

void CViewer::SetPrinting(bool on) {
  qk_3d::C3DInstrument::SetPrinting(on);
  DeleteLimitPlaneLists();
  DeleteFrameLists();
  for (DWORD i = 0; i < kFontCount; ++i) ReleaseFontLists(fontLists[i], i);
  if (seriesBuffers != nullptr) {
    seriesBuffers->DeleteAllLists();
    if (!on) seriesBuffers->ResetAll();
  }
}

}  // namespace vi_deview3d
