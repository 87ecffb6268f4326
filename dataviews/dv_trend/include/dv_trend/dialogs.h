// The trend viewer's small dialogs: the graph dimensions dialog (the
// printed size of the graph and the paper options, remembered in the
// registry), the time interval dialog (the from and to moments of the data
// to show) and the table selection dialog (a table of a data source); and
// the line style combo's code and entry mapping.
//
// Rectangles are laid out at 96 dots per inch and scaled to the display.
// A dialog ends with 4 (OK) or 5 (Cancel, the close box).
//
// Ownership: the caller makes a dialog, runs it modally, calls Done and
// deletes it; the controls belong to the dialog. The records given to Init
// belong to the caller and are written only when the dialog is accepted.
// Threads: GUI thread only.
// Errors: none beyond the edit boxes' character filters.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_trend/sources.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace dv_trend {

// The print settings of a viewer.
struct TPrintSettings {
  double graphWidth = 15.0;
  double graphDepth = 10.0;
  DWORD units = 2;  // 1 inches, 2 centimetres
  bool bwPrint = false;
  bool landscape = false;
};

// A from or to moment; kNoValue for a part that is not set.
struct TIntervalRec {
  std::int32_t date = kNoValue;
  std::int32_t time = kNoValue;
};

// Writes the print settings under the registry path of the application +
// "\TrendViewer" (HKEY_CURRENT_USER, made when missing); FALSE when the key
// cannot be written.
bool WritePrintDefaults(const TPrintSettings& settings);

// An edit box of digits and "." that shows a real with the decimals given.
class CDimensionBox : public vcont::CEditBox {
 public:
  using view::CView::Show;
  void Show(double value, std::uint32_t decimals);
  double Value() const;

 protected:
  bool Accepts(char c, std::uint32_t at) override;
};

class CGraphDimensionsDialog : public vwin::CWindow {
 public:
  // rect: the viewer's rectangle on the screen (the dialog opens at its
  // corner).
  void Init(const vcore::TRect& rect, TPrintSettings* settings);
  void ReceiveEvent(vcore::TEvent* event) override;
  // 4 when OK changed anything (the record and the registry written), else 5.
  std::uint32_t Exec() override;
  void Done() override;

  TPrintSettings* record = nullptr;
  CDimensionBox* width = nullptr;
  CDimensionBox* depth = nullptr;
  vcont::CButtonGroup* unitGroup = nullptr;
  vcont::CCheckBox* bw = nullptr;
  vcont::CCheckBox* landscape = nullptr;
  vcont::CButton* ok = nullptr;
  vcont::CButton* cancel = nullptr;
  // The unit shown now (1 inches, 2 centimetres).
  DWORD ShownUnits();

 private:
  std::uint32_t Decimals() { return ShownUnits() == 1 ? 3 : 2; }
  DWORD shownUnits_ = 2;
  std::vector<view::CView*> owned_;
};

class CTimeIntervalDialog : public vwin::CWindow {
 public:
  void Init(const vcore::TRect& rect, TIntervalRec* from, TIntervalRec* to);
  void ReceiveEvent(vcore::TEvent* event) override;
  // 4: both records overwritten from the four texts; 5: nothing changed.
  std::uint32_t Exec() override;
  void Done() override;

  TIntervalRec* from = nullptr;
  TIntervalRec* to = nullptr;
  vcont::CEditBox* fromDate = nullptr;
  vcont::CEditBox* fromTime = nullptr;
  vcont::CEditBox* toDate = nullptr;
  vcont::CEditBox* toTime = nullptr;
  vcont::CButton* ok = nullptr;
  vcont::CButton* cancel = nullptr;

 private:
  std::vector<view::CView*> owned_;
};

// The tables of a data source to choose from: the path (table name) of
// every source of the list, in list order, the first selected; the status
// line shows the selected name or, with the check box on and a name that
// decodes, the moment it encodes. A double click acts as OK.
class CTableSelectDialog : public vwin::CWindow {
 public:
  // name: the caller's buffer of 80 characters for the chosen table.
  void Init(const vcore::TRect& rect, vlist::CBList& sources, char* name);
  void ReceiveEvent(vcore::TEvent* event) override;
  // 4 with the chosen name in the buffer, or 5.
  std::uint32_t Exec() override;
  void Done() override;
  // Shows the selected name, decoded when asked and possible.
  void UpdateStatus();

  char* result = nullptr;
  vcont::CListBox* list = nullptr;
  vcont::CCheckBox* decode = nullptr;
  vcont::CStaticText* status = nullptr;
  vcont::CButton* ok = nullptr;
  vcont::CButton* cancel = nullptr;

 private:
  std::vector<view::CView*> owned_;
};

// The line style combo's entries (1 full, 2 dot, 3 dashed, 4 dash-dot,
// 5 dash-dot-dot) for a line style code and back; an unknown code or entry
// gives the full line.
std::uint32_t LineStyleEntry(std::uint32_t code);
std::uint32_t LineStyleCode(std::uint32_t entry);

}  // namespace dv_trend
