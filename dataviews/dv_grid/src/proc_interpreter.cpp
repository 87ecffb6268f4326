// The procedure interpreter: a procedure's life (Init, Done, InitData), the
// binding of its calls, the run that steps through the code and hands every
// expression to the formula engine, the state word with its pauses for the
// debugger and its stop requests, the by-reference flags and the kept
// source text.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "expr_tables.h"
#include "proc_internal.h"

namespace sw_comp {

using sw_expr::PutText;
using sw_expr::TExprTreeRecord;
using sw_expr::TValue;

namespace {

// The strings belong to the values and are freed before the array that holds them. A null array is
// allowed.
void FreeValues(TValue* values, std::int32_t count) {
  if (!values) return;
  for (std::int32_t i = 0; i < count; ++i) sw_expr::FreeValueString(values[i]);
  delete[] values;
}

}  // namespace

CProcedure::CProcedure() : args(new TValue[kArgumentValues]) {}

CProcedure::~CProcedure() {
  // Done nulls the pointers it frees, so this is harmless after an owner has already called it.
  // The loop exits are not part of Done and are released separately.
  Done();
  DisposePatches(loopExits);
}

void CProcedure::Init(CCompiler* owner) {
  compiler = owner;
  resultType = 0;
}

// The object can be used again afterwards: DoCompile calls this before each compile. With argCount
// at 0, the next RunCall that has arguments allocates a new array. The compiler pointer is kept.
void CProcedure::Done() {
  frame.DeallocateData();
  InitData();
  FreeValues(args, argCount);
  args = nullptr;
  argCount = 0;
  delete[] byRefFlags;
  byRefFlags = nullptr;
  delete[] sourceText;
  sourceText = nullptr;
  sourceLength = 0;
}

void CProcedure::InitData() {
  DisposeParameters(*this);
  paramCount = 0;
  DisposeCode();
  position = 0;
  // Clearing all bits also drops psBound, so new code will be bound before it runs, and wakes
  // whoever waits on the state.
  ChangeState(0, ~0u);
}

void CProcedure::ChangeState(std::uint32_t set, std::uint32_t clear) {
  // The run and a debugger or stopping thread may change the word together, so the update is
  // retried until no other change came between; a failed exchange reloads old. Clearing is applied
  // last and wins over setting: old 5, set 2, clear 1 gives 7, then 6.
  std::uint32_t old = state.load(std::memory_order_relaxed);
  while (!state.compare_exchange_weak(old, (old | set) & ~clear, std::memory_order_acq_rel)) {
  }
  state.notify_all();
}

void CProcedure::WaitWhile(std::uint32_t bits) const {
  // The wait ends on a change of any bit, so the wanted ones are tested again on each wake.
  for (std::uint32_t s = State(); s & bits; s = State()) state.wait(s, std::memory_order_acquire);
}

void CProcedure::MkVarFlags(vlist::CList& parameters) {
  // The flags are a copy in parameter order, made so that calls can be marked without walking the
  // list. Without parameters the array stays null and paramCount is 0.
  delete[] byRefFlags;
  byRefFlags = nullptr;
  paramCount = parameters.count;
  if (parameters.count == 0) return;
  byRefFlags = new std::uint8_t[parameters.count];
  std::uint32_t i = 0;
  for (vlist::CListElem* e = parameters.first; e; e = e->next) byRefFlags[i++] = static_cast<CParameterListElem*>(e)->byRef;
}

void CProcedure::InitializeVarFlags(sw_expr::TParameter* list, std::int32_t n) {
  // Marks are only added; one already set is left alone. Arguments beyond the declared parameters
  // are skipped.
  if (!byRefFlags || !list) return;
  for (std::int32_t i = 0; i < n && static_cast<std::uint32_t>(i) < paramCount; ++i)
    if (byRefFlags[i]) list[i].byRef = 1;
}

void CProcedure::SetSourceText(const char* text, std::uint32_t length) {
  delete[] sourceText;
  sourceText = nullptr;
  sourceLength = 0;
  if (!text) return;
  // Leading line breaks are dropped but leading blanks stay, so the first line keeps its
  // indentation; at the end blanks and tabs go too. "\r\n  x;\r\n" has length 8 and is kept from 2
  // to 6, giving "  x;" of length 4.
  std::uint32_t from = 0, to = length;
  while (from < to && (text[from] == '\r' || text[from] == '\n')) ++from;
  while (to > from && std::strchr("\r\n\t ", text[to - 1]) && text[to - 1] != 0) --to;
  sourceLength = to - from;
  sourceText = new char[sourceLength + 1];
  std::memcpy(sourceText, text + from, sourceLength);
  sourceText[sourceLength] = 0;
}

// --- Binding --------------------------------------------------------------------------------------

bool CProcedure::Initialize(std::uint32_t msgHigh, char* msg, std::uint32_t, char* second) {
  bool reported = false;
  // Binding must run at most once on the same code. It replaces the signature pointer in a call's
  // word 2 by an index, and a second pass would take that index for a pointer.
  if (!(State() & psBound) && code) {
    for (std::uint32_t at = 0; at + 4 <= capacity;) {
      const std::uint32_t op = Word(at, 0).u;
      if (op == icEnd) break;
      // An unknown instruction has no entry in the size table, so the walk cannot go past it.
      if (op > icEnd) {
        PutText(msgHigh, msg, texts::kUnknownInstruction);
        if (second) second[0] = 0;
        reported = true;
        break;
      }
      if (op == icCall) {
        char* text = static_cast<char*>(Word(at, 2).p);
        // Whatever stands before the last dot is skipped, so "T.Sum__nn" is looked up as
        // "Sum__nn".
        const char* dot = text ? std::strrchr(text, '.') : nullptr;
        const char* sig = dot ? dot + 1 : text ? text : "";
        std::int32_t kind = -1, index = -1;
        std::uint32_t result = 0;
        const std::uint32_t sigHigh = static_cast<std::uint32_t>(std::strlen(sig));
        // The length must be above 0, as the highest index passed is the length minus one and
        // would wrap round for an empty signature.
        const bool found = sigHigh > 0 && compiler->RemapMethod(0, nullptr, sigHigh - 1, sig, kind, index, result);
        // Only the first missing method is reported, but the walk goes on so that the remaining
        // calls are bound and their texts freed too.
        if (!found && !reported) {
          std::string name = sig;
          name = name.substr(0, name.find("__"));
          PutText(msgHigh, msg, (std::string(texts::kNoSuchMethod) + ": " + name).c_str());
          reported = true;
        }
        Word(at, 1).i = found ? kind : ckNone;
        Word(at, 2).p = nullptr;
        Word(at, 2).i = found ? index : -1;
        // sig points into this text, so it is freed only after the look-up and the message are
        // done.
        delete[] text;
      }
      at += kInstructionSize[op];
    }
  }
  // A run inside a run keeps the stop request that is to end both.
  const std::uint32_t set = psBound;
  // CProgram::DoRun binds before it sets current, so an old stop request is cleared there. The
  // runs below it find current set and keep a request made in between.
  const std::uint32_t clear = compiler->current.load(std::memory_order_acquire) ? 0u : std::uint32_t(psStopRequested);
  ChangeState(set, clear);
  return !reported;
}

// --- Running --------------------------------------------------------------------------------------

bool CProcedure::RunCall(std::uint32_t at, std::uint32_t msgHigh, char* msg) {
  const std::int32_t n = Word(at, 4).i;
  // The array only grows and is reused by later calls of this procedure, which saves an allocation
  // for each call.
  if (n > argCount) {
    FreeValues(args, argCount);
    args = new TValue[std::size_t(n)];
    argCount = n;
  }
  auto* list = static_cast<sw_expr::TParameter*>(Word(at, 3).p);
  // No result is asked for, since a call instruction is a statement and has nowhere to put one.
  if (compiler->EvalAndCall(Word(at, 1).i, Word(at, 2).i, args, list, n, nullptr, State() & kDebugFlags, msgHigh,
                            msg))
    return true;
  // On failure the reader is moved to the source position kept in word 5, so that it stands at the
  // failing call.
  compiler->engine->reader.Seek(Word(at, 5).u);
  return false;
}

bool CProcedure::DoRun(TValue* result, std::uint32_t flags, std::uint32_t msgHigh, char* msg) {
  // Evaluation and calls write to msg without testing it, so a null one is replaced by this
  // buffer, with 0 as its highest index.
  char dummy[2];
  if (!msg) {
    msg = dummy;
    msgHigh = 0;
  }
  msg[0] = 0;
  if (!Initialize(msgHigh, msg, sizeof scratch - 1, scratch)) return false;
  if (!code) return false;
  sw_expr::CTableExprEngine& e = *compiler->engine;
  ChangeState(psRunning | (flags & kDebugFlags), 0);
  TValue v;
  bool ok = true;
  position = 0;
  for (bool running = true; running;) {
    // One snapshot serves the whole step, so the stop, pause and breakpoint tests agree with each
    // other.
    const std::uint32_t s = State();
    // A stopped run ends with ok still TRUE and the result untouched. The test stands before the
    // pause test so that a paused run can be stopped as well.
    if (s & psStopRequested) break;
    if (s & psPaused) {
      // Any change of the state word wakes the run, and the loop then tests the stop and pause
      // bits afresh.
      state.wait(s, std::memory_order_acquire);
      continue;
    }
    // Code that reaches its capacity without an end instruction ends the run normally.
    if (position + 4 > capacity) break;
    const std::uint32_t at = position;
    auto expr = [&](std::uint32_t word) { return static_cast<TExprTreeRecord*>(Word(at, word).p); };
    // The value of the expression in the word, as any type, into v.
    auto any = [&](std::uint32_t word) {
      // The value is reused from step to step, so the string of the previous one is freed before
      // it is overwritten.
      sw_expr::FreeValueString(v);
      v = TValue();
      return compiler->EvaluateAnyExpression(expr(word), v, msgHigh, msg);
    };
    switch (Word(at, 0).u) {
      case icMark:
        // Word 1 holds the source position and word 2 is nonzero where a breakpoint stands. Single
        // stepping pauses at each mark, whatever word 2 says.
        if ((s & psSingleStep) || ((s & psBreakpoints) && Word(at, 2).u)) {
          // Paused before the debugger hears of it, so that its resumption is never lost.
          ChangeState(psPaused, 0);
          compiler->SetArrow(Word(at, 1).u);
        }
        // The position moves past the mark before the pause takes effect on the next turn, so a
        // resumed run does not stop at the same mark again.
        position += kInstructionSize[icMark];
        break;
      case icJump: position = static_cast<std::uint32_t>(Word(at, 1).i); break;
      case icJumpIfTrue: case icJumpIfFalse: {
        sw_expr::FreeValueString(v);
        v = TValue();
        if (!compiler->EvaluateExpression(expr(2), sw_expr::vtBoolean, v, msgHigh, msg)) {
          ok = running = false;
          break;
        }
        // One comparison serves both instructions: a false value with icJumpIfFalse compares false
        // with false and jumps. Not jumping uses the size of icJumpIfTrue for both, so the two
        // must stay equally long.
        const bool jump = (v.byte != 0) == (Word(at, 0).u == icJumpIfTrue);
        position = jump ? static_cast<std::uint32_t>(Word(at, 1).i) : at + kInstructionSize[icJumpIfTrue];
        break;
      }
      case icSetVar: {
        if (!any(2)) {
          ok = running = false;
          break;
        }
        e.SetVar(static_cast<sw_expr::CVarTreeElem*>(Word(at, 1).p)->atom, v);
        position += kInstructionSize[icSetVar];
        break;
      }
      case icSetArrayElem: {
        TValue index;
        // The index is evaluated before the value, which matters when either expression calls
        // something that changes variables.
        if (!compiler->EvaluateExpression(expr(3), sw_expr::vtReal, index, msgHigh, msg)) {
          ok = running = false;
          break;
        }
        if (!any(2)) {
          ok = running = false;
          break;
        }
        std::int64_t i = 0;
        // Outside the bounds, or of another type, nothing is stored.
        if (sw_expr::CheckedTruncate(index.real, i) && i >= INT32_MIN && i <= INT32_MAX)
          e.SetArrayElement(static_cast<sw_expr::CArrayTreeElem*>(Word(at, 1).p)->atom, static_cast<std::int32_t>(i),
                            v);
        position += kInstructionSize[icSetArrayElem];
        break;
      }
      case icSetCell: {
        if (!any(4)) {
          ok = running = false;
          break;
        }
        // Without a host the value is still evaluated, for what it calls, and then dropped.
        if (compiler->host) compiler->host->PutValue(Word(at, 1).i, Word(at, 2).i, Word(at, 3).i, v);
        position += kInstructionSize[icSetCell];
        break;
      }
      case icCall:
        if (!RunCall(at, msgHigh, msg)) {
          ok = running = false;
          break;
        }
        position += kInstructionSize[icCall];
        break;
      case icReturn: {
        // Without a result value (a procedure called as a statement) the
        // expression is still evaluated for what it calls, its value dropped
        // and a failing evaluation leaves the run's answer TRUE.
        TExprTreeRecord* x = expr(1);
        if (x) {
          TValue r;
          const bool evaluated = compiler->EvaluateAnyExpression(x, r, msgHigh, msg);
          if (result) {
            ok = evaluated;
            if (ok) {
              sw_expr::CopyTValue(*result, r);
              // Only a string result may carry a string pointer; clearing it otherwise keeps a
              // stray one from reaching the caller.
              if (result->type != sw_expr::vtString) result->str = nullptr;
            }
          } else if (!evaluated) {
            msg[0] = 0;
          }
          sw_expr::FreeValueString(r);
        }
        running = false;
        break;
      }
      case icEnd: running = false; break;
      default:
        PutText(msgHigh, msg, texts::kUnknownInstruction);
        ok = running = false;
        break;
    }
  }
  sw_expr::FreeValueString(v);
  // Dropping psRunning wakes a WaitWhile. A stop request is left set, so that the runs further out
  // can still be told apart from fresh ones; Initialize, Invoke or CProgram::DoRun clears it.
  ChangeState(0, (flags & kDebugFlags) | psRunning);
  position = 0;
  return ok;
}

}  // namespace sw_comp
