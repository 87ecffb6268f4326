// What the procedure language's tests share: a recording host (a table view
// whose methods log their calls and whose PutValue logs the cell written), a
// debugger view that records the arrow events, and a fixture with a real
// cell storage, an engine bound to the host's compiler and a program.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "views/view.h"

namespace proctest {

using namespace sw_expr;

// The text form that the expected logs are written in. Reals use %g, so 7.0 prints as 7 and long
// numbers are rounded to six digits. A null string prints as nothing, and a type without a case
// prints its number.
inline std::string ValueText(const TValue& v) {
  char b[64];
  switch (v.type) {
    case vtBoolean: return v.byte ? "true" : "false";
    case vtString: return v.str ? v.str : "";
    case vtReal: std::snprintf(b, sizeof b, "%g", v.real); return b;
    case vtInteger: return std::to_string(static_cast<std::int16_t>(v.word));
    default: return "type " + std::to_string(v.type);
  }
}

// Host methods: Log(any), Double(number, by reference), Scale(number,
// number), Pause() (sleeps 200 ms), Refuse() (fails with a message).
class CRecordingHost : public sw_comp::CAbstractTableView {
 public:
  enum : std::int32_t { idLog = 1, idDouble = 2, idScale = 3, idPause = 4, idRefuse = 5 };
  // The plain name serves ExistMethod and GetNameOfId; the signature serves GetIdOfName, where its
  // letters are matched against those of a call.
  struct TMethod {
    const char* name;
    const char* signature;
    std::int32_t id;
  };
  static constexpr TMethod kMethods[] = {{"Log", "Log__*", idLog},
                                         {"Double", "Double__n", idDouble},
                                         {"Scale", "Scale__nn", idScale},
                                         {"Pause", "Pause__", idPause},
                                         {"Refuse", "Refuse__", idRefuse}};

  // high is the index of the last character, so at most high + 1 bytes are looked at and the name
  // need not end in a zero. The result -1 means not found, so no method may have that id.
  std::int32_t ExistMethod(std::uint32_t high, const char* name) override {
    for (const TMethod& m : kMethods)
      if (std::string(name, strnlen(name, high + 1)) == m.name) return m.id;
    return -1;
  }
  // The copy is cut to high + 1 bytes including its zero. For an unknown id the buffer is left as
  // it was.
  bool GetNameOfId(std::int32_t id, std::uint32_t high, char* name) override {
    for (const TMethod& m : kMethods)
      if (m.id == id) {
        std::snprintf(name, high + 1, "%s", m.name);
        return true;
      }
    return false;
  }
  // The host's signature is the declared side: "Scale__RR" fits "Scale__nn" and gives 3, while
  // "Scale__R" gives -1.
  std::int32_t GetIdOfName(std::uint32_t high, const char* sig) override {
    for (const TMethod& m : kMethods)
      if (sw_comp::Match(63, m.signature, high, sig)) return m.id;
    return -1;
  }
  // Only the first argument of Double is marked. Other flags are not touched, so they keep what
  // the caller put there.
  void InitializeVarFlags(std::int32_t id, TParameter* args, std::int32_t count) override {
    if (id == idDouble && count > 0) args[0].byRef = 1;
  }
  bool Invoke(std::int32_t id, TValueArray values, TValue* result, std::uint32_t flags, std::uint32_t high,
              char* msg) override {
    // A call may come without a result value. When there is one, it is set to zero first, so
    // methods that compute nothing still leave a defined number.
    if (result) SetValueLongReal(*result, 0);
    switch (id) {
      // Nonzero flags are added to the line, which lets a test see that debugging flags reached
      // the host. A run without them logs plain "Log 1".
      case idLog: Record("Log " + ValueText(values[0]) + (flags ? " flags " + std::to_string(flags) : "")); return true;
      // Double and Scale return nothing of their own; they change values[0] in place. Double's
      // argument is flagged as by reference.
      case idDouble: values[0].real *= 2; return true;
      case idScale: values[0].real *= values[1].real; return true;
      case idPause: std::this_thread::sleep_for(std::chrono::milliseconds(200)); return true;
      default: std::snprintf(msg, high + 1, "host refused"); return false;
    }
  }
  bool PutValue(std::int32_t layer, std::int32_t row, std::int32_t col, TValue value) override {
    Record("Put " + std::to_string(layer) + " " + std::to_string(row) + " " + std::to_string(col) + " " +
           ValueText(value));
    // The hook runs after Record has released the mutex. It may therefore call Record itself,
    // which would deadlock if the lock were still held, as std::mutex is not recursive.
    if (onPut) onPut();
    return true;
  }
  bool IsBreak(std::uint32_t position) override { return breaks.count(position) != 0; }

