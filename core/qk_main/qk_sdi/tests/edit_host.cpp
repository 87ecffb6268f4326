// The editors' test host (edit_host.h).
#include "edit_host.h"

#include "../../qk_comp/tests/string_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ipclink/wthread.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/services.h"
#include "qk_serv/apps.h"
#include "qk_serv/driver_services.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "testkit/port_claim.h"
#include "testkit/settings.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "w32/codepage.h"
#include "w32/winsock.h"

namespace qk_edit_host {

using qk::INT;

// Parts of CEditHost::TState (a named namespace: the host holds them,
// and the library is built in unity batches).
namespace edit_host_ {

// The class map of a run directory that holds the test instrument library.
constexpr char kClassMapFile[] = "instr.ini";
constexpr char kEditorsClassMap[] =
    "virtual instruments INI file\n\nbegin\n  qkt_instr_edit\n    probe\n  end\nend.\n";
// The generation mode of a whole module: data and instrument blocks.
constexpr DWORD kGenerateWholeModule = (1u << 7) | (1u << 8);
// QueryIDESettings: the colours page's sample context.
constexpr DWORD kSettingSampleContext = 1;
// Texts pass through this code as a pair of highest index and pointer, so a buffer for this limit
// is declared with kMessageHigh + 1 characters.
constexpr DWORD kMessageHigh = qk_vinst::kErrorTextHigh;
// Kept as an array and not a pointer, because CompileForEditing takes the name's highest index
// from its sizeof.
constexpr char kPanelClass[] = "panel";

// Turns such a pair into a string: StrLength finds the text's length within the limit, and a null
// pointer gives an empty string instead of being read.
std::string Bounded(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// Process id and counter keep names apart between processes and between calls. In a process's
// first Start the environment folder takes 1 and the run folder 2; the next host's run folder
// takes 3. A leftover folder with the same name is emptied first.
fs::path NewTempFolder(const std::string& what) {
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("qk_edit_host_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The process's private stores, runtime folder and ports, set once, while
// its thread is alone, and kept to its end.
void PrivateEnvironment() {
  // The pointer doubles as the "already done" mark. The object is never deleted, so the settings
  // outlast every host, and later hosts in the process share the same stores, ports and dialog
  // script.
  static testkit::TScopedSettings* settings = nullptr;
  if (settings != nullptr) return;
  settings = new testkit::TScopedSettings;
  const fs::path dir = NewTempFolder("env");
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime);
  // A runtime directory has to belong to its user alone, so the mode is replaced with owner-only
  // access whatever the umask gave.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  settings->Set("QK_HOME", (dir / "home").string());
  settings->Set("QK_MACHINE_HOME", (dir / "machine").string());
  settings->Set("XDG_RUNTIME_DIR", runtime.string());
  // Ports of the test range claimed for the program's run: never a
  // service's of the machine, nor another test program's.
  const unsigned adminPort = testkit::ServerPort();
  settings->Set("QK_ADMIN_PORT", std::to_string(adminPort));
  settings->Set("QK_SYNC_PORT", std::to_string(testkit::ServerPort(adminPort)));
  settings->Set("QK_DIALOG_ANSWERS", (dir / "dialog_answers.txt").string());
}

// The bytes come back unconverted, since module sources are CP1250. ok tells whether the file
// opened, so an empty file is a success with an empty text, and callers must look at ok and not at
// the string.
std::string ReadFile(const fs::path& file, bool& ok) {
  std::ifstream in(file, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The compiler of the edited module: it disposes its compiled data when it
// ends.
class CHostCompiler : public qk_comp::CCompiler {
 public:
  ~CHostCompiler() override { Clear(); }
};
// Given to SetCompilerMaker in Start, so that compilers the core asks for also clear their data on
// destruction, like the one the host makes itself.
qk_comp::CCompiler* MakeHostCompiler() { return new CHostCompiler; }

// The module services of an editing process: drivers through the core's
// driver manager, the runtime services' application manager, no kernel.
class CEditServices : public qk_serv::CDriverModuleServices {
 public:
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler&) override { return new qk_serv::CAppManager; }
  qk_core::CCoreHost* CoreHost(qk_comp::CCompiler&) override { return nullptr; }
};

// Files every compile message while a compile of the host runs.
class CMessageManager : public qk_main::CProjectManager {
 public:
  // Holds only a reference: the vector belongs to the caller and must outlive the manager.
  // CompileForEditing keeps the manager on its stack for one compile.
  explicit CMessageManager(std::vector<TMessage>& messages) : messages_(messages) {}
  void AddCompileWarning(qk_main::CProjectElement*, INT, DWORD code, DWORD labelHigh, const char* label,
                         DWORD messageHigh, const char* message) override {
    File(false, code, labelHigh, label, messageHigh, message);
  }
  void AddCompileError(qk_main::CProjectElement*, INT, DWORD code, DWORD labelHigh, const char* label,
                       DWORD messageHigh, const char* message) override {
    File(true, code, labelHigh, label, messageHigh, message);
  }
  bool GetTopElement(qk_main::CProjectElement*&) override { return false; }
  bool GetTopCompiler(qk_comp::CCompiler*&) override { return false; }
  // This and CheckStopRequest answer false throughout, so the manager never asks a compile to end
  // early and the messages filed are not cut short by it.
  bool CompileShouldStop() override { return false; }
  bool CheckStopRequest() override { return false; }
  void ProgressBarInit(DWORD, const char*, DWORD, const char*, DWORD, const char*, DWORD) override {}
  void ProgressBarUpdate(DWORD) override {}
  void ProgressBarDone() override {}
  DWORD SystemSettingsCompiled() override { return 0; }
  void RuntimeError(qk_expr::CExpressionEngine*, DWORD, const char*, DWORD, const char*) override {}

 private:
  // Both message kinds end here. A nonzero code replaces the passed text with the error text of
  // that code; with code 0 the passed text stays. Label "first" and text "bad value" with code 0
  // give "first: bad value", and without a label just "bad value". Joining is done in CP1250 and
  // the whole is converted to UTF-8 once.
  void File(bool error, DWORD code, DWORD labelHigh, const char* label, DWORD messageHigh, const char* message) {
    std::string text = Bounded(messageHigh, message);
    if (code != 0) {
      char buf[kMessageHigh + 1] = {};
      qk_err::GetErrorMessage(code, kMessageHigh, buf);
      text = buf;
    }
    const std::string l = Bounded(labelHigh, label);
    messages_.push_back({error, w32::Cp1250ToUtf8(l.empty() ? text : l + ": " + text)});
  }
  std::vector<TMessage>& messages_;
};

// The project element of a compiled module: its file.
class CModuleElement : public qk_main::CProjectElement {
 public:
  // The path is expected in CP1250, the encoding in which GetFilePath hands it out;
  // CModuleFiles::Load converts it back to UTF-8 before opening the file.
  explicit CModuleElement(std::string path) : path_(std::move(path)) {}
  void GetFilePath(DWORD high, char* buf) override { rtbase::StrAssign(high, buf, DWORD(path_.size()), path_.c_str()); }
  qk_comp::CCompiler* GetCompiler() override { return Compiler; }
  // Not owned: TCompile holds the compiler, and CompileForEditing sets this pointer together with
  // the compiler's PModuleElement, so that each finds the other.
  qk_comp::CCompiler* Compiler = nullptr;

 private:
  std::string path_;
};

// One compile of a module: its element, its text and buffer, its compiler.
struct TCompile {
  // The member order matters. Members are destroyed from the last to the first, so the compiler
  // clears its data while the buffer, the text and the element it was given still exist. Keep
  // Compiler last.
  std::unique_ptr<CModuleElement> Element;
  std::string Text;
  qk_comp::CLinkBuffer Buffer;
  std::unique_ptr<CHostCompiler> Compiler;
};

// Compiles a text for editing; messages filed; false with the summary.
bool CompileForEditing(TCompile& c, const std::string& path, const std::string& text, std::vector<TMessage>& messages,
                       std::string& error) {
  // Element and compiler refer to each other by bare pointers, so both are made and linked before
  // any phase runs.
  c.Element = std::make_unique<CModuleElement>(path);
  c.Text = text;
  c.Compiler = std::make_unique<CHostCompiler>();
  c.Element->Compiler = c.Compiler.get();
  c.Compiler->PModuleElement = c.Element.get();
  // The buffer gets the address of the copy in c and not of the caller's string, so the bytes live
  // as long as the compile's other parts. Text must not be changed or moved from here on.
  c.Buffer.Init(c.Text.data(), DWORD(c.Text.size()));
  CMessageManager manager(messages);
  qk_main::CProjectManager* previous = qk_main::GetProjectManager();
  qk_main::SetProjectManager(&manager);
  // The graphical editor's background: a panel of the built-in class that
  // takes the module's top-level instruments (the compiler ends it with
  // its data).
  qk_vinst::CInstrument* background = nullptr;
  if (qk_vinst::IInstrumentManager* instruments = qk_vinst::GetInstrumentManager()) {
    DWORD flags = 0;
    // sizeof counts the terminator: "panel" occupies 6 bytes, and 6 - 2 = 4 is the index of its
    // last letter.
    const INT panel = instruments->FindClass(DWORD(sizeof kPanelClass - 2), kPanelClass);
    if (panel != qk_vinst::kNoClass) background = instruments->MakeInstrument(panel, c.Compiler.get(), flags);
  }
  if (background == nullptr) {
    error = "no panel class";
    return false;
  }
  background->PCompiler = c.Compiler.get();
  qk_vinst::TErrorRecord record;
  // The phases build on each other, and && stops at the first that fails, so record holds the
  // message of that phase for the summary below.
  const bool ok = c.Compiler->CompileData(record, qk_comp::kModeFullEdit, &c.Buffer, background) &&
                  c.Compiler->CompileCode(record) && c.Compiler->RemapCode(record);
  qk_main::SetProjectManager(previous);
  if (!ok) error = w32::Cp1250ToUtf8(Bounded(kMessageHigh, record.Message));
  return ok;
}

// The module a compiler holds, written as source text.
bool WriteModule(qk_comp::CCompiler& compiler, std::string& text, std::string& error) {
  // A text output with the indentation and the human-readable form of the
  // environment's text buffers.
  qk_test::CStringOutput out;
  char err[kMessageHigh + 1] = "";
  if (!compiler.Generate(kMessageHigh, err, kGenerateWholeModule, &out)) {
    error = w32::Cp1250ToUtf8(err);
    return false;
  }
  text = out.Text;
  return true;
}

}  // namespace edit_host_

using namespace edit_host_;

// --- CCommandRecorder ---------------------------------------------------------------------------

void CCommandRecorder::ReceiveEvent(vcore::TEvent* event) {
  // Kind is tested as a bit mask, so one bit in common with either command kind is enough. Other
  // events, and a null one, leave no entry.
  if (event == nullptr || (event->Kind & (vcore::evCommand | vcore::evBroadcast)) == 0) return;
  // Data is stored as the bare pointer. A test can compare it, but what it points to may be gone
  // by the time the test looks.
  Commands.push_back({event->Kind, event->Code, event->Y, event->Info, event->Data});
}

// --- CModuleFiles ---------------------------------------------------------------------------------

struct CModuleFiles::TLoaded {
  // Text and buffer live together in one heap object, so a growing vector moves only the owning
  // pointers and the buffers already handed out keep their addresses.
  std::string Text;
  qk_comp::CLinkBuffer Buffer;
};

// Defined here because the vector's destructor needs the complete TLoaded, which the header only
// declares.
CModuleFiles::~CModuleFiles() = default;

// The buffer is null on every failure. On success it stays valid as long as this object does,
// since entries are never dropped; loading the same module twice reads the file again and gives a
// second buffer.
DWORD CModuleFiles::Load(qk_main::CProjectElement* module, qk_expr::CSourceTextBuffer*& buffer) {
  buffer = nullptr;
  if (module == nullptr) return qk_main::kLoadModuleUnavailable;
  char path[w32::MAX_PATH + 1] = {};
  module->GetFilePath(w32::MAX_PATH, path);
  bool ok = false;
  auto loaded = std::make_unique<TLoaded>();
  loaded->Text = ReadFile(w32::Cp1250ToUtf8(path), ok);
  if (!ok) return qk_main::kLoadModuleUnavailable;
  loaded->Buffer.Init(loaded->Text.data(), DWORD(loaded->Text.size()));
  buffer = &loaded->Buffer;
  loaded_.push_back(std::move(loaded));
  return 0;
}

// --- CEditorsIDE ----------------------------------------------------------------------------------

CEditorsIDE::CEditorsIDE() { Hide(); }

// The requesting element plays no part; the module's own file path alone decides what is read.
DWORD CEditorsIDE::LoadModule(qk_main::CProjectElement*, qk_main::CProjectElement* module,
                              qk_expr::CSourceTextBuffer*& buffer) {
  return files_.Load(module, buffer);
}

bool CEditorsIDE::QueryIDESettings(DWORD kind, void* data, DWORD& length) {
  // length works both ways: on entry it is the room at data, on return the bytes written. A caller
  // offering 2 bytes is refused with nothing written, and one offering 16 gets length 4.
  if (kind != kSettingSampleContext || data == nullptr || length < sizeof(DWORD)) return false;
  const DWORD value = 0;
  std::memcpy(data, &value, sizeof value);
  length = sizeof value;
  return true;
}

// --- Setup -----------------------------------------------------------------------------------------

TSetup EditorsSetup() {
  // The second library lies in a subfolder but is linked under its bare name, so both appear side
  // by side in the run directory.
  TSetup s;
  s.Libraries.push_back({fs::path(QK_RUN_DIR) / "qkt_drv_narrow.so", "qkt_drv_narrow.so"});
  s.Libraries.push_back({fs::path(QK_RUN_DIR) / "editors_test_plugins" / "qkt_instr_edit.so", "qkt_instr_edit.so"});
  s.ClassMap = kEditorsClassMap;
  return s;
}

fs::path EditorsFixture() { return fs::path(QK_MAIN_TEST_DATA_DIR) / "editors" / "editors.qk"; }

fs::path DialogScript() {
  // Start sets this variable, so before the first host has started the result is normally an empty
  // path.
  const char* path = std::getenv("QK_DIALOG_ANSWERS");
  return path != nullptr ? fs::path(path) : fs::path();
}

// --- CEditHost --------------------------------------------------------------------------------------

struct CEditHost::TState {
  CEditServices Services;
  // What Start replaced is kept here, with the maker and run path below, so that Stop can put it
  // back.
  qk_comp::IModuleServices* PreviousServices = nullptr;
  qk_main::TCompilerMaker PreviousMaker = nullptr;
  std::string SavedRunPath;
  std::unique_ptr<TCompile> Module;
  std::vector<std::unique_ptr<vwin::CWindow>> Windows;
  // The connection to the administration service (none runs: the network
  // browser then looks by broadcast, as a development environment started
  // without the service does).
  qk_ipc::CClientConnection* Client = nullptr;
};

// Only stores its arguments. Nothing of the process or the core is touched before Start, and
// environment may be null.
CEditHost::CEditHost(qk_main::CIDE* environment, TSetup setup)
    : environment_(environment), setup_(std::move(setup)), state_(std::make_unique<TState>()) {}

// Defined here, where TState is complete. After an explicit Stop the call does nothing more.
CEditHost::~CEditHost() { Stop(); }

bool CEditHost::Fail(const std::string& reason) {
  Error = reason;
  return false;
}

bool CEditHost::Start() {
  // Must come first: the stores, folders and ports have to be set before the window system and the
  // core are started.
  PrivateEnvironment();
  if (!view::Init_()) return Fail("the window system cannot be started");
  RunDir = NewTempFolder("run");
  for (const TSetup::TLibrary& library : setup_.Libraries) {
    std::error_code ec;
    fs::create_symlink(library.File, RunDir / library.Name, ec);
    // A symbolic link can be made to a file that does not exist, so success of the link proves
    // nothing about the library and its target is checked separately.
    if (ec || !fs::exists(library.File)) return Fail("missing library " + library.File.string());
  }
  if (!setup_.ClassMap.empty()) std::ofstream(RunDir / kClassMapFile, std::ios::binary) << setup_.ClassMap;
  state_->SavedRunPath = vcore::RunPath();
  vcore::SetRunPath(RunDir.string() + "/");
  qk_main::Init_();
  qk_main::PreInit(&background_);
  // Maker and services are in place before qk_main::Init, so the core comes up with the editing
  // process's own. Both calls return the former value for Stop.
  state_->PreviousMaker = qk_main::SetCompilerMaker(MakeHostCompiler);
  state_->PreviousServices = qk_comp::SetModuleServices(&state_->Services);
  state_->Client = utilkit::StorageNew<qk_ipc::CClientConnection>();
  // A client that cannot initialise is no failure of Start: it is just not told its first state,
  // and is still passed to the core.
  if (state_->Client->Init(false, qk_ipc::undefUniqueId, qk_ipc::scInstance, nullptr, true, false) == 0)
    state_->Client->NotifyState(nullptr, qk_ipc::kFirstState);
  // Set before the core's Init, so that when Init fails Stop still takes back the maker, the
  // services, the client and the run path.
  started_ = true;
  char message[kMessageHigh + 1] = {}, detail[kMessageHigh + 1] = {};
  if (!qk_main::Init(kMessageHigh, detail, kMessageHigh, message, state_->Client, &background_))
    return Fail("the core cannot be started: " + w32::Cp1250ToUtf8(message) + " " + w32::Cp1250ToUtf8(detail));
  if (environment_ != nullptr) qk_main::IDEInitialized(environment_);
  return true;
}

// An unreadable file leaves the former module and its messages untouched. Once the text is read,
// the new compile replaces the old one even if it fails, so Compiler() is not null after a failed
// compile.
bool CEditHost::Compile(const fs::path& file) {
  bool ok = false;
  const std::string text = ReadFile(file, ok);
  if (!ok) return Fail("cannot read " + file.string());
  Messages.clear();
  state_->Module = std::make_unique<TCompile>();
  std::string error;
  if (!CompileForEditing(*state_->Module, w32::Utf8ToCp1250(fs::absolute(file).string()), text, Messages, error))
    return Fail("the module did not compile: " + error);
  return true;
}

void CEditHost::Stop() {
  if (!started_) return;
  // Cleared first, so a second call returns at once.
  started_ = false;
  // The compiled module and then the windows go while the core still runs; only after
  // qk_main::Done are the services and the maker put back, since the core may use them until then.
  state_->Module.reset();
  for (auto& w : state_->Windows) w->Done();
  state_->Windows.clear();
  qk_main::Done();
  qk_main::IDEInitialized(nullptr);
  qk_comp::SetModuleServices(state_->PreviousServices);
  qk_main::SetCompilerMaker(state_->PreviousMaker);
  if (state_->Client != nullptr) {
    state_->Client->Done();
    // Counterpart of StorageNew in Start: the client came from that storage and is not freed with
    // delete.
    vwthread::ReleaseStorage(state_->Client);
    state_->Client = nullptr;
  }
  vcore::SetRunPath(state_->SavedRunPath);
  std::error_code ec;
  // Removes the links, not the libraries they point to. Errors are ignored, as a leftover folder
  // does not disturb later runs.
  fs::remove_all(RunDir, ec);
}

qk_comp::CCompiler* CEditHost::Compiler() { return state_->Module ? state_->Module->Compiler.get() : nullptr; }

// Null when nothing is compiled. The name comes in UTF-8 and is looked up in CP1250, where the
// length differs: "první" has 6 bytes before the conversion and 5 after.
qk_vinst::CInstrument* CEditHost::Instrument(const std::string& name) {
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr) return nullptr;
  const std::string n = w32::Utf8ToCp1250(name);
  return c->Administrator.GetInstrumentByName(DWORD(n.size()), n.c_str());
}

qk_expr::CDataElement* CEditHost::Element(const std::string& name) {
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr) return nullptr;
  const std::string n = w32::Utf8ToCp1250(name);
  qk_expr::CIdTree& tree = c->GlobalTree;
  qk_expr::CIdTreeElem* found = nullptr;
  if (tree.SearchId(DWORD(n.size()), n.c_str(), found)) {
    // A channel's name is an alias of the channel.
    if (auto* alias = dynamic_cast<qk_expr::CIdAlias*>(found)) found = alias->Target;
    // A global name that is not a data element gives null here, and the sections are not searched
    // for it.
    return dynamic_cast<qk_expr::CDataElement*>(found);
  }
  // Elements of named and unnamed sections are found in their section.
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    // The root holds other elements too; the cast gives null for them and they are passed over.
    // The first section with a data element of that name wins.
    auto* section = dynamic_cast<qk_expr::CIdSection*>(tree.RootSection.Slot(i));
    if (section != nullptr && tree.SearchIdSection(DWORD(n.size()), n.c_str(), section, found))
      if (auto* element = dynamic_cast<qk_expr::CDataElement*>(found)) return element;
  }
  return nullptr;
}

vwin::CWindow* CEditHost::Window(std::int32_t width, std::int32_t height, const char* title) {
  auto window = std::make_unique<vwin::CWindow>();
  // Copies, because AdjustWindowSize changes them in place from the client size to the size with
  // title and frame.
  std::int32_t w = width, h = height;
  vcore::AdjustWindowSize(w, h, true, false, false);
  window->Init(vcore::TRect{20, 20, w, h}, vwin::wsTitle | vwin::wsFrame, title);
  background_.Register(window.get());
  window->Show();
  state_->Windows.push_back(std::move(window));
  // The pointer stays good while further windows are added, as the vector holds owning pointers.
  // It ends with Stop.
  return state_->Windows.back().get();
}

// The two texts are not compared here; that is left to the caller. secondMessages is added to and
// not cleared, and first is already filled when the second compile fails, so a test can print it.
bool CEditHost::WrittenBack(std::string& first, std::string& second, std::vector<TMessage>& secondMessages) {
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr) return Fail("nothing compiled");
  std::string error;
  if (!WriteModule(*c, first, error)) return Fail("the module was not written: " + error);
  char path[w32::MAX_PATH + 1] = {};
  state_->Module->Element->GetFilePath(w32::MAX_PATH, path);
  // A local compile with its own compiler, so the host's module and Messages stay as they were.
  // The path from GetFilePath is already CP1250 and is passed on without conversion.
  TCompile again;
  if (!CompileForEditing(again, path, first, secondMessages, error))
    return Fail("the written module did not compile: " + error);
  if (!WriteModule(*again.Compiler, second, error)) return Fail("the module was not written again: " + error);
  return true;
}

}  // namespace qk_edit_host
