// The data viewer's procedures and its three events (vi_deview/viewer.h):
// the procedure table, whose positions are the method ids, the look-up by
// signature, the listing for the development environment, the event
// procedures OnBlink, OnModeChanged and OnGroupChanged, and what each
// procedure does. A procedure that changes the display while a read runs
// becomes a request of the queue and takes effect when the read ends.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vchart/window.h"
#include "vchtool/font.h"
#include "vi_cdeview/arguments.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"
#include "vi_dlg/names.h"
#include "vi_dlg/readers.h"

namespace vi_deview {

namespace {

using qk_def::TValue;

// One procedure of the table. The signature reads name, #, parameter letters and, when there is a
// result, another # and its letter: GetText#s#s takes a text and returns one, Print# has neither.
// An & marks a parameter the procedure writes back, as GetFont does with its last three. Names
// holds the parameter names, separated by blanks. Enabled governs the listing in
// DescribeProcedures, while the look-up and Invoke don't test it, so a record set to 0 would be
// hidden yet still callable.
struct TProcedureRecord {
  const char* Signature;
  const char* Names;
  std::uint8_t Enabled;
};

// The positions are the method ids: the order never changes.
const TProcedureRecord kProcedures[] = {
    {"Print#", "", 1},
    {"Print#l", "Landscape", 1},
    {"GetMode##C", "", 1},
    {"GetModeName##s", "", 1},
    {"SetMode#*", "Mode", 1},
    {"ChangeMode#", "", 1},
    {"GetBrowseMode##l", "", 1},
    {"SetBrowseMode#l", "On", 1},
    {"ChangeBrowseMode#", "", 1},
    {"GetZone##C", "", 1},
    {"GetZoneName##s", "", 1},
    {"SetZone#*", "Zone", 1},
    {"GetGroup##C", "", 1},
    {"GetGroupName##s", "", 1},
    {"GetGroupName#C#s", "Group", 1},
    {"GetLastGroup##C", "", 1},
    {"SetGroup#*", "Group", 1},
    {"SaveSettings#", "", 1},
    {"LoadSettings#", "", 1},
    {"GetVisible#s#l", "Name", 1},
    {"SetVisible#sl", "Name Visible", 1},
    {"GetVisible#ss#l", "Name ItemName", 1},
    {"SetVisible#ssl", "Name ItemName Visible", 1},
    {"GetFont#s&s&C&s", "Name FontName FontSize FontStyle", 1},
    {"SetFont#ssCs", "Name FontName FontSize FontStyle", 1},
    {"GetText#s#s", "Name", 1},
    {"SetText#ss", "Name Text", 1},
    {"GetPrintVisible#s#l", "Name", 1},
    {"SetPrintVisible#sl", "Name Visible", 1},
    {"GetSeriesVisible#s#l", "ElementName", 1},
    {"GetSeriesVisible#sI#l", "ElementName ArrayIndex", 1},
    {"GetSeriesVisible#ss#l", "GroupName ElementName", 1},
    {"GetSeriesVisible#ssI#l", "GroupName ElementName ArrayIndex", 1},
    {"GetSeriesColor#s#C", "ElementName", 1},
    {"GetSeriesColor#sI#C", "ElementName ArrayIndex", 1},
    {"GetSeriesColor#ss#C", "GroupName ElementName", 1},
    {"GetSeriesColor#ssI#C", "GroupName ElementName ArrayIndex", 1},
    {"GetSeriesAxis#s#s", "ElementName", 1},
    {"GetSeriesAxis#sI#s", "ElementName ArrayIndex", 1},
    {"GetSeriesAxis#ss#s", "GroupName ElementName", 1},
    {"GetSeriesAxis#ssI#s", "GroupName ElementName ArrayIndex", 1},
    {"GetSeriesWidth#s#C", "ElementName", 1},
    {"GetSeriesWidth#sI#C", "ElementName ArrayIndex", 1},
    {"GetSeriesWidth#ss#C", "GroupName ElementName", 1},
    {"GetSeriesWidth#ssI#C", "GroupName ElementName ArrayIndex", 1},
    {"SetSeriesVisible#sl", "ElementName Visible", 1},
    {"SetSeriesVisible#sIl", "ElementName ArrayIndex Visible", 1},
    {"SetSeriesVisible#ssl", "GroupName ElementName Visible", 1},
    {"SetSeriesVisible#ssIl", "GroupName ElementName ArrayIndex Visible", 1},
    {"SetSeriesColor#s*", "ElementName ColorIndex", 1},
    {"SetSeriesColor#sI*", "ElementName ArrayIndex ColorIndex", 1},
    {"SetSeriesColor#sbbb", "ElementName Red Green Blue", 1},
    {"SetSeriesColor#sIbbb", "ElementName ArrayIndex Red Green Blue", 1},
    {"SetSeriesColor#ss*", "GroupName ElementName ColorIndex", 1},
    {"SetSeriesColor#ssI*", "GroupName ElementName ArrayIndex ColorIndex", 1},
    {"SetSeriesColor#ssbbb", "GroupName ElementName Red Green Blue", 1},
    {"SetSeriesColor#ssIbbb", "GroupName ElementName ArrayIndex Red Green Blue", 1},
    {"SetSeriesAxis#ss", "ElementName AxisName", 1},
    {"SetSeriesAxis#sIs", "ElementName ArrayIndex AxisName", 1},
    {"SetSeriesAxis#sss", "GroupName ElementName AxisName", 1},
    {"SetSeriesAxis#ssIs", "GroupName ElementName ArrayIndex AxisName", 1},
    {"SetSeriesWidth#sC", "ElementName Thick", 1},
    {"SetSeriesWidth#sIC", "ElementName ArrayIndex Thick", 1},
    {"SetSeriesWidth#ssC", "GroupName ElementName Thick", 1},
    {"SetSeriesWidth#ssIC", "GroupName ElementName ArrayIndex Thick", 1},
    {"GetChartType##C", "", 1},
    {"GetChartName##s", "", 1},
    {"GetChartOrientation##C", "", 1},
    {"SetChartType#*", "Type ChartType", 1},
    {"SetChartOrientation#*", "Orientation", 1},
    {"ChangeChartOrientation#", "", 1},
    {"ChangeYAxisArrange#", "", 1},
    {"GetYAxisArrange##C", "", 1},
    {"GetYAxisPosition##C", "", 1},
    {"GetYAxisVisible#s#l", "AxisName", 1},
    {"GetYAxisLogScale#s#l", "AxisName", 1},
    {"GetYAxisText#ss#s", "Name AxisName", 1},
    {"GetYAxisValue#ss#R", "Name AxisName", 1},
    {"GetYAxisRange#**&R&R", "Type Axis Value1 Value2", 1},
    {"SetYAxisArrange#*", "Arrange", 1},
    {"SetYAxisPosition#*", "Position", 1},
    {"ChangeYAxisPosition#", "", 1},
    {"SetYAxisVisible#sl", "AxisName Visible", 1},
    {"SetYAxisLogScale#sl", "AxisName Logarithmic", 1},
    {"SetYAxisText#sss", "Name AxisName Text", 1},
    {"SetYAxisValue#**R", "Type Axis Value", 1},
    {"SetYAxisRange#**RR", "Type Axis Value1 Value2", 1},
    {"GetXAxisPosition##C", "", 1},
    {"GetXAxisBeginning##C", "", 1},
    {"GetXAxisTime##R", "", 1},
    {"GetXAxisSteps##C", "", 1},
    {"GetXAxis#&R&C", "TimeStep StepsNumber", 1},
    {"GetXAxisStart##R", "", 1},
    {"GetXAxisEnd##R", "", 1},
    {"GetXAxisRange#&R&R", "JDStart JDEnd", 1},
    {"SetXAxisPosition#*", "Position", 1},
    {"ChangeXAxisPosition#", "", 1},
    {"SetXAxisBeginning#*", "Position", 1},
    {"ChangeXAxisBeginning#", "", 1},
    {"SetXAxisTime#R", "TimeStep", 1},
    {"SetXAxisSteps#C", "StepsNumber", 1},
    {"SetXAxis#RC", "TimeStep StepsNumber", 1},
    {"SetXAxisStart#R", "JDStart", 1},
    {"SetXAxisRange#RR", "JDStart JDEnd", 1},
    {"GetLegendPosition##C", "", 1},
    {"SetLegendPosition#*", "Position", 1},
    {"GetTitlePosition##C", "", 1},
    {"SetTitlePosition#*", "Position", 1},
    {"GetGridOnTop##l", "", 1},
    {"GetGridLineStyle#s#C", "Type", 1},
    {"GetGridLineStyleName#s#s", "Type", 1},
    {"SetGridOnTop#l", "OnTop", 1},
    {"ChangeGridOnTop#", "", 1},
    {"SetGridLineStyle#s*", "Type LineStyle", 1},
    {"GetFirstJD#&R#l", "JulianDate", 1},
    {"GetLastJD#&R#l", "JulianDate", 1},
};
constexpr DWORD kProcedureCount = DWORD(std::size(kProcedures));
// Adding or dropping a record stops the build here until the enumeration below is brought into
// line. Two swapped records leave the count at 116 and pass, so a change of order has to be
// checked by eye.
static_assert(kProcedureCount == 116);

// Each name equals the position of its record in kProcedures, and RunProcedure chooses its branch
// by these numbers. Overloads that share a name in the table have names of their own here:
// GetVisible#s#l is pGetVisible (19), GetVisible#ss#l is pGetItemVisible (21).
enum : DWORD {
  pPrint, pPrintOriented, pGetMode, pGetModeName, pSetMode, pChangeMode, pGetBrowseMode, pSetBrowseMode,
  pChangeBrowseMode, pGetZone, pGetZoneName, pSetZone, pGetGroup, pGetGroupName, pGetGroupNameOf, pGetLastGroup,
  pSetGroup, pSaveSettings, pLoadSettings, pGetVisible, pSetVisible, pGetItemVisible, pSetItemVisible, pGetFont,
  pSetFont, pGetText, pSetText, pGetPrintVisible, pSetPrintVisible,
  // The series procedures have a name just for the first form of each family, so their values are
  // set by hand. The forms follow by position: 29 is GetSeriesVisible#s#l and 32 is
  // GetSeriesVisible#ssI#l. Setting a colour takes eight places, 49 to 56, the other families
  // four.
  pGetSeriesVisible = 29, pGetSeriesColor = 33, pGetSeriesAxis = 37, pGetSeriesWidth = 41, pSetSeriesVisible = 45,
  pSetSeriesColor = 49, pSetSeriesAxis = 57, pSetSeriesWidth = 61,
  // Counting resumes after the last series form, 64, and runs without gaps from here to the end of
  // the table.
  pGetChartType = 65, pGetChartName, pGetChartOrientation, pSetChartType, pSetChartOrientation,
  pChangeChartOrientation, pChangeYAxisArrange, pGetYAxisArrange, pGetYAxisPosition, pGetYAxisVisible,
  pGetYAxisLogScale, pGetYAxisText, pGetYAxisValue, pGetYAxisRange, pSetYAxisArrange, pSetYAxisPosition,
  pChangeYAxisPosition, pSetYAxisVisible, pSetYAxisLogScale, pSetYAxisText, pSetYAxisValue, pSetYAxisRange,
  pGetXAxisPosition, pGetXAxisBeginning, pGetXAxisTime, pGetXAxisSteps, pGetXAxis, pGetXAxisStart, pGetXAxisEnd,
  pGetXAxisRange, pSetXAxisPosition, pChangeXAxisPosition, pSetXAxisBeginning, pChangeXAxisBeginning,
  pSetXAxisTime, pSetXAxisSteps, pSetXAxis, pSetXAxisStart, pSetXAxisRange, pGetLegendPosition,
  pSetLegendPosition, pGetTitlePosition, pSetTitlePosition, pGetGridOnTop, pGetGridLineStyle,
  pGetGridLineStyleName, pSetGridOnTop, pChangeGridOnTop, pSetGridLineStyle, pGetFirstJD, pGetLastJD,
};
// Catches a name missing or added after pGetChartType. The names before the series families aren't
// covered, since the explicit 29 starts the count afresh.
static_assert(pGetLastJD == 115);

// An event the application may implement, written in the same signature form as the procedures.
// There is no switch for the listing: DescribeProcedures decides that by whether the event has a
// handler.
struct TEventRecord {
  const char* Signature;
  const char* Names;
};
// The order is shared with the id arrays in DescribeProcedures and ResolveEventIds, which pair the
// records with onBlinkId, onModeChangedId and onGroupChangedId by index. A new event needs a place
// in all three.
const TEventRecord kEvents[] = {
    {"OnBlink#l", "BlinkActive"},
    {"OnModeChanged#ll", "TableMode HistoryMode"},
    {"OnGroupChanged#C", "GroupIndex"},
};

// The High constants are the last index of a text buffer, not its size. Buffers are declared with
// High + 1 characters, so kTextHigh of 255 gives 256 places, the terminating zero included.
constexpr DWORD kSignatureHigh = 63;
constexpr DWORD kJoinedHigh = 127;
constexpr DWORD kTextHigh = 255;
constexpr DWORD kGroupNameHigh = 79;
constexpr DWORD kAxisNameHigh = 31;
constexpr DWORD kEventErrorHigh = 255;
constexpr DWORD kFaceHigh = 63;
constexpr DWORD kStyleHigh = 63;
constexpr DWORD kStyleCount = 5;
// The print setup's option bit of a landscape page.
constexpr std::uint8_t kLandscapeOption = 1;

// Indexed by the chart type 0 to 3; pGetChartName checks the range before it reads here.
const char* const kChartTypeWords[] = {"line", "marker", "line_marker", "stairs"};
// Indexed by the line style, and it must hold kStyleCount words, the bound its reader tests
// against.
const char* const kLineStyleWords[] = {"full", "dash", "dot", "dash_dot", "dash_dot_dot"};

// Index of the last character, so "Mode" gives 3. An empty text would wrap round to the largest
// DWORD, which is why DescribeProcedures tests for empty parameter names before it calls this.
DWORD TextHighOf(const char* text) { return DWORD(std::strlen(text)) - 1; }

// Brings a word to the form the comparisons expect: " Right " becomes "right". A text of blanks
// alone ends up empty.
std::string TrimLower(const char* text) {
  std::string s(text);
  // The character functions are undefined for negative values, and a plain char above 127 can be
  // negative, hence the casts to unsigned char here and below.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  s.erase(0, i);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A driver buffer counts as text, so WordOrNumber compares it with the words instead of converting
// it to a number.
bool IsText(const TValue& v) { return qk_def::IsStringType(v.Type) || v.Type == qk_def::vtDrvBuffer; }

// A word argument's index among the words (trimmed, lower case), a
// number's below the count; otherwise the fallback.
DWORD WordOrNumber(const TValue& v, void* caller, std::initializer_list<std::pair<const char*, DWORD>> words,
                   DWORD numberCount, DWORD fallback) {
  // Text is compared with the words alone: a text "1" isn't read as the number 1 and gives the
  // fallback. With the legend's four words and fallback 1, "Down" gives 3, the number 2 gives 2,
  // and both "middle" and the number 9 give 1.
  if (IsText(v)) {
    char text[kTextHigh + 1] = {};
    qk_expr::ValueToStringEx(v, kTextHigh, text, caller);
    const std::string word = TrimLower(text);
    for (const auto& w : words)
      if (word == w.first) return w.second;
    return fallback;
  }
  const DWORD n = qk_expr::ValueToCard32Ex(v, caller);
  return n < numberCount ? n : fallback;
}

}  // namespace

// --- Look-up and listing ------------------------------------------------------------------------

DWORD CViewer::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so a procedure it knows under this signature takes precedence
  // over one of the table. The table is searched when the base finds nothing and there is a
  // signature to compare.
  const DWORD id = qk_vinst::CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  // The first record that matches wins and its position becomes the method id. For calls that
  // could fit more than one overload, the order of the table therefore decides as well.
  for (DWORD i = 0; i < kProcedureCount; ++i) {
    const char* own = kProcedures[i].Signature;
    if (!qk_expr::Match(TextHighOf(own) + 1, own, nameHigh, signature)) continue;
    // Hands back the signature as the table declares it, which can differ in its types from the
    // one asked for. The copy is bounded by the caller's buffer and by kSignatureHigh, whichever
    // is smaller.
    if (declared != nullptr) rtbase::StrAssign(std::min(sigHigh, kSignatureHigh), declared, DWORD(std::strlen(own)), own);
    return i;
  }
  return qk_vinst::kNoMethod;
}

void CViewer::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  // The base lists its part even when there is no enumerator; the null test after it protects just
  // the viewer's own entries.
  qk_vinst::CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr) return;
  if ((flags & qk_vinst::dpEvents) != 0) {
    // The implemented mark comes from the stored ids, so ResolveEventIds must have run for it to
    // be right. An event without a handler is listed when dpUnimplementedEvents asks for it, with
    // the mark set to false.
    const DWORD ids[] = {onBlinkId, onModeChangedId, onGroupChangedId};
    for (DWORD i = 0; i < std::size(kEvents); ++i) {
      const bool implemented = ids[i] != kNoMethod;
      if (implemented || (flags & qk_vinst::dpUnimplementedEvents) != 0)
        e->Signature(implemented, qk_desc::pekEvent, TextHighOf(kEvents[i].Signature), kEvents[i].Signature,
                     TextHighOf(kEvents[i].Names), kEvents[i].Names);
    }
  }
  if ((flags & qk_vinst::dpMethods) != 0)
    for (const TProcedureRecord& p : kProcedures)
      if (p.Enabled != 0)
        e->Signature(true, qk_desc::pekMethod, TextHighOf(p.Signature), p.Signature,
                     p.Names[0] != 0 ? TextHighOf(p.Names) : 0, p.Names);
}

