// The archive data engine: CDataEngine turns the records of an archiving
// instrument into rows of archive files, one file a period, and reads them
// back; CDBF writes dBase III files (the ODBC engine comes beside it). The
// base holds what every engine shares: the archived fields (items), the
// date and time of a record, the naming of files by period and their
// history, and the failure text.
//
// Calling order of an instrument: CreateDataEngine with the descriptor's
// kind, Init, AddItem per field, CreateStructure when the application
// runs; per record SetItemValue... and PrepareRecord, then WriteRecord(false);
// WriteRecord(true) when it stops; reading: CreateFileList, PrepareForRead,
// the Read... operations, FinishRead; Done, then rtbase::StorageFree.
//
// Ownership: the caller owns the engine (allocated from the storage
// service; Done releases everything, nothing runs at StorageFree); the
// engine owns its items, its cache and its read buffers, never the
// descriptor or the instrument. Threads: the GUI thread of the running
// application; one instrument uses one engine. Errors: false with the
// reason (at most 79 characters) in LastError, fetched by GetLastError;
// the engine stays usable. A dBase file that refuses a flush keeps its
// records cached for the next flush, and its failure goes to the message
// log once while it lasts; what is still cached at the stop is lost. A
// flush writes only into a file of its own layout: a file of another one
// (fields added or changed, a file of another program) is never touched,
// its failure is "Nekompatibilní struktura databáze" and the file. A file
// another application holds keeps the records for the next flush at once;
// only the stop's flush waits for it a moment.
//
// Records lost (refused by the database, written nowhere, given up at the
// stop) are told in the message log under the instrument, never a line a
// record: the first record of a run of losses in one table or file gives
// an entry with the reasons, the end of the run an entry with the count. A
// run ends at the first record written a minute (kLossQuietMs, by the
// system's tick count) after its last loss, at a loss in another table or
// file, or at the stop: losses now and then between written records make
// one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_net/value.h"
#include "qk_odbc/descriptor.h"
#include "rtbase/file.h"
#include "utilkit/dbf.h"
#include "utilkit/list.h"

namespace FIOR {
class CRed2A;
}

namespace qk_odbc {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kLastErrorHigh = 79;
// How long a run of lost records must have been without a loss for a
// written record to end it (ms).
inline constexpr std::uint64_t kLossQuietMs = 60000;
inline constexpr DWORD kTypeTextSize = 128;

// Item kinds.
enum : INT { ikCharacter = 0, ikNumeric = 1, ikLogical = 2, ikDate = 3, ikMemo = 4 };
// The lengths items of each kind may have.
inline constexpr DWORD kCharacterMax = 254;
inline constexpr DWORD kNumericMax = 19;
inline constexpr DWORD kDateLength = 8;
inline constexpr DWORD kMemoLength = 10;

// One row of the ODBC type information, for one item kind.
struct TTypeInfo {
  char TypeName[kTypeTextSize];
  std::int32_t ColumnSize;
  char LiteralPrefix[kTypeTextSize];
  char LiteralSuffix[kTypeTextSize];
  char CreateParams[kTypeTextSize];
};

class CDataEngineItem : public vlist::CListElem {
 public:
  CDataEngineItem();
  // Disposes both values.
  void Done();
  char Name[kItemNameHigh + 1] = {};
  INT Kind = -1;
  DWORD Length = 0;
  DWORD Decimals = 0;
  qk_def::TValue ValueToWrite{};
  qk_def::TValue ValueRead{};
  // The ODBC engine's binding area: the length indicator (as wide as the
  // driver manager's), the date structure and the text buffer.
  std::intptr_t Indicator = 0;
  std::uint16_t OdbcDate[3] = {};
  char Buffer[256] = {};
};

// The characters a DOS file name must not hold (the same set twice, for
// the libraries that read either name).
extern const std::uint8_t NonDOSChars[32];
extern const std::uint8_t C0_[32];

class CDataEngine {
 public:
  CDataEngine();
  CDataEngine(const CDataEngine&) = delete;
  CDataEngine& operator=(const CDataEngine&) = delete;

