// Alarm notification conversion, element chains, edit data, element
// descriptions as source text and the value-information records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/notify.h"
#include "qk_main/session.h"
#include "rtbase/str.h"

namespace {

using qk::DWORD;
using qk_expr::TAlarmEvent;

qk_def::CUTC NotifyUtc(double jd, DWORD seq = 0) {
  qk_def::CUTC t;
  t.JulianDate = jd;
  t.Sequence = seq;
  return t;
}

// Sets the login name for one test and puts the old one back.
class CNotifyLoginName {
 public:
  // LoginName is global to the process, so the whole buffer is saved first, not just the text up
  // to its terminator.
  explicit CNotifyLoginName(const char* name) {
    std::memcpy(saved_, qk_main::LoginName, sizeof saved_);
    rtbase::StrAssign(qk_main::kLoginNameHigh, qk_main::LoginName, DWORD(std::strlen(name)), name);
  }
  ~CNotifyLoginName() { std::memcpy(qk_main::LoginName, saved_, sizeof saved_); }

 private:
  // kLoginNameHigh is the highest index, hence the + 1. Both memcpy calls take their length from
  // this array.
  char saved_[qk_main::kLoginNameHigh + 1];
};

// Builds a record whose event times number the events from 1, so a converted event still shows its
// place in the source. The list must fit into Events; the longest one used here has five entries.
qk_expr::TAlarmEventNotify NotifyEvents(std::initializer_list<TAlarmEvent> kinds) {
  qk_expr::TAlarmEventNotify r;
  for (TAlarmEvent k : kinds) {
    r.Events[r.Count].Event = k;
    r.Events[r.Count].EventTime = NotifyUtc(r.Count + 1);
    ++r.Count;
  }
  return r;
}

TEST(NotifyReceiver, AlarmEventRecordsConverted) {
  CNotifyLoginName login("operator");
  qk_expr::CDataElementNotifyReceiver r;
  // Eight guard bytes follow the size that is passed on. The 0xAB fill makes a write past that
  // size visible.
  alignas(8) unsigned char buffer[qk_expr::kNotifyBufferSize + 8];
  std::memset(buffer, 0xAB, sizeof buffer);

  // Kind 4 to a receiver of kind 6: the confirmations only.
  auto record = NotifyEvents({qk_expr::aeSetOff, qk_expr::aeConfirm, qk_expr::aeConfirmAll});
  ASSERT_TRUE(r.ConvertNotifyData(4, 6, nullptr, &record, buffer, qk_expr::kNotifyBufferSize));
  const auto* out = reinterpret_cast<const qk_expr::TAlarmEventNotify*>(buffer);
  ASSERT_EQ(out->Count, 2u);
  EXPECT_EQ(out->Events[0].Event, qk_expr::aeConfirm);
  EXPECT_EQ(out->Events[1].Event, qk_expr::aeConfirmAll);
  // Time 2.0 belongs to the second source event: aeSetOff was dropped and the confirmations moved
  // up to index 0.
  EXPECT_EQ(out->Events[0].EventTime.JulianDate, 2.0);
  EXPECT_EQ(buffer[qk_expr::kNotifyBufferSize], 0xAB);  // nothing past the buffer

  // A count above five reads five events only.
  record = NotifyEvents({qk_expr::aeConfirm, qk_expr::aeConfirm, qk_expr::aeConfirm, qk_expr::aeConfirm, qk_expr::aeConfirm});
  // All five events are confirmations, so the filter drops none and the resulting count of 5 comes
  // from the limit alone.
  record.Count = 1000;
  ASSERT_TRUE(r.ConvertNotifyData(4, 6, nullptr, &record, buffer, qk_expr::kNotifyBufferSize));
  EXPECT_EQ(out->Count, 5u);

  // Kind 4 delivered as 4 or 5: user names completed in the record itself.
  const char* someone = "someone";
  record = NotifyEvents({qk_expr::aeSetOff, qk_expr::aeFinish, qk_expr::aeConfirm, qk_expr::aeSetOff});
  record.Events[3].UserName = someone;
  // The result is false although the record has changed: the names are filled in place and no
  // converted copy is announced. Setting off and finishing get the login name, a confirmation
  // keeps its null, and a name already given is kept, which the pointer comparison shows.
  EXPECT_FALSE(r.ConvertNotifyData(4, 4, nullptr, &record, buffer, qk_expr::kNotifyBufferSize));
  EXPECT_STREQ(record.Events[0].UserName, "operator");
  EXPECT_STREQ(record.Events[1].UserName, "operator");
  EXPECT_EQ(record.Events[2].UserName, nullptr);
  EXPECT_EQ(record.Events[3].UserName, someone);

  // Without data there is nothing to convert, and kind 1 has no conversion.
  EXPECT_FALSE(r.ConvertNotifyData(4, 6, nullptr, nullptr, buffer, qk_expr::kNotifyBufferSize));
  EXPECT_FALSE(r.ConvertNotifyData(1, 1, nullptr, &record, buffer, qk_expr::kNotifyBufferSize));
}

TEST(NotifyReceiver, SingleAlarmConverted) {
  CNotifyLoginName login("operator");
  qk_expr::CDataElementNotifyReceiver r;
  // The receiver's own event time replaces the alarm's when kind 5 is delivered as 5: day 1
  // becomes 2460000.5 with sequence 7.
  r.SetEventUTC(NotifyUtc(2460000.5, 7));
  qk_expr::TAlarmNotify alarm;
  alarm.EventTime = NotifyUtc(1);
  alarm.Words[2] = 42;
  alignas(8) unsigned char buffer[qk_expr::kNotifyBufferSize] = {};
  // True does not mean that the buffer was filled: for kinds 4 and 6 the call succeeds and leaves
  // it as it was. The zeroed buffer makes that testable.
  EXPECT_TRUE(r.ConvertNotifyData(5, 4, nullptr, &alarm, buffer, sizeof buffer));
  EXPECT_TRUE(r.ConvertNotifyData(5, 6, nullptr, &alarm, buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], 0);  // nothing written for 4 and 6
  ASSERT_TRUE(r.ConvertNotifyData(5, 5, nullptr, &alarm, buffer, sizeof buffer));
  const auto* out = reinterpret_cast<const qk_expr::TAlarmNotify*>(buffer);
  EXPECT_EQ(out->EventTime.JulianDate, 2460000.5);
  EXPECT_EQ(out->EventTime.Sequence, 7u);
  EXPECT_EQ(out->Words[2], 42u);
  EXPECT_STREQ(out->UserName, "operator");
  // The time and the user name are set in the copy only, so the same alarm can go on to other
  // receivers unchanged.
  EXPECT_EQ(alarm.EventTime.JulianDate, 1.0);  // the original stays
  EXPECT_EQ(alarm.UserName, nullptr);
}

TEST(ElementChain, QueueWalkAndDequeue) {
  qk_expr::CDataElement a, b, c;
  qk_expr::CDataElementChain chain;
  // The selector chooses which of an element's links the chain uses, so it must be set before the
  // first Queue. One element can thus be in several chains.
  chain.Selector = qk_expr::dechChange;
  EXPECT_TRUE(chain.Empty());
  chain.Queue(&a);
  chain.Queue(&b);
  chain.Queue(&c);
  EXPECT_TRUE(a.IsChained(qk_expr::dechChange));
  qk_expr::CDataElement* e = nullptr;
  ASSERT_TRUE(chain.GetFirst(e, false));
  EXPECT_EQ(e, &a);
  qk_expr::CDataElement* next = nullptr;
  // Taking the successor with dequeue moves Head from a to b and marks a as unchained in the same
  // step.
  ASSERT_TRUE(chain.GetNext(e, next, true));  // dequeues the head
  EXPECT_EQ(next, &b);
  EXPECT_EQ(chain.Head, &b);
  EXPECT_FALSE(a.IsChained(qk_expr::dechChange));
  // c has no successor, so the call fails; c itself stays in the chain until DequeueAll.
  EXPECT_FALSE(chain.GetNext(&c, next, false));  // the last one
  EXPECT_FALSE(chain.GetNext(nullptr, next, false));
  chain.DequeueAll();
  EXPECT_TRUE(chain.Empty());
  EXPECT_EQ(chain.Tail, nullptr);
  EXPECT_FALSE(b.IsChained(qk_expr::dechChange));
  EXPECT_FALSE(c.IsChained(qk_expr::dechChange));

  // One element, taken with dequeue, leaves the chain empty and its link -1.
  qk_expr::CDataElementChain backup;
  backup.Selector = qk_expr::dechBackup;
  backup.Queue(&a);
  EXPECT_FALSE(a.IsChained(qk_expr::dechBackup));  // chain 4 is never told
  // A null link means the last element of a chain, while kNotChained means in no chain. The two
  // must not be mixed up: a is queued here although its link is null.
  EXPECT_EQ(a.PNextInSectionToBackup, nullptr);
  ASSERT_TRUE(backup.GetFirst(e, true));
  EXPECT_EQ(e, &a);
  EXPECT_EQ(backup.Head, nullptr);
  EXPECT_EQ(backup.Tail, nullptr);
  EXPECT_EQ(a.PNextInSectionToBackup, qk_expr::kNotChained);
  EXPECT_FALSE(backup.GetFirst(e, true));
}

class CEditCountingEngine : public qk_expr::CExpressionEngine {
 public:
  std::vector<qk_expr::TExprTreeRecord*> Freed;
  // Only records the pointer and never follows it, which allows the test to use an address that is
  // no real tree.
  void FreeExpression(qk_expr::TExprTreeRecord* tree) override { Freed.push_back(tree); }
};

TEST(EditData, DoneGivesExpressionsBack) {
  CEditCountingEngine engine;
  qk_expr::CDEEditData d;
  // Any address that is not null will do, since the tree is only passed on and compared.
  auto* tree = reinterpret_cast<qk_expr::TExprTreeRecord*>(&engine);
  d.Expressions[0] = tree;
  // The same tree stands in two slots and is given back twice: Done works slot by slot and does
  // not look for duplicates.
  d.Expressions[8] = tree;
  d.GivenAttributes[7] = 0x80000000u;
  d.Done(&engine);
  EXPECT_EQ(engine.Freed.size(), 2u);
  for (auto* e : d.Expressions) EXPECT_EQ(e, nullptr);
  EXPECT_EQ(d.GivenAttributes[7], 0u);
}

// Flags of the element descriptions.
constexpr DWORD fStart = 1u << 1, fList = 1u << 2, fBlock = 1u << 3, fOneLine = 1u << 4, fKeyword = 1u << 5,
                fValue = 1u << 7, f22 = 1u << 22, f23 = 1u << 23;

// Describes one element x with two attributes in the form that flags select. Prepare comes first,
// then the attributes in order, and Finish last, which gets the same form flags because it writes
// the closing part.
std::string DescribeOne(DWORD flags, DWORD* result = nullptr) {
  std::vector<char> out(qk_expr::CSourceTextElementEnumerator::kOutputHigh + 1, 0);
  qk_expr::CSourceTextElementEnumerator e;
  e.SetOutput(out.data());
  e.Prepare(fStart);
  // The name goes first, as a bare value without a keyword.
  e.Attribute(1, fValue, "", "x", "", 0, qk_desc::stDataElement, 0, qk_desc::eaNone, "");
  e.Attribute(5, flags | fKeyword | fValue, "comment", "'a'", "", 0, qk_desc::stString, 0, qk_desc::eaNone, "");
  e.Attribute(6, flags | fKeyword | fValue, "color", "3", "", 0, qk_desc::stNumber, 0, qk_desc::eaNone, "");
  const DWORD r = e.Finish(flags);
  if (result) *result = r;
  return std::string(out.data());
}

TEST(SourceTextElementEnumerator, Forms) {
  // In the plain block the attributes are indented by 6 and the closing brace by 4. f23 puts the
  // opening brace on its own line and reduces these to 4 and 2. f22 adds 2 to both, giving 8 and
  // 6, or 6 and 4 together with f23, but does not move the opening brace. The list form leaves the
  // keywords out even though fKeyword is set.
  const struct {
    DWORD flags;
    const char* text;
  } cases[] = {
      {fBlock, "x {\r\n      comment = 'a';\r\n      color = 3\r\n    }"},
      {fBlock | f23, "x\r\n  {\r\n    comment = 'a';\r\n    color = 3\r\n  }"},
      {fBlock | f22, "x {\r\n        comment = 'a';\r\n        color = 3\r\n      }"},
      {fBlock | f22 | f23, "x\r\n  {\r\n      comment = 'a';\r\n      color = 3\r\n    }"},
      {fBlock | fOneLine, "x {comment = 'a'; color = 3}"},
      {fList, "x, 'a', 3"},
  };
  for (const auto& c : cases) {
    // Starts at 1 so that the 0 checked below must come from Finish.
    DWORD r = 1;
    EXPECT_EQ(DescribeOne(c.flags, &r), c.text) << std::hex << c.flags;
    EXPECT_EQ(r, 0u);
  }
  // Nothing written: the code, and no text.
  char out[16] = "";
  qk_expr::CSourceTextElementEnumerator e;
  e.SetOutput(out);
  e.Prepare(fStart);
  // Finish adds no braces when no attribute came before it, so 16 characters are enough here.
  EXPECT_EQ(e.Finish(fBlock), qk_err::ecNothingDescribed);
  EXPECT_STREQ(out, "");
}

TEST(SourceTextElementEnumerator, OutputCutAtItsCapacity) {
  // One character more than the capacity, filled with 'z' as a guard. The first is set to 0 so
  // that the text starts out empty.
  std::vector<char> out(qk_expr::CSourceTextElementEnumerator::kOutputHigh + 2, 'z');
  out[0] = 0;
  qk_expr::CSourceTextElementEnumerator e;
  e.SetOutput(out.data());
  e.Prepare(fStart);
  const std::string big(5000, 'v');
  // Three values of 5000 characters make 15000, well over the capacity. The cut is not reported:
  // Finish still returns 0.
  for (int k = 0; k < 3; ++k) e.Attribute(5, fList | fValue, "", big.c_str(), "", 0, qk_desc::stString, 0, qk_desc::eaNone, "");
  EXPECT_EQ(e.Finish(fList), 0u);
  EXPECT_EQ(out.back(), 'z');  // the 8193rd character is untouched
}

TEST(ValueInfo, TransportFormRoundTrip) {
  qk_expr::CHistoricalValueInfo info;
  info.InfoFlags = 0x300;
  info.UTC = NotifyUtc(10, 1);
  info.UTCBias = 0x12345;  // beyond 16 bits
  info.DSTBias = -70000;
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 2.5);
  qk_expr::CTransportValueInfo t;
  t.FromValueInfo(info, v, true, false);
  // The flags share the Type word with the value type, which takes the low eight bits: 0x300 | 10
  // = 0x30A.
  EXPECT_EQ(t.Value.Type, 0x30Au);
  EXPECT_EQ(t.GetFlags(), 0x300u);
  // The biases travel in 16 bits: 0x12345 keeps 0x2345, and -70000 becomes -4464.
  EXPECT_EQ(t.Biases.UTCBias, 0x2345);
  EXPECT_EQ(t.Biases.DSTBias, std::int16_t(-70000 & 0xFFFF));

