// The backup instrument (vi_bak/backup.h): its section, the backup file it
// writes and the restore from it.
#include "vi_bak/backup.h"

#include "vi_bak/backup_file.h"
#include "vi_bak/backup_list_pane.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_comp/redirection.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_file/file_ops.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/session.h"
#include "qk_odbc_/icons.h"
#include "qk_odbc_/texts.h"
#include "qk_proc/module.h"
#include "qk_sdi/module.h"
#include "qk_sdiv/module.h"
#include "qk_serv/run_messages.h"
#include "qk_tool/module.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "qk_vinst/module.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_store/frame.h"
#include "vi_store_/icons.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "w32/locale.h"

using namespace qk::literals;

namespace vi_bak {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// Writes the values of the listed elements to a file and puts them back, as directed by a section
// that ReadSelf parses into Mode, FileName and List. Action turns the list into records in memory,
// moves the previous file aside and writes the new one; Restore walks the same list over the
// records of a file. Both walks expand whole arrays alike and rely on the list order, so a change
// to one needs the same change in the other. Invoke reaches both paths by procedure id, and the
// describers turn the parsed state back into section text.
int gInitRuns = 0;

constexpr DWORD kOptions = 0xE0600;
constexpr DWORD kEvents = 1;
constexpr DWORD kShareRead = 1;

// The kinds a reference's word must show, and those of external elements.
constexpr DWORD kVariableBit = 1u << 9, kChannelBit = 1u << 10, kExternalBits = 0x80800000u;
// Files larger than this are no backup of ours.
constexpr std::uint64_t kMaxFile = std::uint64_t{1} << 30;
// The list's part in the description, and its rule's flags (bit 1: a
// list is set).
constexpr DWORD kListPart = qk_vinst::kFirstClassPart + 1;
constexpr std::uint64_t kListRuleEmpty = 1, kListRuleSet = 3;
constexpr DWORD kSignatureHigh = 31, kNamesHigh = 127;
// The data event of a restored value.
constexpr DWORD kRestoredEvent = 4;

QK_RECORD(kwMODE, "mode");
QK_RECORD(kwLIST, "list");
QK_RECORD(kwEND_LIST, "end_list");
QK_RECORD(_BadMode, "Neplatný mód");
QK_RECORD(_BadType, "Nepřípustný typ");
QK_RECORD(_NotVariableOrChannel, "Očekávána proměnná nebo kanál");
QK_RECORD(_NoFileName, "Nebylo zadáno jméno souboru");
QK_RECORD(_ExternalsNotAllowed, "Externí elementy zde nejsou povoleny");
QK_RECORD(_CannotCreate, "Nelze založit soubor");
QK_RECORD(htFILE_NAME, "Jméno souboru");
QK_RECORD(htMODE, "Definice módu");
QK_RECORD(htLIST, "Seznam zálohovaných proměnných");
// One editor for each word of kModeWords, in the same order; a new mode word needs an entry here
// as well.
QK_RECORD(_ModeEditors, "checkb;checkb;checkb");
QK_RECORD(_RestoreDataFromKey, "_RestoreDataFrom");
QK_RECORD(_RestoreDataFrom, "Obnovit data ze dne");
QK_RECORD(_FromFileKey, "_FromFile");
QK_RECORD(_FromFile, "ze záložního souboru");
QK_RECORD(_MessageSection, "backup");

struct TProcedure {
  const char* Signature;
  const char* Names;
};
// The rows stand in the order of prBackup, prRestore and prSetFileName, the ids that Invoke
// switches on.
const TProcedure kProcedures[kBackupProcedures] = {{"Backup#", ""}, {"Restore#", ""}, {"SetFileName#s", "FileName"}};

// Appends the low byte first whatever the byte order of the machine: 500 (0x1F4) becomes F4 01 00
// 00.
void Put32(std::string& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b += char(std::uint8_t(v >> (8 * i)));
}

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vcont::Init_();
  qk_desc::Init_();
  vi_store_::Init_();
  qk_attr::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_file::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc_::Init_();
  qk_sdi::Init_();
  qk_sdiv::Init_();
  vstock::Init_();
}

qk_vinst::CInstrument* MakeBackup() { return new CBackup; }

// The options are added to those the base class has set, while the system events replace its
// value.
CBackup::CBackup() {
  InstrumentOptions |= kOptions;
  SystemEvents = kEvents;
}

CBackup::~CBackup() { List.DisposeList(); }

