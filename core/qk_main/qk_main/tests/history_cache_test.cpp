// The history cache of a remote section: samples found before, at,
// between and after cached ones for each search, requests answered from
// the cache or sent, the end of the data answered once, the failure mark,
// buffers of other elements and kinds, and answers outside the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "adp_recorder.h"
#include "qk_err/codes.h"
#include "qk_ipc/module.h"
#include "qk_main/history_cache.h"
#include "qk_main/serializers.h"
#include "qk_data/alarm_info.h"
#include "utilkit/dstring.h"

namespace {

using qk::DWORD;
using qk::INT;
using namespace qk_main;

qk_def::CUTC At(double t) {
  qk_def::CUTC u;
  u.JulianDate = t;
  return u;
}

// A cache whose clock is the test's and which keeps its trace lines.
class CClockedCache : public CDBCache {
 public:
  DWORD Clock = 1000;
  std::vector<std::string> Traces;
  DWORD Now() override { return Clock; }
  void WriteTrace(const std::string& line) override { Traces.push_back(line); }
};

// The section's connection: records the history requests and answers
// Answer.
class CHistoryHandler : public qk_clnt::CADPHandler {
 public:
  struct TRequest {
    DWORD Id, Element, Flags;
    double Time;
  };
  std::vector<TRequest> Requests;
  DWORD Answer = 0;
  CHistoryHandler() { Init(true, qk_clnt::afSection, nullptr, nullptr); }
  ~CHistoryHandler() override { Done(false); }
  DWORD rcldbGetTableValue(DWORD id, DWORD element, std::int32_t, qk_def::CUTC first, qk_def::CUTC, qk_def::CUTC,
                           DWORD, DWORD flags) override {
    Requests.push_back({id, element, flags, first.JulianDate});
    return Answer;
  }
};

class HistoryCacheTest : public ::testing::Test {
 protected:
  CClockedCache cache;
  CHistoryHandler handler;
  int elementA = 0, elementB = 0;

  // The server's answer to the last request: the samples (time, value)
  // running up from start, then the end of the answer.
  void AnswerLast(const std::vector<std::pair<double, std::int32_t>>& samples, DWORD start = 0,
                  DWORD result = 0) {
    const DWORD id = handler.Requests.back().Id;
    ASSERT_EQ(0u, cache.cbdbStartGetTableValueResponse(id, hrUp, start));
    adprec::Bytes records;
    for (auto [t, v] : samples) {
      adprec::Put32(records, qk_def::vtInt32);
      adprec::Put32(records, DWORD(v));
      adprec::Put32(records, 0);
      std::uint8_t date[8];
      std::memcpy(date, &t, 8);
      records.insert(records.end(), date, date + 8);
      adprec::Put32(records, 0);
      adprec::Put32(records, 0);  // biases
    }
    adprec::Bytes stream;
    adprec::Put32(stream, qk_clnt::skDatabase);
    adprec::Put32(stream, DWORD(8 + records.size()));
    stream.insert(stream.end(), records.begin(), records.end());
    qk_clnt::CCommonStream s(stream.data(), DWORD(stream.size()));
    ASSERT_EQ(0u, cache.cbdbGetTableValue(id, &s, nullptr, &handler));
    ASSERT_EQ(0u, cache.cbdbGetTableValueResponseDone(id, result));
    qk_expr::THistoryNotify record;
    const void* asked = nullptr;
    cache.FinishAnswer(id, record, asked);
  }
  DWORD Ask(const void* element, DWORD flags, double t, qk_expr::CHistoricalValueInfo& info,
            qk_def::TValue* value = nullptr) {
    const qk_def::CUTC time = At(t);
    return cache.dbGetTableValue(element, 7, &handler, flags, &time, nullptr, 0, info, value);
  }
  // Element A's values at 10, 20 and 30 in the cache.
  void FillABuffer() {
    qk_expr::CHistoricalValueInfo info;
    ASSERT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime, 20, info));
    AnswerLast({{10, 1}, {20, 2}, {30, 3}});
  }
};

