// Data element references, type keywords and data element kinds.
#include "qk_expr/reference.h"

#include <iterator>

#include "qk_attr/attributes.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_net/value.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

using qk_err::TRecordRef;

struct TTypeWord {
  TRecordRef Word;
  DWORD Type;
};

const TTypeWord kTypeWords[] = {
    {QK_RECORD_REF(qk_keyw::kwBOOLEAN), qk_def::vtBoolean},
    {QK_RECORD_REF(qk_keyw::kwSHORTCARD), qk_def::vtCard8},
    {QK_RECORD_REF(qk_keyw::kwCARDINAL), qk_def::vtCard16},
    {QK_RECORD_REF(qk_keyw::kwLONGCARD), qk_def::vtCard32},
    {QK_RECORD_REF(qk_keyw::kwSHORTINT), qk_def::vtInt8},
    {QK_RECORD_REF(qk_keyw::kwINTEGER), qk_def::vtInt16},
    {QK_RECORD_REF(qk_keyw::kwLONGINT), qk_def::vtInt32},
    {QK_RECORD_REF(qk_keyw::kwSHORTREAL), qk_def::vtReal},
    {QK_RECORD_REF(qk_keyw::kwREAL), qk_def::vtLongReal},
    {QK_RECORD_REF(qk_keyw::kwBUFFER), qk_def::vtBuffer},
    {QK_RECORD_REF(qk_keyw::kwSTRING), qk_def::vtString},
    {QK_RECORD_REF(qk_keyw::kwDATA), qk_def::vtData},
};

struct TKindWords {
  DWORD Kind;
  TRecordRef Start;
  TRecordRef End;
  TRecordRef Name;
};

// In the order in which section keywords are tried.
const TKindWords kKinds[] = {
    {dekConst, QK_RECORD_REF(qk_keyw::kwCONST), QK_RECORD_REF(qk_keyw::kwEND_CONST),
     QK_RECORD_REF(qk_msg_::_CONST)},
    {dekVar, QK_RECORD_REF(qk_keyw::kwVAR), QK_RECORD_REF(qk_keyw::kwEND_VAR), QK_RECORD_REF(qk_msg_::_VAR)},
    {dekStatic, QK_RECORD_REF(qk_keyw::kwSTATIC), QK_RECORD_REF(qk_keyw::kwEND_STATIC),
     QK_RECORD_REF(qk_msg_::_STATIC)},
    {dekChannel, QK_RECORD_REF(qk_keyw::kwCHANNEL), QK_RECORD_REF(qk_keyw::kwEND_CHANNEL),
     QK_RECORD_REF(qk_msg_::_CHANNEL)},
    {dekExpression, QK_RECORD_REF(qk_keyw::kwEXPRESSION), QK_RECORD_REF(qk_keyw::kwEND_EXPRESSION),
     QK_RECORD_REF(qk_msg_::_EXPRESSION)},
    {dekSchedule, QK_RECORD_REF(qk_keyw::kwSCHEDULE), QK_RECORD_REF(qk_keyw::kwEND_SCHEDULE),
     QK_RECORD_REF(qk_msg_::_SCHEDULE)},
    {dekArchive, QK_RECORD_REF(qk_keyw::kwARCHIVE), QK_RECORD_REF(qk_keyw::kwEND_ARCHIVE),
     QK_RECORD_REF(qk_msg_::_ARCHIVE)},
    {dekAlarm, QK_RECORD_REF(qk_keyw::kwALARM), QK_RECORD_REF(qk_keyw::kwEND_ALARM),
     QK_RECORD_REF(qk_msg_::_ALARM)},
    {dekAlarmAndArchive, QK_RECORD_REF(qk_keyw::kwALARM_ARCHIVE), QK_RECORD_REF(qk_keyw::kwEND_ALARM_ARCHIVE),
     QK_RECORD_REF(qk_msg_::_ARCHIVE_ALARM)},
};

void CopyUnknownType(DWORD errHigh, char* errBuf) {
  rtbase::StrAssign(errHigh, errBuf, qk_err::High(qk_expr_::_Unknown_type), qk_expr_::_Unknown_type);
}

const TKindWords* FindKind(DWORD kind) {
  kind &= kDEKindMask;
  for (const TKindWords& k : kKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}

}  // namespace

void CreateDELongHandle(TDELongHandle& out, DWORD flags, DWORD handle) {
  out = (TDELongHandle(flags) << 32) | handle;
}

CDataElement* GetDEElem(const TDELongHandle& ref) {
  CIdTreeElem* e = HandleToElem(GetDEHandle(ref));
  if (e == nullptr || !(e->GetIdKind() & ikDataElement)) return nullptr;
  return static_cast<CDataElement*>(e);
}

