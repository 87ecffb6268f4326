// The inspector's building blocks on the compiled fixture of the editors'
// test host: the procedure text splitter and loader of the source editor
// (CR LF and LF twins, long lines, comments), its modification reports and
// open file types, the colour sample in a window (golden), the edit pane
// bases' defaults and writers, the procedure entries from the probe's own
// description and from made-up procedures, and the inspector's source
// writer (golden text, marks, what it leaves out, the copied editor text,
// strings with apostrophes) checked by compiling what it wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "editors_fixture.h"
#include "golden_files.h"
#include "pane_probe.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "qk_expr/tree.h"
#include "qk_iprc/proc_entries.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/local_data.h"
#include "qk_sdi/source_marks.h"
#include "qk_sdi/source_writer.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/vi_editor.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vcolor.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace {

using namespace qk::literals;
using qk::DWORD;
using qk_sdi::CSyntaxListElem;
using qk_sdi::FirstCell;
using qk_sdi::NextCell;
using vcore::TRect;

// Binary mode keeps CR LF as it is on disk, so comparisons see the true line ends. A file that
// can't be opened gives an empty string, so a missing golden shows up as a mismatch for a text
// that isn't empty.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text against its golden under tests/data/golden/editors (written anew
// with QK_UPDATE_GOLDEN=1).
void ExpectText(const std::string& name, const std::string& text) {
  // The name is used as it stands in the path, so two calls with the same name would share one
  // golden.
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/editors/" + name + ".txt";
  // In update mode the text is written and nothing is compared, so such a run says nothing about
  // whether the text is right.
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(ReadText(path), text) << name;
}

// Every line of an editor.
std::vector<std::string> Lines(qk_sdiv::CVIEditor& editor) {
  std::vector<std::string> lines;
  std::vector<char> buffer(16384);
  // The high index passed is one less than the buffer's size, which leaves room for the ending
  // zero. The loop has no line count of its own: it ends when GetLine refuses an index past the
  // last line. The buffer is larger than the 5000-character lines the tests below use.
  for (DWORD i = 0; editor.GetLine(i, DWORD(buffer.size() - 1), buffer.data()); ++i) lines.emplace_back(buffer.data());
  // The text view's last line is the empty one after the last line end.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Gives back what an editor holds after WriteProcedure took the text, line by line without line
// ends. A fresh editor is used for each call, and its lines are copied out before Done.
std::vector<std::string> Procedure(const std::string& text) {
  qk_sdiv::CVIEditor editor;
  editor.Init(TRect{0, 0, 300, 200});
  editor.WriteProcedure(text.data(), DWORD(text.size()));
  std::vector<std::string> lines = Lines(editor);
  editor.Done();
  return lines;
}

// Makes the bare line feed twin of a CR LF text. After an erase, the position found points at the
// line feed itself, so the search goes on from there: "a\r\nb" is matched at 1 and becomes "a\nb".
// A carriage return without a line feed after it stays.
std::string WithLF(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// The tests share the suite's one host and its instruments. A test therefore takes its own views
// off a host window before they go out of scope, and destroys only the instruments it compiled
// itself, not those host->Instrument returns.
class InspectorParts : public qk_edit_host::CEditorsSuite {};

// --- The source editor ------------------------------------------------------------------------

TEST_F(InspectorParts, LineEndCountsUpToTheFirstLineFeed) {
  // The length includes the line feed: "ab\ncd" gives 3 and "ab\r\ncd" gives 4. Without a line
  // feed it is the whole text. A line feed in the very first place gives 0, the same as an empty
  // text, so a result of 0 alone does not tell a caller that the text has ended.
  struct TCase {
    std::string text;
    DWORD length;
  } cases[] = {{"abc", 3}, {"ab\ncd", 3}, {"ab\r\ncd", 4}, {"\nab", 0}, {"", 0}, {"a\n", 2}};
  for (const TCase& c : cases) EXPECT_EQ(c.length, qk_sdiv::LineEnd(c.text.data(), DWORD(c.text.size()))) << c.text;
}

// The blanks in front of the keyword decide how many are taken off the lines after it. In the
// first case "begin" stands behind two blanks, so "    x = 1" keeps two of its four. In the case
// with 40 blanks, "begin" itself moves to the margin, but the line after loses only 32 and keeps
// 8.
TEST_F(InspectorParts, WriteProcedureTakesTheBodysIndentationOff) {
  struct TCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"header and body", "  procedure P();\r\n  begin\r\n    x = 1\r\n  end_procedure;\r\n",
       {"procedure P();", "begin", "  x = 1", "end_procedure;"}},
      {"a comment line without keywords is kept and copying follows", "(* note *)\r\nprocedure P();\r\n    x\r\n",
       {"(* note *)", "procedure P();", "    x"}},
      {"text before a keyword goes", "(* note *) procedure P();\r\nbegin\r\n", {"procedure P();", "begin"}},
      {"var after two blanks takes two off the lines after", "  var\r\n    a : real;\r\n  begin\r\n    a = 1\r\n",
       {"var", "  a : real;", "begin", "  a = 1"}},
      {"a begin in a comment does not count", "(* begin *) x = 1\r\n  y\r\n", {"(* begin *) x = 1", "  y"}},
      {"a begin after an unclosed comment does not count", "(* note begin\r\n  y\r\n", {"(* note begin", "  y"}},
      {"a begin before a comment counts", "    begin (* start *)\r\n      y\r\n", {"begin (* start *)", "  y"}},
      {"at most 32 blanks go", std::string(40, ' ') + "begin\r\n" + std::string(40, ' ') + "y\r\n",
       {"begin", std::string(8, ' ') + "y"}},
      {"an empty line stays", "begin\r\n\r\n  x\r\n", {"begin", "", "  x"}},
  };
  // Each text runs twice against the same expected lines, once with CR LF and once with bare line
  // feeds, so the count of removed blanks may not depend on the kind of line end.
  for (const TCase& c : cases) {
    EXPECT_EQ(c.lines, Procedure(c.text)) << c.name;
    // The twin with bare line feeds gives the same lines.
    EXPECT_EQ(c.lines, Procedure(WithLF(c.text))) << c.name << " (LF)";
  }
}

TEST_F(InspectorParts, WriteProcedureKeepsALongLineWholeAndANullTextWritesNothing) {
  // The long line has four blanks in front and "begin" has two, so two blanks and all 5000
  // characters must come back as one line, neither cut nor split.
  const std::string body(5000, 'x');
  const std::vector<std::string> lines = Procedure("  begin\n    " + body + "\n");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("  " + body, lines[1]);
  qk_sdiv::CVIEditor editor;
  editor.Init(TRect{0, 0, 300, 200});
  // The length of 10 goes with a null pointer on purpose: the pointer has to be tested before the
  // length is used.
  editor.WriteProcedure(nullptr, 10);
  EXPECT_TRUE(editor.DataEmpty());
  editor.Done();
}

