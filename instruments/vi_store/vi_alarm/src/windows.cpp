// The alarm manager window and the alarm detail window
// (vi_alarm/windows.h): their layout in units of 1/96 inch, their texts
// from the runtime message file, the description of a record, filing the
// records into the manager's four lists, and confirming from both.
#include "vi_alarm/windows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_ardt/ardt.h"
#include "qk_main/core.h"
#include "qk_serv/run_messages.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "vi_frame/reading.h"
#include "vi_store/frame.h"
#include "vi_store_/icons.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vkeys.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace vi_alarm {

namespace {

using vi_frame::TextHigh;

// The windows' frame options (a dialog-like tool window with a close box).
constexpr std::uint32_t kWindowStyle = 0x0B53 | vwin::wsSysMenu;
// Sizes of the client area, not of the outer window: each Init creates its window with them and
// then calls SetClientSize, which adds what the frame takes.
constexpr INT kManagerW = 535, kManagerH = 455;
constexpr INT kDetailW = 525, kDetailH = 220;
// Longest caption in characters; TitleOf cuts whatever goes beyond it.
constexpr DWORD kTitleHigh = 79;
constexpr INT kFieldH = 17;
constexpr INT kToolSide = 28;
// This gap and kFieldEndGap are added to widths that are already scaled, so they count display
// pixels, unlike the layout numbers passed to ScaledRect.
constexpr INT kLabelGap = 10;
constexpr INT kFieldEndGap = 5;
// The framework's close command.
constexpr DWORD kCloseCommand = vcore::cmClose;
// Page Down and Page Up (the framework's key codes 0x2200 and 0x2100).
constexpr std::uint32_t kKeyNext = vcore::VK_NEXT, kKeyPrevious = vcore::VK_PRIOR;
constexpr DWORD kValueHigh = 79;
constexpr DWORD kConfirmButtonIcon = 1012;
// descriptionFor's values and confirmationScope's.
enum : std::uint32_t { dfLast = 1, dfActive = 2, dfActiveConfirmed = 4, dfFinished = 8, dfFinishedConfirmed = 16 };
// Both sets are single bits in the order in which the radio buttons are registered: first button
// 1, second 2, third 4. The order of a radio table and these values must change together.
enum : std::uint32_t { csSelected = 1, csGroup = 2, csAll = 4 };
// The scope combos' fixed lines.
constexpr INT kScopeSelected = 1, kScopeAll = 2;

// ScaleToDisplay changes a pair in place, so the coordinate that is not wanted goes in as 0 and is
// dropped.
INT Scaled(INT v) {
  INT x = v, y = 0;
  utilkit::ScaleToDisplay(x, y);
  return x;
}
INT ScaledY(INT v) {
  INT x = 0, y = v;
  utilkit::ScaleToDisplay(x, y);
  return y;
}
// Callers pass 0 for a width or height that they work out from the font afterwards; only the other
// members of the result are then used.
vcore::TRect ScaledRect(INT x, INT y, INT w, INT h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return vcore::TRect{x, y, w, h};
}
// Taken from the default font and therefore already in display units; it must not go through
// Scaled again.
INT LineHeight() { return vgr::GetTextD(vgr::DefaultFont()); }
INT TextWidth(const std::string& s) { return vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(s.size()), s.data()); }

// The texts of both windows: key, default, and the hot-key key with its
// default position (none: -1).
struct TWindowText {
  // Key is looked up in the message section chosen last; Default is the text used when the lookup
  // falls back.
  const char* Key;
  const char* Default;
};
const TWindowText tText{"_Text", "Text"}, tGroup{"_Group", "Skupina"}, tPriority{"_Priority", "Priorita"},
    tDateAndTime{"_DateAndTime", "Datum a čas"_cz}, tValue{"_Value", "Hodnota"}, tOperator{"_Operator", "Operátor"_cz},
    tRise{"_Rise", "Vznik"}, tFinish{"_Finish", "Konec"}, tConfirm{"_Confirm", "Potvrzení"_cz};

std::string WindowText(const TWindowText& t);

// A static text that tells its press (the last alarm's text, whose press
// the control takes before the window would see it).
class CPressableText : public vcont::CStaticText {
 public:
  // May stay empty, since Pressed tests it before the call. The manager's callback captures its
  // window, so it must not be called once that window is gone.
  std::function<void()> OnPress;

 protected:
  void Pressed() override {
    if (OnPress) OnPress();
  }
};

}  // namespace

// --- The description -------------------------------------------------------------------------

void TAlarmDescription::Clear() { *this = TAlarmDescription{}; }

// Copies everything into the description's own buffers, so the shown texts do not depend on the
// record staying in place. Clear comes first: a null record, or one without a definition, leaves
// all texts blank instead of those of the record shown before.
void TAlarmDescription::Describe(const TAlarmRecord* r) {
  Clear();
  if (r == nullptr || r->definition == nullptr) return;
  const CAlarmItem* d = r->definition;
  // The lengths passed here are highest indexes, not sizes, which is why the buffers measured with
  // sizeof below are given as sizeof - 1.
  rtbase::StrAssign(kTextHigh, text, kTextHigh, d->text);
  rtbase::StrAssign(kGroupHigh, group, kGroupHigh, d->group);
  const std::string p = std::to_string(d->priority);
  rtbase::StrAssign(sizeof priority - 1, priority, TextHigh(p.c_str()), p.c_str());
  // This order fixes the meaning of rows[0], rows[1] and rows[2]; the rowLabels tables in both
  // windows list their captions in the same order.
  const TAlarmStamp* stamps[3] = {&r->rise, &r->finish, &r->confirm};
  for (int i = 0; i < 3; ++i) {
    const TAlarmStamp& s = *stamps[i];
    // A stamp without a date stands for an event that has not happened yet, such as the finish of
    // an alarm still active. Its row stays blank from Clear.
    if (s.date == kNoDate) continue;
    const std::string dt = FormatAlarmDate(s.date) + ", " + FormatAlarmTime(s.time);
    rtbase::StrAssign(sizeof rows[i].dateTime - 1, rows[i].dateTime, TextHigh(dt.c_str()), dt.c_str());
    // The item supplies the wording for a true and a false value, so two alarms with the same
    // stamped value can show different texts here.
    qk_arcom::GetValueString(s.value, kFreeDecimals, kStateTextHigh, d->actions.textForTrue, kStateTextHigh,
                             d->actions.textForFalse, kValueHigh, rows[i].value);
    rtbase::StrAssign(sizeof rows[i].operatorName - 1, rows[i].operatorName, kOperatorHigh, s.operatorName);
  }
}

