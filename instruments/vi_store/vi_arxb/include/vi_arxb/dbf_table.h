// The library's own dBase table engine (namespace vi_arxb): CDBFTable keeps
// one dBase III table wholly in memory (its 32 header bytes, its field
// descriptors and one block of fixed-length records), loads it from and
// saves it to a .DBF file, edits it record by record, finds records by a
// field's value and sorts a range of records by key fields. The header and
// field layout are utilkit/dbf.h's; the table keeps its own name rules and
// messages on top of it.
//
// A table is used so: SetFileRedirection, then Open, or Reset, AddField for
// each field and CheckStructure; then the record operations; then Save.
// Record numbers count from 1; 0 is "no record".
//
// The record block counts whole units of 65536 bytes, floor(n / 65536) + 1
// for n bytes in use (BlockUnits); its room grows by doubling and shrinks
// when a quarter of it is in use, always in whole units, so a series of
// appends moves the records only at each doubling. A table never grows past kMaxTableBytes: a record
// count a file or a caller asks for beyond it is refused before memory is
// taken.
//
// While a sort runs (StartSort until the sorter's completion command
// arrives from the event loop) every operation that reads or changes the
// records fails with "Právě probíhá řazení databáze" and changes nothing;
// the table then tells the receiver with the command id given.
//
// Save writes a file beside the target and renames it into place once
// every byte is written, so a failed save leaves the old file whole.
//
// Ownership: the table owns its fields, its block and its sorter; the
// redirection and the receiver are the caller's and must outlive it.
// Threads: the GUI thread. Errors: false with the Czech message in the
// last error (GetLastError); a failed Open leaves the table reset, every
// other failure leaves it as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"
#include "rtbase/redir.h"
#include "utilkit/dbf.h"
#include "utilkit/list.h"
#include "views/view.h"
#include "views/vsort.h"

namespace vwin {
class CWindow;
}

namespace vi_arxb {

using qk::BOOL;
using qk::DWORD;
using qk::INT;

// Field type codes.
enum : INT { ftCharacter = 0, ftNumeric = 1, ftLogical = 2, ftDate = 3, ftMemo = 4, ftNone = -1 };
inline constexpr DWORD kFieldNameHigh = 10;
inline constexpr DWORD kLastErrorHigh = 79;
inline constexpr DWORD kValueHigh = 255;
inline constexpr DWORD kFindTextHigh = 255;
inline constexpr std::size_t kBlockUnit = 65536;
// The most records a table holds, and the most bytes of records.
inline constexpr DWORD kMaxRecords = 0x7FFFFFFF;
inline constexpr std::size_t kMaxTableBytes = std::size_t{1} << 30;
// State bits.
inline constexpr DWORD stSorting = 1u << 0;

class CDBFField : public vlist::CListElem {
 public:
  char Name[kFieldNameHigh + 1] = {};
  INT Type = ftNone;
  DWORD Length = 0;
  DWORD Decimals = 0;
  DWORD Offset = 0;  // in the record; the deletion flag is at 0
};

class CDBFTable;

// One sort key: its field, type and direction.
struct TSortKey {
  char Name[kFieldNameHigh + 1] = {};
  INT Type = ftNone;
  bool Descending = false;
};

// The sort of a range of records by keys; positions are record numbers.
class CDBFSorter : public vsort::CSorter {
 public:
  explicit CDBFSorter(CDBFTable* table) : table_(table) {}
  ~CDBFSorter() override;
  // Sets the keys from the key and direction lists (see StartSort);
  // false with the table's message.
  bool SetKeys(DWORD keysHigh, const char* keys, DWORD directionsHigh, const char* directions);
  int Compare(std::int32_t a, std::int32_t b) const override;
  void Swap(std::int32_t a, std::int32_t b) override;
  DWORD KeyCount() const { return keyCount_; }
  const TSortKey& Key(DWORD i) const { return keys_[i]; }

 private:
  CDBFTable* table_;
  DWORD keyCount_ = 0;
  TSortKey* keys_ = nullptr;
  std::uint8_t* scratch_ = nullptr;
};

class CDBFTable : public view::CEventHandler {
 public:
  CDBFTable();
  ~CDBFTable() override;

