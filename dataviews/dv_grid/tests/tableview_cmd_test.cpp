// The table view's cell commands on a view made through the registry, each
// sent as the command the menu, the tool box or a key sends, with the
// dialogs answered by a scripted runner: formats (the style rule, empty
// cells, several areas, undecided dialog fields, the colour dialog), the
// borders (the common border of an area, the presets, the table layout,
// the outline, the dialog), the font commands and the atoms editor, the
// date, time and clear commands, the write protection of every changing
// command, and the series; each with one undo back to the state before
// and one redo to the state after.
#include <gtest/gtest.h>

#include "dv_grid/dlg_numbers.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "box_ends.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/dlg_border.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_sheets.h"
#include "views/vtest.h"
#include "tableview_edit_fixture.h"
#include "views/vdate.h"
#include "views/vtab.h"

namespace dv_grid_edit {

namespace {

using dv_grid::TCellDialog;
using vcore::MakeKeyCode;
using dv_grid::TCellDialogRequest;
using boxend::EndBox;
using boxend::kBoxEnds;
using boxend::TBoxEnd;

// The scripted dialogs: every request is kept; the answer comes from the
// test's function (Cancel without one).
std::function<std::uint32_t(CTableView&, TCellDialogRequest&)> cmdAnswer;
std::vector<TCellDialogRequest> cmdSeen;
std::uint32_t CmdScriptedDialog(CTableView& v, TCellDialogRequest& r) {
  cmdSeen.push_back(r);
  return cmdAnswer ? cmdAnswer(v, r) : dv_grid::kDialogCancel;
}

// A cell's format fields as the table reads them (through its style).
struct TCmdCellFormat {
  std::uint8_t type, attrib;
  std::uint16_t font, numberFormat;
  std::uint32_t justify, textColor, paperColor, patternColor;
  double value;
  gr_dta::TBorder borders;
  bool operator==(const TCmdCellFormat& o) const {
    return type == o.type && attrib == o.attrib && font == o.font && numberFormat == o.numberFormat &&
           justify == o.justify && textColor == o.textColor && paperColor == o.paperColor &&
           patternColor == o.patternColor && value == o.value &&
           std::memcmp(&borders, &o.borders, sizeof borders) == 0;
  }
};

class TableCommands : public TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    cmdSeen.clear();
    cmdAnswer = nullptr;
    dv_grid::SetCellDialogRunner(&CmdScriptedDialog);
  }
  void TearDown() override {
    dv_grid::SetCellDialogRunner(nullptr);
    cmdAnswer = nullptr;
    TableEdit::TearDown();
  }
  // A command as the menu bar sends it.
  void Command(std::uint32_t code, std::uint32_t info = 0, void* data = nullptr) {
    vcore::TEvent e;
    e.Kind = dv_grid::evCommand;
    e.Code = code;
    e.Info = info;
    e.Data = data;
    v_->ReceiveEvent(&e);
  }
  // Answers OK after the change.
  void AnswerOK(const std::function<void(TCellDialogRequest&)>& change) {
    cmdAnswer = [change](CTableView&, TCellDialogRequest& r) {
      change(r);
      return dv_grid::kDialogOK;
    };
  }
  // The atoms editor of the mode applies its lines as it does: by the
  // message 2505 from its list box to the view while it runs.
  void AnswerAtoms(std::int32_t mode, std::vector<std::string> lines) {
    cmdAnswer = [mode, lines](CTableView& v, TCellDialogRequest& r) {
      EXPECT_EQ(r.which, TCellDialog::Atoms);
      EXPECT_EQ(r.mode, std::uint32_t(mode));
      EXPECT_EQ(v.MacroArg, mode);
      vcont::CListBox list;
      list.Init(vcore::TRect{0, 0, 200, 100});
      for (const std::string& l : lines) list.AddString(l.c_str());
      vcore::TEvent e;
      e.Kind = vcore::evBroadcast;
      e.Code = dv_grid::cmApplyAtoms;
      e.Data = &list;
      v.ReceiveEvent(&e);
      return dv_grid::kDialogOK;
    };
  }
  // Marks areas (first row, first column, last row, last column) in order.
  void Mark(std::initializer_list<std::array<std::int32_t, 4>> areas) {
    bool add = false;
    for (const auto& a : areas) {
      v_->SelectBlock(add, 0, a[0], a[1], a[2], a[3]);
      add = true;
    }
  }
  TCmdCellFormat FormatAt(std::int32_t row, std::int32_t col) {
    const gr_dta::TItem& i = Cell(row, col);
    TCmdCellFormat f{};
    f.type = i.type;
    f.attrib = i.attrib;
    f.value = gr_dta::IsNumeric(i.type) ? gr_dta::ItemReal(i) : 0;
    f.font = i.font;
    f.numberFormat = i.numberFormat;
    f.justify = i.justify;
    f.textColor = i.textColor;
    f.paperColor = i.paper.paperColor;
    f.patternColor = i.paper.patternColor;
    f.borders = i.borders;
    return f;
  }
  // The formats of a rectangle, row by row.
  std::vector<TCmdCellFormat> Formats(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
    std::vector<TCmdCellFormat> out;
    for (std::int32_t r = r1; r <= r2; ++r)
      for (std::int32_t c = c1; c <= c2; ++c) out.push_back(FormatAt(r, c));
    return out;
  }
  // One undo gives the state before, one redo the state after. Undo and
  // redo take the marks away; the same areas are marked again afterwards
  // for the next command.
  void ExpectUndoRedo(const std::function<std::vector<TCmdCellFormat>()>& state,
                      const std::vector<TCmdCellFormat>& before) {
    const std::vector<TCmdCellFormat> after = state();
    ASSERT_NE(before, after) << "the command changed nothing";
    const std::vector<std::vector<std::int32_t>> marked = Areas();
    Command(dv_grid::cmUndo);
    EXPECT_EQ(state(), before) << "one undo";
    EXPECT_TRUE(Areas().empty()) << "undo";
    Command(dv_grid::cmRedo);
    EXPECT_EQ(state(), after) << "one redo";
    EXPECT_TRUE(Areas().empty()) << "redo";
    bool add = false;
    for (auto a = marked.rbegin(); a != marked.rend(); ++a) {
      v_->SelectBlock(add, 0, (*a)[0], (*a)[1], (*a)[2], (*a)[3]);
      add = true;
    }
  }
  // A style of the table that defines the attributes of the mask.
  std::uint16_t MakeStyle(const char* name, std::uint32_t mask, std::uint16_t numberFormat) {
    sw_dta::TStyle s = sw_dta::CDefaultStyle;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.mask = mask;
    s.numberFormat = numberFormat;
    s.font = std::uint16_t(font_);
    sw_dta::CStyleList& list = *v_->PDTA->styleList;
    EXPECT_TRUE(list.AppendStyle(s));
    return std::uint16_t(list.FindName(sw_dta::kStyleNameHigh, s.name)->handle);
  }
  void StyleCell(std::int32_t row, std::int32_t col, std::uint16_t style, double value) {
    gr_dta::TItem& item = Start(row, col, gr_dta::ctNumber, 0);
    item.style = style;
    item.privateParts &= std::uint8_t(~gr_dta::ppFont);
    gr_dta::SetItemReal(item, value);
    Put();
  }
  void Lock(std::int32_t row, std::int32_t col) {
    sw_dta::CDataTable& t = *v_->PDTA;
    t.SeekLayerElem(v_->ActualLayer, row, col);
    t.GetElem();
    if (t.item.type == gr_dta::ctEmpty) t.item.type = gr_dta::ctFormat;
    t.item.attrib |= gr_dta::caLocked;
    Put();
  }
  std::string FontOf(std::int32_t row, std::int32_t col, std::uint32_t* size = nullptr, std::uint32_t* style = nullptr) {
    char face[81] = {};
    std::uint32_t s = 0, st = 0;
    v_->PDTA->fontList->GetNameEx(Cell(row, col).font, face, s, st);
    if (size) *size = s;
    if (style) *style = st;
    return face;
  }
  std::string FormulaOf(std::int32_t row, std::int32_t col) {
    const sw_expr::CExprListElem2* e = v_->Expression.ElemOfRef(Cell(row, col).exprRef);
    return e != nullptr ? std::string(e->formula) : std::string();
  }
  // The message boxes' texts the command wrote to the log.
  std::string Logged(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  static std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

// --- Formats ------------------------------------------------------------------------------------------

TEST_F(TableCommands, ANumberFormatOfAStyleCellChangesTheStyleForEveryCellOfIt) {
  const std::uint16_t style = MakeStyle("Cena", gr_dta::ppNumberFormat, 0x0001);
  StyleCell(1, 1, style, 12.5);
  StyleCell(6, 4, style, 3);  // outside the block
  v_->SetItem(1, 1);
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_EQ(r.group, 0);
    EXPECT_EQ(r.index, 1);
    r.group = 2, r.index = 3;
  });
  auto state = [&] { return std::vector<TCmdCellFormat>{FormatAt(1, 1), FormatAt(6, 4)}; };
  const auto before = state();
  Command(dv_grid::cmNumberFormat);
  ASSERT_EQ(cmdSeen.size(), 1u);
  EXPECT_EQ(cmdSeen[0].which, TCellDialog::NumberFormat);
  EXPECT_EQ(FormatAt(6, 4).numberFormat, 0x0203);
  // The cell itself did not take the format as its own.
  EXPECT_EQ(Cell(1, 1).privateParts & gr_dta::ppNumberFormat, 0);
  ExpectUndoRedo(state, before);
}