// Collects the distinct group names in the order of their first appearance, leaving out empty
// ones. Items with the groups A, empty, B, A give A, B. The cast relies on owner.items holding
// nothing but CAlarmItem elements.
std::vector<std::string> AlarmGroups(CAlarm& owner) {
  std::vector<std::string> groups;
  for (vlist::CListElem* e = owner.items.first; e != nullptr; e = e->next) {
    const std::string g = Text(static_cast<CAlarmItem*>(e)->group, kGroupHigh);
    if (!g.empty() && std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  return groups;
}

// --- What both windows share -----------------------------------------------------------------

namespace {

// The lookup uses the scanner's current section, so SetSection must have run before; both Init
// methods do that ahead of their first text. The result is a copy, and a null answer becomes an
// empty string.
std::string WindowText(const TWindowText& t) {
  const char* s = qk_main::RunMsgScanner.GetKeyPMsg(TextHigh(t.Key), t.Key, TextHigh(t.Default), t.Default);
  return s != nullptr ? s : "";
}

}  // namespace

std::string CAlarmWindowBase::Message(const char* key, const char* fallback) {
  return WindowText(TWindowText{key, fallback});
}

// The scanner takes the position as a DWORD, so a fallback of -1 is passed as the largest DWORD
// and turns back into -1 in the outer cast if it is returned unchanged.
INT CAlarmWindowBase::HotPos(const char* key, INT fallback) {
  return INT(qk_main::RunMsgScanner.GetKeyHotPos(TextHigh(key), key, DWORD(fallback)));
}

// Builds "name - text". The sizeof operand is not evaluated, so that expression does not touch a
// null owner; without an owner the name part is empty and the title starts with the dash.
std::string CAlarmWindowBase::TitleOf(const char* text) const {
  std::string title = Text(owner != nullptr ? owner->Name.Text : "", sizeof owner->Name.Text - 1) + " - " + text;
  if (title.size() > kTitleHigh) title.resize(kTitleHigh);
  return title;
}

// A null parent means the window itself.
void CAlarmWindowBase::Place(view::CView* control, view::CNodeView* parent) {
  (parent != nullptr ? parent : this)->Register(control);
}

// Height that a framed group loses to its caption line. Children of such a group are moved down by
// it, so the layout numbers can count from below the caption. With a null parent the cast gives
// null and the result is 0.
INT CAlarmWindowBase::InteriorTop(view::CNodeView* parent) {
  auto* group = dynamic_cast<vcont::CButtonGroup*>(parent);
  return group != nullptr && group->Framed() ? LineHeight() : 0;
}

// Corrects the outer size by the difference between the wanted and the present client size. If the
// window is 535 wide and its client area 527, asking for 535 gives 535 + 535 - 527 = 543.
void CAlarmWindowBase::SetClientSize(INT w, INT h) {
  INT cw = 0, ch = 0;
  GetClientSize(cw, ch);
  vwin::CWindow::NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w + w - cw, Rect.h + h - ch});
}

// Adds one button to a row and moves x to its right edge, where the next call starts. With a line
// height of 16 and a text 40 wide, the button is at least 16 + 40 + 10 = 66 wide, so x goes from 5
// to 71 or further.
vcont::CRadioButton* CAlarmWindowBase::RadioRow(vcont::CButtonGroup* group, INT& x, const char* text, INT hot,
                                               bool on) {
  auto* radio = Make<vcont::CRadioButton>();
  radio->Init(vcore::TRect{x, InteriorTop(group), 0, 0}, text, on);
  // The natural size, wide enough for the whole text beside the button.
  radio->Rect.w = std::max(radio->Rect.w, LineHeight() + TextWidth(text) + kLabelGap);
  radio->SetHotPos(hot);
  // Routes the change notice to the window, whose ReceiveEvent handles commands.
  radio->Receiver = this;
  group->Register(radio);
  x += radio->Rect.w;
  return radio;
}

// Only the position is scaled; the size follows the text, so a longer translation widens the
// label. The caption offset is added after scaling because it is already in pixels.
vcont::CStaticText* CAlarmWindowBase::Label(view::CNodeView* parent, INT x, INT y, const char* text) {
  auto* label = Make<vcont::CStaticText>();
  const vcore::TRect at = ScaledRect(x, y, 0, 0);
  label->Init(vcore::TRect{at.x, at.y + InteriorTop(parent), TextWidth(text) + 2, LineHeight()}, text);
  Place(label, parent);
  return label;
}

// Unlike Label, the field has a fixed width from the layout, whatever text is put into it later.
vcont::CStaticText* CAlarmWindowBase::Field(view::CNodeView* parent, INT x, INT y, INT w, const char* text) {
  auto* field = Make<vcont::CStaticText>();
  vcore::TRect at = ScaledRect(x, y, w, kFieldH);
  at.y += InteriorTop(parent);
  field->Init(at, text);
  Place(field, parent);
  return field;
}

