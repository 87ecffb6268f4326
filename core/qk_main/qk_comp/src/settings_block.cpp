// The `settings` block of an application source: reading it into the
// compiler's settings record, with the warnings of the main module and of
// data-driven modules, the end-of-block adjustments, and writing the
// record back as source text.
#include <string>
#include <string_view>
#include <utility>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_comp/messages.h"
#include "qk_bckp/storage.h"
#include "qk_comp/settings.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_keyw/keywords.h"
#include "qk_main/project.h"
#include "qk_main/session.h"
#include "qk_serv/users.h"
#include "qk_sys/scheduler.h"
#include "qk_tool/colors.h"
#include "qk_tool/literals.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "views/vini.h"

namespace qk_comp {

namespace {

using bounded::Put;
using namespace qk_comp_;

// Highs like this one are the last usable index of a text buffer, so arrays are declared one
// larger for the closing zero: err_ has 255 + 1 = 256 characters. Passing the array size as the
// high would let a callee write one character past the end.
constexpr DWORD kMessageHigh = 255;
// The longest text of one receiver name, access list or client access item
// written back, and of a backup's name.
constexpr DWORD kItemTextHigh = 1023;
// The framework's settings file: the section and key the block writes.
constexpr char kIniSection[] = "qk_setup";
constexpr char kIniDvReadOnly[] = "dv_read_only";
// Flags of the module's backup: the kind of storage (with creation when the
// file cannot be opened), and the method.
constexpr DWORD kBackupFlagsFile = 36;
// Neither base value uses bits 0 and 1, so the two method flags below can be ORed in without
// disturbing it: a periodic file backup opens with 36 | 1 = 37, an on-demand database backup with
// 40 | 2 = 42.
constexpr DWORD kBackupFlagsDatabase = 40;
constexpr DWORD kBackupFlagPeriodic = 1u << 0;
constexpr DWORD kBackupFlagOnDemand = 1u << 1;
// The label of the backup's messages ("backup <name>").
constexpr DWORD kBackupLabelHigh = 79;
// The bit lives in the compiler's Flags, beside the record's OperationMode. TopKey sets both
// together, and the reader's warnings and the end-of-block adjustments look at the bit, not at the
// record.
constexpr DWORD kModeDataDriven = 1u << 1;  // of the engine's mode word

// A word list of an enumerated value: the words and their values.
struct TWord {
  std::string_view Word;
  DWORD Value;
};

constexpr TWord kOperationModes[] = {{"real_time", kOperationRealTime}, {"data_driven", kOperationDataDriven}};
constexpr TWord kPriorities[] = {{"idle", kPriorityIdle}, {"normal", kPriorityNormal}, {"high", kPriorityHigh}};
constexpr TWord kResolutions[] = {{"default", kTimerResolutionDefault},
                                  {"low", kTimerResolutionLow},
                                  {"medium", kTimerResolutionMedium},
                                  {"high", kTimerResolutionHigh}};
// All three words carry the Given bit, so "default" written out in the source differs from no
// entry at all: it is given, but neither on nor off. The writer relies on this to bring the word
// back.
constexpr TWord kSendSame[] = {{"on", kSendSameGiven | kSendSameOn},
                               {"off", kSendSameGiven | kSendSameOff},
                               {"default", kSendSameGiven}};
constexpr TWord kOutputActions[] = {{"compatible", kOutputActionCompatible}, {"init_self", kOutputActionInitSelf},
                                    {"set_all", kOutputActionSetAll},        {"set_local", kOutputActionSetLocal},
                                    {"set_remote", kOutputActionSetRemote},  {"none", kOutputActionNone}};
constexpr TWord kBackupMethods[] = {
    {"no_backup", kBackupNone}, {"periodic", kBackupPeriodic}, {"on_demand", kBackupOnDemand}};
constexpr TWord kBackupStorages[] = {{"file", kBackupStorageFile}, {"database", kBackupStorageDatabase}};
constexpr TWord kScopes[] = {
    {"private", kScopePrivate}, {"shared_locally", kScopeSharedLocally}, {"shared_remotely", kScopeSharedRemotely}};
constexpr TWord kSectionScans[] = {{"default", kSectionScanDefault},
                                   {"always", kSectionScanAlways},
                                   {"on_demand", kSectionScanOnDemand},
                                   {"never", kSectionScanNever}};
constexpr TWord kAccessPolicies[] = {{"allow", kAccessPolicyAllow}, {"deny", kAccessPolicyDeny}};
constexpr TWord kPrintMethods[] = {{"screen_in_place", kPrintScreenInPlace},
                                   {"screen_on_top", kPrintScreenOnTop},
                                   {"bitmap_keep_context", kPrintBitmapKeepContext},
                                   {"bitmap_remove_context", kPrintBitmapRemoveContext}};
// Bit serves twice in the ExpressionExceptions mask: as it stands it means the exception is
// switched off, and shifted by kExceptionGivenShift it means that the source mentioned it.
struct TException {
  std::string_view Key;
  DWORD Bit;
};
constexpr TException kExceptions[] = {{"divide_by_zero", qk_expr::xeDivideByZero},
                                      {"overflow", qk_expr::xeOverflow},
                                      {"index_out_of_range", qk_expr::xeIndexOutOfRange},
                                      {"string_conversion", qk_expr::xeStringConversion},
                                      {"invalid_operation", qk_expr::xeInvalidOperation}};

// Returns the entry itself, not its value, so that a word outside the list gives nullptr and
// cannot be confused with a value of zero. The comparison is exact, including case.
template <std::size_t N>
const TWord* FindWord(const TWord (&words)[N], std::string_view w) {
  for (const TWord& x : words)
    if (x.Word == w) return &x;
  return nullptr;
}
// The reverse of FindWord for the writer. A value that no entry has gives the caller's fallback
// word, so a record with an unexpected number still yields text the reader accepts.
template <std::size_t N>
std::string_view WordOf(const TWord (&words)[N], DWORD value, std::string_view otherwise) {
  for (const TWord& x : words)
    if (x.Value == value) return x.Word;
  return otherwise;
}

// What an entry's reading came to.
enum TEntry { enOk, enError, enAbandon };

// Reads the block by recursive levels: Level takes tokens and hands each key to TopKey or to a
// sub-block's key reader, which fills the record through the typed value readers. Failing readers
// leave their text in err_ and return enError; Level then calls Recover, which reports it and
// skips ahead, so one pass can report several mistakes. enAbandon stops the whole reading.
class CSettingsReader {
 public:
  CSettingsReader(CCompiler& c, bool mainModule) : c_(c), r_(c.SettingsRecord), main_(mainModule) {}

  // The block from behind its keyword up to end_settings (read).
  bool Read() { return Level("end_settings", nullptr); }

 private:
  using TKeyReader = TEntry (CSettingsReader::*)(std::string_view key);

  CCompiler& c_;
  TSettingsRecord& r_;
  const bool main_;
  // The one message buffer of the reader. The token and value readers and Fail write into it, and
  // Recover reports what it holds, so Recover must follow the failing call before another read can
  // overwrite the text.
  char err_[kMessageHigh + 1] = "";
  std::string_view end_;             // end word of the sub-block being read
  const char* subMessage_ = nullptr; // messages_logging: its one message for every error
  DWORD subMessageHigh_ = 0;

  bool DataDriven() const { return (c_.Flags & kModeDataDriven) != 0; }

