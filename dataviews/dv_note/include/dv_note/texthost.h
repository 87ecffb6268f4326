// What the text engine needs of the view that shows it.
//
// The engine (textengine.h) holds the text, the cursor and the editing
// logic; everything it asks of the screen goes through this interface:
// text measuring with the view's font, the logical position, page and size
// that the framework scrolls by, repaint requests, the caret, the status
// bar, the saved flag, command states and one message box. The text view
// implements it on the framework; tests implement it with a recording
// double.
//
// Threads: GUI thread only, like the engine. The engine does not own the
// host; the host outlives the engine's use of it.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/rect.h"

namespace dv_note {

using qk::DWORD;
using qk::INT;

// A logical coordinate of the view: x in units of 8 pixels, y in lines.
struct TLogCoord {
  INT x = 0;
  INT y = 0;
};

// Where a command's state is shown.
enum class TCommandPlace {
  FriendMenu,  // the menu bar of the view's own window
  OwnMenu,     // the view's own pop-up menu
  ToolBox,     // the tool box of the view's own window
};

// Status bar modes.
inline constexpr DWORD smInsert = 0;
inline constexpr DWORD smOverwrite = 1;
inline constexpr DWORD smReadOnly = 2;

class ITextHost {
 public:
  virtual ~ITextHost() = default;

  // --- Measuring with the view's current font -------------------------------
  // Pixel width of the first count characters of a line, TABs expanded by
  // their position (count may be 0).
  virtual INT PosTextWidth(const char* chars, DWORD count) = 0;
  virtual INT CharWidth(char ch) = 0;
  // Height of a text line.
  virtual INT TextHeight() = 0;

  // --- Font -----------------------------------------------------------------
  virtual const void* CurrentFont() = 0;
  // Installs the font and refits the view to its rectangle.
  virtual void InstallFont(const void* font) = 0;

  // --- Logical geometry ------------------------------------------------------
  // The view's size in pixels.
  virtual INT ViewWidth() = 0;
  virtual INT ViewHeight() = 0;
  // Position (first unit, top line), page (visible units and lines) and
  // logical size (width in units, height = line count).
  virtual TLogCoord LogPos() = 0;
  virtual TLogCoord LogPage() = 0;
  virtual TLogCoord LogDim() = 0;
  // The framework's own change of the logical position (after the engine
  // has moved its top offset) and of the logical size.
  virtual void SetLogPos(TLogCoord pos) = 0;
  virtual void NewLogDim(TLogCoord dim) = 0;
  // Moves the shown pixels by dx, dy.
  virtual void ShiftView(INT dx, INT dy) = 0;

  // --- View state -------------------------------------------------------------
  virtual bool IsSelected() = 0;
  virtual bool IsPrinting() = 0;
  virtual bool IsEditable() = 0;

  // --- Painting ---------------------------------------------------------------
  // Deferred repaint of a rectangle, or of the whole view.
  virtual void InvalidateRect(const vcom::CRect& rect) = 0;
  virtual void InvalidateView() = 0;
  // Paints the rectangle at once and reports the painter's comment state
  // after the last line it painted (open comments, unmatched closers).
  virtual void PaintRectNow(const vcom::CRect& rect, INT& commentOpen, INT& commentClosers) = 0;
  // Draws the caret with exclusive-or: two vertical lines at x and x + 1
  // from y for height pixels, so a second draw erases it.
  virtual void DrawCaret(INT x, INT y, INT height) = 0;

  // --- Status and commands ------------------------------------------------------
  // The status bar's line and column (from 1) and mode; ignored without a
  // status bar.
  virtual void ShowCursorPosition(DWORD line, DWORD column) = 0;
  virtual void ShowMode(DWORD mode) = 0;
  // The document's saved flag.
  virtual void SetSaved(bool saved) = 0;
  // Enables or disables a command; a place that does not exist ignores it.
  virtual void EnableCommand(TCommandPlace place, DWORD id, bool enable) = 0;
  // An information message box with the view's caption as its title.
  virtual void MessageBoxInfo(const char* text) = 0;
};

}  // namespace dv_note
