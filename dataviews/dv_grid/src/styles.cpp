// Cell styles: the default style, the style list with its hot keys and
// font counts, the chunk "t002", the settings text form, and the stored
// paper record.
#include "dv_grid/styles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "text_util.h"
#include "utilkit/storage_new.h"

namespace sw_dlg {

// Keeps cell styles in a tree ordered by handle, with handle 0 as the standard style that failed
// lookups in SetStyleIndex and SetStyleName fall back to. The member current is a working copy of
// a style; edits to it reach the tree through PutStyle. Adding, changing or deleting a style and
// reading one from text adjust the use counts in the font list, if one is set. The whole list can
// be stored as a binary chunk of fixed-size records or as comma-separated text under ini or
// registry keys, with font handles optionally remapped on writing. Init sets the font list before
// it creates the standard style, so it belongs before other edits.
std::uint32_t PaperSize() { return kPaperStoredSize; }

// Field order and widths must mirror RdPaper: 4 + 4 + 4 + 8 + 1 + 1 = 22 bytes. Only the low byte
// of each styleWord2 entry is stored.
void WrPaper(vstream::CStream& s, const gr_dta::TPaper& p) {
  s.WrCard32(p.styleWord1);
  s.WrCard32(p.paperColor);
  s.WrCard32(p.patternColor);
  s.WrBin(8, p.pattern, 8);
  s.WrCard8(static_cast<std::uint8_t>(p.styleWord2[0]));
  s.WrCard8(static_cast<std::uint8_t>(p.styleWord2[1]));
}

void RdPaper(vstream::CStream& s, gr_dta::TPaper* p) {
  p->styleWord1 = s.RdCard32();
  p->paperColor = s.RdCard32();
  p->patternColor = s.RdCard32();
  s.RdBin(8, p->pattern, 8);
  for (int i = 0; i < 2; ++i) {
    // The stored byte replaces only the low half, so the high byte already in memory survives:
    // 0x0102 with a stored 05 becomes 0x0105.
    const std::uint16_t w = p->styleWord2[i];
    p->styleWord2[i] = static_cast<std::uint16_t>((w & 0xFF00) | s.RdCard8());
  }
}

}  // namespace sw_dlg

namespace sw_dta {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
// Four bytes each for the id, the end position and the count, which leaves 40 bytes for the hot
// keys.
constexpr std::uint32_t kStyleChunkHead = 52;
// One style without its paper: handle 4, name 33, mask 4, parameters 64, text colour 4, number
// format 2. SaveDoc must write exactly these, or the end position from DocSize is off.
constexpr std::uint32_t kStyleRecord = 111;
constexpr std::uint32_t kNameField = 33;
constexpr std::uint32_t kParameterBytes = 64;  // style bytes 37 to 100
// Comma-separated fields in the text form: 5 leading ones, 4 border sides of 5, then 8 for paper,
// text colour and number format.
constexpr std::uint32_t kFields = 33;
constexpr std::uint32_t kValueNameHigh = 31;
constexpr std::uint32_t kValueTextHigh = 1023;
constexpr char kStylePrefix[] = "style_";

TStyle MakeDefault() {
  TStyle s{};
  std::strcpy(s.name, "Standard");
  // A placeholder handle; Init overwrites it in its copy with the default font's handle, or 0 if
  // there is none.
  s.font = 0xFFFF;
  s.paper.paperColor = kWhite;
  s.paper.patternColor = kWhite;
  s.numberFormat = 1;
  return s;
}

// Builds the form in which names are compared: cut to kStyleNameHigh characters and upper-cased,
// so names differing only in case count as the same.
std::string Key(std::uint32_t high, const char* name) {
  char buf[kStyleNameHigh + 1] = {};
  dv_grid_text::Put(dv_grid_text::Bounded(high, name, kStyleNameHigh), kStyleNameHigh, buf);
  rtbase::StrUpper(kStyleNameHigh, buf);
  return buf;
}

std::uint16_t Remapped(std::uint16_t font, const gr_dta::TRemap remap, gr_dta::CFontList* fonts) {
  // The bound check comes before the table access, so a handle past the last font, such as the
  // 0xFFFF placeholder in a smaller list, is written unchanged.
  if (!remap || !fonts || font > fonts->GetLastHandle()) return font;
  return static_cast<std::uint16_t>(remap[font] & 0xFFFF);
}

// The 64 parameter bytes (37 to 100) little-endian, field by field.
void WrParameters(vstream::CStream& s, const TStyle& st, std::uint16_t font) {
  s.WrCard16(font);
  s.WrCard16(st.formatWord);
  s.WrCard32(st.justify);
  // The three fields above take 8 bytes, so the borders must fill the other 56 of the 64 parameter
  // bytes.
  gr_dta::WriteBorder(s, st.borders);
}

void RdParameters(vstream::CStream& s, TStyle& st) {
  st.font = s.RdCard16();
  st.formatWord = s.RdCard16();
  st.justify = s.RdCard32();
  gr_dta::ReadBorder(s, st.borders);
}

}  // namespace

