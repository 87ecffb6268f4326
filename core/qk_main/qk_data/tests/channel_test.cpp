// Channels and driver entries: declarations read against a driver's channel
// map, identifiers under the driver, placeholders, run-time records,
// buffers, data-mode periods, and the driver entry's own operations.
#include <gtest/gtest.h>

#include <string>

#include "data_fixture.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"

namespace qk_test {
namespace {

using namespace qk_data;

// A compiler with a driver "drv" whose map offers channels 5 and 6 (real
// input), 7 (real, either direction) and 8 (boolean output), and a
// channel section.
struct ChannelFixture {
  CDataCompiler c;
  CDriversTreeElem* drv;
  qk_expr::CDataElementSection* s;

  // The four channels go into the driver's map before any declaration is read, because a
  // declaration such as "5, drv, input" is checked against that map.
  explicit ChannelFixture(std::string_view source = {}) : c(source) {
    drv = c.Driver("drv");
    drv->PReadData->Map->Add(5, qk_def::vtLongReal, qk_drv::cdInput);
    drv->PReadData->Map->Add(6, qk_def::vtLongReal, qk_drv::cdInput);
    drv->PReadData->Map->Add(7, qk_def::vtLongReal, qk_drv::cdEither);
    drv->PReadData->Map->Add(8, qk_def::vtBoolean, qk_drv::cdOutput);
    s = c.Section("io");
  }
  // Takes a channel through the reading steps in order: source text, element, edit data,
  // InitElement, then the positional attributes. It stops short of ReadFinished, whose result the
  // tests check themselves. A failed reading is only an EXPECT, so the channel is returned even
  // then and the test goes on.
  template <class T = CChannel>
  T* Declare(const char* name, DWORD type, const char* text) {
    c.SetSource(text);
    T* ch = c.Element<T>(s, name, type);
    ch->RTFlags |= qk_expr::rtfEdit;
    ch->CreateEditData();
    ch->InitElement(s);
    char msg[kMsgHigh + 1] = "";
    EXPECT_TRUE(ch->ReadSelfPositional(kMsgHigh, msg)) << text << ": " << msg;
    return ch;
  }
  // Turns a failed search into null, so a test can compare the result directly with the element it
  // expects.
  qk_expr::CIdTreeElem* Under(qk_expr::CIdSection* section, const char* name) {
    qk_expr::CIdTreeElem* e = nullptr;
    return c.GlobalTree.SearchIdSection(DWORD(std::strlen(name)), name, section, e) ? e : nullptr;
  }
};

TEST(Channel, DeclaredChannelIsNamedByItsNumberUnderItsDriver) {
  ChannelFixture f;
  CChannel* ch = f.Declare("temp", qk_def::vtLongReal, "5, drv, input, 2.5, 'boiler'");
  ASSERT_NE(nullptr, ch->PAlias);
  // Until ReadFinished runs, the section knows the name "temp" through the alias. Afterwards the
  // channel itself is found under the driver as "5", and the alias points to it.
  EXPECT_EQ(ch->PAlias, f.Under(f.s, "temp")) << "the alias carries the name";
  EXPECT_EQ(0u, ch->ReadFinished(f.s, false));
  EXPECT_EQ(ch, f.Under(f.drv, "5"));
  EXPECT_EQ(ch, ch->PAlias->Target);
  EXPECT_EQ(5, ch->LowIndex);
  EXPECT_EQ(kInputChannelKind, ch->Kind & kInputChannelKind);
  EXPECT_TRUE(ch->Kind & dkSectionChild);
  // The declaration gives the timeout in seconds and the field holds milliseconds: 2.5 becomes
  // 2500.
  EXPECT_EQ(2500u, ch->Timeout);
  char comment[32] = "";
  ch->GetComment(31, comment);
  EXPECT_STREQ("boiler", comment);
  EXPECT_TRUE(f.c.Errors.empty());
  char msg[kMsgHigh + 1] = "";
  TValue v{};
  ASSERT_EQ(kAttrDone, ch->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaDriver));
  EXPECT_EQ("drv", AsText(v));
  qk_def::DoneValue(&v);
}

TEST(Channel, DeclarationMessages) {
  struct Case {
    const char* text;
    DWORD type;
    const char* message;     // the reading's message, or null
    const char* reported;    // an error reported on the element, or null
  } cases[] = {
      {"5, nodrv, input", qk_def::vtLongReal, "Neznámý ovladač"_cz, nullptr},
      {"5, drv, sideways", qk_def::vtLongReal, nullptr, "Nesprávný směr kanálu"_cz},
      {"'x', drv, input", qk_def::vtLongReal, qk_err_::_Expected_channel_number, nullptr},
  };
  // Each case gets its own fixture, so Errors[0] can only come from the declaration under test.
  for (const Case& k : cases) {
    ChannelFixture f;
    // The steps are written out here because Declare expects the reading to succeed. InitElement
    // also runs without edit data in these cases.
    f.c.SetSource(k.text);
    CChannel* ch = f.c.Element<CChannel>(f.s, "a", k.type);
    ch->InitElement(f.s);
    char msg[kMsgHigh + 1] = "";
    const bool ok = ch->ReadSelfPositional(kMsgHigh, msg);
    if (k.message) {
      EXPECT_FALSE(ok) << k.text;
      EXPECT_STREQ(k.message, msg) << k.text;
    }
    // A wrong direction is reported on the element, not through the message buffer, so this branch
    // looks at the compiler's error list and leaves the reading's result unchecked.
    if (k.reported) {
      ASSERT_FALSE(f.c.Errors.empty()) << k.text;
      EXPECT_EQ(k.reported, f.c.Errors[0].Text) << k.text;
    }
  }
  // A scalar without a number and a channel without a driver.
  ChannelFixture f;
  CChannel* ch = f.c.Element<CChannel>(f.s, "n", qk_def::vtLongReal);
  ch->RTFlags |= qk_expr::rtfEdit;
  ch->CreateEditData();
  ch->InitElement(f.s);
  // The driver is assigned directly and no text is read, so the channel reaches ReadFinished with
  // a driver but without a number.
  ch->PDriverElem = f.drv;
  ch->ReadFinished(f.s, false);
  ASSERT_FALSE(f.c.Errors.empty());
  EXPECT_EQ("Kanál nemá definováno číslo kanálu ovladače (atribut driver_index)"_cz, f.c.Errors.back().Text);
}

TEST(Channel, SameDriverNumberTwiceIsRefusedUnlessAPlaceholderHoldsIt) {
  ChannelFixture f;
  CChannel* first = f.Declare("a", qk_def::vtLongReal, "5, drv, input");
  EXPECT_EQ(0u, first->ReadFinished(f.s, false));
  CChannel* second = f.Declare("b", qk_def::vtLongReal, "5, drv, input");
  // Number 5 is already entered under the driver, so the second channel is refused and the search
  // below still finds the first one.
  EXPECT_EQ(qk_err::ecChannelWithSameDriverNumberAlreadyExists, second->ReadFinished(f.s, false));
  ASSERT_FALSE(f.c.Errors.empty());
  EXPECT_EQ("Kanál se shodným číslem kanálu ovladače je již definován"_cz, f.c.Errors.back().Text);
  EXPECT_EQ(first, f.Under(f.drv, "5"));

  // A placeholder of channel 6 takes the definition over and owns it.
  auto* holder = utilkit::StorageNew<CChannel>();
  // The placeholder must stand under the driver as "6" before the definition is finished.
  // ReadFinished then meets it there and fills it in, where an ordinary channel would give the
  // duplicate error seen above.
  holder->Kind |= dkPlaceholder;
  holder->SetId(1, "6");
  ASSERT_TRUE(f.c.GlobalTree.AddElementToSection(1, "6", f.drv, holder));
  CChannel* def = f.Declare("c", qk_def::vtLongReal, "6, drv, input, 'six'");
  // A value the text did not give makes the handover visible: 4000 must turn up in the holder,
  // while the definition falls back to kTimeUndefined.
  def->Timeout = 4000;
  // The pointer is saved now because the definition's PAlias is null after the handover.
  qk_expr::CIdAlias* alias = def->PAlias;
  // ecDiscard tells the caller to drop the definition. By then its type, timeout and alias have
  // passed to the holder, and its own alias and edit data pointers are cleared so that deleting it
  // cannot touch them.
  EXPECT_EQ(qk_err::ecDiscard, def->ReadFinished(f.s, false));
  EXPECT_FALSE(holder->Kind & dkPlaceholder);
  EXPECT_EQ(qk_def::vtLongReal, holder->Type);
  EXPECT_EQ(4000u, holder->Timeout);
  EXPECT_EQ(kTimeUndefined, def->Timeout);
  EXPECT_EQ(alias, holder->PAlias);
  EXPECT_EQ(holder, alias->Target);
  EXPECT_EQ(nullptr, def->PAlias);
  EXPECT_EQ(nullptr, def->PEditData);
  // The declaring section discards the element: it frees nothing it gave away.
  f.c.GlobalTree.DeleteElement(def);
}

TEST(Channel, NumberAssignedWhileReadingTakesTypeAndDirectionFromTheMap) {
  ChannelFixture f;
  // The section's container gives real and input; the map's channel 7 may
  // go either way, so the channel becomes bidirectional.
  auto* container = utilkit::StorageNew<CChannel>();
  container->RTFlags |= rtfCommonContainer | qk_expr::rtfEdit;
  container->CreateEditData();
  container->Type = qk_def::vtLongReal;
  container->Kind = kInputChannelKind;
  container->PDriverElem = f.drv;
  // GivenAttributes is a bit set in 32-bit words. Type falls in the first word and direction in
  // the second, hence the 32 taken off its bit number. The bits mark both attributes as given by
  // the section.
  container->EditData()->GivenAttributes[0] |= 1u << vaType;
  container->EditData()->GivenAttributes[1] |= 1u << (vaDirection - 32);
  f.s->CommonContainer = container;

  f.c.SetSource("7");
  // The channel starts as boolean so that the change to the real type of channel 7 can be seen.
  // The test assigns a driver only to the container.
  CChannel* ch = f.c.Element<CChannel>(f.s, "both", qk_def::vtBoolean);
  ch->RTFlags |= qk_expr::rtfEdit | qk_expr::rtfTextReader;
  ch->CreateEditData();
  ch->InitElement(f.s);
  char msg[kMsgHigh + 1] = "";
  ASSERT_EQ(kAttrDone, ch->ReadAttributeData(kMsgHigh, msg, vaDriverIndex, 0, false)) << msg;
  EXPECT_EQ(qk_def::vtLongReal, ch->Type);
  EXPECT_EQ(kBidirectionalChannelKind & dkDirectionMask, ch->Kind & dkDirectionMask);
  // The general form of the bit test: the attribute number divided by 32 picks the word, the
  // remainder picks the bit.
  const auto given = [&](DWORD a) { return (ch->EditData()->GivenAttributes[a / 32] >> (a % 32)) & 1u; };
  EXPECT_EQ(0u, given(vaType)) << "same type as the section: not written back";
  EXPECT_EQ(1u, given(vaDirection)) << "bidirectional differs from the section's input";

  // An unknown number keeps the map's message and marks the failure.
  f.c.SetSource("99");
  // The same channel is read again with a number the map does not offer.
  ASSERT_EQ(kAttrFailed, ch->ReadAttributeData(kMsgHigh, msg, vaDriverIndex, 0, false));
  EXPECT_STREQ("Nesprávné číslo kanálu"_cz, msg);
  EXPECT_TRUE(ch->RTFlags & rtfAssignFailed);
}

TEST(Channel, OutputOnlyChannelReadsBackItsLastWrittenValue) {
  ChannelFixture f;
  CRecordingCommunicator comm;
  CChannel* ch = f.Declare("out", qk_def::vtBoolean, "8, drv, output, true");
  ASSERT_EQ(0u, ch->ReadFinished(f.s, false));
  // The communicator has to be set before CreateRunData, which already sends the initial value
  // through it.
  ch->PCommunicator = &comm;
  ASSERT_EQ(0u, ch->CreateRunData());
  // With no input side, reading and writing share one area, which is why GetBoolean returns what
  // was last written.
  EXPECT_EQ(ch->RDataArea, ch->WDataArea);
  EXPECT_EQ(1u, comm.Outputs.size()) << "the initial value is sent";
  DWORD err = 0;
  EXPECT_TRUE(ch->GetBoolean(err));
  char msg[kMsgHigh + 1] = "";
  TValue f0{};
  // False differs from the initial true, so the read below cannot pass on the old value. The write
  // adds a second output to the one sent at start.
  qk_def::SetValueBoolean(&f0, 0);
  ASSERT_TRUE(ch->SetValueErrorString(kMsgHigh, msg, f0, 0, qk_expr::smAssign | qk_expr::smOutputAlways, nullptr));
  EXPECT_FALSE(ch->GetBoolean(err));
  EXPECT_EQ(2u, comm.Outputs.size());
  TValue v{};
  ASSERT_EQ(kAttrDone, ch->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaDirection));
  EXPECT_EQ("output", AsText(v));
  qk_def::DoneValue(&v);
  ch->DestroyRunData();
  EXPECT_EQ(qk_expr::kNoArea, ch->RDataArea);
  EXPECT_EQ(qk_expr::kNoArea, ch->WDataArea);
}

