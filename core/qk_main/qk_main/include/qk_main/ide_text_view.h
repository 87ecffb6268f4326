// The development environment's source text view: a text view that shows a
// compile error and a drag position as line marks, takes its fonts, colours
// and coloured identifiers from the environment's text data, and registers
// itself with the environment for its lifetime. CreateIDETextView makes one
// for the current environment (qk_main::PIDE).
//
// Ownership: the caller owns the view; Done (or the destructor) forgets it
// at the environment. The text data belongs to the environment; an
// environment that ends first makes its registered views leave it
// (LeaveEnvironment), so neither side keeps a pointer to the other. Threads: the GUI thread only.
#pragma once

#include "dv_note/textview.h"
#include "qk_main/ide.h"

namespace qk_main {

// The error mark used without text data.
inline constexpr DWORD kDefaultErrorMark = 255;

class CIDETextView : public dv_note::CVMTextView {
 public:
  // The view in a rectangle of 100 x 100 at 0, 0; with an environment it
  // is registered there (main: as the main text view) and takes the
  // environment's text data.
  void Init(CIDE* environment, bool main);
  // Forgets the view at its environment, then ends it.
  void Done() override;
  // A view deleted without Done is forgotten at its environment too.
  ~CIDETextView() override;
  // The environment's text settings changed (kTextSettingsEventKind,
  // kTextSettingsEventCode): the text data is applied again.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Clears the marks and the text; the flags word stays as it was.
  void Clear() override;
  // Reaches the base only when the value differs from the saved state.
  void SetSaved(bool saved) override;
  // The base font, then the same font into the text data.
  void SetFont(vgr::HFONT font);

  // The text data's first or second font (UsesFirstFont); without text
  // data the view's current font.
  virtual vgr::HFONT GetProperFont();
  // Stores the font into the text data's place of GetProperFont.
  virtual void SetProperFont(vgr::HFONT font);

  // Whether the cursor line carries a mark.
  bool IsMarked();
  // The error mark on the cursor line (a selection mark there makes room
  // and comes back with UnmarkError).
  void MarkError();
  void UnmarkError();
  // The drag position: the selection mark on the cursor line unless the
  // line carries a mark already, which then stays.
  void MarkDrag();
  void UnmarkDrag();
  // The cursor to a line and column, brought into view.
  void SetPosition(DWORD line, DWORD column);
  // The cursor to a character offset from the text's start, brought into
  // view one line off the view's edge, shown in the status bar.
  void SetOffset(DWORD offset);
  // Fonts, drawing settings, highlight colours, the selection mark, the
  // text colour and the coloured identifiers of the text data.
  void SetTextData(TTextData* data);
  // The environment ends before the view: its coloured identifiers, its
  // text data and the environment itself are forgotten.
  void LeaveEnvironment();

  CIDE* Environment = nullptr;
  bool UsesFirstFont = true;
  TTextData* TextData = nullptr;
  bool ErrorShown = false;
  bool DragShown = false;
  bool MarkedBeforeError = false;
  bool MarkedBeforeDrag = false;
};

// A view made and started for qk_main::PIDE; useTextData: it takes the
// environment's text data.
CIDETextView* CreateIDETextView(bool useTextData, bool main);

}  // namespace qk_main
