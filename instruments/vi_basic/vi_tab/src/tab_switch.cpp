// The tab_switch (vi_tab/tab_switch.h): reset, the reading of its section
// and tab blocks with the panels bound by name, the controls of the modes,
// the selection that hides and shows the panels, the start of a run, the
// procedures and events, colours, blinking and its description.
#include "vi_tab/tab_switch.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "qk_main/log.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/case.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "views/vscreen.h"

namespace vi_tab {

using namespace qk::literals;
using vi_indic::kWordHigh;
using vi_indic::Refuse;
using vi_indic::TextHigh;

const char* const TabColorNames[kTabColorCount] = {"text", "background", "top_shadow", "bottom_shadow", "select"};

namespace {

constexpr char kOnIndex[] = "OnIndex#I";
constexpr char kOnIndexNames[] = "Index";
constexpr char kModeChoices[] = "right;top;bottom;top_no_frame;bottom_no_frame";
constexpr char kAlignChoices[] = "left;right;center;full";
// The flag bit of each alignment word.
constexpr DWORD kAlignmentBits[] = {1, 3, 2, 8};
constexpr DWORD kNoFrameBit = 11;
constexpr DWORD kTopBit = 12;
// The panels' methods, bound without arguments and without a result.
constexpr char kHide[] = "Hide";
constexpr char kShow[] = "Show";
constexpr DWORD kNoResult = qk_def::vtEmpty;
// Modules are sections of the global tree found by name.
constexpr DWORD kModuleSectionFlags = 8;
constexpr DWORD kSignatureHigh = 127;

struct TProcedure {
  const char* Signature;
  const char* Names;
};
constexpr TProcedure kProcedures[kTabProcedureCount] = {
    {"Enable#C", "Index"}, {"Disable#C", "Index"}, {"GetSelIndex#&C", "Index"},
    {"SetSelIndex#C", "Index"}, {"SetTabText#Cs", "Index Text"},
};

// Inspector groups and attributes.
constexpr DWORD kTabPart = 19;
constexpr std::uint64_t kOutputAttributes = 0x171FE0;
constexpr std::uint64_t kPanelAttributes = 2;
constexpr char kwPanel[] = "panel";
// The class of the instruments a tab may show, and the text between a
// keyword and its value.
constexpr char kPanelClass[] = "panel";
constexpr char kEqualSign[] = " = ";

const char* ColorHint(DWORD index) {
  const char* const hints[kTabColorCount] = {vi_basic_::_kwc_TEXT, vi_basic_::_kwc_BACKGROUND,
                                             vi_basic_::_kwc_TOP_SHADOW, vi_basic_::_kwc_BOTTOM_SHADOW,
                                             vi_basic_::_kwc_SELECT};
  return hints[index];
}

vgr::TGContext StockTabContext() {
  vgr::TGContext gc;
  if (vcore::StockContextsReady()) gc = *qk_tool::GetPCWGContext(kTabContext);
  // A copy is the switch's, never the framework's to free.
  gc.Flags = 0;
  return gc;
}

// The blink context's defaults: text and select take the normal
// background, the background the normal text.
vgr::TGContext BlinkOf(const vgr::TGContext& normal) {
  vgr::TGContext gc = normal;
  SetContextColor(gc, tcText, ContextColor(normal, tcBackground));
  SetContextColor(gc, tcSelect, ContextColor(normal, tcBackground));
  SetContextColor(gc, tcBackground, ContextColor(normal, tcText));
  return gc;
}

}  // namespace

DWORD ContextColor(const vgr::TGContext& gc, DWORD index) {
  switch (index) {
    case tcText:
      return gc.TextColor;
    case tcBackground:
      return gc.PaperColor;
    case tcTopShadow:
      return gc.TShadow;
    case tcBottomShadow:
      return gc.BShadow;
    case tcSelect:
      return gc.InkColor;
    default:
      return vi_indic::kNoColor;
  }
}

void SetContextColor(vgr::TGContext& gc, DWORD index, DWORD color) {
  switch (index) {
    case tcText:
      gc.TextColor = color;
      break;
    case tcBackground:
      gc.PaperColor = color;
      break;
    case tcTopShadow:
      gc.TShadow = color;
      vgr::UpdateShadowAltColors(&gc);
      break;
    case tcBottomShadow:
      gc.BShadow = color;
      vgr::UpdateShadowAltColors(&gc);
      break;
    case tcSelect:
      gc.InkColor = color;
      break;
    default:
      break;
  }
}

// --- Construction and reset -----------------------------------------------------------------

CTabSwitch::CTabSwitch() {
  SystemMethods = kTabSwitchSystemMethods;
  SystemEvents = kTabSwitchSystemEvents;
  InstrumentOptions |= qk_vinst::ioWritesOutputs;
  Reset();
}

CTabSwitch::~CTabSwitch() { Reset(); }

void CTabSwitch::ResetContexts() {
  NormalContext = StockTabContext();
  BlinkContext = BlinkOf(NormalContext);
}

void CTabSwitch::DisposeControls() {
  if (TabControl != nullptr) {
    TabControl->Done();
    delete TabControl;
    TabControl = nullptr;
  }
  if (ListControl != nullptr) {
    ListControl->Done();
    delete ListControl;
    ListControl = nullptr;
  }
}

void CTabSwitch::Reset() {
  Rect.w = Rect.h = kDefaultSize;
  Mode = tmRight;
  Alignment = kDefaultAlignment;
  Height = kDefaultTabHeight;
  HeightConst = -1;
  Output = qk_expr::kEmptyReference;
  OutputType = 0;
  if (OutputExpr != nullptr) FreeExpression(OutputExpr);
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  BlinkRate = qk_vinst::kBlinkNormal;
  Receivers.DisposeList();
  Tabs.DisposeList();
  DisposeControls();
  fonts_.Release();
  ResetContexts();
  SelectedIndex = -1;
  HideId = ShowId = qk_vinst::kNoMethod;
  OnIndexId = -1;
}

void CTabSwitch::Done() {
  Receivers.DisposeList();
  Tabs.DisposeList();
  DisposeControls();
  CInstrument::Done();
}

CTabRecord* CTabSwitch::AddTab(const char* title) {
  auto* tab = utilkit::StorageNew<CTabRecord>();
  rtbase::StrAssign(kTitleFill, tab->Title, kTitleHigh, title);
  Tabs.Append(tab);
  return tab;
}

CTabRecord* CTabSwitch::TabAt(INT index) {
  INT n = 1;
  for (vlist::CListElem* e = Tabs.first; e != nullptr; e = e->next, ++n)
    if (n == index) return static_cast<CTabRecord*>(e);
  return nullptr;
}

// --- Reading ---------------------------------------------------------------------------------------

bool CTabSwitch::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  view::TRect rect{0, 0, 0, 0};
  bool selectedSeen = false;
  const bool read = ReadSectionEntries(
      high, err,
      [&] {
        INT x = 0, y = 0, w = 0, h = 0;
        if (!ReadEquRectangle(high, err, x, y, w, h)) return false;
        rect = {x, y, w, h};
        return true;
      },
      [&](const char* word) { return ReadEntry(high, err, word, selectedSeen); });
  if (!read) return false;
  OnIndexId = vi_indic::EventId(*this, kOnIndex);
  BuildControls(rect);
  return true;
}

