// The alarm instrument's list and tool bar (vi_alarm/alarm.h): which
// records the list shows and on which line, the text of a line and of the
// alarm message, the rebuild of the list, the tool bar's controls and the
// list box, the filter check boxes, and opening the two windows.
//
// The list's order is the one the insertion loops of a line at a time
// leave (by priority: ascending, no priority last, equal priorities in
// record order; by duration: the newest first; by rise: record order), but
// a rebuild sorts the shown records once instead of walking the lines for
// each of them, and a single event finds its line in one pass.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_ardt/ardt.h"
#include "qk_main/core.h"
#include "qk_serv/run_messages.h"
#include "rtbase/str.h"
#include "vi_alarm/alarm.h"
#include "vi_alarm/list_box.h"
#include "vi_alarm/windows.h"
#include "vi_frame/reading.h"
#include "vi_store_/icons.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace vi_alarm {

namespace {

using vi_frame::TextHigh;

// Longest text of one field in a message line, without the closing zero; the value buffer in
// MessageText is therefore one character larger.
constexpr DWORD kFieldHigh = 255;
// The tool bar's text height margin.
constexpr INT kToolBarTextMargin = 2;

// The tool bar's slots: command, library icon (0: the stock open icons),
// tool tip key and default.
struct TToolSlot {
  DWORD Command;
  DWORD Icon;
  const char* Key;
  const char* Default;
};
// The order matters: a slot's index gives its place from the left, the first kToolButtons entries
// become push buttons and the rest check boxes. The check box at index j after them stands for bit
// j of listFilter and of disabledButtons, so reordering the rows means changing those bits too.
const TToolSlot kToolSlots[kToolButtons + kFilterButtons] = {
    {cmFileBox, 0, "_btSelectAlarmFile", "Výběr archivního souboru alarmů"_cz},
    {cmShowManager, 1021, "_btShowAlarmManager", "Zobrazit okno podrobného popisu alarmu"_cz},
    {cmCloseManager, 1022, "_btHideAlarmManager", "Skrýt okno podrobného popisu alarmu"_cz},
    {cmFilterActive, 1015, "_btShowActiveAlarms", "Zobrazovat aktivní alarmy"_cz},
    {cmFilterActiveConfirmed, 1016, "_btShowActiveConfirmedAlarms", "Zobrazovat aktivní potvrzené alarmy"_cz},
    {cmFilterInactive, 1013, "_btShowFinishedAlarms", "Zobrazovat skončené alarmy"_cz},
    {cmFilterInactiveConfirmed, 1014, "_btShowFinishedConfirmedAlarms", "Zobrazovat skončené potvrzené alarmy"_cz},
};

// The legend the list shows while the application does not run.
struct TLegendLine {
  const char* Text;
  bool Confirmed;
};
// The order must match the colour array in CreateToolBar, which is read with the same index.
const TLegendLine kLegend[] = {
    {"Aktivní alarm"_cz, false},
    {"Aktivní potvrzený alarm"_cz, true},
    {"Neaktivní alarm"_cz, false},
    {"Neaktivní potvrzený alarm"_cz, true},
};

// Today's date or the time of day as the user's text with every digit a
// "?": where a date or time will stand once it is known.
std::string Mask(std::string text) {
  for (char& c : text)
    if (c >= '0' && c <= '9') c = '?';
  return text;
}

// Puts the separator before every field but the first, so fields the caller skips leave no stray
// ", " behind.
void Append(std::string& line, bool& first, const std::string& field) {
  if (!first) line += ", ";
  line += field;
  first = false;
}

}  // namespace

// Tells whether the filter lets the record stay in the list after this event. It must be called
// once r.state already holds the event's result, because finish and confirmation are judged by the
// state flags; a rise looks at the filter alone.
bool CAlarm::IsShownAfterEvent(const TAlarmRecord& r, DWORD event) const {
  const DWORD f = listFilter, s = r.state;
  switch (event) {
    case evRise: return (f & lfActive) != 0;
    case evFinish:
      return ((f & lfInactive) && !(s & rsConfirmed)) || ((f & lfInactiveConfirmed) && (s & rsConfirmed));
    case evConfirmation:
      return ((f & lfActiveConfirmed) && (s & rsActive) && (s & rsConfirmed)) ||
             ((f & lfInactiveConfirmed) && (s & rsFinished) && (s & rsConfirmed));
    default: return false;
  }
}

