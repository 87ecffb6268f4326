// User texts of the library and its exported constants.
#include "odbclink/texts.h"

#include <atomic>
#include <mutex>

#include "dbgcon/dbgcon.h"
#include "qk/cp1250.h"
#include "views/vdate.h"

namespace odbclink_ {

// The _cz literals carry their letters in CP1250, the code page that the library's messages and
// column texts are kept in.
const char* const _DBCanNotCreateDatabase = "Nelze se vytvořit databázi"_cz;
const char* const _DBCanNotConnectToDatabase = "Nelze se připojit k databázi"_cz;
const char* const _DBConnectionResumed = "Spojení s databází obnoveno"_cz;
const char* const _DBConnectionLost = "Ztráta spojení s databází"_cz;
const char* const _DB = "DB";
const char* const _UnknownColumnName = "Neznámé jméno sloupce"_cz;
const char* const _UnknownRecordsetName = "Neznámé jméno sady záznamů"_cz;
const char* const _InternalError_InvalidStatementHandle = "ODBC: Interní chyba - neplatný STMT handle"_cz;
const char* const _InvalidDSNFile = "ODBC: Neplatný soubor zdroje dat (DSN)"_cz;
const char* const _CantOpenFile = "Nelze otevřít soubor"_cz;
const char* const _InvalidName = "ODBC: Nepřípustné jméno"_cz;

namespace {
// Atomic because Init_ below raises it without a lock.
std::atomic<std::uint32_t> g_initCount{0};
}

void Init_() { ++g_initCount; }
std::uint32_t InitCount() { return g_initCount; }

}  // namespace odbclink_

namespace odbclink {

const char* const csdBaseIII = "DRIVER=Microsoft dBase Driver (*.dbf);DriverId=21;DefaultDir=";
// Ends in an open "DefaultDir=", so the folder has to be appended directly behind it.
const char* const csdMDB = "DRIVER=Microsoft Access Driver (*.mdb);DriverId=25;MaxBufferSize=0;DefaultDir=";
const char* const mdbDBQ = "DBQ=";
// Two characters once compiled, a backslash and a question mark: the marker that SetParameter's
// values stand for.
const char* const macroParameter = "\\?";

void Init_() {
  static std::once_flag once;
  // Threads that call at the same time wait here until the first has finished, so none goes on
  // with vdate or dbgcon half set up; later calls return at once.
  std::call_once(once, [] {
    vdate::Init_();
    dbgcon::Init_();
    odbclink_::Init_();
  });
}

}  // namespace odbclink
