// The graph's settings sheets: tab strips whose pages are the settings
// pages of gr_dialogs.h, each sheet working on its own copies of the
// records it was given: the chart sheet (chart, plot area, series), the
// two axis sheets (title, description) and the legend sheet (title,
// contents). A page is saved when its tab is left (a refusing page keeps
// its tab) and brought up to date when its tab is shown; OK of the tab
// dialog box saves the shown page and writes the copies back.
//
// Ownership: a sheet is made by the settings runner, shown in the
// framework's tab dialog box and disposed (Done, delete) after the modal
// run; it owns its pages and its copy of the user colours. The records
// handed to Init stay their owner's and are written only by SaveAll.
// Threads: the GUI thread. Errors: a page's refusal (a taken graph name)
// shows its message and keeps the tab; nothing is written back then.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_chart/dv_chart.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_grid/dlg_colors.h"
#include "views/vtab.h"

namespace dv_chart {

// The four grids of the graph's axes as the grid panes edit them: the
// main lines of the Y axis (horizontal) and of the X axis (vertical), then
// their secondary lines.
enum : std::uint32_t { grMajorH = 0, grMajorV = 1, grMinorH = 2, grMinorV = 3, kGrids = 4 };
void GridsOfGraph(const gr_dlg::TGraph& graph, sw_dlg::TGrid (&grids)[kGrids]);
void GridsToGraph(const sw_dlg::TGrid (&grids)[kGrids], gr_dlg::TGraph& graph);
// The paper the grid panes show the lines on: white with the plot area's
// pattern.
vgr::TPaper GridPaper(const gr_dlg::TSheetPar& sheet);

// The working copies of the chart's four records and the records they
// are written back to (in this order: series, graph, plot area,
// background).
struct CGraphRecords {
  void Bind(gr_dlg::TGraph* graph, gr_dlg::TSheetPar* sheet, gr_dlg::TBorderPar* border,
            gr_dlg::TSeriesTable* series);
  void ReadRecords();
  void WriteRecords();
  gr_dlg::TGraph graphPar{};
  gr_dlg::TSheetPar sheetPar{};
  gr_dlg::TBorderPar borderPar{};
  gr_dlg::TSeriesTable seriesTable{};
  gr_dlg::TGraph* callerGraph = nullptr;
  gr_dlg::TSheetPar* callerSheet = nullptr;
  gr_dlg::TBorderPar* callerBorder = nullptr;
  gr_dlg::TSeriesTable* callerSeries = nullptr;
};

// The base of the sheets: its pages by tab, the pages that take colour
// events, the copy of the user colours.
class CSettingsTab : public vtab::CTab {
 public:
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool ProcessOKActions() override { return SaveAll(); }
  // The framework asks before the shown tab changes (0-based indexes).
  bool CheckTabChange(std::int32_t left, std::int32_t chosen) override;
  // The caller's records into the copies again, every page brought up to
  // date.
  virtual void Reload();
  bool SavePage(std::int32_t index) { return SavePageOf(index); }
  // The shown page saved, then the copies written back; FALSE (nothing
  // written) when the page refuses.
  bool SaveAll();
  // After the modal run: the pages' font uses given back (OK) or undone.
  void EndFontUses(bool ok);
  sw_dlg::COptionPane* Page(std::int32_t index) const;
  CGraphView* view = nullptr;
  sw_dlg::TUserColors* userColors = nullptr;  // the working copy (a storage block)
  std::uint32_t* colors = nullptr;            // its 16 colours
  std::uint32_t* callerColors = nullptr;

