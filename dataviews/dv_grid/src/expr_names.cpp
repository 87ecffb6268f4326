// Named values of the formula engine: the name-conflict rule, constants,
// macros, variables and arrays in the frames, their comments and removal,
// and the conversion between declared types and the stored forms.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "expr_tables.h"
#include "utilkit/storage_new.h"

namespace sw_expr {

namespace {

// Callers may pass a null msg when they want no text.
void Message(std::uint32_t high, char* msg, const char* text) {
  if (msg) PutText(high, msg, text);
}

template <class T>
T* FindIn(vtree::CAVLTree& tree, std::uint32_t atom) {
  // Only the atom is set in the search key, so the tree's ordering must depend on nothing else.
  T key;
  key.atom = atom;
  vtree::CAVLTreeElem* found = nullptr;
  return tree.Find(&key, found) && found ? static_cast<T*>(found) : nullptr;
}

// Here high is the highest index that may be read, not a length: with high 3, the text "abcdef"
// keeps 4 characters and size becomes 5 with the terminator. Null or empty text leaves an existing
// comment as it is.
void SetComment(char*& comment, std::uint32_t& size, std::uint32_t high, const char* text) {
  std::size_t n = 0;
  while (text && n <= high && text[n]) ++n;
  if (n == 0) return;
  if (comment) rtbase::StorageFree(comment);
  rtbase::StorageAllocate(comment, n + 1);
  std::memcpy(comment, text, n);
  comment[n] = 0;
  size = static_cast<std::uint32_t>(n + 1);
}

}  // namespace

// Frames are searched in list order and the first match hides any later one. The optional frame
// output is written only on success. FindVar and FindArray work the same way on their own trees.
CConstTreeElem* CTableExprEngine::FindConst(std::uint32_t atom, CStackFrame** frame) {
  for (vlist::CListElem* f = frames.first; f; f = f->next)
    if (auto* e = FindIn<CConstTreeElem>(static_cast<CStackFrame*>(f)->consts, atom)) {
      if (frame) *frame = static_cast<CStackFrame*>(f);
      return e;
    }
  return nullptr;
}
CVarTreeElem* CTableExprEngine::FindVar(std::uint32_t atom, CStackFrame** frame) {
  for (vlist::CListElem* f = frames.first; f; f = f->next)
    if (auto* e = FindIn<CVarTreeElem>(static_cast<CStackFrame*>(f)->vars, atom)) {
      if (frame) *frame = static_cast<CStackFrame*>(f);
      return e;
    }
  return nullptr;
}
CArrayTreeElem* CTableExprEngine::FindArray(std::uint32_t atom, CStackFrame** frame) {
  for (vlist::CListElem* f = frames.first; f; f = f->next)
    if (auto* e = FindIn<CArrayTreeElem>(static_cast<CStackFrame*>(f)->arrays, atom)) {
      if (frame) *frame = static_cast<CStackFrame*>(f);
      return e;
    }
  return nullptr;
}

// --- Conversion -----------------------------------------------------------------------------------

void CTableExprEngine::EncodeValue(TValue& v) {
  double d = 0;
  switch (v.type) {
    case vtByte: d = static_cast<std::uint8_t>(v.word); break;
    case vtCardinal: d = static_cast<std::uint16_t>(v.word); break;
    case vtLongCard: d = v.word; break;
    // The cast decides the sign: a word of 0xFFFF becomes -1 here but 65535 as vtCardinal.
    case vtInteger: d = static_cast<std::int16_t>(v.word); break;
    case vtLongInt: d = static_cast<std::int32_t>(v.word); break;
    case vtShortReal: d = v.single; break;
    case vtBoolean: case vtReal: case vtString: case vtAny: return;
    default:
      SetValueError(v, 0);
      return;
  }
  SetValueLongReal(v, d);
}

// Turns a stored value back into its declared type. The result starts as an error and stays one
// when the stored type does not fit the target, for example a boolean asked for as a number.
TValue CTableExprEngine::DecodeValue(const TValue& v, std::uint32_t target) {
  TValue r;
  r.type = vtError;
  switch (target) {
    case vtBoolean:
      if (v.type == vtBoolean) {
        r.type = vtBoolean;
        r.byte = v.byte;
      }
      return r;
    case vtByte: case vtCardinal: case vtLongCard: case vtInteger: case vtLongInt: {
      std::int64_t t = 0;
      // The fraction is dropped first, and a real that CheckedTruncate refuses gives the error
      // result.
      if (v.type != vtReal || !CheckedTruncate(v.real, t)) return r;
      const auto u = static_cast<std::uint64_t>(t);
      r.type = target;
      switch (target) {
        // Narrowing keeps the low bits: 300 as vtByte gives 300 - 256 = 44.
        case vtByte: r.word = static_cast<std::uint8_t>(u); break;
        case vtCardinal: r.word = static_cast<std::uint16_t>(u); break;
        // The 16-bit value is sign-extended into the word, so -1 is held as 0xFFFFFFFF.
        case vtInteger: r.word = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(u))); break;
        default: r.word = static_cast<std::uint32_t>(u); break;
      }
      return r;
    }
    case vtShortReal:
      if (v.type == vtReal) {
        r.type = vtShortReal;
        r.single = static_cast<float>(v.real);
      }
      return r;
    case vtReal:
      if (v.type == vtReal) r = v;
      return r;
    // String targets give a default value, not the text, so GetVar and GetArrayElement deliver
    // strings without coming here.
    case vtString: return TValue();
    case vtAny:
      r = v;
      return r;
    default: return r;
  }
}

