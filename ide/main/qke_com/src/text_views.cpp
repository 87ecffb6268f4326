// The source view (file commands, the kinds of the file dialogs, the title
// and the saved state towards the window, the message entries kept in
// step with edits) and the message view (entries, navigation, double
// click, moving entries when the source is edited).
#include "qke_com/text_views.h"

#include <cstring>
#include <string>

#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "rtbase/case.h"
#include "views/vcore.h"
#include "views/vmsg.h"

namespace qke_com {

namespace {

std::string Lowered(const char* text, std::size_t high) {
  std::string s = text != nullptr ? std::string(text, strnlen(text, high)) : std::string();
  for (char& c : s) c = rtbase::CharLower(c);
  return s;
}

}  // namespace

// --- Source view --------------------------------------------------------------------------------

CcomIDE* CSourceTextView::Window() const { return dynamic_cast<CcomIDE*>(Environment); }

void CSourceTextView::ReceiveEvent(vcore::TEvent* event) {
  CcomIDE* window = Window();
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code >= cmFileNew &&
      event->Code <= cmFileSaveAs && window != nullptr && window->FileServices != nullptr) {
    CFileServices* files = window->FileServices;
    const DWORD command = event->Code;
    StopEvent(event);
    switch (command) {
      case cmFileNew: files->New(); break;
      case cmFileSave: files->SaveCurrent(0, FileName, vmsg::_SaveAsTitle); break;
      case cmFileSaveAs: files->SaveAs(0, vmsg::_SaveAsTitle); break;
      default: files->OpenWithDialog(0); break;  // 193 and 194
    }
    return;
  }
  qk_main::CIDETextView::ReceiveEvent(event);
}

void CSourceTextView::SetSaved(bool saved) {
  if (saved != Saved) qk_main::CIDETextView::SetSaved(saved);
  if (CcomIDE* window = Window()) window->SetSaved(edSource, saved);
}

void CSourceTextView::SetWinTitle(const char* title) {
  CcomIDE* window = Window();
  if (window == nullptr) {
    qk_main::CIDETextView::SetWinTitle(title);
    return;
  }
  if ((window->State & stBuilding) || (Flags & kNoTitleUpdate) ||
      (window->RunState & (rsSetUp | rsDestroying)))
    return;
  window->UpdateTitle(FileName, true);
}

void CSourceTextView::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextOpenKind(high, id, descHigh, desc);
}

void CSourceTextView::GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  GetSaveIdFor(0, high, id, descHigh, desc);
}

void CSourceTextView::GetSaveIdFor(DWORD flags, std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextSaveKind(flags, high, id, descHigh, desc);
}

bool CSourceTextView::IsUnicodeStream(vstream::CStream*, std::uint32_t&, void*) { return false; }

void CSourceTextView::UpdateMarksInsert(DWORD line, DWORD count) {
  qk_main::CIDETextView::UpdateMarksInsert(line, count);
  CcomIDE* window = Window();
  if ((Flags & kMessagesReferToText) && window != nullptr && window->MessageView != nullptr)
    window->MessageView->ShiftLines(line, count, true);
}

void CSourceTextView::UpdateMarksDelete(DWORD line, DWORD count) {
  qk_main::CIDETextView::UpdateMarksDelete(line, count);
  CcomIDE* window = Window();
  if ((Flags & kMessagesReferToText) && window != nullptr && window->MessageView != nullptr)
    window->MessageView->ShiftLines(line, count, false);
}

void CSourceTextView::NotifyBufferUpdate(DWORD offset, DWORD count, bool inserted) {
  CcomIDE* window = Window();
  if (window != nullptr && window->MessageView != nullptr) window->MessageView->ShiftOffsets(offset, count, inserted);
}

// --- Message view ---------------------------------------------------------------------------------

CcomIDE* CMessageTextView::Window() const { return dynamic_cast<CcomIDE*>(Environment); }

void CMessageTextView::Done() {
  Clear();
  qk_main::CIDETextView::Done();
}

void CMessageTextView::ReceiveEvent(vcore::TEvent* event) {
  // The base handles the click (the cursor goes to the clicked line); a
  // double click then leads to the line's entry.
  const bool doubleClick = event != nullptr && event->Kind == vcore::evMouseDown && event->DoubleClick();
  qk_main::CIDETextView::ReceiveEvent(event);
  if (!doubleClick || DataEmpty()) return;
  if (event->Kind != 0) StopEvent(event);
  for (const CMessageEntry& entry : entries_)
    if (entry.MessageLine == Line) {
      GoToEntry(&entry);
      return;
    }
}

void CMessageTextView::Clear() {
  CurrentLine = kNoLine;
  files_.clear();
  entries_.clear();
  current_ = kNone;
  qk_main::CIDETextView::Clear();
  InvalidateView();
  CcomIDE* window = Window();
  if (window != nullptr && window->SourceView != nullptr) window->SourceView->Flags &= ~kMessagesReferToText;
}

void CMessageTextView::AddMessage(const char* file, DWORD offset, DWORD line, const char* text, bool located,
                                  bool isError) {
  char composed[kMessageLineHigh + 1] = {};
  if (text != nullptr) std::strncpy(composed, text, kMessageLineHigh);
  InsertLine(kMessageLineHigh, composed, kNoLine);
  CcomIDE* window = Window();
  if (window != nullptr && window->SourceView != nullptr) window->SourceView->Flags |= kMessagesReferToText;
  if (offset == kNoOffset) return;
  const std::string key = Lowered(file, CFileServices::kPathHigh);
  auto& node = files_[key];
  if (!node) node = std::make_unique<CFileNameNode>(CFileNameNode{key});
  entries_.push_back(CMessageEntry{node.get(), Line, line, offset, located, isError});
  current_ = kNone;
}