bool CTabSwitch::ReadEntry(DWORD high, char* err, const char* word, bool& selectedSeen) {
  const std::string_view w(word);
  if (w == vi_basic_::kwMODE)
    return ReadEquIdentifierToCardinal(high, err, Mode, TextHigh(kModeChoices), kModeChoices);
  if (w == vi_basic_::kwTAB_ALIGN) {
    DWORD choice = 0;
    if (!ReadEquIdentifierToCardinal(high, err, choice, TextHigh(kAlignChoices), kAlignChoices)) return false;
    if (choice < std::size(kAlignmentBits)) Alignment = kAlignmentBits[choice];
    return true;
  }
  if (w == vi_basic_::kwFONT) {
    vgr::HFONT font = NormalContext.Font;
    const bool ok = vi_indic::ReadFontEntry(*this, high, err, font, fonts_);
    NormalContext.Font = BlinkContext.Font = font;
    return ok;
  }
  if (w == vi_basic_::kwHEIGHT) {
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadEqu(high, err) || !ReadInteger(high, err, true, Height, ref) || !ReadSemicolon(high, err)) return false;
    HeightConst = INT(ref);
    return true;
  }
  if (w == vi_basic_::kwOUTPUT) {
    OutputType = qk_def::vtLongReal;
    return ReadEquDataElement(high, err, Output, OutputExpr, qk_def::vtLongReal, qk_vinst::kAccessWrite);
  }
  if (w == vi_basic_::kwRECEIVERS) return ReadEquReceivers(high, err, Receivers);
  if (w == vi_basic_::kwITEM) return ReadTab(high, err, selectedSeen);
  if (w == vi_basic_::kwCOLORS) return ReadContextColors(high, err, NormalContext, vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK) {
    if (BlinkExpr != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == vi_basic_::kwBLINK_COLORS)
    return ReadContextColors(high, err, BlinkContext, vi_basic_::kwEND_BLINK_COLORS);
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

bool CTabSwitch::ReadContextColors(DWORD high, char* err, vgr::TGContext& gc, const char* endWord) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_indic::ReadWord(*this, high, err, word)) return false;
    if (std::strcmp(word, endWord) == 0) return ReadSemicolon(high, err);
    const INT i = vi_indic::ColorIndex(TabColorNames, kTabColorCount, kWordHigh, word);
    if (i < 0) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    DWORD color = 0;
    if (!ReadEquColor(high, err, color)) return false;
    SetContextColor(gc, DWORD(i), color);
  }
}

