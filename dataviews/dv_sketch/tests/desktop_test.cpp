// Under a private X display, with and without a window manager: this
// program, started with --sketch, shows an editable drawing in a window of
// its own and writes its objects, its zoom and any pop-up tool box to its
// output whenever they change; the test draws, selects, moves, groups,
// deletes and types, zooms through the tool box, opens the point menu and
// copies between two drawings in the real windows with real X input, and
// reads the results from that output. A drawing copied in one program is
// pasted in another, and a double click on the colour band opens the
// colour dialog. The document's dialogs are opened as a person opens them
// (the menu "Volby", Ctrl+P, a right press on an object), a
// value changed in each and first cancelled, then confirmed: the zoom
// ("Nastavení měřítka"), the vertex count of new n-gons, the print
// options (the printed PDF file checked), an n-gon's and an icon's
// parameters; the palette window picks the ink by a click and hides when
// it is closed.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop_fixture.h"
#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/draw_do.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "dv_sketch/sk_cnst.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vicon_format.h"
#include "views/vmenu.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSketch[] = "--sketch";
constexpr char kTitle[] = "Sketch on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kObjects[] = "objects:";
constexpr char kPopUp[] = "popup";
constexpr char kPolyline[] = "polyline";
constexpr char kTwo[] = "two";
constexpr char kSecondTitle[] = "Second sketch";
constexpr char kSecondPlaced[] = "second placed";
// How long a zoom or a dialog may take to show (times the time scale).
constexpr int kShownMs = 10000;
constexpr char kSecondObjects[] = "second ";
constexpr char kZoomButton[] = "zoom button";
constexpr char kEmpty[] = "empty";
constexpr char kBandPlaced[] = "colour band at";
constexpr char kRulerPlaced[] = "ruler at";
constexpr char kUnitsOpen[] = "units dialog";
constexpr char kVerticesOpen[] = "vertex dialog";
constexpr char kNgon[] = "ngon";
constexpr char kIcon[] = "icon";
constexpr char kMenuPlaced[] = "menu";
constexpr char kDialogOpen[] = "dialog";
constexpr char kPaletteOpen[] = "palette field";
// The menu bar's menus, by place.
constexpr int kFileMenu = 0, kOptionsMenu = 3;

void DescribeObject(std::ostringstream& s, draw_obj::CDrawingObject* o) {
  s << " " << std::hex << int(o->Kind) << std::dec << "@" << draw_pro::RelCoord(o->X, 0) << ","
    << draw_pro::RelCoord(o->Y, 0) << "," << o->Width << "," << o->Height;
  if (draw_obj::KindFamily(o->Kind) == draw_obj::KindFamily(draw_obj::kPolyline))
    s << ",p" << int(static_cast<draw_obj::CPointListObject*>(o)->PointCount);
  if (o->Kind == draw_obj::kNgon) s << ",n" << int(static_cast<draw_obj::CPointListObject*>(o)->PointCount);
  if (o->Kind != draw_obj::kText) return;
  QString text;
  for (const char* c = static_cast<draw_obj::CTextObject*>(o)->Text; *c != '\0'; ++c)
    text += QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(*c)));
  s << ",'" << text.toStdString() << "'";
}

// One line for the drawing: each object's kind, place and size (a text's
// text in UTF-8), a new text while it is typed, and how many objects are
// selected.
std::string Describe(dv_sketch::CPicture& p) {
  std::ostringstream s;
  s << kObjects;
  bool listed = false;
  for (vlist::CBListElem* e = p.Objects.first; e != nullptr; e = e->next) {
    DescribeObject(s, static_cast<draw_obj::CDrawingObject*>(e));
    listed = listed || e == p.Selected;
  }
  if (p.Selected != nullptr && !listed && p.Selected->Kind == draw_obj::kText) {
    s << " typing";
    DescribeObject(s, p.Selected);
  }
  std::size_t selected = 0;
  if (p.Selected != nullptr)
    selected = p.Selected->Kind == draw_obj::kGroup && p.TemporaryGroup() != nullptr
                   ? static_cast<draw_obj::CGroupObject*>(p.Selected)->MemberCount()
                   : 1;
  s << " selected " << selected;
  char scale[48];
  std::snprintf(scale, sizeof scale, " scale %.2f ink %06X unit %u", p.ScaleX,
                static_cast<unsigned>(p.Attributes.InkColor), static_cast<unsigned>(p.Unit));
  s << scale << " vertices " << int(p.NgonVertices) << " print " << int(p.PrintFit) << "," << int(p.PrintTile)
    << "," << p.PrintOverlap << " palette " << int(p.PaletteShown);
  return s.str();
}

// A pop-up tool box open on the screen: its size, its place as the
// framework has it, and the centre of each tool in it.
std::string DescribePopUp(vtool::CToolBox& box) {
  std::ostringstream s;
  s << kPopUp << " " << box.Rect.w << "x" << box.Rect.h << " at " << box.Rect.x << "," << box.Rect.y;
  for (view::CView* v : box.Children())
    if (auto* t = dynamic_cast<vtool::CToolButton*>(v))
      s << " " << t->Command << "@" << t->Rect.x + t->Rect.w / 2 << "," << t->Rect.y + t->Rect.h / 2;
  return s.str();
}

