// The definition node's scope locking and the module global of the
// configuration document.
#include "qk_pdt/defnode.h"

#include "qk_pdt/document.h"

namespace qk_pdt {

CParDocument* ConfigDocument = nullptr;

void CDefNode::UpdateCapturedValue(const TParValue&, CVariable*) {}

void CDefNode::CaptureVariable(CVariable*) {}

void CDefNode::Lock() {
  if (scope && document) document->LinkScope(scope);
}

void CDefNode::Unlock() {
  if (scope && document) document->UnlinkScope();
}

}  // namespace qk_pdt