// --- Names ----------------------------------------------------------------------------------------

bool CTableExprEngine::CheckIdConflict(std::uint32_t high, const char* name) {
  std::uint32_t n = 0;
  while (name && n <= high && name[n]) ++n;
  if (n == 0) return true;
  if (Innermost()->atoms.GetAtom(high, name) != -1) return true;
  std::int32_t layer = 0;
  bool flag = false;
  if (IdentifyLayer(layer, flag, n, name)) return true;
  std::uint32_t type = 0;
  if (IdentifyValue(0, type, n, name, true) >= 0) return true;
  std::uint32_t result = 0;
  std::int32_t count = 0;
  std::uint32_t types[kMaxArguments];
  if (IdentifyFunction(result, count, types, n, name) >= 0) return true;
  std::uint32_t second = 0;
  // IdentifyCall is given the highest index instead of the length. The subtraction cannot wrap,
  // because a length of 0 has already returned.
  return IdentifyCall(result, second, n - 1, name) >= 0;
}

// Looks in ownFrame only, whereas GetHandleOfName goes through every frame. Both return -1 for an
// unknown name.
std::int32_t CTableExprEngine::GetNameHandle(std::uint32_t high, const char* name) {
  return ownFrame.atoms.GetAtom(high, name);
}

std::int32_t CTableExprEngine::GetHandleOfName(std::uint32_t high, const char* name) {
  for (vlist::CListElem* f = frames.first; f; f = f->next) {
    const std::int32_t a = static_cast<CStackFrame*>(f)->atoms.GetAtom(high, name);
    if (a != -1) return a;
  }
  return -1;
}

void CTableExprEngine::GetNameOfHandle(std::uint32_t atom, std::uint32_t high, char* buffer) {
  // The buffer is emptied first, so an unknown atom yields an empty string.
  buffer[0] = 0;
  for (vlist::CListElem* f = frames.first; f; f = f->next) {
    auto* frame = static_cast<CStackFrame*>(f);
    if (frame->atoms.AtomExists(atom)) {
      frame->atoms.GetAtomNameA(atom, high, buffer);
      return;
    }
  }
}

// All three kinds are tried in one frame before moving to the next, so an earlier frame wins
// whatever the kind. The index bounds are written only for arrays, and nothing is written when the
// result is false.
bool CTableExprEngine::GetHandleParams(std::uint32_t atom, std::uint32_t& kind, std::uint32_t& type,
                                       std::int32_t& low, std::int32_t& highIndex) {
  for (vlist::CListElem* f = frames.first; f; f = f->next) {
    auto* frame = static_cast<CStackFrame*>(f);
    if (auto* c = FindIn<CConstTreeElem>(frame->consts, atom)) {
      kind = dkConst;
      type = c->value.type;
      return true;
    }
    if (auto* v = FindIn<CVarTreeElem>(frame->vars, atom)) {
      kind = dkVar;
      // This is the stored type, not the declared one: a variable added as vtByte reports vtReal.
      type = v->value.type;
      return true;
    }
    if (auto* a = FindIn<CArrayTreeElem>(frame->arrays, atom)) {
      kind = dkArray;
      type = a->elemType;
      low = a->low;
      highIndex = a->high;
      return true;
    }
  }
  return false;
}

// --- Constants and macros -------------------------------------------------------------------------