dv_sketch::CPicture* NewDrawing(vdata::CDataViewBase& registry, bool boxes) {
  auto* p = dynamic_cast<dv_sketch::CPicture*>(registry.InitDataView(".SKR"));
  if (p == nullptr) return nullptr;
  p->SetEditable(true);
  if (!boxes) return p;
  for (const int x : {50, 250}) {
    draw_obj::CDrawingObject* o = draw_obj::CreateObject(draw_obj::kRectangle);
    o->SetFromPoints(draw_pro::AbsCoord(x, 0), draw_pro::AbsCoord(50, 0), draw_pro::AbsCoord(x + 99, 0),
                     draw_pro::AbsCoord(129, 0));
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  return p;
}

// The middle of a view in its top window, as " x y".
std::string Middle(view::CView* v) {
  std::int32_t x = v->Rect.w / 2, y = v->Rect.h / 2;
  v->PosInTop(x, y);
  return " " + std::to_string(x) + " " + std::to_string(y);
}

// An open document dialog: its kind, then the middles of the control the
// tests change, of OK and of Cancel in its window; empty when none is open.
std::string DescribeDialog(view::CBackground& bg) {
  auto* d = vtest::OpenWindow<draw_db::CDocumentDialog>(&bg);
  if (d == nullptr || d->OK == nullptr || d->Cancel == nullptr) return {};
  const char* kind = nullptr;
  view::CView* field = nullptr;
  if (auto* scale = dynamic_cast<draw_db::CScaleDialog*>(d)) kind = "scale", field = scale->Percent;
  else if (auto* count = dynamic_cast<draw_db::CVertexCountDialog*>(d)) kind = "count", field = count->Count;
  else if (auto* print = dynamic_cast<draw_db::CPrintDialog*>(d)) kind = "print", field = print->Tile;
  else if (auto* ngon = dynamic_cast<draw_do::CRegularPolygonDialog*>(d)) kind = kNgon, field = ngon->Vertices;
  else if (auto* icon = dynamic_cast<draw_do::CIconDialog*>(d)) kind = kIcon, field = icon->XBox;
  if (field == nullptr) return {};
  return std::string(kDialogOpen) + " " + kind + Middle(field) + Middle(d->OK) + Middle(d->Cancel);
}

// The program's other part: an editable drawing with two boxes (and, with
// "polyline", a polyline of three points), the tool of the argument
// chosen, open until it is ended; with "two" a second, empty drawing in a
// window of its own beside it; with "empty" the drawing alone, no boxes;
// with "ngon" or "icon" an n-gon or an icon besides the boxes.
int ShowSketch(std::uint8_t tool, const std::string& extra) {
  if (!view::Init_()) return 2;
  dv_sketch::Init_();
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  dv_sketch::CPicture* p = NewDrawing(registry, extra != kEmpty);
  if (p == nullptr) return 3;
  if (extra == kPolyline) {
    auto* o = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kPolyline));
    o->Kind = draw_obj::kPolyline;
    for (const auto& [x, y] : {std::pair{100, 250}, std::pair{200, 300}, std::pair{300, 250}})
      o->AppendPoint(draw_pro::AbsCoord(x, 0), draw_pro::AbsCoord(y, 0));
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  // With "ngon" a filled pentagon of radius 50 about (150, 300), its first
  // vertex straight above the centre.
  if (extra == kNgon) {
    auto* o = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kNgon));
    o->Kind = draw_obj::kNgon;
    o->PointCount = 5;
    o->FillOn = 1;
    o->SetFromPoints(draw_pro::AbsCoord(150, 0), draw_pro::AbsCoord(250, 0), draw_pro::AbsCoord(150, 0),
                     draw_pro::AbsCoord(300, 0));
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  // With "icon" a red icon of 32 x 32 at (100, 250).
  if (extra == kIcon) {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(qRgb(255, 0, 0));
    auto* o = static_cast<draw_obj::CIconObject*>(draw_obj::CreateObject(draw_obj::kIcon));
    o->SetIconData(icf::EncodeIcon(picture));
    o->SetFromPoints(draw_pro::AbsCoord(100, 0), draw_pro::AbsCoord(250, 0), 0, 0);
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  p->Tool = tool;
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(p, {40, 40, 760, 600});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  p->Select();
  dv_sketch::CPicture* second = nullptr;
  vwin::CWindow* w2 = nullptr;
  if (extra == kTwo) {
    second = NewDrawing(registry, false);
    w2 = second != nullptr ? vdata::GetDataWindow(second, {820, 40, 440, 400}) : nullptr;
    if (w2 == nullptr) return 5;
    bg.Register(w2);
    w2->SetWinTitle(kSecondTitle);
    w2->Show();
  }
  std::int32_t x = 0, y = 0;
  p->PosInTop(x, y);
  std::printf("%s %d %d\n", kPlaced, x, y);
  if (second != nullptr) {
    std::int32_t x2 = 0, y2 = 0;
    second->PosInTop(x2, y2);
    std::printf("%s %d %d\n", kSecondPlaced, x2, y2);
  }
  if (p->ColourBand != nullptr && p->ColourBand->IsVisible()) {
    std::int32_t bx = 0, by = 0;
    p->ColourBand->PosInTop(bx, by);
    std::printf("%s %d %d\n", kBandPlaced, bx, by);
  }
  if (p->HorizontalRuler != nullptr && p->HorizontalRuler->IsVisible()) {
    std::int32_t rx = p->HorizontalRuler->Rect.w / 2, ry = p->HorizontalRuler->Rect.h / 2;
    p->HorizontalRuler->PosInTop(rx, ry);
    std::printf("%s %d %d\n", kRulerPlaced, rx, ry);
  }
  // The zoom button of the tool box, in the window.
  if (p->FriendToolBox != nullptr)
    if (vtool::CToolButton* zoom = p->FriendToolBox->FindTool(dv_sketch::cmZoomPopup)) {
      std::int32_t zx = zoom->Rect.w / 2, zy = zoom->Rect.h / 2;
      zoom->PosInTop(zx, zy);
      std::printf("%s %d %d\n", kZoomButton, zx, zy);
    }
  // The middle of each title of the menu bar, in the window.
  if (view::CMenuBar* bar = p->FriendMenuBar) {
    std::int32_t mx = 0, my = 0;
    if (bar->PosInTop(mx, my)) {
      std::vector<std::pair<std::int32_t, std::int32_t>> spans;
      for (std::int32_t at = 0; at < bar->Rect.w; ++at) {
        const std::int32_t item = bar->ItemAt(at);
        if (item < 0) continue;
        if (spans.size() <= static_cast<std::size_t>(item)) spans.resize(static_cast<std::size_t>(item) + 1, {-1, -1});
        auto& [first, last] = spans[static_cast<std::size_t>(item)];
        last = at;
        if (first < 0) first = at;
      }
      for (std::size_t i = 0; i < spans.size(); ++i)
        if (spans[i].first >= 0)
          std::printf("%s %zu %d %d\n", kMenuPlaced, i, mx + (spans[i].first + spans[i].second) / 2,
                      my + bar->Rect.h / 2);
    }
  }
  std::fflush(stdout);
  // The objects, written when they change (also while the editor's own
  // loops run, which keep Qt's timers going), and a pop-up when it opens.
  std::string last, lastSecond, lastPopUp, lastUnits, lastVertices, lastDialog, lastPalette;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const auto show = [](const std::string& now, std::string& kept) {
      if (now == kept) return;
      kept = now;
      std::printf("%s\n", now.c_str());
      std::fflush(stdout);
    };
    show(Describe(*p), last);
    if (second != nullptr) show(kSecondObjects + Describe(*second), lastSecond);
    vtool::CToolBox* popUp = vtest::OpenWindow<vtool::CToolBox>(&bg);
    show(popUp != nullptr ? DescribePopUp(*popUp) : std::string(), lastPopUp);
    // The units dialog: where its "Palce" and its OK lie in its window.
    if (auto* units = vtest::OpenWindow<draw_db::CUnitsDialog>(&bg)) {
      const std::vector<view::CView*>& buttons = units->Units->Children();
      if (buttons.size() == 3 && units->OK != nullptr) {
        std::int32_t ix = 8, iy = buttons[2]->Rect.h / 2, ox = units->OK->Rect.w / 2, oy = units->OK->Rect.h / 2;
        buttons[2]->PosInTop(ix, iy);
        units->OK->PosInTop(ox, oy);
        char line[64];
        std::snprintf(line, sizeof line, "%s %d %d %d %d", kUnitsOpen, ix, iy, ox, oy);
        show(line, lastUnits);
      }
    }
    // The vertex dialog: where its "Přidej" and its OK lie in its window.
    if (auto* vertices = vtest::OpenWindow<draw_do::CPolylineDialog>(&bg)) {
      if (vertices->Add != nullptr && vertices->OK != nullptr) {
        std::int32_t ax = vertices->Add->Rect.w / 2, ay = vertices->Add->Rect.h / 2;
        std::int32_t ox = vertices->OK->Rect.w / 2, oy = vertices->OK->Rect.h / 2;
        vertices->Add->PosInTop(ax, ay);
        vertices->OK->PosInTop(ox, oy);
        char line[64];
        std::snprintf(line, sizeof line, "%s %d %d %d %d", kVerticesOpen, ax, ay, ox, oy);
        show(line, lastVertices);
      }
    }
    show(DescribeDialog(bg), lastDialog);
    // The palette window: where its colour field's top left cell and its
    // "Editace..." lie in it.
    draw_fv::CPaletteWindow* palette = p->ColourPalette;
    std::string paletteLine;
    if (palette != nullptr && palette->IsVisible() && palette->Field != nullptr && palette->EditButton != nullptr) {
      std::int32_t fx = palette->Field->Inset, fy = palette->Field->Inset;
      std::int32_t ex = palette->EditButton->Rect.w / 2, ey = palette->EditButton->Rect.h / 2;
      palette->Field->PosInTop(fx, fy);
      palette->EditButton->PosInTop(ex, ey);
      paletteLine = std::string(kPaletteOpen) + " " + std::to_string(fx) + " " + std::to_string(fy) + " " +
                    std::to_string(ex) + " " + std::to_string(ey);
    }
    show(paletteLine, lastPalette);
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  if (w2 != nullptr) {
    w2->Done();
    delete w2;
  }
  w->Done();
  delete w;
  registry.Done();
  return code;
}

