// The expression box and the expression-based property editors over the
// compiled expression fixture in the editors' test host: checking an
// expression, the editor's button and Ctrl+Enter, the timer view's lists
// and strings, the access-levels view's ranges and constant bounds, the
// data element pop-up, texts from application sources that are malformed
// or long, and a timer chosen in the view that the compiled module writes
// back.
#include <gtest/gtest.h>

#include <QTimer>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../qk_iex/tests/expressions_fixture.h"
#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_iex/editor.h"
#include "qk_msg_/texts.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_tool/expressions.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/timer_info.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vgr.h"
#include "views/vtest.h"

namespace {

using namespace qk::literals;
using namespace qk_sdiv;
using qk_edit_host::CCommandRecorder;

// Runs the expression-based editors against names from a compiled fixture and checks what they
// show, what they return and what they report to a receiver. The base fixture makes a window with
// a body view, in which a test or a derived fixture registers its editor and from which it forgets
// it again. Strings pass through owned blocks, which DString reads and Free releases. Editors that
// open a modal window are worked through Drive, whose steps act while the window is open. The
// timer test goes furthest: view, instrument record, then the module's written source.
const std::string kNone = qk_msg_::_NONE;

class ExpressionEditors : public qk_iex_tests::CExpressionsSuite {
 protected:
  void SetUp() override {
    window = host->Window(420, 360);
    std::int32_t w = 0, h = 0;
    window->GetClientSize(w, h);
    body.Init(vcore::TRect{0, 0, w, h});
    window->Register(&body);
  }
  void TearDown() override { window->Forget(&body); }
  // Gives exactly n characters, n being at least 1: the text is cut to n - 1 and a "1" closes it.
  // For 600, 75 pieces of 8 characters lose their last blank, so the text ends in "level +1" and
  // remains a valid expression. Another length may cut a name in two.
  std::string Long(std::size_t n) {
    std::string t;
    while (t.size() < n) t += "level + ";
    t.resize(n - 1);
    return t + "1";
  }
  // The guard is for a string without characters, as std::string cannot be built from a null
  // pointer.
  static std::string DString(const vdstr::TDStringA* s) {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(s, chars, length);
    return std::string(chars ? chars : "", length);
  }
  // Releases a string filled by an editor or by DStrAssignChars. The pointer is set to null
  // because the release works on an untyped copy; the variable can then be filled again.
  static void Free(vdstr::TDStringA*& s) {
    void* block = s;
    rtbase::StorageFree(block);
    s = nullptr;
  }
  // Null unless the active window is an expression editor, so the steps assert it before they use
  // its fields. It is looked up anew on each call and not stored.
  qk_iex::CExpressionEditorWindow* Editor() {
    return dynamic_cast<qk_iex::CExpressionEditorWindow*>(host->Background().ActiveWindow());
  }
  vwin::CWindow* window = nullptr;
  view::CDBNodeView body;
};

// --- The expression box ----------------------------------------------------------------------------

TEST_F(ExpressionEditors, CheckExpressionTrimsAndReportsTheMessageWithTheCaretAtTheError) {
  // The instrument serves as the place from which the names in the expressions are looked up.
  qk_vinst::CInstrument* probe = host->Instrument("first");
  ASSERT_NE(nullptr, probe);
  struct {
    const char* Text;
    bool Valid;
    // What the line must show after the check: the blanks are cut off whether or not the
    // expression is valid.
    const char* Trimmed;
  } const cases[] = {{"", false, ""},           {"   ", false, ""},           {"  level * 2 ", true, "level * 2"},
                     {"local_sum + step", true, "local_sum + step"},         {"level +", false, "level +"},
                     {"2 * nothing_here", false, "2 * nothing_here"},       {"(level", false, "(level"}};
  for (const auto& c : cases) {
    CExpressionBox box;
    box.Init(vcore::TRect{10, 10, 300, 0}, qk::DWORD(std::strlen(c.Text)), c.Text, Compiler(), nullptr, false);
    body.Register(&box);
    // The type goes in as "any" and comes out as the type found, so it is set afresh for each
    // case.
    DWORD type = qk_tool::kAnyExpressionType;
    // Starts with a character in it, so the empty text expected of a valid expression shows that
    // the box clears the buffer.
    char err[512] = "x";
    EXPECT_EQ(c.Valid, box.CheckExpression(probe, type, sizeof err - 1, err)) << c.Text;
    EXPECT_EQ(c.Trimmed, box.Edit->Text()) << c.Text;
    if (c.Valid) {
      EXPECT_STREQ("", err);
      // A valid expression must replace the "any" type by a real one.
      EXPECT_NE(qk_tool::kAnyExpressionType, type);
    } else if (c.Trimmed[0] == '\0') {
      EXPECT_STREQ("očekáván výraz"_cz, err);
    } else {
      // The message and the position are those of the compiler's record.
      DWORD t = qk_tool::kAnyExpressionType;
      qk_vinst::TErrorRecord record{};
      // The trimmed text is compiled a second time without the box. Its record is the measure for
      // the message and the caret, so the test does not depend on the wording.
      ASSERT_FALSE(qk_tool::CheckExpressionString(qk::DWORD(std::strlen(c.Trimmed)), c.Trimmed, t, probe, record));
      EXPECT_STREQ(record.Message, err) << c.Text;
      EXPECT_NE('\0', err[0]) << c.Text;
      // A position below zero counts as the start, and one past the end as the end: for "level +"
      // the caret stays within 0 to 7.
      const std::uint32_t at = std::uint32_t(std::max(0, record.SourcePosition));
      EXPECT_EQ(std::min<std::uint32_t>(at, std::uint32_t(std::strlen(c.Trimmed))), box.Edit->Caret()) << c.Text;
    }
    body.Forget(&box);
  }
}

TEST_F(ExpressionEditors, TheBoxHoldsALongTextWholeAndItsButtonsSetDefaultOrEditIt) {
  const std::string text = Long(600);
  CExpressionBox box;
  box.Init(vcore::TRect{10, 10, 300, 0}, qk::DWORD(text.size()), text.c_str(), Compiler(), nullptr, true);
  body.Register(&box);
  CCommandRecorder recorder;
  box.Receiver = &recorder;
  EXPECT_EQ(box.Edit->Rect.h, box.Rect.h);
  // The default button and the editor's button each take kBoxButtonWidth from the 300, and they
  // follow the line in that order.
  EXPECT_EQ(300 - 2 * kBoxButtonWidth, box.Edit->Rect.w);
  ASSERT_NE(nullptr, box.DefaultButton);
  EXPECT_EQ(box.Edit->Rect.w, box.DefaultButton->Rect.x);
  EXPECT_EQ(box.Edit->Rect.w + kBoxButtonWidth, box.EditorButton->Rect.x);
  vdstr::TDStringA* s = nullptr;
  box.GetExpression2(s);
  EXPECT_EQ(text, DString(s));
  // s still holds the text read before and is assigned anew. The length counts the two blanks on
  // each side, hence the 4.
  utilkit::DStrAssignChars(s, ("  " + text + "  ").data(), qk::DWORD(text.size() + 4));
  box.SetExpression2(s);
  EXPECT_EQ(text, box.Edit->Text());
  Free(s);

  // A height set for the line applies to the line, the buttons and the box.
  box.SetHeight(30);
  EXPECT_EQ(30, box.Edit->Rect.h);
  EXPECT_EQ(30, box.DefaultButton->Rect.h);
  EXPECT_EQ(30, box.EditorButton->Rect.h);
  EXPECT_EQ(30, box.Rect.h);
  // This constant asks for the framework's line height and is not a height itself.
  box.SetHeight(kDefaultEditHeight);
  EXPECT_EQ(qk_iex::EditLineHeight(), box.Rect.h);
  // Height 0, as a sheet's cell gives it: the line fills the box the cell
  // makes, and is the framework's while there is none.
  box.SetHeight(0);
  EXPECT_EQ(qk_iex::EditLineHeight(), box.Edit->Rect.h);
  // The cell's rectangle sets the height now, as the box was left at height 0.
  box.NewRect(vcore::TRect{box.Rect.x, box.Rect.y, box.Rect.w, 17});
  EXPECT_EQ(17, box.Edit->Rect.h);
  EXPECT_EQ(17, box.EditorButton->Rect.h);
  EXPECT_EQ(17, box.Rect.h);
  box.SetHeight(kDefaultEditHeight);

  Click(*box.DefaultButton, 4, 4);
  EXPECT_EQ("default", box.Edit->Text());
  // The editor's button: the text confirmed there comes back with one 70.
  recorder.Commands.clear();
  // The click does not return until the editor is closed, so the work in the editor has to be done
  // in the step.
  EXPECT_TRUE(Drive([&] { Click(*box.EditorButton, 4, 4); },
                    {[&] {
                       // A failed assertion leaves just this step, not the test; the editor is
                       // then still open.
                       ASSERT_NE(nullptr, Editor());
                       EXPECT_EQ("default", Editor()->Edit->Text());
                       Editor()->Edit->SetText(text.c_str());
                       Click(*Editor()->OK, 4, 4);
                     }},
                    [&] { Editor()->EndModal(vcore::cmCancel); }));
  EXPECT_EQ(text, box.Edit->Text());
  // Setting the text inside the editor is not reported; the box sends one notification when the
  // editor is confirmed.
  ASSERT_EQ(1u, recorder.Commands.size());
  EXPECT_EQ(vcont::ncTextChanged, recorder.Commands[0].Code);
  // The receiver gets an untyped pointer. The box is converted to its CView base first, because
  // the address of a base part can differ from that of the whole object.
  EXPECT_EQ(static_cast<void*>(static_cast<view::CView*>(&box)), recorder.Commands[0].Data);
  // Ctrl+Enter opens it too; Cancel leaves the text and reports nothing.
  recorder.Commands.clear();
  // The line needs the focus: the key goes to the window, which hands it to the selected view.
  box.Edit->Select();
  EXPECT_TRUE(Drive([&] { vtest::KeyPress(window, vcore::VK_RETURN, '\n', vcore::kcCtrl); },
                    {[&] {
                       ASSERT_NE(nullptr, Editor());
                       // The changed text must be discarded by Cancel, so the check below would
                       // notice if it came through.
                       Editor()->Edit->SetText("1");
                       Click(*Editor()->Cancel, 4, 4);
                     }},
                    [&] { Editor()->EndModal(vcore::cmCancel); }));
  EXPECT_EQ(text, box.Edit->Text());
  EXPECT_TRUE(recorder.Commands.empty());
  // A change typed in the line reaches the receiver with the box as sender.
  vtest::KeyPress(window, 'A', 'x');
  // back() needs at least one command.
  ASSERT_FALSE(recorder.Commands.empty());
  EXPECT_EQ(vcont::ncTextChanged, recorder.Commands.back().Code);
  EXPECT_EQ(static_cast<void*>(static_cast<view::CView*>(&box)), recorder.Commands.back().Data);
  body.Forget(&box);
}

// --- The timer view --------------------------------------------------------------------------------

class CTimerFixture {
 public:
  // Registers the view for the time the fixture lives. The body is held by reference and has to
  // outlive it.
  CTimerFixture(view::CNodeView& body, qk_comp::CCompiler* compiler) : body_(body) {
    view.Init(vcore::TRect{10, 10, 200, 0}, compiler, nullptr, true);
    body.Register(&view);
  }
  // Runs also when a failed assertion leaves the test early, and before the view member is
  // destroyed, so the body keeps no view that is gone.
  ~CTimerFixture() { body_.Forget(&view); }
  std::vector<std::string> Entries(vcont::CComboBox* box) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= box->Count(); ++i) out.push_back(box->GetString(i));
    return out;
  }
  CTimerView view;

 private:
  view::CNodeView& body_;
};

