// The drawing tab in a window: its tool palette, merged menus and tool bar,
// the zoom combo, the attribute panel and colour strip driven by real
// clicks and keys, the keys typed during the drags, the key table, the objects moved between the held
// instrument and the editor, the library palette window of command 6050
// and the application's library folders it searches, and the tab's picture with a selection against its golden.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/key_log.h"
#include "control_fixtures.h"
#include "qk/cp1250.h"
#include "drawlib/browser.h"
#include "library_writer.h"
#include "qk_comp/redirection.h"
#include "golden_files.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/attribute_panel.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvsi/tab_pane.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "views/vmenu.h"
#include "views/vscroll.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace {

using qk::DWORD;
using qk::INT;
using vcore::TRect;
using vi_cnvsi::CDrawingEditPane;
using vi_cnvso::CDrawObject;

class DrawingTab : public ::testing::Test {
 protected:
  std::filesystem::path home;
  std::unique_ptr<control_fixtures::Host> host;
  CDrawingEditPane* pane = nullptr;
  vi_cnvs::CDraw* draw = nullptr;

  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }

  void SetUp() override {
    vi_cnvso::ResetModuleGC();
    home = std::filesystem::path(::testing::TempDir()) /
           ("qk_tab_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    host = std::make_unique<control_fixtures::Host>(520, 480);
    std::int32_t cw = 0, ch = 0;
    host->win.GetClientSize(cw, ch);
    pane = new CDrawingEditPane;
    pane->Init(TRect{0, 0, cw, ch});
    pane->Layout();
    host->body.Register(pane);
    draw = new vi_cnvs::CDraw;
    draw->InitInstrument();
    draw->NewRect(TRect{0, 0, 240, 180});
    draw->Background = 0xFFFFFF;
  }

  void TearDown() override {
    if (pane) {
      if (pane->Owner) pane->Owner->Forget(pane);
      pane->Done();
      delete pane;
    }
    host.reset();
    unsetenv("QK_HOME");
  }

  // A filled box of the drawing rectangle (x, y, w, h).
  CDrawObject* Box(INT x, INT y, INT w, INT h, DWORD paper) {
    CDrawObject* o = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, draw);
    o->Look = vi_cnvso::kLookBorder;
    o->EnsureAttributes();
    o->Attributes->EnsureAttributes(vi_cnvso::kAllKinds, false);
    o->Attributes->SetColor(vi_cnvso::kKindInk, 0x000000);
    o->Attributes->SetColor(vi_cnvso::kKindSolidPaper, paper);
    o->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
    o->DragCreate({x + w - 1, y + h - 1}, {x, y});
    o->CalcScreenCoords();
    return o;
  }
  // Two boxes held by the pane and moved into its editor.
  void TwoBoxes() {
    draw->Objects.Append(Box(20, 20, 60, 40, 0x00C0FF));
    draw->Objects.Append(Box(100, 60, 50, 50, 0x80FF80));
    pane->AttachInstrument(draw, 0);
    pane->ExchangeObjects(draw, 0);
    ASSERT_TRUE(pane->ObjectsInEditor);
  }
  vi_cnvsi::CDrawingEditor& Editor() { return *pane->Editor; }
  CDrawObject* First() { return static_cast<CDrawObject*>(Editor().Objects.first); }

  // A click of a button of the left mouse button at a point of a view.
  void Click(view::CView& v, INT x, INT y, std::uint8_t button = vcore::mbLeft) {
    host->At(v, x, y);
    vtest::MouseMove(&host->win, x, y, 0);
    // The release from inside the loop a press may start.
    std::vector<std::function<void()>> release{[&] { vtest::MouseRelease(&host->win, x, y, button, 0); }};
    if (vtest::RunWithSteps([&] { vtest::MousePress(&host->win, x, y, button, 0); }, release) == 0) release[0]();
    vtest::PumpOnce();
  }
  // The centre of a view, clicked.
  void ClickCentre(view::CView& v) { Click(v, v.Rect.w / 2, v.Rect.h / 2); }
  // The palette's tool buttons in order (radios, then the three checks).
  std::vector<vtool::CToolButton*> PaletteButtons() {
    std::vector<vtool::CToolButton*> out;
    for (view::CView* c : pane->ToolPalette->Children())
      if (auto* b = dynamic_cast<vtool::CToolButton*>(c)) out.push_back(b);
    return out;
  }
  // Selects the first object with a click in the editor.
  void SelectFirst() {
    Click(Editor(), 40, 40);
    ASSERT_EQ(First(), Editor().Selection);
  }
};

