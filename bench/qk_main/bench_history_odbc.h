// The plain ODBC loop of the history read comparison (its own source: the
// ODBC headers and the system's headers define some of the same names).
#pragma once

#include <string>

namespace qkbench {

// Runs select on the connection (opened on the first call and kept) and
// answers the sum of the fourth column of every row fetched.
double SumOfFourthColumnThroughOdbc(const std::string& connection, const std::string& select);

}  // namespace qkbench
