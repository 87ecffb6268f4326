// A procedure of an instrument: its parameters and result type, its frame
// of local identifiers, the instruction code the procedure compiler makes
// from its body (procedure_compiler.cpp) and the interpreter that runs the
// code (interpreter.cpp), in stretches inside the kernel's input and output
// cycle or straight through.
//
// Instruction code lives only in memory: a block of instructions addressed
// by byte offsets. Each instruction starts with its operation word (bits
// 0-30 the code, bit 31 the data barrier) followed by its operands in a
// fixed order; operands that hold a pointer (an expression tree, a data
// element, a table, an argument array) are 8 bytes wide here, the others
// 4, so every code keeps one fixed size (kInstructionSize). Instructions
// follow each other in 8-byte steps and pointer operands stand at offsets
// of 8 in them, so that in a block from new[] every pointer the code holds
// is aligned, as the leak checker finds owned blocks only through aligned
// pointers. Operands are read and written with memcpy at their offsets
// (TOperand below).
//
// Ownership: the procedure owns its parameter list, its frame (and the
// local identifiers in it), its code with every expression tree, jump
// table, string entry, method name block and argument array the code
// holds, its call arrays and its source text. It is never copied.
// Threads: GUI thread only, inside its instrument's activation or a direct
// call. Errors: compiling reports compile errors through the instrument and
// answers false only when the text cannot be read on; running reports
// through qk_main::RuntimeError and ends the run.
#pragma once

#include <cstdint>
#include <cstring>

#include "qk/types.h"
#include "qk_expr/engine.h"
#include "qk_net/value.h"
#include "utilkit/list.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_expr {
class CSourceTextBuffer;
}

