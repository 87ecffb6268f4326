// Attributes: every named attribute identified to its number and type,
// every column of the record table,
// the identification quirks, an element's refusal, attribute references
// from names, and the scope, required and importance attributes read from
// tokens and written back.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_attr/attributes.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"

namespace {

using qk::DWORD;

// Result of one identification, gathered so that a case can check the outcome, the numbers and the
// message together. The zeros stand until the call fills them in.
struct TIdentified {
  bool ok = false;
  DWORD attribute = 0;
  DWORD type = 0;
  std::string error;
};

// Runs IdentifyAttribute1 with a fresh error buffer, so no message is carried over from an earlier
// call. Without an element the name alone decides; with one, the element can also refuse the
// attribute or narrow its type.
TIdentified Identify(const std::string& name, qk_expr::CDataElement* elem = nullptr) {
  TIdentified r;
  // The bound handed over is 127, the last index of the 128 bytes, which leaves room for the
  // terminator.
  char err[128] = "";
  r.ok = qk_attr::IdentifyAttribute1(127, err, elem, DWORD(name.size()), name.c_str(), r.attribute, r.type);
  r.error = err;
  return r;
}

// Number and type of every attribute that has a name.
const struct {
  // The names here are distinct, and the numbers rise with gaps at 72, 89 and 145, the records
  // that have no name. A new named attribute needs a row here as well as one in kRecordColumns.
  const char* name;
  DWORD number;
  // Must agree with the type column of kRecordColumns for the same number; the two tables are
  // checked separately, against GetAttributeType and against the record itself.
  DWORD type;
} kNamed[] = {
    {"section_name", 2, 14},
    {"section_kind", 3, 5},
    {"section_index", 4, 5},
    {"imported", 5, 2},
    {"exported", 6, 2},
    {"scope", 7, 14},
    {"opc_scope", 8, 14},
    {"java_scope", 9, 14},
    {"importance", 10, 14},
    {"required", 11, 14},
    {"server", 12, 14},
    {"client_access", 13, 14},
    {"connected", 14, 2},
    {"current_server_item", 15, 5},
    {"current_server", 16, 14},
    {"select_server_automatically", 17, 2},
    {"data_flow_mode", 18, 14},
    {"synchronized_state", 19, 14},
    {"clients", 20, 5},
    {"modified_externally", 21, 2},
    {"passive", 22, 2},
    {"name", 23, 14},
    {"long_name", 24, 14},
    {"type", 25, 5},
    {"kind", 26, 5},
    {"init_value", 27, 10},
    {"comment", 28, 14},
    {"backuped", 29, 2},
    {"modulo_arithmetic", 30, 2},
    {"value", 31, 13},
    {"value_real", 32, 10},
    {"value_boolean", 33, 2},
    {"value_string", 34, 14},
    {"low_index", 35, 8},
    {"high_index", 36, 8},
    {"dead_band", 37, 10},
    {"buffer_type", 38, 5},
    {"buffer_length", 39, 5},
    {"mask", 40, 14},
    {"color", 41, 5},
    {"font", 42, 14},
    {"lo_range", 43, 10},
    {"hi_range", 44, 10},
    {"lo_limit", 45, 10},
    {"hi_limit", 46, 10},
    {"driver_index", 47, 5},
    {"direction", 48, 14},
    {"time_stamp", 49, 10},
    {"time_stamp_year", 50, 8},
    {"time_stamp_month", 51, 5},
    {"time_stamp_day", 52, 5},
    {"time_stamp_jd", 53, 10},
    {"qos", 54, 5},
    {"fix", 55, 2},
    {"send_same_data", 56, 14},
    {"status", 57, 5},
    {"error", 58, 5},
    {"timeout", 59, 10},
    {"requests", 60, 10},
    {"acks", 61, 10},
    {"hits", 62, 10},
    {"rtt", 63, 10},
    {"last_ack", 64, 10},
    {"value_set", 65, 2},
    {"expression", 66, 14},
    {"timer", 67, 14},
    {"condition", 68, 14},
    {"period", 69, 10},
    {"offset", 70, 10},
    {"table_name", 71, 14},
    {"storage_method", 73, 14},
    {"history", 74, 10},
    {"dsn", 75, 14},
    {"user_name", 76, 14},
    {"password", 77, 14},
    {"database_timeout", 78, 10},
    {"field_name", 79, 14},
    {"database_last_rtt", 80, 10},
    {"database_avg_rtt", 81, 10},
    {"database_last_section_rtt", 82, 10},
    {"database_avg_section_rtt", 83, 10},
    {"archive_timer", 84, 14},
    {"archive_condition", 85, 14},
    {"archive_period", 86, 10},
    {"archive_offset", 87, 2},
    {"archive_table_name", 88, 14},
    {"archive_history", 90, 10},
    {"archive_dsn", 91, 14},
    {"archive_user_name", 92, 14},
    {"archive_password", 93, 14},
    {"archive_database_timeout", 94, 10},
    {"id", 95, 5},
    {"priority", 96, 8},
    {"message", 97, 14},
    {"warning_message", 98, 14},
    {"head", 99, 14},
    {"warning_head", 100, 14},
    {"text", 101, 14},
    {"warning_text", 102, 14},
    {"lo_warning", 103, 13},
    {"lo_warning_real", 104, 10},
    {"lo_warning_boolean", 105, 2},
    {"hi_warning", 106, 13},
    {"hi_warning_real", 107, 10},
    {"hi_warning_boolean", 108, 2},
    {"lo_alarm", 109, 13},
    {"lo_alarm_real", 110, 10},
    {"lo_alarm_boolean", 111, 2},
    {"hi_alarm", 112, 13},
    {"hi_alarm_real", 113, 10},
    {"hi_alarm_boolean", 114, 2},
    {"lo_warning_set_off_duration", 115, 10},
    {"hi_warning_set_off_duration", 116, 10},
    {"lo_alarm_set_off_duration", 117, 10},
    {"hi_alarm_set_off_duration", 118, 10},
    {"lo_warning_finish_duration", 119, 10},
    {"hi_warning_finish_duration", 120, 10},
    {"lo_alarm_finish_duration", 121, 10},
    {"hi_alarm_finish_duration", 122, 10},
    {"last_lo_warning", 123, 10},
    {"last_hi_warning", 124, 10},
    {"last_lo_alarm", 125, 10},
    {"last_hi_alarm", 126, 10},
    {"last_confirmation", 127, 10},
    {"confirmed_by", 128, 14},
    {"alarm_status", 129, 10},
    {"alarm_pending", 130, 2},
    {"warning_pending", 131, 2},
    {"driver", 132, 14},
    {"write_value", 133, 13},
    {"write_error", 134, 5},
    {"write_requests", 135, 10},
    {"write_acks", 136, 10},
    {"write_hits", 137, 10},
    {"write_rtt", 138, 10},
    {"write_last_ack", 139, 10},
    {"user0", 140, 14},
    {"user1", 141, 14},
    {"action", 142, 5},
    {"validity_time", 143, 10},
    {"value_valid", 144, 2},
};

// Named attributes that identification never gives: three by the reader's
// candidate lists, the rest by property bit 28 of their records.
const std::set<DWORD> kNotByName = {9, 17, 144, 61, 136, 78, 94};

// Goes both ways for each name: from number to name and type, then from name back to number and
// type. The names in kNotByName must pass the first half and fail the second.
TEST(Attributes, EveryNamedAttributeIsIdentifiedToItsNumberAndType) {
  const std::string unknown = "Neznámé jméno atributu"_cz;
  for (const auto& a : kNamed) {
    // Filled in by GetAttributeName with the number of characters, as its use as a string length
    // below shows: 5 for "scope".
    DWORD high = 0;
    const char* name = qk_attr::GetAttributeName(a.number, high);
    // An assertion and not an expectation, since the next line builds a string from the pointer.
    ASSERT_NE(name, nullptr) << a.number;
    EXPECT_EQ(std::string(name, high), a.name);
    EXPECT_EQ(qk_attr::GetAttributeType(a.number), a.type) << a.name;
    const TIdentified r = Identify(a.name);
    // These attributes have a name and a type but cannot be reached by name; the message must be
    // the same one an invented name gets. Take "acks": number 61 gives the name, yet the name does
    // not give 61.
    if (kNotByName.count(a.number)) {
      EXPECT_FALSE(r.ok) << a.name;
      EXPECT_EQ(r.error, unknown) << a.name;
      continue;
    }
    // Stops the test at the first name that fails, with the name and the message shown; attribute
    // and type would mean nothing after a failure.
    ASSERT_TRUE(r.ok) << a.name << ": " << r.error;
    EXPECT_EQ(r.attribute, a.number) << a.name;
    EXPECT_EQ(r.type, a.type) << a.name;
  }
  // Three groups without a name: 0 and 1 lie below the first record, 72, 89 and 145 have a record
  // but no name, and 146, 255 and the largest DWORD lie past the last record. The largest value
  // would expose a range check that wraps around.
  for (DWORD n : {0u, 1u, 72u, 89u, 145u, 146u, 255u, 0xFFFFFFFFu}) {
    // Starts at a value other than zero, so the check below proves that the call itself sets the
    // length to 0 when there is no name.
    DWORD high = 7;
    EXPECT_EQ(qk_attr::GetAttributeName(n, high), nullptr) << n;
    EXPECT_EQ(high, 0u);
  }
  // Records exist for 2 to 145; the numbers just outside must give a null record, and for 146 also
  // a type of 0.
  EXPECT_EQ(qk_attr::GetAttributeRecord(1), nullptr);
  EXPECT_EQ(qk_attr::GetAttributeRecord(146), nullptr);
  EXPECT_EQ(qk_attr::GetAttributeType(146), 0u);
  // The last record is present though it has no name, and refers to attribute 31, "value", as its
  // base.
  EXPECT_EQ(qk_attr::GetAttributeRecord(145)->Base, 31u);
}

// Every column of every record, 2 to 145, as the table of attributes lists
// them (a base of 0: no base).
const struct {
  // The base is the number of another attribute: value_real, value_boolean and value_string (32 to
  // 34) refer to 31, the parts of the time stamp (49 to 52) to 53, and both pending flags (130 and
  // 131) to 129. In the properties, bit 28 is 0x10000000; it is set in rows 61, 78, 94 and 136,
  // which are the four members of kNotByName refused because of their records. Changing that bit
  // in a record means changing the set too.
  DWORD number, type, refBits, kinds, properties, base, d1, d2, d3;
} kRecordColumns[] = {
    {2, 14, 0x45000000, 0, 0x8080018, 0, 2, 0, 0},  // section_name
    {3, 5, 0x45000000, 0, 0x8, 0, 2, 0, 0},  // section_kind
    {4, 5, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // section_index
    {5, 2, 0x45000000, 0xF00, 0x4000008, 0, 2, 0, 0},  // imported
    {6, 2, 0x45000000, 0xF00, 0x4000008, 0, 2, 0, 0},  // exported
    {7, 14, 0x45000000, 0xF00, 0xC180009, 0, 4, 0, 11},  // scope
    {8, 14, 0x45000000, 0xF00, 0x2C000009, 0, 4, 0, 11},  // opc_scope
    {9, 14, 0x45000000, 0xF00, 0x20000009, 0, 4, 0, 11},  // java_scope
    {10, 14, 0x45000000, 0xF00, 0x24000009, 0, 4, 0, 11},  // importance
    {11, 14, 0x45000000, 0xF00, 0x4020009, 0, 4, 0, 11},  // required
    {12, 14, 0, 0xF00, 0xC020003, 0, 2, 0, 21},  // server
    {13, 14, 0, 0xF00, 0x4040003, 0, 2, 0, 22},  // client_access
    {14, 2, 0x5000000, 0, 0x4000008, 0, 2, 0, 0},  // connected
    {15, 5, 0x5000000, 0, 0x4000008, 0, 2, 0, 0},  // current_server_item
    {16, 14, 0x5000000, 0, 0x4000008, 0, 2, 0, 0},  // current_server
    {17, 2, 0x1000000, 0xF00, 0x24000009, 0, 9, 0, 0},  // select_server_automatically
    {18, 14, 0x45000000, 0xE00, 0x400000D, 0, 2, 0, 0},  // data_flow_mode
    {19, 14, 0x5000000, 0xF00, 0x4000008, 0, 2, 0, 0},  // synchronized_state
    {20, 5, 0x5000000, 0xF00, 0x4000008, 0, 2, 0, 0},  // clients
    {21, 2, 0x5000000, 0xE00, 0x8, 0, 2, 0, 0},  // modified_externally
    {22, 2, 0x45000000, 0xF00, 0xD, 0, 9, 0, 0},  // passive
    {23, 14, 0x45000000, 0xF00, 0xC8000028, 0, 3, 0, 0},  // name
    {24, 14, 0x45000000, 0, 0x8, 0, 2, 0, 0},  // long_name
    {25, 5, 0x45000000, 0x700, 0x808002C, 0, 4, 0x3FF0, 4},  // type
    {26, 5, 0x45000000, 0, 0x8000008, 0, 2, 0, 0},  // kind
    {27, 10, 0x45000000, 0x600F00, 0x840000D, 0, 7, 0x203FF0, 0},  // init_value
    {28, 14, 0x45000000, 0xF00, 0x840000D, 0, 11, 0x80000, 0},  // comment
    {29, 2, 0x45000000, 0xF00, 0x40000D, 0, 9, 0x80000, 23},  // backuped
    {30, 2, 0x1000000, 0xE00, 0x80000D, 0, 9, 0x80000, 0},  // modulo_arithmetic
    {31, 13, 0x1000000, 0, 0x8, 0, 2, 0, 0},  // value
    {32, 10, 0x1000000, 0, 0x8, 31, 2, 0, 0},  // value_real
    {33, 2, 0x1000000, 0, 0x8, 31, 2, 0, 0},  // value_boolean
    {34, 14, 0x1000000, 0, 0x8, 31, 2, 0, 0},  // value_string
    {35, 8, 0x45000000, 0, 0x8280028, 0, 7, 0x201FE0, 0},  // low_index
    {36, 8, 0x45000000, 0, 0x8200028, 0, 7, 0x201FE0, 0},  // high_index
    {37, 10, 0x1000000, 0xE00, 0x80000D, 0, 7, 0x201FE0, 0},  // dead_band
    {38, 5, 0x45000000, 0x600, 0x800000C, 0, 4, 0x1FE0, 4},  // buffer_type
    {39, 5, 0x45000000, 0x600, 0x800000C, 0, 7, 0x201FE0, 0},  // buffer_length
    {40, 14, 0x1000000, 0xF00, 0x880000D, 0, 11, 0, 0},  // mask
    {41, 5, 0x1000000, 0xF00, 0x880000D, 0, 2, 0, 2},  // color
    {42, 14, 0x45000000, 0xF00, 0x40000D, 0, 2, 0, 1},  // font
    {43, 10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0},  // lo_range
    {44, 10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0},  // hi_range
    {45, 10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0},  // lo_limit
    {46, 10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0},  // hi_limit
    {47, 5, 0x45000000, 0x400, 0x848000C, 0, 7, 0x201FE0, 0},  // driver_index
    {48, 14, 0x45000000, 0x400, 0x800000D, 0, 4, 0, 11},  // direction
    {49, 10, 0x5000000, 0, 0x800008, 53, 2, 0, 0},  // time_stamp
    {50, 8, 0x5000000, 0, 0x800008, 53, 2, 0, 0},  // time_stamp_year
    {51, 5, 0x5000000, 0, 0x800008, 53, 2, 0, 0},  // time_stamp_month
    {52, 5, 0x5000000, 0, 0x800008, 53, 2, 0, 0},  // time_stamp_day
    {53, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // time_stamp_jd
    {54, 5, 0x1000000, 0, 0x800008, 0, 2, 0, 0},  // qos
    {55, 2, 0x1000000, 0, 0x8, 0, 2, 0, 0},  // fix
    {56, 14, 0x1000000, 0xE00, 0x80000D, 0, 4, 0, 11},  // send_same_data
    {57, 5, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // status
    {58, 5, 0x1000000, 0, 0x8, 0, 2, 0, 0},  // error
    {59, 10, 0x1000000, 0xE00, 0x810000D, 0, 7, 0x201FE0, 3},  // timeout
    {60, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // requests
    {61, 10, 0x5000000, 0, 0x10000008, 0, 2, 0, 0},  // acks
    {62, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // hits
    {63, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // rtt
    {64, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // last_ack
    {65, 2, 0x1000000, 0, 0x8, 0, 2, 0, 0},  // value_set
    {66, 14, 0x45000000, 0x800, 0x8480028, 0, 7, 0x201FE0, 0},  // expression
    {67, 14, 0x45000000, 0x100400, 0x8000009, 0, 7, 0x201FE0, 3},  // timer
    {68, 14, 0x5000000, 0x100000, 0x800000D, 0, 7, 0x10, 0},  // condition
    {69, 10, 0x45000000, 0x100400, 0x8400008, 0, 7, 0x201FE0, 3},  // period
    {70, 10, 0x45000000, 0x100000, 0x8400008, 0, 7, 0x201FE0, 3},  // offset
    {71, 14, 0x45000000, 0x600000, 0x480009, 0, 7, 0x202000, 0},  // table_name
    {72, 5, 0x45000000, 0x600000, 0x20400000, 0, 2, 0, 0},  // (none)
    // 73 without bit 28: an archive section's head names it, as the section
    // is written back.
    {73, 14, 0x45000000, 0x600000, 0x400009, 0, 4, 0, 11},  // storage_method
    {74, 10, 0x45000000, 0x600000, 0x400009, 0, 7, 0x201FE0, 24},  // history
    {75, 14, 0x45000000, 0x600000, 0x500009, 0, 7, 0x202000, 19},  // dsn
    {76, 14, 0x45000000, 0x600000, 0x400009, 0, 7, 0x202000, 0},  // user_name
    {77, 14, 0x45000000, 0x600000, 0x400009, 0, 7, 0x202000, 0},  // password
    {78, 10, 0x1000000, 0x600000, 0x1050000D, 0, 7, 0x201FE0, 3},  // database_timeout
    {79, 14, 0x45000000, 0x600000, 0x40000C, 0, 7, 0x202000, 0},  // field_name
    {80, 10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0},  // database_last_rtt
    {81, 10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0},  // database_avg_rtt
    {82, 10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0},  // database_last_section_rtt
    {83, 10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0},  // database_avg_section_rtt
    {84, 14, 0x45000000, 0x400000, 0x8000009, 0, 7, 0x202000, 3},  // archive_timer
    {85, 14, 0x5000000, 0x100000, 0x9, 0, 7, 0x10, 0},  // archive_condition
    {86, 10, 0x45000000, 0x400000, 0x400008, 0, 7, 0x201FE0, 3},  // archive_period
    {87, 2, 0x45000000, 0x400000, 0x400008, 0, 7, 0x201FE0, 3},  // archive_offset
    {88, 14, 0x45000000, 0x400000, 0x480009, 0, 7, 0x202000, 0},  // archive_table_name
    {89, 5, 0x45000000, 0x600000, 0x20400000, 0, 2, 0, 0},  // (none)
    {90, 10, 0x45000000, 0x400000, 0x400009, 0, 7, 0x201FE0, 24},  // archive_history
    {91, 14, 0x45000000, 0x400000, 0x500009, 0, 7, 0x202000, 19},  // archive_dsn
    {92, 14, 0x45000000, 0x400000, 0x400009, 0, 7, 0x202000, 0},  // archive_user_name
    {93, 14, 0x45000000, 0x400000, 0x400009, 0, 7, 0x202000, 0},  // archive_password
    {94, 10, 0x1000000, 0xE00, 0x1050000D, 0, 7, 0x201FE0, 3},  // archive_database_timeout
    {95, 5, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x202000, 0},  // id
    {96, 8, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 0},  // priority
    {97, 14, 0x5000000, 0x400000, 0x880000D, 0, 7, 0x2000, 0},  // message
    {98, 14, 0x5000000, 0x400000, 0x80000D, 0, 7, 0x2000, 0},  // warning_message
    {99, 14, 0x45000000, 0x400000, 0x8400009, 0, 7, 0x2000, 0},  // head
    {100, 14, 0x45000000, 0x400000, 0x400009, 0, 7, 0x2000, 0},  // warning_head
    {101, 14, 0x5000000, 0x400000, 0x8, 0, 7, 0x2000, 0},  // text
    {102, 14, 0x5000000, 0x400000, 0x8, 0, 7, 0x2000, 0},  // warning_text
    {103, 13, 0x5000000, 0x400000, 0x80000D, 0, 7, 0x1FF0, 0},  // lo_warning
    {104, 10, 0x5000000, 0x400000, 0x800008, 103, 2, 0, 0},  // lo_warning_real
    {105, 2, 0x5000000, 0x400000, 0x800008, 103, 2, 0, 0},  // lo_warning_boolean
    {106, 13, 0x5000000, 0x400000, 0x80000D, 0, 7, 0x1FF0, 0},  // hi_warning
    {107, 10, 0x5000000, 0x400000, 0x800008, 106, 2, 0, 0},  // hi_warning_real
    {108, 2, 0x5000000, 0x400000, 0x800008, 106, 2, 0, 0},  // hi_warning_boolean
    {109, 13, 0x5000000, 0x400000, 0x880000D, 0, 7, 0x1FF0, 0},  // lo_alarm
    {110, 10, 0x5000000, 0x400000, 0x800008, 109, 2, 0, 0},  // lo_alarm_real
    {111, 2, 0x5000000, 0x400000, 0x800008, 109, 2, 0, 0},  // lo_alarm_boolean
    {112, 13, 0x5000000, 0x400000, 0x880000D, 0, 7, 0x1FF0, 0},  // hi_alarm
    {113, 10, 0x5000000, 0x400000, 0x800008, 112, 2, 0, 0},  // hi_alarm_real
    {114, 2, 0x5000000, 0x400000, 0x800008, 112, 2, 0, 0},  // hi_alarm_boolean
    {115, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // lo_warning_set_off_duration
    {116, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // hi_warning_set_off_duration
    {117, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // lo_alarm_set_off_duration
    {118, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // hi_alarm_set_off_duration
    {119, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // lo_warning_finish_duration
    {120, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // hi_warning_finish_duration
    {121, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // lo_alarm_finish_duration
    {122, 10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3},  // hi_alarm_finish_duration
    {123, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // last_lo_warning
    {124, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // last_hi_warning
    {125, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // last_lo_alarm
    {126, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // last_hi_alarm
    {127, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // last_confirmation
    {128, 14, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // confirmed_by
    {129, 10, 0x5000000, 0, 0x800008, 0, 2, 0, 0},  // alarm_status
    {130, 2, 0x5000000, 0, 0x800008, 129, 2, 0, 0},  // alarm_pending
    {131, 2, 0x5000000, 0, 0x800008, 129, 2, 0, 0},  // warning_pending
    {132, 14, 0x45000000, 0x400, 0x848000D, 0, 3, 0, 8},  // driver
    {133, 13, 0x1000000, 0, 0x8, 0, 2, 0, 0},  // write_value
    {134, 5, 0x1000000, 0, 0x8, 0, 2, 0, 0},  // write_error
    {135, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // write_requests
    {136, 10, 0x5000000, 0, 0x10000008, 0, 2, 0, 0},  // write_acks
    {137, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // write_hits
    {138, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // write_rtt
    {139, 10, 0x5000000, 0, 0x8, 0, 2, 0, 0},  // write_last_ack
    {140, 14, 0x1000000, 0xF00, 0xD, 0, 7, 0x202000, 0},  // user0
    {141, 14, 0x1000000, 0xF00, 0xD, 0, 7, 0x202000, 0},  // user1
    {142, 5, 0x1000000, 0x100000, 0x80000D, 0, 4, 0, 11},  // action
    {143, 10, 0x1000000, 0xE00, 0x900009, 0, 7, 0x201FE0, 3},  // validity_time
    {144, 2, 0x45000000, 0xF00, 0x8, 0, 2, 0, 0},  // value_valid
    {145, 14, 0x1000000, 0xF00, 0x20000008, 31, 2, 0, 0},  // (none)
};

// Counts rows at compile time: 145 - 2 + 1 = 144. It notices a lost or added row but not a number
// given twice, so the numbers must be kept consecutive by hand.
static_assert(std::size(kRecordColumns) == 144, "one line for each of the numbers 2 to 145");

// Looks up each row by its number and not by its position, so the order of the rows does not
// matter to the comparison.
TEST(Attributes, EveryRecordHoldsItsColumns) {
  for (const auto& c : kRecordColumns) {
    // Adds the attribute's number to each failure message below; the columns alone would not tell
    // which record differs.
    SCOPED_TRACE(c.number);
    const qk_attr::TAttributeRecord* r = qk_attr::GetAttributeRecord(c.number);
    // Ends the test on a missing record, because the column checks dereference the pointer.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Type, c.type);
    EXPECT_EQ(r->RefBits, c.refBits);
    EXPECT_EQ(r->Kinds, c.kinds);
    EXPECT_EQ(r->Properties, c.properties);
    EXPECT_EQ(r->Base, c.base);
    EXPECT_EQ(r->D1, c.d1);
    EXPECT_EQ(r->D2, c.d2);
    EXPECT_EQ(r->D3, c.d3);
  }
}

// Pins down matching that is looser than whole names. "l", "n" and "s" alone give 33, 32 and 34;
// the listed names starting with "sh" give 145, an attribute that GetAttributeName has no name
// for. Text after "user0" or "user1" is ignored, so "user1_tail" is 141, while "user2" and "user"
// fail and "user_name" is still 76. Case counts: "Hi_limit" fails where "hi_limit" gives 46. An
// empty name fails like an unknown one.
TEST(Attributes, IdentificationQuirks) {
  const struct {
    const char* name;
    bool ok;
    // Zeros in the rows that fail are only filler; the loop compares these two columns for
    // successful rows alone.
    DWORD attribute, type;
  } cases[] = {
      {"l", true, 33, 2},          {"n", true, 32, 10},         {"s", true, 34, 14},
      {"sh", true, 145, 14},       {"shx", true, 145, 14},      {"short_whatever", true, 145, 14},
      {"user0", true, 140, 14},    {"user1", true, 141, 14},    {"user1_tail", true, 141, 14},
      {"user0x", true, 140, 14},   {"user_name", true, 76, 14}, {"user2", false, 0, 0},
      {"user", false, 0, 0},       {"acks", false, 0, 0},       {"write_acks", false, 0, 0},
      {"value_valid", false, 0, 0}, {"Hi_limit", false, 0, 0},  {"hi_limit", true, 46, 10},
      {"x", false, 0, 0},          {"", false, 0, 0},           {"server", true, 12, 14},
      {"value", true, 31, 13},
  };
  for (const auto& c : cases) {
    const TIdentified r = Identify(c.name);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    // A failed identification is judged by its message alone; what it leaves in attribute and type
    // is not part of the check.
    if (c.ok) {
      EXPECT_EQ(r.attribute, c.attribute) << c.name;
      EXPECT_EQ(r.type, c.type) << c.name;
    } else {
      EXPECT_EQ(r.error, "Neznámé jméno atributu"_cz) << c.name;
    }
  }
}

// The same names asked for with an element at hand. There are three outcomes: accepted, known but
// not defined for this element, and unknown. The two refusals have different messages, and the
// first of them names the attribute.
TEST(Attributes, AnElementDecides) {
  // A real number channel, which has limits; the string element below has none and serves as the
  // counterexample.
  qk_expr::CDataElement real;
  real.Type = qk_def::vtLongReal;
  real.Kind = qk_expr::dekChannel;
  qk_expr::CDataElement text;
  text.Type = qk_def::vtString;

  TIdentified r = Identify("hi_limit", &real);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.attribute, 46u);
  EXPECT_EQ(r.type, 10u);
  // The type now comes from the element: "value" gives 13 when no element is passed, but 14 for
  // this string element.
  r = Identify("value", &text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.type, 14u);

  // The name and the number are the same as in the accepted case above; only the element's type
  // differs.
  r = Identify("hi_limit", &text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Atribut hi_limit není pro specifikovaný datový element definován"_cz);
  r = Identify("low_index", &real);  // not an array
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Atribut low_index není pro specifikovaný datový element definován"_cz);
  // The same name succeeds without an element, as the quirks test shows. With one it is refused as
  // unknown, not as undefined for the element. The reference bits in its record are 0.
  r = Identify("server", &real);  // declaration only: not through a reference
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Neznámé jméno atributu"_cz);

  // The handle made here has to carry three things at once: the element, the attribute's number
  // and the kind with its extra bits. The checks below take each of them out again.
  qk_expr::TDELongHandle ref = 0;
  DWORD type = 0;
  char err[64] = "";
  // 7 is the length of "comment" and 63 the last index of err. An assertion, because the handle is
  // of no use if the call fails.
  ASSERT_TRUE(qk_attr::IdentifyAttribute2(63, err, &real, 7, "comment", ref, type));
  EXPECT_EQ(qk_expr::GetDEElem(ref), &real);
  EXPECT_TRUE(qk_attr::IsAttribute1(ref));
  EXPECT_EQ(qk_attr::GetAttributeIndex1(ref), 28u);
  // The kind shares its value with the reference bits, so it has to be masked before it can be
  // compared with the element's own kind.
  EXPECT_EQ(qk_expr::GetDEKind(ref) & qk_expr::kDEKindMask, qk_expr::dekChannel);
  EXPECT_EQ(type, 14u);
  // The value is that of the refBits column in row 28. Masking with the same number checks that
  // all its bits are set, whatever other bits the kind holds.
  EXPECT_EQ(qk_expr::GetDEKind(ref) & 0x45000000u, 0x45000000u);  // the record's reference bits
}

// In a fresh copy of the program: other modules' starts, run by the cases
// before, start these modules too.
TEST(Attributes, ModuleStartRunsOnce) {
  // In this style the child process runs the test program again from its start instead of
  // continuing from a fork, so counters raised by earlier tests are back at their initial values.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the verdict out of the child: 2 if the module had already been started,
  // 1 if a count is wrong, 0 if all is well. The keyword count is compared with its value just
  // before the calls and must rise by exactly one, however often the start is repeated.
  EXPECT_EXIT(
      {
        if (qk_attr::InitCallCount() != 0) std::exit(2);
        const DWORD keywords = qk_keyw::InitCallCount();
        qk_attr_::Init_();
        qk_attr_::Init_();
        qk_attr::Init_();
        std::exit(qk_attr::InitCallCount() == 2u && qk_keyw::InitCallCount() == keywords + 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// --- Section attributes through the compiler's tokens --------------------------

class SectionAttributes : public ::testing::Test {
 protected:
  // Declared before the element that points to it, so it is destroyed after the element.
  qk_test::CTestCompiler compiler;
  qk_expr::CIdTreeElem elem;
  char err[128] = "";

  // Ties the element to the test compiler, without which every reader would return false at once.
  // The name "s" is the one expected later in the recorded errors.
  void SetUp() override {
    elem.PExpressionEngine = &compiler;
    elem.SetId(1, "s");
  }
  // Sets new text and forgets the recorded errors and the message, so that several sources can be
  // read in one test and each is judged alone.
  void Source(const std::string& text) {
    compiler.SetSource(text);
    compiler.Errors.clear();
    err[0] = 0;
  }
};

// Each keyword is read twice, once as for a section and once as for an imported module, and its
// bits are then turned back into text. A refused word must not stop the reading.
TEST_F(SectionAttributes, ScopeKeywordsReadAndWrittenBack) {
  const struct {
    const char* word;
    bool all;     // accepted in a section
    bool module;  // accepted in an imported module
    // The shared bit is 0x2000, the imported one 0x1000 and the remote one 0x4000, so
    // shared_remotely is 0x6000. The synchronized scope has all three plus the importance bit
    // 0x2000000, giving 0x2007000.
    DWORD bits;
  } words[] = {
      {"private", true, false, 0},
      {"shared_locally", true, false, 0x2000},
      {"imported_locally", true, true, 0x1000},
      {"shared_remotely", true, false, 0x6000},
      {"imported_remotely", true, true, 0x5000},
      {"synchronized_shared_remotely", true, false, 0x2007000},
  };
  for (const auto& w : words) {
    // sharingScopes stays false here, so all == false means neither switch is set, which is the
    // imported module's case.
    for (const bool all : {true, false}) {
      // The word after the semicolon is there to show where the reader stops.
      Source(std::string("= ") + w.word + "; next");
      DWORD flags = 0x60007001;  // scope bits set before, bit 0 untouched
      // Must succeed for refused words too: these are reported through the compiler's error list
      // and not through the result.
      ASSERT_TRUE(elem.ReadScopeAttribute(127, err, all, false, true, flags)) << w.word << err;
      const bool accepted = all ? w.all : w.module;
      // From 0x60007001 only bit 0 may remain, plus the bits of an accepted word. After
      // "imported_locally" that is 0x1001; after a refused word it is 0x1.
      EXPECT_EQ(flags, 0x1u | (accepted ? w.bits : 0)) << w.word << " " << all;
      if (accepted) {
        EXPECT_TRUE(compiler.Errors.empty()) << w.word;
      } else {
        // The size is asserted first, since the next lines use the first element of the list.
        ASSERT_EQ(compiler.Errors.size(), 1u) << w.word;
        EXPECT_EQ(compiler.Errors[0].Text, "Očekáváno imported_locally imported_remotely"_cz);
        EXPECT_EQ(compiler.Errors[0].Name, "s");
      }
      ASSERT_TRUE(compiler.ReadSomeToken(127, err, vtape::tkIdentifier));  // reading went on
      EXPECT_STREQ(compiler.TokenText(), "next");
    }
    char buf[64] = "";
    // An indent of 1 gives two blanks. Private has no bits and is therefore expected as "  scope =
    // " with no word.
    qk_expr::CIdTreeElem::ScopeAttributeToString(w.bits, 1, false, 63, buf);
    EXPECT_EQ(std::string(buf), std::string("  scope = ") + (w.bits ? w.word : ""));
  }
  // The unframed form, with neither "=" nor ";" in the source. An unknown word clears the old bits
  // 0x7000 and leaves one error, whose text here lists all six scopes.
  Source("public");
  DWORD flags = 0x7000;
  ASSERT_TRUE(elem.ReadScopeAttribute(127, err, true, false, false, flags));
  EXPECT_EQ(flags, 0u);
  ASSERT_EQ(compiler.Errors.size(), 1u);
  EXPECT_EQ(compiler.Errors[0].Text,
            "Očekáváno private shared_locally shared_remotely imported_locally imported_remotely "
            "synchronized_shared_remotely"_cz);
  Source("shared_locally");
  ASSERT_TRUE(elem.ReadScopeAttribute(127, err, false, true, false, flags));
  ASSERT_EQ(compiler.Errors.size(), 1u);
  EXPECT_EQ(compiler.Errors[0].Text, "Očekáváno private shared_locally shared_remotely"_cz);
}

// Faults in the tokens themselves, in contrast to unknown words, make a reader return false with
// the message in err. The four sources lack in turn the "=", the ";" and, twice, the identifier; a
// quoted word does not count as one.
TEST_F(SectionAttributes, MissingTokensFail) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"private;", "Očekáváno ="_cz},
      {"= private", "Očekáván ;"_cz},
      {"= ;", "Očekáván identifikátor"_cz},
      {"= 'private';", "Očekáván identifikátor"_cz},
  };
  for (const auto& c : cases) {
    // The three readers share the opening and the closing check, so each source must give the same
    // message from all of them.
    for (int which = 0; which < 3; ++which) {
      Source(c.source);
      DWORD flags = 0;
      // Starts as true, so a number that selects no reader would fail the expectation and not pass
      // by accident.
      bool ok = true;
      if (which == 0) ok = elem.ReadScopeAttribute(127, err, true, false, true, flags);
      if (which == 1) ok = elem.ReadRequiredAttribute(127, err, true, flags);
      if (which == 2) ok = elem.ReadImportanceAttribute(127, err, true, flags);
      EXPECT_FALSE(ok) << c.source << " " << which;
      EXPECT_EQ(std::string(err), c.error) << c.source << " " << which;
    }
  }
}

// Covers both remaining attributes: known words replace the old bits and are written back, unknown
// words clear the bits and are reported while the reader still returns true.
TEST_F(SectionAttributes, RequiredAndImportance) {
  const struct {
    const char* word;
    DWORD bits;
    // Kept apart from the word that is read because "default" does not survive the round trip: it
    // sets the same bit as "on_startup" and is written as such.
    const char* written;
  } required[] = {{"default", 0x200000, "on_startup"},
                  {"on_startup", 0x200000, "on_startup"},
                  {"continuously", 0x100000, "continuously"},
                  {"not_required", 0, "not_required"}};
  for (const auto& r : required) {
    Source(std::string("= ") + r.word + ";");
    // Both required bits are set beforehand, along with bit 0. "continuously" must thus give
    // 0x100001, which shows that the old bits are replaced and bits outside the attribute are
    // kept.
    DWORD flags = 0x300001;
    ASSERT_TRUE(elem.ReadRequiredAttribute(127, err, true, flags)) << r.word;
    EXPECT_EQ(flags, 0x1u | r.bits) << r.word;
    EXPECT_TRUE(compiler.Errors.empty());
    char buf[64] = "";
    qk_expr::CIdTreeElem::RequiredAttributeToString(flags, 0, false, 63, buf);
    EXPECT_EQ(std::string(buf), std::string("required = ") + r.written);
  }
  // Read unframed, as a single word. The result is true, but the flags end up at 0 and one error
  // is recorded.
  Source("sometimes");
  DWORD flags = 0x300000;
  ASSERT_TRUE(elem.ReadRequiredAttribute(127, err, false, flags));
  EXPECT_EQ(flags, 0u);
  ASSERT_EQ(compiler.Errors.size(), 1u);
  EXPECT_EQ(compiler.Errors[0].Text, "Očekáváno default on_startup continuously"_cz);

  const struct {
    const char* word;
    // 0x2000000 is common to all three; the word's own bit is added to it: 0x4000000 for primary,
    // 0x8000000 for sibling and 0x10000000 for backup.
    DWORD bits;
  } importance[] = {{"primary", 0x6000000}, {"sibling", 0xA000000}, {"backup", 0x12000000}};
  for (const auto& i : importance) {
    Source(i.word);
    // All four importance bits and bit 0, so a bit that is not cleared would show up in the
    // comparison.
    DWORD f = 0x1E000001;
    ASSERT_TRUE(elem.ReadImportanceAttribute(127, err, false, f)) << i.word;
    EXPECT_EQ(f, 0x1u | i.bits);
    // Filled beforehand to show that the full form discards what the buffer held; an indent of 2
    // then gives four blanks.
    char buf[64] = "x";
    qk_expr::CIdTreeElem::ImportanceAttributeToString(f, 2, false, 63, buf);
    EXPECT_EQ(std::string(buf), std::string("    importance = ") + i.word);
  }
  Source("tertiary");
  // Set anew because the variable is still 0 from the required case, and clearing could not be
  // seen on that value.
  flags = 0x1E000000;
  ASSERT_TRUE(elem.ReadImportanceAttribute(127, err, false, flags));
  EXPECT_EQ(flags, 0u);
  ASSERT_EQ(compiler.Errors.size(), 1u);
  EXPECT_EQ(compiler.Errors[0].Text, "Očekáváno primary sibling backup"_cz);
  char buf[64] = "";
  // With no importance bit there is no word to write, so the text ends after " = ".
  qk_expr::CIdTreeElem::ImportanceAttributeToString(0, 0, false, 63, buf);
  EXPECT_STREQ(buf, "importance = ");
  // The value-only form is the opposite case: the text already in the buffer must stay in front,
  // and the indent of 3 must have no effect.
  std::strcpy(buf, "x: ");
  qk_expr::CIdTreeElem::ScopeAttributeToString(0x2000, 3, true, 63, buf);
  EXPECT_STREQ(buf, "x: shared_locally");
}

}  // namespace
