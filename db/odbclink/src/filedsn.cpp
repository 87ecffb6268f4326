// Database files of the embedded driver, file data sources and stored
// passwords.
#include "odbc_internal.h"
#include "text_util.h"
#include "odbclink/filedsn.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "odbclink/odbc.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "rtbase/case.h"
#include "rtbase/path.h"
#include "utilkit/cipher.h"
#include "utilkit/textscan.h"
#include "w32/process.h"

namespace odbclink {

namespace {

constexpr std::uint32_t kPasswordCipher = 2;  // DES
constexpr std::size_t kPasswordBytesMax = 256;
constexpr const char* kDefaultPasswordKey = "PL_VEXA_842";
constexpr const char* kPasswordKeySetting = "QK_ODBC_PASSWORD_KEY";
constexpr const char* kDsnSection = "ODBC";
constexpr const char* kCreateFailed = "SQL Internal Error (Code=101)";
constexpr const char* kCompactFailed = "SQL Internal Error (Code=102)";
constexpr const char* kRepairFailed = "SQL Internal Error (Code=103)";
constexpr const char* kIntegrityOk = "ok";
// Keys and values of a file data source are read up to this many
// characters, longer than a settings scanner keeps; a line holds a key and
// a value of that length with the blanks around "=".
constexpr std::size_t kDsnTextChars = 511;
constexpr vscan::TTextFileLimits kDsnLimits{2 * kDsnTextChars + 3, kDsnTextChars, kDsnTextChars};

enum class TDsnRead { ok, cantOpen, noSection };
using TDsnKeys = std::vector<std::pair<std::string, std::string>>;

// The keys of the first section "ODBC" of a file data source, in file
// order.
TDsnRead ReadDsnSection(const std::string& file, TDsnKeys& keys) {
  keys.clear();
  std::vector<vscan::TTextFileLine> lines;
  if (file.empty() || !vscan::ReadTextFileLines(DWORD(file.size() - 1), file.c_str(), kDsnLimits, lines))
    return TDsnRead::cantOpen;
  auto at = lines.begin();
  while (at != lines.end() && !(at->isSection && at->name == kDsnSection)) ++at;
  if (at == lines.end()) return TDsnRead::noSection;
  for (++at; at != lines.end() && !at->isSection; ++at) keys.emplace_back(std::move(at->name), std::move(at->value));
  // What stays behind may hold a password.
  for (auto& l : lines) std::fill(l.value.begin(), l.value.end(), '\0');
  return TDsnRead::ok;
}

// The value of the first key of that name (compared exactly), or null.
const std::string* DsnKey(const TDsnKeys& keys, const char* name) {
  for (const auto& [k, v] : keys)
    if (k == name) return &v;
  return nullptr;
}

const std::string& PasswordKey() {
  static const std::string key = [] {
    const char* v = std::getenv(kPasswordKeySetting);
    return std::string(v != nullptr && *v != 0 ? v : kDefaultPasswordKey);
  }();
  return key;
}

bool FileExists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}


std::string DatabaseConnectionString(const std::string& file) {
  return ConnectionAttribute("DRIVER", kSQLiteDriver) + ConnectionAttribute("Database", file);
}

// The driver's messages of the connection, joined by ", ".
std::string DriverMessages(CODBC& c) {
  std::string text;
  for (vlist::CListElem* e = c.Diagnostics.first; e != nullptr; e = e->next) {
    auto* d = static_cast<CDiagnosticElem*>(e);
    if (d->Message[0] == 0) continue;
    if (!text.empty()) text += ", ";
    text += d->Message;
  }
  return text;
}

bool Fail(CODBC* c, const char* code, DWORD high, char* errorText) {
  std::string t = c != nullptr ? DriverMessages(*c) : std::string();
  CopyBounded(t.empty() ? std::string(code) : t, high, errorText);
  return false;
}

// Connects to the database file and runs one statement; false leaves the
// driver's records on the connection.
bool RunStatement(CODBC& c, const std::string& file, const std::string& sql, void*& stmt) {
  std::string cs = DatabaseConnectionString(file);
  if (!c.InitByConnectionString(qk::DWORD(cs.size() - 1), cs.c_str())) return false;
  std::int32_t rows = 0;
  std::int32_t rc = c.Execute3(qk::DWORD(sql.size() - 1), sql.c_str(), stmt, rows);
  return rc == rcSuccess || rc == rcNoData;
}

}  // namespace

