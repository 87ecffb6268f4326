// The metafile reader over synthetic files: the three file kinds and their
// frames, the drawing state (mapping, stack, object table), the records
// that make objects, a whole file of figures with its Windows twin, and
// the faulty records, which are refused one by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "dbgcon/dbgcon.h"
#include "golden_files.h"
#include "metafile_writer.h"
#include "shape_fixture.h"
#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/view.h"
#include "vi_cnvsi/metafile_reader.h"
#include "vi_cnvso/arc.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/ellipse.h"
#include "vi_cnvso/line.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/text.h"
#include "w32/codepage.h"
#include "w32/window.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_test_metafile::EmfWriter;
using qk_test_metafile::Pt16;
using qk_test_metafile::Utf16Words;
using qk_test_metafile::WmfWriter;
using vi_cnvsi::CMetafileReader;
using vi_cnvsi::CMetafileState;

// EMF record types the tests write.
enum : DWORD {
  kPolygon = 3, kPolyline = 4, kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10,
  kSetViewportExt = 11, kSetMapMode = 17, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kMoveTo = 27,
  kScaleWindowExt = 32, kSaveDC = 33, kRestoreDC = 34, kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39,
  kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kArc = 45, kChord = 46, kPie = 47, kLineTo = 54,
  kPolyDraw = 56, kExtTextOutW = 84, kPolygon16 = 86, kPolyline16 = 87, kPolyPolygon16 = 91, kMonoBrush = 93,
  kPolyTextOutW = 97,
};
// The top bit marks a handle as a stock object instead of an index into the file's table: kStock +
// 8 is the null pen, a plain 8 would be entry 8.
constexpr DWORD kStock = 0x80000000u;

// The parameters of an EXTTEXTOUTW at (x, y): nChars (the text's length
// unless given) and the UTF-16 text right after the emrtext.
std::vector<std::uint32_t> TextParams(int x, int y, const std::string& text, DWORD chars = ~0u) {
  // The fixed part is 17 words. With the 8 bytes of type and size before it, the text starts at
  // byte 8 + 17 * 4 = 76, the offset stored after the character count. The last zero is the offset
  // of the spacing array, here absent. A caller may pass a count that disagrees with the text to
  // make a faulty record.
  std::vector<std::uint32_t> p = {0, 0, 0, 0, 1, 0, 0, std::uint32_t(x), std::uint32_t(y),
                                  chars == ~0u ? DWORD(text.size()) : chars, 76, 0, 0, 0, 0, 0, 0};
  for (auto w : Utf16Words(text)) p.push_back(w);
  return p;
}
// Four zero words of bounds and the count come before the packed points, which is the layout
// shared by the 16-bit polyline and polygon records.
std::vector<std::uint32_t> Points16(std::initializer_list<std::pair<int, int>> points) {
  std::vector<std::uint32_t> p = {0, 0, 0, 0, std::uint32_t(points.size())};
  for (auto [x, y] : points) p.push_back(Pt16(x, y));
  return p;
}

// One line of an object: its kind, look, ink and paper, and geometry.
std::string Describe(vi_cnvso::CDrawObject* o) {
  // Tests compare whole drawings as lists of these lines, so a change to the format here has to be
  // carried into the expected strings of the tests.
  char head[64];
  DWORD ink = 0, paper = 0;
  o->Attributes->GetColor(vi_cnvso::kKindInk, ink);
  o->Attributes->GetColor(vi_cnvso::kKindSolidPaper, paper);
  // In the lines below, look 1 is an outline, 2 a filling without outline and 3 both. Colours are
  // printed as the stored number, with red in the lowest byte, so 0000FF is red.
  std::snprintf(head, sizeof head, " look %d ink %06X paper %06X", o->Look, ink, paper);
  auto pt = [](INT x, INT y) { return " " + std::to_string(x) + "," + std::to_string(y); };
  std::string g;
  switch (o->Kind) {
    case vi_cnvso::kObjectPolyline:
    case vi_cnvso::kObjectPolygon: {
      // Polygons are read through the polyline class as well; the kind alone tells the two apart.
      auto* p = static_cast<vi_cnvso::CDrawPolyline*>(o);
      g = o->Kind == vi_cnvso::kObjectPolygon ? "polygon" : "polyline";
      for (DWORD i = 0; i < p->Count; ++i) g += pt(p->Vertices[i].XY[0].Value, p->Vertices[i].XY[1].Value);
      break;
    }
    case vi_cnvso::kObjectLine: {
      auto* l = static_cast<vi_cnvso::CDrawLine*>(o);
      g = "line" + pt(l->Points[0].Value, l->Points[1].Value) + pt(l->Points[2].Value, l->Points[3].Value);
      break;
    }
    case vi_cnvso::kObjectBox:
    case vi_cnvso::kObjectRoundBox: {
      auto* b = static_cast<vi_cnvso::CDrawBox*>(o);
      g = std::string(o->Kind == vi_cnvso::kObjectBox ? "box" : "roundbox") + pt(b->Rect[0].Value, b->Rect[1].Value) +
          pt(b->Rect[2].Value, b->Rect[3].Value);
      // The radius exists in the round box class only, so the second cast must stay behind the
      // test of the kind.
      if (o->Kind == vi_cnvso::kObjectRoundBox) g += " r" + std::to_string(static_cast<vi_cnvso::CDrawRoundBox*>(b)->Radius.Value);
      break;
    }
    case vi_cnvso::kObjectEllipse:
    case vi_cnvso::kObjectArc:
    case vi_cnvso::kObjectPie: {
      // The parameters are the centre and the two radii, not the box of the record: a box from
      // 100,10 to 120,50 reads as centre 110,30 and radii 10,20.
      auto* e = static_cast<vi_cnvso::CDrawEllipse*>(o);
      g = o->Kind == vi_cnvso::kObjectEllipse ? "ellipse" : o->Kind == vi_cnvso::kObjectArc ? "arc" : "pie";
      g += pt(e->Params[0].Value, e->Params[1].Value) + pt(e->Params[2].Value, e->Params[3].Value);
      // Ends belongs to the arc class, so a plain ellipse must not reach this cast.
      if (o->Kind != vi_cnvso::kObjectEllipse) {
        auto* a = static_cast<vi_cnvso::CDrawArc*>(o);
        g += " from" + pt(a->Ends[0].Value, a->Ends[1].Value) + " to" + pt(a->Ends[2].Value, a->Ends[3].Value);
      }
      break;
    }
    case vi_cnvso::kObjectText: {
      auto* t = static_cast<vi_cnvso::CDrawText*>(o);
      DWORD n = 0;
      const char* text = t->GetText(n);
      DWORD color = 0;
      o->Attributes->GetColor(vi_cnvso::kKindText, color);
      // This overwrites the look, ink and paper written above, so a text line ends with its colour
      // instead.
      std::snprintf(head, sizeof head, " colour %06X", color);
      // The string is built from the pointer and the length, so it does not depend on a
      // terminating zero.
      g = "text '" + std::string(text, n) + "'" + pt(t->Position[0].Value, t->Position[1].Value);
      break;
    }
    // A kind without a case is still printed, so an unexpected object shows up in a failed
    // comparison instead of vanishing.
    default: g = "kind " + std::to_string(o->Kind);
  }
  return g + head;
}

