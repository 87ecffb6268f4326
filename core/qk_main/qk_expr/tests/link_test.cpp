// Links forward reads and writes to the element they are bound to, with a
// fixed index replacing every index given, and refuse writes to elements
// that may not be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_expr/link.h"
#include "qk_main/log.h"
#include "utilkit/dstring.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_def::TValue;

// A real array (or scalar) whose values live in the element; every index
// it is asked for is recorded.
class CTarget : public qk_expr::CDataElement {
 public:
  std::vector<double> Values;
  // Grows with each recorded call and is not cleared between them, so a test compares the whole
  // sequence of indexes.
  std::vector<INT> Asked;

  explicit CTarget(std::vector<double> values, bool array) : Values(std::move(values)) {
    Type = qk_def::vtLongReal;
    if (array) Kind |= qk_expr::dkArray;
  }
  ~CTarget() override { utilkit::DStrAssignChars(Id, nullptr, 0); }
  void Name(const char* name) { SetId(DWORD(std::string(name).size() - 1), name); }

  bool IsValidIndex(INT i) override {
    // Recorded before it is judged, so refused indexes appear in the list too.
    Asked.push_back(i);
    return i >= 0 && i < INT(Values.size());
  }
  void GetArrayRange(INT& low, INT& high) override {
    low = 0;
    high = INT(Values.size()) - 1;
  }
  bool GetValueErrorString(DWORD, char*, TValue& value, INT index) override {
    Asked.push_back(index);
    // A scalar ignores the index and uses its single value. The at() call throws for an index
    // outside the values, so a link that forwards a wrong one cannot go unnoticed.
    qk_def::SetValueLongReal(&value, Values.at(std::size_t(IsArray() ? index : 0)));
    return true;
  }
  bool SetValueErrorString(DWORD, char*, const TValue& value, INT index, DWORD, bool*) override {
    Asked.push_back(index);
    Values.at(std::size_t(IsArray() ? index : 0)) = value.LongReal;
    return true;
  }
  // Takes no index and records none; for an array it gives the first value, so a link that only
  // forwarded this call would read 10 from array_.
  double GetReal(DWORD&) override { return Values.at(0); }
  double GetArrayIndexReal(INT index, DWORD&) override {
    Asked.push_back(index);
    return Values.at(std::size_t(index));
  }
};

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() {
    link_.Name("level");
    array_.Name("tanks");
    // Takes out entries left by earlier tests, so that the counts of log entries below concern the
    // running test alone.
    qk_main::TakeLogEntries();
  }
  // CTarget clears its name in its own destructor; CNamedLink has none, so the fixture does it for
  // link_.
  ~LinkTest() override { utilkit::DStrAssignChars(link_.Id, nullptr, 0); }

  struct CNamedLink : qk_expr::CLink {
    void Name(const char* name) { SetId(DWORD(std::string(name).size() - 1), name); }
  } link_;
  // The value at index i is 10 + i, so each value read tells which index reached the target.
  CTarget array_{{10, 11, 12, 13, 14}, true};
};

// The length 255 leaves room for the terminating zero in the buffer of 256.
double Read(qk_expr::CLink& link, INT index) {
  TValue v{};
  char msg[256] = "";
  EXPECT_TRUE(link.GetValueErrorString(255, msg, v, index)) << msg;
  return v.LongReal;
}

TEST_F(LinkTest, FixedIndexReplacesEveryIndex) {
  link_.SetLinkTarget(&array_, true, 3);
  EXPECT_EQ(Read(link_, 0), 13);
  EXPECT_EQ(Read(link_, 4), 13);
  // 99 is accepted because the target is asked about 3 instead. Together with the two reads this
  // makes the three recorded threes.
  EXPECT_TRUE(link_.IsValidIndex(99));
  EXPECT_EQ(array_.Asked, (std::vector<INT>{3, 3, 3}));
  DWORD error = 0;
  EXPECT_EQ(link_.GetReal(error), 13);
  EXPECT_EQ(link_.GetArrayIndexReal(1, error), 13);

  // Bound outside the target's range, every index is refused as the
  // target refuses that one.
  link_.SetLinkTarget(&array_, true, 7);
  // Index 2 lies within 0 to 4, but the target is asked about 7.
  EXPECT_FALSE(link_.IsValidIndex(2));
}

