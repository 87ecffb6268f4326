// The recipe as it is painted in running applications of the test host:
// the form's automatic layout and explicit positions, a protected item, a
// pane picture larger than the instrument, the window with its menu bar,
// tool box and status bar, and the go-to and find dialogs opened by their
// commands and driven from a timer inside their modal loop, the find
// dialog through to the record it finds. Each picture equals its golden.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <string>

#include "frame_host.h"
#include "golden_files.h"
#include "section_compiler.h"
#include "store_host.h"
#include "store_run.h"
#include "vi_rcp/recipe.h"
#include "qk_vinst/instrument_window.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace recipe_picture_tests {
namespace {

namespace fs = std::filesystem;
using vi_rcp::CRecipe;
using vi_rcp::CRecipeItem;

const fs::path& PictureFolder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vi_rcp_pict_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string PictureFile(const char* name) { return (PictureFolder() / name).string(); }

// An application of one panel holding the recipe with the given keywords
// and items.
std::string PanelApp(const std::string& body, const char* position = "10, 10, 300, 200") {
  return "var\n  a : real;\nend_var;\ninstrument\n"
         "  panel main; owner = background; position = 0, 0, 400, 300; end_panel;\n"
         "  recipe rc;\n    owner = main; position = " +
         std::string(position) + ";\n    data_file = '" + PictureFile("recepty.dbf") + "';\n" + body +
         "  end_recipe;\nend_instrument;\n";
}

const char kThreeItems[] =
    "    item name = jmeno; type = character; length = 10; label_text = 'Jméno'; end_item;\n"
    "    item name = cislo; type = numeric; length = 6; dec_places = 2; label_text = 'Množství'; end_item;\n"
    "    item name = stav; type = logical; label_text = 'Hotovo'; end_item;\n";

struct TPictureRun {
  vi_basic_test::CTestHost Host;
  vi_store_test::CSetEnv Locale{"LC_ALL", "C"};
  bool Start(const std::string& app) {
    return vi_store_test::StartStoreHost(Host) && vi_basic_test::RunText(Host, "receptury", app);
  }
  CRecipe* Recipe() { return vi_store_test::InstrumentOfClass<CRecipe>("recipe", "rc"); }
  CRecipeItem* Item(int index) {
    vlist::CListElem* e = Recipe()->items.first;
    for (int i = 0; i < index && e != nullptr; ++i) e = e->next;
    return static_cast<CRecipeItem*>(e);
  }
  void Command(qk::DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    Recipe()->ReceiveEvent(&e);
  }
  void Type(int index, const char* text) { static_cast<vcont::CEditBox*>(Item(index)->control)->SetText(text); }
  QImage Panel() {
    view::ProcessPending();
    return vtest::WindowImage(Host.TopInstrument("main"));
  }
};

class RecipePictures : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove(PictureFolder() / "recepty.dbf"); }
};

