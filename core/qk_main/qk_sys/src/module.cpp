// The module initialiser of the system instruments.
#include "qk_sys/module.h"

#include <mutex>

#include "qk_db/server.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_prn/ascii_printer.h"
#include "qk_sys/printer_procedures.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/date_procedures.h"
#include "qk_sys/file_procedures.h"
#include "qk_sys/item_procedures.h"
#include "qk_sys/string_procedures.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_sys {

void Init_() {
  static std::once_flag once;
  std::call_once(once, [] {
    view::Init_();
    vgr::Init_();
    vdlg::Init_();
    qk_err::Init_();
    qk_db::Init_();
    qk_keyw::Init_();
    qk_prn::Init_();
    RegisterCoreProcedures();
    RegisterSystemProcedures();
    RegisterDateProcedures();
    RegisterStringProcedures();
    RegisterItemProcedures();
    RegisterFileProcedures();
    RegisterPrinterProcedures();
  });
}

}  // namespace qk_sys
