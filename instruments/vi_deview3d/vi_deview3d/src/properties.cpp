// Properties, procedures and events of the 3D data viewer: the inspector's
// rows, the procedure table with its method ids, and the event procedures
// OnBlink and OnGroupChanged.
#include <cstring>
#include <string>

#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

namespace {

// The event procedures the viewer calls, with their parameter names.
struct TViewerEvent {
  const char* signature;
  const char* names;
};
constexpr TViewerEvent kViewerEvents[] = {{kOnBlink, "BlinkActive"}, {kOnGroupChanged, "GroupIndex"}};
// The joined name and signature of a procedure asked about.
constexpr std::size_t kJoinedChars = 127;

DWORD HighOf(const char* text) { return DWORD(std::strlen(text)) - 1; }

}  // namespace

void CViewer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
  qk_3d::C3DInstrument::DescribeProperties(part, enumerator);
}

void CViewer::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) {
  if (enumerator == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, enumerator);
  if ((flags & qk_vinst::dpEvents) == 0) return;
  const DWORD ids[] = {onBlinkId, onGroupChangedId};
  for (std::size_t i = 0; i < std::size(kViewerEvents); ++i) {
    const bool implemented = ids[i] != kNoMethod;
    if (implemented || (flags & qk_vinst::dpUnimplementedEvents) != 0)
      enumerator->Signature(implemented, qk_desc::pekEvent, HighOf(kViewerEvents[i].signature),
                            kViewerEvents[i].signature, HighOf(kViewerEvents[i].names), kViewerEvents[i].names);
  }
}

bool CViewer::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                                     bool& sorted, bool& second, DWORD& form) {
  if (qk_3d::C3DInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second, form))
    return true;
  // The name and the signature joined, compared exactly with the events'.
  std::string joined = name != nullptr ? std::string(name, strnlen(name, std::size_t(nameHigh) + 1)) : "";
  if (signature != nullptr) joined += std::string(signature, strnlen(signature, std::size_t(sigHigh) + 1));
  if (joined.size() > kJoinedChars) joined.resize(kJoinedChars);
  for (const TViewerEvent& e : kViewerEvents) {
    if (joined != e.signature) continue;
    event = kNoMethod;
    sorted = false;
    second = true;
    form = 0;
    return true;
  }
  return false;
}

DWORD CViewer::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  return qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
}

bool CViewer::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                     char* errText) {
  return qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
}

}  // namespace vi_deview3d
