// The material edit pane: the panes a 3D instrument hands the inspector
// for its materials, the rows they show, the values their cell editors
// take or refuse, the item they write with the places of its values for
// compile errors, and the material section written back by the source
// writer and read again.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cube_section.h"
#include "pane_sheet.h"
#include "qk/cp1250.h"
#include "qk_3d/instrument.h"
#include "qk_3d_/icons.h"
#include "qk_3dm/material_pane.h"
#include "qk_comp/compiler.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/source_buffer.h"
#include "qk_sdiv/path_boxes.h"
#include "section_compiler.h"
#include "sheetlib/sheetview.h"
#include "test_host.h"
#include "testcube.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace {

using qk3d_test::CTestCube;
using qk_3dm::CMaterialEditPane;

using CMaterialSource = qk3d_test::CKeptSource;

// An enumerator writing into a kept source, for the inspector or not and
// asking for undefined entries or not; it keeps the items it is handed.
class CMaterialEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  struct TItem {
    qk_desc::TSyntaxToken Token;
    qk::DWORD Part;
    std::string Text;
    std::uint64_t Attributes;
    view::CView* Pane;
  };
  CMaterialSource* Out = nullptr;
  bool Inspector = false;
  bool WantsUndefined = false;
  std::vector<TItem> Items;
  std::string Lines;
  qk::DWORD GetEnumeratorPurpose() override { return Inspector ? qk_desc::epInspector : 0; }
  bool Undefined() override { return WantsUndefined; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD high, const char* text, qk::DWORD, const char*,
            std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*,
            view::CView* pane) override {
    Items.push_back({token, part, std::string(text, ::strnlen(text, high + 1)), attributes, pane});
  }
  void AddText(const char* text, qk::DWORD length) override {
    Lines.append(text, length);
    if (Out != nullptr) Out->StoreTextBlock(text, length);
  }
};

// The lines of a written text, without the empty lines a text that is
// not human-readable puts before each line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    if (at > from) lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The material of the pane's edge cases: "mat", defined in the source.
void SetTestMaterial(glview::CMaterial& m) {
  m.SetName(2, "mat");
  m.Ambient = glview::T4GLfloat{{0.1f, 0.1f, 0.1f, 1}};
  m.Diffuse = glview::T4GLfloat{{1, 1, 1, 1}};
  m.Specular = glview::T4GLfloat{{1, 1, 1, 1}};
  m.Emissive = glview::T4GLfloat{{0, 0, 0, 1}};
  m.Shininess = 65;
  m.ImageFormat = 0;
  m.TextureFilter = 0;
  m.BlendingMode = 0;
  m.TransparencyGamma = 1;
}

class MaterialPane : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(qk3d_test::StartCubeHost(host_, error)) << error;
  }
  void TearDown() override {
    for (CMaterialEditPane* p : panes_) {
      p->Done();
      delete p;
    }
    compilers_.clear();
    host_.Stop();
  }

  // The cube of an application compiled with entries in its section.
  CTestCube* Cube(const std::string& entries) {
    compilers_.push_back(std::make_unique<vi_basic_test::CSectionCompiler>());
    vi_basic_test::CSectionCompiler& c = *compilers_.back();
    if (!c.Compile(qk3d_test::CubeApp(entries)) || !c.Errors.empty()) return nullptr;
    return static_cast<CTestCube*>(c.Instrument("scene"));
  }

  // A pane of its own over the "mat" material, defined or not.
  CMaterialEditPane* MatPane(bool defined) {
    glview::CMaterial m;
    SetTestMaterial(m);
    auto* pane = new CMaterialEditPane;
    pane->Init(&m, nullptr, nullptr, defined);
    m.DisposeData(0);
    pane->TableHandle = 3;
    panes_.push_back(pane);
    return pane;
  }

  std::string Cell(CMaterialEditPane* p, qk::DWORD row, qk::DWORD column) {
    vgr::TColor ink = 0, paper = 0;
    return Cell(p, row, column, ink, paper);
  }
  std::string Cell(CMaterialEditPane* p, qk::DWORD row, qk::DWORD column, vgr::TColor& ink, vgr::TColor& paper) {
    char text[300] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    if (!p->DS_ReadCellData(p->TableHandle, row, column, sizeof text - 1, text, icon, font, ink, paper)) return "-";
    return text;
  }

  // What the pane writes, with the store offsets counted in out.
  std::string Written(CMaterialEditPane* p, CMaterialSource& out, bool inspector = false, bool undefined = false) {
    if (compilers_.empty()) compilers_.push_back(std::make_unique<vi_basic_test::CSectionCompiler>());
    vi_basic_test::CSectionCompiler& c = *compilers_.back();
    CMaterialEnumerator e;
    e.Out = &out;
    e.Inspector = inspector;
    e.WantsUndefined = undefined;
    qk_expr::CSourceTextBuffer* was = c.PSourceText;
    c.PSourceText = &out;
    p->PrepareWriteSelf(0, &c, &e, nullptr);
    p->WriteSelf(&e);
    c.PSourceText = was;
    return e.Lines;
  }

  vi_basic_test::CTestHost host_;
  std::vector<std::unique_ptr<vi_basic_test::CSectionCompiler>> compilers_;
  std::vector<CMaterialEditPane*> panes_;
};

