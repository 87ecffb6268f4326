// The native table file image of the table view: a fixture table saved
// against its golden and opened and saved again byte for byte; a reader
// table on images made field by field (groups, unknown chunks, version
// thresholds, the wide and aligned print page records); and protection
// headless (the password prompts driven by the dialog script, the check
// values computed here from utilkit, the cipher and the checksum).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "dv_grid/fonts.h"
#include "dv_grid/locks.h"
#include "dv_grid/numbers.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "utilkit/cipher.h"
#include "utilkit/random.h"
#include "views/vdate.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using gridtest::TBytes;
using gridtest::TWriter;

constexpr std::uint32_t kVersion = 0x00030020;
constexpr double kStamp = 2461040.5;  // a day of 2026
constexpr std::uint32_t kTime = 12 * 2000 + 34 * 100 + 56;

// A view of its own, ended however the test leaves.
struct TView : dv_grid::CTableView {
  explicit TView(std::int32_t rows = 8192, std::int32_t cols = 256) { Init(rows, cols, vdata::TRect{0, 0, 400, 200}); }
  ~TView() override { Done(); }
};

class TableFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gridtest::StartViews("dv_grid_file")); }
  void SetUp() override {
    unsetenv("QK_DIALOG_ANSWERS");
    // The system's script listed, as the font dialogs' enumeration lists
    // it, so that font names carry it whichever test ran first.
    char script[32] = {};
    gr_dta::GetCharSetName(vgr::DefaultCharSet(), script);
    if (script[0] == '\0') gr_dta::CharSetList.Add(vgr::DefaultCharSet(), "Středoevropské"_cz);
    view.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    Fixed(view);
  }
  void TearDown() override {
    view.Done();
    unsetenv("QK_DIALOG_ANSWERS");
  }
  // The document record's stamp fixed, so that images do not depend on
  // the day they were made.
  static void Fixed(dv_grid::CTableView& v) {
    std::memset(v.PDocRec, 0, dv_grid::kDocRecSize);
    std::memcpy(v.PDocRec, &kStamp, 8);
  }
  void Answers(const std::vector<std::string>& lines) {
    const std::string path = dir.Path("answers_" + std::to_string(++scripts) + ".txt");
    std::ofstream f(path);
    for (const std::string& l : lines) f << l << "\n";
    f.close();
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  TBytes Save(dv_grid::CTableView& v, const std::string& file) {
    return gridtest::WriteThroughFile(dir.Path(file), [&](sw_dlg::CBFileStream& s) { EXPECT_TRUE(v.SaveData(&s)); });
  }
  std::uint32_t OpenFile(dv_grid::CTableView& v, const std::string& file, std::string* error = nullptr) {
    std::uint32_t r = 99;
    char text[256] = "unchanged";
    gridtest::ReadThroughFile(dir.Path(file), [&](sw_dlg::CBFileStream& s) { r = v.OpenData(&s, 255, text); });
    if (error) *error = text;
    return r;
  }
  std::uint32_t OpenBytes(dv_grid::CTableView& v, const TBytes& bytes, std::string* error = nullptr) {
    gridtest::TMemory m(bytes);
    char text[256] = "unchanged";
    const std::uint32_t r = v.OpenData(&m, 255, text);
    if (error) *error = text;
    return r;
  }
  void Cell(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint8_t type, double number,
            const char* text = nullptr) {
    sw_dta::CDataTable& t = *view.PDTA;
    t.ReadLayerElem(layer, row, col);
    t.item.type = type;
    if (text) gr_dta::SetItemText(t.item, text);
    else if (type == gr_dta::ctLogical) t.item.value[0] = number != 0;
    else gr_dta::SetItemReal(t.item, number);
    ASSERT_TRUE(t.PutElem());
  }
  // A table with named layers, cells of the plain types, constants (one of
  // type 4), a macro, formulas and an array formula, sizes, a print area,
  // header and footer, user colours and page margins.
  void BuildFixture() {
    view.LayerList.SetName(1, 31, "Příjmy"_cz);
    view.LayerList.SetName(2, 31, "Výdaje"_cz);
    view.LayerList.SetName(3, 31, "Souhrn");
    Cell(1, 0, 0, gr_dta::ctNumber, 1.25);
    Cell(1, 1, 0, gr_dta::ctNumber, -7);
    Cell(1, 2, 0, gr_dta::ctText, 0, "Žluťoučký kůň"_cz);
    Cell(1, 3, 0, gr_dta::ctLogical, 1);
    Cell(2, 10, 5, gr_dta::ctText, 0, "druhá vrstva"_cz);
    Cell(3, 8191, 255, gr_dta::ctNumber, 42);
    char msg[81];
    sw_expr::TValue v;
    sw_expr::SetValueCardinal(v, 1234);
    view.Expression.AddConst(80, msg, 1, "CW", v);
    sw_expr::SetValueBoolean(v, 1);
    view.Expression.AddConst(80, msg, 1, "ON", v);
    sw_expr::SetValuePString(v, 255, "=A1*2");
    view.Expression.AddMacro(80, msg, 4, "TWICE", v);
    sw_expr::FreeValueString(v);
    ASSERT_EQ(1, view.Expression.AddExprList(1, 0, 1, 255, "=A1+A2", 80, msg));
    ASSERT_EQ(1, view.Expression.AddExprList(1, 1, 1, 255, "=TWICE+CW", 80, msg));
    ASSERT_EQ(1, view.Expression.AddExprList(1, 5, 3, 255, "==MTRANS(A1:A2)", 80, msg));
    // A style and a font of their own, on cells of their own.
    sw_dta::TStyle st = sw_dta::CDefaultStyle;
    std::memset(st.name, 0, sizeof st.name);
    std::strcpy(st.name, "Nadpis");
    st.mask = gr_dta::ppTextColor | gr_dta::ppNumberFormat;
    st.textColor = 0x0000C0;
    st.numberFormat = 0x0302;
    ASSERT_TRUE(view.PDTA->styleList->AppendStyle(st));
    const std::uint32_t font = view.PDTA->fontList->PackedFont("Courier New", 14, 1);
    sw_dta::CDataTable& t = *view.PDTA;
    t.ReadLayerElem(1, 6, 2);
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, 3.5);
    t.item.style = std::uint16_t(view.PDTA->styleList->FindName(5, "Nadpis")->handle);
    t.item.privateParts |= gr_dta::ppFont;
    t.item.font = std::uint16_t(font);
    ASSERT_TRUE(t.PutElem());
    view.ColSize.SetSize(2, 90);
    view.RowSize.SetSize(4, 30);
    view.RowSize.SetBit(7, sw_dlg::ebHidden);
    // The layer's stored sizes, as the view keeps them for the file.
    ASSERT_TRUE(view.ColSize.Pack(view.LayerParams.Layer(1).cols, false));
    ASSERT_TRUE(view.RowSize.Pack(view.LayerParams.Layer(1).rows, false));
    view.PrintAreaSet = 1;
    view.PrintArea = sw_dlg::TTableArea{0, 0, 5, 9, 0, 0};
    std::strcpy(view.PrintPage.header, "Rozpočet"_cz);
    std::strcpy(view.PrintPage.footer, "strana #");
    view.PrintPage.footerJustify = 2;
    view.AutoMove = 1;
    view.Units = 2;
    view.Calculate.maxIterations = 50;
    view.PaintStatus = 61;
    for (std::uint32_t i = 0; i < 16; ++i) view.UserColors[i] = 0x010203 * i;
    vgr::TPrintParam* p = view.InitDefaultPrintPageParam();
    ASSERT_NE(nullptr, p);
    p->Unit = 2;
    p->Margin[vgr::kMarginLeft] = 2540;
    p->Margin[vgr::kMarginTop] = 1270;
    p->Margin[vgr::kMarginRight] = 5080;
    p->Margin[vgr::kMarginBottom] = 254;
    p->Options |= vgr::poLandscape | vgr::poMarginsSet;
  }
  // Protection fields as the lock box sets them, the check values computed
  // here from utilkit's generator and code.
  static std::uint32_t Check(const char* password, double stamp = kStamp, std::uint32_t time = kTime) {
    std::int32_t y = 0, m = 0, d = 0;
    double f = 0;
    vdate::JDToDate(stamp, y, m, d, f);
    std::uint8_t key[16];
    {
      utilkit::CRandomGuard guard;
      utilkit::RandomSetState(std::uint32_t(y * 65536 + m * 256 + d), std::uint16_t(time & 0xFFFF));
      for (std::uint8_t& k : key) {
        k = std::uint8_t(utilkit::RandomByte());
        utilkit::RandomByte();
      }
    }
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(std::strlen(password), 31));
    return utilkit::CipherMac(gr_dta::kCheckKindDefault, password, n, 16, key, 0, nullptr);
  }
  void Protect(const char* open, const char* edit, bool encipher) {
    gr_dta::TCphHeader& h = view.CphHeader;
    h.passwordDate = kStamp;
    h.passwordSalt = kTime;
    h.openLength = std::uint32_t(std::strlen(open));
    h.openCheck = h.openLength ? Check(open) : 0;
    h.editCheck2 = std::uint32_t(std::strlen(edit));
    h.editCheck1 = h.editCheck2 ? Check(edit) : 0;
    h.enciphered = encipher;
    std::strcpy(h.openPassword, open);
    if (encipher) {
      ASSERT_TRUE(gr_dta::InitKey(true, h));
    }
  }

  gridtest::TFolder dir{"dv_grid_tablefile"};
  int scripts = 0;
  dv_grid::CTableView view;
};