// Two numbers after a word of the program's output (-1 when missing).
std::pair<int, int> NumbersAfter(const std::string& out, const std::string& word) {
  const std::size_t at = out.rfind(word + " ");
  if (at == std::string::npos) return {-1, -1};
  std::istringstream s(out.substr(at + word.size()));
  int a = -1, b = -1;
  s >> a >> b;
  return {a, b};
}

class SketchDesktop : public desktop::CDesktopTest {
 protected:
  // Starts the drawing with a tool; the view's top-left corner on the
  // screen in (X0, Y0), the window's in (WinX, WinY).
  desktop::CProgram& Open(std::uint8_t tool, const std::string& extra = "",
                          const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<std::string> args = {kSketch, std::to_string(tool)};
    if (!extra.empty()) args.push_back(extra);
    desktop::CProgram& p = Start("/proc/self/exe", args, environment);
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    const auto [vx, vy] = NumbersAfter(p.Out(), kPlaced);
    const desktop::TWindow window = Window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    if (g) {
      WinX = g->X, WinY = g->Y;
      X0 = g->X + vx;
      Y0 = g->Y + vy;
    }
    EXPECT_TRUE(p.WaitOutput(extra == kEmpty ? std::string(kObjects) + " selected 0"
                                             : std::string(kObjects) + " 21@50,50,100,80 21@250,50,100,80"))
        << p.Out();
    return p;
  }
  bool Drag(int x0, int y0, int x1, int y1) { return X.Drag(X0 + x0, Y0 + y0, X0 + x1, Y0 + y1); }
  bool Click(int x, int y) { return X.Click(X0 + x, Y0 + y); }
  // Clicks the tool of the command in the pop-up tool box that opened,
  // where the display shows the box.
  bool ClickPopUp(desktop::CProgram& p, std::uint32_t command) {
    const std::string line = std::string(kPopUp) + " ";
    if (!p.WaitOutput(line)) return false;
    const std::string out = p.Out();
    std::istringstream s(out.substr(out.rfind(line) + line.size()));
    int w = 0, h = 0, x = 0, y = 0;
    char sep = 0;
    std::string at;
    s >> w >> sep >> h >> at >> x >> sep >> y;
    int cx = -1, cy = -1;
    for (std::string tool; s >> tool && tool.find('@') != std::string::npos;) {
      std::uint32_t c = 0;
      if (std::sscanf(tool.c_str(), "%u@%d,%d", &c, &cx, &cy) == 3 && c == command) break;
      cx = cy = -1;
    }
    if (cx < 0) return false;
    for (desktop::TWindow win : X.FindWindows("", p.Pid()))
      if (const std::optional<desktop::TRect> g = X.Geometry(win); g && g->Width == w && g->Height == h) x = g->X, y = g->Y;
    return X.Click(x + cx, y + cy);
  }
  // Waits until the drawing's last line shows the zoom given (same: true)
  // or another one (same: false).
  static bool WaitScale(desktop::CProgram& p, const std::string& scale, bool same) {
    return desktop::WaitUntil([&] {
      const std::string out = p.Out();
      const std::size_t at = out.rfind(" scale ");
      return at != std::string::npos && (out.compare(at + 7, scale.size(), scale) == 0) == same;
    }, kShownMs);
  }
  // A window of the program's that was not among those before, once it
  // shows at its place (0 when none came).
  desktop::TWindow NewWindow(desktop::CProgram& p, const std::vector<desktop::TWindow>& before) {
    const desktop::TWindow w = X.WaitNewWindow(before, p.Pid(), kShownMs);
    return w != 0 && X.WaitSteady(w, kShownMs) ? w : 0;
  }
  // Opens a menu of the bar by a click on its title and chooses its item
  // by Down pressed downs times and Return.
  bool Choose(desktop::CProgram& p, int menu, int downs) {
    const auto [mx, my] = NumbersAfter(p.Out(), std::string(kMenuPlaced) + " " + std::to_string(menu));
    if (mx < 0) return false;
    const std::vector<desktop::TWindow> shown = X.FindWindows("", p.Pid());
    if (!X.Click(WinX + mx, WinY + my) || X.WaitNewWindow(shown, p.Pid(), kShownMs) == 0) return false;
    std::string keys;
    for (int i = 0; i < downs; ++i) keys += "Down ";
    return X.Key(keys + "Return");
  }
  // A document dialog of the kind that the program told of after from
  // characters of its output: its window and the screen places of the
  // control it changes, of OK and of Cancel.
  struct TDialog {
    desktop::TWindow Window = 0;
    int Field[2] = {}, Ok[2] = {}, Cancel[2] = {};
  };
  bool WaitDialog(desktop::CProgram& p, const std::string& kind, std::size_t from,
                  const std::vector<desktop::TWindow>& before, TDialog& d) {
    const std::string line = std::string(kDialogOpen) + " " + kind + " ";
    std::size_t at = std::string::npos;
    if (!desktop::WaitUntil([&] { return (at = p.Out().find(line, from)) != std::string::npos; }, kShownMs))
      return false;
    std::istringstream s(p.Out().substr(at + line.size()));
    if (!(s >> d.Field[0] >> d.Field[1] >> d.Ok[0] >> d.Ok[1] >> d.Cancel[0] >> d.Cancel[1])) return false;
    // The dialog's is the new window with a title (a menu that is still
    // closing has none).
    desktop::WaitUntil([&] {
      for (desktop::TWindow w : X.FindWindows("", p.Pid()))
        if (std::find(before.begin(), before.end(), w) == before.end() && !X.WindowName(w).empty()) d.Window = w;
      return d.Window != 0;
    }, kShownMs);
    if (d.Window == 0 || !X.WaitSteady(d.Window, kShownMs)) return false;
    X.Activate(d.Window);
    const std::optional<desktop::TRect> g = X.Geometry(d.Window);
    if (!g) return false;
    for (int* place : {d.Field, d.Ok, d.Cancel}) place[0] += g->X, place[1] += g->Y;
    return true;
  }
  // Replaces the text of the dialog's box by text, typed.
  bool TypeInto(const TDialog& d, const std::string& text) {
    return X.Click(d.Field[0], d.Field[1]) && X.Key("End BackSpace BackSpace BackSpace BackSpace") && X.Type(text);
  }
  // Runs a dialog twice the way open opens it: the change made first and
  // cancelled (the window gone), then made and confirmed by OK.
  void CancelThenOk(desktop::CProgram& p, const std::string& kind, const std::function<bool()>& open,
                    const std::function<bool(const TDialog&)>& change) {
    for (const bool ok : {false, true}) {
      SCOPED_TRACE(ok ? "OK" : "Cancel");
      const std::size_t from = p.Out().size();
      const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
      ASSERT_TRUE(open()) << p.Out();
      TDialog d;
      ASSERT_TRUE(WaitDialog(p, kind, from, before, d)) << p.Out() << p.Err();
      const std::string title = X.WindowName(d.Window);
      ASSERT_TRUE(change(d));
      if (ok) X.ScreenshotWindow(d.Window, Folder / (kind + ".png"));
      ASSERT_TRUE(ok ? X.Click(d.Ok[0], d.Ok[1]) : X.Click(d.Cancel[0], d.Cancel[1]));
      ASSERT_TRUE(X.WaitNoWindow("^" + title + "$", p.Pid(), kShownMs)) << title;
      X.Activate(Window);
    }
  }
  int X0 = 0, Y0 = 0, WinX = 0, WinY = 0;
  desktop::TWindow Window = 0;
};

