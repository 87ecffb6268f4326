// The procedure compiler: one pass over a procedure's declarations and
// statements that emits instruction code, with expressions read and typed
// by the expression engine through the instrument's reading kit. Faults are
// compile errors at their place; reading goes on after recovery to the
// statement's stop set.
#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/link.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/keywords.h"
#include "qk_proc/messages.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/instrument.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace qk_proc {

namespace {

// Token classes beyond the procedure words.
enum TTokenClass : DWORD {
  // The values serve as bit positions in a TStopSet next to the procedure words, so a new class
  // needs a value that no word returned by IdToProcToken uses and that lies below kTokenClasses.
  tcNumber = 36,
  tcSemicolon = 37,
  tcComma = 38,
  tcColon = 39,
  tcEqual = 40,
  tcLParen = 41,
  tcRParen = 42,
  tcLBracket = 43,
  tcRBracket = 44,
  tcOther = 45,
};
// std::bitset set and test throw for a position at or above this size, so it has to exceed the
// value of every word and token class put into a stop set or tested against one.
constexpr DWORD kTokenClasses = 72;
using TStopSet = std::bitset<kTokenClasses>;

TStopSet Set(std::initializer_list<DWORD> classes) {
  TStopSet s;
  for (DWORD c : classes) s.set(c);
  return s;
}

// The statements a recovery inside a statement stops at.
const TStopSet S0 = Set({ptIf, ptLoop, ptWhile, ptRepeat, ptFor, ptSwitch, ptGoto, ptPause, ptYield, ptWait, ptSend,
                         ptSound, ptStop, ptReturn, ptMove});

// Gives every token one number, so that grammar decisions and recovery sets work on the same
// values. Token kinds without a class of their own, such as ":=", fall together in tcOther; code
// that must tell them apart looks at t.Kind instead.
DWORD ClassOf(const vtape::TToken& t) {
  switch (t.Kind) {
    case vtape::tkIdentifier: return IdToProcToken(t.Length, t.Text);
    case vtape::tkNumber: return tcNumber;
    case vtape::tkSemicolon: return tcSemicolon;
    case vtape::tkComma: return tcComma;
    case vtape::tkColon: return tcColon;
    case vtape::tkEqual: return tcEqual;
    case vtape::tkLParen: return tcLParen;
    case vtape::tkRParen: return tcRParen;
    case vtape::tkLBracket: return tcLBracket;
    case vtape::tkRBracket: return tcRBracket;
    default: return tcOther;
  }
}

// Value classes of expressions read here.
constexpr DWORD kBoolean = qk_def::vtBoolean;
constexpr DWORD kReal = qk_def::vtLongReal;
constexpr DWORD kString = qk_def::vtString;
// Passed to Expression, it asks for no particular type. As a result it means that the type is not
// known, which Switch and Move both test for.
constexpr DWORD kAny = qk_def::vtUnknown;

// The code block: its first size and its growth.
constexpr DWORD kCodeGrowth = 0x10000;
// The block is allocated this much larger than CodeLimit, so an End word that starts exactly at
// offset CodeLimit still fits.
constexpr DWORD kEndWordSize = 4;
// Labels: names compare in 31 characters; the end label's name.
constexpr DWORD kLabelNameHigh = 31;
// This entry is pushed first and stays at the front of labels_; JumpToEnd relies on that position
// and not on the name.
constexpr char kEndLabel[] = "_otorhinolaringologie_";
// Instruction offsets start at 0, and 0 is a valid address for a label before the first statement,
// so the mark has to be negative.
constexpr INT kUnplaced = -1;
// Parameters: the unnamed section of the frame, and the mark of a parameter.
constexpr DWORD kParameterSectionKind = 0x22;
constexpr DWORD kParameterSectionFlags = 0x2000200;
constexpr DWORD kParameterMark = 1u << 14;
constexpr DWORD kScalarShape = 1u << 15;
// Says that the shape of an element is still to be settled by its first use. It counts as open
// only while neither the array bit nor kScalarShape is set, as tested in AssignmentOrCall.
constexpr DWORD kShapeByUse = 1u << 31;
// Local data sections: reading flags and kind words.
constexpr DWORD kLocalSectionReading = 0x800000A;
constexpr DWORD kConstSectionKind = 0x100;
constexpr DWORD kVarSectionKind = 0x80200;
constexpr DWORD kStaticSectionKind = 0x200;
// The search of a `for` variable: through the frames, variables only.
constexpr DWORD kVariableKind = 0x200;
// The name of a data element of a `move` and of a designator.
constexpr DWORD kDesignatorHigh = 127;
// Module sections (for a call or `send` into another module).
constexpr DWORD kModuleSectionFlags = 8;
// Message buffer of the compiler's own readings.
constexpr DWORD kTextHigh = 255;

// A label begins unplaced and collects in Fixups the offsets of forward jumps. Placing it patches
// those jumps and clears the list, after which a goto takes Address directly. Fixups left at the
// end of the procedure therefore mean that a used label was never placed.
struct TLabel {
  std::string Name;
  INT Address = kUnplaced;
  std::vector<DWORD> Fixups;  // Jump or Return instructions waiting for the address
};

std::string TokenText(const vtape::TToken& t) { return std::string(t.Text, t.Length); }

// As elsewhere in this code, high is the highest index of the buffer and not its size: a buffer of
// 256 bytes is passed as 255. The template takes the length of the message from its array type, so
// it works for arrays and not for plain char pointers.
template <std::size_t N>
void Say(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAssign(high, buf, DWORD(N - 1), record);
}

// Both ends are inclusive. A double holds all the 32-bit limits exactly, so comparing them with a
// real constant loses nothing.
struct TRange {
  double Min;
  double Max;
};
// Ranges of the integer types 3 to 8.
bool IntegerRange(DWORD type, TRange& r) {
  switch (type) {
    case 3: r = {0, 255}; return true;
    case 4: r = {0, 65535}; return true;
    case 5: r = {0, 4294967295.0}; return true;
    case 6: r = {-128, 127}; return true;
    case 7: r = {-32768, 32767}; return true;
    case 8: r = {-2147483648.0, 2147483647.0}; return true;
    // For other types there is no range, and CheckCondition then gives no warning.
    default: return false;
  }
}

// The state of one ReadProcedure call.
class CProcedureCompiler {
 public:
  // The instrument and its compiler are dereferenced here, so both must exist; ReadProcedure tests
  // them before it makes this object.
  CProcedureCompiler(CProcedure& p, qk_vinst::CInstrument* instrument, bool suspension, DWORD errHigh, char* err)
      : p_(p), i_(instrument), c_(instrument->PCompiler), suspension_(suspension), high_(errHigh), err_(err) {
    dataDriven_ = (instrument->StateFlags & qk_vinst::sfDataDriven) != 0;
  }

  bool Compile(vlist::CList& parameters);

 private:
  // --- Tokens -----------------------------------------------------------------------
  bool Peek(vtape::TToken& t) { return i_->ReadToken(high_, err_, t, true); }
  bool Take(vtape::TToken& t) { return i_->ReadToken(high_, err_, t, false); }
  // The next token's class; false when it cannot be read.
  bool PeekClass(DWORD& cls) {
    vtape::TToken t;
    if (!Peek(t)) return false;
    cls = ClassOf(t);
    return true;
  }
  bool Recover(const TStopSet& set);
  // Reports msg and recovers; false when the recovery fails.
  template <std::size_t N>
  bool Fault(const char (&msg)[N], const TStopSet& set) {
    Say(high_, err_, msg);
    return Recover(set);
  }
  template <std::size_t N>
  void Error(const char (&msg)[N]) {
    // Records the error without skipping tokens and without touching err_. It suits faults of
    // meaning, where the text was read properly and the statement can go on.
    i_->AddCompileError(-1, DWORD(N - 1), msg);
  }
  // Consumes the word when it comes next; otherwise reports msg and
  // recovers (the word stays unread). matched tells which happened.
  template <std::size_t N>
  bool Expect(DWORD cls, const char (&msg)[N], const TStopSet& set, bool* matched = nullptr) {
    // The result tells whether reading can go on, not whether the word was there: a missing word
    // followed by a successful recovery also gives true. A caller that has to know the difference
    // passes matched, as Repeat does.
    DWORD next = 0;
    if (!PeekClass(next)) return false;
    if (matched) *matched = next == cls;
    if (next == cls) {
      vtape::TToken t;
      return Take(t);
    }
    return Fault(msg, set);
  }
  // An expression of the type; a fault is reported with recovery and
  // leaves tree null.
  bool Expression(DWORD type, qk_expr::TExprTreeRecord*& tree, const TStopSet& set) {
    // A true result does not promise a tree. After a fault with successful recovery the answer is
    // true and tree is null, so callers test the tree before they use it or accept a null operand
    // in the instruction.
    tree = nullptr;
    if (i_->ReadExpression(high_, err_, tree, type)) return true;
    tree = nullptr;
    return Recover(set);
  }
  // After a word that was missing: whether the recovery stopped at a token
  // of the enclosing statements, where this statement ends.
  bool AtStop(const TStopSet& set) {
    DWORD cls = 0;
    return PeekClass(cls) && set.test(cls);
  }
  bool Condition(qk_expr::TExprTreeRecord*& tree, const TStopSet& set) {
    if (!Expression(kBoolean, tree, set)) return false;
    if (tree) CheckCondition(tree);
    return true;
  }