// --- Round trip -------------------------------------------------------------------------------------

TEST_F(TableFile, AFixtureSavesToItsGoldenAndReadsBackByteForByte) {
  BuildFixture();
  const TBytes first = Save(view, "first.tbw");
  gridtest::ExpectGolden("table_fixture.tbw", first);
  ASSERT_GE(first.size(), 9u);
  EXPECT_EQ(0, std::memcmp(first.data(), ".TBW\x1A\x20\x00\x03\x00", 9));

  TView back;
  ASSERT_EQ(dv_grid::kOpenDone, OpenFile(back, "first.tbw"));
  EXPECT_EQ(kVersion, back.FileVersion);
  EXPECT_EQ(kVersion, back.Info.kind);
  EXPECT_STREQ("Rozpočet"_cz, back.PrintPage.header);
  EXPECT_EQ(2u, back.PrintPage.footerJustify);
  EXPECT_EQ(1, back.AutoMove);
  EXPECT_EQ(50, back.Calculate.maxIterations);
  EXPECT_EQ(61u, back.PaintStatus);
  EXPECT_EQ(0x010203u * 15, back.UserColors[15]);
  ASSERT_NE(nullptr, back.PrintParam);
  EXPECT_EQ(5080, back.PrintParam->Margin[vgr::kMarginRight]);
  EXPECT_EQ(254, back.PrintParam->Margin[vgr::kMarginBottom]);
  EXPECT_NE(0u, back.PrintParam->Options & vgr::poLandscape);
  EXPECT_NE(0u, back.PrintParam->Options & vgr::poMarginsSet);
  EXPECT_EQ(vgr::kPrintModeDocument, back.PrintParam->Mode);
  ASSERT_TRUE(back.PDTA->ReadLayerElem(1, 2, 0));
  EXPECT_STREQ("Žluťoučký kůň"_cz, gr_dta::ItemText(back.PDTA->item));
  ASSERT_TRUE(back.PDTA->ReadLayerElem(3, 8191, 255));
  EXPECT_EQ(42, gr_dta::ItemReal(back.PDTA->item));
  sw_dlg::CElemSize rows;
  rows.Init(8192, 16, 0);
  ASSERT_TRUE(rows.Unpack(back.LayerParams.Layer(1).rows));
  EXPECT_TRUE(rows.InBS(7, sw_dlg::ebHidden));
  EXPECT_FALSE(rows.InBS(6, sw_dlg::ebHidden));
  EXPECT_EQ(30, rows.GetSize(4));
  ASSERT_TRUE(back.PDTA->ReadLayerElem(1, 6, 2));
  EXPECT_EQ(0x0000C0u, back.PDTA->item.textColor);  // from the style
  char font[81] = {};
  back.PDTA->fontList->GetName(back.PDTA->item.font, font);
  EXPECT_NE(nullptr, std::strstr(font, "Courier New")) << font;
  Fixed(back);
  const TBytes second = Save(back, "second.tbw");
  std::size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  EXPECT_EQ(first.size(), at) << "first difference at " << at << " of " << first.size() << " and " << second.size();
  EXPECT_EQ(first.size(), second.size());
}

