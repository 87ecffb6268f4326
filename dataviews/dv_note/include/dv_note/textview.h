// The text DataView: the text engine (textengine.h) shown and edited in a
// DataView of the framework (views/vdata.h), its status bar, its texts and
// the entry points that the DataView registry binds.
//
// CTextView is at once the DataView, the engine (its fields are the view's
// fields: other modules read Line, Column, Buffer ... straight from the
// view) and the engine's host: ITextHost is implemented here with the
// framework's calls. CVMTextView keeps its buffer in reserved address space
// like CVMTextEngine.
//
// Input: ReceiveEvent takes keys (translated into commands by
// TranslateEvent), mouse presses (the selection by dragging fetches its
// further events itself with WaitForEvent), dropped texts and commands.
// Documents: ANSI or UTF-16 little-endian text files (detected on reading,
// kept on writing) and a ".TXT" record inside container documents. A file
// whose lines end in LF alone keeps them so: the lines typed since (the
// engine ends them in CR LF) are written with LF, until the text is
// cleared to be written anew.
//
// Ownership: a view made by InitDataView belongs to the caller (the
// registry's DoneDataView ends it). The status bar made by
// InitFriendStatusBar belongs to the window that shows it; the view only
// points at it until DoneFriendWinViews.
//
// Threads: GUI thread only.
//
// Errors: document operations answer FALSE; OpenStream and SaveStream fill
// their error buffer with the system's text for the error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dv_note/textengine.h"
#include "dv_note/texthost.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace view {
class CMenuBar;
class CPopUpMenu;
}
namespace vtool {
class CToolBox;
}

namespace dv_note {

// The view's own commands (the File and clipboard ids are vdata's).
enum : DWORD {
  cmFind = 224,
  cmReplace = 225,
  cmFindAgain = 226,
  cmInsertMode = 1001,
  cmAutoIndent = 1002,
  cmHardTabs = 1003,
  cmReadOnly = 1004,
  cmFont = 1005,
  cmShowFileName = 1006,
  cmDoFind = 1007,
  cmDoReplace = 1008,
  cmSelectAll = 1009,
  // cmUndo 1010 ... cmUnindent 1013 are the engine's (textengine.h).
  cmCharLeft = 1014,
  cmCharRight = 1015,
  cmWordLeft = 1016,
  cmWordRight = 1017,
  cmLineStart = 1018,
  cmLineEnd = 1019,
  cmLineUp = 1020,
  cmLineDown = 1021,
  cmPageUp = 1022,
  cmPageDown = 1023,
  cmTextStart = 1024,
  cmTextEnd = 1025,
  cmNewLine = 1026,
  cmBackspace = 1027,
  cmDelChar = 1028,
  cmDelWord = 1029,
  cmDelLine = 1030,
  cmInsMode = 1031,
  cmIndentMode = 1032,
  cmScrollUp = 1033,
  cmScrollDown = 1034,
  cmPrevMark = 1035,
  cmNextMark = 1036,
  cmToggleMark = 1037,
  cmClearMarks = 1038,
  cmFindNext = 1039,
  cmFindPrev = 1040,
  cmBackTab = 1041,
  cmSelStart = 1042,
  cmSelEnd = 1043,
  cmRecentFile = 1044,  // + the index of the recent file
};

// The type id of the text DataView.
inline constexpr vdata::TStr3_ kTextId = {'.', 'T', 'X', 'T'};
// The size of the ".TXT" record's header: id, position (x, y), length.
inline constexpr DWORD kDocHeaderSize = 16;
// A dropped text must end within this many bytes.
inline constexpr DWORD kMaxDropLength = 65535;
// The byte that marks the end of a file (Ctrl+Z).
inline constexpr char kEndOfFile = 26;
// The column the selection keys treat as the right-most.
inline constexpr DWORD kMaxLogColumn = 0x7FFFFFFF;

// The registry key of the view's histories, below the framework's path.
extern const char* const rnTextEditor;

// Histories and the recent files: entries of 259 characters, at most 16
// in a history and 4 recent files, newest first.
inline constexpr DWORD kHistoryTextSize = 260;
inline constexpr DWORD kMaxHistory = 16;
inline constexpr DWORD kMaxRecentFiles = 4;

class CTextHistoryElem : public vlist::CBListElem {
 public:
  char text[kHistoryTextSize] = {};
};

// Puts a text first in a history: an empty text or one already there
// changes nothing; the oldest entries go beyond 16.
void AddToHistory(vlist::CBList& list, const char* text);

class CTextView;

// The find and replace dialog. Its controls belong to it; Exec runs it
// until OK or Cancel and on OK stores the texts, the histories and the
// options in the owner.
class CFindWindow : public vwin::CWindow {
 public:
  void Init(const vcore::TRect& rect, CTextView* owner, bool replace);
  std::uint32_t Exec() override;
  void Done() override;
  // The owner takes the dialog's values (Exec does it on OK).
  void Store();