// Records the modification calls it gets and whether a report was running.
class CRecordingEditor : public qk_sdiv::CVIEditor {
 public:
  // Notes the flag asked for and the value of Reporting before the base class runs, so the pair
  // shows the state at the moment of the call. The first member is the modified flag, the second
  // tells whether the call came from within a report.
  void SetModified(bool modified) override {
    Calls.push_back({modified, Reporting});
    qk_sdiv::CVIEditor::SetModified(modified);
  }
  std::vector<std::pair<bool, bool>> Calls;
};

TEST_F(InspectorParts, SetModifiedMarksTheTextWithoutAReportAndTheViewReportsItsOwnChanges) {
  CRecordingEditor editor;
  editor.Init(TRect{0, 0, 300, 200});
  // Inserting text through the editor counts as loading, not as a change by the user, so the text
  // is still unmodified afterwards.
  ASSERT_TRUE(editor.InsertText("abc\r\n", 5));
  EXPECT_FALSE(editor.DataModified());
  // Drops whatever loading recorded, so that the comparison below sees the calls of
  // SetModified(true) alone.
  editor.Calls.clear();
  editor.SetModified(true);
  EXPECT_TRUE(editor.DataModified());
  // Only the call itself: the text view's change of state came back as no report.
  EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, false}}), editor.Calls);
  // A change of the view's own (a save) is reported, and the report does nothing.
  editor.Calls.clear();
  // Saving in the text view comes back to the editor as SetModified(false) with Reporting set,
  // hence the pair {false, true}. A report that acted on the view again would add a further pair
  // here.
  editor.TextView->SetSaved(true);
  EXPECT_EQ((std::vector<std::pair<bool, bool>>{{false, true}}), editor.Calls);
  EXPECT_FALSE(editor.DataModified());
  // The broadcast of a change from outside marks the text unsaved.
  vcore::TEvent changed{vcore::evBroadcast, qk_sdiv::kTextChangedBroadcast};
  // The event is handed straight to the text view, without a window or a dispatcher in between.
  editor.TextView->ReceiveEvent(&changed);
  EXPECT_TRUE(editor.DataModified());
  editor.Done();
}

TEST_F(InspectorParts, TheOpenFileTypesRunVIOwnIdAllFilesAndEnd) {
  qk_sdiv::CVIEditor editor;
  editor.Init(TRect{0, 0, 300, 200});
  const vdata::TStr3_ own = editor.TextView->GetDataId();
  // The id is an array that need not hold a zero, so the search for its end is bounded by the
  // array.
  const std::string ownText(own.data(), std::find(own.begin(), own.end(), '\0'));
  char id[4] = {0, 0, 0, 0};
  std::vector<std::pair<std::string, std::string>> seen;
  // GetOpenId works as a step function: it gets the id before and puts the next one in its place,
  // starting from the empty id. Three types and the closing empty entry are expected, which takes
  // four steps. The fifth allows a list that fails to end to show as an extra entry instead of
  // looping on.
  for (int i = 0; i < 5; ++i) {
    char desc[80] = "?";
    editor.TextView->GetOpenId(3, id, 79, desc);
    seen.emplace_back(std::string(id, std::find(id, id + 4, '\0')), desc);
    if (vdata::MakeId(id) == vdata::NilId) break;
  }
  const std::vector<std::pair<std::string, std::string>> want = {
      {".VI", qk_sdi_::_VirtualInstrumentFile},
      {ownText, std::string(vdata_::_DataViewFiles) + ownText + ")"},
      {".*", vdata_::_AllFiles},
      {"", ""}};
  EXPECT_EQ(want, seen);
  editor.Done();
}

// --- The colour sample ------------------------------------------------------------------------

class ColorScript {
 public:
  // Puts the answers for the colour dialogs, one per line, into the host's dialog script. The
  // stream is a temporary, so the file is written and closed before the constructor ends and a
  // click can open a dialog.
  explicit ColorScript(const std::string& answers) : path_(qk_edit_host::DialogScript().string()) {
    std::ofstream(path_) << answers;
  }
  // Removing the file ties the answers to the scope, so the ones left over do not reach a later
  // block or test.
  ~ColorScript() { std::remove(path_.c_str()); }

 private:
  std::string path_;
};

TEST_F(InspectorParts, AClickOnTheSampleChoosesTheTextColourAndTheBackgroundOnlyWhereChoosable) {
  vwin::CWindow* window = host->Window(200, 100);
  qk_sdiv::CTextColorView sample;
  sample.Init(TRect{10, 10, 180, 80}, 31, "Ukázka"_cz, 0x000000, 0xFFFFFF, true, false);
  window->Register(&sample);
  // Takes a point in the sample's own coordinates. It is converted to absolute ones and the
  // window's origin is taken off again, since the click is given relative to the window.
  auto click = [&](std::int32_t x, std::int32_t y) {
    std::int32_t ax = x, ay = y;
    sample.ConvertToAbs(ax, ay);
    vtest::Click(window, ax - window->Rect.x, ay - window->Rect.y);
  };
  {
    // Two answers are laid out though only one dialog should open. Had the first click opened one,
    // it would have used up the red answer and the text colour would come out as green, 0x00FF00,
    // instead of 0x0000FF.
    ColorScript script("#FF0000\n#00FF00\n");
    // Beside the sample: the background may not be chosen, nothing opens.
    click(2, 2);
    vgr::TColor text = 0, back = 0;
    sample.GetColors(text, back);
    EXPECT_EQ(0xFFFFFFu, back);
    // On the sample: the first answer becomes the text colour (0x00BBGGRR).
    click(sample.Sample.x + sample.Sample.w / 2, sample.Sample.y + sample.Sample.h / 2);
    sample.GetColors(text, back);
    EXPECT_EQ(0x0000FFu, text);
    EXPECT_EQ(0xFFFFFFu, back);
  }
  // The picture is taken between the two blocks, with red text on a white background. Moving it
  // below the next block would change the golden.
  ExpectGolden("editors/text_color_sample", vtest::WindowImage(window), 0, 0.02);
  {
    // With the background choosable a click beside the sample takes it.
    ColorScript script("#0000FF\n");
    // The view is changed in place, without a new Init, so the flag has to be looked at when the
    // click arrives. The answer #0000FF is blue and reads 0xFF0000 in the 0x00BBGGRR order.
    sample.BackgroundChoosable = true;
    click(2, 2);
    vgr::TColor text = 0, back = 0;
    sample.GetColors(text, back);
    EXPECT_EQ(0xFF0000u, back);
  }
  // Over the sample the choosing cursor shows.
  std::int32_t ax = sample.Sample.x + 2, ay = sample.Sample.y + 2;
  sample.ConvertToAbs(ax, ay);
  vtest::MouseMove(window, ax - window->Rect.x, ay - window->Rect.y);
  EXPECT_EQ(qk_sdiv::kChooseCursor, vgr::GetStockMouse());
  // The sample is a local object that the window refers to, so it is taken off before it goes out
  // of scope.
  window->Forget(&sample);
}