// The fixture holds what a load fills: the object list, the message box and the reader with its
// counts and frame. The list links raw objects, so the fixture has to dispose of them itself.
class MetafileImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    vi_cnvso::ResetModuleGC();
    dir = std::filesystem::temp_directory_path() / ("qk_mfimport_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    messages = new vcont::CListBox;
    messages->Init(vcore::TRect{0, 0, 100, 100});
  }
  void TearDown() override {
    // The list object lives on until the fixture is destroyed, but what it links must be freed
    // here, as nothing else does it.
    Dispose();
    messages->Done();
    delete messages;
    std::filesystem::remove_all(dir);
  }
  // An element is unlinked before it is freed, so the list does not walk through freed memory.
  // Remove takes out the element that GetFirst has just made current, and the loop ends when
  // GetFirst finds none.
  void Dispose() {
    vlist::CBListElem* e = nullptr;
    while (objects.GetFirst(e)) {
      objects.Remove();
      vi_cnvso::DisposeDrawObject(static_cast<vi_cnvso::CDrawObject*>(e));
    }
  }
  // Writes the bytes as a file and loads it with a new reader.
  bool Load(const std::vector<std::uint8_t>& bytes, const std::string& name = "a.emf") {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return LoadPath(path);
  }
  bool LoadPath(const std::string& path) {
    // The earlier objects go first and the reader is new, so objects, counts and frame belong to
    // this file alone. Messages are not cleared here; a test that loads twice takes them with
    // Messages() in between.
    Dispose();
    reader = std::make_unique<CMetafileReader>();
    // The last argument is the progress window; null loads without one.
    return reader->Load(&objects, messages, DWORD(path.size()), path.c_str(), nullptr);
  }
  std::vector<std::string> Objects() {
    std::vector<std::string> out;
    vlist::CBListElem* e = nullptr;
    for (bool ok = objects.GetFirst(e); ok; ok = objects.GetNext(e))
      out.push_back(Describe(static_cast<vi_cnvso::CDrawObject*>(e)));
    return out;
  }
  // Reading empties the box, so each call returns just what was added since the one before. The
  // texts are held in code page 1250 and converted to UTF-8 to match the literals in this file.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < messages->Count(); ++i) out.push_back(w32::Cp1250ToUtf8(messages->Item(i)->Text));
    messages->DeleteAll();
    return out;
  }
  // The order is records read, records ignored, records refused. Tests index the result, so
  // Counts()[2] is the number of refusals.
  std::vector<DWORD> Counts() {
    DWORD r = 0, i = 0, e = 0;
    reader->GetCounts(r, i, e);
    return {r, i, e};
  }
  vi_cnvso::CDrawObject* First() {
    vlist::CBListElem* e = nullptr;
    return objects.GetFirst(e) ? static_cast<vi_cnvso::CDrawObject*>(e) : nullptr;
  }
  std::vector<INT> Frame() {
    vcom::CRect f;
    reader->GetFrame(f);
    return {f.x, f.y, f.width, f.height};
  }

  std::filesystem::path dir;
  vcont::CListBox* messages = nullptr;
  vlist::CBList objects;
  std::unique_ptr<CMetafileReader> reader;
};

// --- Files and frames --------------------------------------------------------------------------

TEST_F(MetafileImport, FileKindsAndTheirFrames) {
  // An enhanced metafile: an empty frame.
  ASSERT_TRUE(Load(EmfWriter().Rec(kMoveTo, {1, 1}).Rec(kLineTo, {5, 6}).Bytes()));
  EXPECT_EQ((std::vector<INT>{0, 0, 0, 0}), Frame());
  EXPECT_EQ((std::vector<std::string>{"line 1,1 5,6 look 1 ink 000000 paper 00FFFF"}), Objects());
  // The header and the end record are counted too: 1 + 2 + 1 = 4.
  EXPECT_EQ((std::vector<DWORD>{4, 0, 0}), Counts());
  // A Windows metafile without placeable header: 0, 0, 200, 200.
  ASSERT_TRUE(Load(WmfWriter().Rec(0x0214, {1, 1}).Rec(0x0213, {6, 5}).Bytes(), "a.wmf"));
  EXPECT_EQ((std::vector<INT>{0, 0, 200, 200}), Frame());
  // Windows records store y before x, so the words {6, 5} of the line end at 5,6, the same line as
  // in the enhanced file.
  EXPECT_EQ((std::vector<std::string>{"line 1,1 5,6 look 1 ink 000000 paper 00FFFF"}), Objects());
  // A placeable header of Inch 1440 over 0, 0, 1439, 719 at 96 dpi.
  ASSERT_TRUE(Load(WmfWriter().Placeable(0, 0, 1439, 719, 1440).Rec(0x0103, {1}).Bytes(), "a.apm"));
  // 1439 * 96 / 1440 is 95.93 and 719 * 96 / 1440 is 47.93; cutting these quotients off would give
  // 95 and 47.
  EXPECT_EQ((std::vector<INT>{0, 0, 96, 48}), Frame());
  // Inch 0 takes the box as it stands; an inverted box leaves the frame empty.
  ASSERT_TRUE(Load(WmfWriter().Placeable(10, 20, 310, 220, 0).Bytes(), "b.apm"));
  EXPECT_EQ((std::vector<INT>{10, 20, 300, 200}), Frame());
  // The right edge 10 lies left of the left edge 300, which would make a negative width. The file
  // still loads.
  ASSERT_TRUE(Load(WmfWriter().Placeable(300, 20, 10, 220, 0).Bytes(), "c.apm"));
  EXPECT_EQ((std::vector<INT>{0, 0, 0, 0}), Frame());
}

