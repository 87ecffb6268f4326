// The procedure object's life and the interpreter of its instruction code:
// binding at application start (Initialize), the scan that marks on-demand
// data before a stretch runs (Prepare), the stretch loop of an activation
// (Action), the interpreter itself (DoRun) and the release of the code with
// everything it owns (InitData, Done).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/messages.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "qk_main/log.h"
#include "qk_proc/messages.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_serv/wave_player.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/dstring.h"

namespace qk_proc {

namespace {

using qk_expr::TExprTreeRecord;

// The "High" values are last indexes, not sizes: buffers are declared one larger, so the closing
// zero still fits after that many characters.
constexpr DWORD kErrorHigh = 255;
constexpr DWORD kDetailHigh = 255;
constexpr DWORD kBindErrorHigh = 127;
constexpr DWORD kSoundNameHigh = 259;
// Try every signature form when binding a call.
constexpr DWORD kAnyCallKind = 13;
// The counter frequency divided by this gives the ticks in half a millisecond, the tolerance with
// which Prepare ends a pause.
constexpr DWORD kCounterHalfMsDivisor = 2000;
constexpr DWORD kMsPerSecond = 1000;
constexpr double kTwoTo63 = 9223372036854775808.0;
// Bounds the indexes of a Move on both sides, so that the 64-bit values can be narrowed to INT
// without loss.
constexpr qk::LONGLONG kMoveLimit = 0x7FFFFFFF;

// Only reads the pointer; the tree stays owned by the instruction. The offset counts from the
// start of the block, so callers add the instruction's own offset to the operand's.
TExprTreeRecord* Tree(const BYTE* code, DWORD at) { return GetOperand<TExprTreeRecord*>(code, at); }

// A real truncated toward zero into the 64-bit range (0 for not a number).
qk::LONGLONG Whole(double x) {
  // The limits are tested before the cast because converting a double outside the integer's range
  // is undefined in C++. Inside it the fraction is dropped on both sides of zero: 2.9 gives 2 and
  // -2.9 gives -2.
  if (std::isnan(x)) return 0;
  if (x >= kTwoTo63) return qk::LONGLONG(0x7FFFFFFFFFFFFFFF);
  if (x <= -kTwoTo63) return -qk::LONGLONG(0x7FFFFFFFFFFFFFFF) - 1;
  return qk::LONGLONG(std::trunc(x));
}

// A value of a jump table compared with an entry (booleans by byte, reals
// by number, strings by the dynamic string order).
int Compare(DWORD type, const qk_def::TValue& v, const TJumpEntry& e) {
  // The sign tells the binary search in DoRun which half to keep. The selector's boolean is
  // brought to 0 or 1 but the entry's byte is taken as stored, so entries must hold exactly 0 or
  // 1. A table type other than boolean and real is compared as a string.
  switch (type) {
    case qk_def::vtBoolean: return int(v.Boolean ? 1 : 0) - int(e.Boolean);
    case qk_def::vtLongReal: return v.LongReal < e.Real ? -1 : v.LongReal > e.Real ? 1 : 0;
    default: return utilkit::DStrCompare(v.String, e.String);
  }
}

// Chooses between the two ways of running: a data-driven instrument runs straight through and
// skips the marking scan, the others run in stretches.
bool DataDriven(qk_vinst::CInstrument* instrument) {
  return (instrument->StateFlags & qk_vinst::sfDataDriven) != 0;
}

DWORD InstructionLimit(qk_vinst::CInstrument* instrument) {
  // 0 means no limit; the callers test for it before they count.
  return instrument->PCompiler ? instrument->PCompiler->SettingsRecord.ProcedureInstructionLimit : 0;
}

}  // namespace

// --- Life ---------------------------------------------------------------------------------

CProcedure::CProcedure() {
  // The flag tells Prepare that no Action has pushed the frame, so Prepare has to push it itself.
  Frame.RunFlags = rfOutsideAction;
  InitQCL();
}

// The null instrument makes InitData skip the frame's Init, and FreeInstruction takes the
// expression engine from the frame's identifiers instead.
CProcedure::~CProcedure() {
  // A procedure ended without Done still gives back what it owns.
  InitData(nullptr);
  FreeCallArrays();
}

// Can be called twice, as happens when Done is followed by the destructor: the pointers become
// null and the count 0, so the second call finds nothing. A later Call instruction grows the
// arrays again from 0 slots.
void CProcedure::FreeCallArrays() {
  for (DWORD k = 0; k < Frame.CallSlotCount; ++k) qk_def::DoneValue(&Frame.CallValues[k]);
  delete[] Frame.CallValues;
  delete[] Frame.CallIndexes;
  Frame.CallValues = nullptr;
  Frame.CallIndexes = nullptr;
  Frame.CallSlotCount = 0;
}

// Overwrites both pointers without freeing them, so it may be called only while the procedure
// holds no call arrays. The trailing parentheses zero the slots, which lets FreeCallArrays release
// slots that were never used.
void CProcedure::InitQCL() {
  Frame.CallSlotCount = kInitialCallSlots;
  Frame.CallValues = new qk_def::TValue[kInitialCallSlots]();
  Frame.CallIndexes = new DWORD[kInitialCallSlots]();
}

// The stored copy has no closing zero, so readers must use SourceLength. The old text is freed
// before the new one is copied, so the argument must not point into the stored text. Null or zero
// length just clears it.
void CProcedure::SetSourceText(const char* text, DWORD length) {
  delete[] Frame.SourceText;
  Frame.SourceText = nullptr;
  Frame.SourceLength = 0;
  if (!text || length == 0) return;
  Frame.SourceText = new char[length];
  std::memcpy(Frame.SourceText, text, length);
  Frame.SourceLength = length;
}

// Frees what the operands own and writes null back, so an operand released once is not released
// again. Data elements named by SetDataElement and Move are left alone: the code only refers to
// them.
void CProcedure::FreeInstruction(qk_vinst::CInstrument* instrument, DWORD at) {
  qk_expr::CExpressionEngine* engine = instrument && instrument->PCompiler
                                           ? static_cast<qk_expr::CExpressionEngine*>(instrument->PCompiler)
                                           : Frame.Identifiers.PExpressionEngine;
  BYTE* c = code();
  const auto free = [&](DWORD operand) {
    TExprTreeRecord* tree = Tree(c, at + operand);
    if (tree && engine) engine->FreeExpression(tree);
    SetOperand<TExprTreeRecord*>(c, at + operand, nullptr);
  };
  switch (GetOperand<DWORD>(c, at) & kOpMask) {
    case opJumpTrue:
    case opJumpFalse: free(ops::kCondition); break;
    case opReturn: free(ops::kResult); break;
    case opJumpTable: {
      free(ops::kTableSelector);
      auto* entries = GetOperand<TJumpEntry*>(c, at + ops::kTableEntries);
      const DWORD count = GetOperand<DWORD>(c, at + ops::kTableCount);
      // Only string tables own memory behind their entries. In boolean and real tables the same
      // union bytes hold the value itself and must not be read as a pointer.
      if (entries && GetOperand<DWORD>(c, at + ops::kTableType) == qk_def::vtString)
        for (DWORD k = 0; k < count; ++k)
          if (entries[k].String) {
            void* block = entries[k].String;
            rtbase::StorageFree(block);
          }
      delete[] entries;
      SetOperand<TJumpEntry*>(c, at + ops::kTableEntries, nullptr);
      break;
    }
    case opSetDataElement: free(ops::kSetValue); break;
    case opSetDataElementIndexed:
      free(ops::kSetValue);
      free(ops::kSetIndex);
      break;
    case opMove:
      free(ops::kMoveSourceStart);
      free(ops::kMoveDestinationStart);
      free(ops::kMoveCount);
      break;
    case opPause:
    case opWait:
    case opSound: free(ops::kExpression); break;
    case opCall: {
      // The name is still there only if Initialize has not reached this call; after binding the
      // operand is null and the delete does nothing.
      delete[] GetOperand<char*>(c, at + ops::kCallName);
      SetOperand<char*>(c, at + ops::kCallName, nullptr);
      auto args = GetOperand<qk_expr::TParameterArray>(c, at + ops::kCallArguments);
      const DWORD count = GetOperand<DWORD>(c, at + ops::kCallCount);
      // The index trees of element arguments are the call's too.
      for (DWORD k = 0; args && k < count; ++k)
        if (args[k].Flag != qk_expr::pfConstant && args[k].Flag != qk_expr::pfExpression && args[k].IndexExpression) {
          if (engine) engine->FreeExpression(args[k].IndexExpression);
          args[k].IndexExpression = nullptr;
        }
      qk_expr::FreeParameterArray(args, count, engine);
      SetOperand<qk_expr::TParameterArray>(c, at + ops::kCallArguments, nullptr);
      break;
    }
    default: break;
  }
}

// The code can only be walked from its start, since an instruction's size follows from its
// operation code. CodeLimit is the last byte's offset: a Return (16) and an End (4) give a limit
// of 19 and a size of 20, visited at 0 and 16. The walk must come before the block is deleted, as
// the block holds the only pointers to the trees and tables.
void CProcedure::InitData(qk_vinst::CInstrument* instrument) {
  if (instrument && instrument->PCompiler) Frame.Init(qk_expr::itkProcedure, instrument->PCompiler);
  Parameters.DisposeList();
  if (Frame.CodeBlock) {
    const DWORD size = Frame.CodeLimit + 1;
    for (DWORD at = 0; at + 4 <= size;) {
      const DWORD op = GetOperand<DWORD>(code(), at) & kOpMask;
      // An unknown code has no entry in the size table, so the next instruction cannot be located.
      if (op > kLastOpCode) break;
      FreeInstruction(instrument, at);
      at += kInstructionSize[op];
    }
    delete[] code();
    Frame.CodeBlock = nullptr;
  }
  Frame.CodeLimit = 0;
  Frame.InstructionPointer = 0;
  Frame.RunState = rsIdle;
  // Drops rfInitialised along with the other run flags, so code compiled afterwards is bound again
  // by Initialize.
  Frame.RunFlags = rfOutsideAction;
  SetSourceText(nullptr, 0);
}

void CProcedure::Done(qk_vinst::CInstrument* instrument) {
  Frame.DeallocateData();
  InitData(instrument);
  FreeCallArrays();
}

// --- Binding ------------------------------------------------------------------------------------

void CProcedure::Initialize(qk_vinst::CInstrument* instrument) {
  // Binds once: the flag set at the end turns later calls into no-ops until InitData clears it. A
  // failed binding is reported to the instrument and the walk goes on, so one pass reports the
  // errors of all instructions it visits.
  if ((Frame.RunFlags & rfInitialised) || !Frame.CodeBlock || !instrument || !instrument->PCompiler) return;
  qk_comp::CCompiler* e = instrument->PCompiler;
  BYTE* c = code();
  char err[kBindErrorHigh + 1] = "";
  // Binds one expression; false when it failed (reported).
  const auto bind = [&](TExprTreeRecord* tree, DWORD& type) {
    type = qk_def::vtUnknown;
    // A missing tree is no error here, since a Return without a value has none; the type then
    // stays vtUnknown.
    if (!tree) return true;
    DWORD position = 0;
    err[0] = '\0';
    type = e->InitializeExpression(kBindErrorHigh, err, position, tree, instrument);
    if (type != qk_expr::ecFailed) return true;
    instrument->AddCompileError(INT(position), kBindErrorHigh, err);
    return false;
  };
  const auto bindAt = [&](DWORD operand) {
    DWORD type = 0;
    bind(Tree(c, operand), type);
  };
  const DWORD size = Frame.CodeLimit + 1;
  for (DWORD at = 0; at + 4 <= size;) {
    const DWORD op = GetOperand<DWORD>(c, at) & kOpMask;
    if (op > kLastOpCode) break;
    switch (op) {
      case opJumpTrue:
      case opJumpFalse: bindAt(at + ops::kCondition); break;
      case opReturn: bindAt(at + ops::kResult); break;
      case opJumpTable: {
        DWORD type = 0;
        TExprTreeRecord* selector = Tree(c, at + ops::kTableSelector);
        // The entries were stored for one value type, and DoRun compares the selector with them in
        // that type. An expression's type can be settled as late as binding, so it is checked
        // again here. An empty table goes straight to its else target and needs no check.
        if (bind(selector, type) && selector && GetOperand<DWORD>(c, at + ops::kTableCount) != 0 &&
            e->GetExpressionType(selector) != GetOperand<DWORD>(c, at + ops::kTableType))
          instrument->AddCompileError(INT(GetOperand<DWORD>(c, at + ops::kTableSource)),
                                      qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
        break;
      }
      case opSetDataElement: bindAt(at + ops::kSetValue); break;
      case opSetDataElementIndexed:
        bindAt(at + ops::kSetValue);
        bindAt(at + ops::kSetIndex);
        break;
      case opMove:
        bindAt(at + ops::kMoveSourceStart);
        bindAt(at + ops::kMoveDestinationStart);
        bindAt(at + ops::kMoveCount);
        break;
      case opPause:
      case opWait:
      case opSound: bindAt(at + ops::kExpression); break;
      // Finds the method for the name and the argument types and stores its id in the instruction,
      // so that running the call needs no lookup by name. The name serves this step only and is
      // freed whether or not the binding succeeded; a null name skips the lookup.
      case opCall: {
        auto args = GetOperand<qk_expr::TParameterArray>(c, at + ops::kCallArguments);
        const DWORD count = GetOperand<DWORD>(c, at + ops::kCallCount);
        char* name = GetOperand<char*>(c, at + ops::kCallName);
        DWORD* types = nullptr;
        err[0] = '\0';
        bool ok = e->CreateCallTypesArray(kBindErrorHigh, err, true, instrument, count, args, types);
        if (!ok) instrument->AddCompileError(INT(GetOperand<DWORD>(c, at + ops::kCallSource)), kBindErrorHigh, err);
        if (ok && name) {
          DWORD kind = kAnyCallKind;
          DWORD method = kUnboundMethod;
          char detail[kDetailHigh + 1] = "";
          err[0] = '\0';
          const DWORD receiver = GetOperand<DWORD>(c, at + ops::kCallReceiver);
          if (e->RemapMethod(receiver, instrument, rtbase::StrLength(qk_expr::kProcNameBlock - 1, name), name, types,
                             count, kind, true, method, kDetailHigh, detail, kBindErrorHigh, err)) {
            INT offset = -1;
            // With no arguments there is no array to update, so the step is skipped. The offset it
            // gives back places the error at the argument rather than at the call.
            if (count && !qk_expr::UpdateParameterArray(kBindErrorHigh, err, offset, args, count, kDetailHigh, detail))
              instrument->AddCompileError(offset, kBindErrorHigh, err);
            SetOperand<DWORD>(c, at + ops::kCallMethod, method);
          } else {
            instrument->AddCompileError(INT(GetOperand<DWORD>(c, at + ops::kCallSource)), kBindErrorHigh, err);
          }
        }
        delete[] types;
        delete[] name;
        SetOperand<char*>(c, at + ops::kCallName, nullptr);
        break;
      }
      default: break;
    }
    at += kInstructionSize[op];
  }
  Frame.InstructionPointer = 0;
  Frame.RunFlags |= rfInitialised;
}

// --- Stretches -----------------------------------------------------------------------------------

void CProcedure::RunFailed(qk_vinst::CInstrument* instrument, DWORD textHigh, const char* text) {
  qk_main::RuntimeError(instrument->PCompiler, sizeof instrument->Name.Text - 1, instrument->Name.Text, textHigh, text);
}

void CProcedure::Prepare(bool fresh, qk_vinst::CInstrument* instrument) {
  // Less than half a millisecond left counts as over. At 10,000,000 ticks a second half is 5,000:
  // with 4,000 ticks left the run goes on, with 7,000 it asks to be activated in 1 ms, and from
  // 10,000 on the rest is converted to milliseconds. The early return leaves rfPrepared unset, so
  // the next Action does nothing.
  if (Frame.RunState == rsPausing) {
    const qk::LONGLONG now = rtbase::ReadCounter();
    const qk::LONGLONG half = rtbase::CounterFrequency() / kCounterHalfMsDivisor;
    const auto wake = qk::LONGLONG(Frame.WakeTime);
    if (wake >= now + half) {
      instrument->ProcedureException(wake >= now + 2 * half ? DWORD(rtbase::CounterToMs(wake - now)) : 1);
      return;
    }
    Frame.RunState = rsRunning;
  }
  // A data-driven run has no stretches, so nothing is marked; setting the flag is enough to let
  // Action start.
  if (DataDriven(instrument)) {
    Frame.RunFlags |= rfPrepared;
    return;
  }
  if (!Frame.CodeBlock) return;
  qk_comp::CCompiler* e = instrument->PCompiler;
  if (fresh) Frame.InstructionCounter = 0;
  // Called from inside Action, the frame is already on the stack and must not be pushed a second
  // time. The same variable decides the pop at the end, so the two stay paired.
  const bool push = (Frame.RunFlags & rfOutsideAction) != 0;
  if (push) e->PushStackFrame(&Frame, fresh);
  const DWORD limit = InstructionLimit(instrument);
  const BYTE* c = Code();
  const DWORD size = Frame.CodeLimit + 1;
  // Marks the data one expression reads and remembers whether anything had to be requested. Action
  // looks at that flag to decide whether the next stretch can run at once.
  const auto mark = [&](DWORD operand) {
    TExprTreeRecord* tree = Tree(c, operand);
    if (tree && e->MarkExpression(tree, instrument, this)) Frame.RunFlags |= rfDataRequested;
  };
  // The scan moves its own copy of the position. Frame.InstructionPointer stays where the run has
  // to go on.
  DWORD at = Frame.InstructionPointer;
  // Marking a stretch twice adds nothing: a scan never visits more
  // instructions than the code can hold, so a loop without a branch ends it.
  DWORD budget = size / 4;
  for (bool first = true; at + 4 <= size && budget > 0; first = false, --budget) {
    const DWORD word = GetOperand<DWORD>(c, at);
    const DWORD op = word & kOpMask;
    // A barrier starts a new stretch, so the scan ends before it. On the first instruction it is
    // passed over, because the previous stretch ended there. DoRun applies the same rule when
    // stepping, and the two must agree on where a stretch ends.
    if ((word & kBarrier) && !first) break;
    bool stop = false;
    switch (op) {
      case opNop: at += kInstructionSize[op]; break;
      // Targets are offsets from the start of the block, not distances from the jump.
      case opJump: at = GetOperand<DWORD>(c, at + ops::kTarget); break;
      case opReturn:
        mark(at + ops::kResult);
        at = GetOperand<DWORD>(c, at + ops::kTarget);
        break;
      case opSetDataElement:
        mark(at + ops::kSetValue);
        at += kInstructionSize[op];
        break;
      case opSetDataElementIndexed:
        mark(at + ops::kSetValue);
        mark(at + ops::kSetIndex);
        at += kInstructionSize[op];
        break;
      case opCall:
        if (e->MarkCall(GetOperand<qk_expr::TParameterArray>(c, at + ops::kCallArguments),
                        GetOperand<DWORD>(c, at + ops::kCallCount), instrument, this))
          Frame.RunFlags |= rfDataRequested;
        at += kInstructionSize[op];
        break;
      case opSend: at += kInstructionSize[op]; break;
      case opSound:
        mark(at + ops::kExpression);
        at += kInstructionSize[op];
        break;
      case opMove: {
        auto* source = GetOperand<qk_expr::CDataElement*>(c, at + ops::kMoveSource);
        // The range to request depends on the start and the count, so both are evaluated now
        // instead of being marked. A failed evaluation leaves another type and counts as 0, and a
        // count of 0 requests nothing.
        if (source && (source->Kind & qk_expr::dkReadableOnDemand)) {
          qk_def::TValue v{};
          e->EvaluateExpression(Tree(c, at + ops::kMoveSourceStart), qk_def::vtLongReal, v, instrument, this);
          const qk::LONGLONG from = v.Type == qk_def::vtLongReal ? Whole(v.LongReal) : 0;
          qk_def::DoneValue(&v);
          e->EvaluateExpression(Tree(c, at + ops::kMoveCount), qk_def::vtLongReal, v, instrument, this);
          const qk::LONGLONG count = v.Type == qk_def::vtLongReal ? Whole(v.LongReal) : 0;
          qk_def::DoneValue(&v);
          if (count > 0 && from >= -kMoveLimit && from <= kMoveLimit && count <= kMoveLimit) {
            // The last index is included: start 10 and count 5 mark 10 to 14. The sum is made in
            // 64 bits and cut at the limit before it is narrowed.
            const qk::LONGLONG to = std::min<qk::LONGLONG>(from + count - 1, kMoveLimit);
            if (source->MarkRangeIndex(INT(from), INT(to), 0, instrument)) Frame.RunFlags |= rfDataRequested;
          }
        }
        at += kInstructionSize[op];
        break;
      }
      // Which way the branch goes is known only once its condition has been read, so the condition
      // is the last thing this stretch can mark. A jump table ends the scan for the same reason.
      case opJumpTrue:
      case opJumpFalse:
        mark(at + ops::kCondition);
        stop = true;
        break;
      case opJumpTable:
        mark(at + ops::kTableSelector);
        stop = true;
        break;
      case opPause:
      case opWait:
        mark(at + ops::kExpression);
        stop = true;
        break;
      case opEnd: stop = true; break;
      default:
        RunFailed(instrument, qk_err::High(qk_proc_::_Unknown_instruction), qk_proc_::_Unknown_instruction);
        stop = true;
        break;
    }
    if (stop) break;
    // The counter stops the scan at the limit; the stretch loop of Action
    // sees it there and ends the activation.
    if (limit && ++Frame.InstructionCounter >= limit) break;
  }
  if (push) e->PopStackFrame();
  Frame.RunFlags |= rfPrepared;
}

void CProcedure::Action(qk_vinst::CInstrument* instrument) {
  // Not prepared means that there is nothing to run yet, for instance while a pause still lasts.
  if (!(Frame.RunFlags & rfPrepared)) return;
  qk_comp::CCompiler* e = instrument->PCompiler;
  // Cleared before the loop, because the Prepare calls inside it must find the frame already
  // pushed. It is set again only after the pop.
  Frame.RunFlags &= ~rfOutsideAction;
  e->PushStackFrame(&Frame, false);
  const DWORD limit = InstructionLimit(instrument);
  for (;;) {
    // False means the activation is over: the code ended or failed, or it pauses, waits or ran
    // straight through. The next Action then needs a new Prepare. True means a stretch ended and
    // the next one can be prepared here.
    if (!DoRun(!DataDriven(instrument), nullptr, instrument)) {
      Frame.RunFlags &= ~rfPrepared;
      break;
    }
    // Cleared first, so that afterwards the flag speaks only for the stretch Prepare has just
    // scanned.
    Frame.RunFlags &= ~rfDataRequested;
    Prepare(false, instrument);
    // The requested data has to arrive before the stretch may run. rfPrepared stays set, so the
    // next Action goes on from the stored instruction pointer.
    if (Frame.RunFlags & rfDataRequested) break;
    if (limit && Frame.InstructionCounter >= limit) {
      // With no stop requested the count starts again and the run goes on at the next Action.
      // Otherwise the counter stays at the limit.
      if (!instrument->CheckStopRequest()) Frame.InstructionCounter = 0;
      break;
    }
  }
  e->PopStackFrame();
  Frame.RunFlags |= rfOutsideAction;
}

// --- The interpreter ----------------------------------------------------------------------------

bool CProcedure::DoRun(bool stepwise, qk_def::TValue* resultValue, qk_vinst::CInstrument* instrument) {
  // Three outcomes are kept apart below. finished means that the code ended or failed and the next
  // run starts at offset 0; result means that a stepwise run stopped between stretches; neither
  // means that the run is suspended or was stopped, and the instruction pointer keeps its place.
  Frame.RunState = rsRunning;
  bool result = false;
  bool finished = false;
  qk_def::TValue work{};
  const DWORD limit = InstructionLimit(instrument);
  // A straight run counts from zero. A stepwise run keeps the count of earlier stretches, so a
  // loop broken into many short stretches still reaches the limit.
  if (!stepwise) Frame.InstructionCounter = 0;
  qk_comp::CCompiler* e = instrument->PCompiler;
  BYTE* c = code();
  const DWORD size = Frame.CodeLimit + 1;
  // Evaluates a tree into v; false (the run ended and reported) when it fails.
  const auto evaluate = [&](TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& v) {
    // A missing tree fails just as a failed evaluation does, so callers must test for an optional
    // tree first, as Return does.
    if (tree) e->EvaluateExpression(tree, wanted, v, instrument, this);
    if (tree && v.Type != qk_expr::ecFailed) return true;
    Frame.InstructionPointer = 0;
    result = false;
    finished = true;
    RunFailed(instrument, qk_err::High(qk_err_::_Evaluate), qk_err_::_Evaluate);
    return false;
  };
  const auto fail = [&](DWORD textHigh, const char* text) {
    Frame.InstructionPointer = 0;
    result = false;
    finished = true;
    RunFailed(instrument, textHigh, text);
  };
  // Without code the loop is not entered; finished keeps the end of the method from asking for
  // another activation.
  if (!c) finished = true;
  for (bool first = true; c; first = false) {
    // A reference into the frame: each change is stored at once, which is what lets a later
    // activation go on from here.
    DWORD& ip = Frame.InstructionPointer;
    if (ip + 4 > size) {
      fail(qk_err::High(qk_proc_::_Unknown_instruction), qk_proc_::_Unknown_instruction);
      break;
    }
    const DWORD word = GetOperand<DWORD>(c, ip);
    // The data behind a barrier has not been marked yet, so the stretch ends before the
    // instruction. Without the test on first, the next stretch would stop at the same barrier
    // without moving.
    if ((word & kBarrier) && stepwise && !first) {
      result = true;
      break;
    }
    const DWORD op = word & kOpMask;
    // Checked before any operand is read, so that a truncated last instruction cannot make the
    // reads below run past the block. Unknown codes have no size and fall to the default case.
    if (op <= kLastOpCode && ip + kInstructionSize[op] > size) {
      fail(qk_err::High(qk_proc_::_Unknown_instruction), qk_proc_::_Unknown_instruction);
      break;
    }
    bool stop = false;
    switch (op) {
      case opNop: ip += kInstructionSize[op]; break;
      case opJump: ip = GetOperand<DWORD>(c, ip + ops::kTarget); break;
      case opJumpTrue:
      case opJumpFalse: {
        if (!evaluate(Tree(c, ip + ops::kCondition), qk_def::vtBoolean, work)) {
          stop = true;
          break;
        }
        // JumpTrue jumps on a true condition and JumpFalse on a false one; in the two other
        // combinations the run goes on with the next instruction.
        const bool jump = (work.Boolean != 0) == (op == opJumpTrue);
        ip = jump ? GetOperand<DWORD>(c, ip + ops::kTarget) : ip + kInstructionSize[op];
        // Prepare stopped its scan at this branch, so the data of the path now chosen has not been
        // marked. The stretch ends here to let it be scanned.
        if (stepwise) {
          result = true;
          stop = true;
        }
        break;
      }
      case opJumpTable: {
        const DWORD count = GetOperand<DWORD>(c, ip + ops::kTableCount);
        const DWORD elseTarget = GetOperand<DWORD>(c, ip + ops::kTableElse);
        // The selector is not evaluated when there is nothing to compare it with.
        if (count == 0) {
          ip = elseTarget;
          break;
        }
        const DWORD type = GetOperand<DWORD>(c, ip + ops::kTableType);
        if (!evaluate(Tree(c, ip + ops::kTableSelector), type, work)) {
          stop = true;
          break;
        }
        const auto* entries = GetOperand<const TJumpEntry*>(c, ip + ops::kTableEntries);
        DWORD target = elseTarget;
        INT low = 0;
        INT high = INT(count) - 1;
        // A binary search, so the entries must stand in ascending order by Compare. With 5 entries
        // the first probe is entry 2; a smaller selector leaves 0 and 1, a greater one 3 and 4.
        // Without a match the else target set above stays.
        while (low <= high) {
          const INT middle = low + (high - low) / 2;
          const int r = Compare(type, work, entries[middle]);
          if (r == 0) {
            target = entries[middle].Target;
            break;
          }
          if (r < 0)
            high = middle - 1;
          else
            low = middle + 1;
        }
        ip = target;
        if (stepwise) {
          result = true;
          stop = true;
        }
        break;
      }
      case opReturn: {
        TExprTreeRecord* tree = Tree(c, ip + ops::kResult);
        if (tree) {
          // Without a receiver the value is still evaluated, into the work value, so the
          // expression's calls and errors take effect all the same.
          qk_def::TValue& into = resultValue ? *resultValue : work;
          if (!evaluate(tree, ResultType, into)) {
            stop = true;
            break;
          }
        }
        // Return does not end the run by itself: it jumps, and the run ends when an End
        // instruction is reached.
        ip = GetOperand<DWORD>(c, ip + ops::kTarget);
        break;
      }
      case opSetDataElement:
      case opSetDataElementIndexed: {
        if (!evaluate(Tree(c, ip + ops::kSetValue), qk_def::vtUnknown, work)) {
          stop = true;
          break;
        }
        auto* element = GetOperand<qk_expr::CDataElement*>(c, ip + ops::kSetElement);
        // The plain form always writes index 0. The indexed form hands the index tree over
        // unevaluated, and the element works it out.
        if (op == opSetDataElement)
          element->SetValueIndex(work, 0, GetOperand<DWORD>(c, ip + ops::kSetAttribute), instrument);
        else
          element->SetValueIExpr(work, Tree(c, ip + ops::kSetIndex), GetOperand<DWORD>(c, ip + ops::kSetIndexedAttribute),
                                 instrument, this);
        ip += kInstructionSize[op];
        break;
      }
      case opMove: {
        qk_def::TValue v{};
        if (!evaluate(Tree(c, ip + ops::kMoveSourceStart), qk_def::vtLongReal, v)) {
          stop = true;
          break;
        }
        qk::LONGLONG from = Whole(v.LongReal);
        if (!evaluate(Tree(c, ip + ops::kMoveDestinationStart), qk_def::vtLongReal, v)) {
          stop = true;
          break;
        }
        qk::LONGLONG to = Whole(v.LongReal);
        if (!evaluate(Tree(c, ip + ops::kMoveCount), qk_def::vtLongReal, v)) {
          stop = true;
          break;
        }
        qk::LONGLONG count = Whole(v.LongReal);
        auto* source = GetOperand<qk_expr::CDataElement*>(c, ip + ops::kMoveSource);
        auto* destination = GetOperand<qk_expr::CDataElement*>(c, ip + ops::kMoveDestination);
        const DWORD sourceAttribute = GetOperand<DWORD>(c, ip + ops::kMoveSourceAttribute);
        const DWORD destinationAttribute = GetOperand<DWORD>(c, ip + ops::kMoveDestinationAttribute);
        // The copy stops at the first index either side refuses.
        while (count > 0 && from >= -kMoveLimit && from <= kMoveLimit && to >= -kMoveLimit && to <= kMoveLimit) {
          if (!source->GetValueIndex(work, INT(from), sourceAttribute, instrument)) break;
          if (!destination->SetValueIndex(work, INT(to), destinationAttribute, instrument)) break;
          ++from;
          ++to;
          --count;
        }
        ip += kInstructionSize[op];
        break;
      }
      case opPause: {
        if (!evaluate(Tree(c, ip + ops::kExpression), qk_def::vtLongReal, work)) {
          stop = true;
          break;
        }
        // A length of zero or less leaves the state at running, so the procedure only gives up
        // this activation and goes on at the next Prepare without a wait.
        if (work.LongReal > 0) {
          // Whole milliseconds of 32 bits: a longer pause waits the longest.
          const double ms = std::min(std::trunc(work.LongReal * kMsPerSecond), kLongestPauseMs);
          // Ticks per millisecond times milliseconds: at 10,000,000 ticks a second a pause of 1.5
          // s adds 10,000 * 1,500 = 15,000,000 ticks.
          Frame.WakeTime = qk::ULONGLONG(rtbase::ReadCounter()) +
                           qk::ULONGLONG(rtbase::CounterFrequency() / kMsPerSecond) * qk::ULONGLONG(ms);
          Frame.RunState = rsPausing;
        }
        result = false;
        // Moved on before stopping, so that the run resumes after the pause instead of starting it
        // again.
        ip += kInstructionSize[op];
        stop = true;
        break;
      }
      case opWait: {
        if (!evaluate(Tree(c, ip + ops::kExpression), qk_def::vtBoolean, work)) {
          stop = true;
          break;
        }
        // While the condition is false the instruction pointer stays here, so the next activation
        // evaluates the same condition again. Once it is true, a stepwise run ends the stretch so
        // that the data behind the wait can be marked.
        if (work.Boolean) {
          result = !DataDriven(instrument);
          ip += kInstructionSize[op];
        } else {
          result = false;
        }
        stop = true;
        break;
      }
      case opCall: {
        auto args = GetOperand<qk_expr::TParameterArray>(c, ip + ops::kCallArguments);
        const DWORD count = GetOperand<DWORD>(c, ip + ops::kCallCount);
        // The slots only grow and are reused from call to call. The old contents move over by
        // plain copy and the old arrays are deleted without releasing the values, since the new
        // slots now hold them.
        if (Frame.CallSlotCount < count) {
          auto* values = new qk_def::TValue[count]();
          auto* indexes = new DWORD[count]();
          std::copy(Frame.CallValues, Frame.CallValues + Frame.CallSlotCount, values);
          std::copy(Frame.CallIndexes, Frame.CallIndexes + Frame.CallSlotCount, indexes);
          delete[] Frame.CallValues;
          delete[] Frame.CallIndexes;
          Frame.CallValues = values;
          Frame.CallIndexes = indexes;
          Frame.CallSlotCount = count;
        }
        char err[kErrorHigh + 1] = "";
        if (!e->EvalAndCall(GetOperand<DWORD>(c, ip + ops::kCallReceiver), GetOperand<DWORD>(c, ip + ops::kCallMethod),
                            Frame.CallValues, args, reinterpret_cast<INT*>(Frame.CallIndexes), count, work,
                            instrument, this, kErrorHigh, err)) {
          fail(rtbase::StrLength(kErrorHigh, err), err);
          stop = true;
          break;
        }
        // Writes the arguments passed by reference back to their elements after a successful call.
        // The index comes from the slot filled for the call, so the index expression is not
        // evaluated a second time, when the call may have changed what it reads.
        for (DWORD k = 0; k < count; ++k)
          if (args[k].Flag == qk_expr::pfRefDataElement)
            args[k].DataElement->SetValueIndex(Frame.CallValues[k], INT(Frame.CallIndexes[k]), args[k].Attribute,
                                               instrument);
        ip += kInstructionSize[op];
        break;
      }
      case opSend:
        instrument->SingleInstrumentException(GetOperand<std::uintptr_t>(c, ip + ops::kSendModule),
                                              INT(GetOperand<DWORD>(c, ip + ops::kSendReceiver)), 0);
        ip += kInstructionSize[op];
        break;
      case opSound: {
        if (!evaluate(Tree(c, ip + ops::kExpression), qk_def::vtString, work)) {
          stop = true;
          break;
        }
        char name[kSoundNameHigh + 1] = "";
        const char* chars = nullptr;
        DWORD length = 0;
        utilkit::DStrGet(work.String, chars, length);
        // The buffer is zeroed and one longer than the most that is copied, so the name stays
        // zero-terminated; longer names are cut at 259 characters.
        if (chars && length) std::memcpy(name, chars, std::min(length, kSoundNameHigh));
        if (qk_main::WavePlayer) qk_main::WavePlayer->PlayWaveFile(rtbase::StrLength(kSoundNameHigh, name), name, instrument->PRed);
        ip += kInstructionSize[op];
        break;
      }
      case opEnd:
        // The next run starts at the beginning again.
        ip = 0;
        result = false;
        finished = true;
        stop = true;
        break;
      default:
        fail(qk_err::High(qk_proc_::_Unknown_instruction), qk_proc_::_Unknown_instruction);
        stop = true;
        break;
    }
    if (stop) break;
    // Instructions that stop the run leave the loop before this and are not counted.
    if (limit && ++Frame.InstructionCounter >= limit) {
      // Stepping, the stretch loop of Action asks for the stop request and
      // ends the activation; the counter stays at the limit for it.
      if (stepwise) {
        result = true;
        break;
      }
      // In a straight run there is no stretch loop to ask, so the stop request is checked here,
      // once every limit instructions.
      if (instrument->CheckStopRequest()) break;
      Frame.InstructionCounter = 0;
    }
  }
  qk_def::DoneValue(&work);
  // A suspended run asks for another activation, or nothing would bring it back. A finished one
  // needs none, and after a stepwise true Action carries on itself.
  if ((!result || !stepwise) && !finished) instrument->ProcedureException(0);
  // An unfinished run keeps its state, and with rsPausing Prepare knows that it must check the
  // wake time.
  if (finished) Frame.RunState = rsIdle;
  return result;
}

}  // namespace qk_proc
