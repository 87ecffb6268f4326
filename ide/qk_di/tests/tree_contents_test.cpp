// The inspector's tree over the compiled fixture: every variant, with the
// expert attributes off and on, dumped (depth, kinds, text, leading text,
// icon, flags, font) against golden dumps; selection paths; dragging data
// elements between sections (moves, copies with Ctrl, refusals) with the
// application's source written back; completeness of flagged objects.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_data/channel.h"
#include "qk_di/completeness.h"
#include "qk_di/icons.h"
#include "rtbase/str.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qke_com/icons.h"
#include "utilkit/regscan.h"

using namespace qk::literals;

namespace tree_contents_tests {

using qk::DWORD;
using qk_dicom::CDITreeViewerItem;

// Gives each test a private settings folder and a freshly built host with its inspector, and turns
// the tree into text for comparison. Tests find items by path through the host, act on the
// inspector and then look the items up again, since a rebuilt tree has new items. Paths and item
// texts are CP1250, hence the _cz literals, while dumps and golden files are UTF-8.
class TreeContents : public ::testing::Test {
 protected:
  // The icons are shared by the whole suite: they are made once before the first host and released
  // after the last test.
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_bmp::InitModule();
    qke_bmp::InitIcons();
  }
  static void TearDownTestSuite() { qke_bmp::DoneIcons(); }
  // The home comes first because the inspector reads its settings from the registry there, so a
  // host made earlier would not start from the empty one.
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_tree_");
    host = std::make_unique<di_host::CHost>();
    // A fatal failure in SetUp keeps the test body from running on a fixture that did not compile.
    ASSERT_TRUE(host->ok) << Messages();
  }
  // The host goes while its settings folder is still in place. Removing the folder first would
  // also bring the previous QK_HOME back under a living inspector.
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  std::string Messages() {
    std::string all;
    all = host->Messages();
    return all;
  }
  static std::string Utf8(const std::string& cp1250) { return di_tests::Utf8(cp1250); }
  // The name of an icon: the library's and the environment's by name, an
  // object's own icon as "own", none as "-".
  static std::string IconName(CDITreeViewerItem* item) {
    if (item->Icon == nullptr) return "-";
    std::size_t n = 0;
    const qk_di_::TIconRecord* r = qk_di_::IconRecords(n);
    // Normal points to the variable that holds the icon, so the handle is read at the time of the
    // call. The first match wins here and in the checks below.
    for (std::size_t k = 0; k < n; ++k)
      if (*r[k].Normal == item->Icon) return r[k].Name;
    if (item->Icon == qke_bmp::piSystemOptions) return "piSystemOptions";
    if (item->Icon == qke_bmp::piText) return "piText";
    if (item->Icon == qke_bmp::piRED) return "piRED";
    const std::pair<vgr::TIcon, const char*> core[] = {
        {qk_bmp::piDrivers, "piDrivers"},
        {qk_bmp::piTreeProcEvent, "piTreeProcEvent"},
        {qk_bmp::piTreeProcUser, "piTreeProcUser"},
        {qk_bmp::piTreeProcDisable, "piTreeProcDisable"},
        {qk_bmp::piTreeProcEventList, "piTreeProcEventList"},
        {qk_bmp::piTreeProcUserList, "piTreeProcUserList"},
        {qk_bmp::piTreeProcUserNew, "piTreeProcUserNew"}};
    for (const auto& [icon, name] : core)
      if (icon == item->Icon) return name;
    // The icons of the kinds 2 to 9.
    for (DWORD k = qk_dicom::dekConstant; k <= qk_dicom::dekArchivedAndAlarmed; ++k) {
      // The kind number becomes part of the name, so that the new-element icon of kind 3 reads
      // "newElement3" in a dump.
      const std::string n = std::to_string(k);
      if (item->Icon == qk_dicom::GetNewDataSectionIcon(k)) return "newSection" + n;
      if (item->Icon == qk_dicom::GetNewDataElementIcon(k)) return "newElement" + n;
      if (item->Icon == qk_dicom::GetDataElementsListIcon(k)) return "list" + n;
      if (item->Icon == qk_dicom::GetDataElementKindIcon(k)) return "kind" + n;
    }
    // An icon that matches nothing above reads "own", so a dump shows that the item has a
    // different icon but not which one.
    return "own";
  }
  // Writes one line per item in tree order, indented by two spaces per level, so an item of level
  // 2 starts after four spaces. Any change of this format needs new golden files for every
  // variant.
  std::string Dump() {
    std::ostringstream out;
    for (vcont::CTreeViewerTreeElem* e = host->inspector->tree->GetFirst(); e != nullptr;
         e = host->inspector->tree->GetNext(e)) {
      // The cast is unchecked: it relies on the inspector's tree holding CDITreeViewerItem objects
      // only.
      auto* item = static_cast<CDITreeViewerItem*>(e);
      // Both texts are converted to UTF-8. Only the flags are hexadecimal; the stream is set back
      // to decimal because the same one writes the kinds and values of the following items.
      out << std::string(std::size_t(2 * e->Level()), ' ') << item->kind << '/' << item->dataElementKind << " \""
          << Utf8(item->LeadingText()) << "\" \"" << Utf8(item->Text) << "\" icon=" << IconName(item) << " flags=0x"
          << std::hex << item->Flags << std::dec << " font=" << (item->Font == vgr::CaptionFont() ? "caption" : "default");
      // Only procedures carry this field, so lines of other kinds end after the font.
      if (item->kind == qk_dicom::tikProcedure) out << " defined=" << item->defined;
      out << '\n';
    }
    return out.str();
  }
  // Compares the text with the golden file of that name. When goldens are being updated it writes
  // the file and returns without comparing, so such a run cannot fail here. The binary mode keeps
  // line ends as they are in the dump.
  void ExpectGoldenText(const std::string& name, const std::string& text) {
    const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/" + name + ".txt";
    if (UpdateGoldens()) {
      std::ofstream(path, std::ios::binary) << text;
      return;
    }
    EXPECT_EQ(di_host::ReadFile(path), text) << name;
  }
  // Checks the button and rebuilds the full tree, since the tests rely on the rebuild to bring the
  // attribute into the dump. Item pointers taken before the call should be looked up again.
  void Expert(bool on) {
    host->inspector->expertAttributesButton->SetChecked(on);
    host->inspector->CreateTree(qk_di::ditAll);
  }
  // Declared before the host, so that the host is also destroyed first when the members go without
  // TearDown.
  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
};

