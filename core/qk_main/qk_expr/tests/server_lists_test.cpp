// Addresses with masks, the access decision over client-access items, and
// the names a server item expands when they are left empty.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "../../qk_main/tests/recording_project.h"
#include "qk/cp1250.h"
#include "qk_expr/server_lists.h"
#include "utilkit/dstring.h"

namespace {

using qk::DWORD;
using qk_expr::CAccessListElem;

vdstr::TDStringA* Str(const char* text) {
  vdstr::TDStringA* s = nullptr;
  utilkit::DStrAssignChars(s, text, DWORD(std::strlen(text)));
  return s;
}

std::string StringOf(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return std::string(chars ? chars : "", chars ? length : 0);
}

void Free(vdstr::TDStringA*& s) {
  void* p = s;
  s = nullptr;
  if (p) rtbase::StorageFree(p);
}

DWORD Ip(const char* dotted) { return w32::inet_addr(dotted); }

TEST(AddressAndMask, ParsesAddressesMasksAndRecordsWhatDidNot) {
  const struct {
    const char* text;
    const char* address;  // dotted, or "none" for INADDR_NONE
    const char* mask;
    const char* addressText;
    DWORD parsed;
  } cases[] = {
      {"any", "0.0.0.0", "0.0.0.0", "0.0.0.0", qk_expr::ipAddressParsed | qk_expr::ipMaskParsed},
      {"all", "0.0.0.0", "0.0.0.0", "0.0.0.0", qk_expr::ipAddressParsed | qk_expr::ipMaskParsed},
      {"192.168.4.0/255.255.255.0", "192.168.4.0", "255.255.255.0", "192.168.4.0",
       qk_expr::ipAddressParsed | qk_expr::ipMaskParsed},
      {"10.1.2.3", "10.1.2.3", "none", "10.1.2.3", qk_expr::ipAddressParsed | qk_expr::ipMaskParsed},
      {"255.255.255.255", "none", "none", "255.255.255.255", qk_expr::ipAddressParsed | qk_expr::ipMaskParsed},
      {"plant.example", "none", "none", "plant.example", qk_expr::ipMaskParsed},
      {"10.0.0.0/wide", "10.0.0.0", "none", "10.0.0.0", qk_expr::ipAddressParsed},
      {"host/255.0.0.0", "none", "255.0.0.0", "host", qk_expr::ipMaskParsed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    vdstr::TDStringA* text = Str(k.text);
    vdstr::TDStringA* addressText = nullptr;
    w32::in_addr address{}, mask{};
    EXPECT_EQ(qk_expr::DStringToIPAndMask(text, address, mask, addressText), k.parsed);
    EXPECT_EQ(qk_expr::GetIP(address), std::strcmp(k.address, "none") ? Ip(k.address) : w32::INADDR_NONE);
    EXPECT_EQ(qk_expr::GetIP(mask), std::strcmp(k.mask, "none") ? Ip(k.mask) : w32::INADDR_NONE);
    EXPECT_EQ(StringOf(addressText), k.addressText);
    Free(text);
    Free(addressText);
  }
}

// A client-access list built from items "kind address [levels] [clients]".
class ClientAccessList : public ::testing::Test {
 protected:
  struct TItem {
    DWORD kind;
    const char* address;
    const char* levels = nullptr;  // plain-text access list
    DWORD clients = qk_expr::kNoClientLimit;
  };

  void Build(const std::vector<TItem>& items) {
    Clear();
    for (const auto& i : items) {
      auto item = std::make_unique<CAccessListElem>();
      item->flags |= i.kind;
      vdstr::TDStringA* text = Str(i.address);
      item->SetAddress(text);
      Free(text);
      if (i.levels) {
        char err[80] = "";
        ASSERT_TRUE(qk_comp::StringToACL(79, err, item->Levels, item->LevelCount, 63, i.levels)) << err;
      }
      item->Clients = i.clients;
      list_.Append(item.get());
      items_.push_back(std::move(item));
    }
  }
  void Clear() {
    for (auto& i : items_) i->Done();
    items_.clear();
    list_.Reset();
  }
  ~ClientAccessList() override { Clear(); }

  bool Check(bool byDefault, const char* client, DWORD level, DWORD clients, bool& needLogin) {
    return qk_expr::CheckAccessString(byDefault, &list_, DWORD(std::strlen(client)), client, level, clients,
                                      needLogin);
  }

  vlist::CList list_;
  std::vector<std::unique_ptr<CAccessListElem>> items_;
};

TEST_F(ClientAccessList, VerdictsInListOrder) {
  using qk_expr::aiAllow;
  using qk_expr::aiDeny;
  using qk_expr::aiNarrow;
  using qk_expr::aiWiden;
  const DWORD any = qk_expr::kAnyUserLevel;
  const struct {
    const char* name;
    std::vector<TItem> items;
    bool byDefault;
    const char* client;
    DWORD level;
    DWORD clients;
    bool allowed;
    bool needLogin;
  } cases[] = {
      {"no list item matches: the default", {{aiDeny, "10.0.0.9"}}, true, "10.0.0.1", any, 1, true, false},
      {"allow then deny allows", {{aiAllow, "10.0.0.1"}, {aiDeny, "any"}}, false, "10.0.0.1", any, 1, true, false},
      {"widen then narrow denies", {{aiWiden, "any"}, {aiNarrow, "10.0.0.1"}}, false, "10.0.0.1", any, 1, false,
       false},
      {"narrow then widen allows", {{aiNarrow, "any"}, {aiWiden, "all"}}, false, "10.0.0.1", any, 1, true, false},
      {"network and mask match a host inside",
       {{aiAllow, "192.168.4.0/255.255.255.0"}},
       false,
       "192.168.4.77",
       any,
       1,
       true,
       false},
      {"a host outside the network takes the default",
       {{aiAllow, "192.168.4.0/255.255.255.0"}},
       false,
       "192.168.5.77",
       any,
       1,
       false,
       false},
      {"over the client limit denies through an allow and ends the scan",
       {{aiAllow, "any", nullptr, 2}, {aiAllow, "any"}},
       true,
       "10.0.0.1",
       any,
       3,
       false,
       false},
      {"within the client limit allows", {{aiAllow, "any", nullptr, 2}}, false, "10.0.0.1", any, 2, true, false},
      {"a level inside the item's levels allows", {{aiAllow, "any", "[2..4]"}}, false, "10.0.0.1", 3, 1, true, false},
      {"level 0 is always granted", {{aiAllow, "any", "[2..4]"}}, false, "10.0.0.1", 0, 1, true, false},
      {"a refused level keeps the default and asks for a login",
       {{aiAllow, "any", "[2..4]"}},
       false,
       "10.0.0.1",
       7,
       1,
       false,
       true},
      {"a refused level with an allowing default allows without a login",
       {{aiAllow, "any", "[2..4]"}},
       true,
       "10.0.0.1",
       7,
       1,
       true,
       false},
      {"level -1 ignores the levels", {{aiAllow, "any", "[2..4]"}}, false, "10.0.0.1", any, 1, true, false},
      {"a denial by address asks for no login",
       {{aiDeny, "10.0.0.1"}, {aiAllow, "any", "[2..4]"}},
       true,
       "10.0.0.1",
       7,
       1,
       false,
       false},
      {"a denial by the client limit asks for no login",
       {{aiAllow, "any", "[2..4]", 1}},
       false,
       "10.0.0.1",
       7,
       5,
       false,
       false},
      {"a DNS-named item never matches an all-ones client",
       {{aiAllow, "plant.example"}},
       false,
       "255.255.255.255",
       any,
       1,
       false,
       false},
      {"an item with a malformed mask never matches", {{aiAllow, "10.0.0.0/wide"}}, false, "10.0.0.1", any, 1, false,
       false},
      {"the literal all-ones address is an address", {{aiDeny, "255.255.255.255"}}, true, "255.255.255.255", any, 1,
       false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Build(k.items);
    bool needLogin = !k.needLogin;
    EXPECT_EQ(Check(k.byDefault, k.client, k.level, k.clients, needLogin), k.allowed);
    EXPECT_EQ(needLogin, k.needLogin);
  }
}

TEST(ClientAccessDecision, WithoutListTheDefault) {
  bool needLogin = true;
  w32::in_addr a{w32::inet_addr("1.2.3.4")}, m{0xFFFFFFFF};
  EXPECT_TRUE(qk_expr::CheckAccess(true, nullptr, a, m, 3, 1, needLogin));
  EXPECT_FALSE(needLogin);
  EXPECT_FALSE(qk_expr::CheckAccess(false, nullptr, a, m, 3, 1, needLogin));
}

// A server item of a section of a compiled module.
class ServerItem : public ::testing::Test {
 protected:
  ServerItem() : module_("C:\\apps\\Plant.qk") {
    compiler_.PModuleElement = &module_;
    section_.PExpressionEngine = &compiler_;
    utilkit::DStrAssignChars(section_.Id, "Boilers", 7);
    item_.Engine = &compiler_;
    item_.Section = &section_;
    item_.SourcePosition = 17;
  }
  ~ServerItem() override {
    item_.Done();
    Free(section_.Id);
  }

  qk_test::CTestElement module_;
  qk_test::CTestCompiler compiler_;
  qk_expr::CIdSection section_;
  qk_expr::CServerListElem item_;
};

TEST_F(ServerItem, EmptyNamesExpandWithWarnings) {
  char buf[128];
  EXPECT_TRUE(item_.GetSectionId(127, buf, false, true));
  EXPECT_STREQ(buf, "Boilers");
  EXPECT_TRUE(item_.GetModuleId(127, buf, false, true));
  EXPECT_STREQ(buf, "plant");
  ASSERT_EQ(compiler_.Warnings.size(), 2u);
  EXPECT_EQ(compiler_.Warnings[0].Text, std::string("Prázdné jméno sekce bylo rozvinuto na"_cz) + " Boilers");
  EXPECT_EQ(compiler_.Warnings[1].Text, std::string("Prázdné jméno modulu bylo rozvinuto na"_cz) + " plant");
  EXPECT_EQ(compiler_.Warnings[0].Position, 17);
  // Expanding without warn adds nothing.
  item_.GetSectionId(127, buf, false, false);
  EXPECT_EQ(compiler_.Warnings.size(), 2u);
}

TEST_F(ServerItem, GivenNamesAndDisplayStringWithoutLoginData) {
  utilkit::DStrAssignChars(item_.ModulePath, "D:\\remote\\Station2.qk", 21);
  utilkit::DStrAssignChars(item_.RemoteSectionName, "Pumps", 5);
  utilkit::DStrAssignChars(item_.LoginName, "operator", 8);
  utilkit::DStrAssignChars(item_.LoginPassword, "s3cret", 6);
  vdstr::TDStringA* address = Str("10.4.0.2");
  item_.SetAddress(address);
  Free(address);
  char buf[128];
  EXPECT_FALSE(item_.GetSectionId(127, buf, false, true));
  EXPECT_STREQ(buf, "Pumps");
  EXPECT_FALSE(item_.GetModuleId(127, buf, false, true));
  EXPECT_STREQ(buf, "station2");
  EXPECT_TRUE(compiler_.Warnings.empty());
  item_.GetLongId(127, buf);
  EXPECT_STREQ(buf, "station2.Pumps");
  item_.GetDisplayString(127, buf, false, false);
  EXPECT_STREQ(buf, "station2");
  item_.ServerFlags |= qk_expr::svAddressUsed;
  item_.GetDisplayString(127, buf, false, true);
  EXPECT_STREQ(buf, "station2.Pumps@10.4.0.2");
  EXPECT_EQ(std::string(buf).find("s3cret"), std::string::npos);
}

}  // namespace
