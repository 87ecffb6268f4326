// What the httpd instrument tells the development environment: its keys
// and lists with their values for the inspector (the web wizard reads
// ip_port this way), the procedures and events it lists, and how calls of
// its procedures are resolved by name. Only virtual operations are called
// (the test does not link the plug-in).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "httpd_fixtures.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"

namespace {

using vi_websrv_test::CWebCompiler;
using vi_websrv_test::TMode;
using vi_websrv_test::WebApplication;

struct TRule {
  qk::DWORD Token;
  qk::DWORD Part;
  std::string Text;
  std::uint64_t Attributes;
};

class CRuleRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  std::vector<TRule> Rules;
  // When set, the content of a block rule is asked for at once, as the
  // inspector walks the blocks.
  qk_vinst::CInstrument* Walk = nullptr;
  qk::DWORD context_ = qk_vinst::kFirstClassPart;
  qk::DWORD GetEnumeratorPurpose() override { return qk_vinst::kPurposeInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD, const char* text, qk::DWORD, const char*,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView*) override {
    // Rules are kept with the part whose description gave them.
    Rules.push_back({qk::DWORD(token), context_, text != nullptr ? w32::Cp1250ToUtf8(text) : "", attributes});
    if (Walk != nullptr && token == qk_desc::stBlock) {
      const qk::DWORD outer = context_;
      context_ = part;
      Walk->DescribeProperties(part, this);
      context_ = outer;
    }
  }
  // The value rule that follows a keyword's "=" ("" when the keyword has none).
  std::string ValueOf(const std::string& word) const {
    for (std::size_t i = 0; i + 2 < Rules.size(); ++i)
      if (Rules[i].Token == qk_desc::stKeyword && Rules[i].Text == word) return Rules[i + 2].Text;
    ADD_FAILURE() << "no keyword " << word;
    return "";
  }
  // The value of a keyword among the rules of one part.
  std::string ValueIn(qk::DWORD part, const std::string& word) const {
    for (std::size_t i = 0; i + 2 < Rules.size(); ++i)
      if (Rules[i].Token == qk_desc::stKeyword && Rules[i].Text == word && Rules[i].Part == part)
        return Rules[i + 2].Text;
    ADD_FAILURE() << "no keyword " << word << " in part " << part;
    return "";
  }
  bool Defined(const std::string& word) const {
    for (const TRule& r : Rules)
      if (r.Token == qk_desc::stKeyword && r.Text == word) return (r.Attributes & qk_vinst::rfDefined) != 0;
    ADD_FAILURE() << "no keyword " << word;
    return false;
  }
  std::vector<std::string> Blocks() const {
    std::vector<std::string> words;
    for (const TRule& r : Rules)
      if (r.Token == qk_desc::stBlock) words.push_back(r.Text);
    return words;
  }
};

class CSignatureRecorder : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Implemented, Offered;
  void EnumeratedSignature2(bool implemented, qk::DWORD, qk::DWORD, const char* signature, qk::DWORD, const char*,
                            const vdstr::TDStringA*, void*) override {
    (implemented ? Implemented : Offered).push_back(signature);
  }
};

class HttpdDescription : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_websrv_test::StartHost(host_, error)) << error;
  }
  vi_basic_test::CTestHost host_;
};

