// The new-application wizard (namespace qkw_newa): the options it
// collects (TApplicationOptions), the panel list of page 5
// (CPanelListElem), the wizard window (CNewApplicationWizard) with its
// page graph and finishing protocol, the creation of the application's
// folder and file, and the generator of the application source.
//
// A run: the plug-in's DoWizard makes the wizard, qk_wiz::RunWizard runs
// it above the environment's window. Finish on the last page creates the
// folder and file (CreateTargetFile, in PrepareFinish), writes the source
// (GenerateSource), asks the environment to open it and shows the
// summary; in mode 2 Finish on page 1 hands over or saves the skeleton.
//
// Generated text is code page 1250 with CR LF line ends. Texts written
// between apostrophes (the window title from the file name, the panel
// names in labels, tabs, items and buttons) double an apostrophe, as the
// application language reads it. The generator keeps the first failed
// write, so a failure followed by writes that succeed is still reported.
//
// CreateTargetFile leaves the process's current directory in the
// application's folder; the target path is joined once, before that, and
// Finish and the environment's open use it.
//
// Ownership: the wizard owns Panels and its page controls. Threads: the
// GUI thread, inside the wizard's modal run. Errors: messages go into the
// caller's buffer (highest index high), shown by the base window's box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_wiz/wizard.h"
#include "rtbase/file.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vdata.h"

namespace qkw_newa {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kNameHigh = 255;
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kWordHigh = 31;

// The wizard's flags and the name GetWizardInfo answers.
inline constexpr DWORD kWizardFlags = 0x103;
extern const char* const kWizardName;

// PanelConfig.
enum : INT { pcWithChoice = 1, pcWithoutChoice = 2, pcSinglePanel = 3 };
// MainPanelStyle.
enum : INT { psGivenSize = 1, psWholeScreen = 2 };
// TaskbarMode.
enum : INT { tbUnder = 1, tbAbove = 2, tbOutside = 3 };
// ControlsPlacement.
enum : INT { cpRight = 1, cpLeft = 2, cpTop = 3, cpBottom = 4 };
// SwitchMethod (0: none, set by the generator for configurations 2 and 3).
enum : INT {
  smNone = 0,
  smTabsAndKeys = 1,
  smMenuAndKeys = 2,
  smToggleAndKeys = 3,
  smButtonsAndKeys = 4,
  smAreasAndKeys = 5,
  smKeysOnly = 6,
  smTabs = 7,
  smMenu = 8,
  smToggle = 9,
  smButtons = 10,
  smAreas = 11,
};
inline constexpr INT kSwitchMethods = 11;

// The switching element a method shows, and whether it has hot keys.
enum TSwitchElement { seNone, seTabs, seMenu, seToggle, seButtons, seAreas };
TSwitchElement SwitchElementOf(INT method);
bool HasHotKeys(INT method);

// One panel of page 5.
class CPanelListElem final : public vlist::CBListElem {
 public:
  char Name[kNameHigh + 1] = {};
  char Event[kWordHigh + 1] = {};
  char Flags[kWordHigh + 1] = {};
  char Key[kWordHigh + 1] = {};
};

// The key names of page 5 (63), the event and flag words.
inline constexpr std::size_t kKeyNames = 63;
extern const char* const KeyNames[kKeyNames];
inline constexpr std::size_t kEventWords = 4;
extern const char* const EventWords[kEventWords];
inline constexpr std::size_t kFlagWords = 5;
extern const char* const FlagWords[kFlagWords];
// Panels with a default hot key.
inline constexpr INT kPanelsWithKeys = 48;
// Fills a panel as page 5 creates panel index (from 1): "panel_" and the
// index, "press" and the index-th key up to kPanelsWithKeys.
void DefaultPanel(CPanelListElem& panel, INT index);
// Brings the list to count elements as page 5 does (surplus dropped from
// the end, new ones appended with their defaults).
void FitPanels(vlist::CBList& panels, INT count);
void FreePanels(vlist::CBList& panels);

// The options the pages collect; the generator reads only these.
struct TApplicationOptions {
  TApplicationOptions();
  ~TApplicationOptions();
  TApplicationOptions(const TApplicationOptions&) = delete;
  TApplicationOptions& operator=(const TApplicationOptions&) = delete;