TEST_F(TreeContents, EveryVariantWithAndWithoutExpertAttributesEqualsItsGoldenDump) {
  struct Variant {
    qk_di::TDataInspectorTree tree;
    const char* name;
  };
  const Variant variants[] = {
      {qk_di::ditAll, "all"},           {qk_di::ditDataElements, "data_elements"},
      {qk_di::ditConstants, "constants"}, {qk_di::ditVariables, "variables"},
      {qk_di::ditChannels, "channels"}, {qk_di::ditExpressions, "expressions"},
      {qk_di::ditScheduled, "scheduled"}, {qk_di::ditArchived, "archived"},
      {qk_di::ditAlarmed, "alarmed"},   {qk_di::ditArchivedAndAlarmed, "archived_and_alarmed"},
      {qk_di::ditSystem, "system"},     {qk_di::ditDrivers, "drivers"},
      {qk_di::ditModules, "modules"},
  };
  // Thirteen variants in two states give 26 golden files, for example tree_drivers and
  // tree_drivers_expert.
  for (bool expert : {false, true}) {
    host->inspector->expertAttributesButton->SetChecked(expert);
    for (const Variant& v : variants) {
      SCOPED_TRACE(v.name);
      host->inspector->CreateTree(v.tree);
      // The opening quote in the searched text limits the match to texts that begin with
      // "hidden_". This check still works while goldens are being updated, when the comparison
      // above is skipped.
      const std::string dump = Dump();
      ExpectGoldenText(std::string("tree_") + v.name + (expert ? "_expert" : ""), dump);
      // What every dump shows, checked here as well as in the goldens.
      EXPECT_EQ(std::string::npos, dump.find("\"hidden_")) << dump;
    }
  }
  // The whole tree with the procedure lists.
  Expert(true);
  // The dump is already UTF-8, so the Czech texts below are plain literals without the _cz used
  // for item paths.
  const std::string dump = Dump();
  EXPECT_NE(std::string::npos, dump.find("\"<bezejména>\"")) << dump;
  EXPECT_NE(std::string::npos, dump.find("\"<přidat proceduru>\""));
  // Selecting the first item gives the window image a fixed selection, whatever the tree chose
  // after the rebuild.
  host->inspector->tree->SelectItem(host->inspector->tree->GetFirst());
  ExpectGolden("tree_all_expert", vtest::WindowImage(&host->win), 48, 0.03);
}