bool CTabSwitch::ReadTab(DWORD high, char* err, bool& selectedSeen) {
  // The record belongs to the list at once: a failure leaves it to the reset.
  CTabRecord* tab = AddTab("");
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_indic::ReadWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == vi_basic_::kwEND_ITEM) return ReadSemicolon(high, err);
    if (w == vi_basic_::kwTITLE) {
      DWORD ref = qk_vinst::kLiteralConst;
      if (!ReadEqu(high, err) || !ReadString(high, err, false, kTitleFill, tab->Title, ref) ||
          !ReadSemicolon(high, err))
        return false;
    } else if (w == vi_basic_::kwICON) {
      vgr::TIconObj* icon = nullptr;
      DWORD ref = qk_vinst::kLiteralConst;
      if (!ReadEquIcon(high, err, kTabIconFill, tab->IconFile, icon, ref)) return false;
      tab->Icon = icon;
    } else if (w == kwPanel) {
      if (!ReadPanel(high, err, tab)) return false;
    } else if (w == vi_basic_::kwSELECTED) {
      if (selectedSeen)
        return Refuse(high, err, qk_err::High(vi_basic_::_OnlyOneTabMayBeSelected),
                      vi_basic_::_OnlyOneTabMayBeSelected);
      selectedSeen = true;
      tab->Selected = 1;
      if (!ReadSemicolon(high, err)) return false;
    } else {
      return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
    }
  }
}

// panel = name ; or panel = module . name ;
bool CTabSwitch::ReadPanel(DWORD high, char* err, CTabRecord* tab) {
  char first[kWordHigh + 1] = "";
  if (!ReadEqu(high, err) || !vi_indic::ReadWord(*this, high, err, first)) return false;
  std::string name = first;
  DWORD module = qk_expr::kNoModule;
  std::string lowered = name;
  rtbase::StrLower(DWORD(lowered.size()), lowered.data());
  qk_expr::CIdSection* section = nullptr;
  if (PCompiler != nullptr &&
      PCompiler->SearchSectionOfKind(qk_expr::ssGlobalTree, kModuleSectionFlags, 0, 0, 0, DWORD(lowered.size()),
                                     lowered.c_str(), section) &&
      section != nullptr) {
    module = section->Handle;
    char panel[kWordHigh + 1] = "";
    if (!ReadPoint(high, err) || !vi_indic::ReadWord(*this, high, err, panel)) return false;
    name = panel;
    rtbase::StrAssign(kPanelNameFill, tab->Panel, kPanelNameHigh, (std::string(first) + "." + name).c_str());
  } else {
    rtbase::StrAssign(kPanelNameFill, tab->Panel, kPanelNameHigh, name.c_str());
  }
  if (!ReadSemicolon(high, err)) return false;
  tab->PanelModule = module;
  INT handle = -1;
  if (!RegisterExceptionReceiver(high, err, module, DWORD(name.size()), name.c_str(), handle)) return false;
  tab->PanelId = handle;
  return true;
}

// --- Controls --------------------------------------------------------------------------------------

