// The table's procedure language: the compiler that reads procedure and
// program texts through the formula engine's reader (tokens, types,
// declarations, expressions, data elements and calls), the procedures with
// their code and interpreter, the programs that load, compile, run and stop
// a whole text, and the host interface through which a run reaches cells and
// the host's own methods.
//
// Code. A procedure's code is one buffer of fixed-size instructions, counted
// in 32-bit words of the sizes below (a jump addresses a byte offset; the
// buffer holds at most 262,144 bytes). Each word is held at pointer width,
// so that the expression, element and text pointers of an instruction fit in
// its word. Code lives only in memory.
//
// Ownership: the compiler owns its procedures; a procedure owns its
// parameters, its code with every expression, call text and argument array
// the instructions hold, and its argument values; a program owns its main
// block and global frame and the text it loaded. The engine, the host and
// the debugger view are the caller's. CAbstractTableView owns its compiler
// and program.
//
// Threads: compiling and running happen on the owner's thread. The state
// words are atomic: another thread may ask a run to stop (CProgram::Stop, or
// bit 7 through ChangeState) and a debugger on another thread resumes a
// paused run by clearing bit 6 of the compiler's current procedure. Waits
// block on the state word (no polling). Errors: FALSE results with a Czech
// message (CP1250) in the caller's buffer, given as highest index and
// pointer; nothing shows a message.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "dv_grid/sw_expr.h"
#include "views/vdata.h"

namespace view {
class CNodeView;
}

namespace sw_expr {
class CTableExprEngine;
}

namespace sw_comp {

// Instruction codes and their sizes in bytes.
enum : std::uint32_t {
  icMark = 0,
  icJump = 1,
  icJumpIfTrue = 2,
  icJumpIfFalse = 3,
  icSetVar = 4,
  icSetArrayElem = 5,
  icSetCell = 6,
  icReserved7 = 7,
  icCall = 8,
  icReserved9 = 9,
  icReturn = 10,
  icEnd = 11,
};
inline constexpr std::uint32_t kInstructionSize[12] = {16, 8, 12, 12, 12, 16, 20, 40, 24, 8, 8, 4};
inline constexpr std::uint32_t kCodeLimit = 0x40000;  // bytes of code a procedure may hold

// State word bits.
enum : std::uint32_t {
  psCompiled = 0x02,
  psBound = 0x04,
  psRunning = 0x08,
  psSingleStep = 0x10,
  psBreakpoints = 0x20,
  psPaused = 0x40,
  psStopRequested = 0x80,
};
inline constexpr std::uint32_t kDebugFlags = psSingleStep | psBreakpoints;

// The event a run sends its debugger view at a pause: Kind, Code, and the
// source position in Y.
inline constexpr std::uint32_t kArrowEventKind = 4096;
inline constexpr std::uint32_t kArrowEventCode = 3401;

// Call kinds: the compiler's own procedure, the host's method.
enum : std::int32_t { ckNone = -1, ckProcedure = 0, ckHost = 1 };

// Type code of a parameter not yet typed.
inline constexpr std::uint32_t kUntyped = 13;

// The name of every procedure's first label, the end of its code.
inline constexpr const char* kEndLabel = "_otorhinolaringologie_";

inline constexpr std::uint32_t kSignatureSize = 64;  // a procedure's signature buffer
inline constexpr std::uint32_t kNameHigh = 63;       // names are cut to 63 characters
inline constexpr std::uint32_t kLabelHigh = 31;
inline constexpr std::uint32_t kCallTextSize = 256;
inline constexpr std::int32_t kArgumentValues = 16;  // a procedure's argument buffer at first
inline constexpr std::int32_t kArgumentStep = 8;     // growth of a call's argument array

// One word of code.
union TCodeWord {
  std::uint32_t u;
  std::int32_t i;
  void* p;
};

class CCompiler;
class CProcedure;
class CAbstractTableView;

// One parameter of a procedure header.
class CParameterListElem final : public vlist::CListElem {
 public:
  std::uint32_t type = kUntyped;
  std::int32_t handle = -1;  // the parameter's variable in the procedure's frame
  char name[64] = {};
  std::uint8_t byRef = 0;
  std::uint8_t moreInGroup = 0;
};

// A jump whose target is filled in later.
class CPatchElem final : public vlist::CListElem {
 public:
  std::int32_t offset = 0;
};

class CLabelElem final : public vlist::CListElem {
 public:
  char name[32] = {};
  std::int32_t address = -1;  // -1 while not placed
  vlist::CList pending;       // of CPatchElem
};

class CProcedureListElem final : public vlist::CListElem {
 public:
  CProcedure* procedure = nullptr;  // owned
  std::int32_t ordinal = -1;
  char signature[kSignatureSize] = {};
  std::uint8_t flag = 0;
};

// Frees every element of a list of one of the classes above (a label's
// pending jumps with it) and empties the list.
void DisposeParameters(vlist::CList& list);
void DisposePatches(vlist::CList& list);
void DisposeLabels(vlist::CList& list);

// Does the call signature accept the declared one (Name__lnn against
// Name__RRs, with an optional "__" and result letter)?
bool Match(std::uint32_t declHigh, const char* declared, std::uint32_t callHigh, const char* call);
// Name, "__" and one letter per argument kind from "??lbcCiIrRs*m?i"; FALSE
// for a kind of 0, 1 or 13 or above 14, or when it does not fit.
bool EncodeCallSignature(const char* name, const std::uint32_t* kinds, std::int32_t count, std::uint32_t high,
                         char* out);

// The compiler: one per host.
class CCompiler {
 public:
  CCompiler();
  virtual ~CCompiler();
  CCompiler(const CCompiler&) = delete;
  CCompiler& operator=(const CCompiler&) = delete;

