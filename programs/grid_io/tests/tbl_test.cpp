// The older DOS table format through the table view, with files of every
// version from 257 to 272 written by the generator below: widths and
// heights, number formats, constants, macros, formulas, an embedded graph
// (its document written by the graph DataView itself) beside a DataView
// of another kind, view settings, layers, user colours, styles and cells;
// the versions refused; and a file cut in each of its sections.
#include <cstring>
#include <string>

#include "dv_grid/frames.h"
#include "grid_io_test.h"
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
};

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
    if (v_ < 268) w_.Zeros(14);
    if (v_ > 258 && v_ < 268) w_.Zeros(13);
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
    if (v_ > 263) w_.Zeros(11);
    if (v_ > 265) {
      w_.U16(4);
      w_.Str("jo\nne\n");
    }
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
    w_.Zeros(20);
    w_.U16(0);
    w_.Zeros((v_ > 268 ? 2 : 0) + 33 + 2 + 2 + 2 + 40 + 20 + 4 + 2);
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
    Block({{0, 0xC0, row0.b}, {2, 0x80, row2.b}});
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

TEST_F(GridIoTbl, RefusedVersionsAndCutFiles) {
  TTblOptions o;
  TBytes file = CTblWriter(o).Write();
  file[5] = 0x11;  // 273
  file[6] = 0x01;
  const std::string in = dir.Path("table.tbl");
  WriteBytes(in, file);
  TView v;
  EXPECT_FALSE(v.OpenFile(in));
  // Cut anywhere: refused, never read past the end.
  const TBytes whole = CTblWriter(o).Write();
  for (std::size_t cut = 0; cut < whole.size(); cut += 97) {
    WriteBytes(in, TBytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    TView w;
    EXPECT_FALSE(w.OpenFile(in)) << cut;
  }
  WriteBytes(in, whole);
  TView ok;
  EXPECT_TRUE(ok.OpenFile(in));
}

}  // namespace
