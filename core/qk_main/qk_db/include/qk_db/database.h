// CDatabaseTreeElem: one database of the running application, one ODBC
// data source identified by its connection string, with an archive
// connection that writes, a read connection that reads and the tree of its
// tables. The server keeps one per distinct connection string.
//
// Ownership: the database owns its two connections, its connection string
// and its tables; the server's tree owns the database (ended by Done, then
// released without a destructor). A database whose opening failed is
// closed at once and stays in the server's tree until disconnection; Done
// may run twice.
//
// Threads: GUI thread. Init and Done let the archive worker (Init) or a
// helper thread (Done) do what blocks while the GUI thread dispatches.
// The tables are guarded by the server's lock.
//
// Errors: Init and the section checks answer false with the message in the
// caller's buffer.
#pragma once

#include <string>

#include "qk/types.h"
#include "qk_db/connection.h"
#include "utilkit/dstring.h"
#include "utilkit/tree.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_data {
class CDatabaseDescriptor;
}
namespace view {
class CEventHandler;
}

namespace qk_db {

class CTableTreeElem;
class CWriteRequest;

// Longest path of the statements file (highest index).
inline constexpr DWORD kStatementsPathHigh = 259;

class CDatabaseTreeElem : public vtree::CAVLTreeElem {
public:
  CDBConnection* PArchiveConnection = nullptr;
  CDBConnection* PReadConnection = nullptr;
  vdstr::TDStringA* ConnectionString = nullptr;
  vtree::CAVLTree Tables; // of CTableTreeElem
  qk_comp::CCompiler* PCompiler = nullptr;

  // timeoutMs: the server's request time-out; the connection string is
  // taken over.
  CDatabaseTreeElem(DWORD timeoutMs, vdstr::TDStringA* connectionString);
  // With connections of the caller's making (new; the database deletes them).
  CDatabaseTreeElem(CDBConnection* archive, CDBConnection* read,
                    vdstr::TDStringA* connectionString);

  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  // Close, then the connection string goes (the tree's order needs it
  // until then).
  void Done() override;
  // Stops the workers, saves the statements they did not start, ends the
  // tables and the connections. Safe to call twice.
  void Close();
  bool IsOpen() const { return !closed_; }

  // Opens both connections, checks the data source and starts the workers.
  virtual bool Init(view::CEventHandler* owner, qk_comp::CCompiler* compiler, DWORD high,
                    char* errorText);
  virtual bool AddDatabaseDescriptor(bool alarm, qk_data::CDatabaseDescriptor* descriptor,
                                     DWORD high, char* errorText);
  virtual bool CheckArchiveSection(qk_data::CDatabaseDescriptor* descriptor, DWORD high,
                                   char* errorText);
  // The table name of an archive or alarm section as SQL may hold it.
  virtual bool CheckTableName(qk_data::CDatabaseDescriptor* descriptor, DWORD high,
                              char* errorText);
  virtual void GetLastError(DWORD high, char* text);
  // Queues the removal of rows older than the history length of each table
  // that keeps one, when due (force: now, whether written or not).
  virtual void CorrectHistory(bool force);
  // Queues the statements that the last run left in the statements file
  // again, and names the file of refused statements.
  virtual void LoadQueue();
  // The write pass: each table's pending history row and alarm statements
  // become commands of the archive connection (GUI thread; only queues).
  // While the application's step is open (stepOpen) the history rows stay
  // pending for the rest of the step's values.
  virtual void Archive(bool stepOpen = false);

  // The statements file of this database (empty when unknown).
  void StatementsFileName(DWORD high, char* path);
  // The table of a descriptor (same data source and table name), null none.
  CTableTreeElem* FindTable(qk_data::CDatabaseDescriptor* descriptor);
  void SetOwner(view::CEventHandler* owner);

private:
  void QueueCommand(CTableTreeElem* table, DWORD kind, const CWriteRequest* request,
                    const std::string& statement, const std::string& create,
                    const std::string& index);
  bool closed_ = false;
  // The statements file was read (LoadQueue): only then is it written again.
  bool queueLoaded_ = false;
};

} // namespace qk_db
