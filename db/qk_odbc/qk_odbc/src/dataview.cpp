// The DataView entries of an archive and the ODBC browser's template.
#include "qk_odbc/dataview.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_odbc/common.h"
#include "qk_odbc/engine.h"
#include "qk_odbc/odbc_engine.h"
#include "qk_odbc_/texts.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "text_util.h"
#include "utilkit/textscan.h"
#include "w32/path.h"

namespace qk_odbc {

using namespace detail;

namespace {

// Creates a temporary browser template for an archive and fills it with the keys that describe its
// connection, table and sort order. The unique file is made on disk first, which reserves its
// name, and a text scanner then writes the keys into it. The caller gets the path only after the
// scanner has saved and closed; on failure it gets an empty path and an error text.
constexpr int kUniqueTries = 64;

// A new empty file of the owner only, "~T~M~P~<unique>.ODB" in dir; false
// when none could be made.
bool CreateUniqueTemplate(const std::string& dir, std::string& path) {
  // Shared by the calls of this process and atomic, so two threads draw different numbers. Process
  // id 4660, count 1 and random 0xBEEF give "12340001BEEF".
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (int i = 0; i < kUniqueTries; ++i) {
    char unique[32] = {};
    std::snprintf(unique, sizeof unique, "%X%04X%04X", unsigned(::getpid()), ++counter & 0xFFFF, random() & 0xFFFF);
    std::string name = std::string(kTemplateStem) + unique + kBrowserTypeId;
    char joined[kPathTextHigh + 1] = {};
    rtbase::RedJoinPath(kPathTextHigh, joined, DWORD(dir.size()), dir.c_str(), DWORD(name.size() - 1), name.c_str());
    // O_EXCL makes the call fail on an existing name instead of opening that file, and mode 0600
    // matters because the template can hold the stored password.
    const int fd = ::open(w32::MapPathA(joined).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      path = joined;
      return true;
    }
    // A taken name is worth another try; another error, such as a missing directory, would only
    // repeat.
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

void CDataViewDescriptor::Init(vdata::TStr3_ typeId, DWORD nameHigh, const char* name, DWORD flags) {
  TypeId = vdata::NilId;
  for (std::size_t i = 0; i < TypeId.size() && typeId[i] != 0; ++i) TypeId[i] = typeId[i];
  Store(Text(nameHigh, name).substr(0, kDataViewNameHigh), kDataViewNameHigh, Name);
  Flags = flags;
}

// Makes no template and gives no reason: both texts are empty, unlike the failures of
// PrepareDefaultTemplateFile, which carry a message.
bool CDataViewDescriptor::PrepareTemplateFile(DWORD, const char*, DWORD, char* templateFile, DWORD, char* error) {
  templateFile[0] = 0;
  error[0] = 0;
  return false;
}

bool CDataViewDescriptor::PrepareDefaultTemplateFile(CDataEngine* engine, DWORD tableHigh, const char* table,
                                                     DWORD templateHigh, char* templateFile, DWORD errorHigh,
                                                     char* error) {
  templateFile[0] = 0;
  error[0] = 0;
  const std::string type = Upper(std::string(TypeId.data(), ::strnlen(TypeId.data(), TypeId.size())));
  if (engine == nullptr || engine->Descriptor == nullptr || type != kBrowserTypeId) {
    Store(qk_odbc_::_InternalError_CantCreateDVTmpFile, errorHigh, error);
    return false;
  }
  const CFileDescriptor& d = *engine->Descriptor;
  char placed[kPathHigh + 1] = {};
  const std::string fixedName = std::string(kTemplateStem) + kBrowserTypeId;
  // The fixed name is resolved just to learn its directory; the file itself gets a unique name
  // there.
  engine->ResolvePath(fixedName.c_str(), kPathHigh, placed);
  std::string path;
  vscan::CTextScanner writer;
  if (!CreateUniqueTemplate(DirOf(placed), path) ||
      !writer.Create(DWORD(sizeof kBrowserSection - 2), kBrowserSection, DWORD(path.size() - 1), path.c_str())) {
    // A path that is set here means the file was made but the scanner could not take it over, so
    // the reserved file is removed.
    if (!path.empty()) rtbase::FileDelete(DWORD(path.size() - 1), path.c_str());
    writer.Done();
    Store(qk_odbc_::_CantCreateFile, errorHigh, error);
    return false;
  }
  auto str = [&](const char* key, const std::string& value) {
    // A high is size - 1, so an empty value is counted as size 1; otherwise 0 - 1 would wrap to
    // 0xFFFFFFFF.
    writer.SetKeyStr(Len(key) - 1, key, DWORD(std::max<std::size_t>(value.size(), 1) - 1), value.c_str());
  };
  writer.SetKeyBool(8, "temporary", true);
  if (d.FileType != ftPermanent) writer.SetKeyBool(16, "decode table name", true);
  char dsn[kPathHigh + 1] = {};
  engine->ResolvePath(d.DSN, kPathHigh, dsn);
  str("dsn", dsn);
  if (d.UserName[0] != 0) {
    str("user name", d.UserName);
    if (d.Password[0] != 0) {
      char stored[2 * (kLoginHigh + 1) + 1] = {};
      EncryptPassword(kLoginHigh, d.Password, sizeof stored - 1, stored);
      str("password", stored);
      std::memset(stored, 0, sizeof stored);
    }
  }
  const std::string t = Text(tableHigh, table);
  if (!t.empty()) str("table name", t);
  char mask[kPathHigh + 1] = {};
  engine->CreatePathMask(kPathHigh, mask);
  const std::string maskName = NameOf(mask);
  if (!maskName.empty()) str("table mask", maskName);
  // The column names as the browser's SQL takes them: in the driver's
  // quote (doubled inside) for an ODBC archive.
  const std::string quote = d.EngineKind == kEngineODBC ? static_cast<CODBC*>(engine)->IdentifierQuote : "";
  auto column = [&](const char* name) {
    std::string out;
    // ODBC drivers report a single blank as the quote when they do not support quoted identifiers,
    // so the name then goes out plain, as it does when quoting fails.
    if (quote.empty() || quote == " " || !odbclink::QuoteIdentifier(name, quote, out)) out = name;
    return out;
  };
  // With items D and T and the quote ", the order is "D","T"; with the date disabled it is "T"
  // alone, without a leading comma.
  std::string order;
  if (!d.DateItem.Disable) order = column(d.DateItem.Name);
  if (!d.TimeItem.Disable) order += (order.empty() ? "" : ",") + column(d.TimeItem.Name);
  if (!order.empty()) str("order by", order);
  writer.Save();
  writer.Done();
  Store(path, templateHigh, templateFile);
  return true;
}

}  // namespace qk_odbc