TEST_F(HistoryCacheTest, SamplesBeforeAtBetweenAndAfterForEachSearch) {
  FillABuffer();
  CDBCacheBuffer* b = cache.Buffer(handler.Requests.back().Id);
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(3u, b->Occupied());
  struct TRow {
    DWORD Flags;
    double Time;
    bool Found;
    double Taken;  // the sample's time when found
    double Prev, Next;
  } rows[] = {
      {hrAtTime, 20, true, 20, 10, 30},
      {hrAtTime | hrExact, 15, false, 0, 0, 0},
      {hrAtTime | hrAtOrAfter, 15, true, 20, 10, 30},
      {hrAtTime | hrAtOrBefore, 15, true, 10, 0, 20},
      {hrAtTime, 25, true, 20, 10, 30},
      {hrNext, 5, true, 10, 0, 20},
      {hrAtTime, 5, false, 0, 0, 0},
      {hrAtTime | hrAtOrBefore, 35, true, 30, 20, 0},
      {hrPrevious, 35, true, 30, 20, 0},
      {hrAtTime | hrAtOrAfter, 35, false, 0, 0, 0},
      {hrNext, 20, true, 30, 20, 0},
      {hrPrevious, 20, true, 10, 0, 20},
      {hrNext, 30, false, 0, 0, 0},
      {hrPrevious, 10, false, 0, 0, 0},
      {hrNext, 15, true, 20, 10, 30},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "flags " << row.Flags << " at " << row.Time);
    qk_expr::CHistoricalValueInfo info;
    qk_def::TValue value{};
    EXPECT_EQ(row.Found, b->GetSample(row.Flags, -1, At(row.Time), info, &value));
    if (row.Found) {
      EXPECT_EQ(row.Taken, info.UTC.JulianDate);
      EXPECT_EQ(qk_def::vtInt32, value.Type);
      EXPECT_EQ(INT(row.Taken / 10), value.Int32);
      EXPECT_EQ(row.Prev, info.PrevUTC.JulianDate);
      EXPECT_EQ(row.Next, info.NextUTC.JulianDate);
    }
    qk_def::DoneValue(&value);
  }
}

TEST_F(HistoryCacheTest, NeighbouringRequestsAreAnsweredFromTheCache) {
  FillABuffer();
  const std::size_t sent = handler.Requests.size();
  qk_expr::CHistoricalValueInfo info;
  qk_def::TValue value{};
  EXPECT_EQ(0u, Ask(&elementA, hrAtTime | hrAtOrAfter, 15, info, &value));
  EXPECT_EQ(20.0, info.UTC.JulianDate);
  EXPECT_EQ(2, value.Int32);
  // A sequential request from that sample's state.
  qk_expr::TSequentialState state = info.SequentialState;
  state.Time = info.UTC;
  EXPECT_EQ(0u, cache.dbGetTableValue(&elementA, 7, &handler, hrNext, nullptr, &state, 0, info, &value));
  EXPECT_EQ(30.0, info.UTC.JulianDate);
  EXPECT_EQ(sent, handler.Requests.size());
  qk_def::DoneValue(&value);
}

TEST_F(HistoryCacheTest, TheDataEndIsAnsweredOnceThenTheServerIsAskedAgain) {
  qk_expr::CHistoricalValueInfo info;
  ASSERT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime, 20, info));
  AnswerLast({{10, 1}, {20, 2}, {30, 3}}, 0, kAnswerDataEnd);
  const std::size_t sent = handler.Requests.size();
  EXPECT_EQ(qk_err::ecDBNoData, Ask(&elementA, hrNext, 30, info));
  EXPECT_EQ(sent, handler.Requests.size());
  EXPECT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrNext, 30, info));
  EXPECT_EQ(sent + 1, handler.Requests.size());
}

