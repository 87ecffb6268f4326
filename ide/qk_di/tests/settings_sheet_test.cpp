// The application settings sheet over the compiled fixture: a table of
// rows edited through their cell editors and read back from the record,
// the cell and the written-back `settings` block; the client access list
// (entries the compiler refuses, quoted names, a long list), the stop
// access list, receivers, the defaults command, the empty sheet without a
// compiler, the editor's tool box and menu and the sheet's pictures.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_comp/settings.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/settings_sheet.h"
#include "qk_di/settings_texts.h"
#include "qk_di/texts.h"
#include "qk_di/editor_makers.h"
#include "qk_expr/engine.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_sdiv/path_boxes.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace settings_sheet_tests {

using qk::DWORD;
using qk_disys::CSettingsEditor;
using qk_disys::CSettingsSheet;

// Each test gets a whole host over a temporary home, with the settings item selected, so it works
// on a live editor, its sheet and the compiler's own record. Edit drives a row as a user would,
// Cell reads what the grid would paint, and Saved reports the modified state. After Edit the sheet
// may hold an open editor again, because a refused text reopens the cell; such a test closes it
// with HideCellEditor(true).
class SettingsSheet : public ::testing::Test {
 protected:
  // The temporary home has to exist before the host is built, and the settings editor exists only
  // once its tree item is selected, which is why the steps run in this order.
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_settings_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    qk_dicom::CDITreeViewerItem* item = host->ItemOf(qk_di_::_Settings);
    ASSERT_NE(nullptr, item);
    // Selecting the item is what makes currentEditor the settings editor; the cast below would
    // give null with another item selected.
    host->inspector->tree->SelectItem(item, true);
    editor = dynamic_cast<CSettingsEditor*>(host->inspector->currentEditor);
    ASSERT_NE(nullptr, editor);
    sheet = editor->sheet;
    record = &host->compiler->SettingsRecord;
    // Calls recorded while the host started and the item was selected are dropped, so a test can
    // compare a complete list of calls with what its own edits caused.
    host->ide.calls.clear();
  }
  // Also called by hand from the table test, so it has to stand being run twice in a row: the
  // second reset finds null pointers and does nothing. The answers for message boxes are removed
  // here so that they don't reach the next test.
  void TearDown() override {
    ::unsetenv("QK_MSGBOX_ANSWERS");
    // The host goes before the home it was built in. From here until the next SetUp, editor, sheet
    // and record point into a destroyed host and must not be used.
    host.reset();
    home_.reset();
  }
  // Opens a row's editor, gives it the text (an entry picked when the
  // text is one, typed otherwise) and closes it keeping the value.
  void Edit(DWORD row, const std::string& text) {
    // The row is selected first and its editor opened after, as in the grid. The assertions in
    // here end just this function, not the test that called it.
    sheet->SelCellNumber(row, qk_disys::kValueColumn);
    sheet->ShowCellEditor(row, qk_disys::kValueColumn);
    ASSERT_NE(nullptr, sheet->cellEditor) << "row " << row;
    view::CView* e = sheet->cellEditor;
    // The casts are tried from top to bottom and the first that fits decides, so an editor that is
    // more than one of these types is handled by the earlier branch. Keep the specific types above
    // the general ones.
    if (auto* b = dynamic_cast<qk_disys::CClientAccessBox*>(e)) {
      b->SetValueText(text);
      b->SetText(text.c_str());
    } else if (auto* c = dynamic_cast<vcont::CComboBox*>(e)) {
      bool picked = false;
      // Combo entries count from 1 to Count() inclusive. The comparison is exact and byte by byte,
      // so the text must already be in CP1250 to match a label with accents.
      for (std::int32_t i = 1; i <= c->Count() && !picked; ++i)
        if (c->GetString(i) == text) {
          c->SetSelIndex(i);
          picked = true;
        }
      // A text that is no entry is typed instead. The table uses this to try fallbacks, such as
      // "něco" in row 7, which ends as the normal priority.
      if (!picked) c->SetText(text.c_str());
    } else if (auto* d = dynamic_cast<qk_sdiv::CDataSourceNameBox*>(e)) {
      d->SetDSNPath(DWORD(text.size()), text.c_str());
    } else if (auto* r = dynamic_cast<qk_sdiv::CInstrumentBox*>(e)) {
      r->Edit->SetText(text.c_str());
    } else if (auto* x = dynamic_cast<vcont::CEditBox*>(e)) {
      x->SetText(text.c_str());
    } else {
      // FAIL returns at once, so the editor stays open and the value is not stored. A row with a
      // new kind of editor needs a branch above.
      FAIL() << "row " << row << ": an editor the test does not know";
    }
    // False keeps the value: closing is the step that hands the text to the sheet, which stores or
    // refuses it. True, used elsewhere, drops the text.
    sheet->HideCellEditor(false);
  }
  std::string Cell(DWORD row) {
    // The 255 passed below is the highest index, so up to 256 characters can arrive, in text[0] to
    // text[255]. The 257th byte stays zero and ends the string for the conversion to std::string.
    char text[257] = {};  // a bounded string: no terminator when full
    DWORD colour = 0;
    sheet->DS_ReadDataString(qk_disys::kSettingsTable, row, qk_disys::kValueColumn, 255, text, colour);
    return text;
  }
  // The saved state is the negated modified flag of the editor, not of the host or the file.
  bool Saved() { return !editor->DataModified(); }

  // Declared before host, so that it is also destroyed after it if TearDown has not emptied both.
  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  // Borrowed, like sheet and record: all three belong to the host and are set anew by each SetUp.
  CSettingsEditor* editor = nullptr;
  CSettingsSheet* sheet = nullptr;
  qk_comp::TSettingsRecord* record = nullptr;
};