TEST_F(MetafileImport, ShortEmptyMissingAndForeignFilesFail) {
  // 22 bytes: read whole; it must itself begin with the Windows header.
  auto small = WmfWriter().Bytes();
  // This is also the length of a placeable header, so the file is no longer than what may come
  // before a Windows header.
  small.resize(22);
  ASSERT_TRUE(Load(small, "s.wmf"));
  // A file this short keeps an empty frame, not the 200 x 200 of a longer Windows metafile.
  EXPECT_EQ((std::vector<INT>{0, 0, 0, 0}), Frame());
  // Byte 2 is the low byte of the header's own size, which is 9 words in a Windows metafile. With
  // 8 the file is not recognised.
  small[2] = 8;
  EXPECT_FALSE(Load(small, "t.wmf"));
  EXPECT_FALSE(Load({}, "empty.wmf"));
  EXPECT_FALSE(LoadPath((dir / "missing.emf").string()));
  std::vector<std::uint8_t> text(200, 'x');
  EXPECT_FALSE(Load(text, "text.wmf"));
  // A failed load leaves no objects behind, neither from this file nor from an earlier one.
  EXPECT_TRUE(Objects().empty());
}

// --- The drawing state -------------------------------------------------------------------------

TEST(MetafileState, ConversionsOfTheMappingModes) {
  // This test does not use the fixture, so it has to initialise the view library itself.
  ASSERT_TRUE(view::Init_());
  CMetafileState s;
  EXPECT_EQ(1, s.MapMode);
  // Extents start at 1, not 0, because the mapping divides by the window extent.
  EXPECT_EQ(1, s.WindowExt.x);
  s.WindowOrg = {10, 20};
  s.ViewportOrg = {1, 2};
  auto p = s.MapPoint(15, 25);
  // Without scaling, a point loses the window origin and gains the viewport origin: 15 - 10 + 1 =
  // 6 and 25 - 20 + 2 = 7.
  EXPECT_EQ((std::pair{6, 7}), std::pair(p.x, p.y));
  // Both origins return to zero so that the next results show the scaling alone.
  s.WindowOrg = s.ViewportOrg = {0, 0};
  s.MapMode = vi_cnvsi::kMapAnisotropic;
  s.WindowExt = {100, 100};
  s.ViewportExt = {10, 10};
  p = s.MapPoint(5, -5);
  // Points are rounded, with halves away from zero: 5 * 10 / 100 = 0.5 becomes 1, and -0.5 becomes
  // -1.
  EXPECT_EQ((std::pair{1, -1}), std::pair(p.x, p.y));
  p = s.MapPoint(0, 0);
  EXPECT_EQ((std::pair{0, 0}), std::pair(p.x, p.y));
  p = s.MapLength(55, -55);
  // Lengths are cut off towards zero instead: 55 * 10 / 100 = 5.5 gives 5 and -5.5 gives -5. Using
  // one conversion for the other would shift figures by a pixel.
  EXPECT_EQ((std::pair{5, -5}), std::pair(p.x, p.y));
  // Extents of 0x7FFFFFFF and large coordinates stay within 32 bits.
  s.WindowExt = {1, 1};
  s.ViewportExt = {0x7FFFFFFF, -0x7FFFFFFF};
  p = s.MapPoint(0x7FFFFFFF, 0x7FFFFFFF);
  // The product is close to 2^62, which needs 64 bits, and the result is held at the nearest
  // 32-bit limit rather than wrapped. The negative y extent takes y to the lower limit.
  EXPECT_EQ((std::pair{0x7FFFFFFF, INT(0x80000000u)}), std::pair(p.x, p.y));
  p = s.MapLength(1 << 20, 1 << 20);
  // Lengths are limited in the same way: 2^20 times almost 2^31 is about 2^51.
  EXPECT_EQ((std::pair{0x7FFFFFFF, INT(0x80000000u)}), std::pair(p.x, p.y));
  // A metric mode: its unit and the display's resolution, y upward.
  s.PageOrg = {0, 30};
  s.SetMapMode(vi_cnvsi::kMapLowEnglish, 96, 96);
  // The unit of this mode is a hundredth of an inch, so 100 units of the window match the 96
  // pixels of one inch.
  EXPECT_EQ((std::pair{100, 100}), std::pair(s.WindowExt.x, s.WindowExt.y));
  EXPECT_EQ((std::pair{96, -96}), std::pair(s.ViewportExt.x, s.ViewportExt.y));
  // The viewport origin comes from the page origin that was set before the mode, so PageOrg has to
  // be filled in first.
  EXPECT_EQ(30, s.ViewportOrg.y);
}