// At its request time, before or after its samples, a buffer answers what
// its own request asked: the server's next values from a time say nothing
// about the values before it or at it; an answer around a time says
// everything about that time.
TEST_F(HistoryCacheTest, OutsideItsSamplesABufferAnswersOnlyWhatItsRequestAsked) {
  qk_expr::CHistoricalValueInfo info;
  ASSERT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrNext, 5, info));
  AnswerLast({{10, 1}, {20, 2}, {30, 3}});
  ASSERT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime, 40, info));
  AnswerLast({{10, 1}, {20, 2}, {30, 3}});
  constexpr DWORD kSent = qk_err::ecCompileProjectWait;
  struct TRow {
    DWORD Flags;
    double Time;
    DWORD Result;
    double Taken;  // the sample's time when found
  } rows[] = {
      {hrNext, 5, 0, 10},
      {hrPrevious, 5, kSent, 0},
      {hrAtTime | hrExact, 5, kSent, 0},
      {hrAtTime | hrAtOrAfter, 5, kSent, 0},
      {hrAtTime | hrAtOrBefore, 40, 0, 30},
      {hrPrevious, 40, 0, 30},
      {hrAtTime | hrExact, 40, qk_err::ecDBNoData, 0},
      {hrNext, 40, qk_err::ecDBNoData, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "flags " << row.Flags << " at " << row.Time);
    const std::size_t sent = handler.Requests.size();
    qk_def::TValue value{};
    EXPECT_EQ(row.Result, Ask(&elementA, row.Flags, row.Time, info, &value));
    EXPECT_EQ(sent + (row.Result == kSent ? 1 : 0), handler.Requests.size());
    if (row.Result == 0) {
      EXPECT_EQ(row.Taken, info.UTC.JulianDate);
      EXPECT_EQ(INT(row.Taken / 10), value.Int32);
    }
    qk_def::DoneValue(&value);
  }
}

TEST_F(HistoryCacheTest, AFailedSendingLeavesTheMarkAndItsErrorIsReturnedWithoutSending) {
  handler.Answer = 10061;
  qk_expr::CHistoricalValueInfo info;
  EXPECT_EQ(10061u, Ask(&elementA, hrAtTime, 20, info));
  EXPECT_TRUE(IsFailureMark(info.UTC));
  qk_expr::TSequentialState state = info.SequentialState;
  state.Time = info.UTC;
  const std::size_t sent = handler.Requests.size();
  EXPECT_EQ(10061u, cache.dbGetTableValue(&elementA, 7, &handler, hrNext, nullptr, &state, 0, info, nullptr));
  EXPECT_EQ(sent, handler.Requests.size());
  // The failed buffer is free again for the next request.
  handler.Answer = 0;
  EXPECT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime, 20, info));
  EXPECT_EQ(handler.Requests[0].Id, handler.Requests.back().Id);
}

TEST_F(HistoryCacheTest, ABufferOfAnotherElementOrKindNeverAnswers) {
  FillABuffer();
  const std::size_t sent = handler.Requests.size();
  qk_expr::CHistoricalValueInfo info;
  EXPECT_EQ(qk_err::ecCompileProjectWait, Ask(&elementB, hrAtTime, 20, info));
  EXPECT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime | hrAlarms, 20, info));
  EXPECT_EQ(sent + 2, handler.Requests.size());
  EXPECT_NE(handler.Requests[sent].Id, handler.Requests[sent + 1].Id);
}

TEST_F(HistoryCacheTest, UnusedBuffersAreRetiredAndThePoolGrowsByTwo) {
  FillABuffer();
  qk_expr::CHistoricalValueInfo info;
  // Four requests waiting at once: the pool of four grows by two.
  for (int i = 0; i < 4; ++i) Ask(&elementB, hrAtTime, 100 + i, info);
  EXPECT_EQ(kCacheFirstBuffers + kCacheGrowBy, cache.Buffers());
  // After 150 ms unused, element A's buffer is cleared and used again.
  const DWORD filled = handler.Requests[0].Id;
  cache.Clock += kBufferRetireMs + 1;
  EXPECT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime, 500, info));
  EXPECT_EQ(filled, handler.Requests.back().Id);
}

