// The fixture of the drawing editor's view tests: an editor in a scroller
// of an offscreen window holding three boxes and a group, a tool bar and a
// palette of test buttons, a status line, a small zoom combo, a private
// settings folder, and gestures given as real mouse and key events.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control_fixtures.h"
#include "draw_host_fixture.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/group.h"
#include "views/vscroll.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace vi_cnvs_test {

using qk::INT;
using vcore::TRect;
using vi_cnvsi::CDrawingEditor;
using vi_cnvso::CDrawObject;

// The zoom combo as the editor sees it: it keeps the text shown.
class CTestZoomCombo : public view::CView, public vi_cnvsi::CZoomControl {
 public:
  std::string Shown;
  std::string Typed;
  bool Forgotten = false;
  void SetZoomText(const char* text) override { Shown = text; }
  void GetZoomText(DWORD high, char* text) override {
    const std::string t = Typed.substr(0, high);
    std::copy(t.begin(), t.end(), text);
    text[t.size()] = '\0';
  }
  void ForgetReceiver() override { Forgotten = true; }
};

// The commands of the test tool bar and of the palette's mode buttons.
inline const std::vector<DWORD>& ToolBarCommands() {
  static const std::vector<DWORD> c = {6206, 6207, 6208, 6209, 6210, 6211, 6212, 6213, 6214, 6215, 6216,
                                       6217, 6219, 6220, 6221, 6222, 6225, 6226};
  return c;
}

inline std::string RectText(const TRect& r);

