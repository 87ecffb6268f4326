// The number format pane: Cancel after adds and deletes leaves the caller's
// list as it was, built-in formats cannot be overwritten or deleted, the
// time group's boxes are empty and off, a duplicate is not added, the
// mixed form's OK without a choice, and the box compared with its golden.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg_numbers.h"

namespace dlg_numbers_tests {

using dlgtest::Command;
using dlgtest::DialogTest;
using dlgtest::Select;

bool SameLists(const gr_dta::CNumberList& a, const gr_dta::CNumberList& b) {
  for (std::uint32_t g = 0; g < gr_dta::kGroups; ++g) {
    const gr_dta::TNumberGroup *ga = a.Group(g), *gb = b.Group(g);
    if (ga->firstUser != gb->firstUser || ga->userCount != gb->userCount) return false;
    for (std::uint32_t k = 0; k < gr_dta::kGroupEntries; ++k) {
      const gr_dta::TNumberListElem *ea = ga->entries[k], *eb = gb->entries[k];
      if (!ea != !eb) return false;
      if (ea && (std::strcmp(ea->positive, eb->positive) || std::strcmp(ea->negative, eb->negative) ||
                 std::strcmp(ea->zero, eb->zero)))
        return false;
    }
  }
  return true;
}

gr_dta::TNumberListElem Format(const char* pos) {
  gr_dta::TNumberListElem e{};
  std::strcpy(e.positive, pos);
  std::strcpy(e.negative, "-#");
  std::strcpy(e.zero, "0");
  return e;
}

class NumberPane : public DialogTest {
 protected:
  void SetUp() override {
    list.Init();
    list.AppendElem(gr_dta::fcNumber, Format("#,##"));
    list.AppendElem(gr_dta::fcNumber, Format("#,###"));
    saved.reset(list.Copy());
  }
  gr_dta::CNumberList list;
  std::unique_ptr<gr_dta::CNumberList> saved;
};

TEST_F(NumberPane, BuiltInFormatsCanOnlyBeChosenAndTheTimeGroupShowsOnlyItsFirstPattern) {
  std::uint32_t group = gr_dta::fcNumber, slot = 1;
  sw_dlg::CFormatNumberPane pane;
  pane.Init(dlgtest::Area(410, 270), &group, &slot, &list, false);
  EXPECT_EQ(1, pane.Groups->GetSelIndex());
  EXPECT_EQ(2, pane.Formats->GetSelIndex());
  EXPECT_EQ(4, pane.Formats->Count());
  EXPECT_TRUE(pane.Rewrite->IsDisabled());
  EXPECT_TRUE(pane.Delete->IsDisabled());
  EXPECT_FALSE(pane.Append->IsDisabled());
  // The pattern labels' access keys: "Kladné" and "Nula" their first letter, "Záporné" its fourth.
  const std::int32_t keys[3] = {0, 3, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[i], dlgtest::LabelKeyOf(pane, pane.Patterns[i])) << i;
  // A user format may be overwritten and deleted.
  Select(*pane.Formats, 3, pane);
  EXPECT_EQ(2u, pane.CurrentSlot());
  EXPECT_FALSE(pane.Rewrite->IsDisabled());
  EXPECT_EQ("#,##", pane.Patterns[0]->Text());
  // The time group: the negative and zero boxes empty and off; the date group: only the zero box.
  Select(*pane.Groups, gr_dta::fcTime + 1, pane);
  EXPECT_EQ(0u, pane.CurrentSlot());
  EXPECT_EQ("HH:MM:SS", pane.Patterns[0]->Text());
  for (int i : {1, 2}) {
    EXPECT_EQ("", pane.Patterns[i]->Text()) << i;
    EXPECT_TRUE(pane.Patterns[i]->IsDisabled()) << i;
  }
  Select(*pane.Groups, gr_dta::fcDate + 1, pane);
  EXPECT_FALSE(pane.Patterns[1]->IsDisabled());
  EXPECT_TRUE(pane.Patterns[2]->IsDisabled());
  EXPECT_EQ("", pane.Patterns[2]->Text());
  pane.Done();
}

TEST_F(NumberPane, AddsAndDeletesReachTheCallerOnlyOnOk) {
  std::uint32_t group = gr_dta::fcNumber, slot = 0;
  sw_dlg::CFormatNumberPane pane;
  pane.Init(dlgtest::Area(410, 270), &group, &slot, &list, false);
  // A duplicate (all three patterns equal) is not added; a new one is, and becomes current.
  pane.Patterns[0]->SetText("#,##");
  pane.Patterns[1]->SetText("-#");
  pane.Patterns[2]->SetText("0");
  Command(pane, sw_dlg::cmFormatAppend);
  EXPECT_EQ(4, pane.Formats->Count());
  pane.Patterns[0]->SetText("# ###");
  Command(pane, sw_dlg::cmFormatAppend);
  EXPECT_EQ(5, pane.Formats->Count());
  EXPECT_EQ(5, pane.Formats->GetSelIndex());
  const std::uint32_t added = pane.CurrentSlot();
  // The first user format deleted: the same entry number is selected again.
  Select(*pane.Formats, 3, pane);
  Command(pane, sw_dlg::cmFormatDelete);
  EXPECT_EQ(4, pane.Formats->Count());
  EXPECT_EQ(3, pane.Formats->GetSelIndex());
  EXPECT_EQ("#,###", pane.Patterns[0]->Text());
  // Overwritten: the entry shows the new pattern.
  pane.Patterns[0]->SetText("#,####");
  Command(pane, sw_dlg::cmFormatRewrite);
  EXPECT_EQ("#,####", pane.Formats->GetString(3));
  EXPECT_TRUE(SameLists(list, *saved));
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_FALSE(SameLists(list, *saved));
  EXPECT_EQ(2u, list.GetUserCounter(gr_dta::fcNumber));
  EXPECT_EQ(nullptr, list.Group(gr_dta::fcNumber)->entries[2]);
  EXPECT_STREQ("# ###", list.Group(gr_dta::fcNumber)->entries[added]->positive);
  EXPECT_EQ(3u, slot);
  pane.Done();
}

TEST_F(NumberPane, CancelAfterAddsAndDeletesLeavesTheListAsItWas) {
  std::uint32_t group = gr_dta::fcCurrency, slot = 0;
  bool ok = true;
  Drive<sw_dlg::CFormatNumber>([&] { ok = sw_dlg::DoFormatNumber(&bg, &group, &slot, &list, false); },
                               {[&](sw_dlg::CFormatNumber& box) {
                                  auto* pane = static_cast<sw_dlg::CFormatNumberPane*>(box.Pane());
                                  pane->Patterns[0]->SetText("#\" EUR\"");
                                  Click(box, *pane->Append);
                                  Select(*pane->Groups, 1, *pane);
                                  Select(*pane->Formats, 3, *pane);
                                  Click(box, *pane->Delete);
                                  EXPECT_EQ(3, pane->Formats->Count());
                                },
                                [&](sw_dlg::CFormatNumber& box) {
                                  ExpectPicture("numbers", box);
                                  Click(box, *box.Cancel);
                                }});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(SameLists(list, *saved));
  EXPECT_EQ(static_cast<std::uint32_t>(gr_dta::fcCurrency), group);
}

TEST_F(NumberPane, TheMixedFormsOkWithoutAChoiceGivesNoGroupAndNoSlot) {
  std::uint32_t group = 2, slot = 1;
  sw_dlg::CFormatNumberPane pane;
  pane.Init(dlgtest::Area(410, 270), &group, &slot, &list, true);
  EXPECT_EQ(0, pane.Groups->GetSelIndex());
  EXPECT_EQ(0, pane.Formats->Count());
  EXPECT_EQ("", pane.Patterns[0]->Text());
  Command(pane, sw_dlg::cmFormatAppend);  // nothing to add to
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(sw_dlg::kNoChoice, group);
  EXPECT_EQ(sw_dlg::kNoChoice, slot);
  EXPECT_TRUE(SameLists(list, *saved));
  pane.Done();
}

}  // namespace dlg_numbers_tests
