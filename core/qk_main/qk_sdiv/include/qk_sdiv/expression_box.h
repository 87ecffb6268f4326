// The expression box of the property editors: an edit line for a value
// that is an expression of the application language, with a button that
// opens the expression editor (qk_iex/editor.h) and, optionally, a button
// that sets "default". The box checks its expression through the
// compiler in the context of an instrument. DoExpressionEditor is this
// module's door to the expression editor.
//
// The edit line holds the whole text it is given: a longer expression that
// a cell or an attribute already holds is never cut.
//
// Ownership: the box owns its edit line and buttons; the compiler and the
// stack frame stay their creator's. Threads: the GUI thread. Errors:
// CheckExpression answers false with the message in the caller's buffer
// and the caret at the error's position.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vviewctl.h"
#include "views/vview.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_sdiv {

using qk::DWORD;
using vcore::TRect;

class CPropertyButton;

// The box's commands: the default button, the expression editor's button.
inline constexpr DWORD cmDefaultValue = 1013;
inline constexpr DWORD cmExpressionEditor = 1006;
// The width of the buttons beside the line.
inline constexpr std::int32_t kBoxButtonWidth = 26;
// Ctrl+Enter opens the editor as the button does.
inline constexpr std::uint32_t kOpenEditorKey = 0x20D0A;
// The edit line's height when none was set: the framework's default.
inline constexpr std::int32_t kDefaultEditHeight = -1;

class CExpressionBox : public vcont::CNodeViewControl {
 public:
  ~CExpressionBox() override;
  // The line at (0, 0) over the box's width less the buttons, with the
  // text; then the default button (withDefault) and the editor's button.
  void Init(const TRect& rect, DWORD textHigh, const char* text, qk_comp::CCompiler* compiler,
            qk_expr::CStackFrame* stackFrame, bool withDefault);
  // The line's height (kDefaultEditHeight: the framework's; 0: the box's
  // own, which a cell that places the box gives it), applied at once.
  void SetHeight(std::int32_t height);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  // The text trimmed into the line; the line's text trimmed (empty without
  // a line), cut at the caller's capacity.
  virtual void SetExpression(DWORD textHigh, const char* text);
  virtual void GetExpression(DWORD textHigh, char* text);
  // The same with a dynamic string (without a line the string is freed).
  virtual void SetExpression2(const vdstr::TDStringA* text);
  virtual void GetExpression2(vdstr::TDStringA*& text);
  // Checks the trimmed text as an expression of the type (13: any, the
  // type found is then returned) for the instrument.
  virtual bool CheckExpression(qk_vinst::CInstrument* instrument, DWORD& type, DWORD errHigh, char* err);
  // The line's text trimmed.
  std::string Text() const;

  vcont::CEditBox* Edit = nullptr;
  CPropertyButton* DefaultButton = nullptr;
  CPropertyButton* EditorButton = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  std::int32_t EditHeight = kDefaultEditHeight;

 private:
  void Layout();
  void OpenEditor();
};

// Runs the expression editor (qk_iex::DoExpressionEditor) with the same
// arguments; true when the user confirmed, the string then holding the text.
bool DoExpressionEditor(const vcom::CRect& rect, view::CNodeView* view, qk_comp::CCompiler* compiler,
                        qk_expr::CStackFrame* stackFrame, vdstr::TDStringA** expression);

// Trims blanks and tabs off both ends (the editors' one trimming).
std::string TrimText(const std::string& text);

}  // namespace qk_sdiv
