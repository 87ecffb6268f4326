// The project manager proper: the one object that owns a project's
// elements. It keeps them in an identifier tree of three sections ("l i"
// local modules, "r i" remote modules, "r ds" remote sections; a local
// section goes into its owning module), orders them for the compile
// automaton (local elements in creation order, then remote ones), prepares
// the servers of imported sections and modules, finds elements by
// identifier for the stream manager's clients and for the application, and
// is the event handler whose hidden peer window receives every message
// that other threads, timers and network callbacks post to the project.
//
// Ownership: the manager owns the element tree (which owns the elements),
// its lock and events; it is made with utilkit::StorageNew and Done frees
// it. Threads: all operations run on the thread that called Init (the GUI
// thread); the lock guards only what worker threads touch. Errors: status
// codes of qk_err (0 success).
#pragma once

#include <map>
#include <utility>

#include "qk_expr/idtree.h"
#include "qk_main/elements.h"
#include "qk_main/project.h"
#include "qk_net/lwarray.h"
#include "views/view.h"
#include "w32/sync.h"

namespace qk_expr {
class CSourceTextBuffer;
}

namespace qk_main {

// Names of the element tree's sections and the prefix of a local module's
// qualified identifier.
inline constexpr char kwLocalInstrument[] = "l i";
inline constexpr char kwDLocalInstrument[] = "l i.";
inline constexpr char kwRemoteInstrument[] = "r i";
inline constexpr char kwRemoteDataSection[] = "r ds";

// Further bits of the manager's state word.
inline constexpr DWORD pmResolvingNames = 1u << 18;    // host-name resolutions outstanding
inline constexpr DWORD pmScanning = 1u << 20;          // servers are looked for on the network
inline constexpr DWORD pmRemoteBeyondLocal = 1u << 26;  // a server lies outside the local network
inline constexpr DWORD pmCompiling = 1u << 13;
inline constexpr DWORD pmCompiled = 1u << 14;

// Messages of the manager's window.
inline constexpr qk::UINT kMsgNameResolved = 1209;  // wParam the resolver's status, lParam the server
inline constexpr qk::UINT kMsgBrowserNotify = 1542;

// What a remote client opens (OpenLocalServer).
inline constexpr DWORD kOpenSection = 1;
inline constexpr DWORD kOpenModule = 2;
// The longest name a client opens.
inline constexpr DWORD kOpenNameHigh = 128;

class CMainProjectManager : public CProjectManager, public view::CEventHandler {
 public:
  w32::CRITICAL_SECTION* Lock = nullptr;
  qk_expr::CIdTree ElementTree;
  DWORD ElementCount = 0;
  INT WalkIndex = 0;
  qk_def::CLWArray Runnable;  // element pointers in compile and run order
  qk_expr::CIdSection* LocalModules = nullptr;
  qk_expr::CIdSection* RemoteModules = nullptr;
  qk_expr::CIdSection* RemoteSections = nullptr;
  DWORD PollingTimer = 0;
  DWORD KeepAliveTimer = 0;
  w32::HANDLE RunRequestEvent = nullptr;
  w32::HANDLE ContinueEvent = nullptr;
  w32::HANDLE HistoryIdleEvent = nullptr;
  CProjectElement* TopElement = nullptr;
  CProjectElement* CurrentElement = nullptr;
  DWORD Phase = 0;
  DWORD ErrorCount = 0;

  CMainProjectManager() = default;
  ~CMainProjectManager() override;

  // The peer window, the lock and the three events; false when the window
  // cannot be made.
  bool Init();
  // Releases everything and frees the object itself.
  void Done() override;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  w32::HWND ElementWindow() override { return GetHWnd(); }

  // Makes the three element sections (a compile does this first).
  bool CreateElementSections();

  virtual CProjectElement* GetProjectElement(DWORD value, DWORD high1, const char* text1, DWORD high2,
                                             const char* text2);
  // The local module of the file (one per module name); 0x6120143E for a
  // path without a module name.
  virtual DWORD CreateLocalModule(CProjectElement* owner, qk_expr::CDataElementSection* section, DWORD high,
                                  const char* path, CLocalModule*& module);
  // The remote module of an imported module.
  virtual CRemoteModule* CreateModule(CProjectElement* owner, qk_expr::CDataElementSection* section);
  // The elements of a section by its scope bits; the one made last (null: none).
  virtual CProjectElement* CreateSection(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void RemoveElement(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void RemoveModule(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void RemoveSection(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void GetFQDNsAndRunServers(CProjectElement* owner, qk_expr::CDataElementSection* section,
                                     vlist::CList* servers);
  virtual void ReleaseFQDNsAndStopServers(CProjectElement* owner, qk_expr::CDataElementSection* section,
                                          vlist::CList* servers);
  // By "name" or "qualifier.name" and a kind mask (0 and 1: any kind).
  virtual DWORD IdentifyProjectElement(DWORD high, const char* id, DWORD mask, CProjectElement*& element);
  // A remote client opens a local section (kind kOpenSection) or module.
  virtual DWORD OpenLocalServer(DWORD kind, const qk_expr::TStr128_& name, DWORD argument,
                                CLogInADPHandler* client, CLocalElement** element);
  virtual void SetLocalModuleFilePath(CLocalModule* module, DWORD high, const char* path);
  // The source text of a local module's compiler (the module's own text);
  // false for any other element, or without a compiler or text.
  virtual bool GetSourceTextBuffer(CProjectElement* element, qk_expr::CSourceTextBuffer*& buffer);
  // Adds a named element to the tree's current section and to the
  // runnable list; false (nothing changed) when the tree refuses it.
  bool AddRunnableElement(CProjectElement* element);

  // The local and remote elements made for a section (null: none).
  CProjectElement* LocalElementOf(qk_expr::CDataElementSection* section);
  CProjectElement* RemoteElementOf(qk_expr::CDataElementSection* section);
  CProjectElement* RunnableAt(DWORD index) const;

  // CProjectManager
  void AddCompileWarning(CProjectElement* element, INT position, DWORD code, DWORD labelHigh, const char* label,
                         DWORD messageHigh, const char* message) override;
  void AddCompileError(CProjectElement* element, INT position, DWORD code, DWORD labelHigh, const char* label,
                       DWORD messageHigh, const char* message) override;
  bool GetTopElement(CProjectElement*& element) override;
  bool GetTopCompiler(qk_comp::CCompiler*& compiler) override;
  bool CompileShouldStop() override;
  bool CheckStopRequest() override;
  void ProgressBarInit(DWORD, const char*, DWORD, const char*, DWORD, const char*, DWORD) override {}
  void ProgressBarUpdate(DWORD) override {}
  void ProgressBarDone() override {}
  DWORD SystemSettingsCompiled() override { return 0; }
  void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD textHigh,
                    const char* text) override;

 protected:
  // The core's network browser as the servers of imported sections use
  // it: a host name to look for, one no longer looked for, and whether an
  // address range is the local network.
  virtual void ScanName(DWORD high, const char* name);
  virtual void ForgetScannedName(DWORD high, const char* name);
  virtual bool RangeIsLocal(std::uint32_t network, std::uint32_t mask);

 private:
  // Names the element and adds it (AddRunnableElement).
  // False: the element was refused and is ended.
  bool AddNamed(CProjectElement* element, DWORD high, const char* name);
  bool NameByNumber(CProjectElement* element);
  void Forget(CProjectElement* element);
  std::map<qk_expr::CDataElementSection*, std::pair<CProjectElement*, CProjectElement*>> sectionElements_;
};

}  // namespace qk_main
