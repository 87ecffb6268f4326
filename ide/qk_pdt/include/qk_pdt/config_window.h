// The inspector window: one driver's configuration in two tabs, the
// parameter sheet above the channel table ("Parametry") and the PAR text
// ("Textový editor"), with the message list below them, and the commands
// that translate the text into the document, apply the document to the
// text, save the PAR and DMF files, repair the channel map and close.
//
// The document and the PAR text stay in step through each change of tab:
// the text is translated when tab 1 becomes active, the document written
// back when tab 2 does; a translation with errors keeps tab 2. The DMF
// text is an invisible text buffer, neither opened nor written for a
// driver that enumerates its own channels.
//
// Settings: the window's place, "WinMax" and "InPar" under the
// environment's settings key "\driver config tool", the sheet's layout
// under its subkey "Sheet", the keyword colours under "\text editor".
//
// Threads: the GUI thread only. Ownership: the window owns its views, its
// document and the message positions; it frees the driver library when it
// ends. The callback and the configurator are the environment's. Errors:
// file problems are shown in message boxes, PDT and PAR problems in the
// message list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qk_pdt/defnode.h"
#include "qk_pdt/document.h"
#include "qk_pdt/window.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/module.h"

namespace dv_note {
class CTextView;
}
namespace sheetlib {
class CSheetScroller;
}
namespace vcont {
class CListBox;
}
namespace vsplit {
class CSplitterPane;
}
namespace vtab {
class CTab;
}
namespace vtool {
class CToolBox;
}
namespace view {
class CMenuBar;
}
namespace vpdt {
class CAbstractPdtIdeCallBack;
}

namespace qk_pdt {

class CChannelTableView;
class CDriverConfigurator;
class CParSheetView;

// The inspector's commands.
enum : std::uint32_t {
  cmCloseNow = 5,
  cmClose = 33,
  cmMessageChosen = 73,
  cmSave = 1100,
  cmApply = 1101,
  cmInsert = 1102,
  cmRemove = 1103,
  cmAdd = 1104,
  cmSearchDevices = 1105,
  cmDriverDescription = 1106,
  cmRepairChannelMap = 1107,
};
// The tabs, from 1.
inline constexpr DWORD kSheetTab = 1;
inline constexpr DWORD kTextTab = 2;
// The highest index of the inspector's paths.
inline constexpr DWORD kPathHigh = 259;

// The settings key of the inspector and of the text editor's colours,
// under the environment's settings path.
inline constexpr const char* kInspectorSettings = "\\driver config tool";
inline constexpr const char* kTextEditorSettings = "\\text editor";

// The place of a message in the PAR text: line from 1 (kNoLine none),
// position from 1 (0 the start of the line).
struct TMessagePosition {
  DWORD line = kNoLine;
  DWORD position = 0;
};

// A one-line status view: its text in a shaded frame.
class CStatusLine : public view::CView {
 public:
  std::string text;
  void PaintView() override;
  std::int32_t Height() const;
};

// The caption above the channel table: its frame, the channel icon and
// "Definované kanály"; the channel table's scroller is its child, 25
// pixels below its top.
class CChannelHeader : public view::CNodeView {
 public:
  static constexpr std::int32_t kCaptionHeight = 25;
  sheetlib::CSheetScroller* scroller = nullptr;
  void PaintView() override;
  void NewRect(const vcore::TRect& rect) override;
};

// The small window "Překlad" shown while the PAR text is translated:
// "Překládají se data..." centred in it; command 33 closes it.
class CTranslateProgress : public vwin::CWindow {
 public:
  static constexpr std::int32_t kWidth = 200;
  static constexpr std::int32_t kHeight = 70;
  void Init(std::int32_t x, std::int32_t y);
  void PaintView() override;
};

class CConfigWindow : public vwin::CWindow, public CConfigWindowBase {
 public:
  CParSheetView* sheet = nullptr;
  sheetlib::CSheetScroller* sheetScroller = nullptr;
  CChannelTableView* channelTable = nullptr;
  sheetlib::CSheetScroller* channelScroller = nullptr;
  CChannelHeader* channelHeader = nullptr;
  vtab::CTab* tabs = nullptr;
  vtool::CToolBox* toolBox = nullptr;
  // The PAR editor's tools after the window's own four, shown while tab 2
  // is active.
  vtool::CToolBox* textToolBox = nullptr;
  CStatusLine* statusLine = nullptr;
  dv_note::CTextView* parView = nullptr;
  vdata::CDataContainer* parContainer = nullptr;
  dv_note::CTextView* dmfView = nullptr;
  view::CMenuBar* menuBar = nullptr;
  vcont::CListBox* messageList = nullptr;
  vsplit::CSplitterPane* splitter = nullptr;
  vsplit::CSplitterPane* pageSplitter = nullptr;
  CParDocument document;
  BYTE closing = 0;
  BYTE modified = 0;
  DWORD statusFlags = 0;
  char driverName[kTextHigh + 1] = {};
  BYTE forceTabChange = 0;
  BYTE maximiseOnShow = 0;
  std::int32_t keywordColour = -1;
  vpdt::CAbstractPdtIdeCallBack* callback = nullptr;
  CDriverConfigurator* configurator = nullptr;
  char dmfPath[kPathHigh + 1] = {};
  char parPath[kPathHigh + 1] = {};
  char pdtPath[kPathHigh + 1] = {};
  BYTE driverEnumeratesChannels = 0;
  std::vector<TMessagePosition> positions;
  DWORD currentIndex = 0;  // from 1; 0 none
  DWORD errorCount = 0;
  // The driver library (freed when the window ends); null when it did not
  // load.
  w32::HMODULE driverLibrary = nullptr;
  // Menu and tool states of the window's commands.
  bool IsCommandEnabled(std::uint32_t command) const;

