// Formula text regeneration: a tree written back in the formula language,
// with parentheses only where the priorities need them, cell references
// through the value list and names through the frames.
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "expr_tables.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace sw_expr {

namespace {

// A higher number binds tighter here: * and / (1) stand below the comparisons (2), so a = b * c
// needs parentheses around the product. Codes not listed, + and - and the area among them, get 0.
// The comparison test is a range and relies on ncEq to ncLe being consecutive codes.
std::uint32_t Priority(std::uint32_t code) {
  if (code == ncMul || code == ncDiv) return 1;
  if (code >= ncEq && code <= ncLe) return 2;
  if (code == ncAnd || code == ncOr || code == ncXor) return 3;
  if (code == ncNot) return 4;
  return 0;
}

// Tells which operands may need parentheses at all; literals, names, cells and calls give FALSE
// and are written bare. Null gives FALSE, so callers may read the code of any node that passes.
bool IsOperatorNode(const TExprTreeRecord* n) {
  if (!n) return false;
  const std::uint32_t c = n->code;
  return c == ncArea || (c >= ncAdd && c <= ncDiv) || (c >= ncEq && c <= ncOr) || c == ncXor;
}

// The blanks belong to the text. A unary sign uses the same strings, so the negation of a
// formula's first operand reads "= - x".
const char* OperatorText(std::uint32_t code) {
  switch (code) {
    case ncAdd: return " + ";
    case ncSub: return " - ";
    case ncMul: return " * ";
    case ncDiv: return " / ";
    case ncEq: return " = ";
    case ncNe: return " # ";
    case ncGt: return " > ";
    case ncLt: return " < ";
    case ncGe: return " >= ";
    case ncLe: return " <= ";
    case ncAnd: return " AND ";
    case ncOr: return " OR ";
    case ncXor: return " XOR ";
    default: return "";
  }
}

// Appends the formula to text in one depth-first walk: Node picks the form by code and calls
// itself through Wrapped, Call, ArgList, AreaEnd and Binary. One writer serves one formula, since
// text starts with the leading "=" and only grows.
struct TWriter {
  CTableExprEngine& e;
  std::int32_t layer;
  std::string text = "=";

  void Put(const std::string& piece) { text += piece; }

  // Writes the reference held at index in the value list; an index outside the list writes
  // nothing.
  void Cell(std::int32_t index) {
    if (index < 0 || index >= e.values.count) return;
    std::int32_t l, r, c;
    bool al, ar, ac;
    e.values.GetValue(index, l, r, c, al, ar, ac);
    // Only a cell of another layer gets the layer name and a dot in front; layer is the one the
    // formula is written for.
    if (l != layer && e.layerList) {
      char name[64];
      e.layerList->GetUsrName(l, sizeof name - 1, name);
      Put(std::string(name) + ".");
    }
    char cell[13];
    sw_dlg::GetItemName2(r + 1, c, ar, ac, cell);
    std::string s(cell);
    const std::size_t a = s.find_first_not_of(' ');
    // Cuts the blanks at both ends: for "  B7 " a is 2, the last non-blank is at 3, and two
    // characters remain. A text of blanks only has no first non-blank and becomes empty.
    s = a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
    Put(s);
  }

  void Name(std::uint32_t atom) {
    char name[kAtomNameMax + 1];
    e.GetNameOfHandle(atom, kAtomNameMax, name);
    Put(name);
  }

  void Wrapped(const TExprTreeRecord* n, bool paren) {
    if (paren) Put("( ");
    Node(n);
    if (paren) Put(" )");
  }

  // name "(" arg " )" for one argument, name "( " args ", " " )" for more.
  void Call(const char* name, std::initializer_list<const TExprTreeRecord*> args) {
    Put(name);
    if (args.size() == 1) {
      Put("(");
      Node(*args.begin());
      Put(" )");
      return;
    }
    Put("( ");
    bool first = true;
    for (const TExprTreeRecord* a : args) {
      if (!first) Put(", ");
      first = false;
      Node(a);
    }
    Put(" )");
  }

  // The caller has already written the name and "(", so an empty list only adds ")". With args
  // null the nodes come from params, which must then be given, as it must whenever byRef is set.
  void ArgList(TExprTreeRecord* const* args, std::int32_t count, bool byRef, const TParameter* params) {
    if (count <= 0) {
      Put(")");
      return;
    }
    Put(" ");
    for (std::int32_t i = 0; i < count; ++i) {
      if (i) Put(", ");
      if (byRef && params[i].byRef) Put("&");
      Node(args ? args[i] : params[i].node);
    }
    Put(" )");
  }

  void AreaEnd(const TExprTreeRecord* n) {
    if (n && n->code == ncCell) Cell(n->index);
    else Node(n);
  }

