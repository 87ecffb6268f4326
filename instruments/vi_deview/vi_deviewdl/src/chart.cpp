// The viewers' chart models: the viewer chart's own state, groups and
// print setup, and the data viewer chart's description, lists, series
// from the active group, copies and run.
#include "vi_deviewdl/chart.h"

#include <cstring>
#include <string>

#include "dv_leaf/sheet.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_desc/module.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "qk_main/core.h"
#include "qk_net/adpdata.h"
#include "qk_net/utc.h"
#include "qk_sdiv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "vchart/defaults.h"
#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/names.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "views/vwin_module.h"

namespace {

// The highest text index, not the buffer size: Identify declares kErrorHigh + 1 bytes so that 255
// characters and the closing zero both fit.
constexpr DWORD kErrorHigh = 255;
// Turns a bias in minutes into a fraction of a day: 60 minutes become 60 / 1440, about 0.0417.
constexpr double kMinutesPerDay = 1440.0;
// The step a history series expects when its instrument has no time step.
constexpr DWORD kUnlimitedStep = 0x7FFFFFFF;

// A null engine or an empty name gives null without asking the engine. The error text and the
// found count stay local, so a caller learns just whether an element came back; the binding
// methods ignore even that and call this for what it does in the engine.
qk_expr::CDataElement* Identify(qk_expr::CExpressionEngine* engine, const char* name) {
  if (engine == nullptr || name[0] == 0) return nullptr;
  char err[kErrorHigh + 1] = {};
  DWORD found = 0;
  return engine->IdentifyDataElement(kErrorHigh, err, DWORD(std::strlen(name)), name, found);
}

// The rows of the statistics window: caption, length and precision.
struct TRowDefault {
  const char* title;
  DWORD precision;
};
// The table sits inside the function, so it is built on the first call and is ready whenever the
// first chart is constructed, whatever order the program's static objects start in. Its order is
// the row index the data viewer's constructor copies by.
const TRowDefault* RowDefaults() {
  static const TRowDefault rows[kStatisticsRows] = {
      {"Hodnota", 0},        {"Počet"_cz, 0},   {"Součet"_cz, 2},  {"Průměr"_cz, 2},         {"Minimum", 2},
      {"Maximum", 2},        {"Rozpětí"_cz, 2}, {"Rozptyl", 2},    {"Směr. odch."_cz, 2},
  };
  return rows;
}

}  // namespace

// --- CViewerChart ----------------------------------------------------------------------------

CViewerChart::~CViewerChart() {
  // The qualified call keeps to this class's part, since the derived part of the object is already
  // gone here. When a derived Done has run, done_ is set and nothing is given back twice.
  if (!done_) CViewerChart::Done();
}

// There is no test of done_ in here: the destructor and the data viewer's Done make it before they
// call. The fonts are released after the base class has ended its own parts.
void CViewerChart::Done() {
  // Each history value record may hold a value's dynamic string: all three
  // give it back.
  for (qk_data::CMergerValueInfo& v : HistoryValues) v.Done();
  Masks.Clear();
  vchart::CChart::Done();
  Fonts.Release();
  done_ = true;
}

// The base part is copied into any chart, the viewer part just when the target is a viewer chart
// too and not this one. Engine and Instrument are handed over as they are, so both charts then
// refer to the same ones. The masks are left out here.
void CViewerChart::CopyTo(vchart::CChart& other) const {
  vchart::CChart::CopyTo(other);
  auto* o = dynamic_cast<CViewerChart*>(&other);
  if (o == nullptr || o == this) return;
  o->ViewMode = ViewMode;
  o->UserRights = UserRights;
  o->PrintSetup = PrintSetup;
  o->ByteOption = ByteOption;
  o->Engine = Engine;
  o->Instrument = Instrument;
  // The copied print setup can refer to fonts held by this chart's keeper, so the target's keeper
  // has to take a share in them.
  Fonts.ShareInto(o->Fonts);
}

// With TimeZone 1 the shift is zero; any other value gives the current UTC bias as a day fraction,
// so -120 minutes return about -0.0833. The bias is read anew on each call, so the result can
// change with daylight saving time.
double CViewerChart::GetTimeZoneBias() const {
  return TimeZone == 1 ? 0.0 : double(qk_def::GetCurrentUTCBias()) / kMinutesPerDay;
}

