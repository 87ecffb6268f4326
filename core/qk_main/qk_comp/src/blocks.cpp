// The top-level blocks of an application source: CompileBlock and the
// reader of each block (comment, directories, settings, import, driver,
// const/var/channel, data, login, application, timer/framework,
// instrument).
//
// A reader consumes its block from the block word to the closing word;
// CompileBlock then reads the ";" behind it. A reader that cannot go on
// leaves the block by throwing CBlockLeft (AbandonBlock, the error limit,
// a recovery that ran into the end of the text); CompileBlock catches it.
// Whatever a reader builds is held by an owner that unwinding releases.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "block_exit.h"
#include "comment_end.h"
#include "bounded.h"
#include "dbgcon/dbgcon.h"
#include "qk_comp/compiler.h"
#include "qk_comp/data_sections.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/messages.h"
#include "qk_comp/module_services.h"
#include "qk_bckp/storage.h"
#include "qk_core/core.h"
#include "qk_data/channel.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/factory.h"
#include "qk_expr/reference.h"
#include "qk_expr/section.h"
#include "qk_expr/server_lists.h"
#include "qk_main/project.h"
#include "qk_main/session.h"
#include "qk_serv/apps.h"
#include "qk_serv/busy.h"
#include "qk_serv/users.h"
#include "qk_sys/scheduler.h"
#include "qk_tool/sourcetext.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace qk_comp {

namespace {

using bounded::Put;
using bounded::View;
using namespace qk_comp_;

constexpr DWORD kMsgHigh = qk_vinst::kErrorTextHigh;
// The length of "end_comment" and the blank before it; the blank the
// writer puts there.
constexpr INT kCommentEndLength = 12;
constexpr char kCommentEndBlank = ' ';

constexpr char kDirectories[] = "directories";
constexpr char kEndDirectories[] = "end_directories";
constexpr char kEndImport[] = "end_import";
constexpr char kEndDriver[] = "end_driver";
constexpr char kEndData[] = "end_data";
constexpr char kEndLogin[] = "end_login";
constexpr char kEndApplication[] = "end_application";
constexpr char kEndTimer[] = "end_timer";
constexpr char kEndFramework[] = "end_framework";
constexpr char kEndInstrument[] = "end_instrument";
constexpr char kModule[] = "module";
constexpr char kLocal[] = "local";
constexpr char kAttach[] = "attach";
constexpr char kRemote[] = "remote";
constexpr char kInvisible[] = "invisible";
constexpr char kReceivers[] = "receivers";
constexpr char kRun[] = "run";
constexpr char kRunMinimized[] = "run_minimized";
constexpr char kUnnamed[] = "unnamed";

// The debug-output lines around the instrument block; the time spent is
// written in milliseconds with 15 significant digits.
constexpr char kInstrumentsStartTrace[] = "Start of compile instruments...";
constexpr char kInstrumentsStopTrace[] = "stop of compile instruments, consumed: ";
constexpr char kMillisecondsFormat[] = "%.15g";
constexpr std::size_t kNumberTextSize = 32;

// Scope bits of an imported module's flags word.
constexpr DWORD kImportScopeMask = 0x60007000;
constexpr DWORD kImportLocal = 0x1000;
constexpr DWORD kImportAttached = 0x5000;
// Flags and bits of a section of the `data` block.
constexpr DWORD kDataBlockSectionFlags = 0x40000022;
constexpr DWORD kUnnamedSectionClear = (1u << 13) | (1u << 14);
constexpr DWORD kKindPositional = 1u << 9;
constexpr DWORD kKindScheduled = 1u << 20;
// The identifier sections of the import and driver blocks.
constexpr DWORD kImportSystemSection = 3;
constexpr DWORD kDriverSystemSection = 4;
// Backup statuses of the end of the data block.
constexpr DWORD kBackupSectionKnown = 0x2120048D;
// The engine's mode bit of a data-driven module.
constexpr DWORD kDataDrivenMode = 1u << 1;

bool IsWord(const vtape::TToken& t, std::string_view word) {
  return t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == word;
}

template <std::size_t N>
std::string Text(const char (&record)[N]) {
  return std::string(record, rtbase::StrLength(qk_err::High(record), record));
}

// An identifier-tree element being built: disposed unless it was handed
// to the tree.
struct TElementOwner {
  qk_expr::CIdTreeElem* Element = nullptr;
  ~TElementOwner() {
    if (!Element) return;
    Element->Done();
    void* block = Element;
    rtbase::StorageFree(block);
  }
  void Dispose() {
    qk_expr::CIdTreeElem* e = Release();
    if (!e) return;
    e->Done();
    void* block = e;
    rtbase::StorageFree(block);
  }
  qk_expr::CIdTreeElem* Release() {
    qk_expr::CIdTreeElem* e = Element;
    Element = nullptr;
    return e;
  }
};

// Behind the data block: the backup confirms that every section was
// opened and is closed; when the values could not be read it is opened
// again and every backed-up section anew; then the storage starts backing
// up. Each step runs only when the one before succeeded; nothing of this
// is reported.
void FinishBackup(CCompiler& c) {
  auto* storage = static_cast<qk_bckp::CBackupStorage*>(c.PBackupStorage);
  DWORD handle = DWORD(c.BackupIndex);
  if (qk_err::IsError(storage->AllOpened(handle)) || qk_err::IsError(storage->CloseBackup(handle, true))) return;
  if (c.Flags & kModeReopenBackup) {
    if (qk_err::IsError(c.SetupBackupStorage(true)) || !c.HaveBackup()) return;
    storage = static_cast<qk_bckp::CBackupStorage*>(c.PBackupStorage);
    handle = DWORD(c.BackupIndex);
    qk_expr::CIdTree& tree = c.TopFrame()->Identifiers;
    for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
      auto* section = dynamic_cast<qk_expr::CDataElementSection*>(tree.RootSection.Slot(i));
      if (!section || !section->IsBackuped()) continue;
      section->BackupHandle = handle;
      DWORD record = 0;
      const DWORD status = storage->OpenSection(handle, section, true, false, record);
      if (status == kBackupSectionKnown || status == 0) continue;
      if (qk_err::IsError(status)) return;
      section->RTFlags &= ~qk_expr::rtfBackuped;
    }
    if (qk_err::IsError(storage->AllOpened(handle)) || qk_err::IsError(storage->CloseBackup(handle, true))) return;
  }
  storage->SwitchToBackupingMode(handle);
}

