// The formula parser: token classification, the two function tables with
// their letter index and signatures, the four grammar levels, identifiers
// (named values, layer-qualified cells, cells, table functions,
// procedures), areas, type tests and disposal of trees.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace sw_expr {

// --- Function tables ------------------------------------------------------------------------------

namespace {

// Entries with the same initial letter must stand together, since the letter index keeps one run
// per letter; the order inside a run is free, as CHAR before CENTER shows. Names must be upper
// case. A code may have two names: ASC and ORD share 15, SLICE and SUBSTR share 79.
constexpr TFunctionEntry kSecond[] = {
    {"ABS", 44}, {"ACOS", 22}, {"ACOSH", 28}, {"ADDDAYS", 30}, {"ADDHOURS", 31}, {"ADDMINS", 32},
    {"ADDMONTHS", 33}, {"ADDSECS", 34}, {"ADDYEARS", 35}, {"AND", 64}, {"APPEND", 76}, {"ASC", 15},
    {"ASIN", 21}, {"ASINH", 27}, {"ATAN", 23}, {"ATAN2", 37}, {"ATANH", 29}, {"CAPS", 70},
    {"CELL", 88}, {"CHAR", 75}, {"CENTER", 85}, {"COS", 19}, {"COSH", 25}, {"DEGREES", 50},
    {"DELETE", 80}, {"EXP", 43}, {"FACT", 52}, {"FALSE", 69}, {"FRAC", 49}, {"HEXTONUM", 55},
    {"ININTERVAL", 87}, {"INSERT", 81}, {"INT", 53}, {"ITEM", 77}, {"ITEMS", 82}, {"LENGTH", 46},
    {"LN", 42}, {"LOG", 41}, {"LOWS", 71}, {"LPAD", 83}, {"LTRIM", 72}, {"MAX2", 39},
    {"MIN2", 38}, {"MOD", 40}, {"NOT", 66}, {"OR", 65}, {"ORD", 15}, {"POS", 45},
    {"POW", 36}, {"PREPEND", 78}, {"RADIANS", 51}, {"RAND", 13}, {"ROUND", 47}, {"ROUND2", 48},
    {"RPAD", 84}, {"RTRIM", 73}, {"SIGN", 54}, {"SIN", 18}, {"SINH", 24}, {"SLICE", 79},
    {"SQR", 17}, {"SQRT", 16}, {"STRTONUM", 56}, {"SUBSTR", 79}, {"TAN", 20}, {"TANH", 26},
    {"TODAY", 14}, {"TRIM", 74}, {"TRUE", 68}, {"TRUNC", 57}, {"XOR", 67},
};
static_assert(std::size(kSecond) == 71);

// The same grouping by initial letter applies here. STD and STDEVP share 109, STDEV and STDS share
// 110. A name listed here is usable as a function only if FunctionSignature also knows its code.
constexpr TFunctionEntry kFirst[] = {
    {"ACOL", 714}, {"AROW", 713}, {"AVG", 100}, {"CAVG", 112}, {"CCOUNT", 113}, {"CHOOSE", 700},
    {"CLEAN", 205}, {"COL", 701}, {"COLS", 702}, {"CONCAT", 206}, {"COUNT", 101}, {"CSUM", 111},
    {"DATE", 506}, {"DAY", 508}, {"DAYN", 510}, {"DAYOFWEEK", 511}, {"DAYS", 509}, {"DAYSINMONTH", 525},
    {"DDB", 400}, {"DMYTOJD", 523}, {"DSTR", 507}, {"EXACT", 208}, {"FVAL", 401}, {"HLOOKUP", 703},
    {"HOUR", 512}, {"IIF", 3}, {"INDEX", 704}, {"ISBLANK", 301}, {"ISDATE", 302}, {"ISERROR", 303},
    {"ISFORMULA", 304}, {"ISLOGICAL", 305}, {"ISNUMBER", 306}, {"ISODD", 310}, {"ISTEXT", 307},
    {"ISTIME", 308}, {"JDTODATE", 524}, {"LEFT", 212}, {"MAX", 102}, {"MDETERM", 602}, {"MIN", 103},
    {"MINUTE", 513}, {"MINVERSE", 600}, {"MMULT", 601}, {"MONTH", 514}, {"MONTHN", 515}, {"MTRANS", 603},
    {"NEXTPOS", 216}, {"NOW", 516}, {"NPV", 405}, {"NSTR", 217}, {"NUMTOHEX", 218}, {"NUMTOSTR", 219},
    {"PAYMT", 406}, {"PROPER", 222}, {"PVAL", 408}, {"RANGE", 712}, {"REPLACE", 223}, {"REPT", 224},
    {"RIGHT", 225}, {"ROW", 708}, {"ROWS", 709}, {"SEC", 517}, {"SLN", 410}, {"SLN2", 411},
    {"SPACE", 230}, {"STD", 109}, {"STDEV", 110}, {"STDEVP", 109}, {"STDS", 110}, {"SUM", 106},
    {"SYD", 412}, {"SYD2", 413}, {"TIME", 518}, {"TSTR", 520}, {"VALUE", 521}, {"VARP", 107},
    {"VARS", 108}, {"VLOOKUP", 710}, {"YEAR", 522},
};
static_assert(std::size(kFirst) == 80);

// A letter without entries keeps count 0, so a search over its run ends at once.
struct TLetterRun {
  std::uint32_t first = 0, count = 0;
};

// The letter index of a table: the run of entries per initial letter.
template <std::size_t N>
struct TLetterIndex {
  TLetterRun runs[26];
  // The first entry of a letter fixes where its run starts and each further one only lengthens it.
  // In kSecond the names with C start at entry 17 and number 6, so the run is first 17, count 6.
  // An entry placed away from its letter's group would be counted but not reached.
  explicit TLetterIndex(const TFunctionEntry (&t)[N]) {
    for (std::uint32_t i = 0; i < N; ++i) {
      TLetterRun& r = runs[t[i].name[0] - 'A'];
      if (r.count == 0) r.first = i;
      ++r.count;
    }
  }
};
const TLetterIndex<std::size(kSecond)> kSecondIndex(kSecond);
const TLetterIndex<std::size(kFirst)> kFirstIndex(kFirst);

template <std::size_t N>
std::int32_t Lookup(const TFunctionEntry (&t)[N], const TLetterIndex<N>& index, std::uint32_t length,
                    const char* name) {
  // The name is raised to upper case in a copy, so the search ignores case and the name needs no
  // final zero. Names are cut to 80 characters.
  char up[81];
  const std::uint32_t n = std::min<std::uint32_t>(length, 80);
  for (std::uint32_t i = 0; i < n; ++i) up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  up[n] = 0;
  // Anything not starting with a letter is rejected before the letter is used as an index into the
  // 26 runs.
  if (n == 0 || up[0] < 'A' || up[0] > 'Z') return -1;
  const TLetterRun& r = index.runs[up[0] - 'A'];
  // The lengths must agree as well as the letters, so ATAN does not match the entry ATAN2.
  for (std::uint32_t i = r.first; i < r.first + r.count; ++i)
    if (std::strlen(t[i].name) == n && std::memcmp(t[i].name, up, n) == 0) return t[i].code;
  return -1;
}

}  // namespace