TEST(Channel, InputChannelStartsFromTheZeroOfItsType) {
  ChannelFixture f;
  CChannel* ch = f.Declare("in", qk_def::vtLongReal, "5, drv, input");
  EXPECT_EQ(qk_def::vtLongReal, ch->InitValue.Type);
  EXPECT_DOUBLE_EQ(0.0, ch->InitValue.LongReal);
  // A later initial value is read, but an input channel ignores it at start.
  f.c.SetSource("input");
  char msg[kMsgHigh + 1] = "";
  // A 3 is planted by hand. Reading the direction "input" must put the initial value back to 0.
  ch->InitValue.LongReal = 3;
  ASSERT_EQ(kAttrDone, ch->ReadAttributeData(kMsgHigh, msg, vaDirection, 0, false));
  EXPECT_DOUBLE_EQ(0.0, ch->InitValue.LongReal);
}

TEST(Channel, BufferRefusedByTheDriverStopsTheStart) {
  // The first round lets the driver accept the buffer, the second makes it refuse with an error
  // code.
  for (DWORD refuse : {DWORD(0), qk_err::ecGenericRuntimeError}) {
    ChannelFixture f;
    CChannel* ch = f.c.Element<CChannel>(f.s, "buf", qk_def::vtBuffer);
    ch->InitElement(f.s);
    // The old direction bits are cleared first; otherwise the input direction would be merged with
    // whatever was set before.
    ch->Kind = (ch->Kind & ~dkDirectionMask) | kInputChannelKind;
    ch->PDriverElem = f.drv;
    // The map has no channel 12. Setting the number directly bypasses the declaration checks, so
    // only the driver decides on the buffer.
    ch->LowIndex = 12;
    ch->InitValue.Type = qk_def::vtBuffer;
    ch->InitValue.BufInfo.ElemType = 3;
    ch->InitValue.BufInfo.Size = 1;
    // The cast is unchecked and relies on the test compiler giving its driver entries a
    // CScriptedDriver.
    auto* driver = static_cast<CScriptedDriver*>(f.drv->PDriver);
    driver->RefuseWith = refuse;
    const DWORD r = ch->CreateRunData();
    // The start does not pass on the driver's own code: ecGenericRuntimeError comes out as
    // ecDriverBufferAllocatedFailed. The driver is asked exactly once either way.
    EXPECT_EQ(refuse ? qk_err::ecDriverBufferAllocatedFailed : 0u, r);
    ASSERT_EQ(1u, driver->BufferChannels.size());
    EXPECT_EQ(12u, driver->BufferChannels[0]);
    ch->DestroyRunData();
  }
}