TEST_F(MetafileImport, ExtentRecordsByModeAndRefusedZeroExtents) {
  // Mode 1 and the metric modes ignore SETWINDOWEXTEX; SCALEWINDOWEXTEX
  // divides by 1 for a zero denominator; a zero extent is refused.
  ASSERT_TRUE(Load(EmfWriter()
                       .Rec(kSetWindowExt, {1000, 1000})
                       .Rec(kMoveTo, {10, 10})
                       .Rec(kLineTo, {20, 20})
                       .Rec(kSetMapMode, {2})
                       .Rec(kSetWindowExt, {1, 1})
                       .Rec(kMoveTo, {254, 254})
                       .Rec(kLineTo, {0, 0})
                       .Rec(kSetMapMode, {8})
                       .Rec(kSetWindowExt, {10, 10})
                       .Rec(kSetViewportExt, {10, 10})
                       .Rec(kScaleWindowExt, {2, 0, 1, 1})
                       .Rec(kMoveTo, {20, 10})
                       .Rec(kSetWindowExt, {0, 10})
                       .Rec(kScaleWindowExt, {0, 1, 1, 1})
                       .Rec(kLineTo, {40, 20})
                       .Bytes()));
  // Line two is in tenths of a millimetre: 254 units are 25.4 mm, one inch, so 96 pixels, with y
  // turned upward. In line three the window's x extent is scaled by 2 / 1 to 20, so x 20 maps to
  // 20 * 10 / 20 = 10 while y 10 stays 10. The refused records change nothing, as 40,20 still maps
  // to 20,20.
  EXPECT_EQ((std::vector<std::string>{"line 10,10 20,20 look 1 ink 000000 paper 00FFFF",
                                      "line 96,-96 0,0 look 1 ink 000000 paper 00FFFF",
                                      "line 10,10 20,20 look 1 ink 000000 paper 00FFFF"}),
            Objects());
  // The zero denominator in the first scaling gives no message; the two messages come from the
  // records that would make an extent zero.
  EXPECT_EQ((std::vector<std::string>{"EMR_SETWINDOWEXTEX: Neplatný parametr", "EMR_SCALEWINDOWEXTEX: Neplatný parametr"}),
            Messages());
  EXPECT_EQ(2u, Counts()[2]);
}

TEST_F(MetafileImport, SavedStatesAndTheirUnderflow) {
  // Three states with their own positions; RESTOREDC -5 keeps the first.
  ASSERT_TRUE(Load(EmfWriter()
                       .Rec(kMoveTo, {1, 1})
                       .Rec(kSaveDC, {})
                       .Rec(kMoveTo, {2, 2})
                       .Rec(kSaveDC, {})
                       .Rec(kMoveTo, {3, 3})
                       .Rec(kRestoreDC, {-5})
                       .Rec(kLineTo, {9, 9})
                       .Rec(kSaveDC, {})
                       .Rec(kMoveTo, {4, 4})
                       .Rec(kRestoreDC, {1})
                       .Rec(kLineTo, {8, 8})
                       .Rec(kRestoreDC, {-1})
                       .Rec(kLineTo, {7, 7})
                       .Bytes()));
  // Going back five levels with two saved ends at the oldest state, so the first line starts at
  // 1,1. RESTOREDC with the positive 1 leaves the state and the stack alone: the next line starts
  // at 4,4, and the -1 after it still finds the saved 9,9.
  EXPECT_EQ((std::vector<std::string>{"line 1,1 9,9 look 1 ink 000000 paper 00FFFF",
                                      "line 4,4 8,8 look 1 ink 000000 paper 00FFFF",
                                      "line 9,9 7,7 look 1 ink 000000 paper 00FFFF"}),
            Objects());
  const std::string underflow = "Chyba v metafile: podtečení zásobníku DC";
  // One message is for the -5 and one for the positive 1; the final -1 is within the stack.
  EXPECT_EQ((std::vector<std::string>{underflow, underflow}), Messages());
  EXPECT_EQ(2u, Counts()[2]);
}

TEST_F(MetafileImport, ObjectTablePensBrushesAndStockObjects) {
  // Four entries make the indexes 0 to 3, so handle 4 below is the first one past the table.
  EmfWriter w(4);
  w.Rec(kCreatePen, {1, 2, 3, 0, 0x0000FF})
      .Rec(kSelectObject, {1})
      .Rec(kSetBkColor, {0x00FF00})
      .Rec(kCreateBrush, {2, 2, 0xFF0000, 4})  // hatched cross, background green
      .Rec(kSetBkColor, {0x0000FF})
      .Rec(kSelectObject, {2})
      .Rec(kRectangle, {0, 0, 10, 10})
      .Rec(kSelectObject, {int(kStock + 0)})  // white brush
      .Rec(kSelectObject, {int(kStock + 8)})  // null pen
      .Rec(kRectangle, {0, 0, 5, 5})
      .Rec(kSelectObject, {int(kStock + 9)})
      .Rec(kSelectObject, {int(kStock + 15)})
      .Rec(kSelectObject, {4})  // the table's size
      .Rec(kDeleteObject, {4})
      .Rec(kMonoBrush, {3, 0, 0, 0, 0, 0})
      .Rec(kSelectObject, {3})
      .Rec(kSelectObject, {int(kStock + 5)})  // hollow brush
      .Rec(kSelectObject, {int(kStock + 7)})  // black pen: an outline again
      .Rec(kRectangle, {0, 0, 1, 1});
  ASSERT_TRUE(Load(w.Bytes()));
  const auto got = Objects();
  // The null pen removes the outline but not the ink, which stays 0000FF in the second box. The
  // hollow brush likewise leaves the last paper colour, FFFFFF. The hatched brush puts its colours
  // into the pattern, so the first box still has the default solid paper.
  EXPECT_EQ((std::vector<std::string>{"box 0,0 10,10 look 3 ink 0000FF paper 00FFFF",
                                      "box 0,0 5,5 look 2 ink 0000FF paper FFFFFF",
                                      "box 0,0 1,1 look 1 ink 000000 paper FFFFFF"}),
            got);
  // The hatched box: pattern paper, green background, blue hatch, style 2 pen.
  vi_cnvso::CDrawObject* hatched = First();
  ASSERT_NE(nullptr, hatched);
  EXPECT_EQ(vi_cnvso::kPaperPattern, hatched->Attributes->PaperType);
  DWORD back = 0, fore = 0;
  hatched->Attributes->GetColor(vi_cnvso::kKindPatternBack, back);
  hatched->Attributes->GetColor(vi_cnvso::kKindPatternFore, fore);
  // The brush keeps the background colour in force when it was created. The later change to
  // 0000FF, made before the brush was selected, does not reach it.
  EXPECT_EQ(0x00FF00u, back);
  EXPECT_EQ(0xFF0000u, fore);
  // A cross hatch is one full row and one column in an 8 x 8 pattern: row 3 is all ones, and the
  // other rows, such as row 0, have the single bit 0x10.
  EXPECT_EQ(0xFFu, hatched->Attributes->Pattern.Rows[3]);
  EXPECT_EQ(0x10u, hatched->Attributes->Pattern.Rows[0]);
  EXPECT_EQ(2u, hatched->Attributes->PenStyle);
  EXPECT_EQ(3u, hatched->Attributes->PenWidth);
  // In order: stock number 9, which names no object; handle 4, past the table; the ignored brush;
  // and handle 3, whose entry stayed empty because that brush was ignored. Deleting handle 4 gives
  // no message.
  EXPECT_EQ((std::vector<std::string>{"EMR_SELECTOBJECT: Neplatný parametr", "EMR_SELECTOBJECT: Neplatný handle",
                                      "Ignorováno: EMR_CREATEMONOBRUSH", "EMR_SELECTOBJECT: Neplatný parametr"}),
            Messages());
  const auto counts = Counts();
  EXPECT_EQ(2u, counts[1]);  // the palette and the mono brush
  // The three refused selections; the ignored records are counted apart.
  EXPECT_EQ(3u, counts[2]);
}

