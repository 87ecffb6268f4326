// Value elements described back: declarations written as source text that
// read back to the same element, the edit flags of channels, and the icon
// each element class chooses.
#include <gtest/gtest.h>

#include <string>

#include "data_fixture.h"
#include "qk_data/alarm.h"
#include "qk_data/archive.h"
#include "qk_data/icons.h"
#include "qk_data/simple.h"
#include "qk_desc/enumerators.h"

namespace qk_test {
namespace {

using namespace qk_data;

// Tests how value elements turn back into text, edit information and icons. Source text given to a
// CDataCompiler is read into an element and written out again by ToString, so that the two texts
// can be compared; edit data is created on an element before it reads. Attribute listings are
// caught by a recording enumerator, and edit flags are asked for directly. The icon tests
// overwrite global icon slots with marker addresses and put the old values back at their end, so
// they use only checks that do not return early.
constexpr DWORD kTypeHead = 1u << 6;
// Source text on one line: a brace block.
constexpr DWORD kOneLineBlock = (1u << 3) | (1u << 4);

template <class T>
std::string Source(T* e) {
  // The buffer is static and overwritten by each call, but the return converts it to a
  // std::string, so an earlier result outlives the next call. The length passed is one less than
  // the array, which leaves the last byte for the terminator.
  static char text[8192];
  text[0] = '\0';
  e->ToString(8191, text, kOneLineBlock);
  return text;
}

struct DescribeFixture {
  CDataCompiler c;
  // c is declared above s because members are initialised in declaration order and Section is
  // called on c here.
  qk_expr::CDataElementSection* s = c.Section("values");
  char msg[kMsgHigh + 1] = "";

