// What the tests of the dialogs that change a table's fonts share: a font
// list of the process' scripts holding "Arial (Středoevropské)" 10 used
// once, the use count of an entry, and the pane of an open font box.
#pragma once

#include <cstdint>

#include "dlg_test.h"
#include "dv_grid/dlg_fonts.h"
#include "qk/cp1250.h"

namespace dlgtest {

class FontListTest : public DialogTest {
 protected:
  void SetUp() override {
    using namespace qk::literals;
    sw_dlg::CharSetToList();
    fonts.Init();
    arial = fonts.PackedFont("Arial (Středoevropské)"_cz, 10, 0);
    fonts.IncFont(arial);
  }
  void TearDown() override {
    fonts.Done();
    DialogTest::TearDown();
  }
  std::uint32_t Uses(std::uint32_t entry) {
    gr_dta::CFontTreeElem* e = fonts.FindIndex(entry);
    return e != nullptr ? e->cellCount : 0;
  }
  static sw_dlg::CFontPane& PaneOf(sw_dlg::CFontBox& box) { return *static_cast<sw_dlg::CFontPane*>(box.Pane()); }
  gr_dta::CFontList fonts;
  std::uint32_t arial = 0;
};

}  // namespace dlgtest