TEST_F(TableFile, ASaveMovesTheProgressBarSeventeenSteps) {
  BuildFixture();
  for (const bool locked : {false, true}) {
    if (locked) Protect("Otevri-2026", "", true);
    view.InitBarView(dv_grid::CTableView::kSaveSteps);
    ASSERT_NE(nullptr, view.PBarView);
    Save(view, "steps.tbw");
    EXPECT_EQ(dv_grid::CTableView::kSaveSteps, view.PBarView->Position) << locked;
    view.DoneBarView();
  }
}

TEST_F(TableFile, ASaveRecalculatesNewFormulasWhenTheTableCalculatesByItself) {
  // A1 and A2 numbers; B1 a formula added to the list as a fill or a paste
  // adds it, not yet ordered nor computed. The save orders the formulas and,
  // with automatic calculation, recalculates: B1 then holds its value.
  for (const std::uint8_t automatic : {1, 0}) {
    TView v;
    Fixed(v);
    v.AutoCalc = automatic;
    sw_dta::CDataTable& t = *v.PDTA;
    for (const auto& [row, number] : {std::pair{0, 1.25}, std::pair{1, -7.0}}) {
      t.ReadLayerElem(1, row, 0);
      t.item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(t.item, number);
      ASSERT_TRUE(t.PutElem());
    }
    char msg[81];
    const sw_expr::CExprListElem2* e = v.Expression.AddExpressionElem(1, 0, 1, 255, "=A1+A2", 80, msg, 0);
    ASSERT_TRUE(e != nullptr && e->tree != nullptr) << msg;
    ASSERT_EQ(0, v.Expression.orderValid);
    Save(v, "recalc" + std::to_string(automatic) + ".tbw");
    EXPECT_EQ(1, v.Expression.orderValid);
    t.ReadLayerElem(1, 0, 1);
    EXPECT_EQ(automatic != 0, gr_dta::ItemReal(t.item) == -5.75) << "automatic " << int(automatic);
  }
}