namespace qk_proc {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// --- Operation codes -------------------------------------------------------------------
enum TOpCode : DWORD {
  opNop = 0,
  opJump = 1,
  opJumpTrue = 2,
  opJumpFalse = 3,
  opJumpTable = 4,
  opReturn = 5,
  opSetDataElement = 6,
  opSetDataElementIndexed = 7,
  opMove = 8,
  opPause = 9,
  opWait = 10,
  opCall = 11,
  opSend = 12,
  opSound = 13,
  opEnd = 14,
};
inline constexpr DWORD kLastOpCode = opEnd;
inline constexpr DWORD kBarrier = 1u << 31;
inline constexpr DWORD kOpMask = ~kBarrier;

// Operand offsets of each code (bytes from the operation word) and the
// instruction sizes.
namespace ops {
inline constexpr DWORD kTarget = 4;           // Jump, JumpTrue, JumpFalse, Return
inline constexpr DWORD kCondition = 8;        // JumpTrue, JumpFalse
inline constexpr DWORD kResult = 8;           // Return
// JumpTable
inline constexpr DWORD kTableType = 4;
inline constexpr DWORD kTableCount = 8;
inline constexpr DWORD kTableCapacity = 12;
inline constexpr DWORD kTableEntries = 16;
inline constexpr DWORD kTableElse = 24;
inline constexpr DWORD kTableSource = 28;
inline constexpr DWORD kTableSelector = 32;
// SetDataElement (6 and 7)
inline constexpr DWORD kSetAttribute = 4;          // code 6
inline constexpr DWORD kSetIndexedAttribute = 4;   // code 7
inline constexpr DWORD kSetElement = 8;
inline constexpr DWORD kSetValue = 16;
inline constexpr DWORD kSetIndex = 24;             // code 7
// Move
inline constexpr DWORD kMoveSourceAttribute = 4;
inline constexpr DWORD kMoveSource = 8;
inline constexpr DWORD kMoveSourceStart = 16;
inline constexpr DWORD kMoveDestination = 24;
inline constexpr DWORD kMoveDestinationStart = 32;
inline constexpr DWORD kMoveCount = 40;
inline constexpr DWORD kMoveDestinationAttribute = 48;
// Pause, Wait, Sound
inline constexpr DWORD kExpression = 8;
// Call
inline constexpr DWORD kCallReceiver = 4;
inline constexpr DWORD kCallMethod = 8;
inline constexpr DWORD kCallCount = 12;
inline constexpr DWORD kCallName = 16;
inline constexpr DWORD kCallArguments = 24;
inline constexpr DWORD kCallSource = 32;
// Send
inline constexpr DWORD kSendReceiver = 4;
inline constexpr DWORD kSendModule = 8;
}  // namespace ops

// Every size but End's (the last word of a block) is a multiple of 8.
inline constexpr DWORD kInstructionSize[kLastOpCode + 1] = {
    8,   // Nop
    8,   // Jump
    16,  // JumpTrue
    16,  // JumpFalse
    40,  // JumpTable
    16,  // Return
    24,  // SetDataElement
    32,  // SetDataElement with index
    56,  // Move
    16,  // Pause
    16,  // Wait
    40,  // Call
    16,  // Send
    16,  // Sound
    4,   // End
};

static_assert(ops::kCondition % 8 == 0 && ops::kResult % 8 == 0 && ops::kTableEntries % 8 == 0 &&
                  ops::kTableSelector % 8 == 0 && ops::kSetElement % 8 == 0 && ops::kSetValue % 8 == 0 &&
                  ops::kSetIndex % 8 == 0 && ops::kMoveSource % 8 == 0 && ops::kMoveSourceStart % 8 == 0 &&
                  ops::kMoveDestination % 8 == 0 && ops::kMoveDestinationStart % 8 == 0 &&
                  ops::kMoveCount % 8 == 0 && ops::kExpression % 8 == 0 && ops::kCallName % 8 == 0 &&
                  ops::kCallArguments % 8 == 0 && ops::kSendModule % 8 == 0,
              "pointer operands stand at offsets of 8");

// Reads and writes an operand of type T at a byte offset of a code block.
template <class T>
inline T GetOperand(const BYTE* code, DWORD offset) {
  T v;
  std::memcpy(&v, code + offset, sizeof v);
  return v;
}
template <class T>
inline void SetOperand(BYTE* code, DWORD offset, T v) {
  std::memcpy(code + offset, &v, sizeof v);
}

// One entry of a jump table: the value (boolean in its first byte, a real,
// or a string the table owns) and the target.
struct TJumpEntry {
  union {
    BYTE Boolean;
    double Real;
    vdstr::TDStringA* String;
  };
  DWORD Target;
};

// --- Run state --------------------------------------------------------------------------
inline constexpr DWORD rsIdle = 0;
inline constexpr DWORD rsRunning = 1;
inline constexpr DWORD rsPausing = 2;
// Run flags.
inline constexpr DWORD rfPrepared = 1u << 0;
inline constexpr DWORD rfOutsideAction = 1u << 1;
inline constexpr DWORD rfInitialised = 1u << 2;
inline constexpr DWORD rfDataRequested = 1u << 3;
// Call slots made at construction.
inline constexpr DWORD kInitialCallSlots = 16;
// The receiver of a Send with no module.
inline constexpr std::uintptr_t kNoSendModule = ~std::uintptr_t(0);
// The method id of a Call before it is bound.
inline constexpr DWORD kUnboundMethod = 0xFFFFFFFF;
// --- Access summary (GetProcedureInfo): what the code writes, sends and
// calls; an expression adds the engine's GetExpressionInfo bits, which
// share these meanings for what it reads. -----------------------------------------------
inline constexpr DWORD piLocalElement = 1u << 0;      // a local element that is not a variable
inline constexpr DWORD piGlobalConstant = 1u << 1;
inline constexpr DWORD piLocalVariable = 1u << 2;
inline constexpr DWORD piGlobalVariable = 1u << 3;
inline constexpr DWORD piExternalChannel = 1u << 4;   // with piGlobalVariable
inline constexpr DWORD piChannelIn = 1u << 5;
inline constexpr DWORD piChannelOut = 1u << 6;
inline constexpr DWORD piGlobalExpression = 1u << 7;
inline constexpr DWORD piScheduled = 1u << 8;
inline constexpr DWORD piArchived = 1u << 9;
inline constexpr DWORD piAlarmed = 1u << 10;
inline constexpr DWORD piReadsForeignCall = 1u << 12;  // an expression calls another instrument
inline constexpr DWORD piReadsRemoteCall = 1u << 15;
inline constexpr DWORD piSendOther = 1u << 17;
inline constexpr DWORD piSendSelf = 1u << 18;
inline constexpr DWORD piSendExternal = 1u << 19;
inline constexpr DWORD piCallForeign = 1u << 20;     // a section or an instrument of the application
inline constexpr DWORD piCallSelf = 1u << 21;
inline constexpr DWORD piCallBuiltIn = 1u << 22;
inline constexpr DWORD piCallRemote = 1u << 23;

// --- The listing of the code (Disassembly) --------------------------------------------
inline constexpr char kListingHead[] = "Disassembly-------------------------------------------------";
inline constexpr DWORD kListingNameWidth = 22;     // a blank and the name, padded with blanks
inline constexpr DWORD kListingEntryIndent = 30;   // jump table entries
inline constexpr DWORD kListingTextHigh = 8191;    // an expression's or a call's source text
// Receives one line of the listing (with its CR LF).
using TListingSink = void (*)(void* context, DWORD high, const char* line);

// Pause lengths are whole milliseconds of 32 bits at most.
inline constexpr double kLongestPauseMs = 4294967295.0;

class CProcedure {
 public:
  CProcedure();
  ~CProcedure();
  CProcedure(const CProcedure&) = delete;
  CProcedure& operator=(const CProcedure&) = delete;

