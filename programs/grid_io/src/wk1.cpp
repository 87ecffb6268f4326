// WK1 worksheets: the import of numbers, labels and formulas into the
// current layer (grid_io::CFormulaDecoderWK1 turns the file's reverse-
// Polish tokens into the table's formula text) and the export of the
// current layer (grid_io::CFormulaEncoderWK1 turns a formula's tree into
// tokens; a formula it cannot translate whole is written as its value).
//
// One table of function tokens serves both directions. The table's DATE
// takes day, month and year, the worksheet's year, month and day: both
// directions reverse the three arguments. A formula whose tokens leave the
// decoder's stack short or with more than one result is refused (the cell
// keeps the value the file stored); cells beyond row 8191 or column 255
// are skipped.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "dv_grid/areas.h"
#include "dv_grid/sw_expr.h"
#include "rtbase/convert.h"
#include "utilkit/codepages.h"

namespace grid_io {

namespace {

// Record opcodes.
enum : std::uint16_t {
  opBOF = 0x0000,
  opEOF = 0x0001,
  opCalcMode = 0x0002,
  opSplit = 0x0004,
  opSync = 0x0005,
  opRange = 0x0006,
  opWindow1 = 0x0007,
  opInteger = 0x000D,
  opNumber = 0x000E,
  opLabel = 0x000F,
  opFormula = 0x0010,
  opProtect = 0x0024,
  opFooter = 0x0025,
  opHeader = 0x0026,
  opCalcCount = 0x002F,
  opCursorW12 = 0x0031,
  opString = 0x0033,
  opHiddenCols = 0x0064,
};
constexpr std::uint16_t kVersion = 0x0406;
// Distance between the worksheet's serial days and the table's date numbers. The import adds it
// and SheetValue subtracts it, so stored serial 36526 becomes 2451544.5 in the table and goes back
// to 36526.
constexpr double kDateOffset = 2415018.5;
// Format bytes.
constexpr std::uint8_t kFixed2 = 130, kDateD1 = 242, kTimeT1 = 247, kDefault = 255;
// The import turns values with these format bytes into table dates. The byte the export writes for
// dates, kDateD1, has to stay in this set, or an exported date would come back as a plain number.
bool IsDateByte(std::uint32_t f) { return f == 242 || f == 243 || f == 244 || f == 249 || f == 250; }
// Besides choosing the time format on import, this set decides whether token tkNow is read as
// NOW() or TODAY(). It has to keep kTimeT1, the byte the export writes for times.
bool IsTimeByte(std::uint32_t f) { return f == 247 || f == 248 || f == 251 || f == 252; }
// Cell records: format byte, column, row.
constexpr std::size_t kCellHead = 5;
// Reference words below kRelative are absolute positions. Relative forward distances are counted
// up from kRelative and backward ones down from kNegative, with kRelativeLimit separating the two
// ranges. Position reads this coding and Word writes it, so the three values serve both and must
// change together.
constexpr std::uint32_t kRelative = 0x8000, kNegative = 0xC000, kRelativeLimit = 0xA000;
// Upper bound for the decoder's operand stack; a formula that would hold more pending operands is
// refused by Push.
constexpr std::size_t kMaxDepth = 256;
// A formula record holds 15 bytes besides its tokens: 5 of cell head, 8 of value and 2 of token
// count. Its length field has 16 bits, so longer token strings could not be stored.
constexpr std::size_t kMaxTokens = 0xFFFF - 15;

// Tokens.
enum : std::uint8_t {
  tkReal = 0x00,
  tkCell = 0x01,
  tkRange = 0x02,
  tkEnd = 0x03,
  tkParens = 0x04,
  tkInteger = 0x05,
  tkString = 0x06,
  tkNegate = 0x08,
  tkAdd = 0x09,
  tkPower = 0x0D,
  tkAnd = 0x14,
  tkOr = 0x15,
  tkNot = 0x16,
  tkPlus = 0x17,
  tkFalse = 0x33,
  tkTrue = 0x34,
  tkDate = 0x36,
  tkNow = 0x37,
  tkPval = 0x39,
  tkFval = 0x3A,
  tkRound2 = 0x3F,
  tkMin = 0x53,
  tkMax = 0x54,
};
// Set apart from the real counts, which are zero or more. The decoder then reads the count from
// the byte behind the token, and the encoder writes that byte.
constexpr std::int32_t kVariable = -1;

struct TToken {
  std::uint8_t token;
  const char* name;    // the table's name, with "(" where arguments follow
  std::int32_t arity;  // kVariable: a count byte follows the token
};
// The operators from 0x09 on, in token order, as the table writes them.
const char* const kOperators[] = {"+", "-", "*", "/", nullptr, "=", "<>", "<=", ">=", "<", ">", "AND", "OR"};
// The decoder takes name and arity from here, the encoder the arity alone. A function with fixed
// arity 0 carries its complete text, such as "PI", because no arguments or closing parenthesis are
// appended to it. A wrong arity makes the decoder pop the wrong operands and the encoder reject
// good calls.
const TToken kFunctions[] = {
    {0x1F, "NA()", 0},        {0x20, "ERR()", 0},        {0x21, "ABS(", 1},       {0x22, "INT(", 1},
    {0x23, "SQRT(", 1},       {0x24, "LOG(", 1},         {0x25, "LN(", 1},        {0x26, "PI", 0},
    {0x27, "SIN(", 1},        {0x28, "COS(", 1},         {0x29, "TAN(", 1},       {0x2A, "ATAN2(", 2},
    {0x2B, "ATAN(", 1},       {0x2C, "ASIN(", 1},        {0x2D, "ACOS(", 1},      {0x2E, "EXP(", 1},
    {0x2F, "MOD(", 2},        {0x30, "CHOOSE(", kVariable}, {0x31, "ISNA(", 1},   {0x32, "ISERROR(", 1},
    {0x33, "FALSE()", 0},     {0x34, "TRUE()", 0},       {0x35, "RAND()", 0},     {0x36, "DATE(", 3},
    {0x37, "TODAY()", 0},     {0x38, "PMT(", 3},         {0x39, "PVAL(", 3},      {0x3A, "FVAL(", 3},
    {0x3B, "IIF(", 3},        {0x3C, "DAY(", 1},         {0x3D, "MONTH(", 1},     {0x3E, "YEAR(", 1},
    {0x3F, "ROUND2(", 2},     {0x40, "TIME(", 3},        {0x41, "HOUR(", 1},      {0x42, "MINUTE(", 1},
    {0x43, "SECOND(", 1},     {0x44, "ISNUMBER(", 1},    {0x45, "ISTEXT(", 1},    {0x46, "LENGTH(", 1},
    {0x47, "VALUE(", 1},      {0x48, "NSTR(", 2},        {0x49, "SUBSTR(", 3},    {0x4A, "CHAR(", 1},
    {0x4B, "ASC(", 1},        {0x4C, "NEXTPOS(", 3},     {0x4D, "DATEVALUE(", 1}, {0x4E, "TIMEVALUE(", 1},
    {0x4F, "CELPOINTER(", 1}, {0x50, "SUM(", kVariable}, {0x51, "AVG(", kVariable}, {0x52, "COUNT(", kVariable},
    {0x53, "MIN(", kVariable}, {0x54, "MAX(", kVariable}, {0x55, "VLOOKUP(", 3},  {0x56, "NPV(", 2},
    {0x57, "VARP(", kVariable}, {0x58, "STDEVP(", kVariable}, {0x59, "IRR(", 2},  {0x5A, "HLOOKUP(", 3},
    {0x5B, "DSUM(", 3},       {0x5C, "DAVG(", 3},        {0x5D, "DCOUNT(", 3},    {0x5E, "DMIN(", 3},
    {0x5F, "DMAX(", 3},       {0x60, "DVAR(", 3},        {0x61, "DSTD(", 3},      {0x62, "INDEX(", 3},
    {0x63, "COLS(", 1},       {0x64, "ROWS(", 1},        {0x65, "REPT(", 2},      {0x66, "CAPS(", 1},
    {0x67, "LOWS(", 1},       {0x68, "LEFT(", 2},        {0x69, "RIGHT(", 2},     {0x6A, "REPLACE(", 4},
    {0x6B, "PROPER(", 1},     {0x6C, "CELL(", 2},        {0x6D, "TRIM(", 1},      {0x6F, "S(", 1},
    {0x70, "N(", 1},          {0x71, "EXACT(", 2},       {0x73, "@(", 1},         {0x74, "RATE(", 3},
    {0x75, "TERM(", 3},       {0x76, "CTERM(", 3},       {0x77, "SLN(", 3},       {0x78, "SYD(", 4},
    {0x79, "DDB(", 4},
};
// Tokens that stand for nothing.
bool IsSilent(std::uint8_t t) { return t == 0x03 || t == 0x07 || (t >= 0x18 && t <= 0x1E) || t == 0x6E || t == 0x72; }

// Null means the token is no function of the table. Token then refuses the formula and Args marks
// the tree as not encodable.
const TToken* FindToken(std::uint8_t token) {
  for (const TToken& t : kFunctions)
    if (t.token == token) return &t;
  return nullptr;
}

// The table's functions that have a token: by name, the token (its arity
// from the token table).
struct TNameToken {
  const char* name;
  std::uint8_t token;
};
// Several names may share one token: STD and STDEVP both give 0x58, MIN2 and MIN both give 0x53.
// That is why the way from name to token has its own table instead of searching kFunctions
// backwards.
const TNameToken kTableFunctions[] = {
    // The second table (node codes).
    {"SQRT", 0x23}, {"SIN", 0x27}, {"COS", 0x28}, {"TAN", 0x29}, {"ASIN", 0x2C}, {"ACOS", 0x2D},
    {"ATAN", 0x2B}, {"LOG", 0x24}, {"LN", 0x25}, {"EXP", 0x2E}, {"ABS", 0x21}, {"INT", 0x22},
    {"LENGTH", 0x46}, {"ATAN2", 0x2A}, {"ROUND2", 0x3F}, {"MIN2", 0x53}, {"MAX2", 0x54},
    // The first table (function calls).
    {"IIF", 0x3B}, {"SUM", 0x50}, {"AVG", 0x51}, {"COUNT", 0x52}, {"MIN", 0x53}, {"MAX", 0x54},
    {"VARP", 0x57}, {"STD", 0x58}, {"STDEVP", 0x58}, {"CHOOSE", 0x30}, {"EXACT", 0x71}, {"LEFT", 0x68},
    {"RIGHT", 0x69}, {"NEXTPOS", 0x4C}, {"NSTR", 0x48}, {"PROPER", 0x6B}, {"REPLACE", 0x6A}, {"REPT", 0x65},
    {"ISERROR", 0x32}, {"ISNUMBER", 0x44}, {"ISTEXT", 0x45}, {"DDB", 0x79}, {"FVAL", 0x3A}, {"NPV", 0x56},
    {"PVAL", 0x39}, {"SLN", 0x77}, {"SYD", 0x78}, {"DATE", 0x36}, {"DAY", 0x3C}, {"HOUR", 0x41},
    {"MINUTE", 0x42}, {"MONTH", 0x3D}, {"NOW", 0x37}, {"SEC", 0x43}, {"TIME", 0x40}, {"VALUE", 0x47},
    {"YEAR", 0x3E}, {"COLS", 0x63}, {"HLOOKUP", 0x5A}, {"INDEX", 0x62}, {"ROWS", 0x64}, {"VLOOKUP", 0x55},
};

// The comparison is exact, case included. A null name gives FALSE, which lets Node pass on the
// result of FunctionName without a check of its own. On FALSE the token is left as it was.
bool TokenOfName(const char* name, std::uint8_t& token) {
  if (name == nullptr) return false;
  for (const TNameToken& t : kTableFunctions)
    if (std::strcmp(t.name, name) == 0) return token = t.token, true;
  return false;
}

// Converts in place, so the byte count of the text stays the same and record lengths can be taken
// from it afterwards. The conversion call gets the highest index, not the size; for an empty text,
// size minus one would wrap to a huge value, hence the early return.
void ConvertText(std::string& text, std::uint32_t code, bool toFile) {
  if (text.empty() || code == kNoConversion || code == kOwnCodePage) return;
  if (toFile) utilkit::ConvertCodePageStr(std::uint32_t(text.size()) - 1, text.data(), kOwnCodePage, code);
  else utilkit::ConvertCodePageStr(std::uint32_t(text.size()) - 1, text.data(), code, kOwnCodePage);
}

}  // namespace

// --- The decoder ----------------------------------------------------------------------------------

class CFormulaDecoderWK1 {
 public:
  // The row and column are those of the cell that owns the formula, counted from 0; relative
  // references are resolved against them. The operand stack is empty only in a fresh object and
  // Decode does not clear it, so use one decoder for one formula.
  CFormulaDecoderWK1(std::int32_t row, std::int32_t col, std::uint32_t format, std::uint32_t code)
      : row_(row), col_(col), format_(format), code_(code) {}