// Classify calls this for identifiers, which is how word operators such as AND, OR and NOT reach
// the grammar as codes.
std::int32_t SecondTableCode(std::uint32_t length, const char* name) {
  return Lookup(kSecond, kSecondIndex, length, name);
}

// Turns a code back into a name. For shared codes the preferred name is fixed first, since a plain
// search would return STD for 109 and SLICE for 79. An unknown code gives nullptr.
const char* FunctionName(std::int32_t code, bool firstTable) {
  if (firstTable) {
    if (code == 109) return "STDEVP";
    if (code == 110) return "STDEV";
    for (const TFunctionEntry& e : kFirst)
      if (e.code == code) return e.name;
    return nullptr;
  }
  if (code == 15) return "ASC";
  if (code == 79) return "SUBSTR";
  for (const TFunctionEntry& e : kSecond)
    if (e.code == code) return e.name;
  return nullptr;
}

std::vector<TFunctionEntry> FirstTableFunctions() { return {std::begin(kFirst), std::end(kFirst)}; }

std::vector<TFunctionEntry> SecondTableFunctions() { return {std::begin(kSecond), std::end(kSecond)}; }

// The signature of a first-table function; FALSE for a code without one.
bool FunctionSignature(std::int32_t code, std::uint32_t& result, std::int32_t& count, std::uint32_t* types) {
  // Each slot starts as a number, so the cases below name only the arguments that differ. Slots
  // past the count have to be valid too, because FirstTableCall checks the whole array.
  for (int i = 0; i < kMaxArguments; ++i) types[i] = vtReal;
  // A count of -1 stands for a variable number of arguments; FirstTableCall then limits them to
  // kMaxArguments.
  auto set = [&](std::uint32_t r, std::int32_t n) {
    result = r;
    count = n;
  };
  switch (code) {
    case 100: case 101: case 102: case 103: case 109: case 110: case 106: case 107: case 108: case 701: case 708:
      set(vtReal, -1); break;
    case 111: case 112: case 113: set(vtReal, 2); types[0] = vtBoolean; break;
    case 216: set(vtReal, 3); types[0] = types[1] = vtString; break;
    case 3: set(vtAny, 3); types[0] = vtBoolean; break;
    case 700:
      set(vtAny, -1);
      // The loop starts at 1, so the first argument of CHOOSE stays a number and the others may be
      // of any type.
      for (int i = 1; i < kMaxArguments; ++i) types[i] = vtAny;
      break;
    case 206:
      set(vtString, -1);
      for (int i = 0; i < kMaxArguments; ++i) types[i] = vtString;
      break;
    case 205: case 222: set(vtString, 1); types[0] = vtString; break;
    case 507: case 510: case 515: case 520: case 218: case 230: set(vtString, 1); break;
    case 217: case 219: set(vtString, 2); break;
    case 212: case 225: case 224: set(vtString, 2); types[0] = vtString; break;
    case 223: set(vtString, 4); types[0] = types[4] = vtString; break;
    case 712: set(vtString, 6); break;
    case 208: set(vtBoolean, 2); types[0] = types[1] = vtString; break;
    case 301: case 302: case 303: case 304: case 306: case 310: case 307: case 308: set(vtBoolean, 1); break;
    case 305: set(vtBoolean, 1); types[0] = vtBoolean; break;
    case 508: case 511: case 512: case 513: case 514: case 517: case 521: case 522: case 524: case 702: case 709:
    case 602:
      set(vtReal, 1); break;
    case 509: case 525: set(vtReal, 2); types[0] = vtString; break;
    case 506: case 518: case 405: set(vtReal, 3); break;
    case 400: case 406: case 523: set(vtReal, 4); break;
    case 401: case 408: set(vtReal, 5); break;
    case 516: case 713: case 714: set(vtReal, 0); break;
    case 703: case 710: case 704: set(vtAny, 3); break;
    case 600: case 603: set(vtMatrix, 1); break;
    case 601: set(vtMatrix, 2); break;
    default: return false;  // SLN, SLN2, SYD, SYD2 have none
  }
  return true;
}

// Nesting of a formula: far beyond any written formula, well within the stack.
inline constexpr std::uint32_t kMaxNesting = 256;
// Height of a tree (a long chain of operators is as deep as it is long).
inline constexpr std::uint32_t kMaxHeight = 1024;

// --- Parse context --------------------------------------------------------------------------------

struct TParseContext {
  CTableExprEngine& e;
  // The layer that cells without a layer name belong to.
  std::int32_t layer;
  // The highest usable index of msg, not its size.
  std::uint32_t msgHigh;
  char* msg;
  // Set while the second end of an area is parsed, so that a further separator is refused there.
  bool inArea = false;
  bool missingOperator = false;  // "Chybí operátor" wins over the area's own message
  vtape::TToken token;
  std::uint32_t depth = 0;  // nested primaries, bounded so that no text exhausts the stack

  // Returns false so that a caller can fail and set the message in one expression. A later message
  // replaces an earlier one, so the outermost rule that calls it decides the final text.
  bool Fail(const char* text) {
    PutText(msgHigh, msg, text);
    return false;
  }
  bool FailName(const char* text, const std::string& name) {
    std::string s = std::string(text) + ": " + name;
    PutText(msgHigh, msg, s.c_str());
    return false;
  }
  // Looks at the next token and leaves it on the tape; Take below reads it for good. Accept relies
  // on the pair: a token of another kind stays for the next rule.
  bool Peek(vtape::TToken& t) {
    std::uint32_t err = 0;
    return e.reader.ReadToken(err, t, true);
  }
  bool Take(vtape::TToken& t) {
    std::uint32_t err = 0;
    return e.reader.ReadToken(err, t, false);
  }
  bool PeekKind(std::uint32_t kind) {
    vtape::TToken t;
    return Peek(t) && t.Kind == kind;
  }
  // Takes the token when it is of the kind.
  bool Accept(std::uint32_t kind) {
    vtape::TToken t;
    if (!Peek(t) || t.Kind != kind) return false;
    Take(t);
    return true;
  }
  bool Expect(std::uint32_t kind, const char* message) { return Accept(kind) || Fail(message); }
  // The offset of the reader's current token. The callers ask for it right after taking an
  // operator or a name, before operands move the reader on.
  std::uint32_t Pos() { return e.reader.GetTokenPosition().Offset; }

