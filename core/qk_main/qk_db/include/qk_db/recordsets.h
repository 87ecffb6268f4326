// The read recordsets of a database: the SELECT statements of a table's
// read requests, opened by the read connection's worker, whose rows are
// fetched into the history caches under the server's lock; their
// completion reaches the table through the server's messages 15124 to
// 15126 and 15194 to 15196.
#pragma once

#include "odbclink/command.h"

namespace qk_db {

class CDBRecordset;

} // namespace qk_db