namespace {
// A constant or macro element holding a converted copy of the value.
CConstTreeElem* NewConst(std::uint32_t atom, const TValue& converted) {
  auto* e = utilkit::StorageNew<CConstTreeElem>();
  e->atom = atom;
  e->value = converted;
  // The assignment above copies the string pointer too. It is replaced with a block of the
  // element's own, since the caller keeps the original.
  e->value.str = nullptr;
  if (converted.type == vtString) e->value.str = converted.str ? NewStringBlock(converted.str) : nullptr;
  return e;
}
}  // namespace

// The name and type are checked before the atom is added, so a refused constant leaves no atom
// behind. A byte constant 7 is stored as the real 7. The result is the atom, or -1 on failure.
std::int32_t CTableExprEngine::AddConst(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name,
                                        const TValue& value) {
  if (CheckIdConflict(high, name)) {
    Message(msgHigh, msg, dv_grid_::_Identifier_redefined);
    return -1;
  }
  TValue v = value;
  EncodeValue(v);  // the copy shares the caller's block; nothing is freed here
  if (v.type == vtError) {
    Message(msgHigh, msg, dv_grid_::_Invalid_type);
    return -1;
  }
  const std::int32_t atom = Innermost()->atoms.AddAtomA(high, name);
  if (atom < 0) return -1;
  Innermost()->consts.Insert(NewConst(static_cast<std::uint32_t>(atom), v));
  return atom;
}

// Only constants of the innermost frame can be given a comment; any other atom is ignored.
void CTableExprEngine::AddConstComment(std::uint32_t atom, std::uint32_t high, const char* text) {
  if (auto* c = FindIn<CConstTreeElem>(Innermost()->consts, atom)) SetComment(c->comment, c->commentSize, high, text);
}

bool CTableExprEngine::RemoveConst(std::uint32_t atom) {
  CStackFrame* f = Innermost();
  CConstTreeElem* c = FindIn<CConstTreeElem>(f->consts, atom);
  if (!c) return false;
  // The atom must go together with the element. If it stayed, CheckIdConflict would keep refusing
  // the name. Constants of other frames are not touched and give false.
  f->atoms.RemoveAtom(atom);
  f->consts.Delete(c);
  return true;
}

void CTableExprEngine::GetConst(std::uint32_t atom, TValue& out) {
  ClearValue(out);
  CConstTreeElem* c = FindConst(atom);
  if (!c) {
    // An unknown atom is reported through the value's type, as there is no return value.
    out.type = vtError;
    return;
  }
  CopyTValue(out, c->value);
}

bool CTableExprEngine::IsConst(std::uint32_t atom) { return FindConst(atom) != nullptr; }

std::int32_t CTableExprEngine::AddMacro(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name,
                                        const TValue& value) {
  if (CheckIdConflict(high, name)) {
    Message(msgHigh, msg, dv_grid_::_Identifier_redefined);
    return -1;
  }
  TValue v = value;
  EncodeValue(v);
  if (v.type == vtError) {
    Message(msgHigh, msg, dv_grid_::_Invalid_type);
    return -1;
  }
  // Unlike a constant, a macro takes its atom from ownFrame and lives in one tree of the engine,
  // so GetMacro and IsMacro need no search through the frames.
  const std::int32_t atom = ownFrame.atoms.AddAtomA(high, name);
  if (atom < 0) return -1;
  macros.Insert(NewConst(static_cast<std::uint32_t>(atom), v));
  return atom;
}

void CTableExprEngine::GetMacro(std::uint32_t atom, TValue& out) {
  ClearValue(out);
  CConstTreeElem* m = FindIn<CConstTreeElem>(macros, atom);
  if (!m) {
    out.type = vtError;
    return;
  }
  out = m->value;
}

// On a match the node is turned into a macro node carrying the stored value and its encoded type.
// Otherwise it is left unchanged, so the caller can go on to try other meanings of the atom.
bool CTableExprEngine::IsMacro(std::uint32_t atom, TExprTreeRecord* node) {
  CConstTreeElem* m = FindIn<CConstTreeElem>(macros, atom);
  if (!m) return false;
  node->code = ncMacro;
  node->type = m->value.type;
  node->value = m->value;
  node->atom = atom;
  return true;
}

// --- Variables ------------------------------------------------------------------------------------