// One edit: the row, the text given, the cell shown afterwards, a check of
// the record and a line the written-back block holds (empty: none), or
// one it must not hold.
struct TCase {
  DWORD row;
  // Written in UTF-8 here and converted to CP1250 before it is given to the editor; the expected
  // cell is converted in the same way.
  const char* text;
  // Null leaves the cell uncompared, as for the colour in row 42. It may differ from the given
  // text: "[1..4]" comes back as "[ 1..4 ]", and a password as asterisks.
  const char* cell;
  // The exceptions are passed separately because they are kept in the compiler, not in the record.
  // Each one uses two bits, 16 places apart. For overflow, "ano" clears bit 4 and sets 4 << 16,
  // which is 0x40000. For index_out_of_range, "ne" sets both 16 and 16 << 16, so the upper bit
  // marks that the value was given whichever way it went.
  bool (*check)(const qk_comp::TSettingsRecord& r, DWORD exceptions);
  // Null skips the search. Otherwise the text must occur somewhere in the written-back block, so a
  // part of a line is enough.
  const char* written;
  // Used where a value must leave no line behind, as when a refused text falls back to the
  // default. It is null unless given, and null skips the check.
  const char* absent = nullptr;
};

// For the name and password rows, which are checked by their cell and the written line alone.
bool Any(const qk_comp::TSettingsRecord&, DWORD) { return true; }