bool CreateMDB(const char* fileName, DWORD errorHigh, char* errorText) {
  if (errorText) errorText[0] = 0;
  std::string file = fileName ? fileName : "";
  if (file.empty()) return Fail(nullptr, kCreateFailed, errorHigh, errorText);
  if (FileExists(file)) {
    CopyBounded(std::string(odbclink_::_DBCanNotCreateDatabase) + " " + file, errorHigh, errorText);
    return false;
  }
  CODBC c;
  void* stmt = nullptr;
  // Writing the header makes the file a database at once.
  bool ok = RunStatement(c, file, "PRAGMA user_version = 1", stmt);
  c.Finish(stmt);
  std::int32_t rows = 0;
  if (ok) {
    std::string reset = "PRAGMA user_version = 0";
    ok = c.Execute3(qk::DWORD(reset.size() - 1), reset.c_str(), stmt, rows) == rcSuccess;
    c.Finish(stmt);
  }
  if (!ok) return Fail(&c, kCreateFailed, errorHigh, errorText);
  return true;
}

bool CompactMDB(const char* sourceFile, const char* targetFile, DWORD errorHigh, char* errorText) {
  if (errorText) errorText[0] = 0;
  std::string source = sourceFile ? sourceFile : "", target = targetFile ? targetFile : "";
  if (source.empty() || !FileExists(source)) {
    CopyBounded(std::string(odbclink_::_CantOpenFile) + " " + source, errorHigh, errorText);
    return false;
  }
  CODBC c;
  std::string sql = "VACUUM";
  if (!target.empty() && target != source) {
    TTypeInfo text;
    std::strcpy(text.LiteralPrefix, "'");
    std::strcpy(text.LiteralSuffix, "'");
    sql += " INTO " + QuoteLiteral(text, target);
  }
  void* stmt = nullptr;
  bool ok = RunStatement(c, source, sql, stmt);
  c.Finish(stmt);
  if (!ok) return Fail(&c, kCompactFailed, errorHigh, errorText);
  return true;
}

bool RepairMDB(const char* fileName, DWORD errorHigh, char* errorText) {
  if (errorText) errorText[0] = 0;
  std::string file = fileName ? fileName : "";
  if (file.empty() || !FileExists(file)) {
    CopyBounded(std::string(odbclink_::_CantOpenFile) + " " + file, errorHigh, errorText);
    return false;
  }
  CODBC c;
  void* stmt = nullptr;
  if (!RunStatement(c, file, "PRAGMA integrity_check", stmt)) {
    c.Finish(stmt);
    return Fail(&c, kRepairFailed, errorHigh, errorText);
  }
  std::vector<std::string> lines;
  bool fetchFailed = false;
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) {
      c.GetDiagnostic(SQL_HANDLE_STMT, stmt);
      fetchFailed = true;
      break;
    }
    char buf[1024] = {};
    SQLLEN ind = 0;
    if (Succeeded(SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &ind)) && ind != SQL_NULL_DATA)
      lines.push_back(Utf8ToAnsi(std::string_view(buf, std::strlen(buf))));
  }
  c.Finish(stmt);
  if (fetchFailed) return Fail(&c, kRepairFailed, errorHigh, errorText);
  if (lines.size() == 1 && lines[0] == kIntegrityOk) return true;
  std::string t;
  for (const auto& l : lines) t += (t.empty() ? "" : ", ") + l;
  CopyBounded(t.empty() ? std::string(kRepairFailed) : t, errorHigh, errorText);
  return false;
}

bool IsMDB(const char* fileDSN, DWORD fileHigh, char* databaseFile) {
  if (databaseFile) databaseFile[0] = 0;
  TDsnKeys keys;
  if (ReadDsnSection(fileDSN ? fileDSN : "", keys) != TDsnRead::ok) return false;
  const std::string* driver = DsnKey(keys, "DRIVER");
  if (driver == nullptr || Upper(*driver) != Upper(kSQLiteDriver)) return false;
  const std::string* db = DsnKey(keys, "Database");
  if (db == nullptr) return false;
  std::string file = *db;
  char dir[261] = {}, bare[261] = {};
  rtbase::PathSplitName(DWORD(file.size()), file.c_str(), sizeof dir - 1, dir, sizeof bare - 1, bare);
  const std::string* defaultDir = DsnKey(keys, "DefaultDir");
  if (dir[0] == 0 && defaultDir != nullptr) {
    std::string d = *defaultDir;
    while (!d.empty() && (d.front() == ' ' || d.front() == '\t')) d.erase(d.begin());
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.pop_back();
    // A folder written with "/" is joined with "/".
    if (!d.empty() && d.find('/') != std::string::npos && d.back() != '/' && d.back() != '\\') d += '/';
    char joined[2 * kDsnTextChars + 2] = {};
    rtbase::PathMake(sizeof joined - 1, joined, 0, "", DWORD(d.size() ? d.size() - 1 : 0), d.c_str(),
                     DWORD(file.size() - 1), file.c_str(), 0, "");
    file = joined;
  }
  CopyBounded(file, fileHigh, databaseFile);
  return true;
}