TEST_P(SketchDesktop, SelectMoveGroupAndDeleteWithThePointer) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  // A press on the first box's edge selects it and the drag moves it.
  ASSERT_TRUE(Drag(51, 70, 111, 110));
  EXPECT_TRUE(p.WaitOutput("objects: 21@110,90,100,80 21@250,50,100,80 selected 1")) << p.Out();
  // Its bottom-right corner resizes it, in proportion.
  ASSERT_TRUE(Drag(209, 169, 229, 189));
  EXPECT_TRUE(p.WaitOutput("objects: 21@110,90,120,96 21@250,50,100,80 selected 1")) << p.Out();
  // A rubber band around both: a selection group of two (its members are
  // kept relative to the group meanwhile).
  ASSERT_TRUE(Drag(20, 20, 420, 300));
  EXPECT_TRUE(p.WaitOutput(" selected 2")) << p.Out();
  // Delete takes the group out of the drawing.
  ASSERT_TRUE(X.Key("Delete"));
  EXPECT_TRUE(p.WaitOutput("objects: selected 0")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, DrawALineAndTypeAText) {
  desktop::CProgram& line = Open(draw_obj::kLine);
  ASSERT_TRUE(Drag(100, 200, 300, 260));
  EXPECT_TRUE(line.WaitOutput("21@250,50,100,80 11@100,200,200,60 selected 1")) << line.Out();
  line.Signal(SIGTERM);

  desktop::CProgram& text = Open(draw_obj::kText);
  ASSERT_TRUE(Click(300, 300));
  // xdotool maps a key for a letter the keyboard lacks; a program may take
  // the first press before it has seen the new map, so the letter is typed
  // again until the text shows it.
  bool first = false;
  for (int i = 0; i < 3 && !first; ++i) {
    ASSERT_TRUE(X.Type("Č"));
    first = text.WaitOutput(",'Č'", 3000);
  }
  ASSERT_TRUE(first) << text.Out();
  ASSERT_TRUE(X.Type("erpadlo"));
  EXPECT_TRUE(text.WaitOutput("typing 51@300,300,")) << text.Out();
  // The press that ends the typing adds the text and starts another one.
  ASSERT_TRUE(Click(100, 400));
  EXPECT_TRUE(text.WaitOutput("21@250,50,100,80 51@300,300,")) << text.Out();
  EXPECT_TRUE(text.WaitOutput(",'Čerpadlo' typing 51@100,400,")) << text.Out();
  text.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ZoomInByARectangleAndBackThroughTheToolBox) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(kZoomButton)) << p.Out();
  const auto [zx, zy] = NumbersAfter(p.Out(), kZoomButton);
  // The tool box's zoom button, then "Zvětšení měřitka" in its pop-up and a
  // rectangle drawn with the magnifier.
  ASSERT_TRUE(X.Click(WinX + zx, WinY + zy));
  ASSERT_TRUE(ClickPopUp(p, dv_sketch::cmZoomIn)) << p.Out();
  ASSERT_TRUE(Drag(60, 60, 160, 140));
  ASSERT_TRUE(WaitScale(p, "1.00", false)) << p.Out();
  // Out again: exactly back at 1.
  ASSERT_TRUE(X.Click(WinX + zx, WinY + zy));
  ASSERT_TRUE(ClickPopUp(p, dv_sketch::cmZoomOut)) << p.Out();
  EXPECT_TRUE(WaitScale(p, "1.00", true)) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ThePointMenuOpensOnADoubleClickAtAPoint) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, kPolyline);
  // The polyline selected by a press on its first segment.
  ASSERT_TRUE(Click(150, 275));
  EXPECT_TRUE(p.WaitOutput("42@100,250,200,50,p3 selected 1")) << p.Out();
  // A double click at its middle point opens the menu; "Vložit nový bod".
  ASSERT_TRUE(X.DoubleClick(X0 + 200, Y0 + 300));
  ASSERT_TRUE(ClickPopUp(p, dv_sketch::cmPointInsert)) << p.Out();
  EXPECT_TRUE(p.WaitOutput(",p4 selected 1")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, CopyAndPasteBetweenTwoDrawings) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, kTwo);
  ASSERT_TRUE(p.WaitOutput(kSecondPlaced)) << p.Out();
  const auto [sx, sy] = NumbersAfter(p.Out(), kSecondPlaced);
  ASSERT_TRUE(Click(51, 70));
  EXPECT_TRUE(p.WaitOutput("21@250,50,100,80 selected 1")) << p.Out();
  ASSERT_TRUE(X.Key("ctrl+c"));
  const desktop::TWindow second = X.WaitWindow(kSecondTitle, p.Pid());
  ASSERT_NE(second, 0u);
  X.Activate(second);
  const std::optional<desktop::TRect> g = X.Geometry(second);
  ASSERT_TRUE(g.has_value());
  ASSERT_TRUE(X.Click(g->X + sx + 300, g->Y + sy + 250));
  ASSERT_TRUE(X.Key("ctrl+v"));
  EXPECT_TRUE(p.WaitOutput(std::string(kSecondObjects) + kObjects + " 21@50,50,100,80 selected 1")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ADrawingCopiedInOneProgramIsPastedInAnother) {
  desktop::CProgram& source = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(Click(51, 70));
  EXPECT_TRUE(source.WaitOutput("21@250,50,100,80 selected 1")) << source.Out();
  ASSERT_TRUE(X.Key("ctrl+c"));
  // The other program, with an empty drawing of its own.
  desktop::CProgram& target = Open(dv_sketch::kPointerTool, kEmpty);
  ASSERT_TRUE(Click(300, 250));
  ASSERT_TRUE(X.Key("ctrl+v"));
  EXPECT_TRUE(target.WaitOutput(std::string(kObjects) + " 21@50,50,100,80 selected 1")) << target.Out() << target.Err();
  source.Signal(SIGTERM);
  target.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ADoubleClickOnTheColourBandOpensTheColourDialog) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(kBandPlaced)) << p.Out();
  const auto [bx, by] = NumbersAfter(p.Out(), kBandPlaced);
  const int x = WinX + bx + draw_fv::kFirstSwatchX + 2 * draw_fv::kSwatchW + draw_fv::kSwatchW / 2;
  const int y = WinY + by + draw_fv::kBandHeight / 2;
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.DoubleClick(x, y));
  // The colour dialog is a window of its own; Escape closes it, and the
  // entry is picked as the ink all the same.
  const desktop::TWindow dialog = NewWindow(p, before);
  ASSERT_NE(dialog, 0u) << p.Err();
  X.Activate(dialog);
  ASSERT_TRUE(X.Key("Escape"));
  char ink[16];
  const sk_cnst::TPaletteEntry& entry = sk_cnst::DefaultPalette[2];
  std::snprintf(ink, sizeof ink, "ink %06X", static_cast<unsigned>(entry.Color));
  EXPECT_TRUE(p.WaitOutput(ink)) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ADoubleClickOnTheRulerChoosesTheUnit) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(kRulerPlaced)) << p.Out();
  EXPECT_TRUE(p.WaitOutput(" unit 0")) << p.Out();
  const auto [rx, ry] = NumbersAfter(p.Out(), kRulerPlaced);
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.DoubleClick(WinX + rx, WinY + ry));
  ASSERT_TRUE(p.WaitOutput(kUnitsOpen)) << p.Out() << p.Err();
  const desktop::TWindow dialog = NewWindow(p, before);
  ASSERT_NE(dialog, 0u) << p.Err();
  const std::optional<desktop::TRect> g = X.Geometry(dialog);
  ASSERT_TRUE(g.has_value());
  const std::string out = p.Out();
  std::istringstream s(out.substr(out.rfind(kUnitsOpen) + sizeof kUnitsOpen - 1));
  int ix = -1, iy = -1, ox = -1, oy = -1;
  s >> ix >> iy >> ox >> oy;
  ASSERT_GE(oy, 0) << out;
  ASSERT_TRUE(X.Click(g->X + ix, g->Y + iy));
  ASSERT_TRUE(X.Click(g->X + ox, g->Y + oy));
  EXPECT_TRUE(p.WaitOutput(" unit 2")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, TheVertexDialogEditsAndAddsAVertexOfThePolyline) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, kPolyline);
  ASSERT_TRUE(Click(150, 275));
  EXPECT_TRUE(p.WaitOutput("42@100,250,200,50,p3 selected 1")) << p.Out();
  // A right press on it: the vertex dialog in a window of its own, its x
  // box holding vertex 1.
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.Click(X0 + 150, Y0 + 275, 3));
  ASSERT_TRUE(p.WaitOutput(kVerticesOpen)) << p.Out() << p.Err();
  const desktop::TWindow dialog = NewWindow(p, before);
  ASSERT_NE(dialog, 0u) << p.Err();
  X.Activate(dialog);
  const std::optional<desktop::TRect> g = X.Geometry(dialog);
  ASSERT_TRUE(g.has_value());
  const std::string out = p.Out();
  std::istringstream s(out.substr(out.rfind(kVerticesOpen) + sizeof kVerticesOpen - 1));
  int ax = -1, ay = -1, ox = -1, oy = -1;
  s >> ax >> ay >> ox >> oy;
  ASSERT_GE(oy, 0) << out;
  // Vertex 1 moved to x 120 by typing, then "Přidej" appends the boxes'
  // vertex, then OK.
  ASSERT_TRUE(X.Key("End BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("120"));
  ASSERT_TRUE(X.Click(g->X + ax, g->Y + ay));
  ASSERT_TRUE(X.Click(g->X + ox, g->Y + oy));
  EXPECT_TRUE(p.WaitOutput("42@120,250,180,50,p4 selected 1")) << p.Out() << p.Err();
  EXPECT_TRUE(X.WaitNoWindow("Lomená čára", p.Pid()));
  p.Signal(SIGTERM);
}

// A dialog with a box to type into, opened from "Volby" (menu downs Down
// presses) or by a right press on the object that a press at (x, y)
// selected: the drawing's line holds before, the typed cancelled never
// shows and the typed confirmed gives after.
struct TTypedDialog {
  const char* extra;
  const char* kind;
  int downs, x, y;
  const char *before, *cancelled, *confirmed, *after, *never;
};
constexpr TTypedDialog kTypedDialogs[] = {
    // "Změň měřítko...": the zoom in percent.
    {"", "scale", 4, 0, 0, " scale 1.00", "300", "200", " scale 2.00", " scale 3.00"},
    // "Počet vrcholů...": the vertex count of new n-gons.
    {"", "count", 1, 0, 0, " vertices 3 ", "12", "8", " vertices 8 ", " vertices 12 "},
    // The n-gon's parameters: its vertex count.
    {kNgon, kNgon, 0, 150, 300, "33@100,250,100,100,n5 selected 1", "9", "7", "33@100,250,100,100,n7 selected 1",
     ",n9"},
    // The icon's parameters: its x.
    {kIcon, kIcon, 0, 116, 266, "61@100,250,32,32 selected 1", "300", "160", "61@160,250,32,32 selected 1",
     "61@300,"},
};

TEST_P(SketchDesktop, ATypedValueOfTheDocumentsDialogsCountsOnOkAlone) {
  for (const TTypedDialog& c : kTypedDialogs) {
    SCOPED_TRACE(c.kind);
    desktop::CProgram& p = Open(dv_sketch::kPointerTool, c.extra);
    ASSERT_TRUE(p.WaitOutput(kMenuPlaced)) << p.Out();
    if (c.downs == 0) {
      ASSERT_TRUE(Click(c.x, c.y));
    }
    ASSERT_TRUE(p.WaitOutput(c.before)) << p.Out();
    int run = 0;
    CancelThenOk(p, c.kind,
                 [&] { return c.downs > 0 ? Choose(p, kOptionsMenu, c.downs) : X.Click(X0 + c.x, Y0 + c.y, 3); },
                 [&](const TDialog& d) { return TypeInto(d, run++ == 0 ? c.cancelled : c.confirmed); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(p.WaitOutput(c.after)) << p.Out();
    EXPECT_EQ(p.Out().find(c.never), std::string::npos) << p.Out();
    p.Signal(SIGTERM);
  }
}

TEST_P(SketchDesktop, ThePrintDialogOfCtrlPPrintsTiledOnOkAndNothingOnCancel) {
  const fs::path pdf = Folder / "printed.pdf";
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, "", {{"QK_PRINT_FILE", pdf.string()}});
  ASSERT_TRUE(p.WaitOutput(" print 0,0,5 ")) << p.Out();
  bool cancelled = false;
  CancelThenOk(p, "print", [&] { return X.Key("ctrl+p"); },
               [&](const TDialog& d) {
                 // Cancelled: nothing was printed and the options stay.
                 if (cancelled) {
                   EXPECT_FALSE(fs::exists(pdf));
                   EXPECT_EQ(p.Out().find(" print 0,1,"), std::string::npos) << p.Out();
                 }
                 cancelled = true;
                 // "Po částech".
                 return X.Click(d.Field[0], d.Field[1]);
               });
  ASSERT_FALSE(HasFatalFailure());
  // OK: "Po částech" kept and the drawing printed.
  EXPECT_TRUE(p.WaitOutput(" print 0,1,5 ")) << p.Out();
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 4; }, kShownMs)) << p.Err();
  std::ifstream in(pdf, std::ios::binary);
  char head[5] = {};
  in.read(head, 4);
  EXPECT_STREQ(head, "%PDF");
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ThePaletteWindowOfTheOptionsMenuPicksTheInkByAClick) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(" palette 0")) << p.Out();
  // "Ukaž paletu", the sixth item of "Volby", shows the window "Paleta".
  ASSERT_TRUE(Choose(p, kOptionsMenu, 6)) << p.Out();
  const desktop::TWindow palette = X.WaitWindow("^Paleta$", p.Pid(), kShownMs);
  ASSERT_NE(palette, 0u) << p.Out() << p.Err();
  ASSERT_TRUE(X.WaitSteady(palette, kShownMs));
  EXPECT_TRUE(p.WaitOutput(" palette 1")) << p.Out();
  ASSERT_TRUE(p.WaitOutput(kPaletteOpen)) << p.Out();
  const std::optional<desktop::TRect> g = X.Geometry(palette);
  ASSERT_TRUE(g.has_value());
  const std::string out = p.Out();
  std::istringstream s(out.substr(out.rfind(kPaletteOpen) + sizeof kPaletteOpen - 1));
  int fx = -1, fy = -1, ex = -1, ey = -1;
  s >> fx >> fy >> ex >> ey;
  ASSERT_GE(ey, 0) << out;
  // A left click in the field: its colour is the ink.
  constexpr int kCellX = 130, kCellY = 70;
  ASSERT_TRUE(X.Click(g->X + fx + kCellX, g->Y + fy + kCellY));
  char ink[16];
  std::snprintf(ink, sizeof ink, "ink %06X", static_cast<unsigned>(draw_fv::CColorField::ColorAt(kCellX, kCellY)));
  EXPECT_TRUE(p.WaitOutput(ink)) << p.Out();
  X.ScreenshotWindow(palette, Folder / "palette.png");
  // "Editace..." opens the colour dialog on it; cancelled, the ink stays.
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.Click(g->X + ex, g->Y + ey));
  const desktop::TWindow colours = NewWindow(p, before);
  ASSERT_NE(colours, 0u) << p.Err();
  X.Activate(colours);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(colours); }, kShownMs));
  const std::string after = p.Out();
  EXPECT_EQ(after.substr(after.rfind(" ink ") + 1, std::strlen(ink)), ink) << after;
  // Closed (Alt+F4), the window asks the document to hide it.
  ASSERT_TRUE(X.Activate(palette));
  const std::size_t shown = p.Out().size();
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return p.Out().find(" palette 0", shown) != std::string::npos; }, kShownMs))
      << p.Out();
  EXPECT_TRUE(X.WaitNoWindow("^Paleta$", p.Pid(), kShownMs));
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(SketchDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], kSketch) == 0)
    return ShowSketch(static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 10)), argc > 3 ? argv[3] : "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
