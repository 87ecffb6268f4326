// The connection of a history database: information about the data source,
// the probe, the column types and the file of unexecuted statements.
#include "text_util.h"
#include "qk_db/connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_db/commands.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_db/texts.h"
#include "qk_expr/tree.h"
#include "qk_net/value.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "w32/path.h"

namespace qk_db {

using namespace detail;

namespace {

// Upper case, since ReadInfo puts DBMSName into capitals before IsSQLServer8 compares it with
// strcmp.
constexpr const char* kSqlServerName = "MICROSOFT SQL SERVER";
constexpr DWORD kSqlServer8Version = 8;
constexpr mode_t kOwnerOnly = 0600;
// LoadNotExecutedCommand splits the file at the LF, so the CR stays at the end of the line it
// reads and has to be trimmed before UnescapeLine, which refuses a raw CR.
constexpr const char* kLineEnd = "\r\n";

// A file name of the application (code page 1250, a drive perhaps) as the
// C library takes it: the platform layer's one mapping.
std::string FsPath(const char* path) {
  return w32::MapPathA(path);
}

} // namespace

// ---- User actions -------------------------------------------------------------

void CDBUserAction::Done() {
  // The release store pairs with the acquire load in IsFinished: a thread that sees the action
  // finished also sees what the finishing thread wrote before this call.
  std::atomic_ref<std::uint32_t>(finished_).store(1, std::memory_order_release);
}

bool CDBUserAction::IsFinished() const {
  // atomic_ref is built on a non-const object here, hence the const_cast; the field is only read.
  return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(finished_)).load(std::memory_order_acquire) != 0;
}

// Runs the action on the connection's behalf and keeps its outcome in Result as well as returning
// it. User data of another type is not run and gives false.
bool CDBConnection::UserAction(std::uint32_t, std::uint32_t, odbclink::CUserData* userData) {
  auto* action = dynamic_cast<CDBUserAction*>(userData);
  if (action == nullptr) return false;
  action->Result = action->Run();
  return action->Result;
}

// ---- Information --------------------------------------------------------------

CDBConnection::CDBConnection(DWORD timeoutMs) {
  SetTimeout(timeoutMs);
}

// Fills the limits, the DBMS name and version, and last SQLServer8, which is derived from the two
// texts and so must follow them.
void CDBConnection::ReadInfo() {
  auto readCard = [this](std::uint16_t info, DWORD& value) {
    // ODBC delivers these limits as 16-bit values, so a driver may fill only part of v; starting
    // from 0 keeps the remaining bytes defined.
    std::uint32_t v = 0;
    std::int16_t length = 0;
    if (GetInfo(info, &v, sizeof v, length)) {
      value = v;
    } else {
      // A driver that cannot tell a limit: the limit reads 0 (no limit).
      value = 0;
      qk_expr::AssertionFailed("ok");
    }
  };
  readCard(infoMaxColumnsInTable, MaxColumnsInTable);
  readCard(infoMaxColumnNameLen, MaxColumnNameLength);
  readCard(infoMaxTableNameLen, MaxTableNameLength);
  // The buffer passed in must hold 256 characters. After a failed call the text is empty, which
  // IsSQLServer8 answers with false; the last byte is set to zero in case the driver filled the
  // whole buffer.
  auto readText = [this](std::uint16_t info, char* text) {
    std::int16_t length = 0;
    text[0] = '\0';
    if (!GetInfo(info, text, 256, length)) text[0] = '\0';
    text[255] = '\0';
    rtbase::StrUpper(255, text);
  };
  readText(infoDbmsName, DBMSName);
  readText(infoDbmsVer, DBMSVersion);
  SQLServer8 = IsSQLServer8(DBMSName, DBMSVersion) ? 1 : 0;
}