// Sort key for the priority order, smaller first. Priority 0 or a missing definition gives the
// largest 64-bit value, which no 32-bit priority can reach, so such records sort behind all
// others.
std::uint64_t CAlarm::ListOrderKey(const TAlarmRecord& r) {
  const DWORD p = r.definition != nullptr ? r.definition->priority : 0;
  return p == 0 ? std::numeric_limits<std::uint64_t>::max() : p;
}

// Expects the indices in record order. The sort must stay stable to keep equal priorities that
// way: records 0 to 3 with priorities 2, 0, 1, 2 come out as 2, 0, 3, 1. For the duration order
// the indices are just reversed. Other modes leave them as they are.
void CAlarm::OrderForList(const TAlarmRecord* records, DWORD sortMode, std::vector<DWORD>& shown) {
  if (sortMode == smByPriority)
    std::stable_sort(shown.begin(), shown.end(),
                     [records](DWORD a, DWORD b) { return ListOrderKey(records[a]) < ListOrderKey(records[b]); });
  else if (sortMode == smByDuration)
    std::reverse(shown.begin(), shown.end());
}

// Finds the line for a record about to be inserted and makes room by raising the positions of the
// records at and below it. It changes the records only; the caller must store the result in
// r.listPosition and insert the line into the list box.
DWORD CAlarm::ListPositionForNewRecord(TAlarmRecord& r) {
  const DWORD last = listBox != nullptr ? DWORD(listBox->GetLastIndex()) : 0;
  // Hidden records have position 0 and callers pass 1 or more, so hidden ones stay untouched. The
  // record being placed is left out as well.
  const auto moveDownFrom = [&](DWORD line) {
    for (DWORD i = 0; i < recordCount; ++i)
      if (records[i].listPosition >= line && &records[i] != &r) ++records[i].listPosition;
  };
  switch (sortMode) {
    case smByPriority: {
      const std::uint64_t key = ListOrderKey(r);
      if (key == std::numeric_limits<std::uint64_t>::max()) return last + 1;
      // The new record is already among the records, so it must not claim a line in the scan
      // below.
      r.listPosition = 0;
      // The first record (in record order) on each line, in one pass; the
      // walk over the lines ends at the first line without a record.
      std::vector<const TAlarmRecord*> onLine(std::size_t(recordCount) + 1, nullptr);
      for (DWORD i = 0; i < recordCount; ++i) {
        const DWORD p = records[i].listPosition;
        if (p != 0 && p <= recordCount && onLine[p] == nullptr) onLine[p] = &records[i];
      }
      for (DWORD p = 1; p <= recordCount && onLine[p] != nullptr; ++p) {
        if (ListOrderKey(*onLine[p]) > key) {
          moveDownFrom(p);
          return p;
        }
      }
      return last + 1;
    }
    case smByDuration:
      moveDownFrom(1);
      return 1;
    default: return last + 1;
  }
}

