// The application generation wizard (namespace qke_gen): a page wizard on
// the environment's frame that compiles the application afresh with a
// compiler of its own, lists the data files the application, its drivers
// and its instruments use, lets the engineer extend the "directories"
// section, writes the application (source text, compiled format or, in
// library mode, a library without its settings, import and application
// sections) into a target folder and copies the data files beside it. For
// the Windows CE runtime it hands the collected description over to the
// export wizard plug-in (the wizard whose flags hold 0x20000), which asks
// for the export document (request 4502) and has the compiled application
// saved (request 4503).
//
// Also here: the wizard's progress display (four bars, of which the pages
// make bars 1, 2 and 4), the directories window, and the two entry points
// the main window's commands 3044 and 3046 call.
//
// Ownership: the wizard owns its pages and their controls, the collector,
// the progress display, the auxiliary window object, the export document
// and the new source view; the environment window, its generate record
// and the record's compiler are borrowed and must outlive the run. The
// environment's progress display is replaced for the run and given back
// by Done.
//
// Threads: the GUI thread only; the run is a nested modal loop.
//
// Errors: compile errors show page 4 with the compiler's messages; a
// failed copy or save shows page 12 with the file and the message; a
// refused export save answers 4501 with the message. Nothing the
// application names can make the wizard write outside its destination:
// every target is the destination joined with a file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_main/run_window.h"
#include "qke_com/wizard_frame.h"
#include "qke_gen/file_collector.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace qke_com {
class CcomIDE;
class CSourceTextView;
}
namespace qke_main {
class CmainIDE;
}
namespace qk_main {
class CIDETextView;
}
namespace qk_dired {
class CDirectoriesEditor;
}
namespace vscan {
class CTextScanner;
}

namespace qke_gen {

// --- Commands and requests ---------------------------------------------------------------------
enum : DWORD {
  cmEditDirectories = 93,      // the page 5 button
  cmBrowseDestination = 193,   // the page 2 tool button
  cmSwitchToText = 3084,       // the environment's switch to text mode
  cmExportAnswered = 4500,     // a request was served
  cmExportRefused = 4501,      // a save request failed (its message in the record)
  cmExportDocument = 4502,     // the export document, answered in the event's data word
  cmExportSave = 4503,         // save the compiled application (TExportSaveRequest)
  cmCompileStep = 4601,
  cmListStep = 4602,
  cmGenerateStep = 4603,
};
// The close request the wizard posts to itself after the hand-off (the
// frame's close box: it cancels).
inline constexpr DWORD kCloseRequestCode = vcore::cmClose;
// The information flags of the export wizard plug-in (member 17).
inline constexpr DWORD kExportWizardFlags = 0x20000;
// The compile's library value (CompileForGeneration's third argument).
inline constexpr DWORD kLibraryCompileValue = 4096;
// The masks of the blocks the generated source gets anew: directories and
// import for an application; directories, settings, import, login and
// application for a library.
inline constexpr DWORD kApplicationBlockMask = 10;
inline constexpr DWORD kLibraryBlockMask = 1550;
// The flag word of the saves (no failure box).
inline constexpr DWORD kSaveFlags = 0x40000000;
// The wizard's size in design units, and the picture.
inline constexpr std::int32_t kWizardW = 500, kWizardH = 300;
inline constexpr DWORD kPictureResource = 102;
inline constexpr char kPictureType[] = "JPEGBinary";

// What request 4503 carries: the target path, and a message buffer of 256
// characters or null.
struct TExportSaveRequest {
  char Target[kGenPathHigh + 1] = {};
  char* Message = nullptr;
};
inline constexpr DWORD kExportMessageHigh = 255;

// The pages, numbered from 1.
enum : DWORD {
  pgPlatform = 1,
  pgDestination = 2,
  pgCompile = 3,
  pgCompileErrors = 4,
  pgDirectories = 5,
  pgCopyOptions = 6,
  pgExtensions = 7,
  pgApplicationSummary = 8,
  pgNotAllowed = 9,
  pgLibrarySummary = 10,
  pgCopy = 11,
  pgCopyError = 12,
  pgDone = 13,
  kPageCount = 13,
};

// A page of the wizard: it owns the controls it holds.
class CGeneratePage : public qke_view::CAbstractIDEWizardNodeView {
 public:
  ~CGeneratePage() override;
  void Done() override;
  // Registers and keeps a control; gives it back.
  template <typename T>
  T* Own(T* control) {
    Register(control);
    owned_.push_back(control);
    return control;
  }
  // The next free line below the controls so far.
  std::int32_t Next = 0;

 private:
  std::vector<view::CView*> owned_;
};

// The progress display: four bars, each with its label; bar 3 is never
// made. BarInit, BarUpdate and BarDone act on the current bar.
class CGenerateProgress : public qk_main::CAbstractBarGraphManager {
 public:
  static constexpr DWORD kBars = 4;
  static constexpr DWORD kLabelHigh = 63;
  struct TBar {
    char Label[kLabelHigh + 1] = {};
    vcont::CBarMeter* Meter = nullptr;
    vcont::CStaticText* Text = nullptr;
    bool Centred = false;
  };
  // Makes bar n (1 to 4) on the page: the label above the bar, or centred
  // on it.
  void MakeBar(DWORD n, CGeneratePage* page, const vcore::TRect& bar, bool centred);
  void SetCurrent(DWORD n) { current_ = n; }
  DWORD Current() const { return current_; }
  // The label of bar n (its meter's value and total stay).
  void SetLabel(DWORD n, const char* text);
  const TBar& Bar(DWORD n) const { return bars_[n - 1]; }

  void BarInit(DWORD titleHigh, const char* title, DWORD textHigh, const char* text, DWORD totalHigh,
               const char* totalText, DWORD maximum) override;
  void BarUpdate(DWORD value) override;
  void BarDone() override;