TEST_F(MetafileImport, FirstVersionHeaderLeavesTheTableEmpty) {
  // The writer is given a table of 4 and a header of 80 bytes. Even entry 1 is then refused, so a
  // pen cannot be created and the selection after it fails as well.
  ASSERT_TRUE(Load(EmfWriter(4, 80).Rec(kCreatePen, {1, 0, 1, 0, 0}).Rec(kSelectObject, {1}).Bytes()));
  EXPECT_EQ((std::vector<std::string>{"EMR_CREATEPEN: Neplatný handle", "EMR_SELECTOBJECT: Neplatný handle"}),
            Messages());
}

TEST_F(MetafileImport, PenWidthsKeepTheirSizeAndHugeFiguresAreRefused) {
  // A viewport turned left to right makes lengths negative; the pen keeps
  // its width.
  std::vector<std::uint32_t> huge = {0, 0, 0, 0, 16385};
  // The record really contains all 16385 points, so the refusal comes from the number of vertices
  // and not from a count that runs past the record's end.
  huge.resize(huge.size() + 16385, Pt16(1, 1));
  ASSERT_TRUE(Load(EmfWriter(2)
                       .Rec(kSetMapMode, {8})
                       .Rec(kSetWindowExt, {1, 1})
                       .Rec(kSetViewportExt, {-2, 2})
                       .Rec(kCreatePen, {1, 0, 3, 0, 0})
                       .Rec(kSelectObject, {1})
                       .Rec(kRectangle, {0, 0, 5, 5})
                       .Record(kPolyline16, huge)
                       .Bytes()));
  ASSERT_EQ(1u, objects.count);
  // The width 3 maps to 3 * -2 / 1 = -6, and the pen takes its size without the sign.
  EXPECT_EQ(6u, First()->Attributes->PenWidth);
  // More vertices than an object holds: reported, no object.
  EXPECT_EQ((std::vector<std::string>{"EMR_POLYLINE16: Neplatný parametr"}), Messages());
  EXPECT_EQ(1u, Counts()[2]);
}

// --- Records that make objects ---------------------------------------------------------------