// Times are typed in seconds and stored in thousandths: "1.5" in row 11 becomes 1500. Some rows
// are the reverse of their field: "ne" in row 15 stores SkipInitOutputs 1, and "ano" in row 61
// stores IgnoreSameMessage 0. The colour "0, 0, 255" is stored as 0xFF0000, with blue in the
// highest of the three bytes. In row 35, 4294967296 is 2^32, one more than a DWORD holds, and must
// give the default 24 instead of wrapping to 0.
const TCase kCases[] = {
    {2, "ano", "ano", [](auto& r, DWORD) { return r.OperationMode == qk_comp::kOperationDataDriven; },
     "operation_mode = data_driven;"},
    {2, "jiné", "ne", [](auto& r, DWORD) { return r.OperationMode == qk_comp::kOperationRealTime; },
     "operation_mode = real_time;"},
    {3, "ano", "ano", [](auto& r, DWORD) { return r.HardRealTime == 1; }, "hard_real_time = true;"},
    {7, "vysoká (high)", "vysoká (high)", [](auto& r, DWORD) { return r.ProcessPriority == 3; },
     "process_priority = high;"},
    {7, "něco", "normální (normal)", [](auto& r, DWORD) { return r.ProcessPriority == 2; }, nullptr,
     "process_priority"},
    {8, "zvýšená", "zvýšená", [](auto& r, DWORD) { return r.KernelTimerResolution == 2; },
     "kernel_timer_resolution = medium;"},
    {9, "nekonečný", "nekonečný", [](auto& r, DWORD) { return r.TimeErrorLimit == qk_comp::kTimeInfinite; },
     "time_error_limit"},
    {11, "1.5", "1.5", [](auto& r, DWORD) { return r.InputTimeout == 1500; }, "input_timeout = 1.5;"},
    {15, "ne", "ne", [](auto& r, DWORD) { return r.SkipInitOutputs == 1; }, "skip_init_outputs = true;"},
    {16, "ano", "ano", [](auto& r, DWORD) { return r.SendSameData == (qk_comp::kSendSameOn | qk_comp::kSendSameGiven); },
     "send_same_data = on;"},
    {16, "ne", "ne", [](auto& r, DWORD) { return r.SendSameData == (qk_comp::kSendSameOff | qk_comp::kSendSameGiven); },
     "send_same_data = off;"},
    {16, "cokoli", "kompatibilní s předchozími verzemi",
     [](auto& r, DWORD) { return r.SendSameData == (qk_comp::kSendSameDefault | qk_comp::kSendSameGiven); },
     nullptr, "send_same_data"},
    {17, "posílat výjimky přístrojům", "posílat výjimky přístrojům",
     [](auto& r, DWORD) { return (r.StartupOptions & 3) == qk_comp::kStartupActivateReceivers; },
     "activate_receivers = true;"},
    {18, "nezapisovat", "nezapisovat",
     [](auto& r, DWORD) { return (r.StartupOptions & qk_comp::kOutputActionBits) == (1u << 5); },
     "output_action = none;"},
    {20, "nezálohovat", "nezálohovat", [](auto& r, DWORD) { return r.Backup.BackupMethod == 0 && r.Backup.BackupGiven; },
     "period = 60;", "method ="},
    {21, "nedefinován", "nedefinován", [](auto& r, DWORD) { return r.Backup.BackupPeriod == qk_comp::kTimeNotGiven; },
     "method = periodic;", "period ="},
    {22, "zaloha", "zaloha", Any, "name = 'zaloha';"},
    {24, "jiny_dsn", "jiny_dsn", Any, "name = 'jiny_dsn';"},
    {25, "operator", "operator", Any, "user_name = 'operator';"},
    {26, "tajne", "*****", Any, "password = 'tajne';"},
    {29, "ano", "ano", [](auto&, DWORD x) { return (x & 1) == 0 && (x & (1u << 16)); }, "divide_by_zero = true;"},
    {30, "ano", "ano", [](auto&, DWORD x) { return (x & 4) == 0 && (x & (4u << 16)); }, "overflow = true;"},
    {31, "ne", "ne", [](auto&, DWORD x) { return (x & 16) && (x & (16u << 16)); }, "index_out_of_range = false;"},
    {32, "ne", "ne", [](auto&, DWORD x) { return (x & 32) && (x & (32u << 16)); }, "string_conversion = false;"},
    {33, "ne", "ne", [](auto&, DWORD x) { return (x & 64) && (x & (64u << 16)); }, "invalid_operation = false;"},
    {35, "16", "16", [](auto& r, DWORD) { return r.Settings3D.ZBufferDepth == 16; }, "z_buffer_depth = 16;"},
    {35, "4294967296", "24", [](auto& r, DWORD) { return r.Settings3D.ZBufferDepth == 24; }, nullptr,
     "z_buffer_depth"},
    {40, "30.5", "30.5", [](auto& r, DWORD) { return r.Settings3D.ViewAngle == 30.5; }, "view_angle = 30.5;"},
    {40, "x", "45", [](auto& r, DWORD) { return r.Settings3D.ViewAngle == 45.0; }, nullptr, "view_angle"},
    {42, "0, 0, 255", nullptr, [](auto& r, DWORD) { return r.Settings3D.PrintBackgroundColor == 0xFF0000; },
     "print_background_color"},
    {46, "vyčtení dat z obrazovkového kontextu na povrchu", "vyčtení dat z obrazovkového kontextu na povrchu",
     [](auto& r, DWORD) { return r.Settings3D.PrintMethod == 1; }, "print_method = screen_on_top;"},
    {48, "vyvážet pro všechny počítače", "vyvážet pro všechny počítače",
     [](auto& r, DWORD) { return r.DefaultScope == 0x80006000; }, "default_scope = shared_remotely;"},
    {49, "nevyvážet", "nevyvážet", [](auto& r, DWORD) { return r.ModuleScope == 0x80000000; }, "scope = private;"},
    {50, "nikdy", "nikdy", [](auto& r, DWORD) { return r.SectionScan == 3; }, "section_scan = never;"},
    {51, "2", "2", [](auto& r, DWORD) { return r.RecoverDelay == 2000; }, "recover_delay = 2;"},
    {53, "zakázáno", "zakázáno", [](auto& r, DWORD) { return r.DefaultAccessPolicy == 1; },
     "default_access_policy = deny;"},
    {53, "povoleno", "povoleno", [](auto& r, DWORD) { return r.DefaultAccessPolicy == 2; },
     "default_access_policy = allow;"},
    {53, "něco", "nedefinováno", [](auto& r, DWORD) { return r.DefaultAccessPolicy == 0; }, nullptr,
     "default_access_policy"},
    {54, "deny, '10.0.0.1'", "deny, '10.0.0.1'", [](auto& r, DWORD) { return r.ClientAccess->count == 1; },
     "client_access = deny, '10.0.0.1';"},
    {56, "ano", "ano", [](auto& r, DWORD) { return r.DvReadOnly == 1; }, "dv_read_only = true;"},
    {59, "100", "100", [](auto& r, DWORD) { return r.LogWindowHistory == 100; }, "log_window_history = 100;"},
    {61, "ano", "ano", [](auto& r, DWORD) { return r.IgnoreSameMessage == 0; }, "ignore_same_message = false;"},
    {62, "3", "3", [](auto& r, DWORD) { return r.IgnoreTimeInterval == 3000; }, "ignore_time_interval = 3;"},
    {65, "ne", "ne", [](auto& r, DWORD) { return (r.LoginFlags & 3) == 0; }, nullptr, "login_system_enabled"},
    {66, "[1..4]", "[ 1..4 ]", [](auto& r, DWORD) { return r.StopAccessCount == 1; }, "stop_access = [ 1..4 ];"},
    {67, "ne", "ne", [](auto& r, DWORD) { return (r.LoginFlags & qk_comp::kLoginWindowInvisible) != 0; },
     "login_window_visible = false;"},
};