bool ReadFileDSN(const char* fileDSN, const char* userName, const char* password,
                 utilkit::TDStringA*& connectionString, utilkit::TDStringA*& errorText, const TFileDSNRules& rules) {
  utilkit::DStrAssign(connectionString, nullptr);
  utilkit::DStrAssign(errorText, nullptr);
  std::string name = fileDSN ? fileDSN : "";
  auto fail = [&](const char* text) {
    std::string t = std::string(text) + " " + name;
    utilkit::DStrAssignChars(errorText, t.data(), DWORD(t.size()));
    return false;
  };
  TDsnKeys keys;
  switch (ReadDsnSection(name, keys)) {
    case TDsnRead::cantOpen: return fail(odbclink_::_CantOpenFile);
    case TDsnRead::noSection: return fail(odbclink_::_InvalidDSNFile);
    case TDsnRead::ok: break;
  }
  if (rules.requireKeys && keys.empty()) return fail(odbclink_::_InvalidDSNFile);
  std::string cs;
  // Replaces the value of the key in place; false when the file lacks it.
  auto put = [&keys](const char* k, const char* v) {
    if (v == nullptr || *v == 0) return true;
    for (auto& [name, val] : keys)
      if (Upper(name) == k) {
        val = v;
        return true;
      }
    return false;
  };
  const bool hasUser = put("UID", userName);
  const bool hasPassword = put("PWD", password);
  for (const auto& [k, v] : keys) cs += ConnectionAttribute(k, v);
  std::string appended;
  if (!hasUser) appended += ConnectionAttribute("UID", userName);
  if (!hasPassword) appended += ConnectionAttribute("PWD", password);
  if (rules.appendWithoutFinalSeparator && !appended.empty()) appended.pop_back();
  cs += appended;
  utilkit::DStrAssignChars(connectionString, cs.data(), DWORD(cs.size()));
  std::fill(cs.begin(), cs.end(), '\0');
  std::fill(appended.begin(), appended.end(), '\0');
  for (auto& kv : keys) std::fill(kv.second.begin(), kv.second.end(), '\0');
  return true;
}

void ShowODBCAdministrator() { StartDataSourceAdministrator(0, 0); }

void StartDataSourceAdministrator(std::int32_t x, std::int32_t y) {
  const char* setting = std::getenv(kDataSourceAdministratorSetting);
  const std::string program = setting && *setting ? setting : kDataSourceAdministratorDefault;
  w32::STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = w32::STARTF_USEPOSITION | w32::STARTF_USESHOWWINDOW;
  startup.dwX = qk::DWORD(x);
  startup.dwY = qk::DWORD(y);
  startup.wShowWindow = qk::WORD(w32::SW_SHOWNORMAL);
  w32::PROCESS_INFORMATION info{};
  if (w32::CreateProcessArgv({program}, nullptr, nullptr, &startup, &info)) {
    w32::CloseHandle(info.hProcess);
    w32::CloseHandle(info.hThread);
  }
}

bool EncryptPassword(DWORD passwordHigh, const char* password, DWORD hexHigh, char* hex) {
  if (hex) hex[0] = 0;
  std::string p = Bounded(passwordHigh, password);
  if (p.empty()) return true;
  if (p.size() > kPasswordBytesMax) p.resize(kPasswordBytesMax);
  const std::string& key = PasswordKey();
  std::vector<unsigned char> buf(p.begin(), p.end());
  std::fill(p.begin(), p.end(), '\0');
  if (utilkit::CipherEncrypt(kPasswordCipher, buf.data(), std::uint32_t(buf.size()), std::uint32_t(key.size()),
                             key.data(), 0, nullptr) != utilkit::crDone)
    return false;
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : buf) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  CopyBounded(out, hexHigh, hex);
  return true;
}

bool DecryptPassword(DWORD hexHigh, const char* hex, DWORD passwordHigh, char* password) {
  if (password) password[0] = 0;
  std::string h = Bounded(hexHigh, hex);
  if (h.empty()) return true;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<unsigned char> buf;
  for (std::size_t i = 0; i + 1 < h.size() && buf.size() < kPasswordBytesMax; i += 2) {
    int hi = nibble(h[i]), lo = nibble(h[i + 1]);
    if (hi < 0 || lo < 0) return false;
    buf.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  const std::string& key = PasswordKey();
  if (utilkit::CipherDecrypt(kPasswordCipher, buf.data(), std::uint32_t(buf.size()), std::uint32_t(key.size()),
                             key.data(), 0, nullptr) != utilkit::crDone)
    return false;
  if (password) {
    std::memset(password, 0, std::size_t(passwordHigh) + 1);
    std::memcpy(password, buf.data(), std::min<std::size_t>(buf.size(), std::size_t(passwordHigh) + 1));
  }
  std::fill(buf.begin(), buf.end(), 0);
  return true;
}

}  // namespace odbclink
