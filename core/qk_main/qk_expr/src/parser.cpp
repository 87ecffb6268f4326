// The expression parser: recursive descent over relations, sums, products
// and factors, with the type rules of each operator; names become element,
// attribute and call nodes. Every failure frees what was built and leaves
// one message.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk_attr/attributes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_expr/section.h"
#include "qk_expr/source_buffer.h"
#include "rtbase/convert.h"
#include "rtbase/case.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

// Reads expression source text into trees of TExprTreeRecord nodes. Control goes from Expression
// down through SimpleExpression, Term and Factor, where each level handles tighter binding
// operators, and Binary joins two operands after checking their classes. Factor passes words and
// names to Function and Identifier. Indexes and call arguments are read by a new reading started
// through the engine, so ReadNesting and LastTreeDepth in the engine carry the depth from one
// reading to another. A reader that returns true hands its tree to the caller; one that fails has
// freed its own part.
constexpr DWORD dkScalar = 1u << 15;
// Marks an element whose shape is not declared: its first use in Finalize adds dkArray or
// dkScalar, and later uses are held to that.
constexpr DWORD dkShapeByUse = 1u << 31;
// A High value is the last index, not a length, so a name part is cut to 64 characters.
constexpr DWORD kParserNameHigh = 63;
// Room for three parts of 64 characters and two points: 3 * 64 + 2 = 194, so the last index is
// 193.
constexpr DWORD kQualifiedNameHigh = 193;
// The parts a call argument's data element name may have after its first.
constexpr int kFurtherNameParts = 2;
constexpr DWORD kArgGrowth = 8;
// The kind bit of the section that holds the modules of the import block.
constexpr DWORD kImportSectionKind = 8;

void SayString(DWORD high, char* buf, const std::string& s) { SayText(high, buf, s.c_str(), DWORD(s.size())); }

// Gives the node kind for a symbol or a word, or etNone. Words include function names and the
// boolean constants, so callers must compare with the kinds they accept and not merely test for
// something other than etNone.
DWORD OperatorOf(const vtape::TToken& t) {
  switch (t.Kind) {
    case vtape::tkPlus: return etAdd;
    case vtape::tkMinus: return etSub;
    case vtape::tkTimes: return etMul;
    case vtape::tkSlash: return etDiv;
    case vtape::tkPercent: return etMod;
    case vtape::tkAmpersand: return etAnd;
    case vtape::tkBar: return etOr;
    case vtape::tkCaret: return etXor;
    case vtape::tkTilde: return etNot;
    case vtape::tkEqual: return etEq;
    case vtape::tkHash:
    case vtape::tkNotEqual: return etNe;
    case vtape::tkGreater: return etGt;
    case vtape::tkLess: return etLt;
    case vtape::tkGreaterEqual: return etGe;
    case vtape::tkLessEqual: return etLe;
    case vtape::tkIdentifier: {
      const TWordInfo* w = FindWord(t.Text, t.Length);
      return w != nullptr ? w->Kind : DWORD(etNone);
    }
    default: return etNone;
  }
}

}  // namespace

// The state of one reading: the engine, the caller's message buffer and
// the nesting reached.
class CParser {
 public:
  CParser(CExpressionEngine& engine, DWORD errHigh, char* errBuf) : e_(engine), high_(errHigh), buf_(errBuf) {}

  // A node and the depth of the tree under it.
  struct TPart {
    // Owned by whoever holds the part, until it is set as a child of another node or freed.
    TExprTreeRecord* Node = nullptr;
    DWORD Depth = 0;
  };

  bool Expression(TPart& out);
  bool ReadCallArgs(DWORD module, DWORD instHigh, const char* inst, DWORD procHigh, const char* proc,
                    DWORD& instrumentId, TParameterArray& args, DWORD& count);
  // The entry for FinalizeReadDataElement, which has the element already and needs just its index
  // and attribute read.
  bool FinalizeElement(CDataElement* elem, TExprTreeRecord*& index, DWORD& attribute, DWORD& type) {
    return Finalize(elem, index, attribute, type);
  }
  // The depth of the deepest tree read inside the last element or call.
  DWORD InnerDepth() const { return innerDepth_; }

 private:
  bool SimpleExpression(TPart& out);
  bool Term(TPart& out);
  bool Factor(TPart& out);
  bool Function(const TWordInfo& w, TPart& out);
  bool Identifier(TPart& out);
  bool ArrayName(CDataElement*& elem, DWORD& nameFlags);
  bool ElementName(DWORD kind, CDataElement*& elem, DWORD& nameFlags, std::string& name, bool& isArrayArg);
  bool Finalize(CDataElement* elem, TExprTreeRecord*& index, DWORD& attribute, DWORD& type);
  bool FurtherNameParts(std::string& name, vtape::TToken& next, bool say);
  bool Binary(DWORD kind, TPart& left, TPart& right, TPart& out);
  // Writes the message itself when the class does not fit, so callers return without adding
  // another.
  bool Test(TExprTreeRecord* n, DWORD cls) { return e_.TestExpressionType(n, cls, high_, buf_); }
  bool Peek(vtape::TToken& t) { return e_.ReadToken(high_, buf_, t, true); }
  bool Take(vtape::TToken& t) { return e_.ReadToken(high_, buf_, t, false); }
  template <std::size_t N>
  bool Expect(DWORD kind, const char (&record)[N]) {
    vtape::TToken t;
    // The token is consumed even when it is the wrong one. That does no harm where the whole
    // reading fails, but Expect cannot be used to try for an optional token.
    if (!Take(t)) return false;
    if (t.Kind == kind) return true;
    SayRecord(high_, buf_, record);
    return false;
  }
  bool Fail() {
    SayRecord(high_, buf_, qk_expr_::_Syntax_error_in_expression);
    return false;
  }
  // True while the depth is within the limit, despite the name; callers fail on false.
  bool Deeper(DWORD depth) { return depth <= kMaxExpressionDepth; }
  void Free(TPart& p) {
    e_.FreeExpression(p.Node);
    p.Node = nullptr;
  }

