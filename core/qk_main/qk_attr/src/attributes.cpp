// The attribute table, identification of attributes by name and
// attribute references.
#include "qk_attr/attributes.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"
#include "rtbase/str.h"

namespace qk_attr {

namespace {

// Records of attributes 2 to 145: type, reference bits, kinds, properties,
// base, d1, d2, d3.
const TAttributeRecord kRecords[kLastAttribute - kFirstAttribute + 1] = {
    {14, 0x45000000, 0, 0x8080018, 0, 2, 0, 0}, // 2 section_name
    {5, 0x45000000, 0, 0x8, 0, 2, 0, 0}, // 3 section_kind
    {5, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 4 section_index
    {2, 0x45000000, 0xF00, 0x4000008, 0, 2, 0, 0}, // 5 imported
    {2, 0x45000000, 0xF00, 0x4000008, 0, 2, 0, 0}, // 6 exported
    {14, 0x45000000, 0xF00, 0xC180009, 0, 4, 0, 11}, // 7 scope
    {14, 0x45000000, 0xF00, 0x2C000009, 0, 4, 0, 11}, // 8 opc_scope
    {14, 0x45000000, 0xF00, 0x20000009, 0, 4, 0, 11}, // 9 java_scope
    {14, 0x45000000, 0xF00, 0x24000009, 0, 4, 0, 11}, // 10 importance
    {14, 0x45000000, 0xF00, 0x4020009, 0, 4, 0, 11}, // 11 required
    {14, 0, 0xF00, 0xC020003, 0, 2, 0, 21}, // 12 server
    {14, 0, 0xF00, 0x4040003, 0, 2, 0, 22}, // 13 client_access
    {2, 0x5000000, 0, 0x4000008, 0, 2, 0, 0}, // 14 connected
    {5, 0x5000000, 0, 0x4000008, 0, 2, 0, 0}, // 15 current_server_item
    {14, 0x5000000, 0, 0x4000008, 0, 2, 0, 0}, // 16 current_server
    {2, 0x1000000, 0xF00, 0x24000009, 0, 9, 0, 0}, // 17 select_server_automatically
    {14, 0x45000000, 0xE00, 0x400000D, 0, 2, 0, 0}, // 18 data_flow_mode
    {14, 0x5000000, 0xF00, 0x4000008, 0, 2, 0, 0}, // 19 synchronized_state
    {5, 0x5000000, 0xF00, 0x4000008, 0, 2, 0, 0}, // 20 clients
    {2, 0x5000000, 0xE00, 0x8, 0, 2, 0, 0}, // 21 modified_externally
    {2, 0x45000000, 0xF00, 0xD, 0, 9, 0, 0}, // 22 passive
    {14, 0x45000000, 0xF00, 0xC8000028, 0, 3, 0, 0}, // 23 name
    {14, 0x45000000, 0, 0x8, 0, 2, 0, 0}, // 24 long_name
    {5, 0x45000000, 0x700, 0x808002C, 0, 4, 0x3FF0, 4}, // 25 type
    {5, 0x45000000, 0, 0x8000008, 0, 2, 0, 0}, // 26 kind
    {10, 0x45000000, 0x600F00, 0x840000D, 0, 7, 0x203FF0, 0}, // 27 init_value
    {14, 0x45000000, 0xF00, 0x840000D, 0, 11, 0x80000, 0}, // 28 comment
    {2, 0x45000000, 0xF00, 0x40000D, 0, 9, 0x80000, 23}, // 29 backuped
    {2, 0x1000000, 0xE00, 0x80000D, 0, 9, 0x80000, 0}, // 30 modulo_arithmetic
    {13, 0x1000000, 0, 0x8, 0, 2, 0, 0}, // 31 value
    {10, 0x1000000, 0, 0x8, 31, 2, 0, 0}, // 32 value_real
    {2, 0x1000000, 0, 0x8, 31, 2, 0, 0}, // 33 value_boolean
    {14, 0x1000000, 0, 0x8, 31, 2, 0, 0}, // 34 value_string
    {8, 0x45000000, 0, 0x8280028, 0, 7, 0x201FE0, 0}, // 35 low_index
    {8, 0x45000000, 0, 0x8200028, 0, 7, 0x201FE0, 0}, // 36 high_index
    {10, 0x1000000, 0xE00, 0x80000D, 0, 7, 0x201FE0, 0}, // 37 dead_band
    {5, 0x45000000, 0x600, 0x800000C, 0, 4, 0x1FE0, 4}, // 38 buffer_type
    {5, 0x45000000, 0x600, 0x800000C, 0, 7, 0x201FE0, 0}, // 39 buffer_length
    {14, 0x1000000, 0xF00, 0x880000D, 0, 11, 0, 0}, // 40 mask
    {5, 0x1000000, 0xF00, 0x880000D, 0, 2, 0, 2}, // 41 color
    {14, 0x45000000, 0xF00, 0x40000D, 0, 2, 0, 1}, // 42 font
    {10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0}, // 43 lo_range
    {10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0}, // 44 hi_range
    {10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0}, // 45 lo_limit
    {10, 0x45000000, 0xE00, 0x2040000D, 0, 7, 0x201FE0, 0}, // 46 hi_limit
    {5, 0x45000000, 0x400, 0x848000C, 0, 7, 0x201FE0, 0}, // 47 driver_index
    {14, 0x45000000, 0x400, 0x800000D, 0, 4, 0, 11}, // 48 direction
    {10, 0x5000000, 0, 0x800008, 53, 2, 0, 0}, // 49 time_stamp
    {8, 0x5000000, 0, 0x800008, 53, 2, 0, 0}, // 50 time_stamp_year
    {5, 0x5000000, 0, 0x800008, 53, 2, 0, 0}, // 51 time_stamp_month
    {5, 0x5000000, 0, 0x800008, 53, 2, 0, 0}, // 52 time_stamp_day
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 53 time_stamp_jd
    {5, 0x1000000, 0, 0x800008, 0, 2, 0, 0}, // 54 qos
    {2, 0x1000000, 0, 0x8, 0, 2, 0, 0}, // 55 fix
    {14, 0x1000000, 0xE00, 0x80000D, 0, 4, 0, 11}, // 56 send_same_data
    {5, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 57 status
    {5, 0x1000000, 0, 0x8, 0, 2, 0, 0}, // 58 error
    {10, 0x1000000, 0xE00, 0x810000D, 0, 7, 0x201FE0, 3}, // 59 timeout
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 60 requests
    {10, 0x5000000, 0, 0x10000008, 0, 2, 0, 0}, // 61 acks
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 62 hits
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 63 rtt
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 64 last_ack
    {2, 0x1000000, 0, 0x8, 0, 2, 0, 0}, // 65 value_set
    {14, 0x45000000, 0x800, 0x8480028, 0, 7, 0x201FE0, 0}, // 66 expression
    {14, 0x45000000, 0x100400, 0x8000009, 0, 7, 0x201FE0, 3}, // 67 timer
    {14, 0x5000000, 0x100000, 0x800000D, 0, 7, 0x10, 0}, // 68 condition
    {10, 0x45000000, 0x100400, 0x8400008, 0, 7, 0x201FE0, 3}, // 69 period
    {10, 0x45000000, 0x100000, 0x8400008, 0, 7, 0x201FE0, 3}, // 70 offset
    {14, 0x45000000, 0x600000, 0x480009, 0, 7, 0x202000, 0}, // 71 table_name
    {5, 0x45000000, 0x600000, 0x20400000, 0, 2, 0, 0}, // 72 (no name)
    // 73 is named in an archive section's head (table or journal), as its
    // section writes it back.
    {14, 0x45000000, 0x600000, 0x400009, 0, 4, 0, 11}, // 73 storage_method
    {10, 0x45000000, 0x600000, 0x400009, 0, 7, 0x201FE0, 24}, // 74 history
    {14, 0x45000000, 0x600000, 0x500009, 0, 7, 0x202000, 19}, // 75 dsn
    {14, 0x45000000, 0x600000, 0x400009, 0, 7, 0x202000, 0}, // 76 user_name
    {14, 0x45000000, 0x600000, 0x400009, 0, 7, 0x202000, 0}, // 77 password
    {10, 0x1000000, 0x600000, 0x1050000D, 0, 7, 0x201FE0, 3}, // 78 database_timeout
    {14, 0x45000000, 0x600000, 0x40000C, 0, 7, 0x202000, 0}, // 79 field_name
    {10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0}, // 80 database_last_rtt
    {10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0}, // 81 database_avg_rtt
    {10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0}, // 82 database_last_section_rtt
    {10, 0x1000000, 0x600000, 0x20000008, 0, 2, 0, 0}, // 83 database_avg_section_rtt
    {14, 0x45000000, 0x400000, 0x8000009, 0, 7, 0x202000, 3}, // 84 archive_timer
    {14, 0x5000000, 0x100000, 0x9, 0, 7, 0x10, 0}, // 85 archive_condition
    {10, 0x45000000, 0x400000, 0x400008, 0, 7, 0x201FE0, 3}, // 86 archive_period
    {2, 0x45000000, 0x400000, 0x400008, 0, 7, 0x201FE0, 3}, // 87 archive_offset
    {14, 0x45000000, 0x400000, 0x480009, 0, 7, 0x202000, 0}, // 88 archive_table_name
    {5, 0x45000000, 0x600000, 0x20400000, 0, 2, 0, 0}, // 89 (no name)
    {10, 0x45000000, 0x400000, 0x400009, 0, 7, 0x201FE0, 24}, // 90 archive_history
    {14, 0x45000000, 0x400000, 0x500009, 0, 7, 0x202000, 19}, // 91 archive_dsn
    {14, 0x45000000, 0x400000, 0x400009, 0, 7, 0x202000, 0}, // 92 archive_user_name
    {14, 0x45000000, 0x400000, 0x400009, 0, 7, 0x202000, 0}, // 93 archive_password
    {10, 0x1000000, 0xE00, 0x1050000D, 0, 7, 0x201FE0, 3}, // 94 archive_database_timeout
    {5, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x202000, 0}, // 95 id
    {8, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 0}, // 96 priority
    {14, 0x5000000, 0x400000, 0x880000D, 0, 7, 0x2000, 0}, // 97 message
    {14, 0x5000000, 0x400000, 0x80000D, 0, 7, 0x2000, 0}, // 98 warning_message
    {14, 0x45000000, 0x400000, 0x8400009, 0, 7, 0x2000, 0}, // 99 head
    {14, 0x45000000, 0x400000, 0x400009, 0, 7, 0x2000, 0}, // 100 warning_head
    {14, 0x5000000, 0x400000, 0x8, 0, 7, 0x2000, 0}, // 101 text
    {14, 0x5000000, 0x400000, 0x8, 0, 7, 0x2000, 0}, // 102 warning_text
    {13, 0x5000000, 0x400000, 0x80000D, 0, 7, 0x1FF0, 0}, // 103 lo_warning
    {10, 0x5000000, 0x400000, 0x800008, 103, 2, 0, 0}, // 104 lo_warning_real
    {2, 0x5000000, 0x400000, 0x800008, 103, 2, 0, 0}, // 105 lo_warning_boolean
    {13, 0x5000000, 0x400000, 0x80000D, 0, 7, 0x1FF0, 0}, // 106 hi_warning
    {10, 0x5000000, 0x400000, 0x800008, 106, 2, 0, 0}, // 107 hi_warning_real
    {2, 0x5000000, 0x400000, 0x800008, 106, 2, 0, 0}, // 108 hi_warning_boolean
    {13, 0x5000000, 0x400000, 0x880000D, 0, 7, 0x1FF0, 0}, // 109 lo_alarm
    {10, 0x5000000, 0x400000, 0x800008, 109, 2, 0, 0}, // 110 lo_alarm_real
    {2, 0x5000000, 0x400000, 0x800008, 109, 2, 0, 0}, // 111 lo_alarm_boolean
    {13, 0x5000000, 0x400000, 0x880000D, 0, 7, 0x1FF0, 0}, // 112 hi_alarm
    {10, 0x5000000, 0x400000, 0x800008, 112, 2, 0, 0}, // 113 hi_alarm_real
    {2, 0x5000000, 0x400000, 0x800008, 112, 2, 0, 0}, // 114 hi_alarm_boolean
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 115 lo_warning_set_off_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 116 hi_warning_set_off_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 117 lo_alarm_set_off_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 118 hi_alarm_set_off_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 119 lo_warning_finish_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 120 hi_warning_finish_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 121 lo_alarm_finish_duration
    {10, 0x45000000, 0x400000, 0x40000D, 0, 7, 0x201FE0, 3}, // 122 hi_alarm_finish_duration
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 123 last_lo_warning
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 124 last_hi_warning
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 125 last_lo_alarm
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 126 last_hi_alarm
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 127 last_confirmation
    {14, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 128 confirmed_by
    {10, 0x5000000, 0, 0x800008, 0, 2, 0, 0}, // 129 alarm_status
    {2, 0x5000000, 0, 0x800008, 129, 2, 0, 0}, // 130 alarm_pending
    {2, 0x5000000, 0, 0x800008, 129, 2, 0, 0}, // 131 warning_pending
    {14, 0x45000000, 0x400, 0x848000D, 0, 3, 0, 8}, // 132 driver
    {13, 0x1000000, 0, 0x8, 0, 2, 0, 0}, // 133 write_value
    {5, 0x1000000, 0, 0x8, 0, 2, 0, 0}, // 134 write_error
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 135 write_requests
    {10, 0x5000000, 0, 0x10000008, 0, 2, 0, 0}, // 136 write_acks
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 137 write_hits
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 138 write_rtt
    {10, 0x5000000, 0, 0x8, 0, 2, 0, 0}, // 139 write_last_ack
    {14, 0x1000000, 0xF00, 0xD, 0, 7, 0x202000, 0}, // 140 user0
    {14, 0x1000000, 0xF00, 0xD, 0, 7, 0x202000, 0}, // 141 user1
    {5, 0x1000000, 0x100000, 0x80000D, 0, 4, 0, 11}, // 142 action
    {10, 0x1000000, 0xE00, 0x900009, 0, 7, 0x201FE0, 3}, // 143 validity_time
    {2, 0x45000000, 0xF00, 0x8, 0, 2, 0, 0}, // 144 value_valid
    {14, 0x1000000, 0xF00, 0x20000008, 31, 2, 0, 0}, // 145 (no name)
};

// Names are compared on at most this many characters.
constexpr std::size_t kNameCompareMax = 32;

// The one message for a refused name. IdentifyAttribute1 uses it for unknown names and for names
// whose properties forbid them, so the text doesn't tell these cases apart.
void Fail(DWORD errHigh, char* errBuf) {
  rtbase::StrAssign(errHigh, errBuf, qk_err::High(qk_err_::_Unknown_attribute_name), qk_err_::_Unknown_attribute_name);
}

// Attributes that have a name but are never found by it.
bool NotIdentified(DWORD a) { return a == atJavaScope || a == atSelectServerAutomatically || a == atValueValid; }

// The number of a name by the table and its special forms; 0 when none.
DWORD Lookup(const char* name, std::size_t len) {
  // One-letter names are settled here and never reach the table: "n" gives 32, the real view of
  // the value, and any letter but l, n and s gives 0.
  if (len == 1) {
    switch (name[0]) {
      case 'l': return atValueBoolean;
      case 'n': return atValueReal;
      case 's': return atValueString;
      default: return 0;
    }
  }
  // Only the first two characters are tested, so "sh" and "shx" both give 145. This has to stand
  // apart from the loop below, because 145 has no name in the table and the loop would skip it.
  if (len >= 2 && name[0] == 's' && name[1] == 'h') return atValueHex;
  // A longer name is cut to its first 32 characters before the comparison, so characters after
  // those have no influence on the result.
  len = std::min(len, kNameCompareMax);
  // Goes through the numbers in ascending order, and the first match wins. Numbers without a name
  // (72, 89 and 145) and those that NotIdentified lists are passed over, so "java_scope" falls
  // through to the end although the table names it.
  for (DWORD a = kFirstAttribute; a <= kLastAttribute; ++a) {
    DWORD high = 0;
    const char* n = GetAttributeName(a, high);
    if (n == nullptr || NotIdentified(a)) continue;
    // The lengths must agree before the bytes are compared. That keeps "time_stamp" from matching
    // "time_stamp_year", and keeps memcmp within both texts. The comparison is by bytes, so upper
    // and lower case differ.
    if (high == len && std::memcmp(n, name, len) == 0) return a;
  }
  // user0 and user1 followed by anything.
  if (len >= 5 && std::memcmp(name, "user", 4) == 0 && (name[4] == '0' || name[4] == '1'))
    return name[4] == '0' ? atUser0 : atUser1;
  // Zero lies below kFirstAttribute, so GetAttributeRecord answers null for it and
  // IdentifyAttribute1 needs no separate test for a name that wasn't found.
  return 0;
}

// Counts the calls of qk_attr::Init_. It is atomic so that calls from several threads each get a
// different former value, and just one of them gets 0.
std::atomic<DWORD> g_initCount{0};

}  // namespace

// The range test comes before the subtraction is used as an index: 2 gives entry 0 and 145 gives
// entry 143, the last one. The pointer leads into the constant table, so callers neither change
// nor release the record, and it stays valid while the program runs. Every caller that takes a
// number from outside has to expect null.
const TAttributeRecord* GetAttributeRecord(DWORD attribute) {
  if (attribute < kFirstAttribute || attribute > kLastAttribute) return nullptr;
  return &kRecords[attribute - kFirstAttribute];
}

// The length output is cleared first, so a number out of range leaves 0 there along with the null
// result. Within the range the text itself can still be null, so callers must test the pointer and
// not rely on the range alone. Lookup does this for each number it tries.
const char* GetAttributeName(DWORD attribute, DWORD& high) {
  high = 0;
  if (attribute < kFirstAttribute || attribute > kLastAttribute) return nullptr;
  const qk_err::TRecordRef& r = qk_keyw::attributes[attribute - qk_keyw::kFirstNamedAttribute];
  high = r.High;
  return r.Text;
}

// Help texts of the inspectors, by attribute number.
const char* GetAttributeHelp(DWORD attribute) {
  // Null here doesn't mean that the number is invalid. Number 103 has a record and a name but no
  // case below, so it gets null just as 0 or 200 does. A new text needs only a new case, with the
  // number that the record table uses.
  switch (attribute) {
    case 2: return "Jméno sekce"_cz;
    case 7: return "Rozsah platnosti sekce: místní, sdílená nebo dovážená"_cz;
    case 8: return "Sdílení sekce přes OPC"_cz;
    case 9: return "Sdílení sekce přes Javu"_cz;
    case 10: return "Důležitost synchronizované sekce"_cz;
    case 11: return "Zda a kdy musí být vzdálená sekce dostupná"_cz;
    case 12: return "Server, ze kterého sekce čte data"_cz;
    case 13: return "Přístupová práva klientů k sekci"_cz;
    case 17: return "Automatický výběr serveru"_cz;
    case 18: return "Způsob předávání dat ze serveru"_cz;
    case 22: return "Pasivní element neaktivuje přístroje"_cz;
    case 23: return "Jméno elementu"_cz;
    case 25: return "Typ hodnoty elementu"_cz;
    case 27: return "Počáteční hodnota elementu"_cz;
    case 28: return "Komentář"_cz;
    case 29: return "Zda je hodnota zálohována"_cz;
    case 30: return "Modulová aritmetika při přetečení rozsahu"_cz;
    case 35: return "Dolní index pole"_cz;
    case 36: return "Horní index pole"_cz;
    case 37: return "Necitlivost na změnu hodnoty"_cz;
    case 38: return "Typ prvků bufferu"_cz;
    case 39: return "Délka bufferu"_cz;
    case 40: return "Maska zobrazení hodnoty"_cz;
    case 41: return "Barva"_cz;
    case 42: return "Písmo"_cz;
    case 43: return "Dolní mez rozsahu"_cz;
    case 44: return "Horní mez rozsahu"_cz;
    case 45: return "Dolní mez hodnoty"_cz;
    case 46: return "Horní mez hodnoty"_cz;
    case 47: return "Číslo kanálu ovladače"_cz;
    case 48: return "Směr přenosu dat kanálu"_cz;
    case 56: return "Odesílání stejných dat do ovladače"_cz;
    case 59: return "Doba platnosti hodnoty v sekundách"_cz;
    case 66: return "Výraz, ze kterého se hodnota počítá"_cz;
    case 67: return "Perioda a posun vyhodnocení"_cz;
    case 68: return "Podmínka vyhodnocení"_cz;
    case 69: return "Perioda vyhodnocení v sekundách"_cz;
    case 70: return "Posun vyhodnocení v sekundách"_cz;
    case 71: return "Jméno archivační tabulky"_cz;
    case 73: return "Způsob ukládání do tabulky"_cz;
    case 74: return "Stáří nejstaršího vzorku v tabulce"_cz;
    case 75: return "Definice databáze"_cz;
    case 76: return "Jméno uživatele pro přístup k databázi"_cz;
    case 77: return "Heslo pro přístup k databázi"_cz;
    case 78: return "Časový limit databáze v sekundách"_cz;
    case 79: return "Jméno pole v tabulce"_cz;
    case 132: return "Ovladač kanálu"_cz;
    case 140: return "Uživatelský text"_cz;
    case 141: return "Uživatelský text"_cz;
    case 142: return "Povolení vyhodnocení, archivace a alarmů"_cz;
    case 143: return "Doba platnosti hodnoty"_cz;
    default: return nullptr;
  }
}

// Gives the table's column as it stands. For value (31) that is 13, the code for the element's own
// type, which the caller has to resolve through the element; for 200, which has no record, it is
// 0.
DWORD GetAttributeType(DWORD attribute) {
  const TAttributeRecord* r = GetAttributeRecord(attribute);
  return r ? r->Type : 0;
}

// Works in three stages: Lookup turns the name into a number, the record's properties decide
// whether it may be named at all, and the element, when there is one, has the last word. For
// "value_real" without an element, Lookup gives 32, the properties 0x8 pass, and the type is the
// 10 of the record. A null element is a valid argument and means that only the table decides.
bool IdentifyAttribute1(DWORD errHigh, char* errBuf, qk_expr::CDataElement* elem, DWORD nameHigh,
                        const char* name, DWORD& attribute, DWORD& type) {
  const std::size_t len = rtbase::StrLength(nameHigh, name);
  const DWORD a = Lookup(name, len);
  const TAttributeRecord* r = GetAttributeRecord(a);
  // The null test must stay first, since the other two read the record. "acks" (61) is found by
  // Lookup but refused here, because its properties 0x10000008 include bit 28. "server" (12) has
  // 0xC020003, without bit 3, so it is accepted when no element is given and refused when one is.
  if (r == nullptr || (r->Properties & apNotByName) || (elem && !(r->Properties & apByReference))) {
    Fail(errHigh, errBuf);
    return false;
  }
  // Starts as unknown so that the code further down can tell whether the element supplied a type
  // of its own.
  DWORD t = qk_def::vtUnknown;
  if (elem) {
    // The element gets the error buffer too, so after a refusal the text in it is the element's,
    // and the lines below only add to its front.
    if (!elem->IsValidAttribute(errHigh, errBuf, a, t)) {
      // Each call puts its text before what is already there, so the parts are added in reverse:
      // first the name, then the introducing word. The finished message reads introducing word,
      // name, reason. Swapping the two calls would put the name first.
      rtbase::StrPrepend(errHigh, errBuf, nameHigh, name);
      rtbase::StrPrepend(errHigh, errBuf, qk_err::High(qk_err_::_Attribute_), qk_err_::_Attribute_);
      return false;
    }
  }
  // Takes the type from the table when there is no element or when the element accepted the
  // attribute without giving a type. The result can therefore still be 13, as for "value" without
  // an element.
  if (t == qk_def::vtUnknown) t = r->Type;
  // The two outputs are written only after all tests have passed, so after a false answer the
  // caller's variables hold what they held before.
  attribute = a;
  type = t;
  return true;
}

// Leaves the identification and its error messages to IdentifyAttribute1 and then builds the
// reference from the number found. The type goes straight through to the caller's variable. On
// failure it returns before the reference is touched.
bool IdentifyAttribute2(DWORD errHigh, char* errBuf, qk_expr::CDataElement* elem, DWORD nameHigh,
                        const char* name, TDELongHandle& ref, DWORD& type) {
  DWORD a = 0;
  if (!IdentifyAttribute1(errHigh, errBuf, elem, nameHigh, name, a, type)) return false;
  DWORD flags = 0;
  // The record can't be null here, because IdentifyAttribute1 answers true only for a number that
  // has one. The number fits in bits 0 to 7 and the table's reference bits all lie above them, so
  // the OR mixes nothing. An element kind of 0x400 with value_real (0x20, reference bits
  // 0x1000000) gives 0x1000420.
  CreateAttribute2(flags, elem ? elem->Kind : 0, a | GetAttributeRecord(a)->RefBits);
  // Without an element the reference carries kNoHandle and a kind of 0, so it names the attribute
  // but no element.
  qk_expr::CreateDELongHandle(ref, flags, elem ? elem->Handle : qk_expr::kNoHandle);
  return true;
}

// Points an existing reference at another attribute of the same element; the handle is carried
// over unchanged. With flags 0x1000420 and attribute 23, whose reference bits are 0x45000000, the
// OR gives 0x45000420, and replacing the low byte with 0x17 gives 0x45000417. Reference bits are
// only added, so those of the attribute named before remain set.
void CreateAttribute1(TDELongHandle& out, const TDELongHandle& ref, DWORD attribute) {
  // A number without a record is allowed and adds no reference bits. Attribute 0, the element's
  // value, just clears the low byte: 0x1000420 becomes 0x1000400.
  const TAttributeRecord* r = GetAttributeRecord(attribute);
  const DWORD flags = ((qk_expr::GetDEKind(ref) | (r ? r->RefBits : 0)) & ~qk_expr::kAttributeNumberMask) |
                      (attribute & qk_expr::kAttributeNumberMask);
  qk_expr::CreateDELongHandle(out, flags, qk_expr::GetDEHandle(ref));
}

// Unlike CreateAttribute1, this does no table lookup: the caller passes the number and the
// reference bits already joined in attributeWord. That word is ORed in unmasked, so its bits 0 to
// 7 must hold the attribute number and nothing else.
void CreateAttribute2(DWORD& out, DWORD kindWord, DWORD attributeWord) {
  out = (kindWord & ~qk_expr::kAttributeNumberMask) | attributeWord;
}

void Init_() {
  // fetch_add returns the value before the addition, so only the call that sees 0 starts the
  // keyword module. A separate load and store would let two threads both see 0.
  if (g_initCount.fetch_add(1) == 0) qk_keyw::Init_();
}

// Counts calls, not starts: after three calls of Init_ it gives 3, although the keyword module was
// started once.
DWORD InitCallCount() { return g_initCount.load(); }

}  // namespace qk_attr

namespace qk_attr_ {

namespace {
// Separate from g_initCount, so InitCallCount doesn't show how often the texts' start was called.
std::atomic<qk::DWORD> g_textsInitCount{0};
}  // namespace

// Passes on only its first call. Three calls here raise this counter to 3 but add just 1 to the
// count of qk_attr, which in turn starts the keyword module unless an earlier call already did.
void Init_() {
  if (g_textsInitCount.fetch_add(1) == 0) qk_attr::Init_();
}

}  // namespace qk_attr_