// Defines the field order that both Init methods must keep: 0 to 2 are text, group and priority,
// then each row takes three places. The operator of the second row (i = 1) is therefore field 5 +
// 3 = 8. Null fields are skipped.
void CAlarmWindowBase::ShowFields(vcont::CStaticText* const (&f)[12]) {
  const char* texts[12] = {description.text, description.group, description.priority};
  for (int i = 0; i < 3; ++i) {
    texts[3 + 3 * i] = description.rows[i].dateTime;
    texts[4 + 3 * i] = description.rows[i].value;
    texts[5 + 3 * i] = description.rows[i].operatorName;
  }
  for (int i = 0; i < 12; ++i) {
    if (f[i] == nullptr) continue;
    f[i]->SetText(texts[i]);
    f[i]->InvalidateView();
  }
}

// --- The manager window ------------------------------------------------------------------------

void CAlarmManagerWindow::Init(const vcore::TRect& rect, CAlarm* o) {
  // Must be set first, because the title, the last alarm's text and the group lists are all read
  // from it below. Those reads are not guarded, so o must not be null.
  owner = o;
  // Selects the section for every Message, WindowText and HotPos call that follows.
  qk_main::RunMsgScanner.Scanner.SetSection(TextHigh(kMessageSection), kMessageSection);
  const vcore::TRect size = ScaledRect(0, 0, kManagerW, kManagerH);
  // Only the position is taken from rect; the size comes from the layout constants.
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, size.w, size.h}, kWindowStyle,
                      TitleOf(Message("_AlarmManagerTitle", "Správce alarmů"_cz).c_str()).c_str());
  SetClientSize(size.w, size.h);
  INT cw = 0, ch = 0;
  GetClientSize(cw, ch);
  vcont::CStaticText* last = Label(nullptr, 5, 5, Message("_Last", "Poslední"_cz).c_str());
  vcont::CStaticText* file = Label(nullptr, 5, 30, Message("_File", "Soubor").c_str());
  // Both value fields start to the right of the wider of the two labels, so translated labels of
  // different lengths cannot run into them.
  const INT x = std::max(last->Rect.x + last->Rect.w, file->Rect.x + file->Rect.w) + kLabelGap;
  // The fields take the rest of the client width; the lower bound keeps very wide labels from
  // producing a negative width.
  const INT fieldW = std::max(0, cw - kFieldEndGap - x);
  auto* lastText = Make<CPressableText>();
  // Does the same as the left-button branch in ReceiveEvent, for presses the control keeps to
  // itself. descriptionFor is created further down, but it is read only when the press comes.
  lastText->OnPress = [this] {
    descriptionFor->SetValue(dfLast);
    ShowDescription();
  };
  lastAlarmField = lastText;
  lastAlarmField->Init(vcore::TRect{x, ScaledY(4), fieldW, ScaledY(kFieldH)}, owner->lastMessage);
  Place(lastAlarmField, nullptr);
  fileNameField = Make<vcont::CStaticText>();
  fileNameField->Init(vcore::TRect{x, ScaledY(30), fieldW, ScaledY(kFieldH)}, owner->alarmFileName);
  Place(fileNameField, nullptr);

  const INT buttonH = LineHeight() + 8, comboH = LineHeight() + 6;
  // Builds one half of the window, the unconfirmed list above and the confirmed one below, and
  // stores the controls in the members passed by reference. The controls are children of the
  // window, not of the box, so their coordinates count from the window. With fx = 5 the box spans
  // 5 to 265, and the second half starts at 270.
  const auto frame = [&](INT fx, const std::string& title, vcont::CListBox*& list, vcont::CListBox*& confirmed,
                         vcont::CComboBox*& scope, const char* buttonKey, const char* hotKey, INT hot, DWORD command) {
    list = Make<vcont::CListBox>();
    list->Init(ScaledRect(fx + 5, 65, 250, 92));
    list->Receiver = this;
    Place(list, nullptr);
    auto* button = Make<vcont::CButton>();
    const vcore::TRect b = ScaledRect(fx + 5, 158, 80, 0);
    button->Init(vcore::TRect{b.x, b.y, b.w, buttonH}, Message(buttonKey, "Potvrdit").c_str(), command);
    button->Receiver = this;
    button->SetHotPos(HotPos(hotKey, hot));
    Place(button, nullptr);
    scope = Make<vcont::CComboBox>();
    const vcore::TRect c = ScaledRect(fx + 90, 159, 165, 0);
    scope->Init(vcore::TRect{c.x, c.y, c.w, comboH}, vcont::CComboBox::kListOnly | 1);
    scope->Receiver = this;
    Place(scope, nullptr);
    confirmed = Make<vcont::CListBox>();
    confirmed->Init(ScaledRect(fx + 5, 190, 250, 92));
    confirmed->Receiver = this;
    Place(confirmed, nullptr);
    auto* box = Make<vcont::CButtonGroup>();
    box->Init(ScaledRect(fx, 50, 260, 235), title.c_str());
    Place(box, nullptr);
  };
  frame(5, Message("_Active", "Aktivní"_cz), activeList, activeConfirmedList, activeScope,
        "_ActiveConfirmationButton", "_ActiveConfirmationButtonP", 0, cmManagerConfirmActive);
  // Both buttons have the same default text, so their default hot positions differ, 0 and 1, to
  // give them different keys.
  frame(270, Message("_Finished", "Ukončené"_cz), finishedList, finishedConfirmedList, finishedScope,
        "_FinishedConfirmationButton", "_FinishedConfirmationButtonP", 1, cmManagerConfirmFinished);
  const std::string all = Message("_AllAlarms", "Všechny"_cz), selected = Message("_Selected", "Vybraný"_cz);
  for (vcont::CComboBox* scope : {activeScope, finishedScope}) {
    for (const std::string& g : AlarmGroups(*owner)) scope->AddString(g.c_str());
    scope->InsertString(1, all.c_str());
    scope->InsertString(1, selected.c_str());
    scope->SetSelIndex(kScopeSelected);
    scope->ListUpdated();
    scope->DisplayUpdate();
  }

  descriptionFor = Make<vcont::CButtonGroup>();
  descriptionFor->Init(ScaledRect(5, 285, 524, 165), Message("_DescriptionFor", "Popis pro").c_str());
  struct TRadio {
    TWindowText Text;
    const char* Hot;
    INT Pos;
  };
  // The order gives the buttons the values dfLast, dfActive, dfActiveConfirmed, dfFinished and
  // dfFinishedConfirmed, that is 1, 2, 4, 8 and 16.
  const TRadio radios[] = {
      {{"_LastRadioButton", "Poslední"_cz}, "_LastRadioButtonP", 2},
      {{"_ActiveRadioButton", "Aktivní"_cz}, "_ActiveRadioButtonP", 0},
      {{"_ActiveConfirmedRadioButton", "Potvrzené aktivní"_cz}, "_ActiveConfirmedRadioButtonP", 2},
      {{"_FinishedRadioButton", "Ukončené"_cz}, "_FinishedRadioButtonP", 0},
      {{"_FinishedConfirmedRadioButton", "Potvrzené ukončené"_cz}, "_FinishedConfirmedRadioButtonP", 4},
  };
  // The row of radio buttons, each at the right edge of the one before.
  INT rx = Scaled(5);
  // The address comparison is true for the first entry alone, so the window opens describing the
  // last alarm.
  for (const TRadio& r : radios)
    RadioRow(descriptionFor, rx, WindowText(r.Text).c_str(), HotPos(r.Hot, r.Pos), &r == &radios[0]);
  Label(descriptionFor, 10, 25, WindowText(tText).c_str());
  Label(descriptionFor, 10, 45, WindowText(tGroup).c_str());
  Label(descriptionFor, 420, 45, WindowText(tPriority).c_str());
  // The indexes follow the order set by ShowFields.
  fields[0] = Field(descriptionFor, 70, 24, 450, "");
  fields[1] = Field(descriptionFor, 70, 44, 335, "");
  fields[2] = Field(descriptionFor, 470, 44, 50, "");
  Label(descriptionFor, 70, 67, WindowText(tDateAndTime).c_str());
  Label(descriptionFor, 215, 67, WindowText(tValue).c_str());
  Label(descriptionFor, 360, 67, WindowText(tOperator).c_str());
  const TWindowText* rowLabels[3] = {&tRise, &tFinish, &tConfirm};
  // Rows are 20 units apart: the fields lie at 84, 104 and 124, with their labels one unit lower.
  for (int i = 0; i < 3; ++i) {
    Label(descriptionFor, 10, 85 + 20 * i, WindowText(*rowLabels[i]).c_str());
    fields[3 + 3 * i] = Field(descriptionFor, 70, 84 + 20 * i, 140, "");
    fields[4 + 3 * i] = Field(descriptionFor, 215, 84 + 20 * i, 140, "");
    fields[5 + 3 * i] = Field(descriptionFor, 360, 84 + 20 * i, 160, "");
  }
  Place(descriptionFor, nullptr);
  // Stays last: filling the lists and showing a description use the four lists, the radio group
  // and the fields without testing them for null.
  ResetLists();
}

