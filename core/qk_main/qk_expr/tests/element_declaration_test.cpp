// Declarations of data elements read through the compiler: heads, brace
// blocks, the common attributes, the values the word, type and text
// attributes refuse, recoverable attribute errors, a section's opc_scope,
// server and client access lists of sections, and what completion adds
// to a section.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "expression_constants.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_expr/server_lists.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_test::CTestValueElement;

constexpr DWORD kDeclTypeHead = 1u << 6;
constexpr DWORD kDeclVariable = 1u << 9;
constexpr DWORD kDeclExpressionKind = qk_expr::dkExpression;

class Declaration : public ::testing::Test {
 protected:
  Declaration() { section_ = compiler_.Section("Plant"); }

  CTestValueElement* NewElement(const char* name, DWORD kind, bool edit = true) {
    CTestValueElement* e = compiler_.Element(section_, name, 0);
    e->Kind |= kind;
    if (edit) {
      e->RTFlags |= qk_expr::rtfEdit;
      e->CreateEditData();
    }
    return e;
  }
  bool Read(CTestValueElement* e, const std::string& source) {
    compiler_.SetSource(source);
    compiler_.Errors.clear();
    compiler_.Warnings.clear();
    msg_[0] = '\0';
    return e->ReadSelf(255, msg_, kDeclTypeHead);
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& m : compiler_.Errors) out.push_back(m.Text);
    return out;
  }

  qk_test::CExpressionConstants<qk_test::CElementCompiler> compiler_;
  qk_expr::CDataElementSection* section_ = nullptr;
  char msg_[256] = "";
};

TEST_F(Declaration, HeadsAndBlocks) {
  const struct {
    const char* source;
    bool ok;
    const char* message;
    const char* next;  // what the reader leaves, "" for anything
  } cases[] = {
      {"real;", true, "", ";"},
      {"real {}", true, "", ""},
      {"real { comment = 'c' }", true, "", ""},
      {"real , 3;", false, "Očekávána {"_cz, ""},
      {"real x;", false, "Očekáván ; , {"_cz, ""},
      {"real { 5 }", false, "Očekáváno jméno atributu nebo }"_cz, ""},
      {"real { frobnicate = 1; }", false, "Očekáváno jméno atributu nebo }"_cz, ""},
      {"real { comment 'c' }", false, "Očekáváno ="_cz, ""},
      {"real { backuped = maybe; }", false, "Očekáváno true false nebo jméno konstanty"_cz, ""},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    CTestValueElement* e = NewElement(("e" + std::to_string(n++)).c_str(), kDeclVariable);
    EXPECT_EQ(Read(e, k.source), k.ok);
    EXPECT_EQ(std::string(msg_), k.message);
    if (k.ok) {
      EXPECT_EQ(e->Type, DWORD(qk_def::vtLongReal));
    }
    if (k.next[0] != '\0') {
      vtape::TToken t;
      ASSERT_TRUE(compiler_.ReadToken(255, msg_, t, true));
      EXPECT_EQ(t.Kind, DWORD(vtape::tkSemicolon));
    }
  }
}

TEST_F(Declaration, CommonAttributesAreReadIntoTheElement) {
  CTestValueElement* e = NewElement("level", kDeclVariable);
  ASSERT_TRUE(Read(e, "real { comment = 'tank level'; init_value = 2 * 3; lo_range = -1; hi_limit = 90 + 5;"
                      " mask = '0.0'; user0 = 'u' + 'v'; modulo_arithmetic = true; backuped = default }"))
      << msg_;
  EXPECT_TRUE(compiler_.Errors.empty());
  char comment[64] = "";
  e->GetComment(63, comment);
  EXPECT_STREQ(comment, "tank level");
  EXPECT_EQ(e->InitValue.LongReal, 6);
  ASSERT_NE(e->LoRange, nullptr);
  EXPECT_EQ(e->LoRange->LongReal, -1);
  ASSERT_NE(e->HiLimit, nullptr);
  EXPECT_EQ(e->HiLimit->LongReal, 95);
  EXPECT_TRUE(e->RTFlags & qk_expr::rtfModulo);
  // "default" sets only the default flag.
  EXPECT_TRUE(e->RTFlags & qk_expr::rtfBackupedDefault);
  EXPECT_FALSE(e->RTFlags & qk_expr::rtfBackuped);
  for (DWORD a : {28u, 27u, 43u, 46u, 40u, 140u, 30u, 29u}) EXPECT_TRUE(e->IsAttributeGiven(a)) << a;
  EXPECT_FALSE(e->IsAttributeGiven(141));
  // The expressions read are kept for describing the element again.
  EXPECT_NE(e->EditData()->Expressions[0], nullptr);
}

