// The formula engine of one table, sw_expr::CTableExprEngine: it parses
// formula texts into typed trees (resolving named values, layers, cells,
// both function tables and the table's procedures), writes trees back as
// text, keeps the named values of its stack frames, reads cells as formula
// operands, evaluates trees under floating-point protection, computes array
// formulas and keeps the expression list of every formula cell in
// recalculation order.
//
// Ownership: the engine owns its frames' named values, the macro tree, the
// value list, the expression list and every node and list element, which
// come from its private pool; the cell storage, the layer list, the
// compiler and the notification view are the table view's. Cells refer to
// their formula's element by a 32-bit handle (the item's exprRef) that the
// engine maps back; 0 is none. Threads: the owning view's; no locks.
// Errors: the parser fails with a Czech message in the caller's buffer;
// evaluation reports error codes (ErrorText) and never shows a message; a
// floating-point fault ends the evaluation with an error value.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dv_grid/datatable.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/layers.h"
#include "dv_grid/sw_comp.h"
#include "dv_grid/sw_expr.h"
#include "dv_grid/undo.h"
#include "views/vcont.h"
#include "views/view.h"

namespace sw_dlg {
class CLogicalValue;
}

namespace sw_expr {

// A bounded text of at most 255 characters.
struct TStr255 {
  char s[256] = {};
};

// Evaluation error codes.
enum : std::uint8_t {
  ecNone = 0,
  ecNA = 3,
  ecValue = 4,
  ecRef = 5,
  ecDiv = 6,
  ecNum = 7,
  ecAddr = 8,
  ecIndex = 9,
  ecExpr = 15,
  ecType = 255,
};

// Option bits.
inline constexpr std::uint32_t kOptProcedureMode = 0x1;

// The event an array formula sends its view when it writes or clears cells.
inline constexpr std::uint32_t kEventMatrixCleared = 2800;

inline constexpr std::int32_t kMatrixLimit = 8192;  // elements of a matrix made from an area
inline constexpr std::int32_t kMacroDepth = 32;      // macros naming macros

// The text of an error code ("#DIV" ...).
const char* ErrorText(std::uint32_t code);

// Numeric codes 3 to 9 and 14 (i8, known only here).
inline constexpr std::uint32_t vtShortInt = 14;
// Converts a numeric value in place to the target type; 0 with "Konflikt
// typů" in the buffer when either type is not numeric.
std::uint8_t ConvertNumericValue(std::uint32_t msgHigh, char* msg, std::uint32_t target, TValue& value);

struct TEvalContext;
struct TParseContext;

// The name of a function code of the first table (function-call nodes,
// the index of code 7) or of the second (node codes 9 to 89); shared codes
// by one of their names; null for a code without a name.
const char* FunctionName(std::int32_t code, bool firstTable);

class CTableExprEngine {
 public:
  CTableExprEngine();
  virtual ~CTableExprEngine();
  CTableExprEngine(const CTableExprEngine&) = delete;
  CTableExprEngine& operator=(const CTableExprEngine&) = delete;

  void Init(sw_dta::CDataTable* table, sw_dta::CLayerList* layerList, sw_comp::CCompiler* host,
            view::CEventHandler* notify);

