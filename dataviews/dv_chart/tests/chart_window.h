// The start of the graph's painting tests: a graph view made through the
// DataView registry, 400 x 300 in a window of its own, and the picture of
// one of its views cut from the window's offscreen picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "chart_start.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_chart_test {

class ChartWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    StartChartSuite();
    ASSERT_GT(registry_.Scan(QK_RUN_DIR), 0u);
    g_ = dynamic_cast<dv_chart::CGraphView*>(registry_.InitDataView(".GRA"));
    ASSERT_NE(g_, nullptr);
    win_ = vdata::GetDataWindow(g_, vcore::TRect{10, 10, 600, 520});
    bg_.RegisterFirst(win_);
    win_->Show();
    g_->NewRect({g_->Rect.x, g_->Rect.y, 400, 300});
  }
  void TearDown() override {
    win_->Done();
    delete win_;
    registry_.Done();
  }
  // The view's part of the window picture (the graph view's by default).
  QImage Picture(view::CView* v = nullptr) {
    if (v == nullptr) v = g_;
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    v->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, v->Rect.w, v->Rect.h).convertToFormat(QImage::Format_RGB32);
  }

  vdata::CDataViewBase registry_;
  view::CBackground bg_;
  dv_chart::CGraphView* g_ = nullptr;
  vwin::CWindow* win_ = nullptr;
};

}  // namespace dv_chart_test