// True for SQL Server of major version 8 or later. Only the digits before the first "." count:
// "08.00" gives 0, then 8, and is accepted; "7.00" stops at 7 and is not. An empty version counts
// as 0.
bool IsSQLServer8(const char* dbmsName, const char* dbmsVersion) {
  if (std::strcmp(dbmsName, kSqlServerName) != 0) return false;
  DWORD major = 0;
  for (const char* p = dbmsVersion; *p != '\0' && *p != '.'; ++p) {
    if (*p < '0' || *p > '9') return false; // no number: version 0
    major = major * 10 + DWORD(*p - '0');
    // Leaving as soon as 8 is reached also keeps major from overflowing on a long run of digits:
    // "10.50" goes 1, then 10, and returns here.
    if (major >= kSqlServer8Version) return true;
  }
  return major >= kSqlServer8Version;
}

// Finds out by trying: a probe table with a text primary key is created and dropped again.
// TypeInfo must already hold the text type's name, as it becomes part of the statement. On success
// errorText and compileError are left as they were; on failure compileError gets the driver's
// message and errorText the one for the user, cut to high characters.
bool CDBConnection::PrimaryKeySupported(DWORD high, char* errorText, std::string& compileError) {
  char typeName[128];
  rtbase::StrAssign(sizeof typeName - 1, typeName, sizeof TypeInfo[odbclink::tiText].TypeName - 1,
                    TypeInfo[odbclink::tiText].TypeName);
  const std::string probe = std::string("CREATE TABLE ") + kProbeTable + " (UTC " + typeName +
                            "(32) NOT NULL PRIMARY KEY)";
  if (DirectExecuteSQL(probe.c_str())) {
    DirectExecuteSQL((std::string("DROP TABLE ") + kProbeTable).c_str());
    return true;
  }
  // The message is copied before GetDatabaseName is called, so that nothing done there can replace
  // it.
  char last[1024] = {};
  GetLastError(sizeof last - 1, last);
  compileError = last;
  // The state is searched for in the message text. With a syntax error the user's text names the
  // database; any other failure is reported as an unsuitable database.
  if (std::strstr(last, kSyntaxErrorState) != nullptr) {
    char name[256] = {};
    GetDatabaseName(sizeof name - 1, name);
    const std::string text = std::string(qk_db_::_Database_error) + " : " + name;
    rtbase::StrAssign(high, errorText, DWORD(text.size()), text.c_str());
  } else {
    rtbase::StrAssign(high, errorText, DWORD(std::strlen(qk_db_::_Unsuitable_database)),
                      qk_db_::_Unsuitable_database);
  }
  return false;
}

// Must accept the same value types for which GetDBTypeName finds a slot; a type added to one
// switch belongs in the other too.
bool CDBConnection::HasColumnType(DWORD valueType) {
  switch (valueType) {
  case qk_def::vtBoolean:
  case qk_def::vtCard8:
  case qk_def::vtCard16:
  case qk_def::vtInt8:
  case qk_def::vtInt16:
  case qk_def::vtCard32:
  case qk_def::vtInt32:
  case qk_def::vtReal:
  case qk_def::vtLongReal:
  case qk_def::vtString:
    return true;
  default:
    return false;
  }
}

// Gives the data source's own name for the column type of a value type. The text is empty for a
// type without a column, so callers can test for that. At most 127 characters are copied, even
// when high is larger.
void CDBConnection::GetDBTypeName(DWORD valueType, DWORD high, char* text) {
  text[0] = '\0';
  int slot = -1;
  switch (valueType) {
  case qk_def::vtBoolean:
    slot = odbclink::tiBoolean;
    break;
  case qk_def::vtCard8:
    slot = odbclink::tiTinyInt;
    break;
  case qk_def::vtCard16:
  case qk_def::vtInt8:
  case qk_def::vtInt16:
    slot = odbclink::tiSmallInt;
    break;
  case qk_def::vtCard32:
  case qk_def::vtInt32:
    slot = odbclink::tiInteger;
    break;
  case qk_def::vtReal:
  case qk_def::vtLongReal:
    slot = odbclink::tiFloat;
    break;
  case qk_def::vtString:
    slot = odbclink::tiText;
    break;
  default:
    return; // no column type
  }
  rtbase::StrAssign(high < 127 ? high : 127, text, sizeof TypeInfo[slot].TypeName - 1,
                    TypeInfo[slot].TypeName);
}