TEST_F(HistoryCacheTest, AnswersOutsideTheBufferOrForUnknownRequestsAreRefused) {
  qk_expr::CHistoricalValueInfo info;
  ASSERT_EQ(qk_err::ecCompileProjectWait, Ask(&elementA, hrAtTime, 20, info));
  const DWORD id = handler.Requests.back().Id;
  EXPECT_EQ(qk_err::ecDBGenericError, cache.cbdbStartGetTableValueResponse(id, hrUp, 256));
  EXPECT_EQ(qk_err::ecDBGenericError, cache.cbdbStartGetTableValueResponse(id + 40, hrUp, 0));
  EXPECT_EQ(qk_err::ecDBGenericError, cache.cbdbGetTableValueResponseDone(id + 40, 0));
  EXPECT_EQ(qk_err::ecDBGenericError, cache.cbdbTimeRangeGot(id, 0, At(1), At(2)));
  // Down from index 1: two samples fit, the third would go below 0.
  ASSERT_EQ(0u, cache.cbdbStartGetTableValueResponse(id, hrDown, 1));
  adprec::Bytes stream;
  adprec::Put32(stream, qk_clnt::skDatabase);
  adprec::Put32(stream, 8 + 3 * kHistoryValueRecord);
  for (int i = 0; i < 3; ++i) {
    adprec::Put32(stream, qk_def::vtInt32);
    for (DWORD k = 4; k < kHistoryValueRecord; k += 4) adprec::Put32(stream, 0);
  }
  qk_clnt::CCommonStream s(stream.data(), DWORD(stream.size()));
  ASSERT_EQ(0u, cache.cbdbGetTableValue(id, &s, nullptr, &handler));
  CDBCacheBuffer* b = cache.Buffer(id);
  EXPECT_EQ(0, b->First);
  EXPECT_EQ(1, b->Last);
}

// Debug channel 7 traces the end of each answer: its outcome, the
// request, and for a success the local times of the first and the last
// sample; nothing while the channel (or debug output) is off, and nothing
// for an error.
TEST_F(HistoryCacheTest, AnswersAreTracedOnlyWhileChannelSevenIsOn) {
  const DWORD saved = qk_ipc::DebugInfo.load();
  const DWORD channel = 1u | (1u << kHistoryDebugChannel);
  struct TCase {
    DWORD Info;
    DWORD Result;
    const char* Head;  // null: no line
  } cases[] = {
      {channel, 0, "$$ ADPD VALUE RESPONSE SUCCESS 1: "},
      {channel, kAnswerDataEnd, "$$ ADPD VALUE RESPONSE SUCCESS 2: "},
      {channel, kAnswerContinues, "$$ ADPD VALUE RESPONSE PENDING: "},
      {channel, qk_err::ecDBNoData, "$$ ADPD VALUE RESPONSE NO DATA: "},
      {channel, kHistoryConnectionLost, nullptr},
      {1u | (1u << 6), 0, nullptr},  // another channel
      {1u << kHistoryDebugChannel, 0, nullptr},  // debug output off
  };
  int elements[std::size(cases)] = {};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(i);
    qk_ipc::DebugInfo.store(c.Info);
    cache.Traces.clear();
    qk_expr::CHistoricalValueInfo info;
    ASSERT_EQ(qk_err::ecCompileProjectWait, Ask(&elements[i], hrAtTime, 20, info));
    const DWORD id = handler.Requests.back().Id;
    AnswerLast({{10, 1}, {20, 2}, {30, 3}}, 0, c.Result);
    if (c.Head == nullptr) {
      EXPECT_TRUE(cache.Traces.empty()) << cache.Traces.front();
      continue;
    }
    ASSERT_EQ(1u, cache.Traces.size());
    const std::string& line = cache.Traces[0];
    EXPECT_EQ(0u, line.find(c.Head)) << line;
    EXPECT_NE(std::string::npos, line.find("request " + std::to_string(id) + " ")) << line;
    EXPECT_NE(std::string::npos, line.find(qk_def::UTCToLocalString(At(20)).c_str())) << line;
    const bool success = c.Result == 0 || c.Result == kAnswerDataEnd;
    const std::string samples = std::string(qk_def::UTCToLocalString(At(10)).c_str()) + " - " +
                                qk_def::UTCToLocalString(At(30)).c_str();
    EXPECT_EQ(success, line.find(samples) != std::string::npos) << line;
  }
  qk_ipc::DebugInfo.store(saved);
}

