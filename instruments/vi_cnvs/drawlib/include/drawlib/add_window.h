// The add-to-library window "Přidat obrázek do knihovny": the user picks
// a library (or creates or opens one), may pick the component the new one
// replaces, names it, and, when the drawing comes with its draw
// instrument, chooses which expression and colour entries become the
// component's user parameters and which procedures go along. Storing goes
// through CLibrary::StoreItem and CLibrary::Save.
//
// Entries whose rows are left unchecked are stored with bit 0 of their
// flags word set; every entry gets its own word back afterwards (also when
// storing fails), so entries that came hidden from a component stay
// hidden. The lists show only the entries without bit 0. A library read
// only in part is not stored into.
//
// Ownership: the window owns its manager, its controls and the drawing
// until the library takes it; the instrument is the caller's. Threads: the
// GUI thread. Errors: message boxes owned by the window.
#pragma once

#include <cstdint>
#include <vector>

#include "drawlib/browser.h"
#include "drawlib/manager.h"
#include "drawlib/storability.h"
#include "views/vcont.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace FIOR {
class CRed2A;
}
namespace qk_proc {
class CProcedureListElem;
}

namespace drawlib {

// Commands of the window.
inline constexpr std::uint32_t cmNewLibrary = 192;
inline constexpr std::uint32_t cmCheckAll = 1100;
inline constexpr std::uint32_t cmCheckNone = 1101;
inline constexpr std::uint32_t cmReplaceItem = 1110;
inline constexpr std::uint32_t ncDataChecked = 69;
inline constexpr std::uint32_t ncProcedureMoved = 73;
// The flags bit of an entry that is no user parameter.
inline constexpr DWORD kHiddenEntry = 1u << 0;

// A list whose rows carry check marks (the mark is the row's icon); a
// press on the mark or Space toggles a checkable row. Rows count from 1.
class CCheckList : public vcont::CListBox {
 public:
  std::int32_t AddRow(const char* text, std::uintptr_t data, bool checkable, bool checked);
  std::int32_t Rows() const { return Count(); }
  bool IsChecked(std::int32_t row) const;
  bool IsCheckable(std::int32_t row) const;
  std::uintptr_t RowData(std::int32_t row) const;
  // SetSelectionStatus of the framework: the check mark of a checkable row.
  void SetSelectionStatus(std::int32_t row, bool checked);
  void Toggle(std::int32_t row);
  void PreviewInput(vcore::TEvent* event) override;
  // The width of the mark column.
  static constexpr std::int32_t kMarkWidth = 18;

 private:
  std::vector<std::uint8_t> checked_;
  std::vector<std::uint8_t> checkable_;
};

class CAddToLibraryWindow : public vwin::CWindow {
 public:
  CLibraryManager* Manager = nullptr;  // owned
  vtool::CToolCheckBox ReplaceButton;
  vcont::CButton OkButton;
  vcont::CButton CancelButton;
  vcont::CComboBox LibraryCombo;
  vcont::CEditBox NameEdit;
  vcont::CEditBox NoteEdit;
  vcont::CCheckBox* DataCheck = nullptr;     // owned, with an instrument only
  vcont::CButtonGroup* GroupFrame = nullptr;
  vtab::CTab* Tabs = nullptr;
  CCheckList* ExpressionList = nullptr;
  CCheckList* ColourList = nullptr;
  CCheckList* ProcedureList = nullptr;
  vcont::CParagraphText* InfoText = nullptr;
  vi_cnvso::CDrawingView* Drawing = nullptr;  // owned until stored
  FIOR::CRed2A* Redirection = nullptr;
  vi_cnvs::CDraw* Instrument = nullptr;
  INT ReplaceIndex = -1;
  char InfoTextBuffer[kVerdictHigh + 1] = "";
  bool ExpressionsChecked = false;
  bool ExpressionsAllowed = false;

  void Init(const TRect& rect, vi_cnvso::CDrawingView* drawing, FIOR::CRed2A* redirection,
            vi_cnvs::CDraw* instrument);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  // The steps, also driven directly by tests.
  void ShowProcedureInfo();
  bool CheckExpressionDependencies();
  void DataCheckChanged();
  void LibraryChanged();
  void ScanComplete();
  void CheckAll(bool on);
  void ChooseReplaced();
  void CreateNewLibrary();
  void OpenLibrary();
  // Storing after OK: false when the window stays open (no library).
  bool Store();
  // The procedures the lists show, in order (those with compiled code).
  const std::vector<qk_proc::CProcedureListElem*>& Listed() const { return listed_; }

  static void EnableControls(view::CNodeView* view, bool disable);

 private:
  void BuildDataPart(INT& y);
  void FillLists();
  void SetDataPartEnabled(bool on);
  vtool::CToolBox tools_;
  CLibraryStatusView status_;
  vcont::CButtonGroup libraryFrame_, itemFrame_;
  vcont::CStaticText nameLabel_, noteLabel_;
  std::vector<view::CView*> owned_;  // the data part's views, ended with the window
  std::vector<view::CNodeView*> pages_;
  std::vector<qk_proc::CProcedureListElem*> listed_;
  bool nameTyped_ = false, noteTyped_ = false;
  bool done_ = false;
};

}  // namespace drawlib