class CBlockReader {
 public:
  CBlockReader(CCompiler& c, qk_vinst::TErrorRecord& error) : c_(c), error_(error) {}

  void Comment();
  void Directories();
  void Settings();
  void Import();
  void Driver();
  void StandaloneSection(DWORD kind);
  void Data();
  void Login();
  void Application();
  void Instruments(bool instrumentBlock);

 private:
  CCompiler& c_;
  qk_vinst::TErrorRecord& error_;
  char msg_[kMsgHigh + 1] = {};
  vtape::TToken t_;

  bool Peek() { return c_.ReadToken(kMsgHigh, msg_, t_, true); }
  bool Next() { return c_.ReadToken(kMsgHigh, msg_, t_, false); }
  // The next token must be there: a read failure leaves the block.
  void MustPeek() {
    if (!Peek()) Leave();
  }
  void MustRead() {
    if (!Next()) Leave();
  }
  // Leaves the block with msg_, which was reported already.
  [[noreturn]] void Leave() {
    Put(kMsgHigh, error_.Message, msg_);
    error_.SourcePosition = c_.PSourceText ? INT(c_.PSourceText->GetReadOutPos()) : -1;
    throw CBlockLeft{};
  }
  void Set(std::string_view text) { rtbase::StrAssign(kMsgHigh, msg_, DWORD(text.size()), text.data()); }
  // Reports msg_ under the label and skips past the next token of the
  // kinds or up to one of the words; the end of the text leaves the block.
  void Skip(std::string_view label, std::string_view word1, std::string_view word2 = {},
            qk::ULONGLONG kinds = TokenSet(vtape::tkSemicolon)) {
    const std::string l(label), w1(word1), w2(word2);
    if (!c_.RecoverId2(kinds, DWORD(w1.size()), w1.c_str(), DWORD(w2.size()), w2.c_str(), DWORD(l.size()),
                       l.c_str(), kMsgHigh, msg_))
      Leave();
  }
  void StopPoint() {
    if (c_.CompileShouldStop())
      c_.AbandonBlock(qk_err::High(_Stopped_by_user), _Stopped_by_user, 0, "");
  }
  std::string Label(std::string_view label) const { return std::string(label); }
  void Error(std::string_view label, std::string_view text, INT position = -1) {
    c_.AddCompileError(position, DWORD(label.size()), label.data(), DWORD(text.size()), text.data());
  }
  bool IsRun() const { return (c_.Flags & kModeRunBuild) != 0; }
  bool IsMainModule() const;
  // The file name read last, located through the module's directories.
  bool Locate(char* name) {
    char path[kPathHigh + 1] = {};
    if (!c_.Redirection.GetFullPath(kPathHigh, name, kPathHigh, path)) return false;
    rtbase::StrAssign(kPathHigh, name, kPathHigh, path);
    return true;
  }
};

