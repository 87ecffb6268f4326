// PDT expressions: trees of nodes with at most two subtrees, evaluated
// into TParValue records, and the conditional value lists of channel
// groups.
//
// Arithmetic is unsigned 32-bit and wraps. The undefined value passes
// through operators; a comparison of both undefined is "=" only; a pair of
// types that cannot be combined gives the invalid value (type 0), and so
// does division or remainder by zero. Texts compare by character codes, a
// proper prefix first.
//
// Ownership: an expression owns its tree, a node its subtrees, an item
// reference node its item, a function node its argument; a conditional
// entry owns its condition. Trees come only from the definition reader,
// which bounds their depth, so evaluation, copying and disposal recurse at
// most that deep. Dispose may be repeated. Threads: the window thread only.
#pragma once
#include "qk_pdt/value.h"
#include "utilkit/list.h"

namespace qk_pdt {

class CParDocument;
class CValueItem;
class CVariable;

enum TExprKind : DWORD {
  ekPass = 0,
  ekItemRef = 4,
  ekConstant = 5,
  ekAdd = 10,
  ekSubtract = 11,
  ekMultiply = 12,
  ekDivide = 13,
  ekRemainder = 14,
  ekNegate = 15,
  ekOr = 16,
  ekAnd = 17,
  ekNot = 18,
  ekEqual = 19,
  ekNotEqual = 20,
  ekLess = 21,
  ekLessEqual = 22,
  ekGreater = 23,
  ekGreaterEqual = 24,
  ekFunction = 25,
};

// Functions of a function node.
inline constexpr DWORD fnNewChannel = 1;

class CExprNode {
 public:
  CExprNode* left = nullptr;
  CExprNode* right = nullptr;
  DWORD kind = ekPass;

  CExprNode() = default;
  explicit CExprNode(DWORD k) : kind(k) {}
  CExprNode(const CExprNode&) = delete;
  CExprNode& operator=(const CExprNode&) = delete;
  virtual ~CExprNode() = default;
  // A new node of this class with this node's own fields; subtrees are
  // not copied here.
  virtual void Clone(CExprNode*& copy);
  virtual void Evaluate(TParValue& value);
  virtual void Done() {}
};

class CValueNode : public CExprNode {
 public:
  TParValue value;
  explicit CValueNode(const TParValue& v) : CExprNode(ekConstant), value(v) {}
  void Clone(CExprNode*& copy) override;
  void Evaluate(TParValue& v) override { v = value; }
};

class CItemRefNode : public CExprNode {
 public:
  CValueItem* item = nullptr;  // owned
  explicit CItemRefNode(CValueItem* i) : CExprNode(ekItemRef), item(i) {}
  void Clone(CExprNode*& copy) override;
  void Evaluate(TParValue& v) override;
  void Done() override;
};

class CExpression;

class CFunctionNode : public CExprNode {
 public:
  DWORD function = 0;
  CParDocument* document = nullptr;  // not owned
  CExpression* argument = nullptr;   // owned
  CFunctionNode() : CExprNode(ekFunction) {}
  void Set(CParDocument* doc, DWORD fn, CExpression* arg);
  void Clone(CExprNode*& copy) override;
  void Evaluate(TParValue& v) override;
  void Done() override;
};

class CExpression {
 public:
  CExprNode* root = nullptr;
  CExprNode* current = nullptr;

  CExpression() = default;
  CExpression(const CExpression&) = delete;
  CExpression& operator=(const CExpression&) = delete;
  void AddNode(CExprNode* node);
  void PushNode(CExprNode* node);
  void SetCurrentKind(DWORD kind);
  void Evaluate(TParValue& value);
  void Copy(CExpression*& copy);
  void Dispose();
  bool RefersTo(CVariable* variable);
};

// The value of a node; a null node leaves value unchanged.
void EvaluateNode(CExprNode* node, TParValue& value);

// Dispose, then delete; e becomes null. A null e is left as it is.
void DisposeExpression(CExpression*& e);

// An expression that evaluates to a boolean true.
bool ExpressionHolds(CExpression* e);

class CConditionalEntry : public vlist::CListElem {
 public:
  CExpression* condition = nullptr;
  DWORD value = 0;
};

class CConditionalList : public vlist::CList {
 public:
  CConditionalEntry* lastAdded = nullptr;

  void Add(DWORD value);
  void SetCondition(CExpression* expression);
  DWORD FirstTrueValue();
  void Copy(CConditionalList*& copy);
  void Dispose();
};

}  // namespace qk_pdt