TEST_F(TableFile, AnEmbeddedImageLeavesOutWhatBelongsToAFile) {
  Protect("tajne", "", false);
  view.Options |= dv_grid::opStreamSave;
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  ASSERT_TRUE(view.SaveData(&s));
  const std::string bytes(reinterpret_cast<const char*>(s.Data()), s.Size());
  for (const char* id : {"t017", "t025", "t026"}) EXPECT_EQ(std::string::npos, bytes.find(id)) << id;
  EXPECT_EQ(".NIL", bytes.substr(9, 4));  // the header group is empty
  EXPECT_EQ(".NIL", bytes.substr(bytes.size() - 4));
}

// --- Reader table ------------------------------------------------------------------------------------

// An image made field by field.
struct TImage : TWriter {
  explicit TImage(std::uint32_t version = kVersion) {
    Id(".TBW");
    b.push_back(0x1A);
    U32(version);
  }
  void Chunk(const char* id, const TBytes& payload) {
    Id(id);
    U32(Pos() + 4 + std::uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
  }
};

// A "t003" payload: packed, aligned (240-byte record) or wide texts.
TBytes Params(std::uint8_t table3D, bool tail, int form = 0) {
  TWriter w;
  w.b.push_back(1);  // AutoMove
  w.U32(2);          // Units
  w.U32(3);          // first page
  w.U32(4);          // page
  w.b.push_back(1);  // frame
  const bool wide = form == 2;
  auto fixed = [&](const std::string& text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t c = i < text.size() ? std::uint8_t(text[i]) : 0;
      w.b.push_back(c);
      if (wide) w.b.push_back(0);
    }
  };
  fixed("jmeno", 13);
  fixed("datum", 13);
  fixed("cas", 13);
  for (const char* text : {"hlava", "pata"}) {
    w.b.push_back(1);
    fixed(text, 81);
    if (form == 1) w.U16(0);  // the aligned record's padding
    w.U32(7);
    w.U32(0);
    w.U32(4);
  }
  w.b.push_back(1);  // iterate
  w.U32(33);
  for (int i = 0; i < 8; ++i) w.b.push_back(0);  // deviation 0
  w.b.push_back(table3D);
  w.U32(2);  // layer
  if (tail) {
    w.U32(5);
    w.U32(120);
    w.U32(120);
  }
  return w.b;
}

TBytes Colors(std::size_t n) {
  TWriter w;
  for (std::size_t i = 0; i < n; ++i) w.b.push_back(std::uint8_t(i));
  return w.b;
}

