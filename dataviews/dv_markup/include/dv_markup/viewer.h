// The HTML viewer: the document view of the HTML DataView, its settings
// record and registry settings, its font table and the paragraph layout.
//
// CHTMLViewer holds the HTML source in a text component (SourceView), the
// compiled document (the model of records.h) and the layout of its
// paragraphs. It compiles, paints and follows links in idle-time steps
// (the library's later modules add those operations).
//
// The font table: every font the document uses is a number in the viewer's
// CFontTable, which holds one framework font for each distinct description
// and lives as long as the viewer; a number not in the table gives the
// viewer's base font. Numbers are what the compiled text's font operands
// and the records' Font fields hold.
//
// THTMLSettings is stored byte for byte inside documents: 567 bytes at
// fixed offsets, written and read field by field (WriteSettings,
// ReadSettings).
//
// Ownership: the viewer owns its text and image components, every record
// of its trees and lists and the fonts of its table. Threads: GUI thread
// only. Errors: Init answers false when a component cannot be made;
// registry failures leave the defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dv_markup/records.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vdata.h"
#include "views/vgdi.h"
#include "views/vgr.h"

namespace dv_note {
class CTextView;
}
namespace dv_mkupc {
class CHTMLCompiler;
}
namespace dv_markupd {
class CHTMLStatusLine;
class CHTMLActivityView;
}
namespace vtool {
class CToolBox;
}

namespace dv_markup {

using dv_markupb::DWORD;

// The document's type id.
extern const vdata::TStr3_ HTMLId;

// --- Settings --------------------------------------------------------------------------------
enum : std::uint32_t {
  ciImageFrame = 0,
  ciPaper = 1,
  ciText = 2,
  ciLink = 3,
  ciVisitedLink = 4,
  ciPressedLink = 5,
  kColorCount = 6,
};
inline constexpr std::uint32_t kWallpaperHigh = 511;
// The element of the background image component's DataView options that
// marks it as holding a page background.
inline constexpr std::uint32_t kWallpaperOption = 1u << 0;

struct THTMLSettings {
  std::uint8_t SmoothScrolling = 0;
  std::uint8_t UseDefaultColors = 0;
  std::uint8_t UnderlinedLinks = 1;
  std::array<char, kWallpaperHigh + 1> Wallpaper{};
  std::array<vgr::TColor, kColorCount> Colors{};
  std::array<vgr::TColor, kColorCount> DocColors{};
  std::uint32_t DocColorSet = 0;  // bit i: colour i came from the document
  bool operator==(const THTMLSettings&) const = default;
};
// The defaults: the fixed colours and the system's window and window-text
// colours, DocColors a copy of Colors.
THTMLSettings DefaultSettings();

// The stored record.
inline constexpr std::size_t kSettingsSize = 567;
inline constexpr std::size_t kSetSmoothScrolling = 0;
inline constexpr std::size_t kSetUseDefaultColors = 1;
inline constexpr std::size_t kSetUnderlinedLinks = 2;
inline constexpr std::size_t kSetWallpaper = 3;
inline constexpr std::size_t kSetColors = 515;
inline constexpr std::size_t kSetDocColors = 539;
inline constexpr std::size_t kSetDocColorSet = 563;
using TSettingsRecord = std::array<std::uint8_t, kSettingsSize>;
void WriteSettings(const THTMLSettings& settings, TSettingsRecord& record);
// Reads a stored record; the wallpaper URL is cut at its last character so
// that it always ends.
void ReadSettings(const TSettingsRecord& record, THTMLSettings& settings);

// The settings key below the application's registry path, and its section.
inline constexpr char kSettingsKey[] = "\\HTML DataView";
inline constexpr char kSettingsSection[] = "main";

// --- Fonts -------------------------------------------------------------------------------------
// The document's fonts by description. Fonts stay until Done.
class CFontTable {
 public:
  // Keeps the table small whatever a document asks for.
  static constexpr std::size_t kMaxFonts = 1024;

