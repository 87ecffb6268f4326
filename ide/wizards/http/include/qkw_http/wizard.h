// The HTTP application wizard (qkw_http::CHttpWizard): its window and
// pages, the checks made between pages, the port of the httpd instrument
// to insert, page 5's choice of controlled instruments and the order of
// the work Finish does. The plug-in's entry points (entry/) make it on
// the environment's current compiler.
//
// Pages: 1 target folder and name, 11 the httpd instruments and the port
// (only when another httpd instrument uses port 80), 2 appearance, 3 the
// instrument tree, 4 the chosen panels' parameters, 5 the controlled
// instruments, 9 Finish, 10 the generation's errors. Page views are made
// the first time their page is built and only hidden when it is left, so
// what the engineer typed stays while the wizard runs.
//
// The application changes only on Finish, and only once the support files
// are copied: the httpd instruments marked for deletion are deleted then,
// so a failed copy leaves the application as it was. Finish then writes
// the pages and the httpd instrument's text (generation.cpp) and hands the
// text to the environment, which inserts the instrument.
//
// The appearance table's two access-level rows stay hidden (the table
// reports five rows), so their texts stay empty and one generation pass
// serves every page.
//
// Module-wide: the current compiler, the running wizard and the target
// folder, valid during one DoWizard call; the module handle and the icon
// records of the library (icons.cpp).
//
// Ownership: the wizard owns its page views, the httpd list, the httpd
// text view and the chosen-panel list's elements; the tree's elements own
// the page documents. Threads: the GUI thread, inside the environment's
// modal loop. Errors: message boxes and the lines of the message list.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_wiz/wizard.h"
#include "qkw_http/check_views.h"
#include "qkw_http/panel_tree.h"
#include "qkw_http/tables.h"
#include "qkw_http/texts.h"
#include "sheetlib/sheetview.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "w32/module.h"

namespace qk_comp {
class CCompiler;
}
namespace dv_note {
class CTextView;
}

namespace qkw_http {

inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kAppNameHigh = 63;

// What GetWizardInfo answers.
inline constexpr DWORD kWizardFlags = 0x50008;
extern const char* const kWizardName;
inline constexpr DWORD kWizardIcon = 1005;

// The icon records of the library (resource type kIconType).
inline constexpr std::uint32_t kIconType = 4192;
enum TIconRecord : std::uint32_t {
  irFirst = 1001,
  irMarkedForDeletion = 1002,
  irError = 1003,
  irInstallationError = 1004,
  irWizard = 1005,
};
vgr::TIcon IconRecord(std::uint32_t resource);
void InitIcons(w32::HMODULE module);
void DoneIcons();

// The picture of page 1.
inline constexpr char kPictureType[] = "JPEGBinary";
inline constexpr std::uint32_t kPicture = 101;

// The pages.
enum TPage : DWORD {
  pgNone = 0,
  pgTarget = 1,
  pgAppearance = 2,
  pgTree = 3,
  pgParameters = 4,
  pgControls = 5,
  pgFinish = 9,
  pgErrors = 10,
  pgPort = 11,
};

// The page buttons' commands.
enum : DWORD {
  kCmBrowse = 1001,
  kCmDeleteHttpd = 1002,
  kCmMarkAll = 1003,
  kCmAllInPanel = 1004,
  kCmAllInApplication = 1005,
};
// The combo box's change notifications.
inline constexpr DWORD kComboChanged[] = {70, 74};

// The settings of the environment that remember the folder.
inline constexpr char kSettingsSection[] = "HTML Wizard";
inline constexpr char kAppNameKey[] = "App Name";
inline constexpr char kDirKey[] = "Dir";
inline constexpr char kPathKey[] = "Path";
// The installation registry's kind and the support files' folder below
// the run directory when the registry names none.
inline constexpr std::uint32_t kInstallationKind = 1;
inline constexpr char kSupportFolder[] = "qkw_http";

// The port range refused, and the port an httpd instrument takes when it
// names none.
inline constexpr DWORD kRefusedPortLow = 1024;
inline constexpr DWORD kRefusedPortHigh = 5120;
inline constexpr DWORD kFirstHighPortRefused = 16384;
inline constexpr DWORD kDefaultPort = 80;
inline constexpr std::int32_t kHighestPort = 16383;
bool PortAllowed(DWORD port);

// The support files copied into the target folder.
inline constexpr std::size_t kSupportFiles = 23;
extern const char* const SupportFiles[kSupportFiles];

class CHttpWizard : public qk_wiz::CWizard {
 public:
  CHttpWizard();
  ~CHttpWizard() override;

