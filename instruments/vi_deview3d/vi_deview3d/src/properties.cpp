// Properties, procedures and events of the 3D data viewer: the inspector's
// rows, the procedure table with its method ids, and the event procedures
// OnBlink and OnGroupChanged.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
  qk_3d::C3DInstrument::DescribeProperties(part, enumerator);
}

void CViewer::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) {
  qk_3d::C3DInstrument::DescribeProcedures(flags, enumerator);
}

bool CViewer::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                                     bool& sorted, bool& second, DWORD& form) {
  return qk_3d::C3DInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second,
                                                      form);
}

DWORD CViewer::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  return qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
}

bool CViewer::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                     char* errText) {
  return qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
}

}  // namespace vi_deview3d
