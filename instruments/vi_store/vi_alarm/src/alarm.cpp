// The alarm instrument as a whole (vi_alarm/alarm.h): construction, the
// reset, Done, its procedures and events, colours, size, painting and the
// user-interface commands.
#include "vi_alarm/alarm.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_ardt/ardt.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/icons.h"
#include "qk_proc/module.h"
#include "qk_tool/instrument_views.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_alarm/list_box.h"
#include "vi_alarm/windows.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_store/archiver.h"
#include "vi_store/frame.h"
#include "vi_store_/icons.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vwin_module.h"

using namespace qk::literals;

namespace vi_alarm {

// A method's id is its row in this table: Invoke uses the id both to index the table and to switch
// on the pr constants, so rows and constants must keep the same order. The letters after # are one
// per parameter, & marks one passed by reference, and the second text names the parameters.
// Synchronize stands twice because the same name takes its time and date either as texts or as
// numbers.
const TProcedureEntry AlarmProcedures[kAlarmProcedures] = {
    {"CheckAlarms#", ""},
    {"ConfirmAlarm#", ""},
    {"ConfirmAlarmId#s", "AlarmId"},
    {"ConfirmAllAlarms#", ""},
    {"ConfirmGroupAlarms#s", "Group"},
    {"DeleteAlarms#llll", "Active ActiveConfirmed Inactive InactiveConfirmed"},
    {"DisableAlarmButtons#llll", "Active ActiveConfirmed Inactive InactiveConfirmed"},
    {"GetLastAlarm#&s", "Message"},
    {"GetNoOfActiveAlarms#&n&n", "Total Confirmed"},
    {"GetNoOfInactiveAlarms#&n&n", "Total Confirmed"},
    {"GoToLastAlarm#", ""},
    {"HideAlarmManager#", ""},
    {"ShowAlarms#llll", "Active ActiveConfirmed Inactive InactiveConfirmed"},
    {"ShowAlarmManager#", ""},
    {"Synchronize#sss", "AlarmId SyncTime SyncDate"},
    {"Synchronize#snn", "AlarmId SyncTime SyncDate"},
};
// The row of an event here is also its index in eventIds, so the two must stay in step. The three
// signatures have the same seven parameters and therefore share one line of names.
const char* const AlarmEvents[kAlarmEvents] = {"OnAlarmRise#ssssssR", "OnAlarmFinish#ssssssR",
                                               "OnAlarmConfirmation#ssssssR"};
const char AlarmEventParameters[] = "Date Time Text Group Id Value Priority";
// The position of a name is its colour index, and ContextOf, ColorSlot and DefaultColor compare
// that index with the cl constants, partly as ranges. The button_up names, the button_down names
// and the four state colours must each stay together and in this order, with the state colours
// last.
const char* const AlarmColorNames[kAlarmColors] = {
    "text",
    "background",
    "list_box",
    "top_shadow",
    "bottom_shadow",
    "select",
    "button_up_background",
    "button_up_top_shadow",
    "button_up_bottom_shadow",
    "button_down_background",
    "button_down_top_shadow",
    "button_down_bottom_shadow",
    "active_alarm",
    "active_confirmed_alarm",
    "inactive_alarm",
    "inactive_confirmed_alarm",
};

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// Base settings of the class.
constexpr DWORD kViewOptions = view::ofFirstClick;
constexpr DWORD kInstrumentOptions = qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
constexpr INT kDefaultWidth = 350;
constexpr INT kDefaultHeight = 125;
// The shared contexts the four own ones copy.
constexpr std::uint32_t kOwnContext = 16;
constexpr std::uint32_t kListContext = 27;
constexpr std::uint32_t kButtonUpContext = 24;
constexpr std::uint32_t kButtonDownContext = 25;
// The tool bar: buttons shown with and without the list box, the counter.
constexpr INT kButtonsWithList = 7;
constexpr INT kButtonsWithoutList = 3;
constexpr char kCounterSample[] = "999999";
constexpr DWORD kProcedureSlots = 0xFFFF;

// These are the colours after whose change InstrumentSetColor has the context's alternative shadow
// colours worked out again.
bool IsShadow(DWORD index) {
  switch (index) {
    case clTopShadow:
    case clBottomShadow:
    case clButtonUpTopShadow:
    case clButtonUpBottomShadow:
    case clButtonDownTopShadow:
    case clButtonDownBottomShadow: return true;
    default: return false;
  }
}

// There is no conversion: an argument of another type, such as the number 1, counts as false.
bool Boolean(const TValue& v) { return v.Type == qk_def::vtBoolean && v.Boolean != 0; }

int gInitRuns = 0;

}  // namespace