std::int32_t CTableExprEngine::AddVar(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name,
                                      const TValue& value, std::uint8_t withoutInitial) {
  // A conflict or an unsuitable type returns -1 without a message; only a full atom table produces
  // text.
  if (CheckIdConflict(high, name)) return -1;
  TValue v = value;
  EncodeValue(v);
  if (v.type == vtError) return -1;
  const std::int32_t atom = Innermost()->atoms.AddAtomA(high, name);
  if (atom < 0) {
    if (*Innermost()->atoms.counter == kAtomFull) Message(msgHigh, msg, dv_grid_::_Atomium_out_of_space);
    return -1;
  }
  auto* e = utilkit::StorageNew<CVarTreeElem>();
  e->atom = static_cast<std::uint32_t>(atom);
  // The type before encoding is remembered here, since the value itself is stored encoded. An
  // integer 5 is held as the real 5, and GetVar uses declaredType to return an integer again.
  e->declaredType = value.type;
  CopyTValue(e->value, v);
  // The initial value is a separate copy, so later calls of SetVar do not change it.
  if (!withoutInitial) CopyTValue(e->initial, v);
  Innermost()->vars.Insert(e);
  return atom;
}

void CTableExprEngine::AddVarComment(std::uint32_t atom, std::uint32_t high, const char* text) {
  if (auto* v = FindIn<CVarTreeElem>(Innermost()->vars, atom)) SetComment(v->comment, v->commentSize, high, text);
}

// Works on the innermost frame only, while IsVar, SetVar and GetVar reach variables in every
// frame.
bool CTableExprEngine::RemoveVar(std::uint32_t atom) {
  CStackFrame* f = Innermost();
  CVarTreeElem* v = FindIn<CVarTreeElem>(f->vars, atom);
  if (!v) return false;
  f->atoms.RemoveAtom(atom);
  f->vars.Delete(v);
  return true;
}

bool CTableExprEngine::IsVar(std::uint32_t atom) { return FindVar(atom) != nullptr; }

bool CTableExprEngine::SetVar(std::uint32_t atom, const TValue& value) {
  CVarTreeElem* e = FindVar(atom);
  if (!e) return false;
  TValue v = value;
  EncodeValue(v);
  if (v.type == vtError) return false;
  // A vtAny variable accepts each type that can be encoded and may change its stored type. Others
  // are compared by stored type, so any number fits any numeric variable; the conversion to the
  // declared type waits until GetVar.
  if (e->declaredType == vtAny || v.type == e->value.type) {
    CopyTValue(e->value, v);
    return true;
  }
  return v.type == vtAny;
}

void CTableExprEngine::GetVar(std::uint32_t atom, TValue& out) {
  CVarTreeElem* e = FindVar(atom);
  if (!e) {
    SetValueError(out, 0);
    return;
  }
  // The test is on the stored type, so text held by a vtAny variable takes this path as well.
  if (e->value.type == vtString) {
    CopyTValue(out, e->value);
    return;
  }
  CopyTValue(out, DecodeValue(e->value, e->declaredType));
}

// --- Arrays ---------------------------------------------------------------------------------------

std::int32_t CTableExprEngine::AddArray(std::uint32_t msgHigh, char* msg, std::uint32_t high, const char* name,
                                        std::uint32_t elemType, std::int32_t low, std::int32_t highIndex,
                                        const TValue& initial, std::uint8_t withoutInitial) {
  if (CheckIdConflict(high, name)) {
    Message(msgHigh, msg, dv_grid_::_Identifier_redefined);
    return -1;
  }
  // A value carrying nothing but the type is encoded to learn how the elements will be stored:
  // vtInteger becomes vtReal, for example.
  TValue t;
  t.type = elemType;
  if (elemType == vtString) t.type = vtString;
  EncodeValue(t);
  if (t.type == vtError) {
    Message(msgHigh, msg, dv_grid_::_Invalid_type);
    return -1;
  }
  if (highIndex < low) {
    Message(msgHigh, msg, dv_grid_::_Invalid_indexes);
    return -1;
  }
  // EncodeValue lets vtAny through, but an array needs one fixed element layout, so it is refused
  // here.
  if (t.type != vtBoolean && t.type != vtReal && t.type != vtString) {
    Message(msgHigh, msg, dv_grid_::_Invalid_type);
    return -1;
  }
  // Both bounds belong to the array: -2 to 3 gives 3 + 2 + 1 = 6 elements. The 64-bit count stays
  // correct for bounds far apart, and the check above guarantees at least one element.
  const std::int64_t count = std::int64_t(highIndex) - low + 1;
  if (count > kMaxArrayElements) {
    Message(msgHigh, msg, dv_grid_::_Array_too_long);
    return -1;
  }
  // The atom is added only after all checks on type and bounds, so those refusals leave the name
  // free.
  const std::int32_t atom = Innermost()->atoms.AddAtomA(high, name);
  if (atom < 0) return -1;
  TValue init = initial;
  // The initial value needs the same encoding as the elements. If its type still differs from
  // theirs, the elements start as false, 0 or a null string.
  EncodeValue(init);
  auto* e = utilkit::StorageNew<CArrayTreeElem>();
  e->atom = static_cast<std::uint32_t>(atom);
  e->elemType = t.type;
  // The stored type selects the layout of the storage, and the declared type selects what
  // GetArrayElement returns.
  e->declaredType = elemType;
  e->count = static_cast<std::int32_t>(count);
  e->low = low;
  e->high = highIndex;
  if (t.type == vtBoolean) {
    rtbase::StorageAllocate(e->storage, std::size_t(count));
    std::memset(e->storage, init.type == vtBoolean ? init.byte : 0, std::size_t(count));
  } else if (t.type == vtReal) {
    rtbase::StorageAllocate(e->storage, sizeof(double) * std::size_t(count));
    auto* d = static_cast<double*>(e->storage);
    for (std::int64_t i = 0; i < count; ++i) d[i] = init.type == vtReal ? init.real : 0.0;
  } else {
    rtbase::StorageAllocate(e->storage, sizeof(char*) * std::size_t(count));
    auto** s = static_cast<char**>(e->storage);
    // Each slot gets its own block, because SetArrayElement writes text in place and a shared
    // block would change every element at once.
    for (std::int64_t i = 0; i < count; ++i)
      s[i] = init.type == vtString && init.str ? NewStringBlock(init.str) : nullptr;
  }
  if (!withoutInitial) CopyTValue(e->initial, init);
  Innermost()->arrays.Insert(e);
  return atom;
}