  // The formula text (without "="); FALSE for tokens that do not make one
  // formula.
  bool Decode(const std::uint8_t* tokens, std::size_t n, std::string& out) {
    // The cursor covers just the formula's own n bytes, so a damaged token cannot read on into the
    // next record.
    TCursor c(tokens, n);
    while (c.Has(1)) {
      const std::uint8_t t = std::uint8_t(c.U8());
      if (t == tkEnd) break;
      if (!Token(t, c)) return false;
    }
    // Some tokens read their operands without looking at the cursor at once, so a read past the
    // end is caught here too. The one entry left is the whole formula; none or several means
    // operators and operands did not match.
    if (!c.ok || stack_.size() != 1) return false;
    out = stack_.back().substr(0, kTextMax);
    return true;
  }

 private:
  // Limits both the depth of the stack and the length of each entry, so nested tokens cannot make
  // the texts grow without bound.
  bool Push(std::string s) {
    if (stack_.size() >= kMaxDepth) return false;
    stack_.push_back(s.substr(0, kTextMax));
    return true;
  }
  // Hands over the top n entries in the order they were pushed, so args[0] is the leftmost
  // operand. With "1", "2", "3" on the stack, Pop(2) gives {"2", "3"} and leaves "1". If there are
  // too few entries, the stack stays as it is and the result is FALSE.
  bool Pop(std::size_t n, std::vector<std::string>& args) {
    if (stack_.size() < n) return false;
    args.assign(stack_.end() - std::ptrdiff_t(n), stack_.end());
    stack_.resize(stack_.size() - n);
    return true;
  }
  // A reference word of a row or column p.
  static bool Position(std::uint32_t w, std::int32_t p, std::int32_t last, std::int32_t& out, bool& absolute) {
    absolute = w < kRelative;
    // Relative words are distances from p. For p = 10, the word 0x8003 gives 10 + 3 = 13, and
    // 0xBFFF gives 10 + (49151 - 49152) = 9.
    if (absolute) out = std::int32_t(w);
    else out = w <= kRelativeLimit ? p + std::int32_t(w - kRelative) : p + (std::int32_t(w) - std::int32_t(kNegative));
    // A relative distance can lead before the first or behind the last row or column. FALSE then
    // refuses the whole formula, since no valid cell name could be written for it.
    return out >= 0 && out <= last;
  }
  bool Cell(TCursor& c, std::int32_t& row, std::int32_t& col, std::string& name) {
    // The column word comes before the row word in the file, and CellWords writes them in the same
    // order.
    const std::uint32_t cw = c.U16(), rw = c.U16();
    bool rowAbs = false, colAbs = false;
    if (!c.ok || !Position(cw, col_, kLastCol, col, colAbs) || !Position(rw, row_, kLastRow, row, rowAbs)) return false;
    char text[13];
    // Rows are counted from 0 here, while the naming call is given the row counted from 1; the
    // column goes in unchanged.
    sw_dlg::GetItemName2(row + 1, col, rowAbs, colAbs, text);
    name = text;
    // The name may start with blanks, which would otherwise end up inside the formula text, for
    // instance behind the ".." of a range.
    name.erase(0, name.find_first_not_of(' '));
    return true;
  }
  static std::string Join(const std::vector<std::string>& args) {
    std::string s;
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i];
    return s;
  }

