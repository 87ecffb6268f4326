// The library browser at a real desktop: a private X display, with and
// without a window manager, real X input. Clicks on the zoom tools step
// the thumbnails' size; the thumbnail's pop-up menu renames the component
// in the rename dialog, typed, which saves the library file; Alt+F4
// closes the window, which tells its owner once and writes its settings.
// The program's log, the saved file and the settings' hive show each.
// The add-to-library window's dialogs: a new library typed in its dialog
// (Cancel first) is written and listed, and the drawing stored into it;
// the component picked in the replace dialog (Cancel first) names the
// drawing, which takes that component's place in the saved file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "library_writer.h"
#include "pictures.h"
#include "qk/cp1250.h"

namespace {

namespace fs = std::filesystem;
using desktop::CDesktopTest;
using drawlib::CLibrary;

bool PlaceOf(const std::string& out, const std::string& name, int& x, int& y) {
  const std::size_t ready = out.find("ready");
  if (ready == std::string::npos) return false;
  std::istringstream line(out.substr(ready, out.find('\n', ready) - ready));
  std::string word;
  while (line >> word)
    if (word == name) return static_cast<bool>(line >> x >> y);
  return false;
}

std::size_t CountOf(const std::string& out, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LibraryDesktop : public CDesktopTest {};

TEST_P(LibraryDesktop, ZoomToolsRenameAndCloseThroughTheXServer) {
  const fs::path libs = Folder / "libs";
  fs::create_directories(libs);
  drawlib_test::TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("Pumps"));
  drawlib_test::Bytes texts = drawlib_test::AnsiZ("one");
  texts.push_back(0);
  drawlib_test::Item(w, drawlib::kLibraryVersion, texts, drawlib_test::EmptyDrawing(40, 30, 0x0080FF), 1);
  ASSERT_TRUE(vi_cnvs_test::PutFile((libs / "pumps.ldr").string(), w.b));
  const fs::path home = Folder / "home";
  fs::create_directories(home);

  desktop::CProgram& p = Start(QK_LIBRARY_WINDOW, {"120", libs.string()}, {{"QK_HOME", home.string()}});
  const desktop::TWindow win = X.WaitWindow("Paleta obrázků", p.Pid());
  ASSERT_NE(0u, win) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready", 20000)) << p.Out() << p.Err();
  EXPECT_TRUE(p.WaitOutput("current Pumps")) << p.Out();
  const auto geometry = X.Geometry(win);
  ASSERT_TRUE(geometry.has_value());
  auto at = [&](const std::string& name, int& x, int& y) {
    ASSERT_TRUE(PlaceOf(p.Out(), name, x, y)) << name << " in " << p.Out();
    x += geometry->X;
    y += geometry->Y;
  };
  int x = 0, y = 0;
  at("smaller", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("size 40")) << p.Out();
  at("larger", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("size 64")) << p.Out();
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("size 100")) << p.Out();

  // Rename through the thumbnail's menu and the dialog.
  at("thumb", x, y);
  ASSERT_TRUE(X.Click(x, y, 3));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Key("Down") && X.Key("Return"); }, 2000));
  const desktop::TWindow d = X.WaitWindow("Přejmenovat obrázek", p.Pid());
  ASSERT_NE(0u, d) << p.Out();
  ASSERT_TRUE(X.Activate(d));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
  ASSERT_TRUE(X.Key("End BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("Kotel"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow("Přejmenovat obrázek", p.Pid()));
  EXPECT_TRUE(desktop::WaitUntil(
      [&] { return FileText(libs / "pumps.ldr").find(std::string("Kotel\0", 6)) != std::string::npos; }, 10000))
      << p.Out();

  // Alt+F4: the owner is told once, the settings are written.
  ASSERT_TRUE(X.Activate(win));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == win; }, 10000));
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_TRUE(p.WaitOutput("closed")) << p.Out();
  EXPECT_TRUE(desktop::WaitUntil([&] { return !p.Running(); }, 10000));
  EXPECT_EQ(CountOf(p.Out(), "closed"), 1u) << p.Out();
  std::string hive;
  for (const auto& f : fs::directory_iterator(home / "registry")) hive += FileText(f.path());
  EXPECT_NE(hive.find("\"Position\"=hex:"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"DropRef\"=dword:00000000"), std::string::npos) << hive;
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The add-to-library window's program, its places read from its output.
class LibraryDialogsDesktop : public CDesktopTest {
 protected:
  desktop::CProgram& Open(const fs::path& libs) {
    fs::create_directories(Folder / "home");
    desktop::CProgram& p =
        Start(QK_LIBRARY_ADD_WINDOW, {"120", libs.string()}, {{"QK_HOME", (Folder / "home").string()}});
    Window = X.WaitWindow("^Přidat obrázek do knihovny$", p.Pid());
    EXPECT_NE(0u, Window) << p.Err();
    EXPECT_TRUE(p.WaitOutput("ready")) << p.Out() << p.Err();
    return p;
  }
  // The place a line of the program's output (the last one starting with
  // line) gives for name, on the screen of the window.
  bool At(const desktop::CProgram& p, desktop::TWindow w, const std::string& line, const std::string& name, int& x,
          int& y) {
    const std::string out = "\n" + p.Out();
    const std::size_t start = out.rfind("\n" + line + " ");
    const auto g = X.Geometry(w);
    if (start == std::string::npos || !g) return false;
    std::istringstream words(out.substr(start + 1, out.find('\n', start + 1) - start - 1));
    std::string word;
    while (words >> word)
      if (word == name && words >> x >> y) {
        x += g->X;
        y += g->Y;
        return true;
      }
    return false;
  }
  // A click on a place that a line of the output gives.
  bool ClickAt(const desktop::CProgram& p, desktop::TWindow w, const std::string& line, const std::string& name) {
    int x = 0, y = 0;
    return At(p, w, line, name, x, y) && X.Click(x, y);
  }
  // The dialog that the window's button opens, once it shows and has told
  // its places (0 when it did not).
  desktop::TWindow Dialog(desktop::CProgram& p, const std::string& button, const std::string& title,
                          const std::string& line) {
    const std::size_t before = p.Out().size();
    if (!X.Activate(Window) || !ClickAt(p, Window, "ready", button)) return 0;
    const desktop::TWindow d = X.WaitWindow(title, p.Pid());
    if (d == 0 || !X.WaitSteady(d)) return 0;
    X.Activate(d);
    const bool told = desktop::WaitUntil([&] { return p.Out().find("\n" + line + " ", before - 1) != std::string::npos; });
    return told ? d : 0;
  }
  // OK of the window, which then ends with OK (4); the library file read
  // back into back.
  bool StoreAndLoad(desktop::CProgram& p, const fs::path& file, CLibrary& back) {
    if (!X.Activate(Window) || !ClickAt(p, Window, "ready", "ok") || !p.WaitOutput("result 4")) return false;
    back.SetPath(drawlib::kPathHigh, file.c_str());
    return back.Load();
  }
  desktop::TWindow Window = 0;
};