bool CViewer::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                                     bool& sorted, bool& second, DWORD& form) {
  // The base has the first say; the viewer's events are compared when it doesn't recognise the
  // procedure.
  if (qk_vinst::CInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second, form))
    return true;
  // The table keeps name and signature in one text, so the two parts are joined before comparing:
  // "OnBlink" and "#l" give "OnBlink#l". The comparison is exact, letter case included.
  char joined[kJoinedHigh + 1] = {};
  rtbase::StrAssign(kJoinedHigh, joined, nameHigh, name);
  rtbase::StrAppend(kJoinedHigh, joined, sigHigh, signature);
  for (const TEventRecord& r : kEvents) {
    if (std::strcmp(joined, r.Signature) != 0) continue;
    // The viewer calls its events itself through the ids of ResolveEventIds, so no event number is
    // reported here. With no match the output parameters keep what the base call left in them.
    event = qk_vinst::kNoMethod;
    sorted = false;
    second = true;
    form = 0;
    return true;
  }
  return false;
}

// Method ids come in two ranges: those above 0x7FFFFFFF belong to the base class, those below
// kProcedureCount are positions in kProcedures. The events raised through CallEvent pass through
// here too.
bool CViewer::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) errText[0] = 0;
  if (methodId > 0x7FFFFFFF) return qk_vinst::CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // While the viewer isn't running, a call to its own procedures counts as done: nothing happens,
  // the result stays as the caller prepared it and no error is raised. This test comes before the
  // range check, so it holds for an unknown id as well.
  if (chart.Running == 0) return true;
  if (methodId >= kProcedureCount) return false;
  // RunProcedure reports no failure. An unusable argument leaves the display as it is or gives an
  // empty or zero result, and the caller still gets true.
  RunProcedure(methodId, arguments, result);
  return true;
}