  // The 43 operations in their slot order.
  virtual bool Init(CFileDescriptor* descriptor, qk_vinst::CInstrument* instrument);
  virtual void Done();
  virtual void Clear();
  virtual bool CheckItemName(DWORD nameHigh, char* name);
  virtual bool AddItem(DWORD nameHigh, const char* name, INT kind, DWORD length, DWORD decimals);
  virtual bool CreateStructure();
  virtual bool DatabaseConnect();
  virtual void DatabaseDisconnect();
  virtual bool PrepareRecord();
  virtual bool WriteRecord(bool force);
  virtual void SetDateValue(const qk_def::TValue& value);
  virtual void SetTimeValue(const qk_def::TValue& value);
  virtual void SetItemValue(DWORD nameHigh, const char* name, const qk_def::TValue& value);
  virtual bool PrepareForRead(DWORD fileHigh, const char* file);
  virtual bool ReadFirstRecord();
  virtual bool ReadPrevRecord();
  virtual bool ReadNextRecord();
  virtual bool ReadLastRecord();
  virtual bool ReadRecordNumber(DWORD number);
  virtual bool ReadRecordsCount(DWORD& count);
  virtual bool FinishRead();
  virtual void GetDateValue(qk_def::TValue& value);
  virtual void GetTimeValue(qk_def::TValue& value);
  virtual void GetItemValue(DWORD nameHigh, const char* name, qk_def::TValue& value);
  virtual void GetItemValueString(DWORD nameHigh, const char* name, DWORD outHigh, char* out);
  virtual bool GetFileCode(DWORD fileHigh, const char* file, DWORD& code);
  virtual bool GetMinFileCode(DWORD fileHigh, const char* file, DWORD& code);
  virtual void CreateFileName(DWORD year, DWORD month, DWORD day, DWORD hour, DWORD minute, DWORD outHigh,
                              char* out);
  virtual void CreateErrorFileName(DWORD outHigh, char* out);
  virtual void CreatePathMask(DWORD outHigh, char* out);
  virtual bool DeleteFileA(DWORD fileHigh, const char* file);
  virtual void DeletePermanentFile();
  virtual bool CorrectHistory(DWORD fileHigh, const char* file);
  virtual bool GetDate(DWORD& year, DWORD& month, DWORD& day, DWORD textHigh, char* text);
  virtual bool GetTime(DWORD& hour, DWORD& minute, DWORD& second, DWORD& fraction, DWORD textHigh, char* text);
  virtual void ExtractDate(DWORD fileHigh, const char* file, DWORD& day, DWORD& month, DWORD& year, DWORD textHigh,
                           char* text);
  virtual void ExtractTime(DWORD fileHigh, const char* file, DWORD& hour, DWORD& minute, DWORD textHigh, char* text);
  virtual void ShowFileBox();
  virtual void UpdateFileBox();
  virtual void RunDataView(const char* dataViewType, DWORD fileHigh, const char* file, bool deleteAfter);
  virtual void CreateFileList(vlist::CBList& list);
  virtual bool GetDataTypeInfo(DWORD nameHigh, const char* name, TTypeInfo& info);
  virtual void GetLastError(DWORD outHigh, char* out);

  // The path the instrument's path redirection gives for the name (a file
  // to read, or a new one), else the name as it stands.
  void ResolvePath(const char* name, DWORD outHigh, char* out) const;
  // The record to the debug output: the values to write, or those read.
  void ShowRecord(bool readSide);

  CFileDescriptor* Descriptor = nullptr;
  vlist::CList Items;
  qk_vinst::CInstrument* Instrument = nullptr;
  void* FileBox = nullptr;
  char CurrentFile[kPathHigh + 1] = {};
  char CurrentFileName[kPathHigh + 1] = {};
  char LastError[kLastErrorHigh + 1] = {};
  BYTE LogODBCErrors = 1;
  TTypeInfo TypeInfo[4];