void CAlarmManagerWindow::Done() {
  // Off the screen at once: the owner frees the window later.
  Hide();
  // The owner is told before the base class takes the window down, so it can still deal with a
  // complete window while handling the broadcast.
  if (owner != nullptr) view::CEventHandler::Send(owner, vcore::evBroadcast, cmManagerEnded);
  vwin::CWindow::Done();
}

// Finds the record by the list and line stored in it, since the list boxes hold only texts. Lines
// count from 1, and 0 marks a record that is in no list. The result points into the owner's record
// array, so do not keep it across a call that may remove records.
TAlarmRecord* CAlarmManagerWindow::FindRecord(DWORD line, vcont::CListBox* list) {
  if (owner == nullptr || line == 0) return nullptr;
  for (DWORD i = 0; i < owner->recordCount; ++i) {
    TAlarmRecord& r = owner->records[i];
    if (r.managerList == list && r.managerLine == line) return &r;
  }
  return nullptr;
}

// An index of 0 or less means that nothing is selected and gives null.
TAlarmRecord* CAlarmManagerWindow::SelectedRecord(vcont::CListBox* list) {
  return list != nullptr && list->GetSelIndex() > 0 ? FindRecord(DWORD(list->GetSelIndex()), list) : nullptr;
}

// Rebuilds all four lists from the records in two passes: the first sorts record indexes into
// classes, the second writes the lines and stores list and line back in each record. Anything that
// changes these lists must keep that link exact, because FindRecord depends on it.
void CAlarmManagerWindow::FillLists(bool keepSelection) {
  if (owner == nullptr) return;
  // The position in this array is the class number k worked out below.
  vcont::CListBox* lists[4] = {activeList, activeConfirmedList, finishedList, finishedConfirmedList};
  INT selected[4] = {1, 1, 1, 1};
  std::vector<DWORD> filed[4];
  for (int k = 0; k < 4; ++k) {
    // Has to be read before DeleteList empties the list. Without keepSelection the first line is
    // selected.
    if (keepSelection) selected[k] = lists[k]->GetSelIndex();
    lists[k]->DeleteList();
    filed[k].reserve(owner->recordCount);
  }
  for (DWORD i = 0; i < owner->recordCount; ++i) {
    TAlarmRecord& r = owner->records[i];
    // Cleared for every record, including those that end in no list, so that an old line number
    // cannot match a new line.
    r.managerList = nullptr;
    r.managerLine = 0;
    const DWORD s = r.state;
    // Active is tested before finished, so a record with both bits counts as active. Active and
    // confirmed gives 1, finished and unconfirmed gives 2, and a record with neither active nor
    // finished gives -1 and is left out.
    const int k = (s & rsActive) ? ((s & rsConfirmed) ? 1 : 0) : (s & rsFinished) ? ((s & rsConfirmed) ? 3 : 2) : -1;
    if (k < 0) continue;
    // Being filed in the unconfirmed active list ends the record's new state; records of the other
    // classes keep the bit.
    if (k == 0) r.state &= ~rsNew;
    filed[k].push_back(i);
  }
  // Only the unconfirmed active list follows the sort mode; the other three keep the order of the
  // records.
  CAlarm::OrderForList(owner->records, owner->sortMode, filed[0]);
  for (int k = 0; k < 4; ++k) {
    // Holds back painting while lines are added one by one; it is switched on again before the
    // selection is set. A list without a pane has nothing to hold back.
    if (lists[k]->Pane != nullptr) lists[k]->Pane->SetRedraw(false);
    for (std::size_t n = 0; n < filed[k].size(); ++n) {
      TAlarmRecord& r = owner->records[filed[k][n]];
      r.managerList = lists[k];
      r.managerLine = DWORD(n + 1);
      // A record without a definition still gets an empty line; leaving it out would shift the
      // numbers of all later records.
      lists[k]->AddString(r.definition != nullptr ? Text(r.definition->text, kTextHigh).c_str() : "");
    }
    if (lists[k]->Pane != nullptr) lists[k]->Pane->SetRedraw(true);
    lists[k]->SetSelIndex(selected[k]);
    lists[k]->DisplayUpdate();
  }
  ShowDescription();
}