  void Warn(DWORD high, const char* text) {
    c_.AddCompileWarning(-1, qk_err::High(_Settings_block), _Settings_block, high, text);
  }
  template <std::size_t N>
  void Warn(const char (&record)[N]) { Warn(qk_err::High(record), record); }
  template <std::size_t N>
  TEntry Fail(const char (&record)[N]) {
    // Fail reports nothing itself: it stores the text and returns enError, and the report comes
    // from Recover in the level that called the key reader. Reporting here as well would give the
    // message twice.
    Put(kMessageHigh, err_, record);
    return enError;
  }

  // After an error: report it and skip to behind the next ';', or up to the
  // end word of the sub-block or end_settings.
  bool Recover() {
    // While messages_logging is being read, its fixed message replaces whatever detail the failing
    // reader left in err_.
    if (subMessage_) rtbase::StrAssign(kMessageHigh, err_, subMessageHigh_, subMessage_);
    // At the top level end_ is empty, so both end words handed on are "end_settings". The copy
    // into a string gives the zero-terminated text that c_str needs, which a string_view does not
    // promise.
    const std::string end(end_.empty() ? std::string_view("end_settings") : end_);
    return c_.RecoverId2(TokenSet(vtape::tkSemicolon), DWORD(end.size()), end.c_str(), 12, "end_settings",
                         qk_err::High(_Settings_block), _Settings_block, kMessageHigh, err_);
  }

  // Entries up to the end word; false when the text ended.
  bool Level(std::string_view endWord, TKeyReader keys) {
    // Levels nest, so the outer end word is kept and put back on leaving. Without that, an error
    // after a sub-block would make Recover look for the end word of a block already closed.
    const std::string_view outerEnd = end_;
    end_ = keys ? endWord : std::string_view();
    bool result = true;
    for (;;) {
      vtape::TToken t;
      // The token is first looked at with true and taken with false once its use is clear. This
      // lets a sub-block leave end_settings standing for the outer level.
      if (!c_.ReadToken(kMessageHigh, err_, t, true)) { result = false; break; }
      if (t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == endWord) {
        c_.ReadToken(kMessageHigh, err_, t, false);
        // A sub-block's end word needs a ';' behind it, and a missing one is reported like any
        // entry error. For end_settings itself no ';' is read here; that is left to the caller.
        if (keys && !c_.ReadSomeToken(kMessageHigh, err_, vtape::tkSemicolon) && !Recover()) result = false;
        break;
      }
      // A sub-block whose end word is missing stops at end_settings without taking it and counts
      // as read. The outer level then finds the same token and closes the whole block; otherwise
      // the rest of the source would be read as entries of the sub-block.
      if (keys && t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == "end_settings") break;
      TEntry e;
      if (t.Kind != vtape::tkIdentifier) {
        // The offending token has not been taken at this point; Recover does the skipping.
        e = Fail(qk_err_::_Expected_identifier);
      } else {
        // The key is copied because the next call fills t again, while the key reader still has to
        // compare the name.
        const std::string key(t.Text, t.Length);
        c_.ReadToken(kMessageHigh, err_, t, false);
        e = keys ? (this->*keys)(key) : TopKey(key);
      }
      // Abandoning skips Recover and makes this level return false. SubBlock turns that into
      // enAbandon for the level above, so the failure climbs to Read and ReadSettingsBlock returns
      // false.
      if (e == enAbandon) { result = false; break; }
      if (e == enError && !Recover()) { result = false; break; }
    }
    end_ = outerEnd;
    return result;
  }