// The palette: thirteen tools in the order and rows given, the separator,
// the three fill modes (the third under the second), every button with its
// picture, and the first tool pressed.
TEST_F(DrawingTab, PaletteHoldsTheToolsInTheirRows) {
  const std::vector<const char*> hints = {
      "Výběr"_cz, "Zjistit/nastavit barvy, styly, výplně..."_cz, "Text", "Lomená čára"_cz, "Čára"_cz, "Mnohoúhelník"_cz, "Obdélník"_cz,
      "Obdélník se stíny"_cz, "Obdélník se zakulacenými rohy"_cz, "Prstenec", "Elipsa", "Oblouk", "Oblouková výplň"_cz,
      "Průhledný objekt"_cz, "Ohraničený vyplněný objekt"_cz, "Vyplněný objekt bez ohraničení"_cz};
  const std::vector<vtool::CToolButton*> b = PaletteButtons();
  ASSERT_EQ(b.size(), hints.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(b[i]->HelpText(), std::string(hints[i])) << i;
    EXPECT_NE(b[i]->Icon, nullptr) << i;
    EXPECT_EQ(b[i]->Command, i < 13 ? 6000u : DWORD(6001 + (i - 13))) << i;
  }
  // Rows of one or two: 1-2, 3, 4-5, 6-7, ... 12-13; then the modes.
  const auto row = [&](std::size_t i) { return b[i]->Rect.y; };
  EXPECT_EQ(row(0), row(1));
  EXPECT_LT(row(1), row(2));
  EXPECT_LT(row(2), row(3));
  EXPECT_EQ(row(3), row(4));  // "Lomená čára" and "Čára": two tools, one row
  EXPECT_LT(b[3]->Rect.x, b[4]->Rect.x);
  for (std::size_t i = 5; i < 13; i += 2) EXPECT_EQ(row(i), row(i + 1)) << i;
  EXPECT_EQ(row(13), row(14));
  EXPECT_LT(row(14), row(15));
  EXPECT_EQ(b[15]->Rect.x, b[14]->Rect.x);
  EXPECT_EQ(pane->ToolPalette->GetData(), 1u);
  // The attribute panel sits under the buttons, inside the palette.
  EXPECT_EQ(pane->AttributePanel->Owner, pane->ToolPalette);
  EXPECT_GT(pane->AttributePanel->Rect.y, b[15]->Rect.y + b[15]->Rect.h);
}

// A click on a tool reaches the editor (6000): the tool and the fill mode
// it asks for; a click on a mode check sets the mode of the selection.
TEST_F(DrawingTab, PaletteClicksDriveTheEditor) {
  TwoBoxes();
  const std::vector<vtool::CToolButton*> b = PaletteButtons();
  ClickCentre(*b[10]);  // "Elipsa"
  EXPECT_EQ(Editor().Tool, 10);
  EXPECT_EQ(pane->ToolPalette->GetData(), 1u << 10);
  EXPECT_TRUE(pane->ToolPalette->IsEnabled(vi_cnvsi::kCmdModeFill));
  ClickCentre(*b[4]);  // "Čára": no fill
  EXPECT_EQ(Editor().Tool, 4);
  EXPECT_FALSE(pane->ToolPalette->IsEnabled(vi_cnvsi::kCmdModeFill));
  ClickCentre(*b[0]);
  SelectFirst();
  ClickCentre(*b[15]);  // filled without border
  EXPECT_EQ(First()->Look, INT(vi_cnvso::kLookFill));
  EXPECT_TRUE(pane->ToolPalette->IsChecked(vi_cnvsi::kCmdModeFill));
  EXPECT_FALSE(pane->ToolPalette->IsChecked(vi_cnvsi::kCmdModeBorderFill));
  EXPECT_TRUE(Editor().Modified);
}