  BOOLEAN RealTime = 1;
  char FileName[kNameHigh + 1] = {};
  char Directory[kPathHigh + 1] = {};
  INT MainPanelStyle = psGivenSize;
  INT MainPanelX = 0;
  INT MainPanelY = 0;
  INT MainPanelWidth = 640;
  INT MainPanelDepth = 480;
  BOOLEAN CenterOnScreen = 1;
  INT TaskbarMode = tbOutside;
  BOOLEAN AdaptToResolution = 1;
  INT PanelConfig = pcWithChoice;
  INT PanelCount = 6;
  BOOLEAN MainPanelInWindow = 1;
  BOOLEAN NoResize = 1;
  INT SwitchMethod = smTabsAndKeys;
  vlist::CBList Panels;  // of CPanelListElem
  INT ControlsPlacement = cpRight;
  INT ControlsWidth = 100;
  INT ControlsDepth = 40;
  BOOLEAN GenerateTimingSelector = 1;
  double SelectorStep = 1.0;
  double InputTimeout = 0;
  double OutputTimeout = 0;
  double TimeErrorLimit = 0;
  BOOLEAN HardRealTime = 0;
  double PaintTimeLimit = 2.0;
  BOOLEAN ShowTimingInfo = 0;
  BOOLEAN SkipInitOutputs = 0;
  BOOLEAN NoAsyncEventsAtInit = 0;
};

// --- The generated text ----------------------------------------------------------------------

// Writes lines (CP1250, each ended with CR LF) into an open file and keeps
// the first error; after each line the core's busy window may refresh.
class CLineWriter {
 public:
  explicit CLineWriter(rtbase::HFILE file) : file_(file) {}
  void Line(const std::string& text);
  // The platform error of the first failed write, 0 when none failed.
  DWORD Error() const { return error_; }

