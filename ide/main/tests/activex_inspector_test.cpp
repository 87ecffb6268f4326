// The active_x instrument of the ActiveX container library in the
// environment's inspector, on activex.qk, with the container's test
// component registered under the host's own QK_HOME beside an automation
// class (no "Control") and a class that converts to another
// ("AutoConvertTo"): the class identifier cell's pop-up lists the control,
// the automation class only with its check box, never the converting
// class; the information tab's tree lists the control's properties,
// methods and events (its picture).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vtreeview.h"
#include "w32/registry.h"

namespace activex_inspector_tests {

// Sets up a small set of registered classes, opens one instrument in the inspector and drives two
// of its editors: the pop-up of the class cell and the tab pane with the control's tree. The
// fixture starts the host, writes the class keys through RegisterClasses, and then opens the
// document and the inspector, an order the tests rely on. Both tests find inner views by type with
// ChildOf. The first copies list contents out with Lines while the pop-up is open and compares
// them after it has closed.
const char kControl[] = "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24}";
const char kAutomation[] = "{1A2B3C4D-0000-4000-8000-00000000A001}";
const char kConverting[] = "{1A2B3C4D-0000-4000-8000-00000000A002}";

// Creates the key, or opens it if it already exists, so registering twice gives the same result.
// With a null value the key gets no default value: its mere presence is the mark, as for
// "Control". A failed ASSERT here ends only this helper; the caller goes on, with the test already
// marked as failed.
void ClassKey(const std::string& path, const char* value = nullptr) {
  w32::HKEY k = nullptr;
  ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegCreateKeyExA(w32::HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                                     w32::KEY_ALL_ACCESS, nullptr, &k, nullptr));
  if (value) {
    // The size of a REG_SZ value counts the terminating zero: "Test control" is written as 13
    // bytes.
    ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegSetValueExA(k, nullptr, 0, w32::REG_SZ, reinterpret_cast<const w32::BYTE*>(value),
                                                      w32::DWORD(std::strlen(value) + 1)));
  }
  w32::RegCloseKey(k);
}

// A class served by the test component's library.
void RegisterClass(const char* id, const char* name, bool control, bool converting) {
  const std::string key = std::string("CLSID\\") + id;
  ClassKey(key, name);
  ClassKey(key + "\\InProcServer32", COMHOST_TEST_CONTROL);
  if (control) ClassKey(key + "\\Control");
  if (converting) ClassKey(key + "\\AutoConvertTo", kControl);
}

void RegisterClasses() {
  // Maps the ProgID to the control's identifier, which is what lets the first test expect the
  // identifier in the cell.
  ClassKey("Quorvik.TestControl\\CLSID", kControl);
  RegisterClass(kControl, "Test control", true, false);
  RegisterClass(kAutomation, "Test automation", false, false);
  // Marked as a control too, so that only its AutoConvertTo key can be what keeps it out of the
  // lists.
  RegisterClass(kConverting, "Old control", true, true);
}

// List box entries count from 1 to Count() inclusive; an empty list gives an empty vector.
std::vector<std::string> Lines(const vcont::CListBox& list) {
  std::vector<std::string> lines;
  for (std::int32_t i = 1; i <= list.Count(); ++i) lines.push_back(list.GetString(i));
  return lines;
}

