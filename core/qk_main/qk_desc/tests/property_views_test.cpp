// The property views of the attribute sheets on the editors' fixture: the
// editor made for each exclusive class and syntax token with its items,
// string literals and constant names read back, the server list, client
// access and history pop-ups, the wild count box, and every attribute of
// the fixture's data elements and sections made into a view, read back and
// handed to SetAttributeData as a sheet does, the module then written back
// and compiled.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../qk_sdiv/tests/box_steps.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/charsets.h"
#include "qk_desc/property_views.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_iprc/proc_browser.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/path_boxes.h"
#include "views/vcont.h"

namespace {

using qk::DWORD;
using namespace qk_desc;
using vcore::TRect;

constexpr DWORD kErrHigh = 255;

class PropertyViews : public qk_box_steps::CBoxesSuite {
 protected:
  void TearDown() override {
    End();
    qk_box_steps::CBoxesSuite::TearDown();
  }
  // A view of an attribute in the body (ended by End or the next Make).
  view::CView* Make(TSyntaxToken token, TExclusiveAttributes exclusive, const std::string& value,
                    const std::string& hint = "", std::uint64_t attributes = 0) {
    End();
    char err[kErrHigh + 1] = "x";
    EXPECT_TRUE(CreateView(TRect{4, 4, 300, 22}, host->Compiler(), nullptr, nullptr, DWORD(value.size()),
                           value.c_str(), token, attributes, exclusive, DWORD(hint.size()), hint.c_str(), false, made,
                           kErrHigh, err));
    EXPECT_STREQ(err, "");
    if (made) body.Register(made);
    return made;
  }
  std::string Read(TSyntaxToken token, TExclusiveAttributes exclusive, const std::string& hint = "",
                   std::uint64_t attributes = 0) {
    std::string value = "unread";
    char err[kErrHigh + 1] = "x";
    EXPECT_TRUE(ReadDataFromView(made, host->Compiler(), nullptr, nullptr, token, attributes, exclusive,
                                 DWORD(hint.size()), hint.c_str(), value, kErrHigh, err));
    return value;
  }
  void End() {
    if (!made) return;
    body.Forget(made);
    made->Done();
    delete made;
    made = nullptr;
  }
  static std::vector<std::string> Items(vcont::CComboBox* box) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < box->Count(); ++i) out.push_back(box->List->Item(i)->Text);
    return out;
  }
  static bool Has(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  view::CView* made = nullptr;
};