TEST(Channel, RemoteStubDriverNameIsReplacedWhenWrittenAgain) {
  ChannelFixture f;
  CChannel* ch = f.c.Element<CChannel>(f.s, "stub", qk_def::vtLongReal);
  ch->StateFlags |= qk_expr::sfImportedOnly;
  char msg[kMsgHigh + 1] = "";
  for (const char* name : {"first", "second"}) {
    TValue v = Str(name);
    ASSERT_EQ(kAttrDone, ch->SetAttributeErrorString(kMsgHigh, msg, v, 0, vaDriver));
    // Each value is released before the name is read back, so the result must not depend on it.
    qk_def::DoneValue(&v);
  }
  TValue out{};
  ASSERT_EQ(kAttrDone, ch->GetAttributeErrorString(kMsgHigh, msg, out, 0, vaDriver));
  EXPECT_EQ("second", AsText(out));
  qk_def::DoneValue(&out);
}

TEST(DataModeChannel, PeriodFollowsTheTimeoutAndTheActivationDelay) {
  ChannelFixture f;
  // Data mode and the delay of 150 ms are set before the channel is declared.
  f.c.Flags |= qk_expr::efDataMode;
  f.c.ActivationDelay = 150;
  auto* ch = f.Declare<CDataModeChannel>("dm", qk_def::vtLongReal, "5, drv, input, 2");
  ASSERT_EQ(0u, ch->ReadFinished(f.s, false));
  // The declared timeout of 2 s becomes the period of 2000 ms, and GetInputTimeout then reports 0.
  EXPECT_EQ(2000u, ch->Period);
  DWORD period = 0, offset = 0;
  ASSERT_TRUE(ch->GetPeriod1(period, offset));
  EXPECT_EQ(2000u, period);
  EXPECT_EQ(0u, ch->GetInputTimeout(nullptr));

  qk_expr::TTime64 nearest = ~0ull;
  EXPECT_FALSE(ch->IsNextTimeLE1(1000, 0, nearest)) << "never due before the first reading";
  // Counted from time 1000: 1000 + 2000 period + 150 delay = 3150. As nearest started at the
  // largest value, it takes this time over.
  ch->IncrementNextTime1(1000, 0, nearest, true);
  EXPECT_EQ(1000u + 2000 + 150, ch->NextTime);
  EXPECT_EQ(ch->NextTime, nearest);
  // The limit is inclusive: at 3149 the channel is not yet due, at 3150 it is.
  EXPECT_FALSE(ch->IsNextTimeLE1(3149, 0, nearest));
  EXPECT_TRUE(ch->IsNextTimeLE1(3150, 0, nearest));

  char msg[kMsgHigh + 1] = "";
  // The attribute is given in seconds, so 0.5 means 500 ms and the next time becomes 3150 + 500 +
  // 150 = 3800. The timer attribute reads back in seconds too.
  ASSERT_EQ(kAttrDone, ch->SetAttributeErrorString(kMsgHigh, msg, Num(0.5), 0, vaPeriod));
  ch->IncrementNextTime1(3150, 0, nearest, false);
  EXPECT_EQ(3150u + 500 + 150, ch->NextTime);
  TValue v{};
  ASSERT_EQ(kAttrDone, ch->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaTimer));
  EXPECT_EQ("0.5", AsText(v));
  qk_def::DoneValue(&v);

  // Without timer and timeout the period is 0; a shift never overflows.
  auto* plain = f.Declare<CDataModeChannel>("dm2", qk_def::vtLongReal, "6, drv, input");
  plain->ReadFinished(f.s, false);
  EXPECT_EQ(0u, plain->Period);
  // The time passed below is 14 past this one and one short of the largest signed 64-bit number,
  // so adding the shift of 100 to it would go over that limit. The channel must still answer that
  // it is not due.
  plain->NextTime = 0x7FFFFFFFFFFFFFF0ull;
  nearest = ~0ull;
  EXPECT_FALSE(plain->IsNextTimeLE1(0x7FFFFFFFFFFFFFFEull, 100, nearest));
}