TEST_F(TreeContents, ChannelSectionListsArraysAndBuffersApart) {
  CDITreeViewerItem* arrays = host->ItemOf("Datové elementy\\channel Inputs\\Pole"_cz);
  CDITreeViewerItem* buffers = host->ItemOf("Datové elementy\\channel Inputs\\Buffer"_cz);
  CDITreeViewerItem* scalars = host->ItemOf("Datové elementy\\channel Inputs\\Skalární"_cz);
  ASSERT_NE(nullptr, arrays);
  ASSERT_NE(nullptr, buffers);
  ASSERT_NE(nullptr, scalars);
  // Joins the children's texts in order, each followed by a semicolon, so one comparison checks
  // names, order and number. Each list must hold its own channel and then the placeholder for
  // adding an element.
  const auto texts = [](CDITreeViewerItem* list) {
    std::string out;
    for (const auto& c : list->Children()) out += c->Text + ";";
    return out;
  };
  EXPECT_EQ("fast;<přidat element>;"_cz, texts(arrays));
  EXPECT_EQ("raw;<přidat element>;"_cz, texts(buffers));
  EXPECT_EQ("swing;<přidat element>;"_cz, texts(scalars));
}

TEST_F(TreeContents, SelectionPathsNameSectionsWithTheirKeyword) {
  CDITreeViewerItem* scalars = host->ItemOf("Datové elementy\\var Globals\\Skalární"_cz);
  ASSERT_NE(nullptr, scalars);
  host->inspector->tree->SelectItem(scalars);
  char path[260];
  // The length passed leaves one byte of the buffer for the terminating zero: 259 of 260.
  host->inspector->tree->GetSelPath(sizeof path - 1, path);
  EXPECT_EQ("Datové elementy\\var Globals\\Skalární"_cz, std::string(path));
  // The keyword belongs to the path: "const Limity" is found, the bare name "Limity" is not.
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\const Limity"_cz));
  EXPECT_EQ(nullptr, host->ItemOf("Datové elementy\\Limity"_cz));
  // A path that runs out stays at its deepest match.
  const std::string deeper = "Datové elementy\\var Globals\\Skalární\\nothing"_cz;
  host->inspector->tree->SetSelPath(DWORD(deeper.size()), deeper.c_str());
  EXPECT_EQ(scalars, host->inspector->tree->GetSelectedItem());
}