TEST_F(TableFile, ReaderTable) {
  struct Case {
    const char* name;
    TImage image;
    std::uint32_t result;
    std::string error;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, std::uint32_t version, auto build, std::uint32_t result, std::string error) {
    TImage im(version);
    build(im);
    cases.push_back({name, im, result, error});
  };
  add("header, .NIL, .NIL", kVersion, [](TImage& i) { i.Id(".NIL"); i.Id(".NIL"); }, 0, "unchanged");
  // Cut short: nothing after the header's group, no final ".NIL", an id
  // cut in two.
  add(".NIL alone", kVersion, [](TImage& i) { i.Id(".NIL"); }, 10, "unchanged");
  add("no final .NIL", kVersion, [](TImage& i) { i.Id(".NIL"); i.Chunk("t022", {1, 0, 0, 0, 0}); }, 10, "unchanged");
  add("a final id cut", kVersion, [](TImage& i) { i.Id(".NIL"); i.Chunk("t022", {1, 0, 0, 0, 0}); i.Text(".NI"); }, 10,
      "unchanged");
  add("the header's id cut", kVersion, [](TImage& i) { i.Text(".N"); }, 10, "unchanged");
  add("unknown chunk, sound end", kVersion,
      [](TImage& i) { i.Id(".NIL"); i.Chunk("x999", {9, 9, 9}); i.Chunk("t022", {5, 0, 0, 0, 1}); i.Id(".NIL"); }, 0,
      "unchanged");
  add("unknown chunk, end past the file", kVersion,
      [](TImage& i) { i.Id(".NIL"); i.Id("x999"); i.U32(100000); }, 10, "unchanged");
  add("t023 after the header", kVersion, [](TImage& i) { i.Id("t023"); i.Id(".NIL"); i.Id(".NIL"); }, 0, "unchanged");
  add("major 4 refused", 0x00040000, [](TImage& i) { i.Id(".NIL"); i.Id(".NIL"); }, 10, "unchanged");
  add("not a table", kVersion, [](TImage& i) { i.b[1] = 'X'; i.Id(".NIL"); }, 10, "unchanged");
  add("t007 short by one byte", kVersion, [](TImage& i) { i.Id(".NIL"); i.Chunk("t007", Colors(63)); i.Id(".NIL"); },
      10, "RdUserColors.OpenDoc ERROR");
  add("t003 end before its payload", kVersion,
      [](TImage& i) { i.Id(".NIL"); i.Id("t003"); i.U32(i.Pos() + 4 + 10); i.Text(std::string(10, '\0')); i.Id(".NIL"); },
      10, "RdParams ERROR");
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TView v(100, 20);
    std::string error;
    EXPECT_EQ(c.result, OpenBytes(v, c.image.b, &error));
    EXPECT_EQ(c.error, error);
  }
}

