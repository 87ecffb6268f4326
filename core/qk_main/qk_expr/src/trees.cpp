// Operations on whole expression trees: types, freeing, copying, folding,
// dependency summary and the source text written back.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_attr/attributes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_tool/literals.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

// Works on whole expression trees: it settles types, frees and copies nodes, folds constant parts,
// sums up dependencies, writes source text and marks elements to be fetched. Each task is a
// recursive walk that switches on the node kind and uses Arity for the ordinary operators and
// functions. InitializeExpression should precede OptimizeExpression, since the folding of sums
// reads the class that settling stores in the node. Nodes own their operands, call arguments and
// procedure name, while data elements are only referred to.
constexpr DWORD dkConstant = 1u << 30;
constexpr DWORD dkVariable = 1u << 9;
constexpr DWORD dkChannel = 1u << 10;
// Tested against the properties of an attribute record, while dkConstant is tested against the
// kind of an element.
constexpr DWORD apConstant = 1u << 30;
constexpr DWORD kRealDigits = 16;
// GetExpressionInfo starts with this bit set, and each part that may vary clears it.
constexpr DWORD kInfoInvariant = 1u << 16;
constexpr DWORD kWriteNameHigh = 127;
constexpr DWORD kAttributeNameHigh = 30;  // names are written with at most 31 characters

bool AttributeIsConstant(DWORD attribute) {
  const qk_attr::TAttributeRecord* r = qk_attr::GetAttributeRecord(attribute);
  // An attribute without a record counts as not constant, so it is never folded.
  return r != nullptr && (r->Properties & apConstant) != 0;
}

// A constant element that expressions may fold: no link, not imported only.
bool FoldableElement(CDataElement* e, bool constant) {
  return constant && (e->GetIdKind() & ikLink) == 0 && (e->StateFlags & sfImportedOnly) == 0;
}

// Leaf kinds give 0, so loops over operands do not run for them. Unary plus and minus are etAdd
// and etSub with an empty second operand and still count as 2, which is why the walks must accept
// a null operand.
int Arity(DWORD kind) {
  if (IsUnaryKind(kind)) return 1;
  if (IsTernaryKind(kind)) return 3;
  if (IsBinaryKind(kind)) return 2;
  return 0;
}

}  // namespace

// --- Types ---------------------------------------------------------------------------

DWORD CExpressionEngine::GetExpressionType(TExprTreeRecord* n) {
  // Reads the types stored in the nodes and works nothing out, so an operator whose class is not
  // settled yet reports what its word holds. Null and unknown kinds give 0.
  if (n == nullptr || n->Kind > kLastNodeKind) return 0;
  switch (n->Kind) {
    case etConst: return n->Value.Type;
    case etConstElement: return n->Held.Value.Type;
    case etElement:
    case etAttribute: return EncodeValueType(Word(n, 4));
    case etCall: return Word(n, 6);
    case etRand:
    case etLast_error:
    case etLoindex:
    case etHiindex: return ecReal;
    default: return Word(n, ClassWord(n->Kind));
  }
}

// Besides testing, this can settle a type: an operator or call of unknown class takes the wanted
// one. Constants must have exactly the wanted type, while elements and operators need only a
// compatible one. The tree must not be null.
bool CExpressionEngine::TestExpressionType(TExprTreeRecord* n, DWORD wanted, DWORD errHigh, char* errBuf) {
  bool ok = false;
  if (n->Kind > kLastNodeKind) {
    SayRecord(errHigh, errBuf, qk_expr_::_Internal_TestExpressionType);
    return false;
  }
  switch (n->Kind) {
    case etConst: ok = n->Value.Type == wanted; break;
    case etConstElement: ok = n->Held.Value.Type == wanted; break;
    case etElement: {
      const DWORD t = ElementOf(n)->Type;
      // An element of unknown type is let through here; InitializeExpression rejects it if it is
      // still unknown by then.
      ok = t == ecUnknown || qk_def::TypesCompatible(t, wanted);
      break;
    }
    case etAttribute: ok = qk_def::TypesCompatible(Word(n, 4), wanted); break;
    case etRand:
    case etLast_error:
    case etLoindex:
    case etHiindex: ok = wanted == ecReal; break;
    default: {
      const int w = n->Kind == etCall ? 6 : ClassWord(n->Kind);
      if (Word(n, w) == ecUnknown) {
        SetWord(n, w, wanted);
        ok = true;
      } else {
        ok = qk_def::TypesCompatible(Word(n, w), wanted);
      }
    }
  }
  if (!ok) SayCollision(errHigh, errBuf, wanted);
  return ok;
}

bool CExpressionEngine::IsConstantExpression(TExprTreeRecord* n) {
  // An empty operand does not stand in the way, so a unary minus over a constant is constant too.
  if (n == nullptr) return true;
  switch (n->Kind) {
    case etConst:
    case etConstElement: return true;
    case etElement: return FoldableElement(ElementOf(n), (ElementOf(n)->Kind & dkConstant) != 0);
    case etAttribute: return FoldableElement(ElementOf(n), AttributeIsConstant(Word(n, 3)));
    case etCall:
    case etRand:
    case etLast_error:
    case etLoindex:
    case etHiindex: return false;
    default:
      for (int i = 1; i <= Arity(n->Kind); ++i)
        if (!IsConstantExpression(Sub(n, i))) return false;
      return true;
  }
}

// --- Freeing and copying -----------------------------------------------------------------