// Each case gets its own host, so an edit can't be hidden or helped by the one before it, and the
// "absent" checks see a block touched by a single edit.
TEST_F(SettingsSheet, EveryRowStoresWhatItsEditorGivesAndTheBlockIsWrittenBack) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.text);
    // The framework has already run SetUp before the first case, so that host is taken down first.
    // In later rounds the previous case has done it and the call changes nothing.
    TearDown();
    SetUp();
    // The sheet, its lists and its cells hold CP1250, while the literals here are UTF-8. Without
    // the conversion no label with an accent would be found in a combo box.
    const std::string text = w32::Utf8ToCp1250(c.text);
    Edit(c.row, text);
    EXPECT_TRUE(c.check(*record, host->compiler->ExpressionExceptions));
    if (c.cell != nullptr) {
      EXPECT_EQ(w32::Utf8ToCp1250(c.cell), Cell(c.row));
    }
    const std::string written = host->WrittenBack();
    if (c.written != nullptr) {
      EXPECT_NE(std::string::npos, written.find(c.written)) << di_tests::Utf8(written);
    }
    if (c.absent != nullptr) {
      EXPECT_EQ(std::string::npos, written.find(c.absent)) << di_tests::Utf8(written);
    }
    // Leaves nothing alive at the end of the loop; the framework's own TearDown then finds both
    // pointers null.
    TearDown();
  }
}

TEST_F(SettingsSheet, AnUnchangedTextStoresNothingAndLeavesTheSavedState) {
  // Blanks around the text don't count as a change, so closing the editor must neither mark the
  // settings modified nor tell the IDE.
  Edit(59, "  " + Cell(59) + " ");
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(host->ide.CallsOf("SetSaved").empty());
  Edit(59, "7");
  EXPECT_FALSE(Saved());
  // The whole list is compared: the real change reports itself exactly once, and the unchanged
  // text before it added no call.
  EXPECT_EQ((std::vector<di_host::CRecordingIDE::Call>{{"SetSaved", 2, 0}}), host->ide.CallsOf("SetSaved"));
  editor->SetModified(false);
  EXPECT_TRUE(Saved());
}

// The two rows share LoginFlags but not their effect on the block. With the login off, the window
// row's choice stays in the record without being written, and it shows up again as soon as the
// login is turned on.
TEST_F(SettingsSheet, LoginOffWritesNoLoginBlockAndTheWindowRowAloneMakesNone) {
  Edit(65, "ne");
  Edit(67, "ne");
  const std::string written = host->WrittenBack();
  EXPECT_EQ(std::string::npos, written.find("login")) << di_tests::Utf8(written);
  // Yes brings the block back, with the window row's value.
  Edit(65, "ano");
  const std::string again = host->WrittenBack();
  EXPECT_NE(std::string::npos, again.find("login_system_enabled = true;")) << di_tests::Utf8(again);
  EXPECT_NE(std::string::npos, again.find("login_window_visible = false;")) << di_tests::Utf8(again);
}

TEST_F(SettingsSheet, AClientAccessEntryTheCompilerRefusesKeepsTheOnesBeforeAndReopens) {
  ::testing::internal::CaptureStderr();
  // Three entries: the second is valid although its name is empty, and "zzz" is refused. The list
  // is stored up to the refused entry, hence the count of 2 below, and the message names the
  // entry.
  Edit(54, "allow, 'a'; deny, ''; zzz");
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(nullptr, record->ClientAccess);
  EXPECT_EQ(2u, record->ClientAccess->count);
  EXPECT_NE(std::string::npos, err.find("zzz")) << err;
  // The cell reopened with the whole rejected text.
  auto* box = dynamic_cast<qk_disys::CClientAccessBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, box);
  // The box holds all that was typed, not the two entries stored, so that nothing has to be typed
  // again.
  EXPECT_EQ("allow, 'a'; deny, ''; zzz", box->Value());
  // Closing with true drops the text; keeping it would offer the same refused entry to the
  // compiler again.
  sheet->HideCellEditor(true);
}

TEST_F(SettingsSheet, AClientNameWithAnApostropheComesBackUnchanged) {
  // Quoting doubles an apostrophe inside the name, so o'neil becomes 'o''neil'. AccessEntryName
  // undoes it, and the cell and the block must both show the doubled form once, not doubled again.
  const std::string entry = qk_disys::AccessEntryText("allow", "o'neil", "", "");
  EXPECT_EQ("allow, 'o''neil'", entry);
  Edit(54, entry);
  EXPECT_EQ(entry, Cell(54));
  EXPECT_NE(std::string::npos, host->WrittenBack().find("client_access = allow, 'o''neil';"));
  EXPECT_EQ("o'neil", qk_disys::AccessEntryName("'o''neil'"));
}

TEST_F(SettingsSheet, ALongClientAccessListEditedInItsLastEntryKeepsEveryEntry) {
  std::string list;
  // Entries 0 to 9 take 17 characters and 10 to 24 take 18, which with 24 separators of two makes
  // 488 in all, well beyond the 256 a cell can return.
  for (int i = 0; i < 25; ++i) list += (i ? "; " : "") + std::string("allow, '10.0.0.") + std::to_string(i) + "'";
  ASSERT_GT(list.size(), 400u);
  Edit(54, list);
  ASSERT_EQ(25u, record->ClientAccess->count);
  std::string whole;
  // ValueText fills a std::string and so gives the full list, where Cell would cut it. An editor
  // filled from the cut text would lose the entries at the end.
  ASSERT_TRUE(sheet->ValueText(54, true, whole));
  EXPECT_EQ(list, whole);
  // Everything from the last semicolon on is replaced by one new entry, so the count must stay 25
  // and the first 24 entries must survive.
  const std::string edited = list.substr(0, list.rfind(';')) + "; deny, '10.0.0.99'";
  Edit(54, edited);
  EXPECT_EQ(25u, record->ClientAccess->count);
  ASSERT_TRUE(sheet->ValueText(54, true, whole));
  EXPECT_EQ(edited, whole);
  // The cell paints what the caller's buffer holds (highest index 255).
  EXPECT_EQ(256u, Cell(54).size());
}