TEST(DriverEntry, ToStringQuotesFileNamesAsLiterals) {
  ChannelFixture f;
  TDriverReadData& r = *f.drv->PReadData;
  std::strcpy(r.DriverFile, "/opt/drivers/modbus.so");
  // The apostrophe checks the quoting: inside the literal it is doubled, giving 'line''s.dmf'.
  std::strcpy(r.MapFile, "/opt/maps/line's.dmf");
  // Backslashes count as separators as well, so the short form keeps only modbus.par.
  std::strcpy(r.ParameterFile, "C:\\par\\modbus.par");
  r.Invisible = 1;
  char text[512] = "";
  ASSERT_EQ(0u, f.drv->ToString(511, text, 0));
  EXPECT_STREQ("drv : 'modbus.so', 'line''s.dmf', 'modbus.par', invisible", text);
  // With this flag the same record is written with full paths; the quoting stays the same.
  f.c.Flags |= efShowDriverPaths;
  ASSERT_EQ(0u, f.drv->ToString(511, text, 0));
  EXPECT_STREQ("drv : '/opt/drivers/modbus.so', '/opt/maps/line''s.dmf', 'C:\\par\\modbus.par', invisible", text);
  EXPECT_NE(0u, f.drv->ToString(511, text, kToStringRefused));
}