  // A tree read inside this one (an index or an argument).
  TExprTreeRecord* ReadInner(DWORD wanted) {
    TExprTreeRecord* t = e_.ReadExpression(high_, buf_, wanted);
    if (t != nullptr) innerDepth_ = std::max(innerDepth_, e_.LastTreeDepth);
    return t;
  }

  CExpressionEngine& e_;
  DWORD high_;
  char* buf_;
  // Identifier sets this to zero before each element or call; otherwise the depth of an earlier
  // one would be counted again.
  DWORD innerDepth_ = 0;
};

namespace {

// Counts one level of nesting for the life of a reader step.
struct TNest {
  // Refers to the engine's counter, and the destructor lowers it on whichever return path is
  // taken.
  DWORD& n;
  explicit TNest(DWORD& level) : n(level) { ++n; }
  ~TNest() { --n; }
};

}  // namespace

TExprTreeRecord* CExpressionEngine::NewNode(DWORD kind) {
  TExprTreeRecord* n = nullptr;
  ExprMemAlloc(n);
  n->Kind = kind;
  // Slots that a reader does not set later read as zero, that is, as no child and no class.
  std::fill(std::begin(n->W), std::end(n->W), std::uintptr_t(0));
  return n;
}

// On success the new node takes both operands and the parts are emptied. On failure both stay with
// the caller, who has to free them.
bool CParser::Binary(DWORD kind, TPart& left, TPart& right, TPart& out) {
  // One level above the deeper side: operands of depth 1 and 3 give 4.
  const DWORD depth = std::max(left.Depth, right.Depth) + 1;
  if (!Deeper(depth)) return Fail();
  const DWORD lc = e_.GetExpressionType(left.Node);
  const DWORD rc = e_.GetExpressionType(right.Node);
  DWORD cls = ecReal;
  DWORD operandClass = 0;
  switch (kind) {
    case etSub:
    case etMul:
    case etDiv:
    case etMod:
      if (!Test(left.Node, ecReal) || !Test(right.Node, ecReal)) return false;
      break;
    case etAdd:
    case etAnd:
    case etOr:
    case etXor: {
      // Addition also joins strings, while the logical operators also take booleans; both kinds
      // accept real operands.
      const DWORD other = kind == etAdd ? ecString : ecBoolean;
      const auto wrong = [&] {
        if (kind == etAdd) SayRecord(high_, buf_, qk_err_::_Expected_real_string_type);
        else SayRecord(high_, buf_, qk_err_::_Expected_boolean_real_type);
        return false;
      };
      // The side whose class is known decides for the other. For an element of unknown class plus
      // a string, the left side is tested as a string and the sum is a string. With both unknown
      // the result stays unknown.
      if (lc != ecUnknown) {
        if (lc != ecReal && lc != other) return wrong();
        if (!Test(right.Node, lc)) return false;
        cls = lc;
      } else if (rc != ecUnknown) {
        if (rc != ecReal && rc != other) return wrong();
        if (!Test(left.Node, rc)) return false;
        cls = rc;
      } else {
        cls = ecUnknown;
      }
      break;
    }
    default: {  // comparisons
      // Classes other than these three are not checked against the other side.
      const auto tested = [](DWORD c) { return c == ecBoolean || c == ecReal || c == ecString; };
      if (lc != ecUnknown) {
        if (tested(lc) && !Test(right.Node, lc)) return false;
      } else if (rc != ecUnknown) {
        if (tested(rc) && !Test(left.Node, rc)) return false;
      }
      // Kept in the node beside the result class, because the result of a comparison is boolean
      // whatever was compared.
      operandClass = lc != ecUnknown ? lc : rc;
      cls = ecBoolean;
    }
  }
  TExprTreeRecord* n = e_.NewNode(kind);
  SetSub(n, 1, left.Node);
  SetSub(n, 2, right.Node);
  if (kind >= etEq && kind <= etLe) SetWord(n, 3, operandClass);
  SetWord(n, 4, cls);
  out = {n, depth};
  // The operands now belong to the new node; clearing them keeps the caller from freeing them a
  // second time.
  left.Node = right.Node = nullptr;
  return true;
}