TEST_F(TableCommands, ANumberFormatGoesOnTheCurrentBlockAloneAndEmptyCellsBecomeFormatted) {
  Number(1, 1, 4);
  Number(4, 3, 7);
  Mark({{1, 1, 2, 1}, {4, 3, 4, 4}});
  const sw_dlg::TTableArea block = v_->CurrentBlock();
  ASSERT_EQ(std::vector<std::int32_t>({block.firstRow, block.firstCol, block.lastRow, block.lastCol}),
            (std::vector<std::int32_t>{4, 3, 4, 4}));
  const auto other = Formats(1, 1, 2, 1);
  AnswerOK([](TCellDialogRequest& r) { r.group = 9, r.index = 2; });  // a group above 5 is read as 0
  auto state = [&] { return Formats(4, 3, 4, 4); };
  const auto before = state();
  Command(dv_grid::cmNumberFormat);
  for (const auto& [r, c] : {std::pair{4, 3}, {4, 4}}) EXPECT_EQ(FormatAt(r, c).numberFormat, 0x0002);
  EXPECT_EQ(Formats(1, 1, 2, 1), other) << "an area marked besides the current block";
  EXPECT_EQ(Cell(4, 3).type, gr_dta::ctNumber);
  EXPECT_EQ(Cell(4, 4).type, gr_dta::ctFormat);
  EXPECT_NE(Cell(4, 4).privateParts & gr_dta::ppNumberFormat, 0);
  ExpectUndoRedo(state, before);
}

TEST_F(TableCommands, FontAndJustificationOverTwoAreasAreOneUndoStepPerAreaAndKeepUndecidedFields) {
  const std::uint32_t italic = v_->PDTA->fontList->PackedFont("Liberation Sans", 9, 2);
  for (const auto& [r, c] : {std::pair{1, 1}, {1, 2}, {5, 3}}) {
    Text(r, c, "ab");
    Start(r, c, gr_dta::ctText, 0).font = std::uint16_t(italic);
    Put();
  }
  const std::string face = FontOf(1, 1);
  v_->SetItem(1, 1);
  Mark({{1, 1, 1, 2}, {5, 3, 5, 3}});
  const std::vector<std::vector<std::int32_t>> marked = Areas();
  ASSERT_EQ(marked.size(), 2u);
  // The areas are walked in list order: an undo gives back the last one
  // walked alone, a second undo the other.
  auto area = [&](std::size_t i) {
    const std::vector<std::int32_t>& a = marked[i];
    return Formats(a[0], a[1], a[2], a[3]);
  };
  auto expectStepPerArea = [&](const std::vector<TCmdCellFormat>& first, const std::vector<TCmdCellFormat>& last) {
    const auto doneFirst = area(0), doneLast = area(1);
    ASSERT_NE(doneFirst, first);
    ASSERT_NE(doneLast, last);
    Command(dv_grid::cmUndo);
    EXPECT_EQ(area(1), last) << "one undo: the last area";
    EXPECT_EQ(area(0), doneFirst) << "one undo keeps the first area";
    Command(dv_grid::cmUndo);
    EXPECT_EQ(area(0), first) << "two undos";
    Command(dv_grid::cmRedo);
    Command(dv_grid::cmRedo);
    EXPECT_EQ(area(0), doneFirst);
    EXPECT_EQ(area(1), doneLast);
    bool add = false;
    for (auto a = marked.rbegin(); a != marked.rend(); ++a) {
      v_->SelectBlock(add, 0, (*a)[0], (*a)[1], (*a)[2], (*a)[3]);
      add = true;
    }
  };
  // Only bold decided: the empty face, size 0 and the other style bits
  // stay as each cell has them.
  AnswerOK([face](TCellDialogRequest& r) {
    EXPECT_TRUE(r.several);
    EXPECT_EQ(r.face, face);
    r.face.clear();
    r.size = 0;
    r.style = 1 | (0xEu << 16);
  });
  auto first = area(0), last = area(1);
  Command(dv_grid::cmFontDialog);
  for (const auto& [r, c] : {std::pair{1, 1}, {1, 2}, {5, 3}}) {
    std::uint32_t size = 0, style = 0;
    EXPECT_EQ(FontOf(r, c, &size, &style), face);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(style, 3u);
  }
  expectStepPerArea(first, last);

  // Justification: right and several lines decided, the vertical group and
  // the orientation left undecided.
  AnswerOK([](TCellDialogRequest& r) {
    r.justify = (1u << 3) | (1u << 9) | (1u << 4) | dv_grid::udVertical | dv_grid::udOrientation;
  });
  first = area(0), last = area(1);
  Command(dv_grid::cmJustifyDialog);
  for (const auto& [r, c] : {std::pair{1, 1}, {1, 2}, {5, 3}}) {
    const std::uint32_t j = FormatAt(r, c).justify;
    EXPECT_EQ(j & 0xE, 1u << 3) << r << c;
    EXPECT_NE(j & (1u << 9), 0u);
    EXPECT_EQ(j & (1u << 4), FormatAt(r, c).justify & (1u << 4));
  }
  expectStepPerArea(first, last);
}

TEST_F(TableCommands, TheColourDialogAppliesTextColourPaperAndPatternTogether) {
  Text(2, 2, "x");
  v_->SetItem(2, 2);
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_EQ(r.colourKind, 0u);
    r.textColor = 0x0000FF;
    r.paper.paperColor = 0x00FF00;
    r.paper.patternColor = 0xFF0000;
    r.paper.pattern[0] = 0xAA;
  });
  auto state = [&] { return Formats(2, 2, 2, 2); };
  const auto before = state();
  Command(dv_grid::cmColorsDialog);
  const gr_dta::TItem& i = Cell(2, 2);
  EXPECT_EQ(i.textColor, 0x0000FFu);
  EXPECT_EQ(i.paper.paperColor, 0x00FF00u);
  EXPECT_EQ(i.paper.patternColor, 0xFF0000u);
  EXPECT_EQ(i.paper.pattern[0], 0xAA);
  EXPECT_EQ(i.privateParts & (gr_dta::ppTextColor | gr_dta::ppPaper | gr_dta::ppPattern),
            gr_dta::ppTextColor | gr_dta::ppPaper | gr_dta::ppPattern);
  ExpectUndoRedo(state, before);
  // The text colour alone leaves the paper.
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_EQ(r.colourKind, 1u);
    r.textColor = 0x123456;
    r.paper.paperColor = 0x654321;
  });
  Command(dv_grid::cmTextColorDialog);
  EXPECT_EQ(Cell(2, 2).textColor, 0x123456u);
  EXPECT_EQ(Cell(2, 2).paper.paperColor, 0x00FF00u);
}

TEST_F(TableCommands, TheCellFormatDialogChangesWhatItsChangeSetNamesAndMarksTheJustificationOwn) {
  Number(1, 1, 5);
  Mark({{1, 1, 2, 2}});
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_TRUE(r.several);
    EXPECT_EQ(r.group, -1);
    EXPECT_EQ(r.justify & dv_grid::udHorizontal, dv_grid::udHorizontal);
    r.textColor = 0x0000C0;
    r.changes = dv_grid::fcTextColor;
  });
  auto state = [&] { return Formats(1, 1, 2, 2); };
  const auto before = state();
  Command(dv_grid::cmCellFormat);
  for (std::int32_t r = 1; r <= 2; ++r)
    for (std::int32_t c = 1; c <= 2; ++c) {
      EXPECT_EQ(Cell(r, c).textColor, 0x0000C0u);
      EXPECT_NE(Cell(r, c).privateParts & gr_dta::ppJustify, 0);
      EXPECT_EQ(Cell(r, c).numberFormat, FormatAt(1, 1).numberFormat);
    }
  ExpectUndoRedo(state, before);
  // Cancel changes nothing.
  cmdAnswer = nullptr;
  const auto now = state();
  Command(dv_grid::cmCellFormat);
  EXPECT_EQ(state(), now);
}

