// The alarm viewer's procedures and its event (vi_alarmview/viewer.h):
// the procedure table, the look-up by signature, the listing for the
// development environment, the event procedure OnGroupChanged and the
// group change it guards, and what each procedure does.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_expr/notify.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_tool/sourcetext.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "qk_comp/compiler.h"
#include "vi_alarmview/columns.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/print.h"
#include "vi_dlg/readers.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;
using qk_def::TValue;

// One callable procedure: its signature, the blank-separated names of its parameters (empty if it
// has none to show), and whether DescribeProcedures reports it. An unlisted one is still found by
// GetIdOfName and can be invoked.
struct TProcedureRecord {
  const char* Signature;
  const char* Names;
  bool Listed;
};

// The position in this table is the procedure's id, so the rows must keep the order of the enum
// below. "SetZone#*", for example, is row 7 and apSetZone is 7; a row inserted in one place only
// would make every later signature run the wrong case.
const TProcedureRecord kProcedures[] = {
    {"Print#", "", true},
    {"Print#l", "Landscape", true},
    {"GetType##C", "", true},
    {"GetTypeName##s", "", true},
    {"SetType#*", "Type", true},
    {"GetZone##C", "", true},
    {"GetZoneName##s", "", true},
    {"SetZone#*", "Zone", true},
    {"GetGroup##C", "", true},
    {"GetGroupName##s", "", true},
    {"GetGroupName#C#s", "Group", true},
    {"GetLastGroup##C", "", true},
    {"SetGroup#*", "Group", true},
    {"ShowEvents#lll", "Rise Finish Confirm", true},
    {"GetVisible#s#l", "Name", true},
    {"SetVisible#sl", "Name Visible", true},
    {"ConfirmElem#s", "AlarmId", true},
    {"ConfirmGroup#*", "Group", true},
    {"SaveSettings#", "", true},
    {"LoadSettings#", "", true},
    {"GetPrintText#s#s", "Name", true},
    {"SetPrintText#ss", "Name String", true},
    {"GetRowsCount##C", "", false},
    {"GetColumnName#C&s#l", "ColIndex Name", false},
    {"GetDataString#CC&s#l", "Row Col Datastring", false},
};
constexpr DWORD kProcedureCount = DWORD(std::size(kProcedures));

// Ids as GetIdOfName returns them and RunProcedure switches on them. Overloads have an id each,
// such as apGetGroupName without an argument and apGetGroupNameOf with a group number.
enum : DWORD {
  apPrint, apPrintOriented, apGetType, apGetTypeName, apSetType, apGetZone, apGetZoneName, apSetZone, apGetGroup,
  apGetGroupName, apGetGroupNameOf, apGetLastGroup, apSetGroup, apShowEvents, apGetVisible, apSetVisible,
  apConfirmElem, apConfirmGroup, apSaveSettings, apLoadSettings, apGetPrintText, apSetPrintText, apGetRowsCount,
  apGetColumnName, apGetDataString,
};

constexpr char kGroupChanged[] = "OnGroupChanged#C";
constexpr char kGroupChangedNames[] = "GroupIndex";
constexpr DWORD kSignatureHigh = 63;
constexpr DWORD kJoinedHigh = 127;
constexpr DWORD kArgTextHigh = 255;
constexpr DWORD kEventErrorHigh = 255;

// Index of the last character, not the length: "GroupIndex" gives 9. The text must not be empty,
// since 0 - 1 wraps to the largest DWORD.
DWORD TextHighOf(const char* text) { return DWORD(std::strlen(text)) - 1; }

