// The graph document: what SaveDoc writes against the file built from the
// layout (tools/make_fixtures.py), reading it back, the document embedded
// in an enclosing stream, and every variant and damage of the fixtures:
// unknown and oversized chunks, cut documents, versions, wide texts, the
// padded layout, the older body with its conversions, end positions that
// would lead the reader back, and series counts above the table's 64.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "chart_start.h"
#include "dv_grid/gr_const.h"
#include "qk/cp1250.h"
#include "views/vstream.h"

namespace {

using dv_chart::CGraphView;

// Reads in binary mode so the bytes match the file exactly. A file that cannot be opened records a
// failure that does not stop the test, and the result is then an empty vector, so comparisons
// further on fail as well.
std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes are copied out before the local stream goes away. A SaveDoc that reports failure is
// recorded here, but whatever was written is still returned.
std::vector<std::uint8_t> Saved(CGraphView& g) {
  vstream::CMemoryStream s;
  EXPECT_TRUE(g.SaveDoc(&s));
  return {s.Data(), s.Data() + s.Size()};
}

class Document : public ::testing::Test {
 protected:
  void SetUp() override { dv_chart_test::StartChartSuite(); }
  // Reads a fixture into the view; the result of OpenDoc.
  bool Open(dv_chart_test::Graph& g, const std::string& name, std::uint32_t* endPos = nullptr) {
    // The vector has to stay alive as long as the stream does, since Init gets just a pointer and
    // a length. The end position is handed out even when OpenDoc fails.
    const std::vector<std::uint8_t> bytes = Fixture(name);
    vstream::CMemoryStream s;
    s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const bool ok = g->OpenDoc(&s);
    if (endPos != nullptr) *endPos = s.GetPos();
    return ok;
  }
};

TEST_F(Document, SaveDocOfAFreshViewEqualsTheFileOfTheLayout) {
  dv_chart_test::Graph g;
  const std::vector<std::uint8_t> bytes = Saved(*g.v);
  // DocSize is worked out apart from the writing, so this ties the announced size to the number of
  // bytes that really come out.
  EXPECT_EQ(bytes.size(), g->DocSize());
  EXPECT_EQ(bytes, Fixture("default.grw"));
}

TEST_F(Document, EveryFieldReadsBackAndIsWrittenAgainTheSame) {
  dv_chart_test::Graph g;
  std::uint32_t end = 0;
  ASSERT_TRUE(Open(g, "marked.grw", &end));
  EXPECT_EQ(end, Fixture("marked.grw").size());
  // Writing the read view again has to reproduce the file byte for byte. That covers the fields
  // the expectations below do not name one by one.
  EXPECT_EQ(Saved(*g.v), Fixture("marked.grw"));
  EXPECT_EQ(g->graphPar.chartType, 6u);
  EXPECT_EQ(g->graphPar.layer, 3u);
  EXPECT_EQ(g->graphPar.emptyCells, 2u);
  EXPECT_STREQ(g->graphPar.name, "Tržby"_cz);
  EXPECT_STREQ(g->graphPar.axisX.title.text, "Měsíc"_cz);
  EXPECT_STREQ(g->series[1].name, "Únor"_cz);
  EXPECT_EQ(g->seriesCount, 3u);
  EXPECT_EQ(g->borderPar.margins[0], 60);
  EXPECT_EQ(g->sheetPar.rect.w, 35);
  // Multiplication binds before the mask, so the expected colour is (0x010203 * 16) & 0xFFFFFF =
  // 0x102030. The factor is the index plus one.
  EXPECT_EQ(g->userColors[15], 0x010203u * 16 & 0xFFFFFF);
  EXPECT_EQ(g->axisYDescript->sides, gr_dlg::kSidesY);
  EXPECT_EQ(g->axisYDescript->vertical, 1);
  // The legend and the shown titles have their views, on their rectangles.
  ASSERT_NE(g->legendView, nullptr);
  EXPECT_EQ(g->legendView->Rect.x, 200);
  EXPECT_EQ(g->legendView->Rect.w, 80);
  ASSERT_NE(g->titleView, nullptr);
  EXPECT_EQ(g->axisXTitleView->axisTitle, 1);
  EXPECT_EQ(g->titleView->axisTitle, 0);
}

TEST_F(Document, SaveDocStoresTheBoxesWhereTheyStand) {
  dv_chart_test::Graph g;
  ASSERT_TRUE(Open(g, "marked.grw"));
  // The rectangles are changed on the child views, not in graphPar. The saved records must
  // therefore pick them up from the views, which the second graph proves by reading 7, 20, 150 and
  // 70 back.
  g->titleView->NewRect({7, 8, 60, 20});
  g->legendView->NewRect({150, 30, 90, 70});
  const std::vector<std::uint8_t> bytes = Saved(*g.v);
  dv_chart_test::Graph h;
  vstream::CMemoryStream s;
  s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ASSERT_TRUE(h->OpenDoc(&s));
  EXPECT_EQ(h->graphPar.title.rect.x, 7);
  EXPECT_EQ(h->graphPar.title.rect.h, 20);
  EXPECT_EQ(h->legendView->Rect.x, 150);
  EXPECT_EQ(h->legendView->Rect.h, 70);
}

TEST_F(Document, EmbeddedEndPositionsAreThoseOfTheEnclosingStream) {
  dv_chart_test::Graph g;
  ASSERT_TRUE(Open(g, "marked.grw"));
  vstream::CMemoryStream s;
  const std::vector<std::uint8_t> lead(100, 0x5A);
  s.WrBin(100, lead.data(), 100);
  ASSERT_TRUE(g->SaveDoc(&s));
  s.WrBin(100, lead.data(), 100);
  const std::uint8_t* d = s.Data();
  std::uint32_t firstEnd = 0;
  // Skips the 100 leading bytes, the 9 header bytes and the first 4 bytes of the chunk to reach
  // its end position. The copy goes through memcpy because offset 113 is not aligned for a 32-bit
  // read.
  std::memcpy(&firstEnd, d + 100 + 9 + 4, 4);
  // The position counts from the start of the enclosing stream: 100 + 9 + 8 bytes of chunk head +
  // 16 bytes of body = 133. Counted from the document's own start it would be 33.
  EXPECT_EQ(firstEnd, 100u + 9 + 8 + 16);
  dv_chart_test::Graph h;
  s.Seek(100);
  ASSERT_TRUE(h->OpenDoc(&s));
  // Reading stops at the document's end and leaves the 100 bytes that follow it unread.
  EXPECT_EQ(s.GetPos(), 100 + g->DocSize());
  // Saved writes into a fresh stream that starts at 0, so the end positions shrink back to those
  // of the fixture.
  EXPECT_EQ(Saved(*h.v), Fixture("marked.grw"));
}

// What a fixture must give: OpenDoc's result and a check of the records.
struct Variant {
  const char* file;
  bool ok;
  // Runs after OpenDoc whatever its result, so a refused document can state which records were
  // already taken and which kept their values.
  std::function<void(CGraphView&)> check;
};

TEST_F(Document, VariantsAndDamagedDocuments) {
  const std::vector<std::uint8_t> marked = Fixture("marked.grw");
  // The first four checks hold marked by reference and compare a complete save with it: whatever
  // the variant adds or stores differently must leave no trace in the view or in what it writes.
  const Variant variants[] = {
      {"unknown_inside.grw", true, [&](CGraphView& v) { EXPECT_EQ(Saved(v), marked); }},
      {"g002_longer.grw", true, [&](CGraphView& v) { EXPECT_EQ(Saved(v), marked); }},
      {"version_20020.grw", true, [&](CGraphView& v) { EXPECT_EQ(Saved(v), marked); }},
      {"wide_10020012.grw", true, [&](CGraphView& v) { EXPECT_EQ(Saved(v), marked); }},
      {"unknown_beyond.grw", false,
       [](CGraphView& v) {
         // The chunks before the fault are read; those after it are not.
         EXPECT_EQ(v.graphPar.chartType, 6u);
         EXPECT_EQ(v.sheetPar.rect.w, 35);
         EXPECT_EQ(v.seriesCount, 0u);
         EXPECT_EQ(v.userColors[0], 0xFFFFFFu);
       }},
      {"cut_after_g003.grw", true,
       [](CGraphView& v) {
         EXPECT_EQ(v.borderPar.margins[0], 60);
         EXPECT_EQ(v.sheetPar.rect.w, 50);  // as Init left it
         EXPECT_EQ(v.userColors[0], 0xFFFFFFu);
       }},
      {"version_30000.grw", false,
       [](CGraphView& v) {
         EXPECT_EQ(v.graphPar.chartType, 0u);
         EXPECT_EQ(v.graphPar.emptyCells, 1u);  // as the view held it
       }},
      {"version_20002.grw", true,
       [](CGraphView& v) {
         // The loop sets this field to 1 before opening, so a 0 here shows that reading this
         // version overwrote it, unlike version_30000 above, where the 1 survives.
         EXPECT_EQ(v.graphPar.emptyCells, 0u);
         EXPECT_EQ(v.graphPar.layer, 3u);
         EXPECT_STREQ(v.graphPar.name, "Tržby"_cz);
       }},
      {"version_20000.grw", true,
       [](CGraphView& v) {
         // In this version the layer and the name come out at zero and empty, while the chart type
         // is still taken from the file.
         EXPECT_EQ(v.graphPar.layer, 0u);
         EXPECT_STREQ(v.graphPar.name, "");
         EXPECT_EQ(v.graphPar.chartType, 6u);
       }},
      {"padded_10020002.grw", true,
       [](CGraphView& v) {
         EXPECT_EQ(v.graphPar.chartType, 6u);
         EXPECT_EQ(v.graphPar.layer, 3u);
         EXPECT_EQ(v.graphPar.emptyCells, 0u);
         EXPECT_EQ(v.graphPar.dataRange[3], 9);
         EXPECT_EQ(v.graphPar.legend.rect.x, 200);
         EXPECT_EQ(v.graphPar.legend.frame, 1);
         EXPECT_EQ(v.graphPar.axisY.flags, 0x400Fu);
         EXPECT_EQ(v.graphPar.axisX.gridStyle, 2u);
         EXPECT_STREQ(v.graphPar.name, "Tržby"_cz);
         EXPECT_STREQ(v.graphPar.axisX.title.text, "Měsíc"_cz);
         EXPECT_STREQ(v.graphPar.legend.title.text, "Legenda");
         EXPECT_STREQ(v.series[1].name, "Únor"_cz);
         EXPECT_EQ(v.series[2].fillColor, 0xFFFF00u);
         EXPECT_EQ(v.userColors[15], 0x010203u * 16 & 0xFFFFFF);
       }},
      {"backward_end.grw", false,
       [](CGraphView& v) {
         EXPECT_EQ(v.borderPar.margins[0], 60);
         EXPECT_EQ(v.sheetPar.rect.w, 50);
       }},
      {"short_end.grw", false,
       [](CGraphView& v) {
         EXPECT_EQ(v.borderPar.margins[0], 60);
         EXPECT_EQ(v.sheetPar.rect.w, 50);  // the chunk that ends too early is not taken
       }},
      {"series_70.grw", true,
       [](CGraphView& v) {
         EXPECT_EQ(v.seriesCount, 64u);
         EXPECT_STREQ(v.series[63].name, "last kept");
         // The colours come out right although the file holds more series than the table keeps.
         // The surplus entries have to be passed over in full, or the colours would be read from
         // the wrong place.
         EXPECT_EQ(v.userColors[15], 0x010203u * 16 & 0xFFFFFF);
       }},
      {"series_huge.grw", false, [](CGraphView& v) { EXPECT_EQ(v.seriesCount, 0u); }},
      {"old_0100.gra", true,
       [](CGraphView& v) {
         // 11 is renumbered to 13, and the old 13 is the pie with percent.
         EXPECT_EQ(v.graphPar.chartType, 12u);
         EXPECT_EQ(v.graphPar.percent, 1);
         EXPECT_EQ(v.graphPar.axisX.scaleKind, 0u);  // not exchanged
         EXPECT_EQ(v.seriesCount, 0u);               // no series before 0x0102
       }},
      {"old_0103.gra", true,
       [](CGraphView& v) {
         const gr_dlg::TGraph& g = v.graphPar;
         EXPECT_EQ(g.chartType, 7u);
         EXPECT_EQ(v.Rect.w, 320);
         EXPECT_EQ(v.Rect.h, 200);
         // The axes exchanged; orientation, two rows and the title's place stay.
         EXPECT_EQ(g.axisX.scaleKind, 1u);
         // The value scale now belongs to X, because type 7 is read with its axes exchanged. The
         // checks below separate what travels with the axis, such as flags and line style, from
         // what stays in its place, such as orientation and the title rectangle.
         EXPECT_EQ(g.axisY.scaleKind, 0u);
         EXPECT_EQ(g.axisX.staggerLabels, 1);
         EXPECT_EQ(g.axisY.staggerLabels, 0);
         EXPECT_EQ(g.axisX.title.rect.x, 40);
         EXPECT_EQ(g.axisX.title.rect.y, 170);
         EXPECT_EQ(g.axisY.title.rect.h, 90);
         EXPECT_EQ(g.axisX.title.orientation, 0u);
         EXPECT_EQ(g.axisY.title.orientation, 1u);
         EXPECT_STREQ(g.axisX.title.text, "Osa závisle proměnné"_cz);
         EXPECT_EQ(g.axisX.lineStyle, 3u);
         EXPECT_EQ(g.axisX.flags, 0x000Fu);
         EXPECT_EQ(g.axisY.flags, 0x400Fu);
         // Compare marked.grw, where the Y description has kSidesY. After the exchange the two
         // descriptions have swapped their sides too.
         EXPECT_EQ(v.axisXDescript->sides, gr_dlg::kSidesY);
         EXPECT_EQ(v.axisYDescript->sides, gr_dlg::kSidesX);
         EXPECT_EQ(g.axisX.numFormat, 0x0501);
         EXPECT_EQ(g.axisY.title.transparent, 1);
         EXPECT_EQ(g.axisY.title.paper.paperColor, 0xBFBFBFu);
         EXPECT_EQ(g.axisX.title.transparent, 0);
         EXPECT_EQ(g.title.transparent, 0);
         EXPECT_EQ(g.labelInterval, 1u);
         EXPECT_EQ(g.fixedExtremes, 0);
         EXPECT_EQ(g.layer, 0u);
         EXPECT_EQ(v.borderPar.fcolor, 0x111111u);
         EXPECT_EQ(v.sheetPar.rect.x, 60);
         EXPECT_EQ(v.sheetPar.plotWidth, 240);
         EXPECT_EQ(v.seriesCount, 2u);
         EXPECT_EQ(v.series[0].lineStyle, 1u);
         EXPECT_STREQ(v.series[1].name, "second");
         EXPECT_EQ(v.userColors[0], 0x00A0B0C0u);
         // The stored colours run upwards from 0x00A0B0C0 by index, so entry 15 is 0xC0 + 15 =
         // 0xCF in the lowest byte.
         EXPECT_EQ(v.userColors[15], 0x00A0B0CFu);
       }},
      {"old_0105.gra", true,
       [](CGraphView& v) {
         EXPECT_EQ(v.graphPar.chartType, 7u);
         EXPECT_EQ(v.graphPar.labelInterval, 1u);
         EXPECT_EQ(v.graphPar.fixedExtremes, 1);
         EXPECT_EQ(v.graphPar.minimum, -5);
         EXPECT_EQ(v.graphPar.maximum, 25);
         EXPECT_EQ(v.userColors[0], 0xFFFFFFu);
       }},
      {"old_0107.gra", true,
       [](CGraphView& v) {
         const gr_dlg::TGraph& g = v.graphPar;
         EXPECT_EQ(g.chartType, 7u);
         // The extension's fields, then the exchange.
         EXPECT_EQ(g.axisX.flags, 0x0003u);
         EXPECT_EQ(g.axisY.flags, 0x400Bu);
         EXPECT_EQ(g.axisY.gridColor, 0x00102030u);
         EXPECT_EQ(g.axisY.gridStyle, 4u);
         EXPECT_EQ(g.axisY.gridShown, 1);
         EXPECT_EQ(g.axisX.gridColor, 0x00405060u);
         EXPECT_EQ(g.axisX.gridStyle, 0u);
         EXPECT_EQ(v.userColors[3], 0x00A0B0C3u);
       }},
      {"old_0107_70series.gra", true,
       [](CGraphView& v) {
         EXPECT_EQ(v.seriesCount, 64u);
         EXPECT_EQ(v.graphPar.axisY.flags, 0x4007u);
         EXPECT_EQ(v.graphPar.axisY.gridColor, 0x00ABCDEFu);
         EXPECT_EQ(v.graphPar.axisY.gridStyle, 1u);
       }},
      {"old_cut_extension.gra", false, [](CGraphView& v) { EXPECT_EQ(v.userColors[0], 0x00A0B0C0u); }},
  };
  for (const Variant& c : variants) {
    SCOPED_TRACE(c.file);
    dv_chart_test::Graph g;
    // A seeded value lets the checks tell a field left alone from one that was read: version_30000
    // expects the 1 to remain, version_20002 expects 0.
    g->graphPar.emptyCells = 1;
    std::uint32_t end = 0;
    EXPECT_EQ(Open(g, c.file, &end), c.ok);
    c.check(*g.v);
    // For the older files that open, the reader must also end exactly at the last byte. The end
    // position of the chunked files is not compared here.
    if (c.ok && std::string(c.file).find(".gra") != std::string::npos) {
      EXPECT_EQ(end, Fixture(c.file).size());
    }
  }
}

TEST_F(Document, HeaderFaults) {
  std::vector<std::uint8_t> doc = Fixture("default.grw");
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool ok;
  };
  std::vector<std::uint8_t> other = doc;
  // Spoils one letter of the signature, which is enough for a refusal. The byte at index 4 changed
  // below is not compared, so that copy still opens.
  other[1] = 'X';
  std::vector<std::uint8_t> anyMark = doc;
  anyMark[4] = 0;
  // The cases cut the nine-byte header at several places. The last one has the header complete and
  // nothing after it, and opens as a document without chunks.
  const Case cases[] = {
      {{}, false},
      {{'.', 'G', 'R'}, false},
      {{'.', 'G', 'R', 'W'}, false},
      {{'.', 'G', 'R', 'W', 0x1A, 0x12, 0x00}, false},
      {{'.', 'G', 'R', 'A', 0x1A, 0x03}, false},
      {other, false},
      {anyMark, true},
      {{'.', 'G', 'R', 'W', 0x1A, 0x12, 0x00, 0x02, 0x00}, true},  // no chunks: an early end
  };
  for (const Case& c : cases) {
    dv_chart_test::Graph g;
    vstream::CMemoryStream s;
    s.Init(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    // The size printed tells the short cases apart. The two altered copies of default.grw share
    // one size, so there the expected result shows which of them failed.
    EXPECT_EQ(g->OpenDoc(&s), c.ok) << c.bytes.size();
  }
}

}  // namespace
