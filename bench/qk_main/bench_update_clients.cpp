// One time-step update of a served section of 10,000 scalar elements with
// 1 % of them changed, to four in-process clients, beside a plain loop that
// tests the same change stamps and copies the changed 12-byte values into
// one buffer for each of the four clients. Both sides make the same changes
// first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../core/qk_main/qk_data/tests/data_fixture.h"
#include "qk_data/value.h"
#include "qk_main/client_stubs.h"
#include "qk_main/local_section.h"
#include "ratio.h"

namespace {

constexpr qk::DWORD kUpdateElements = 10000;
constexpr qk::DWORD kUpdateClients = 4;
// Change steps through the elements by this stride, so it writes indexes 0, 100, ... 9900: 100 of
// the 10,000 elements.
constexpr qk::DWORD kChangedEvery = 100;  // 1 %
constexpr qk::DWORD kUpdateMsgHigh = 255;

namespace quiet {
using namespace qk_clnt;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The far end of a client: takes every callback and answers 0.
class CBenchCallback : public qk_clnt::CADPCallbackInterface {
 public:
// The parameter list arrives with its own parentheses, so name and list side by side form the
// declaration. The override makes an entry that matches no virtual method of the base a compile
// error.
#define QK_BENCH_ANSWER(c, n, form, params, args) \
  DWORD n params override { return 0; }
#define QK_BENCH_SKIP(c, n, form, params, args)
  // The message list applies one macro to each entry: those handed to the first expand to nothing,
  // those handed to the second become methods that answer 0.
  QK_ADP_MESSAGES(QK_BENCH_SKIP, QK_BENCH_ANSWER)
#undef QK_BENCH_ANSWER
#undef QK_BENCH_SKIP
};
#pragma GCC diagnostic pop
}  // namespace quiet

// Gives the section a project to be initialized with. Its reports are dropped and its questions
// answered with false or 0, so a compile or runtime error reported here leaves no trace in the
// output.
class CBenchProject : public qk_main::CProjectManager {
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

// Member order matters: the initializer of data calls the compiler, which must already be
// constructed, and the section is handed pointers to the project, the data and the clients.
struct TUpdateBench {
  qk_test::CDataCompiler compiler;
  CBenchProject project;
  qk_expr::CDataElementSection* data = compiler.Section("served");
  std::vector<qk_data::CVariable*> vars;
  qk_main::CLocalSection section;
  quiet::CBenchCallback callback;
  qk_main::CClientDataStub clients[kUpdateClients];
  // The plain loop's own state: a stamp per client and the copied values.
  qk::DWORD stamps[kUpdateClients] = {};
  // Room for every element at once, 10,000 * 12 = 120,000 bytes, so the plain loop needs no bounds
  // check even if all elements count as changed.
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kUpdateElements * qk_clnt::kWireValue);
  // Goes up by one with every Change, so each round stores a number different from the round
  // before.
  double next = 1;
  char msg[kUpdateMsgHigh + 1] = "";

  TUpdateBench() {
    for (qk::DWORD i = 0; i < kUpdateElements; ++i) {
      const std::string name = "v" + std::to_string(i);
      auto* v = compiler.Element<qk_data::CVariable>(data, name.c_str(), qk_def::vtLongReal);
      v->InitElement(data);
      v->CreateRunData();
      vars.push_back(v);
    }
    section.Init(&project, nullptr, data, &compiler);
    for (auto& c : clients) {
      c.Init(qk_clnt::afModule, &section, nullptr, &callback);
      section.Open(0, &c);
      section.Connect(&c, qk_main::coServerDriven);
    }
    // Taken after the elements are created and the clients connected, so the first plain loop
    // looks for changes made since then and not for the setup.
    for (qk::DWORD& s : stamps) s = data->ChangeCounter;
  }
  // Runs before any member is destroyed, so the section is ended while the clients, their callback
  // and the project still exist.
  ~TUpdateBench() { section.Done(); }

  // Writes the same elements on every call. Both benchmarks share them, and rounds run by one
  // between two passes of the other do not enlarge the set of changed elements.
  void Change() {
    for (qk::DWORD i = 0; i < kUpdateElements; i += kChangedEvery)
      vars[i]->SetValueErrorStringInternal(kUpdateMsgHigh, msg, qk_test::Num(next), 0, 0, false);
    next += 1;
  }
  void PlainLoop() {
    // One full pass for each client: 4 * 10,000 stamp tests a round. The output pointer returns to
    // the start of the buffer each time, so the clients' copies overwrite one another.
    for (qk::DWORD& stamp : stamps) {
      std::uint8_t* out = buffer.data();
      for (qk_data::CVariable* v : vars) {
        if (!v->CheckUpdateVIndex(false, 0, stamp)) continue;
        qk_def::TValue value{};
        v->GetValueErrorString(kUpdateMsgHigh, msg, value, 0);
        std::memcpy(out, &value, qk_clnt::kWireValue);
        out += qk_clnt::kWireValue;
      }
      // Moved forward only after the whole pass. Doing it inside the element loop would compare
      // the remaining elements with the new stamp and miss their changes.
      stamp = data->ChangeCounter;
      qkbench::Keep(out);
    }
  }
};

TUpdateBench& UpdateBench() {
  static TUpdateBench data;
  return data;
}

void BM_UpdateClients(benchmark::State& state) {
  for (auto _ : state) {
    UpdateBench().Change();
    UpdateBench().section.UpdateClients(true, nullptr, 0, qk_main::kUpdateAtTimeStep);
  }
  // Counts the elements looked at, not the 100 changed ones, and counts them once and not once for
  // each client.
  state.SetItemsProcessed(state.iterations() * kUpdateElements);
}
BENCHMARK(BM_UpdateClients);

void BM_PlainStampLoop(benchmark::State& state) {
  for (auto _ : state) {
    UpdateBench().Change();
    UpdateBench().PlainLoop();
  }
  state.SetItemsProcessed(state.iterations() * kUpdateElements);
}
BENCHMARK(BM_PlainStampLoop);

// Change is timed on both sides, so the ratio compares change plus update with change plus plain
// loop, not the updates alone.
QK_RATIO(
    "update_clients",
    [] {
      UpdateBench().Change();
      UpdateBench().section.UpdateClients(true, nullptr, 0, qk_main::kUpdateAtTimeStep);
    },
    [] {
      UpdateBench().Change();
      UpdateBench().PlainLoop();
    });

}  // namespace
