// The inspector's "Barvy" page, offered for instruments that describe
// colour tables: the normal colours and the alternate colours (those an
// instrument shows while blinking) in two lists on tabs, a live sample of
// the instrument on the left that takes every change at once, and a
// colour box that chooses the selected entry's colour. "Zpět" gives the
// entry back the colour it had when it was selected, "Obnovit" gives the
// table its loaded colours, "Standard" its default colours. Leaving the
// page writes the colours back into the parameter cells as colour texts.
//
// Ownership: the page owns its views, its sample instrument (a clone of
// the edited one, or a new one of its class) and its colour entries; the
// entries point into the inspector's cells and own nothing. Threads: the
// GUI thread. Errors: when no sample can be made the page says so and is
// not entered; a colour text that does not parse is taken as the colour
// parser gives it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qk_sdi/editor_pages.h"
#include "utilkit/list.h"
#include "views/vcont.h"

namespace qk_vinst {
class CInstrument;
}
namespace vcolor {
class CColorBoxWin;
}
namespace vtab {
class CTab;
}

namespace qk_sdi {

class CSyntaxListElem;
class CInspectorStatusBar;

// The page's buttons.
inline constexpr std::uint32_t cmColorUndo = 4041;
inline constexpr std::uint32_t cmColorReset = 4042;
inline constexpr std::uint32_t cmColorDefault = 4043;
// No colour (an entry's colours before they are read).
inline constexpr DWORD kNoColorValue = 0xFFFFFFFF;
// The highest index of a colour text written back.
inline constexpr DWORD kColorTextHigh = 4095;

// One colour parameter of a table.
class CColorEntry final : public vlist::CListElem {
 public:
  const std::string* Name = nullptr;         // the parameter's keyword
  const std::string* Description = nullptr;  // its title
  DWORD Current = kNoColorValue;
  DWORD Loaded = kNoColorValue;
  DWORD Default = kNoColorValue;
  // The data state its row is painted in: 0 default, 1 as loaded, 2 changed.
  DWORD RowState() const;
};

// A list whose rows are painted in their own text colours (each row's
// Data).
class CColorListBox : public vcont::CListBox {
 public:
  void CreateListBox() override;
};

class CColorsEditor : public CInspectorEditor {
 public:
  ~CColorsEditor() override;
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;

  TEditorKind GetEditorKind() override { return ekColors; }
  bool ActivateEditor() override;
  bool DeactivateEditor() override;
  bool IsEditorModified() override;
  view::CMenuBar* GetEditorMenuBar() override;
  vtool::CToolBox* GetEditorToolBox() override;
  view::CView* GetEditorStatusBar() override;
  void DoneEditorFriends() override;

  // Selects row n (from 1) of the active table.
  void SelectRow(std::int32_t row);
  // The entry's colour given to the sample and its row repainted.
  void ApplyColor(CColorEntry* entry, DWORD color);
  // Whether the alternate table is active.
  bool AlternateActive() const;

  view::CView* SampleFrame = nullptr;
  view::CNodeView* ChoiceFrame = nullptr;
  std::array<vcont::CButton*, 3> Buttons{};  // "Zpět", "Obnovit", "Standard"
  view::CDBNodeView* SampleContainer = nullptr;
  qk_vinst::CInstrument* Sample = nullptr;
  vtab::CTab* Tab = nullptr;
  CColorListBox* NormalList = nullptr;
  CColorListBox* AlternateList = nullptr;
  vcolor::CColorBoxWin* ColorBox = nullptr;
  view::CMenuBar* MenuBar = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  CInspectorStatusBar* StatusBar = nullptr;
  vcore::TRect SampleRect{};
  std::int32_t SelectedIndex = -1;
  DWORD SelectedStartColor = kNoColorValue;
  CColorEntry* SelectedEntry = nullptr;
  vlist::CList NormalEntries, AlternateEntries;  // of CColorEntry

 private:
  // Places the views in the page's rectangle.
  void Layout();
  void DestroySample();
  void FillList(bool alternate);
  void WriteBack(bool alternate);
  void RefreshRow(CColorEntry* entry);
  // Every entry of the active table to its loaded (defaults: default) colour.
  void ResetTable(bool defaults);
  void UpdateStatus();
  CColorListBox* ActiveList() const;
  vlist::CList& ActiveEntries();
  DWORD StateColor(DWORD state) const;
};

// The colour table of a parameter tree: the first block (depth first)
// whose attributes carry the table's flag (31 normal, 32 alternate
// colours); null when there is none.
CSyntaxListElem* FindColorTable(vlist::CBList* tree, bool alternate);

// Registers the page for ekColors.
void RegisterColorsPage();

}  // namespace qk_sdi
