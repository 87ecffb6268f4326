// The user list: its string encoding, the user list file and the registry
// form, and validation while the GUI thread changes the list.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/userlist.h"
#include "qk_main/core.h"
#include "utilkit/storage_new.h"
#include "qk_serv/user_data.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/user_sheet.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/registry.h"
#include "users_fixture.h"

namespace {

using qk::DWORD;
using userstest::CUsersTempHome;
using qk_serv::CUserDataStorage;
using qk_serv::CUserListElem;

// The stream buffer iterators hand over each byte as it is, white space included. A file that
// cannot be opened gives an empty vector, so callers check the size before they index into it.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Truncating matters where one path is written again: a shorter image must not keep the tail of
// the longer one before it. The stream closes on return, so a load right after the call sees all
// the bytes.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A user as the list holds it; two are the same user when their texts and
// levels are equal and the password of one is the other's (as it was
// typed, or as its hash matches it).
struct TUser {
  std::string Name, FullName, Password;
  DWORD Level;
  // Both directions are tried because either side may hold the hash: an expected user carries the
  // typed password while one read back from a file carries its hash. Comparing the texts first
  // covers two typed passwords, as in the sheet tests.
  bool operator==(const TUser& o) const {
    return Name == o.Name && FullName == o.FullName && Level == o.Level &&
           (Password == o.Password || qk_serv::UserPasswordMatches(Password.c_str(), o.Password.c_str()) ||
            qk_serv::UserPasswordMatches(o.Password.c_str(), Password.c_str()));
  }
};
// googletest finds this by the argument's type, so a failed comparison of user lists prints
// readable fields instead of raw bytes.
void PrintTo(const TUser& u, std::ostream* os) { *os << u.Name << "/" << u.FullName << "/" << u.Password << "/" << u.Level; }

// Copies the list in its order into strings of its own, so the snapshot stays valid when the
// storage is later cleared, edited or loaded again. The cast relies on the elements of the list
// being CUserListElem.
std::vector<TUser> Users(CUserDataStorage& s) {
  std::vector<TUser> out;
  for (vlist::CListElem* e = s.List.first; e != nullptr; e = e->next) {
    auto* u = static_cast<CUserListElem*>(e);
    out.push_back(TUser{u->Name, u->FullName, u->Password, u->Level});
  }
  return out;
}

// Replaces whatever the storage held, so one storage can serve several rounds. The administrator's
// password is copied without a length check: it must fit AdminPassword with its terminator.
void Fill(CUserDataStorage& s, const std::vector<TUser>& users, const char* admin) {
  s.Clear();
  for (const TUser& u : users)
    s.List.Append(qk_serv::NewUserEntry(u.Name.c_str(), u.FullName.c_str(), u.Password.c_str(), u.Level));
  std::strcpy(s.AdminPassword, admin);
}

// The second user fills its fields: 127 characters become 254 hex digits, which with the
// terminator still fit a field of 256 bytes. The third has an empty full name and password and a
// level near the top of the unsigned range, which a signed conversion would spoil.
const std::vector<TUser> kThreeUsers = {
    {"anna", "Anna Nováková", "tajné-heslo", 5},
    {std::string(127, 'n'), std::string(127, 'f'), std::string(127, 'p'), 0},
    {"operátor", "", "", 0xFFFFFFFE},
};

// Takes the error buffer as an array of exactly 256 characters and makes a string of it, so that
// EXPECT_EQ compares texts and not addresses.
std::string Message(const char (&text)[256]) { return text; }

}  // namespace

TEST(UserList, EncodingRoundTripsEveryLengthItsFieldKeeps) {
  // User fields and the administrator's field differ in size, so each is tried up to its own
  // longest text.
  for (DWORD high : {qk_serv::kUserFieldHigh, qk_serv::kAdminPasswordHigh}) {
    const DWORD max = high == qk_serv::kUserFieldHigh ? qk_serv::kUserTextMax : qk_serv::kAdminPasswordMax;
    for (DWORD n = 1; n <= max; ++n) {
      std::string plain;
      // The characters run from 0x20 to 0xFE, as the remainder is at most 0xDE: a zero byte would
      // end the text early and spoil the length check. For n = 1 the text is the single character
      // 0x21; for n = 2 it is 0x22, 0x47.
      for (DWORD i = 0; i < n; ++i) plain += char(0x20 + (i * 37 + n) % 0xDF);
      // The encoding works in place, so the field needs room for the doubled text and its
      // terminator: high is the last index, high + 1 the size.
      std::vector<char> field(high + 1, 0);
      std::memcpy(field.data(), plain.data(), n);
      CUserDataStorage::EncodeString(high, field.data());
      const std::string encoded(field.data());
      // Two hex digits stand for each byte, which is why a field keeps less than half its size in
      // plain characters.
      ASSERT_EQ(2 * n, encoded.size()) << n;
      EXPECT_EQ(std::string::npos, encoded.find_first_not_of("0123456789ABCDEF")) << n;
      CUserDataStorage::DecodeString(high, field.data());
      ASSERT_EQ(plain, std::string(field.data())) << "length " << n << " in a field of " << high + 1;
    }
  }
  // An empty text has no digits, so its terminator stays in the first byte.
  char empty[8] = "";
  CUserDataStorage::EncodeString(7, empty);
  EXPECT_STREQ("", empty);
  // An odd last digit is ignored.
  char text[64] = "heslo";
  CUserDataStorage::EncodeString(63, text);
  // The five letters are ten digits by now; the eleventh has no partner to form a byte with, and
  // decoding must still give five letters.
  std::strcat(text, "7");
  CUserDataStorage::DecodeString(63, text);
  EXPECT_STREQ("heslo", text);
}