// The refusals of the attributes that take a word, a type or a text: the
// reader's answer, and its message or the error it added.
TEST_F(Declaration, AttributeValuesTheyRefuse) {
  const struct {
    const char* source;
    const char* text;
  } cases[] = {
      {"real { data_flow_mode = sideways; }", "Očekáváno current_values server_driven"_cz},
      {"real { passive = maybe; }", "Očekáváno true false nebo jméno konstanty"_cz},
      {"real { buffer_type = real; }", "element není buffer, attribut buffer_type není povolen"_cz},
      {"real { user0 = 5; }", "Očekáván výraz s uživatelským textem"_cz},
      {"real { user1 = real; }", "Očekáván výraz s uživatelským textem"_cz},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    CTestValueElement* e = NewElement(("r" + std::to_string(n++)).c_str(), kDeclVariable);
    const bool ok = Read(e, k.source);
    std::vector<std::string> said = Errors();
    if (msg_[0] != '\0') said.push_back(msg_);
    EXPECT_NE(std::find(said.begin(), said.end(), std::string(k.text)), said.end())
        << ok << " " << ::testing::PrintToString(said);
  }
}

// opc_scope, a section's attribute, by its three words: bit 29 of the
// scope for shared locally, with bit 30 for shared remotely; another word
// is refused.
TEST_F(Declaration, OpcScopeOfASection) {
  CTestValueElement* e = NewElement("head", kDeclVariable);
  constexpr DWORD kOpcScopeAttribute = 8, kShared = 1u << 29, kRemote = 1u << 30;
  const struct {
    const char* word;
    bool ok;
    DWORD bits;
  } cases[] = {
      {"shared_remotely", true, kShared | kRemote},
      {"private", true, 0},
      {"shared_locally", true, kShared},
      {"everywhere", false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.word);
    section_->Scope &= ~(kShared | kRemote);
    compiler_.SetSource(k.word);
    compiler_.Errors.clear();
    msg_[0] = '\0';
    const DWORD read = e->ReadAttributeData(255, msg_, kOpcScopeAttribute, -1, false);
    std::vector<std::string> said = Errors();
    if (msg_[0] != '\0') said.push_back(msg_);
    if (k.ok) {
      EXPECT_EQ(read, 1u) << ::testing::PrintToString(said);
      EXPECT_EQ(section_->Scope & (kShared | kRemote), k.bits);
    } else {
      EXPECT_NE(std::find(said.begin(), said.end(), std::string("Očekáváno shared_locally shared_remotely"_cz)),
                said.end())
          << ::testing::PrintToString(said);
    }
  }
}

