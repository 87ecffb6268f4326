// The older DOS table format through the table view, with files of every
// version from 257 to 272 written by the generator below: widths and
// heights, number formats, constants, macros, formulas, an embedded graph
// (its document written by the graph DataView itself) beside a DataView
// of another kind, view settings, layers, user colours, styles and cells;
// the versions refused; and a file cut in each of its sections. With its
// looks the generator also writes styles, cells with their own fonts,
// justification, borders and colours (parts their style imposes given
// too, to be left out), the layers' parameter blocks and the view
// settings the table keeps, which are checked cell by cell.
#include <cstring>
#include <string>

#include "dv_grid/frames.h"
#include "grid_io_test.h"
#include "qk/cp1250.h"
#include "views/vdate.h"
#include "views/vdata.h"
#include "views/vstream.h"

namespace {

using namespace gridio_test;

// The graph document of a fresh graph DataView, written at an offset of
// a file (its chunks hold positions in the file).
TBytes GraphDocument(std::size_t offset) {
  const vdata::TStr3_ id = vdata::MakeId(".GRA");
  EXPECT_TRUE(vdata::DataViewBase && vdata::DataViewBase->DataViewExists(id));
  vdata::CDataView* dv = vdata::DataViewBase ? vdata::DataViewBase->InitDataView(id) : nullptr;
  if (dv == nullptr) return {};
  dv->Init(vcore::TRect{0, 0, 200, 100});
  vstream::CMemoryStream s;
  const TBytes pad(offset, 0);
  s.WrBin(std::uint32_t(pad.size()), pad.data(), std::uint32_t(pad.size()));
  EXPECT_TRUE(dv->SaveDoc(&s));
  TBytes doc(s.Data() + offset, s.Data() + s.Size());
  vdata::DoneDataView(dv);
  return doc;
}

struct TTblOptions {
  std::uint32_t version = 272;
  bool named = true;  // ".CNS" and ".MAC"
  bool looks = false;  // styles, cell looks, layer parameters, view settings
};

// The looks the generator writes: two DOS font numbers (Swiss bold 12,
// Swiss 8), the colours and the style number of the second style.
constexpr std::uint32_t kSwissBold12 = 0x0A0C, kSwiss8 = 0x0208;
constexpr std::uint32_t kHeadingNumber = 7;
constexpr std::uint32_t kHeadingPaper = 0x00FFFF, kHeadingText = 0xFF0000, kHeadingPattern = 0x111111;
constexpr std::uint32_t kCellPaper = 0x333333, kCellText = 0x444444, kCellPattern = 0x222222, kCellBorder = 0x555555;
// Part bits of a cell's attribute byte and a style's flags.
constexpr std::uint32_t kFont = 0x01, kJustify = 0x02, kBorders = 0x04, kPattern = 0x08, kPaper = 0x10,
                        kTextColor = 0x20, kFormat = 0x40, kItalic = 0x80;

class CTblWriter {
 public:
  explicit CTblWriter(const TTblOptions& o) : o_(o), v_(o.version) {}

  TBytes Write() {
    w_.Str(".TBL");
    w_.U8(0);
    w_.U16(v_);
    if (v_ <= 267) {
      Pairs({{2, 120}});
      Pairs({{1, 30}});
    }
    w_.Str(".FNB");
    w_.U16(1);
    w_.U8(1);
    w_.U16(20);
    w_.Str("0.000\n-0.000\n0\n");
    if (o_.named) {
      w_.Str(".CNS");
      w_.U16(1);
      const std::size_t end = Hole();
      w_.Str("RATE\n");
      w_.U16(9);
      w_.F64(0.5);
      Fill(end);
      w_.Str(".MAC");
      w_.U16(1);
      const std::size_t mend = Hole();
      w_.Str("DOUBLE\n");
      w_.U16(10);
      w_.Str("A1*2\n");
      Fill(mend);
    }
    w_.Str(".FRM");
    w_.U16(2);
    const std::size_t fend = Hole();
    Formula("=A1+1", 1, 0, 2);
    Formula(o_.named ? "=RATE*A1" : "=A1*3", 1, 0, 3);
    Fill(fend);
    DataViews();
    Settings();
    if (v_ > 267) Layers();
    w_.Str(".CLR");
    for (std::uint32_t i = 0; i < 16; ++i) w_.U32(0x010203 * i);
    Styles();
    if (v_ > 267) {
      w_.U32(2);
      FirstLayerCells();
      SecondLayerCells();
    } else {
      FirstLayerCells();
    }
    return w_.b;
  }