// Group numbers count from 1, while GetName takes an index from 0. Zero or a number past the end
// selects group 1: with three groups, 0 and 4 both become 1 and 3 stays 3. The name is kept beside
// the number, and ResolveActiveGroup can find the group by it when the numbers have shifted.
void CViewerChart::SetActiveGroup(DWORD number) {
  if (Groups == nullptr) return;
  ActiveGroup = number == 0 || number > Groups->count ? 1 : number;
  ActiveGroupName[0] = 0;
  Groups->GetName(ActiveGroup - 1, sizeof ActiveGroupName - 1, ActiveGroupName);
}

void CViewerChart::SetWindowStart(double date) { TimeAxis.SetStart(date); }

// Moves the window back by ms milliseconds and returns false when it already starts at or before
// the first record. A target before that record is replaced by the record's date taken down to a
// ScrollStep boundary: with data from 10:00:30 and a step of one minute the window starts at
// 10:00:00, so the first record stays inside.
bool CViewerChart::BrowseBackBy(std::int64_t ms) {
  const double first = Browse.FirstData.JulianDate;
  if (!(TimeAxis.Start.JulianDate > first)) return false;
  double start = vchtool::JDAdd(0, TimeAxis.Start.JulianDate, -ms);
  if (start < first) start = vchtool::JDFloorToStep(first, TimeAxis.ScrollStep);
  TimeAxis.MoveTo(start);
  return true;
}

bool CViewerChart::BrowsePrevPage() {
  return BrowseBackBy(TimeAxis.IntervalMs);
}

bool CViewerChart::BrowsePrevStep() {
  return BrowseBackBy(TimeAxis.ScrollStep);
}

// The next window begins where the present one ends, so pages join without a gap. The test looks
// at the present end, not the new one, so the last page may reach past the last record.
bool CViewerChart::BrowseNextPage() {
  if (!(TimeAxis.End.JulianDate < Browse.LastData.JulianDate)) return false;
  TimeAxis.MoveTo(TimeAxis.End.JulianDate);
  return true;
}

// The limit is the same as for a page: stepping stops once the window's end has reached the last
// record.
bool CViewerChart::BrowseNextStep() {
  if (!(TimeAxis.End.JulianDate < Browse.LastData.JulianDate)) return false;
  TimeAxis.MoveTo(vchtool::JDAdd(0, TimeAxis.Start.JulianDate, TimeAxis.ScrollStep));
  return true;
}

// The counterpart of SetActiveGroup: here the stored name decides the number. A missing list, an
// unknown name or a number past the end falls back to 1, and the stored name is left as it was.
void CViewerChart::ResolveActiveGroup() {
  DWORD number = 0;
  if (Groups == nullptr || !Groups->FindNumber(ActiveGroupName, number) || number > Groups->count) number = 1;
  ActiveGroup = number;
}

// The callback returns true after each match, whether or not the engine identified the name, so
// one unknown element does not end the walk.
void CViewerChart::BindMaskElements(const vchart::CGroupItem& entry) {
  vi_dlg::ForEachMaskMatch(Engine, entry.Name, [&](const char* section, const char* element) {
    char name[vi_dlg::kEntryNameHigh + 2] = {};
    vchtool::MakeQualifiedName(section, element, vi_dlg::kEntryNameHigh, name);
    Identify(Engine, name);
    return true;
  });
}

// Goes through the entries of all groups, not just the active one, so the engine is asked for a
// group's elements before that group is chosen. The closing hook runs even when there is no group
// list.
void CViewerChart::BindGroupElements() {
  if (Groups != nullptr)
    for (vlist::CListElem* g = Groups->first; g != nullptr; g = g->next) {
      const vchart::CDataGroup* group = vchart::GroupOf(g);
      if (group->Items == nullptr) continue;
      for (vlist::CListElem* e = group->Items->first; e != nullptr; e = e->next) {
        const vchart::CGroupItem& item = *vchart::ItemOf(e);
        if (vi_dlg::IsMask(item.Name))
          BindMaskElements(item);
        else
          Identify(Engine, item.Name);
      }
    }
  AfterBindGroupElements();
}