  // --- The 39 virtual operations, in slot order --------------------------------------------------
  virtual std::int32_t IdentifyOperator(std::uint32_t& type, std::uint32_t tokenKind);
  virtual bool TestOperatorType(std::uint32_t kind, TExprTreeRecord* a, TExprTreeRecord* b);
  virtual std::int32_t IdentifyValue(std::int32_t layer, std::uint32_t& type, std::uint32_t length, const char* name,
                                     bool checkOnly);
  virtual std::int32_t IdentifyFunction(std::uint32_t& result, std::int32_t& count, std::uint32_t* types,
                                        std::uint32_t length, const char* name);
  virtual std::int32_t IdentifyParameters(std::uint32_t high, const char* name, std::uint32_t length);
  virtual std::int32_t IdentifyCall(std::uint32_t& result, std::uint32_t& second, std::uint32_t high,
                                    const char* name);
  virtual std::int32_t IdentifyCallFull(std::uint32_t& result, std::uint32_t& second, std::uint32_t high,
                                        const char* name);
  virtual double EvalRealOperator(std::uint32_t kind, TExprTreeRecord* a, TExprTreeRecord* b, bool& ok);
  virtual TValue EvalPMatrixOperator(std::uint32_t kind, TExprTreeRecord* a, TExprTreeRecord* b, bool& ok);
  virtual bool EvalBoolOperator(std::uint32_t kind, TExprTreeRecord* a, TExprTreeRecord* b, bool& ok);
  virtual TStr255 EvalStrOperator(std::uint32_t kind, TExprTreeRecord* a, TExprTreeRecord* b, bool& ok);
  virtual double EvalRealValue(std::int32_t index);
  virtual TValue EvalPMatrixValue(std::int32_t index);
  virtual bool EvalBoolValue(std::int32_t index);
  virtual TStr255 EvalStrValue(std::int32_t index);
  virtual double EvalRealFunction(std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& ok);
  virtual bool EvalBoolFunction(std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& ok);
  virtual void EvalStrFunction(TStr255& result, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                               bool& ok);
  virtual void EvalUndefFunction(TValue& result, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                                 bool& ok);
  virtual void AddConstComment(std::uint32_t atom, std::uint32_t high, const char* text);
  virtual bool RemoveConst(std::uint32_t atom);
  virtual bool IsVar(std::uint32_t atom);
  virtual std::int32_t AddVar(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name,
                              const TValue& value, std::uint8_t withoutInitial);
  virtual void AddVarComment(std::uint32_t atom, std::uint32_t high, const char* text);
  virtual bool RemoveVar(std::uint32_t atom);
  virtual bool SetVar(std::uint32_t atom, const TValue& value);
  virtual void GetVar(std::uint32_t atom, TValue& out);
  virtual bool IsArray(std::uint32_t atom);
  virtual std::int32_t AddArray(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name,
                                std::uint32_t elemType, std::int32_t low, std::int32_t highIndex,
                                const TValue& initial, std::uint8_t withoutInitial);
  virtual void AddArrayComment(std::uint32_t atom, std::uint32_t high, const char* text);
  virtual bool RemoveArray(std::uint32_t atom);
  virtual bool SetArrayElement(std::uint32_t atom, std::int32_t index, const TValue& value);
  virtual void GetArrayElement(std::uint32_t atom, std::int32_t index, TValue& out);
  virtual void Done();
  virtual void Clear();
  virtual void DisposeAllData();
  virtual bool GetHandleParams(std::uint32_t atom, std::uint32_t& kind, std::uint32_t& type, std::int32_t& low,
                               std::int32_t& highIndex);
  virtual std::int32_t GetHandleOfName(std::uint32_t high, const char* name);
  virtual void GetNameOfHandle(std::uint32_t atom, std::uint32_t high, char* buffer);

  // --- Parser (expr_parser.cpp) ------------------------------------------------------------------
  // Parses the reader's text; null with the message in the buffer.
  TExprTreeRecord* AddExpression(std::int32_t layer, std::uint32_t msgHigh, char* msg);
  // SetFormulaText and AddExpression over a text.
  TExprTreeRecord* ParseFormula(const char* text, std::int32_t layer, std::uint32_t msgHigh, char* msg);
  bool TestReal(TExprTreeRecord* n, std::uint32_t msgHigh, char* msg);
  bool TestBool(TExprTreeRecord* n, std::uint32_t msgHigh, char* msg);
  bool TestString(TExprTreeRecord* n, std::uint32_t msgHigh, char* msg);
  bool TestUndef(TExprTreeRecord* n);
  bool TestPMatrix(TExprTreeRecord* n);
  std::uint32_t GetExpressionKind(TExprTreeRecord* n);
  void DisposeExpression(TExprTreeRecord*& n);
  void DisposeExpressions();
  bool IdentifyLayer(std::int32_t& layer, bool& flag, std::uint32_t length, const char* name);
  void ParametersToWildDecoration(TParameter* args, std::int32_t count, std::uint32_t high, char* buffer);
  bool SetCallType(TExprTreeRecord* tree, std::uint32_t expected);

  // --- Regeneration (expr_text.cpp) --------------------------------------------------------------
  TStr255 GetExprString(std::int32_t layer, std::int32_t row, std::int32_t col, TExprTreeRecord* tree);