// The callbacks of a connection that hand the server's history answers to
// the cache, keeping a copy of the last records and BLOB.
class CCacheAnswers : public qk_clnt::CADPCallbackInterface {
 public:
  CDBCache* Cache = nullptr;
  qk_clnt::CADPHandler* Handler = nullptr;
  adprec::Bytes Records, Blob;
  DWORD cbdbStartGetTableValueResponse(DWORD id, DWORD flags, DWORD word) override {
    return Cache->cbdbStartGetTableValueResponse(id, flags, word);
  }
  DWORD cbdbGetTableValue(DWORD id, qk_clnt::CCommonStream* records, qk_clnt::CCommonStream* blob) override {
    Records.assign(records->Bytes(), records->Bytes() + records->Length());
    Blob.clear();
    if (blob != nullptr) Blob.assign(blob->Bytes(), blob->Bytes() + blob->Length());
    return Cache->cbdbGetTableValue(id, records, blob, Handler);
  }
  DWORD cbdbGetTableValueResponseDone(DWORD id, DWORD result) override {
    return Cache->cbdbGetTableValueResponseDone(id, result);
  }
};

std::string TextOfAlarm(const vdstr::TDStringA* t) { return t != nullptr ? std::string(t->Chars(), t->length) : ""; }

qk_def::TValue AlarmInt(std::int32_t x) {
  qk_def::TValue v{};
  qk_def::SetValueInt32(&v, x);
  return v;
}