void Init_() {
  // Each later call ends here once FirstRun answers false, so the modules below are started from
  // this place once.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  vwin::Init_();
  vcont::Init_();
  qk_desc::Init_();
  vi_store_::Init_();
  qk_attr::Init_();
  qk_arcom::Init_();
  qk_ardt::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  // The framework has no sound module to start: the alarm plays its waves
  // through the core's wave player.
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc::Init_();
  qk_odbc_::Init_();
  vstock::Init_();
}

qk_vinst::CInstrument* MakeAlarm() { return new CAlarm; }

// nameHigh is the highest index of the name, so at most nameHigh + 1 characters are read and a
// name without a closing zero is accepted. The comparison is exact, case included: "select" gives
// 5, "Select" gives -1.
INT AlarmColorIndex(DWORD nameHigh, const char* name) {
  const std::string_view n(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  for (DWORD i = 0; i < kAlarmColors; ++i)
    if (n == AlarmColorNames[i]) return INT(i);
  return -1;
}

CAlarm::CAlarm() {
  Options |= kViewOptions;
  InstrumentOptions |= kInstrumentOptions;
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  if (vgr::TGContext* own = MakeOwnContext(kOwnContext)) {
    vi_store::CopySharedContext(*own, kOwnContext);
    own->Flags |= vgr::gcOwned;
  }
  rtbase::StorageAllocate(lastRecord, sizeof(TAlarmRecord));
  // The zeros must be there before ResetToDefaults runs, because it calls DisposeLastRecord, which
  // releases the three values found in this storage.
  std::memset(static_cast<void*>(lastRecord), 0, sizeof(TAlarmRecord));
  confirmedIcon = vi_store_::DrawingIcon(kConfirmedIcon);
  ResetToDefaults();
}

// The windows read the records and definitions, so they end first. The last record's values are
// released before the storage that holds them.
CAlarm::~CAlarm() {
  EndWindows();
  FreeRetiredWindow();
  DropToolBar();
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
  DisposeItems();
  DisposeRecords();
  DisposeLastRecord();
  if (lastRecord != nullptr) rtbase::StorageFree(lastRecord);
}

void CAlarm::DisposeLastRecord() {
  if (lastRecord == nullptr) return;
  DisposeRecordContents(*lastRecord);
  // Clearing the whole record makes a second disposal harmless, since Done, the reset and the
  // destructor can each come here in turn. It also drops the pointer to a definition that may be
  // about to go.
  std::memset(static_cast<void*>(lastRecord), 0, sizeof(TAlarmRecord));
}

// Keeps a private copy of the record, which stays valid when the block moves or the record is
// removed. The argument must not be lastRecord itself, whose values are released first.
void CAlarm::CopyToLastRecord(const TAlarmRecord& record) {
  DisposeRecordContents(*lastRecord);
  std::memcpy(static_cast<void*>(lastRecord), &record, sizeof(TAlarmRecord));
  for (TAlarmStamp* s : {&lastRecord->rise, &lastRecord->finish, &lastRecord->confirm}) {
    // After the memcpy both records name the same dynamic string. The slot is emptied before
    // CopyValue fills it, so the destination no longer refers to the string the block's record
    // owns.
    const TValue v = s->value;
    s->value = TValue{};
    qk_def::CopyValue(&s->value, v);
  }
}

// The expressions and receivers hang on the items, so they are released while the list can still
// be walked, and the items go afterwards. Records point to their definitions without owning them,
// so a caller must drop the records as well, as the reset and the destructor do right after this
// call.
void CAlarm::DisposeItems() {
  vlist::CListElem* e;
  for (bool more = items.GetFirst(e); more; more = items.GetNext(e)) {
    auto* item = static_cast<CAlarmItem*>(e);
    FreeExpression(item->condition);
    FreeExpression(item->finishCondition);
    FreeExpression(item->valueExpression);
    FreeExpression(item->actions.riseTime);
    FreeExpression(item->actions.finishTime);
    FreeExpression(item->riseOutputExpr);
    FreeExpression(item->finishOutputExpr);
    FreeExpression(item->confirmOutputExpr);
    item->receivers.DisposeList();
  }
  items.DisposeList();
  DisposeMaskItems();
  DisposeArrayItems();
}

// Brings the instrument back to its state after construction, and serves the constructor and Done
// alike. It must therefore work on members that are still empty as well as on a fully loaded
// instrument.
void CAlarm::ResetToDefaults() {
  Rect = view::TRect{0, 0, kDefaultWidth, kDefaultHeight};
  content = ctToolBar | ctListBox;
  vi_store::ResetDescriptor(fileDescriptor, this);
  vi_store::FillViewingList(fileDescriptor);
  const DWORD structure[] = {rcClassify, rcText, rcValue, rcOperator, rcPriority};
  // The whole array is filled first, so the places behind the five default columns hold rcNone and
  // nothing of an earlier, longer structure remains.
  std::fill(std::begin(recordStructure), std::end(recordStructure), rcNone);
  std::copy(std::begin(structure), std::end(structure), recordStructure);
  const DWORD message[] = {mcRiseDate, mcRiseTime, mcPriority, mcText, mcOperator};
  std::fill(std::begin(messageContent), std::end(messageContent), mcNone);
  std::copy(std::begin(message), std::end(message), messageContent);
  sortMode = smByPriority;
  FreeExpression(condition);
  FreeExpression(outputExpr);
  output = qk_expr::kEmptyReference;
  journal = TReceiverRef{};
  journalNotifyId = 0xFFFFFFFF;
  journalNotifySignature[0] = 0;
  disableBackup = 0;
  disableBackupConst = kNoConst;
  receivers.DisposeList();
  FreeExpression(syncOutputExpr);
  syncOutput = qk_expr::kEmptyReference;
  syncReceivers.DisposeList();
  synchronizing = 0;
  DisposeItems();
  DisposeRecords();
  DisposeLastRecord();
  lastMessage[0] = 0;
  activeCount = 0;
  purgeRequested = 0;
  listRefreshPending = 0;
  DropArchive();
  EndWindows();
  lastArchiveFile[0] = 0;
  alarmFileName[0] = 0;
  listFilter = kAllKinds;
  disabledButtons = 0;
  buttonWidth = toolBarHeight = kButtonSide;
  // The own context can be missing, as the constructor goes on without one. gcOwned is set after
  // the copy, so it stands whatever flags the shared context carries.
  if (PGContext != nullptr) {
    vi_store::CopySharedContext(*PGContext, kOwnContext);
    PGContext->Flags |= vgr::gcOwned;
  }
  vi_store::CopySharedContext(listContext, kListContext);
  vi_store::CopySharedContext(buttonUpContext, kButtonUpContext);
  vi_store::CopySharedContext(buttonDownContext, kButtonDownContext);
  // The state colours start as the list's text colour, so this has to follow the copy into
  // listContext. DefaultColor answers the same colour for them.
  activeAlarmColor = activeConfirmedAlarmColor = inactiveAlarmColor = inactiveConfirmedAlarmColor =
      listContext.TextColor;
  // The contexts no longer name the font the section read.
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
  ownedFont_ = nullptr;
  // -1 marks an event without an id; DescribeProcedures reports such an event as not present.
  std::fill(std::begin(eventIds), std::end(eventIds), -1);
}

// Done of a window tells the instrument by a command, on which ReceiveEvent retires the window and
// clears its pointer. The object itself is released by FreeRetiredWindow, so the command's handler
// does not delete a window that is just ending.
void CAlarm::EndWindows() {
  if (managerWindow != nullptr) managerWindow->Done();
  if (confirmWindow != nullptr) confirmWindow->Done();
  FreeRetiredWindow();
}

void CAlarm::InitInstrument() {
  CInstrument::InitInstrument();
  CreateToolBar();
}

void CAlarm::Done() {
  InstrumentHide();
  // The backup is written from the definitions and records, so it must come before
  // ResetToDefaults, which disposes both. An instrument not compiled for a run writes none.
  if (CompiledForRun()) SaveAlarmBackup();
  ResetToDefaults();
  FreeExpression(fileDescriptor.DateItem.Expression);
  FreeExpression(fileDescriptor.TimeItem.Expression);
  fileDescriptor.DisposeData(this);
  DisposeLastRecord();
  CInstrument::Done();
}

// --- Size and information ----------------------------------------------------------------

bool CAlarm::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  vgr::GetWorkArea(x, y, w, h);
  // Without the list box the lowest and the highest height are both toolBarHeight, so only the
  // width can change. With it the height may reach twice that of the work area.
  minimum = {2 * buttonWidth, toolBarHeight};
  maximum = {2 * w, (content & ctListBox) ? 2 * h : toolBarHeight};
  return true;
}

