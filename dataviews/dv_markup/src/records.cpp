// The document model: escape sequence lengths, the one walk over a
// paragraph's text, and the records' comparisons, copies and disposal.
#include "dv_markup/records.h"

#include <cstring>

#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/vgr.h"

namespace dv_markupb {

// Indexed by the byte after ESC; each length counts the ESC and the code byte too, so code 1 with
// length 6 carries four more bytes. WalkItem and SkipEscapes both step by this table, so a wrong
// entry would make payload bytes read as text.
const TESCSize escLen = {2, 6, 2, 6, 6, 2, 6, 2, 7, 6};

// Low byte first and built byte by byte, so p needs no alignment: 34 12 00 00 gives 0x1234.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void WriteU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void WriteU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Classifies the one item that starts at offset. With null text, an offset at or past the end, or
// a broken sequence, only Offset is set and the other fields keep their defaults.
TTextItem WalkItem(const std::uint8_t* text, std::uint32_t textLength, std::uint32_t offset, std::uint32_t end) {
  TTextItem item;
  item.Offset = offset;
  // Clamped before the comparison below, so that the unsigned end - offset cannot wrap.
  if (end > textLength) end = textLength;
  if (!text || offset >= end) return item;
  const std::uint8_t b = text[offset];
  if (b == kESC) {
    if (end - offset < 2) return item;
    const std::uint8_t code = text[offset + 1];
    // The code is checked before it indexes escLen. A six-byte sequence with four bytes left in
    // the range is not reported as an escape.
    if (code >= kEscCodeCount || escLen[code] > end - offset) return item;
    item.Kind = tiEscape;
    item.Code = code;
    item.Length = escLen[code];
  } else if (b == kBlank) {
    item.Kind = tiBlank;
    item.Length = 1;
  } else if (b == kLineEnd) {
    item.Kind = tiLineEnd;
    item.Length = 1;
  } else {
    item.Kind = tiWord;
    // ScanWord points at the last character, hence the + 1: "abc " gives a distance of 2 and a
    // length of 3. A control byte that got this far becomes a word of length 1.
    item.Length = static_cast<std::uint32_t>(ScanWord(text + offset, end - offset) - (text + offset)) + 1;
  }
  return item;
}

// Returns the last character of the word, not the place behind it. With count 0 or no word at p it
// returns p, just as for a one-character word, so callers must tell these cases apart themselves.
const std::uint8_t* ScanWord(const std::uint8_t* p, std::uint32_t count) {
  if (count == 0 || *p <= kBlank) return p;
  const std::uint8_t* last = p;
  for (std::uint32_t i = 1; i < count && p[i] > kBlank; ++i) last = p + i;
  return last;
}

// --- Records -----------------------------------------------------------------------------------

qk::INT CPositionTreeElem::Compare(vtree::CAVLTreeElem* other) {
  // Compared rather than subtracted, because the difference of two unsigned keys can wrap and give
  // the wrong sign.
  const std::uint32_t a = Key(), b = static_cast<CPositionTreeElem*>(other)->Key();
  return a > b ? 1 : a < b ? -1 : 0;
}

// Takes over the key only; the tree links stay as they are, so copying does not put an element
// into a tree.
void CPositionTreeElem::Copy(CPositionTreeElem* other) {
  KeyLow = other->KeyLow;
  KeyHigh = other->KeyHigh;
}

void CParagraphTreeElem::Done() {
  Objects.DisposeTree();
  Lines.DisposeList();
}

void CParagraphTreeElem::Copy(CPositionTreeElem* otherElem) {
  auto* other = static_cast<CParagraphTreeElem*>(otherElem);
  // Empties this element first, or the copies would join its old objects and lines. For that
  // reason other must be a different element.
  Done();
  CPositionTreeElem::Copy(other);
  Flags = other->Flags;
  Clear = other->Clear;
  X = other->X;
  OffsetX = other->OffsetX;
  Y = other->Y;
  OffsetY = other->OffsetY;
  Width = other->Width;
  Align = other->Align;
  Font = other->Font;
  Color = other->Color;
  Start = other->Start;
  End = other->End;
  Level = other->Level;
  Indent = other->Indent;
  SpacePoints = other->SpacePoints;
  Parent = other->Parent;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = other->Objects.GetFirst(e); ok && e; ok = other->Objects.GetNext(e, e)) {
    auto* copy = utilkit::StorageNew<CDataViewTreeElem>();
    // The key has to be filled in before Insert, which finds the place by comparing keys.
    copy->Copy(static_cast<CDataViewTreeElem*>(e));
    Objects.Insert(copy);
  }
  for (vlist::CListElem* l = other->Lines.first; l; l = l->next) {
    const auto* line = static_cast<CLineListElem*>(l);
    // Copied field by field, so the new element keeps its own list link instead of pointing into
    // the source's list.
    auto* copy = utilkit::StorageNew<CLineListElem>();
    copy->Start = line->Start;
    copy->End = line->End;
    copy->Font = line->Font;
    copy->X = line->X;
    copy->Baseline = line->Baseline;
    copy->Descent = line->Descent;
    copy->Ascent = line->Ascent;
    copy->LineWidth = line->LineWidth;
    Lines.Append(copy);
  }
}