  qk_expr::CHistoricalValueInfo back;
  // Bits set beforehand show that the flags are replaced and not merged: 0xFF is gone afterwards.
  back.InfoFlags = 0xFF;
  qk_def::TValue w{};
  t.ToValueInfo(back, w, true);
  EXPECT_EQ(w.Type, 10u);
  EXPECT_EQ(w.LongReal, 2.5);
  EXPECT_EQ(back.InfoFlags, 0x300u);
  EXPECT_EQ(back.UTC.JulianDate, 10.0);
  // The bits cut off on the way out do not come back, so a round trip preserves only biases that
  // fit in 16 bits.
  EXPECT_EQ(back.UTCBias, 0x2345);
  EXPECT_EQ(back.DSTBias, std::int16_t(-70000 & 0xFFFF));

  t.FromValueInfo(info, v, false, true);  // without flags
  EXPECT_EQ(t.Value.Type, 10u);
  // The low eight bits of the argument are ignored to protect the type: 0x1234FF gives 0x123400,
  // and with type 10 the word is 0x12340A.
  t.SetFlags(0x1234FF);
  EXPECT_EQ(t.Value.Type, 0x12340Au);
  t.Done();
}

TEST(ValueInfo, StringsSharedOrOwned) {
  qk_expr::CHistoricalValueInfo info;
  qk_def::TValue s{};
  qk_def::SetValueString(&s, 4, "text");
  {
    // Without copy the record shares the string: its Done leaves it alone
    // (ASan reports a double free otherwise).
    qk_expr::CTransportValueInfo shared;
    shared.FromValueInfo(info, s, false, false);
    EXPECT_EQ(shared.Value.String, s.String);
    shared.Done();
  }
  qk_expr::CTransportValueInfo owned;
  owned.FromValueInfo(info, s, true, false);
  EXPECT_NE(owned.Value.String, s.String);
  // The source string is released before the record is read, so the text below can only come from
  // the record's own copy.
  qk_def::DoneValue(&s);
  qk_def::TValue back{};
  // Asks for a copy again, so back and owned hold separate strings and each needs its own release.
  owned.ToValueInfo(info, back, true);
  ASSERT_EQ(back.Type, 14u);
  EXPECT_EQ(std::string(back.String->Chars(), back.String->length), "text");
  qk_def::DoneValue(&back);
  owned.Done();  // releases its copy: ASan reports a leak otherwise
}