// The instrument's step is given to history series; series of other kinds keep the TimeStep they
// have. Without a usable step a history series gets kUnlimitedStep. The list's step range is
// updated last, when each series has its final step and gap.
void CViewerChart::UpdateGapTimes() {
  auto* list = dynamic_cast<vi_deviewdl::CViewerSeriesList*>(Series);
  if (list == nullptr) return;
  DWORD step = 0, offset = 0;
  const bool timed = Instrument != nullptr && Instrument->GetEffectiveTimeStep(step, offset) && step > 0;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    auto* s = vi_deviewdl::ViewerSeriesOf(e);
    if (s->SourceKind == vi_deviewdl::kSourceHistory) s->TimeStep = timed ? step : kUnlimitedStep;
    s->SetGapFromStep();
  }
  list->UpdateStepRange();
}

// The user's rights decide the sections. kRightsAll registers "*" once and stops; otherwise the
// section of each group entry is registered, and kRightsMask adds the sections of the mask list. A
// section shared by several entries is registered again for each of them.
void CViewerChart::RegisterUsedAttributes(const std::uint8_t (&attributes)[kAttributeSetBytes]) {
  qk_clnt::TAttributeSet set;
  // The set is copied as raw bytes, so a differing size has to stop the build rather than cut the
  // copy short or run past the set.
  static_assert(sizeof set.bits == kAttributeSetBytes, "the core's attribute set");
  std::memcpy(set.bits, attributes, kAttributeSetBytes);
  if (UserRights == kRightsAll) {
    vi_dlg::RegisterSectionAttributes(Engine, "*", set);
    return;
  }
  auto sectionOf = [&](const char* name) {
    char section[vi_dlg::kSectionNameHigh + 2] = {}, element[vi_dlg::kSectionNameHigh + 2] = {};
    vchtool::SplitQualifiedName(name, vi_dlg::kSectionNameHigh, section, vi_dlg::kSectionNameHigh, element);
    vi_dlg::RegisterSectionAttributes(Engine, section, set);
  };
  if (Groups != nullptr)
    for (vlist::CListElem* g = Groups->first; g != nullptr; g = g->next)
      if (const vchart::CGroupItemList* items = vchart::GroupOf(g)->Items)
        for (vlist::CListElem* e = items->first; e != nullptr; e = e->next) sectionOf(vchart::ItemOf(e)->Name);
  if (UserRights == kRightsMask)
    for (vlist::CListElem* e = Masks.first; e != nullptr; e = e->next) {
      const char* mask = static_cast<vi_dlg::CMaskItem*>(e)->SectionMask;
      vi_dlg::RegisterSectionAttributes(Engine, mask, set);
    }
}

void CViewerChart::WritePrintSetup(vchtool::CSettingsFile& file, DWORD indent) const {
  vi_dlg::WritePrintSetupSettings(PrintSetup, file, indent);
}

void CViewerChart::ReadPrintSetup(vchtool::CSettingsFile& file) { vi_dlg::ReadPrintSetupSettings(PrintSetup, file, Fonts); }

// --- TTableDescription ---------------------------------------------------------------------

void TTableDescription::SetDefaults() {
  Rect.SetEmpty();
  Flag = 0;
  TextColor = vchart::Defaults.TextColor;
  PaperColor = vchart::Defaults.PaperColor;
  // The third colour has no default of its own and starts as the paper colour.
  ThirdColor = vchart::Defaults.PaperColor;
  Font = vchart::Defaults.Font;
  DateMask[0] = 0;
  vchtool::SetText(TimeMask, "HH:mm:ss,fff");
  Decimals = 2;
}

// Compares with a freshly built description. Rect and Flag are left out, so a table that has
// merely been placed still counts as default. A new setting has to be added both here and in
// CopyTo.
bool TTableDescription::IsDefault() const {
  const TTableDescription d;
  return std::strcmp(DateMask, d.DateMask) == 0 && std::strcmp(TimeMask, d.TimeMask) == 0 &&
         Decimals == d.Decimals && Font == d.Font && TextColor == d.TextColor && PaperColor == d.PaperColor &&
         ThirdColor == d.ThirdColor;
}