  static constexpr std::int32_t kRowHeight = 20;
  static constexpr std::int32_t kButtonHeight = 24;
  CTextView* Owner = nullptr;
  view::CDBNodeView Body;
  vcont::CSelectableText FindLabel, ReplaceLabel;
  vcont::CComboBox FindBox, ReplaceBox;
  vcont::CButton Ok, Cancel;
  vcont::CButtonGroup Options, Scope, Direction;
  vcont::CCheckBox CaseSens, WholeWords, Prompt, ReplaceAll;
  vcont::CRadioButton FromCursor, SelectedText, WholeText, Forward, Backward;
  bool Replace = false;
};

// The status bar of the view's own window: line and column, "Změna",
// the mode and the file name in four panes.
class CStatusBar : public view::CView {
 public:
  CStatusBar();
  // Height from the context's font; the framework places the bar.
  void Init(const vcore::TRect& rect);
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // The panes, in the bar's coordinates.
  vcom::CRect Panes[4];
  DWORD Line = 1;
  DWORD Column = 1;
  DWORD Mode = smInsert;
  bool Modified = false;
  char FileName[vdata::kFileNameHigh + 1] = {};
  // The view whose focus a click on the bar restores (may be null).
  view::CView* OwnerView = nullptr;

  void RepaintPane(int index);
};

class CTextView : public vdata::CDataView, protected ITextHost, public CTextEngine {
 public:
  CTextView();
  ~CTextView() override;

  // Starts a constructed view: own context with the fixed-pitch font, the
  // DataView, the own menu's search and option items, an empty document.
  void Init(const vcore::TRect& rect);
  void Done() override;

  // --- Input ----------------------------------------------------------------
  void ReceiveEvent(vcore::TEvent* event) override;
  // Rewrites a key event into a command event (kind evCommand) and starts
  // or ends the selection for it.
  void TranslateEvent(vcore::TEvent* event);
  void SetSelect(bool on) override;
  void SetEditable(bool editable) override;
  void SetInsertModeChecked(bool insert);