  // Disposes and frees every procedure.
  virtual void Clear();
  // Runs the index-th procedure with the values as its arguments; reads
  // the parameters back into the values. A procedure that is running
  // already is not entered again (FALSE, no message).
  virtual bool Invoke(std::int32_t index, sw_expr::TValueArray values, sw_expr::TValue* result,
                      std::uint32_t flags, std::uint32_t msgHigh, char* msg);

  // --- Call targets (proc_host.cpp) --------------------------------------------------------------
  // By plain name (case counts), then the host's methods.
  virtual bool ExistMethod(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                           std::int32_t& kind, std::int32_t& index, std::uint32_t& third);
  // By call signature, then the host's GetIdOfName.
  virtual bool RemapMethod(std::uint32_t msgHigh, char* msg, std::uint32_t sigHigh, const char* signature,
                           std::int32_t& kind, std::int32_t& index, std::uint32_t& resultType);
  virtual bool GetNameOfId(std::int32_t id, std::uint32_t high, char* name);
  virtual void InitializeVarFlags(std::int32_t kind, std::int32_t index, sw_expr::TParameter* args,
                                  std::int32_t count);
  // Evaluates the arguments, performs the call and writes back by-reference ones.
  virtual bool EvalAndCall(std::int32_t kind, std::int32_t index, sw_expr::TValueArray values,
                           sw_expr::TParameter* args, std::int32_t count, sw_expr::TValue* result,
                           std::uint32_t flags, std::uint32_t msgHigh, char* msg);
  // Bits 4 and 5 of the running procedure's state, 0 when none runs.
  virtual std::uint32_t RunningFlags();
  // The debugger hooks: the arrow event to the debugger view; the host's breakpoint.
  bool SetArrow(std::uint32_t position);
  bool IsBreak(std::uint32_t position);
  // The procedure at a call index, or null.
  CProcedure* ProcedureAt(std::int32_t index);