bool CBlockReader::IsMainModule() const {
  qk_main::CProjectManager* pm = qk_main::GetProjectManager();
  qk_comp::CCompiler* top = nullptr;
  return !pm || !pm->GetTopCompiler(top) || top == &c_;
}

// --- comment -------------------------------------------------------------------------------

void CBlockReader::Comment() {
  MustRead();
  qk_expr::CSourceTextBuffer& source = *c_.PSourceText;
  const INT start = INT(source.GetReadOutPos());
  INT end = 0;
  INT length = 0;
  const bool textForm = source.GetTypeOfSourceCode() == qk_expr::kSourceTypeText;
  if (textForm) {
    DWORD word = 0;
    if (!FindCommentEnd(source, DWORD(start), word)) {  // read to the end; the old comment stays
      source.Seek(source.GetDataSize());
      return;
    }
    end = INT(word + sizeof kEndCommentWord - 1);
    // The writer puts one blank before the closing word, and that blank is
    // not the text's; any other separator there (a final line break) is.
    length = INT(word) - start;
    char before = 0;
    if (length > 0 && source.GetSourceText(word - 1, 1, &before) && before == kCommentEndBlank) --length;
  } else {
    for (;;) {
      if (!Next() || t_.Kind == vtape::tkEnd) return;  // the old comment stays
      if (IsWord(t_, kEndCommentWord)) break;
    }
    Peek();
    end = INT(source.GetReadOutPos());
    length = end - start - kCommentEndLength;
  }
  if (c_.PComment) rtbase::StorageFree(c_.PComment);
  c_.PComment = nullptr;
  c_.CommentLength = 0;
  if (length > 0) {
    void* block = nullptr;
    rtbase::StorageAllocate(block, std::size_t(length));
    c_.PComment = static_cast<char*>(block);
    if (source.GetSourceText(DWORD(start), DWORD(length), c_.PComment)) {
      c_.CommentLength = DWORD(length);
    } else {
      rtbase::StorageFree(c_.PComment);
      c_.PComment = nullptr;
    }
  }
  // A buffer of blocks moves its position while it copies: reading goes
  // on behind the closing word.
  if (textForm) source.Seek(DWORD(end));
}

// --- directories, settings ------------------------------------------------------------------

void CBlockReader::Directories() {
  if (!c_.Redirection.ReadSelf(kMsgHigh, msg_, c_, qk_err::High(_Directories_block), _Directories_block,
                               sizeof kEndDirectories - 1, kEndDirectories))
    c_.AbandonBlock(kMsgHigh, msg_, qk_err::High(_Directories_block), _Directories_block);
}

void CBlockReader::Settings() {
  MustRead();
  const bool main = IsMainModule();
  const TSettingsRecord* mainRecord = nullptr;
  if (!main) {
    qk_comp::CCompiler* top = nullptr;
    if (qk_main::CProjectManager* pm = qk_main::GetProjectManager(); pm && pm->GetTopCompiler(top))
      mainRecord = &top->SettingsRecord;
  }
  if (!c_.ReadSettingsBlock(main, mainRecord)) {
    Put(kMsgHigh, msg_, qk_err_::_Unexpected_end_of_source);
    Leave();
  }
}

// --- import ------------------------------------------------------------------------------------

