// The procedure compiler's lexical level and declarations: tokens through
// the formula engine's reader, the value readers, type names, constant,
// variable and label sections, expressions read and evaluated in procedure
// mode, data elements, cells and method calls.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "expr_tables.h"
#include "proc_internal.h"

namespace sw_comp {

using sw_expr::PutText;
using sw_expr::TExprTreeRecord;
using sw_expr::TValue;

namespace {

// Accepts the text only if strtod consumes it to the end, so "1.5x" fails at the "x". An overflow
// such as "1e999" gives infinity and is refused by isfinite. Null and empty texts are refused
// before the conversion, but out may already be written when a later check fails.
bool ToReal(const char* s, double& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  out = std::strtod(s, &end);
  return end && *end == 0 && std::isfinite(out);
}

// Whole-text decimal conversion: "12.5" stops at the point and fails, and so do an empty text and
// a value outside 64 bits. A leading "-" is accepted, a leading "+" is not. The text must not be
// null, because strlen runs first.
bool ToSigned(const char* s, std::int64_t& out) {
  const char* end = s + std::strlen(s);
  const auto r = std::from_chars(s, end, out, 10);
  return r.ec == std::errc() && r.ptr == end && end != s;
}

// Same rules as ToSigned, except that from_chars takes no minus sign for an unsigned type, so "-1"
// fails.
bool ToUnsigned(const char* s, std::uint64_t& out) {
  const char* end = s + std::strlen(s);
  const auto r = std::from_chars(s, end, out, 10);
  return r.ec == std::errc() && r.ptr == end && end != s;
}

// Words that close a declaration section. SectionEnds compares each name with them before it is
// read as a declaration, so none of them can be declared as a constant or a variable.
const char* const kSectionWords[] = {"begin", "procedure", "var", "static", "const", "label"};

// The procedure-mode bit of the engine's options for the lifetime of a scope.
struct TProcedureMode {
  // Saves just this one bit. Other options changed during the scope keep their new values.
  explicit TProcedureMode(sw_expr::CTableExprEngine& e) : engine(e), saved(e.options & sw_expr::kOptProcedureMode) {
    engine.options |= sw_expr::kOptProcedureMode;
  }
  // Clears the bit and puts back its saved state, so scopes nest: an inner scope that found the
  // bit set leaves it set for the outer one.
  ~TProcedureMode() { engine.options = (engine.options & ~sw_expr::kOptProcedureMode) | saved; }
  sw_expr::CTableExprEngine& engine;
  std::uint32_t saved;
};

// A statement's evaluation starts without an error and leaves the error
// state of an evaluation around it as it was: a procedure may run inside a
// formula's evaluation, and a failed formula that a cell write recalculated
// must not end the statements after it.
struct TIsolatedError {
  // The old code is saved before it is zeroed; the initializer order is what makes the restore
  // possible.
  explicit TIsolatedError(sw_expr::CTableExprEngine& e) : engine(e), saved(e.evalError) { engine.evalError = 0; }
  ~TIsolatedError() { engine.evalError = saved; }
  sw_expr::CTableExprEngine& engine;
  std::uint8_t saved;
};

// The engine's message reaches the caller only when the evaluation failed
// (a successful one may leave a type test's text behind); without one the
// error code's text stands for it.
bool Evaluated(const TValue& v, const char* own, std::uint32_t msgHigh, char* msg) {
  // Success is judged by the value's type and not by evalError, which TIsolatedError has already
  // restored by the time this runs.
  if (v.type != sw_expr::vtError) return true;
  if (msg) PutText(msgHigh, msg, own[0] ? own : sw_expr::ErrorText(v.byte));
  return false;
}

// Looks up by a temporary key that carries just the atom. T has to derive from the tree's element
// type, which the cast relies on. The result still belongs to the tree and must not be deleted by
// the caller.
template <class T>
T* FindIn(vtree::CAVLTree& tree, std::uint32_t atom) {
  T key;
  key.atom = atom;
  vtree::CAVLTreeElem* found = nullptr;
  return tree.Find(&key, found) && found ? static_cast<T*>(found) : nullptr;
}

}  // namespace

// Leaves type untouched when it returns false. The comparison is exact, so the token has to match
// the table's spelling, and "any" counts as a type name only when withAny is set.
bool TypeOfName(const vtape::TToken& t, bool withAny, std::uint32_t& type) {
  struct TTypeName {
    const char* name;
    std::uint32_t code;
  };
  static constexpr TTypeName kNames[] = {
      {"real", sw_expr::vtReal},         {"boolean", sw_expr::vtBoolean},     {"string", sw_expr::vtString},
      {"integer", sw_expr::vtInteger},   {"longint", sw_expr::vtLongInt},     {"cardinal", sw_expr::vtCardinal},
      {"longcard", sw_expr::vtLongCard}, {"shortreal", sw_expr::vtShortReal}, {"any", sw_expr::vtAny},
  };
  if (t.Kind != vtape::tkIdentifier) return false;
  for (const TTypeName& n : kNames)
    if (std::strcmp(t.Text, n.name) == 0 && (withAny || n.code != sw_expr::vtAny)) {
      type = n.code;
      return true;
    }
  return false;
}

// --- Tokens ---------------------------------------------------------------------------------------

bool CCompiler::ReadToken(std::uint32_t& position, vtape::TToken& out, bool peek) {
  // False stands for a reader error, the end of the text or a missing engine alike. With an
  // engine, position is set even on failure. A peeked token is left in the reader, so the same
  // token comes back on the next read.
  if (!engine) return false;
  std::uint32_t error = 0;
  const bool ok = engine->reader.ReadToken(error, out, peek);
  position = engine->reader.GetTokenPosition().Offset;
  return ok && out.Kind != vtape::tkEnd;
}

// Leaves the token read in the member token, from which callers take the text afterwards. A token
// of another kind has been consumed too, so a caller can't try a different kind after a failure.
bool CCompiler::ReadSomeToken(std::uint32_t msgHigh, char* msg, std::uint32_t kind) {
  std::uint32_t pos = 0;
  const bool read = ReadToken(pos, token, false);
  if (read && token.Kind == kind) return true;
  // At the end of the text too the message says what was expected.
  const char* text = nullptr;
  switch (kind) {
    case vtape::tkIdentifier: text = texts::kExpectedIdentifier; break;
    case vtape::tkString: text = texts::kExpectedString; break;
    case vtape::tkNumber: text = texts::kExpectedNumber; break;
    case vtape::tkComma: text = texts::kExpectedComma; break;
    case vtape::tkSemicolon: text = texts::kExpectedSemicolon; break;
    case vtape::tkColon: text = texts::kExpectedColon; break;
    case vtape::tkLParen: text = texts::kExpectedLParen; break;
    case vtape::tkRParen: text = texts::kExpectedRParen; break;
    case vtape::tkLBracket: text = texts::kExpectedLBracket; break;
    case vtape::tkRBracket: text = texts::kExpectedRBracket; break;
    case vtape::tkEqual: text = texts::kExpectedEqu; break;
    case vtape::tkRange: text = texts::kExpectedRange; break;
    // A kind without a text here fails with msg unchanged, so a new kind passed to this method
    // needs its own case to be reported.
    default: return false;
  }
  return Fail(msgHigh, msg, text);
}

bool CCompiler::ReadSemicolon(std::uint32_t msgHigh, char* msg) {
  return ReadSomeToken(msgHigh, msg, vtape::tkSemicolon);
}
bool CCompiler::ReadEqu(std::uint32_t msgHigh, char* msg) { return ReadSomeToken(msgHigh, msg, vtape::tkEqual); }
bool CCompiler::ReadComma(std::uint32_t msgHigh, char* msg) { return ReadSomeToken(msgHigh, msg, vtape::tkComma); }

bool CCompiler::ReadColonSemicolon(std::uint32_t msgHigh, char* msg) {
  std::uint32_t pos = 0;
  if (ReadToken(pos, token, false) && (token.Kind == vtape::tkColon || token.Kind == vtape::tkSemicolon)) return true;
  return Fail(msgHigh, msg, texts::kExpectedColonSemicolon);
}

// Has its own check because ReadSomeToken has no text for tkPoint and would fail without a
// message.
bool CCompiler::ReadPoint(std::uint32_t msgHigh, char* msg) {
  std::uint32_t pos = 0;
  if (ReadToken(pos, token, false) && token.Kind == vtape::tkPoint) return true;
  return Fail(msgHigh, msg, texts::kExpectedPoint);
}

bool CCompiler::ReadIdentifier(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, char* name) {
  std::uint32_t pos = 0;
  if (!ReadToken(pos, token, false) || token.Kind != vtape::tkIdentifier)
    return Fail(msgHigh, msg, texts::kExpectedIdentifier);
  PutText(nameHigh, name, token.Text);
  return true;
}

// Shared by the typed readers below. It lets through an optional minus, then a literal or a
// suitable constant's name, and hands the token to GetTypeValue. On success constant holds the
// atom of the constant used, or -1 for a literal; each failure is reported with the caller's own
// text in wrong.
bool CCompiler::ReadValueToken(std::uint32_t msgHigh, char* msg, std::uint32_t type, TValue& value,
                               std::int32_t& constant, const char* wrong) {
  constant = -1;
  std::uint32_t pos = 0;
  if (!ReadToken(pos, token, false)) return Fail(msgHigh, msg, wrong);
  bool negative = false;
  // For the unsigned types, boolean and string the minus is not skipped. It stays the current
  // token, and GetTypeValue then refuses it as a token of the wrong kind.
  if (token.Kind == vtape::tkMinus && type != sw_expr::vtCardinal && type != sw_expr::vtLongCard &&
      type != sw_expr::vtBoolean && type != sw_expr::vtString) {
    negative = true;
    // Only a written number may follow the sign, so "-name" is refused even if the name is a
    // numeric constant.
    if (!ReadToken(pos, token, false) || token.Kind != vtape::tkNumber) return Fail(msgHigh, msg, wrong);
  }
  // Booleans skip this test because "true" and "false" are identifiers as well and would fail the
  // search for a constant; GetTypeValue sorts them out.
  if (token.Kind == vtape::tkIdentifier && type != sw_expr::vtBoolean) {
    // Only the name of a constant of the right kind.
    const std::int32_t atom = engine->GetHandleOfName(token.Length ? token.Length - 1 : 0, token.Text);
    std::uint32_t kind = 0, t = 0;
    std::int32_t lo = 0, hi = 0;
    if (atom < 0 || !engine->GetHandleParams(static_cast<std::uint32_t>(atom), kind, t, lo, hi) ||
        kind != sw_expr::dkConst || t != (type == sw_expr::vtString ? sw_expr::vtString : sw_expr::vtReal))
      return Fail(msgHigh, msg, wrong);
  }
  // Takes the message of GetTypeValue, which is dropped in favour of wrong.
  char scratch[81] = {};
  value = TValue();
  value.type = type;
  if (!GetTypeValue(80, scratch, token, value, constant)) return Fail(msgHigh, msg, wrong);
  // The sign is applied to the real field. That fits because the readers in this source that let a
  // minus through ask for vtReal.
  if (negative) value.real = -value.real;
  return true;
}

bool CCompiler::ReadReal(std::uint32_t msgHigh, char* msg, double& out, std::int32_t& constant) {
  TValue v;
  if (!ReadValueToken(msgHigh, msg, sw_expr::vtReal, v, constant, texts::kExpectedReal)) return false;
  out = v.real;
  return true;
}

bool CCompiler::ReadInteger(std::uint32_t msgHigh, char* msg, std::int32_t& out, std::int32_t& constant) {
  // A number as a real first, so that a constant's value truncates; then
  // digits only for a number written out.
  TValue v;
  // Asks for vtReal although the result is an integer, since numeric constants are accepted above
  // only with the type vtReal.
  if (!ReadValueToken(msgHigh, msg, sw_expr::vtReal, v, constant, texts::kExpectedInteger)) return false;
  std::int64_t t = 0;
  // The token no longer includes the sign. For "-5" this check parses "5", and t is then
  // overwritten with -5 from v.real. "2.0" is refused here because of its point, while a constant
  // of 2.7 skips the check and gives 2.
  if (token.Kind == vtape::tkNumber && !ToSigned(token.Text, t)) return Fail(msgHigh, msg, texts::kExpectedInteger);
  if (!sw_expr::CheckedTruncate(v.real, t) || t < INT32_MIN || t > INT32_MAX)
    return Fail(msgHigh, msg, texts::kExpectedInteger);
  out = static_cast<std::int32_t>(t);
  return true;
}

// Reads through vtReal like ReadInteger, so a minus gets past ReadValueToken; the range test below
// is what refuses "-5". The parsed u serves only to check the digits, and the result comes from
// the truncated real.
bool CCompiler::ReadCardinal(std::uint32_t msgHigh, char* msg, std::uint32_t& out, std::int32_t& constant) {
  TValue v;
  if (!ReadValueToken(msgHigh, msg, sw_expr::vtReal, v, constant, texts::kExpectedCardinal)) return false;
  std::uint64_t u = 0;
  std::int64_t t = 0;
  if (token.Kind == vtape::tkNumber && !ToUnsigned(token.Text, u)) return Fail(msgHigh, msg, texts::kExpectedCardinal);
  if (!sw_expr::CheckedTruncate(v.real, t) || t < 0 || t > std::int64_t(UINT32_MAX))
    return Fail(msgHigh, msg, texts::kExpectedCardinal);
  out = static_cast<std::uint32_t>(t);
  return true;
}

bool CCompiler::ReadBoolean(std::uint32_t msgHigh, char* msg, std::uint8_t& out, std::int32_t& constant) {
  TValue v;
  if (!ReadValueToken(msgHigh, msg, sw_expr::vtBoolean, v, constant, texts::kExpectedTrueFalse)) return false;
  out = v.byte;
  return true;
}

bool CCompiler::ReadString(std::uint32_t msgHigh, char* msg, std::uint32_t textHigh, char* text,
                           std::int32_t& constant) {
  TValue v;
  if (!ReadValueToken(msgHigh, msg, sw_expr::vtString, v, constant, texts::kExpectedString)) return false;
  // The text has to be copied out before the value's string is freed, since the value owns it.
  PutText(textHigh, text, v.str ? v.str : "");
  sw_expr::FreeValueString(v);
  return true;
}

// --- Types and values -----------------------------------------------------------------------------

bool CCompiler::DecodeType(std::uint32_t msgHigh, char* msg, const vtape::TToken& t, std::uint32_t& type) {
  if (t.Kind != vtape::tkIdentifier) return Fail(msgHigh, msg, texts::kExpectedIdentifier);
  // "any" is not accepted for a declaration, so it ends as an unknown type.
  return TypeOfName(t, false, type) || Fail(msgHigh, msg, texts::kUnknownType);
}

// Takes the wanted type from value.type, so the caller must set it before the call. An identifier
// is first looked up as a constant and converted; everything else is parsed as a literal of that
// type. constant returns the atom of the constant, or -1. After success with a string the caller
// has to free the value.
bool CCompiler::GetTypeValue(std::uint32_t msgHigh, char* msg, const vtape::TToken& t, TValue& value,
                             std::int32_t& constant) {
  const std::uint32_t type = value.type;
  constant = -1;
  if (t.Kind == vtape::tkIdentifier) {
    const std::int32_t atom = engine->GetHandleOfName(t.Length ? t.Length - 1 : 0, t.Text);
    if (atom >= 0 && engine->IsConst(static_cast<std::uint32_t>(atom))) {
      TValue c;
      engine->GetConst(static_cast<std::uint32_t>(atom), c);
      TValue converted;
      // A string constant is taken over as it is, so its string now belongs to converted and c
      // must not be freed. In the other branch the conversion result is separate and c is
      // released.
      if (type == sw_expr::vtString && c.type == sw_expr::vtString) converted = c;
      else {
        converted = sw_expr::CTableExprEngine::DecodeValue(c, type);
        sw_expr::FreeValueString(c);
      }
      if (converted.type == sw_expr::vtError || converted.type == sw_expr::vtCleared) {
        sw_expr::FreeValueString(converted);
        return Fail(msgHigh, msg, texts::kWrongType);
      }
      value = converted;
      constant = atom;
      return true;
    }
  }
  // Reached by literals and by names that are no constant. An unknown name where a numeric type is
  // wanted is therefore reported as a missing number.
  if (type != sw_expr::vtBoolean && type != sw_expr::vtString && t.Kind != vtape::tkNumber)
    return Fail(msgHigh, msg, texts::kExpectedNumber);
  switch (type) {
    case sw_expr::vtBoolean:
      if (t.Kind != vtape::tkIdentifier) return Fail(msgHigh, msg, texts::kExpectedIdentifier);
      // Comes after the search for constants, so these two words are tested only when no constant
      // of that name was found.
      if (Is(t, "true")) sw_expr::SetValueBoolean(value, 1);
      else if (Is(t, "false")) sw_expr::SetValueBoolean(value, 0);
      else return Fail(msgHigh, msg, texts::kExpectedTrueFalse);
      return true;
    case sw_expr::vtCardinal: case sw_expr::vtLongCard: {
      std::uint64_t u = 0;
      if (!ToUnsigned(t.Text, u)) return Fail(msgHigh, msg, texts::kWrongNumber);
      if (type == sw_expr::vtCardinal) sw_expr::SetValueCardinal(value, static_cast<std::uint16_t>(u));
      else sw_expr::SetValueLongCard(value, static_cast<std::uint32_t>(u));
      return true;
    }
    case sw_expr::vtInteger: case sw_expr::vtLongInt: {
      std::int64_t s = 0;
      if (!ToSigned(t.Text, s)) return Fail(msgHigh, msg, texts::kWrongNumber);
      if (type == sw_expr::vtInteger) sw_expr::SetValueInteger(value, static_cast<std::int16_t>(s));
      else sw_expr::SetValueLongInt(value, static_cast<std::int32_t>(s));
      return true;
    }
    case sw_expr::vtShortReal: case sw_expr::vtReal: {
      double d = 0;
      if (!ToReal(t.Text, d)) return Fail(msgHigh, msg, texts::kWrongNumber);
      if (type == sw_expr::vtShortReal) sw_expr::SetValueReal(value, static_cast<float>(d));
      else sw_expr::SetValueLongReal(value, d);
      return true;
    }
    case sw_expr::vtString:
      if (t.Kind != vtape::tkString) return Fail(msgHigh, msg, texts::kExpectedString);
      // Drops whatever pointer the caller's value held, so the string is set on a value without
      // one.
      value.str = nullptr;
      sw_expr::SetValuePString(value, sw_expr::kStringHigh, t.Text);
      return true;
    default: return Fail(msgHigh, msg, texts::kUnknownType);
  }
}

// --- Declarations ---------------------------------------------------------------------------------

bool CCompiler::SectionEnds(bool& ends, std::uint32_t msgHigh, char* msg) {
  // Peeks, so both a section word and the first name of a declaration stay unread for whoever
  // comes next.
  std::uint32_t pos = 0;
  // Stays true when no token can be read, which makes the end of the text close a section without
  // an error here.
  ends = true;
  if (!ReadToken(pos, token, true)) return true;
  if (token.Kind != vtape::tkIdentifier) return Fail(msgHigh, msg, texts::kExpectedIdentifier);
  for (const char* w : kSectionWords)
    if (std::strcmp(token.Text, w) == 0) return true;
  ends = false;
  return true;
}

// Consumes "name =" and leaves the reader at the value or type. The name is taken as a reference
// to an array so that sizeof gives its full 1024 bytes; a plain pointer would give the pointer's
// size. When ends is set, nothing was consumed and name is unchanged.
bool CCompiler::ReadDeclarationStart(std::uint32_t msgHigh, char* msg, bool& ends, char (&name)[1024]) {
  if (!SectionEnds(ends, msgHigh, msg)) return false;
  if (ends) return true;
  if (!ReadIdentifier(msgHigh, msg, sizeof name - 1, name)) return false;
  // Cut before the conflict test, so that the test and the later AddConst, AddVar or AddArray work
  // with the same name.
  name[kNameHigh] = 0;
  if (engine->CheckIdConflict(kNameHigh, name)) return Fail(msgHigh, msg, texts::kRedefined);
  return ReadEqu(msgHigh, msg);
}

// Reads an optional comma and quoted comment, then the semicolon. The comment stays empty when
// there is none, and the callers use that to skip attaching it.
bool CCompiler::ReadDeclarationEnd(std::uint32_t msgHigh, char* msg, std::string& comment) {
  std::uint32_t pos = 0;
  if (!ReadToken(pos, token, true)) return Fail(msgHigh, msg, texts::kExpectedSemicolon);
  if (token.Kind == vtape::tkComma) {
    ReadToken(pos, token, false);
    if (!ReadSomeToken(msgHigh, msg, vtape::tkString)) return Fail(msgHigh, msg, texts::kExpectedString);
    comment = token.Text;
  }
  return ReadSemicolon(msgHigh, msg) || Fail(msgHigh, msg, texts::kExpectedSemicolon);
}

// Reads declarations such as limit = -5, "text"; until a section word or the end of the text.
// There is no type word: the first token of the value decides the type, so here the minus leads to
// vtReal, the 5 is parsed as 5.0 and then negated.
bool CCompiler::ReadConst(std::uint32_t msgHigh, char* msg) {
  for (;;) {
    bool ends = false;
    char name[vtape::kMaxTokenText + 1] = {};
    if (!ReadDeclarationStart(msgHigh, msg, ends, name)) return false;
    if (ends) return true;
    std::uint32_t pos = 0;
    if (!ReadToken(pos, token, false)) return Fail(msgHigh, msg, texts::kExpectedConstValue);
    TValue v;
    bool negative = false;
    switch (token.Kind) {
      // An identifier is tried as a boolean, which covers true, false and the name of a constant
      // that converts to boolean.
      case vtape::tkIdentifier: v.type = sw_expr::vtBoolean; break;
      case vtape::tkNumber: v.type = sw_expr::vtReal; break;
      case vtape::tkString: v.type = sw_expr::vtString; break;
      case vtape::tkMinus:
        if (!ReadToken(pos, token, false) || token.Kind != vtape::tkNumber)
          return Fail(msgHigh, msg, texts::kExpectedConstValue);
        v.type = sw_expr::vtReal;
        negative = true;
        break;
      default: return Fail(msgHigh, msg, texts::kExpectedConstValue);
    }
    std::int32_t constant = -1;
    if (!GetTypeValue(msgHigh, msg, token, v, constant)) return false;
    if (negative) v.real = -v.real;
    const std::int32_t atom = engine->AddConst(msgHigh, msg, kNameHigh, name, v);
    // The value is released on both outcomes, so this has to stand before the test of atom.
    sw_expr::FreeValueString(v);
    if (atom < 0) return false;
    std::string comment;
    if (!ReadDeclarationEnd(msgHigh, msg, comment)) return false;
    if (!comment.empty()) engine->AddConstComment(static_cast<std::uint32_t>(atom), vtape::kMaxTokenText, comment.c_str());
  }
}

// Reads declarations such as a = array [1..10] of integer, -5; where low becomes 1, high 10 and
// the initial value -5. The comma and the initial value are required, for plain variables too. A
// second comma may then introduce a comment. isStatic is passed on to the engine unchanged.
bool CCompiler::ReadVar(std::uint32_t msgHigh, char* msg, std::uint8_t isStatic) {
  for (;;) {
    bool ends = false;
    char name[vtape::kMaxTokenText + 1] = {};
    if (!ReadDeclarationStart(msgHigh, msg, ends, name)) return false;
    if (ends) return true;
    std::uint32_t pos = 0;
    if (!ReadToken(pos, token, false)) return Fail(msgHigh, msg, texts::kExpectedIdentifier);
    const bool isArray = Is(token, "array");
    std::int32_t low = 0, high = 0, lowConst = -1, highConst = -1;
    std::uint32_t type = 0;
    if (isArray) {
      // The bounds may be numbers or names of constants. Each read records the atom of the
      // constant in lowConst or highConst, or -1 for a written number.
      if (!ReadSomeToken(msgHigh, msg, vtape::tkLBracket) || !ReadInteger(msgHigh, msg, low, lowConst) ||
          !ReadSomeToken(msgHigh, msg, vtape::tkRange) || !ReadInteger(msgHigh, msg, high, highConst) ||
          !ReadSomeToken(msgHigh, msg, vtape::tkRBracket))
        return false;
      if (!ReadToken(pos, token, false) || !Is(token, "of")) return Fail(msgHigh, msg, texts::kExpectedOf);
      // Brings the element type into token, so that the decoding below finds the type word there
      // for arrays and plain variables alike.
      if (!ReadToken(pos, token, false)) return Fail(msgHigh, msg, texts::kExpectedIdentifier);
    }
    if (!DecodeType(msgHigh, msg, token, type)) return false;
    if (!ReadComma(msgHigh, msg)) return false;
    // The initial value, with a "-" that negates signed and real types only.
    if (!ReadToken(pos, token, true)) return Fail(msgHigh, msg, texts::kExpectedNumber);
    bool negative = false;
    if (token.Kind == vtape::tkMinus) {
      ReadToken(pos, token, false);
      negative = true;
    }
    if (!ReadToken(pos, token, false)) return Fail(msgHigh, msg, texts::kExpectedNumber);
    TValue v;
    v.type = type;
    std::int32_t constant = -1;
    // Unlike in ReadValueToken, a constant's name may follow the minus here, because the token
    // goes straight to GetTypeValue.
    if (!GetTypeValue(msgHigh, msg, token, v, constant)) return false;
    if (negative) {
      switch (v.type) {
        case sw_expr::vtReal: v.real = -v.real; break;
        case sw_expr::vtShortReal: v.single = -v.single; break;
        // The signed value is kept in the unsigned field word, so it is cast back to its signed
        // width before the negation. For the integer case below, a word of 5 becomes -5 as a
        // 16-bit value.
        case sw_expr::vtLongInt: sw_expr::SetValueLongInt(v, -static_cast<std::int32_t>(v.word)); break;
        case sw_expr::vtInteger:
          sw_expr::SetValueInteger(v, static_cast<std::int16_t>(-static_cast<std::int16_t>(v.word)));
          break;
        default: break;
      }
    }
    // Emptied so that the test after the call can tell whether the engine left a message of its
    // own; if it did not, kWrongType is used.
    msg[0] = 0;
    const std::int32_t atom =
        isArray ? engine->AddArray(msgHigh, msg, kNameHigh, name, type, low, high, v, isStatic)
                : engine->AddVar(msgHigh, msg, kNameHigh, name, v, isStatic);
    sw_expr::FreeValueString(v);
    if (atom < 0) return msg[0] ? false : Fail(msgHigh, msg, texts::kWrongType);
    // The new entry is looked up in the innermost frame to note which constants its initial value
    // and bounds came from. The value itself is already stored, so these fields add just the
    // origin, with -1 for a literal.
    sw_expr::CStackFrame* inner = engine->Innermost();
    if (isArray) {
      if (auto* a = FindIn<sw_expr::CArrayTreeElem>(inner->arrays, static_cast<std::uint32_t>(atom))) {
        a->initialConst = constant;
        a->lowConst = lowConst;
        a->highConst = highConst;
      }
    } else if (auto* e = FindIn<sw_expr::CVarTreeElem>(inner->vars, static_cast<std::uint32_t>(atom))) {
      e->initialConst = constant;
    }
    std::string comment;
    if (!ReadDeclarationEnd(msgHigh, msg, comment)) return false;
    if (!comment.empty() && isArray)
      engine->AddArrayComment(static_cast<std::uint32_t>(atom), vtape::kMaxTokenText, comment.c_str());
    else if (!comment.empty())
      engine->AddVarComment(static_cast<std::uint32_t>(atom), vtape::kMaxTokenText, comment.c_str());
  }
}

// Reads names separated by commas and stops before the token that follows the list, so a closing
// semicolon is left to the caller. A first token that is no identifier gives an empty list and
// success. At the end of the text it returns false without a message, and labels appended before a
// failure stay in the list.
bool CCompiler::RdLabelList(vlist::CList& labels, std::uint32_t msgHigh, char* msg) {
  std::uint32_t pos = 0;
  if (!ReadToken(pos, token, true)) return false;
  if (token.Kind != vtape::tkIdentifier) return true;
  for (;;) {
    char name[vtape::kMaxTokenText + 1] = {};
    if (!ReadIdentifier(msgHigh, msg, sizeof name - 1, name)) return false;
    auto* l = new CLabelElem;
    PutText(kLabelHigh, l->name, name);
    labels.Append(l);
    if (!ReadToken(pos, token, true)) return false;
    if (token.Kind != vtape::tkComma) return true;
    // Once the comma is consumed another name is required, so a trailing comma as in "a, ;" fails
    // in ReadIdentifier.
    ReadToken(pos, token, false);
  }
}

// Releases the labels whatever the outcome, and returns false if one of them still had pending
// patches. Only the first such label is reported, but the loop goes on because the patches of the
// later ones have to be released too. second may be null.
bool CCompiler::DisposeLabelList(vlist::CList& labels, std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh,
                                 char* second) {
  bool ok = true;
  for (vlist::CListElem* e = labels.first; e; e = e->next) {
    auto* l = static_cast<CLabelElem*>(e);
    if (l->pending.IsEmpty()) continue;
    DisposePatches(l->pending);
    if (ok) {
      PutText(msgHigh, msg, texts::kUndefinedLabelAtEnd);
      if (second) PutText(secondHigh, second, l->name);
    }
    ok = false;
  }
  DisposeLabels(labels);
  return ok;
}

// --- Expressions ----------------------------------------------------------------------------------

bool CCompiler::ReadExpression(std::uint32_t msgHigh, char* msg, TExprTreeRecord*& out, std::uint32_t kind) {
  out = nullptr;
  if (!engine) return false;
  {
    // The inner block limits procedure mode to the parsing, so the option is restored before the
    // type checks and on the failure path as well.
    TProcedureMode mode(*engine);
    out = engine->AddExpression(0, msgHigh, msg);
  }
  if (!out) return false;
  if (!engine->SetCallType(out, kind) || engine->GetExpressionKind(out) != kind) {
    engine->DisposeExpression(out);
    return Fail(msgHigh, msg, texts::kWrongType);
  }
  return true;
}

// Variant without a required type: it reports the kind found, which the caller then checks or
// encodes. A kind of 0 counts as a failure, so a successful call returns a non-zero one.
bool CCompiler::ReadAnyExpression(std::uint32_t msgHigh, char* msg, TExprTreeRecord*& out, std::uint32_t& kind) {
  out = nullptr;
  kind = 0;
  if (!engine) return false;
  {
    TProcedureMode mode(*engine);
    out = engine->AddExpression(0, msgHigh, msg);
  }
  if (!out) return false;
  if (!engine->SetCallType(out, sw_expr::vtAny)) {
    engine->DisposeExpression(out);
    return Fail(msgHigh, msg, texts::kWrongType);
  }
  kind = engine->GetExpressionKind(out);
  if (kind == 0) {
    engine->DisposeExpression(out);
    return Fail(msgHigh, msg, texts::kBadType);
  }
  return true;
}

// Runs the tree in procedure mode with a clean error state. The engine writes to a local buffer,
// and msg is touched only if the result is an error value.
bool CCompiler::EvaluateExpression(TExprTreeRecord* tree, std::uint32_t kind, TValue& out, std::uint32_t msgHigh,
                                   char* msg) {
  if (!engine) return false;
  char own[256] = {};
  {
    TProcedureMode mode(*engine);
    TIsolatedError isolated(*engine);
    engine->EvaluateExpression(tree, kind, &out, sizeof own - 1, own);
  }
  // Placed after the block, so the option bit and the surrounding evaluation's error are back in
  // place before the result is judged.
  return Evaluated(out, own, msgHigh, msg);
}

bool CCompiler::EvaluateAnyExpression(TExprTreeRecord* tree, TValue& out, std::uint32_t msgHigh, char* msg) {
  if (!engine) return false;
  char own[256] = {};
  {
    TProcedureMode mode(*engine);
    TIsolatedError isolated(*engine);
    engine->EvaluateAnyExpression(tree, &out, sizeof own - 1, own);
  }
  return Evaluated(out, own, msgHigh, msg);
}

// --- Data elements and calls ----------------------------------------------------------------------

sw_expr::CVarTreeElem* CCompiler::FindVarElem(std::uint32_t atom) {
  // Searches from the front of the frame list and takes the first hit, so a variable in a frame
  // nearer the front hides one with the same atom further on.
  for (vlist::CListElem* f = engine->frames.first; f; f = f->next)
    if (auto* e = FindIn<sw_expr::CVarTreeElem>(static_cast<sw_expr::CStackFrame*>(f)->vars, atom)) return e;
  return nullptr;
}

sw_expr::CArrayTreeElem* CCompiler::FindArrayElem(std::uint32_t atom) {
  for (vlist::CListElem* f = engine->frames.first; f; f = f->next)
    if (auto* e = FindIn<sw_expr::CArrayTreeElem>(static_cast<sw_expr::CStackFrame*>(f)->arrays, atom)) return e;
  return nullptr;
}

// Turns a name into a data element handle. Constants are refused, since a handle made here may
// become the target of an assignment. type, low and high may be written even when the result is
// false; handle is set only on success.
bool CCompiler::IsVariable(std::uint32_t nameHigh, const char* name, std::uint64_t& handle, std::uint32_t& type,
                           std::int32_t& low, std::int32_t& high) {
  const std::int32_t atom = engine->GetHandleOfName(nameHigh, name);
  if (atom < 0) return false;
  std::uint32_t kind = 0;
  if (!engine->GetHandleParams(static_cast<std::uint32_t>(atom), kind, type, low, high)) return false;
  if (kind & sw_expr::dkConst) return false;
  sw_expr::CreateDELongHandle(handle, kind, static_cast<std::uint32_t>(atom));
  return true;
}

// Works on the name alone and reads no token. The layer is set to 0 even if the name is no cell.
bool CCompiler::IsCell(std::uint32_t nameHigh, const char* name, std::int32_t& layer, std::int32_t& row,
                       std::int32_t& col) {
  layer = 0;
  return sw_dlg::IsTableItem(nameHigh, name, 0, 0, row, col);
}

// Resolves a name that has already been read and, for an indexed element, reads "[expression]"
// after it. On success a non-null index belongs to the caller.
bool CCompiler::ReadDataElement(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                                std::uint64_t& handle, TExprTreeRecord*& index, std::uint32_t& type,
                                std::uint32_t copyHigh, char* copy) {
  index = nullptr;
  PutText(copyHigh, copy, name);
  std::int32_t low = 0, high = 0;
  if (!IsVariable(nameHigh, name, handle, type, low, high)) return Fail(msgHigh, msg, texts::kUnknownDataElement);
  // Elements with this bit in their kind take an index, which is read as a real expression; for
  // the others index stays null.
  if (sw_expr::GetDEKind(handle) & 0x20000) {
    if (!ReadSomeToken(msgHigh, msg, vtape::tkLBracket) || !ReadExpression(msgHigh, msg, index, sw_expr::vtReal))
      return false;
    if (!ReadSomeToken(msgHigh, msg, vtape::tkRBracket)) {
      engine->DisposeExpression(index);
      return false;
    }
  }
  std::uint32_t pos = 0;
  // Peeks at the token after the element so the caller can see what follows. At the end of the
  // text this returns false without a message while index may still hold a tree, so a caller has
  // to release it on failure too.
  return ReadToken(pos, token, true);
}

// Reads the "= expression" part of an assignment to a variable or array element and checks that
// the types agree. The token after the expression is not checked here. On success the caller owns
// value and, for an array element, index.
bool CCompiler::ReadDataElementEquExpressionWOS(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh,
                                                const char* name, std::uint64_t& handle, TExprTreeRecord*& value,
                                                TExprTreeRecord*& index, std::uint32_t& type, std::uint32_t copyHigh,
                                                char* copy) {
  value = nullptr;
  // Cleared because ReadDataElement can fail without a message; the test below relies on msg being
  // empty in that case.
  msg[0] = 0;
  if (!ReadDataElement(msgHigh, msg, nameHigh, name, handle, index, type, copyHigh, copy)) {
    if (index) engine->DisposeExpression(index);
    return msg[0] ? false : Fail(msgHigh, msg, texts::kExpectedEqu);
  }
  std::uint32_t kind = 0;
  if (!ReadEqu(msgHigh, msg) || !ReadAnyExpression(msgHigh, msg, value, kind)) {
    if (index) engine->DisposeExpression(index);
    return false;
  }
  // If either side is kUntyped, the check is skipped and the pair accepted as it is.
  if (type == kUntyped || kind == kUntyped || sw_expr::CheckTypeCompatibility(msgHigh, msg, type, kind)) return true;
  if (index) engine->DisposeExpression(index);
  engine->DisposeExpression(value);
  return false;
}

// Recognizes the start of an assignment to a cell and reads through the "=", leaving the
// expression to the caller. If the name is no cell or no "=" follows, it returns false with
// nothing consumed and no message, so the caller can still try another reading.
bool CCompiler::ReadCellEquExpressionWOS(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                                         TExprTreeRecord*, std::int32_t& layer, std::int32_t& row,
                                         std::int32_t& col) {
  if (!IsCell(nameHigh, name, layer, row, col)) return false;
  std::uint32_t pos = 0;
  if (!ReadToken(pos, token, true) || token.Kind != vtape::tkEqual) return false;
  return ReadEqu(msgHigh, msg);
}

// Releases the first count trees and then the array. The pointer is nulled, so a second call does
// nothing.
void CCompiler::DisposeArguments(sw_expr::TParameter*& args, std::int32_t count) {
  if (!args) return;
  for (std::int32_t i = 0; i < count; ++i)
    if (engine) engine->DisposeExpression(args[i].node);
  delete[] args;
  args = nullptr;
}

// Reads "object.method(...)" or "method(...)", where name holds the word already read. On success
// args is an array of exactly count entries that the caller releases with DisposeArguments;
// without arguments it is null. On failure the trees read so far are released and args stays null.
bool CCompiler::ReadMethodCall(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, char* name,
                               std::uint32_t&, std::uint32_t sigHigh, char* signature, sw_expr::TParameter*& args,
                               std::int32_t& count) {
  args = nullptr;
  count = 0;
  char method[vtape::kMaxTokenText + 1] = {};
  std::uint32_t pos = 0;
  if (ReadToken(pos, token, true) && token.Kind == vtape::tkPoint) {
    ReadToken(pos, token, false);
    if (!ReadIdentifier(msgHigh, msg, sizeof method - 1, method)) return false;
  } else {
    // Without a point the word already read is the method itself. It moves to method, and name is
    // emptied to show that no object was given.
    PutText(sizeof method - 1, method, name);
    if (nameHigh > 0) name[0] = 0;
  }
  method[kNameHigh] = 0;
  if (!ReadSomeToken(msgHigh, msg, vtape::tkLParen)) return false;
  // The arguments grow by eight.
  std::int32_t capacity = kArgumentStep;
  auto* held = new sw_expr::TParameter[std::size_t(capacity)];
  std::vector<std::uint32_t> kinds;
  // Captures by reference, so it releases the current array even after growth. Only the first
  // count entries are disposed of.
  auto fail = [&](const char* text) {
    DisposeArguments(held, count);
    if (text) return Fail(msgHigh, msg, text);
    return false;
  };
  if (ReadToken(pos, token, true) && token.Kind == vtape::tkRParen) {
    ReadToken(pos, token, false);
  } else {
    for (;;) {
      if (count == capacity) {
        auto* grown = new sw_expr::TParameter[std::size_t(capacity + kArgumentStep)];
        // Copies the entries with their tree pointers, so the trees pass to the new array and the
        // old one is deleted without disposing of them. With a step of eight, this first happens
        // before the ninth argument.
        for (std::int32_t i = 0; i < count; ++i) grown[i] = held[i];
        delete[] held;
        held = grown;
        capacity += kArgumentStep;
      }
      // Taken after a possible growth; a reference from before it would point into the deleted
      // array.
      sw_expr::TParameter& a = held[count];
      if (ReadToken(pos, token, true) && token.Kind == vtape::tkAmpersand) {
        ReadToken(pos, token, false);
        a.byRef = 1;
      }
      std::uint32_t kind = 0;
      // A failed argument is not yet counted, so fail releases just the earlier ones;
      // ReadAnyExpression has dealt with its own tree.
      if (!ReadAnyExpression(msgHigh, msg, a.node, kind)) return fail(nullptr);
      ++count;
      // Kept in step with count, since the signature is built from the method's name and one kind
      // per argument.
      kinds.push_back(kind);
      if (!ReadToken(pos, token, false)) return fail(texts::kExpectedCommaRParen);
      if (token.Kind == vtape::tkRParen) break;
      if (token.Kind != vtape::tkComma) return fail(texts::kExpectedCommaRParen);
    }
  }
  if (!EncodeCallSignature(method, kinds.data(), count, sigHigh, signature)) return fail(texts::kCannotEncode);
  if (count == 0) {
    delete[] held;
    return true;
  }
  // Hands the trees over in an array of the exact size. Only the working array is deleted
  // afterwards, because its entries now belong to args.
  args = new sw_expr::TParameter[std::size_t(count)];
  for (std::int32_t i = 0; i < count; ++i) args[i] = held[i];
  delete[] held;
  return true;
}

}  // namespace sw_comp