DWORD CTabSwitch::TabFlags() const {
  DWORD flags = 1u << Alignment;
  if (Mode == tmTopNoFrame || Mode == tmBottomNoFrame) flags |= 1u << kNoFrameBit;
  if (Mode == tmBottom || Mode == tmBottomNoFrame) flags |= 1u << kTopBit;
  return flags;
}

void CTabSwitch::BuildControls(const view::TRect& rect) {
  DisposeControls();
  NewRect(rect);
  const view::TRect area{0, 0, Rect.w, Rect.h};
  vgr::UpdateShadowAltColors(&NormalContext);
  if (Mode == tmRight) {
    ListControl = new vcont::CTabListBox;
    ListControl->SetItemHeight(Height);
    ListControl->Init(area);
    ListControl->PGContext = &NormalContext;
    ListControl->Receiver = this;
    Register(ListControl);
    for (vlist::CListElem* e = Tabs.first; e != nullptr; e = e->next) {
      auto* tab = static_cast<CTabRecord*>(e);
      ListControl->AddString(tab->Title, tab->Icon);
    }
    ListControl->InvalidateView();
    return;
  }
  TabControl = new vtab::CTab;
  TabControl->PGContext = &NormalContext;
  TabControl->Init(area, TabFlags());
  TabControl->SetTabHeight(Height);
  TabControl->Receiver = this;
  Register(TabControl);
  for (vlist::CListElem* e = Tabs.first; e != nullptr; e = e->next) {
    auto* tab = static_cast<CTabRecord*>(e);
    TabControl->AddTab(tab->Title, tab->Icon, tab->Icon);
  }
  TabControl->Layout();
}

void CTabSwitch::UseContext(vgr::TGContext* gc) {
  if (TabControl != nullptr) TabControl->PGContext = gc;
  if (ListControl != nullptr) ListControl->PGContext = gc;
}

INT CTabSwitch::ControlSelection() const {
  if (TabControl != nullptr) return TabControl->GetSelected() + 1;
  if (ListControl != nullptr) return ListControl->GetSel() + 1;
  return 0;
}

// --- Selection and running -------------------------------------------------------------------------

void CTabSwitch::CallPanel(CTabRecord* tab, DWORD methodId, bool& ok) {
  qk_def::TValue result{};
  char text[vi_indic::kEventErrorHigh + 1] = "";
  ok = Call(DWORD(tab->PanelId), methodId, nullptr, 0, result, vi_indic::kEventErrorHigh, text);
  qk_def::DoneValue(&result);
}

void CTabSwitch::SelectTab(INT index) {
  if (Tabs.first == nullptr) return;
  bool ok = true;
  CTabRecord* previous = TabAt(SelectedIndex);
  if (previous != nullptr && previous->PanelId != -1 && HideId != qk_vinst::kNoMethod) CallPanel(previous, HideId, ok);
  CTabRecord* tab = TabAt(index);
  if (tab == nullptr) return;
  if (tab->PanelId != -1 && ShowId != qk_vinst::kNoMethod) {
    CallPanel(tab, ShowId, ok);
    if (!ok) return;
  }
  if (OnIndexId != -1) {
    qk_def::TValue arg{};
    qk_def::SetValueInt32(&arg, index);
    vi_indic::CallEvent(*this, OnIndexId, &arg);
    qk_def::DoneValue(&arg);
  }
  PushStackFrame(false);
  qk_def::TValue out{};
  qk_def::SetValueLongReal(&out, double(index));
  SetDataElement(Output, OutputExpr, out);
  PopStackFrame();
  MultipleInstrumentsException(Receivers, 0);
  SelectedIndex = index;
}

bool CTabSwitch::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  for (vlist::CListElem* e = Tabs.first; e != nullptr && HideId == qk_vinst::kNoMethod; e = e->next) {
    auto* tab = static_cast<CTabRecord*>(e);
    if (tab->PanelId == -1) continue;
    char signature[kSignatureHigh + 1] = "";
    DWORD hideKind = kNoResult, showKind = kNoResult, hide = 0, show = 0;
    if (!RemapMethod(errHigh, errBuf, DWORD(tab->PanelId), TextHigh(kHide), kHide, nullptr, 0, hideKind, true, hide,
                     kSignatureHigh, signature) ||
        !RemapMethod(errHigh, errBuf, DWORD(tab->PanelId), TextHigh(kShow), kShow, nullptr, 0, showKind, true, show,
                     kSignatureHigh, signature))
      return false;
    HideId = hide;
    ShowId = show;
  }
  return true;
}

