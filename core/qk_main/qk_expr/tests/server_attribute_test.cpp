// Server entries and client access items read from source and written back:
// as literals and as the texts of the expressions they were read from,
// each form reading back to the same text.
#include <gtest/gtest.h>

#include <string>

#include "../../qk_comp/tests/test_compiler.h"
#include "expression_constants.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_expr/section.h"
#include "qk_expr/server_lists.h"

namespace {

using qk::DWORD;

using CExpressionCompiler = qk_test::CExpressionConstants<qk_test::CTestCompiler>;

// Reads server entries and client access items from source text, writes them back and compares the
// texts. The fixture holds the compiler, one section and the message buffer; Source replaces the
// text and clears earlier errors and warnings, so it comes before each read. ReadServer ties the
// section to the compiler and sets its scope, which decides whether the entry's address counts. An
// entry it returns belongs to the test until Free. Faults are looked up in the compiler's lists or
// in err_, depending on how the reader reports them.
class ServerAndAccessItems : public ::testing::Test {
 protected:
  void Source(const std::string& text) {
    compiler_.SetSource(text);
    compiler_.Errors.clear();
    compiler_.Warnings.clear();
  }
  // Gives null when the entry is refused. Engine and scope are set again on each call, so a test
  // can read under different scopes, and err_ is emptied first so that a failed check does not
  // print an older message.
  qk_expr::CServerListElem* ReadServer(DWORD scope, bool withRemoteName, bool plain = false) {
    section_.PExpressionEngine = &compiler_;
    section_.Scope = scope;
    qk_expr::CServerListElem* server = nullptr;
    err_[0] = '\0';
    if (!section_.ReadServerAttribute(255, err_, withRemoteName, plain, true, &section_, server)) return nullptr;
    return server;
  }
  // Done first, then the storage; server must not be null.
  static void Free(qk_expr::CServerListElem* server) {
    server->Done();
    qk_expr::StorageDelete(server);
  }