TEST(DriverEntry, MapIsReloadedOnlyWhenForcedOrRenamed) {
  // The map creator is a process-wide setting, so the previous one is kept and put back once the
  // loads are counted.
  TChannelMapCreator previous = SetChannelMapCreator([]() -> qk_drv::CChannelMap* { return new CTableMap(); });
  ChannelFixture f;
  std::strcpy(f.drv->PReadData->MapFile, "plant.dmf");
  // The counter is static and is cleared here so that the checks count only the LoadDMFFile calls
  // below.
  CTableMap::Loads = 0;
  char msg[kMsgHigh + 1] = "";
  // The name equals the record's MapFile and nothing is forced, so no load takes place. The next
  // call is forced and the one after names another file; each adds one load.
  EXPECT_TRUE(f.drv->LoadDMFFile(kMsgHigh, msg, 8, "plant.dmf", false));
  EXPECT_EQ(0, CTableMap::Loads);
  EXPECT_TRUE(f.drv->LoadDMFFile(kMsgHigh, msg, 8, "plant.dmf", true));
  EXPECT_EQ(1, CTableMap::Loads);
  EXPECT_TRUE(f.drv->LoadDMFFile(kMsgHigh, msg, 9, "other.dmf", false));
  EXPECT_EQ(2, CTableMap::Loads);
  SetChannelMapCreator(previous);

  // Without a record every assignment fails.
  f.drv->DestroyReadData();
  CChannel* ch = f.c.Element<CChannel>(f.s, "x", qk_def::vtLongReal);
  EXPECT_FALSE(f.drv->AssignChannel(kMsgHigh, msg, ch, 5, false, false));
  EXPECT_STREQ("Nesprávné číslo kanálu"_cz, msg);
  // Without a record even a forced load answers true, unlike AssignChannel, which fails with a
  // message.
  EXPECT_TRUE(f.drv->LoadDMFFile(kMsgHigh, msg, 1, "x", true));
}