  // "=" value ";" readers.
  bool Equals() { return c_.ReadSomeToken(kMessageHigh, err_, vtape::tkEqual); }
  bool Semicolon() { return c_.ReadSomeToken(kMessageHigh, err_, vtape::tkSemicolon); }
  // The value goes into a local and reaches the field after '=', value and ';' have all been read.
  // A faulty entry therefore leaves the earlier value or the default in place. Cardinal, Time and
  // Real work the same way.
  TEntry Boolean(BYTE& field) {
    DWORD ref = kLiteral;
    BYTE v = 0;
    if (!Equals() || !c_.ReadBoolean(kMessageHigh, err_, true, v, ref) || !Semicolon()) return enError;
    field = v;
    return enOk;
  }
  TEntry Cardinal(DWORD& field) {
    DWORD ref = kLiteral, v = 0;
    if (!Equals() || !c_.ReadCardinal(kMessageHigh, err_, true, v, ref) || !Semicolon()) return enError;
    field = v;
    return enOk;
  }
  TEntry Time(DWORD& field) {
    DWORD ref = kLiteral, v = 0;
    if (!Equals() || !c_.ReadTimeMS(kMessageHigh, err_, true, v, ref) || !Semicolon()) return enError;
    field = v;
    return enOk;
  }
  TEntry Real(double& field) {
    DWORD ref = kLiteral;
    double v = 0;
    if (!Equals() || !c_.ReadReal(kMessageHigh, err_, true, v, ref) || !Semicolon()) return enError;
    field = v;
    return enOk;
  }
  // The field owns its string. On failure a string already read is freed here, since nobody else
  // holds it; on success the old one is freed before being replaced, so a key given twice keeps
  // the last text and leaks nothing.
  TEntry String(vdstr::TDStringA*& field) {
    DWORD ref = kLiteral;
    vdstr::TDStringA* v = nullptr;
    if (!Equals() || !c_.ReadDString(kMessageHigh, err_, true, v, ref) || !Semicolon()) {
      if (v) {
        void* block = v;
        rtbase::StorageFree(block);
      }
      return enError;
    }
    if (field) {
      void* block = field;
      rtbase::StorageFree(block);
    }
    field = v;
    return enOk;
  }
  // For entries that are still accepted but have no effect: the value is checked for its syntax as
  // a time or a boolean and then dropped.
  TEntry Ignored(bool time) {
    DWORD unusedTime = 0;
    BYTE unusedFlag = 0;
    return time ? Time(unusedTime) : Boolean(unusedFlag);
  }
  // A word of the list. A word outside it: with unknownHigh/unknown the
  // error "Neznámý identifikátor" under that label is reported and the
  // entry goes on with its ';'; else the entry fails with expected.
  template <std::size_t N, std::size_t M>
  TEntry Word(const TWord (&words)[N], DWORD& value, const char (&expected)[M], const char* unknownLabel = nullptr) {
    if (!Equals() || !c_.ReadSomeToken(kMessageHigh, err_, vtape::tkIdentifier)) return enError;
    // The value is stored before the ';' is read, unlike in Boolean, so a known word with a
    // missing semicolon still takes effect. Callers that pass a marker value therefore test the
    // variable and not the returned TEntry.
    if (const TWord* w = FindWord(words, c_.TokenText())) {
      value = w->Value;
    } else if (unknownLabel) {
      // The error is added at once and the entry continues, so with its ';' present it ends as
      // enOk with the value unchanged. Level then does not call Recover, and the mistake is
      // reported once.
      c_.AddCompileError(-1, DWORD(std::char_traits<char>::length(unknownLabel)), unknownLabel,
                         qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
    } else {
      return Fail(expected);
    }
    return Semicolon() ? enOk : enError;
  }

  void LogWarning() {
    if (!main_) Warn(_Warn_log_window);
  }
  // Adds the module warning just for entries that were read properly; a failed one already gets
  // its error from Recover.
  TEntry Logged(TEntry e) {
    if (e == enOk) LogWarning();
    return e;
  }
  // Shared by the top level and messages_logging, which accept the same log entries except for the
  // name of the window switch: log_window outside, log_window_enabled inside. The value readers
  // used here never return enAbandon, so it can stand for "not a log key"; both callers must catch
  // it before Level sees it.
  TEntry LogKey(std::string_view key, bool inSubBlock) {
    if (key == "log_window_history") return Logged(Cardinal(r_.LogWindowHistory));
    if (key == "clear_log_on_start") return Logged(Boolean(r_.ClearLogOnStart));
    if (key == "ignore_same_message") return Logged(Boolean(r_.IgnoreSameMessage));
    if (key == "ignore_time_interval") return Logged(Time(r_.IgnoreTimeInterval));
    if (key == "log_file_size") return Logged(Cardinal(r_.LogFileSize));
    if (key == (inSubBlock ? "log_window_enabled" : "log_window")) return Logged(Boolean(r_.LogWindowEnabled));
    return enAbandon;  // not a log key
  }

  TEntry TopKey(std::string_view key) {
    const char* settings = reinterpret_cast<const char*>(_Settings_block);
    if (key == "operation_mode") {
      // The record holds the mode in a BYTE while Word fills a DWORD, hence the local. It starts
      // with the present mode, so an unknown word writes the old mode back and the Flags bit is
      // set to agree with it.
      DWORD mode = r_.OperationMode;
      const TEntry e = Word(kOperationModes, mode, qk_err_::_Unknown_identifier, settings);
      r_.OperationMode = BYTE(mode);
      // The bit changes as soon as the entry is read, and later entries are judged by it. With
      // operation_mode = data_driven ahead of hard_real_time the warning comes; in the opposite
      // order hard_real_time is judged by the mode in force before.
      if (mode == kOperationDataDriven) c_.Flags |= kModeDataDriven;
      else c_.Flags &= ~kModeDataDriven;
      return e;
    }
    if (key == "hard_real_time") {
      const TEntry e = Boolean(r_.HardRealTime);
      if (e == enOk && DataDriven()) Warn(_Warn_hard_real_time);
      return e;
    }
    if (key == "suppress_task_switch") {
      const TEntry e = Boolean(r_.SuppressTaskSwitch);
      if (e == enOk && !main_) Warn(_Warn_suppress_task_switch);
      return e;
    }
    if (key == "show_timing_info") return Boolean(r_.ShowTimingInfo);
    if (key == "process_priority") {
      const TEntry e = Word(kPriorities, r_.ProcessPriority, qk_err_::_Unknown_identifier, settings);
      if (e == enOk && !main_) Warn(_Warn_process_priority);
      return e;
    }
    if (key == "kernel_timer_resolution") {
      const TEntry e = Word(kResolutions, r_.KernelTimerResolution, qk_err_::_Unknown_identifier, settings);
      if (e == enOk && !main_) Warn(_Warn_kernel_timer_resolution);
      return e;
    }
    // The three times differ only in field and warning. The table is built on each call because it
    // holds pointers into this reader's record.
    struct {
      std::string_view Key;
      DWORD* Field;
      const char* Warning;
      DWORD WarningHigh;
    } const dataDrivenTimes[] = {
        {"time_error_limit", &r_.TimeErrorLimit, _Warn_time_error_limit, qk_err::High(_Warn_time_error_limit)},
        {"input_timeout", &r_.InputTimeout, _Warn_input_timeout, qk_err::High(_Warn_input_timeout)},
        {"output_timeout", &r_.OutputTimeout, _Warn_output_timeout, qk_err::High(_Warn_output_timeout)},
    };
    for (const auto& d : dataDrivenTimes)
      if (key == d.Key) {
        const TEntry e = Time(*d.Field);
        if (e == enOk && DataDriven()) Warn(d.WarningHigh, d.Warning);
        return e;
      }
    if (key == "paint_time_limit") return Time(r_.PaintTimeLimit);
    if (key == "instrument_time_limit") return Time(r_.InstrumentTimeLimit);
    if (key == "procedure_instruction_limit") return Cardinal(r_.ProcedureInstructionLimit);
    if (key == "independent_procedure_execution") return Boolean(r_.IndependentProcedureExecution);
    if (key == "skip_init_outputs") return Boolean(r_.SkipInitOutputs);
    if (key == "send_same_data") {
      // All ones means that no word was matched, because zero bits could be a real value. After an
      // unknown word v is unchanged and the old setting stays; otherwise just the value bits are
      // replaced and the others kept.
      DWORD v = 0xFFFFFFFF;
      const TEntry e = Word(kSendSame, v, qk_err_::_Unknown_identifier, settings);
      if (v != 0xFFFFFFFF) r_.SendSameData = (r_.SendSameData & ~kSendSameValueBits) | v;
      return e;
    }
    if (key == "dv_read_only") return Boolean(r_.DvReadOnly);
    if (key == "tidy_bitmaps") return Boolean(r_.TidyBitmaps);
    if (key == "compact_mdb_on_start") return Boolean(r_.CompactMdbOnStart);
    // Any result other than enAbandon means the key was a log key and has been dealt with. Passing
    // enAbandon on from here would end the block instead of trying the remaining keys.
    if (const TEntry e = LogKey(key, false); e != enAbandon) return e;
    if (key == "skip_init_procedures" || key == "disable_init_messages") {
      BYTE v = 0;
      const TEntry e = Boolean(v);
      // These keys say "skip" where the option bits say "do", so the sense is turned round:
      // skip_init_procedures = true clears kStartupCallProcedures, and false sets it.
      const DWORD bit = key == "skip_init_procedures" ? kStartupCallProcedures : kStartupActivateReceivers;
      // An explicit startup_options block takes precedence. Once it has been closed, these two
      // keys are still checked for syntax but change nothing; if they come first, the block may
      // overwrite their bits.
      if (e == enOk && !(r_.StartupOptions & kStartupGiven)) {
        if (v) r_.StartupOptions &= ~bit;
        else r_.StartupOptions |= bit;
      }
      return e;
    }
    if (key == "remote_sync" || key == "remote_sync_timeout") {
      // remote_sync_timeout is read as a time and remote_sync as a boolean; both values are
      // dropped and the entry earns a warning.
      const TEntry e = Ignored(key == "remote_sync_timeout");
      if (e == enOk) Warn(_Warn_remote_sync);
      return e;
    }
    if (key == "show_network_info" || key == "allow_open_connections" || key == "allow_attach" ||
        key == "attach_level") {
      // The level is read into a local and dropped, like the booleans of the other three keys. The
      // entries stay legal in a source and merely give a warning.
      DWORD level = 0;
      const TEntry e = key == "attach_level" ? Cardinal(level) : Ignored(false);
      if (e == enOk) Warn(_Warn_attach);
      return e;
    }
    if (key == "startup_options") return SubBlock("end_startup_options", &CSettingsReader::StartupKey);
    if (key == "backup") return SubBlock("end_backup", &CSettingsReader::BackupKey);
    if (key == "expression_exceptions")
      return SubBlock("end_expression_exceptions", &CSettingsReader::ExceptionKey);
    if (key == "messages_logging") {
      // Set round the sub-block so that Recover uses this one message for its errors, and cleared
      // right after it; left set, it would replace the texts of later top-level errors too.
      subMessage_ = qk_err_::_Expected_messages_logging;
      subMessageHigh_ = qk_err::High(qk_err_::_Expected_messages_logging);
      const TEntry e = SubBlock("end_messages_logging", &CSettingsReader::MessagesKey);
      subMessage_ = nullptr;
      return e;
    }
    if (key == "system_dsn") return SubBlock("end_system_dsn", &CSettingsReader::DsnKey);
    if (key == "remote_access") return SubBlock("end_remote_access", &CSettingsReader::RemoteKey);
    if (key == "settings_3D") return SubBlock("end_settings_3D", &CSettingsReader::Key3D);
    if (key == "login") return Login();
    return Fail(qk_err_::_Unknown_keyword);
  }

  TEntry SubBlock(std::string_view endWord, TKeyReader keys) {
    // Reached false means that the text ended or recovery failed, so there is nothing to finish.
    // The steps below run when the sub-block has been read to its end, even if some of its entries
    // were reported as faulty.
    if (!Level(endWord, keys)) return enAbandon;
    if (endWord == "end_startup_options") {
      // Set at the end, not at the beginning, and from here on skip_init_procedures and
      // disable_init_messages are ignored.
      r_.StartupOptions |= kStartupGiven;
    } else if (endWord == "end_backup") {
      r_.Backup.BackupGiven = 1;
      const char* label = reinterpret_cast<const char*>(_Backup_label);
      // Method and period are judged when the block closes, because its entries may come in any
      // order. A block without a method and one with method = no_backup get the same warning.
      if (r_.Backup.BackupMethod == kBackupNone)
        c_.AddCompileWarning(-1, qk_err::High(_Backup_label), label, qk_err::High(_Warn_no_backup_method),
                             _Warn_no_backup_method);
      else if (r_.Backup.BackupMethod == kBackupOnDemand && r_.Backup.BackupPeriod != kTimeNotGiven)
        c_.AddCompileWarning(-1, qk_err::High(_Backup_label), label, qk_err::High(_Warn_on_demand_period),
                             _Warn_on_demand_period);
    } else if (endWord == "end_remote_access") {
      // A module without a scope of its own takes the default scope. Doing this at the end of the
      // block makes the order of scope and default_scope irrelevant.
      if (!(r_.ModuleScope & kScopeGiven)) r_.ModuleScope = r_.DefaultScope & kScopeInheritMask;
    } else if (endWord == "end_login") {
      r_.LoginFlags |= kLoginGiven;
      // SetupLogin needs the finished LoginFlags, so it runs once the login block is closed, and
      // not for a source without such a block.
      c_.SetupLogin(main_);
    }
    return enOk;
  }

  // The login sub-block: the one login system of a project belongs to its
  // main module.
  TEntry Login() {
    if (!main_) Warn(_Warn_login);
    // In a run build an existing user manager means that a login system is already in place. The
    // error does not stop the reading: the block is still taken in, so the parser stays in step
    // with the source.
    if ((c_.Flags & kModeRunBuild) && qk_serv::GetUserManager())
      c_.AddCompileError(-1, qk_err::High(_Login_block), _Login_block, qk_err::High(qk_err_::_Single_login_possible),
                         qk_err_::_Single_login_possible);
    return SubBlock("end_login", &CSettingsReader::LoginKey);
  }

  TEntry LoginKey(std::string_view key) {
    // Two keys drive the same invisible bit with opposite sense, which SetForTrue expresses. For
    // login_window_visible = false, v is 0 and SetForTrue is false, so the two agree and the bit
    // is set; for login_window_visible = true they differ and it is cleared.
    struct {
      std::string_view Key;
      DWORD Bit;
      bool SetForTrue;
    } const flags[] = {{"login_system_enabled", kLoginEnabled, true},
                       {"login_window_visible", kLoginWindowInvisible, false},
                       {"login_window_invisible", kLoginWindowInvisible, true}};
    for (const auto& f : flags)
      if (key == f.Key) {
        BYTE v = 0;
        const TEntry e = Boolean(v);
        if (e == enOk) r_.LoginFlags = (v != 0) == f.SetForTrue ? (r_.LoginFlags | f.Bit) : (r_.LoginFlags & ~f.Bit);
        return e;
      }
    if (key == "receivers") {
      // The list is made at the first receivers entry and passed on from then on, so a list may
      // exist and be empty if the reading fails. The writer therefore tests the count as well as
      // the pointer.
      if (r_.LoginReceivers == nullptr) r_.LoginReceivers = new vlist::CList;
      return c_.ReadEquReceivers(kMessageHigh, err_, qk_err::High(qk_keyw::kwLOGIN), qk_keyw::kwLOGIN,
                                 *r_.LoginReceivers)
                 ? enOk
                 : enError;
    }
    if (key == "stop_access") {
      if (!main_) Warn(_Warn_stop_access);
      // The new list is built aside and replaces the old one after its ';' has been read. A failed
      // entry frees what was read so far and keeps the earlier list; a repeated one frees the
      // earlier list.
      TACL* acl = nullptr;
      DWORD count = 0;
      if (!Equals() || !ReadACL(kMessageHigh, err_, acl, count, c_) || !Semicolon()) {
        FreeACL(acl, count, &c_);
        return enError;
      }
      FreeACL(r_.StopAccess, r_.StopAccessCount, &c_);
      r_.StopAccess = acl;
      r_.StopAccessCount = count;
      return enOk;
    }
    return Fail(qk_err_::_Expected_login_record);
  }

  TEntry StartupKey(std::string_view key) {
    if (key == "call_procedures" || key == "activate_receivers") {
      BYTE v = 0;
      const TEntry e = Boolean(v);
      const DWORD bit = key == "call_procedures" ? kStartupCallProcedures : kStartupActivateReceivers;
      // These keys have the same sense as the bits, so true sets and false clears, the opposite of
      // the older skip keys in TopKey.
      if (e == enOk) r_.StartupOptions = v ? (r_.StartupOptions | bit) : (r_.StartupOptions & ~bit);
      return e;
    }
    if (key == "output_action") {
      DWORD v = 0xFFFFFFFF;
      const TEntry e = Word(kOutputActions, v, qk_err_::_Expected_output_action);
      // The old action bits are cleared first, so the last output_action wins and two actions are
      // never combined. The call and receiver options in the same word are meant to survive this.
      if (v != 0xFFFFFFFF) r_.StartupOptions = (r_.StartupOptions & ~kOutputActionBits) | v;
      return e;
    }
    return Fail(qk_err_::_Expected_startup_options);
  }

  TEntry BackupKey(std::string_view key) {
    // An unknown method is reported under the method's own label and the entry goes on, while an
    // unknown storage word fails with the list of expected backup data.
    if (key == "method")
      return Word(kBackupMethods, r_.Backup.BackupMethod, qk_err_::_Unknown_identifier,
                  reinterpret_cast<const char*>(_Method_label));
    if (key == "period") return Time(r_.Backup.BackupPeriod);
    if (key == "storage") return Word(kBackupStorages, r_.Backup.BackupStorage, qk_err_::_Expected_backup_data);
    if (key == "name") return String(r_.Backup.BackupName);
    return Fail(qk_err_::_Expected_backup_data);
  }

  TEntry ExceptionKey(std::string_view key) {
    for (const TException& x : kExceptions)
      if (key == x.Key) {
        BYTE v = 0;
        const TEntry e = Boolean(v);
        if (e == enOk) {
          DWORD& mask = c_.ExpressionExceptions;
          // Two marks are kept for one entry. overflow = false sets both xeOverflow and its
          // shifted copy; overflow = true clears the first and sets the second. So the writer can
          // tell an exception explicitly left on from one never mentioned.
          mask |= x.Bit << kExceptionGivenShift;
          mask = v ? (mask & ~x.Bit) : (mask | x.Bit);
        }
        return e;
      }
    return Fail(qk_err_::_Expected_expression_exceptions);
  }

  TEntry MessagesKey(std::string_view key) {
    const TEntry e = LogKey(key, true);
    // Here an unknown key is an ordinary error that Recover can skip. Letting enAbandon through
    // would make Level give up the whole settings block.
    return e == enAbandon ? enError : e;  // every error: the sub-block's one message
  }

  TEntry DsnKey(std::string_view key) {
    if (key == "name") return String(r_.DsnName);
    if (key == "user_name") return String(r_.DsnUserName);
    if (key == "password") return String(r_.DsnPassword);
    return Fail(qk_err_::_Expected_system_dsn_data);
  }

  TEntry RemoteKey(std::string_view key) {
    if (key == "default_scope" || key == "scope") {
      // The marker shows whether a word was matched. The scope is then stored with kScopeGiven, by
      // which SubBlock and the writer recognise a scope stated in the source; an unknown word
      // leaves the old one alone.
      DWORD v = 0xFFFFFFFF;
      const TEntry e = Word(kScopes, v, qk_err_::_Expected_module_scope_keyword);
      if (v != 0xFFFFFFFF) (key == "scope" ? r_.ModuleScope : r_.DefaultScope) = v | kScopeGiven;
      return e;
    }
    if (key == "section_scan") return Word(kSectionScans, r_.SectionScan, qk_err_::_Expected_section_scan_keyword);
    if (key == "recover_delay") return Time(r_.RecoverDelay);
    if (key == "polling_delay") return Time(r_.PollingDelay);
    if (key == "default_access_policy")
      return Word(kAccessPolicies, r_.DefaultAccessPolicy, qk_err_::_Expected_access_policy_keyword);
    if (key == "server_port") return Cardinal(r_.ServerPort);
    if (key == "client_access") {
      // The item comes from the storage service, as FreeList expects of list elements. Until
      // Append this function owns it, so the failure path must call Done and then delete it;
      // afterwards the record's list owns it and entries add up instead of replacing one another.
      auto* item = utilkit::StorageNew<qk_expr::CAccessListElem>();
      item->Engine = &c_;
      if (!Equals() || !qk_expr::ReadClientAccessItem(kMessageHigh, err_, item, c_) || !Semicolon()) {
        item->Done();
        qk_expr::StorageDelete(item);
        return enError;
      }
      // Taken after the closing ';' has been read, so the position lies behind the entry. Without
      // a root source there is no position and -1 stands for that.
      item->SourcePosition = c_.PRootSource ? INT(c_.PRootSource->GetReadOutPos()) : -1;
      if (r_.ClientAccess == nullptr) r_.ClientAccess = new vlist::CList;
      r_.ClientAccess->Append(item);
      return enOk;
    }
    return Fail(qk_err_::_Expected_remote_access);
  }

  TEntry Key3D(std::string_view key) {
    TSettings3D& s = r_.Settings3D;
    if (key == "z_buffer_depth") return Cardinal(s.ZBufferDepth);
    if (key == "stencil_buffer_depth") return Cardinal(s.StencilBufferDepth);
    if (key == "slices") return Cardinal(s.Slices);
    if (key == "detail_slices") return Cardinal(s.DetailSlices);
    if (key == "line_smooth") return Boolean(s.LineSmooth);
    if (key == "view_angle") return Real(s.ViewAngle);
    if (key == "eye_distance_factor") return Real(s.EyeDistanceFactor);
    if (key == "print_background_color") {
      // ReadColor fills a local, so the record keeps its colour when the entry fails, in keeping
      // with the other value readers.
      DWORD color = 0;
      if (!Equals() || !c_.ReadColor(kMessageHigh, err_, color) || !Semicolon()) return enError;
      s.PrintBackgroundColor = color;
      return enOk;
    }
    if (key == "original_print_background_color") return Boolean(s.OriginalPrintBackgroundColor);
    if (key == "print_method") return Word(kPrintMethods, s.PrintMethod, qk_err_::_Expected_print_method_keyword);
    if (key == "shadow_volume_front_cap_polygon_offset") return Real(s.ShadowVolumeFrontCapPolygonOffset);
    if (key == "planar_shadows_polygon_offset") return Real(s.PlanarShadowsPolygonOffset);
    return Fail(_Expected_3D_settings_all);
  }
};

}  // namespace

// Reads the block, then makes the record fit for use. The order matters: the adjustments need the
// complete record, data-driven mode must clear the time-outs before they are copied to the
// engine's defaults, and the backup is opened last. If the reading is abandoned, none of this
// happens. mainRecord may be null.
bool CCompiler::ReadSettingsBlock(bool mainModule, const TSettingsRecord* mainRecord) {
  CSettingsReader reader(*this, mainModule);
  if (!reader.Read()) return false;
  TSettingsRecord& r = SettingsRecord;
  // In other builds the record mostly keeps what the source says, with "not given" values intact,
  // so GenerateSettingsBlock can write the block back without turning defaults into explicit
  // entries.
  const bool run = (Flags & kModeRunBuild) != 0;
  // The framework's settings file keeps whether DataViews are read only;
  // what it holds already (a missing value reads as FALSE, the default) is
  // not written again, so a compile of the default touches no store.
  const bool readOnly = r.DvReadOnly != 0;
  if (vcore::IniBase.ReadBool(kIniSection, kIniDvReadOnly, false) != readOnly)
    vcore::IniBase.WriteBool(kIniSection, kIniDvReadOnly, readOnly);
  if (run && mainModule)
    if (qk_main::CProjectManager* manager = qk_main::GetProjectManager()) manager->SystemSettingsCompiled();
  if (run) {
    // The two delays are settled one by one. A module that gives recover_delay alone keeps it and
    // takes polling_delay from the main module's record; the main module, or a module without that
    // record, gets kDefaultRemoteDelay.
    for (DWORD TSettingsRecord::*delay : {&TSettingsRecord::RecoverDelay, &TSettingsRecord::PollingDelay})
      if (r.*delay == kTimeNotGiven)
        r.*delay = mainModule || !mainRecord ? kDefaultRemoteDelay : mainRecord->*delay;
  }
  if (Flags & kModeDataDriven) {
    if (PScheduler) PScheduler->StateFlags |= qk_vinst::sfDataDriven;
    if (run) {
      // Zero makes the loop below pass over both time-outs, so a data-driven module in a run build
      // leaves the engine's defaults as they are, whatever its source says.
      r.InputTimeout = 0;
      r.OutputTimeout = 0;
      r.TimeErrorLimit = kTimeInfinite;
      r.HardRealTime = 0;
    }
  }
  // A time-out given in seconds is what the module's values wait for their
  // source, each direction its own; without one (0 or infinite) they wait
  // as long as the source takes.
  for (auto [given, engineDefault] : {std::pair{r.InputTimeout, &DefaultInputTimeout},
                                      std::pair{r.OutputTimeout, &DefaultOutputTimeout}})
    if (given != 0 && given != kTimeInfinite) *engineDefault = given;
  if (run) {
    // The default is replaced by a definite choice in run builds, and on_demand is what it stands
    // for.
    if (r.SectionScan == kSectionScanDefault) r.SectionScan = kSectionScanOnDemand;
    // The status is not needed here: SetupBackupStorage reports its own error, and a backup that
    // cannot be opened does not make the settings block count as unread.
    SetupBackupStorage(false);
  }
  return true;
}

// Drops the present backup and opens the one the record describes. With reopen the storage is
// opened in repair mode and the warnings about the period are left out. Returns 0 when no backup
// is wanted, else the status of creating or opening it.
DWORD CCompiler::SetupBackupStorage(bool reopen) {
  // The old storage is detached from the compiler before it is ended, so the compiler does not
  // keep a pointer to a storage that is gone.
  if (auto* storage = static_cast<qk_bckp::CBackupStorage*>(PBackupStorage)) {
    qk_bckp::AttachStorage(*this, nullptr);
    qk_bckp::DoneStorage(storage);
  }
  // Reset before anything can fail or return early. With method none, or after an error, the
  // compiler is then left without a backup instead of with the index and handle of the storage
  // just ended.
  BackupIndex = -1;
  CurrentBackupHandle = qk_bckp::kNoBackup;
  BackupPeriod = qk_expr::kUndefinedTime;
  const TBackupRecord& b = SettingsRecord.Backup;
  if (b.BackupMethod == kBackupNone) return 0;
  std::string name;
  if (b.BackupName) {
    char text[kItemTextHigh + 1] = "";
    utilkit::DStrToArray(kItemTextHigh, text, b.BackupName);
    name = text;
  } else {
    // Without a name in the settings the backup goes by the module's own id.
    name = GetModuleId2().Text;
  }
  qk_bckp::CBackupStorage* storage = nullptr;
  // The status of the creation is kept, and OpenBackup replaces it if there is a storage to open.
  // Without one the later steps report why the creation failed.
  DWORD status = qk_bckp::CreateStorage(b.BackupStorage, storage);
  DWORD handle = qk_bckp::kNoBackup;
  if (storage) {
    qk_bckp::AttachStorage(*this, storage);
    DWORD flags = b.BackupStorage == kBackupStorageDatabase ? kBackupFlagsDatabase : kBackupFlagsFile;
    if (b.BackupMethod == kBackupPeriodic) flags |= kBackupFlagPeriodic;
    if (b.BackupMethod == kBackupOnDemand) flags |= kBackupFlagOnDemand;
    status = storage->OpenBackup(qk_bckp::kApplicationBackupId, reopen ? qk_bckp::bomRepair : qk_bckp::bomRead, flags,
                                 b.BackupPeriod, name.c_str(), handle);
  }
  char label[kBackupLabelHigh + 1] = "";
  // The storage's own name for the backup is preferred in messages. It can be asked for only with
  // a valid handle; otherwise the label stays empty and the error path fills it.
  if (storage && handle != qk_bckp::kNoBackup) storage->GetBackupName(handle, kBackupLabelHigh, label);
  if (!qk_err::IsError(status)) {
    BackupIndex = INT(handle);
    CurrentBackupHandle = handle;
    // Sections made from now on store their retained values every period;
    // on demand they store them only when the application asks.
    BackupPeriod = b.BackupMethod == kBackupPeriodic ? b.BackupPeriod : qk_expr::kUndefinedTime;
    // A periodic backup without a usable period is opened all the same and merely warned about. A
    // reopening does not repeat the warning that the first opening gave.
    if (!reopen && b.BackupMethod == kBackupPeriodic) {
      if (b.BackupPeriod == kTimeNotGiven)
        AddCompileWarning(-1, kBackupLabelHigh, label, qk_err::High(_Warn_backup_period_undefined),
                          _Warn_backup_period_undefined);
      else if (b.BackupPeriod == kTimeInfinite)
        AddCompileWarning(-1, kBackupLabelHigh, label, qk_err::High(_Warn_backup_period_infinite),
                          _Warn_backup_period_infinite);
    }
    // The mark of a failed read is cleared only after a successful opening; on an error it stays
    // as it was.
    Flags &= ~qk_expr::efBackupReadFailed;
    return status;
  }
  char message[kMessageHigh + 1] = "";
  qk_err::GetErrorMessage(status, kMessageHigh, message);
  // A backup that never opened is named as the settings name it, "backup"
  // when they name nothing.
  if (label[0] == '\0') rtbase::StrAssign(kBackupLabelHigh, label, DWORD(name.size()), name.c_str());
  // Reached with an empty label when neither the storage nor the settings nor the module id gave a
  // name.
  if (label[0] == '\0') rtbase::StrAssign(kBackupLabelHigh, label, qk_err::High(_Backup_label), _Backup_label);
  AddCompileError(-1, kBackupLabelHigh, label, kMessageHigh, message);
  return status;
}

// Sets up the login state from LoginFlags, for the main module alone. Called by SubBlock at the
// end of the login block.
void CCompiler::SetupLogin(bool mainModule) {
  if (!mainModule) return;
  // With the login system off there is nobody to log in, so work goes on at administrator level
  // under the name "none". This comes before the test of the build kind and so applies to every
  // build of the main module.
  if (!(SettingsRecord.LoginFlags & kLoginEnabled)) {
    qk_main::LoginLevel = qk_main::kAdministratorLevel;
    rtbase::StrAssign(qk_main::kLoginNameHigh, qk_main::LoginName, 4, "none");
    return;
  }
  // The user manager is made in run builds and once: an existing one is kept, which goes with the
  // error that Login reports for a second login system.
  if (!(Flags & kModeRunBuild) || qk_serv::GetUserManager()) return;
  qk_serv::CUserManager* manager = qk_serv::MakeUserManager();
  if (manager == nullptr) return;
  manager->Init(this);
  manager->ShowMinimized();
  // Invisibility is applied after the manager has been initialised and shown minimized, so it has
  // the last word on the window.
  if (SettingsRecord.LoginFlags & kLoginWindowInvisible) manager->SetInvisible(true);
}

// --- Writing -----------------------------------------------------------------------------

namespace {

// Formats entries and passes them line by line to the compiler's AddLine. Failures are gathered in
// ok instead of being returned, so values can be nested directly in Entry calls and the result is
// checked once at the end.
class CSettingsWriter {
 public:
  explicit CSettingsWriter(CCompiler& c) : c_(c) {}
  bool ok = true;