  // Takes one token: operands push a text, operators and functions pop their operands and push the
  // combined text. The order of the tests matters, because tkPower lies inside the operator range
  // but has a null entry in kOperators and must be handled by the switch first. FALSE refuses the
  // whole formula.
  bool Token(std::uint8_t t, TCursor& c) {
    std::vector<std::string> a;
    switch (t) {
      case tkReal: {
        const double v = c.F64();
        char text[64] = {};
        bool ok = false;
        rtbase::LngRealToStr(17, false, v, sizeof text - 1, text, ok);
        return c.ok && ok && Push(text);
      }
      case tkInteger: {
        // The word is signed: 0xFFFF becomes "-1", not "65535".
        const std::int16_t v = std::int16_t(c.U16());
        return c.ok && Push(std::to_string(v));
      }
      case tkString: {
        std::string s = c.ZText(kTextMax);
        ConvertText(s, code_, false);
        return c.ok && Push("'" + s + "'");
      }
      case tkCell: {
        std::int32_t r, k;
        std::string name;
        return Cell(c, r, k, name) && Push(name);
      }
      case tkRange: {
        std::int32_t r1, c1, r2, c2;
        std::string n1, n2;
        if (!Cell(c, r1, c1, n1) || !Cell(c, r2, c2, n2)) return false;
        // The corner with the smaller row is written first; the column decides only when both rows
        // are equal. Corners at row 5, column 2 and row 3, column 4 are therefore exchanged.
        const bool swap = r2 < r1 || (r2 == r1 && c2 < c1);
        return Push(swap ? n2 + ".." + n1 : n1 + ".." + n2);
      }
      // Grouping comes from this token alone, as the operators below add no parentheses. The
      // tokens 1, 2, add, parens, 3, multiply give "1 + 2", then "(1 + 2)", and finally "(1 + 2) *
      // 3".
      case tkParens: return Pop(1, a) && Push("(" + a[0] + ")");
      case tkNegate: return Pop(1, a) && Push("-" + a[0]);
      case tkPlus: return Pop(1, a) && Push("+" + a[0]);
      case tkNot: return Pop(1, a) && Push("NOT " + a[0]);
      // The power operator becomes a function call in the table's text; Node turns a POW node back
      // into this token.
      case tkPower: return Pop(2, a) && Push("POW(" + a[0] + "," + a[1] + ")");
      default: break;
    }
    // The distance from tkAdd selects the operator's text: 0x0C - 0x09 = 3 gives "/", and 0x15 -
    // 0x09 = 12 gives "OR", the last entry.
    if (t >= tkAdd && t <= tkOr) return Pop(2, a) && Push(a[0] + " " + kOperators[t - tkAdd] + " " + a[1]);
    // These tokens leave the stack alone, so the operand before them remains available to the next
    // operator.
    if (IsSilent(t)) return true;
    const TToken* f = FindToken(t);
    // For an unknown token neither the number of operands nor the bytes that follow it are known,
    // so decoding cannot go on.
    if (f == nullptr) return false;
    // One token stands for both the current time and the current day. The format byte of the cell
    // decides, which is why the name in kFunctions is not used for it.
    if (t == tkNow) return Push(IsTimeByte(format_) ? "NOW()" : "TODAY()");
    std::int32_t arity = f->arity;
    if (arity == kVariable) {
      // For example, the bytes 0x50 0x03 are a SUM over the top three entries of the stack.
      arity = std::int32_t(c.U8());
      if (!c.ok) return false;
    }
    if (!Pop(std::size_t(arity), a)) return false;
    if (arity == 0) return Push(f->name);
    // The token's operands arrive as year, month, day; exchanging the outer two gives the table's
    // order, with the month staying in the middle.
    if (t == tkDate) std::swap(a[0], a[2]);
    std::string s = std::string(f->name) + Join(a);
    // In the formula text these two functions carry five arguments, while their tokens bring
    // three; the last two are filled with zeros.
    if (t == tkPval || t == tkFval) s += ", 0, 0";
    return Push(s + (f->arity == kVariable ? ") " : ")"));
  }