  CConfigWindow();
  ~CConfigWindow() override;

  bool Init(const vcore::TRect& rect, DWORD nameHigh, const char* name, const char* pdt, const char* par,
            const char* dmf, vpdt::CAbstractPdtIdeCallBack* cb, CDriverConfigurator* conf);
  void RestoreSettings();
  void ColourKeywords();
  // Shows the tool box in the window in place of the current one.
  void SetToolBox(vtool::CToolBox* box);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The splitter follows the window's interior, the tabs' pages the tabs.
  void NewRect(const vcore::TRect& rect) override;
  std::uint32_t Exec() override;
  void SetSelect(bool on) override;
  void SetVisible(bool on) override;

  // --- CConfigWindowBase --------------------------------------------------------------------
  void AddWarning(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line) override;
  void AddError(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line) override;
  void AddErrorAt(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line,
                  DWORD position) override;
  void AddFlags(DWORD mask) override { statusFlags |= mask; }
  void SelectChannelRow(DWORD row) override;
  void ChannelsChanged() override;
  void UpdateEditCommands(bool insert, bool remove, bool add) override;
  void SetHintText(DWORD kind, DWORD high, const char* text) override;
  void PostCommand(DWORD command, DWORD info) override;
  view::CEventHandler* BoxOwner() override { return this; }
  void AddMessagePosition(DWORD line, DWORD position);
  void ClearMessages();

  // --- Commands ---------------------------------------------------------------------------------
  bool CheckTabChange(DWORD tab);
  bool Translate();
  bool Apply();
  bool SaveChannelMap();
  bool SaveParameters();
  bool QueryClose();
  void RepairChannelMap();
  // Command 1105: the driver's device search.
  void SearchDevices();
  void NextMessage();
  void GotoChosenMessage();
  // The active tab, from 1.
  DWORD ActiveTab() const;

 private:
  void AddLine(bool error, DWORD high, const char* text, DWORD detailHigh, const char* detail);
  void Save(std::uint32_t command);
  void CloseCellEditors();
  bool SaveParView();
  void ShowMessages();
  void MoveEditorTo(const TMessagePosition& p);
  void SaveSettings();
  void EnableCommand(std::uint32_t command, bool on);
  bool ReadPdt();
  void BuildTextToolBox();
  bool OpenFile(dv_note::CTextView* view, const char* path, const char* title, const char* question,
                const char* cannotOpen, const char* cannotCreate);
  void ClearDocument();
};

// The environment's settings path for the inspector's keys ("\driver
// config tool" or "\text editor" appended).
std::string SettingsPath(const char* section);

// The window's rectangle from the stored "WinX", "WinY", "WinW", "WinD"
// (read in that order up to the first missing) in a work area of w x h:
// the stored one when all four exist, left < w - 200 and top < h - 100
// (and, when positive is asked, both above 0); else 700 x 500 centred.
vcore::TRect PlaceWindow(int found, const std::int32_t (&stored)[4], std::int32_t w, std::int32_t h,
                         bool positive);

}  // namespace qk_pdt
