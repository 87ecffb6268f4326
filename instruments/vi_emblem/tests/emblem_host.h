// The host of vi_emblem's tests: the basic instruments' test host with
// vi_emblem joined to its run directory, running the fixture symbols.qk
// until its sequencer writes "end", and the symbols it made found by name
// and class (the tests bind the library through the manager, not at link
// time: they reach the classes' fields and virtual operations only).
//
// Threads: the GUI thread (the test's). Errors: Start answers false with
// the reason in Error.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "frame_fixtures.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "vi_emblem/gauge.h"
#include "vi_emblem/shape.h"

namespace vi_emblem_test {

namespace fs = std::filesystem;

struct TEmblemHost {
  vi_basic_test::CTestHost Host;
  std::string Error;
  fs::path Dir;
  qk_vinst::CInstrument* Main = nullptr;

  bool Start(bool run = true) {
    if (!vi_frame_test::StartWithLibraries(Host, {"vi_emblem.so"}, Error)) return false;
    if (!run) return true;
    Dir = vi_basic_test::NewTempFolder("emblem");
    if (!vi_frame_test::RunUntilEnd(Host, vi_frame_test::PlaceFixture("symbols.qk", Dir), Error)) return false;
    Main = Host.TopInstrument("main");
    if (Main == nullptr) Error = "no panel main";
    return Main != nullptr;
  }
  ~TEmblemHost() {
    Host.Stop();
    std::error_code ec;
    if (!Dir.empty()) fs::remove_all(Dir, ec);
  }

  // A symbol of the panel as the class named (null for another class).
  template <class T>
  T* Find(const char* name, const char* className) {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(Main, name);
    qk_serv::CInstrumentManager* m = qk_main::PInstrumentManager;
    if (i == nullptr || m == nullptr) return nullptr;
    const qk::DWORD handle = m->GetClassHandle(qk::DWORD(std::strlen(className) - 1), className);
    return handle != qk_serv::kNoClassHandle && qk::DWORD(i->ClassHandle) == handle ? static_cast<T*>(i) : nullptr;
  }
  vi_emblem::CLevelGauge* Tank(const char* name) { return Find<vi_emblem::CLevelGauge>(name, "tank"); }
  vi_emblem::CLevelGauge* Thermometer(const char* name) { return Find<vi_emblem::CLevelGauge>(name, "thermometer"); }

  // A new instrument of a class, made by the manager (the caller ends it
  // with qk_vinst::DestroyInstrument).
  template <class T>
  T* Make(const char* className) {
    qk_serv::CInstrumentManager* m = qk_main::PInstrumentManager;
    const qk::DWORD handle = m ? m->GetClassHandle(qk::DWORD(std::strlen(className) - 1), className)
                               : qk_serv::kNoClassHandle;
    if (handle == qk_serv::kNoClassHandle) return nullptr;
    qk::DWORD flags = 0;
    return static_cast<T*>(m->MakeInstrument(handle, nullptr, flags));
  }
};

// Sets a gauge's value as the SetValue methods do.
inline void SetValue(qk_vinst::CInstrument* i, double v, bool output = false, bool procedures = false) {
  qk_def::TValue value{};
  qk_def::SetValueLongReal(&value, v);
  i->InstrumentSetValue(value, output, false, procedures);
  qk_def::DoneValue(&value);
}

}  // namespace vi_emblem_test
