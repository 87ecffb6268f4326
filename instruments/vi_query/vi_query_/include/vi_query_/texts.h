// The SQL instrument's user texts (code page 1250) and its own error codes.
#pragma once

#include <cstdint>

namespace vi_query_ {

// The second report of a failure that lost the data source.
inline constexpr std::uint32_t kErrConnectionLost = 2001;
extern const char* const _ConnectionLost;  // "Ztráta spojení se zdrojem dat"

}  // namespace vi_query_