void CExpressionEngine::FreeExpression(TExprTreeRecord* n) {
  // Operands are released before their node, because the node holds the pointers to them.
  if (n == nullptr) return;
  switch (n->Kind) {
    case etConst: qk_def::DoneValue(&n->Value); break;
    case etConstElement: qk_def::DoneValue(&n->Held.Value); break;
    case etElement:
    case etAttribute: FreeExpression(Sub(n, 2)); break;
    case etCall: {
      // Word(n, i) and W[i] number different slots: the argument count is Word(n, 4) while the
      // argument array is W[4], and W[2] is the name while Word(n, 2) is the method.
      delete[] reinterpret_cast<char*>(n->W[2]);
      auto args = reinterpret_cast<TParameterArray>(n->W[4]);
      // With a count of 0 the pointer in W[4] is not touched, and CopyExpression relies on this
      // when it copies the word as it is.
      if (Word(n, 4) != 0) FreeParameterArray(args, Word(n, 4), this);
      break;
    }
    default:
      for (int i = 1; i <= Arity(n->Kind); ++i) FreeExpression(Sub(n, i));
  }
  ExprMemFree(n);
}

// Makes a deep copy: all words are copied first, and then every pointer the node owns is replaced
// by one to its own copy. A new node kind with an owned pointer needs a case here and in
// FreeExpression, or both trees would free the same memory. Data elements stay shared.
TExprTreeRecord* CExpressionEngine::CopyExpression(TExprTreeRecord* src) {
  if (src == nullptr) return nullptr;
  TExprTreeRecord* n = nullptr;
  ExprMemAlloc(n);
  n->Kind = src->Kind;
  std::copy(std::begin(src->W), std::end(src->W), std::begin(n->W));
  n->SourceOffset = src->SourceOffset;
  switch (src->Kind) {
    case etConst:
      qk_def::InitValue(&n->Value);
      qk_def::CopyValue(&n->Value, src->Value);
      break;
    case etConstElement:
      qk_def::InitValue(&n->Held.Value);
      qk_def::CopyValue(&n->Held.Value, src->Held.Value);
      break;
    case etElement:
    case etAttribute: SetSub(n, 2, CopyExpression(Sub(src, 2))); break;
    case etCall: {
      if (src->W[2] != 0) {
        // The whole fixed-size block is copied whatever the length of the name, so every name
        // stored in a call node must be allocated with kProcNameBlock characters.
        char* block = new char[kProcNameBlock];
        std::memcpy(block, reinterpret_cast<char*>(src->W[2]), kProcNameBlock);
        n->W[2] = reinterpret_cast<std::uintptr_t>(block);
      }
      const DWORD count = Word(src, 4);
      if (count != 0) {
        const auto* from = reinterpret_cast<TParameterArray>(src->W[4]);
        void* block = nullptr;
        rtbase::StorageAllocate(block, sizeof(TParameter) * count);
        auto* to = static_cast<TParameterArray>(block);
        for (DWORD i = 0; i < count; ++i) {
          // The storage is raw, so each entry is constructed in place. The copied entry still
          // points to the source's trees until the next two statements replace them.
          new (&to[i]) TParameter(from[i]);
          to[i].IndexExpression = CopyExpression(from[i].IndexExpression);
          to[i].Expression = CopyExpression(from[i].Expression);
          // Each array releases its constants through its own FreeParameterArray2, so the copy
          // needs a value of its own.
          if (from[i].Flag == pfConstant) {
            qk_def::InitValue(&to[i].Constant);
            qk_def::CopyValue(&to[i].Constant, from[i].Constant);
          }
        }
        n->W[4] = reinterpret_cast<std::uintptr_t>(to);
      }
      break;
    }
    default:
      for (int i = 1; i <= Arity(src->Kind); ++i) SetSub(n, i, CopyExpression(Sub(src, i)));
  }
  return n;
}

// --- Settling types -----------------------------------------------------------------------

namespace {

// Carries the message buffer and the error offset through the recursion, so that Run need only
// return a type. ecFailed passes straight up, and the deepest failing node is the one that sets
// message and offset.
struct TInit {
  CExpressionEngine& e;
  DWORD high;
  char* buf;
  DWORD& offset;
  void* context;

  // For failures whose message is already in the buffer; only the position is added.
  DWORD Fail(TExprTreeRecord* n) {
    offset = n->SourceOffset;
    return ecFailed;
  }
  template <std::size_t N>
  DWORD Fail(TExprTreeRecord* n, const char (&record)[N]) {
    SayRecord(high, buf, record);
    return Fail(n);
  }
  DWORD Collision(TExprTreeRecord* n, DWORD cls) {
    SayCollision(high, buf, cls);
    return Fail(n);
  }
  // Each argument compatible with its class; the result class.
  DWORD Args(TExprTreeRecord* n, std::initializer_list<DWORD> classes, DWORD result) {
    // Operands are settled from left to right and the first that does not fit ends the check, with
    // the error placed at that operand rather than at the function.
    int i = 1;
    for (DWORD c : classes) {
      const DWORD t = Run(Sub(n, i));
      if (t == ecFailed) return ecFailed;
      if (!qk_def::TypesCompatible(t, c)) return Collision(Sub(n, i), c);
      ++i;
    }
    return result;
  }