// The chosen radio button decides whose record is shown. If that list has no selection, or there
// is no last record, r stays null and Describe blanks the fields.
void CAlarmManagerWindow::ShowDescription() {
  if (owner == nullptr) return;
  const TAlarmRecord* r = nullptr;
  switch (descriptionFor->GetValue()) {
    case dfLast: r = owner->lastRecord; break;
    case dfActive: r = SelectedRecord(activeList); break;
    case dfActiveConfirmed: r = SelectedRecord(activeConfirmedList); break;
    case dfFinished: r = SelectedRecord(finishedList); break;
    case dfFinishedConfirmed: r = SelectedRecord(finishedConfirmedList); break;
    default: break;
  }
  description.Describe(r);
  ShowFields(fields);
  descriptionFor->InvalidateView();
}

// Refreshes only the two lines at the top; the lists and the description are left as they are.
void CAlarmManagerWindow::ShowLastAlarm() {
  lastAlarmField->SetText(owner->lastMessage);
  fileNameField->SetText(owner->alarmFileName);
  lastAlarmField->InvalidateView();
  fileNameField->InvalidateView();
}

// Confirms by the scope chosen in the frame's combo. A single selected alarm is moved from one
// list to the other in place; a group or all alarms are stamped in a loop, after which the lists
// are built again.
void CAlarmManagerWindow::ConfirmSelection(bool fromActiveFrame) {
  if (owner == nullptr) return;
  vcont::CListBox* list = fromActiveFrame ? activeList : finishedList;
  vcont::CListBox* confirmedList = fromActiveFrame ? activeConfirmedList : finishedConfirmedList;
  vcont::CComboBox* scope = fromActiveFrame ? activeScope : finishedScope;
  const INT mode = scope->GetSelIndex();
  if (mode == kScopeSelected) {
    TAlarmRecord* r = SelectedRecord(list);
    if (r == nullptr) return;
    const DWORD line = r->managerLine;
    for (DWORD i = 0; i < owner->recordCount; ++i) {
      TAlarmRecord& q = owner->records[i];
      if (q.managerList == list && q.managerLine > line) --q.managerLine;
    }
    // Setting the same index again after the deletion selects the alarm that moved up, so repeated
    // presses of the button work down the list.
    const INT keep = list->GetSelIndex();
    list->DeleteIndex(INT(line));
    list->SetSelIndex(keep);
    list->DisplayUpdate();
    owner->StampConfirmation(*r, vcore::GetTimeMS(), qk_ardt::Today());
    r->managerList = confirmedList;
    confirmedList->AddString(r->definition != nullptr ? Text(r->definition->text, kTextHigh).c_str() : "");
    // The new line is taken from the list after the text was added, so the record's number agrees
    // with the list box.
    r->managerLine = DWORD(confirmedList->GetLastIndex());
    confirmedList->SetSelIndex(INT(r->managerLine));
    confirmedList->DisplayUpdate();
    ShowDescription();
    // Comes after both lists and the description are up to date, because the output routine may
    // run application procedures that delete records. r is not used after this call.
    owner->OutputAlarmEvent(r, evConfirmation);
    owner->PurgeRecords();
    return;
  }
  if (!owner->HasRecords()) return;
  // Lines from 3 on are group names. The name is cut to the same limit as the item's group text,
  // so the comparison in the loop sees equal lengths.
  const std::string group = mode == kScopeAll ? "" : scope->GetString(mode).substr(0, kGroupHigh);
  // Date and time are read once, so all alarms confirmed by one press carry the same stamp.
  const std::int32_t date = qk_ardt::Today();
  const DWORD time = vcore::GetTimeMS();
  const DWORD kind = fromActiveFrame ? rsActive : rsFinished;
  bool any = false;
  // The output routine runs application procedures, which may delete
  // records: the walk goes by index and reads the count again each time.
  for (DWORD i = 0; i < owner->recordCount; ++i) {
    TAlarmRecord& r = owner->records[i];
    // Passes over records of the other frame and those already confirmed, so an earlier
    // confirmation stamp is not overwritten.
    if (!(r.state & kind) || (r.state & rsConfirmed)) continue;
    if (mode != kScopeAll && (r.definition == nullptr || Text(r.definition->group, kGroupHigh) != group)) continue;
    owner->StampConfirmation(r, time, date);
    any = true;
    owner->OutputAlarmEvent(&owner->records[i], evConfirmation);
  }
  // A group without a matching alarm leaves the display alone; the scope for all alarms refreshes
  // it in any case.
  if (mode == kScopeAll || any) {
    ResetLists();
    ShowDescription();
  }
}

