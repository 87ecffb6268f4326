// PDT expression trees: building, evaluation, deep copies, disposal, and
// conditional value lists.
#include "qk_pdt/expression.h"

#include "qk_pdt/document.h"
#include "qk_pdt/valueitem.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

// --- Nodes -------------------------------------------------------------------------------------

void CExprNode::Clone(CExprNode*& copy) { copy = new CExprNode(kind); }

void CExprNode::Evaluate(TParValue& value) {
  // A plain node's kinds are all evaluated by EvaluateNode.
  value = TypedValue(ptInvalid);
}

void CValueNode::Clone(CExprNode*& copy) { copy = new CValueNode(value); }

void CItemRefNode::Clone(CExprNode*& copy) {
  CValueItem* c = nullptr;
  if (item) item->Clone(c);
  copy = new CItemRefNode(c);
}

void CItemRefNode::Evaluate(TParValue& v) {
  if (item) item->GetValue(v);
}

void CItemRefNode::Done() { DisposeItem(item); }

void CFunctionNode::Set(CParDocument* doc, DWORD fn, CExpression* arg) {
  document = doc;
  function = fn;
  argument = arg;
}

void CFunctionNode::Clone(CExprNode*& copy) {
  auto* f = new CFunctionNode;
  CExpression* arg = nullptr;
  if (argument) argument->Copy(arg);
  f->Set(document, function, arg);
  copy = f;
}

void CFunctionNode::Evaluate(TParValue& v) {
  if (argument) argument->Evaluate(v);
  if (function == fnNewChannel && document && v.type == ptNumber) {
    v.SetNumber(document->AllocateChannel(0, v.Number()));
    return;
  }
  v = TypedValue(ptInvalid);
}

void CFunctionNode::Done() {
  if (argument == nullptr) return;
  argument->Dispose();
  delete argument;
  argument = nullptr;
}

// --- Evaluation --------------------------------------------------------------------------------

namespace {

TParValue Arithmetic(DWORD kind, const TParValue& a, const TParValue& b) {
  TParValue r = a;
  if (a.type == ptUndefined || b.type == ptUndefined) return TypedValue(ptUndefined);
  if (a.type != b.type) return TypedValue(ptInvalid);
  DWORD x = a.Number(), y = b.Number(), n = 0;
  switch (kind) {
    case ekAdd: n = x + y; break;
    case ekSubtract: n = x - y; break;
    case ekMultiply: n = x * y; break;
    case ekDivide:
    case ekRemainder:
      // Division by zero has no value: the result is invalid, so a
      // condition built on it is false.
      if (y == 0) return TypedValue(ptInvalid);
      n = kind == ekDivide ? x / y : x % y;
      break;
    default: break;
  }
  r.SetNumber(n);
  return r;
}

TParValue Compare(DWORD kind, const TParValue& a, const TParValue& b) {
  bool ua = a.type == ptUndefined, ub = b.type == ptUndefined;
  if (ua && ub) return BooleanValue(kind == ekEqual);
  if (ua || ub) return BooleanValue(false);
  int c;
  if (a.type == ptNumber && b.type == ptNumber)
    c = a.Number() < b.Number() ? -1 : a.Number() > b.Number() ? 1 : 0;
  else if (a.type == ptText && b.type == ptText)
    c = rtbase::StrCompare(kTextHigh, a.Text(), kTextHigh, b.Text());
  else
    return TypedValue(ptInvalid);
  switch (kind) {
    case ekEqual: return BooleanValue(c == 0);
    case ekNotEqual: return BooleanValue(c != 0);
    case ekLess: return BooleanValue(c < 0);
    case ekLessEqual: return BooleanValue(c <= 0);
    case ekGreater: return BooleanValue(c > 0);
    default: return BooleanValue(c >= 0);
  }
}

}  // namespace