// out is the first byte of a buffer of capacity bytes. The name is cut to leave room for its
// closing zero: with capacity 8 and a name of 12 characters, 7 are copied and the zero goes to
// index 7. With the archive disabled or capacity 0 the answer is still true, but nothing is
// written, so the caller should set the buffer beforehand.
bool CAlarm::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != 0 || index != 0) return false;
  if (fileDescriptor.Enable && capacity > 0) {
    char* buffer = reinterpret_cast<char*>(&out);
    const std::size_t length =
        std::min<std::size_t>(::strnlen(fileDescriptor.DSN, qk_odbc::kPathHigh + 1), capacity - 1);
    std::memcpy(buffer, fileDescriptor.DSN, length);
    buffer[length] = '\0';
  }
  return true;
}

void CAlarm::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  if (listBox == nullptr) return;
  // Under a tool bar the list takes the full width and the remaining height. Without one it leaves
  // a margin of one pixel for the frame that PaintView and PaintViewSelect draw: 350 by 125 gives
  // the list 348 by 123 at 1, 1.
  const view::TRect r = (content & ctToolBar) ? view::TRect{0, toolBarHeight, rect.w, rect.h - toolBarHeight}
                                              : view::TRect{1, 1, rect.w - 2, rect.h - 2};
  // A rectangle smaller than the tool bar or the margins would give a negative size, which is
  // raised to 0.
  listBox->NewRect(view::TRect{r.x, r.y, std::max(0, r.w), std::max(0, r.h)});
}

