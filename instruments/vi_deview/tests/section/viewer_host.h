// The data viewer's section through the real compiler, until the viewer
// instrument itself is built: a test instrument of class data_viewer whose
// reading is the viewer's section reader into a CDataViewerChart, offered
// by an instrument manager that hands every other class to the host's.
// The suite starts the host of the basic instruments once and installs the
// manager for its tests.
//
// Threads: the GUI thread (the test's). Errors: the compiler's messages in
// CSectionCompiler; a failed host start fails the suite.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_cdeview/form.h"
#include "vi_cdeview/section.h"
#include "vi_deviewdl/chart.h"

namespace vi_deview_test {

using qk::DWORD;
using qk::INT;

inline constexpr char kViewerClass[] = "data_viewer";
inline constexpr INT kViewerClassHandle = 0x7E000001;

// The viewer's model read from its section, its compile-time binding
// after the reading.
class CTestViewer : public qk_vinst::CInstrument {
 public:
  CDataViewerChart Chart;

  CTestViewer() { Chart.ResetLists(); }
  bool ReadSelf(DWORD high, char* err) override {
    Chart.Engine = PCompiler;
    Chart.Instrument = this;
    if (!vi_cdeview::ReadViewerSection(this, Chart, high, err)) return false;
    Chart.BindGroupElements();
    return true;
  }
  void Done() override {
    Chart.Done();
    qk_vinst::CInstrument::Done();
  }
};

class CViewerManager : public qk_vinst::IInstrumentManager {
 public:
  explicit CViewerManager(qk_vinst::IInstrumentManager* host) : host_(host) {}
  INT FindClass(DWORD high, const char* name) override {
    if (std::strncmp(name, kViewerClass, high + 1) == 0 && std::strlen(name) == sizeof kViewerClass - 1)
      return kViewerClassHandle;
    return host_ != nullptr ? host_->FindClass(high, name) : qk_vinst::kNoClass;
  }
  qk_vinst::CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    if (handle != kViewerClassHandle) return host_ != nullptr ? host_->MakeInstrument(handle, compiler, flags) : nullptr;
    auto* v = new CTestViewer;
    v->PCompiler = compiler;
    if (compiler != nullptr) v->PRed = &compiler->Redirection;
    v->ClassHandle = handle;
    v->InitInstrument();
    flags = 0;
    return v;
  }
  void DoneInstrument(INT handle) override {
    if (handle != kViewerClassHandle && host_ != nullptr) host_->DoneInstrument(handle);
  }
  INT SelectorClassHandle() override { return host_ != nullptr ? host_->SelectorClassHandle() : qk_vinst::kNoClass; }
  bool GetClassName(INT handle, DWORD high, char* name) override {
    if (handle == kViewerClassHandle) {
      rtbase::StrAssign(high, name, sizeof kViewerClass - 1, kViewerClass);
      return true;
    }
    return host_ != nullptr && host_->GetClassName(handle, high, name);
  }

 private:
  qk_vinst::IInstrumentManager* host_;
};

// The section compiler that also keeps where each compile error points
// (offsets into the code page 1250 text).
class CPositionCompiler : public vi_basic_test::CSectionCompiler {
 public:
  std::vector<INT> Positions;
  void AddCompileError(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                       const char* message) override {
    if (message != nullptr) Positions.push_back(position);
    vi_basic_test::CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};

class CViewerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    gHost = new vi_basic_test::CTestHost;
    ASSERT_TRUE(gHost->Start()) << gHost->Error;
    vi_cdeview::Init_();
    gManager = new CViewerManager(qk_vinst::GetInstrumentManager());
    gHostManager = qk_vinst::GetInstrumentManager();
    qk_vinst::SetInstrumentManager(gManager);
  }
  static void TearDownTestSuite() {
    qk_vinst::SetInstrumentManager(gHostManager);
    delete gManager;
    gManager = nullptr;
    delete gHost;
    gHost = nullptr;
  }

  // A fixture of tests/data/section as UTF-8.
  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/section/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static CTestViewer* Viewer(vi_basic_test::CSectionCompiler& c, const char* name = "dv") {
    return static_cast<CTestViewer*>(c.Instrument(name));
  }

  static inline vi_basic_test::CTestHost* gHost = nullptr;
  static inline CViewerManager* gManager = nullptr;
  static inline qk_vinst::IInstrumentManager* gHostManager = nullptr;
};

}  // namespace vi_deview_test