// Shared by Done and ReadSelf, so a section read a second time starts from the defaults and not
// from the items of the first reading.
void CBackup::Reset() {
  FileName[0] = 0;
  FileNameConst = qk_vinst::kLiteralConst;
  Mode = 0;
  List.DisposeList();
}

void CBackup::Done() {
  Reset();
  CInstrument::Done();
}

void CBackup::Prepare(DWORD) { StateFlags |= qk_vinst::sfPrepared; }

// The restore runs once the base class is initialised. Its outcome is not part of the result: with
// no backup file yet, as on a first start, the instrument still initialises and the error text is
// left empty.
bool CBackup::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  Restore(true);
  if (errBuf != nullptr) rtbase::StrAssign(errHigh, errBuf, 0, "");
  return true;
}

void CBackup::Log(const std::string& text) {
  const std::string line = std::string(vi_store::kwBACKUP) + " " + Name.Text + " : " + text;
  AddLogMessage(qk_vinst::lkError, true, DWORD(line.size() - 1), line.c_str());
}

// The extension is set before the path is resolved, so the current and the older file come from
// one FileName and differ only in their ending. When there is no redirection or it cannot resolve
// the name, the name is used as it stands.
std::string CBackup::FilePath(const char* extension) {
  char name[kFileNameHigh + 1] = {};
  rtbase::StrAssign(kFileNameHigh, name, kFileNameHigh, FileName);
  rtbase::PathSetExt(kFileNameHigh, name, DWORD(std::strlen(extension) - 1), extension);
  char path[kFileNameHigh + 1] = {};
  if (PRed == nullptr || !PRed->Resolve(DWORD(std::strlen(name)) - 1, name, kFileNameHigh, path))
    rtbase::StrAssign(kFileNameHigh, path, kFileNameHigh, name);
  return path;
}

// --- Writing -----------------------------------------------------------------------------------

void CBackup::Action(DWORD reasons) {
  // The base class acts even in restore_only mode; only the writing below is left out.
  CInstrument::Action(reasons);
  if (Mode & mdRestoreOnly) return;
  std::int32_t y = 0, mo = 0, d = 0, dow = 0, h = 0, mi = 0, s = 0, ms = 0;
  vcore::GetDate(y, mo, d, dow);
  vcore::GetTime(h, mi, s, ms);
  const std::string target = FilePath("cbk"), older = FilePath("cb$");
  const std::size_t cut = target.find_last_of("/\\");
  // A separator at position 0 leaves no directory name to create, and the size - 1 below would
  // wrap around on an empty one. For "D:\bak\x.cbk" the directory is "D:\bak".
  if (cut != std::string::npos && cut > 0) {
    const std::string dir = target.substr(0, cut);
    DWORD error = 0;
    char message[qk_expr::kMessageHigh + 1] = {};
    if (!qk_file::MakeDirectories(DWORD(dir.size() - 1), dir.c_str(), error, qk_expr::kMessageHigh, message)) {
      Log(message);
      return;
    }
  }
  // The order matters: the older file is deleted to free its name, the current one takes that
  // name, and only then is a new file created. On the first backup neither file exists, so the
  // results of these two calls are not examined. If the creation then fails, the previous values
  // are still under "cb$", where Restore looks second.
  rtbase::FileDelete(DWORD(older.size() - 1), older.c_str());
  rtbase::FileRename(DWORD(target.size() - 1), target.c_str(), DWORD(older.size() - 1), older.c_str());
  rtbase::HFILE file = rtbase::FileCreate(DWORD(target.size() - 1), target.c_str(), kShareRead);
  if (file == rtbase::INVALID_FILE) {
    Log(std::string(_CannotCreate) + " " + target);
    return;
  }
  // 15 characters and the end byte make 16, and eight words of 4 bytes make 32, together the 48 of
  // kHeaderSize.
  std::string out(kIdentification);
  out += kIdentificationEnd;
  // The fourth word is a constant 0 in place of the day of the week, so the hour is word 4, where
  // RestoreFrom reads it.
  for (const std::int32_t w : {y, mo, d, 0, h, mi, s, ms}) Put32(out, DWORD(w));
  const auto record = [&](const qk_expr::TDELongHandle& ref, INT index) {
    qk_expr::CDataElement* e = qk_expr::GetDEElem(ref);
    // An item whose element is gone leaves no record at all, not an empty one.
    if (e == nullptr) return;
    const std::string name = GetItemDisplayName(ref, index);
    TValue v{};
    // A single element carries kWholeArray as its index and is read at index 0; the name above
    // still gets the original index, so no brackets are added to it.
    GetDataElementIndex(ref, index == kWholeArray ? 0 : index, &v);
    Put32(out, DWORD(name.size()));
    out += name;
    Put32(out, e->Type);
    Put32(out, qk_expr::GetDEKind(ref));
    // A driver buffer is stored under the string type, so the type word matches the length and
    // characters that follow.
    const DWORD t = v.Type == qk_def::vtDrvBuffer ? qk_def::vtString : v.Type;
    Put32(out, t);
    // Size 0 stands for a string or for a type the file does not hold; the latter gets its type
    // word and no value bytes.
    if (const DWORD n = BackupValueSize(t)) {
      out.append(reinterpret_cast<const char*>(v.Bytes), n);
    } else if (t == qk_def::vtString) {
      // A null string is written as length 0, the same as an empty one.
      const DWORD length = v.String != nullptr ? v.String->length : 0;
      Put32(out, length);
      if (length > 0) out.append(v.String->Chars(), length);
    }
    qk_def::DoneValue(&v);
  };
  vlist::CListElem* e;
  for (bool more = List.GetFirst(e); more; more = List.GetNext(e)) {
    auto* item = static_cast<CBackupItem*>(e);
    qk_expr::CDataElement* element = qk_expr::GetDEElem(item->Element);
    // A whole array becomes one record per index, both bounds included: a range of 0 to 9 gives
    // ten records, each with its own index in the name.
    if (element != nullptr && element->IsArray() && item->Index == kWholeArray) {
      INT low = 0, high = 0;
      element->GetArrayRange(low, high);
      for (INT i = low; i <= high; ++i) record(item->Element, i);
    } else {
      record(item->Element, item->Index);
    }
  }
  // Written through a buffer of kIoBuffer bytes.
  bool ok = true;
  // 70000 bytes go out as 32768, 32768 and 4464. The header is already in the text, so n is at
  // least 1 and n - 1 cannot wrap around. The first failed write ends the loop, and the file is
  // closed before the failure is logged.
  for (std::size_t at = 0; at < out.size() && ok; at += kIoBuffer) {
    const DWORD n = DWORD(std::min<std::size_t>(kIoBuffer, out.size() - at));
    ok = rtbase::FileWrite(file, n - 1, out.data() + at, n) != 0;
  }
  rtbase::FileClose(file);
  if (!ok) Log(std::string(_CannotCreate) + " " + target);
}