  // --- Code ---------------------------------------------------------------------------
  BYTE* code() { return static_cast<BYTE*>(p_.Frame.CodeBlock); }
  DWORD Emit(DWORD op, bool barrier);
  void Grow(DWORD needed);
  // Instructions are addressed by offset, and the block address is fetched anew at each patch,
  // because Grow may have replaced the block since the instruction was emitted. Do not keep a
  // BYTE* into the code across an Emit.
  void SetTarget(DWORD instruction, DWORD target) { SetOperand<DWORD>(code(), instruction + ops::kTarget, target); }
  void SetPointer(DWORD instruction, DWORD operand, const void* pointer) {
    SetOperand<std::uintptr_t>(code(), instruction + operand, reinterpret_cast<std::uintptr_t>(pointer));
  }
  DWORD Here() const { return p_.Frame.InstructionPointer; }
  void Finish();

  // --- Analysis ---------------------------------------------------------------------
  bool Barrier(qk_expr::TExprTreeRecord* tree);
  bool ArgumentsBarrier(qk_expr::TParameterArray args, DWORD count);
  void CheckCondition(qk_expr::TExprTreeRecord* tree);

  // --- Grammar ------------------------------------------------------------------------
  bool DeclareParameters();
  bool Body(const TStopSet& set);
  bool LabelNames();
  bool SectionEnd(std::string_view endWord);
  bool Statements(TStopSet set);
  bool Statement(const TStopSet& set);
  bool If(const TStopSet& set);
  bool Loop(const TStopSet& set);
  bool While(const TStopSet& set);
  bool Repeat(const TStopSet& set);
  bool For(const TStopSet& set);
  bool Switch(const TStopSet& set);
  bool Goto(const TStopSet& set);
  bool Suspension(DWORD word, const TStopSet& set);
  bool Send(const TStopSet& set);
  bool Sound(const TStopSet& set);
  bool Stop();
  bool Return(const TStopSet& set);
  bool Move(const TStopSet& set);
  bool MoveElement(qk_expr::CDataElement*& element, qk_expr::TExprTreeRecord*& index, DWORD& attribute,
                   DWORD& type, const TStopSet& set, bool& ok);
  bool PlaceLabel(TLabel& label, const TStopSet& set);
  bool AssignmentOrCall(const TStopSet& set);
  bool Call(DWORD module, const std::string& instrument, const std::string& method, INT source);
  TLabel* FindLabel(const std::string& name);
  // The end label gets a Jump or Return.
  void JumpToEnd(DWORD instruction) { labels_.front().Fixups.push_back(instruction); }

  CProcedure& p_;
  qk_vinst::CInstrument* i_;
  qk_comp::CCompiler* c_;
  bool suspension_;
  DWORD high_;
  char* err_;
  bool dataDriven_ = false;
  // Set by Loop alone. An exit inside a while, repeat, for or switch therefore acts on the nearest
  // enclosing loop statement, and loopStart_ and exits_ mean something only while this is true.
  bool inLoop_ = false;
  // Tells that a return was met somewhere in a procedure with a result; it does not follow whether
  // every path through the code reaches one.
  bool returnSeen_ = false;
  DWORD loopStart_ = 0;
  // Points to a vector on the stack of the running Loop call, which puts back the previous pointer
  // before it returns.
  std::vector<DWORD>* exits_ = nullptr;
  // Grows in Compile and LabelNames only, before the statements are read, so a TLabel pointer
  // found while compiling statements stays valid.
  std::vector<TLabel> labels_;
};

}  // namespace

// --- Tokens and code -----------------------------------------------------------------------

bool CProcedureCompiler::Recover(const TStopSet& set) {
  // The position is taken before any token is skipped, so the error is reported where reading
  // failed and not where it resumes.
  const INT position = INT(i_->GetCurrentTapeReaderOffset());
  // Skipped tokens are read with a buffer of their own. With err_ a reading fault during the skip
  // could overwrite the message that is still to be reported.
  char text[kTextHigh + 1] = "";
  for (;;) {
    vtape::TToken t;
    if (!i_->ReadToken(kTextHigh, text, t, true) || t.Kind == vtape::tkEnd) return false;
    // The stop token is only peeked at and stays unread for the caller. If the text ends first,
    // the result is false, no error is recorded here, and err_ is left for the caller.
    if (set.test(ClassOf(t))) {
      i_->AddCompileError(position, high_, err_);
      return true;
    }
    if (!i_->ReadToken(kTextHigh, text, t, false)) return false;
  }
}

void CProcedureCompiler::Grow(DWORD needed) {
  DWORD limit = p_.Frame.CodeLimit;
  while (needed > limit) limit += kCodeGrowth;
  // Example: with limit 0x10000 and a needed index of 0x10005, the limit becomes 0x20000 and the
  // new block has 0x20004 bytes. The first 0x10004 are copied and the rest is filled with End
  // words, so the unused tail keeps the form that Compile gave it.
  BYTE* grown = new BYTE[limit + kEndWordSize];
  const DWORD old = p_.Frame.CodeLimit + kEndWordSize;
  std::memcpy(grown, code(), old);
  for (DWORD o = old; o + kEndWordSize <= limit + kEndWordSize; o += kEndWordSize) SetOperand<DWORD>(grown, o, opEnd);
  // The old block may go only after the copy, since code() still returns it until CodeBlock is
  // replaced on the next line.
  delete[] code();
  p_.Frame.CodeBlock = grown;
  p_.Frame.CodeLimit = limit;
}

// Appends a zeroed instruction and returns its offset, which callers keep for filling in operands
// and jump targets later. It may move the whole code block, so an earlier result of code() is
// stale afterwards.
DWORD CProcedureCompiler::Emit(DWORD op, bool barrier) {
  const DWORD size = kInstructionSize[op];
  const DWORD at = Here();
  // The test uses the index of the last byte. A 12-byte instruction at 0xFFF8 would end at
  // 0x10003, which is above a limit of 0x10000, so the block grows first.
  if (at + size - 1 > p_.Frame.CodeLimit) Grow(at + size - 1);
  // The room still holds End words. Clearing it gives every operand that is not set later a
  // defined zero, for instance the result pointer of a Return without a value.
  std::memset(code() + at, 0, size);
  // In a data driven instrument the barrier bit is left out whatever the caller computed, so
  // callers need not test for that mode themselves.
  SetOperand<DWORD>(code(), at, op | (barrier && !dataDriven_ ? kBarrier : 0));
  p_.Frame.InstructionPointer = at + size;
  return at;
}

// Ends the code and replaces the working block by one of the exact size. Nothing may be emitted
// afterwards, because InstructionPointer goes back to the start.
void CProcedureCompiler::Finish() {
  const DWORD at = Here();
  if (at + kEndWordSize - 1 > p_.Frame.CodeLimit) Grow(at + kEndWordSize - 1);
  SetOperand<DWORD>(code(), at, opEnd);
  // Example: code ending at offset 40 gives a block of 44 bytes and a CodeLimit of 43. From here
  // on CodeLimit is the last index of the block itself, with no spare End word behind it.
  const DWORD size = at + kEndWordSize;
  BYTE* exact = new BYTE[size];
  std::memcpy(exact, code(), size);
  delete[] code();
  p_.Frame.CodeBlock = exact;
  p_.Frame.CodeLimit = size - 1;
  // While compiling, this field was the place for the next instruction; now it is the offset of
  // the first one.
  p_.Frame.InstructionPointer = 0;
}

// --- Analysis ----------------------------------------------------------------------------

namespace {

bool ComputedIndex(qk_expr::TExprTreeRecord* index) {
  // A missing index, a constant and an element of a constant do not count as computed. Every other
  // index kind does, even a plain variable, and calls for a barrier.
  return index != nullptr && index->Kind != qk_expr::etConst && index->Kind != qk_expr::etConstElement;
}

}  // namespace

// An element argument counts through its index and an expression argument through its whole tree.
// Arguments with other flags, such as whole arrays, do not lead to a barrier.
bool CProcedureCompiler::ArgumentsBarrier(qk_expr::TParameterArray args, DWORD count) {
  for (DWORD k = 0; k < count; ++k) {
    const qk_expr::TParameter& a = args[k];
    if ((a.Flag == qk_expr::pfDataElement || a.Flag == qk_expr::pfRefDataElement) && ComputedIndex(a.IndexExpression))
      return true;
    if (a.Flag == qk_expr::pfExpression && Barrier(a.Expression)) return true;
  }
  return false;
}