TEST_F(PropertyViews, EachClassAndTokenGetsItsEditorWithItsItems) {
  const struct {
    TSyntaxToken token;
    DWORD exclusive;
    std::uint64_t attributes;
    const char* hint;
    const char* value;
    const char* kind;  // the editor made
    std::vector<std::string> has, hasNot;
  } cases[] = {
      {stValue, eaFont, 0, "only_scalable", "", "font", {}, {}},
      {stValue, eaColor, 0, "", "", "colour", {}, {}},
      {stNumber, eaTimeMS, 0, "", "100", "combo", {"infinite", "limit_high", "limit_low"}, {"greeting"}},
      {stNumber, eaTimeMS, kAttrNoConstants, "", "", "combo", {"infinite"}, {"limit_high"}},
      {stValue, DWORD(eaTypeKeywords), (1u << 4) | (1u << 12) | (1u << 13), "", "real", "combo", {"boolean", "string", "real"},
       {"integer"}},
      {stValue, eaTimer, 0, "", "clock", "timer", {}, {}},
      {stValue, eaOwner, 0, "", "left", "owner", {}, {}},
      {stValue, eaDriver, 0, "", "narrow", "driver", {}, {}},
      {stValue, eaIdentifier, 0, "first;second", "", "combo", {"first", "second", "greeting", "limit_high"}, {}},
      {stValue, eaBitset, 0, "checkb A{alpha};checkb B{beta}", "beta", "buttons", {}, {}},
      {stValue, eaDirectory, 0, "", "", "directory", {}, {}},
      {stValue, eaFile, 0, "*.txt", "", "file", {}, {}},
      {stValue, eaIcon, 0, "", "", "icon", {}, {}},
      {stValue, eaMaxCardinal, 0, "", "", "combo", {"<none>", "limit_high"}, {}},
      {stValue, DWORD(eaDefaultFlag), 0, "", "true", "combo", {"default", "true", "false"}, {}},
      {stValue, eaHistory, 0, "", "2y", "history", {}, {}},
      {stValue, DWORD(eaServerList), 0, "", "", "servers", {}, {}},
      {stValue, DWORD(eaClientAccess), 0, "", "", "access", {}, {}},
      {stChoice, eaNone, 0, "one; two ;three", "two", "combo", {"one", "two", "three"}, {}},
      {stChoice, eaNone, kAttrFreeText, "one;two", "x", "edit", {}, {}},
      {stDataElement, eaNone, 0x7FF0, "", "level", "combo", {"level", "flags", ""}, {}},
      {stExpression, eaNone, 0, "", "level * 2", "expression", {}, {}},
      {stProcedure, eaNone, 0, "probe", "first.Clear()", "procedure", {}, {}},
      {stBoolean, eaNone, 0, "", "true", "combo", {"true", "false"}, {}},
      {stNumber, eaNone, 0, "", "5", "combo", {"limit_high", "limit_low"}, {"greeting"}},
      {stNumber, eaNone, kAttrFreeText, "", "5", "edit", {}, {}},
      {stNumber, eaNone, kAttrCountBox, "", "5", "count", {}, {}},
      {stString, eaNone, 0, "", "greeting", "combo", {"greeting"}, {"limit_high"}},
      {stKeyword, eaNone, 0, "", "x", "edit", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.token) + "/" + std::to_string(c.exclusive));
    view::CView* v = Make(c.token, TExclusiveAttributes(c.exclusive), c.value, c.hint, c.attributes);
    ASSERT_NE(v, nullptr);
    const std::string kind = c.kind;
    bool right = false;
    if (kind == "font") right = dynamic_cast<qk_sdiv::CFontPopUpBox*>(v) != nullptr;
    else if (kind == "colour") right = dynamic_cast<qk_sdiv::CColorPopUpBox*>(v) != nullptr;
    else if (kind == "timer") right = dynamic_cast<qk_sdiv::CTimerView*>(v) != nullptr;
    else if (kind == "owner") right = dynamic_cast<qk_sdiv::COwnerBox*>(v) != nullptr;
    else if (kind == "driver") right = dynamic_cast<qk_sdiv::CDriverBox*>(v) != nullptr;
    else if (kind == "buttons") right = dynamic_cast<qk_sdiv::CButtonGroup*>(v) != nullptr;
    else if (kind == "directory") right = dynamic_cast<qk_sdiv::CDirNameBox*>(v) != nullptr;
    else if (kind == "file") right = dynamic_cast<qk_sdiv::CFilePathBox*>(v) != nullptr;
    else if (kind == "icon") right = dynamic_cast<qk_sdiv::CIconBox*>(v) != nullptr;
    else if (kind == "history") right = dynamic_cast<CHistoryPeriodPopUpBox*>(v) != nullptr;
    else if (kind == "servers") right = dynamic_cast<CServerListPopUpBox*>(v) != nullptr;
    else if (kind == "access") right = dynamic_cast<CClientAccessPopUpBox*>(v) != nullptr;
    else if (kind == "expression") right = dynamic_cast<qk_sdiv::CExpressionBox*>(v) != nullptr;
    else if (kind == "procedure") right = dynamic_cast<qk_iprc::CProcedureBrowserBox*>(v) != nullptr;
    else if (kind == "count") right = dynamic_cast<CWildIntegerCountBox*>(v) != nullptr;
    else if (kind == "edit") right = dynamic_cast<vcont::CEditBox*>(v) != nullptr;
    else if (kind == "combo") right = dynamic_cast<vcont::CComboBox*>(v) != nullptr &&
                                      dynamic_cast<qk_sdiv::CPropertyPopUpBox*>(v) == nullptr;
    EXPECT_TRUE(right) << kind;
    if (auto* combo = dynamic_cast<vcont::CComboBox*>(v); combo && kind == "combo") {
      const auto items = Items(combo);
      for (const auto& i : c.has) EXPECT_TRUE(Has(items, i)) << i;
      for (const auto& i : c.hasNot) EXPECT_FALSE(Has(items, i)) << i;
      // The current value is selected and shown.
      EXPECT_EQ(combo->GetText(), std::string(c.exclusive == eaMaxCardinal && !*c.value ? "<none>" : c.value));
    }
    if (auto* group = dynamic_cast<qk_sdiv::CButtonGroup*>(v)) {
      EXPECT_EQ(group->GetValue(), 2u);  // "beta" is on
      EXPECT_EQ(Read(c.token, TExclusiveAttributes(c.exclusive), c.hint), "beta");
    }
  }
  // A procedure's call text reads back as it was given.
  ASSERT_NE(Make(stProcedure, eaNone, "first.Clear()", "probe"), nullptr);
  EXPECT_EQ(Read(stProcedure, eaNone, "probe"), "first.Clear()");
  // Class 7 and classes above 24 make no view and answer TRUE.
  for (DWORD none : {7u, 25u, 40u}) {
    EXPECT_EQ(Make(stValue, TExclusiveAttributes(none), "x"), nullptr) << none;
  }
  view::CView* nothing = nullptr;
  std::string value = "x";
  char err[kErrHigh + 1] = "x";
  EXPECT_FALSE(ReadDataFromView(nothing, host->Compiler(), nullptr, nullptr, stValue, 0, eaNone, 0, "", value,
                                kErrHigh, err));
  EXPECT_EQ(value, "");
}