// --- Painting ----------------------------------------------------------------------------

void CAlarm::PaintView() {
  if (PGContext == nullptr) return;
  const INT w = Rect.w;
  if (!(content & ctToolBar)) {
    // An instrument that can show a selection gets this frame from PaintViewSelect; here it is
    // drawn only for one that PaintViewSelect skips.
    if (TabSelect == -1) {
      vgr::SetGCInkColor(PGContext->PaperColor);
      vgr::FrameFill(0, 0, Rect.w, Rect.h, 1);
    }
    return;
  }
  const vgr::HFONT font = vgr::GetGCFont();
  // b is the right edge of the buttons and c the width of the counter field, enough for six digits
  // and a margin of 8. The last message takes what is left, so PaintViewSelect must work out the
  // same b to frame the same area.
  const INT b = buttonWidth * ((content & ctListBox) ? kButtonsWithList : kButtonsWithoutList);
  const INT c = vgr::GetTextW2(font, sizeof kCounterSample - 1, kCounterSample) + 8;
  const INT y = (toolBarHeight - vgr::GetTextD(font)) / 2 + 1;
  vgr::Rectangle(b, 0, w - b, toolBarHeight);
  vgr::BorderFrame(b + 1, 1, c, toolBarHeight - 2, 1, 1);
  const std::string count = std::to_string(activeCount);
  const INT cw = vgr::GetTextW2(font, std::uint32_t(count.size()), count.c_str());
  vgr::OutTextXY2(b + (c - cw) / 2 + 4, y, std::uint32_t(count.size()), count.c_str());
  vgr::BorderFrame(b + c + 1, 1, w - b - c - 2, toolBarHeight - 2, 1, 1);
  const std::uint32_t n = std::uint32_t(::strnlen(lastMessage, kMessageHigh + 1));
  // This call gets the highest index of the text where the counter's call gets its length. For an
  // empty message 0 is passed, because n - 1 would wrap round to the largest unsigned number.
  vgr::OutTextXYClip(b + c + 4, y, b + c + 4, 0, w - (b + c + 8), toolBarHeight, n == 0 ? 0 : n - 1, lastMessage);
}