void CTabSwitch::Run() {
  CInstrument::Run();
  INT start = 0, n = 1;
  for (vlist::CListElem* e = Tabs.first; e != nullptr; e = e->next, ++n) {
    auto* tab = static_cast<CTabRecord*>(e);
    if (tab->Selected) {
      start = n;
      continue;
    }
    bool ok = true;
    if (tab->PanelId != -1 && HideId != qk_vinst::kNoMethod) CallPanel(tab, HideId, ok);
  }
  if (start == 0) start = 1;
  if (TabControl != nullptr) TabControl->SelectTab(start - 1);
  if (ListControl != nullptr) ListControl->SetSel(start - 1);
  SelectTab(start);
}

void CTabSwitch::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    const std::uint32_t code = event->Code;
    if ((code == ncListMoved || code == ncListConfirmed) && ListControl != nullptr && event->Data == ListControl) {
      StopEvent(event);
      SelectTab(ListControl->GetSel() + 1);
      return;
    }
    if (code == ncTabChosen && TabControl != nullptr && event->Data == TabControl) {
      StopEvent(event);
      SelectTab(TabControl->GetSelected() + 1);
      return;
    }
  }
  CInstrument::ReceiveEvent(event);
}

// --- Procedures ------------------------------------------------------------------------------------

DWORD CTabSwitch::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return FindOwnProcedure(
      kTabProcedureCount, [](DWORD i) { return kProcedures[i].Signature; }, nameHigh, signature, false, sigHigh, declared);
}

bool CTabSwitch::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                        char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kTabProcedureCount) return false;
  // Without an owner name the procedures do nothing.
  if (OwnerName[0] == '\0') return true;
  if (arguments == nullptr) return false;
  PushStackFrame(false);
  RunProcedure(methodId, arguments);
  PopStackFrame();
  return true;
}

void CTabSwitch::RunProcedure(DWORD id, qk_def::TValue* arguments) {
  switch (id) {
    case tpEnable:
    case tpDisable: {
      const INT index = INT(qk_expr::ValueToCard32(arguments[0]));
      const bool on = id == tpEnable;
      if (TabControl != nullptr && index >= 1 && index <= TabControl->TabCount())
        TabControl->EnableTab(index - 1, on);
      if (ListControl != nullptr) ListControl->EnableItem(index - 1, on);
      break;
    }
    case tpGetSelIndex:
      qk_expr::AssignValueCard32Ex(&arguments[0], DWORD(ControlSelection()), this);
      break;
    case tpSetSelIndex: {
      const INT index = INT(qk_expr::ValueToCard32(arguments[0]));
      if (TabControl != nullptr) TabControl->SelectTab(index - 1);
      if (ListControl != nullptr) ListControl->SetSel(index - 1);
      SelectTab(ControlSelection());
      break;
    }
    case tpSetTabText: {
      const INT index = INT(qk_expr::ValueToCard32(arguments[0]));
      char text[kListTextHigh + 1] = "";
      qk_expr::ValueToString(arguments[1], kListTextFill, text);
      if (TabControl != nullptr && index >= 1 && index <= TabControl->TabCount()) {
        text[kTitleHigh] = '\0';
        TabControl->SetTitle(index - 1, text);
        TabControl->NewRect(TabControl->Rect);
        TabControl->Layout();
        InvalidateView();
      } else if (ListControl != nullptr && index >= 1 && index <= ListControl->Count()) {
        const INT selected = ListControl->GetSel();
        ListControl->SetItemText(index - 1, text);
        ListControl->SetSel(selected);
        ListControl->InvalidateView();
        InvalidateView();
      }
      break;
    }
    default:
      break;
  }
}

void CTabSwitch::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  vi_indic::DescribeEvent(e, flags, OnIndexId, kOnIndex, kOnIndexNames);
  if (!(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Names), p.Names);
}

bool CTabSwitch::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != vi_indic::kInfoFiles) return false;
  DWORD position = 0;
  for (vlist::CListElem* e = Tabs.first; e != nullptr; e = e->next, ++position) {
    auto* tab = static_cast<CTabRecord*>(e);
    if (position >= index && tab->IconFile[0] != '\0') return vi_indic::CopyFileNameInfo(tab->IconFile, capacity, out);
  }
  return false;
}