// --- The events ---------------------------------------------------------------------------------

void CViewer::ResolveEventIds() {
  // Pointers to the id fields in the order of kEvents, so that the loop can fill them by index.
  // The fields hold kNoMethod for events the application doesn't implement, and the CallOn methods
  // return at once on it.
  DWORD* ids[] = {&onBlinkId, &onModeChangedId, &onGroupChangedId};
  for (DWORD i = 0; i < std::size(kEvents); ++i) {
    char declared[kTextHigh + 1] = {};
    // Matched as a call is: a parameter declared by reference fits too.
    const DWORD id = qk_vinst::CInstrument::GetIdOfName(TextHighOf(kEvents[i].Signature), kEvents[i].Signature, false,
                                                        kTextHigh, declared);
    // Only the application's own procedures of the instrument are events.
    *ids[i] = id >= qk_vinst::kProcedureMethodBase && id != qk_vinst::kNoMethod ? id : kNoMethod;
  }
}

// Runs one event procedure. The arguments stay the caller's to initialise and release, and a
// parameter the handler takes by reference can come back changed in them. The result value is made
// and released here and its content ignored.
bool CViewer::CallEvent(DWORD id, TValue* arguments) {
  TValue result{};
  qk_def::InitValue(&result);
  char text[kEventErrorHigh + 1] = {};
  const bool ok = Invoke(id, arguments, result, kEventErrorHigh, text);
  // A failed handler becomes a runtime error under the instrument's name, and false tells the
  // caller not to rely on what the arguments hold now.
  if (!ok)
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text), text);
  qk_def::DoneValue(&result);
  return ok;
}

