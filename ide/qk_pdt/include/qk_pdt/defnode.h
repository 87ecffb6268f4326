// Definition nodes (sections and keys of a parameter definition) as the
// value model uses them.
//
// A node may have a scope of PDT variables; while its values are read or
// edited the node is locked, which links that scope into the document's
// scope, and unlocked afterwards, strictly paired and nested. A node is
// also the change handle of a variable stored through a reference: the
// handle is told of later changes through UpdateCapturedValue.
//
// Threads: the window thread only. Ownership: a node owns its scope.
#pragma once
#include "qk_pdt/value.h"

namespace qk_pdt {

class CParDocument;
class CVarScope;
class CVariable;

class CDefNode {
 public:
  CParDocument* document = nullptr;  // not owned
  CVarScope* scope = nullptr;        // owned; null when the node declares no variables

  virtual ~CDefNode() = default;
  virtual void UpdateCapturedValue(const TParValue& value, CVariable* variable);
  virtual void CaptureVariable(CVariable* variable);
  // With a scope: the document's LinkScope (scope); UnlinkScope undoes it.
  virtual void Lock();
  virtual void Unlock();
};

}  // namespace qk_pdt

namespace qk_pdt {

// A key definition: the node that owns the parameter entries of a key
// line.
class CKeyDef : public CDefNode {};

}  // namespace qk_pdt
