// The text engine of the text view: one document held as a gap buffer of
// 8-bit characters (code page 1250) with the gap at the cursor, the line
// model, cursor positioning, editing, undo and redo, search and replace,
// block indentation, line marks and the list of coloured words.
//
// The text consists of lines separated by CR LF; the last line has no line
// end (a text ending in CR LF has an empty last line) and an empty text has
// one empty line. Lines are counted by LF; any other byte, NUL and lone CR
// included, is an ordinary character. Lines and columns count from 0.
//
// The engine reaches its view only through ITextHost (texthost.h). The line
// count is the host's logical height.
//
// Ownership: the engine owns its buffer, its undo records' blocks, its marks
// and its coloured-word elements (not the words: the caller keeps each word
// alive until ClearColoredIdList). It does not own the host.
//
// Threads: GUI thread only.
//
// Errors: operations that can fail answer false and change nothing. Heap
// storage never fails (the storage service ends the process); only the
// virtual-memory variant's reservation can.
#pragma once

#include <cstdint>

#include "dv_note/texthost.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"

namespace dv_note {

// --- Flags bits ----------------------------------------------------------------
inline constexpr DWORD tfInsertMode = 1u << 0;       // clear: overwrite
inline constexpr DWORD tfAutoIndent = 1u << 1;       // indent a new line
inline constexpr DWORD tfRealTabs = 1u << 2;         // TAB characters instead of spaces
inline constexpr DWORD tfKeepRecentFiles = 1u << 16;
inline constexpr DWORD tfNotifyUpdates = 1u << 17;   // call NotifyBufferUpdate
inline constexpr DWORD tfEncodingState = 1u << 18;
inline constexpr DWORD tfReadAsUnicode = 1u << 19;
// The document read ends its lines with LF alone: the line ends typed
// since (CR LF) are written as LF too.
inline constexpr DWORD tfLfLineEnds = 1u << 20;
inline constexpr DWORD tfWholeTextScope = 1u << 29;  // find dialog proposes the whole text
inline constexpr DWORD tfKeepBlanks = 1u << 31;      // deletions keep blanks before the cursor
inline constexpr DWORD kInitialFlags = tfInsertMode | tfAutoIndent | tfWholeTextScope;

// --- Search option bits ----------------------------------------------------------
inline constexpr DWORD foCaseSensitive = 1u << 0;
inline constexpr DWORD foWholeWords = 1u << 1;
inline constexpr DWORD foPrompt = 1u << 2;
inline constexpr DWORD foReplaceAll = 1u << 3;
inline constexpr DWORD foFromCursor = 1u << 4;
inline constexpr DWORD foSelectedText = 1u << 5;
inline constexpr DWORD foWholeText = 1u << 6;
inline constexpr DWORD foForward = 1u << 7;
inline constexpr DWORD foBackward = 1u << 8;
inline constexpr DWORD kInitialFindOptions = foPrompt | foWholeText | foForward;

// --- Command ids whose states the engine keeps ------------------------------------
inline constexpr DWORD cmCut = 209;
inline constexpr DWORD cmCopy = 210;
inline constexpr DWORD cmPaste = 211;
inline constexpr DWORD cmDeleteSelection = 212;
inline constexpr DWORD cmUndo = 1010;
inline constexpr DWORD cmRedo = 1011;
inline constexpr DWORD cmIndent = 1012;
inline constexpr DWORD cmUnindent = 1013;

// --- Undo record kinds -------------------------------------------------------------
inline constexpr DWORD ukEmpty = 0;
inline constexpr DWORD ukTypedChar = 1;         // one character typed
inline constexpr DWORD ukBackspacedChar = 2;    // one character removed before the cursor
inline constexpr DWORD ukOverwrittenChar = 3;   // the character an overwrite replaces
inline constexpr DWORD ukInsertedBlock = 4;
inline constexpr DWORD ukRemovedBefore = 5;     // block removed before the cursor
inline constexpr DWORD ukRemovedAfter = 6;      // block removed after the cursor
inline constexpr DWORD kUndoRingSize = 100;
// Characters typed one after another make one undo step a word: a word and
// the blanks and signs typed after it, up to this many characters.
inline constexpr DWORD kTypedWordMax = 32;

// --- Other constants -------------------------------------------------------------
inline constexpr DWORD kDefaultBufferUnit = 4096;
inline constexpr DWORD kFindTextSize = 256;
inline constexpr DWORD kNoColor = 0xFFFFFFFF;       // colour slot not used
inline constexpr DWORD kDefaultMarkColor = 0xFF0000;
inline constexpr DWORD kDefaultWordColor = 0xFF0000;
inline constexpr DWORD kMaxLineCount = 0xFFFFFFFF;
inline constexpr INT kInitialLogWidth = 128;          // units of 8 pixels
inline constexpr INT kTextLeftMargin = 8;             // pixels left of the text
inline constexpr INT kLogUnit = 8;                    // pixels of a horizontal unit
// The farthest horizontal position: its pixels, and those of a page to its
// right, stay within a signed 32-bit number.
inline constexpr INT kMaxLogX = 0x7FFFFFFF / kLogUnit / 2;
inline constexpr char kCR = 13;
inline constexpr char kLF = 10;
inline constexpr char kTab = 9;
inline constexpr char kSpace = 32;

// "$", digits, letters, "_" and every byte from 128 up.
bool IsWordChar(char ch);

// A line mark (list element of MarkList, sorted by line, one a line).
class CMarkListElem : public vlist::CBListElem {
 public:
  DWORD line = 0;
  DWORD color = 0;
};

// A coloured word; the word's characters belong to the caller.
class CColoredIdListElem : public vlist::CListElem {
 public:
  const char* word = nullptr;
  DWORD length = 0;
  DWORD color = kDefaultWordColor;
};

// One record of the undo ring. Kinds 4 to 6 own data (length characters);
// kinds 1 to 3 keep their character in ch.
struct TUndoRecord {
  DWORD kind = ukEmpty;
  char* data = nullptr;
  char ch = 0;
  DWORD length = 0;
  DWORD line = 0, column = 0;              // where redo applies the change
  DWORD cursorLine = 0, cursorColumn = 0;  // where undo reverts it
  bool groupEnd = false;
  bool typed = false;  // typed: a character (kind 1), or blanks of virtual space and a character (kind 4)
};

class CTextEngine {
 public:
  // Constructed without a buffer; Clear makes the empty document.
  explicit CTextEngine(ITextHost* host);
  virtual ~CTextEngine();
  CTextEngine(const CTextEngine&) = delete;
  CTextEngine& operator=(const CTextEngine&) = delete;

