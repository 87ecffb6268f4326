// The backup storage: the list of open backups of retained values, their
// files (created, read whole and written anew, repaired), the records of
// sections and array elements, storing and fetching values, the messages
// reported as compile warnings, and the editor interface of the program
// that edits backup files.
//
// File names go through the top compiler's file-name redirection (the
// library's default table when there is no compiler); messages go to the
// top compiler as compile warnings under "backup <name>". A backup handle
// is a 32-bit number the storage hands out (kNoBackup for none); unknown
// handles are refused, never followed.
//
// An opened backup is read whole into memory; values change there, and the
// file is written anew when the backup is closed: into a sibling file that
// is synced and then renamed over the old one, so that a store that cannot
// be written (a full disk) leaves the last good file, and the next close
// tries again.
//
// Ownership: the storage owns its backups; CreateStorage hands the storage
// to the caller, DoneStorage ends and frees it. Threads: no lock and no
// thread of its own; every call comes from one thread (the GUI thread, or
// the editing program's thread). Errors: the system's status codes; the
// 0x6120xxxx codes leave the backup usable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ipclink/wthread.h"
#include "qk_bckp/backup_file.h"
#include "qk_expr/runtime_links.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CDataElementSection;
}  // namespace qk_expr

namespace qk_bckp {

// The kind given to CreateStorage: the file storage is the only one.
enum TBackupStorage : DWORD { bsFile = 0 };

enum TBackupOperationMode : DWORD {
  bomCreate = 1,
  bomRepair = 2,   // keep a copy of the old file, then create anew
  bomWrite = 3,
  bomRead = 4,
  bomEditor = 5,   // a file by its path, no messages
};

inline constexpr DWORD kNoBackup = 0xFFFFFFFF;      // no handle, no record
inline constexpr DWORD kIdByPath = 0xFFFFFFFF;      // id of a file opened by its path
inline constexpr DWORD kApplicationBackupId = 1;
inline constexpr DWORD bfCreateOnFailure = 1u << 5; // create a new backup when the file cannot be opened

class CBackup {
 public:
  DWORD Id = kIdByPath;
  DWORD Mode = 0;
  DWORD Flags = 0;
  bool HasName = false;
  std::string Name;               // ANSI
  CBackupFile File;
  std::vector<qk::BYTE> Image;    // the opened file's bytes, read whole
  qk::BYTE* View = nullptr;       // Image's bytes while open; null: none
  std::string Path;               // where the file last opened lies
  bool Changed = false;           // values were stored since it was opened
  // The bytes that a failed write could not store: the next opening works
  // on them instead of the file, and the next close writes them again.
  std::vector<qk::BYTE> Unsaved;
  DWORD Handle = kNoBackup;       // what the callers hold

  ~CBackup() { Done(false); }
  void Init(DWORD id, DWORD mode, DWORD flags, const char* name);
  // Ends the backup: frees the arrays of one being created; an opened file
  // that was changed is written whole (values, the changed pool and the
  // header) and takes the old file's place only once all of it is written
  // and synced, so that a failed write leaves the last good file. Without
  // keepName (the backup's end, its name forgotten) bytes that an earlier
  // close could not write are tried once more. 0, or the write's system
  // error (the bytes stay in Unsaved).
  DWORD Done(bool keepName);
  bool BeingCreated() const { return Mode == bomCreate || Mode == bomRepair; }
  bool IsOpen() const { return View != nullptr; }
};

class CBackupStorage;

// The retained-value link of sections over a storage: the handle given to
// OpenSection is a storage handle.
class CStorageLink : public qk_expr::CBackupStorageLink {
 public:
  explicit CStorageLink(CBackupStorage& storage) : Storage(storage) {}
  DWORD OpenSection(DWORD handle, qk_expr::CDataElementSection* section, bool read, bool create,
                    DWORD& position) override;
  DWORD StartFetchingData(DWORD handle, DWORD position) override;
  DWORD FetchData(DWORD index, qk_def::TValue& value) override;
  DWORD StopFetchingData() override;
  DWORD AllOpened(DWORD handle) override;
  CBackupStorage& Storage;
};

class CBackupStorage : public vwthread::CMessageHandler {
 public:
  ~CBackupStorage() override;
  void Done() override;

  virtual DWORD CreateBackup(DWORD id, DWORD flags, DWORD period, const char* name, DWORD& handle);
  virtual DWORD OpenBackup(DWORD id, DWORD mode, DWORD flags, DWORD period, const char* name, DWORD& handle);
  virtual DWORD SwitchToBackupingMode(DWORD& handle);
  virtual DWORD CloseBackup(DWORD handle, bool keep);
  virtual DWORD CreateSection(DWORD handle, qk_expr::CDataElementSection* section, DWORD& record);
  virtual DWORD CreateArray(DWORD handle, qk_expr::CDataElement* element, DWORD sectionRecord, DWORD& record);
  virtual DWORD AllCreated(DWORD handle);
  virtual DWORD OpenSection(DWORD handle, qk_expr::CDataElementSection* section, bool verify, bool ignored,
                            DWORD& record);
  virtual DWORD OpenArray(DWORD handle, qk_expr::CDataElement* element, DWORD sectionRecord, DWORD& record);
  virtual DWORD AllOpened(DWORD handle);
  virtual DWORD StartStoringData(DWORD handle, DWORD record);
  virtual DWORD StoreData(DWORD index, const qk_def::TValue& value);
  virtual DWORD StopStoringData(bool flush);
  virtual DWORD FlushData();
  virtual DWORD StartFetchingData(DWORD handle, DWORD record);
  virtual DWORD FetchData(DWORD index, qk_def::TValue& value);
  virtual DWORD StopFetchingData();