void CBlockReader::Import() {
  MustRead();
  c_.SetSystemSection(kImportSystemSection);
  const std::string label = Text(_Import_block);
  qk_expr::CIdTree& tree = c_.TopFrame()->Identifiers;
  for (;;) {
    MustPeek();
    if (IsWord(t_, kEndImport)) {
      Next();
      return;
    }
    TElementOwner owner;
    bool failed = false;
    bool ended = false;  // the entry's ";" was read with it
    if (t_.Kind != vtape::tkIdentifier) {
      Put(kMsgHigh, msg_, qk_err_::_Expected_identifier);
      failed = true;
    } else {
      Next();
      const std::string word(t_.Text, t_.Length);
      const INT position = INT(c_.PSourceText->GetReadOutPos());
      auto* module = utilkit::StorageNew<qk_data::CImportedModule>();
      owner.Element = module;
      module->PExpressionEngine = &c_;
      module->SourcePosition = position;
      if (word == kModule) {
        if (!c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkIdentifier)) {
          failed = true;
        } else {
          const std::string name = c_.TokenText();
          if (c_.CheckNewIdConflictSection(kMsgHigh, msg_, nullptr, DWORD(name.size()), name.c_str(), module) ||
              !c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkLBrace) || !module->ReadSelfPositional(kMsgHigh, msg_)) {
            failed = true;
          } else {
            module->SetId(DWORD(name.size()), name.c_str());
            if (!tree.AddElement(DWORD(name.size()), name.c_str(), owner.Release()))
              Error(label, Text(qk_err_::_Identifier_redefined));
          }
        }
        if (failed) {
          owner.Dispose();
          Skip(label, kEndImport, {}, TokenSet(vtape::tkRBrace));
          failed = false;
        }
      } else if (word == kLocal || word == kAttach || word == kRemote) {
        module->Scope = (module->Scope & ~kImportScopeMask) | (word == kLocal ? kImportLocal : kImportAttached);
        qk_expr::CServerListElem* server = nullptr;
        if (!module->ReadServerAttribute(kMsgHigh, msg_, false, true, true, module, server)) {
          failed = true;
        } else {
          ended = true;
          if (!module->Servers) module->Servers = utilkit::StorageNew<vlist::CList>();
          module->Servers->Append(server);
          char path[kPathHigh + 1] = {};
          char name[kPathHigh + 1] = {};
          if (server->ModulePath) utilkit::DStrToArray(kPathHigh, path, server->ModulePath);
          qk_tool::GetModuleName(kPathHigh, path, kPathHigh, name);
          if (name[0] == '\0') {
            Put(kMsgHigh, msg_, qk_err_::_Empty_module_path_is_not_allowed);
            failed = true;
          } else if (c_.CheckNewIdConflictSection(kMsgHigh, msg_, nullptr, kPathHigh, name, module)) {
            failed = true;
          } else {
            module->SetId(kPathHigh, name);
            if (!tree.AddElement(kPathHigh, name, owner.Release())) Error(label, Text(qk_err_::_Identifier_redefined));
          }
        }
      } else {
        owner.Dispose();
        if (!Peek()) Leave();
        if (t_.Kind != vtape::tkSemicolon) {
          Put(kMsgHigh, msg_, qk_err_::_Expected_semicolon);
          failed = true;
        }
      }
    }
    if (failed) {
      Skip(label, kEndImport);
    } else if (!ended && !c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkSemicolon)) {
      Skip(label, kEndImport);
    }
    StopPoint();
  }
}

// --- driver ------------------------------------------------------------------------------------

