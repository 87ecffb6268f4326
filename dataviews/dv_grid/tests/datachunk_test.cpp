// The cell storage's chunk "t008": its layout, a whole table of layers,
// styles, layer parameters and cells against its golden and read back,
// the older forms (short entries, UTF-16 texts, more than 64 layers) and
// damaged chunks.
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/layerparams.h"
#include "grid_test.h"
#include "qk/cp1250.h"

namespace {

using gridtest::TBytes;

// Copies through memcpy because the offsets asked for, such as 16 + 2, need not be aligned for a
// 32-bit read. Nothing checks the range, so at + 4 must not exceed the size of b.
std::uint32_t U32At(const TBytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The bytes returned are the whole chunk, identifier and length included. A failed save is
// reported by EXPECT_TRUE, yet whatever reached the stream is still returned.
TBytes Saved(sw_dta::CDataTable& t) {
  sw_dlg::CBMemoryStream s;
  EXPECT_TRUE(t.SaveDoc(s));
  return TBytes(s.Data(), s.Data() + s.Size());
}

// A table with its own layer list. The table keeps a pointer to the list, so layers is declared
// before t and outlives it.
struct TTable {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable t;
  // Appends until the last layer number equals count; layers are numbered from 1. The list is
  // attached after Init, and the tests touch cells only after that.
  explicit TTable(std::int32_t count = 1) {
    while (layers.GetLastIndex() < count) layers.AppendLayer(0, "");
    t.Init(nullptr, 8192, 256);
    t.layerList = &layers;
  }
  // Done runs in the destructor's body, while both members still exist.
  ~TTable() { t.Done(); }
  // The result of ReadLayerElem is ignored because a cell that does not exist yet is no error
  // here: the call sets the position that PutElem writes to. A logical takes a single byte of the
  // value, other non-texts a double. ASSERT_TRUE leaves only this helper, so the calling test runs
  // on after a failure.
  void Put(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint8_t type, double v, const char* text = "") {
    t.ReadLayerElem(layer, row, col);
    t.item.type = type;
    if (gr_dta::IsString(type)) gr_dta::SetItemText(t.item, text);
    else if (type == gr_dta::ctLogical || type == gr_dta::ctFormulaLogical) t.item.value[0] = std::uint8_t(v);
    else gr_dta::SetItemReal(t.item, v);
    ASSERT_TRUE(t.PutElem());
  }
  // The chunk read into this table (after its identifier).
  bool Open(const TBytes& chunk, std::uint32_t version) {
    // Saved and Chunk both begin with the 4-byte identifier, while OpenDoc expects the stream just
    // behind it; hence the seek to 4.
    gridtest::TMemory m(chunk);
    m.Seek(4);
    const bool ok = t.OpenDoc(m, version);
    // Noted after a refusal too. After a good load the tests compare it with the chunk's size,
    // which shows that the reader consumed exactly the chunk.
    position = m.GetPos();
    return ok;
  }
  std::uint32_t position = 0;
};

// --- Older forms written by hand -----------------------------------------------------------------

struct TElem {
  // The row is repeated in each element as well as in the row's entry, so the damage cases can
  // make the two disagree.
  std::uint16_t row;
  std::uint16_t col;
  std::uint8_t type;
  std::uint8_t attrib;
  // The value's bytes exactly as stored: 8 for a number, 1 for a logical, a length byte and
  // characters for a text, with 4 bytes in front for a formula's text.
  TBytes value;
};

// An element is a header of 10 bytes and the value: row at 0, column at 2, type at 4, two zero
// bytes, the attribute at 7, two more zero bytes. A number therefore takes 10 + 8 = 18 bytes and a
// logical 10 + 1 = 11; the sizes and patch positions in the tests below rest on these sums.
TBytes Element(const TElem& e) {
  gridtest::TWriter w;
  w.U16(e.row);
  w.U16(e.col);
  w.b.push_back(e.type);
  w.U16(0);
  w.b.push_back(e.attrib);
  w.b.push_back(0);
  w.b.push_back(0);
  w.b.insert(w.b.end(), e.value.begin(), e.value.end());
  return w.b;
}

TBytes Real(double v) {
  TBytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}

// The length byte counts UTF-16 units, not bytes, and each unit is stored low byte first. "čau"
// becomes 3, 0D 01, 61 00, 75 00. A string of more than 255 units would lose the upper part of its
// length in the cast.
TBytes Wide(const std::u16string& s) {
  TBytes b{static_cast<std::uint8_t>(s.size())};
  for (char16_t c : s) {
    b.push_back(static_cast<std::uint8_t>(c & 0xFF));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return b;
}

// One byte per character after the length byte, so the same three letters take 4 bytes here
// against 7 in Wide.
TBytes Narrow(const std::string& s) {
  TBytes b{static_cast<std::uint8_t>(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

// One layer record: rows with their elements, entries of 8 or 6 bytes.
void Layer(gridtest::TWriter& w, const std::vector<std::vector<TElem>>& rows, bool shortEntries = false) {
  // The record is the row count, the entries, the data's size, the data, and the size once more.
  // Entries and data are built in one pass, the data being held back until all entries are out.
  w.U32(static_cast<std::uint32_t>(rows.size()));
  TBytes data;
  for (const auto& row : rows) {
    // front() and back() need at least one element in every row. The offset is the data's size
    // before this row is added, so it counts from the layer's start; the last column is that of
    // the last element, whether or not the columns ascend.
    w.U16(row.front().row);
    w.U32(static_cast<std::uint32_t>(data.size()));
    if (!shortEntries) w.U16(row.back().col);
    for (const TElem& e : row) {
      const TBytes b = Element(e);
      data.insert(data.end(), b.begin(), b.end());
    }
  }
  w.U32(static_cast<std::uint32_t>(data.size()));
  w.b.insert(w.b.end(), data.begin(), data.end());
  w.U32(static_cast<std::uint32_t>(data.size()));
}

// The length field at byte 4 is written as 0 and patched once the layers are known; it counts the
// whole chunk, identifier included. The count is taken as given and not compared with what the
// callback writes, which lets a test make them differ.
TBytes Chunk(std::uint32_t count, const std::function<void(gridtest::TWriter&)>& layers) {
  gridtest::TWriter w;
  w.Id("t008");
  w.U32(0);
  w.U32(count);
  layers(w);
  w.Patch(4, w.Pos());
  return w.b;
}

TEST(TableChunk, LayoutOfEmptyAndSplitLayers) {
  // An empty layer is only its row count of 0, with no data sizes: 4 bytes of identifier, 4 of
  // length, 4 of layer count and these 4 make 16.
  TTable one;
  const TBytes empty = Saved(one.t);
  EXPECT_EQ((TBytes{'t', '0', '0', '8', 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), empty);
  EXPECT_EQ(16u, one.t.DocSize());

  // Rows 10 and 70: the entry of row 70 counts from the layer's start.
  one.Put(1, 10, 0, gr_dta::ctNumber, 1);
  // Two numbers give block 0 36 bytes. Blocks hold 64 rows each, so row 70 lies in block 1, and
  // its logical adds 11 bytes, 47 in all.
  one.Put(1, 10, 1, gr_dta::ctNumber, 2);
  one.Put(1, 70, 5, gr_dta::ctLogical, 1);
  const TBytes b = Saved(one.t);
  EXPECT_EQ(one.t.DocSize(), b.size());
  // With the row count at 12, the 8-byte entries start at 16 and 24, each with the row at 0, the
  // offset at 2 and the last column at 6. The data's size follows at 32 and is repeated in the
  // last four bytes.
  EXPECT_EQ(2u, U32At(b, 12));
  EXPECT_EQ(0u, U32At(b, 16 + 2));
  EXPECT_EQ(36u, U32At(b, 24 + 2));  // block 0's used count
  EXPECT_EQ(70, b[24]);
  EXPECT_EQ(5, b[24 + 6]);
  EXPECT_EQ(47u, U32At(b, 32));
  EXPECT_EQ(47u, U32At(b, b.size() - 4));
  TTable back;
  ASSERT_TRUE(back.Open(b, gr_const::kDocVersion));
  EXPECT_EQ(b.size(), back.position);
  EXPECT_EQ(Saved(back.t), b);
  EXPECT_EQ(0u, back.t.layers[1].rowIndex[1].offset);  // per block again
  // Loading gives both blocks an area of 1024 bytes, although they hold only 36 and 11.
  EXPECT_EQ(1024u, back.t.layers[1].blocks[1].capacity);
  EXPECT_EQ(1024u, back.t.layers[1].blocks[0].capacity);
  EXPECT_EQ(128, back.t.layers[1].indexCapacity);
}

TEST(TableChunk, LongRunsAreWrittenInPieces) {
  // More than 32,768 bytes of one block and of entries.
  TTable big;
  // 64 rows of 40 numbers are 64 * 40 * 18 = 46,080 bytes, all in block 0.
  for (std::int32_t row = 0; row < 64; ++row)
    for (std::int32_t col = 0; col < 40; ++col) big.Put(1, row, col, gr_dta::ctNumber, row * 1000 + col);
  // Every second row from 64 to 8190 adds 4,064 entries to the first 64; 4,128 entries of 8 bytes
  // are 33,024 bytes.
  for (std::int32_t row = 64; row < 8192; row += 2) big.Put(1, row, 0, gr_dta::ctLogical, 1);
  EXPECT_GT(big.t.layers[1].blocks[0].used, 32768u);
  gridtest::TFolder dir("dv_grid_t008_big");
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("big.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(big.t.SaveDoc(s));
  });
  EXPECT_EQ(big.t.DocSize(), bytes.size());
  TTable back;
  ASSERT_TRUE(back.Open(bytes, gr_const::kDocVersion));
  ASSERT_TRUE(back.t.ReadElem(63, 39));
  // 63 * 1000 + 39: the last number of the big block, lying beyond its first 32,768 bytes.
  EXPECT_EQ(63039.0, gr_dta::ItemReal(back.t.item));
  ASSERT_TRUE(back.t.ReadElem(8190, 0));
  EXPECT_EQ(Saved(back.t), bytes);
}

// A table of three layers with every kind of cell, written as the table
// file writes them: layers, styles, layer parameters, cells.
TEST(TableChunk, AWholeTableMatchesItsGoldenAndSavesAgainTheSame) {
  gridtest::TFolder dir("dv_grid_table");
  TTable a(3);
  a.layers.SetName(2, 31, "Příjmy"_cz);
  a.layers.SetName(3, 31, "Souhrn");
  sw_dta::TStyle st = sw_dta::CDefaultStyle;
  // strcpy ends at the terminator, so without the memset the rest of the default style's name
  // would stay in the array.
  std::memset(st.name, 0, sizeof st.name);
  std::strcpy(st.name, "Nadpis");
  st.mask = gr_dta::ppTextColor | gr_dta::ppNumberFormat;
  st.textColor = 0x0000C0;
  st.numberFormat = 0x0302;
  st.font = 0;
  ASSERT_TRUE(a.t.styleList->AppendStyle(st));
  a.Put(1, 0, 0, gr_dta::ctText, 0, "Položka"_cz);
  a.Put(1, 0, 1, gr_dta::ctNumber, 1234.5);
  a.Put(1, 1, 0, gr_dta::ctLogical, 1);
  // The last row of block 0, the last column, and the longest text a length byte can give. Row 64
  // below is the first of block 1 and row 8191 the table's last.
  a.Put(1, 63, 255, gr_dta::ctText, 0, std::string(255, 'z').c_str());
  a.Put(2, 64, 3, gr_dta::ctFormulaNumber, 42);
  a.Put(2, 64, 4, gr_dta::ctFormulaText, 0, "výsledek"_cz);
  a.Put(2, 65, 0, gr_dta::ctFormulaLogical, 0);
  a.Put(2, 8191, 7, gr_dta::ctArrayNumber, -1);
  // Private parts under the style, and a format-only cell.
  a.t.ReadLayerElem(3, 5, 5);
  a.t.item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(a.t.item, 3.25);
  a.t.item.style = 1;
  // The text colour is imposed by style 1, so storing drops it from the private parts; the read
  // further down finds only paper and borders, and the style's colour.
  a.t.item.privateParts = gr_dta::ppTextColor | gr_dta::ppPaper | gr_dta::ppBorders;
  a.t.item.paper.paperColor = 0x00FFFF;
  a.t.item.borders.side[1].width = 2;
  a.t.item.borders.side[1].color = 0x102030;
  ASSERT_TRUE(a.t.PutElem());
  a.t.ReadLayerElem(3, 6, 0);
  a.t.item.type = gr_dta::ctFormat;
  a.t.item.privateParts = gr_dta::ppJustify | gr_dta::ppFormatWord;
  a.t.item.justify = 4;
  a.t.item.formatWord = 0xBEEF;
  ASSERT_TRUE(a.t.PutElem());
  // Sizes: a hidden row, a user break, a wider column.
  sw_dlg::CLayerParams params;
  params.Init(&a.layers);
  sw_dlg::CElemSize rows, cols;
  rows.Init(sw_dlg::kRowCount, sw_dlg::kDefaultRowHeight, sw_dlg::kAxisRows);
  rows.SetBit(2, sw_dlg::ebHidden);
  rows.SetBit(40, sw_dlg::ebUserBreak);
  rows.SetSize(0, 24);
  rows.Pack(params.Layer(1).rows, false);
  cols.Init(sw_dlg::kColumnCount, sw_dlg::kDefaultColumnWidth, sw_dlg::kAxisColumns);
  cols.SetSize(1, 120);
  cols.Pack(params.Layer(1).cols, false);

  // Both saves go through this one function, so the two files have the same order of parts. The
  // reader below must follow that order: layers, styles, layer parameters, cells.
  auto save = [](sw_dta::CLayerList& layers, sw_dta::CStyleList& styles, sw_dlg::CLayerParams& p,
                 sw_dta::CDataTable& t) {
    return [&](sw_dlg::CBFileStream& s) {
      ASSERT_TRUE(layers.SaveDoc(s));
      ASSERT_TRUE(styles.SaveDoc(s, nullptr));
      ASSERT_TRUE(p.SaveDoc(s));
      ASSERT_TRUE(t.SaveDoc(s));
    };
  };
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("table.bin"), save(a.layers, *a.t.styleList, params, a.t));
  gridtest::ExpectGolden("table.bin", bytes);

  TTable b(1);
  sw_dlg::CLayerParams back;
  back.Init(&b.layers);
  gridtest::ReadThroughFile(dir.Path("table.bin"), [&](sw_dlg::CBFileStream& s) {
    char id[4];
    // Each OpenDoc starts behind its identifier, so the identifier is read and compared first. A
    // mismatch leaves only this lambda.
    auto next = [&](const gr_const::TStr3_& want) {
      ASSERT_EQ(4u, s.RdBin(4, id, 4));
      ASSERT_EQ(0, std::memcmp(id, want.data(), 4));
    };
    next(gr_const::cLayerListId);
    ASSERT_TRUE(b.layers.OpenDoc(s, gr_const::kDocVersion));
    next(gr_const::cStyleListId);
    ASSERT_TRUE(b.t.styleList->OpenDoc(s, gr_const::kDocVersion));
    next(gr_const::cLayerParamsId);
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    next(gr_const::cDataId);
    ASSERT_TRUE(b.t.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(bytes.size(), s.GetPos());
  });
  // The list was made with one layer; the three come from the file, and the cells of layers 2 and
  // 3 depend on them.
  EXPECT_EQ(3, b.layers.GetLastIndex());
  ASSERT_TRUE(b.t.ReadLayerElem(1, 0, 0));
  EXPECT_STREQ("Položka"_cz, gr_dta::ItemText(b.t.item));
  ASSERT_TRUE(b.t.ReadLayerElem(1, 63, 255));
  EXPECT_EQ(255u, std::strlen(gr_dta::ItemText(b.t.item)));
  ASSERT_TRUE(b.t.ReadLayerElem(2, 64, 4));
  EXPECT_EQ(gr_dta::ctFormulaText, b.t.item.type);
  EXPECT_STREQ("výsledek"_cz, gr_dta::ItemText(b.t.item));
  ASSERT_TRUE(b.t.ReadLayerElem(3, 5, 5));
  EXPECT_EQ(0x0000C0u, b.t.item.textColor);  // the style's
  EXPECT_EQ(0x00FFFFu, b.t.item.paper.paperColor);
  EXPECT_EQ(2, b.t.item.borders.side[1].width);
  EXPECT_EQ(gr_dta::ppPaper | gr_dta::ppBorders, b.t.item.privateParts);
  ASSERT_TRUE(b.t.ReadLayerElem(3, 6, 0));
  EXPECT_EQ(0xBEEF, b.t.item.formatWord);
  sw_dlg::CElemSize r;
  // The default size of 1 differs from the one packed, which does not matter here: only the two
  // bits are checked.
  r.Init(sw_dlg::kRowCount, 1, sw_dlg::kAxisRows);
  ASSERT_TRUE(r.Unpack(back.Layer(1).rows));
  EXPECT_TRUE(r.InBS(2, sw_dlg::ebHidden));
  EXPECT_TRUE(r.InBS(40, sw_dlg::ebUserBreak));
  const TBytes again = gridtest::WriteThroughFile(dir.Path("again.bin"), save(b.layers, *b.t.styleList, back, b.t));
  EXPECT_EQ(bytes, again);
}

TEST(TableChunk, ShortEntriesOfTheOldestVersion) {
  const TBytes chunk = Chunk(1, [](gridtest::TWriter& w) {
    // The true at the end leaves the last columns out of the entries, so column 4 of row 3 is
    // found only in that row's second element.
    Layer(w, {{{3, 1, gr_dta::ctNumber, 0, Real(2.5)}, {3, 4, gr_dta::ctLogical, 0, {1}}},
              {{70, 0, gr_dta::ctText, 0, Narrow("ab")}}},
          true);
  });
  TTable t;
  ASSERT_TRUE(t.Open(chunk, sw_dta::kShortEntryVersion));
  EXPECT_EQ(chunk.size(), t.position);
  // The last columns come from the elements.
  EXPECT_EQ(4, t.t.layers[1].rowIndex[0].lastCol);
  ASSERT_TRUE(t.t.ReadElem(3, 1));
  EXPECT_EQ(2.5, gr_dta::ItemReal(t.t.item));
  ASSERT_TRUE(t.t.ReadElem(3, 4));
  ASSERT_TRUE(t.t.ReadElem(70, 0));
  EXPECT_STREQ("ab", gr_dta::ItemText(t.t.item));
  // The next save has 8-byte entries.
  EXPECT_EQ(chunk.size() + 2 * 2, Saved(t.t).size());
}

TEST(TableChunk, WideTextsBecomeAnsiOnLoading) {
  const std::u16string cau = u"\u010Dau";  // "čau"
  struct TCase {
    std::uint32_t version;
    std::uint8_t attrib;
    bool wide;  // how the stored text is held
  };
  const TCase cases[] = {
      {0x10020000, 0, true},                  // wide by the version
      {0x10030013, 0, true},
      {0x10040000, gr_dta::caWideText, true},  // wide by the mark
      {0x00030020, gr_dta::caWideText, true},
      {0x00030020, 0, false},
      {0x10040000, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.version);
    // The literal is split because "\xE8au" would take the a as a further hex digit. E8 is č in
    // code page 1250.
    const TBytes text = c.wide ? Wide(cau) : Narrow("\xE8" "au");
    TBytes formula = {0x11, 0, 0, 0};
    formula.insert(formula.end(), text.begin(), text.end());
    const TBytes chunk = Chunk(1, [&](gridtest::TWriter& w) {
      Layer(w, {{{0, 0, gr_dta::ctText, c.attrib, text}, {0, 1, gr_dta::ctFormulaText, c.attrib, formula},
                 {0, 2, gr_dta::ctNumber, 0, Real(1)}}});
    });
    TTable t;
    ASSERT_TRUE(t.Open(chunk, c.version));
    EXPECT_EQ(1, t.t.ansiText);
    // An ANSI table's marked texts stay as they are stored.
    const bool marked = c.version < sw_dta::kWideFirst && c.attrib;
    for (std::int32_t col : {0, 1}) {
      ASSERT_TRUE(t.t.ReadElem(0, col));
      EXPECT_STREQ("čau"_cz, gr_dta::ItemText(t.t.item));
      // Byte 7 is the attribute in the element's header. The lengths that follow are 10 + 1 + 3 =
      // 14 for the converted text and 17 for one kept wide; the formula has 4 bytes more, 18 or
      // 21.
      EXPECT_EQ(marked ? gr_dta::caWideText : 0, t.t.layers[1].dataPtr[7] & gr_dta::caWideText);
      EXPECT_EQ((col ? 10u + 4 + 1 : 10u + 1) + (marked ? 6 : 3), t.t.GetElemLen());
    }
    // This number stands behind both texts, so it is found only if the row's data was closed up
    // correctly when they shrank.
    ASSERT_TRUE(t.t.ReadElem(0, 2));
    EXPECT_EQ(1.0, gr_dta::ItemReal(t.t.item));
    // A second conversion finds nothing to do; an edit stays readable.
    const TBytes once = Saved(t.t);
    t.t.ConvertToANSI();
    EXPECT_EQ(once, Saved(t.t));
    t.Put(1, 0, 3, gr_dta::ctText, 0, "nový"_cz);
    ASSERT_TRUE(t.t.ReadElem(0, 0));
    EXPECT_STREQ("čau"_cz, gr_dta::ItemText(t.t.item));
    ASSERT_TRUE(t.t.ReadElem(0, 3));
    EXPECT_STREQ("nový"_cz, gr_dta::ItemText(t.t.item));
  }
}

TEST(TableChunk, LayersBeyond64ArePassedOver) {
  // Each layer k has a single number k at row k and column k, so a value found in a wrong layer
  // would show.
  const TBytes chunk = Chunk(70, [](gridtest::TWriter& w) {
    for (std::uint16_t k = 1; k <= 70; ++k) Layer(w, {{{k, k, gr_dta::ctNumber, 0, Real(k)}}});
  });
  TTable t(64);
  ASSERT_TRUE(t.Open(chunk, gr_const::kDocVersion));
  // The six layers that are not kept must still be read through, or the stream would stop short of
  // the chunk's end.
  EXPECT_EQ(chunk.size(), t.position);
  for (std::int32_t k : {1, 64}) {
    ASSERT_TRUE(t.t.ReadLayerElem(k, k, k)) << k;
    EXPECT_EQ(double(k), gr_dta::ItemReal(t.t.item));
  }
  EXPECT_EQ(nullptr, t.t.layers[0].rowIndex);
}

// A good chunk of two layers, damaged in one place at a time: the reader
// answers FALSE, keeps the first layer and leaves the second empty.
TEST(TableChunk, DamagedChunksAreRefused) {
  struct TDamage {
    const char* what;
    // Writes the second layer's record. Chunk sets the length afterwards from what was really
    // written, so a damaged record does not also make the length wrong.
    std::function<void(gridtest::TWriter&)> second;
    std::uint32_t version = gr_const::kDocVersion;
  };
  const auto num = [](std::uint16_t row, std::uint16_t col) { return TElem{row, col, gr_dta::ctNumber, 0, Real(1)}; };
  const TDamage damages[] = {
      {"cut short", [](gridtest::TWriter& w) { w.U32(3); w.U16(1); }},
      {"too many entries", [](gridtest::TWriter& w) { w.U32(8193); w.b.insert(w.b.end(), 8193 * 8 + 8, 0); }},
      {"rows not ascending", [&](gridtest::TWriter& w) { Layer(w, {{num(5, 0)}, {num(5, 1)}}); }},
      {"a row past the table", [&](gridtest::TWriter& w) { Layer(w, {{num(8192, 0)}}); }},
      {"an element of another row", [&](gridtest::TWriter& w) { Layer(w, {{num(5, 0), num(6, 1)}}); }},
      {"columns not ascending", [&](gridtest::TWriter& w) { Layer(w, {{num(5, 3), num(5, 3)}}); }},
      {"a column past the table", [&](gridtest::TWriter& w) { Layer(w, {{num(5, 256)}}); }},
      {"a type never stored", [&](gridtest::TWriter& w) { Layer(w, {{TElem{5, 0, 5, 0, Real(1)}}}); }},
      {"a text past its row", [&](gridtest::TWriter& w) { Layer(w, {{TElem{5, 0, 3, 0, {9, 'a'}}}}); }},
      {"a wide text past its row",
       [&](gridtest::TWriter& w) { Layer(w, {{TElem{5, 0, 3, gr_dta::caWideText, Narrow("abc")}}}); }},
      {"a wide text by the version", [&](gridtest::TWriter& w) { Layer(w, {{TElem{5, 0, 3, 0, Narrow("ab")}}}); },
       0x10020000},
      {"an offset past the data",
       [&](gridtest::TWriter& w) {
         Layer(w, {{num(5, 0)}, {num(6, 0)}});
         // Counting back from the end: 4 for the repeated size, 36 for two numbers, 4 for the
         // size, 8 for the last entry, then 2 forward to its offset. That changes 18 to 99 where
         // there are 36 bytes of data.
         w.Patch(w.Pos() - 4 - 36 - 4 - 8 + 2, 99);
       }},
      {"a first offset other than 0",
       [&](gridtest::TWriter& w) {
         Layer(w, {{num(5, 0)}});
         // The same way back with one number of 18 bytes; the only entry's offset becomes 1.
         w.Patch(w.Pos() - 4 - 18 - 4 - 8 + 2, 1);
       }},
      {"a header cut short",
       [](gridtest::TWriter& w) {
         w.U32(1);
         w.U16(5);
         w.U32(0);
         w.U16(0);
         w.U32(2);  // two bytes of data: less than a row and column
         w.U16(5);
         w.U32(2);
       }},
      {"a total past the chunk",
       [&](gridtest::TWriter& w) {
         Layer(w, {{num(5, 0)}});
         // This is the size in front of the data, 18 before the change; the repeated one behind
         // the data keeps its 18.
         w.Patch(w.Pos() - 4 - 18 - 4, 1000);
       }},
  };
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.what);
    const TBytes chunk = Chunk(2, [&](gridtest::TWriter& w) {
      Layer(w, {{num(1, 1)}});
      d.second(w);
    });
    TTable t(2);
    EXPECT_FALSE(t.Open(chunk, d.version));
    // A layer refused halfway must not leave a partly filled index behind.
    EXPECT_EQ(nullptr, t.t.layers[2].rowIndex);
    ASSERT_TRUE(t.t.ReadLayerElem(1, 1, 1));
    EXPECT_FALSE(t.t.ReadLayerElem(2, 5, 0));
  }
  // The end and the count of the chunk itself.
  TBytes chunk = Chunk(1, [](gridtest::TWriter& w) { w.U32(0); });
  // The good chunk has 16 bytes: a length of 200 runs past its end, and a count of 200 asks for
  // layers that are not there. The same table then loads the good chunk, so a refusal does not
  // spoil it for later use.
  TTable t;
  TBytes pastEnd = chunk;
  pastEnd[4] = 200;
  EXPECT_FALSE(t.Open(pastEnd, gr_const::kDocVersion));
  TBytes manyLayers = chunk;
  manyLayers[8] = 200;
  EXPECT_FALSE(t.Open(manyLayers, gr_const::kDocVersion));
  EXPECT_TRUE(t.Open(chunk, gr_const::kDocVersion));
}

}  // namespace