TEST_F(TableFile, VersionThresholdsAndPrintPageForms) {
  struct Case {
    std::uint32_t version;
    int form;            // 0 packed, 1 aligned, 2 wide
    bool tail;           // the trailing 12 bytes of "t003" are read
    bool flags;          // "t020" carries the print flags
  };
  const Case cases[] = {
      {0x00030004, 0, false, false}, {0x00030005, 0, true, false}, {0x00030008, 0, true, false},
      {0x00030009, 0, true, true},   {kVersion, 0, true, true},    {0x1003000A, 1, true, true},
      {0x10000000, 2, true, true},   {0x10030013, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    TImage im(c.version);
    im.Id(".NIL");
    im.Chunk("t003", Params(0, c.tail, c.form));
    TWriter margins;
    for (double m : {10.0, 20.0, 30.0, 40.0}) {
      std::uint8_t b[8];
      std::memcpy(b, &m, 8);
      margins.b.insert(margins.b.end(), b, b + 8);
    }
    if (c.flags) margins.U32(vgr::poLandscape | vgr::poStoredOption | 1u);
    im.Chunk("t020", margins.b);
    im.Id(".NIL");
    TView v(100, 20);
    const std::uint32_t dpi = std::uint32_t(v.DpiX);
    std::string error;
    ASSERT_EQ(0u, OpenBytes(v, im.b, &error)) << error;
    EXPECT_EQ(1, v.Table3D);  // stored as 0
    EXPECT_EQ(2, v.ActualLayer);
    EXPECT_EQ(33, v.Calculate.maxIterations);
    EXPECT_STREQ("hlava", v.PrintPage.header);
    EXPECT_STREQ("pata", v.PrintPage.footer);
    EXPECT_STREQ("jmeno", v.PrintPage.name);
    EXPECT_EQ(7u, v.PrintPage.footerFont);
    EXPECT_EQ(c.tail ? 5u : 0u, v.PageBreaks);
    EXPECT_EQ(c.tail ? 120u : dpi, std::uint32_t(v.DpiX));
    ASSERT_NE(nullptr, v.PrintParam);
    EXPECT_EQ(c.flags, (v.PrintParam->Options & vgr::poLandscape) != 0);
    EXPECT_EQ(c.flags, (v.PrintParam->Options & vgr::poStoredOption) != 0);
    EXPECT_EQ(0u, v.PrintParam->Options & 1u);  // only bits 7 and 10 are taken
  }
}

// --- Protection ----------------------------------------------------------------------------------------

TEST_F(TableFile, CheckValuesFollowUtilkitAndTheStamp) {
  std::uint32_t value = 0;
  // A password of a whole cipher block or more: the stamp keys its value.
  const char* password = "Heslo2026";
  ASSERT_TRUE(sw_dlg::CheckValue(gr_dta::kCheckKindDefault, kStamp, kTime, password, value));
  EXPECT_EQ(Check(password), value);
  ASSERT_TRUE(sw_dlg::CheckValue(gr_dta::kCheckKindDefault, kStamp + 1, kTime, password, value));
  EXPECT_NE(Check(password), value);
  EXPECT_EQ(Check(password, kStamp + 1), value);
  ASSERT_TRUE(sw_dlg::CheckValue(gr_dta::kCheckKindDefault, kStamp, kTime + 1, password, value));
  EXPECT_NE(Check(password), value);
  EXPECT_EQ(Check(password, kStamp, kTime + 1), value);
  // Only 31 characters count.
  const std::string forty(40, 'k');
  EXPECT_TRUE(sw_dlg::PasswordMatches(gr_dta::kCheckKindDefault, kStamp, kTime, forty.substr(0, 31).c_str(), 31,
                                      Check(forty.c_str())));
  EXPECT_TRUE(sw_dlg::PasswordMatches(gr_dta::kCheckKindDefault, kStamp, kTime, forty.c_str(), 31, Check(forty.c_str())));
  // A kind that gives no code never matches.
  EXPECT_FALSE(sw_dlg::CheckValue(8, kStamp, kTime, "Heslo", value));
  EXPECT_FALSE(sw_dlg::PasswordMatches(8, kStamp, kTime, "", 0, 0));
}

TEST_F(TableFile, AnEncipheredTableOpensOnlyWithItsPassword) {
  BuildFixture();
  // Passwords of a whole cipher block or more: a shorter one's check value
  // is its first characters folded, not enciphered (see the README).
  Protect("Otevri-2026", "Upravy-2026", true);
  const TBytes saved = Save(view, "locked.tbw");
  const std::string text(saved.begin(), saved.end());
  EXPECT_EQ(std::string::npos, text.find("Otevri"));
  EXPECT_EQ(std::string::npos, text.find("Upravy"));
  EXPECT_EQ(std::string::npos, text.find("Souhrn"));  // enciphered after the cipher start
  ASSERT_NE(std::string::npos, text.find("t025"));

  struct Case {
    std::vector<std::string> answers;
    std::uint32_t result;
    bool readOnly;
  };
  const Case cases[] = {
      {{"Otevri-2026", "Upravy-2026"}, dv_grid::kOpenDone, false},
      {{"Otevri-2026", "Upravy-2027", "Upravy-2026"}, dv_grid::kOpenDone, false},  // the check box asks again
      {{"Otevri-2026", "Jen pro čtení"_cz}, dv_grid::kOpenDone, true},
      {{"Otevri-2027"}, dv_grid::kOpenCancelled, false},   // right length, wrong text
      {{"Otevri-20266"}, dv_grid::kOpenCancelled, false},  // another length: the same warning
      {{"cancel"}, dv_grid::kOpenCancelled, false},
      {{"Otevri-2026", "cancel"}, dv_grid::kOpenDamaged, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size() > 1 ? c.answers[1] : c.answers[0]);
    Answers(c.answers);
    TView v;
    EXPECT_EQ(c.result, OpenFile(v, "locked.tbw"));
    EXPECT_EQ(c.readOnly, (v.Options & dv_grid::opReadOnlyFile) != 0);
    if (c.result == dv_grid::kOpenDone) {
      char name[40] = {}, standard[40] = {};
      v.LayerList.GetName(3, 31, name, 31, standard);
      EXPECT_STREQ("Souhrn", name);
      ASSERT_TRUE(v.PDTA->ReadLayerElem(3, 8191, 255));
      EXPECT_EQ(42, gr_dta::ItemReal(v.PDTA->item));
    }
  }
}

TEST_F(TableFile, AByteChangedAfterTheCipherStartFailsWithTheChecksumText) {
  BuildFixture();
  Protect("Otevri-2026", "", true);
  TBytes saved = Save(view, "locked.tbw");
  const std::string text(saved.begin(), saved.end());
  const std::size_t start = text.find("t025");
  ASSERT_NE(std::string::npos, start);
  saved[saved.size() - 10] ^= 0x40;
  gridtest::WriteBytes(dir.Path("damaged.tbw"), saved);
  Answers({"Otevri-2026"});
  TView v;
  std::string error;
  EXPECT_EQ(dv_grid::kOpenDamaged, OpenFile(v, "damaged.tbw", &error));
  EXPECT_EQ(dv_grid_::_FileDamaged, error);
}

TEST_F(TableFile, AnEditPasswordWithoutCipherGatesOnlyEditing) {
  Cell(1, 0, 0, gr_dta::ctNumber, 5);
  Protect("", "Upravy-2026", false);
  const TBytes saved = Save(view, "edit.tbw");
  gridtest::ExpectGolden("table_edit_locked.tbw", saved);  // also a seed of the file reader's fuzz target
  EXPECT_EQ(std::string::npos, std::string(saved.begin(), saved.end()).find("t025"));
  Answers({"Jen pro čtení"_cz});
  TView v;
  ASSERT_EQ(dv_grid::kOpenDone, OpenFile(v, "edit.tbw"));
  EXPECT_NE(0u, v.Options & dv_grid::opReadOnlyFile);
  EXPECT_EQ(0u, v.CphHeader.openLength);
  EXPECT_EQ(11u, v.CphHeader.editCheck2);
}

}  // namespace