// --- Colours, blinking, enabling -------------------------------------------------------------------

void CTabSwitch::PaintView() {
  if (TabControl != nullptr || ListControl != nullptr) return;
  vgr::SetGCPaperColor(NormalContext.PaperColor);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

void CTabSwitch::InstrumentEnable() {
  if (TabControl != nullptr) TabControl->SetDisable(false);
  if (ListControl != nullptr) ListControl->SetDisable(false);
}

void CTabSwitch::InstrumentDisable() {
  if (TabControl != nullptr) TabControl->SetDisable(true);
  if (ListControl != nullptr) ListControl->SetDisable(true);
}

bool CTabSwitch::InstrumentIsEnabled() {
  if (TabControl != nullptr) return !TabControl->IsDisabled();
  if (ListControl != nullptr) return !ListControl->IsDisabled();
  return true;
}

void CTabSwitch::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vgr::TGContext& gc = blink ? BlinkContext : NormalContext;
  UseContext(&gc);
  const INT i = vi_indic::ColorIndex(TabColorNames, kTabColorCount, nameHigh, colorName);
  if (i >= 0) SetContextColor(gc, DWORD(i), color);
  InvalidateView();
}

DWORD CTabSwitch::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const INT i = vi_indic::ColorIndex(TabColorNames, kTabColorCount, nameHigh, colorName);
  return i < 0 ? vi_indic::kNoColor : ContextColor(blink ? BlinkContext : NormalContext, DWORD(i));
}

void CTabSwitch::Blink(bool on) {
  UseContext(on ? &BlinkContext : &NormalContext);
  CInstrument::Blink(on);
  InvalidateView();
}

void CTabSwitch::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  vi_indic::ApplyBlinkCondition(*this, BlinkExpr, BlinkRate);
}

// --- Description -----------------------------------------------------------------------------------

