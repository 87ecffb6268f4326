// The page document of one chosen panel (page_document.h): its converter
// list, the check of names declared twice, the control list of page 5 and
// the writing of its converters and its own three lines.
#include "qkw_http/page_document.h"

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/requests.h"
#include "qkw_http/check_views.h"
#include "qkw_http/control_converter.h"
#include "qkw_http/embedded_page_converter.h"
#include "qkw_http/string_control_converter.h"
#include "qkw_http/switch_converter.h"
#include "qkw_http/tab_switch_converter.h"
#include "qkw_http/wizard.h"
#include "rtbase/str.h"

using namespace qk::literals;

namespace qkw_http {

// Turns one chosen panel into a list of converters and lets the chosen ones write their parts of
// the pages and of the httpd text. BuildConverters fills the list from the panel and its direct
// children, and FillControlList shows it with check marks and builds it first if needed. The Write
// methods then pass over the list and call just the converters marked Chosen. The page number ties
// the generated names together, so it has to be set before anything is written. DisposeConverters
// ends the cycle and allows a new build.
const char* const kRedefinedMark = " ( Jméno redefinováno ! )"_cz;

namespace {

// A class listed here also needs a branch in CreateConverter; without one AddInstrument silently
// skips its instruments.
constexpr const char* kConvertible[] = {kStringControlClass, kControlClass, kSwitchClass, kTabSwitchClass,
                                        kAlarmViewerClass};

}  // namespace

std::string InstrumentClassName(qk_vinst::CInstrument* instrument, vgr::TIcon* smallIcon) {
  char name[kClassNameHigh + 1] = {};
  // The early return gives an empty name and leaves smallIcon untouched, so the caller has to
  // initialise it.
  if (qk_main::PInstrumentManager == nullptr || instrument == nullptr || instrument->ClassHandle < 0) return name;
  vgr::TIcon small = nullptr, icon = nullptr;
  DWORD flags = 0;
  qk_main::PInstrumentManager->GetClassInfoA(kClassNameHigh, name, small, icon, flags, 0, nullptr,
                                            DWORD(instrument->ClassHandle));
  if (smallIcon != nullptr) *smallIcon = small;
  return name;
}

BOOLEAN CPageDocument::IsConvertibleClass(const char* className) {
  if (className == nullptr) return 0;
  for (const char* c : kConvertible)
    if (std::strcmp(c, className) == 0) return 1;
  return 0;
}

// The caller owns the new converter. In this class it passes into Converters and is deleted by
// DisposeConverters.
CInstrumentConverter* CPageDocument::CreateConverter(const char* className) {
  if (className == nullptr) return nullptr;
  if (std::strcmp(className, kControlClass) == 0) return new CNumericControlConverter;
  if (std::strcmp(className, kSwitchClass) == 0) return new CSwitchConverter;
  if (std::strcmp(className, kTabSwitchClass) == 0) {
    auto* tabs = new CTabSwitchConverter;
    // A tab's panel: the running wizard's chosen panel of that name.
    tabs->PanelPages = [](const char* name, INT& page) {
      // The panel is looked up when the function is called, not when it is set, so it sees the
      // page number valid at that time. On failure page keeps its old value.
      CPageDocument* d = RunningWizard != nullptr ? RunningWizard->FindPageDocument(name) : nullptr;
      if (d == nullptr) return false;
      page = INT(d->PageNumber);
      return true;
    };
    return tabs;
  }
  if (std::strcmp(className, kStringControlClass) == 0) return new CStringControlConverter;
  if (std::strcmp(className, kAlarmViewerClass) == 0) return new CEmbeddedPageConverter;
  return nullptr;
}

BOOLEAN CPageDocument::IsNameRedefined(const char* name) {
  qk_comp::CCompiler* compiler = nullptr;
  if (name == nullptr || !qk_wiz::GetCurrentCompiler(&compiler) || compiler == nullptr) return 0;
  // The instrument asked about is counted too, so one hit is normal and two mean a clash.
  return compiler->Administrator.GetNumberOfInstrumentsOfName(DWORD(std::strlen(name)), name) > 1 ? 1 : 0;
}

// Returns 1 when a name declared twice was met. The 0 of the early return also covers a list that
// already exists, so a rebuild needs DisposeConverters first.
BOOLEAN CPageDocument::BuildConverters() {
  if (qk_main::PInstrumentManager == nullptr || Converters != nullptr || Panel == nullptr) return 0;
  Converters = new vlist::CList;
  INT x = 0, y = 0;
  // The panel's corner is converted into its owner's coordinates and then negated, which cancels
  // the panel's own position. A panel at 40, 30 gets the offset -40, -30, while its children get
  // 0, 0.
  if (Panel->PVOwner != nullptr) Panel->PVOwner->IConvertSubordinatedToSelf(x, y, Panel);
  BOOLEAN redefined = 0;
  AddInstrument(Panel, -x, -y, redefined);
  if (AddChildren(Panel, 0, 0)) redefined = 1;
  return redefined;
}

// Goes one level deep: children of children are not visited here.
BOOLEAN CPageDocument::AddChildren(qk_vinst::CInstrument* instrument, INT offsetX, INT offsetY) {
  BOOLEAN redefined = 0;
  if (instrument == nullptr) return 0;
  DWORD cursor = 0;
  qk_vinst::CInstrument* child = nullptr;
  while (cursor != qk_vinst::kEnumerationEnd && instrument->IEnumerate(cursor, child)) {
    if (child != nullptr) AddInstrument(child, offsetX, offsetY, redefined);
  }
  return redefined;
}

// Adds a converter only for a convertible class. It sets redefined but never clears it, so one
// variable can gather the result over many calls.
void CPageDocument::AddInstrument(qk_vinst::CInstrument* instrument, INT offsetX, INT offsetY, BOOLEAN& redefined) {
  if (instrument == nullptr || Converters == nullptr) return;
  const std::string className = InstrumentClassName(instrument);
  if (!IsConvertibleClass(className.c_str())) return;
  // An instrument in a window of its own is a page of its own.
  if (instrument != Panel && (instrument->StateFlags & qk_vinst::sfInWindow) != 0) return;
  CInstrumentConverter* c = CreateConverter(className.c_str());
  if (c == nullptr) return;
  c->OffsetX = offsetX;
  c->OffsetY = offsetY;
  c->Init(instrument, DWORD(className.size()), className.c_str(), this);
  c->NameRedefined = IsNameRedefined(instrument->Name.Text);
  if (c->NameRedefined) redefined = 1;
  Converters->Insert(c);
}

DWORD CPageDocument::ConverterCount() const { return Converters != nullptr ? Converters->count : 0; }

// The index starts at 1; 0 and numbers past the end give null.
CInstrumentConverter* CPageDocument::Converter(DWORD index) const {
  if (Converters == nullptr || index == 0) return nullptr;
  DWORD i = 1;
  for (vlist::CListElem* e = Converters->first; e != nullptr; e = e->next, ++i)
    if (i == index) return static_cast<CInstrumentConverter*>(e);
  return nullptr;
}

void CPageDocument::FillControlList(vcont::CListBox* list) {
  auto* checks = dynamic_cast<CCheckListBox*>(list);
  if (checks == nullptr) return;
  // An existing list is kept, so the choices made in it survive another filling.
  if (Converters == nullptr) BuildConverters();
  std::int32_t i = 1;
  for (vlist::CListElem* e = Converters != nullptr ? Converters->first : nullptr; e != nullptr; e = e->next, ++i) {
    auto* c = static_cast<CInstrumentConverter*>(e);
    if (c->Instrument != nullptr) {
      if (IsNameRedefined(c->Instrument->Name.Text)) {
        char line[kControlNameHigh + 1] = {};
        const std::string text = std::string(c->Instrument->Name.Text) + kRedefinedMark;
        rtbase::StrAssign(kControlNameHigh, line, DWORD(text.size()), text.c_str());
        checks->AddString(line);
        // The line just added is the last one, so it must be disabled before the next is added.
        checks->DisableIndex(checks->GetLastIndex());
      } else {
        checks->AddString(c->Instrument->Name.Text);
      }
    }
    checks->SetSelectionStatus(i, c->Chosen != 0);
  }
  checks->ListUpdated();
}

namespace {

// Accepts a null list, so pages whose converters were not built write nothing. The next link is
// read after f returns, so f must not remove or delete its element.
template <typename F>
void ForChosen(vlist::CList* list, F f) {
  if (list == nullptr) return;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    auto* c = static_cast<CInstrumentConverter*>(e);
    if (c->Chosen) f(*c);
  }
}

}  // namespace