  // The number of a description, made on first use; the base font's number
  // (kBaseFontNumber) when the table is full or the font cannot be made.
  std::uint32_t Number(const vgr::TFontInfoEx& info);
  // The font of a number; base for a number not in the table.
  vgr::HFONT Font(std::uint32_t number, vgr::HFONT base) const;
  // The number of a font of the table (a font not in it: the description
  // read from the font).
  std::uint32_t NumberOf(vgr::HFONT font);
  std::size_t Size() const { return entries_.size(); }
  void Done();

 private:
  struct TEntry {
    vgr::TFontInfoEx Info;
    vgr::HFONT Font;
  };
  std::vector<TEntry> entries_;
};
// Number 0 (kDefaultFontNumber) is the framework's default font; numbers
// that are not in the table give the viewer's base font.
inline constexpr std::uint32_t kBaseFontNumber = 0xFFFFFFFF;

// --- The viewer ------------------------------------------------------------------------------
inline constexpr std::size_t kTitleHigh = 256;
// Layout constants.
inline constexpr std::int32_t kSpaceAbove = 12;
inline constexpr std::int32_t kLevelIndent = 30;
inline constexpr std::int32_t kNoWrapWidth = 0x3FFFFFFF;
inline constexpr std::int32_t kMaxDocumentPos = 0x3FFFFFFF;
inline constexpr std::int32_t kLinkBorder = 2;
inline constexpr std::int32_t kFloatMarginW = 4;
inline constexpr std::int32_t kScreenClamp = 32000;
inline constexpr std::int32_t kScreenMargin = 10;
// The document font sizes, in points, that the font step moves over.
inline constexpr std::array<std::int32_t, 7> kFontSizes = {9, 10, 12, 14, 18, 24, 36};
inline constexpr std::int32_t kFontStepMax = 7;
inline constexpr int kNormalSizeIndex = 2;
// Accessory families of GetDocumentFont: up to five names.
inline constexpr std::size_t kFaceListCount = 5;
using TFaceList = std::array<std::array<char, vgr::kFaceNameSize>, kFaceListCount>;

// States (State, ResumeState).
enum : std::uint32_t { stIdle = 1, stStarting = 2, stCompiling = 3, stLoading = 4, stFormatting = 5 };
// The viewer's commands (the framework's own: vdata::cm...).
enum : std::uint32_t {
  cmFind = 224,
  cmFindNext = 226,
  cmRegisterPeer = 603,  // a program's peer registers: Data the handler
  cmLinkFollowed = 1101,
  cmEditSource = 1102,
  cmStop = 1103,
  cmBack = 1104,
  cmFontUp = 1105,
  cmFontDown = 1106,
  cmFontNormal = 1107,
  cmReload = 1108,
  cmSettings = 1109,
  cmHistory = 1110,
  cmGoToHistory = 1111,
  cmAbout = 1113,
};
// CommandEnabling bits.
enum : std::uint32_t {
  ceFindNext = 1u << 0,
  ceSource = 1u << 1,
  ceStop = 1u << 2,
  ceBack = 1u << 3,
  ceCopy = 1u << 4,
  ceReload = 1u << 5,
  ceHistory = 1u << 6,
};
inline constexpr std::uint32_t kInitialCommands = 0x3F;
// The command surfaces have not been set from CommandEnabling yet.
inline constexpr std::uint32_t kNoEnablingApplied = 0xFFFFFFFF;
// Every enabling bit.
inline constexpr std::uint32_t kAllCommands = 0x7F;
inline constexpr std::uint32_t kInitialFindOptions = 0x94;
inline constexpr std::uint32_t kNoSearch = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoPrintPage = 0x7FFFFFFF;
// Printing: the header's font size, the gap under it, the paper.
inline constexpr std::uint32_t kPrintFontSize = 9;
inline constexpr std::int32_t kPrintHeaderGap = 10;
inline constexpr vgr::TColor kPrintPaper = 0xFFFFFF;
// The command a peer handler gets when the viewer ends.
inline constexpr std::uint32_t cmViewerDone = 602;
// The base's view option this viewer sets, the option it takes out of the
// DataView flags, its graphic context kind and flag word.
inline constexpr std::uint32_t kViewerOption = 0x40;
inline constexpr std::uint32_t kViewerGCKind = 15;
inline constexpr std::uint32_t kViewerFlagWord = 1;
// The rectangle of a viewer made by the registry.
inline constexpr vcore::TRect kInitialRect{0, 0, 400, 300};

struct TLineBuilder;

// Pages shown in pages stack at most this deep: the deepest one shows no
// page of its own.
inline constexpr std::uint32_t kMaxPageNesting = 4;

class CHTMLViewer : public vdata::CDataView {
 public:
  CHTMLViewer();
  ~CHTMLViewer() override;