// Accepts one comparison at most. In a = b = c the second sign is left unread for the caller, so
// chained comparisons need parentheses.
bool CParser::Expression(TPart& out) {
  TNest nest(e_.ReadNesting);
  // Nesting is limited while reading, before a tree exists, since each level also uses the call
  // stack. Binary limits the finished tree separately.
  if (!Deeper(e_.ReadNesting)) return Fail();
  TPart left;
  if (!SimpleExpression(left)) return false;
  vtape::TToken t;
  if (!Peek(t)) return Free(left), false;
  const DWORD op = OperatorOf(t);
  if (op >= etEq && op <= etLe) {
    Take(t);
    TPart right;
    if (!SimpleExpression(right)) return Free(left), false;
    if (!Binary(op, left, right, out)) return Free(left), Free(right), false;
    return true;
  }
  out = left;
  return true;
}

// Joins from left to right: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3.
bool CParser::SimpleExpression(TPart& out) {
  TPart left;
  if (!Term(left)) return false;
  for (;;) {
    vtape::TToken t;
    if (!Peek(t)) return Free(left), false;
    const DWORD op = OperatorOf(t);
    if (op != etAdd && op != etSub && op != etOr && op != etXor) break;
    Take(t);
    TPart right;
    if (!Term(right)) return Free(left), false;
    // A separate part is needed, as Binary writes out first and then clears left.Node; passing
    // left itself would lose the new node.
    TPart joined;
    if (!Binary(op, left, right, joined)) return Free(left), Free(right), false;
    left = joined;
  }
  out = left;
  return true;
}

// Binds tighter than sums, so in 2 + 3 * 4 the right operand of the plus is the whole product. The
// logical and belongs to this level, or and xor to the one above.
bool CParser::Term(TPart& out) {
  TPart left;
  if (!Factor(left)) return false;
  for (;;) {
    vtape::TToken t;
    if (!Peek(t)) return Free(left), false;
    const DWORD op = OperatorOf(t);
    if (op != etMul && op != etDiv && op != etMod && op != etAnd) break;
    Take(t);
    TPart right;
    if (!Factor(right)) return Free(left), false;
    TPart joined;
    if (!Binary(op, left, right, joined)) return Free(left), Free(right), false;
    left = joined;
  }
  out = left;
  return true;
}

bool CParser::Factor(TPart& out) {
  TNest nest(e_.ReadNesting);
  if (!Deeper(e_.ReadNesting)) return Fail();
  vtape::TToken t;
  if (!Peek(t)) return false;
  const DWORD op = OperatorOf(t);
  if (op == etAdd || op == etSub || op == etNot) {
    Take(t);
    TPart operand;
    // The operand is a factor again, so signs can be repeated, and -a * b is read as (-a) * b.
    if (!Factor(operand)) return false;
    if (!Deeper(operand.Depth + 1)) return Free(operand), Fail();
    const DWORD oc = e_.GetExpressionType(operand.Node);
    if (op == etNot) {
      // An operand of unknown class is let through; its class is stored in the node as it is.
      if (oc != ecUnknown && oc != ecBoolean && oc != ecReal) {
        Free(operand);
        SayRecord(high_, buf_, qk_err_::_Expected_boolean_real_type);
        return false;
      }
    } else if (!Test(operand.Node, ecReal)) {
      return Free(operand), false;
    }
    TExprTreeRecord* n = e_.NewNode(op);
    SetSub(n, 1, operand.Node);
    // The slot depends on the operator: not keeps the operand's class in word 2, a sign keeps the
    // real result in word 4.
    SetWord(n, op == etNot ? 2 : 4, op == etNot ? oc : ecReal);
    out = {n, operand.Depth + 1};
    return true;
  }
  if (op == etTrue || op == etFalse) {
    Take(t);
    TExprTreeRecord* n = e_.NewNode(etConst);
    qk_def::SetValueBoolean(&n->Value, op == etTrue);
    out = {n, 1};
    return true;
  }
  if (op != etNone) {
    const TWordInfo* w = WordOfKind(op);
    // Words without a result class cannot begin an operand. Symbols such as * that OperatorOf also
    // recognises end here when they stand where a value is expected.
    if (w == nullptr || w->Result == 0) return Fail();  // a binary operator word
    Take(t);
    return Function(*w, out);
  }
  switch (t.Kind) {
    case vtape::tkIdentifier:
      return Identifier(out);
    case vtape::tkString: {
      TExprTreeRecord* n = e_.NewNode(etConst);
      qk_def::InitValue(&n->Value);
      // For an empty string Length - 1 would wrap to the largest DWORD, so the last index falls
      // back to 0 and the text to an empty one.
      qk_def::SetValueString(&n->Value, t.Length == 0 ? 0 : t.Length - 1, t.Length == 0 ? "" : t.Text);
      Take(t);
      n->SourceOffset = e_.PSourceText != nullptr ? e_.PSourceText->GetReadOutPos() : n->SourceOffset;
      out = {n, 1};
      return true;
    }
    case vtape::tkNumber: {
      bool ok = false;
      const double x = rtbase::StrToReal(t.Length == 0 ? 0 : t.Length - 1, t.Text, ok);
      Take(t);
      if (!ok) {
        SayRecord(high_, buf_, qk_err_::_Wrong_number);
        return false;
      }
      TExprTreeRecord* n = e_.NewNode(etConst);
      qk_def::SetValueLongReal(&n->Value, x);
      out = {n, 1};
      return true;
    }
    case vtape::tkLParen: {
      Take(t);
      // Parentheses leave no node of their own: (a) gives the same tree as a, and adds nesting but
      // no depth.
      if (!Expression(out)) return false;
      if (!Expect(vtape::tkRParen, qk_err_::_Expected_RParenthesis)) return Free(out), false;
      return true;
    }
    default:
      return Fail();
  }
}

