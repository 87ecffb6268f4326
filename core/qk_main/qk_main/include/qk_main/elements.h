// The four kinds of project elements as the project manager makes them:
// local modules and local sections (served to remote clients), remote
// modules and remote sections (mirrors of elements served elsewhere). This
// file gives each kind its flags, its kind number and what the manager
// stores in it; serving, opening and mirroring are added by their own
// modules.
//
// Ownership: the manager's element tree owns the elements (made with
// utilkit::StorageNew, ended by Done). A local module owns its compiler.
// Threads: the manager's window thread. Errors: status codes.
#pragma once

#include "qk_main/project.h"

namespace qk_main {

// One step of a remote element's opening on the manager's window: wParam
// the opening state, lParam the element.
inline constexpr qk::UINT kMsgOpeningStep = 1539;

// The client of a remote-data connection that opens a local element.
class CLogInADPHandler;

// An element served by this process.
class CLocalElement : public CProjectElement {
 public:
  CLocalElement() { ElementFlags |= efLocal; }
  // Admits a remote client (argument as the client sent it). 0 or
  // netstatus stAskAuthorization (pending) admit it; anything else refuses.
  // Nothing here serves a client yet: qk_ipc::stNotImplemented.
  virtual DWORD Open(DWORD argument, CLogInADPHandler* client);
};

// An element mirrored from a server elsewhere.
class CRemoteElement : public CProjectElement {
 public:
  CRemoteElement() { ElementFlags |= efRemote | efConnectInRemapCode; }
  // One step of the opening automaton: check, then the requested state (0:
  // go on from the current one). 0 opened, qk_err::ecCompileProjectWait
  // pending, or an error. The connection is not opened here yet:
  // qk_ipc::stNotImplemented.
  virtual DWORD OpeningAutomaton(DWORD check, DWORD state);
  // Continues the opening on the manager's thread (any thread): an error
  // goes to NotifyAsynchronousError; otherwise kMsgOpeningStep is posted
  // with the state and this element. The two rescan arguments are the
  // opening automaton's own.
  virtual void ProceedWithOpening(DWORD state, DWORD rescanAll, DWORD rescanThis, DWORD error);
};

// A module of this process, compiled from its application file.
class CLocalModule : public CLocalElement {
 public:
  static constexpr DWORD kPathHigh = 259;
  char FilePath[kPathHigh + 1] = {};

  // The compiler becomes the module's.
  void Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section,
            qk_comp::CCompiler* compiler);
  // Frees the compiler, then ends the element.
  void Done() override;
  TProjectElementKind GetKind() override { return pekLocalModule; }
  void GetFilePath(DWORD high, char* buf) override;
  qk_comp::CCompiler* GetCompiler() override { return PCompiler; }
  void SetFilePath(DWORD high, const char* path);
};

class CLocalSection : public CLocalElement {
 public:
  // The keep-alive credit of a synchronised section: the manager's check
  // every kKeepAlivePeriodMs takes one, an is-alive answer sets it to 1.
  DWORD KeepAliveCounter = 1;
  // Switches the synchronised section to passive with the reason code (0:
  // asked for); the sections' redundancy is not served here yet, so only
  // the reason is kept.
  virtual void SyncSetPassive(DWORD code) { PassiveReason = code; Passive = true; }
  virtual void SyncSetActive() { Passive = false; }
  bool Passive = false;
  DWORD PassiveReason = 0;
  TProjectElementKind GetKind() override { return pekLocalSection; }
};

class CRemoteModule : public CRemoteElement {
 public:
  TProjectElementKind GetKind() override { return pekRemoteModule; }
};

class CRemoteSection : public CRemoteElement {
 public:
  TProjectElementKind GetKind() override { return pekRemoteSection; }
};

}  // namespace qk_main
