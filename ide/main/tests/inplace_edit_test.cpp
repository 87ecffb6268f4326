// In-place editing in the environment's test host with the test library
// qkt_inplace: two caption boxes dropped on panel.qk's main panel, edited
// over the instrument after a double click (the edit box's picture), with
// Escape, a press outside, a pointer that leaves the box, a second
// instrument, a deactivation the helper asks for inside its own request, a
// deletion, a selection broadcast, the release of every helper and a
// helper added twice; printing and the instrument search ending the
// editing.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "golden_files.h"
#include "ide_host.h"
#include "qk_comp/instrument_sections.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/drag_record.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/instrument_services.h"
#include "qke_dlg/find_instrument.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_zoom/selection_frame.h"
#include "utilkit/clipboard.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace inplace_tests {

using qk::INT;
using qk_vinst::CInPlaceEditHelper;
using qk_vinst::CInstrument;

// The test library's exports.
using TCalls = const char* (*)(CInPlaceEditHelper*);
using TJournal = const char* (*)();
using TClear = void (*)();
using TRequest = qk::BOOL (*)(CInPlaceEditHelper*, qk::DWORD);
using TCaption = const char* (*)(CInstrument*);

class InPlaceEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = ide_test::kInPlaceClassMap;
    host.TestPlugins = {ide_test::kInPlaceLibrary};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    manager = ide->InPlaceEdit;
    ASSERT_NE(nullptr, manager);
    editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    host.OpenThroughDialog(host.CopyFixture("panel.qk"));
    ToPage(qke_com::pgVisual);
    ASSERT_NE(nullptr, editor->WorkArea);
    ide->EditorOptions |= qke_com::eoPreferInPlace;
    CInstrument* main = Named("main");
    ASSERT_NE(nullptr, main);
    first = Drop(main, 130, 60);
    second = Drop(main, 130, 120);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(first, second);
    library = ::dlopen((host.RunDir / "qkt_inplace.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, library) << ::dlerror();
    calls = reinterpret_cast<TCalls>(::dlsym(library, "InPlaceCalls"));
    journal = reinterpret_cast<TJournal>(::dlsym(library, "InPlaceJournal"));
    clear = reinterpret_cast<TClear>(::dlsym(library, "InPlaceClearJournal"));
    request = reinterpret_cast<TRequest>(::dlsym(library, "InPlaceRequest"));
    caption = reinterpret_cast<TCaption>(::dlsym(library, "InPlaceCaption"));
    ASSERT_TRUE(calls && journal && clear && request && caption);
    ASSERT_EQ(2u, manager->Helpers.count) << "the dropped boxes registered their helpers";
    clear();
  }
  void TearDown() override {
    if (library != nullptr) ::dlclose(library);
    host.Stop();
  }

  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  CInstrument* Named(const char* name) { return ide_test::FindBelow(editor->WorkArea, name); }
  void At(INT x, INT y, INT& fx, INT& fy) {
    INT px = 0, py = 0;
    editor->WorkArea->PosInTop(px, py);
    fx = px + x;
    fy = py + y;
  }
  // A caption box dragged from the palette into the panel; the new one.
  CInstrument* Drop(CInstrument* panel, INT x, INT y) {
    qke_com::CInstrumentServices* s = ide->InstrumentServices;
    qke_com::TDragRecord r;
    r.Kind = qke_com::dkClass;
    for (qk::DWORD n = 0; n < s->ClassCount; ++n)
      if (std::string(s->ClassTable[n].Name) == "caption_box") r.Item = &s->ClassTable[n];
    EXPECT_NE(nullptr, r.Item);
    if (r.Item == nullptr) return nullptr;
    INT fx, fy;
    At(x, y, fx, fy);
    r.Phase = qke_com::dpOver;
    vtest::DragMessage(ide, fx, fy, &r);
    r.Phase = qke_com::dpDropped;
    vtest::DragMessage(ide, fx, fy, &r);
    host.Settle();
    CInstrument* last = nullptr;
    qk::DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (panel->IEnumerate(cursor, child)) last = child;
    return last;
  }
  view::TRect InArea(CInstrument* i) {
    view::TRect r;
    EXPECT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, i, r));
    return r;
  }
  void DoubleClickOn(CInstrument* i) {
    const view::TRect r = InArea(i);
    INT fx, fy;
    At(r.x + r.w / 2, r.y + r.h / 2, fx, fy);
    // The first press drags the selection in the frame's loop until the
    // release; the second is the double click.
    vtest::RunWithSteps([&] { vtest::DoubleClick(ide, fx, fy); }, {[&] { vtest::MouseRelease(ide, fx, fy); }});
    host.Settle();
  }
  void Type(const std::string& text) {
    for (char c : text) {
      const std::uint32_t vk = c >= 'a' && c <= 'z' ? std::uint32_t(c - 'a' + 'A') : std::uint32_t(c);
      vtest::KeyPress(ide, vk, std::uint8_t(c));
      vtest::KeyRelease(ide, vk, std::uint8_t(c));
    }
    host.Settle();
  }
  void Key(std::uint32_t vk) {
    vtest::KeyPress(ide, vk, 0);
    vtest::KeyRelease(ide, vk, 0);
    host.Settle();
  }
  CInPlaceEditHelper* HelperOf(CInstrument* i) {
    CInPlaceEditHelper* h = nullptr;
    EXPECT_TRUE(manager->FindHelper(i, h));
    return h;
  }
  vcont::CEditBox* Box() { return dynamic_cast<vcont::CEditBox*>(manager->EditingView); }
  std::string Source() {
    ToPage(qke_com::pgText);
    const char* chars = nullptr;
    qk::DWORD length = 0;
    static_cast<dv_note::CTextView*>(ide->SourceView)->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  std::string Name(CInstrument* i) { return i->Name.Text; }
  void Command(qk::DWORD command) { host.PageCommand(command); }

  static bool Before(const std::string& text, const std::string& a, const std::string& b) {
    const std::size_t pa = text.find(a), pb = text.find(b);
    return pa != std::string::npos && pb != std::string::npos && pa < pb;
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_com::CInPlaceEditManager* manager = nullptr;
  qke_lay::CLayoutEditor* editor = nullptr;
  CInstrument* first = nullptr;
  CInstrument* second = nullptr;
  void* library = nullptr;
  TCalls calls = nullptr;
  TJournal journal = nullptr;
  TClear clear = nullptr;
  TRequest request = nullptr;
  TCaption caption = nullptr;
};

TEST_F(InPlaceEdit, ADoubleClickShowsTheEditBoxOverTheInstrumentAndEscapeCancels) {
  DoubleClickOn(first);
  ASSERT_TRUE(ide->IsInPlaceEditing());
  CInstrument* active = nullptr;
  ASSERT_TRUE(manager->GetActiveInstrument(active));
  EXPECT_EQ(first, active);
  const view::TRect r = InArea(first);
  // The helper started at the instrument's origin in the editor's work area.
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Activate " + std::to_string(r.x) + "," +
                                                            std::to_string(r.y) + "\n"))
      << journal();
  vcont::CEditBox* box = Box();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(editor->WorkArea, box->Owner);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(r.x, box->Rect.x);
  EXPECT_EQ(r.y, box->Rect.y);
  EXPECT_EQ(r.w, manager->EditorRect.width);
  Type("Tank 1");
  EXPECT_EQ("Tank 1", box->Text());
  INT px = 0, py = 0;
  editor->WorkArea->PosInTop(px, py);
  ExpectGolden("inplace_edit_box", host.Picture().copy(px, py, 400, 240), 8, 0.01);
  // Escape: nothing reaches the instrument or the source.
  Key(vcore::VK_ESCAPE);
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_STREQ("", caption(first));
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 0\n")) << journal();
  EXPECT_EQ(std::string::npos, Source().find("Tank 1"));
}

