// The procedure parameter editor: the modal window "Nová procedura" that
// asks for a new procedure's name, result type and parameters
// (DoProcParamEditor runs it), and its parameter grid, CParameterSheet,
// which the procedure browser also uses in call mode to show a chosen
// procedure's parameters with an argument expression for each.
//
// A parameter's type word: bits 0 to 15 the value type code, 0x10000 by
// reference ("var"), 0x20000 an array ("array of" and the element type).
// The type table below lists the twenty types the grid and the result list
// offer, in their order.
//
// Ownership: the sheet owns its CEditorParamListElem elements (made with
// utilkit::StorageNew, each freed with its value); the lists handed to
// SetParameters and GetParameters are the caller's (GetParameters fills
// the caller's list with elements made by utilkit::StorageNew, released by
// the list's DisposeList). The window keeps the caller's buffers and list
// for one run. Threads: the GUI thread. Errors: every check of the window
// and of a cell ends with a message box and leaves the window or the cell
// as it was; the caller only learns whether the user confirmed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk/types.h"
#include "qk_proc/parameters.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}

namespace qk_iprc {

using qk::DWORD;

// --- Parameter types ------------------------------------------------------------------------------
inline constexpr DWORD kParamByReference = qk_proc::kParamByReference;
inline constexpr DWORD kParamArray = qk_proc::kParamArray;
inline constexpr DWORD kParamValueTypeMask = 0xFFFF;
// The type of a new element (any) and of the first appended parameter
// (boolean).
inline constexpr DWORD kNewParameterType = qk_proc::kResultAny;
inline constexpr DWORD kFirstAppendedType = 2;
// No result.
inline constexpr DWORD kNoResultType = qk_proc::kResultNone;

struct TParameterType {
  const char* Name;
  DWORD TypeWord;
};
// The scalar rows (1 to 10: the result list's types) and all rows.
inline constexpr DWORD kScalarTypeCount = 10;
inline constexpr DWORD kParameterTypeCount = 2 * kScalarTypeCount;
// Row n of the table is ParameterTypes[n - 1].
extern const TParameterType ParameterTypes[kParameterTypeCount];

// The characters a procedure or parameter name may not hold.
extern const char* const kNameRefusedChars;

// The parameters and result type a decoration written by
// qk_proc::ParametersToDecoration stands for: "Parameter1", "Parameter2" ...
// typed by their letters ("[" an array, "&" skipped, a letter the writer
// does not write type 13), the result by the letter after the second "#"
// (none without one). False, with the list left empty, for any text the
// writer does not make. The elements are made with utilkit::StorageNew.
bool ParametersFromDecoration(const std::string& decoration, vlist::CList& parameters, DWORD& resultType);

// --- The grid -------------------------------------------------------------------------------------

// One parameter of the grid with its argument text (null: none).
class CEditorParamListElem : public qk_proc::CParameterListElem {
 public:
  // Frees the value; an element that leaves the sheet's list is freed
  // with its value.
  virtual void FreeValue();
  vdstr::TDStringA* Value = nullptr;
};

// The grid's table and its columns.
inline constexpr DWORD kParameterTable = 1;
enum : DWORD { pcVar = 1, pcName = 2, pcType = 3, pcValue = 4 };
// Sheet options 12 (column header, row numbers) and table options 110
// (column titles, cell and row selection, the appending row, fitted to the
// width); the appending row follows the sheet's editable flag.
inline constexpr DWORD kParameterSheetOptions = dv_leaf::soColumnHeader | dv_leaf::soRowNumbers;
inline constexpr DWORD kParameterTableFlags = dv_leaf::tfColumnTitles | dv_leaf::tfCellSelect |
                                              dv_leaf::tfRowSelect | dv_leaf::tfAppendRow | dv_leaf::tfFitToWidth;
// Widths and character counts of the columns.
inline constexpr std::int32_t kVarColumnWidth = 20;
inline constexpr std::int32_t kNameColumnWidth = 200;
inline constexpr DWORD kNameColumnChars = 64;
inline constexpr DWORD kTypeColumnChars = 10;
inline constexpr DWORD kValueColumnChars = 255;
// The texts the editors start with and the arguments text.
inline constexpr DWORD kCellTextHigh = 2047;
inline constexpr DWORD kHeaderHigh = 2047;

class CParameterSheet : public dv_leaf::CSheetDataView {
 public:
  ~CParameterSheet() override;
  // The sheet (options 12) with the table shown; compiler and frame edit
  // the arguments of call mode (both null in definition mode).
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
            bool callMode);
  void Done() override;
  // Copies type and name of every element of the list (values are not
  // copied); editable adds the appending row and lets rows be inserted
  // and deleted.
  void SetParameters(const vlist::CList& parameters, bool editable);
  // Closes the cell editor (keeping its edit), empties the list and
  // appends a plain qk_proc::CParameterListElem for every parameter.
  void GetParameters(vlist::CList& parameters);
  // Call mode: the parameters of a procedure header (a name and its
  // parameter list, as the browser lists it), read by the compiler;
  // nothing without a compiler or for an empty text; a header that cannot
  // be read shows no parameters.
  void SetProcedureHeader(DWORD high, const char* header);
  // "(" + the values separated by ", " + ")".
  void GetArgumentsText(DWORD high, char* text);
  std::string ArgumentsText() const;
  // The element at a 1-based row; false when there is none.
  bool GetParameter(DWORD row, CEditorParamListElem*& element);
  // Sets the argument text of the element at a 1-based row.
  bool SetValue(DWORD row, const std::string& value);
  DWORD ParameterCount() const { return Parameters.count; }

  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_InsertRowNumber(DWORD table, DWORD row) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;

  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  bool CallMode = false;
  bool Editable = false;
  vlist::CList Parameters;  // of CEditorParamListElem, owned

