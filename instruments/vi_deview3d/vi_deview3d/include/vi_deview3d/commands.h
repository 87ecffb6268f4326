// The command numbers of the 3D data viewer (the code of a command event,
// kind vcore::evBroadcast, that the viewer sends itself), the window
// messages that bring the deferred ones back, and the words of the
// chart model's command word and flag set that the reading and the
// drawing share.
#pragma once

#include "qk/types.h"

namespace vi_deview3d {

using qk::DWORD;
using qk::INT;
using qk::UINT;

// Commands.
inline constexpr DWORD cmInstrumentDeferred = 1113;
inline constexpr DWORD cmPaintData = 1139;
inline constexpr DWORD cmPrintEnded = 1144;
inline constexpr DWORD cmPrintStart = 1145;
inline constexpr DWORD cmFollowTime = 1222;
inline constexpr DWORD cmUpdate = 1223;
inline constexpr DWORD cmGetNextValue = 1224;
inline constexpr DWORD cmGetPrevValue = 1225;
inline constexpr DWORD cmGetFirstValue = 1226;
inline constexpr DWORD cmGetLastValue = 1227;
inline constexpr DWORD cmFinishPending = 1228;
inline constexpr DWORD cmNewData = 1229;
inline constexpr DWORD cmStopReading = 1230;
inline constexpr DWORD cmRangeRequest = 1231;
inline constexpr DWORD cmPrint = 2026;
inline constexpr DWORD cmChartTool = 2007;

// The chart model's command word while nothing is carried out, and the
// viewer's deferred command while none waits.
inline constexpr DWORD kCommandIdle = 1100;
inline constexpr DWORD kNoCommand = 1100;

// The event kind of the viewer's own commands, and of a deferred command
// brought back by its window message.
inline constexpr DWORD kCommandEvent = 8192;
inline constexpr DWORD kDeferredEvent = 4096;

// The window message of a deferred command; 0 for a command that always
// goes at once.
UINT MessageOfCommand(DWORD command);
// The command of a message; 0 for a message outside the table.
DWORD CommandOfMessage(UINT message);

// The first and last message of the table.
inline constexpr UINT kFirstCommandMessage = 3049;
inline constexpr UINT kLastCommandMessage = 3069;

}  // namespace vi_deview3d