TEST_F(InPlaceEdit, APressOutsideAcceptsAndTheCaptionReachesTheSource) {
  DoubleClickOn(first);
  ASSERT_TRUE(ide->IsInPlaceEditing());
  Type("Pump");
  INT fx, fy;
  At(150, 260, fx, fy);  // below the panel
  // The press ends the editor, then starts the editor's rubber band, which
  // the release ends.
  vtest::RunWithSteps([&] { vtest::MousePress(ide, fx, fy); }, {[&] { vtest::MouseRelease(ide, fx, fy); }});
  host.Settle();
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_STREQ("Pump", caption(first));
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 1\n")) << journal();
  EXPECT_FALSE(ide->State & qke_com::stStructuresSaved);
  EXPECT_NE(std::string::npos, Source().find("caption = 'Pump';"));
}

TEST_F(InPlaceEdit, ASecondInstrumentEndsTheFirstWithoutAccepting) {
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  Type("X");
  ASSERT_TRUE(manager->Activate(editor, second, nullptr));
  EXPECT_EQ(second, manager->ActiveInstrument);
  EXPECT_STREQ("", caption(first));
  EXPECT_TRUE(Before(journal(), Name(first) + ": Deactivate 0", Name(second) + ": Activate"));
  // The instrument being edited again: nothing changes.
  const std::string before = journal();
  EXPECT_TRUE(manager->Activate(editor, second, nullptr));
  EXPECT_EQ(before, journal());
  // The edited instrument moved and grown: the editor follows.
  view::TRect moved = second->Rect;
  moved.x += 10;
  moved.w += 20;
  second->NewRect(moved);
  editor->InstrumentModified(second);
  EXPECT_EQ(InArea(second).x, manager->EditingView->Rect.x);
  EXPECT_EQ(moved.w, manager->EditingView->Rect.w);
  EXPECT_EQ(moved.w, manager->EditorRect.width);
  // An instrument without a helper starts nothing.
  EXPECT_FALSE(manager->Activate(editor, Named("level_meter"), nullptr));
  EXPECT_FALSE(ide->IsInPlaceEditing());
}