 private:
  void Pairs(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pairs) {
    for (const auto& p : pairs) {
      w_.U16(p.first);
      w_.U16(p.second);
    }
    w_.U16(0);
  }
  std::size_t Hole() {
    w_.U32(0);
    return w_.b.size() - 4;
  }
  void Fill(std::size_t at) { w_.PutU32(at, std::uint32_t(w_.b.size())); }
  void Formula(const char* text, std::uint32_t layer, std::uint32_t row, std::uint32_t col) {
    w_.Str(std::string(text) + "\n");
    if (v_ > 267) w_.U16(layer);
    w_.U16(row);
    w_.U16(col);
  }
  void DataViewHead(const char* id, std::size_t& end) {
    w_.Zeros(40);
    w_.Str(id);
    end = v_ > 259 ? Hole() : 0;
    if (v_ > 267) w_.U16(1);
    if (v_ > 257) {
      w_.U32(30);
      w_.U32(40);
    } else {
      w_.U16(30);
      w_.U16(40);
    }
    w_.U16(200);
    w_.U16(100);
  }
  void DataViews() {
    // A picture first (skipped), then the graph; one entry below 260.
    w_.U16(v_ > 259 ? 2 : 1);
    const std::size_t end = Hole();
    std::size_t dvEnd = 0;
    if (v_ > 259) {
      DataViewHead(".IMG", dvEnd);
      w_.Str("not a graph");
      Fill(dvEnd);
    }
    DataViewHead(".GRA", dvEnd);
    const TBytes graph = GraphDocument(w_.b.size());
    w_.b.insert(w_.b.end(), graph.begin(), graph.end());
    if (v_ > 259) Fill(dvEnd);
    Fill(end);
  }
  void Settings() {
    if (v_ > 261) w_.U8(1);
    if (v_ > 259 && v_ < 268) w_.Zeros(4);
    if (v_ < 261) w_.Zeros(20);
    if (v_ > 262) w_.U16(2);
    if (v_ < 268 && o_.looks) {
      Grids();
    } else if (v_ < 268) {
      w_.Zeros(14);
    }
    if (v_ > 258 && v_ < 268 && o_.looks) {
      w_.U8(1);
      Area({0, 0, 3, 4, 0, 0});
    } else if (v_ > 258 && v_ < 268) {
      w_.Zeros(13);
    }
    if (v_ > 258) {
      w_.U16(3);
      w_.U16(4);
      w_.U8(1);
      for (const char* t : {"name", "date", "time"}) Fixed(t, 13);
      w_.U8(1);
      Fixed("Hlavička", 81);
      w_.U16(0);
      w_.U32(0);
      w_.U16(4);
      w_.U8(0);
      Fixed("Strana #", 81);
      w_.U16(0);
      w_.U32(0);
      w_.U16(4);
    }
    if (v_ > 263 && o_.looks) {
      w_.U8(1);
      w_.U16(50);
      w_.F64(0.5);
    } else if (v_ > 263) {
      w_.Zeros(11);
    }
    if (v_ > 265) {
      w_.U16(4);
      w_.Str(o_.looks ? "ano\nžádná\n"_cz : "jo\nne\n");
    }
  }
  // The horizontal grid shown in green, the vertical one hidden.
  void Grids() {
    w_.U32(0x00FF00);
    w_.U16(0);
    w_.U8(1);
    w_.U32(0x0000FF);
    w_.U16(0);
    w_.U8(0);
  }
  void Area(std::initializer_list<std::uint32_t> words) {
    for (std::uint32_t v : words) w_.U16(v);
  }
  // A size block: its byte length and the (count, size) pairs.
  void SizeBlock(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pairs) {
    w_.U16(std::uint32_t(4 * pairs.size()));
    for (const auto& p : pairs) {
      w_.U16(p.first);
      w_.U16(p.second);
    }
  }
  // A layer's parameter block: cursor at C4, the print area A1:D5, the
  // grids, one title column, and the sizes.
  void LayerBlock(std::uint32_t layer, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> widths,
                  std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> heights) {
    w_.U16(layer);
    Area({2, 3, 0, 0});
    Area({2, 3, 2, 3, 0, 0});
    w_.U8(0);
    Area({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0});
    w_.U8(1);
    Area({0, 0, 3, 4, 0, 0});
    Grids();
    if (v_ > 269) Area({0, 0, 1, 0});
    if (v_ > 270) Area({120, 0});
    SizeBlock(widths);
    SizeBlock(heights);
  }
  void Fixed(const char* text, std::size_t n) {
    std::string s(text);
    s.resize(n, '\0');
    w_.Str(s);
  }
  void Layers() {
    w_.U8(1);
    const std::size_t end = Hole();
    w_.U16(2);
    for (const char* name : {"Prvni", "Druhy"}) {
      w_.U16(std::uint32_t(std::strlen(name)));
      w_.Str(name);
    }
    w_.U16(1);
    if (o_.looks) {
      LayerBlock(1, {{2, 120}}, {{1, 30}});
      // A layer the table cannot hold, read past whole.
      LayerBlock(70, {{1, 99}}, {{1, 99}});
      LayerBlock(2, {{1, 80}}, {});
      w_.U16(0);
      Fill(end);
      return;
    }
    w_.U16(1);
    w_.Zeros(8 + 36 + 2 + 14 + (v_ > 269 ? 8 : 0) + (v_ > 270 ? 4 : 0));
    w_.U16(4);
    w_.U16(1);
    w_.U16(100);
    w_.U16(0);
    w_.U16(0);
    Fill(end);
  }
  void Styles() {
    if (!o_.looks) {
      w_.Zeros(20);
      w_.U16(0);
      w_.Zeros((v_ > 268 ? 2 : 0) + 33 + 2 + 2 + 2 + 40 + 20 + 4 + 2);
      return;
    }
    for (int i = 0; i < 10; ++i) w_.U16(0xFFFF);
    w_.U16(1);
    // The standard style: Swiss bold 12, right-justified, imposing nothing.
    Style(0, "Normalni", 0, kSwissBold12, 8, 0, 0, 0, 1);
    // "Nadpis" imposes its borders, paper and text colour; its font is
    // italic.
    Style(kHeadingNumber, "Nadpis", kBorders | kPaper | kTextColor | kItalic, kSwiss8, 4, kHeadingPattern,
          kHeadingPaper, kHeadingText, 20);
  }
  void Style(std::uint32_t number, const char* name, std::uint32_t flags, std::uint32_t font, std::uint32_t justify,
             std::uint32_t pattern, std::uint32_t paper, std::uint32_t text, std::uint32_t format) {
    if (v_ > 268) w_.U16(number);
    Fixed(name, 33);
    w_.U16(flags);
    w_.U16(font);
    w_.U16(justify);
    Border(2, kHeadingPaper);
    w_.U32(pattern);
    for (int i = 0; i < 8; ++i) w_.U8(0xAA);
    w_.U32(paper);
    w_.U32(text);
    w_.U32(0);
    w_.U16(format);
  }
  // Four sides, the top one of the width and colour.
  void Border(std::uint32_t width, std::uint32_t color) {
    for (int side = 0; side < 4; ++side) {
      w_.U16(side == 0 ? 1 : 0);
      w_.U16(side == 0 ? width : 0);
      w_.U32(side == 0 ? color : 0);
      w_.U16(0);
    }
  }
  // Rows of (row, bitmap byte 0, cell data).
  void Block(const std::vector<std::tuple<std::uint32_t, std::uint8_t, TBytes>>& rows) {
    w_.U16(std::uint32_t(rows.size()));
    std::uint32_t offset = 0;
    for (const auto& [row, bits, data] : rows) {
      w_.U16(row);
      w_.U32(offset);
      w_.U16(0);
      offset += std::uint32_t(data.size());
    }
    for (const auto& r : rows) {
      w_.U8(std::get<1>(r));
      w_.Zeros(31);
    }
    w_.U32(offset);
    for (const auto& r : rows) w_.b.insert(w_.b.end(), std::get<2>(r).begin(), std::get<2>(r).end());
    w_.U32(0);
  }
  static TBytes NumberCell(double v, std::uint32_t format) {
    TWriter c;
    c.U8(2);
    c.U16(0);
    c.U8(0);
    c.U8(0x40 | 0x01);  // a font and a format follow
    c.U16(0);
    c.U16(format);
    c.F64(v);
    return c.b;
  }
  void FirstLayerCells() {
    TWriter row0(NumberCell(3, 1));
    row0.U8(3);
    row0.U16(0);
    row0.U8(0);
    row0.U8(0x04);  // borders follow
    row0.Zeros(40);
    row0.U8(4);
    row0.Str("Ahoj");
    TWriter row2;
    row2.U8(4);
    row2.U16(0);
    row2.U8(0);
    row2.U8(0);
    row2.U8(1);
    if (!o_.looks) {
      Block({{0, 0xC0, row0.b}, {2, 0x80, row2.b}});
      return;
    }
    // Row 3: A4 of "Nadpis" with paper bytes of its own (the style's
    // paper wins), its own left justification and the italic bit; B4 with
    // every part of its own, in the standard style, italic.
    TWriter row3;
    row3.U8(3);
    row3.U16(v_ > 268 ? kHeadingNumber : 1);  // by its position in older files
    row3.U8(0);
    row3.U8(kPaper | kJustify | kItalic);
    row3.U16(2);
    row3.U32(kCellPaper);
    row3.U8(6);
    row3.Str("Nadpis");
    row3.U8(2);
    row3.U16(0);
    row3.U8(0);
    row3.U8(kFont | kJustify | kBorders | kPattern | kPaper | kTextColor | kFormat | kItalic);
    row3.U16(kSwiss8);
    row3.U16(2 | 16);
    for (int side = 0; side < 4; ++side) {
      row3.U16(side == 2 ? 1 : 0);
      row3.U16(side == 2 ? 3 : 0);
      row3.U32(side == 2 ? kCellBorder : 0);
      row3.U16(0);
    }
    row3.U32(kCellPattern);
    for (int i = 0; i < 8; ++i) row3.U8(0x55);
    row3.U32(kCellPaper);
    row3.U32(kCellText);
    row3.U16(20);
    row3.F64(2.5);
    Block({{0, 0xC0, row0.b}, {2, 0x80, row2.b}, {3, 0xC0, row3.b}});
  }
  void SecondLayerCells() {
    const double days = vdate::DateToJD(2005, 3, 15, 0) - vdate::DateToJD(1600, 1, 1, 0);
    Block({{5, 0x40, NumberCell(days, 770)}});
  }

