// A local section served to in-process clients: index widths, matching,
// connecting elements and attributes, updates at time-step ends, change
// requests, written values with their confirmations, malformed requests,
// history requests (also answered from a real SQLite history database,
// with reads pending while the database reads), clients closing while time
// steps update them, and a section of a module running on its kernel
// turning active.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../qk_comp/tests/running_module.h"
#include "../../qk_comp/tests/section_fixture.h"
#include "../../qk_data/tests/data_fixture.h"
#include "adp_recorder.h"
#include "qk/cp1250.h"
#include "qk_core/core.h"
#include "qk_data/expression.h"
#include "qk_data/value.h"
#include "qk_err/codes.h"
#include "qk_main/client_stubs.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/session.h"
#include "qk_main/work_queues.h"
#include "qk_sys/scheduler.h"
#include "views/vdate.h"
#include "recording_project.h"
#include "rtbase/timing.h"
// The history database's fixtures bring the GUI toolkit's headers, whose
// keyword macros must come after the remote-data streams above.
#include "../../qk_db/tests/db_fixture.h"
#include "../../qk_db/tests/reader_fixture.h"
#include "history_answer.h"
#include "qk_db/expressions.h"
#include "qk_db/server.h"

namespace {

using adprec::Bytes;
using adprec::CRecorder;
using adprec::CRecordingCallback;
using qk::DWORD;
using namespace qk_main;

// The project of the tests: its work queues and the events it is told.
class CSectionProject : public qk_test::CRecordingProject {
 public:
  CWorkQueues Queues;
  std::vector<DWORD> Events;
  std::atomic<int> Posts{0};
  CSectionProject() {
    Queues.Init([this](qk::UINT, qk::WPARAM, qk::LPARAM) {
      ++Posts;
      return true;
    });
  }
  CWorkQueues* GetWorkQueues() override { return &Queues; }
  void NotifyEvent(DWORD event, DWORD, std::uintptr_t, DWORD) override { Events.push_back(event); }
};

// A client's stub whose connection's peer the test may give.
struct TPeerStub : CClientDataStub {
  bool HasPeer = false;
  TClientPeer Peer;
  bool GetPeer(TClientPeer& peer) override {
    if (!HasPeer) return CClientDataStub::GetPeer(peer);
    peer = Peer;
    return true;
  }
};

// An in-process client of the section: a stub of kind 10 whose callbacks
// are recorded.
struct TSectionClient {
  CRecorder Rec;
  CRecordingCallback Callback{&Rec};
  TPeerStub Stub;
  CLocalSection& Section;
  explicit TSectionClient(CLocalSection& section) : Section(section) {
    Stub.Init(qk_clnt::afModule, &section, nullptr, &Callback);
  }
  // A client that goes away is closed first (nothing when it is not listed).
  ~TSectionClient() { Section.Close(&Stub, true, 0, false, false); }
};

// The far end of a client that answers every callback with 0, from any
// thread.
namespace quiet {
// The message list names the stream classes unqualified.
using namespace qk_clnt;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class CQuietCallback : public qk_clnt::CADPCallbackInterface {
 public:
#define QK_QUIET_ANSWER(c, n, form, params, args) \
  DWORD n params override { return 0; }
#define QK_QUIET_SKIP(c, n, form, params, args)
  QK_ADP_MESSAGES(QK_QUIET_SKIP, QK_QUIET_ANSWER)
#undef QK_QUIET_ANSWER
#undef QK_QUIET_SKIP
};
#pragma GCC diagnostic pop
}  // namespace quiet

// One item of an update: the item id, the array offset and the value.
struct TUpdateItem {
  DWORD Id;
  DWORD Offset;
  double Value;
  bool operator==(const TUpdateItem&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TUpdateItem& i) {
  return o << "{" << i.Id << ", " << i.Offset << ", " << i.Value << "}";
}

DWORD StreamIndexWidth(DWORD kind) {
  switch (kind & qk_clnt::skWidthMask) {
    case qk_clnt::skWidth1: return 1;
    case qk_clnt::skWidth2: return 2;
    default: return 4;
  }
}

// The items of every update the client received, in order (values of
// numeric types only; others read as 0).
std::vector<TUpdateItem> UpdateItems(const CRecorder& rec, DWORD* width = nullptr) {
  std::vector<TUpdateItem> items;
  for (const auto* call : rec.Named("cbUpdateChangedData")) {
    const Bytes& b = call->Streams.at(0);
    const DWORD kind = adprec::Get32(b, 0);
    const DWORD w = StreamIndexWidth(kind);
    if (width != nullptr) *width = w;
    const DWORD n = (adprec::Get32(b, 4) - qk_clnt::kStreamHeader) / (w + qk_clnt::kWireValue);
    for (DWORD i = 0; i < n; ++i) {
      DWORD id = 0;
      for (DWORD k = 0; k < w; ++k) id |= DWORD(b[qk_clnt::kStreamHeader + i * w + k]) << (8 * k);
      const std::size_t at = qk_clnt::kStreamHeader + n * w + i * qk_clnt::kWireValue;
      const DWORD type = adprec::Get32(b, at);
      double v = 0;
      if ((type & 0xFF) == qk_def::vtLongReal) std::memcpy(&v, &b[at + 4], sizeof v);
      items.push_back({id, type >> 8, v});
    }
  }
  return items;
}

// Confirmations: (id, code) of valued ones, (id, kNoItem) of plain ones.
std::vector<std::pair<DWORD, DWORD>> Confirmations(const CRecorder& rec) {
  std::vector<std::pair<DWORD, DWORD>> r;
  for (const auto* call : rec.Named("cbConfirmWrittenData")) {
    const Bytes& ids = call->Streams.at(0);
    const bool valued = call->Streams.size() > 1 && !call->Streams[1].empty();
    const DWORD n = (adprec::Get32(ids, 4) - qk_clnt::kStreamHeader) / 4;
    for (DWORD i = 0; i < n; ++i) {
      const DWORD id = adprec::Get32(ids, qk_clnt::kStreamHeader + 4 * i);
      r.emplace_back(id, valued ? adprec::Get32(call->Streams[1], qk_clnt::kStreamHeader + 4 * i) : kNoItem);
    }
  }
  return r;
}

class LocalSectionTest : public ::testing::Test {
 protected:
  // The source of an array head, read by the element "arr".
  qk_test::CDataCompiler compiler{"array [2 .. 5] of real"};
  CSectionProject project;
  qk_expr::CDataElementSection* data = compiler.Section("plant");
  std::vector<qk_data::CVariable*> vars;
  // The section's module, where a test gives it one (Init and Done are the
  // test's).
  CLocalModule module;
  CLocalSection section;

  // Scalars "v0" ... holding their index, then the array "arr" when asked;
  // the section declared by the owner.
  void Make(DWORD scalars, bool withArray = false, bool runData = true, CProjectElement* owner = nullptr) {
    char msg[qk_test::kMsgHigh + 1] = "";
    for (DWORD i = 0; i < scalars; ++i) {
      const std::string name = "v" + std::to_string(i);
      auto* v = compiler.Element<qk_data::CVariable>(data, name.c_str(), qk_def::vtLongReal);
      if (runData) {
        v->InitElement(data);
        EXPECT_EQ(0u, v->CreateRunData());
        EXPECT_TRUE(v->SetValueErrorString(qk_test::kMsgHigh, msg, qk_test::Num(i), 0, qk_expr::smAssign, nullptr));
      }
      vars.push_back(v);
    }
    if (withArray) {
      auto* a = compiler.Element<qk_data::CVariable>(data, "arr", qk_def::vtLongReal);
      EXPECT_TRUE(a->ReadArrayHead(qk_test::kMsgHigh, msg, 0)) << msg;
      a->InitElement(data);
      EXPECT_EQ(0u, a->CreateRunData());
      vars.push_back(a);
    }
    section.Init(&project, owner, data, &compiler);
  }
  void Set(DWORD index, double value, qk::INT at = 0) {
    char msg[qk_test::kMsgHigh + 1] = "";
    ASSERT_TRUE(vars[index]->SetValueErrorStringInternal(qk_test::kMsgHigh, msg, qk_test::Num(value), at, 0, false))
        << msg;
  }
  double Get(DWORD index, qk::INT at = 0) {
    char msg[qk_test::kMsgHigh + 1] = "";
    qk_def::TValue v{};
    EXPECT_TRUE(vars[index]->GetValueErrorString(qk_test::kMsgHigh, msg, v, at)) << msg;
    const double r = qk_def::ValueToLongReal(v, 0);
    qk_def::DoneValue(&v);
    return r;
  }
  void TearDown() override {
    section.Done();
    if (module.Paired != nullptr) module.Done();
    project.Queues.DoneProcessData();
  }
};

TEST_F(LocalSectionTest, IndexWidthsFollowTheElementCount) {
  struct Case {
    DWORD elements, width, kind;
  } cases[] = {{255, 1, qk_clnt::stkByte}, {256, 2, qk_clnt::stkWord}, {65536, 4, qk_clnt::stkDWord}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.elements);
    qk_test::CDataCompiler c;
    auto* s = c.Section("wide");
    for (DWORD i = 0; i < k.elements; ++i) {
      const std::string name = "e" + std::to_string(i);
      c.Element<qk_data::CVariable>(s, name.c_str(), qk_def::vtLongReal);
    }
    CLocalSection wide;
    wide.Init(&project, nullptr, s, &c);
    EXPECT_EQ(k.width, wide.GetStreamItemSize());
    EXPECT_EQ(k.kind, wide.GetStreamItemSizeKind());
    wide.Done();
  }
}

TEST_F(LocalSectionTest, ConnectSendsEveryValueThenEachTimeStepOnlyWhatChanged) {
  Make(300);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, coServerDriven));
  EXPECT_TRUE(a.Stub.state.load() & qk_clnt::asConnected);
  EXPECT_EQ(qk_clnt::stAlreadyConnected, section.Connect(&a.Stub, coServerDriven));

  DWORD width = 0;
  std::vector<TUpdateItem> first = UpdateItems(a.Rec, &width);
  EXPECT_EQ(2u, width) << "300 elements take 2-byte indexes";
  ASSERT_EQ(300u, first.size());
  for (DWORD i = 0; i < first.size(); ++i) EXPECT_EQ((TUpdateItem{i, 0, double(i)}), first[i]) << "client index = section index";

  a.Rec.Calls.clear();
  Set(7, 42);
  Set(299, -1);
  section.Tracker->TimeStepEnd();
  EXPECT_EQ((std::vector<TUpdateItem>{{7, 0, 42}, {299, 0, -1}}), UpdateItems(a.Rec));

  a.Rec.Calls.clear();
  section.Tracker->TimeStepEnd();
  EXPECT_TRUE(UpdateItems(a.Rec).empty()) << "nothing changed";
}