 private:
  rtbase::HFILE file_;
  DWORD error_ = 0;
};

// The whole application source, its blocks in their order. Changes
// SwitchMethod (0 for configurations 2 and 3) and, for the whole screen,
// the main panel's four geometry members.
void WriteApplication(TApplicationOptions& o, CLineWriter& out);
// The 28 lines of the skeleton.
std::vector<std::string> SkeletonLines(const TApplicationOptions& o);
// A real in the runtime's general form with the digit count.
std::string Real(double value, INT digits);
// A text for between apostrophes: each apostrophe doubled.
std::string Quoted(const char* text);

// --- Folder and file ---------------------------------------------------------------------------

// Makes the folder (drive letters through the platform's drive mapping, a
// leading separator the root of the current drive, each level entered or
// created) current and creates the file in it; FALSE with the message.
bool CreateTargetFile(const char* directory, const char* fileName, DWORD high, char* message, rtbase::HFILE& file);
// The directory joined with the file name (a relative directory below the
// current one), as a full path.
std::string JoinedTarget(const char* directory, const char* fileName);

// --- The window ------------------------------------------------------------------------------

// The browse button's command (page 1), and the places of the frame's
// buttons (relative to the window's interior, from its right and bottom).
inline constexpr DWORD kCmBrowse = 4101;
inline constexpr std::int32_t kButtonsFromBottom = 27, kButtonW = 80, kButtonH = 24;
inline constexpr std::int32_t kBackFromRight = 310, kNextFromRight = 210, kCancelFromRight = 90;

// The pictures (resources of type kPictureType in the plug-in).
inline constexpr char kPictureType[] = "JPEGBinary";
inline constexpr std::uint32_t kBackgroundPicture = 101;
inline constexpr std::uint32_t kRealTimePicture = 102;
inline constexpr std::uint32_t kDataDrivenPicture = 103;
inline constexpr std::uint32_t kFirstPagePicture = 105;  // page 2; page n: 103 + n
inline constexpr std::uint32_t kSummaryPicture = 112;

// The controls of the page shown (null: not on this page). Views a page
// registers in the window are ended and freed by DoneOldObjects; views
// registered in a group (inGroups) end with the group and are freed after
// it.
struct TPageControls {
  std::vector<view::CView*> inGroups;
  // Page 1.
  vcont::CRadioButton* realTime = nullptr;
  vcont::CRadioButton* dataDriven = nullptr;
  vcont::CEditBox* fileName = nullptr;
  vcont::CEditBox* directory = nullptr;
  vdata::CDataView* background = nullptr;
  vcont::CButton* extraClose = nullptr;
  // Page 2.
  vcont::CRadioButton* style[2] = {};
  vcont::CStaticText* sizeText[4] = {};
  vcont::CIntegerCountBox* size[4] = {};
  vcont::CCheckBox* centre = nullptr;
  vcont::CRadioButton* taskbar[3] = {};
  vcont::CCheckBox* adapt = nullptr;
  // Page 3.
  vcont::CRadioButton* config[3] = {};
  vcont::CStaticText* countText = nullptr;
  vcont::CIntegerCountBox* count = nullptr;
  vcont::CCheckBox* inWindow = nullptr;
  vcont::CCheckBox* noResize = nullptr;
  // Page 4.
  vcont::CRadioButton* method[kSwitchMethods] = {};
  // Page 5: the name's edit box, the lists of names, events, flags and
  // keys, the three word boxes and their frames.
  vcont::CEditBox* name = nullptr;
  vcont::CListBox* lists[4] = {};
  vcont::CComboBox* words[3] = {};
  vcont::CButtonGroup* wordFrames[3] = {};
  // Page 6.
  vcont::CRadioButton* placement[4] = {};
  vcont::CIntegerCountBox* controlsWidth = nullptr;
  vcont::CIntegerCountBox* controlsDepth = nullptr;
  // Page 7.
  vcont::CCheckBox* selector = nullptr;
  vcont::CStaticText* stepText = nullptr;
  vcont::CRealCountBox* step = nullptr;
  // Page 8.
  vcont::CStaticText* delayText[3] = {};
  vcont::CRealCountBox* delay[3] = {};
  vcont::CCheckBox* hardRealTime = nullptr;
  vcont::CStaticText* paintText = nullptr;
  vcont::CRealCountBox* paint = nullptr;
  vcont::CCheckBox* showTiming = nullptr;
  vcont::CCheckBox* skipInit = nullptr;
  vcont::CCheckBox* noAsync = nullptr;
};

class CNewApplicationWizard : public qk_wiz::CWizard, public TApplicationOptions {
 public:
  CNewApplicationWizard();
  ~CNewApplicationWizard() override;

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void DoneOldObjects() override;
  void SetNewPage(BOOLEAN forward) override;
  void UpdateActualPage(vcore::TEvent event) override;
  void SetLastPage() override;
  BOOLEAN PrepareFinish(DWORD high, char* message) override;
  BOOLEAN Finish(DWORD high, char* message, DWORD* result) override;
  // A missing Directory is made only when the user answers Yes to the
  // question; FALSE keeps the wizard on its page with nothing made.
  BOOLEAN ConfirmFolder();
  virtual BOOLEAN ConfirmOverwrite();

  // Writes the application into TargetFile; FALSE with the message.
  BOOLEAN GenerateSource(DWORD high, char* message);
  BOOLEAN CreateTargetFile(DWORD high, char* message);

  rtbase::HFILE TargetFile = rtbase::INVALID_FILE;
  char TargetPath[kPathHigh + 1] = {};
  BOOLEAN FinishShown = 0;
  // The page's controls (for tests and the directory dialog).
  const TPageControls& Page() const { return page_; }

 private:
  // The page after the current one going forward.
  DWORD NextPage();
  void CloseTarget();
  // The pages (pages.cpp).
  void BuildPage();
  void BuildPage1();
  void BuildPage2();
  void BuildPage3();
  void BuildPage4();
  void BuildPage5();
  void BuildPage6();
  void BuildPage7();
  void BuildPage8();
  void BuildSummary();
  void TakePage5(const vcore::TEvent& event);
  void ShowPicture(std::uint32_t id);
  // Registers a view made with new in the window (before: in front of that
  // view) or in a group of the page.
  template <typename T>
  T* Add(T* view, view::CView* before = nullptr);
  template <typename T>
  T* AddTo(vcont::CButtonGroup* group, T* view);
  TPageControls page_;
  std::vector<view::CView*> behind_;  // paragraphs registered last
  bool forward_ = true;
};

// The wizard's module handle (pictures are loaded from it).
extern w32::HMODULE HThisDLLInstance;
void Init_();

}  // namespace qkw_newa