  bool Init(const vcore::TRect& rect);

  // --- The DataView's operations, in the base's order ---------------------------------
  void Done() override;
  // Idle events run the current state's batch (an idle event that ends
  // the loading of embedded objects is consumed); every other event goes
  // to the base.
  void ReceiveEvent(vcore::TEvent* event) override;
  // A new width lays the document out again (an idle-time pass; at once
  // while printing).
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  void LoadModule() override;
  vdata::TStr3_ GetDataId() override;
  // The HTML view is never editable, whatever is asked.
  void SetEditable(bool editable) override;
  void SetEmbedded(bool embedded) override;
  // Logical units are UnitX x UnitY pixels.
  bool CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                  std::int32_t& dy) override;
  void CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) override;
  // Limits y to the document, moves the embedded objects with the shift.
  void NewLogPos(vdata::TLogCoord pos) override;
  // Printing: white paper, the print margins and the page header's font;
  // at the end the screen's paper, margins and layout come back.
  void SetDocumentPrinting(bool printing) override;
  // The next page starts at the first line the page could not hold.
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  // Documents: the source text lives in SourceView; everything shown is
  // compiled from it.
  void CopyData(vdata::CDataView* source) override;
  void Clear() override;
  bool DataEmpty() override;
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override;
  bool SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override;
  // An HTML view never holds unsaved changes.
  void SetSaved(bool saved) override;
  std::uint32_t DocSize() override;
  // The embedded record (see kDocHeaderSize); a short read answers false.
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  bool DataSaved() override;
  bool AbleOpen(std::uint32_t high, const char* id) override;
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;

  // --- The viewer's own window --------------------------------------------------------------
  // Each friend view is built once (null when it exists already); all
  // managed commands start disabled. DoneFriendWinViews ends them.
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void DoneFriendWinViews() override;
  // Applies CommandEnabling to the tool box, the menu bar and the pop-up
  // menu.
  void FitBars();
  // The selection highlight on (copy enabled) and off.
  void EnableXOR();
  void DisableXOR();
  // Paints the selection highlight alone.
  void PaintXOR();
  // Searches FindText in [from, FindTo): the start and length of the match.
  bool FindNext(std::uint32_t from, std::uint32_t& start, std::uint32_t& length);
  // The plain text of [start, start + count), CR LF at line and paragraph
  // ends, in a storage block the caller frees (null for count 0); gives
  // its length.
  std::uint32_t CopyText(std::uint32_t start, std::uint32_t count, std::uint8_t*& buffer);

  // Opens the file of a DataView (here the source text) in a text window
  // of its own, 512 x 384 centred on the screen, which the viewer keeps
  // and ends with itself; false without a background, a DataView or a
  // registered type of its id. x and y are not used.
  bool RunDataAppDV(vdata::CDataView* dataView, std::int32_t x, std::int32_t y);

  // --- Added operations ---------------------------------------------------------------------
  // A new viewer showing this one's document (owned by the caller).
  virtual CHTMLViewer* Copy();
  // A document font: the first face of the list that is installed, else
  // the description's own face; gives its number in the font table.
  virtual std::uint32_t GetDocumentFont(const vgr::TFontInfoEx& info, const TFaceList* faces);
  virtual bool GetDocumentFontInfoEx(std::uint32_t font, vgr::TFontInfoEx& info);

  // --- Documents ----------------------------------------------------------------------------------
  // The window title from the viewer's name and the document's Title.
  void CreateTitle();
  // A DataView for an object of a page: one of the first registered
  // library whose type is the id or which opens it (an HTML page and the
  // ".ZEB" type are never embedded); null when none.
  vdata::CDataView* InitDataView(const vdata::TStr3_& id);

  // --- Text positions ----------------------------------------------------------------------------
  bool GetTextOffset2Paragraph(std::uint32_t offset, dv_markupb::CParagraphTreeElem*& paragraph);
  bool GetFirstPaintedParagraph(std::int32_t y, bool exact, dv_markupb::CParagraphTreeElem*& paragraph);
  // One line: by offset gives the document x of the offset's character;
  // by x the offset of the character under x (false left of the line,
  // beyondEnd 0, or right of its end, beyondEnd 1).
  bool SearchLine(bool byX, bool inclusive, dv_markupb::CParagraphTreeElem* paragraph,
                  dv_markupb::CLineListElem* line, std::int32_t& x, std::uint32_t& offset,
                  std::uint32_t& beyondEnd);
  // The logical position that shows offset at the top, moved by delta pixels.
  bool GetTextOffset2LogPos(std::uint32_t offset, std::int32_t delta, vdata::TLogCoord& pos);
  // The offset at a document point, and the found line's top minus y.
  bool GetPosY2TextOffset(bool inclusive, std::int32_t y, std::int32_t yLimit, std::int32_t x,
                          std::uint32_t& offset, std::int32_t& delta, std::uint32_t& beyondEnd);
  // Scrolls to a logical position (shifting the shown pixels when it can).
  void SetNewLogPos(vdata::TLogCoord pos);

  // --- Navigation ------------------------------------------------------------------------------
  // DocumentURL from the document's file name, registered as visited.
  void MakeBaseURL(DWORD high, char* buffer);
  // Follows a URL: true when settled at once (a jump in the document, a
  // URL the viewer does not open), false when a load started or the jump
  // waits for the compiler; failed when the load failed.
  bool AccessURL(DWORD high, const char* url, bool addToBack, bool& failed);
  void AccessDelayedURL();
  void AddToBack(DWORD high, const char* url, vdata::TLogCoord pos);
  void RemoveFromBack();
  // Loads the background picture PrepareWallPaper named.
  void DoWallPaper();

  // --- Idle work -----------------------------------------------------------------------------------
  // One batch of the current state; true when it ended the loading of
  // embedded objects (the idle event is then consumed).
  bool IdleWork();

  // The status line's progress meter (nothing without a status line):
  // its range (the value back to 0), one step, back to 0.
  void SetProgressRange(std::uint32_t range);
  void StepProgress();
  void ResetProgress();

  // --- Settings ----------------------------------------------------------------------------------
  void Load();
  void Unload();

  // --- Model and layout ---------------------------------------------------------------------------
  // Reads the sequence whose code byte p addresses (the byte after 0x1B),
  // which the caller has checked to lie in the text (WalkItem); gives the
  // advance in pixels.
  std::int32_t ReadESC(dv_markupb::CParagraphTreeElem* paragraph, std::int32_t x, const std::uint8_t* p,
                       std::uint8_t& code, std::uint32_t& font, std::uint32_t& color,
                       dv_markupb::CDataViewTreeElem*& object, std::int32_t& extra);
  // The display font (scaled by FontStep) of a document font number.
  vgr::HFONT SetGCFont(std::uint32_t font, w32::HDC dc, bool select);
  // The document font number of a display font.
  std::uint32_t GetGCFont(vgr::HFONT font, w32::HDC dc);
  vgr::HFONT FontOf(std::uint32_t number) const { return Fonts.Font(number, Font); }

  std::int32_t GetDataViewX(dv_markupb::CDataViewTreeElem* e);
  std::int32_t GetDataViewY(dv_markupb::CDataViewTreeElem* e);
  std::int32_t GetDataViewW(dv_markupb::CDataViewTreeElem* e);
  std::int32_t GetDataViewD(dv_markupb::CDataViewTreeElem* e);
  std::int32_t GetDataViewWidth(dv_markupb::CDataViewTreeElem* e);
  std::int32_t GetDataViewDepth(dv_markupb::CDataViewTreeElem* e);

  void ParseParagraphIntoLines(bool measureOnly, dv_markupb::CParagraphTreeElem* p, std::int32_t& right,
                               std::int32_t& height);
  dv_markupb::TPlace GetParagraphMaximalDimensions(bool keepSpaceAbove, dv_markupb::CParagraphTreeElem* p,
                                                   std::int32_t width);
  std::int32_t GetParagraphY(dv_markupb::CParagraphTreeElem* p);
  std::int32_t GetParagraphD(dv_markupb::CParagraphTreeElem* p);
  bool FormatActualParagraph(std::int32_t width);
  void FormatParagraph(dv_markupb::CParagraphTreeElem* p, bool adjustPosition, bool repaint);
  void FormatDocument(bool immediate, std::int32_t width);
  // Lays out first and every paragraph after it, and repaints once: the
  // compiler's way of re-laying out a finished list.
  void FormatParagraphsFrom(dv_markupb::CParagraphTreeElem* first);
  bool FitLogDim(std::int32_t width, std::int32_t height);
  void DeallocateDVPaintList();
  // Frees the document: paragraphs, links, labels, maps, floats, and with
  // freeText the compiled text and the back and history lists.
  void DeallocateStructures(bool freeText);
  // Every entry of the back and history lists forgets its pixel delta.
  void ResetBackList();

  // --- Named places, links and image maps -------------------------------------------------
  // Registers a name (highest index, characters), trimmed and expanded
  // against DocumentURL: a target at the text's end in Labels, or a link
  // URL in LinkLabels. A URL registered before gives its record back (the
  // tree owns it); a target that a waiting jump asked for makes that jump
  // ready.
  dv_markupb::CAnchorLabelTreeElem* AppendLabelElem(DWORD high, const char* name, bool isTarget);
  // The same for a map name in Maps.
  dv_markupb::CMapLabelTreeElem* AppendMapElem(DWORD high, const char* name);
  // Marks a link record visited, and its URL for the documents shown
  // later (VisitedURLs).
  void MarkVisited(dv_markupb::CAnchorLabelTreeElem* label);
  // Lists an object whose image map is to be bound after the compile.
  void AppendDVMapElem(dv_markupb::CDataViewTreeElem* element);
  // Binds each listed object whose map name is pending to the map of that
  // name (expanded against DocumentURL), expanding the map's area links,
  // or clears the object's map flag when no map has that name.
  void AssignMaps();

  // --- Background picture ---------------------------------------------------------------------
  // Names the file of Settings.Wallpaper (expanded against DocumentURL) to
  // WallpaperView and notes whether it is there to load (PendingWallpaper,
  // one more object in DataViewCount).
  void PrepareWallPaper();

  // --- The compile ---------------------------------------------------------------------------
  // A positive count sets the compiler's step size; 0 keeps the default.
  void SetCharsToRead(std::uint32_t count);
  // Starts compiling the source text (freeing the previous document's
  // structures first when freeFirst): state stCompiling, one step an idle
  // event. In image mode the compile ends at once without a compiler.
  void InitCompile(bool freeFirst);
  // One step; the last one ends the compile.
  void CompileStep();
  // Ends the compile: stopped when the user or the viewer broke it off
  // (what was compiled stays and is laid out; nothing is loaded).
  void DoneCompile(bool stopped);

  // --- Fields ----------------------------------------------------------------------------------
  std::int32_t ScreenMarginX = kScreenMargin;
  std::int32_t ScreenMarginY = kScreenMargin;
  std::int32_t PrintMarginX = 0;
  std::int32_t PrintMarginY = 0;
  dv_note::CTextView* SourceView = nullptr;
  vdata::CDataView* ImageView = nullptr;
  vdata::CDataView* WallpaperView = nullptr;
  dv_mkupc::CHTMLCompiler* Compiler = nullptr;
  view::CEventHandler* PeerHandler = nullptr;
  view::CEventHandler* LinkHandler = nullptr;
  view::CMenuBar* MenuBar = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  dv_markupd::CHTMLStatusLine* StatusBar = nullptr;
  dv_markupd::CHTMLActivityView* ActivityView = nullptr;
  std::uint32_t CommandEnabling = kInitialCommands;
  std::uint32_t ResumeState = 0;
  std::uint32_t State = 0;
  std::uint32_t FormatPhase = 0;
  std::uint8_t FirstIdle = 0;
  std::uint32_t SavedProgress = 0;
  std::int32_t FormatWidth = 0;
  std::int32_t UnitX = 1;
  std::int32_t UnitY = 1;
  std::int32_t MarginX = kScreenMargin;
  std::int32_t MarginY = kScreenMargin;
  std::uint8_t* Text = nullptr;  // storage service block
  std::uint32_t TextCapacity = 0;
  std::uint32_t TextLength = 0;
  std::uint32_t CharsToRead = 0;
  vtree::CAVLTree Anchors;
  vtree::CAVLTree LinkLabels;
  vtree::CAVLTree Labels;
  vtree::CAVLTree Maps;
  vtree::CAVLTree Paragraphs;
  std::uint32_t ParagraphCount = 0;
  std::uint32_t DataViewCount = 0;
  std::uint32_t DelayedOffset = 0;
  std::int32_t DelayedDelta = 0;
  std::array<char, 512> DelayedLabel{};
  std::uint8_t DelayedURLPending = 0;
  std::uint8_t DelayedPending = 0;
  std::uint8_t DelayedIsPosition = 0;
  vlist::CList DVMapList;
  std::uint8_t FloatsActive = 0;
  vlist::CBList Floats;
  std::uint8_t DirectOpen = 0;
  std::uint8_t RecompileOnLabel = 0;
  std::uint8_t FormatWhileCompiling = 1;
  std::uint8_t ImageMode = 0;
  dv_markupb::CParagraphTreeElem* ReformatFrom = nullptr;
  std::int32_t FormattedWidth = 0;
  std::int32_t FormattedHeight = 0;
  std::uint8_t LoadDataViews = 1;
  std::uint8_t LoadIterating = 0;
  dv_markupb::CParagraphTreeElem* LoadParagraph = nullptr;
  dv_markupb::CDataViewTreeElem* LoadElement = nullptr;
  vgr::TColor SavedPaper = 0;
  std::uint32_t NextPrintY = 0;
  std::int32_t ListMarkX = 0;
  std::uint8_t HasWallpaper = 0;
  std::uint8_t PendingWallpaper = 0;
  std::uint8_t EraseBackground = 1;
  std::uint8_t HideDocument = 0;
  std::uint8_t XORPainting = 0;
  vgr::HFONT Font = nullptr;  // the document's base font
  vlist::CList DVPaintList;
  std::uint8_t HasSelection = 0;
  std::uint32_t SelStart = 0;
  std::uint32_t SelEnd = 0;
  std::int32_t FontStep = 0;
  vgr::HFONT PrintFont = nullptr;
  std::array<char, 256> FindText{};
  std::uint32_t FindOptions = kInitialFindOptions;
  std::uint32_t FindFrom = 0;
  std::uint32_t FindTo = 0;
  vlist::CList BackList;
  vlist::CList HistoryList;
  // The URLs visited while the viewer lives: links to them are shown
  // visited in every document compiled later.
  std::set<std::string> VisitedURLs;
  std::array<char, 512> DocumentURL{};
  THTMLSettings Settings;
  std::array<char, kTitleHigh + 1> Title{};  // up to 256 characters and the terminator
  std::array<char, 512> LastURL{};
  std::int32_t PixelsPerInch = 0;

  // The text of the status line (shown by the status line when the
  // viewer's window has one).
  std::string StatusText;

  // The framework's DataView flag word (the viewer only sets it).
  std::uint32_t DataViewFlags = 0;
  CFontTable Fonts;

 private:
  friend struct TLineBuilder;
  // Idle work of states 4 and 5.
  bool LoadIteration();
  void LoadElementAt(dv_markupb::CDataViewTreeElem* element);
  // FALSE for the file of a page this viewer is shown in (itself
  // included), and in the deepest page of kMaxPageNesting.
  bool MayEmbedPage(const char* path) const;
  void FormatBatch();
  // The status line's text (when there is a status line).
  void ShowStatus(const std::string& text);
  // Events (the idle branch is IdleWork).
  void CommandEvent(vcore::TEvent* event);
  void KeyEvent(vcore::TEvent* event);
  // Applies a scrolling key; false for a key that is not one.
  bool KeyMove(std::uint32_t code);
  void PointerMove(vcore::TEvent* event);
  void ButtonPress(vcore::TEvent* event);
  void ShowLink(vcore::TEvent* event, const std::string& url);
  void FontCommand(std::uint32_t command);
  // The dialogs' commands: find (224), settings (1109), history (1110)
  // and the about box (1113).
  void FindCommand();
  void SettingsCommand();
  void HistoryCommand();
  void AboutCommand();
  // The text windows RunDataAppDV opened (owned).
  std::vector<vwin::CWindow*> sourceWindows_;
  // Back (1104) and a history entry (1111).
  void GoBack(bool addToBack);
  void CopySelection();
  // An embedded object under the point (hit) and the URL it leads to
  // (true when there is one).
  bool HitObject(std::int32_t x, std::int32_t y, bool& hit, std::string& url);
  dv_markupb::CAnchorTreeElem* LinkAt(std::uint32_t offset);
  // The text offset under a point of the view.
  bool OffsetAt(std::int32_t x, std::int32_t y, std::uint32_t& offset, std::uint32_t& beyondEnd);
  // Runs the drag from a press at (x, y) on anchor; gives the offset last
  // found under the pointer (kNoOffset: none).
  std::uint32_t DragSelect(std::int32_t x, std::int32_t y, std::uint32_t anchor);
  void AutoScroll(std::int32_t x, std::int32_t y);
  void UpdateSelection(std::uint32_t anchor, std::uint32_t previous, std::uint32_t p, bool found, bool beyondEnd,
                       bool moved);
  // Toggles the highlight of the characters first .. last.
  void XORRange(std::uint32_t first, std::uint32_t last);
  // Find next: the search from FindFrom and its outcome on the view.
  void FindAgain();
  // Extends the base's pop-up menu with the Options and Document menus.
  void InitPopUpMenu();
  // The activity view at the right end of the tool box.
  void PlaceActivityView();
  // Painting.
  struct TPaint;
  void PaintBackground(const vgr::TColor* colors);
  void SetPaper(vgr::TColor color);
  void TileWallpaper();
  void PaintHeaderFooter();
  bool PaintParagraph(TPaint& t, dv_markupb::CParagraphTreeElem* p);
  void OutputRun(TPaint& t, dv_markupb::CLineListElem* line, std::uint32_t end, std::int32_t xEnd);
  void PaintRule(TPaint& t, dv_markupb::CLineListElem* line, const std::uint8_t* operands);
  void PaintObject(TPaint& t, dv_markupb::CLineListElem* line, dv_markupb::CDataViewTreeElem* e);
  // Parents being formatted for a nested paragraph (bounded, so that a
  // chain of parents cannot recurse without end).
  std::uint32_t parentDepth_ = 0;
  // The enabling the command surfaces show (FitBars).
  std::uint32_t appliedEnabling_ = kNoEnablingApplied;
};

// The embedded record: id, version, the settings record, top offset and
// delta, then the text component's record.
inline constexpr std::uint32_t kDocVersion = 256;
inline constexpr std::uint32_t kDocHeaderSize = 583;
// The element of the base's DataView options that image documents switch.
inline constexpr std::uint32_t kImageDocumentOption = 1u << 7;
// The states' batch sizes.
inline constexpr std::uint32_t kIdleBatch = 257;

// --- Entry points of the library (exported for the DataView registry) ----------------------
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
// The open ids .HTM, .HTML, .JPG, .JPEG, .GIF, .XBM: given the previous
// id the next; an id that does not fit the buffer is skipped.
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
// Run once: starts the framework's modules and the library's own.
void Init_();
// How many times Init_ ran through (tests).
std::uint32_t InitRuns();

// The list element of DVPaintList and DVMapList: an object element.
class CObjectListElem : public vlist::CListElem {
 public:
  dv_markupb::CDataViewTreeElem* Element = nullptr;
};

}  // namespace dv_markup