bool CParser::Function(const TWordInfo& w, TPart& out) {
  if (!Expect(vtape::tkLParen, qk_err_::_Expected_LParenthesis)) return false;
  if (w.Kind == etRand || w.Kind == etLast_error) {
    if (!Expect(vtape::tkRParen, qk_err_::_Expected_RParenthesis)) return false;
    out = {e_.NewNode(w.Kind), 1};
    return true;
  }
  // These two take the name of an array, not a value, so the element goes into the node without an
  // index.
  if (w.Kind == etLoindex || w.Kind == etHiindex) {
    CDataElement* elem = nullptr;
    DWORD flags = 0;
    if (!ArrayName(elem, flags)) return false;
    if (!Expect(vtape::tkRParen, qk_err_::_Expected_RParenthesis)) return false;
    TExprTreeRecord* n = e_.NewNode(w.Kind);
    n->W[0] = reinterpret_cast<std::uintptr_t>(elem);
    SetWord(n, 2, flags);
    out = {n, 1};
    return true;
  }
  TPart args[3];
  DWORD count = 0;
  // Frees the first count arguments, so count must match the number of filled entries at the
  // moment of failure.
  const auto freeAll = [&] {
    for (DWORD i = 0; i < count; ++i) Free(args[i]);
    return false;
  };
  // A zero entry in Args ends the parameter list, and no function has more than three.
  for (; count < 3 && w.Args[count] != 0; ++count) {
    if (count > 0 && !Expect(vtape::tkComma, qk_err_::_Expected_comma)) return freeAll();
    TPart a;
    // A parameter marked kWordFactor is read as a single factor, others as a sum. A comparison as
    // an argument therefore has to be put in parentheses.
    const bool ok = (w.Args[count] & kWordFactor) != 0 ? Factor(a) : SimpleExpression(a);
    if (!ok) return freeAll();
    args[count] = a;
    if (!Test(a.Node, w.Args[count] & ~kWordFactor)) {
      // The argument that failed the test is already stored; counting it makes freeAll release it
      // as well.
      ++count;
      return freeAll();
    }
  }
  if (!Expect(vtape::tkRParen, qk_err_::_Expected_RParenthesis)) return freeAll();
  DWORD depth = 0;
  for (DWORD i = 0; i < count; ++i) depth = std::max(depth, args[i].Depth);
  if (!Deeper(depth + 1)) return freeAll(), Fail();
  TExprTreeRecord* n = e_.NewNode(w.Kind);
  for (DWORD i = 0; i < count; ++i) SetSub(n, int(i + 1), args[i].Node);
  SetWord(n, ClassWord(w.Kind), w.Result);
  out = {n, depth + 1};
  return true;
}

// Reads a name, possibly qualified, and resolves it as a data element.
// kind: the next token's use (see Identifier); isArrayArg is set when the
// element is an array named alone.
bool CParser::ElementName(DWORD, CDataElement*& elem, DWORD& nameFlags, std::string& name, bool& isArrayArg) {
  (void)isArrayArg;
  nameFlags = (name.find('.') != std::string::npos) ? nfQualified : 0;
  elem = e_.IdentifyDataElement(high_, buf_, DWORD(name.size() - 1), name.c_str(), nameFlags);
  if (elem == nullptr) return false;
  // Set by Finalize while it reads the index of an element that is read on demand. Another such
  // element inside that index is refused by name.
  if ((e_.Flags & efRemoteIndex) != 0 && (elem->Kind & dkReadableOnDemand) != 0) {
    SayString(high_, buf_, name + qk_expr_::_Channel_in_index);
    return false;
  }
  return true;
}