// Whoever has the program opens a user list file's passwords: a new file,
// and an older, more open one written again, are their owner's only.
TEST(UserList, AUserListFileIsReadByItsOwnerOnly) {
  // The temporary home changes settings of the whole process, so this comes before the home is
  // made; where the answer is false the body is skipped.
  if (!testkit::RunInOwnProcess()) return;
  namespace fs = std::filesystem;
  CUsersTempHome home;
  CUserDataStorage s;
  Fill(s, kThreeUsers, "root-heslo");
  char err[256] = "";
  const std::string fresh = home.File("fresh.log"), older = home.File("older.log");
  { std::ofstream(older) << "older"; }
  // The mode is set outright because the umask decides what a newly created file gets. Without
  // this the older file might be closed to others already and the check below would prove nothing.
  fs::permissions(older, fs::perms(0644));
  for (const std::string& f : {fresh, older}) {
    // Buffers and texts go in with their size first: 255 is the last index of err, and the path's
    // length precedes the path.
    ASSERT_TRUE(s.SaveDataToFile(255, err, DWORD(f.size()), f.c_str())) << err;
    EXPECT_EQ(fs::perms(0600), fs::status(f).permissions() & fs::perms::mask) << f;
  }
}

TEST(UserList, FileOfThreeUsersReadsBackAndSavesDifferOnlyInFiller) {
  if (!testkit::RunInOwnProcess()) return;
  CUsersTempHome home;
  CUserDataStorage s;
  Fill(s, kThreeUsers, "root-heslo");
  char err[256] = "";
  const std::string a = home.File("a.log"), b = home.File("b.log");
  ASSERT_TRUE(s.SaveDataToFile(255, err, DWORD(a.size()), a.c_str())) << err;
  ASSERT_TRUE(s.SaveDataToFile(255, err, DWORD(b.size()), b.c_str())) << err;
  const auto fa = ReadBytes(a), fb = ReadBytes(b);
  // 21 bytes of signature, 64 of the administrator's field and 4 of the count make 89. A record is
  // three fields of 256 and a level of 4, 772 bytes, so three users give 89 + 2316 = 2405.
  ASSERT_EQ(2405u, fa.size());
  ASSERT_EQ(fa.size(), fb.size());
  // The signature has 20 characters; the 21st byte compared is its terminator.
  EXPECT_EQ(0, std::memcmp(fa.data(), "Users Data File v4.0", 21));
  EXPECT_EQ(3u, qk_ipc::GetU32(fa.data(), 21 + 64));

  // Every string field: the same text up to its terminator, filler below
  // 255 behind it; the levels are equal.
  struct TField {
    DWORD Offset, Size;
  };
  // The header's field first, then three per record. The full name of the second user, for
  // example, has r = 1 and f = 1 and starts at 89 + 772 + 256 = 1117.
  std::vector<TField> fields{{21, 64}};
  for (DWORD r = 0; r < 3; ++r)
    for (DWORD f = 0; f < 3; ++f) fields.push_back({89 + r * 772 + f * 256, 256});
  for (const TField& f : fields) {
    const char* ta = reinterpret_cast<const char*>(fa.data() + f.Offset);
    // The search stops at the field's end; a length equal to the size would mean that the
    // terminator is absent, and the comparison of len + 1 bytes would run into the next field.
    const size_t len = strnlen(ta, f.Size);
    ASSERT_LT(len, f.Size);
    // This covers the password fields too, so two saves of one list must write the same hash text.
    // The bytes behind the terminator are left out, since they may differ between saves.
    EXPECT_EQ(0, std::memcmp(fa.data() + f.Offset, fb.data() + f.Offset, len + 1)) << f.Offset;
    for (DWORD i = DWORD(len) + 1; i < f.Size; ++i) EXPECT_NE(255, fa[f.Offset + i]) << f.Offset + i;
  }
  for (DWORD r = 0; r < 3; ++r)
    EXPECT_EQ(qk_ipc::GetU32(fa.data(), 89 + r * 772 + 768), qk_ipc::GetU32(fb.data(), 89 + r * 772 + 768));

  // The file holds each user's hash and no administrator's password: its
  // reader learns no password, and its own administrator's password stays.
  CUserDataStorage back;
  // Set before the load, so that an empty field in the file's header can be seen to leave it
  // alone.
  std::strcpy(back.AdminPassword, "vlastni");
  ASSERT_TRUE(back.LoadDataFromFile(255, err, DWORD(a.size()), a.c_str())) << err;
  // The list read back holds hashes and kThreeUsers the typed passwords; they compare equal
  // through UserPasswordMatches in TUser.
  EXPECT_EQ(kThreeUsers, Users(back));
  for (const TUser& u : Users(back)) EXPECT_TRUE(qk_serv::IsUserPasswordHash(u.Password.c_str())) << u.Name;
  EXPECT_STREQ("vlastni", back.AdminPassword);
  EXPECT_EQ(0, fa[21]) << "the header's password field is empty";

  // A file of an older version, with the passwords themselves and the
  // administrator's in its header, still opens.
  CUserDataStorage old;
  Fill(old, kThreeUsers, "root-heslo");
  // The older file is put together from the signature of the file just saved and the block from
  // BuildUserData, which starts with the administrator's field and so belongs right behind byte
  // 20.
  std::vector<std::uint8_t> bytes(fa.begin(), fa.begin() + 21);
  const std::vector<std::uint8_t> data = qk_serv::BuildUserData(old);
  bytes.insert(bytes.end(), data.begin(), data.end());
  const std::string older = home.File("older.log");
  WriteBytes(older, bytes);
  ASSERT_TRUE(back.LoadDataFromFile(255, err, DWORD(older.size()), older.c_str())) << err;
  EXPECT_EQ(kThreeUsers, Users(back));
  // Here the header does hold a password, so it replaces the one set above, unlike in the load
  // before.
  EXPECT_TRUE(qk_serv::UserPasswordMatches(back.AdminPassword, "root-heslo"));
}

