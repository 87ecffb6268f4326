// The metafile import at a real desktop: this program, started with
// --import, shows an empty drawing editor with an "Import" button that
// sends command 6205 to it, in a window of a private X display (with and
// without a window manager), and writes the wizard's page, the size boxes
// and the editor's objects to its output whenever they change. Real X
// input through xdotool presses the button, types the file name into the
// wizard, goes on with Enter and with a click on "Další >>", types the new
// width and the group's name; the output shows the group in the editor
// and a screenshot shows its outline drawn.
#include <signal.h>

#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "pictures.h"
#include "metafile_writer.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/metafile_wizard.h"
#include "vi_cnvso/group.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace metafile_desktop_test {

namespace fs = std::filesystem;
using qk::INT;

constexpr char kImportArg[] = "--import";
constexpr char kTitle[] = "Metafile import on the desktop";
constexpr char kWizardTitle[] = "Průvodce importem metafile";
constexpr qk::DWORD kRectangleRecord = 43;
constexpr INT kButtonHeight = 24;

// --- The program's other part ----------------------------------------------------------------------

std::string RectText(const vcore::TRect& r) {
  char t[64];
  std::snprintf(t, sizeof t, "(%d,%d,%d,%d)", r.x, r.y, r.w, r.h);
  return t;
}

int ShowEditor() {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{40, 40, 320, 300}, vwin::wsTitle | vwin::wsFrame, kTitle);
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  auto* scroller = new view::CScroller;
  scroller->Init(vcore::TRect{0, kButtonHeight, cw, ch - kButtonHeight}, 200, 200, 16, 16);
  win.Register(scroller);
  bg.Register(&win);
  auto* editor = new vi_cnvsi::CDrawingEditor;
  editor->Init(vcore::TRect{0, 0, 200, 200});
  editor->Scroller = scroller;
  scroller->SetContent(editor);
  auto* button = new vcont::CButton;
  button->Init(vcore::TRect{0, 0, 100, kButtonHeight}, "Import", vi_cnvsi::kCmdImportMetafile);
  button->Receiver = editor;
  win.Register(button);
  win.Show();
  editor->Select();
  std::int32_t ox = 0, oy = 0, bx = 0, by = 0;
  editor->PosInTop(ox, oy);
  button->PosInTop(bx, by);
  std::printf("origin %d %d button %d %d\n", ox, oy, bx, by);
  std::fflush(stdout);
  std::string last;
  bool nextShown = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    std::string line = "state";
    if (auto* w = vtest::OpenWindow<vi_cnvsi::CMetafileWizard>(&bg)) {
      line += " page=" + std::to_string(w->Page);
      if (w->Page == 2 && !w->NextButton->IsDisabled()) line += " loaded";
      if (w->WidthBox && w->HeightBox)
        line += " size=" + std::to_string(w->WidthBox->GetValue()) + "x" + std::to_string(w->HeightBox->GetValue());
      std::int32_t nx = 0, ny = 0;
      if (!nextShown && w->NextButton->PosInTop(nx, ny)) {
        std::printf("next %d %d\n", nx, ny);
        nextShown = true;
      }
    } else {
      line += " page=0";
    }
    line += " objects=" + std::to_string(editor->Objects.count);
    if (auto* o = static_cast<vi_cnvso::CDrawObject*>(editor->Objects.last)) {
      vcore::TRect r;
      o->GetPaintBounds(r);
      line += " last=" + std::to_string(o->Kind) + RectText(r) + " name=" + o->GetName();
    }
    // Last, the window Qt hands the keys to, once it took the focus the
    // desktop gave (keys typed before would go elsewhere).
    if (const QWindow* keys = QGuiApplication::focusWindow()) {
      if (keys->title() == QString::fromUtf8(kWizardTitle)) line += " keys=wizard";
      else if (keys->title() == QString::fromUtf8(kTitle)) line += " keys=main";
    }
    if (line != last) {
      last = line;
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  editor->Done();
  delete editor;
  win.Done();
  delete scroller;
  delete button;
  return code;
}

// --- The test ------------------------------------------------------------------------------------

class MetafileDesktop : public desktop::CDesktopTest {
 protected:
  desktop::CProgram* program = nullptr;
  desktop::TWindow main = 0;
  int ox = 0, oy = 0, bx = 0, by = 0;

