// The settings tab "Nastavení" and its dialog (vi_deview/settingstab.h).
#include "vi_deview/settingstab.h"

#include <algorithm>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vi_dlg/duration.h"
#include "vi_dlg/texts.h"

namespace vi_deview {

namespace {

// Both settings dialogs edit a clone of the target chart, so the target keeps its state until the
// dialog is accepted. Init makes the clone and hands it to the pages; a tab change stores the page
// being left into the clone and refreshes the page being entered where needed. Commit stores the
// active page and copies the clone into the target. RunSettingsBox shows either tab modally and
// then ends it, the tab before the box. Tab numbers count from one, while the tab control's
// indexes count from zero.
constexpr char kSettingsSection[] = "data_viewer";
// The tab captions by tab.
struct TTabCaption {
  // The key is looked up in the kSettingsSection texts; the text goes along with it as the
  // built-in wording.
  const char* key;
  const char* text;
};
// The order must match the st tab numbers and the page array in CSettingsTab::Init, because entry
// n - 1 belongs to tab n. The table mode's tab picks its four captions from here by the same
// numbers.
const TTabCaption kTabCaptions[kSettingsTabs] = {
    {"_Content", "Vzhled přístroje"_cz}, {"_TimeAxis", "Časová osa"_cz}, {"_YAxes", "Osy"},
    {"_Series", "Skupiny"},              {"_Grid", "Mřížka"_cz},          {"_TabTitle", "Titulek"},
    {"_TabLegend", "Legenda"},           {"_TabPrint", "Tisková strana"_cz}, {"_TabValues", "Okno hodnot"},
};

// The close box's request ends the sheet's box as Cancel does; TRUE when
// the event was that request (then stopped).
bool CloseAsCancel(view::CView& tab, vcore::TEvent* event) {
  // The kind is tested first because Code means a command only in a command event; in a key event
  // it holds a key.
  if ((event->Kind & vcore::evAnyCommand) == 0 || event->Code != vcore::cmClose) return false;
  view::CEventHandler::StopEvent(event);
  if (view::CView* top = tab.GetTop()) top->MakeEvent(vcore::evCommand, vcore::cmCancel);
  return true;
}

// A colour chosen in a colour box (85) that reaches the tab belongs to the
// active page when that page has colours (page not null); it is stopped
// either way. TRUE when the event was one.
bool HandChosenColour(view::CView* page, vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) == 0 || event->Code != vcont::ncColorChosen) return false;
  // The page gets the event before it is stopped, since a stopped event would no longer carry the
  // colour choice.
  if (page != nullptr) page->ReceiveEvent(event);
  view::CEventHandler::StopEvent(event);
  return true;
}

// The working copy into the target: its description, fonts, data
// groups, masks and Y axes, not its series list.
void CommitWorkingCopy(CDataViewerChart& working, CDataViewerChart& target) {
  working.Fonts.ShareInto(target.Fonts);
  working.CopyTo(target);
  working.CopyGroupsAndAxesTo(target);
}

}  // namespace

// The answer is a tab number from one: if the first member found is the third, it is 3 and the
// caller selects index 2. With no member present it is kSettingsTabs + 1, which callers recognise
// by comparing with kSettingsTabs.
INT FirstSettingsTab(DWORD toolContent) {
  for (INT n = 1; n <= kSettingsTabs; ++n)
    if ((toolContent & kSettingsTabMembers[n - 1]) != 0) return n;
  return kSettingsTabs + 1;
}