// The four menus with their items, keys, mnemonics and pictures; group and
// ungroup disabled until the editor's update finds a selection for them.
TEST_F(DrawingTab, MenusMergedWithTheirItems) {
  TwoBoxes();
  view::CMenuBar bar;
  pane->MergeMenu(&bar);
  ASSERT_EQ(bar.Items().size(), 4u);
  EXPECT_EQ(bar.Items()[1].Text, std::string("Uspořádání"_cz));
  EXPECT_EQ(bar.Items()[2].Text, "Knihovny");
  EXPECT_EQ(bar.Items()[3].Text, "Volby");
  struct Row {
    DWORD command;
    const char* text;
    const char* key;
    INT mnemonic;
    int icon;  // -1: the framework's own picture, not looked at
  };
  const Row rows[] = {
      {6202, nullptr, "", 0, -1},          {6204, nullptr, "", 1, false},
      {6205, "Import metafile...", "", 7, true},
      {6206, "Seskupit", "Ctrl+G", 0, true}, {6207, "Rozdělit"_cz, "Ctrl+U", 0, true},
      {6208, "Na povrch", "Ctrl+PgUp", 3, true}, {6209, "Na dno", "Ctrl+PgDn", 3, true},
      {6210, "O jeden nahoru", "PgUp", 8, true}, {6211, "O jeden dolů"_cz, "PgDn", 10, true},
      {6214, "Zrcadlit vodorovně"_cz, "", 9, true}, {6215, "Zrcadlit svisle", "", 9, true},
      {6216, "Otočit vlevo"_cz, "", 0, true},   {6217, "Označit vše"_cz, "Ctrl+A", 3, false},
      {6212, "Duplikovat výběr"_cz, "Ctrl+D", -1, true}, {6213, "Smazat", "Del", -1, true},
      {6050, "Zobrazit paletu", "", 9, true}, {6218, "Vložit do knihovny..."_cz, "", 0, true},
      {6219, "Zobrazit rastr", "", 9, true}, {6221, "Zobrazit vodicí čáry"_cz, "", 9, true},
      {6220, "Přichytávat k rastru"_cz, "", 0, false}, {6222, "Přichytávat k vodicím čarám"_cz, "", 15, false},
      {6223, "Nastavení"_cz, "", 0, false},     {6224, "Uchovat nastavení pro přístroje"_cz, "", 0, false},
  };
  for (const Row& r : rows) {
    const view::TMenuItemRec* item = bar.FindItem(r.command);
    ASSERT_NE(item, nullptr) << r.command;
    if (r.text) {
      EXPECT_EQ(item->Text, std::string(r.text)) << r.command;
    }
    EXPECT_EQ(item->Shortcut, r.key) << r.command;
    EXPECT_EQ(item->Mnemonic, r.mnemonic) << r.command;
    if (r.icon >= 0) {
      EXPECT_EQ(item->Icon != nullptr, r.icon != 0) << r.command;
    }
  }
  // The library items show one picture for both states.
  EXPECT_EQ(bar.FindItem(6050)->Icon, bar.FindItem(6050)->GreyIcon);
  EXPECT_NE(bar.FindItem(6206)->Icon, bar.FindItem(6206)->GreyIcon);
  EXPECT_EQ(&bar, Editor().Menu);
  EXPECT_FALSE(bar.IsEnabled(6206));
  EXPECT_FALSE(bar.IsEnabled(6207));
  Editor().SelectAll();
  EXPECT_TRUE(bar.IsEnabled(6206));
  EXPECT_FALSE(bar.IsEnabled(6207));
  // The grid toggle checks its item.
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdShowGrid);
  EXPECT_TRUE(bar.IsChecked(6219));
  Editor().Menu = nullptr;
}

