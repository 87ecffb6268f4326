// The run-project window: the modal progress window of a project's start
// (phases 1 to 7) or stop (phases 8 to 10), one line a phase with a status
// icon, the phase's text and its status, a progress bar with a centred
// label and one button (Cancel at the start, "Zastavit" at the stop) that
// asks the project manager to give up. The compile automaton ends its
// modal run with kMsgRunWindowFinished on the window's peer window.
//
// CAbstractBarGraphManager is the progress bar that plug-ins and the
// development environment derive from.
//
// Ownership: the project manager makes the window, registers it in the
// background view for its modal run and ends it with Done. The window keeps
// its views and texts; the manager it reports to outlives it.
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_main {

using qk::DWORD;

class CMainProjectManager;
class CProjectElement;
inline constexpr DWORD kRunWindowPhases = 10;

// Statuses of a phase line (SetPhaseStatus).
enum TPhaseStatus : DWORD {
  psNone = 0,
  psInitializing = 1,     // "inicializace"
  psNetworkInit = 2,      // "inicializace sítě"
  psPreparing = 3,        // "připravuje se " and the module
  psOpening = 4,          // "otevírá se " and the module
  psTranslating = 5,      // "překládá se " and the module
  psWaitingForRemote = 6, // "čeká se na vzdálené moduly"
  psSucceeded = 7,        // the check icon and the phase's success text
};

// Capacities of the window's texts (highest indices).
inline constexpr DWORD kRunWindowStatusHigh = 31;
inline constexpr DWORD kRunWindowLabelHigh = 63;
inline constexpr DWORD kRunWindowTitleHigh = 79;
// Layout of the lines.
inline constexpr std::int32_t kRunWindowLineTop = 10;
inline constexpr std::int32_t kRunWindowLineStep = 22;
inline constexpr std::int32_t kRunWindowIconSize = 15;

class CRunProjectWindow : public vwin::CWindow {
 public:
  // The lines from the first phase to 7 (start) or 10 (stop), the bar and
  // the button; placed in the screen's work area; a peer window for the
  // automaton's message.
  void Init(CMainProjectManager* manager, DWORD firstPhase);
  void Done() override;
  // Title: the window's base title and the file path.
  void SetTitleFile(const char* path);
  // The current phase's line shows the status (TPhaseStatus); the element
  // names the module for psPreparing, psOpening and psTranslating.
  void SetPhaseStatus(DWORD phase, DWORD status, CProjectElement* element);
  void BarInit(DWORD high, const char* text, DWORD maximum);
  void BarUpdate(DWORD value);
  void BarDone();
  // Shows the window modally on the background view: kRunWindowStopped
  // when the user pressed Stop, else what ended the run.
  using view::CNodeView::RunModal;
  DWORD RunModal(view::CNodeView* background);
  // Marks the run finished and posts kMsgRunWindowFinished to the window.
  void Finish();

  void ReceiveEvent(vcore::TEvent* event) override;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;

  DWORD CurrentPhase() const { return phase_; }
  DWORD FirstPhase() const { return first_; }
  DWORD LastPhase() const { return last_; }
  bool Finished() const { return finished_; }
  // A line's status text and whether its check icon shows (phases outside
  // the window: "" and false).
  const char* StatusText(DWORD phase) const;
  bool Checked(DWORD phase) const;
  const vcont::CBarMeter& Bar() const { return bar_; }
  const vcont::CButton& Button() const { return button_; }

 private:
  struct TLine {
    vcont::CIconView Icon;
    vcont::CStaticText PhaseText;
    vcont::CStaticText Status;
    char StatusText[kRunWindowStatusHigh + 1] = "";
    bool Checked = false;
  };
  bool HasLine(DWORD phase) const { return phase >= first_ && phase <= last_; }
  void SetStatusText(TLine& line, const char* text);
  // The module's name after the prefix, fitted into the status column.
  void ModuleStatus(TLine& line, const char* prefix, CProjectElement* element);

  CMainProjectManager* manager_ = nullptr;
  DWORD first_ = 1;
  DWORD last_ = 7;
  DWORD phase_ = 0;
  bool finished_ = false;
  bool peer_ = false;
  std::int32_t statusWidth_ = 0;
  TLine lines_[kRunWindowPhases + 1];
  vcont::CBarMeter bar_;
  char barLabel_[kRunWindowLabelHigh + 1] = "";
  vcont::CButton button_;
  const char* baseTitle_ = "";
  char title_[kRunWindowTitleHigh + 1] = "";
};

// A progress bar as plug-ins drive it: the base stores the mode and does
// nothing else; BarIncrement moves the bar by a delta from the increment
// base.
class CAbstractBarGraphManager {
 public:
  DWORD BarMode = 1;
  DWORD IncrementBase = 0;
  DWORD Reserved = 0;

  virtual void SetBarMode(DWORD mode);
  virtual void BarInit(DWORD titleHigh, const char* title, DWORD textHigh, const char* text, DWORD totalHigh,
                       const char* totalText, DWORD maximum);
  virtual void BarUpdate(DWORD value);
  virtual void BarDone();
  virtual ~CAbstractBarGraphManager() = default;  // after the operations: they keep their slots
  void BarIncrement(DWORD delta);
};

}  // namespace qk_main