std::string Lower(const char* text) {
  std::string s(text);
  // std::tolower is undefined for negative values other than EOF, hence the step through unsigned
  // char for characters above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value as text, cut to kArgTextHigh (255) characters.
std::string TextOf(const TValue& v, void* caller) {
  char text[kArgTextHigh + 1] = {};
  qk_expr::ValueToStringEx(v, kArgTextHigh, text, caller);
  return text;
}

// A dotted name in lower-case parts; false when it cannot be split.
bool NameParts(const std::string& name, std::string& first, std::string& second, std::string& third) {
  qk_tool::TNamePart a{}, b{}, c{};
  // The empty test comes first because size() - 1 would wrap. On failure the three results are
  // left as they were.
  if (name.empty() || qk_tool::SplitByDotAndCopy(DWORD(name.size()) - 1, name.c_str(), a, b, c) != 0) return false;
  first = Lower(a);
  second = Lower(b);
  third = Lower(c);
  return true;
}

}  // namespace

// Any value gives a valid type. Of strings only "aggregate", in whatever case and after
// TrimBlanks, selects the aggregate table; of numbers only 1 does, so 0 and 2 both mean the list.
DWORD TableTypeFromValue(const TValue& value) {
  if (qk_def::IsStringType(value.Type)) {
    char text[kArgTextHigh + 1] = {};
    qk_expr::ValueToString(value, kArgTextHigh, text);
    return Lower(TrimBlanks(text).c_str()) == "aggregate" ? kTableAggregate : kTableList;
  }
  return qk_expr::ValueToCard32(value) == 1 ? kTableAggregate : kTableList;
}

// --- Look-up and listing ------------------------------------------------------------------------

DWORD CAlarmViewer::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so its methods win over a row here with a matching signature.
  // Own ids are the small table indexes, which Invoke tells from the base's by their range.
  const DWORD id = qk_vinst::CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kProcedureCount; ++i) {
    const char* own = kProcedures[i].Signature;
    if (!qk_expr::Match(DWORD(std::strlen(own)), own, nameHigh, signature)) continue;
    // The caller gets the table's own spelling of the signature, cut to the smaller of its buffer
    // and kSignatureHigh.
    if (declared != nullptr) rtbase::StrAssign(std::min(sigHigh, kSignatureHigh), declared, DWORD(std::strlen(own)), own);
    return i;
  }
  return qk_vinst::kNoMethod;
}

void CAlarmViewer::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  qk_vinst::CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr) return;
  if ((flags & qk_vinst::dpEvents) != 0) {
    // An event without a procedure is reported only when the caller also asks for unimplemented
    // ones, and is then marked as not defined.
    const bool defined = GroupChangedId != kNoProcedure;
    if (defined || (flags & qk_vinst::dpUnimplementedEvents) != 0)
      e->Signature(defined, qk_desc::pekEvent, TextHighOf(kGroupChanged), kGroupChanged, TextHighOf(kGroupChangedNames),
                   kGroupChangedNames);
  }
  if ((flags & qk_vinst::dpMethods) != 0)
    for (const TProcedureRecord& p : kProcedures)
      if (p.Listed)
        e->Signature(true, qk_desc::pekMethod, TextHighOf(p.Signature), p.Signature,
                     p.Names[0] != 0 ? TextHighOf(p.Names) : 0, p.Names);
}

bool CAlarmViewer::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature,
                                          DWORD& event, bool& sorted, bool& second, DWORD& form) {
  if (qk_vinst::CInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second, form))
    return true;
  // Name and signature are joined and compared exactly, including case: "OnGroupChanged" with "#C"
  // matches, while the same name with other parameters is refused.
  char joined[kJoinedHigh + 1] = {};
  rtbase::StrAssign(kJoinedHigh, joined, nameHigh, name);
  rtbase::StrAppend(kJoinedHigh, joined, sigHigh, signature);
  if (std::strcmp(joined, kGroupChanged) != 0) return false;
  event = qk_vinst::kNoMethod;
  sorted = false;
  second = true;
  form = 0;
  return true;
}

bool CAlarmViewer::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // The upper half of the id range belongs to the base class, the lower half to the table here.
  // SetActiveGroup sends its event procedure through this same method.
  if (methodId > 0x7FFFFFFF) return qk_vinst::CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // Refused without writing errText or result.
  if (methodId >= kProcedureCount) return false;
  // RunProcedure reports no failure, so a known id answers true even when its arguments led to
  // nothing, such as SetGroup with an unknown group.
  RunProcedure(methodId, arguments, result);
  return true;
}