// Searches an expression tree for an element, attribute or call argument with a computed index,
// and stops at the first one found. A null tree gives false, so callers may pass the result of an
// expression that failed.
bool CProcedureCompiler::Barrier(qk_expr::TExprTreeRecord* n) {
  using namespace qk_expr;
  if (n == nullptr) return false;
  switch (n->Kind) {
    case etElement:
    case etAttribute: return ComputedIndex(Sub(n, 2));
    case etCall: return ArgumentsBarrier(reinterpret_cast<TParameterArray>(n->W[4]), Word(n, 4));
    default: break;
  }
  // Kinds outside the operator range have no operands to search, so constants and the like end the
  // recursion here.
  if (n->Kind < etAdd || n->Kind > kLastNodeKind) return false;
  // These kinds lie inside the operator range but do not ask for a barrier, and their operands are
  // not visited.
  if (n->Kind == etLoindex || n->Kind == etHiindex || n->Kind == etRand || n->Kind == etLast_error) return false;
  // An operator that is in none of the three groups is searched as if it had two operands; a null
  // one simply answers false.
  const int operands = IsTernaryKind(n->Kind) ? 3 : IsBinaryKind(n->Kind) ? 2 : IsUnaryKind(n->Kind) ? 1 : 2;
  for (int k = 1; k <= operands; ++k)
    if (Barrier(Sub(n, k))) return true;
  return false;
}

// Warns about a condition whose outcome is fixed: a boolean constant, or an integer element
// compared with a real constant that its type cannot reach. It changes neither the tree nor the
// code, and n must not be null.
void CProcedureCompiler::CheckCondition(qk_expr::TExprTreeRecord* n) {
  using namespace qk_expr;
  if (n->Kind == etConst && n->Value.Type == qk_def::vtBoolean) {
    if (n->Value.Boolean)
      i_->AddCompileWarning(qk_err::High(qk_proc_::_Condition_always_true), qk_proc_::_Condition_always_true);
    else
      i_->AddCompileWarning(qk_err::High(qk_proc_::_Condition_always_false), qk_proc_::_Condition_always_false);
    return;
  }
  if (n->Kind < etEq || n->Kind > etLe) return;
  TExprTreeRecord* l = Sub(n, 1);
  TExprTreeRecord* r = Sub(n, 2);
  if (!l || !r) return;
  DWORD op = n->Kind;
  TExprTreeRecord* element = l;
  TExprTreeRecord* constant = r;
  if (l->Kind == etConst && r->Kind == etElement) {  // mirrored
    element = r;
    constant = l;
    // With the constant on the left the comparison is turned round: 300 < b is judged as b > 300.
    // Equality and inequality read the same both ways.
    op = op == etGt ? etLt : op == etLt ? etGt : op == etGe ? etLe : op == etLe ? etGe : op;
  }
  if (element->Kind != etElement || constant->Kind != etConst || constant->Value.Type != qk_def::vtLongReal) return;
  TRange range{};
  if (!ElementOf(element) || !IntegerRange(ElementOf(element)->Type, range)) return;
  const double x = constant->Value.LongReal;
  const bool outside = x < range.Min || x > range.Max;
  bool alwaysFalse = false;
  bool alwaysTrue = false;
  switch (op) {
    case etEq: alwaysFalse = outside; break;
    case etNe: alwaysTrue = outside; break;
    // The bounds differ by operator. For type 3, with range 0 to 255, b > 255 can never hold, so x
    // equal to Max is enough. But b >= 255 holds for 255, so the case of etGe needs x above Max.
    case etGt: alwaysFalse = x >= range.Max; break;
    case etLt: alwaysFalse = x <= range.Min; break;
    case etGe: alwaysFalse = x > range.Max; break;
    case etLe: alwaysFalse = x < range.Min; break;
    default: break;
  }
  if (alwaysTrue)
    i_->AddCompileWarning(qk_err::High(qk_proc_::_Condition_always_true), qk_proc_::_Condition_always_true);
  if (alwaysFalse)
    i_->AddCompileWarning(qk_err::High(qk_proc_::_Condition_always_false), qk_proc_::_Condition_always_false);
}

// --- The procedure --------------------------------------------------------------------------

bool CProcedureCompiler::DeclareParameters() {
  // Parameters go into a section of the procedure's own frame, so Compile has to push the frame
  // before it calls this.
  qk_expr::CIdTree& tree = p_.Frame.Identifiers;
  qk_expr::CIdSection* section = tree.AddSection(0, kParameterSectionKind, kParameterSectionFlags, 0, "");
  if (section) tree.SetSection(section);
  for (vlist::CListElem* e = p_.Parameters.first; e; e = e->next) {
    auto* p = static_cast<CParameterListElem*>(e);
    const DWORD nameHigh = rtbase::StrLength(kParamNameHigh, p->Name.Text);
    if (tree.IdExists(nameHigh, p->Name.Text)) {
      Say(high_, err_, qk_err_::_Identifier_redefined);
      return false;
    }
    const DWORD type = p->TypeWord & kParamTypeMask;
    qk_expr::CDataElement* element = nullptr;
    // Array and by-reference parameters become links, elements without a value of their own here.
    // The other parameters become ordinary variables of the frame, created through the compiler.
    if (p->TypeWord & (kParamArray | kParamByReference)) {
      auto* link = utilkit::StorageNew<qk_expr::CLink>();
      link->Kind |= (p->TypeWord & kParamArray) ? qk_expr::dkArray : kScalarShape;
      link->Type = type;
      link->SetIdAddress(p->Name.Text, nameHigh);
      if (!tree.AddElement(nameHigh, p->Name.Text, link)) {
        // The tree did not take the link, so it still belongs to this method and has to be
        // released before the return.
        link->Done();
        rtbase::StorageFree(link);
        Say(high_, err_, qk_err_::_Identifier_redefined);
        return false;
      }
      element = link;
    } else {
      qk_def::TValue initial{};
      qk_expr::SetValueType(&initial, type, 0, nullptr);
      const DWORD handle = c_->AddVarInternal(high_, err_, nameHigh, p->Name.Text, initial, false, false);
      // The initial value is released before the handle is tested, so the failure path below has
      // nothing left to clean up.
      qk_def::DoneValue(&initial);
      qk_expr::CIdTreeElem* found = nullptr;
      if (handle == qk_expr::kNoHandle || !tree.CheckHandle(handle, found) || !found) return false;
      element = static_cast<qk_expr::CDataElement*>(found);
    }
    element->RTFlags |= kParameterMark;
    // Ties the list entry to its element in the frame, so that the parameter can be found from
    // either the list or the identifier tree.
    p->LocalElement = element;
  }
  return true;
}

// Compiles from the first declaration word up to, but not including, the word that ends the
// procedure. After a fault the result can still be true: when Recover reaches the end word, the
// errors have been recorded and the caller can go on reading.
bool CProcedureCompiler::Compile(vlist::CList& parameters) {
  vtape::TToken t;
  if (!Peek(t)) return false;
  if (t.Kind != vtape::tkIdentifier) {
    Say(high_, err_, qk_err_::_Expected_identifier);
    return false;
  }
  const DWORD first = ClassOf(t);
  // The word is only peeked at here; Body takes it. The parameter list has not been touched yet,
  // so after this early failure it still belongs to the caller.
  if (first != ptBegin && first != ptVar && first != ptStatic && first != ptConst && first != ptLabel) {
    Say(high_, err_, qk_proc_::_Expected_declaration);
    return false;
  }
  const TStopSet end = Set({ptEndProcedure});
  // Each way out from here on has to pop the frame, or later identifiers would be searched in the
  // scope of this procedure.
  c_->PushStackFrame(&p_.Frame, false);
  // The list elements move into the procedure. Reset then empties the caller's list, so that the
  // same elements do not hang in two lists.
  p_.Parameters.AppendList(&parameters);
  parameters.Reset();
  if (!DeclareParameters()) {
    c_->PopStackFrame();
    return Recover(end);
  }
  // The code block starts filled with End words.
  p_.Frame.CodeBlock = new BYTE[kCodeGrowth + kEndWordSize];
  p_.Frame.CodeLimit = kCodeGrowth;
  p_.Frame.InstructionPointer = 0;
  // The bound is inclusive on purpose: the last word is written at 0x10000 and fills the four
  // spare bytes behind the limit.
  for (DWORD o = 0; o <= kCodeGrowth; o += kEndWordSize) SetOperand<DWORD>(code(), o, opEnd);
  // This must come before Body: label declarations append to the list, and stop and return take
  // its front entry as the end label.
  labels_.push_back({kEndLabel, kUnplaced, {}});
  bool ok = Body(end);
  if (p_.ResultType != kResultNone && !returnSeen_) Error(qk_proc_::_Must_return_value);
  // The end label stands where the final End goes.
  for (DWORD f : labels_.front().Fixups) SetTarget(f, Here());
  labels_.front().Fixups.clear();
  labels_.front().Address = INT(Here());
  bool unplaced = false;
  for (TLabel& l : labels_) {
    // A declared label that no goto waits for is not an error, even if it was never placed. The
    // end label is passed over as well, since its fixups have just been cleared.
    if (l.Fixups.empty()) continue;
    l.Fixups.clear();
    if (!unplaced) {
      // Reported once, by the recovery below.
      const std::string text = std::string(qk_proc_::_Label_not_placed) + l.Name;
      rtbase::StrAssign(high_, err_, DWORD(text.size()), text.c_str());
    }
    unplaced = true;
  }
  labels_.clear();
  c_->PopStackFrame();
  // The code is finished in every case, so that it is always a whole block.
  Finish();
  // Recover records the text in err_. When a label is missing, that text names the first such
  // label and has replaced whatever Body left there.
  if (!ok || unplaced) return Recover(end);
  return true;
}

