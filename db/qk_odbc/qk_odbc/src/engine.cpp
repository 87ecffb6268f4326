// The archive engine's base: items, values, failure texts, the record
// trace and the factory.
#include "qk_odbc/engine.h"

#include <cstring>
#include <new>
#include <string>

#include "dbgcon/dbgcon.h"
#include "qk_ardt/ardt.h"
#include "qk_bmp/icons.h"
#include "qk_desc/module.h"
#include "qk_file/file_ops.h"
#include "qk_main/core.h"
#include "qk_odbc/common.h"
#include "qk_odbc/odbc_engine.h"
#include "qk_odbc_/icons.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/module.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/module.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vwin_module.h"
#include "w32/clock.h"
#include "qk_serv/run_messages.h"
#include "text_util.h"
#include "qk_comp/redirection.h"

namespace qk_odbc {

using namespace detail;
using qk_err::High;

const std::uint8_t NonDOSChars[32] = {0x00, 0x00, 0x00, 0x00, 0x05, 0xDC, 0x00, 0xFC,
                                      0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00};
const std::uint8_t C0_[32] = {0x00, 0x00, 0x00, 0x00, 0x05, 0xDC, 0x00, 0xFC,
                              0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00};

namespace {

constexpr DWORD kMessageHigh = 511;

void Zero(TTypeInfo& t) { std::memset(&t, 0, sizeof t); }

void Put(char (&dst)[kTypeTextSize], const char* text) {
  std::strncpy(dst, text, kTypeTextSize - 1);
  dst[kTypeTextSize - 1] = 0;
}

void Fill(TTypeInfo& t, const char* name, std::int32_t size, const char* prefix, const char* suffix) {
  Zero(t);
  Put(t.TypeName, name);
  t.ColumnSize = size;
  Put(t.LiteralPrefix, prefix);
  Put(t.LiteralSuffix, suffix);
}

}  // namespace

CDataEngineItem::CDataEngineItem() {
  qk_def::InitValue(&ValueToWrite);
  qk_def::InitValue(&ValueRead);
}

void CDataEngineItem::Done() {
  qk_def::DoneValue(&ValueToWrite);
  qk_def::DoneValue(&ValueRead);
}

CDataEngine::CDataEngine() {
  Fill(TypeInfo[ikCharacter], "VARCHAR", 254, "'", "'");
  Fill(TypeInfo[ikNumeric], "DOUBLE", 0, "", "");
  Fill(TypeInfo[ikLogical], "BIT", 1, "", "");
  Fill(TypeInfo[ikDate], "DATE", 8, "{d'", "'}");
  CDataEngine::Clear();
}

bool CDataEngine::Init(CFileDescriptor* descriptor, qk_vinst::CInstrument* instrument) {
  Clear();
  if (descriptor->FileType == ftAbsolute && descriptor->FileLength == flMinute) {
    SetError(qk_odbc_::_BadAbsoluteLength);
    return false;
  }
  Descriptor = descriptor;
  Instrument = instrument;
  return true;
}

namespace {

void DisposeItems(vlist::CList& items) {
  vlist::CListElem* e;
  for (bool ok = items.GetFirst(e); ok; ok = items.GetNext(e)) static_cast<CDataEngineItem*>(e)->Done();
  items.DisposeList();
}

}  // namespace

void CDataEngine::Done() {
  FinishRead();
  DisposeItems(Items);
  EndLostRun();
  // Released, not only emptied: the engine's memory is freed without its
  // destructor running.
  std::string().swap(LostWhere);
}

void CDataEngine::Clear() {
  EndLostRun();
  CurrentFile[0] = 0;
  CurrentFileName[0] = 0;
  LastError[0] = 0;
  DisposeItems(Items);
}

bool CDataEngine::CheckItemName(DWORD, char*) { return false; }
bool CDataEngine::AddItem(DWORD, const char*, INT, DWORD, DWORD) { return false; }
bool CDataEngine::CreateStructure() { return false; }
bool CDataEngine::DatabaseConnect() { return true; }
void CDataEngine::DatabaseDisconnect() {}
bool CDataEngine::PrepareRecord() { return false; }
bool CDataEngine::WriteRecord(bool) { return false; }

void CDataEngine::SetDateValue(const qk_def::TValue& value) {
  if (Descriptor) qk_def::CopyValue(&Descriptor->DateItem.ValueToWrite, value);
}

void CDataEngine::SetTimeValue(const qk_def::TValue& value) {
  if (Descriptor) qk_def::CopyValue(&Descriptor->TimeItem.ValueToWrite, value);
}

bool CDataEngine::AppendItem(const char* n, INT kind, DWORD length, DWORD decimals, bool memo, bool decimalsAlways) {
  bool lengthOk = true;
  switch (kind) {
    case ikCharacter: lengthOk = length >= 1 && length <= kCharacterMax, decimals = 0; break;
    case ikNumeric:
      lengthOk = length >= 1 && length <= kNumericMax;
      if (lengthOk && (decimals != 0 || decimalsAlways) && (length < 2 || decimals > length - 2)) {
        SetError(n, " : ", qk_odbc_::_TooManyDecimals);
        return false;
      }
      break;
    case ikLogical: lengthOk = length == 1, decimals = 0; break;
    case ikDate: lengthOk = length == kDateLength, decimals = 0; break;
    case ikMemo:
      if (memo) {
        lengthOk = length == kMemoLength, decimals = 0;
        break;
      }
      [[fallthrough]];
    default: SetError(qk_odbc_::_UnknownItemType); return false;
  }
  if (!lengthOk) {
    SetError(n, " : ", qk_odbc_::_BadItemLength);
    return false;
  }
  auto* item = utilkit::StorageNew<CDataEngineItem>();
  rtbase::StrAssign(kItemNameHigh, item->Name, kItemNameHigh, n);
  item->Kind = kind;
  item->Length = length;
  item->Decimals = decimals;
  Items.Append(item);
  return true;
}

CDataEngineItem* CDataEngine::FindItem(DWORD nameHigh, const char* name) {
  std::string folded;
  if (FoldItemNames) {
    folded.assign(name, rtbase::StrLength(nameHigh, name));
    folded.push_back(0);
    rtbase::StrTrim(DWORD(folded.size() - 1), folded.data());
    rtbase::StrUpper(DWORD(folded.size() - 1), folded.data());
    name = folded.c_str();
    nameHigh = DWORD(folded.size() - 1);
  }
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    if (rtbase::StrEqual(kItemNameHigh, item->Name, std::min<DWORD>(nameHigh, kItemNameHigh), name)) return item;
  }
  return nullptr;
}

