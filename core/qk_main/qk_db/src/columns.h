// Column facts shared by the statement builders of the history database:
// the alarm table's columns and their kinds, the columns of the journal
// layout, the declared type of a text
// column, the value column of an element in the old one-row-per-value
// layout, and the suffix of the temporary table of a conversion.
#pragma once

#include <string>

#include "odbclink/odbc.h"
#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"

namespace qk_db::detail {

// Suffix of the temporary copy of a table (conversion).
inline constexpr const char* kTemporarySuffix = "__qktmp";

// The columns of an alarm table and their kinds.
enum TColumnKind { ckStamp, ckKey, ckInteger, ckReal, ckBit, ckText, ckElementId, ckTiny };
struct TAlarmColumn {
  const char* Name;
  TColumnKind Kind;
};
inline constexpr TAlarmColumn kAlarmColumns[] = {
    {"S_UTC", ckKey},          {"S_UTC_BIAS", ckInteger}, {"S_DST_BIAS", ckInteger},
    {"S_VALUE_N", ckReal},     {"S_VALUE_B", ckBit},      {"S_VALUE_S", ckText},
    {"S_OPERATOR", ckText},    {"F_UTC", ckStamp},        {"F_UTC_BIAS", ckInteger},
    {"F_DST_BIAS", ckInteger}, {"F_VALUE_N", ckReal},     {"F_VALUE_B", ckBit},
    {"F_VALUE_S", ckText},     {"F_OPERATOR", ckText},    {"C_UTC", ckStamp},
    {"C_UTC_BIAS", ckInteger}, {"C_DST_BIAS", ckInteger}, {"C_VALUE_N", ckReal},
    {"C_VALUE_B", ckBit},      {"C_VALUE_S", ckText},     {"C_OPERATOR", ckText},
    {"ELEM_ID", ckElementId},  {"USER_ID", ckInteger},    {"EVENT", ckTiny},
    {"PRIORITY", ckInteger},   {"MESSAGE", ckText},       {"FINISHED", ckTiny},
    {"CONFIRMED", ckTiny},     {"VALUE_TYPE", ckTiny},
};

// The journal layout, one row a value with the element's identity: its
// columns in this order (tables of earlier versions hold it as well).
inline constexpr const char* kJournalColumnNames[] = {"UTC",        "UTC_BIAS", "DST_BIAS", "ELEM_ID",
                                                      "VALUE_TYPE", "VALUE_N",  "VALUE_B",  "VALUE_S"};

// A text column's type: the slot's type name and "(" the smaller of the
// wanted size and the slot's ")".
inline std::string TextType(const odbclink::TTypeInfo& slot, qk::DWORD size) {
  qk::DWORD n = size;
  if (slot.ColumnSize > 0 && qk::DWORD(slot.ColumnSize) < n) n = qk::DWORD(slot.ColumnSize);
  return std::string(slot.TypeName) + "(" + std::to_string(n) + ")";
}

// The column part of an element's value by its declared type.
inline const char* ValueColumnPart(qk_expr::CDataElement* element) {
  const qk::DWORD t = element->Type;
  if (t == qk_def::vtBoolean) return "VALUE_B";
  if (t >= qk_def::vtCard8 && t <= qk_def::vtLongReal) return "VALUE_N";
  return "VALUE_S";
}

} // namespace qk_db::detail
