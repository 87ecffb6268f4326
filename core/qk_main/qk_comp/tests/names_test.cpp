// Names resolved to data elements over a small module: plain and qualified
// names, names that require their section, local frames, aliases, driver
// channels made on first use and the elements of imported remote sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_data/channel.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/factory.h"
#include "qk_expr/reference.h"
#include "test_compiler.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk_expr::CDataElement;
using qk_expr::CIdSection;

// The variable class the element modules provide, for the engine's
// creators by kind; channels are the data module's own.
class CTestVariable : public CDataElement {};

constexpr DWORD kImportedRemote = 0x20000000u | 0x20u;
constexpr DWORD kRequired = 0x100000u;
constexpr DWORD kFoundAlias = 1u << 1, kFoundThis = 1u << 2;

class Names : public ::testing::Test {
 public:
  Names() {
    oldChannel_ = qk_expr::SetElementCreator(qk_expr::dcChannel, []() -> CDataElement* {
      return utilkit::StorageNew<qk_data::CChannel>();
    });
    oldVariable_ = qk_expr::SetElementCreator(qk_expr::dcVariable, []() -> CDataElement* {
      return utilkit::StorageNew<CTestVariable>();
    });
    sec1 = c.GlobalTree.AddSection(0, 0, 0, 4, "sec1");
    sec2 = c.GlobalTree.AddSection(0, 0, 0, 4, "sec2");
    // A driver entry whose map offers channels 12, 13 and 20.
    auto* entry = utilkit::StorageNew<qk_data::CDriversTreeElem>();
    entry->SetId(3, "drv");
    EXPECT_TRUE(c.GlobalTree.AddElementToSection(0, nullptr, &c.GlobalTree.RootSection, entry));
    for (DWORD n : {12u, 13u, 20u}) entry->PReadData->Map->Add(n, qk_def::vtLongReal, qk_drv::cdInput);
    drv = entry;
    remote = c.GlobalTree.AddSection(0, 0, kImportedRemote, 6, "remote");
    optional = c.GlobalTree.AddSection(0, 0, kImportedRemote, 8, "optional");
    remote->Kind |= kRequired;
    v = Add(sec1, "v");
    q1 = Add(sec1, "q", qk_expr::kKindQualifiedName);
    q2 = Add(sec2, "q", qk_expr::kKindQualifiedName);
    c.GlobalTree.CurrentSection = nullptr;
  }
  ~Names() override {
    qk_expr::SetElementCreator(qk_expr::dcChannel, oldChannel_);
    qk_expr::SetElementCreator(qk_expr::dcVariable, oldVariable_);
  }

  CDataElement* Add(CIdSection* s, const char* name, DWORD kind = 0) {
    auto* e = utilkit::StorageNew<CDataElement>();
    e->SetId(63, name);
    e->Kind |= kind;
    EXPECT_TRUE(c.GlobalTree.AddElementToSection(63, name, s, e));
    return e;
  }
  CDataElement* Find(const std::string& name) {
    err[0] = 0;
    found = 0xFF;
    return c.IdentifyDataElement(255, err, DWORD(name.size()), name.c_str(), found);
  }

  qk_test::CTestCompiler c;
  CIdSection *sec1, *sec2, *drv, *remote, *optional;
  CDataElement *v, *q1, *q2;
  char err[256] = "";
  DWORD found = 0;

 private:
  qk_expr::TElementCreator oldChannel_, oldVariable_;
};

TEST_F(Names, PlainQualifiedAndFaultyNames) {
  char invalid[128] = "";
  qk_err::GetErrorMessage(0xE1201421, 127, invalid);
  ASSERT_NE(invalid[0], 0);
  const struct {
    const char* name;
    CDataElement* Names::*result;  // null: an error
    std::string message;
  } cases[] = {
      {"v", &Names::v, ""},
      {"sec1.v", &Names::v, ""},
      {"sec2.v", nullptr, "Jméno elementu není definováno (sec2.v)"_cz},
      {"x", nullptr, "Neznámý identifikátor (x)"_cz},
      {"nosec.x", nullptr, "Jméno elementu není definováno (nosec.x)"_cz},
      {"a.b.c.d", nullptr, std::string(invalid) + " (a.b.c.d)"},
      {"sec1", nullptr, "Identifikátor není datový element (sec1)"_cz},
      {"q", nullptr, "Element vyžaduje kvalifikaci, chybí jméno sekce (q)"_cz},
      {"sec1.q", &Names::q1, ""},
      {"sec2.q", &Names::q2, ""},
      {"nosec.q", nullptr, "Sekce jména elementu není definována (nosec.q)"_cz},
      {"drv.x", nullptr, "Očekáváno číslo kanálu ovladače (drv.x)"_cz},
      {"drv.99999999999", nullptr, "Očekáváno číslo kanálu ovladače (drv.99999999999)"_cz},
      {"optional.r",  nullptr,
       "Neznámý element nevyžadované sekce -- aby bylo možné takový element použít, musí jej sekce definovat včetně typu (optional.r)"_cz},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CDataElement* e = Find(k.name);
    EXPECT_EQ(e, k.result ? this->*k.result : nullptr);
    EXPECT_EQ(std::string(err), k.message);
    if (e) {
      EXPECT_EQ(found, 0u);
      EXPECT_TRUE(e->StateFlags & qk_expr::sfReferenced);
    }
  }
  // The current section stands for a missing section name.
  c.GlobalTree.CurrentSection = sec2;
  EXPECT_EQ(Find("q"), q2);
}