  CExpressionCompiler compiler_;
  qk_expr::CDataElementSection section_;
  char err_[256] = "";
};

// Both bits are needed for the address to count; the test with sfScopeImported alone gets a
// warning instead.
constexpr DWORD kImportedRemotely = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;

TEST_F(ServerAndAccessItems, ServerEntriesReadBackToTheSameText) {
  const struct {
    const char* source;   // after "server"
    const char* literal;      // written with literals
    const char* expressions;  // written as the expressions read, indented once
    DWORD flags;          // server flags beside the default and the scope
  } cases[] = {
      {" = '10.0.0.5', 'station.qk', 'Pumps';", "server = '10.0.0.5', 'station.qk', 'Pumps'",
       "  server = '10.0.0.5', 'station.qk', 'Pumps'", 0},
      {" = primary, dependent, 'plant.example', 'st' + '2.qk', 'Pumps', 'oper', 'pw', false;",
       "server = primary, dependent, 'plant.example', 'st2.qk', 'Pumps', 'oper', 'pw', false",
       "  server = primary, dependent, 'plant.example', 'st' + '2.qk', 'Pumps', 'oper', 'pw', false",
       qk_expr::svPrimary | qk_expr::svDependent},
      {" = backup, start_if_needed, 'any', 'b.qk', '';", "server = backup, start_if_needed, '0.0.0.0', 'b.qk', ''",
       "  server = backup, start_if_needed, 'any', 'b.qk', ''",
       qk_expr::svBackup | qk_expr::svStartIfNeeded},
      {" = standalone, '10.1.1.1', 'c.qk', 'S';", "server = '10.1.1.1', 'c.qk', 'S'", "  server = '10.1.1.1', 'c.qk', 'S'", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Source(k.source);
    qk_expr::CServerListElem* server = ReadServer(kImportedRemotely, true);
    ASSERT_NE(server, nullptr) << err_;
    EXPECT_EQ(server->ServerFlags, qk_expr::svDefault | k.flags | kImportedRemotely);
    EXPECT_TRUE(compiler_.Errors.empty());
    char literal[512], expressions[512];
    qk_expr::CIdTreeElem::ServerAttributeToString(server, 0, true, false, true, 511, literal);
    EXPECT_STREQ(literal, k.literal);
    // Indent 1 puts two spaces in front, which the loop below cuts off again before reading.
    qk_expr::CIdTreeElem::ServerAttributeToString(server, 1, true, false, false, 511, expressions);
    EXPECT_STREQ(expressions, k.expressions);
    Free(server);

    // Both forms read back to themselves.
    for (const std::string& text : {std::string(literal), std::string(expressions).substr(2)}) {
      SCOPED_TRACE(text);
      // The reader starts after the word "server" and wants the closing semicolon, which the
      // written text lacks.
      Source(text.substr(std::string("server").size()) + ";");
      server = ReadServer(kImportedRemotely, true);
      ASSERT_NE(server, nullptr) << err_;
      char again[512];
      // Where both forms are the same text, as in the first case, the second pass counts as
      // literals too; the comparison still holds because either form gives that text.
      const bool literals = text == literal;
      qk_expr::CIdTreeElem::ServerAttributeToString(server, literals ? 0 : 1, true, false, literals, 511, again);
      EXPECT_EQ(std::string(again), literals ? text : "  " + text);
      Free(server);
    }
  }
}

TEST_F(ServerAndAccessItems, ServerEntryFaults) {
  const struct {
    const char* source;
    const char* error;    // compile error, "" none
    const char* warning;  // element error through AddError, "" none
    // Whether an entry is returned at all. A value of the wrong type refuses it, while an unknown
    // word in front of the address is reported and reading goes on.
    bool ok;
  } cases[] = {
      {" = 7, 'm.qk', 'S';", "Očekávána IP adresa nebo DNS jméno serveru"_cz, "", false},
      {" = '10.0.0.1', 7, 'S';", "Očekávána cesta k modulu"_cz, "", false},
      {" = '10.0.0.1', 'm.qk', 7;", "Očekáváno vzdálené jméno sekce"_cz, "", false},
      {" = '10.0.0.1', 'm.qk', 'S', 'u', 'p', 3;", "Očekáván výraz allow_interactive_logon"_cz, "", false},
      {" = fastest, '10.0.0.1', 'm.qk', 'S';", "",
       "Očekáváno primary backup dependent standalone start_if_needed nebo definice serveru"_cz, true},
      {" = primary, sibling, '10.0.0.1', 'm.qk', 'S';", "",
       "Očekáváno dependent standalone start_if_needed nebo definice serveru"_cz, true},
  };
  // The message names the words still possible: after primary, the list for the unknown "sibling"
  // offers neither primary nor backup.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Source(k.source);
    qk_expr::CServerListElem* server = ReadServer(kImportedRemotely, true);
    EXPECT_EQ(server != nullptr, k.ok) << err_;
    if (server) Free(server);
    const std::string error = std::string(k.error), warning = std::string(k.warning);
    if (error.empty()) {
      // Reports about unknown words land in Errors as well, so the list has to be empty just when
      // no warning is expected.
      EXPECT_TRUE(compiler_.Errors.empty() || !warning.empty());
    } else {
      ASSERT_FALSE(compiler_.Errors.empty());
      EXPECT_EQ(compiler_.Errors.back().Text, error);
    }
    if (!warning.empty()) {
      ASSERT_FALSE(compiler_.Errors.empty());
      // The report about the unknown word is the first entry in the list, whereas a refusing error
      // is looked for at its end.
      EXPECT_EQ(compiler_.Errors.front().Text, warning);
    }
  }
}

TEST_F(ServerAndAccessItems, AddressOfASectionThatIsNotRemoteIsIgnoredWithAWarning) {
  Source(" = '10.0.0.1', 'm.qk', 'S';");
  // Imported but not remote: the entry is still returned, its address is left invalid and one
  // warning names the address.
  qk_expr::CServerListElem* server = ReadServer(qk_attr::sfScopeImported, true);
  ASSERT_NE(server, nullptr) << err_;
  ASSERT_EQ(compiler_.Warnings.size(), 1u);
  EXPECT_EQ(compiler_.Warnings[0].Text,
            std::string("Jméno serveru (nebo IP adresa) bude ignorováo -- sekce není imported_remotely ani "
                      "synchronized_shared_remotely (10.0.0.1)"_cz));
  EXPECT_FALSE(server->AddressValid);
  Free(server);

  // A DNS name of a remote section is kept for resolution and matches nothing yet.
  Source(" = 'plant.example', 'm.qk', 'S';");
  // Now the section is remote, so no warning comes; the address is invalid because a name is not
  // yet an IP address.
  server = ReadServer(kImportedRemotely, true);
  ASSERT_NE(server, nullptr) << err_;
  EXPECT_TRUE(compiler_.Warnings.empty());
  EXPECT_FALSE(server->AddressValid);
  Free(server);
}

TEST_F(ServerAndAccessItems, ClientAccessItemsReadBackToTheSameText) {
  const struct {
    const char* source;
    const char* written;
    DWORD kind;
  } cases[] = {
      {"allow", "allow", qk_expr::aiAllow},
      {"deny, '10.0.0.0/255.0.0.0'", "deny, '10.0.0.0/255.0.0.0'", qk_expr::aiDeny},
      {"widen, 'any', clients = 2 + 1", "widen, 'any', clients = 2 + 1", qk_expr::aiWiden},
      {"narrow, level = [1..3, 7]", "narrow, level = [ 1..3, 7 ]", qk_expr::aiNarrow},
      {"allow, '10.0.0.9', level = [2], clients = 4", "allow, '10.0.0.9', clients = 4, level = [ 2 ]",
       qk_expr::aiAllow},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    std::string text = k.source;
    // The second round reads what the first one wrote, so the written form must reproduce itself.
    // For example "level = [2], clients = 4" is written with clients first and spaces inside the
    // brackets, and then stays that way.
    for (int round = 0; round < 2; ++round) {
      Source(text + ";");
      qk_expr::CAccessListElem item;
      item.Engine = &compiler_;
      ASSERT_TRUE(qk_expr::ReadClientAccessItem(255, err_, &item, compiler_)) << err_;
      // flags holds more than the kind, so the other bits are masked off before comparing.
      EXPECT_EQ(item.flags & qk_expr::kAccessKindMask, k.kind);
      // Filled beforehand, so that a call that wrote nothing would be noticed.
      char written[512] = "junk";
      qk_expr::CreateClientAccessString(&item, false, 511, written, compiler_);
      EXPECT_STREQ(written, k.written);
      text = written;
      item.Done();
    }
  }
}

TEST_F(ServerAndAccessItems, ClientAccessItemFaults) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"permit", "Očekáváno allow deny widen narrow"_cz},
      {"allow, 'any', users = 3", "Očekáváno clients level"_cz},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    Source(k.source);
    qk_expr::CAccessListElem item;
    item.Engine = &compiler_;
    EXPECT_FALSE(qk_expr::ReadClientAccessItem(255, err_, &item, compiler_));
    // An unknown word is reported in err_, unlike the wrong type further down, whose message is
    // found in the compiler's Errors.
    EXPECT_EQ(std::string(err_), std::string(k.message));
    item.Done();
  }
  // A number is a well-formed expression, so the item fails on the type of the address and not on
  // its syntax.
  Source("allow, 7");
  qk_expr::CAccessListElem item;
  item.Engine = &compiler_;
  EXPECT_FALSE(qk_expr::ReadClientAccessItem(255, err_, &item, compiler_));
  ASSERT_FALSE(compiler_.Errors.empty());
  EXPECT_EQ(compiler_.Errors.back().Text, std::string("Očekávána IP adresa nebo DNS jméno klienta"_cz));
  // Done is called after a refused read as well, as in the loop above.
  item.Done();
}

}  // namespace
