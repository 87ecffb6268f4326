// The action hooks of an instrument: objects told of every activation of
// the instrument, kept in a table whose indexes name them (see
// qk_vinst/instrument.h).
#include "qk_vinst/instrument.h"

namespace qk_vinst {

DWORD CInstrument::RegisterActionHook(CActionHook* hook) {
  if (PActionHooks == nullptr) PActionHooks = new std::vector<CActionHook*>();
  std::vector<CActionHook*>& hooks = *PActionHooks;
  for (DWORD i = 0; i < hooks.size(); ++i) {
    if (hooks[i] == nullptr) {
      hooks[i] = hook;
      return i;
    }
  }
  hooks.push_back(hook);
  return DWORD(hooks.size() - 1);
}

void CInstrument::ForgetActionHook(DWORD index) {
  if (PActionHooks && index < PActionHooks->size()) (*PActionHooks)[index] = nullptr;
}

void CInstrument::CallActionHooks(DWORD reasons) {
  // A hook may register or forget hooks while it runs: the table is read
  // afresh at every index.
  for (DWORD i = 0; PActionHooks && i < PActionHooks->size(); ++i)
    if (CActionHook* hook = (*PActionHooks)[i]) hook->Action(reasons);
}

}  // namespace qk_vinst