void CDataViewTreeElem::Done() {
  // A view that was only borrowed through Copy is left to its owner.
  if (View && OwnsView) vdata::DoneDataView(View);
  View = nullptr;
  // Map is storage of this element only while MapNamePending is set; otherwise the pointer is just
  // dropped. Clearing both fields makes a second call free nothing.
  if (MapNamePending) rtbase::StorageFree(Map);
  MapNamePending = 0;
  Map = nullptr;
}

void CDataViewTreeElem::Copy(CPositionTreeElem* otherElem) {
  auto* other = static_cast<CDataViewTreeElem*>(otherElem);
  CPositionTreeElem::Copy(other);
  MapFlags = other->MapFlags;
  ObjAlign = other->ObjAlign;
  Alt = other->Alt;
  Box = other->Box;
  HSpace = other->HSpace;
  VSpace = other->VSpace;
  ObjWidth = other->ObjWidth;
  ObjHeight = other->ObjHeight;
  Border = other->Border;
  View = other->View;
  // The copy shares the source's view without owning it, so it must not be used after the owner
  // has disposed of the view.
  OwnsView = false;
  LinkAnchor = other->LinkAnchor;
  Placement = other->Placement;
  // The old name is freed while the flag still describes this element's Map; the next two lines
  // overwrite both.
  if (MapNamePending) rtbase::StorageFree(Map);
  MapNamePending = other->MapNamePending;
  Map = other->Map;
  // A pending name gets its own block, so that each element can free its name in Done. The full
  // kMapNameHigh + 1 bytes are copied, so the source block must be at least that large.
  if (MapNamePending && other->Map) {
    void* name = nullptr;
    rtbase::StorageAllocate(name, kMapNameHigh + 1);
    std::memcpy(name, other->Map, kMapNameHigh + 1);
    Map = name;
  }
  Src = other->Src;
}

// Gives 0 when From lies inside the other's range, ends included, so an element with just From set
// can look up the anchor at an offset. Against 10 to 20, 9 gives -1, 15 gives 0 and 21 gives 1.
// This element's own To is not looked at, so stored ranges must not overlap.
qk::INT CAnchorTreeElem::Compare(vtree::CAVLTreeElem* otherElem) {
  const auto* other = static_cast<CAnchorTreeElem*>(otherElem);
  if (From < other->From) return -1;
  if (From > other->To) return 1;
  return 0;
}

void CAnchorTreeElem::Copy(CAnchorTreeElem* other) {
  From = other->From;
  To = other->To;
  Target = other->Target;
}

qk::INT CAnchorLabelTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CAnchorLabelTreeElem*>(other);
  return rtbase::StrCompare(URL.size() - 1, URL.data(), o->URL.size() - 1, o->URL.data());
}

void CAnchorLabelTreeElem::Copy(CAnchorLabelTreeElem* other) {
  IsTarget = other->IsTarget;
  Visited = other->Visited;
  Pressed = other->Pressed;
  URL = other->URL;
  LabelOffset = other->LabelOffset;
}

qk::INT CMapLabelTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CMapLabelTreeElem*>(other);
  return rtbase::StrCompare(MapName.size() - 1, MapName.data(), o->MapName.size() - 1, o->MapName.data());
}

void CMapLabelTreeElem::Done() { Areas.DisposeList(); }

void CMapLabelTreeElem::Copy(CMapLabelTreeElem* other) {
  // Dropped first, so that copying into a used element replaces its areas instead of adding to
  // them.
  Areas.DisposeList();
  MapName = other->MapName;
  for (vlist::CListElem* l = other->Areas.first; l; l = l->next) {
    const auto* area = static_cast<CAreaListElem*>(l);
    auto* copy = utilkit::StorageNew<CAreaListElem>();
    copy->Href = area->Href;
    copy->AreaAlt = area->AreaAlt;
    copy->AreaRect = area->AreaRect;
    Areas.Append(copy);
  }
}

namespace {
std::uint32_t initCount = 0;
}  // namespace

void Init_() {
  // The count goes up before the calls below, so a call that comes back here during start-up
  // returns at once.
  if (initCount++ > 0) return;
  vdata::Init_();
  vgr::Init_();
}

}  // namespace dv_markupb

namespace dv_markupc {
namespace {
std::uint32_t initCount = 0;
}  // namespace

// The module has nothing to start; the counter keeps the run-once rule.
void Init_() { ++initCount; }
}  // namespace dv_markupc