// Only the position of rect is used; the size comes from the scaled constants. The target must not
// be null, as it is cloned at once.
void CSettingsTab::Init(const view::TRect& rect, CDataViewerChart* target, qk_expr::CExpressionEngine* engine) {
  Target = target;
  Engine = engine;
  // The tab owns this clone. The pages receive plain pointers to it, so it has to outlive them.
  Working.reset(target->Clone());
  const view::TRect size = vi_dlg::ScaledRect(rect.x, rect.y, kSettingsWidth, kSettingsHeight);
  vtab::CTab::Init(size, 0);
  for (const TTabCaption& c : kTabCaptions)
    AddTab(vi_dlg::RunText(kSettingsSection, c.key, c.text).Text.c_str(), nullptr, nullptr);
  Layout();
  // The page rectangle is asked for after the captions are added and laid out, and all the pages
  // share it.
  const view::TRect page = PageRect();
  CDataViewerChart* w = Working.get();
  Content.Init(page, w, kContentChart);
  TimeAxis.Init(page, w);
  YAxes.Init(page, w);
  Groups.Init(page, w->UserRights != kRightsAll, true, w, engine, false);
  Grid.Init(page, w);
  Title.Init(page, w);
  Legend.Init(page, w);
  // The print page gets addresses inside the clone, not the clone itself, so its edits wait for
  // Commit like the others.
  PrintPage.Init(page, w->ViewMode != 0, &w->PrintSetup, &w->Fonts);
  Values.Init(page, w);
  view::CView* pages[kSettingsTabs] = {&Content, &TimeAxis, &YAxes, &Groups, &Grid, &Title, &Legend, &PrintPage, &Values};
  for (INT i = 0; i < kSettingsTabs; ++i) RegisterToTabIndex(i, pages[i]);
  const INT first = FirstSettingsTab(w->ToolContent);
  // A tab without its member in ToolContent stays in the row but is disabled, so tab numbers never
  // shift.
  for (INT n = 1; n <= kSettingsTabs; ++n) EnableTab(n - 1, (w->ToolContent & kSettingsTabMembers[n - 1]) != 0);
  if (first <= kSettingsTabs) SelectTab(first - 1);
  YAxes.LoadAxis();
}

// The pages end in the reverse order of their Init and before the working copy, because they still
// point into it.
void CSettingsTab::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&Values), static_cast<view::CView*>(&PrintPage),
                         static_cast<view::CView*>(&Legend), static_cast<view::CView*>(&Title),
                         static_cast<view::CView*>(&Grid), static_cast<view::CView*>(&Groups),
                         static_cast<view::CView*>(&YAxes), static_cast<view::CView*>(&TimeAxis),
                         static_cast<view::CView*>(&Content)})
    v->Done();
  // The copy needs both steps: Done ends the model, then reset frees it and leaves null, so a
  // later call skips this block.
  if (Working != nullptr) {
    Working->Done();
    Working.reset();
  }
  vtab::CTab::Done();
}

void CSettingsTab::ReceiveEvent(vcore::TEvent* event) {
  // The time axis, Y axes and print page have no colours.
  view::CView* page = nullptr;
  switch (ActiveTab()) {
    case stContent: page = &Content; break;
    case stGroups: page = &Groups; break;
    case stGrid: page = &Grid; break;
    case stTitle: page = &Title; break;
    case stLegend: page = &Legend; break;
    case stValues: page = &Values; break;
    default: break;
  }
  // The close request and a chosen colour are consumed here; the base tab sees what remains.
  if (CloseAsCancel(*this, event) || HandChosenColour(page, event)) return;
  vtab::CTab::ReceiveEvent(event);
}

// A page's fields reach the working copy only through this call, so it must run before anything
// reads the copy. Unknown numbers are ignored.
bool CSettingsTab::ApplyPage(INT tab) {
  switch (tab) {
    case stContent: Content.Apply(); break;
    case stTimeAxis: TimeAxis.Apply(); break;
    case stYAxes: YAxes.StoreAxis(); break;
    case stGroups: Groups.Apply(); break;
    case stGrid: Grid.Apply(); break;
    case stTitle: Title.Apply(); break;
    case stLegend: Legend.Apply(); break;
    case stPrintPage: PrintPage.StoreToSetup(); break;
    case stValues: Values.Apply(); break;
    default: break;
  }
  return true;
}