// Builds the text by walking messageContent in order and joining the chosen fields. The output is
// emptied first, so a null record or one without a definition gives an empty text. The short form
// leaves out the finish and confirmation stamps.
void CAlarm::MessageText(bool shortForm, const TAlarmRecord* r, DWORD high, char* out) {
  if (out == nullptr) return;
  rtbase::StrAssign(high, out, 0, "");
  if (r == nullptr || r->definition == nullptr) return;
  const CAlarmItem* d = r->definition;
  const std::string dateMask = Mask(FormatAlarmDate(qk_ardt::Today()));
  const std::string timeMask = Mask(FormatAlarmTime(vcore::GetTimeMS()));
  std::string line;
  bool first = true;
  for (DWORD code : messageContent) {
    std::string field;
    switch (code) {
      // Here and in the cases below, continue goes on with the loop over the codes, so the field
      // and its separator are both skipped.
      case mcNone: continue;
      case mcRiseDate: field = FormatAlarmDate(r->rise.date); break;
      case mcRiseTime: field = FormatAlarmTime(r->rise.time); break;
      case mcFinishDate:
      case mcFinishTime:
      case mcConfirmDate:
      case mcConfirmTime: {
        if (shortForm) continue;
        const bool finish = code == mcFinishDate || code == mcFinishTime;
        const bool date = code == mcFinishDate || code == mcConfirmDate;
        // Until the matching state flag is set the stamp has no meaning yet, so the masked date or
        // time is shown instead.
        const bool known = (r->state & (finish ? rsFinished : rsConfirmed)) != 0;
        const TAlarmStamp& s = finish ? r->finish : r->confirm;
        field = !known ? (date ? dateMask : timeMask) : date ? FormatAlarmDate(s.date) : FormatAlarmTime(s.time);
        break;
      }
      case mcGroup: field = Text(d->group, kGroupHigh); break;
      case mcText: field = Text(d->text, kTextHigh); break;
      case mcValue: {
        char value[kFieldHigh + 1] = "";
        qk_arcom::GetValueString(r->rise.value, kFreeDecimals, kStateTextHigh, d->actions.textForTrue, kStateTextHigh,
                                 d->actions.textForFalse, kFieldHigh, value);
        field = value;
        break;
      }
      case mcOperator: field = Text(r->rise.operatorName, kOperatorHigh); break;
      case mcPriority: field = std::to_string(d->priority); break;
      default: continue;
    }
    // Keeps one long field from taking up the whole line.
    if (field.size() > kFieldHigh) field.resize(kFieldHigh);
    Append(line, first, field);
  }
  rtbase::StrAssign(high, out, TextHigh(line.c_str()), line.c_str());
}

TAlarmRecord* CAlarm::SelectedListRecord() {
  if (listBox == nullptr) return nullptr;
  const INT line = listBox->GetSelIndex();
  // Lines count from 1. A position of 0 marks a hidden record, so it must not be looked up as if
  // it were a line.
  return line > 0 ? FindRecordAtPosition(DWORD(line)) : nullptr;
}

// Empties the list box and fills it again from the records, giving each shown record its line
// number and each hidden one 0. The pending flag is cleared even when there is no list box.
void CAlarm::RebuildAlarmList() {
  listRefreshPending = 0;
  if (listBox == nullptr) return;
  char selected[kMessageHigh + 1] = "";
  // The selection is remembered by its text, since line numbers may change in the rebuild. It has
  // to be read before the list is emptied.
  listBox->GetSelString(kMessageHigh, selected);
  listBox->DeleteList();
  // The shown records with their icon and colour, in record order.
  std::vector<DWORD> shown;
  shown.reserve(recordCount);
  std::vector<BYTE> kind(recordCount, 0);
  for (DWORD i = 0; i < recordCount; ++i) {
    TAlarmRecord& r = records[i];
    r.listPosition = 0;
    const DWORD s = r.state;
    // 0 means hidden; 1 to 4 index the colour array below, and the even kinds are the confirmed
    // ones, which get the icon.
    BYTE k = 0;
    if ((listFilter & lfActive) && (s & rsActive) && !(s & rsConfirmed)) k = 1;
    else if ((listFilter & lfActiveConfirmed) && (s & rsActive) && (s & rsConfirmed)) k = 2;
    else if ((listFilter & lfInactive) && (s & rsFinished) && !(s & rsConfirmed)) k = 3;
    else if ((listFilter & lfInactiveConfirmed) && (s & rsFinished) && (s & rsConfirmed)) k = 4;
    if (k == 0) continue;
    // Showing an active alarm, confirmed or not, takes its "new" flag away; finished records keep
    // theirs.
    if (k <= 2) r.state &= ~rsNew;
    kind[i] = k;
    shown.push_back(i);
  }
  OrderForList(records, sortMode, shown);
  const DWORD colors[] = {0, activeAlarmColor, activeConfirmedAlarmColor, inactiveAlarmColor,
                          inactiveConfirmedAlarmColor};
  // Redrawing is held back while lines are added and must be switched on again after the loop.
  if (listBox->Pane != nullptr) listBox->Pane->SetRedraw(false);
  char line[kMessageHigh + 1];
  for (std::size_t n = 0; n < shown.size(); ++n) {
    TAlarmRecord& r = records[shown[n]];
    r.listPosition = DWORD(n + 1);
    MessageText(false, &r, kMessageHigh, line);
    const BYTE k = kind[shown[n]];
    listBox->AddColorString(kMessageHigh, line, (k == 2 || k == 4) ? confirmedIcon : nullptr, colors[k]);
  }
  if (listBox->Pane != nullptr) listBox->Pane->SetRedraw(true);
  const INT found = listBox->FindString(kMessageHigh, selected);
  // If the remembered text is no longer found, for example because the record's state changed its
  // stamps, the first line is selected.
  listBox->SetSelIndex(found > 0 ? found : 1);
  listBox->DisplayUpdate();
  if (confirmWindow != nullptr) confirmWindow->ShowDescription();
}