// ---- The file of unexecuted statements -----------------------------------------

std::string CDBConnection::EscapeLine(const std::string& statement) {
  std::string out;
  out.reserve(statement.size());
  for (char c : statement) {
    switch (c) {
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      out += c;
      break;
    }
  }
  return out;
}

// The inverse of EscapeLine. It returns false for what EscapeLine cannot have produced: a raw CR
// or LF, an unknown escape or a single backslash at the end. The statement then holds only the
// part decoded so far and must not be used.
bool CDBConnection::UnescapeLine(const std::string& line, std::string& statement) {
  statement.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\r' || c == '\n') return false;
    if (c != '\\') {
      statement += c;
      continue;
    }
    // Steps to the character after the backslash; reaching the end here means the escape is
    // incomplete.
    if (++i == line.size()) return false;
    switch (line[i]) {
    case 'r':
      statement += '\r';
      break;
    case 'n':
      statement += '\n';
      break;
    case '\\':
      statement += '\\';
      break;
    default:
      return false;
    }
  }
  return true;
}

// Does nothing unless SaveNotExecutedCommand has the file open. The loop is needed because write
// may take only part of the text, and a call interrupted by a signal is repeated.
void CDBConnection::WriteLine(const std::string& line) {
  if (StatementsFile < 0) return;
  const std::string text = EscapeLine(line) + kLineEnd;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(StatementsFile, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

// StatementsFile and PTableTree are set only for the length of this call; NotExecutedCommand
// depends on both, so they must be in place before the commands are listed. Earlier contents of
// the file are replaced.
void CDBConnection::SaveNotExecutedCommand(DWORD high, const char* fileName,
                                           vtree::CAVLTree* tables) {
  PTableTree = tables;
  const std::string path = FsPath(std::string(fileName, rtbase::StrLength(high, fileName)).c_str());
  // O_NOFOLLOW makes the open fail when the path itself is a symbolic link. The mode given here
  // applies only to a newly made file, so the fchmod below sets it on an existing one too.
  StatementsFile =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  if (StatementsFile >= 0) {
    ::fchmod(StatementsFile, kOwnerOnly);
    ListNotExecutedCommands();
    struct stat st {};
    const bool empty = ::fstat(StatementsFile, &st) == 0 && st.st_size == 0;
    ::close(StatementsFile);
    StatementsFile = -1;
    // With nothing written no file is left behind, and the next load finds none.
    if (empty) ::unlink(path.c_str());
  }
  // tfCreationSaved means "already written to this file", so it is cleared for the next save, also
  // when the file could not be opened.
  if (tables != nullptr) {
    vtree::CAVLTreeElem* e = nullptr;
    for (bool more = tables->GetFirst(e); more; more = tables->GetNext(e, e))
      static_cast<CTableTreeElem*>(e)->Flags &= ~tfCreationSaved;
  }
  PTableTree = nullptr;
}

// Writes one pending command to the open file. Ahead of the first INSERT for a known table go its
// creation statements; tfCreationSaved keeps them from being repeated for later rows. The lines
// are skipped by LoadNotExecutedCommand.
void CDBConnection::NotExecutedCommand(odbclink::CCommand* command) {
  if (StatementsFile < 0 || command == nullptr) return;
  // A command with bound parameters holds values, not SQL: it is not saved.
  if (command->Parameters.count != 0) return;
  vdstr::TDStringA* copy = nullptr;
  command->GetCommand(copy);
  const std::string statement = Text(copy);
  utilkit::DStrAssign(copy, nullptr);
  if (statement.empty()) return;
  if (statement.find("INSERT INTO") != std::string::npos && PTableTree != nullptr) {
    // The third word is taken as the table name, in its quoted form, and compared with the quoted
    // name of each table.
    std::istringstream words(statement);
    std::string w1, w2, name;
    words >> w1 >> w2 >> name;
    name = Trim(name);
    vtree::CAVLTreeElem* e = nullptr;
    for (bool more = PTableTree->GetFirst(e); more; more = PTableTree->GetNext(e, e)) {
      auto* t = static_cast<CTableTreeElem*>(e);
      std::string quoted;
      if (!t->QuotedTableName(quoted) || quoted != name) continue;
      if (!(t->Flags & tfCreationSaved)) {
        vdstr::TDStringA* create = nullptr;
        vdstr::TDStringA* index = nullptr;
        CreationStatements(t, create, index);
        WriteLine(Text(create));
        WriteLine(Text(index));
        utilkit::DStrAssign(create, nullptr);
        utilkit::DStrAssign(index, nullptr);
        t->Flags |= tfCreationSaved;
      }
      break;
    }
  }
  WriteLine(statement);
}

// Picks the statements by the table's kind. The caller owns both strings and releases them with
// DStrAssign, as NotExecutedCommand does.
void CreationStatements(CTableTreeElem* table, vdstr::TDStringA*& create, vdstr::TDStringA*& index) {
  if (table->Flags & tfAlarmTable) {
    table->CreateSQL_CreateAlarmTable(create);
    table->CreateSQL_CreateAlarmIndex(index);
  } else {
    table->CreateSQL_CreateArchiveTable(create, false);
    table->CreateSQL_CreateArchiveIndex(index);
  }
}

// Returns the table a saved line writes to, or null when the line is not a single INSERT, UPDATE
// or DELETE that begins with a known table's quoted name. So "INSERT INTO T1 VALUES('a;b')"
// passes, the ";" being inside a literal, while a ";" after the bracket rejects the line, even at
// the very end.
CTableTreeElem* CDBConnection::ReplayTable(const std::string& statement, vtree::CAVLTree* tables) {
  // One statement: no ";" and no comment outside literals and quoted names.
  const char quote =
      IdentifierQuote[0] != ' ' && IdentifierQuote[0] != '\0' && IdentifierQuote[1] == '\0'
          ? IdentifierQuote[0]
          : '\0';
  // Holds the quote character of the literal or quoted name being read, or zero outside of one.
  char open = '\0';
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (open != '\0') {
      if (c == open) {
        // A doubled quote stands for the character itself: in 'O''Neil' the second quote is
        // skipped and the literal stays open.
        if (i + 1 < statement.size() && statement[i + 1] == open)
          ++i; // doubled inside
        else
          open = '\0';
      }
      continue;
    }
    if (c == '\'' || (quote != '\0' && c == quote))
      open = c;
    else if (c == ';')
      return nullptr;
    else if (c == '-' && i + 1 < statement.size() && statement[i + 1] == '-')
      return nullptr;
    else if (c == '/' && i + 1 < statement.size() && statement[i + 1] == '*')
      return nullptr;
  }
  // A literal or name that never closes means the line was cut off or altered.
  if (open != '\0') return nullptr;
  // The statement's kind and its table.
  static const char* const kKinds[] = {"INSERT INTO ", "UPDATE ", "DELETE FROM "};
  // The keywords are compared in capitals, the table name below in its own case. The offset found
  // in upper is used in statement, so both must have the same length.
  const std::string upper = Upper(statement);
  std::size_t rest = std::string::npos;
  for (const char* k : kKinds)
    if (upper.compare(0, std::strlen(k), k) == 0) rest = std::strlen(k);
  if (rest == std::string::npos || tables == nullptr) return nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = tables->GetFirst(e); more; more = tables->GetNext(e, e)) {
    auto* t = static_cast<CTableTreeElem*>(e);
    std::string quoted;
    if (!t->QuotedTableName(quoted)) continue;
    if (statement.compare(rest, quoted.size(), quoted) != 0) continue;
    // The name must end here: without this check table T1 would also match a statement for T10.
    const std::size_t after = rest + quoted.size();
    if (after == statement.size() || statement[after] == ' ' || statement[after] == '(')
      return t;
  }
  return nullptr;
}