// Rect and Flag stay as the target has them, since they are not part of the settings IsDefault
// compares.
void TTableDescription::CopyTo(TTableDescription& o) const {
  vchtool::SetText(o.DateMask, DateMask);
  vchtool::SetText(o.TimeMask, TimeMask);
  o.Decimals = Decimals;
  o.Font = Font;
  o.TextColor = TextColor;
  o.PaperColor = PaperColor;
  o.ThirdColor = ThirdColor;
}

// --- CDataViewerChart ----------------------------------------------------------------------

CDataViewerChart::CDataViewerChart() {
  // Has to come before the time axis is given its width below, which is taken from this rectangle:
  // 320.
  WindowRect.Init(0, 0, 320, 200);
  const TRowDefault* rows = RowDefaults();
  for (DWORD k = 0; k < kStatisticsRows; ++k) {
    vchtool::SetText(StatisticsRows[k].Title, rows[k].title);
    StatisticsRows[k].Precision = rows[k].precision;
  }
  Statistics.Font = Statistics.HeadFont = vchart::Defaults.Font;
  const vi_cdeview::TViewerForm& form = vi_cdeview::ViewerForm();
  ToolContent = form.DefaultToolContent;
  if (form.DefaultBackgroundColor != nullptr) Options.BackgroundColor = form.DefaultBackgroundColor();
  CurrentTime = qk_def::GetCurrentJD();
  TimeAxis.SetWidth(WindowRect.width);
  // Start and end coincide, so the window is empty until Start gives it its length. The ScrollStep
  // of 1000 is one second, as browsing passes it on in milliseconds.
  TimeAxis.Start.JulianDate = TimeAxis.End.JulianDate = CurrentTime;
  TimeAxis.ScrollStep = 1000;
}

CDataViewerChart::~CDataViewerChart() {
  if (!done_) CDataViewerChart::Done();
}

// The trees are freed through the instrument, so it must still be attached at this point. The
// pointers are cleared as well: Stop and Done both come here, and the second call finds nothing to
// free.
void CDataViewerChart::FreeExpressions() {
  for (qk_expr::TExprTreeRecord** tree : {&HeldExpression, &BlinkCondition}) {
    if (*tree != nullptr && Instrument != nullptr) Instrument->FreeExpression(*tree);
    *tree = nullptr;
  }
}

// The lists are emptied first, while the fonts and the base class parts still exist. A second call
// returns at once.
void CDataViewerChart::Done() {
  if (done_) return;
  ClearLists();
  FreeExpressions();
  CViewerChart::Done();
  done_ = true;
}

// HeldExpression and BlinkCondition are not copied: each chart frees its own trees, and a shared
// pointer would be freed twice. The viewer's groups, masks, axes and series go through
// CopyListsTo.
void CDataViewerChart::CopyTo(vchart::CChart& other) const {
  CViewerChart::CopyTo(other);
  auto* o = dynamic_cast<CDataViewerChart*>(&other);
  if (o == nullptr || o == this) return;
  o->WindowRect = WindowRect;
  o->FlagWord = FlagWord;
  o->HistoryLength = HistoryLength;
  o->CurrentTime = CurrentTime;
  o->ShowDateColumn = ShowDateColumn;
  o->ShowTimeColumn = ShowTimeColumn;
  Table.CopyTo(o->Table);
  o->Statistics = Statistics;
  // A byte copy holds as long as the rows are plain data; a member with memory of its own would
  // end up shared by both charts.
  std::memcpy(o->StatisticsRows, StatisticsRows, sizeof StatisticsRows);
  o->View3D = View3D;
  o->BlinkRate = BlinkRate;
  o->timeStampFlag = timeStampFlag;
  o->slopingChart = slopingChart;
  o->FontType = FontType;
}