void CAlarm::PaintViewSelect() {
  if (TabSelect == -1 || PGContext == nullptr) return;
  // The frame is drawn in either case: in the paper colour it wipes out the one left by an earlier
  // selection.
  vgr::SetGCInkColor(IsSelected() ? PGContext->InkColor : PGContext->PaperColor);
  const INT b = buttonWidth * ((content & ctListBox) ? kButtonsWithList : kButtonsWithoutList);
  if (content & ctToolBar) vgr::FrameFill(b, 0, Rect.w - b, toolBarHeight, 1);
  else vgr::FrameFill(0, 0, Rect.w, Rect.h, 1);
}

// --- Colours -----------------------------------------------------------------------------

vgr::TGContext* CAlarm::ContextOf(DWORD index) {
  if (index == clListBox) return &listContext;
  if (index >= clButtonDownBackground && index <= clButtonDownBottomShadow) return &buttonDownContext;
  if (index >= clButtonUpBackground && index <= clButtonUpBottomShadow) return &buttonUpContext;
  return PGContext;
}

// Gives the address of the one field that holds a colour, so reading and setting cannot disagree.
// Index 9, button_down_background, leads to buttonDownContext and there to PaperColor. Any index
// not named ends at the bottom shadow, so callers pass only indices found by AlarmColorIndex or
// the cl constants.
DWORD* CAlarm::ColorSlot(DWORD index) {
  switch (index) {
    case clActiveAlarm: return &activeAlarmColor;
    case clActiveConfirmedAlarm: return &activeConfirmedAlarmColor;
    case clInactiveAlarm: return &inactiveAlarmColor;
    case clInactiveConfirmedAlarm: return &inactiveConfirmedAlarmColor;
    default: break;
  }
  vgr::TGContext* gc = ContextOf(index);
  if (gc == nullptr) return nullptr;
  switch (index) {
    case clText: return &gc->TextColor;
    case clSelect: return &gc->InkColor;
    case clBackground:
    case clListBox:
    case clButtonUpBackground:
    case clButtonDownBackground: return &gc->PaperColor;
    case clTopShadow:
    case clButtonUpTopShadow:
    case clButtonDownTopShadow: return &gc->TShadow;
    default: return &gc->BShadow;
  }
}

DWORD CAlarm::Color(DWORD index) const {
  // The cast is sound because ColorSlot only hands out an address and changes nothing; the value
  // is read at once.
  DWORD* slot = const_cast<CAlarm*>(this)->ColorSlot(index);
  return slot != nullptr ? *slot : 0;
}

// Reads a fresh copy of the shared context instead of the instrument's own ones, so colours
// already set on the instrument have no influence.
DWORD CAlarm::DefaultColor(DWORD index) const {
  vgr::TGContext gc;
  if (index >= clActiveAlarm) {
    vi_store::CopySharedContext(gc, kListContext);
    return gc.TextColor;
  }
  // The ranges are tested from the highest down. Index 10 also satisfies the button_up test, so
  // that test must come after the button_down one.
  const std::uint32_t shared = index == clListBox                   ? kListContext
                               : index >= clButtonDownBackground    ? kButtonDownContext
                               : index >= clButtonUpBackground      ? kButtonUpContext
                                                                    : kOwnContext;
  vi_store::CopySharedContext(gc, shared);
  switch (index) {
    case clText: return gc.TextColor;
    case clSelect: return gc.InkColor;
    case clBackground:
    case clListBox:
    case clButtonUpBackground:
    case clButtonDownBackground: return gc.PaperColor;
    case clTopShadow:
    case clButtonUpTopShadow:
    case clButtonDownTopShadow: return gc.TShadow;
    default: return gc.BShadow;
  }
}

