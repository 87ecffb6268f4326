// The cross-reference options dialog: its layout, the root lists from the
// compiler's trees, the reactions to the mode radios and the options it
// stores.
#include "qke_dlg/cross_reference.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_vinst/builtin.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_main/main_ide.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"

using namespace qk::literals;

namespace qke_dlg {

namespace {

constexpr std::int32_t kCrefW = 546, kCrefH = 190, kCrefComboW = 160, kCrefComboH = 21, kCrefButtonW = 80;
constexpr std::uint32_t kCrefStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::uint32_t kListOnlyCombo = 0x70001;
constexpr char kCaseDot[] = ".";

// Every instrument of a tree in its order.
template <class F>
void ForEachInTree(qk_comp::CInstrumentsIdTree& tree, F&& f) {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool have = tree.GetFirst(e); have && e != nullptr; have = tree.GetNext(e, e))
    if (auto* i = static_cast<qk_comp::CInstrumentIdTreeElem*>(e)->Instrument) f(i);
}

void Copy(std::uint32_t high, char* to, const std::string& from) {
  if (to == nullptr) return;
  const std::size_t n = std::min<std::size_t>(from.size(), high);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

CCrossReferenceDialog::CCrossReferenceDialog(std::uint32_t options, qk_comp::CCompiler* compiler) : Opened(options) {
  const vcore::TRect size = DesignRect(0, 0, kCrefW, kCrefH);
  Init(vcore::TRect{0, 0, size.w, size.h}, kCrefStyle, "Generování křížových odkazů"_cz);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{0, 0, size.w + (Rect.w - cw), size.h + (Rect.h - ch)});
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle), static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  const std::int32_t line = vgr::GetTextD(vgr::DefaultFont());
  Heading.Init(DesignRect(6, 10, 430, 0), "Vyberte jeden z následujících způsobů generování křížových odkazů:"_cz);
  Heading.NewRect(vcore::TRect{Heading.Rect.x, Heading.Rect.y, Heading.Rect.w, line});
  auto radio = [](vcont::CRadioButton& r, std::int32_t x, std::int32_t y, const char* text) {
    r.Init(vcore::TRect{}, text, false);
    const vcore::TRect at = DesignRect(x, y, 0, 0);
    r.NewRect(vcore::TRect{at.x, at.y, r.Rect.w, r.Rect.h});
  };
  // The mode radios are one group: they lie in the window itself, the sort
  // radios in a view of their own.
  radio(TimingTree, 9, 32, "Vytvořit strom časování"_cz);
  radio(VisibilityTree, 9, 52, "Vytvořit strom viditelnosti"_cz);
  radio(Overview, 9, 72, "Vytvořit přehled přístrojů"_cz);
  TimerLabel.Init(DesignRect(176, 33, 106, kCrefComboH), "Kořenový časovač"_cz);
  PanelLabel.Init(DesignRect(176, 53, 106, kCrefComboH), "Kořenový panel"_cz);
  TimerRoot.Init(DesignRect(284, 31, kCrefComboW, kCrefComboH), kListOnlyCombo);
  PanelRoot.Init(DesignRect(284, 51, kCrefComboW, kCrefComboH), kListOnlyCombo);
  TimerRoot.AddString(kRootTimer);
  PanelRoot.AddString(kRootPanel);
  if (compiler != nullptr) {
    ForEachInTree(compiler->TimerTree, [&](qk_vinst::CInstrument* i) {
      TimerRoot.AddString(i->Name.Text);
      if (auto* selector = dynamic_cast<qk_vinst::CSelector*>(i))
        for (vlist::CListElem* c = selector->Cases.first; c != nullptr; c = c->next)
          TimerRoot.AddString((std::string(i->Name.Text) + kCaseDot + static_cast<qk_vinst::CLastListElem*>(c)->Name).c_str());
    });
    ForEachInTree(compiler->PanelTree, [&](qk_vinst::CInstrument* i) { PanelRoot.AddString(i->Name.Text); });
  }
  TimerRoot.SetSelIndex(1);
  PanelRoot.SetSelIndex(1);
  Filter.Init(DesignRect(6, 74 + 16, 430, 106 - 16), "");
  auto check = [&](vcont::CCheckBox& c, std::int32_t y, const char* text, std::uint32_t member) {
    c.Init(vcore::TRect{}, text, WordTest(member, options));
    const vcore::TRect at = DesignRect(14, y - 90, 0, 0);
    c.NewRect(vcore::TRect{at.x, at.y, c.Rect.w, c.Rect.h});
    Filter.Register(&c);
  };
  check(Untimed, 93, "Nečasované přístroje"_cz, xrUntimed);
  check(Timed, 113, "Časované přístroje"_cz, xrTimed);
  check(Invisible, 133, "Neviditelné přístroje"_cz, xrInvisible);
  check(Visible, 153, "Viditelné přístroje"_cz, xrVisible);
  SortGroup.Init(DesignRect(257, 0, 170, 88));
  Filter.Register(&SortGroup);
  auto sort = [&](vcont::CRadioButton& r, std::int32_t y, const char* text) {
    r.Init(vcore::TRect{}, text, false);
    const vcore::TRect at = DesignRect(0, y, 0, 0);
    r.NewRect(vcore::TRect{0, at.y, r.Rect.w, r.Rect.h});
    SortGroup.Register(&r);
  };
  sort(NoSort, 4, "Neřadit"_cz);
  sort(ByClasses, 24, "Řadit podle tříd"_cz);
  sort(ByTimers, 45, "Řadit podle časovačů"_cz);
  sort(ByOwners, 66, "Řadit podle panelů"_cz);
  OK.Init(DesignRect(452, 12, kCrefButtonW, 23), vmsg_::_OK, kCmOK, true);
  Cancel.Init(DesignRect(452, 45, kCrefButtonW, 23), vmsg_::_Cancel, kCmCancel);
  for (view::CView* v : std::initializer_list<view::CView*>{&Heading, &TimingTree, &VisibilityTree, &Overview,
                                                           &TimerLabel, &PanelLabel, &TimerRoot, &PanelRoot, &Filter,
                                                           &OK, &Cancel})
    Register(v);
  // The modes, each followed by its reaction, then the sort and the kinds.
  Overview.SetChecked(WordTest(xrOverview, options));
  if (Overview.Checked()) ModeChanged();
  TimingTree.SetChecked(WordTest(xrTimingTree, options));
  if (TimingTree.Checked()) {
    Overview.SetChecked(false);
    ModeChanged();
  }
  VisibilityTree.SetChecked(WordTest(xrVisibilityTree, options));
  if (VisibilityTree.Checked()) {
    Overview.SetChecked(false);
    TimingTree.SetChecked(false);
    ModeChanged();
  }
  ByTimers.SetChecked(WordTest(xrByTimers, options));
  ByOwners.SetChecked(!ByTimers.Checked() && WordTest(xrByOwners, options));
  ByClasses.SetChecked(!ByTimers.Checked() && !ByOwners.Checked() && WordTest(xrByClasses, options));
  NoSort.SetChecked(!ByTimers.Checked() && !ByOwners.Checked() && !ByClasses.Checked());
}