bool CProcedureCompiler::LabelNames() {
  vtape::TToken t;
  if (!Peek(t)) return false;
  // An empty list is not refused here; the ReadSemicolon that follows in Body decides whether the
  // text is acceptable.
  if (t.Kind != vtape::tkIdentifier) return true;
  for (;;) {
    if (!Take(t)) return false;
    // Names are cut before they are stored and before they are searched, so two labels that agree
    // in their first 31 characters are one label.
    std::string name = TokenText(t).substr(0, kLabelNameHigh);
    if (!FindLabel(name)) labels_.push_back({name, kUnplaced, {}});
    if (!Peek(t)) return false;
    if (t.Kind != vtape::tkComma) return true;
    Take(t);
    if (!Peek(t)) return false;
    if (t.Kind != vtape::tkIdentifier) {
      Say(high_, err_, qk_err_::_Expected_identifier);
      return false;
    }
  }
}

// A local section may close with its end word, which the section reader
// leaves here; a ";" after it is read too. A section that simply stops at
// the next declaration word or at "begin" has none.
bool CProcedureCompiler::SectionEnd(std::string_view endWord) {
  vtape::TToken t;
  if (!Peek(t)) return false;
  if (t.Kind != vtape::tkIdentifier || std::string_view(t.Text, t.Length) != endWord) return true;
  if (!Take(t) || !Peek(t)) return false;
  return t.Kind != vtape::tkSemicolon || Take(t);
}

bool CProcedureCompiler::Body(const TStopSet& set) {
  // The end word is among the stops, so a broken declaration cannot make recovery run on into the
  // next procedure.
  const TStopSet declarations = Set({ptLabel, ptConst, ptVar, ptStatic, ptBegin}) | set;
  for (;;) {
    DWORD cls = 0;
    if (!PeekClass(cls)) return false;
    if (set.test(cls)) {  // the end came before the body
      Say(high_, err_, qk_proc_::_Expected_declaration);
      return false;
    }
    vtape::TToken t;
    if (!Take(t)) return false;
    bool ok = true;
    TStopSet recovery = declarations;
    switch (cls) {
      case ptLabel:
        recovery.set(tcSemicolon);
        ok = LabelNames() && i_->ReadSemicolon(high_, err_);
        break;
      case ptConst:
        ok = c_->ReadDataSection(high_, err_, kLocalSectionReading, 0, kConstSectionKind);
        if (ok) ok = SectionEnd(qk_keyw::kwEND_CONST);
        break;
      case ptVar:
        ok = c_->ReadDataSection(high_, err_, kLocalSectionReading, 0, kVarSectionKind);
        if (ok) ok = SectionEnd(qk_keyw::kwEND_VAR);
        break;
      case ptStatic:
        ok = c_->ReadDataSection(high_, err_, kLocalSectionReading, 0, kStaticSectionKind);
        if (ok) ok = SectionEnd(qk_keyw::kwEND_STATIC);
        break;
      case ptBegin:
        // Body ends with its statement list. The end word that stopped the list stays unread, so
        // Compile can finish and leave it to its caller.
        return Statements(set);
      default:
        Say(high_, err_, qk_proc_::_Expected_declaration);
        ok = false;
        break;
    }
    if (!ok && !Recover(recovery)) return false;
  }
}

// --- Statements --------------------------------------------------------------------------

bool CProcedureCompiler::Statements(TStopSet set) {
  // The semicolon is added to the local copy of the set. A faulty statement is then skipped up to
  // its own semicolon and the next one is compiled normally, while the caller's set stays as it
  // was.
  set.set(tcSemicolon);
  for (;;) {
    if (!Statement(set) && !Recover(set)) return false;
    vtape::TToken t;
    if (!Peek(t)) return false;
    // Any token other than a semicolon ends the list without an error. The caller has to check
    // that it is the end word it expects, which is how stray words are caught.
    if (t.Kind != vtape::tkSemicolon) return true;
    Take(t);
  }
}

TLabel* CProcedureCompiler::FindLabel(const std::string& name) {
  // The key is cut in the same way as in LabelNames, so a longer spelling in a goto still finds
  // its label.
  const std::string key = name.substr(0, kLabelNameHigh);
  for (TLabel& l : labels_)
    if (l.Name == key) return &l;
  return nullptr;
}

// Chooses the statement by its first word, which is still unread on entry; each branch consumes it
// itself. Nothing to recognise means an empty statement, so "; ;" and a semicolon before an end
// word are accepted.
bool CProcedureCompiler::Statement(const TStopSet& set) {
  vtape::TToken t;
  if (!Peek(t)) return false;
  const DWORD cls = ClassOf(t);
  switch (cls) {
    case ptIf: return If(set);
    case ptLoop: return Loop(set);
    case ptExit:
    case ptContinue: {
      // Outside a loop the word stays unread. Statements then ends its list there, and the
      // enclosing construct finds this word where it expects its own end word.
      if (!inLoop_) return true;
      Take(t);
      const DWORD j = Emit(opJump, false);
      if (cls == ptExit)
        exits_->push_back(j);
      else
        SetTarget(j, loopStart_);
      return true;
    }
    case ptWhile: return While(set);
    case ptRepeat: return Repeat(set);
    case ptFor: return For(set);
    case ptSwitch: return Switch(set);
    case ptGoto: return Goto(set);
    case ptPause:
    case ptYield:
    case ptWait: return Suspension(cls, set);
    case ptCommit:
      Take(t);
      // A commit has no work of its own; the Nop is there to carry the barrier bit.
      Emit(opNop, true);
      return true;
    case ptSend: return Send(set);
    case ptSound: return Sound(set);
    case ptStop: Take(t); return Stop();
    case ptReturn: return Return(set);
    case ptMove: return Move(set);
    case ptOther:
      // A declared label takes precedence over a data element or method of the same name at the
      // start of a statement.
      if (TLabel* label = FindLabel(TokenText(t))) {
        Take(t);
        return PlaceLabel(*label, set);
      }
      return AssignmentOrCall(set);
    default:
      return true;  // an empty statement
  }
}

bool CProcedureCompiler::PlaceLabel(TLabel& label, const TStopSet& set) {
  const std::string name = label.Name;
  if (!Expect(tcColon, qk_err_::_Expected_colon, S0 | set)) return false;
  TLabel* l = FindLabel(name);  // the list may not have moved, but look again
  if (l->Address != kUnplaced) Error(qk_proc_::_Label_placed_twice);
  l->Address = INT(Here());
  // Forward jumps met so far get their target now. A later goto finds Address set and needs no
  // fixup.
  for (DWORD f : l->Fixups) SetTarget(f, Here());
  l->Fixups.clear();
  // The label is a prefix of the statement behind it, so the recursion also allows several labels
  // in a row, as in "a: b: x = 1", and a label directly before an end word.
  return Statement(set);
}