void CAlarm::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // There are no blinking colours: setting one is ignored without a repaint, and
  // InstrumentGetColor answers 0 for it.
  if (blink) return;
  const INT i = AlarmColorIndex(nameHigh, colorName);
  if (i >= 0) {
    if (DWORD* slot = ColorSlot(DWORD(i))) *slot = color;
    // The selection colour lives in three contexts. ColorSlot reaches only the own one, so the two
    // button contexts are set here to keep them equal.
    if (DWORD(i) == clSelect) buttonUpContext.InkColor = buttonDownContext.InkColor = color;
    if (IsShadow(DWORD(i))) vgr::UpdateShadowAltColors(ContextOf(DWORD(i)));
    // The legend's line of a state colour takes it at once.
    if (DWORD(i) >= clActiveAlarm && !CompiledForRun() && listBox != nullptr) {
      listBox->SetSelIndex(INT(DWORD(i) - clActiveAlarm + 1));
      listBox->SetSelColor(color);
    }
  }
  InvalidateView();
}

DWORD CAlarm::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (blink) return 0;
  const INT i = AlarmColorIndex(nameHigh, colorName);
  return i < 0 ? 0 : Color(DWORD(i));
}

// --- Events ------------------------------------------------------------------------------

void CAlarm::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool selected = (State & view::sfSelected) != 0 && Current != nullptr;
  if ((event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) && selected) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    if (vk == vcore::VK_RETURN && !(content & ctToolBar) && listBox != nullptr && listBox->GetLastIndex() == 0) {
      ShowConfirmWindow();
    } else if (vk == vcore::VK_LEFT || vk == vcore::VK_RIGHT) {
      // To the previous or next subview that takes the focus.
      const std::vector<view::CView*>& views = Children();
      const auto at = std::find(views.begin(), views.end(), Current);
      const std::ptrdiff_t n = std::ptrdiff_t(views.size());
      std::ptrdiff_t i = at - views.begin();
      for (std::ptrdiff_t step = 1; step < n; ++step) {
        // Searches the subviews as a ring, away from the current one. Adding n before the second
        // remainder keeps the index from going negative: with five views, i = 1 and three steps to
        // the left, -2 becomes 3. The steps stop at n - 1, so the current view is not tried again,
        // and the focus stays when no other view can take it.
        view::CView* v = views[std::size_t(((vk == vcore::VK_LEFT ? i - step : i + step) % n + n) % n)];
        if ((v->Options & view::ofSelectable) && !(v->State & view::sfDisabled)) {
          v->Select();
          break;
        }
      }
    }
  }
  if (event->Kind == vcore::evMouseDown && event->DoubleClick() && listBox != nullptr &&
      listBox->GetLastIndex() == 0 && vcore::Contains(listBox->Rect, event->X(), event->Y))
    ShowConfirmWindow();
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    switch (event->Code) {
      case cmListDescription:
        // Only the instrument's own list is answered; the same command with another list as its
        // data goes on to the base class untouched.
        if (confirmWindow != nullptr && event->Data == listBox) {
          confirmWindow->ShowDescription();
          StopEvent(event);
        }
        break;
      case cmListConfirm:
        if (event->Data == listBox) {
          ShowConfirmWindow();
          StopEvent(event);
        }
        break;
      case cmFileBox:
        if (dataEngine != nullptr) dataEngine->ShowFileBox();
        break;
      case cmShowManager:
        // The kind of window follows from the list box: with a list the detail window beside it,
        // without one the manager window with its own lists.
        if (listBox != nullptr) ShowConfirmWindow();
        else ShowManagerWindow();
        break;
      case cmCloseManager:
        if (listBox != nullptr && confirmWindow != nullptr) confirmWindow->Done();
        else if (managerWindow != nullptr) managerWindow->Done();
        break;
      case cmFilterActive:
      case cmFilterActiveConfirmed:
      case cmFilterInactive:
      case cmFilterInactiveConfirmed:
        // The bit is the command's distance from cmFilterActive, so the four filter commands must
        // stay consecutive and in the order of the ShowAlarms arguments. The third command flips
        // bit 2, value 4. The buttons here and in the detail window are then brought into line
        // with the new set.
        listFilter ^= 1u << (event->Code - cmFilterActive);
        SyncFilterButtons();
        if (confirmWindow != nullptr) confirmWindow->UpdateFilterButtons();
        break;
      case cmManagerEnded:
        // The pointer is cleared here, and other methods take null to mean that no window is open.
        // The window object is only retired, and FreeRetiredWindow releases it later.
        RetireWindow(managerWindow);
        managerWindow = nullptr;
        break;
      case cmDetailEnded:
        RetireWindow(confirmWindow);
        confirmWindow = nullptr;
        break;
      default: break;
    }
  }
  CInstrument::ReceiveEvent(event);
}

