// Reading the table instrument's section: the window icon, the
// `table_description`, `item_expr`, `item_element` and `errors` blocks;
// the document is opened at the end (vi_gridbox/table_instrument.h).
#include <cstring>

#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox/table_keywords.h"
#include "vi_gridbox_/icons.h"

namespace vi_gridbox {

namespace {

// Element access of a read element.
constexpr DWORD kAccessRead = 8;

bool RefuseText(DWORD high, char* err, const char* text) {
  return vi_frame::Refuse(high, err, rtbase::StrLength(0xFFFF, text), text);
}

bool Is(const char* word, const char* keyword) { return std::strcmp(word, keyword) == 0; }

// "= expression ;" into a field that must still be empty.
bool ReadNewExpression(qk_vinst::CInstrument& self, DWORD high, char* err, qk_expr::TExprTreeRecord*& tree,
                       DWORD type) {
  if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
  return self.ReadEquExpression(high, err, tree, type);
}

}  // namespace

bool CTableInstrument::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  ResetTable();
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    const vi_frame::TNextWord next = vi_frame::ReadNextWord(*this, high, err, word);
    if (next == vi_frame::TNextWord::Failed) return false;
    if (next == vi_frame::TNextWord::End) break;
    DWORD id = 0;
    if (IsSystemKeyword(vi_frame::kWordHigh, word, id)) {
      if (!ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    if (!ReadEntry(high, err, word)) return false;
  }
  if (OpenTableDocument(high, err)) return true;
  ResetTable();
  return false;
}

bool CTableInstrument::ReadEntry(DWORD high, char* err, const char* word) {
  if (Is(word, kwWIN_ICON)) {
    if (!ReadEquIcon(high, err, kFileNameHigh, IconFile, Icon, IconConst)) return false;
    if (IconConst != qk_vinst::kLiteralConst)
      AddCompileError(-1, qk_err::High(qk_err_::_Constant_is_not_allowed), qk_err_::_Constant_is_not_allowed);
    return true;
  }
  if (Is(word, kwTAB_SELECT)) return ReadEquTabSelect(high, err);
  if (Is(word, kwTABLE_DESCRIPTION)) return ReadTableDescription(high, err);
  if (Is(word, kwITEM_EXPR)) return ReadItem(high, err, false);
  if (Is(word, kwITEM_ELEMENT)) return ReadItem(high, err, true);
  if (Is(word, kwERRORS)) return ReadErrors(high, err);
  return vi_frame::RefuseIdentifierExpected(high, err);
}

bool CTableInstrument::ReadTableDescription(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (Is(word, kwEND_TABLE_DESCRIPTION)) return ReadSemicolon(high, err);
    bool read = false;
    if (Is(word, kwEDITABLE)) {
      read = ReadFlagOrEquBoolean(high, err, true, Editable, EditableConst);
    } else if (Is(word, kwTABLE_LOOK)) {
      read = ReadTableLook(high, err);
    } else if (Is(word, kwTEMPLATE_FILE)) {
      read = ReadEquFile(high, err, kFileNameHigh, TemplateFile, TemplateConst);
    } else if (Is(word, kwSAVE_FILE_NAME)) {
      read = ReadNewExpression(*this, high, err, SaveFileName, qk_def::vtString);
    } else if (Is(word, kwVISIBLE)) {
      read = ReadNewExpression(*this, high, err, VisibilityExpr, qk_def::vtBoolean);
      if (read)
        AddCompileWarning(rtbase::StrLength(0xFFFF, vi_gridbox_::_VisibleObsolete), vi_gridbox_::_VisibleObsolete);
    } else if (Is(word, kwSAVE_FILE)) {
      read = ReadNewExpression(*this, high, err, SaveFileExpr, qk_def::vtBoolean);
    } else if (Is(word, kwPRINT)) {
      read = ReadNewExpression(*this, high, err, PrintExpr, qk_def::vtBoolean);
    } else if (Is(word, kwPRINTING)) {
      read = ReadEquDataElement(high, err, Printing, PrintingIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!read) return false;
  }
}

bool CTableInstrument::ReadTableLook(DWORD high, char* err) {
  if (!ReadEqu(high, err)) return false;
  TableLook = 0;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return RefuseText(high, err, vi_gridbox_::_LookExpected);
    char word[vi_frame::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
    bool known = false;
    for (DWORD bit = 0; bit < 4; ++bit) {
      if (!Is(word, kTableLookWords[bit])) continue;
      TableLook |= 1u << bit;
      known = true;
    }
    if (!known) return RefuseText(high, err, vi_gridbox_::_LookExpected);
    if (!ReadToken(high, err, t, false)) return false;
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma) return RefuseText(high, err, vi_gridbox_::_SeparatorExpected);
  }
}