void CViewer::CallOnBlink(bool on) {
  if (onBlinkId == kNoMethod) return;
  TValue a[1];
  qk_def::InitValue(&a[0]);
  qk_def::SetValueBoolean(&a[0], on ? 1 : 0);
  CallEvent(onBlinkId, a);
  qk_def::DoneValue(&a[0]);
}

void CViewer::CallOnModeChanged() {
  if (onModeChangedId == kNoMethod) return;
  TValue a[2];
  for (TValue& v : a) qk_def::InitValue(&v);
  // The viewer has a chart and a table view, so a false TableMode means the chart. The second
  // argument is true while the viewer browses history.
  qk_def::SetValueBoolean(&a[0], chart.ViewMode != 0 ? 1 : 0);
  qk_def::SetValueBoolean(&a[1], chart.BrowseMode != 0 ? 1 : 0);
  CallEvent(onModeChangedId, a);
  for (TValue& v : a) qk_def::DoneValue(&v);
}

// Lets the application veto or redirect a change of group. The number goes in as the wanted group
// and may come back as another one; nothing is asked when there are no groups or when the wanted
// group is already the active one.
void CViewer::CallOnGroupChanged(DWORD& number) {
  if (onGroupChangedId == kNoMethod || chart.Groups == nullptr || chart.Groups->count == 0 ||
      number == chart.ActiveGroup)
    return;
  TValue a[1];
  qk_def::InitValue(&a[0]);
  qk_def::SetValueCard32(&a[0], number);
  if (CallEvent(onGroupChangedId, a)) {
    // The handler answers by writing to its parameter. The answer counts if it lies between 1 and
    // the number of groups: with four groups and 2 wanted, 3 leads to group 3, while 0 or 9 leaves
    // it at 2.
    const DWORD answered = qk_expr::ValueToCard32(a[0]);
    if (answered != 0 && answered <= chart.Groups->count) number = answered;
  }
  qk_def::DoneValue(&a[0]);
}

// --- Series of a group --------------------------------------------------------------------------

bool CViewer::SeriesTarget(DWORD id, DWORD first, TValue* a, DWORD& group, std::string& name, DWORD& next) {
  // The four forms of a series procedure: [GroupName] ElementName [ArrayIndex].
  const DWORD form = id - first;
  const bool named = form >= 2;
  const bool indexed = form == 1 || form == 3;
  DWORD i = 0;
  // Groups count from 1 and an ActiveGroup of 0 means none was chosen, in which case the first one
  // is used. This also serves a call with an empty group name.
  group = chart.ActiveGroup == 0 ? 1 : chart.ActiveGroup;
  if (named) {
    char text[kTextHigh + 1] = {};
    qk_expr::ValueToStringEx(a[i++], kTextHigh, text, this);
    if (text[0] != 0) {
      if (chart.Groups == nullptr) return false;
      TValue v;
      qk_def::InitValue(&v);
      qk_def::SetValueString(&v, DWORD(std::strlen(text)), text);
      // The name goes through the same look-up as SetGroup's argument, which takes a value and not
      // a plain text; hence the temporary v, released before the result is tested.
      const INT found = chart.ViewerGroups()->GroupFromValue(v);
      qk_def::DoneValue(&v);
      if (found < 1) return false;
      group = DWORD(found);
    }
  }
  char element[kTextHigh + 1] = {};
  qk_expr::ValueToStringEx(a[i++], kTextHigh, element, this);
  if (indexed) {
    char indexedName[kTextHigh + 1] = {};
    // Element and array index are folded into one name here, so that the methods which follow need
    // a single text. GroupEntry and SetSeriesProperty take it apart again with ParseElementName.
    vi_dlg::MakeIndexedName(element, INT(qk_expr::ValueToInt32Ex(a[i++], this)), kTextHigh, indexedName);
    name = indexedName;
  } else {
    name = element;
  }
  next = i;
  return true;
}

bool CViewer::GroupEntry(DWORD group, const std::string& name, vchart::CGroupItem*& entry) {
  // Cleared first, so a name that can't be parsed or a viewer without groups leaves a null entry
  // and not an old pointer.
  entry = nullptr;
  char element[kTextHigh + 1] = {};
  INT index = 0;
  if (chart.Groups == nullptr ||
      !vi_cdeview::ParseElementName(chart.Engine, DWORD(name.size()), name.c_str(), kTextHigh, element, index))
    return false;
  return chart.Groups->FindItem(group, element, index, entry);
}

// Sets colour, line width or axis of one series at once, without the request queue. What value
// means depends on kind: a colour, a width or, for any other kind, the index of an axis in
// chart.Axes. An unknown series changes nothing.
void CViewer::SetSeriesProperty(DWORD group, const std::string& name, DWORD kind, std::int32_t value) {
  char element[kTextHigh + 1] = {};
  INT index = 0;
  if (!vi_cdeview::ParseElementName(chart.Engine, DWORD(name.size()), name.c_str(), kTextHigh, element, index)) return;
  // With the chart in view its window is handed the change. Otherwise the code below writes to the
  // stored group entry itself.
  if (chart.ViewMode == 0 && chartWindow != nullptr) {
    if (kind == kSeriesColor) chartWindow->SetItemColor(group, element, index, value);
    else if (kind == kSeriesWidth) chartWindow->SetItemLineWidth(group, element, index, value);
    else chartWindow->SetItemAxis(group, element, index, DWORD(value));
    return;
  }
  vchart::CGroupItem* entry = nullptr;
  if (chart.Groups == nullptr || !chart.Groups->FindItem(group, element, index, entry)) return;
  vchart::CSeries* shown = nullptr;
  // The series on display are held apart from the group entries. When the group is the shown one,
  // both have to be changed, or the two would disagree.
  if (group == (chart.ActiveGroup == 0 ? 1 : chart.ActiveGroup) && chart.Series != nullptr)
    shown = chart.Series->FindSeries(element, index);
  if (kind == kSeriesColor) {
    entry->Color = value;
    if (shown != nullptr) shown->Color = value;
  } else if (kind == kSeriesWidth) {
    entry->LineWidth = value;
    if (shown != nullptr) shown->LineWidth = value;
  } else {
    vlist::CListElem* e = nullptr;
    // The axis arrives as an index but is stored by name, so it is looked up first. An index
    // outside the list leaves without a change and without a refresh.
    if (chart.Axes == nullptr || !vchart::GetListItem(*chart.Axes, DWORD(value), e)) return;
    const char* axisName = vchart::AxisOf(e)->Name;
    rtbase::StrAssign(kAxisNameHigh, entry->AxisName, DWORD(std::strlen(axisName)), axisName);
    if (shown != nullptr) rtbase::StrAssign(kAxisNameHigh, shown->AxisName, DWORD(std::strlen(axisName)), axisName);
  }
  RefreshWindow();
}