// The event's coordinates are relative to its target, so they go through absolute coordinates to
// those of the field. Right and bottom edges are outside: a field 100 wide takes x from 0 to 99.
bool CAlarmManagerWindow::OnLastAlarm(vcore::TEvent* event) {
  auto* target = dynamic_cast<view::CView*>(event->Target);
  if (target == nullptr) target = this;
  INT x = event->X(), y = event->Y;
  target->ConvertToAbs(x, y);
  lastAlarmField->ConvertToRel(x, y);
  return x >= 0 && y >= 0 && x < lastAlarmField->Rect.w && y < lastAlarmField->Rect.h;
}

// Left presses on the last alarm and the window's own commands are handled here first; the event
// then goes on to the base class in every case, with handled commands stopped beforehand.
void CAlarmManagerWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (OnLastAlarm(event)) {
      descriptionFor->SetValue(dfLast);
      ShowDescription();
    }
  } else if (event->Kind & vcore::evAnyCommand) {
    bool handled = true;
    switch (event->Code) {
      case cmManagerConfirmActive: ConfirmSelection(true); break;
      case cmManagerConfirmFinished: ConfirmSelection(false); break;
      case vcont::ncRadioChanged: ShowDescription(); break;
      case cmListDescription: {
        // The event's Data tells which list sent it. Choosing a line thus also switches the radio
        // group to that list; a sender that is none of the four gives 0 and changes nothing.
        const std::uint32_t value = event->Data == activeList            ? std::uint32_t(dfActive)
                                    : event->Data == activeConfirmedList   ? std::uint32_t(dfActiveConfirmed)
                                    : event->Data == finishedList          ? std::uint32_t(dfFinished)
                                    : event->Data == finishedConfirmedList ? std::uint32_t(dfFinishedConfirmed)
                                                                           : 0;
        if (value != 0) {
          descriptionFor->SetValue(value);
          ShowDescription();
        }
        break;
      }
      default: handled = false; break;
    }
    if (handled) StopEvent(event);
  }
  vwin::CWindow::ReceiveEvent(event);
}

// --- The detail window --------------------------------------------------------------------------