TEST_P(LibraryDialogsDesktop, ANewLibraryTypedInItsDialogIsWrittenListedAndStoredInto) {
  const fs::path libs = Folder / "libs";
  fs::create_directories(libs);
  desktop::CProgram& p = Open(libs);
  ASSERT_TRUE(p.WaitOutput("libraries 0")) << p.Out();
  // Cancel creates nothing.
  desktop::TWindow d = Dialog(p, "newlib", "^Vytvořit novou knihovnu$", "new");
  ASSERT_NE(0u, d) << p.Out() << p.Err();
  ASSERT_TRUE(ClickAt(p, d, "new", "cancel"));
  ASSERT_TRUE(X.WaitNoWindow("^Vytvořit novou knihovnu$", p.Pid()));
  EXPECT_TRUE(fs::is_empty(libs));
  // A file name and a title typed, then "Vytvořit".
  d = Dialog(p, "newlib", "^Vytvořit novou knihovnu$", "new");
  ASSERT_NE(0u, d) << p.Out() << p.Err();
  ASSERT_TRUE(ClickAt(p, d, "new", "file"));
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Type("pumpy"));
  ASSERT_TRUE(ClickAt(p, d, "new", "title"));
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Type("Čerpadla"));
  ASSERT_TRUE(ClickAt(p, d, "new", "create"));
  ASSERT_TRUE(X.WaitNoWindow("^Vytvořit novou knihovnu$", p.Pid())) << p.Out() << p.Err();
  // The file has the extension and the title (code page 1250), and the
  // window lists it.
  const fs::path file = libs / "pumpy.ldr";
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(file); })) << p.Out() << p.Err();
  EXPECT_NE(FileText(file).find(std::string("Čerpadla"_cz) + '\0'), std::string::npos);
  EXPECT_TRUE(p.WaitOutput("libraries 1")) << p.Out();
  // OK stores the drawing into the new library.
  CLibrary back;
  ASSERT_TRUE(StoreAndLoad(p, file, back)) << p.Out() << p.Err();
  EXPECT_STREQ(back.Title, "Čerpadla"_cz);
  ASSERT_NE(back.Items, nullptr);
  EXPECT_EQ(back.Items->count, 1u);
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The window moved to the screen's right edge: the new-library dialog,
// which opens beside it, lies wholly in the work area.
TEST_P(LibraryDialogsDesktop, TheNewLibraryDialogOpensWithinTheScreen) {
  const fs::path libs = Folder / "libs";
  fs::create_directories(libs);
  desktop::CProgram& p = Open(libs);
  const auto g = X.Geometry(Window);
  ASSERT_TRUE(g);
  const desktop::TRect area = X.WorkArea();
  ASSERT_TRUE(X.MoveWindow(Window, area.X + area.Width - g->Width - 10, area.Y + 40));
  ASSERT_TRUE(X.WaitSteady(Window));
  const desktop::TWindow d = Dialog(p, "newlib", "^Vytvořit novou knihovnu$", "new");
  ASSERT_NE(0u, d) << p.Out() << p.Err();
  const auto placed = X.Geometry(d);
  ASSERT_TRUE(placed);
  EXPECT_GE(placed->X, area.X);
  EXPECT_LE(placed->X + placed->Width, area.X + area.Width) << "past the right edge at " << placed->X;
  EXPECT_LE(placed->Y + placed->Height, area.Y + area.Height);
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The window shows its groups whole: the library group's title between the
// tool bar and the library list, the note's label "Poznámka" ending
// before its edit.
TEST_P(LibraryDialogsDesktop, TheWindowShowsItsGroupsAndLabelsWhole) {
  const fs::path libs = Folder / "libs";
  fs::create_directories(libs);
  desktop::CProgram& p = Open(libs);
  int toolsX = 0, toolsBottom = 0, listX = 0, listTop = 0, noteX = 0, noteY = 0;
  ASSERT_TRUE(At(p, Window, "ready", "toolsbottom", toolsX, toolsBottom)) << p.Out();
  ASSERT_TRUE(At(p, Window, "ready", "librarytop", listX, listTop)) << p.Out();
  ASSERT_TRUE(At(p, Window, "ready", "noteleft", noteX, noteY)) << p.Out();
  ASSERT_TRUE(X.WaitSteady(Window));
  bool title = false, touches = true;
  const bool whole = desktop_test::WaitScreen(X, Folder / "window.png", [&](const QImage& shown) {
    const auto dark = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 100; };
    // The group's title: dark text between the tool bar and the list.
    title = false;
    for (int y = toolsBottom + 1; y < listTop - 1 && !title; ++y)
      for (int x = listX - 10; x < listX + 60 && !title; ++x) title = dark(x, y);
    // The label's text ends before the edit's border.
    touches = false;
    for (int y = noteY - 6; y <= noteY + 6; ++y)
      for (int x = noteX - 3; x < noteX; ++x) touches = touches || dark(x, y);
    return title && !touches;
  }, 20000);
  EXPECT_TRUE(whole) << "window.png";
  EXPECT_TRUE(title) << "no group title between the tool bar (" << toolsBottom << ") and the list (" << listTop << ")";
  EXPECT_FALSE(touches) << "the note's label runs into its edit at " << noteX;
}

