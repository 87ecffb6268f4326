// The procedure compiler's statements: a procedure's declarations and
// block, the emission of fixed-size instructions with the code limit, the
// forward jumps that are patched when their target is known, and each
// statement's code (loops, for, if, goto and labels, return, stop,
// assignments to variables, array elements and cells, and calls).
#include <cstring>
#include <string>

#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "expr_tables.h"
#include "proc_internal.h"

namespace sw_comp {

using sw_expr::PutText;
using sw_expr::TExprTreeRecord;

namespace {

// Words that end a block unread.
const char* const kReservedWords[] = {"begin", "by",     "const", "do",   "else", "elsif", "end",   "end_procedure",
                                      "label", "return", "static", "then", "to",   "until", "var"};

// The expression kind a result type is read as: expressions give every
// number as a real, which any numeric result type takes.
std::uint32_t ResultKind(std::uint32_t type) {
  // Each numeric result type collapses to the one real kind, and other types, vtAny among them,
  // pass through unchanged. RdReturn relies on that when it compares the kind with vtAny.
  if (sw_expr::IsNumericType(type)) return sw_expr::vtReal;
  return type;
}

// A step expression: literals, constants and arithmetic on them. The step
// is evaluated once, when the loop is compiled, so a variable, a cell or a
// call (real as they are) would fix the value they had at the compile:
// they are refused as not constant.
bool IsConstantExpression(const TExprTreeRecord* n) {
  // A missing operand counts as constant, so an arithmetic node with only one child is judged by
  // that child alone. The check walks the tree from the top: 2 * 3 + 1 passes, while 2 * n fails
  // at the variable and takes the whole expression down with it.
  if (!n) return true;
  switch (n->code) {
    case sw_expr::ncLiteral: case sw_expr::ncConst: case sw_expr::ncMacro: return true;
    case sw_expr::ncAdd: case sw_expr::ncSub: case sw_expr::ncMul: case sw_expr::ncDiv:
      return IsConstantExpression(n->op[0]) && IsConstantExpression(n->op[1]);
    default: return false;
  }
}

}  // namespace

// --- Code buffer and emission ---------------------------------------------------------------------

void CProcedure::NewCode() {
  // Old code is released first, because its instructions own expressions and arguments that
  // deleting the array alone would not free.
  DisposeCode();
  capacity = kCodeLimit + 4;
  code = new TCodeWord[capacity / 4];
  // Unwritten words read as icEnd, the opcode at which DisposeCode stops its walk.
  for (std::uint32_t i = 0; i < capacity / 4; ++i) {
    code[i].p = nullptr;
    code[i].u = icEnd;
  }
  position = 0;
  used = 0;
}

// Appends one instruction and returns its offset, which callers use to fill in the operands.
// Offsets advance by four per code word, so a size of 12 covers three words. The limit is tested
// before anything is written, so an overflow leaves position and the code as they were. The
// expressions in owned are those no instruction holds yet; they are disposed of before the throw,
// because the caller gets no chance to do it.
std::uint32_t CProcedure::Emit(std::uint32_t op, std::initializer_list<TExprTreeRecord*> owned) {
  const std::uint32_t size = kInstructionSize[op];
  if (!code || position + size > kCodeLimit) {
    for (TExprTreeRecord* e : owned) compiler->engine->DisposeExpression(e);
    throw TCodeOverflow{};
  }
  const std::uint32_t at = position;
  // Operands start as null, so an instruction whose operands were never filled in gives
  // DisposeCode nothing to release.
  for (std::uint32_t i = 0; i < size / 4; ++i) Word(at, i).p = nullptr;
  Word(at, 0).u = op;
  position += size;
  if (position > used) used = position;
  return at;
}

// Writes a mark with the source position and a flag of 1 when that position is a break, else 0.
// The mark does not keep the expressions in owned. They are passed only so that they are freed if
// the mark itself overflows, before the instruction that will hold them exists.
void CProcedure::EmitMark(std::uint32_t sourcePos, std::initializer_list<TExprTreeRecord*> owned) {
  const bool brk = compiler->IsBreak(sourcePos);
  const std::uint32_t at = Emit(icMark, owned);
  Word(at, 1).u = sourcePos;
  Word(at, 2).u = brk ? 1 : 0;
  Word(at, 3).u = 0;
}

// Target -1 stands for a target not known yet; the caller must then patch the returned offset or
// put it on a patch list. A condition belongs to the jump once this returns, and is already
// disposed of if it throws.
std::uint32_t CProcedure::EmitJump(std::uint32_t op, std::int32_t target, TExprTreeRecord* condition) {
  const std::uint32_t at = condition ? Emit(op, {condition}) : Emit(op);
  Word(at, 1).i = target;
  // Only conditional jumps carry an expression, which matches the opcodes for which DisposeCode
  // frees word 2.
  if (op != icJump) Word(at, 2).p = condition;
  return at;
}

// Remembers the offset of a jump rather than a pointer into the code, so the entry does not depend
// on where the code array lies.
void CProcedure::AddPatch(vlist::CList& list, std::uint32_t jump) {
  auto* p = new CPatchElem;
  p->offset = static_cast<std::int32_t>(jump);
  list.Append(p);
}

// Resolves the jumps waiting in the list to one target and then frees the entries, so each waiting
// jump is patched once.
void CProcedure::PatchAll(vlist::CList& list, std::uint32_t target) {
  for (vlist::CListElem* e = list.first; e; e = e->next)
    Patch(static_cast<std::uint32_t>(static_cast<CPatchElem*>(e)->offset), target);
  DisposePatches(list);
}

// A name longer than kLabelHigh is never found. Without the length test it would match a label
// that merely shares its first kLabelHigh characters.
CLabelElem* CProcedure::FindLabel(const char* name) {
  if (!labels) return nullptr;
  for (vlist::CListElem* e = labels->first; e; e = e->next)
    if (std::strncmp(static_cast<CLabelElem*>(e)->name, name, kLabelHigh) == 0 && std::strlen(name) <= kLabelHigh)
      return static_cast<CLabelElem*>(e);
  return nullptr;
}

// Fixes the label at the next instruction to be emitted and resolves the gotos that came before
// it. From then on the address is not negative, so RdGoto writes it straight into its jumps.
void CProcedure::PlaceLabel(CLabelElem* label) {
  label->address = static_cast<std::int32_t>(position);
  PatchAll(label->pending, position);
}

// Walks the instructions from the start, using each opcode's size to reach the next, and frees
// what their operands own. It goes by used rather than position, because position is set back to 0
// after compiling. A new instruction that owns an operand needs its own case here, or that operand
// leaks.
void CProcedure::DisposeCode() {
  if (!code) return;
  sw_expr::CTableExprEngine* e = compiler ? compiler->engine : nullptr;
  const bool bound = State() & psBound;
  for (std::uint32_t at = 0; at + 4 <= used;) {
    const std::uint32_t op = Word(at, 0).u;
    if (op > icEnd || op == icEnd) break;
    auto expr = [&](std::uint32_t i) {
      auto* x = static_cast<TExprTreeRecord*>(Word(at, i).p);
      if (e && x) e->DisposeExpression(x);
    };
    switch (op) {
      case icJumpIfTrue: case icJumpIfFalse: expr(2); break;
      case icSetVar: expr(2); break;
      case icSetArrayElem: expr(2); expr(3); break;
      case icSetCell: expr(4); break;
      case icReturn: expr(1); break;
      case icCall: {
        // Word 2 holds the text allocated by RdAssignmentOrCall only while the procedure is not
        // bound, so it must not be deleted after that.
        if (!bound) delete[] static_cast<char*>(Word(at, 2).p);
        auto* args = static_cast<sw_expr::TParameter*>(Word(at, 3).p);
        if (compiler) compiler->DisposeArguments(args, Word(at, 4).i);
        break;
      }
      default: break;
    }
    at += kInstructionSize[op];
  }
  delete[] code;
  code = nullptr;
  capacity = used = position = 0;
}

// Closes the code: resolves the end label, gives up the label list, adds the final icEnd and trims
// the array. The end label is placed before icEnd is emitted, so the jumps made by stop land
// exactly on that instruction.
bool CProcedure::FinishCode(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second) {
  bool ok = true;
  if (labels) {
    if (labels->first) PlaceLabel(static_cast<CLabelElem*>(labels->first));
    // The list object is deleted whether or not this call succeeds, and labels is set to null so
    // that ReadProcedure does not free it a second time.
    ok = compiler->DisposeLabelList(*labels, msgHigh, msg, secondHigh, second);
    delete labels;
    labels = nullptr;
  }
  if (!ok) return false;
  // The final instruction counts against the code limit too. The overflow is caught here because
  // ReadProcedure calls this method outside its own try block.
  try {
    Emit(icEnd);
  } catch (const TCodeOverflow&) {
    return Fail(msgHigh, msg, texts::kCodeTooLong);
  }
  // Cut to the used length.
  auto* cut = new TCodeWord[used / 4];
  // The words are copied as they are, so the expressions, texts and arguments they point to pass
  // to the shorter array. Only the old array is deleted, not what it refers to.
  for (std::uint32_t i = 0; i < used / 4; ++i) cut[i] = code[i];
  delete[] code;
  code = cut;
  capacity = used;
  position = 0;
  return true;
}

// --- Procedures -----------------------------------------------------------------------------------

bool CProcedure::ReadProcedure(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second,
                               vlist::CList& parameters) {
  // Checks the opening word without consuming it, takes over the parameters, declares them in a
  // new stack frame, then compiles the declarations and the block. The caller's parameter list is
  // used up either way: disposed of when the opening word is wrong, otherwise moved into this
  // procedure.
  InitData();
  labels = new vlist::CList;
  std::uint32_t pos = 0;
  vtape::TToken& t = compiler->token;
  // The last argument makes this a look ahead, so RdProgram reads the same word again and acts on
  // it.
  const bool peeked = compiler->ReadToken(pos, t, true);
  const bool identifier = peeked && t.Kind == vtape::tkIdentifier;
  bool opens = false;
  if (identifier)
    for (const char* w : {"begin", "var", "static", "const", "label"}) opens = opens || std::strcmp(t.Text, w) == 0;
  if (!opens) {
    if (identifier) PutText(secondHigh, second, t.Text);
    DisposeLabels(*labels);
    delete labels;
    labels = nullptr;
    DisposeParameters(parameters);
    return Fail(msgHigh, msg, identifier ? texts::kExpectedDeclaration : texts::kExpectedIdentifier);
  }
  // From here on there is no early return: the failures below only clear ok, so the frame is
  // popped at the end in those cases as well.
  compiler->engine->PushStackFrame(&frame, false);
  // The procedure takes the parameters over.
  first = parameters.first;
  last = parameters.last;
  count = parameters.count;
  current = nullptr;
  paramCount = count;
  // The elements now hang on this procedure's own list. Emptying the caller's list keeps the two
  // from owning the same elements.
  parameters.Reset();
  bool ok = ParameterListToStackFrame(msgHigh, msg, secondHigh, second);
  if (ok) {
    NewCode();
    // The end label must be the first in the list, ahead of those the procedure declares, because
    // stop and FinishCode both reach it as labels->first.
    auto* end = new CLabelElem;
    PutText(kLabelHigh, end->name, kEndLabel);
    labels->Append(end);
    try {
      ok = RdProgram(msgHigh, msg);
    } catch (const TCodeOverflow&) {
      ok = Fail(msgHigh, msg, texts::kCodeTooLong);
    }
    if (ok) ok = FinishCode(msgHigh, msg, secondHigh, second);
  }
  // Still set only when compiling failed before FinishCode could dispose of the list.
  if (labels) {
    DisposeLabels(*labels);
    delete labels;
    labels = nullptr;
  }
  DisposePatches(loopExits);
  compiler->engine->PopStackFrame();
  position = 0;
  return ok;
}

// Declares each parameter as a variable of the frame just pushed and keeps its handle in the
// parameter. It stops at the first failure; variables already added stay in the frame, which
// ReadProcedure pops.
bool CProcedure::ParameterListToStackFrame(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh,
                                           char* second) {
  for (vlist::CListElem* e = first; e; e = e->next) {
    auto* p = static_cast<CParameterListElem*>(e);
    sw_expr::TValue v;
    v.type = p->type;
    // Cleared so that a message written by AddVar can be told from none. If msg is still empty
    // after a negative handle, the redefinition text is used instead.
    msg[0] = 0;
    p->handle = compiler->engine->AddVar(msgHigh, msg, kNameHigh, p->name, v, 1);
    if (p->handle < 0) {
      PutText(secondHigh, second, p->name);
      return msg[0] ? false : Fail(msgHigh, msg, texts::kRedefined);
    }
  }
  return true;
}

// Takes declarations in any order and number until begin, and then hands over to the block. Since
// var, static, const and label are handled in a loop, a second var section after a const section
// is accepted.
bool CProcedure::RdProgram(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  for (;;) {
    std::uint32_t pos = 0;
    if (!c.ReadToken(pos, c.token, false)) return Fail(msgHigh, msg, texts::kExpectedDeclaration);
    const vtape::TToken& t = c.token;
    if (Is(t, "begin")) return RdBlock(msgHigh, msg);
    bool ok;
    if (Is(t, "var")) ok = c.ReadVar(msgHigh, msg, 0);
    else if (Is(t, "static")) ok = c.ReadVar(msgHigh, msg, 1);
    else if (Is(t, "const")) ok = c.ReadConst(msgHigh, msg);
    else if (Is(t, "label")) ok = c.RdLabelList(*labels, msgHigh, msg) && c.ReadSemicolon(msgHigh, msg);
    else return Fail(msgHigh, msg, texts::kExpectedDeclaration);
    if (!ok) return false;
  }
}

// Reads statements separated by semicolons and leaves the token that ends the block unread, so
// that the caller can check it. A semicolon before the end is harmless: after "a; end" RdStatement
// sees end, reads nothing and returns true, and the block stops there.
bool CProcedure::RdBlock(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  for (;;) {
    if (!RdStatement(msgHigh, msg)) return false;
    std::uint32_t pos = 0;
    if (!c.ReadToken(pos, c.token, true)) return false;
    if (c.token.Kind != vtape::tkSemicolon) return true;
    c.ReadToken(pos, c.token, false);
  }
}

// Consumes one token and copies its text if it is an identifier. For another kind of token the
// word stays empty and the result is still true, so RdIf finds no match and reports what it
// expected.
bool CProcedure::NextWord(char (&word)[256]) {
  std::uint32_t pos = 0;
  word[0] = 0;
  if (!compiler->ReadToken(pos, compiler->token, false)) return false;
  if (compiler->token.Kind == vtape::tkIdentifier) PutText(sizeof word - 1, word, compiler->token.Text);
  return true;
}

// Looks at the next token and consumes it only when a keyword or a label is recognised. Something
// that cannot start a statement is left unread and counts as an empty statement, which lets
// RdBlock return to the construct that owns the closing word.
bool CProcedure::RdStatement(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  std::uint32_t pos = 0;
  if (!c.ReadToken(pos, c.token, true)) return false;
  if (c.token.Kind != vtape::tkIdentifier) return true;
  PutText(sizeof scratch - 1, scratch, c.token.Text);
  // A copy of the word is kept because c.token is overwritten by the next read.
  const std::string w = scratch;
  auto take = [&] { c.ReadToken(pos, c.token, false); };
  // Keywords by their first letter; exit and continue only inside a loop.
  enum { kNone, kContinue, kExit, kFor, kGoto, kIf, kLoop, kRepeat, kReturn, kStop, kWhile } keyword = kNone;
  switch (w[0]) {
    case 'c': if (inLoop && w == "continue") keyword = kContinue; break;
    // Outside a loop the word is not a keyword, so it goes on to the label and assignment checks
    // below like other names.
    case 'e': if (inLoop && w == "exit") keyword = kExit; break;
    case 'f': if (w == "for") keyword = kFor; break;
    case 'g': if (w == "goto") keyword = kGoto; break;
    case 'i': if (w == "if") keyword = kIf; break;
    case 'l': if (w == "loop") keyword = kLoop; break;
    case 'r': keyword = w == "repeat" ? kRepeat : w == "return" ? kReturn : kNone; break;
    case 's': if (w == "stop") keyword = kStop; break;
    case 'w': if (w == "while") keyword = kWhile; break;
    default: break;
  }
  if (keyword != kNone) take();
  switch (keyword) {
    case kContinue:
      EmitMark(pos);
      EmitJump(icJump, loopStart);
      return true;
    case kExit:
      EmitMark(pos);
      // The end of the loop is not known yet, so the jump waits in loopExits until RdLoop patches
      // it.
      AddPatch(loopExits, EmitJump(icJump, -1));
      return true;
    case kStop:
      EmitMark(pos);
      // Stop is a jump to the end label, patched in FinishCode. It is not a return, so no result
      // expression is read.
      AddPatch(static_cast<CLabelElem*>(labels->first)->pending, EmitJump(icJump, -1));
      return true;
    case kFor: return RdFor(msgHigh, msg, pos);
    case kGoto: return RdGoto(msgHigh, msg);
    case kIf: return RdIf(msgHigh, msg, pos);
    case kLoop: return RdLoop(msgHigh, msg, pos);
    case kRepeat: return RdRepeat(msgHigh, msg);
    case kReturn: return RdReturn(msgHigh, msg);
    case kWhile: return RdWhile(msgHigh, msg);
    case kNone: break;
  }
  // This test comes before the label lookup and the assignment, so a closing word such as until is
  // never taken for a name.
  for (const char* r : kReservedWords)
    if (w == r) return true;
  if (CLabelElem* label = FindLabel(scratch)) {
    take();
    if (!c.ReadSomeToken(msgHigh, msg, vtape::tkColon)) return Fail(msgHigh, msg, texts::kExpectedColon);
    if (label->address >= 0) return Fail(msgHigh, msg, texts::kLabelTwice);
    PlaceLabel(label);
    // The label's statement is read by calling this method again, so several labels may stand
    // before one statement, and a label directly before end marks an empty one.
    return RdStatement(msgHigh, msg);
  }
  scratch[0] = 0;
  return RdAssignmentOrCall(msgHigh, msg);
}

// --- Loops ----------------------------------------------------------------------------------------

bool CProcedure::RdWhile(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  TExprTreeRecord* cond = nullptr;
  if (!c.ReadExpression(msgHigh, msg, cond, sw_expr::vtBoolean)) return false;
  // The loop address is taken before the mark, so the jump back passes the mark and tests the
  // condition again on each round.
  const std::uint32_t loop = position;
  std::uint32_t pos = 0;
  c.ReadToken(pos, c.token, true);
  EmitMark(pos, {cond});
  // The jump owns the condition from here on, so the error returns below need not free it.
  const std::uint32_t exit = EmitJump(icJumpIfFalse, -1, cond);
  if (!c.ReadToken(pos, c.token, false) || !Is(c.token, "do")) return Fail(msgHigh, msg, texts::kExpectedDo);
  if (!RdBlock(msgHigh, msg)) return false;
  if (!c.ReadToken(pos, c.token, false) || !Is(c.token, "end")) return Fail(msgHigh, msg, texts::kExpectedEnd);
  EmitJump(icJump, static_cast<std::int32_t>(loop));
  // Patched after the backward jump has been emitted, so a false condition continues just past
  // that jump.
  Patch(exit, position);
  return true;
}

bool CProcedure::RdRepeat(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  // The body comes before the test and therefore runs at least once. The conditional jump at the
  // bottom goes back while the condition is false, so no forward patch is needed.
  const std::uint32_t loop = position;
  if (!RdBlock(msgHigh, msg)) return false;
  std::uint32_t pos = 0;
  const bool read = c.ReadToken(pos, c.token, false);
  EmitMark(pos);
  if (!read || !Is(c.token, "until")) return Fail(msgHigh, msg, texts::kExpectedUntil);
  TExprTreeRecord* cond = nullptr;
  if (!c.ReadExpression(msgHigh, msg, cond, sw_expr::vtBoolean)) return false;
  EmitJump(icJumpIfFalse, static_cast<std::int32_t>(loop), cond);
  return true;
}

bool CProcedure::RdLoop(std::uint32_t msgHigh, char* msg, std::uint32_t pos) {
  CCompiler& c = *compiler;
  const std::int32_t outerStart = loopStart;
  const std::uint8_t outerIn = inLoop;
  // The exits of the enclosing loop are set aside, so that the PatchAll at the end of this loop
  // resolves only its own. Without this, an exit written in the outer loop before an inner one
  // would land behind the inner loop.
  vlist::CList outerExits;
  outerExits.first = loopExits.first;
  outerExits.last = loopExits.last;
  outerExits.count = loopExits.count;
  loopExits.Reset();
  // Puts the outer loop's state back on each way out, including the throw on code overflow. Exits
  // of this loop that are still unpatched are freed first, as their list is about to be replaced.
  struct TRestore {
    CProcedure& p;
    vlist::CList& outer;
    std::int32_t start;
    std::uint8_t in;
    ~TRestore() {
      DisposePatches(p.loopExits);
      p.loopExits.first = outer.first;
      p.loopExits.last = outer.last;
      p.loopExits.count = outer.count;
      outer.Reset();
      p.loopStart = start;
      p.inLoop = in;
    }
  } restore{*this, outerExits, outerStart, outerIn};
  const std::uint32_t loop = position;
  // A continue jumps here, to the mark at the head of the loop. The for, while and repeat
  // statements do not set loopStart or inLoop, so exit and continue inside them act on the
  // enclosing loop statement.
  loopStart = static_cast<std::int32_t>(loop);
  inLoop = 1;
  EmitMark(pos);
  if (!RdBlock(msgHigh, msg)) return false;
  inLoop = outerIn;
  std::uint32_t at = 0;
  if (!c.ReadToken(at, c.token, false) || !Is(c.token, "end")) return Fail(msgHigh, msg, texts::kExpectedEnd);
  if (position != loop) {
    EmitMark(at);
    EmitJump(icJump, static_cast<std::int32_t>(loop));
  }
  // Exits land after the backward jump, on whatever is emitted next.
  PatchAll(loopExits, position);
  return true;
}

// Compiles to a single assignment of the start value, a test at the head, the body, the addition
// of the step and a jump back to the test. From 1 to 5 by 2 the body runs with 1, 3 and 5; the
// counter then becomes 7, and 7 > 5 leaves the loop.
bool CProcedure::RdFor(std::uint32_t msgHigh, char* msg, std::uint32_t pos) {
  CCompiler& c = *compiler;
  sw_expr::CTableExprEngine& e = *c.engine;
  char name[vtape::kMaxTokenText + 1] = {};
  std::uint64_t handle = 0;
  std::uint32_t type = 0;
  std::int32_t low = 0, high = 0;
  std::uint32_t at = 0;
  if (!c.ReadToken(at, c.token, false) || c.token.Kind != vtape::tkIdentifier)
    return Fail(msgHigh, msg, texts::kExpectedCounter);
  PutText(sizeof name - 1, name, c.token.Text);
  sw_expr::CVarTreeElem* counter = nullptr;
  // The counter must be a plain variable of type real, since the test and the addition below are
  // built as real expressions on it.
  if (c.IsVariable(kNameHigh, name, handle, type, low, high) && sw_expr::GetDEKind(handle) == sw_expr::dkVar &&
      type == sw_expr::vtReal)
    counter = c.FindVarElem(sw_expr::GetDEHandle(handle));
  if (!counter) return Fail(msgHigh, msg, texts::kExpectedCounter);
  // Each call makes a new node that points at the counter's own value, so it reads the current
  // value at run time. The test and the addition need separate nodes because each tree is disposed
  // of on its own.
  auto varNode = [&] {
    TExprTreeRecord* n = e.TreeAlloc();
    n->code = sw_expr::ncVar;
    n->var = &counter->value;
    n->atom = counter->atom;
    return n;
  };
  TExprTreeRecord* from = nullptr;
  if (!c.ReadEqu(msgHigh, msg) || !c.ReadExpression(msgHigh, msg, from, sw_expr::vtReal)) return false;
  std::uint32_t set = Emit(icSetVar, {from});
  Word(set, 1).p = counter;
  Word(set, 2).p = from;
  if (!c.ReadToken(at, c.token, false) || !Is(c.token, "to")) return Fail(msgHigh, msg, texts::kExpectedTo);
  TExprTreeRecord* to = nullptr;
  if (!c.ReadExpression(msgHigh, msg, to, sw_expr::vtReal)) return false;
  // Taken after the start assignment, so the jump back does not reset the counter. The limit
  // expression is part of the test and is evaluated again on each round.
  const std::uint32_t loop = position;
  EmitMark(pos, {to});
  TExprTreeRecord* test = e.TreeAlloc();
  test->code = sw_expr::ncGt;
  test->type = sw_expr::vtReal;
  test->op[0] = varNode();
  test->op[1] = to;
  test->height = to->height + 1;
  // The test is emitted before the step has been read. The instruction holds a pointer to the
  // tree, so its comparison can still be changed afterwards. The limit now belongs to the test and
  // is freed with it.
  const std::uint32_t exit = EmitJump(icJumpIfTrue, -1, test);
  double step = 1.0;
  if (!c.ReadToken(at, c.token, false) || (!Is(c.token, "by") && !Is(c.token, "do")))
    return Fail(msgHigh, msg, texts::kExpectedByDo);
  if (Is(c.token, "by")) {
    TExprTreeRecord* s = nullptr;
    if (!c.ReadExpression(msgHigh, msg, s, sw_expr::vtReal)) return false;
    if (!IsConstantExpression(s)) {
      e.DisposeExpression(s);
      return Fail(msgHigh, msg, texts::kStepNotConstant);
    }
    sw_expr::TValue v;
    const bool ok = c.EvaluateExpression(s, sw_expr::vtReal, v, msgHigh, msg);
    // The step tree is freed on success and failure alike, because only its value goes into the
    // code.
    e.DisposeExpression(s);
    if (!ok) return Fail(msgHigh, msg, texts::kStepNotConstant);
    step = v.real;
    if (!c.ReadToken(at, c.token, false) || !Is(c.token, "do")) return Fail(msgHigh, msg, texts::kExpectedDo);
  }
  // A negative step counts down, so the loop must end when the counter falls below the limit. From
  // 3 to 1 by -1 the body runs with 3, 2 and 1, and 0 < 1 ends it.
  if (step < 0) test->code = sw_expr::ncLt;
  if (!RdBlock(msgHigh, msg)) return false;
  TExprTreeRecord* add = e.TreeAlloc();
  add->code = sw_expr::ncAdd;
  add->op[0] = varNode();
  TExprTreeRecord* lit = e.TreeAlloc();
  lit->code = sw_expr::ncLiteral;
  lit->type = sw_expr::vtReal;
  sw_expr::SetValueLongReal(lit->value, step);
  add->op[1] = lit;
  // The sum has two leaves under one operator, hence a height of 2.
  add->height = 2;
  set = Emit(icSetVar, {add});
  Word(set, 1).p = counter;
  Word(set, 2).p = add;
  EmitJump(icJump, static_cast<std::int32_t>(loop));
  Patch(exit, position);
  if (!c.ReadToken(at, c.token, false) || !Is(c.token, "end")) return Fail(msgHigh, msg, texts::kExpectedEnd);
  return true;
}

// --- if, goto, return -----------------------------------------------------------------------------

bool CProcedure::RdIf(std::uint32_t msgHigh, char* msg, std::uint32_t pos) {
  CCompiler& c = *compiler;
  // Holds the jumps that leave a finished branch for the end of the whole if. The guard frees the
  // entries when an error or an overflow leaves the method early.
  vlist::CList ends;
  struct TFree {
    vlist::CList& l;
    ~TFree() { DisposePatches(l); }
  } freeEnds{ends};
  TExprTreeRecord* cond = nullptr;
  if (!c.ReadExpression(msgHigh, msg, cond, sw_expr::vtBoolean)) return false;
  EmitMark(pos, {cond});
  // The one jump whose target is the next branch. Each elsif patches it and replaces it with its
  // own; an else patches it for the last time.
  std::uint32_t pending = EmitJump(icJumpIfFalse, -1, cond);
  bool needsTarget = true;
  std::uint32_t at = 0;
  if (!c.ReadToken(at, c.token, false) || !Is(c.token, "then")) return Fail(msgHigh, msg, texts::kExpectedThen);
  if (!RdBlock(msgHigh, msg)) return false;
  char word[256];
  bool more = NextWord(word);
  bool elsif = false, hadElse = false;
  while (more && std::strcmp(word, "elsif") == 0) {
    elsif = true;
    const std::uint32_t elsifPos = c.engine->reader.GetTokenPosition().Offset;
    TExprTreeRecord* ci = nullptr;
    if (!c.ReadExpression(msgHigh, msg, ci, sw_expr::vtBoolean)) return false;
    EmitMark(elsifPos, {ci});
    // This jump does not own the elsif condition, so an overflow here has to free it before
    // passing the exception on.
    try {
      AddPatch(ends, EmitJump(icJump, -1));
    } catch (const TCodeOverflow&) {
      c.engine->DisposeExpression(ci);
      throw;
    }
    // Patched after the jump that ends the previous branch, so a false condition arrives at the
    // next test while a branch that has run skips it.
    Patch(pending, position);
    pending = EmitJump(icJumpIfFalse, -1, ci);
    if (!c.ReadToken(at, c.token, false) || !Is(c.token, "then")) return Fail(msgHigh, msg, texts::kExpectedThen);
    EmitMark(elsifPos);
    if (!RdBlock(msgHigh, msg)) return false;
    more = NextWord(word);
  }
  if (more && std::strcmp(word, "else") == 0) {
    hadElse = true;
    if (elsif) EmitMark(c.engine->reader.GetTokenPosition().Offset);
    AddPatch(ends, EmitJump(icJump, -1));
    Patch(pending, position);
    // The last conditional jump already leads to the else branch. Patching it again at the end
    // would make a false condition skip that branch.
    needsTarget = false;
    if (!RdBlock(msgHigh, msg)) return false;
    more = NextWord(word);
  }
  if (!more || std::strcmp(word, "end") != 0)
    return Fail(msgHigh, msg, hadElse ? texts::kExpectedEnd : elsif ? texts::kExpectedElseEnd : texts::kExpectedElsifElseEnd);
  PatchAll(ends, position);
  // Without an else, the last false condition continues behind the if.
  if (needsTarget) Patch(pending, position);
  return true;
}

bool CProcedure::RdGoto(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  std::uint32_t pos = c.engine->reader.GetTokenPosition().Offset;
  std::uint32_t at = 0;
  if (!c.ReadToken(at, c.token, false) || c.token.Kind != vtape::tkIdentifier)
    return Fail(msgHigh, msg, texts::kExpectedIdentifier);
  CLabelElem* label = FindLabel(c.token.Text);
  if (!label) return Fail(msgHigh, msg, texts::kUndefinedLabel);
  EmitMark(pos);
  // For a label already placed this writes its final address. For one still ahead the address is
  // negative and only fills the slot until PlaceLabel patches the jump.
  const std::uint32_t jump = EmitJump(icJump, label->address);
  if (label->address < 0) AddPatch(label->pending, jump);
  return true;
}

bool CProcedure::RdReturn(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  // Taken before the expression is read, since reading further tokens moves the reader's position.
  const std::uint32_t pos = c.engine->reader.GetTokenPosition().Offset;
  TExprTreeRecord* x = nullptr;
  // With a result type of 0 no expression is read, and the instruction carries a null one.
  if (resultType != 0) {
    const std::uint32_t kind = ResultKind(resultType);
    std::uint32_t got = 0;
    if (kind == sw_expr::vtAny ? !c.ReadAnyExpression(msgHigh, msg, x, got)
                               : !c.ReadExpression(msgHigh, msg, x, kind))
      return false;
  }
  EmitMark(pos, {x});
  const std::uint32_t at = Emit(icReturn, {x});
  Word(at, 1).p = x;
  return true;
}

// --- Assignments and calls ------------------------------------------------------------------------

bool CProcedure::RdAssignmentOrCall(std::uint32_t msgHigh, char* msg) {
  CCompiler& c = *compiler;
  sw_expr::CTableExprEngine& e = *c.engine;
  std::uint32_t pos = 0;
  // Consumes the name that RdStatement only looked at. It is then tried as a variable or array
  // element, next as a cell, and finally as the start of a method call.
  c.ReadToken(pos, c.token, false);
  char name[256] = {};
  PutText(kNameHigh, name, c.token.Text);
  // The index of the last character, not the length: a name of five characters gives 4.
  const std::uint32_t nameHigh = static_cast<std::uint32_t>(std::strlen(name)) - 1;
  std::uint64_t handle = 0;
  std::uint32_t type = 0;
  std::int32_t low = 0, high = 0;
  // A variable or an array element.
  if (c.IsVariable(nameHigh, name, handle, type, low, high)) {
    TExprTreeRecord* value = nullptr;
    TExprTreeRecord* index = nullptr;
    char copy[256] = {};
    if (!c.ReadDataElementEquExpressionWOS(msgHigh, msg, nameHigh, name, handle, value, index, type, 255, copy))
      return false;
    const std::uint32_t kind = sw_expr::GetDEKind(handle);
    const std::uint32_t atom = sw_expr::GetDEHandle(handle);
    // The array test must come first, because an array element also meets the plain variable test
    // below.
    if ((kind & 0x20000) && (kind & 2)) {
      sw_expr::CArrayTreeElem* a = c.FindArrayElem(atom);
      if (!a) {
        e.DisposeExpression(value);
        e.DisposeExpression(index);
        return Fail(msgHigh, msg, texts::kArrayNotInTree);
      }
      // Both trees are handed over, as either would leak if the mark or the instruction
      // overflowed.
      EmitMark(pos, {value, index});
      const std::uint32_t at = Emit(icSetArrayElem, {value, index});
      Word(at, 1).p = a;
      Word(at, 2).p = value;
      Word(at, 3).p = index;
      return true;
    }
    if (kind & 2) {
      sw_expr::CVarTreeElem* v = c.FindVarElem(atom);
      if (!v) {
        e.DisposeExpression(value);
        return Fail(msgHigh, msg, texts::kVarNotInTree);
      }
      EmitMark(pos, {value});
      const std::uint32_t at = Emit(icSetVar, {value});
      Word(at, 1).p = v;
      Word(at, 2).p = value;
      return true;
    }
    // The name is known but cannot be assigned to, so the trees already read are freed before the
    // error.
    e.DisposeExpression(value);
    e.DisposeExpression(index);
    return Fail(msgHigh, msg, texts::kInputChannel);
  }
  // A cell.
  std::int32_t layer = 0, row = 0, col = 0;
  if (c.ReadCellEquExpressionWOS(msgHigh, msg, nameHigh, name, nullptr, layer, row, col)) {
    TExprTreeRecord* value = nullptr;
    std::uint32_t kind = 0;
    if (!c.ReadAnyExpression(msgHigh, msg, value, kind)) return false;
    EmitMark(pos, {value});
    const std::uint32_t set = Emit(icSetCell, {value});
    Word(set, 1).i = layer;
    // The row is stored one lower than it was read, so row 1 becomes 0, while layer and column are
    // stored unchanged.
    Word(set, 2).i = row - 1;
    Word(set, 3).i = col;
    Word(set, 4).p = value;
    return true;
  }
  // A call.
  char prefix[256] = {};
  PutText(sizeof prefix - 1, prefix, name);
  char signature[128] = {};
  sw_expr::TParameter* args = nullptr;
  std::int32_t count = 0;
  std::uint32_t word = 0;
  msg[0] = 0;
  if (!c.ReadMethodCall(msgHigh, msg, sizeof prefix - 1, prefix, word, sizeof signature - 1, signature, args, count))
    return false;
  std::int32_t kind = -1, index = -1;
  std::uint32_t result = 0;
  // Looks the call up by its signature. When that fails, the arguments are still owned here and
  // have to be freed.
  if (!c.RemapMethod(msgHigh, msg, sizeof signature - 1, signature, kind, index, result)) {
    c.DisposeArguments(args, count);
    std::string shown = signature;
    // The message shows only the part before the first double underscore: Add__xy is shown as Add.
    // Without one, find returns npos and the whole signature is kept.
    shown = shown.substr(0, shown.find("__"));
    return Fail(msgHigh, msg, (std::string(texts::kNoSuchMethod) + ": " + shown).c_str());
  }
  c.InitializeVarFlags(kind, index, args, count);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t code = args[i].node ? args[i].node->code : sw_expr::ncUnset;
    // An argument passed by reference must be something that can be written to. A literal or a sum
    // has no place to store a value and is refused.
    if (args[i].byRef && code != sw_expr::ncVar && code != sw_expr::ncArrayElem && code != sw_expr::ncCell) {
      c.DisposeArguments(args, count);
      return Fail(msgHigh, msg, texts::kNotAllowedHere);
    }
  }
  // Emit can only free expression trees, not an argument array, so an overflow of either
  // instruction is handled here.
  try {
    EmitMark(pos);
    Emit(icCall);
  } catch (const TCodeOverflow&) {
    c.DisposeArguments(args, count);
    throw;
  }
  // Emit has moved position just past the call, so subtracting the size gives its start.
  const std::uint32_t at = position - kInstructionSize[icCall];
  // Allocated only after the call has been emitted, so an overflow cannot leak it. The instruction
  // then owns the text and the arguments, and DisposeCode releases them.
  auto* text = new char[kCallTextSize];
  PutText(kCallTextSize - 1, text, (std::string(prefix) + "." + signature).c_str());
  Word(at, 1).i = ckProcedure;
  Word(at, 2).p = text;
  Word(at, 3).p = args;
  Word(at, 4).i = count;
  Word(at, 5).u = pos;
  return true;
}

}  // namespace sw_comp