TEST_F(PropertyViews, StringsShowTheirTextAndReadBackAsLiteralsOrConstantNames) {
  const struct {
    TSyntaxToken token;
    DWORD exclusive;
    const char* given;
    const char* shown;
    const char* typed;  // null: read as shown
    const char* back;
  } cases[] = {
      {stString, eaNone, "greeting", "greeting", nullptr, "greeting"},  // a constant's name stays bare
      {stString, eaNone, "'it''s'", "it's", nullptr, "'it''s'"},
      {stString, eaNone, "", "", "it's", "'it''s'"},
      {stString, eaNone, "'a'", "a", "", ""},
      {stString, eaNone, "'x'", "x", "greeting", "greeting"},
      {stString, eaNone, "'x'", "x", "'q'", "'''q'''"},  // typed apostrophes are text
      {stValue, eaDataViewId, "'dvn'", "dvn", nullptr, "'dvn'"},
      {stValue, eaDirectory, "'C:\\data'", "C:\\data", nullptr, "'C:\\data'"},
      // Path boxes opened and closed unchanged keep their value.
      {stValue, eaSound, "'alarm.wav'", "alarm.wav", nullptr, "'alarm.wav'"},
      {stValue, eaIcon, "'plant.ico'", "plant.ico", nullptr, "'plant.ico'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.given) + " -> " + (c.typed ? c.typed : ""));
    view::CView* v = Make(c.token, TExclusiveAttributes(c.exclusive), c.given, "", kAttrFreeText);
    ASSERT_NE(v, nullptr);
    if (auto* edit = dynamic_cast<vcont::CEditBox*>(v)) {
      EXPECT_EQ(edit->Text(), c.shown);
      if (c.typed) edit->SetText(c.typed);
    } else if (auto* combo = dynamic_cast<vcont::CComboBox*>(v)) {
      EXPECT_EQ(combo->GetText(), c.shown);
      if (c.typed) combo->SetTextString(c.typed);
    } else if (auto* path = dynamic_cast<qk_sdiv::CPathBox*>(v)) {
      EXPECT_EQ(path->Edit->Text(), c.shown);
    }
    EXPECT_EQ(Read(c.token, TExclusiveAttributes(c.exclusive), "", kAttrFreeText), c.back);
  }
}

TEST_F(PropertyViews, TheServerListNeverStandsEmptyAndKeepsCommasInsideItsTexts) {
  auto* box = dynamic_cast<CServerListPopUpBox*>(
      Make(stValue, eaServerList, "'host', 'main', 'data'; 'a,b', 'm;n', 's''t'"));
  ASSERT_NE(box, nullptr);
  CServerListEditView* v = box->View;
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->List->Count(), 2);
  EXPECT_EQ(v->Address->Text(), "host");
  EXPECT_EQ(v->Module->Text(), "main");
  v->List->SetSel(1);
  v->LineToBoxes();
  EXPECT_EQ(v->Address->Text(), "a,b");
  EXPECT_EQ(v->Module->Text(), "m;n");
  EXPECT_EQ(v->Section->Text(), "s't");
  // An edited box rebuilds the line.
  v->Section->SetText("sect");
  vcore::TEvent changed;
  changed.Kind = vcore::evCommand;
  changed.Code = vcont::ncTextChanged;
  changed.Data = v->Section;
  v->ReceiveEvent(&changed);
  EXPECT_EQ(v->List->Item(1)->Text, "'a,b', 'm;n', 'sect'");
  EXPECT_EQ(Read(stValue, eaServerList), "'host', 'main', 'data'; 'a,b', 'm;n', 'sect'");
  auto command = [&](std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = code;
    v->ReceiveEvent(&ev);
  };
  // Add appends one "<none>" line; insert goes before a real line only.
  command(cmAddLine);
  command(cmAddLine);
  EXPECT_EQ(v->List->Count(), 3);
  EXPECT_EQ(v->List->GetSel(), 2);
  EXPECT_EQ(v->Address->Text(), "");
  command(cmInsertLine);
  EXPECT_EQ(v->List->Count(), 3);
  v->List->SetSel(0);
  command(cmInsertLine);
  EXPECT_EQ(v->List->Count(), 4);
  EXPECT_EQ(v->List->Item(0)->Text, "<none>");
  EXPECT_EQ(v->List->GetSel(), 0);
  // Removing every line leaves "<none>"; "<none>" lines never read back.
  for (int i = 0; i < 6; ++i) command(cmRemoveLine);
  ASSERT_EQ(v->List->Count(), 1);
  EXPECT_EQ(v->List->Item(0)->Text, "<none>");
  EXPECT_EQ(v->Address->Text(), "");
  EXPECT_EQ(Read(stValue, eaServerList), "");
  for (const char* empty : {"", "<none>"}) {
    box = dynamic_cast<CServerListPopUpBox*>(Make(stValue, eaServerList, empty));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->View->List->Count(), 1);
    EXPECT_EQ(box->View->List->Item(0)->Text, "<none>");
  }
  // Any text loads without a crash and reads back without empty lines.
  box = dynamic_cast<CServerListPopUpBox*>(Make(stValue, eaServerList, "';;'x, ,;,,; '"));
  ASSERT_NE(box, nullptr);
  EXPECT_GE(box->View->List->Count(), 1);
  Read(stValue, eaServerList);
}