void CMessageTextView::GoFirst(bool errorsOnly) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Located && (!errorsOnly || entries_[i].IsError)) {
      current_ = i;
      GoToEntry(&entries_[i]);
      return;
    }
  GoToEntry(nullptr);
}

void CMessageTextView::GoNext(bool errorsOnly) {
  for (std::size_t i = current_ == kNone ? 0 : current_ + 1; i < entries_.size(); ++i)
    if (entries_[i].Located && (!errorsOnly || entries_[i].IsError)) {
      current_ = i;
      GoToEntry(&entries_[i]);
      return;
    }
  GoToEntry(nullptr);
}

void CMessageTextView::GoPrevious(bool errorsOnly) {
  std::size_t i = current_ == kNone ? entries_.size() : current_;
  while (i-- > 0)
    if (entries_[i].Located && (!errorsOnly || entries_[i].IsError)) {
      current_ = i;
      GoToEntry(&entries_[i]);
      return;
    }
  GoToEntry(nullptr);
}

void CMessageTextView::GoToEntry(const CMessageEntry* entry) {
  CcomIDE* window = Window();
  CSourceTextView* source = window != nullptr ? window->SourceView : nullptr;
  if (entry == nullptr || !entry->Located || source == nullptr) {
    SelectLine(kNoLine);
    vcore::MessageBeep(vcore::kSimpleBeep);
    return;
  }
  SelectLine(entry->MessageLine);
  if (!OfSourceFile(*entry)) {
    const bool mayOpen = (window->Options & opOpenMessageFile) && !entry->File->Path.empty() &&
                         window->FileServices != nullptr;
    // The entry's path is lower-cased; the file system of this platform
    // tells letter cases apart, so the file opens under that name only
    // when it exists so.
    if (!mayOpen || window->FileServices->OpenFile(kMessageEntryOpenFlags, window, nullptr, nullptr,
                                                   entry->File->Path.c_str()) != 0) {
      vcore::MessageBeep(vcore::kSimpleBeep);
      return;
    }
  }
  source->SetSelectActive(false);
  source->SetOffset(entry->SourceOffset);
  source->Select();
}

void CMessageTextView::SelectLine(DWORD line) {
  if (CurrentLine != kNoLine) {
    SetSelectActive(false);
    SetLineIndex(CurrentLine, 0);
    UnmarkDrag();
  }
  CurrentLine = line;
  if (line == kNoLine) return;
  SetSelectActive(false);
  SetLineIndex(line, 0);
  FitCursor();
  MarkDrag();
}

std::string CMessageTextView::SourceFileKey() const {
  const CcomIDE* window = Window();
  if (window == nullptr || window->SourceView == nullptr) return std::string();
  return Lowered(window->SourceView->FileName, CFileServices::kPathHigh);
}

bool CMessageTextView::OfSourceFile(const CMessageEntry& entry) const {
  return entry.File != nullptr && entry.File->Path == SourceFileKey();
}

void CMessageTextView::RewriteNumber(DWORD messageLine, DWORD sourceLine, std::string& block) {
  if (block.empty()) block.assign(kRewriteLineHigh + 1, '\0');
  if (!GetLine(kRewriteLineHigh, block.data(), messageLine)) return;
  std::string text(block.c_str());
  const std::size_t open = text.find('(');
  const std::size_t close = open == std::string::npos ? std::string::npos : text.find(')', open + 1);
  if (close == std::string::npos || close - open - 1 > kLineNumberHigh) return;
  // The number between the parentheses found is replaced, not the first
  // occurrence of its digits elsewhere in the line (a module "pump12").
  text.replace(open + 1, close - open - 1, std::to_string(sourceLine));
  if (text.size() > kMessageLineHigh) text.resize(kMessageLineHigh);
  SetLine(kMessageLineHigh, text.c_str(), messageLine);
}

void CMessageTextView::ShiftLines(DWORD line, DWORD count, bool insert) {
  if (entries_.empty()) return;
  SetSelectActive(false);
  const std::string key = SourceFileKey();
  const DWORD keepLine = Line, keepColumn = Column;
  std::string block;
  bool moving = false;
  for (CMessageEntry& entry : entries_) {
    if (!entry.Located || entry.File == nullptr || entry.File->Path != key) continue;
    if (!moving && entry.SourceLine <= line) continue;
    moving = true;
    entry.SourceLine = insert ? entry.SourceLine + count : entry.SourceLine - count;
    RewriteNumber(entry.MessageLine, entry.SourceLine, block);
  }
  if (moving) SetLineIndex(keepLine, keepColumn);
}

void CMessageTextView::ShiftOffsets(DWORD offset, DWORD count, bool insert) {
  const std::string key = SourceFileKey();
  bool moving = false;
  for (CMessageEntry& entry : entries_) {
    if (!entry.Located || entry.File == nullptr || entry.File->Path != key) continue;
    if (!moving && entry.SourceOffset <= offset) continue;
    moving = true;
    entry.SourceOffset = insert ? entry.SourceOffset + count : entry.SourceOffset - count;
  }
}

}  // namespace qke_com
