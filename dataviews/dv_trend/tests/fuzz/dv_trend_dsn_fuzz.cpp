// Fuzz target: a data source file that anyone may have changed, turned
// into a connection string by the system's builder under the rules of the
// trend viewer, with a user name and a password. The builder refuses the
// file with a text that names the file and nothing of the secrets, or gives
// a string that carries the user name and the password as attributes.
#include <cstdint>
#include <fstream>
#include <string>

#include "odbclink/filedsn.h"
#include "odbclink/sqltext.h"
#include "qk_fuzz.h"
#include "utilkit/dstring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_trend_dsn");
  const std::string path = folder.dir + "/trend.dsn";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  static const char kUser[] = "fuzz~user", kPassword[] = "fuzz~pass;word";
  utilkit::TDStringA* cs = nullptr;
  utilkit::TDStringA* error = nullptr;
  if (odbclink::ReadFileDSN(path.c_str(), kUser, kPassword, cs, error, odbclink::FileDSNSectionRules)) {
    QK_FUZZ_CHECK(error == nullptr);
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(cs, chars, length);
    const std::string out(chars, length);
    bool user = false, password = false;
    for (const auto& [k, v] : odbclink::SplitConnectionString(out)) {
      std::string upper = k;
      for (char& c : upper) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
      user = user || (upper == "UID" && v == kUser);
      password = password || (upper == "PWD" && v == kPassword);
    }
    QK_FUZZ_CHECK(user && password);
  } else {
    QK_FUZZ_CHECK(cs == nullptr);
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(error, chars, length);
    const std::string text(chars, length);
    QK_FUZZ_CHECK(text.find("fuzz~") == std::string::npos);
    QK_FUZZ_CHECK(text.find(path) != std::string::npos);
  }
  utilkit::DStrAssign(cs, nullptr);
  utilkit::DStrAssign(error, nullptr);
  return 0;
}