  void InitPages(const vcore::TRect& rect);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void DoneOldObjects() override;
  void SetNewPage(BOOLEAN forward) override;
  BOOLEAN PrepareFinish(DWORD high, char* message) override;
  virtual BOOLEAN GeneratePass();

  BOOLEAN Generate();
  BOOLEAN FindHttpdInstruments();
  BOOLEAN CopySupportFiles();
  void AddMessage(const char* text, vgr::TIcon icon, vgr::TColor color);
  void ClearMessages();
  // Page 5.
  BOOLEAN FillPanelCombo();
  void ShowPanelControls();
  CPageDocument* FindPageDocument(const char* name);

  DWORD page = pgNone;
  DWORD previousPage = pgTarget;
  DWORD ipPort = kDefaultPort;
  CHttpdInstrumentList* httpdInstruments = nullptr;
  vlist::CList chosenPanels;  // of CPageDocumentElem
  dv_note::CTextView* httpdText = nullptr;
  CAppearanceTable* appearance = nullptr;
  sheetlib::CSheetScroller* appearanceScroller = nullptr;
  CPanelTree* tree = nullptr;
  CPanelParameterTable* parameters = nullptr;
  sheetlib::CSheetScroller* parametersScroller = nullptr;
  vcont::CComboBox* panelCombo = nullptr;
  CCheckListBox* controlList = nullptr;
  CPageDocumentElem* currentPanel = nullptr;
  vcont::CListBox* messageList = nullptr;
  vcont::CIntegerCountBox* portBox = nullptr;
  vcont::CStaticText* pageCaption = nullptr;
  vcont::CParagraphText* pageText = nullptr;
  vcont::CStaticText* prompt1 = nullptr;
  vcont::CStaticText* prompt2 = nullptr;
  vcont::CEditBox* directoryBox = nullptr;
  vcont::CEditBox* nameBox = nullptr;
  vcont::CParagraphText* secondText = nullptr;
  vcont::CButton* pageButton = nullptr;
  vcont::CButton* applicationButton = nullptr;

 private:
  void BuildPage();
  void BuildTarget();
  void BuildPort();
  void BuildAppearance();
  void BuildTree();
  void BuildParameters();
  void BuildControls();
  void BuildFinish();
  void BuildErrors();
  bool LeaveTarget();
  bool LeavePort();
  void ShowCaption(const char* caption);
  // Where the page's text starts: under its title.
  std::int32_t TextTop() const;
  void ShowText(vcont::CParagraphText*& view, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                const char* text);
  void ShowStatic(vcont::CStaticText*& view, std::int32_t x, std::int32_t y, std::int32_t w, const char* text);
  void ShowPageButton(std::int32_t x, std::int32_t y, std::int32_t w, const char* text, DWORD command);
  void FillHttpdLines();
  void NamesRedefinedBox();
  template <typename T>
  T* Add(T* view);
  std::vector<view::CView*> pageViews_;
  vcore::TRect pictureRect_{};
  std::int32_t pictureTop_ = 0;
};

// Module-wide data of one DoWizard call.
extern qk_comp::CCompiler* CurrentCompiler;
extern CHttpWizard* RunningWizard;
extern char TargetDirectory[kPathHigh + 1];
extern w32::HMODULE HThisDLLInstance;

// The default target folder: "Dir" when "App Name" is the application's
// source, else the folder where the application's directories put a new
// "index.htm".
void DefaultTargetDirectory(qk_comp::CCompiler& compiler, DWORD high, char* dir);

// The run of DoWizard on the parent: FALSE without a compiler (quietly)
// or without the httpd class (with the box).
BOOLEAN RunHttpWizard(view::CNodeView* parent);

void Init_();

}  // namespace qkw_http

namespace qkw_ht_ {
void Init_();
}
namespace qkw_ht_f {
void Init_();
}