// The cell-format dialog clears the lock where it sets it: the cursor cell
// it locked opens the dialog again, and a locked cell of a marked block
// takes the new protection while the rest of its look stays protected,
// which the user is told once (for the cursor cell, or for the block);
// a change of the protection alone is told nothing.
TEST_F(TableCommands, TheCellFormatDialogClearsTheLockItSets) {
  // The log's texts (UTF-8).
  const std::string cellText = "Buňka chráněna proti zápisu!", blockText = "V bloku jsou buňky chráněné proti zápisu!";
  Number(1, 1, 5);
  v_->SetItem(1, 1);
  AnswerOK([](TCellDialogRequest& r) {
    r.protection = gr_dta::caLocked;
    r.changes = dv_grid::fcLock;
  });
  std::string log = Logged([&] { Command(dv_grid::cmCellFormat); });
  ASSERT_NE(Cell(1, 1).attrib & gr_dta::caLocked, 0);
  EXPECT_EQ(Count(log, cellText) + Count(log, blockText), 0u) << log;
  AnswerOK([](TCellDialogRequest& r) {
    r.protection = 0;
    r.changes = dv_grid::fcLock;
  });
  log = Logged([&] { Command(dv_grid::cmCellFormat); });
  EXPECT_EQ(Cell(1, 1).attrib & gr_dta::caLocked, 0);
  EXPECT_EQ(Count(log, cellText) + Count(log, blockText), 0u) << "the lock alone cleared\n" << log;

  Lock(1, 1);
  const std::uint32_t colour = Cell(1, 1).textColor;
  AnswerOK([](TCellDialogRequest& r) {
    r.protection = 0;
    r.textColor = 0x0000C0;
    r.changes = dv_grid::fcLock | dv_grid::fcTextColor;
  });
  log = Logged([&] { Command(dv_grid::cmCellFormat); });
  EXPECT_EQ(Cell(1, 1).attrib & gr_dta::caLocked, 0);
  EXPECT_EQ(Cell(1, 1).textColor, colour);
  EXPECT_EQ(Count(log, cellText), 1u) << log;

  Number(2, 1, 6);
  Lock(1, 1);
  Mark({{1, 1, 2, 1}});
  log = Logged([&] { Command(dv_grid::cmCellFormat); });
  EXPECT_EQ(Cell(1, 1).attrib & gr_dta::caLocked, 0);
  EXPECT_EQ(Cell(1, 1).textColor, colour);
  EXPECT_EQ(Cell(2, 1).textColor, 0x0000C0u);
  EXPECT_EQ(Count(log, blockText), 1u) << log;
  EXPECT_EQ(Count(log, cellText), 0u) << log;
}

// --- Borders ----------------------------------------------------------------------------------------

TEST_F(TableCommands, TheCommonBorderOfAnAreaMarksTheLinesThatDiffer) {
  Border(1, 1, dv_grid::bsTop, 1);
  Border(1, 1, dv_grid::bsBottom, 2, false, true);
  Border(1, 1, dv_grid::bsRight, 1, false, true);
  sw_dlg::TTableArea one;
  sw_dlg::MakeTArea(one, 1, 1, 1, 1);
  sw_dlg::TBorder2 b{};
  v_->GetBorder(one, b);
  EXPECT_EQ(b.side[dv_grid::b2Top].width, 1);
  EXPECT_EQ(b.side[dv_grid::b2Bottom].width, 2);
  EXPECT_EQ(b.side[dv_grid::b2Bottom].flags & dv_grid::blInner, 0);
  EXPECT_EQ(b.side[dv_grid::b2Right].flags & dv_grid::blInner, 0);
  for (std::uint32_t s : {dv_grid::b2InnerV, dv_grid::b2InnerH})
    EXPECT_EQ(b.side[s].flags, dv_grid::blUnchanged);

  // A column whose left borders differ: the left line is marked, and a
  // record applied with it leaves every left border as it was.
  Border(3, 2, dv_grid::bsLeft, 1);
  Border(4, 2, dv_grid::bsLeft, 2);
  Border(5, 2, dv_grid::bsLeft, 0);
  sw_dlg::TTableArea column;
  sw_dlg::MakeTArea(column, 3, 2, 5, 2);
  v_->GetBorder(column, b);
  EXPECT_NE(b.side[dv_grid::b2Left].flags & dv_grid::blDiffers, 0);
  b.side[dv_grid::b2Right] = dv_grid::BorderThick;
  for (std::int32_t r = 3; r <= 5; ++r) {
    gr_dta::TBorder cell = Cell(r, 2).borders;
    sw_dlg::SetNewBorder(cell, b, column, 2, r);
    EXPECT_EQ(cell.side[dv_grid::bsLeft].width, Cell(r, 2).borders.side[dv_grid::bsLeft].width);
    EXPECT_EQ(cell.side[dv_grid::bsRight].width, 2);
  }
}

TEST_F(TableCommands, BorderPresetsAndTheDialogAreOneUndoStep) {
  Mark({{1, 1, 3, 2}});
  auto state = [&] { return Formats(1, 1, 3, 2); };
  auto before = state();
  Command(dv_grid::cmBorderButton, 9);  // outer and inner thin lines
  // Each cell carries its bottom and right lines, the first row and column
  // their top and left ones too.
  for (std::int32_t r = 1; r <= 3; ++r)
    for (std::int32_t c = 1; c <= 2; ++c) {
      const gr_dta::TBorder& b = Cell(r, c).borders;
      EXPECT_EQ(b.side[dv_grid::bsBottom].width, 1) << r << c;
      EXPECT_EQ(b.side[dv_grid::bsRight].width, 1) << r << c;
      EXPECT_EQ(b.side[dv_grid::bsTop].width, r == 1 ? 1 : 0) << r << c;
      EXPECT_EQ(b.side[dv_grid::bsLeft].width, c == 1 ? 1 : 0) << r << c;
    }
  ExpectUndoRedo(state, before);
  // Preset 0 takes the outer and the inner lines away.
  before = state();
  Command(dv_grid::cmBorderButton, 0);
  for (std::int32_t r = 1; r <= 3; ++r)
    for (std::int32_t c = 1; c <= 2; ++c)
      for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(Cell(r, c).borders.side[s].width, 0) << r << c << s;
  ExpectUndoRedo(state, before);

  // The dialog: a double bottom line and inner horizontal lines.
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_EQ(r.which, TCellDialog::Border);
    r.border.side[dv_grid::b2Bottom] = dv_grid::BorderDouble;
    r.border.side[dv_grid::b2InnerH] = dv_grid::BorderThin;
  });
  before = state();
  Command(dv_grid::cmBorderDialog);
  EXPECT_EQ(Cell(3, 1).borders.side[dv_grid::bsBottom].flags & dv_grid::blDouble, dv_grid::blDouble);
  EXPECT_EQ(Cell(1, 2).borders.side[dv_grid::bsBottom].width, 1);
  EXPECT_EQ(Cell(1, 2).borders.side[dv_grid::bsBottom].flags & dv_grid::blInner, dv_grid::blInner);
  EXPECT_EQ(Cell(1, 1).borders.side[dv_grid::bsTop].width, 0);
  ExpectUndoRedo(state, before);
  // An unchanged record changes nothing.
  AnswerOK([](TCellDialogRequest&) {});
  const auto now = state();
  Command(dv_grid::cmBorderDialog);
  EXPECT_EQ(state(), now);
}

