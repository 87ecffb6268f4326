// The "O souboru" box: the file's name without its folder, the length,
// the table format and the file's version in hexadecimal digits and the
// four counts; its picture; closing it by its frame is OK; the table view
// fills the counts as it opens it (command 2121).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dlg_test.h"
#include "dv_grid/dlg_fileinfo.h"
#include "tableview_edit_fixture.h"

namespace dlg_fileinfo_tests {

using dlgtest::DialogTest;

std::vector<std::string> InfoValues(const sw_dlg2::CInfoBox& box) {
  std::vector<std::string> out;
  auto* pane = static_cast<sw_dlg2::CInfoPane*>(box.Pane());
  for (std::uint32_t i = 0; i < sw_dlg2::CInfoPane::kLines; ++i) {
    std::string label, value;
    pane->Line(i, label, value);
    out.push_back(value);
  }
  return out;
}

TEST_F(DialogTest, TheFileInfoBoxShowsTheRecordAndClosingItIsOk) {
  sw_dlg2::TInfo info;
  std::strcpy(info.fileName, "/data/tabulky/rozpocet.tbw");
  info.kind = 0x30010;
  info.barTotal = 12345;
  info.more[0] = 3, info.more[1] = 17, info.more[2] = 2, info.more[3] = 5;
  std::uint32_t result = 0;
  const std::size_t ran = Drive<sw_dlg2::CInfoBox>([&] { result = sw_dlg2::DoFileInfo(&bg, &info); },
                                                   {[&](sw_dlg2::CInfoBox& box) {
                                                      EXPECT_EQ(InfoValues(box),
                                                                (std::vector<std::string>{"rozpocet.tbw", "12345",
                                                                                          "30020", "30010", "3", "17",
                                                                                          "2", "5"}));
                                                      ExpectPicture("file_info", box);
                                                      CloseBox(box);
                                                    }});
  EXPECT_EQ(ran, 1u);
  EXPECT_EQ(result, vcore::cmOK);
}

TEST_F(DialogTest, TheFileInfoPaneScalesItsGapsAndButtonStripWithTheDisplay) {
  // At 144 dots per inch the gaps of 5 and the strip of 32 grow by half:
  // the last line's text then ends above the groove over the OK button.
  utilkit::SetDisplayPixelsPerInch(144, 144);
  sw_dlg2::TInfo info;
  sw_dlg2::CInfoPane pane;
  pane.Init(&info);
  const std::int32_t d = vgr::GetTextD(vgr::DefaultFont());
  EXPECT_EQ(pane.Rect.h, 7 * (d + 7) + 7 + 48);
  EXPECT_GE(pane.Rect.h - 48, 10 + 8 * d);
  pane.Done();
}

class TableFileInfo : public dv_grid_edit::TableEdit {};

TEST_F(TableFileInfo, TheViewCountsItsLayersFormulasAndUndoStepsAsItOpensTheBox) {
  v_->LayerList.SetLastIndex(4);
  Type("=1+1", vcore::MakeKeyCode(vcore::VK_RETURN, 0x0D));
  v_->SetItem(0, 1);  // column, row
  Type("=2*3", vcore::MakeKeyCode(vcore::VK_RETURN, 0x0D));
  std::vector<std::string> values;
  vtest::RunWithSteps<sw_dlg2::CInfoBox>([&] { CommandTo(*v_, dv_grid::cmAboutFile); },
                                         {[&](sw_dlg2::CInfoBox& box) {
                                           values = InfoValues(box);
                                           EXPECT_TRUE(vtest::ClickOn(box, *box.OK));
                                         }});
  ASSERT_EQ(values.size(), 8u);
  EXPECT_EQ(values[4], "4");
  EXPECT_EQ(values[5], "2");
  EXPECT_EQ(values[6], "0");
  EXPECT_EQ(values[7], "2");
}

}  // namespace dlg_fileinfo_tests