// Replaces the lists with empty ones of the viewer's own classes, which the casts elsewhere in
// this code rely on. It also puts back the default tool content, time content and background
// colour, so values have to be copied in afterwards, as Clone does.
void CDataViewerChart::ResetLists() {
  Init();
  // These defaults are shared, not this chart's own, so whatever reads them afterwards sees the
  // changed time content too.
  vchart::Defaults.TimeContent = kDefaultTimeContent;
  TimeAxis.Content = kDefaultTimeContent;
  const vi_cdeview::TViewerForm& form = vi_cdeview::ViewerForm();
  ToolContent = form.DefaultToolContent;
  if (form.DefaultBackgroundColor != nullptr) Options.BackgroundColor = form.DefaultBackgroundColor();
  // The view is ended and deleted before its axis, and the pointer is cleared so that deleting the
  // axis does not meet a dead view.
  if (MainAxis != nullptr && MainAxis->View != nullptr) {
    MainAxis->View->Done();
    delete MainAxis->View;
    MainAxis->View = nullptr;
  }
  delete MainAxis;
  MainAxis = new vi_deviewdl::CViewerAxis;
  delete Series;
  delete Axes;
  delete Groups;
  Groups = new vi_dlg::CViewerGroupList;
  Axes = new vi_deviewdl::CViewerAxisList;
  // The list gets the address of this chart's own style, so it must not be handed to another chart
  // or outlive this one.
  Axes->SetStyle(&AxisStyle);
  Series = new vi_deviewdl::CViewerSeriesList;
}

// Empties the lists but keeps the list objects, unlike ResetLists. The buffers are detached first,
// while the series that hold them still exist.
void CDataViewerChart::ClearLists() {
  if (auto* list = ViewerSeries()) list->DetachAllBuffers();
  if (Series != nullptr) Series->Clear();
  if (Axes != nullptr) Axes->Clear();
  if (Groups != nullptr) Groups->Clear();
  Masks.Clear();
}

void CDataViewerChart::CopyListsTo(CDataViewerChart& other) const {
  if (other.Series == nullptr) other.Series = new vi_deviewdl::CViewerSeriesList;
  if (Series != nullptr) Series->CopyTo(*other.Series);
  CopyGroupsAndAxesTo(other);
}

// The target must be another chart: its groups and masks are emptied before this chart's are read,
// so copying onto itself would lose them. Groups and masks are copied one by one, and the target's
// lists hold the copies.
void CDataViewerChart::CopyGroupsAndAxesTo(CDataViewerChart& other) const {
  if (other.Groups == nullptr) other.Groups = new vi_dlg::CViewerGroupList;
  other.Groups->Clear();
  other.Masks.Clear();
  if (other.Axes == nullptr) {
    other.Axes = new vi_deviewdl::CViewerAxisList;
    // A new axis list has to follow the target's style, not this chart's, which may be gone
    // earlier.
    other.Axes->SetStyle(&other.AxisStyle);
  }
  if (Groups != nullptr)
    for (vlist::CListElem* g = Groups->first; g != nullptr; g = g->next) {
      auto* copy = new vi_dlg::CViewerGroup;
      vchart::GroupOf(g)->CopyTo(*copy);
      other.Groups->Append(copy);
    }
  for (vlist::CListElem* m = Masks.first; m != nullptr; m = m->next) {
    auto* copy = new vi_dlg::CMaskItem;
    static_cast<vi_dlg::CMaskItem*>(m)->CopyTo(*copy);
    other.Masks.Append(copy);
  }
  if (Axes != nullptr) Axes->CopyTo(*other.Axes);
  if (MainAxis != nullptr && other.MainAxis != nullptr) MainAxis->CopyTo(*other.MainAxis);
}

void CDataViewerChart::CopyAllTo(CDataViewerChart& other) const {
  CopyTo(other);
  CopyListsTo(other);
}

// ResetLists has to run before CopyTo, or the form's defaults would overwrite the copied tool
// content and background. The caller owns the result, which comes without a held expression or
// blink condition.
CDataViewerChart* CDataViewerChart::Clone() const {
  auto* c = new CDataViewerChart;
  c->ResetLists();
  CopyTo(*c);
  CopyListsTo(*c);
  return c;
}

void CDataViewerChart::ReleaseAxisViews() {
  if (Axes != nullptr) Axes->ReleaseViews();
  if (MainAxis != nullptr && MainAxis->View != nullptr) {
    MainAxis->View->Done();
    delete MainAxis->View;
    MainAxis->View = nullptr;
  }
}

namespace {

// The 3D viewer binds no series to axes by name: the names stay empty.
bool AxesByName() { return vi_cdeview::ViewerForm().Form != vi_cdeview::TViewerFormKind::k3D; }

}  // namespace