// A client that opens the section learns who is logged in at this
// computer: the login hint (code 1) with the name in UTF-16 and its 0.
TEST_F(LocalSectionTest, AnOpenedClientIsToldTheUserLoggedInHere) {
  Make(1);
  struct TRestore {
    ~TRestore() { PublishLoginName("none"); }
  } restore;
  for (const char* user : {"anna", "none"}) {
    SCOPED_TRACE(user);
    PublishLoginName(user);
    TSectionClient a(section);
    ASSERT_EQ(0u, section.Open(0, &a.Stub));
    const auto hints = a.Rec.Named("cbDataHint");
    ASSERT_EQ(1u, hints.size());
    EXPECT_EQ(kLoginHintKind, hints[0]->Words.at(0));
    Bytes want;
    adprec::Put32(want, lhCurrentUser);
    for (const char* c = user;; ++c) {
      want.push_back(std::uint8_t(*c));
      want.push_back(0);
      if (*c == 0) break;
    }
    EXPECT_EQ(want, hints[0]->Streams.at(0));
  }
}

TEST_F(LocalSectionTest, ChosenElementsGetTheirClientIndexesAndBitsBeyondTheSectionAreIgnored) {
  Make(10);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.StartConnectElements(&a.Stub, coServerDriven));
  EXPECT_EQ(qk_err::ecConnectEmptyClientItems, section.ConnectElements(&a.Stub, nullptr));
  Bytes wrongKind = adprec::Chunk(0, Bytes(4, 0xFF));
  qk_clnt::CBitStream wrong(wrongKind.data(), DWORD(wrongKind.size()));
  EXPECT_EQ(qk_err::ecConnectBadClientItemsStream, section.ConnectElements(&a.Stub, &wrong));

  // Elements 3 and 9 from first index 2; bits past element 9 name nothing.
  Bytes bits = adprec::Chunk(kBitStreamKind, {0x82, 0xFF, 0, 0}, 2);
  qk_clnt::CBitStream chosen(bits.data(), DWORD(bits.size()));
  ASSERT_EQ(0u, section.ConnectElements(&a.Stub, &chosen));
  // A first index near the top of the range must not wrap onto element 4.
  Bytes high = adprec::Chunk(kBitStreamKind, {0, 0, 0x10, 0}, 0xFFFFFFF0u);
  qk_clnt::CBitStream wrapping(high.data(), DWORD(high.size()));
  ASSERT_EQ(0u, section.ConnectElements(&a.Stub, &wrapping));
  ASSERT_EQ(0u, section.ConnectElementsDone(&a.Stub));
  EXPECT_EQ((std::vector<TUpdateItem>{{0, 0, 3}, {1, 0, 9}}), UpdateItems(a.Rec));
}

TEST_F(LocalSectionTest, AClientWithoutConnectedElementsGetsTheEmptyAnswerAndNoUpdate) {
  Make(4);
  TSectionClient a(section), b(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Open(0, &b.Stub));
  ASSERT_EQ(0u, section.Connect(&b.Stub, 0));
  ASSERT_EQ(0u, section.StartConnectElements(&a.Stub, 0));
  Bytes none = adprec::Chunk(kBitStreamKind, {0});
  qk_clnt::CBitStream empty(none.data(), DWORD(none.size()));
  ASSERT_EQ(0u, section.ConnectElements(&a.Stub, &empty));
  ASSERT_EQ(0u, section.ConnectElementsDone(&a.Stub));
  a.Rec.Calls.clear();
  // Its request is answered, with nothing; the step's end sends it nothing.
  EXPECT_EQ(0u, section.UpdateRequestNotify(&a.Stub));
  ASSERT_EQ(1u, a.Rec.Named("cbChangedDataUpdated").size());
  EXPECT_EQ(stNoChange, a.Rec.Named("cbChangedDataUpdated")[0]->Words.at(1));
  a.Rec.Calls.clear();
  section.Tracker->TimeStepEnd();
  EXPECT_TRUE(a.Rec.Named("cbStartUpdatingChangedData").empty());
  EXPECT_TRUE(a.Rec.Named("cbChangedDataUpdated").empty());

  // The connected one, with nothing new, gets the empty answer.
  b.Rec.Calls.clear();
  EXPECT_EQ(0u, section.UpdateRequestNotify(&b.Stub));
  ASSERT_EQ(1u, b.Rec.Named("cbChangedDataUpdated").size());
  EXPECT_EQ(stNoChange, b.Rec.Named("cbChangedDataUpdated")[0]->Words.at(1));
  // And a change is announced instead of sent.
  b.Rec.Calls.clear();
  Set(1, 5);
  section.UpdateRequestNotify(&b.Stub);
  EXPECT_EQ(1u, b.Rec.Named("cbDataChanged").size());
  EXPECT_TRUE(UpdateItems(b.Rec).empty());
}

TEST_F(LocalSectionTest, EachRequestDuringTheStepGetsItsOwnAnswerAtTheStepsEnd) {
  Make(4);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, 0));
  a.Rec.Calls.clear();
  // Two requests while the step runs: nothing goes out before its end.
  section.StepBegins();
  Set(1, 5);
  ASSERT_EQ(0u, section.CheckUpdates(&a.Stub, 7));
  ASSERT_EQ(0u, section.CheckUpdates(&a.Stub, 0));
  EXPECT_TRUE(a.Rec.Named("cbChangedDataUpdated").empty());
  section.StepEnds();
  // Each answered under its own number, in order, the first with the
  // step's value.
  const auto answers = a.Rec.Named("cbChangedDataUpdated");
  ASSERT_EQ(2u, answers.size());
  EXPECT_EQ(7u, answers[0]->Words.at(0));
  EXPECT_EQ(0u, answers[1]->Words.at(0));
  EXPECT_EQ((std::vector<TUpdateItem>{{1, 0, 5}}), UpdateItems(a.Rec));
}

TEST_F(LocalSectionTest, MatchingAnswersEachDescription) {
  Make(2, true);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  qk_data::CVariable* arr = vars.back();
  const DWORD scalarWord = (vars[0]->Kind & ~kElementTypeMask) | vars[0]->Type;
  const DWORD arrayWord = (arr->Kind & ~kElementTypeMask) | arr->Type;
  Bytes items;
  auto add = [&items](DWORD word, const std::string& name, qk::INT low = 0, qk::INT high = -1) {
    adprec::Put32(items, word);
    adprec::PutCounted(items, name);
    if (word & kElementIsArray) {
      adprec::Put32(items, DWORD(low));
      adprec::Put32(items, DWORD(high));
    }
  };
  add(scalarWord, "v1");
  add(scalarWord, "nothing");
  add((scalarWord ^ 0x100) , "v0");  // a kind bit that must match
  add((scalarWord & ~kElementTypeMask) | qk_def::vtBoolean, "v0");
  add(arrayWord, "arr", 0, 9);  // the element's range lies inside
  add(arrayWord, "arr", 3, 4);  // the element's range is wider
  Bytes chunk = adprec::Chunk(qk_clnt::skValues, items);
  qk_clnt::CChunkedStream stream(chunk.data(), DWORD(chunk.size()));

  ASSERT_EQ(0u, section.StartQueryAndMatchElements(&a.Stub, 3, true));
  ASSERT_EQ(0u, section.QueryAndMatchElements(&a.Stub, &stream));
  ASSERT_EQ(0u, section.QueryAndMatchElementsDone(&a.Stub, 0));
  ASSERT_EQ(1u, a.Rec.Named("cbQueryElementsResponse").size());
  const Bytes& answer = a.Rec.Named("cbQueryElementsResponse")[0]->Streams.at(0);
  std::vector<std::pair<DWORD, DWORD>> results;
  for (std::size_t at = qk_clnt::kChunkHeader; at + 4 <= answer.size();) {
    const DWORD index = adprec::Get32(answer, at);
    at += 4;
    DWORD code = 0;
    if (index == kNoItem) code = adprec::Get32(answer, at), at += 4;
    results.emplace_back(index, code);
  }
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{1, 0},
                                                   {kNoItem, qk_err::ecUnknownIdentifier},
                                                   {kNoItem, qk_err::ecQueryMatchBadKindOrType},
                                                   {kNoItem, qk_err::ecQueryMatchBadKindOrType},
                                                   {2, 0},
                                                   {kNoItem, qk_err::ecQueryMatchBadArrayRange}}),
            results);
}