TEST_F(ExpressionEditors, TimerListsOfferTimersSelectorItemsAndNumericConstants) {
  CTimerFixture f(body, Compiler());
  EXPECT_EQ((std::vector<std::string>{kNone, "infinite", "choice.high", "choice.low", "clock", "repeat", "limit_high",
                                      "limit_low"}),
            f.Entries(f.view.TimerBox));
  // An offset can be a constant but not a timer or a selector item, so this list is much shorter.
  EXPECT_EQ((std::vector<std::string>{kNone, "limit_high", "limit_low"}), f.Entries(f.view.OffsetBox));
  // Item counts from 0 while GetString counts from 1: Item(1) is the second entry, "infinite", and
  // Item(4) is "clock".
  EXPECT_EQ(qk_bmp::sicInfinite, f.view.TimerBox->List->Item(1)->Icon);
  EXPECT_EQ(qk_bmp::sicSelector, f.view.TimerBox->List->Item(2)->Icon);
  EXPECT_EQ(qk_bmp::sicSequencer, f.view.TimerBox->List->Item(4)->Icon);
  EXPECT_EQ(qk_bmp::sicIterator, f.view.TimerBox->List->Item(5)->Icon);
  // The instrument being edited and its subordinates are not offered; the
  // shown string stays through the update.
  f.view.SetTimerString(6, "10, 5");
  qk_vinst::CInstrument* repeat = host->Instrument("repeat");
  // Set just for the update and cleared before the checks, so that the instrument is offered again
  // later.
  repeat->StateFlags |= kExcludedFromChoice;
  f.view.UpdateTimers(Compiler(), nullptr);
  repeat->StateFlags &= ~kExcludedFromChoice;
  EXPECT_EQ((std::vector<std::string>{kNone, "infinite", "choice.high", "choice.low", "clock", "limit_high",
                                      "limit_low"}),
            f.Entries(f.view.TimerBox));
  // Neither number is an entry of the lists, so the update must keep typed text and not just a
  // selection.
  EXPECT_EQ("10, 5", f.view.TimerString());
}

