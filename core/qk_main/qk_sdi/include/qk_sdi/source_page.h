// The inspector's "Zdrojový text" page: the edited instrument as source
// text in a source editor, with its name in a box above it. Entering the
// page writes the text from the inspector's data; leaving it, when the text
// or the name was changed, compiles the text into a temporary instrument
// and rebuilds the inspector's data from that, so that the other pages show
// what the user typed.
//
// Also here: the tool box a text page rebuilds from its text view's (the
// inspector's buttons, the text view's own but the file commands, the
// expression editor and the help buttons), which the procedures page
// shares.
//
// Ownership: the page owns its label, name box and editor (children) and
// the menu bar and tool box it builds; what the text view lends it goes
// back to the text view in DoneEditorFriends. Threads: the GUI thread.
// Errors: a text that cannot be written is shown in a warning box and the
// page is not entered; a text that does not compile keeps the page current
// (false from DeactivateEditor) with the inspector listing the errors; no
// typed text is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qk_sdi/editor_pages.h"

namespace qk_sdiv {
class CVIEditor;
}
namespace vcont {
class CEditBox;
class CStaticText;
}  // namespace vcont
namespace vdata {
class CDataView;
}

namespace qk_sdi {

// The text view's buttons a page of the inspector leaves out (opening,
// saving and saving under another name belong to the environment's text
// windows).
inline constexpr std::uint32_t kDroppedTextCommands[] = {192, 193, 195};
// The layout of the page: the label's drop, the gap after it, the gap
// above the editor, the name box's resize gravity and its highest index.
inline constexpr std::int32_t kNameLabelTop = 3;
inline constexpr std::int32_t kNameBoxGap = 5;
inline constexpr std::int32_t kEditorGap = 1;
inline constexpr std::uint32_t kNameBoxGravity = 4;
inline constexpr DWORD kInstrumentNameHigh = 63;

// Builds a text page's tool box: the inspector's buttons, a separator, the
// text view's own tools (from its friend tool box, none when it gives
// none) but those with a dropped command, a separator, "Editor výrazů"
// (4035), then the help buttons; a page's own tools (pageTools, when
// given) come before "Editor výrazů". The box is the caller's; the text
// view's box is only read.
vtool::CToolBox* MakeTextPageToolBox(view::CView* textTools,
                                     const std::function<void(vtool::CToolBox*)>& pageTools = nullptr);
// Builds a text page's menu bar: the "Inspektor" menu in the place of the
// text view's first menu, a page's own pop-up (pageMenu under pageTitle,
// when given; the bar takes it over), the text view's further menus moved
// over, then the help menu. textMenu may be null; its moved pop-ups are
// the new bar's.
view::CMenuBar* MakeTextPageMenuBar(view::CMenuBar* textMenu, const char* pageTitle = nullptr,
                                    view::CPopUpMenu* pageMenu = nullptr);

// What a text page borrows from its editor's text view (the friend menu
// bar, tool box and status bar) and the menu bar and tool box it builds on
// them. Menu() and Tools() give the text view's own parts (an internal
// error "PMenuBar != 0" / "PToolBar != 0" when it lends none); Status()
// asks for the status bar once; Done() ends what the page built and gives
// the text view back what it lent.
struct TTextPageFriends {
  view::CMenuBar* Menu(vdata::CDataView* textView);
  view::CView* Tools(vdata::CDataView* textView);
  view::CView* Status(vdata::CDataView* textView);
  void Done(vdata::CDataView* textView);

  view::CMenuBar* MenuBar = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  view::CView* StatusBar = nullptr;  // the text view's
  bool StatusAsked = false;
  bool Lent = false;
};

// Opens the expression editor for the inspector's compiler and local data
// and inserts the confirmed text at the editor's cursor (an edit like a
// typed one); nothing when it is cancelled.
void InsertExpressionAtCursor(view::CNodeView* owner, CInstrumentInspector* inspector, qk_sdiv::CVIEditor* editor);

class CSourceEditor : public CInspectorEditor {
 public:
  CSourceEditor();
  ~CSourceEditor() override;
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  TEditorKind GetEditorKind() override { return ekSource; }
  void ClearEditorData() override;
  bool ActivateEditor() override;
  bool DeactivateEditor() override;
  bool IsEditorModified() override;
  view::CMenuBar* GetEditorMenuBar() override;
  vtool::CToolBox* GetEditorToolBox() override;
  view::CView* GetEditorStatusBar() override;
  void DoneEditorFriends() override;

  // Opens the expression editor and inserts the confirmed text at the
  // editor's cursor; nothing when it is cancelled.
  void InsertExpression();
  // A compile message at a source position: the editor's cursor goes to it
  // (the position counted from where the copied text began).
  void GoToError(DWORD position);

  std::string InstrumentName;  // the name shown when the page was entered
  vcont::CStaticText* NameLabel = nullptr;
  vcont::CEditBox* NameBox = nullptr;
  qk_sdiv::CVIEditor* Editor = nullptr;
  TTextPageFriends Friends;

 private:
  vdata::CDataView* TextView();
};

// Registers the page for ekSource.
void RegisterSourcePage();

}  // namespace qk_sdi