// The pointer moving over the work area outside the edit box goes on to
// the editor: none of the layout editor's own handling of the mouse (its
// status position, a selection, a menu) runs meanwhile. Marked from the
// trees meanwhile, only the edited instrument is selected.
TEST_F(InPlaceEdit, ThePointerOutsideTheBoxStaysTheEditorsAndOnlyTheEditedOneIsMarked) {
  DoubleClickOn(first);
  ASSERT_TRUE(ide->IsInPlaceEditing());
  clear();
  const view::TRect from = InArea(first), to = InArea(second);
  INT bx, by;
  At(to.x + to.w / 2, to.y + to.h / 2, bx, by);
  vtest::MouseMove(ide, bx, by);
  host.Settle();
  // In the box's coordinates: below it by the instruments' distance.
  const std::string moved = Name(first) + ": box move " + std::to_string(to.x + to.w / 2 - from.x) + "," +
                            std::to_string(to.y + to.h / 2 - from.y) + "\n";
  EXPECT_NE(std::string::npos, std::string(journal()).find(moved)) << journal();
  CInstrument* active = nullptr;
  ASSERT_TRUE(manager->GetActiveInstrument(active));
  EXPECT_EQ(first, active);
  editor->MarkInstrument(first, qke_lay::mfLayout);
  EXPECT_EQ(first, editor->Frame->OnlySelected());
  editor->MarkInstrument(second, qke_lay::mfLayout);
  EXPECT_EQ(0u, editor->Frame->Count());
  EXPECT_TRUE(ide->IsInPlaceEditing());
}

TEST_F(InPlaceEdit, TheHelpersOwnRequestToEndWaitsForTheQueuedCommand) {
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  EXPECT_TRUE(request(HelperOf(first), qke_com::irEnd));
  EXPECT_TRUE(ide->IsInPlaceEditing()) << "ended only when 3092 arrives";
  ASSERT_FALSE(ide->QueuedCommands.empty());
  EXPECT_EQ(qke_com::kCmInPlaceDeactivate, ide->QueuedCommands.back().first);
  EXPECT_EQ(0u, manager->Busy);
  host.Settle();
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 1\n")) << journal();
  // A request for the modified structures.
  ide->SetSaved(3, true);
  EXPECT_TRUE(request(HelperOf(second), qke_com::irModified));
  EXPECT_FALSE(ide->State & qke_com::stStructuresSaved);
}