 protected:
  // The sheet's size from its smallest (1/96 inch), scaled; the tab strip
  // initialised; colours copied.
  void Begin(const vcore::TRect& rect, std::int32_t minW, std::int32_t minH, std::uint32_t* userColors);
  // Appends a page on a tab; colourEvents: it takes the colour events the
  // sheet receives.
  void AddPage(const char* title, sw_dlg::COptionPane* page, bool colourEvents);
  // The page's rectangle inside the strip.
  vcore::TRect PageArea() const;
  virtual void ReInitPage(std::int32_t index);
  virtual bool SavePageOf(std::int32_t index);
  virtual void WriteBack() = 0;
  virtual void ReadCopies() = 0;
  std::vector<sw_dlg::COptionPane*> pages_;
  std::vector<bool> colourPages_;
};

class CGraphTab : public CSettingsTab, public CGraphRecords {
 public:
  // The tabs by index (from 0).
  enum : std::int32_t { tabGraph = 0, tabSheet = 1, tabGrid = 2, tabSeries = 3 };
  void Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, gr_dlg::TSheetPar* sheet,
            gr_dlg::TBorderPar* border, gr_dlg::TSeriesTable* series, std::uint32_t* userColors, CGraphView* view);
  sw_dlg::TGrid grids[kGrids] = {};  // the grid page's records

 protected:
  void ReInitPage(std::int32_t index) override;
  bool SavePageOf(std::int32_t index) override;
  void WriteBack() override;
  void ReadCopies() override;
};

// The sheet of one axis: the independent one (CAxisXTab) or the dependent
// one (CAxisYTab); in a horizontal chart type each edits the other record.
class CAxisTab : public CSettingsTab {
 public:
  void Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, const gr_dlg::TSheetPar& sheet,
            const gr_dlg::TBorderPar& border, std::uint32_t* userColors, CGraphView* view);
  gr_dlg::TGraph graphPar{};
  gr_dlg::TGraph* callerGraph = nullptr;

 protected:
  explicit CAxisTab(bool independent) : independent_(independent) {}
  void WriteBack() override;
  void ReadCopies() override;

 private:
  bool independent_;
};
class CAxisXTab : public CAxisTab {
 public:
  CAxisXTab() : CAxisTab(true) {}
};
class CAxisYTab : public CAxisTab {
 public:
  CAxisYTab() : CAxisTab(false) {}
};

class CLegendTab : public CSettingsTab {
 public:
  void Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, std::uint32_t* userColors, CGraphView* view);
  gr_dlg::TGraph graphPar{};
  gr_dlg::TGraph* callerGraph = nullptr;

 protected:
  void WriteBack() override;
  void ReadCopies() override;
};

// The settings window "Graf": a vertical tab container with the chart
// sheet, the two axis sheets, the legend sheet and the chart title's page,
// all over the window's own copies of the view's records; a sheet left in
// the container saves into the copies, a sheet shown reloads from them.
// OK saves the page shown (a refusal keeps the window open) and writes the
// copies back; Cancel writes nothing.
class CGraphSettingsBox : public sw_dlg::CDialogBox, public CGraphRecords {
 public:
  // The pages by their place in the container (from 1).
  enum : std::int32_t { pgGraph = 1, pgAxisY = 2, pgAxisX = 3, pgLegend = 4, pgTitle = 5 };
  void Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, gr_dlg::TSheetPar* sheet,
            gr_dlg::TBorderPar* border, gr_dlg::TSeriesTable* series, std::uint32_t* userColors, CGraphView* view);
  std::uint32_t Exec() override;
  void Done() override;
  // The shown page saved, then the copies written back; FALSE (nothing
  // written) when the page refuses.
  virtual bool SaveChanges();
  bool SavePage(std::int32_t index);
  CGraphView* view = nullptr;
  sw_dlg::TUserColors* userColors = nullptr;  // a storage block
  std::uint32_t* callerColors = nullptr;
  sw_dlg::CVTabContainer* container = nullptr;
  CSettingsTab* sheets[4] = {};  // graph, dependent axis, independent axis, legend
  gr_dlg::CTitlePage* title = nullptr;

 protected:
  bool Accept() override { return SaveChanges(); }
};

}  // namespace dv_chart
