// The drawing tab "Kresba" of a draw instrument's inspector: the tool
// palette with the attribute panel under it at the left, the scrolled
// drawing editor, the colour strip along the bottom; its menus, tool bar
// and status line merged into the inspector window; the key table of the
// editor's commands; the drawing library's palette window (command 6050);
// and the instrument's "drawing" section written when the inspector writes
// the source.
//
// The pane never edits the application's instrument: it holds a copy of
// its own, whose drawing objects sit in the editor while the tab is active
// (ObjectsInEditor) and go back into the copy when the tab is left or the
// source is written.
//
// Ownership: the pane owns the held instrument copy, the palette window,
// its status line and the views it put into the inspector's tool bar; the
// palette, panel, strip, scroller and editor are its framework children.
// Threads: the GUI thread. Errors: a copy the compiler refuses leaves the
// pane without instrument (an empty editor, nothing written); Activate and
// Deactivate never refuse.
#pragma once

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "vi_cnvsi/tool_palette.h"

namespace drawlib {
class CLibraryPaletteWindow;
}
namespace view {
class CScroller;
}
namespace vi_cnvs {
class CDraw;
}

namespace vi_cnvsi {

using qk::BOOLEAN;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CAttributePanel;
class CColorStrip;
class CDrawingEditor;
class CEditorStatusLine;

// The pane's option word: a fresh inspector copy on each activation, and
// the bit the inspector expects of tabbed panes.
inline constexpr DWORD kDrawingPaneOptions = 3;
inline constexpr DWORD kDrawingTabIcon = 501;
inline constexpr INT kDrawingPaneSize = 500;
// The palette window reports its closing with this command.
inline constexpr DWORD kCmdPaletteWindowClosed = 12000;
// Buffer of the compiler's message when it copies the instrument.
inline constexpr DWORD kCloneMessageHigh = 32;

// The key words the pane turns into editor commands (character, virtual
// key and the Ctrl and Alt bits); the character is not compared.
struct TDrawingKey {
  DWORD Key;
  DWORD Command;
};
extern const TDrawingKey kDrawingKeys[9];
// Enter with Alt: the object's properties.
inline constexpr DWORD kAltEnterKey = 0x40000 | (0x0D << 8);

class CDrawingEditPane : public qk_sdi::CTabEditPane {
 public:
  CDrawingEditor* Editor = nullptr;
  drawlib::CLibraryPaletteWindow* PaletteWindow = nullptr;
  vi_cnvs::CDraw* Instrument = nullptr;
  view::CScroller* Scroller = nullptr;
  CToolPalette* ToolPalette = nullptr;
  CAttributePanel* AttributePanel = nullptr;
  BYTE ObjectsInEditor = 0;
  CColorStrip* Strip = nullptr;
  CEditorStatusLine* StatusLine = nullptr;
  TToolBarViews ToolBarViews;

  CDrawingEditPane();
  // Builds the children; called once, right after construction.
  void Layout();
  // Holds the instrument (asClone: a copy the compiler makes of it) after
  // giving up the one held before.
  virtual void AttachInstrument(vi_cnvs::CDraw* instrument, BYTE asClone);
  // Moves the drawing objects into the editor (toInstrument 0) or back.
  virtual void ExchangeObjects(vi_cnvs::CDraw* instrument, BYTE toInstrument);

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  BOOLEAN IsDefined() override;
  BOOLEAN IsModified() override;
  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void GetTabInfo(DWORD high, char* title, vgr::TIcon& icon) override;
  void MergeMenu(view::CMenuBar* bar) override;
  void MergeToolBar(vtool::CToolBox* box) override;
  void GetStatusBar(view::CView*& view) override;
  void ForgetBars() override;
  void NewRect(const vcore::TRect& rect) override;

 private:
  void LinkEditor();
  void OpenPaletteWindow();
  void PlaceChildren();
};

// The tab the draw instrument's description hands to the inspector: made,
// laid out and holding a copy of the instrument. Null without instrument
// and for a drawing that comes from a library component.
CDrawingEditPane* MakeDrawingPane(vi_cnvs::CDraw* instrument);

// The command a key word stands for in the tab, 0 for none.
DWORD DrawingKeyCommand(DWORD key);

}  // namespace vi_cnvsi