  // Settles operands before their node and returns the type as found; InitializeExpression reduces
  // it to its class at the end. A null tree fails without a message, so the cases that allow an
  // empty second operand test for it first.
  DWORD Run(TExprTreeRecord* n) {
    if (n == nullptr) return ecFailed;
    const DWORD k = n->Kind;
    switch (k) {
      case etConst: return n->Value.Type;
      case etConstElement: return n->Held.Value.Type;
      case etElement:
      case etAttribute: {
        // An index is settled even when the type of the element is known, because it needs types
        // of its own for evaluation. It must be numeric.
        if (Sub(n, 2) != nullptr) {
          const DWORD t = Run(Sub(n, 2));
          if (t == ecFailed) return ecFailed;
          if (!qk_def::IsNumericType(t)) return Collision(Sub(n, 2), ecReal);
        }
        // The type of an attribute comes from the node and may differ from the type of the element
        // it belongs to.
        if (k == etAttribute) return Word(n, 4);
        const DWORD t = ElementOf(n)->Type;
        if (t == ecUnknown) return Fail(n, qk_expr_::_Cannot_resolve_element_type);
        return t;
      }
      case etCall: {
        DWORD* types = nullptr;
        const DWORD count = Word(n, 4);
        auto args = reinterpret_cast<TParameterArray>(n->W[4]);
        // The arguments are settled first, because RemapMethod chooses the method by their types.
        // It hands back the method number, the result type and the signature that is applied to
        // the arguments below.
        if (!e.CreateCallTypesArray(high, buf, true, context, count, args, types)) return Fail(n);
        DWORD result = Word(n, 6);
        DWORD method = kNoMethod;
        char signature[256] = {};
        const char* name = reinterpret_cast<const char*>(n->W[2]);
        const bool ok = e.RemapMethod(Word(n, 1), context, name ? rtbase::StrLength(kProcNameBlock - 1, name) : 0,
                                      name ? name : "", types, count, result, false, method, sizeof signature - 1,
                                      signature, high, buf);
        // Released before ok is tested, so the failing path does not lose the array.
        delete[] types;
        delete[] reinterpret_cast<char*>(n->W[2]);
        // Cleared with the block it pointed to, so that FreeExpression does not free it again.
        // From here on the call is known by the method number in word 2, and text that needs the
        // name must be rebuilt earlier.
        n->W[2] = 0;
        if (!ok) return Fail(n);
        SetWord(n, 6, result);
        SetWord(n, 2, method);
        if (count != 0) {
          INT errOffset = 0;
          // Turns by-reference arguments into var elements and sets the expected types, which is
          // possible only now that the chosen signature is known.
          if (!UpdateParameterArray(high, buf, errOffset, args, count, sizeof signature - 1, signature)) {
            offset = DWORD(errOffset);
            return ecFailed;
          }
        }
        return result;
      }
      case etAdd:
      case etAnd:
      case etOr:
      case etXor: {
        const bool add = k == etAdd;
        // A unary plus: the operand must be numeric and the class already stored in the node is
        // returned.
        if (k == etAdd && Sub(n, 2) == nullptr) {
          const DWORD t = Run(Sub(n, 1));
          if (t == ecFailed) return ecFailed;
          if (!qk_def::IsNumericType(t)) return Collision(Sub(n, 1), ecReal);
          return Word(n, 4);
        }
        const DWORD l = Run(Sub(n, 1));
        if (l == ecFailed) return ecFailed;
        const DWORD r = Run(Sub(n, 2));
        if (r == ecFailed) return ecFailed;
        DWORD cls = Word(n, 4);
        // The left operand decides an open class: numeric or string for a sum, numeric or Boolean
        // for the others. The right one must be compatible with it, so a string plus a number
        // fails at the right operand. A class set earlier, for instance by TestExpressionType, is
        // instead demanded of both operands.
        if (cls == ecUnknown) {
          const bool fits = qk_def::IsNumericType(l) || (add ? qk_def::IsStringType(l) : l == ecBoolean);
          if (!fits) {
            if (add) return Fail(Sub(n, 1), qk_err_::_Expected_real_string_type);
            return Fail(Sub(n, 1), qk_err_::_Expected_boolean_real_type);
          }
          if (!qk_def::TypesCompatible(r, l)) return Fail(Sub(n, 2), qk_err_::_Type_mismatch);
          SetWord(n, 4, EncodeValueType(l));
          return l;
        }
        if (!qk_def::TypesCompatible(l, cls)) return Collision(Sub(n, 1), cls);
        if (!qk_def::TypesCompatible(r, cls)) return Collision(Sub(n, 2), cls);
        return cls;
      }
      case etSub:
        // A unary minus, recognised by its empty second operand; Args would fail on the null.
        if (Sub(n, 2) == nullptr) {
          const DWORD t = Run(Sub(n, 1));
          if (t == ecFailed) return ecFailed;
          if (!qk_def::IsNumericType(t)) return Collision(Sub(n, 1), ecReal);
          return ecReal;
        }
        return Args(n, {ecReal, ecReal}, ecReal);
      case etEq: case etNe: case etGt: case etLt: case etGe: case etLe: {
        const DWORD l = Run(Sub(n, 1));
        if (l == ecFailed) return ecFailed;
        const DWORD r = Run(Sub(n, 2));
        if (r == ecFailed) return ecFailed;
        if (!qk_def::TypesCompatible(r, l)) return Fail(Sub(n, 2), qk_err_::_Type_mismatch);
        // The comparison itself is Boolean, so the class of its operands is kept in a word of its
        // own.
        SetWord(n, 3, EncodeValueType(l));
        return ecBoolean;
      }
      case etNot: {
        const DWORD t = Run(Sub(n, 1));
        if (t == ecFailed) return ecFailed;
        DWORD cls = Word(n, 2);
        if (cls == ecUnknown) {
          if (!qk_def::IsNumericType(t) && t != ecBoolean) return Fail(Sub(n, 1), qk_err_::_Expected_boolean_real_type);
          // The stored type also decides between a logical and a bitwise not when the source text
          // is written back.
          SetWord(n, 2, t);
          return t;
        }
        if (!qk_def::TypesCompatible(t, cls)) return Collision(Sub(n, 1), cls);
        return cls;
      }
      case etPos: return Args(n, {ecString, ecString}, ecReal);
      case etLength:
      case etOrd: return Args(n, {ecString}, ecReal);
      case etVal: return Args(n, {ecString, ecReal}, ecReal);
      case etConcat: return Args(n, {ecString, ecString}, ecString);
      case etSlice:
      case etDelete: return Args(n, {ecString, ecReal, ecReal}, ecString);
      case etItem:
      case etInsert:
      case etReplace: return Args(n, {ecString, ecString, ecReal}, ecString);
      case etSubst: return Args(n, {ecString, ecString, ecString}, ecString);
      case etStr:
      case etStre: return Args(n, {ecReal, ecReal}, ecString);
      case etStrf: return Args(n, {ecReal, ecString}, ecString);
      case etChar: return Args(n, {ecReal}, ecString);
      case etCaps: case etLows: case etLtrim: case etRtrim: case etTrim: return Args(n, {ecString}, ecString);
      case etRand:
      case etLast_error:
      case etLoindex:
      case etHiindex: return ecReal;
      default:
        // The node cannot be interpreted, so its position is not used either and the offset is set
        // to 0.
        if (k > kLastNodeKind) {
          SayRecord(high, buf, qk_expr_::_Internal_InitializeExpression);
          offset = 0;
          return ecFailed;
        }
        // The remaining kinds are purely numeric. Those with one operand take a number, and the
        // rest, such as multiplication and division, take two.
        if (Arity(k) == 1) return Args(n, {ecReal}, ecReal);
        return Args(n, {ecReal, ecReal}, ecReal);
    }
  }
};

}  // namespace