  // --- Named values (expr_names.cpp) -------------------------------------------------------------
  bool CheckIdConflict(std::uint32_t high, const char* name);
  std::int32_t GetNameHandle(std::uint32_t high, const char* name);
  std::int32_t AddConst(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name, const TValue& value);
  void GetConst(std::uint32_t atom, TValue& out);
  bool IsConst(std::uint32_t atom);
  std::int32_t AddMacro(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name, const TValue& value);
  void GetMacro(std::uint32_t atom, TValue& out);
  bool IsMacro(std::uint32_t atom, TExprTreeRecord* node);
  static void EncodeValue(TValue& v);
  static TValue DecodeValue(const TValue& v, std::uint32_t target);
  void PushStackFrame(CStackFrame* frame, bool initialise);
  void PopStackFrame();
  CStackFrame* Innermost() const { return static_cast<CStackFrame*>(frames.first); }

  // --- Operands (expr_operands.cpp) --------------------------------------------------------------
  std::int32_t GetActualLayer();
  void SetError(std::uint8_t code, std::uint32_t position);
  bool GetElem(std::int32_t index);
  TValue ReadValue(std::int32_t layer, std::int32_t row, std::int32_t col);
  void GetAddr(TExprTreeRecord* node, std::int32_t& layer, std::int32_t& row, std::int32_t& col, bool& ok);
  bool GetTableArea(TExprTreeRecord* area, std::int32_t& l1, std::int32_t& r1, std::int32_t& c1, std::int32_t& l2,
                    std::int32_t& r2, std::int32_t& c2);
  TStr255 GetString(TExprTreeRecord* n);
  double GetNumber(TExprTreeRecord* n);
  bool GetBool(TExprTreeRecord* n);

  // --- Evaluation (expr_eval.cpp) ----------------------------------------------------------------
  void EvaluateAnyExpression(TExprTreeRecord* tree, TValue* result, std::uint32_t msgHigh, char* msg);
  void EvaluateExpression(TExprTreeRecord* tree, std::uint32_t type, TValue* result, std::uint32_t msgHigh,
                          char* msg);