// --- The group change ---------------------------------------------------------------------------

void CAlarmViewer::SetActiveGroup(DWORD number) {
  // The event runs before the change and may redirect it through its argument. With three groups
  // and group 1 active, a request for 2 whose procedure writes 3 selects 3; if it writes 7, that
  // is out of range and 2 stays. If the call fails, the error is logged and the requested group is
  // still selected. A request for the group already active raises no event.
  if (GroupChangedId != kNoProcedure && number != Model.ActiveGroup) {
    TValue a[1] = {};
    qk_def::SetValueCard32(&a[0], number);
    TValue result{};
    char text[kEventErrorHigh + 1] = {};
    if (!Invoke(GroupChangedId, a, result, kEventErrorHigh, text)) {
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text),
                            text);
    } else {
      const DWORD answered = qk_expr::ValueToCard32(a[0]);
      if (answered >= 1 && answered <= Model.Groups.count) number = answered;
    }
    // Both values are released whether the call succeeded or failed.
    qk_def::DoneValue(&result);
    qk_def::DoneValue(&a[0]);
  }
  // Tested after the event, because its answer can replace a requested number that is out of
  // range.
  if (number == 0 || number > Model.Groups.count) return;
  // The history follows the group.
  const bool reread = Browsing() && PendingOperation == poNone;
  // Closed before the model changes group and opened again after it, so the new reading starts
  // with the new group. With an operation pending neither is done.
  if (reread) CloseHistory();
  Model.SelectGroupByNumber(number);
  if (GroupBox != nullptr) GroupBox->SetSelIndex(INT(Model.ActiveGroup));
  if (reread) OpenHistory();
}

// --- The procedures -----------------------------------------------------------------------------

