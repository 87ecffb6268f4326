// The history database's own texts (code page 1250).
#pragma once

namespace qk_db_ {

extern const char* const _Compacting_database;
extern const char* const _Operation_may_take_minutes;
extern const char* const _Unsuitable_database;
extern const char* const _Database_error;
extern const char* const _Write_error;
extern const char* const _Too_many_elements_head;
extern const char* const _Too_many_elements_tail;
extern const char* const _Data_element;
extern const char* const _Column_name_too_long;
extern const char* const _Duplicate_column_name;
extern const char* const _Invalid_table_name;
extern const char* const _Invalid_column_name;
extern const char* const _Type_cannot_be_stored;
extern const char* const _Statements_dropped;
// A write the data source refused: the table, then where it was set aside
// (or that it could not be, with the statement).
extern const char* const _Refused_by_table;
extern const char* const _Refused_kept_in;
extern const char* const _Refused_not_kept;
extern const char* const _Refused_statement;
// Checking, altering and converting existing tables.
extern const char* const _Alarm_structure_unsuitable;
extern const char* const _Cannot_convert_without_loss;
extern const char* const _Continue_starting;
extern const char* const _Data_section;
extern const char* const _All_data_deleted;
extern const char* const _Cannot_drop_table;
extern const char* const _Converting_data;
extern const char* const _Converting_table;
extern const char* const _Table_converted;
extern const char* const _Conversion_failed;
extern const char* const _Data_kept_in_table;

// Nothing to set up.
void Init_();

} // namespace qk_db_