namespace {

// --- Lock boxes ---------------------------------------------------------------------------------------

// The messages of the boxes, headless, as the log shows them.
std::string Logged(const std::function<void()>& run) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

TEST_F(TableFile, TheFileLockBoxProtectsASave) {
  BuildFixture();
  view.State |= dv_grid::stSaveLocked;
  Answers({"Otevri-2026", "Otevri-2026", "1", "Upravy-2026", "Upravy-2026"});
  char err[81] = "x";
  const std::string name = dir.Path("boxed.tbw");
  ASSERT_TRUE(view.Save(std::uint32_t(name.size()) - 1, name.c_str(), 80, err));
  EXPECT_EQ(11u, view.CphHeader.openLength);
  EXPECT_EQ(1, view.CphHeader.enciphered);
  EXPECT_NE(0.0, view.CphHeader.passwordDate);
  EXPECT_TRUE(sw_dlg::PasswordMatches(view.CphHeader.checkKind, view.CphHeader.passwordDate,
                                      view.CphHeader.passwordSalt, "Upravy-2026", view.CphHeader.editCheck2,
                                      view.CphHeader.editCheck1));
  const TBytes saved = gridtest::ReadBytes(name);
  EXPECT_EQ(std::string::npos, std::string(saved.begin(), saved.end()).find("Souhrn"));
  Answers({"Otevri-2026", "Upravy-2026"});
  TView back;
  ASSERT_EQ(dv_grid::kOpenDone, OpenFile(back, "boxed.tbw"));
  ASSERT_TRUE(back.PDTA->ReadLayerElem(3, 8191, 255));
  EXPECT_EQ(42, gr_dta::ItemReal(back.PDTA->item));
}

TEST_F(TableFile, TheFileLockBoxRefusesAndCancels) {
  Protect("Otevri-2026", "", false);
  const gr_dta::TCphHeader before = view.CphHeader;
  view.State |= dv_grid::stSaveLocked;
  const std::string name = dir.Path("refused.tbw");
  char err[81] = "x";
  // A confirmation that differs, then Cancel: the old protection stays,
  // the save is given up without a text, and nothing is written.
  Answers({"Nove-heslo-1", "Nove-heslo-2", "0", "", "", "cancel"});
  std::string log = Logged([&] { EXPECT_FALSE(view.Save(std::uint32_t(name.size()) - 1, name.c_str(), 80, err)); });
  EXPECT_NE(std::string::npos, log.find("Heslo pro otevření není shodné s potvrzením.")) << log;
  EXPECT_STREQ("", err);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_EQ(before.openLength, view.CphHeader.openLength);
  EXPECT_EQ(before.openCheck, view.CphHeader.openCheck);
  EXPECT_STREQ(before.openPassword, view.CphHeader.openPassword);
  // The cipher without an open password is refused.
  Answers({"", "", "1", "Upravy-2026", "Upravy-2026", "cancel"});
  log = Logged([&] { EXPECT_FALSE(view.Save(std::uint32_t(name.size()) - 1, name.c_str(), 80, err)); });
  EXPECT_NE(std::string::npos, log.find("Není zadáno heslo pro otevření.")) << log;
  EXPECT_EQ(before.openCheck, view.CphHeader.openCheck);
  // OK with nothing typed and the tick as it was removes the protection.
  Answers({"", "", "0", "", ""});
  ASSERT_TRUE(view.Save(std::uint32_t(name.size()) - 1, name.c_str(), 80, err));
  EXPECT_EQ(0u, view.CphHeader.openLength);
  EXPECT_EQ(0u, view.CphHeader.editCheck2);
  const TBytes saved = gridtest::ReadBytes(name);
  EXPECT_EQ(std::string::npos, std::string(saved.begin(), saved.end()).find("t017"));
}

// Alt with a label's access key selects the field after the label, in
// both lock boxes.
TEST_F(TableFile, TheLockBoxesLabelsTakeTheirFieldsAccessKeys) {
  view::CBackground bg;
  auto fieldsOf = [](vwin::CWindow& w) {
    std::vector<vcont::CEditBox*> out;
    for (view::CView* c : w.Children())
      if (auto* e = dynamic_cast<vcont::CEditBox*>(c)) out.push_back(e);
    return out;
  };
  auto check = [&](vwin::CWindow& box, const std::vector<std::uint32_t>& keys) {
    bg.Register(&box);
    const std::vector<vcont::CEditBox*> fields = fieldsOf(box);
    ASSERT_EQ(keys.size(), fields.size());
    for (std::size_t i = keys.size(); i-- > 0;) {
      vtest::KeyPress(&box, keys[i], 0, vcore::kcAlt);
      EXPECT_TRUE(fields[i]->IsSelected()) << char(keys[i]);
    }
    box.Done();
  };
  gr_dta::TCphHeader header;
  gr_dta::InitHeader(header);
  sw_dlg::CLockFile file;
  file.Init(header);
  // "Heslo pro otevření:", "Potvrďte heslo pro otevření:", "Heslo pro
  // úpravy:", "Potvrďte heslo pro úpravy:".
  check(file, {'O', 'T', 'P', 'R'});
  sw_dlg::CLockLayer layer;
  layer.Init(1, gr_dta::TLayerLock{});
  check(layer, {'O', 'T'});
}

TEST_F(TableFile, LayerLocksAndTheirRelease) {
  gr_dta::TLayerLock lock;
  lock.stampDate = kStamp;
  lock.timeCode = kTime;
  lock.checkKind = gr_dta::kCheckKindDefault;
  const std::string forty = "Vrstva-" + std::string(33, 'x');
  ASSERT_EQ(40u, forty.size());
  Answers({forty, forty});
  ASSERT_TRUE(sw_dlg::DoLockLayer(&view, 2, &lock));
  EXPECT_EQ(1, lock.layers[1].locked);
  EXPECT_EQ(31u, lock.layers[1].length);
  EXPECT_EQ(Check(forty.substr(0, 31).c_str()), lock.layers[1].check);
  // The record goes to the document record and back whole.
  std::uint8_t bytes[gr_dta::kLayerLockSize] = {};
  gr_dta::WriteLayerLock(lock, bytes);
  gr_dta::TLayerLock again;
  gr_dta::ReadLayerLock(bytes, again);
  EXPECT_EQ(lock.layers[1].check, again.layers[1].check);
  EXPECT_EQ(kTime, again.timeCode);
  // A wrong password keeps the lock; the first 31 characters release it.
  Answers({"Vrstva-" + std::string(24, 'y')});
  EXPECT_FALSE(sw_dlg::DoUnLockLayer(&view, 2, &again));
  EXPECT_EQ(1, again.layers[1].locked);
  Answers({forty.substr(0, 31)});
  EXPECT_TRUE(sw_dlg::DoUnLockLayer(&view, 2, &again));
  EXPECT_EQ(0, again.layers[1].locked);
  // Locked without a password: released without a question.
  Answers({"", ""});
  ASSERT_TRUE(sw_dlg::DoLockLayer(&view, 5, &again));
  EXPECT_EQ(0u, again.layers[4].length);
  unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_TRUE(sw_dlg::DoUnLockLayer(&view, 5, &again));
  // A mismatched confirmation then Cancel leaves the record as it was.
  Answers({"Vrstva-heslo-1", "Vrstva-heslo-2", "cancel"});
  EXPECT_FALSE(sw_dlg::DoLockLayer(&view, 3, &again));
  EXPECT_EQ(0, again.layers[2].locked);
}

}  // namespace