DWORD CExpressionEngine::InitializeExpression(DWORD errHigh, char* errBuf, DWORD& errorOffset,
                                              TExprTreeRecord* tree, void* context) {
  TInit init{*this, errHigh, errBuf, errorOffset, context};
  const DWORD t = init.Run(tree);
  // ecFailed is passed on unchanged, so callers can compare the result with it directly.
  return t == ecFailed ? ecFailed : EncodeValueType(t);
}

// On success the caller owns types and must release it with delete[]; for no arguments and after a
// failure it is null. With initialise set, argument and index expressions are settled on the way,
// otherwise their stored types are read.
bool CExpressionEngine::CreateCallTypesArray(DWORD errHigh, char* errBuf, bool initialise, void* context,
                                             DWORD count, TParameterArray args, DWORD*& types) {
  types = nullptr;
  if (count == 0) return true;
  types = new DWORD[count]();
  for (DWORD i = 0; i < count; ++i) {
    TParameter& a = args[i];
    switch (a.Flag) {
      case pfConstant: types[i] = a.Constant.Type; break;
      case pfExpression:
        if (initialise) {
          DWORD offset = 0;
          types[i] = InitializeExpression(errHigh, errBuf, offset, a.Expression, context);
          if (types[i] == ecFailed) {
            delete[] types;
            types = nullptr;
            return false;
          }
        } else {
          types[i] = GetExpressionType(a.Expression);
        }
        break;
      // The marks are added to the element type, so RemapMethod can tell a whole array or a var
      // element from a plain value of the same type.
      case pfArray: types[i] = a.DataElement->Type + kByRefArray; break;
      case pfVarDataElement: types[i] = a.DataElement->Type + kByRefElement; break;
      default: types[i] = a.Attribute != 0 ? a.ValueType : a.DataElement->Type;
    }
    // An index is checked after its element's type is entered. It must be numeric whatever the
    // parameter expects.
    if ((a.Flag == pfDataElement || a.Flag == pfRefDataElement || a.Flag == pfVarDataElement) &&
        a.IndexExpression != nullptr && initialise) {
      DWORD offset = 0;
      const DWORD t = InitializeExpression(errHigh, errBuf, offset, a.IndexExpression, context);
      if (t == ecFailed || !qk_def::IsNumericType(t)) {
        if (t == ecFailed) a.SourceOffset = INT(offset);
        else SayCollision(errHigh, errBuf, ecReal);
        delete[] types;
        types = nullptr;
        return false;
      }
    }
  }
  return true;
}

// --- Folding ------------------------------------------------------------------------------

namespace {

// Foldable answers whether a whole subtree can become one constant, and when it cannot, it has
// already folded the parts that can. A true answer leaves the final fold to the caller, so the
// largest possible subtree is evaluated once. For 2 * 3 + x with a variable x, the product answers
// true and x false, so the sum folds its left operand and becomes 6 + x.
class COptimizer {
 public:
  explicit COptimizer(CExpressionEngine& e) : e_(e) {}

  // Replaces the subtree by a constant of its value.
  void Fold(TExprTreeRecord*& n) {
    // A plain constant is left as it is, so folding the same operand twice does no harm.
    if (n == nullptr || n->Kind == etConst) return;
    TExprTreeRecord* c = e_.NewNode(etConst);
    c->SourceOffset = n->SourceOffset;
    qk_def::InitValue(&c->Value);
    e_.EvaluateExpression(n, ecUnknown, c->Value, nullptr, nullptr);
    // An evaluation error becomes a compile error at the position of the subtree, and the constant
    // replaces the subtree all the same.
    if (e_.EvaluateError != 0) {
      char msg[128];
      qk_err::GetErrorMessage(e_.EvaluateError, sizeof msg - 1, msg);
      e_.AddCompileError2(INT(n->SourceOffset), 0, 0, "", rtbase::StrLength(sizeof msg - 1, msg), msg);
    }
    // The old subtree is freed only after it has been evaluated and its position copied.
    e_.FreeExpression(n);
    n = c;
  }
  // Folds the operand in the given word of the node.
  void FoldSub(TExprTreeRecord* n, int word) {
    // Operands are stored as words of the node, so Fold works on a local pointer that is written
    // back afterwards.
    TExprTreeRecord* sub = Sub(n, word);
    Fold(sub);
    SetSub(n, word, sub);
  }