TEST_F(ExpressionEditors, TheTimerViewStacksItsLabelsAndBoxes) {
  for (bool labels : {true, false}) {
    CTimerView view;
    view.Init(vcore::TRect{10, 10, 200, 0}, Compiler(), nullptr, labels);
    body.Register(&view);
    // Without labels the text height counts as 0 and the boxes move up by it.
    const std::int32_t text = labels ? vgr::GetTextD(vgr::DefaultFont()) : 0;
    EXPECT_EQ(text, view.TimerBox->Rect.y) << labels;
    EXPECT_EQ(200, view.TimerBox->Rect.w);
    // The offset box follows the timer box after a gap and, if there are labels, one line of text.
    EXPECT_EQ(view.TimerBox->Rect.y + view.TimerBox->Rect.h + kTimerGap + text, view.OffsetBox->Rect.y) << labels;
    // The view was given height 0 and takes its height from the lower edge of the last box.
    EXPECT_EQ(view.OffsetBox->Rect.y + view.OffsetBox->Rect.h, view.Rect.h);
    EXPECT_EQ(kNone, view.TimerBox->GetText());
    EXPECT_EQ("", view.TimerString());
    body.Forget(&view);
  }
}

TEST_F(ExpressionEditors, TimerStringsShowAndReadBackAsTyped) {
  CTimerFixture f(body, Compiler());
  struct {
    // Timer and Offset are the texts the two boxes show, and Back is the string made from them.
    // They differ on purpose: an offset after a named timer is not shown, and an unknown name such
    // as "bogus" is shown but gives an empty string.
    std::string Text, Timer, Offset, Back;
  } const cases[] = {
      {"10, 5", "10", "5", "10, 5"},
      {" clock , 5", "clock", kNone, "clock"},
      {"choice.high, 2", "choice.high", kNone, "choice.high"},
      {", 5", kNone, kNone, ""},
      {"", kNone, kNone, ""},
      {"infinite", "infinite", "", "infinite"},
      {"0.5, limit_low", "0.5", "limit_low", "0.5, limit_low"},
      {"limit_high", "limit_high", "", "limit_high"},
      {"bogus, 3", "bogus", "3", ""},
      // Texts of application sources that are not timer strings.
      {",,,", kNone, kNone, ""},
      {"...", "...", "", ""},
      {"[clock", "[clock", "", ""},
      {"clock)", "clock)", "", ""},
  };
  // One view takes the cases in turn, so a text left from the case before would show up as a
  // difference.
  for (const auto& c : cases) {
    f.view.SetTimerString(qk::DWORD(c.Text.size()), c.Text.c_str());
    EXPECT_EQ(c.Timer, f.view.TimerBox->GetText()) << c.Text;
    EXPECT_EQ(c.Offset, f.view.OffsetBox->GetText()) << c.Text;
    EXPECT_EQ(c.Back, f.view.TimerString()) << c.Text;
  }
  // A long offset loads and reads back (as far as the field holds it).
  const std::string offset = std::string(1990, '7');
  const std::string text = "10, " + offset;
  f.view.SetTimerString(qk::DWORD(text.size()), text.c_str());
  char back[3000] = "";
  f.view.GetTimerString(sizeof back - 1, back);
  // Position 0 means that the string begins this way; how many of the sevens come back is left
  // open.
  EXPECT_EQ(0u, std::string(back).find("10, 777"));
  // An emptied field shows "<none>" again when its text is confirmed.
  f.view.SetTimerString(5, "clock");
  f.view.TimerBox->SetTextString("  ");
  // The box needs the focus for the key sent to the window.
  f.view.TimerBox->Select();
  vtest::KeyPress(window, vcore::VK_RETURN, '\r');
  EXPECT_EQ(kNone, f.view.TimerBox->GetText());
  EXPECT_EQ(1, f.view.TimerBox->GetSelIndex());
}

