// Imported modules: their block read from source, with its warnings and
// recovery, and written back.
#include <gtest/gtest.h>

#include <string>

#include "data_fixture.h"
#include "qk_attr/attributes.h"
#include "qk_comp/buffers.h"
#include "qk_err/messages.h"

namespace qk_test {
namespace {

using namespace qk_data;

// Feeds the items of an imported module's block to a compiler, lets the module read itself from
// them, and checks the resulting flags, warnings, errors and rewritten text. The module sits in
// the compiler's root section, and reading and writing both work on that one pair of objects. A
// test has to read before it calls Written, because the text is produced from what reading stored
// in the module.
struct ModuleFixture {
  CDataCompiler c;
  CImportedModule* m = utilkit::StorageNew<CImportedModule>();

  explicit ModuleFixture(std::string_view text) : c(text) {
    // The name is set here because the source texts begin after the opening brace; 5 is the length
    // of "plant", which shows up again in the written head.
    m->SetId(5, "plant");
    EXPECT_TRUE(c.GlobalTree.AddElementToSection(0, nullptr, &c.GlobalTree.RootSection, m));
  }
  std::string Written() {
    qk_comp::CRWBuffer out;
    out.Init(0);
    char err[64] = "";
    // 63 leaves room for the terminating zero in err.
    EXPECT_TRUE(c.PrepareGenerate(63, err, &out, true)) << err;
    m->WriteSelf();
    out.WrittingFinished();
    std::string text(out.GetDataSize(), '\0');
    EXPECT_TRUE(out.GetSourceText(0, out.GetDataSize(), text.data()));
    return text;
  }
};

TEST(ImportedModule, BlockIsReadAndWrittenBack) {
  ModuleFixture f("scope = imported_remotely; required = continuously; } end_import");
  char msg[kMsgHigh + 1] = "";
  ASSERT_TRUE(f.m->ReadSelfPositional(kMsgHigh, msg)) << msg;
  EXPECT_TRUE(f.c.Warnings.empty());
  EXPECT_TRUE(f.m->Scope & qk_attr::sfScopeImported);
  EXPECT_TRUE(f.m->Scope & qk_attr::sfRequiredContinuously);
  EXPECT_EQ("  module plant {\r\n    scope = imported_remotely;\r\n    required = continuously;\r\n  };\r\n", f.Written());
}

TEST(ImportedModule, MissingScopeAndServerBeforeScopeAreWarned) {
  {
    ModuleFixture f("required = continuously; }");
    char msg[kMsgHigh + 1] = "";
    ASSERT_TRUE(f.m->ReadSelfPositional(kMsgHigh, msg)) << msg;
    ASSERT_EQ(1u, f.c.Warnings.size());
    EXPECT_EQ(qk_err_::_Undefined_module_scope, f.c.Warnings[0].Text);
  }
  {
    // The first server comes before any scope, so remote is assumed and warned of; the second
    // finds a scope already set and adds no warning. The written text then has a scope line that
    // the source lacked.
    ModuleFixture f("server = '10.0.0.1', 'a.qk'; server = primary, '10.0.0.2', 'b.qk', 'op', 'pw', false; }");
    char msg[kMsgHigh + 1] = "";
    ASSERT_TRUE(f.m->ReadSelfPositional(kMsgHigh, msg)) << msg;
    ASSERT_EQ(1u, f.c.Warnings.size()) << "warned once";
    EXPECT_EQ(qk_err_::_Undefined_scope_assuming_remote, f.c.Warnings[0].Text);
    EXPECT_EQ(qk_attr::sfScopeImported | qk_attr::sfScopeRemote,
              f.m->Scope & (qk_attr::sfScopeImported | qk_attr::sfScopeRemote));
    ASSERT_NE(nullptr, f.m->Servers);
    EXPECT_EQ(2u, f.m->Servers->count);
    // The servers are written back as they were read, login included (the
    // source holds it).
    EXPECT_EQ("  module plant {\r\n    scope = imported_remotely;\r\n"
              "    server = '10.0.0.1', 'a.qk';\r\n"
              "    server = primary, '10.0.0.2', 'b.qk', 'op', 'pw', false;\r\n  };\r\n",
              f.Written());
  }
}

TEST(ImportedModule, UnknownItemIsReportedAndReadingRecoversAtEndImport) {
  ModuleFixture f("colour = red; end_import");
  char msg[kMsgHigh + 1] = "";
  // Reading returns true in spite of the unknown item, so the failure has to be looked for in
  // Errors and not in the result.
  EXPECT_TRUE(f.m->ReadSelfPositional(kMsgHigh, msg));
  ASSERT_FALSE(f.c.Errors.empty());
  EXPECT_EQ(qk_err_::_Expected_imported_module_keyword, f.c.Errors[0].Text);
}

}  // namespace
}  // namespace qk_test
