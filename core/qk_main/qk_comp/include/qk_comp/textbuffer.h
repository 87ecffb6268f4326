// The source buffer over the text of an editor's text view: the compiler
// reads the view's whole text as a link buffer, and generates source into
// the view at a storing line (or at the end of its text).
//
// The buffer reaches the view through the text engine's operations
// (dv_note::CTextEngine, from which the text view derives): the whole text
// as one block, the line count, cursor positioning and insertion at the
// cursor, clearing, and the saved flag of the engine's host.
//
// Lines of a read text are found through a line index: the number of the
// line holding the first byte of each 4096-byte page of the text, filled
// page by page up to the highest offset asked for, so a line is counted
// from the nearest page start only.
//
// Ownership: the buffer does not own the view; the view outlives its
// binding (Init with another view, or Done, unbinds it). The text read by
// PrepareRead is the view's own memory and holds until the view's text
// changes: storing into the view ends that reading (the buffer then reads
// an empty text until the next PrepareRead).
//
// Errors: without a bound view PrepareRead, PrepareWrite and StoreTextBlock
// answer w32::ERROR_INVALID_HANDLE; a text the view cannot take answers
// w32::ERROR_NOT_ENOUGH_MEMORY.
//
// Threads: the view's thread (the GUI thread) only.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_comp/buffers.h"

namespace dv_note {
class CTextEngine;
}

namespace qk_comp {

// The storing line that appends at the end of the view's text.
inline constexpr DWORD kStoreAtEnd = 0xFFFFFFFF;
// The deepest indentation, in blanks.
inline constexpr DWORD kMaxIndentation = 30;
// Bytes of text per line index entry.
inline constexpr DWORD kLineIndexPage = 0x1000;
// The line index grows by the entries of this many bytes of text.
inline constexpr DWORD kLineIndexGrowth = 0x100000;

class CTextBuffer : public CLinkBuffer {
 public:
  CTextBuffer();
  ~CTextBuffer() override;

  // Binds a view; a null or different view ends the buffer first.
  void Init(dv_note::CTextEngine* view);

  DWORD GetBufferId() override { return qk_expr::kTextBufferId; }
  // Frees the line index and unbinds the view.
  void Done() override;
  // Reads the view's whole text; the line index starts afresh.
  DWORD PrepareRead() override;
  // The link buffer's seek; the line index then covers the position.
  void SeekTo(DWORD offset) override;
  // The line (from 1) of the byte at offset (offsets beyond the text: its
  // end); always TRUE.
  bool Position2Line(DWORD offset, DWORD& line) override;
  // With reset the view's text is cleared and storing appends at its end;
  // without, storing goes on where it was.
  DWORD PrepareWrite(bool reset) override;
  // The view's cursor offset (where the last store ended).
  DWORD GetCurrentStoreOffset() override;
  // Stores the indentation's blanks, if any.
  void StoreIndentation() override;
  // Nothing for a null or empty text or one starting with a terminator.
  // Appends (storing line kStoreAtEnd, or one past the view's last line)
  // or inserts at the storing position: the storing line's start after
  // SetStoreLine, and after each store where that store ended, so that
  // texts stored one after another keep their order and the storing line
  // advances by the lines stored.
  DWORD StoreTextBlock(const char* text, DWORD length) override;
  void SetStoreLine(DWORD line) override;
  DWORD GetCurrentIndentation() override { return indentation_; }
  // At most kMaxIndentation blanks.
  void SetIndentation(DWORD n) override;
  // The view's saved flag.
  void SetSaved(bool saved) override;
  bool HumanReadable() override { return true; }

  virtual DWORD GetCurrentStoringPosition() { return storingLine_; }
  virtual void SetStoringPosition(DWORD line) { SetStoreLine(line); }

  // Makes the line index cover the page holding offset (an offset below
  // what it covers already changes nothing).
  void StoreLineOfOffset(DWORD offset);

  dv_note::CTextEngine* GetView() const { return view_; }
  const char* GetIndentationText() const { return indentText_; }
  // Entries the line index has room for.
  DWORD GetLineIndexCapacity() const { return DWORD(lineIndex_.size()); }

 private:
  // Ends reading the text: it is about to change.
  void ForgetText();

  dv_note::CTextEngine* view_ = nullptr;
  DWORD indentation_ = 0;
  DWORD storingLine_ = kStoreAtEnd;
  DWORD storingColumn_ = 0;
  char indentText_[kMaxIndentation + 1] = {};
  // Line of each page's first byte; 0 for a page not counted yet.
  std::vector<std::uint32_t> lineIndex_;
  DWORD countedLimit_ = 0;   // every page below this offset is counted
};

}  // namespace qk_comp