TEST_F(ExpressionEditors, ATimerChosenInTheViewIsWrittenBackWithTheProbe) {
  qk_vinst::CInstrument* probe = host->Instrument("third");
  ASSERT_NE(nullptr, probe);
  CTimerFixture f(body, Compiler());
  f.view.SetTimerString(8, "clock, 5");
  ASSERT_EQ("clock", f.view.TimerString());
  // Set before the view writes to the record, so the check below can tell a kept divider (2) from
  // the 5 in the string.
  probe->TimerInfo.Offset = 2;  // the divider after a named timer stays
  f.view.GetTimerInfo(probe->TimerInfo);
  char name[64] = "";
  probe->TimerInfo.GetTimerName(sizeof name - 1, name);
  EXPECT_STREQ("clock", name);
  EXPECT_EQ(2, probe->TimerInfo.Offset);
  // Shown again from the record.
  f.view.SetTimerString(0, "");
  f.view.SetTimerInfo(probe->TimerInfo);
  EXPECT_EQ("clock", f.view.TimerBox->GetText());
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  // The source is produced twice; the texts are compared at the end and must be the same.
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  EXPECT_TRUE(messages.empty());
  const std::size_t at = first.find("probe third;");
  ASSERT_NE(std::string::npos, at);
  // Bounds the search to this probe's block, so a timer line of another instrument cannot satisfy
  // it.
  const std::size_t end = first.find("end_probe;", at);
  // The 2 is the divider kept in the record. A "clock, 5" here would mean that the offset had been
  // taken from the view's string.
  EXPECT_NE(std::string::npos, first.substr(at, end - at).find("timer = clock, 2;")) << first.substr(at, end - at);
  EXPECT_EQ(first, second);
}