// Appends the usable statements, each with its table, and returns how many lines were dropped; a
// file that cannot be opened counts as 0. The file is deleted once it has been read, so from then
// on the statements exist only in the caller's list.
DWORD CDBConnection::LoadNotExecutedCommand(DWORD high, const char* fileName,
                                            vtree::CAVLTree* tables,
                                            std::vector<TSavedStatement>& statements) {
  const std::string path = FsPath(std::string(fileName, rtbase::StrLength(high, fileName)).c_str());
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::ostringstream all;
  all << in.rdbuf();
  in.close();
  DWORD dropped = 0;
  std::istringstream lines(all.str());
  std::string line, statement;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    const std::string upper = Upper(line);
    if (upper.find("CREATE TABLE") != std::string::npos ||
        upper.find("CREATE INDEX") != std::string::npos)
      continue;
    // A line that does not decode and one that ReplayTable turns down are both counted as dropped.
    CTableTreeElem* table = UnescapeLine(line, statement) ? ReplayTable(statement, tables) : nullptr;
    if (table != nullptr)
      statements.push_back({statement, table});
    else
      ++dropped;
  }
  ::unlink(path.c_str());
  return dropped;
}

// ---- The file of refused statements ------------------------------------------

namespace {

// A text on one line of the file (the reason of a refusal).
std::string OneLine(std::string text) {
  // The reason is written behind "--", and a line end in it would put the rest outside the
  // comment, where a script would run it as SQL. A CR LF pair becomes two blanks.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// Appends the text to the file (made for its owner only); false when it
// could not be written whole.
bool AppendToFile(const std::string& path, const std::string& text) {
  // O_APPEND keeps the statements refused earlier.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += std::size_t(n);
  }
  // The close comes first in the expression so that the file is closed after a failed write too;
  // an error reported by close also counts as not written.
  return ::close(fd) == 0 && ok;
}

} // namespace