TEST_F(MetafileImport, FiguresAndTheCurrentPosition) {
  // Two figures with 6 points in all, of 2 and 4 points. The loop then appends the points 1,10 to
  // 6,60 as 32-bit pairs.
  std::vector<std::uint32_t> polyPolyline = {0, 0, 0, 0, 2, 6, 2, 4};
  for (int i = 1; i <= 6; ++i) polyPolyline.push_back(std::uint32_t(i)), polyPolyline.push_back(std::uint32_t(10 * i));
  std::vector<std::uint32_t> polyPolygon = {0, 0, 0, 0, 1, 2, 2, 1, 1, 2, 2};
  std::vector<std::uint32_t> polyDraw = {0, 0, 0, 0, 3, 0, 0, 10, 0, 10, 10};
  // The types are one byte each with the lowest first: 06 is move to, 02 line to, 03 line to with
  // close. The fourth byte fills up the word.
  polyDraw.push_back(0x00030206);  // types: move to, line to, line to | close
  ASSERT_TRUE(Load(EmfWriter()
                       .Record(kPolyline16, Points16({{0, 0}, {5, 5}}))
                       .Record(kPolyPolyline, polyPolyline)
                       .Rec(kLineTo, {0, 0})
                       .Record(kPolygon16, Points16({{0, 0}, {4, 0}, {4, 4}}))
                       .Rec(kLineTo, {1, 1})
                       .Record(kPolyPolygon, polyPolygon)
                       .Record(kPolyPolygon16, {0, 0, 0, 0, 1, 2, 2, Pt16(1, 1), Pt16(2, 2)})
                       .Record(kPolyDraw, polyDraw)
                       .Bytes()));
  // Polylines of two points give no object: neither 0,0 5,5 nor the first figure of the double
  // polyline appears. The position still follows to 6,60, where the next line starts. After the
  // polygon the line starts at 0,0, where the previous line ended, and not at the last vertex 4,4.
  // Closing the drawn path adds its first point again as a fourth vertex.
  EXPECT_EQ((std::vector<std::string>{
                "polyline 3,30 4,40 5,50 6,60 look 1 ink 000000 paper 00FFFF",
                "line 6,60 0,0 look 1 ink 000000 paper 00FFFF",
                "polygon 0,0 4,0 4,4 look 1 ink 000000 paper 00FFFF",
                "line 0,0 1,1 look 1 ink 000000 paper 00FFFF",
                "polygon 1,1 2,2 look 1 ink 000000 paper 00FFFF",
                "polyline 0,0 10,0 10,10 0,0 look 1 ink 000000 paper 00FFFF",
            }),
            Objects());
  // Figures that give no object are passed over without a message.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MetafileImport, TextsTheirLengthAndAlignment) {
  // Longer than a text object takes, to show where the text is cut.
  const std::string longText(300, 'a');
  ASSERT_TRUE(Load(EmfWriter()
                       .Rec(kSetTextColor, {0x123456})
                       .Record(kExtTextOutW, TextParams(100, 100, "Hi"))
                       .Rec(kSetTextAlign, {24})
                       .Record(kExtTextOutW, TextParams(100, 100, "Hi"))
                       .Rec(kSetTextAlign, {6})
                       .Record(kExtTextOutW, TextParams(100, 100, "Hi"))
                       .Rec(kSetTextAlign, {0})
                       .Record(kExtTextOutW, TextParams(0, 0, longText))
                       .Bytes()));
  std::vector<vi_cnvso::CDrawText*> texts;
  vlist::CBListElem* e = nullptr;
  for (bool ok = objects.GetFirst(e); ok; ok = objects.GetNext(e)) texts.push_back(static_cast<vi_cnvso::CDrawText*>(e));
  // One object for each text record. Their order is the order of the file, which the indexes below
  // rely on.
  ASSERT_EQ(4u, texts.size());
  EXPECT_EQ("text 'Hi' 100,100 colour 123456", Describe(texts[0]));
  const INT h = vgr::GetTextD(texts[1]->Font);
  // With a height of zero the next check would pass without any shift.
  ASSERT_GT(h, 0);
  // Alignment 24 puts the baseline at the given point, so the text moves up by three quarters of
  // its height: a height of 16 would give 100 - 12 = 88.
  EXPECT_EQ(100 - ((3 * h) >> 2), texts[1]->Position[1].Value);
  EXPECT_EQ(100, texts[1]->Position[0].Value);
  vcore::TRect b;
  // The first text has the same string and font as the centred one, so its width serves for the
  // expected position.
  texts[0]->GetBounds(b);
  ASSERT_GT(b.w, 2);
  // Alignment 6 centres the text, so it starts half its width to the left: a width of 15 would
  // give 100 - 7 = 93.
  EXPECT_EQ(100 - (b.w >> 1), texts[2]->Position[0].Value);
  EXPECT_EQ(100, texts[2]->Position[1].Value);
  DWORD n = 0;
  texts[3]->GetText(n);
  // The text of 300 characters is shortened to 256, not refused.
  EXPECT_EQ(256u, n);
}

TEST_F(MetafileImport, IgnoredAndUnknownRecords) {
  std::vector<std::string> trace;
  dbgcon::Enable(true);
  // The sink holds a reference to the local trace, so it must be taken away before this function
  // ends.
  dbgcon::SetSink([&](const std::string& line) { trace.push_back(w32::Cp1250ToUtf8(line)); });
  // The result is kept and asserted after the sink is removed: a failing ASSERT_TRUE returns at
  // once and would leave the sink pointing at a dead vector.
  const bool loaded = Load(EmfWriter().Rec(69, {}).Rec(kChord, {0, 0, 1, 1, 0, 0, 1, 1}).Rec(121, {}).Rec(0, {}).Bytes());
  dbgcon::SetSink({});
  dbgcon::Enable(false);
  ASSERT_TRUE(loaded);
  // A line of each record's name, and the messages two blanks in.
  EXPECT_EQ((std::vector<std::string>{"EMR_HEADER", "", "  Ignorováno: ", "EMR_CHORD", "  Ignorováno: EMR_CHORD", "",
                                      "", "EMR_EOF"}),
            trace);
  // Types 121 and 0 give no message. The first message ends in a blank because type 69 has no
  // name.
  EXPECT_EQ((std::vector<std::string>{"Ignorováno: ", "Ignorováno: EMR_CHORD"}), Messages());
  // Six records with the header and the end record: 69 and the chord are ignored, while 121 and 0
  // count as refused although they are silent.
  EXPECT_EQ((std::vector<DWORD>{6, 2, 2}), Counts());
  EXPECT_TRUE(Objects().empty());
  EXPECT_STREQ("EMR_SETTEXTJUSTIFICATION", vi_cnvsi::RecordName(120));
  EXPECT_STREQ("EMR_GDICOMMENT", vi_cnvsi::RecordName(70));
  // A number past the named records gives an empty string and not a null pointer, so the result
  // can be printed as it is.
  EXPECT_STREQ("", vi_cnvsi::RecordName(121));
}

// --- A whole drawing and its Windows twin ------------------------------------------------------

const std::vector<std::string> kFigureObjects = {
    "polyline 10,10 50,10 50,40 look 3 ink 0000FF paper FF0000",
    "polygon 60,10 90,10 75,40 look 3 ink 0000FF paper FF0000",
    "polygon 0,50 20,50 10,70 look 3 ink 0000FF paper FF0000",
    "polygon 30,50 50,50 40,70 look 3 ink 0000FF paper FF0000",
    "ellipse 110,30 10,20 look 3 ink 0000FF paper FF0000",
    "arc 150,30 20,20 from 170,30 to 150,10 look 3 ink 0000FF paper FF0000",
    "pie 150,80 20,20 from 150,60 to 130,80 look 3 ink 0000FF paper FF0000",
    "text 'Drawing' 10,90 colour 008000",
};

