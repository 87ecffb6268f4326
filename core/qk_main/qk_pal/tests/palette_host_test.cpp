// The palette in the editors' test host: the pages the real instrument
// manager makes for the test library's class and for the panel, and a
// variant dragged onto the fixture's panel. A drop target on the root view
// plays the environment: it records every drag record, accepts over the
// panel, and on the drop makes the instrument with the core's own
// operations (the instrument manager's MakeInstrument, the compiler's
// insertion into the panel, FillInstrumentWithSelectedData). The new
// instrument stands in the module written back, which compiles.
#include <gtest/gtest.h>


#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editors_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;
using qk::INT;
using vcore::TRect;

// The compiler's request to insert an instrument, at the end of its owner.
constexpr DWORD kInsertRequest = 1u << 16;
constexpr DWORD kPlaceAtEnd = 0xFFFFFFFF;
constexpr char kDroppedName[] = "dropped";
constexpr char kPanelName[] = "left";

// The environment's drop target: records, accepts over a rectangle of the
// screen, and makes the instrument on the drop.
class CDropTarget : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != qk_pal::kDragEventKind || e->Info != qk_pal::kDragEventInfo || !e->Data) return;
    const auto& d = *static_cast<const qk_pal::TPaletteDragData*>(e->Data);
    Records.push_back(d);
    if (d.SourceKind != qk_pal::kPaletteDragSource || !Over(d)) return;
    if (d.Phase == qk_pal::dpQuery) StopEvent(e);
    if (d.Phase == qk_pal::dpDrop) Drop(d);
  }
  bool Over(const qk_pal::TPaletteDragData& d) const {
    return d.X >= Panel.x && d.X < Panel.x + Panel.w && d.Y >= Panel.y && d.Y < Panel.y + Panel.h;
  }
  void Drop(const qk_pal::TPaletteDragData& d) {
    DWORD flags = 0;
    qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(d.ClassHandle, Compiler, flags);
    if (!made) {
      Failure = "no instrument made";
      return;
    }
    rtbase::StrAssign(sizeof made->Name.Text - 1, made->Name.Text, DWORD(sizeof kDroppedName - 2), kDroppedName);
    rtbase::StrAssign(sizeof made->OwnerName - 1, made->OwnerName, DWORD(sizeof kPanelName - 2), kPanelName);
    TRect r = made->Rect;
    if (d.RequestedWidth != 0) r.w = d.RequestedWidth;
    if (d.RequestedDepth != 0) r.h = d.RequestedDepth;
    made->Position.x = d.X - Panel.x;
    made->Position.y = d.Y - Panel.y;
    made->NewRect(TRect{made->Position.x, made->Position.y, r.w, r.h});
    qk_vinst::TErrorRecord error;
    qk_vinst::CInstrument* updated = nullptr;
    if (!Compiler->UpdateInstrument(error, kInsertRequest, made, nullptr, updated, kPlaceAtEnd)) {
      Failure = std::string("not inserted: ") + error.Message;
      return;
    }
    char message[256] = {};
    if (!d.PaletteNode || !d.PaletteNode->FillInstrumentWithSelectedData(sizeof message - 1, message, made))
      Failure = std::string("not filled in: ") + message;
    Made = made;
  }
  std::vector<qk_pal::TPaletteDragData> Records;
  TRect Panel{};
  qk_comp::CCompiler* Compiler = nullptr;
  qk_vinst::CInstrument* Made = nullptr;
  std::string Failure;
};

class PaletteInTheHost : public qk_edit_host::CEditorsSuite {};

