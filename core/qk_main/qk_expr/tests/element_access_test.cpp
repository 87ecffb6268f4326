// Value and attribute access of data elements through a value element:
// index checks, write modes, range adjustment, the base attribute tables,
// index expressions, failures with and without a running application,
// typed readers, sequence numbers, the data-flow switch, historical reads
// and the read- and write-through of by-reference values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "element_fixture.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_err/codes.h"
#include "qk_expr/engine.h"
#include "views/view.h"

namespace {

using namespace qk_test;
using qk_expr::CDataElementSection;
using qk_expr::kWholeElement;

struct AccessTest : ::testing::Test {
  CElementCompiler c;
  CDataElementSection* s = nullptr;
  CTestInstrument panel{"panel"};

  // The log and the stop requests are queues outside the fixture. They are emptied first, since
  // entries left by a preceding test would otherwise be counted or compared in this one.
  void SetUp() override {
    qk_main::TakeLogEntries();
    qk_main::TakeStopRequests();
    s = c.Section("data");
    ASSERT_NE(s, nullptr);
  }
  // Takes the whole queue but returns only its newest text. A second call without a new entry in
  // between gives an empty string, so a test that needs the number of entries must call
  // `TakeLogEntries` itself.
  static std::string LastLog() {
    const auto entries = qk_main::TakeLogEntries();
    return entries.empty() ? std::string() : entries.back().Text;
  }
};

// Makes a distinct expression handle from the address of a local int. The tests use it as the key
// under which `c` keeps a value or a text for the expression; the content of the int means
// nothing. The tag must live as long as its handle is used, or another variable could get the same
// address.
qk_expr::TExprTreeRecord* Tree(int& tag) { return reinterpret_cast<qk_expr::TExprTreeRecord*>(&tag); }

// The range is 1 to 10. The first half runs with the default rule, under which an index outside is
// refused; the second half sets `kClampIndexes`, under which it is moved to the nearest limit and
// accepted.
TEST_F(AccessTest, CheckIndexRefusesOrClampsAndLogs) {
  auto* a = c.Element(s, "pole", qk_def::vtInt16, true, 1, 10);
  void* timer = &panel;  // a procedure of the instrument
  // The procedure is known only by its pointer, so its name comes from this table. The log text
  // below shows `OnTimer` without the trailing `#` of the signature.
  panel.Signatures[timer] = "OnTimer#";
  // Starts outside the range, so the check of 3 shows that an accepted index is really written to
  // `r`.
  INT r = -5;
  EXPECT_TRUE(a->CheckIndex(3, r, nullptr, nullptr));
  EXPECT_EQ(r, 3);
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());

  EXPECT_FALSE(a->CheckIndex(12, r, &panel, timer));
  EXPECT_EQ(LastLog(), "Index do pole mimo definovamý rozsah: pole[12](panel.OnTimer)"_cz);
  EXPECT_EQ(c.EvaluateError, qk_err::ecIndexOutOfRange);

  c.ExpressionExceptions |= qk_expr::kClampIndexes;
  // Cleared so that the check after the loop proves that clamping records the error again,
  // although each call answers true.
  c.EvaluateError = 0;
  // 12 lies above the range and becomes 10; 0 and -7 lie below it and become 1.
  for (const auto& [index, clamped] : {std::pair{12, 10}, {0, 1}, {-7, 1}}) {
    EXPECT_TRUE(a->CheckIndex(index, r, nullptr, nullptr));
    EXPECT_EQ(r, clamped) << index;
  }
  EXPECT_EQ(c.EvaluateError, qk_err::ecIndexOutOfRange);
  // With no instrument and no procedure passed, the text ends after the index and has no bracketed
  // caller. It shows the original -7, not the clamped 1.
  EXPECT_EQ(LastLog(), "Index do pole mimo definovamý rozsah: pole[-7]"_cz);
}

