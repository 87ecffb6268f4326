// Guidelines and point editing at a real desktop: this program, started
// with --guides, shows a drawing editor with a selected triangle in a
// window of a private X display (with and without a window manager). On
// every change it saves the drawing file and its settings text and writes
// a state line. Real X input through xdotool pulls a guideline out of the
// left strip, drags a vertex of the triangle by its handle, and edits the
// first vertex in the coordinate pop-up a right click opens, whose label
// shows its description in a tip where the pointer rests; the saved file,
// the settings text and a screenshot show each result.
#include <signal.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "editor_desktop_fixture.h"
#include "vi_cnvsi/coord_editor.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/stream_format.h"
#include "views/vcont.h"
#include "views/vstream.h"

namespace editor_guides_desktop_test {

namespace fs = std::filesystem;
using qk::INT;

constexpr char kGuidesArg[] = "--guides";
constexpr char kTitle[] = "Drawing editor guidelines";
constexpr char kFileEnv[] = "QK_TEST_DRAWING";

// The vertices of a polyline, "(x,y)(x,y)...".
std::string Vertices(vi_cnvso::CDrawObject* o) {
  auto* p = static_cast<vi_cnvso::CDrawPolyline*>(o);
  std::string out;
  for (qk::DWORD i = 0; i < p->Count; ++i)
    out += "(" + std::to_string(p->Vertices[i].XY[0].Value) + "," + std::to_string(p->Vertices[i].XY[1].Value) + ")";
  return out;
}

// Whether the coordinate pop-up runs (it is a child of the root).
bool PopUpOpen(view::CBackground& bg) {
  for (view::CView* v : bg.Children())
    if (dynamic_cast<vi_cnvsi::CCoordinateEditor*>(v)) return true;
  return false;
}

// Where the middle of the open pop-up's x label lies, from the editor's
// (0, 0): " label=x,y"; "" while no pop-up runs.
std::string LabelPlace(view::CBackground& bg, view::CView* editor) {
  for (view::CView* v : bg.Children()) {
    auto* popUp = dynamic_cast<vi_cnvsi::CCoordinateEditor*>(v);
    if (!popUp) continue;
    for (view::CView* c : popUp->Children())
      if (auto* label = dynamic_cast<vcont::CStaticText*>(c); label && label->Text() == popUp->X.Name) {
        std::int32_t lx = label->Rect.w / 2, ly = label->Rect.h / 2, ex = 0, ey = 0;
        label->ConvertToAbs(lx, ly);
        editor->ConvertToAbs(ex, ey);
        return " label=" + std::to_string(lx - ex) + "," + std::to_string(ly - ey);
      }
  }
  return "";
}

// --- The program's other part ----------------------------------------------------------------------

int ShowEditor() {
  const char* file = std::getenv(kFileEnv);
  editor_desktop::CEditorWindow w;
  if (!file || !w.Open(kTitle)) return 2;
  vi_cnvsi::CDrawingEditor* editor = w.Editor;
  editor->Paper = 0xFFFFFF;
  editor->ViewOptions |= vi_cnvsi::kOptGuides;
  auto* triangle = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectPolygon);
  triangle->Look = vi_cnvso::kLookOutline;
  triangle->Attributes->EnsureAttributes(vi_cnvso::KindBit(vi_cnvso::kKindInk), false);
  triangle->Attributes->SetColor(vi_cnvso::kKindInk, 0x000000);
  for (auto [x, y] : {std::pair{40, 40}, std::pair{120, 40}, std::pair{80, 140}}) triangle->AppendPoint(x, y);
  triangle->CalcScreenCoords();
  editor->Objects.Append(triangle);
  editor->SetSelection(triangle);
  std::snprintf(editor->FileName, sizeof editor->FileName, "%s", file);
  // The state line: the settings text, the vertices and the pop-up; the
  // drawing and the settings are saved when they changed (not while the
  // pop-up runs).
  std::string last;
  return w.Run([&] {
    char settings[vi_cnvsi::kSettingsTextHigh + 1] = "";
    editor->WriteSettingsText(vi_cnvsi::kSettingsTextHigh, settings);
    const bool open = PopUpOpen(w.Background);
    const std::string line = std::string("state settings=") + settings + " vertices=" + Vertices(triangle) +
                             " popup=" + (open ? "open" : "none") + LabelPlace(w.Background, editor);
    if (line != last && !open) {
      editor->SaveFile();
      std::ofstream(std::string(file) + ".settings") << settings;
    }
    last = line;
    return line;
  });
}