  template <class T = CVariable>
  T* Read(const char* name, const std::string& text, bool array = false) {
    T* e = c.Element<T>(s, name, 0);
    e->RTFlags |= qk_expr::rtfEdit;
    e->CreateEditData();
    e->InitElement(s);
    // The array bit comes from the caller, not from the text: the tests pass true exactly when
    // their text starts with array[. It is set after InitElement and before the text is read.
    if (array) e->Kind |= qk_expr::dkArray;
    c.SetSource(text);
    // Read may run twice on one fixture, so the errors and message of the earlier read are dropped
    // before this one.
    c.Errors.clear();
    msg[0] = '\0';
    // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and do not
    // compile in a function that returns a pointer. After a failed read the caller still gets the
    // element.
    EXPECT_TRUE(e->ReadSelf(kMsgHigh, msg, kTypeHead)) << text << ": " << msg;
    EXPECT_TRUE(c.Errors.empty()) << text << ": " << (c.Errors.empty() ? "" : c.Errors[0].Text);
    return e;
  }
};

TEST(ValueDescribe, VariablesReadBackFromTheirSourceText) {
  // Expressions must come back unevaluated: 2 * 3 is not written as 6, nor the bounds 1..2 + 2 as
  // 1..4.
  const struct {
    const char* body;  // after the name
    bool array;
  } cases[] = {
      {"real {init_value = 2 * 3; timeout = 1.5; comment = 'level'}", false},
      {"integer {timeout = infinite}", false},
      {"array[ 1..2 + 2 ] of real {init_value = 7}", true},
      {"array[ -3..3 ] of boolean {timeout = undefined}", true},
      {"buffer {buffer_type = real; buffer_length = 16}", false},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body);
    DescribeFixture f;
    const std::string name = "v" + std::to_string(n++);
    CVariable* first = f.Read(name.c_str(), std::string(k.body) + ";", k.array);
    const std::string text = Source(first);
    // With position 0, rfind can match only at the start, so this checks the prefix. It has to
    // stop the test because the substr below relies on it: for v0 the body starts at 2 + 3 = 5.
    ASSERT_EQ(text.rfind(name + " : ", 0), 0u) << text;
    const std::string body = text.substr(name.size() + 3);
    EXPECT_EQ(body, k.body);
    // The second element reads the text just written, not the table's. The number fields are
    // compared too, since two equal texts alone do not show that both elements hold the same
    // time-outs and bounds.
    CVariable* second = f.Read("again", body + ";", k.array);
    EXPECT_EQ(Source(second), "again : " + body);
    EXPECT_EQ(second->Timeout, first->Timeout);
    EXPECT_EQ(second->ValidityTime, first->ValidityTime);
    EXPECT_EQ(second->LowIndex, first->LowIndex);
    EXPECT_EQ(second->HighIndex, first->HighIndex);
  }
}

// Outside source text, type and bounds are listed too, and a constant's
// value is edited through its head.
TEST(ValueDescribe, InspectorListsTypeBoundsAndConstantValues) {
  // Keeps the attribute and flags of each call in call order and ignores the other arguments, so a
  // test can ask afterwards what was listed.
  struct CRecording : qk_desc::CElementEnumerator {
    std::vector<std::pair<DWORD, DWORD>> Items;  // attribute, flags
    void Attribute(DWORD attribute, DWORD flags, const char*, const char*, const char*, DWORD, qk_desc::TSyntaxToken,
                   std::uint64_t, qk_desc::TExclusiveAttributes, const char*) override {
      Items.push_back({attribute, flags});
    }
    bool Has(DWORD attribute) const {
      for (const auto& i : Items)
        if (i.first == attribute) return true;
      return false;
    }
  };
  constexpr DWORD kText = 1u << 7, kGiven = 1u << 11;
  DescribeFixture f;
  CVariable* v = f.Read("arr", "array[ 0..9 ] of real {timeout = 2};", true);
  CRecording r;
  // Bits 7, 11, 19 and 20 are passed, and neither of the two bits of kOneLineBlock, so this is a
  // different listing from the one Source asks for.
  v->DescribeAttributes(kText | kGiven | (1u << 19) | (1u << 20), &r);
  EXPECT_TRUE(r.Has(vaType));
  EXPECT_TRUE(r.Has(vaLowIndex));
  EXPECT_TRUE(r.Has(vaHighIndex));
  EXPECT_TRUE(r.Has(vaTimeout));

  // The constant is set up by hand, without InitElement. It is written with an equals sign and
  // neither type nor brace block.
  CConstant* k = f.c.Element<CConstant>(f.s, "k", 0);
  k->RTFlags |= qk_expr::rtfEdit;
  k->CreateEditData();
  f.c.SetSource("5;");
  ASSERT_TRUE(k->ReadSelf(kMsgHigh, f.msg, kTypeHead)) << f.msg;
  EXPECT_EQ(Source(k), "k = 5");
  CRecording inspector;
  k->DescribeAttributes(kText | kGiven | (1u << 19) | (1u << 20), &inspector);
  // Stops the test when the entry is missing: the loop below would then find nothing to check and
  // pass.
  ASSERT_TRUE(inspector.Has(vaInitValue));
  for (const auto& i : inspector.Items)
    if (i.first == vaInitValue) {
      EXPECT_TRUE(i.second & qk_expr::eiNotInPlace);
    }
}

// A channel is written with its driver, number, direction and time-out;
// its number and direction are edited through dialogs, not in place.
TEST(ValueDescribe, ChannelsDescribeTheirDriverNumberAndDirection) {
  DescribeFixture f;
  CDriversTreeElem* drv = f.c.Driver("drv");
  drv->PReadData->Map->Add(5, qk_def::vtLongReal, qk_drv::cdInput);
  // Positional order for an input channel: number, driver, direction, time-out, comment. Number,
  // type and direction agree with the entry just added to the driver's map.
  f.c.SetSource("5, drv, input, 2.5, 'boiler'");
  auto* ch = f.c.Element<CChannel>(f.s, "temp", qk_def::vtLongReal);
  ch->RTFlags |= qk_expr::rtfEdit;
  ch->CreateEditData();
  ch->InitElement(f.s);
  ASSERT_TRUE(ch->ReadSelfPositional(kMsgHigh, f.msg)) << f.msg;
  ASSERT_EQ(0u, ch->ReadFinished(f.s, false));
  EXPECT_EQ(Source(ch),
            "temp : real {driver = drv; driver_index = 5; direction = input; timeout = 2.5; comment = 'boiler'}");

  const struct {
    DWORD attribute;
    DWORD flags;
    bool assignFailed;
    DWORD info;
  } cases[] = {
      {vaType, 0, false, qk_expr::eiOwnChoice | qk_expr::eiNotInPlace},
      {vaDriverIndex, 0, false, qk_expr::eiNotInPlace},
      {vaDriverIndex, 0, true, qk_expr::eiNotInPlace | qk_expr::eiAssignFailed},
      {vaDirection, 0, false, qk_expr::eiOwnChoice | qk_expr::eiNotInPlace},
      {vaDirection, qk_expr::dseSectionGiven, false, 0},
      {vaDriver, 0, false, qk_expr::eiNotInPlace},
      {vaComment, 0, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.attribute);
    // All rows share one channel, so the bit is cleared as well as set: the third row turns it on,
    // and the fourth would otherwise run with it still on.
    ch->RTFlags = k.assignFailed ? (ch->RTFlags | rtfAssignFailed) : (ch->RTFlags & ~rtfAssignFailed);
    EXPECT_EQ(ch->GetAttributeEditInfo(k.attribute, k.flags), k.info);
  }
}

// A channel whose type and direction come from the driver's map writes
// neither back when its section's common container gives the same; a
// direction of its own is written.
TEST(ValueDescribe, ChannelLeavesOutWhatItsSectionGives) {
  DescribeFixture f;
  CDriversTreeElem* drv = f.c.Driver("drv");
  drv->PReadData->Map->Add(5, qk_def::vtLongReal, qk_drv::cdInput);
  drv->PReadData->Map->Add(9, qk_def::vtLongReal, qk_drv::cdOutput);
  // The section owns its common container (it is in no tree).
  auto* container = utilkit::StorageNew<CChannel>();
  SetElementType(container, qk_def::vtLongReal);
  container->PExpressionEngine = &f.c;
  container->Section = f.s;
  container->RTFlags |= qk_expr::rtfEdit | rtfCommonContainer;
  container->CreateEditData();
  // Direction is a masked field of Kind. Its old bits are cleared first, as OR alone could mix two
  // directions.
  container->Kind = (container->Kind & ~dkDirectionMask) | kInputChannelKind;
  container->SetAttributeGiven(vaType, true);
  container->SetAttributeGiven(vaDirection, true);
  f.s->CommonContainer = container;
  // The first row equals the container in type and direction, so only driver and number are
  // written. The second has the same type but is an output, so its direction appears and its type
  // does not. Its fourth value, 3, becomes init_value, whereas the fourth value of the input
  // channel in the test above, 2.5, is its time-out.
  const struct {
    const char* name;
    DWORD type;
    const char* text;
    const char* written;
  } cases[] = {
      {"same", qk_def::vtLongReal, "5, drv, input", "same {driver = drv; driver_index = 5}"},
      {"other", qk_def::vtLongReal, "9, drv, output, 3",
       "other {init_value = 3; driver = drv; driver_index = 9; direction = output}"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    f.c.SetSource(k.text);
    auto* ch = f.c.Element<CChannel>(f.s, k.name, k.type);
    ch->RTFlags |= qk_expr::rtfEdit;
    ch->CreateEditData();
    ch->InitElement(f.s);
    ASSERT_TRUE(ch->ReadSelfPositional(kMsgHigh, f.msg)) << f.msg;
    ASSERT_EQ(0u, ch->ReadFinished(f.s, false));
    EXPECT_TRUE(f.c.Errors.empty()) << f.c.Errors[0].Text;
    EXPECT_EQ(Source(ch), k.written);
  }
}

// Each class picks its family's variant by place, kind and type; the tests
// give every icon pointer a distinct value.
TEST(ValueDescribe, ElementsChooseTheirIcons) {
  static char marks[8];
  auto mark = [](int i) { return reinterpret_cast<vgr::TIcon>(&marks[i]); };
  struct Saved {
    vgr::TIcon* slot;
    vgr::TIcon old;
  };
  std::vector<Saved> saved;
  // Notes the slot's address and old value before overwriting it, so that the loop at the end can
  // undo the change.
  auto set = [&](vgr::TIcon& slot, vgr::TIcon value) {
    saved.push_back({&slot, slot});
    slot = value;
  };
  set(qk_bmp::piDEVarLoc, mark(0));
  set(qk_bmp::piDEVarLocNum, mark(1));
  set(qk_bmp::piDEVarLocBoolArray, mark(2));
  set(qk_bmp::piDEStaticLocStr, mark(3));
  set(qk_bmp::piDEVarSysNum, mark(4));
  set(qk_bmp::piDEInpchanNumArray, mark(5));
  set(qk_bmp::piDEOutchanBool, mark(6));
  set(qk_bmp::piDEChanSection, mark(7));

  DescribeFixture f;
  // Set before the elements are initialised from the section; the string element below clears the
  // same bit in its own Kind to count as static.
  f.s->Kind |= qk_expr::dkVar;  // a "var" section
  auto* scalar = f.c.Element<CVariable>(f.s, "a", qk_def::vtLongReal);
  scalar->InitElement(f.s);
  // GetIconOfKind leaves the type out: the same real variable gives the general mark 0 here and
  // the numeric mark 1 from GetIcon.
  EXPECT_EQ(scalar->GetIconOfKind(), mark(0));
  EXPECT_EQ(scalar->GetIcon(), mark(1));
  auto* flags = f.c.Element<CVariable>(f.s, "b", qk_def::vtBoolean);
  flags->InitElement(f.s);
  flags->Kind |= qk_expr::dkArray;
  EXPECT_EQ(flags->GetIcon(), mark(2));
  auto* text = f.c.Element<CVariable>(f.s, "c", qk_def::vtString);
  text->InitElement(f.s);
  text->Kind &= ~qk_expr::dkVar;  // a static element
  EXPECT_EQ(text->GetIcon(), mark(3));
  auto* system = f.c.Element<CSystemVariable>(f.s, "d", qk_def::vtLongReal);
  EXPECT_EQ(system->GetIcon(), mark(4));

  auto* in = f.c.Element<CChannel>(f.s, "e", qk_def::vtLongReal);
  in->Kind = (in->Kind & ~dkDirectionMask) | kInputChannelKind | qk_expr::dkArray;
  EXPECT_EQ(in->GetIcon(), mark(5));
  auto* out = f.c.Element<CChannel>(f.s, "g", qk_def::vtBoolean);
  out->Kind = (out->Kind & ~dkDirectionMask) | kOutputChannelKind;
  EXPECT_EQ(out->GetIcon(), mark(6));
  // The common container flag outweighs type and direction: the same Boolean output channel now
  // gives mark 7 instead of 6.
  out->RTFlags |= rtfCommonContainer;
  EXPECT_EQ(out->GetIcon(), mark(7));
  out->RTFlags &= ~rtfCommonContainer;

  // The slots are globals, so marks left in them would reach later tests in the same process.
  // Undoing in reverse order gives back the first value even if a slot is set twice.
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) *it->slot = it->old;
}

// The computed elements: one family each, by type, and their sections.
TEST(ValueDescribe, ComputedElementsChooseTheirIcons) {
  static char marks[6];
  auto mark = [](int i) { return reinterpret_cast<vgr::TIcon>(&marks[i]); };
  vgr::TIcon* slots[] = {&qk_bmp::piDEExpressionBool, &qk_bmp::piDEExpression, &qk_bmp::piDEScheduledStr,
                         &qk_bmp::piDEScheduledSection, &qk_bmp::piDEArchNum, &qk_bmp::piDEArch};
  vgr::TIcon old[6];
  // The comma operator saves slot i before overwriting it. Slot i then holds mark(i), so the marks
  // expected below are positions in slots.
  for (int i = 0; i < 6; ++i) old[i] = *slots[i], *slots[i] = mark(i);
  DescribeFixture f;
  auto* flag = f.c.Element<CExpression>(f.s, "x", qk_def::vtBoolean);
  EXPECT_EQ(flag->GetIcon(), mark(0));
  EXPECT_EQ(flag->GetIconOfKind(), mark(1));
  auto* text = f.c.Element<CScheduledExpression>(f.s, "y", qk_def::vtString);
  EXPECT_EQ(text->GetIcon(), mark(2));
  text->RTFlags |= rtfCommonContainer;
  EXPECT_EQ(text->GetIcon(), mark(3));
  text->RTFlags &= ~rtfCommonContainer;
  auto* number = f.c.Element<CArchivedExpression>(f.s, "z", qk_def::vtLongReal);
  EXPECT_EQ(number->GetIcon(), mark(4));
  EXPECT_EQ(number->GetIconOfKind(), mark(5));
  for (int i = 0; i < 6; ++i) *slots[i] = old[i];
}

// Alarmed expressions: their own family, the archived one with Kind bit 21.
TEST(ValueDescribe, AlarmedElementsChooseAlarmOrArchivedAlarmIcons) {
  static char marks[5];
  auto mark = [](int i) { return reinterpret_cast<vgr::TIcon>(&marks[i]); };
  vgr::TIcon* slots[] = {&qk_bmp::piDEAlarmBool, &qk_bmp::piDEAlarm, &qk_bmp::piDEArchAlarmNum,
                         &qk_bmp::piDEArchAlarmSection, &qk_bmp::piDEArchAlarm};
  vgr::TIcon old[5];
  for (int i = 0; i < 5; ++i) old[i] = *slots[i], *slots[i] = mark(i);
  DescribeFixture f;
  auto* alarmed = f.c.Element<CAlarmedExpression>(f.s, "a", qk_def::vtBoolean);
  // Cleared by hand, so that the plain alarm family is tested whatever Kind the element starts
  // with.
  alarmed->Kind &= ~qk_expr::dkArchived;
  EXPECT_EQ(alarmed->GetIcon(), mark(0));
  EXPECT_EQ(alarmed->GetIconOfKind(), mark(1));
  auto* archived = f.c.Element<CAlarmedExpression>(f.s, "b", qk_def::vtLongReal);
  archived->Kind |= qk_expr::dkArchived;
  EXPECT_EQ(archived->GetIcon(), mark(2));
  EXPECT_EQ(archived->GetIconOfKind(), mark(4));
  // Slot 3 is the section icon and slot 4 the family icon, so the archived element runs through
  // marks 2, 4 and 3.
  archived->RTFlags |= rtfCommonContainer;
  EXPECT_EQ(archived->GetIcon(), mark(3));
  archived->RTFlags &= ~rtfCommonContainer;
  for (int i = 0; i < 5; ++i) *slots[i] = old[i];
}

}  // namespace
}  // namespace qk_test