void CDataEngine::SetItemValue(DWORD nameHigh, const char* name, const qk_def::TValue& value) {
  if (CDataEngineItem* item = FindItem(nameHigh, name)) qk_def::CopyValue(&item->ValueToWrite, value);
}

bool CDataEngine::PrepareForRead(DWORD, const char*) { return false; }
bool CDataEngine::ReadFirstRecord() { return false; }
bool CDataEngine::ReadPrevRecord() { return false; }
bool CDataEngine::ReadNextRecord() { return false; }
bool CDataEngine::ReadLastRecord() { return false; }
bool CDataEngine::ReadRecordNumber(DWORD) { return false; }

bool CDataEngine::ReadRecordsCount(DWORD& count) {
  count = 0;
  return false;
}

bool CDataEngine::FinishRead() { return false; }

void CDataEngine::GetDateValue(qk_def::TValue& value) {
  if (Descriptor) qk_def::CopyValue(&value, Descriptor->DateItem.ValueRead);
}

void CDataEngine::GetTimeValue(qk_def::TValue& value) {
  if (Descriptor) qk_def::CopyValue(&value, Descriptor->TimeItem.ValueRead);
}

void CDataEngine::GetItemValue(DWORD nameHigh, const char* name, qk_def::TValue& value) {
  if (CDataEngineItem* item = FindItem(nameHigh, name)) qk_def::CopyValue(&value, item->ValueRead);
}

void CDataEngine::GetItemValueString(DWORD nameHigh, const char* name, DWORD outHigh, char* out) {
  out[0] = 0;
  if (CDataEngineItem* item = FindItem(nameHigh, name))
    GetValueString(item->ValueRead, INT(item->Decimals), 0, "", 0, "", outHigh, out);
}

void CDataEngine::CreateFileList(vlist::CBList&) {}
bool CDataEngine::GetDataTypeInfo(DWORD, const char*, TTypeInfo&) { return false; }