void SetDEKind(TDELongHandle& ref, DWORD flags) { CreateDELongHandle(ref, flags, GetDEHandle(ref)); }

void SetDEHandle(TDELongHandle& ref, DWORD handle) { CreateDELongHandle(ref, GetDEKind(ref), handle); }

TDELongHandle DEToLongHandle(CDataElement* elem) {
  if (elem == nullptr || elem->Handle == kNoHandle) return kEmptyReference;
  TDELongHandle ref = 0;
  CreateDELongHandle(ref, elem->Kind, elem->Handle);
  return ref;
}

TDELongHandle DEHandleToLongHandle(DWORD handle) {
  TDELongHandle ref = 0;
  CreateDELongHandle(ref, 0, handle);
  return DEToLongHandle(GetDEElem(ref));
}

bool StringToType(DWORD errHigh, char* errBuf, DWORD high, const char* text, DWORD& type) {
  if (high < 1) return false;
  for (const TTypeWord& w : kTypeWords)
    if (rtbase::StrEqual(high, text, w.Word.High, w.Word.Text)) {
      type = w.Type;
      return true;
    }
  CopyUnknownType(errHigh, errBuf);
  return false;
}

bool TypeToString(DWORD errHigh, char* errBuf, DWORD type, DWORD high, char* buf) {
  for (const TTypeWord& w : kTypeWords)
    if (w.Type == type) {
      rtbase::StrAssign(high, buf, w.Word.High, w.Word.Text);
      return true;
    }
  CopyUnknownType(errHigh, errBuf);
  return false;
}

bool SectionKeywordToDEKind(DWORD high, const char* keyword, bool allowConst, DWORD& kind) {
  for (const TKindWords& k : kKinds) {
    if (k.Kind == dekConst && !allowConst) continue;
    if (rtbase::StrEqual(high, keyword, k.Start.High, k.Start.Text)) {
      kind = k.Kind;
      return true;
    }
  }
  return false;
}

bool DEKindToStartKeyword(DWORD kind, DWORD high, char* buf) {
  const TKindWords* k = FindKind(kind);
  if (k == nullptr) return false;
  rtbase::StrAssign(high, buf, k->Start.High, k->Start.Text);
  return true;
}

bool DEKindToEndKeyword(DWORD kind, DWORD high, char* buf) {
  const TKindWords* k = FindKind(kind);
  if (k == nullptr) return false;
  rtbase::StrAssign(high, buf, k->End.High, k->End.Text);
  return true;
}

bool DEKindToName(DWORD kind, DWORD high, char* buf) {
  const TKindWords* k = FindKind(kind);
  if (k == nullptr) return false;
  rtbase::StrAssign(high, buf, k->Name.High, k->Name.Text);
  return true;
}

// --- Source text of a reference -------------------------------------------------------

namespace {

// The write-name mode of a reference's flags word.
DWORD WriteNameMode(DWORD flags) {
  return ((flags & rfAlias) ? kWriteNameAlias : 0) | ((flags & rfQualified) ? kWriteNameLong : 0);
}

// ":" and the attribute's name for an attribute reference.
void AppendReferenceAttribute(DWORD flags, DWORD high, char* buf) {
  if (!(flags & rfAttribute)) return;
  rtbase::StrAppend(high, buf, 0, ":");
  DWORD nameHigh = 0;
  const char* name = qk_attr::GetAttributeName(flags & kAttributeNumberMask, nameHigh);
  if (name) rtbase::StrAppend(high, buf, nameHigh < 31 ? nameHigh : 31, name);
}

}  // namespace

void LongHandleToStringIndex(const TDELongHandle& ref, INT index, DWORD high, char* buf) {
  if (buf) buf[0] = '\0';
  CDataElement* e = GetDEElem(ref);
  if (ref == kEmptyReference || e == nullptr) return;
  const DWORD flags = GetDEKind(ref);
  e->GetWriteNameIndex(WriteNameMode(flags), index, false, high, buf);
  AppendReferenceAttribute(flags, high, buf);
}

void LongHandleToStringIExpr(const TDELongHandle& ref, TExprTreeRecord* indexExpr, DWORD high, char* buf) {
  if (buf) buf[0] = '\0';
  CDataElement* e = GetDEElem(ref);
  if (ref == kEmptyReference || e == nullptr) return;
  const DWORD flags = GetDEKind(ref);
  e->GetWriteNameIExpr(WriteNameMode(flags), indexExpr, false, high, buf);
  AppendReferenceAttribute(flags, high, buf);
}

}  // namespace qk_expr