TEST_F(TableCommands, TheCellFormatWithoutMarksPutsChangedBordersOnTheCursorCellElseOnTheBlocksFirst) {
  Number(1, 1, 1);
  Number(3, 3, 2);
  v_->SetItem(3, 3);
  v_->SetBlock(1, 1, 3, 3);
  ASSERT_TRUE(Areas().empty());
  struct TCase {
    const char* name;
    bool border;
    std::int32_t row, col;  // the cell changed
  } const cases[] = {{"a border and a colour", true, 3, 3}, {"a colour alone", false, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Formats(1, 1, 3, 3);
    AnswerOK([&c](TCellDialogRequest& r) {
      EXPECT_FALSE(r.several);
      if (c.border) r.border.side[dv_grid::b2Top] = dv_grid::BorderThick;
      r.textColor = 0x0000C0;
      r.changes = dv_grid::fcTextColor;
    });
    Command(dv_grid::cmCellFormat);
    EXPECT_EQ(Cell(c.row, c.col).textColor, 0x0000C0u);
    EXPECT_EQ(Cell(c.row, c.col).borders.side[dv_grid::bsTop].width, c.border ? 2 : 0);
    auto after = Formats(1, 1, 3, 3);
    const std::size_t at = std::size_t((c.row - 1) * 3 + (c.col - 1));
    after[at] = before[at];
    EXPECT_EQ(after, before) << "no other cell changed";
    Command(dv_grid::cmUndo);
    EXPECT_EQ(Formats(1, 1, 3, 3), before);
    v_->SetItem(3, 3);
    v_->SetBlock(1, 1, 3, 3);
  }
}

TEST_F(TableCommands, TheOutlineOfOneCellDrawsItsFourEdgesThick) {
  v_->SetItem(2, 3);
  auto state = [&] { return Formats(3, 2, 3, 2); };
  const auto before = state();
  Command(dv_grid::cmOutline);
  for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(Cell(3, 2).borders.side[s].width, 2);
  ExpectUndoRedo(state, before);
}

TEST_F(TableCommands, MakeTableDrawsHeaderLinesAndASumRowOnlyFromThreeRows) {
  for (std::int32_t c = 1; c <= 3; ++c) Number(2, c, c * 10);
  Mark({{1, 1, 3, 3}, {6, 1, 7, 3}});
  Command(dv_grid::cmMakeTable);
  // Header row: thin top, thick bottom; first column: thick right.
  EXPECT_EQ(Cell(1, 2).borders.side[dv_grid::bsTop].width, 1);
  EXPECT_EQ(Cell(1, 2).borders.side[dv_grid::bsBottom].width, 2);
  EXPECT_EQ(Cell(2, 1).borders.side[dv_grid::bsRight].width, 2);
  EXPECT_EQ(Cell(2, 3).borders.side[dv_grid::bsBottom].width, 2);
  EXPECT_EQ(FormulaOf(3, 1), "");
  EXPECT_EQ(FormulaOf(3, 2), "=SUM(  C3: C3 )");
  EXPECT_EQ(FormulaOf(3, 3), "=SUM(  D3: D3 )");
  EXPECT_DOUBLE_EQ(Value(3, 2), 20);
  // Two rows: the lines and no sum row.
  EXPECT_EQ(Cell(6, 2).borders.side[dv_grid::bsBottom].width, 2);
  EXPECT_EQ(Cell(7, 2).borders.side[dv_grid::bsBottom].width, 1);
  for (std::int32_t c = 1; c <= 3; ++c) EXPECT_EQ(Cell(7, c).exprRef, 0u);
  v_->DeselectArea();
  v_->SetItem(5, 9);
  ExpectGolden("dv_grid_cmd_make_table", Inner(Picture()), 48, 0.004);
  // One undo takes lines and formulas away.
  Command(dv_grid::cmUndo);
  EXPECT_EQ(Cell(1, 2).borders.side[dv_grid::bsTop].width, 0);
  EXPECT_EQ(Cell(3, 2).exprRef, 0u);
  EXPECT_EQ(Cell(6, 2).borders.side[dv_grid::bsBottom].width, 0);
  // Without marked areas nothing happens.
  v_->DeselectArea();
  const auto now = Formats(0, 0, 3, 3);
  Command(dv_grid::cmMakeTable);
  EXPECT_EQ(Formats(0, 0, 3, 3), now);
}

// --- Fonts and the atoms -----------------------------------------------------------------------------

TEST_F(TableCommands, BoldOverAHalfBoldBlockRecordsOnlyTheOthers) {
  const std::uint32_t bold = v_->PDTA->fontList->PackedFont("Liberation Sans", 9, 1);
  for (std::int32_t r = 1; r <= 4; ++r) {
    Text(r, 1, "t");
    if (r % 2 == 0) {
      Start(r, 1, gr_dta::ctText, 0).font = std::uint16_t(bold);
      Put();
    }
  }
  Mark({{1, 1, 4, 1}});
  v_->TextAttr = 0;
  auto state = [&] { return Formats(1, 1, 4, 1); };
  const auto before = state();
  Command(dv_grid::cmBold);
  std::size_t recorded = 0;
  for (sw_dta::TUndoElem* e = v_->PDTA->undoRing[v_->PDTA->undoTop].cells; e != nullptr; e = e->next) ++recorded;
  EXPECT_EQ(recorded, 2u);
  for (std::int32_t r = 1; r <= 4; ++r) {
    std::uint32_t style = 0;
    FontOf(r, 1, nullptr, &style);
    EXPECT_EQ(style & 1, 1u) << r;
  }
  ExpectUndoRedo(state, before);
}

TEST_F(TableCommands, FontSizesStepThroughTheTableAndStopOffItAndAtItsEnds) {
  struct TCase {
    std::uint32_t from;
    std::uint32_t command;
    std::uint32_t to;
  };
  const TCase cases[] = {{10, dv_grid::cmFontUp, 11},   {13, dv_grid::cmFontUp, 13}, {72, dv_grid::cmFontUp, 72},
                         {7, dv_grid::cmFontDown, 7},   {8, dv_grid::cmFontDown, 7}, {28, dv_grid::cmFontUp, 36}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.from);
    gr_dta::TItem& i = Start(0, 0, gr_dta::ctText, 0);
    gr_dta::SetItemText(i, "x");
    i.font = std::uint16_t(v_->PDTA->fontList->PackedFont("Liberation Sans", c.from, 0));
    Put();
    v_->SetItem(0, 0);
    Command(c.command);
    std::uint32_t size = 0;
    FontOf(0, 0, &size);
    EXPECT_EQ(size, c.to);
  }
  // The size box: a number, and a text that is none gives 8.
  for (const auto& [text, size] : {std::pair{"14", 14u}, {"abc", 8u}}) {
    v_->FontSizeCommand(dv_grid::fsBox, text);
    std::uint32_t now = 0;
    FontOf(0, 0, &now);
    EXPECT_EQ(now, size) << text;
  }
}

TEST_F(TableCommands, AStyleSuppliedFontIsChangedInTheStyle) {
  const std::uint16_t style = MakeStyle("Nadpis", gr_dta::ppFont, 0x0001);
  StyleCell(1, 1, style, 1);
  StyleCell(3, 3, style, 2);
  StyleCell(5, 1, 0, 3);
  v_->SetItem(1, 1);
  auto state = [&] { return std::vector<TCmdCellFormat>{FormatAt(1, 1), FormatAt(3, 3)}; };
  const auto before = state();
  Command(dv_grid::cmFontUp);
  std::uint32_t size = 0;
  FontOf(3, 3, &size);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(Cell(1, 1).privateParts & gr_dta::ppFont, 0);
  ExpectUndoRedo(state, before);
  Command(dv_grid::cmBold);
  ExpectGolden("dv_grid_cmd_style_font", Inner(Picture()), 48, 0.004);
}

TEST_F(TableCommands, TheConstantsEditorsLinesDefineTextsRealsAndKeepTheMacros) {
  char msg[256] = {};
  sw_expr::TValue m;
  m.type = sw_expr::vtString;
  char text[256] = "A1*2";
  m.str = text;
  v_->Expression.AddMacro(255, msg, 4, "DOUBL", m);
  Number(0, 0, 5);
  Formula(0, 1, "=Y+1");
  char logical[dv_grid::kTextHigh + 1] = {};
  v_->LogicalValue.GetLogicalString(true, dv_grid::kTextHigh, logical);
  AnswerAtoms(dv_grid::maConstants, {"X='abc'", "Y=1e3", "Z=", "A=B=C", std::string("T=") + logical});
  Command(dv_grid::cmConstants);
  EXPECT_EQ(v_->MacroArg, dv_grid::maNone);
  sw_expr::CTableExprEngine& e = v_->Expression;
  struct TConst {
    std::uint32_t type = 0;
    std::string text;
    double real = 0;
  };
  auto constant = [&](const char* name) {
    sw_expr::TValue v;
    TConst c;
    const std::int32_t atom = e.ownFrame.atoms.GetAtom(std::uint32_t(std::strlen(name) - 1), name);
    EXPECT_GE(atom, 0) << name;
    if (atom < 0) return c;
    e.GetConst(std::uint32_t(atom), v);
    c.type = v.type;
    c.real = v.type == sw_expr::vtReal ? v.real : 0;
    if (v.type == sw_expr::vtString && v.str != nullptr) c.text = v.str;
    sw_expr::FreeValueString(v);
    return c;
  };
  EXPECT_EQ(constant("X").type, sw_expr::vtString);
  EXPECT_EQ(constant("X").text, "abc");
  EXPECT_EQ(constant("Y").type, sw_expr::vtReal);
  EXPECT_DOUBLE_EQ(constant("Y").real, 1000);
  EXPECT_EQ(constant("Z").type, sw_expr::vtString);
  EXPECT_EQ(constant("Z").text, "");
  EXPECT_EQ(constant("A").text, "B");
  EXPECT_EQ(constant("T").type, sw_expr::vtBoolean);
  const std::int32_t macro = e.ownFrame.atoms.GetAtom(4, "DOUBL");
  sw_expr::TExprTreeRecord node;
  ASSERT_GE(macro, 0);
  EXPECT_TRUE(e.IsMacro(std::uint32_t(macro), &node));
  // Every formula was evaluated again with the new constants.
  EXPECT_DOUBLE_EQ(Value(0, 1), 1001);
}

