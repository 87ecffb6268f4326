// The coloured identifier buffer of the source editor.
#include "qk_tool/colored_ids.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dv_note/textview.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vcore.h"

namespace qk_tool {

namespace {

// Room added beyond what a growth needs.
constexpr DWORD kGrowthSlack = 255;
constexpr DWORD kMaxNameLength = 255;
// A record around its name: length, index, terminator.
constexpr DWORD kRecordOverhead = 3;
// Lines of the file are read up to this many characters.
constexpr DWORD kLineHigh = 1023;
constexpr char kCommentStart = ';';
constexpr char kOwnColorWord[] = "-";

// Marker words that comments of application sources use, in Czech,
// German and English.
const char* const kInternalKeywords[kInternalKeywordCount] = {
    "POZOR", "OPRAVIT", "CHYBA", "ZKONTROLOVAT", "DODELAT",             // Czech
    "ACHTUNG", "FEHLER", "PRUEFEN", "HINWEIS", "KORREKTUR", "ERLEDIGEN",  // German
    "TODO", "FIXME", "HACK", "XXX", "BUG", "NOTE",                       // English
};

bool IsItemSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The next item of a line from pos: separators before it are skipped.
std::string_view NextColoredItem(std::string_view line, size_t& pos) {
  while (pos < line.size() && IsItemSeparator(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !IsItemSeparator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

std::uint8_t ColorIndexOf(std::string_view item) {
  if (item.empty()) return 0;
  if (item == kOwnColorWord) return kOwnColorIndex;
  DWORD value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') break;
    value = value * 10 + DWORD(c - '0');  // only the low 8 bits are kept
  }
  return std::uint8_t(value & 0xFF);
}

bool IsAbsoluteFileName(std::string_view name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

}  // namespace

void CColoredStringBuffer::Done() {
  if (data_ != nullptr) rtbase::StorageFree(data_);
  data_ = nullptr;
  capacity_ = used_ = 0;
}

void CColoredStringBuffer::ReserveSpace(DWORD count) {
  if (used_ + count < capacity_) return;
  const DWORD size = used_ + count + kGrowthSlack;
  void* block = data_;
  if (block == nullptr)
    rtbase::StorageAllocate(block, size);
  else
    rtbase::StorageReallocate(block, size);
  data_ = static_cast<char*>(block);
  capacity_ = data_ ? size : 0;
  if (data_ == nullptr) used_ = 0;
}

void CColoredStringBuffer::AddId(DWORD high, const char* name, std::uint8_t colorIndex) {
  if (name == nullptr) return;
  DWORD n = rtbase::StrLength(high, name);
  if (n > kMaxNameLength) n = kMaxNameLength;
  // A record of length 0 would end the buffer.
  if (n == 0) return;
  ReserveSpace(n + kRecordOverhead + 1);
  if (data_ == nullptr) return;
  char* at = data_ + used_;
  at[0] = char(n);
  at[1] = char(colorIndex);
  std::memcpy(at + 2, name, n);
  at[2 + n] = 0;
  used_ += n + kRecordOverhead;
  data_[used_] = 0;
}

void CColoredStringBuffer::AppendInternalKeywords() {
  for (const char* word : kInternalKeywords) AddId(kMaxNameLength, word, kOwnColorIndex);
}

void CColoredStringBuffer::AppendFromTextFile(DWORD high, const char* fileName) {
  if (fileName == nullptr) return;
  std::string path(fileName, rtbase::StrLength(high, fileName));
  if (path.empty()) return;
  if (!IsAbsoluteFileName(path)) {
    std::string run = vcore::ExecPath();
    if (!run.empty() && run.back() != '/' && run.back() != '\\') run += '/';
    path = run + path;
  }
  auto* view = new dv_note::CTextView;
  view->Init(vcore::TRect{0, 0, 100, 100});
  char error[256] = "";
  if (view->Open(DWORD(path.size()), path.c_str(), sizeof error - 1, error)) {
    ReserveSpace(view->DocSize());
    const DWORD lines = view->LineCount();
    auto line = std::make_unique<char[]>(kLineHigh + 1);
    for (DWORD i = 0; i < lines; ++i) {
      line[0] = 0;
      if (!view->GetLine(kLineHigh, line.get(), i)) continue;
      const std::string_view text(line.get(), rtbase::StrLength(kLineHigh, line.get()));
      if (text.empty() || text[0] == kCommentStart) continue;
      size_t pos = 0;
      const std::string name(NextColoredItem(text, pos));
      const std::uint8_t index = ColorIndexOf(NextColoredItem(text, pos));
      AddId(DWORD(name.size()), name.c_str(), index);
    }
  }
  view->Done();
  delete view;
}

void CColoredStringBuffer::FillIntoTextView(dv_note::CTextView* textView, const TColorArray& colors) {
  if (textView == nullptr) return;
  textView->ClearColoredIdList();
  if (data_ == nullptr) return;
  for (DWORD at = 0; at < used_ && data_[at] != 0;) {
    const DWORD n = std::uint8_t(data_[at]);
    const std::uint8_t index = std::uint8_t(data_[at + 1]);
    textView->AddColoredId(n, data_ + at + 2, index == kOwnColorIndex ? DWORD(kOwnColorIndex) : colors[index]);
    at += n + kRecordOverhead;
  }
}

}  // namespace qk_tool