  // --- Painting and scrolling ------------------------------------------------
  void PaintView() override;
  void CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) override;
  bool CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                  std::int32_t& dy) override;
  void NewLogPos(vdata::TLogCoord pos) override;
  void SetPrinting(bool on) override;
  void SetDocumentPrinting(bool printing) override;
  // The printed pages: down the text's lines, then across as far as its
  // longest line reaches; a page to the right of the first ones is printed
  // only when a character (other than a blank) of its lines starts on it.
  bool FirstPrintLogPos(vdata::TLogCoord& pos) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  bool PrevPrintLogPos(vdata::TLogCoord& pos) override;

  // --- Documents ---------------------------------------------------------------
  vdata::TStr3_ GetDataId() override;
  void LoadModule() override;
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override;
  bool SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override;
  // Whether the stream holds UTF-16 (see OpenStream); on TRUE after a mark
  // the stream stands after it and size has lost the mark's two bytes.
  virtual bool IsUnicodeStream(vstream::CStream* stream, std::uint32_t& size, void* unused);
  std::uint32_t DocSize() override;
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  void Clear() override;
  bool DataEmpty() override;
  void CopyData(vdata::CDataView* source) override;
  virtual vdata::CDataView* Copy();
  void SetSaved(bool saved) override;
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool AbleOpen(std::uint32_t high, const char* id) override;
  bool AbleSave(std::uint32_t high, const char* id) override;

  // --- The own window's views, recent files, histories ----------------------------
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void DoneFriendWinViews() override;
  void MRUFilesToFileMenus();
  void AddMRUNumbers();
  void RemoveMRUNumbers();
  // Puts an opened file's name first in the recent files (with Flags bit 16).
  void AddRecentFile(const char* name);
  // Reads (writes) the histories and the recent files from (to) the registry.
  void ReadHistories();
  void WriteHistories();

  view::CMenuBar* FriendMenu = nullptr;
  vtool::CToolBox* FriendToolBox = nullptr;
  CStatusBar* FriendStatusBar = nullptr;
  vlist::CBList FindHistory;
  vlist::CBList ReplaceHistory;
  vlist::CBList MRUList;
  vgr::TColor PlainTextColor = 0;
  bool OwnPrintFont = false;
  // While the document prints: the logical width the view had before
  // (the print font's longest line widens it, so that the pages go on
  // across to every line's end) and the widest character of the font.
  INT ScreenLogWidth = 0;
  std::int32_t PrintCharW = 0;
  // While the document prints: for each band of a page's lines, whether
  // each page across holds a character (FirstPrintLogPos fills it).
  std::vector<std::vector<bool>> PrintedPages;

  // The characters of a UTF-16 document that code page 1250 cannot hold,
  // by their place in the text: the byte shown there and the original.
  struct TOriginal {
    char shown = 0;
    std::u16string original;
  };
  const std::map<DWORD, TOriginal>& Originals() const { return originals_; }

 protected:
  // The engine's view of the framework.
  INT PosTextWidth(const char* chars, DWORD count) override;
  INT CharWidth(char ch) override;
  INT TextHeight() override;
  const void* CurrentFont() override;
  void InstallFont(const void* font) override;
  INT ViewWidth() override;
  INT ViewHeight() override;
  TLogCoord LogPos() override;
  TLogCoord LogPage() override;
  TLogCoord LogDim() override;
  void SetLogPos(TLogCoord pos) override;
  void NewLogDim(TLogCoord dim) override;
  void NewLogDim(vdata::TLogCoord dim) override;
  void ShiftView(INT dx, INT dy) override;
  bool IsSelected() override;
  bool IsPrinting() override;
  bool IsEditable() override;
  using vdata::CDataView::InvalidateRect;
  void InvalidateRect(const vcom::CRect& rect) override;
  void InvalidateView() override;
  void PaintRectNow(const vcom::CRect& rect, INT& commentOpen, INT& commentClosers) override;
  void DrawCaret(INT x, INT y, INT height) override;
  void ShowCursorPosition(DWORD line, DWORD column) override;
  void ShowMode(DWORD mode) override;
  void EnableCommand(TCommandPlace place, DWORD id, bool enable) override;
  void MessageBoxInfo(const char* text) override;

  void NotifyBufferUpdate(DWORD offset, DWORD count, bool inserted) override;

 private:
  bool FirstGroupCommand(vcore::TEvent* event);
  bool FindCommand(vcore::TEvent* event);
  void Command(DWORD id);
  void RunFindDialog(bool replace);
  bool SelectionHoldsNonWordChar();
  void StepPastCursor();
  void NotFound();
  void SelectMatch(DWORD line, DWORD column, DWORD length);
  void DoFind();
  void DoReplace();
  std::uint32_t AskReplace();
  void OpenRecent(DWORD index);
  // The search and options pop-ups of the own menu and the friend menu.
  view::CPopUpMenu* SearchMenu();
  view::CPopUpMenu* OptionsMenu();
  template <class T>
  void InitialStates(T& place);
  void ChooseFont();
  bool SecondGroupCommand(DWORD command);
  void MouseSelect(vcore::TEvent* event);
  void DropText(vcore::TEvent* event);
  void PointToCursor(std::int32_t x, std::int32_t y);
  void HomeKey();
  void CheckItem(DWORD id, bool on);
  void ShowFileName();
  bool ReadFailed(DWORD error, std::uint32_t errHigh, char* err);
  bool ReadAnsi(vstream::CStream* stream, DWORD size, std::uint32_t errHigh, char* err);
  bool ReadUnicode(vstream::CStream* stream, DWORD size, std::uint32_t errHigh, char* err);
  // lfOnly: every CR LF written as LF.
  bool WriteUnicodePart(vstream::CStream* stream, DWORD textStart, const char* chars, DWORD count,
                        bool lfOnly = false);
  void FinishRead();
  // The characters of the line that starts at text position pos (without
  // its end) and the position of the next line.
  DWORD LineText(DWORD pos, std::string& text);
  // The syntax colour of each character of a line (kNoColor: the text
  // colour); advances the comment counters over the line.
  void ColorLine(const std::string& text, DWORD count, bool colored, INT& openers, INT& closers,
                 std::vector<DWORD>& colors);
  void PaintText();
  void PaintTextInFont();
  // Comment counters at the top line.
  void TopCounters(INT& openers, INT& closers) const;
  void PaintPiece(std::int32_t& x, std::int32_t y, const char* chars, const DWORD* colors, DWORD count,
                  bool selected, bool last);
  // A line on a printed page: the characters that start inside the page's
  // columns (the rest of a longer line goes on the page to the right),
  // at x (the line's start); colors as PaintPiece takes them.
  void PrintPiece(std::int32_t x, std::int32_t y, const char* chars, const DWORD* colors, DWORD count);
  // Which pages across hold a character of each band of lines, for the
  // page size of the print now starting (PrintedPages).
  void FindPrintedPages();
  bool PagePrinted(const vdata::TLogCoord& pos) const;
  // The width of the longest line in the current font (pixels).
  std::int32_t LongestLineWidth();

  std::map<DWORD, TOriginal> originals_;
  bool savedKnown_ = false;
  vgr::HFONT chosenFont_ = nullptr;
  bool painting_ = false;  // inside PaintView: the caret is drawn, not invalidated
};