// Pen and brush name their own table entries, 1 and 2, so the table needs 3 entries with the
// unused 0. The figures must stay equal to those of FigureWmf, since both are compared with the
// same list.
std::vector<std::uint8_t> FigureEmf() {
  EmfWriter w(3);
  w.Rec(kCreatePen, {1, 0, 2, 0, 0x0000FF})
      .Rec(kSelectObject, {1})
      .Rec(kCreateBrush, {2, 0, 0xFF0000, 0})
      .Rec(kSelectObject, {2})
      .Rec(kSetTextColor, {0x008000})
      .Record(kPolyline16, Points16({{10, 10}, {50, 10}, {50, 40}}))
      .Record(kPolygon16, Points16({{60, 10}, {90, 10}, {75, 40}}))
      .Record(kPolyPolygon16, {0, 0, 0, 0, 2, 6, 3, 3, Pt16(0, 50), Pt16(20, 50), Pt16(10, 70), Pt16(30, 50),
                               Pt16(50, 50), Pt16(40, 70)})
      .Rec(kEllipse, {100, 10, 120, 50})
      .Rec(kArc, {130, 10, 170, 50, 170, 30, 150, 10})
      .Rec(kPie, {130, 60, 170, 100, 150, 60, 130, 80})
      .Record(kExtTextOutW, TextParams(10, 90, "Drawing"));
  return w.Bytes();
}

// The same drawing in Windows records, whose parameters run in reverse: the ellipse is bottom 50,
// right 120, top 10, left 100. Poly records keep their points in x, y order. Objects are numbered
// from 0 as they are created, so the pen is 0 and the brush 1.
std::vector<std::uint8_t> FigureWmf() {
  WmfWriter w;
  // The text record holds the length, the characters packed into words, and then y before x, which
  // is why 90 is appended before 10.
  std::vector<std::uint16_t> text = {7};
  for (auto v : WmfWriter::TextWords("Drawing")) text.push_back(v);
  text.push_back(90), text.push_back(10);
  w.Rec(0x02FA, {0, 2, 0, 0x00FF, 0})
      .Rec(0x012D, {0})
      .Rec(0x02FC, {0, 0, 0x00FF, 0})
      .Rec(0x012D, {1})
      .Rec(0x0209, {0x8000, 0})
      .Rec(0x0325, {3, 10, 10, 50, 10, 50, 40})
      .Rec(0x0324, {3, 60, 10, 90, 10, 75, 40})
      .Rec(0x0538, {2, 3, 3, 0, 50, 20, 50, 10, 70, 30, 50, 50, 50, 40, 70})
      .Rec(0x0418, {50, 120, 10, 100})
      .Rec(0x0817, {10, 150, 30, 170, 50, 170, 10, 130})
      .Rec(0x081A, {80, 130, 60, 150, 100, 170, 60, 130})
      .Record(0x0521, text);
  return w.Bytes();
}

TEST_F(MetafileImport, AFileOfFiguresAndItsWindowsTwin) {
  ASSERT_TRUE(Load(FigureEmf()));
  EXPECT_EQ(kFigureObjects, Objects());
  // Twelve records between the header and the end record. The Windows file has as many, so both
  // give 14.
  EXPECT_EQ((std::vector<DWORD>{14, 0, 0}), Counts());
  EXPECT_TRUE(Messages().empty());
  ASSERT_TRUE(Load(FigureWmf(), "figures.wmf"));
  EXPECT_EQ(kFigureObjects, Objects());
  EXPECT_EQ((std::vector<DWORD>{14, 0, 0}), Counts());
  EXPECT_EQ((std::vector<INT>{0, 0, 200, 200}), Frame());

  // The imported drawing as it paints.
  std::vector<vi_cnvso::CDrawObject*> shapes;
  vlist::CBListElem* e = nullptr;
  for (bool ok = objects.GetFirst(e); ok; ok = objects.GetNext(e)) shapes.push_back(static_cast<vi_cnvso::CDrawObject*>(e));
  ExpectGolden("metafile_figures", vi_cnvs_test::PaintShapes(shapes, 1.0f, 200, 110), 0, 0.02);
}

// --- Progress ----------------------------------------------------------------------------------

// What the progress window was sent: "T<text>", "R<range>" or "P<position>".
std::vector<std::string> progressSeen;

// The text message carries a pointer in lParam, which is copied into a string before the handler
// returns. Other messages, such as those sent while the window is created, go to the default
// procedure.
qk::LRESULT ProgressProc(w32::HWND hwnd, qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam) {
  if (msg == vi_cnvsi::kProgressTextMessage)
    progressSeen.push_back("T" + w32::Cp1250ToUtf8(reinterpret_cast<const char*>(lParam)));
  else if (msg == vi_cnvsi::kProgressRangeMessage)
    progressSeen.push_back("R" + std::to_string(lParam));
  else if (msg == vi_cnvsi::kProgressPositionMessage)
    progressSeen.push_back("P" + std::to_string(lParam));
  else
    return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
  // Reached by the three progress messages only, which leave wParam at zero.
  EXPECT_EQ(0u, wParam);
  return 0;
}

