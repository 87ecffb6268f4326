// The inner view of the backup instrument's list pane: the application's
// variables and channels on the left, the backup list on the right, and
// between them the buttons that move elements across ("Přidat ->", a
// double click on the left, and "Smazat") with the choice of taking an
// array whole or at one index.
//
// The view edits the entries of its pane (CBackupListPane::Entries) and
// shows them in the right list, which keeps each entry's value type as its
// item data.
//
// Ownership: made and deleted by its pane; its controls are its own.
// Threads: the GUI thread. Errors: none; a name that the compiler no longer
// knows is passed over without a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "views/vcont.h"

namespace qk_comp {
class CCompiler;
}

namespace vi_bak {

class CBackupListPane;

// The commands of the two buttons.
inline constexpr std::uint32_t cmAddToBackupList = 1001;
inline constexpr std::uint32_t cmRemoveFromBackupList = 1002;

class CBackupListView : public view::CDBNodeView {
 public:
  ~CBackupListView() override;
  // The controls in the rectangle, laid out for its width; Whole chosen,
  // the index choice disabled; the right list filled from the pane.
  void Init(const vcore::TRect& rect, CBackupListPane* pane);
  void NewRect(const vcore::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // The left list: every variable and channel of the compiler.
  void FillAvailable(qk_comp::CCompiler* compiler);
  // The right list again from the pane's entries.
  void ShowEntries();
  // What the buttons do.
  void AddSelected();
  void RemoveSelected();
  // Follows the selection of the left list: the index choice for exactly
  // one array element, with the box's range the array's indexes.
  void AvailableSelectionMoved();

  vcont::CListBox* Available = nullptr;
  vcont::CButton* AddButton = nullptr;
  vcont::CButton* RemoveButton = nullptr;
  vcont::CRadioButton* Whole = nullptr;
  vcont::CRadioButton* Indexed = nullptr;
  vcont::CIntegerCountBox* IndexBox = nullptr;
  vcont::CListBox* Chosen = nullptr;

 private:
  // What an entry of the left list names, read from the compiler that
  // filled the list (which need not outlive the filling).
  struct TAvailable {
    std::string DisplayName;  // "" when the compiler did not know it
    qk::DWORD Type = 0;
    bool Array = false;
    qk::INT Low = 0;
    qk::INT High = 0;
  };
  void Layout();
  void EnableIndexChoice(bool on);
  CBackupListPane* pane_ = nullptr;
  qk_comp::CCompiler* compiler_ = nullptr;
  std::vector<TAvailable> records_;
  std::vector<view::CView*> own_;
};

}  // namespace vi_bak