void CDataEngine::GetLastError(DWORD outHigh, char* out) {
  rtbase::StrAssign(outHigh, out, kLastErrorHigh, LastError);
}

void CDataEngine::SetError(const char* a, const char* b, const char* c) {
  std::string s = std::string(a) + b + c;
  rtbase::StrAssign(kLastErrorHigh, LastError, DWORD(s.size()), s.c_str());
  LastError[std::min<std::size_t>(s.size(), kLastErrorHigh)] = 0;
}

void CDataEngine::ResolvePath(const char* name, DWORD outHigh, char* out) const {
  qk_comp::CQKRed* red = Instrument != nullptr ? Instrument->PRed : nullptr;
  const DWORD n = Len(name);
  if (red == nullptr || n == 0 || !red->Resolve(n - 1, name, outHigh, out) || out[0] == 0) Store(name, outHigh, out);
}

std::string CDataEngine::InstrumentTitle() const {
  char className[qk_serv::kClassNameHigh + 1] = {};
  if (qk_main::PInstrumentManager != nullptr) {
    vgr::TIcon small = nullptr, icon = nullptr;
    DWORD flags = 0;
    char description[qk_serv::kDescriptionHigh + 1] = {};
    qk_main::PInstrumentManager->GetClassInfoA(qk_serv::kClassNameHigh, className, small, icon, flags,
                                               qk_serv::kDescriptionHigh, description, DWORD(Instrument->ClassHandle));
  }
  return std::string(className) + " " +
         std::string(Instrument->Name.Text, rtbase::StrLength(sizeof Instrument->Name.Text - 1, Instrument->Name.Text));
}

void CDataEngine::LogError(const char* text) {
  if (Instrument == nullptr) return;
  const std::string s = InstrumentTitle() + " : " + text;
  Instrument->AddLogMessage(qk_vinst::lkError, true, DWORD(s.size()), s.c_str());
}

void CDataEngine::LogEntry(const std::string& head, const std::vector<std::string>& details) {
  if (Instrument == nullptr) return;
  Instrument->AddLogMessage(qk_vinst::lkError, true, DWORD(head.size()), head.c_str());
  for (const std::string& d : details) {
    const std::string line = "  * " + d;
    Instrument->AddLogMessage(qk_vinst::lkError, false, DWORD(line.size()), line.c_str());
  }
}

void CDataEngine::LogLoss(const std::string& where, const std::vector<std::string>& details) {
  if (Instrument == nullptr) return;
  LogEntry(InstrumentTitle() + " : " + qk_odbc_::_RecordLost + " (" + where + ")", details);
}

std::string CDataEngine::LostCountText(DWORD count) { return qk_odbc_::_RecordsLost + std::to_string(count); }

void CDataEngine::RecordLost(const std::string& where, const std::vector<std::string>& reasons) {
  if (LostCount > 0 && where != LostWhere) EndLostRun();
  LastLossTicks = w32::GetTickCount64();
  if (LostCount++ == 0) {
    LostWhere = where;
    LogLoss(where, reasons);
  }
}

void CDataEngine::RecordWritten() {
  if (LostCount > 0 && w32::GetTickCount64() - LastLossTicks >= kLossQuietMs) EndLostRun();
}

void CDataEngine::EndLostRun() {
  if (LostCount == 0) return;
  LogLoss(LostWhere, {LostCountText(LostCount)});
  LostCount = 0;
  LostWhere.clear();
}

void CDataEngine::BeginFileList(vlist::CBList& list, TFileListBuild& build) {
  list.DisposeList();
  char error[kPathHigh + 1] = {};
  CreateErrorFileName(kPathHigh, error);
  build.ErrorName = Upper(NameOf(error));
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  texts.Scanner.SetSection(High(qk_odbc_::_MessageSection), qk_odbc_::_MessageSection);
  build.ErrorText = texts.GetKeyPMsg(High(qk_odbc_::_ErrorFileKey), qk_odbc_::_ErrorFileKey,
                                     High(qk_odbc_::_ErrorFileText), qk_odbc_::_ErrorFileText);
  build.DataFrom = texts.GetKeyPMsg(High(qk_odbc_::_DataFromKey), qk_odbc_::_DataFromKey,
                                    High(qk_odbc_::_DataFromText), qk_odbc_::_DataFromText);
  build.ErrorElem = nullptr;
}

