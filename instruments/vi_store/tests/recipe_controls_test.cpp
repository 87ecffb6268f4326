// The recipe's number box, its contexts, the status bar's texts, the
// number boxes' limits, and the date texts in the user's short date format
// (LC_ALL=C: "d.M.yyyy").
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>
#include <cstring>
#include <limits>
#include <string>

#include "qk_net/value.h"
#include "store_run.h"
#include "vi_rcp/recipe.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vtest.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"

namespace recipe_controls_tests {
namespace {

using vi_rcp::CRecipeNumberBox;

// Pins what these tests share: the view framework is initialised once per suite, and LC_ALL is set
// again for each test, because a fixture object is built per test. The short date format expected
// below, d.M.yyyy, rests on that locale.
class RecipeControls : public ::testing::Test {
 protected:
  // RecipeDialogs inherits this, so it runs once more for that suite, and Init_ has to answer true
  // on the repeated call too.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  vi_store_test::CSetEnv locale_{"LC_ALL", "C"};
};

TEST_F(RecipeControls, NumberBoxStepsClampsAndReverts) {
  CRecipeNumberBox box;
  box.Init({0, 0, 100, 20}, 2);
  // The value already sits at the maximum, so a single step shows what happens at the edge.
  box.SetRange(100, 1, 0, 100, false);
  box.StepUp();
  EXPECT_EQ(box.value, 100.0) << "no wrap: stays at the maximum";
  box.wrap = 1;
  box.StepUp();
  EXPECT_EQ(box.value, 0.0) << "wrap: round to the minimum";
  box.StepDown();
  EXPECT_EQ(box.value, 100.0);
  // 150 lies above the maximum of 100, so UpdateText takes over the limit and rewrites the text
  // from it.
  box.SetText("150");
  box.UpdateText();
  EXPECT_EQ(box.Text(), "100.00") << "clamped and shown with two decimals";
  box.SetValue(42);
  box.SetText("abc");
  // GetValue has to come before Text here: reading the value is what meets the bad text and puts
  // 42.00 back.
  EXPECT_EQ(box.GetValue(), 42.0);
  EXPECT_EQ(box.Text(), "42.00") << "a bad text reverts";
  box.SetRange(-5, 1, 10, 20, false);
  EXPECT_EQ(box.value, 10.0) << "below the new minimum";
  // The value 10 is the bottom of the range 10 to 20, so there is room to step up; staying at 10
  // comes from the cleared option, not from a limit.
  box.view::CView::Options &= ~view::ofSelectable;
  box.StepUp();
  EXPECT_EQ(box.value, 10.0) << "a box that takes no input does not step";

  CRecipeNumberBox many;
  many.Init({0, 0, 100, 20}, 30);
  // 30 decimals were asked for; the box keeps 17.
  EXPECT_EQ(many.decimals, 17u);
}

TEST_F(RecipeControls, ContextsOfBothKinds) {
  // Contexts are compared by address, and they are declared before the boxes so that they outlive
  // them.
  vgr::TGContext normal, selected;
  CRecipeNumberBox box;
  box.SetContexts(&normal, nullptr);
  EXPECT_EQ(box.GetPGContext(27), &normal);
  EXPECT_NE(box.GetPGContext(26), &normal) << "no selected context: the framework's";
  box.SetContexts(&normal, &selected);
  EXPECT_EQ(box.GetPGContext(26), &selected);
  // An index other than 26 and 27 gets the same context as a plain view gives.
  EXPECT_EQ(box.GetPGContext(0), view::CView().GetPGContext(0));
  vi_rcp::CRecipeEditBox edit;
  edit.SetContexts(&normal, &selected);
  EXPECT_EQ(edit.GetPGContext(27), &normal);
  EXPECT_EQ(edit.GetPGContext(26), &selected);
}

TEST_F(RecipeControls, StatusBarTexts) {
  vi_arxb::CDBFTable table;
  qk::INT type = vi_arxb::ftLogical;
  qk::DWORD length = 1, decimals = 0;
  ASSERT_NE(table.AddField(1, "A", type, length, decimals), nullptr);
  ASSERT_TRUE(table.CheckStructure());
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(table.AppendRecord());
  ASSERT_TRUE(table.GoToRecord(3));
  char path[] = "C:\\DATA\\RECEPTY.DBF";
  vi_rcp::CRecipeStatusBar bar;
  // The height goes in as 0 and is checked at the end to be above 2: Init sets it itself.
  bar.Init({0, 0, 300, 0}, &table, path);
  EXPECT_EQ(bar.RecordText(), "3:12");
  EXPECT_EQ(bar.FileNameText(), "RECEPTY.DBF");
  // Both paths have 19 characters, so the new one just fits the 20-byte array with its terminator;
  // a longer one would overrun it.
  std::strcpy(path, "/data/r/RECEPTY.DBF");
  EXPECT_EQ(bar.FileNameText(), "RECEPTY.DBF") << "a slash divides too";
  EXPECT_GT(bar.fieldWidth, 16);
  EXPECT_GT(bar.Rect.h, 2);
}

TEST_F(RecipeControls, LimitsOfANumberBox) {
  vi_rcp::CRecipeItem item;
  item.type = vi_rcp::itNumeric;
  item.length = 6, item.decPlaces = 2;
  item.rangeFrom = -1000, item.rangeTo = 1000;
  // The field's width is the tighter limit here: six places with two decimals hold 999.99, but
  // only -99.99, since the sign takes a place.
  EXPECT_DOUBLE_EQ(item.MinValue(), -99.99);
  EXPECT_DOUBLE_EQ(item.MaxValue(), 999.99);
  item.rangeFrom = 0, item.rangeTo = 100;
  // Now the range is narrower than the field, so the range decides.
  EXPECT_DOUBLE_EQ(item.MinValue(), 0);
  EXPECT_DOUBLE_EQ(item.MaxValue(), 100);
  item.length = 10, item.decPlaces = 0;
  item.rangeFrom = std::numeric_limits<double>::lowest(), item.rangeTo = std::numeric_limits<double>::max();
  // Ten places and a range of all doubles leave the int8 input as the narrowest of the three
  // limits.
  item.inputType = qk_def::vtInt8;
  EXPECT_DOUBLE_EQ(item.MinValue(), -128);
  EXPECT_DOUBLE_EQ(item.MaxValue(), 127);
}

TEST_F(RecipeControls, DatesInTheShortFormat) {
  struct Case {
    const char* local;
    const char* field;
  };
  // 31.2.2024 is no calendar day and gives an empty field; a two-digit year is not widened, so
  // 1.1.24 gives six digits.
  const Case cases[] = {{"15.3.2024", "20240315"}, {"31.2.2024", ""}, {"1.1.24", "240101"}, {"x", ""},
                        {"", ""}};
  for (const Case& k : cases) {
    // The "?" makes sure that an empty result was really written. 79 leaves the last of the 80
    // bytes for the terminator.
    char out[80] = "?";
    vi_rcp::LocalToDate(79, k.local, out);
    EXPECT_STREQ(out, k.field) << k.local;
  }
  char out[80] = "?";
  vi_rcp::DateToLocal(79, "20240315", out);
  EXPECT_STREQ(out, "15.3.2024");
  vi_rcp::DateToLocal(79, "20240231", out);
  EXPECT_STREQ(out, "");
  // A format starting with a lower-case year falls back; a day-first one
  // is kept.
  char yearFirst[] = "yyyy-MM-dd", dayFirst[] = "dd/MM/yyyy";
  // These calls come after the conversions because they change the format that DateFormat()
  // returns.
  EXPECT_TRUE(vi_rcp::DateFormatProc(yearFirst));
  EXPECT_STREQ(vi_rcp::DateFormat(), "d.M.yyyy");
  EXPECT_FALSE(vi_rcp::DateFormatProc(dayFirst));
  EXPECT_STREQ(vi_rcp::DateFormat(), "dd/MM/yyyy");
  // A token of any length is kept to 79 characters.
  const std::string digits(300, '7');
  char token[80] = "";
  qk::DWORD at = 0;
  // The first argument is the highest index of the text, 299, not its length. The position still
  // ends at 300: digits that no longer fit are passed over, not left for the next token.
  vi_rcp::ScanToken(qk::DWORD(digits.size() - 1), digits.c_str(), "0123456789", at, 79, token);
  EXPECT_EQ(std::strlen(token), 79u);
  EXPECT_EQ(at, 300u);
}

// The dialogs, run modally and driven from a timer inside their loop.
class RecipeDialogs : public RecipeControls {
 protected:
  // Hands the command straight to the view, so its effect is there when the call returns.
  static void Command(view::CView& to, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    to.ReceiveEvent(&e);
  }
  // RunModal returns only when the dialog is answered, so the last step has to send a command that
  // ends it, such as cmOK or cmClose.
  std::uint32_t Run(view::CView& dialog, std::vector<std::function<void()>> steps) {
    std::uint32_t answer = 0;
    vtest::RunWithSteps([&] { answer = background_.RunModal(&dialog, view::rmCenterScreen); }, std::move(steps));
    return answer;
  }
  view::CBackground background_;
};

TEST_F(RecipeDialogs, GoToStartsAtOneAndLastGivesTheCount) {
  // Goes in as the record count and comes back as the chosen number, so it must outlive the
  // dialog.
  qk::DWORD number = 12;
  vi_rcp::CRecipeGoToDialog dialog;
  dialog.Init(0, 0, &number);
  ASSERT_NE(dialog.numberBox, nullptr);
  EXPECT_EQ(dialog.WinTitle(), std::string(w32::Utf8ToCp1250("Jdi na")));
  EXPECT_EQ(dialog.numberBox->GetValue(), 1);
  EXPECT_EQ(dialog.numberBox->Max, 12) << "values beyond the count cannot be entered";
  std::int32_t shown = 0;
  // The box is read in a step between Last and OK, while the dialog is still running.
  EXPECT_EQ(Run(dialog, {[&] { Command(dialog, vi_rcp::cmGoToLast); },
                         [&] { shown = dialog.numberBox->GetValue(); }, [&] { Command(dialog, vcore::cmOK); }}),
            vcore::cmOK);
  EXPECT_EQ(shown, 12);
  EXPECT_EQ(number, 12u);

  number = 12;
  vi_rcp::CRecipeGoToDialog closed;
  closed.Init(0, 0, &number);
  // First puts the box at 1, so a value written back on closing would show as 1 instead of 12.
  EXPECT_EQ(Run(closed, {[&] { Command(closed, vi_rcp::cmGoToFirst); }, [&] { Command(closed, vcore::cmClose); }}),
            vcore::cmCancel);
  EXPECT_EQ(number, 12u) << "closing writes nothing";
  dialog.Done();
  closed.Done();
}

// Every control of both dialogs lies whole inside the client area, the
// title bar and the frame around it.
TEST_F(RecipeDialogs, ControlsLieInsideTheClientArea) {
  qk::DWORD number = 12;
  vi_rcp::CRecipeGoToDialog goTo;
  goTo.Init(0, 0, &number);
  vlist::CList items;
  // Allocated with StorageNew because the list owns its items and DisposeList frees them at the
  // end.
  auto* item = utilkit::StorageNew<vi_rcp::CRecipeItem>();
  std::strcpy(item->name, "JMENO");
  items.Append(item);
  char text[64] = "", value[256] = "";
  bool ignoreCase = false, substring = false;
  vi_rcp::CRecipeFindDialog find;
  find.Init(0, 0, items, text, value, &ignoreCase, &substring);
  for (vwin::CWindow* dialog : {static_cast<vwin::CWindow*>(&goTo), static_cast<vwin::CWindow*>(&find)}) {
    std::int32_t w = 0, h = 0;
    dialog->GetClientSize(w, h);
    // Without this check a dialog with no children would pass the loop below untested.
    ASSERT_GT(dialog->Children().size(), 4u);
    for (const view::CView* v : dialog->Children()) {
      EXPECT_LE(v->Rect.x + v->Rect.w, w) << dialog->WinTitle() << " " << typeid(*v).name();
      EXPECT_LE(v->Rect.y + v->Rect.h, h) << dialog->WinTitle() << " " << typeid(*v).name();
    }
  }
  goTo.Done();
  find.Done();
  items.DisposeList();
}

TEST_F(RecipeDialogs, FindListsNamesWithoutLabelsAndAnswersOk) {
  vlist::CList items;
  for (const char* name : {"JMENO", "CISLO"}) {
    auto* item = utilkit::StorageNew<vi_rcp::CRecipeItem>();
    std::strcpy(item->name, name);
    items.Append(item);
  }
  // The items are themselves the list's elements, hence the cast. The label differs from the name
  // CISLO in case, which shows which of the two is listed.
  std::strcpy(static_cast<vi_rcp::CRecipeItem*>(items.first->next)->labelText, "Cislo");
  char item[64] = "", value[256] = "stare";
  bool ignoreCase = false, substring = false;
  vi_rcp::CRecipeFindDialog dialog;
  dialog.Init(0, 0, items, item, value, &ignoreCase, &substring);
  EXPECT_STREQ(value, "") << "the value starts empty";
  ASSERT_EQ(dialog.itemBox->Count(), 2);
  // GetString counts from 1.
  EXPECT_EQ(dialog.itemBox->GetString(1), "JMENO") << "a name when there is no label";
  EXPECT_EQ(dialog.itemBox->GetString(2), "Cislo");
  EXPECT_EQ(dialog.itemBox->GetText(), "JMENO");
  EXPECT_EQ(Run(dialog, {[&] { dialog.valueBox->SetText("pivo"); },
                         [&] { dialog.ignoreCaseBox->SetChecked(true); }, [&] { Command(dialog, vcore::cmOK); }}),
            vcore::cmOK);
  // No step picks an item, so this is the preselected first one.
  EXPECT_STREQ(item, "JMENO");
  EXPECT_STREQ(value, "pivo");
  EXPECT_TRUE(ignoreCase);
  EXPECT_FALSE(substring);

  vi_rcp::CRecipeFindDialog closed;
  // Init empties the value again, so "pivo" from the first dialog is gone before "x" is typed.
  closed.Init(0, 0, items, item, value, &ignoreCase, &substring);
  EXPECT_EQ(Run(closed, {[&] { closed.valueBox->SetText("x"); }, [&] { Command(closed, vcore::cmClose); }}),
            vcore::cmCancel);
  EXPECT_STREQ(value, "") << "closing writes nothing back";
  EXPECT_TRUE(ignoreCase);
  // Both dialogs were given the list, so they are finished before its items are freed.
  dialog.Done();
  closed.Done();
  items.DisposeList();
}

}  // namespace
}  // namespace recipe_controls_tests
