// Series descriptors, the source base class (its default answers, the
// binding of the viewer's series, the record search by time), the date and
// time readers by mask, archive table names and the check of a document's
// own query.
//
// StrToDate and StrToTime split both the mask and the text at the same
// separators: a blank and every mask character other than the three item
// letters (d, m, y; h, m, s), each once, in order of first appearance. The
// first three items of the mask name what the same-numbered items of the
// text hold; a Czech "r" for the year is therefore a separator, and such a
// mask reads no year.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dv_trend/settings.h"
#include "dv_trend/sources.h"
#include "dv_trend/trendview.h"
#include "odbclink/datetext.h"
#include "rtbase/storage.h"
#include "views/vdate.h"

namespace dv_trend {

const char* const ItemTypeNames[5] = {"none", "character", "numeric", "logical", "date"};

// --- Series -----------------------------------------------------------------------------------

CSerieDescriptor::CSerieDescriptor(const CSerieDescriptor& other) : vlist::CListElem() {
  Copy(other);
  column = other.column;
}

CSerieDescriptor& CSerieDescriptor::operator=(const CSerieDescriptor& other) {
  if (this != &other) {
    Copy(other);
    column = other.column;
  }
  return *this;
}

void CSerieDescriptor::Copy(const CSerieDescriptor& other) {
  std::memcpy(itemName, other.itemName, sizeof itemName);
  itemType = other.itemType;
  itemLength = other.itemLength;
  precision = other.precision;
  std::memcpy(label, other.label, sizeof label);
  std::memcpy(units, other.units, sizeof units);
  rangeFrom = other.rangeFrom;
  rangeTo = other.rangeTo;
  color = other.color;
  screenLine = other.screenLine;
  printLine = other.printLine;
  status = other.status;
  fieldOffset = other.fieldOffset;
}

// --- The source base ------------------------------------------------------------------------------

void CFileListElem::Done() {}
bool CFileListElem::Open(CTrendViewer*, CODBC*, DWORD, char*) { return false; }

void CFileListElem::Close(CTrendViewer* viewer) {
  if (viewer != nullptr) {
    vlist::CListElem* e = nullptr;
    for (bool ok = viewer->series.GetFirst(e); ok; ok = viewer->series.GetNext(e)) {
      auto* s = static_cast<CSerieDescriptor*>(e);
      s->fieldOffset = 0;
      s->column = nullptr;
    }
  }
  columns.DisposeList();
}

bool CFileListElem::IsOpen() { return false; }
bool CFileListElem::ReadFirst() { return false; }
bool CFileListElem::ReadNext() { return false; }
bool CFileListElem::ReadLast() { return false; }
bool CFileListElem::GotoRecord(DWORD) { return false; }
bool CFileListElem::HasDate() { return false; }
bool CFileListElem::HasTime() { return false; }
DWORD CFileListElem::RecordCount() { return 0; }
void CFileListElem::ReadDate(std::int32_t& date) { date = 0; }
void CFileListElem::ReadDateText(DWORD high, char* text) {
  if (text != nullptr && high != DWORD(-1)) text[0] = '\0';
}
void CFileListElem::ReadTime(DWORD high, char* text, std::int32_t& time) {
  if (text != nullptr && high != DWORD(-1)) text[0] = '\0';
  time = 0;
}
void CFileListElem::ReadField(DWORD, const char*, DWORD high, char* text) { ReadDateText(high, text); }
void CFileListElem::ReadColumn(CColumnListElem*, DWORD high, char* text) { ReadDateText(high, text); }

namespace {
// Before, equal or after: a moment compared with another.
int CompareMoment(std::int32_t d1, std::int32_t t1, std::int32_t d2, std::int32_t t2) {
  if (d1 != d2) return d1 < d2 ? -1 : 1;
  if (t1 != t2) return t1 < t2 ? -1 : 1;
  return 0;
}
}  // namespace

bool CFileListElem::FindRecord(bool orLater, std::int32_t date, std::int32_t time, DWORD& position,
                               bool& after) {
  after = false;
  if (date == lastDate && time == lastTime) {
    position = RecordCount();
    return true;
  }
  if (!HasDate() || !HasTime()) return false;
  if (CompareMoment(date, time, lastDate, lastTime) > 0) return false;
  char scratch[kFieldTextHigh + 1];
  for (;;) {
    if (!GotoRecord(position)) return false;
    std::int32_t d = kNoValue, t = kNoValue;
    ReadDate(d);
    ReadTime(kFieldTextHigh, scratch, t);
    const int c = CompareMoment(d, t, date, time);
    if (c == 0) return true;
    if (orLater && c > 0) {
      after = true;
      return true;
    }
    ++position;
  }
}

void CFileListElem::BindSeries(CTrendViewer* viewer) {
  if (viewer == nullptr) return;
  vlist::CListElem* e = nullptr;
  for (bool ok = viewer->series.GetFirst(e); ok; ok = viewer->series.GetNext(e)) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    s->column = nullptr;
    s->fieldOffset = 0;
    s->status |= ssUnavailable;
    CColumnListElem* c = FindColumn(s->itemName);
    if (c == nullptr || c->kind != s->itemType) continue;
    s->column = c;
    s->status &= ~ssUnavailable;
  }
}

CColumnListElem* CFileListElem::FindColumn(const char* name) {
  for (vlist::CListElem* e = columns.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CColumnListElem*>(e);
    if (std::strncmp(c->name, name, sizeof c->name) == 0) return c;
  }
  return nullptr;
}

void CFileListElem::ReadRange() {
  char scratch[kFieldTextHigh + 1];
  firstDate = firstTime = lastDate = lastTime = kNoValue;
  if (ReadFirst()) {
    ReadDate(firstDate);
    ReadTime(kFieldTextHigh, scratch, firstTime);
  }
  if (ReadLast()) {
    ReadDate(lastDate);
    ReadTime(kFieldTextHigh, scratch, lastTime);
  }
}