  bool Foldable(TExprTreeRecord* n) {
    if (n == nullptr) return true;
    const DWORD k = n->Kind;
    switch (k) {
      case etConst:
      case etConstElement: return true;
      // Their value is known only at run time. The arguments of a call are not visited, so they
      // are not folded here.
      case etCall:
      case etRand:
      case etLast_error:
      case etLoindex:
      case etHiindex: return false;
      case etElement: return FoldableElement(ElementOf(n), (ElementOf(n)->Kind & dkConstant) != 0);
      case etAttribute: return FoldableElement(ElementOf(n), AttributeIsConstant(Word(n, 3)));
      default: break;
    }
    // Longer sums and products are regrouped by Chain, so constants that are apart, as in x + 1 +
    // y + 2, can still be joined.
    if ((k == etAdd || k == etSub) && IsAddChain(n)) return Chain(n, etAdd);
    if (k == etMul && Sub(n, 1) != nullptr && Sub(n, 1)->Kind == etMul) return Chain(n, etMul);
    const int arity = Arity(n->Kind);
    if (arity == 3) {
      bool f[3];
      // All three answers are needed before anything is folded: if all are true, the whole node is
      // left to the caller.
      for (int i = 0; i < 3; ++i) f[i] = Foldable(Sub(n, i + 1));
      if (f[0] && f[1] && f[2]) return true;
      for (int i = 0; i < 3; ++i)
        if (f[i]) FoldSub(n, i + 1);
      return false;
    }
    if (arity == 2) {
      const bool minus = k == etSub && Sub(n, 2) != nullptr;
      // A subtraction is turned into a sum even outside a chain: x - 2 becomes x + (-2), with the
      // constant negated in place.
      const bool r = minus ? RewriteMinus(n) : Foldable(Sub(n, 2));
      const bool l = Foldable(Sub(n, 1));
      if (l && r) return true;
      if (l) FoldSub(n, 1);
      if (r && Sub(n, 2) != nullptr) FoldSub(n, 2);
      return false;
    }
    return Foldable(Sub(n, 1));
  }

 private:
  // a - b becomes a + (-b); whether b was foldable.
  bool RewriteMinus(TExprTreeRecord* n) {
    // The node changes its kind to etAdd, so the operands can be reordered afterwards without
    // changing the meaning. The operand b carries the sign with it.
    TExprTreeRecord* b = Sub(n, 2);
    const bool foldable = Foldable(b);
    if (foldable) {
      // b has to be a plain constant before its value can be negated.
      Fold(b);
      if (b->Value.Type == ecReal) b->Value.LongReal = -b->Value.LongReal;
    } else {
      // A b that cannot be folded gets a unary minus above it, an etSub with only its first
      // operand set.
      TExprTreeRecord* neg = e_.NewNode(etSub);
      neg->SourceOffset = b->SourceOffset;
      SetSub(neg, 1, b);
      SetWord(neg, 4, ecReal);
      b = neg;
    }
    SetSub(n, 2, b);
    n->Kind = etAdd;
    return foldable;
  }

  // The class must be real, which keeps string additions out: their operands must not change
  // places.
  static bool IsRealSum(const TExprTreeRecord* n) {
    return n != nullptr && (n->Kind == etAdd || n->Kind == etSub) && Sub(n, 2) != nullptr &&
           Word(n, 4) == ecReal;
  }
  // An addition whose left operand is again a two-operand addition.
  static bool IsAddChain(TExprTreeRecord* n) { return IsRealSum(n) && IsRealSum(Sub(n, 1)); }

  struct TEntry {
    TExprTreeRecord* Tree;
    bool Foldable;
  };

  // Collects the operands of a left-leaning chain, puts the foldable ones at its deep end and
  // folds them together. ((x + 1) + y) + 2 gives the list x, y, 2, 1. Put back from the top, it
  // reads ((1 + 2) + y) + x, and folding leaves (3 + y) + x.
  bool Chain(TExprTreeRecord* top, DWORD kind) {
    std::vector<TExprTreeRecord*> nodes;  // chain nodes from the top down
    std::vector<TEntry> list;             // non-foldable at the front, foldable at the end
    TExprTreeRecord* n = top;
    for (;;) {
      nodes.push_back(n);
      // The minus is moved into the operand before that operand enters the list, since it may end
      // up under another node.
      if (n->Kind == etSub && kind == etAdd) {
        const bool f = RewriteMinus(n);
        Put(Sub(n, 2), f, list);
      } else {
        Visit(Sub(n, 2), list);
      }
      TExprTreeRecord* l = Sub(n, 1);
      const bool more = kind == etAdd ? IsRealSum(l) : (l != nullptr && l->Kind == etMul);
      if (!more) {
        Visit(l, list);
        break;
      }
      n = l;
    }
    const bool all = std::all_of(list.begin(), list.end(), [](const TEntry& x) { return x.Foldable; });
    // The operands are still in their places, so the caller can fold the whole chain.
    if (all) return true;
    // Put back from the top down: the first item is the top's right operand,
    // the last the leftmost operand.
    std::size_t i = 0;
    // A chain of n nodes has n + 1 operands: one on the right of each node and one last item on
    // the left of the deepest.
    for (TExprTreeRecord* c : nodes) SetSub(c, 2, list[i++].Tree);
    SetSub(nodes.back(), 1, list[i].Tree);
    // The highest chain node below which only foldable operands remain has
    // its left subtree folded.
    std::size_t firstFoldable = list.size();
    for (std::size_t j = 0; j < list.size(); ++j)
      if (list[j].Foldable) {
        firstFoldable = j;
        break;
      }
    // At least one operand is not foldable here and those come first, so firstFoldable is 1 or
    // more and the index below stays in range. In the example it is 2, and the left operand of
    // nodes[1] is folded.
    if (firstFoldable < list.size()) {
      if (firstFoldable == list.size() - 1) {
        FoldSub(nodes.back(), 1);
      } else {
        FoldSub(nodes[firstFoldable - 1], 1);
      }
    }
    return false;
  }

