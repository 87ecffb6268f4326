// A hand-written peer of a served module: a network client in the test's
// own process that opens a module of a running application over its data
// port, matches instruments and procedures as a remote module does,
// connects, and then sends calls as a peer of another build could send
// them: any count announced, any values, and a text whose wire form claims
// more characters than its BLOB holds. Each call waits for its answer: the
// status code, and the result when one came.
//
// Ownership: the peer owns its stream manager and its client; the section
// entry it opens is its own. Threads: the test's thread drives it; the
// answers arrive on the stream's thread and are handed over under a lock.
// Errors: a step that gets no answer within the wait is a test failure
// (Open, Instrument and Procedure answer false, Call kNoAnswer).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ipclink/sockstart.h"
#include "qk_main/serializers.h"
#include "qk_net/netclient.h"
#include "qk_rcomm/serialize.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/winsock.h"

namespace qk5run_test {

using qk::DWORD;

class CModulePeer {
 public:
  // What a call came back with when nothing came.
  static constexpr DWORD kNoAnswer = 0xFFFFFFFF;
  // How long a step waits for its answer (ms, before the time scale).
  static constexpr int kAnswerWaitMs = 10000;

  CModulePeer() {
    EXPECT_EQ(0u, vnet::StartupSockets());
    manager_ = utilkit::StorageNew<qk_adp::CADPStreamManager>();
    EXPECT_EQ(0u, manager_->Init(qk_ipc::TUniqueId{0x7001, 0x349}, qk_adp::kADPStreamClass));
    client_ = std::make_unique<TClient>(*this);
    client_->Init(manager_, true, nullptr, nullptr);
  }
  ~CModulePeer() {
    client_->DetachFromSection(true);
    client_->Done(false);
    client_.reset();
    manager_->Done();
    vwthread::ReleaseStorage(manager_);
    entry_.Done();
    server_.Done();
    vnet::CleanupSockets();
    for (auto& [id, call] : calls_)
      if (call.Result) qk_def::DoneValue(&*call.Result);
  }
  CModulePeer(const CModulePeer&) = delete;
  CModulePeer& operator=(const CModulePeer&) = delete;

  // Opens the module of the instance (its data port, host order) on the
  // loopback address.
  bool Open(const qk_ipc::TUniqueId& instance, DWORD port, const std::u16string& module) {
    server_.address = w32::htonl(w32::INADDR_LOOPBACK);
    entry_.kind = qk_clnt::skModule;
    entry_.server = &server_;
    entry_.descriptor = {1, instance, port};
    utilkit::WDStrAssignChars(entry_.name, module.data(), static_cast<DWORD>(module.size()));
    if (client_->AttachToSection(&entry_, true) != 0) return false;
    return Wait([&] { return client_->opened.load(); });
  }

  // The server's handle of an instrument, as its instruments query gives it.
  bool Instrument(const char* name, DWORD& handle) {
    std::vector<std::uint8_t> answer;
    if (!Query(false, [&](qk_main::CRPCNameSerializer& n) {
          return n.AddInstrumentName(name, static_cast<DWORD>(std::strlen(name)));
        }, answer))
      return false;
    if (answer.size() < 4) return false;
    handle = vnet::GetLE32(answer.data());
    return handle != qk_main::kNoItem;
  }

  // The server's id of a procedure of the instrument, asked for by its
  // name and parameter letters ("Twice#R"), for the result kind the
  // server lists first.
  bool Procedure(DWORD instrument, const char* signature, DWORD& id) {
    std::vector<std::uint8_t> answer;
    if (!Query(true, [&](qk_main::CRPCNameSerializer& n) {
          return n.AddMethodName(instrument, signature, static_cast<DWORD>(std::strlen(signature)));
        }, answer))
      return false;
    const std::uint8_t* pos = answer.data();
    const std::uint8_t* end = pos + answer.size();
    if (end - pos < 4) return false;
    const DWORD count = vnet::GetLE32(pos);
    pos += 4;
    char text[256] = {};
    if (count == qk_main::kNoItem || count == 0 || !qk_rcomm::DeserializeString(client_.get(), pos, end, 255, text) ||
        end - pos < 4)
      return false;
    id = vnet::GetLE32(pos);
    return true;
  }