TEST_P(LibraryDialogsDesktop, TheComponentPickedInTheReplaceDialogIsReplacedByTheStoredDrawing) {
  const fs::path libs = Folder / "libs";
  fs::create_directories(libs);
  drawlib_test::TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("Pumps"));
  for (const char* name : {"one", "two"}) {
    drawlib_test::Bytes texts = drawlib_test::AnsiZ(name);
    texts.push_back(0);
    drawlib_test::Item(w, drawlib::kLibraryVersion, texts, drawlib_test::EmptyDrawing(40, 30, 0x0080FF),
                       std::uint8_t(name[1]));
  }
  const fs::path file = libs / "pumps.ldr";
  ASSERT_TRUE(vi_cnvs_test::PutFile(file.string(), w.b));
  desktop::CProgram& p = Open(libs);
  ASSERT_TRUE(p.WaitOutput("libraries 1")) << p.Out();
  // Cancel leaves the window as it was.
  desktop::TWindow d = Dialog(p, "replacebutton", "^Nahradit…$", "replace");
  ASSERT_NE(0u, d) << p.Out() << p.Err();
  ASSERT_TRUE(ClickAt(p, d, "replace", "cancel"));
  ASSERT_TRUE(X.WaitNoWindow("^Nahradit…$", p.Pid()));
  EXPECT_TRUE(desktop::WaitUntil([&] { return p.Out().rfind("replace off") > p.Out().rfind("replace on"); }));
  EXPECT_EQ(p.Out().find("name two"), std::string::npos) << p.Out();
  // The second component clicked and OK: the window takes its name.
  d = Dialog(p, "replacebutton", "^Nahradit…$", "replace");
  ASSERT_NE(0u, d) << p.Out() << p.Err();
  ASSERT_TRUE(ClickAt(p, d, "replace", "thumb2"));
  ASSERT_TRUE(ClickAt(p, d, "replace", "ok"));
  ASSERT_TRUE(X.WaitNoWindow("^Nahradit…$", p.Pid()));
  EXPECT_TRUE(p.WaitOutput("name two")) << p.Out();
  // OK: the drawing (30 x 20) stands in the second component's place.
  CLibrary back;
  ASSERT_TRUE(StoreAndLoad(p, file, back)) << p.Out() << p.Err();
  ASSERT_NE(back.Items, nullptr);
  ASSERT_EQ(back.Items->count, 2u);
  const auto* first = static_cast<const drawlib::CLibraryItem*>(back.Items->first);
  const auto* second = static_cast<const drawlib::CLibraryItem*>(back.Items->last);
  EXPECT_STREQ(first->Name, "one");
  EXPECT_STREQ(second->Name, "two");
  ASSERT_GE(second->Drawing.size(), 8u);
  EXPECT_EQ(second->Drawing[0], 30);
  EXPECT_EQ(second->Drawing[4], 20);
  ASSERT_GE(first->Drawing.size(), 8u);
  EXPECT_EQ(first->Drawing[0], 40);
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(LibraryDesktop);
QK_DESKTOP_CASES(LibraryDialogsDesktop);

}  // namespace