void CBlockReader::Driver() {
  MustRead();
  c_.SetSystemSection(kDriverSystemSection);
  IModuleServices* services = GetModuleServices();
  qk_expr::CIdTree& tree = c_.TopFrame()->Identifiers;
  for (;;) {
    MustPeek();
    if (IsWord(t_, kEndDriver)) {
      Next();
      return;
    }
    TElementOwner owner;
    auto fail = [&] { Skip({}, kEndDriver); };
    if (!c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkIdentifier)) {
      fail();
      StopPoint();
      continue;
    }
    const std::string name = c_.TokenText();
    auto* entry = utilkit::StorageNew<qk_data::CDriversTreeElem>();
    owner.Element = entry;
    entry->PExpressionEngine = &c_;
    entry->SourcePosition = INT(c_.PSourceText->GetReadOutPos());
    if (c_.CheckNewIdConflictSection(kMsgHigh, msg_, nullptr, DWORD(name.size()), name.c_str(), entry)) {
      fail();
      StopPoint();
      continue;
    }
    // Named before its driver is bound: the driver gets the entry's name.
    entry->SetId(DWORD(name.size()), name.c_str());
    MustPeek();
    if (t_.Kind != vtape::tkEqual && t_.Kind != vtape::tkColon) {
      Put(kMsgHigh, msg_, qk_err_::_Expected_equ);
      fail();
      StopPoint();
      continue;
    }
    Next();
    // Library, channel map, parameter file.
    char library[kPathHigh + 1] = {}, map[kPathHigh + 1] = {}, params[kPathHigh + 1] = {};
    DWORD constRef = kLiteral;
    bool ok = c_.ReadFileName(kMsgHigh, msg_, true, kPathHigh, library, constRef);
    // Without a driver manager (a check outside the running system) the
    // library is not looked up.
    if (ok && services) {
      DWORD version = 0;
      if (!services->GetDriverLibrary(c_, kPathHigh, library, version))
        Error(Text(_Driver_library), Text(_Bad_driver_path));
    }
    ok = ok && c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkComma) &&
         c_.ReadFileName(kMsgHigh, msg_, true, kPathHigh, map, constRef);
    const INT mapPosition = ok ? INT(c_.PSourceText->GetReadOutPos()) : -1;
    ok = ok && c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkComma) &&
         c_.ReadFileName(kMsgHigh, msg_, true, kPathHigh, params, constRef);
    if (!ok) {
      fail();
      StopPoint();
      continue;
    }
    // The entry keeps the names as written (the source written back and the
    // inspector show them).
    if (qk_data::TDriverReadData* data = entry->PReadData) {
      rtbase::StrAssign(qk_data::kDriverFileHigh, data->DriverFile, kPathHigh, library);
      rtbase::StrAssign(qk_data::kDriverFileHigh, data->MapFile, kPathHigh, map);
      rtbase::StrAssign(qk_data::kDriverFileHigh, data->ParameterFile, kPathHigh, params);
    }
    if (!Locate(params)) {
      Error(Text(_Driver_parameters), Text(_File_not_found));
    } else if (services) {
      char check[kMsgHigh + 1] = {};
      const DWORD result = services->CheckDriverParameters(c_, *entry, kPathHigh, library, kPathHigh, params,
                                                           kMsgHigh, check);
      if (result == dcNoDriver) Error(Text(_Driver_library), View(kMsgHigh, check));
      if (result == dcFailed) Error(Text(_Driver_parameters), View(kMsgHigh, check));
      if (result == dcUseChannelMap) {
        if (!Locate(map)) {
          Error(Text(_Driver_channel_map), Text(_File_not_found), mapPosition);
        } else if (!entry->LoadDMFFile(kMsgHigh, check, kPathHigh, map, true)) {
          Error(Text(_Driver_channel_map), View(kMsgHigh, check), mapPosition);
        }
      }
    }
    // The optional tail: "," [level] [","] [invisible].
    bool invisible = false;
    MustPeek();
    if (t_.Kind == vtape::tkComma) {
      Next();
      MustPeek();
      if (t_.Kind == vtape::tkNumber) {
        c_.AddCompileWarningCode(-1, qk_err::ecLevelForDriverIsObsolete);
        DWORD level = 0;
        if (!c_.ReadCardinal(kMsgHigh, msg_, false, level, constRef)) {
          fail();
          StopPoint();
          continue;
        }
        MustPeek();
        if (t_.Kind == vtape::tkComma) {
          Next();
          MustPeek();
        }
      }
      if (t_.Kind == vtape::tkIdentifier) {
        if (IsWord(t_, kInvisible)) {
          Next();
          invisible = true;
        } else {
          Error({}, Text(qk_err_::_Unknown_identifier));
        }
      }
    }
    if (entry->PReadData) entry->PReadData->Invisible = invisible ? 1 : 0;
    if (!c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkSemicolon)) {
      fail();
      StopPoint();
      continue;
    }
    bool bound = false;
    if (IsRun()) {
      if (const DWORD status = entry->CreateRunData(); qk_err::IsError(status)) {
        c_.AddCompileErrorCode(-1, status);
      } else if (services) {
        services->BindDriver(c_, *entry, kPathHigh, library, kPathHigh, params, invisible);
        bound = true;
      }
    }
    qk_core::CDataCommunicator* communicator = entry->PCommunicator;
    if (!tree.AddElement(DWORD(name.size()), name.c_str(), owner.Release())) {
      Error({}, Text(qk_err_::_Identifier_redefined));
    } else if (bound && c_.PCore && communicator) {
      c_.PCore->RegisterDataCommunicator(communicator);
      if ((c_.Flags & kDataDrivenMode) && c_.PScheduler) c_.PScheduler->RegisterSection(entry);
    }
    StopPoint();
  }
}

// --- const, var, channel ----------------------------------------------------------------------

void CBlockReader::StandaloneSection(DWORD kind) {
  MustRead();
  msg_[0] = '\0';
  if (!c_.ReadDataSection(kMsgHigh, msg_, kReadStandaloneBlock, 0, kind)) {
    if (msg_[0] == '\0') c_.AbandonBlock(qk_err::High(_Stopped_by_user), _Stopped_by_user, 0, "");
    Leave();
  }
}

// --- data ----------------------------------------------------------------------------------------

