// The driver support library as an outside driver uses it: linked alone
// (without the core's qk_net), its values convert and its time stamps
// follow the time zone the process runs in.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "qk_net/valuetext.h"

namespace {

// The file of the loaded object that holds an address.
std::string DauxObjectOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

int DauxCountLoaded(const char* name) {
  struct Seen {
    const char* Name;
    int Count;
  } seen{name, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Seen*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, s->Name)) ++s->Count;
        return 0;
      },
      &seen);
  return seen.Count;
}

TEST(DriverSupport, ItsValueAndTimeCodeIsItsOwnWithoutTheNetworkLibrary) {
  EXPECT_EQ(0, DauxCountLoaded("libqk_net.so"));
  EXPECT_EQ(1, DauxCountLoaded("libqk_daux.so"));
  EXPECT_NE(std::string::npos,
            DauxObjectOf(reinterpret_cast<const void*>(&qk_def::SetValueLongReal)).find("libqk_daux.so"));
  EXPECT_NE(std::string::npos, DauxObjectOf(reinterpret_cast<const void*>(&qk_def::GetZonalUTCBias)).find("libqk_daux.so"));
}

TEST(DriverSupport, ValuesConvertAndTextRoundTrips) {
  qk_def::TValue v;
  qk_def::InitValue(&v);
  qk_def::SetValueInt32(&v, 41);
  qk_def::AssignValueLongReal(&v, 1, 42.4);
  EXPECT_EQ(qk_def::vtInt32, v.Type);
  EXPECT_EQ(42, v.Int32);
  char text[32] = {};
  qk_def::ValueToStringA(v, 0, sizeof text - 1, text);
  EXPECT_STREQ("42", text);
  qk_def::DoneValue(&v);
}

TEST(DriverSupport, LocalTimeStampsFollowTheProcesssZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "Europe/Prague", 1);
  tzset();
  EXPECT_EQ(-60, qk_def::GetZonalUTCBias());
  // Noon of 18 December 2026 in Prague is 11:00 UTC.
  qk_def::TDateTime local{};
  local.Year = 2026, local.Month = 12, local.Day = 18, local.Hour = 12;
  qk_def::TUTCStamp stamp{};
  qk_def::LocalDateTimeToUTCStamp(local, stamp);
  EXPECT_EQ(11u * 3600 * 1000, stamp.Milliseconds);
  EXPECT_EQ(18, stamp.Day);
  ::setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(0, qk_def::GetZonalUTCBias());
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  tzset();
}

}  // namespace