// For "if c1 then A elsif c2 then B else C end" the code is: JumpFalse c1 to L1, A, Jump to the
// end, L1: JumpFalse c2 to L2, B, Jump to the end, L2: C. Conditions stay expression trees that
// hang on the jumps and emit no instructions of their own.
bool CProcedureCompiler::If(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  const TStopSet branch = Set({ptEnd, ptElsif, ptElse}) | set;
  qk_expr::TExprTreeRecord* condition = nullptr;
  if (!Condition(condition, Set({ptThen}) | set)) return false;
  // pending is the offset of the JumpFalse whose target is still open. At most one is open at a
  // time, since the next elsif or else closes it.
  INT pending = INT(Emit(opJumpFalse, Barrier(condition)));
  SetPointer(DWORD(pending), ops::kCondition, condition);
  if (!Expect(ptThen, qk_proc_::_Expected_then, S0 | set)) return false;
  if (!Statements(branch)) return false;
  std::vector<DWORD> jumps;
  bool sawElsif = false;
  bool sawElse = false;
  for (;;) {
    DWORD cls = 0;
    if (!PeekClass(cls)) return false;
    if (cls == ptElsif && !sawElse) {
      Take(t);
      sawElsif = true;
      if (!Condition(condition, Set({ptThen}) | set)) return false;
      // The jump that ends the previous branch has to be emitted before the open test gets its
      // target. In the other order a false condition would land on that jump and skip the new
      // branch.
      jumps.push_back(Emit(opJump, false));
      SetTarget(DWORD(pending), Here());
      pending = INT(Emit(opJumpFalse, Barrier(condition)));
      SetPointer(DWORD(pending), ops::kCondition, condition);
      if (!Expect(ptThen, qk_proc_::_Expected_then, S0 | set)) return false;
      if (!Statements(branch)) return false;
      continue;
    }
    if (cls == ptElse && !sawElse) {
      Take(t);
      sawElse = true;
      jumps.push_back(Emit(opJump, false));
      SetTarget(DWORD(pending), Here());
      // Marks that the else branch took over the last open test, so nothing is left to patch after
      // the end word.
      pending = -1;
      if (!Statements(Set({ptEnd}) | set)) return false;
      continue;
    }
    break;
  }
  // The three messages differ in the words that could still have come at this point. Targets are
  // set after the check even when it fails, so the jumps do not keep a zero target.
  bool ok = true;
  if (sawElse)
    ok = Expect(ptEnd, qk_err_::_Expected_end, S0 | set);
  else if (sawElsif)
    ok = Expect(ptEnd, qk_proc_::_Expected_else_end, S0 | set);
  else
    ok = Expect(ptEnd, qk_proc_::_Expected_elsif_else_end, S0 | set);
  for (DWORD j : jumps) SetTarget(j, Here());
  if (pending >= 0) SetTarget(DWORD(pending), Here());
  return ok;
}

bool CProcedureCompiler::Loop(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  // The state of an enclosing loop is kept here and put back below, so that exit and continue
  // behind an inner loop act on the outer one again.
  const DWORD savedStart = loopStart_;
  std::vector<DWORD>* savedExits = exits_;
  const bool savedInLoop = inLoop_;
  std::vector<DWORD> exits;
  loopStart_ = Here();
  exits_ = &exits;
  inLoop_ = true;
  bool ok = Statements(Set({ptEnd}) | set);
  inLoop_ = savedInLoop;
  // A body without instructions gets no jump back, so an empty loop falls through and does not run
  // forever.
  const bool body = Here() != loopStart_;
  ok = ok && Expect(ptEnd, qk_err_::_Expected_end, S0 | set);
  if (body) SetTarget(Emit(opJump, false), loopStart_);
  loopStart_ = savedStart;
  exits_ = savedExits;
  // The exits lead behind the jump back, which is why they can be patched only after it has been
  // emitted.
  for (DWORD j : exits) SetTarget(j, Here());
  return ok;
}

bool CProcedureCompiler::While(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  qk_expr::TExprTreeRecord* condition = nullptr;
  if (!Condition(condition, Set({ptDo}) | set)) return false;
  // Reading the condition emitted no instruction, so the test is the first one at start and is
  // evaluated before every pass.
  const DWORD start = Here();
  const DWORD test = Emit(opJumpFalse, Barrier(condition));
  SetPointer(test, ops::kCondition, condition);
  bool ok = Expect(ptDo, qk_proc_::_Expected_do, S0 | set) && Statements(Set({ptEnd}) | set) &&
            Expect(ptEnd, qk_err_::_Expected_end, S0 | set);
  // The jump back and both targets are set even when the body or the end word failed, so the code
  // keeps its structure for the instructions that follow.
  SetTarget(Emit(opJump, false), start);
  SetTarget(test, Here());
  return ok;
}

// The body comes first and a JumpFalse leads back to its start, so it runs at least once and ends
// when the condition becomes true.
bool CProcedureCompiler::Repeat(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  const DWORD start = Here();
  if (!Statements(Set({ptUntil}) | set)) return false;
  bool matched = false;
  if (!Expect(ptUntil, qk_proc_::_Expected_until, Set({ptOther}) | set, &matched)) return false;
  // The word was missing and recovery stopped at a token of the enclosing statements. Reading a
  // condition there would eat text that belongs to them, so the statement ends without a test.
  if (!matched && AtStop(set)) return true;
  qk_expr::TExprTreeRecord* condition = nullptr;
  if (!Condition(condition, S0 | set)) return false;
  const DWORD test = Emit(opJumpFalse, Barrier(condition));
  SetPointer(test, ops::kCondition, condition);
  SetTarget(test, start);
  return true;
}

namespace {

// A reference to a variable without index, as the parser makes one.
qk_expr::TExprTreeRecord* ElementNode(qk_expr::CExpressionEngine& e, qk_expr::CDataElement* element) {
  qk_expr::TExprTreeRecord* n = e.NewNode(qk_expr::etElement);
  n->W[0] = reinterpret_cast<std::uintptr_t>(element);
  qk_expr::SetWord(n, 4, element->Type);
  return n;
}

}  // namespace

// "for i = 1 to 3" becomes: set i to 1, JumpTrue to the end if i > 3, body, set i to i + 1, jump
// back to the test. The body runs for 1, 2 and 3 and leaves i at 4. A fault in one part still lets
// the others be read, so that more errors are found in one pass.
bool CProcedureCompiler::For(const TStopSet& set) {
  using namespace qk_expr;
  vtape::TToken t;
  Take(t);
  CDataElement* variable = nullptr;
  if (!Peek(t)) return false;
  if (t.Kind == vtape::tkIdentifier) {
    const std::string name = TokenText(t);
    Take(t);
    CIdTreeElem* found = nullptr;
    if (c_->SearchIdOfKind(qk_expr::ssFrames, qk_expr::skFilterByKind, kVariableKind, 0, 0, DWORD(name.size()),
                           name.c_str(), found) &&
        found &&
        (found->GetIdKind() & ikDataElement) != 0) {
      auto* e = static_cast<CDataElement*>(found);
      // Arrays are refused because the loop reads and sets the variable without an index.
      if (qk_def::IsNumericType(e->Type) && (e->Kind & dkArray) == 0) variable = e;
    }
  }
  if (!variable && !Fault(qk_proc_::_Expected_numeric_variable, Set({tcEqual}) | set)) return false;
  // "=" or ":=".
  if (!Peek(t)) return false;
  if (t.Kind == vtape::tkEqual || t.Kind == vtape::tkAssign) {
    Take(t);
  } else if (!Fault(qk_err_::_Expected_equ, Set({ptOther, tcNumber, tcLParen}) | set)) {
    return false;
  }
  TExprTreeRecord* start = nullptr;
  if (!Expression(kReal, start, Set({ptTo}) | set)) return false;
  if (variable && start) {
    const DWORD s = Emit(opSetDataElement, Barrier(start));
    SetPointer(s, ops::kSetElement, variable);
    SetPointer(s, ops::kSetValue, start);
  } else if (start) {
    // Without a variable there is no instruction to hold the tree, so it is released here.
    c_->FreeExpression(start);
  }
  if (!Expect(ptTo, qk_proc_::_Expected_to, Set({ptOther, tcNumber, tcLParen}) | set)) return false;
  TExprTreeRecord* limit = nullptr;
  if (!Expression(kReal, limit, Set({ptBy, ptDo}) | set)) return false;
  // The jump back leads to the test, so the limit is evaluated again before each pass, while the
  // start value is evaluated once. A body that changes a variable used in the limit changes the
  // number of passes.
  const DWORD loopStart = Here();
  const bool limitBarrier = Barrier(limit);
  TExprTreeRecord* exitTest = nullptr;
  if (variable && limit) {
    // The limit becomes an operand of the comparison and from then on belongs to that tree. The
    // kind is provisional, because the sign of the step has not been read yet.
    exitTest = c_->NewNode(etGt);
    SetSub(exitTest, 1, ElementNode(*c_, variable));
    SetSub(exitTest, 2, limit);
    SetWord(exitTest, 3, ecReal);
    SetWord(exitTest, 4, ecBoolean);
  } else if (limit) {
    c_->FreeExpression(limit);
  }
  // Emitted before the step is read; its condition pointer is filled in below once the direction
  // is known. The variable has no index, so only the limit can call for a barrier.
  const DWORD test = Emit(opJumpTrue, limitBarrier);
  double step = 1.0;
  if (!Peek(t)) return false;
  if (t.Kind != vtape::tkIdentifier) {
    if (!Fault(qk_proc_::_Expected_by_do, S0 | set)) return false;
  } else if (ClassOf(t) == ptBy) {
    Take(t);
    TExprTreeRecord* stepTree = nullptr;
    if (!Expression(kReal, stepTree, Set({ptDo}) | set)) return false;
    if (stepTree) {
      // The step has to be known while compiling, since its sign chooses the comparison of the
      // exit test. After a fault it keeps the default 1.
      if (c_->IsConstantExpression(stepTree)) {
        qk_def::TValue v{};
        c_->EvaluateExpression(stepTree, kReal, v, i_, &p_);
        if (v.Type == kReal) step = v.LongReal;
        qk_def::DoneValue(&v);
      } else {
        Error(qk_proc_::_Step_not_constant);
      }
      c_->FreeExpression(stepTree);
    }
  }
  // When counting down the loop ends below the limit: "for i = 3 to 1 by -1" stops on i < 1. A
  // step of zero keeps the test for greater.
  if (exitTest && step < 0) exitTest->Kind = etLt;
  // This catches loops whose variable cannot pass the limit: for a variable of type 3 and the
  // limit 255, the exit test is v > 255, which is reported as always false.
  if (exitTest) CheckCondition(exitTest);
  SetPointer(test, ops::kCondition, exitTest);
  if (!Expect(ptDo, qk_proc_::_Expected_do, S0 | set)) return false;
  const bool ok = Statements(Set({ptEnd}) | set);
  if (variable) {
    TExprTreeRecord* next = c_->NewNode(etAdd);
    SetSub(next, 1, ElementNode(*c_, variable));
    // The step goes into the code as a constant. Its tree was released above, and the value is all
    // that is needed here.
    TExprTreeRecord* constant = c_->NewNode(etConst);
    qk_def::SetValueLongReal(&constant->Value, step);
    SetSub(next, 2, constant);
    SetWord(next, 4, ecReal);
    const DWORD s = Emit(opSetDataElement, false);
    SetPointer(s, ops::kSetElement, variable);
    SetPointer(s, ops::kSetValue, next);
  }
  SetTarget(Emit(opJump, false), loopStart);
  SetTarget(test, Here());
  return ok && Expect(ptEnd, qk_err_::_Expected_end, S0 | set);
}