  std::int32_t row_, col_;
  std::uint32_t format_, code_;
  // The texts of the operands still waiting for their operator or function, the most recent at the
  // back.
  std::vector<std::string> stack_;
};

// --- The encoder ----------------------------------------------------------------------------------

class CFormulaEncoderWK1 {
 public:
  // The cell's own row and column are the base for relative references. A reference to a layer
  // other than the given one cannot be expressed and makes Encode fail.
  CFormulaEncoderWK1(sw_expr::CTableExprEngine& engine, std::int32_t layer, std::int32_t row, std::int32_t col,
                     std::uint32_t code)
      : engine_(engine), layer_(layer), row_(row), col_(col), code_(code) {}

  // The tokens of the tree, ended by the end token; FALSE when some node
  // has no translation.
  bool Encode(const sw_expr::TExprTreeRecord* tree) {
    tokens_.b.clear();
    encodable_ = tree != nullptr;
    // Node reports a failure through encodable_ and not by a result, so the token buffer may hold
    // an unfinished formula afterwards.
    if (encodable_) Node(tree);
    tokens_.U8(tkEnd);
    // The size tested includes the end token, as the record's token count does too.
    return encodable_ && tokens_.Size() <= kMaxTokens;
  }
  // To be used only after Encode has returned TRUE, and before its next call, which clears the
  // buffer.
  const TBytes& Tokens() const { return tokens_.b; }

