// The runtime text records of qk_msg_.
#include "qk_msg_/texts.h"
#include "qk_msg_/module.h"

namespace qk_msg_ {

// The bounds declared in texts.h count one char per letter plus the terminator: "proměnná" is 8 +
// 1 = 9, where UTF-8 would take 11. Changing a text's length means changing its bound there too.
QK_RECORD(_CONST, "konstanta");
QK_RECORD(_VAR, "proměnná");
QK_RECORD(_STATIC, "statická proměnná");
QK_RECORD(_CHANNEL, "kanál");
QK_RECORD(_EXPRESSION, "výraz");
QK_RECORD(_SCHEDULE, "časovaný výraz");
QK_RECORD(_ARCHIVE, "archivovaný výraz");
QK_RECORD(_ALARM, "alarmovaný výraz");
QK_RECORD(_ARCHIVE_ALARM, "archivovaný a alarmovaný výraz");
QK_RECORD(_Unnamed, "<beze jména>");
QK_RECORD(_Color_settings, "Nastavení barev");
QK_RECORD(_Blink_color_settings, "Nastavení alternativních barev");
QK_RECORD(_NONE, "<none>");
QK_RECORD(_Offset, "Offset");
QK_RECORD(_InstrumentsClasses, "Třídy přístrojů");
QK_RECORD(_InstrumentsNames, "Jména přístrojů");

// The module's initialiser: its counter only.
void Init_() {
  // Static, so the count lasts between calls: a second call makes it 2. The plain increment relies
  // on calls not overlapping across threads.
  static int runs = 0;
  ++runs;
}

}  // namespace qk_msg_