 protected:
  // LastError := the texts joined, cut at 79 characters.
  void SetError(const char* a, const char* b = "", const char* c = "");
  // Appends the item (name already checked) when its kind and length are
  // allowed: a memo only with memo, decimals of a numeric item at most
  // length - 2 (checked also for 0 decimals with decimalsAlways).
  bool AppendItem(const char* name, INT kind, DWORD length, DWORD decimals, bool memo, bool decimalsAlways);
  // An archive's file list being built: the error file's name and the
  // texts (section qk_odbc of the runtime message file); the error file's
  // element waits for the end.
  struct TFileListBuild {
    std::string ErrorName, ErrorText, DataFrom;
    CFileListElem* ErrorElem = nullptr;
  };
  void BeginFileList(vlist::CBList& list, TFileListBuild& build);
  // A listed file (name, and the path its element keeps), in ascending
  // file-code order; the error file only once.
  void AddToFileList(vlist::CBList& list, TFileListBuild& build, const std::string& name, const char* path);
  void EndFileList(vlist::CBList& list, TFileListBuild& build);
  // The instrument's class name, " " and its name (the head of its log lines).
  std::string InstrumentTitle() const;
  // The first item of that name, or null. With FoldItemNames the name asked
  // for is trimmed and upper-cased first, as CheckItemName turned the names
  // of the items: a caller finds an item under the spelling it added it by.
  CDataEngineItem* FindItem(DWORD nameHigh, const char* name);
  bool FoldItemNames = false;
  // The message log entry: class name, " ", instrument name, " : " and the text.
  void LogError(const char* text);
  // An error entry of the message log: the head time-stamped, then each
  // detail on a line of its own after "  * ".
  void LogEntry(const std::string& head, const std::vector<std::string>& details);
  // The entry of lost records: its head class name, " ", instrument name,
  // " : ", "Záznam ztracen!" and the place in brackets.
  void LogLoss(const std::string& where, const std::vector<std::string>& details);
  // A record lost at where (a table or a file) for the reasons: the first
  // of a run logs the reasons (a run at another place ends the one before).
  void RecordLost(const std::string& where, const std::vector<std::string>& reasons);
  // A record written: it ends the run of lost records that has been
  // without a loss for kLossQuietMs.
  void RecordWritten();
  // Ends a run of lost records: its count to the log.
  void EndLostRun();
  // The detail "Ztraceno záznamů: " and the count.
  static std::string LostCountText(DWORD count);
  // The open run of lost records: its place, count (0: none) and the tick
  // count of its last loss.
  std::string LostWhere;
  DWORD LostCount = 0;
  std::uint64_t LastLossTicks = 0;
  // The archive's name with the descriptor's extension when it has none.
  void ApplyExtension(DWORD high, char* name);
  // The name with the extension rule, in the directory of the path mask.
  void PlaceFile(const char* name, DWORD outHigh, char* out);
  // The code of a period start (day number and minute of the day) by name type.
  bool PeriodCode(INT day, INT month, INT year, INT minuteOfDay, DWORD& code);
  // The period start of a record time by the descriptor's type and length.
  bool PeriodStart(INT& day, INT& month, INT& year, INT& minuteOfDay, INT hour, INT minute);
};

// The dBase engine.
class CDBF : public CDataEngine {
 public:
  CDBF();
  bool Init(CFileDescriptor* descriptor, qk_vinst::CInstrument* instrument) override;
  void Done() override;
  void Clear() override;
  bool CheckItemName(DWORD nameHigh, char* name) override;
  bool AddItem(DWORD nameHigh, const char* name, INT kind, DWORD length, DWORD decimals) override;
  bool CreateStructure() override;
  bool PrepareRecord() override;
  bool WriteRecord(bool force) override;
  bool PrepareForRead(DWORD fileHigh, const char* file) override;
  bool ReadFirstRecord() override;
  bool ReadPrevRecord() override;
  bool ReadNextRecord() override;
  bool ReadLastRecord() override;
  bool ReadRecordNumber(DWORD number) override;
  bool ReadRecordsCount(DWORD& count) override;
  bool FinishRead() override;
  void CreateFileList(vlist::CBList& list) override;
  // Reads the current record into the values read.
  bool ReadRecordFromFile();

  std::uint8_t Header[utilkit::kDbfHeaderSize] = {};
  DWORD FieldCount = 0;
  std::uint8_t* CacheBlock = nullptr;
  DWORD CacheSize = 0;       // bytes allocated
  DWORD CacheEntrySize = 0;  // record length + 288
  DWORD CacheCount = 0;      // records cached
  rtbase::HFILE ReadHandle = rtbase::INVALID_FILE;
  std::uint8_t ReadHeader[utilkit::kDbfHeaderSize] = {};
  DWORD ReadFieldCount = 0;
  std::uint8_t* ReadFields = nullptr;
  std::uint8_t* ReadRecord = nullptr;
  DWORD CurrentRecord = 0;
  // Why the last flush kept each run it kept: the file and the logged
  // failure ("Nelze vytvořit soubor ...", "Nelze otevřít soubor ..." or
  // "Nelze zapsat do souboru ...").
  struct THeldFailure {
    std::string Path, Failure;
    bool operator==(const THeldFailure&) const = default;
  };
  std::vector<THeldFailure> HeldFailures;

 private:
  // The records still cached at the stop are lost: an entry a file, with
  // the failures that held them and their count.
  void GiveUpCache();
  // The file path of cache entry i.
  const char* EntryPath(DWORD i) const;
  // Opens a period file to append to, or makes it when it is missing
  // (created); a file another application holds is tried again for up to
  // waitMs (0: not at all). INVALID_FILE with the platform's error otherwise.
  rtbase::HFILE OpenForAppend(FIOR::CRed2A* red, const std::string& path, DWORD waitMs, bool& created,
                              DWORD& error);
  // Whether the open file of size bytes is a table of this structure, as
  // the reader takes it: its header checked against its size, its header
  // and record lengths and every field (name, type, length, decimals) this
  // structure's. header takes its 32 header bytes, descriptors its fields.
  bool FileHasLayout(rtbase::HFILE h, DWORD size, std::uint8_t* header, std::vector<std::uint8_t>& descriptors) const;
  // The flush of the stop: a file another application holds is waited for
  // a moment before its records are given up.
  bool FinalFlush = false;
  // The header of a file without records at the start of the file.
  bool WriteNewHeader(rtbase::HFILE h);
  DWORD RecordLength() const;
  DWORD HeaderLength() const;
  // The field descriptors of the structure, in record order.
  void BuildFields(std::uint8_t* out) const;
  bool ReadRecordAt(DWORD number);
  bool NeedOpen();
};

// 1: a dBase engine, 2: an ODBC engine, else null. Allocated from the storage service.
CDataEngine* CreateDataEngine(DWORD kind);

// Run once: the modules the engine uses.
void Init_();

}  // namespace qk_odbc