const TStyle CDefaultStyle = MakeDefault();

qk::INT CStyleTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const std::uint32_t h = static_cast<CStyleTreeElem*>(other)->handle;
  // Compares instead of subtracting, because unsigned 0 - 1 would wrap to a large positive value.
  // First and Next give ascending handles thanks to this order.
  return handle > h ? 1 : handle < h ? -1 : 0;
}

// Takes over only the handle and the style; the tree element base is left alone, so a copy can be
// inserted into another tree.
void CStyleTreeElem::Copy(const CStyleTreeElem& o) {
  handle = o.handle;
  style = o.style;
}

CStyleList::CStyleList() = default;
CStyleList::~CStyleList() { Done(); }

CStyleTreeElem* CStyleList::First() {
  vtree::CAVLTreeElem* e = nullptr;
  return tree_.GetFirst(e) ? static_cast<CStyleTreeElem*>(e) : nullptr;
}

CStyleTreeElem* CStyleList::Next(CStyleTreeElem* e) {
  vtree::CAVLTreeElem* n = nullptr;
  return tree_.GetNext(e, n) ? static_cast<CStyleTreeElem*>(n) : nullptr;
}

void CStyleList::Init(gr_dta::CFontList* fonts) {
  fontList = fonts;
  currentElem = standardElem = nullptr;
  current = CDefaultStyle;
  current.font = fonts && fonts->Default() ? static_cast<std::uint16_t>(fonts->Default()->handle) : 0;
  // Hot key 0 starts on the standard style; the others start unassigned.
  hotKeys[0] = 0;
  for (std::uint32_t k = 1; k < kHotKeys; ++k) hotKeys[k] = kNoStyle;
  InitStyle();
}

void CStyleList::InitStyle() {
  // In an empty tree the first free handle is 0, which makes this the standard style. If the name
  // already exists, nothing is added.
  AppendStyle(current);
  standardElem = FindIndex(0);
  currentElem = standardElem;
  currentHandle = 0;
}

// Takes the style by value, so the name can be terminated here without touching the caller's data,
// and InitStyle can pass current itself. A name already in the list, in whatever case, is refused
// with false; otherwise the new style becomes the current one.
bool CStyleList::AppendStyle(TStyle style) {
  style.name[kStyleNameHigh] = 0;
  if (FindName(kStyleNameHigh, style.name)) return false;
  auto* e = utilkit::StorageNew<CStyleTreeElem>();
  e->handle = FindFreeHandle();
  e->style = style;
  tree_.Insert(e);
  currentElem = e;
  currentHandle = e->handle;
  current = style;
  if (fontList) fontList->IncStyle(style.font);
  return true;
}

void CStyleList::ChangeStyle(TStyle style) {
  style.name[kStyleNameHigh] = 0;
  // The name is the lookup key, so this replaces a style's contents under its existing handle but
  // cannot rename it beyond letter case. An unknown name changes nothing.
  CStyleTreeElem* e = FindName(kStyleNameHigh, style.name);
  if (!e) return;
  currentElem = e;
  // The counts move only when the font differs, and before the assignment below overwrites the old
  // font.
  if (fontList && e->style.font != style.font) {
    fontList->DecStyle(e->style.font);
    fontList->IncStyle(style.font);
  }
  e->style = style;
}

