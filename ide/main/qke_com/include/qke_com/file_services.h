// The environment's file services (CFileServices): New, Open, Save and
// Save As, the questions asked before a file is closed, run or generated,
// and the loading of the five kinds of application file (the system's
// source ".qk", its compiled application ".qkx", the sibling product's
// source ".dw" and compiled ".dwx", plain text) into the environment or
// into a compiler's source buffer. Also the dialogs' filter lists and
// their starting path.
//
// Saving writes the new text into a new file beside the target and
// renames it over the target only when it is complete; with the backup
// option the previous file becomes the backup ("name.BAK") right before
// that rename. A save that fails leaves the named file and the old backup
// as they were. A save over the source the environment read, that another
// program (another environment) changed since, asks first
// (vdata::CDataView::MayOverwrite); No writes nothing, and the automatic
// save leaves such a source alone.
//
// Environments on one source: the source the window shows is marked as
// open here by a lock file beside it (".NAME.lock"), which every
// environment showing it holds open, sharing it for reading alone; the
// hold ends when the window shows another source or none, and with the
// process however it ends, and the file goes with the last hold. An
// environment that opens (or saves as) a source another one holds says so
// in a box.
//
// Ownership: the window creates the object with itself as owner and ends
// it (Done); the filter lists are the caller's (FreeFilters). Threads: the
// GUI thread. Errors: OpenFile answers a status (0, kStatusCancelled,
// kStatusNoBuffer, the core's error codes, or a loader's); SaveFile
// answers FALSE with the reason in its error text; each is shown in a
// message box when the flags ask for it and the project manager is not
// quiet.
#pragma once

#include <cstddef>
#include <string>

#include "qk/types.h"
#include "views/vdlg.h"
#include "views/view.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CSourceTextBuffer;
}

namespace dv_note {
class CTextEngine;
class CTextView;
}

namespace qke_com {

using qk::DWORD;

class CcomIDE;
class CSourceTextView;

// --- Open flags ------------------------------------------------------------------------------
enum : DWORD {
  ofIntoBuffer = 1u << 1,         // into the given buffer only: no question, no state, no notice
  ofReportFailure = 1u << 2,      // a failure in a message box
  ofNoFailureBox = 1u << 4,       // no such box even with ofReportFailure
  ofKeepMessages = 1u << 5,       // the message view stays untouched
  ofExamplesDirectory = 1u << 6,  // the dialog starts in the examples directory
  ofRefuseCompiled = 1u << 29,    // a compiled application is not run
  ofNoCloseQuestion = 1u << 30,
  ofKeepRecentCursor = 1u << 31,  // the cursor is not stored in the recent files
};
// What a message entry opens its file with, and the open dialog's flags.
inline constexpr DWORD kMessageEntryOpenFlags = ofRefuseCompiled | ofKeepMessages | ofNoFailureBox | ofReportFailure;
inline constexpr DWORD kDialogOpenFlags = ofNoCloseQuestion | ofReportFailure;

// --- Save flags ------------------------------------------------------------------------------
enum : DWORD {
  svSaveAs = 1u << 0,
  svCompiled = 1u << 1,      // the compiled application (".qkx" paths set it)
  svFullGenerate = 1u << 2,  // the regeneration's mode word kModeFullGenerate
  svNoFailureBox = 1u << 30,
};
inline constexpr DWORD kModeFullGenerate = 0xA00008;
inline constexpr DWORD kModeGenerate = 0x200008;

// --- Kinds of QuerySave ----------------------------------------------------------------------
enum : DWORD { qsClosing = 0, qsRunning = 1, qsGenerating = 2, qsSilent = 3 };

// --- Statuses beside the core's error codes --------------------------------------------------
inline constexpr DWORD kStatusCancelled = 5;
inline constexpr DWORD kStatusNoBuffer = 87;
inline constexpr DWORD kStatusFileNotFound = 2;

// What the window's Notify is told: a file was saved, a file was opened
// (the value the path).
inline constexpr DWORD ncSaved = 1;
inline constexpr DWORD ncOpened = 2;
// The longest line of the action log the services write.
inline constexpr std::size_t kLogLineHigh = 255;

// Modes of the file buffers the loaders initialise.
inline constexpr DWORD kSourceFileMode = 0x10001;

// --- Kinds of the file dialogs ----------------------------------------------------------------
inline constexpr DWORD kKindIdHigh = 31;
inline constexpr DWORD kKindDescHigh = 79;
inline constexpr char kIdApplications[] = ".qk;.qkx;.dw;.dwx";
inline constexpr char kIdSource[] = ".qk";
inline constexpr char kIdCompiled[] = ".qkx";
inline constexpr char kIdSibling[] = ".dw";
inline constexpr char kIdSiblingCompiled[] = ".dwx";
inline constexpr char kIdAllFiles[] = ".*";
// The next kind after id (empty id: the first), with its description; the
// empty id ends; an id that is none of them stays as it is.
void NextOpenKind(DWORD high, char* id, DWORD descHigh, char* desc);
void NextSaveKind(DWORD flags, DWORD high, char* id, DWORD descHigh, char* desc);

// "*" before every "." of the id (".qk;.qkx" gives "*.qk;*.qkx").
void MakeMaskList(const char* id, DWORD high, char* mask);
// "*.qk" after a path ending with a separator, else "\*.qk".
void AppendSourceMask(DWORD high, char* path);

class CFileServices : public view::CEventHandler {
 public:
  // The window whose source view, compiler and state the services use.
  explicit CFileServices(CcomIDE* owner) : Owner(owner) {}
  void Done() override;

