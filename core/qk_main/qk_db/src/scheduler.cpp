// The database scheduler.
#include "qk_db/scheduler.h"

#include "qk_comp/compiler.h"
#include "qk_db/expressions.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_expr/notify.h"

namespace qk_db {

// Ties the scheduler's life and its element notifications to the global PDBServer, and leaves the
// database part out when that pointer is null. Databases are connected after the base has
// initialised and disconnected before the base finalises. Alarms are handed over element by
// element, and WriteToDatabase follows at the end of an action or an alarm notification.
void CDBScheduler::Action(DWORD reasons) {
  CScheduler::Action(reasons);
  if (PDBServer) PDBServer->WriteToDatabase();
}

bool CDBScheduler::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CScheduler::Initialize(state, errHigh, errBuf)) return false;
  if (PDBServer == nullptr) return true;
  return PDBServer->ConnectDatabase(PCompiler, errHigh, errBuf);
}

void CDBScheduler::Finalize(bool failure) {
  if (PDBServer) PDBServer->DisconnectDatabase();
  qk_vinst::CInstrument::Finalize(failure);
}

void CDBScheduler::StartDENotifying(DWORD kind, bool flag, void* data) {
  CScheduler::StartDENotifying(kind, flag, data);
}

void CDBScheduler::DENotifyData(DWORD kind, qk_expr::CDataElement* element, void* data) {
  CScheduler::DENotifyData(kind, element, data);
  if (PDBServer == nullptr || element == nullptr || (element->StateFlags & qk_expr::sfImported)) return;
  if (kind != qk_expr::denkAlarmEvents && kind != qk_expr::denkAlarm) return;
  auto* alarmed = dynamic_cast<CDBAlarmedExpression*>(element);
  // An element of another class, or one without an alarm table, is passed over silently.
  if (alarmed && alarmed->PAlarmTable) alarmed->PAlarmTable->ArchiveAlarm(element, kind, data);
}

void CDBScheduler::DENotified(DWORD kind) {
  qk_vinst::CInstrument::DENotified(kind);
  if (kind == qk_expr::denkAlarm && PDBServer) PDBServer->WriteToDatabase();
}

}  // namespace qk_db
