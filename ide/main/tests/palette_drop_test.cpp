// Drops off a thumbnail page of the instrument palette: the draw class's
// page (the library browser of vi_cnvs.so) shows a library of three
// components found on the browsers' search paths. Its second component,
// pressed and dragged by mouse input from the palette window, becomes a
// new draw instrument on the panel of drawing.qk in the layout editor,
// filled in by the page with the component's drawing and local data; the
// same drag onto the panel's element of the visibility tree makes it in
// the panel too, and onto the source view writes the instrument's
// statement at the line it is dropped on. A drag event whose data is no record of the
// environment's nor of the palette's is left to others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "layout_fixture.h"
#include "palette_fixture.h"
#include "qk_pal/palette_node.h"
#include "qk_pal/thumbnail_view.h"
#include "qke_com/instrument_services.h"
#include "qke_pal/palette_window.h"
#include "qke_scro/work_area.h"
#include "qke_tree/tree_editor.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace palette_drop_tests {

namespace fs = std::filesystem;
using layout_tests::CInstrument;
using qk::INT;

// The library of the draw plug-in's tests: "Tank", "Valve" (an empty
// drawing of 101 x 50 on light green paper and the local variable level),
// "Čerpadlo".
constexpr char kLibrary[] = QK_DRAW_TEST_DATA_DIR "/library/three_items.ldr";
constexpr INT kValve = 1;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PaletteDrop : public layout_tests::LayoutEditor {
 protected:
  PaletteDrop() {
    fixture = "drawing.qk";
    host.ClassMapFixture = "instr_draw.ini";
    host.TestPlugins = {"vi_cnvs.so"};
  }
  void SetUp() override {
    LayoutEditor::SetUp();
    if (HasFatalFailure()) return;
    // The browsers' search path: a folder with the library.
    const fs::path libs = host.WorkDir / "libs";
    fs::create_directories(libs);
    fs::copy_file(kLibrary, libs / "parts.ldr");
    ASSERT_NO_FATAL_FAILURE(palette_fixture::SetDrawLibraryPaths(libs.string()));
    window = qke_pal::CreatePaletteWindow(ide);
    ASSERT_NE(nullptr, window);
    window->NewRect(vcore::TRect{700, 420, 520, 360});
    view::PBackground->RegisterFirst(window);
    host.Settle();
    qke_com::CInstrumentServices* services = ide->InstrumentServices;
    ASSERT_NE(nullptr, services);
    INT draw = -1;
    for (qk::DWORD i = 0; i < services->ClassCount; ++i)
      if (const auto* e = services->Entry(i); e != nullptr && std::strcmp(e->Name, "draw") == 0) draw = INT(i);
    ASSERT_GE(draw, 0);
    drawClass = qk::DWORD(draw);
    ASSERT_TRUE(window->ShowClassPage(-1, draw));
    thumbnails = palette_fixture::FindView<qk_pal::CThumbnailView>(window->ClassPage);
    ASSERT_NE(nullptr, thumbnails);
    ASSERT_TRUE(vtest::RunUntil([&] {
      return thumbnails->GetElemCount() == 3 && (thumbnails->PrepareState() & qk_pal::psPrepared);
    }));
    host.Settle();
  }
  void TearDown() override {
    if (window != nullptr) {
      view::PBackground->Forget(window);
      qke_pal::DisposePaletteWindow(ide);
    }
    LayoutEditor::TearDown();
  }
  // Presses a component in the palette window, moves off it and lets it
  // go at a point of the environment's window (its frame coordinates).
  void DragComponent(INT index, INT tx, INT ty) {
    vcore::TRect r;
    ASSERT_TRUE(thumbnails->GetRectOfElem(index, r));
    INT sx = r.x + r.w / 2, sy = r.y + r.h / 2;
    thumbnails->ConvertToAbs(sx, sy);
    sx -= window->Rect.x;
    sy -= window->Rect.y;
    tx += ide->Rect.x - window->Rect.x;
    ty += ide->Rect.y - window->Rect.y;
    vtest::MousePress(window, sx, sy);
    vtest::MouseMove(window, sx + 10, sy, vcore::mbLeft);
    ASSERT_TRUE(thumbnails->Dragging());
    vtest::MouseMove(window, (sx + tx) / 2, (sy + ty) / 2, vcore::mbLeft);
    vtest::MouseMove(window, tx, ty, vcore::mbLeft);
    vtest::MouseRelease(window, tx, ty);
    host.Settle();
    EXPECT_FALSE(thumbnails->Dragging());
  }
  // A draw instrument's statement in the source, up to its end.
  static std::string StatementOf(const std::string& source, const std::string& name) {
    const std::size_t at = source.find("draw " + name + ";");
    if (at == std::string::npos) return std::string();
    return source.substr(at, source.find("end_draw;", at) - at);
  }

  qke_pal::CPaletteWindow* window = nullptr;
  qk_pal::CThumbnailView* thumbnails = nullptr;
  qk::DWORD drawClass = 0;
};

