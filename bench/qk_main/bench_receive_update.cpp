// Receiving one update of an imported section of 10,000 scalar elements:
// the server's answer in chunks of 80 (2-byte client indexes and 12-byte
// values), held as it comes, ended, and stored into the section's elements
// when the client's next step begins (a client stores an answer whole at
// a step's beginning or end), beside a plain loop that decodes the same
// bytes into an array of values. The section is opened and connected
// against a local section of the same process first. An update that does
// not reach the elements measures nothing: the figure is not printed and
// the program ends with 1 once everything else has run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../core/qk_main/qk_data/tests/data_fixture.h"
#include "qk_data/communicators.h"
#include "qk_data/value.h"
#include "qk_main/client_stubs.h"
#include "qk_main/local_section.h"
#include "qk_main/remote_section.h"
#include "ratio.h"

namespace {

constexpr qk::DWORD kReceiveElements = 10000;
constexpr qk::DWORD kReceiveChunk = qk_clnt::kValuesMax;  // 80 values a chunk
constexpr qk::DWORD kReceiveWidth = 2;

class CReceiveBenchProject : public qk_main::CProjectManager {
 public:
  void AddCompileWarning(qk_main::CProjectElement*, qk::INT, qk::DWORD, qk::DWORD, const char*, qk::DWORD,
                         const char*) override {}
  void AddCompileError(qk_main::CProjectElement*, qk::INT, qk::DWORD, qk::DWORD, const char*, qk::DWORD,
                       const char*) override {}
  bool GetTopElement(qk_main::CProjectElement*&) override { return false; }
  bool GetTopCompiler(qk_comp::CCompiler*&) override { return false; }
  bool CompileShouldStop() override { return false; }
  bool CheckStopRequest() override { return false; }
  void ProgressBarInit(qk::DWORD, const char*, qk::DWORD, const char*, qk::DWORD, const char*, qk::DWORD) override {}
  void ProgressBarUpdate(qk::DWORD) override {}
  void ProgressBarDone() override {}
  qk::DWORD SystemSettingsCompiled() override { return 0; }
  void RuntimeError(qk_expr::CExpressionEngine*, qk::DWORD, const char*, qk::DWORD, const char*) override {}
};

// The opening steps a bench drives itself (no project window).
class CReceiveBenchSection : public qk_main::CRemoteSection {
 public:
  using qk_main::CRemoteSection::rhmConnect;
  using qk_main::CRemoteSection::rhmCreateClient;
};

std::vector<qk_data::CVariable*> ReceiveBenchElements(qk_test::CDataCompiler& c, qk_expr::CDataElementSection* s) {
  std::vector<qk_data::CVariable*> vars;
  for (qk::DWORD i = 0; i < kReceiveElements; ++i) {
    const std::string name = "r" + std::to_string(i);
    auto* v = c.Element<qk_data::CVariable>(s, name.c_str(), qk_def::vtLongReal);
    v->InitElement(s);
    v->CreateRunData();
    vars.push_back(v);
  }
  return vars;
}

struct TReceiveBench {
  qk_test::CDataCompiler serverCompiler, clientCompiler;
  CReceiveBenchProject project;
  qk_expr::CDataElementSection* serverData = serverCompiler.Section("plant");
  qk_expr::CDataElementSection* clientData = clientCompiler.Section("plant");
  std::vector<qk_data::CVariable*> serverVars = ReceiveBenchElements(serverCompiler, serverData);
  std::vector<qk_data::CVariable*> clientVars = ReceiveBenchElements(clientCompiler, clientData);
  qk_main::CLocalSection server;
  CReceiveBenchSection section;
  // The update as the server sends it, chunk by chunk.
  std::vector<std::vector<std::uint8_t>> chunks;
  std::vector<qk_def::TValue> plain = std::vector<qk_def::TValue>(kReceiveElements);
  double next = 1;
  // Whether the first update reached the elements.
  bool Reached = false;