TEST_F(TreeContents, ScalarsMoveAndCopyBetweenVariableSections) {
  CDITreeViewerItem* level = host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz);
  CDITreeViewerItem* spare = host->ItemOf("Datové elementy\\var Spare"_cz);
  ASSERT_NE(nullptr, level);
  ASSERT_NE(nullptr, spare);
  // The element is remembered because it outlives its tree item: the move gives the other section
  // a new path to the same object, which is compared by address below.
  qk_expr::CDataElement* element = level->element;
  ASSERT_NE(nullptr, element);
  // Dropped on the other section: it lands in that section's "Skalární".
  QImage during;
  // The image is taken during the drag, while the possible targets are still marked; the marks
  // must be gone once the drop is done.
  host->Drag(level, spare, 0, &during);
  ExpectGolden("drag_marked_targets", during, 48, 0.03);
  CDITreeViewerItem* moved = host->ItemOf("Datové elementy\\var Spare\\Skalární\\level"_cz);
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(element, moved->element);
  EXPECT_EQ(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz));
  EXPECT_EQ(moved, host->inspector->tree->GetSelectedItem());
  EXPECT_EQ(spare->section, element->Section);
  // The whole list of recorded calls is compared, so the move must report SetSaved exactly once,
  // with these arguments.
  const std::vector<di_host::CRecordingIDE::Call> saved = {{"SetSaved", 2, 0}};
  EXPECT_EQ(saved, host->ide.CallsOf("SetSaved"));
  std::string source = host->WrittenBack();
  const std::size_t spareAt = source.find("var Spare");
  ASSERT_NE(std::string::npos, spareAt) << source;
  // The search starts at the section's heading, so an earlier "level" in the source, such as one
  // left in Globals, does not count.
  EXPECT_NE(std::string::npos, source.find("level", spareAt)) << source;
  // No marks are left.
  for (vcont::CTreeViewerTreeElem* e = host->inspector->tree->GetFirst(); e != nullptr;
       e = host->inspector->tree->GetNext(e))
    EXPECT_EQ(0u, e->Flags & vcont::tfMarked) << e->Text;

  // With Ctrl a copy is made, with the element's attributes.
  host->ide.calls.clear();
  // The log was cleared just before, so the single SetSaved expected below belongs to the copy and
  // not to the earlier move.
  CDITreeViewerItem* flag = host->ItemOf("Datové elementy\\var Globals\\Skalární\\unused_flag"_cz);
  ASSERT_NE(nullptr, flag);
  host->Drag(flag, spare, vcore::kcCtrl);
  CDITreeViewerItem* copy = host->ItemOf("Datové elementy\\var Spare\\Skalární\\unused_flag"_cz);
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\unused_flag"_cz));
  // A copy is an object of its own, with an equal Type, and the original stays in Globals. The
  // move above kept the object instead.
  EXPECT_NE(flag->element, copy->element);
  EXPECT_EQ(flag->element->Type, copy->element->Type);
  EXPECT_EQ(saved, host->ide.CallsOf("SetSaved"));
  source = host->WrittenBack();
  // If "var Spare" were absent, the inner search would give npos and the outer one, starting
  // there, would find nothing, so the check fails in that case too.
  EXPECT_NE(std::string::npos, source.find("unused_flag", source.find("var Spare"))) << source;
}

TEST_F(TreeContents, RefusedDropsChangeNothing) {
  CDITreeViewerItem* level = host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz);
  ASSERT_NE(nullptr, level);
  qk_expr::CDataElement* element = level->element;
  qk_expr::CIdSection* section = element->Section;  // Globals
  DWORD index = 0;
  ASSERT_TRUE(section->GetIndexOfElement(element, index));
  // One generated source serves all the refusals: as none of them may change anything, it stays
  // the right reference to the end of the test.
  const std::string before = host->Generate();
  // Captures by reference, so it checks whatever element and index hold when it is called. They
  // are switched to "dup" further down, while section stays Globals throughout.
  const auto unchanged = [&] {
    DWORD now = 0;
    EXPECT_EQ(section, element->Section);
    EXPECT_TRUE(section->GetIndexOfElement(element, now));
    EXPECT_EQ(index, now);
    EXPECT_EQ(before, host->Generate());
    EXPECT_TRUE(host->ide.CallsOf("SetSaved").empty());
  };
  // Onto another kind's section, and onto the element itself.
  host->Drag(level, host->ItemOf("Datové elementy\\const Limity"_cz));
  unchanged();
  host->Drag(level, level);
  unchanged();
  // A copy into the unnamed constants section is not of the same kind: a
  // copy into an unnamed section of the same kind gives its box.
  CDITreeViewerItem* unnamedVar = host->ItemOf("Datové elementy\\var <bezejména>"_cz);
  ASSERT_NE(nullptr, unnamedVar);
  // The text of the message box arrives on the standard error stream, so the capture has to begin
  // before the drag and be collected right after it.
  testing::internal::CaptureStderr();
  host->Drag(level, unnamedVar, vcore::kcCtrl);
  std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, box.find(Utf8(qk_di_::_CannotCopyToUnnamedSection))) << box;
  unchanged();
  // A move onto a section that holds the name already.
  CDITreeViewerItem* dup = host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup"_cz);
  CDITreeViewerItem* twins = host->ItemOf("Datové elementy\\var Twins"_cz);
  ASSERT_NE(nullptr, dup);
  ASSERT_NE(nullptr, twins);
  element = dup->element;
  // The index must be taken again for the new element, otherwise unchanged() would compare the
  // place of "dup" with that of "level".
  ASSERT_TRUE(section->GetIndexOfElement(element, index));
  testing::internal::CaptureStderr();
  host->Drag(dup, twins);
  box = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, box.find(Utf8(qk_di_::_SameElementNameInSection))) << box;
  unchanged();
}