void CStyleList::PutStyle() {
  if (currentElem && std::memcmp(&currentElem->style, &current, sizeof current) != 0) currentElem->style = current;
}

void CStyleList::DeleteStyleIndex(std::uint32_t handle) {
  // The standard style cannot be deleted, as it is the fallback for the others.
  if (handle == 0) return;
  if (CStyleTreeElem* e = FindIndex(handle)) {
    // The font is released first because the element is gone after Delete.
    if (fontList) fontList->DecStyle(e->style.font);
    tree_.Delete(e);
  }
  standardElem = currentElem = FindIndex(0);
}

void CStyleList::DeleteStyleName(std::uint32_t high, const char* name) {
  if (CStyleTreeElem* e = FindName(high, name); e && e->handle != 0) DeleteStyleIndex(e->handle);
}

// Loads the style into current; an unknown handle selects the standard style. If that is missing
// too, current gets the built-in default with no element behind it, so PutStyle then does nothing.
void CStyleList::SetStyleIndex(std::uint32_t handle) {
  CStyleTreeElem* e = FindIndex(handle);
  if (!e) e = standardElem;
  if (e) {
    current = e->style;
    currentElem = e;
    currentHandle = e->handle;
    return;
  }
  current = CDefaultStyle;
  currentHandle = 0;
  currentElem = nullptr;
}

void CStyleList::SetStyleName(std::uint32_t high, const char* name) {
  CStyleTreeElem* e = FindName(high, name);
  SetStyleIndex(e ? e->handle : kNoStyle);
}

CStyleTreeElem* CStyleList::FindIndex(std::uint32_t handle) {
  CStyleTreeElem key;
  key.handle = handle;
  vtree::CAVLTreeElem* found = nullptr;
  return tree_.Find(&key, found) ? static_cast<CStyleTreeElem*>(found) : nullptr;
}

CStyleTreeElem* CStyleList::FindName(std::uint32_t high, const char* name) {
  // The wanted key is built once, while each stored name is converted during the linear search.
  // The tree is ordered by handle and cannot help with names.
  const std::string want = Key(high, name);
  for (CStyleTreeElem* e = First(); e; e = Next(e))
    if (Key(kStyleNameHigh, e->style.name) == want) return e;
  return nullptr;
}

// Finds the lowest unused handle by walking in ascending order. With 0, 1 and 3 taken, h rises to
// 2 and the walk stops at 3, so 2 is returned; an empty tree gives 0.
std::uint32_t CStyleList::FindFreeHandle() {
  std::uint32_t h = 0;
  for (CStyleTreeElem* e = First(); e && e->handle <= h; e = Next(e))
    if (e->handle == h) ++h;
  return h;
}

void CStyleList::CopyData(CStyleList& other) {
  // Without this check, disposing the tree would destroy the source before it is copied.
  if (&other == this) return;
  tree_.DisposeTree();
  currentHandle = other.currentHandle;
  std::memcpy(hotKeys, other.hotKeys, sizeof hotKeys);
  for (CStyleTreeElem* s = other.First(); s; s = other.Next(s)) {
    auto* e = utilkit::StorageNew<CStyleTreeElem>();
    e->Copy(*s);
    tree_.Insert(e);
  }
  currentElem = standardElem = FindIndex(0);
}

void CStyleList::CopyToCombo(vcont::CComboBox* combo) {
  if (!combo) return;
  combo->DeleteList();
  for (CStyleTreeElem* e = First(); e; e = Next(e)) {
    char name[kStyleNameHigh + 1];
    dv_grid_text::Put(dv_grid_text::Bounded(kStyleNameHigh, e->style.name), kStyleNameHigh, name);
    combo->AddString(name);
  }
  combo->ListUpdated();
  combo->SetSelIndex(1);
}

void CStyleList::Done() {
  tree_.DisposeTree();
  // These point into the disposed tree, so they must not outlive it.
  currentElem = standardElem = nullptr;
  currentHandle = 0;
}

