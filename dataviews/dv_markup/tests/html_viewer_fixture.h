// The fixtures of the compiler and driver tests: a headless viewer made
// and ended for each test, the framework started once with a home of its
// own; and that viewer with a compiler the test drives step by step.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "html_dump.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"
#include "views/vdata.h"
#include "views/view.h"

namespace dv_markup::testing {

class HtmlViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string home = ::testing::TempDir() + "qk_dv_markup_html_" + std::to_string(::getpid());
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
  }
  void SetUp() override {
    v_ = new CHTMLViewer;
    ASSERT_TRUE(v_->Init(kInitialRect));
  }
  void TearDown() override {
    v_->Done();
    delete v_;
  }
  CHTMLViewer* v_ = nullptr;
};

// The step sizes a document must compile to the same result at; the last
// one is larger than any source.
constexpr std::uint32_t kStepSizes[] = {1, 7, 256, 0x7FFFFFFF};

// A headless viewer with a compiler the test drives, and the document's
// paragraphs and texts as the tests read them.
class HtmlCompilerTest : public HtmlViewerTest {
 protected:
  // A compiler reading source into the viewer (freed by the fixture).
  dv_mkupc::CHTMLCompiler* Start(const std::string& source, std::uint32_t step = 0) {
    source_ = source;
    v_->DeallocateStructures(true);
    v_->Compiler = utilkit::StorageNew<dv_mkupc::CHTMLCompiler>();
    v_->Compiler->Init(v_, source_.data(), std::uint32_t(source_.size()), step);
    return v_->Compiler;
  }
  // Compiles source to the end; the number of steps taken.
  std::uint32_t Run(const std::string& source, std::uint32_t step = 0) {
    dv_mkupc::CHTMLCompiler* c = Start(source, step);
    std::uint32_t steps = 1;
    while (c->Step() == dv_mkupc::rsBudget) ++steps;
    c->Dispose();
    v_->Compiler = nullptr;
    return steps;
  }
  std::string Doc(const std::string& source, std::uint32_t step = 0) {
    Run(source, step);
    return DumpDocument(*v_);
  }
  // The texts of the paragraphs, one a line.
  std::string Texts(const std::string& source, std::uint32_t step = 0) {
    Run(source, step);
    std::string out;
    vtree::CAVLTreeElem* e = nullptr;
    for (bool ok = v_->Paragraphs.GetFirst(e); ok && e; ok = v_->Paragraphs.GetNext(e, e))
      out += ParagraphText(*v_, static_cast<dv_markupb::CParagraphTreeElem*>(e)) + "\n";
    return out;
  }
  std::vector<dv_markupb::CParagraphTreeElem*> Paragraphs() {
    std::vector<dv_markupb::CParagraphTreeElem*> out;
    vtree::CAVLTreeElem* e = nullptr;
    for (bool ok = v_->Paragraphs.GetFirst(e); ok && e; ok = v_->Paragraphs.GetNext(e, e))
      out.push_back(static_cast<dv_markupb::CParagraphTreeElem*>(e));
    return out;
  }
  std::string Font(std::uint32_t number) { return FontText(*v_, number); }
  std::string Utf8(const std::string& cp1250) { return w32::Cp1250ToUtf8(cp1250); }
  std::string Cp1250(const std::string& utf8) { return w32::Utf8ToCp1250(utf8); }

  std::string source_;
};

}  // namespace dv_markup::testing