// --- The edit pane bases ----------------------------------------------------------------------

// A properties enumerator that keeps what it is given.
class CTextEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  explicit CTextEnumerator(bool human) : human_(human) {}
  // The purpose is what the writers under test ask for to choose between real blanks and the
  // enumerator's own indentation.
  DWORD GetEnumeratorPurpose() override { return human_ ? qk_desc::epHumanText : qk_desc::epMachineText; }
  void AddText(const char* text, DWORD length) override { Text.append(text, length); }
  // Leaves a visible marker instead of blanks, so a test can tell an indentation call from blanks
  // that came in as text.
  void AddIndentation() override { Text += "<i>"; }
  std::string Text;

 private:
  bool human_;
};

// A new handle is the last one plus one, counted from the root given to InitHandles: 0x50010000
// gives 0x50010001 and then 0x50010002. A second InitHandles restarts the count from its own root,
// and before the first one the root is kNoTableHandle.
TEST_F(InspectorParts, TableHandlesCountFromTheRootAndRestartWithInitHandles) {
  qk_sdi::CSheetEditPane pane;
  EXPECT_EQ(qk_sdi::kNoTableHandle, pane.GetRootTableHandle());
  pane.InitHandles(0x50010000, 7);
  EXPECT_EQ(0x50010001u, pane.CreateNewTableHandle());
  EXPECT_EQ(0x50010002u, pane.CreateNewTableHandle());
  EXPECT_EQ(7u, pane.GetRootOwnerTableHandle());
  pane.InitHandles(0x50020000, 1);
  EXPECT_EQ(0x50020001u, pane.CreateNewTableHandle());
  // The data-source defaults of the sheet.
  char text[16] = "x";
  vgr::TIcon icon = reinterpret_cast<vgr::TIcon>(1);
  vgr::HFONT font = reinterpret_cast<vgr::HFONT>(1);
  vgr::TColor textColor = 0, paper = 0, frame = 0;
  EXPECT_FALSE(pane.DS_ReadCellData(1, 1, 1, 15, text, icon, font, textColor, paper));
  EXPECT_EQ("", std::string(text));
  EXPECT_EQ(nullptr, icon);
  EXPECT_EQ(qk_sdi::kDefaultCellColor, textColor);
  EXPECT_EQ(qk_sdi::kDefaultCellColor, paper);
  EXPECT_FALSE(pane.DS_ReadTitleRow(1, 1, icon, 15, text, font, textColor, paper, frame));
  EXPECT_EQ(vcore::WindowsColor[9], textColor);
  EXPECT_EQ(vcore::WindowsColor[3], paper);
  EXPECT_EQ(vcore::WindowsColor[5], frame);
  DWORD table = 0, row = 0, column = 0;
  pane.GetErrorCell(10, table, row, column);
  EXPECT_EQ(qk_sdi::kNoTableHandle, table | row | column);
}

TEST_F(InspectorParts, PaneWritersGoToTheEditorOrTheEnumerator) {
  qk_sdiv::CVIEditor editor;
  editor.Init(TRect{0, 0, 300, 200});
  CTextEnumerator human(true);
  qk_sdi::CEditPane pane;
  // With both targets given they do not get the same things: WriteLine goes to the editor, while
  // WriteIndentation goes to the enumerator. That is why the lines are looked for in the editor
  // and the four blanks in human.Text. A human-readable enumerator gets real blanks, not an
  // AddIndentation call.
  pane.PrepareWriteSelf(4, nullptr, &human, &editor);
  pane.WriteLine(0, "");
  pane.WriteLine(4, "x = 1");
  pane.WriteIndentation();
  pane.PrepareWriteSelf(0, nullptr, &human, &editor);
  pane.WriteIndentation();  // nothing at indentation 0
  EXPECT_EQ((std::vector<std::string>{"", "    x = 1"}), Lines(editor));
  EXPECT_EQ("    ", human.Text);
  editor.Done();
  // Without an editor: through the enumerator, an empty line first when it
  // is not human-readable.
  CTextEnumerator compact(false);
  // The expected text falls into two parts: WriteLine gives the empty line and "<i>ab\r\n", then
  // the three calls after it give "<i>", ";" and the line end. The line ends are CR LF here too.
  pane.PrepareWriteSelf(2, nullptr, &compact, nullptr);
  pane.WriteLine(1, "ab");
  pane.WriteIndentation();
  pane.WriteString(0, ";");
  pane.WriteEOL();
  EXPECT_EQ("<i>\r\n<i>ab\r\n<i>;\r\n", compact.Text);
  // Without either nothing is written, and writing a string is a programming error.
  pane.PrepareWriteSelf(0, nullptr, nullptr, nullptr);
  pane.WriteLine(1, "ab");
  // The assertion count runs on for the whole process, so only the difference can be tested. It is
  // read after WriteLine, which is allowed without a target, so the one new assertion belongs to
  // WriteString.
  const DWORD before = qk_expr::AssertionCount();
  pane.WriteString(1, "ab");
  EXPECT_EQ(before + 1, qk_expr::AssertionCount());
  EXPECT_EQ(0u, pane.GetCurrentStoreOffset());
}

TEST_F(InspectorParts, CommandsReachTheInspectorWindowsToolBoxOnlyWhenThereIsOne) {
  qk_sdi::CSheetEditPane pane;
  pane.DisableCommand(4001);  // no window: nothing happens
  vwin::CWindow* window = host->Window(200, 100);
  auto* box = new vtool::CToolBox;
  box->Init(TRect{0, 0, 200, 24});
  box->AddTool(nullptr, nullptr, 4001, "x");
  window->ToolBox = box;
  pane.InspectorWindow = window;
  // The pane keeps no state of its own that the test relies on: the command's state is read back
  // from the window's tool box.
  pane.DisableCommand(4001);
  EXPECT_FALSE(box->IsEnabled(4001));
  pane.EnableCommand(4001);
  EXPECT_TRUE(box->IsEnabled(4001));
  // The window belongs to the host and outlives the test, so its pointer is cleared before the box
  // is ended and deleted.
  window->ToolBox = nullptr;
  box->Done();
  delete box;
}

