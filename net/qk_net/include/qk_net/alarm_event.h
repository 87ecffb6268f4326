// The alarm events of the expression engine: the limit an event concerns
// (0 to 4) and the kind of event (5 to 8). The remote-data protocol packs
// them into its alarm event records and the data elements raise them; this
// one definition serves both.
#pragma once

#include "qk/types.h"

namespace qk_expr {

enum TAlarmEvent : qk::DWORD {
  aeLowAlarm = 0,
  aeLowWarning = 1,
  aeNoLimit = 2,
  aeHighWarning = 3,
  aeHighAlarm = 4,
  aeSetOff = 5,
  aeFinish = 6,
  aeConfirm = 7,
  aeConfirmAll = 8,
};

}  // namespace qk_expr