TEST_F(LocalSectionTest, AnExactMatchWithAnotherCountFailsEveryLaterChunk) {
  Make(3);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.StartQueryAndMatchElements(&a.Stub, 4, true));
  ASSERT_EQ(1u, a.Rec.Named("cbQueryElementsResponseDone").size());
  EXPECT_EQ(qk_err::ecQueryMatchBadNumberOfElements, a.Rec.Named("cbQueryElementsResponseDone")[0]->Words.at(0));
  Bytes chunk = adprec::Chunk(qk_clnt::skValues, {});
  qk_clnt::CChunkedStream stream(chunk.data(), DWORD(chunk.size()));
  EXPECT_EQ(qk_err::ecQueryMatchBadNumberOfElements, section.QueryAndMatchElements(&a.Stub, &stream));
  EXPECT_EQ(qk_err::ecQueryMatchBadNumberOfElements, section.QueryAndMatchElements(&a.Stub, &stream));
  EXPECT_EQ(qk_err::ecQueryMatchBadNumberOfElements, section.QueryAndMatchElementsDone(&a.Stub, 0));
}

TEST_F(LocalSectionTest, TheFirstUpdateAfterAnAttributeConnectionCarriesTheAttributesRemovedAfterIt) {
  Make(2);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, coAttributesFollow));
  a.Rec.Calls.clear();
  qk_clnt::TAttributeSet mask;
  mask.bits[qk_data::vaComment / 8] |= 1u << (qk_data::vaComment % 8);
  mask.bits[qk_data::vaType / 8] |= 1u << (qk_data::vaType % 8);
  ASSERT_EQ(0u, section.StartConnectAttributes(&a.Stub, mask));
  Bytes bits = adprec::Chunk(kBitStreamKind, {0x02});
  qk_clnt::CBitStream chosen(bits.data(), DWORD(bits.size()));
  ASSERT_EQ(0u, section.ConnectAttributes(&a.Stub, &chosen));
  ASSERT_EQ(0u, section.ConnectAttributesDone(&a.Stub));
  std::vector<DWORD> ids;
  for (const TUpdateItem& i : UpdateItems(a.Rec)) ids.push_back(i.Id);
  // Element 0: value only; element 1: its attributes, then its value.
  EXPECT_EQ((std::vector<DWORD>{0, 256 + qk_data::vaType, 256 + qk_data::vaComment, 256}), ids);
  ASSERT_NE(nullptr, a.Stub.AttributeSet);
  EXPECT_EQ(0, a.Stub.AttributeSet->bits[qk_data::vaComment / 8] & (1u << (qk_data::vaComment % 8)));
  EXPECT_NE(0, a.Stub.AttributeSet->bits[qk_data::vaType / 8] & (1u << (qk_data::vaType % 8)));
}

// A stream of written values: indexes, values, confirmation ids.
struct TWrite {
  DWORD Index;
  DWORD Offset;
  double Value;
  DWORD Id;
};
Bytes WrittenValues(const std::vector<TWrite>& writes, DWORD extraKind = 0) {
  Bytes b;
  adprec::Put32(b, qk_clnt::skIndex | qk_clnt::skValues | qk_clnt::skWidth2 | extraKind);
  adprec::Put32(b, DWORD(8 + writes.size() * (2 + 12 + 4)));
  for (const TWrite& w : writes) b.push_back(std::uint8_t(w.Index)), b.push_back(std::uint8_t(w.Index >> 8));
  for (const TWrite& w : writes) {
    adprec::Put32(b, qk_def::vtLongReal | (w.Offset << 8));
    std::uint8_t bytes[8];
    std::memcpy(bytes, &w.Value, 8);
    b.insert(b.end(), bytes, bytes + 8);
  }
  for (const TWrite& w : writes) adprec::Put32(b, w.Id);
  return b;
}

TEST_F(LocalSectionTest, WrittenValuesAreConfirmedAndBadItemsWriteNothingOutsideAnElement) {
  Make(3, true);  // v0 v1 v2, arr[2..5] at index 3
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, 0));
  Bytes b = WrittenValues({{0, 0, 7, 100},
                           {40, 0, 1, 101},           // no such element
                           {3, 4, 1, 102},            // offset beyond arr's four values
                           {3, 0xFFFFFF, 1, 103},     // the largest offset
                           {1, 1, 1, 104},            // a scalar has no offsets
                           {3, 3, 9, 105}});          // arr[5]
  qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
  ASSERT_EQ(0u, section.StartUpdatingChangedData(&a.Stub, 77));
  ASSERT_EQ(0u, section.UpdateChangedData(&a.Stub, 77, &values, nullptr));
  ASSERT_EQ(0u, section.ChangedDataUpdated(&a.Stub, 77, 0));
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{100, 0},
                                                   {101, qk_err::ecBadValueIndex},
                                                   {102, qk_err::ecBadValueIndex},
                                                   {103, qk_err::ecBadValueIndex},
                                                   {104, qk_err::ecBadValueIndex},
                                                   {105, 0}}),
            Confirmations(a.Rec));
  EXPECT_EQ(7, Get(0));
  EXPECT_EQ(1, Get(1));
  EXPECT_EQ(9, Get(3, 5));
  for (qk::INT i = 2; i < 5; ++i) EXPECT_EQ(0, Get(3, i));

  // A stream of another kind is refused whole.
  Bytes plain = b;
  plain[1] = 0;  // skValues cleared
  qk_clnt::CValueStream2 wrong(plain.data(), DWORD(plain.size()));
  EXPECT_EQ(qk_err::ecGenericCompileError, section.UpdateChangedData(&a.Stub, 78, &wrong, nullptr));
  EXPECT_EQ(qk_err::ecGenericCompileError, section.UpdateChangedData(&a.Stub, 78, nullptr, nullptr));
}

// Through the in-process request interface, a burst the client ends with a
// non-zero result goes back to it as it is: the section neither confirms
// nor answers it. A burst ended with 0 is confirmed.
TEST_F(LocalSectionTest, AClientsBurstEndedWithAnErrorDoesNotReachTheSection) {
  Make(3);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, 0));
  const struct {
    DWORD result;
    bool reached;
  } cases[] = {{qk_err::ecClientNotOpened, false}, {0, true}};
  for (const auto& c : cases) {
    a.Rec.Calls.clear();
    Bytes b = WrittenValues({{1, 0, 7, 200}});
    qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
    ASSERT_EQ(0u, a.Stub.OwnRequest.clStartUpdatingChangedData(77, 0));
    ASSERT_EQ(0u, a.Stub.OwnRequest.clUpdateChangedData(77, &values, nullptr));
    EXPECT_EQ(c.result, a.Stub.OwnRequest.clChangedDataUpdated(77, c.result));
    EXPECT_EQ(c.reached ? 1u : 0u, a.Rec.Named("cbWrittenDataConfirmed").size()) << c.result;
    using TConfirmed = std::vector<std::pair<DWORD, DWORD>>;
    const TConfirmed want = c.reached ? TConfirmed{{200, 0}} : TConfirmed{};
    EXPECT_EQ(want, Confirmations(a.Rec)) << c.result;
  }
}

// The copy that serves a synchronised section hands a client's write to its
// passive peer (a server-driven client) before it confirms the write, not
// only at the end of its next time step: a confirmed value is on both.
TEST_F(LocalSectionTest, ASynchronisedSectionHandsAWriteToItsPeerBeforeItConfirmsIt) {
  data->Scope |= afSynchronizedSection;
  Make(2);
  section.SyncSetActive();
  TSectionClient writer(section), peer(section);
  ASSERT_EQ(0u, section.Open(0, &writer.Stub));
  ASSERT_EQ(0u, section.Connect(&writer.Stub, 0));
  ASSERT_EQ(0u, section.Open(0, &peer.Stub));
  ASSERT_EQ(0u, section.Connect(&peer.Stub, coServerDriven));
  peer.Rec.Calls.clear();
  Bytes b = WrittenValues({{1, 0, 7, 100}});
  qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
  ASSERT_EQ(0u, section.StartUpdatingChangedData(&writer.Stub, 77));
  ASSERT_EQ(0u, section.UpdateChangedData(&writer.Stub, 77, &values, nullptr));
  ASSERT_EQ(0u, section.ChangedDataUpdated(&writer.Stub, 77, 0));
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{100, 0}}), Confirmations(writer.Rec));
  EXPECT_EQ((std::vector<TUpdateItem>{{1, 0, 7}}), UpdateItems(peer.Rec));

  // The time step after it has nothing more to send.
  peer.Rec.Calls.clear();
  section.Tracker->TimeStepEnd();
  EXPECT_TRUE(UpdateItems(peer.Rec).empty());
}

