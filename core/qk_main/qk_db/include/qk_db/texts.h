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

// Nothing to set up.
void Init_();

} // namespace qk_db_
