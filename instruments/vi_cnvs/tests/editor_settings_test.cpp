// The drawing editor's settings: the registry values read at construction
// and written on Done (the hive against its golden) and on the keep toggle,
// the settings text applied to and composed from a view, the status line,
// the point marker's one timer, the edit notifier, drops, cursors and the
// module's pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "editor_fixture.h"
#include "vi_cnvsi/settings_dialog.h"
#include "golden_files.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "w32/resource.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;
using vi_cnvs_test::EditorFixture;
using vi_cnvso::CDrawObject;
using vcore::TRect;

const std::string kEditorKey = std::string("\\Draw");

std::string HiveText(const std::filesystem::path& home) {
  std::ifstream in(home / "registry" / "HKEY_CURRENT_USER.reg", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EditorSettings : public EditorFixture {
 protected:
  void Store(const char* name, DWORD value, bool flag = false) {
    const std::string path = vcore::GetRegistryIniPath(0) + kEditorKey;
    vscan::CRegScannerA reg;
    ASSERT_TRUE(reg.Create(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.CreateSection(8, "Inspector"));
    if (flag)
      reg.SetKeyBool(DWORD(std::strlen(name) - 1), name, value != 0);
    else
      reg.SetKeyCard(DWORD(std::strlen(name) - 1), name, value);
    reg.Done();
  }
};

TEST_F(EditorSettings, DefaultsOfANewView) {
  EXPECT_EQ(200, editor->Width);
  EXPECT_EQ(200, editor->Height);
  EXPECT_EQ(0, editor->Tool);
  EXPECT_EQ(1u, editor->FillMode);
  EXPECT_EQ(16u, editor->ViewOptions);
  EXPECT_EQ("(10,10,5,5)", vi_cnvs_test::RectText(TRect{editor->Grid.SpacingX, editor->Grid.SpacingY,
                                                        editor->Grid.OffsetX, editor->Grid.OffsetY}));
  EXPECT_EQ(0x7F7Fu, editor->GridColor);
  EXPECT_EQ(0xFF0000u, editor->GuideColor);
  EXPECT_EQ(1, editor->AcceptsDrop);
  EXPECT_EQ(0, editor->Transparent);
  EXPECT_EQ(1, editor->HandlesShown);
  EXPECT_EQ(nullptr, editor->Selection);
  char text[512] = "x";
  editor->WriteSettingsText(511, text);
  EXPECT_STREQ("", text);
}

TEST_F(EditorSettings, RegistryReadAtConstructionAndWrittenOnDone) {
  Store("GridColor", 0x123456);
  Store("SaveIndividualSettings", 0, true);
  vi_cnvsi::CDrawingEditor other;
  other.Init(TRect{0, 0, 200, 200});
  EXPECT_EQ(0x123456u, other.GridColor);
  EXPECT_EQ(0xFF0000u, other.GuideColor);  // missing: the default
  EXPECT_EQ(0u, other.ViewOptions & vi_cnvsi::kOptKeepSettings);
  // Not kept per instrument: no text even with the grid shown.
  other.ViewOptions |= vi_cnvsi::kOptGrid;
  char text[512] = "x";
  other.WriteSettingsText(511, text);
  EXPECT_STREQ("", text);
  other.GuideColor = 0x00FF00;
  other.Done();
  editor->GridColor = 0x010203;
  editor->Done();  // the fixture's view, written last
  delete editor;
  editor = nullptr;
  vi_cnvs_test::ExpectGoldenText("editor_registry.reg", HiveText(home));
}

TEST_F(EditorSettings, TheKeepToggleIsStoredAtOnce) {
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = vi_cnvsi::kCmdKeepSettings;
  editor->ReceiveEvent(&e);
  EXPECT_EQ(0u, editor->ViewOptions & vi_cnvsi::kOptKeepSettings);
  vi_cnvsi::CDrawingEditor other;
  other.Init(TRect{0, 0, 200, 200});
  EXPECT_EQ(0u, other.ViewOptions & vi_cnvsi::kOptKeepSettings);
  other.Done();
}

TEST_F(EditorSettings, SettingsTextThroughTheView) {
  editor->Width = 300;
  editor->ReadSettingsText(511, "V300v299G1,20,3,10,5L1SG1Z150");
  ASSERT_EQ(1u, editor->Guidelines.count);
  EXPECT_EQ(299, static_cast<vi_cnvsi::CGuideline*>(editor->Guidelines.first)->Position);
  EXPECT_EQ(1, static_cast<vi_cnvsi::CGuideline*>(editor->Guidelines.first)->Vertical);
  EXPECT_FLOAT_EQ(1.5f, editor->ZoomX);
  EXPECT_EQ("150%", combo.Shown);
  // Command 6251 set the check marks of the tool bar.
  EXPECT_TRUE(toolBar.IsChecked(6219));
  EXPECT_TRUE(toolBar.IsChecked(6221));
  EXPECT_TRUE(toolBar.IsChecked(6220));
  EXPECT_FALSE(toolBar.IsChecked(6222));
  char text[512] = "";
  editor->WriteSettingsText(511, text);
  EXPECT_STREQ("G1,20,3,10,5Z150L1SG1V299", text);

  // "P" scrolls a view in a scroller to the drawing point, and is written
  // back; a point beyond the drawing scrolls only to its far edge.
  editor->ReadSettingsText(511, "Z300P10,20");
  EXPECT_EQ(30, scroller->ScrollX());
  EXPECT_EQ(60, scroller->ScrollY());
  editor->WriteSettingsText(511, text);
  EXPECT_STREQ("G1,20,3,10,5Z300L1SG1P10,20", text);  // the guidelines went with the text read
  editor->ReadSettingsText(511, "P5000,99999999999");
  EXPECT_EQ(900 - scroller->ViewRect().w, scroller->ScrollX());
  EXPECT_EQ(600 - scroller->ViewRect().h, scroller->ScrollY());
  editor->ReadSettingsText(511, "Z100P10,20");
  // Without a scroller nothing scrolls and no position is written.
  editor->Scroller = nullptr;
  const INT before = scroller->ScrollX();
  editor->ReadSettingsText(511, "P30,40");
  EXPECT_EQ(before, scroller->ScrollX());
  editor->WriteSettingsText(511, text);
  EXPECT_STREQ("G1,20,3,10,5L1SG1", text);
}

TEST_F(EditorSettings, StatusLineMarkerAndNotifier) {
  vi_cnvsi::CEditorStatusLine idle;
  idle.SetPosition(5, 6);  // not laid out: ignored
  idle.SetMessage(3, "abc");
  EXPECT_STREQ("", idle.PositionText);
  EXPECT_STREQ("", idle.MessageText);
  EXPECT_STREQ("(0,0)", status->PositionText);
  status->SetPosition(-3, 12);
  EXPECT_STREQ("(-3,12)", status->PositionText);
  EXPECT_EQ("(-3,12)", status->PositionView->Text());
  const std::string longText(120, 'm');
  status->SetMessage(DWORD(longText.size()), longText.c_str());
  EXPECT_EQ(79u, std::strlen(status->MessageText));
  idle.Done();

  vi_cnvsi::LoadModuleIcons(w32::ModuleOfAddress(&vi_cnvsi::ModuleIcons));
  ASSERT_NE(nullptr, vi_cnvsi::MarkerIcon(true));
  auto* marker = new vi_cnvsi::CPointMarker;
  marker->Init(40, 40);
  EXPECT_EQ(16, marker->Rect.w);
  host->body.RegisterFirst(marker);
  marker->Show();
  marker->Show();
  EXPECT_EQ(1u, marker->TimerStarts);
  EXPECT_TRUE(vtest::RunUntil([&] { return marker->State == 1; }, 3000));  // the timer blinks it
  marker->Hide();
  marker->Hide();
  EXPECT_EQ(1u, marker->TimerStops);
  const BYTE state = marker->State;
  vtest::RunUntil([] { return false; }, 400);
  EXPECT_EQ(state, marker->State);  // stopped
  marker->Done();
  delete marker;

  Scene();
  vi_cnvsi::CObjectEditNotifier n;
  n.Editor = editor;
  n.SetObject(a);
  EXPECT_EQ(a, editor->Selection);
  EXPECT_EQ(20, n.Rect.x);
  static_cast<vi_cnvso::CDrawBox*>(a)->Rect[0].Value = 70;
  n.SetObject(a);  // the same object: the rectangle is not read again
  EXPECT_EQ(20, n.Rect.x);
  n.ObjectChanged();
  EXPECT_EQ(70, n.Rect.x);
  EXPECT_EQ(1, editor->Modified);
  vi_cnvsi::FreeModuleIcons();
}

TEST_F(EditorSettings, DropsAndCursors) {
  Scene();
  ClickAt(30, 30);
  vi_cnvso::CDrawingView source;
  source.Objects.Append(Box(0, 0, 10, 10));
  source.Objects.Append(Box(20, 0, 10, 10));
  editor->InsertFrom(&source, 50, 60, 1);
  ASSERT_EQ(5u, editor->Objects.count);
  auto* group = static_cast<CDrawObject*>(editor->Objects.last);
  EXPECT_EQ(vi_cnvso::kObjectGroup, group->Kind);
  EXPECT_EQ(&draw, group->Owner);
  EXPECT_EQ(a, editor->Selection);  // untouched
  EXPECT_EQ(0, editor->Modified);
  // One object is inserted alone, moved by the drop point, even as a group.
  vi_cnvso::CDrawingView single;
  single.Objects.Append(Box(5, 5, 10, 10));
  editor->InsertFrom(&single, 50, 60, 1);
  auto* clone = static_cast<CDrawObject*>(editor->Objects.last);
  EXPECT_EQ(vi_cnvso::kObjectBox, clone->Kind);
  EXPECT_EQ("(55,65,10,10)", DrawingRect(clone));
  source.Clear();
  single.Clear();

  const struct {
    DWORD state, stock, resource;
  } cursors[] = {{1, 21, 0}, {3, 22, 0}, {4, 23, 0}, {0, 0, 0},
                 {2, vgr::smResourceMouse, 680}, {5, vgr::smResourceMouse, 681}, {6, vgr::smResourceMouse, 682}};
  for (const auto& c : cursors) {
    editor->SetCursorState(c.state);
    EXPECT_EQ(c.stock, vgr::GetStockMouse()) << c.state;
    EXPECT_EQ(c.resource, vgr::GetResourceMouse()) << c.state;
    EXPECT_EQ(c.resource, editor->CursorHandle) << c.state;
  }
  // Set again while it shows: not loaded again.
  const std::uint64_t changes = vgr::MouseChanges();
  editor->SetCursorState(6);
  EXPECT_EQ(changes, vgr::MouseChanges());
}

// The dialog driven from inside its modal loop by real keys and clicks.
TEST_F(EditorSettings, TheSettingsDialogChangesTheGridOnOkOnly) {
  using vi_cnvsi::CEditorSettingsDialog;
  editor->ViewOptions |= vi_cnvsi::kOptGrid;
  editor->GridColor = 0x0000FF;
  const auto settings = [&] {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = vi_cnvsi::kCmdSettings;
    editor->ReceiveEvent(&e);
  };
  const auto down = [](CEditorSettingsDialog& d, int times) {
    d.SpacingX->Select();
    for (int i = 0; i < times; ++i) vtest::KeyPress(&d, vcore::VK_DOWN, 0);
  };
  // Cancel and the close box change nothing.
  EXPECT_EQ(2u, vtest::RunWithSteps<CEditorSettingsDialog>(
                    settings, {[&](CEditorSettingsDialog& d) { down(d, 3); },
                               [](CEditorSettingsDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, *d.Cancel)); }}));
  EXPECT_EQ(10, editor->Grid.SpacingX);
  EXPECT_EQ(2u, vtest::RunWithSteps<CEditorSettingsDialog>(
                    settings, {[&](CEditorSettingsDialog& d) { down(d, 3); },
                               [](CEditorSettingsDialog& d) { d.MakeEvent(vcore::evBroadcast, vcore::cmClose); }}));
  EXPECT_EQ(10, editor->Grid.SpacingX);

  // Spacing 10 down to 4: the offset box's range falls to 0 .. 3 and its 5
  // becomes 3; OK takes the values and the view shows the new grid.
  INT range = -1, offset = -1;
  EXPECT_EQ(3u, vtest::RunWithSteps<CEditorSettingsDialog>(
                    settings, {[&](CEditorSettingsDialog& d) { down(d, 6); },
                               [&](CEditorSettingsDialog& d) {
                                 range = d.OffsetX->Max;
                                 offset = d.OffsetX->GetValue();
                               },
                               [](CEditorSettingsDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, *d.Ok)); }}));
  EXPECT_EQ(3, range);
  EXPECT_EQ(3, offset);
  EXPECT_EQ(4, editor->Grid.SpacingX);
  EXPECT_EQ(3, editor->Grid.OffsetX);
  EXPECT_EQ(10, editor->Grid.SpacingY);
  const QImage shown = vtest::WindowImage(&host->win);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(editor->PosInTop(x, y));
  // Dots at x = 3, 7, 11, ... and y = 5, 15, ...; none left at the old x = 5.
  EXPECT_EQ(qRgb(255, 0, 0), shown.pixel(x + 7, y + 15) | 0xFF000000u);
  EXPECT_EQ(qRgb(255, 0, 0), shown.pixel(x + 11, y + 15) | 0xFF000000u);
  EXPECT_NE(qRgb(255, 0, 0), shown.pixel(x + 5, y + 15) | 0xFF000000u);
  EXPECT_NE(qRgb(255, 0, 0), shown.pixel(x + 13, y + 15) | 0xFF000000u);
}

}  // namespace