// The tool bar's buttons in order, group and ungroup disabled, the narrow
// snap checks and the zoom combo at the end.
TEST_F(DrawingTab, ToolBarButtonsAndZoomCombo) {
  TwoBoxes();
  vtool::CToolBox box;
  box.Init(TRect{0, 0, 640, 24});
  pane->MergeToolBar(&box);
  std::vector<DWORD> commands;
  for (view::CView* c : box.Children())
    if (auto* b = dynamic_cast<vtool::CToolButton*>(c)) commands.push_back(b->Command);
  const std::vector<DWORD> want = {6226, 6206, 6207, 6212, 6213, 6214, 6215, 6216, 6050, 6218, 6219, 6220, 6221, 6222, 6225};
  EXPECT_EQ(commands, want);
  EXPECT_FALSE(box.IsEnabled(6206));
  EXPECT_FALSE(box.IsEnabled(6207));
  // Nothing is selected yet: the editor's update disabled the selection's
  // commands; a selection of two enables them and grouping.
  EXPECT_FALSE(box.IsEnabled(6212));
  Editor().SelectAll();
  EXPECT_TRUE(box.IsEnabled(6212));
  EXPECT_TRUE(box.IsEnabled(6206));
  ASSERT_NE(pane->ToolBarViews.Zoom, nullptr);
  EXPECT_EQ(pane->ToolBarViews.Zoom->Owner, &box);
  EXPECT_EQ(pane->ToolBarViews.SnapGrid->Rect.w, vi_cnvsi::kNarrowCheckWidth);
  EXPECT_EQ(Editor().ToolBar, &box);
  EXPECT_EQ(Editor().ZoomCombo, pane->ToolBarViews.Zoom);
  EXPECT_EQ(pane->ToolBarViews.Zoom->GetText(), "100%");
  box.Done();
  Editor().ToolBar = nullptr;
  Editor().ZoomCombo = nullptr;
}

// The inspector ends the pane while its tool box still holds the merged
// views: the editor lets go of the zoom combo before the pane deletes it,
// and the box is left without them.
TEST_F(DrawingTab, EndingThePaneAfterMergingItsToolBarLeavesTheBoxClean) {
  TwoBoxes();
  vtool::CToolBox box;
  box.Init(TRect{0, 0, 640, 24});
  pane->MergeToolBar(&box);
  const view::CView* zoom = pane->ToolBarViews.Zoom;
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(Editor().ZoomCombo, pane->ToolBarViews.Zoom);
  pane->Owner->Forget(pane);
  pane->Done();
  delete pane;
  pane = nullptr;
  for (view::CView* c : box.Children()) EXPECT_NE(c, zoom);
  box.Done();
}

// The zoom combo in a window: a step chosen from its list, a typed
// percentage confirmed with Enter (cut to the editor's range), letters
// refused.
TEST_F(DrawingTab, ZoomComboSetsTheEditorsZoom) {
  TwoBoxes();
  auto* combo = new vi_cnvsi::CZoomComboBox;
  combo->Init();
  combo->Receiver = pane->Editor;
  combo->MoveView(300, 2);
  host->body.Register(combo);
  Editor().ZoomCombo = combo;
  EXPECT_EQ(combo->Count(), 9);
  EXPECT_EQ(combo->GetString(1), "25%");
  EXPECT_EQ(combo->GetString(9), "500%");
  // The list: "200%" is the sixth step.
  combo->Select();
  host->Key(vcore::VK_DOWN, 0, vcore::kcAlt);
  ASSERT_TRUE(combo->Dropped());
  host->Key(vcore::VK_DOWN);
  host->Key(vcore::VK_DOWN);
  host->Key(vcore::VK_RETURN, '\r');
  EXPECT_EQ(combo->GetText(), "200%");
  EXPECT_FLOAT_EQ(Editor().ZoomX, 2.0f);
  EXPECT_EQ(Editor().Rect.w, 480);
  const struct {
    const char* typed;
    float zoom;
    const char* shown;
  } typed[] = {{"20%", 0.2f, "20%"}, {"1000", 10.0f, "1000%"}, {"5%", 0.2f, "20%"}, {"100%", 1.0f, "100%"}};
  for (const auto& t : typed) {
    combo->Edit->SetText("");
    combo->Select();
    host->Type(t.typed);
    host->Key(vcore::VK_RETURN, '\r');
    EXPECT_FLOAT_EQ(Editor().ZoomX, t.zoom) << t.typed;
    EXPECT_EQ(combo->GetText(), t.shown) << t.typed;
  }
  combo->Edit->SetText("");
  combo->Select();
  host->Type("1a5b0%x");
  EXPECT_EQ(combo->GetText(), "150%");
  Editor().ZoomCombo = nullptr;
  host->body.Forget(combo);
  delete combo;
}