void CBlockReader::Data() {
  MustRead();
  struct TCompiledScheduler {
    CCompiler& C;
    explicit TCompiledScheduler(CCompiler& c) : C(c) { C.PCompiledInstrument = C.PScheduler; }
    ~TCompiledScheduler() { C.PCompiledInstrument = nullptr; }
  } compiled(c_);
  const std::string label = Text(_Data_block);
  qk_expr::CIdTree& tree = c_.TopFrame()->Identifiers;
  for (;;) {
    MustRead();
    if (IsWord(t_, kEndData)) break;
    if (t_.Kind != vtape::tkIdentifier) {
      Put(kMsgHigh, msg_, qk_err_::_Expected_identifier);
      Skip(label, kEndData, {}, TokenSet(vtape::tkRBrace));
      continue;
    }
    const std::string word(t_.Text, t_.Length);
    DWORD kind = 0;
    if (!qk_expr::SectionKeywordToDEKind(DWORD(word.size()), word.c_str(), true, kind)) {
      Put(kMsgHigh, msg_, qk_err_::_Expected_data_section);
      Skip(label, kEndData, {}, TokenSet(vtape::tkRBrace));
      continue;
    }
    char end[kTokenTextHigh + 1] = {};
    qk_expr::DEKindToEndKeyword(kind, kTokenTextHigh, end);
    // The head: empty section, ";", "{", or a name (then ";" or "{").
    DWORD mode = rdDataBlock;
    std::string name;
    bool bad = false;
    const DWORD before = c_.PSourceText->GetTapePosition().Offset;
    MustPeek();
    if (IsWord(t_, end)) {
      mode |= rdHeadOnly;
    } else if (t_.Kind == vtape::tkSemicolon || t_.Kind == vtape::tkLBrace) {
      Next();
      if (t_.Kind == vtape::tkLBrace) mode |= rdCommonHead;
    } else if (t_.Kind == vtape::tkIdentifier) {
      Next();
      const std::string first(t_.Text, t_.Length);
      MustPeek();
      if (t_.Kind == vtape::tkSemicolon || t_.Kind == vtape::tkLBrace) {
        Next();
        if (t_.Kind == vtape::tkLBrace) mode |= rdCommonHead;
        if (first != kUnnamed) {
          qk_expr::CIdTreeElem* known = nullptr;
          if (tree.SearchId(DWORD(first.size()), first.c_str(), known)) {
            Error(label, Text(qk_err_::_Identifier_redefined));
          } else {
            name = first;
          }
        }
      } else {
        c_.SeekTo(before);  // no name: the identifier is the first element
      }
    } else {
      Put(kMsgHigh, msg_, qk_err_::_Expected_section_name_or_semicolon_or_lcurlybracket);
      bad = true;
    }
    if (bad) {
      Skip(label, kEndData, end, TokenSet(vtape::tkRBrace));
      continue;
    }
    qk_expr::CIdSection* section =
        tree.AddSection(0, kDataBlockSectionFlags, kind, DWORD(name.size()), name.c_str());
    if (!section) {
      Put(kMsgHigh, msg_, qk_err_::_Unknown_section_kind);
      Skip(label, kEndData, end, TokenSet(vtape::tkRBrace));
      continue;
    }
    if (name.empty()) section->SectionKind &= ~kUnnamedSectionClear;
    if (kind & kKindPositional) mode |= rdPositional;
    c_.Flags &= ~kModeEndOfData;
    const bool empty = (mode & rdHeadOnly) != 0;
    if (!c_.ReadDataSection(kMsgHigh, msg_, mode, 0, kind)) {
      if (msg_[0] == '\0') c_.AbandonBlock(qk_err::High(_Stopped_by_user), _Stopped_by_user, 0, "");
      Leave();
    }
    if (IsRun() && !empty && c_.PScheduler) {
      // A scheduled section is timed; a backed-up one with elements to back
      // up is stored every backup period.
      auto* data = dynamic_cast<qk_expr::CDataElementSection*>(section);
      if ((kind & kKindScheduled) || (data && (data->RTFlags & qk_expr::rtfBackuped) && !data->BackupChain.Empty()))
        c_.PScheduler->RegisterSection(section);
    }
    // The section's end word and ";".
    MustPeek();
    if (t_.Kind == vtape::tkIdentifier) {
      DWORD other = 0;
      const std::string next(t_.Text, t_.Length);
      if (next == kEndData || qk_expr::SectionKeywordToDEKind(DWORD(next.size()), next.c_str(), true, other))
        continue;
      if (next == end || (c_.Flags & kModeEndOfData)) {
        Next();
        MustPeek();
        if (t_.Kind == vtape::tkSemicolon) {
          Next();
          continue;
        }
        if (t_.Kind == vtape::tkIdentifier) {
          const std::string id(t_.Text, t_.Length);
          if (c_.CheckAndReadOutDataSectionIdentifier(kMsgHigh, msg_, DWORD(id.size()), id.c_str(),
                                                       DWORD(label.size()), label.c_str(), kTokenTextHigh, end, 0))
            continue;
        }
        Put(kMsgHigh, msg_, qk_err_::_Expected_semicolon);
        Skip(label, kEndData, end, TokenSet(vtape::tkRBrace));
        continue;
      }
    }
    Put(kMsgHigh, msg_, _Expected_prefix);
    rtbase::StrAppend(kMsgHigh, msg_, kTokenTextHigh, end);
    Skip(label, kEndData, end, TokenSet(vtape::tkRBrace));
  }
  if (c_.HaveBackup()) FinishBackup(c_);
}