// What follows the name decides its meaning: a is an element, a.b or a.5 a qualified one, a( a
// call of the own instrument, a.b( a call of instrument a, and a.b.c( a call into module a.
bool CParser::Identifier(TPart& out) {
  vtape::TToken t;
  Take(t);
  std::string first(t.Text, std::min<DWORD>(t.Length, kParserNameHigh + 1));
  std::string second, third;
  enum { sNone, sPlain, sQualified, sOwnCall, sInstrumentCall, sModuleCall } state = sNone;
  if (!Peek(t)) return false;
  if (t.Kind == vtape::tkPoint) {
    Take(t);
    if (!Take(t)) return false;
    if (t.Kind == vtape::tkNumber) {
      second.assign(t.Text, t.Length);
      state = sQualified;
    } else if (t.Kind == vtape::tkIdentifier) {
      second.assign(t.Text, std::min<DWORD>(t.Length, kParserNameHigh + 1));
      if (!Peek(t)) return false;
      if (t.Kind == vtape::tkPoint) {
        Take(t);
        if (!Take(t)) return false;
        if (t.Kind != vtape::tkIdentifier) {
          SayRecord(high_, buf_, qk_err_::_Expected_identifier);
          return false;
        }
        third.assign(t.Text, std::min<DWORD>(t.Length, kParserNameHigh + 1));
        if (!Peek(t)) return false;
        // Three parts are accepted for calls alone, so a.b.c without a parenthesis is an error
        // here.
        if (t.Kind != vtape::tkLParen) {
          SayRecord(high_, buf_, qk_err_::_Expected_LParenthesis);
          return false;
        }
        state = sModuleCall;
      } else {
        state = t.Kind == vtape::tkLParen ? sInstrumentCall : sQualified;
      }
    } else {
      SayRecord(high_, buf_, qk_err_::_Expected_identifier_or_number);
      return false;
    }
  } else {
    state = t.Kind == vtape::tkLParen ? sOwnCall : sPlain;
  }

  if (state == sOwnCall || state == sInstrumentCall || state == sModuleCall) {
    DWORD module = kNoModule;
    std::string inst = state == sOwnCall ? "self" : first;
    std::string proc = state == sOwnCall ? first : second;
    if (state == sModuleCall) {
      // The module name alone is lowered for the search; the instrument and procedure names go on
      // as written.
      std::string lowered = first;
      rtbase::StrLower(DWORD(lowered.size() - 1), lowered.data());
      // A module is an element that the import block's section holds.
      CIdTreeElem* imported = nullptr;
      if (!e_.SearchIdOfKind(ssGlobalTree, kImportSectionKind, 0, 0, 0, DWORD(lowered.size() - 1),
                             lowered.c_str(), imported) ||
          !(imported->GetIdKind() & ikSection)) {
        SayRecord(high_, buf_, qk_expr_::_Call_to_undefined_module);
        return false;
      }
      module = imported->Handle;
      // In a module call the first part named the module, so instrument and procedure each move
      // one part on.
      inst = second;
      proc = third;
    }
    DWORD id = 0;
    TParameterArray args = nullptr;
    DWORD count = 0;
    innerDepth_ = 0;
    if (!ReadCallArgs(module, DWORD(inst.size() - 1), inst.c_str(), DWORD(proc.size() - 1), proc.c_str(), id,
                      args, count))
      return false;
    // The own instrument is stored as a fixed mark in place of the id found under the name "self".
    if (state == sOwnCall) id = kOwnInstrument;
    if (!Deeper(innerDepth_ + 1)) {
      // The arguments are not in a node yet, so freeing them falls to this place.
      FreeParameterArray(args, count, &e_);
      return Fail();
    }
    TExprTreeRecord* n = e_.NewNode(etCall);
    SetWord(n, 1, id);
    SetWord(n, 2, kNoMethod);
    // The node keeps this zero-filled block as the procedure name.
    char* block = new char[kProcNameBlock]();
    rtbase::StrAssign(kProcNameBlock - 1, block, DWORD(proc.size() - 1), proc.c_str());
    n->W[2] = reinterpret_cast<std::uintptr_t>(block);
    SetWord(n, 4, count);
    n->W[4] = reinterpret_cast<std::uintptr_t>(args);
    // What the procedure returns is not known here, so operators around the call accept it by the
    // class of their other operand.
    SetWord(n, 6, ecUnknown);
    out = {n, innerDepth_ + 1};
    return true;
  }

  std::string name = first;
  if (state == sQualified) name += "." + second;
  CDataElement* elem = nullptr;
  DWORD nameFlags = 0;
  bool arrayArg = false;
  if (!ElementName(0, elem, nameFlags, name, arrayArg)) return false;
  if (state == sQualified) nameFlags |= nfQualified;
  if ((elem->Kind & dkArray) != 0 || (elem->Kind & dkScalar) != 0 || (elem->Kind & dkShapeByUse) != 0) {
    TExprTreeRecord* index = nullptr;
    DWORD attribute = 0;
    DWORD type = 0;
    innerDepth_ = 0;
    if (!Finalize(elem, index, attribute, type)) return false;
    if (!Deeper(innerDepth_ + 1)) {
      e_.FreeExpression(index);
      return Fail();
    }
    TExprTreeRecord* n = e_.NewNode(attribute != 0 ? etAttribute : etElement);
    n->W[0] = reinterpret_cast<std::uintptr_t>(elem);
    SetSub(n, 2, index);
    SetWord(n, 3, attribute);
    SetWord(n, 4, type);
    SetWord(n, 5, nameFlags);
    // An element without an index has depth 1. In a[b[1]] the constant has 1, b[1] has 2 and the
    // whole has 3.
    out = {n, innerDepth_ + 1};
    return true;
  }
  return Fail();
}