TEST_F(MaterialPane, EveryMaterialOfTheInstrumentComesAsAPaneDefinedWhereTheSectionNamesIt) {
  CTestCube* cube = Cube(
      "    material item name = 'cube'; ambient = 0.25, 0.5, 0.75, 1; shininess = 0.5; texture_filter = nearest;"
      " end_item; end_material;");
  ASSERT_NE(cube, nullptr) << compilers_.back()->FirstMessage();
  CMaterialEnumerator e;
  e.Inspector = true;
  cube->DescribeProperties(4104, &e);
  ASSERT_EQ(e.Items.size(), 2u);
  std::vector<CMaterialEditPane*> panes;
  for (const auto& item : e.Items) {
    EXPECT_EQ(item.Token, qk_desc::stSheetPane);
    EXPECT_EQ(item.Part, 4105u);
    EXPECT_EQ(item.Text, "item");
    // Always a lone value marked defined, whether the source defines it.
    EXPECT_EQ(item.Attributes, qk_3d::kAttrLoneValue | qk_3d::kAttrDefined);
    auto* pane = dynamic_cast<CMaterialEditPane*>(item.Pane);
    ASSERT_NE(pane, nullptr);
    panes_.push_back(pane);
    panes.push_back(pane);
  }
  char name[64] = "";
  panes[0]->GetCellString(sizeof name - 1, name);
  EXPECT_STREQ(name, "cube");
  panes[1]->GetCellString(sizeof name - 1, name);
  EXPECT_STREQ(name, "ball");
  EXPECT_TRUE(panes[0]->IsDefined());
  EXPECT_FALSE(panes[1]->IsDefined());
  EXPECT_FALSE(panes[0]->IsModified());
  vgr::TIcon icon = nullptr;
  panes[0]->GetCellIcon(icon);
  EXPECT_EQ(icon, qk_3d_::PiconProperty);

  // The cube's rows: keyword, the value the section gave, the comment.
  CMaterialEditPane* p = panes[0];
  p->TableHandle = 5;
  EXPECT_EQ(p->DS_ReadRowsCount(5), 14u);
  struct TRow {
    const char* Keyword;
    std::string Value;
    std::string Comment;
  };
  const TRow rows[] = {
      {"name", "'cube'", "Jméno skupiny"_cz},
      {"ambient", "0.250, 0.500, 0.750, 1.000", "Prostorová složka barvy materiálu nebo světla"_cz},
      {"diffuse", "", "Rozptylová složka barvy materiálu nebo světla"_cz},
      {"specular", "", "Odlesková složka barvy materiálu nebo světla"_cz},
      {"emissive", "", "Emisní složka barvy materiálu"_cz},
      {"shininess", "0.500", "Lesklost povrchu materiálu"_cz},
      {"image_format", "", "Formát načtené textury - 24bitů v RGB formátu nebo 32bitů v RGBA formátu"_cz},
      {"texture_filter", "nearest", "Typ filtru textury"_cz},
      {"blending_mode", "", "Metoda vykreslování průhledných povrchů"_cz},
      {"transparency_gamma", "", "Gamma korekce alpha kanálu textury"_cz},
      {"texture", "", "Soubor textury"_cz},
      {"texture_mask", "", "Soubor masky textury - alpha kanál je vytvořen z tohoto obrazového souboru"_cz},
      {"normalmap", "", "Soubor textury normálové mapy"_cz},
      {"heightmap", "", "Soubor textury výškové mapy"_cz},
  };
  for (qk::DWORD r = 1; r <= 14; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Cell(p, r, 1), rows[r - 1].Keyword);
    EXPECT_EQ(Cell(p, r, 3), rows[r - 1].Comment);
    if (!rows[r - 1].Value.empty()) {
      EXPECT_EQ(Cell(p, r, 2), rows[r - 1].Value);
    }
    EXPECT_EQ(bool(p->DS_EditableCell(5, r, 1)), false);
    EXPECT_EQ(bool(p->DS_EditableCell(5, r, 2)), true);
  }
  EXPECT_EQ(Cell(p, 15, 2), "-");
  EXPECT_EQ(Cell(p, 0, 1), "-");
  EXPECT_EQ(Cell(p, 1, 4), "-");
  // The file rows of a material without files are empty, without quotes.
  EXPECT_EQ(Cell(p, 11, 2), "");

  // A class that offers no materials describes none.
  CTestCube* plain = Cube("    materials_refused;");
  ASSERT_NE(plain, nullptr);
  CMaterialEnumerator none;
  none.Inspector = true;
  plain->DescribeProperties(16, &none);
  for (const auto& item : none.Items) EXPECT_NE(item.Text, "material");
}

