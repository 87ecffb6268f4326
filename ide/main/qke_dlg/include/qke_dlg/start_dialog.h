// The start dialog "Nová aplikace" (namespace qke_dlg): what the
// environment asks when the engineer begins without an application:
// create a new one, open an existing one (from the recent applications or
// by path) or pick a sample. The dialog only collects the choice and the
// path; acting on it is the environment's.
//
// Ownership: AskStart makes and ends its window; each list line owns a
// copy of its application's path, freed with the dialog. Threads: the GUI
// thread. Errors: none; closing the window or Escape is an answer (5).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/vcont.h"
#include "views/vwin.h"

namespace qke_dlg {

// The answers.
enum : std::uint32_t { saCreateNew = 3130, saOpenExisting = 3131, saSample = 3132, saCancel = 5 };
// The browse button's command; the path a list line keeps (highest index).
inline constexpr std::uint32_t kCmBrowse = 193;
inline constexpr std::uint32_t kStartPathHigh = 511;
// The key that cancels: virtual key 27 in the high byte, character 27.
inline constexpr std::uint32_t kEscapeKeyCode = 6939;

class CStartDialog : public vwin::CWindow {
 public:
  CStartDialog();
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs the framework's Exec until OK or cancel: the selected choice's
  // answer, or 5.
  std::uint32_t Exec() override;
  // Appends a line: the module name with its first letter upper-cased,
  // two blanks and the full path in parentheses; the line keeps a copy of
  // the path (pathHigh + 1 characters at most) and becomes selected.
  void AddRecentFile(std::uint32_t pathHigh, const char* path);
  // The path a line keeps ("" for none).
  const std::string& LinePath(std::int32_t line) const;

  vcont::CIconView Icons[3];
  vcont::CRadioButton Choices[3];  // new, open, sample
  vcont::CListBox Recent;
  vcont::CEditBox Path;
  vcont::CIconButton Browse;
  vcont::CShadedLine Lines[2];
  vcont::CButton OK;

 private:
  void EnableOpen();
  std::vector<std::unique_ptr<std::string>> paths_;
  bool closed_ = false;
};

// Builds the dialog, lists the environment's recent applications, empties
// the out path, runs the dialog centred on the environment's window and
// answers: 3130 new, 3131 open (the path box's text into path, pathHigh +
// 1 characters at most), 3132 sample, 5 cancelled.
//
// Programs that run the environment headless with nobody to answer (the
// test hosts, the fuzz targets, a child program under test) set the answer
// beforehand in the setting (environment variable) QK_START_ANSWER, which
// is read only in a headless run: "new", "sample", "cancel" or "open "
// followed by the path (CP1250); anything else counts as "cancel". The question and
// the answer go to the log (standard error), as the framework's headless
// dialogs write theirs.
std::uint32_t AskStart(std::uint32_t pathHigh, char* path);

// The setting that answers the start dialog in headless runs, and its
// words.
inline constexpr char kStartAnswerSetting[] = "QK_START_ANSWER";
inline constexpr char kStartAnswerNew[] = "new";
inline constexpr char kStartAnswerSample[] = "sample";
inline constexpr char kStartAnswerCancel[] = "cancel";
inline constexpr char kStartAnswerOpen[] = "open ";

}  // namespace qke_dlg