  // --- Array formulas (expr_matrix.cpp) ----------------------------------------------------------
  static TMatrix* AllocPMatrix(std::int32_t rows, std::int32_t cols);
  static void DonePMatrix(TMatrix*& m);
  static TMatrixElem GetPMatrixElem(const TMatrix* m, std::int32_t row, std::int32_t col);
  static void SetPMatrixElem(TMatrix* m, std::int32_t row, std::int32_t col, const TMatrixElem& e);
  // The extent a matrix of rows x cols is cut to when it exceeds 8192
  // elements: equal counts 90 x 90; one column (or a smaller column count)
  // 8192 / columns rows; otherwise 8192 / rows columns (256 for one row).
  static void CutPMatrixSize(std::int32_t& rows, std::int32_t& cols);
  void ReadPMatrix(TMatrix* m, std::int32_t layer, std::int32_t row, std::int32_t col);
  void WritePMatrix(TMatrix* m, std::int32_t layer, std::int32_t row, std::int32_t col);
  void ClearPMatrix(CExprListElem2* e);
  bool InPMatrix(std::int32_t layer, std::int32_t row, std::int32_t col);
  bool RowInPMatrix(std::int32_t layer, std::int32_t row);
  bool ColInPMatrix(std::int32_t layer, std::int32_t col);
  bool AreaInPMatrix(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
  bool AndPMatrix(CExprListElem2* e);
  void ClearElem(std::int32_t layer, std::int32_t row, std::int32_t col);
  void ClearArea(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);

  // --- Expression list (expr_list.cpp) -----------------------------------------------------------
  CExprListElem2* AddExpressionElem(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint32_t formulaHigh,
                                    const char* formula, std::uint32_t msgHigh, char* msg, std::uint32_t mode);
  std::uint8_t AddExprList(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint32_t formulaHigh,
                           const char* formula, std::uint32_t msgHigh, char* msg);
  void DisposeExprList();
  void ClearExpressionElem();
  void MakeExprList();
  void SortExprList();
  void EvaluateAll();
  void EvaluateExpressionElem(CExprListElem2* e);
  std::uint8_t IsUsedElem(TExprTreeRecord* tree, std::int32_t layer, std::int32_t row, std::int32_t col);
  std::uint32_t GetError(const CExprListElem2* e, std::uint32_t high, char* text);
  void GetFormula(CExprListElem2* e, std::uint32_t high, char* text);
  void SetItemType(CExprListElem2* e, TValue& value, gr_dta::TItem& item);
  // The element a cell's exprRef names, or null.
  CExprListElem2* ElemOfRef(std::uint32_t ref) const;
  // Parses the formula (high index, text) into the element for its cell:
  // macros expanded, "==" marking an array formula; tree, kind and error.
  void CompileElem(CExprListElem2& e, const char* formula, std::uint32_t high, std::uint32_t msgHigh, char* msg);

  // --- Formula maintenance (expr_maintain.cpp) ---------------------------------------------------
  // Texts are bounded buffers (highest index, characters) changed in place.
  // A formula that no longer parses after an edit keeps its element with
  // kind 2 and error 15; one whose rewritten text would pass 255
  // characters keeps its old text and gets the same.
  std::uint8_t ChangeExprString(std::int32_t rowStep, std::int32_t colStep, std::uint32_t high, char* text);
  void ChangeExpressionElem(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t rowStep,
                            std::int32_t colStep, CExprListElem2* e);
  void ChangeExpression(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t rowStep,
                        std::int32_t colStep);
  // direction 0: rows of the columns low .. high; 1: columns of those rows.
  void ChangeExpressionXArea(std::int32_t layer, std::int32_t first, std::int32_t low, std::int32_t high,
                             std::int32_t step, std::uint8_t direction);
  void InsertRows(std::int32_t layer, std::int32_t first, std::int32_t count);
  void DeleteRows(std::int32_t layer, std::int32_t first, std::int32_t last);
  void InsertCols(std::int32_t layer, std::int32_t first, std::int32_t count);
  void DeleteCols(std::int32_t layer, std::int32_t first, std::int32_t last);
  void InsertXArea(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols,
                   std::uint8_t direction);
  void DeleteVArea(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols);
  void DeleteHArea(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols);
  void InsertLayer(std::int32_t layer);
  void DeleteLayer(std::int32_t layer);
  void MoveLayer(std::int32_t a, std::int32_t b);
  // Renames layer-qualified references (a name followed by ".") only.
  void RenameLayer(std::uint32_t oldHigh, const char* oldName, std::uint32_t newHigh, const char* newName);
  // Every macro name of the text replaced by its text for the cell, from the
  // editor's list box when one is given, else from the macro tree. FALSE
  // (the text unchanged) when a macro reaches itself or the nesting passes
  // kMacroDepth.
  bool ExpandMacro(std::int32_t layer, std::int32_t row, std::int32_t col, vcont::CListBox* box, std::uint32_t high,
                   char* text);
  void ConvertMacroToRel(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint32_t high, char* text);
  void ConvertMacroToAbs(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint32_t high, char* text);
  std::uint8_t RecurenceMacro(std::uint32_t nameHigh, const char* name, std::uint32_t high, const char* text);
  std::uint8_t TestMacro(std::int32_t layer, std::int32_t row, std::int32_t col, vcont::CListBox* box,
                         std::uint32_t high, const char* text, std::uint32_t& code);
  void CopyElements(std::uint32_t high, const char* text, CTableExprEngine& source);

  // --- The table file's chunk "t011" (expr_chunk.cpp) --------------------------------------------
  // The constants ("t012", when there are any), the macros ("t015", when
  // there are any) and the formulas ("t016") in a recalculation order.
  // SaveDoc gives 0 at the first stream error. OpenDoc reads after the
  // identifier; 0 for a payload without "t016" or one that ends short.
  // Counts and lines are bounded by their chunk's end; a named-value chunk
  // whose 2-byte short fields do not end at its end is read with 4-byte
  // ones, one that fits neither is skipped; formulas off the sheet are
  // dropped. The formulas come without trees: MakeExprList follows.
  std::uint32_t DocSize();
  std::uint32_t TreeSize(vtree::CAVLTree& tree, std::uint32_t& count);
  std::uint8_t SaveDoc(vstream::CStream& s);
  std::uint8_t OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version);
  // DisposeAllData and a new value list; the elements stay without trees.
  void ClearExpression();
  // The source's constants, macros and formulas (without trees).
  void CopyData(CTableExprEngine& source);