// Updates the list for one event without a rebuild. A hidden record that is now visible gets a new
// line, a shown one is rewritten in place, and one the filter now rejects loses its line. A record
// that was hidden and stays so changes nothing.
void CAlarm::ShowEventInList(TAlarmRecord& r, DWORD event) {
  if (listBox == nullptr || event > evConfirmation) return;
  const bool visible = IsShownAfterEvent(r, event);
  const bool confirmed = (r.state & rsConfirmed) != 0;
  DWORD color = activeAlarmColor;
  vgr::TIcon icon = nullptr;
  if (event == evFinish) {
    color = confirmed ? inactiveConfirmedAlarmColor : inactiveAlarmColor;
    icon = confirmed ? confirmedIcon : nullptr;
  } else if (event == evConfirmation) {
    color = (r.state & rsFinished) ? inactiveConfirmedAlarmColor : activeConfirmedAlarmColor;
    icon = confirmedIcon;
  }
  char line[kMessageHigh + 1];
  if (r.listPosition == 0 && visible) {
    // The position must be settled first, as it also shifts the other records to match the line
    // inserted below.
    r.listPosition = ListPositionForNewRecord(r);
    MessageText(false, &r, kMessageHigh, line);
    listBox->InsertColorString(kMessageHigh, line, icon, color, INT(r.listPosition));
    // An existing selection is left alone; the new line is selected only when nothing was.
    if (listBox->GetSelIndex() == 0) listBox->SetSelIndex(INT(r.listPosition));
    listBox->DisplayUpdate();
  } else if (r.listPosition != 0 && visible) {
    // The SetSel calls below act on the selected line, so the record's line is selected first, and
    // the selection stays there afterwards.
    listBox->SetSelIndex(INT(r.listPosition));
    listBox->SetSelIcon(icon);
    MessageText(false, &r, kMessageHigh, line);
    listBox->SetSelString(kMessageHigh, line);
    listBox->SetSelColor(color);
    listBox->DisplayUpdate();
  } else if (r.listPosition != 0) {
    listBox->DeleteIndex(INT(r.listPosition));
    r.listPosition = 0;
    // The records below still carry their old line numbers at this point; RebuildAlarmList
    // renumbers them and clears this flag.
    listRefreshPending = 1;
  }
}

// --- The tool bar and the list box ---------------------------------------------------------

void CAlarm::DropToolBar() {
  for (CAlarmToolButton*& b : toolButtons) {
    if (b == nullptr) continue;
    b->Done();
    delete b;
    b = nullptr;
  }
  for (CAlarmToolCheckBox*& b : filterButtons) {
    if (b == nullptr) continue;
    b->Done();
    delete b;
    b = nullptr;
  }
  if (listBox != nullptr) {
    listBox->Done();
    delete listBox;
    listBox = nullptr;
  }
}