// --- Procedures --------------------------------------------------------------------------

void CAlarm::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  // Bit 1 of flags asks for the events and bit 3 for the methods. An event without an id is listed
  // only when bit 4 is set too, and its first argument then tells that it is not present.
  if (vi_store::SetHas32(1, flags)) {
    for (DWORD i = 0; i < kAlarmEvents; ++i)
      if (eventIds[i] != -1 || vi_store::SetHas32(4, flags))
        e->Signature(eventIds[i] != -1, qk_desc::pekEvent, TextHigh(AlarmEvents[i]), AlarmEvents[i],
                     TextHigh(AlarmEventParameters), AlarmEventParameters);
  }
  if (vi_store::SetHas32(3, flags))
    for (const TProcedureEntry& p : AlarmProcedures)
      e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Parameters),
                   p.Parameters);
}

DWORD CAlarm::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so its name wins over an equal one in the own table. The own
  // search gives a row of AlarmProcedures, which Invoke expects back.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  // The own procedures match as the engine's Match does: a by-reference
  // parameter takes a plain argument.
  return vi_frame::FindProcedure(AlarmProcedures, kAlarmProcedures, nameHigh, signature, sigHigh, declared);
}

bool CAlarm::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, 0, "");
  // Ids from this base upwards belong to the inherited procedures; those below are the own ones,
  // of which the low 16 bits give the table row.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  const DWORD id = methodId & kProcedureSlots;
  // An argument that is not a string, or has none, reads as an empty text. The length comes from
  // the string itself, not from a closing zero.
  const auto text = [&](DWORD i, std::string& s) {
    const TValue& a = arguments[i];
    s = a.Type == qk_def::vtString && a.String != nullptr ? std::string(a.String->Chars(), a.String->length) : "";
  };
  const auto four = [&](bool (&b)[4]) {
    for (int i = 0; i < 4; ++i) b[i] = Boolean(arguments[i]);
  };
  // The row must be checked before the next test indexes the table with it.
  if (id >= kAlarmProcedures) return false;
  // Every procedure with parameters needs its arguments.
  if (arguments == nullptr && AlarmProcedures[id].Parameters[0] != 0) return false;
  std::string s;
  switch (id) {
    case prCheckAlarms: Action(0); return true;
    case prConfirmAlarm: ConfirmAlarms(cmSelected, 0, "", kNoTime, kNoDate); return true;
    case prConfirmAlarmId:
    case prConfirmGroupAlarms:
      text(0, s);
      // ConfirmAlarms takes the highest index of the text, so four characters are passed as 3. An
      // empty text is passed as 0 to keep the unsigned size from wrapping; its first character is
      // then the closing zero, which tells it from a text of one character.
      ConfirmAlarms(id == prConfirmAlarmId ? cmAlarmId : cmGroup, s.empty() ? 0 : DWORD(s.size() - 1), s.c_str(),
                    kNoTime, kNoDate);
      return true;
    case prConfirmAllAlarms: ConfirmAlarms(cmAll, 0, "", kNoTime, kNoDate); return true;
    case prDeleteAlarms: {
      bool b[4];
      four(b);
      DeleteAlarms(b[0], b[1], b[2], b[3]);
      return true;
    }
    case prDisableAlarmButtons:
    case prShowAlarms: {
      bool b[4];
      four(b);
      // Both procedures write the same four bits, in different sets. Each argument sets or clears
      // its own bit, unlike the filter commands, which flip one: true, false, true, false leaves
      // bits 0 and 2 set, value 5. In disabledButtons a set bit means disabled.
      DWORD& set = id == prShowAlarms ? listFilter : disabledButtons;
      for (DWORD i = 0; i < 4; ++i) {
        if (b[i]) vi_store::SetIncl32(set, i);
        else vi_store::SetExcl32(set, i);
      }
      if (id == prDisableAlarmButtons) {
        SyncDisabledButtons();
        return true;
      }
      SyncFilterButtons();
      if (confirmWindow != nullptr) confirmWindow->UpdateFilterButtons();
      return true;
    }
    case prGetLastAlarm: {
      char message[kMessageHigh + 1] = "";
      // The text is built from the private copy in lastRecord, so it can be asked for even after
      // the record has left the block.
      MessageText(true, lastRecord, kMessageHigh, message);
      qk_expr::AssignValueStringEx(&arguments[0], kMessageHigh, message, this);
      return true;
    }
    case prGetNoOfActiveAlarms:
    case prGetNoOfInactiveAlarms: {
      const bool active = id == prGetNoOfActiveAlarms;
      // The inactive alarms are all records less the active ones: 5 records with 2 active give 3.
      // The min keeps the unsigned difference at 0 should activeCount ever exceed recordCount.
      const DWORD total = active ? activeCount : recordCount - std::min(activeCount, recordCount);
      DWORD confirmed = 0;
      // A confirmed record is counted only when it also has the bit of the kind asked for. The
      // total comes from the counters, so the records are walked only for the confirmed ones.
      const DWORD kind = active ? rsActive : rsFinished;
      if (total != 0)
        for (DWORD i = 0; i < recordCount; ++i)
          if ((records[i].state & kind) && (records[i].state & rsConfirmed)) ++confirmed;
      qk_expr::AssignValueCard32Ex(&arguments[0], total, this);
      qk_expr::AssignValueCard32Ex(&arguments[1], confirmed, this);
      return true;
    }
    case prGoToLastAlarm:
      if (listBox != nullptr) {
        listBox->SetSelIndex(INT(lastRecord->listPosition));
        listBox->DisplayUpdate();
      }
      return true;
    case prHideAlarmManager:
      // Hiding keeps the window and its pointer, whereas cmCloseManager ends it through Done.
      if (listBox != nullptr && confirmWindow != nullptr) confirmWindow->Hide();
      else if (managerWindow != nullptr) managerWindow->Hide();
      return true;
    case prShowAlarmManager:
      if (listBox != nullptr) ShowConfirmWindow();
      else ShowManagerWindow();
      return true;
    case prSynchronizeTexts:
    case prSynchronizeNumbers: {
      text(0, s);
      DWORD time = kNoTime;
      std::int32_t date = kNoDate;
      if (id == prSynchronizeTexts) {
        std::string t, d;
        text(1, t);
        text(2, d);
        const char* tf = fileDescriptor.TimeItem.Format;
        const char* df = fileDescriptor.DateItem.Format;
        const std::int32_t seconds =
            qk_ardt::TimeStringToTime(TextHigh(tf), tf, t.empty() ? 0 : DWORD(t.size() - 1), t.c_str());
        // The text gives seconds of the day, while a stamp's time is in milliseconds: one hour is
        // 3600 and becomes 3600000. A result below 0 or beyond the day becomes kNoTime, so a text
        // that cannot be used is passed on as no time.
        time = seconds < 0 || seconds >= qk_ardt::kSecondsPerDay ? kNoTime : DWORD(seconds) * 1000;
        date = qk_ardt::DateStringToDate(TextHigh(df), df, d.empty() ? 0 : DWORD(d.size() - 1), d.c_str());
      } else {
        // The numeric form is not scaled, so the caller gives the time in milliseconds, the unit
        // the text form arrives at.
        time = DWORD(qk_expr::ValueToLongReal(arguments[1]));
        date = std::int32_t(qk_expr::ValueToLongReal(arguments[2]));
      }
      // The flag is 1 only while this one call runs, which lets the code below ConfirmAlarms tell
      // a synchronization from an ordinary confirmation. A return added between the two
      // assignments would leave it set.
      synchronizing = 1;
      ConfirmAlarms(cmSynchronize, s.empty() ? 0 : DWORD(s.size() - 1), s.c_str(), time, date);
      synchronizing = 0;
      return true;
    }
    default: return false;
  }
}

}  // namespace vi_alarm
