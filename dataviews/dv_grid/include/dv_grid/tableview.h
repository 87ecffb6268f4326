// The table DataView: dv_grid::CTableView, the spreadsheet document of the
// system, with its life cycle (construction, Init, Clear, ClearAllLayers,
// CopyData, Done and the disposal of its friend views), its event entry
// and the commands it serves itself (undo and redo, clearing all layers,
// the user page breaks), the commands every view serves (printing, the
// about box, help, go to, the layer lock), the shortcut keys (quick
// styles, multi-line text, text case), the friend views of a window of its
// own (menu bar, tool box with the edit line, status bar, headers and
// corners), the host operations of the table's procedure
// language, the window title, the progress bar, the modified mark and the
// tool box's font and justification state; the picture of the cell pane
// (its geometry and scrolling, the layout and output of one cell,
// painting, grid lines and borders, the inverted marks, printing and page
// breaks); and the library's DataView entry points.
//
// Callers: the DataView registry (through the entry points below), the
// table instrument and the spreadsheet editor (they derive their own view
// classes and use the constructor, Init, Done, ReceiveEvent, PaintModified,
// GetXPos, GetYPos, DisplayUpdate, CellExist ...), the import/export
// plug-in (GetXPos, GetYPos and the progress bar operations).
// Argument orders: SetLogPos takes row then column; CopyCutData, SelFrom and
// SelTo take column then row.
//
// Ownership: the view owns its data table (PDTA), its document record
// (PDocRec), its frame list, its progress bar and the elements of its
// lists; Done frees them. The friend views (menu bar, tool box, status bar,
// headers, corners, layer bar) belong to the view's window; the view only
// points at them and ends them in DoneFriendWinViews and DoneFriendViews.
// A view made by InitDataView belongs to the caller, who ends it with
// vdata::DoneDataView; Done may be called more than once.
// Threads: the GUI thread creates, uses and disposes the view.
// Errors: bad counts are clamped (Init); a missing import/export plug-in
// leaves the native format alone in the format lists; a find history that
// cannot be read or written is left as it is; an absent friend view is
// skipped. None of these is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dv_grid/areas.h"
#include "dv_grid/barview.h"
#include "dv_grid/bfstream.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/datatable.h"
#include "dv_grid/dlg_bytes.h"
#include "dv_grid/dlg_counts.h"
#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/editline.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/frames.h"
#include "dv_grid/grapharea.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/layers.h"
#include "dv_grid/points.h"
#include "dv_grid/sizes.h"
#include "dv_grid/sw_comp.h"
#include "dv_grid/texts.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vhelp.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace dv_grid {

// The dimensions of the data model.
inline constexpr std::int32_t kMaxRows = 8192;
inline constexpr std::int32_t kMaxCols = 256;
inline constexpr std::int32_t kMaxLayerIndex = 64;
// The size of the document record: creation date, time code, a word, and
// 64 layer lock records of 9 bytes.
inline constexpr std::uint32_t kDocRecSize = 592;
inline constexpr std::uint32_t kDocRecLocks = 16;
inline constexpr std::uint32_t kLayerLockSize = 9;
// Room of the short texts of the view.
inline constexpr std::uint32_t kTextHigh = 255;
inline constexpr std::uint32_t kTitleHigh = 79;
inline constexpr std::uint32_t kFileNameHigh = 259;
// Event codes the view sends to SendEvent.
inline constexpr std::uint32_t kEvCell = 4000;
inline constexpr std::uint32_t kEvDataChanged = 4001;
inline constexpr std::uint32_t kEvSelection = 4002;
// The notification of a changed document, sent to the owner.
inline constexpr std::uint32_t kEventNotify = 0x4000;
inline constexpr std::uint32_t kCmDocumentChanged = 580;
// Event kinds the view routes.
inline constexpr std::uint32_t evDrop = 0x800;
inline constexpr std::uint32_t evCommand = 0x1000;
inline constexpr std::uint32_t evBroadcast = 0x2000;
inline constexpr std::uint32_t evCommands = evCommand | evBroadcast;
inline constexpr std::uint32_t evNotify = kEventNotify;
// An embedded DataView asks to be edited in a window of its own, and
// comes back (Data: the DataView itself); a view with this option bit
// takes no drops.
inline constexpr std::uint32_t kEvTakeOutDataView = 93;
inline constexpr std::uint32_t kEvPutBackDataView = 595;
inline constexpr std::uint32_t kNoDropOption = 1u << 4;
// Commands the view serves itself.
inline constexpr std::uint32_t cmSave = 195;
inline constexpr std::uint32_t cmPaste = 211;
inline constexpr std::uint32_t cmEndEditLine = 2053;
inline constexpr std::uint32_t cmClearAllLayers = 2075;
inline constexpr std::uint32_t cmCornerClick = 2119;
inline constexpr std::uint32_t cmUndo = 2122;
inline constexpr std::uint32_t cmRedo = 2123;
inline constexpr std::uint32_t cmUndoState = 2128;
inline constexpr std::uint32_t cmClearUserBreaks = 2512;
// Commands the editing of cells raises, enables or serves.
inline constexpr std::uint32_t cmSaveAs = 196;
inline constexpr std::uint32_t cmCut = 209;
inline constexpr std::uint32_t cmCopy = 210;
inline constexpr std::uint32_t cmPickDelete = 212;
inline constexpr std::uint32_t cmFind = 224;
inline constexpr std::uint32_t cmReplace = 225;
inline constexpr std::uint32_t cmDelete = 2001;
inline constexpr std::uint32_t cmGraph = 2004;
inline constexpr std::uint32_t cmDate = 2026;
inline constexpr std::uint32_t cmTime = 2027;
inline constexpr std::uint32_t cmPicture = 2028;
inline constexpr std::uint32_t cmInsertRow = 2032;
inline constexpr std::uint32_t cmInsertCol = 2033;
inline constexpr std::uint32_t cmDeleteRow = 2034;
inline constexpr std::uint32_t cmDeleteCol = 2035;
inline constexpr std::uint32_t cmGoTo = 2036;
inline constexpr std::uint32_t cmEditItem = 2037;
inline constexpr std::uint32_t cmRecalculate = 2046;
inline constexpr std::uint32_t cmSeries = 2051;
inline constexpr std::uint32_t cmToolDeleteRow = 2056;
inline constexpr std::uint32_t cmToolInsertRow = 2057;
inline constexpr std::uint32_t cmToolDeleteCol = 2058;
inline constexpr std::uint32_t cmToolInsertCol = 2059;
inline constexpr std::uint32_t cmMarkPrintArea = 2061;
inline constexpr std::uint32_t cmCancelPrintArea = 2062;
inline constexpr std::uint32_t cmSort = 2069;
inline constexpr std::uint32_t cmMarkByKeys = 2074;
inline constexpr std::uint32_t cmMarkBlock = 2104;
inline constexpr std::uint32_t cmDeselect = 2152;
inline constexpr std::uint32_t cmLockLayer = 2155;
inline constexpr std::uint32_t cmUnlockLayer = 2156;
inline constexpr std::uint32_t cmNextLayer = 2349;
inline constexpr std::uint32_t cmPrevLayer = 2350;
inline constexpr std::uint32_t cmSetPageBreak = 2510;
inline constexpr std::uint32_t cmRemovePageBreak = 2511;
// The kinds of RO: a protected cell, protected cells in a block, a file
// opened read-only, a locked layer.
enum : std::uint32_t { roCell = 1, roBlock = 2, roFile = 3, roLayer = 4 };
// The protection bits of a cell that forbid writing it, and the one that
// hides its contents from the edit line.
inline constexpr std::uint8_t kWriteProtected = gr_dta::caArrayMember | gr_dta::caLocked;
// Keys whose character is below this one do not type into a cell.
inline constexpr std::uint32_t kFirstPrintable = 32;
// Directions of MoveDir.
enum : std::int32_t { mdLeft = 1, mdRight = 2, mdUp = 3, mdDown = 4 };
// Further commands of the menu bar and the tool box of a table in its own
// window (the handlers are the command dispatcher's).
inline constexpr std::uint32_t cmSaveWithLock = 2159;
inline constexpr std::uint32_t cmStyleBox = 2030;
inline constexpr std::uint32_t cmCellFormat = 2139;
inline constexpr std::uint32_t cmColWidth = 2023, cmHideCols = 2112, cmShowCols = 2113;
inline constexpr std::uint32_t cmRowHeight = 2024, cmHideRows = 2114, cmShowRows = 2115;
inline constexpr std::uint32_t cmConstants = 2067, cmMacros = 2068;
inline constexpr std::uint32_t cmLayerSetup = 2072;
// Display options of the layers (checked while the table has layers).
inline constexpr std::uint32_t cmTable3D = 2070, cmLayerTabs = 2073;
inline constexpr std::uint32_t cmLockTitles = 2110;
inline constexpr std::uint32_t cmAutoBreaks = 2509;
inline constexpr std::uint32_t cmProperties = 2140;
// Marks an area: Data points to four words, the anchor's row and column
// and then the other corner's row and column.
inline constexpr std::uint32_t cmMarkItem = 2120;
// The layer settings box appended a layer: Info holds its number.
inline constexpr std::uint32_t cmLayerAppended = 2352;
inline constexpr std::uint32_t cmFirstDataViewKind = 2200;
inline constexpr std::uint32_t cmFrameBottom = 2041, cmFrameTop = 2040, cmFrameDown = 2039, cmFrameUp = 2038;
inline constexpr std::uint32_t cmFrameDelete = 2042, cmFrameMove = 2107, cmFrameCopy = 2108;
// The commands that only a table with layers offers.
inline constexpr std::uint32_t kLayerCommands[] = {cmLayerSetup, cmLayerTabs, cmClearAllLayers, cmFrameMove};
inline constexpr std::uint32_t cmFrameBorder = 2060, cmFrameProperties = 2280;
inline constexpr std::uint32_t cmHelpContents = 2102, cmHelpIndex = 2103, cmAboutFile = 2121, cmAbout = 2100;
// The commands every view serves (ReceiveCommonCommand).
inline constexpr std::uint32_t cmHelpTopic = 2101, cmHelpContentsPage = 3501, cmHelpIndexPage = 3502;
inline constexpr std::uint32_t cmHelpReceiver = 3500;
inline constexpr std::uint32_t cmPrintKeepLayers = 2076;
inline constexpr std::uint32_t cmCalcLogDim = 2150, cmCalcSelectArea = 2151;
inline constexpr std::uint32_t cmFindAgain = 226;
inline constexpr std::uint32_t cmSum = 2008, cmAverage = 2055, cmMakeTable = 2013;
inline constexpr std::uint32_t cmFontUp = 2016, cmFontDown = 2017;
inline constexpr std::uint32_t cmBorderButton = 2171, cmTextColorButton = 2172, cmBackColorButton = 2173;
// The framework's stock mouse cursors of the fill handle and of marking.
inline constexpr std::uint32_t kFillMouse = 7;
inline constexpr std::uint32_t kMarkMouse = 8;
// The items of the pick menu's "Nastavení" pop-up.
inline constexpr std::uint32_t cmTableColors = 2043;
inline constexpr std::uint32_t cmGridDialog = 2044;
inline constexpr std::uint32_t cmHeaderFooter = 2063;
// The text-style and justification buttons of the tool box, and the bits
// of TextAttr that keep their pressed state (bit n for kTextButtons[n]).
inline constexpr std::uint32_t cmBold = 2009;
inline constexpr std::uint32_t cmItalic = 2010;
inline constexpr std::uint32_t cmUnderline = 2011;
inline constexpr std::uint32_t cmStrike = 2111;
inline constexpr std::uint32_t cmJustifyLeft = 2005;
inline constexpr std::uint32_t cmJustifyCenter = 2006;
inline constexpr std::uint32_t cmJustifyRight = 2007;
inline constexpr std::uint32_t cmMultiLine = 2064;
inline constexpr std::uint32_t kTextButtons[8] = {cmBold,          cmItalic,       cmUnderline,    cmStrike,
                                                  cmJustifyLeft,   cmJustifyRight, cmJustifyCenter, cmMultiLine};
