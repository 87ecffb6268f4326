// The trend viewer's settings dialog "Nastavení trendu": a tab of four
// pages in the framework's tab dialog box. "Graf" edits the look (title,
// legend title, fonts, grid, content, the eight colours with a preview
// viewer that shows them), "Data" where the archive is and how its stamps
// are read (with a browse button for a dBase file or an ODBC table),
// "Série" a copy of the series list one series at a time, "Statistika" the
// ten statistics columns.
//
// The pages edit copies: the viewer learns nothing until OK, which stores
// every value that differs from the viewer's (the series list only when it
// was changed). Cancel and the close box change nothing.
//
// Ownership: the tab owns its pages, their controls, the preview viewer
// and the series copy; the edited viewer is the caller's. Threads: GUI
// thread only. Errors: the series page's warnings in message boxes; an
// archive that cannot be opened to list its columns or tables shows
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_trend/controls.h"
#include "dv_trend/trendview.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vtab.h"

namespace dv_trend {

// The dialog's commands.
enum : std::uint32_t {
  cmSerieUpdate = 1010,
  cmSerieAdd = 1011,
  cmSerieInsert = 1012,
  cmSerieDelete = 1013,
  cmBrowseArchive = 1014,
};
// The size of the tab (96 dots per inch) and the dialog's style (its help
// context).
inline constexpr std::int32_t kSettingsTabW = 580, kSettingsTabH = 395;
inline constexpr std::uint32_t kSettingsDialogStyle = 2819;
// The pages, from 0.
enum : std::int32_t { spGraph = 0, spData, spSeries, spStatistics, kSettingsPages };
// The colour list's items.
enum : std::int32_t {
  ciText = 0, ciTitle, ciGrid, ciGraph, ciBorder, ciSheet, ciLine, ciValue, kColorItems
};

// The colour grid of the dialog: a colour it does not hold takes the
// first white cell of the user row (the last cell of that row when none is
// white) and is selected.
class CTrendColorBox : public vcolor::CColorBoxWin {
 public:
  void PutColor(vgr::TColor color);
};

class CTrendSettingsTab : public vtab::CTab {
 public:
  ~CTrendSettingsTab() override;
  // The pages over the viewer's values, the graph page active.
  void Init(CTrendViewer* edited);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // From the data page to the series page the item names are read again.
  bool CheckTabChange(std::int32_t current, std::int32_t wanted) override;
  // OK: the pending series edit is settled, then every page is applied.
  bool ProcessOKActions() override;
  void Apply();

  // --- The series page ------------------------------------------------------------------------
  // The item names of the first source the data page describes, numeric
  // columns only.
  void FillItemNames();
  void ShowSerie(const CSerieDescriptor* serie);
  // The controls into a series, after the warnings; FALSE (nothing
  // stored) when a warning was shown.
  bool ReadSerie(CSerieDescriptor& serie, bool warn = true);
  // Asks whether the edits of the current series are kept when they
  // differ from it; Yes stores them.
  void SettleCurrent();
  void SerieCommand(std::uint32_t command);
  // The current series' index in the list (0 for the first; -1 none).
  std::int32_t CurrentIndex() const;

  // The colour of an item of the colour list, as the preview holds it.
  vgr::TColor PreviewColor(std::int32_t item) const;
  void SetPreviewColor(std::int32_t item, vgr::TColor color);

  CTrendViewer* viewer = nullptr;
  CTrendViewer* preview = nullptr;
  view::CDBNodeView* pages[kSettingsPages] = {};
  // Graph page.
  vcont::CEditBox* titleText = nullptr;
  vcont::CEditBox* legendText = nullptr;
  CFontSelect* titleFont = nullptr;
  CFontSelect* axisFont = nullptr;
  vcont::CIntegerCountBox* hLines = nullptr;
  vcont::CIntegerCountBox* vLines = nullptr;
  CLineStyleBox* gridStyle = nullptr;
  vcont::CCheckBox* showGrid = nullptr;
  vcont::CCheckBox* showDate = nullptr;
  vcont::CCheckBox* showTime = nullptr;
  vcont::CButtonGroup* content = nullptr;
  vcont::CListBox* colorList = nullptr;
  CTrendColorBox* colorBox = nullptr;
  // Data page.
  vcont::CEditBox* mask = nullptr;
  vcont::CButton* browse = nullptr;
  vcont::CIntegerCountBox* samples = nullptr;
  vcont::CEditBox* sql = nullptr;
  CDataSourceFile* dataSource = nullptr;
  vcont::CCheckBox* useODBC = nullptr;
  vcont::CEditBox* userName = nullptr;
  vcont::CEditBox* password = nullptr;
  vcont::CEditBox* dateItem = nullptr;
  vcont::CEditBox* dateFormat = nullptr;
  vcont::CEditBox* timeItem = nullptr;
  vcont::CEditBox* timeMask = nullptr;
  vcont::CEditBox* timeFormat = nullptr;
  // Series page.
  vcont::CComboBox* itemName = nullptr;
  vcont::CEditBox* label = nullptr;
  vcont::CEditBox* units = nullptr;
  vcont::CEditBox* precision = nullptr;
  vcont::CEditBox* rangeFrom = nullptr;
  vcont::CEditBox* rangeTo = nullptr;
  CLineStyleBox* lineStyle = nullptr;
  vcont::CButtonGroup* status = nullptr;
  CTrendColorBox* serieColor = nullptr;
  vcont::CListBox* seriesList = nullptr;
  vcont::CButton* serieButtons[4] = {};
  vlist::CList seriesCopy;  // of CSerieDescriptor
  CSerieDescriptor* current = nullptr;
  bool seriesChanged = false;
  // Statistics page, a row for each statistic.
  struct TStatRow {
    vcont::CEditBox* title = nullptr;
    vcont::CEditBox* width = nullptr;
    vcont::CEditBox* precision = nullptr;
    vcont::CCheckBox* shown = nullptr;
  };
  TStatRow statRows[kStatCount];

 private:
  void BuildGraphPage(view::CDBNodeView& page);
  void BuildDataPage(view::CDBNodeView& page);
  void BuildSeriesPage(view::CDBNodeView& page);
  void BuildStatisticsPage(view::CDBNodeView& page);
  void MakePreview(view::CDBNodeView& page);
  // The preview's content, laid out again and repainted.
  void PreviewContent(std::uint32_t bits);
  void Browse();
  // A connection made from the data page's controls (the preview stands
  // for the viewer) and its tables matching the mask; FALSE when it cannot
  // be made.
  bool ListTables(CODBC& source, const std::string& tableMask, vlist::CBList& tables);
  void FreeCopy();
  template <class T>
  T* Own(T* v) {
    owned_.push_back(v);
    return v;
  }
  std::vector<view::CView*> owned_;
};

// Runs the dialog modally over the viewer: 4 when OK applied the pages,
// else 5.
std::uint32_t ExecTrendSettings(CTrendViewer* viewer);

}  // namespace dv_trend
