// What the data inspector's two text editors share before their text pane
// (the comment editor, namespace qk_disys, and the procedure editor,
// namespace qk_diprc): the Edit menu both offer the environment, the
// answers of their tool box queries, and the translation of the text
// view's own Find and Find again commands (224, 226) to the environment's
// (14001, 14002) and back.
//
// Ownership: MakeTextEditMenu gives a new menu bar that the caller hands
// to the environment (RegisterEditor), which owns it from then on.
// Threads: the GUI thread. Errors: none; a query answers false for what it
// does not show.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qke_com/editor_ide.h"
#include "views/vtool.h"

namespace view {
class CMenuBar;
}
namespace vcore {
struct TEvent;
}
namespace qk_sdiv {
class CVIEditor;
}

namespace qk_dicom {

using qk::DWORD;

// The text view's commands and the environment's for them.
enum : std::uint32_t {
  cmTextFind = 224,
  cmTextReplace = 225,
  cmTextFindAgain = 226,
  cmEnvironmentFind = 14001,
  cmEnvironmentFindAgain = 14002,
};
// 224 -> 14001, 226 -> 14002, others unchanged.
std::uint32_t TextToEnvironmentCommand(std::uint32_t command);
// 14001 -> 224, 14002 -> 226, others unchanged.
std::uint32_t EnvironmentToTextCommand(std::uint32_t command);
// Whether an editor passes the command on to its text view: 209 to 212,
// 225, 1009 to 1013 and the environment's 14001 and 14002.
bool IsTextViewCommand(std::uint32_t command);

// The Edit menu of the text editors: undo, redo, cut, copy, paste,
// delete, indent, unindent, select all, find, replace and find again.
view::CMenuBar* MakeTextEditMenu();

// Items 0 to 13 of a text editor's tool box (gaps at 0, 5 and 9); false
// above 13.
bool TextToolBoxItem(DWORD index, qke_di::TAnswer& answer);

// The tool box a text editor gives its text view: the view's enabling and
// disabling of its commands goes to the environment's menu bar and tool
// box of the editor (group 2 and the editor's context), with 224 and 226
// as 14001 and 14002. It holds no tools of its own.
class CTextEditorToolBox : public vtool::CToolBox {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  DWORD context = 0;

  void Init(qke_di::CdiIDE* ide, DWORD editorContext);
  void Enable(std::uint32_t command) override;
  void Disable(std::uint32_t command) override;
};

// Gives the box (owned from then on by the pane's text view) to the pane.
void GiveTextToolBox(qk_sdiv::CVIEditor* pane, vtool::CToolBox* box);
// Disposes of the tool box the pane's text view holds (it has no second,
// vertical one) and of the status bar it made for the environment, and
// clears them.
void DoneTextViewFriends(qk_sdiv::CVIEditor* pane);
// A command of IsTextViewCommand goes to the pane's text view, 14001 and
// 14002 as 224 and 226; the event keeps its own code when the view leaves
// it unhandled. Other events are left alone.
void PassToTextView(qk_sdiv::CVIEditor* pane, vcore::TEvent* event);

}  // namespace qk_dicom

namespace qk_disys {

// The comment editor's tool box query: items 0 to 13 for (2, 2, 2) only.
class CCommentToolBoxQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(qk::DWORD group, qk::DWORD id, qk::DWORD key, qk::DWORD index, qke_di::TAnswer& answer) override;
};

}  // namespace qk_disys

namespace qk_diprc {

// The procedure editor's command of the tool "Přeložit proceduru".
inline constexpr std::uint32_t cmCompileProcedure = 13502;

// The procedure editor's tool box query: for (2, 2, 23) the text editors'
// items, a gap (14) and "Přeložit proceduru" (15).
class CProcedureToolBoxQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(qk::DWORD group, qk::DWORD id, qk::DWORD key, qk::DWORD index, qke_di::TAnswer& answer) override;
};

}  // namespace qk_diprc
