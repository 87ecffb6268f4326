// Values: the text forms to and from the server, block texts, the kernel's
// input and output operations, advised data, the procedures and the
// numeric conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "qk/cp1250.h"
#include "testutil.h"
#include "w32/codepage.h"
#include "utilkit/dstring.h"

namespace {

using namespace ddeclient_test;

// Reads the parameters but runs no Init, so there is no conversation: the tests call the value
// methods directly and set by hand the flags that completions would set.
class Values : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // data_sep is given in hex: 0D0A is CR LF. The block starts at channel 10, and its three
    // fields take channels 10, 11 and 12 in order.
    ASSERT_TRUE(Read(Server("decimal_char = ,\ntrue_text = ON\nfalse_text = OFF\ndata_sep = 0D0A\n"
                            "[channels]\n1 = real input, 'R'\n2 = integer input, 'I'\n3 = boolean input, 'B'\n"
                            "4 = string input, 'S'\n5 = real output, 'RO'\n6 = shortreal bidirectional, 'F'\n"
                            "7 = string output, 'SO'\n"
                            "10 = block bidirectional, 'W::1'\n[W::1]\na = longint, 'a'\nb = longint, 'b'\n"
                            "c = longint, 'c'\n")));
  }
  bool Text(DWORD channel, const std::string& text) {
    return driver->TextToValue(text.data(), DWORD(text.size()), Ch(channel)) != 0;
  }
  std::string InputString(DWORD channel) {
    auto* s = static_cast<vdstr::TDStringA*>(Ch(channel).Input.String);
    return s != nullptr ? std::string(s->Chars(), s->length) : std::string();
  }
  CBlockElem& Block() { return *driver->Blocks[0]; }
};

TEST_F(Values, TextsIntoValues) {
  EXPECT_TRUE(Text(1, "12,75"));
  EXPECT_DOUBLE_EQ(12.75, Ch(1).Input.LongReal);
  EXPECT_TRUE(Text(2, "12,75"));
  EXPECT_EQ(12, Ch(2).Input.Int16);
  EXPECT_TRUE(Text(2, " -7 \r\n"));
  EXPECT_EQ(-7, Ch(2).Input.Int16);
  EXPECT_TRUE(Text(2, "1E2"));  // not a whole number: read as a real
  EXPECT_EQ(100, Ch(2).Input.Int16);
  // A whole number out of range is not clamped: 70000 - 65536 leaves 4464 in the 16-bit channel.
  EXPECT_TRUE(Text(2, "70000"));  // the low bytes
  EXPECT_EQ(std::int16_t(70000), Ch(2).Input.Int16);
  EXPECT_FALSE(Text(2, "abc"));
  EXPECT_EQ(std::int16_t(70000), Ch(2).Input.Int16);
  // The truth texts, exactly.
  EXPECT_TRUE(Text(3, " ON "));
  EXPECT_EQ(1, Ch(3).Input.Card8);
  EXPECT_TRUE(Text(3, "OFF"));
  EXPECT_EQ(0, Ch(3).Input.Card8);
  // A 1 beforehand shows that a refused text leaves the value alone and does not clear it.
  Ch(3).Input.Card8 = 1;
  EXPECT_FALSE(Text(3, "on"));
  EXPECT_EQ(1, Ch(3).Input.Card8);
  // Numbers are read from their first 32 bytes.
  EXPECT_TRUE(Text(1, "1" + std::string(31, ' ') + "5"));
  // The 1 and the 31 blanks fill the 32 bytes, so the 5 is the first byte left out.
  EXPECT_DOUBLE_EQ(1.0, Ch(1).Input.LongReal);
  // A number is read within its delivered length only.
  EXPECT_TRUE(driver->TextToValue("42999", 2, Ch(1)));
  EXPECT_DOUBLE_EQ(42.0, Ch(1).Input.LongReal);
  EXPECT_FALSE(Text(1, ""));
  EXPECT_FALSE(Text(1, "  "));
  // Strings keep the whole text but trailing control characters.
  EXPECT_TRUE(Text(4, "abc\r\n"));
  EXPECT_EQ("abc", InputString(4));
  EXPECT_TRUE(Text(4, std::string(100, 'x') + " \0rest"));
  EXPECT_EQ(std::string(100, 'x') + " ", InputString(4));
  EXPECT_TRUE(Text(4, ""));
  EXPECT_EQ("", InputString(4));
}

