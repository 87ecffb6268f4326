// Commands and keys of the 3D data viewer: the translation of keys into
// commands, the dispatch of the command events (the history reading's own,
// the browse moves, the end of a read with the deferred user command and
// the queued requests, the closing of the database error window) and the
// printing switch.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_serv/run_messages.h"
#include "qk_tool/instrument_views.h"
#include "vi_deview3d/chart_edits.h"
#include "vi_deview3d/content_dialog.h"
#include "vi_deview3d/family_dialogs.h"
#include "vi_deview3d/keys.h"
#include "vi_deview3d/paths.h"
#include "vi_deview3d/viewer.h"
#include "vi_cdeview/arguments.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/duration.h"
#include "views/vgr.h"

namespace vi_deview3d {

namespace {

// Key events: a press carries its key with the modifiers held, and so
// stands for the accelerators too (Alt + B, Ctrl + P ...); a held key
// repeats; a release carries no modifiers and is left alone, so that
// Shift with an arrow pages at the keyboard as it does in the table.
constexpr std::uint32_t kKeyPressKind = vcore::evKeyDown;
constexpr std::uint32_t kKeyRepeatKind = vcore::evKeyRepeat;
// The virtual keys and the modifier bits of a key event's code.
constexpr DWORD kKeyLeft = 0x25;
constexpr DWORD kKeyRight = 0x27;
constexpr DWORD kKeyHome = 0x24;
constexpr DWORD kKeyEnd = 0x23;
// These masks apply to the code after its shift by 16 bits, and either of the two page bits is
// enough.
constexpr DWORD kModPage = (1u << 0) | (1u << 3);
constexpr DWORD kModJump = 1u << 1;

// Commands of the viewer.
constexpr DWORD cmBrowseSwitch = 1120;
constexpr DWORD cmApplyRequests = 1149;
constexpr DWORD cmChooseGroup = 1167;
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
constexpr DWORD kToolPrint = 1u << 2;
constexpr DWORD kToolSettings = 1u << 3;
constexpr DWORD kToolEditGroups = 1u << 7;
// The members that make a menu (all but settings).
constexpr DWORD kMenuTools = 0x7F7;
// The right mouse button's press.
constexpr std::uint32_t kMousePress = 32;
constexpr std::uint8_t kRightButton = 2;
constexpr char kMenuSection[] = "data_viewer";

constexpr DWORD cmSaveSettings = 1235;
constexpr DWORD cmLoadSettings = 1236;

struct TMenuEntry {
  // A bit number, unlike the kTool masks: 4 stands for the mask 1u << 4, which is 16.
  DWORD Tool;
  const char* Key;
  const char* Text;
  qk::INT Hot;
  DWORD Command;
};

struct TKeyCommand {
  DWORD Code;
  DWORD Command;
};

constexpr TKeyCommand kLiveAccelerators[] = {
    {kAccelCtrlP, cmPrint},         {kAccelNextGroup, cmNextGroup},     {kAccelPreviousGroup, cmPreviousGroup},
    {kAccelAltB, cmBrowseKey},      {kAccelGroupDialog, cmGroupDialog}, {kAccelMenu, cmMenu},
};

// Changes the kind and code alone; the event's other members pass through as they came.
void Rewrite(vcore::TEvent* event, DWORD command) {
  event->Kind = kCommandEvent;
  event->Code = command;
}

}  // namespace

// The key or accelerator event rewritten in place into a command event.
void TranslateKey(CViewer& viewer, vcore::TEvent* event) {
  if (event == nullptr) return;
  const bool press = (event->Kind & kKeyPressKind) != 0;
  const bool repeat = (event->Kind & kKeyRepeatKind) != 0;
  if (!press && !repeat) return;
  // With browsing off just the listed accelerators are translated, for presses and repeats alike.
  // Arrows, Home and End stay plain keys for the base class.
  if (viewer.chart.BrowseMode == 0) {
    for (const TKeyCommand& k : kLiveAccelerators)
      if (event->Code == k.Code) {
        Rewrite(event, k.Command);
        return;
      }
    return;
  }
  // The code holds the virtual key in bits 8 to 15 and the modifiers from bit 16 up; the low byte
  // plays no part in the arrow and Home or End tests.
  const DWORD key = (event->Code >> 8) & 0xFF;
  const DWORD modifiers = event->Code >> 16;
  const bool page = (modifiers & kModPage) != 0;
  const bool jump = (modifiers & kModJump) != 0;
  // A held arrow gets commands of its own, apart from those of a single press, and the jump
  // modifier has no effect on it. Other repeated keys stay untranslated.
  if (repeat) {
    if (key == kKeyLeft) Rewrite(event, page ? cmBackPage : cmBackStep);
    else if (key == kKeyRight) Rewrite(event, page ? cmForwardPage : cmForwardStep);
    return;
  }
  // Page wins over jump when both modifiers are held. Home and End count only without modifiers;
  // with one they fall through to the accelerator codes below.
  if (key == kKeyLeft) Rewrite(event, page ? cmPageBack : jump ? cmJumpBack : cmStepBack);
  else if (key == kKeyRight) Rewrite(event, page ? cmPageForward : jump ? cmJumpForward : cmStepForward);
  else if (key == kKeyHome && modifiers == 0) Rewrite(event, cmToFirst);
  else if (key == kKeyEnd && modifiers == 0) Rewrite(event, cmToEnd);
  else {
    // While browsing, the remaining presses become commands as well. Those ReceiveEvent has no
    // case for go on to the base class as command events, no longer as keys.
    const DWORD code = event->Code;
    Rewrite(event, code == kAccelAltB ? cmBrowseKey
                   : code == kAccel2023 ? cmAccelerator2023
                   : code == kAccelMenu ? cmMenu
                                        : cmOtherAccelerator);
  }
}

// Builds the menu from the chart's tool bits and returns false, with nothing added, when no bit
// but settings is offered. The settings entries therefore appear only beside some other tool.
bool FillPopupMenu(CViewer& viewer, view::CAbstractMenu& menu) {
  const DWORD offered = viewer.chart.ToolContent;
  if ((offered & kMenuTools) == 0) return false;
  // Lengths are passed to the message scanner as the index of the last character: the section name
  // has 11 characters, sizeof gives 12 with the closing zero, and 10 is passed. The calls below
  // subtract 1 for the same reason, so key and text must not be empty.
  qk_main::RunMsgScanner.Scanner.SetSection(sizeof kMenuSection - 2, kMenuSection);
  bool first = true;
  // A separating line goes before each entry but the first. The entry's hot letter is looked up
  // under the key with P appended, with the position given here passed along as the default.
  const auto add = [&](const char* key, const char* text, qk::INT hot, const char* shortcut, DWORD command) {
    if (!first) menu.AddLine();
    first = false;
    const std::string hotKey = std::string(key) + "P";
    const DWORD pos = qk_main::RunMsgScanner.GetKeyHotPos(DWORD(hotKey.size() - 1), hotKey.c_str(), DWORD(hot));
    const char* shown =
        qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(key) - 1), key, DWORD(std::strlen(text) - 1), text);
    menu.AddItem(shown, shortcut, std::int32_t(pos), nullptr, nullptr, command);
  };
  if ((offered & kToolBrowse) != 0) {
    // The label names what the choice will do, so it follows the present browse state while the
    // command stays the same.
    if (viewer.chart.BrowseMode != 0) add("_mTimeCursorOff", "Vypnout časový kurzor"_cz, 0, "Alt + B", cmBrowseKey);
    else add("_mTimeCursorOn", "Zapnout časový kurzor"_cz, 1, "Alt + B", cmBrowseKey);
  }
  // Both tools show the same text, so at most one entry is made: with both bits set the editing
  // dialog takes the place of the plain choice.
  if ((offered & kToolEditGroups) != 0) add("_mDoSeries", "Skupiny...", 1, "", cmGroupsDialog);
  else if ((offered & kToolChangeGroup) != 0) add("_mDoSeries", "Skupiny...", 1, "", cmGroupDialog);
  const TMenuEntry edits[] = {
      {4, "_mDoContent", "Vzhled přístroje..."_cz, 0, cmContentDialog},
      {5, "_mDoTimeAxis", "Časová osa..."_cz, 1, cmTimeAxisDialog},
      {6, "_mDo3DYAxes", "Osa Y...", 0, cmYAxisDialog},
      {8, "_mDoGrid", "Mřížka..."_cz, 0, cmGridDialog},
      {9, "_mDoTabTitle", "Titulek...", 0, cmTitleDialog},
      {10, "_mDoTabValues", "Okno hodnot...", 5, cmValuesWindowDialog},
  };
  for (const TMenuEntry& e : edits)
    if ((offered & (1u << e.Tool)) != 0) add(e.Key, e.Text, e.Hot, "", e.Command);
  if ((offered & kToolPrint) != 0) add("_mPrint", "Tisknout", 1, "Ctrl + P", cmPrint);
  if ((offered & kToolSettings) != 0) {
    add("_mSaveSettings", "Uložit nastavení"_cz, 0, "", cmSaveSettings);
    add("_mLoadSettings", "Načíst nastavení"_cz, 0, "", cmLoadSettings);
  }
  menu.InitItems();
  return true;
}

