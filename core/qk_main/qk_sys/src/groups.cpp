// The instrument group.
#include "qk_sys/groups.h"

#include <algorithm>

#include "qk_vinst/methods.h"
#include "qk_vinst/timer_info.h"
#include "rtbase/str.h"

namespace qk_sys {

CInstrumentGroup::CInstrumentGroup() {
  InstrumentOptions |= qk_vinst::ioGroup | qk_vinst::ioRemembersReceiver;
  SystemMethods = kAllSystemMethodGroups;
}

void CInstrumentGroup::AddInstrument(qk_vinst::CInstrument* instrument, DWORD unique) {
  if (unique && std::find(Members.begin(), Members.end(), instrument) != Members.end()) return;
  Members.push_back(instrument);
}

void CInstrumentGroup::RemoveInstrument(qk_vinst::CInstrument* instrument) {
  const auto it = std::find(Members.begin(), Members.end(), instrument);
  if (it != Members.end()) Members.erase(it);
}

bool CInstrumentGroup::GetInstrument(DWORD index, qk_vinst::CInstrument*& instrument) const {
  if (index >= Members.size()) return false;
  instrument = Members[index];
  return true;
}

void CInstrumentGroup::ReplaceInstrument(qk_vinst::CInstrument* old, qk_vinst::CInstrument* replacement) {
  const auto it = std::find(Members.begin(), Members.end(), old);
  if (it != Members.end()) *it = replacement;
}

void CInstrumentGroup::Done() {
  for (qk_vinst::CInstrument* m : Members)
    if (m && m->PGroups) m->PGroups->ChangeGroup(this, nullptr);
  std::vector<qk_vinst::CInstrument*>().swap(Members);
  CInstrument::Done();
}

void CInstrumentGroup::DescribeProcedures(DWORD, qk_desc::CProcedureEnumerator*) {}

DWORD CInstrumentGroup::GetIdOfName(DWORD, const char*, bool, DWORD outHigh, char* out) {
  if (out) rtbase::StrAssign(outHigh, out, 0, "");
  return qk_vinst::kNoMethod;
}

bool CInstrumentGroup::Invoke(DWORD, qk_def::TValue*, qk_def::TValue&, DWORD, char* errBuf) {
  ClassElement = -1;
  if (errBuf) errBuf[0] = '\0';
  return false;
}

}  // namespace qk_sys