// --- Restoring ---------------------------------------------------------------------------------

void CBackup::Restore(bool) {
  if (Mode & mdBackupOnly) return;
  bool stop = false;
  // The older file is tried only when the first one failed by itself; a No to the question sets
  // stop and ends the whole restore.
  if (RestoreFrom(FilePath("cbk"), stop) || stop) return;
  RestoreFrom(FilePath("cb$"), stop);
}

// Values are stored as their records are read, not after the whole file has been checked. A file
// that breaks at its fifth record has already put four values back; Restore then goes through the
// older file from the start of the list.
bool CBackup::RestoreFrom(const std::string& path, bool& stop) {
  rtbase::HFILE file = rtbase::FileOpenRead(DWORD(path.size() - 1), path.c_str(), kShareRead);
  if (file == rtbase::INVALID_FILE) return false;
  const DWORD size = rtbase::FileSize(file);
  std::string bytes;
  // A size that cannot be read, a file over the limit or a short read leaves the bytes empty; the
  // header check then fails and the file counts as no backup.
  if (size != rtbase::kFileSizeFailed && size <= kMaxFile) {
    bytes.resize(size);
    if (size > 0 && rtbase::FileRead(file, size - 1, bytes.data(), size) != size) bytes.clear();
  }
  rtbase::FileClose(file);
  // The reader keeps a reference to bytes, which therefore must stay alive and unchanged until the
  // last record is read.
  CBackupFileReader r(bytes);
  DWORD version = 0, words[kHeaderWords] = {};
  if (!r.ReadHeader(version, words)) return false;
  if (Mode & mdRestoreQuestion) {
    w32::SYSTEMTIME when{};
    // Word 3 is passed over: it is the constant 0 that Action writes between the day and the hour.
    when.wYear = qk::WORD(words[0]), when.wMonth = qk::WORD(words[1]), when.wDay = qk::WORD(words[2]);
    when.wHour = qk::WORD(words[4]), when.wMinute = qk::WORD(words[5]), when.wSecond = qk::WORD(words[6]);
    when.wMilliseconds = qk::WORD(words[7]);
    char date[64] = {}, time[64] = {};
    w32::GetDateFormatA(w32::LOCALE_USER_DEFAULT, 0, &when, nullptr, date, sizeof date);
    w32::GetTimeFormatA(w32::LOCALE_USER_DEFAULT, 0, &when, nullptr, time, sizeof time);
    qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
    texts.Scanner.SetSection(qk_err::High(_MessageSection), _MessageSection);
    const std::string line1 = std::string(texts.GetKeyPMsg(TextHigh(_RestoreDataFromKey), _RestoreDataFromKey,
                                                           TextHigh(_RestoreDataFrom), _RestoreDataFrom)) +
                              " " + date + " " + time;
    std::string upper = path;
    // The cast is needed because path characters above 127 can be negative as char, and toupper is
    // undefined for such values.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    texts.Scanner.SetSection(qk_err::High(_MessageSection), _MessageSection);
    const std::string line2 =
        std::string(texts.GetKeyPMsg(TextHigh(_FromFileKey), _FromFileKey, TextHigh(_FromFile), _FromFile)) + " " +
        upper;
    const std::string title = std::string(vi_store::kwBACKUP) + " " + Name.Text;
    if (vdlg::DoMessageBox(this, title.c_str(), line1.c_str(), line2.c_str(), nullptr, vdlg::mbYesNo,
                           vdlg::miQuestion) !=
        vdlg::cmYes) {
      // The false alone would send Restore on to the older file; stop tells a refusal from a file
      // that failed.
      stop = true;
      return false;
    }
  }
  // One record: false when it cannot be read (the file ends here).
  const auto restore = [&](const qk_expr::TDELongHandle& ref, INT index) {
    qk_expr::CDataElement* e = qk_expr::GetDEElem(ref);
    TBackupRecord rec;
    if (e == nullptr || !r.ReadRecord(kDisplayNameHigh, rec)) return false;
    TValue& v = rec.Value;
    // Records are matched by position and the name only confirms the match. If the list was a, b
    // when written and is now b, a, the first comparison fails and the file ends there; no search
    // for the right record is made.
    if (rec.Name != GetItemDisplayName(ref, index)) {
      qk_def::DoneValue(&v);
      return false;
    }
    // A file of this version holds an element of its declared type and
    // kind: a record of another ends the file (the older one is tried).
    // Older files carry the two words unchecked: the element takes the
    // value as it stores any.
    if (version == kVersion500 && (rec.Declared != e->Type || rec.Kind != qk_expr::GetDEKind(ref))) {
      qk_def::DoneValue(&v);
      return false;
    }
    char message[qk_expr::kMessageHigh + 1] = {};
    bool changed = false;
    const INT at = index == kWholeArray ? 0 : index;
    const bool stored = e->StoreValueErrorStringInternal(qk_expr::kMessageHigh, message, v, at, &changed, false,
                                                         false, true);
    // The reader leaves the value to its caller, so each way out after a successful read releases
    // it, stored or not.
    qk_def::DoneValue(&v);
    if (!stored) {
      qk_expr::AppendSpaceAndName(qk_expr::kMessageHigh, message, false, true, false, e, at, 0);
      const std::string title = std::string(vi_store::kwBACKUP) + " " + Name.Text;
      qk_main::RuntimeError(nullptr, DWORD(title.size() - 1), title.c_str(), DWORD(std::strlen(message)), message);
      return false;
    }
    // Storing a value equal to the present one sends no data event.
    if (changed) e->NotifyDataEvent(kRestoredEvent, at, false, false, 0, false);
    return true;
  };
  vlist::CListElem* el;
  // Must visit items and array indexes in the same order as Action does, since each call takes the
  // next record of the file.
  for (bool more = List.GetFirst(el); more; more = List.GetNext(el)) {
    auto* item = static_cast<CBackupItem*>(el);
    qk_expr::CDataElement* element = qk_expr::GetDEElem(item->Element);
    if (element != nullptr && element->IsArray() && item->Index == kWholeArray) {
      INT low = 0, high = 0;
      element->GetArrayRange(low, high);
      for (INT i = low; i <= high; ++i)
        if (!restore(item->Element, i)) return false;
    } else if (!restore(item->Element, item->Index)) {
      return false;
    }
  }
  // Reached once each item of the list has its record. Records left over after that are not looked
  // at, and an empty list succeeds on a valid header alone.
  return true;
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CBackup::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so a name it knows wins over one in kProcedures.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedures, kBackupProcedures, nameHigh, signature, sigHigh, declared);
}

