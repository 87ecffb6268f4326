// Test helpers the viewer plug-ins' suites share: the classes the
// instrument manager lists (names, flags, descriptions in UTF-8, whether
// both pictures are there), an export of a loaded module as its function
// type, the keyword rules an inspector receives with whether each counts
// as set, and the suite that starts the host of the basic instruments
// once, in UTC, with a plug-in beside vi_basic.so in its run directory.
//
// Threads: the GUI thread (the test's). Errors: a failed host start fails
// the suite; an export the module lacks is null.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "qk_desc/enumerators.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_library.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/description.h"
#include "test_host.h"
#include "w32/codepage.h"
#include "w32/module.h"

namespace viewer_test_kit {

using qk::DWORD;

class CListedClasses : public qk_serv::IClassEnumerator {
 public:
  struct TClass {
    std::string Name;
    DWORD Flags;
    std::string Description;
    bool Icons;
  };
  std::vector<TClass> Classes;
  void Class(DWORD, DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon, DWORD classFlags, DWORD,
             const char* description, DWORD, const char*, vgr::TIcon, vgr::TIcon) override {
    Classes.push_back({name, classFlags, w32::Cp1250ToUtf8(description), smallIcon != nullptr && icon != nullptr});
  }
};

template <class TFunction>
TFunction ExportOf(w32::HMODULE module, const char* name) {
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(w32::GetProcAddress(module, name)));
}

// Records the keyword rules and whether each counts as set.
class CTitleRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  std::vector<std::string> Words;
  std::vector<bool> Set;
  DWORD GetEnumeratorPurpose() override { return qk_vinst::kPurposeInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, DWORD, DWORD, const char* text, DWORD, const char*,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, DWORD, const char*, view::CView*) override {
    if (token != qk_desc::stKeyword) return;
    Words.push_back(text != nullptr ? text : "");
    Set.push_back((attributes & qk_vinst::rfDefined) != 0);
  }
};

// The suite of a plug-in (its file in the run directory and its library
// name as the manager keeps it).
template <const char* File, const char* Library>
class CPluginSuiteOf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    gHost = new vi_basic_test::CTestHost;
    gHost->RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/" + File);
    ASSERT_TRUE(gHost->Start()) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  // The loaded plug-in's module (null before a class of it was made).
  static w32::HMODULE PluginModule() {
    for (const qk_serv::TInstrumentLibrary& lib : qk_main::PInstrumentManager->Libraries)
      if (std::string(lib.Name) == Library) return lib.Module;
    return nullptr;
  }

  static inline vi_basic_test::CTestHost* gHost = nullptr;
};

}  // namespace viewer_test_kit