// These pages show data that another page may have changed in the working copy. The pages not
// listed keep the fields they already have.
void CSettingsTab::ReloadPage(INT tab) {
  switch (tab) {
    case stTimeAxis: TimeAxis.RefillPositions(); break;
    case stYAxes: YAxes.Reload(); break;
    case stGroups: Groups.Reload(); break;
    case stPrintPage: PrintPage.PageEntered(); break;
    case stValues: Values.Refresh(); break;
    default: break;
  }
}

// Both arguments are indexes from zero, hence the + 1: going from index 1 to index 3 stores tab 2
// and refreshes tab 4. Storing comes first so that the entered page sees the edits just made.
bool CSettingsTab::CheckTabChange(std::int32_t current, std::int32_t wanted) {
  if (current == wanted) return true;
  if (!ApplyPage(current + 1)) return false;
  ReloadPage(wanted + 1);
  return true;
}

bool CSettingsTab::ProcessOKActions() {
  ApplyPage(ActiveTab());
  return Commit();
}

// The active page is stored here because no tab change has done it yet; without this its last
// edits would be missing from the target.
bool CSettingsTab::Commit() {
  ApplyPage(ActiveTab());
  CommitWorkingCopy(*Working, *Target);
  return true;
}

namespace {

// The settings tab in the tab dialog box at the anchor, run modally; the
// tab (and its pages) ends first, so that the box ends none of them.
template <class TSettingsTab>
bool RunSettingsBox(view::CNodeView* owner, TSettingsTab& tab, const view::TRect& anchor) {
  vtab::CTabDialogBox box;
  const std::string title = vi_dlg::RunText(kSettingsSection, "_Settings", "Nastavení"_cz).Text;
  box.Init(view::TRect{}, kSettingsStyle, DWORD(title.size()), title.c_str(), nullptr, nullptr, nullptr, nullptr,
           &tab, vtab::tbOKCancel);
  view::TRect at;
  // The box can be placed only after its Init, since its width and height are needed to keep it on
  // the screen.
  vi_dlg::PlaceRectOnScreen(at, anchor.x, anchor.y, anchor.w, box.Rect.w, box.Rect.h);
  box.MoveView(at.x, at.y);
  // Any answer other than cmOK counts as refusal; the close box arrives here as cmCancel through
  // CloseAsCancel.
  const bool ok = owner->RunModal(&box, view::rmAsIs) == vcore::cmOK;
  tab.Done();
  box.Done();
  return ok;
}

}  // namespace

bool ExecSettingsDialog(view::CNodeView* owner, CDataViewerChart* target, qk_expr::CExpressionEngine* engine,
                        const view::TRect& anchor) {
  if (owner == nullptr) owner = view::PBackground;
  // A chart whose ToolContent allows none of the tabs opens no dialog, and the answer is the same
  // false as for a cancelled one.
  if (owner == nullptr || target == nullptr || FirstSettingsTab(target->ToolContent) > kSettingsTabs) return false;
  CSettingsTab tab;
  tab.Init(view::TRect{}, target, engine);
  return RunSettingsBox(owner, tab, anchor);
}

// --- The table mode's settings ---------------------------------------------------------------

INT FirstTableSettingsTab(DWORD toolContent) {
  for (INT n = 1; n <= kTableSettingsTabs; ++n)
    if ((toolContent & kTableSettingsTabMembers[n - 1]) != 0) return n;
  return kTableSettingsTabs + 1;
}

