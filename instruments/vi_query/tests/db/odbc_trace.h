// The driver manager's trace of one connection, for the tests that count
// what the instrument asks of the driver.
//
// Threads: the test's. Errors: false when the driver manager refuses.
#pragma once

#include <string>

namespace vi_query_test {

// Starts (file not empty) or stops the trace of the connection handle
// into the file.
bool TraceConnection(void* connection, const std::string& file);

}  // namespace vi_query_test