// --- login ---------------------------------------------------------------------------------------

void CBlockReader::Login() {
  MustRead();
  c_.ProtectedEndLength = 0;
  const std::string label = Text(_Login_block);
  const bool main = IsMainModule();
  if (!main) c_.AddCompileWarning(-1, qk_err::High(_Settings_block), _Settings_block, qk_err::High(_Warn_login), _Warn_login);
  if (IsRun() && qk_serv::GetUserManager()) Error(label, Text(qk_err_::_Single_login_possible));
  TSettingsRecord& r = c_.SettingsRecord;
  for (;;) {
    MustPeek();
    if (IsWord(t_, kEndLogin)) {
      Next();
      break;
    }
    if (t_.Kind != vtape::tkIdentifier) {
      Put(kMsgHigh, msg_, qk_err_::_Expected_identifier);
      Skip(label, kEndLogin);
      continue;
    }
    Next();
    if (IsWord(t_, kInvisible)) {
      r.LoginFlags |= kLoginWindowInvisible;
      if (!c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkSemicolon)) Skip(label, kEndLogin);
    } else if (IsWord(t_, kReceivers)) {
      if (!r.LoginReceivers) r.LoginReceivers = new vlist::CList;
      static constexpr char kOwner[] = "login";
      if (!c_.ReadEquReceivers(kMsgHigh, msg_, sizeof kOwner - 1, kOwner, *r.LoginReceivers) ||
          !c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkSemicolon))
        Skip(label, kEndLogin);
    } else {
      Put(kMsgHigh, msg_, qk_err_::_Unknown_keyword);
      Skip(label, kEndLogin);
    }
  }
  r.LoginFlags |= kLoginGiven | kLoginEnabled;
  c_.SetupLogin(main);
}

// --- application ---------------------------------------------------------------------------------

void CBlockReader::Application() {
  MustRead();
  const std::string label = Text(_Application_block);
  for (;;) {
    MustPeek();
    if (IsWord(t_, kEndApplication)) {
      Next();
      return;
    }
    if (t_.Kind != vtape::tkIdentifier) {
      Put(kMsgHigh, msg_, qk_err_::_Expected_identifier);
      Skip(label, kEndApplication);
      continue;
    }
    Next();
    const bool minimized = IsWord(t_, kRunMinimized);
    if (!minimized && !IsWord(t_, kRun)) Error(label, Text(qk_err_::_Unknown_keyword));
    char file[kPathHigh + 1] = {};
    char params[kMsgHigh + 1] = {};
    DWORD constRef = kLiteral;
    qk_serv::TAppRect rect;
    bool ok = c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkEqual) &&
              c_.ReadFileName(kMsgHigh, msg_, true, kPathHigh, file, constRef);
    if (ok) Locate(file);
    ok = ok && c_.ReadSomeToken(kMsgHigh, msg_, vtape::tkComma) &&
         c_.ReadXYWD(kMsgHigh, msg_, rect.X, rect.Y, rect.Width, rect.Height);
    if (ok) {
      MustPeek();
      if (t_.Kind == vtape::tkComma) {
        Next();
        ok = c_.ReadString(kMsgHigh, msg_, true, kMsgHigh, params, constRef);
        if (ok) {
          MustPeek();
          if (t_.Kind == vtape::tkSemicolon) {
            Next();
          } else {
            Put(kMsgHigh, msg_, qk_err_::_Unknown_keyword);
            ok = false;
          }
        }
      } else if (t_.Kind == vtape::tkSemicolon) {
        Next();
      } else {
        Put(kMsgHigh, msg_, qk_err_::_Unknown_keyword);
        ok = false;
      }
    }
    if (!ok) {
      Skip(label, kEndApplication);
      continue;
    }
    if (c_.PAppManager) {
      char failure[kMsgHigh + 1] = {};
      if (!c_.PAppManager->MakeApplication(kPathHigh, file, kMsgHigh, params, rect, minimized, IsRun(), kMsgHigh,
                                           failure))
        Error(label, View(kMsgHigh, failure));
    }
  }
}