  // ================= Fields (public: the view and its users read them) ========
  DWORD BufferUnit = kDefaultBufferUnit;
  char* Buffer = nullptr;
  DWORD BufferSize = 0;
  DWORD TextLength = 0;
  DWORD GapStart = 0;    // characters before the gap = the cursor's offset
  DWORD GapEnd = 0;      // last byte of the gap
  DWORD TopOffset = 0;   // buffer offset of the top line's first character
  DWORD Line = 0;
  DWORD LineLength = 0;
  DWORD Column = 0;
  bool SelectActive = false;
  DWORD SelLine = 0, SelColumn = 0;
  DWORD ShownSelFirst = 0, ShownSelLast = 0;
  bool SelectShown = false;
  bool CursorShown = false;
  DWORD LogColumn = 0;   // the cursor's column with virtual space
  INT CursorX = 0;
  INT WantedX = 0;
  DWORD Flags = kInitialFlags;
  INT LineHeight = 0;
  char FindText[kFindTextSize] = {};
  char ReplaceText[kFindTextSize] = {};
  DWORD FindOptions = kInitialFindOptions;
  bool ReplaceMode = false;
  DWORD FindPos = 0;
  DWORD FindRemaining = 0;
  DWORD LineCacheLine = 0, LineCacheOffset = 0;
  vlist::CBList MarkList;
  DWORD MarkColor = kDefaultMarkColor;
  INT CommentDepthAtTop = 0;
  INT PaintCommentOpen = 0, PaintCommentClosers = 0;
  vlist::CList ColoredIdList;
  CColoredIdListElem** ColoredIdTable = nullptr;
  DWORD CommentColor = kNoColor, NumberColor = kNoColor, StringColor = kNoColor;
  DWORD FirstColoredLine = 0;
  TUndoRecord UndoRing[kUndoRingSize];
  DWORD UndoHead = 0, UndoTail = 0;
  bool UndoLocked = false;

