// The history caches: the time ranges already read of each element, the
// read requests that wait for the database, and the result codes of the
// history and alarm questions.
#pragma once

#include "qk/types.h"
#include "qk_net/utc.h"

namespace qk_db {

using qk::DWORD;

// Result codes of history and alarm questions.
inline constexpr DWORD hrSuccess = 0;
inline constexpr DWORD hrNoData = 0x212004EB;
inline constexpr DWORD hrPending = 0x61201403;
inline constexpr DWORD hrTimeout = 0x612014ED;
inline constexpr DWORD hrDatabaseError = 0xE12014E6;
inline constexpr DWORD hrNoTimeNoState = 0xE12014E8;
inline constexpr DWORD hrConnectionLost = 0xE12014E9;

// First and last time stamp of a range.
struct CTimeRange {
  qk_def::CUTC First;
  qk_def::CUTC Last;
};

class CRequest;
class CHistoryCache;
class CHistoryCacheBlock;

} // namespace qk_db
