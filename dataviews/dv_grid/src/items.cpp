// The cell record's type codes and predicates, value and format copies,
// the date wrappers, and the abstract data source's base behaviours.
#include "dv_grid/items.h"

#include <cstring>

#include "views/vdate.h"

namespace gr_dta {

bool IsNumeric(std::uint32_t type) {
  switch (type & 0xFF) {
    case 2: case 5: case 6: case 8: case 11: return true;
    default: return false;
  }
}
bool IsString(std::uint32_t type) { return (type & 0xFF) == 3 || (type & 0xFF) == 10; }
bool IsLogical(std::uint32_t type) { return (type & 0xFF) == 4 || (type & 0xFF) == 9; }
bool IsExpression(std::uint32_t type) { return (type & 0xFF) >= 8 && (type & 0xFF) <= 13; }

namespace {

enum class TValueKind { None, Real, Text, Byte, Code };

TValueKind KindOf(std::uint8_t type) {
  switch (type) {
    case 2: case 5: case 6: case 8: case 11: return TValueKind::Real;
    case 3: case 10: case 13: return TValueKind::Text;
    case 4: case 9: case 12: return TValueKind::Byte;
    case 15: return TValueKind::Code;
    default: return TValueKind::None;
  }
}

}  // namespace

double ItemReal(const TItem& item) {
  double v;
  std::memcpy(&v, item.value, sizeof v);
  return v;
}
void SetItemReal(TItem& item, double v) { std::memcpy(item.value, &v, sizeof v); }

void SetItemText(TItem& item, const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  if (n > kTextHigh) n = kTextHigh;
  item.value[0] = static_cast<std::uint8_t>(n);
  if (n) std::memcpy(item.value + 1, text, n);
  if (n < kTextHigh) item.value[1 + n] = 0;
  item.textEnd = 0;
}
const char* ItemText(const TItem& item) { return reinterpret_cast<const char*>(item.value + 1); }

std::uint32_t ItemCode(const TItem& item) {
  std::uint32_t v;
  std::memcpy(&v, item.value, sizeof v);
  return v;
}
void SetItemCode(TItem& item, std::uint32_t code) { std::memcpy(item.value, &code, sizeof code); }

void ClearItem(TItem& item) {
  std::memset(static_cast<void*>(&item), 0, sizeof item);
  item.row = item.col = -1;
}

void CopyValue(TItem source, TItem* destination) {
  if (source.type <= ctFormat) {
    if (destination->type > ctFormat) destination->type = destination->privateParts ? ctFormat : ctEmpty;
    return;
  }
  destination->type = source.type;
  switch (KindOf(source.type)) {
    case TValueKind::Real: std::memcpy(destination->value, source.value, 8); break;
    case TValueKind::Text:
      destination->value[0] = source.value[0];
      std::memcpy(destination->value + 1, source.value + 1, source.value[0]);
      if (source.value[0] < kTextHigh) destination->value[1 + source.value[0]] = 0;
      destination->textEnd = 0;
      break;
    case TValueKind::Byte: destination->value[0] = source.value[0]; break;
    case TValueKind::Code: std::memcpy(destination->value, source.value, 4); break;
    default: break;
  }
}

void CopyFormat(TItem source, TItem* destination) {
  if (source.type == ctEmpty) return;
  if (destination->type == ctEmpty) destination->type = ctFormat;
  std::memcpy(reinterpret_cast<std::uint8_t*>(destination) + kFormatBlockOffset,
              reinterpret_cast<const std::uint8_t*>(&source) + kFormatBlockOffset, kFormatBlockSize);
  destination->style = source.style;
  destination->attrib = source.attrib;
  destination->privateParts = source.privateParts;
}

void ClearItemBorder(TItemBorder* border) { std::memset(static_cast<void*>(border), 0, sizeof *border); }

void WriteBorder(vstream::CStream& s, const TBorder& border) {
  for (const TItemBorder& side : border.side) {
    s.WrCard8(side.flags);
    s.WrInt8(side.width);
    s.WrCard32(side.color);
    s.WrCard32(side.style);
    s.WrCard32(side.third);
  }
}

void ReadBorder(vstream::CStream& s, TBorder& border) {
  for (TItemBorder& side : border.side) {
    side.flags = s.RdCard8();
    side.width = s.RdInt8();
    side.color = s.RdCard32();
    side.style = s.RdCard32();
    side.third = s.RdCard32();
  }
}

bool ValueDiffers(const TItem& a, const TItem& b) {
  if (a.type != b.type) return true;
  switch (KindOf(a.type)) {
    case TValueKind::Real: return ItemReal(a) != ItemReal(b);
    case TValueKind::Byte: return a.value[0] != b.value[0];
    case TValueKind::Text: return a.value[0] != b.value[0] || std::memcmp(a.value + 1, b.value + 1, a.value[0]) != 0;
    case TValueKind::Code: return ItemCode(a) != ItemCode(b);
    default: return true;
  }
}

std::int32_t DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year) {
  return vdate::DMYtoDate(day, month, year);
}
void TimeToHMS(std::int32_t time, std::int32_t& hours, std::int32_t& minutes, std::int32_t& seconds) {
  vdate::TimeToHMS(time, hours, minutes, seconds);
}
std::int32_t HMStoTime(std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  return vdate::HMStoTime(hours, minutes, seconds);
}

// --- CAbstractData -------------------------------------------------------------------------------

CAbstractData::CAbstractData() {
  ClearItem(readItem);
  ClearItem(item);
}

CAbstractData::~CAbstractData() {
  // The owner calls Done; what it left is given back here.
  CAbstractData::Done();
}

void CAbstractData::Init(std::int32_t r, std::int32_t c) {
  rows = r;
  cols = c;
  CAbstractData::Done();
  fontList = new CFontList;
  fontList->Init();
  numberList = new CNumberList;
  numberList->Init();
}

void CAbstractData::Done() {
  if (fontList) {
    fontList->Done();
    delete fontList;
    fontList = nullptr;
  }
  if (numberList) {
    numberList->Done();
    delete numberList;
    numberList = nullptr;
  }
}

bool CAbstractData::DataChanged() { return ValueDiffers(readItem, item); }

void CAbstractData::Clear() { rows = cols = 0; }

}  // namespace gr_dta