  ITextHost* host() const { return host_; }

  // ================= Buffer and lines =================
  // Empty document: a one-unit buffer, cursor and window at the start,
  // no selection, marks or undo history; saved.
  void Clear();
  virtual void AllocBuffer();
  virtual void FreeBuffer();
  virtual bool EnlargeBuffer(DWORD oldUnits, DWORD newUnits);
  virtual void ShrinkBuffer(DWORD oldUnits, DWORD newUnits);
  virtual void NotifyBufferUpdate(DWORD offset, DWORD count, bool inserted);

  bool InsertTextInternal(const char* chars, DWORD count);
  void DeleteTextInternal(DWORD count, bool forward);

  // Scanners over buffer bytes (see the .cpp for the exact rules).
  DWORD CountUpOffset(DWORD p, DWORD lines) const;
  DWORD CountDownOffset(DWORD p, DWORD lines) const;
  static DWORD CountLines(const char* p, DWORD length);
  static DWORD LineBegin(const char* p, DWORD length);
  static DWORD LineEnd(const char* p, DWORD length);
  static DWORD CalcLineLen(const char* p, DWORD length);

  DWORD LineCount();
  void SetLineIndex(DWORD line, DWORD column);
  void SetLinePtIndex(DWORD line, INT x, bool nearest);
  void MoveLineIndex(DWORD count, bool forward);
  void CalcCursorX();
  void FitCursor();
  void PaintCursor();
  void PaintCursor2();

  bool GetLine(DWORD capacityHigh, char* buf, DWORD line);
  bool SetLine(DWORD capacityHigh, const char* text, DWORD line);
  bool InsertLine(DWORD capacityHigh, const char* text, DWORD line);
  void GetTextBlock(const char*& chars, DWORD& length);
  void GetSelectedBlock(const char*& chars, DWORD& length);
  void SetFont(const void* font);

  // Scrolling: the top line becomes pos.y (clamped), the top offset and the
  // comment depth at the top follow; then the host's position changes.
  void NewLogPos(TLogCoord pos);
  // Pixel distance between two logical positions; false when it exceeds
  // the view (then the view is repainted instead of shifted).
  bool CalcPtDiff(TLogCoord from, TLogCoord to, INT& dx, INT& dy);
  // Comment balance (openers - closers) of a text, "(*" and "*)" outside
  // strings in apostrophes.
  static INT CommentBalance(const char* p, DWORD length);

  // ================= Editing =================
  void InsertChar(char ch);
  void NewLine();
  void BackspaceChar();
  void DeleteChar(bool word);
  void DeleteLine();
  void DeleteToBegin();
  void DeleteToEnd();
  void PrevWord();
  void NextWord();
  DWORD RemoveEndBlanks();
  bool InsertText(const char* chars, DWORD count);
  bool InsertTextUndoable(const char* chars, DWORD count);
  void DeleteText(DWORD count, bool forward);
  void DeleteLines(DWORD lines, bool forward);
  void SetSelectActive(bool on);
  void DisplaySelect();
  void SetInsertMode(bool insert);
  void ClipCopy();
  void ClipCut();
  void ClipPaste();
  void ClipDelete();

  // ================= Undo and redo =================
  // Kinds 4 to 6 take ownership of data (allocated with the storage
  // service), also when it is not kept.
  // A typed character (kind 1) that follows the newest record's typed text
  // at the next column joins its step unless it starts a new word.
  void Do(DWORD kind, DWORD length, char* data, char ch, DWORD line, DWORD column, bool groupEnd);
  // A character typed in virtual space: the blanks up to it and it, one
  // block (kind 4), joining the newest typed step unless it starts a word.
  void DoTypedBlock(DWORD length, char* data, DWORD line, DWORD column);
  void Undo();
  void Redo();
  void ClearUndoBuffer();
  bool CanUndo() const;
  bool CanRedo() const;
  // Whether typed text at (line, column) joins the newest step: its first
  // character after the newest typed text's last one (block: a blank).
  bool JoinsTypedWord(char first, char last, DWORD length, DWORD line, DWORD column) const;