// Places the menu by the instrument's absolute position. With the instrument at x 100, a menu 200
// wide and a screen 1920 wide, a place at 60 moves to 100; at x 1800 the menu would end at 2000,
// so the place found first stays.
view::TRect PopupMenuPlace(CViewer& viewer, qk::INT width, qk::INT height) {
  qk::INT x = 0, y = 0;
  qk_tool::IConvertToAbs(&viewer, false, x, y);
  view::TRect at{};
  vi_dlg::PlaceRectOnScreen(at, x, y, viewer.Rect.w, width, height);
  // Never left of the instrument's own left edge unless the screen asks.
  if (at.x < x && x + width <= vgr::GetWidth()) at.x = x;
  return at;
}

namespace {

// The pop-up result of a group choice that picked another group.
constexpr std::uint32_t kChoiceTaken = 4;

// The group choice in the pop-up list, or in the group dialog on a copy
// of the groups; the chosen group made active now or after the read.
void ChooseGroup(CViewer& v, bool dialog) {
  // Without groups there is nothing to choose. The list passes on a choice only when another group
  // was picked, so a dismissed list changes nothing.
  if (v.chart.Groups == nullptr) return;
  auto* root = dynamic_cast<view::CNodeView*>(v.GetRoot());
  const view::TRect at = v.AbsoluteRect();
  DWORD number = v.chart.ActiveGroup;
  if (!dialog) {
    if (vi_cdeview::ChooseGroup(root, v.chart.Groups, at.x, at.w, at.y, number) == kChoiceTaken)
      v.SelectGroup(number, true);
    return;
  }
  // Storing comes before cloning, so the copy is taken from the chart in its stored state. The
  // dialog works on the copy's groups and leaves the chart's own alone if it is cancelled.
  v.chart.StoreGroup();
  CDataViewerChart* copy = v.chart.Clone();
  if (vi_dlg::ExecGroupChangeDialog(root, number, at, copy->Groups)) {
    copy->SetActiveGroup(number);
    // The number is read back from the copy, so the viewer gets the group the copy really made
    // active, whatever the dialog returned.
    number = copy->ActiveGroup;
    v.SelectGroup(number, true);
  }
  // The copy is released whether the dialog was confirmed or not, by Done first and delete after
  // it.
  copy->Done();
  delete copy;
}

// Returns the chosen command without running it; the caller posts it. 0 means there is nothing to
// post, as when no menu could be made. The items are deallocated on both ways out.
DWORD PopupMenu(CViewer& v) {
  view::CPopUpMenu menu;
  if (!FillPopupMenu(v, menu)) {
    menu.DeallocateItems();
    return 0;
  }
  const view::TRect at = PopupMenuPlace(v, menu.Rect.w, menu.Rect.h);
  const DWORD command = menu.DoMenu(at.x, at.y);
  menu.DeallocateItems();
  v.InvalidateView();
  return command;
}

}  // namespace