// --- The access levels -----------------------------------------------------------------------------

class AccessLevels : public ExpressionEditors {
 protected:
  void SetUp() override {
    ExpressionEditors::SetUp();
    view.Init(vcore::TRect{10, 10, 300, 0}, Compiler(), nullptr);
    body.Register(&view);
  }
  // Undoes SetUp backwards: the view leaves the body and is closed, and then the body leaves the
  // window.
  void TearDown() override {
    body.Forget(&view);
    view.Done();
    ExpressionEditors::TearDown();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= view.List->Count(); ++i) out.push_back(view.List->GetString(i));
    return out;
  }
  // Fills the two bound fields without checking them. The range is judged by what follows:
  // Validate, an add command or a click on another entry.
  void Range(const std::string& from, const std::string& to) {
    view.From->SetExpression(qk::DWORD(from.size()), from.c_str());
    view.To->SetExpression(qk::DWORD(to.size()), to.c_str());
  }
  CAccessLevelsView view;
};

TEST_F(AccessLevels, RangesLoadIntoEntriesAndComeBackAsTheSameString) {
  // The view was given height 0 and sets this one itself.
  EXPECT_EQ(150, view.Rect.h);
  view.LoadAccessString("[1..3, 5]");
  EXPECT_EQ((std::vector<std::string>{"1..3", "5"}), Entries());
  // Shown is the number, counted from 1, of the entry whose bounds are in the two fields.
  EXPECT_EQ(1, view.Shown);
  EXPECT_EQ("1", view.From->Text());
  EXPECT_EQ("3", view.To->Text());
  EXPECT_EQ("[1..3, 5]", view.AccessString());
  // Removing both entries leaves "<none>" and an empty string.
  view::CEventHandler::Send(&view, vcore::evBroadcast, 1022);
  EXPECT_EQ((std::vector<std::string>{"5"}), Entries());
  EXPECT_EQ("5", view.From->Text());
  view::CEventHandler::Send(&view, vcore::evBroadcast, 1022);
  EXPECT_EQ((std::vector<std::string>{kNone}), Entries());
  EXPECT_EQ("", view.AccessString());
  // Adding after a valid range appends one "<none>" entry and shows it.
  Range("2", "4");
  // Code 1020 adds an entry; the range typed before is first stored in the shown entry, as "2..4".
  view::CEventHandler::Send(&view, vcore::evBroadcast, 1020);
  EXPECT_EQ((std::vector<std::string>{"2..4", kNone}), Entries());
  EXPECT_EQ(2, view.List->GetSelIndex());
  // The shown entry is still empty, so a second add changes nothing and the count stays at 2.
  view::CEventHandler::Send(&view, vcore::evBroadcast, 1020);
  EXPECT_EQ(2, view.List->Count());
  Range("", "9");  // a To without From is dropped
  EXPECT_EQ("[2..4]", view.AccessString());
}