void CDataEngine::AddToFileList(vlist::CBList& list, TFileListBuild& build, const std::string& name, const char* path) {
  if (name.empty()) return;
  const bool isError = Upper(name) == build.ErrorName;
  if (isError && build.ErrorElem != nullptr) return;
  auto* elem = utilkit::StorageNew<CFileListElem>();
  Store(path, kPathHigh, elem->Path);
  std::string text;
  if (isError) {
    text = build.ErrorText;
  } else if (Descriptor->FileType == ftPermanent) {
    text = name;
  } else {
    DWORD d, m, y, h, mi;
    char dt[64] = {}, tt[64] = {};
    ExtractDate(DWORD(name.size() - 1), name.c_str(), d, m, y, sizeof dt - 1, dt);
    ExtractTime(DWORD(name.size() - 1), name.c_str(), h, mi, sizeof tt - 1, tt);
    text = build.DataFrom + " " + dt + " " + tt;
  }
  Store(text, kPathHigh, elem->Text);
  if (isError) {
    build.ErrorElem = elem;
    return;
  }
  DWORD code = 0;
  GetFileCode(DWORD(name.size() - 1), name.c_str(), code);
  vlist::CBListElem* e;
  for (bool more = list.GetFirst(e); more; more = list.GetNext(e)) {
    DWORD other = 0;
    const std::string otherName = NameOf(static_cast<CFileListElem*>(e)->Path);
    GetFileCode(DWORD(otherName.size() - 1), otherName.c_str(), other);
    if (other > code) {
      list.Insert(elem);
      return;
    }
  }
  list.Append(elem);
}

void CDataEngine::EndFileList(vlist::CBList& list, TFileListBuild& build) {
  if (build.ErrorElem != nullptr) list.Append(build.ErrorElem);
  build.ErrorElem = nullptr;
}

void CDataEngine::ShowRecord(bool readSide) {
  if (Descriptor == nullptr) return;
  auto text = [](const qk_def::TValue& v) {
    char buf[256] = {};
    if (v.Type != qk_def::vtString || !qk_def::GetValueString(v, sizeof buf - 1, buf)) return std::string("NIL");
    return std::string(buf);
  };
  auto line = [](const char* label, const std::string& value) {
    dbgcon::WriteStr(label);
    dbgcon::WriteDelim();
    dbgcon::WriteStr(value.c_str());
    dbgcon::WriteLn();
  };
  const TDateTimeItem& date = Descriptor->DateItem;
  const TDateTimeItem& time = Descriptor->TimeItem;
  if (!date.Disable) line("Date", text(readSide ? date.ValueRead : date.ValueToWrite));
  if (!time.Disable) line("Time", text(readSide ? time.ValueRead : time.ValueToWrite));
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    const qk_def::TValue& v = readSide ? item->ValueRead : item->ValueToWrite;
    switch (item->Kind) {
      case ikNumeric: {
        char buf[64] = {};
        bool ok2 = true;
        rtbase::LngRealToStr(15, false, v.Type == qk_def::vtLongReal ? v.LongReal : 0.0, sizeof buf - 1, buf, ok2);
        line(item->Name, buf);
        break;
      }
      case ikLogical: line(item->Name, v.Type == qk_def::vtBoolean && v.Boolean ? "TRUE" : "FALSE"); break;
      case ikCharacter:
      case ikDate: line(item->Name, text(v)); break;
      default: break;
    }
  }
  dbgcon::WriteLn();
}

CDataEngine* CreateDataEngine(DWORD kind) {
  void* p = nullptr;
  if (kind == kEngineDBF) {
    rtbase::StorageAllocate(p, sizeof(CDBF));
    return new (p) CDBF();
  }
  if (kind == kEngineODBC) {
    rtbase::StorageAllocate(p, sizeof(CODBC));
    return new (p) CODBC();
  }
  return nullptr;
}

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  qk_odbc_::Init_();
  (void)vgr::Init_();
  vcont::Init_();
  vcore::Init_();
  (void)view::Init_();
  vdata::Init_();
  vwin::Init_();
  vtool::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  dbgcon::Init_();
  qk_ardt::Init_();
  qk_bmp::Init_();
  qk_file::Init_();
  qk_main::Init_();
  vdlg::Init_();
  qk_tool::Init_();
  vstock::Init_();
}

}  // namespace qk_odbc
