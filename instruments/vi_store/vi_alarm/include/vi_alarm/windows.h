// The alarm instrument's two windows.
//
// CAlarmManagerWindow ("Správce alarmů") is for an instrument without a
// list of its own: the last alarm's text, the archive file, four lists
// (active, active confirmed, finished, finished confirmed), a "Potvrdit"
// button with its scope (the selected alarm, all, a group) for each
// frame, and the description of one record chosen by a row of radio
// buttons. CAlarmDetailWindow ("Podrobný popis alarmu") stands beside the
// instrument's list and describes its selected record; it confirms, sets
// the list's filter and steps through the list.
//
// Both read the owner's records and definitions and hand every change to
// the owner; they keep no record pointer across a call that may add or
// remove records. A line of a manager list maps back to its record
// through the record's managerList and managerLine.
//
// Ownership: a window owns its controls; the owner (not owned) creates
// the window, keeps it while it is open and frees it after it ended (Done
// tells the owner with command 1012 or 1025). Threads: the GUI thread
// only. Errors: none; a missing record or definition leaves the
// description empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vi_alarm/alarm.h"
#include "vi_alarm/list_box.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace vi_alarm {

// The description of one record, shared by both windows.
struct TAlarmDescription {
  struct TRow {
    char dateTime[kGroupHigh + 1] = {};
    char value[79 + 1] = {};
    char operatorName[kTextHigh + 1] = {};
  };
  char text[kTextHigh + 1] = {};
  char group[kGroupHigh + 1] = {};
  char priority[5 + 1] = {};
  TRow rows[3];
  void Clear();
  // Fills the buffers from a record with a definition; a null record or
  // one without a definition leaves them empty. A stamp without a date
  // leaves its row empty.
  void Describe(const TAlarmRecord* record);
};

// The base both windows share: their controls (owned), texts of the
// runtime message file, and the description's fields.
class CAlarmWindowBase : public vwin::CWindow {
 public:
  CAlarm* owner = nullptr;
  TAlarmDescription description;

 protected:
  // Makes a control of the window (kept until the window is freed); Place
  // registers it with its parent (null: the window).
  template <class T>
  T* Make() {
    auto* control = new T;
    controls_.emplace_back(control);
    return control;
  }
  void Place(view::CView* control, view::CNodeView* parent);
  // The top of a group's interior (under a framed group's title line):
  // the controls of a group stand relative to it.
  static INT InteriorTop(view::CNodeView* parent);
  // The window's client area of that size (display pixels).
  void SetClientSize(INT w, INT h);
  // A radio button of natural size at x in a group's row; x moves to its
  // right edge.
  vcont::CRadioButton* RadioRow(vcont::CButtonGroup* group, INT& x, const char* text, INT hot, bool on);
  // A label of natural size at a design point; gives it.
  vcont::CStaticText* Label(view::CNodeView* parent, INT x, INT y, const char* text);
  // A value field (one line, its buffer's text).
  vcont::CStaticText* Field(view::CNodeView* parent, INT x, INT y, INT w, const char* text);
  // The texts of the twelve value fields from the description.
  void ShowFields(vcont::CStaticText* const (&fields)[12]);
  static std::string Message(const char* key, const char* fallback);
  static INT HotPos(const char* key, INT fallback);
  // The window's title: the owner's name, " - " and the text, cut to 79.
  std::string TitleOf(const char* text) const;

 private:
  std::vector<std::unique_ptr<view::CView>> controls_;
};

class CAlarmManagerWindow : public CAlarmWindowBase {
 public:
  void Init(const vcore::TRect& rect, CAlarm* owner);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void ResetLists() { FillLists(false); }
  void RefreshLists() { FillLists(true); }
  // The four lists from the owner's records (one pass and a stable sort
  // of the active ones), then the description.
  void FillLists(bool keepSelection);
  void ShowDescription();
  void ConfirmSelection(bool fromActiveFrame);
  TAlarmRecord* FindRecord(DWORD line, vcont::CListBox* list);
  TAlarmRecord* SelectedRecord(vcont::CListBox* list);
  // The last-alarm text repainted.
  void ShowLastAlarm();
  // Whether a mouse event lies on the last alarm's text.
  bool OnLastAlarm(vcore::TEvent* event);

  vcont::CStaticText* lastAlarmField = nullptr;
  vcont::CStaticText* fileNameField = nullptr;
  vcont::CListBox* activeList = nullptr;
  vcont::CListBox* activeConfirmedList = nullptr;
  vcont::CComboBox* activeScope = nullptr;
  vcont::CListBox* finishedList = nullptr;
  vcont::CListBox* finishedConfirmedList = nullptr;
  vcont::CComboBox* finishedScope = nullptr;
  vcont::CButtonGroup* descriptionFor = nullptr;
  vcont::CStaticText* fields[12] = {};

};

class CAlarmDetailWindow : public CAlarmWindowBase {
 public:
  void Init(const vcore::TRect& rect, CAlarm* owner);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void ShowDescription();
  TAlarmRecord* SelectedRecord();
  void ShowPrevious();
  void ShowNext();
  void UpdateFilterButtons();
  void EnableFilterButtons();

  vcont::CStaticText* valueFields[12] = {};
  vcont::CButtonGroup* confirmationScope = nullptr;
  vcont::CComboBox* groupCombo = nullptr;
  CAlarmToolCheckBox* filterButtons[kFilterButtons] = {};
  CAlarmToolButton* previousButton = nullptr;
  CAlarmToolButton* nextButton = nullptr;

 private:
  // Steps while Page Down (next) or Page Up is held.
  void StepWhileHeld(vcore::TEvent* event, bool next);
};

// The distinct non-empty groups of the owner's definitions in their order.
std::vector<std::string> AlarmGroups(CAlarm& owner);

}  // namespace vi_alarm
