// The editors' test host: the core started headless in the test's process
// as a development environment starts it, with an environment object the
// test supplies, and a module compiled as the environment compiles it for
// its graphical editor, so that editors, inspectors and their pages are
// tested on the core's own instruments, data elements and compiler.
//
// What it does:
//  - Start: private registry stores, runtime folder and ports (set once for
//    the process, before the core first reads them); a run directory of
//    its own holding links to the libraries of the setup (the test driver,
//    the test instrument library) and the class map naming them; then
//    qk_main::Init_, PreInit and Init as the hosts call them, a compiler
//    maker, the module services of an editing process (drivers through the
//    core's driver manager; no kernel), and IDEInitialized with the
//    environment.
//  - Compile: the data phase with the full-edit mode bit, the code phase
//    and code binding, on a compiler of the module with a project element
//    for its file and the real instrument manager; every compile message
//    is kept in Messages.
//  - What tests take from it: instruments and data elements by name, a
//    window on the host's background, and WrittenBack: the compiled module
//    generated as source, compiled by a second compiler and generated
//    again (both texts are handed back, equal when the writing is sound).
//
// CEditorsIDE is the environment of qk_main's editor tests; other users
// (the data inspectors) hand their own CIDE subclass to the host and may
// use LoadModuleFile and CCommandRecorder in it.
//
// Ownership: the host owns its compiler, its windows and its run
// directory (removed by Stop); the environment is the caller's and must
// outlive the host. Threads: the GUI thread (the test's). Errors: Start,
// Compile and WrittenBack answer false with the reason in Error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_main/ide.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CSourceTextBuffer;
}  // namespace qk_expr
namespace qk_main {
class CProjectElement;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_edit_host {

namespace fs = std::filesystem;
using qk::DWORD;

// Records every command event it gets (kinds 0x1000 and 0x2000), in order.
class CCommandRecorder : public view::CEventHandler {
 public:
  struct TCommand {
    std::uint32_t Kind = 0;
    std::uint32_t Code = 0;
    std::int32_t Y = 0;
    std::uint32_t Info = 0;
    void* Data = nullptr;
  };
  void ReceiveEvent(vcore::TEvent* event) override;
  std::vector<TCommand> Commands;
};

// Loads the source file of a project element (its GetFilePath) into a
// buffer that the loader keeps; 0, or qk_main::kLoadModuleUnavailable when
// the file cannot be read.
class CModuleFiles {
 public:
  ~CModuleFiles();
  DWORD Load(qk_main::CProjectElement* module, qk_expr::CSourceTextBuffer*& buffer);

 private:
  struct TLoaded;
  std::vector<std::unique_ptr<TLoaded>> loaded_;
};

// The hidden environment of the editor tests: modules from their files,
// the environment's text data for text views, setting 1 (the colours
// page's sample context: 4 bytes, 0), and a receiver that records what the
// editors report.
class CEditorsIDE : public qk_main::CIDE {
 public:
  CEditorsIDE();
  DWORD LoadModule(qk_main::CProjectElement* element, qk_main::CProjectElement* module,
                   qk_expr::CSourceTextBuffer*& buffer) override;
  bool QueryIDESettings(DWORD kind, void* data, DWORD& length) override;
  CCommandRecorder Receiver;

 private:
  CModuleFiles files_;
};

// One compile message.
struct TMessage {
  bool Error = false;
  std::string Text;  // UTF-8: label, then the message
};

// What the run directory holds: libraries (a file to link and the name it
// gets) and the text of the class map (instr.ini).
struct TSetup {
  struct TLibrary {
    fs::path File;
    std::string Name;
  };
  std::vector<TLibrary> Libraries;
  std::string ClassMap;
};
// The editors' setup: the test driver qkt_drv_narrow and the test
// instrument library qkt_instr_edit with its class probe.
TSetup EditorsSetup();
// The editors' fixture, core/qk_main/tests/data/editors/editors.qk.
fs::path EditorsFixture();
// The process's dialog script, which QK_DIALOG_ANSWERS names from the
// host's start on (the setting is made once): a test writes its answers
// there, one a line, and removes the file for none.
fs::path DialogScript();

class CEditHost {
 public:
  CEditHost(qk_main::CIDE* environment, TSetup setup);
  ~CEditHost();
  CEditHost(const CEditHost&) = delete;
  CEditHost& operator=(const CEditHost&) = delete;

  bool Start();
  // Compiles a module file (CP1250) for editing; true when every phase
  // went through (messages may still have been given: see Messages).
  bool Compile(const fs::path& file);
  // Ends the compiled data, the windows and the core; removes the run
  // directory (the destructor calls it).
  void Stop();

  qk_comp::CCompiler* Compiler();
  qk_vinst::CInstrument* Instrument(const std::string& name);
  qk_expr::CDataElement* Element(const std::string& name);
  // A new window of the client size on the host's background (owned by
  // the host, shown).
  vwin::CWindow* Window(std::int32_t width, std::int32_t height, const char* title = "Test");
  view::CBackground& Background() { return background_; }
  // The module written back: first the compiled module's source, then the
  // source of that text compiled again; messages of the second compile go
  // into secondMessages.
  bool WrittenBack(std::string& first, std::string& second, std::vector<TMessage>& secondMessages);

  std::vector<TMessage> Messages;
  std::string Error;
  fs::path RunDir;

 private:
  struct TState;
  bool Fail(const std::string& reason);
  qk_main::CIDE* environment_;
  TSetup setup_;
  view::CBackground background_;
  std::unique_ptr<TState> state_;
  bool started_ = false;
};

}  // namespace qk_edit_host