// The attribute panel: a click on the third width bar gives the selection
// pen width 3, the width box stops at 1024, the fill-kind buttons change
// the selection's fill, and a left click in the strip its pen colour.
TEST_F(DrawingTab, AttributePanelAndStripChangeTheSelection) {
  TwoBoxes();
  SelectFirst();
  vi_cnvsi::CAttributePanel& panel = *pane->AttributePanel;
  const TRect w = panel.WidthArea;
  Click(panel, w.x + w.w / 2, w.y + vcore::HeightOfFrame + 5 + 2 * 10);
  EXPECT_EQ(First()->Attributes->PenWidth, 3u);
  EXPECT_EQ(panel.Attributes.PenWidth, 3u);
  EXPECT_EQ(panel.WidthBox->GetValue(), 3);
  panel.SetPenWidth(5000);
  EXPECT_EQ(panel.WidthBox->GetValue(), 1024);
  ClickCentre(*panel.PatternButton);
  EXPECT_EQ(First()->Attributes->GetPaperType(), vi_cnvso::kPaperPattern);
  EXPECT_TRUE(panel.PatternButton->Checked());
  EXPECT_FALSE(panel.PlainButton->Checked());
  ClickCentre(*panel.PlainButton);
  EXPECT_EQ(First()->Attributes->GetPaperType(), vi_cnvso::kPaperSolid);
  // The strip: its first cell is palette colour 0, the fifth colour 4.
  vi_cnvsi::CColorStrip& strip = *pane->Strip;
  const INT cell = strip.Frame + 2 * vi_cnvsi::kStripCell + 4 * vi_cnvsi::kStripCell + 8;
  ASSERT_EQ(strip.IndexAt(cell), 4);
  Click(strip, cell, strip.Rect.h / 2);
  DWORD ink = 0, paper = 0;
  First()->Attributes->GetColor(vi_cnvso::kKindInk, ink);
  EXPECT_EQ(ink, strip.Colors[4]);
  // A right click fills.
  Click(strip, cell + vi_cnvsi::kStripCell, strip.Rect.h / 2, vcore::mbRight);
  First()->Attributes->GetColor(vi_cnvso::kKindSolidPaper, paper);
  EXPECT_EQ(paper, strip.Colors[5]);
  // In gradient kind a right click changes nothing.
  ClickCentre(*panel.GradientButton);
  EXPECT_TRUE(panel.GradientButton->Checked());
  DWORD panelPlain = 0;
  panel.Attributes.GetColor(vi_cnvso::kKindSolidPaper, panelPlain);
  Click(strip, cell + 3 * vi_cnvsi::kStripCell, strip.Rect.h / 2, vcore::mbRight);
  DWORD after = 0;
  panel.Attributes.GetColor(vi_cnvso::kKindSolidPaper, after);
  EXPECT_EQ(after, panelPlain);
}

