// The write commands of a database: an INSERT of a table's history row or
// alarm statements, executed by the archive connection's worker; a failed
// statement stays queued and its text reaches the server as message 16028.
#pragma once

#include "odbclink/command.h"

namespace qk_db {

class CDBCommand;

} // namespace qk_db
