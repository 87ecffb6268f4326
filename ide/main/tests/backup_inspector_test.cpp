// The backup instrument of the archiving library in the environment's
// inspector, on backup.qk: the list's cell edits in the cell itself (its
// pop-up box there), and its drop-down opens the pane from the inspector's
// window, under the cell and wide enough for the whole list view with its
// buttons at the top right (the picture of the open pane).
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_scro/work_area.h"
#include "qke_tree/tree_editor.h"
#include "views/vtest.h"

namespace backup_inspector_tests {

// The instrument of the name in the visibility tree's invisible part.
qk_vinst::CInstrument* Invisible(qke_main::CmainIDE* ide, const std::string& name) {
  auto* page = dynamic_cast<qke_scro::CVisualWorkArea*>(ide->VisualEditor->Owner->Owner);
  if (page == nullptr) return nullptr;
  qk_vinst::CInstrument* found = nullptr;
  std::function<void(vcont::CTreeViewerTreeElem*)> walk = [&](vcont::CTreeViewerTreeElem* e) {
    if (auto* i = dynamic_cast<qke_tree::CInstrumentTreeElem*>(e); i && i->Item && name == i->Item->Name.Text)
      found = i->Item;
    for (const auto& c : e->Children()) walk(c.get());
  };
  walk(page->Trees[0]->SecondRoot);
  return found;
}

TEST(BackupInspector, TheListsCellShowsItsBoxAndItsPaneHoldsTheWholeView) {
  ide_test::CIDEHost host;
  host.ClassMapFixture = "instr_vi_store.ini";
  host.TestPlugins = {"vi_store.so", "libqk_odbc.so"};
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  qke_main::CmainIDE* ide = host.IDE;
  host.OpenThroughDialog(host.CopyFixture("backup.qk"));
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  qk_vinst::CInstrument* backup = Invisible(ide, "b");
  ASSERT_NE(nullptr, backup);
  qk_sdi::CInstrumentInspector* i = ide_test::InspectInstrument(host, backup);
  ASSERT_NE(nullptr, i);
  i->NewRect(vcore::TRect{i->Rect.x, 10, 460, 500});
  host.Settle();
  qk_sdi::CSyntaxListElem* cell = nullptr;
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(i->CellTree); c; c = qk_sdi::NextCell(c))
    if (c->EditPane != nullptr) cell = c;
  ASSERT_NE(nullptr, cell);
  auto* pane = dynamic_cast<qk_sdi::CCellEditPane*>(cell->EditPane);
  ASSERT_NE(nullptr, pane);
  ASSERT_NE(nullptr, pane->PopUpBox);
  qk_sdi::CInspectorEditor* editor = nullptr;
  auto* page = i->GetIndexPEditor(1, editor) ? dynamic_cast<qk_sdi::CPropertiesEditor*>(editor) : nullptr;
  ASSERT_NE(nullptr, page);

  // The cell's editor holds the pane, and the pane its box, shown in the cell.
  page->Sheet.ShowCellEditor(cell->SheetTable, cell->SheetRow, 2);
  host.Settle();
  view::CView* control = page->Sheet.CellEditor;
  ASSERT_NE(nullptr, control);
  EXPECT_EQ(control, pane->Owner);
  EXPECT_TRUE(pane->PopUpBox->IsVisible());
  EXPECT_EQ(control->Rect.w, pane->PopUpBox->Rect.w);
  EXPECT_EQ(control->Rect.h, pane->PopUpBox->Rect.h);

  QImage open;
  vtest::RunWithSteps([&] { pane->PopUpBox->DoListBox(); },
                      {[&] {
                         qk_sdiv::CPropertyPane* p = pane->PopUpBox->Pane;
                         EXPECT_EQ(i, p->Owner);  // the inspector's window, not the cell
                         for (view::CView* v : p->Children()) {
                           EXPECT_LE(v->Rect.x + v->Rect.w, p->Rect.w - p->Margin) << typeid(*v).name();
                           EXPECT_LE(v->Rect.y + v->Rect.h, p->Rect.h) << typeid(*v).name();
                         }
                         open = vtest::WindowImage(i);
                         view::CEventHandler::Send(p, vcore::evBroadcast, qk_sdiv::cmPopUpCancel);
                       }});
  ExpectGolden("backup_list_pane_open", open, 8, 0.01);
  page->Sheet.HideCellEditor(true);
  EXPECT_EQ(nullptr, pane->Owner);  // the pane stays the cell's, out of the ended control
  view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
  host.Settle();
  host.Stop();
}

}  // namespace backup_inspector_tests