TEST_F(PropertyViews, AClientAccessLineIsRebuiltFromItsControls) {
  auto* box = dynamic_cast<CClientAccessPopUpBox*>(
      Make(stValue, eaClientAccess, "allow, 'host,1', clients = 5, level = [0..3, 7]; deny"));
  ASSERT_NE(box, nullptr);
  CClientAccessEditView* v = box->View;
  ASSERT_NE(v, nullptr);
  const std::vector<std::string> kinds = {"allow", "deny", "narrow", "widen"};
  EXPECT_EQ(Items(v->Kind), kinds);
  EXPECT_EQ(v->Kind->GetText(), "allow");
  EXPECT_EQ(v->Address->Text(), "host,1");
  EXPECT_EQ(v->Clients->Text(), "5");
  EXPECT_EQ(v->Levels->GetText(), "[0..3, 7]");
  // Rebuilt from the controls: the address only when given.
  v->Kind->SetTextString("widen");
  v->Address->SetText("it's");
  v->Clients->SetExpression(0, "");
  v->ControlsToLine();
  EXPECT_EQ(v->List->Item(0)->Text, "widen, 'it''s', level = [0..3, 7]");
  v->Address->SetText("");
  v->Levels->SetAccessString(0, "");
  v->Clients->SetExpression(1, "12");
  v->ControlsToLine();
  EXPECT_EQ(v->List->Item(0)->Text, "widen, clients = 12");
  v->List->SetSel(1);
  v->LineToControls();
  EXPECT_EQ(v->Kind->GetText(), "deny");
  EXPECT_EQ(v->Address->Text(), "");
  EXPECT_EQ(Read(stValue, eaClientAccess), "widen, clients = 12; deny");
}