TEST_F(Declaration, AttributeErrorsAreReportedAndReadingGoesOn) {
  // The first comment lacks its ";"; the second is reported and skipped.
  CTestValueElement* e = NewElement("twice", kDeclVariable);
  ASSERT_TRUE(Read(e, "real { comment = 'a' comment = 'b'; init_value = 4 }")) << msg_;
  EXPECT_EQ(Errors(), std::vector<std::string>{"Atribut je již definován"_cz});
  char comment[8] = "";
  e->GetComment(7, comment);
  EXPECT_STREQ(comment, "a");
  EXPECT_EQ(e->InitValue.LongReal, 4);

  // An error before "}" ends the block there.
  e = NewElement("closing", kDeclVariable);
  EXPECT_TRUE(Read(e, "real { comment = 'a'; comment = 'b' }")) << msg_;
  EXPECT_EQ(Errors().size(), 1u);

  // The end of the text or the next section's "end_" stops skipping.
  const struct {
    const char* name;
    const char* source;
  } stops[] = {{"atEnd", "real { comment = 'a'; comment = 'b'"},
               {"atNextSection", "real { comment = 'a'; comment = 'b' end_data"}};
  for (const auto& k : stops) {
    SCOPED_TRACE(k.source);
    e = NewElement(k.name, kDeclVariable);
    EXPECT_FALSE(Read(e, k.source));
    EXPECT_EQ(std::string(msg_), "Atribut je již definován"_cz);
  }

  // Elements of a restricted section take only a few attributes.
  e = NewElement("restricted", kDeclVariable);
  e->RTFlags |= qk_expr::rtfRestricted;
  EXPECT_TRUE(Read(e, "real { lo_range = 1; comment = 'kept' }")) << msg_;
  EXPECT_EQ(Errors(), std::vector<std::string>{"Atribut není pro vzdálený element povolen"_cz});
  EXPECT_EQ(e->LoRange, nullptr);
}

TEST_F(Declaration, InitialValueOnlyWhereElementsHaveOne) {
  CTestValueElement* e = NewElement("calc", kDeclExpressionKind);
  EXPECT_FALSE(Read(e, "real { init_value = 1 }"));
  EXPECT_EQ(std::string(msg_), "Element nemá počáteční hodnotu"_cz);

  e = NewElement("flag", kDeclVariable);
  ASSERT_TRUE(Read(e, "boolean { init_value = 'text' }")) << msg_;
  EXPECT_EQ(Errors(), std::vector<std::string>{"Typ inicializačního výrazu neodpovídá typu elementu"_cz});
}

TEST_F(Declaration, TimesAndCommas) {
  CTestValueElement* e = NewElement("timed", kDeclVariable);
  qk_expr::TExprTreeRecord* expression = nullptr;
  DWORD ms = 0;
  compiler_.SetSource("1.5 infinite , ;");
  ASSERT_TRUE(e->ReadTimeAttribute(255, msg_, expression, ms)) << msg_;
  EXPECT_EQ(ms, 1500u);
  EXPECT_NE(expression, nullptr);
  ASSERT_TRUE(e->ReadTimeAttribute(255, msg_, expression, ms)) << msg_;
  EXPECT_EQ(ms, 0xFFFFFFFFu);
  EXPECT_EQ(expression, nullptr);
  bool found = false;
  ASSERT_TRUE(e->CheckAndReadComma(255, msg_, found));
  EXPECT_TRUE(found);
  ASSERT_TRUE(e->CheckAndReadComma(255, msg_, found));
  EXPECT_FALSE(found);
  compiler_.SetSource("'soon'");
  EXPECT_FALSE(e->ReadTimeAttribute(255, msg_, expression, ms));
  EXPECT_EQ(Errors(), std::vector<std::string>{"Očekáván výraz s časem"_cz});
}