namespace {

// Compares two entries of a table of the type (2 boolean, 10 real, 14 string).
int CompareEntries(DWORD type, const TJumpEntry& a, const TJumpEntry& b) {
  // The table type tells which field of an entry is valid, so both entries must have been stored
  // under that type. Negative, zero and positive results give the order that Switch uses for
  // finding duplicates and for sorting.
  switch (type) {
    case qk_def::vtBoolean: return int(a.Boolean) - int(b.Boolean);
    case qk_def::vtLongReal: return a.Real < b.Real ? -1 : a.Real > b.Real ? 1 : 0;
    default: return utilkit::DStrCompare(a.String, b.String);
  }
}

}  // namespace

bool CProcedureCompiler::Switch(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  const INT source = INT(i_->GetCurrentTapeReaderOffset());
  qk_expr::TExprTreeRecord* selector = nullptr;
  if (!Expression(kAny, selector, Set({ptOf}) | set)) return false;
  // If the selector could not be read, the type stays open and the first constant case value
  // decides it, so the remaining values can still be checked against each other.
  DWORD type = selector ? c_->GetExpressionType(selector) : kAny;
  // The instruction is looked up by its offset whenever it is changed: the
  // code block may move while the cases are compiled.
  const DWORD table = Emit(opJumpTable, Barrier(selector));
  DWORD capacity = 2;
  DWORD count = 0;
  auto* entries = new TJumpEntry[capacity]();
  SetOperand<DWORD>(code(), table + ops::kTableType, type);
  SetOperand<DWORD>(code(), table + ops::kTableCapacity, capacity);
  SetPointer(table, ops::kTableEntries, entries);
  SetPointer(table, ops::kTableSelector, selector);
  SetOperand<DWORD>(code(), table + ops::kTableSource, DWORD(source));
  // Writes the table data into the instruction again. It is needed after each added entry, because
  // the entry array may have been replaced, and it goes through the offset because the code block
  // may have been too.
  const auto store = [&] {
    SetOperand<DWORD>(code(), table + ops::kTableType, type);
    SetOperand<DWORD>(code(), table + ops::kTableCount, count);
    SetOperand<DWORD>(code(), table + ops::kTableCapacity, capacity);
    SetPointer(table, ops::kTableEntries, entries);
  };
  std::vector<DWORD> jumps;
  bool ok = Expect(ptOf, qk_err_::_Expected_OF, Set({ptEnd, ptElse, ptCase}) | S0 | set);
  while (ok) {
    if (!Take(t)) {
      ok = false;
      break;
    }
    const DWORD cls = ClassOf(t);
    if (cls == ptEnd) {
      // Without an else branch, a selector that matches no case goes on behind the switch.
      SetOperand<DWORD>(code(), table + ops::kTableElse, Here());
      break;
    }
    if (cls == ptElse) {
      SetOperand<DWORD>(code(), table + ops::kTableElse, Here());
      ok = Statements(Set({ptEnd, ptElsif, ptElse}) | set) && Expect(ptEnd, qk_err_::_Expected_end, S0 | set);
      break;
    }
    if (cls != ptCase) {
      ok = Fault(qk_proc_::_Expected_case_else_end, Set({ptEnd, ptElse, ptCase}) | set);
      continue;
    }
    // The value list.
    for (;;) {
      qk_expr::TExprTreeRecord* value = nullptr;
      if (!Expression(kAny, value, Set({tcComma, tcColon}) | set)) {
        ok = false;
        break;
      }
      if (value) {
        TJumpEntry entry{};
        entry.Real = 0;
        bool have = false;
        if (!c_->IsConstantExpression(value)) {
          Error(qk_proc_::_Case_not_constant);
        } else {
          const DWORD valueType = c_->GetExpressionType(value);
          if (type == kAny) type = valueType;
          // Every value of a table must have the same type, since the comparison reads one field
          // according to the table type.
          if (valueType != type) {
            Error(qk_err_::_Type_mismatch);
          } else {
            qk_def::TValue v{};
            c_->EvaluateExpression(value, type, v, i_, &p_);
            if (v.Type == kBoolean) {
              entry.Boolean = v.Boolean ? 1 : 0;
              have = true;
            } else if (v.Type == kReal) {
              entry.Real = v.LongReal;
              have = true;
            } else if (v.Type == kString) {
              entry.String = nullptr;
              utilkit::DStrAssign(entry.String, v.String);
              have = true;
            }
            qk_def::DoneValue(&v);
          }
        }
        c_->FreeExpression(value);
        if (have) {
          // The entries are still in source order here, so each new value is compared with all
          // earlier ones, including those in the same list.
          for (DWORD k = 0; k < count; ++k)
            if (CompareEntries(type, entries[k], entry) == 0) {
              Error(qk_proc_::_Case_duplicated);
              break;
            }
          if (count == capacity) {
            auto* grown = new TJumpEntry[capacity * 2]();
            std::copy(entries, entries + count, grown);
            delete[] entries;
            entries = grown;
            capacity *= 2;
          }
          // No code is emitted between the values of one list, so in "case 1, 2;" both entries get
          // the same target, the first statement of that case.
          entry.Target = Here();
          entries[count++] = entry;
          store();
        }
      }
      if (!Take(t)) {
        ok = false;
        break;
      }
      if (t.Kind == vtape::tkComma) continue;
      if (t.Kind == vtape::tkSemicolon) {
        ok = Statements(Set({ptEnd, ptElsif, ptElse}) | set);
        // Each case ends with a jump behind the switch, so control does not fall into the next
        // one.
        if (ok) jumps.push_back(Emit(opJump, false));
        break;
      }
      if (!Fault(qk_err_::_Expected_comma_or_semicolon, S0 | Set({tcSemicolon, tcComma}) | set)) {
        ok = false;
        break;
      }
    }
  }
  // A switch that was broken off still gets an else target, the place where the code goes on.
  if (!ok) SetOperand<DWORD>(code(), table + ops::kTableElse, Here());
  for (DWORD j : jumps) SetTarget(j, Here());
  // The table is sorted by value once all cases are read; targets move along with their entries.
  // Values given as 5, 2, 9 are stored as 2, 5, 9.
  std::sort(entries, entries + count,
            [type](const TJumpEntry& a, const TJumpEntry& b) { return CompareEntries(type, a, b) < 0; });
  store();
  return ok;
}

bool CProcedureCompiler::Goto(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  if (!Peek(t)) return false;
  if (t.Kind != vtape::tkIdentifier) return Fault(qk_err_::_Expected_identifier, S0 | set);
  const std::string name = TokenText(t);
  Take(t);
  TLabel* label = FindLabel(name);
  if (!label) {
    // The name has already been consumed and no code is emitted, so reading goes on normally
    // behind the goto.
    Error(qk_proc_::_Undefined_label);
    return true;
  }
  const DWORD j = Emit(opJump, false);
  // A placed label lies behind us and its address is final. An unplaced one takes the jump into
  // its fixups, which PlaceLabel resolves, or which Compile reports if the label never comes.
  if (label->Address != kUnplaced)
    SetTarget(j, DWORD(label->Address));
  else
    label->Fixups.push_back(j);
  return true;
}