TEST_F(LinkTest, WholeArrayForwardsTheIndexGiven) {
  // Without the fixed flag the stored 2 does not replace an index given by the caller; it serves
  // only reads that give none.
  link_.SetLinkTarget(&array_, false, 2);
  EXPECT_EQ(Read(link_, 4), 14);
  EXPECT_TRUE(link_.IsValidIndex(1));
  EXPECT_FALSE(link_.IsValidIndex(5));
  // Start values the target would not give, so a range left unset is noticed.
  INT low = -1, high = -1;
  link_.GetArrayRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 4);
  DWORD error = 0;
  EXPECT_EQ(link_.GetArrayIndexReal(1, error), 11);
  // The scalar read of an array target reads the element at the stored index.
  EXPECT_EQ(link_.GetReal(error), 12);
  // Names reach the target.
  EXPECT_EQ(link_.GetSelf2(), array_.GetSelf2());
}

TEST_F(LinkTest, TakesTheTargetsKindAndRunBitsOfTheMasks) {
  link_.Kind = 0x80000001;  // bits of the link's own outside the mask
  link_.RTFlags = 0x00000001;
  // With all bits set in the target, the link must show exactly the mask's bits beside its own.
  array_.Kind |= 0xFFFFFFFF;
  array_.RTFlags = 0xFFFFFFFF;
  link_.SetLinkTarget(&array_, false, 0);
  EXPECT_EQ(link_.Kind, 0x80000001 | qk_expr::kLinkKindMask);
  EXPECT_EQ(link_.RTFlags, 0x00000001 | qk_expr::kLinkRTFlagsMask);
  array_.Kind = 0;
  array_.RTFlags = 0;
  // Binding again must replace the bits taken from the previous target and not add to them: with
  // the target's bits now zero, only the link's own remain.
  link_.SetLinkTarget(&array_, false, 0);
  EXPECT_EQ(link_.Kind, 0x80000001u);
  EXPECT_EQ(link_.RTFlags, 0x00000001u);
}

TEST_F(LinkTest, WritesReachOnlyOutputs) {
  TValue v{};
  qk_def::SetValueLongReal(&v, 99);
  char msg[256] = "";

  array_.Kind |= qk_expr::dkOutput;
  link_.SetLinkTarget(&array_, true, 1);
  // The write names index 4 but lands at the fixed 1, and a permitted write leaves no log entry.
  EXPECT_TRUE(link_.SetValueErrorString(255, msg, v, 4, 0, nullptr));
  EXPECT_EQ(array_.Values[1], 99);
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());

  CTarget input({5}, false);
  input.Name("setpoint");
  link_.SetLinkTarget(&input, false, 0);
  // The target lacks dkOutput. The call still returns true, so the refusal shows only in the
  // unchanged value 5 and in one log entry naming the link and its target.
  EXPECT_TRUE(link_.SetValueErrorString(255, msg, v, 0, 0, nullptr));
  EXPECT_EQ(input.Values[0], 5);
  const auto log = qk_main::TakeLogEntries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text,
            std::string("'var' parametr míří na datový element určený jen pro čtení. Požadovaná hodnota nemůže být "
                        "do datového elementu zapsána. (level -> setpoint)"_cz));
}

TEST_F(LinkTest, UnboundLinkRefusesAndKnowsOnlyItsOwnType) {
  TValue v{};
  char msg[256] = "x";
  EXPECT_FALSE(link_.GetValueErrorString(255, msg, v, 0));
  EXPECT_FALSE(link_.SetValueErrorString(255, msg, v, 0, 0, nullptr));
  EXPECT_FALSE(link_.IsValidIndex(0));
  DWORD error = 0;
  // The value returned means nothing without a target; the error code is what a caller has to look
  // at.
  link_.GetReal(error);
  EXPECT_NE(error, 0u);
  EXPECT_EQ(link_.GetSelf2(), &link_);

  // With no target to ask, this type is what the link reports for its value attributes.
  link_.Type = qk_def::vtLongReal;
  const struct {
    DWORD attribute;
    bool valid;
  } cases[] = {{qk_attr::atValue, true}, {qk_attr::atWriteValue, true}, {103, false}, {106, false},
               {109, false},             {112, false},                  {28, true},   {43, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.attribute);
    DWORD type = 0;
    // Emptied for each case, so a text left by the previous attribute cannot satisfy the
    // comparison below.
    msg[0] = '\0';
    EXPECT_EQ(link_.IsValidAttribute(255, msg, k.attribute, type), k.valid);
    if (k.attribute == qk_attr::atValue || k.attribute == qk_attr::atWriteValue) {
      EXPECT_EQ(type, DWORD(qk_def::vtLongReal));
    }
    if (!k.valid) {
      EXPECT_STREQ(msg, " datového elementu \"var\" nemá předem známý typ"_cz);
    }
  }
}

}  // namespace
