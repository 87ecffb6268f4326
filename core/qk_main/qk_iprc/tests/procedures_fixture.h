// The suite base of the procedure editors' tests: the editors' test host
// (qk_sdi/tests/edit_host.h) started once for the suite with the procedure
// fixture (tests/data/procedures.qk), the message boxes shown meanwhile,
// and the path of the editors' golden pictures. A program that uses it has
// its own main.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edit_host.h"
#include "w32/codepage.h"
#include "w32/msgbox.h"

namespace qk_iprc_tests {

namespace fs = std::filesystem;

inline fs::path DataDir() { return fs::path(__FILE__).parent_path() / "data"; }
inline std::string GoldenPath(const std::string& name) { return (DataDir() / "golden" / (name + ".png")).string(); }

// The message boxes shown (CP1250 text lines joined by "\n").
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
inline int RecordBox(w32::HWND, const qk::WCHAR* text, const qk::WCHAR*, qk::UINT) {
  Boxes().push_back(w32::Utf16ToCp1250(text));
  return w32::IDOK;
}

class CProceduresSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ide = new qk_edit_host::CEditorsIDE;
    host = new qk_edit_host::CEditHost(ide, qk_edit_host::EditorsSetup());
    ASSERT_TRUE(host->Start()) << host->Error;
    const bool compiled = host->Compile(DataDir() / "procedures.qk");
    std::string messages;
    for (const qk_edit_host::TMessage& m : host->Messages) messages += m.Text + "\n";
    ASSERT_TRUE(compiled) << host->Error << "\n" << messages;
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
    ide->Done();
    delete ide;
    ide = nullptr;
  }
  void SetUp() override {
    Boxes().clear();
    w32::SetMessageBoxHook(&RecordBox);
  }
  void TearDown() override { w32::SetMessageBoxHook(nullptr); }
  static inline qk_edit_host::CEditorsIDE* ide = nullptr;
  static inline qk_edit_host::CEditHost* host = nullptr;
};

}  // namespace qk_iprc_tests