// Reads the array name for the index bound functions, without an index or an attribute.
bool CParser::ArrayName(CDataElement*& elem, DWORD& nameFlags) {
  vtape::TToken t;
  if (!Peek(t)) return false;
  if (t.Kind != vtape::tkIdentifier) {
    SayRecord(high_, buf_, qk_err_::_Expected_identifier);
    return false;
  }
  Take(t);
  std::string name(t.Text, std::min<DWORD>(t.Length, kParserNameHigh + 1));
  if (!Peek(t)) return false;
  if (t.Kind == vtape::tkPoint) {
    Take(t);
    if (!Take(t)) return false;
    if (t.Kind != vtape::tkIdentifier && t.Kind != vtape::tkNumber) {
      SayRecord(high_, buf_, qk_err_::_Expected_identifier_or_number);
      return false;
    }
    name += "." + std::string(t.Text, t.Length);
  }
  bool arrayArg = false;
  if (!ElementName(0, elem, nameFlags, name, arrayArg)) return false;
  if (!Peek(t)) return false;
  const bool array = (elem->Kind & dkArray) != 0 && t.Kind != vtape::tkLBracket;
  // An element of undecided shape is accepted as it is, and this use does not fix its shape.
  const bool undecided = (elem->Kind & dkShapeByUse) != 0 && (elem->Kind & (dkArray | dkScalar)) == 0;
  if (array || undecided) return true;
  if ((elem->Kind & dkShapeByUse) != 0) SayRecord(high_, buf_, qk_expr_::_Element_used_as_scalar);
  else SayRecord(high_, buf_, qk_expr_::_Expected_array);
  return false;
}

namespace {

// An attribute of an element of an imported (not exported) section that
// the running application reads: its section asks the server for it. The
// string form of the value is written through the mask, which is asked
// for it.
void RecordRemoteUse(CDataElement* elem, DWORD attribute) {
  if ((elem->RTFlags & rtfRun) == 0 || (elem->StateFlags & sfImportedOnly) == 0) return;
  if (!IsAttributeServedOnce(attribute) && !IsAttributeServedWithChanges(attribute)) return;
  CDataElementSection* section = elem->DataSection();
  if (section == nullptr) return;
  section->RecordUsedAttribute(elem, attribute == qk_attr::atValueString ? qk_attr::atMask : attribute);
  elem->StateFlags |= sfRemoteAttributesRead;
}

}  // namespace

// Completes an element whose name has been read: checks or fixes its shape, reads the index in
// brackets, then an attribute after a colon. On failure the index has been freed and index is
// null.
bool CParser::Finalize(CDataElement* elem, TExprTreeRecord*& index, DWORD& attribute, DWORD& type) {
  index = nullptr;
  vtape::TToken t;
  if (!Peek(t)) return false;
  const bool bracket = t.Kind == vtape::tkLBracket;
  const bool byUse = (elem->Kind & dkShapeByUse) != 0;
  if ((elem->Kind & dkArray) != 0) {
    if (!bracket) {
      if (byUse) SayRecord(high_, buf_, qk_expr_::_Element_used_as_array);
      else SayRecord(high_, buf_, qk_err_::_Expected_LSquareBracket);
      return false;
    }
  } else if ((elem->Kind & dkScalar) != 0) {
    if (bracket) {
      if (byUse) SayRecord(high_, buf_, qk_expr_::_Element_used_as_scalar);
      else SayRecord(high_, buf_, qk_expr_::_Index_not_allowed);
      return false;
    }
  } else {
    // The first use decides. After x[1] the element is an array for later uses, and a plain x is
    // then refused.
    elem->Kind |= bracket ? dkArray : dkScalar;
  }
  if (bracket) {
    Take(t);
    const DWORD saved = e_.Flags;
    if ((elem->Kind & dkReadableOnDemand) != 0) e_.Flags |= efRemoteIndex;
    index = ReadInner(ecReal);
    // Puts back the one bit changed above and leaves the other flags as the inner reading set
    // them. The bit must return to its saved value, not to zero, because this element may itself
    // stand inside such an index.
    e_.Flags = (e_.Flags & ~efRemoteIndex) | (saved & efRemoteIndex);
    if (index == nullptr) return false;
    if (!Expect(vtape::tkRBracket, qk_err_::_Expected_RSquareBracket)) {
      e_.FreeExpression(index);
      index = nullptr;
      return false;
    }
  }
  if (!Peek(t)) return e_.FreeExpression(index), index = nullptr, false;
  if (t.Kind == vtape::tkColon) {
    Take(t);
    if (!Take(t) || t.Kind != vtape::tkIdentifier) {
      SayRecord(high_, buf_, qk_err_::_Expected_identifier);
      e_.FreeExpression(index);
      index = nullptr;
      return false;
    }
    if (!qk_attr::IdentifyAttribute1(high_, buf_, elem, t.Length == 0 ? 0 : t.Length - 1, t.Text, attribute,
                                     type)) {
      e_.FreeExpression(index);
      index = nullptr;
      return false;
    }
    RecordRemoteUse(elem, attribute);
    return true;
  }
  // Attribute 0 means the value of the element itself, and Identifier then makes an element node
  // instead of an attribute node.
  attribute = 0;
  type = elem->Type;
  return true;
}