  // --- Snapshots for the cell undo (expr_engine.cpp) ---------------------------------------------
  // The formulas of the rectangle in blocks of 1000 records from the undo
  // budget (null when there are none); 0, nothing kept, when the budget
  // refuses a block.
  std::uint8_t Undo(gr_dta::CHeap& heap, std::int32_t layer, std::int32_t firstRow, std::int32_t firstCol,
                    std::int32_t lastRow, std::int32_t lastCol, sw_dta::TExprList*& snapshot);
  // Enters every formula of the snapshot again (AddExprList).
  void Redo(const sw_dta::TExprList* snapshot);

  // --- Pool (expr_engine.cpp) --------------------------------------------------------------------
  void MemInit();
  void MemDone();
  void* MemAlloc(std::size_t size);
  void MemFree(void*& p);
  bool IsPoolBlock(const void* p) const { return pool_.count(const_cast<void*>(p)) != 0; }
  std::size_t PoolBlocks() const { return pool_.size(); }
  TExprTreeRecord* TreeAlloc();
  CExprListElem2* NewElem();
  void FreeElem(CExprListElem2*& e);
  // Frees every element of an expression list (FreeElem) and resets the
  // list; the element being evaluated is forgotten when it was among them.
  void MemDisposeList(vlist::CList& list);

  // Members.
  std::uint32_t options = 0;
  std::uint8_t orderValid = 1;
  CTextTapeReader reader;
  std::uint8_t evalError = 0;
  view::CEventHandler* notifyView = nullptr;
  sw_comp::CCompiler* host = nullptr;
  vtree::CAVLTree macros;
  sw_dta::CDataTable* table = nullptr;
  CValueList values;
  vlist::CList exprList;
  // The table's words for TRUE and FALSE, set by its owner after Init; a
  // logical value turned into text without them takes the first built-in
  // pair. Not owned.
  sw_dlg::CLogicalValue* logicalValues = nullptr;
  CExprListElem2* current = nullptr;  // the formula being evaluated
  std::int32_t refLayer = 1;
  std::uint8_t refLayerAbsolute = 0;
  std::uint8_t arrayFlag = 0;
  sw_dta::CLayerList* layerList = nullptr;
  std::uint32_t sharedCounter = 0;
  CStackFrame ownFrame;
  vlist::CList frames;

 private:
  friend struct TParseContext;
  friend struct TEvalContext;
  // Evaluation by type (expr_eval.cpp).
  double EvalReal(TEvalContext& c, TExprTreeRecord* n);
  bool EvalBool(TEvalContext& c, TExprTreeRecord* n);
  TStr255 EvalStr(TEvalContext& c, TExprTreeRecord* n);
  TValue EvalAny(TEvalContext& c, TExprTreeRecord* n);
  TValue EvalMatrix(TEvalContext& c, TExprTreeRecord* n);
  bool CallProcedure(TEvalContext& c, TExprTreeRecord* n, TValue& out);
  // A function code that no family computes: not ok, and the formula's
  // error (#VALUE) unless it already has one.
  void Unanswered(bool& ok);
  // The value of the cell a CELL node names; FALSE (error 8) when it names none.
  bool CellCallValue(TExprTreeRecord* n, TValue& v);
  // Finds a named value by atom, innermost frame first.
  CConstTreeElem* FindConst(std::uint32_t atom, CStackFrame** frame = nullptr);
  CVarTreeElem* FindVar(std::uint32_t atom, CStackFrame** frame = nullptr);
  CArrayTreeElem* FindArray(std::uint32_t atom, CStackFrame** frame = nullptr);
  void DefineBuiltIns();
  // AddExprList with the list mode of AddExpressionElem.
  std::uint8_t EnterFormula(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint32_t formulaHigh,
                            const char* formula, std::uint32_t msgHigh, char* msg, std::uint32_t mode);

  std::unordered_set<void*> pool_;
  bool poolActive_ = false;
  std::unordered_map<std::uint32_t, CExprListElem2*> handles_;
  std::uint32_t nextHandle_ = 1;
  std::int32_t evalDepth_ = 0;
};

}  // namespace sw_expr
