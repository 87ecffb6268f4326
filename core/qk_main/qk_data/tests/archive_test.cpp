// Archived expressions and archive sections: the history list, default
// table names, storage methods, the system data source and the password,
// archiving once per time stamp through the database subclass entered as
// the creator of its kind, and the round-trip attributes in seconds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expression_fixture.h"
#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/factory.h"
#include "qk_expr/notify.h"
#include "rtbase/str.h"

namespace qk_test {
namespace {

using namespace qk_data;

// The history database's element as it will subclass the archived one:
// records each value handed over and brackets a simulated write with the
// round-trip counters.
class CRecordingArchivedExpression : public CArchivedExpression {
 public:
  // The value is read from the element at the moment of archiving, so a record keeps what would
  // have been written even if the element changes later.
  struct TRecord {
    DWORD Flags;
    CDatabaseDescriptor* Descriptor;
    qk_def::CUTC Time;
    double Value;
  };
  // Static because the elements are made by a creator function and the tests hold no recorder to
  // pass in. All elements share the list, so ArchiveFixture clears it at its start.
  static inline std::vector<TRecord> Records;
  static inline qk::LONGLONG WriteTicks = 0;

  // The scripted clock moves by WriteTicks between start and stop of the counting, so a write
  // appears to last exactly that many ticks without any waiting.
  void ArchiveValue(DWORD flags, void* descriptor, const qk_def::CUTC& time) override {
    StartRTTCounting(0);
    gScriptedTicks += WriteTicks;
    DWORD err = 0;
    Records.push_back({flags, static_cast<CDatabaseDescriptor*>(descriptor), time, GetReal(err)});
    StopRTTCounting(0);
  }
};

std::string DText(const vdstr::TDStringA* s) {
  // Starting with null lets a missing string come out as an empty one instead of being read.
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

qk_expr::CDataElement* NewRecordingArchived() { return utilkit::StorageNew<CRecordingArchivedExpression>(); }

struct ArchiveFixture {
  CCountingCompiler c;
  CArchiverDatabaseSection* s = nullptr;
  CVariable* a = nullptr;
  qk_expr::TElementCreator previous = nullptr;
  char msg[kMsgHigh + 1] = "";

  explicit ArchiveFixture(const char* name = "trend") {
    // The creator is entered before any element is made, because elements are created by kind and
    // one made earlier would not record anything. The previous creator is kept for the destructor.
    previous = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, &NewRecordingArchived);
    s = dynamic_cast<CArchiverDatabaseSection*>(
        c.GlobalTree.AddSection(0, qk_expr::skHasAttributes, kArchivedKindAll, DWORD(std::strlen(name)), name));
    EXPECT_NE(nullptr, s);
    auto* vars = c.Section("values");
    a = c.Element<CVariable>(vars, "a", qk_def::vtLongReal);
    a->InitElement(vars);
    EXPECT_EQ(0u, a->CreateRunData());
    CRecordingArchivedExpression::Records.clear();
  }
  // The creator table is global, so the former entry is put back. Two fixtures alive at once also
  // work: the later one is destroyed first and restores the recording creator, then the earlier
  // one restores the original.
  ~ArchiveFixture() { qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previous); }