// The parts of an argument's data element name after its first: up to two
// more, each after a "." and an identifier or a number, joined with ".".
// next: the token after the name (peeked). False at a part of another kind
// (with say, "Očekáván identifikátor číslo") or when a token cannot be read.
bool CParser::FurtherNameParts(std::string& name, vtape::TToken& next, bool say) {
  for (int part = 0;; ++part) {
    if (!Peek(next)) return false;
    // A third further point is not an error here: it is left in next, and the caller decides what
    // to make of it.
    if (next.Kind != vtape::tkPoint || part == kFurtherNameParts) return true;
    Take(next);
    if (!Take(next)) return false;
    if (next.Kind != vtape::tkIdentifier && next.Kind != vtape::tkNumber) {
      if (say) SayRecord(high_, buf_, qk_err_::_Expected_identifier_or_number);
      return false;
    }
    name += '.';
    name.append(next.Text, next.Length);
  }
}

// Reads the argument list first and resolves the instrument afterwards. Arguments gather in a
// growing work array and move to a storage block of the exact count at the end; on failure args is
// null and count is 0.
bool CParser::ReadCallArgs(DWORD module, DWORD instHigh, const char* inst, DWORD procHigh, const char* proc,
                           DWORD& instrumentId, TParameterArray& args, DWORD& count) {
  args = nullptr;
  count = 0;
  if (!Expect(vtape::tkLParen, qk_err_::_Expected_LParenthesis)) return false;
  DWORD capacity = kArgGrowth;
  auto* work = new TParameter[capacity]();
  const auto fail = [&] {
    // Frees the contents of counted parameters, so a parameter may be counted only when it is
    // complete.
    FreeParameterArray2(work, count, &e_);
    delete[] work;
    count = 0;
    return false;
  };
  vtape::TToken t;
  if (!Peek(t)) return fail();
  if (t.Kind == vtape::tkRParen) {
    Take(t);
  } else {
    for (;;) {
      if (count == capacity) {
        auto* grown = new TParameter[capacity + kArgGrowth]();
        // The contents pass to the larger array by copying, so the old array is deleted without
        // freeing what its parameters refer to. The capacity goes 8, 16, 24.
        std::copy(work, work + capacity, grown);
        delete[] work;
        work = grown;
        capacity += kArgGrowth;
      }
      TParameter& a = work[count];
      // Serves twice: as the argument's place in the source and as the point to return to after
      // the array trial.
      const DWORD offset = e_.PSourceText != nullptr ? e_.PSourceText->GetReadOutPos() : 0;
      a.SourceOffset = INT(offset);
      if (!Peek(t)) return fail();
      // An ampersand passes the element by reference, so it must be a name and not an input-only
      // element, since the call may write to it.
      if (t.Kind == vtape::tkAmpersand) {
        Take(t);
        a.Flag = pfRefDataElement;
        if (!Peek(t)) return fail();
        if (t.Kind != vtape::tkIdentifier) {
          SayRecord(high_, buf_, qk_err_::_Expected_identifier);
          return fail();
        }
        Take(t);
        std::string name(t.Text, t.Length);
        if (!FurtherNameParts(name, t, true)) return fail();
        CDataElement* elem = nullptr;
        DWORD flags = 0;
        bool arr = false;
        if (!ElementName(0, elem, flags, name, arr)) return fail();
        if ((elem->Kind & dkInputOnly) != 0) {
          SayRecord(high_, buf_, qk_err_::_Cannot_assign_readonly_dataelement);
          return fail();
        }
        DWORD attribute = 0, type = 0;
        TExprTreeRecord* index = nullptr;
        if (!Finalize(elem, index, attribute, type)) return fail();
        a.DataElement = elem;
        a.IndexExpression = index;
        a.Attribute = attribute;
        a.ValueType = type;
        a.NameFlags = flags;
        ++count;
      } else {
        a.Flag = pfExpression;
        bool whole = false;
        if (t.Kind == vtape::tkIdentifier && FindWord(t.Text, t.Length) == nullptr) {
          // Tried as a whole array first; the trial leaves no message.
          std::string name(t.Text, t.Length);
          Take(t);
          const bool ok = FurtherNameParts(name, t, false);
          // Just a bare name directly before a comma or the closing parenthesis can be a whole
          // array.
          if (ok && name.size() <= kQualifiedNameHigh + 1 && (t.Kind == vtape::tkRParen || t.Kind == vtape::tkComma)) {
            char scratch[256];
            DWORD flags = 0;
            CDataElement* elem = e_.IdentifyDataElement(sizeof scratch - 1, scratch, DWORD(name.size() - 1),
                                                        name.c_str(), flags);
            if (elem != nullptr && (elem->Kind & dkArray) != 0) {
              if (module != kNoModule) {
                SayRecord(high_, buf_, qk_err_::_ArrayParameterNoAllowed);
                return fail();
              }
              a.Flag = pfArray;
              a.DataElement = elem;
              a.ValueType = elem->Type;
              a.NameFlags = flags;
              whole = true;
            }
          }
          // Goes back to the start of the argument and reads it as an expression. In f(a + 1) the
          // trial stops at the plus, and a is read a second time.
          if (!whole && e_.PSourceText != nullptr) e_.PSourceText->Seek(offset);
        }
        if (!whole) {
          TExprTreeRecord* tree = ReadInner(ecUnknown);
          if (tree == nullptr) return fail();
          // A lone element or attribute is passed as a data element and not as an expression.
          // Since parentheses leave no node, f((a)) takes this way too.
          if (tree->Kind == etElement || tree->Kind == etAttribute) {
            a.Flag = pfDataElement;
            a.DataElement = ElementOf(tree);
            a.IndexExpression = Sub(tree, 2);
            a.Attribute = tree->Kind == etAttribute ? Word(tree, 3) : 0;
            a.ValueType = Word(tree, 4);
            a.NameFlags = Word(tree, 5);
            // Frees the node alone. Its index now belongs to the parameter, and FreeExpression
            // would release that as well.
            e_.ExprMemFree(tree);
          } else if (tree->Kind == etConst && (e_.Flags & efRunTime) != 0) {
            // At run time a constant is copied into the parameter and its tree is freed; otherwise
            // the tree is kept as an expression.
            a.Flag = pfConstant;
            qk_def::InitValue(&a.Constant);
            qk_def::CopyValue(&a.Constant, tree->Value);
            e_.FreeExpression(tree);
          } else {
            a.Expression = tree;
          }
        }
        ++count;
      }
      if (!Take(t)) return fail();
      // After a comma the loop reads a further argument, so f(a,) fails at the closing parenthesis
      // with a syntax error.
      if (t.Kind == vtape::tkRParen) break;
      if (t.Kind != vtape::tkComma) {
        SayRecord(high_, buf_, qk_err_::_Expected_comma_or_rparenthesis);
        return fail();
      }
    }
  }
  const DWORD r = e_.RemapInstrument(module, instHigh, inst, true, nullptr, 0, "", instrumentId);
  if (r != 0) {
    qk_err::GetErrorMessage(r, high_, buf_);
    return fail();
  }
  // A run-time engine registers the calls of external instruments.
  if ((e_.Flags & efRunTime) != 0 && e_.IsInstrumentExternal(instrumentId)) {
    DWORD* types = nullptr;
    char signature[256] = {};
    bool ok = e_.CreateCallTypesArray(high_, buf_, false, nullptr, count, work, types);
    if (ok && !Encode(sizeof signature - 1, signature, procHigh, proc, 0, types, count, 0, false)) {
      SayRecord(high_, buf_, qk_err_::_Can_not_encode_method_name);
      ok = false;
    }
    // Released before ok is tested, so that both outcomes pass through here.
    delete[] types;
    if (!ok) return fail();
    const DWORD reg = e_.RegisterCalledMethod(instrumentId, rtbase::StrLength(sizeof signature - 1, signature) - 1,
                                              signature);
    if (reg != 0) {
      qk_err::GetErrorMessage(reg, high_, buf_);
      return fail();
    }
  }
  // A call without arguments keeps args null.
  if (count != 0) {
    void* block = nullptr;
    rtbase::StorageAllocate(block, sizeof(TParameter) * count);
    args = static_cast<TParameterArray>(block);
    for (DWORD i = 0; i < count; ++i) new (&args[i]) TParameter(work[i]);
  }
  // The contents of the parameters now belong to args, so the work array goes without
  // FreeParameterArray2.
  delete[] work;
  return true;
}