// Both callers set the series' name before they call this. The entry's array index is taken over
// as well, and ExpandGroupMask sets it back to 0 afterwards.
void CDataViewerChart::TakeEntry(vi_deviewdl::CViewerSeries& s, const vchart::CGroupItem& entry) {
  vchtool::SetText(s.AxisName, AxesByName() ? entry.AxisName : "");
  s.ValueKind = vi_deviewdl::CViewerSeries::ValueKindOfType(s.GetValueType(Engine));
  s.Visible = entry.Visible;
  s.LineWidth = entry.LineWidth;
  s.Color = entry.Color;
  s.ArrayIndex = entry.ArrayIndex;
  vchtool::SetText(s.Description, entry.Description);
  vchtool::SetText(s.Mask, entry.Mask);
}

// Adds a series for each match that is not an array. A match already in the list keeps its colour,
// width and description and has just its value kind refreshed, so an element named ahead of the
// mask keeps its own look. The caller has checked that the list exists.
void CDataViewerChart::ExpandGroupMask(bool keep, const vchart::CGroupItem& entry) {
  vi_dlg::ForEachMaskMatch(Engine, entry.Name, [&](const char* section, const char* element) {
    char name[vi_dlg::kEntryNameHigh + 2] = {};
    vchtool::MakeQualifiedName(section, element, vi_dlg::kEntryNameHigh, name);
    INT low = 0, high = 0;
    if (vi_dlg::GetArrayBounds(Engine, name, low, high)) return true;
    auto* list = ViewerSeries();
    if (vchart::CSeries* found = list->FindSeries(name, 0)) {
      auto* s = static_cast<vi_deviewdl::CViewerSeries*>(found);
      s->ValueKind = vi_deviewdl::CViewerSeries::ValueKindOfType(s->GetValueType(Engine));
      if (keep) s->Wanted = 1;
      return true;
    }
    auto* s = new vi_deviewdl::CViewerSeries;
    vchtool::SetText(s->Name, static_cast<const char*>(name));
    TakeEntry(*s, entry);
    // Matches are searched for with index 0. If the entry's index stayed here, the next mask or
    // the next activation with keep would miss this series and add it again.
    s->ArrayIndex = 0;
    list->Append(s);
    return true;
  });
}

// With keep the list is compared with the group instead of rebuilt: a list of A and B and a group
// of B and C leave A with Wanted 0, B with 1 and C appended, and PurgeSeries can then drop A.
// Without keep the list is emptied first. A missing group, or one without an item list, leaves the
// series untouched.
void CDataViewerChart::ActivateGroup(bool keep) {
  auto* list = ViewerSeries();
  if (Groups == nullptr || list == nullptr) return;
  if (ActiveGroup == 0 || ActiveGroup > Groups->count) ActiveGroup = 1;
  vchart::CDataGroup* group = Groups->GroupAt(ActiveGroup);
  if (group == nullptr || group->Items == nullptr) return;
  if (keep) {
    for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) vi_deviewdl::ViewerSeriesOf(e)->Wanted = 0;
  } else {
    list->Clear();
    list->Kind1Count = list->Kind2Count = 0;
  }
  list->Engine = Engine;
  for (vlist::CListElem* e = group->Items->first; e != nullptr; e = e->next) {
    vchart::CGroupItem entry;
    // The work is done on a copy, because stripping the section from the name would otherwise
    // change the stored group.
    vchart::ItemOf(e)->CopyTo(entry);
    vi_dlg::StripUnnamedSection(sizeof entry.Name - 1, entry.Name);
    if (vi_dlg::IsMask(entry.Name)) {
      ExpandGroupMask(keep, entry);
      continue;
    }
    // Name and array index are compared together, so one element with two indexes makes two
    // series, while an exact repeat makes one series with the later entry's look.
    if (vchart::CSeries* found = list->FindSeries(entry.Name, entry.ArrayIndex)) {
      auto* s = static_cast<vi_deviewdl::CViewerSeries*>(found);
      if (keep) s->Wanted = 1;
      TakeEntry(*s, entry);
      continue;
    }
    // A name the engine does not identify gets no series. Its entry stays in the group, so the
    // next activation tries it again.
    if (Identify(Engine, entry.Name) == nullptr) continue;
    auto* s = new vi_deviewdl::CViewerSeries;
    vchtool::SetText(s->Name, entry.Name);
    TakeEntry(*s, entry);
    list->Append(s);
  }
  // Kept series keep their samples: only a rebuilt list is reset.
  if (keep)
    list->BindEach();
  else
    list->BindAll();
}

