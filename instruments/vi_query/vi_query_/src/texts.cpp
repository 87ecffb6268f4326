// The SQL instrument's user texts.
#include "vi_query_/texts.h"

#include "qk/cp1250.h"

namespace vi_query_ {

const char* const _ConnectionLost = "Ztráta spojení se zdrojem dat"_cz;

}  // namespace vi_query_