// Builds the controls anew according to the content flags, so it can be called again after a
// change of font, size or content. The tool bar's height is worked out first because the button
// rectangles and the top of the list box depend on it.
void CAlarm::CreateToolBar() {
  DropToolBar();
  const vgr::HFONT font = PGContext != nullptr && PGContext->Font != nullptr ? PGContext->Font : vgr::DefaultFont();
  toolBarHeight = std::max(kButtonSide, vgr::GetTextD(font) + kToolBarTextMargin);
  buttonWidth = toolBarHeight;
  if (content & ctToolBar) {
    qk_main::RunMsgScanner.Scanner.SetSection(TextHigh(kMessageSection), kMessageSection);
    // The filter check boxes make sense only with a list to filter, so without one the bar ends
    // after the push buttons.
    const DWORD slots = (content & ctListBox) ? kToolButtons + kFilterButtons : kToolButtons;
    for (DWORD i = 0; i < slots; ++i) {
      const TToolSlot& slot = kToolSlots[i];
      const char* tip =
          qk_main::RunMsgScanner.GetKeyPMsg(TextHigh(slot.Key), slot.Key, TextHigh(slot.Default), slot.Default);
      // Slots are square and stand side by side: with a height of 24, slot 2 starts at x = 48.
      const view::TRect rect{INT(i) * buttonWidth, 0, buttonWidth, toolBarHeight};
      const vgr::TIcon iconUp = slot.Icon == 0 ? vstock::siconOpen : vi_store_::DrawingIcon(slot.Icon);
      const vgr::TIcon iconGrey = slot.Icon == 0 ? vstock::siconGOpen : nullptr;
      qk_arcom::CToolButton* control = nullptr;
      if (i < kToolButtons) {
        auto* b = new CAlarmToolButton;
        b->Receiver = this;
        toolButtons[i] = b;
        control = b;
        b->Init(rect, iconUp, iconGrey, "", slot.Command, tip);
        b->Context24 = &buttonUpContext;
        b->Context25 = &buttonDownContext;
      } else {
        auto* b = new CAlarmToolCheckBox;
        b->Receiver = this;
        filterButtons[i - kToolButtons] = b;
        b->Init(rect, iconUp, iconGrey, "", slot.Command, tip);
        b->Context24 = &buttonUpContext;
        b->Context25 = &buttonDownContext;
        Register(b);
      }
      // Stays null for a check box, which was registered in its own branch, so no control is
      // registered twice.
      if (control != nullptr) Register(control);
    }
    // The list box does not exist yet, so the rebuild this triggers only clears the pending flag;
    // the call serves to set the check marks.
    if (content & ctListBox) SyncFilterButtons();
  }
  if (content & ctListBox) {
    listBox = new CAlarmListBox;
    const bool bar = (content & ctToolBar) != 0;
    // Below the bar the list takes the full width; without a bar it leaves one pixel free on each
    // side, so 200 by 100 becomes 198 by 98. The max calls keep a very small instrument from
    // giving negative sizes.
    const view::TRect rect = bar ? view::TRect{0, toolBarHeight, std::max(0, Rect.w), std::max(0, Rect.h - toolBarHeight)}
                                 : view::TRect{1, 1, std::max(0, Rect.w - 2), std::max(0, Rect.h - 2)};
    listBox->Init(rect, this);
    listBox->Receiver = this;
    Register(listBox);
    if (!CompiledForRun()) {
      const DWORD colors[] = {activeAlarmColor, activeConfirmedAlarmColor, inactiveAlarmColor,
                              inactiveConfirmedAlarmColor};
      for (std::size_t i = 0; i < std::size(kLegend); ++i)
        listBox->AddColorString(TextHigh(kLegend[i].Text), kLegend[i].Text,
                                kLegend[i].Confirmed ? confirmedIcon : nullptr, colors[i]);
      listBox->SetSelIndex(1);
      listBox->DisplayUpdate();
    }
  }
  NewRect(Rect);
}

// Carries listFilter over to the check boxes and then rebuilds the list to match. Bit i belongs to
// box i: a filter of 5 checks boxes 0 and 2.
void CAlarm::SyncFilterButtons() {
  for (DWORD i = 0; i < kFilterButtons; ++i)
    if (filterButtons[i] != nullptr) filterButtons[i]->SetChecked((listFilter >> i) & 1u);
  RebuildAlarmList();
}