// The hand-over before the confirmation lasts only while the passive peer
// is there: whichever way its connection ends (a disconnect, its link cut
// or its keep-alive given up, the section stopping or turning passive),
// and however often it finished connecting, a write afterwards is handled
// as in a section that never had such a client. What shows it: a writer
// that asked to be told of changes hears of its write only at the step's
// end, not before the write is confirmed.
TEST_F(LocalSectionTest, ASynchronisedSectionHandsWritesOverOnlyWhileItsPeerIsConnected) {
  data->Scope |= afSynchronizedSection;
  Make(2);
  section.SyncSetActive();
  std::unique_ptr<TSectionClient> writer;
  const auto connectWriter = [&] {
    writer = std::make_unique<TSectionClient>(section);
    ASSERT_EQ(0u, section.Open(0, &writer->Stub));
    ASSERT_EQ(0u, section.Connect(&writer->Stub, 0));
  };
  connectWriter();
  // A write of the writer, which asked to be told of changes: whether it
  // was told before its confirmation.
  DWORD id = 100;
  const auto toldBeforeConfirmed = [&] {
    writer->Rec.Calls.clear();
    writer->Stub.state.fetch_or(qk_clnt::asNotifyRequested);
    ++id;
    Bytes b = WrittenValues({{1, 0, double(id), id}});
    qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
    EXPECT_EQ(0u, section.StartUpdatingChangedData(&writer->Stub, id));
    EXPECT_EQ(0u, section.UpdateChangedData(&writer->Stub, id, &values, nullptr));
    EXPECT_EQ(0u, section.ChangedDataUpdated(&writer->Stub, id, 0));
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{id, 0}}), Confirmations(writer->Rec));
    const bool told = !writer->Rec.Named("cbDataChanged").empty();
    // The step's end tells it in any case.
    section.Tracker->TimeStepEnd();
    EXPECT_FALSE(writer->Rec.Named("cbDataChanged").empty());
    return told;
  };
  EXPECT_FALSE(toldBeforeConfirmed()) << "no peer ever connected";

  using TEnd = std::function<void(CClientDataStub&)>;
  const TEnd disconnects = [&](CClientDataStub& peer) {
    EXPECT_EQ(0u, section.Disconnect(&peer));
    EXPECT_EQ(0u, section.Close(&peer, false, 0, false, false));
  };
  // What the stream does to its handlers when the link is lost or the
  // keep-alive's watchdog gives the peer up.
  const TEnd connectionEnds = [](CClientDataStub& peer) { peer.TerminateConnection(0, w32::WSAECONNRESET, true); };
  const TEnd sectionStops = [&](CClientDataStub&) { EXPECT_EQ(0u, section.Stop(false)); };
  const TEnd sectionTurnsPassive = [&](CClientDataStub&) {
    section.SyncSetPassive(0);
    section.SyncSetActive();
  };
  struct Case {
    const char* how;
    bool twice;  // the peer finished connecting twice
    TEnd end;
  } cases[] = {
      {"disconnects, then closes", false, disconnects},
      {"its connection ends", false, connectionEnds},
      {"finished connecting twice, its connection ends", true, connectionEnds},
      {"finished connecting twice, disconnects", true, disconnects},
      {"the section stops", false, sectionStops},
      {"the section turns passive", false, sectionTurnsPassive},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    TSectionClient peer(section);
    ASSERT_EQ(0u, section.Open(0, &peer.Stub));
    ASSERT_EQ(0u, section.Connect(&peer.Stub, coServerDriven));
    if (k.twice) {
      ASSERT_EQ(0u, section.ConnectElementsDone(&peer.Stub));
    }
    EXPECT_EQ(1u, section.ServerDrivenClients());
    EXPECT_TRUE(toldBeforeConfirmed()) << "the peer is connected";
    k.end(peer.Stub);
    EXPECT_FALSE(section.LookupClient(&peer.Stub));
    EXPECT_EQ(0u, section.ServerDrivenClients());
    if (!section.LookupClient(&writer->Stub)) connectWriter();
    EXPECT_FALSE(toldBeforeConfirmed()) << "the peer is gone";
  }
}

// Only the confirmed active copy of a pair applies a client's write: a
// copy that has not taken the role yet, or whose service asked nothing for
// longer than the role outlasts (its next step gives the role up), fails
// each write and keeps its values; the active one asked in time applies it.
TEST_F(LocalSectionTest, OnlyTheConfirmedActiveCopyAppliesAClientsWrite) {
  data->Scope |= afSynchronizedSection;
  Make(2);
  TSectionClient writer(section);
  ASSERT_EQ(0u, section.Open(0, &writer.Stub));
  ASSERT_EQ(0u, section.Connect(&writer.Stub, 0));
  const auto write = [&](double value, DWORD id) {
    writer.Rec.Calls.clear();
    Bytes b = WrittenValues({{1, 0, value, id}});
    qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
    EXPECT_EQ(0u, section.StartUpdatingChangedData(&writer.Stub, id));
    EXPECT_EQ(0u, section.UpdateChangedData(&writer.Stub, id, &values, nullptr));
    EXPECT_EQ(0u, section.ChangedDataUpdated(&writer.Stub, id, 0));
    return Confirmations(writer.Rec);
  };
  using TConfirmed = std::vector<std::pair<DWORD, DWORD>>;
  // Starting: neither active nor passive yet.
  const auto initial = Get(1);
  EXPECT_EQ((TConfirmed{{100, qk_err::ecUnableToConnectPassiveSynchronizedSection}}), write(7, 100));
  EXPECT_EQ(initial, Get(1));
  section.SyncSetActive();
  ASSERT_NE(qk_srv::kSwitchedOff, section.ServiceSilenceLimitMs.load());
  EXPECT_EQ((TConfirmed{{101, 0}}), write(8, 101));
  EXPECT_EQ(8, Get(1));
  // The service silent beyond the limit (a hanging service, or this
  // process stopped meanwhile): before the next step says so.
  section.ServiceAsked.store(rtbase::TickCount() - section.ServiceSilenceLimitMs.load() - 1000);
  EXPECT_EQ((TConfirmed{{102, qk_err::ecPassiveSetDueToKeepAliveFailure}}), write(9, 102));
  EXPECT_EQ(8, Get(1));
  // Asked again in time, the copy applies writes again.
  section.ServiceAskedAlive();
  EXPECT_EQ((TConfirmed{{103, 0}}), write(10, 103));
  EXPECT_EQ(10, Get(1));
}

// The module of a pair's copy runs a client's call only while the copy
// may confirm a write: a call queued meanwhile from the connection's
// thread is answered, when the manager's thread comes to it, with the
// reason the copy does not serve, and never runs; the turn to passive
// closes the module's clients, so that they go to the active copy.
TEST_F(LocalSectionTest, APairsModuleRunsCallsOnlyWhileTheCopyServes) {
  data->Scope |= afSynchronizedSection;
  module.Init(&project, nullptr, nullptr, nullptr);
  Make(1, false, true, &module);
  CRecorder rec;
  CRecordingCallback callback{&rec};
  CClientCodeStub caller;
  caller.Init(qk_clnt::afModule, &module, nullptr, &callback);
  ASSERT_EQ(0u, module.Open(0, &caller));
  // A call of the caller queued from another thread, then taken by this
  // one (the manager's): the code it was answered with. A call that runs
  // finds no instrument here and says so.
  constexpr DWORD kRan = qk_err::ecUnknownCalledInstrument;
  DWORD id = 0;
  const auto call = [&] {
    rec.Calls.clear();
    auto* c = new CRPCServerStackElem;
    c->Init(kCallOfModule, &module, nullptr, &caller, ++id, 1, 0x101, 0);
    c->State = rcsQueued;
    std::thread([&] { project.Queues.RegisterRPCElem(rpcModuleCall, c); }).join();
    project.Queues.FlushRPCStack(kFlushNow);
    const auto answers = rec.Named("cbiCall");
    return answers.size() == 1 && answers[0]->Words.at(0) == id ? answers[0]->Words.at(1) : 0xFFFFFFFFu;
  };
  struct TCase {
    const char* Copy;
    std::function<void()> Make;
    DWORD Answer;
  };
  const TCase cases[] = {
      {"starting", [] {}, qk_err::ecUnableToConnectPassiveSynchronizedSection},
      {"active", [&] { section.SyncSetActive(); }, kRan},
      // Its service silent beyond what the role outlasts: the other copy
      // may serve meanwhile.
      {"unasked",
       [&] { section.ServiceAsked.store(rtbase::TickCount() - section.ServiceSilenceLimitMs.load() - 1000); },
       qk_err::ecPassiveSetDueToKeepAliveFailure},
      {"asked again", [&] { section.ServiceAskedAlive(); }, kRan},
  };
  for (const TCase& c : cases) {
    c.Make();
    EXPECT_EQ(c.Answer, call()) << c.Copy;
  }
  rec.Calls.clear();
  section.SyncSetPassive(0);
  EXPECT_FALSE(module.LookupClient(&caller));
  ASSERT_EQ(1u, rec.Named("cbClosed").size());
  EXPECT_EQ(qk_err::ecCloseDuringSetPassive, rec.Named("cbClosed")[0]->Words.at(2));
  EXPECT_EQ(qk_err::ecUnableToConnectPassiveSynchronizedSection, module.StandbyRefusal());
}

