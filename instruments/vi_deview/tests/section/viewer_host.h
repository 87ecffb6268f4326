// The suite of the data viewer's section through the real compiler: the
// host of the basic instruments started once, with the manager of the test
// viewer class (viewer_class.h) installed for its tests.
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
#include "viewer_class.h"

namespace vi_deview_test {

using qk::DWORD;
using qk::INT;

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

// The suite over data/section/chooser.qk (two sections, an array, a text,
// an archive; a viewer dv with three groups), its active group resolved.
class CChooserAppSuite : public CViewerSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Compile(Fixture("chooser.qk"))) << c.FirstMessage();
    v = Viewer(c);
    ASSERT_NE(v, nullptr);
    chart().ResolveActiveGroup();
  }
  CDataViewerChart& chart() { return v->Chart; }

  vi_basic_test::CSectionCompiler c;
  CTestViewer* v = nullptr;
};

}  // namespace vi_deview_test