void CTableExprEngine::AddArrayComment(std::uint32_t atom, std::uint32_t high, const char* text) {
  if (auto* a = FindIn<CArrayTreeElem>(Innermost()->arrays, atom)) SetComment(a->comment, a->commentSize, high, text);
}

bool CTableExprEngine::RemoveArray(std::uint32_t atom) {
  CStackFrame* f = Innermost();
  CArrayTreeElem* a = FindIn<CArrayTreeElem>(f->arrays, atom);
  if (!a) return false;
  f->atoms.RemoveAtom(atom);
  f->arrays.Delete(a);
  return true;
}

bool CTableExprEngine::IsArray(std::uint32_t atom) { return FindArray(atom) != nullptr; }

bool CTableExprEngine::SetArrayElement(std::uint32_t atom, std::int32_t index, const TValue& value) {
  CArrayTreeElem* a = FindArray(atom);
  if (!a) return false;
  TValue v = value;
  EncodeValue(v);
  // The value must match the stored type after encoding, so an integer is accepted by an array of
  // reals but a string is not. Both index bounds are inclusive.
  if (v.type == vtError || v.type != a->elemType || index < a->low || index > a->high) return false;
  // Storage starts at 0 whatever the lower bound is: with low -2, index 1 is slot 3.
  const std::int32_t i = index - a->low;
  if (a->elemType == vtBoolean) static_cast<std::uint8_t*>(a->storage)[i] = v.byte;
  else if (a->elemType == vtReal) static_cast<double*>(a->storage)[i] = v.real;
  else {
    char*& s = static_cast<char**>(a->storage)[i];
    // A null slot gets a block on its first write; later writes reuse that block.
    if (!s) s = NewStringBlock("");
    const std::size_t n = v.str ? strnlen(v.str, kStringHigh) : 0;
    // The move allows source and target to overlap, as when an element is assigned its own text.
    // Text beyond kStringHigh characters is cut.
    std::memmove(s, v.str ? v.str : "", n);
    s[n] = 0;
  }
  return true;
}

void CTableExprEngine::GetArrayElement(std::uint32_t atom, std::int32_t index, TValue& out) {
  CArrayTreeElem* a = FindArray(atom);
  // An unknown array and an index outside the bounds both give an error value.
  if (!a || index < a->low || index > a->high) {
    SetValueError(out, 0);
    return;
  }
  const std::int32_t i = index - a->low;
  if (a->elemType == vtString) {
    const char* s = static_cast<char**>(a->storage)[i];
    // A slot that was never given text reads as an empty string.
    SetValuePString(out, kStringHigh, s ? s : "");
    return;
  }
  TValue v;
  if (a->elemType == vtBoolean) {
    v.type = vtBoolean;
    v.byte = static_cast<std::uint8_t*>(a->storage)[i];
  } else {
    v.type = vtReal;
    v.real = static_cast<double*>(a->storage)[i];
  }
  // The stored number returns to its declared type here: 7 held as a real comes back as a byte
  // from a vtByte array.
  CopyTValue(out, DecodeValue(v, a->declaredType));
}

}  // namespace sw_expr
