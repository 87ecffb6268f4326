// The driver manager's trace of one connection (odbc_trace.h). Built on
// its own: the ODBC headers define names the system's headers use.
#include "odbc_trace.h"

#include <sql.h>
#include <sqlext.h>

namespace vi_query_test {

bool TraceConnection(void* connection, const std::string& file) {
  if (file.empty())
    return SQL_SUCCEEDED(SQLSetConnectAttr(connection, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0));
  return SQL_SUCCEEDED(
             SQLSetConnectAttr(connection, SQL_ATTR_TRACEFILE, const_cast<char*>(file.c_str()), SQL_NTS)) &&
         SQL_SUCCEEDED(SQLSetConnectAttr(connection, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0));
}

}  // namespace vi_query_test
