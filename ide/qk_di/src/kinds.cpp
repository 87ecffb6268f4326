// The data element kinds and their tables, and the fresh identifiers.
#include "qk_di/kinds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "rtbase/str.h"

namespace qk_dicom {

namespace {

// Answers questions about data element kinds from two constant tables: texts, creation bits,
// search masks and icons, and the reverse way from a kind word to its kind. A kind number indexes
// the first table directly and the icon table with an offset of dekConstant, so a new kind needs a
// row in both at the same position. The same code also proposes identifiers for new elements and
// tree items, trying numbers until the compiler's tree has no such name.
struct TKindRow {
  const char* Text;   // CP1250
  DWORD CreateBits;   // the kind bits of a new element
  // The masks keep overlapping kinds apart. Kind 7 has 0x200000 in Any and 0x400000 in None, kind
  // 8 has the two the other way round, and kind 9 has both in All because Any would be content
  // with one.
  DWORD Any, None, All;
};

// Indexed by TDataElementKind; the creation bits of kinds 0 and 1 are not
// used (those kinds leave the caller's value).
const TKindRow kKinds[kDataElementKindCount] = {
    {"", 0, 0, 0, 0},
    {"", 0, 0x700F00, 0, 0},
    {"Konstanta"_cz, 0x100, 0x100, 0x2000000, 0},
    {"Proměnná"_cz, 0x80200, 0x80200, 0x2000000, 0},
    {"Kanál"_cz, 0x400, 0x400, 0x2000000, 0},
    {"Výraz"_cz, 0x800, 0x800, 0x2700000, 0},
    {"Plánovaný datový element"_cz, 0x100800, 0x100000, 0x2600000, 0},
    {"Archivovaný datový element"_cz, 0x300800, 0x200000, 0x2400000, 0},
    {"Sledovaný datový element"_cz, 0x500800, 0x400000, 0x2200000, 0},
    {"Archivovaný a sledovaný datový element"_cz, 0x700800, 0x600000, 0x2000000, 0x600000},
};

// Limits the kinds to those with creation bits and icons, which leaves out kinds 0 and 1 and
// numbers past the end.
bool Creatable(DWORD kind) { return kind >= dekConstant && kind <= dekArchivedAndAlarmed; }

// The core's icons of kinds 2 to 9: a new section, a new element, a list
// of elements and the kind's own.
struct TKindIcons {
  // Addresses of the icon variables, not their values, so an icon loaded after this table was
  // built is still found when a getter follows the pointer.
  vgr::TIcon *NewSection, *NewElement, *List, *Kind;
};
const TKindIcons kKindIcons[] = {
    {&qk_bmp::piDEConstGloSectionNew, &qk_bmp::piDEConstGloNew, &qk_bmp::piDEConstGloList, &qk_bmp::piDEConstGlo},
    {&qk_bmp::piDEVarGloSectionNew, &qk_bmp::piDEVarGloNew, &qk_bmp::piDEVarGloList, &qk_bmp::piDEVarGlo},
    {&qk_bmp::piDEChanSectionNew, &qk_bmp::piDEChanNew, &qk_bmp::piDEChanList, &qk_bmp::piDEChan},
    {&qk_bmp::piDEExpressionSectionNew, &qk_bmp::piDEExpressionNew, &qk_bmp::piDEExpressionList,
     &qk_bmp::piDEExpression},
    {&qk_bmp::piDEScheduledSectionNew, &qk_bmp::piDEScheduledNew, &qk_bmp::piDEScheduledList,
     &qk_bmp::piDEScheduled},
    {&qk_bmp::piDEArchSectionNew, &qk_bmp::piDEArchNew, &qk_bmp::piDEArchList, &qk_bmp::piDEArch},
    {&qk_bmp::piDEAlarmSectionNew, &qk_bmp::piDEAlarmNew, &qk_bmp::piDEAlarmList, &qk_bmp::piDEAlarm},
    {&qk_bmp::piDEArchAlarmSectionNew, &qk_bmp::piDEArchAlarmNew, &qk_bmp::piDEArchAlarmList,
     &qk_bmp::piDEArchAlarm},
};
// Kind 7, for example, leads to row 5 of the table. A kind without a row gives null, which the
// four getters turn into a null icon.
const TKindIcons* KindIcons(DWORD kind) { return Creatable(kind) ? &kKindIcons[kind - dekConstant] : nullptr; }

// The first "base_n" (n from 1) that the compiler's identifier tree does
// not hold; without a compiler "base_1".
void FreshId(qk_comp::CCompiler* compiler, const char* base, DWORD high, char* buffer) {
  // With "nová_1" and "nová_2" already in the tree the result is "nová_3". IdExists wants the last
  // index of the name, hence the size less one.
  std::string candidate;
  for (DWORD n = 1;; ++n) {
    candidate = std::string(base) + "_" + std::to_string(n);
    if (compiler == nullptr ||
        !compiler->GlobalTree.IdExists(DWORD(candidate.size()) - 1, candidate.c_str()))
      break;
  }
  rtbase::StrAssign(high, buffer, DWORD(candidate.size()), candidate.c_str());
}

}  // namespace

void GetDataElementKindText(DWORD kind, DWORD high, char* buffer) {
  // A number past the table gives the empty text instead of reading beyond its end.
  const char* text = kind < kDataElementKindCount ? kKinds[kind].Text : "";
  rtbase::StrAssign(high, buffer, DWORD(std::strlen(text)), text);
}

vgr::TIcon GetNewDataSectionIcon(DWORD kind) {
  const TKindIcons* i = KindIcons(kind);
  return i != nullptr ? *i->NewSection : nullptr;
}
vgr::TIcon GetNewDataElementIcon(DWORD kind) {
  const TKindIcons* i = KindIcons(kind);
  return i != nullptr ? *i->NewElement : nullptr;
}
vgr::TIcon GetDataElementsListIcon(DWORD kind) {
  const TKindIcons* i = KindIcons(kind);
  return i != nullptr ? *i->List : nullptr;
}
vgr::TIcon GetDataElementKindIcon(DWORD kind) {
  const TKindIcons* i = KindIcons(kind);
  return i != nullptr ? *i->Kind : nullptr;
}

// Finds the kind whose creation bits equal the masked word exactly: 0x300800 gives kind 7, while a
// combination that no row has gives dekNone. The output is therefore set in every case.
void GetDEKOfKind(DWORD kindWord, DWORD& kind) {
  const DWORD masked = kindWord & kDEKindWordMask;
  kind = dekNone;
  for (DWORD k = dekConstant; k <= dekArchivedAndAlarmed; ++k)
    if (kKinds[k].CreateBits == masked) kind = k;
}

void GetCreateDEKindOfDEK(DWORD kind, DWORD& kindBits) {
  if (Creatable(kind)) kindBits = kKinds[kind].CreateBits;
}

void GetEnumerateDEKindsOfDEK(DWORD kind, DWORD& anyMask, DWORD& noneMask, DWORD& allMask) {
  // An unknown kind leaves the caller's three masks as they were. Kind 1 is accepted and gives
  // 0x700F00, which shares a bit with the Any mask of every kind from 2 to 9.
  if (kind >= kDataElementKindCount) return;
  anyMask = kKinds[kind].Any;
  noneMask = kKinds[kind].None;
  allMask = kKinds[kind].All;
}

void GetNewDataElemIdOfDEK(qk_comp::CCompiler* compiler, DWORD kind, DWORD high, char* buffer) {
  // This longer base remains for kinds 0 and 1 and for unknown numbers; the chain below replaces
  // it for the rest.
  const char* base = "nový_datový_element"_cz;
  if (kind == dekConstant || kind == dekVariable) base = "nová"_cz;
  else if (kind == dekChannel) base = "nový_kanál"_cz;
  else if (kind >= dekExpression && kind <= dekArchivedAndAlarmed) base = "nový"_cz;
  FreshId(compiler, base, high, buffer);
}

void GetNewIdentifierOfTIK(qk_comp::CCompiler* compiler, DWORD treeItemKind, DWORD high, char* buffer) {
  const char* base = "nový"_cz;
  if (treeItemKind == tikModule) base = "nový_modul"_cz;
  else if (treeItemKind == tikDriver) base = "nový_ovladač"_cz;
  FreshId(compiler, base, high, buffer);
}

void SetNewDataElementAttributes(qk_expr::CDataElement*, bool) {}

}  // namespace qk_dicom