void CTabSwitch::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  const vgr::TGContext stock = StockTabContext();
  switch (part) {
    case vi_indic::kMainPart: {
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(vi_basic_::kwBLINKc),
                                   vi_basic_::kwBLINKc, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, BlinkRate);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwMODE), vi_basic_::kwMODE, TextHigh(vi_basic_::_kw_MODE),
                                   vi_basic_::_kw_MODE, Mode != tmRight, Mode, TextHigh(kModeChoices), kModeChoices);
      const DWORD align = DWORD(std::find(std::begin(kAlignmentBits), std::end(kAlignmentBits), Alignment) -
                                std::begin(kAlignmentBits));
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwTAB_ALIGN), vi_basic_::kwTAB_ALIGN,
                                   TextHigh(vi_basic_::_kw_TAB_ALIGN), vi_basic_::_kw_TAB_ALIGN,
                                   Alignment != kDefaultAlignment, align, TextHigh(kAlignChoices), kAlignChoices);
      DescribeKeywordEquFont(e, TextHigh(vi_basic_::kwFONT), vi_basic_::kwFONT, TextHigh(vi_basic_::_kw_FONT),
                             vi_basic_::_kw_FONT, NormalContext.Font != stock.Font, NormalContext.Font, false, true);
      DescribeKeywordEquInteger(e, TextHigh(vi_basic_::kwHEIGHT), vi_basic_::kwHEIGHT, TextHigh(vi_basic_::_kw_HEIGHT),
                                vi_basic_::_kw_HEIGHT, Height != kDefaultTabHeight, Height, DWORD(HeightConst));
      DescribeKeywordEquDataElement(e, TextHigh(vi_basic_::kwOUTPUT), vi_basic_::kwOUTPUT,
                                    TextHigh(vi_basic_::_kw_OUTPUT), vi_basic_::_kw_OUTPUT, Output, OutputExpr,
                                    kOutputAttributes);
      DescribeKeywordEquReceivers(e, TextHigh(vi_basic_::kwRECEIVERS), vi_basic_::kwRECEIVERS,
                                  TextHigh(vi_basic_::_kw_RECEIVERS), vi_basic_::_kw_RECEIVERS, &Receivers);
      if (Tabs.first == nullptr) {
        describedTab_ = nullptr;
        Rule(qk_desc::stBlock, kTabPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, vi_indic::kEmptyItemAttributes, qk_desc::eaNone, 0, "", nullptr, e);
      }
      for (vlist::CListElem* l = Tabs.first; l != nullptr; l = l->next) {
        describedTab_ = static_cast<CTabRecord*>(l);
        Rule(qk_desc::stBlock, kTabPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, l == Tabs.first ? vi_indic::kFirstItemAttributes : vi_indic::kFurtherItemAttributes,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      describedTab_ = nullptr;
      const vgr::TGContext blinkStock = BlinkOf(stock);
      bool changed = false, blinkChanged = false;
      for (DWORD i = 0; i < kTabColorCount; ++i) {
        changed = changed || ContextColor(NormalContext, i) != ContextColor(stock, i);
        blinkChanged = blinkChanged || ContextColor(BlinkContext, i) != ContextColor(blinkStock, i);
      }
      Rule(qk_desc::stBlock, vi_indic::kColorsPart, TextHigh(vi_basic_::kwCOLORS), vi_basic_::kwCOLORS,
           TextHigh(vi_basic_::kwCOLORSc), vi_basic_::kwCOLORSc,
           vi_indic::kColorsGroupAttributes | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr,
           e);
      Rule(qk_desc::stBlock, vi_indic::kBlinkColorsPart, TextHigh(vi_basic_::kwBLINK_COLORS),
           vi_basic_::kwBLINK_COLORS, TextHigh(vi_indic::kHintBlinkColors), vi_indic::kHintBlinkColors,
           vi_indic::kBlinkColorsGroupAttributes | (blinkChanged ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "",
           nullptr, e);
      break;
    }
    case vi_indic::kColorsPart:
    case vi_indic::kBlinkColorsPart: {
      const bool blink = part == vi_indic::kBlinkColorsPart;
      const vgr::TGContext defaults = blink ? BlinkOf(stock) : stock;
      const vgr::TGContext& gc = blink ? BlinkContext : NormalContext;
      for (DWORD i = 0; i < kTabColorCount; ++i)
        DescribeKeywordEquColor(e, TextHigh(TabColorNames[i]), TabColorNames[i], TextHigh(ColorHint(i)), ColorHint(i),
                                ContextColor(gc, i), ContextColor(defaults, i));
      break;
    }
    case kTabPart: {
      CTabRecord empty;
      const CTabRecord& tab = describedTab_ != nullptr ? *describedTab_ : empty;
      DescribeKeywordEquString(e, TextHigh(vi_basic_::kwTITLE), vi_basic_::kwTITLE, TextHigh(vi_basic_::_kw_TITLE),
                               vi_basic_::_kw_TITLE, tab.Title[0] != '\0', TextHigh(tab.Title), tab.Title,
                               DWORD(tab.TitleConst));
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwICON), vi_basic_::kwICON, TextHigh(vi_basic_::_kw_TAB_ICON),
                             vi_basic_::_kw_TAB_ICON, kTabIconHigh, tab.IconFile, DWORD(tab.IconConst));
      // The panel's name, a value among the application's panels: an
      // identifier (or module.name), as the reader takes it, never a string.
      if (tab.Panel[0] != '\0' || e->Undefined()) {
        const bool linked = tab.Panel[0] != '\0';
        Rule(qk_desc::stKeyword, 0, TextHigh(kwPanel), kwPanel, TextHigh(vi_basic_::_kw_PANEL), vi_basic_::_kw_PANEL,
             linked ? qk_vinst::rfDefined | kPanelAttributes : 0, qk_desc::eaNone, 0, "", nullptr, e);
        Rule(qk_desc::stEqual, 0, TextHigh(kEqualSign), kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
        Rule(qk_desc::stChoice, 0, TextHigh(tab.Panel), tab.Panel, 0, "", qk_vinst::rfEndOfStatement,
             qk_desc::eaInstrument, TextHigh(kPanelClass), kPanelClass, nullptr, e);
      }
      DescribeFlag(e, TextHigh(vi_basic_::kwSELECTED), vi_basic_::kwSELECTED, TextHigh(vi_basic_::_kw_SELECTED),
                   vi_basic_::_kw_SELECTED, tab.Selected != 0);
      break;
    }
    default:
      break;
  }
}

// --- Maker and module ------------------------------------------------------------------------------

qk_vinst::CInstrument* MakeTabSwitch() {
  Init_();
  return new CTabSwitch;
}

void Init_() {
  static int runs = 0;
  if (runs++ != 0) return;
  vtab::Init_();
  vi_basic::Init_();
}

}  // namespace vi_tab