// --- Chunk "t002" --------------------------------------------------------------------------------

std::uint32_t CStyleList::DocSize() const {
  // Works from the count alone because narrow names and all other fields have fixed widths.
  return kStyleChunkHead + (kStyleRecord + sw_dlg::PaperSize()) * tree_.count;
}

bool CStyleList::SaveDoc(vstream::CStream& s, const gr_dta::TRemap remap) {
  s.WrBin(4, gr_const::cStyleListId.data(), 4);
  // Stores the chunk's absolute end. The id is already written, hence the minus 4: a chunk
  // starting at 100 with no styles ends at 100 + 52 = 152.
  s.WrCard32(s.GetPos() - 4 + DocSize());
  for (std::uint32_t k : hotKeys) s.WrCard32(k);
  s.WrCard32(tree_.count);
  if (s.IOresult() != 0) return false;
  for (CStyleTreeElem* e = First(); e; e = Next(e)) {
    s.WrCard32(e->handle);
    s.WrBin(kNameField, e->style.name, kNameField);
    s.WrCard32(e->style.mask);
    WrParameters(s, e->style, Remapped(e->style.font, remap, fontList));
    sw_dlg::WrPaper(s, e->style.paper);
    s.WrCard32(e->style.textColor);
    s.WrCard16(e->style.numberFormat);
    if (s.IOresult() != 0) return false;
  }
  return true;
}

// Expects the stream just after the chunk id. Everything is read into local storage first, so a
// false return leaves the list as it was.
bool CStyleList::OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version) {
  const bool wide = gr_const::WideTexts(version);
  const std::uint32_t nameBytes = wide ? 2 * kNameField : kNameField;
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  std::uint32_t keys[kHotKeys];
  for (std::uint32_t& k : keys) k = s.RdCard32();
  const std::uint32_t count = s.RdCard32();
  // 48 is the chunk head of 52 without the id that was read earlier.
  if (s.IOresult() != 0 || end < start + 48 || end > s.Size()) return false;
  // The count is bounded by the chunk's end.
  const std::uint32_t record = 4 + nameBytes + 4 + kParameterBytes + sw_dlg::PaperSize() + 6;
  // Dividing the remaining bytes avoids the overflow that count * record could have, and rejects a
  // huge count before the vector is allocated.
  if (count > s.BytesBefore(end) / record) return false;
  std::vector<CStyleTreeElem> read(count);
  for (CStyleTreeElem& e : read) {
    e.handle = s.RdCard32();
    // The fixed name field, up to its terminator.
    char name[kStyleNameHigh + 1];
    s.RdBinToStr(kStyleNameHigh, name, kNameField, wide);
    // Clearing the whole field keeps the bytes after the terminator at zero, which matters because
    // PutStyle compares entire styles with memcmp.
    std::memset(e.style.name, 0, sizeof e.style.name);
    std::memcpy(e.style.name, name, strnlen(name, kStyleNameHigh));
    e.style.mask = s.RdCard32();
    RdParameters(s, e.style);
    sw_dlg::RdPaper(s, &e.style.paper);
    e.style.textColor = s.RdCard32();
    e.style.numberFormat = s.RdCard16();
    if (s.IOresult() != 0 || s.GetPos() > end) return false;
  }
  tree_.DisposeTree();
  std::memcpy(hotKeys, keys, sizeof hotKeys);
  for (const CStyleTreeElem& r : read) {
    // A handle given twice: the later style replaces the earlier.
    if (CStyleTreeElem* old = FindIndex(r.handle)) tree_.Delete(old);
    auto* e = utilkit::StorageNew<CStyleTreeElem>();
    e->Copy(r);
    tree_.Insert(e);
  }
  currentElem = standardElem = FindIndex(0);
  if (standardElem) {
    current = standardElem->style;
    currentHandle = 0;
  }
  // Continues at the stated end, skipping bytes of the chunk that follow the last record.
  s.Seek(end);
  return true;
}

// --- Text form -----------------------------------------------------------------------------------