 private:
  // The levels only steer where Operand adds parentheses. Codes that are not listed, + and - among
  // them, have level 0.
  static std::uint32_t Level(std::uint32_t code) {
    using namespace sw_expr;
    switch (code) {
      case ncMul: case ncDiv: return 1;
      case ncEq: case ncNe: case ncGt: case ncLt: case ncGe: case ncLe: return 2;
      case ncOr: case ncXor: return 3;
      case ncAnd: return 4;
      case ncNot: return 5;
      default: return 0;
    }
  }
  // Relies on the node codes from ncAdd to ncDiv and from ncEq to ncXor being consecutive. A null
  // node is no operator, so callers may pass an absent operand.
  static bool IsOperator(const sw_expr::TExprTreeRecord* n) {
    using namespace sw_expr;
    return n && ((n->code >= ncAdd && n->code <= ncDiv) || (n->code >= ncEq && n->code <= ncXor));
  }
  // The tokens must agree with the order of kOperators, by which the decoder reads them back. A
  // code without a token, such as ncXor, gives FALSE and leaves t alone.
  static bool OperatorToken(std::uint32_t code, std::uint8_t& t) {
    using namespace sw_expr;
    switch (code) {
      case ncAdd: t = 0x09; return true;
      case ncSub: t = 0x0A; return true;
      case ncMul: t = 0x0B; return true;
      case ncDiv: t = 0x0C; return true;
      case ncEq: t = 0x0E; return true;
      case ncNe: t = 0x0F; return true;
      case ncLe: t = 0x10; return true;
      case ncGe: t = 0x11; return true;
      case ncLt: t = 0x12; return true;
      case ncGt: t = 0x13; return true;
      case ncAnd: t = tkAnd; return true;
      case ncOr: t = tkOr; return true;
      default: return false;
    }
  }

  // The mark stays set until the next Encode. Node returns at once when it is set, so the rest of
  // the tree is passed over quickly.
  void Fail() { encodable_ = false; }

  // The reverse of Position. From row 10, row 13 gives 3 + 0x8000 = 0x8003, and row 9 gives -1 +
  // 0xC000 = 0xBFFF.
  std::uint32_t Word(std::int32_t at, std::int32_t own, bool absolute) {
    if (absolute) return std::uint32_t(at);
    const std::int32_t d = at - own;
    return std::uint32_t(d < 0 ? d + std::int32_t(kNegative) : d + std::int32_t(kRelative)) & 0xFFFF;
  }
  // Writes the two words without a token in front, because a range needs two such pairs behind its
  // single token. Anything but a cell of the exported layer marks the formula as not encodable.
  bool CellWords(const sw_expr::TExprTreeRecord* n) {
    if (!n || n->code != sw_expr::ncCell) return Fail(), false;
    std::int32_t l, r, c;
    bool al, ar, ac;
    engine_.values.GetValue(n->index, l, r, c, al, ar, ac);
    if (l != layer_) return Fail(), false;
    tokens_.U16(Word(c, col_, ac));
    tokens_.U16(Word(r, row_, ar));
    return true;
  }

  // Writes an operand and, where the written formula needs them, the parentheses token behind it.
  // The order of the tokens already fixes the calculation; the parentheses keep the grouping
  // visible when the tokens are turned back into text.
  void Operand(const sw_expr::TExprTreeRecord* op, std::uint32_t level, bool right, std::uint32_t code) {
    using namespace sw_expr;
    Node(op);
    if (!IsOperator(op) && !(op && op->code == ncArea)) return;
    const std::uint32_t own = op->code == ncArea ? 0 : Level(op->code);
    // With these operators an operand of equal level on the right must be grouped. In 5 - (3 - 1)
    // the right side has level 0 like the minus itself and gets its parentheses; in (5 - 3) - 1
    // the left side needs none.
    const bool strict = right && (code == ncSub || code == ncDiv || code == ncOr || code == ncXor);
    if (own < level || (strict && own == level)) tokens_.U8(tkParens);
  }

  // Writes a function call: the arguments first, then the token, then the count byte for functions
  // of variable arity. A fixed arity must match exactly, because the reader of the tokens takes
  // that many operands without being told.
  void Args(const sw_expr::TExprTreeRecord* const* args, std::int32_t count, std::uint8_t token) {
    const TToken* f = FindToken(token);
    if (f == nullptr || count < 0 || (f->arity != kVariable && f->arity != count)) return Fail();
    // Works on a copy of the pointers, so the exchange for DATE below does not reorder the
    // arguments in the table's own tree. The arity test above has made sure that DATE has three of
    // them.
    std::vector<const sw_expr::TExprTreeRecord*> list(args, args + count);
    if (token == tkDate) std::swap(list[0], list[2]);
    for (const auto* a : list) Node(a);
    tokens_.U8(token);
    if (f->arity == kVariable) tokens_.U8(std::uint32_t(count));
  }