  // The listed backup of an id (kNoBackup: none).
  bool FindBackup(DWORD id, DWORD& handle) const;
  // "backup <name>", or empty for kNoBackup.
  void GetBackupName(DWORD handle, DWORD high, char* text) const;
  CBackup* Find(DWORD handle) const;

  // The top compiler: redirection and messages (null: the default table,
  // no messages).
  qk_comp::CCompiler* Compiler = nullptr;
  // What the sections of an engine call (CExpressionEngine::Links).
  CStorageLink Link{*this};

 protected:
  std::vector<std::unique_ptr<CBackup>> Backups;
  DWORD NextHandle = 1;
  CBackup* Listed(DWORD id) const;
};

// The file storage.
class CFileBackupStorage : public CBackupStorage {
 public:
  DWORD Initialize() override { return 0; }

  DWORD CreateBackup(DWORD id, DWORD flags, DWORD period, const char* name, DWORD& handle) override;
  DWORD OpenBackup(DWORD id, DWORD mode, DWORD flags, DWORD period, const char* name, DWORD& handle) override;
  DWORD SwitchToBackupingMode(DWORD& handle) override;
  DWORD CloseBackup(DWORD handle, bool keep) override;
  DWORD CreateSection(DWORD handle, qk_expr::CDataElementSection* section, DWORD& record) override;
  DWORD CreateArray(DWORD handle, qk_expr::CDataElement* element, DWORD sectionRecord, DWORD& record) override;
  DWORD AllCreated(DWORD handle) override;
  DWORD OpenSection(DWORD handle, qk_expr::CDataElementSection* section, bool verify, bool ignored,
                    DWORD& record) override;
  DWORD OpenArray(DWORD handle, qk_expr::CDataElement* element, DWORD sectionRecord, DWORD& record) override;
  DWORD AllOpened(DWORD handle) override;
  DWORD StartStoringData(DWORD handle, DWORD record) override;
  DWORD StoreData(DWORD index, const qk_def::TValue& value) override;
  DWORD StopStoringData(bool flush) override;
  DWORD FlushData() override;
  DWORD StartFetchingData(DWORD handle, DWORD record) override;
  DWORD FetchData(DWORD index, qk_def::TValue& value) override;
  DWORD StopFetchingData() override;

  // The file name of a backup (relative; the redirection places it).
  static std::string FileName(DWORD id, const char* name);

  // Reports a message under "backup <name>" (not in mode 5): the text of
  // code, or text, then " (detail)" when there is a detail.
  void Report(const CBackup* backup, DWORD code, const char* text, const std::string& detail);

 private:
  CBackup* Current = nullptr;
  DWORD CurrentRecord = kNoBackup;
  bool CurrentWritable = false;

  DWORD OpenFile(CBackup& b, const std::string& fileName);
  DWORD StartCursor(DWORD handle, DWORD record, bool fetching);
  std::string Path(const std::string& name, bool existing) const;
};



// CreateStorage: 0 or E_NOTIMPL for another kind; DoneStorage: 0 or
// 0xE120148A for none.
DWORD CreateStorage(DWORD kind, CBackupStorage*& storage);
DWORD DoneStorage(CBackupStorage* storage);
// Makes storage the compiler's: its messages and file names go through the
// compiler, and the compiler's sections read their values from it (null
// detaches).
void AttachStorage(qk_comp::CCompiler& compiler, CBackupStorage* storage);

// What the editor lists.
struct TSectionInfo {
  DWORD Record = 0;
  char Name[kRecordNameChars + 1] = {};
  DWORD Items = 0;
};
struct TElementInfo {
  DWORD Item = 0;
  DWORD Reserved = 0;
  char Name[kRecordNameChars + 1] = {};
  qk_def::TValue Value{};
};

class CEditorBackupInterface {
 public:
  virtual ~CEditorBackupInterface() { Done(); }
  virtual void Done();
  // Records from cursor on (section and array records); false after the last.
  virtual bool EnumerateSection(DWORD& cursor, TSectionInfo& info);
  // The items with a value of a record from cursor on; false at the end.
  // The value in info belongs to the caller (DoneValue).
  virtual bool EnumerateElement(DWORD& cursor, DWORD record, TElementInfo& info);
  virtual DWORD StoreValue(DWORD record, DWORD index, const qk_def::TValue& value);

  void Init(CBackupStorage* storage);
  DWORD OpenBackup(DWORD high, const char* path);
  void CloseBackup();

  CBackupStorage* Storage = nullptr;
  DWORD Handle = kNoBackup;
  DWORD CurrentRecord = kNoBackup;
  std::vector<qk::BYTE> RecordBuffer;  // kRecordSize bytes while initialised
};

}  // namespace qk_bckp