  // Connects the opened module: calls need a connected client.
  bool Connect() {
    if (client_->clConnect(0) != 0) return false;
    return Wait([&] { return (client_->state.load() & qk_clnt::asConnected) != 0; });
  }

  // A call of the procedure with the values, announcing count of them; the
  // status it was answered with (0: done, its result in result).
  DWORD Call(DWORD instrument, DWORD method, DWORD announced, const std::vector<qk_def::TValue>& values,
             qk_def::TValue* result = nullptr) {
    const DWORD id = ++lastCall_;
    qk_main::CRPCClientValueSerializer serializer;
    DWORD sent = 0;
    if (announced == 0 && values.empty()) {
      sent = client_->cliCall(id, instrument, method, 1);
    } else {
      sent = serializer.StartCall(client_.get(), id, instrument, method, announced, true);
      for (const qk_def::TValue& v : values)
        if (sent == 0) sent = serializer.AddValue(v);
      if (sent == 0) sent = serializer.Stop(0);
    }
    serializer.SetHandler(nullptr);
    return sent != 0 ? sent : Answer(id, result);
  }

  // A call with one text parameter whose wire form claims claimed
  // characters where its BLOB holds the text's own.
  DWORD CallWithOversizedText(DWORD instrument, DWORD method, const std::string& text, DWORD claimed) {
    const DWORD id = ++lastCall_;
    qk_clnt::CValueArrayStream values;
    std::uint8_t* item = values.Bytes() + qk_clnt::kChunkHeader;
    vnet::PutLE32(item, qk_clnt::wvAnsiText);
    vnet::PutLE32(item + 4, qk_clnt::kStreamHeader);
    vnet::PutLE32(item + 8, claimed);
    values.SetHeader(qk_clnt::skValueArray, qk_clnt::kChunkHeader + qk_clnt::kWireValue);
    vnet::PutLE32(values.Bytes() + qk_clnt::kStreamHeader, 0);
    const DWORD blobLength = qk_clnt::kStreamHeader + static_cast<DWORD>(text.size());
    qk_clnt::CCommonStream blob(blobLength);
    std::memcpy(blob.Bytes() + qk_clnt::kStreamHeader, text.data(), text.size());
    blob.SetHeader(qk_clnt::skBLOB, blobLength);
    DWORD sent = client_->cliStartCall(id, instrument, method, 1 | qk_main::kCallHasResult);
    if (sent == 0) sent = client_->cliStoreCallParameters(id, &values, &blob);
    if (sent == 0) sent = client_->cliFinishCall(id);
    return sent != 0 ? sent : Answer(id, nullptr);
  }

 private:
  DWORD Answer(DWORD id, qk_def::TValue* result) {
    std::unique_lock<std::mutex> g(lock_);
    if (!answered_.wait_for(g, std::chrono::milliseconds(testkit::ScaledMs(kAnswerWaitMs)),
                            [&] { return calls_.count(id) != 0 && calls_[id].Done; }))
      return kNoAnswer;
    const TCall& c = calls_[id];
    if (result != nullptr && c.Result) qk_def::CopyValue(result, *c.Result);
    return c.Code;
  }

  struct TCall {
    bool Done = false;
    DWORD Code = 0;
    std::optional<qk_def::TValue> Result;
  };

  // The network client whose answers come to the peer.
  class TClient : public qk_clnt::CNetworkClient {
   public:
    explicit TClient(CModulePeer& peer) : peer_(peer) {}
    // Set once the opening's answer has named the server's handler, which
    // every request then goes to.
    std::atomic<bool> opened{false};

    DWORD rcbOpened(DWORD handle, DWORD openWord, DWORD options) override {
      const DWORD r = CNetworkClient::rcbOpened(handle, openWord, options);
      opened.store(true);
      return r;
    }