// Looks at direct children only and returns the first whose dynamic type is T or derives from it,
// or null if there is none.
template <class T>
T* ChildOf(view::CNodeView* node) {
  for (view::CView* v : node->Children())
    if (auto* t = dynamic_cast<T*>(v)) return t;
  return nullptr;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

struct ActiveXInspector : ::testing::Test {
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_comhost.ini";
    // The container with the conversion and component libraries it loads
    // beside itself.
    host.TestPlugins = {"vi_comhost.so", "libqk_com.so", "libcom.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    // Start must have succeeded by now, since the keys belong under the host's own QK_HOME, and
    // the classes must exist before the document that names one of them is opened.
    RegisterClasses();
    host.OpenThroughDialog(host.CopyFixture("activex.qk"));
    qk_vinst::CInstrument* ctl = ide_test::VisualInstrument(host, "ctl");
    ASSERT_NE(nullptr, ctl) << ::testing::PrintToString(host.MessageLines);
    inspector = ide_test::InspectInstrument(host, ctl);
    ASSERT_NE(nullptr, inspector);
    // The fixed size also fixes the dimensions of the window picture taken at the end of the
    // second test.
    inspector->NewRect(vcore::TRect{inspector->Rect.x, 10, 460, 500});
    host.Settle();
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT in SetUp failed, so the inspector may still be null here.
    // It is closed before the host stops.
    if (inspector) view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
    host.Settle();
    host.Stop();
  }
  ide_test::CIDEHost host;
  qk_sdi::CInstrumentInspector* inspector = nullptr;
};

TEST_F(ActiveXInspector, TheClassCellListsRegisteredControlsAndAutomationClassesOnlyOnRequest) {
  qk_sdi::CSyntaxListElem* cell = nullptr;
  // Finds the CLSID keyword cell, then the cell below it that carries an edit pane. There is no
  // early exit, so the last match wins.
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(inspector->CellTree); c; c = qk_sdi::NextCell(c))
    if (c->Token == qk_desc::stKeyword && c->Text == "CLSID" && c->Children)
      for (qk_sdi::CSyntaxListElem* v = qk_sdi::FirstCell(c->Children); v; v = qk_sdi::NextCell(v))
        if (v->EditPane) cell = v;
  ASSERT_NE(nullptr, cell);
  auto* pane = dynamic_cast<qk_sdi::CCellEditPane*>(cell->EditPane);
  ASSERT_NE(nullptr, pane);
  ASSERT_NE(nullptr, pane->PopUpBox);
  // Named by its ProgID, the instrument's class identifier is the control's.
  char text[qk_sdi::kSourceTextHigh + 1] = "";
  // The buffer is one character longer than the limit passed, leaving room for the terminating
  // zero.
  pane->GetSourceText(qk_sdi::kSourceTextHigh, text);
  EXPECT_EQ(std::string("'") + kControl + "'", text);
  EXPECT_TRUE(pane->IsDefined());
  EXPECT_FALSE(pane->IsModified());

  // Declared outside the step because they are checked only after the pop-up has closed; they hold
  // copies, not references into its views.
  std::vector<std::string> plain, all, again;
  std::string chosenId, chosenName, opened;
  vtest::RunWithSteps([&] { pane->PopUpBox->DoListBox(); },
                      {[&] {
                         qk_sdiv::CPropertyPane* p = pane->PopUpBox->Pane;
                         auto* list = ChildOf<vcont::CListBox>(p);
                         auto* check = ChildOf<vcont::CCheckBox>(p);
                         ASSERT_NE(nullptr, list);
                         ASSERT_NE(nullptr, check);
                         plain = Lines(*list);
                         // The opened identifier selects the control's entry.
                         opened = list->GetSelIndex() > 0 ? list->GetString(list->GetSelIndex()) : "";
                         // The check box through its press, as a person toggles it.
                         check->SetChecked(true);
                         vcont::SendNotification(vcont::ReportTarget(check, check->Receiver), check,
                                                 vcont::ncCheckChanged);
                         // Read straight after the notification, without settling: the same list
                         // box must already be refilled when SendNotification returns.
                         all = Lines(*list);
                         std::vector<vcont::CEditBox*> boxes;
                         for (view::CView* v : p->Children())
                           if (auto* b = dynamic_cast<vcont::CEditBox*>(v)) boxes.push_back(b);
                         ASSERT_EQ(2u, boxes.size());
                         // Choosing the automation class fills both boxes.
                         const std::int32_t at = list->FindString(255, (std::string("Test automation ") + kAutomation).c_str());
                         // Positions start at 1, so a result above 0 means the entry was found. An
                         // entry reads as name, space, identifier.
                         ASSERT_GT(at, 0);
                         list->SetSelIndex(at);
                         vcont::SendNotification(vcont::ReportTarget(list, list->Receiver), list,
                                                 vcont::ncSelectionMoved);
                         // The edit boxes are taken in child order: the name first, the identifier
                         // second.
                         chosenName = boxes[0]->Text();
                         chosenId = boxes[1]->Text();
                         check->SetChecked(false);
                         vcont::SendNotification(vcont::ReportTarget(check, check->Receiver), check,
                                                 vcont::ncCheckChanged);
                         // The automation class was chosen just before the box was cleared; the
                         // list must still return to exactly its first contents, order included.
                         again = Lines(*list);
                         // Ends the pop-up by cancelling, after everything needed has been copied
                         // out.
                         view::CEventHandler::Send(p, vcore::evBroadcast, qk_sdiv::cmPopUpCancel);
                       }});
  const std::string control = std::string("Test control ") + kControl;
  const std::string automation = std::string("Test automation ") + kAutomation;
  EXPECT_TRUE(Has(plain, control));
  EXPECT_EQ(control, opened);
  EXPECT_FALSE(Has(plain, automation));
  EXPECT_TRUE(Has(all, control));
  EXPECT_TRUE(Has(all, automation));
  EXPECT_EQ(plain, again);
  // Searches for the identifier alone, so the class is caught whatever name it is listed under.
  for (const auto* lines : {&plain, &all})
    for (const std::string& line : *lines) EXPECT_EQ(std::string::npos, line.find(kConverting)) << line;
  EXPECT_EQ(kAutomation, chosenId);
  // The trailing space is expected: it is what remains of "Test automation {...}" once the
  // identifier is taken off.
  EXPECT_EQ("Test automation ", chosenName);
}