void CAlarmViewer::RunProcedure(DWORD id, TValue* a, TValue& result) {
  // These three set the result. Procedures that use none of them leave it as the caller passed it.
  auto card = [&](DWORD v) { qk_def::SetValueCard32(&result, v); };
  auto text = [&](const std::string& s) { qk_def::SetValueString(&result, DWORD(s.size()), s.c_str()); };
  auto flag = [&](bool v) { qk_def::SetValueBoolean(&result, v ? 1 : 0); };
  switch (id) {
    case apPrint:
    case apPrintOriented:
      // Left before the orientation is stored, so a call during a running print cannot change the
      // state for the next one.
      if (PrintCopyOpen) break;
      if (id == apPrintOriented) {
        Model.State |= kStatePrintOrientation;
        Model.Landscape = qk_expr::ValueToBooleanEx(a[0], this) != 0 ? 1 : 0;
      }
      // Posted, so the calling procedure does not wait for the print. RunPrintCommand then still
      // tests the tool content and access, and StartPrintCopy clears the orientation flag in this
      // viewer.
      PostCommand(this, vcore::evBroadcast, kCmdPrint);
      break;
    case apGetType: card(Model.TableType); break;
    case apGetTypeName: text(Model.TableType == kTableAggregate ? "aggregate" : "list"); break;
    case apSetType: {
      const DWORD type = TableTypeFromValue(a[0]);
      // Setting the type already in use does not apply the table type again.
      if (type != Model.TableType) {
        Model.TableType = type;
        ApplyTableType();
      }
      break;
    }
    case apGetZone: card(Model.TimeZone); break;
    case apGetZoneName: text(Model.TimeZone != 0 ? "utc" : "locale"); break;
    case apSetZone:
      Model.TimeZone = vi_dlg::ValueToTimeZone(a[0]);
      // The bias depends on the date as well as the zone, so the stored shift has to be renewed
      // with the zone before the tables are redrawn.
      Model.ZoneShift = vchtool::GetZoneBias(Model.TimeZone, Model.CurrentDate);
      for (CAlarmTableFrame* f : {UpperFrame, LowerFrame})
        if (f != nullptr && f->Table != nullptr) f->Table->InvalidateView();
      break;
    case apGetGroup: card(Model.ActiveGroup); break;
    case apGetGroupName:
    case apGetGroupNameOf: {
      const DWORD number = id == apGetGroupName ? Model.ActiveGroup : qk_expr::ValueToCard32Ex(a[0], this);
      char name[kAlarmNameHigh + 1] = {};
      // Group numbers start at 1 and GetName's index at 0, so group 1 is read at 0. Number 0 or
      // one past the count gives an empty text.
      if (number >= 1 && number <= Model.Groups.count) Model.Groups.GetName(number - 1, kAlarmNameHigh, name);
      text(name);
      break;
    }
    case apGetLastGroup: card(Model.Groups.count); break;
    case apSetGroup: {
      const INT group = Model.Groups.GroupFromValue(a[0]);
      if (group < 1) break;
      // When commands cannot run now, the group waits in the queue. When they can but earlier ones
      // are still queued, it joins the end and the queue is run, so the change does not overtake
      // them.
      if (!RunsNow()) {
        if (Pending != nullptr) Pending->Queue(pkGroup, DWORD(group));
      } else if (Pending == nullptr || Pending->Empty()) {
        SetActiveGroup(DWORD(group));
      } else {
        Pending->Queue(pkGroup, DWORD(group));
        RunPendingCommands();
      }
      break;
    }
    case apShowEvents: {
      // One row for each argument, in order. Confirm stands for two bits, so ShowEvents(true,
      // false, true) sets rise and both confirm bits and clears finish. The tool bar buttons are
      // set alike to agree with the model.
      const struct {
        DWORD Bits, Command;
      } events[] = {{kShowRise, kCmdShowRise}, {kShowFinish, kCmdShowFinish},
                    {kShowConfirm | kShowConfirmGroup, kCmdShowConfirm}};
      for (int i = 0; i < 3; ++i) {
        const bool on = qk_expr::ValueToBooleanEx(a[i], this) != 0;
        if (on)
          Model.ShowEvents |= events[i].Bits;
        else
          Model.ShowEvents &= ~events[i].Bits;
        if (ToolBar != nullptr) {
          if (on)
            ToolBar->Check(events[i].Command);
          else
            ToolBar->Uncheck(events[i].Command);
        }
      }
      // A history being browsed is read again with the events now shown.
      RestartHistory();
      break;
    }
    case apGetVisible: {
      std::string first, second, third;
      bool answer = false;
      // A name that cannot be split or is not known answers false. For "tree" the upper splitter
      // alone decides.
      if (NameParts(TextOf(a[0], this), first, second, third)) {
        if (first == "header")
          answer = Model.PrintSetup.Header.Visible != 0;
        else if (first == "footer")
          answer = Model.PrintSetup.Footer.Visible != 0;
        else if (first == "tool_bar")
          answer = ToolBar != nullptr;
        else if (first == "tree")
          answer = UpperSplitter != nullptr && UpperSplitter->FirstShown;
      }
      flag(answer);
      break;
    }
    case apSetVisible: {
      std::string first, second, third;
      if (!NameParts(TextOf(a[0], this), first, second, third)) break;
      const bool on = qk_expr::ValueToBooleanEx(a[1], this) != 0;
      if (first == "header") {
        Model.PrintSetup.Header.Visible = on ? 1 : 0;
      } else if (first == "footer") {
        Model.PrintSetup.Footer.Visible = on ? 1 : 0;
      } else if (first == "tree") {
        if (MainSplitter == nullptr) break;
        // Showing respects the tool content: each tree appears only if its editing tool is enabled
        // and the tree exists. Hiding needs neither.
        const DWORD t = Model.ToolContent;
        if (UpperSplitter != nullptr)
          UpperSplitter->SetShown(on && (t & kToolEditAlarmList) != 0 && UpperTree != nullptr, true);
        if (LowerSplitter != nullptr)
          LowerSplitter->SetShown(on && (t & kToolEditGroups) != 0 && LowerTree != nullptr, true);
        MainSplitter->InvalidateView();
      } else if (first == "tool_bar") {
        // The tool bar is removed and built anew rather than hidden, so its existence is its
        // visibility, as GetVisible reads it. A repeated call with the same value builds or
        // removes nothing.
        if (!on && ToolBar != nullptr) {
          RemoveToolBar();
        } else if (on && ToolBar == nullptr) {
          BuildToolBar();
          UpdateToolStates();
        }
        InvalidateView();
      }
      break;
    }
    case apConfirmElem: {
      const std::string name = TextOf(a[0], this);
      Model.ConfirmElement(name.c_str(), qk_def::CUTC{}, qk_expr::aeConfirmAll);
      break;
    }
    case apConfirmGroup: {
      const INT group = Model.Groups.GroupFromValue(a[0]);
      if (group >= 1) Model.ConfirmGroup(DWORD(group));
      break;
    }
    case apSaveSettings: flag(SaveSettings()); break;
    case apLoadSettings: flag(LoadAndApplySettings()); break;
    case apGetPrintText:
    case apSetPrintText: {
      std::string part, section, line;
      char t[kArgTextHigh + 1] = {};
      const bool named = NameParts(TextOf(a[0], this), part, section, line);
      if (id == apGetPrintText) {
        // The name parts arrive in lower case from NameParts. A failed look-up empties the buffer,
        // so the caller gets an empty string instead of whatever was written before the failure.
        if (!named || !vi_dlg::GetPrintText(Model.PrintSetup, part.c_str(), section.c_str(), line.c_str(), kArgTextHigh, t))
          t[0] = 0;
        text(t);
      } else if (named) {
        // Only the name is lower-cased; the text to print keeps its case.
        const std::string value = TextOf(a[1], this);
        vi_dlg::SetPrintText(Model.PrintSetup, part.c_str(), section.c_str(), line.c_str(), value.c_str());
      }
      break;
    }
    case apGetRowsCount:
      card(UpperFrame != nullptr && UpperFrame->Table != nullptr ? DWORD(UpperFrame->Table->Count) : 0);
      break;
    case apGetColumnName: {
      const DWORD index = qk_expr::ValueToCard32Ex(a[0], this);
      const INT* layout = Model.CurrentLayout();
      // Columns count from 1, so index 1 reads layout[0]. The range is tested before the layout is
      // read, and a kNoColumn entry counts as not found.
      const bool found = index >= 1 && index <= kLayoutSize && layout[index - 1] != kNoColumn;
      const char* title = found ? GetColumnTitle(layout[index - 1], Model.TableType == kTableAggregate) : "";
      // The output argument is assigned in either case, so after a false answer it holds an empty
      // string and not an old value.
      qk_expr::AssignValueStringEx(&a[1], DWORD(std::strlen(title)), title, this);
      flag(found);
      break;
    }
    case apGetDataString: {
      const INT row = INT(qk_expr::ValueToCard32Ex(a[0], this));
      const DWORD column = qk_expr::ValueToCard32Ex(a[1], this);
      char cell[kArgTextHigh + 1] = {};
      bool found = false;
      // Column 0 and columns past the shown count plus one are refused here; the row is left for
      // GetCellText to judge.
      if (UpperFrame != nullptr && UpperFrame->Table != nullptr && column != 0 &&
          column <= UpperFrame->Table->GetShownColumnCount(false) + 1)
        found = UpperFrame->Table->GetCellText(row, column, kArgTextHigh, cell);
      // Drops any partial text of a failed read, so a false answer comes with an empty string.
      if (!found) cell[0] = 0;
      qk_expr::AssignValueStringEx(&a[2], DWORD(std::strlen(cell)), cell, this);
      flag(found);
      break;
    }
    default: break;
  }
}

}  // namespace vi_alarmview