// A cell pane with a fixed source text, used to tell the panes with a pop-up box from those
// without.
class CValuePane : public qk_sdi::CCellEditPane {
 public:
  // The option has to be cleared before Init, which makes the box or leaves PopUpBox null
  // according to Options.
  explicit CValuePane(bool box) {
    if (!box) Options &= ~qk_sdi::poPopUpBox;
  }
  // The 1 is the index of the last character to copy, not the length, so both digits of "42"
  // arrive.
  void GetSourceText(DWORD high, char* text) override { rtbase::StrAssign(high, text, 1, "42"); }
};

TEST_F(InspectorParts, ACellPaneLoadsItsBoxAndOneWithoutABoxIgnoresTheBoxOperations) {
  CValuePane withBox(true), without(false);
  withBox.Init(TRect{0, 0, 120, 20}, 10, "Hodnota", false);
  without.Init(TRect{0, 0, 120, 20}, 10, "Hodnota", false);
  ASSERT_NE(nullptr, withBox.PopUpBox);
  EXPECT_EQ(nullptr, without.PopUpBox);
  char message[80] = "x";
  // Activate loads the box with the cell string and empties the message, which was set to "x" to
  // show it.
  EXPECT_TRUE(withBox.Activate(nullptr, 79, message));
  EXPECT_STREQ("", message);
  char text[32] = "";
  withBox.GetEditBoxString(31, text);
  EXPECT_STREQ("42", text);  // the cell string, which is the source text
  withBox.SetEditBoxString(31, "7");
  withBox.GetEditBoxString(31, text);
  EXPECT_STREQ("7", text);
  // The calls from here on run on a pane whose PopUpBox is null. Each has to do nothing and still
  // leave the pane usable for the writing below.
  EXPECT_TRUE(without.Activate(nullptr, 79, message));
  without.SetEditBoxString(31, "7");
  without.AddView(3, "x", 20, nullptr);
  without.SetMinPopUpPaneSize(50, 50);
  // The question mark is put there so that the empty string afterwards proves that
  // GetEditBoxString clears its output when there is no box.
  rtbase::StrAssign(31, text, 1, "?");
  without.GetEditBoxString(31, text);
  EXPECT_STREQ("", text);
  // The default writing of a cell pane: its source text.
  CTextEnumerator e(true);
  without.PrepareWriteSelf(0, nullptr, &e, nullptr);
  without.WriteSelf(&e);
  EXPECT_EQ("42", e.Text);
  withBox.Done();
  without.Done();
}

// --- Procedure entries ------------------------------------------------------------------------

// A source procedure with a stored body (null: none) and no parameters.
struct TSourceProcedure {
  // Joins the element to the procedure beside it in the same object. With a null body
  // SetSourceText is not called at all, which is a different case from a body that is empty.
  explicit TSourceProcedure(const char* decoration, const char* body, DWORD length, DWORD result = 0) {
    rtbase::StrAssign(qk_proc::kDecorationHigh, Elem.Decoration, DWORD(std::strlen(decoration)), decoration);
    Elem.Procedure = &Procedure;
    Procedure.ResultType = result;
    if (body) Procedure.SetSourceText(body, length);
  }
  // Elem is declared last and so destroyed first. Its pointer is cleared before that, because the
  // procedure is a member of this object and not one the element could dispose of.
  ~TSourceProcedure() { Elem.Procedure = nullptr; }
  qk_proc::CProcedure Procedure;
  qk_proc::CProcedureListElem Elem;
};

// Goes by TextLength and not by an ending zero. A null text and an empty one both give "", so
// tests that must tell them apart look at Text itself.
std::string TextOf(const qk_iprc::CEditorProcListElem& e) { return e.Text ? std::string(e.Text, e.TextLength) : ""; }

// The header comes from the decoration: in "obj.P#" the part up to the dot goes and the rest
// becomes "P()", while the description's own text "ignored" is not used. The body gets a CR LF
// only if it doesn't end with one. The 12-byte body stays as it is and the 10-byte one gets it.
// The single "\n" gets it too, and there no byte stands before the last one to compare.
TEST_F(InspectorParts, AnEntryTakesItsTextFromTheSourceProcedureAndEndsItWithCrLf) {
  struct TCase {
    const char* name;
    const char* body;
    DWORD length;
    std::string text;
  } cases[] = {
      {"a body with its line end", "begin\r\n  x\r\n", 12, "procedure P();\r\nbegin\r\n  x\r\nend_procedure;"},
      {"a body without", "begin\r\n  x", 10, "procedure P();\r\nbegin\r\n  x\r\nend_procedure;"},
      {"a one-byte body", "\n", 1, "procedure P();\r\n\n\r\nend_procedure;"},
      {"an absent body", nullptr, 0, ""},
  };
  for (const TCase& c : cases) {
    // The source is declared before the entry, so the procedure is still there when the entry is
    // destroyed.
    TSourceProcedure source("obj.P#", c.body, c.length);
    qk_iprc::CEditorProcListElem e;
    e.Init(true, qk_desc::pekPrivate, 5, "obj.P#", 7, "ignored", &source.Elem);
    EXPECT_EQ(c.text, TextOf(e)) << c.name;
    EXPECT_STREQ("P()", e.Header) << c.name;
    EXPECT_EQ(qk_iprc::pfEnabled, e.Flags) << c.name;
  }
  // Without a source procedure: the description's header, every ": number" made ": real", and no text.
  qk_iprc::CEditorProcListElem e;
  // With no source procedure the header is the only text there is. The replacement has to reach
  // all three places, the two parameters and the result.
  const std::string header = "Set( var v : number; w : number ) : number";
  e.Init(false, qk_desc::pekMethod, 5, "Set#&RR#R", DWORD(header.size()), header.c_str(), nullptr);
  EXPECT_STREQ("Set( var v : real; w : real ) : real", e.Header);
  EXPECT_EQ(nullptr, e.Text);
  EXPECT_EQ(0u, e.Flags);
}