TEST_F(PaletteDrop, AComponentDroppedOnThePanelIsANewDrawInstrumentFilledInByThePage) {
  ide->EditorOptions |= qke_com::eoDropIntoPanel;
  CInstrument* scene = Named("scene");
  ASSERT_NE(nullptr, scene);
  const std::size_t before = InstrumentsOf(scene).size();
  // Below the instrument d, inside the panel, on the editor's grid.
  INT tx = 0, ty = 0;
  At(40, 220, tx, ty);
  DragComponent(kValve, tx, ty);
  const std::vector<CInstrument*> after = InstrumentsOf(scene);
  ASSERT_EQ(before + 1, after.size()) << ::testing::PrintToString(host.MessageLines);
  CInstrument* made = after.back();
  EXPECT_EQ(drawClass, qk::DWORD(made->ClassHandle));
  EXPECT_STRNE("d", made->Name.Text);
  const std::string name = made->Name.Text;
  const std::string source = Regenerated();
  // The new instrument in the panel, at the drop point, with what the
  // page filled in: the component's local variable, its drawing's size
  // and paper.
  const std::string statement = StatementOf(source, name);
  ASSERT_FALSE(statement.empty()) << source;
  EXPECT_NE(std::string::npos, statement.find("owner = scene;")) << statement;
  EXPECT_NE(std::string::npos, statement.find("position = 40, 220, 101, 50;")) << statement;
  EXPECT_NE(std::string::npos, statement.find("level : real;")) << statement;
  EXPECT_NE(std::string::npos, statement.find("draw_size = 101, 50;")) << statement;
  EXPECT_NE(std::string::npos, statement.find("color = lgreen;")) << statement;
}

TEST_F(PaletteDrop, AComponentDroppedOnThePanelsElementOfTheVisibilityTreeIsMadeInThePanel) {
  auto* page = dynamic_cast<qke_scro::CVisualWorkArea*>(ide->VisualEditor->Owner->Owner);
  ASSERT_NE(nullptr, page);
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  qke_tree::CInstrumentTreeViewer* visibility = page->Trees[0];
  CInstrument* scene = Named("scene");
  ASSERT_NE(nullptr, scene);
  qke_tree::CInstrumentTreeElem* element = trees.VisibilityElement(scene);
  ASSERT_NE(nullptr, element);
  const std::vector<CInstrument*> before = InstrumentsOf(scene);
  view::TRect row{};
  ASSERT_TRUE(visibility->GetItemRect(element, vcont::CTreeViewerPane::erRow, row));
  INT tx = row.x + 30, ty = row.y + row.h / 2;
  visibility->ConvertToAbs(tx, ty);
  tx -= ide->Rect.x;
  ty -= ide->Rect.y;
  DragComponent(kValve, tx, ty);
  // The new one among the panel's instruments (the tree puts it first).
  CInstrument* made = nullptr;
  const std::vector<CInstrument*> after = InstrumentsOf(scene);
  ASSERT_EQ(before.size() + 1, after.size());
  for (CInstrument* i : after)
    if (std::find(before.begin(), before.end(), i) == before.end()) made = i;
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(drawClass, qk::DWORD(made->ClassHandle));
  ASSERT_NE(nullptr, trees.VisibilityElement(made));
  EXPECT_EQ(element, trees.VisibilityElement(made)->Parent());
  const std::string source = Regenerated();
  const std::string statement = StatementOf(source, made->Name.Text);
  ASSERT_FALSE(statement.empty()) << source;
  EXPECT_NE(std::string::npos, statement.find("owner = scene;")) << statement;
  EXPECT_NE(std::string::npos, statement.find("level : real;")) << statement;
  EXPECT_NE(std::string::npos, statement.find("draw_size = 101, 50;")) << statement;
}