TEST_F(Declaration, ServersAndClientAccessOfASection) {
  CTestValueElement* e = NewElement("head", kDeclVariable);
  // A server before any scope makes the section imported remotely.
  compiler_.SetSource("'10.0.0.1', 'a.qk', 'A'; 'any', 'b.qk', 'B'; allow, 'any', level = [1..2]");
  ASSERT_EQ(e->ReadAttributeData(255, msg_, 12, -1, false), 1u) << msg_;
  ASSERT_EQ(compiler_.Warnings.size(), 1u);
  EXPECT_EQ(compiler_.Warnings[0].Text,
            "Atribut scope ještě nebyl definován, předpokládá se scope = imported_remotely"_cz);
  EXPECT_EQ(section_->Scope & (qk_attr::sfScopeImported | qk_attr::sfScopeRemote),
            qk_attr::sfScopeImported | qk_attr::sfScopeRemote);
  vtape::TToken t;
  compiler_.ReadToken(255, msg_, t, false);
  ASSERT_EQ(e->ReadAttributeData(255, msg_, 12, -1, false), 1u) << msg_;
  compiler_.ReadToken(255, msg_, t, false);
  ASSERT_EQ(e->ReadAttributeData(255, msg_, 13, -1, false), 1u) << msg_;
  ASSERT_NE(section_->Servers, nullptr);
  EXPECT_EQ(section_->Servers->count, 3u);

  // Removing past the end of a kind's entries changes nothing.
  EXPECT_EQ(e->ReadAttributeData(255, msg_, 12, 5, true), 1u);
  EXPECT_EQ(section_->Servers->count, 3u);
  EXPECT_TRUE(e->IsAttributeGiven(12));
  // Replacing the second server keeps the order; removing the client
  // entries takes client_access out of the given set.
  compiler_.SetSource("'10.0.0.9', 'c.qk', 'C'");
  ASSERT_EQ(e->ReadAttributeData(255, msg_, 12, 1, false), 1u) << msg_;
  auto* second = dynamic_cast<qk_expr::CServerListElem*>(section_->Servers->first->next);
  ASSERT_NE(second, nullptr);
  char id[64];
  second->GetSectionId(63, id, false, false);
  EXPECT_STREQ(id, "C");
  EXPECT_EQ(e->ReadAttributeData(255, msg_, 13, 0, true), 1u);
  EXPECT_EQ(section_->Servers->count, 2u);
  EXPECT_FALSE(e->IsAttributeGiven(13));
}

TEST_F(Declaration, CompletionOfARemoteSection) {
  CTestValueElement* container = NewElement("container", kDeclVariable);
  compiler_.SetSource("imported_remotely");
  ASSERT_EQ(container->ReadAttributeData(255, msg_, 7, -1, false), 1u) << msg_;
  EXPECT_TRUE(section_->SectionKind & qk_expr::skRemoteAttributes);
  container->SetAttributeGiven(7, false);
  container->SetAttributeGiven(10, true);  // importance in a section that is not synchronized
  container->ReadFinished(section_, true);
  EXPECT_EQ(compiler_.Warnings.size(), 1u);
  ASSERT_NE(section_->Servers, nullptr);
  ASSERT_EQ(section_->Servers->count, 1u);
  auto* entry = dynamic_cast<qk_expr::CServerListElem*>(section_->Servers->first);
  ASSERT_NE(entry, nullptr);
  char id[64];
  entry->GetSectionId(63, id, false, false);
  EXPECT_STREQ(id, "Plant");
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(entry->ModulePath, chars, length);
  EXPECT_EQ(std::string(chars, length), "*");
}


TEST_F(Declaration, EditingOneAttributeThroughItsText) {
  CTestValueElement* e = NewElement("edited", kDeclVariable);
  compiler_.Errors.clear();
  bool rebuild = true;
  char text[] = "'from the editor'";
  EXPECT_EQ(e->SetAttributeData(1, 28, -1, text, rebuild), 0u);
  EXPECT_FALSE(rebuild);
  char comment[32] = "";
  e->GetComment(31, comment);
  EXPECT_STREQ(comment, "from the editor");
  EXPECT_TRUE(e->IsAttributeGiven(28));
  EXPECT_FALSE(e->RTFlags & qk_expr::rtfTextReader);
  EXPECT_FALSE(compiler_.Flags & (1u << 28));

  char bad[] = "maybe";
  EXPECT_EQ(e->SetAttributeData(1, 29, -1, bad, rebuild), 0xE1201000u);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Očekáváno true false nebo jméno konstanty"_cz});
  // The compiler reads its own text again afterwards.
  EXPECT_EQ(compiler_.SourceDepth(), 1u);

  // A server entry added through its text.
  char server[] = "'10.0.0.3', 'm.qk', 'S'";
  EXPECT_EQ(e->SetAttributeData(1, 12, -1, server, rebuild), 0u);

  // Resets: a plain attribute leaves the given set, a list entry past the
  // end changes nothing, and the name cannot be reset.
  EXPECT_EQ(e->ResetAttributeData(1, 28, -1, rebuild), 0u);
  EXPECT_FALSE(e->IsAttributeGiven(28));
  ASSERT_NE(section_->Servers, nullptr);
  EXPECT_EQ(e->ResetAttributeData(1, 12, 3, rebuild), 0u);
  EXPECT_EQ(section_->Servers->count, 1u);
  EXPECT_EQ(e->ResetAttributeData(1, 12, 0, rebuild), 0u);
  EXPECT_EQ(section_->Servers->count, 0u);
  EXPECT_FALSE(e->IsAttributeGiven(12));
  EXPECT_EQ(e->ResetAttributeData(1, 23, -1, rebuild), 0xE12014C9u);
}