TEST_F(AccessTest, ReferenceTextsAndNames) {
  auto* a = c.Element(s, "pole", qk_def::vtInt16, true, 0, 20);
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  char buf[128] = "";
  // The three flags add the colon with its space and the brackets around the name. `kWholeElement`
  // is printed as `*`.
  qk_expr::AppendSpaceAndName(127, buf, true, true, true, a, kWholeElement, 0);
  EXPECT_STREQ(buf, ": (pole[*])");
  // The function appends to what the buffer holds, so the text is emptied before each further
  // call.
  buf[0] = '\0';
  qk_expr::AppendSpaceAndName(127, buf, false, false, false, a, 12, qk_attr::atValueString);
  EXPECT_STREQ(buf, "pole[12]:value_string");
  buf[0] = '\0';
  // `x` is no array, so the index 12 is left out of the text.
  qk_expr::AppendSpaceAndName(127, buf, false, false, false, x, 12, 145);  // no name: its number
  EXPECT_STREQ(buf, "x:145");

  qk_expr::TDELongHandle ref = qk_expr::DEToLongHandle(a);
  qk_expr::LongHandleToStringIndex(ref, 12, 127, buf);
  EXPECT_STREQ(buf, "pole[12]");
  // A reference keeps the element in its low 32 bits and the index or attribute part in the high
  // 32 bits. Only the high half is replaced here, by attribute 40, which prints as `mask` after
  // the index.
  ref = (ref & 0xFFFFFFFFull) | (qk_expr::TDELongHandle(qk_expr::rfAttribute | 40) << 32);
  qk_expr::LongHandleToStringIndex(ref, 3, 127, buf);
  EXPECT_STREQ(buf, "pole[3]:mask");
  int tag = 0;
  c.ExpressionTexts[Tree(tag)] = "i + 1";
  qk_expr::LongHandleToStringIExpr(qk_expr::DEToLongHandle(a), Tree(tag), 127, buf);
  EXPECT_STREQ(buf, "pole[i + 1]");
  // Unlike the appending function, this one overwrites: the buffer still held `pole[i + 1]` and
  // ends up empty.
  qk_expr::LongHandleToStringIndex(qk_expr::kEmptyReference, 1, 127, buf);
  EXPECT_STREQ(buf, "");
  // A cut text fills the buffer to its capacity.
  char small[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // The capacity is the highest usable position, not a length: 5 admits positions 0 to 5, six
  // characters. The full text `pole[12345]` is cut to `pole[1`, which leaves no place for a
  // terminator, so the result is compared by length. Position 6 must keep its `x`.
  qk_expr::LongHandleToStringIndex(qk_expr::DEToLongHandle(a), 12345, 5, small);
  EXPECT_EQ(std::string(small, 6), "pole[1");
  EXPECT_EQ(small[6], 'x');
}

// The mode words of stores (slot 50) and writes (slot 51).
TEST_F(AccessTest, StoreAndWriteModes) {
  using namespace qk_expr;
  // Mask that removes the `kSlotClearedBits` from a recorded write mode, so the table of writes
  // can list only the output and compare bits.
  const DWORD noSource = ~kSlotClearedBits;
  struct Case {
    const char* name;
    DWORD rt, kind;
    bool deadBand, changedPointer;
    DWORD store;
  } stores[] = {
      {"plain", 0, 0, false, false, smAssign},
      {"plain, asking", 0, 0, false, true, smCompare},
      {"dead band", 0, 0, true, false, smCompare},
      {"backuped", rtfBackuped, 0, false, false, smDetectChanges | smCompare},
      {"receivers", rtfActivateOnChange, 0, false, false, smDetectChanges | smCompare},
      {"store changes", rtfStoreChanges, 0, false, false, smDetectChanges | smCompare},
      {"change procs", rtfChangeProcs, 0, false, false, smDetectChanges | smCompare},
      {"flow writes only", rtfFlowWrites, 0, false, false, smAssign},
  };
  // Each row gets its own element, so exactly one recorded call belongs to it. A plain store
  // assigns without comparing. A dead band or a caller that passes a `changed` pointer makes it
  // compare, and flags that need to know about changes add `smDetectChanges` as well.
  // `rtfFlowWrites` has no effect on a store; it matters for writes only.
  for (const Case& k : stores) {
    auto* e = c.Element(s, k.name, qk_def::vtLongReal);
    e->RTFlags = k.rt;
    if (k.deadBand) {
      const TValue one = Real(1);
      // Attribute 37 is the dead band. Its mere presence switches the store from assigning to
      // comparing.
      e->SetAttributeErrorString(255, nullptr, one, 0, 37);
    }
    char msg[256] = "";
    bool changed = false;
    ASSERT_TRUE(e->StoreValueErrorStringInternal(255, msg, Real(1), kWholeElement,
                                                 k.changedPointer ? &changed : nullptr, false, false, true));
    ASSERT_EQ(e->Calls.size(), 1u) << k.name;
    EXPECT_EQ(e->Calls[0].Slot, 50);
    EXPECT_EQ(e->Calls[0].Mode, k.store) << k.name;
    // The slot is asked for the change exactly when the mode compares, even if the caller passed
    // no pointer for the answer.
    EXPECT_EQ(e->Calls[0].AskedChanged, (k.store & smCompare) != 0) << k.name;
  }
  // The special flag hands the record to the communicator.
  auto* special = c.Element(s, "special", qk_def::vtLongReal);
  char msg[256] = "";
  // The second of the three closing flags is the one that differs from the loop above, and it adds
  // `smNotifyCommunicator` to the plain assignment.
  special->StoreValueErrorStringInternal(255, msg, Real(1), 0, nullptr, false, true, true);
  EXPECT_EQ(special->Calls[0].Mode, smAssign | smNotifyCommunicator);

  struct WriteCase {
    const char* name;
    DWORD rt, kind, options;
    bool viaInstrument;
    DWORD flowOptions;
    DWORD write;
  } writes[] = {
      {"no flow, no instrument", 0, 0, 0, false, 0, smOutputAlways | smAssign},
      {"flow, source 8", 0, dkDataFlow, 0, false, 0, smOutputChanged | smCompare},
      {"flow, source 8, option", 0, dkDataFlow, 0, false, kDataFlowSource8Always, smOutputAlways | smAssign},
      {"flow, instrument", 0, dkDataFlow, 0, true, 0, smOutputChanged | smCompare},
      {"flow, instrument bit 7", 0, dkDataFlow, qk_vinst::kOptionWriteSource2, true, 0, smOutputAlways | smAssign},
      {"flow, forced 2", rtfSource2, dkDataFlow, 0, true, 0, smOutputAlways | smAssign},
      {"flow, forced 4", rtfSource4, dkDataFlow, qk_vinst::kOptionWriteSource2, true, 0,
       smOutputChanged | smCompare},
      {"flow writes", rtfFlowWrites, 0, 0, false, 0, smDetectChanges | smOutputAlways | smCompare},
  };
  // Without a data flow the output always happens. With one, the source decides: a write without
  // an instrument outputs only changes unless `kDataFlowSource8Always` is set, and a write by an
  // instrument outputs only changes unless its `kOptionWriteSource2` is set. A source forced by
  // the element wins over the instrument: `rtfSource2` outputs always although the option is off,
  // `rtfSource4` only changes although it is on.
  for (const WriteCase& k : writes) {
    auto* e = c.Element(s, k.name, qk_def::vtLongReal);
    e->RTFlags = k.rt;
    // Added to the kind the factory gave the element, not assigned, so its other bits stay.
    e->Kind |= k.kind;
    // The panel and the compiler are shared by all rows, so both option words are set on every
    // pass, also when a row needs them to be zero.
    panel.InstrumentOptions = k.options;
    c.DataFlowOptions = k.flowOptions;
    ASSERT_TRUE(e->SetValueIndex(Real(2), kWholeElement, 0, k.viaInstrument ? &panel : nullptr));
    ASSERT_EQ(e->Calls.size(), 1u) << k.name;
    EXPECT_EQ(e->Calls[0].Slot, 51);
    EXPECT_EQ(e->Calls[0].Mode & noSource, k.write) << k.name;
  }
  c.DataFlowOptions = 0;
  // A caller that chose the output rule keeps it.
  auto* chosen = c.Element(s, "chosen", qk_def::vtLongReal);
  chosen->Kind |= dkDataFlow;
  // With the data flow on, an instrument write would be reduced to changes, as in the table.
  // `smOutputChosen` suppresses that decision. Neither this bit nor the source reaches the slot,
  // hence the comparison without a mask.
  chosen->SetValueErrorStringInternal(255, msg, Real(3), 0, smOutputChosen | smOutputAlways | wsInstrument, false);
  EXPECT_EQ(chosen->Calls[0].Mode, smOutputAlways | smAssign);
}

// A missing dead band and one of zero differ: without one, storing 5 over 5 is no change, but with
// a band of 0 it is. With a band of 2, a move from 5 to 5.9 is ignored while 6.5 counts, so the
// threshold is less than the full width of the band.
TEST_F(AccessTest, DeadBandDecidesWhatIsAChange) {
  auto* e = c.Element(s, "t", qk_def::vtLongReal);
  e->RTFlags |= qk_expr::rtfChangeProcs;  // stores detect changes
  const struct {
    const char* deadBand;  // null: none
    double first, second;
    bool changed;
  } cases[] = {
      {nullptr, 5, 5, false}, {nullptr, 5, 5.5, true}, {"0", 5, 5, true}, {"2", 5, 5.9, false}, {"2", 5, 6.5, true},
  };
  for (const auto& k : cases) {
    utilkit::DStrAssign(e->Comment, nullptr);
    // An existing band is changed in place; the attribute write on the next line is needed only to
    // create the first one.
    if (e->DeadBand) qk_def::SetValueLongReal(e->DeadBand, std::stod(k.deadBand ? k.deadBand : "0"));
    if (k.deadBand && !e->DeadBand) e->SetAttributeErrorString(255, nullptr, Real(std::stod(k.deadBand)), 0, 37);
    // A null pointer is what means "no dead band", so a row without one must release the value's
    // content, then its storage, and then clear the pointer. Leaving the pointer set would make
    // the element use freed memory.
    if (!k.deadBand && e->DeadBand) {
      qk_def::DoneValue(e->DeadBand);
      void* p = e->DeadBand;
      rtbase::StorageFree(p);
      e->DeadBand = nullptr;
    }
    char msg[256] = "";
    bool changed = false;
    e->StoreValueErrorStringInternal(255, msg, Real(k.first), 0, &changed, false, false, true);
    // The first store brings the shared element to the starting value of the row; only the flag
    // left by this second store is judged.
    e->StoreValueErrorStringInternal(255, msg, Real(k.second), 0, &changed, false, false, true);
    EXPECT_EQ(changed, k.changed) << (k.deadBand ? k.deadBand : "none") << " " << k.second;
  }
}

// The answer says whether the value had to be moved, and `out` counts only then; the zeros in rows
// without adjustment are fillers. Without modulo the value goes to the nearer limit. With modulo
// the range 1 to 12 is a cycle of 12 values: 13 and 25 give 1, 0 gives 12, and -11 gives 1. The
// limits themselves, 1 and 12, stay as they are.
TEST_F(AccessTest, AdjustValueToLimits) {
  auto* e = c.Element(s, "v", qk_def::vtInt16);
  const struct {
    const char *lo, *hi;
    bool modulo;
    double in;
    bool adjusted;
    double out;
  } cases[] = {
      {"0", "100", false, 150, true, 100}, {"0", "100", false, -3, true, 0},  {"0", "100", false, 50, false, 0},
      {nullptr, "100", false, -3, false, 0}, {"10", nullptr, false, 3, true, 10},
      {"1", "12", true, 13, true, 1},      {"1", "12", true, 25, true, 1},   {"1", "12", true, 0, true, 12},
      {"1", "12", true, -11, true, 1},     {"1", "12", true, 12, false, 0},  {"1", "12", true, 1, false, 0},
  };
  for (const auto& k : cases) {
    // The element is reused, so limits of the previous row are released first. A row with a null
    // limit tests a range open on that side: -3 passes when only the upper limit 100 exists.
    for (auto* holder : {&e->LoRange, &e->HiRange}) {
      if (*holder) {
        qk_def::DoneValue(*holder);
        void* p = *holder;
        rtbase::StorageFree(p);
        *holder = nullptr;
      }
    }
    // Attributes 43 and 44 are the lower and the upper limit. Writing them creates the holders in
    // the element's own type.
    if (k.lo) e->SetAttributeErrorString(255, nullptr, Real(std::stod(k.lo)), 0, 43);
    if (k.hi) e->SetAttributeErrorString(255, nullptr, Real(std::stod(k.hi)), 0, 44);
    if (k.modulo)
      e->RTFlags |= qk_expr::rtfModulo;
    else
      e->RTFlags &= ~qk_expr::rtfModulo;
    TValue in{};
    qk_def::SetValueInt16(&in, std::int16_t(k.in));
    TValue out{};
    EXPECT_EQ(e->AdjustValueToLimits(in, in, out), k.adjusted) << k.in << (k.modulo ? " modulo" : "");
    if (k.adjusted) {
      // The adjusted value has the type of the element, also when it was taken from a limit.
      EXPECT_EQ(out.Type, qk_def::vtInt16);
      EXPECT_EQ(qk_expr::ValueToLongReal(out), k.out) << k.in << (k.modulo ? " modulo" : "");
    }
  }
}

TEST_F(AccessTest, BaseAttributeReads) {
  auto* e = c.Element(s, "teplota", qk_def::vtLongReal);
  e->Values[0] = Real(255.9);
  s->Scope |= qk_expr::scExported;
  s->ConnectedClients = 3;
  // The count is again the highest position, so 5 keeps six characters and attribute 28 reads
  // `koment`.
  utilkit::DStrAssignArray(e->Comment, 5, "komentar");
  // Reads one attribute into a fresh value and returns it as text. The value may own a string, so
  // it is released after the text was copied.
  auto read = [&](DWORD attribute, DWORD expected = 1) {
    TValue v{};
    char msg[256] = "";
    EXPECT_EQ(e->GetAttributeErrorString(255, msg, v, kWholeElement, attribute), expected) << attribute;
    std::string text = Text(v);
    qk_def::DoneValue(&v);
    return text;
  };
  EXPECT_EQ(read(2), "data");
  EXPECT_EQ(read(4), "1");
  EXPECT_EQ(read(6), "true");
  EXPECT_EQ(read(5), "false");
  EXPECT_EQ(read(20), "3");
  EXPECT_EQ(read(23), "teplota");
  EXPECT_EQ(read(25), "10");
  EXPECT_EQ(read(28), "koment");
  EXPECT_EQ(read(32), "255.9");
  EXPECT_EQ(read(33), "true");
  // Attribute 145 gives the value in hexadecimal after dropping the fraction: 255.9 becomes 255,
  // which is FF.
  EXPECT_EQ(read(145), "FF");
  EXPECT_EQ(read(41), "0");
  // With no colour set, this state flag decides between 0 and -1. A colour other than zero takes
  // precedence over the flag, as the next check shows.
  e->StateFlags |= qk_expr::sfColorMinusOne;
  EXPECT_EQ(read(41), "-1");
  e->Color = 0x00FF00;
  EXPECT_EQ(read(41), std::to_string(0x00FF00));
  EXPECT_EQ(read(37), "0");  // no dead band: zero of the element's type
  EXPECT_EQ(read(19), "starting");
  EXPECT_EQ(read(18), "");
  EXPECT_EQ(read(16), "");  // data flow off
  // Every number of the table answers 1, every other one 2.
  for (DWORD a = 0; a <= 150; ++a) {
    // The gaps are as important as the ranges: 0, 1, 9, 12, 13, 38, 39 and 47 to 139, for example,
    // are not served here and must answer 2. An attribute added to the base table has to be added
    // to this condition too.
    const bool base = (a >= 2 && a <= 8) || (a >= 10 && a <= 11) || (a >= 14 && a <= 37) || (a >= 40 && a <= 46) ||
                      a == 140 || a == 141 || a == 145;
    TValue v{};
    char msg[256] = "";
    EXPECT_EQ(e->GetAttributeErrorString(255, msg, v, kWholeElement, a), base ? 1u : 2u) << a;
    qk_def::DoneValue(&v);
  }
}

TEST_F(AccessTest, CurrentServerIsReadWithoutItsLogin) {
  auto* e = c.Element(s, "r", qk_def::vtLongReal);
  CTestRemoteSection remote;
  vdstr::TDStringA *address = nullptr, *path = nullptr, *name = nullptr, *login = nullptr, *password = nullptr;
  utilkit::DStrAssignArray(address, 8, "10.0.0.5");
  utilkit::DStrAssignArray(path, 6, "server");
  utilkit::DStrAssignArray(name, 4, "data");
  utilkit::DStrAssignArray(login, 4, "oper");
  utilkit::DStrAssignArray(password, 6, "tajne1");
  // The record only borrows the five strings; the test releases them itself at the end.
  remote.Server = {qk_expr::kServerPrimary, address, path, name, login, password, true};
  s->PRemoteSection = &remote;
  // Attribute 16 is empty while the data flow is off, so the flag is needed before the server can
  // be read at all.
  e->StateFlags |= qk_expr::sfDataFlowOn;
  TValue v{};
  char msg[256] = "";
  ASSERT_EQ(e->GetAttributeErrorString(255, msg, v, 0, 16), 1u);
  EXPECT_EQ(Text(v), "primary, '10.0.0.5', 'server', 'data'");
  EXPECT_EQ(Text(v).find("tajne1"), std::string::npos);
  EXPECT_EQ(Text(v).find("oper"), std::string::npos);
  qk_def::DoneValue(&v);
  // connected needs a server list.
  ASSERT_EQ(e->GetAttributeErrorString(255, msg, v, 0, 14), 1u);
  // The record of a current server is not enough: without a list the answer stays false, and the
  // read itself still succeeds with 1.
  EXPECT_EQ(Text(v), "false");
  for (auto* str : {address, path, name, login, password}) utilkit::DStrAssign(str, nullptr);
  // `remote` is a local object, while the section belongs to the fixture and outlives it, so the
  // pointer must not remain.
  s->PRemoteSection = nullptr;
}

TEST_F(AccessTest, BaseAttributeWrites) {
  auto* e = c.Element(s, "w", qk_def::vtInt16);
  auto* text = c.Element(s, "t", qk_def::vtString);
  char msg[256] = "";
  // Declaration attributes only for an imported, not exported element.
  for (DWORD a : {22u, 27u, 28u, 29u, 42u}) EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(1), 0, a), 2u) << a;
  // From here on the declaration attributes are accepted: 22 sets `rtfPassive` and 29 sets
  // `rtfBackupedAtRun`, where the loop above got 2 for the same numbers.
  e->StateFlags |= qk_expr::sfImportedOnly;
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(1), 0, 22), 1u);
  EXPECT_TRUE(e->RTFlags & qk_expr::rtfPassive);
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(1), 0, 29), 1u);
  EXPECT_TRUE(e->RTFlags & qk_expr::rtfBackupedAtRun);
  // The value attribute converts and writes with bit 18 alone.
  TValue str{};
  // A text of two characters is written to a 16-bit element. The conversion happens before the
  // slot is called, so the stored value is the number 42 in the element's own type.
  qk_def::SetValueString(&str, 2, "42");
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, str, kWholeElement, qk_attr::atValue), 1u);
  qk_def::DoneValue(&str);
  ASSERT_EQ(e->Calls.size(), 1u);
  EXPECT_EQ(e->Calls[0].Mode, qk_expr::smAssign);
  EXPECT_EQ(e->Values[0].Type, qk_def::vtInt16);
  EXPECT_EQ(qk_expr::ValueToLongReal(e->Values[0]), 42);
  // Ranges only for numbers; a text element ignores them but answers 1.
  EXPECT_EQ(text->SetAttributeErrorString(255, msg, Real(1), 0, 43), 1u);
  EXPECT_EQ(text->LoRange, nullptr);
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(7.8), 0, 44), 1u);
  ASSERT_NE(e->HiRange, nullptr);
  // The limit was given as the real number 7.8 but is kept in the type of the element, so it can
  // be compared with its values directly.
  EXPECT_EQ(e->HiRange->Type, qk_def::vtInt16);
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(12), 0, 41), 1u);
  EXPECT_EQ(e->Color, 12);
  // Attribute 17 is addressed through an element but changes the scope of its section, so it holds
  // for the section's other elements too.
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(1), 0, 17), 1u);
  EXPECT_TRUE(s->Scope & qk_expr::scSelectServerAutomatically);
  // Attribute 47 is outside the base table, so writing it is refused with 2 even for an imported
  // element.
  EXPECT_EQ(e->SetAttributeErrorString(255, msg, Real(1), 0, 47), 2u);
}