  void Line(std::string_view indent, std::string_view text) {
    std::string line(indent);
    line += text;
    c_.AddLine(DWORD(line.size()), line.c_str());
  }
  // Depth 1 is an entry of the block itself with two spaces, any other depth a sub-block entry
  // with four: Entry(2, "slices", "12") gives "    slices = 12;".
  void Entry(int depth, std::string_view key, std::string_view value) {
    std::string text(key);
    text += " = ";
    text += value;
    text += ';';
    Line(depth == 1 ? "  " : "    ", text);
  }
  static std::string Bool(BYTE b) { return b ? "true" : "false"; }
  std::string Real(double x, int digits) {
    char buf[64] = "";
    bool good = false;
    rtbase::LngRealToStr(digits, false, x, sizeof buf - 1, buf, good);
    // ok is only ever cleared, so a later good number cannot hide an earlier failure. The entry is
    // still written with whatever the buffer holds.
    if (!good) ok = false;
    return buf;
  }
  // The record counts milliseconds and the source text seconds: 1500 is written from 1500 / 1000.0
  // = 1.5. Infinite has to be tested first, since it is a marker and not a length of time.
  std::string Time(DWORD ms) { return ms == kTimeInfinite ? "infinite" : Real(ms / 1000.0, 15); }
  static std::string Text(const vdstr::TDStringA* s) {
    char buf[1024] = "";
    qk_tool::DStringToStringLiteral(sizeof buf - 1, buf, s);
    return buf;
  }