TEST_F(PaletteInTheHost, AVariantDraggedOntoThePanelBecomesAnInstrumentThatCompiles) {
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  ASSERT_NE(manager, nullptr);
  const DWORD probe = manager->GetClassHandle(4, "probe");
  ASSERT_NE(probe, qk_serv::kNoClassHandle);
  vwin::CWindow* window = host->Window(700, 260, "Paleta");
  // The probe's page and the panel's, both from the instrument manager.
  qk_pal::CAbstractPaletteNode* node = manager->MakeInstrumentPalette(probe, TRect{0, 0, 360, 250});
  auto* page = dynamic_cast<qk_pal::CThumbnailContainer*>(node);
  ASSERT_NE(page, nullptr);
  const DWORD panelClass = qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle;
  qk_pal::CAbstractPaletteNode* panelNode = manager->MakeInstrumentPalette(panelClass, TRect{370, 0, 320, 250});
  auto* panelPage = dynamic_cast<qk_pal::CThumbnailContainer*>(panelNode);
  ASSERT_NE(panelPage, nullptr);
  window->Register(page);
  window->Register(panelPage);
  qk_pal::CThumbnailView* v = page->View();
  ASSERT_TRUE(vtest::RunUntil([&] {
    return (v->PrepareState() & qk_pal::psPrepared) && (panelPage->View()->PrepareState() & qk_pal::psPrepared);
  }));
  EXPECT_EQ(v->ElemCount(), 3u);
  EXPECT_EQ(panelPage->View()->ElemCount(), 3u);
  for (INT i = 0; i < 3; ++i) EXPECT_NE(v->CellOf(i), qk_pal::kNoCell);

  // The fixture's panel on the screen.
  qk_vinst::CInstrument* panel = host->Instrument(kPanelName);
  ASSERT_NE(panel, nullptr);
  CDropTarget target;
  target.Compiler = host->Compiler();
  INT px = 0, py = 0;
  panel->ConvertToAbs(px, py);
  target.Panel = TRect{px, py, panel->Rect.w, panel->Rect.h};
  ASSERT_GT(target.Panel.w, 20);
  view::RegisterEventHook(&target, qk_pal::kDragEventKind);

  // Variant 0 ("Rychlá sonda", 120 x 60) is pressed, moved away and
  // dropped inside the panel.
  TRect r;
  ASSERT_TRUE(v->GetRectOfElem(0, r));
  INT sx = r.x + r.w / 2, sy = r.y + r.h / 2;
  v->ConvertToAbs(sx, sy);
  const INT dx = px + 30, dy = py + 40;
  auto local = [&](INT ax, INT ay, INT& x, INT& y) {
    x = ax - window->Rect.x;
    y = ay - window->Rect.y;
  };
  INT x = 0, y = 0;
  local(sx, sy, x, y);
  vtest::MousePress(window, x, y);
  local(sx + 10, sy, x, y);
  vtest::MouseMove(window, x, y, vcore::mbLeft);
  ASSERT_TRUE(v->Dragging());
  local(dx, dy, x, y);
  vtest::MouseMove(window, x, y, vcore::mbLeft);
  vtest::MouseRelease(window, x, y);
  view::ForgetEventHook(&target);
  EXPECT_EQ(target.Failure, "");
  EXPECT_EQ(v->GetSelIndex(), 0);

  // Leave at the first position, query over the panel, drop there.
  ASSERT_EQ(target.Records.size(), 3u);
  const DWORD phases[] = {qk_pal::dpLeave, qk_pal::dpQuery, qk_pal::dpDrop};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& rec = target.Records[i];
    EXPECT_EQ(rec.Phase, phases[i]);
    EXPECT_EQ(rec.ClassHandle, probe);
    EXPECT_EQ(rec.RequestedWidth, 120);
    EXPECT_EQ(rec.RequestedDepth, 60);
    EXPECT_EQ(rec.PaletteNode, i == 2 ? node : nullptr);
    EXPECT_EQ(rec.X, i == 0 ? sx + 10 : dx);
    EXPECT_EQ(rec.Y, i == 0 ? sy : dy);
  }
  // The new probe stands in the panel with the variant's parameters.
  ASSERT_NE(target.Made, nullptr);
  EXPECT_EQ(target.Made->PVOwner, panel);
  EXPECT_EQ(target.Made->Rect.w, 120);
  EXPECT_EQ(target.Made->Rect.h, 60);
  EXPECT_EQ(host->Instrument(kDroppedName), target.Made);
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  const std::size_t at = first.find("probe dropped;");
  ASSERT_NE(at, std::string::npos) << first;
  const std::string block = first.substr(at, first.find("end_probe;", at) - at);
  EXPECT_NE(block.find("owner = left;"), std::string::npos) << block;
  EXPECT_NE(block.find("position = 30, 40, 120, 60;"), std::string::npos) << block;
  EXPECT_NE(block.find("mode = fast;"), std::string::npos) << block;
  EXPECT_NE(block.find(std::string("caption = 'Rychlá sonda';"_cz)), std::string::npos) << block;
  for (const auto& m : messages) EXPECT_FALSE(m.Error) << m.Text;
  EXPECT_EQ(first, second);

  window->Forget(page);
  window->Forget(panelPage);
  manager->DoneInstrumentPalette(probe, node);
  manager->DoneInstrumentPalette(panelClass, panelNode);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
