// The trend viewer's ODBC connection: the connection settings a document
// keeps (table mask, enable switch, file data source, user, password), one
// environment, one connection and one statement for the table catalogue,
// and the diagnostic records of the last failed call.
//
// It connects from a file data source (a ".DSN" file) through odbclink's
// builder of connection strings, never prompting, sets the connection
// read-only where the driver allows it, lists the tables whose names match
// the mask as ODBC table sources, and turns failures into the system's
// texts. Every text to and from the driver goes through odbclink's CP1250
// and UTF-8 conversion; no password, connection string or file content
// reaches an error text.
//
// Ownership: the object owns its three handles and its diagnostic records;
// Done releases both (the viewer calls it before every new Init). Handles
// are the driver manager's, kept as untyped pointers here.
//
// Threads: GUI thread only; every call is synchronous.
// Errors: FALSE results with the diagnostics or errorText, read once by
// GetLastError.
#pragma once

#include <cstdint>

#include "odbclink/odbc.h"
#include "qk/types.h"
#include "utilkit/list.h"

namespace dv_trend {

using qk::DWORD;

class CTrendViewer;

// A diagnostic record (SQL state, native error, message): odbclink's, read
// by odbclink's one reader of diagnostic records.
using CDiagnosticElem = odbclink::CDiagnosticElem;

// Handle types of GetDiagnostic.
enum : std::int16_t { htEnvironment = 1, htConnection = 2, htStatement = 3 };

// State bit: the connection is established.
inline constexpr std::uint32_t osConnected = 1u << 0;

class CODBC {
 public:
  char tableMask[260] = {};
  bool enabled = false;
  char dataSource[260] = {};
  char userName[80] = {};
  char password[80] = {};
  CTrendViewer* viewer = nullptr;
  std::int32_t odbcVersion = 2;
  std::uint32_t state = 0;
  char quoteChar[32] = {};
  void* henv = nullptr;
  void* hdbc = nullptr;
  void* hstmt = nullptr;
  char errorText[80] = {};
  vlist::CList diagnostics;

  CODBC() = default;
  CODBC(const CODBC&) = delete;
  CODBC& operator=(const CODBC&) = delete;

  // Keeps the viewer and the mask (259 characters), connects and sets the
  // connection up; on any failure errorText names the data source.
  bool Init(DWORD maskHigh, const char* mask, CTrendViewer* owner);
  void Done();
  bool SQL_DriverConnect();
  bool SQL_Connect();
  void SQL_Disconnect();
  bool SQL_Initialize();
  // Fills the list (its sources closed and ended first) with one ODBC table
  // source for every table whose name matches the mask, sorted by the
  // upper-cased name; equal names keep the fetch order.
  void CreateFileList(vlist::CBList& list);
  void CopySelfData(const CODBC& other);
  // The error text of the last failure; the diagnostics are then emptied.
  void GetLastError(DWORD high, char* text);
  // Replaces the diagnostics by the records of the handle.
  void GetDiagnostic(std::int16_t handleType, void* handle);

  bool Connected() const { return (state & osConnected) != 0; }

 private:
  void SetError(const char* text, const char* name);
  void DisposeDiagnostics();
};

}  // namespace dv_trend