TEST_F(TreeContents, IncompleteDriversKeepTheUserOnThePage) {
  qk_di::CDataInspector* di = host->inspector;
  CDITreeViewerItem* spare = host->ItemOf("Ovladače\\idle"_cz);
  ASSERT_NE(nullptr, spare);
  ASSERT_NE(nullptr, spare->driver);
  ASSERT_NE(nullptr, spare->driver->PReadData);
  // The driver loses its map file: flagged incomplete, it is listed.
  spare->driver->PReadData->MapFile[0] = 0;
  // Objects are flagged by their id and not by their tree item, so an entry can survive a rebuild
  // of the tree.
  di->AddIncompleteData(spare->objectId, qk_dicom::ekIncompleteDefinition);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(di->CheckCompleteData(true, true));
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, box.find(Utf8(qk_di_::_IncompleteDataFound))) << box;
  ASSERT_EQ(1, di->errorList->Count());
  EXPECT_EQ(std::string("Neúplná definice dat: Ovladač idle"_cz), di->errorList->Item(0)->Text);
  // The id is copied now because the tree is rebuilt below and the item behind spare may not be
  // used after that.
  const std::uintptr_t idle = spare->objectId;
  // In a variant without drivers the entry is skipped.
  di->CreateTree(qk_di::ditConstants);
  // The same check that failed above now succeeds and shows no error pane, because a tree of
  // constants has no item for the driver.
  EXPECT_TRUE(di->CheckCompleteData(true, true));
  EXPECT_FALSE(di->ErrorPaneShown());
  // Removing a section's flag removes its elements' flags.
  di->CreateTree(qk_di::ditAll);
  CDITreeViewerItem* globals = host->ItemOf("Datové elementy\\var Globals"_cz);
  CDITreeViewerItem* level = host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz);
  ASSERT_NE(nullptr, globals);
  ASSERT_NE(nullptr, level);
  di->AddIncompleteData(globals->objectId, qk_dicom::ekInvalidData);
  di->AddIncompleteData(level->objectId, qk_dicom::ekInvalidData);
  di->AddIncompleteData(idle, qk_dicom::ekIncompleteDefinition);
  EXPECT_EQ(3u, di->incompleteData.count);
  // Two of the three entries go, the section's own and that of "level" inside it: 3 - 2 = 1. The
  // lookup below proves that the one left is the driver's.
  di->RemoveIncompleteData(globals->objectId);
  EXPECT_EQ(1u, di->incompleteData.count);
  // Only the object is filled in, which is all that the search needs to find an entry.
  qk_dicom::CIncompleteDataTreeElem key;
  key.object = idle;
  vtree::CAVLTreeElem* found = nullptr;
  EXPECT_TRUE(di->incompleteData.Find(&key, found));
}