TEST_F(PaletteDrop, AComponentDroppedOnTheSourceViewWritesTheStatementAtTheLine) {
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  auto* text = static_cast<dv_note::CTextView*>(ide->SourceView);
  ASSERT_NE(nullptr, text);
  const char* chars = nullptr;
  qk::DWORD length = 0;
  text->GetTextBlock(chars, length);
  const std::string original(chars != nullptr ? chars : "", length);
  ASSERT_EQ(1u, Count(original, "end_draw;"));
  // Dropped on the line of d's statement (lines from 0, the view at its
  // top), in the window's frame.
  const std::size_t dLine = original.find("draw d;");
  ASSERT_NE(std::string::npos, dLine);
  const std::size_t lineStart = original.rfind('\n', dLine) + 1;
  const INT line = INT(Count(original.substr(0, lineStart), "\n"));
  INT tx = 0, ty = 0;
  text->PosInTop(tx, ty);
  tx += 40;
  ty += line * text->LineHeight + text->LineHeight / 2;
  DragComponent(kValve, tx, ty);
  text->GetTextBlock(chars, length);
  const std::string written(chars != nullptr ? chars : "", length);
  ASSERT_EQ(2u, Count(written, "end_draw;")) << written;
  // The new statement takes that line's place and pushes d's down.
  EXPECT_EQ(original.substr(0, lineStart), written.substr(0, lineStart));
  const std::size_t statement = written.find("draw ", lineStart);
  ASSERT_NE(std::string::npos, statement) << written;
  EXPECT_NE(statement, written.find("draw d;")) << written;
  EXPECT_LT(written.find("level : real;", statement), written.find("draw d;")) << written;
  EXPECT_LT(written.find("draw_size = 101, 50;", statement), written.find("draw d;")) << written;
}

TEST_F(PaletteDrop, DragDataOfAnotherKindIsNotTaken) {
  // A record of no drag source of the environment's: neither tag.
  struct {
    qk::DWORD Tag = 0x12345678;
    qk::DWORD Words[3] = {};
  } other;
  // A drag event with the data to a view; the event's kind afterwards
  // (0: taken).
  auto send = [](view::CView* target, void* data) {
    vcore::TEvent ev;
    ev.Kind = vcore::evDragDrop;
    ev.Info = qke_com::kDragMessageCode;
    ev.Code = 20;
    ev.Y = 20;
    ev.Data = data;
    ev.Target = target;
    target->ReceiveEvent(&ev);
    return ev.Kind;
  };
  EXPECT_EQ(vcore::evDragDrop, send(editor, &other));
  EXPECT_EQ(vcore::evDragDrop, send(ide->SourceView, &other));
  // The environment's own record is still taken.
  qke_com::TDragRecord query;
  query.Kind = qke_com::dkQuery;
  query.Item = ide->InstrumentServices->Entry(drawClass);
  EXPECT_EQ(0u, send(editor, &query));
  EXPECT_EQ(1, query.LayoutAnswered);
}

}  // namespace palette_drop_tests