void EvaluateNode(CExprNode* node, TParValue& value) {
  if (node == nullptr) return;
  TParValue a, b;
  switch (node->kind) {
    case ekPass:
      EvaluateNode(node->left, value);
      return;
    case ekAdd:
    case ekSubtract:
    case ekMultiply:
    case ekDivide:
    case ekRemainder:
      EvaluateNode(node->left, a);
      EvaluateNode(node->right, b);
      value = Arithmetic(node->kind, a, b);
      return;
    case ekNegate:
      EvaluateNode(node->left, a);
      if (a.type != ptNumber) {
        value = TypedValue(ptInvalid);
        return;
      }
      a.SetNumber(0u - a.Number());
      value = a;
      return;
    case ekOr:
    case ekAnd:
      EvaluateNode(node->left, a);
      EvaluateNode(node->right, b);
      if (a.type == ptUndefined || b.type == ptUndefined)
        value = TypedValue(ptUndefined);
      else if (a.type == ptBoolean && b.type == ptBoolean)
        value = BooleanValue(node->kind == ekOr ? (a.Boolean() || b.Boolean()) : (a.Boolean() && b.Boolean()));
      else
        value = TypedValue(ptInvalid);
      return;
    case ekNot:
      EvaluateNode(node->left, a);
      if (a.type == ptUndefined)
        value = a;
      else if (a.type == ptBoolean)
        value = BooleanValue(!a.Boolean());
      else
        value = TypedValue(ptInvalid);
      return;
    case ekEqual:
    case ekNotEqual:
    case ekLess:
    case ekLessEqual:
    case ekGreater:
    case ekGreaterEqual:
      EvaluateNode(node->left, a);
      EvaluateNode(node->right, b);
      value = Compare(node->kind, a, b);
      return;
    default:
      node->Evaluate(value);
      return;
  }
}

bool ExpressionHolds(CExpression* e) {
  if (e == nullptr) return false;
  TParValue v;
  e->Evaluate(v);
  return v.type == ptBoolean && v.Boolean();
}

// --- Expression --------------------------------------------------------------------------------

namespace {

CExprNode* CopyTree(CExprNode* node) {
  if (node == nullptr) return nullptr;
  CExprNode* copy = nullptr;
  node->Clone(copy);
  copy->kind = node->kind;
  copy->left = CopyTree(node->left);
  copy->right = CopyTree(node->right);
  return copy;
}

void DisposeTree(CExprNode* node) {
  if (node == nullptr) return;
  DisposeTree(node->left);
  DisposeTree(node->right);
  node->left = node->right = nullptr;
  node->Done();
  delete node;
}

bool TreeRefersTo(CExprNode* node, CVariable* variable) {
  if (node == nullptr) return false;
  if (node->kind == ekItemRef) {
    auto* ref = dynamic_cast<CVarRefItem*>(static_cast<CItemRefNode*>(node)->item);
    if (ref && ref->FindVariable() == variable) return true;
  }
  return TreeRefersTo(node->left, variable) || TreeRefersTo(node->right, variable);
}

}  // namespace

void CExpression::AddNode(CExprNode* node) {
  if (root == nullptr && current == nullptr) {
    root = current = node;
    return;
  }
  if (root == nullptr || current == nullptr) return;
  if (current->left == nullptr)
    current->left = node;
  else if (current->right == nullptr)
    current->right = node;
}

void CExpression::PushNode(CExprNode* node) {
  AddNode(node);
  current = node;
}

void CExpression::SetCurrentKind(DWORD kind) {
  if (current) current->kind = kind;
}

void CExpression::Evaluate(TParValue& value) { EvaluateNode(root, value); }

void CExpression::Copy(CExpression*& copy) {
  copy = new CExpression;
  copy->root = CopyTree(root);
}

void DisposeExpression(CExpression*& e) {
  if (e == nullptr) return;
  e->Dispose();
  delete e;
  e = nullptr;
}

void CExpression::Dispose() {
  DisposeTree(root);
  root = nullptr;
  current = nullptr;
}

bool CExpression::RefersTo(CVariable* variable) { return TreeRefersTo(root, variable); }

// --- Conditional lists -------------------------------------------------------------------------

void CConditionalList::Add(DWORD value) {
  auto* e = utilkit::StorageNew<CConditionalEntry>();
  e->value = value;
  Append(e);
  lastAdded = e;
}

void CConditionalList::SetCondition(CExpression* expression) {
  if (lastAdded == nullptr || lastAdded->condition != nullptr) return;
  lastAdded->condition = expression;
}

DWORD CConditionalList::FirstTrueValue() {
  for (vlist::CListElem* e = first; e; e = e->next) {
    auto* c = static_cast<CConditionalEntry*>(e);
    if (ExpressionHolds(c->condition)) return c->value;
  }
  return 0;
}

void CConditionalList::Copy(CConditionalList*& copy) {
  copy = new CConditionalList;
  for (vlist::CListElem* e = first; e; e = e->next) {
    auto* c = static_cast<CConditionalEntry*>(e);
    auto* n = utilkit::StorageNew<CConditionalEntry>();
    n->value = c->value;
    if (c->condition) c->condition->Copy(n->condition);
    copy->Append(n);
  }
}

void CConditionalList::Dispose() {
  for (vlist::CListElem* e = first; e; e = e->next) {
    auto* c = static_cast<CConditionalEntry*>(e);
    if (c->condition) {
      c->condition->Dispose();
      delete c->condition;
      c->condition = nullptr;
    }
  }
  DisposeList();
  lastAdded = nullptr;
}

}  // namespace qk_pdt