  // Parsing may fail while later operands of a node are still unread, and Drop then walks the
  // node, so TreeAlloc has to deliver unset pointers as null.
  TExprTreeRecord* NewNode(std::uint32_t code) {
    TExprTreeRecord* n = e.TreeAlloc();
    n->code = code;
    return n;
  }
  // Gives the node code a token stands for, and ncUnset for literals, brackets and names outside
  // the second table. Those names go on to Identifier, so a name of the second table can never
  // serve as a constant or variable.
  std::uint32_t Classify(const vtape::TToken& t) {
    switch (t.Kind) {
      case vtape::tkPlus: return ncAdd;
      case vtape::tkMinus: return ncSub;
      case vtape::tkTimes: return ncMul;
      case vtape::tkSlash: return ncDiv;
      case vtape::tkAmpersand: return ncAnd;
      case vtape::tkBar: return ncOr;
      case vtape::tkColon: case vtape::tkRange: return ncArea;
      case vtape::tkEqual: return ncEq;
      case vtape::tkHash: case vtape::tkNotEqual: return ncNe;
      case vtape::tkGreater: return ncGt;
      case vtape::tkLess: return ncLt;
      case vtape::tkGreaterEqual: return ncGe;
      case vtape::tkLessEqual: return ncLe;
      case vtape::tkIdentifier: {
        const std::int32_t c = SecondTableCode(t.Length, t.Text);
        return c < 0 ? ncUnset : static_cast<std::uint32_t>(c);
      }
      default: return ncUnset;
    }
  }

  bool Comparison(TExprTreeRecord*& out);
  bool Chain(TExprTreeRecord*& out, bool additive);
  bool Additive(TExprTreeRecord*& out) { return Chain(out, true); }
  bool Multiplicative(TExprTreeRecord*& out) { return Chain(out, false); }
  bool Primary(TExprTreeRecord*& out);
  bool Identifier(const std::string& name, TExprTreeRecord*& out);
  bool MaybeArea(TExprTreeRecord*& ref);
  bool FirstTableCall(std::int32_t code, std::uint32_t result, std::int32_t count, const std::uint32_t* types,
                      TExprTreeRecord*& out);
  bool ProcedureCall(const std::string& name, std::int32_t id, std::uint32_t result, std::uint32_t second,
                     TExprTreeRecord*& out);
  bool FixedFunction(std::uint32_t code, TExprTreeRecord*& out);

  // Sets the node's height from its children; fails past kMaxHeight, so
  // that every walk of a tree stays within the stack.
  bool Grown(TExprTreeRecord* n) {
    // The new height is one more than the tallest child. In a+b+c the inner sum sits in the left
    // operand of the outer one, so each further operator adds one level. A long chain thus reaches
    // kMaxHeight although depth hardly moves.
    std::uint32_t h = 0;
    auto child = [&](const TExprTreeRecord* x) {
      if (x && x->height > h) h = x->height;
    };
    for (const TExprTreeRecord* x : n->op) child(x);
    if (n->code == ncFunction && n->args)
      for (int i = 0; i < kMaxArguments; ++i) child(n->args[i]);
    if (n->code == ncProcedure)
      for (std::int32_t i = 0; i < n->count; ++i) child(n->params[i].node);
    n->height = h + 1;
    return n->height <= kMaxHeight || Fail(dv_grid_::_Syntax_error_in_expression);
  }

  // Fails and disposes the node.
  bool Drop(TExprTreeRecord*& n) {
    // Frees the node with the operands already attached and sets it to null. The message must be
    // set before, as none is written here.
    e.DisposeExpression(n);
    return false;
  }
};

namespace {
// Argument forms of the second table's functions: 'P' primary, 'A'
// additive; 'n' number, 's' string, '?' string or number.
struct TForm {
  // One character per argument: the length of levels is the number of arguments, and types must be
  // just as long.
  const char* levels;
  const char* types;
};

// Tells how the arguments of a code are parsed. SUBSTR, 79, gets PAA and snn: a string primary
// followed by two additive numbers. Codes without such a form, such as RAND or the operators,
// return false and leave f untouched. The number of operands must agree with OperandsOf, which
// disposal depends on.
bool FormOf(std::uint32_t code, TForm& f) {
  if (code == 15 || code == 46) f = {"P", "s"};
  else if ((code >= 16 && code <= 29) || (code >= 41 && code <= 44) || code == 47 || (code >= 49 && code <= 54) ||
           code == 57 || code == 75)
    f = {"A", "n"};
  else if ((code >= 30 && code <= 40) || code == 48) f = {"AA", "nn"};
  else if (code == 45 || code == 76 || code == 78 || code == 86) f = {"PP", "ss"};
  else if (code == 55 || (code >= 70 && code <= 74)) f = {"A", "s"};
  else if (code == 56) f = {"AA", "sn"};
  else if (code == 77) f = {"PP", "sn"};
  else if (code == 79 || code == 80) f = {"PAA", "snn"};
  else if (code >= 81 && code <= 85) f = {"PPA", "ssn"};
  else if (code == 87) f = {"PAA", "nnn"};
  else if (code == ncCellCall) f = {"AAA", "?n?"};
  else return false;
  return true;
}
}  // namespace

bool TParseContext::Comparison(TExprTreeRecord*& out) {
  TExprTreeRecord* left = nullptr;
  if (!Additive(left)) return false;
  vtape::TToken t;
  const std::uint32_t code = Peek(t) ? Classify(t) : ncUnset;
  // The comparison codes form one run from ncEq to ncLe. There is no loop here, so in A1=B1=C1 the
  // second sign stays unread and is left to the caller to refuse.
  if (code < ncEq || code > ncLe) {
    out = left;
    return true;
  }
  Take(t);
  TExprTreeRecord* n = NewNode(code);
  n->pos = Pos();
  // From here on the node owns the left operand, and dropping the node frees both.
  n->op[0] = left;
  // The left operand decides how both sides are compared. Numbers are tried first, and since a
  // plain cell passes that test, a cell on the left asks for a number on the right.
  if (e.TestReal(left, msgHigh, msg)) n->type = vtReal;
  else if (e.TestString(left, msgHigh, msg)) n->type = vtString;
  else {
    // Replaces the message that the last of the two type tests has left.
    Fail(dv_grid_::_Type_mismatch);
    return Drop(n);
  }
  if (!Additive(n->op[1])) return Drop(n);
  const bool ok = n->type == vtReal ? e.TestReal(n->op[1], msgHigh, msg) : e.TestString(n->op[1], msgHigh, msg);
  if (!ok) return Drop(n);
  if (!Grown(n)) return Drop(n);
  out = n;
  return true;
}