TEST_F(AccessLevels, AnotherEntryIsShownOnlyAfterTheShownRangeIsValid) {
  view.LoadAccessString("[1..3, 5]");
  vcont::CListPane* pane = view.List->Pane;
  // Entries count from 1 and rows from 0; the 2 puts the click just inside the row. This fits a
  // list that is not scrolled.
  const auto clickEntry = [&](std::int32_t entry) { Click(*pane, 4, (entry - 1) * pane->ItemHeight() + 2); };
  // The lower bound is above the upper one, so the click must leave both the selection and the
  // fields at entry 1.
  Range("7", "3");
  clickEntry(2);
  EXPECT_EQ(1, view.List->GetSelIndex());
  EXPECT_EQ(1, view.Shown);
  // The refused range is still written to its entry, so the list shows what is in the fields.
  EXPECT_EQ("7..3", view.List->GetString(1));
  Range("2", "3");
  clickEntry(2);
  EXPECT_EQ(2, view.List->GetSelIndex());
  EXPECT_EQ(2, view.Shown);
  EXPECT_EQ("5", view.From->Text());
  EXPECT_EQ("", view.To->Text());
  // The corrected range is in the string as well, so leaving the entry has stored it.
  EXPECT_EQ("[2..3, 5]", view.AccessString());
}

// Loading does not judge the bounds: "1.." and ".." become entries as they stand. One outer pair
// of brackets is taken off, so "[[1]]" gives "[1]", and a bracket may be missing at either end.
TEST_F(AccessLevels, MalformedAccessTextsLoadWithoutLoss) {
  struct {
    std::string Text;
    std::vector<std::string> Entries;
  } const cases[] = {
      {"", {kNone}},         {"[]", {kNone}},     {",,,", {kNone}},          {"[1,,2]", {"1"}},
      {"[ 1 , 2 ]", {"1", "2"}}, {"[[1]]", {"[1]"}}, {"1..", {"1.."}},       {"..", {".."}},
      {"[1..3", {"1..3"}},   {"5]", {"5"}},
  };
  // The same view loads one text after the other, so a load must replace the former entries and
  // not add to them.
  for (const auto& c : cases) {
    view.LoadAccessString(c.Text);
    EXPECT_EQ(c.Entries, Entries()) << c.Text;
  }
  // 2002 characters with the brackets, which must come back uncut.
  const std::string longText = "[" + std::string(2000, '1') + "]";
  view.LoadAccessString(longText);
  EXPECT_EQ(longText, view.AccessString());
}

// The cases fix the limits: 4294967295 is accepted and one more is not, and -2147483649, one below
// the lowest signed 32-bit value, is refused. "2.7" to "2" is in order because both are level 2
// after truncation.
TEST_F(AccessLevels, BoundsAreConstantLevelsInOrder) {
  const std::string range = "Chybný rozsah přístupových úrovní"_cz;
  struct {
    std::string From, To;
    bool Valid;
    // Empty for a valid range. Valid cases follow failed ones in the list, so this also shows that
    // Validate clears the former message.
    std::string Message;
  } const cases[] = {
      {"3", "", true, ""},
      {"1", "3", true, ""},
      {"3", "3", true, ""},
      {"limit_high", "limit_high + 1", true, ""},
      {"2.7", "2", true, ""},  // levels are truncated toward zero
      {"", "5", true, ""},
      {"7", "3", false, range},
      {"level", "", false, "Očekáván konstatní výraz"_cz},
      {"1", "level", false, "Očekáván konstatní výraz"_cz},
      {"'abc'", "", false, "nesprávný typ"_cz},
      {"1 +", "", false, "očekáván výraz"_cz},
      {"1 2", "", false, "očekáván výraz"_cz},
      {"5e9", "", false, range},
      {"0", "4294967295", true, ""},
      {"0", "4294967296", false, range},
      {"-2147483649", "", false, range},
  };
  for (const auto& c : cases) {
    Range(c.From, c.To);
    EXPECT_EQ(c.Valid, view.Validate()) << c.From << ".." << c.To;
    EXPECT_EQ(c.Message, view.LastError) << c.From << ".." << c.To;
  }
  std::uint32_t level = 0;
  std::string message;
  // A negative level is accepted and kept as its unsigned 32-bit pattern, so -1 is 4294967295.
  ASSERT_TRUE(view.ConstantLevel("-1", level, message));
  EXPECT_EQ(0xFFFFFFFFu, level);
  ASSERT_TRUE(view.ConstantLevel("2.9", level, message));
  EXPECT_EQ(2u, level);
  // The compile ends on every path: the compiler reads source again.
  qk_vinst::CInstrument* probe = host->Instrument("first");
  DWORD type = qk_tool::kAnyExpressionType;
  qk_vinst::TErrorRecord record{};
  // The 9 is the length of the text. Failed expressions were compiled before this, and an ordinary
  // one must still pass.
  EXPECT_TRUE(qk_tool::CheckExpressionString(9, "level * 2", type, probe, record)) << record.Message;
}