TEST_F(SettingsSheet, ABadStopAccessTextRestoresTheOldListAndReopens) {
  // Read before the edit, since the refused text must leave exactly this list behind.
  const std::string old = Cell(66);
  ::testing::internal::CaptureStderr();
  Edit(66, "[a..");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(old, Cell(66));
  // The message constant is CP1250 and the captured output UTF-8, so it is converted before the
  // search.
  EXPECT_NE(std::string::npos, err.find(di_tests::Utf8(qk_di_::_InvalidAccessLevel))) << err;
  ASSERT_NE(nullptr, sheet->cellEditor);
  sheet->HideCellEditor(true);
}

TEST_F(SettingsSheet, ReceiversResolveByNameAndAnUnknownOneShowsTheCoresMessage) {
  // The editing compile takes receivers not yet defined; with strict
  // receivers the core refuses an unknown one.
  const DWORD flags = host->compiler->Flags;
  // Set just for the first edit and put back before the next ones, which need the lenient
  // handling: "nomodule.x" is later accepted as a receiver by its whole name.
  host->compiler->Flags |= qk_comp::kModeStrictReceivers;
  ::testing::internal::CaptureStderr();
  Edit(68, "no_such_panel");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("no_such_panel")) << err;
  char message[512] = "";
  // The expected text is taken from the error table by its code, so the test follows the core's
  // wording instead of repeating it.
  qk_err::GetErrorMessage(qk_err::ecUnknownMessageReceiver, 511, message);
  EXPECT_NE(std::string::npos, err.find(di_tests::Utf8(message))) << err;
  EXPECT_EQ("", Cell(68));
  host->compiler->Flags = flags;
  Edit(68, "main_panel");
  EXPECT_EQ("main_panel", Cell(68));
  // A first name that is an imported module names the module; one that is
  // not makes the whole item one name.
  ::testing::internal::CaptureStderr();
  // A blank separates the items here, while the cell shows them joined by a comma. The first shows
  // just "remote_panel", its module left out; the second keeps its dot as part of the name. Both
  // are accepted, so nothing may be printed.
  Edit(68, "faraway.remote_panel nomodule.x");
  const std::string none = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("", none);
  ASSERT_EQ(2u, record->LoginReceivers->count);
  EXPECT_EQ("remote_panel, nomodule.x", Cell(68));
  Edit(68, "main_panel");
  EXPECT_NE(std::string::npos, host->WrittenBack().find("receivers = main_panel;"));
}

// The exceptions are kept outside the settings record, which is why they are compared on their own
// after the lists and names have been emptied.
TEST_F(SettingsSheet, DefaultsNoChangesNothingYesEmptiesTheListsAndKeepsTheExceptions) {
  const DWORD exceptions = host->compiler->ExpressionExceptions;
  ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
  vcore::TEvent e{};
  e.Kind = qk_disys::kCommandKind;
  e.Code = qk_disys::cmDefaultSettings;
  editor->ReceiveEvent(&e);
  // After "no" the name must still be there, which also proves that the null checks after "yes"
  // see a change.
  EXPECT_NE(nullptr, record->DsnName);
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  // A new event, because the receiver gets a pointer and can clear the kind of an event it has
  // handled.
  vcore::TEvent again{};
  again.Kind = qk_disys::kCommandKind;
  again.Code = qk_disys::cmDefaultSettings;
  editor->ReceiveEvent(&again);
  EXPECT_EQ(nullptr, record->DsnName);
  EXPECT_EQ(nullptr, record->Backup.BackupName);
  EXPECT_EQ(nullptr, record->ClientAccess);
  EXPECT_EQ(nullptr, record->StopAccess);
  EXPECT_EQ(nullptr, record->LoginReceivers);
  EXPECT_EQ(exceptions, host->compiler->ExpressionExceptions);
  EXPECT_TRUE(Saved());
}

TEST_F(SettingsSheet, WithoutACompilerEveryValueIsEmptyAndNoEditorTakesAValue) {
  CSettingsSheet bare;
  bare.Init({0, 0, 400, 300}, &host->ide);
  bare.SetCompiler(nullptr);
  EXPECT_EQ(nullptr, bare.compiler);
  // Starts as "x" so that the check below proves the text was emptied, not just left alone.
  std::string text = "x";
  EXPECT_TRUE(bare.ValueText(2, false, text));
  EXPECT_EQ("", text);
  // Row 1 is a title: false means that the row has no value at all, unlike row 2, which returns
  // true with an empty one.
  EXPECT_FALSE(bare.ValueText(1, false, text));
  // The sheet takes the editor over: DS_DoneCellEditor receives the pointer by reference and sets
  // it to null, so the test must not delete it.
  view::CView* ed = new vcont::CEditBox;
  bare.DS_DoneCellEditor(qk_disys::kSettingsTable, 59, qk_disys::kValueColumn, ed, false);
  EXPECT_EQ(nullptr, ed);
  EXPECT_TRUE(bare.DataSaved());
  bare.Done();
  // A null compiler keeps the one the sheet has.
  sheet->SetCompiler(nullptr);
  EXPECT_EQ(host->compiler, sheet->compiler);
}