TEST_F(InPlaceEdit, TheServedHelpersSelectionAnswersTheEditQueryAndTheSelection) {
  using TSelect = void (*)(CInPlaceEditHelper*, CInstrument*);
  auto select = reinterpret_cast<TSelect>(::dlsym(library, "InPlaceSelect"));
  ASSERT_NE(nullptr, select);
  qke_com::CInPlaceEditPane* pane = ide->InPlaceEditPane;
  ASSERT_NE(nullptr, pane);
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  CInPlaceEditHelper* helper = HelperOf(first);
  // The active helper's selection.
  select(helper, second);
  vlist::CList* list = nullptr;
  ASSERT_TRUE(pane->GetSelection(list));
  ASSERT_EQ(2u, list->count);
  EXPECT_EQ(first, static_cast<qk_comp::CInstrListElem*>(list->first)->Instrument);
  EXPECT_EQ(second, static_cast<qk_comp::CInstrListElem*>(list->first->next)->Instrument);
  list->DisposeList();
  delete list;
  // The active helper's selection.  // While its request is served: the queried instrument's edit state.
  bool edit = false, container = true, container2 = true, inMain = true, several = false;
  CInstrument* queried = nullptr;
  pane->QueryEditState(edit, container, container2, inMain, queried, several);
  EXPECT_EQ(nullptr, queried) << "no request served";
  pane->SetServedHelper(helper);
  EXPECT_EQ(1u, manager->Busy);
  pane->Queried = first;
  pane->QueryEditState(edit, container, container2, inMain, queried, several);
  EXPECT_EQ(first, queried);
  EXPECT_TRUE(edit);
  EXPECT_FALSE(container);
  EXPECT_FALSE(container2);
  EXPECT_FALSE(inMain) << "its owner is the panel, not the root";
  EXPECT_TRUE(several);
  pane->Queried = nullptr;
  pane->SetServedHelper(nullptr);
  EXPECT_EQ(0u, manager->Busy);
}

TEST_F(InPlaceEdit, InstrumentsReadFromTheFileGetTheirHelpers) {
  const std::string a = Name(first), b = Name(second);
  // Page 1 writes the two boxes into the source; page 3 builds them again
  // from it (every helper of the old structures released).
  ASSERT_NE(std::string::npos, Source().find(a));
  ToPage(qke_com::pgVisual);
  ASSERT_NE(nullptr, editor->WorkArea);
  first = Named(a.c_str());
  second = Named(b.c_str());
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(2u, manager->Helpers.count);
  CInPlaceEditHelper* h = nullptr;
  EXPECT_TRUE(manager->FindHelper(first, h));
  EXPECT_TRUE(manager->FindHelper(second, h));
  // A double click edits the box read from the file.
  DoubleClickOn(second);
  CInstrument* active = nullptr;
  ASSERT_TRUE(manager->GetActiveInstrument(active));
  EXPECT_EQ(second, active);
}

TEST_F(InPlaceEdit, LayoutCommandsTakeTheInPlaceSelection) {
  auto select = reinterpret_cast<void (*)(CInPlaceEditHelper*, CInstrument*)>(::dlsym(library, "InPlaceSelect"));
  ASSERT_NE(nullptr, select);
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  CInPlaceEditHelper* helper = HelperOf(first);
  select(helper, second);
  // The helper announces its selection: the edit commands follow it, the
  // frame holds the edited instrument alone.
  EXPECT_TRUE(request(helper, qke_com::irSelect));
  EXPECT_EQ(first, editor->Frame->OnlySelected());
  EXPECT_EQ((std::vector<CInstrument*>{first, second}), editor->CollectSelection());
  utilkit::SetClipboardText("", 0);
  Command(qke_com::cmCopy);
  EXPECT_TRUE(ide->IsInPlaceEditing()) << "copying keeps the editor";
  const std::string copied = ide_test::ClipboardText();
  EXPECT_NE(std::string::npos, copied.find("caption_box " + Name(first) + ";")) << copied;
  EXPECT_NE(std::string::npos, copied.find("caption_box " + Name(second) + ";")) << copied;
  // Select owner ends the editing (accepted) and marks the owner of the
  // in-place view's first instrument.
  clear();
  Command(qke_com::cmSelectOwner);
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 1\n")) << journal();
  EXPECT_EQ(Named("main"), editor->Frame->OnlySelected());
  // Without an editor the frame's selection counts again.
  EXPECT_EQ(std::vector<CInstrument*>{Named("main")}, editor->CollectSelection());
}