void DisposeSource(CFileListElem* source) {
  if (source == nullptr) return;
  source->~CFileListElem();
  void* p = source;
  rtbase::StorageFree(p);
}

void DisposeSources(vlist::CBList& list) {
  std::vector<CFileListElem*> all;
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next) all.push_back(static_cast<CFileListElem*>(e));
  list.Reset();
  for (CFileListElem* f : all) DisposeSource(f);
}

// --- Dates and times by mask --------------------------------------------------------------------

std::vector<std::string> SplitItems(const std::string& text, const std::string& separators) {
  std::vector<std::string> items;
  std::string run;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      if (!run.empty()) items.push_back(run);
      run.clear();
    } else {
      run += c;
    }
  }
  if (!run.empty()) items.push_back(run);
  return items;
}

namespace {

std::string Bounded(DWORD high, const char* text, std::size_t limit) {
  if (text == nullptr) return {};
  std::size_t n = std::min<std::size_t>(std::size_t(high) + 1, limit);
  return std::string(text, ::strnlen(text, n));
}

// The runs of text between separator characters.

std::int32_t LeadingNumber(const std::string& item) {
  std::int32_t v = 0;
  for (char c : item) {
    if (c < '0' || c > '9') break;
    // Digits beyond what a date or time part can hold stop counting.
    if (v <= 9999) v = v * 10 + (c - '0');
  }
  return v;
}

// Reads the three parts named by the letters a, b, c of the mask.
void ReadByMask(DWORD maskHigh, const char* mask, DWORD textHigh, const char* text, const char letters[3],
                std::int32_t parts[3]) {
  std::string m = Bounded(maskHigh, mask, 31);
  for (char& c : m) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::string separators = " ";
  for (char c : m)
    if (c != letters[0] && c != letters[1] && c != letters[2] && separators.find(c) == std::string::npos)
      separators += c;
  const std::vector<std::string> maskItems = SplitItems(m, separators);
  const std::vector<std::string> textItems = SplitItems(Bounded(textHigh, text, kFieldTextHigh + 1), separators);
  parts[0] = parts[1] = parts[2] = 0;
  for (std::size_t i = 0; i < 3 && i < maskItems.size(); ++i) {
    const char* at = std::strchr(letters, maskItems[i][0]);
    if (at == nullptr || i >= textItems.size()) continue;
    parts[at - letters] = LeadingNumber(textItems[i]);
  }
}

}  // namespace

std::int32_t StrToDate(DWORD maskHigh, const char* mask, DWORD textHigh, const char* text) {
  std::int32_t dmy[3];
  ReadByMask(maskHigh, mask, textHigh, text, "dmy", dmy);
  return vdate::DMYtoDate(dmy[0], dmy[1], dmy[2]);
}

std::int32_t StrToTime(DWORD maskHigh, const char* mask, DWORD textHigh, const char* text) {
  std::int32_t hms[3];
  ReadByMask(maskHigh, mask, textHigh, text, "hms", hms);
  return vdate::HMStoTime(hms[0], hms[1], hms[2]);
}

bool DecodeArchiveTableName(const char* name, DWORD dateHigh, char* date, DWORD timeHigh, char* time) {
  if (name == nullptr) return false;
  std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (!odbclink::DecodeArchiveCode(DWORD(std::strlen(name)), name, y, mo, d, h, mi)) return false;
  vdate::DMYtoDateString(d, mo, y, dateHigh, date);
  vdate::HMStoTimeString(h, mi, 0, timeHigh, time);
  return true;
}

// --- The document's own query ----------------------------------------------------------------------

bool IsReadOnlyQuery(const char* text, DWORD length) {
  if (text == nullptr) return false;
  const std::string s(text, ::strnlen(text, length));
  // Blanks and comments are skipped; quoted texts and identifiers are
  // walked over, so that a ";" inside them ends nothing.
  std::string words;  // the statement with comments and quoted parts blanked
  std::size_t i = 0;
  bool ended = false;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      words += ' ';
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      if (end == std::string::npos) return false;
      i = end + 2;
      words += ' ';
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      std::size_t j = i + 1;
      for (;; ++j) {
        if (j >= s.size()) return false;
        if (s[j] == close) {
          if (j + 1 < s.size() && s[j + 1] == close && close != ']') {
            ++j;
            continue;
          }
          break;
        }
      }
      if (ended) return false;
      words += " x ";
      i = j + 1;
    } else if (c == ';') {
      ended = true;
      ++i;
    } else {
      if (ended && !std::isspace(static_cast<unsigned char>(c))) return false;
      words += c;
      ++i;
    }
  }
  std::size_t b = 0;
  while (b < words.size() && std::isspace(static_cast<unsigned char>(words[b]))) ++b;
  std::size_t e = b;
  while (e < words.size() && std::isalpha(static_cast<unsigned char>(words[e]))) ++e;
  std::string first = words.substr(b, e - b);
  for (char& c : first) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (first != "SELECT" && first != "WITH") return false;
  // A statement that writes (a data-changing part of WITH, SELECT ... INTO)
  // is no reading, whatever it starts with.
  static const char* const kWriting[] = {"INSERT", "UPDATE", "DELETE", "MERGE",  "CREATE", "DROP",
                                         "ALTER",  "TRUNCATE", "REPLACE", "GRANT", "REVOKE", "INTO"};
  std::string word;
  for (std::size_t k = b; k <= words.size(); ++k) {
    const char c = k < words.size() ? words[k] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += char(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    for (const char* w : kWriting)
      if (word == w) return false;
    word.clear();
  }
  return true;
}

}  // namespace dv_trend