// The active copy of a pair logs when its passive copy (a server-driven
// client) stops taking the values and when it takes them again: once a
// change, whether its connection stops answering the keep-alive or ends,
// and whether it answers again or connects anew. Another client, a
// connection of the copy older than the one it connected anew on (whose end
// a link that comes back tells late), or a copy that gave the role up,
// logs nothing.
TEST_F(LocalSectionTest, TheActiveCopyLogsWhenItsPassiveCopyStopsAndTakesTheValuesAgain) {
  data->Scope |= afSynchronizedSection;
  Make(2);
  const std::string lost = "Pasivní kopie synchronizované sekce přestala přebírat data: plant, klient "_cz;
  const std::string back = "Pasivní kopie synchronizované sekce opět přebírá data: plant, klient "_cz;
  // The informative lines taken since the last call.
  const auto lines = [] {
    std::vector<std::string> texts;
    for (const TLogEntry& e : TakeLogEntries())
      if (e.Flag & kLogMessage) texts.push_back(e.Text);
    return texts;
  };
  using TLines = std::vector<std::string>;
  section.SyncSetActive();
  lines();
  TSectionClient reader(section);
  ASSERT_EQ(0u, section.Open(0, &reader.Stub));
  ASSERT_EQ(0u, section.Connect(&reader.Stub, 0));
  // The passive copy logs in as nobody from its computer, which every
  // loopback address calls "localhost": the line names its address.
  TSectionClient peer(section);
  peer.Stub.HasPeer = true;
  peer.Stub.Peer.address = 0x0300007F;  // 127.0.0.3, network order
  std::snprintf(peer.Stub.Peer.name, sizeof peer.Stub.Peer.name, "localhost");
  const std::string copy = "127.0.0.3 (localhost)";
  ASSERT_EQ(0u, section.Open(0, &peer.Stub));
  ASSERT_EQ(0u, section.Connect(&peer.Stub, coServerDriven));
  EXPECT_EQ(TLines{}, lines()) << "the first connection of the passive copy";
  // A reader's silence says nothing of the pair.
  reader.Stub.PeerSilent();
  reader.Stub.PeerAnswersAgain();
  EXPECT_EQ(TLines{}, lines());
  // The passive copy's link cut: one line, however often the keep-alive
  // fails; one again when it answers.
  peer.Stub.PeerSilent();
  peer.Stub.PeerSilent();
  EXPECT_EQ(TLines{lost + copy}, lines());
  peer.Stub.PeerAnswersAgain();
  peer.Stub.PeerAnswersAgain();
  EXPECT_EQ(TLines{back + copy}, lines());
  // Its connection ends (the copy was killed), then it connects anew.
  ASSERT_EQ(0u, section.Close(&peer.Stub, false, 0, false, false));
  EXPECT_EQ(TLines{lost + copy}, lines());
  TSectionClient again(section);
  ASSERT_EQ(0u, section.Open(0, &again.Stub));
  ASSERT_EQ(0u, section.Connect(&again.Stub, coServerDriven));
  EXPECT_EQ(TLines{back + kUnknownPeer}, lines());
  // It connects anew before its last connection's end came: what that
  // one says is no news, the new one's end is.
  TSectionClient newer(section);
  ASSERT_EQ(0u, section.Open(0, &newer.Stub));
  ASSERT_EQ(0u, section.Connect(&newer.Stub, coServerDriven));
  again.Stub.PeerSilent();
  again.Stub.PeerAnswersAgain();
  ASSERT_EQ(0u, section.Close(&again.Stub, false, 0, false, false));
  EXPECT_EQ(TLines{}, lines());
  ASSERT_EQ(0u, section.Close(&newer.Stub, false, 0, false, false));
  EXPECT_EQ(TLines{lost + kUnknownPeer}, lines());
  TSectionClient last(section);
  ASSERT_EQ(0u, section.Open(0, &last.Stub));
  ASSERT_EQ(0u, section.Connect(&last.Stub, coServerDriven));
  EXPECT_EQ(TLines{back + kUnknownPeer}, lines());
  // The copy giving the role up closes its clients without a word of
  // them, and what their connections say afterwards is no news.
  section.SyncSetPassive(0);
  last.Stub.PeerSilent();
  EXPECT_EQ(TLines{}, lines());
}

// A copy that gives the active role up says in one line how many writes
// it confirmed while no passive copy took its values (the copy it takes
// the values from next overwrites them), and since when: writes a
// connected passive copy takes are not counted, and those before it
// connected are its too; a copy with none says nothing.
TEST_F(LocalSectionTest, ACopyGivingTheRoleUpLogsTheWritesItConfirmedAlone) {
  data->Scope |= afSynchronizedSection;
  Make(2);
  const std::string alone =
      "Synchronizovaná sekce přešla do pasivního režimu se zápisy potvrzenými jen touto kopií: plant, počet zápisů: "_cz;
  const auto lines = [] {
    std::vector<std::string> texts;
    for (const TLogEntry& e : TakeLogEntries())
      if (e.Flag & kLogMessage) texts.push_back(e.Text);
    return texts;
  };
  TSectionClient writer(section);
  ASSERT_EQ(0u, section.Open(0, &writer.Stub));
  ASSERT_EQ(0u, section.Connect(&writer.Stub, 0));
  DWORD id = 200;
  const auto write = [&](int times) {
    for (int i = 0; i < times; ++i, ++id) {
      Bytes b = WrittenValues({{1, 0, double(id), id}});
      qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
      EXPECT_EQ(0u, section.StartUpdatingChangedData(&writer.Stub, id));
      EXPECT_EQ(0u, section.UpdateChangedData(&writer.Stub, id, &values, nullptr));
      EXPECT_EQ(0u, section.ChangedDataUpdated(&writer.Stub, id, 0));
    }
  };
  write(2);  // refused: not active yet
  section.SyncSetActive();
  write(3);
  TSectionClient peer(section);
  ASSERT_EQ(0u, section.Open(0, &peer.Stub));
  ASSERT_EQ(0u, section.Connect(&peer.Stub, coServerDriven));
  write(2);  // the passive copy takes them, and the three before
  peer.Stub.PeerSilent();
  lines();
  const std::time_t before = std::time(nullptr);
  write(4);
  section.SyncSetPassive(0);
  const std::vector<std::string> said = lines();
  ASSERT_EQ(1u, said.size()) << ::testing::PrintToString(said);
  ASSERT_EQ(0u, said[0].rfind(alone + "4, od ", 0)) << said[0];
  // Since the first of them, in the framework's date and time texts.
  std::tm local{};
  localtime_r(&before, &local);
  char date[64] = {};
  vdate::DMYtoDateString(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, sizeof date - 1, date);
  EXPECT_NE(std::string::npos, said[0].find(date)) << said[0];
  // Active again, and passive without a write alone: no line.
  section.SyncSetActive();
  section.SyncSetPassive(0);
  EXPECT_EQ(std::vector<std::string>{}, lines());
}

TEST_F(LocalSectionTest, AnAttributeWriteIsConfirmedOnlyWhenItFails) {
  Make(2);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, 0));
  // Attribute form: index = element × 256 + attribute; attribute 17
  // (the section's automatic choice of its server) takes a number, the
  // type attribute refuses any write.
  constexpr DWORD kChooseServer = 17;
  Bytes b = WrittenValues({{1 * 256 + kChooseServer, 0, 3, 200}, {1 * 256 + qk_data::vaType, 0, 3, 201}},
                          vsAttributeForm);
  qk_clnt::CValueStream2 values(b.data(), DWORD(b.size()));
  ASSERT_EQ(0u, section.StartUpdatingChangedData(&a.Stub, 5));
  ASSERT_EQ(0u, section.UpdateChangedData(&a.Stub, 5, &values, nullptr));
  ASSERT_EQ(0u, section.ChangedDataUpdated(&a.Stub, 5, 0));
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{201, qk_err::ecUnableToSetValue}}), Confirmations(a.Rec));
}

TEST_F(LocalSectionTest, HistoryRequestsCheckTheirElementAndAnEmptyTableIsAnsweredAtOnce) {
  Make(2, true);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, 0));
  const qk_def::CUTC t{};
  EXPECT_EQ(qk_err::ecBadElementIndex, section.cldbGetTableValue(&a.Stub, 1, 9, 0, t, t, t, 10, 0));
  EXPECT_EQ(qk_err::ecBadElementIndex, section.cldbGetTableValue(&a.Stub, 1, 2, 6, t, t, t, 10, 0));
  EXPECT_EQ(qk_err::ecBadElementIndex, section.cldbGetTableValue(&a.Stub, 1, 0, 1, t, t, t, 10, 0));
  EXPECT_EQ(0u, project.Queues.QueuedHistoryRequests());

  EXPECT_EQ(stHistoryPending, section.cldbGetTableValue(&a.Stub, 4, 2, 5, t, t, t, 0, 0));
  EXPECT_EQ(1u, project.Queues.QueuedHistoryRequests());
  EXPECT_EQ(1, project.Posts.load());
  project.Queues.ProcessGetDBData(kProcessNewRequests, 0);
  ASSERT_EQ(1u, a.Rec.Named("cbdbGetTableValueResponseDone").size());
  EXPECT_EQ((std::vector<DWORD>{4, stHistoryNothingAsked}), a.Rec.Named("cbdbGetTableValueResponseDone")[0]->Words);
  EXPECT_EQ(0u, project.Queues.QueuedHistoryRequests());
  // The database answering the finished request (number 1) is ignored.
  project.Queues.dbServerNotify(kHistoryValuesNotify, 0, 1, t, t, vars[0]);
  EXPECT_EQ(1, project.Posts.load());
  // A client's history is dropped when it disconnects.
  EXPECT_EQ(stHistoryPending, section.cldbGetTableValue(&a.Stub, 5, 0, 0, t, t, t, 8, 0));
  a.Stub.state.fetch_or(coAlarms);
  EXPECT_NE(qk_err::ecUnknownClient, section.Disconnect(&a.Stub));
  EXPECT_EQ(0u, project.Queues.QueuedHistoryRequests());
}