// --- The test ------------------------------------------------------------------------------------

class EditorGuidesDesktop : public editor_desktop::CEditorDesktopTest {
 protected:
  fs::path drawing;

  void Open() {
    drawing = Folder / "drawing.vdr";
    CEditorDesktopTest::Open(kGuidesArg, kTitle, "state settings=", {{kFileEnv, drawing.string()}});
  }
  // The saved drawing's triangle, as the program writes its vertices.
  std::string SavedVertices() {
    std::ifstream in(drawing, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return "no file";
    vstream::CMemoryStream s;
    s.Init(bytes.data(), std::uint32_t(bytes.size()));
    vi_cnvso::CDrawingView v;
    std::string out = "unreadable";
    if (v.CheckHeader(&s) && v.ReadDrawing(&s, vi_cnvso::kVersionCurrent) && v.Objects.first)
      out = Vertices(static_cast<vi_cnvso::CDrawObject*>(v.Objects.first));
    v.Clear();
    v.Done();
    return out;
  }
  std::string SavedSettings() {
    std::ifstream in(drawing.string() + ".settings");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_P(EditorGuidesDesktop, AGuidelineAndAVertexDraggedAndAPointTypedThroughTheXServer) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // A guideline pulled from the left strip to x = 60.
  ASSERT_TRUE(X.Drag(x0 + 1, y0 + 170, x0 + 60, y0 + 170));
  ASSERT_TRUE(Shows("V60")) << State();
  EXPECT_TRUE(desktop::WaitUntil([&] { return SavedSettings().find("V60") != std::string::npos; })) << SavedSettings();
  Pause();
  // Its dotted line on the screen, in the guideline colour (blue).
  const fs::path shot = Folder / "guideline.png";
  ASSERT_TRUE(X.Screenshot(shot));
  const QImage screen(QString::fromStdString(shot.string()));
  ASSERT_FALSE(screen.isNull());
  int blue = 0;
  for (int y = 150; y < 200; ++y) blue += screen.pixelColor(x0 + 60, y0 + y) == QColor(0, 0, 255);
  EXPECT_GE(blue, 10);
  EXPECT_EQ(0, screen.pixelColor(x0 + 70, y0 + 170) == QColor(0, 0, 255));

  // The second vertex dragged by its handle from (120, 40) to (150, 70).
  ASSERT_TRUE(X.Drag(x0 + 120, y0 + 40, x0 + 150, y0 + 70));
  ASSERT_TRUE(Shows("vertices=(40,40)(150,70)(80,140)")) << State();
  EXPECT_TRUE(desktop::WaitUntil([&] { return SavedVertices() == "(40,40)(150,70)(80,140)"; })) << SavedVertices();
  Pause();

  // A right click on the first vertex opens the pop-up on its x; two
  // back-spaces and "25", Enter.
  ASSERT_TRUE(X.Click(x0 + 40, y0 + 40, 3));
  ASSERT_TRUE(Shows("popup=open label=")) << State();
  // The pointer resting on the x label shows the vertex's description in
  // a tip.
  const std::string open = State();
  int lx = 0, ly = 0;
  ASSERT_EQ(2, std::sscanf(open.c_str() + open.find("label="), "label=%d,%d", &lx, &ly)) << open;
  ASSERT_TRUE(X.MoveMouse(x0 + lx, y0 + ly));
  const desktop::TWindow tip = X.WaitWindow("^Souřadnice vrcholu$", editor->Pid());
  if (tip == 0) X.Screenshot(Folder / "tip.png");
  EXPECT_NE(0u, tip) << "no tip (tip.png)";
  Pause();
  ASSERT_TRUE(X.Key("BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("25"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(Shows("vertices=(25,40)(150,70)(80,140) popup=none")) << State();
  EXPECT_TRUE(desktop::WaitUntil([&] { return SavedVertices() == "(25,40)(150,70)(80,140)"; })) << SavedVertices();

  editor->Signal(SIGTERM);
  editor->Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(EditorGuidesDesktop);

}  // namespace editor_guides_desktop_test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], editor_guides_desktop_test::kGuidesArg) == 0)
    return editor_guides_desktop_test::ShowEditor();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
