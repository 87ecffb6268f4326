// The formula engine's chunk "t011": a new engine's payload against its
// golden, a round trip byte for byte with constants, macros and 3,000
// formulas, constants written with 4-byte short fields, damaged payloads,
// and copying an engine.
#include <array>
#include <cstring>
#include <string>

#include "dv_grid/expr_engine.h"
#include "dv_grid/gr_const.h"
#include "grid_test.h"

namespace {

using namespace sw_expr;
using gridtest::TBytes;

// Two engines stand on one table and one layer list: the tests fill or save the first and load or
// copy into the second, so a result in the second comes from the payload or the copy. Save goes
// through a real file, Open feeds bytes from memory, and Const and Formulas look at what arrived.
class Chunk : public ::testing::Test {
 protected:
  void SetUp() override {
    layers.AppendLayer(0, "");
    table.Init(nullptr, 8192, 256);
    table.layerList = &layers;
    engine.Init(&table, &layers, nullptr, nullptr);
    other.Init(&table, &layers, nullptr, nullptr);
  }
  // The engines were given pointers to the table, so both are closed before it.
  void TearDown() override {
    other.Done();
    engine.Done();
    table.Done();
  }
  TBytes Save(CTableExprEngine& e, const char* file) {
    return gridtest::WriteThroughFile(dir.Path(file), [&](sw_dlg::CBFileStream& s) { EXPECT_EQ(1, e.SaveDoc(s)); });
  }
  // Reads a payload that starts with its "t011" identifier.
  std::uint8_t Open(CTableExprEngine& e, const TBytes& bytes, std::uint32_t version = gr_const::kDocVersion) {
    gridtest::TMemory m(bytes);
    char id[4];
    // The identifier is only read past, not compared, because OpenDoc expects to start at the
    // length field behind it.
    m.RdBin(4, id, 4);
    return e.OpenDoc(m, version);
  }
  // Gives a constant as a number so that one comparison serves several types: a real as it is, a
  // boolean from its byte field. An unknown name gives -1.
  double Const(CTableExprEngine& e, const char* name) {
    // Names are passed with their length less one, so "CW" goes in as 1; AddConst and AddMacro
    // below count the same way.
    const std::int32_t atom = e.GetHandleOfName(std::uint32_t(std::strlen(name) - 1), name);
    if (atom < 0) return -1;
    TValue v;
    e.GetConst(std::uint32_t(atom), v);
    const double r = v.type == vtReal ? v.real : v.type == vtBoolean ? v.byte : -2;
    // Freed only after the number is taken, since a text constant brings a string of its own.
    FreeValueString(v);
    return r;
  }
  std::int32_t Formulas(CTableExprEngine& e) {
    std::int32_t n = 0;
    for (vlist::CListElem* l = e.exprList.first; l; l = l->next) ++n;
    return n;
  }