TEST_F(Values, ValuesIntoTexts) {
  char buffer[64];
  // Goes in as the room in the buffer and comes back as the bytes used, so it has to be set again
  // before each call.
  DWORD length = sizeof buffer;
  Ch(5).Output.LongReal = 3.5;
  ASSERT_TRUE(driver->ValueToText(Ch(5), buffer, length));
  // Three characters and a closing zero, which is counted in a single number's text.
  EXPECT_EQ(4u, length);
  EXPECT_EQ(std::string("3,5", 4), std::string(buffer, length));
  Ch(5).Output.LongReal = NAN;
  length = sizeof buffer;
  ASSERT_TRUE(driver->ValueToText(Ch(5), buffer, length));
  EXPECT_EQ(std::string("??", 3), std::string(buffer, length));
  // 31 is refused although this text takes 3 bytes: the room asked for does not follow from the
  // value at hand.
  length = 31;
  EXPECT_FALSE(driver->ValueToText(Ch(5), buffer, length));
  // A block: 1, 2 and 3 joined by the separator.
  Ch(10).Output.Int32 = 1;
  Ch(11).Output.Int32 = 2;
  Ch(12).Output.Int32 = 3;
  length = sizeof buffer;
  ASSERT_TRUE(driver->BlockChannelsToText(Block(), buffer, length));
  // 1 + 2 + 1 + 2 + 1 bytes: separators stand between the values only, and no closing zero is
  // counted, unlike in a single channel's text. One byte less is refused below.
  EXPECT_EQ(8u, length);
  EXPECT_EQ(std::string("1\r\n2\r\n3", 8), std::string(buffer, length));
  length = 7;
  EXPECT_FALSE(driver->BlockChannelsToText(Block(), buffer, length));
}

TEST_F(Values, BlockTextsIntoChannels) {
  // The separators at both ends and the blank before the 4 make no fields of their own, so the 4
  // still belongs to channel 10.
  const std::string full = "\r\n 4\r\n5\r\n6\r\n";
  EXPECT_TRUE(driver->BlockTextToChannels(full.data(), DWORD(full.size()), Block(), smRead));
  EXPECT_EQ(4, Ch(10).Input.Int32);
  EXPECT_EQ(5, Ch(11).Input.Int32);
  EXPECT_EQ(6, Ch(12).Input.Int32);
  const std::string two = "7\r\n8";
  // Too few fields give false, but those that came are stored: channels 10 and 11 change and 12
  // keeps its 6.
  EXPECT_FALSE(driver->BlockTextToChannels(two.data(), DWORD(two.size()), Block(), smAdvise));
  EXPECT_EQ(7, Ch(10).Input.Int32);
  EXPECT_EQ(8, Ch(11).Input.Int32);
  EXPECT_EQ(6, Ch(12).Input.Int32);
  EXPECT_NE(0u, Ch(10).Status & stChanged);
  // Channel 12 got its 6 from the smRead text above, so this also shows that such a read does not
  // set stChanged.
  EXPECT_EQ(0u, Ch(12).Status & stChanged);
  EXPECT_FALSE(driver->BlockTextToChannels(nullptr, 0, Block(), smRead));
}