// Alarm records come with their texts: the message, the operator ("none"
// when the server sends none) and, for a whole alarm, the operators of the
// finish and the confirmation (the set-off's operator when the server says
// "the same"); a text beyond the BLOB is refused with its record.
TEST_F(HistoryCacheTest, AlarmRecordsBringTheirTextsFromTheServer) {
  CCacheAnswers answers;
  answers.Cache = &cache;
  qk_clnt::CADPHandler server;
  server.Init(true, qk_clnt::afSection, nullptr, &answers);
  answers.Handler = &server;
  CDBDataSerializer serializer;
  serializer.SetHandler(&server);
  const qk_def::CUTC at = At(20);
  auto ask = [&](const void* element, DWORD flags, qk_expr::CHistoricalValueInfo& into) {
    return cache.dbGetTableValue(element, 7, &handler, flags, &at, nullptr, 0, into, nullptr);
  };
  auto finish = [&](DWORD id) {
    qk_expr::THistoryNotify record;
    const void* asked = nullptr;
    cache.FinishAnswer(id, record, asked);
  };

  // A whole alarm.
  const DWORD whole = hrAtTime | hrAlarms | hrFullAlarms;
  qk_data::CAlarmValueInfo sent;
  ASSERT_EQ(qk_err::ecCompileProjectWait, ask(&elementA, whole, sent));
  DWORD id = handler.Requests.back().Id;
  sent.UTC = at;
  sent.Value = AlarmInt(1);
  sent.Priority = 3;
  sent.UserId = 9;
  utilkit::DStrAssignChars(sent.Message, "hot", 3);
  utilkit::DStrAssignChars(sent.Operator, "anna", 4);
  sent.Confirmation.Value = AlarmInt(2);
  utilkit::DStrAssignChars(sent.Confirmation.Operator, "anna", 4);  // travels as "the same"
  ASSERT_TRUE(serializer.SetKind(hkAlarms));
  ASSERT_EQ(0u, serializer.StartStoring(id, hrUp, 0));
  ASSERT_EQ(0u, serializer.AddAlarm(sent));
  ASSERT_EQ(0u, serializer.Stop(0));
  finish(id);
  qk_data::CAlarmValueInfo got;
  ASSERT_EQ(0u, ask(&elementA, whole, got));
  EXPECT_TRUE(got.UTC.Equal(at));
  EXPECT_EQ(1, got.Value.Int32);
  EXPECT_EQ(3u, got.Priority);
  EXPECT_EQ(9u, got.UserId);
  EXPECT_EQ("hot", TextOfAlarm(got.Message));
  EXPECT_EQ("anna", TextOfAlarm(got.Operator));
  EXPECT_EQ("none", TextOfAlarm(got.Finish.Operator));
  EXPECT_EQ("anna", TextOfAlarm(got.Confirmation.Operator));
  EXPECT_EQ(2, got.Confirmation.Value.Int32);

  // A single event whose operator the server does not name.
  qk_data::CSingleEventAlarmValueInfo event;
  ASSERT_EQ(qk_err::ecCompileProjectWait, ask(&elementB, hrAtTime | hrAlarms, event));
  id = handler.Requests.back().Id;
  event.UTC = at;
  event.Value = AlarmInt(4);
  utilkit::DStrAssignChars(event.Message, "low", 3);
  ASSERT_TRUE(serializer.SetKind(hkSingleEventAlarms));
  ASSERT_EQ(0u, serializer.StartStoring(id, hrUp, 0));
  ASSERT_EQ(0u, serializer.AddSingleEventAlarm(event));
  ASSERT_EQ(0u, serializer.Stop(0));
  finish(id);
  qk_data::CSingleEventAlarmValueInfo single;
  ASSERT_EQ(0u, ask(&elementB, hrAtTime | hrAlarms, single));
  EXPECT_EQ(4, single.Value.Int32);
  EXPECT_EQ("low", TextOfAlarm(single.Message));
  EXPECT_EQ("none", TextOfAlarm(single.Operator));

  // The same record with its message placed beyond the BLOB: not stored.
  int elementC = 0;
  qk_data::CSingleEventAlarmValueInfo refused;
  ASSERT_EQ(qk_err::ecCompileProjectWait, ask(&elementC, hrAtTime | hrAlarms, refused));
  id = handler.Requests.back().Id;
  adprec::Bytes records = answers.Records;
  const DWORD beyond = DWORD(answers.Blob.size()) + 4;
  for (int k = 0; k < 4; ++k) records[qk_clnt::kStreamHeader + kRecMessage + k] = std::uint8_t(beyond >> (8 * k));
  qk_clnt::CCommonStream r(records.data(), DWORD(records.size()));
  qk_clnt::CCommonStream b(answers.Blob.data(), DWORD(answers.Blob.size()));
  ASSERT_EQ(0u, cache.cbdbStartGetTableValueResponse(id, hrUp, 0));
  ASSERT_EQ(0u, cache.cbdbGetTableValue(id, &r, &b, &server));
  ASSERT_EQ(0u, cache.cbdbGetTableValueResponseDone(id, 0));
  CDBCacheBuffer* buffer = cache.Buffer(id);
  ASSERT_NE(nullptr, buffer);
  EXPECT_EQ(0u, buffer->Occupied());
  finish(id);
  server.Done(false);
}

}  // namespace
