// The data element kinds and their tables, and the fresh identifiers.
#include "qk_di/kinds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "rtbase/str.h"

namespace qk_dicom {

namespace {

struct TKindRow {
  const char* Text;   // CP1250
  DWORD CreateBits;   // the kind bits of a new element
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

bool Creatable(DWORD kind) { return kind >= dekConstant && kind <= dekArchivedAndAlarmed; }

// The first "base_n" (n from 1) that the compiler's identifier tree does
// not hold; without a compiler "base_1".
void FreshId(qk_comp::CCompiler* compiler, const char* base, DWORD high, char* buffer) {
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
  const char* text = kind < kDataElementKindCount ? kKinds[kind].Text : "";
  rtbase::StrAssign(high, buffer, DWORD(std::strlen(text)), text);
}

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
  if (kind >= kDataElementKindCount) return;
  anyMask = kKinds[kind].Any;
  noneMask = kKinds[kind].None;
  allMask = kKinds[kind].All;
}

void GetNewDataElemIdOfDEK(qk_comp::CCompiler* compiler, DWORD kind, DWORD high, char* buffer) {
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
