// The plant example (examples/plant) opened in the environment's test
// host with every instrument library it uses, and the helpers its tests
// share: a key to the window, the message pane's lines, a page by its
// tab, the source page's text and an instrument by its name.
//
// Threads: the GUI thread (the test's). Errors: SetUp fails the test when
// the host does not start.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_main/main_ide.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace plant_tests {

namespace fs = std::filesystem;

class PlantFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_plant.ini";
    // The libraries and, beside them in the run directory, the shared
    // libraries they take that the host does not link itself.
    host.TestPlugins = {"vi_emblem.so",   "vi_cnvs.so",     "vi_deview.so",  "vi_alarmview.so", "vi_trace.so",
                        "vi_store.so",    "vi_gridbox.so",  "vi_query.so",   "vi_solid.so",     "vi_models.so",
                        "libqk_odbc.so",  "libqk_3d.so",    "libglview.so",  "libqkgl.so",      "libdbgcon.so",
                        "libsheetlib.so", "libodbclink.so", "dv_trend.so",   "dv_grid.so",      "dv_chart.so",
                        "dv_note.so",     "dv_leaf.so",     "dv_pict.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    // The process lists the DataView libraries once, over the run
    // directory of whichever test came first: the trend viewer's and the
    // table's DataViews are those of this run directory.
    ASSERT_NE(nullptr, vdata::DataViewBase);
    ASSERT_TRUE(vdata::DataViewBase->Scan(host.RunDir.string()) >= 6);
    ide = host.IDE;
    host.ScriptMessageBoxes({"ok", "ok", "ok", "ok"});
    for (const char* file : {"plant.dmf", "plant.par", "plant.dsn"})
      host.CopyExample(std::string("plant/") + file, std::string("plant/") + file);
    app = host.OpenThroughDialog(host.CopyExample("plant/plant.qk", "plant/plant.qk"));
  }
  void TearDown() override {
    host.Stop();
    // The run directory is gone: so are its DataView libraries.
    if (vdata::DataViewBase != nullptr) vdata::DataViewBase->Done();
  }
  void Key(std::uint32_t vk, std::uint32_t mods = 0) {
    vtest::KeyPress(host.IDE, vk, 0, mods);
    vtest::KeyRelease(host.IDE, vk, 0, mods);
    host.Settle();
  }
  std::vector<std::string> Messages() { return ide_test::MessagePaneLines(ide); }
  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  std::string TextPage() {
    ToPage(qke_com::pgText);
    const char* chars = nullptr;
    qk::DWORD length = 0;
    ide->SourceView->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  qk_vinst::CInstrument* Named(qk_vinst::CInstrument* from, const char* name) { return ide_test::FindBelow(from, name); }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path app;
};

}  // namespace plant_tests
