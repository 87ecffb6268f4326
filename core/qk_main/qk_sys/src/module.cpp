// The module initialiser of the system instruments and the creators of
// their built-in classes.
#include "qk_sys/module.h"

#include <mutex>

#include "qk_db/scheduler.h"
#include "qk_db/server.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/remote_calls.h"
#include "qk_sys/scheduler.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_sys {

namespace {
qk_vinst::CInstrument* NewScheduler() { return new CScheduler; }
qk_vinst::CInstrument* NewArchivingScheduler() { return new qk_db::CDBScheduler; }
qk_vinst::CInstrument* NewRemoteCallHandler() { return new CRemoteCallHandler; }
}  // namespace

void RegisterBuiltinCreators() {
  qk_serv::CInstrumentManager::SetBuiltinCreator(qk_main::scScheduler, NewScheduler);
  qk_serv::CInstrumentManager::SetBuiltinCreator(qk_main::scArchivingScheduler, NewArchivingScheduler);
  qk_serv::CInstrumentManager::SetBuiltinCreator(qk_main::scRemoteCallHandler, NewRemoteCallHandler);
}

void Init_() {
  static std::once_flag once;
  std::call_once(once, [] {
    view::Init_();
    vgr::Init_();
    vdlg::Init_();
    qk_err::Init_();
    qk_db::Init_();
    qk_keyw::Init_();
    RegisterBuiltinCreators();
  });
}

namespace {
// The built-in classes are known as soon as the library is loaded.
const bool gBuiltinCreatorsRegistered = (RegisterBuiltinCreators(), true);
}  // namespace

}  // namespace qk_sys