TEST_F(InspectorParts, AnEmptyProcedureReturnsByItsResultTypeAndIsDefinedNotModified) {
  struct TCase {
    DWORD type;
    std::string returnLine;
  } cases[] = {{0, ""}, {10, "  return 0;\r\n"}, {3, "  return 0;\r\n"}, {2, "  return false;\r\n"},
               {14, "  return '';\r\n"}, {12, ""}, {22, ""}};
  for (const TCase& c : cases) {
    qk_iprc::CEditorProcListElem e;
    rtbase::StrAssign(qk_iprc::kEntryHeaderHigh, e.Header, 24, "Filter( x : real ) : real");
    e.ResultType = c.type;
    // The entry starts out as modified and must end with exactly pfDefined, so the flags are
    // replaced and not added to. The source writer relies on this to tell an untouched template
    // from an edited one.
    e.Flags = qk_iprc::pfModified;
    e.CreateEmptyProcedure();
    EXPECT_EQ("procedure Filter( x : real ) : real;\r\nbegin\r\n" + c.returnLine + "end_procedure;", TextOf(e)) << c.type;
    EXPECT_EQ(qk_iprc::pfDefined, e.Flags) << c.type;
  }
  qk_iprc::CEditorProcListElem e;
  // This header carries an "&" and already ends in a semicolon. The "&" must go from the text and
  // no second semicolon may be added.
  rtbase::StrAssign(qk_iprc::kEntryHeaderHigh, e.Header, 20, "Get( var &v : real );");
  e.CreateEmptyProcedure();
  EXPECT_EQ("procedure Get( var v : real );\r\nbegin\r\nend_procedure;", TextOf(e));
}

TEST_F(InspectorParts, TheEnumeratorSkipsAHiddenSourceProcedureAndTakesTheKindFromTheSet) {
  qk_vinst::CInstrument owner;
  TSourceProcedure hidden("Hid#", "begin\r\n", 7), shown("Shown#", "begin\r\n", 7);
  // The element is found by its decoration, so the flag set here must make the first signature
  // below vanish.
  hidden.Elem.HiddenFlag = 1;
  owner.Procedures.Append(&hidden.Elem);
  owner.Procedures.Append(&shown.Elem);
  vlist::CBList list;
  qk_iprc::CEditorProcEnum e;
  e.Init(&owner, &list);
  e.EnumeratedSignature(true, qk_desc::PEKToPEKSet(qk_desc::pekPrivate), 3, "Hid#", nullptr, nullptr);
  EXPECT_EQ(0u, list.count);
  // The set names two kinds, private and event. An entry has a single kind, and private is the one
  // taken.
  e.EnumeratedSignature(true, qk_desc::PEKToPEKSet(qk_desc::pekPrivate) | qk_desc::PEKToPEKSet(qk_desc::pekEvent), 5,
                        "Shown#", nullptr, nullptr);
  ASSERT_EQ(1u, list.count);
  qk_iprc::CEditorProcListElem* entry = qk_iprc::FirstEntry(&list);
  EXPECT_EQ(qk_desc::pekPrivate, entry->Kind);
  EXPECT_EQ("procedure Shown();\r\nbegin\r\nend_procedure;", TextOf(*entry));
  qk_iprc::DisposeEntries(list);
  // The list links two local elements that are destroyed before the owner is, so it is emptied
  // first.
  owner.Procedures.Reset();
  // Without a list nothing is made.
  qk_iprc::CEditorProcEnum none;
  // Init was not called on this one, so it has neither owner nor list, and the call has to return
  // without touching them.
  none.EnumeratedSignature(true, 0, 5, "Shown#", nullptr, nullptr);
}

// The entries of an instrument's procedure description as the inspector asks for them.
constexpr DWORD kInspectorProcedures = qk_vinst::dpEvents | qk_vinst::dpOwn | qk_vinst::dpUnimplementedEvents;

// Adds to the list given and does not clear it first. The entries then belong to the caller, who
// ends them with DisposeEntries.
void DescribeEntries(qk_vinst::CInstrument* instrument, vlist::CBList& list, DWORD flags = kInspectorProcedures) {
  qk_iprc::CEditorProcEnum e;
  e.Init(instrument, &list);
  instrument->DescribeProcedures(flags, &e);
}

// Finds the first entry whose name begins with the prefix, or null. Callers put the "#" into the
// prefix, so "Reset#" matches that procedure whatever parameters follow, but not a longer name
// that merely starts with "Reset".
qk_iprc::CEditorProcListElem* Entry(vlist::CBList& list, const std::string& prefix) {
  for (qk_iprc::CEditorProcListElem* e = qk_iprc::FirstEntry(&list); e; e = qk_iprc::NextEntry(e))
    if (std::string(e->Name).rfind(prefix, 0) == 0) return e;
  return nullptr;
}

TEST_F(InspectorParts, TheProbesEntriesHoldItsProceduresTexts) {
  qk_vinst::CInstrument* probe = host->Instrument("first");
  ASSERT_NE(nullptr, probe);
  vlist::CBList list;
  // The methods are asked for on top of the inspector's usual kinds, so that the loop below also
  // meets entries that have a header but no text.
  DescribeEntries(probe, list, kInspectorProcedures | qk_vinst::dpMethods);
  qk_iprc::CEditorProcListElem* activate = Entry(list, "OnActivate#");
  qk_iprc::CEditorProcListElem* reset = Entry(list, "Reset#");
  ASSERT_NE(nullptr, activate);
  ASSERT_NE(nullptr, reset);
  EXPECT_EQ(qk_desc::pekEvent, activate->Kind);
  EXPECT_EQ(qk_desc::pekPrivate, reset->Kind);
  // The stored body as the fixture holds it (its lines end in bare line feeds).
  EXPECT_EQ("procedure Reset();\r\n    begin\n      local_sum = 0\r\nend_procedure;", TextOf(*reset));
  for (qk_iprc::CEditorProcListElem* e = qk_iprc::FirstEntry(&list); e; e = qk_iprc::NextEntry(e)) {
    EXPECT_EQ(std::string::npos, std::string(e->Header).find(": number")) << e->Name;
    if (e->Kind == qk_desc::pekMethod) {
      EXPECT_EQ(nullptr, e->Text) << e->Name;
    }
  }
  qk_iprc::DisposeEntries(list);
}

// --- The source writer ------------------------------------------------------------------------

// The inspector's data of one instrument, as the inspector prepares it.
struct TInspectorData {
  // The instrument is only referred to, while the tree, the local data and the entries are made
  // here and disposed of in the destructor. A test that owns its instrument must therefore declare
  // the owner before this object, so that the instrument goes last.
  explicit TInspectorData(qk_vinst::CInstrument* i) : Instrument(i) {
    qk_sdi::CSyntaxTreeBuilder builder;
    Tree = builder.Collect(i);
    Frame = qk_sdi::ReadLocalData(i);
    DescribeEntries(i, Procedures);
  }
  ~TInspectorData() {
    qk_sdi::DisposeTree(Tree);
    qk_sdi::DisposeLocalData(Frame);
    qk_iprc::DisposeEntries(Procedures);
  }
  qk_vinst::CInstrument* Instrument;
  vlist::CBList* Tree = nullptr;
  qk_expr::CStackFrame* Frame = nullptr;
  vlist::CBList Procedures;
  qk_sdi::CSourceMarks Marks;
};