TEST_F(Values, GetInputAndOutputRequest) {
  ASSERT_TRUE(Text(4, "0123456789"));
  char chars[16] = {};
  qk_def::TValue v{};
  v.Type = vtDriverString;
  // The room, too small for ten characters. The call answers with the length needed and a null
  // pointer, not with a cut text, so both fields must be set again before the next try.
  v.DrvCount = 5;
  v.DrvChars = chars;
  DWORD status = 0, error = 9;
  qk_def::TUTCStamp stamp{};
  driver->GetInput3(4, &v, &status, &stamp, &error);
  EXPECT_EQ(10u, v.DrvCount);
  EXPECT_EQ(nullptr, v.DrvChars);
  EXPECT_EQ(kInputStatus, status);
  EXPECT_EQ(erNone, error);
  v.DrvCount = sizeof chars;
  v.DrvChars = chars;
  driver->GetInput3(4, &v, &status, &stamp, &error);
  EXPECT_EQ("0123456789", std::string(chars, v.DrvCount));
  // Type, direction and channel faults are logged.
  TakeLog();
  // Channel 1 holds a vtReal64, so vtReal32 is the wrong type; channel 5 is an output; 99 is not
  // configured. The three share one status and one error, and the log line tells them apart.
  const struct {
    DWORD Channel;
    DWORD Type;
    const char* Log;
  } faults[] = {{1, vtReal32, "DDE: Nesouhlasí typ - kanál 1"},
                {5, vtReal64, "DDE: Nesouhlasí směr - kanál 5"},
                {99, vtReal64, "DDE: Neplatný požadavek - kanál 99"}};
  for (const auto& f : faults) {
    qk_def::TValue w{};
    w.Type = f.Type;
    driver->GetInput3(f.Channel, &w, &status, &stamp, &error);
    EXPECT_EQ(kBadInputStatus, status);
    EXPECT_EQ(erNoChannel, error);
    const auto log = TakeLog();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(w32::Utf8ToCp1250(f.Log), log[0]);
  }
  // Output: the value is kept and a write requested.
  qk_def::TValue out{};
  out.Type = vtReal64;
  out.LongReal = 2.25;
  driver->OutputRequest3(5, out);
  EXPECT_DOUBLE_EQ(2.25, Ch(5).Output.LongReal);
  EXPECT_EQ(1, Ch(5).WriteRequested);
  EXPECT_EQ(1, driver->OutputPending);
  DWORD e = 0;
  EXPECT_FALSE(driver->OutputFinalized(5, &e));
  EXPECT_EQ(1, driver->OutputUnfinished);
  // An unknown channel counts as finished, with an error, so a caller that polls for the end does
  // not wait on it.
  EXPECT_TRUE(driver->OutputFinalized(99, &e));
  EXPECT_EQ(erNoChannel, e);
  // Failed writes are errors only with driver_crash.
  Ch(5).Status |= stWriteFailed | stWriteTimedOut;
  driver->Settings.DriverCrash = true;
  // With both flags set the timeout is the error reported, and it is reported before the write is
  // finished.
  EXPECT_FALSE(driver->OutputFinalized(5, &e));
  EXPECT_EQ(erTimedOut, e);
  Ch(5).WriteDone = 1;
  EXPECT_TRUE(driver->OutputFinalized(5, &e));
  EXPECT_EQ(erTimedOut, e) << "a finished write in error";
  Ch(5).Status &= ~(stWriteFailed | stWriteTimedOut);
  Ch(5).WriteDone = 1;
  EXPECT_TRUE(driver->OutputFinalized(5, &e));
  EXPECT_EQ(erNone, e);
}