  void Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
  }
  std::vector<std::string> Log() {
    // A copy is returned under the lock, so a test can look at the lines while another thread is
    // still recording.
    std::lock_guard<std::mutex> lock(mutex);
    return log;
  }

  std::mutex mutex;
  std::vector<std::string> log;
  // This set is read without the lock, so it must be filled before a run starts on another thread.
  std::set<std::uint32_t> breaks;
  std::function<void()> onPut;
};

// Records the positions of the arrow events.
class CDebugView : public view::CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* ev) override {
    // Other events may reach the view too; letting them through would upset the count that WaitFor
    // relies on.
    if (ev->Kind != sw_comp::kArrowEventKind || ev->Code != sw_comp::kArrowEventCode) return;
    std::lock_guard<std::mutex> lock(mutex);
    positions.push_back(static_cast<std::uint32_t>(ev->Y));
    changed.notify_all();
  }
  // Waits for the n-th event (from 1); FALSE after 5 s.
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    // The count runs from the last clearing of positions, not from the start of a run: after one
    // pause in an earlier run, the first pause of the next is number 2. An event that has already
    // come returns at once.
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return positions.size() >= n; });
  }
  std::vector<std::uint32_t> Positions() {
    std::lock_guard<std::mutex> lock(mutex);
    return positions;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::uint32_t> positions;
};

class ProcedureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sw_comp::Init_(); }
  // The order matters: the engine needs the table, the layers and the compiler the host already
  // holds, and the program needs the engine. A derived fixture must set debugger before calling
  // this, because Init takes it here.
  void SetUp() override {
    layers.AppendLayer(0, "");
    layers.AppendLayer(0, "");
    table.Init(nullptr, 8192, 256);
    table.layerList = &layers;
    engine.Init(&table, &layers, host.compiler, nullptr);
    program = new sw_comp::CProgram;
    program->Init(host.compiler, &engine, &host, debugger);
  }
  void TearDown() override {
    // The host's Done disposes of the program and its compiler, so the program is handed over
    // first. The engine and then the table follow, after the objects that were set up with them.
    host.program = program;
    host.Done();
    engine.Done();
    table.Done();
  }

  // A fresh program, bound as the fixture's first.
  void NewProgram() {
    // The old program has not been handed to the host yet, so the fixture deletes it itself.
    // Table, engine and compiler stay.
    program->Done();
    delete program;
    program = new sw_comp::CProgram;
    program->Init(host.compiler, &engine, &host, debugger);
  }
  // Gives the program a text (kept by the fixture).
  void SetText(const std::string& text) {
    // The text is copied into the fixture first, so the reader's pointer does not depend on a
    // caller's temporary string. Here the length is a full count.
    source = text;
    engine.reader.SetText(source.c_str(), static_cast<std::uint32_t>(source.size()));
  }
  // The compile's message and second buffer, "" when it compiled.
  std::string Compile(const std::string& text, std::string* second = nullptr) {
    SetText(text);
    char msg[256] = {}, two[256] = {};
    const bool ok = program->DoCompile(255, msg, 255, two);
    if (second) *second = two;
    return ok ? "" : std::string(msg);
  }
  // The run's result line after the log.
  std::vector<std::string> Run(std::uint32_t flags = 0) {
    char msg[256] = {};
    const bool ok = program->DoRun(255, msg, flags);
    // The log is not cleared before the run, so lines of earlier runs are included unless the test
    // removes them.
    std::vector<std::string> log = host.Log();
    log.push_back(ok ? "DoRun TRUE" : std::string("DoRun FALSE: ") + msg);
    return log;
  }
  // The current value of a program-level variable.
  TValue Var(const char* name) {
    // Program-level names are found only with the program's frame on the engine's stack. An
    // unknown name gives a value of type vtError, and the frame is popped in both cases.
    engine.PushStackFrame(&program->frame, false);
    TValue v;
    const std::int32_t atom = engine.GetHandleOfName(static_cast<std::uint32_t>(std::strlen(name)) - 1, name);
    if (atom >= 0) engine.GetVar(static_cast<std::uint32_t>(atom), v);
    else v.type = vtError;
    engine.PopStackFrame();
    return v;
  }
  void Number(std::int32_t layer, std::int32_t row, std::int32_t col, double v) {
    // The read brings the cell into table.item, the working copy that is then changed; PutElem
    // writes it back.
    table.ReadLayerElem(layer, row, col);
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    ASSERT_TRUE(table.PutElem());
  }

  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  CTableExprEngine engine;
  CRecordingHost host;
  view::CNodeView* debugger = nullptr;
  sw_comp::CProgram* program = nullptr;
  std::string source;
};

}  // namespace proctest