// A double click on a strip cell edits that palette colour first, which
// then goes to the pen; a click on the pen swatch sets the panel's pen
// from the colour pop-up (the selection keeps its own).
TEST_F(DrawingTab, StripDoubleClickAndSwatchPopUp) {
  TwoBoxes();
  SelectFirst();
  vi_cnvsi::CColorStrip& strip = *pane->Strip;
  const INT cell = strip.Frame + 2 * vi_cnvsi::kStripCell + 2 * vi_cnvsi::kStripCell + 8;
  ASSERT_EQ(strip.IndexAt(cell), 2);
  {
    control_fixtures::ScriptFile answers("#123456\n");
    Click(strip, cell, strip.Rect.h / 2);
    INT x = cell, y = strip.Rect.h / 2;
    host->At(strip, x, y);
    std::vector<std::function<void()>> release{[&] { vtest::MouseRelease(&host->win, x, y); }};
    if (vtest::RunWithSteps([&] { vtest::DoubleClickPress(&host->win, x, y); }, release) == 0) release[0]();
    vtest::PumpOnce();
  }
  EXPECT_EQ(strip.Colors[2], 0x563412u);
  DWORD ink = 0;
  First()->Attributes->GetColor(vi_cnvso::kKindInk, ink);
  EXPECT_EQ(ink, 0x563412u);
  vi_cnvsi::CAttributePanel& panel = *pane->AttributePanel;
  {
    control_fixtures::ScriptFile answers("#00FF00\n");
    Click(panel, panel.PenSwatch.x + 3, panel.PenSwatch.y + 3);
  }
  DWORD pen = 0, twin = 0;
  panel.Attributes.GetColor(vi_cnvso::kKindInk, pen);
  panel.Attributes.GetColor(vi_cnvso::kKindText, twin);
  EXPECT_EQ(pen, 0x00FF00u);
  EXPECT_EQ(twin, 0x00FF00u);
  First()->Attributes->GetColor(vi_cnvso::kKindInk, ink);
  EXPECT_EQ(ink, 0x563412u);
}

// The strip never leaves room at its right end, and its buttons scroll it.
TEST_F(DrawingTab, ColourStripScrolls) {
  vi_cnvsi::CColorStrip& strip = *pane->Strip;
  const INT n = strip.VisibleCells();
  ASSERT_GT(n, 0);
  strip.ReceiveEvent(nullptr);
  for (int i = 0; i < 300; ++i) ClickCentre(*strip.Buttons[3]);  // page right
  EXPECT_EQ(strip.First, vi_cnvsi::kStripColours - n);
  ClickCentre(*strip.Buttons[1]);  // one left
  EXPECT_EQ(strip.First, vi_cnvsi::kStripColours - n - 1);
  ClickCentre(*strip.Buttons[2]);  // one right
  EXPECT_EQ(strip.First, vi_cnvsi::kStripColours - n);
  ClickCentre(*strip.Buttons[2]);  // already at the end
  EXPECT_EQ(strip.First, vi_cnvsi::kStripColours - n);
  // Wider: more cells show, and the last is colour 255.
  strip.NewRect(TRect{strip.Rect.x, strip.Rect.y, strip.Rect.w + 10 * vi_cnvsi::kStripCell, strip.Rect.h});
  EXPECT_EQ(strip.First + strip.VisibleCells(), vi_cnvsi::kStripColours);
  ClickCentre(*strip.Buttons[0]);  // page left
  EXPECT_EQ(strip.First, vi_cnvsi::kStripColours - strip.VisibleCells() - strip.WholeCells());
}

