// The dial-up library of this machine, loaded from the run directory as
// its callers load it: an empty phone book, no connections, dials refused,
// no valid connection handle, and the records' sizes checked.
#include <gtest/gtest.h>

#include <string>

#include "ras/ras.h"
#include "w32/module.h"

namespace {

using qk::DWORD;

// Each test gets a fresh fixture object, so the library is loaded and released once per test and
// the tests share no state.
class RasLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/" + ras::kLibraryName).c_str());
    // A failed load ends SetUp here and googletest skips the test body, so the tests may use
    // module unchecked. TearDown still runs then, hence its null check.
    ASSERT_NE(nullptr, module);
  }
  void TearDown() override {
    if (module != nullptr) w32::FreeLibrary(module);
  }
  template <class F>
  F Function(const char* name) {
    return w32::ProcAs<F>(w32::GetProcAddress(module, name));
  }
  w32::HMODULE module = nullptr;
};

TEST_F(RasLibrary, ExportsTheSevenFunctions) {
  // The lookup is by plain text name, so an export that lost its C linkage would be missed here.
  for (const char* name : {ras::kRasGetProjectionInfoA, ras::kRasEnumEntriesA, ras::kRasEnumConnectionsA,
                           ras::kRasGetEntryDialParamsA, ras::kRasDialA, ras::kRasHangUpA, ras::kRasGetConnectStatusA})
    EXPECT_NE(nullptr, w32::GetProcAddress(module, name)) << name;
}

TEST_F(RasLibrary, ThePhoneBookAndTheConnectionsAreEmpty) {
  auto entries = Function<ras::TRasEnumEntriesA>(ras::kRasEnumEntriesA);
  auto connections = Function<ras::TRasEnumConnectionsA>(ras::kRasEnumConnectionsA);
  ras::RASENTRYNAMEA entry{};
  entry.dwSize = sizeof entry;
  // The 99 is a marker: a count of 0 afterwards shows that the call wrote it.
  DWORD size = sizeof entry, count = 99;
  EXPECT_EQ(0u, entries(nullptr, nullptr, &entry, &size, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0u, size);
  ras::RASCONNA connection{};
  connection.dwSize = sizeof connection;
  // The call before left size at 0, so both values are set anew.
  size = sizeof connection, count = 99;
  EXPECT_EQ(0u, connections(&connection, &size, &count));
  EXPECT_EQ(0u, count);
  // A record of another size is refused, as a size query without a buffer is answered.
  entry.dwSize = 412;
  // The full buffer size is put back, which leaves dwSize as the one thing wrong with the call.
  size = sizeof entry;
  EXPECT_EQ(ras::ERROR_INVALID_SIZE, entries(nullptr, nullptr, &entry, &size, &count));
  connection.dwSize = 412;
  EXPECT_EQ(ras::ERROR_INVALID_SIZE, connections(&connection, &size, &count));
  // A null buffer with size 0 asks how much room is needed; with nothing to list the answer is
  // success.
  size = 0;
  EXPECT_EQ(0u, connections(nullptr, &size, &count));
  EXPECT_EQ(ras::ERROR_INVALID_PARAMETER, connections(&connection, nullptr, &count));
}

TEST_F(RasLibrary, ADialIsRefusedForWantOfAnEntryOrADevice) {
  auto dial = Function<ras::TRasDialA>(ras::kRasDialA);
  auto params = Function<ras::TRasGetEntryDialParamsA>(ras::kRasGetEntryDialParamsA);
  // Size goes into dwSize. RasDialA chooses its refusal by the first character of the entry name:
  // "office" gives the phone-book error, "" the device error. The third case would give the device
  // error too, but its 1048 is refused first.
  struct TCase {
    const char* What;
    const char* Entry;
    const char* Number;
    DWORD Size;
    DWORD Answer;
  } cases[] = {
      {"an entry the phone book lacks", "office", "", sizeof(ras::RASDIALPARAMSA), ras::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY},
      {"a number without a device", "", ".5551234", sizeof(ras::RASDIALPARAMSA), ras::ERROR_DEVICE_DOES_NOT_EXIST},
      {"a record of another size", "", ".5551234", 1048, ras::ERROR_INVALID_SIZE},
  };
  for (const TCase& c : cases) {
    ras::RASDIALPARAMSA p{};
    p.dwSize = c.Size;
    ras::PutText(p.szEntryName, c.Entry);
    ras::PutText(p.szPhoneNumber, c.Number);
    // The handle starts non-null so that the check below proves RasDialA cleared it. It does so
    // before it checks the size, so this holds for the wrong-sized record too.
    auto handle = reinterpret_cast<ras::HRASCONN>(0x1234);
    EXPECT_EQ(c.Answer, dial(nullptr, nullptr, &p, ras::kNotifierWindow, nullptr, &handle)) << c.What;
    EXPECT_EQ(nullptr, handle) << c.What;
  }
  ras::RASDIALPARAMSA p{};
  p.dwSize = sizeof p;
  EXPECT_EQ(ras::ERROR_INVALID_PARAMETER, dial(nullptr, nullptr, &p, ras::kNotifierWindow, nullptr, nullptr));
  qk::BOOL password = 0;
  ras::PutText(p.szEntryName, "office");
  EXPECT_EQ(ras::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, params(nullptr, &p, &password));
}

TEST_F(RasLibrary, NoConnectionHandleIsValid) {
  auto hangUp = Function<ras::TRasHangUpA>(ras::kRasHangUpA);
  auto status = Function<ras::TRasGetConnectStatusA>(ras::kRasGetConnectStatusA);
  auto projection = Function<ras::TRasGetProjectionInfoA>(ras::kRasGetProjectionInfoA);
  // An arbitrary non-null value; the library never looks at it.
  const auto handle = reinterpret_cast<ras::HRASCONN>(0x1234);
  EXPECT_EQ(ras::ERROR_INVALID_HANDLE, hangUp(handle));
  ras::RASCONNSTATUSA s{};
  s.dwSize = sizeof s;
  EXPECT_EQ(ras::ERROR_INVALID_HANDLE, status(handle, &s));
  // The size is checked before the handle is refused, so the same bad handle now gives the size
  // error.
  s.dwSize = 64;
  EXPECT_EQ(ras::ERROR_INVALID_SIZE, status(handle, &s));
  ras::RASPPPIPA ip{};
  ip.dwSize = sizeof ip;
  DWORD size = sizeof ip;
  EXPECT_EQ(ras::ERROR_INVALID_HANDLE, projection(handle, ras::RASP_PppIp, &ip, &size));
  // Likewise a null size pointer is reported ahead of the invalid handle.
  EXPECT_EQ(ras::ERROR_BUFFER_INVALID, projection(handle, ras::RASP_PppIp, &ip, nullptr));
}

}  // namespace