void CBackup::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (!vi_store::SetHas32(3, flags)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, kSignatureHigh, p.Signature, kNamesHigh, p.Names);
}

bool CBackup::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, 0, "");
  // Ids from this base upwards belong to the base class; for the others the low 16 bits select the
  // procedure.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  switch (methodId & 0xFFFF) {
    // Goes through Action, so the check of the mode there applies here too: a restore_only
    // instrument writes nothing and the call still returns true.
    case prBackup: Action(0); return true;
    case prRestore: {
      const DWORD kept = Mode;
      // An explicit Restore# works in backup_only mode too, so that bit is taken away for the call
      // and Mode is put back afterwards. With backup_only and restore_question set, Mode goes from
      // 5 to 4 and back to 5, and the question is still asked.
      Mode &= ~mdBackupOnly;
      Restore(true);
      Mode = kept;
      return true;
    }
    case prSetFileName: {
      if (arguments == nullptr) return false;
      const TValue& a = arguments[0];
      // An empty string or another type leaves the current name in place, and the call still
      // succeeds. The length check also keeps length - 1 from wrapping around. A new name takes
      // effect at the next backup or restore, when FilePath is built again.
      if (a.Type == qk_def::vtString && a.String != nullptr && a.String->length > 0)
        rtbase::StrAssign(kFileNameHigh, FileName, a.String->length - 1, a.String->Chars());
      return true;
    }
    default: return false;
  }
}