TEST_F(AccessTest, FontAttributeRoundTrip) {
  ASSERT_TRUE(view::Init_());  // fonts need the framework
  auto* e = c.Element(s, "f", qk_def::vtInt16);
  // The font is one of the declaration attributes, which are refused without this flag.
  e->StateFlags |= qk_expr::sfImportedOnly;
  TValue text{};
  const char* description = "'Arial (EASTEUROPE)', 12, bold";
  qk_def::SetValueString(&text, DWORD(std::strlen(description)), description);
  char msg[256] = "";
  ASSERT_EQ(e->SetAttributeErrorString(255, msg, text, 0, 42), 1u);
  qk_def::DoneValue(&text);
  ASSERT_NE(e->Font, nullptr);
  // Kept because the invalid description below replaces the pointer in the element, after which
  // this font could no longer be reached for its release.
  void* font = e->Font;  // the element does not release its font
  TValue back{};
  ASSERT_EQ(e->GetAttributeErrorString(255, msg, back, 0, 42), 1u);
  EXPECT_EQ(Text(back), description);
  qk_def::DoneValue(&back);
  // A text that is no font description is not refused; the element falls back to the default font.
  qk_def::SetValueString(&text, 9, "font_text");
  e->SetAttributeErrorString(255, msg, text, 0, 42);
  qk_def::DoneValue(&text);
  EXPECT_EQ(e->Font, vgr::DefaultFont());
  vgr::ReleaseFont(static_cast<vgr::HFONT>(font));
}

