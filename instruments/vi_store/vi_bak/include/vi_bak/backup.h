// The backup instrument, class "backup" of vi_store: it keeps the current
// values of a list of variables and channels in a backup file (extension
// "cbk") on every activation and on Backup#, the previous file kept as
// "cb$", and puts them back into the elements when the application starts
// and on Restore#, from the "cbk" file or, when that is missing or damaged,
// from the "cb$" one. SetFileName#s changes the file.
//
// The file (little-endian, written in one pass): 48 header bytes (the text
// ".QK.BACKUP.500.", 0x1A, then eight 32-bit words: year, month, day, 0,
// hour, minute, second, milliseconds), then one record per value: the
// name's length and the display name, the element's declared type, the
// kind word of its reference, the value's type and the value (1, 4 or 8
// bytes; a string as its length and characters). Files of the versions
// 300 and 400 are read as well.
//
// A record is restored only into the element of the same display name;
// in a file of version 500 its declared type and kind must also equal the
// element's, and a record of another type or kind (the element changed
// since) ends the file as a record that cannot be read (a name other than
// the list's, a length beyond the file) does: the older file is tried.
// Files of the older versions carry those two words unchecked (they were
// not written to be compared), and the element takes each value as it
// stores any.
//
// Ownership: made by the library's MakeInstrument; it owns its list.
// Threads: the GUI thread. Errors: section errors as compile errors; a
// file that cannot be written is logged; a restore that finds no valid
// file does nothing; a value an element refuses stops the application
// through the core's run-time error.
#pragma once

#include <string>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"

namespace vi_bak {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kFileNameHigh = 259;
inline constexpr DWORD kDisplayNameHigh = 79;
// The whole array, not one index.
inline constexpr INT kWholeArray = 0x7FFFFFFF;
// Mode bits.
inline constexpr DWORD mdBackupOnly = 1u << 0;
inline constexpr DWORD mdRestoreOnly = 1u << 1;
inline constexpr DWORD mdRestoreQuestion = 1u << 2;
inline constexpr char kModeWords[] = "backup_only;restore_only;restore_question";
// The file.
inline constexpr char kIdentification[] = ".QK.BACKUP.500.";
inline constexpr char kIdentification400[] = ".QK.BACKUP.400.";
inline constexpr char kIdentification300[] = ".QK.BACKUP.300.";
inline constexpr char kIdentificationEnd = 0x1A;
inline constexpr DWORD kHeaderSize = 48;
inline constexpr DWORD kIoBuffer = 32768;
// The procedures, by id.
enum : DWORD { prBackup = 0, prRestore = 1, prSetFileName = 2, kBackupProcedures = 3 };

class CBackupItem : public vlist::CListElem {
 public:
  qk_expr::TDELongHandle Element = qk_expr::kEmptyReference;
  INT Index = kWholeArray;
  DWORD IndexConst = qk_vinst::kLiteralConst;
};

// The display name of an item at an index (kWholeArray: the element's own):
// the element's display name, and for one index of an array "[ i ]".
std::string GetItemDisplayName(const qk_expr::TDELongHandle& element, INT index);
// The same of an element itself ("" without one).
std::string GetElementDisplayName(qk_expr::CDataElement* element, INT index);
// The value type of an item's element (0, no value, without one).
DWORD GetItemType(const qk_expr::TDELongHandle& element);

class CBackup : public qk_vinst::CInstrument {
 public:
  CBackup();
  ~CBackup() override;

  DWORD Mode = 0;
  char FileName[kFileNameHigh + 1] = {};
  DWORD FileNameConst = qk_vinst::kLiteralConst;
  vlist::CList List;

  void Done() override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;
  // Puts the values of the newest valid file back (see above); the flag
  // changes nothing.
  virtual void Restore(bool fromStart);

  // The file's path with an extension, resolved as a new file through the
  // instrument's redirection.
  std::string FilePath(const char* extension);

 private:
  void Reset();
  bool ReadList(DWORD high, char* err);
  // The list block's statements, for every describer but the inspector.
  void DescribeList(qk_desc::CPropertiesEnumerator* e);
  // Restores from one file: false when the file is not there, not a backup
  // or ends at a record that fails; answered No to the question: stop.
  bool RestoreFrom(const std::string& path, bool& stop);
  void Log(const std::string& text);
};

qk_vinst::CInstrument* MakeBackup();
// Run once: the modules the instrument builds on.
void Init_();

}  // namespace vi_bak