 private:
  CCompiler& c_;
};

}  // namespace

// Writes the record so that the reader can take it in again. Most entries appear only when they
// differ from the defaults, while operation_mode and startup_options are written without that
// test. The record is changed slightly on the way: the startup options become given, and an empty
// backup loses its mark.
bool CCompiler::GenerateSettingsBlock(DWORD high, char* errorText) {
  TSettingsRecord& r = SettingsRecord;
  const TSettingsRecord& d = defSettingsRecord;
  CSettingsWriter w(*this);
  r.StartupOptions |= kStartupGiven;
  w.Line("", "settings");
  w.Entry(1, "operation_mode", r.OperationMode == kOperationDataDriven ? "data_driven" : "real_time");
  auto boolIf = [&](int depth, const char* key, BYTE v, BYTE def) {
    if (v != def) w.Entry(depth, key, CSettingsWriter::Bool(v));
  };
  auto timeIf = [&](int depth, const char* key, DWORD v, DWORD def) {
    if (v != def) w.Entry(depth, key, w.Time(v));
  };
  boolIf(1, "suppress_task_switch", r.SuppressTaskSwitch, d.SuppressTaskSwitch);
  boolIf(1, "hard_real_time", r.HardRealTime, d.HardRealTime);
  boolIf(1, "show_timing_info", r.ShowTimingInfo, d.ShowTimingInfo);
  if (r.ProcessPriority != d.ProcessPriority)
    w.Entry(1, "process_priority", WordOf(kPriorities, r.ProcessPriority, "normal"));
  if (r.KernelTimerResolution != d.KernelTimerResolution)
    w.Entry(1, "kernel_timer_resolution", WordOf(kResolutions, r.KernelTimerResolution, "default"));
  timeIf(1, "time_error_limit", r.TimeErrorLimit, d.TimeErrorLimit);
  timeIf(1, "paint_time_limit", r.PaintTimeLimit, d.PaintTimeLimit);
  timeIf(1, "instrument_time_limit", r.InstrumentTimeLimit, d.InstrumentTimeLimit);
  timeIf(1, "input_timeout", r.InputTimeout, d.InputTimeout);
  timeIf(1, "output_timeout", r.OutputTimeout, d.OutputTimeout);
  boolIf(1, "skip_init_outputs", r.SkipInitOutputs, d.SkipInitOutputs);
  // Written only when the source gave it. On is tested before off, and the given bit without
  // either of them comes out as "default", matching the value lists of the reader.
  if ((r.SendSameData & kSendSameGiven) && !(r.SendSameData & kSendSameDefault))
    w.Entry(1, "send_same_data", (r.SendSameData & kSendSameOn)    ? "on"
                                 : (r.SendSameData & kSendSameOff) ? "off"
                                                                   : "default");
  w.Line("  ", "startup_options");
  w.Entry(2, "call_procedures", CSettingsWriter::Bool(r.StartupOptions & kStartupCallProcedures));
  w.Entry(2, "activate_receivers", CSettingsWriter::Bool((r.StartupOptions & kStartupActivateReceivers) != 0));
  {
    // The names stand in the order of their bits, from bit 2 to bit 8, with the unused bit 3 left
    // empty. Bit 6, for example, gives names[4], "set_all". The lowest named bit wins, and
    // set_local is written when none is set. Changing an output action's bit means changing this
    // table too.
    std::string_view action = "set_local";
    const std::string_view names[] = {"compatible", "", "init_self", "none", "set_all", "set_local", "set_remote"};
    for (DWORD bit = 2; bit <= 8; ++bit)
      if ((r.StartupOptions & (1u << bit)) && !names[bit - 2].empty()) {
        action = names[bit - 2];
        break;
      }
    w.Entry(2, "output_action", action);
  }
  w.Line("  ", "end_startup_options;");
  const TBackupRecord& b = r.Backup;
  if (b.BackupGiven) {
    // A backup block that says nothing beyond the defaults is not written, and its mark is removed
    // so the record agrees with the text.
    if (b.BackupMethod == kBackupNone && b.BackupPeriod == kTimeNotGiven && b.BackupStorage == kBackupStorageFile &&
        !b.BackupName) {
      r.Backup.BackupGiven = 0;
    } else {
      w.Line("  ", "backup");
      if (b.BackupMethod != kBackupNone) w.Entry(2, "method", WordOf(kBackupMethods, b.BackupMethod, "no_backup"));
      if (b.BackupPeriod != kTimeNotGiven) w.Entry(2, "period", w.Time(b.BackupPeriod));
      if (b.BackupStorage == kBackupStorageDatabase) w.Entry(2, "storage", "database");
      if (b.BackupName) w.Entry(2, "name", CSettingsWriter::Text(b.BackupName));
      w.Line("  ", "end_backup;");
    }
  }
  if (ExpressionExceptions & kExceptionGivenBits) {
    w.Line("  ", "expression_exceptions");
    // Only exceptions that the source mentioned are written. The stored bit means "off", so it is
    // negated: after overflow = false both marks are set and the text is "false" again.
    for (const TException& x : kExceptions)
      if (ExpressionExceptions & (x.Bit << kExceptionGivenShift))
        w.Entry(2, x.Key, CSettingsWriter::Bool(!(ExpressionExceptions & x.Bit)));
    w.Line("  ", "end_expression_exceptions;");
  }
  if (r.ProcedureInstructionLimit != d.ProcedureInstructionLimit)
    w.Entry(1, "procedure_instruction_limit", std::to_string(r.ProcedureInstructionLimit));
  boolIf(1, "independent_procedure_execution", r.IndependentProcedureExecution, d.IndependentProcedureExecution);
  // The sub-block is opened if at least one of its fields differs, so no empty messages_logging
  // appears. Log entries that the source gave at the top level are also written here, under the
  // sub-block's names.
  if (r.LogWindowEnabled != d.LogWindowEnabled || r.LogWindowHistory != d.LogWindowHistory ||
      r.ClearLogOnStart != d.ClearLogOnStart || r.IgnoreSameMessage != d.IgnoreSameMessage ||
      r.IgnoreTimeInterval != d.IgnoreTimeInterval || r.LogFileSize != d.LogFileSize) {
    w.Line("  ", "messages_logging");
    boolIf(2, "log_window_enabled", r.LogWindowEnabled, d.LogWindowEnabled);
    if (r.LogWindowHistory != d.LogWindowHistory)
      w.Entry(2, "log_window_history", std::to_string(r.LogWindowHistory));
    boolIf(2, "clear_log_on_start", r.ClearLogOnStart, d.ClearLogOnStart);
    boolIf(2, "ignore_same_message", r.IgnoreSameMessage, d.IgnoreSameMessage);
    timeIf(2, "ignore_time_interval", r.IgnoreTimeInterval, d.IgnoreTimeInterval);
    if (r.LogFileSize != d.LogFileSize) w.Entry(2, "log_file_size", std::to_string(r.LogFileSize));
    w.Line("  ", "end_messages_logging;");
  }
  if (r.DsnName || r.DsnUserName || r.DsnPassword) {
    w.Line("  ", "system_dsn");
    if (r.DsnName) w.Entry(2, "name", CSettingsWriter::Text(r.DsnName));
    if (r.DsnUserName) w.Entry(2, "user_name", CSettingsWriter::Text(r.DsnUserName));
    if (r.DsnPassword) w.Entry(2, "password", CSettingsWriter::Text(r.DsnPassword));
    w.Line("  ", "end_system_dsn;");
  }
  boolIf(1, "compact_mdb_on_start", r.CompactMdbOnStart, d.CompactMdbOnStart);
  // The condition has one part for each kind of entry below, so the sub-block is never written
  // empty. A new entry in it needs its test added here as well, or it will be lost when it is the
  // only one.
  if ((r.DefaultScope & kScopeGiven) || (r.ModuleScope & kScopeGiven) || r.SectionScan != 0 ||
      r.RecoverDelay != kTimeNotGiven || r.PollingDelay != kTimeNotGiven || r.DefaultAccessPolicy != 0 ||
      (r.ClientAccess && r.ClientAccess->count) || r.ServerPort != 0) {
    // The remote scope is compared with its whole mask, so a value holding just part of those bits
    // counts as shared locally. Without the local bit the scope is private, whatever else is set.
    auto scope = [](DWORD s) -> std::string_view {
      if (!(s & kScopeSharedLocally)) return "private";
      return (s & kScopeSharedRemotely) == kScopeSharedRemotely ? "shared_remotely" : "shared_locally";
    };
    w.Line("  ", "remote_access");
    if (r.DefaultScope & kScopeGiven) w.Entry(2, "default_scope", scope(r.DefaultScope));
    if (r.ModuleScope & kScopeGiven) w.Entry(2, "scope", scope(r.ModuleScope));
    if (r.SectionScan != 0) w.Entry(2, "section_scan", WordOf(kSectionScans, r.SectionScan, "default"));
    if (r.RecoverDelay != kTimeNotGiven) w.Entry(2, "recover_delay", w.Time(r.RecoverDelay));
    if (r.PollingDelay != kTimeNotGiven) w.Entry(2, "polling_delay", w.Time(r.PollingDelay));
    if (r.DefaultAccessPolicy != 0)
      w.Entry(2, "default_access_policy", WordOf(kAccessPolicies, r.DefaultAccessPolicy, "deny"));
    // The items come out in list order, one entry apiece, and the reader appends them in that
    // order again. A record without a list skips the loop.
    for (vlist::CListElem* e = r.ClientAccess ? r.ClientAccess->first : nullptr; e; e = e->next) {
      char item[kItemTextHigh + 1] = "";
      qk_expr::CreateClientAccessString(static_cast<qk_expr::CAccessListElem*>(e), true, kItemTextHigh, item, *this);
      w.Entry(2, "client_access", item);
    }
    if (r.ServerPort != 0) w.Entry(2, "server_port", std::to_string(r.ServerPort));
    w.Line("  ", "end_remote_access;");
  }
  const TSettings3D& s = r.Settings3D;
  const TSettings3D& ds = defSettings3D;
  // SameSettings3D must cover the fields written below: a field missing from it would not open the
  // sub-block when it alone had changed.
  if (!SameSettings3D(s, ds)) {
    w.Line("  ", "settings_3D");
    auto card = [&](const char* key, DWORD v, DWORD def) {
      if (v != def) w.Entry(2, key, std::to_string(v));
    };
    auto real = [&](const char* key, double v, double def) {
      if (v != def) w.Entry(2, key, w.Real(v, 8));
    };
    card("z_buffer_depth", s.ZBufferDepth, ds.ZBufferDepth);
    card("stencil_buffer_depth", s.StencilBufferDepth, ds.StencilBufferDepth);
    card("slices", s.Slices, ds.Slices);
    card("detail_slices", s.DetailSlices, ds.DetailSlices);
    boolIf(2, "line_smooth", s.LineSmooth, ds.LineSmooth);
    real("view_angle", s.ViewAngle, ds.ViewAngle);
    real("eye_distance_factor", s.EyeDistanceFactor, ds.EyeDistanceFactor);
    // The colour is written as text from CreateColorString, to be read back by ReadColor, and not
    // as a plain number.
    if (s.PrintBackgroundColor != ds.PrintBackgroundColor) {
      char color[64] = "";
      qk_tool::CreateColorString(s.PrintBackgroundColor, false, sizeof color - 1, color);
      w.Entry(2, "print_background_color", color);
    }
    boolIf(2, "original_print_background_color", s.OriginalPrintBackgroundColor, ds.OriginalPrintBackgroundColor);
    if (s.PrintMethod != ds.PrintMethod)
      w.Entry(2, "print_method", WordOf(kPrintMethods, s.PrintMethod, "bitmap_remove_context"));
    real("shadow_volume_front_cap_polygon_offset", s.ShadowVolumeFrontCapPolygonOffset,
         ds.ShadowVolumeFrontCapPolygonOffset);
    real("planar_shadows_polygon_offset", s.PlanarShadowsPolygonOffset, ds.PlanarShadowsPolygonOffset);
    w.Line("  ", "end_settings_3D;");
  }
  boolIf(1, "dv_read_only", r.DvReadOnly, d.DvReadOnly);
  boolIf(1, "tidy_bitmaps", r.TidyBitmaps, d.TidyBitmaps);
  // Depends on the block having been given, not on differences from the defaults, so a login block
  // that merely restates them is kept.
  if (r.LoginFlags & kLoginGiven) {
    w.Line("  ", "login");
    w.Entry(2, "login_system_enabled", CSettingsWriter::Bool((r.LoginFlags & kLoginEnabled) != 0));
    // The record stores invisibility, so the bit is negated here. A source that used
    // login_window_invisible = true comes back as login_window_visible = false.
    w.Entry(2, "login_window_visible", CSettingsWriter::Bool(!(r.LoginFlags & kLoginWindowInvisible)));
    if (r.LoginReceivers && r.LoginReceivers->count) {
      // All receivers go into one entry, separated by commas: two names a and b give "a, b". The
      // separator is added before a name when the text is not empty, so none trails at the end.
      std::string names;
      for (vlist::CListElem* e = r.LoginReceivers->first; e; e = e->next) {
        char name[kItemTextHigh + 1] = "";
        Administrator.GetReceiverName(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver, kItemTextHigh, name);
        if (!names.empty()) names += ", ";
        names += name;
      }
      w.Entry(2, "receivers", names);
    }
    if (r.StopAccess) {
      char acl[kItemTextHigh + 1] = "";
      RebuildACL(r.StopAccess, r.StopAccessCount, kItemTextHigh, acl, *this);
      w.Entry(2, "stop_access", acl);
    }
    w.Line("  ", "end_login;");
  }
  w.Line("", "end_settings;");
  AddEOL();
  // The error text is touched only on failure. The lines have already been added by then, so a
  // caller that gets false must not take the text for a complete block.
  if (!w.ok) Put(high, errorText, qk_err_::_Expected_real);
  return w.ok;
}

}  // namespace qk_comp
