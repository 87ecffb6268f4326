// The attribute table of data elements and sections, identification of an
// attribute by its name, and attribute references.
//
// Attribute numbers run from 2 to 145; 0 is the element's value. The name
// of number n is entry n - 2 of qk_keyw::attributes (72, 89 and 145 have
// none); this module holds the rest of each record. A number outside 2 to
// 145 has no record and never indexes a table (numbers come back from
// plug-ins).
//
// The section attributes scope, required and importance live as bits of a
// section's flags word (below); CIdTreeElem reads and writes them
// (qk_expr/idtree.h).
//
// Threads: constant data and pure functions, safe from any thread.
// Errors: IdentifyAttribute answers false with one Czech message in errBuf.
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_attr {

using qk::DWORD;
using qk_expr::TDELongHandle;

inline constexpr DWORD kFirstAttribute = 2;
inline constexpr DWORD kLastAttribute = 145;

// Attribute numbers that other modules name.
inline constexpr DWORD atScope = 7;
inline constexpr DWORD atJavaScope = 9;
inline constexpr DWORD atImportance = 10;
inline constexpr DWORD atRequired = 11;
inline constexpr DWORD atServer = 12;
inline constexpr DWORD atClientAccess = 13;
inline constexpr DWORD atSelectServerAutomatically = 17;
inline constexpr DWORD atValue = 31;
inline constexpr DWORD atValueReal = 32;
inline constexpr DWORD atValueBoolean = 33;
inline constexpr DWORD atValueString = 34;
inline constexpr DWORD atMask = 40;
inline constexpr DWORD atAcks = 61;
inline constexpr DWORD atWriteValue = 133;
inline constexpr DWORD atWriteAcks = 136;
inline constexpr DWORD atUser0 = 140;
inline constexpr DWORD atUser1 = 141;
inline constexpr DWORD atValueValid = 144;
inline constexpr DWORD atValueHex = 145;  // the value in hexadecimal form; no name of its own

// Property bits that identification uses.
inline constexpr DWORD apByReference = 1u << 3;   // reachable through a data element reference
inline constexpr DWORD apNotByName = 1u << 28;    // never identified by name

// One record of the table.
struct TAttributeRecord {
  DWORD Type;        // value type code; 13: the element's own type
  DWORD RefBits;     // ORed into the flags of a reference naming it
  DWORD Kinds;       // data element kinds recorded for it (0: any element)
  DWORD Properties;
  DWORD Base;        // the attribute it is a typed view of, or 0
  DWORD D1, D2, D3;  // description data of the inspectors
};

// The record of a number 2 to 145; null for any other number.
const TAttributeRecord* GetAttributeRecord(DWORD attribute);
// The name (null for numbers without one) and its highest index.
const char* GetAttributeName(DWORD attribute, DWORD& high);
// The help text the inspectors show for the attribute (CP1250); null for
// numbers without one.
const char* GetAttributeHelp(DWORD attribute);
// The type column; 0 for a number without a record.
DWORD GetAttributeType(DWORD attribute);

// The attribute of that name, tested against the element when one is
// given (its IsValidAttribute decides and may give the type).
bool IdentifyAttribute1(DWORD errHigh, char* errBuf, qk_expr::CDataElement* elem, DWORD nameHigh,
                        const char* name, DWORD& attribute, DWORD& type);
// The same, then a reference to the element naming the attribute.
bool IdentifyAttribute2(DWORD errHigh, char* errBuf, qk_expr::CDataElement* elem, DWORD nameHigh,
                        const char* name, TDELongHandle& ref, DWORD& type);

// --- Attribute references ----------------------------------------------------------
// The same element; flags = (ref's flags | the attribute's reference bits)
// with bits 0-7 replaced by the number.
void CreateAttribute1(TDELongHandle& out, const TDELongHandle& ref, DWORD attribute);
// out = kindWord with bits 0-7 cleared, ORed with attributeWord.
void CreateAttribute2(DWORD& out, DWORD kindWord, DWORD attributeWord);
inline DWORD GetAttributeIndex2(DWORD flags) { return flags & qk_expr::kAttributeNumberMask; }
inline DWORD GetAttributeIndex1(const TDELongHandle& ref) { return GetAttributeIndex2(qk_expr::GetDEKind(ref)); }
inline bool IsAttribute2(DWORD flags) { return (flags & qk_expr::rfAttribute) != 0; }
inline bool IsAttribute1(const TDELongHandle& ref) { return IsAttribute2(qk_expr::GetDEKind(ref)); }

// --- Section attribute bits ----------------------------------------------------------
inline constexpr DWORD sfScopeImported = 1u << 12;
inline constexpr DWORD sfScopeShared = 1u << 13;
inline constexpr DWORD sfScopeRemote = 1u << 14;
inline constexpr DWORD sfScopeExtra1 = 1u << 29;
inline constexpr DWORD sfScopeExtra2 = 1u << 30;
inline constexpr DWORD sfRequiredContinuously = 1u << 20;
inline constexpr DWORD sfRequiredOnStartup = 1u << 21;
inline constexpr DWORD sfImportance = 1u << 25;       // with one of the three below; also part of synchronized
inline constexpr DWORD sfImportancePrimary = 1u << 26;
inline constexpr DWORD sfImportanceSibling = 1u << 27;
inline constexpr DWORD sfImportanceBackup = 1u << 28;
inline constexpr DWORD kScopeBits = sfScopeImported | sfScopeShared | sfScopeRemote | sfScopeExtra1 | sfScopeExtra2;
inline constexpr DWORD kRequiredBits = sfRequiredContinuously | sfRequiredOnStartup;
inline constexpr DWORD kImportanceBits =
    sfImportance | sfImportancePrimary | sfImportanceSibling | sfImportanceBackup;

// Run-once module start: the first call starts the keyword module; later
// calls only count.
void Init_();
qk::DWORD InitCallCount();

}  // namespace qk_attr

namespace qk_attr_ {

// Run-once start of the attribute texts: starts qk_attr.
void Init_();

}  // namespace qk_attr_