TEST_F(MaterialPane, WritesTheItemWithThePlacesOfItsValues) {
  CMaterialEditPane* p = MatPane(true);
  CMaterialSource out;
  const std::string text = Written(p, out);
  const std::vector<std::string> expected = {
      "item",
      "  name = 'mat';",
      "  ambient = 0.100, 0.100, 0.100, 1.000;",
      "  diffuse = 1.000, 1.000, 1.000, 1.000;",
      "  specular = 1.000, 1.000, 1.000, 1.000;",
      "  emissive = 0.000, 0.000, 0.000, 1.000;",
      "  shininess = 0.508;",
      "  image_format = rgb;",
      "  texture_filter = linear;",
      "  blending_mode = all_components;",
      "  transparency_gamma = 1.000;",
      "end_item;",
  };
  EXPECT_EQ(LinesOf(text), expected) << text;

  // A value's first character and the place just after its last one give
  // its cell; a place in a line's head gives none.
  struct TPlace {
    const char* Value;
    qk::DWORD Row;
  };
  const TPlace places[] = {{"mat", 1}, {"0.100, 0.100", 2}, {"0.508", 6}, {"all_components", 9}, {"1.000;\r\nend", 10}};
  for (const TPlace& k : places) {
    SCOPED_TRACE(k.Value);
    const std::size_t at = out.Text.find(k.Value);
    ASSERT_NE(at, std::string::npos);
    const std::size_t length = std::string(k.Value).find_first_of(";\r") == std::string::npos
                                   ? std::strlen(k.Value)
                                   : std::string(k.Value).find(';');
    for (std::size_t position : {at, at + length}) {
      qk::DWORD table = 0, row = 0, column = 0;
      p->GetErrorCell(qk::DWORD(position), table, row, column);
      EXPECT_EQ(table, p->TableHandle);
      EXPECT_EQ(row, k.Row);
      EXPECT_EQ(column, 2u);
    }
  }
  qk::DWORD table = 0, row = 0, column = 0;
  p->GetErrorCell(qk::DWORD(out.Text.find("shininess")), table, row, column);
  EXPECT_EQ(table, qk_3dm::kNoPosition);
  EXPECT_EQ(row, qk_3dm::kNoPosition);
  EXPECT_EQ(column, qk_3dm::kNoPosition);
  // The unwritten file rows take no position.
  EXPECT_EQ(p->Rows[10].Start, qk_3dm::kNoPosition);
  EXPECT_EQ(p->Rows[10].End, qk_3dm::kNoPosition);

  // An error and a warning colour their cells from the inspector's
  // colours; clearing takes both back.
  qk_sdi::TDataStateColors colors;
  for (qk::DWORD i = 0; i < qk_sdi::kDataStateCount; ++i) {
    colors.Text[i] = 0x100 + i;
    colors.Background[i] = 0x200 + i;
  }
  p->SetDSColors(&colors);
  p->AddError(qk::DWORD(out.Text.find("0.508")), false);
  p->AddError(qk::DWORD(out.Text.find("linear")), true);
  vgr::TColor ink = 0, paper = 0;
  Cell(p, 6, 2, ink, paper);
  EXPECT_EQ(ink, 0x104u);
  EXPECT_EQ(paper, 0x204u);
  Cell(p, 8, 2, ink, paper);
  EXPECT_EQ(ink, 0x103u);
  EXPECT_EQ(paper, 0x203u);
  p->ClearErrors();
  ink = paper = 7;
  Cell(p, 6, 2, ink, paper);
  EXPECT_EQ(ink, qk_sdi::kDefaultCellColor);
  EXPECT_EQ(paper, qk_sdi::kDefaultCellColor);

  // Neither defined nor modified: written only for a complete listing
  // that does not feed the inspector.
  CMaterialEditPane* q = MatPane(false);
  CMaterialSource a, b, c;
  EXPECT_EQ(Written(q, a, false, false), "");
  EXPECT_EQ(Written(q, b, true, true), "");
  EXPECT_EQ(LinesOf(Written(q, c, false, true)), expected);
}