  // Walks the tree operands first, which yields the reverse-Polish order. A missing node is a
  // failure, so an operator without its operand is never written as if it were complete.
  void Node(const sw_expr::TExprTreeRecord* n) {
    using namespace sw_expr;
    if (!encodable_) return;
    if (n == nullptr) return Fail();
    const std::uint32_t code = n->code;
    switch (code) {
      case ncLiteral:
      case ncConst: return Constant(n->value);
      case ncCell:
        tokens_.U8(tkCell);
        // The result can be ignored here, as a failure is already recorded in encodable_.
        CellWords(n);
        return;
      case ncArea:
        tokens_.U8(tkRange);
        if (CellWords(n->op[0])) CellWords(n->op[1]);
        return;
      case ncFunction: {
        std::uint8_t t = 0;
        // The name is looked up among the function calls, hence the TRUE. A node that claims
        // arguments but has no list is refused before Args reads it.
        if (!TokenOfName(FunctionName(n->index, true), t) || (n->count > 0 && n->args == nullptr)) return Fail();
        return Args(n->args, n->count, t);
      }
      case ncNot: {
        Node(n->op[0]);
        if (IsOperator(n->op[0])) tokens_.U8(tkParens);
        tokens_.U8(tkNot);
        return;
      }
      default: break;
    }
    // A plus or minus without a second operand is a sign. It has to be caught before the
    // two-operand case, which would fail on the missing operand.
    if ((code == ncAdd || code == ncSub) && n->op[1] == nullptr) {
      // Level 5 lies above the levels of all two-operand operators, so any of these gets
      // parentheses: -(a + b) becomes a, b, 0x09, 0x04, 0x08.
      Operand(n->op[0], 5, false, code);
      tokens_.U8(code == ncAdd ? tkPlus : tkNegate);
      return;
    }
    std::uint8_t t = 0;
    if (OperatorToken(code, t)) {
      const std::uint32_t level = Level(code);
      Operand(n->op[0], level, false, code);
      Operand(n->op[1], level, true, code);
      tokens_.U8(t);
      return;
    }
    // The second table's functions, their operands in op[].
    const char* name = FunctionName(std::int32_t(code), false);
    if (name && std::strcmp(name, "POW") == 0) {
      Node(n->op[0]);
      Node(n->op[1]);
      tokens_.U8(tkPower);
      return;
    }
    // The worksheet's rounding takes a number of places as well, so an integer 0 is added as
    // second argument: the operand, 05 00 00, then 3F.
    if (name && std::strcmp(name, "ROUND") == 0) {
      Node(n->op[0]);
      tokens_.U8(tkInteger);
      tokens_.U16(0);
      tokens_.U8(tkRound2);
      return;
    }
    if (!TokenOfName(name, t)) return Fail();
    // The operands in op[] end at the first null entry, or after three.
    std::int32_t count = 0;
    while (count < 3 && n->op[count]) ++count;
    // Named MIN2 and MAX2 in the table, these share the tokens of the variable-count functions, so
    // a count byte of 2 has to follow.
    if (t == tkMin || t == tkMax) {
      if (count != 2) return Fail();
      Node(n->op[0]);
      Node(n->op[1]);
      tokens_.U8(t);
      tokens_.U8(2);
      return;
    }
    const sw_expr::TExprTreeRecord* ops[3] = {n->op[0], n->op[1], n->op[2]};
    Args(ops, count, t);
  }

  void Constant(const sw_expr::TValue& v) {
    using namespace sw_expr;
    // Logical constants inside a formula are written as the integers 1 and 0.
    if (v.type == vtBoolean) {
      tokens_.U8(tkInteger);
      tokens_.U16(v.byte ? 1 : 0);
    } else if (v.type == vtString) {
      // The length search is bounded by kStringHigh, so a text without a closing zero in that
      // range is cut there. A null pointer gives an empty text.
      std::string s = v.str ? std::string(v.str, ::strnlen(v.str, kStringHigh)) : std::string();
      ConvertText(s, code_, true);
      tokens_.U8(tkString);
      tokens_.Bytes(s.data(), s.size());
      tokens_.U8(0);
    } else if (IsNumericType(v.type)) {
      double d = 0;
      // The integer types share one storage word. The casts bring back the sign for the signed
      // ones, so a 16-bit 0xFFFF gives -1, while the other types are taken as unsigned.
      switch (v.type) {
        case vtReal: d = v.real; break;
        case vtShortReal: d = v.single; break;
        case vtInteger: d = std::int16_t(v.word); break;
        case vtLongInt: d = std::int32_t(v.word); break;
        default: d = v.word; break;
      }
      tokens_.U8(tkReal);
      tokens_.F64(d);
    } else {
      Fail();
    }
  }

  sw_expr::CTableExprEngine& engine_;
  std::int32_t layer_, row_, col_;
  std::uint32_t code_;
  TImage tokens_;
  bool encodable_ = true;
};

// --- Import ---------------------------------------------------------------------------------------

std::uint32_t ImportWK1(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  SetMessage(msgHigh, msg, "");
  std::uint32_t code = kNoConversion;
  // Asked before anything is read or changed, so cancelling leaves the table untouched.
  if (!AskCodePage(*view, false, code)) return kCancelled;
  TBytes file;
  if (!ReadWholeFile(FileName(nameHigh, name), file)) return kFailed;
  // The start record's opcode 0 and body length 2, low byte first. The version in its body is not
  // tested.
  static const std::uint8_t kStart[] = {0x00, 0x00, 0x02, 0x00};
  if (file.size() < sizeof kStart || std::memcmp(file.data(), kStart, sizeof kStart) != 0) return kFailed;
  // Done only after the file has been read and its start recognized; a failed import up to here
  // keeps the table's expressions.
  view->Expression.ClearExpression();
  TCells cells(*view);
  TProgress progress(*view, std::uint32_t(file.size()));
  TCursor c(file.data(), file.size());
  while (c.Has(4)) {
    const std::uint32_t opcode = c.U16(), length = c.U16();
    if (!c.Has(length)) break;  // a truncated record ends the import
    // The body's address is taken before the cursor moves on. With the cursor already at the next
    // record, every "continue" below skips the current one completely.
    const std::uint8_t* body = file.data() + c.pos;
    c.Skip(length);
    progress.Set(std::uint32_t(c.pos));
    if (opcode == opEOF) break;
    if (opcode != opInteger && opcode != opNumber && opcode != opLabel && opcode != opFormula) continue;
    if (length < kCellHead) continue;
    TCursor cell(body, length);
    const std::uint32_t format = cell.U8(), col = cell.U16(), row = cell.U16();
    // Tested while the numbers are still unsigned, so a large word cannot turn into a negative row
    // or column.
    if (col > std::uint32_t(kLastCol) || row > std::uint32_t(kLastRow)) continue;
    const std::int32_t r = std::int32_t(row), k = std::int32_t(col);
    // Stores a value according to the cell's format byte. Dates are shifted to the table's date
    // numbers, and a time held as part of a day becomes seconds, so 0.5 gives half of
    // kSecondsPerDay.
    auto number = [&](double v, bool scaleTime) {
      if (IsDateByte(format)) cells.Number(r, k, v + kDateOffset, kDateFormat);
      else if (IsTimeByte(format)) cells.Number(r, k, scaleTime ? v * kSecondsPerDay : v, kTimeFormat);
      else cells.Number(r, k, v);
    };
    switch (opcode) {
      case opInteger:
        if (cell.Has(2)) number(std::int16_t(cell.U16()), false);
        break;
      case opNumber:
        if (cell.Has(8)) number(cell.F64(), true);
        break;
      case opLabel: {
        // One character more than a cell can hold is read, because the first one may be the
        // alignment prefix that is removed next. The cut to kTextMax afterwards covers labels
        // without a prefix.
        std::string text = cell.ZText(kTextMax + 1);
        if (!text.empty() && (text[0] == '"' || text[0] == '\'' || text[0] == '^')) text.erase(0, 1);
        text = text.substr(0, kTextMax);
        ConvertText(text, code, false);
        if (!text.empty()) cells.Text(r, k, text.c_str());
        break;
      }
      case opFormula: {
        const double value = cell.F64();
        const std::uint32_t n = cell.U16();
        // The token count comes from the file and must fit into the rest of the record; otherwise
        // the cell is left out.
        if (!cell.ok || !cell.Has(n)) break;
        CFormulaDecoderWK1 decoder(r, k, format, code);
        std::string text;
        if (!decoder.Decode(body + cell.pos, n, text)) {
          number(value, true);
          break;
        }
        cells.Formula(r, k, "=" + text, cells.layer);
        // The result shows in the cell's date or time format.
        if (IsDateByte(format) || IsTimeByte(format))
          cells.Number(r, k, 0, IsDateByte(format) ? kDateFormat : kTimeFormat, gr_dta::ctFormulaNumber);
        break;
      }
      default: break;
    }
  }
  // Also reached when the file ends without an end record or inside a truncated one; the cells
  // read so far stay.
  return kDone;
}