bool CExpressionEngine::ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek) {
  // An engine without source text reports the end of the text, as if everything had been read.
  if (PSourceText == nullptr) {
    ErrorCodeToErrorString(vtape::teEndOfText, high, msg);
    return false;
  }
  return PSourceText->ReadToken(high, msg, token, peek);
}

// Reads one expression and leaves the token after it unread; whether that token may follow is for
// the caller to check. A null result means a message has been written and nothing is left to free.
TExprTreeRecord* CExpressionEngine::ReadExpression(DWORD errHigh, char* errBuf, DWORD wanted) {
  CParser p(*this, errHigh, errBuf);
  CParser::TPart part;
  if (!p.Expression(part)) return nullptr;
  TExprTreeRecord* tree = part.Node;
  // ReadInner picks this up right after the return, so it holds the depth of the latest tree,
  // measured before it is optimized.
  LastTreeDepth = part.Depth;
  if (wanted != ecUnknown && !TestExpressionType(tree, EncodeValueType(wanted), errHigh, errBuf)) {
    FreeExpression(tree);
    return nullptr;
  }
  // Comes last, once the class of the tree has been accepted, and for run-time engines alone.
  if ((Flags & efRunTime) != 0) OptimizeExpression(tree);
  return tree;
}

bool CExpressionEngine::FinalizeReadDataElement(DWORD errHigh, char* errBuf, CDataElement* element,
                                                TExprTreeRecord*& index, DWORD& attribute, DWORD& type) {
  CParser p(*this, errHigh, errBuf);
  return p.FinalizeElement(element, index, attribute, type);
}

bool CExpressionEngine::ReadCall(DWORD errHigh, char* errBuf, DWORD module, DWORD instHigh,
                                 const char* instrumentName, DWORD procHigh, const char* procedureName,
                                 DWORD& instrumentId, TParameterArray& args, DWORD& count) {
  CParser p(*this, errHigh, errBuf);
  return p.ReadCallArgs(module, instHigh, instrumentName, procHigh, procedureName, instrumentId, args, count);
}

}  // namespace qk_expr