// Keys are translated first, so that a shortcut goes through the same switch as a menu choice or a
// posted command. Events that are neither commands nor deferred go straight to the base class; the
// others reach it after the switch.
void CViewer::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  TranslateKey(*this, event);
  if (event->Kind == kDeferredEvent && event->Code == cmNoticeClosed) {
    // The pointer is compared with the viewer's own error window, so the closing of some other
    // notice passes by untouched. Browsing ends together with the window.
    if (event->Data != nullptr && event->Data == errorBox) {
      errorBox->Done();
      delete errorBox;
      errorBox = nullptr;
      if (chart.BrowseMode != 0) BrowseOff();
      view::CEventHandler::StopEvent(event);
    }
  }
  if (event->Kind == kMousePress && event->Button() == kRightButton && AccessAllowed()) {
    // The command is posted, not dispatched here, so it comes back as an event of its own and
    // meets the same checks and locking as one from the keyboard.
    if (const DWORD command = PopupMenu(*this); command != 0) PostCommand(this, kCommandEvent, command);
    view::CEventHandler::StopEvent(event);
  }
  if (event->Kind != kCommandEvent && event->Kind != kDeferredEvent) {
    qk_3d::C3DInstrument::ReceiveEvent(event);
    return;
  }
  bool used = true;
  // The reading's steps, the browse moves (whose first page is read at
  // once) and the browse switches change the sample buffers the render
  // thread draws.
  const DWORD code = event->Code;
  // Two of the tests are ranges of command numbers, so a new command numbered inside them takes
  // the lock too, and one outside that changes the sample buffers has to be added here. Dialog
  // commands are left out, since the lock must not be held across their modal loops.
  const bool reads = code == cmPaintData || (code >= cmFollowTime && code <= cmStopReading) ||
                     (code >= cmStepBack && code <= cmForwardStep) || code == cmBrowseSwitch ||
                     code == cmBrowseKey || code == cmBrowseToggle;
  // The optional lets the lock be taken conditionally and still be held to the end of the
  // function, through the base class call as well.
  std::optional<CSeriesChangeLock> change;
  if (reads) change.emplace();
  switch (event->Code) {
    // The form of the browse switch that waited for a read to end: it toggles at once and clears
    // the waiting flag that cmBrowseKey set.
    case cmBrowseSwitch:
      BrowseToggle();
      chart.FlagWord &= ~kFlagCommandWaits;
      break;
    case cmPaintData:
      InvalidateView();
      // The read is over, so the state goes back to idle before waiting work is posted; otherwise
      // a command that tests RunState would be put off again.
      chart.RunState = kCommandIdle;
      if (pageState == psLiveForwards || pageState == psLiveStarted) pageState = psIdle;
      chart.FlagWord &= ~kFlagLiveRead;
      // Queued requests go before the waiting user command. When there are some, the command is
      // left in place and cmApplyRequests posts it once they are applied.
      if (requestQueue != nullptr && requestQueue->first != nullptr) {
        PostCommand(this, kCommandEvent, cmApplyRequests);
      } else if ((chart.FlagWord & kFlagCommandWaits) != 0 && deferredCommand != kNoCommand) {
        const DWORD waiting = deferredCommand;
        // Cleared before posting, so that the next end of a read does not post the same command
        // twice.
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
    case cmChooseGroup:
    case cmGroupDialog:
      // The tool bit and the access right are tested here as well as in the menu, because a
      // shortcut or a posted command gets here without it.
      if ((chart.ToolContent & kToolChangeGroup) != 0 && AccessAllowed())
        ChooseGroup(*this, event->Code == cmGroupDialog);
      break;
    case cmTimeAxisDialog: RunTimeAxisCommand(*this); break;
    case cmGroupsDialog: RunGroupsCommand(*this); break;
    case cmValuesWindowDialog: RunValuesWindowCommand(*this); break;
    case cmNextGroup:
      if ((chart.ToolContent & kToolChangeGroup) != 0 && AccessAllowed()) NextGroup();
      break;
    case cmPreviousGroup:
      if ((chart.ToolContent & kToolChangeGroup) != 0 && AccessAllowed()) PreviousGroup();
      break;
    case cmMenu:
      if (AccessAllowed())
        if (const DWORD command = PopupMenu(*this); command != 0) PostCommand(this, kCommandEvent, command);
      break;
    case cmSaveSettings:
      if ((chart.ToolContent & kToolSettings) != 0) SaveSettings();
      break;
    case cmLoadSettings:
      if ((chart.ToolContent & kToolSettings) != 0 && AccessAllowed()) {
        // Settings are loaded into a copy, so a failed load leaves the chart as it was and the
        // copy is released here. After a successful load the copy is handed to
        // ApplyChartDescription and not touched again.
        CDataViewerChart* copy = chart.Clone();
        if (LoadSettings(*copy)) {
          ApplyChartDescription(*this, copy);
        } else {
          copy->Done();
          delete copy;
        }
      }
      break;
    case cmFollowTime:
      // The window follows the present only with browsing off, the current time past the window's
      // end and the window not held; applying the Y-axis dialog sets that hold.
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
      // The end of reading has two meanings: while browsing it completes the browse move,
      // otherwise it asks for the paint that closes the read.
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
      // Toggling during a read would change the buffers that read is filling, so the switch runs
      // at once only when idle. Otherwise cmPaintData finds it in deferredCommand and posts it as
      // cmBrowseSwitch.
      if (chart.RunState == kCommandIdle) {
        BrowseToggle();
      } else {
        // A read runs: the switch waits for its end.
        deferredCommand = cmBrowseSwitch;
        chart.FlagWord |= kFlagCommandWaits;
      }
      break;
    case cmBrowseToggle: BrowseToggle(); break;
    case cmYAxisDialog: RunYAxisCommand(*this); break;
    case cmApplyYAxis: ApplyYAxisDialog(*this); break;
    case cmGridDialog: RunGridCommand(*this); break;
    case cmTitleDialog: RunTitleCommand(*this); break;
    case cmPrint:
      if ((chart.ToolContent & kToolPrint) != 0) DoPrint(nullptr);
      break;
    case cmContentDialog: OpenContentDialog(*this); break;
    case cmApplyContentDialog: ApplyContentDialog(*this); break;
    // An unknown command is not stopped, so the base class receives it unchanged and can handle
    // it.
    default: used = false; break;
  }
  if (used) view::CEventHandler::StopEvent(event);
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

// Turning printing on or off drops the compiled display lists and font lists, so nothing built for
// one output is reused for the other.
void CViewer::SetPrinting(bool on) {
  qk_3d::C3DInstrument::SetPrinting(on);
  DeleteLimitPlaneLists();
  DeleteFrameLists();
  for (DWORD i = 0; i < kFontCount; ++i) ReleaseFontLists(fontLists[i], i);
  if (seriesBuffers != nullptr) {
    seriesBuffers->DeleteAllLists();
    // The samples are needed while printing, so they are emptied only when it is switched off.
    if (!on) seriesBuffers->ResetAll();
  }
}

}  // namespace vi_deview3d