// The key table reaches the editor as its commands: Ctrl+A, Ctrl+G, Ctrl+D
// and Ctrl+U on the editor's objects; every key word of the table maps.
// Keys typed while the button is held, before the release and after it,
// reach the window in their order once the button is up, and each drag
// does what it does without them: a rubber band, a move of the selection,
// a guideline pulled from the left strip, the colour strip swept over.
TEST_F(DrawingTab, KeysTypedDuringADragReachTheWindowAfterIt) {
  TwoBoxes();
  SelectFirst();
  Editor().ViewOptions |= vi_cnvsi::kOptGuides;
  TRect start;
  First()->GetBounds(start);
  vi_cnvsi::CColorStrip& strip = *pane->Strip;
  const INT cell = strip.Frame + 2 * vi_cnvsi::kStripCell + 4 * vi_cnvsi::kStripCell + 8;
  const auto ink = [&] {
    DWORD c = 0;
    First()->Attributes->GetColor(vi_cnvso::kKindInk, c);
    return c;
  };
  struct TCase {
    const char* what;
    view::CView& view;
    INT x0, y0, x1, y1;  // the press and the move with the release
    std::function<bool()> done;
  };
  const TCase cases[] = {
      {"a rubber band", Editor(), 200, 200, 240, 240, [&] { return Editor().Selection == nullptr; }},
      {"a move", Editor(), 40, 40, 50, 50,
       [&] {
         TRect now;
         First()->GetBounds(now);
         return Editor().Selection == First() && now.x == start.x + 10;
       }},
      {"a guideline", Editor(), 1, 150, 70, 150, [&] { return Editor().Guidelines.count == 1; }},
      {"the colour strip", strip, cell, strip.Rect.h / 2, cell + vi_cnvsi::kStripCell, strip.Rect.h / 2,
       [&] { return ink() == strip.Colors[5]; }},
  };
  views_test::CKeyLog log;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    if (&k.view == &strip) SelectFirst();
    log.Keys.clear();
    INT x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
    host->At(k.view, x0, y0);
    host->At(k.view, x1, y1);
    const std::size_t ran = vtest::RunWithSteps(
        [&] { vtest::MousePress(&host->win, x0, y0, vcore::mbLeft, 0); },
        {[&] { vtest::MouseMove(&host->win, x1, y1, vcore::mbLeft); },
         [&] {
           views_test::TypeLetter(&host->win, 'Q');
           vtest::MouseRelease(&host->win, x1, y1, vcore::mbLeft, 0);
           views_test::TypeLetter(&host->win, 'W');
         }});
    EXPECT_EQ(ran, 2u) << "the press holds the view in its loop";
    EXPECT_EQ(view::MouseCapture(), nullptr);
    EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
    EXPECT_EQ(log.Keys, "qw");
    EXPECT_TRUE(k.done());
  }
}

TEST_F(DrawingTab, KeysBecomeEditorCommands) {
  const struct {
    DWORD key, command;
  } table[] = {{0x24101, 6217}, {0x24404, 6212}, {0x24707, 6206}, {0x25515, 6207}, {0x22100, 6208},
               {0x22200, 6209}, {0x2100, 6210},  {0x2200, 6211},  {0x2E00, 6213},  {0x40D0D, 6226},
               {0x4100, 0},     {0x12100, 0}};
  for (const auto& t : table) EXPECT_EQ(vi_cnvsi::DrawingKeyCommand(t.key), t.command) << std::hex << t.key;
  TwoBoxes();
  Editor().Select();
  host->Key('A', 1, vcore::kcCtrl);
  ASSERT_NE(Editor().Container(), nullptr);
  host->Key('G', 7, vcore::kcCtrl);
  ASSERT_EQ(Editor().Objects.count, 1u);
  EXPECT_EQ(First()->Kind, vi_cnvso::kObjectGroup);
  host->Key('D', 4, vcore::kcCtrl);
  EXPECT_EQ(Editor().Objects.count, 2u);
  host->Key('U', 21, vcore::kcCtrl);
  EXPECT_EQ(Editor().Objects.count, 3u);
  EXPECT_TRUE(Editor().Modified);
}