TEST_F(ActiveXInspector, TheInformationTabListsPropertiesMethodsAndEvents) {
  ASSERT_TRUE(inspector->ShowEditor(qk_sdi::ekTabPane));
  host.Settle();
  qk_sdi::CTabPaneEditor* page = nullptr;
  for (const auto& e : inspector->Editors)
    if (e.Kind == qk_sdi::ekTabPane) page = dynamic_cast<qk_sdi::CTabPaneEditor*>(e.Editor);
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->Pane);
  auto* tree = ChildOf<vcont::CTreeViewer>(page->Pane);
  ASSERT_NE(nullptr, tree);
  ASSERT_EQ(1u, tree->Roots().size());
  vcont::CTreeViewerTreeElem* root = tree->Roots()[0].get();
  EXPECT_EQ("Test control", root->Text);
  EXPECT_TRUE(root->Expanded());
  // The branches come in a fixed order: properties, methods, events.
  ASSERT_EQ(3u, root->Children().size());
  std::vector<std::vector<std::string>> branches;
  for (const auto& b : root->Children()) {
    branches.emplace_back();
    for (const auto& leaf : b->Children()) branches.back().push_back(leaf->Text);
  }
  // Matches part of a line, so "Add(" checks that the method is listed without fixing its
  // parameters, and "Count : " leaves the type open.
  const auto contains = [](const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(contains(branches[0], "Caption : string")) << ::testing::PrintToString(branches[0]);
  EXPECT_TRUE(contains(branches[0], "Count : ")) << ::testing::PrintToString(branches[0]);
  EXPECT_TRUE(contains(branches[1], "SetProperty(")) << ::testing::PrintToString(branches[1]);
  EXPECT_TRUE(contains(branches[1], "Add(")) << ::testing::PrintToString(branches[1]);
  EXPECT_TRUE(contains(branches[1], "Describe(")) << ::testing::PrintToString(branches[1]);
  EXPECT_TRUE(contains(branches[2], "Changed(")) << ::testing::PrintToString(branches[2]);

  // The methods branch left open opens again at the next activation.
  tree->Expand(root->Children()[1].get(), false, true);
  // Leaving for the properties page and coming back is what produces the second activation.
  ASSERT_TRUE(inspector->ShowEditor(qk_sdi::ekProperties));
  host.Settle();
  ASSERT_TRUE(inspector->ShowEditor(qk_sdi::ekTabPane));
  host.Settle();
  // Tree and root are looked up again, because the earlier pointers need not survive the page
  // change.
  tree = ChildOf<vcont::CTreeViewer>(page->Pane);
  ASSERT_NE(nullptr, tree);
  ASSERT_EQ(1u, tree->Roots().size());
  root = tree->Roots()[0].get();
  ASSERT_EQ(3u, root->Children().size());
  // The closed neighbours show that the state is kept for each branch, not for the tree as a
  // whole.
  EXPECT_FALSE(root->Children()[0]->Expanded());
  EXPECT_TRUE(root->Children()[1]->Expanded());
  EXPECT_FALSE(root->Children()[2]->Expanded());
  tree->Expand(root->Children()[0].get(), false, false);
  tree->Expand(root->Children()[2].get(), false, false);
  // One update follows both Expand calls, and the host settles before the picture is taken.
  tree->TreeUpdated();
  host.Settle();
  ExpectGolden("activex_information_tab", vtest::WindowImage(inspector), 8, 0.01);
}

}  // namespace activex_inspector_tests