TEST_F(TreeContents, WrittenWindowAndTreeStateIsReadBackByTheNextInspector) {
  qk_di::CDataInspector* di = host->inspector;
  di->expertAttributesButton->SetChecked(true);
  di->networkAttributesButton->SetChecked(true);
  // The selector moves to "Proměnné" (position 4).
  di->treeSelector->SetSel(3);
  // The confirmation that follows a user's choice is built by hand. Data names the control it
  // comes from, which tells it apart from confirmations of other lists.
  vcore::TEvent chosen;
  chosen.Kind = vcore::evCommand;
  chosen.Code = vcont::ncSelectionConfirmed;
  chosen.Data = di->treeSelector;
  di->ReceiveEvent(&chosen);
  EXPECT_EQ(4u, di->treeSelectorIndex);
  ASSERT_NE(nullptr, host->ItemOf("Proměnné\\var Globals"_cz));
  CDITreeViewerItem* spare = host->ItemOf("Proměnné\\var Spare\\Skalární"_cz);
  ASSERT_NE(nullptr, spare);
  // The selected item lies in Spare, outside the branch collapsed next, so selection and collapsed
  // state can be checked independently.
  di->tree->SelectItem(spare);
  di->tree->Collapse(host->ItemOf("Proměnné\\var Globals"_cz), false, true);
  di->WriteSettings();
  {
    vscan::CRegScannerA reg;
    // The state of the branches is kept under the key "tree", in a sub-key named after their
    // parent's text. The value is "Globals", 7 characters long, without the keyword that the
    // selection path has.
    const std::string key = qk_dicom::GetRegistryPath(0, "").Text + std::string("\\tree\\") + "Proměnné"_cz;
    ASSERT_TRUE(reg.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
    // Starts as true, so a read that left it untouched would fail the check for false.
    bool open = true;
    EXPECT_TRUE(reg.GetKeyBool(7, "Globals", open));  // named by the item's text
    EXPECT_FALSE(open);
    reg.Done();
  }
  // The first host must be gone before the second is made, while home_ stays: the registry in that
  // folder is then the only way for the state to reach the new inspector.
  host.reset();

  host = std::make_unique<di_host::CHost>();
  ASSERT_TRUE(host->ok);
  di = host->inspector;
  EXPECT_EQ(4u, di->treeSelectorIndex);
  EXPECT_EQ(3, di->treeSelector->GetSel());
  EXPECT_TRUE(di->ExpertAttributes());
  EXPECT_TRUE(di->NetworkAttributes());
  char path[260];
  di->tree->GetSelPath(sizeof path - 1, path);
  EXPECT_EQ("Proměnné\\var Spare\\Skalární"_cz, std::string(path));
  CDITreeViewerItem* globals = host->ItemOf("Proměnné\\var Globals"_cz);
  ASSERT_NE(nullptr, globals);
  EXPECT_FALSE(globals->Expanded());
}

TEST_F(TreeContents, BranchesOfOneTextUnderOneParentShareOneValue) {
  qk_di::CDataInspector* di = host->inspector;
  CDITreeViewerItem* constUnnamed = host->ItemOf("Datové elementy\\const <bezejména>"_cz);
  CDITreeViewerItem* varUnnamed = host->ItemOf("Datové elementy\\var <bezejména>"_cz);
  ASSERT_NE(nullptr, constUnnamed);
  ASSERT_NE(nullptr, varUnnamed);
  // The two branches get opposite states, so the one stored value shows which of them was written
  // last: false, from the collapsed variables section.
  di->tree->Expand(constUnnamed, false, false);
  di->tree->Collapse(varUnnamed, false, true);
  di->WriteSettings();
  // One value "<bezejména>" in the key of "Datové elementy": the branch
  // walked last (the variables section) gave it.
  vscan::CRegScannerA reg;
  const std::string key = qk_dicom::GetRegistryPath(0, "").Text + std::string("\\tree\\") + "Datové elementy"_cz;
  ASSERT_TRUE(reg.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
  bool open = true;
  const std::string name = "<bezejména>"_cz;
  EXPECT_TRUE(reg.GetKeyBool(DWORD(name.size()), name.c_str(), open));
  EXPECT_FALSE(open);
  reg.Done();
  // Reading back applies the shared value to both branches, so the constants section, expanded a
  // moment ago, comes back collapsed.
  di->ReadTreeSettings();
  EXPECT_FALSE(host->ItemOf("Datové elementy\\const <bezejména>"_cz)->Expanded());
}

TEST_F(TreeContents, PlaceholdersPassTheSelectionToTheirParent) {
  qk_di::CDataInspector* di = host->inspector;
  CDITreeViewerItem* add = host->ItemOf("Datové elementy\\<přidat sekci>"_cz);
  CDITreeViewerItem* all = host->ItemOf("Datové elementy"_cz);
  ASSERT_NE(nullptr, add);
  // Selected as the user selects it: the viewer tells the inspector.
  di->tree->SelectItem(add, true);
  // The placeholder does not keep the selection: tree, currentKind and currentItem must all name
  // the parent afterwards.
  EXPECT_EQ(all, di->tree->GetSelectedItem());
  EXPECT_EQ(qk_dicom::tikDataElements, di->currentKind);
  EXPECT_EQ(all, di->currentItem);
  // Exactly one change is expected, already with the parent's kind. A second call for the
  // placeholder itself would make the lists differ.
  const std::vector<di_host::CRecordingIDE::Call> change = {{"CheckEditorChange", 2, qk_dicom::tikDataElements}};
  EXPECT_EQ(change, host->ide.CallsOf("CheckEditorChange"));
  // "<přidat element>" passes it to its list.
  CDITreeViewerItem* addElement = host->ItemOf("Datové elementy\\var Globals\\Pole\\<přidat element>"_cz);
  ASSERT_NE(nullptr, addElement);
  di->tree->SelectItem(addElement, true);
  EXPECT_EQ(host->ItemOf("Datové elementy\\var Globals\\Pole"_cz), di->tree->GetSelectedItem());
  EXPECT_EQ(qk_dicom::tikArrayDataElements, di->currentKind);
}

TEST_F(TreeContents, HiddenElementsAreNotListed) {
  CDITreeViewerItem* dup = host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup"_cz);
  ASSERT_NE(nullptr, dup);
  qk_expr::CDataElement* element = dup->element;
  element->Kind |= qk_expr::dkSystem;  // bit 25: not shown in the inspector
  // The flag takes effect when the tree is built, so each change of it needs a rebuild before the
  // items are looked up.
  host->inspector->CreateTree(qk_di::ditAll);
  EXPECT_EQ(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup"_cz));
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz));
  // The item found at the start went with the old tree, so the flag is cleared through the
  // element, which stays alive in its section.
  element->Kind &= ~qk_expr::dkSystem;
  host->inspector->CreateTree(qk_di::ditAll);
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup"_cz));
}

// Records the completeness notifications: (code, object, kind).
struct CCompletenessSink : view::CEventHandler {
  // Events of other kinds are dropped, so the recorded list holds completeness notifications only.
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == qk_dicom::kNotificationKind)
      seen.push_back({e->Code, qk_dicom::NotificationP1(*e), qk_dicom::NotificationP2(*e)});
  }
  struct Seen {
    std::uint32_t code;
    std::uintptr_t object, kind;
    // Lets the tests compare a whole list of notifications at once, which checks their order and
    // number too.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
};