TEST_F(MaterialPane, ValuesAreParsedAndARefusedValueKeepsTheComponent) {
  CMaterialEditPane* p = MatPane(true);
  const std::string range = "Hodnota musí být v intervalu od 0 do 1"_cz;
  struct TCase {
    qk::DWORD Component;
    const char* Text;
    bool Taken;
    std::string Message;  // of a refusal
    std::string Shown;    // the component's text afterwards
  };
  const TCase cases[] = {
      {3, "1;0.5 0,1", true, "", "1.000, 0.500, 0.000, 1.000"},
      {3, "0.5, 2, 0.5, 1", false, range, "1.000, 0.500, 0.000, 1.000"},
      // Every item is checked: the last fault is the one reported.
      {4, "x, 2, 0, 1", false, range, "1.000, 1.000, 1.000, 1.000"},
      {4, "0, 0, 0, y", false, "Nesprávné číslo pro alpha kanál"_cz, "1.000, 1.000, 1.000, 1.000"},
      {5, "q, 0, 0, 1", false, "Nesprávné číslo pro červenou složku"_cz, "1.000, 1.000, 1.000, 1.000"},
      // A missing item counts as 0.
      {6, "1, 0, 0", true, "", "1.000, 0.000, 0.000, 0.000"},
      {7, "1", true, "", "1.000"},
      {7, "0.508", true, "", "0.508"},
      {7, "2", false, range, "0.508"},
      {7, "abc", false, "Nesprávné číslo pro lesklost"_cz, "0.508"},
      {7, " 0.5", false, "Nesprávné číslo pro lesklost"_cz, "0.508"},
      {9, "Nearest", false, "", "linear"},
      {9, "nearest", true, "", "nearest"},
      {8, "rgba", true, "", "rgba"},
      {10, "alpha_only", true, "", "alpha_only"},
      {11, "0.25", true, "", "0.250"},
      {11, "gamma", false, "Nesprávné číslo pro gama korekci alpha kanálu"_cz, "0.250"},
      {11, "-0.5", false, range, "0.250"},
      {1, "wood", true, "", "wood"},
      {2, "anything", true, "", ""},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.Component) + " " + k.Text);
    char err[256] = "";
    EXPECT_EQ(p->SetStringToMaterialComponent(sizeof err - 1, err, k.Component, qk::DWORD(std::strlen(k.Text)),
                                              k.Text),
              k.Taken);
    EXPECT_EQ(err, k.Message);
    char shown[256] = "";
    p->GetStringFromMaterialComponent(k.Component, sizeof shown - 1, shown);
    EXPECT_EQ(shown, k.Shown);
  }
  // Shininess on the OpenGL scale; the texture filter alone changed.
  EXPECT_FLOAT_EQ(p->Material.Shininess, 65.024f);
  EXPECT_EQ(p->Material.TextureFilter, 1u);
  EXPECT_EQ(p->Material.ImageFormat, 1u);
  EXPECT_DOUBLE_EQ(p->Material.TransparencyGamma, 0.25);
}