TEST_F(PropertyViews, HistoryPeriodsAndTheWildCountBox) {
  auto* history = dynamic_cast<CHistoryPeriodPopUpBox*>(Make(stValue, eaHistory, "2y, 3h"));
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->Years->Text(), "2");
  EXPECT_EQ(history->Hours->Text(), "3");
  EXPECT_EQ(history->Days->Text(), "");
  EXPECT_EQ(Read(stValue, eaHistory), "2y, 3h");

  const std::string hint = "min{1};max{10};step{2}";
  auto* count = dynamic_cast<CWildIntegerCountBox*>(Make(stNumber, eaNone, "1", hint, kAttrCountBox));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Min, 1);
  EXPECT_EQ(count->Max, 10);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    count->StepUp();
    seen.push_back(count->Text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "5", "7", "9", "10", "10"}));
  count->StepDown();
  EXPECT_EQ(count->Text(), "8");
  EXPECT_EQ(Read(stNumber, eaNone, hint, kAttrCountBox), "8");
  // "*" stands and reads back; an empty value leaves the box empty; the
  // box refuses every character but "-", the digits and "*".
  count = dynamic_cast<CWildIntegerCountBox*>(Make(stNumber, eaNone, "*", "", kAttrCountBox));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Text(), "*");
  count->UpdateText();
  EXPECT_EQ(count->Text(), "*");
  EXPECT_EQ(Read(stNumber, eaNone, "", kAttrCountBox), "*");
  count = dynamic_cast<CWildIntegerCountBox*>(Make(stNumber, eaNone, "", "", kAttrCountBox));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Text(), "");
  EXPECT_EQ(count->Min, -2147483647 - 1);
  EXPECT_EQ(count->Max, 2147483647);
  for (char c : std::string("a+.e ")) {
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode('A', std::uint8_t(c));
    count->ReceiveEvent(&key);
  }
  EXPECT_EQ(count->Text(), "");
  for (char c : std::string("-4*")) {
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode('A', std::uint8_t(c));
    count->ReceiveEvent(&key);
  }
  EXPECT_EQ(count->Text(), "-4*");
  // The character sets.
  EXPECT_TRUE(chsIntegerNumbers.Has('-') && chsIntegerNumbers.Has('7') && !chsIntegerNumbers.Has('+'));
  for (unsigned char c : std::string("\t ;,.()[]{}'=+-*/<>!#%&|~^\"?:")) EXPECT_TRUE(chsSeparatorsAndDelimiters.Has(c)) << c;
  for (unsigned char c : std::string("aZ09$@_`")) EXPECT_FALSE(chsSeparatorsAndDelimiters.Has(c)) << c;
  for (unsigned char c : {0, 10, 13, 26}) EXPECT_TRUE(chsSeparatorsAndDelimiters.Has(c)) << int(c);
}

// Texts from sources and typing: any text shows and reads back, for every
// class and every token.
TEST_F(PropertyViews, AnyTextShowsAndReadsBackInEveryEditor) {
  const std::string texts[] = {"'", "''", "'''", "'a'b'", ";", ",", ", ;", "[", "]]", "<none>", "*", "-",
                               "2y, x, 3", "'a', 'b", std::string(9000, 'x') + "'"};
  for (DWORD c = 0; c <= DWORD(eaGravity); ++c) {
    for (DWORD t : {0u, 2u, 3u, 5u, 6u, 7u, 9u, 10u, 11u}) {
      if (c != 0 && t != 0) continue;
      for (const std::string& text : texts) {
        SCOPED_TRACE(std::to_string(c) + "/" + std::to_string(t) + ": " + text.substr(0, 12));
        view::CView* v = Make(TSyntaxToken(t), TExclusiveAttributes(c), text, "a;b", kAttrCountBox);
        if (v) Read(TSyntaxToken(t), TExclusiveAttributes(c), "a;b", kAttrCountBox);
      }
    }
  }
}