  void Node(const TExprTreeRecord* n) {
    if (!n) return;
    const std::uint32_t c = n->code;
    switch (c) {
      case ncLiteral:
        if (n->value.type == vtBoolean) Put(n->value.byte ? "TRUE" : "FALSE");
        else if (n->value.type == vtReal) {
          // 15 digits, or 17 where 15 would read back beyond the range
          // of doubles (near the largest one).
          char num[64];
          // At 15 digits the largest double, 1.7976931348623157E308, rounds up to
          // 1.79769313486232E308, which is past the range. The text is therefore read back at
          // once, and the isfinite operand has to stay first because its call sets read.
          bool ok = false;
          rtbase::LngRealToStr(15, false, n->value.real, sizeof num - 1, num, ok);
          bool read = false;
          if (!std::isfinite(rtbase::StrToReal(static_cast<qk::DWORD>(std::strlen(num) - 1), num, read)) || !read)
            rtbase::LngRealToStr(17, false, n->value.real, sizeof num - 1, num, ok);
          Put(num);
        } else {
          // An apostrophe inside is doubled: the formula reader takes ''
          // for one apostrophe and ends the literal at a single one, so
          // only the doubled text parses back to the same string.
          std::string s = "'";
          // Any literal that is neither boolean nor real is written as a string; a null pointer
          // gives the empty literal ''.
          for (const char* p = n->value.str ? n->value.str : ""; *p; ++p) {
            s += *p;
            if (*p == '\'') s += '\'';
          }
          Put(s + "'");
        }
        return;
      case ncConst: case ncVar: case ncMacro: Name(n->atom); return;
      case ncArrayElem:
        Name(n->atom);
        Put("[ ");
        Node(n->op[0]);
        Put(" ]");
        return;
      case ncArea:
        AreaEnd(n->op[0]);
        Put(n->separator ? ".." : ":");
        AreaEnd(n->op[1]);
        return;
      case ncCell: Cell(n->index); return;
      case ncFunction: {
        const char* name = FunctionName(n->index, true);
        if (!name) return;
        Put(std::string(name) + "(");
        ArgList(n->args, n->count, false, nullptr);
        return;
      }
      case ncProcedure: {
        char name[256] = {};
        if (!e.host || !e.host->GetNameOfId(n->index, 255, name)) return;
        std::string s(name);
        // The name is cut at its first double underscore, so Total__2 is written as Total.
        if (const std::size_t at = s.find("__"); at != std::string::npos) s.erase(at);
        Put(s + "(");
        ArgList(nullptr, n->count, true, n->params);
        return;
      }
      case ncAdd: case ncSub:
        // Without a second operand the node is a sign. Any operator below it is wrapped whatever
        // its priority, as in - ( a * b ).
        if (!n->op[1]) {
          Put(OperatorText(c));
          Wrapped(n->op[0], IsOperatorNode(n->op[0]));
          return;
        }
        Binary(n);
        return;
      case ncMul: case ncDiv: case ncEq: case ncNe: case ncGt: case ncLt: case ncGe: case ncLe: case ncAnd:
      case ncOr: case ncXor:
        Binary(n);
        return;
      case ncNot: {
        const bool paren = IsOperatorNode(n->op[0]);
        Put(paren ? "NOT( " : "NOT ");
        Node(n->op[0]);
        if (paren) Put(" )");
        return;
      }
      // These take no operands and are written as the bare name, without parentheses.
      case ncRand: case ncToday: case ncTrue: case ncFalse: Put(FunctionName(static_cast<std::int32_t>(c), false)); return;
      default: break;
    }
    // All other codes are looked up in the second function table. One without operands must be
    // handled in the switch above, because the last branch reads three.
    const char* name = FunctionName(static_cast<std::int32_t>(c), false);
    if (!name) return;
    const std::vector<TExprTreeRecord*> ops = OperandsOf(*n);
    if (ops.size() == 1) Call(name, {ops[0]});
    else if (ops.size() == 2) Call(name, {ops[0], ops[1]});
    else Call(name, {ops[0], ops[1], ops[2]});
  }

  // Parentheses appear only where the tree's grouping would otherwise be lost: ( a + b ) * c keeps
  // them because 0 < 1, while a * b + c needs none.
  void Binary(const TExprTreeRecord* n) {
    const std::uint32_t c = n->code;
    const std::uint32_t p = Priority(c);
    const TExprTreeRecord* l = n->op[0];
    const TExprTreeRecord* r = n->op[1];
    // OR and XOR bind like + and -, below AND.
    auto looser = [&](const TExprTreeRecord* x) { return c == ncAnd && x && (x->code == ncOr || x->code == ncXor); };
    const bool lp = IsOperatorNode(l) && (Priority(l->code) < p || looser(l));
    // After these operators a right operand of equal priority also needs parentheses: a - ( b - c
    // ) would otherwise read as a - b - c. After + or * it goes bare, so a + ( b - c ) becomes a +
    // b - c.
    const bool strict = c == ncDiv || c == ncOr || c == ncXor || c == ncSub;
    const bool rp = IsOperatorNode(r) && ((strict ? Priority(r->code) <= p : Priority(r->code) < p) || looser(r));
    Wrapped(l, lp);
    Put(OperatorText(c));
    Wrapped(r, rp);
  }
};

}  // namespace

// The text is built at full length and then cut to 255 characters, so a longer formula comes back
// incomplete. A null tree gives just "=".
TStr255 CTableExprEngine::GetExprString(std::int32_t layer, std::int32_t, std::int32_t, TExprTreeRecord* tree) {
  TWriter w{*this, layer};
  w.Node(tree);
  TStr255 s;
  PutText(255, s.s, w.text.c_str());
  return s;
}

}  // namespace sw_expr