class EditorFixture : public DrawFixture {
 protected:
  std::filesystem::path home;
  std::unique_ptr<control_fixtures::Host> host;
  view::CScroller* scroller = nullptr;
  CDrawingEditor* editor = nullptr;
  vtool::CToolBox toolBar, palette;
  vi_cnvsi::CEditorStatusLine* status = nullptr;
  CTestZoomCombo combo;
  CDrawObject *a = nullptr, *b = nullptr, *c = nullptr;
  vi_cnvso::CDrawGroup* g = nullptr;
  CDrawObject *g1 = nullptr, *g2 = nullptr;

  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }

  void SetUp() override {
    DrawFixture::SetUp();
    vi_cnvso::ResetModuleGC();  // the objects' defaults as a new plug-in has them
    home = std::filesystem::path(::testing::TempDir()) /
           ("qk_cnvsi_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    host = std::make_unique<control_fixtures::Host>(420, 360);
    toolBar.Init(TRect{0, 0, 400, 24});
    for (DWORD cmd : ToolBarCommands()) toolBar.AddTool(nullptr, nullptr, cmd, "");
    palette.Init(TRect{0, 0, 24, 100}, true);
    for (DWORD cmd : {6001u, 6002u, 6003u}) palette.AddCheck(nullptr, nullptr, cmd, "");
    std::int32_t cw = 0, ch = 0;
    host->win.GetClientSize(cw, ch);
    scroller = new view::CScroller;
    scroller->Init(TRect{0, 0, cw, ch - 24}, 200, 200, 16, 16);
    host->body.Register(scroller);
    editor = new CDrawingEditor;
    editor->Init(TRect{0, 0, 200, 200});
    editor->Scroller = scroller;
    editor->ToolBar = &toolBar;
    editor->Palette = &palette;
    editor->ZoomCombo = &combo;
    scroller->SetContent(editor);
    status = new vi_cnvsi::CEditorStatusLine;
    host->body.Register(status);
    status->Layout();
    status->MoveView(0, ch - 22);
    editor->StatusLine = status;
    editor->SetInstrument(&draw);
  }

  void TearDown() override {
    if (editor) {
      editor->Done();
      delete editor;
      editor = nullptr;
    }
    host.reset();
    delete scroller;
    DrawFixture::TearDown();
    unsetenv("QK_HOME");
  }

  // A filled box of drawing rectangle (x, y, w, h) on top of the list or
  // into a group.
  CDrawObject* Box(INT x, INT y, INT w, INT h, DWORD paper = 0x00C0FF) {
    CDrawObject* o = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, &draw);
    o->Look = vi_cnvso::kLookBorder;
    o->EnsureAttributes();
    o->Attributes->EnsureAttributes(vi_cnvso::kAllKinds, false);
    o->Attributes->SetColor(vi_cnvso::kKindInk, 0x7F0000);
    o->Attributes->SetColor(vi_cnvso::kKindSolidPaper, paper);
    o->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
    o->DragCreate({x + w - 1, y + h - 1}, {x, y});
    o->SetZoom(editor->ZoomX, editor->ZoomY);
    o->CalcScreenCoords();
    return o;
  }
  // Three boxes and a group of two boxes, bottom to top.
  void Scene() {
    a = Box(20, 20, 40, 40);
    b = Box(80, 20, 40, 40, 0x80FF80);
    c = Box(20, 100, 40, 40, 0xFF8080);
    for (CDrawObject* o : {a, b, c}) editor->Objects.Append(o);
    g = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
    g->SetOrigin({100, 100});
    g1 = Box(100, 100, 30, 30, 0xC0C0C0);
    g2 = Box(140, 130, 30, 30, 0x808080);
    g->AddMember(g1);
    g->AddMember(g2);
    g->SetZoom(editor->ZoomX, editor->ZoomY);
    g->CalcScreenCoords();
    editor->Objects.Append(g);
    editor->InvalidateView();
  }

  // A point of the editor in the window's frame coordinates.
  void At(INT& x, INT& y) { host->At(*editor, x, y); }
  std::function<void()> Move(INT x, INT y) {
    return [this, x, y] {
      INT wx = x, wy = y;
      At(wx, wy);
      vtest::MouseMove(&host->win, wx, wy, vcore::mbLeft);
    };
  }
  std::function<void()> Release(INT x, INT y, std::uint32_t mods = 0) {
    return [this, x, y, mods] {
      INT wx = x, wy = y;
      At(wx, wy);
      vtest::MouseRelease(&host->win, wx, wy, vcore::mbLeft, mods);
    };
  }
  std::function<void()> Key(std::uint32_t vk) {
    return [this, vk] { vtest::KeyPress(&host->win, vk, 0); };
  }
  std::function<void()> DoubleClick(INT x, INT y) {
    return [this, x, y] {
      INT wx = x, wy = y;
      At(wx, wy);
      vtest::DoubleClick(&host->win, wx, wy);
    };
  }
  // A press and release of the left button at an editor point.
  std::function<void()> Click(INT x, INT y) {
    return [this, x, y] {
      INT wx = x, wy = y;
      At(wx, wy);
      vtest::Click(&host->win, wx, wy);
    };
  }
  std::function<void()> Check(std::function<void()> f) { return f; }
  // A press of the left button at an editor point, the steps given from
  // inside the loop the press starts, and the steps no loop took run
  // after it.
  void Press(INT x, INT y, std::uint32_t mods, std::vector<std::function<void()>> steps) {
    INT wx = x, wy = y;
    At(wx, wy);
    const std::size_t ran =
        vtest::RunWithSteps([&] { vtest::MousePress(&host->win, wx, wy, vcore::mbLeft, mods); }, steps);
    for (std::size_t i = ran; i < steps.size(); ++i) steps[i]();
    vtest::PumpOnce();
  }
  // A press and release without moving.
  void ClickAt(INT x, INT y, std::uint32_t mods = 0) { Press(x, y, mods, {Release(x, y, mods)}); }

  // A box's rectangle in drawing units, relative to its group.
  static std::string DrawingRect(CDrawObject* o) {
    auto* box = static_cast<vi_cnvso::CDrawBox*>(o);
    return RectText(TRect{box->Rect[0].Value, box->Rect[1].Value, box->Rect[2].Value, box->Rect[3].Value});
  }
  // The members of the multi-selection, bottom first (empty for another
  // selection).
  std::vector<CDrawObject*> Members() {
    std::vector<CDrawObject*> out;
    auto* s = editor->Container();
    if (!s) return out;
    CDrawObject* o = nullptr;
    for (bool ok = s->GetFirstMember(o); ok; ok = s->GetNextMember(o)) out.push_back(o);
    return out;
  }
  // The enabled commands of the test tool bar, as a text.
  std::string Enabled() {
    std::string out;
    for (DWORD cmd : ToolBarCommands())
      if (toolBar.IsEnabled(cmd)) out += std::to_string(cmd) + " ";
    return out;
  }
};

// A text against its golden file in the test data (written anew with
// QK_UPDATE_GOLDEN=1).
inline void ExpectGoldenText(const std::string& name, const std::string& text) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/" + name;
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  if (u && std::string(u) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << path;
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(want, text) << path;
}

// A rectangle as "(x,y,w,h)".
inline std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h) + ")";
}

}  // namespace vi_cnvs_test
