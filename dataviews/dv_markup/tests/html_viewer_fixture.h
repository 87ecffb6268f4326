// The fixture of the compiler and driver tests: a headless viewer made
// and ended for each test, the framework started once with a home of its
// own.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dv_markup/viewer.h"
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

}  // namespace dv_markup::testing