TEST_F(Declaration, NamesFlagsBuffersAndColours) {
  // Renaming keeps the element's place in its section and refuses a name
  // another element of the section holds.
  // (In the global tree, where names are checked for conflicts.)
  auto* global = dynamic_cast<qk_expr::CDataElementSection*>(
      compiler_.GlobalTree.AddSection(0, qk_expr::skHasAttributes, 0, 5, "Named"));
  ASSERT_NE(global, nullptr);
  auto add = [&](const char* name) {
    auto* e = utilkit::StorageNew<CTestValueElement>();
    e->SetId(DWORD(std::strlen(name)), name);
    EXPECT_TRUE(compiler_.GlobalTree.AddElementToSection(0, nullptr, global, e));
    e->Kind |= kDeclVariable;
    e->RTFlags |= qk_expr::rtfEdit;
    e->CreateEditData();
    return e;
  };
  CTestValueElement* first = add("first");
  add("other");
  bool rebuild = false;
  char name[] = "renamed";
  ASSERT_EQ(first->SetAttributeData(1, 23, -1, name, rebuild), 0u) << (Errors().empty() ? "" : Errors()[0]);
  char id[64] = "";
  first->GetId(63, id);
  EXPECT_STREQ(id, "renamed");
  DWORD index = 99;
  ASSERT_TRUE(global->GetIndexOfElement(first, index));
  EXPECT_EQ(index, 0u);
  qk_expr::CIdTreeElem* found = nullptr;
  EXPECT_TRUE(compiler_.GlobalTree.SearchIdSection(7, "renamed", global, found));
  EXPECT_EQ(found, first);
  compiler_.Errors.clear();
  char taken[] = "other";
  EXPECT_EQ(first->SetAttributeData(1, 23, -1, taken, rebuild), 0xE1201000u);
  first->GetId(63, id);
  EXPECT_STREQ(id, "renamed");
  EXPECT_EQ(compiler_.Errors.size(), 1u);

  const struct {
    const char* source;
    DWORD markRefused;  // RTFlags bit 1 before reading
    DWORD rtFlags;      // expected RTFlags bits 2 (passive)
    DWORD scopeBit3;    // select_server_automatically
  } flags[] = {
      {"real { passive = true }", qk_expr::rtfMarkRefused, qk_expr::rtfPassive, 0},
      {"real { passive = true }", 0, 0, 0},  // read, but only a refusing element is passive
  };
  int n = 0;
  for (const auto& k : flags) {
    SCOPED_TRACE(k.source);
    section_->Scope = 0;
    CTestValueElement* e = NewElement(("f" + std::to_string(n++)).c_str(), kDeclVariable);
    e->RTFlags |= k.markRefused;
    ASSERT_TRUE(Read(e, k.source)) << msg_;
    EXPECT_TRUE(compiler_.Errors.empty()) << Errors()[0];
    EXPECT_EQ(e->RTFlags & qk_expr::rtfPassive, k.rtFlags);
    EXPECT_EQ(section_->Scope & qk_expr::scSelectServerAutomatically, k.scopeBit3);
  }
  // select_server_automatically has no name in declarations; an editor sets it.
  CTestValueElement* head = NewElement("head", kDeclVariable);
  char yes[] = "true";
  ASSERT_EQ(head->SetAttributeData(1, 17, -1, yes, rebuild), 0u);
  EXPECT_TRUE(section_->Scope & qk_expr::scSelectServerAutomatically);
  char text[64] = "";
  bool isDefault = false;
  ASSERT_NE(head->DescribeAttributeData(17, 0, nullptr, isDefault, 63, text), 0u);
  EXPECT_STREQ(text, "true");

  // A buffer's element type and length; buffer_type on a real element is an
  // error and reading goes on.
  CTestValueElement* buffer = NewElement("buf", kDeclVariable);
  ASSERT_TRUE(Read(buffer, "buffer { buffer_type = integer; buffer_length = 65536 + 10; color = 255, 0, 0 }")) << msg_;
  EXPECT_TRUE(compiler_.Errors.empty()) << Errors()[0];
  EXPECT_EQ(buffer->InitValue.BufInfo.ElemType, DWORD(qk_def::vtInt16)) << "integer: 16 bits";
  EXPECT_EQ(buffer->InitValue.BufInfo.Size, 10u) << "the low 16 bits";
  EXPECT_EQ(DWORD(buffer->Color), DWORD(vgr::MakeRGB(255, 0, 0)));
  CTestValueElement* real = NewElement("notbuf", kDeclVariable);
  ASSERT_TRUE(Read(real, "real { buffer_type = string; comment = 'c' }")) << msg_;
  EXPECT_EQ(Errors(), (std::vector<std::string>{"element není buffer, attribut buffer_type není povolen"_cz,
                                                "Nesprávný typ kanálu"_cz}));
  EXPECT_TRUE(real->IsAttributeGiven(28));
  CTestValueElement* noLength = NewElement("nolen", kDeclVariable);
  EXPECT_FALSE(Read(noLength, "buffer { buffer_length = 'x' }"));
  EXPECT_STREQ(msg_, "Očekáván výraz s délkou bufferu"_cz);
}