// One left-associative level: + - OR XOR over multiplicative operands, or
// * / AND over primaries; arithmetic needs numbers, the others booleans.
bool TParseContext::Chain(TExprTreeRecord*& out, bool additive) {
  // Precedence comes from the operand rule: the additive level reads multiplicative operands, so
  // 2*3 in 1+2*3 is complete before the sum is built.
  auto operand = [&](TExprTreeRecord*& x) { return additive ? Multiplicative(x) : Primary(x); };
  TExprTreeRecord* left = nullptr;
  if (!operand(left)) return false;
  for (;;) {
    vtape::TToken t;
    const std::uint32_t code = Peek(t) ? Classify(t) : ncUnset;
    const bool numbers = additive ? code == ncAdd || code == ncSub : code == ncMul || code == ncDiv;
    const bool booleans = additive ? code == ncOr || code == ncXor : code == ncAnd;
    // Any other token, such as a comma, a bracket or a comparison sign, stays unread for the rule
    // that called.
    if (!numbers && !booleans) break;
    Take(t);
    TExprTreeRecord* n = NewNode(code);
    n->pos = Pos();
    n->op[0] = left;
    auto test = [&](TExprTreeRecord* x) { return numbers ? e.TestReal(x, msgHigh, msg) : e.TestBool(x, msgHigh, msg); };
    // The left operand is tested before the right one is read, so its error is reported first. It
    // is tested again at each operator, because the left side may by then be the result of the
    // previous one: in a OR b + c the sum is refused for its boolean left side.
    if (!test(left) || !operand(n->op[1]) || !test(n->op[1])) return Drop(n);
    if (!Grown(n)) return Drop(n);
    // The finished node becomes the left operand of the next operator, so 10-4-3 is (10-4)-3, that
    // is 3.
    left = n;
  }
  out = left;
  return true;
}

bool TParseContext::FixedFunction(std::uint32_t code, TExprTreeRecord*& out) {
  TForm f;
  // The result is not checked: this may be called only for codes that FormOf accepts, as Primary
  // has made sure.
  FormOf(code, f);
  TExprTreeRecord* n = NewNode(code);
  n->pos = Pos();
  if (!Expect(vtape::tkLParen, dv_grid_::_Expected_LParenthesis)) return Drop(n);
  const std::size_t count = std::strlen(f.levels);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && !Expect(vtape::tkComma, code == ncCellCall ? dv_grid_::_Missing_comma : dv_grid_::_Expected_comma))
      return Drop(n);
    // A 'P' argument ends after a single primary, so an operator in it needs brackets. An 'A'
    // argument may hold sums and products, but a comparison needs brackets there too.
    const bool ok = f.levels[i] == 'P' ? Primary(n->op[i]) : Additive(n->op[i]);
    if (!ok) return Drop(n);
    bool typed;
    switch (f.types[i]) {
      case 'n': typed = e.TestReal(n->op[i], msgHigh, msg); break;
      case 's': typed = e.TestString(n->op[i], msgHigh, msg); break;
      default:
        // The string test goes first and writes its message even when the number test then
        // succeeds, so msg may hold text after a successful parse.
        typed = e.TestString(n->op[i], msgHigh, msg) || e.TestReal(n->op[i], msgHigh, msg) ||
                Fail(dv_grid_::_Type_mismatch);
        break;
    }
    if (!typed) return Drop(n);
  }
  if (!Expect(vtape::tkRParen, dv_grid_::_Expected_RParenthesis)) return Drop(n);
  if (!Grown(n)) return Drop(n);
  out = n;
  // A CELL call may be the first end of an area, so a following separator is looked for, as after
  // a plain cell.
  return code == ncCellCall ? MaybeArea(out) : true;
}

bool TParseContext::Primary(TExprTreeRecord*& out) {
  // The depth is raised here and lowered by the destructor, so each way out of the method,
  // failures included, restores it.
  struct TDepth {
    std::uint32_t& d;
    ~TDepth() { --d; }
  } nesting{++depth};
  if (depth > kMaxNesting) return Fail(dv_grid_::_Syntax_error_in_expression);
  vtape::TToken t;
  if (!Take(t)) return Fail(dv_grid_::_Syntax_error_in_expression);
  const std::uint32_t code = Classify(t);
  const std::uint32_t pos = Pos();
  // A sign or NOT takes just the next primary: -2*3 is (-2)*3. NOT a = b would compare the boolean
  // NOT a and is refused, so the comparison must be written in brackets.
  if (code == ncAdd || code == ncSub || code == ncNot) {
    TExprTreeRecord* n = NewNode(code);
    n->pos = pos;
    if (!Primary(n->op[0])) return Drop(n);
    const bool ok = code == ncNot ? e.TestBool(n->op[0], msgHigh, msg) : e.TestReal(n->op[0], msgHigh, msg);
    if (!ok) return Drop(n);
    if (!Grown(n)) return Drop(n);
    out = n;
    return true;
  }
  if (code == ncRand || code == ncToday || code == ncTrue || code == ncFalse) {
    TExprTreeRecord* n = NewNode(code);
    n->pos = pos;
    // The brackets are optional after these names, but once opened they must be closed again
    // without an argument.
    if (Accept(vtape::tkLParen) && !Expect(vtape::tkRParen, dv_grid_::_Expected_RParenthesis)) return Drop(n);
    out = n;
    return true;
  }
  TForm form;
  if (code != ncUnset && FormOf(code, form)) return FixedFunction(code, out);
  // What is left here are codes that cannot begin an operand, such as * or AND.
  if (code != ncUnset) return Fail(dv_grid_::_Syntax_error_in_expression);
  switch (t.Kind) {
    case vtape::tkIdentifier: return Identifier(std::string(t.Text, t.Length), out);
    case vtape::tkString: {
      TExprTreeRecord* n = NewNode(ncLiteral);
      n->pos = pos;
      n->type = vtString;
      n->value.type = vtString;
      // The literal owns this block, and DisposeExpression frees string blocks for literal nodes
      // only.
      n->value.str = NewStringBlock(t.Text);
      out = n;
      return true;
    }
    case vtape::tkNumber: {
      bool ok = false;
      const double v = rtbase::StrToReal(t.Length ? t.Length - 1 : 0, t.Text, ok);
      // A number too large for a double is refused here, so that no infinity enters a tree.
      if (!ok || !std::isfinite(v)) return Fail(dv_grid_::_Wrong_number);
      TExprTreeRecord* n = NewNode(ncLiteral);
      n->pos = pos;
      n->type = vtReal;
      n->value.type = vtReal;
      n->value.real = v;
      out = n;
      return true;
    }
    case vtape::tkLParen: {
      // Brackets start again at the comparison level and leave no node of their own; the grouping
      // is kept by the shape of the tree.
      TExprTreeRecord* n = nullptr;
      if (!Comparison(n)) return false;
      if (!Expect(vtape::tkRParen, dv_grid_::_Expected_RParenthesis)) return Drop(n);
      out = n;
      return true;
    }
    default: return Fail(dv_grid_::_Syntax_error_in_expression);
  }
}

