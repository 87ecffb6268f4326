// The fixture of the tests that open pages through the DataView registry,
// with or without a data window: a scanned registry, a folder of pages
// made per test, and the viewer (or its window) ended after each test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dv_markup/viewer.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_markup::testing {

class PageWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string home = ::testing::TempDir() + "qk_dv_markup_home_" + std::to_string(::getpid());
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
    vdata::DataViewBase->Scan(QK_RUN_DIR);
  }
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("qk_dv_markup_pages_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (win_) {
      win_->Done();
      delete win_;
      win_ = nullptr;
    } else if (v_) {
      vdata::CDataView* view = v_;
      vdata::DoneDataView(view);
    }
    v_ = nullptr;
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // Opens a page through the registry in its data window (not yet
  // compiled).
  void OpenInWindow(const std::string& html, const vcore::TRect& rect) {
    const std::string path = Write("page.htm", html);
    char err[128] = {};
    v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataViewFile(259, path.c_str(), 127, err));
    ASSERT_NE(nullptr, v_) << err;
    win_ = vdata::GetDataWindow(v_, rect);
    bg_.RegisterFirst(win_);
    win_->Show();
  }
  // The same, compiled, painted and at rest.
  void ShowInWindow(const std::string& html, const vcore::TRect& rect) {
    OpenInWindow(html, rect);
    if (!v_) return;
    Settle(v_);
    // The paint that ends a hidden formatting pass.
    vtest::WindowImage(win_);
    Settle(v_);
  }
  // Sends a viewer the idle events until it rests.
  static void Settle(CHTMLViewer* v) {
    for (int i = 0; i < 100000 && (v->State != stIdle || v->HideDocument); ++i) {
      vcore::TEvent e;
      e.Kind = vcore::evException;
      v->ReceiveEvent(&e);
    }
    ASSERT_EQ(stIdle, v->State);
  }

  std::filesystem::path dir_;
  CHTMLViewer* v_ = nullptr;
  vwin::CWindow* win_ = nullptr;
  view::CBackground bg_;
};

}  // namespace dv_markup::testing
