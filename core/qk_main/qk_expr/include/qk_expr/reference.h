// Data element references and the shared vocabularies of data sections.
//
// A reference is one 64-bit value: the element's handle in bits 0-31 (the
// core's handle table, qk_expr/handles.h) and a flags word in bits 32-63.
// For the whole element the flags are a copy of its Kind word (data element
// kind, array bit), to which a reader of source adds rfQualified and
// rfAlias; for an attribute, bits 0-7 hold the attribute number and bit 24
// is set (qk_attr/attributes.h makes them). Handle kNoHandle with flags 0 is
// the empty reference. A handle that is unknown, ended or not a data
// element gives no element.
//
// Vocabularies: the value type keywords, the nine data element kinds with
// their section keywords and Czech names.
//
// Threads: the reference operations are safe from any thread (they only
// read the handle table); the rest is plain data. Errors: the operations
// answer false, the type operations with "Neznámý typ" in errBuf.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/handles.h"

namespace qk_expr {

using qk::DWORD;
using qk::INT;

class CDataElement;
struct TExprTreeRecord;

using TDELongHandle = std::uint64_t;

inline constexpr TDELongHandle kEmptyReference = kNoHandle;

// Bits of a reference's flags word (and of a Kind word).
inline constexpr DWORD kDEKindMask = 0x780F00;
inline constexpr DWORD rfQualified = 1u << 12;   // the source wrote the element with its section
inline constexpr DWORD rfAlias = 1u << 13;       // the source wrote the element under its alias
inline constexpr DWORD rfArray = 1u << 16;
inline constexpr DWORD rfAttribute = 1u << 24;
inline constexpr DWORD kAttributeNumberMask = 0xFF;

// The data element kinds (Kind AND kDEKindMask).
inline constexpr DWORD dekConst = 0x100;
inline constexpr DWORD dekStatic = 0x200;
inline constexpr DWORD dekVar = 0x80200;
inline constexpr DWORD dekChannel = 0x400;
inline constexpr DWORD dekExpression = 0x800;
inline constexpr DWORD dekSchedule = 0x100800;
inline constexpr DWORD dekArchive = 0x300800;
inline constexpr DWORD dekAlarm = 0x500800;
inline constexpr DWORD dekAlarmAndArchive = 0x700800;

// --- References ------------------------------------------------------------------
void CreateDELongHandle(TDELongHandle& out, DWORD flags, DWORD handle);
inline DWORD GetDEKind(const TDELongHandle& ref) { return DWORD(ref >> 32); }
inline DWORD GetDEHandle(const TDELongHandle& ref) { return DWORD(ref); }
inline DWORD LongHandleToDEHandle(const TDELongHandle& ref) { return DWORD(ref); }
// The live data element of the reference, or null.
CDataElement* GetDEElem(const TDELongHandle& ref);
inline CDataElement* LongHandleToDE(const TDELongHandle& ref) { return GetDEElem(ref); }
void SetDEKind(TDELongHandle& ref, DWORD flags);
void SetDEHandle(TDELongHandle& ref, DWORD handle);
// The element with its current Kind as flags; the empty reference for null
// or for a handle that names no live data element.
TDELongHandle DEToLongHandle(CDataElement* elem);
TDELongHandle DEHandleToLongHandle(DWORD handle);
// The source text of a reference: the element's write name (long
// identifier for rfQualified, the alias for rfAlias) with the index (or the
// index expression's text) of an array, then ":" and the attribute's name
// for an attribute reference; "" for the empty reference.
void LongHandleToStringIndex(const TDELongHandle& ref, INT index, DWORD high, char* buf);
void LongHandleToStringIExpr(const TDELongHandle& ref, TExprTreeRecord* indexExpr, DWORD high, char* buf);
// The address count bytes after pointer.
inline const char* PC(const void* pointer, std::uintptr_t count) {
  return static_cast<const char*>(pointer) + count;
}

// --- Vocabularies -------------------------------------------------------------------
bool StringToType(DWORD errHigh, char* errBuf, DWORD high, const char* text, DWORD& type);
bool TypeToString(DWORD errHigh, char* errBuf, DWORD type, DWORD high, char* buf);
bool SectionKeywordToDEKind(DWORD high, const char* keyword, bool allowConst, DWORD& kind);
// The kind is masked with kDEKindMask first; false (buffer untouched) for
// anything but the nine kinds.
bool DEKindToStartKeyword(DWORD kind, DWORD high, char* buf);
bool DEKindToEndKeyword(DWORD kind, DWORD high, char* buf);
bool DEKindToName(DWORD kind, DWORD high, char* buf);

}  // namespace qk_expr
