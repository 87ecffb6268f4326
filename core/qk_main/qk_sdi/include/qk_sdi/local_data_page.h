// The inspector's "Lokální data" page: the edited instrument's local
// constants, variables and static variables, each kind on a tab of its
// own with a local data sheet (one row per element, one column per
// attribute). The elements live in the inspector's local data frame; the
// page makes that frame when the instrument has none and pushes it on the
// compiler exactly while the page is current, so that the sheets check
// names and expressions in the instrument's scope. Leaving the page with
// no element left releases the frame, so that an instrument without local
// data writes no local sections.
//
// Ownership: the page owns its tab, the three sheets and their containers
// (children) and the menu bar, tool box and status bar it makes; the frame
// is the inspector's. Threads: the GUI thread. Errors: a value a sheet's
// element refuses is reported by the sheet (the page re-sends it to the
// inspector as a request to show its errors).
#pragma once

#include <array>
#include <cstdint>

#include "qk_ild/sheet.h"
#include "qk_sdi/editor_pages.h"

namespace qk_expr {
class CStackFrame;
}
namespace vdata {
class CDataContainer;
}
namespace vtab {
class CTab;
}

namespace qk_sdi {

class CInspectorStatusBar;

// The page's commands: deleting the selected row, and the sheets'
// notifications it answers (errors reset, shown, a value refused).
inline constexpr std::uint32_t cmDeleteLocalRow = 4014;
inline constexpr std::uint32_t cmShowErrors = 5001;
// The tab's style.
inline constexpr std::uint32_t kLocalDataTabStyle = 0x4002;

class CLocalDataEditor : public CInspectorEditor {
 public:
  ~CLocalDataEditor() override;
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  TEditorKind GetEditorKind() override { return ekLocalData; }
  void ClearEditorData() override;
  bool ActivateEditor() override;
  bool DeactivateEditor() override;
  bool IsEditorModified() override;
  view::CMenuBar* GetEditorMenuBar() override;
  vtool::CToolBox* GetEditorToolBox() override;
  view::CView* GetEditorStatusBar() override;
  void DoneEditorFriends() override;
  bool LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) override;
  bool SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) override;

  // Selects a tab by number: 1 constants, 2 variables, 3 static variables.
  void SelectTab(DWORD number);
  // The sheet of the active tab.
  qk_ild::CMultiAttributeSheet* ActiveSheet();

  vtab::CTab* Tab = nullptr;
  std::array<qk_ild::CMultiAttributeSheet*, 3> Sheets{};
  std::array<vdata::CDataContainer*, 3> Containers{};
  qk_ild::CColorSet ColorSet;
  view::CMenuBar* MenuBar = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  CInspectorStatusBar* StatusBar = nullptr;

 private:
  // Every sheet's cell editor closed, its edit kept.
  void CloseEditors();
};

// Whether a frame holds no data element in any of its sections.
bool FrameIsEmpty(qk_expr::CStackFrame* frame);

// Registers the page for ekLocalData.
void RegisterLocalDataPage();

}  // namespace qk_sdi