void CStyleList::StyleToText(const TStyle& st, char (&text)[1024]) {
  std::string out = dv_grid_text::Bounded(kStyleNameHigh, st.name);
  auto hex = [&out](std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, ",%X", v);
    out += b;
  };
  auto dec = [&out](long long v) {
    out += ',';
    out += std::to_string(v);
  };
  hex(st.mask);
  dec(st.font);
  dec(st.formatWord);
  hex(st.justify);
  for (const gr_dta::TItemBorder& b : st.borders.side) {
    hex(b.flags);
    dec(b.width);
    hex(b.color);
    hex(b.style);
    dec(b.third);
  }
  hex(st.paper.paperColor);
  hex(st.paper.patternColor);
  std::uint32_t bits[2];
  // The 8 pattern bytes travel as two 32-bit values in the machine's byte order; reading reverses
  // this with the same memcpy.
  std::memcpy(bits, st.paper.pattern, sizeof bits);
  hex(bits[0]);
  hex(bits[1]);
  dec(st.paper.styleWord2[0]);
  dec(st.paper.styleWord2[1]);
  hex(st.textColor);
  dec(st.numberFormat);
  dv_grid_text::Put(out, sizeof text - 1, text);
}

TStyle CStyleList::StyleFromText(const char* text) {
  std::vector<std::string> f;
  std::string cur;
  for (const char* c = text; *c; ++c) {
    if (*c == ',') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += *c;
    }
  }
  f.push_back(cur);
  // Short text is padded with empty fields, which take their fallback values, and surplus fields
  // are dropped. This makes the fixed indices below valid.
  f.resize(kFields);
  auto num = [&f](std::size_t i, std::uint32_t base, std::uint32_t fallback = 0) -> std::uint32_t {
    // Must precede the size() - 1 below, which would wrap for an empty field.
    if (f[i].empty()) return fallback;
    bool ok = false;
    const std::string& s = f[i];
    // The converters take the index of the last character, not the length. A leading minus goes
    // through the signed one, so a width of "-1" becomes 0xFFFFFFFF and narrows back to -1.
    const std::uint32_t v = s[0] == '-' ? static_cast<std::uint32_t>(rtbase::StrToInt(
                                              static_cast<qk::DWORD>(s.size() - 1), s.c_str(), base, ok))
                                        : rtbase::StrToCard(static_cast<qk::DWORD>(s.size() - 1), s.c_str(), base, ok);
    return ok ? v : fallback;
  };
  TStyle st{};
  dv_grid_text::Put(f[0], kStyleNameHigh, st.name);
  st.mask = num(1, 16);
  st.font = static_cast<std::uint16_t>(num(2, 10));
  st.formatWord = static_cast<std::uint16_t>(num(3, 10));
  st.justify = num(4, 16);
  for (std::size_t side = 0; side < 4; ++side) {
    gr_dta::TItemBorder& b = st.borders.side[side];
    // Each side takes five fields after the first five: side 0 starts at 5 and side 3 at 20,
    // ending at 24, just before the paper colour at 25.
    const std::size_t at = 5 + side * 5;
    b.flags = static_cast<std::uint8_t>(num(at, 16));
    b.width = static_cast<std::int8_t>(num(at + 1, 10));
    b.color = num(at + 2, 16);
    b.style = num(at + 3, 16);
    b.third = num(at + 4, 10);
  }
  st.paper.paperColor = num(25, 16, kWhite);
  st.paper.patternColor = num(26, 16, kWhite);
  const std::uint32_t bits[2] = {num(27, 16), num(28, 16)};
  std::memcpy(st.paper.pattern, bits, sizeof bits);
  st.paper.styleWord2[0] = static_cast<std::uint16_t>(num(29, 10));
  st.paper.styleWord2[1] = static_cast<std::uint16_t>(num(30, 10));
  st.textColor = num(31, 16);
  st.numberFormat = static_cast<std::uint16_t>(num(32, 10));
  return st;
}

