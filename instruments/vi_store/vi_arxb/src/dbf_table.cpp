// The dBase table engine (vi_arxb/dbf_table.h): the table's structure, its
// file, its records, finding and sorting.
#include "vi_arxb/dbf_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "qk_err/record.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_arxb_/texts.h"
#include "views/vcore.h"
#include "w32/file.h"

namespace vi_arxb {

namespace {

// The share mode given to the open and create calls below, by which other programs may read the
// file while it is held.
constexpr DWORD kShareRead = 1;
// A field's length goes into one byte of its descriptor when saved and through a 256-byte buffer
// when its value is read or set, so these limits must stay below 256.
constexpr DWORD kCharacterMax = 254, kNumericMax = 19, kLogicalLength = 1, kDateLength = 8, kMemoLength = 10;
// A numeric field keeps two places for a digit and the decimal point: length 5 allows at most 3
// decimals, as in "1.234".
constexpr DWORD kNumericMinDecimalsGap = 2;
// The position of a letter is its field type code (C is 0, N is 1, L is 2, D is 3, M is 4).
// TypeOfLetter and Save both rely on this, so the order must follow the enum in the header.
constexpr char kTypeLetters[] = "CNLDM";
constexpr char kBlank = ' ';
// The blanks of a stored name end at offset 9, offset 10 is zero.
constexpr std::size_t kNameBlankEnd = 10;
// The suffix of the file a save writes before it takes the table's name.
constexpr char kSavingSuffix[] = "$";
// The command of the sorter and its step counts.
constexpr std::uint32_t kSortSteps = 100;

// The numbers in the file are stored low byte first. Taking them byte by byte works at any
// alignment and in any byte order of the machine.
DWORD Get32(const std::uint8_t* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
void Put32(std::uint8_t* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
DWORD Get16(const std::uint8_t* p) { return DWORD(p[0]) | DWORD(p[1]) << 8; }
// Keeps the low 16 bits and drops the rest; 353 (0x0161) is stored as 0x61, 0x01.
void Put16(std::uint8_t* p, DWORD v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

// A "high" is the last index of a text, not its length, so at most high + 1 characters are read
// and a zero byte ends the text sooner. Null gives an empty string.
std::string Bounded(DWORD high, const char* s) { return s ? std::string(s, ::strnlen(s, std::size_t(high) + 1)) : ""; }

// Strips blanks alone, at both ends; tabs and zero bytes stay. A text of nothing but blanks
// becomes empty.
std::string Trimmed(std::string s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Upper case of the system's code page (national letters too), as the
// search compares.
std::string UpperCp1250(std::string s) {
  std::vector<char> b(s.begin(), s.end());
  // StrUpper works on a buffer in place, so the copy gets its own terminating zero, and the high
  // passed is the index of that zero.
  b.push_back(0);
  rtbase::StrUpper(DWORD(b.size() - 1), b.data());
  return std::string(b.data());
}

INT TypeOfLetter(char letter) {
  const char* at = std::strchr(kTypeLetters, letter);
  // strchr also finds the terminating zero of the letters, so without the test a zero byte would
  // give the code 5, which no type has.
  return letter != 0 && at != nullptr ? INT(at - kTypeLetters) : ftNone;
}

bool IsFieldChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The runs between blanks and commas.
std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  std::string run;
  for (char c : list) {
    if (c == ' ' || c == ',') {
      // Empty runs are skipped, so the comma and the blank in "NAME, DATE" together separate just
      // two items.
      if (!run.empty()) items.push_back(run);
      run.clear();
    } else {
      run += c;
    }
  }
  if (!run.empty()) items.push_back(run);
  return items;
}

}  // namespace

// --- The sorter --------------------------------------------------------------------------------

CDBFSorter::~CDBFSorter() {
  delete[] keys_;
  delete[] scratch_;
}

// On failure the arrays taken so far stay with the sorter and go with its destructor; StartSort
// deletes a sorter whose keys were refused.
bool CDBFSorter::SetKeys(DWORD keysHigh, const char* keys, DWORD directionsHigh, const char* directions) {
  // FindField compares case-sensitively and AddField stores names in upper case, so the list is
  // raised before the lookups.
  const std::string list = Upper(Trimmed(Bounded(keysHigh, keys)));
  if (list.empty()) return table_->SetLastError(qk_err::High(vi_arxb_::_NoSortKey), vi_arxb_::_NoSortKey), false;
  // The commas set the number of keys, while the names come from Items, which drops empty runs.
  // With "A,,B" 3 keys are expected and 2 names found, so the third lookup, for an empty name, is
  // refused.
  keyCount_ = DWORD(std::count(list.begin(), list.end(), ',')) + 1;
  keys_ = new TSortKey[keyCount_];
  const std::vector<std::string> names = Items(list);
  const std::vector<std::string> ways = Items(Upper(Bounded(directionsHigh, directions)));
  bool descending = false;
  for (DWORD i = 0; i < keyCount_; ++i) {
    const std::string name = i < names.size() ? names[i] : "";
    CDBFField* field = nullptr;
    if (!table_->FindField(DWORD(name.size()), name.c_str(), field)) return false;
    rtbase::StrAssign(kFieldNameHigh, keys_[i].Name, kFieldNameHigh, field->Name);
    keys_[i].Type = field->Type;
    if (i < ways.size()) {
      // The first letter of an item decides, and the items must be separated: "A,D" for three keys
      // gives ascending, descending, descending, while "AD" is one item and makes them all
      // ascending.
      const char c = ways[i][0];
      if (c != 'A' && c != 'D') {
        const std::string m = std::string(vi_arxb_::_BadSortDirection) + " : '" + c + "'";
        table_->SetLastError(DWORD(m.size()), m.c_str());
        return false;
      }
      descending = c == 'D';
    }
    keys_[i].Descending = descending;
  }
  // Room for one record, which Swap needs. The record length must not change while the sorter
  // lives.
  scratch_ = new std::uint8_t[std::max<DWORD>(table_->RecordLength(), 1)];
  return true;
}

// The keys are tried in order and the first one that differs decides; 0 means equal in every key.
// Values are read straight from the block, because GetFieldValue refuses while a sort runs.
int CDBFSorter::Compare(std::int32_t a, std::int32_t b) const {
  for (DWORD i = 0; i < keyCount_; ++i) {
    const TSortKey& k = keys_[i];
    CDBFField* field = nullptr;
    if (!table_->FindField(kFieldNameHigh, k.Name, field)) continue;
    const std::uint8_t* ra = table_->GetRecordPtr(DWORD(a)) + field->Offset;
    const std::uint8_t* rb = table_->GetRecordPtr(DWORD(b)) + field->Offset;
    const std::string va = Trimmed(std::string(reinterpret_cast<const char*>(ra), field->Length));
    const std::string vb = Trimmed(std::string(reinterpret_cast<const char*>(rb), field->Length));
    int order = 0;
    if (k.Type == ftCharacter) {
      // Plain byte order, without national collation. When one value is the beginning of the other
      // the shorter comes first, so "AB" goes before "ABC".
      order = std::memcmp(va.data(), vb.data(), std::min(va.size(), vb.size()));
      if (order == 0) order = va.size() < vb.size() ? -1 : va.size() > vb.size() ? 1 : 0;
    } else if (k.Type == ftNumeric || k.Type == ftDate) {
      bool ok = true;
      const double x = rtbase::StrToReal(DWORD(va.size()), va.c_str(), ok);
      const double y = rtbase::StrToReal(DWORD(vb.size()), vb.c_str(), ok);
      order = x < y ? -1 : x > y ? 1 : 0;
    }
    if (order != 0) return k.Descending ? -order : order;
  }
  return 0;
}

// Exchanges whole records, deletion flag included, so the sort moves the data itself and record
// numbers mean other records afterwards.
void CDBFSorter::Swap(std::int32_t a, std::int32_t b) {
  const DWORD n = table_->RecordLength();
  std::uint8_t* ra = table_->GetRecordPtr(DWORD(a));
  std::uint8_t* rb = table_->GetRecordPtr(DWORD(b));
  std::memcpy(scratch_, ra, n);
  std::memcpy(ra, rb, n);
  std::memcpy(rb, scratch_, n);
}

// --- The table ---------------------------------------------------------------------------------

CDBFTable::CDBFTable() { Header[0] = utilkit::kDbfVersion; }

CDBFTable::~CDBFTable() {
  // The sorter holds a pointer to this table and works on its block, so it goes first.
  delete Sorter;
  delete[] Block;
  DisposeFields();
}

void CDBFTable::SetFileRedirection(FIOR::CRed2A* redirection) {
  Redirection = redirection;
  // Changing the redirection drops the fields and records, so it has to come before Open or
  // AddField.
  Reset();
}

void CDBFTable::DisposeFields() {
  Fields.DisposeList();
  FieldCount = 0;
}

// The last error, the redirection and the sort state are left alone. Open's failure path resets
// too, and its caller still gets the message.
void CDBFTable::Reset() {
  delete[] Block;
  Block = new (std::nothrow) std::uint8_t[kBlockUnit];
  // If the memory is refused, the block is null with no units and no room, a state from which a
  // later Resize can still allocate.
  BlockUnits = Block != nullptr ? 1 : 0;
  BlockCapacity = Block != nullptr ? kBlockUnit : 0;
  BlockUsed = 0;
  DisposeFields();
  std::memset(Header, 0, sizeof Header);
  Header[0] = utilkit::kDbfVersion;
  CurrentRecord = 0;
  FindFieldName[0] = FindText[0] = 0;
  FindIgnoreCase = FindSubstring = false;
  FindStart = 0;
}

// Drops a running sort without telling the receiver. With the sorter null, a completion command
// that arrives later goes on to the base class.
void CDBFTable::Done() {
  delete Sorter;
  Sorter = nullptr;
  State &= ~stSorting;
  delete[] Block;
  Block = nullptr;
  BlockUnits = 0;
  BlockCapacity = 0;
  BlockUsed = 0;
  DisposeFields();
  view::CEventHandler::Done();
}

void CDBFTable::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evBroadcast && event->Code == vsort::cmSortDone && Sorter != nullptr) {
    StopEvent(event);
    // The sorting bit is cleared and the sorter deleted before the receiver is told, so its
    // handler can already read the records or start another sort.
    State &= ~stSorting;
    delete Sorter;
    Sorter = nullptr;
    if (SortReceiver != nullptr) Send(SortReceiver, vcore::evBroadcast, SortCommand);
    return;
  }
  view::CEventHandler::ReceiveEvent(event);
}

void CDBFTable::SetLastError(DWORD high, const char* text) {
  rtbase::StrAssign(kLastErrorHigh, LastError, high, text);
}

void CDBFTable::GetLastError(DWORD high, char* out) const { rtbase::StrAssign(high, out, kLastErrorHigh, LastError); }

bool CDBFTable::Refuse(const char* text) {
  SetLastError(DWORD(std::strlen(text)), text);
  return false;
}

// True while a sort runs, and then the message is already set: Refuse returns false, which the
// negation turns into true. Callers just return false.
bool CDBFTable::Sorting() { return (State & stSorting) != 0 && !Refuse(vi_arxb_::_Sorting); }

// The header bytes are the one place where the record count is kept, so whatever adds or removes
// records must write it back there.
DWORD CDBFTable::GetRecordCount() const { return Get32(Header + utilkit::kDbfOffsetRecords); }
// Zero until CheckStructure or Open has filled the header; AddBlankRecord refuses to work with a
// zero length.
DWORD CDBFTable::RecordLength() const { return Get16(Header + utilkit::kDbfOffsetRecordLength); }
DWORD CDBFTable::HeaderLength() const { return Get16(Header + utilkit::kDbfOffsetHeaderLength); }

// Sets the room but not BlockUsed, which the caller updates. On failure the old block stays as it
// was. Success may move the block, so addresses from GetRecordPtr must not be kept across a call.
bool CDBFTable::Resize(std::size_t n) {
  if (n > kMaxTableBytes) return false;
  // The added unit means there is a block even for 0 bytes, and exactly 65536 bytes count as 2
  // units. BlockUnits follows the bytes in use, not the room.
  const DWORD units = DWORD(n / kBlockUnit + 1);
  const std::size_t wanted = std::size_t(units) * kBlockUnit;
  // The block's room grows by doubling and shrinks when a quarter of it is
  // in use, in whole units, so that appends one by one move the records
  // only at each doubling.
  std::size_t room = BlockCapacity;
  // With room for 262144 bytes, 300000 bytes need 5 units (327680) and the room doubles to 524288.
  // From there it shrinks once 2 units suffice (131072 * 4 = 524288). The upper bound is the room
  // that kMaxTableBytes itself needs, one unit more than the limit.
  if (Block == nullptr || wanted > room) room = std::max(wanted, std::min(kMaxTableBytes + kBlockUnit, 2 * room));
  else if (wanted * 4 <= room) room = wanted;
  if (room != BlockCapacity || Block == nullptr) {
    auto* block = new (std::nothrow) std::uint8_t[room];
    if (block == nullptr) return false;
    // The smaller of the two sizes is copied: growing has BlockUsed bytes to keep, shrinking has
    // n.
    if (Block != nullptr) std::memcpy(block, Block, std::min(BlockUsed, n));
    delete[] Block;
    Block = block;
    BlockCapacity = room;
  }
  BlockUnits = units;
  return true;
}

// --- Structure ---------------------------------------------------------------------------------

CDBFField* CDBFTable::AddField(DWORD nameHigh, const char* name, INT& type, DWORD& length, DWORD& decimals) {
  const std::string trimmed = Trimmed(Bounded(nameHigh, name));
  if (trimmed.empty() || trimmed.size() > kFieldNameHigh || (trimmed[0] >= '0' && trimmed[0] <= '9'))
    return Refuse(vi_arxb_::_BadFieldName), nullptr;
  // Letters of the code page are raised too, but the next check accepts only A to Z, digits and
  // the underscore, so accented names are refused.
  const std::string upper = UpperCp1250(trimmed);
  if (!std::all_of(upper.begin(), upper.end(), IsFieldChar)) return Refuse(vi_arxb_::_BadFieldChar), nullptr;
  DWORD places = 0;
  switch (type) {
    case ftCharacter: length = std::clamp<DWORD>(length, 1, kCharacterMax); break;
    case ftNumeric:
      length = std::clamp<DWORD>(length, 1, kNumericMax);
      places = decimals;
      // For length 8, 7 decimals become 6. For length 2, 1 decimal becomes 0, as there is no place
      // for a point. 0 decimals pass unchanged at any length.
      if (places != 0 && places > length - std::min(length, kNumericMinDecimalsGap))
        places = length > kNumericMinDecimalsGap ? length - kNumericMinDecimalsGap : 0;
      break;
    case ftLogical: length = kLogicalLength; break;
    case ftDate: length = kDateLength; break;
    case ftMemo: length = kMemoLength; break;
    default: return Refuse(vi_arxb_::_UnknownFieldType), nullptr;
  }
  decimals = places;
  auto* field = utilkit::StorageNew<CDBFField>();
  rtbase::StrAssign(kFieldNameHigh, field->Name, DWORD(upper.size()), upper.c_str());
  field->Type = type;
  field->Length = length;
  field->Decimals = places;
  // The first field follows the deletion flag and each later one follows its predecessor: lengths
  // 20 and 8 give offsets 1 and 21.
  field->Offset = 1;
  if (auto* last = static_cast<CDBFField*>(Fields.last)) field->Offset = last->Offset + last->Length;
  Fields.Append(field);
  return field;
}

bool CDBFTable::CheckStructure() {
  if (Fields.IsEmpty()) return Refuse(vi_arxb_::_NoFields);
  // The length starts at 1 for the deletion flag, so fields of 20 and 8 make records of 29 bytes.
  DWORD count = 0, length = 1;
  bool memo = false;
  vlist::CListElem* e;
  // Walks with the list's own cursor and so moves Fields.current, which FindField takes care to
  // keep.
  for (bool more = Fields.GetFirst(e); more; more = Fields.GetNext(e)) {
    const auto* f = static_cast<CDBFField*>(e);
    ++count;
    length += f->Length;
    memo = memo || f->Type == ftMemo;
  }
  FieldCount = count;
  Put16(Header + utilkit::kDbfOffsetRecordLength, length);
  Header[0] = memo ? utilkit::kDbfVersionMemo : utilkit::kDbfVersion;
  Put16(Header + utilkit::kDbfOffsetHeaderLength, utilkit::DbfHeaderLength(count));
  return true;
}

// Outer blanks are ignored but case counts, so a field added as "name" is found as "NAME". Of
// several equal names the first in the list is taken. On failure the field is null and the message
// quotes the name.
bool CDBFTable::FindField(DWORD nameHigh, const char* name, CDBFField*& field) {
  const std::string wanted = Trimmed(Bounded(nameHigh, name));
  field = nullptr;
  // The list's current element stays as it was.
  vlist::CListElem* current = Fields.current;
  for (vlist::CListElem* e = Fields.first; e != nullptr; e = e->next) {
    auto* f = static_cast<CDBFField*>(e);
    if (Trimmed(f->Name) == wanted) {
      field = f;
      break;
    }
  }
  Fields.current = current;
  if (field != nullptr) return true;
  const std::string m = std::string(vi_arxb_::_UnknownField) + " : '" + wanted + "'";
  SetLastError(DWORD(m.size()), m.c_str());
  return false;
}

// --- Files -------------------------------------------------------------------------------------

bool CDBFTable::Open(DWORD nameHigh, const char* name) {
  if (Sorting()) return false;
  const DWORD n = DWORD(::strnlen(name, std::size_t(nameHigh) + 1));
  // Turns the length into a last index, with 0 for an empty name so that the subtraction cannot
  // wrap.
  const DWORD high = n == 0 ? 0 : n - 1;
  rtbase::HFILE h = Redirection != nullptr ? Redirection->OpenReadLocated(high, name, kShareRead)
                                           : rtbase::FileOpenRead(high, name, kShareRead);
  if (h == rtbase::INVALID_FILE) return Refuse(vi_arxb_::_CannotOpen);
  // Reached once the file is open, so a name that cannot be opened leaves the loaded table in
  // place. From here on a failure ends with an empty table.
  Reset();
  const auto fail = [&](const char* text) {
    Reset();
    rtbase::FileClose(h);
    return Refuse(text);
  };
  const DWORD size = rtbase::FileSize(h);
  if (size == 0 || size == rtbase::kFileSizeFailed) return fail(vi_arxb_::_BadFile);
  std::uint8_t header[utilkit::kDbfHeaderSize];
  if (rtbase::FileRead(h, sizeof header - 1, header, sizeof header) != sizeof header) return fail(vi_arxb_::_BadFile);
  const DWORD count = Get32(header + utilkit::kDbfOffsetRecords);
  if (count > kMaxRecords) return fail(vi_arxb_::_TooManyInFile);
  const DWORD headerLength = Get16(header + utilkit::kDbfOffsetHeaderLength);
  const DWORD recordLength = Get16(header + utilkit::kDbfOffsetRecordLength);
  // The records the header promises must fit in the file before any memory is taken. The product
  // is formed in 64 bits, since 100000000 records of 100 bytes would wrap in 32.
  if (headerLength < utilkit::DbfHeaderLength(0) || recordLength < 1 ||
      std::uint64_t(headerLength) + std::uint64_t(count) * recordLength > size)
    return fail(vi_arxb_::_BadFile);
  // The descriptors up to the terminator (a larger header of another
  // program holds more after it), at most as many as the header has room for.
  const DWORD room = (headerLength - utilkit::DbfHeaderLength(0)) / utilkit::kDbfFieldSize;
  DWORD sum = 1;
  for (DWORD i = 0; i < room; ++i) {
    std::uint8_t d[utilkit::kDbfFieldSize];
    if (rtbase::FileRead(h, sizeof d - 1, d, sizeof d) != sizeof d) return fail(vi_arxb_::_BadFile);
    if (d[0] == utilkit::kDbfHeaderEnd) break;
    utilkit::TDbfField f;
    utilkit::ReadDbfField(d, f);
    const INT type = TypeOfLetter(f.Type);
    // Every descriptor needs a known type letter; a single unknown one refuses the whole file.
    if (type == ftNone) return fail(vi_arxb_::_UnknownFieldType);
    auto* field = utilkit::StorageNew<CDBFField>();
    rtbase::StrAssign(kFieldNameHigh, field->Name, kFieldNameHigh, f.Name);
    field->Type = type;
    field->Length = f.Length;
    field->Decimals = f.Decimals;
    field->Offset = sum;
    sum += f.Length;
    Fields.Append(field);
    ++FieldCount;
  }
  // The deletion flag and the field lengths must add up to the stated record length. This keeps
  // each field's offset and length inside its record, on which reading, setting and comparing
  // values depend.
  if (FieldCount == 0 || sum != recordLength) return fail(vi_arxb_::_BadFile);
  const std::uint64_t bytes = std::uint64_t(count) * recordLength;
  // BlockUsed is still 0 after the reset, so Resize copies nothing here.
  if (bytes > kMaxTableBytes || !Resize(std::size_t(bytes))) return fail(vi_arxb_::_NoMemory);
  if (count > 0) {
    // The descriptor loop can stop before, at or after the terminator, so the file position is set
    // from the header length and not taken as it stands.
    if (rtbase::FileSeek(h, headerLength) != headerLength) return fail(vi_arxb_::_BadFile);
    std::size_t got = 0;
    while (got < bytes) {
      // Pieces of at most 1 MiB. The loop runs while bytes remain, so a piece is never empty and
      // chunk - 1 is a valid last index.
      const DWORD chunk = DWORD(std::min<std::uint64_t>(bytes - got, 1u << 20));
      if (rtbase::FileRead(h, chunk - 1, Block + got, chunk) != chunk) return fail(vi_arxb_::_BadFile);
      got += chunk;
    }
  }
  rtbase::FileClose(h);
  // The header is taken over after everything has been read; until then the table counts 0
  // records.
  std::memcpy(Header, header, sizeof Header);
  // The table keeps its own layout: the descriptors, then the terminator.
  Put16(Header + utilkit::kDbfOffsetHeaderLength, utilkit::DbfHeaderLength(FieldCount));
  BlockUsed = std::size_t(bytes);
  CurrentRecord = count > 0 ? 1 : 0;
  return true;
}

bool CDBFTable::Save(DWORD nameHigh, const char* name) {
  if (Sorting()) return false;
  char target[FIOR::kRedPathHigh + 1] = {};
  const DWORD n = DWORD(::strnlen(name, std::size_t(nameHigh) + 1));
  // Without a redirection, or when it does not resolve the name, the name is used as given.
  if (Redirection == nullptr || !Redirection->Resolve(n == 0 ? 0 : n - 1, name, FIOR::kRedPathHigh, target))
    rtbase::StrAssign(FIOR::kRedPathHigh, target, nameHigh, name);
  const std::string path = target, saving = path + kSavingSuffix;
  rtbase::HFILE h = rtbase::FileCreate(DWORD(saving.size() - 1), saving.c_str(), kShareRead);
  if (h == rtbase::INVALID_FILE) return Refuse(vi_arxb_::_CannotCreate);
  std::int32_t y = 0, m = 0, d = 0, dow = 0;
  vcore::GetDate(y, m, d, dow);
  std::uint8_t header[utilkit::kDbfHeaderSize];
  // The date goes into a copy, and the table's own header takes it over at the end, after the
  // rename has succeeded.
  std::memcpy(header, Header, sizeof header);
  utilkit::WriteDbfUpdate(DWORD(y), DWORD(m), DWORD(d), header + utilkit::kDbfOffsetUpdate);
  std::string out(reinterpret_cast<const char*>(header), sizeof header);
  // A table without fields is saved as its bare 32 header bytes, with no terminator, records or
  // end mark.
  if (!Fields.IsEmpty()) {
    for (vlist::CListElem* e = Fields.first; e != nullptr; e = e->next) {
      const auto* f = static_cast<const CDBFField*>(e);
      utilkit::TDbfField field;
      rtbase::StrAssign(utilkit::kDbfFieldNameSize - 1, field.Name, kFieldNameHigh, f->Name);
      field.Type = kTypeLetters[f->Type];
      field.Length = std::uint8_t(f->Length);
      field.Decimals = std::uint8_t(f->Decimals);
      std::uint8_t bytes[utilkit::kDbfFieldSize];
      utilkit::WriteDbfField(field, bytes);
      // The name, a zero byte, blanks up to offset 9 and a zero at 10.
      for (std::size_t i = std::strlen(field.Name) + 1; i < kNameBlankEnd; ++i) bytes[i] = kBlank;
      // A name of ten letters fills offsets 0 to 9, leaves nothing to blank and has its own
      // terminator here.
      bytes[kNameBlankEnd] = 0;
      out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    out += char(utilkit::kDbfHeaderEnd);
    out.append(reinterpret_cast<const char*>(Block), BlockUsed);
    out += char(utilkit::kDbfFileEnd);
  }
  const bool written = rtbase::FileWrite(h, DWORD(out.size()), out.data(), DWORD(out.size())) != 0;
  // Closed even if the write failed, and before the rename, since Windows does not rename a file
  // held open without delete sharing. A failed close also counts as a failed save.
  const bool closed = rtbase::FileClose(h) != 0;
  if (!written || !closed ||
      !w32::MoveFileExA(saving.c_str(), path.c_str(), w32::MOVEFILE_REPLACE_EXISTING)) {
    // Removes the unfinished file; the target has not been replaced.
    rtbase::FileDelete(DWORD(saving.size() - 1), saving.c_str());
    return Refuse(vi_arxb_::_CannotCreate);
  }
  std::memcpy(Header, header, sizeof Header);
  return true;
}

// --- Records -----------------------------------------------------------------------------------

std::uint8_t* CDBFTable::GetRecordPtr(DWORD record) {
  const DWORD count = GetRecordCount();
  const DWORD r = count == 0 ? 1 : std::clamp<DWORD>(record, 1, count);
  return Block + std::size_t(r - 1) * RecordLength();
}

bool CDBFTable::PrevRecord() {
  if (Sorting()) return false;
  if (CurrentRecord <= 1) return Refuse(vi_arxb_::_NoPrevRecord);
  --CurrentRecord;
  return true;
}

bool CDBFTable::NextRecord() {
  if (Sorting()) return false;
  if (CurrentRecord >= GetRecordCount()) return Refuse(vi_arxb_::_NoNextRecord);
  ++CurrentRecord;
  return true;
}

bool CDBFTable::GoToRecord(DWORD number) {
  if (Sorting()) return false;
  if (number < 1 || number > GetRecordCount()) return Refuse(vi_arxb_::_BadRecordNumber);
  CurrentRecord = number;
  return true;
}

// Precondition: at is 1 to the count plus 1, the latter meaning the end. The current record is
// left to the caller.
bool CDBFTable::AddBlankRecord(DWORD at) {
  const DWORD count = GetRecordCount();
  if (count >= kMaxRecords) return Refuse(vi_arxb_::_TooManyToAdd);
  const std::size_t length = RecordLength();
  if (length == 0 || !Resize(BlockUsed + length)) return Refuse(vi_arxb_::_NoMemoryToAdd);
  // Computed as an offset because Resize may have moved the block. With three 29-byte records and
  // at = 2, the 58 bytes from 29 on move to 58, and bytes 29 to 57 become the new record.
  const std::size_t offset = std::size_t(at - 1) * length;
  std::memmove(Block + offset + length, Block + offset, BlockUsed - offset);
  // The blank in the first byte is also the deletion flag of a record that is not deleted.
  std::memset(Block + offset, kBlank, length);
  BlockUsed += length;
  Put32(Header + utilkit::kDbfOffsetRecords, count + 1);
  return true;
}

bool CDBFTable::AppendRecord() {
  if (Sorting()) return false;
  if (!AddBlankRecord(GetRecordCount() + 1)) return false;
  CurrentRecord = GetRecordCount();
  return true;
}

bool CDBFTable::InsertRecord() {
  if (Sorting()) return false;
  if (GetRecordCount() == 0 || CurrentRecord == 0) return AppendRecord();
  // The new record takes the current number, so CurrentRecord now means the blank one and the
  // former record has the next number.
  return AddBlankRecord(CurrentRecord);
}

// Takes the record out of the block and closes the gap; the dBase deletion flag is not used.
bool CDBFTable::DeleteRecord() {
  if (Sorting()) return false;
  const DWORD count = GetRecordCount();
  if (count == 0 || CurrentRecord == 0) return Refuse(vi_arxb_::_NoRecord);
  const std::size_t length = RecordLength();
  const std::size_t offset = std::size_t(CurrentRecord - 1) * length;
  std::memmove(Block + offset, Block + offset + length, BlockUsed - offset - length);
  const std::size_t kept = BlockUsed - length;
  if (!Resize(kept)) return Refuse(vi_arxb_::_NoMemoryToDelete);
  BlockUsed = kept;
  Put32(Header + utilkit::kDbfOffsetRecords, count - 1);
  // After the last of 3 records is deleted, record 2 becomes current; after the sole record, 0.
  // Otherwise the number stays and means the record that followed.
  if (CurrentRecord > count - 1) CurrentRecord = count - 1;
  return true;
}

bool CDBFTable::DeleteAllRecords() {
  if (Sorting()) return false;
  delete[] Block;
  // With no block Resize starts afresh with one unit and has nothing to copy. The fields and the
  // record length stay, so records can be added again.
  Block = nullptr;
  BlockUnits = 0;
  BlockCapacity = 0;
  BlockUsed = 0;
  if (!Resize(0)) return Refuse(vi_arxb_::_NoMemoryToDelete);
  Put32(Header + utilkit::kDbfOffsetRecords, 0);
  CurrentRecord = 0;
  return true;
}

bool CDBFTable::SetFieldValue(DWORD record, DWORD fieldHigh, const char* field, DWORD valueHigh, const char* value) {
  if (Sorting()) return false;
  if (GetRecordCount() == 0) return Refuse(vi_arxb_::_NoRecord);
  CDBFField* f = nullptr;
  return FindField(fieldHigh, field, f) && SetFieldValueOf(record, f, valueHigh, value);
}

bool CDBFTable::SetFieldValueOf(DWORD record, const CDBFField* field, DWORD valueHigh, const char* value) {
  if (Sorting()) return false;
  if (GetRecordCount() == 0) return Refuse(vi_arxb_::_NoRecord);
  char buffer[kValueHigh + 1] = {};
  std::string v = Bounded(std::min(valueHigh, kValueHigh), value);
  // Numbers are trimmed and set to the right: "3.5" in a field of length 6 is stored as three
  // blanks and "3.5". Character values are filled with blanks on the right.
  if (field->Type == ftNumeric) {
    v = Trimmed(v);
    if (v.size() < field->Length) v.insert(0, field->Length - v.size(), kBlank);
  } else if (field->Type == ftCharacter && v.size() < field->Length) {
    v.append(field->Length - v.size(), kBlank);
  }
  std::memcpy(buffer, v.data(), std::min<std::size_t>(v.size(), kValueHigh));
  // Exactly the field's length is written, so a longer value loses its tail and the neighbouring
  // field is untouched. The record number is clamped by GetRecordPtr, so callers who need an exact
  // record must check it.
  std::memcpy(GetRecordPtr(record) + field->Offset, buffer, field->Length);
  return true;
}

bool CDBFTable::GetFieldValue(DWORD record, DWORD fieldHigh, const char* field, DWORD outHigh, char* out) {
  if (Sorting()) {
    // The output is emptied in this case alone. The other refusals leave it as it was, so the
    // result must be tested before it is used.
    rtbase::StrAssign(outHigh, out, 0, "");
    return false;
  }
  if (GetRecordCount() == 0) return Refuse(vi_arxb_::_NoRecord);
  CDBFField* f = nullptr;
  return FindField(fieldHigh, field, f) && GetFieldValueOf(record, f, outHigh, out);
}

bool CDBFTable::GetFieldValueOf(DWORD record, const CDBFField* field, DWORD outHigh, char* out) {
  if (Sorting()) {
    rtbase::StrAssign(outHigh, out, 0, "");
    return false;
  }
  if (GetRecordCount() == 0) return Refuse(vi_arxb_::_NoRecord);
  // A descriptor's length byte allows at most 255, so the zeroed 256-byte buffer still ends the
  // text. The padding blanks are returned with the value.
  char buffer[kValueHigh + 1] = {};
  std::memcpy(buffer, GetRecordPtr(record) + field->Offset, field->Length);
  rtbase::StrAssign(outHigh, out, kValueHigh, buffer);
  return true;
}

// --- Finding and sorting -----------------------------------------------------------------------

bool CDBFTable::Find(DWORD fieldHigh, const char* field, DWORD textHigh, const char* text, bool ignoreCase,
                     bool substring) {
  if (Sorting()) return false;
  const std::string f = Bounded(std::min(fieldHigh, kFieldNameHigh), field);
  rtbase::StrAssign(kFieldNameHigh, FindFieldName, DWORD(f.size()), f.c_str());
  std::string t = Bounded(std::min(textHigh, kFindTextHigh), text);
  // The stored text is raised once here, and FindNext raises each value it compares with it.
  if (ignoreCase) t = UpperCp1250(t);
  rtbase::StrAssign(kFindTextHigh, FindText, DWORD(t.size()), t.c_str());
  FindIgnoreCase = ignoreCase;
  FindSubstring = substring;
  // A new search starts at the first record, whatever the current one is.
  FindStart = 1;
  return FindNext();
}

// Continues from FindStart, not from the current record. With matches in 2 and 5, Find stops at 2,
// the next call at 5, and a further one is refused with record 5 still current.
bool CDBFTable::FindNext() {
  if (Sorting()) return false;
  if (FindFieldName[0] == 0) return Refuse(vi_arxb_::_NotFound);
  CDBFField* field = nullptr;
  if (!FindField(kFieldNameHigh, FindFieldName, field)) return false;
  const std::string wanted = FindText;
  for (DWORD r = std::max<DWORD>(FindStart, 1); r <= GetRecordCount(); ++r) {
    std::string v = Trimmed(std::string(reinterpret_cast<const char*>(GetRecordPtr(r) + field->Offset), field->Length));
    if (FindIgnoreCase) v = UpperCp1250(v);
    // Values are compared without outer blanks. An empty text therefore finds blank fields in an
    // exact search, and every record in a substring search.
    if (FindSubstring ? v.find(wanted) != std::string::npos : v == wanted) {
      CurrentRecord = r;
      FindStart = r + 1;
      return true;
    }
  }
  return Refuse(vi_arxb_::_NotFound);
}

bool CDBFTable::StartSort(DWORD keysHigh, const char* keys, DWORD directionsHigh, const char* directions, DWORD first,
                          DWORD last, view::CEventHandler* receiver, DWORD command) {
  if (Sorter != nullptr || Sorting()) return Refuse(vi_arxb_::_Sorting);
  auto* sorter = new CDBFSorter(this);
  // The keys are checked before the sorting state is set, so a refused key list leaves the table
  // usable.
  if (!sorter->SetKeys(keysHigh, keys, directionsHigh, directions)) {
    delete sorter;
    return false;
  }
  Sorter = sorter;
  State |= stSorting;
  SortReceiver = receiver;
  SortCommand = command;
  const DWORD count = GetRecordCount();
  // The range is cut to the table: with 10 records, 0 to 99 becomes 1 to 10. If the end lies
  // before the start, as in 8 to 3, the start alone is sorted (8 to 8), which changes nothing.
  const DWORD from = std::max<DWORD>(first, 1), to = std::min(last, count);
  Sorter->StartSort(std::int32_t(from), std::int32_t(std::max(from, to)),
                    Sorter->KeyCount() == 1 ? vsort::svQuickSort : vsort::svHeapSort, kSortSteps, kSortSteps, this);
  return true;
}

// A refusal also sets the sorting message, which the caller can show.
bool CDBFTable::CanClose() { return !Sorting(); }

}  // namespace vi_arxb
