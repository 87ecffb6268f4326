// The suite of the alarm viewer plug-in on the real core: the host of the
// basic instruments started once for a suite, in UTC, with the built
// vi_alarmview.so in its run directory, so that the instrument manager
// loads it by name and the compiler makes alarm_viewer instruments of it.
// An application text around one alarm_viewer section, and the section
// compiler that keeps where each compile error points.
//
// Threads: the GUI thread (the test's). Errors: a failed host start fails
// the suite; the compiler's messages in the compiler.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "qk_serv/instrument_library.h"
#include "qk_vinst/instrument.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_alarmview/viewer.h"
#include "w32/module.h"

namespace vi_alarmview_test {

using qk::DWORD;
using qk::INT;
using qk::BYTE;

inline constexpr char kPluginFile[] = "vi_alarmview.so";

class CAlarmPositionCompiler : public vi_basic_test::CSectionCompiler {
 public:
  std::vector<INT> Positions;
  void AddCompileError(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                       const char* message) override {
    if (message != nullptr) Positions.push_back(position);
    vi_basic_test::CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};

// The application: two sections of alarmed levels, a plain variable, and
// a panel holding an alarm viewer "av" with the section body given.
inline std::string ViewerApplication(const std::string& body) {
  return "data\n"
         "var Tank;\n"
         "  level : real {init_value = 30};\n"
         "  plain : real {init_value = 1};\n"
         "end_var;\n"
         "end_data;\n"
         "instrument\n"
         "  panel main; owner = background; position = 0, 0, 600, 400; end_panel;\n"
         "  alarm_viewer av;\n"
         "    owner = main;\n"
         "    position = 10, 10, 400, 300;\n" +
         body +
         "  end_alarm_viewer;\n"
         "end_instrument;\n";
}

class CAlarmPluginSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    gHost = new vi_basic_test::CTestHost;
    gHost->RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/" + kPluginFile);
    ASSERT_TRUE(gHost->Start()) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  // The loaded plug-in's module (null before a class of it was made).
  static w32::HMODULE PluginModule() {
    for (const qk_serv::TInstrumentLibrary& lib : qk_main::PInstrumentManager->Libraries)
      if (std::string(lib.Name) == "vi_alarmview") return lib.Module;
    return nullptr;
  }
  // Sets the merger maker of the loaded plug-in, whose viewers the compiler
  // makes (the test program's own copy of the function serves only the
  // viewers made here), keeping the previous one; false when the plug-in
  // is not loaded or has no such function.
  static bool SetPluginMergerMaker(vi_alarmview::TMergerMaker maker, vi_alarmview::TMergerMaker* previous = nullptr) {
    using TSetter = vi_alarmview::TMergerMaker (*)(vi_alarmview::TMergerMaker);
    static constexpr char kSetter[] = "_ZN12vi_alarmview14SetMergerMakerEPFPN7qk_data22CHistoricalValueMergerEvE";
    w32::HMODULE module = PluginModule();
    auto* set = module != nullptr
                    ? reinterpret_cast<TSetter>(reinterpret_cast<void*>(w32::GetProcAddress(module, kSetter)))
                    : nullptr;
    if (set == nullptr) return false;
    const vi_alarmview::TMergerMaker was = set(maker);
    if (previous != nullptr) *previous = was;
    return true;
  }
  static vi_alarmview::CAlarmViewer* Viewer(vi_basic_test::CSectionCompiler& c) {
    return dynamic_cast<vi_alarmview::CAlarmViewer*>(c.Instrument("av"));
  }

  static inline vi_basic_test::CTestHost* gHost = nullptr;
};

}  // namespace vi_alarmview_test