TEST(SettingsEntries, TheListViewsEntryForms) {
  // An empty name, a typed quote, a lone quote.
  EXPECT_EQ("allow,''", qk_disys::AccessEntryText("allow", "", "", ""));
  // Blanks around the permission and quotes already typed around the name are removed before the
  // name is quoted, so 'host' is not quoted twice.
  EXPECT_EQ("deny, 'host'", qk_disys::AccessEntryText(" deny ", "'host'", "", ""));
  EXPECT_EQ("allow, ''", qk_disys::AccessEntryText("allow", "'", "", ""));
  // The count and the levels follow the name unquoted; when they are empty, as in the entries
  // above, they leave no trailing comma.
  EXPECT_EQ("widen, 'h', 2, [1..2]", qk_disys::AccessEntryText("widen", "h", "2", "[1..2]"));
}

TEST_F(SettingsSheet, TheToolBoxAnswersItsGapAndItsTool) {
  qke_di::TAnswer a;
  // The fourth argument is the index of the entry. Entry 0 is a gap, whose value is its size, 8;
  // for the tool at entry 1 the same field holds the command.
  EXPECT_TRUE(editor->toolBoxQuery.GetView(2, 2, 1, 0, a));
  EXPECT_EQ(qke_di::akGap, a.kind);
  EXPECT_EQ(8u, a.value);
  EXPECT_TRUE(editor->toolBoxQuery.GetView(2, 2, 1, 1, a));
  EXPECT_EQ(qk_disys::cmDefaultSettings, a.value);
  // False past the last entry is what ends a loop that builds a tool box from these answers.
  EXPECT_FALSE(editor->toolBoxQuery.GetView(2, 2, 1, 2, a));
  EXPECT_FALSE(editor->toolBoxQuery.GetView(2, 2, 0, 1, a));
}

}  // namespace settings_sheet_tests