TEST_F(AccessLevels, ThePopUpKeepsItsPaneOpenWhileTheRangeIsInvalid) {
  // The fixture's own view makes room for the pop-up and is registered again at the end, because
  // TearDown forgets it.
  body.Forget(&view);
  CAccessPopUpBox box;
  box.Init(vcore::TRect{20, 20, 200, 20}, Compiler(), nullptr);
  body.Register(&box);
  box.SetAccessString(6, "[7..9]");
  ASSERT_NE(nullptr, box.View);
  int opens = 0;
  EXPECT_TRUE(Drive([&] { Click(box, box.Rect.w - 4, 4); },
                    {[&] {
                       ++opens;
                       EXPECT_EQ("7", box.View->From->Text());
                       // The range becomes 7 to 3, which is out of order.
                       box.View->To->SetExpression(1, "3");
                       // Puts the focus in the line, so that Return in the next step goes there.
                       box.View->From->Edit->Select();
                       Click(*box.Pane->OK, 4, 4);  // refused: the pane stays
                     },
                     [&] {
                       EXPECT_EQ(box.View->LastError, "Chybný rozsah přístupových úrovní"_cz);
                       // Emptied so that the message checked in the next step can come only from
                       // Return and not from the first refusal.
                       box.View->LastError.clear();
                       vtest::KeyPress(window, vcore::VK_RETURN, '\r');  // refused as well
                     },
                     [&] {
                       EXPECT_EQ(box.View->LastError, "Chybný rozsah přístupových úrovní"_cz);
                       // 7 to 12 is in order, so the same button now closes the pane.
                       box.View->To->SetExpression(2, "12");
                       Click(*box.Pane->OK, 4, 4);
                     }},
                    [&] { view::EndModalRun(box.Pane, cmPopUpCancel); }));
  char text[64] = "";
  EXPECT_TRUE(box.GetAccessString(sizeof text - 1, text));
  EXPECT_STREQ("[7..12]", text);
  // The steps after the first ran in the same modal run, so the pane was opened once.
  EXPECT_EQ(1, opens);
  body.Forget(&box);
  body.Register(&view);
}

// --- The data element pop-up -----------------------------------------------------------------------

class DataElements : public ExpressionEditors {
 protected:
  void Make(CDataElementPopUpBox& box, const char* none) {
    // The 5 is the length of the label. none is the text that stands for no element, and it may be
    // empty.
    box.Init(vcore::TRect{20, 20, 200, 20}, 5, "Prvek", qk::DWORD(std::strlen(none)), none, Compiler(), nullptr,
             0xFFFFFFFF, 0x700, 0, 0, true);
    body.Register(&box);
  }
  // Reads the box as a property sheet would, through an owned string, and frees that string before
  // it returns the copy.
  std::string Property(CDataElementPopUpBox& box) {
    vdstr::TDStringA* s = nullptr;
    box.GetPropertyString(s);
    const std::string t = DString(s);
    Free(s);
    return t;
  }
  // The string is freed as soon as the box has been given it, so what Property returns later is
  // the box's own.
  void Load(CDataElementPopUpBox& box, const std::string& text) {
    vdstr::TDStringA* s = nullptr;
    utilkit::DStrAssignChars(s, text.data(), qk::DWORD(text.size()));
    box.SetPropertyString(s);
    Free(s);
  }
};

