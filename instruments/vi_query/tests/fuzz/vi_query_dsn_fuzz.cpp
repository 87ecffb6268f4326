// Fuzz target: a data source file that anyone may have changed, turned into
// the connection's string with the instrument's user name and password.
// What must hold: a refused file leaves an error that names the file and
// nothing of the secrets; an accepted one gives a string that carries the
// user name and password as its attributes.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_fuzz.h"
#include "vi_odbc/odbc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_query_dsn");
  const std::string path = folder.dir + "/query.dsn";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  static const char kUser[] = "fuzz~user", kPassword[] = "fuzz~pass;word";
  vi_odbc::CODBC c;
  std::strcpy(c.DataSource, path.c_str());
  std::strcpy(c.UserName, kUser);
  std::strcpy(c.Password, kPassword);
  std::string cs;
  if (c.BuildConnectionString(cs)) {
    bool user = false, password = false;
    for (const auto& [k, v] : odbclink::SplitConnectionString(odbclink::Utf8ToAnsi(cs))) {
      std::string upper = k;
      for (char& ch : upper) ch = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
      user = user || (upper == "UID" && v == kUser);
      password = password || (upper == "PWD" && v == kPassword);
    }
    QK_FUZZ_CHECK(user && password);
  } else {
    char error[600] = {};
    c.GetLastError(sizeof error - 1, error);
    const std::string text = error;
    QK_FUZZ_CHECK(text.find("fuzz~") == std::string::npos);
    QK_FUZZ_CHECK(text.find(path) != std::string::npos);
  }
  return 0;
}