TEST(DriverEntry, CommunicatorIsMadeAtStartAndReleasedAtStop) {
  // Static, because the lambda must convert to a plain function pointer and so cannot capture a
  // local counter.
  static int made = 0;
  TDriverCommunicatorCreator previous = SetDriverCommunicatorCreator([](CDriversTreeElem*) -> qk_core::CDataCommunicator* {
    ++made;
    return new CRecordingCommunicator();
  });
  ChannelFixture f;
  EXPECT_EQ(0u, f.drv->CreateRunData());
  // A repeated start keeps the communicator it has; the creator runs only once.
  EXPECT_EQ(0u, f.drv->CreateRunData());
  EXPECT_EQ(1, made);
  ASSERT_NE(nullptr, f.drv->PCommunicator);
  CChannel* ch = f.Declare("t", qk_def::vtLongReal, "5, drv, input");
  ch->ReadFinished(f.s, false);
  // The channel receives the entry's communicator because the entry was started before the channel
  // was finished.
  EXPECT_EQ(f.drv->PCommunicator, ch->PCommunicator);
  f.drv->DestroyRunData();
  EXPECT_EQ(nullptr, f.drv->PCommunicator);
  SetDriverCommunicatorCreator(previous);
}

}  // namespace
}  // namespace qk_test
