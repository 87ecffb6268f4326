// A table document of the tests' fixture file opened through the DataView
// registry in a data window of its own, shown on a background: the start
// of the tests that drive the whole table window. The document is opened
// by a name in a folder of the test's own, so that every machine shows the
// same name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace gridtest {

class TableDocument : public ::testing::Test {
 protected:
  static constexpr char kFileName[] = "fixture.tbw";
  explicit TableDocument(const char* name) : name_(name), folder_{name} {}
  void SetUp() override {
    ASSERT_TRUE(StartViews(name_.c_str()));
    std::filesystem::copy_file(std::filesystem::path(QK_TEST_DATA_DIR) / "golden" / "table_fixture.tbw",
                               folder_.Path(kFileName));
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.dir);
    ASSERT_GT(registry_.Scan(QK_RUN_DIR), 0u);
    v_ = dynamic_cast<dv_grid::CTableView*>(registry_.InitDataView(".TBL"));
    ASSERT_NE(v_, nullptr);
    char err[81] = {};
    ASSERT_TRUE(v_->Open(std::uint32_t(sizeof kFileName) - 2, kFileName, 80, err)) << err;
    win_ = vdata::GetDataWindow(v_, vcore::TRect{10, 10, 780, 400});
    ASSERT_NE(win_, nullptr);
    bg_.RegisterFirst(win_);
    win_->Show();
    v_->Select();
  }
  void TearDown() override {
    if (win_ != nullptr) {
      win_->Done();
      delete win_;
    }
    registry_.Done();
    std::filesystem::current_path(cwd_);
  }

  std::string name_;
  TFolder folder_;
  std::filesystem::path cwd_;
  vdata::CDataViewBase registry_;
  view::CBackground bg_;
  dv_grid::CTableView* v_ = nullptr;
  vwin::CWindow* win_ = nullptr;
};

}  // namespace gridtest