TEST_F(TableCommands, CellFormatOpensItsSheetAndBoldFromTheFontPageIsOneUndoStep) {
  dv_grid::SetCellDialogRunner(nullptr);
  Text(1, 1, "a"), Text(2, 1, "b");
  Mark({{1, 1, 1, 1}});
  auto state = [&] { return Formats(1, 1, 2, 1); };
  const auto before = state();
  const std::size_t ran = vtest::RunWithSteps<vtab::CTabDialogBox>(
      [&] { Command(dv_grid::cmCellFormat); },
      {[&](vtab::CTabDialogBox& box) {
        auto& sheet = *static_cast<sw_dlg::CCellFormatTab*>(box.Tab);
        // The font page by a click on its tab.
        const std::int32_t ih = sheet.Pages->List->ItemHeight();
        std::int32_t x = 10, y = (sw_dlg::cpFont - 1) * ih + ih / 2;
        sheet.Pages->List->ConvertToAbs(x, y);
        vtest::Click(&box, x - box.Rect.x, y - box.Rect.y);
        ASSERT_EQ(sw_dlg::cpFont, sheet.Pages->GetSelIndex());
        auto* font = static_cast<sw_dlg::CFontPane*>(sheet.Pages->Page(sw_dlg::cpFont));
        ASSERT_TRUE(vtest::ClickOn(box, *font->Toggles[0]));
        ASSERT_TRUE(vtest::ClickOn(box, box.OK));
      }});
  EXPECT_EQ(1u, ran);
  std::uint32_t style = 0;
  FontOf(1, 1, nullptr, &style);
  EXPECT_NE(style & gr_dta::fbBold, 0u);
  FontOf(2, 1, nullptr, &style);
  EXPECT_EQ(style & gr_dta::fbBold, 0u);
  ExpectUndoRedo(state, before);
}

TEST_F(TableCommands, TheNumberFormatCommandOpensTheFormatBoxAndOkChangesTheMarkedCells) {
  dv_grid::SetCellDialogRunner(nullptr);
  Text(1, 1, "a"), Text(2, 1, "b");
  Mark({{1, 1, 2, 1}});
  auto state = [&] { return Formats(1, 1, 2, 1); };
  const auto before = state();
  // The box over the view: the date group's first format, then OK; both
  // marked cells take it, as one undo step. Cancel changes nothing.
  std::uint16_t chosen = 0;
  for (const bool ok : {false, true}) {
    const std::size_t ran = vtest::RunWithSteps<sw_dlg::CFormatNumber>(
        [&] { Command(dv_grid::cmNumberFormat); },
        {[&](sw_dlg::CFormatNumber& box) {
          auto* pane = static_cast<sw_dlg::CFormatNumberPane*>(box.Pane());
          vcore::TEvent e;
          pane->Groups->SetSelIndex(std::int32_t(gr_dta::fcDate) + 1);
          e.Kind = vcore::evCommand;
          e.Code = vcont::ncSelectionMoved;
          e.Data = pane->Groups;
          pane->ReceiveEvent(&e);
          pane->Formats->SetSelIndex(1);
          e.Kind = vcore::evCommand;
          e.Code = vcont::ncSelectionMoved;
          e.Data = pane->Formats;
          pane->ReceiveEvent(&e);
          chosen = std::uint16_t(gr_dta::fcDate * 256 + pane->CurrentSlot());
          ASSERT_TRUE(vtest::ClickOn(box, ok ? *box.OK : *box.Cancel));
        }});
    EXPECT_EQ(1u, ran);
    if (!ok) {
      EXPECT_EQ(state(), before);
    }
  }
  ASSERT_NE(chosen, before[0].numberFormat);
  for (const TCmdCellFormat& f : state()) EXPECT_EQ(f.numberFormat, chosen);
  ExpectUndoRedo(state, before);
}

// A left click on a cell of a colour grid inside the open box.
void ClickColorCell(view::CView& box, vcolor::CColorBoxWin& grid, std::int32_t column, std::int32_t row) {
  std::int32_t x = vcolor::CColorBoxWin::kCellPitchX * column + 7, y = vcolor::CColorBoxWin::kCellPitchY * row + 8;
  grid.ConvertToAbs(x, y);
  vtest::Click(&box, x - box.Rect.x, y - box.Rect.y);
}

TEST_F(TableCommands, TheColourCommandsOpenTheColourBoxAndOkColoursTheMarkedCells) {
  dv_grid::SetCellDialogRunner(nullptr);
  // Column 4 of the grid's first row is red.
  constexpr std::uint32_t kRed = 0x0000FF;
  struct TCase {
    std::uint32_t command;
    std::uint32_t TCmdCellFormat::*field;
  } const cases[] = {
      {dv_grid::cmTextColorDialog, &TCmdCellFormat::textColor},
      {dv_grid::cmPaperColorDialog, &TCmdCellFormat::paperColor},
      {dv_grid::cmPatternDialog, &TCmdCellFormat::patternColor},
  };
  for (const TCase& c : cases) {
    Text(1, 1, "a"), Text(2, 1, "b"), Text(3, 1, "c");
    Mark({{1, 1, 2, 1}});
    auto state = [&] { return Formats(1, 1, 3, 1); };
    const auto before = state();
    ASSERT_NE(before[0].*c.field, kRed);
    for (const TBoxEnd end : kBoxEnds) {
      const std::size_t ran = vtest::RunWithSteps<sw_dlg::CColorBox>(
          [&] { Command(c.command); },
          {[&](sw_dlg::CColorBox& box) {
            auto* pane = static_cast<sw_dlg::CColorPane*>(box.Pane());
            ClickColorCell(box, *pane->Grid, 4, 0);
            EndBox(box, end);
          }});
      EXPECT_EQ(1u, ran) << c.command;
      if (end != TBoxEnd::OK) {
        EXPECT_EQ(state(), before) << c.command << ", " << boxend::BoxEndName(end);
      }
    }
    const auto after = state();
    EXPECT_EQ(after[0].*c.field, kRed) << c.command;
    EXPECT_EQ(after[1].*c.field, kRed) << c.command;
    EXPECT_EQ(after[2], before[2]) << "an unmarked cell, " << c.command;
    ExpectUndoRedo(state, before);
    Command(dv_grid::cmUndo);
  }
}

TEST_F(TableCommands, TheBorderCommandOpensTheBorderBoxAndOkFramesTheMarkedBlock) {
  dv_grid::SetCellDialogRunner(nullptr);
  Text(1, 1, "a"), Text(2, 2, "b");
  Mark({{1, 1, 2, 2}});
  auto state = [&] { return Formats(1, 1, 2, 2); };
  const auto before = state();
  for (const TBoxEnd end : kBoxEnds) {
    const std::size_t ran = vtest::RunWithSteps<sw_dlg::CBorderBox>(
        [&] { Command(dv_grid::cmBorderDialog); },
        {[&](sw_dlg::CBorderBox& box) {
          auto* pane = static_cast<sw_dlg::CBorderPane2*>(box.Pane());
          // A block: the inner buttons can be pressed; the outer sides take the thin line.
          EXPECT_FALSE(pane->Sides[2]->IsDisabled());
          ASSERT_TRUE(vtest::ClickOn(box, *pane->Sides[1]));
          EndBox(box, end);
        }});
    EXPECT_EQ(1u, ran);
    if (end != TBoxEnd::OK) {
      EXPECT_EQ(state(), before) << boxend::BoxEndName(end);
    }
  }
  // The block's outer edges carry a line, its inner ones none.
  EXPECT_EQ(1, FormatAt(1, 1).borders.side[sw_dlg::bsTop].width);
  EXPECT_EQ(1, FormatAt(1, 1).borders.side[sw_dlg::bsLeft].width);
  EXPECT_EQ(1, FormatAt(2, 2).borders.side[sw_dlg::bsBottom].width);
  EXPECT_EQ(1, FormatAt(2, 2).borders.side[sw_dlg::bsRight].width);
  EXPECT_EQ(0, FormatAt(1, 1).borders.side[sw_dlg::bsRight].width);
  EXPECT_EQ(0, FormatAt(1, 1).borders.side[sw_dlg::bsBottom].width);
  ExpectUndoRedo(state, before);
}

TEST_F(TableCommands, TheFontBoxListsTheInstalledFontsAndTheSizeBoxTheSizesOfTheChosenOne) {
  ASSERT_NE(v_->PFontCombo, nullptr);
  ASSERT_NE(v_->PSizeCombo, nullptr);
  const std::int32_t faces = v_->PFontCombo->Count();
  ASSERT_GT(faces, 0);
  EXPECT_EQ(v_->PFontNames.size(), std::size_t(faces));
  EXPECT_NE(gr_dta::CharSetList.first, nullptr);
  auto sizes = [&] {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= v_->PSizeCombo->Count(); ++i) out.push_back(v_->PSizeCombo->GetString(i));
    return out;
  };
  const std::vector<std::string> offered = {"7",  "8",  "9",  "10", "11", "12", "14", "16", "18",
                                            "20", "22", "24", "26", "28", "36", "48", "72"};
  EXPECT_EQ(sizes(), offered);
  // A face chosen in the box brings its sizes back into the emptied size box.
  v_->PSizeCombo->DeleteList();
  v_->PFontCombo->SetSelIndex(faces);
  Command(dv_grid::cmFontBox, 0, v_->PFontCombo);
  EXPECT_EQ(sizes(), offered);
}