TEST(UserList, DamagedFilesGiveTheirMessageAndKeepTheList) {
  if (!testkit::RunInOwnProcess()) return;
  CUsersTempHome home;
  CUserDataStorage s;
  Fill(s, kThreeUsers, "root-heslo");
  char err[256] = "";
  const std::string good = home.File("good.log");
  ASSERT_TRUE(s.SaveDataToFile(255, err, DWORD(good.size()), good.c_str()));
  const auto bytes = ReadBytes(good);

  // Keeps the header and a single record, 861 bytes, and overwrites the count at 21 + 64 = 85. The
  // count then disagrees with the records present: far above them with 0xFFFFFFFF, below them with
  // 0.
  auto withCount = [&](DWORD n) {
    auto b = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 89 + 772);
    qk_ipc::PutU32(b.data(), 85, n);
    return b;
  };
  auto badSignature = bytes;
  // Index 19 is the last of the signature's 20 characters, so the rest of the file stays valid and
  // the version alone causes the refusal.
  badSignature[19] = '1';  // "v4.1"
  const struct {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    const char* Message;
  } cases[] = {
      {"wrong signature", badSignature, "Nesprávný formát nebo verze souboru"_cz},
      {"shorter than the signature", {bytes.begin(), bytes.begin() + 10}, "Nesprávný formát nebo verze souboru"_cz},
      {"cut header", {bytes.begin(), bytes.begin() + 60}, "Soubor s daty o uživatelích je porušen"_cz},
      {"cut record", {bytes.begin(), bytes.end() - 1}, "Soubor s daty o uživatelích je porušen"_cz},
      {"count beyond the file", withCount(0xFFFFFFFF), "Soubor s daty o uživatelích je porušen"_cz},
  };
  const std::vector<TUser> before = {{"eva", "Eva", "pw", 3}};
  for (const auto& c : cases) {
    // Filled again in each round, so a case that damaged the list cannot make a later one fail.
    Fill(s, before, "stare");
    const std::string path = home.File("bad.log");
    WriteBytes(path, c.Bytes);
    // Several cases expect the same message; without clearing the buffer, a load that reports
    // nothing would pass on the text left by the case before.
    std::strcpy(err, "");
    EXPECT_FALSE(s.LoadDataFromFile(255, err, DWORD(path.size()), path.c_str())) << c.What;
    EXPECT_EQ(std::string(c.Message), Message(err)) << c.What;
    // The file has to be checked in full before the list is touched: with the cut record the first
    // two users are intact, and even they must not get in.
    EXPECT_EQ(before, Users(s)) << c.What;
    EXPECT_STREQ("stare", s.AdminPassword) << c.What;
  }
  const std::string missing = home.File("missing.log");
  EXPECT_FALSE(s.LoadDataFromFile(255, err, DWORD(missing.size()), missing.c_str()));
  EXPECT_EQ(std::string("Soubor nenalezen"_cz), Message(err));

  // A count of 0: an empty list, and the administrator password as it was
  // (the file holds none).
  const std::string none = home.File("none.log");
  // One record still follows the header, but the count decides: with 0 it is not read, and the
  // surplus bytes do not make the file a damaged one.
  WriteBytes(none, withCount(0));
  ASSERT_TRUE(s.LoadDataFromFile(255, err, DWORD(none.size()), none.c_str()));
  EXPECT_TRUE(Users(s).empty());
  EXPECT_STREQ("stare", s.AdminPassword);

  const std::string dir = home.File("no/such/dir/x.log");
  // Saving does not create the folders on the way to the file; it fails with a message of its own.
  EXPECT_FALSE(s.SaveDataToFile(255, err, DWORD(dir.size()), dir.c_str()));
  EXPECT_EQ(std::string("Nelze založit soubor"_cz), Message(err));
}

