// The write commands of a database: one statement of a table's write pass
// (a history row, an alarm start or finish, a confirmation, a statement of
// the last run queued again) executed by the archive connection's worker.
// A write that finds its table missing creates the table and its index and
// runs once more. A write the data source refuses for its content is
// marked refused: the worker hands it to the connection's RefusedCommand,
// which sets it aside, and goes on. Any other failure reaches the server
// as message 16028 and the command stays queued to be tried again.
// Confirmations are tried once and report what they changed with 16025 to
// 16027; the notice of one alarm's carries the sequence of the start stamp
// of the row it confirmed, read back after the change.
//
// Ownership: the command is made by the write pass, added to the archive
// connection's command tree and released by the worker after it ran (or by
// the connection when it ends). It owns its statements. A confirmation's
// completion message carries a TConfirmationNotice that the receiver
// deletes, so the window never touches a command the worker may free.
// Threads: Init on the GUI thread; Execute and Done on the worker.
#pragma once

#include "odbclink/command.h"
#include "qk/types.h"
#include "qk_db/table.h"
#include "qk_expr/notify.h"
#include "qk_net/utc.h"
#include "utilkit/dstring.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_db {

class CDBConnection;

// Whether the write commands of a kind are kept queued while they fail
// (every kind but the confirmations).
inline bool RetriedWriteKind(DWORD kind) { return kind != wkConfirmOne && kind != wkConfirmAll; }

// Posts a message to the owner's window; what the message carries (16028's
// text, a confirmation notice) is released when it cannot be posted.
void PostToOwner(view::CEventHandler* owner, qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam);

// Name prefix of the write commands (then the handle in hexadecimal).
inline constexpr const char* kCommandNamePrefix = "QK_";

// What a confirmation's completion message (16025 or 16026) carries: made
// by the worker with new, deleted by the receiver.
struct TConfirmationNotice {
  qk_expr::CDataElement* Element = nullptr;
  qk_def::CUTC Time;
  char Operator[kOperatorHigh + 1] = {};
  qk_expr::TAlarmConfirmationRequest Confirmation;
};

class CDBCommand : public odbclink::CCommand {
public:
  qk_expr::CDataElement* Element = nullptr;
  DWORD WriteKind = 0;
  qk_def::CUTC Time;
  char Operator[kOperatorHigh + 1] = {};
  qk_expr::TAlarmConfirmationRequest Confirmation;
  vdstr::TDStringA* CreateStatement = nullptr;
  vdstr::TDStringA* IndexStatement = nullptr;
  // The confirmation of one alarm: the query of the confirmed row's start
  // stamp, whose sequence its completion notice carries (null otherwise).
  vdstr::TDStringA* StampQuery = nullptr;
  // The table written (unquoted), for the catalogue's answer.
  vdstr::TDStringA* TableName = nullptr;
  // The data source's text of the refusal when the last execution was
  // refused (cfRefused), for RefusedCommand.
  vdstr::TDStringA* RefusalText = nullptr;

  // kind: the write kind; request: its element, time, operator and
  // confirmation (null for a history row). The statements are copied.
  void InitDBCommand(DWORD kind, const CWriteRequest* request, const char* statement,
                     const char* createStatement, const char* indexStatement,
                     const std::string& tableName, CDBConnection* connection,
                     view::CEventHandler* owner);
  void Done() override;
  std::int32_t Execute() override;

private:
  // Runs a statement once; rows: the row count (-1 unknown).
  std::int32_t Run(const vdstr::TDStringA* sql, std::int32_t& rows);
  // Whether the last failure says the table does not exist.
  bool TableMissing();
  // The start stamp of the row the confirmation of one alarm changed, by
  // StampQuery; false (stamp unchanged) when none could be read.
  bool ReadConfirmedStamp(qk_def::CUTC& stamp);
};

} // namespace qk_db