TEST_F(LocalSectionTest, TheEngineQueuesEventProceduresRaisedOnOtherThreadsWithTheManager) {
  Make(1);
  qk_expr::CProjectManagerLink* link = compiler.Links.ProjectManager;
  ASSERT_EQ(&project.Queues.EngineLink, link);
  std::thread([&] { link->RegisterRPC(rpcDataEvent, nullptr, data, 0, 5, 0, nullptr); }).join();
  EXPECT_EQ(1u, project.Queues.QueuedCalls());
  EXPECT_EQ(1, project.Posts.load());
  project.Queues.DoneProcessData();
}

TEST_F(LocalSectionTest, ClientsClosingWhileTimeStepsUpdateThem) {
  Make(64);
  std::atomic<bool> stop{false};
  std::thread network([&] {
    quiet::CQuietCallback quiet;
    for (int round = 0; round < 200; ++round) {
      CClientDataStub c;
      c.Init(qk_clnt::afModule, &section, nullptr, &quiet);
      EXPECT_EQ(0u, section.Open(0, &c));
      EXPECT_EQ(0u, section.Connect(&c, coServerDriven));
      EXPECT_EQ(0u, section.Close(&c, false, 0, false, false));
    }
    stop = true;
  });
  TSectionClient steady(section);
  ASSERT_EQ(0u, section.Open(0, &steady.Stub));
  ASSERT_EQ(0u, section.Connect(&steady.Stub, coServerDriven));
  for (int step = 0; !stop.load() && step < 100000; ++step) {
    {
      w32::EnterCriticalSection(&compiler.EvaluateLock);
      Set(DWORD(step % 64), step);
      w32::LeaveCriticalSection(&compiler.EvaluateLock);
    }
    section.Tracker->TimeStepEnd();
  }
  network.join();
  EXPECT_TRUE(stop.load());
  EXPECT_FALSE(UpdateItems(steady.Rec).empty());
  // Of the server-driven clients only the one still connected counts.
  EXPECT_EQ(1u, section.ServerDrivenClients());
}

// The texts of the last state-change invocation: previous, new.
std::pair<std::string, std::string> LastStates(const qk_test::CTestScheduler& scheduler) {
  if (scheduler.Invocations.empty()) return {};
  const auto& args = scheduler.Invocations.back().Arguments;
  return {qk_test::AsText(args[0]), qk_test::AsText(args[1])};
}

TEST_F(LocalSectionTest, RedundancySwitchesReportTheirStatesAndAPassiveSectionClosesAndRefusesClients) {
  Make(2);
  data->Scope |= afSynchronizedSection;
  constexpr DWORD kStateProcedure = 0x77;
  data->EventMethodIds[qk_expr::seSynchronizeStateChange] = kStateProcedure;

  section.SyncSetActive();
  EXPECT_EQ((std::vector<DWORD>{seSyncActive}), project.Events);
  ASSERT_EQ(1u, compiler.Scheduler.Invocations.size());
  EXPECT_EQ(kStateProcedure, compiler.Scheduler.Invocations[0].MethodId);
  EXPECT_EQ((std::pair<std::string, std::string>{kSyncStateStarting, kSyncStateActive}),
            LastStates(compiler.Scheduler));
  // Asked again: reported again, nothing else.
  section.SyncSetActive();
  EXPECT_EQ((std::vector<DWORD>{seSyncActive, seSyncActive}), project.Events);
  EXPECT_EQ(1u, compiler.Scheduler.Invocations.size());

  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, coServerDriven));
  section.SyncSetPassive(qk_err::ecPassiveSetDueToKeepAliveFailure);
  EXPECT_EQ(seSyncPassive, project.Events.back());
  EXPECT_EQ((std::pair<std::string, std::string>{kSyncStateActive, kSyncStatePassive}),
            LastStates(compiler.Scheduler));
  ASSERT_EQ(1u, a.Rec.Named("cbClosed").size());
  EXPECT_EQ(qk_err::ecCloseDuringSetPassive, a.Rec.Named("cbClosed")[0]->Words.at(2));
  EXPECT_FALSE(section.LookupClient(&a.Stub));
  bool needLogin = false;
  EXPECT_EQ(qk_err::ecUnableToConnectPassiveSynchronizedSection,
            section.CheckAccessToSection(&a.Stub, afSynchronizedSection, needLogin));
  section.SyncSetPassive(0);
  EXPECT_EQ((std::vector<DWORD>{seSyncActive, seSyncActive, seSyncPassive, seSyncPassive}), project.Events);
  EXPECT_EQ(qk_err::ecPassiveSetDueToKeepAliveFailure, section.PassiveReason) << "the second request changed nothing";
  EXPECT_EQ(2u, compiler.Scheduler.Invocations.size());

  // Active again: the connection of the section's remote section to the
  // peer is closed.
  CRemoteElement remote;
  auto* peer = new adprec::CRecordingHandler();
  peer->state |= qk_clnt::asOpened;
  remote.Handler = peer;
  section.Remote = &remote;
  section.SyncSetActive();
  EXPECT_EQ(1u, peer->Rec.Named("clClose").size());
  EXPECT_EQ((std::pair<std::string, std::string>{kSyncStatePassive, kSyncStateActive}), LastStates(compiler.Scheduler));
  section.Remote = nullptr;
  remote.Handler = nullptr;
  delete peer;
}

TEST_F(LocalSectionTest, AlarmEventsReachOnlyClientsThatConnectedTheElement) {
  Make(3);
  TSectionClient a(section), b(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Open(0, &b.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, coAlarms));
  ASSERT_EQ(0u, section.StartConnectElements(&b.Stub, coAlarms));
  Bytes bits = adprec::Chunk(kBitStreamKind, {0x01});  // element 0 only
  qk_clnt::CBitStream chosen(bits.data(), DWORD(bits.size()));
  ASSERT_EQ(0u, section.ConnectElements(&b.Stub, &chosen));
  ASSERT_EQ(0u, section.ConnectElementsDone(&b.Stub));
  a.Rec.Calls.clear();
  b.Rec.Calls.clear();

  qk_expr::TAlarmEventNotify notify;
  notify.Count = 1;
  notify.Events[0].Event = qk_expr::aeSetOff;
  Set(2, 50);
  section.cbAlarmStartNotification();
  EXPECT_EQ(0u, section.cbAlarmNotify(vars[2], &notify));
  section.cbAlarmNotified();
  ASSERT_EQ(1u, a.Rec.Named("cbAlarmNotify").size());
  const Bytes& events = a.Rec.Named("cbAlarmNotify")[0]->Streams.at(0);
  ASSERT_EQ(qk_clnt::kStreamHeader + qk_clnt::kAlarmItem, events.size());
  EXPECT_EQ(2u, adprec::Get32(events, qk_clnt::kStreamHeader + 13)) << "the client's index of element 2";
  EXPECT_TRUE(b.Rec.Named("cbAlarmNotify").empty()) << "b did not connect element 2";
  EXPECT_TRUE(UpdateItems(a.Rec).empty()) << "a set-off forces no value";

  // A confirmation event sends the element's new value at once.
  a.Rec.Calls.clear();
  notify.Events[0].Event = qk_expr::aeConfirm;
  section.cbAlarmStartNotification();
  EXPECT_EQ(0u, section.cbAlarmNotify(vars[2], &notify));
  section.cbAlarmNotified();
  EXPECT_EQ((std::vector<TUpdateItem>{{2, 0, 50}}), UpdateItems(a.Rec));
  EXPECT_EQ(1u, a.Rec.Named("cbAlarmNotify").size());
}

TEST_F(LocalSectionTest, AlarmConfirmationsAreQueuedInThreeStepsAndCheckTheirStream) {
  Make(2);
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, coAlarms));
  std::thread([&] {
    EXPECT_EQ(0u, section.clAlarmStartConfirmation(&a.Stub, 1));
    EXPECT_EQ(qk_err::ecGenericCompileError, section.clAlarmConfirm(&a.Stub, 1, nullptr));
    Bytes wrong = adprec::Chunk(qk_clnt::skIndex, {});
    qk_clnt::CUTCStream bad(wrong.data(), DWORD(wrong.size()));
    EXPECT_EQ(qk_err::ecGenericCompileError, section.clAlarmConfirm(&a.Stub, 1, &bad));
    qk_clnt::CUTCStream stamps;
    EXPECT_EQ(0u, section.clAlarmConfirm(&a.Stub, 1, &stamps));
    EXPECT_EQ(0u, section.clAlarmConfirmed(&a.Stub, 1));
  }).join();
  EXPECT_EQ(1, project.Posts.load()) << "one wake-up for the three records";
  section.Close(&a.Stub, true, 0, false, false);
  EXPECT_EQ(qk_err::ecUnknownClient, section.clAlarmStartConfirmation(&a.Stub, 2));
  project.Queues.FlushAlarmNotification();
}

// The module's scheduler with a clock the test sets while the section
// turns active; it records the reasons of its activations.
class CRestartingScheduler : public qk_sys::CScheduler {
 public:
  qk::LONGLONG ScriptedNow = -1;  // -1: the real tick count
  std::vector<DWORD> Reasons;
  qk::LONGLONG TickNow() override { return ScriptedNow >= 0 ? ScriptedNow : CScheduler::TickNow(); }
  void Prepare(DWORD reasons) override {
    Reasons.push_back(reasons);
    CScheduler::Prepare(reasons);
  }
  bool ActivatedBy(DWORD reason, std::size_t from) const {
    for (std::size_t i = from; i < Reasons.size(); ++i)
      if (Reasons[i] & reason) return true;
    return false;
  }
};

