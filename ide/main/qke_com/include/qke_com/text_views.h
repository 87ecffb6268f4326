// The environment's two text views: the source view, in which the
// application's source text is edited, and the message view, the read-only
// list of compile messages whose lines lead back into the source.
//
// The source view hands the framework's file commands (New, Open, Save,
// Save As) to the window's file services, offers the kinds of application
// file to the file dialogs, reads its files as 8-bit text and keeps the
// message entries aligned while its text is edited. The message view
// remembers for each located message the file (lower-cased, one node per
// path), the source line and the character offset; its navigation moves
// the source view's cursor there, opening another file when the window's
// options allow it.
//
// Ownership: the window creates, registers and ends both views; the
// message view owns its entries and file nodes until Clear. The source
// view's own menu bar goes to the window's editor table; the window's
// menu bar and tool box it points at on page 1 stay the window's. Threads: the
// GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qk_main/ide_text_view.h"

namespace qke_com {

using qk::DWORD;

class CcomIDE;

// The option bit of the source view that says message entries refer to
// its text (its text engine then reports every change of the buffer).
inline constexpr DWORD kMessagesReferToText = dv_note::tfNotifyUpdates;
// The option bit of the source view under which its title stays.
inline constexpr DWORD kNoTitleUpdate = 1u << 30;
// The documents of the window's saved state (SetSaved): the source text
// and the structures (2 counts as 3).
inline constexpr DWORD edSource = 1;
inline constexpr DWORD edStructuresB = 2;
inline constexpr DWORD edStructures = 3;
// No line is marked (drop line, the message view's current line).
inline constexpr DWORD kNoLine = 0xFFFFFFFF;
inline constexpr DWORD kNoOffset = 0xFFFFFFFF;
// The longest message line kept, and the longest one rewritten when its
// entry moves.
inline constexpr DWORD kMessageLineHigh = 511;
inline constexpr DWORD kRewriteLineHigh = 2047;
inline constexpr DWORD kLineNumberHigh = 31;

class CSourceTextView : public qk_main::CIDETextView {
 public:
  CcomIDE* Window() const;

  // File commands 192 to 196 go to the window's file services; the
  // environment's drags (drag_record.h) mark the line under the pointer
  // and a dropped instrument class writes the new instrument's text there;
  // the clipboard's change (the window's event 261) refreshes Paste.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The base only when the state changes; the window learns it (document 1).
  void SetSaved(bool saved) override;
  // With a window: its title follows the file name (and the recent files).
  void SetWinTitle(const char* title) override;
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveIdFor(DWORD flags, std::uint32_t high, char* id, std::uint32_t descHigh, char* desc);
  // The view's menu once (a second call answers null): the text view's
  // Edit, Search and Options menus without its File menu, which the
  // window has of its own. The bar is the caller's (the window registers
  // it as the text editor's menu, and the editor table ends it); the view
  // keeps no pointer to it.
  view::CMenuBar* InitFriendMenu() override;
  // While page 1 shows, the view's commands are enabled and checked in the
  // window's menu bar and tool box: TakeWindowBars points the view at them
  // (either may be null), ForgetWindowBars lets them go. The view never
  // ends them: the window disposes of its bars after they were forgotten.
  void TakeWindowBars(view::CMenuBar* menu, vtool::CToolBox* toolBox);
  void ForgetWindowBars();
  // The borrowed bars are forgotten, not ended; so is the status bar of
  // InitFriendStatusBar, which the window registers as the text editor's
  // status view (the editor table ends it). The base ends the rest. The
  // window calls it before it ends the view.
  void DoneFriendWinViews() override;
  // Never UTF-16: the source is 8-bit text.
  bool IsUnicodeStream(vstream::CStream* stream, std::uint32_t& size, void* unused) override;

  // The line a drag hovers over (kNoLine: none).
  DWORD DropLine = kNoLine;

 protected:
  void UpdateMarksInsert(DWORD line, DWORD count) override;
  void UpdateMarksDelete(DWORD line, DWORD count) override;
  void NotifyBufferUpdate(DWORD offset, DWORD count, bool inserted) override;

 private:
  void HandleDrag(vcore::TEvent* event);
  // Writes the instrument's source text as the lines from line on (the
  // compiler's writer into the text buffer bound to this view).
  void WriteDroppedInstrument(qk_vinst::CInstrument* instrument, DWORD line);
  // Paste follows the instrument services' answer for the text mode.
  void RefreshPaste();
  // InitFriendMenu has built and handed over its bar.
  bool MenuMade = false;
};

// The file of message entries: a lower-cased path shared by its entries,
// with the places of its entries in the list and whether their offsets
// rise in that order (then a move finds its first entry by halving).
struct CFileNameNode {
  std::string Path;
  std::vector<std::size_t> Entries;
  bool Rising = true;
};

struct CMessageEntry {
  CFileNameNode* File = nullptr;
  DWORD MessageLine = 0;
  DWORD SourceLine = 0;
  DWORD SourceOffset = 0;
  bool Located = false;
  bool IsError = false;
};

class CMessageTextView : public qk_main::CIDETextView {
 public:
  CcomIDE* Window() const;

  void Done() override;
  // A double click leads to the entry of the clicked line.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Empties the entries and the text; the source view's kMessagesReferToText
  // is cleared.
  void Clear() override;

  // Appends the line (cut at kMessageLineHigh); with an offset other than
  // kNoOffset an entry of the file (CP1250 path) remembers it.
  void AddMessage(const char* file, DWORD offset, DWORD line, const char* text, bool located, bool isError);
  // Navigation to the first, next and previous located entry (errorsOnly:
  // located errors); none left: the mark is removed and a beep sounds.
  void GoFirst(bool errorsOnly);
  void GoNext(bool errorsOnly);
  void GoPrevious(bool errorsOnly);
  // Marks the entry's line and puts the source cursor on its offset
  // (opening its file when it is another and the window's options allow).
  void GoToEntry(const CMessageEntry* entry);
  // Marks a message line (kNoLine: none).
  void SelectLine(DWORD line);
  // The entries of the source view's file after the edited place move.
  void ShiftLines(DWORD line, DWORD count, bool insert);
  void ShiftOffsets(DWORD offset, DWORD count, bool insert);

  // The entries, their offsets up to date.
  const std::vector<CMessageEntry>& Entries() const {
    ApplyPendingMove();
    return entries_;
  }
  DWORD CurrentLine = kNoLine;

 private:
  // Whether the entry's file is the source view's file (lower-cased).
  bool OfSourceFile(const CMessageEntry& entry) const;
  std::string SourceFileKey() const;

  // Typing moves the same entries again and again: the move of offsets is
  // kept pending (from the node's entry pendingFrom_ on, by pendingDelta_)
  // and applied when another place is edited or the entries are read.
  void ApplyPendingMove() const;
  CFileNameNode* SourceNode() const;

  std::map<std::string, std::unique_ptr<CFileNameNode>> files_;
  mutable std::vector<CMessageEntry> entries_;
  mutable CFileNameNode* pendingNode_ = nullptr;
  mutable std::size_t pendingFrom_ = 0;  // a place in pendingNode_->Entries
  mutable DWORD pendingDelta_ = 0;       // added modulo 2^32, as the moves add and subtract
  // The navigation position: an index into entries_, or none.
  std::size_t current_ = kNone;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

}  // namespace qke_com