  gridtest::TFolder dir{"dv_grid_expr_chunk"};
  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  CTableExprEngine engine;
  CTableExprEngine other;
};

TEST_F(Chunk, ANewEnginesPayload) {
  const TBytes bytes = Save(engine, "new.bin");
  gridtest::ExpectGolden("expr_t011_new.bin", bytes);
  EXPECT_EQ(engine.DocSize(), bytes.size());
  const std::string s(bytes.begin(), bytes.end());
  EXPECT_EQ(0u, s.find("t011"));
  // The identifier and its 4-byte length take bytes 0 to 7, so the first inner chunk begins at 8.
  EXPECT_EQ(8u, s.find("t012"));
  EXPECT_EQ(std::string::npos, s.find("t015"));
  // "PI" and "E" in atom order, type 9 and the nearest doubles.
  double pi = 0;
  const std::size_t at = s.find("PI\r\n");
  ASSERT_NE(std::string::npos, at);
  // Counted from the name: four bytes of "PI" with its line end, four of type, then the eight of
  // the double at offset 8.
  EXPECT_EQ(9, bytes[at + 4]);
  std::memcpy(&pi, bytes.data() + at + 8, 8);
  EXPECT_EQ(3.141592653589793, pi);
  const std::size_t f = s.find("t016");
  // An empty formula chunk closes the payload in 12 bytes: identifier, length and a count of zero,
  // which is checked in the next line.
  ASSERT_EQ(bytes.size() - 12, f);
  EXPECT_EQ(0, bytes[f + 8] | bytes[f + 9] | bytes[f + 10] | bytes[f + 11]);
}

TEST_F(Chunk, RoundTripsByteForByte) {
  char msg[81];
  TValue v;
  SetValueBoolean(v, 1);
  engine.AddConst(80, msg, 1, "ON", v);
  SetValueCardinal(v, 1234);
  engine.AddConst(80, msg, 1, "CW", v);
  SetValueInteger(v, -7);
  engine.AddConst(80, msg, 1, "IW", v);
  SetValueLongReal(v, 0.1);
  engine.AddConst(80, msg, 1, "RD", v);
  SetValuePString(v, 255, "Tabulka");
  engine.AddConst(80, msg, 3, "TEXT", v);
  // The macro takes the text still held in v, so the string is freed only after this call.
  engine.AddMacro(80, msg, 2, "MAC", v);
  FreeValueString(v);
  SetValuePString(v, 255, "");
  engine.AddConst(80, msg, 4, "EMPTY", v);
  FreeValueString(v);
  for (int i = 0; i < 3000; ++i) {
    // Row i holds a reference to column A of its own row: i = 4 gives "=A5*2+4" in D5. The 3,000
    // formulas stay in column D, as the column moves on only after 8,000.
    const std::string f = "=A" + std::to_string(i + 1) + "*2+" + std::to_string(i);
    engine.AddExpressionElem(1, i % 8000, 3 + i / 8000, 255, f.c_str(), 80, msg, 0);
  }
  const TBytes first = Save(engine, "first.bin");
  ASSERT_EQ(1, Open(other, first));
  EXPECT_EQ(3000, Formulas(other));
  // Loading keeps the formulas as text without a parse tree; the second save below is made from
  // that state.
  for (vlist::CListElem* l = other.exprList.first; l; l = l->next) ASSERT_EQ(nullptr, static_cast<CExprListElem2*>(l)->tree);
  EXPECT_EQ(1234, Const(other, "CW"));
  EXPECT_EQ(-7, Const(other, "IW"));
  EXPECT_EQ(first, Save(other, "second.bin"));
  // Parsed again after loading, the formulas evaluate.
  other.MakeExprList();
  // D1 holds "=A1*2+0" and A1 is empty, hence the 0 expected below.
  other.EvaluateAll();
  table.ReadLayerElem(1, 0, 3);
  EXPECT_EQ(0, gr_dta::ItemReal(table.item));
}

// A payload by hand: constants of types 4 and 6 with short fields of the
// width given, then one formula.
TBytes Handmade(std::uint32_t shortWidth, bool withFormulas = true) {
  gridtest::TWriter w;
  w.Id("t011");
  const std::uint32_t end = w.Pos();
  // Zero holds the place until the last Patch, as the value depends on what follows; the constants
  // chunk does the same with constEnd.
  w.U32(0);
  w.Id("t012");
  const std::uint32_t constEnd = w.Pos();
  w.U32(0);
  w.U32(3);
  // Only the cardinal and the integer change width; the byte constant below stays one byte in both
  // forms.
  auto field = [&](std::uint32_t v) { shortWidth == 2 ? w.U16(v) : w.U32(v); };
  w.Line("CW");
  w.U32(vtCardinal);
  field(65535);
  w.Line("IW");
  w.U32(vtInteger);
  field(0xFFFE);
  w.Line("BY");
  w.U32(vtByte);
  w.b.push_back(200);
  w.Patch(constEnd, w.Pos());
  if (withFormulas) {
    w.Id("t016");
    // This length stays 0, and the tests still expect the formulas to be read; the count after it
    // is what the damage test alters.
    w.U32(0);
    w.U32(3);
    for (auto [layer, row, col] : {std::array{1u, 4u, 2u}, {0u, 1u, 1u}, {1u, 9000u, 1u}}) {
      w.Line("=CW+IW");
      w.U32(layer);
      w.U32(row);
      w.U32(col);
    }
  }
  w.Patch(end, w.Pos());
  return w.b;
}

TEST_F(Chunk, ShortFieldsOfTwoOrFourBytes) {
  // No field states the width, only the chunk's size differs: count and three constants take 4 +
  // 10 + 10 + 9 = 33 bytes with short fields of two bytes, and 37 with four.
  for (std::uint32_t width : {2u, 4u}) {
    ASSERT_EQ(1, Open(other, Handmade(width))) << width;
    EXPECT_EQ(65535, Const(other, "CW")) << width;
    // 0xFFFE is -2 as a signed 16-bit number, also when it was stored in four bytes as 0x0000FFFE.
    EXPECT_EQ(-2, Const(other, "IW")) << width;
    EXPECT_EQ(200, Const(other, "BY")) << width;
    // Formulas off the sheet (layer 0, row 9000) are dropped.
    EXPECT_EQ(1, Formulas(other)) << width;
    EXPECT_EQ(4, static_cast<CExprListElem2*>(other.exprList.first)->row) << width;
    // Without this the next pass, and the check for a missing "CW" after the loop, would meet
    // constants of the earlier load.
    other.Clear();
  }
  // A constants chunk that fits neither width is skipped; the formulas
  // still read.
  TBytes bad = Handmade(2);
  bad[std::string(bad.begin(), bad.end()).find("CW\r\n") + 4] = 77;  // the first type: unknown
  ASSERT_EQ(1, Open(other, bad));
  EXPECT_EQ(-1, Const(other, "CW"));
  EXPECT_EQ(1, Formulas(other));
}

TEST_F(Chunk, DamagedPayloadsAreRefused) {
  EXPECT_EQ(0, Open(other, Handmade(2, false)));  // no "t016"
  TBytes cut = Handmade(2);
  // Five bytes take the last formula's column and one byte of its row, while the count still
  // promises three formulas.
  cut.resize(cut.size() - 5);
  EXPECT_EQ(0, Open(other, cut));
  TBytes huge = Handmade(4);
  const std::size_t f = std::string(huge.begin(), huge.end()).find("t016");
  // The count is stored low byte first, so 3 becomes 0x7F0000FF, which is still positive as a
  // signed number.
  huge[f + 8] = 0xFF;  // a count beyond the chunk
  huge[f + 11] = 0x7F;
  EXPECT_EQ(0, Open(other, huge));
  // After the identifier only two bytes are left of a four-byte length.
  EXPECT_EQ(0, Open(other, TBytes{'t', '0', '1', '1', 9, 0}));
}

TEST_F(Chunk, CopyData) {
  char msg[81];
  TValue v;
  SetValueLongReal(v, 5);
  engine.AddConst(80, msg, 1, "KK", v);
  SetValuePString(v, 255, "B2");
  engine.AddMacro(80, msg, 1, "MM", v);
  FreeValueString(v);
  engine.AddExpressionElem(1, 0, 0, 255, "=KK+MM", 80, msg, 0);
  other.CopyData(engine);
  EXPECT_EQ(5, Const(other, "KK"));
  EXPECT_EQ(1, Formulas(other));
  // Comparing the saved bytes also covers the macro, which has no check of its own above.
  EXPECT_EQ(Save(engine, "a.bin"), Save(other, "b.bin"));
}

}  // namespace
