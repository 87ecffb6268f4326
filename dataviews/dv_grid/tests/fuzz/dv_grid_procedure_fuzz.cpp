// Fuzz target: procedure-language program texts. The input is compiled as
// a program against a host with two methods; a text that compiles has its
// calls bound and is run while a second thread asks it to stop after 20 ms,
// so that a loop without end ends too. A failed compile has a message, and
// disposing the program gives every node of the engine's pool back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "qk_fuzz.h"

namespace {

// Log(any) and Add(number, number), by reference on its first argument.
class CHost : public sw_comp::CAbstractTableView {
 public:
  std::int32_t ExistMethod(std::uint32_t high, const char* name) override {
    const std::string n(name, strnlen(name, high + 1));
    return n == "Log" ? 1 : n == "Add" ? 2 : -1;
  }
  bool GetNameOfId(std::int32_t id, std::uint32_t high, char* name) override {
    if (id != 1 && id != 2) return false;
    std::strncpy(name, id == 1 ? "Log" : "Add", high);
    name[high] = 0;
    return true;
  }
  std::int32_t GetIdOfName(std::uint32_t high, const char* sig) override {
    if (sw_comp::Match(63, "Log__*", high, sig)) return 1;
    if (sw_comp::Match(63, "Add__nn", high, sig)) return 2;
    return -1;
  }
  void InitializeVarFlags(std::int32_t id, sw_expr::TParameter* args, std::int32_t count) override {
    if (id == 2 && count > 0) args[0].byRef = 1;
  }
  bool Invoke(std::int32_t id, sw_expr::TValueArray values, sw_expr::TValue*, std::uint32_t, std::uint32_t,
              char*) override {
    if (id == 2 && values[0].type == sw_expr::vtReal && values[1].type == sw_expr::vtReal)
      values[0].real += values[1].real;
    ++calls;
    return id == 1 || id == 2;
  }
  bool PutValue(std::int32_t, std::int32_t, std::int32_t, sw_expr::TValue) override {
    ++calls;
    return true;
  }
  std::atomic<long> calls{0};
};

struct TWorld {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  sw_expr::CTableExprEngine engine;
  CHost host;
  sw_comp::CProgram program;
  TWorld() {
    sw_comp::Init_();
    layers.AppendLayer(0, "");
    table.Init(nullptr, 8192, 256);
    table.layerList = &layers;
    engine.Init(&table, &layers, host.compiler, nullptr);
    program.Init(host.compiler, &engine, &host, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TWorld* w = new TWorld;
  const std::string text(reinterpret_cast<const char*>(data), size < 8192 ? size : 8192);
  w->engine.reader.SetText(text.data(), static_cast<std::uint32_t>(text.size()));
  char msg[256] = {}, second[256] = {};
  const std::size_t before = w->engine.PoolBlocks();
  if (!w->program.DoCompile(255, msg, 255, second)) {
    QK_FUZZ_CHECK(msg[0] != 0);
  } else {
    std::atomic<bool> done{false};
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // A stop asked before the run began is not the run's: ask until it ends.
      while (!done) {
        w->program.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    w->program.DoRun(255, msg, 0);
    done = true;
    stopper.join();
    QK_FUZZ_CHECK((w->program.State() & (sw_comp::psRunning | sw_comp::psStopRequested)) == 0);
  }
  w->program.Done();
  QK_FUZZ_CHECK(w->engine.PoolBlocks() == before);
  return 0;
}