TEST_F(Names, ThisLocalFramesAndAliases) {
  c.PThisElement = v;
  EXPECT_EQ(Find("this"), v);
  EXPECT_EQ(found, kFoundThis);
  c.PThisElement = nullptr;
  EXPECT_EQ(Find("this"), nullptr);

  auto* alias = utilkit::StorageNew<qk_expr::CIdAlias>();
  alias->Target = v;
  alias->SetId(63, "w");
  ASSERT_TRUE(c.GlobalTree.AddElementToSection(63, "w", sec2, alias));
  v->StateFlags &= ~qk_expr::sfReferenced;
  EXPECT_EQ(Find("w"), v);
  EXPECT_EQ(found, kFoundAlias);
  EXPECT_TRUE(v->StateFlags & qk_expr::sfReferenced) << "used through its alias";

  // A local identifier hides the module's for its plain name only.
  qk_expr::CStackFrame local;
  local.Init(qk_expr::itkProcedure, &c);
  CIdSection* ls = local.Identifiers.AddSection(0, 0, 0, 5, "local");
  auto* lv = utilkit::StorageNew<CDataElement>();
  lv->SetId(63, "v");
  ASSERT_TRUE(local.Identifiers.AddElementToSection(63, "v", ls, lv));
  c.PushStackFrame(&local, false);
  EXPECT_EQ(Find("v"), lv);
  EXPECT_EQ(Find("sec1.v"), v);
  c.PopStackFrame();
  EXPECT_EQ(Find("v"), v);
}

TEST_F(Names, DriverChannelsAreMadeOnFirstUse) {
  CDataElement* ch = Find("drv.12");
  ASSERT_NE(ch, nullptr) << err;
  ASSERT_NE(dynamic_cast<qk_data::CChannel*>(ch), nullptr);
  EXPECT_EQ(ch->ChannelNumber, 12u);
  EXPECT_EQ(static_cast<qk_data::CChannel*>(ch)->Driver(), drv);
  EXPECT_EQ(ch->Section, drv);
  EXPECT_EQ(Find("drv.12"), ch);  // the same channel again
  EXPECT_EQ(drv->NumberOfElements(), 1u);
  // Without remote resolution (or without a section) it stays unknown.
  c.Flags |= qk_comp::kModeNoRemote;
  EXPECT_EQ(Find("drv.13"), nullptr);
  EXPECT_STREQ(err, "Neznámý identifikátor (drv.13)"_cz);
}

TEST_F(Names, ChannelsByMask) {
  CDataElement* a = Find("drv.12");
  CDataElement* b = Find("drv.13");
  CDataElement* d = Find("drv.20");
  ASSERT_TRUE(a && b && d);
  const struct {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"drv.1*", {"drv.12", "drv.13"}},
      {"drv.?0", {"drv.20"}},
      {"*", {"drv.12", "drv.13", "drv.20"}},
      {"DRV.*", {}},
      {"sec1.*", {}},  // variables are no channels
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mask);
    std::vector<std::string> got;
    qk_expr::TDEParseData pd;
    CDataElement* ch = nullptr;
    for (bool ok = c.GetFirstMaskChannel(pd, 63, k.mask, ch); ok; ok = c.GetNextMaskChannel(pd, 63, k.mask, ch))
      got.push_back(ch->GetLongName2(false).Text);
    EXPECT_EQ(got, k.names);
  }
}

TEST_F(Names, WrittenNamesOfReferences) {
  char buf[64] = "x";
  qk_expr::TDELongHandle ref = 0;
  qk_expr::CreateDELongHandle(ref, 0, v->Handle);
  EXPECT_TRUE(c.GetDataElementName(ref, 63, buf));
  EXPECT_STREQ(buf, "v");
  qk_expr::CreateDELongHandle(ref, qk_expr::rfQualified, v->Handle);
  EXPECT_TRUE(c.GetDataElementName(ref, 63, buf));
  EXPECT_STREQ(buf, "sec1.v");
  EXPECT_FALSE(c.GetDataElementName(qk_expr::kEmptyReference, 63, buf));
  EXPECT_STREQ(buf, "");
  qk_test::CTestCompiler other;
  qk_expr::CreateDELongHandle(ref, 0, v->Handle);
  EXPECT_FALSE(other.GetDataElementName(ref, 63, buf));
}

TEST_F(Names, ElementsOfImportedRemoteSections) {
  CDataElement* r = Find("remote.r");
  ASSERT_NE(r, nullptr) << err;
  EXPECT_EQ(r->Type, DWORD(qk_def::vtUnknown));
  EXPECT_EQ(r->Section, remote);
  EXPECT_EQ(Find("remote.r"), r);
  c.Flags |= qk_comp::kModeRunBuild;
  EXPECT_EQ(Find("remote.s"), nullptr);
  EXPECT_STREQ(err,
               "Vzdálený datový element nemůže být použit uvnitř datové sekce (ani v definici elementu ani v proceduře) (remote.s)"_cz);
  c.Flags |= qk_comp::kModeNameMessages;
  EXPECT_EQ(Find("remote.s"), nullptr);
  EXPECT_STREQ(err, "Jméno elementu není definováno (remote.s)"_cz);
}

}  // namespace