  // Asking Foldable also folds inside an operand that cannot be folded as a whole.
  void Visit(TExprTreeRecord* t, std::vector<TEntry>& list) { Put(t, Foldable(t), list); }
  static void Put(TExprTreeRecord* t, bool f, std::vector<TEntry>& list) {
    // Adding at opposite ends keeps the list divided, so the first foldable entry marks where the
    // constant part begins.
    if (f) list.push_back({t, true});
    else list.insert(list.begin(), {t, false});
  }

  CExpressionEngine& e_;
};

}  // namespace

// The pointer is replaced when the whole tree becomes a constant, so the caller must not keep an
// older copy of it. Sums join a chain only if their class is already settled as real.
void CExpressionEngine::OptimizeExpression(TExprTreeRecord*& tree) {
  COptimizer o(*this);
  if (o.Foldable(tree) && tree != nullptr) o.Fold(tree);
}

// --- Marking and dependencies ---------------------------------------------------------------

DWORD CExpressionEngine::GetInstrumentReceiverKind(DWORD) { return 0; }

// Sets one bit for each sort of thing the expression depends on: local and global items, channels,
// expressions, attributes and receivers of calls. Whatever info held before is discarded.
void CExpressionEngine::GetExpressionInfo(TExprTreeRecord* n, DWORD& info, void*) {
  struct TWalk {
    CExpressionEngine& e;
    DWORD& info;
    void Element(CDataElement* el, bool folded) {
      CIdSection* s = el->GetSourceSection2();
      // An element without a source section counts as not global.
      const bool global = s != nullptr && (s->SectionKind & skGlobal) != 0;
      const DWORD k = el->Kind;
      const bool constant = folded || (k & dkConstant) != 0;
      if (!global) {
        // Anything that is not global ends the invariance, even a constant.
        info &= ~kInfoInvariant;
        if (folded || (k & dkVariable) == 0) info |= 1u << 0;
      }
      if (global && constant && (k & (dkVariable | dkChannel | dkExpression)) == 0) info |= 1u << 1;
      // The value of a folded element is already fixed, so only where it came from is recorded.
      if (folded) return;
      if ((k & dkVariable) != 0) {
        info &= ~kInfoInvariant;
        info |= global ? (1u << 3) : (1u << 2);
        if (global && (el->StateFlags & sfImportedOnly) != 0) info |= 1u << 4;
      }
      if ((k & dkChannel) != 0) {
        info &= ~kInfoInvariant;
        if ((k & dkInput) != 0) info |= 1u << 5;
        if ((k & dkOutput) != 0) info |= 1u << 6;
      }
      if ((k & dkExpression) != 0) {
        info |= 1u << 7;
        if ((k & (1u << 20)) != 0) info |= 1u << 8;
        if ((k & (1u << 21)) != 0) info |= 1u << 9;
        if ((k & (1u << 22)) != 0) info |= 1u << 10;
        if ((k & dkConstant) == 0) info &= ~kInfoInvariant;
      }
    }
    void Walk(TExprTreeRecord* t) {
      if (t == nullptr) return;
      switch (t->Kind) {
        case etConst: return;
        // A held constant still reports its element, whereas a plain constant leaves no trace.
        // Folding a tree can therefore reduce what is reported here.
        case etConstElement: Element(t->Held.Element, true); return;
        case etElement:
          Element(ElementOf(t), false);
          Walk(Sub(t, 2));
          return;
        case etAttribute: {
          // Only bit 11 and the index are recorded for an attribute; its element is not examined.
          // A constant attribute leaves the invariance as it was.
          const bool keep = (info & kInfoInvariant) != 0 && AttributeIsConstant(Word(t, 3));
          info |= 1u << 11;
          if (!keep) info &= ~kInfoInvariant;
          Walk(Sub(t, 2));
          return;
        }
        case etCall: {
          info &= ~kInfoInvariant;
          // A receiver kind without a case, such as 0, sets no bit.
          switch (e.GetInstrumentReceiverKind(Word(t, 1))) {
            case 5: case 6: info |= 1u << 12; break;
            case 1: case 2: info |= 1u << 13; break;
            case 4: info |= 1u << 14; break;
            case 7: info |= 1u << 15; break;
            default: break;
          }
          auto* args = reinterpret_cast<TParameterArray>(t->W[4]);
          for (DWORD i = 0; i < Word(t, 4); ++i) {
            // Var elements are passed over. For the other elements the comma joins two calls, so
            // the index is walked under the same condition.
            if (args[i].Flag == pfExpression) Walk(args[i].Expression);
            else if (args[i].Flag != pfVarDataElement && args[i].DataElement != nullptr)
              Element(args[i].DataElement, false), Walk(args[i].IndexExpression);
          }
          return;
        }
        case etRand:
        case etLast_error: info &= ~kInfoInvariant; return;
        case etLoindex:
        case etHiindex: return;
        default:
          for (int i = 1; i <= Arity(t->Kind); ++i) Walk(Sub(t, i));
      }
    }
  };
  info = kInfoInvariant;
  TWalk{*this, info}.Walk(n);
}

// --- Source text ----------------------------------------------------------------------------