void CDataViewerChart::StoreGroup() {
  vchart::CChart::StoreGroup();
  // An entry's description holds 63 characters.
  vchart::CDataGroup* group = Groups != nullptr ? Groups->GroupAt(ActiveGroup) : nullptr;
  if (group != nullptr && group->Items != nullptr)
    for (vlist::CListElem* e = group->Items->first; e != nullptr; e = e->next) {
      vchart::ItemOf(e)->Description[sizeof vchart::CGroupItem::Description - 1] = 0;
      // Keeps the stored entry in step with TakeEntry, which gives the 3D viewer's series no axis
      // name.
      if (!AxesByName()) vchart::ItemOf(e)->AxisName[0] = 0;
    }
}

// An element the list already matches is not added again, so one used in two groups appears once.
// Arrays are passed over, whether named directly or found through a mask.
void CDataViewerChart::AddGroupElementsToMaskList() {
  if (Groups == nullptr) return;
  for (vlist::CListElem* g = Groups->first; g != nullptr; g = g->next) {
    const vchart::CGroupItemList* items = vchart::GroupOf(g)->Items;
    for (vlist::CListElem* e = items != nullptr ? items->first : nullptr; e != nullptr; e = e->next) {
      const char* name = vchart::ItemOf(e)->Name;
      if (vi_dlg::IsMask(name)) {
        vi_dlg::ForEachMaskMatch(Engine, name, [&](const char* section, const char* element) {
          char full[vi_dlg::kEntryNameHigh + 2] = {};
          vchtool::MakeQualifiedName(section, element, vi_dlg::kEntryNameHigh, full);
          INT low = 0, high = 0;
          if (!vi_dlg::GetArrayBounds(Engine, full, low, high) && !Masks.Match(section, element))
            Masks.Add(section, element);
          return true;
        });
        continue;
      }
      INT low = 0, high = 0;
      if (vi_dlg::GetArrayBounds(Engine, name, low, high) || Masks.MatchQualified(name)) continue;
      char section[vi_dlg::kSectionNameHigh + 2] = {}, element[vi_dlg::kSectionNameHigh + 2] = {};
      vchtool::SplitQualifiedName(name, vi_dlg::kSectionNameHigh, section, vi_dlg::kSectionNameHigh, element);
      Masks.Add(section, element);
    }
  }
}

// A series that is not bound has no element and is passed over, so the series must be bound before
// this call.
void CDataViewerChart::RegisterSeries(qk_data::CHistoricalValueMerger* merger, bool flag) {
  if (merger == nullptr || Series == nullptr) return;
  for (vlist::CListElem* e = Series->first; e != nullptr; e = e->next) {
    const vi_deviewdl::CViewerSeries* s = vi_deviewdl::ViewerSeriesOf(e);
    if (s->Element != nullptr) merger->RegisterDataElement(s->Element, s->ArrayIndex, flag, HistoryLength);
  }
}

// The expressions need the owner's compiler, but the series are handled even without one. Of their
// elements, those readable on demand are marked, each at its series' array index and on behalf of
// the owner.
void CDataViewerChart::MarkForRun(qk_vinst::CInstrument& owner) const {
  if (owner.PCompiler != nullptr)
    for (qk_expr::TExprTreeRecord* e : {owner.AscendExpr, owner.DescendExpr, owner.VisibilityExpr, owner.SelectExpr})
      if (e != nullptr) owner.PCompiler->MarkExpression(e, &owner, nullptr);
  const auto* list = ViewerSeries();
  if (list == nullptr) return;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    const vi_deviewdl::CViewerSeries* s = vi_deviewdl::ViewerSeriesOf(e);
    if (s->Element != nullptr && (s->Element->Kind & qk_expr::dkReadableOnDemand) != 0)
      s->Element->MarkIndex(s->ArrayIndex, qk_attr::GetAttributeIndex1(s->ElementHandle), &owner);
  }
}

