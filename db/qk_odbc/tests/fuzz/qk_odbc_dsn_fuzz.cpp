// Fuzz target: a data source file that anyone may have changed, turned
// into a connection string by the ODBC archive engine with a user name and
// a password. The builder refuses the file or gives one attribute per key
// of section ODBC and ends with the password; the password and the user
// never leak into the error text, and nothing reads past a buffer.
#include <cstdint>
#include <fstream>
#include <string>

#include "qk_fuzz.h"
#include "qk_odbc/odbc_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_dsn");
  const std::string path = folder.dir + "/archive.dsn";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  static const char kUser[] = "fuzz~user", kPassword[] = "fuzz~pass;word";
  std::string out, error;
  if (qk_odbc::BuildConnectionString(path.c_str(), "archive.dsn", kUser, kPassword, out, error)) {
    QK_FUZZ_CHECK(error.empty());
    std::string upper = out;
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    QK_FUZZ_CHECK(upper.find("UID=FUZZ~USER") != std::string::npos);
    QK_FUZZ_CHECK(out.find("{fuzz~pass;word}") != std::string::npos);
  } else {
    QK_FUZZ_CHECK(out.empty());
    QK_FUZZ_CHECK(error.find("fuzz~") == std::string::npos);
  }
  return 0;
}
