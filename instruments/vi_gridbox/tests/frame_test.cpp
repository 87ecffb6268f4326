// The table instrument's frame: the table look chooses the bars the frame
// takes over from the table view (menu bar, tool box, status bar; the
// vertical tool box always), laid out around the client, which fills the
// rest; a table without a template has an empty table's size; a table
// kept read-only stays read-only when its layer changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_host.h"
#include "vi_gridbox/table_procedures.h"

namespace {

using vi_gridbox_test::CTestHost;

TEST(TableFrame, TheTableLookChoosesTheBarsAroundTheClient) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const struct {
    const char* name;
    const char* look;
    bool menu, tools, status;
  } looks[] = {{"plain", "container", false, false, false},
               {"menu", "menu", true, false, false},
               {"every", "container, menu, tool_bar, status_bar", true, true, true},
               {"bars", "tool_bar, status_bar", false, true, true}};
  std::string tables;
  for (const auto& k : looks)
    tables += std::string("  table ") + k.name + "; owner = main; position = 0, 0, 400, 300;\n"
              "    table_description; table_look = " + k.look + "; end_table_description;\n  end_table;\n";
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "looks",
      "var\n  count : real {init_value = 0};\nend_var;\ntimer\n  sequencer steps;\n    timer = 0.05;\n"
      "    procedure OnActivate();\n    begin\n      count = count + 1;\n"
      "      if count = 2 then core.DebugOutput('end') end\n    end_procedure;\n  end_sequencer;\nend_timer;\n"
      "instrument\n  panel main; owner = background; position = 0, 0, 420, 320; end_panel;\n" + tables +
      "end_instrument;\n"))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  for (const auto& k : looks) {
    vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", k.name);
    ASSERT_NE(t, nullptr) << k.name;
    ASSERT_NE(t->FrameView, nullptr) << k.name;
    const vi_dvgrid::CTableFrameView& f = *t->FrameView;
    EXPECT_EQ(f.MenuBar != nullptr, k.menu) << k.name;
    EXPECT_EQ(f.ToolBox != nullptr, k.tools) << k.name;
    EXPECT_EQ(f.StatusBar != nullptr, k.status) << k.name;
    ASSERT_NE(f.Client, nullptr);
    // The client below the bars at the top, above the status bar, right
    // of the vertical tool box, over the rest of the frame.
    std::int32_t top = 0, bottom = f.Rect.h, left = 0;
    if (f.MenuBar != nullptr) top += f.MenuBar->Rect.h;
    if (f.ToolBox != nullptr) {
      EXPECT_EQ(f.ToolBox->Rect.y, top) << k.name;
      top += f.ToolBox->Rect.h;
    }
    if (f.StatusBar != nullptr) {
      bottom -= f.StatusBar->Rect.h;
      EXPECT_EQ(f.StatusBar->Rect.y, bottom) << k.name;
    }
    if (f.VToolBox != nullptr) left = f.VToolBox->Rect.w;
    EXPECT_EQ(f.Client->Rect.y, top) << k.name;
    EXPECT_EQ(f.Client->Rect.x, left) << k.name;
    EXPECT_EQ(f.Client->Rect.h, bottom - top) << k.name;
    EXPECT_EQ(f.Client->Rect.w, f.Rect.w - left) << k.name;
  }

  // Without a template the document is empty: the instrument takes the
  // size of an empty table.
  {
    dv_grid::CTableView empty;
    empty.Init(vi_dvgrid::kViewRows, vi_dvgrid::kViewCols, vi_dvgrid::kViewRect);
    std::int32_t layers = -1, rows = -1, cols = -1;
    empty.GetTableSize(layers, rows, cols);
    empty.Done();
    vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "bars");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((std::vector<qk::DWORD>{qk::DWORD(layers), qk::DWORD(rows), qk::DWORD(cols)}),
              (std::vector<qk::DWORD>{t->TableLayers, t->TableRows, t->TableColumns}));
  }

  // Not editable (the section's default): another layer made current
  // leaves the view read-only; an editable one stays editable.
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "plain");
  ASSERT_NE(t, nullptr);
  using vi_gridbox_test::Call;
  using vi_gridbox_test::Number;
  EXPECT_TRUE(Call(*t, vi_gridbox::prSetActiveLayer, {Number(2)}).Result);
  EXPECT_EQ(t->TableView->ActualLayer, 2);
  EXPECT_FALSE(t->TableView->Editable);
  qk_def::TValue yes{};
  qk_def::SetValueBoolean(&yes, true);
  EXPECT_TRUE(Call(*t, vi_gridbox::prSetEditable, {yes}).Succeeded);
  EXPECT_TRUE(Call(*t, vi_gridbox::prSetActiveLayer, {Number(3)}).Result);
  EXPECT_EQ(t->TableView->ActualLayer, 3);
  EXPECT_TRUE(t->TableView->Editable);
  host.Stop();
}

}  // namespace