  // An element of the archive section made by kind, as the compiler makes it.
  CArchivedExpression* Element(const char* name) {
    // The element is only created, typed, named and entered in the section here. Tests that
    // evaluate it go on with Start, others read attributes straight away.
    qk_expr::CDataElement* e = nullptr;
    EXPECT_TRUE(c.CreateElement(0, 0, kArchivedKindAll, false, e));
    auto* x = dynamic_cast<CArchivedExpression*>(e);
    EXPECT_NE(nullptr, x);
    qk_data::SetElementType(x, qk_def::vtLongReal);
    x->SetId(DWORD(std::strlen(name)), name);
    EXPECT_TRUE(c.GlobalTree.AddElementToSection(DWORD(std::strlen(name)), name, s, x));
    return x;
  }
  // The section's common container, which reads the database attributes.
  CArchivedExpression* Container() {
    // The container is made once for a section and returned again on later calls, so attributes
    // read one after another gather in the same object. It is not entered in the tree, so its
    // engine and section are set by hand.
    if (s->CommonContainer == nullptr) {
      qk_expr::CDataElement* e = nullptr;
      EXPECT_TRUE(c.CreateElement(0, 0, kArchivedKindAll, false, e));
      e->PExpressionEngine = &c;
      e->Section = s;
      e->RTFlags |= rtfCommonContainer;
      s->CommonContainer = e;
    }
    return static_cast<CArchivedExpression*>(s->CommonContainer);
  }
  DWORD Read(CArchivedExpression* e, DWORD attribute, const char* text) {
    c.SetSource(text);
    // The message is emptied first, so a text found after a failure belongs to this read and not
    // to an earlier one.
    msg[0] = '\0';
    return e->ReadAttributeData(kMsgHigh, msg, attribute, 0, false);
  }
  void Start(CArchivedExpression* e, const char* expression, const char* timer) {
    // The order counts: the expression and the timer are read into an initialized element, and the
    // run data are created from what was read before Initialize starts it.
    e->InitElement(s);
    EXPECT_EQ(kAttrDone, Read(e, xaExpression, expression)) << msg;
    EXPECT_EQ(kAttrDone, Read(e, xaTimer, timer)) << msg;
    EXPECT_EQ(0u, e->CreateRunData());
    e->Initialize();
  }
  std::string Attribute(CArchivedExpression* e, DWORD attribute) {
    TValue v{};
    EXPECT_EQ(kAttrDone, e->GetAttributeErrorString(kMsgHigh, msg, v, 0, attribute));
    // The text is copied out before the value is released, because the value may own the
    // characters.
    std::string r = AsText(v);
    qk_def::DoneValue(&v);
    return r;
  }
  double Real(CArchivedExpression* e, DWORD attribute) {
    TValue v{};
    EXPECT_EQ(kAttrDone, e->GetAttributeErrorString(kMsgHigh, msg, v, 0, attribute));
    EXPECT_EQ(DWORD(qk_def::vtLongReal), v.Type);
    return v.LongReal;
  }
};

TEST(Archive, HistoryList) {
  // Lengths in days as the history list counts them: 1 y, 6 m is 365.25 + 6 x 30.6001 = 548.8506
  // days.
  const double year = 365.25, month = 30.6001;
  struct Case {
    const char* text;
    bool ok;
    double days;
    const char* error;  // the message, or the compile error that reading went on after
    const char* back;
  } cases[] = {
      {"1 y, 6 m", true, year + 6 * month, nullptr, "1y, 6m"},
      {"1.5 y", true, year + 6 * month, nullptr, "1.5y"},  // round(0.5 x 365.25 / 30.6001) = 6 months
      {"2 d, 12 h", true, 2.5, nullptr, "2d, 12h"},
      {"0.5 m", true, 15, nullptr, "0.5m"},  // round(0.5 x 30.6001) = 15 days
      {"1 y, 2 y", false, 0, qk_err_::_History_value_redefined, nullptr},
      {"3 w", false, 0, "Očekáváno y m d h"_cz, nullptr},
      {"-1 d, 2 h", true, 2.0 / 24, qk_err_::_History_value_must_be_positive, "2h"},
  };
  for (const Case& k : cases) {
    // The history is kept in the section's descriptor, and the failing cases expect it still
    // undefined, so each case starts with a fresh section.
    ArchiveFixture f;
    const DWORD r = f.Read(f.Container(), aaHistory, k.text);
    EXPECT_EQ(k.ok ? kAttrDone : kAttrFailed, r) << k.text;
    if (!k.ok) {
      EXPECT_STREQ(k.error, f.msg) << k.text;
      EXPECT_EQ(kHistoryUndefined, f.s->Descriptor.History) << k.text;
      continue;
    }
    EXPECT_NEAR(k.days, f.s->Descriptor.History, 1e-9) << k.text;
    EXPECT_NEAR(k.days, f.Real(f.Container(), aaHistory), 1e-9) << k.text;
    // The negative part is reported as a compile error but reading goes on without it. From -1 d,
    // 2 h only the two hours remain, 2 / 24 of a day, and the text gives back just 2h.
    if (k.error) {
      ASSERT_EQ(1u, f.c.Errors.size()) << k.text;
      EXPECT_EQ(k.error, f.c.Errors[0].Text);
    } else {
      EXPECT_TRUE(f.c.Errors.empty()) << k.text;
    }
    char back[128] = "";
    // The text comes from the parts as they were given, not from the number of days: 1.5 y returns
    // as 1.5y although it counts as one year and six months.
    f.s->Descriptor.HistoryText(sizeof back - 1, back);
    EXPECT_STREQ(k.back, back) << k.text;
  }
}

TEST(Archive, SectionWithoutTableNameWarnsOnceAndArchivesUnderItsName) {
  ArchiveFixture f("boilers");
  f.s->ReadFinished();
  ASSERT_EQ(1u, f.c.Warnings.size());
  EXPECT_EQ("Attribut table_name není definován, místo něj se použije v databázi jméno sekce."_cz,
            f.c.Warnings[0].Text);
  auto* e = f.Element("x");
  // The default name is the prefix ar followed by the section's name. It is already final after
  // the section's ReadFinished, with no error beside the one warning.
  EXPECT_EQ("arboilers", f.Attribute(e, aaTableName));
  EXPECT_TRUE(f.s->Descriptor.DescriptorFlags & dfTableNameFinal);
  EXPECT_TRUE(f.c.Errors.empty());
}

TEST(Archive, UnnamedSectionWithoutTableNameIsAnError) {
  ArchiveFixture f("");
  // With neither a table name nor a section name there is nothing to derive a default from, so the
  // case is an error and not a warning.
  f.s->ReadFinished();
  ASSERT_EQ(1u, f.c.Errors.size());
  EXPECT_EQ(qk_err_::_Table_name_or_section_name_must_be_defined, f.c.Errors[0].Text);
}

TEST(Archive, TableNameStorageMethodAndErrors) {
  ArchiveFixture f;
  auto* k = f.Container();
  EXPECT_EQ(kAttrDone, f.Read(k, aaTableName, "'levels'")) << f.msg;
  // The refused number does not disturb the name read before it: the attribute still gives levels
  // at the end of this part.
  EXPECT_EQ(kAttrFailed, f.Read(k, aaTableName, "12"));
  EXPECT_EQ(std::string(qk_err_::_Expected_string_type) + " " + qk_err_::_Expected_table_name_expression, f.msg);
  struct Case {
    const char* word;
    DWORD flags;
  } methods[] = {{"journal", dfStorageJournal}, {"table", dfStorageTable}};
  // The two methods exclude each other. Reading table after journal must take the journal flag
  // away, and masking both flags shows that only one remains.
  for (const auto& m : methods) {
    ASSERT_EQ(kAttrDone, f.Read(k, aaStorageMethod, m.word)) << f.msg;
    EXPECT_EQ(m.flags, f.s->Descriptor.DescriptorFlags & (dfStorageTable | dfStorageJournal));
    EXPECT_EQ(m.word, f.Attribute(k, aaStorageMethod));
  }
  EXPECT_EQ(kAttrFailed, f.Read(k, aaStorageMethod, "heap"));
  EXPECT_STREQ(qk_err_::_Expected_storage_method, f.msg);
  k->ReadFinished(f.s, true);  // the container's pass completes the descriptor
  f.s->ReadFinished();
  EXPECT_TRUE(f.c.Warnings.empty());
  EXPECT_EQ("levels", f.Attribute(k, aaTableName));

  // A table name that is not constant is refused when the section is
  // complete; a constant one is evaluated once and final.
  ArchiveFixture g;
  struct TableCase {
    const char* text;
    bool constant;
  } tables[] = {{"a * 2", false}, {"'t' + 'x'", true}};
  for (const TableCase& t : tables) {
    // The descriptor is filled by hand, with the tree and the mark that a name was given, to test
    // ReadFinished alone without the reading of attributes.
    CDatabaseDescriptor d;
    d.TableNameTree = g.c.Tree(t.text);
    ASSERT_NE(nullptr, d.TableNameTree) << g.c.Error;
    d.GivenTableName = true;
    // Errors from the previous round or from building the tree are dropped, so the count below
    // covers only what ReadFinished reports.
    g.c.Errors.clear();
    d.ReadFinished(&g.c, g.s, false);
    if (t.constant) {
      EXPECT_TRUE(g.c.Errors.empty()) << t.text;
      EXPECT_EQ("tx", DText(d.TableName));
      EXPECT_TRUE(d.DescriptorFlags & dfTableNameFinal);
    } else {
      ASSERT_EQ(1u, g.c.Errors.size()) << t.text;
      EXPECT_EQ(qk_err_::_Table_name_expression_must_be_constant, g.c.Errors[0].Text);
      EXPECT_FALSE(d.DescriptorFlags & dfTableNameFinal);
    }
    d.Done(&g.c);
  }
}

// The application's system data source.
class CFixedDataSource : public CSystemDataSource {
 public:
  // Fills in a data source, a user and a password. The descriptor uses them only where the
  // application's source gives nothing of its own.
  void Get(qk_expr::CExpressionEngine*, vdstr::TDStringA*& dsn, vdstr::TDStringA*& user,
           vdstr::TDStringA*& password) override {
    utilkit::DStrAssignChars(dsn, "plant", 5);
    utilkit::DStrAssignChars(user, "operator", 8);
    utilkit::DStrAssignChars(password, "s3cret", 6);
  }
};

TEST(Archive, DataSourceDefaultsAndThePasswordNeverReadsBack) {
  CFixedDataSource source;
  // The source is entered before the reading is finished, since that is when missing values are
  // filled in. It is a local object behind a global pointer, so the previous one is put back at
  // the end.
  CSystemDataSource* previous = SetSystemDataSource(&source);
  ArchiveFixture f;
  auto* k = f.Container();
  ASSERT_EQ(kAttrDone, f.Read(k, aaUserName, "'engineer'")) << f.msg;
  ASSERT_EQ(kAttrFailed, f.Read(k, aaPassword, "42"));
  // The refused text must not be quoted in the message, because a mistyped password would
  // otherwise be shown there.
  EXPECT_EQ(std::string::npos, std::string(f.msg).find("42"));
  k->ReadFinished(f.s, true);
  f.s->ReadFinished();
  // The data source was not given and comes from the system source. The user was given, so
  // engineer stays and operator is not used.
  EXPECT_EQ("plant", f.Attribute(k, aaDsn));
  EXPECT_EQ("engineer", f.Attribute(k, aaUserName));
  EXPECT_EQ("", f.Attribute(k, aaPassword));
  EXPECT_EQ("s3cret", DText(f.s->Descriptor.Password)) << "the descriptor keeps it";
  EXPECT_EQ("", f.Attribute(k, aaPassword | kAttributeTopBit)) << "the top bit is ignored";
  SetSystemDataSource(previous);
}

TEST(Archive, ForcedAndDueInOneStepWriteOneRecord) {
  ArchiveFixture f;
  auto* e = f.Element("level");
  ASSERT_NE(nullptr, dynamic_cast<CRecordingArchivedExpression*>(e));
  f.Start(e, "a + 100", "1");
  // Makes the element due at time 0, so the scheduler pass below archives it without waiting for
  // its first period of one second.
  e->SetNextTime1(0);
  // The scheduler runs inside the kernel's time step.
  CSteppingKernel kernel;
  kernel.Stepping = true;
  f.c.Links.Kernel = &kernel;
  // With a = 5 the expression a + 100 gives 105, which the record must hold: the value is
  // evaluated before it is archived.
  ASSERT_TRUE(f.a->SetValueErrorString(kMsgHigh, f.msg, Num(5), 0, qk_expr::smAssign, nullptr));
  f.c.StepJD = 2460000.5;
  SchedulerPass(f.c, {e}, 0);
  // The forced evaluation falls into the step that the pass has just archived. Its time stamp is
  // the same, so no second record may appear.
  e->Evaluate(xfEvaluateNow | (e->ExpressionFlags & kEvaluatePassMask));
  ASSERT_EQ(1u, CRecordingArchivedExpression::Records.size());
  const auto& r = CRecordingArchivedExpression::Records[0];
  EXPECT_EQ(&f.s->Descriptor, r.Descriptor);
  EXPECT_DOUBLE_EQ(105.0, r.Value);
  EXPECT_TRUE(r.Time.Equal(f.c.GetCurrentStepUTC()));
  EXPECT_TRUE(r.Flags & xfDue1);

  // The next due step archives again; a disabled element does not.
  SchedulerPass(f.c, {e}, 1000);
  // The timer of one second makes the element due again at 1000, in a new step with a new stamp.
  EXPECT_EQ(2u, CRecordingArchivedExpression::Records.size());
  // Between the steps a forced archive takes the clock.
  kernel.Stepping = false;
  e->SetAction(acEnabled);
  e->Evaluate(xfEvaluateNow | (e->ExpressionFlags & kEvaluatePassMask));
  ASSERT_EQ(3u, CRecordingArchivedExpression::Records.size());
  EXPECT_FALSE(CRecordingArchivedExpression::Records[2].Time.Equal(f.c.GetCurrentStepUTC()));
  e->SetAction(acDisabled);
  // The time 2000 would be due, but the disabled action keeps the element from archiving and the
  // count stays at three.
  SchedulerPass(f.c, {e}, 2000);
  EXPECT_EQ(3u, CRecordingArchivedExpression::Records.size());
  // The kernel is declared after the fixture and destroyed before it, so the link is cut here.
  f.c.Links.Kernel = nullptr;
}

TEST(Archive, RoundTripAttributesInSeconds) {
  // The scripted counter runs at 1000 ticks a second, so 200 ticks read as 0.2 seconds. The source
  // is global and is restored at the end.
  TCounterSource previous = SetCounterSource(&ScriptedCounter, 1000);
  ArchiveFixture f;
  auto* x = f.Element("x");
  auto* y = f.Element("y");
  f.Start(x, "a", "1");
  f.Start(y, "a", "1");
  EXPECT_EQ(0.0, f.Real(x, aaAvgRtt)) << "no writes yet";
  struct Write {
    CArchivedExpression* e;
    qk::LONGLONG ticks;
  } writes[] = {{x, 200}, {x, 400}, {y, 900}};
  DWORD step = 0;
  for (const Write& w : writes) {
    CRecordingArchivedExpression::WriteTicks = w.ticks;
    // Each write gets a new sequence in its stamp. With equal stamps the second write of x would
    // be dropped and its average would be wrong.
    w.e->DoArchiveInternal(0, qk_def::CUTC{1.0, ++step});
  }
  // x took 0.2 and 0.4 seconds, so its last is 0.4 and its average 0.3. The section counts both
  // elements: its last is the 0.9 of y even when read through x, and its average is (0.2 + 0.4 +
  // 0.9) / 3 = 0.5.
  EXPECT_DOUBLE_EQ(0.4, f.Real(x, aaLastRtt));
  EXPECT_DOUBLE_EQ(0.3, f.Real(x, aaAvgRtt));
  EXPECT_DOUBLE_EQ(0.9, f.Real(x, aaLastSectionRtt));
  EXPECT_DOUBLE_EQ(0.5, f.Real(y, aaAvgSectionRtt));
  // The same time stamp again archives nothing.
  y->DoArchiveInternal(0, qk_def::CUTC{1.0, step});
  EXPECT_EQ(3u, CRecordingArchivedExpression::Records.size());
  // The ticks are static and would otherwise lengthen the writes of tests that run later.
  CRecordingArchivedExpression::WriteTicks = 0;
  SetCounterSource(previous, 0);
}

// The archive section writes its database back as source, the password
// included; an inspector gets everything but the password.
TEST(Archive, SectionDescribesItsDatabaseBackAsSource) {
  ArchiveFixture f;
  auto* k = f.Container();
  // Editing is switched on before the attributes are read, so their source text is kept. That is
  // how the table name comes back as 'lev' + 'els' and not as the joined levels.
  k->RTFlags |= qk_expr::rtfEdit;
  k->CreateEditData();
  for (const auto& [attribute, text] : std::vector<std::pair<DWORD, const char*>>{
           {aaDsn, "'plant'"}, {aaTableName, "'lev' + 'els'"}, {aaUserName, "'op'"}, {aaPassword, "'secret'"},
           {aaStorageMethod, "journal"}, {aaHistory, "1 y, 6 m"}}) {
    ASSERT_EQ(kAttrDone, f.Read(k, attribute, text)) << text << ": " << f.msg;
  }
  constexpr DWORD kSource = 1u << 0, kName = 1u << 5, kText = 1u << 7, kGiven = 1u << 11,
                  kOneLine = (1u << 3) | (1u << 4);
  // The enumerator gets only a pointer, so the buffer must have the size it counts on: its highest
  // index plus one.
  char out[qk_expr::CSourceTextElementEnumerator::kOutputHigh + 1] = "";
  qk_expr::CSourceTextElementEnumerator source;
  source.SetOutput(out);
  k->DescribeAttributes(kSource | kName | kText | kGiven | kOneLine | qk_expr::dseSectionLevel, &source);
  const std::string text = out;
  for (const char* part : {"dsn = 'plant'", "table_name = 'lev' + 'els'", "user_name = 'op'",
                           "password = 'secret'", "storage_method = journal", "history = 1y, 6m"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;

  struct CValues : qk_desc::CElementEnumerator {
    std::map<DWORD, std::string> Values;
    void Attribute(DWORD attribute, DWORD, const char*, const char* value, const char*, DWORD, qk_desc::TSyntaxToken,
                   std::uint64_t, qk_desc::TExclusiveAttributes, const char*) override {
      // An attribute described without a value is stored as an empty text, so it still counts as
      // listed.
      Values[attribute] = value ? value : "";
    }
  } inspector;
  // Without the source bit the same container is described for an inspector. The user name is
  // shown as written, while the password must not appear in its own entry or in any other.
  k->DescribeAttributes(kName | kText | kGiven | (1u << 19) | (1u << 20) | qk_expr::dseSectionLevel, &inspector);
  EXPECT_EQ(inspector.Values[aaUserName], "'op'");
  EXPECT_EQ(inspector.Values[aaPassword], "") << "listed for editing, never shown";
  for (const auto& [attribute, value] : inspector.Values)
    EXPECT_EQ(value.find("secret"), std::string::npos) << attribute;
}

// The inspector lists an archived element's own timing (its timer and its
// validity, each as at every level) and its field name.
TEST(Archive, AnElementListsItsTimerValidityAndFieldName) {
  ArchiveFixture f;
  auto* x = f.Element("x");
  // As with the container above, the edit data are created before the attributes are read, so what
  // was given can be listed.
  x->RTFlags |= qk_expr::rtfEdit;
  x->CreateEditData();
  x->InitElement(f.s);
  for (const auto& [attribute, text] : std::vector<std::pair<DWORD, const char*>>{
           {xaExpression, "a"}, {xaTimer, "2"}, {vaValidityTime, "5"}, {aaFieldName, "'level'"}})
    ASSERT_EQ(kAttrDone, f.Read(x, attribute, text)) << text << ": " << f.msg;
  struct CListed : qk_desc::CElementEnumerator {
    // Only the presence of an attribute is checked, so the map is searched with count, which does
    // not add a missing entry as indexing would.
    std::map<DWORD, DWORD> Flags;
    void Attribute(DWORD attribute, DWORD flags, const char*, const char*, const char*, DWORD, qk_desc::TSyntaxToken,
                   std::uint64_t, qk_desc::TExclusiveAttributes, const char*) override {
      Flags[attribute] = flags;
    }
  } listed;
  constexpr DWORD kName = 1u << 5, kText = 1u << 7, kGiven = 1u << 11, kNotGiven = 1u << 12;
  x->DescribeSpecificAttributes(kName | kText | kGiven | kNotGiven | (1u << 19) | (1u << 20), &listed);
  for (DWORD attribute : {DWORD(xaTimer), DWORD(vaValidityTime), DWORD(aaFieldName)})
    EXPECT_EQ(1u, listed.Flags.count(attribute)) << attribute;
}

}  // namespace
}  // namespace qk_test
