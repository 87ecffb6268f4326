// CDataSourceNameBox: a small compound control for picking an ODBC data
// source name, for instruments' dialogs: an editable combo box listing the
// user's data sources (those the driver manager keeps for the user) and a
// 26-pixel tool button at its right that starts the ODBC administrator
// (command 1001, or Ctrl+Enter in the box). The list is rebuilt whenever
// the box is selected, so data sources added with the administrator appear.
//
// Ownership: the box owns its combo box and its button (made by Init).
// Threads: the GUI thread. Errors: none reported; a driver manager that
// lists nothing gives only the empty first entry, and an administrator
// that cannot be started changes nothing.
#pragma once

#include <cstdint>

#include "views/vcont.h"
#include "views/view.h"
#include "views/vtool.h"

namespace qk_odbc {

// The button's command and the box's width for it.
inline constexpr std::uint32_t cmSelectDataSource = 1001;
inline constexpr std::int32_t kDataSourceButtonWidth = 26;
inline constexpr std::uint32_t kDataSourceNameHigh = 255;

class CDataSourceNameBox : public view::CNodeView {
 public:
  CDataSourceNameBox() = default;
  ~CDataSourceNameBox() override;
  // Builds the combo box and the button in the rectangle (the box takes
  // the combo box's height), fills the list and shows the text.
  void Init(const vcore::TRect& rect, std::uint32_t textHigh, const char* text);
  void ReceiveEvent(vcore::TEvent* event) override;
  // When selected, the list is rebuilt.
  void SetSelect(bool selected) override;
  // Selects the entry that begins with the text (case aside), else the
  // empty first entry, and shows the text itself.
  void SetDSN(std::uint32_t textHigh, const char* text);
  // The edit text without blanks and tabs at either end.
  void GetDSN(std::uint32_t textHigh, char* text);
  // The empty entry, then the user's data sources in the driver manager's
  // order; the selected text is kept.
  void UpdateDSNList();

  vcont::CComboBox* Combo = nullptr;

 private:
  vtool::CToolButton* button_ = nullptr;
};

}  // namespace qk_odbc
