// Editing the attributes of a data element through their texts. The
// declaration reader and describer build these; until they land the
// element refuses every edit with the generic failure code, so a caller
// never takes an edit for done.
#include "qk_err/codes.h"
#include "qk_expr/element.h"

namespace qk_expr {

DWORD CDataElement::SetAttributeData(DWORD, DWORD, INT, char*, bool& flag) {
  flag = false;
  return qk_err::ecGenericCompileError;
}

DWORD CDataElement::ResetAttributeData(DWORD, DWORD, INT, bool& flag) {
  flag = false;
  return qk_err::ecGenericCompileError;
}

DWORD CDataElement::CopyAttributes(CDataElement*, bool& flag) {
  flag = false;
  return qk_err::ecGenericCompileError;
}

DWORD CDataElement::DescribeAttributes(DWORD, qk_desc::CElementEnumerator*) { return 0; }

}  // namespace qk_expr