void CCrossReferenceDialog::ModeChanged() {
  const bool tree = TimingTree.Checked() || VisibilityTree.Checked();
  TimerRoot.SetDisable(!TimingTree.Checked() && tree);
  PanelRoot.SetDisable(!VisibilityTree.Checked() && tree);
  if (Overview.Checked()) {
    TimerRoot.SetDisable(true);
    PanelRoot.SetDisable(true);
  }
  for (view::CView* v : std::initializer_list<view::CView*>{&NoSort, &ByClasses, &ByTimers, &ByOwners, &Untimed,
                                                           &Timed, &Invisible, &Visible})
    v->SetDisable(tree);
  InvalidateView();
}

std::uint32_t CCrossReferenceDialog::Options() const {
  std::uint32_t o = 0;
  const std::pair<const vcont::CCheckBox*, std::uint32_t> members[] = {
      {&TimingTree, xrTimingTree}, {&VisibilityTree, xrVisibilityTree}, {&Overview, xrOverview},
      {&Untimed, xrUntimed},       {&Timed, xrTimed},                   {&Invisible, xrInvisible},
      {&Visible, xrVisible},       {&ByClasses, xrByClasses},           {&ByTimers, xrByTimers},
      {&ByOwners, xrByOwners}};
  for (const auto& [control, member] : members)
    if (control->Checked()) WordIncl(o, member);
  return o;
}

void CCrossReferenceDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcore::cmClose) event->Code = kCmCancel;
    auto* sender = static_cast<view::CView*>(event->Data);
    if (event->Code == vcont::ncRadioChanged && (sender == &TimingTree || sender == &VisibilityTree || sender == &Overview)) {
      StopEvent(event);
      ModeChanged();
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CCrossReferenceDialog::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != kCmOK && code != kCmCancel);
  return code;
}

std::uint32_t AskCrossReference(view::CNodeView* owner, std::uint32_t timerHigh, char* timerRoot,
                                std::uint32_t panelHigh, char* panelRoot) {
  if (owner == nullptr) return kCmCancel;
  auto* ide = dynamic_cast<qke_main::CmainIDE*>(qke_com::TheIDE);
  std::uint32_t local = qke_main::TDialogAnswers{}.CrossReference;
  std::uint32_t& options = ide != nullptr ? ide->Settings.Dialogs.CrossReference : local;
  CCrossReferenceDialog dialog(options, ide != nullptr ? ide->Compiler : nullptr);
  const std::uint32_t code = RunDialog(owner, &dialog);
  Copy(timerHigh, timerRoot, dialog.TimerRoot.GetText());
  Copy(panelHigh, panelRoot, dialog.PanelRoot.GetText());
  options = dialog.Options();
  dialog.Done();
  return code;
}

}  // namespace qke_dlg
