// Value conversions: saturation, times, colours, encoding, texts; strings
// converted in both directions; by-reference values made, recognised and
// kept away from the plain conversions; run-time error texts.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <cstring>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/link.h"
#include "qk_main/log.h"
#include "qk_net/valuestr.h"
#include "rtbase/timing.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

TValue Real(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

// The length is passed explicitly, without the terminator. A test that builds a text this way
// hands the value to DoneValue at its end.
TValue Str(const std::string& s) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(s.size()), s.c_str());
  return v;
}

TEST(Convert, NumbersTimesAndColours) {
  // Times are scaled by 1000 and rounded by adding 0.5 before truncation: 1.2345 gives 1234.5,
  // then 1235. The inputs from -1 to -2.5 are instead truncated unscaled, so -2.5 becomes -2, or
  // 0xFFFFFFFE. Colour indexes are truncated too, 9.7 picking colour 9, and inputs outside 0 to 15
  // give 0.
  const struct {
    double in;
    DWORD card32, timeMs, color;
  } cases[] = {
      {-5.0, 0, 0xFFFFEC79u /* -4999.5 truncated */, 0},
      {5e9, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
      {1.2345, 1, 1235, 0x7F0000},
      {-1.0, 0, 0xFFFFFFFFu, 0},
      {-2.0, 0, 0xFFFFFFFEu, 0},
      {-2.5, 0, 0xFFFFFFFEu, 0},
      {-1.5, 0, 0xFFFFFFFFu, 0},
      {0.0, 0, 0, 0},
      {7.0, 7, 7000, 0xBFBFBF},
      {9.7, 9, 9700, 0xFF0000},
      {15.0, 15, 15000, 0xFFFFFF},
      {16.0, 16, 16000, 0},
  };
  for (const auto& c : cases) {
    const TValue v = Real(c.in);
    EXPECT_EQ(qk_expr::ValueToCard32(v), c.card32) << c.in;
    EXPECT_EQ(qk_expr::ValueToTimeMS(v), c.timeMs) << c.in;
    EXPECT_EQ(qk_expr::ValueColorIndexToColor(v), c.color) << c.in;
  }
  // Narrow targets clamp instead of keeping the low bits: 1000 gives 127, where its low byte would
  // read as -24.
  EXPECT_EQ(qk_expr::ValueToInt8(Real(1000)), 127);
  EXPECT_EQ(qk_expr::ValueToInt16(Real(-1e6)), -32768);
  EXPECT_EQ(qk_expr::ValueToCard8(Real(300)), 255);

  TValue card8{};
  qk_def::SetValueCard8(&card8, 1);
  // Assigning keeps the type of the target, so 1000 is clamped to 255 and the value does not
  // widen.
  qk_expr::AssignValueCard32(&card8, 1000);
  EXPECT_EQ(card8.Type, qk_def::vtCard8);
  EXPECT_EQ(card8.Card8, 255);
}

TEST(Convert, EncodingAndNumericConversion) {
  // Types 3, 8 and 9 all encode to 10, while 20, 11 and 0 encode to 1; the others listed stay as
  // they are.
  const std::pair<DWORD, DWORD> types[] = {{2, 2},   {3, 10}, {8, 10},  {9, 10}, {10, 10}, {12, 12},
                                           {13, 13}, {14, 14}, {23, 23}, {20, 1}, {11, 1},  {0, 1}};
  for (auto [in, out] : types) EXPECT_EQ(qk_expr::EncodeValueType(in), out) << in;

  TValue s = Str("12");
  // A string is refused, and both its type and its text must survive the refusal.
  EXPECT_FALSE(qk_expr::ConvertNumericValue(10, &s));
  EXPECT_EQ(s.Type, qk_def::vtString);
  EXPECT_EQ(qk_expr::CompareValueString(s, 2, "12"), 0);

  TValue i{};
  qk_def::SetValueInt16(&i, -7);
  // The refused conversion must leave -7 in place, because EncodeValue then has to turn that same
  // number into a long real.
  EXPECT_FALSE(qk_expr::ConvertNumericValue(14, &i));
  qk_expr::EncodeValue(&i);
  EXPECT_EQ(i.Type, qk_def::vtLongReal);
  EXPECT_EQ(i.LongReal, -7.0);
  qk_def::DoneValue(&s);
}

TEST(Convert, StringsBothWaysReleaseWhatTheyMake) {
  // Number to text and back, boolean and text, each through ConvertValue.
  TValue v = Real(12.5);
  // The conversion works in place, so the one value passes through number, text and boolean and is
  // released once at the end.
  qk_expr::ConvertValue(qk_def::vtString, &v);
  ASSERT_EQ(v.Type, qk_def::vtString);
  EXPECT_EQ(qk_expr::CompareValueString(v, 4, "12.5"), 0);
  qk_expr::ConvertValue(qk_def::vtLongReal, &v);
  ASSERT_EQ(v.Type, qk_def::vtLongReal);
  EXPECT_EQ(v.LongReal, 12.5);
  qk_expr::ConvertValue(qk_def::vtString, &v);
  qk_expr::ConvertValue(qk_def::vtString, &v);  // already a string: unchanged
  EXPECT_EQ(qk_expr::CompareValueString(v, 4, "12.5"), 0);
  // Only the resulting type is checked here, not which boolean "12.5" becomes.
  qk_expr::ConvertValue(qk_def::vtBoolean, &v);
  EXPECT_EQ(v.Type, qk_def::vtBoolean);
  qk_def::DoneValue(&v);

  TValue t = Str("long text that does not fit");
  char small[5];
  // The 4 is the highest index of the buffer, not its size. Five characters fill it and leave no
  // room for a terminator, hence the comparison with an explicit length.
  qk_expr::ValueToString(t, 4, small);
  EXPECT_EQ(std::string(small, 5), "long ");
  // Starts as null and receives a string of its own, which the DStrAssign with nullptr below gives
  // back.
  vdstr::TDStringA* d = nullptr;
  qk_expr::ValueToDString(t, d);
  EXPECT_EQ(utilkit::DStrCompareArray(d, 26, "long text that does not fit"), 0);
  qk_expr::AssignValueString(&t, 3, "abc");
  EXPECT_EQ(qk_expr::CompareValueString(t, 3, "abd"), -1);
  // A value that is not a string also compares as -1, so that result alone does not prove that a
  // text sorts lower.
  EXPECT_EQ(qk_expr::CompareValueString(Real(1), 3, "abc"), -1);
  const double three = 3;
  // The target type comes before the source type, and the source is read through the pointer: the
  // double 3 becomes "3" with no decimal part.
  qk_expr::SetValueType(&t, qk_def::vtString, qk_def::vtLongReal, &three);
  EXPECT_EQ(qk_expr::CompareValueString(t, 1, "3"), 0);
  qk_def::DoneValue(&t);
  utilkit::DStrAssign(d, nullptr);

  TValue b{};
  qk_def::SetValueBoolean(&b, 1);
  char buf[8];
  qk_expr::ValueToString(b, 7, buf);
  EXPECT_STREQ(buf, "true");
}

TEST(Convert, ByReferenceValuesAreMadeRecognisedAndNeverConverted) {
  qk_expr::CDataElement elem;
  elem.Type = qk_def::vtInt32 | 0x30000;  // marker bits of the type are dropped
  qk_expr::TParameter param;
  // The value starts out holding a text, so making the reference has to replace a string and not
  // just fill an empty value.
  TValue v = Str("released");
  qk_expr::SetValueVarDataElement(&v, &elem, param);
  // The low part 8 is the element's own type, and 0x10000 marks a reference to an element; an
  // array reference carries 0x20000 instead.
  EXPECT_EQ(v.Type, 0x10008u);
  EXPECT_TRUE(qk_expr::IsByReference(v.Type));
  EXPECT_EQ(param.Flag, qk_expr::pfVarDataElement);
  EXPECT_EQ(param.DataElement, &elem);
  // Set after the reference was made, yet GetValueDataElement below returns 4: the value points at
  // param and holds no copy. The parameter must therefore outlive the value.
  param.Index = 4;

  qk_expr::CDataElement* e = nullptr;
  qk::INT index = -1;
  ASSERT_TRUE(qk_expr::GetValueDataElement(v, e, index));
  EXPECT_EQ(e, &elem);
  EXPECT_EQ(index, 4);
  // The two kinds of reference exclude each other, so an element reference is not accepted as an
  // array.
  EXPECT_FALSE(qk_expr::GetValueArray(v, e, true));

  // The plain conversions see no value and change nothing.
  const DWORD faults = qk_def::FaultCount();
  EXPECT_EQ(qk_expr::ValueToInt32(v), 0);
  EXPECT_EQ(qk_expr::ValueToLongReal(v), 0.0);
  EXPECT_EQ(qk_expr::ValueToTimeMS(v), 0u);
  // Filled beforehand so that the empty result proves the buffer was written; out starts at 9
  // below for the same reason.
  char text[8] = "x";
  qk_expr::ValueToString(v, 7, text);
  EXPECT_STREQ(text, "");
  qk_expr::AssignValueInt32(&v, 5);
  qk_expr::AssignValueString(&v, 2, "ab");
  qk_expr::AssignValue(&v, Real(2));
  TValue plain = Real(1);
  // With a reference as the source the target is left alone, and plain keeps its 1.
  qk_expr::AssignValue(&plain, v);
  EXPECT_EQ(plain.LongReal, 1.0);
  double out = 9;
  qk_expr::ValueToType(v, qk_def::vtLongReal, &out);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(v.Type, 0x10008u);
  EXPECT_EQ(v.BufBlock, &param);
  EXPECT_EQ(qk_def::FaultCount(), faults);

  // Arrays; a release never frees the parameter (it lives on this stack).
  qk_expr::TParameter arrayParam;
  // SetValueArray expects the flag and the element to be filled in already, whereas
  // SetValueVarDataElement set both itself.
  arrayParam.Flag = qk_expr::pfArray;
  arrayParam.DataElement = &elem;
  qk_expr::SetValueArray(&v, &arrayParam);
  EXPECT_EQ(v.Type, 0x20008u);
  ASSERT_TRUE(qk_expr::GetValueArray(v, e, false));
  EXPECT_EQ(e, &elem);
  EXPECT_FALSE(qk_expr::GetValueDataElement(v, e, index));
  // Converting a reference to a string gives an empty text and drops the reference, but must not
  // touch arrayParam, which is checked below.
  qk_expr::ConvertValue(qk_def::vtString, &v);
  EXPECT_EQ(v.Type, qk_def::vtString);
  EXPECT_EQ(qk_expr::CompareValueString(v, 0, ""), 0);
  qk_def::DoneValue(&v);
  EXPECT_EQ(qk_def::FaultCount(), faults);
  EXPECT_EQ(arrayParam.DataElement, &elem);

  // A reference that names no live element leaves the value as it was.
  TValue keep = Real(3);
  qk_expr::TParameter p2;
  qk_expr::SetValueVarLongHandle(&keep, qk_expr::kEmptyReference, p2);
  EXPECT_EQ(keep.Type, qk_def::vtLongReal);
  qk_expr::SetValueVarLongHandle(&keep, qk_expr::DEToLongHandle(&elem), p2);
  EXPECT_EQ(keep.Type, 0x10008u);
  EXPECT_EQ(p2.DataElement, &elem);
}

TEST(Convert, ByReferenceValuesStandForTheElementsTheirLinksAreBoundTo) {
  qk_expr::CDataElement array;
  array.Type = qk_def::vtInt32;
  qk_expr::CLink element3;  // a var parameter bound to element 3 of the array
  element3.SetLinkTarget(&array, true, 3);
  qk_expr::CLink outer;  // that parameter handed on by reference
  // The 7 must never surface: the walk goes on to element3, and the index 3 of that last link is
  // the one expected.
  outer.SetLinkTarget(&element3, false, 7);
  qk_expr::CLink unbound;

  struct Case {
    const char* what;
    qk_expr::CDataElement* given;
    qk_expr::CDataElement* element;
    qk::INT index;
  };
  // The index 4 stored in the parameter holds only where no bound link supplies its own, as for
  // the plain element and the unbound link.
  const Case cases[] = {
      {"plain element", &array, &array, 4},
      {"one link", &element3, &array, 3},
      {"link to a link", &outer, &array, 3},
      {"unbound link", &unbound, &unbound, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qk_expr::TParameter param;
    TValue v{};
    qk_expr::SetValueVarDataElement(&v, c.given, param);
    param.Index = 4;
    qk_expr::CDataElement* e = nullptr;
    qk::INT index = -1;
    ASSERT_TRUE(qk_expr::GetValueDataElement(v, e, index));
    EXPECT_EQ(e, c.element);
    EXPECT_EQ(index, c.index);

    qk_expr::TParameter arrayParam;
    arrayParam.Flag = qk_expr::pfArray;
    arrayParam.DataElement = c.given;
    qk_expr::SetValueArray(&v, &arrayParam);
    // With true the links are followed to the array itself; with false the element comes back
    // exactly as given.
    ASSERT_TRUE(qk_expr::GetValueArray(v, e, true));
    EXPECT_EQ(e, c.element);
    ASSERT_TRUE(qk_expr::GetValueArray(v, e, false));
    EXPECT_EQ(e, c.given);
  }

  // Links bound to each other end the walk instead of holding it.
  qk_expr::CLink a;
  qk_expr::CLink b;
  a.SetLinkTarget(&b, false, 1);
  b.SetLinkTarget(&a, false, 2);
  qk_expr::TParameter param;
  TValue v{};
  qk_expr::SetValueVarDataElement(&v, &a, param);
  qk_expr::CDataElement* e = nullptr;
  qk::INT index = -1;
  ASSERT_TRUE(qk_expr::GetValueDataElement(v, e, index));
  // Either link is accepted, since the point is that the walk ends and still reports an element.
  EXPECT_TRUE(e == &a || e == &b);
}

TEST(Convert, TextsOfDataElementAccess) {
  char buf[128] = "";
  qk_expr::CreateUnknownAttributeMessage(127, buf, 46);
  EXPECT_STREQ(buf, "atribut není pro specifikovaný datový element definován:"_cz);

  buf[0] = 0;
  vdstr::TDStringA* s = nullptr;
  // A null string is written as an empty literal, two quotes. The same call later doubles the
  // inner quote of "it's", while AppendDStrToStr copies it bare.
  qk_expr::AppendDStrLiteralToStr(127, buf, s);
  utilkit::DStrAssignArray(s, 3, "it's");
  // The 0 is the highest index of the one-character text, not a length of zero.
  rtbase::StrAppend(127, buf, 0, " ");
  qk_expr::AppendDStrLiteralToStr(127, buf, s);
  rtbase::StrAppend(127, buf, 0, " ");
  qk_expr::AppendDStrToStr(127, buf, s);
  EXPECT_STREQ(buf, "'' 'it''s' it's");
  utilkit::DStrAssign(s, nullptr);

  // The stamp lies one hour ahead, so the first call reports 0 and sets the flag. The second call
  // sees no negative difference, which means the first one moved the stamp back to the present.
  qk::LONGLONG stamp = rtbase::ReadCounter() + rtbase::CounterFrequency() * 3600;
  qk::BOOLEAN negative = 0;
  EXPECT_EQ(qk_expr::GetHiResDifference(stamp, &negative), 0);
  EXPECT_EQ(negative, 1);
  // Cleared by hand so that a 1 left from the first call cannot be mistaken for a new result.
  negative = 0;
  EXPECT_GE(qk_expr::GetHiResDifference(stamp, &negative), 0);
  EXPECT_EQ(negative, 0);
  EXPECT_GE(qk_expr::GetHiResDifference(stamp, nullptr), 0);
}

TEST(Convert, RuntimeErrorsOnlyForRunningElements) {
  // Taking also empties the log and the stop counter, so whatever earlier tests left behind cannot
  // disturb the counts below.
  qk_main::TakeLogEntries();
  qk_main::TakeStopRequests();
  qk_test::CTestCompiler compiler;
  qk_expr::CDataElement elem;
  elem.PExpressionEngine = &compiler;

  char msg[32] = "index";
  // Without rtfRun the prefix is still put before the message, but nothing is logged and no stop
  // is requested.
  qk_expr::DoDERuntimeError(&elem, 6, "fail: ", 31, msg, nullptr);
  EXPECT_STREQ(msg, "fail: index");
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());
  EXPECT_EQ(qk_main::TakeStopRequests(), 0u);

  elem.RTFlags |= qk_expr::rtfRun;
  char m2[16] = "0123456789";
  // Six characters of prefix and ten of message fill indexes 0 to 15 exactly, so no terminator
  // follows and the text is compared by length.
  qk_expr::DoDERuntimeError(&elem, 6, "fail: ", 15, m2, nullptr);
  EXPECT_EQ(std::string(m2, 16), "fail: 0123456789");  // cut at the capacity
  compiler.Scheduler.Name = qk_expr::TStr63_{"panel"};
  compiler.Scheduler.PCompiler = &compiler;
  char m3[32] = "x";
  // The scheduler's name leads the log entry, giving "panel, e x". The earlier call passed
  // nullptr, so its entry begins with the bare comma.
  qk_expr::DoDERuntimeError(&elem, 2, "e ", 31, m3, &compiler.Scheduler);
  const auto entries = qk_main::TakeLogEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Text, ", fail: 0123456789");
  EXPECT_EQ(entries[0].Engine, &compiler);
  EXPECT_EQ(entries[1].Text, "panel, e x");
  // One stop request for each of the two errors raised while the element was running.
  EXPECT_EQ(qk_main::TakeStopRequests(), 2u);

  char stop[] = "system.StopApplication";
  // This message requests a stop without leaving a log entry. Its length is a count of characters
  // without the terminator.
  qk_main::RuntimeError(&compiler, 0, "", sizeof stop - 1, stop);
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());
  EXPECT_EQ(qk_main::TakeStopRequests(), 1u);
  // Here the 3 is the highest index, so all four characters are logged.
  qk_main::AddLogError(1, 3, "abcd");
  const auto logged = qk_main::TakeLogEntries();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Text, "abcd");
}

}  // namespace
