// The adapter through which the runtime core activates an instrument.
#include "qk_vinst/kernel_instrument.h"

namespace qk_vinst {

namespace {

constexpr DWORD kEventDriverException = 3;

}  // namespace

DWORD CKernelInstrumentLink::DriverExceptionMethod() {
  // The event number starts at 1 here while the id table starts at 0, so event 3 is looked up at
  // index 2.
  const INT id = instrument_->EventProcedureIds[kEventDriverException - 1];
  return id == kNoEventProcedure ? qk_core::kNoMethod : DWORD(id);
}

bool CKernelInstrumentLink::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue* result, DWORD errHigh,
                                   char* errText) {
  // A null result is allowed: the by-reference result then goes to none, which is handed to
  // DoneValue on failure as well.
  qk_def::TValue none{};
  const bool ok = instrument_->Invoke(methodId, arguments, result ? *result : none, errHigh, errText);
  qk_def::DoneValue(&none);
  return ok;
}

}  // namespace qk_vinst