// Labels in a column from (10, 13), each a line and 5 pixels below the
// last; controls right of the widest label, from y 10, 5 pixels apart. An
// explicit label position and control rectangle are kept, and the next
// automatic item goes on from them.
TEST_F(RecipePictures, AutomaticAndExplicitLayout) {
  {
    TPictureRun run;
    ASSERT_TRUE(run.Start(PanelApp(kThreeItems))) << run.Host.Error;
    ASSERT_NE(run.Recipe(), nullptr);
    const view::TRect l0 = run.Item(0)->label->Rect, l1 = run.Item(1)->label->Rect;
    const view::TRect c0 = run.Item(0)->control->Rect, c1 = run.Item(1)->control->Rect,
                      c2 = run.Item(2)->control->Rect;
    EXPECT_EQ(l0.x, 10);
    EXPECT_EQ(l0.y, 13);
    EXPECT_EQ(c0.y, 10);
    EXPECT_EQ(c1.y, c0.y + c0.h + 5);
    EXPECT_EQ(c2.y, c1.y + c1.h + 5);
    EXPECT_EQ(l1.y, l0.y + c0.h + 5) << "a label steps by the height of the control before it";
    EXPECT_EQ(c0.x, c1.x);
    EXPECT_GT(c0.x, std::max(l0.x + l0.w, l1.x + l1.w) - 10) << "the controls right of the widest label";
    ExpectGolden("recipe_layout_automatic", run.Panel(), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);
  }
  {
    TPictureRun run;
    ASSERT_TRUE(run.Start(PanelApp(
        "    item name = jmeno; type = character; length = 10; label_text = 'Jméno';\n"
        "      label_pos = 20, 83; position = 120, 80, 120, 24; end_item;\n"
        "    item name = cislo; type = numeric; length = 6; dec_places = 2; label_text = 'Množství'; end_item;\n")))
        << run.Host.Error;
    ASSERT_NE(run.Recipe(), nullptr);
    const view::TRect l0 = run.Item(0)->label->Rect, c0 = run.Item(0)->control->Rect;
    const view::TRect l1 = run.Item(1)->label->Rect, c1 = run.Item(1)->control->Rect;
    EXPECT_EQ(l0.x, 20);
    EXPECT_EQ(l0.y, 83);
    EXPECT_EQ(c0.x, 120);
    EXPECT_EQ(c0.y, 80);
    EXPECT_EQ(c0.w, 120);
    EXPECT_EQ(c0.h, 24);
    EXPECT_EQ(l1.x, 20) << "the next label goes on below the explicit one";
    EXPECT_EQ(l1.y, 83 + 24 + 5);
    EXPECT_EQ(c1.x, 120);
    EXPECT_EQ(c1.y, 80 + 24 + 5);
    ExpectGolden("recipe_layout_explicit", run.Panel(), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);
  }
}