bool CBackup::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  // Index 0 is the current file and 1 the older one, both as names not resolved through the
  // redirection. A capacity of 0 is refused because capacity - 1 is passed on as the last index.
  if (kind != 0 || index > 1 || capacity == 0) return false;
  char name[kFileNameHigh + 1] = {};
  rtbase::StrAssign(kFileNameHigh, name, kFileNameHigh, FileName);
  rtbase::PathSetExt(kFileNameHigh, name, 2, index == 0 ? "cbk" : "cb$");
  rtbase::StrAssign(capacity - 1, reinterpret_cast<char*>(&out), kFileNameHigh, name);
  return true;
}

// --- Reading -----------------------------------------------------------------------------------

bool CBackup::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == qk_odbc_::kwFILE_NAME) return ReadEquFile(high, err, kFileNameHigh, FileName, FileNameConst);
    if (w == kwMODE) {
      Mode = 0;
      if (!ReadEquBitset(high, err, Mode, TextHigh(kModeWords), kModeWords)) return false;
      if (Mode == (mdBackupOnly | mdRestoreOnly)) return vi_frame::Refuse(high, err, TextHigh(_BadMode), _BadMode);
      return true;
    }
    if (w == kwLIST) return ReadList(high, err);
    return vi_frame::RefuseUnknownIdentifier(high, err);
  });
  if (!read) return false;
  // The file name is required only in a build for running, so a section without one can still be
  // read elsewhere.
  const bool forRun = PCompiler != nullptr && (PCompiler->Flags & qk_comp::kModeRunBuild);
  if (forRun && FileName[0] == 0) return vi_frame::Refuse(high, err, TextHigh(_NoFileName), _NoFileName);
  return true;
}