  TTblOptions o_;
  std::uint32_t v_;
  TWriter w_;
};

class GridIoTbl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_tbl"};
};

TEST_F(GridIoTbl, EveryVersionFrom257To272) {
  ASSERT_FALSE(GraphDocument(0).empty());
  for (std::uint32_t version = 257; version <= 272; ++version) {
    SCOPED_TRACE(version);
    TTblOptions o;
    o.version = version;
    o.named = version % 2 == 0;
    const std::string in = dir.Path("table.tbl");
    WriteBytes(in, CTblWriter(o).Write());
    TView v;
    std::string error;
    ASSERT_TRUE(v.OpenFile(in, &error)) << error;
    EXPECT_EQ(3, v.Number(0, 0));
    EXPECT_EQ("Ahoj", v.TextAt(0, 1));
    EXPECT_EQ(gr_dta::ctLogical, v.Type(2, 0));
    EXPECT_EQ("=A1+1", v.FormulaAt(0, 2));
    EXPECT_EQ(4, v.Number(0, 2));
    EXPECT_EQ(o.named ? 1.5 : 9, v.Number(0, 3));
    EXPECT_EQ(1u, v.FrameList.Count());
    EXPECT_EQ(0x010203u * 5, v.UserColors[5]);
    if (version > 258) {
      EXPECT_EQ(3, v.PrintPage.firstPage);
      EXPECT_STREQ("Strana #", v.PrintPage.footer);
    }
    if (version > 267) {
      EXPECT_EQ(2, v.LayerList.GetLastIndex());
      char name[32] = {};
      v.LayerList.GetUsrName(2, 31, name);
      EXPECT_STREQ("Druhy", name);
      EXPECT_EQ(770, v.At(5, 1, 2).numberFormat);
      EXPECT_EQ(vdate::DateToJD(2005, 3, 15, 0), v.Number(5, 1, 2));
    } else {
      EXPECT_EQ(120, v.ColSize.GetSize(1));
      EXPECT_EQ(30, v.RowSize.GetSize(0));
    }
    if (version > 265) {
      EXPECT_STREQ("JO", v.LogicalValue.trueUpper);
    }
  }
}