TEST(ValueInfo, ClearAndCopy) {
  qk_expr::CHistoricalValueInfo a;
  a.InfoFlags = 5;
  a.SequentialState.Position = 99;
  a.SequentialState.Time = NotifyUtc(3);
  a.UTC = NotifyUtc(4);
  a.PrevUTC = NotifyUtc(3);
  a.NextUTC = NotifyUtc(5);
  a.UTCBias = 60;
  a.DSTBias = -60;
  qk_expr::CHistoricalValueInfo b;
  // The nested sequential state is copied along with the plain fields.
  b.CopyFrom(a);
  EXPECT_EQ(b.SequentialState.Position, 99u);
  EXPECT_EQ(b.NextUTC.JulianDate, 5.0);
  EXPECT_EQ(b.DSTBias, -60);
  // Clears the element's own times and the bias. The flags and the sequential state stay,
  // including the time inside that state, which is still 3.
  b.ClearTimes();
  EXPECT_TRUE(b.UTC.Empty());
  EXPECT_TRUE(b.PrevUTC.Empty());
  EXPECT_TRUE(b.NextUTC.Empty());
  EXPECT_EQ(b.UTCBias, 0);
  EXPECT_EQ(b.InfoFlags, 5u);
  EXPECT_EQ(b.SequentialState.Time.JulianDate, 3.0);
}

}  // namespace