 private:
  void FreeParameters();
  // The text a cell shows.
  std::string CellText(const CEditorParamListElem& p, DWORD column) const;
  // The name check of a finished edit: false after its message.
  bool NameAccepted(DWORD row, const std::string& name);
};

// --- The window -----------------------------------------------------------------------------------

// The window's size (at least 400 × 200) and options.
inline constexpr std::int32_t kNewProcedureWidth = 500;
inline constexpr std::int32_t kNewProcedureHeight = 300;
inline constexpr std::int32_t kNewProcedureMinWidth = 400;
inline constexpr std::int32_t kNewProcedureMinHeight = 200;
inline constexpr std::uint32_t kNewProcedureOptions = 6919;
// The name read when confirming, and the name written back.
inline constexpr DWORD kConfirmNameHigh = 255;
inline constexpr DWORD kProcedureNameHigh = 63;
// The checked OK that ends the modal run.
inline constexpr std::uint32_t cmConfirmed = 604;

class CNewProcedureWindow : public vwin::CWindow {
 public:
  ~CNewProcedureWindow() override;
  // The window over the rectangle's position, filled from the arguments
  // (see DoProcParamEditor).
  void Init(const vcom::CRect& rect, bool userProcedure, DWORD nameHigh, char* name, DWORD decorationHigh,
            char* decoration, DWORD declarationHigh, char* declaration, vlist::CList* parameters,
            DWORD* resultType);
  void Done() override;
  // OK checks the name (command 4 becomes 604); the close box cancels.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until 604 or 5; 604 writes everything back, 5 (also for an empty
  // name) leaves the caller's data.
  std::uint32_t Exec() override;
  // The result list, its label and the buttons keep to the right edge.
  void NewRect(const vcore::TRect& rect) override;

  vcont::CEditBox* NameEdit = nullptr;
  vcont::CComboBox* ResultBox = nullptr;
  CParameterSheet* Sheet = nullptr;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;
  bool UserProcedure = false;

 private:
  template <class T>
  T* Own(T* view);
  bool CheckName();
  std::vector<view::CView*> own_;
  std::vector<std::pair<view::CView*, std::int32_t>> rightEdge_;
  vdata::CDataContainer* container_ = nullptr;
  DWORD nameHigh_ = 0, decorationHigh_ = 0, declarationHigh_ = 0;
  char* name_ = nullptr;
  char* decoration_ = nullptr;
  char* declaration_ = nullptr;
  vlist::CList* parameters_ = nullptr;
  DWORD* resultType_ = nullptr;
};

// Runs "Nová procedura" modally on the owner (rect: its position in the
// owner's coordinates) and gives true when the user confirmed: then the
// name, the parameter list (plain qk_proc::CParameterListElem elements),
// the result type, the decoration and the declaration text are written,
// each within the caller's capacity. A system procedure (userProcedure
// false) keeps its name and result. An empty parameter list with a
// decoration starts from the decoration's parameters.
bool DoProcParamEditor(const vcom::CRect& rect, view::CNodeView* owner, bool userProcedure, DWORD nameHigh,
                       char* name, DWORD decorationHigh, char* decoration, DWORD declarationHigh, char* declaration,
                       vlist::CList& parameters, DWORD* resultType);

}  // namespace qk_iprc