  std::string State() {
    const std::string out = program->Out();
    const std::size_t at = out.rfind("state ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
  }
  bool Shows(const std::string& text) {
    return desktop::WaitUntil([&] { return State().find(text) != std::string::npos; });
  }
  // Whether a pixel of the editor (drawing coordinates) is dark in a
  // picture of the main window.
  static bool Dark(const QImage& image, int x, int y) {
    if (!image.valid(x, y)) return false;
    const QRgb p = image.pixel(x, y);
    return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
  }
  QImage MainPicture(const char* name) {
    const fs::path file = Folder / name;
    if (!X.ScreenshotWindow(main, file)) return {};
    return QImage(QString::fromStdString(file.string()));
  }
};

TEST_P(MetafileDesktop, AFileIsImportedThroughTheWizardIntoTheDrawing) {
  const fs::path home = Folder / "home";
  fs::create_directories(home);
  const fs::path file = Folder / "pump.emf";
  const std::vector<std::uint8_t> bytes =
      qk_test_metafile::EmfWriter().Rec(kRectangleRecord, {0, 0, 100, 50}).Bytes();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  program = &Start("/proc/self/exe", {kImportArg}, {{"QK_HOME", home.string()}});
  main = X.WaitWindow(kTitle, program->Pid());
  ASSERT_NE(main, 0u) << program->Err();
  ASSERT_TRUE(program->WaitOutput("objects=0")) << program->Out() << program->Err();
  ASSERT_EQ(4, std::sscanf(program->Out().c_str(), "origin %d %d button %d %d", &ox, &oy, &bx, &by))
      << program->Out();
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(main).has_value(); }));
  const desktop::TRect g = *X.Geometry(main);
  X.Activate(main);
  // The empty drawing, once painted: nothing dark where the group's
  // outline will be.
  const QImage before = desktop_test::SettledWindow(X, main, Folder / "before.png");
  ASSERT_FALSE(before.isNull());
  EXPECT_FALSE(Dark(before, ox + 100, oy + 62));

  ASSERT_TRUE(X.Click(g.X + bx + 20, g.Y + by + 10));
  const desktop::TWindow wizard = X.WaitWindow(kWizardTitle, program->Pid());
  ASSERT_NE(wizard, 0u) << program->Out() << program->Err();
  ASSERT_TRUE(Shows("page=1 ")) << State();
  ASSERT_TRUE(X.Activate(wizard));
  ASSERT_TRUE(Shows(" keys=wizard")) << State();
  // The file name typed into the focused file box, Enter for Next.
  ASSERT_TRUE(X.Type(file.string()));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(Shows("page=2 loaded")) << State() << program->Err();
  // A click on "Další >>" goes on to the result.
  ASSERT_TRUE(program->WaitOutput("next ")) << program->Out();
  int nx = 0, ny = 0;
  const std::string out = program->Out();
  ASSERT_EQ(2, std::sscanf(out.substr(out.find("next ")).c_str(), "next %d %d", &nx, &ny)) << out;
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(wizard).has_value(); }));
  const desktop::TRect wg = *X.Geometry(wizard);
  ASSERT_TRUE(X.Click(wg.X + nx + 20, wg.Y + ny + 10));
  ASSERT_TRUE(Shows("page=3 ")) << State();
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(Shows("page=4 size=100x50")) << State();
  // A width of 150 keeps the proportions: 75 high.
  ASSERT_TRUE(X.Key("End BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("150"));
  ASSERT_TRUE(Shows("page=4 size=150x75")) << State();
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(Shows("page=5 ")) << State();
  ASSERT_TRUE(X.Type("Pump"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow(kWizardTitle, program->Pid()));

  // One group (kind 12), centred in the 200 x 200 drawing, named.
  ASSERT_TRUE(desktop::WaitUntil([&] { return State().find("page=0 objects=1 last=12(") != std::string::npos; }))
      << State();
  int x = 0, y = 0, w = 0, h = 0;
  const std::string st = State();
  ASSERT_EQ(4, std::sscanf(st.substr(st.find("last=12(")).c_str(), "last=12(%d,%d,%d,%d)", &x, &y, &w, &h)) << st;
  EXPECT_NEAR(25, x, 1);
  EXPECT_NEAR(62, y, 1);
  EXPECT_NEAR(150, w, 1);
  EXPECT_NEAR(75, h, 1);
  EXPECT_NE(std::string::npos, st.find("name=Pump")) << st;

  // The outline painted: its top and bottom edges dark, its inside not.
  X.Activate(main);
  QImage after;
  bool top = false, bottom = false;
  EXPECT_TRUE(desktop::WaitUntil([&] {
    after = MainPicture("after.png");
    top = bottom = false;
    for (int d = -1; d <= 1; ++d) {
      top = top || Dark(after, ox + 100, oy + y + d);
      bottom = bottom || Dark(after, ox + 100, oy + y + h - 1 + d);
    }
    return top && bottom;
  })) << "the outline's top (" << top << ") and bottom (" << bottom << ") edges are not painted (after.png)";
  ASSERT_FALSE(after.isNull());
  EXPECT_FALSE(Dark(after, ox + 100, oy + y + h / 2));

  program->Signal(SIGTERM);
  program->Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(MetafileDesktop);

}  // namespace metafile_desktop_test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], metafile_desktop_test::kImportArg) == 0)
    return metafile_desktop_test::ShowEditor();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
