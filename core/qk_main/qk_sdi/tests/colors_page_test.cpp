// The inspector's colours page on the compiled fixture of the editors'
// test host: the probe's colour table (no alternate colours), "Standard",
// "Zpět" and "Obnovit", leaving the page (defined and modified values),
// a colour chosen in the colour box repainting the sample (golden) and
// reaching the applied module, and a "defval" default after an apply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "inspector_suite.h"
#include "qk_sdi/colors_page.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_tool/colors.h"
#include "qk_vinst/instrument.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vtab.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;
using qk_edit_host::ValueCell;
using qk_sdi::CColorEntry;
using qk_sdi::CColorsEditor;
using qk_sdi::CInstrumentInspector;

// The probe's face colour by default, and two colours of the grid.
constexpr DWORD kSilver = 0x00C0C0C0;
constexpr DWORD kRed = 0x000000FF;
constexpr DWORD kBlue = 0x00FF0000;

CColorEntry* Entry(vlist::CList& entries, std::size_t index) {
  vlist::CListElem* e = entries.first;
  for (std::size_t i = 0; e && i < index; ++i) e = e->next;
  return static_cast<CColorEntry*>(e);
}

std::string ColorText(DWORD color) {
  char text[64] = "";
  qk_tool::CreateColorString(color, false, 63, text);
  return text;
}

class ColorsPage : public qk_edit_host::CInspectorSuite {
 protected:
  CColorsEditor* Enter(CInstrumentInspector* i) {
    if (!i || !i->ShowEditor(qk_sdi::ekColors)) return nullptr;
    return dynamic_cast<CColorsEditor*>(i->CurrentEditor);
  }
  static void Send(CColorsEditor* page, std::uint32_t kind, std::uint32_t code, void* data) {
    vcore::TEvent e{kind, code, 0, 0, data};
    page->ReceiveEvent(&e);
  }
  // The colour box takes a colour as a click on its cell does.
  static void Choose(CColorsEditor* page, DWORD color) {
    page->ColorBox->SetColorSelect(color);
    ASSERT_EQ(color, page->ColorBox->GetSelColor());
    Send(page, vcore::evCommand, vcont::ncColorChosen, page->ColorBox);
  }
  static void Row(CColorsEditor* page, std::int32_t row) {
    page->NormalList->SetSel(row - 1);
    Send(page, vcore::evCommand, vcont::ncSelectionMoved, page->NormalList);
  }
};

TEST_F(ColorsPage, WithoutAlternateColoursTheTabIsOffAndStandardOnDefaultsLeavesTheValueUndefined) {
  CInstrumentInspector* i = Open({"first"});
  CColorsEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->Sample);
  EXPECT_FALSE(page->Tab->IsTabEnabled(1));
  EXPECT_TRUE(page->Tab->IsTabEnabled(0));
  ASSERT_EQ(2u, page->NormalEntries.count);
  EXPECT_EQ(0u, page->AlternateEntries.count);
  CColorEntry* face = Entry(page->NormalEntries, 0);
  EXPECT_EQ("color", *face->Name);
  EXPECT_EQ(kSilver, face->Loaded);
  EXPECT_EQ(kSilver, face->Default);
  EXPECT_EQ(face, page->SelectedEntry);
  Send(page, vcore::evBroadcast, qk_sdi::cmColorDefault, nullptr);
  EXPECT_FALSE(page->IsEditorModified());
  qk_sdi::CSyntaxListElem* value = ValueCell(i->CellTree, "color");
  ASSERT_NE(nullptr, value);
  value->SetDefined(true);
  i->InspectorState &= ~qk_sdi::isModified;
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  EXPECT_FALSE(value->IsDefined());
  EXPECT_FALSE(value->IsModified());
  EXPECT_FALSE(i->InspectorState & qk_sdi::isModified);
}

TEST_F(ColorsPage, UndoGivesTheColourOfTheSelectionAndResetTheLoadedOnes) {
  CInstrumentInspector* i = Open({"first"});
  CColorsEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CColorEntry* face = Entry(page->NormalEntries, 0);
  Choose(page, kRed);
  EXPECT_EQ(kRed, face->Current);
  EXPECT_EQ(kRed, page->Sample->InstrumentGetColor(5, "color", false));
  EXPECT_TRUE(page->IsEditorModified());
  // Selected again, the entry starts from red.
  Row(page, 2);
  Row(page, 1);
  EXPECT_EQ(kRed, page->SelectedStartColor);
  Choose(page, kBlue);
  Send(page, vcore::evBroadcast, qk_sdi::cmColorUndo, nullptr);
  EXPECT_EQ(kRed, face->Current);
  EXPECT_EQ(kRed, page->Sample->InstrumentGetColor(5, "color", false));
  EXPECT_EQ(kRed, page->ColorBox->GetSelColor());
  Send(page, vcore::evBroadcast, qk_sdi::cmColorReset, nullptr);
  EXPECT_EQ(kSilver, face->Current);
  EXPECT_EQ(kSilver, page->Sample->InstrumentGetColor(5, "color", false));
  EXPECT_FALSE(page->IsEditorModified());
}

TEST_F(ColorsPage, AChosenColourRepaintsTheSampleAndReachesTheModuleAndStandardTakesTheDefault) {
  CInstrumentInspector* i = Open({"second"});
  CColorsEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  Choose(page, kRed);
  // Room for the whole page: the sample, both frames, the colours and the buttons.
  const vcore::TRect was = i->Rect;
  i->NewRect(vcore::TRect{was.x, was.y, 640, 420});
  ExpectGolden("editors/colors_page_red", vtest::WindowImage(i), 0, 0.03);
  i->NewRect(was);
  // Leaving writes the colour into its cell as a defined, changed value.
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  qk_sdi::CSyntaxListElem* value = ValueCell(i->CellTree, "color");
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(ColorText(kRed), value->Text);
  EXPECT_TRUE(value->IsDefined());
  EXPECT_TRUE(value->IsModified());
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  std::string section, why;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(qk_edit_host::WrittenBackSection(*host, "second", section, messages, why)) << why;
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(std::string::npos, section.find("color = " + ColorText(kRed) + ";")) << section;
  // Entered again, red is the loaded colour and the "defval" default is
  // what "Standard" gives.
  page = Enter(i);
  ASSERT_NE(nullptr, page);
  CColorEntry* face = Entry(page->NormalEntries, 0);
  EXPECT_EQ(kRed, face->Loaded);
  EXPECT_EQ(kSilver, face->Default);
  Send(page, vcore::evBroadcast, qk_sdi::cmColorDefault, nullptr);
  EXPECT_EQ(kSilver, face->Current);
  EXPECT_EQ(kSilver, page->Sample->InstrumentGetColor(5, "color", false));
  EXPECT_TRUE(page->IsEditorModified());
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