TEST_F(AccessTest, IndexExpressionsAndFailures) {
  auto* scalar = c.Element(s, "x", qk_def::vtLongReal);
  auto* a = c.Element(s, "pole", qk_def::vtLongReal, true, 0, 9);
  scalar->Values[0] = Real(1.5);
  a->Values[4] = Real(8);
  // Three kinds of index result: a real number that is truncated (4.9 selects item 4), an unknown
  // value that stands for an evaluation that already failed, and a text that cannot be an index.
  int realTag = 0, unknownTag = 0, textTag = 0;
  c.ExpressionValues[Tree(realTag)] = Real(4.9);
  c.ExpressionValues[Tree(unknownTag)] = TValue{qk_def::vtUnknown, {}, {}};
  qk_def::SetValueString(&c.ExpressionValues[Tree(textTag)], 1, "a");

  TValue v{};
  // A scalar ignores its index expression (even one that fails).
  EXPECT_TRUE(scalar->GetValueIExpr(v, Tree(unknownTag), 0, nullptr, nullptr));
  EXPECT_EQ(Text(v), "1.5");
  EXPECT_TRUE(a->GetValueIExpr(v, Tree(realTag), 0, nullptr, nullptr));
  EXPECT_EQ(Text(v), "8");
  EXPECT_TRUE(a->SetValueIExpr(Real(3), Tree(realTag), 0, nullptr, nullptr));
  // The write truncates the index in the same way as the read, so both reach item 4.
  EXPECT_EQ(a->Calls.back().Index, 4);
  // An index that already failed ends silently.
  EXPECT_FALSE(a->GetValueIExpr(v, Tree(unknownTag), 0, nullptr, nullptr));
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());
  // Without rtfRun a failure only builds its text; with it the application
  // gets a run-time error with the prefix.
  EXPECT_FALSE(a->GetValueIndex(v, 12, 0, nullptr));
  EXPECT_EQ(qk_main::TakeStopRequests(), 0u);
  // Removes what the refused index 12 has logged, so that the entries checked next come from the
  // run-time error.
  qk_main::TakeLogEntries();
  a->RTFlags |= qk_expr::rtfRun;
  // The index has no usable number, so the message names the item as `pole[*]`. The caller appears
  // twice: as the prefix of the run-time error and in brackets behind the index text.
  EXPECT_FALSE(a->GetValueIExpr(v, Tree(textTag), 0, &panel, nullptr));
  auto entries = qk_main::TakeLogEntries();
  ASSERT_FALSE(entries.empty());
  // The run-time error names the caller instrument.
  EXPECT_EQ(entries.back().Text,
            "panel, Nelze přečíst element, Index do pole mimo definovamý rozsah: pole[*](panel)"_cz);
  EXPECT_EQ(qk_main::TakeStopRequests(), 1u);
  // Makes the element's own read fail. The index 2 is valid, so this reaches the slot and the
  // message carries its text and the item. Without an instrument the prefix is empty and the text
  // begins with the comma.
  a->ReadFailure = "chyba";
  EXPECT_FALSE(a->GetValueIndex(v, 2, 0, nullptr));
  entries = qk_main::TakeLogEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().Text, ", Nelze přečíst element, chyba (pole[2])"_cz);
  // The index is valid but attribute 47 is not defined for the element. The message still shows
  // the attribute's name, as names are known independently of whether an element supports them.
  EXPECT_FALSE(a->SetValueIndex(v, 2, 47, nullptr));
  entries = qk_main::TakeLogEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().Text,
            ", Nelze zapsat element, atribut není pro specifikovaný datový element definován: (pole[2]:driver_index)"_cz);
  qk_main::TakeStopRequests();
  qk_def::DoneValue(&v);
  qk_def::DoneValue(&c.ExpressionValues[Tree(textTag)]);
}