  vlist::CList Parameters;                // of CParameterListElem
  DWORD ResultType = 0;
  qk_expr::CStackFrame Frame;             // locals and the run fields

  // --- Compiling (procedure_compiler.cpp) ---------------------------------------------
  // Reads the declarations and the body up to (not including) the token
  // that ends them; the parameter list is taken over (the caller's list is
  // left empty). suspension: pause, yield and wait may be used. False with
  // the message in errBuf when the text cannot be read on.
  bool ReadProcedure(DWORD errHigh, char* errBuf, vlist::CList& parameters, DWORD resultType, bool suspension,
                     bool unused, qk_vinst::CInstrument* instrument);

  // --- Running (interpreter.cpp) --------------------------------------------------------
  // Binds every expression and call of the code to the running application.
  void Initialize(qk_vinst::CInstrument* instrument);
  // Prepares the next stretch (marks the data it reads fetched on demand).
  void Prepare(bool fresh, qk_vinst::CInstrument* instrument);
  // Runs the prepared procedure stretch by stretch.
  void Action(qk_vinst::CInstrument* instrument);
  // The interpreter: true when the run stopped at a step boundary and goes
  // on at the next Action. result: where Return puts the value (null: none).
  bool DoRun(bool stepwise, qk_def::TValue* result, qk_vinst::CInstrument* instrument);
  // Releases the frame's data, the code and the call arrays.
  void Done(qk_vinst::CInstrument* instrument);
  // Frees the code with everything it owns and resets the run fields.
  void InitData(qk_vinst::CInstrument* instrument);
  void InitQCL();
  // Takes over a copy of the procedure's source text.
  void SetSourceText(const char* text, DWORD length);

  // --- Source text, summary and listing (source_text.cpp) -------------------------------
  // Stores length characters of the buffer from start, without the line
  // breaks that lead them and the blanks, tabs and line breaks that end
  // them; the buffer's position is kept. Nothing without a buffer.
  void SetSourceText(qk_expr::CSourceTextBuffer* buffer, DWORD start, DWORD length);
  // Writes the stored text into the compiler's output: unchanged, or with
  // reindent line by line through the instrument's WriteLine with the
  // declarations brought to the fourth column (a line break, CR LF or LF,
  // ends each line and is the writer's; lines are written whole). Always
  // true; the error arguments are not used.
  bool WriteProcedure(DWORD errHigh, char* errBuf, qk_vinst::CInstrument* instrument, bool reindent);
  // The access summary (pi... bits) of the code; 0 without code.
  void GetProcedureInfo(DWORD& summary, qk_vinst::CInstrument* instrument);
  // A listing of the code, one line per instruction, to the sink (null:
  // the debug output). The code is not changed; the instruction pointer
  // is left at 0.
  void Disassembly(qk_vinst::CInstrument* instrument, TListingSink sink = nullptr, void* context = nullptr);

  // The code block and its size in bytes (0 without code).
  const BYTE* Code() const { return static_cast<const BYTE*>(Frame.CodeBlock); }
  DWORD CodeSize() const { return Frame.CodeBlock ? Frame.CodeLimit + 1 : 0; }
  DWORD RunState() const { return Frame.RunState; }
  DWORD RunFlags() const { return Frame.RunFlags; }

 private:
  BYTE* code() { return static_cast<BYTE*>(Frame.CodeBlock); }
  // Releases what one instruction owns.
  void FreeInstruction(qk_vinst::CInstrument* instrument, DWORD offset);
  void RunFailed(qk_vinst::CInstrument* instrument, DWORD textHigh, const char* text);
  void FreeCallArrays();
};

}  // namespace qk_proc
