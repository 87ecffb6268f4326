// What the tests share: the basic instruments' host with the test httpd
// class beside them, an instrument's child by name, the texts of a
// reader's list, the text of a text view, an environment whose current compiler is
// the running application's, and the byte-for-byte golden of a text
// (QK_UPDATE_GOLDEN=1 writes it anew).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "golden_files.h"
#include "qk_comp/compiler.h"
#include "qk_main/ide.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/requests.h"
#include "qkw_http/parameter_reader.h"
#include "test_host.h"

namespace http_test {

inline qk_vinst::CInstrument* Child(qk_vinst::CInstrument* owner, const std::string& name) {
  for (view::CView* v : owner->Children())
    if (auto* i = dynamic_cast<qk_vinst::CInstrument*>(v); i != nullptr && name == i->Name.Text) return i;
  ADD_FAILURE() << "no instrument " << name;
  return nullptr;
}

// The texts of a reader's list, in order (none for null).
inline std::vector<std::string> ListTexts(const vlist::CList* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (const vlist::CListElem* e = list->first; e != nullptr; e = e->next)
    out.push_back(static_cast<const qkw_http::CTextElem*>(e)->Text);
  return out;
}

inline std::string ViewText(dv_note::CTextView& view) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  view.GetTextBlock(chars, length);
  return chars != nullptr ? std::string(chars, length) : std::string();
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void ExpectTextGolden(const std::string& name, const std::string& text) {
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/" + name;
  if (UpdateGoldens()) {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(ReadFile(golden), text) << golden;
}

// The basic instruments' test host with the tests' httpd class (the class
// map of tests/data names both libraries).
class CHttpTestHost : public vi_basic_test::CTestHost {
 public:
  CHttpTestHost() {
    RunDirFiles = {std::filesystem::path(QK_RUN_DIR) / "http_test_plugins" / "qkt_http_instr.so",
                   std::filesystem::path(QK_RUN_DIR) / "vi_textkit.so"};
  }
};

// Answers the current-compiler request with Compiler (none: not handled).
class CCompilerIDE : public qk_main::CIDE {
 public:
  bool ProcessWizardRequest(qk_main::TWizardRequestData* r) override {
    if (r->Code != qk_main::wrGetCurrentCompiler) return false;
    r->Data.CurrentCompiler.Compiler = Compiler;
    return Compiler != nullptr;
  }
  qk_comp::CCompiler* Compiler = nullptr;
};

}  // namespace http_test