namespace {

// A higher level binds tighter. Operand compares the levels of child and parent to decide on
// parentheses.
int Level(const TExprTreeRecord* n) {
  switch (n->Kind) {
    case etEq: case etNe: case etGt: case etLt: case etGe: case etLe: return 0;
    case etAdd: case etSub: case etOr: case etXor: return 1;
    default: return 2;  // * / % and
  }
}

const char* OperatorText(const TExprTreeRecord* n) {
  // Logical and bitwise operators share a node kind, and only the class tells them apart. Sums and
  // comparisons have one spelling each and ignore it.
  const bool boolean = Word(n, 4) == ecBoolean;
  switch (n->Kind) {
    case etAdd: return " + ";
    case etSub: return " - ";
    case etMul: return " * ";
    case etDiv: return " / ";
    case etMod: return " % ";
    case etEq: return " = ";
    case etNe: return " <> ";
    case etGt: return " > ";
    case etLt: return " < ";
    case etGe: return " >= ";
    case etLe: return " <= ";
    case etAnd: return boolean ? " and " : " & ";
    case etOr: return boolean ? " or " : " | ";
    case etXor: return boolean ? " xor " : " ^ ";
    default: return "";
  }
}

// The write-name flags of an element node: its long name when it was
// written qualified, and always the name the source declared (a channel's
// own identifier is its driver index; its alias holds its name).
DWORD WriteNameFlags(DWORD nameFlags) {
  // The alias flag is always included and the long form only for names written qualified.
  return ((nameFlags & nfQualified) ? kWriteNameLong : 0) | kWriteNameAlias;
}

}  // namespace

// Appends source text to a string owned by the caller. Node chooses the form by kind and calls
// itself for operands, Operand adds the parentheses, and Element and Constant write the leaves.
class CRebuilder {
 public:
  CRebuilder(CExpressionEngine& e, std::string& out) : e_(e), s_(out) {}

  void Element(CDataElement* el, TExprTreeRecord* index, DWORD attribute, DWORD nameFlags) {
    char name[kWriteNameHigh + 1] = {};
    el->GetWriteName(WriteNameFlags(nameFlags), false, kWriteNameHigh, name);
    s_ += name;
    // The order is name, index, attribute, as in name[index]:attribute.
    if (index != nullptr) {
      s_ += "[";
      Node(index);
      s_ += "]";
    }
    if (attribute != 0) {
      DWORD high = 0;
      const char* text = qk_attr::GetAttributeName(attribute, high);
      s_ += ":";
      if (text != nullptr) s_.append(text, rtbase::StrLength(std::min<DWORD>(high, kAttributeNameHigh), text));
    }
  }

  void Operand(TExprTreeRecord* child, const TExprTreeRecord* parent, bool right) {
    // Parentheses are needed when the child binds looser, or equally on the right of -, / or %. So
    // a - (b - c) keeps them, while (a - b) - c is written as a - b - c.
    const bool paren = IsBinaryOperator(child) &&
                       (Level(child) < Level(parent) ||
                        (right && Level(child) == Level(parent) &&
                         (parent->Kind == etSub || parent->Kind == etDiv || parent->Kind == etMod)));
    if (paren) s_ += "( ";
    Node(child);
    if (paren) s_ += " )";
  }

  void Node(TExprTreeRecord* n) {
    if (n == nullptr) return;
    const DWORD k = n->Kind;
    switch (k) {
      case etConst: Constant(n->Value); return;
      case etConstElement: Element(n->Held.Element, nullptr, 0, DWORD(n->Held.NameFlags)); return;
      case etElement: Element(ElementOf(n), Sub(n, 2), 0, Word(n, 5)); return;
      case etAttribute: Element(ElementOf(n), Sub(n, 2), Word(n, 3), Word(n, 5)); return;
      case etCall: {
        // A nested call is written into this fixed buffer by RebuildCall, which creates a new
        // CRebuilder for the arguments.
        char buf[2048];
        e_.RebuildCall(Word(n, 1), reinterpret_cast<const char*>(n->W[2]),
                       reinterpret_cast<TParameterArray>(n->W[4]), Word(n, 4), false, sizeof buf - 1, buf);
        s_ += buf;
        return;
      }
      case etRand: s_ += "rand()"; return;
      case etLast_error: s_ += "last_error()"; return;
      case etLoindex:
      case etHiindex: {
        s_ += k == etLoindex ? "loindex(" : "hiindex(";
        char name[kWriteNameHigh + 1] = {};
        ElementOf(n)->GetWriteName(WriteNameFlags(Word(n, 2)), false, kWriteNameHigh, name);
        s_ += name;
        s_ += " )";
        return;
      }
      case etNot: {
        // The class stored in word 2 selects the logical or the bitwise spelling.
        s_ += Word(n, 2) == ecBoolean ? "not" : "~";
        if (IsBinaryOperator(Sub(n, 1))) {
          s_ += "( ";
          Node(Sub(n, 1));
          s_ += " )";
        } else {
          s_ += " ";
          Node(Sub(n, 1));
        }
        return;
      }
      default: break;
    }
    // A sign with one operand has to be caught before the binary branch, which would write both
    // sides of an operator.
    if ((k == etAdd || k == etSub) && Sub(n, 2) == nullptr) {
      s_ += k == etSub ? "-" : "+";
      if (IsBinaryOperator(Sub(n, 1))) {
        s_ += "( ";
        Node(Sub(n, 1));
        s_ += " )";
      } else {
        Node(Sub(n, 1));
      }
      return;
    }
    if (IsBinaryOperator(n)) {
      Operand(Sub(n, 1), n, false);
      s_ += OperatorText(n);
      Operand(Sub(n, 2), n, true);
      return;
    }
    // What remains is written as a function, its word followed by the operands in parentheses. A
    // kind without a word writes nothing.
    const TWordInfo* w = WordOfKind(k);
    if (w == nullptr) return;
    s_ += w->Text;
    s_ += "( ";
    for (int i = 1; i <= Arity(k); ++i) {
      if (i > 1) s_ += ", ";
      Node(Sub(n, i));
    }
    s_ += " )";
  }