TEST_F(TableCommands, TheSizeAndFaceBoxesOfTheToolBoxSetTheMarkedCellsFont) {
  ASSERT_NE(v_->PSizeCombo, nullptr);
  ASSERT_NE(v_->PFontCombo, nullptr);
  Text(1, 1, "a"), Text(2, 1, "b");
  Mark({{1, 1, 2, 1}});
  // The size box as the face box's choice fills it.
  const std::int32_t item = v_->PSizeCombo->AddString("14") + 1;  // the box's items count from 1
  ASSERT_GT(item, 0);
  v_->PSizeCombo->SetSelIndex(item);
  ASSERT_EQ(v_->PSizeCombo->GetString(v_->PSizeCombo->GetSelIndex()), "14");
  auto state = [&] { return Formats(1, 1, 2, 1); };
  const auto before = state();
  Command(dv_grid::cmFontBox, 0, v_->PSizeCombo);
  for (std::int32_t r = 1; r <= 2; ++r) {
    std::uint32_t size = 0;
    FontOf(r, 1, &size);
    EXPECT_EQ(size, 14u) << r;
  }
  ExpectUndoRedo(state, before);
  // A face of the face box, blanks trimmed.
  v_->PFontCombo->SetSelIndex(v_->PFontCombo->AddString(" DejaVu Serif ") + 1);
  Command(dv_grid::cmFontBox, 0, v_->PFontCombo);
  std::uint32_t size = 0;
  EXPECT_EQ(FontOf(2, 1, &size), "DejaVu Serif");
  EXPECT_EQ(size, 14u);
}

TEST_F(TableCommands, AltF2PutsTheKeysIntoTheEditLineAfterItsText) {
  // The edit line of the view's tool box, showing the cursor cell.
  v_->PaintStatus |= dv_grid::psToolBox;
  ASSERT_NE(v_->PEditLine, nullptr);
  dv_grid::CEditLineBox& line = *v_->PEditLine->Box();
  Number(0, 0, 12);
  v_->SetItem(1, 0);
  v_->SetItem(0, 0);
  ASSERT_FALSE(line.Text().empty());
  v_->Select();
  KeyCode(MakeKeyCode(vcore::VK_F2, 0, vcore::kcAlt));
  EXPECT_TRUE(line.IsSelected());
  EXPECT_EQ(line.Caret(), line.Text().size());
  EXPECT_TRUE(line.Editing);
}

TEST_F(TableCommands, TheMacrosEditorKeepsTheConstants) {
  char msg[256] = {};
  sw_expr::TValue c;
  c.type = sw_expr::vtReal;
  c.real = 4;
  v_->Expression.AddConst(255, msg, 3, "FOUR", c);
  AnswerAtoms(dv_grid::maMacros, {"TWICE = A1*2"});
  Command(dv_grid::cmMacros);
  sw_expr::CTableExprEngine& e = v_->Expression;
  const std::int32_t macro = e.ownFrame.atoms.GetAtom(4, "TWICE");
  const std::int32_t four = e.ownFrame.atoms.GetAtom(3, "FOUR");
  sw_expr::TExprTreeRecord node;
  ASSERT_GE(macro, 0);
  ASSERT_GE(four, 0);
  EXPECT_TRUE(e.IsMacro(std::uint32_t(macro), &node));
  EXPECT_TRUE(e.IsConst(std::uint32_t(four)));
  Number(0, 0, 3);
  Formula(1, 1, "=FOUR+1");
  EXPECT_DOUBLE_EQ(Value(1, 1), 5);
}

// --- Values, clearing and series ---------------------------------------------------------------------

TEST_F(TableCommands, DateAndTimeKeysPutNumbersWithTheirFormats) {
  vtest::CFixedClock clock;
  clock.At(2026, 12, 30, 12, 0, 0);
  Number(0, 0, 1);
  Formula(2, 2, "=A1+1");
  v_->SetItem(2, 2);
  auto state = [&] { return Formats(2, 2, 2, 2); };
  const auto before = state();
  KeyCode(vcore::MakeKeyCode('D', 4, vcore::kcCtrl));
  const gr_dta::TItem& d = Cell(2, 2);
  EXPECT_EQ(d.type, gr_dta::ctNumber);
  EXPECT_EQ(d.exprRef, 0u);
  EXPECT_EQ(d.numberFormat, dv_grid::kDateNow);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(d), double(vdate::DMYtoDate(30, 12, 2026)));
  ExpectUndoRedo(state, before);
  clock.At(2026, 12, 30, 1, 2, 3);
  KeyCode(vcore::MakeKeyCode('T', 20, vcore::kcCtrl));
  EXPECT_EQ(Cell(2, 2).numberFormat, dv_grid::kTimeNow);
  EXPECT_DOUBLE_EQ(Value(2, 2), 3723);
}

