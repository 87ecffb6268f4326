// The expression editor "Editor výrazů": a modal window with the
// expression's edit line, buttons that add the browser's entry and clear
// the line, fifteen quick buttons of operator texts, a numeric keypad, and
// the element browser (qk_iex/element_sheet.h) from which functions,
// operators, data elements, sections and attributes are inserted at the
// caret. The editor does not check the expression: OK gives back the text
// as typed, also an empty one.
//
// The window keeps its size, the shown table and the selected row in the
// development environment's settings section "expression editor" (keys
// "rect", "table", "row") and the browser's own settings under that
// section's registry key; both are read when it is built and written when
// it ends, on OK and on Cancel alike.
//
// Ownership: DoExpressionEditor makes, runs and ends the window; the
// compiler, the stack frame and the caller's string stay the caller's (the
// string is replaced on OK). The keypad lives for one opening. Threads:
// the GUI thread. Errors: none; settings that cannot be read leave the
// defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qk/types.h"
#include "qk_iex/element_sheet.h"
#include "qk_tool/ide_settings.h"
#include "utilkit/dstring.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}

namespace qk_iex {

// The window: its default (and minimum) size, options and title.
inline constexpr std::int32_t kEditorWidth = 490;
inline constexpr std::int32_t kEditorHeight = 300;
inline constexpr std::uint32_t kEditorOptions = 2831;
extern const char* const _ExpressionEditor;  // "Editor výrazů"
extern const char* const _Expression;        // "Výraz"
// The settings section and its keys.
extern const char* const kSettingsSection;  // "expression editor"
extern const char* const kRectKey;
extern const char* const kTableKey;
extern const char* const kRowKey;
// Commands of the window.
enum : DWORD {
  cmClearExpression = 1002,
  cmAddEntry = cmInsertEntry,
  cmAddSectionName = cmInsertSectionName,
  cmOpenKeypad = 1005,
  cmFirstDigit = 1030,
  cmLastDigit = 1039,
  cmDecimalPoint = 1040,
  cmTrue = 1041,
  cmFalse = 1042,
};
// The keypad's close key (Escape) and its size in keys.
inline constexpr std::uint32_t kKeypadCloseKey = 6939;
inline constexpr std::int32_t kKeypadColumns = 3;
inline constexpr std::int32_t kKeypadRows = 5;
inline constexpr std::int32_t kKeySize = 24;

// The height of a one-line edit box in the framework's default font; the
// editors' edit lines take it.
std::int32_t EditLineHeight();

class CExpressionEditorWindow;

class CNumericKeypad : public view::CDBNodeView {
 public:
  ~CNumericKeypad() override;
  // At (x, y) of the window, its keys laid out row by row; their commands
  // go to the window.
  void Init(std::int32_t x, std::int32_t y, CExpressionEditorWindow* window);
  // Holds the mouse and runs until a click outside, a right button or
  // Escape closes it (5).
  std::uint32_t Exec() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  std::vector<vtool::CToolButton*> Keys;

 private:
  CExpressionEditorWindow* window_ = nullptr;
  std::int32_t key_ = kKeySize;
  std::int32_t nextX_ = 0, nextY_ = 0;
  bool running_ = false;
};

class CExpressionEditorWindow : public vwin::CWindow {
 public:
  ~CExpressionEditorWindow() override;
  // Builds the window over the rectangle's position for the compiler and
  // frame; the line shows the caller's text.
  void Init(const vcom::CRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
            vdstr::TDStringA** expression);
  // Writes the settings, then the window's Done.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK (4) or Cancel (5); on OK the line's text goes into the
  // caller's string.
  std::uint32_t Exec() override;
  void NewRect(const vcore::TRect& rect) override;
  // Inserts a text at the line's caret and updates the clear button.
  void InsertText(const std::string& text);
  // Opens the keypad below its button.
  void OpenKeypad();
  // Enables the clear button exactly when the trimmed text is not empty.
  void UpdateClearButton();

  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  vdstr::TDStringA** Expression = nullptr;
  qk_tool::CIDERegistryScanner Settings;
  vcont::CEditBox* Edit = nullptr;
  vtool::CToolButton* AddButton = nullptr;
  vtool::CToolButton* ClearButton = nullptr;
  CExpressionElementSheet* Sheet = nullptr;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;
  std::int32_t KeypadX = 0, KeypadY = 0;
  // The keypad while it is open (null otherwise).
  CNumericKeypad* Keypad = nullptr;
  // The quick buttons in their row, and the keypad's button after them.
  const std::vector<vtool::CToolButton*>& QuickButtons() const { return quick_; }
  vtool::CToolButton* KeypadButton() const { return keypadButton_; }

 private:
  template <class T>
  T* Own(T* view);
  void Layout();
  void ReadSheetSettings();
  std::string SheetRegistryKey() const;
  std::vector<std::unique_ptr<view::CView>> own_;
  vdata::CDataContainer* container_ = nullptr;
  vcore::TRect sheetRect_{};
  std::vector<vtool::CToolButton*> quick_;
  vtool::CToolButton* keypadButton_ = nullptr;
  vcont::CStaticText* label_ = nullptr;
  bool settingsOpen_ = false;
};

// Runs the editor for the compiler and frame (null: none), pushing the
// frame on the compiler while the window is open when the compiler does
// not hold it already. True when the user confirmed with OK; the string
// then holds the new text.
bool DoExpressionEditor(const vcom::CRect& rect, view::CNodeView* owner, qk_comp::CCompiler* compiler,
                        qk_expr::CStackFrame* stackFrame, vdstr::TDStringA** expression);

// The module's run-once initialiser: the modules the editor uses, in order.
void Init_();

}  // namespace qk_iex

namespace qk_iex_ {
// Counts its calls (the module has nothing else to start).
void Init_();
int InitCalls();
}  // namespace qk_iex_