 private:
  TBar* CurrentBar();
  void PlaceLabel(TBar& bar);
  TBar bars_[kBars];
  DWORD current_ = 2;
};

class CGenerateWizard : public qke_view::CIDEWizard {
 public:
  CGenerateWizard();
  ~CGenerateWizard() override;

  // Builds the wizard for the window, the application path (empty: never
  // saved) and the record; library: the library form.
  void Init(qke_com::CcomIDE* ide, DWORD pathHigh, const char* path, TGenerateRecord* record, bool library);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool GetNextPageIndex(DWORD index, DWORD& next) override;
  bool GetPrevPageIndex(DWORD index, DWORD& previous) override;
  void GetButtonsDisabled(DWORD index, bool& previousDisabled, bool& nextDisabled) override;
  void LoadImageToDataView(DWORD index, vdata::CDataView* picture) override;
  void WizardClosed(bool cancelled) override;
  void SetPageIndex(DWORD index) override;

  // Fills the summary values of page 8 (also read by page 10).
  void BuildSummaryValues();
  // The three steps and the hand-off (public for the tests' sake).
  void CompileStep();
  void ListStep();
  void GenerateStep();
  void StartWindowsCEExport();
  // Runs the directories window over the generation compiler; 4 or 5.
  DWORD EditDirectories();
  // The mode as the controls show it (member 16 left out).
  DWORD ModeFromControls() const;
  bool WindowsCE() const;
  bool CopiesApplication() const;
  bool CopiesDataFiles() const;
  bool SavesCompiled() const;

  qke_com::CcomIDE* IDE = nullptr;
  TGenerateRecord* Record = nullptr;
  char AppPath[kGenPathHigh + 1] = {};
  bool NoPath = false;
  bool Library = false;
  qk_main::CAbstractBarGraphManager* SavedProgress = nullptr;
  qke_com::CcomIDE* Auxiliary = nullptr;
  CGenerateFileCollector Collector;
  CGenerateProgress Progress;

  // Controls the steps read (the pages own them).
  vcont::CRadioButton* DesktopRadio = nullptr;
  vcont::CRadioButton* WindowsCERadio = nullptr;
  vcont::CStaticText* DestinationPrompt = nullptr;
  vcont::CEditBox* DestinationEdit = nullptr;
  vcont::CListBox* ErrorList = nullptr;
  vcont::CStaticText* TargetValue[2] = {};   // pages 8 and 10
  vcont::CStaticText* CopiedValue = nullptr;
  vcont::CStaticText* FormatValue = nullptr;
  vcont::CListBox* CopiedList[2] = {};      // pages 8 and 10
  vcont::CCheckBox* CopyApplicationBox = nullptr;
  vcont::CRadioButton* TextRadio = nullptr;
  vcont::CRadioButton* CompiledRadio = nullptr;
  vcont::CCheckBox* CopyDataBox = nullptr;
  vcont::CRadioButton* StripRadio = nullptr;
  vcont::CRadioButton* KeepRadio = nullptr;
  vcont::CParagraphText* NotAllowedText = nullptr;
  vcont::CParagraphText* FailedFileText = nullptr;
  vcont::CParagraphText* FailureText = nullptr;

  // Step state.
  bool CompileStarted = false;
  bool CompileFailed = false;
  bool CopyStarted = false;
  bool CopyFailed = false;
  // Steps posted and not finished yet (a step may let the framework run
  // while it copies and saves; a tool driving the wizard waits for 0).
  DWORD PendingSteps = 0;
  // Set when the application imports local modules named with their
  // extensions; nothing sets it, so page 7 is never shown.
  bool ImportsWithExtensions = false;
  DWORD NotAllowed = 0;  // members 2, 3 and 10
  char NotAllowedList[kGenMessageHigh + 1] = {};
  char FailedFile[kGenPathHigh + 1] = {};
  char Failure[kGenMessageHigh + 1] = {};
  qke_com::CSourceTextView* NewSource = nullptr;  // an environment source view
  vscan::CTextScanner* ExportDocument = nullptr;

 private:
  void AddPages();
  CGeneratePage* NewPage(const char* heading);
  void SetDestination(const char* path);
  void UpdateFormatRadios();
  void ExportSave(vcore::TEvent* event);
  void PostStep(DWORD step);
  void StepTaken();
  qke_main::CmainIDE* Main() const;
  std::vector<CGeneratePage*> page_;  // by number - 1 (the frame owns them)
  std::unique_ptr<view::CView> frame_;  // the picture's frame
};

// The directories window: the data inspector's directories editor over
// the generation compiler's rules, with OK and Cancel.
class CDirectoriesWindow : public vwin::CWindow {
 public:
  ~CDirectoriesWindow() override;
  void Init(qke_com::CcomIDE* ide, qk_comp::CCompiler* compiler);
  std::uint32_t Exec() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;
  qk_dired::CDirectoriesEditor* Editor = nullptr;
  vcont::CButton OK;
  vcont::CButton Cancel;
};

// Run the wizard modally above the owner (mode 3) and dispose of it; the
// run's answer (4 finished, 5 cancelled).
DWORD DoGenerateApplication(view::CNodeView* owner, qke_com::CcomIDE* ide, const vcore::TRect& rect, DWORD pathHigh,
                            const char* path, TGenerateRecord* record);
DWORD DoGenerateLibrary(view::CNodeView* owner, qke_com::CcomIDE* ide, const vcore::TRect& rect, DWORD pathHigh,
                        const char* path, TGenerateRecord* record);

// The wizard whose modal run is on (null: none), for the tools and tests
// that drive it.
CGenerateWizard* RunningWizard();

}  // namespace qke_gen