// --- Export ---------------------------------------------------------------------------------------

namespace {

class CWK1Writer {
 public:
  CWK1Writer(dv_grid::CTableView& view, std::uint32_t code) : view_(view), cells_(view), code_(code) {}

  // Builds the complete file in memory: header, cells row by row, end record. Push2 and Pop2
  // enclose the work on the table, so a way out between them must restore the saved state too.
  TBytes Write() {
    sw_dta::TBakElem saved;
    cells_.table.Push2(saved);
    const std::int32_t lastRow = cells_.LastRow();
    std::int32_t lastCol = -1;
    // The header states the used range ahead of the cells, so the widest row has to be found in a
    // pass of its own.
    for (std::int32_t r = 0; r <= lastRow; ++r) lastCol = std::max(lastCol, cells_.LastCol(r));
    Header(lastRow, lastCol);
    TProgress progress(view_, std::uint32_t(lastRow + 1));
    for (std::int32_t r = 0; r <= lastRow; ++r) {
      cells_.EachCell(r, [&](std::int32_t c, const gr_dta::TItem& item) { Cell(r, c, item); });
      progress.Set(std::uint32_t(r));
    }
    Record(opEOF, 0);
    cells_.table.Pop2(saved);
    return out_.b;
  }

 private:
  // The length is written at once and not corrected later, so it has to equal the bytes the caller
  // adds. A reader finds the next record only by this number.
  void Record(std::uint32_t opcode, std::uint32_t length) {
    out_.U16(opcode);
    out_.U16(length);
  }
  // The given length includes the five bytes of format, column and row written here.
  void CellHead(std::uint32_t opcode, std::uint32_t length, std::uint32_t format, std::int32_t r, std::int32_t c) {
    Record(opcode, length);
    out_.U8(format);
    out_.U16(std::uint32_t(c));
    out_.U16(std::uint32_t(r));
  }
  void Header(std::int32_t lastRow, std::int32_t lastCol) {
    Record(opBOF, 2);
    out_.U16(kVersion);
    Record(opRange, 8);
    out_.U16(0);
    out_.U16(0);
    out_.U16(std::uint32_t(lastCol + 1));
    out_.U16(std::uint32_t(lastRow + 1));
    Record(opCalcMode, 1);
    out_.U8(0xFF);
    Record(opCalcCount, 1);
    out_.U8(0x32);
    Record(opProtect, 1);
    out_.U8(0);
    static const char kHeaderText[] = "|&F";
    static const char kFooterText[] = "|Page #";
    // The sizes include the closing zero of the literals, which is stored with the text.
    Record(opHeader, sizeof kHeaderText);
    out_.Bytes(kHeaderText, sizeof kHeaderText);
    Record(opFooter, sizeof kFooterText);
    out_.Bytes(kFooterText, sizeof kFooterText);
    Record(opSplit, 1);
    out_.U8(0);
    Record(opSync, 1);
    out_.U8(0);
    // The 31 bytes are two words (4), two bytes (2), twelve words (24) and one closing byte (1).
    // Adding a word to the list means changing the length as well.
    Record(opWindow1, 31);
    out_.U16(0);
    out_.U16(0);
    out_.U8(0xF1);
    out_.U8(0);
    for (const std::uint32_t w : {8, 8, 20, 0, 0, 0, 0, 0, 0, 4, 4, 72}) out_.U16(w);
    out_.U8(0);
    Record(opHiddenCols, 32);
    out_.Zeros(32);
    Record(opCursorW12, 1);
    out_.U8(1);
  }

