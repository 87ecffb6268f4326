// The function help file and the function list: the file the build writes
// loads and gives each function its lines; a help string that runs past
// its function's text is dropped with what follows it; every broken count,
// length, group and offset gives an empty help; the list shows the file's
// groups, the help of the chosen function and the table's constants, and
// sends one text per change to the formula edit line, which puts it in at
// the caret (and takes it back on Close).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dv_grid/dlg_functions.h"
#include "dv_grid/expr_engine.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "tableview_edit_fixture.h"
#include "views/vcore.h"

namespace dlg_functions_tests {

using namespace qk::literals;
using gridtest::TBytes;

void HelpU16(TBytes& b, std::size_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void HelpU32(TBytes& b, std::size_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void HelpStr(TBytes& b, const std::string& s, std::size_t length) {
  HelpU16(b, length);
  b.insert(b.end(), s.begin(), s.end());
}
void HelpStr(TBytes& b, const std::string& s) { HelpStr(b, s, s.size()); }

struct THelpFn {
  std::size_t group;
  std::size_t offset;
  std::string name;
};

// A help file of groups, functions and a text area, every count as given.
TBytes HelpFile(const std::vector<std::string>& groups, const std::vector<THelpFn>& fns, const TBytes& text,
                std::size_t groupCount, std::size_t fnCount) {
  TBytes b = {'Q', 'K', 'H', 'L', 'P'};
  HelpU16(b, groupCount);
  for (const std::string& g : groups) {
    HelpU16(b, 7);
    HelpStr(b, g);
  }
  HelpU16(b, fnCount);
  for (const THelpFn& f : fns) {
    HelpU16(b, f.group);
    HelpU32(b, f.offset);
    HelpStr(b, f.name);
  }
  b.insert(b.end(), text.begin(), text.end());
  return b;
}
TBytes HelpFile(const std::vector<std::string>& groups, const std::vector<THelpFn>& fns, const TBytes& text) {
  return HelpFile(groups, fns, text, groups.size(), fns.size());
}
TBytes HelpText(const std::vector<std::string>& lines) {
  TBytes b;
  for (const std::string& l : lines) HelpStr(b, l);
  return b;
}

// Two groups; A in the first, B and C in the second.
TBytes SampleHelp() {
  TBytes text = HelpText({"a1", "a2", "a3"});
  const std::size_t b = text.size();
  const TBytes tb = HelpText({"b1", "b2", "b3"});
  text.insert(text.end(), tb.begin(), tb.end());
  const std::size_t c = text.size();
  const TBytes tc = HelpText({"c1", "c2", "c3"});
  text.insert(text.end(), tc.begin(), tc.end());
  return HelpFile({"Prvni", "Druha"}, {{1, 0, "A"}, {2, b, "B"}, {2, c, "C"}}, text);
}

std::vector<std::string> Lines(const sw_dlg2::THelpFile& h, std::size_t index) {
  std::string l[sw_dlg2::kHelpLines];
  h.HelpLines(index, l);
  return {l[0], l[1], l[2]};
}

TEST(HelpFile, TheBuildsFileIsTheBuiltInTableAndGivesEachFunctionItsThreeLines) {
  const TBytes written = gridtest::ReadBytes(std::string(QK_RUN_DIR) + "/" + sw_dlg2::kHelpFileName);
  EXPECT_EQ(written, sw_dlg2::BuiltInHelp());
  sw_dlg2::THelpFile h;
  ASSERT_TRUE(h.Load(std::string(QK_RUN_DIR) + "/" + sw_dlg2::kHelpFileName));
  EXPECT_EQ(h.Groups().size(), 9u);
  EXPECT_EQ(h.Groups()[1], "Statistické"_cz);
  std::size_t sum = h.Functions().size(), iif = sum;
  for (std::size_t i = 0; i < h.Functions().size(); ++i) {
    if (h.Functions()[i].name == "SUM") sum = i;
    if (h.Functions()[i].name == "IIF") iif = i;
    for (const std::string& l : Lines(h, i)) EXPECT_FALSE(l.empty()) << h.Functions()[i].name;
  }
  // Both function tables are there.
  EXPECT_GE(h.Functions().size(), 151u);
  ASSERT_LT(sum, h.Functions().size());
  ASSERT_LT(iif, h.Functions().size());
  EXPECT_EQ(Lines(h, sum)[0], "SUM(číslo, ...)"_cz);
  EXPECT_EQ(Lines(h, sum)[2], "Výsledek: číslo."_cz);
  EXPECT_EQ(Lines(h, iif)[0], "IIF(podmínka, číslo, číslo)"_cz);
  EXPECT_EQ(h.Groups()[h.Functions()[iif].group - 1], "Logické"_cz);
}

TEST(HelpFile, AFunctionsHelpStaysInsideItsOwnTextAndGroupsCountInFileOrder) {
  sw_dlg2::THelpFile h;
  const TBytes sample = SampleHelp();
  ASSERT_TRUE(h.Parse(sample.data(), sample.size()));
  EXPECT_EQ(Lines(h, 1), (std::vector<std::string>{"b1", "b2", "b3"}));
  // The first function of group 2 is the file's second, its second the third.
  EXPECT_EQ(h.IndexInGroup(2, 0), 1u);
  EXPECT_EQ(h.IndexInGroup(2, 1), 2u);
  EXPECT_EQ(h.IndexInGroup(1, 0), 0u);
  EXPECT_EQ(h.IndexInGroup(3, 0), 0u);
  // The second string claims 10 bytes where 2 are left before B's text.
  TBytes text;
  HelpStr(text, "x1");
  HelpStr(text, "x2", 10);
  const std::size_t next = text.size();
  const TBytes tb = HelpText({"b1", "b2", "b3"});
  text.insert(text.end(), tb.begin(), tb.end());
  const TBytes over = HelpFile({"G"}, {{1, 0, "X"}, {1, next, "B"}}, text);
  ASSERT_TRUE(h.Parse(over.data(), over.size()));
  EXPECT_EQ(Lines(h, 0), (std::vector<std::string>{"x1", "", ""}));
  EXPECT_EQ(Lines(h, 1), (std::vector<std::string>{"b1", "b2", "b3"}));
  EXPECT_EQ(Lines(h, 2), (std::vector<std::string>{"", "", ""}));
}

TEST(HelpFile, EveryBrokenCountLengthGroupOrOffsetGivesAnEmptyHelp) {
  const TBytes text = HelpText({"a1", "a2", "a3"});
  const std::string g81(81, 'g'), n256(256, 'n');
  const struct {
    const char* what;
    TBytes file;
  } cases[] = {
      {"group 0", HelpFile({"G"}, {{0, 0, "A"}}, text)},
      {"group G + 1", HelpFile({"G"}, {{2, 0, "A"}}, text)},
      {"decreasing offset", HelpFile({"G"}, {{1, 3, "A"}, {1, 2, "B"}}, text)},
      {"offset past the text", HelpFile({"G"}, {{1, text.size() + 1, "A"}}, text)},
      {"more groups than the file holds", HelpFile({"G"}, {{1, 0, "A"}}, text, 0xFFFF, 1)},
      {"more functions than the file holds", HelpFile({"G"}, {{1, 0, "A"}}, text, 1, 0xFFFF)},
      {"group name of 81", HelpFile({g81}, {{1, 0, "A"}}, text)},
      {"function name of 256", HelpFile({"G"}, {{1, 0, n256}}, text)},
      {"no head", TBytes{'Q', 'K'}},
  };
  sw_dlg2::THelpFile h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TBytes good = SampleHelp();
    ASSERT_TRUE(h.Parse(good.data(), good.size()));
    EXPECT_FALSE(h.Parse(c.file.data(), c.file.size()));
    EXPECT_FALSE(h.Loaded());
    EXPECT_TRUE(h.Groups().empty());
    EXPECT_TRUE(h.Functions().empty());
    EXPECT_EQ(Lines(h, 0), (std::vector<std::string>{"", "", ""}));
  }
  // Cut anywhere before its text area, the sample is refused; a cut text
  // area only shortens the last function's help.
  const TBytes sample = SampleHelp();
  const std::size_t textStart = sample.size() - 3 * 12;
  for (std::size_t n = 0; n < sample.size(); ++n) {
    SCOPED_TRACE(n);
    const TBytes cut(sample.begin(), sample.begin() + std::ptrdiff_t(n));
    const bool parsed = h.Parse(cut.data(), cut.size());
    EXPECT_EQ(parsed, n >= textStart + 24) << n;
  }
}

TEST(HelpFile, SetTypeValueWritesEachTypeAndRefusesWhatItCannot) {
  sw_expr::TValue v;
  char text[16], err[64];
  auto show = [&](std::uint32_t type, auto set) {
    v = sw_expr::TValue();
    v.type = type;
    set(v);
    text[0] = err[0] = 0;
    return sw_dlg2::SetTypeValue(sizeof err - 1, err, sizeof text - 1, text, v) ? std::string(text) : "!" + std::string(err);
  };
  EXPECT_EQ(show(2, [](auto& x) { x.byte = 1; }), "TRUE");
  EXPECT_EQ(show(3, [](auto& x) { x.word = 0x1FF; }), "255");
  EXPECT_EQ(show(6, [](auto& x) { x.word = 0xFFFF; }), "-1");
  EXPECT_EQ(show(7, [](auto& x) { x.word = 0xFFFFFFFE; }), "-2");
  EXPECT_EQ(show(9, [](auto& x) { x.real = 1.5; }), "1.5");
  EXPECT_EQ(show(9, [](auto& x) { x.real = 1.0 / 3; }), "!" + std::string("Špatný formát čísla."_cz));
  char s[] = "it's";
  EXPECT_EQ(show(10, [&](auto& x) { x.str = s; }), "it's");
  EXPECT_EQ(show(10, [](auto&) {}), "!" + std::string("Špatný formát řetězce."_cz));
  EXPECT_EQ(show(12, [](auto&) {}), "!" + std::string("Nedefinovaný datový typ."_cz));
}

// --- The list at the formula edit line --------------------------------------------------------------

constexpr std::uint32_t kFnEscape = vcore::MakeKeyCode(vcore::VK_ESCAPE, 0x1B);

class FunctionLine : public dv_grid_edit::TableWithLine {
 protected:
  void SetUp() override {
    TableWithLine::SetUp();
    oldRunPath_ = vcore::RunPath();
    gridtest::WriteBytes(folder_.Path(sw_dlg2::kHelpFileName), SampleHelp());
    vcore::SetRunPath(folder_.dir.string() + "/");
  }
  void TearDown() override {
    vcore::SetRunPath(oldRunPath_);
    TableWithLine::TearDown();
  }
  // Opens the list from the edit line's button and runs the steps in it.
  std::size_t WithList(std::vector<std::function<void(sw_dlg2::CFuncView&)>> steps) {
    vtool::CToolButton* button = line_->Button(dv_grid::cmELineFunction);
    if (button == nullptr) return 0;
    return vtest::RunWithSteps<sw_dlg2::CFuncView>([&] { EXPECT_TRUE(vtest::ClickOn(*win_, *button)); },
                                                   std::move(steps));
  }
  static void Key(sw_dlg2::CFuncView& list, vcont::CListBox* box, std::uint32_t vk) {
    box->Select();
    vtest::KeyPress(&list, vk, 0);
    vtest::KeyRelease(&list, vk, 0);
  }
  void AddConstant(const char* name, char* text) {
    sw_expr::TValue value;
    value.type = sw_expr::vtString;
    value.str = text;
    char msg[256] = {};
    v_->Expression.AddConst(255, msg, std::uint32_t(std::strlen(name) - 1), name, value);
  }
  gridtest::TFolder folder_{"dv_grid_funclist"};
  std::string oldRunPath_;
};

TEST_F(FunctionLine, TheChosenFunctionGoesInAtTheCaretAndCloseTakesItBack) {
  Keys("=1+");
  ASSERT_TRUE(box_->Editing);
  const std::size_t ran = WithList({
      [&](sw_dlg2::CFuncView& list) {
        // All functions, the file's groups, then constants and macros.
        std::vector<std::string> groups;
        for (std::int32_t i = 1; i <= list.Groups->Count(); ++i) groups.push_back(list.Groups->GetString(i));
        EXPECT_EQ(groups, (std::vector<std::string>{"Funkce - všechny"_cz, "  Prvni", "  Druha", "Konstanty", "Makra"}));
        EXPECT_EQ(list.Status->Lines[0], "a1");
        EXPECT_EQ(box_->Text(), "=1+A(");
        // The second group: its first function's help, not the file's second.
        Key(list, list.Groups, vcore::VK_DOWN);
        Key(list, list.Groups, vcore::VK_DOWN);
        EXPECT_EQ(list.Group(), 2u);
        EXPECT_EQ(list.Items->Count(), 2);
        EXPECT_EQ(list.Status->Lines[1], "b2");
        EXPECT_EQ(box_->Text(), "=1+B(");
        Key(list, list.Items, vcore::VK_DOWN);
        EXPECT_EQ(list.Status->Lines[2], "c3");
        EXPECT_EQ(box_->Text(), "=1+C(");
        ASSERT_TRUE(vtest::ClickOn(list, *list.OK));
      },
  });
  EXPECT_EQ(ran, 1u);
  EXPECT_EQ(box_->Text(), "=1+C(");
  EXPECT_TRUE(box_->Editing);
  EXPECT_EQ(box_->LastText, "=1+C(");
  WithList({[&](sw_dlg2::CFuncView& list) {
    EXPECT_EQ(box_->Text(), "=1+C(A(");
    ASSERT_TRUE(vtest::ClickOn(list, *list.Close));
  }});
  EXPECT_EQ(box_->Text(), "=1+C(");
  EXPECT_EQ(box_->LastText, "=1+C(");
  KeyCode(kFnEscape);
  EXPECT_FALSE(box_->Editing);
}

// A letter typed as the list opens goes to the list that has the keys
// then, the group list, and finds an indented group by its first letter.
TEST_F(FunctionLine, ALetterTypedAsTheListOpensJumpsToItsGroup) {
  Keys("=1+");
  const std::size_t ran = WithList({[&](sw_dlg2::CFuncView& list) {
    ASSERT_EQ(list.Group(), 0u);
    vtest::KeyPress(&list, 'D', 'd');
    vtest::KeyRelease(&list, 'D', 'd');
    EXPECT_EQ(list.Group(), 2u);
    EXPECT_EQ(list.Groups->GetString(list.Groups->GetSelIndex()), "  Druha");
    vtest::KeyPress(&list, 'K', 'k');
    vtest::KeyRelease(&list, 'K', 'k');
    EXPECT_EQ(list.Groups->GetString(list.Groups->GetSelIndex()), "Konstanty");
    ASSERT_TRUE(vtest::ClickOn(list, *list.Close));
  }});
  EXPECT_EQ(ran, 1u);
}

TEST_F(FunctionLine, WithoutTheHelpFileConstantsStillShowTheirValuesBare) {
  std::filesystem::remove(folder_.Path(sw_dlg2::kHelpFileName));
  char text[] = "it's";
  AddConstant("PI2", text);
  Keys("=");
  WithList({[&](sw_dlg2::CFuncView& list) {
    EXPECT_EQ(list.Status->Lines[0], "!!! Nenalezen soubor DV_GRID.HLP !!!");
    EXPECT_EQ(list.Groups->Count(), 3);
    EXPECT_EQ(list.Items->Count(), 0);
    Key(list, list.Groups, vcore::VK_DOWN);
    // The table's constants in the engine's order; PI2 among them.
    std::int32_t at = 0;
    for (std::int32_t i = 1; i <= list.Items->Count(); ++i)
      if (list.Items->GetString(i) == "PI2") at = i;
    EXPECT_GT(at, 0);
    for (std::int32_t i = 1; i < at; ++i) Key(list, list.Items, vcore::VK_DOWN);
    EXPECT_EQ(list.Status->Lines[0], "PI2");
    EXPECT_EQ(list.Status->Lines[1], "it's");
    EXPECT_EQ(box_->Text(), "=PI2");
    EXPECT_TRUE(vtest::ClickOn(list, *list.OK));
  }});
  EXPECT_EQ(box_->Text(), "=PI2");
  KeyCode(kFnEscape);
}

}  // namespace dlg_functions_tests
