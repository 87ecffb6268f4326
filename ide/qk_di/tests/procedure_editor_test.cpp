// The procedure editor in the inspectors' host over the compiled fixture
// (expert attributes on, so the tree lists the sections' procedures): an
// undefined event procedure opening as an empty procedure of its
// signature, a body compiled into the tree and the written source, a text
// that is no procedure keeping the editor, emptied texts deleting, places
// kept in the scheduler's list on recompiling, the stopped save key and
// command, paste following the clipboard, the warning before generating
// and the cursor put at an error.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_di/errors.h"
#include "qk_di/procedure_editor.h"
#include "qk_di/procedures.h"
#include "qk_expr/section.h"
#include "qk_proc/parameters.h"
#include "w32/clipboard.h"

using namespace qk::literals;

namespace procedure_editor_tests {

using qk::DWORD;
using qk_proc::CProcedureListElem;

// Ends in a backslash so that names can be appended. The two paths below are built from it, which
// works because constants of one file are initialised in the order they are written.
const std::string kSpare = "Datové elementy\\var Spare\\"_cz;
const std::string kOnStartup = kSpare + "Událostní procedury\\OnStartup()"_cz;
const std::string kUsers = kSpare + "Uživatelské procedury\\"_cz;

class ProcedureEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_procedure_editor_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
    // Before the lookup, so that the section's item comes from the rebuilt tree.
    Rebuild();
    qk_dicom::CDITreeViewerItem* section = host->ItemOf("Datové elementy\\var Spare"_cz);
    ASSERT_NE(nullptr, section);
    // The section is kept, not its item: it belongs to the compiler's data and is still used after
    // a later Rebuild.
    spare = section->section;
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  void Rebuild() {
    // The button must be checked before CreateTree, which would otherwise build a tree without the
    // procedures.
    di->expertAttributesButton->SetChecked(true);
    di->CreateTree(qk_di::ditAll);
  }
  qk_diprc::CProcedureEditor* Show(const std::string& path) {
    qk_dicom::CDITreeViewerItem* item = host->ItemOf(path);
    EXPECT_NE(nullptr, item) << di_tests::Utf8(path);
    if (item == nullptr) return nullptr;
    di->tree->SelectItem(item, true);
    return dynamic_cast<qk_diprc::CProcedureEditor*>(di->currentEditor);
  }
  // Leaves the procedure for its section.
  void Leave() { di->tree->SelectItem(host->ItemOf("Datové elementy\\var Spare"_cz), true); }
  // The user's edit: the whole text replaced.
  static void Edit(qk_diprc::CProcedureEditor* e, const std::string& text) {
    e->textEditor->InsertText(text.c_str(), DWORD(text.size()));
    // The mark is set by hand, so that leaving treats the text as changed; DataModified is false
    // for a text only loaded.
    e->textEditor->SetModified(true);
  }
  static std::string PaneText(qk_diprc::CProcedureEditor* e) {
    const char* text = nullptr;
    DWORD length = 0;
    e->textEditor->GetTextBlock(text, length);
    return std::string(text != nullptr ? text : "", length);
  }
  static void Command(qk_diprc::CProcedureEditor* e, std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    e->ReceiveEvent(&ev);
  }
  // The section's procedures in list order. The walk stops at LastProcedure and not at the list's
  // end, so elements chained behind it are not counted. An empty section has a null FirstProcedure
  // and gives an empty list.
  std::vector<std::string> Run() const {
    std::vector<std::string> names;
    for (auto* e = static_cast<vlist::CListElem*>(spare->FirstProcedure); e != nullptr; e = e->next) {
      std::string name = static_cast<CProcedureListElem*>(e)->Decoration;
      // A decoration is cut at its first '#', leaving for example "Spare.Reset"; without one, find
      // gives npos and the whole name stays.
      names.push_back(name.substr(0, name.find('#')));
      if (e == spare->LastProcedure) break;
    }
    return names;
  }
  // Takes the header without the word procedure, as in "Middle()". The message is dropped; the
  // callers check only the result.
  bool Create(const std::string& header) {
    char msg[256] = "";
    return qk_diprc::CreateProcedure(host->compiler, spare, DWORD(header.size()), header.c_str(), 0, sizeof msg - 1,
                                     msg);
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_expr::CDataElementSection* spare = nullptr;
};

// A user procedure shown: the head of the user procedures over the text.
TEST_F(ProcedureEditor, AUserProcedureLooksAsItsGolden) {
  qk_diprc::CProcedureEditor* e = Show(kUsers + "Reset");
  ASSERT_NE(nullptr, e);
  EXPECT_NE(std::string::npos, PaneText(e).find("procedure Reset"));
  ExpectGolden("procedure_editor", vtest::WindowImage(&host->win), 0, 0.001);
}

TEST_F(ProcedureEditor, AnUndefinedEventProcedureOpensEmptyAndATypedBodyDefinesIt) {
  qk_diprc::CProcedureEditor* e = Show(kOnStartup);
  ASSERT_NE(nullptr, e);
  const std::string empty = PaneText(e);
  EXPECT_EQ(0u, empty.find("procedure OnStartup()")) << empty;
  EXPECT_NE(std::string::npos, empty.find("begin"));
  EXPECT_NE(std::string::npos, empty.find("end_procedure;"));
  // The skeleton counts as unmodified, which is why leaving it without typing must define nothing.
  EXPECT_FALSE(e->DataModified());
  // Loading disables what needs a selection.
  for (DWORD c : {209u, 210u, 212u, 1012u, 1013u})
    EXPECT_NE(host->ide.calls.end(), std::find(host->ide.calls.begin(), host->ide.calls.end(),
                                               di_host::CRecordingIDE::Call{"Disable", 2, c}))
        << c;
  const std::string before = host->Generate();
  Leave();
  // Equal output shows that opening and leaving did not add the procedure to the compiler.
  EXPECT_EQ(before, host->Generate());
  EXPECT_FALSE(host->ItemOf(kOnStartup)->defined);

  e = Show(kOnStartup);
  ASSERT_NE(nullptr, e);
  Edit(e, "procedure OnStartup();\r\nbegin\r\n  spare_value = 5\r\nend_procedure;");
  Leave();
  qk_dicom::CDITreeViewerItem* item = host->ItemOf(kOnStartup);
  ASSERT_NE(nullptr, item);
  EXPECT_TRUE(item->defined);
  EXPECT_EQ(qk_bmp::piTreeProcEvent, item->Icon);
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset", "Spare.OnStartup"}), Run());
  const std::string source = host->WrittenBack();
  EXPECT_NE(std::string::npos, source.find("procedure OnStartup()")) << di_tests::Utf8(source);
  EXPECT_NE(std::string::npos, source.find("spare_value = 5"));
}

TEST_F(ProcedureEditor, ATextThatIsNoProcedureKeepsTheEditorAndEmptiedTextsDelete) {
  qk_diprc::CProcedureEditor* e = Show(kUsers + "Reset");
  ASSERT_NE(nullptr, e);
  Edit(e, "function Reset();\r\nbegin\r\nend_procedure;");
  char message[256] = "";
  EXPECT_FALSE(e->DataOK(sizeof message - 1, message));
  EXPECT_STREQ("Očekáváno 'procedure'"_cz, message);
  // The selector cannot switch: the editor stays with the typed text.
  Leave();
  EXPECT_EQ(e, di->currentEditor);
  EXPECT_EQ(0u, PaneText(e).find("function Reset"));
  // The refused text must not touch the procedure compiled earlier.
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset"}), Run());

  // "Přeložit proceduru" on an empty text does nothing; leaving it
  // deletes the user procedure with its item.
  Edit(e, "");
  Command(e, qk_diprc::cmCompileProcedure);
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset"}), Run());
  Leave();
  EXPECT_NE(e, di->currentEditor);
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(nullptr, host->ItemOf(kUsers + "Reset"));
  EXPECT_EQ(std::string::npos, host->WrittenBack().find("Reset"));

  // An event procedure emptied and left stays, undefined.
  e = Show(kOnStartup);
  ASSERT_NE(nullptr, e);
  // An empty body is enough to define the procedure, and gives the next step something to delete.
  // Reset is gone by now, so OnStartup stands alone in the list.
  Edit(e, "procedure OnStartup();\r\nbegin\r\nend_procedure;");
  Leave();
  ASSERT_EQ((std::vector<std::string>{"Spare.OnStartup"}), Run());
  e = Show(kOnStartup);
  ASSERT_NE(nullptr, e);
  Edit(e, "");
  Leave();
  EXPECT_TRUE(Run().empty());
  qk_dicom::CDITreeViewerItem* item = host->ItemOf(kOnStartup);
  ASSERT_NE(nullptr, item);
  EXPECT_FALSE(item->defined);
  // The item outlives its procedure, so its pointer must be cleared and not left on the deleted
  // one.
  EXPECT_EQ(nullptr, item->procedure);
  EXPECT_EQ(qk_bmp::piTreeProcDisable, item->Icon);
}

TEST_F(ProcedureEditor, RecompilingKeepsEachProcedureAtItsPlace) {
  // With Reset these give a first, a middle and a last element, the three positions where
  // relinking differs: the ends also concern FirstProcedure or LastProcedure.
  ASSERT_TRUE(Create("Middle()"));
  ASSERT_TRUE(Create("Last()"));
  // Create works on the compiler alone, so the tree has no items for the two until it is rebuilt.
  Rebuild();
  const std::vector<std::string> order = {"Spare.Reset", "Spare.Middle", "Spare.Last"};
  ASSERT_EQ(order, Run());
  for (const char* name : {"Reset", "Middle", "Last"}) {
    qk_diprc::CProcedureEditor* e = Show(kUsers + name);
    ASSERT_NE(nullptr, e) << name;
    Edit(e, std::string("procedure ") + name + "();\r\nbegin\r\n  spare_value = 7\r\nend_procedure;");
    Command(e, qk_diprc::cmCompileProcedure);
    EXPECT_EQ(order, Run()) << name;
    // The item must point at the recompiled procedure. "Spare." has 6 characters, so for Reset 5 +
    // 6 = 11 are compared, which cuts off the rest of the decoration.
    EXPECT_STREQ((std::string("Spare.") + name).c_str(),
                 std::string(static_cast<CProcedureListElem*>(e->item->procedure)->Decoration)
                     .substr(0, std::strlen(name) + 6)
                     .c_str());
    Leave();
    // Checked again after leaving, since that path could compile and relink once more.
    EXPECT_EQ(order, Run()) << name;
  }
  const std::string source = host->WrittenBack();
  const std::size_t reset = source.find("procedure Reset"), middle = source.find("procedure Middle"),
                    last = source.find("procedure Last");
  // Only last needs this check: npos is the largest value, so a missing Reset or Middle fails one
  // of the comparisons below, while a missing Last would pass.
  ASSERT_NE(std::string::npos, last);
  EXPECT_LT(reset, middle);
  EXPECT_LT(middle, last);
}

TEST_F(ProcedureEditor, SaveNeverReachesTheTextAndPasteFollowsTheClipboard) {
  // Replaces the clipboard's content with the text, or leaves it empty for null.
  const auto put = [](const char* text) {
    ASSERT_TRUE(w32::OpenClipboard(nullptr));
    w32::EmptyClipboard();
    if (text != nullptr) {
      w32::HGLOBAL block = w32::GlobalAlloc(w32::GHND, std::strlen(text) + 1);
      std::memcpy(w32::GlobalLock(block), text, std::strlen(text) + 1);
      w32::GlobalUnlock(block);
      // From here the block belongs to the clipboard, so it is not freed here.
      w32::SetClipboardData(w32::CF_TEXT, block);
    }
    w32::CloseClipboard();
  };
  put("x");
  // Drops calls recorded earlier, so the counts below come from this Show alone.
  host->ide.calls.clear();
  qk_diprc::CProcedureEditor* e = Show(kUsers + "Reset");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(1u, host->ide.CallsOf("Enable").size());
  EXPECT_EQ((di_host::CRecordingIDE::Call{"Enable", 2, 211}), host->ide.CallsOf("Enable").at(0));
  // Leaves first, so that the next Show loads the text again and asks the clipboard anew.
  Leave();
  put(nullptr);
  host->ide.calls.clear();
  e = Show(kUsers + "Reset");
  ASSERT_NE(nullptr, e);
  EXPECT_TRUE(host->ide.CallsOf("Enable").empty());
  // Kept in a local so that begin and end belong to the same vector.
  const auto disabled = host->ide.CallsOf("Disable");
  EXPECT_NE(disabled.end(), std::find(disabled.begin(), disabled.end(), di_host::CRecordingIDE::Call{"Disable", 2, 211}));

  const std::string text = PaneText(e);
  for (auto [kind, code] : {std::pair<std::uint32_t, std::uint32_t>{vcore::evKeyDown, qk_diprc::kSaveKey},
                            {vcore::evKeyRepeat, qk_diprc::kSaveKey},
                            {vcore::evCommand, qk_diprc::cmSave},
                            {vcore::evBroadcast, qk_diprc::cmSave}}) {
    vcore::TEvent ev;
    ev.Kind = kind;
    ev.Code = code;
    e->ReceiveEvent(&ev);
    // Kind 0 marks the event as consumed, so nothing further down handles the save.
    EXPECT_EQ(0u, ev.Kind) << kind << " " << code;
  }
  EXPECT_EQ(text, PaneText(e));
  EXPECT_FALSE(e->DataModified());
}

TEST_F(ProcedureEditor, ErrorsRefuseGeneratingAndTheCursorGoesToAnError) {
  qk_diprc::CProcedureEditor* e = Show(kUsers + "Reset");
  ASSERT_NE(nullptr, e);
  const std::string broken = "procedure Reset();\r\nbegin\r\n  spare_value = = 1\r\nend_procedure;";
  Edit(e, broken);
  qk_dicom::CDITreeViewerItem* const item = e->item;
  // Generating: the editor is asked to leave, shows the warning and
  // refuses; the inspector keeps it with its item.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(qk_di::UpdateDataBeforeGenerate(di));
  const std::string shown = ::testing::internal::GetCapturedStderr();
  // Accepts the message in cp1250 or in the encoding of this source file.
  EXPECT_TRUE(shown.find("Nelze uložit proceduru obsahující chyby!"_cz) != std::string::npos ||
              shown.find("Nelze uložit proceduru obsahující chyby!") != std::string::npos)
      << shown;
  EXPECT_EQ(e, di->currentEditor);
  EXPECT_EQ(item, e->item);
  EXPECT_TRUE(e->DataModified());
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset"}), Run());
  EXPECT_EQ(broken, PaneText(e));
  // Leaving for another item is refused the same way: the item is given
  // back, and the typed text stays.
  Leave();
  EXPECT_EQ(item, di->tree->Selected());
  EXPECT_EQ(item, e->item);
  EXPECT_EQ(broken, PaneText(e));

  qk_dicom::CErrorItem error;
  // The first "= 1" begins at the second "=", at offset 43: 18 + 2 for the header line, 5 + 2 for
  // begin, then 16 in its own line.
  error.index = DWORD(broken.find("= 1"));
  e->GoToError(&error);
  // Line and column count from 0: the third line is 2, and 43 - 27 = 16 is the column, taken from
  // the start of the line's indentation.
  EXPECT_EQ(2u, e->textEditor->TextView->Line);
  EXPECT_EQ(DWORD(broken.find("= 1") - broken.find("  spare")), e->textEditor->TextView->Column);
}

}  // namespace procedure_editor_tests
