// The source view (file commands, the kinds of the file dialogs, the title
// and the saved state towards the window, the message entries kept in
// step with edits) and the message view (entries, navigation, double
// click, moving entries when the source is edited).
#include "qke_com/text_views.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
#include "qke_com/file_services.h"
#include "qke_com/instrument_services.h"
#include "qke_com/texts.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "rtbase/case.h"
#include "views/vcore.h"
#include "views/vmenu.h"
#include "views/vmsg.h"

using namespace qk::literals;

namespace qke_com {

namespace {

// A dropped instrument's text: the name buffer of the writer, its mode
// (a new instrument's full text) and the capacity of a refusal's reason.
constexpr DWORD kDropNameHigh = 31;
constexpr DWORD kDropWriteMode = 3;
constexpr DWORD kDropMessageHigh = 255;
const char* const kDropCannotCreate = "Nový přístroj nelze vytvořit:"_cz;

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
  if (event != nullptr && event->Kind == vcore::evDragDrop && event->Info == kDragMessageCode &&
      event->Data != nullptr && window != nullptr) {
    HandleDrag(event);
    return;
  }
  if (event != nullptr && event->Kind == vcore::evSettings && event->Code == kClipboardChangedCode) {
    RefreshPaste();
    return;
  }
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

view::CMenuBar* CSourceTextView::InitFriendMenu() {
  if (MenuMade || FriendMenu != nullptr) return nullptr;
  view::CMenuBar* full = qk_main::CIDETextView::InitFriendMenu();
  if (full == nullptr) return nullptr;
  // The base kept the full bar as the view's; the view lets it go.
  FriendMenu = nullptr;
  // The text view's items with their states, its first menu (File) left.
  auto* bar = new view::CMenuBar;
  for (std::size_t i = 1; i < full->Items().size(); ++i) {
    view::TMenuItemRec* item = full->MutableItem(i);
    bar->AddMenu(item->Text.c_str(), item->Mnemonic, item->Icon, item->GreyIcon, item->Sub.release());
  }
  full->Done();
  delete full;
  bar->InitItems();
  MenuMade = true;
  return bar;
}

void CSourceTextView::TakeWindowBars(view::CMenuBar* menu, vtool::CToolBox* toolBox) {
  FriendMenu = menu;
  FriendToolBox = toolBox;
}

void CSourceTextView::ForgetWindowBars() {
  FriendMenu = nullptr;
  FriendToolBox = nullptr;
}

void CSourceTextView::DoneFriendWinViews() {
  ForgetWindowBars();
  // The status bar is the editor table's entry; the view only lets it go.
  if (dv_note::CStatusBar* bar = FriendStatusBar) {
    FriendStatusBar = nullptr;
    bar->OwnerView = nullptr;
  }
  qk_main::CIDETextView::DoneFriendWinViews();
}

void CSourceTextView::RefreshPaste() {
  CcomIDE* window = Window();
  const bool empty = window == nullptr || window->InstrumentServices == nullptr ||
                     window->InstrumentServices->IsPasteEmpty(true);
  for (dv_note::TCommandPlace place :
       {dv_note::TCommandPlace::FriendMenu, dv_note::TCommandPlace::OwnMenu, dv_note::TCommandPlace::ToolBox})
    EnableCommand(place, dv_note::cmPaste, !empty);
}

void CSourceTextView::HandleDrag(vcore::TEvent* event) {
  CcomIDE* window = Window();
  // The environment's record, or a palette page's taken as one.
  TDragRecord* taken = window->DragRecordOf(event);
  if (taken == nullptr) return;
  TDragRecord& record = *taken;
  StopEvent(event);
  const INT height = LineHeight > 0 ? LineHeight : 1;
  const INT y = event->Y;
  const DWORD pointed = DWORD(std::max<INT>(0, y / height + INT(LogPos().y)));
  if (record.Phase == dpMoving) {
    // The drag left the view.
    UnmarkDrag();
    DropLine = kNoLine;
    return;
  }
  if (record.Phase != dpDropped) {
    // Over the view: the cursor and the mark on the line under the pointer.
    if (pointed != DropLine || !DragShown) {
      UnmarkDrag();
      SetLinePtIndex(pointed, 0, true);
      DropLine = Line;
      MarkDrag();
      InvalidateView();
    }
    return;
  }
  // The drop: the line hovered over last (or under the pointer now).
  const DWORD line = DropLine != kNoLine ? DropLine : pointed;
  UnmarkDrag();
  DropLine = kNoLine;
  InvalidateView();
  if (record.Kind != dkClass && record.Kind != dkCreator) return;
  qk_vinst::CInstrument* instrument = window->CreateDragInstrument(record);
  if (instrument == nullptr) return;
  char message[kDropMessageHigh + 1] = {};
  if (record.Kind == dkCreator && !window->FinishDragInstrument(kDropMessageHigh, message, record, instrument))
    vdlg::DoMessageBox(view::PBackground != nullptr ? static_cast<view::CEventHandler*>(view::PBackground) : window,
                       qke_msg_::sWarning, kDropCannotCreate, message, nullptr, vdlg::mbOK, vdlg::miStop);
  else
    WriteDroppedInstrument(instrument, line);
  // Only the text stays.
  qk_vinst::DestroyInstrument(instrument);
}

void CSourceTextView::WriteDroppedInstrument(qk_vinst::CInstrument* instrument, DWORD line) {
  CcomIDE* window = Window();
  qk_comp::CCompiler* compiler = window->Compiler;
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  if (compiler == nullptr || !compiler->GetSourceBuffer(qk_expr::kTextBufferId, buffer)) return;
  auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer);
  if (text == nullptr) return;
  text->Init(this);
  char names[kDropNameHigh + 1] = {};
  if (!compiler->PrepareGenerate(kDropNameHigh, names, text, false)) return;
  // The text takes the dropped line's place and pushes it down; dropped
  // on the first line it comes after it. Past the last line it starts on
  // a line of its own.
  const DWORD lines = LineCount();
  DWORD at = line == 0 ? 1 : line;
  if (at >= lines) {
    compiler->SetAddLine(qk_comp::kStoreAtEnd);
    compiler->AddEOL();
  } else {
    compiler->SetAddLine(at);
  }
  // The text changed: the source is not saved (the writer inserts below
  // the editing that marks it).
  if (compiler->WriteInstrument(kDropNameHigh, names, instrument, kDropWriteMode)) SetSaved(false);
  FitCursor();
  InvalidateView();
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
  pendingNode_ = nullptr;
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
  if (!node) node = std::make_unique<CFileNameNode>(CFileNameNode{key, {}, true});
  ApplyPendingMove();
  if (located) {
    if (!node->Entries.empty() && entries_[node->Entries.back()].SourceOffset > offset) node->Rising = false;
    node->Entries.push_back(entries_.size());
  }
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
  ApplyPendingMove();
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

// The line with the number between its first "(" and the ")" after it
// replaced by the new source line; a line without them, or with more than
// kLineNumberHigh characters between them, stays as it is. The number
// found there is replaced, not the first occurrence of its digits
// elsewhere in the line (a module "pump12").
static void RewriteNumber(std::string& text, DWORD sourceLine) {
  if (text.size() > kRewriteLineHigh) return;
  const std::size_t open = text.find('(');
  const std::size_t close = open == std::string::npos ? std::string::npos : text.find(')', open + 1);
  if (close == std::string::npos || close - open - 1 > kLineNumberHigh) return;
  text.replace(open + 1, close - open - 1, std::to_string(sourceLine));
  if (text.size() > kMessageLineHigh) text.resize(kMessageLineHigh);
}

void CMessageTextView::ShiftLines(DWORD line, DWORD count, bool insert) {
  if (entries_.empty()) return;
  ApplyPendingMove();
  SetSelectActive(false);
  const CFileNameNode* node = SourceNode();
  if (node == nullptr) return;
  // The message lines of the moved entries and their new numbers.
  std::map<DWORD, DWORD> rewrites;
  bool moving = false;
  for (std::size_t index : node->Entries) {
    CMessageEntry& entry = entries_[index];
    if (!moving && entry.SourceLine <= line) continue;
    moving = true;
    entry.SourceLine = insert ? entry.SourceLine + count : entry.SourceLine - count;
    rewrites[entry.MessageLine] = entry.SourceLine;
  }
  if (rewrites.empty()) return;
  // The whole list is written once with its lines rewritten: one pass over
  // the text however many entries moved.
  const DWORD keepLine = Line, keepColumn = Column, marked = CurrentLine;
  if (marked != kNoLine) SelectLine(kNoLine);
  const char* chars = nullptr;
  DWORD length = 0;
  GetTextBlock(chars, length);
  const std::string old(chars != nullptr ? chars : "", length);
  std::string text;
  text.reserve(old.size() + rewrites.size() * 4);
  DWORD at = 0;
  auto next = rewrites.begin();
  for (std::size_t from = 0; from < old.size(); ++at) {
    std::size_t end = old.find('\n', from);
    if (end == std::string::npos) end = old.size();
    std::size_t body = end;
    if (body > from && old[body - 1] == '\r') --body;
    if (next != rewrites.end() && next->first == at) {
      std::string piece = old.substr(from, body - from);
      RewriteNumber(piece, next->second);
      text += piece;
      text.append(old, body, end - body + (end < old.size() ? 1 : 0));
      ++next;
    } else {
      text.append(old, from, end - from + (end < old.size() ? 1 : 0));
    }
    from = end + 1;
  }
  SetLineIndex(0, 0);
  DeleteText(length, true);
  InsertText(text.data(), DWORD(text.size()));
  SetLineIndex(keepLine, keepColumn);
  if (marked != kNoLine) SelectLine(marked);
}

CFileNameNode* CMessageTextView::SourceNode() const {
  const auto found = files_.find(SourceFileKey());
  return found != files_.end() ? found->second.get() : nullptr;
}

void CMessageTextView::ApplyPendingMove() const {
  if (pendingNode_ == nullptr) return;
  for (std::size_t i = pendingFrom_; i < pendingNode_->Entries.size(); ++i)
    entries_[pendingNode_->Entries[i]].SourceOffset += pendingDelta_;
  pendingNode_ = nullptr;
  pendingDelta_ = 0;
}

void CMessageTextView::ShiftOffsets(DWORD offset, DWORD count, bool insert) {
  CFileNameNode* node = SourceNode();
  if (node == nullptr || node->Entries.empty()) return;
  const DWORD delta = insert ? count : DWORD(0u - count);
  if (!node->Rising) {
    ApplyPendingMove();
    bool moving = false;
    for (std::size_t index : node->Entries) {
      CMessageEntry& entry = entries_[index];
      if (!moving && entry.SourceOffset <= offset) continue;
      moving = true;
      entry.SourceOffset += delta;
    }
    return;
  }
  // Rising offsets (a move keeps them rising): the first entry past the
  // offset is found by halving; it and every later one move.
  const auto effective = [&](std::size_t place) {
    DWORD o = entries_[node->Entries[place]].SourceOffset;
    if (pendingNode_ == node && place >= pendingFrom_) o += pendingDelta_;
    return o;
  };
  std::size_t low = 0, high = node->Entries.size();
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (effective(mid) <= offset) low = mid + 1;
    else high = mid;
  }
  if (low == node->Entries.size()) return;
  if (pendingNode_ != node || pendingFrom_ != low) {
    ApplyPendingMove();
    pendingNode_ = node;
    pendingFrom_ = low;
  }
  pendingDelta_ += delta;
}

}  // namespace qke_com