  // --- Tokens, types and declarations (proc_tokens.cpp) -----------------------------------------
  // The next token; FALSE at the end of the text or on a lexical error.
  bool ReadToken(std::uint32_t& position, vtape::TToken& out, bool peek);
  bool ReadSomeToken(std::uint32_t msgHigh, char* msg, std::uint32_t kind);
  bool ReadSemicolon(std::uint32_t msgHigh, char* msg);
  bool ReadColonSemicolon(std::uint32_t msgHigh, char* msg);
  bool ReadEqu(std::uint32_t msgHigh, char* msg);
  bool ReadComma(std::uint32_t msgHigh, char* msg);
  bool ReadPoint(std::uint32_t msgHigh, char* msg);
  bool ReadIdentifier(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, char* name);
  bool ReadReal(std::uint32_t msgHigh, char* msg, double& out, std::int32_t& constant);
  bool ReadInteger(std::uint32_t msgHigh, char* msg, std::int32_t& out, std::int32_t& constant);
  bool ReadCardinal(std::uint32_t msgHigh, char* msg, std::uint32_t& out, std::int32_t& constant);
  bool ReadBoolean(std::uint32_t msgHigh, char* msg, std::uint8_t& out, std::int32_t& constant);
  bool ReadString(std::uint32_t msgHigh, char* msg, std::uint32_t textHigh, char* text, std::int32_t& constant);
  bool DecodeType(std::uint32_t msgHigh, char* msg, const vtape::TToken& t, std::uint32_t& type);
  // Reads the value token t as a value of value.type (set by the caller).
  bool GetTypeValue(std::uint32_t msgHigh, char* msg, const vtape::TToken& t, sw_expr::TValue& value,
                    std::int32_t& constant);
  bool ReadConst(std::uint32_t msgHigh, char* msg);
  bool ReadVar(std::uint32_t msgHigh, char* msg, std::uint8_t isStatic);
  bool RdLabelList(vlist::CList& labels, std::uint32_t msgHigh, char* msg);
  bool DisposeLabelList(vlist::CList& labels, std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh,
                        char* second);

  // --- Expressions and data elements (proc_tokens.cpp) ------------------------------------------
  bool ReadExpression(std::uint32_t msgHigh, char* msg, sw_expr::TExprTreeRecord*& out, std::uint32_t kind);
  bool ReadAnyExpression(std::uint32_t msgHigh, char* msg, sw_expr::TExprTreeRecord*& out, std::uint32_t& kind);
  bool EvaluateExpression(sw_expr::TExprTreeRecord* tree, std::uint32_t kind, sw_expr::TValue& out,
                          std::uint32_t msgHigh, char* msg);
  bool EvaluateAnyExpression(sw_expr::TExprTreeRecord* tree, sw_expr::TValue& out, std::uint32_t msgHigh,
                             char* msg);
  bool IsVariable(std::uint32_t nameHigh, const char* name, std::uint64_t& handle, std::uint32_t& type,
                  std::int32_t& low, std::int32_t& high);
  bool IsCell(std::uint32_t nameHigh, const char* name, std::int32_t& layer, std::int32_t& row, std::int32_t& col);
  bool ReadDataElement(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                       std::uint64_t& handle, sw_expr::TExprTreeRecord*& index, std::uint32_t& type,
                       std::uint32_t copyHigh, char* copy);
  bool ReadDataElementEquExpressionWOS(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                                       std::uint64_t& handle, sw_expr::TExprTreeRecord*& value,
                                       sw_expr::TExprTreeRecord*& index, std::uint32_t& type,
                                       std::uint32_t copyHigh, char* copy);
  bool ReadCellEquExpressionWOS(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                                sw_expr::TExprTreeRecord* ignored, std::int32_t& layer, std::int32_t& row,
                                std::int32_t& col);
  // The call after its first name: name keeps the object prefix (or is
  // emptied), the signature and the arguments (exactly count, null for none,
  // owned by the caller) come out.
  bool ReadMethodCall(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, char* name, std::uint32_t& word,
                      std::uint32_t sigHigh, char* signature, sw_expr::TParameter*& args, std::int32_t& count);
  // Frees an argument array and its expressions.
  void DisposeArguments(sw_expr::TParameter*& args, std::int32_t count);
  // The variable or array tree element of a handle, innermost frame first.
  sw_expr::CVarTreeElem* FindVarElem(std::uint32_t atom);
  sw_expr::CArrayTreeElem* FindArrayElem(std::uint32_t atom);