TEST_F(HttpdDescription, KeysAndListsAreDescribedWithTheirValues) {
  CWebCompiler c;
  ASSERT_TRUE(c.Compile("var x : real {init_value = 0}; end_var;\n" +
                            WebApplication("ip_port = 8080; connections = 5; index_file = 'start.htm';\n"
                                           "expressions temp = x; end_expressions;\n"
                                           "folders item path = '/s'; access = [2..4]; end_item; end_folders;\n"),
                        TMode::Syntax))
      << (c.Errors.empty() ? "" : c.Errors[0]);
  vi_websrv::CHttpd* web = c.Web();
  ASSERT_NE(web, nullptr);
  CRuleRecorder keys;
  web->DescribeProperties(qk_vinst::kFirstClassPart, &keys);
  EXPECT_EQ(keys.ValueOf("ip_port"), "8080");
  EXPECT_EQ(keys.ValueOf("connections"), "5");
  EXPECT_TRUE(keys.Defined("ip_port"));
  EXPECT_FALSE(keys.Defined("root_dir"));
  EXPECT_FALSE(keys.Defined("cache_time"));
  EXPECT_EQ(keys.Blocks(), (std::vector<std::string>{"expressions", "calls", "pages", "instruments", "receivers",
                                                     "forms", "form_receivers", "form_calls", "files", "folders"}));
  // Each list block holds its items, each item block its fields.
  CRuleRecorder all;
  all.Walk = web;
  web->DescribeProperties(qk_vinst::kFirstClassPart, &all);
  EXPECT_EQ(all.ValueOf("id"), "'temp'");
  constexpr qk::DWORD kFolderFields = qk_vinst::kFirstClassPart + 1 + 10 + 9;
  EXPECT_EQ(all.ValueIn(kFolderFields, "path"), "'/s'");
  EXPECT_EQ(all.ValueIn(kFolderFields, "access"), "[ 2..4 ]");
  EXPECT_EQ(std::count_if(all.Rules.begin(), all.Rules.end(),
                          [](const TRule& r) { return r.Token == qk_desc::stBlock && r.Text == "item"; }),
            10);  // one item each in two lists, an empty template in the other eight
}

TEST_F(HttpdDescription, ProceduresAndEventsAreListedAndResolvedByName) {
  CWebCompiler c;
  ASSERT_TRUE(c.Compile(WebApplication("procedure OnFormData(URL : string; ClientIP : longcard; Data : string);\n"
                                       "begin end_procedure;\n"),
                        TMode::Syntax))
      << (c.Errors.empty() ? "" : c.Errors[0]);
  vi_websrv::CHttpd* web = c.Web();
  ASSERT_NE(web, nullptr);
  CSignatureRecorder methods;
  web->DescribeProcedures(qk_vinst::dpMethods, &methods);
  ASSERT_EQ(methods.Implemented.size(), 32u);
  EXPECT_EQ(methods.Implemented.front(), "GetCurrentConnections##R");
  EXPECT_EQ(methods.Implemented.back(), "ExpireFileCache#s");
  EXPECT_EQ(std::count(methods.Implemented.begin(), methods.Implemented.end(), "PutBMPasPNG#s"), 0);
  CSignatureRecorder events;
  web->DescribeProcedures(qk_vinst::dpEvents, &events);
  EXPECT_NE(std::find(events.Implemented.begin(), events.Implemented.end(), "OnFormData#sCs"), events.Implemented.end());
  EXPECT_NE(std::find(events.Offered.begin(), events.Offered.end(), "OnPostFile#sCsss"), events.Offered.end());

  struct TName {
    const char* Signature;
    qk::DWORD Id;
  };
  for (const TName& n : {TName{"GetCurrentConnections##R", 0}, TName{"PutText#s", 11}, TName{"PutHTML#s", 11},
                         TName{"SetLastModified#cccccc", 17}, TName{"SetLastModified#R", 18},
                         TName{"GetHeader#s&s#l", 20}, TName{"PutBMPasPNG#s", 32}, TName{"GetTotalScripts#n", 36},
                         TName{"PutText#R", qk_vinst::kNoMethod}, TName{"Nothing#", qk_vinst::kNoMethod}}) {
    char declared[64] = "";
    EXPECT_EQ(web->GetIdOfName(qk::DWORD(std::strlen(n.Signature)), n.Signature, false, sizeof declared - 1, declared),
              n.Id)
        << n.Signature;
  }
  qk_def::TValue result{};
  char err[64] = "";
  EXPECT_FALSE(web->Invoke(37, nullptr, result, sizeof err - 1, err));
}

}  // namespace