// Writes the data through the compiler's instrument writing into a text
// view; the view's text.
std::string Write(TInspectorData& d, dv_note::CTextView& view, qk_sdiv::CVIEditor* editor = nullptr,
                  bool copyEditor = false) {
  // The writer gets pointers to the data's tree, entries and marks and fills the marks in as it
  // writes. The marks are thus offsets into the text of the latest call, and a second call on the
  // same data makes the earlier ones stale.
  qk_comp::CCompiler* c = d.Instrument->PCompiler;
  qk_sdi::CInspectorSourceWriter writer;
  writer.Init(c, 63, d.Instrument->Name.Text, d.Instrument->ClassHandle, d.Tree, d.Frame, &d.Procedures, &d.Marks,
              editor, copyEditor);
  char err[256] = "";
  EXPECT_TRUE(c->WriteInstrumentToText(255, err, &view, true, &writer, qk_vinst::woHumanReadable)) << err;
  // The writer is ended before the text is read, and the text is copied into a string, so the
  // result does not depend on the view afterwards.
  writer.Done();
  const char* chars = nullptr;
  DWORD length = 0;
  view.GetTextBlock(chars, length);
  return std::string(chars, length);
}

// Compiles a section text into an unregistered instrument (null on failure).
qk_vinst::CInstrument* Compile(qk_comp::CCompiler* c, dv_note::CTextView& view) {
  // The instrument returned belongs to the caller, who ends it with DestroyInstrument. A failed
  // compilation is reported here without ending the test, so callers also check for null.
  qk_vinst::TErrorRecord error;
  qk_vinst::CInstrument* read = nullptr;
  EXPECT_TRUE(c->ReadInstrumentFromText(error, &view, true, 27, 0, read)) << error.Message;
  return read;
}

// Instruments are compared by the text of their description, so a difference shows up as readable
// lines in the failure message.
std::string Dump(qk_vinst::CInstrument* i) { return qk_sdi::DumpDescription(i); }

// Searches depth first and looks at a cell before its children, so the first match in writing
// order is returned. For "level = level" that is the statement's cell and not the value inside it.
CSyntaxListElem* Find(vlist::CBList* list, const std::string& text) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    if (c->Text == text) return c;
    if (CSyntaxListElem* inner = c->Children ? Find(c->Children, text) : nullptr) return inner;
  }
  return nullptr;
}

// Returns "<unset>" for a mark that is not set, runs backwards or ends past the text. A wrong mark
// then fails the comparison with a clear message instead of throwing from substr.
std::string Covered(const std::string& text, const qk_sdi::CMark& m) {
  return m.IsSet() && m.End <= text.size() && m.Start <= m.End ? text.substr(m.Start, m.End - m.Start) : "<unset>";
}

TEST_F(InspectorParts, TheWriterGivesTheProbesSourceWhichCompilesToAnEqualInstrument) {
  qk_vinst::CInstrument* probe = host->Instrument("first");
  ASSERT_NE(nullptr, probe);
  TInspectorData data(probe);
  dv_note::CTextView view;
  const std::string text = Write(data, view);
  ExpectText("writer_first", text);
  // The view still holds the text just written, so the copy is compiled from exactly what the
  // golden was compared with.
  qk_vinst::CInstrument* copy = Compile(probe->PCompiler, view);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(Dump(probe), Dump(copy));
  qk_vinst::DestroyInstrument(copy);
  // The marks cover what they stand for.
  struct TCase {
    const char* cell;
    std::string covered;
  } cases[] = {{"caption", "caption = 'první';"_cz}, {"count", "count = 3;"}, {"mode", "mode = slow;"},
               {"bits", "bits = a, c;"}, {"level", "level = level;"}};
  for (const TCase& c : cases) {
    CSyntaxListElem* cell = Find(data.Tree, c.cell);
    ASSERT_NE(nullptr, cell) << c.cell;
    EXPECT_EQ(c.covered, Covered(text, cell->Mark)) << c.cell;
  }
  // A value's mark covers the value.
  CSyntaxListElem* count = Find(data.Tree, "count");
  // The second child cell holds the value. Its mark covers the "3" alone, while the mark of the
  // "count" cell covers the whole statement with its semicolon.
  CSyntaxListElem* value = count->Children ? NextCell(FirstCell(count->Children)) : nullptr;
  ASSERT_NE(nullptr, value);
  EXPECT_EQ("3", text.substr(value->Mark.Start, value->Mark.End - value->Mark.Start));
  // The blocks do not end alike: the mark of the constants stops at the semicolon, the mark of the
  // variables takes in the line end after it.
  EXPECT_EQ("const\r\n  step = 2;\r\nend_const;", Covered(text, data.Marks.Marks[qk_sdi::smConstants]));
  EXPECT_EQ("var\r\n  local_sum : real;\r\nend_var;\r\n", Covered(text, data.Marks.Marks[qk_sdi::smVariables]));
  EXPECT_FALSE(data.Marks.Marks[qk_sdi::smStatics].IsSet());
  const std::string procedures = Covered(text, data.Marks.Marks[qk_sdi::smProcedures]);
  EXPECT_EQ(0u, procedures.find("procedure OnActivate();")) << procedures;
  qk_iprc::CEditorProcListElem* reset = Entry(data.Procedures, "Reset#");
  ASSERT_NE(nullptr, reset);
  // The entry's own text has four blanks before "begin" and bare line feeds. In the written text
  // the blanks are off, each line ends in CR LF, and the mark takes in the last line end.
  EXPECT_EQ("procedure Reset();\r\nbegin\r\n  local_sum = 0\r\nend_procedure;\r\n", Covered(text, reset->Mark));
}

// An instrument of the test's own, ended with it.
struct TOwned {
  explicit TOwned(qk_vinst::CInstrument* i) : P(i) {}
  // A null pointer is allowed, so a test can check a failed compilation after making this object
  // and leave at once.
  ~TOwned() {
    if (P) qk_vinst::DestroyInstrument(P);
  }
  qk_vinst::CInstrument* P;
};