// A set bit disables the box, the other way round from listFilter, where a set bit checks it. An
// open confirmation window is told to update its own filter buttons too.
void CAlarm::SyncDisabledButtons() {
  for (DWORD i = 0; i < kFilterButtons; ++i) {
    if (filterButtons[i] == nullptr) continue;
    filterButtons[i]->SetDisable(((disabledButtons >> i) & 1u) != 0);
  }
  if (confirmWindow != nullptr) confirmWindow->EnableFilterButtons();
}

// --- The windows -----------------------------------------------------------------------------

void CAlarm::RetireWindow(view::CView* window) {
  FreeRetiredWindow();
  retiredWindow_ = window;
}

void CAlarm::FreeRetiredWindow() {
  delete retiredWindow_;
  retiredWindow_ = nullptr;
}

// Gives the middle of this instrument, not of the screen, in absolute coordinates. The incoming
// values are overwritten.
void CAlarm::CentreOnScreen(INT& x, INT& y) {
  x = Rect.w / 2;
  y = Rect.h / 2;
  ConvertToAbs(x, y);
}

// Makes the window visible, on the screen and selected. A new window is placed and registered with
// the root first; an existing one is restored if minimized and moved only when part of it lies
// outside the screen.
void CAlarm::BringWindowForward(vwin::CWindow* w, bool created) {
  const INT screenW = vcore::ScreenWidth, screenH = vcore::ScreenDepth;
  // The right and bottom edges are corrected before the left and top, so a window too large for
  // the screen keeps its top left corner visible. On a screen 1000 wide, a window of 300 at x =
  // 800 moves to 700, while one of 1200 ends at 0.
  const auto inside = [&](view::TRect r) {
    if (r.x + r.w > screenW) r.x = screenW - r.w;
    if (r.y + r.h > screenH) r.y = screenH - r.h;
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    return r;
  };
  if (created) {
    w->NewRect(inside(w->Rect));
    if (auto* root = dynamic_cast<view::CNodeView*>(GetRoot())) root->RegisterFirst(w);
  }
  if (w->WinState() == vwin::wstMinimized) w->Restore();
  bool moved = created;
  // Read after a possible restore, so that the check sees the restored rectangle.
  const view::TRect r = w->Rect;
  if (r.x < 0 || r.y < 0 || r.x + r.w > screenW || r.y + r.h > screenH) {
    w->Hide();
    w->NewRect(inside(r));
    moved = true;
  }
  if (!w->IsSelected()) {
    w->Select();
    moved = true;
  }
  // A window already selected and in place is not shown again.
  if (moved) w->Show();
  // The screen window takes the title once it exists.
  if (created) {
    const std::string title = w->WinTitle();
    w->SetWinTitle(title.c_str());
  }
}

// Creates the window on first use and later brings the same one forward. Access is checked before
// anything is created, and a retired window is freed before a new one is made.
void CAlarm::ShowManagerWindow() {
  if (!AccessAllowed()) return;
  const bool created = managerWindow == nullptr;
  if (created) {
    FreeRetiredWindow();
    INT x = 0, y = 0;
    CentreOnScreen(x, y);
    managerWindow = new CAlarmManagerWindow;
    managerWindow->Init(view::TRect{x, y, 0, 0}, this);
  }
  BringWindowForward(managerWindow, created);
}

// Works like ShowManagerWindow, with its own window pointer. While that pointer is set,
// RebuildAlarmList and SyncDisabledButtons also keep the window up to date.
void CAlarm::ShowConfirmWindow() {
  if (!AccessAllowed()) return;
  const bool created = confirmWindow == nullptr;
  if (created) {
    FreeRetiredWindow();
    INT x = 0, y = 0;
    CentreOnScreen(x, y);
    confirmWindow = new CAlarmDetailWindow;
    confirmWindow->Init(view::TRect{x, y, 0, 0}, this);
  }
  BringWindowForward(confirmWindow, created);
}

}  // namespace vi_alarm