// --- The procedures -----------------------------------------------------------------------------

void CViewer::RunProcedure(DWORD id, TValue* a, TValue& result) {
  // These helpers write the result and read the arguments by position. Procedures that return
  // nothing don't call the first four, so their result stays as it came in.
  auto card = [&](DWORD v) { qk_def::SetValueCard32(&result, v); };
  auto real = [&](double v) { qk_def::SetValueLongReal(&result, v); };
  auto flag = [&](bool v) { qk_def::SetValueBoolean(&result, v ? 1 : 0); };
  auto text = [&](const char* s) { qk_def::SetValueString(&result, DWORD(std::strlen(s)), s); };
  auto argText = [&](DWORD i) {
    char t[kTextHigh + 1] = {};
    qk_expr::ValueToStringEx(a[i], kTextHigh, t, this);
    return std::string(t);
  };
  auto argBool = [&](DWORD i) { return qk_expr::ValueToBooleanEx(a[i], this) != 0; };
  auto argReal = [&](DWORD i) { return qk_expr::ValueToLongRealEx(a[i], this); };
  auto argCard = [&](DWORD i) { return qk_expr::ValueToCard32Ex(a[i], this); };
  // Deferred: now when idle, else queued (the pending ones mark the read
  // to start over).
  auto deferred = [&](bool pending, const std::function<void()>& post, const std::function<void()>& apply) {
    // The mark is set just when a read is under way. SetBrowseMode asks for it because the running
    // read fetches data for the old mode; SetZone passes false and lets the read finish as it is.
    if (pending && !Idle()) browseFlags |= bfReread;
    // Both functions capture locals of this call by reference, so they may be used while it runs
    // and not kept. What enters the queue is a command with plain values.
    ApplyOrQueue(post, apply);
  };
  // When this is false, many settings below are written to the chart's data alone, with no window
  // to tell.
  const bool chartShown = chart.ViewMode == 0 && chartWindow != nullptr;
  const DWORD shownGroup = chart.ActiveGroup == 0 ? 1 : chart.ActiveGroup;

  if (id >= pGetSeriesVisible && id < pGetChartType) {
    // The series procedures, four forms each (eight for the colours).
    const DWORD families[] = {pGetSeriesVisible, pGetSeriesColor, pGetSeriesAxis, pGetSeriesWidth,
                              pSetSeriesVisible, pSetSeriesColor, pSetSeriesColor + 4, pSetSeriesAxis,
                              pSetSeriesWidth};
    // Finds the family as the last start not above the id, which needs the list in ascending
    // order. Id 38 passes 29, 33 and 37 and stops there, giving GetSeriesAxis with form 1.
    DWORD first = pGetSeriesVisible;
    for (DWORD f : families)
      if (id >= f) first = f;
    // The colour family's forms by red, green and blue sit between the
    // ColorIndex ones: 49 s*, 50 sI*, 51 sbbb, 52 sIbbb, 53 ss*, 54 ssI*, ...
    bool rgb = false;
    DWORD form = id - first;
    if (first == pSetSeriesColor || first == pSetSeriesColor + 4) {
      // Turns the eight colour forms into the usual four plus a flag. Id 54 gives k = 5, so rgb is
      // false and form is 2 + 1 = 3: group, element and index. Id 56 gives k = 7 and the same form
      // with rgb true.
      const DWORD k = id - pSetSeriesColor;  // 0..7
      rgb = (k % 4) >= 2;
      form = (k >= 4 ? 2 : 0) + (k % 2);
      first = pSetSeriesColor;
    }
    DWORD group = 0, next = 0;
    std::string name;
    // The id is rebuilt from the family and the adjusted form, because SeriesTarget subtracts
    // first again and knows four forms. Failure isn't final here: the getters still return false,
    // 0 or an empty text, the setters do nothing.
    const bool found = SeriesTarget(first + form, first, a, group, name, next);
    vchart::CGroupItem* entry = nullptr;
    if (first == pGetSeriesVisible) {
      if (!found) flag(false);
      else if (form < 2) flag(GetItemVisible("series", name.c_str()));
      else flag(IsInGroup(group, name.c_str()));
    } else if (first == pGetSeriesColor) {
      std::int32_t colour = 0;
      if (!found || !vi_cdeview::GetItemColor(&chart, group, name.c_str(), colour)) colour = 0;
      card(DWORD(colour));
    } else if (first == pGetSeriesAxis) {
      const char* axisName = "";
      if (found && GroupEntry(group, name, entry)) {
        axisName = entry->AxisName;
        // An entry without an axis name belongs to the first axis of the list, so that axis's name
        // is returned.
        if (axisName[0] == 0 && chart.Axes != nullptr && chart.Axes->first != nullptr)
          axisName = vchart::AxisOf(chart.Axes->first)->Name;
      }
      text(axisName);
    } else if (first == pGetSeriesWidth) {
      INT width = 0;
      if (!found || !vi_cdeview::GetItemLineWidth(&chart, group, name.c_str(), width)) width = 0;
      card(DWORD(width));
    } else if (first == pSetSeriesVisible) {
      if (!found) return;
      const bool on = argBool(next);
      // A series named without a group, or in the group on display, is switched through the
      // display's own method. For another group just its membership changes.
      if (form < 2 || group == shownGroup) SetItemVisible("series", name.c_str(), on);
      else SetGroupItem(group, name.c_str(), on);
    } else if (first == pSetSeriesColor) {
      if (!found) return;
      const std::int32_t colour =
          rgb ? std::int32_t(vgr::MakeRGB(std::uint8_t(argCard(next)), std::uint8_t(argCard(next + 1)),
                                          std::uint8_t(argCard(next + 2))))
              : vi_cdeview::ValueToColor(a[next]);
      // The test is limited to the ColorIndex forms: three mixed components make a colour in any
      // case, so their value must not be taken for the invalid mark.
      if (!rgb && colour == vi_cdeview::kInvalidArgument) return;
      SetSeriesProperty(group, name, kSeriesColor, colour);
    } else if (first == pSetSeriesAxis) {
      if (!found) return;
      const std::int32_t axis = vi_cdeview::ValueToAxisIndex(&chart, a[next]);
      if (axis == vi_cdeview::kInvalidArgument) return;
      SetSeriesProperty(group, name, kSeriesAxis, axis);
    } else if (first == pSetSeriesWidth) {
      if (found) SetSeriesProperty(group, name, kSeriesWidth, std::int32_t(argCard(next)));
    }
    return;
  }

  switch (id) {
    case pPrint:
    case pPrintOriented:
      // While a print copy exists the call is dropped, before the page setup could be changed
      // under it.
      if (printCopy != nullptr) break;
      if (id == pPrintOriented) {
        // The flag is set for a false Landscape too: it records that the call gave an orientation,
        // and the option bit says which. Both are written before the command goes out. Print
        // without an argument leaves them as they are.
        chart.FlagWord |= csLandscapePrint;
        if (argBool(0)) chart.PrintSetup.PrintOption |= kLandscapeOption;
        else chart.PrintSetup.PrintOption &= std::uint8_t(~kLandscapeOption);
      }
      SendCommand(cmPrint);
      break;
    case pGetMode: card(chart.ViewMode); break;
    case pGetModeName: text(chart.ViewMode != 0 ? "table" : "chart"); break;
    case pSetMode:
    case pChangeMode:
      // SwitchMode takes no target and changes to the other view, so asking for the present one
      // has to end here. ChangeMode skips the test.
      if (id == pSetMode && DWORD(vi_cdeview::ValueToViewerMode(a[0])) == chart.ViewMode) break;
      deferred(false, [&] { requestQueue->PostCard(rqSwitchMode, 0, false); }, [&] { SwitchMode(); });
      break;
    case pGetBrowseMode: flag(chart.BrowseMode != 0); break;
    case pSetBrowseMode:
    case pChangeBrowseMode: {
      // A waiting switch toggles the mode when it runs: the wish is weighed
      // against the mode the queue leaves, and undoing a waiting switch
      // withdraws it, as a later post replaces an earlier one.
      const bool waiting = requestQueue != nullptr && requestQueue->Holds(rqBrowseMode);
      // The mode once the queue is empty: a waiting switch inverts the present one. With browsing
      // off and a switch waiting, after is true; SetBrowseMode(true) then has nothing to do, while
      // SetBrowseMode(false) and ChangeBrowseMode both withdraw the switch.
      const bool after = (chart.BrowseMode != 0) != waiting;
      const bool on = id == pSetBrowseMode ? argBool(0) : !after;
      if (on == after) break;
      if (waiting) {
        requestQueue->Withdraw(rqBrowseMode);
        break;
      }
      deferred(true, [&] { requestQueue->PostBool(rqBrowseMode, on ? 1 : 0, false); },
               [&] { ApplyBrowseMode(on); });
      break;
    }
    case pGetZone: card(chart.TimeZone); break;
    case pGetZoneName: text(chart.TimeZone != 0 ? "utc" : "locale"); break;
    case pSetZone: {
      const DWORD zone = vi_dlg::ValueToTimeZone(a[0]);
      if (zone == chart.TimeZone) break;
      deferred(false, [&] { requestQueue->PostCard(rqTimeZone, zone, false); }, [&] { SetTimeZone(zone); });
      break;
    }
    case pGetGroup: card(chart.Groups != nullptr && chart.Groups->count != 0 ? shownGroup : 0); break;
    case pGetGroupName:
    case pGetGroupNameOf: {
      const DWORD number = id == pGetGroupName ? shownGroup : argCard(0);
      char name[kGroupNameHigh + 1] = {};
      // The range is tested on the number as the caller counts, from 1, and GetName is asked with
      // an index from 0. A number outside it returns an empty text.
      if (chart.Groups != nullptr && number >= 1 && number <= chart.Groups->count)
        chart.Groups->GetName(number - 1, kGroupNameHigh, name);
      text(name);
      break;
    }
    case pGetLastGroup: card(chart.Groups != nullptr ? chart.Groups->count : 0); break;
    case pSetGroup: {
      if (chart.Groups == nullptr || chart.Groups->count == 0) break;
      const INT group = chart.ViewerGroups()->GroupFromValue(a[0]);
      if (group < 1 || DWORD(group) > chart.Groups->count) break;
      deferred(false, [&] { requestQueue->PostCardPair(rqSelectGroup, DWORD(group), 1, false); },
               [&] { SelectGroup(DWORD(group), true); });
      break;
    }
    case pSaveSettings: flag(SaveSettings()); break;
    case pLoadSettings: flag(LoadAndApplySettings()); break;
    case pGetVisible:
    // The print variants share the code of the plain ones, so there is one visibility per part and
    // SetPrintVisible acts on the same state as SetVisible.
    case pGetPrintVisible: flag(GetPartVisible(argText(0).c_str())); break;
    case pSetVisible:
    case pSetPrintVisible: SetPartVisible(argText(0).c_str(), argBool(1)); break;
    case pGetItemVisible: flag(GetItemVisible(argText(0).c_str(), argText(1).c_str())); break;
    case pSetItemVisible: SetItemVisible(argText(0).c_str(), argText(1).c_str(), argBool(2)); break;
    case pGetFont: {
      char face[kFaceHigh + 1] = {}, style[kStyleHigh + 1] = {};
      INT points = 0;
      if (!vchtool::FontToParts(GetPartFont(argText(0).c_str()), kFaceHigh, face, kStyleHigh, style, points)) {
        // All three parts are reset when the font can't be taken apart, so the caller doesn't
        // receive half a description.
        face[0] = 0;
        style[0] = 0;
        points = 0;
      }
      // The results go back through the by-reference arguments in the order of the signature; a[0]
      // is the part's name and is just read.
      qk_expr::AssignValueStringEx(&a[1], DWORD(std::strlen(face)), face, this);
      qk_expr::AssignValueCard32Ex(&a[2], DWORD(points), this);
      qk_expr::AssignValueStringEx(&a[3], DWORD(std::strlen(style)), style, this);
      break;
    }
    case pSetFont: {
      char face[kTextHigh + 1] = {}, style[kTextHigh + 1] = {};
      vi_cdeview::ValueToText(kTextHigh, face, qk_def::vtString, a[1]);
      vi_cdeview::ValueToText(kTextHigh, style, qk_def::vtString, a[3]);
      SetPartFont(argText(0).c_str(), vchtool::PartsToFont(face, style, INT(argCard(2))));
      break;
    }
    case pGetText: {
      char t[kTextHigh + 1] = {};
      GetPartText(argText(0).c_str(), kTextHigh, t);
      text(t);
      break;
    }
    case pSetText: SetPartText(argText(0).c_str(), argText(1).c_str()); break;
    case pGetChartType: card(chart.Options.ChartType); break;
    case pGetChartName: text(kChartTypeWords[chart.Options.ChartType < 4 ? chart.Options.ChartType : 0]); break;
    case pGetChartOrientation: card(chart.Options.Orientation); break;
    case pSetChartType: {
      const std::int32_t type = vi_cdeview::ValueToChartType(a[0]);
      if (type == vi_cdeview::kInvalidArgument) break;
      const DWORD t = type > 3 ? 0 : DWORD(type);
      // Without a chart on display the type is stored at once, even during a read, as there is no
      // window to update.
      if (!chartShown) {
        chart.Options.ChartType = t;
        break;
      }
      deferred(false, [&] { requestQueue->PostCard(rqOption, t, false); },
               [&] {
                 // The suspended flag is held up while the window changes its type and lowered
                 // again only if it was down before, so a suspension set elsewhere outlasts this
                 // call.
                 const bool held = (chart.FlagWord & csSuspended) != 0;
                 chart.FlagWord |= csSuspended;
                 chartWindow->SetChartType(t);
                 if (!held) chart.FlagWord &= ~csSuspended;
               });
      break;
    }
    case pSetChartOrientation:
    case pChangeChartOrientation: {
      const DWORD o = id == pChangeChartOrientation
                          ? (chart.Options.Orientation != 0 ? 0 : 1)
                          : WordOrNumber(a[0], this, {{"vertical", 1}}, 2, 0);
      if (o == chart.Options.Orientation) break;
      deferred(true, [&] { requestQueue->PostCard(rqOrientation, o, false); }, [&] { SetOrientation(o); });
      break;
    }
    case pChangeYAxisArrange:
    case pSetYAxisArrange: {
      // ChangeAxesArrangement flips the arrangement and takes no value, so a wish for the present
      // one must stop here.
      if (id == pSetYAxisArrange && WordOrNumber(a[0], this, {{"vertical", 1}}, 2, 0) == chart.AxisStyle.Arrange)
        break;
      if (chartWindow == nullptr) {
        chart.AxisStyle.Arrange = chart.AxisStyle.Arrange != 0 ? 0 : 1;
        break;
      }
      deferred(true, [&] { requestQueue->PostCard(rqAxesArrangement, 0, true); }, [&] { ChangeAxesArrangement(); });
      break;
    }
    case pGetYAxisArrange: card(chart.AxisStyle.Arrange); break;
    case pGetYAxisPosition: card(chart.AxisStyle.Position); break;
    case pGetYAxisVisible: flag(GetItemVisible("y_axis", argText(0).c_str())); break;
    case pGetYAxisLogScale: {
      DWORD position = 0;
      const vchart::CAxis* axis = FindYAxis(argText(0).c_str(), position);
      flag(axis != nullptr && axis->ScaleType == vchart::kScaleLog);
      break;
    }
    case pGetYAxisText: {
      char t[kTextHigh + 1] = {};
      // The caller's Name becomes the rest of a dotted path under y_axis; the text, value and
      // range procedures of the Y axes build theirs in the same way.
      GetAxisText(("y_axis." + argText(0)).c_str(), argText(1).c_str(), kTextHigh, t);
      text(t);
      break;
    }
    case pGetYAxisValue: real(GetAxisValue(("y_axis." + argText(0)).c_str(), argText(1).c_str())); break;
    case pGetYAxisRange: {
      // Both start at 0, which is what the caller gets if GetAxisPair writes nothing.
      double first = 0, second = 0;
      GetAxisPair(("y_axis." + argText(0)).c_str(), argText(1).c_str(), first, second);
      qk_expr::AssignValueLongRealEx(&a[2], first, this);
      qk_expr::AssignValueLongRealEx(&a[3], second, this);
      break;
    }
    case pSetYAxisPosition:
    case pChangeYAxisPosition: {
      // Two words stand for position 1, one for each way the chart can be turned. Any other word,
      // and any number from 2 up, gives 0 and isn't refused. The change is made at once, not
      // queued.
      const DWORD p = id == pChangeYAxisPosition ? (chart.AxisStyle.Position != 0 ? 0 : 1)
                                                 : WordOrNumber(a[0], this, {{"right", 1}, {"down", 1}}, 2, 0);
      if (p == chart.AxisStyle.Position) break;
      if (chartShown) chartWindow->SetYAxesPosition(p);
      else chart.AxisStyle.Position = p;
      break;
    }
    case pSetYAxisVisible: SetItemVisible("y_axis", argText(0).c_str(), argBool(1)); break;
    case pSetYAxisLogScale: {
      DWORD position = 0;
      // An unknown axis ends the call. For a known one the request carries its position as the
      // key, not a pointer, so the queue doesn't depend on the axis object.
      if (FindYAxis(argText(0).c_str(), position) == nullptr) break;
      const bool on = argBool(1);
      deferred(false, [&] { requestQueue->PostKeyedBool(rqAxisLogScale, position, on ? 1 : 0, false); },
               [&] { SetAxisLogScale(position, on); });
      break;
    }
    case pSetYAxisText: SetAxisText(("y_axis." + argText(0)).c_str(), argText(1).c_str(), argText(2).c_str()); break;
    case pSetYAxisValue: SetAxisValue(("y_axis." + argText(0)).c_str(), argText(1).c_str(), argReal(2)); break;
    case pSetYAxisRange:
      SetAxisPair(("y_axis." + argText(0)).c_str(), argText(1).c_str(), argReal(2), argReal(3));
      break;
    case pGetXAxisPosition: card(chart.TimeAxis.Position); break;
    case pGetXAxisBeginning: card(chart.TimeAxis.Begin); break;
    case pGetXAxisTime: real(GetTimeAxisValue("x_axis.time_interval")); break;
    case pGetXAxisSteps: card(DWORD(GetTimeAxisValue("x_axis.step_number"))); break;
    case pGetXAxis:
      qk_expr::AssignValueLongRealEx(&a[0], GetTimeAxisValue("x_axis.time_interval"), this);
      qk_expr::AssignValueCard32Ex(&a[1], DWORD(GetTimeAxisValue("x_axis.step_number")), this);
      break;
    // The table view has no time axis on show, so start and end are reported as 0 there, here as
    // in GetXAxisRange.
    case pGetXAxisStart: real(chart.ViewMode == 0 ? chart.TimeAxis.Start.JulianDate : 0); break;
    case pGetXAxisEnd: real(chart.ViewMode == 0 ? chart.TimeAxis.End.JulianDate : 0); break;
    case pGetXAxisRange:
      qk_expr::AssignValueLongRealEx(&a[0], chart.ViewMode == 0 ? chart.TimeAxis.Start.JulianDate : 0, this);
      qk_expr::AssignValueLongRealEx(&a[1], chart.ViewMode == 0 ? chart.TimeAxis.End.JulianDate : 0, this);
      break;
    case pSetXAxisPosition:
    case pChangeXAxisPosition: {
      const DWORD p = id == pChangeXAxisPosition ? (chart.TimeAxis.Position != 0 ? 0 : 1)
                                                 : WordOrNumber(a[0], this, {{"right", 1}, {"up", 1}}, 2, 0);
      if (p == chart.TimeAxis.Position) break;
      if (chartShown) chartWindow->SetTimeAxisPosition(p);
      else chart.TimeAxis.Position = p;
      break;
    }
    case pSetXAxisBeginning:
    case pChangeXAxisBeginning: {
      const DWORD b = id == pChangeXAxisBeginning ? (chart.TimeAxis.Begin != 0 ? 0 : 1)
                                                  : WordOrNumber(a[0], this, {{"right", 1}, {"up", 1}}, 2, 0);
      deferred(false, [&] { requestQueue->PostCard(rqTimeReversed, b, false); },
               [&] { SetTimeAxisReversed(b); });
      break;
    }
    case pSetXAxisTime: {
      const double seconds = argReal(0);
      deferred(false, [&] { requestQueue->PostReal(rqWindowLength, seconds, false); },
               [&] { SetTimeAxis(seconds, chart.TimeAxis.GridCount); });
      break;
    }
    case pSetXAxisSteps: {
      const DWORD steps = argCard(0);
      deferred(false, [&] { requestQueue->PostCard(rqGridCount, steps, false); },
               [&] { SetTimeAxis(chart.TimeAxis.Interval, INT(steps)); });
      break;
    }
    case pSetXAxis: {
      const double seconds = argReal(0);
      const DWORD steps = argCard(1);
      // The queue takes two reals here, so the step count travels as a double, which holds any
      // 32-bit number exactly.
      deferred(false, [&] { requestQueue->PostRealPair(rqWindowAndGrid, seconds, double(steps), false); },
               [&] { SetTimeAxis(seconds, INT(steps)); });
      break;
    }
    case pSetXAxisStart: {
      // The start of the axis can be set just while browsing history; in the other mode the call
      // has no effect.
      if (chart.BrowseMode == 0) break;
      const double jd = argReal(0);
      deferred(true, [&] { requestQueue->PostReal(rqBrowseTo, jd, false); },
               [&] {
                 qk_def::CUTC t;
                 t.JulianDate = jd;
                 BrowseToTime(t, 1, 1);
               });
      break;
    }
    case pSetXAxisRange: {
      if (chart.BrowseMode == 0) break;
      // The two times may come in either order: the earlier becomes the start.
      const double start = std::min(argReal(0), argReal(1)), end = std::max(argReal(0), argReal(1));
      deferred(true, [&] { requestQueue->PostRealPair(rqBrowseRange, start, end, false); },
               [&] {
                 // Builds the request the queue would have held and runs it through ApplyRequest,
                 // so an immediate change and a delayed one take the same path.
                 vi_dlg::CRequest r;
                 r.Command = rqBrowseRange;
                 r.Real[0] = start;
                 r.Real[1] = end;
                 bool reposted = false;
                 ApplyRequest(r, reposted);
               });
      break;
    }
    case pGetLegendPosition: card(chart.Legend.Position); break;
    case pSetLegendPosition: {
      const DWORD p = WordOrNumber(a[0], this, {{"left", 0}, {"right", 1}, {"up", 2}, {"down", 3}}, 4, 1);
      deferred(false, [&] { requestQueue->PostCard(rqLegendPosition, p, false); }, [&] { SetLegendPosition(p); });
      break;
    }
    case pGetTitlePosition: card(chart.Title.Position); break;
    case pSetTitlePosition: {
      // Position 2 has no word: the number 2, an unknown word and a number from 3 up lead to it.
      const DWORD p = WordOrNumber(a[0], this, {{"left", 0}, {"right", 1}}, 3, 2);
      if (p == chart.Title.Position) break;
      // Stored before the window or the table is told, so the setting holds even when neither is
      // there.
      chart.Title.Position = p;
      if (chartShown) chartWindow->SetTitlePosition(p);
      else if (chart.ViewMode != 0 && tablePane != nullptr) tablePane->SetTitleAlignment(p);
      break;
    }
    case pGetGridOnTop: flag(chart.Grid.GridOnTop != 0); break;
    case pGetGridLineStyle:
    case pGetGridLineStyleName: {
      const std::string type = TrimLower(argText(0).c_str());
      const bool known = type == "major" || type == "minor";
      // An unknown type reads as style 0, so GetGridLineStyle answers 0 and GetGridLineStyleName
      // answers "full", the same as for a grid drawn in full lines.
      const DWORD style = type == "major" ? chart.Grid.MajorLineStyle : type == "minor" ? chart.Grid.MinorLineStyle : 0;
      if (id == pGetGridLineStyle) card(known ? style : 0);
      else text(kLineStyleWords[known && style < kStyleCount ? style : 0]);
      break;
    }
    case pSetGridOnTop:
    case pChangeGridOnTop: {
      const bool on = id == pSetGridOnTop ? argBool(0) : chart.Grid.GridOnTop == 0;
      if (on == (chart.Grid.GridOnTop != 0)) break;
      chart.Grid.GridOnTop = on ? 1 : 0;
      if (chartShown) chartWindow->InvalidatePlotArea();
      break;
    }
    case pSetGridLineStyle: {
      const std::string type = TrimLower(argText(0).c_str());
      DWORD* field = type == "major" ? &chart.Grid.MajorLineStyle : type == "minor" ? &chart.Grid.MinorLineStyle : nullptr;
      const std::int32_t style = vi_cdeview::ValueToLineStyle(a[1]);
      // The order matters: field is null for an unknown type and must be tested before it is read
      // at the end. Styles 0 to 4 are accepted, and the present one causes no repaint.
      if (field == nullptr || style < 0 || DWORD(style) >= kStyleCount || DWORD(style) == *field) break;
      *field = DWORD(style);
      if (chartShown) chartWindow->InvalidatePlotArea();
      break;
    }
    case pGetFirstJD:
    case pGetLastJD: {
      double jd = 0;
      bool found = false;
      if (chart.ViewMode == 0) {
        const double start = chart.TimeAxis.Start.JulianDate, end = chart.TimeAxis.End.JulianDate;
        if (chart.Series != nullptr) {
          // The time found must also lie inside the visible window. With a window from 10 to 20
          // and a first time of 25, the call answers false.
          if (id == pGetFirstJD) found = chart.Series->FirstTimeFrom(start, jd) && jd <= end;
          else found = chart.Series->LatestEndUpTo(end, jd) && jd >= start;
        }
      } else if (tablePane != nullptr && tablePane->Pane != nullptr) {
        // In the table view the times come from the first and last row of the pane, without a
        // window to test against.
        qk_def::CUTC t;
        found = id == pGetFirstJD ? tablePane->Pane->GetFirstRowTime(t) : tablePane->Pane->GetLastRowTime(t);
        if (found) jd = t.JulianDate;
      }
      // A time rejected by the window test is still in jd, so it is cleared; JulianDate then
      // receives 0 along with the false result.
      if (!found) jd = 0;
      qk_expr::AssignValueLongRealEx(&a[0], jd, this);
      flag(found);
      break;
    }
    default: break;
  }
}

}  // namespace vi_deview