namespace {

template <class TScanner>
void WriteStyles(CStyleTreeElem* first, CStyleTreeElem* (*next)(CStyleList&, CStyleTreeElem*), CStyleList& list,
                 TScanner& scanner, const gr_dta::TRemap remap, gr_dta::CFontList* fonts) {
  for (CStyleTreeElem* e = first; e; e = next(list, e)) {
    TStyle st = e->style;
    // Remaps the font in the copy only; the style in the list keeps its handle.
    st.font = Remapped(st.font, remap, fonts);
    char value[1024];
    CStyleList::StyleToText(st, value);
    const std::string name = kStylePrefix + std::to_string(e->handle);
    scanner.SetKeyStr(static_cast<std::uint32_t>(name.size()), name.c_str(),
                      static_cast<std::uint32_t>(sizeof value - 1), value);
  }
}

}  // namespace

bool CStyleList::SaveIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section,
                                const gr_dta::TRemap remap) {
  // Removing the old section first keeps keys of styles that have since been deleted from being
  // read back.
  scanner.DeleteSection(high, section);
  scanner.CreateSection(high, section);
  auto next = [](CStyleList& l, CStyleTreeElem* e) { return l.Next(e); };
  WriteStyles(First(), +next, *this, scanner, remap, fontList);
  return true;
}

bool CStyleList::SaveRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key,
                                const gr_dta::TRemap remap) {
  scanner.SetRootSection();
  scanner.DeleteSection(high, key);
  scanner.CreateSection(high, key);
  auto next = [](CStyleList& l, CStyleTreeElem* e) { return l.Next(e); };
  WriteStyles(First(), +next, *this, scanner, remap, fontList);
  return true;
}

void CStyleList::AddTextStyle(const char* name, const char* value) {
  const std::string n = name;
  const std::size_t bar = n.find('_');
  std::uint32_t handle = 0;
  // The handle is the text between the first underscore and the next one or the end: "style_12"
  // and "style_12_x" both give 12. Names without an underscore or a decimal number there are
  // ignored.
  if (bar == std::string::npos || !dv_grid_text::UnsignedDecimal(n.substr(bar + 1, n.find('_', bar + 1) - bar - 1), handle))
    return;
  const TStyle st = StyleFromText(value);
  // The new font is counted before the old one is released, so a font used by both does not drop
  // to zero in between.
  if (fontList) fontList->IncStyle(st.font);
  if (CStyleTreeElem* old = FindIndex(handle)) {
    if (fontList) fontList->DecStyle(old->style.font);
    // Replaced in place, so a handle already in the list, including 0, keeps its element.
    old->style = st;
    return;
  }
  auto* e = utilkit::StorageNew<CStyleTreeElem>();
  e->handle = handle;
  e->style = st;
  tree_.Insert(e);
}

void CStyleList::FinishText() {
  standardElem = currentElem = FindIndex(0);
  if (standardElem) {
    current = standardElem->style;
    currentHandle = 0;
  } else {
    // The text held no handle 0 and the list had none, so current is added as the standard style.
    InitStyle();
  }
}

bool CStyleList::OpenIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section) {
  // A missing section counts as success and leaves the list alone. When it exists, its styles are
  // merged by handle into those already present.
  if (!scanner.SetSection(high, section)) return true;
  char name[kValueNameHigh + 1], value[kValueTextHigh + 1];
  for (bool ok = scanner.GetFirstKey(kValueNameHigh, name, kValueTextHigh, value); ok;
       ok = scanner.GetNextKey(kValueNameHigh, name, kValueTextHigh, value))
    AddTextStyle(name, value);
  FinishText();
  return true;
}

bool CStyleList::OpenRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key) {
  if (!scanner.SetSection(high, key)) return true;
  char name[kValueNameHigh + 2], value[kValueTextHigh + 1];
  for (std::int32_t i = 0; scanner.EnumKey(sizeof name, name, false, i); ++i) {
    // Cuts the name to 31 characters and guarantees a terminator for strlen; the buffer has one
    // spare byte beyond that.
    name[kValueNameHigh] = 0;
    // A key whose value cannot be read is skipped, and the enumeration goes on.
    if (scanner.GetKeyStr(static_cast<std::uint32_t>(std::strlen(name)), name, kValueTextHigh, value))
      AddTextStyle(name, value);
  }
  FinishText();
  return true;
}

}  // namespace sw_dta