  vtape::TToken token;
  vlist::CList procedures;  // of CProcedureListElem, in call-index order
  sw_expr::CTableExprEngine* engine = nullptr;
  CAbstractTableView* host = nullptr;
  view::CNodeView* debugger = nullptr;
  std::atomic<CProcedure*> current{nullptr};

 private:
  // Reads a value token into the given type through GetTypeValue.
  bool ReadValueToken(std::uint32_t msgHigh, char* msg, std::uint32_t type, sw_expr::TValue& value,
                      std::int32_t& constant, const char* wrong);
  bool SectionEnds(bool& ends, std::uint32_t msgHigh, char* msg);
  // A declaration's name and "=" (ends: the section is over); its optional
  // comment and ";".
  bool ReadDeclarationStart(std::uint32_t msgHigh, char* msg, bool& ends, char (&name)[1024]);
  bool ReadDeclarationEnd(std::uint32_t msgHigh, char* msg, std::string& comment);
};

// A procedure: its parameters (the object is their list), code, labels,
// frame and run state.
class CProcedure : public vlist::CList {
 public:
  CProcedure();
  ~CProcedure() override;
  CProcedure(const CProcedure&) = delete;
  CProcedure& operator=(const CProcedure&) = delete;

  // --- Running (proc_interpreter.cpp) ------------------------------------------------------------
  void Init(CCompiler* owner);
  void Done();
  void InitData();
  bool Initialize(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  bool DoRun(sw_expr::TValue* result, std::uint32_t flags, std::uint32_t msgHigh, char* msg);
  void MkVarFlags(vlist::CList& parameters);
  void InitializeVarFlags(sw_expr::TParameter* args, std::int32_t count);
  void SetSourceText(const char* text, std::uint32_t length);
  // Every change of the state word: sets, then clears the given bits, and
  // wakes whoever waits on the word.
  void ChangeState(std::uint32_t set, std::uint32_t clear);
  std::uint32_t State() const { return state.load(std::memory_order_acquire); }
  // Blocks while any of the bits is set.
  void WaitWhile(std::uint32_t bits) const;

  // --- Compiling (proc_statements.cpp) -----------------------------------------------------------
  bool ReadProcedure(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second,
                     vlist::CList& parameters);
  bool ParameterListToStackFrame(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  bool RdProgram(std::uint32_t msgHigh, char* msg);
  bool RdBlock(std::uint32_t msgHigh, char* msg);
  bool RdStatement(std::uint32_t msgHigh, char* msg);
  // A fresh code buffer of the full capacity, every word an end instruction.
  void NewCode();
  // Places the end label, checks the labels and appends the end instruction.
  bool FinishCode(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  // Frees the code with everything its instructions own.
  void DisposeCode();

  std::uint32_t resultType = 0;
  vlist::CList* labels = nullptr;  // owned while compiling
  sw_expr::CStackFrame frame;
  TCodeWord* code = nullptr;
  std::uint32_t position = 0;  // bytes: the emission offset, the program counter
  std::uint32_t capacity = 0;  // bytes
  std::uint32_t used = 0;      // bytes of code after the compile
  char scratch[256] = {};
  std::uint8_t inLoop = 0;
  std::int32_t loopStart = -1;
  vlist::CList loopExits;
  std::atomic<std::uint32_t> state{0};
  std::int32_t argCount = kArgumentValues;
  sw_expr::TValue* args = nullptr;
  std::uint8_t* byRefFlags = nullptr;
  std::uint32_t paramCount = 0;
  char* sourceText = nullptr;
  std::uint32_t sourceLength = 0;
  CCompiler* compiler = nullptr;

 private:
  TCodeWord& Word(std::uint32_t offset, std::uint32_t index) { return code[offset / 4 + index]; }
  // Reserves an instruction, writes its code and gives its offset; on
  // overflow frees the given expressions and abandons the statement.
  std::uint32_t Emit(std::uint32_t op, std::initializer_list<sw_expr::TExprTreeRecord*> owned = {});
  void EmitMark(std::uint32_t sourcePos, std::initializer_list<sw_expr::TExprTreeRecord*> owned = {});
  std::uint32_t EmitJump(std::uint32_t op, std::int32_t target, sw_expr::TExprTreeRecord* condition = nullptr);
  void Patch(std::uint32_t jump, std::uint32_t target) { Word(jump, 1).i = static_cast<std::int32_t>(target); }
  void AddPatch(vlist::CList& list, std::uint32_t jump);
  void PatchAll(vlist::CList& list, std::uint32_t target);
  CLabelElem* FindLabel(const char* name);
  void PlaceLabel(CLabelElem* label);
  bool NextWord(char (&word)[256]);
  bool RdWhile(std::uint32_t msgHigh, char* msg);
  bool RdRepeat(std::uint32_t msgHigh, char* msg);
  bool RdLoop(std::uint32_t msgHigh, char* msg, std::uint32_t pos);
  bool RdFor(std::uint32_t msgHigh, char* msg, std::uint32_t pos);
  bool RdIf(std::uint32_t msgHigh, char* msg, std::uint32_t pos);
  bool RdGoto(std::uint32_t msgHigh, char* msg);
  bool RdReturn(std::uint32_t msgHigh, char* msg);
  bool RdAssignmentOrCall(std::uint32_t msgHigh, char* msg);
  bool RunCall(std::uint32_t at, std::uint32_t msgHigh, char* msg);
};

// A program text compiled as a whole: the main block (this procedure) and
// the global frame with the predefined constants.
class CProgram : public CProcedure {
 public:
  CProgram();
  ~CProgram() override;

  void Init(CCompiler* compiler, sw_expr::CTableExprEngine* engine, CAbstractTableView* host,
            view::CNodeView* debugger);
  // Reads the file whole into the engine's reader; TRUE when all of it was read.
  bool LoadFile(std::uint32_t nameHigh, const char* name);
  bool DoCompile(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  bool DoRun(std::uint32_t msgHigh, char* msg, std::uint32_t flags);
  // Asks every procedure and the main block to stop and waits until the
  // main block runs no more. From another thread than the run's.
  void Stop();
  bool Initialize(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  void Done();

  bool ReadProgram(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  bool ReadProcedure(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second);
  bool ReadParameters(std::uint32_t msgHigh, char* msg, vlist::CList& parameters, std::uint32_t& result);
  bool ReadProcedureBody(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second,
                         const char* name, vlist::CList& parameters, std::uint32_t result);

  sw_expr::CStackFrame global;

 private:
  char* text_ = nullptr;  // the text LoadFile read
};

// The host interface: a DataView with nine operations of its own. The base
// answers that the host has no methods.
class CAbstractTableView : public vdata::CDataView {
 public:
  CAbstractTableView();
  ~CAbstractTableView() override;

  // Disposes the program, then the compiler.
  void Done() override;

  virtual std::int32_t ExistMethod(std::uint32_t nameHigh, const char* name);
  virtual std::uint8_t ExistMethodOfType(std::uint32_t a, std::uint32_t b, const char* text);
  virtual bool GetNameOfId(std::int32_t id, std::uint32_t nameHigh, char* name);
  virtual std::int32_t GetIdOfName(std::uint32_t sigHigh, const char* signature);
  virtual void InitializeVarFlags(std::int32_t id, sw_expr::TParameter* args, std::int32_t count);
  virtual bool Invoke(std::int32_t id, sw_expr::TValueArray values, sw_expr::TValue* result, std::uint32_t flags,
                      std::uint32_t msgHigh, char* msg);
  virtual bool PutValue(std::int32_t layer, std::int32_t row, std::int32_t col, sw_expr::TValue value);
  virtual void PaintViewItem();
  virtual bool IsBreak(std::uint32_t position);

  CCompiler* compiler = nullptr;  // owned
  CProgram* program = nullptr;    // owned
};

// The module's initialiser.
void Init_();

}  // namespace sw_comp