// On a cell whose style gives the number format, today's date and a typed
// number or date put their format into the style: every cell of it shows
// the format, none takes it as its own.
TEST_F(TableCommands, TheDateKeyAndTypedEntriesGiveTheirFormatToAStyleThatHasOne) {
  const std::uint16_t style = MakeStyle("Den", gr_dta::ppNumberFormat, 0x0001);
  StyleCell(1, 1, style, 12.5);
  StyleCell(6, 4, style, 3);
  const std::uint32_t enter = vcore::MakeKeyCode(vcore::VK_RETURN, 0x0D);
  struct TStep {
    const char* what;
    std::function<void()> act;
    std::uint16_t format;  // 0: only the date group checked
  };
  const TStep steps[] = {
      {"Ctrl+D", [&] { KeyCode(vcore::MakeKeyCode('D', 4, vcore::kcCtrl)); }, dv_grid::kDateNow},
      {"a number over the date", [&] { Type("5", enter); }, 0x0001},
      {"a typed date", [&] { Type("1.2.2005", enter); }, 0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    v_->SetItem(1, 1);
    step.act();
    if (step.format != 0) EXPECT_EQ(FormatAt(6, 4).numberFormat, step.format);
    else EXPECT_EQ(FormatAt(6, 4).numberFormat >> 8, 3);
    EXPECT_EQ(FormatAt(1, 1).numberFormat, FormatAt(6, 4).numberFormat);
    EXPECT_EQ(Cell(1, 1).privateParts & gr_dta::ppNumberFormat, 0);
  }
}

TEST_F(TableCommands, ClearingTheValueKeepsTheFormatAndClearingAllRemovesIt) {
  for (const auto& [mode, keeps] : {std::pair{dv_grid::clValue, true}, {dv_grid::clAll, false}}) {
    SCOPED_TRACE(mode);
    gr_dta::TItem& i = Start(1, 1, gr_dta::ctNumber, 0);
    gr_dta::SetItemReal(i, 42);
    i.numberFormat = 0x0203;
    i.privateParts |= gr_dta::ppNumberFormat;
    Put();
    v_->SetItem(1, 1);
    AnswerOK([m = mode](TCellDialogRequest& r) {
      EXPECT_EQ(r.which, TCellDialog::Clear);
      r.mode = m;
    });
    auto state = [&] { return Formats(1, 1, 1, 1); };
    const auto before = state();
    KeyCode(vcore::MakeKeyCode(vcore::VK_DELETE, 0));
    EXPECT_DOUBLE_EQ(Value(1, 1), 0);
    EXPECT_EQ(Cell(1, 1).type, keeps ? gr_dta::ctFormat : gr_dta::ctEmpty);
    EXPECT_EQ(Cell(1, 1).numberFormat == 0x0203, keeps);
    ExpectUndoRedo(state, before);
    EXPECT_EQ(v_->ClearMode, mode);
  }
}

TEST_F(TableCommands, ClearingATextThatOverflowsRepaintsTheCellsItCovered) {
  Text(1, 1, "a text long enough to cover three cells");
  Text(4, 1, "another text long enough to overflow");
  Picture();
  AnswerOK([](TCellDialogRequest& r) { r.mode = dv_grid::clAll; });
  // The cursor cell, then a marked block.
  v_->SetItem(1, 1);
  KeyCode(MakeKeyCode(vcore::VK_DELETE, 0));
  EXPECT_TRUE(vtest::SameImage(Inner(Grab()), Inner(Picture())));
  Mark({{4, 1, 4, 1}});
  KeyCode(MakeKeyCode(vcore::VK_DELETE, 0));
  EXPECT_EQ(Cell(4, 1).type, gr_dta::ctEmpty);
  EXPECT_TRUE(vtest::SameImage(Inner(Grab()), Inner(Picture())));
}

// Deliberately the format commands honour write protection as typing
// does, where their own description lets protected cells take the new
// format: the protection warnings name these commands among those a
// protected cell or block refuses, and a locked cell keeps its look as it
// keeps its value. The attributes box, which sets the lock, stays free.
TEST_F(TableCommands, EveryChangingCommandSkipsAProtectedAreaAndWarnsOnce) {
  struct TCase {
    const char* name;
    std::uint32_t command, info;
    std::function<void(TCellDialogRequest&)> answer;
  };
  const TCase cases[] = {
      {"clear", dv_grid::cmDelete, 0, [](TCellDialogRequest& r) { r.mode = dv_grid::clAll; }},
      {"justification", dv_grid::cmJustifyDialog, 0, [](TCellDialogRequest& r) { r.justify = 1u << 1; }},
      {"border", dv_grid::cmBorderButton, 11, nullptr},
      {"series", dv_grid::cmSeries, 0, [](TCellDialogRequest& r) { r.step = 1; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    v_->DeselectArea();
    for (std::int32_t r = 1; r <= 3; ++r) Number(r, 1, 7), Number(r, 3, 7);
    Lock(2, 3);
    Mark({{1, 1, 3, 1}, {1, 3, 3, 3}});
    const auto guarded = Formats(1, 3, 3, 3);
    const auto open = Formats(1, 1, 3, 1);
    if (c.answer) AnswerOK(c.answer);
    else cmdAnswer = nullptr;
    const std::string log = Logged([&] { Command(c.command, c.info); });
    EXPECT_EQ(Count(log, "V bloku jsou buňky chráněné proti zápisu!"), 1u) << log;
    EXPECT_EQ(Formats(1, 3, 3, 3), guarded);
    EXPECT_NE(Formats(1, 1, 3, 1), open);
    EXPECT_DOUBLE_EQ(Value(2, 3), 7);
    Command(dv_grid::cmUndo);
    EXPECT_EQ(Formats(1, 1, 3, 1), open);
  }
}

TEST_F(TableCommands, AProtectedCursorCellAndAReadOnlyFileRefuse) {
  Number(1, 1, 3);
  Lock(1, 1);
  v_->SetItem(1, 1);
  const auto before = Formats(1, 1, 1, 1);
  std::string log = Logged([&] { KeyCode(vcore::MakeKeyCode('D', 4, vcore::kcCtrl)); });
  EXPECT_NE(log.find("Buňka chráněna proti zápisu!"), std::string::npos) << log;
  EXPECT_EQ(Formats(1, 1, 1, 1), before);
  AnswerOK([](TCellDialogRequest& r) { r.group = 3; });
  log = Logged([&] { Command(dv_grid::cmNumberFormat); });
  EXPECT_TRUE(cmdSeen.empty()) << "no dialog over a protected cell";
  EXPECT_EQ(Formats(1, 1, 1, 1), before);

  Number(4, 4, 9);
  Mark({{4, 4, 5, 5}});
  v_->Options |= dv_grid::opReadOnlyFile;
  AnswerOK([](TCellDialogRequest& r) { r.mode = dv_grid::clAll; });
  log = Logged([&] { Command(dv_grid::cmDelete); });
  EXPECT_NE(log.find("Soubor je otevřen jen pro čtení."), std::string::npos) << log;
  EXPECT_DOUBLE_EQ(Value(4, 4), 9);
}

TEST_F(TableCommands, TheSeriesDialogOpensAlongColumnsOverOneColumnAndFillsAsAnswered) {
  Command(dv_grid::cmSeries);  // no area: bit 0 set
  ASSERT_EQ(cmdSeen.size(), 1u);
  EXPECT_EQ(cmdSeen[0].mode, sw_dta::kSeriesDefault);
  Number(1, 1, 5);
  Mark({{1, 1, 5, 1}});
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_EQ(r.mode & sw_dta::sfAlongRows, 0u);
    r.step = 2.5;
  });
  auto state = [&] {
    std::vector<TCmdCellFormat> out = Formats(1, 1, 5, 1);
    return out;
  };
  const auto before = state();
  Command(dv_grid::cmSeries);
  for (std::int32_t r = 1; r <= 5; ++r) EXPECT_DOUBLE_EQ(Value(r, 1), 5 + 2.5 * (r - 1)) << r;
  ExpectUndoRedo(state, before);
}

// --- Marking, attributes and the picks ---------------------------------------------------------------

TEST_F(TableCommands, DraggingInvertsOnlyTheCellsWhoseMarkingChanges) {
  auto same = [this](const char* step) {
    return [this, step] {
      const QImage now = Inner(Grab());
      EXPECT_TRUE(vtest::SameImage(now, Inner(Picture()))) << step;
    };
  };
  // B2 to D5 and back to C3.
  Script(Press(Mid(1, 1)), {Move({Mid(1, 1).x + 5, Mid(1, 1).y + 5}), Move(Mid(4, 3)), same("B2:D5"),
                            Move(Mid(2, 2)), same("B2:C3"), Release(Mid(2, 2))});
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_EQ(Areas()[0], (std::vector<std::int32_t>{1, 1, 2, 2}));
  sw_dlg::TTableArea a;
  v_->SelectAreas.GetFirstArea(a);
  EXPECT_EQ(a.colSpan, 1);
  EXPECT_EQ(a.rowSpan, 1);
  // Across the anchor: from below right of D5 to above left of it.
  Script(Press(Mid(4, 3)), {Move({Mid(4, 3).x + 5, Mid(4, 3).y + 5}), Move(Mid(6, 5)), same("D5:F7"),
                            Move(Mid(1, 1)), same("B2:D5"), Release(Mid(1, 1))});
  EXPECT_EQ(Areas()[0], (std::vector<std::int32_t>{1, 1, 4, 3}));
  // An anchor that is no corner leaves the area.
  sw_dlg::TTableArea area;
  sw_dlg::MakeTArea(area, 1, 1, 4, 3);
  v_->MarkItem(2, 2, 6, 6, area);
  EXPECT_EQ(area.lastRow, 4);
  EXPECT_EQ(area.lastCol, 3);
}

TEST_F(TableCommands, LockingACellByTheAttributesBoxRefusesTypingUntilUndone) {
  v_->SetItem(2, 2);
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_FALSE(r.several);
    r.mode = gr_dta::caLocked;
  });
  Command(dv_grid::cmCellAttrib);
  EXPECT_EQ(Cell(2, 2).type, gr_dta::ctFormat);
  std::string log = Logged([&] { Char('7'); });
  EXPECT_NE(log.find("Buňka chráněna proti zápisu!"), std::string::npos) << log;
  EXPECT_EQ(Cell(2, 2).type, gr_dta::ctFormat);
  Command(dv_grid::cmUndo);
  EXPECT_EQ(Cell(2, 2).attrib & gr_dta::caLocked, 0);
  Type("7", MakeKeyCode(vcore::VK_RETURN, 0x0D));
  EXPECT_DOUBLE_EQ(Value(2, 2), 7);

  // Hidden on empty cells makes attribute-only cells; clearing removes them.
  Mark({{5, 1, 6, 2}});
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_TRUE(r.several);
    r.mode = gr_dta::caHidden | (1u << 17);
  });
  Command(dv_grid::cmCellAttrib);
  EXPECT_EQ(Cell(6, 2).type, gr_dta::ctFormat);
  EXPECT_EQ(Cell(6, 2).attrib, gr_dta::caHidden);
  AnswerOK([](TCellDialogRequest& r) { r.mode = 0; });
  Command(dv_grid::cmCellAttrib);
  EXPECT_EQ(Cell(6, 2).type, gr_dta::ctEmpty);
  // Locked, then shown with each cell's lock kept: the lock stays.
  AnswerOK([](TCellDialogRequest& r) { r.mode = gr_dta::caLocked; });
  Command(dv_grid::cmCellAttrib);
  AnswerOK([](TCellDialogRequest& r) { r.mode = 1u << 17; });
  Command(dv_grid::cmCellAttrib);
  EXPECT_EQ(Cell(6, 2).type, gr_dta::ctFormat);
  EXPECT_EQ(Cell(6, 2).attrib & gr_dta::caLocked, gr_dta::caLocked);
}

TEST_F(TableCommands, TheMarkBlockBoxMarksOrAddsTheTypedBlock) {
  Mark({{0, 0, 0, 0}});
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_TRUE(r.add);
    r.row1 = 5, r.col1 = 4, r.row2 = 2, r.col2 = 1;
    r.add = false;
  });
  Command(dv_grid::cmMarkBlock);
  EXPECT_EQ(Areas(), (std::vector<std::vector<std::int32_t>>{{2, 1, 5, 4}}));
  EXPECT_EQ(v_->MarkAdd, 0);
}

TEST_F(TableCommands, ShiftWithTheArrowsStretchesABlockHeldInsideTheTable) {
  const std::uint32_t shiftLeft = MakeKeyCode(vcore::VK_LEFT, 0, vcore::kcShift);
  auto endShift = [this] { vtest::ShiftKey(win_, false, false); };
  v_->SetItem(0, 0);
  Script(KeyStep(shiftLeft), {KeyStep(shiftLeft), KeyStep(MakeKeyCode(vcore::VK_DOWN, 0, vcore::kcShift)),
                              KeyStep(MakeKeyCode(vcore::VK_DOWN, 0, vcore::kcShift)), endShift});
  EXPECT_EQ(Areas(), (std::vector<std::vector<std::int32_t>>{{0, 0, 2, 0}}));
  EXPECT_EQ(v_->CurrentBlock().lastRow, 2);
  // The key that starts the marking moves the corner too (Shift+Left one
  // column); Ctrl+Shift+Left moves it a page further to the left.
  v_->DeselectArea();
  v_->SetItem(20, 0);
  const std::int32_t page = v_->LogSize.x;
  Script(KeyStep(shiftLeft), {KeyStep(MakeKeyCode(vcore::VK_LEFT, 0, vcore::kcShift | vcore::kcCtrl)), endShift});
  EXPECT_EQ(Areas(), (std::vector<std::vector<std::int32_t>>{{0, 19 - page, 0, 20}}));
}

