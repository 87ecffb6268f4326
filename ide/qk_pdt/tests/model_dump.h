// A text dump of what the definition reader built: sections, keys,
// patterns, items with their attributes, variables, channel groups, the
// keyword list and the channel table, one fact a line, for golden files.
#pragma once

#include <string>

#include "qk_pdt/channels.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/dllitem.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/items.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/options.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/variables.h"

namespace qk_pdt {
namespace dump {

// kNoNumber prints as "-", so an open bound can be told from a real 0: a range from 1 with no
// upper end reads "1..-".
inline std::string Number(DWORD n) { return n == kNoNumber ? std::string("-") : std::to_string(n); }

// A code that has no keyword text falls back to Number, so an unset code shows as "-" and an
// unknown one still leaves its number in the dump.
inline std::string Keyword(DWORD code) {
  const char* k = KeywordText(code);
  return k ? std::string(k) : Number(code);
}

// Text is put in quotes so that the text '1' and the number 1 stay different in the dump. Types
// without a case of their own print as "invalid".
inline std::string Value(const TParValue& v) {
  switch (v.type) {
    case ptNumber: return std::to_string(v.Number());
    case ptText: return "'" + std::string(v.Text()) + "'";
    case ptBoolean: return v.Boolean() ? "true" : "false";
    case ptUndefined: return "nedef";
    case ptNewChannel: return "new channel";
    default: return "invalid";
  }
}

// Covers operators only. Pass-through nodes, values, references and functions are handled in Node
// before it gets here.
inline const char* KindName(DWORD kind) {
  switch (kind) {
    case ekAdd: return "add";
    case ekSubtract: return "subtract";
    case ekMultiply: return "multiply";
    case ekDivide: return "divide";
    case ekRemainder: return "mod";
    case ekNegate: return "negate";
    case ekOr: return "or";
    case ekAnd: return "and";
    case ekNot: return "not";
    case ekEqual: return "equal";
    case ekNotEqual: return "notequal";
    case ekLess: return "less";
    case ekLessEqual: return "lessequal";
    case ekGreater: return "greater";
    case ekGreaterEqual: return "greaterequal";
    default: return "?";
  }
}

// Pass-through nodes are left out: they carry their left subtree's value.
inline std::string Node(CExprNode* n) {
  // An absent operand prints as "()", which keeps a gap in the tree visible.
  if (n == nullptr) return "()";
  // Only a pass-through node with no right subtree is skipped. If it has one, both sides are
  // printed, since going straight to the left would hide the right one.
  if (n->kind == ekPass) return n->right ? "pass(" + Node(n->left) + ", " + Node(n->right) + ")" : Node(n->left);
  if (auto* c = dynamic_cast<CValueNode*>(n)) return Value(c->value);
  if (auto* r = dynamic_cast<CItemRefNode*>(n)) {
    auto* ref = dynamic_cast<CVarRefItem*>(r->item);
    return "%" + std::string(ref ? ref->variableName : "?") + "%";
  }
  // A function without an argument prints as "new_channel(())", because the null root goes through
  // the null case above.
  if (auto* f = dynamic_cast<CFunctionNode*>(n))
    return "new_channel(" + Node(f->argument ? f->argument->root : nullptr) + ")";
  // The right side is added only if it is there, so one form serves both arities: "subtract(2, 3)"
  // and "not(true)".
  std::string s = std::string(KindName(n->kind)) + "(" + Node(n->left);
  if (n->right) s += ", " + Node(n->right);
  return s + ")";
}

// "none" means there is no expression object; an expression whose tree is empty gives "()"
// instead.
inline std::string Expr(CExpression* e) { return e ? Node(e->root) : std::string("none"); }

inline std::string Ref(CVarRefItem* r) { return r ? "%" + std::string(r->variableName) + "%" : std::string(""); }

// Each entry begins with its own space, so the result can be put straight after a word such as "
// types". A null list and an empty one both give an empty string.
inline std::string Map(vlist::CList* list) {
  std::string s;
  if (list == nullptr) return s;
  for (vlist::CListElem* e = list->first; e; e = e->next) {
    auto* o = static_cast<COptionEntry*>(e);
    s += " '" + std::string(o->text) + "'=" + Keyword(o->number);
  }
  return s;
}

// Each level is two spaces, so indent 2 puts four in front of the text. Indent must not be
// negative, as it is cast to size_t.
inline void Line(std::string& out, int indent, const std::string& text) {
  out += std::string(static_cast<size_t>(indent) * 2, ' ') + text + "\n";
}

// The item's class chooses the head of the line, and then the attributes of the CValueItem base
// are added where they are set. One item is one line, so a changed attribute shows up as one
// changed line in a golden file.
inline void Item(std::string& out, int indent, CValueItem* item) {
  std::string head;
  if (auto* l = dynamic_cast<CLiteralItem*>(item)) {
    head = "literal '" + std::string(l->literal) + "'";
  } else if (auto* n = dynamic_cast<CNumberItem*>(item)) {
    // Both bounds are printed even when unset: 1 and 20 give "number range 1..20". Label, bubble
    // and default follow only when present.
    head = "number range " + Number(n->rangeFrom) + ".." + Number(n->rangeTo);
    if (n->label[0]) head += " label '" + std::string(n->label) + "'";
    if (n->bubble[0]) head += " bubble '" + std::string(n->bubble) + "'";
    if (n->defaultExpr) head += " default " + Expr(n->defaultExpr);
  } else if (auto* s = dynamic_cast<CStringItem*>(item)) {
    head = "string";
    if (s->label[0]) head += " label '" + std::string(s->label) + "'";
    if (s->bubble[0]) head += " bubble '" + std::string(s->bubble) + "'";
    if (s->defaultExpr) head += " default " + Expr(s->defaultExpr);
  } else if (auto* o = dynamic_cast<COptionsItem*>(item)) {
    head = "options";
    if (o->label[0]) head += " label '" + std::string(o->label) + "'";
    for (vlist::CListElem* e = o->options.first; e; e = e->next) {
      auto* p = static_cast<CTextPairEntry*>(e);
      head += " '" + std::string(p->first) + "'/'" + std::string(p->second) + "'";
    }
  } else if (auto* d = dynamic_cast<CDllItem*>(item)) {
    head = "dll";
    if (d->label[0]) head += " label '" + std::string(d->label) + "'";
    for (vlist::CListElem* e = d->entries.first; e; e = e->next)
      head += " procedure '" + std::string(static_cast<CTextEntry*>(e)->text) + "'";
  } else if (auto* r = dynamic_cast<CVarRefItem*>(item)) {
    head = "ref " + Ref(r);
  } else if (auto* g = dynamic_cast<CChannelGroupItem*>(item)) {
    head = "group from " + Expr(g->fromExpr) + " to " + Expr(g->toExpr);
    // Types come before directions, and each entry repeats its word, giving " type X if C" once
    // for each condition. Entries stay in list order, which matters because the first true
    // condition supplies the value.
    for (auto [what, list] : {std::pair{" type", g->typeOptions}, std::pair{" direction", g->directionOptions}}) {
      if (list == nullptr) continue;
      for (vlist::CListElem* e = list->first; e; e = e->next) {
        auto* c = static_cast<CConditionalEntry*>(e);
        head += std::string(what) + " " + Keyword(c->value) + " if " + Expr(c->condition);
      }
    }
  } else {
    // An item of a class not named above still gets a line, with its kind as a bare number.
    head = "item kind " + std::to_string(item->kind);
  }
  if (item->optional) head += " optional";
  if (!item->caseSensitive) head += " no_case";
  if (item->channelAttributes) head += " channel bits " + std::to_string(item->channelAttributes);
  // The keyword tells whether a count was given, not the number, so a count of 0 or kNoNumber
  // still prints, as "0" or "-".
  if (item->channelCountKeyword) head += " count " + Keyword(item->channelCountKeyword) + " " + Number(item->channelCount);
  if (item->idBinding) head += " id " + Ref(item->idBinding);
  if (item->condition) head += " enable_if " + Expr(item->condition->expression);
  // A map that exists but is empty prints the bare word "types", while a null map prints nothing.
  if (item->typeMap) head += " types" + Map(item->typeMap);
  if (item->directionMap) head += " directions" + Map(item->directionMap);
  if (item->typeSource) head += " type from " + Ref(item->typeSource);
  if (item->directionSource) head += " direction from " + Ref(item->directionSource);
  if (item->undefinedText[0]) head += " nedef '" + std::string(item->undefinedText) + "'";
  if (item->comment[0]) head += " comment '" + std::string(item->comment) + "'";
  // The flag belongs to the group, which has no line of its own, so it is repeated on each item
  // the group owns.
  if (item->ownerGroup && item->ownerGroup->allMode) head += " write_if_all";
  Line(out, indent, head);
}

// A null pattern leaves no line at all, while an empty one leaves its heading. The items go one
// level deeper.
inline void Pattern(std::string& out, int indent, const char* what, CValuePattern* p) {
  if (p == nullptr) return;
  Line(out, indent, std::string(what) + (p->variable ? " = " + Ref(p->variable) : std::string()));
  for (vlist::CListElem* e = p->group.items.first; e; e = e->next) Item(out, indent + 1, static_cast<CValueItem*>(e));
}

// Prints only the scope's own variables; scopes linked to it are not followed.
inline void Scope(std::string& out, int indent, CVarScope* scope) {
  if (scope == nullptr) return;
  vtree::CAVLTreeElem* e = nullptr;
  for (scope->variables.GetFirst(e); e;) {
    auto* v = static_cast<CVariable*>(e);
    Line(out, indent, "var %" + std::string(v->name) + "% = " + Value(v->value) + (v->used ? " used" : ""));
    // GetNext hands back the successor through its second argument, and the loop ends when that is
    // null.
    vtree::CAVLTreeElem* next = nullptr;
    scope->variables.GetNext(e, next);
    e = next;
  }
}

// Shared by sections and keys. It is an overload of the expression printer and is told apart by
// its arguments.
inline void Node(std::string& out, int indent, CDefNode* node) {
  Line(out, indent, "flags " + std::to_string(node->flags));
  Pattern(out, indent, "name", node->namePattern);
  Scope(out, indent, node->scope);
  for (vlist::CListElem* e = node->channelGroups.first; e; e = e->next)
    Item(out, indent, static_cast<CValueItem*>(e));
}

// The order is fixed: root variables, keywords, sections with their keys, then the channel table.
// Golden files depend on it.
inline std::string Model(vlist::CList& sections, vlist::CList& keywords, CChannelTable& table, CVarScope* root) {
  std::string out;
  Scope(out, 0, root);
  for (vlist::CListElem* e = keywords.first; e; e = e->next)
    Line(out, 0, "keyword '" + std::string(static_cast<CTextEntry*>(e)->text) + "'");
  for (vlist::CListElem* e = sections.first; e; e = e->next) {
    auto* s = static_cast<CSectionDef*>(e);
    Line(out, 0, "section");
    Node(out, 1, s);
    if (s->dependency) Line(out, 1, "depend_on " + Ref(s->dependency));
    for (vlist::CListElem* k = s->keys.first; k; k = k->next) {
      auto* key = static_cast<CKeyDef*>(k);
      Line(out, 1, "key '" + std::string(key->label) + "'");
      Node(out, 2, key);
      // Only the pattern of a parameter is printed, not its separator. A parameter without a
      // pattern gives no line.
      for (vlist::CListElem* p = key->pars.first; p; p = p->next) Pattern(out, 2, "par", static_cast<CParDef*>(p)->pattern);
    }
  }
  // The block is fetched in the loop condition, so the rows must run without a gap from 0; the
  // first null ends the table.
  for (DWORD row = 0; CChannelBlock* b = table.GetBlock(row); row++) {
    Line(out, 0, "channels " + std::to_string(b->first) + ".." + std::to_string(b->last) + " " + Keyword(b->type) + " " +
                     Keyword(b->direction) + (b->configured ? " configured" : "") +
                     (b->typeEditable ? " type-editable" : "") + (b->directionEditable ? " direction-editable" : "") +
                     (b->description[0] ? " '" + std::string(b->description) + "'" : ""));
  }
  return out;
}

// Ends what a reading built: the section definitions, the keyword list
// and the variables of the document scope.
inline void DisposeModel(vlist::CList& sections, vlist::CList& keywords, CVarScope& root) {
  // The list head moves on before the section is deleted, because s->next cannot be read
  // afterwards. Done comes before delete.
  while (auto* s = static_cast<CSectionDef*>(sections.first)) {
    sections.first = s->next;
    s->Done();
    delete s;
  }
  // The loop changed only the first pointer, so Reset brings the rest of the list back to its
  // empty state. The root variables are cleared last, after the sections whose items refer to
  // them; the scope object itself stays with the caller.
  sections.Reset();
  keywords.DisposeList();
  root.Clear();
}

}  // namespace dump
}  // namespace qk_pdt