TEST_F(GridIoTbl, StylesCellLooksLayerParametersAndViewSettingsComeOver) {
  for (std::uint32_t version : {265u, 269u, 272u}) {
    SCOPED_TRACE(version);
    TTblOptions o;
    o.version = version;
    o.looks = true;
    const std::string in = dir.Path("looks.tbl");
    WriteBytes(in, CTblWriter(o).Write());
    TView v;
    std::string error;
    ASSERT_TRUE(v.OpenFile(in, &error)) << error;
    gr_dta::CFontList& fonts = *v.PDTA->fontList;
    sw_dta::CStyleList& styles = *v.PDTA->styleList;
    const auto fontName = [&](std::uint32_t handle) {
      char name[81] = {};
      fonts.GetName(handle, name);
      return std::string(name).substr(0, std::string(name).find(' '));
    };

    // The styles: the standard one took the file's first style, the second
    // came under a handle of the table's with its parts and italic font.
    const sw_dta::CStyleTreeElem* standard = styles.FindIndex(0);
    ASSERT_NE(standard, nullptr);
    EXPECT_STREQ("Normalni", standard->style.name);
    EXPECT_EQ("012B_SWISS", fontName(standard->style.font));
    EXPECT_EQ(8u, standard->style.justify);
    const sw_dta::CStyleTreeElem* heading = styles.FindName(sw_dta::kStyleNameHigh, "Nadpis");
    ASSERT_NE(heading, nullptr);
    EXPECT_NE(0u, heading->handle);
    EXPECT_EQ(std::uint32_t(gr_dta::ppBorders | gr_dta::ppPaper | gr_dta::ppTextColor), heading->style.mask);
    EXPECT_EQ("008I_SWISS", fontName(heading->style.font));
    EXPECT_EQ(kHeadingPaper, heading->style.paper.paperColor);
    EXPECT_EQ(kHeadingText, heading->style.textColor);
    EXPECT_EQ(kHeadingPattern, heading->style.paper.patternColor);
    EXPECT_EQ(0xAA, heading->style.paper.pattern[7]);
    EXPECT_EQ(2, heading->style.borders.side[0].width);
    EXPECT_EQ(20u, heading->style.numberFormat);

    // Cell by cell: A1 its own font and format, B1 the standard style's
    // font and justification.
    const gr_dta::TItem& a1 = v.At(0, 0);
    EXPECT_EQ(3, gr_dta::ItemReal(a1));
    EXPECT_EQ(1u, a1.numberFormat);
    const gr_dta::TItem& b1 = v.At(0, 1);
    EXPECT_EQ("012B_SWISS", fontName(b1.font));
    EXPECT_EQ(8u, b1.justify & 8u);
    // A4: "Nadpis" gives paper, text colour and borders (its own paper
    // bytes are left out); its own justification; italic of the style's
    // italic font.
    const gr_dta::TItem a4 = v.At(3, 0);
    EXPECT_EQ("Nadpis", std::string(gr_dta::ItemText(a4)));
    EXPECT_EQ(heading->handle, a4.style);
    EXPECT_EQ(kHeadingPaper, a4.paper.paperColor);
    EXPECT_EQ(kHeadingText, a4.textColor);
    EXPECT_EQ(2, a4.borders.side[0].width);
    EXPECT_EQ(2u, a4.justify & 0xEu);
    EXPECT_EQ("008I_SWISS", fontName(a4.font));
    // B4: every part its own, italic.
    const gr_dta::TItem b4 = v.At(3, 1);
    EXPECT_EQ(2.5, gr_dta::ItemReal(b4));
    EXPECT_EQ(0u, b4.style);
    EXPECT_EQ("008I_SWISS", fontName(b4.font));
    EXPECT_EQ(2u | 16u, b4.justify);
    EXPECT_EQ(1, b4.borders.side[2].flags);
    EXPECT_EQ(3, b4.borders.side[2].width);
    EXPECT_EQ(kCellBorder, b4.borders.side[2].color);
    EXPECT_EQ(0, b4.borders.side[0].width);
    EXPECT_EQ(kCellPattern, b4.paper.patternColor);
    EXPECT_EQ(0x55, b4.paper.pattern[0]);
    EXPECT_EQ(kCellPaper, b4.paper.paperColor);
    EXPECT_EQ(kCellText, b4.textColor);
    EXPECT_EQ(20u, b4.numberFormat);

    // The view settings and the shown layer's parameters.
    EXPECT_EQ(1, v.AutoMove);
    EXPECT_EQ(1, v.Calculate.iterate);
    EXPECT_EQ(50, v.Calculate.maxIterations);
    EXPECT_EQ(0.5, v.Calculate.maxDeviation);
    if (version > 265) {
      EXPECT_STREQ("ŽÁDNÁ"_cz, v.LogicalValue.falseUpper);
    }
    EXPECT_EQ(0x00FF00u, v.HGrid.color);
    EXPECT_EQ(1, v.HGrid.shown);
    EXPECT_EQ(0, v.VGrid.shown);
    EXPECT_EQ(1, v.PrintAreaSet);
    EXPECT_EQ(3, v.PrintArea.lastCol);
    EXPECT_EQ(4, v.PrintArea.lastRow);
    EXPECT_EQ(120, v.ColSize.GetSize(1));
    EXPECT_EQ(30, v.RowSize.GetSize(0));
    if (version > 267) {
      EXPECT_EQ(sw_dlg::kDefaultColumnWidth, v.ColSize.GetSize(2));
      EXPECT_EQ(version > 269 ? 1 : 0, v.TitleCols);
      // The second layer's widths, past the block of layer 70.
      sw_dlg::CElemSize second;
      second.Init(sw_dlg::kColumnCount, sw_dlg::kDefaultColumnWidth, 1);
      ASSERT_TRUE(second.Unpack(v.LayerParams.Layer(2).cols));
      EXPECT_EQ(80, second.GetSize(0));
      EXPECT_EQ(2, v.LayerList.GetLastIndex());
    }
  }
}

TEST_F(GridIoTbl, RefusedVersionsAndCutFiles) {
  TTblOptions o;
  TBytes file = CTblWriter(o).Write();
  file[5] = 0x11;  // 273
  file[6] = 0x01;
  const std::string in = dir.Path("table.tbl");
  WriteBytes(in, file);
  TView v;
  EXPECT_FALSE(v.OpenFile(in));
  // Cut anywhere: refused, never read past the end; with the looks too.
  for (const bool looks : {false, true}) {
    o.looks = looks;
    const TBytes whole = CTblWriter(o).Write();
    for (std::size_t cut = 0; cut < whole.size(); cut += 97) {
      WriteBytes(in, TBytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
      TView w;
      EXPECT_FALSE(w.OpenFile(in)) << cut << (looks ? " with looks" : "");
    }
    WriteBytes(in, whole);
    TView ok;
    EXPECT_TRUE(ok.OpenFile(in));
  }
}

}  // namespace
