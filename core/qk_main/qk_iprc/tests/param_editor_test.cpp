// The procedure parameter editor in the editors' test host: the checks of
// "Nová procedura" on OK, what a confirmed run writes back (against the
// landed decoration and declaration writers), a system procedure, the
// pre-filling from a decoration, the grid's cell edits with their
// messages, and the window's picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "procedures_fixture.h"
#include "qk/cp1250.h"
#include "qk_iprc/param_editor.h"
#include "qk_proc/parameters.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/expression_box.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/vtest.h"

namespace {

using namespace qk::literals;
using namespace std::string_literals;
using namespace qk_iprc;
using qk_iprc_tests::Boxes;

// A list parameter reduced to plain values. The defaulted comparison lets whole vectors be
// compared in one check, and a failure prints the type word in hex, where the flag bits are easier
// to tell from the type.
struct TParam {
  std::string Name;
  DWORD Type;
  bool operator==(const TParam&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TParam& p) { return os << p.Name << ":" << std::hex << p.Type; }

// Empties the list before filling it, so a list can be filled repeatedly. The caller has to
// dispose of the list afterwards.
void Fill(vlist::CList& list, const std::vector<TParam>& params) {
  list.DisposeList();
  for (const TParam& p : params) {
    auto* e = utilkit::StorageNew<qk_proc::CParameterListElem>();
    e->TypeWord = p.Type;
    rtbase::StrAssign(qk_proc::kParamNameHigh, e->Name.Text, DWORD(p.Name.size()), p.Name.c_str());
    list.Append(e);
  }
}

// Copies names and type words out, so the result stays valid after the list has been disposed of.
std::vector<TParam> Params(const vlist::CList& list) {
  std::vector<TParam> out;
  for (vlist::CListElem* e = list.first; e != nullptr; e = e->next) {
    const auto* p = static_cast<const qk_proc::CParameterListElem*>(e);
    out.push_back({p->Name.Text, p->TypeWord});
  }
  return out;
}

// Makes the expected decoration with the library's own writer. The tests that use it check that
// the editor agrees with ParametersToDecoration, not that the text has a certain spelling.
std::string Decoration(const std::vector<TParam>& params, DWORD result) {
  vlist::CList list;
  Fill(list, params);
  char text[256] = "";
  qk_proc::ParametersToDecoration(list, result, 255, text);
  list.DisposeList();
  return text;
}

// The same for the declaration, with the larger buffer that Run also gives the editor: 1024
// characters, highest index 1023.
std::string Declaration(const std::vector<TParam>& params, DWORD result) {
  vlist::CList list;
  Fill(list, params);
  char text[1024] = "";
  qk_proc::ParametersToString(list, result, 1023, text);
  list.DisposeList();
  return text;
}

using TStep = std::function<void(CNewProcedureWindow&)>;

// What the caller of the editor holds after the window has closed. Steps is compared with the
// number of steps passed in, which shows whether the window stayed open long enough for them all.
struct TRun {
  bool Confirmed = false;
  std::size_t Steps = 0;
  std::string Name, Decoration, Declaration;
  DWORD Result = 0;
  std::vector<TParam> Params;
};

class ParamEditor : public qk_iprc_tests::CProceduresSuite {
 protected:
  // Plays the editor's caller: it puts the inputs into writable buffers, runs the editor while the
  // steps act on its window, and reads the same buffers back. They are read after a cancel too, so
  // a test can see that nothing was written. In the tests here the last step closes the window.
  TRun Run(bool user, const std::string& name, const std::vector<TParam>& params, const std::string& decoration,
           std::vector<TStep> steps, DWORD result = 0) {
    vwin::CWindow* owner = host->Window(200, 100);
    char nameBuf[256] = "", decorationBuf[256] = "", declarationBuf[1024] = "";
    rtbase::StrAssign(255, nameBuf, DWORD(name.size()), name.c_str());
    rtbase::StrAssign(255, decorationBuf, DWORD(decoration.size()), decoration.c_str());
    vlist::CList list;
    Fill(list, params);
    TRun run;
    // The editor gets the address of this field, so it carries the caller's type in and the chosen
    // type out.
    run.Result = result;
    vcom::CRect at;
    at.Init(20, 20, 0, 0);
    run.Steps = vtest::RunWithSteps<CNewProcedureWindow>(
        [&] {
          run.Confirmed = DoProcParamEditor(at, owner, user, 255, nameBuf, 255, decorationBuf, 1023, declarationBuf,
                                            list, &run.Result);
        },
        std::move(steps), &host->Background());
    run.Name = nameBuf;
    run.Decoration = decorationBuf;
    run.Declaration = declarationBuf;
    // The parameters must be copied before the list is disposed of in the next line.
    run.Params = Params(list);
    list.DisposeList();
    return run;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the steps after it
  // still run.
  static void Ok(CNewProcedureWindow& w) { ASSERT_TRUE(vtest::ClickOn(w, *w.OK)); }
  static void Cancel(CNewProcedureWindow& w) { ASSERT_TRUE(vtest::ClickOn(w, *w.Cancel)); }
  // Rows count from 1 and the first row without a parameter ends the loop: with two parameters,
  // row 3 fails. The appending row is therefore not reported.
  static std::vector<TParam> SheetParams(CParameterSheet& sheet) {
    std::vector<TParam> out;
    for (DWORD r = 1;; ++r) {
      CEditorParamListElem* p = nullptr;
      if (!sheet.GetParameter(r, p)) break;
      out.push_back({p->Name.Text, p->TypeWord});
    }
    return out;
  }
};

// One plain parameter and one by reference, both of type 10, so a lost reference flag shows up in
// the comparison.
const std::vector<TParam> kTwo = {{"Level", 10}, {"Previous", kParamByReference | 10}};

// With neither a name nor parameters there is nothing to complain about: OK closes the window in
// the single step, unconfirmed and without a message box.
TEST_F(ParamEditor, AnEmptyNameWithoutParametersEndsLikeCancelWithoutAMessage) {
  const TRun run = Run(true, "", {}, "", {Ok});
  EXPECT_EQ(1u, run.Steps);
  EXPECT_FALSE(run.Confirmed);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ("", run.Decoration);
}

// The first step presses OK, which must fail. The second step can run only if the window is still
// open, and it leaves by Cancel; a count of two steps proves both happened.
TEST_F(ParamEditor, ANameThatIsMissingOrBeginsWithADigitKeepsTheWindowOpen) {
  struct TCase {
    std::string Name;
    std::string Message;
  };
  const std::vector<TCase> cases = {{"  ", qk_sdi_::_ExpectedProcedureName},
                                    {"9lives", qk_sdi_::_InvalidProcedureName}};
  for (const TCase& c : cases) {
    // The recorded message boxes are shared between the runs, so they are emptied before each
    // case.
    Boxes().clear();
    const TRun run = Run(true, c.Name, kTwo, "",
                         {Ok,
                          [&](CNewProcedureWindow& w) {
                            // Still open after the message; the caller's data untouched.
                            EXPECT_EQ(std::vector<std::string>{c.Message}, Boxes()) << c.Name;
                            EXPECT_EQ(2u, w.Sheet->ParameterCount());
                            Cancel(w);
                          }});
    EXPECT_EQ(2u, run.Steps) << c.Name;
    EXPECT_FALSE(run.Confirmed);
    // The name comes back exactly as given, so for the first case the two blanks are still there
    // and no trimming has leaked out.
    EXPECT_EQ(c.Name, run.Name);
    EXPECT_EQ(kTwo, run.Params);
  }
}

// The name goes in with blanks in front and a tab behind and must come back trimmed. Decoration
// and declaration are compared with the writers' output for the same parameters and result.
TEST_F(ParamEditor, OkWritesTheNameResultParametersDecorationAndDeclaration) {
  struct TCase {
    std::int32_t Item;  // of the result list, from 1
    DWORD Result;
  };
  // Pairs of list position and type word. The list is not ordered by type: item 3 stands for 14
  // and item 4 for 10. Item 1 is the empty one and gives 0, no result.
  for (const TCase& c : {TCase{1, 0}, TCase{11, 9}, TCase{4, 10}, TCase{3, 14}}) {
    const TRun run = Run(true, "  Filter\t", kTwo, "",
                         {[&](CNewProcedureWindow& w) {
                           // The choice has to be made before OK is pressed, because the result is
                           // taken from the list when the window is confirmed.
                           w.ResultBox->SetSelIndex(c.Item);
                           Ok(w);
                         }});
    ASSERT_TRUE(run.Confirmed) << c.Item;
    EXPECT_EQ("Filter", run.Name);
    EXPECT_EQ(c.Result, run.Result) << c.Item;
    EXPECT_EQ(kTwo, run.Params);
    EXPECT_EQ(Decoration(kTwo, c.Result), run.Decoration);
    EXPECT_EQ(Declaration(kTwo, c.Result), run.Declaration);
  }
  // Cancel writes nothing back.
  const TRun cancelled = Run(true, "Keep", kTwo, "", {Cancel}, 7);
  // The result passed in was 7 and must still be 7, and the decoration buffer must still be empty.
  EXPECT_FALSE(cancelled.Confirmed);
  EXPECT_EQ(7u, cancelled.Result);
  EXPECT_EQ("", cancelled.Decoration);
}

// With user set to false the name and the result are locked, yet OK still confirms and writes the
// decoration.
TEST_F(ParamEditor, ASystemProcedureKeepsItsNameAndResultAndHasNoAppendingRow) {
  const TRun run = Run(false, "OnActivate", {{"Mode", 7}}, "",
                       {[](CNewProcedureWindow& w) {
                         EXPECT_TRUE(w.NameEdit->IsDisabled());
                         EXPECT_TRUE(w.ResultBox->IsDisabled());
                         // One parameter gives one row here. An editable grid would report two,
                         // the second being the appending row.
                         EXPECT_EQ(1u, w.Sheet->DS_ReadRowsCount(kParameterTable));
                         EXPECT_EQ(9, w.ResultBox->GetSelIndex());  // the caller's cardinal
                         Ok(w);
                       }},
                       4);
  ASSERT_TRUE(run.Confirmed);
  EXPECT_EQ("OnActivate", run.Name);
  EXPECT_EQ(4u, run.Result);
  // Type 7 is written as "i" after the first mark and result type 4 as "c" after the second.
  EXPECT_EQ("#i#c", run.Decoration);
}

// A decoration carries no parameter names, so the rows are numbered Parameter1, Parameter2 and so
// on. Array flags survive the reading.
TEST_F(ParamEditor, ADecorationOfTheLandedWriterPreFillsItsParameters) {
  const std::vector<TParam> written = {{"a", kParamArray | 7}, {"b", kParamByReference | 14}, {"c", 9}, {"d", 2}};
  const std::string decoration = Decoration(written, 5);
  // The second parameter went in by reference but is expected as plain 14, so what is read back
  // differs from what was written.
  const std::vector<TParam> expected = {
      {"Parameter1", kParamArray | 7}, {"Parameter2", 14}, {"Parameter3", 9}, {"Parameter4", 2}};
  const TRun run = Run(true, "Pick", {}, decoration,
                       {[&](CNewProcedureWindow& w) {
                         EXPECT_EQ(expected, SheetParams(*w.Sheet));
                         EXPECT_EQ("longcard", w.ResultBox->GetString(w.ResultBox->GetSelIndex()));
                         Ok(w);
                       }});
  ASSERT_TRUE(run.Confirmed);
  EXPECT_EQ(expected, run.Params);
  EXPECT_EQ(5u, run.Result);
  // Compared with the decoration of the parameters as read, not with the text passed in, because
  // the reference flag was dropped on the way.
  EXPECT_EQ(Decoration(expected, 5), run.Decoration);

  // Given parameters win over the decoration; without a result letter
  // the result list starts on its empty item.
  const TRun given = Run(true, "Pick", kTwo, "#l",
                         {[&](CNewProcedureWindow& w) {
                           // The decoration "#l" describes one unnamed parameter, but the two
                           // given ones are shown. It has no second mark, so there is no result
                           // either and the list stands on item 1.
                           EXPECT_EQ(kTwo, SheetParams(*w.Sheet));
                           EXPECT_EQ(1, w.ResultBox->GetSelIndex());
                           Cancel(w);
                         }});
  EXPECT_FALSE(given.Confirmed);
}

TEST_F(ParamEditor, TextsTheLandedWriterDoesNotMakePreFillNothing) {
  struct TCase {
    std::string Text;
    bool Read;
    std::vector<TParam> Params;
    DWORD Result;
  };
  // In "#R&C[l#R", R gives 10, the "&" before C leaves plain 5, "[" makes l an array of 2, and the
  // R after the second mark is the result. The refused texts have no mark at the start, an unknown
  // letter, a second mark without a letter, two result letters, a prefix without a letter, the
  // prefixes in the wrong order, or a third mark.
  const std::vector<TCase> cases = {
      {"#", true, {}, 0},
      {"##s", true, {}, 14},
      {"#R&C[l#R", true, {{"Parameter1", 10}, {"Parameter2", 5}, {"Parameter3", kParamArray | 2}}, 10},
      {"#*", true, {{"Parameter1", 13}}, 0},
      {"", false, {}, 0},
      {"Set#R", false, {}, 0},
      {"#x", false, {}, 0},
      {"#R#", false, {}, 0},
      {"#R#RR", false, {}, 0},
      {"#&", false, {}, 0},
      {"#[&R", false, {}, 0},
      {"#R#l#l", false, {}, 0},
  };
  for (const TCase& c : cases) {
    vlist::CList list;
    // Starts at a value no case expects, so a reader that leaves the result untouched would be
    // noticed. A refused text must set it to 0.
    DWORD result = 99;
    EXPECT_EQ(c.Read, ParametersFromDecoration(c.Text, list, result)) << c.Text;
    // For refused texts such as "#R#" the list must be empty although the beginning was readable;
    // a partial result is not allowed.
    EXPECT_EQ(c.Params, Params(list)) << c.Text;
    EXPECT_EQ(c.Result, result) << c.Text;
    list.DisposeList();
  }
  // The same rule seen through the window: R alone would be a parameter, but the unreadable rest
  // discards it, and the editor opens empty instead of reporting an error.
  const TRun run = Run(true, "Pick", {}, "#R?x",
                       {[&](CNewProcedureWindow& w) {
                         EXPECT_EQ(0u, w.Sheet->ParameterCount());
                         EXPECT_EQ(1, w.ResultBox->GetSelIndex());
                         Cancel(w);
                       }});
  EXPECT_EQ(1u, run.Steps);
}

// The grid in definition mode in a window of the host.
class ParamGrid : public ParamEditor {
 protected:
  // The base comes first because the window is taken from its host. The sheet is initialised
  // before the container that is given a pointer to it.
  void SetUp() override {
    ParamEditor::SetUp();
    window = host->Window(420, 200);
    sheet.Init(vcore::TRect{0, 0, 400, 180}, nullptr, nullptr, false);
    container.Init(vcore::TRect{0, 0, 400, 180}, &sheet);
    window->Register(&container);
  }
  // Undoes SetUp in reverse: the window lets go of the container before the container is finished,
  // and the container goes before the sheet it shows.
  void TearDown() override {
    window->Forget(&container);
    container.Done();
    sheet.Done();
    ParamEditor::TearDown();
  }
  // The list is disposed of right after the call and the tests go on reading the sheet, so the
  // sheet must not depend on the list's elements.
  void Start(const std::vector<TParam>& params) {
    vlist::CList list;
    Fill(list, params);
    sheet.SetParameters(list, true);
    list.DisposeList();
  }
  // Opens the cell's editor, lets the step change it and closes it with
  // its edit kept.
  template <class Editor>
  void Edit(DWORD row, DWORD column, const std::function<void(Editor&)>& change) {
    sheet.ShowCellEditor(row, column);
    auto* editor = dynamic_cast<Editor*>(sheet.cellEditor);
    // The cast also checks that the cell opened the expected kind of control. On a mismatch the
    // helper returns here, with the editor left open and the change not made.
    ASSERT_NE(nullptr, editor) << row << "," << column;
    change(*editor);
    // False keeps the edit and thereby triggers the cell's checks and messages; the tests pass
    // true where the edit is to be dropped.
    sheet.HideCellEditor(false);
  }
  void Name(DWORD row, const std::string& name) {
    Edit<vcont::CEditBox>(row, pcName, [&](vcont::CEditBox& e) { e.SetText(name.c_str()); });
  }
  // Items count from 1, as in the result list of the window.
  void Choose(DWORD row, DWORD column, std::int32_t item) {
    Edit<vcont::CComboBox>(row, column, [&](vcont::CComboBox& c) { c.SetSelIndex(item); });
  }
  // Reads the texts the grid would display, not the stored parameters, so it also covers how a
  // type word is turned into words.
  std::vector<std::string> Row(DWORD row) {
    std::vector<std::string> out;
    for (DWORD c = pcVar; c <= pcType; ++c) {
      char text[256] = "";
      DWORD colour = 0;
      sheet.DS_ReadDataString(kParameterTable, row, c, 255, text, colour);
      out.push_back(text);
    }
    return out;
  }
  vwin::CWindow* window = nullptr;
  CParameterSheet sheet;
  vdata::CDataContainer container;
};

TEST_F(ParamGrid, TheColumnsOfBothModes) {
  struct TColumn {
    std::string Title;
    DWORD WidthMode;
    std::int32_t Width;  // fixed columns
    DWORD Chars;
    bool operator==(const TColumn&) const = default;
  };
  // Asks for columns from 1 upwards until the sheet refuses one, so an extra or a missing column
  // changes the vector's length and fails the comparison.
  const auto columns = [](CParameterSheet& s) {
    std::vector<TColumn> out;
    for (DWORD c = 1;; ++c) {
      char title[128] = "";
      DWORD mode = 0, content = 0, tj = 0, ij = 0, chars = 0, colour = 0;
      std::int32_t width = 0, user = 0;
      vcom::TPoint icon;
      vgr::HFONT font = nullptr;
      if (!s.DS_GetColumnInfo(c, kParameterTable, 127, title, mode, content, width, user, tj, ij, chars, icon, font,
                              colour))
        break;
      // The width is recorded for fixed columns only; for the others 0 is noted, so the comparison
      // does not depend on it.
      out.push_back({title, mode, mode == dv_leaf::wmUser ? user : 0, chars});
    }
    return out;
  };
  const std::vector<TColumn> definition = {{"var", dv_leaf::wmUser, 20, 0},
                                           {qk_sdi_::_ParameterName, dv_leaf::wmUser, 200, 64},
                                           {qk_sdi_::_ParameterType, dv_leaf::wmOptimal, 0, 10}};
  EXPECT_EQ(definition, columns(sheet));
  CParameterSheet call;
  // The last argument selects call mode, which adds the value column and needs the compiler; the
  // fixture's own sheet is in definition mode and gets none.
  call.Init(vcore::TRect{0, 0, 300, 100}, host->Compiler(), nullptr, true);
  const std::vector<TColumn> callColumns = {{"var", dv_leaf::wmOptimal, 0, 0},
                                            {qk_sdi_::_ParameterName, dv_leaf::wmOptimal, 0, 64},
                                            {qk_sdi_::_ParameterType, dv_leaf::wmOptimal, 0, 10},
                                            {qk_sdi_::_ParameterValue, dv_leaf::wmOptimal, 0, 255}};
  EXPECT_EQ(callColumns, columns(call));
  // Table options 110, the appending row only while the grid is editable.
  Start({{"a", 10}});
  EXPECT_EQ(110u, sheet.FindTable(kParameterTable)->flags);
  vlist::CList none;
  sheet.SetParameters(none, false);
  // Compares the whole flag word, so that no option other than the appending row may change with
  // the mode.
  EXPECT_EQ(110u & ~dv_leaf::tfAppendRow, sheet.FindTable(kParameterTable)->flags);
  EXPECT_EQ(0u, sheet.DS_ReadRowsCount(kParameterTable));
  // In call mode only the value has an editor: an expression box.
  call.SetProcedureHeader(255, "Go( a : number; &b : string )");
  // The header's "number" becomes 10 and "string" becomes 14. The "&" before b leaves no reference
  // flag in the type word.
  EXPECT_EQ((std::vector<TParam>{{"a", 10}, {"b", 14}}), SheetParams(call));
  // Stops before pcValue, the one column that is expected to have an editor in call mode.
  for (DWORD c = pcVar; c <= pcType; ++c) {
    view::CView* editor = nullptr;
    EXPECT_FALSE(call.DS_CreateCellEditor(kParameterTable, 1, c, editor)) << c;
  }
  call.ShowCellEditor(1, pcValue);
  EXPECT_NE(nullptr, dynamic_cast<qk_sdiv::CExpressionBox*>(call.cellEditor));
  call.HideCellEditor(true);
  // This sheet is local to the test; TearDown finishes only the fixture's sheet.
  call.Done();
}

TEST_F(ParamGrid, TheAppendingRowMakesOneParameterOrNone) {
  Start({});
  // The list is empty, so the one row reported is the appending row itself.
  EXPECT_EQ(1u, sheet.DS_ReadRowsCount(kParameterTable));
  Name(1, "   ");  // a cleared name on the appending row adds nothing
  EXPECT_EQ(std::vector<TParam>{}, SheetParams(sheet));
  Name(1, " speed ");
  // The blanks around the name are trimmed, and with no row above to copy from, the new parameter
  // gets type 2.
  EXPECT_EQ((std::vector<TParam>{{"speed", 2}}), SheetParams(sheet));
  // Using any cell of the appending row creates the parameter. Where no name was typed it is made
  // from the row number, and the following edit has to address the next row, because the appending
  // row has moved down.
  Choose(2, pcType, 3);  // "real" on the appending row: Param__2
  Choose(3, pcVar, 2);   // "var" there: Param__3, typed like the row above
  EXPECT_EQ((std::vector<TParam>{{"speed", 2}, {"Param__2", 10}, {"Param__3", kParamByReference | 10}}),
            SheetParams(sheet));
  EXPECT_EQ((std::vector<std::string>{"var", "Param__3", "real"}), Row(3));
  // Three parameters plus the appending row.
  EXPECT_EQ(4u, sheet.DS_ReadRowsCount(kParameterTable));
  EXPECT_TRUE(Boxes().empty());
  // Rows are inserted and deleted above the appending row, never it.
  sheet.SelRowNumber(1);
  sheet.InsertRow();
  // The inserted row comes before the selected one, with an empty name and type 13.
  EXPECT_EQ((std::vector<TParam>{{"", 13}, {"speed", 2}, {"Param__2", 10}, {"Param__3", kParamByReference | 10}}),
            SheetParams(sheet));
  // There are four parameters now, so row 5 is the appending row and deleting it must do nothing.
  // Deleting row 1 afterwards leaves three.
  sheet.DeleteRowNumber(5);
  sheet.DeleteRowNumber(1);
  EXPECT_EQ(3u, sheet.ParameterCount());
}

TEST_F(ParamGrid, ATypeReplacesTheWholeTypeWordAndVarMarksAReference) {
  Start({{"a", kParamByReference | 10}, {"b", 2}});
  Choose(1, pcType, 15);  // "array of integer"
  // The row was by reference before. Choosing a type writes a new type word, so the flag is gone
  // and the "var" cell reads empty.
  EXPECT_EQ((TParam{"a", kParamArray | 7}), SheetParams(sheet)[0]);
  EXPECT_EQ((std::vector<std::string>{"", "a", "array of integer"}), Row(1));
  Choose(2, pcVar, 2);
  // Item 2 of the "var" list sets the reference flag and item 1 clears it; the type below the flag
  // stays 2 both times.
  EXPECT_EQ((TParam{"b", kParamByReference | 2}), SheetParams(sheet)[1]);
  Choose(2, pcVar, 1);
  EXPECT_EQ((TParam{"b", 2}), SheetParams(sheet)[1]);
  // The type combo starts on the cell's type.
  sheet.ShowCellEditor(1, pcType);
  auto* combo = dynamic_cast<vcont::CComboBox*>(sheet.cellEditor);
  ASSERT_NE(nullptr, combo);
  // Item 15 was chosen above for array of integer, so reopening the cell has to lead back from the
  // type word to the same item.
  EXPECT_EQ(15, combo->GetSelIndex());
  EXPECT_EQ(20, combo->Count());
  sheet.HideCellEditor(true);
}

TEST_F(ParamGrid, ARenameIsCheckedAgainstTheOtherRowsOnly) {
  struct TCase {
    DWORD Row;
    std::string Name;
    std::string Message;  // empty: accepted
  };
  // The cases run in order on one sheet, so later ones meet the names left by earlier ones.
  // Keeping a row's own name is no duplicate, while an existing name on the appending row is one.
  // "B" in place of "b" is accepted because letter case counts.
  const std::vector<TCase> cases = {
      {1, "a", ""},
      {1, "b", "b\n"s + qk_sdi_::_ParameterRedefined},
      {1, "", qk_sdi_::_ExpectedParamName},
      {2, "2nd", qk_sdi_::_InvalidParamName},
      {3, "a", "a\n"s + qk_sdi_::_ParameterRedefined},  // the appending row
      {3, "7", qk_sdi_::_InvalidParamName},
      {2, "B", ""},  // exact comparison
  };
  Start({{"a", 10}, {"b", 2}});
  std::vector<TParam> expected = {{"a", 10}, {"b", 2}};
  for (const TCase& c : cases) {
    Boxes().clear();
    Name(c.Row, c.Name);
    if (c.Message.empty()) {
      EXPECT_TRUE(Boxes().empty()) << c.Name;
      // Only an accepted rename changes the expectation; a refused one must leave the old name.
      // Rows count from 1, hence the - 1, and the cases for row 3 are all refused, so the index
      // stays inside the two elements.
      expected[c.Row - 1].Name = c.Name;
    } else {
      EXPECT_EQ(std::vector<std::string>{c.Message}, Boxes()) << c.Name;
    }
    EXPECT_EQ(expected, SheetParams(sheet)) << c.Name;
  }
  // A name cell refuses the characters of the name filter.
  sheet.ShowCellEditor(1, pcName);
  auto* edit = dynamic_cast<vcont::CEditBox*>(sheet.cellEditor);
  ASSERT_NE(nullptr, edit);
  edit->SetText("");
  edit->Select();
  // The key code is the same for each stroke; the character passed with it is what the filter
  // judges. The blank, brackets, dot and colon are dropped and the six letters remain.
  for (char c : std::string("x y(z).w:v[u]")) vtest::KeyPress(window, 'A', std::uint8_t(c));
  EXPECT_EQ("xyzwvu", edit->Text());
  sheet.HideCellEditor(true);
}

TEST_F(ParamEditor, TheWindowLooksAsDrawn) {
  // Declared outside the step because the window is gone by the time the picture is compared.
  QImage picture;
  const TRun run = Run(true, "Filter", kTwo, "",
                       {[&](CNewProcedureWindow& w) {
                          w.ResultBox->SetSelIndex(4);
                          // The picture is taken before the window is resized below, so the
                          // comparison sees the initial layout.
                          picture = vtest::WindowImage(&w);
                          // The name stretches, the list and the buttons
                          // keep to the right edge, the grid grows.
                          const vcore::TRect r = w.Rect;
                          // The positions are saved first, since NewRect moves the controls. The
                          // window grows by 60 in width, and each checked position or width must
                          // grow by exactly that.
                          const std::int32_t okX = w.OK->Rect.x, boxX = w.ResultBox->Rect.x;
                          const std::int32_t nameW = w.NameEdit->Rect.w;
                          w.NewRect(vcore::TRect{r.x, r.y, r.w + 60, r.h + 30});
                          EXPECT_EQ(okX + 60, w.OK->Rect.x);
                          EXPECT_EQ(okX + 60, w.Cancel->Rect.x);
                          EXPECT_EQ(boxX + 60, w.ResultBox->Rect.x);
                          EXPECT_EQ(nameW + 60, w.NameEdit->Rect.w);
                          // The close box cancels.
                          w.MakeEvent(vcore::evBroadcast, vcore::cmClose);
                        }});
  EXPECT_EQ(1u, run.Steps);
  ExpectGoldenAt(qk_iprc_tests::GoldenPath("new_procedure"), picture, 0, 0.02);
}

}  // namespace

// InitGoogleTest takes its own options out of the arguments before the tests run; a failed test
// makes the exit code non-zero.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