bool CBackup::ReadList(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    // The end word is accepted at once too, so an empty block is valid.
    if (w == kwEND_LIST) return ReadSemicolon(high, err);
    if (w != qk_keyw::kwVAR && w != qk_keyw::kwCHANNEL) return vi_frame::RefuseUnknownIdentifier(high, err);
    char first[vi_frame::kWordHigh + 1] = "";
    qk_expr::TDELongHandle ref = qk_expr::kEmptyReference;
    DWORD type = 0;
    if (!ReadEqu(high, err) || !ReadIdentifier(high, err, vi_frame::kWordHigh, first) ||
        !ReadDataElementName(high, err, vi_frame::kWordHigh, first, 0, ref, type))
      return false;
    const DWORD kind = qk_expr::GetDEKind(ref);
    // Tested before the variable and channel bits, so an external element gets its own message
    // whatever other bits its kind has.
    if (kind & kExternalBits) return vi_frame::Refuse(high, err, TextHigh(_ExternalsNotAllowed), _ExternalsNotAllowed);
    if (type == qk_def::vtBuffer) return vi_frame::Refuse(high, err, TextHigh(_BadType), _BadType);
    if (!(kind & (kVariableBit | kChannelBit)))
      return vi_frame::Refuse(high, err, TextHigh(_NotVariableOrChannel), _NotVariableOrChannel);
    auto* item = utilkit::StorageNew<CBackupItem>();
    item->Element = ref;
    // The item joins the list before its index is read. If a later check refuses the section, the
    // list already owns the item and disposes of it in Reset or the destructor.
    List.Append(item);
    qk_expr::CDataElement* element = qk_expr::GetDEElem(ref);
    vtape::TToken t;
    if (!ReadToken(high, err, t, false)) return false;
    // A statement without brackets keeps the item's initial kWholeArray, which stands for the
    // whole array or for a single element.
    if (t.Kind == vtape::tkSemicolon) continue;
    // After the name only a bracket may follow, and only for an array; anything else gets the same
    // message.
    if (element == nullptr || !element->IsArray() || t.Kind != vtape::tkLBracket)
      return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expected_LSquareBracket),
                              qk_err_::_Expected_LSquareBracket);
    INT index = 0;
    if (!ReadInteger(high, err, true, index, item->IndexConst)) return false;
    INT low = 0, highIndex = 0;
    element->GetArrayRange(low, highIndex);
    // Both bounds are allowed: for a range of 1 to 10, the indexes 0 and 11 are refused.
    if (index < low || index > highIndex)
      return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Invalid_indexes), qk_err_::_Invalid_indexes);
    item->Index = index;
    if (!ReadToken(high, err, t, false)) return false;
    if (t.Kind != vtape::tkRBracket)
      return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expected_RSquareBracket),
                              qk_err_::_Expected_RSquareBracket);
    if (!ReadSemicolon(high, err)) return false;
  }
}

// --- Description -------------------------------------------------------------------------------

void CBackup::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The block rule below passes kListPart as its part, and a request for that part is answered
  // here with the statements. The inspector has the pane instead.
  if (part == kListPart && !e->ForInspector()) return DescribeList(e);
  if (part != qk_vinst::kFirstClassPart) return;
  DescribeKeywordEquFile(e, TextHigh(qk_odbc_::kwFILE_NAME), qk_odbc_::kwFILE_NAME, TextHigh(htFILE_NAME), htFILE_NAME,
                         kFileNameHigh, FileName, 4, "*.cbk", FileNameConst);
  DescribeKeywordEquBitset(e, TextHigh(kwMODE), kwMODE, TextHigh(htMODE), htMODE, Mode != 0, Mode,
                           TextHigh(kModeWords), kModeWords, TextHigh(_ModeEditors), _ModeEditors);
  if (e->ForInspector()) {
    // The inspector's cell owns the pane; nobody else is given one.
    auto* pane = new CBackupListPane;
    pane->InitFor(*this);
    Rule(qk_desc::stCellPane, qk_vinst::kFirstClassPart, TextHigh(qk_keyw::kwVAR), qk_keyw::kwVAR, TextHigh(htLIST),
         htLIST, List.IsEmpty() ? kListRuleEmpty : kListRuleSet, qk_desc::eaNone, 0, "", pane, e);
  } else if (!List.IsEmpty()) {
    // An empty list writes no block at all.
    Rule(qk_desc::stBlock, kListPart, TextHigh(kwLIST), kwLIST, TextHigh(htLIST), htLIST, qk_vinst::rfDefined,
         qk_desc::eaNone, 0, "", nullptr, e);
  }
}

void CBackup::DescribeList(qk_desc::CPropertiesEnumerator* e) {
  for (vlist::CListElem* l = List.first; l != nullptr; l = l->next) {
    const auto* item = static_cast<const CBackupItem*>(l);
    const qk_expr::CDataElement* element = qk_expr::GetDEElem(item->Element);
    // An item whose element is gone is left out of the text without a message.
    if (element == nullptr) continue;
    // The statement comes without its semicolon, for instance "var = x[ 3 ]" for one index; the
    // end-of-statement flag in the rule below marks where it ends.
    const std::string statement = GetListStatement(*element, GetItemDisplayName(item->Element, item->Index));
    Rule(qk_desc::stValue, 0, DWORD(statement.size() - 1), statement.c_str(), 0, "",
         qk_vinst::rfDefined | qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "", nullptr, e);
  }
}

}  // namespace vi_bak