  // The worksheet's value and format byte of a number cell.
  static double SheetValue(const gr_dta::TItem& item, std::uint8_t& format) {
    // The time test must come first: time formats lie above the date formats, so a time would pass
    // the date test as well. A date of 2451544.5 gives 2451544.5 - 2415018.5 = 36526.
    const double v = gr_dta::ItemReal(item);
    const std::uint32_t f = FormatOf(item);
    if (f >= kFirstTimeFormat) return format = kTimeT1, v / kSecondsPerDay;
    if (f >= kFirstDateFormat) return format = kDateD1, v - kDateOffset;
    return format = kFixed2, v;
  }
  void Number(std::int32_t r, std::int32_t c, const gr_dta::TItem& item) {
    std::uint8_t format = 0;
    const double v = SheetValue(item, format);
    // Whole numbers that fit a signed 16-bit word take the short record of 5 + 2 bytes, others the
    // one of 5 + 8. The range is tested before the cast, which would be undefined for larger
    // values. NaN fails the comparisons and goes to the long record.
    if (v == std::trunc(v) && v >= -32768 && v <= 32767) {
      CellHead(opInteger, 7, format, r, c);
      out_.U16(std::uint32_t(std::int32_t(v)) & 0xFFFF);
    } else {
      CellHead(opNumber, 13, format, r, c);
      out_.F64(v);
    }
  }
  void Label(std::int32_t r, std::int32_t c, const gr_dta::TItem& item) {
    std::string text(gr_dta::ItemText(item));
    ConvertText(text, code_, true);
    char prefix = '\'';
    if (item.justify & dv_grid::jwRight) prefix = '"';
    else if (item.justify & dv_grid::jwCenter) prefix = '^';
    // The 7 extra bytes are the cell head (5), the prefix and the closing zero. The prefix carries
    // the alignment, with right taking precedence over centered; the import removes it again.
    CellHead(opLabel, std::uint32_t(text.size()) + 7, kDefault, r, c);
    out_.U8(std::uint8_t(prefix));
    out_.Bytes(text.data(), text.size());
    out_.U8(0);
  }
  // The value is stored beside the tokens; the import falls back on it when it cannot decode them.
  // The limit in Encode keeps the size plus 15 within the 16-bit record length.
  void Formula(std::int32_t r, std::int32_t c, double value, std::uint8_t format, const TBytes& tokens) {
    CellHead(opFormula, std::uint32_t(tokens.size()) + 15, format, r, c);
    out_.F64(value);
    out_.U16(std::uint32_t(tokens.size()));
    out_.Bytes(tokens.data(), tokens.size());
  }
  // A logical value is written as a tiny formula made of the TRUE or FALSE token and the end
  // token, with 1 or 0 as its stored value.
  void Logical(std::int32_t r, std::int32_t c, bool value) {
    const std::uint8_t tokens[] = {value ? tkTrue : tkFalse, tkEnd};
    Formula(r, c, value ? 1.0 : 0.0, kDefault, TBytes(tokens, tokens + 2));
  }
  // The formula's tokens; FALSE when it cannot be encoded.
  bool Encode(std::int32_t r, std::int32_t c, const gr_dta::TItem& item, TBytes& tokens) {
    sw_expr::CExprListElem2* e = view_.Expression.ElemOfRef(item.exprRef);
    // A cell may refer to an expression that is gone or has no tree; the caller then writes the
    // stored result instead.
    if (e == nullptr || e->tree == nullptr) return false;
    CFormulaEncoderWK1 encoder(view_.Expression, cells_.layer, r, c, code_);
    if (!encoder.Encode(e->tree)) return false;
    tokens = encoder.Tokens();
    return true;
  }

  void Cell(std::int32_t r, std::int32_t c, const gr_dta::TItem& item) {
    TBytes tokens;
    switch (item.type) {
      case gr_dta::ctNumber: return Number(r, c, item);
      case gr_dta::ctText: return Label(r, c, item);
      case gr_dta::ctLogical: return Logical(r, c, item.value[0] != 0);
      case gr_dta::ctFormulaNumber:
      case gr_dta::ctArrayNumber: {
        if (!Encode(r, c, item, tokens)) return Number(r, c, item);
        std::uint8_t format = 0;
        SheetValue(item, format);
        return Formula(r, c, gr_dta::ItemReal(item), format, tokens);
      }
      case gr_dta::ctFormulaLogical:
        if (!Encode(r, c, item, tokens)) return Logical(r, c, item.value[0] != 0);
        return Formula(r, c, item.value[0] ? 1.0 : 0.0, kDefault, tokens);
      case gr_dta::ctFormulaText: {
        if (!Encode(r, c, item, tokens)) return Label(r, c, item);
        // The formula record has room for a number only, so its value is 0 and the text result
        // follows directly in a string record. That record's 6 extra bytes are the cell head and
        // the closing zero.
        Formula(r, c, 0.0, kDefault, tokens);
        std::string text(gr_dta::ItemText(item));
        ConvertText(text, code_, true);
        CellHead(opString, std::uint32_t(text.size()) + 6, kDefault, r, c);
        out_.Bytes(text.data(), text.size());
        out_.U8(0);
        return;
      }
      default: return;
    }
  }

  dv_grid::CTableView& view_;
  TCells cells_;
  std::uint32_t code_;
  TImage out_;
};

}  // namespace

// The code page question comes first, so cancelling creates no file. The content is complete in
// memory before the file is written.
std::uint32_t ExportWK1(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view, std::uint32_t msgHigh,
                        char* msg) {
  SetMessage(msgHigh, msg, "");
  std::uint32_t code = kNoConversion;
  if (!AskCodePage(*view, true, code)) return kCancelled;
  CWK1Writer writer(*view, code);
  return WriteWholeFile(FileName(nameHigh, name), writer.Write()) ? kDone : kFailed;
}

}  // namespace grid_io