TEST_F(TreeContents, CompletenessChecksTellTheirReceiverOnly) {
  CDITreeViewerItem* level = host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz);
  CDITreeViewerItem* globals = host->ItemOf("Datové elementy\\var Globals"_cz);
  CDITreeViewerItem* narrow = host->ItemOf("Ovladače\\narrow"_cz);
  ASSERT_NE(nullptr, level);
  ASSERT_NE(nullptr, globals);
  ASSERT_NE(nullptr, narrow);
  CCompletenessSink sink;
  // Each check returns its answer and also sends it: code 13405 with kind 0 for a complete object,
  // 13404 with the error kind for an incomplete one.
  EXPECT_TRUE(qk_dide::IsElementComplete(level->element, &sink));
  EXPECT_TRUE(qk_dide::IsSectionComplete(globals->section, &sink));
  EXPECT_TRUE(qk_didrv::IsDriverComplete(narrow->driver, &sink));
  const std::vector<CCompletenessSink::Seen> complete = {
      {13405, level->objectId, 0}, {13405, globals->objectId, 0}, {13405, narrow->objectId, 0}};
  EXPECT_EQ(complete, sink.seen);
  // A driver without its parameter file lacks a mandatory value.
  sink.seen.clear();
  // Emptying the string by its first character is enough to turn the driver, found complete just
  // above, into an incomplete one.
  narrow->driver->PReadData->ParameterFile[0] = 0;
  EXPECT_FALSE(qk_didrv::IsDriverComplete(narrow->driver, &sink));
  const std::vector<CCompletenessSink::Seen> lacking = {{13404, narrow->objectId, qk_dicom::ekIncompleteDefinition}};
  EXPECT_EQ(lacking, sink.seen);
  // Without a receiver nothing is sent; a null object is complete.
  sink.seen.clear();
  // The driver is still incomplete, so the result must be false even when there is no receiver to
  // tell.
  EXPECT_FALSE(qk_didrv::IsDriverComplete(narrow->driver, nullptr));
  EXPECT_TRUE(qk_dide::IsElementComplete(nullptr, &sink));
  EXPECT_TRUE(qk_didrv::IsDriverComplete(nullptr, &sink));
  EXPECT_TRUE(sink.seen.empty());
}