// --- timer, framework, instrument ------------------------------------------------------------

// Writes the instrument block's debug-output lines around its reading:
// the start line when made, the time spent when left, even by a throw.
class CInstrumentBlockTrace {
 public:
  CInstrumentBlockTrace() : start_(rtbase::ReadCounter()) {
    dbgcon::WriteStr(kInstrumentsStartTrace);
    dbgcon::WriteLn();
  }
  ~CInstrumentBlockTrace() {
    char ms[kNumberTextSize];
    std::snprintf(ms, sizeof ms, kMillisecondsFormat, rtbase::CounterToMsReal(rtbase::ReadCounter() - start_));
    dbgcon::WriteStr(kInstrumentsStopTrace);
    dbgcon::WriteStr(ms);
    dbgcon::WriteLn();
  }
  CInstrumentBlockTrace(const CInstrumentBlockTrace&) = delete;
  CInstrumentBlockTrace& operator=(const CInstrumentBlockTrace&) = delete;

 private:
  qk::LONGLONG start_;
};

void CBlockReader::Instruments(bool instrumentBlock) {
  std::optional<CInstrumentBlockTrace> trace;
  if (instrumentBlock) trace.emplace();
  MustRead();
  const DWORD flags = instrumentBlock ? kInstrumentBlockReading : kTimerBlockReading;
  const std::string_view end1 = instrumentBlock ? kEndInstrument : kEndTimer;
  const std::string_view end2 = instrumentBlock ? std::string_view{} : kEndFramework;
  for (;;) {
    MustPeek();
    if (IsWord(t_, end1) || (!end2.empty() && IsWord(t_, end2))) {
      Next();
      return;
    }
    if (t_.Kind != vtape::tkIdentifier) {
      if (instrumentBlock) Put(kMsgHigh, msg_, qk_err_::_Expected_instrument_class);
      else Put(kMsgHigh, msg_, qk_err_::_Expected_identifier);
      Skip({}, end1, end2);
      continue;
    }
    qk_vinst::TErrorRecord record;
    qk_vinst::CInstrument* instrument = nullptr;
    if (!c_.ReadInstrument(record, flags, c_.Administrator.Items(), instrument)) {
      rtbase::StrAssign(kMsgHigh, msg_, kMsgHigh, record.Message);
      Skip(View(kMsgHigh, record.Name), end1, end2);
    }
    StopPoint();
  }
}

}  // namespace

// --- CompileBlock --------------------------------------------------------------------------------

void CCompiler::AbandonBlock(DWORD messageHigh, const char* message, DWORD nameHigh, const char* name) {
  if (PBlockError) {
    rtbase::StrAssign(qk_vinst::kErrorTextHigh, PBlockError->Message, messageHigh, message);
    rtbase::StrAssign(qk_vinst::kErrorTextHigh, PBlockError->Name, nameHigh, name);
    PBlockError->SourcePosition = PSourceText ? INT(PSourceText->GetReadOutPos()) : -1;
  }
  AddCompileError(-1, nameHigh, name, messageHigh, message);
  throw CBlockLeft{};
}

bool CCompiler::CompileBlock(DWORD index, qk_vinst::TErrorRecord& error) {
  qk_vinst::TErrorRecord* outer = PBlockError;
  PBlockError = &error;
  bool compiled = true;
  try {
    CBlockReader reader(*this, error);
    switch (index) {
      case bkComment: reader.Comment(); break;
      case bkDirectories: reader.Directories(); break;
      case bkSettings: reader.Settings(); break;
      case bkImport: reader.Import(); break;
      case bkDriver: reader.Driver(); break;
      case bkConst: reader.StandaloneSection(kSectionConst); break;
      case bkVar: reader.StandaloneSection(kSectionVar); break;
      case bkChannel: reader.StandaloneSection(kSectionChannel); break;
      case bkData: reader.Data(); break;
      case bkLogin: reader.Login(); break;
      case bkApplication: reader.Application(); break;
      case bkTimer: reader.Instruments(false); break;
      case bkInstrument: reader.Instruments(true); break;
      default: break;
    }
    char message[kMsgHigh + 1] = {};
    if (!ReadSomeToken(kMsgHigh, message, vtape::tkSemicolon)) AbandonBlock(kMsgHigh, message, 0, "");
  } catch (const CBlockLeft&) {
    compiled = false;
  }
  PBlockError = outer;
  return compiled;
}

}  // namespace qk_comp