  // ================= Search, indentation, marks, coloured words =================
  bool Find(char* pattern, DWORD length, DWORD options, DWORD& line, DWORD& column);
  bool ContinueFind(char* pattern, DWORD length, DWORD options, DWORD& line, DWORD& column);
  void Replace(DWORD count, const char* text, DWORD length);
  void IndentBlock(INT n);
  void ToggleMark(DWORD color);
  void PrevMark();
  void NextMark();
  virtual void UpdateMarksInsert(DWORD line, DWORD count);
  virtual void UpdateMarksDelete(DWORD line, DWORD count);
  void ClearMarks();
  void AddColoredId(DWORD capacityHigh, const char* word, DWORD color);
  void ClearColoredIdList();
  void InvalidateRectComment(const vcom::CRect& rect);

 protected:
  // Buffer offset of a text position (0..TextLength).
  DWORD OffsetOf(DWORD pos) const { return pos < GapStart ? pos : pos + (GapEnd + 1 - GapStart); }
  DWORD AfterGap() const { return BufferSize - 1 - GapEnd; }
  // Grows the buffer so that count more characters fit (the growth rule);
  // false when the storage cannot be had.
  bool EnsureRoom(DWORD count);
  // Moves the gap so that GapStart = pos, carrying TopOffset along.
  void MoveGapTo(DWORD pos);
  // Moves the after-gap text by delta bytes within the buffer after a
  // resize and translates GapEnd, FindPos and TopOffset.
  void ShiftAfterGap(char* newBuffer, DWORD oldSize, DWORD newSize);
  void SetLineCount(DWORD lines);
  void WidenLogWidth(INT pixels);
  INT CurrentLineWidth();
  // Characters after the cursor on its line.
  DWORD RestOfLine() const;
  vcom::CRect RowRect(DWORD line);
  void RepaintRow(DWORD line);
  void RepaintToBottom(DWORD line);
  void ShowPosition();
  void Changed();
  void ScrollCursorLineToTop();
  void FinishJoin(TLogCoord before);
  void SetUndoCommands(bool undo, bool redo);
  void FinishUndoRedo(DWORD lastLine, DWORD lastCursorLine);
  char* CopyBlock(const char* chars, DWORD count);
  // Deletes count characters before (false) or after (true) the cursor and
  // returns a copy of them (null for 0).
  char* TakeText(DWORD count, bool forward);
  void TabAdvance(bool insertSpaces);
  bool SelectionBounds(DWORD& first, DWORD& count);
  void SetCommand(DWORD id, bool enable, bool ownMenu);
  void EndSelection();
  DWORD LineStartBefore(DWORD p) const;

  // The buffer in reserved address space, for the variants that keep it
  // there (CVMTextEngine, and the views built on the engine that need the
  // same storage): reserveSize bytes reserved once, pages committed and
  // decommitted with the text, a new reservation in 16 MiB steps when the
  // text outgrows it.
  static DWORD SystemPageSize();
  void AllocReserved(DWORD reserveSize);
  void FreeReserved();
  bool EnlargeReserved(DWORD& reserveSize, DWORD oldUnits, DWORD newUnits);
  void ShrinkReserved(DWORD oldUnits, DWORD newUnits);

 private:
  ITextHost* host_;
};

// The same engine with its buffer in reserved address space, committed page
// by page: large texts grow without copying until the reservation is used up.
class CVMTextEngine : public CTextEngine {
 public:
  explicit CVMTextEngine(ITextHost* host);
  ~CVMTextEngine() override;

  DWORD ReserveSize = 0x2000000;  // bytes of address space reserved

  void SetUnitToPageSize();
  void AllocBuffer() override;
  void FreeBuffer() override;
  bool EnlargeBuffer(DWORD oldUnits, DWORD newUnits) override;
  void ShrinkBuffer(DWORD oldUnits, DWORD newUnits) override;
};

}  // namespace dv_note