// An editor that records how the inspector uses it and refuses to be left
// while refuse is set.
class CRecordingEditor : public qk_dicom::CAbstractDataEditor {
 public:
  // Notes the kind and then lets the base class do the real activation, so the inspector works
  // with this editor as with any other.
  void Activate(DWORD kind) override {
    activated.push_back(kind);
    CAbstractDataEditor::Activate(kind);
  }
  bool DataOK(DWORD high, char* message) override {
    if (!refuse) return CAbstractDataEditor::DataOK(high, message);
    // The 9 is the length of "bad input", and high limits what may be written to the caller's
    // buffer.
    rtbase::StrAssign(high, message, 9, "bad input");
    return false;
  }
  // Keeps the kind and not the pointer, since the error items can be freed while the test still
  // compares this list.
  void GoToError(qk_dicom::CErrorItem* error) override { errors.push_back(error->kind); }
  bool refuse = false;
  std::vector<DWORD> activated;
  std::vector<DWORD> errors;
};

TEST_F(TreeContents, AnEditorThatRefusesKeepsTheSelectionAndErrorsLeadToTheirPlace) {
  qk_di::CDataInspector* di = host->inspector;
  auto* elements = new CRecordingEditor;  // the element editor's slot
  // Initialised like a real editor, with the recording environment and the inspector's own
  // settings, before it enters the slot.
  elements->Init({0, 0, 100, 100}, &host->ide, di, &di->settings);
  // The slot may be empty. An editor already there is closed and deleted, and the new one then
  // belongs to the inspector, as the test does not delete it.
  if (di->editors[15] != nullptr) {
    di->editors[15]->Done();
    delete di->editors[15];
  }
  di->editors[15] = elements;
  CDITreeViewerItem* level = host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz);
  CDITreeViewerItem* dup = host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup"_cz);
  ASSERT_NE(nullptr, level);
  ASSERT_NE(nullptr, dup);
  di->tree->SelectItem(level, true);
  EXPECT_EQ(elements, di->currentEditor);
  EXPECT_EQ(std::vector<DWORD>{qk_dicom::tikElement}, elements->activated);

  // Refused: the selection goes back and the message is listed.
  elements->refuse = true;
  // Leaving "level" for "dup" asks the current editor first. It refuses, so the selection returns
  // to "level", the editor stays current and its message becomes the only line in the error list.
  di->tree->SelectItem(dup, true);
  EXPECT_EQ(level, di->tree->GetSelectedItem());
  EXPECT_EQ(elements, di->currentEditor);
  ASSERT_EQ(1, di->errorList->Count());
  EXPECT_EQ("bad input", di->errorList->Item(0)->Text);
  EXPECT_TRUE(di->ErrorPaneShown());
  // From here on the editor can be left again, which the jump to the driver at the end of the test
  // needs.
  elements->refuse = false;

  // A listed message goes to the editor (the refusal's own message went
  // there when it was shown); an incomplete object to its item.
  EXPECT_EQ(std::vector<DWORD>{qk_dicom::ekError}, elements->errors);
  // The second argument chooses between error and warning: false gives ekError here, true gives
  // ekWarning below. The 4 is the length of the text.
  qk_di::AddDataElementError(di, false, 0, 0, "", 4, "oops");
  di->ShowErrors(false, false, true);
  EXPECT_EQ(std::vector<DWORD>({qk_dicom::ekError, qk_dicom::ekError}), elements->errors);
  // A warning added while the list is shown frees the old items; the line
  // still selected in the pane then leads to the new one.
  qk_di::AddDataElementError(di, true, 0, 0, "", 4, "warn");
  // Confirms the selected line of the error pane by hand, as the user would. The handler has to
  // reach the rebuilt list, which is why ekWarning is expected as the third entry.
  vcore::TEvent confirm;
  confirm.Kind = vcore::evCommand;
  confirm.Code = vcont::ncSelectionConfirmed;
  confirm.Data = di->errorList;
  di->ReceiveEvent(&confirm);
  EXPECT_EQ(std::vector<DWORD>({qk_dicom::ekError, qk_dicom::ekError, qk_dicom::ekWarning}), elements->errors);
  CDITreeViewerItem* idle = host->ItemOf("Ovladače\\idle"_cz);
  ASSERT_NE(nullptr, idle);
  idle->driver->PReadData->MapFile[0] = 0;
  di->AddIncompleteData(idle->objectId, qk_dicom::ekIncompleteDefinition);
  // With no fitting editor error to go to, the check leads to the incomplete object itself: it
  // returns false and leaves the driver's item selected.
  EXPECT_FALSE(di->CheckCompleteData(false, true));
  EXPECT_EQ(idle, di->tree->GetSelectedItem());
}

}  // namespace tree_contents_tests
