// The data viewer's settings "Nastavení": a tab control of nine pages
// (content, time axis, Y axes, groups, grid, title, legend, print page,
// value window) over a working copy of the chart, in the framework's tab
// dialog box; in table mode the table's own four (appearance, groups,
// title, print page), CTableSettingsTab, by the same rules.
//
// A tab is enabled only when the chart's tool content set holds its
// member; the first enabled tab is active at start. Leaving a page stores
// its controls into the working copy and entering one reloads what other
// pages may have changed. Confirming stores the active page and copies
// the working copy's description, data groups, masks and Y axes into the
// target (not its series list); Cancel and the close box leave the target
// untouched. With no tab enabled there is nothing to show: the opener
// opens nothing.
//
// Ownership: the tab owns the working copy and its pages; the target and
// the engine are the opener's. Threads: GUI thread only. Errors: none.
#pragma once

#include <cstdint>
#include <memory>

#include "qk/types.h"
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/timeaxis.h"
#include "vi_cdeview/values.h"
#include "vi_deview/content.h"
#include "vi_deview/pages.h"
#include "vi_deview/yaxes.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/printpage.h"
#include "views/vtab.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace vi_deview {

inline constexpr INT kSettingsTabs = 9;
inline constexpr INT kSettingsWidth = 640;
inline constexpr INT kSettingsHeight = 430;
inline constexpr DWORD kSettingsStyle = 2819;
// The tabs, numbered from 1.
enum : INT {
  stContent = 1,
  stTimeAxis,
  stYAxes,
  stGroups,
  stGrid,
  stTitle,
  stLegend,
  stPrintPage,
  stValues,
};
// The member of the tool content set that enables each tab (tab n at n - 1).
inline constexpr DWORD kSettingsTabMembers[kSettingsTabs] = {tcEditLook,  tcEditTimeAxis, tcEditYAxes,
                                                             tcEditGroups, tcEditGrid,    tcEditTitle,
                                                             tcEditLegend, tcEditPrintPage, tcEditValues};

// The lowest tab the tool content set enables; kSettingsTabs + 1 when none.
INT FirstSettingsTab(DWORD toolContent);

class CSettingsTab : public vtab::CTab {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* target, qk_expr::CExpressionEngine* engine);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool CheckTabChange(std::int32_t current, std::int32_t wanted) override;
  bool ProcessOKActions() override;
  // A page's controls into the working copy (tab from 1).
  bool ApplyPage(INT tab);
  // The active page once more, then the working copy into the target.
  bool Commit();
  // The active tab, from 1 (0 when none).
  INT ActiveTab() const { return GetSelected() + 1; }

  CDataViewerChart* Target = nullptr;
  std::unique_ptr<CDataViewerChart> Working;
  qk_expr::CExpressionEngine* Engine = nullptr;
  CContentPane Content;
  vi_cdeview::CTimeAxisPane TimeAxis;
  CYAxesPane YAxes;
  vi_cdeview::CGroupEditPane Groups;
  CGridPane Grid;
  CTitlePane Title;
  CLegendPane Legend;
  vi_dlg::CPrintPagePane PrintPage;
  vi_cdeview::CValuesPane Values;

 private:
  void ReloadPage(INT tab);
};

inline constexpr INT kTableSettingsTabs = 4;
inline constexpr INT kTableSettingsHeight = 400;
inline constexpr INT kTableGroupsHeight = 370;
enum : INT {
  ttContent = 1,
  ttGroups,
  ttTitle,
  ttPrintPage,
};
inline constexpr DWORD kTableSettingsTabMembers[kTableSettingsTabs] = {tcEditLook, tcEditGroups, tcEditTitle,
                                                                       tcEditPrintPage};

// The lowest table tab the tool content set enables; kTableSettingsTabs + 1
// when none.
INT FirstTableSettingsTab(DWORD toolContent);

class CTableSettingsTab : public vtab::CTab {
 public:
  void Init(INT x, INT y, CDataViewerChart* target, qk_expr::CExpressionEngine* engine);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool CheckTabChange(std::int32_t current, std::int32_t wanted) override;
  bool ProcessOKActions() override;
  bool ApplyPage(INT tab);
  bool Commit();
  INT ActiveTab() const { return GetSelected() + 1; }

  CDataViewerChart* Target = nullptr;
  std::unique_ptr<CDataViewerChart> Working;
  CContentPane Content;
  vi_cdeview::CGroupEditPane Groups;
  CTitlePane Title;
  vi_dlg::CPrintPagePane PrintPage;

 private:
  void ReloadPage(INT tab);
};

// The settings dialog over the target at the anchor, modal in owner (the
// background when null); TRUE after OK (the target then holds the edits).
// FALSE, and nothing shown, when no tab is enabled.
bool ExecSettingsDialog(view::CNodeView* owner, CDataViewerChart* target, qk_expr::CExpressionEngine* engine,
                        const view::TRect& anchor);
// The same with the table's four pages.
bool ExecTableSettingsDialog(view::CNodeView* owner, CDataViewerChart* target, qk_expr::CExpressionEngine* engine,
                             const view::TRect& anchor);

}  // namespace vi_deview