TEST_F(MaterialPane, FileRowsShowTheFileNameAndOnlyGivenFilesAreWritten) {
  CMaterialEditPane* p = MatPane(true);
  char err[256] = "";
  const char path[] = "C:\\tex\\wood.bmp";
  ASSERT_TRUE(p->SetStringToMaterialComponent(sizeof err - 1, err, 12, sizeof path - 1, path));
  EXPECT_EQ(Cell(p, 11, 2), "'wood.bmp'");
  CMaterialSource out;
  const std::vector<std::string> lines = LinesOf(Written(p, out));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[11], "  texture = 'wood.bmp';");
  EXPECT_NE(p->Rows[10].Start, qk_3dm::kNoPosition);
  EXPECT_EQ(p->Rows[11].Start, qk_3dm::kNoPosition);
  // A compiler that keeps full paths shows them.
  vi_basic_test::CSectionCompiler c;
  c.Flags |= qk_comp::kModeFullPaths;
  p->Compiler = &c;
  EXPECT_EQ(Cell(p, 11, 2), "'C:\\tex\\wood.bmp'");
  p->Compiler = nullptr;
  // Clearing the file drops its line.
  ASSERT_TRUE(p->SetStringToMaterialComponent(sizeof err - 1, err, 12, 0, ""));
  CMaterialSource again;
  EXPECT_EQ(LinesOf(Written(p, again)).size(), 12u);
}

TEST_F(MaterialPane, CellEditorsInASheetTakeCheckedValuesAndRefuseBadOnes) {
  CMaterialEditPane* p = MatPane(false);
  constexpr qk::DWORD kRoot = 1;
  vwin::CWindow win;
  auto* sheet = qk3d_test::ShowInSheet(win, vcore::TRect{10, 10, 640, 360}, p, kRoot);
  ASSERT_EQ(p->TableHandle, kRoot);
  EXPECT_EQ(sheet->GetTableColumns(kRoot), 3u);
  EXPECT_EQ(sheet->GetTableRows(kRoot), 14u);

  // The name: an edit box with the name, without its apostrophes.
  ASSERT_TRUE(sheet->SelTableCell(kRoot, 1, 2));
  sheet->ShowCellEditor(kRoot, 1, 2);
  auto* edit = dynamic_cast<vcont::CEditBox*>(sheet->CellEditor);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "mat");
  EXPECT_TRUE(p->QuoteValues);
  // The same text again is no change.
  EXPECT_TRUE(sheet->CheckCellEditorData());
  EXPECT_FALSE(p->IsModified());
  sheet->HideCellEditor(false);

  // A colour out of range is refused and leaves the colour; a good one is
  // taken and marks the pane modified.
  ASSERT_TRUE(sheet->SelTableCell(kRoot, 2, 2));
  sheet->ShowCellEditor(kRoot, 2, 2);
  edit = dynamic_cast<vcont::CEditBox*>(sheet->CellEditor);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "0.100, 0.100, 0.100, 1.000");
  edit->SetText("0.2, 3, 0.2, 1");
  EXPECT_FALSE(sheet->CheckCellEditorData());
  EXPECT_FLOAT_EQ(p->Material.Ambient[1], 0.1f);
  EXPECT_FALSE(p->IsModified());
  edit->SetText("0.2, 0.3, 0.2, 1");
  EXPECT_TRUE(sheet->CheckCellEditorData());
  EXPECT_FLOAT_EQ(p->Material.Ambient[1], 0.3f);
  EXPECT_TRUE(p->IsModified());
  EXPECT_TRUE(p->IsDefined());
  sheet->HideCellEditor(false);

  // A mode: a combo box of the table's two names, the current one chosen.
  ASSERT_TRUE(sheet->SelTableCell(kRoot, 8, 2));
  sheet->ShowCellEditor(kRoot, 8, 2);
  auto* combo = dynamic_cast<vcont::CComboBox*>(sheet->CellEditor);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->Count(), 2);
  EXPECT_EQ(combo->GetString(1), "linear");
  EXPECT_EQ(combo->GetString(2), "nearest");
  EXPECT_EQ(combo->GetSelIndex(), 1);
  combo->SetSelIndex(2);
  EXPECT_TRUE(sheet->CheckCellEditorData());
  EXPECT_EQ(p->Material.TextureFilter, 1u);
  sheet->HideCellEditor(false);

  // A file: a file path box over the image files.
  ASSERT_TRUE(sheet->SelTableCell(kRoot, 11, 2));
  sheet->ShowCellEditor(kRoot, 11, 2);
  auto* file = dynamic_cast<qk_sdiv::CFilePathBox*>(sheet->CellEditor);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(file->Filter.find("*.bmp"), std::string::npos);
  file->SetFilePath(9, "stone.png");
  EXPECT_TRUE(sheet->CheckCellEditorData());
  sheet->HideCellEditor(false);
  EXPECT_EQ(Cell(p, 11, 2), "'stone.png'");
  EXPECT_EQ(sheet->CellEditor, nullptr);

  // The pane's own view: the name at the left, the button at the right.
  EXPECT_EQ(p->Label.Text(), "mat");
  EXPECT_EQ(p->Button.Command, qk_3dm::kMaterialButtonCommand);
  EXPECT_EQ(p->Button.Rect.x + p->Button.Rect.w, p->Rect.w);
  win.Done();
}