// A finished read is handed over once: the call that returns true also clears ReadRequested and
// ReadDone, which leaves the channel free for the next request. With driver_crash an error shows
// earlier, while the result is still false.
TEST_F(Values, InputFinalizedTakesTheReadDone) {
  driver->InputRequest(1);
  EXPECT_EQ(1, Ch(1).ReadRequested);
  DWORD e = 9;
  EXPECT_FALSE(driver->InputFinalized(1, &e));
  EXPECT_EQ(erNone, e);
  Ch(1).Status |= stReadFailed;
  driver->Settings.DriverCrash = true;
  EXPECT_FALSE(driver->InputFinalized(1, &e));
  EXPECT_EQ(erFailed, e);
  Ch(1).ReadDone = 1;
  EXPECT_TRUE(driver->InputFinalized(1, &e));
  EXPECT_EQ(erFailed, e) << "a finished read in error";
  EXPECT_EQ(0, Ch(1).ReadRequested);
  EXPECT_EQ(0, Ch(1).ReadDone);
  driver->InputRequest(5);  // an output
  EXPECT_EQ(0, Ch(5).ReadRequested);
}

TEST_F(Values, AdvisedData) {
  const std::uint64_t errors = driver->Errors;
  EXPECT_FALSE(driver->DataAdvised(255, "nobody", "1", 1, kCfText, 0));
  EXPECT_EQ(errors + 1, driver->Errors);
  EXPECT_FALSE(driver->DataAdvised(255, "", "1", 1, kCfText, 0));
  EXPECT_TRUE(driver->DataAdvised(255, "R", "2,5", 3, kCfText, 0));
  EXPECT_DOUBLE_EQ(2.5, Ch(1).Input.LongReal);
  EXPECT_NE(0u, Ch(1).Status & stChanged);
  EXPECT_EQ(1, driver->ExceptionPending);
  EXPECT_TRUE(driver->DataAdvised(255, "R", nullptr, 0, kCfText, 0));   // a notice
  EXPECT_FALSE(driver->DataAdvised(255, "R", "3", 1, 2, 0));           // another format
  // The advised item is W alone; the ::1 in the parameters is not part of it. The 8 bytes are
  // split over channels 10 to 12.
  EXPECT_TRUE(driver->DataAdvised(255, "W", "1\r\n2\r\n3", 8, kCfText, 0));
  EXPECT_EQ(3, Ch(12).Input.Int32);
}

TEST_F(Values, Procedures) {
  // The result goes in by value to say which type is wanted, and by pointer to be filled.
  const auto call = [&](const std::string& text, DWORD resultType) {
    qk_def::TValue arg{};
    arg.Type = vtDriverString;
    arg.DrvCount = DWORD(text.size());
    arg.DrvChars = const_cast<char*>(text.data());
    qk_def::TValue result{};
    result.Type = resultType;
    driver->QueryProc3(arg, result, &result);
    return result;
  };
  driver->State = dsReady;
  EXPECT_EQ(1, call("connected?", vtBoolean).Boolean);
  EXPECT_EQ(1, call("  CONNECTED? ", vtInt32).Int32);
  driver->State = dsDisconnected;
  EXPECT_EQ(0, call("connected?", vtBoolean).Boolean);
  // A 32-bit result takes the low half of the 64-bit count: 0x100000007 gives 7.
  driver->Errors = 0x100000007ull;
  EXPECT_EQ(7, call("error_count", vtInt32).Int32);
  // The result types tell failure in opposite ways: an integer is 1 and a boolean 0. On success a
  // command gives an integer 0, as execute does below, or a boolean 1, as driver_disable does.
  EXPECT_EQ(1, call("no_such_thing", vtInt32).Int32);
  EXPECT_EQ(0, call("no_such_thing", vtBoolean).Boolean);
  // The execute command needs the client.
  driver->Client = new CRecordingClient;
  // The bracketed part is the command and the rest is dropped. The call notes the request and
  // returns without waiting for an answer from the server.
  EXPECT_EQ(0, call("execute [Run] now", vtInt32).Int32);
  EXPECT_STREQ("[Run]", driver->ExecuteCommand);
  EXPECT_EQ(1, driver->ExecuteRequested);
  EXPECT_EQ(1, call("driver_disable", vtBoolean).Boolean);
  EXPECT_EQ(dsDisabled, driver->State.load());
  EXPECT_EQ(0, call("driver_disable", vtBoolean).Boolean);
  EXPECT_EQ(1, call("driver_enable", vtBoolean).Boolean);
  EXPECT_EQ(1, call("timeout 0", vtInt32).Int32);
  EXPECT_EQ(0, call("execute_timeout 12", vtInt32).Int32);
  // Kept at a hundred times the argument: 12 becomes 1200.
  EXPECT_EQ(1200u, driver->ExecuteTimeout.load());
  // exception_channel takes the first changed channel.
  Ch(3).Status |= stChanged;
  Ch(6).Status |= stChanged;
  // Each call takes one channel and clears its mark, so three calls give 3, then 6, then 0 for
  // none left.
  EXPECT_EQ(3, call("exception_channel", vtInt32).Int32);
  EXPECT_EQ(6, call("exception_channel", vtInt32).Int32);
  EXPECT_EQ(0, call("exception_channel", vtInt32).Int32);
  // A channel's value by its number.
  Ch(6).Input.Real = 1.5f;  // bidirectional: the input value
  qk_def::TValue number{};
  number.Type = vtReal64;
  // A number as the argument asks for that channel's value. The fraction is cut and not rounded,
  // so 6.9 means channel 6.
  number.LongReal = 6.9;
  qk_def::TValue result{};
  result.Type = vtReal64;
  driver->QueryProc3(number, result, &result);
  EXPECT_DOUBLE_EQ(1.5, result.LongReal);
  ASSERT_TRUE(Text(4, "hello"));
  // Here a text too long for the room is cut to fit, unlike in GetInput3, which hands back no
  // characters.
  char chars[3];
  number.Type = vtInt32;
  number.Int32 = 4;
  result.Type = vtDriverString;
  result.DrvCount = sizeof chars;
  result.DrvChars = chars;
  driver->QueryProc3(number, result, &result);
  EXPECT_EQ("hel", std::string(chars, result.DrvCount));
}