TEST_F(InspectorParts, PanesWriteTheirOwnStatementsAndACopiedCellOwnsACloneOfItsPane) {
  // Declared before the inspector's data, which refers to the instrument and has to be destroyed
  // first.
  TOwned owned(qk_edit_host::ReadPaneProbe(host->Compiler()));
  qk_vinst::CInstrument* probe = owned.P;
  ASSERT_NE(nullptr, probe);
  TInspectorData data(probe);
  dv_note::CTextView view;
  const std::string text = Write(data, view);
  // The cell pane wrote the whole assignment, the sheet pane its line; the
  // tab pane has nothing to write.
  CSyntaxListElem* note = Find(data.Tree, "'it''s'");
  ASSERT_NE(nullptr, note);
  ASSERT_EQ(qk_desc::stCellPane, note->Token);
  EXPECT_EQ("note = 'it''s';", Covered(text, note->Mark));
  CSyntaxListElem* grid = Find(data.Tree, "grid");
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ("grid = 1, 2, 3;\r\n", Covered(text, grid->Mark));
  CSyntaxListElem* notes = Find(data.Tree, "notes");
  ASSERT_NE(nullptr, notes);
  EXPECT_FALSE(notes->Mark.IsSet());
  qk_vinst::CInstrument* copy = Compile(probe->PCompiler, view);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(Dump(probe), Dump(copy));
  qk_vinst::DestroyInstrument(copy);
  // A copy of the note's cell owns a clone of the pane.
  CSyntaxListElem cell;
  // The clone is a different object with the same source text, and PaneOwned marks it as the
  // cell's own.
  cell.Copy(*note, false);
  EXPECT_TRUE(cell.PaneOwned);
  ASSERT_NE(nullptr, cell.EditPane);
  EXPECT_NE(note->EditPane, cell.EditPane);
  char source[64] = "";
  dynamic_cast<qk_sdi::CCellEditPane*>(cell.EditPane)->GetSourceText(63, source);
  EXPECT_STREQ("'it''s'", source);
  // A copied tree shares them.
  vlist::CBList* shared = qk_sdi::CopyTree(data.Tree);
  EXPECT_EQ(note->EditPane, Find(shared, "'it''s'")->EditPane);
  qk_sdi::DisposeTree(shared);
}

// The source written into the compiler's own compact buffer.
std::string WriteCompact(TInspectorData& d, qk_expr::CSourceTextBuffer*& buffer) {
  qk_comp::CCompiler* c = d.Instrument->PCompiler;
  qk_sdi::CInspectorSourceWriter writer;
  writer.Init(c, 63, d.Instrument->Name.Text, d.Instrument->ClassHandle, d.Tree, d.Frame, &d.Procedures, &d.Marks,
              nullptr, false);
  buffer = nullptr;
  char err[256] = "";
  EXPECT_TRUE(c->WriteInstrumentToBuffer(255, err, buffer, true, &writer, 0)) << err;
  writer.Done();
  if (!buffer) return "";
  // The string is sized to the buffer before the copy, because GetSourceText writes into memory
  // the caller provides.
  std::string text(buffer->Size(), '\0');
  buffer->GetSourceText(0, buffer->Size(), text.data());
  return text;
}

TEST_F(InspectorParts, TheCompactBufferTakesTheSourceAndItCompilesToEqualInstruments) {
  TOwned panes(qk_edit_host::ReadPaneProbe(host->Compiler()));
  for (const char* name : {"fourth", "left"}) {
    SCOPED_TRACE(name);
    // Only "left" is looked up in the host. "fourth" is the pane probe compiled by this test, so
    // the compact form is checked with edit panes as well.
    qk_vinst::CInstrument* instrument = std::string(name) == "fourth" ? panes.P : host->Instrument(name);
    ASSERT_NE(nullptr, instrument);
    TInspectorData data(instrument);
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    const std::string text = WriteCompact(data, buffer);
    ASSERT_NE(nullptr, buffer);
    ExpectText(std::string("writer_compact_") + name, text);
    qk_vinst::TErrorRecord error;
    qk_vinst::CInstrument* copy = nullptr;
    // Reads the same buffer the text was taken from, so copying the text out must not have used it
    // up.
    ASSERT_TRUE(instrument->PCompiler->ReadInstrumentFromBuffer(error, buffer, true, 27, 0, copy)) << error.Message;
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(Dump(instrument), Dump(copy));
    qk_vinst::DestroyInstrument(copy);
  }
}

TEST_F(InspectorParts, TheWriterLeavesOutFalseFlagsUndefinedCellsAndUntouchedTemplates) {
  qk_vinst::CInstrument* probe = host->Instrument("third");
  ASSERT_NE(nullptr, probe);
  TInspectorData data(probe);
  // "flag" is not set on the third probe: its value is "false".
  CSyntaxListElem* flag = Find(data.Tree, "flag");
  ASSERT_NE(nullptr, flag);
  // An undefined cell: "limit" has no value on the third probe.
  CSyntaxListElem* limit = Find(data.Tree, "limit");
  ASSERT_NE(nullptr, limit);
  // Plants an old mark at 9, so that the check after writing proves that the writer resets the
  // mark of a cell it leaves out, and does not just skip the cell.
  limit->Mark.Start = limit->Mark.End = 9;
  // No procedure has text but an untouched empty event procedure.
  qk_iprc::DisposeEntries(data.Procedures);
  auto* event = new qk_iprc::CEditorProcListElem;
  event->Init(true, qk_desc::pekEvent, 12, "OnStartup#", 12, "OnStartup()", nullptr);
  // This leaves the entry defined but not modified, which is what makes it an untouched template.
  // For an event procedure that is reason enough to leave it out, and the mark of the whole
  // procedures block must stay unset too.
  event->CreateEmptyProcedure();
  data.Procedures.Append(event);
  dv_note::CTextView view;
  const std::string text = Write(data, view);
  EXPECT_EQ(std::string::npos, text.find("flag")) << text;
  EXPECT_EQ(std::string::npos, text.find("limit")) << text;
  EXPECT_FALSE(limit->Mark.IsSet());
  EXPECT_EQ(std::string::npos, text.find("OnStartup")) << text;
  EXPECT_FALSE(data.Marks.Marks[qk_sdi::smProcedures].IsSet());
  // No empty line before the end of the instrument.
  EXPECT_EQ(std::string::npos, text.find("\r\n\r\n  end_probe")) << text;
  EXPECT_EQ(std::string::npos, text.find("\r\n\r\nend_probe")) << text;
  // Defined but "false", the flag is still left out; set to "true" it is
  // written as its keyword.
  flag->SetDefined(true);
  EXPECT_EQ(std::string::npos, Write(data, view).find("flag"));
  // The second child is the value cell. Only its text is changed, so the same tree now gives the
  // bare keyword "flag;" and not an assignment.
  NextCell(FirstCell(flag->Children))->Text = "true";
  const std::string withFlag = Write(data, view);
  EXPECT_EQ("flag;", Covered(withFlag, flag->Mark));
  // Once modified (or as a user procedure) the template is written.
  event->Flags |= qk_iprc::pfModified;
  const std::string withEvent = Write(data, view);
  EXPECT_NE(std::string::npos, withEvent.find("procedure OnStartup();\r\nbegin\r\nend_procedure;")) << withEvent;
  EXPECT_TRUE(data.Marks.Marks[qk_sdi::smProcedures].IsSet());
}