  std::uint8_t Header[utilkit::kDbfHeaderSize] = {};
  DWORD CurrentRecord = 0;
  DWORD FieldCount = 0;
  vlist::CList Fields;
  std::uint8_t* Block = nullptr;
  std::size_t BlockUsed = 0;
  DWORD BlockUnits = 0;
  std::size_t BlockCapacity = 0;  // bytes of room, whole units
  char FindFieldName[kFieldNameHigh + 1] = {};
  char FindText[kFindTextHigh + 1] = {};
  bool FindIgnoreCase = false;
  bool FindSubstring = false;
  DWORD FindStart = 0;
  char LastError[kLastErrorHigh + 1] = {};
  CDBFSorter* Sorter = nullptr;
  DWORD State = 0;
  view::CEventHandler* SortReceiver = nullptr;
  DWORD SortCommand = 0;
  FIOR::CRed2A* Redirection = nullptr;

  void SetFileRedirection(FIOR::CRed2A* redirection);
  // No fields, no records, one unit, version 3.
  void Reset();
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // The name trimmed and upper-cased, the length and decimals clamped by
  // type (written back); the new field, or null with the message.
  CDBFField* AddField(DWORD nameHigh, const char* name, INT& type, DWORD& length, DWORD& decimals);
  bool CheckStructure();

  DWORD GetRecordNumber() const { return CurrentRecord; }
  DWORD GetRecordCount() const;
  DWORD RecordLength() const;
  DWORD HeaderLength() const;
  bool PrevRecord();
  bool NextRecord();
  bool GoToRecord(DWORD number);
  bool Find(DWORD fieldHigh, const char* field, DWORD textHigh, const char* text, bool ignoreCase, bool substring);
  bool FindNext();
  // keys: field names separated by commas and blanks ("NAME, DATE");
  // directions: "A" or "D" per key ("A,D"; a missing one repeats the
  // previous, the first is ascending). Quick sort for one key, heap sort
  // otherwise.
  bool StartSort(DWORD keysHigh, const char* keys, DWORD directionsHigh, const char* directions, DWORD first,
                 DWORD last, view::CEventHandler* receiver, DWORD command);
  bool IsIdle() const { return (State & stSorting) == 0; }
  bool CanClose();
  DWORD GetState() const { return State; }
  bool AppendRecord();
  bool InsertRecord();
  bool DeleteRecord();
  bool DeleteAllRecords();
  bool SetFieldValue(DWORD record, DWORD fieldHigh, const char* field, DWORD valueHigh, const char* value);
  bool SetFieldValueOf(DWORD record, const CDBFField* field, DWORD valueHigh, const char* value);
  bool GetFieldValue(DWORD record, DWORD fieldHigh, const char* field, DWORD outHigh, char* out);
  bool GetFieldValueOf(DWORD record, const CDBFField* field, DWORD outHigh, char* out);
  // The record's address, its number clamped to 1 .. the record count.
  std::uint8_t* GetRecordPtr(DWORD record);
  bool FindField(DWORD nameHigh, const char* name, CDBFField*& field);
  bool Open(DWORD nameHigh, const char* name);
  bool Save(DWORD nameHigh, const char* name);
  void SetLastError(DWORD high, const char* text);
  void GetLastError(DWORD high, char* out) const;

 private:
  bool Refuse(const char* text);
  bool Sorting();
  // Gives the block room for n bytes in use (see above); false when
  // memory cannot be had.
  bool Resize(std::size_t n);
  bool AddBlankRecord(DWORD at);
  void DisposeFields();
};

// Run once: the framework, vi_arxb_ and vi_store_.
void Init_();

// Shows the table in the system's dBase browser: saved under the
// temporary name "$@$@$@$@.DBF" (resolved through the table's
// redirection), opened by the DataView that opens that type, its caption
// and document names set to the caller's name, and run as an application
// window; the temporary file is deleted afterwards. The window (owning its
// DataView) belongs to the caller, who ends it (Done, delete); null when
// the table could not be saved or no DataView opens it.
vwin::CWindow* ShowTableInBrowser(DWORD nameHigh, const char* name, CDBFTable& table);

}  // namespace vi_arxb
