// Alarm value-information records: the flags of a new record, separate
// copies after CopyFrom, the round trip through the flat form with copy,
// and the ownership of shared texts and values after conversions without
// copy (ASan sees a double release or a leak).
#include <gtest/gtest.h>

#include <string>

#include "qk_data/alarm_info.h"

namespace {

using namespace qk_data;
using qk_def::TValue;

std::string Text(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

void SetText(vdstr::TDStringA*& s, const char* text) { utilkit::DStrAssignChars(s, text, qk::DWORD(std::strlen(text))); }

TValue StrValue(const char* text) {
  TValue v{};
  qk_def::SetValueString(&v, qk::DWORD(std::strlen(text)), text);
  return v;
}

// A whole alarm with every text and a string value in each stage.
void Fill(CAlarmValueInfo& r) {
  r.InfoFlags = 0x300;
  r.UTC = qk_def::CUTC{2460000.25, 3};
  r.UTCBias = -60;
  r.DSTBias = 60;
  r.Value = StrValue("set off");
  r.AlarmFlags = (1u << 4) | avfSetOff | avfHasData | avfFinished;
  r.SetOffUTC = qk_def::CUTC{2460000.25, 2};
  r.Priority = 7;
  SetText(r.Message, "boiler too hot");
  SetText(r.Operator, "jana");
  r.UserId = 12;
  r.Finish.JulianDate = 2460000.5;
  r.Finish.UTCBias = -120;
  r.Finish.DSTBias = 0;
  r.Finish.Value = StrValue("finished");
  SetText(r.Finish.Operator, "petr");
  r.Confirmation.JulianDate = 2460001.0;
  r.Confirmation.UTCBias = 30;
  r.Confirmation.Value = StrValue("confirmed");
  SetText(r.Confirmation.Operator, "eva");
}

void ExpectEqual(const CAlarmValueInfo& x, const CAlarmValueInfo& y) {
  EXPECT_EQ(x.InfoFlags, y.InfoFlags);
  EXPECT_TRUE(x.UTC.Equal(y.UTC));
  EXPECT_EQ(x.UTCBias, y.UTCBias);
  EXPECT_EQ(x.DSTBias, y.DSTBias);
  EXPECT_EQ(x.Value.Type, y.Value.Type);
  EXPECT_EQ(Text(x.Value.String), Text(y.Value.String));
  EXPECT_EQ(x.AlarmFlags, y.AlarmFlags);
  EXPECT_TRUE(x.SetOffUTC.Equal(y.SetOffUTC));
  EXPECT_EQ(x.Priority, y.Priority);
  EXPECT_EQ(Text(x.Message), Text(y.Message));
  EXPECT_EQ(Text(x.Operator), Text(y.Operator));
  EXPECT_EQ(x.UserId, y.UserId);
  for (auto [p, q] : {std::pair{&x.Finish, &y.Finish}, std::pair{&x.Confirmation, &y.Confirmation}}) {
    EXPECT_EQ(p->JulianDate, q->JulianDate);
    EXPECT_EQ(p->UTCBias, q->UTCBias);
    EXPECT_EQ(p->DSTBias, q->DSTBias);
    EXPECT_EQ(Text(p->Value.String), Text(q->Value.String));
    EXPECT_EQ(Text(p->Operator), Text(q->Operator));
  }
}

TEST(AlarmInfo, NewSingleEventRecordIsLimitIndexTwo) {
  CSingleEventAlarmValueInfo r;
  EXPECT_EQ(4u, r.AlarmFlags);
  EXPECT_EQ(1u << qk_expr::aeNoLimit, r.AlarmFlags & avfLimitMask);
  EXPECT_EQ(0u, r.Value.Type);
  EXPECT_EQ(nullptr, r.Message);
}

TEST(AlarmInfo, CopyFromLeavesSeparateCopies) {
  CAlarmValueInfo source, copy;
  Fill(source);
  SetText(copy.Message, "old");  // replaced, not leaked
  copy.CopyFrom(source);
  ExpectEqual(source, copy);
  EXPECT_NE(source.Message, copy.Message);
  EXPECT_NE(source.Finish.Operator, copy.Finish.Operator);
  EXPECT_NE(source.Confirmation.Value.String, copy.Confirmation.Value.String);
  source.Done();  // the copy keeps its own
  EXPECT_EQ("boiler too hot", Text(copy.Message));
  EXPECT_EQ("eva", Text(copy.Confirmation.Operator));
  copy.Done();
}

TEST(AlarmInfo, RoundTripWithCopyGivesAnEqualRecord) {
  CAlarmValueInfo source, back;
  Fill(source);
  CTransportAlarmValueInfo flat;
  flat.FromValueInfo(source, true, false);
  EXPECT_EQ(-120, flat.Finish.Biases.UTCBias);
  flat.ToValueInfo(back, true);
  ExpectEqual(source, back);
  EXPECT_NE(source.Finish.Value.String, flat.Finish.Value.String);
  EXPECT_NE(flat.Message, back.Message);
  flat.Done();  // owns its copies, finish and confirmation values included
  source.Done();
  EXPECT_EQ("finished", Text(back.Finish.Value.String));
  back.Done();
}

TEST(AlarmInfo, RecordsFilledWithoutCopyShareAndDoNotRelease) {
  // The flat form shares the record's texts: only the record releases.
  {
    CAlarmValueInfo source;
    Fill(source);
    CTransportAlarmValueInfo flat;
    flat.FromValueInfo(source, false, false);
    EXPECT_EQ(source.Message, flat.Message);
    EXPECT_EQ(source.Confirmation.Operator, flat.Confirmation.Operator);
    flat.Done();
    EXPECT_EQ("boiler too hot", Text(source.Message));
    source.Done();
  }
  // The record shares the flat form's: only the flat form releases, and a
  // later CopyFrom into the sharing record does not free them either.
  {
    CAlarmValueInfo source;
    Fill(source);
    CTransportAlarmValueInfo flat;
    flat.FromValueInfo(source, true, true);
    source.Done();
    CAlarmValueInfo shared;
    flat.ToValueInfo(shared, false);
    EXPECT_TRUE(shared.SharesData);
    EXPECT_EQ(flat.Operator, shared.Operator);
    EXPECT_EQ(flat.Finish.Value.String, shared.Finish.Value.String);
    CAlarmValueInfo other;
    Fill(other);
    shared.CopyFrom(other);
    EXPECT_FALSE(shared.SharesData);
    EXPECT_EQ("jana", Text(flat.Operator));
    other.Done();
    shared.Done();
    flat.Done();
  }
}

}  // namespace