  TReceiveBench() {
    server.Init(&project, nullptr, serverData, &serverCompiler);
    section.Init(&project, nullptr, clientData);
    qk_clnt::CADPHandler* handler = nullptr;
    section.rhmCreateClient(qk_clnt::afModule, handler);
    section.Handler = handler;
    server.Open(0, static_cast<qk_main::CLogInADPHandler*>(handler));
    section.rhmConnect();
    for (qk::DWORD first = 0; first < kReceiveElements; first += kReceiveChunk) {
      const qk::DWORD n = std::min(kReceiveChunk, kReceiveElements - first);
      std::vector<std::uint8_t> b(qk_clnt::kStreamHeader + n * (kReceiveWidth + qk_clnt::kWireValue));
      vnet::PutLE32(b.data(), qk_clnt::skIndex | qk_clnt::skValues | qk_clnt::skWidth2);
      vnet::PutLE32(b.data() + 4, static_cast<qk::DWORD>(b.size()));
      for (qk::DWORD i = 0; i < n; ++i)
        qk_clnt::PutIndexN(b.data() + qk_clnt::kStreamHeader + i * kReceiveWidth, kReceiveWidth, first + i);
      chunks.push_back(std::move(b));
    }
    Change();
    Receive();
    Reached = ReachedTheElements();
  }
  ~TReceiveBench() {
    // The server goes first: it tells its client, which must still be there
    // (the bench joined the two by hand, so the client's end does not reach
    // the server).
    server.Done();
    section.Done();
  }

  // Values in every chunk (both sides read the same bytes).
  void Change() {
    for (auto& b : chunks) {
      const qk::DWORD n = (static_cast<qk::DWORD>(b.size()) - qk_clnt::kStreamHeader) / (kReceiveWidth + qk_clnt::kWireValue);
      std::uint8_t* values = b.data() + qk_clnt::kStreamHeader + n * kReceiveWidth;
      for (qk::DWORD i = 0; i < n; ++i) {
        qk_def::TValue v{};
        qk_def::SetValueLongReal(&v, next + i);
        qk_clnt::EncodeWireValue(v, 0, qk_clnt::TTextForm{}, nullptr, values + i * qk_clnt::kWireValue);
      }
    }
    next += 1;
  }
  // The answer's chunks, its end, and the beginning of the client's next
  // step, which stores it.
  void Receive() {
    for (auto& b : chunks) {
      qk_clnt::CValueStream stream(b.data(), static_cast<qk::DWORD>(b.size()));
      section.cbUpdateChangedData(&stream, nullptr);
    }
    section.cbChangedDataUpdated(0);
    section.Communicator()->TimeStepBegin();
  }
  // Whether the last element holds the value the update gave it.
  bool ReachedTheElements() {
    char msg[qk_test::kMsgHigh + 1] = "";
    qk_def::TValue last{};
    clientVars.back()->GetValueErrorString(qk_test::kMsgHigh, msg, last, 0);
    const bool reached = qk_def::ValueToLongReal(last, 0) == next - 1 + (kReceiveElements - 1) % kReceiveChunk;
    qk_def::DoneValue(&last);
    return reached;
  }
  void PlainDecode() {
    for (auto& b : chunks) {
      const qk::DWORD n = (static_cast<qk::DWORD>(b.size()) - qk_clnt::kStreamHeader) / (kReceiveWidth + qk_clnt::kWireValue);
      const std::uint8_t* values = b.data() + qk_clnt::kStreamHeader + n * kReceiveWidth;
      for (qk::DWORD i = 0; i < n; ++i) {
        const qk::DWORD index = qk_clnt::GetIndexN(b.data() + qk_clnt::kStreamHeader + i * kReceiveWidth, kReceiveWidth);
        if (index >= plain.size()) continue;
        qk_clnt::DecodeWireValue(values + i * qk_clnt::kWireValue, nullptr, 0, qk_clnt::TTextForm{}, &plain[index]);
      }
    }
    qkbench::Keep(plain[kReceiveElements - 1]);
  }
};

TReceiveBench& ReceiveBench() {
  static TReceiveBench data;
  return data;
}

// The figure of a receive that does not reach the elements is not taken.
bool Receives() {
  if (ReceiveBench().Reached) return true;
  qkbench::CannotMeasure("the update did not reach the section's elements");
  return false;
}

void BM_ReceiveUpdate(benchmark::State& state) {
  if (!Receives()) {
    state.SkipWithError("the update did not reach the section's elements");
    return;
  }
  for (auto _ : state) ReceiveBench().Receive();
  state.SetItemsProcessed(state.iterations() * kReceiveElements);
}
BENCHMARK(BM_ReceiveUpdate);

void BM_PlainUpdateDecode(benchmark::State& state) {
  for (auto _ : state) ReceiveBench().PlainDecode();
  state.SetItemsProcessed(state.iterations() * kReceiveElements);
}
BENCHMARK(BM_PlainUpdateDecode);

QK_RATIO(
    "receive_update",
    [] {
      if (Receives()) ReceiveBench().Receive();
    },
    [] { ReceiveBench().PlainDecode(); });

}  // namespace