bool TParseContext::MaybeArea(TExprTreeRecord*& ref) {
  vtape::TToken t;
  // Without a separator the reference is returned as it is, so callers can pass each cell through
  // here.
  if (!Peek(t) || (t.Kind != vtape::tkColon && t.Kind != vtape::tkRange)) return true;
  // For A1:B2:C3 the second end B2 comes through here as well and meets another separator while
  // inArea is set. The flag also covers the arguments of a CELL call used as the second end, so no
  // area may stand inside them.
  if (inArea) {
    missingOperator = true;
    Fail(dv_grid_::_Missing_operator);
    return Drop(ref);
  }
  Take(t);
  TExprTreeRecord* n = NewNode(ncArea);
  n->pos = Pos();
  n->op[0] = ref;
  // The first end now belongs to the area node. Clearing the caller's pointer keeps it from being
  // freed twice if the area is dropped.
  ref = nullptr;
  n->separator = t.Kind == vtape::tkRange ? 1 : 0;
  inArea = true;
  const bool ok = Primary(n->op[1]);
  inArea = false;
  // An end is a cell reference or a CELL call; anything else cannot be an area's end.
  if (!ok || (n->op[1]->code != ncCell && n->op[1]->code != ncCellCall)) {
    // If a second separator caused the failure, its more exact message is kept.
    if (!missingOperator) Fail(dv_grid_::_Wrong_argument);
    return Drop(n);
  }
  if (!Grown(n)) return Drop(n);
  ref = n;
  return true;
}

bool TParseContext::Identifier(const std::string& name, TExprTreeRecord*& out) {
  const std::uint32_t pos = Pos();
  // Only the atom lookup uses the shortened name; layers, cells and functions below get the full
  // one. Because named values come first, a constant called A1 hides the cell of that name.
  const std::string cut = name.substr(0, kAtomNameMax);
  // 1. Named values, innermost frame first.
  for (vlist::CListElem* f = e.frames.first; f; f = f->next) {
    auto* frame = static_cast<CStackFrame*>(f);
    std::string key = cut;
    // Keys for ownFrame are raised to upper case, while in other frames the name is matched as
    // written.
    if (frame == &e.ownFrame)
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::int32_t atom = frame->atoms.GetAtom(static_cast<std::uint32_t>(key.size() - 1), key.c_str());
    // The frame does not know the name, so the search moves on to the next frame outwards.
    if (atom < 0) continue;
    TExprTreeRecord* n = NewNode(ncUnset);
    n->pos = pos;
    n->atom = static_cast<std::uint32_t>(atom);
    // The node is created before its kind is known, since IsMacro works on it. If the macro test,
    // constants, variables and arrays do not match, it is freed below.
    if (e.IsMacro(n->atom, n)) {
      out = n;
      return true;
    }
    CConstTreeElem ck;
    ck.atom = n->atom;
    vtree::CAVLTreeElem* found = nullptr;
    if (frame->consts.Find(&ck, found) && found) {
      const auto* c = static_cast<CConstTreeElem*>(found);
      n->code = ncConst;
      n->type = c->value.type;
      n->value = c->value;  // the words copied; the block stays the constant's
      out = n;
      return true;
    }
    CVarTreeElem vk;
    vk.atom = n->atom;
    if (frame->vars.Find(&vk, found) && found) {
      n->code = ncVar;
      // The node points at the variable's own value, so the tree sees later changes to it and must
      // not be evaluated once the variable is gone. The type tests likewise read the variable's
      // type at the moment of the test.
      n->var = &static_cast<CVarTreeElem*>(found)->value;
      out = n;
      return true;
    }
    CArrayTreeElem ak;
    ak.atom = n->atom;
    if (frame->arrays.Find(&ak, found) && found) {
      const auto* a = static_cast<CArrayTreeElem*>(found);
      // The code is set before the index is parsed, because disposal finds the operand of a
      // dropped node by its code.
      n->code = ncArrayElem;
      n->type = a->elemType;
      n->storage = a->storage;
      // The bounds travel with the node; only the type of the index is checked here, not its
      // value.
      n->low = a->low;
      n->high = a->high;
      if (!Expect(vtape::tkLBracket, dv_grid_::_Expected_LSquareBracket) || !Additive(n->op[0]) ||
          !e.TestReal(n->op[0], msgHigh, msg) || !Expect(vtape::tkRBracket, dv_grid_::_Expected_RSquareBracket))
        return Drop(n);
      if (!Grown(n)) return Drop(n);
      out = n;
      return true;
    }
    e.DisposeExpression(n);
    // The atom exists in this frame but has no value in it. Outer frames are not searched then,
    // and the name is tried as a layer, a cell or a function instead.
    break;
  }
  const auto len = static_cast<std::uint32_t>(name.size());
  // 2. A cell of a named layer.
  std::int32_t layerIndex = 0;
  bool flag = false;
  // A name that matches a layer is settled here: unless a point and a valid cell follow, it fails
  // and is not tried as a cell, function or procedure.
  if (e.IdentifyLayer(layerIndex, flag, len, name.c_str())) {
    vtape::TToken t;
    if (Accept(vtape::tkPoint) && Peek(t) && t.Kind == vtape::tkIdentifier) {
      std::uint32_t type = 0;
      const std::string cell(t.Text, t.Length);
      const std::int32_t index = e.IdentifyValue(layerIndex, type, t.Length, cell.c_str(), false);
      // The cell token has only been looked at so far and is taken once it has proved to be a
      // cell.
      if (index >= 0) {
        Take(t);
        TExprTreeRecord* n = NewNode(ncCell);
        n->pos = pos;
        n->type = type;
        n->index = index;
        out = n;
        return MaybeArea(out);
      }
    }
    return FailName(dv_grid_::_Unknown_identifier, name);
  }
  // 3. A cell.
  std::uint32_t type = 0;
  const std::int32_t index = e.IdentifyValue(layer, type, len, name.c_str(), false);
  if (index >= 0) {
    TExprTreeRecord* n = NewNode(ncCell);
    n->pos = pos;
    n->type = type;
    n->index = index;
    out = n;
    return MaybeArea(out);
  }
  // 4. A table function.
  std::uint32_t result = 0;
  std::int32_t count = 0;
  std::uint32_t types[kMaxArguments];
  const std::int32_t code = e.IdentifyFunction(result, count, types, len, name.c_str());
  if (code >= 0) return FirstTableCall(code, result, count, types, out);
  // 5. A procedure.
  std::uint32_t second = 0;
  // This first lookup goes by the bare name. ProcedureCall repeats it with the argument kinds once
  // they are known.
  const std::int32_t id = e.IdentifyCall(result, second, len ? len - 1 : 0, name.c_str());
  if (id >= 0) return ProcedureCall(name, id, result, second, out);
  return FailName(dv_grid_::_Unknown_identifier, name);
}