// A module compiled from its data text and run on its kernel, with the
// system instrument and the restarting scheduler.
struct TRunningModule {
  qk_test::CSectionManager Manager;
  qk_test::CCountingServices Services;
  qk_test::CCountingModule C;
  TRunningModule() {
    Manager.Classes.push_back({"system", [] { return new qk_test::CTestCalc; }, 0});
    Manager.Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new CRestartingScheduler; }, 0});
  }
  // Compiles and runs the text (a fatal failure when it cannot).
  void Start(const std::string& data) {
    qk_vinst::TErrorRecord error;
    ASSERT_TRUE(C.Data(data, error)) << error.Message << C.FirstError();
    C.RemapData();
    C.DataSatisfied();
    ASSERT_TRUE(C.CompileCode(error)) << error.Message << C.FirstError();
    ASSERT_TRUE(C.RemapCode(error)) << error.Message << C.FirstError();
    ASSERT_TRUE(C.RemapRPC(error)) << error.Message << C.FirstError();
    ASSERT_TRUE(C.Initialize(error)) << error.Message << C.FirstError();
    w32::SetEvent(view::IdleEvent);
    char text[256] = "";
    ASSERT_TRUE(C.Run(sizeof text - 1, text)) << text;
    ASSERT_NE(C.PCore, nullptr);
  }
  void Stop() {
    C.Stop(0);
    C.Finalize(0);
  }
};

TEST(LocalSectionOnTheKernel, TurningActiveRestartsTheSectionsTimingFromNow) {
  TRunningModule m;
  qk_test::CCountingModule& c = m.C;
  ASSERT_NO_FATAL_FAILURE(m.Start("var n : real; end_var;\n"
                                  "data\n"
                                  "  schedule\n"
                                  "    hourly = n {timer = 3600};\n"
                                  "  end_schedule;\n"
                                  "end_data;\n"));
  auto* scheduler = dynamic_cast<CRestartingScheduler*>(c.PScheduler);
  ASSERT_NE(scheduler, nullptr);

  auto* hourly = dynamic_cast<qk_data::CScheduledExpression*>(c.Resolve("hourly"));
  ASSERT_NE(hourly, nullptr);
  auto* data = static_cast<qk_expr::CDataElementSection*>(hourly->Section);
  data->Scope |= afSynchronizedSection;
  CSectionProject project;
  CLocalSection section;
  section.Init(&project, nullptr, data, &c);
  // The run's first step evaluates the element on its timer; nothing else
  // activates the scheduler before an hour has passed.
  EXPECT_TRUE(qk_test::PumpKernelUntil(20000, [&] { return !scheduler->Reasons.empty(); }));
  EXPECT_FALSE(scheduler->ActivatedBy(qk_sys::srInstrument, 0));

  // Two and a half hours into the run: the element's next time is the
  // first of its grid from the run's start after now, and the scheduler is
  // activated at once.
  constexpr qk::LONGLONG kHour = 3600 * 1000;
  const qk::LONGLONG start = c.PCore->RunStartTime;
  const std::size_t before = scheduler->Reasons.size();
  scheduler->ScriptedNow = start + 2 * kHour + kHour / 2;
  section.SyncSetActive();
  EXPECT_EQ(start + 3 * kHour, hourly->NextTime);
  EXPECT_EQ((std::vector<DWORD>{seSyncActive}), project.Events);
  EXPECT_TRUE(qk_test::PumpKernelUntil(20000, [&] { return scheduler->ActivatedBy(qk_sys::srInstrument, before); }));
  scheduler->ScriptedNow = -1;

  section.Done();
  project.Queues.DoneProcessData();
  m.Stop();
}

// The section attributes a client received at connect: attribute -> text
// (the attributes arrive as one value stream before the first update).
std::map<DWORD, std::string> SectionAttributeTexts(const CRecorder& rec) {
  std::map<DWORD, std::string> texts;
  const auto calls = rec.Named("cbUpdateChangedData");
  if (calls.empty() || calls[0]->Streams.size() < 2) return texts;
  Bytes values = calls[0]->Streams[0];
  const Bytes& blob = calls[0]->Streams[1];
  qk_clnt::CValueStream stream(values.data(), DWORD(values.size()));
  for (DWORD i = 0; i < stream.GetNumberOfItems(); ++i) {
    qk_def::TValue v{};
    const std::uint8_t* wire = stream.ValueOfItem(i);
    const bool unicode = wire[0] == qk_clnt::wvUnicodeText;
    if (qk_clnt::DecodeWireValueOther(wire, blob.empty() ? nullptr : blob.data(), DWORD(blob.size()), unicode, 1250,
                                      &v) == 0 &&
        v.Type == qk_def::vtString)
      texts[stream.GetIndexOfItem(i)] = v.String != nullptr ? std::string(v.String->Chars(), v.String->length) : "";
    qk_def::DoneValue(&v);
  }
  return texts;
}

// Passwords written in the application's source never reach a client,
// neither the archive section's nor the alarm section's two (its alarm
// table's and its history table's), while the data source and the user
// name of the same tables do.
TEST(LocalSectionOnTheKernel, AClientAskingForTheSectionAttributesNeverReceivesAPassword) {
  TRunningModule m;
  qk_test::CCountingModule& c = m.C;
  ASSERT_NO_FATAL_FAILURE(m.Start(
      "var n : real; end_var;\n"
      "data\n"
      "  archive trend\n"
      "  { dsn = 'plant'; user_name = 'op'; password = 'trend-secret'; table_name = 'artrend' };\n"
      "    x = n {timer = 1};\n"
      "  end_archive;\n"
      "  alarm boiler\n"
      "  { dsn = 'alarms'; user_name = 'al'; password = 'alarm-secret'; table_name = 'alboiler';\n"
      "    archive_timer = 1; archive_dsn = 'hist'; archive_user_name = 'hi';\n"
      "    archive_password = 'archive-secret'; archive_table_name = 'arboiler' };\n"
      "    level = n;\n"
      "  end_alarm;\n"
      "end_data;\n"));
  struct TCase {
    const char* Element;
    std::map<DWORD, std::string> Expected;  // of the attributes named here
  } cases[] = {
      {"x", {{kDsnAttribute, "plant"}, {kUserNameAttribute, "op"}, {kPasswordAttribute, ""}}},
      {"level",
       {{kDsnAttribute, "alarms"},
        {kUserNameAttribute, "al"},
        {kPasswordAttribute, ""},
        {kArchiveDsnAttribute, "hist"},
        {kArchiveUserNameAttribute, "hi"},
        {kArchivePasswordAttribute, ""}}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Element);
    auto* e = dynamic_cast<qk_expr::CDataElement*>(c.Resolve(k.Element));
    ASSERT_NE(e, nullptr);
    CSectionProject project;
    CLocalSection section;
    section.Init(&project, nullptr, static_cast<qk_expr::CDataElementSection*>(e->Section), &c);
    {
      TSectionClient a(section);
      ASSERT_EQ(0u, section.Open(0, &a.Stub));
      ASSERT_EQ(0u, section.Connect(&a.Stub, coServerDriven | coSectionAttributes));
      const std::map<DWORD, std::string> texts = SectionAttributeTexts(a.Rec);
      for (const auto& [attribute, text] : k.Expected) {
        ASSERT_TRUE(texts.count(attribute)) << "attribute " << attribute << " was not sent";
        EXPECT_EQ(text, texts.at(attribute)) << "attribute " << attribute;
      }
      for (const auto& [attribute, text] : texts)
        EXPECT_EQ(std::string::npos, text.find("secret")) << "attribute " << attribute << ": " << text;
    }
    section.Done();
    project.Queues.DoneProcessData();
  }
  m.Stop();
}

// A section's element that reads its database's password back, as an
// element of the database sections would if it ever gave it out.
class CPasswordReadingContainer : public qk_data::CVariable {
 public:
  DWORD GetAttributeErrorString(DWORD, char*, qk_def::TValue& value, qk::INT, DWORD attribute) override {
    const char* text = attribute == kDsnAttribute ? "plant"
                       : attribute == kPasswordAttribute || attribute == kArchivePasswordAttribute ? "secret"
                                                                                                   : nullptr;
    if (text == nullptr) return 0;
    qk_def::DoneValue(&value);
    qk_def::SetValueString(&value, DWORD(std::strlen(text)), text);
    return 1;
  }
};

// Whatever the section's element reads, the section sends both passwords
// empty.
TEST_F(LocalSectionTest, ThePasswordsGoOutEmptyWhateverTheSectionsElementReads) {
  Make(2);
  CPasswordReadingContainer container;
  container.Section = data;
  data->CommonContainer = &container;
  struct TTakenBack {
    qk_expr::CDataElementSection* Section;
    ~TTakenBack() { Section->CommonContainer = nullptr; }
  } takenBack{data};
  TSectionClient a(section);
  ASSERT_EQ(0u, section.Open(0, &a.Stub));
  ASSERT_EQ(0u, section.Connect(&a.Stub, coServerDriven | coSectionAttributes));
  const std::map<DWORD, std::string> texts = SectionAttributeTexts(a.Rec);
  EXPECT_EQ((std::map<DWORD, std::string>{{kDsnAttribute, "plant"}, {kPasswordAttribute, ""}, {kArchivePasswordAttribute, ""}}),
            texts);
}

// --- History from a real database -----------------------------------------------------------