TEST_F(InspectorParts, StringsWithApostrophesComeBackUnchangedAndAConstantStaysBare) {
  qk_vinst::CInstrument* probe = host->Instrument("first");
  ASSERT_NE(nullptr, probe);
  struct TCase {
    std::string cell;       // the cell's text as the kit encloses it, or a constant's name
    std::string written;    // what the writer writes
    std::string described;  // the value cell of the compiled copy
  } cases[] = {
      {"'it's'", "'it''s'", "'it's'"},
      {"a'; owner = x; '", "'a''; owner = x; '''", "'a'; owner = x; ''"},
      {"greeting", "greeting", ""},
  };
  for (const TCase& c : cases) {
    // Made anew for each case, because the value cell is overwritten below.
    TInspectorData data(probe);
    CSyntaxListElem* caption = Find(data.Tree, "caption");
    ASSERT_NE(nullptr, caption);
    CSyntaxListElem* value = NextCell(FirstCell(caption->Children));
    ASSERT_EQ(qk_desc::stString, value->Token);
    value->Text = c.cell;
    dv_note::CTextView view;
    const std::string text = Write(data, view);
    EXPECT_NE(std::string::npos, text.find("caption = " + c.written + ";")) << text;
    if (c.described.empty()) continue;  // the probe's caption takes literals only
    qk_vinst::CInstrument* copy = Compile(probe->PCompiler, view);
    ASSERT_NE(nullptr, copy) << c.cell;
    qk_sdi::CSyntaxTreeBuilder builder;
    // The tree is collected from the compiled copy, so this checks the whole way round: the
    // doubled apostrophes must be single again and the cell's text the same as at the start.
    vlist::CBList* tree = builder.Collect(copy);
    CSyntaxListElem* described = Find(tree, "caption");
    ASSERT_NE(nullptr, described);
    EXPECT_EQ(c.described, NextCell(FirstCell(described->Children))->Text) << c.cell;
    qk_sdi::DisposeTree(tree);
    qk_vinst::DestroyInstrument(copy);
  }
}

TEST_F(InspectorParts, AProcedureBlockIsDeindentedFromABeginOutsideAComment) {
  qk_vinst::CInstrument* probe = host->Instrument("third");
  ASSERT_NE(nullptr, probe);
  TInspectorData data(probe);
  qk_iprc::DisposeEntries(data.Procedures);
  struct TCase {
    std::string text;
    std::string written;
  } cases[] = {
      {"procedure A();\n  begin (* start *)\n      y = 1\nend_procedure;", "procedure A();\r\nbegin (* start *)\r\n    y = 1\r\nend_procedure;"},
      {"procedure B();\n  x = 1 (* begin *)\n      y = 1\nend_procedure;",
       "procedure B();\r\n  x = 1 (* begin *)\r\n      y = 1\r\nend_procedure;"},
  };
  for (const TCase& c : cases) {
    auto* e = new qk_iprc::CEditorProcListElem;
    e->Kind = qk_desc::pekPrivate;
    void* block = nullptr;
    // Takes exactly the bytes of the text with no ending zero, so the writer has to go by
    // TextLength.
    rtbase::StorageAllocate(block, c.text.size());
    e->Text = static_cast<char*>(block);
    std::memcpy(e->Text, c.text.data(), c.text.size());
    e->TextLength = DWORD(c.text.size());
    // Both entries go into the one list and are written in a single pass, so the blanks found for
    // the first must not carry over to the second.
    data.Procedures.Append(e);
  }
  dv_note::CTextView view;
  const std::string text = Write(data, view);
  for (const TCase& c : cases) EXPECT_NE(std::string::npos, text.find(c.written)) << text;
}

TEST_F(InspectorParts, TheInfoPaneExplainsEventAndUserProcedures) {
  vwin::CWindow* window = host->Window(320, 160);
  qk_iprc::CProcedureInfoPane pane;
  pane.Init(TRect{0, 0, 320, 160}, qk_desc::pekEvent);
  window->Register(&pane);
  ExpectGolden("editors/info_pane_events", vtest::WindowImage(window), 0, 0.03);
  // The kind is changed on the pane already shown, so the second picture also proves that the pane
  // takes the new kind without another Init.
  pane.SetProcKind(qk_desc::pekPrivate);
  ExpectGolden("editors/info_pane_user", vtest::WindowImage(window), 0, 0.03);
  window->Forget(&pane);
}

TEST_F(InspectorParts, CopyingTheEditorRecordsItsStartSoThatAnOffsetLiesInTheEditorsText) {
  qk_vinst::CInstrument* probe = host->Instrument("first");
  ASSERT_NE(nullptr, probe);
  TInspectorData data(probe);
  qk_sdiv::CVIEditor editor;
  editor.Init(TRect{0, 0, 300, 200});
  // The text has CR LF ends already, so it can be looked for unchanged in the result. The 5000
  // blanks make one very long line, which must be copied whole.
  const std::string edited = "count = 9;\r\nmode = fast;\r\n" + std::string(5000, ' ') + "caption = 'x';\r\n";
  ASSERT_TRUE(editor.InsertText(edited.data(), DWORD(edited.size())));
  dv_note::CTextView view;
  // With copying on, the editor's text goes into the source, and CopiedStart records where it
  // begins.
  const std::string text = Write(data, view, &editor, true);
  const DWORD start = data.Marks.CopiedStart;
  ASSERT_GT(start, 0u);
  EXPECT_EQ(edited, text.substr(start, edited.size()));
  const std::size_t at = edited.find("fast");
  // This is how a place in the source leads back to the editor: "fast" lies at 19 in the edited
  // text, 12 for the first line and 7 for "mode = ", and so at start + 19 in the source. A
  // position reported by the compiler less CopiedStart is then a position in the editor.
  EXPECT_EQ("fast", text.substr(start + at, 4));
  qk_vinst::CInstrument* copy = Compile(probe->PCompiler, view);
  ASSERT_NE(nullptr, copy);
  qk_vinst::DestroyInstrument(copy);
  editor.Done();
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