bool TParseContext::FirstTableCall(std::int32_t code, std::uint32_t result, std::int32_t count,
                                   const std::uint32_t* types, TExprTreeRecord*& out) {
  TExprTreeRecord* n = NewNode(ncFunction);
  n->pos = Pos();
  n->type = result;
  // For a table function, index holds the function's code, whereas for a cell it is the place in
  // the values list.
  n->index = code;
  n->count = count > kMaxArguments ? kMaxArguments : count;
  rtbase::StorageAllocate(n->paramTypes, sizeof(std::uint32_t) * kMaxArguments);
  // The types are kept with the node; the arguments parsed below are not tested against them here.
  std::memcpy(n->paramTypes, types, sizeof(std::uint32_t) * kMaxArguments);
  rtbase::StorageAllocate(n->args, sizeof(TExprTreeRecord*) * kMaxArguments);
  // The slots are cleared before anything can fail, as disposal walks the full array and not just
  // the arguments read so far.
  std::fill(n->args, n->args + kMaxArguments, nullptr);
  for (int i = 0; i < kMaxArguments; ++i) {
    const std::uint32_t p = types[i];
    if (p != vtAny && p != vtBoolean && p != vtReal && p != vtString) {
      Fail(dv_grid_::_Wrong_argument);
      return Drop(n);
    }
  }
  if (!Expect(vtape::tkLParen, dv_grid_::_Missing_lpar)) return Drop(n);
  // Remembered separately, because count is replaced by the actual number of arguments at the end.
  const bool any = n->count < 0;
  if (Accept(vtape::tkRParen)) {
    // An empty list is fine for functions without arguments and for those with a variable number,
    // so NOW() and SUM() both pass.
    if (!any && n->count != 0) {
      Fail(dv_grid_::_Missing_rpar);
      return Drop(n);
    }
    n->count = 0;
    out = n;
    return true;
  }
  std::int32_t read = 0;
  for (;;) {
    if (!Comparison(n->args[read])) {
      // Replaces whatever more detailed message the argument itself produced.
      Fail(dv_grid_::_Wrong_argument);
      return Drop(n);
    }
    ++read;
    if (Accept(vtape::tkComma)) {
      // A comma after the last permitted argument is refused before another one is read, which
      // also keeps read within the args array. With a count of 2, the check lets the first comma
      // pass with read 1 and stops the second with read 2.
      if ((!any && read >= n->count) || read >= kMaxArguments) {
        Fail(dv_grid_::_Missing_rpar);
        return Drop(n);
      }
      continue;
    }
    if (Accept(vtape::tkRParen)) {
      if (!any && read < n->count) {
        Fail(dv_grid_::_Missing_comma);
        return Drop(n);
      }
      break;
    }
    // Neither a comma nor a closing bracket followed, so the message depends on whether arguments
    // are still due.
    Fail(!any && read < n->count ? dv_grid_::_Missing_comma : dv_grid_::_Missing_rpar);
    return Drop(n);
  }
  // From now on count is the number of arguments given, also for functions that started with -1.
  n->count = read;
  if (!Grown(n)) return Drop(n);
  out = n;
  return true;
}

bool TParseContext::ProcedureCall(const std::string& name, std::int32_t id, std::uint32_t result,
                                  std::uint32_t second, TExprTreeRecord*& out) {
  TExprTreeRecord* n = NewNode(ncProcedure);
  n->pos = Pos();
  n->type = result;
  n->second = second;
  n->index = id;
  if (!Expect(vtape::tkLParen, dv_grid_::_Missing_lpar)) return Drop(n);
  if (Accept(vtape::tkRParen)) {
    out = n;
    // A call without arguments keeps the id found by the bare name and the type vtAny from
    // IdentifyCall.
    return true;
  }
  for (;;) {
    if (n->count >= n->capacity) {
      const std::int32_t cap = n->capacity + kParameterStep;
      void* p = n->params;
      rtbase::StorageReallocate(p, sizeof(TParameter) * std::size_t(cap));
      n->params = static_cast<TParameter*>(p);
      // New slots are cleared at once, since disposal goes up to capacity, and the argument being
      // parsed is not yet in count.
      for (std::int32_t i = n->capacity; i < cap; ++i) n->params[i] = TParameter{};
      n->capacity = cap;
    }
    // The reference is taken after a possible reallocation, which may move the array. Calls nested
    // in the argument grow their own nodes' arrays, so it stays valid below.
    TParameter& a = n->params[n->count];
    // An & in front of an argument marks it as passed by reference; between two operands the same
    // token means AND.
    a.byRef = Accept(vtape::tkAmpersand) ? 1 : 0;
    if (!Comparison(a.node)) {
      Fail(dv_grid_::_Wrong_argument);
      return Drop(n);
    }
    // The argument's position becomes the one the tape has reached after parsing it, replacing the
    // one set when its node was made.
    a.node->pos = e.reader.GetTapePosition().Offset;
    ++n->count;
    if (Accept(vtape::tkComma)) continue;
    if (Accept(vtape::tkRParen)) break;
    Fail(dv_grid_::_Missing_rpar);
    return Drop(n);
  }
  // Room for two underscores, 512 letters and the final zero.
  char decoration[2 + 2 * 256 + 1];
  e.ParametersToWildDecoration(n->params, n->count, sizeof decoration - 1, decoration);
  // The name plus the kinds of the arguments picks the exact procedure, and this lookup also
  // supplies the result type. The failure message shows the extended name.
  const std::string full = name + decoration;
  std::uint32_t second2 = second;
  const std::int32_t fullId =
      e.IdentifyCallFull(result, second2, static_cast<std::uint32_t>(full.size() - 1), full.c_str());
  if (fullId < 0) {
    FailName(dv_grid_::_Unknown_identifier, full);
    return Drop(n);
  }
  n->index = fullId;
  n->type = result;
  n->second = second2;
  if (e.host) e.host->InitializeVarFlags(static_cast<std::int32_t>(n->second), fullId, n->params, n->count);
  if (!Grown(n)) return Drop(n);
  out = n;
  return true;
}

// --- Engine operations ----------------------------------------------------------------------------

TExprTreeRecord* CTableExprEngine::AddExpression(std::int32_t layer, std::uint32_t msgHigh, char* msg) {
  if (msg) msg[0] = 0;
  // Without a caller's buffer the messages go here, with highest index 0, so the parsing code
  // needs no null checks for msg.
  char dummy[2];
  TParseContext c{*this, layer, msg ? msgHigh : 0, msg ? msg : dummy, false, false, {}, 0};
  TExprTreeRecord* tree = nullptr;
  if (!c.Comparison(tree)) return nullptr;
  // Outside procedure mode the expression must reach up to a semicolon, so anything the grammar
  // left unread makes the formula invalid. In procedure mode the following text is left to the
  // caller.
  if (!(options & kOptProcedureMode) && !c.PeekKind(vtape::tkSemicolon)) {
    c.Fail(dv_grid_::_Unknown_identifier);
    DisposeExpression(tree);
    return nullptr;
  }
  return tree;
}

TExprTreeRecord* CTableExprEngine::ParseFormula(const char* text, std::int32_t layer, std::uint32_t msgHigh,
                                                char* msg) {
  // Replaces the text of the shared reader, so a formula cannot be parsed this way in the middle
  // of reading another.
  reader.SetFormulaText(text, static_cast<std::uint32_t>(std::strlen(text)));
  return AddExpression(layer, msgHigh, msg);
}