bool CTableInstrument::ReadItem(DWORD high, char* err, bool element) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<TTableItem>();
  const char* closing = element ? kwEND_ITEM_ELEMENT : kwEND_ITEM_EXPR;
  bool ok = false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) break;
    if (Is(word, closing)) {
      if (!ReadSemicolon(high, err)) break;
      if (element && item->DataElement == qk_expr::kEmptyReference) {
        RefuseText(high, err, vi_gridbox_::_NoDataElement);
        break;
      }
      if (element && item->IsArray() && item->IndexFrom == nullptr) {
        RefuseText(high, err, vi_gridbox_::_NoFirstIndex);
        break;
      }
      if (element && item->IsArray() && item->IndexTo == nullptr) {
        RefuseText(high, err, vi_gridbox_::_NoLastIndex);
        break;
      }
      ok = true;
      break;
    }
    if (!ReadItemEntry(high, err, *item, element, word)) break;
  }
  if (!ok) {
    DisposeItem(item);
    return false;
  }
  (element ? ItemElements : ItemExpressions).Append(item);
  return true;
}

bool CTableInstrument::ReadItemEntry(DWORD high, char* err, TTableItem& item, bool element, const char* word) {
  if (Is(word, kwEXPRESSION)) return ReadNewExpression(*this, high, err, item.Expression, qk_def::vtUnknown);
  if (Is(word, kwCONDITION)) return ReadNewExpression(*this, high, err, item.Condition, qk_def::vtBoolean);
  if (Is(word, kwLAYER)) return ReadNewExpression(*this, high, err, item.Layer, qk_def::vtLongReal);
  if (Is(word, kwROW)) return ReadNewExpression(*this, high, err, item.Row, qk_def::vtLongReal);
  if (Is(word, kwCOLUMN)) return ReadNewExpression(*this, high, err, item.Column, qk_def::vtLongReal);
  if (Is(word, kwRECALCULATE)) return ReadFlagOrEquBoolean(high, err, true, item.Recalculate, item.RecalculateConst);
  if (!element) return vi_frame::RefuseUnknownIdentifier(high, err);
  if (Is(word, kwINDEX_FROM)) return ReadNewExpression(*this, high, err, item.IndexFrom, qk_def::vtLongReal);
  if (Is(word, kwINDEX_TO)) return ReadNewExpression(*this, high, err, item.IndexTo, qk_def::vtLongReal);
  if (Is(word, kwGET_DATA)) return ReadFlagOrEquBoolean(high, err, true, item.GetData, item.GetDataConst);
  if (Is(word, kwDATA_ELEMENT)) {
    if (!ReadEqu(high, err)) return false;
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
    char name[qk_vinst::CInstrument::kSectionWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, qk_vinst::CInstrument::kSectionWordHigh, name)) return false;
    return ReadDataElementName(high, err, qk_vinst::CInstrument::kSectionWordHigh, name, kAccessRead,
                               item.DataElement, item.ValueType) &&
           ReadSemicolon(high, err);
  }
  if (Is(word, kwARRAYS_ACCESS)) {
    if (!ReadEqu(high, err)) return false;
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
    char access[vi_frame::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_frame::kWordHigh, access)) return false;
    for (DWORD i = 0; i < 3; ++i) {
      if (!Is(access, kArraysAccessWords[i])) continue;
      item.ArraysAccess = aaLayers + i;
      return ReadSemicolon(high, err);
    }
    return vi_frame::RefuseUnknownKeyword(high, err);
  }
  return vi_frame::RefuseUnknownIdentifier(high, err);
}

bool CTableInstrument::ReadErrors(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (Is(word, kwEND_ERRORS)) return ReadSemicolon(high, err);
    if (Is(word, kwRECEIVERS)) {
      if (!ReadEquReceivers(high, err, Receivers)) return false;
      continue;
    }
    DWORD which = kErrorElements;
    for (DWORD i = 0; i < kErrorElements; ++i)
      if (Is(word, kErrorKeywords[i])) which = i;
    if (Is(word, kwDW_TYPE)) which = eeQkType;
    if (which == kErrorElements) return vi_frame::RefuseUnknownIdentifier(high, err);
    // A later entry of the same element replaces the earlier one.
    if (ErrorIndexes[which] != nullptr) FreeExpression(ErrorIndexes[which]);
    ErrorElements[which] = qk_expr::kEmptyReference;
    if (!ReadEquDataElement(high, err, ErrorElements[which], ErrorIndexes[which], qk_def::vtLongReal,
                            qk_vinst::kAccessWrite))
      return false;
  }
}

}  // namespace vi_gridbox