// The typed readers return a plain number or boolean and so have no way to report a failure. Which
// way they take depends on `PEvaluateException`: null means log and return zero or false, anything
// else means throw.
TEST_F(AccessTest, TypedReadersLeaveAnEvaluationOrLog) {
  auto* e = c.Element(s, "x", qk_def::vtString);
  auto* a = c.Element(s, "pole", qk_def::vtLongReal, true, 0, 3);
  a->Values[2] = Real(6);
  // Outside an evaluation: logged, 0.
  EXPECT_EQ(e->GetAttributeReal(kWholeElement, qk_attr::atValue), 0.0);
  EXPECT_EQ(LastLog(), "Internal error: kolize typů, očekáván real"_cz);
  EXPECT_FALSE(e->GetAttributeBoolean(kWholeElement, 47));
  EXPECT_EQ(LastLog(), "Internal error: atribut není pro specifikovaný datový element definován:"_cz);
  // Inside one: the evaluation exception.
  int frame = 0;
  // Only the fact that the pointer is not null matters to these checks; the int is a placeholder
  // for the evaluation frame.
  c.PEvaluateException = &frame;
  try {
    e->GetAttributeReal(kWholeElement, qk_attr::atValue);
    ADD_FAILURE() << "no exception";
  } catch (const qk_expr::CEvaluateException& ex) {
    EXPECT_EQ(ex.Code, qk_expr::eeAttributeRead);
  }
  int index = 0, textIndex = 0;
  // 7 is a valid number but lies outside 0 to 3, so the exception carries the element and the
  // index. The text below fails earlier, at the conversion, and has a code of its own.
  c.ExpressionValues[Tree(index)] = Real(7);
  qk_def::SetValueString(&c.ExpressionValues[Tree(textIndex)], 1, "a");
  DWORD error = 0;
  try {
    a->GetArrayIExprReal(Tree(index), 0, error, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const qk_expr::CEvaluateException& ex) {
    EXPECT_EQ(ex.Code, qk_expr::eeIndexOutOfRange);
    EXPECT_EQ(ex.Element, a);
    EXPECT_EQ(ex.Index, 7);
  }
  try {
    a->GetArrayIExprReal(Tree(textIndex), 0, error, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const qk_expr::CEvaluateException& ex) {
    EXPECT_EQ(ex.Code, qk_expr::eeIndexType);
  }
  // 2.7 is truncated to 2, which selects the item holding 6. Attribute 0 and `atValueReal` give
  // the same value.
  c.ExpressionValues[Tree(index)] = Real(2.7);
  EXPECT_EQ(a->GetArrayIExprReal(Tree(index), 0, error, nullptr, nullptr), 6.0);
  EXPECT_EQ(a->GetArrayIExprReal(Tree(index), qk_attr::atValueReal, error, nullptr, nullptr), 6.0);
  // `frame` ends with this test, so the pointer is cleared before the fixture is torn down.
  c.PEvaluateException = nullptr;
  qk_def::DoneValue(&c.ExpressionValues[Tree(textIndex)]);
  qk_main::TakeLogEntries();
}

// Each increment advances one counter of the section and stamps the element or item with it; a
// check asks whether the stamp is greater than the number passed. The array's increment takes 1
// although it keeps nothing, the scalar then gets 2 and item 6 gets 3. The expected numbers
// therefore depend on the order of the calls.
TEST_F(AccessTest, SequenceNumbers) {
  auto* scalar = c.Element(s, "x", qk_def::vtLongReal);
  auto* a = c.Element(s, "pole", qk_def::vtLongReal, true, 5, 8);
  // Without run data an array keeps nothing.
  a->CreateRunData();
  EXPECT_EQ(a->VSequence, 0u);
  a->IncVSequenceNumber(6);
  // Without blocks there is nothing to compare, so the answer is false even with the first
  // argument true.
  EXPECT_FALSE(a->CheckUpdateV(true, 0, 0));
  // A scalar ignores the index everywhere.
  scalar->IncVSequenceNumber(3);
  EXPECT_EQ(scalar->VSequence, 2u);
  EXPECT_TRUE(scalar->CheckUpdateVIndex(false, 999, 1));
  // The comparison is strict: stamp 2 is news for someone who has seen 1, but not for someone who
  // has seen 2.
  EXPECT_FALSE(scalar->CheckUpdateVIndex(false, 999, 2));
  // An exported section keeps both blocks.
  s->Scope |= qk_expr::scExported;
  a->CreateRunData();
  // For an array these two fields are handles of blocks with one stamp per item, so zero means
  // that no block exists.
  ASSERT_NE(a->VSequence, 0u);
  ASSERT_NE(a->ASequence, 0u);
  a->IncVSequenceNumber(6);  // section counter 3
  EXPECT_TRUE(a->CheckUpdateVIndex(false, 6, 2));
  EXPECT_FALSE(a->CheckUpdateVIndex(false, 7, 2));
  // Item 7 was never stamped, yet the answer is true: the first argument overrides the comparison
  // for a valid index.
  EXPECT_TRUE(a->CheckUpdateVIndex(true, 7, 2));
  EXPECT_FALSE(a->CheckUpdateVIndex(false, 9, 0));  // refused index
  a->IncASequenceNumber(8);
  // The attribute stamp comes from the same section counter, now at 4, and is therefore greater
  // than 3. Item 5 has no stamp, and 0 is not greater than 0.
  EXPECT_TRUE(a->CheckUpdateAIndex(false, 8, 3));
  EXPECT_FALSE(a->CheckUpdateAIndex(false, 5, 0));
  a->DestroyRunData();
  EXPECT_EQ(a->VSequence, 0u);
  qk_main::TakeLogEntries();
}

// The columns list the bits that each scope must add. An exported import differs from a pure
// import by lacking `rtfRestricted` and `sfImportedOnly`; both have the data flow on.
TEST_F(AccessTest, InitElementAndDataFlowBySectionScope) {
  using namespace qk_expr;
  const struct {
    const char* name;
    DWORD scope;
    DWORD kindOn, rtOn, stateOn;
  } cases[] = {
      {"private", 0, 0, 0, 0},
      {"imported", scImported, dkInput | dkOutput | dkRemote | dkDataFlow | dkReadableOnDemand | dkDataFlowArray,
       rtfCommunicated | rtfRestricted | rtfFlowWrites | rtfTrackAttributes, sfImported | sfImportedOnly | sfDataFlowOn},
      {"synchronised", scImported | scExported,
       dkInput | dkOutput | dkRemote | dkDataFlow | dkReadableOnDemand | dkDataFlowArray,
       rtfCommunicated | rtfFlowWrites | rtfTrackAttributes, sfImported | sfDataFlowOn},
  };
  for (const auto& k : cases) {
    CDataElementSection* section = c.Section(k.name);
    ASSERT_NE(section, nullptr) << k.name;
    section->Scope = k.scope;
    // The element inherits only the first two flags from its section. Bit 8 is set to show that
    // other flags of the section are not copied.
    section->RTFlags = rtfChangeProcs | rtfRun | (1u << 8);
    auto* e = c.Element(section, "a", qk_def::vtInt16, true, 0, 1);
    e->Kind |= dkDataFlow;  // switched off for a private section
    e->InitElement(section);
    EXPECT_EQ(e->Kind, dkArray | k.kindOn) << k.name;
    EXPECT_EQ(e->RTFlags, rtfChangeProcs | rtfRun | k.rtOn) << k.name;
    EXPECT_EQ(e->StateFlags, k.stateOn) << k.name;
  }
  // Data flow off with keep marks the flow active.
  CDataElementSection* kept = c.Section("kept");
  auto* e = c.Element(kept, "x", qk_def::vtInt16);
  // The third argument marks the flow passive. Switching it off with keep then clears that mark
  // together with `sfDataFlowOn` and leaves only `sfFlowActive`.
  e->SwitchDataFlow(true, false, true);
  EXPECT_EQ(e->StateFlags, sfFlowPassive | sfDataFlowOn);
  e->SwitchDataFlow(false, true, false);
  EXPECT_EQ(e->StateFlags, sfFlowActive);
  // A constant keeps its kind when the flow is switched on.
  e->Kind = dkConst;
  e->SwitchDataFlow(true, false, false);
  EXPECT_EQ(e->Kind, dkConst);
}

TEST_F(AccessTest, InitElementTakesTheContainersDefaults) {
  CDataElementSection* section = c.Section("d");
  CTestValueElement* container = c.Element(section, "container", qk_def::vtCard16);
  container->SetAttributeErrorString(255, nullptr, Real(5), 0, 43);
  utilkit::DStrAssignArray(container->Mask, 3, "#.##");
  container->RTFlags |= qk_expr::rtfModulo;
  section->CommonContainer = container;
  // Type 0 means that the declaration gave none, so `InitElement` has to take it from the
  // container.
  auto* e = c.Element(section, "x", 0);
  e->InitElement(section);
  EXPECT_EQ(e->Type, qk_def::vtCard16);
  ASSERT_NE(e->LoRange, nullptr);
  // The limit must be a copy. With a shared pointer, releasing or changing the limit of one
  // element would affect the other.
  EXPECT_NE(e->LoRange, container->LoRange);
  EXPECT_EQ(qk_expr::ValueToLongReal(*e->LoRange), 5);
  EXPECT_TRUE(e->RTFlags & qk_expr::rtfModulo);
  char mask[8] = "";
  utilkit::DStrToArray(7, mask, e->Mask);
  EXPECT_STREQ(mask, "#.##");
  // The time-outs come from the container, which takes the engine's.
  c.DefaultInputTimeout = 1500;
  EXPECT_EQ(e->GetInputTimeout(nullptr), 1500u);
  EXPECT_EQ(container->GetInputTimeout(nullptr), 1500u);
  section->CommonContainer = nullptr;
}

TEST_F(AccessTest, HistoricalReads) {
  auto* e = c.Element(s, "x", qk_def::vtLongReal);
  auto* a = c.Element(s, "pole", qk_def::vtLongReal, true, 0, 3);
  TValue v{};
  DWORD count = 0;
  qk_expr::CHistoricalValueInfo info;
  // An element that is not archived can answer only for the current step; a day later there is no
  // value and the result is `hrNoValue`.
  EXPECT_EQ(e->GetHistoricalValueIndexTime(v, 0, c.GetCurrentStepUTC(), count, info, nullptr), 0u);
  EXPECT_TRUE(info.UTC.Equal(c.GetCurrentStepUTC()));
  qk_def::CUTC other = c.GetCurrentStepUTC();
  other.JulianDate += 1;
  EXPECT_EQ(e->GetHistoricalValueIndexTime(v, 0, other, count, info, nullptr), qk_expr::hrNoValue);
  int unknownTag = 0, textTag = 0;
  // As with ordinary reads, an unknown index fails without a log entry, while the text index is
  // reported once the element has `rtfRun`. The two calls return different codes for the same bad
  // index.
  c.ExpressionValues[Tree(unknownTag)] = TValue{qk_def::vtUnknown, {}, {}};
  qk_def::SetValueString(&c.ExpressionValues[Tree(textTag)], 1, "a");
  EXPECT_EQ(a->GetRangeOfHistoricalValuesIExpr(Tree(unknownTag), count, info, nullptr, nullptr),
            qk_err::ecBadElementIndex);
  EXPECT_EQ(a->GetPrevHistoricalValueIExpr(v, Tree(unknownTag), info.SequentialState, count, info, nullptr, nullptr),
            qk_err::ecBadValueIndex);
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());
  a->RTFlags |= qk_expr::rtfRun;
  EXPECT_EQ(a->GetRangeOfHistoricalValuesIExpr(Tree(textTag), count, info, nullptr, nullptr),
            qk_err::ecBadElementIndex);
  EXPECT_EQ(qk_main::TakeStopRequests(), 1u);
  // An archived element of a section that is not remote: its own history
  // between the measurements.
  a->Kind |= qk_expr::dkArchived;
  // Cleared so that the following reads do not stop the application when they fail.
  a->RTFlags &= ~qk_expr::rtfRun;
  EXPECT_EQ(a->GetHistoricalValueIndexTime(v, 1, c.GetCurrentStepUTC(), count, info, nullptr), 0u);
  // The read is bracketed by measurement 9, and the stop records whether it succeeded.
  EXPECT_EQ(c.ProjectManager.Measuring, (std::vector<std::string>{"start 9", "stop 9 ok"}));
  // With the data flow on, a section that is not remote cannot serve it.
  a->StateFlags |= qk_expr::sfDataFlowOn;
  EXPECT_EQ(a->GetHistoricalValueIndexTime(v, 1, c.GetCurrentStepUTC(), count, info, nullptr),
            qk_expr::hrRemoteNoHistory);
  // The step variant: steps of the first period back from the step's day
  // number, a stamp without sequence.
  a->StateFlags &= ~qk_expr::sfDataFlowOn;
  // The period is in milliseconds: two steps of 60000 are two minutes, which is 120000 / 86400000
  // of a day, subtracted from the day number of the step.
  a->Period = 60000;
  EXPECT_EQ(a->GetHistoricalValueIndexStep(v, 1, 2, count, info, nullptr), 0u);
  EXPECT_DOUBLE_EQ(a->HistoryTime.JulianDate, c.StepJD - 2 * 60000 / 86400000.0);
  EXPECT_EQ(a->HistoryTime.Sequence, qk_def::kNoSequence);
  // A pending answer starts the round-trip count; another failure is
  // reported and returned.
  c.ProjectManager.Measuring.clear();
  a->HistoryResult = qk_expr::hrPending;
  EXPECT_EQ(a->GetHistoricalValueIndexTime(v, 1, c.GetCurrentStepUTC(), count, info, nullptr), qk_expr::hrPending);
  // Measurement 11 is started but not stopped, because the round trip ends only with a later
  // answer. `rtfHistoryPending` remembers that it is open.
  EXPECT_EQ(c.ProjectManager.Measuring, (std::vector<std::string>{"start 9", "stop 9 failed", "start 11"}));
  EXPECT_TRUE(a->RTFlags & qk_expr::rtfHistoryPending);
  a->HistoryResult = qk_err::ecGenericCompileError;
  a->RTFlags |= qk_expr::rtfRun;
  EXPECT_EQ(a->GetHistoricalValueIndexTime(v, 1, c.GetCurrentStepUTC(), count, info, nullptr),
            qk_err::ecGenericCompileError);
  EXPECT_EQ(qk_main::TakeStopRequests(), 1u);
  // A refused index answers the last result.
  EXPECT_EQ(a->GetHistoricalValueIndexTime(v, 9, c.GetCurrentStepUTC(), count, info, nullptr),
            qk_err::ecGenericCompileError);
  qk_main::TakeStopRequests();
  qk_main::TakeLogEntries();
  qk_def::DoneValue(&c.ExpressionValues[Tree(textTag)]);
}

// A by-reference value holds no data of its own: it points to a `TParameter` that names the
// element, and the `Ex` functions read and write that element. The parameter must outlive the
// value.
TEST_F(AccessTest, ReadAndWriteThroughByReference) {
  auto* x = c.Element(s, "x", qk_def::vtInt32);
  auto* a = c.Element(s, "pole", qk_def::vtInt16, true, 0, 9);
  x->Values[0] = Real(0);
  qk_def::SetValueInt32(&x->Values[0], 17);
  qk_expr::TParameter p;
  TValue ref{};
  qk_expr::SetValueVarDataElement(&ref, x, p);
  ASSERT_EQ(ref.Type, 0x10008u);
  // The write goes to `x`, converted to its type, while the reference keeps its type and its
  // pointer.
  qk_expr::AssignValueCard32Ex(&ref, 1000, &panel);
  EXPECT_EQ(ref.Type, 0x10008u);
  EXPECT_EQ(ref.BufBlock, &p);  // the value's own data is left alone
  EXPECT_EQ(qk_expr::ValueToLongReal(x->Values[0]), 1000);
  EXPECT_EQ(qk_expr::ValueToInt32Ex(ref, nullptr), 1000);

  // An array item by its index expression.
  int tag = 0;
  // The index is taken from the expression when the value is accessed, so its result must be in
  // place before the first read or write; it selects item 3.
  c.ExpressionValues[Tree(tag)] = Real(3);
  a->Values[3] = Real(0);
  qk_expr::TParameter item;
  item.Flag = qk_expr::pfArray;
  item.DataElement = a;
  item.IndexExpression = Tree(tag);
  TValue arr{};
  qk_expr::SetValueArray(&arr, &item);
  qk_expr::AssignValueLongRealEx(&arr, 12.0, nullptr);
  EXPECT_EQ(qk_expr::ValueToLongReal(a->Values[3]), 12);
  EXPECT_EQ(qk_expr::ValueToCard8Ex(arr, nullptr), 12);
  char text[32] = "";
  qk_expr::ValueToStringEx(arr, 31, text, nullptr);
  EXPECT_STREQ(text, "12");

  // A plain value converts in place, saturating.
  TValue plain{};
  qk_def::SetValueCard8(&plain, 1);
  // 1000 does not fit the 8-bit type, so the value becomes 255 and keeps its type instead of
  // wrapping round to 232.
  qk_expr::AssignValueCard32Ex(&plain, 1000, nullptr);
  EXPECT_EQ(plain.Type, qk_def::vtCard8);
  EXPECT_EQ(qk_expr::ValueToCard32Ex(plain, nullptr), 255u);
}

}  // namespace