    DWORD rcbiStartQueryInstrumentsResponse(DWORD) override { return 0; }
    DWORD rcbiQueryInstrumentsResponse(qk_clnt::CChunkedStream* results) override { return peer_.Answered(results); }
    DWORD rcbiQueryInstrumentsResponseDone(DWORD result) override { return peer_.QueryDone(result); }
    DWORD rcbiStartQueryMethodsResponse(DWORD) override { return 0; }
    DWORD rcbiQueryMethodsResponse(qk_clnt::CChunkedStream* results) override { return peer_.Answered(results); }
    DWORD rcbiQueryMethodsResponseDone(DWORD result) override { return peer_.QueryDone(result); }
    DWORD rcbiStartCall(DWORD) override { return 0; }
    DWORD rcbiStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* values,
                                  qk_clnt::CCommonStream* blob) override {
      return peer_.Returned(callId, values, blob);
    }
    DWORD rcbiFinishCall(DWORD callId, DWORD result) override { return peer_.Finished(callId, result); }
    DWORD rcbiCall(DWORD callId, DWORD result) override { return peer_.Finished(callId, result); }
    DWORD rcbDataHint(DWORD, const qk::BYTE*, DWORD) override { return 0; }

   private:
    CModulePeer& peer_;
  };

  template <class Pred>
  bool Wait(Pred pred) {
    return testkit::WaitUntil(pred, kAnswerWaitMs, 5);
  }

  template <class Add>
  bool Query(bool methods, Add add, std::vector<std::uint8_t>& answer) {
    {
      std::lock_guard<std::mutex> g(lock_);
      queryDone_ = false;
      queryAnswer_.clear();
    }
    qk_main::CRPCNameSerializer names;
    DWORD r = names.StartStoring(qk_main::ssClient, methods, client_.get(), 1);
    if (r == 0) r = add(names);
    if (r == 0) r = names.Stop(0);
    names.SetHandler(nullptr);
    if (r != 0) return false;
    std::unique_lock<std::mutex> g(lock_);
    if (!answered_.wait_for(g, std::chrono::milliseconds(testkit::ScaledMs(kAnswerWaitMs)), [&] { return queryDone_; }))
      return false;
    answer = queryAnswer_;
    return queryCode_ == 0;
  }

  DWORD Answered(qk_clnt::CChunkedStream* results) {
    std::lock_guard<std::mutex> g(lock_);
    if (results != nullptr && results->Length() >= qk_clnt::kChunkHeader)
      queryAnswer_.insert(queryAnswer_.end(), results->Bytes() + qk_clnt::kChunkHeader,
                          results->Bytes() + results->Length());
    return 0;
  }
  DWORD QueryDone(DWORD result) {
    std::lock_guard<std::mutex> g(lock_);
    queryDone_ = true;
    queryCode_ = result;
    answered_.notify_all();
    return 0;
  }
  DWORD Returned(DWORD callId, qk_clnt::CValueArrayStream* values, qk_clnt::CCommonStream* blob) {
    std::lock_guard<std::mutex> g(lock_);
    if (values == nullptr) return 0;
    // The result is the last value the server returns.
    const DWORD items = values->GetNumberOfItems();
    if (items == 0) return 0;
    qk_def::TValue v{};
    bool reference = false;
    if (qk_rcomm::DeserializeStringValue(client_.get(), values->ValueOfItem(items - 1),
                                         blob != nullptr ? blob->Bytes() : nullptr, blob != nullptr ? blob->Length() : 0,
                                         v, reference) == 0)
      calls_[callId].Result = v;
    return 0;
  }
  DWORD Finished(DWORD callId, DWORD result) {
    std::lock_guard<std::mutex> g(lock_);
    calls_[callId].Done = true;
    calls_[callId].Code = result;
    answered_.notify_all();
    return 0;
  }

  qk_adp::CADPStreamManager* manager_ = nullptr;
  std::unique_ptr<TClient> client_;
  qk_clnt::CServerListElem server_;
  qk_clnt::CSectionTreeElem entry_;
  DWORD lastCall_ = 0;
  std::mutex lock_;
  std::condition_variable answered_;
  bool queryDone_ = false;
  DWORD queryCode_ = 0;
  std::vector<std::uint8_t> queryAnswer_;
  std::map<DWORD, TCall> calls_;
};

}  // namespace qk5run_test
