// The instrument source editor: the line splitter of procedure texts, the
// editor's text view and the editor with its line operations and the
// procedure loader (qk_sdiv/vi_editor.h).
#include "qk_sdiv/vi_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/keywords.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/str.h"
#include "views/vmsg.h"

namespace qk_sdiv {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kReturn = '\r';
constexpr char kCommentOpen[] = "(*";
constexpr char kCommentClose[] = "*)";
constexpr char kViId[] = ".VI";
constexpr char kAllFilesId[] = ".*";
constexpr char kIdClose[] = ")";

// The states of WriteProcedure.
enum class TProcState { Searching, Copying, Deindenting };

// The destination needs room for high + 1 characters, because the terminator is written after the
// copied text. Longer text is cut.
void CopyText(std::uint32_t high, char* dst, const std::string& src) {
  if (!dst) return;
  const std::size_t n = std::min<std::size_t>(src.size(), std::size_t(high));
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// Writes the characters of the id without adding a terminator. If the buffer is too small nothing
// is written.
void SetId(std::uint32_t high, char* id, const vdata::TStr3_& value) {
  if (!id || high < vdata::kIdHigh) return;
  std::memcpy(id, value.data(), value.size());
}

}  // namespace

// Returns the line's length with its line feed: "ab\nc" gives 3, and the rest, "c", gives 1. The
// result is 0 for a line feed at the start as well as for no text, so a caller that steps by it
// must move past an empty line itself.
DWORD LineEnd(const char* text, DWORD length) {
  if (!text || length == 0 || text[0] == kLineFeed) return 0;
  const void* lf = std::memchr(text, kLineFeed, length);
  return lf ? DWORD(static_cast<const char*>(lf) - text) + 1 : length;
}

DWORD LineWithoutEnd(const char* line, DWORD length) {
  if (length > 0 && line[length - 1] == kLineFeed) {
    // The return is dropped only in front of a line feed: "ab\r\n" gives 2, while "ab\r" without a
    // line feed keeps its 3 characters.
    --length;
    if (length > 0 && line[length - 1] == kReturn) --length;
  }
  return length;
}

std::size_t FindBodyStart(const char* line, std::size_t length) {
  const std::string_view text(line, length);
  // "begin" counts only outside the comments of the line.
  for (std::size_t at = text.find(qk_proc::kwBegin); at != std::string_view::npos;
       at = text.find(qk_proc::kwBegin, at + 1)) {
    // Looks for the last comment opening before the word and for a closing after it. In "(* begin
    // *) begin" the first word at 3 lies before the closing at 9 and is passed over; the second at
    // 12 lies behind it and is returned. A comment without a closing gives npos, which is greater
    // than any position, so the word counts as inside.
    const std::size_t open = text.rfind(kCommentOpen, at);
    const bool inComment = open != std::string_view::npos && text.find(kCommentClose, open + 2) > at;
    if (!inComment) return at;
  }
  for (const char* keyword : {qk_proc::kwVar, qk_proc::kwStatic, qk_proc::kwConst, qk_proc::kwLabel}) {
    const std::size_t at = text.find(keyword);
    if (at != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}

// --- CVITextView --------------------------------------------------------------------------------

void CVITextView::ReceiveEvent(vcore::TEvent* event) {
  // Noted before the base class runs, since that may stop the event and change its fields.
  const bool changed = event && event->Kind == vcore::evBroadcast && event->Code == kTextChangedBroadcast;
  qk_main::CIDETextView::ReceiveEvent(event);
  if (changed) SetSaved(false);
}

void CVITextView::Clear() { qk_main::CIDETextView::Clear(); }

void CVITextView::SetSaved(bool saved) {
  qk_main::CIDETextView::SetSaved(saved);
  if (!Editor) return;
  // While Reporting is set, CVIEditor::SetModified returns at once. Without it, the editor would
  // set the same state on this view a second time.
  Editor->Reporting = true;
  Editor->SetModified(!saved);
  Editor->Reporting = false;
}

// Gives the entries of the file type list one at a time. The caller passes in the id it got last:
// the nil id starts the list, then come ".VI", the view's own data id and all files, and the nil
// id ends it.
void CVITextView::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  if (!id || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const vdata::TStr3_ own = GetDataId();
  if (current == vdata::NilId) {
    SetId(high, id, vdata::MakeId(kViId));
    CopyText(descHigh, desc, qk_sdi_::_VirtualInstrumentFile);
  } else if (vdata::SameId(current, vdata::MakeId(kViId))) {
    SetId(high, id, own);
    // An id shorter than its array is padded with a zero character, so the text stops there.
    std::string ownText(own.data(), std::find(own.begin(), own.end(), '\0'));
    CopyText(descHigh, desc, std::string(vdata_::_DataViewFiles) + ownText + kIdClose);
  } else if (current == own) {
    SetId(high, id, vdata::MakeId(kAllFilesId));
    CopyText(descHigh, desc, vdata_::_AllFiles);
  } else {
    // Reached after the last entry and also for an id that is not in the list, so the caller's
    // loop ends in both cases.
    SetId(high, id, vdata::NilId);
    CopyText(descHigh, desc, "");
  }
}

// --- CVIEditor ----------------------------------------------------------------------------------

CVIEditor::~CVIEditor() { delete TextView; delete Container; }

void CVIEditor::Init(const vcore::TRect& rect) {
  view::CNodeView::Init(rect);
  GCKind = kEditorContext;
  Resize = view::rsFill;
  TextView = new CVITextView;
  TextView->Init(qk_main::PIDE, false);
  TextView->Editor = this;
  Container = new vdata::CDataContainer;
  Container->Init(vcore::TRect{0, 0, rect.w, rect.h}, TextView);
  Container->Resize = view::rsFill;
  // Only the container becomes a child of the editor; the text view is reached through it.
  Register(Container);
}

void CVIEditor::Done() {
  if (Container) {
    Container->Done();
    Forget(Container);
  }
  if (TextView) {
    // Cleared first, so that a change of the saved state during Done is no longer reported to an
    // editor that is closing.
    TextView->Editor = nullptr;
    TextView->Done();
  }
  view::CNodeView::Done();
}

void CVIEditor::ReceiveEvent(vcore::TEvent* event) {
  // The text view sees a broadcast before the editor's children do. If it stops the event, Kind is
  // 0 and the base class is skipped.
  if (event && event->Kind == vcore::evBroadcast && TextView) TextView->ReceiveEvent(event);
  if (event && event->Kind != 0) view::CNodeView::ReceiveEvent(event);
}

void CVIEditor::Clear() {
  if (TextView) TextView->Clear();
}

void CVIEditor::CopyData(vdata::CDataView* dataView) {
  if (TextView) TextView->CopyData(dataView);
}

bool CVIEditor::InsertText(const char* text, DWORD length) {
  if (!TextView) return false;
  // Replaces the whole text. The old text is gone even when the insertion below fails.
  Clear();
  if (!TextView->InsertText(text, length)) {
    static_cast<view::CView*>(TextView)->InvalidateView();
    return false;
  }
  // Text that has just been loaded does not count as a change by the user.
  TextView->SetSaved(true);
  static_cast<view::CView*>(TextView)->InvalidateView();
  return true;
}

void CVIEditor::InsertTextToCursorPos(const char* text, DWORD length) {
  if (!TextView) return;
  // The first shown column: the logical x (pixels) in blanks of the font.
  const std::int32_t left = static_cast<vdata::CDataView*>(TextView)->LogPos.x;
  // At least 1, because the next line divides by it.
  const std::int32_t blank = std::max(1, vgr::GetTextW2(TextView->GetProperFont(), 1, " "));
  const DWORD leftColumn = DWORD(std::max(0, left) / blank);
  // Each line of an inserted block would otherwise start without the indent of its first one, so
  // blanks fill the gap up to the cursor. With the view scrolled 35 pixels, blanks 7 wide and the
  // cursor in column 8, the first shown column is 5 and 3 blanks are put in front. The comparison
  // keeps the unsigned difference from wrapping.
  const DWORD blanks = TextView->Column > leftColumn ? TextView->Column - leftColumn : 0;
  std::string block(blanks, ' ');
  block.append(text ? text : "", text ? length : 0);
  TextView->InsertText(block.data(), DWORD(block.size()));
}

void CVIEditor::GetTextBlock(const char*& text, DWORD& length) {
  text = nullptr;
  length = 0;
  if (TextView) TextView->GetTextBlock(text, length);
}

void CVIEditor::AddLine(DWORD high, const char* text) {
  // The largest index stands for the place after the last line, so repeated calls keep their
  // order, as WriteProcedure needs.
  if (TextView) TextView->InsertLine(high, text, ~DWORD(0));
}

bool CVIEditor::GetLine(DWORD index, DWORD high, char* buffer) {
  return TextView && TextView->GetLine(high, buffer, index);
}

void CVIEditor::GoToOffset(DWORD offset) {
  if (!TextView) return;
  // The selection is dropped before the cursor moves. The offset is then counted from the start of
  // the text, not from the old position.
  if (TextView->SelectActive) TextView->SetSelectActive(false);
  TextView->SetLineIndex(0, 0);
  TextView->MoveLineIndex(offset, true);
  TextView->FitCursor();
}

bool CVIEditor::DataEmpty() { return !TextView || TextView->DataEmpty(); }

void CVIEditor::SetModified(bool modified) {
  // Reporting means that the call came from the text view, which already has the new state.
  if (Reporting || !TextView) return;
  CVIEditor* owner = TextView->Editor;
  // With Editor null, SetSaved changes the view and returns without calling back; the pointer is
  // put back afterwards.
  TextView->Editor = nullptr;
  TextView->SetSaved(!modified);
  TextView->Editor = owner;
}

bool CVIEditor::DataModified() { return TextView && !TextView->DataSaved(); }

// Adds the text line by line to what is already there; it does not clear. Lines with the PROCEDURE
// keyword lose what stands before it and keep the search going. The first line without it decides
// the rest: if a body keyword is found, that line is cut to it and later lines are moved left;
// otherwise they are all copied unchanged.
void CVIEditor::WriteProcedure(const char* text, DWORD length) {
  if (!text || !TextView) return;
  TProcState state = TProcState::Searching;
  std::size_t indentation = 0;
  DWORD at = 0;
  while (at < length) {
    const DWORD n = LineEnd(text + at, length - at);
    // A bare line feed at a line's start is an empty line, as a CR LF is.
    const bool empty = n == 0;
    // An empty line still uses up its line feed; with 0 the loop would not move on.
    const DWORD taken = empty ? 1 : n;
    // A line is kept whole, however long: its code would otherwise be lost.
    std::string line(text + at, empty ? 0 : LineWithoutEnd(text + at, n));
    at += taken;
    switch (state) {
      case TProcState::Searching: {
        const std::size_t head = line.find(qk_keyw::kwPROCEDURE);
        if (head != std::string::npos) {
          line.erase(0, head);
          break;
        }
        const std::size_t body = FindBodyStart(line.data(), line.size());
        if (body != std::string::npos) {
          line.erase(0, body);
          // The column of the body keyword is the indent of the whole body. For "    begin" it is
          // 4, and a later line with 6 blanks keeps 2, provided kMaxDeindent allows 4.
          indentation = body;
          state = TProcState::Deindenting;
        } else {
          state = TProcState::Copying;
        }
        break;
      }
      case TProcState::Copying: break;
      case TProcState::Deindenting: {
        const std::size_t most = std::min<std::size_t>(indentation, kMaxDeindent);
        // Only leading blanks are counted, so a line indented less than the body loses its blanks
        // but no code.
        std::size_t blanks = 0;
        while (blanks < most && blanks < line.size() && line[blanks] == ' ') ++blanks;
        line.erase(0, blanks);
        break;
      }
    }
    AddLine(DWORD(line.size()), line.c_str());
  }
  TextView->SetLineIndex(0, 0);
  TextView->FitCursor();
}

}  // namespace qk_sdiv