// Sets a refused statement aside in the file and tells the owner. RefusalText is the message
// CDBCommand::Execute kept for this purpose instead of posting it. Commands of other types are
// ignored.
void CDBConnection::RefusedCommand(odbclink::CCommand* command) {
  auto* c = dynamic_cast<CDBCommand*>(command);
  if (c == nullptr) return;
  const std::string table = Text(c->TableName);
  const std::string reason = Text(c->RefusalText);
  vdstr::TDStringA* copy = nullptr;
  c->GetCommand(copy);
  const std::string statement = Text(copy);
  utilkit::DStrAssign(copy, nullptr);
  // A comment line that names the table and the reason, then the statement
  // as a script runs it: in UTF-8, as a person's tools read it.
  const bool kept =
      !RefusedFileName.empty() &&
      AppendToFile(FsPath(RefusedFileName.c_str()),
                   odbclink::AnsiToUtf8("-- " + table + ": " + OneLine(reason) + "\n" + statement + ";\n"));
  std::string text = qk_db_::_Refused_by_table + table;
  if (kept) {
    // While the file takes the statements, a table is reported once only; its later refusals just
    // go to the file. When the file could not be written, each refusal is reported with its
    // statement, as the message is then the only record.
    if (!refusalLogged_.insert(table).second) return;
    text += qk_db_::_Refused_kept_in + RefusedFileName + ": " + reason;
  } else {
    text += qk_db_::_Refused_not_kept + RefusedFileName + ": " + reason + qk_db_::_Refused_statement + statement;
  }
  vdstr::TDStringA* message = nullptr;
  Assign(message, text);
  // The message passes to PostToOwner, which releases it when it cannot be posted; it must not be
  // used or freed here afterwards.
  PostToOwner(c->POwner, msgWriteFailed, qk::WPARAM(message), qk::LPARAM(Handle));
}

} // namespace qk_db