TEST_F(DataElements, TheListOffersNoElementASeparatorAndTheSortedElements) {
  CDataElementPopUpBox box;
  Make(box, "");
  ASSERT_NE(nullptr, box.ElementList);
  // More than three entries, so that the loop below compares at least one pair.
  ASSERT_GT(box.ElementList->Count(), 3);
  EXPECT_EQ("<nedefinován>"_cz, box.ElementList->GetString(1));
  EXPECT_EQ("", box.ElementList->GetString(2));
  // Item counts from 0, so Item(1) is entry 2, the separator: it has no text and cannot be chosen.
  EXPECT_TRUE(box.ElementList->Item(1)->Disabled);
  // The order ignores case. The cast matters because tolower is undefined for negative values,
  // which letters above 127 have where char is signed.
  const auto lower = [](std::string t) {
    for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  // The elements begin at entry 3, so the first pair compared is 3 and 4.
  for (std::int32_t i = 4; i <= box.ElementList->Count(); ++i)
    EXPECT_LE(lower(box.ElementList->GetString(i - 1)), lower(box.ElementList->GetString(i)));
  EXPECT_EQ("", Property(box));
  body.Forget(&box);

  CDataElementPopUpBox named;
  // The list shows a given name in angle brackets, while the property returns it without them.
  Make(named, "nic");
  EXPECT_EQ("<nic>", named.ElementList->GetString(1));
  EXPECT_EQ("nic", Property(named));
  body.Forget(&named);
}

TEST_F(DataElements, ElementStringsSelectTheirEntryAndAnArrayKeepsItsIndex) {
  CDataElementPopUpBox box;
  Make(box, "");
  struct {
    std::string Text;
    std::string Back;
    // True for an array element, where the index field and its label are open. For "level[3]" the
    // index is dropped, as that element takes none.
    bool Index;
  } const cases[] = {
      {"samples[2]", "samples[2]", true}, {"level", "level", false},   {"nothing_here", "", false},
      {"level[3]", "level", false},       {"[", "", false},            {"]", "", false},
      {"samples[", "samples[]", true},    {"[[]]", "", false},         {"", "", false},
  };
  for (const auto& c : cases) {
    // Emptied so that the 2 of "samples[2]" cannot turn up again in "samples[", which has to give
    // "samples[]".
    box.IndexBox->SetExpression(0, "");
    Load(box, c.Text);
    EXPECT_EQ(c.Back, Property(box)) << c.Text;
    EXPECT_EQ(!c.Index, box.IndexBox->IsDisabled()) << c.Text;
    EXPECT_EQ(!c.Index, box.IndexLabel->IsDisabled()) << c.Text;
  }
  // A null string counts as no element and selects the first entry.
  box.SetPropertyString(nullptr);
  EXPECT_EQ(1, box.ElementList->GetSelIndex());
  body.Forget(&box);
}

TEST_F(DataElements, AConfirmedEntryConfirmsThePane) {
  CDataElementPopUpBox box;
  Make(box, "");
  CCommandRecorder recorder;
  box.Receiver = &recorder;
  // The position depends on the fixture's elements, so it is searched for. The search begins at 3,
  // after the entry for no element and the separator; 0 means not found.
  const std::int32_t level = [&] {
    for (std::int32_t i = 3; i <= box.ElementList->Count(); ++i)
      if (box.ElementList->GetString(i) == "level") return i;
    return 0;
  }();
  ASSERT_NE(0, level);
  EXPECT_TRUE(Drive([&] { Click(box, box.Rect.w - 4, 4); },
                    {[&] {
                       vcont::CListPane* pane = box.ElementList->Pane;
                       // The pane counts rows from 0, the list from 1.
                       pane->SetSel(level - 1);
                       // The row is counted from the first visible one, and Top is read after the
                       // selection, which may have scrolled the pane. With entry 8 and Top 2 the
                       // click goes to visible row 5.
                       const std::int32_t y = (level - 1 - pane->Top()) * pane->ItemHeight() + 2;
                       std::int32_t x = 4, yy = y;
                       At(*pane, x, yy);
                       // The double click is the whole confirmation: the OK button is not used,
                       // yet the pane closes and the box takes the element.
                       vtest::DoubleClick(window, x, yy);
                     }},
                    [&] { view::EndModalRun(box.Pane, cmPopUpCancel); }));
  EXPECT_EQ("level", box.GetTextString());
  ASSERT_FALSE(recorder.Commands.empty());
  EXPECT_EQ(vcont::ncTextChanged, recorder.Commands.back().Code);
  body.Forget(&box);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