// The material section written by the source writer and read again.
TEST(MaterialDescriptions, MaterialItemsWrittenBackReadTheSame) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(qk3d_test::StartCubeHost(host, error)) << error;
  const std::string app = qk3d_test::CubeApp(
      "    material item name = 'cube'; ambient = 0.25, 0.5, 0.75, 1; diffuse = 0.2, 0.4, 0.6, 0.8;"
      " shininess = 0.5; image_format = rgba; texture_filter = nearest; blending_mode = alpha_only;"
      " transparency_gamma = 0.75; end_item; end_material;");
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  for (const char* block : {"material", "item"})
    EXPECT_TRUE(vi_basic_test::HasLineOf(trip.First, block)) << block << "\n" << trip.First;
  EXPECT_NE(trip.First.find("blending_mode = alpha_only;"), std::string::npos) << trip.First;
  // The ball is no material of the source: it is not written.
  EXPECT_EQ(trip.First.find("'ball'"), std::string::npos) << trip.First;
  auto a = std::make_unique<vi_basic_test::CSectionCompiler>();
  auto b = std::make_unique<vi_basic_test::CSectionCompiler>();
  ASSERT_TRUE(a->Compile(app)) << a->FirstMessage();
  ASSERT_TRUE(b->Compile(trip.First)) << b->FirstMessage() << "\n" << trip.First;
  auto* ca = static_cast<CTestCube*>(a->Instrument("scene"));
  auto* cb = static_cast<CTestCube*>(b->Instrument("scene"));
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  const glview::CMaterial& x = ca->CubeMaterial;
  const glview::CMaterial& y = cb->CubeMaterial;
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(y.Ambient[i], x.Ambient[i]);
    EXPECT_FLOAT_EQ(y.Diffuse[i], x.Diffuse[i]);
  }
  EXPECT_FLOAT_EQ(y.Shininess, x.Shininess);
  EXPECT_EQ(y.ImageFormat, x.ImageFormat);
  EXPECT_EQ(y.TextureFilter, x.TextureFilter);
  EXPECT_EQ(y.BlendingMode, x.BlendingMode);
  EXPECT_DOUBLE_EQ(y.TransparencyGamma, x.TransparencyGamma);
  a.reset();
  b.reset();
  host.Stop();
}

}  // namespace