  void Constant(const qk_def::TValue& v) {
    if (v.Type == ecBoolean) {
      s_ += v.Boolean ? "true" : "false";
    } else if (v.Type == ecReal) {
      char buf[64];
      bool ok = false;
      rtbase::LngRealToStr(INT(kRealDigits), false, v.LongReal, sizeof buf - 1, buf, ok);
      s_ += buf;
    } else if (v.Type == ecString) {
      const char* chars = nullptr;
      DWORD len = 0;
      utilkit::DStrGet(v.String, chars, len);
      // Allows two characters for each source character and three more: a string of 4 gets a
      // buffer of 11. Only the part reported in written is appended.
      std::string lit(2 * len + 3, '\0');
      DWORD written = 0;
      qk_tool::StringToStringLiteralAdrLen(chars ? chars : "", len, lit.data(), DWORD(lit.size()), written);
      s_.append(lit.data(), written);
    }
  }

 private:
  CExpressionEngine& e_;
  std::string& s_;
};

namespace {

// With append the new text follows what text already holds, otherwise it replaces it.
void Put(bool append, const std::string& s, DWORD high, char* text) {
  if (!append) text[0] = 0;
  const DWORD len = rtbase::StrLength(high, text);
  // Joined in a separate string first, because text is both a source and the target.
  const std::string all = std::string(text, len) + s;
  // StrAssign takes a highest index, and size() - 1 would wrap around for an empty string. Index 0
  // then points at the terminator.
  rtbase::StrAssign(high, text, all.empty() ? 0 : DWORD(all.size() - 1), all.c_str());
}

}  // namespace

void CExpressionEngine::RebuildExpressionInternal(TExprTreeRecord* tree, bool append, DWORD high, char* text) {
  std::string s;
  CRebuilder(*this, s).Node(tree);
  Put(append, s, high, text);
}

void CExpressionEngine::RebuildCall(DWORD instrumentId, const char* name, TParameterArray args, DWORD count,
                                    bool append, DWORD high, char* text) {
  std::string s;
  // The prefix and its dot are left out for the own instrument.
  if (instrumentId != kOwnInstrument) {
    TStr63_ inst{};
    GetInstrumentName(instrumentId, inst);
    s += inst.Text;
    s += ".";
  }
  if (name != nullptr) s += name;
  if (count == 0) {
    s += "()";
  } else {
    s += "( ";
    CRebuilder r(*this, s);
    for (DWORD i = 0; i < count; ++i) {
      if (i > 0) s += ", ";
      const TParameter& a = args[i];
      if (a.Flag == pfExpression) {
        r.Node(a.Expression);
      } else if (a.Flag == pfDataElement || a.Flag == pfRefDataElement || a.Flag == pfArray) {
        // The & keeps a reference argument distinct from a plain element of the same name.
        if (a.Flag == pfRefDataElement) s += "&";
        r.Element(a.DataElement, a.IndexExpression, a.Attribute, a.NameFlags);
      }
    }
    s += " )";
  }
  Put(append, s, high, text);
}

namespace {

// Asks an element to fetch what one use reads; false when it needs nothing.
bool MarkUse(CExpressionEngine& e, bool first, CDataElement* el, TExprTreeRecord* index, DWORD attribute,
             void* caller, void* procedure) {
  // For an element that is read on demand, the whole value is requested through the element
  // itself. An attribute is requested only if the element is imported only and the attribute is
  // served with changes. Every other use comes down to marking the index.
  if ((el->Kind & dkReadableOnDemand) != 0) {
    if (attribute == 0) return el->MarkIExprInternal(first, index, 0, caller, procedure) != 0;
    if ((el->StateFlags & sfImportedOnly) != 0 && IsAttributeServedWithChanges(attribute))
      return el->MarkIExpr(index, attribute, caller, procedure) != 0;
  }
  return e.MarkExpressionInternal(first, index, caller, procedure);
}

}  // namespace

// Returns true when at least one element in the tree reported a request, and false for trees that
// need nothing, an empty one included.
bool CExpressionEngine::MarkExpressionInternal(bool first, TExprTreeRecord* n, void* caller, void* procedure) {
  if (n == nullptr) return false;
  switch (n->Kind) {
    case etConst:
    case etConstElement:
    case etRand:
    case etLast_error:
    case etLoindex:
    case etHiindex: return false;
    case etElement: return MarkUse(*this, first, ElementOf(n), Sub(n, 2), 0, caller, procedure);
    case etAttribute: {
      // An attribute that is not fetched on demand marks its index only.
      const DWORD a = Word(n, 3);
      CDataElement* el = ElementOf(n);
      if ((el->StateFlags & sfImportedOnly) == 0 || !IsAttributeServedWithChanges(a))
        return MarkExpressionInternal(first, Sub(n, 2), caller, procedure);
      return MarkUse(*this, first, el, Sub(n, 2), a, caller, procedure);
    }
    case etCall: return MarkCall(reinterpret_cast<TParameterArray>(n->W[4]), Word(n, 4), caller, procedure);
    default: {
      bool any = false;
      // The call stands before || so that every operand is marked; with any in front, the first
      // true would skip the rest.
      for (int i = 1; i <= Arity(n->Kind); ++i) any = MarkExpressionInternal(first, Sub(n, i), caller, procedure) || any;
      return any;
    }
  }
}

// Marks what the arguments of a call read. Constants and var elements match no branch and are
// passed over.
bool CExpressionEngine::MarkCall(TParameterArray args, DWORD count, void* caller, void* procedure) {
  bool any = false;
  for (DWORD i = 0; i < count; ++i) {
    const TParameter& a = args[i];
    if (a.Flag == pfExpression) {
      // Called before any is looked at, so one argument that needs fetching does not stop the
      // marking of the others.
      any = MarkExpression(a.Expression, caller, procedure) || any;
    } else if (a.Flag == pfDataElement || a.Flag == pfRefDataElement || a.Flag == pfArray) {
      if (a.DataElement != nullptr)
        any = MarkUse(*this, false, a.DataElement, a.IndexExpression, a.Attribute, caller, procedure) || any;
    }
  }
  return any;
}

}  // namespace qk_expr