TEST_F(InPlaceEdit, DeletingTheEditedInstrumentAcceptsBeforeItsHelperEnds) {
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  const std::string name = Name(first);
  ide->InstrumentServices->DeleteInstrument(first);
  first = nullptr;
  host.Settle();
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_TRUE(Before(journal(), name + ": Deactivate 1\n", name + ": Done\n")) << journal();
  EXPECT_EQ(1u, manager->Helpers.count);
}

TEST_F(InPlaceEdit, SelectionsReachEveryHelperAndNotification6ReleasesThemAll) {
  qke_com::TNotifyPair pair{reinterpret_cast<std::uintptr_t>(second),
                            qke_com::kSelectToHelpers | qke_com::kSelectOne};
  ide->Notify(qke_com::ncSelect, reinterpret_cast<std::uintptr_t>(&pair));
  for (CInstrument* i : {first, second})
    EXPECT_NE(std::string::npos, std::string(calls(HelperOf(i))).find("SelectInstrument " + Name(second)))
        << calls(HelperOf(i));
  // Without bit 19 the helpers hear nothing.
  clear();
  qke_com::TNotifyPair quiet{reinterpret_cast<std::uintptr_t>(first), qke_com::kSelectOne};
  ide->Notify(qke_com::ncSelect, reinterpret_cast<std::uintptr_t>(&quiet));
  EXPECT_STREQ("", journal());
  // A helper held already is refused.
  EXPECT_FALSE(manager->AddHelper(first, HelperOf(first)));
  EXPECT_EQ(2u, manager->Helpers.count);
  // Another file opened: every helper released.
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  const std::string a = Name(first), b = Name(second);
  ide->Notify(qke_com::ncInvalidate, 0);
  EXPECT_EQ(0u, manager->Helpers.count);
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_TRUE(Before(journal(), a + ": Deactivate 1\n", a + ": Done\n")) << journal();
  EXPECT_NE(std::string::npos, std::string(journal()).find(b + ": Done\n"));
}

TEST_F(InPlaceEdit, PrintingAndTheInstrumentSearchEndTheEditingAccepted) {
  // Printing: the panel of the in-place selection, the editing accepted.
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  const std::string pdf = (host.WorkDir / "inplace.pdf").string();
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  Command(qke_com::cmFilePrint);
  ::unsetenv("QK_PRINT_FILE");
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 1\n")) << journal();
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // The search: the editing ends before the dialog opens.
  clear();
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  bool editing = true;
  vtest::RunWithSteps<qke_dlg::CFindInstrumentDialog>([&] { Command(qke_com::cmFind); },
                                                       {[&](qke_dlg::CFindInstrumentDialog& d) {
                                                          editing = ide->IsInPlaceEditing();
                                                          vtest::ClickOn(d, d.CancelButton);
                                                        }},
                                                       ide->Owner);
  EXPECT_FALSE(editing);
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 1\n")) << journal();
}

// Another window of the desktop taking the selection ends the editing
// (accepted); the palette window does not.
TEST_F(InPlaceEdit, ActivatingAnotherWindowEndsTheEditing) {
  ASSERT_TRUE(manager->Activate(editor, first, nullptr));
  ide->Select();
  vwin::CWindow palette, other;
  for (vwin::CWindow* w : {&palette, &other}) {
    w->Init(vcore::TRect{20, 20, 200, 120}, vwin::wsTitle | vwin::wsFrame, "");
    view::PBackground->Register(w);
  }
  ide->PaletteWindow = &palette;
  palette.Select();
  EXPECT_TRUE(ide->IsInPlaceEditing()) << "the palette window keeps it";
  ide->Select();
  other.Select();
  EXPECT_FALSE(ide->IsInPlaceEditing());
  EXPECT_NE(std::string::npos, std::string(journal()).find(Name(first) + ": Deactivate 1\n")) << journal();
  ide->PaletteWindow = nullptr;
  ide->Select();
  for (vwin::CWindow* w : {&palette, &other}) w->Done();
}

}  // namespace inplace_tests