// An attribute sheet's round: every attribute of the fixture's data
// elements and of their section made into a view, read back and handed to
// SetAttributeData; one string edited. The written-back module holds the
// edit and compiles.
class CAttributeList : public CElementEnumerator {
 public:
  struct TItem {
    DWORD Attribute;
    std::string Value, Hint;
    TSyntaxToken Token;
    std::uint64_t Attributes;
    TExclusiveAttributes Exclusive;
  };
  void Attribute(DWORD attribute, DWORD, const char*, const char* value, const char*, DWORD, TSyntaxToken token,
                 std::uint64_t attributes, TExclusiveAttributes exclusive, const char* hint) override {
    Items.push_back({attribute, value ? value : "", hint ? hint : "", token, attributes, exclusive});
  }
  std::vector<TItem> Items;
};

TEST_F(PropertyViews, TheFixturesAttributesGoThroughTheirViewsBackIntoTheModule) {
  constexpr DWORD kName = 1u << 5, kText = 1u << 7, kEditInfo = 1u << 8, kGiven = 1u << 11,
                  kBits19And20 = (1u << 19) | (1u << 20);
  constexpr DWORD kComment = 28;
  int views = 0;
  for (const char* name : {"level", "flags", "samples", "packet", "kept", "greeting", "limit_high", "pressure",
                           "valve", "doubled", "ticking", "level_h"}) {
    SCOPED_TRACE(name);
    qk_expr::CDataElement* e = host->Element(name);
    ASSERT_NE(e, nullptr);
    CAttributeList list;
    e->DescribeAttributes(kName | kText | kEditInfo | kGiven | kBits19And20, &list);
    for (const auto& a : list.Items) {
      SCOPED_TRACE(a.Attribute);
      view::CView* v = Make(a.Token, a.Exclusive, a.Value, a.Hint, a.Attributes);
      if (!v) {
        EXPECT_TRUE(a.Exclusive == eaAccess || DWORD(a.Exclusive) > eaHistory) << a.Exclusive;
        continue;
      }
      ++views;
      // Shown and read back untouched, a value comes back as it was; a
      // sheet writes only a changed text.
      const std::string back = Read(a.Token, a.Exclusive, a.Hint, a.Attributes);
      EXPECT_EQ(back, a.Value) << "token " << a.Token << " class " << a.Exclusive;
      if (back == a.Value) continue;
      std::vector<char> text(back.begin(), back.end());
      text.push_back(0);
      bool others = false;
      EXPECT_EQ(e->SetAttributeData(0, a.Attribute, 0, text.data(), others), 0u) << a.Value << " -> " << back;
    }
  }
  EXPECT_GT(views, 12);
  // A comment typed with an apostrophe.
  qk_expr::CDataElement* level = host->Element("level");
  view::CView* v = Make(stString, eaNone, "", "", kAttrFreeText);
  ASSERT_NE(dynamic_cast<vcont::CEditBox*>(v), nullptr);
  static_cast<vcont::CEditBox*>(v)->SetText("the tank's level");
  std::vector<char> text;
  const std::string back = Read(stString, eaNone, "", kAttrFreeText);
  EXPECT_EQ(back, "'the tank''s level'");
  text.assign(back.begin(), back.end());
  text.push_back(0);
  bool others = false;
  EXPECT_EQ(level->SetAttributeData(0, kComment, 0, text.data(), others), 0u);
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  EXPECT_NE(first.find("comment = 'the tank''s level'"), std::string::npos) << first;
  for (const auto& m : messages) EXPECT_FALSE(m.Error) << m.Text;
  EXPECT_EQ(first, second);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