namespace settings_sheet_tests {

// A control event of the list view (kind 0x1000).
void Control(view::CEventHandler& v, std::uint32_t code) {
  vcore::TEvent e{};
  e.Kind = 0x1000;
  e.Code = code;
  v.ReceiveEvent(&e);
}

TEST_F(SettingsSheet, TheClientAccessListViewLoadsStoresAppendsAndRemovesEntries) {
  qk_disys::CClientAccessListView v;
  v.Init({0, 0, 400, 0}, host->compiler, &host->compiler->GlobalFrame);
  EXPECT_LT(v.Rect.h, qk_disys::CClientAccessListView::kMadeHeight);
  // An empty text gives the new entry; an entry of blanks ends the list.
  v.SetText("");
  EXPECT_EQ("allow, ''", v.GetText());
  // The blank entry in the middle ends the reading, so "widen, 'b'" is not loaded.
  v.SetText("deny, 'a';   ; widen, 'b'");
  EXPECT_EQ("deny, 'a'", v.GetText());
  // An unknown permission loads as the first.
  v.SetText("bogus, 'h''x', 3");
  EXPECT_EQ("allow", v.permissionBox->GetText());
  // The box shows the name without its quotes and with the doubled apostrophe as one; storing must
  // turn it back into 'h''x'.
  EXPECT_EQ("h'x", v.clientNameBox->Text());
  EXPECT_EQ("3", v.clientCountBox->Text());
  // Storing writes the fields back, the name quoted once.
  v.StoreEntry();
  EXPECT_EQ("allow, 'h''x', 3", v.GetText());
  v.clientNameBox->SetText("");
  // After this event the entry follows the cleared name box without a call to StoreEntry. An empty
  // name is written as allow,'' with no blank after the comma, and the count 3 is kept.
  Control(v, 70);
  EXPECT_EQ("allow,'', 3", v.GetText());
  // Append, then remove the last: the new last is selected.
  Control(v, qk_disys::CClientAccessListView::cmAppendEntry);
  EXPECT_EQ("allow,'', 3; allow, ''", v.GetText());
  EXPECT_EQ(2, v.entryList->GetSelIndex());
  Control(v, qk_disys::CClientAccessListView::cmInsertEntry);
  EXPECT_EQ(3, v.entryList->Count());
  // The list has grown to three while the selection stays at 2.
  EXPECT_EQ(2, v.entryList->GetSelIndex());
  v.entryList->SetSelIndex(3);
  Control(v, qk_disys::CClientAccessListView::cmRemoveEntry);
  // Entry 3 was the last, so the selection moves back to 2, leaving two entries for the two
  // removals that follow.
  EXPECT_EQ(2, v.entryList->GetSelIndex());
  // Removing every entry leaves an empty list.
  Control(v, qk_disys::CClientAccessListView::cmRemoveEntry);
  Control(v, qk_disys::CClientAccessListView::cmRemoveEntry);
  EXPECT_EQ(0, v.entryList->Count());
  EXPECT_EQ("", v.GetText());
  v.Done();
}

TEST_F(SettingsSheet, TheStartupOptionsBoxTicksALabelFoundAnywhereInTheText) {
  qk_disys::CStartupOptionsBox b;
  b.Init({0, 0, 200, 20}, 0, "", false);
  b.SetOptions(qk_comp::kStartupCallProcedures);
  EXPECT_EQ("volat procedury", b.GetText());
  DWORD bits = 0;
  std::string text;
  // Other words around the labels, and their order, don't matter: both labels are found, giving
  // both option bits, 3.
  b.SetText(w32::Utf8ToCp1250("xx posílat výjimky přístrojům yy, volat procedury").c_str());
  b.GetOptions(bits, text);
  EXPECT_EQ(3u, bits);
  b.SetText("nic");
  b.GetOptions(bits, text);
  EXPECT_EQ(0u, bits);
  // With no label found the bits are 0 and the text is handed back as it was, so the caller can
  // still treat it as something typed.
  EXPECT_EQ("nic", text);
  b.Done();
}

TEST_F(SettingsSheet, WithNoInstrumentsKnownTheReceiversBoxAsksToCompileFirst) {
  // A compiler that has compiled nothing knows no instruments, which is what leads to the
  // question.
  qk_comp::CCompiler empty;
  qk_disys::CSettingsReceiversBox box;
  box.Init({0, 0, 200, 20}, &host->ide, &empty, "");
  auto select = [&] {
    vcore::TEvent e{};
    e.Kind = qk_disys::kCommandKind;
    e.Code = qk_disys::cmSelectReceivers;
    box.ReceiveEvent(&e);
    // A kind of 0 marks the event as handled, whichever answer the question gets.
    EXPECT_EQ(0u, e.Kind) << "the command is stopped";
  };
  ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
  select();
  EXPECT_TRUE(host->ide.CallsOf("BuildCodeRequest").empty());
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  select();
  EXPECT_EQ(1u, host->ide.CallsOf("BuildCodeRequest").size());
  box.Done();
}

TEST_F(SettingsSheet, AfterTheBuildTheReceiversEditorReopensAndOpensTheSelection) {
  bool opened = false;
  // The call opens a window and doesn't return until it closes, so the check has to run as a step
  // inside it. The step waits until the list window is open, notes that and cancels it; without
  // the cancel the call would not come back.
  vtest::RunWithSteps([&] { qk_di::BuildCodeRequestCompleted(host->inspector); },
                      {[&] {
                        auto* w = vtest::OpenWindow<qk_sdiv::CInstrumentListWindow>();
                        opened = w != nullptr;
                        vcore::TEvent cancel{};
                        cancel.Kind = vcore::evCommand;
                        cancel.Code = vcore::cmCancel;
                        if (w != nullptr) w->ReceiveEvent(&cancel);
                      }},
                      [] { return vtest::OpenWindow<qk_sdiv::CInstrumentListWindow>() != nullptr; });
  EXPECT_TRUE(opened);
  EXPECT_NE(nullptr, dynamic_cast<qk_disys::CSettingsReceiversBox*>(sheet->cellEditor));
  // The build request came from this row, so it is the one that has to be edited again.
  EXPECT_EQ(DWORD(qk_disys::rowReceivers), sheet->editRow);
  sheet->HideCellEditor(true);
  // Before Init there is no sheet to reopen.
  CSettingsEditor bare;
  bare.BuildCodeRequestCompleted();
  EXPECT_EQ(nullptr, bare.sheet);
}

TEST_F(SettingsSheet, ThePasswordIsShownAsAsterisksAndNeverPrinted) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  Edit(qk_disys::rowSystemPassword, "Sezam123");
  // One asterisk for each character: "Sezam123" has eight. The generated source still holds the
  // real text, since the compiler has to read it back.
  EXPECT_EQ("********", Cell(qk_disys::rowSystemPassword));
  EXPECT_NE(std::string::npos, host->Generate().find("password = 'Sezam123';"));
  // Entering the same text again takes the path of an unchanged value, which must not print it
  // either. Both captures span the two edits.
  Edit(qk_disys::rowSystemPassword, "Sezam123");  // unchanged
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, out.find("Sezam123"));
  EXPECT_EQ(std::string::npos, err.find("Sezam123"));
}

}  // namespace settings_sheet_tests