TEST_F(Declaration, FinishedSectionChecksAccessAndRemoteAttributes) {
  const struct {
    DWORD scope;
    bool accessItem;
    std::vector<DWORD> given;
    std::vector<std::string> warnings;
    std::vector<DWORD> warningCodes;
  } cases[] = {
      // Exported remotely without any access rights: a warning.
      {qk_attr::sfScopeShared | qk_attr::sfScopeRemote, false, {}, {}, {0xE1201451u}},
      // ... but none with a client_access entry.
      {qk_attr::sfScopeShared | qk_attr::sfScopeRemote, true, {}, {}, {}},
      // Exported and imported (synchronized): an error when the application runs.
      {qk_attr::sfScopeShared | qk_attr::sfScopeImported | qk_attr::sfScopeRemote, true, {}, {}, {}},
      {qk_attr::sfScopeImported | qk_attr::sfScopeRemote | qk_attr::sfScopeShared, false, {}, {}, {0xE1201450u}},
      // A remote section takes only the attributes of where its data come from.
      {qk_attr::sfScopeImported | qk_attr::sfScopeRemote, false, {28, 13, 11}, {
           "Atribut client_access není v dovážené sekci povolen"_cz, "Atribut není v dovážené sekci povolen"_cz}, {}},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(n);
    qk_expr::CDataElementSection* s = compiler_.Section(("S" + std::to_string(n++)).c_str());
    CTestValueElement* container = compiler_.Element(s, "c", 0);
    container->RTFlags |= qk_expr::rtfEdit;
    container->CreateEditData();
    s->Scope = k.scope;
    // Imported only: remote.
    if ((k.scope & qk_attr::sfScopeImported) && !(k.scope & qk_attr::sfScopeShared)) s->SectionKind |= qk_expr::skRemoteAttributes;
    if (k.accessItem) {
      compiler_.SetSource("allow, 'any'");
      ASSERT_EQ(container->ReadAttributeData(255, msg_, 13, -1, false), 1u) << msg_;
    }
    for (DWORD a : k.given) container->SetAttributeGiven(a, true);
    compiler_.Errors.clear();
    compiler_.Warnings.clear();
    container->ReadFinished(s, true);
    std::vector<std::string> texts;
    std::vector<DWORD> codes;
    for (const auto& w : compiler_.Warnings) (w.Code ? codes.push_back(w.Code) : texts.push_back(w.Text));
    EXPECT_EQ(texts, k.warnings);
    EXPECT_EQ(codes, k.warningCodes);
  }
  // An imported section that is not remote loses the no-backup bits.
  qk_expr::CDataElementSection* local = compiler_.Section("Local");
  CTestValueElement* container = compiler_.Element(local, "c", 0);
  local->Scope = qk_attr::sfScopeImported | qk_expr::scImportedNoBackup1 | qk_expr::scImportedNoBackup2;
  container->ReadFinished(local, true);
  EXPECT_EQ(local->Scope & (qk_expr::scImportedNoBackup1 | qk_expr::scImportedNoBackup2), 0u);
}