// Completes ActivateGroup(true) by removing the series it left with Wanted 0. The merger is told
// first, because it needs the element and index of a series about to be deleted; without a merger
// the series are just removed.
void CDataViewerChart::PurgeSeries(qk_data::CHistoricalValueMerger* merger) {
  auto* list = ViewerSeries();
  if (list == nullptr) return;
  vlist::CListElem* e = list->first;
  while (e != nullptr) {
    // Taken before the removal, since e is unlinked and deleted below and its next can no longer
    // be read.
    vlist::CListElem* next = e->next;
    auto* s = vi_deviewdl::ViewerSeriesOf(e);
    if (s->Wanted == 0) {
      if (merger != nullptr && s->Element != nullptr) merger->ForgetDataElement(s->Element, s->ArrayIndex);
      list->Locate(e);
      list->RemoveCurrent();
      s->Done();
      delete s;
    }
    e = next;
  }
}

void CDataViewerChart::Start() {
  // The list gets the engine before the base class starts and before BindAll, which has to bind
  // the series to that engine's elements.
  if (auto* list = ViewerSeries()) list->Engine = Engine;
  vchart::CChart::Start();
  if (auto* groups = ViewerGroups()) groups->ExpandAllGroupMasks(Instrument, Engine);
  if (auto* list = ViewerSeries()) list->BindAll();
  // A printing copy stops here and so keeps the time and the window copied from its source.
  if ((FlagWord & kPrintingCopy) != 0) return;
  CurrentTime = qk_def::GetCurrentJD();
  if (ViewMode == 0) {
    TimeAxis.CalcSteps();
    DWORD step = 0, offset = 0;
    const bool timed = Instrument != nullptr && Instrument->GetEffectiveTimeStep(step, offset) && step > 0;
    // Without an instrument step the axis's grid step is used, which is why CalcSteps runs before
    // this.
    TimeAxis.ScrollStep = timed ? std::int64_t(step) : TimeAxis.GridStep;
    // The window ends on a whole step and reaches back by IntervalMs: at 10:07:25, with a step of
    // one minute and an interval of one hour, it runs from 9:07:00 to 10:07:00.
    TimeAxis.End.JulianDate = vchtool::JDFloorToStep(CurrentTime, TimeAxis.ScrollStep);
    vchtool::JDAddInto(TimeAxis.Start.JulianDate, 0, TimeAxis.End.JulianDate, -TimeAxis.IntervalMs);
    for (TBrowseStamp& b : BrowseStamps) b.JulianDate = TimeAxis.Start.JulianDate;
  } else {
    for (TBrowseStamp& b : BrowseStamps) {
      b.JulianDate = CurrentTime;
      b.Word = 0;
    }
  }
  RunState = kRunStateIdle;
}

// Ends the run and empties the groups, axes, series and masks too, so they have to be filled again
// before the next Start. ReleaseAll comes before ClearLists, while the series still exist.
void CDataViewerChart::Stop() {
  vchart::CChart::Stop();
  FreeExpressions();
  if (auto* list = ViewerSeries()) list->ReleaseAll();
  ClearLists();
  RunState = kRunStateIdle;
  TimeAxis.FreeCells();
}

// Groups, series, Table and Statistics are not looked at, so changes there leave the chart
// default. A missing axis list counts as default.
bool CDataViewerChart::IsDefault() const {
  return Options.IsDefault() && Title.IsDefault() && AxisStyle.IsDefault() && Grid.IsDefault() &&
         (Axes == nullptr || Axes->IsDefault()) && Legend.IsDefault() && ValuesWindow.IsDefault();
}

namespace vi_deviewdl {

void Init_() {
  // The count rises before the first module starts, so a nested call made during the start returns
  // at once instead of starting the modules again.
  static int calls = 0;
  if (calls++ > 0) return;
  (void)vgr::Init_();
  vcolor::Init_();
  (void)view::Init_();
  vcore::Init_();
  vcont::Init_();
  vtool::Init_();
  vdata::Init_();
  vwin::Init_();
  qk_db::Init_();
  qk_comp::Init_();
  qk_desc::Init_();
  qk_err::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  dv_leaf::Init_();
  qk_attr::Init_();
  qk_sdiv::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  vchtool::Init_();
  vchart::Init_();
  // The viewer's icon module is the plug-in's own (the 2D and the 3D viewer
  // each have one): vi_dlg starts it through the hook the plug-in set.
  vi_dlg::Init_();
  vdate::Init_();
  vstock::Init_();
}

}  // namespace vi_deviewdl