namespace settings_sheet_tests {

TEST_F(SettingsSheet, TheSheetLooksAsItsGoldenAtTheTopAndScrolledToTheEnd) {
  // Title rows in the caption font; the password as asterisks (row 26).
  ExpectGolden("settings_top", vtest::WindowImage(&host->win));
  // Selecting the last row scrolls the sheet to its end, so the second picture shows the rows the
  // first can't.
  sheet->SelCellNumber(qk_disys::kSettingsRowCount, qk_disys::kValueColumn);
  ExpectGolden("settings_end", vtest::WindowImage(&host->win));
  Edit(qk_disys::rowSystemPassword, "heslo");
  // The row selected is eight below the password, so the selection doesn't cover the asterisks in
  // the picture.
  sheet->SelCellNumber(qk_disys::rowSystemPassword + 8, qk_disys::kValueColumn);
  ExpectGolden("settings_password", vtest::WindowImage(&host->win));
}

TEST_F(SettingsSheet, TheClientAccessViewLooksAsItsGolden) {
  vwin::CWindow w;
  w.Init({0, 0, 420, 260}, vwin::wsFrame, "");
  qk_disys::CClientAccessListView v;
  std::int32_t cw = 0, ch = 0;
  w.GetClientSize(cw, ch);
  v.Init({0, 0, cw, 0}, host->compiler, &host->compiler->GlobalFrame);
  v.SetText("allow, '127.0.0.1', 2, [1..3]; deny,''");
  w.Register(&v);
  host->edit.Background().Register(&w);
  ExpectGolden("settings_client_access", vtest::WindowImage(&w));
  // The view is taken out of the window before either is closed, so the window doesn't keep a
  // pointer to it.
  w.Forget(&v);
  v.Done();
  w.Done();
}

TEST_F(SettingsSheet, TheMenuAndTheToolBoxBuiltFromTheQueryLookAsTheirGolden) {
  ASSERT_NE(nullptr, editor->menu);
  const auto& titles = editor->menu->Items();
  ASSERT_EQ(1u, titles.size());
  ASSERT_NE(nullptr, titles[0].Sub);
  const view::TMenuItemRec* item = titles[0].Sub->FindItem(qk_disys::cmDefaultSettings);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(qk_di_::PiconDefaultSettings20, item->Icon);
  vwin::CWindow w;
  w.Init({0, 0, 240, 80}, vwin::wsFrame, "");
  std::int32_t cw = 0, ch = 0;
  w.GetClientSize(cw, ch);
  const vcore::TRect menuRect{0, 0, cw, view::CMenuBar::BarHeight()};
  // The menu gets the full client width and its own bar height, and the tool box starts right
  // below it, at menuRect.h.
  editor->menu->NewRect(menuRect);
  w.Register(editor->menu);
  vtool::CToolBox tools;
  tools.Init({0, menuRect.h, cw, 32});
  qke_di::TAnswer a;
  // Runs until GetView returns false, here after the gap and one tool, so an added tool appears in
  // the picture without a change to this loop.
  for (DWORD i = 0; editor->toolBoxQuery.GetView(2, 2, 1, i, a); ++i) {
    if (a.kind == qke_di::akGap) tools.AddSpace();
    else tools.AddTool(a.icon, a.disabledIcon, a.value, a.text);
  }
  w.Register(&tools);
  host->edit.Background().Register(&w);
  ExpectGolden("settings_menu_tools", vtest::WindowImage(&w));
  // The menu belongs to the editor and the tool box to this function; both leave the window before
  // it is closed.
  w.Forget(editor->menu);
  w.Forget(&tools);
  tools.Done();
  w.Done();
}

}  // namespace settings_sheet_tests

namespace settings_sheet_tests {

TEST_F(SettingsSheet, TheClientAccessPopUpEditsTheListAndGivesItBackOnOK) {
  vwin::CWindow w;
  w.Init({0, 0, 420, 300}, vwin::wsFrame, "");
  qk_disys::CClientAccessBox box;
  box.Init({10, 10, 380, 22}, host->compiler, &host->compiler->GlobalFrame);
  box.SetValueText("deny, 'a'; allow, 'b'");
  w.Register(&box);
  host->edit.Background().Register(&w);
  std::int32_t paneHeight = 0;
  std::string shown;
  const std::size_t ran = vtest::RunWithSteps([&] { box.DoListBox(); },
                                              {[&] {
                                                 // Read inside the step and kept in locals, because
                                                 // the pane and the list view are there while the
                                                 // pop-up is open.
                                                 paneHeight = box.Pane->Rect.h;
                                                 shown = box.listView->GetText();
                                                 Control(*box.listView,
                                                         qk_disys::CClientAccessListView::cmAppendEntry);
                                                 vcore::TEvent ok{};
                                                 ok.Kind = vcore::evBroadcast;
                                                 ok.Code = qk_sdiv::cmPopUpOK;
                                                 // OK is sent to the pane as a broadcast. It ends
                                                 // DoListBox and carries the list, with the appended
                                                 // entry, back into the box's value.
                                                 box.Pane->ReceiveEvent(&ok);
                                               }},
                                              [&] { return box.listView != nullptr; });
  // Proves that the step really ran; otherwise the pop-up's height and text would not have been
  // read at all.
  EXPECT_EQ(1u, ran);
  EXPECT_EQ(qk_disys::CClientAccessBox::kPopUpHeight, paneHeight);
  EXPECT_EQ("deny, 'a'; allow, 'b'", shown);
  EXPECT_EQ("deny, 'a'; allow, 'b'; allow, ''", box.Value());
  w.Forget(&box);
  box.Done();
  w.Done();
}

}  // namespace settings_sheet_tests