// Reals going into whole types are clamped at the type's limits and cut toward zero, so -3.7 gives
// -3, and NaN gives 0. Whole numbers going into a narrower type are not clamped: 0x1234 gives
// 0x34, not 255.
TEST(NumericConversion, Saturation) {
  const struct {
    double From;
    DWORD To;
    std::int64_t Expected;
  } cases[] = {{-1, vtCard8, 0},           {300, vtCard8, 255},         {-200, vtInt8, -128},
               {200, vtInt8, 127},         {3e9, vtInt32, 2147483647},  {-3e9, vtInt32, -2147483647 - 1},
               {1e10, vtCard32, 4294967295}, {-3.7, vtInt16, -3},       {70000, vtCard16, 65535},
               {NAN, vtInt32, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From);
    TChannelValue out{};
    ConvertNumber(vtReal64, &c.From, c.To, out.Bytes);
    std::int64_t got = 0;
    switch (c.To) {
      case vtCard8: got = out.Card8; break;
      case vtCard16: got = out.Card16; break;
      case vtCard32: got = out.Card32; break;
      case vtInt8: got = out.Int8; break;
      case vtInt16: got = out.Int16; break;
      default: got = out.Int32; break;
    }
    EXPECT_EQ(c.Expected, got);
  }
  // Whole numbers keep their low bytes, and reals follow the signedness.
  const std::int16_t word = 0x1234;
  TChannelValue out{};
  ConvertNumber(vtInt16, &word, vtCard8, out.Bytes);
  EXPECT_EQ(0x34, out.Card8);
  const std::int8_t minus = -5;
  ConvertNumber(vtInt8, &minus, vtReal64, out.Bytes);
  EXPECT_EQ(-5.0, out.LongReal);
  const std::uint8_t big = 250;
  // The source type decides the sign: the same byte taken as signed would give -6.
  ConvertNumber(vtCard8, &big, vtReal32, out.Bytes);
  EXPECT_EQ(250.0f, out.Real);
}

}  // namespace