void CAlarmDetailWindow::Init(const vcore::TRect& rect, CAlarm* o) {
  // The group list, the filter state and the description below all come from the owner;
  // AlarmGroups(*owner) needs it to be non-null.
  owner = o;
  qk_main::RunMsgScanner.Scanner.SetSection(TextHigh(kMessageSection), kMessageSection);
  const vcore::TRect size = ScaledRect(0, 0, kDetailW, kDetailH);
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, size.w, size.h}, kWindowStyle,
                      TitleOf(Message("_AlarmDetailTitle", "Podrobný popis alarmu"_cz).c_str()).c_str());
  SetClientSize(size.w, size.h);
  Label(nullptr, 10, 13, WindowText(tText).c_str());
  Label(nullptr, 10, 33, WindowText(tGroup).c_str());
  Label(nullptr, 415, 33, WindowText(tPriority).c_str());
  // Same field order as in the manager, but the parent is the window, so no caption offset is
  // added.
  valueFields[0] = Field(nullptr, 60, 10, 455, "");
  valueFields[1] = Field(nullptr, 60, 30, 345, "");
  valueFields[2] = Field(nullptr, 465, 30, 50, "");
  Label(nullptr, 78, 54, WindowText(tDateAndTime).c_str());
  Label(nullptr, 223, 54, WindowText(tValue).c_str());
  Label(nullptr, 368, 54, WindowText(tOperator).c_str());
  const TWindowText* rowLabels[3] = {&tRise, &tFinish, &tConfirm};
  for (int i = 0; i < 3; ++i) {
    Label(nullptr, 17, 74 + 20 * i, WindowText(*rowLabels[i]).c_str());
    valueFields[3 + 3 * i] = Field(nullptr, 78, 72 + 20 * i, 140, "");
    valueFields[4 + 3 * i] = Field(nullptr, 223, 72 + 20 * i, 140, "");
    valueFields[5 + 3 * i] = Field(nullptr, 368, 72 + 20 * i, 140, "");
  }
  auto* frame = Make<vcont::CButtonGroup>();
  // An untitled frame around the three rows: the last row ends at 72 + 40 + 17 = 129, above the
  // frame's bottom at 55 + 81 = 136. The column headings at 54 lie on its upper edge.
  frame->Init(ScaledRect(10, 55, 505, 81), "");
  Place(frame, nullptr);

  auto* confirm = Make<vcont::CIconButton>();
  // The button is a child of the window although it lies within the confirmation frame's area, so
  // its coordinates count from the window.
  confirm->Init(ScaledRect(260, 150, 85, 55), vi_store_::DrawingIcon(kConfirmButtonIcon), nullptr,
                Message("_ConfirmButton", "Potvrdit").c_str(), cmDetailConfirm);
  confirm->SetHotPos(HotPos("_ConfirmButtonP", 0));
  confirm->Receiver = this;
  Place(confirm, nullptr);

  confirmationScope = Make<vcont::CButtonGroup>();
  confirmationScope->Init(ScaledRect(10, 140, 340, 70), Message("_AlarmConfirmation", "Potvrzování alarmů"_cz).c_str());
  struct TRadio {
    TWindowText Text;
    const char* Hot;
    INT Pos;
  };
  // The order gives the values csSelected, csGroup and csAll, which ReceiveEvent compares with.
  const TRadio radios[] = {{{"_SelectedRadioButton", "Vybraný"_cz}, "_SelectedRadioButtonP", 1},
                           {{"_GroupRadioButton", "Skupina"}, "_GroupRadioButtonP", 0},
                           {{"_AllAlarmsRadioButton", "Všechny"_cz}, "_AllAlarmsRadioButtonP", 0}};
  INT rx = Scaled(10);
  for (const TRadio& r : radios)
    RadioRow(confirmationScope, rx, WindowText(r.Text).c_str(), HotPos(r.Hot, r.Pos), &r == &radios[0]);
  Label(confirmationScope, 10, 30, WindowText(tGroup).c_str());
  groupCombo = Make<vcont::CComboBox>();
  const vcore::TRect c = ScaledRect(60, 27, 180, 0);
  // The combo is a child of the group, so it needs the same caption offset that Label and Field
  // add for themselves.
  groupCombo->Init(vcore::TRect{c.x, c.y + InteriorTop(confirmationScope), c.w, LineHeight() + 6},
                   vcont::CComboBox::kListOnly | 1);
  groupCombo->Receiver = this;
  groupCombo->AddString("");
  for (const std::string& g : AlarmGroups(*owner)) groupCombo->AddString(g.c_str());
  groupCombo->ListUpdated();
  Place(groupCombo, confirmationScope);
  Place(confirmationScope, nullptr);

  struct TTool {
    INT X, Y, W;
    DWORD Command;
    DWORD Icon;  // 0: the stock open icons
    const char* Key;
    const char* Default;
    int Filter;  // the filter check box's number, -1 for a button
  };
  // A filter's number is at once its index in filterButtons, its bit in listFilter and the
  // distance of its command from cmFilterActive. The three must stay in step when an entry is
  // added or moved.
  const TTool tools[] = {
      {363, 147, kToolSide, cmFileBox, 0, "_btSelectAlarmFile", "Výběr archivního souboru alarmů"_cz, -1},
      {403, 147, kToolSide, cmFilterActive, 1015, "_btShowActiveAlarms", "Zobrazovat aktivní alarmy"_cz, 0},
      {431, 147, kToolSide, cmFilterActiveConfirmed, 1016, "_btShowActiveConfirmedAlarms",
       "Zobrazovat aktivní potvrzené alarmy"_cz, 1},
      {459, 147, kToolSide, cmFilterInactive, 1013, "_btShowFinishedAlarms", "Zobrazovat skončené alarmy"_cz, 2},
      {487, 147, kToolSide, cmFilterInactiveConfirmed, 1014, "_btShowFinishedConfirmedAlarms",
       "Zobrazovat skončené potvrzené alarmy"_cz, 3},
      {363, 181, kToolSide, kCloseCommand, 1017, "_btHideAlarmManager", "Skrýt okno podrobného popisu alarmu"_cz, -1},
      {403, 181, 56, cmDetailPrevious, 1019, "_btPrevAlarm", "Předchozí alarm"_cz, -1},
      {459, 181, 56, cmDetailNext, 1018, "_btNextAlarm", "Následující alarm"_cz, -1},
  };
  for (const TTool& t : tools) {
    const std::string help = Message(t.Key, t.Default);
    const vgr::TIcon icon = t.Icon == 0 ? vstock::siconOpen : vi_store_::DrawingIcon(t.Icon);
    // Only the stock icon has a grey counterpart; the numbered icons are passed with null.
    const vgr::TIcon grey = t.Icon == 0 ? vstock::siconGOpen : nullptr;
    const vcore::TRect r = ScaledRect(t.X, t.Y, t.W, kToolSide);
    // Filters show a lasting state and so become check boxes; the remaining entries are plain push
    // buttons.
    if (t.Filter >= 0) {
      auto* b = Make<CAlarmToolCheckBox>();
      b->Init(r, icon, grey, "", t.Command, help.c_str());
      b->Receiver = this;
      filterButtons[t.Filter] = b;
      Place(b, nullptr);
      continue;
    }
    auto* b = Make<CAlarmToolButton>();
    b->Init(r, icon, grey, "", t.Command, help.c_str());
    b->Receiver = this;
    // The two arrow buttons are kept because StepWhileHeld shows them pressed while a page key is
    // held.
    if (t.Command == cmDetailPrevious) previousButton = b;
    if (t.Command == cmDetailNext) nextButton = b;
    Place(b, nullptr);
  }
  // Both calls need the finished controls: the first fills valueFields, the second sets the check
  // boxes from the owner's filter.
  ShowDescription();
  UpdateFilterButtons();
}

void CAlarmDetailWindow::Done() {
  Hide();
  if (owner != nullptr) view::CEventHandler::Send(owner, vcore::evBroadcast, cmDetailEnded);
  vwin::CWindow::Done();
}

// This window has no list of its own; it describes whatever is selected in the owner's list box,
// and nothing when there is no owner.
TAlarmRecord* CAlarmDetailWindow::SelectedRecord() {
  return owner != nullptr ? owner->SelectedListRecord() : nullptr;
}

void CAlarmDetailWindow::ShowDescription() {
  description.Describe(SelectedRecord());
  ShowFields(valueFields);
}