// The objects move into the editor and back; IsDefined follows where they
// are; a second attach gives the first instrument up.
TEST_F(DrawingTab, ObjectsMoveBetweenInstrumentAndEditor) {
  pane->AttachInstrument(draw, 0);
  EXPECT_FALSE(pane->IsDefined());
  draw->Objects.Append(Box(10, 10, 20, 20, 0xFF));
  EXPECT_TRUE(pane->IsDefined());
  pane->ExchangeObjects(draw, 0);
  EXPECT_TRUE(draw->Objects.IsEmpty());
  EXPECT_EQ(Editor().Objects.count, 1u);
  EXPECT_TRUE(pane->IsDefined());
  EXPECT_EQ(Editor().Width, 240);
  EXPECT_EQ(Editor().Instrument, draw);
  EXPECT_EQ(pane->AttributePanel->Instrument, draw);
  pane->ExchangeObjects(draw, 1);
  EXPECT_EQ(draw->Objects.count, 1u);
  EXPECT_TRUE(Editor().Objects.IsEmpty());
  // A drawing size of its own replaces the rectangle's.
  auto* other = new vi_cnvs::CDraw;
  other->InitInstrument();
  other->DrawWidth = 300;
  other->DrawHeight = 100;
  pane->AttachInstrument(other, 0);
  draw = other;
  EXPECT_EQ(Editor().Width, 300);
  EXPECT_EQ(Editor().Height, 100);
  char title[16] = "";
  vgr::TIcon icon = nullptr;
  pane->GetTabInfo(sizeof title - 1, title, icon);
  EXPECT_STREQ(title, "Kresba");
  EXPECT_EQ(pane->Options, 3u);
}

// Command 6050 opens one palette window however often it comes; after the
// window reports its closing (12000) it opens again.
TEST_F(DrawingTab, LibraryPaletteWindowOpensOnce) {
  pane->AttachInstrument(draw, 0);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindow);
  drawlib::CLibraryPaletteWindow* first = pane->PaletteWindow;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->OwnerHandler, pane);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindow);
  EXPECT_EQ(pane->PaletteWindow, first);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindowClosed);
  EXPECT_EQ(pane->PaletteWindow, nullptr);
  drawlib::CloseLibraryPalette(first);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindow);
  EXPECT_NE(pane->PaletteWindow, nullptr);
}

// The palette window of command 6050 searches the application's library
// folders: those that the held instrument's redirection names for ".ldr"
// files.
TEST_F(DrawingTab, ThePaletteWindowListsTheLibrariesOfTheApplicationsFolders) {
  const std::filesystem::path libs = home / "app_libs";
  std::filesystem::create_directories(libs);
  drawlib_test::TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("Valves"));
  ASSERT_TRUE(vi_cnvs_test::PutFile((libs / "valves.ldr").string(), w.b));
  const std::string rules = (home / "app.red").string();
  {
    std::ofstream out(rules);
    out << "*.ldr = " << libs.string() << "\n";
  }
  qk_comp::CQKRed redirection;
  redirection.InitTable();
  redirection.Load(DWORD(rules.size() - 1), rules.c_str());
  ASSERT_NE(redirection.rules, nullptr);
  draw->PRed = &redirection;
  pane->AttachInstrument(draw, 0);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindow);
  drawlib::CLibraryPaletteWindow* window = pane->PaletteWindow;
  ASSERT_NE(window, nullptr);
  vtest::RunUntil([&] { return (window->Browser.State & drawlib::bsScanComplete) != 0; });
  std::vector<std::string> titles;
  for (INT i = 1; i <= window->Browser.Combo.Count(); ++i) titles.push_back(window->Browser.Combo.GetString(i));
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Valves"), titles.end()) << titles.size();
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindowClosed);
  drawlib::CloseLibraryPalette(window);
  draw->PRed = nullptr;
}

// The tab's picture: palette, panel, strip and the editor with the first
// box selected.
TEST_F(DrawingTab, PictureWithASelection) {
  TwoBoxes();
  SelectFirst();
  vtest::PumpOnce();
  const QImage all = vtest::WindowImage(&host->win);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(pane->PosInTop(x, y));
  ExpectGolden("drawing_tab_selection", all.copy(x, y, pane->Rect.w, pane->Rect.h));
}

}  // namespace