  // 6 (go on), 7 (go on without saving) or 5 (cancel); see the kinds.
  // What is still being typed in the window's editors (a cell of the data
  // inspector) goes into the document first (vdata::TakeTypedEdits); a
  // value refused there answers 5 and asks nothing.
  virtual DWORD QuerySave(DWORD kind, DWORD& reply);
  // Whether the open application may be replaced: the close question of
  // QuerySave; TRUE without asking while a replacement the user has
  // agreed to runs (New's question covers the wizard it starts). Every
  // path that replaces the application (New, Open, the recent files, the
  // wizards' files and texts) comes through here.
  virtual bool CanClose();
  // The source view's whole text goes into the target view (a wizard's
  // application); TRUE when done.
  virtual bool ReplaceText(DWORD flags, CSourceTextView* target, dv_note::CTextEngine* source);
  // Opens an application file into the target window (or, with
  // ofIntoBuffer, into the buffer of the slot, which the target fills
  // when empty). The status.
  virtual DWORD OpenFile(DWORD flags, CcomIDE* target, qk_comp::CCompiler* compiler,
                         qk_expr::CSourceTextBuffer** slot, const char* path);
  // Saves the source view (or the compiled application) under the path;
  // errorText (kErrorTextHigh + 1 bytes) takes the reason of a failure.
  virtual bool SaveFile(char* errorText, DWORD flags, CcomIDE* target, qk_comp::CCompiler* compiler,
                        CSourceTextView* sourceView, const char* path, bool& built);

  // The edits a stop would lose kept in the recovery file beside the
  // source, or in the user's recovery folder where the source's folder
  // refuses it (view::WriteRecoveryFile): in the graphical mode the
  // structures are generated into the source view first; the source's
  // file, its name in the view and the saved states stay as they were.
  // TRUE with the file's path; FALSE with the reasons (UTF-8) in error.
  bool SaveRecovery(std::string& path, std::string& error);

  bool New();
  bool OpenWithDialog(DWORD flags);
  bool SaveCurrent(DWORD flags, const char* path, const char* title);
  bool SaveAs(DWORD flags, const char* title);
  // The dialogs: path (high) is the starting path and the answer.
  bool BrowseOpen(DWORD flags, view::CEventHandler* owner, DWORD high, char* path, const char* title);
  bool BrowseSave(DWORD flags, view::CEventHandler* owner, DWORD high, char* path, const char* title);
  // The filter lists (the caller frees them).
  vdlg::CMaskListElem* BuildOpenFilters();
  vdlg::CMaskListElem* BuildSaveFilters(DWORD flags);
  static void FreeFilters(vdlg::CMaskListElem* list);
  // The dialogs' starting path (a mask).
  void GetInitialPath(bool useExamples, DWORD high, char* path);

  DWORD LoadSource(qk_expr::CSourceTextBuffer* buffer, const char* path);
  DWORD LoadCompiled(qk_expr::CSourceTextBuffer* buffer, const char* path);
  DWORD LoadSiblingCompiled(qk_expr::CSourceTextBuffer* buffer, const char* path);
  // The text view's status bar shows the file's path and the cursor.
  static void ShowInStatusBar(dv_note::CTextView* view, const char* path);
  // The compiled application of the view's text (null: the window's
  // source view) under the path.
  DWORD SaveCompiled(const char* path, char* errorText, CSourceTextView* view = nullptr);
  bool ConfirmSourceFormat(DWORD flags, DWORD high, char* path);
  // Reads the redirection file of the application at path into the
  // compiler's redirection (with useCompilers the compiler's own is made
  // ready for compiling instead, which counts as not found); the window's
  // State has stRedirectionFile when one was found. TRUE when found.
  bool LoadRedirection(qk_comp::CCompiler* compiler, const char* path, bool first, bool second, bool useCompilers);

  // The mark of the source the window shows now (its file name; none for
  // a source without one), taken in place of the one held; the box when
  // another environment holds the mark of a source newly shown. Called
  // after every change of the source's file (open, save, new).
  void MarkShownSource();
  // Whether this environment holds the mark of the source it shows.
  bool HoldsSourceMark() const { return mark_ != nullptr; }

  static constexpr DWORD kErrorTextHigh = 511;
  static constexpr DWORD kPathHigh = 259;
  CcomIDE* Owner = nullptr;
  char LastOpenedPath[kPathHigh + 1] = {};
  // Set while New runs after its close question was answered.
  bool CloseAgreed = false;

 private:
  // The view's text written to path through a new file renamed over it
  // (backup: the previous file becomes its ".BAK"), the view named and
  // marked saved; WriteText only writes (target a mapped path) and leaves
  // the view as it was.
  bool WriteSource(CSourceTextView* view, const char* path, bool backup, char* errorText);
  bool WriteText(CSourceTextView* view, const std::string& target, bool backup, char* errorText);
  vdlg::CMaskListElem* BuildFilters(bool open, DWORD flags);
  void DropSourceMark();
  // The lock file's handle (a w32 handle), the mapped path it marks and
  // the path last shown (the box is shown once a source).
  void* mark_ = nullptr;
  std::string markedPath_, shownPath_;
};

}  // namespace qke_com