// Bits of a justification word that SetButtonsJustify reads.
enum : std::uint32_t {
  jwLeft = 1u << 1,
  jwCenter = 1u << 2,
  jwRight = 1u << 3,
  jwLines = 1u << 9,
};
// Bits of PaintStatus.
enum : std::uint32_t {
  psStatusBar = 1u << 0,
  psToolBox = 1u << 1,
  psColHead = 1u << 2,
  psRowHead = 1u << 3,
  psLayerBar = 1u << 5,
};
// The sides of a cell's borders, in the order of the item's records.
enum : std::uint32_t { bsTop = 0, bsBottom = 1, bsLeft = 2, bsRight = 3 };
// The bit of the column and row flags that marks a user page break.
inline constexpr std::uint32_t kUserBreakBit = 2;

// State bits.
enum : std::uint32_t {
  stNoSelBorder = 1u << 0,
  stNoPrintBorder = 1u << 2,
  stShifting = 1u << 4,
  stLineRegion = 1u << 5,
  stRecalculating = 1u << 6,
  stReadOnlySetting = 1u << 7,
  stPrinting = 1u << 9,
  stDisposing = 1u << 13,
  stMarkCols = 1u << 14,
  stMarkRows = 1u << 15,
  stSaveLocked = 1u << 16,
};
// What a block copy takes (PasteMode, CopyCutData).
enum : std::uint32_t {
  pmValues = 1u << 0,
  pmAttributes = 1u << 1,
  pmSizes = 1u << 2,
  pmAll = pmValues | pmAttributes | pmSizes,
  pmPaste = 1u << 31,
};
// SelBorderState: the block frame shown, not painted yet, hidden.
inline constexpr std::int32_t kSelBorderShown = 1, kSelBorderUnpainted = 2, kSelBorderHidden = 3;
// Options bits.
enum : std::uint32_t {
  opEditor = 1u << 0,
  opProgramFrames = 1u << 1,
  opEmbedded = 1u << 2,
  opRegistered = 1u << 3,
  opNoClipRecalc = 1u << 6,
  opSelectNewFrame = 1u << 7,
  opAreaCommand = 1u << 8,
  // While one item is repainted, the cells its old text covered are cleared.
  opClearAround = 1u << 8,
  opUndo = 1u << 9,
  opReadOnlyFile = 1u << 10,
  opStreamSave = 1u << 12,
  opMouseMarking = 1u << 13,
  opAddArea = 1u << 15,
};

// Results of OpenData: read; a password prompt cancelled or a wrong opening
// password (the document stays as cleared); not a readable table file.
inline constexpr std::uint32_t kOpenDone = 0;
inline constexpr std::uint32_t kOpenCancelled = 1;
inline constexpr std::uint32_t kOpenDamaged = 10;
// Results of RdCryptHeader: go on, open read-only, cancelled or a wrong
// password; kOpenDamaged for a failure.
inline constexpr std::uint32_t kCryptOpen = 0;
inline constexpr std::uint32_t kCryptReadOnly = 1;
inline constexpr std::uint32_t kCryptCancelled = 2;
// The file size field's offset in the stored cipher header (the checksum
// follows it).
inline constexpr std::uint32_t kCphSizeOffset = 37;

// Common settings of the stand-alone editor.
struct TCommonRec {
  std::uint8_t backup = 1;
  std::uint32_t backupCopies = 1;
  std::int32_t newLayers = 3;
  std::int32_t fileList = 8;
  std::uint8_t undo = 0;
  std::int32_t undoSizeMB = 16;
};

// Page numbering, header and footer of printed pages.
struct TPrintPage {
  std::int32_t firstPage = 1;
  std::int32_t page = 1;
  std::uint8_t frame = 0;
  char name[13] = {};
  char date[13] = {};
  char time[13] = {};
  std::uint8_t headerShown = 1;
  char header[82] = "@N";
  std::uint32_t headerFont = 0;
  std::uint32_t headerReserved = 0;
  std::uint32_t headerJustify = 4;
  std::uint8_t footerShown = 1;
  char footer[82] = "#";
  std::uint32_t footerFont = 0;
  std::uint32_t footerReserved = 0;
  std::uint32_t footerJustify = 4;
};

// Iteration settings of recalculation: a packed record of 13 bytes (the
// iterate byte, the iteration count 1 to 1000 and the change 0.01 to 100).
#pragma pack(push, 1)
struct TCalculate {
  std::uint8_t iterate = 0;
  std::int32_t maxIterations = 20;
  double maxDeviation = 0.01;
};
#pragma pack(pop)
static_assert(sizeof(TCalculate) == 13 && offsetof(TCalculate, maxIterations) == 1 &&
              offsetof(TCalculate, maxDeviation) == 5);

// File information of the file-info box; the total is the progress bar's.
struct TInfo {
  std::uint32_t kind = 0;
  char fileName[kFileNameHigh + 1] = {};
  std::uint32_t barTotal = 0;
  std::uint32_t more[4] = {};
};

// One format of OpenIds and SaveIds.
class CFormatElem final : public vlist::CBListElem {
 public:
  char id[32] = {};
  char description[81] = {};
};

// One text of a list (find history, DataView kinds): the find box's.
using CTextElem = sw_dlg::CTextListElem;

class CTableView : public sw_comp::CAbstractTableView {
 public:
  CTableView();
  ~CTableView() override;

  // --- Life cycle ---------------------------------------------------------------------------------
  // rows and cols above the limits (or the sentinels 0x7FFFFFFF and -1)
  // become 8192 and 256; below 1 they become 1.
  void Init(std::int32_t rows, std::int32_t cols, const vdata::TRect& rect);
  void Done() override;
  void Clear() override;
  void ClearAllLayers(bool reset);
  void CopyData(vdata::CDataView* source) override;

  // --- Overrides of the DataView ------------------------------------------------------------------
  void LoadModule() override;
  vdata::TStr3_ GetDataId() override;
  void SetEditable(bool editable) override;
  void SetEmbedded(bool embedded) override;
  // Registered by a container that embeds the view (not its own data
  // window's): Options bit 3 set and the block frame to be painted anew.
  // Taken out of such a container: the block frame hidden, the marks and
  // the frame handles gone, bit 3 cleared.
  void ContainerRegister(vdata::CDataContainer* container) override;
  // Paste (211) follows the clipboard in the pick menu, the menu bar and
  // the tool box, then the framework's selection.
  void SetSelect(bool select) override;
  bool DataEmpty() override;
  // The friend views of the view's window: menu bar, tool box and status
  // bar; and headers, corner views and layer bar. Each pointer is null
  // afterwards, so a second call (or Done) disposes nothing twice.
  void DoneFriendWinViews() override;
  void DoneFriendViews() override;
  // Routes an event: notifications, the subclass's codes, drops, then the
  // commands of an editable view (ReceiveEditCommand); the rest goes to
  // the framework.
  void ReceiveEvent(vcore::TEvent* event) override;

