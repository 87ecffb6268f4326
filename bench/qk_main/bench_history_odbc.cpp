// The plain ODBC loop of the history read comparison: one statement run
// through the driver, its columns bound, every row fetched into an array.
// Kept apart from the other benchmark sources, since the ODBC headers
// define names (BOOL and the like) that the system's own headers define
// too.
#include "bench_history_odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <vector>

namespace qkbench {

namespace {

// The connection of the plain loop, opened once, as the history server's
// read connection is.
struct TOdbcConnection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
};

TOdbcConnection* Open(const std::string& connection) {
  auto* c = new TOdbcConnection;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c->env);
  SQLSetEnvAttr(c->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, c->env, &c->dbc);
  std::string text = connection;
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  const SQLRETURN r = SQLDriverConnect(c->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                       sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  c->connected = SQL_SUCCEEDED(r);
  if (!c->connected) std::fprintf(stderr, "history bench: no ODBC connection (%s)\n", connection.c_str());
  return c;
}

}  // namespace

double SumOfFourthColumnThroughOdbc(const std::string& connection, const std::string& select) {
  static TOdbcConnection* c = Open(connection);
  if (!c->connected) return 0;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, c->dbc, &stmt);
  std::string text = select;
  std::vector<double> values;
  if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
    SQLCHAR utc[40];
    SQLINTEGER utcBias = 0, dstBias = 0;
    double value = 0;
    SQLLEN utcLength = 0, utcBiasLength = 0, dstBiasLength = 0, valueLength = 0;
    SQLBindCol(stmt, 1, SQL_C_CHAR, utc, sizeof utc, &utcLength);
    SQLBindCol(stmt, 2, SQL_C_SLONG, &utcBias, 0, &utcBiasLength);
    SQLBindCol(stmt, 3, SQL_C_SLONG, &dstBias, 0, &dstBiasLength);
    SQLBindCol(stmt, 4, SQL_C_DOUBLE, &value, 0, &valueLength);
    while (SQL_SUCCEEDED(SQLFetch(stmt)))
      values.push_back(value);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  double sum = 0;
  for (double v : values)
    sum += v;
  return sum;
}

}  // namespace qkbench