// A protected item shows its value and takes no input: the edit and number
// boxes are not selectable, the check box is disabled.
TEST_F(RecipePictures, ProtectedItems) {
  TPictureRun run;
  ASSERT_TRUE(run.Start(PanelApp(
      "    item name = jmeno; type = character; length = 10; label_text = 'Jméno'; protect; end_item;\n"
      "    item name = cislo; type = numeric; length = 6; dec_places = 2; label_text = 'Množství'; protect;"
      " end_item;\n"
      "    item name = stav; type = logical; label_text = 'Hotovo'; protect; end_item;\n"
      "    item name = volny; type = character; length = 10; label_text = 'Volný'; end_item;\n")))
      << run.Host.Error;
  ASSERT_NE(run.Recipe(), nullptr);
  run.Type(0, "chraneny");
  run.Type(3, "volny");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(run.Item(i)->control->Options & view::ofSelectable, 0u) << "protected item " << i;
  EXPECT_TRUE(run.Item(2)->control->IsDisabled());
  EXPECT_NE(run.Item(3)->control->Options & view::ofSelectable, 0u) << "an item not protected";
  ExpectGolden("recipe_protected", run.Panel(), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
}

// A pane picture larger than the instrument lies under the form and widens
// the scroll extent to its own size.
TEST_F(RecipePictures, PanePictureEnlargesTheScrollExtent) {
  vdata::Init_();
  vdata::DataViewBase->Scan(QK_RUN_DIR);
  ASSERT_TRUE(vdata::DataViewBase->DataViewExists(".IMG"));
  // A picture of 420 x 260 pixels: a gradient with a frame, so that both
  // its position and its scale show.
  QImage picture(420, 260, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const bool frame = x < 4 || y < 4 || x >= picture.width() - 4 || y >= picture.height() - 4;
      picture.setPixel(x, y, frame ? qRgb(200, 0, 0) : qRgb(x * 255 / 420, y * 255 / 260, 160));
    }
  const std::string pane = PictureFile("podklad.bmp");
  ASSERT_TRUE(picture.save(QString::fromStdString(pane), "BMP"));
  TPictureRun run;
  ASSERT_TRUE(run.Start(PanelApp("    pane_file = '" + pane + "';\n" + kThreeItems, "10, 10, 250, 150")))
      << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->paneView, nullptr) << "the picture opened in the image DataView";
  EXPECT_GE(r->paneView->Rect.w, 420);
  EXPECT_GE(r->paneView->Rect.h, 260);
  EXPECT_EQ(r->formView->Rect.w, r->paneView->Rect.w) << "the extent follows the pane";
  EXPECT_EQ(r->formView->Rect.h, r->paneView->Rect.h);
  EXPECT_GT(r->formView->Rect.w, r->Rect.w);
  EXPECT_GT(r->formView->Rect.h, r->Rect.h);
  ExpectGolden("recipe_pane", run.Panel(), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
}

// In a window of its own the recipe has a menu bar, a tool box and a
// status bar showing the record and the count, and the data file's name.
TEST_F(RecipePictures, WindowWithItsBars) {
  fs::remove(PictureFolder() / "RECEPTY.DBF");
  TPictureRun run;
  ASSERT_TRUE(run.Start("instrument\n  recipe rc; owner = background; window = normal;\n"
                        "    position = 20, 20, 360, 200; data_file = '" +
                        PictureFile("RECEPTY.DBF") + "';\n" + kThreeItems + "  end_recipe;\nend_instrument;\n"))
      << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  for (int i = 1; i < 12; ++i) run.Command(vi_rcp::cmAppend);
  ASSERT_EQ(r->table.GetRecordCount(), 12u);
  r->MoveToRecord(3);
  run.Type(0, "treti");
  ASSERT_NE(r->statusBar, nullptr);
  EXPECT_EQ(r->statusBar->RecordText(), "3:12");
  EXPECT_EQ(r->statusBar->FileNameText(), "RECEPTY.DBF");
  auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(r->Owner);
  ASSERT_NE(window, nullptr);
  view::ProcessPending();
  ExpectGolden("recipe_window", vtest::WindowImage(window), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
}

// Go to opens at record 1 over a table of 12 records; "Poslední" puts 12
// in its box, OK moves there; closing the dialog moves nothing. Each state of the dialog equals its golden.
TEST_F(RecipePictures, GoToDialogFromItsCommand) {
  TPictureRun run;
  ASSERT_TRUE(run.Start(PanelApp(kThreeItems))) << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  for (int i = 1; i < 12; ++i) run.Command(vi_rcp::cmAppend);
  r->MoveToRecord(4);
  std::int32_t opened = 0, last = 0;
  const auto press = [](vi_rcp::CRecipeGoToDialog& d, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    d.ReceiveEvent(&e);
  };
  vtest::RunWithSteps<vi_rcp::CRecipeGoToDialog>(
      [&] { run.Command(vi_rcp::cmGoTo); },
      {[&](vi_rcp::CRecipeGoToDialog& d) {
         opened = d.numberBox->GetValue();
         EXPECT_EQ(d.numberBox->Max, 12);
         ExpectGolden("recipe_goto_dialog", vtest::WindowImage(&d), vi_basic_test::kTextChannelDiff,
                      vi_basic_test::kTextShare);
       },
       [&](vi_rcp::CRecipeGoToDialog& d) { press(d, vi_rcp::cmGoToLast); },
       [&](vi_rcp::CRecipeGoToDialog& d) {
         last = d.numberBox->GetValue();
         ExpectGolden("recipe_goto_dialog_last", vtest::WindowImage(&d), vi_basic_test::kTextChannelDiff,
                      vi_basic_test::kTextShare);
       },
       [&](vi_rcp::CRecipeGoToDialog& d) { press(d, vcore::cmOK); }});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(last, 12);
  EXPECT_EQ(r->table.GetRecordNumber(), 12u) << "OK moved to the last record";

  // Closed from its close box: the answer 5, and the record stays.
  r->MoveToRecord(4);
  vtest::RunWithSteps<vi_rcp::CRecipeGoToDialog>(
      [&] { run.Command(vi_rcp::cmGoTo); },
      {[&](vi_rcp::CRecipeGoToDialog& d) { press(d, vi_rcp::cmGoToLast); },
       [&](vi_rcp::CRecipeGoToDialog& d) { press(d, vcore::cmClose); }});
  EXPECT_EQ(r->table.GetRecordNumber(), 4u) << "closing moves nothing";
}

// Find lists the items by label, or by name where there is none; a typed
// text and OK search from record 1 and show the record found; a text
// found nowhere gives the notice and leaves the record.
TEST_F(RecipePictures, FindDialogSearchesForTypedText) {
  TPictureRun run;
  ASSERT_TRUE(run.Start(PanelApp("    item name = jmeno; type = character; length = 10; end_item;\n"
                                 "    item name = druh; type = character; length = 10; label_text = 'Druh';"
                                 " end_item;\n")))
      << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  const char* rows[][2] = {{"rohlik", "pecivo"}, {"Pivo", "napoj"}, {"chleba", "pecivo"}, {"mleko", "napoj"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    if (i > 0) run.Command(vi_rcp::cmAppend);
    run.Type(0, rows[i][0]);
    run.Type(1, rows[i][1]);
  }
  run.Command(vi_rcp::cmAppend);
  ASSERT_EQ(r->table.GetRecordCount(), 5u);
  r->MoveToRecord(4);

  std::string listed1, listed2;
  const auto ok = [](vi_rcp::CRecipeFindDialog& d) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = vcore::cmOK;
    d.ReceiveEvent(&e);
  };
  vtest::RunWithSteps<vi_rcp::CRecipeFindDialog>(
      [&] { run.Command(vi_rcp::cmFind); },
      {[&](vi_rcp::CRecipeFindDialog& d) {
         listed1 = d.itemBox->GetString(1);
         listed2 = d.itemBox->GetString(2);
         d.valueBox->SetText("PIVO");
         d.ignoreCaseBox->SetChecked(true);
         ExpectGolden("recipe_find_dialog", vtest::WindowImage(&d), vi_basic_test::kTextChannelDiff,
                      vi_basic_test::kTextShare);
       },
       ok});
  EXPECT_EQ(listed1, "JMENO") << "a name where there is no label";
  EXPECT_EQ(listed2, "Druh");
  EXPECT_EQ(r->table.GetRecordNumber(), 2u) << "found from record 1 on, upper case on both sides";
  EXPECT_EQ(static_cast<vcont::CEditBox*>(run.Item(0)->control)->Text(), "Pivo      ");

  // By label, anywhere in the field: "ap" is first in record 2's "napoj".
  r->MoveToRecord(5);
  vtest::RunWithSteps<vi_rcp::CRecipeFindDialog>(
      [&] { run.Command(vi_rcp::cmFind); },
      {[&](vi_rcp::CRecipeFindDialog& d) {
         d.itemBox->SetSelIndex(2);
         d.valueBox->SetText("ap");
         d.substringBox->SetChecked(true);
       },
       ok});
  EXPECT_EQ(r->table.GetRecordNumber(), 2u);
  run.Command(vi_rcp::cmFindNext);
  EXPECT_EQ(r->table.GetRecordNumber(), 4u) << "Find next goes on to record 4's \"napoj\"";

  {
    vi_store_test::CSetEnv answer("QK_MSGBOX_ANSWERS", "ok");
    vtest::RunWithSteps<vi_rcp::CRecipeFindDialog>(
        [&] { run.Command(vi_rcp::cmFind); },
        {[&](vi_rcp::CRecipeFindDialog& d) { d.valueBox->SetText("zadny"); }, ok});
  }
  EXPECT_EQ(r->table.GetRecordNumber(), 4u) << "nothing found leaves the record";
}

}  // namespace
}  // namespace recipe_picture_tests