// The same view with its buffer in reserved address space.
class CVMTextView : public CTextView {
 public:
  CVMTextView();
  ~CVMTextView() override;
  DWORD ReserveSize = 0x2000000;
  void AllocBuffer() override;
  void FreeBuffer() override;
  bool EnlargeBuffer(DWORD oldUnits, DWORD newUnits) override;
  void ShrinkBuffer(DWORD oldUnits, DWORD newUnits) override;
};

// The DataView entry points (exported under C names as dv_note_...).
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
// Initialises the framework's modules once; later calls only count.
void Init_();
// How many times Init_ ran, and how many of them initialised.
std::uint32_t InitCount();
std::uint32_t InitRuns();

}  // namespace dv_note

// The module's texts.
namespace dv_note_ {
extern const char* const _AutoIndent;
extern const char* const _Backward;
extern const char* const _CaseSens;
extern const char* const _Find;
extern const char* const _FindDirection;
extern const char* const _FindOptions;
extern const char* const _FindScope;
extern const char* const _FindTitle;
extern const char* const _Font;
extern const char* const _Forward;
extern const char* const _FromCrsr;
extern const char* const _Global;
extern const char* const _HardTabs;
extern const char* const _Indent;
extern const char* const _Insert;
extern const char* const _InsertMode;
extern const char* const _Modified;
extern const char* const _Overwrite;
extern const char* const _PromptOnRep;
extern const char* const _ReadOnly;
extern const char* const _Redo;
extern const char* const _Replace;
extern const char* const _ReplaceAll;
extern const char* const _ReplaceText;
extern const char* const _ReplaceTitle;
extern const char* const _SelText;
extern const char* const _SelectAll;
extern const char* const _TextNotFound;
extern const char* const _Title;
extern const char* const _TooManyLines;
extern const char* const _Undo;
extern const char* const _Unindent;
extern const char* const _WholeWords;

// The library's icons (resources 1024 to 1028), made when first asked for
// (the library may be loaded before the GUI exists) and released by
// DoneIcons.
vgr::TIcon PEditorIcon();
vgr::TIcon PUndoIcon();
vgr::TIcon PGUndoIcon();
vgr::TIcon PRedoIcon();
vgr::TIcon PGRedoIcon();
vgr::TIcon PIndentIcon();
vgr::TIcon PGIndentIcon();
vgr::TIcon PUnindentIcon();
vgr::TIcon PGUnindentIcon();
void InitIcons();
void DoneIcons();
}  // namespace dv_note_