// The project of the history tests: its work queues, whose wake-ups for
// history requests are handled as the manager handles message 1557 on the
// GUI thread.
class CHistorySectionProject : public qk_test::CRecordingProject {
 public:
  CWorkQueues Queues;
  std::vector<DWORD> Handled;  // the kind of each wake-up handled
  CHistorySectionProject() {
    Queues.Init([this](qk::UINT message, qk::WPARAM kind, qk::LPARAM number) {
      EXPECT_EQ(kMsgGetDBData, message);
      std::lock_guard<std::mutex> g(lock_);
      posted_.emplace_back(DWORD(kind), DWORD(number));
      return true;
    });
  }
  CWorkQueues* GetWorkQueues() override { return &Queues; }
  void HandlePosted() {
    std::deque<std::pair<DWORD, DWORD>> posted;
    {
      std::lock_guard<std::mutex> g(lock_);
      posted.swap(posted_);
    }
    for (const auto& [kind, number] : posted) {
      Handled.push_back(kind);
      Queues.ProcessGetDBData(kind, number);
    }
  }

 private:
  std::mutex lock_;
  std::deque<std::pair<DWORD, DWORD>> posted_;
};

// A client whose callback also keeps the range of each time-range answer.
class CRangeRecordingCallback : public CRecordingCallback {
 public:
  using CRecordingCallback::CRecordingCallback;
  std::vector<std::pair<qk_def::CUTC, qk_def::CUTC>> Ranges;
  DWORD cbdbTimeRangeGot(DWORD userId, DWORD word1, DWORD word2, qk_def::CUTC start, qk_def::CUTC end) override {
    Ranges.emplace_back(start, end);
    return CRecordingCallback::cbdbTimeRangeGot(userId, word1, word2, start, end);
  }
};

// A client of a section with a history buffer.
struct THistoryClient {
  CRecorder Rec;
  CRangeRecordingCallback Callback{&Rec};
  CClientDataStub Stub;
  CLocalSection& Section;
  explicit THistoryClient(CLocalSection& section) : Section(section) {
    Stub.Init(qk_clnt::afModule, &section, nullptr, &Callback);
    Stub.History = new CDBDataSerializer();
    Stub.History->SetHandler(&Stub);
  }
  ~THistoryClient() { Section.Close(&Stub, true, 0, false, false); }
};

class LocalSectionHistory : public testkit::TOwnProcessTest {
 protected:
  void SetUp() override {
    view::Init_();
    previousArchived_ = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, nullptr);
    previousAlarmed_ = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
    qk_db::RegisterExpressionCreators();
  }
  void TearDown() override {
    qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previousArchived_);
    qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousAlarmed_);
  }
  // Runs statements on the application's database file (a connection of
  // the test's own).
  void Run(const std::vector<std::string>& statements) {
    odbclink::CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + home.Path + "/hello.sqlite;").c_str()));
    for (const std::string& sql : statements) EXPECT_TRUE(qk_test::ExecuteOn(c, sql)) << sql;
    c.CloseConnection();
  }
  // The index of the element in the section served.
  static DWORD IndexOf(CLocalSection& section, qk_expr::CDataElement* e) {
    for (DWORD i = 0; i < section.PSection->NumberOfElements(); ++i)
      if (section.ElementAt(i) == e) return i;
    ADD_FAILURE() << "not in the section";
    return 0;
  }

  qk_test::CTempHome home;
  qk_test::CWriteSections sections;

 private:
  qk_expr::TElementCreator previousArchived_ = nullptr, previousAlarmed_ = nullptr;
};

TEST_F(LocalSectionHistory, ATableAndAnAlarmRangeAreAnsweredFromTheDatabase) {
  qk_test::Connected k(home.Path);
  // The server as the runtime installs it, until the server ends.
  struct TInstalledServer {
    qk_db::CDBServer* Previous = qk_db::PDBServer;
    ~TInstalledServer() { qk_db::PDBServer = Previous; }
  } installed;
  qk_db::PDBServer = &k.server;
  ASSERT_NO_FATAL_FAILURE(sections.Make(k.c));
  // The elements' caches go while the server is still installed.
  struct TCachesDone {
    qk_test::CWriteSections& Sections;
    ~TCachesDone() {
      for (qk_expr::CIdTreeElem* e : Sections.Elements())
        if (auto* a = dynamic_cast<qk_db::CDBArchivedExpression*>(e)) a->Cache.Done();
      if (Sections.Level != nullptr) {
        Sections.Level->HistoryCache.Done();
        Sections.Level->AlarmListCache.Done();
        Sections.Level->AggregatedAlarmCache.Done();
      }
      Sections.Restore();
    }
  } cachesDone{sections};
  ASSERT_TRUE(k.Connect()) << k.error;
  // Twenty rows of x (value = row) and two alarms of the level.
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(sections.Element("x"));
  vdstr::TDStringA* create = nullptr;
  x->PTable->CreateSQL_CreateArchiveTable(create, false);
  std::vector<std::string> sql{qk_test::DbText(create)};
  for (int i = 0; i < 20; ++i)
    sql.push_back("INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"x\") VALUES ('" +
                  qk_db::StampText(qk_test::ReaderRowTime(i)) + "', 0, 0, " + std::to_string(i) + ")");
  sections.Level->PAlarmTable->CreateSQL_CreateAlarmTable(create);
  sql.push_back(qk_test::DbText(create));
  for (int i : {3, 7})
    sql.push_back("INSERT INTO \"alboiler\" (\"S_UTC\", \"ELEM_ID\", \"FINISHED\", \"CONFIRMED\", \"PRIORITY\") "
                  "VALUES ('" + qk_db::StampText(qk_test::ReaderRowTime(i)) + "', 'boiler.level', 2, 0, 2)");
  utilkit::DStrAssign(create, nullptr);
  ASSERT_NO_FATAL_FAILURE(Run(sql));
  x->PTable->ReadTimeRange(false);

  CHistorySectionProject project;
  CLocalSection trend, boiler;
  trend.Init(&project, nullptr, sections.Trend, &k.c);
  boiler.Init(&project, nullptr, static_cast<qk_expr::CDataElementSection*>(sections.Level->Section), &k.c);
  {
    THistoryClient a(trend), b(boiler);
    for (THistoryClient* c : {&a, &b}) ASSERT_EQ(0u, c->Section.Open(0, &c->Stub));
    // The alarm section's client takes alarms; any client of an archive
    // section gets its history.
    ASSERT_EQ(0u, trend.Connect(&a.Stub, 0));
    ASSERT_EQ(0u, boiler.Connect(&b.Stub, coAlarms));

    // Twelve values around row 10: rows 10 to 13 from place 8 up, then
    // rows 9 to 2 from place 7 down. The reads wait for the database in
    // between, and each interrupted pass tells the client more follows.
    EXPECT_EQ(stHistoryPending, trend.cldbGetTableValue(&a.Stub, 4, IndexOf(trend, x), 0, qk_test::ReaderRowTime(10),
                                                        qk_def::CUTC{}, qk_def::CUTC{}, 12, qk_expr::hrValueAt));
    EXPECT_TRUE(vtest::PumpUntil(
        [&] {
          project.HandlePosted();
          return !a.Rec.Named("cbdbGetTableValueResponseDone").empty() &&
                 qk_test::ReadAnswer(a.Rec).Ends.back() != stHistoryMoreLater;
        },
        30000))
        << "wake-ups " << project.Handled.size() << ", calls " << a.Rec.Calls.size() << ", reads "
        << k.server.ReadPasses;
    const qk_test::THistoryAnswer answer = qk_test::ReadAnswer(a.Rec);
    std::map<qk::INT, double> places;
    for (int row = 2; row <= 13; ++row) places[row - 2] = qk_test::ReaderRowTime(row).JulianDate;
    EXPECT_EQ(places, answer.Places);
    ASSERT_FALSE(answer.Ends.empty());
    EXPECT_EQ(0u, answer.Ends.back());
    for (std::size_t i = 0; i + 1 < answer.Ends.size(); ++i) EXPECT_EQ(stHistoryMoreLater, answer.Ends[i]);
    EXPECT_NE(std::count(project.Handled.begin(), project.Handled.end(), kHistoryValuesNotify), 0)
        << "a read waited for the database";
    EXPECT_EQ(0u, project.Queues.QueuedHistoryRequests());

    // The time range of the level's alarm events: from the first alarm to
    // the last.
    EXPECT_EQ(stHistoryPending, boiler.cldbGetTableValue(&b.Stub, 5, IndexOf(boiler, sections.Level), 0,
                                                         qk_def::CUTC{}, qk_def::CUTC{}, qk_def::CUTC{}, 0,
                                                         kHistoryTimeRange | kHistoryAlarmFlag));
    EXPECT_TRUE(vtest::PumpUntil(
        [&] {
          project.HandlePosted();
          return !b.Callback.Ranges.empty();
        },
        30000));
    ASSERT_EQ(1u, b.Rec.Named("cbdbTimeRangeGot").size());
    EXPECT_EQ((std::vector<DWORD>{5, 0, kHistoryTimeRange | kHistoryAlarmFlag}),
              b.Rec.Named("cbdbTimeRangeGot")[0]->Words);
    EXPECT_TRUE(b.Callback.Ranges[0].first.Equal(qk_test::ReaderRowTime(3)));
    EXPECT_TRUE(b.Callback.Ranges[0].second.Equal(qk_test::ReaderRowTime(7)));
    EXPECT_EQ(0u, project.Queues.QueuedHistoryRequests());
  }
  trend.Done();
  boiler.Done();
  project.Queues.DoneProcessData();
}

}  // namespace