// Returns 0 for a colon and 1 for the range token, the same numbers MaybeArea stores as separator.
// For other tokens the result is -1 and type is left as it was.
std::int32_t CTableExprEngine::IdentifyOperator(std::uint32_t& type, std::uint32_t tokenKind) {
  if (tokenKind == vtape::tkColon || tokenKind == vtape::tkRange) {
    type = vtReal;
    return tokenKind == vtape::tkColon ? 0 : 1;
  }
  if (tokenKind == vtape::tkPoint) {
    type = vtError;
    return 9;
  }
  return -1;
}

// Accepts two plain cells only, while MaybeArea also allows CELL calls as ends.
bool CTableExprEngine::TestOperatorType(std::uint32_t kind, TExprTreeRecord* a, TExprTreeRecord* b) {
  return (kind == 0 || kind == 1) && a && b && a->code == ncCell && b->code == ncCell;
}

std::int32_t CTableExprEngine::IdentifyValue(std::int32_t layer, std::uint32_t& type, std::uint32_t length,
                                             const char* name, bool checkOnly) {
  type = vtError;
  std::int32_t row = 0, col = 0;
  bool absRow = false, absCol = false;
  const std::uint32_t n = std::min<std::uint32_t>(length, 80);
  if (n == 0 || !sw_dlg::IsTableItem2(n - 1, name, row, col, absRow, absCol)) return -1;
  // The row comes from the name counted from 1 and the column counted from 0, which explains the
  // different limits.
  if (row < 1 || row > sw_dlg::kMaxRows || col < 0 || col >= sw_dlg::kMaxColumns) return -1;
  // With checkOnly the name is only recognized: nothing is added to the values list, 0 is no
  // index, and type stays vtError.
  if (checkOnly) return 0;
  // Empty and unreadable cells count as numbers. The type reflects the cell's content at parse
  // time and may be outdated later; the type tests therefore accept a cell whatever its type.
  type = vtReal;
  if (table && layer >= 0 && layer <= static_cast<std::int32_t>(sw_dta::kMaxLayers)) {
    // The caller's position and item stay as they were.
    sw_dta::TBakElem saved;
    table->Push2(saved);
    // The item is copied separately, as the read below replaces it, and it is put back before the
    // position.
    const gr_dta::TItem item = table->item;
    if (table->ReadLayerElem(layer, row - 1, col)) {
      if (gr_dta::IsString(table->item.type)) type = vtString;
      else if (table->item.type == gr_dta::ctLogical) type = vtBoolean;
    }
    table->item = item;
    table->Pop2(saved);
  }
  // The row is stored counted from 0, so row 3 is kept as 2. The result is the index that GetElem
  // later uses to find the cell.
  return values.AppendValue(layer, row - 1, col, false, absRow, absCol);
}

std::int32_t CTableExprEngine::IdentifyFunction(std::uint32_t& result, std::int32_t& count, std::uint32_t* types,
                                                std::uint32_t length, const char* name) {
  const std::int32_t code = Lookup(kFirst, kFirstIndex, length, name);
  // SLN, for one, is in the table but has no signature, so it is reported as unknown and
  // Identifier goes on to try a procedure of that name.
  if (code < 0 || !FunctionSignature(code, result, count, types)) return -1;
  return code;
}

std::int32_t CTableExprEngine::IdentifyParameters(std::uint32_t, const char*, std::uint32_t) { return -1; }

std::int32_t CTableExprEngine::IdentifyCall(std::uint32_t& result, std::uint32_t& second, std::uint32_t high,
                                            const char* name) {
  result = vtError;
  if (!host) return -1;
  char msg[81] = {};
  std::int32_t kind = -1, index = -1;
  std::uint32_t third = 0;
  if (!host->ExistMethod(80, msg, high, name, kind, index, third) || index < 0) return -1;
  // The bare name does not tell the result type, so vtAny stands until IdentifyCallFull finds the
  // exact method. The kind is handed back in second.
  result = vtAny;
  second = static_cast<std::uint32_t>(kind);
  return index;
}

std::int32_t CTableExprEngine::IdentifyCallFull(std::uint32_t& result, std::uint32_t& second, std::uint32_t high,
                                                const char* name) {
  result = vtError;
  if (!host) return -1;
  char msg[81] = {};
  std::int32_t kind = -1, index = -1;
  std::uint32_t type = vtError;
  if (!host->RemapMethod(80, msg, high, name, kind, index, type) || index < 0) return -1;
  result = type;
  second = static_cast<std::uint32_t>(kind);
  return index;
}

bool CTableExprEngine::IdentifyLayer(std::int32_t& layer, bool& flag, std::uint32_t length, const char* name) {
  if (!layerList || length == 0) return false;
  // Only the first 32 characters of a layer name take part in the lookup.
  const std::uint32_t n = std::min<std::uint32_t>(length, 32);
  return layerList->GetPageIndex(n - 1, name, layer, flag);
}

void CTableExprEngine::ParametersToWildDecoration(TParameter* args, std::int32_t count, std::uint32_t high,
                                                  char* buffer) {
  // The letter is picked by the value type's code, and a code past the end gives a question mark.
  // SetCallType has the same string for the result type, and the two must stay equal for names to
  // match.
  static const char kLetters[] = "??lnnnnnnns*m?n";
  std::string s = "__";
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t k = GetExpressionKind(args[i].node);
    s += k < sizeof kLetters - 1 ? kLetters[k] : '?';
  }
  PutText(high, buffer, s.c_str());
}

bool CTableExprEngine::SetCallType(TExprTreeRecord* n, std::uint32_t expected) {
  if (!n) return true;
  bool ok = true;
  if (n->code == ncProcedure) {
    // The arguments are settled first, since their new types enter the decoration built below. The
    // call stands before && so that the rest are still visited after one has failed.
    for (std::int32_t i = 0; i < n->count; ++i) ok = SetCallType(n->params[i].node, expected) && ok;
    // Only procedures of this kind are looked up again, now with the expected result type added as
    // a last letter after a second double underscore.
    if (n->second == 1) {
      static const char kLetters[] = "??lnnnnnnns*m?n";
      char name[256] = {};
      if (!host || !host->GetNameOfId(n->index, 255, name)) return false;
      char decoration[2 + 2 * 256 + 1];
      ParametersToWildDecoration(n->params, n->count, sizeof decoration - 1, decoration);
      std::string full = std::string(name) + decoration + "__" +
                         (expected < sizeof kLetters - 1 ? kLetters[expected] : '?');
      std::uint32_t result = 0, second = n->second;
      const std::int32_t id =
          IdentifyCallFull(result, second, static_cast<std::uint32_t>(full.size() - 1), full.c_str());
      if (id < 0) return false;
      // The node changes only after the lookup succeeded; on failure it keeps its earlier id and
      // type.
      n->index = id;
      n->type = expected;
    }
    return ok;
  }
  if (n->code == ncFunction) {
    for (int i = 0; i < kMaxArguments && n->args; ++i) ok = SetCallType(n->args[i], expected) && ok;
    return ok;
  }
  for (TExprTreeRecord* o : OperandsOf(*n)) ok = SetCallType(o, expected) && ok;
  return ok;
}