using UserRegistry = userstest::ServiceFixture;

TEST_F(UserRegistry, FormRoundTripsThroughTheServiceAndAWrongSizeGivesAnEmptyList) {
  CUserDataStorage s;
  Fill(s, kThreeUsers, "root-heslo");
  EXPECT_TRUE(s.SaveDataToRegistry());
  // Saving sets LoadedCount as loading does, so it tells the number of users in the stored list
  // after either.
  EXPECT_EQ(3u, s.LoadedCount);
  CUserDataStorage back;
  back.LoadDataFromRegistry();
  EXPECT_EQ(kThreeUsers, Users(back));
  EXPECT_TRUE(qk_serv::UserPasswordMatches(back.AdminPassword, "root-heslo"));
  EXPECT_EQ(3u, back.LoadedCount);

  // The stored value as it is, then with one byte more and cut below the
  // header.
  const std::string key = vcore::GetRegistryIniPath(0);
  // One byte longer than the 68 + 2316 = 2384 of the stored value. The same buffer then serves for
  // storing a value that is one byte too long.
  std::vector<std::uint8_t> data(68 + 3 * 772 + 1);
  {
    vscan::CRegScannerA r;
    ASSERT_TRUE(r.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(r.SetSection(5, "Users"));
    // Goes in as the room in the buffer and comes back as the size of the stored value, which is
    // why it is compared after the call.
    DWORD size = DWORD(data.size()), type = 0;
    ASSERT_TRUE(r.GetKeyData(4, "Data", data.data(), size, type));
    ASSERT_EQ(68u + 3 * 772, size);
    r.Done();
  }
  // Writes the first size bytes of the buffer as the stored value. The reading above opens the
  // registry directly, while writing goes through the service by way of the fixture's client.
  auto store = [&](DWORD size) {
    qk_ipc::CIPCRegScanner w;
    ASSERT_TRUE(w.Create(client, 0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(w.CreateSection(5, "Users"));
    ASSERT_TRUE(w.SetKeyBinary(4, "Data", data.data(), size));
    w.Done();
  };
  // 2385 bytes do not equal 68 + 3 * 772, so no record is taken, not even the three complete ones.
  // The header is whole and its password can still be used.
  store(DWORD(data.size()));
  back.LoadDataFromRegistry();
  EXPECT_TRUE(Users(back).empty());
  EXPECT_TRUE(qk_serv::UserPasswordMatches(back.AdminPassword, "root-heslo"));  // the header's password stays
  // Less than the header's 68 bytes, so the administrator's password cannot be taken from it
  // either, and the one left from the load before must be cleared.
  store(60);
  back.LoadDataFromRegistry();
  EXPECT_TRUE(Users(back).empty());
  EXPECT_STREQ("", back.AdminPassword);
}

// The list in the machine store holds hashes only: whoever reads the store
// (and has the program, the built-in key or the machine's key) learns no
// password. A list an older version wrote, with the passwords under the
// built-in key or the machine's, is read once and written again hashed; in
// a hashed list a text that is not a hash opens nothing.
TEST_F(UserRegistry, TheStoredListHoldsOnlyHashesAndAnOldListIsWrittenAgainHashed) {
  const std::string key = vcore::GetRegistryIniPath(0);
  struct TStored {
    std::vector<std::uint8_t> Data;
    // 99 is this test's mark for a list without a stored KeyKind; raw and write below both use it.
    DWORD Kind = 99;
    std::string AdminHash;
  };
  auto raw = [&](TStored& t) {
    vscan::CRegScannerA r;
    ASSERT_TRUE(r.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(r.SetSection(5, "Users"));
    DWORD size = 0, type = 0;
    // Called without a buffer to learn the size; the second call then reads into a vector of just
    // that size.
    r.GetKeyData(4, "Data", nullptr, size, type);
    t.Data.assign(size, 0);
    ASSERT_TRUE(r.GetKeyData(4, "Data", t.Data.data(), size, type));
    // One TStored is read into several times, so a missing kind must put the mark back and not
    // leave the earlier value.
    if (!r.GetKeyCard(7, "KeyKind", t.Kind)) t.Kind = 99;
    char admin[256] = {};
    if (r.GetKeyStr(9, "AdminHash", 255, admin)) t.AdminHash = admin;
    r.Done();
  };
  auto write = [&](const std::vector<std::uint8_t>& data, DWORD kind, const char* adminHash) {
    qk_ipc::CIPCRegScanner w;
    ASSERT_TRUE(w.Create(client, 0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(w.CreateSection(5, "Users"));
    ASSERT_TRUE(w.SetKeyBinary(4, "Data", data.data(), DWORD(data.size())));
    // A hash left from an earlier save would otherwise stand beside the older list and hide
    // whether the list's own password was taken over. The result is not checked, since there may
    // be no such value.
    w.DeleteKey(9, "AdminHash");
    if (adminHash != nullptr) {
      ASSERT_TRUE(w.SetKeyStr(9, "AdminHash", DWORD(std::strlen(adminHash)), adminHash));
    }
    if (kind == 99) {
      // The save before the first use has stored a kind, so deleting it must succeed; a list
      // without a kind is the oldest form.
      ASSERT_TRUE(w.DeleteKey(7, "KeyKind"));
    } else {
      ASSERT_TRUE(w.SetKeyCard(7, "KeyKind", kind));
    }
    w.Done();
  };
  // Every field of the stored list under a key, and no password among them.
  auto expectHashedOnly = [&](const TStored& t) {
    EXPECT_EQ(qk_serv::kUserKeyHashed, t.Kind);
    EXPECT_TRUE(qk_serv::IsUserPasswordHash(t.AdminHash.c_str())) << t.AdminHash;
    EXPECT_TRUE(qk_serv::UserPasswordMatches(t.AdminHash.c_str(), "root-heslo"));
    std::string machineKey;
    ASSERT_TRUE(w32::MachineStoreKey(machineKey));
    // The list is opened with both keys, since a password readable with either would be a leak.
    // With the wrong key the fields give no meaningful text, so there the search for the secrets
    // is the whole check.
    for (const std::string& k : {qk_ipc::UserListFileKey(), machineKey}) {
      EXPECT_EQ("", qk_ipc::GetUserField(t.Data.data(), qk_serv::kAdminPasswordHigh, k));
      for (size_t r = 0; r < kThreeUsers.size(); ++r) {
        const qk_ipc::TUserRecord u =
            qk_ipc::GetUserRecord(t.Data.data() + qk_ipc::kUserHeaderSize + r * qk_ipc::kUserRecordSize, k);
        for (const std::string& secret : {std::string("root-heslo"), kThreeUsers[r].Password}) {
          // The third user's password is empty, and an empty text is found in every string at
          // position 0; without this condition the check would fail for that user.
          if (!secret.empty()) {
            EXPECT_EQ(std::string::npos, u.password.find(secret)) << r;
          }
        }
        // A hashed list is written under the built-in key, so names and hashes can be expected to
        // read back with that one alone.
        if (k == qk_ipc::UserListFileKey()) {
          EXPECT_EQ(kThreeUsers[r].Name, u.name);
          EXPECT_TRUE(qk_serv::IsUserPasswordHash(u.password.c_str())) << r;
        }
      }
    }
  };
  CUserDataStorage s;
  Fill(s, kThreeUsers, "root-heslo");
  ASSERT_TRUE(s.SaveDataToRegistry());
  TStored t;
  // A failed ASSERT inside the lambda leaves just the lambda; this wrapper ends the test as well,
  // before stale data is examined.
  ASSERT_NO_FATAL_FAILURE(raw(t));
  expectHashedOnly(t);
  CUserDataStorage back;
  back.LoadDataFromRegistry();
  EXPECT_EQ(kThreeUsers, Users(back));

  // Older lists: under the built-in key without a kind, under the machine's
  // key.
  std::string machineKey;
  ASSERT_TRUE(w32::MachineStoreKey(machineKey));
  // Built directly from the typed texts, as saving through CUserDataStorage would hash the
  // passwords first.
  qk_ipc::TUserList plain;
  plain.admin = "root-heslo";
  for (const TUser& u : kThreeUsers) plain.users.push_back({u.Name, u.FullName, u.Password, u.Level});
  const struct {
    const char* What;
    std::vector<std::uint8_t> Data;
    DWORD Kind;
  } olds[] = {{"built-in key", qk_ipc::BuildUserListData(plain, qk_ipc::UserListFileKey(), true), 99},
              {"machine key", qk_ipc::BuildUserListData(plain, machineKey, true), qk_serv::kUserKeyMachine}};
  for (const auto& o : olds) {
    ASSERT_NO_FATAL_FAILURE(write(o.Data, o.Kind, nullptr));
    CUserDataStorage migrated;
    // Loading is what rewrites the store: the list in memory is checked first, then the stored
    // value is read again to see that its kind and passwords have changed.
    migrated.LoadDataFromRegistry();
    EXPECT_EQ(kThreeUsers, Users(migrated)) << o.What;
    EXPECT_TRUE(qk_serv::UserPasswordMatches(migrated.AdminPassword, "root-heslo")) << o.What;
    ASSERT_NO_FATAL_FAILURE(raw(t));
    // The checks in the lambda do not name the list they are looking at; the trace adds it to
    // their failures.
    SCOPED_TRACE(o.What);
    expectHashedOnly(t);
  }

  // A hashed list whose fields hold passwords, not hashes: nobody gets in
  // with them.
  ASSERT_NO_FATAL_FAILURE(write(olds[0].Data, qk_serv::kUserKeyHashed, "root-heslo"));
  CUserDataStorage forged;
  forged.LoadDataFromRegistry();
  // The users stay in the list, so an administrator still sees them; just their passwords stop
  // working.
  ASSERT_EQ(kThreeUsers.size(), forged.List.count);
  EXPECT_FALSE(qk_serv::UserPasswordMatches(forged.AdminPassword, "root-heslo"));
  EXPECT_NE('\0', forged.AdminPassword[0]) << "not the open administrator of a fresh installation";
  // Entries count from 1, hence r + 1. The third user's password is empty, and even that must not
  // open the account.
  for (size_t r = 0; r < kThreeUsers.size(); ++r)
    EXPECT_FALSE(qk_serv::UserPasswordMatches(forged.EntryAt(DWORD(r + 1))->Password, kThreeUsers[r].Password.c_str()))
        << r;
}

TEST(UserSheet, CallbacksShowNamesAndLevelsAndEditTheList) {
  ASSERT_TRUE(view::Init_());
  CUserDataStorage s;
  Fill(s, {{"anna", "Anna", "heslo-a", 5}, {"petr", "Petr", "heslo-p", 7}}, "");
  qk_serv::CUserDataSheet sheet;
  sheet.Init(vcore::TRect{0, 0, 400, 300}, &s, nullptr);

  // Several outputs start with values the callbacks should not return, such as rowMode 9 and the
  // name "x", so one that was left unwritten shows up in the checks below.
  DWORD handle = 0, parent = 0, textColour = 0, reserved = 0, flags = 0, rowMode = 9;
  std::int32_t rowDepth = 0;
  vgr::TIcon icon = nullptr, second = nullptr;
  vgr::HFONT font = nullptr;
  char name[dv_leaf::kNameHigh + 1] = "x";
  ASSERT_TRUE(sheet.DS_GetTableInfo(1, 1, "*", handle, parent, name, icon, second, font, textColour, reserved, flags,
                                    rowMode, rowDepth));
  EXPECT_EQ(1u, handle);
  EXPECT_EQ(dv_leaf::kNoHandle, parent);
  EXPECT_STREQ("", name);
  EXPECT_EQ(79u, flags);
  EXPECT_EQ(dv_leaf::rmStandard, rowMode);
  EXPECT_EQ(10, rowDepth);
  // There is one table; refusing the second index ends the enumeration.
  EXPECT_FALSE(sheet.DS_GetTableInfo(2, 1, "*", handle, parent, name, icon, second, font, textColour, reserved, flags,
                                     rowMode, rowDepth));
  char title[64] = "x";
  DWORD widthMode = 0, contentFlags = 9, textJustify = 9, iconJustify = 9, maxChars = 0, colour = 0;
  std::int32_t width = 33, userWidth = 0;
  vcom::TPoint iconSize;
  ASSERT_TRUE(sheet.DS_GetColumnInfo(3, 1, 63, title, widthMode, contentFlags, width, userWidth, textJustify,
                                     iconJustify, maxChars, iconSize, font, colour));
  EXPECT_STREQ("UID", title);
  EXPECT_EQ(dv_leaf::wmUser, widthMode);
  EXPECT_EQ(80, userWidth);
  EXPECT_EQ(33, width);  // the minimum width stays as preset
  EXPECT_EQ(10u, maxChars);
  EXPECT_EQ(dv_leaf::kDefaultColour, colour);
  EXPECT_FALSE(sheet.DS_GetColumnInfo(4, 1, 63, title, widthMode, contentFlags, width, userWidth, textJustify,
                                      iconJustify, maxChars, iconSize, font, colour));

  // Two users and the empty row at the end, where a new user can be typed.
  EXPECT_EQ(3u, sheet.DS_ReadRowsCount(1));
  char text[256];
  ASSERT_TRUE(sheet.DS_ReadDataString(1, 2, qk_serv::ucLevel, 255, text, colour));
  EXPECT_STREQ("7", text);
  EXPECT_FALSE(sheet.DS_ReadDataString(1, 3, qk_serv::ucName, 255, text, colour));  // the new-user row
  // The loop goes past the three columns of the table on purpose: a column may be refused, but
  // none may show a password. Both passwords contain "heslo", so one search covers them.
  for (DWORD row = 1; row <= 2; ++row)
    for (DWORD col = 0; col <= 5; ++col)
      if (sheet.DS_ReadDataString(1, row, col, 255, text, colour)) {
        EXPECT_EQ(nullptr, std::strstr(text, "heslo"));
      }

  // The new entry takes row 2 and petr moves to row 3. Row 4 is then the row for a new user, where
  // nothing can be inserted.
  ASSERT_TRUE(sheet.DS_InsertRowNumber(1, 2));
  EXPECT_FALSE(sheet.DS_InsertRowNumber(1, 4));
  EXPECT_EQ((std::vector<TUser>{{"anna", "Anna", "heslo-a", 5}, {"new_user", "", "", 100}, {"petr", "Petr", "heslo-p", 7}}),
            Users(s));

  // An edit as the sheet runs it: the check, then the end of the editor,
  // discarding what the check refused. Answers whether it was stored.
  auto edit = [&](DWORD row, DWORD col, const char* typed) {
    view::CView* editor = nullptr;
    EXPECT_TRUE(sheet.DS_CreateCellEditor(1, row, col, editor));
    static_cast<vcont::CEditBox*>(editor)->SetText(typed);
    const bool accepted = sheet.DS_CheckCellEditorData(1, row, col, editor);
    sheet.DS_DoneCellEditor(1, row, col, editor, !accepted);
    EXPECT_EQ(nullptr, editor);  // closed either way
    return accepted;
  };
  EXPECT_FALSE(edit(2, qk_serv::ucLevel, "12a"));  // not a number: discarded, nothing stored
  EXPECT_TRUE(edit(2, qk_serv::ucLevel, "42"));
  EXPECT_TRUE(edit(2, qk_serv::ucName, "jana"));
  // One character more than the 127 a user field keeps; the edit is refused as a whole and not cut
  // to fit.
  EXPECT_FALSE(edit(2, qk_serv::ucFullName, std::string(128, 'x').c_str()));  // longer than the field keeps
  // With three users, row 4 is the row for a new one. Storing there adds a fourth user and moves
  // that row to 5; the empty name next adds nothing, so it is still row 5 when "Host" is typed.
  EXPECT_TRUE(edit(4, qk_serv::ucLevel, "abc"));  // new-user row: not a number gives 100
  EXPECT_TRUE(edit(5, qk_serv::ucName, ""));      // empty: nothing added
  EXPECT_TRUE(edit(5, qk_serv::ucFullName, "Host"));
  // A caller that skips the check stores nothing the check refuses.
  view::CView* editor = nullptr;
  // The discard argument is false although "x1" is not a number. The end of the editor has to
  // check the text itself, so anna keeps level 5.
  ASSERT_TRUE(sheet.DS_CreateCellEditor(1, 1, qk_serv::ucLevel, editor));
  static_cast<vcont::CEditBox*>(editor)->SetText("x1");
  sheet.DS_DoneCellEditor(1, 1, qk_serv::ucLevel, editor, false);
  EXPECT_EQ(nullptr, editor);
  EXPECT_EQ((std::vector<TUser>{{"anna", "Anna", "heslo-a", 5},
                                {"jana", "", "", 42},
                                {"petr", "Petr", "heslo-p", 7},
                                {"new_user", "", "", 100},
                                {"new_user", "Host", "", 100}}),
            Users(s));
  // Five users become four, which with the row for a new user makes the five rows counted below;
  // row 9 is beyond them and refused.
  ASSERT_TRUE(sheet.DS_DeleteRowNumber(1, 1));
  EXPECT_FALSE(sheet.DS_DeleteRowNumber(1, 9));
  EXPECT_EQ(5u, sheet.DS_ReadRowsCount(1));
  sheet.Done();
}

// The editor pane shows the storage's users in its sheet; its row commands
// insert and delete at the sheet's selection, and a refused edit in the
// sheet's own editor is dropped.
TEST(UserSheet, EditorShowsTheListAndEditsAtTheSelection) {
  ASSERT_TRUE(view::Init_());
  CUserDataStorage s;
  Fill(s, {{"anna", "Anna", "heslo-a", 5}, {"petr", "Petr", "heslo-p", 7}}, "");
  w32::CRITICAL_SECTION lock;
  // The editor is given the lock's address in Init, so the lock must be ready before that and may
  // be deleted after editor.Done at the earliest.
  w32::InitializeCriticalSection(&lock);
  qk_serv::CUserDataEditor editor;
  editor.Init(vcore::TRect{0, 0, 520, 370}, &s, &lock);
  qk_serv::CUserDataSheet& sheet = editor.Sheet;
  ASSERT_NE(nullptr, editor.Container);
  EXPECT_EQ(&sheet, editor.Container->DataView());
  // The sheet starts 4 below the pane's top and ends at 4 + 336 = 340, which leaves 30 of the
  // height of 370 beneath it.
  const vcore::TRect area = editor.Container->Rect;
  EXPECT_EQ((std::vector<std::int32_t>{0, 4, 520, 336}), (std::vector<std::int32_t>{area.x, area.y, area.w, area.h}));
  EXPECT_EQ(qk_serv::kUserTable, sheet.currentHandle);
  EXPECT_STREQ("", sheet.caption);
  EXPECT_EQ(3u, sheet.RowCount());
  EXPECT_NE(nullptr, sheet.columnView);
  EXPECT_NE(nullptr, sheet.numberView);
  ASSERT_NE(nullptr, sheet.ColumnAt(2));
  EXPECT_STREQ("Celé jméno uživatele"_cz, sheet.ColumnAt(2)->title);

  // Sends the command straight to the pane, as no event loop runs here. A pane that does not
  // handle the command would leave Kind set.
  auto command = [&](DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    editor.ReceiveEvent(&e);
    EXPECT_EQ(0u, e.Kind);  // consumed
  };
  // The commands carry no row number; they act on the selected row, so the selection must be made
  // first.
  ASSERT_TRUE(sheet.SelRowNumber(2));
  command(qk_serv::cmInsertUserRow);
  EXPECT_EQ((std::vector<TUser>{{"anna", "Anna", "heslo-a", 5}, {"new_user", "", "", 100}, {"petr", "Petr", "heslo-p", 7}}),
            Users(s));
  EXPECT_EQ(4u, sheet.RowCount());
  ASSERT_TRUE(sheet.SelRowNumber(1));
  command(qk_serv::cmDeleteUserRow);
  EXPECT_EQ((std::vector<TUser>{{"new_user", "", "", 100}, {"petr", "Petr", "heslo-p", 7}}), Users(s));
  EXPECT_EQ(3u, sheet.RowCount());

  // Row 1 is new_user by now, with level 100. HideCellEditor(false) asks for the text to be
  // stored, and the sheet's own check has to refuse it.
  sheet.ShowCellEditor(1, qk_serv::ucLevel);
  ASSERT_NE(nullptr, sheet.cellEditor);
  static_cast<vcont::CEditBox*>(sheet.cellEditor)->SetText("1x");
  sheet.HideCellEditor(false);
  EXPECT_EQ(nullptr, sheet.cellEditor);  // refused and dropped
  EXPECT_EQ(100u, s.EntryAt(1)->Level);
  // Two users are left, so the third row is the empty one and storing a name there appends an
  // entry.
  sheet.ShowCellEditor(3, qk_serv::ucName);  // the row for a new user
  ASSERT_NE(nullptr, sheet.cellEditor);
  static_cast<vcont::CEditBox*>(sheet.cellEditor)->SetText("eva");
  sheet.HideCellEditor(false);
  EXPECT_STREQ("eva", s.EntryAt(3)->Name);
  EXPECT_EQ(4u, sheet.RowCount());  // the sheet follows the added user
  // An editor still open when the pane ends stores nothing.
  sheet.ShowCellEditor(1, qk_serv::ucName);
  ASSERT_NE(nullptr, sheet.cellEditor);
  static_cast<vcont::CEditBox*>(sheet.cellEditor)->SetText("late");
  // Ending the pane closes the open editor and discards its text. The storage belongs to the test
  // and outlives the pane, so the entry can still be examined afterwards.
  editor.Done();
  EXPECT_STREQ("new_user", s.EntryAt(1)->Name);
  w32::DeleteCriticalSection(&lock);
}