TEST_F(MetafileImport, ProgressIsSentToTheWindowRecordByRecord) {
  w32::WNDCLASSW wc{};
  wc.lpfnWndProc = &ProgressProc;
  wc.lpszClassName = u"QkMetafileProgress";
  w32::RegisterClassW(&wc);
  // A message-only window receives what is sent to it without being shown.
  const w32::HWND window = w32::CreateWindowExW(0, u"QkMetafileProgress", u"", 0, 0, 0, 0, 0, w32::HWND_MESSAGE,
                                                nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  // The reader is local and gets no message box, so this also covers loading with null for it. The
  // files hold moves only, so no objects pile up in the list between the calls.
  auto load = [&](const std::vector<std::uint8_t>& bytes) {
    const std::string path = (dir / "progress.emf").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Cleared after the file is written and before the load, so the list starts with the first
    // message of this load.
    progressSeen.clear();
    CMetafileReader r;
    EXPECT_TRUE(r.Load(&objects, nullptr, DWORD(path.size()), path.c_str(), window));
    return progressSeen;
  };
  // Five records: the range 6 from position 1.
  EXPECT_EQ((std::vector<std::string>{"TNačítání metafile...", "R1000", "P0", "TProbíhá zpracování...", "R10", "P1",
                                      "R6", "P2", "P3", "P4", "P5", "P6"}),
            load(EmfWriter().Rec(kMoveTo, {0, 0}).Rec(kMoveTo, {0, 0}).Rec(kMoveTo, {0, 0}).Bytes()));
  // 25 records: a tenth of them (rounded up) for the loading.
  EmfWriter many;
  // With the header and the end record the file has 25 records.
  for (int i = 0; i < 23; ++i) many.Rec(kMoveTo, {i, i});
  const auto seen = load(many.Bytes());
  // Six messages of the loading step, the new range, and one position a record: 6 + 1 + 25 = 32.
  ASSERT_EQ(6u + 1 + 25, seen.size());
  // A tenth of 25 is 2.5, rounded up to 3, so the range is 25 + 3 = 28. The first record then
  // reports 4 and the last one 28.
  EXPECT_EQ("R28", seen[6]);
  EXPECT_EQ("P4", seen[7]);
  EXPECT_EQ("P28", seen.back());
  w32::DestroyWindow(window);
}

// --- Faulty records ----------------------------------------------------------------------------

TEST_F(MetafileImport, RecordsThatClaimMoreThanTheyHoldAreRefusedOneByOne) {
  std::vector<std::uint32_t> bigText = TextParams(0, 0, std::string(40, 'x'), 300);  // 300 characters in 100 bytes
  // Cuts the 17 + 20 words down to 23, which with the 8 bytes of type and size makes a record of
  // 100 bytes. Six words of text remain, room for 12 characters.
  bigText.resize(23);
  struct Case {
    const char* what;
    DWORD type;
    std::vector<std::uint32_t> params;
    const char* message;
  };
  // Some counts are chosen for the arithmetic: 0x40000000 counts of 4 bytes each come to 2^32,
  // which is 0 in 32 bits, so a check made in 32 bits would let them pass. In the spacing case the
  // record is 8 + 18 * 4 = 80 bytes long, and the offset 200 lies beyond it.
  const std::vector<Case> cases = {
      {"text past its record", kExtTextOutW, bigText, "EMR_EXTTEXTOUTW: Neplatný parametr"},
      {"text offset past its record", kExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0},
       "EMR_EXTTEXTOUTW: Neplatný parametr"},
      {"spacing past its record", kExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 76, 0, 0, 0, 0, 0, 200, 0x41},
       "EMR_EXTTEXTOUTW: Neplatný parametr"},
      {"counts summing past cptl", kPolyPolygon16, {0, 0, 0, 0, 2, 3, 3, 3, Pt16(0, 0), Pt16(1, 1), Pt16(2, 2)},
       "EMR_POLYPOLYGON16: Neplatný parametr"},
      {"counts past the record", kPolyPolygon, {0, 0, 0, 0, 0x40000000, 3}, "EMR_POLYPOLYGON: Neplatný parametr"},
      {"points past the record", kPolyline16, {0, 0, 0, 0, 0x7FFFFFFF, Pt16(1, 1)}, "EMR_POLYLINE16: Neplatný parametr"},
      {"32-bit points past the record", kPolygon, {0, 0, 0, 0, 4, 1, 1, 2, 2, 3, 3}, "EMR_POLYGON: Neplatný parametr"},
      {"types past the record", kPolyDraw, {0, 0, 0, 0, 2, 0, 0, 5, 5}, "EMR_POLYDRAW: Neplatný parametr"},
      {"text structures past the record", kPolyTextOutW, {0, 0, 0, 0, 1, 0, 0, 50}, "EMR_POLYTEXTOUTW: Neplatný parametr"},
      {"a short pen", kCreatePen, {1, 0}, "EMR_CREATEPEN: Neplatný parametr"},
      {"a short box", kRectangle, {0, 0}, "EMR_RECTANGLE: Neplatný parametr"},
  };
  for (const Case& c : cases) {
    // The load itself must succeed: a refused record is skipped by its size, which is correct in
    // all these cases.
    ASSERT_TRUE(Load(EmfWriter(2).Record(c.type, c.params).Rec(kLineTo, {1, 1}).Bytes())) << c.what;
    // Messages() also empties the box, so a message of one case cannot appear in the next.
    EXPECT_EQ((std::vector<std::string>{c.message}), Messages()) << c.what;
    EXPECT_EQ(1u, Counts()[2]) << c.what;
    // The next record is converted.
    EXPECT_EQ((std::vector<std::string>{"line 0,0 1,1 look 1 ink 000000 paper 00FFFF"}), Objects()) << c.what;
  }
}

TEST_F(MetafileImport, HugeTablesAndBrokenFramingAreBounded) {
  // nHandles of 0xFFFFFFFF: the format's 16 bits give 65,535 entries.
  ASSERT_TRUE(Load(EmfWriter(0xFFFFFFFF).Rec(kCreatePen, {65534, 0, 1, 0, 0xFF}).Rec(kSelectObject, {65535}).Bytes()));
  // The entries run from 0 to 65534, so the pen created at 65534 is accepted and handle 65535 is
  // the first one refused.
  EXPECT_EQ(65535u, reader->ObjectCount);
  EXPECT_EQ((std::vector<std::string>{"EMR_SELECTOBJECT: Neplatný handle"}), Messages());
  // A table asked for beyond that is limited, with a message.
  reader->SizeObjectTable(0x10000000);
  // The size stays at the limit; the request is cut down and does not leave the table empty or
  // unchanged in part.
  EXPECT_EQ(65535u, reader->ObjectCount);
  EXPECT_EQ((std::vector<std::string>{"EMR_HEADER: Neplatný parametr"}), Messages());
  // A record whose size passes the file's end fails the load; what came
  // before it stays.
  EXPECT_FALSE(Load(EmfWriter().Rec(kMoveTo, {0, 0}).Rec(kLineTo, {3, 3}).Record(kLineTo, {5, 5}, 4000).Bytes()));
  // The last record claims 4000 bytes, so there is no way to find the one after it, and reading
  // stops. Its own line to 5,5 is not made.
  EXPECT_EQ((std::vector<std::string>{"line 0,0 3,3 look 1 ink 000000 paper 00FFFF"}), Objects());
}

}  // namespace