bool CProcedureCompiler::Suspension(DWORD word, const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  // Both checks record their error and let the statement be read to its end, so one misplaced wait
  // does not cause further errors in the text behind it.
  if (!suspension_) Error(qk_proc_::_Suspension_only_in_OnActivate);
  if (p_.ResultType != kResultNone) Error(qk_proc_::_Suspension_not_with_result);
  if (word == ptYield) {
    // A yield is compiled as a pause of zero, so it needs no instruction of its own.
    qk_expr::TExprTreeRecord* zero = c_->NewNode(qk_expr::etConst);
    qk_def::SetValueLongReal(&zero->Value, 0);
    // Emit finishes before SetPointer fetches the block address inside its body, so this nesting
    // stays right when the block grows. Passing code() and Emit as arguments of the same call
    // would not be.
    SetPointer(Emit(opPause, false), ops::kExpression, zero);
    return true;
  }
  qk_expr::TExprTreeRecord* tree = nullptr;
  if (word == ptPause) {
    if (!Expression(kReal, tree, S0 | set)) return false;
  } else if (!Condition(tree, S0 | set)) {
    return false;
  }
  // After a fault there is no tree, and no instruction is emitted.
  if (tree) SetPointer(Emit(word == ptPause ? opPause : opWait, Barrier(tree)), ops::kExpression, tree);
  return true;
}

bool CProcedureCompiler::Send(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  for (;;) {
    if (!Peek(t)) return false;
    if (t.Kind != vtape::tkIdentifier) return Fault(qk_err_::_Expected_identifier, S0 | set);
    std::string name = TokenText(t);
    Take(t);
    DWORD module = qk_expr::kNoModule;
    if (!Peek(t)) return false;
    if (t.Kind == vtape::tkPoint) {
      std::string lowered = name;
      // Module sections are searched by their name in small letters, so case does not matter for
      // the module part; the receiver name is passed on as written.
      rtbase::StrLower(DWORD(lowered.size()), lowered.data());
      qk_expr::CIdSection* section = nullptr;
      if (c_->SearchSectionOfKind(qk_expr::ssGlobalTree, kModuleSectionFlags, 0, 0, 0, DWORD(lowered.size()),
                                  lowered.c_str(), section) &&
          section) {
        module = section->Handle;
        if (!i_->ReadPoint(high_, err_) && !Recover(Set({ptOther}) | set)) return false;
        if (!Peek(t)) return false;
        if (t.Kind != vtape::tkIdentifier) return Fault(qk_err_::_Expected_identifier, S0 | set);
        name = TokenText(t);
        Take(t);
      }
    }
    INT handle = -1;
    if (!i_->RegisterExceptionReceiver(high_, err_, module, DWORD(name.size()), name.c_str(), handle)) return false;
    const DWORD s = Emit(opSend, false);
    SetOperand<DWORD>(code(), s + ops::kSendReceiver, DWORD(handle));
    // A receiver without a module gets a mark of its own, since the operand is wider than a module
    // handle.
    SetOperand<std::uintptr_t>(code(), s + ops::kSendModule,
                               module == qk_expr::kNoModule ? kNoSendModule : std::uintptr_t(module));
    if (!Peek(t)) return false;
    // Each receiver of a list gets its own Send, in the order of the text.
    if (t.Kind != vtape::tkComma) return true;
    Take(t);
  }
}

bool CProcedureCompiler::Sound(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  qk_expr::TExprTreeRecord* tree = nullptr;
  if (!Expression(kString, tree, S0 | set)) return false;
  if (tree) SetPointer(Emit(opSound, Barrier(tree)), ops::kExpression, tree);
  return true;
}

bool CProcedureCompiler::Stop() {
  // A stop leaves the procedure without giving a value, which is an error where a result is due.
  if (p_.ResultType != kResultNone) Error(qk_proc_::_Must_return_value);
  JumpToEnd(Emit(opJump, false));
  return true;
}

bool CProcedureCompiler::Return(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  const DWORD r = Emit(opReturn, false);
  // A Return has a target like a Jump. It waits for the end label, whose address Compile knows
  // only after the last statement.
  JumpToEnd(r);
  if (p_.ResultType == kResultNone) return true;
  // Set before the value is read, so that a return with a missing or faulty value does not also
  // cause the general error at the end of Compile.
  returnSeen_ = true;
  if (!Peek(t)) return false;
  if (t.Kind == vtape::tkSemicolon) {
    Error(qk_proc_::_Must_return_value);
    return true;
  }
  qk_expr::TExprTreeRecord* tree = nullptr;
  if (!Expression(p_.ResultType, tree, S0 | set)) return false;
  SetPointer(r, ops::kResult, tree);
  return true;
}

bool CProcedureCompiler::MoveElement(qk_expr::CDataElement*& element, qk_expr::TExprTreeRecord*& index,
                                     DWORD& attribute, DWORD& type, const TStopSet& set, bool& ok) {
  // There are three outcomes. False fails the whole statement with the message in err_. True with
  // ok false means that the fault was reported and skipped, and Move ends without code. True with
  // ok true gives a usable element.
  element = nullptr;
  index = nullptr;
  ok = false;
  char name[kDesignatorHigh + 1] = "";
  if (!i_->ReadIdentifier(high_, err_, kDesignatorHigh, name)) return Recover(Set({tcLBracket}) | set);
  vtape::TToken t;
  if (!Peek(t)) return false;
  if (t.Kind == vtape::tkPoint) {
    Take(t);
    char second[kDesignatorHigh + 1] = "";
    if (!i_->ReadIdentifier(high_, err_, kDesignatorHigh, second)) return Recover(Set({tcLBracket}) | set);
    rtbase::StrAppend(kDesignatorHigh, name, 1, ".");
    rtbase::StrAppend(kDesignatorHigh, name, kDesignatorHigh, second);
  }
  DWORD flags = 0;
  element = c_->IdentifyDataElement(high_, err_, rtbase::StrLength(kDesignatorHigh, name), name, flags);
  if (!element) return false;  // the statement fails with the message
  if (!c_->FinalizeReadDataElement(high_, err_, element, index, attribute, type)) {
    element = nullptr;
    return false;
  }
  // Recorded without failing, so the rest of the move is still read and checked.
  if ((element->Kind & qk_expr::dkArray) == 0) Error(qk_proc_::_Expected_array);
  ok = true;
  return true;
}

bool CProcedureCompiler::Move(const TStopSet& set) {
  vtape::TToken t;
  Take(t);
  struct TRemoteIndex {  // the engine refuses channels in the indexes meanwhile
    qk_comp::CCompiler* c;
    explicit TRemoteIndex(qk_comp::CCompiler* compiler) : c(compiler) { c->Flags |= qk_expr::efRemoteIndex; }
    // Runs on every way out of Move, the early failures included, so the flag does not reach the
    // expressions of the next statement.
    ~TRemoteIndex() { c->Flags &= ~qk_expr::efRemoteIndex; }
  } remote(c_);
  qk_expr::CDataElement* source = nullptr;
  qk_expr::CDataElement* destination = nullptr;
  qk_expr::TExprTreeRecord* sourceStart = nullptr;
  qk_expr::TExprTreeRecord* destinationStart = nullptr;
  qk_expr::TExprTreeRecord* count = nullptr;
  DWORD sourceAttribute = 0, destinationAttribute = 0, sourceType = 0, destinationType = 0;
  // Until the instruction holds them, the three trees belong to this statement. Every failing path
  // before Emit has to release them, and no path after it may.
  const auto release = [&] {
    c_->FreeExpression(sourceStart);
    c_->FreeExpression(destinationStart);
    c_->FreeExpression(count);
  };
  // A false answer fails the statement; an element that was not read
  // (reported and recovered) ends it without code.
  bool ok = false;
  if (!MoveElement(source, sourceStart, sourceAttribute, sourceType, set, ok)) return release(), false;
  if (!ok) return release(), true;
  if (!i_->ReadComma(high_, err_) && !Recover(Set({ptOther}) | set)) return release(), false;
  if (!MoveElement(destination, destinationStart, destinationAttribute, destinationType, set, ok))
    return release(), false;
  if (!ok) return release(), true;
  if (!i_->ReadComma(high_, err_) && !Recover(Set({ptOther, tcNumber, tcLParen}) | set)) return release(), false;
  if (!Expression(kReal, count, S0 | set)) return release(), false;
  // While the run-time flag is set, the types are compared in any case. Otherwise the comparison
  // waits until both are known, so an element whose type is still open is accepted here.
  if (((c_->Flags & qk_expr::efRunTime) != 0 || (sourceType != kAny && destinationType != kAny)) &&
      !qk_def::TypesCompatible(sourceType, destinationType)) {
    Say(high_, err_, qk_proc_::_Incompatible_types);
    release();
    return false;
  }
  if (dataDriven_) i_->AddToDataElementList(qk_vinst::deRead, source, 0, nullptr);
  const DWORD m = Emit(opMove, (source->Kind & qk_expr::dkReadableOnDemand) != 0);
  SetPointer(m, ops::kMoveSource, source);
  SetOperand<DWORD>(code(), m + ops::kMoveSourceAttribute, sourceAttribute);
  SetPointer(m, ops::kMoveSourceStart, sourceStart);
  SetPointer(m, ops::kMoveDestination, destination);
  SetOperand<DWORD>(code(), m + ops::kMoveDestinationAttribute, destinationAttribute);
  SetPointer(m, ops::kMoveDestinationStart, destinationStart);
  SetPointer(m, ops::kMoveCount, count);
  return true;
}