void CAlarmDetailWindow::ShowPrevious() {
  CAlarmListBox* list = owner != nullptr ? owner->listBox : nullptr;
  if (list == nullptr || list->GetSelIndex() <= 1) return;
  list->SetSelIndex(list->GetSelIndex() - 1);
  list->DisplayUpdate();
  ShowDescription();
}

// Counterpart of ShowPrevious, stopping at the list's last line.
void CAlarmDetailWindow::ShowNext() {
  CAlarmListBox* list = owner != nullptr ? owner->listBox : nullptr;
  if (list == nullptr || list->GetSelIndex() >= list->GetLastIndex()) return;
  list->SetSelIndex(list->GetSelIndex() + 1);
  list->DisplayUpdate();
  ShowDescription();
}

// Bit i of the owner's listFilter belongs to check box i. A filter of 5 has bits 0 and 2 set, so
// the first and third boxes are checked.
void CAlarmDetailWindow::UpdateFilterButtons() {
  if (owner == nullptr) return;
  for (DWORD i = 0; i < kFilterButtons; ++i)
    if (filterButtons[i] != nullptr) filterButtons[i]->SetChecked((owner->listFilter >> i) & 1u);
}

// Here a set bit means disabled, the reverse sense of listFilter, where it means checked.
void CAlarmDetailWindow::EnableFilterButtons() {
  if (owner == nullptr) return;
  for (DWORD i = 0; i < kFilterButtons; ++i)
    if (filterButtons[i] != nullptr) filterButtons[i]->SetDisable(((owner->disabledButtons >> i) & 1u) != 0);
}

// Keeps control in its own event loop from the key press until a key is released, the end of the
// list is reached or waiting fails, while the matching arrow button looks pressed. The caller has
// already checked owner and its list box.
void CAlarmDetailWindow::StepWhileHeld(vcore::TEvent* event, bool next) {
  CAlarmListBox* list = owner->listBox;
  const std::uint32_t key = next ? kKeyNext : kKeyPrevious;
  CAlarmToolButton* button = next ? nextButton : previousButton;
  // Uses list only when it is called, so the null test must stand before it in the condition
  // below.
  const auto atEnd = [&] { return next ? list->GetSelIndex() >= list->GetLastIndex() : list->GetSelIndex() <= 1; };
  if (list == nullptr || atEnd()) return;
  button->Select();
  button->Press();
  // A copy, because WaitForEvent overwrites it with each later event. The first pass handles the
  // original key press, so a short tap moves one line.
  vcore::TEvent e = *event;
  for (;;) {
    // Other events, and repeats of other keys, go round the loop without a step.
    if ((e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && vcore::KeyVirtual(e.Code) == key) {
      if (next) ShowNext();
      else ShowPrevious();
    }
    // Tested after the step, so reaching the first or last line ends the loop without waiting for
    // the key to come up.
    if (atEnd()) break;
    if (!WaitForEvent(e) || e.Kind == vcore::evKeyUp) break;
  }
  // Both ways out of the loop lead here, so the button does not stay pressed.
  button->Release();
}

void CAlarmDetailWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // Stays 0 for events that are not from the keyboard, whose Code has another meaning.
  const std::uint32_t vk = (event->Kind & vcore::evKeyboard) ? vcore::KeyVirtual(event->Code) : 0;
  if (event->Kind == vcore::evKeyDown && (vk == kKeyNext || vk == kKeyPrevious)) {
    // Without a list nothing moves, but the key is still stopped and does not reach the base
    // class.
    if (owner != nullptr && owner->listBox != nullptr) StepWhileHeld(event, vk == kKeyNext);
    StopEvent(event);
    return;
  }
  // The close tool's command has no case here and goes on to the base class with the other events.
  // Apart from confirming, the commands handled here are passed on without being stopped.
  if ((event->Kind & vcore::evAnyCommand) && owner != nullptr) {
    switch (event->Code) {
      case cmFileBox:
        if (owner->dataEngine != nullptr) owner->dataEngine->ShowFileBox();
        break;
      case cmFilterActive:
      case cmFilterActiveConfirmed:
      case cmFilterInactive:
      case cmFilterInactiveConfirmed:
        // Flips the bit of the pressed filter. The command two above cmFilterActive gives the mask
        // 4, which turns a filter of 1 into 5, and back into 1 on the next press.
        owner->listFilter ^= 1u << (event->Code - cmFilterActive);
        // The owner's own filter buttons follow first, then this window's check boxes, so both
        // show the new filter.
        owner->SyncFilterButtons();
        UpdateFilterButtons();
        break;
      case cmDetailConfirm: {
        const std::uint32_t scope = confirmationScope->GetValue();
        if (scope == csSelected) {
          // No time or date is supplied from here; the owner receives the two "none" values
          // instead.
          owner->ConfirmAlarms(cmSelected, 0, "", kNoTime, kNoDate);
        } else if (scope == csGroup) {
          const std::string g = groupCombo->GetString(groupCombo->GetSelIndex()).substr(0, kAlarmIdHigh);
          // The length goes over as the highest index: a name of two characters gives 1. An empty
          // name is given 0, since size() - 1 would wrap round to a huge number.
          owner->ConfirmAlarms(cmGroup, g.empty() ? 0 : DWORD(g.size() - 1), g.c_str(), kNoTime, kNoDate);
        } else if (scope == csAll) {
          owner->ConfirmAlarms(cmAll, 0, "", kNoTime, kNoDate);
        }
        StopEvent(event);
        break;
      }
      case cmDetailPrevious: ShowPrevious(); break;
      case cmDetailNext: ShowNext(); break;
      default: break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

}  // namespace vi_alarm