void CPageDocument::WritePageHTML(CPageWriter* writer) {
  // The converters get the page number as the refresh argument, or kNoRefresh when the period is
  // 0.
  const INT refresh = RefreshPeriod != 0 ? INT(PageNumber) : kNoRefresh;
  ForChosen(Converters, [&](CInstrumentConverter& c) { c.WritePageHTML(writer, refresh); });
}

void CPageDocument::WriteForms(dv_note::CTextView* view) {
  ForChosen(Converters, [&](CInstrumentConverter& c) { c.WriteForms(view); });
}

void CPageDocument::WriteExpressions(dv_note::CTextView* view) {
  // ForChosen would accept null, but this return also holds back the visibility line below.
  if (Converters == nullptr) return;
  ForChosen(Converters, [&](CInstrumentConverter& c) { c.WriteExpressions(view); });
  // For page 3 and a panel named main the line starts with win_get_visibility_3_ =
  // main.IsVisible().
  if (ShowMode == smAsApplication && Panel != nullptr)
    AppendLine(view, "win_get_visibility_" + std::to_string(PageNumber) + "_ = " + Panel->Name.Text +
                         ".IsVisible(); { 'hidden', 'inherit' }; ");
}

// One call writes one section for all chosen converters, so the caller sets the order of the
// sections. An unknown code writes nothing.
void CPageDocument::WriteSection(DWORD code, dv_note::CTextView* view) {
  ForChosen(Converters, [&](CInstrumentConverter& c) {
    switch (code) {
      case scStatic: c.WriteStatic(view); break;
      case scInstruments: c.WriteInstruments(view); break;
      case scProcedures: c.WriteProcedures(view); break;
      case scCalls: c.WriteCalls(view); break;
      case scPages: c.WritePages(view); break;
      case scFormCalls: c.WriteFormCalls(view); break;
      default: break;
    }
  });
}

void CPageDocument::WritePanelImageItem(dv_note::CTextView* view) {
  if (view == nullptr || Panel == nullptr) return;
  AppendLine(view, "item path='/panel_image_" + std::to_string(PageNumber) + "_'; instrument=" + Panel->Name.Text +
                       "; options=exclude_frame, exclude_windows; end_item;");
}

void CPageDocument::WriteRefreshCall(CPageWriter* writer) {
  if (writer == nullptr || !RefreshAfterEvents) return;
  // Page 3 gives the call fceRefresh_3().
  writer->WriteValue("    fceRefresh_@();", std::to_string(PageNumber));
}

void CPageDocument::DisposeConverters() {
  if (Converters == nullptr) return;
  while (Converters->first != nullptr) {
    auto* c = static_cast<CInstrumentConverter*>(Converters->first);
    // Remove works on the current element, so the first one is made current before each call. It
    // is unlinked before it is deleted, and the loop then starts again from the new first.
    Converters->current = Converters->first;
    Converters->Remove();
    c->Release();
    delete c;
  }
  delete Converters;
  // The null pointer is what lets BuildConverters run again.
  Converters = nullptr;
}

}  // namespace qkw_http