// --- Assignments and calls ------------------------------------------------------------------

bool CProcedureCompiler::Call(DWORD module, const std::string& instrument, const std::string& method, INT source) {
  DWORD receiver = 0;
  qk_expr::TParameterArray args = nullptr;
  DWORD count = 0;
  // ReadCall does the parsing of the arguments. What follows derives the barrier and the data
  // element lists from the result, and then hands the argument array over to the instruction.
  if (!c_->ReadCall(high_, err_, module, DWORD(instrument.size()), instrument.c_str(), DWORD(method.size()),
                    method.c_str(), receiver, args, count))
    return false;
  bool barrier = false;
  for (DWORD k = 0; k < count; ++k) {
    qk_expr::TParameter& a = args[k];
    switch (a.Flag) {
      case qk_expr::pfDataElement:
      case qk_expr::pfRefDataElement:
        // The tests are skipped once a barrier is found, but every argument still has to be
        // entered in the lists, so the loop runs to its end.
        if (!barrier) barrier = ComputedIndex(a.IndexExpression);
        i_->AddToDataElementList(a.Flag == qk_expr::pfDataElement ? qk_vinst::deRead : qk_vinst::deWriteOnly,
                                 a.DataElement, a.Attribute, a.IndexExpression);
        i_->AppendExprToDataElementList(a.IndexExpression);
        break;
      case qk_expr::pfExpression:
        if (!barrier) barrier = Barrier(a.Expression);
        i_->AppendExprToDataElementList(a.Expression);
        break;
      case qk_expr::pfArray:
        i_->AddToDataElementList(qk_vinst::deWriteOnly, a.DataElement, 0, nullptr);
        break;
      default:
        break;
    }
  }
  const DWORD call = Emit(opCall, barrier);
  // The name gets a zeroed block of fixed size, whatever its length, which the instruction points
  // to.
  char* name = new char[qk_expr::kProcNameBlock]();
  rtbase::StrAssign(qk_expr::kProcNameBlock - 1, name, DWORD(method.size()), method.c_str());
  SetOperand<DWORD>(code(), call + ops::kCallReceiver, receiver);
  // The method is not looked up here. The mark together with the stored name leaves that to a
  // later step.
  SetOperand<DWORD>(code(), call + ops::kCallMethod, kUnboundMethod);
  SetPointer(call, ops::kCallName, name);
  SetPointer(call, ops::kCallArguments, args);
  SetOperand<DWORD>(code(), call + ops::kCallCount, count);
  SetOperand<DWORD>(code(), call + ops::kCallSource, DWORD(source));
  return true;
}

bool CProcedureCompiler::AssignmentOrCall(const TStopSet& set) {
  (void)set;
  using namespace qk_expr;
  const INT source = INT(i_->GetCurrentTapeReaderOffset());
  vtape::TToken t;
  Take(t);
  const std::string first = TokenText(t);
  if (!Peek(t)) return false;
  std::string name = first;
  // The token behind the name decides: "f(" calls the instrument itself, "a.f(" an instrument,
  // "m.a.f(" an instrument in module m, and anything else is read as the target of an assignment.
  if (t.Kind == vtape::tkLParen) return Call(kNoModule, "self", first, source);
  if (t.Kind == vtape::tkPoint) {
    Take(t);
    if (!Take(t)) return false;
    // A number may follow the point because element names can have a numeric second part, as in
    // "a.3". In a name of three parts the last one has to be an identifier.
    if (t.Kind != vtape::tkIdentifier && t.Kind != vtape::tkNumber) {
      Say(high_, err_, qk_err_::_Expected_identifier_or_number);
      return false;
    }
    const std::string second = TokenText(t);
    if (!Peek(t)) return false;
    if (t.Kind == vtape::tkLParen) return Call(kNoModule, first, second, source);
    if (t.Kind == vtape::tkPoint) {  // module.instrument.method(...)
      Take(t);
      if (!Take(t)) return false;
      if (t.Kind != vtape::tkIdentifier) {
        Say(high_, err_, qk_err_::_Expected_identifier);
        return false;
      }
      const std::string third = TokenText(t);
      std::string lowered = first;
      rtbase::StrLower(DWORD(lowered.size()), lowered.data());
      CIdSection* section = nullptr;
      if (!c_->SearchSectionOfKind(qk_expr::ssGlobalTree, kModuleSectionFlags, 0, 0, 0, DWORD(lowered.size()),
                                   lowered.c_str(), section) ||
          !section) {
        Say(high_, err_, qk_err_::_Unknown_element_section);
        return false;
      }
      return Call(section->Handle, second, third, source);
    }
    name = first + "." + second;
  }
  DWORD nameFlags = 0;
  CDataElement* element = c_->IdentifyDataElement(high_, err_, DWORD(name.size()), name.c_str(), nameFlags);
  if (!element) return false;
  if (!Peek(t)) return false;
  // Once a shape bit is set, the element is no longer undecided, and later assignments go through
  // the ordinary read-only test.
  const bool undecided = (element->Kind & kShapeByUse) != 0 && (element->Kind & (dkArray | kScalarShape)) == 0;
  if ((element->Kind & dkArray) != 0 && t.Kind != vtape::tkLBracket) {
    Say(high_, err_, qk_err_::_Expected_LSquareBracket);
    return false;
  }
  if (undecided) {
    element->Kind |= kScalarShape;
    element->Kind &= ~dkInputOnly;
  } else if ((element->Kind & dkInputOnly) != 0) {
    Say(high_, err_, qk_err_::_Cannot_assign_readonly_dataelement);
    return false;
  }
  TExprTreeRecord* index = nullptr;
  DWORD attribute = 0;
  DWORD type = 0;
  if (!c_->FinalizeReadDataElement(high_, err_, element, index, attribute, type)) return false;
  // From here on a failure has to release the index tree, as no instruction holds it yet.
  if (!Take(t)) return c_->FreeExpression(index), false;
  if (t.Kind != vtape::tkEqual && t.Kind != vtape::tkAssign) {
    Say(high_, err_, qk_err_::_Expected_equ);
    c_->FreeExpression(index);
    return false;
  }
  TExprTreeRecord* value = nullptr;
  // The value is read with the type of the target, so a mismatch is found by the expression reader
  // and needs no check here.
  if (!i_->ReadExpression(high_, err_, value, type)) return c_->FreeExpression(index), false;
  if (index) {
    // An indexed target needs a longer instruction with a place for the index tree, and its
    // attribute operand lies at a different offset from that of the plain form.
    const DWORD s = Emit(opSetDataElementIndexed, Barrier(value));
    SetPointer(s, ops::kSetElement, element);
    SetPointer(s, ops::kSetValue, value);
    SetPointer(s, ops::kSetIndex, index);
    SetOperand<DWORD>(code(), s + ops::kSetIndexedAttribute, attribute);
  } else {
    const DWORD s = Emit(opSetDataElement, Barrier(value));
    SetPointer(s, ops::kSetElement, element);
    SetPointer(s, ops::kSetValue, value);
    SetOperand<DWORD>(code(), s + ops::kSetAttribute, attribute);
  }
  return true;
}

// --- The entry ---------------------------------------------------------------------------------

bool CProcedure::ReadProcedure(DWORD errHigh, char* errBuf, vlist::CList& parameters, DWORD resultType,
                               bool suspension, bool unused, qk_vinst::CInstrument* instrument) {
  (void)unused;
  InitData(instrument);
  ResultType = resultType;
  // This must come before the compiler object is made, whose constructor dereferences both
  // pointers. In this case errBuf receives no message.
  if (!instrument || !instrument->PCompiler) return false;
  // Labels, loop state and the return mark live in this local object, so nothing of them carries
  // over to the next procedure; what remains is in the CProcedure itself.
  CProcedureCompiler compiler(*this, instrument, suspension, errHigh, errBuf);
  return compiler.Compile(parameters);
}

}  // namespace qk_proc