// An attribute's text is read with the instrument being compiled, or with
// the compiler's default instrument when there is none.
TEST_F(Declaration, EditedTextIsReadWithTheDefaultInstrument) {
  struct CWatching : CTestValueElement {
    qk_vinst::CInstrument* Seen = nullptr;
    DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, qk::INT position, bool remove) override {
      Seen = PExpressionEngine->PCompiledInstrument;
      return CTestValueElement::ReadAttributeData(high, msg, attribute, position, remove);
    }
  };
  auto* e = utilkit::StorageNew<CWatching>();
  e->SetId(1, "w");
  ASSERT_TRUE(compiler_.GlobalTree.AddElementToSection(1, "w", section_, e));
  e->Kind |= kDeclVariable;
  bool rebuild = false;
  char text[] = "'c'";
  compiler_.PCompiledInstrument = nullptr;
  ASSERT_EQ(e->SetAttributeData(1, 28, -1, text, rebuild), 0u);
  EXPECT_EQ(e->Seen, compiler_.PScheduler);
  EXPECT_EQ(compiler_.PCompiledInstrument, nullptr) << "restored afterwards";
}

// A synchronized section does not serve itself: an entry on this computer
// naming this very section of this module is marked and reported with a
// warning (the copy compiles without it); entries naming another module,
// or on another computer, are not.
TEST_F(Declaration, SynchronizedSectionFindsItselfAmongItsServers) {
  qk_expr::CDataElementSection* s = compiler_.Section("Sync");
  CTestValueElement* container = compiler_.Element(s, "c", 0);
  container->RTFlags |= qk_expr::rtfEdit;
  container->CreateEditData();
  compiler_.SetSource("synchronized_shared_remotely");
  ASSERT_EQ(container->ReadAttributeData(255, msg_, 7, -1, false), 1u) << msg_;
  compiler_.SetSource("allow, 'any'");
  ASSERT_EQ(container->ReadAttributeData(255, msg_, 13, -1, false), 1u) << msg_;
  for (const char* server : {"'127.0.0.1', '', 'Sync'", "'127.0.0.1', 'other.qk', 'Sync'", "'10.0.0.1', '', 'Sync'"}) {
    compiler_.SetSource(server);
    ASSERT_EQ(container->ReadAttributeData(255, msg_, 12, -1, false), 1u) << server << ": " << msg_;
  }
  compiler_.Errors.clear();
  compiler_.Warnings.clear();
  container->ReadFinished(s, true);
  std::vector<bool> marked;
  for (vlist::CListElem* e = s->Servers->first; e; e = e->next)
    if (auto* server = dynamic_cast<qk_expr::CServerListElem*>(e))
      marked.push_back((server->ServerFlags & qk_expr::svLocalSelf) != 0);
  EXPECT_EQ(marked, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(compiler_.Errors.empty());
  ASSERT_EQ(compiler_.Warnings.size(), 1u);
  EXPECT_EQ(compiler_.Warnings[0].Code, 0x61201469u);

  // The query the core sets decides what is local.
  qk_expr::TAddressLocalQuery previous = qk_expr::SetAddressLocalQuery([](std::uint32_t) { return false; });
  compiler_.Warnings.clear();
  container->ReadFinished(s, true);
  EXPECT_TRUE(compiler_.Errors.empty());
  EXPECT_TRUE(compiler_.Warnings.empty());
  for (vlist::CListElem* e = s->Servers->first; e; e = e->next)
    if (auto* server = dynamic_cast<qk_expr::CServerListElem*>(e)) {
      EXPECT_FALSE(server->ServerFlags & qk_expr::svLocalSelf);
    }
  qk_expr::SetAddressLocalQuery(previous);
}

}  // namespace