// --- Type tests -----------------------------------------------------------------------------------

namespace {
bool ValueNodeOfType(const TExprTreeRecord* n, std::uint32_t type) {
  switch (n->code) {
    case ncLiteral: case ncConst: case ncArrayElem: return n->type == type;
    // The type is read from the variable itself, because a variable node does not carry one.
    case ncVar: return n->var && n->var->type == type;
    default: return false;
  }
}
}  // namespace

bool CTableExprEngine::TestReal(TExprTreeRecord* n, std::uint32_t msgHigh, char* msg) {
  if (n) {
    const std::uint32_t c = n->code;
    // Codes 9 to 57 are the operators and functions with a numeric result, so a new one must be
    // numbered inside the run. Cells, areas and CELL calls pass this test as well as the boolean
    // and string ones, because their content is known only at evaluation. The message is written
    // on failure and not cleared on success.
    if ((c >= 9 && c <= 57) || c == ncCellCall || ValueNodeOfType(n, vtReal) || c == ncCell || c == ncArea ||
        (c == ncFunction && (n->type == vtReal || n->type == vtAny || n->type == vtMatrix)) ||
        (c == ncProcedure && n->type == vtReal))
      return true;
  }
  if (msg) PutText(msgHigh, msg, dv_grid_::_Expected_real_type);
  return false;
}

bool CTableExprEngine::TestBool(TExprTreeRecord* n, std::uint32_t msgHigh, char* msg) {
  if (n) {
    const std::uint32_t c = n->code;
    // Codes 58 to 69 cover comparisons, logical operators, TRUE and FALSE. ININTERVAL lies outside
    // that run and is listed on its own.
    if ((c >= 58 && c <= 69) || c == ncInInterval || c == ncCellCall || ValueNodeOfType(n, vtBoolean) ||
        c == ncCell || c == ncArea || (c == ncFunction && (n->type == vtBoolean || n->type == vtAny)) ||
        (c == ncProcedure && n->type == vtBoolean))
      return true;
  }
  if (msg) PutText(msgHigh, msg, dv_grid_::_Expected_boolean_type);
  return false;
}

bool CTableExprEngine::TestString(TExprTreeRecord* n, std::uint32_t msgHigh, char* msg) {
  if (n) {
    const std::uint32_t c = n->code;
    if ((c >= 70 && c <= 86) || c == ncCellCall || ValueNodeOfType(n, vtString) || c == ncCell || c == ncArea ||
        (c == ncFunction && (n->type == vtString || n->type == vtAny)) ||
        (c == ncProcedure && n->type == vtString))
      return true;
  }
  if (msg) PutText(msgHigh, msg, dv_grid_::_Expected_string_type);
  return false;
}

// True where the type is open until evaluation. GetExpressionKind needs this, as such nodes would
// pass several of the type tests.
bool CTableExprEngine::TestUndef(TExprTreeRecord* n) {
  if (!n) return false;
  switch (n->code) {
    case ncCell: case ncArea: case ncCellCall: return true;
    case ncFunction: case ncProcedure: return n->type == vtAny;
    case ncVar: return n->var && n->var->type == vtAny;
    default: return false;
  }
}

bool CTableExprEngine::TestPMatrix(TExprTreeRecord* n) {
  // While the current element is a matrix, each node counts as one, even a null node. Otherwise an
  // area is a matrix only with arrayFlag set.
  if (current && current->kind == vtMatrix) return true;
  if (!n) return false;
  return (n->code == ncFunction && n->type == vtMatrix) || (n->code == ncArea && arrayFlag);
}

std::uint32_t CTableExprEngine::GetExpressionKind(TExprTreeRecord* n) {
  // The order decides the answer. A cell passes the boolean, number and string tests alike, so the
  // open types must be caught before them, and an area under arrayFlag must be caught as a matrix
  // before it counts as open. Zero means that no kind fits.
  if (TestPMatrix(n)) return vtMatrix;
  if (TestUndef(n)) return vtAny;
  if (TestBool(n, 0, nullptr)) return vtBoolean;
  if (TestReal(n, 0, nullptr)) return vtReal;
  if (TestString(n, 0, nullptr)) return vtString;
  return 0;
}

// --- Disposal -------------------------------------------------------------------------------------

std::vector<TExprTreeRecord*> OperandsOf(const TExprTreeRecord& n) {
  const std::uint32_t c = n.code;
  switch (c) {
    case ncLiteral: case ncConst: case ncVar: case ncMacro: case ncCell: case ncRand: case ncToday: case ncTrue:
    // Functions and procedures return nothing here because their children are in args and params,
    // which a walk over the tree has to visit itself.
    case ncFalse: case ncFunction: case ncProcedure: case ncUnset:
      return {};
    case ncArrayElem: return {n.op[0]};
    default: break;
  }
  // Entries may be null: a unary minus has the code of a subtraction but no second operand. A code
  // with several operands that is missing from these groups falls through to the single operand at
  // the end, and disposal would then leak the others.
  if (c == ncArea || (c >= 9 && c <= 12) || (c >= 30 && c <= 40) || c == 45 || c == 48 || c == 56 ||
      (c >= 58 && c <= 65) || c == 67 || (c >= 76 && c <= 78) || c == 86)
    return {n.op[0], n.op[1]};
  if ((c >= 79 && c <= 85) || c == 87 || c == 88) return {n.op[0], n.op[1], n.op[2]};
  return {n.op[0]};
}

void CTableExprEngine::DisposeExpression(TExprTreeRecord*& n) {
  if (!n) return;
  // Only literals own their string. A constant node shares the block with its constant, so freeing
  // it here would break the constant.
  if (n->code == ncLiteral && n->value.type == vtString) FreeStringBlock(n->value.str);
  if (n->code == ncFunction) {
    if (n->args)
      for (int i = 0; i < kMaxArguments; ++i) DisposeExpression(n->args[i]);
    if (n->args) rtbase::StorageFree(n->args);
    if (n->paramTypes) rtbase::StorageFree(n->paramTypes);
  } else if (n->code == ncProcedure) {
    // Goes up to capacity, not count, so that an argument whose parsing failed halfway is freed
    // too.
    for (std::int32_t i = 0; i < n->capacity; ++i) DisposeExpression(n->params[i].node);
    if (n->params) rtbase::StorageFree(n->params);
  } else {
    // The list holds copies of the pointers, so the node's own operands are not set to null; that
    // is harmless only because the node is freed right after.
    for (TExprTreeRecord* o : OperandsOf(*n)) DisposeExpression(o);
  }
  void* p = n;
  MemFree(p);
  n = nullptr;
}

void CTableExprEngine::DisposeExpressions() {
  // Only the trees are freed. The list elements remain with a null tree, so calling this again
  // does nothing.
  for (vlist::CListElem* l = exprList.first; l; l = l->next) DisposeExpression(static_cast<CExprListElem2*>(l)->tree);
}

}  // namespace sw_expr
