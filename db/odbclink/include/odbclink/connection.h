// CConnection: the connection object of the library's users. A CODBC that
// remembers its database, keeps named commands and recordsets in two-key
// trees (first key the handle, second the name), lists tables and views as
// recordsets, executes SQL and commands directly, and queues work for the
// worker (the producers below), whose outcomes arrive as posted messages.
//
// Ownership: the trees own their commands and recordsets; Done disposes
// them, stops the worker and disconnects.
//
// Threads: the trees are changed by callers and by the worker (a command
// released after its request leaves its tree first), always under
// QueueLock. Producers only allocate, append under the lock and signal.
//
// Handles: every command, recordset and connection has a 32-bit handle
// (never 0 or 0xFFFFFFFF, never an address); an unknown handle finds
// nothing.
#pragma once

#include <cstdint>

#include "odbclink/command.h"
#include "odbclink/odbc.h"

namespace odbclink {

class CConnection : public CODBC {
 public:
  char DatabaseFileName[260] = {};
  char DatabaseName[260] = {};
  vtree::CAVLTree2 Commands;
  vtree::CAVLTree2 Recordsets;

  CConnection() = default;
  ~CConnection() override;

  void Done() override;

  virtual bool BrowseConnection();
  virtual bool OpenFileConnection(const char* fileDSN, const char* userName, const char* password);
  virtual bool OpenStringConnection(const char* connectionString);
  virtual void CloseConnection();
  virtual bool CreateCatalog(bool tables, bool views);
  virtual void FreeCatalog();
  virtual bool AddCommand(const char* name, const char* sql, view::CEventHandler* owner, std::uint32_t userPointer,
                          CCommand*& command);
  virtual bool AddPCommand(CCommand* command);
  virtual void DeleteCommand(std::uint32_t handle);
  virtual bool GetPCommandName(const char* name, CCommand*& command);
  virtual bool GetPCommandHandle(std::uint32_t handle, CCommand*& command);
  virtual bool GetPCommandOrder(std::uint32_t n, CCommand*& command);
  virtual bool CommandNameExists(const char* name);
  virtual bool AddRecordset(const char* name, std::uint32_t rowsetSize, const char* sql, view::CEventHandler* owner,
                            std::uint32_t userPointer, CRecordset*& recordset);
  virtual bool AddPRecordset(CRecordset* recordset);
  virtual void DeleteRecordset(std::uint32_t handle);
  virtual bool GetPRecordsetName(const char* name, CRecordset*& recordset);
  virtual bool GetPRecordsetHandle(std::uint32_t handle, CRecordset*& recordset);
  virtual bool GetPRecordsetOrder(std::int32_t kind, std::uint32_t n, CRecordset*& recordset);
  virtual bool RecordsetNameExists(const char* name);
  virtual bool DirectExecuteSQL(const char* sql);
  virtual bool DirectExecuteCommand(std::uint32_t handle);
  virtual bool AsyncOpenFileConnection(const char* fileName, const char* userName, const char* password,
                                       view::CEventHandler* owner, std::uint32_t userPointer);
  virtual bool AsyncOpenStringConnection(const char* connectionString, view::CEventHandler* owner,
                                         std::uint32_t userPointer);
  virtual bool AsyncCloseConnection(view::CEventHandler* owner, std::uint32_t userPointer);
  virtual bool AsyncReconnect(view::CEventHandler* owner, std::uint32_t userPointer);
  virtual bool ExecuteSQL(const char* sql, view::CEventHandler* owner, std::uint32_t userPointer, bool retry,
                          bool withTimeout, void* reserved);
  virtual bool ExecuteCommand(std::uint32_t handle, bool retry, bool withTimeout);
  virtual bool OpenRecordset(std::uint32_t handle);
  virtual bool MoveToFirst(std::uint32_t handle);
  virtual bool MoveToPrev(std::uint32_t handle);
  virtual bool MoveToNext(std::uint32_t handle);
  virtual bool MoveToLast(std::uint32_t handle);
  virtual bool MoveToPos(std::uint32_t handle, std::uint32_t position);
  virtual bool RecordsetSearch(std::uint32_t handle);
  virtual bool RecordsetAction(std::uint32_t handle, std::uint32_t action);
  virtual bool ExecuteUserAction(std::uint32_t handle, std::uint32_t action, CUserData* userData,
                                 view::CEventHandler* owner, std::uint32_t userPointer);
  virtual bool IsExecuted(std::uint32_t handle);
  virtual void RemoveRequestFromExecuteQueue(std::uint32_t handle);
  virtual void ListNotExecutedCommands();
  virtual void NotExecutedCommand(CCommand* command);

 protected:
  void ForgetNamedObject(CCommand* command) override;
  void AfterOpen(bool ok);
  TExecuteRequest* NewRequest(std::uint32_t kind, std::uint32_t handle, view::CEventHandler* owner,
                              std::uint32_t userPointer, bool withDeadline);
  void Enqueue(TExecuteRequest* r);
  bool QueueRecordsetRequest(std::uint32_t kind, std::uint32_t handle, std::uint32_t value, bool checkTemporary);
  void Lock();
  void Unlock();

 private:
  // The registries of named commands and of named recordsets work alike;
  // T is CCommand or CRecordset, tree Commands or Recordsets.
  template <class T>
  bool InsertNamed(vtree::CAVLTree2& tree, T* object);
  template <class T>
  void DeleteNamed(vtree::CAVLTree2& tree, std::uint32_t handle);
  template <class T>
  bool FindByName(vtree::CAVLTree2& tree, const char* name, T*& object);
  template <class T>
  bool FindByHandle(vtree::CAVLTree2& tree, std::uint32_t handle, T*& object);
};

}  // namespace odbclink