  // --- The host of the procedure language ---------------------------------------------------------
  std::int32_t GetIdOfName(std::uint32_t sigHigh, const char* signature) override;
  bool Invoke(std::int32_t id, sw_expr::TValueArray values, sw_expr::TValue* result, std::uint32_t flags,
              std::uint32_t msgHigh, char* msg) override;
  bool PutValue(std::int32_t layer, std::int32_t row, std::int32_t col, sw_expr::TValue value) override;

  // --- Own operations -----------------------------------------------------------------------------
  // A hook for subclasses: the view's notifications (kEvCell ...).
  virtual void SendEvent(std::uint32_t code);
  virtual vdata::CDataView* Copy();
  // Rebuilds the window title.
  virtual void CreateTitle();

  // Serves one command of an editable view and stops the event; an id it
  // does not serve goes to the framework (after 195, save, the document is
  // no longer marked modified).
  void ReceiveEditCommand(vcore::TEvent* event);
  // SendEvent(kEvCell), then kEvDataChanged when the data changed.
  void OnCell();
  // TRUE when the cell reference is valid; else FALSE and the message
  // (cut at high) of the first failing check: layer, row, column.
  bool CellExist(std::uint32_t layer, std::uint32_t row, std::uint32_t col, std::uint32_t high, char* msg);
  // The modified mark: the saved flag and the owner's notification.
  void PaintModified(bool modified);
  // The progress bar of a long operation: over the status bar when it is
  // shown, else a strip along the view's bottom edge, none in an embedded
  // view; Info's total is set in every case. Without a bar the other three
  // do nothing.
  void InitBarView(std::uint32_t total);
  void SetBarView(std::uint32_t position);
  void IncBarView(std::uint32_t step);
  void DoneBarView();
  // Repaints the view and its header views.
  void DisplayUpdate();
  // The text-style buttons and the font and size boxes of the tool box
  // follow the font of the data table's current cell.
  void SetFont();
  // The size box refilled with the sizes of the font the font box selects.
  void RefillSizeCombo();
  // The item of the font box for a font name with or without its script
  // part (" (...)"), from 1; -1 when none matches.
  std::int32_t FindFontItem(const char* name);
  // Exactly one justification button pressed, and the multi-line button,
  // by a justification word (jw... bits).
  void SetButtonsJustify(std::uint32_t justify);
  // Paints the edges, t pixels thick, of the rectangle that shows the area
  // (its first column and row decide whether the top and left edges show).
  void Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t t,
             const sw_dlg::TTableArea& area);
  // The clipboard holds a table block, a text, a bitmap or a graph.
  bool IsClipboardAvailable();

  // --- Shortcut keys (tableview_shortcuts.cpp) ---------------------------------------------------
  // F1 to F9: the quick styles 1 to 9; Alt+P: the multi-line format on
  // while "Více řádků" is released, off while it is pressed; Alt+U and
  // Alt+D: unlocked text cells in upper or lower case. Other keys go to
  // the framework.
  void ReceiveFunctionKey(vcore::TEvent* event);
  // Slot 1 to 10 of the style list's quick styles; an empty slot or a
  // style that is gone does nothing.
  void ApplyQuickStyle(std::int32_t slot);
  // The style to every cell of the marked areas (missing rows and cells
  // made, empty cells formatted), else to the cursor cell; one undo step.
  void ApplyStyle(std::uint32_t style);
  // The multi-line format of the marked areas, else of the current block
  // (of the style list's current style instead when its state set says
  // so); one undo step.
  void ToggleParagraph(bool set);
  // The texts of unlocked text cells (plain and formula results) of the
  // marked areas, else of the cursor cell; one undo step gives them back.
  void ChangeTextCase(bool upper);

  // --- The commands of every view (tableview_common.cpp) ----------------------------------------
  // Printing (197 proposes layers 1 to the last, 502 the current one),
  // printer and page set-up, each followed by the automatic page breaks
  // when they are on; the about box; help; the layer lock and unlock
  // (the menu follows only a lock that took place); the logical size and
  // the marked statistic; the help receiver; 2159 turned into Save as with
  // the lock requested. Served commands are stopped; the rest pass on.
  void ReceiveCommonCommand(vcore::TEvent* event);
  void RefreshPageBreaks();
  // "verze 4.00", and " (build " + the file version + ")" when the file in
  // the run directory has a version block.
  static std::string AboutVersion(const char* file);
  void ShowHelp(std::uint32_t command);
  // The cursor to a cell the user named: scrolled only along an axis
  // where the cell lay outside the shown part.
  void GoToTarget(std::int32_t col, std::int32_t row);
  // "Jdi na": the target asked for (the current cell offered) and gone to.
  void GoToCommand();
  void LockLayerCommand(bool lock);
  view::CEventHandler* HelpReceiver = nullptr;
  vhelp::CLegacyDocControl* PHelp = nullptr;  // owned, made at the first help command

  // --- The clipboard (tableview_clipboard.cpp) ---------------------------------------------------
  // Copy puts the marked block (or every marked area with its offsets,
  // and the frames of the current layer that lie inside them) on the
  // clipboard as a table block and as text; TRUE when the table block
  // got there. Cut is Copy and then the block cleared, as one undo step.
  // Paste takes the first of a table block, a graph, a text and a bitmap
  // (CF_DIB); a table block goes
  // through the paste dialog (PasteMode), is cut at the table's last row
  // and column, and is refused with RO(roBlock) over protected cells; a
  // text fills the cursor column downwards, one line a cell (refused with
  // RO(roBlock) when it would reach a protected cell). Each paste is
  // one undo step (its frames are new frames at their offsets from the
  // cursor cell). A block that does not read pastes nothing. A graph or
  // a bitmap becomes a new frame at the cursor cell; the graph or picture
  // DataView reads the clipboard itself.
  bool ClipCopy();
  void ClipCut();
  void ClipPaste();
  // Copies source cells (columns c1 .. c2, rows r1 .. r2 of the layer; 0:
  // the source's current one) so that the first lands on (row, col) of the
  // current layer. what: pmValues, pmAttributes, pmSizes; pmPaste marks a
  // paste. Nothing without pmValues or pmAttributes. Cells beyond the
  // table's last row or column are left out.
  void CopyCutData(std::int32_t layer, std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                   std::int32_t col, std::int32_t row, CTableView* source, std::uint32_t what);
  // A formula of a copied cell and the cell of the current layer it lands on.
  struct TCopiedFormula {
    const sw_expr::CExprListElem2* source;
    std::int32_t row, col, fromRow, fromCol;
  };
  // The formulas of a block copy into this table's engine, their relative
  // references shifted by the offset; a text that no longer parses (or
  // leaves the table) makes an error cell; with AutoCalc evaluated.
  void CopyFormulas(CTableView& source, const std::vector<TCopiedFormula>& formulas);
  // The paste steps of a table block read from the clipboard, and of a text.
  bool PasteTable(const std::uint8_t* block, std::size_t size);
  void PasteText();
  void PasteGraph();
  void PastePicture();
  // A copy of every frame of the scratch view of a paste at its offset
  // from the cursor cell (a graph bound to this table); the new frames.
  std::vector<gr_dta::CFrameListElem*> PasteFrames(CTableView& scratch);
  // With PasteMode's sizes: the scratch view's column widths and row
  // heights from the cursor cell on, cut at the table's last ones.
  void PasteSizes(CTableView& scratch, std::int32_t rows, std::int32_t cols);
  // The tool box's style box after a paste: refilled when attributes were
  // pasted, the cursor cell's style chosen, the edit line refreshed.
  void UpdateStyleBox(bool refill);
  // Binds a graph that brings its own range to this table: the range's
  // layer when it exists, else the current one; a name some frame has
  // already is replaced by a new one.
  void BindGraph(vdata::CDataView* graph);

  // --- Sort (tableview_sort.cpp) -----------------------------------------------------------------
  // The rows (columns) of the one marked area reordered by up to three keys
  // of the sort settings after the sort dialog, as one undo step: values
  // and formulas move, formats stay, moved formulas keep pointing at the
  // same neighbours. Several marked areas are refused with a message.
  void Sort();

  // --- Find and replace (tableview_find.cpp) -----------------------------------------------------
  // Find (224) and find and replace (225) run the find dialog and search
  // the current layer's cells (numbers by their plain value of 15
  // significant digits, texts, formula texts) in the range and direction of
  // FindOptions; a hit moves the cursor there and is selected in the edit
  // line; find and replace puts the cursor back where it began. Search
  // again (226) goes on from the last hit, or from the cursor when it
  // moved (the range from the cursor built anew), and finds nothing with
  // the cursor outside the range last searched. A replace-all run is one
  // undo step. Nothing found: "Hledaný řetězec nebyl nalezen" under the
  // view's title.
  void FindCommand(bool replace);
  void FindAgain();

  // --- The friend views of a window of its own (tableview_friends.cpp) ---------------------------
  // The menu bar: the whole tree of the table's commands and its first
  // state; null when the bar exists already. Save, Save As and
  // "Uložit se zámkem..." are left out under the read-only setting, the
  // last also in the table instrument; the "DataView" pop-up (2200 on)
  // holds the DataView kinds taken at Init and is absent without them.
  view::CMenuBar* InitFriendMenu() override;
  // The tool box: a row of commands and a row of formatting controls;
  // null when it exists already.
  view::CView* InitFriendToolBox() override;
  // The one-click pickers of the tool box: the border button (ptBorder), or
  // the paper and the text colour buttons (ptColors).
  enum : std::uint32_t { ptBorder = 0, ptColors = 1 };
  void AddPickers(vtool::CToolBox& box, std::uint32_t which);
  // The status bar with the current layer's name and the file name; null
  // when it exists already.
  view::CView* InitFriendStatusBar() override;
  // The next missing friend view around the cells, rect (the room left)
  // shrunk by it: the column header, the row header, the corner where
  // they meet and the corners beside the scroll bars; null when all are
  // there, and always for an embedded view (tableview_header.cpp).
  view::CView* InitFriendView(vcore::TRect& rect) override;
  // Cut and Copy follow the marked areas (off on an empty table), Sort and
  // Series with them in the menu bar, Paste the clipboard: in the pick
  // menu, the menu bar and the tool box, each when it exists.
  void SetToolBar();
  // The view pixel where the inside of a column's (row's) cells starts:
  // past the grid line, the locked titles and the columns (rows) scrolled
  // away; negative left of (above) the view.
  std::int32_t GetXPos(std::int32_t col);
  std::int32_t GetYPos(std::int32_t row);
  // Invalidates the pixels of the cells row1 ... row2 x col1 ... col2 of
  // the layer (0: the current one); another layer than the current one
  // shows nothing, so nothing happens.
  virtual void InvalidateItemsRect(std::int32_t layer, std::int32_t row1, std::int32_t col1, std::int32_t row2,
                                   std::int32_t col2);
  // Invalidates the data table's current cell on the shown layer with the
  // columns its text covers now, joined with the columns col1 ... col2
  // that its text covered before when the two meet; a cell that is gone
  // clears col1 ... col2.
  virtual void InvalidateItem(std::int32_t col1, std::int32_t col2);

  // --- Geometry (tableview_coords.cpp) ----------------------------------------------------------
  // Pixels to columns (rows); every walk steps over hidden elements. The
  // relative queries answer the scrolled column under x as if the locked
  // titles were not drawn; GetCol the column drawn there; GetAbsCol keeps a
  // point on a boundary in the left column; GetRelCol2 walks the titles
  // only while the view is scrolled fully left. Row comes first in the
  // pairs.
  std::int32_t GetRelCol(std::int32_t x);
  std::int32_t GetRelRow(std::int32_t y);
  std::int32_t GetCol(std::int32_t x);
  std::int32_t GetRow(std::int32_t y);
  std::int32_t GetAbsCol(std::int32_t x);
  std::int32_t GetAbsRow(std::int32_t y);
  std::int32_t GetRelCol2(std::int32_t x);
  std::int32_t GetRelRow2(std::int32_t y);
  void GetItemPos(std::int32_t x, std::int32_t y, std::int32_t& row, std::int32_t& col);
  void GetItemPos2(std::int32_t x, std::int32_t y, std::int32_t& row, std::int32_t& col);
  void GetAbsPos(std::int32_t x, std::int32_t y, std::int32_t& row, std::int32_t& col);
  bool IsVisibleLine(std::int32_t row);
  bool IsVisibleCol(std::int32_t col);
  // Layer 0 stands for the current one; another layer is never visible.
  virtual bool IsVisibleItem(std::int32_t layer, std::int32_t row, std::int32_t col);
  // Bits of edges: 0 top, 1 bottom, 2 left, 3 right.
  bool IsBounderyItem(std::int32_t col, std::int32_t row, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom, std::uint32_t& edges);
  // The DataView's logical coordinates: columns in x, rows in y.
  void CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) override;
  void NewLogSize(vdata::TLogCoord size) override;
  void NewLogPos(vdata::TLogCoord pos) override;
  bool CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                  std::int32_t& dy) override;
  // The cells take the rectangle; when the container holding the headers,
  // the sheet tabs and the scroll corners beside them changed its size,
  // those are laid out along its new edges first (the container lays them
  // out anew and gives the cells what they leave).
  void NewRect(const vdata::TRect& rect) override;
  // Scrolls as little as needed to show the cell.
  void SetLogPos(std::int32_t row, std::int32_t col);
  void CheckLogPos();
  void CalcLogDim();
  // The values the container's scroll bars take (UpdateScrollBars keeps
  // them in HScroll and VScroll and gives them to the container's bars).
  void UpdateScrollBars();
  // Places the frames of the current layer by the logical position; the
  // others are disabled. A frame under the locked titles goes off-view.
  void RecalcFrames(sw_dlg2::CFrameList& frames, vdata::TLogCoord position, bool repaint);
  void RecalcPrintFrames(sw_dlg2::CFrameList& frames, vdata::TLogCoord position);
  // The screen rectangle of a frame's absolute rectangle; clip is set when
  // the titles cover part of it (clipRect then holds the part shown).
  void CalcFrameRect(const vcore::TRect& abs, vcore::TRect& screen, bool& clip, vcore::TRect& clipRect);
  // The XOR guide line of a row height or column width being dragged.
  void PaintShiftLine(std::int32_t start, std::int32_t position, bool horizontal);

  // --- One cell's text and output (tableview_layout.cpp) -------------------------------------------
  void SetXWInnerRect(std::int32_t col, vcore::TRect& rect);
  void SetXWRect(std::int32_t col, std::uint32_t capacity, const char* text, bool fit, bool asterisks,
                 vcore::TRect& rect, std::int32_t& first, std::int32_t& last);
  void SetYDRect(std::int32_t row, bool asterisks, vcore::TRect& rect);
  bool CalcTextCols(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t& first, std::int32_t& last);
  bool CalcElemCols(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t& first, std::int32_t& last);
  void PutBuffer();
  void PutBufferString();
  void PutBufferValue();
  void PutBufferFormat();
  void MarkOverwrite();
  void PutTextBorders();
  // The text being typed into the cell whose rectangle EditRect holds.
  virtual void PutEditBuffer(std::uint32_t length, const char* text);

  // --- Painting (tableview_paint.cpp) ---------------------------------------------------------------
  void PaintView() override;
  void ShiftView(std::int32_t dx, std::int32_t dy) override;
  void PaintViewItem() override;
  virtual void PaintViewLine();
  virtual void PaintViewLineRegion(std::int32_t row, std::int32_t col1, std::int32_t col2);
  virtual void PaintViewRegion(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  void PaintItem();
  void BPaint(std::int32_t row, std::int32_t col);
  bool CalcPaintInterval(std::int32_t from, std::int32_t to, std::int32_t min, std::int32_t max, std::int32_t& first,
                         std::int32_t& last);
  void PaintLine();
  void PaintLineRegion(std::int32_t row, std::int32_t col1, std::int32_t col2);
  void PaintRegion(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  void PaintLineArea(std::int32_t row, std::int32_t col1, std::int32_t col2);
  void PaintArea(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  void PaintViewLinesInterval();
  void ClearBuffer(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void ClearAroundItem();
  std::uint32_t GetVersion() const { return 0x00030020; }
  // The view paints a printed page (the framework's printing state).
  bool Printing() const { return (view::CView::State & view::sfPrinting) != 0; }
  void GetTableSize(std::int32_t& layers, std::int32_t& rows, std::int32_t& cols);
  void CheckPaintStatus();
  // The window whose document this view is lays its friend views out
  // anew (nothing for an embedded view).
  void LayoutWindowFriends();
  // The text of the current item by its kind; numeric is set for numbers.
  void ItemText(char (&text)[kTextHigh + 1], bool& notPlain, bool& numeric);
  // TRUE with the error text when the current item's formula failed.
  bool ItemFormulaError(std::uint32_t high, char* text);
  // Graphics state, set only where the current context differs.
  void SetInk(std::uint32_t color, std::uint32_t style);
  void SetPaper(const gr_dta::TPaper& paper);
  void SetWriteMode(std::uint32_t mode);
  void SetTextColor(std::uint32_t color);
  void SetPaintFont(vgr::HFONT font);

  // --- Grid lines and borders (tableview_lines.cpp) ---------------------------------------------------
  void PaintVGrid(std::int32_t row1, std::int32_t row2, std::int32_t col1, std::int32_t col2);
  void PaintHGrid(std::int32_t row1, std::int32_t row2, std::int32_t col1, std::int32_t col2);
  // The grids of the four quadrants of a painted range.
  void PaintGrids(std::int32_t row1, std::int32_t row2, std::int32_t col1, std::int32_t col2, bool vertical,
                  bool horizontal);
  void PutTopBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool joinL, bool joinR);
  void PutBottomBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool joinL, bool joinR);
  void PutLeftBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void PutRightBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  void PutBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  // One kind of border (0 top, 1 bottom, 2 left, 3 right) along a row.
  void PutRowBorders(std::int32_t row, std::int32_t col1, std::int32_t col2, std::uint32_t side);
  // The colour of page-break lines.
  std::uint32_t PageBreakColor() const;
  // A column (row) whose break line shows while its grid is hidden.
  bool BreakShown(const sw_dlg::CElemSize& sizes, std::int32_t index) const;

  // --- Marks (tableview_marks.cpp) ------------------------------------------------------------------
  void PaintSelectBorder(bool show);
  void PaintViewSelectBorder(bool show);
  void PaintPrintBorder();
  void PaintViewPrintBorder();
  void PaintViewSelectRegion(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  void SelectLine(std::int32_t row);
  void SelectCol(std::int32_t col);
  bool IsVisibleBorder(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  void CalcAreaSize(const sw_dlg::TTableArea& area, std::int32_t& x, std::int32_t& y, std::int32_t& w,
                    std::int32_t& h);
  bool IsBorderPie(std::int32_t row, std::int32_t col);
  std::uint32_t GetTypPie(std::int32_t row, std::int32_t col);
  void Pie(std::int32_t x, std::int32_t y, std::uint32_t shape);
  bool RollLogPos(std::int32_t& row, std::int32_t& col, std::uint8_t& inTitleCols, std::uint8_t& backLeft,
                  std::uint8_t& inTitleRows, std::uint8_t& backUp, std::int32_t x, std::int32_t y);

  // --- Printing and page breaks (tableview_print.cpp) -----------------------------------------------
  void SetDocumentPrinting(bool printing) override;
  bool FirstPrintLogPos(vdata::TLogCoord& pos) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  // Frame, header and footer of the current page, then its cells.
  void PrintCurrentPage();
  bool InitPrint();
  std::int32_t GetLastPrintCol(std::int32_t row1, std::int32_t row2);
  // layer: 0 or the shown one, another one, or -1 for all.
  void CalcPageBreaks(std::int32_t layer);
  void CalcColPageBreaks(std::int32_t layer);
  void CalcRowPageBreaks(std::int32_t layer);
  void SetPageBreaks();
  void SetUserPageBreak(std::int32_t row, std::int32_t col, bool set);
  // A header or footer text with "#", "@D", "@T" and "@N" replaced once.
  std::string ExpandPrintText(const char* text) const;

  // --- The cell cursor and the selection (tableview_cursor.cpp) -------------------------------------
  // The cursor moves only through these. SetItem clamps the cell, collapses
  // the block to it, scrolls (a registered or editable view, never along a
  // locked title axis), reads the cell and brings the edit line, the tool
  // boxes and the menus in line; SetYItem and SetXItem do it for one axis
  // and return at once when it does not change; SetActualItem sends
  // kEvSelection when the cursor moved.
  virtual void SeekActualItem(bool full);
  virtual void SetItem(std::int32_t col, std::int32_t row);
  virtual void SetYItem(std::int32_t row);
  virtual void SetXItem(std::int32_t col);
  void SetActualItem(std::int32_t col, std::int32_t row);
  // The step after Enter by MoveDir (nothing at the table's edges).
  virtual void AutoSetItem();
  // Reads the current item and brings the font, style and justification
  // controls in line with it; TRUE always.
  virtual bool GetElem();
  // The cursor cell's contents to the edit line (nothing without one).
  virtual void DisplayELine();
  // The text (and input mask) the edit line shows for the current item.
  void ELineText(std::string& text, std::string& mask);
  virtual void DeselectArea();
  // Layer 0 is the current one; a layer past the last is ignored; the
  // corners come in any order (row first), off the sheet at its edge.
  virtual void SelectBlock(bool add, std::int32_t layer, std::int32_t row1, std::int32_t col1, std::int32_t row2,
                           std::int32_t col2);
  virtual void DeselectBlock(std::int32_t layer);
  // The status bar's statistic over all marked areas.
  virtual void CalcSelectArea();
  // The row (column) insert and delete commands follow the locked titles.
  void SetLockItems();
  // The steps every cursor move shares: the border hidden, the block
  // collapsed and the edit line deselected before; the cell read, the
  // edit line, the tool boxes and the menus in line and the border shown
  // after.
  void BeginCursorMove();
  void EndCursorMove(bool colChanged, bool rowChanged);
  // The cursor cell read (the tool boxes following it) and shown in the
  // edit line.
  void ShowCursorCell();
  // After NewLogPos: the contents shifted from the old position, or the
  // view repainted whole when no shift can be computed.
  void ShowNewLogPos(const vdata::TLogCoord& old);
  // The block's corners and spans (row first).
  void SetBlock(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  // The current block as an area.
  sw_dlg::TTableArea CurrentBlock() const;
  // Tells why a change was refused (roCell ... roLayer; another kind shows
  // nothing) and reads the cursor cell again in any case.
  void RO(std::uint32_t kind);
  // The per-layer state into the layer's record (1-based), and a layer's
  // record back into the view with the view's editable state and the
  // menus that follow the print area and the layer lock.
  virtual void SaveLayerParams(std::int32_t layer);
  virtual void SetLayerParams(std::int32_t layer);
  // The document record locks the layer (1-based).
  bool LayerLocked(std::int32_t layer) const;

  // --- Typing into cells (tableview_entry.cpp) ------------------------------------------------------
  // Turns a typed text (capacity high + 1) into the current item of the
  // cursor cell: formula, number, date, time, logical value or text. The
  // caller writes the item back. TRUE when taken; a formula the user
  // refuses (or an overlapping array answered No) leaves the text as typed.
  bool MakeActualItem(std::uint32_t high, char* text, bool arrayFormula);
  bool EnterFormula(std::uint32_t high, char* text, bool arrayFormula);
  // The reason a typed formula is refused, with the place (character) in
  // the typed text where its reading stopped.
  std::string RefusalText(const std::string& formula, const char* error);
  // Reads the cursor cell and sets EditRect, EditX and EditY for it.
  virtual void InitEditBuffer();
  // The in-cell editor started by the printable key of the event: a modal
  // loop over WaitForEvent that stores the cell as one undo step or puts
  // it back; EditInInputLine hands the key to the edit line.
  void EditItemInPlace(vcore::TEvent* event);
  void EditInInputLine(vcore::TEvent* event);
  // The current item written into the cursor cell as one undo step, the
  // cell repainted and the document marked modified (when it was).
  void StoreActualItem(bool modified = true);
  // The cursor cell written anew: recalculated (AutoCalc), read back and
  // repainted, the edit line and the graphs over the cells in step.
  void PaintActiveItem();

  // --- Keys (tableview_keys.cpp) ---------------------------------------------------------------------
  // Accelerators into command events, Tab and Shift+Tab into arrows, Save
  // into Save as for a file that is not a table file, and the refusal of
  // saving a read-only document.
  void TranslateKey(vcore::TEvent* event);
  // The cursor and page keys (served keys are stopped).
  void ReceiveMoveKey(vcore::TEvent* event);
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  void PageUp();
  void PageDown();
  void PageLeft();
  void PageRight();
  void GoRowStart();
  // Ctrl+Home: the cursor to A1, the view scrolled back to its first cells.
  void GoFirstCell();
  // Ctrl+End: the cursor to the last filled cell of the layer (its last
  // row with cells, the last used column of the rows up to it), scrolled
  // into view; A1 on an empty layer.
  void GoLastCell();
  void GoRowEnd();
  void ScrollToFirstRow();
  void ScrollToLastRow();
  void ScrollToRow(std::int32_t x, std::int32_t row);

  // --- The mouse (tableview_mouse.cpp) ---------------------------------------------------------------
  // The modal loops (marking, the fill drag) take their events through
  // WaitForEvent while the view holds the mouse.
  void ReceiveLeftDown(vcore::TEvent* event);
  void ClickItem(vcore::TEvent* event);
  // The 7 x 7 pixels around the bottom right corner of the block.
  bool OnFillHandle(std::int32_t x, std::int32_t y);
  void MarkByMouse(vcore::TEvent* event);
  void ExtendBlockTo(vcore::TEvent* event, bool convert);
  void FillByHandle(vcore::TEvent* event);
  void StretchFillBlock(std::int32_t row, std::int32_t col);

  // --- Recalculation (tableview_recalc.cpp) -----------------------------------------------------------
  // Every formula in the engine's order, written into its cell; with
  // iteration until no number formula moves by more than the maximum
  // deviation (at most the maximum iterations). paint repaints the shown
  // cells that changed. Nothing while a clipboard transfer runs.
  void Recalculate(bool paint);
  // One entry evaluated and written; changed is set when an iterated
  // number formula moved beyond the deviation. TRUE when the cell's value
  // is not what it was.
  bool EvaluateListElem(sw_expr::CExprListElem2* e, bool& changed);
  void PaintRecalculated(bool paint);

  // --- The native table file image (tablefile.cpp) ------------------------------------------------
  // Writes the image from the header to the final ".NIL" at the stream's
  // position; with Options bit 12 (an embedded document) without the
  // password header, the cipher start, the document record and the
  // checksum. With a password and a cipher context, a file stream
  // enciphers what follows the cipher start. FALSE at the first stream
  // error or failing owner.
  bool SaveData(vstream::CStream* stream);
  // Reads an image from the stream's position into a cleared view:
  // kOpenDone, kOpenCancelled or kOpenDamaged (then text, high + 1 bytes,
  // holds the failing step's name with " ERROR" or the checksum message,
  // or is left as it was).
  std::uint32_t OpenData(sw_dlg::CBMemoryStream* stream, std::uint32_t high, char* text);
  // An opening or an editing password is set.
  bool Protected() const;
  // The writer's and the reader's steps.
  bool WrHeader(vstream::CStream& s);
  bool WrCryptHeader(vstream::CStream& s, std::uint32_t& sizeField);
  bool WrIniBlock(vstream::CStream& s, std::uint32_t bufferSize);
  bool WrListLock(vstream::CStream& s);
  bool WrParams(vstream::CStream& s);
  bool WrParams2(vstream::CStream& s);
  bool WrPrintPageParams(vstream::CStream& s);
  bool WrUserColors(vstream::CStream& s);
  bool WrCRC(sw_dlg::CBFileStream& s, std::uint32_t sizeField);
  bool RdHeader(sw_dlg::CBMemoryStream& s);
  std::uint32_t RdCryptHeader(sw_dlg::CBMemoryStream& s);
  bool RdIniBlock(sw_dlg::CBMemoryStream& s, std::uint32_t high, char* text);
  bool RdListLock(sw_dlg::CBMemoryStream& s);
  bool RdParams(sw_dlg::CBMemoryStream& s);
  bool RdParams2(sw_dlg::CBMemoryStream& s);
  bool RdPrintPageParams(sw_dlg::CBMemoryStream& s);
  bool RdUserColors(sw_dlg::CBMemoryStream& s);

  // --- Documents as files and embedded images (tabledoc.cpp) ---------------------------------------
  // By name: the native table file (extension TBW, or a file with the
  // table's signature under an extension no plug-in format has) or the
  // import/export plug-in grid_io of the run directory (loaded for the one
  // call). Open answers TRUE also after a cancelled or wrong password,
  // leaving a new document without a name; a foreign file the plug-in
  // refuses leaves the open document as it was. Save appends "TBW" to a name
  // without extension and writes a temporary file beside the target that
  // takes the target's name only once it is whole (after the backups).
  // A foreign file read or written with a part left out (rows past the
  // table, numbers too wide for their field) answers TRUE with the plug-in's
  // message in err, which the editor also shows in a message box.
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  // ".TBW", the end position, and the image without what belongs to a file.
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  // The bytes SaveDoc writes.
  std::uint32_t DocSize() override;
  // The bytes of "t001" and "t021"; count (when given) the frames.
  std::uint32_t FramesSize(std::uint32_t* count);
  bool AbleOpen(std::uint32_t high, const char* id) override;
  bool AbleSave(std::uint32_t high, const char* id) override;
  // While State bit 16 is set only the native format is offered.
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void SetSaved(bool saved) override;
  // The steps of opening and saving.
  bool IsNativeFile(const std::string& name, const std::string& id, std::uint32_t errHigh, char* err);
  bool OpenNative(const std::string& name, std::uint32_t errHigh, char* err);
  bool ImportFile(const std::string& name, std::uint32_t errHigh, char* err);
  // What the plug-in left out: into err, and (not for an instrument's view)
  // into a message box.
  void ReportLeftOut(const std::string& text, std::uint32_t errHigh, char* err);
  // A save over the file whose opening left data out asks first (Yes
  // saves, No gives the save up); true when the save goes on.
  bool ConfirmSaveOverCutFile(const std::string& target);
  // The native save; a write that fails gives the system's reason in err.
  bool SaveNative(const std::string& target, std::uint32_t errHigh, char* err);
  // The image into a new file, flushed and read back in full.
  bool WriteImage(const std::string& file);
  // The image whole under target (a name in code page 1250): written beside
  // it under a name of its own, then put in its place (with the backups
  // turned first when backups is set); the system's reason in err when it
  // fails, and nothing of the image left behind.
  bool WriteWhole(const std::string& target, bool backups, std::uint32_t errHigh, char* err);
  // Turns the backups and gives the temporary file the target's name; the
  // temporary file is removed when that fails.
  bool CommitFile(const std::string& temporary, const std::string& target);
  void MakeBackups(const std::string& name);
  // "BAK" for 1, else "B" and the last two digits of k ("B02", "B00").
  static std::string BackupExt(std::uint32_t k);
  // The password header reset, its secrets wiped.
  void ForgetPasswords();
  // After a load: frames and sizes to the display (frames laid out anew
  // for files without anchors), the selection on the cursor, the formula
  // links dropped (a file open) and the formula list built, the frames of
  // other layers hidden.
  void InitViews();
  void InitBorderArea();
  void InitExpression();
  void ResetFormulaResults();
  void ShowLayerFrames();
  // After a load: the graph frames take the data table as their source and
  // read their ranges from it.
  void InitGraphViews();
  // The first layer of a document just read shown at its scroll origin,
  // with its sizes, selection, scroll bars and the style box.
  void ShowLoadedLayer();
  // The automatic page breaks computed afresh when they were on before the
  // load or are on in the document; otherwise their menu item unchecked.
  void RestorePageBreaks(bool wereOn);
  // The tool box's style box filled from the style list, entry 1 chosen.
  void InitStyle();
  // The style box shows the style's name (nothing for a name it lacks).
  void SelectStyleInBox(std::uint16_t style);
  // The edit line, the menu's mark of the automatic move and the layer
  // commands after a file was opened.
  void UpdateDocCommands();
  // The layer commands checked and enabled for a table with layers, or
  // unchecked and disabled.
  void EnableLayerCommands();
  void DisableLayerCommands();
  // The progress steps of a save.
  static constexpr std::uint32_t kSaveSteps = 17;

  // --- The layer bar (tableview_layerbar.cpp) -----------------------------------------------------
  // The bar at the foot of rect (which loses its height); null when it is
  // there already, the table shows no layers or the bar is switched off.
  view::CView* InitFriendLayerBar(vcore::TRect& rect);
  // The "O souboru" box over Info with its counts filled now (command 2121).
  void ShowFileInfo();

  // --- Text form of the current layer (tabletext.cpp) ---------------------------------------------
  // The characters SaveText writes before its final NUL.
  virtual std::uint32_t TextSize();
  // The cells' texts (only those inside the marked areas when there are
  // any) with a TAB between cells and CR LF after each row up to the last
  // used one, then a NUL; 8-bit or UTF-16 units. TRUE always.
  virtual bool SaveText(vstream::CStream* stream, bool wide);

  // --- The cell commands (tableview_cmd_*.cpp) -----------------------------------------------------
  // Each changes the cells of the current block, or of every marked area
  // in list order, as one undo step (the font and justification boxes as
  // one step for each area; the number format the current block alone);
  // a cell whose style defines the attribute changes the style (and the
  // whole view is repainted). A protected cursor cell refuses with
  // RO(roCell); a marked area holding a protected cell is skipped and
  // RO(roBlock) follows once (CellAttrib, which sets the lock, is exempt;
  // the cell-format dialog changes a locked cell's protection alone and
  // then refuses the rest with RO(roCell) or RO(roBlock) once).
  // A dialog answered otherwise than OK changes nothing. TRUE from
  // ReceiveCellCommand when it served the id.
  bool ReceiveCellCommand(vcore::TEvent* event);
  void DoNumberFormat();
  void DoFontDialog();
  void DoColorDialog(std::uint32_t command);
  void ApplyColors(std::uint32_t command, std::uint32_t color, const gr_dta::TPaper& paper);
  void DoJustifyDialog();
  void QuickJustify(std::uint32_t bit);
  void DoTableColors();
  void DoCellFormatDialog();
  // Borders.
  void GetBorder(const sw_dlg::TTableArea& area, sw_dlg::TBorder2& border);
  void DoBorderDialog();
  // The preset of the border button (0 .. 15; another index changes nothing).
  void ApplyBorderButton(std::uint32_t preset);
  void OutlineBlock();
  void UnderlineBlock();
  void MakeTable();
  // Fonts: a style bit (0 bold .. 3 strike-out) toggled by TextAttr; a size
  // step or the size box's text (fsBox); the font box's face; the style
  // box's style; the atoms.
  void FontStyleCommand(std::uint32_t command, std::uint32_t bit);
  void FontSizeCommand(std::uint32_t mode, const char* boxText = nullptr);
  void FontNameCommand(const char* face);
  void FontBoxCommand(vcore::TEvent* event);
  void StyleBoxCommand(const char* name);
  void EditConstants();
  void EditMacros();
  void ApplyAtoms(std::int32_t mode, const std::vector<std::string>& lines);
  // Values, clearing and options.
  void InsertDate();
  void InsertTime();
  void DeleteContents();
  void DoSeriesFill();
  void MarkPrintArea();
  void CancelPrintArea();
  void ToggleAutoMove();
  void DoUnitsDialog();
  void DoCalculateDialog();
  void DoLogicalFormat();
  void DoGridDialog();
  // The "Vlastnosti" sheet over the view's settings; a change marks the
  // document modified. The checksum runs over the settings it shows.
  void PropertiesCommand();
  std::uint32_t PropertiesChecksum() const;
  // Marking: the area stretched from the anchor to (row, col), only the
  // cells whose marking changes inverted; the mark block box; the
  // attributes of the block; the edit line taking the keys.
  void MarkItem(std::int32_t anchorRow, std::int32_t anchorCol, std::int32_t row, std::int32_t col,
                sw_dlg::TTableArea& area);
  void MarkBlockDialog();
  // Command 2120's four words (null: nothing), clamped to the table.
  void MarkItemCommand(const std::int32_t* words);
  void CellAttrib();
  // "Nastavení stylu" over the table's styles; on OK the chosen style goes
  // on the marked cells (on the cursor cell when none is marked) as
  // ApplyStyle puts it; afterwards the style box of the tool box, showing
  // the cursor cell's style, and the cells that use styles are shown anew.
  void DoStyleDialog();
  void EditItemCommand();
  // The modal loops: Shift with the arrow and page keys stretches a block
  // (the marked block with the cursor at a corner, else the cursor cell),
  // from startKey on, the key that began it (0: none);
  // the automatic sum or average proposes the run of numbers beside the
  // cursor and lets the mouse pick another range. While either runs the
  // edit line shows the block's size or the formula being picked; a pick,
  // entered or cancelled, is one undo step of the cursor cell.
  void MarkBlockByKeys(std::uint32_t startKey = 0);
  void AutoFormula(std::uint32_t length, const char* prefix);
  // One tick of the moving frame around the area being picked.
  void StepMarquee();
  struct TMarquee {
    std::int32_t col = 0, row = 0, cols = 0, rows = 0;
    std::uint32_t phase = 0xFC00;
  } Marquee;
  std::uint32_t FormatChangeSet = 0;

  // --- Layers (tableview_layers.cpp) ----------------------------------------------------------
  // The layer (1-based) made current; 0 and the current one are ignored.
  void ChangedLayer(std::int32_t layer);
  // The screen, the frames and the graph area brought in line with the
  // current layer.
  void PaintActiveLayer();
  // A new empty layer at the number (the caller then inserts its name and
  // tells the formula engine); a layer removed with its cells, frames and
  // name; two layers exchanged. Cells, parameters, sizes, frames and graph
  // ranges travel as whole records.
  void InsertLayer(std::int32_t layer);
  void DeleteLayer(std::int32_t layer);
  void ExchangeLayers(std::int32_t from, std::int32_t to);
  void ChangeFramesLayer(bool inserted, std::int32_t layer);
  void MoveFramesLayer(std::int32_t from, std::int32_t to);
  // The layer bar asked to step back (2345) or forward (2346).
  void SetPrevLayer();
  void SetNextLayer();
  // The layer settings box (2072) and the 3D question (2070).
  void SetLayerNames();
  void Set3DTable();
  // Switching and stepping layers (2347, 2349, 2350), in any view; the
  // commands that change the structure (layers, rows and columns, sizes,
  // titles and frames) in an editable one. TRUE when the id was served.
  bool ReceiveLayerCommand(vcore::TEvent* event);
  bool ReceiveStructureCommand(vcore::TEvent* event);

  // --- Rows and columns (tableview_rowscols.cpp) -----------------------------------------------
  // mode: bit 0 insert (else delete), bit 1 only the cells of the cursor
  // column (of the data table's current row), bit 3 a new action recorded
  // for undo (else a redo replay taking the undo record's count), bit 31
  // no message on a refusal. row is 1-based, col 0-based. 0 done; 1 whole
  // rows (columns) would split an array formula; 2 the shifted cells touch
  // one.
  std::uint32_t InsertRows(std::uint32_t mode, std::int32_t row, std::int32_t count);
  std::uint32_t InsertCols(std::uint32_t mode, std::int32_t col, std::int32_t count);
  // The menu and tool commands: position and count worked out, with mode
  // bit 2 asked in the insert or delete box.
  void RowCommand(std::uint32_t mode);
  void ColCommand(std::uint32_t mode);

  // --- Widths, heights, hiding and locked titles (tableview_sizes.cpp) -------------------------
  // mode 0 size, 1 hide, 2 show, over the range the size box returns.
  void ColAttrib(std::uint32_t mode);
  void RowAttrib(std::uint32_t mode);
  void LockTitle();
  void PaintColRegion(std::int32_t col);
  void PaintRowRegion(std::int32_t row);

  // --- Frames (tableview_frames.cpp) --------------------------------------------------------------
  // The handles of the selected frame: painted (inverting, so twice
  // removes them), shown again after HidePoints, dropped.
  void PaintViewPoints(CPoints points);
  void ShowPoints();
  void HidePoints();
  void ClearPoints();
  void DonePoints();
  // The frame commands enabled or disabled in the menu bar and tool box.
  void SelectPoints(bool on);
  // The topmost frame of the current layer under the point.
  bool GraphView(std::int32_t x, std::int32_t y, gr_dta::CFrameListElem*& frame);
  // The frame selected as a click on it selects it.
  void SelectFrame(gr_dta::CFrameListElem* frame);
  // Embeds the DataView (the view takes it) as a new topmost frame at view
  // position (x, y).
  void InitDV(vdata::CDataView* dataView, std::int32_t x, std::int32_t y);
  // Copies of the source's frames, in its order, appended to this view's:
  // each with its layer, kind, border, place and anchors and a copy of its
  // DataView made through the registry (a graph reads this view's cells).
  // A frame whose DataView's kind the registry cannot make is left out.
  void CopyAllFrames(CTableView& source);
  // A picture frame at the rectangle's position, after the picture
  // DataView served the command (193 open, 211 paste).
  void LoadImageA(const vcore::TRect& rect, std::uint32_t command);
  // A new graph over the marked block at a rectangle in table coordinates.
  void InsertGraph(const vcore::TRect& tableRect);
  // A DataView of the registry's kind (command 2200 + index).
  void InsertDataViewKind(std::uint32_t index);
  void FrameUp();
  void FrameDown();
  void FrameTop();
  void FrameBottom();
  void FrameMove(bool toOtherLayer);
  // The graph area of the selected graph frame.
  void InitGV();
  void DoneGV();
  // The graph area's marker moved to the table's scroll position and sizes.
  void ResizeGraphAreaView();
  // The graphs over the cursor cell (or over a formula) read their data
  // again and the view is repainted.
  void DisplayUpdateGraph();
  // The graphs over any of the changed areas of the shown layer (or over
  // a formula) read their data again; nothing is repainted.
  void DisplayUpdateGraph(const std::vector<sw_dlg::TTableArea>& changed);
  void ResizeGraphArea(std::int32_t layer, std::int32_t col, std::int32_t row, std::int32_t colDelta,
                       std::int32_t rowDelta);
  // The frame that holds the DataView (PEditFrame), FALSE for none.
  bool FindDataViewFrame(vdata::CDataView* dataView);

  // --- Frame commands (tableview_frame_cmd.cpp) ---------------------------------------------------
  // The selected frame's own border ("Rámeček...", no undo step) and its
  // follow flags ("Vlastnosti rámce..."); nothing without a selected frame.
  void DoFrameBorder();
  void DoFrameProperties();
  // The selected frame removed after the user's Yes (a graph told first);
  // FALSE when no frame is selected, so the cells are cleared instead.
  bool DeleteSelectedFrame();
  // The frames a table paste brought go with its undo group: an undo of
  // the group takes them out of the table and keeps them, a redo puts
  // them back. Records of groups no longer in the ring are let go (the
  // frames they took out end with them).
  void RecordPastedFrames(std::uint32_t serial, std::vector<gr_dta::CFrameListElem*> frames);
  void PastedFramesFollowUndo(std::uint32_t serial, bool redo);

  // --- Frames with the mouse (tableview_frame_mouse.cpp) ---------------------------------------------
  // The rectangle of a new graph drawn (or a picture's place clicked), in
  // table coordinates; FALSE after a right click or Esc.
  bool NewFrameRect(bool graph, vcore::TRect& tableRect);
  // The tracking loop over the points from the press: the rectangle (view
  // coordinates) changed by the handle's drag; limited confines the mouse
  // to the right of and below the rectangle's top-left corner.
  void TrackPoints(bool limited, CPoints& points, vcore::TEvent* event, vcore::TRect& rect, std::uint32_t handle);
  void DragFrame(vcore::TEvent* event, std::uint32_t handle);
  void DragGraphArea(vcore::TEvent* event, std::uint32_t handle);
  // A left press on a frame's or the graph area's handle, or on a frame:
  // TRUE when it was served.
  bool FramePress(vcore::TEvent* event);

  // --- Drops and embedded editing (tableview_drop.cpp) ----------------------------------------------
  void ReceiveDrop(vcore::TEvent* event);
  void TakeOutDataView(vcore::TEvent* event);
  void PutBackDataView(vcore::TEvent* event);

  // --- Members ------------------------------------------------------------------------------------
  std::uint32_t FileVersion = 0x00030020;
  std::uint32_t State = 0;
  std::uint32_t Options = opSelectNewFrame;
  std::uint32_t PasteMode = 3;
  std::uint32_t ClearMode = 1;
  std::uint8_t* PDocRec = nullptr;
  gr_dta::TCphHeader CphHeader{};
  TInfo Info;
  std::uint8_t Table3D = 1;
  // Set by a table instrument for the view it embeds (its imports ask for
  // no code page), and while one of its procedures saves the view (that
  // export asks for none either; the user's own save from the view's menu
  // does).
  std::uint8_t InstrumentMode = 0;
  std::uint8_t InstrumentSaving = 0;
  // The file an import read incomplete and what it left out (empty for a
  // file read whole); a save over that file asks first.
  std::string CutFile, CutFileLeftOut;
  std::int32_t ActualLayer = 1;
  sw_dta::CLayerList LayerList;
  sw_dlg::CLayerParams LayerParams;
  std::int32_t ActualCol = 0, ActualRow = 0;
  sw_dlg::TTableArea SelFrom{}, SelTo{}, SelShift{};
  std::uint8_t AreaListOn = 0;
  sw_dlg::CTableAreaList SelectAreas;
  std::uint8_t PrintAreaSet = 0;
  sw_dlg::TTableArea PrintArea{};
  TPrintPage PrintPage;
  sw_dlg2::CFrameList FrameList;
  // The frames of a paste's undo group: shown while the paste is done,
  // taken out of the table (owned here) while it is undone.
  struct TPastedFrames {
    std::uint32_t serial = 0;
    std::vector<gr_dta::CFrameListElem*> shown;
    std::vector<std::unique_ptr<gr_dta::CFrameListElem>> taken;
    TPastedFrames() = default;
    TPastedFrames(const TPastedFrames&) = delete;
    TPastedFrames& operator=(const TPastedFrames&) = delete;
    ~TPastedFrames();
  };
  std::list<TPastedFrames> PastedFrames;
  vlist::CBList DataViewKinds;  // of CTextElem
  vlist::CBList OpenIds, SaveIds;  // of CFormatElem
  std::int32_t SelBorderState = kSelBorderUnpainted;
  std::uint8_t SelBorderPhase = 0;
  std::int32_t Rows = 0, Cols = 0;
  std::int32_t EditX = 0, EditY = 0;
  std::int32_t PaintCol = 0, PaintLastCol = 0;
  char EditText[kTextHigh + 1] = {};
  sw_dta::CDataTable* PDTA = nullptr;
  sw_dlg::CElemSize ColSize;
  sw_dlg::CElemSize RowSize;
  std::int32_t ShiftX = 0, ShiftY = 0;
  std::int32_t TitleWidth = 0, TitleHeight = 0;
  std::int32_t TitleCol = 0, TitleRow = 0;
  std::int32_t TitleCols = 0, TitleRows = 0;
  std::int32_t PrintLayerFrom = 1, PrintLayerTo = 1;
  std::uint8_t AutoMove = 0;
  std::int32_t MoveDir = 0;
  // The cursor (column, row) kept while an area command moves it.
  vdata::TLogCoord SavedItem{};
  std::uint32_t TextAttr = 0;
  std::uint32_t PaintStatus = 63;
  std::uint8_t PrintSel = 1;
  std::int32_t HGridWidth = 1, VGridWidth = 1;
  sw_dlg::COverwrite Overwrite;
  sw_expr::CTableExprEngine Expression;
  std::uint8_t AutoCalc = 1;
  TCalculate Calculate;
  sw_dlg::TGrid HGrid = sw_dlg::cDefaultGrid, VGrid = sw_dlg::cDefaultGrid;
  std::uint32_t PageBreaks = 0;
  std::int32_t DpiX = 0, DpiY = 0;
  TCommonRec Common;
  std::uint32_t Units = 0;
  char FindText[kTextHigh + 1] = {};
  char FindWork[kTextHigh + 1] = {};
  char ReplaceText[kTextHigh + 1] = {};
  char FoundText[kTextHigh + 1] = {};
  char FindBuf[kTextHigh + 1] = {};
  std::uint32_t FindOptions = 0x12A;
  std::uint8_t FindActive = 0;
  vlist::CBList FindList, ReplaceList;  // of CTextElem, 16 at most
  sw_dlg::CStack PGoToHistory;  // of utilkit::CText80ListElem, the newest first
  // The search position: the cell searched (col, row), the range's rows and
  // columns, the match inside the cell's text (kNoMatch: no text loaded),
  // the marked area searched (its index) and the cell where the last
  // command left the cursor (its hit, or where find and replace began).
  struct TFindPos {
    std::int32_t col = 0, row = 0;
    std::int32_t firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
    std::int32_t match = 0x7FFFFFFF;
    std::int32_t area = 0;
    std::int32_t hitCol = -1, hitRow = -1;
  } FindPos;
  sw_dlg::CLogicalValue LogicalValue;
  std::uint8_t EditLineEntry = 0;
  std::uint8_t MarkAdd = 1;
  std::uint32_t UserColors[16] = {};
  std::int32_t MacroArg = 0;
  std::uint32_t TableClipFormat = 0, GraphClipFormat = 0;
  std::int32_t RowHeadWidth = 0, ColHeadHeight = 0;
  // The picture's state: the text rectangle of the cell being laid out,
  // the packed font of the cell being painted, the page being printed.
  vcore::TRect EditRect{};
  vgr::HFONT PaintFont = nullptr;
  vcore::TRect PageRect{};
  vcore::TRect PrintRect{};
  vdata::TScrollParams HScroll, VScroll;
  std::int32_t PrintLayer = 1;
  std::int32_t PrintColFrom = 0, PrintColTo = -1, PrintRowFrom = 0, PrintRowTo = -1;
  struct TPagePos {
    std::int32_t col = 0, row = 0, cols = 0, rows = 0;
  } PagePos;
  struct TPrintSave {
    std::int32_t layer = 1, titleCol = 0, titleRow = 0, titleCols = 0, titleRows = 0;
    std::int32_t titleWidth = 0, titleHeight = 0;
    vcore::TRect rect{};
    // Which of the tool box, its edit line and the line's box were
    // selected (bits 0, 1, 2): they are not while the document prints.
    std::uint32_t selected = 0;
  } PrintSave;
  std::int32_t HeaderSpace = 0, FooterSpace = 0, PrintOffsetX = 0;
  // The page number printed (the record's first page, then on).
  std::int32_t PrintPageNo = 1;
  // The friend views (null when absent; the view's window owns them until
  // DoneFriendWinViews and DoneFriendViews end them).
  view::CMenuBar* PMenuBar = nullptr;
  view::CPopUpMenu* PFileMenu = nullptr;
  // The bar's "Rámce" title (its index in the bar; -1 without a bar): the
  // frames enable the whole pop-up through it while one is selected.
  std::int32_t PFramesMenuItem = -1;
  vtool::CToolBox* PToolBox = nullptr;
  CEditLine* PEditLine = nullptr;
  view::CView* PStatusBar = nullptr;
  vcont::CComboBox* PStyleCombo = nullptr;
  // The font box finds a face by its name whatever its letter case.
  sw_dlg::CNewComboBox* PFontCombo = nullptr;
  vcont::CComboBox* PSizeCombo = nullptr;
  // The sizes of each font the font box lists (one entry per item, filled
  // with the box).
  std::vector<sw_dlg::TBS80> PFontNames;
  view::CView* PRowHead = nullptr;
  view::CView* PColHead = nullptr;
  view::CView* PCornerView = nullptr;
  view::CView* PVScrollCorner = nullptr;
  view::CView* PHScrollCorner = nullptr;
  view::CView* PLayerBar = nullptr;
  sw_dlg2::CBarView* PBarView = nullptr;  // owned from InitBarView to DoneBarView
  // The frames: the selected one, the one whose handles HidePoints took
  // away, the handles of the selected frame and of the graph area, the
  // graph's cell range that the area shows.
  gr_dta::CFrameListElem* PActFrame = nullptr;
  gr_dta::CFrameListElem* PHiddenFrame = nullptr;
  CPoints FramePoints, GraphPoints;
  // The marker over the selected graph's cells (a child of the view).
  std::unique_ptr<sw_dlg2::CGraphArea> PGraphArea;
  gr_dta::TGraphArea GraphRange{};
  bool GraphAreaShown = false;
  // The embedded DataView taken out for editing, its frame, its rectangle
  // and its saved flag before.
  vcore::TRect EditFrameRect{};
  gr_dta::CFrameListElem* PEditFrame = nullptr;
  vdata::CDataView* PEditDataView = nullptr;
  std::uint8_t EditDataViewSaved = 0;

 private:
  // Helpers of the layout and the painter.
  void LayoutRun(std::int32_t col, std::string& text, vcore::TRect& rect, std::int32_t& first, std::int32_t& last);
  // A cell's inside without its grid line (one pixel less for a break
  // line shown while the grid is hidden).
  std::int32_t CellWidth(std::int32_t col);
  std::int32_t CellHeight(std::int32_t row);
  void PaintColumns(std::int32_t first, std::int32_t last);
  std::int32_t ValueLeftOf(std::int32_t col);
  void SeekShownLayer();
  void ClearCoveredCell(std::int32_t row, std::int32_t col, std::int32_t height);
  void PaintRange(std::int32_t a, std::int32_t b, bool rows, std::int32_t& first, std::int32_t& last);
  void FillPaneRect(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
  void PaintRows(std::int32_t row1, std::int32_t row2);
  // Sizing of a printed page from its first column and row.
  void SizePrintPage();
  // Printing moves between layers: ActualLayer, its parameters and the
  // data table's layer.
  void ShowLayer(std::int32_t layer);
  bool NextPrintLayer();
  void CalcBreaksOf(std::int32_t layer, bool columns);
  void MarkWhole(const sw_dlg::TTableArea& block, std::int32_t lastShownRow, std::int32_t lastShownCol);
  // The commands that act on a marked block enabled or disabled.
  void BlockCommands(bool on);
  // The cursor buttons of both headers drawn up or down (pressed).
  void HeaderButtons(bool pressed);
  bool inPagePrint_ = false;
  // The friend views InitFriendMenu, InitFriendToolBox and
  // InitFriendStatusBar made, in the order made; DoneFriendWinViews frees
  // them.
  std::vector<view::CView*> madeFriends_;
  // The views InitFriendView made; DoneFriendViews frees them.
  std::vector<view::CView*> madeViews_;
  // The container's size the friend views were last laid out for.
  std::int32_t friendsForW_ = -1, friendsForH_ = -1;
  void ReadReadOnlySetting();
  void StampDocRec();
  void FillFormats();
  void ReadFindHistory();
  void WriteFindHistory();
  void BuildSettingsMenu();
  void InitContext();
  // Undo and redo enabled in the tool box and the menu bar as the data
  // table's lists allow; a redo only switches 2122 on and 2123 off.
  void UpdateUndoState(bool afterRedo);
  void UndoCommand(bool redo);
  void ClearUserBreaks();
};

// The text of a cell by its element type, as the text form and the
// import/export plug-in write it: numbers in the cell's number format (at
// most 80 characters), texts, the view's logical words; empty for the rest.
void CellText(CTableView& v, const gr_dta::TItem& item, char (&out)[kTextHigh + 1]);
// The error text that a cell shows when it holds an error (a formula whose
// evaluation failed, an error element of an array formula); FALSE, and an
// empty text, for any other cell.
bool CellErrorText(CTableView& v, const gr_dta::TItem& item, char (&out)[kTextHigh + 1]);

// --- The library's entry points ------------------------------------------------------------------
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
// name := "Sheetwright" cut at high; icon := the DataView's icon (1088).
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
// The icons: loaded (freed) once; exported also as C names.
void _INIT_DLL();
void _DONE_DLL();
// Run-once initialiser of the module.
void Init_();

}  // namespace dv_grid