// The engine is only passed on to the groups page and is not kept in the tab.
void CTableSettingsTab::Init(INT x, INT y, CDataViewerChart* target, qk_expr::CExpressionEngine* engine) {
  Target = target;
  Working.reset(target->Clone());
  vtab::CTab::Init(vi_dlg::ScaledRect(x, y, kSettingsWidth, kTableSettingsHeight), 0);
  // Captions are found by the full dialog's st numbers, but the tabs added here are numbered by
  // the tt constants: the title is caption entry 5 and index 2 in this tab.
  for (INT tab : {stContent, stGroups, stTitle, stPrintPage}) {
    const TTabCaption& c = kTabCaptions[tab - 1];
    AddTab(vi_dlg::RunText(kSettingsSection, c.key, c.text).Text.c_str(), nullptr, nullptr);
  }
  Layout();
  const view::TRect page = PageRect();
  INT unused = 0, groupsHeight = kTableGroupsHeight;
  utilkit::ScaleToDisplay(unused, groupsHeight);
  CDataViewerChart* w = Working.get();
  Content.Init(page, w, kContentTable);
  // The groups page may be lower than the other pages: with a page height of 300 and a scaled
  // limit of 260 it gets 260, with a page height of 200 it gets 200.
  Groups.Init(view::TRect{page.x, page.y, page.w, std::min(page.h, groupsHeight)}, w->UserRights != kRightsAll, true,
              w, engine, false);
  Title.Init(page, w);
  PrintPage.Init(page, w->ViewMode != 0, &w->PrintSetup, &w->Fonts);
  view::CView* pages[kTableSettingsTabs] = {&Content, &Groups, &Title, &PrintPage};
  for (INT i = 0; i < kTableSettingsTabs; ++i) RegisterToTabIndex(i, pages[i]);
  for (INT n = 1; n <= kTableSettingsTabs; ++n)
    EnableTab(n - 1, (w->ToolContent & kTableSettingsTabMembers[n - 1]) != 0);
  const INT first = FirstTableSettingsTab(w->ToolContent);
  if (first <= kTableSettingsTabs) SelectTab(first - 1);
}

void CTableSettingsTab::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&PrintPage), static_cast<view::CView*>(&Title),
                         static_cast<view::CView*>(&Groups), static_cast<view::CView*>(&Content)})
    v->Done();
  if (Working != nullptr) {
    Working->Done();
    Working.reset();
  }
  vtab::CTab::Done();
}

void CTableSettingsTab::ReceiveEvent(vcore::TEvent* event) {
  // The print page has no colours.
  view::CView* page = nullptr;
  switch (ActiveTab()) {
    case ttContent: page = &Content; break;
    case ttGroups: page = &Groups; break;
    case ttTitle: page = &Title; break;
    default: break;
  }
  if (CloseAsCancel(*this, event) || HandChosenColour(page, event)) return;
  vtab::CTab::ReceiveEvent(event);
}

bool CTableSettingsTab::ApplyPage(INT tab) {
  switch (tab) {
    case ttContent: Content.Apply(); break;
    case ttGroups: Groups.Apply(); break;
    case ttTitle: Title.Apply(); break;
    case ttPrintPage: PrintPage.StoreToSetup(); break;
    default: break;
  }
  return true;
}

// Unlike in the full dialog, all four pages are refreshed on entry, content and title included.
void CTableSettingsTab::ReloadPage(INT tab) {
  switch (tab) {
    case ttContent: Content.Reload(); break;
    case ttGroups: Groups.Reload(); break;
    case ttTitle: Title.Reload(); break;
    case ttPrintPage: PrintPage.PageEntered(); break;
    default: break;
  }
}

bool CTableSettingsTab::CheckTabChange(std::int32_t current, std::int32_t wanted) {
  if (current == wanted) return true;
  ApplyPage(current + 1);
  ReloadPage(wanted + 1);
  return true;
}

bool CTableSettingsTab::ProcessOKActions() {
  ApplyPage(ActiveTab());
  return Commit();
}

// As in the full dialog, the active page must be stored before the copy goes to the target.
bool CTableSettingsTab::Commit() {
  ApplyPage(ActiveTab());
  CommitWorkingCopy(*Working, *Target);
  return true;
}

bool ExecTableSettingsDialog(view::CNodeView* owner, CDataViewerChart* target, qk_expr::CExpressionEngine* engine,
                             const view::TRect& anchor) {
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || target == nullptr || FirstTableSettingsTab(target->ToolContent) > kTableSettingsTabs)
    return false;
  CTableSettingsTab tab;
  tab.Init(0, 0, target, engine);
  return RunSettingsBox(owner, tab, anchor);
}

}  // namespace vi_deview