TEST_F(TableCommands, TheAutomaticSumProposesTheRunBesideTheCursor) {
  const std::uint32_t enter = MakeKeyCode(vcore::VK_RETURN, 0x0D), esc = MakeKeyCode(vcore::VK_ESCAPE, 0x1B);
  // Row 0: nothing above, the run to the left.
  Number(0, 0, 1), Number(0, 1, 2);
  v_->SetItem(2, 0);
  Script([this] { Command(dv_grid::cmSum); }, {KeyStep(enter)});
  EXPECT_EQ(FormulaOf(0, 2), "=SUM( A1: B1 )");
  EXPECT_DOUBLE_EQ(Value(0, 2), 3);
  // A text right above stops the upward search: the number two rows up is
  // not taken, the run to the left is.
  Number(3, 4, 100);
  Text(4, 4, "t");
  Number(5, 3, 4), Number(5, 2, 6);
  v_->SetItem(4, 5);
  Script([this] { Command(dv_grid::cmAverage); }, {KeyStep(enter)});
  EXPECT_EQ(FormulaOf(5, 4), "=AVG( C6: D6 )");
  EXPECT_DOUBLE_EQ(Value(5, 4), 5);
  // Esc leaves the cell as it was, in a step of its own that an undo
  // takes back without a change; the undo after it takes an entered sum
  // away.
  Text(9, 1, "old");
  Number(8, 1, 5);
  v_->SetItem(1, 9);
  Script([this] { Command(dv_grid::cmSum); }, {KeyStep(esc)});
  EXPECT_EQ(Cell(9, 1).type, gr_dta::ctText);
  EXPECT_STREQ(gr_dta::ItemText(Cell(9, 1)), "old");
  Command(dv_grid::cmUndo);
  EXPECT_STREQ(gr_dta::ItemText(Cell(9, 1)), "old");
  EXPECT_NE(Cell(5, 4).exprRef, 0u);
  Command(dv_grid::cmUndo);
  EXPECT_EQ(Cell(5, 4).exprRef, 0u);
  EXPECT_TRUE(Areas().empty());
}

TEST_F(TableCommands, TheMousePicksAnotherRangeAndAClickBeyondTheCellsEntersIt) {
  Number(1, 1, 2), Number(2, 1, 3), Number(3, 1, 4), Number(7, 5, 1);
  v_->SetItem(5, 8);
  // The run above is proposed; a drag over B2:B4 replaces it, and a press
  // left of the cells ends the pick with that range.
  Script([this] { Command(dv_grid::cmSum); },
         {Press(Mid(1, 1)), Move({Mid(1, 1).x + 2, Mid(1, 1).y + 2}), Move(Mid(3, 1)), Release(Mid(3, 1)),
          Press({-4, 10})});
  EXPECT_EQ(FormulaOf(8, 5), "=SUM( B2: B4 )");
  EXPECT_DOUBLE_EQ(Value(8, 5), 9);
  EXPECT_TRUE(Areas().empty());
}

TEST_F(TableCommands, TheOptionCommandsTakeTheirDialogsAnswers) {
  // The print area follows the block; the layer keeps a copy.
  Mark({{1, 1, 3, 2}});
  Command(dv_grid::cmMarkPrintArea);
  EXPECT_EQ(v_->PrintAreaSet, 1);
  EXPECT_EQ(v_->PrintArea.lastRow, 3);
  EXPECT_EQ(v_->LayerParams.Layer(v_->ActualLayer).state.printArea.lastCol, 2);
  Command(dv_grid::cmCancelPrintArea);
  EXPECT_EQ(v_->PrintAreaSet, 0);
  EXPECT_EQ(v_->LayerParams.Layer(v_->ActualLayer).state.printFlag, 0);
  // Automatic move toggles.
  const std::uint8_t move = v_->AutoMove;
  Command(dv_grid::cmAutoMove);
  EXPECT_NE(v_->AutoMove, move);
  // The dialogs: grid, recalculation, units and the logical words.
  AnswerOK([](TCellDialogRequest& r) {
    switch (r.which) {
      case TCellDialog::Grid: r.hGrid.shown = 0; break;
      case TCellDialog::Calculate: r.autoCalc = 0, r.maxIterations = 7; break;
      case TCellDialog::Units: r.mode = sw_dlg::unCentimetres; break;
      case TCellDialog::LogicalFormat: r.mode = sw_dlg::kLogicalCustom, r.trueText = "ano", r.falseText = "ne"; break;
      default: ADD_FAILURE() << "unexpected dialog";
    }
  });
  Command(dv_grid::cmGridDialog);
  EXPECT_EQ(v_->HGridWidth, 0);
  EXPECT_EQ(v_->LayerParams.Layer(v_->ActualLayer).state.hGrid.shown, 0);
  Command(dv_grid::cmCalculateDialog);
  EXPECT_EQ(v_->AutoCalc, 0);
  EXPECT_EQ(v_->Calculate.maxIterations, 7);
  Command(dv_grid::cmUnitsDialog);
  EXPECT_EQ(v_->Units, sw_dlg::unCentimetres);
  Command(dv_grid::cmLogicalFormat);
  EXPECT_STREQ(v_->LogicalValue.trueText, "ano");
  EXPECT_STREQ(v_->LogicalValue.trueUpper, "ANO");
  EXPECT_STREQ(v_->LogicalValue.falseUpper, "NE");
  // The table colours go into the default style.
  AnswerOK([](TCellDialogRequest& r) {
    EXPECT_EQ(r.colourKind, 0u);
    r.textColor = 0x00AA00;
  });
  Command(dv_grid::cmTableColors);
  EXPECT_EQ(v_->PDTA->styleList->standardElem->style.textColor, 0x00AA00u);
}

TEST_F(TableCommands, TheMovingFrameOfThePickStepsThroughItsPhases) {
  Number(1, 1, 1);
  v_->Marquee = {1, 2, 1, 0, 0};
  Picture();
  for (int tick = 1; tick <= 3; ++tick) {
    v_->StepMarquee();
    ExpectGolden("dv_grid_cmd_marquee_" + std::to_string(tick), Inner(Grab()));
  }
  EXPECT_EQ(v_->Marquee.phase, 0u);
}

}  // namespace

}  // namespace dv_grid_edit

namespace dv_grid_edit {

namespace {

// Undo puts a cell back and the formulas that read it follow at once; the
// redo brings both forward again.
TEST_F(TableCommands, UndoAndRedoRecalculateTheFormulasThatReadTheCell) {
  ASSERT_NE(v_->AutoCalc, 0);
  const std::uint32_t enter = MakeKeyCode(vcore::VK_RETURN, 0x0D);
  v_->SetItem(0, 0);
  Type("2", enter);
  v_->SetItem(1, 0);
  Type("=A1*3", enter);
  ASSERT_DOUBLE_EQ(Value(0, 1), 6);
  v_->SetItem(0, 0);
  Type("5", enter);
  ASSERT_DOUBLE_EQ(Value(0, 1), 15);
  Command(dv_grid::cmUndo);
  EXPECT_DOUBLE_EQ(Value(0, 0), 2);
  EXPECT_DOUBLE_EQ(Value(0, 1), 6);
  Command(dv_grid::cmRedo);
  EXPECT_DOUBLE_EQ(Value(0, 0), 5);
  EXPECT_DOUBLE_EQ(Value(0, 1), 15);
}

// Undo and redo leave nothing marked: the marked cells need not be those
// the step changed back.
TEST_F(TableCommands, UndoAndRedoRemoveTheMarkedAreas) {
  const std::uint32_t enter = MakeKeyCode(vcore::VK_RETURN, 0x0D);
  v_->SetItem(0, 0);
  Type("7", enter);
  for (const std::uint32_t step : {dv_grid::cmUndo, dv_grid::cmRedo}) {
    SCOPED_TRACE(step);
    std::int32_t words[4] = {1, 1, 3, 2};
    Command(dv_grid::cmMarkItem, 0, words);
    ASSERT_EQ(Areas().size(), 1u);
    Command(step);
    EXPECT_TRUE(Areas().empty());
    EXPECT_EQ(v_->AreaListOn, 0);
  }
  EXPECT_DOUBLE_EQ(Value(0, 0), 7);
}

}  // namespace

}  // namespace dv_grid_edit
