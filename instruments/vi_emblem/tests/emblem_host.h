// The host of vi_emblem's tests: the basic instruments' test host with
// vi_emblem joined to its run directory, running a fixture (symbols.qk
// unless named) until its sequencer writes "end", and the symbols it made
// found by name
// and class (the tests bind the library through the manager, not at link
// time: they reach the classes' fields and virtual operations only).
//
// Threads: the GUI thread (the test's). Errors: Start answers false with
// the reason in Error.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include <QImage>

#include "frame_fixtures.h"
#include "painted_window.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "vi_emblem/gauge.h"
#include "vi_emblem/runstop.h"
#include "vi_emblem/shape.h"

namespace vi_emblem_test {

namespace fs = std::filesystem;

struct TEmblemHost {
  vi_basic_test::CTestHost Host;
  std::string Error;
  fs::path Dir;
  qk_vinst::CInstrument* Main = nullptr;

  bool Start(bool run = true, const std::string& fixture = "symbols.qk", const std::string& main = "main") {
    if (!vi_frame_test::StartWithLibraries(Host, {"vi_emblem.so"}, Error)) return false;
    if (!run) return true;
    Dir = vi_basic_test::NewTempFolder("emblem");
    if (!vi_frame_test::RunUntilEnd(Host, vi_frame_test::PlaceFixture(fixture, Dir), Error)) return false;
    Main = Host.TopInstrument(main);
    if (Main == nullptr) Error = "no panel " + main;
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

// A pixel's colour without its alpha.
inline std::uint32_t Pixel(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// A palette page of a class made through the manager, ended with it.
struct TPage {
  qk::DWORD Handle = qk_serv::kNoClassHandle;
  qk_pal::CAbstractPaletteNode* Node = nullptr;
  qk_pal::CThumbnailContainer* Page = nullptr;
  explicit TPage(const char* className) {
    qk_serv::CInstrumentManager* m = qk_main::PInstrumentManager;
    Handle = m->GetClassHandle(qk::DWORD(std::strlen(className) - 1), className);
    Node = m->MakeInstrumentPalette(Handle, vcore::TRect{0, 0, 300, 200});
    Page = dynamic_cast<qk_pal::CThumbnailContainer*>(Node);
  }
  ~TPage() {
    if (Node) qk_main::PInstrumentManager->DoneInstrumentPalette(Handle, Node);
  }
};

// A symbol of a class made by the manager, at the origin of a window of
// its own (sw x sh) that paints it; its procedures called by signature.
template <class T>
struct TSymbolScene {
  T* Symbol = nullptr;
  vi_basic_test::TPaintedScene Scene;
  TSymbolScene(TEmblemHost& h, const char* className, qk::INT w, qk::INT hgt, qk::INT sw = 200, qk::INT sh = 200)
      : Scene(sw, sh) {
    Symbol = h.Make<T>(className);
    if (Symbol == nullptr) return;
    Symbol->NewRect({0, 0, w, hgt});
    Scene.Window.Register(Symbol);
  }
  ~TSymbolScene() {
    if (Symbol == nullptr) return;
    Scene.Window.Forget(Symbol);
    qk_vinst::DestroyInstrument(Symbol);
  }
  qk::DWORD Procedure(const char* signature) {
    char declared[256] = "";
    return Symbol->GetIdOfName(qk::DWORD(std::strlen(signature) - 1), signature, true, 255, declared);
  }
  void Call(const char* signature, double argument) {
    qk_def::TValue a{}, r{};
    qk_def::SetValueLongReal(&a, argument);
    char err[256] = "";
    EXPECT_TRUE(Symbol->Invoke(Procedure(signature), &a, r, 255, err)) << signature;
    qk_def::DoneValue(&a);
    qk_def::DoneValue(&r);
  }
};

// The first message of compiling an instrument block of the class with the
// body (empty when it compiles), beside the variables s (string), r (real)
// and b (boolean).
inline std::string FirstMessage(const char* className, const char* body) {
  vi_basic_test::CSectionCompiler c;
  c.Compile(std::string("var s : string {init_value = ''}; r : real {init_value = 0};"
                        " b : boolean {init_value = false}; end_var;\ninstrument\n  ") +
            className + " x; " + body + " end_" + className + ";\nend_instrument;\n");
  return c.Errors.empty() ? std::string() : c.Errors[0];
}

// Sets a run/stop symbol's output as the boolean SetValue methods do.
inline void SetOutput(qk_vinst::CInstrument* i, bool on, bool output, bool procedures) {
  qk_def::TValue value{};
  qk_def::SetValueBoolean(&value, on);
  i->InstrumentSetValue(value, output, false, procedures);
  qk_def::DoneValue(&value);
}

// Sets a gauge's value as the SetValue methods do.
inline void SetValue(qk_vinst::CInstrument* i, double v, bool output = false, bool procedures = false) {
  qk_def::TValue value{};
  qk_def::SetValueLongReal(&value, v);
  i->InstrumentSetValue(value, output, false, procedures);
  qk_def::DoneValue(&value);
}

}  // namespace vi_emblem_test
