// The expression box with a two-state button: an expression of the
// application language and, beside it, the toggle that the coordinate
// editor and the property sheet read as a coordinate's "relative" flag.
//
// Ownership: the box owns its toggle (and, through the expression box, its
// line and the editor's button); compiler and stack frame stay their
// creator's. Threads: the GUI thread. Errors: those of the expression box.
#pragma once

#include "qk/types.h"
#include "qk_sdiv/expression_box.h"

namespace vtool {
class CToolButton;
}

namespace vi_cnvsi {

using qk::DWORD;

// The toggle's command and its two pictures (released, pressed).
inline constexpr DWORD kCmdRelativeToggle = 1007;
inline constexpr DWORD kIconRelativeOff = 705;
inline constexpr DWORD kIconRelativeOn = 706;
// The toggle's width; the line leaves it and the editor's button room.
inline constexpr qk::INT kToggleWidth = 16;

class CExpressionToggleBox : public qk_sdiv::CExpressionBox {
 public:
  ~CExpressionToggleBox() override;
  // The text (at most 255 characters) in the line, the toggle pressed or
  // not, the compiler and stack frame the checks and the editor use.
  void Init(const vcore::TRect& rect, DWORD textLength, const char* text, bool pressed, qk_comp::CCompiler* compiler,
            qk_expr::CStackFrame* stackFrame);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;
  bool Pressed() const;

  vtool::CToolButton* Toggle = nullptr;

 private:
  void PlaceToggle();
  void ShowToggleIcon();
};

}  // namespace vi_cnvsi
