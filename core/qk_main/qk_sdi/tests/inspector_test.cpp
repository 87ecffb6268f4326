// The instrument inspector window on the compiled fixture of the editors'
// test host, opened as the environment opens it (the compiler's
// ActivateInspector): one inspector per compiler, the tabs of one probe in
// their order and of a group, pages that refuse a change, the keys and
// commands and what reaches the receiver, the environment's notices, the
// tab pane page of the probe's own pane with its menus, tool box and
// status bar (goldens), the tool box without transparency on an older
// system, and the source written through the inspector's data.
//
// Until the pages of their own issues exist, the tests register plain
// pages for the kinds other than the tab pane.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editors_fixture.h"
#include "golden_files.h"
#include "pane_probe.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/status.h"
#include "qk_iprc/proc_entries.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/settings.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_sdi_/sdi_.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "w32/codepage.h"
#include "w32/registry.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace {

using namespace qk::literals;
using qk::DWORD;
using qk_sdi::CInstrumentInspector;
using qk_sdi::TEditorKind;
using vcore::TRect;

// A plain page of a kind: it records the commands it gets, builds the
// shared menus, tool box and status bar, and may refuse to be left.
class CPlainPage : public qk_sdi::CInspectorEditor {
 public:
  explicit CPlainPage(TEditorKind kind) : kind_(kind) {}
  ~CPlainPage() override { DoneEditorFriends(); }
  TEditorKind GetEditorKind() override { return kind_; }
  bool ActivateEditor() override {
    ++Activations;
    return true;
  }
  bool DeactivateEditor() override { return !Refuse; }
  bool IsEditorModified() override { return Modified; }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind & vcore::evAnyCommand) Commands.push_back(event->Code);
    qk_sdi::CInspectorEditor::ReceiveEvent(event);
  }
  view::CMenuBar* GetEditorMenuBar() override {
    if (!menu_) {
      menu_ = new view::CMenuBar;
      qk_sdi::AddInspectorMenu(menu_, true);
      qk_sdi::AddHelpMenu(menu_);
      menu_->InitItems();
    }
    return menu_;
  }
  vtool::CToolBox* GetEditorToolBox() override {
    if (!box_) {
      box_ = qk_sdi::MakeInspectorToolBox();
      qk_sdi::AddHelpButtons(box_);
    }
    return box_;
  }
  view::CView* GetEditorStatusBar() override {
    if (!status_) {
      status_ = new qk_sdi::CInspectorStatusBar;
      status_->Init(TRect{0, 0, 100, 20});
      status_->SetTexts(Inspector->ClassName, Inspector->ClassDescription);
    }
    return status_;
  }
  void DoneEditorFriends() override {
    for (view::CView* v : {static_cast<view::CView*>(menu_), static_cast<view::CView*>(box_),
                           static_cast<view::CView*>(status_)}) {
      if (!v) continue;
      if (v->Owner) v->Owner->Forget(v);
      v->Done();
      delete v;
    }
    menu_ = nullptr;
    box_ = nullptr;
    status_ = nullptr;
  }
  void PaintView() override {
    vgr::SetGCPaperColor(0xFFFFFF);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
  std::vector<std::uint32_t> Commands;
  int Activations = 0;
  bool Refuse = false;
  bool Modified = false;

 private:
  TEditorKind kind_;
  view::CMenuBar* menu_ = nullptr;
  vtool::CToolBox* box_ = nullptr;
  qk_sdi::CInspectorStatusBar* status_ = nullptr;
};

template <TEditorKind K>
qk_sdi::CInspectorEditor* MakePlain(const TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CPlainPage(K);
  page->Init(rect, inspector);
  return page;
}

// The probe with its own panes, beside the fixture ("fourth").
qk_vinst::CInstrument* g_paneProbe = nullptr;

// The instruments of a list as the environment hands them over.
vlist::CList* ListOf(qk_edit_host::CEditHost* host, std::initializer_list<const char*> names) {
  auto* list = new vlist::CList;
  for (const char* n : names) {
    auto* e = utilkit::StorageNew<qk_vinst::CEditedElem>();
    e->Instrument = std::string(n) == "fourth" ? g_paneProbe : host->Instrument(n);
    list->Append(e);
  }
  return list;
}

class Inspector : public qk_edit_host::CEditorsSuite {
 protected:
  static void SetUpTestSuite() {
    CEditorsSuite::SetUpTestSuite();
    qk_sdi::RegisterEditorMaker(qk_sdi::ekProperties, MakePlain<qk_sdi::ekProperties>);
    qk_sdi::RegisterEditorMaker(qk_sdi::ekLocalData, MakePlain<qk_sdi::ekLocalData>);
    qk_sdi::RegisterEditorMaker(qk_sdi::ekProcedures, MakePlain<qk_sdi::ekProcedures>);
    qk_sdi::RegisterEditorMaker(qk_sdi::ekColors, MakePlain<qk_sdi::ekColors>);
    qk_sdi::RegisterEditorMaker(qk_sdi::ekSource, MakePlain<qk_sdi::ekSource>);
    g_paneProbe = qk_edit_host::ReadPaneProbe(host->Compiler());
    ASSERT_NE(nullptr, g_paneProbe);
  }
  static void TearDownTestSuite() {
    if (qk_comp::CCompiler* c = host ? host->Compiler() : nullptr; c && c->PInstrumentInspector) {
      auto* i = dynamic_cast<CInstrumentInspector*>(c->PInstrumentInspector);
      c->PInstrumentInspector = nullptr;
      if (i) {
        i->Done();
        delete i;
      }
    }
    if (g_paneProbe) qk_vinst::DestroyInstrument(g_paneProbe);
    g_paneProbe = nullptr;
    CEditorsSuite::TearDownTestSuite();
  }
  // Opens the instruments as the environment does.
  CInstrumentInspector* Open(std::initializer_list<const char*> names, DWORD options = 397) {
    qk_comp::CCompiler* c = host->Compiler();
    c->ActivateInspector(ListOf(host, names), &ide->Receiver, false, options);
    auto* inspector = dynamic_cast<CInstrumentInspector*>(c->PInstrumentInspector);
    EXPECT_NE(nullptr, inspector);
    ide->Receiver.Commands.clear();
    return inspector;
  }
  std::vector<std::string> Titles(CInstrumentInspector* i) {
    std::vector<std::string> titles;
    for (std::int32_t t = 0; t < i->Tabs->TabCount(); ++t) titles.emplace_back(i->Tabs->Title(t));
    return titles;
  }
  CPlainPage* Page(CInstrumentInspector* i, DWORD index) {
    qk_sdi::CInspectorEditor* e = nullptr;
    return i->GetIndexPEditor(index, e) ? dynamic_cast<CPlainPage*>(e) : nullptr;
  }
  // The receiver's notices of a code.
  std::vector<qk_edit_host::CCommandRecorder::TCommand> Notices(std::uint32_t code) {
    std::vector<qk_edit_host::CCommandRecorder::TCommand> out;
    for (const auto& c : ide->Receiver.Commands)
      if (c.Code == code) out.push_back(c);
    return out;
  }
};

TEST_F(Inspector, OneCompilerMakesOneInspectorAndTheNextListFreesTheFirst) {
  CInstrumentInspector* first = Open({"first"});
  CInstrumentInspector* again = Open({"second"});
  EXPECT_EQ(first, again);
  EXPECT_EQ(397u, again->Value);
  ASSERT_NE(nullptr, again->GetPInstrument());
  EXPECT_STREQ("second", again->GetPInstrument()->Name.Text);
  // The option set the environment hands back.
  Open({"second"}, 0x1FF);
  EXPECT_EQ(0x1FFu, again->Value);
}

TEST_F(Inspector, OneProbeGivesEveryTabInOrderAndAGroupOnlyTheParameters) {
  CInstrumentInspector* i = Open({"fourth"});
  EXPECT_EQ((std::vector<std::string>{qk_sdi_::_Tab_Properties, "Poznámky"_cz, qk_sdi_::_Tab_LocalData,
                                      qk_sdi_::_Tab_Procedures, qk_sdi_::_Tab_Colors, qk_sdi_::_Tab_Source}),
            Titles(i));
  EXPECT_TRUE(i->Single);
  EXPECT_EQ("probe", i->ClassName);
  EXPECT_STREQ("probe fourth", i->WinTitle().c_str());
  ExpectGolden("editors/inspector_probe", vtest::WindowImage(i), 0, 0.03);
  // A group: the parameters only, the group's name, description and icon.
  Open({"first", "second"});
  EXPECT_EQ((std::vector<std::string>{qk_sdi_::_Tab_Properties}), Titles(i));
  EXPECT_FALSE(i->Single);
  EXPECT_EQ(qk_vinst::kNoClass, i->ClassHandle);
  EXPECT_EQ(qk_sdi_::_InstrumentsGroup, i->ClassName);
  EXPECT_EQ(qk_sdi_::_EditInstrumentsGroup, i->ClassDescription);
  EXPECT_EQ(qk_sdi_::PiconMultiMode, i->ClassIcon);
  EXPECT_EQ(nullptr, i->GetPInstrument());
  ExpectGolden("editors/inspector_group", vtest::WindowImage(i), 0, 0.03);
  // Two probes whose caption differs show "*".
  qk_sdi::CSyntaxListElem* caption = nullptr;
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(i->CellTree); c; c = qk_sdi::NextCell(c))
    if (c->Text == "caption") caption = c;
  ASSERT_NE(nullptr, caption);
  EXPECT_EQ("*", qk_sdi::NextCell(qk_sdi::FirstCell(caption->Children))->Text);
}

// A panel-like instrument with a number of item blocks, each with its place.
class CItemsPanel : public qk_vinst::CInstrument {
 public:
  explicit CItemsPanel(int items) : items_(items) { rtbase::StrAssign(63, Name.Text, 4, "items"); }
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) override {
    if (part == qk_vinst::kFirstClassPart) {
      for (int i = 0; i < items_; ++i)
        Rule(qk_desc::stBlock, kItemPart, 3, "item", 0, "", qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
      return;
    }
    Rule(qk_desc::stKeyword, 0, 3, "rect", 0, "", qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, 2, " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stNumber, 0, 1, "10", 0, "", qk_vinst::rfEndOfStatement | qk_vinst::rfDefined, qk_desc::eaNone, 0,
         "", nullptr, e);
  }
  static constexpr DWORD kItemPart = qk_vinst::kFirstClassPart + 1;

 private:
  int items_;
};

int Items(vlist::CBList* tree) {
  int n = 0;
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(tree); c; c = qk_sdi::NextCell(c))
    if (c->Token == qk_desc::stBlock && c->Text == "item") ++n;
  return n;
}

TEST_F(Inspector, PanelsWithThreeAndTwoItemsShowTwo) {
  CItemsPanel three(3), two(2);
  auto* list = new vlist::CList;
  for (qk_vinst::CInstrument* p : {static_cast<qk_vinst::CInstrument*>(&three), static_cast<qk_vinst::CInstrument*>(&two)}) {
    auto* e = utilkit::StorageNew<qk_vinst::CEditedElem>();
    e->Instrument = p;
    list->Append(e);
  }
  qk_comp::CCompiler* c = host->Compiler();
  c->ActivateInspector(list, &ide->Receiver, false, 397);
  auto* i = dynamic_cast<CInstrumentInspector*>(c->PInstrumentInspector);
  ASSERT_NE(nullptr, i);
  EXPECT_EQ(2, Items(i->CellTree));
  // Each instrument keeps its own three and two; the blocks of lists made
  // only of blocks are marked.
  auto* entry = static_cast<qk_sdi::CInstrumentSyntaxListElem*>(i->Instruments.first);
  EXPECT_EQ(3, Items(entry->Tree));
  EXPECT_EQ(2, Items(static_cast<qk_sdi::CInstrumentSyntaxListElem*>(entry->next)->Tree));
  Open({"first"});
}

TEST_F(Inspector, APageRefusingToBeLeftKeepsItsTabAndAModifiedOneMarksTheInspector) {
  CInstrumentInspector* i = Open({"first"});
  CPlainPage* properties = Page(i, 1);
  ASSERT_NE(nullptr, properties);
  properties->Refuse = true;
  properties->Modified = true;
  EXPECT_FALSE(i->ShowEditor(qk_sdi::ekSource));
  EXPECT_EQ(0, i->Tabs->GetSelected());
  EXPECT_EQ(properties, i->CurrentEditor);
  properties->Refuse = false;
  EXPECT_TRUE(i->ShowEditor(qk_sdi::ekSource));
  EXPECT_NE(0u, i->InspectorState & qk_sdi::isModified);
  bool autoAccept = true;
  EXPECT_TRUE(i->Modified(autoAccept));
  EXPECT_FALSE(autoAccept);
  EXPECT_EQ(qk_sdi::ekSource, i->CurrentEditor->GetEditorKind());
  // The page shown when the next instrument comes is the same kind.
  CInstrumentInspector* again = Open({"second"});
  EXPECT_EQ(qk_sdi::ekSource, again->CurrentEditor->GetEditorKind());
  EXPECT_EQ(0u, again->InspectorState & qk_sdi::isModified);
  EXPECT_FALSE(i->ShowEditor(TEditorKind(9)));
}

// Records the applies.
TEST_F(Inspector, KeysBecomeCommandsAndTheHelpReachesTheReceiverWithTheClassHandle) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  CPlainPage* page = Page(i, 1);
  ASSERT_NE(nullptr, page);
  page->Commands.clear();
  auto key = [&](std::uint32_t vk, std::uint32_t modifiers) {
    vcore::TEvent e{vcore::evKeyDown, vcore::MakeKeyCode(vk, 0, modifiers)};
    i->ReceiveEvent(&e);
  };
  // The error walks (F4 and its forms) are the inspector's: the page sees
  // nothing of them, nor of an unknown key; a command the inspector does
  // not take goes on to the page.
  key(vcore::VK_F4, 0);
  key(vcore::VK_F4, vcore::kcShift);
  key(vcore::VK_F4, vcore::kcCtrl);
  key(vcore::VK_F4, vcore::kcCtrl | vcore::kcShift);
  EXPECT_TRUE(page->Commands.empty());
  vcore::TEvent other{vcore::evBroadcast, 4711};
  i->ReceiveEvent(&other);
  EXPECT_EQ((std::vector<std::uint32_t>{4711}), page->Commands);
  // F1 and Alt+F1: 832 and 833 with the class handle.
  key(vcore::VK_F1, 0);
  key(vcore::VK_F1, vcore::kcAlt);
  const auto reference = Notices(qk_sdi::cmReferenceOfClass);
  const auto native = Notices(qk_sdi::cmNativeProceduresOfClass);
  ASSERT_EQ(1u, reference.size());
  ASSERT_EQ(1u, native.size());
  EXPECT_EQ(i->ClassHandle, reference[0].Y);
  EXPECT_EQ(i->ClassHandle, native[0].Y);
  EXPECT_NE(qk_vinst::kNoClass, i->ClassHandle);
  // A group has no class: no help.
  Open({"first", "second"});
  key(vcore::VK_F1, 0);
  EXPECT_TRUE(Notices(qk_sdi::cmReferenceOfClass).empty());
}

// An inspector that counts its applies.
class CCountingInspector : public CInstrumentInspector {
 public:
  bool Update() override {
    ++Updates;
    AppliedWith.push_back(Value & qk_sdi::ioApplying);
    return true;
  }
  int Updates = 0;
  std::vector<DWORD> AppliedWith;
};

TEST_F(Inspector, ApplyingKeysAndButtonsUpdateAndAcceptAndCloseClosesAfterIt) {
  CCountingInspector i;
  i.Init();
  view::PBackground->Register(&i);
  i.SetInstruments(ListOf(host, {"first"}), &ide->Receiver);
  ide->Receiver.Commands.clear();
  for (std::uint32_t key : {vcore::MakeKeyCode(vcore::VK_F12, 0), vcore::MakeKeyCode('S', 's', vcore::kcCtrl)}) {
    vcore::TEvent e{vcore::evKeyDown, key};
    i.ReceiveEvent(&e);
  }
  EXPECT_EQ(2, i.Updates);
  // "Použít" posts the apply; the option bit 4 is set around it.
  vcore::TEvent accept{vcore::evBroadcast, qk_sdi::cmAccept};
  i.ReceiveEvent(&accept);
  EXPECT_EQ(2, i.Updates);
  view::ProcessPending();
  EXPECT_EQ(3, i.Updates);
  EXPECT_EQ((std::vector<DWORD>{qk_sdi::ioApplying, qk_sdi::ioApplying, qk_sdi::ioApplying}), i.AppliedWith);
  EXPECT_EQ(0u, i.Value & qk_sdi::ioApplying);
  // "Použít a uzavřít": the apply without bit 4, then the window closes.
  vcore::TEvent acceptAndClose{vcore::evBroadcast, qk_sdi::cmAcceptAndClose};
  i.ReceiveEvent(&acceptAndClose);
  view::ProcessPending();
  EXPECT_EQ(4, i.Updates);
  EXPECT_EQ(0u, i.AppliedWith.back());
  EXPECT_FALSE(i.IsVisible());
  EXPECT_EQ(1u, Notices(qk_vinst::cmInspectorClosed).size());
  i.Done();
}

// Records the replaced instruments of the 803 notices.
class CReplacements : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Code == qk_sdi::cmInstrumentReplaced && event->Data)
      Seen.push_back(*static_cast<qk_sdi::TInstrumentReplaced*>(event->Data));
  }
  std::vector<qk_sdi::TInstrumentReplaced> Seen;
};

qk_sdi::CSyntaxListElem* Cell(vlist::CBList* list, const std::string& text) {
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
    if (c->Text == text) return c;
    if (c->Children)
      if (auto* inner = Cell(c->Children, text)) return inner;
  }
  return nullptr;
}

qk_sdi::CSyntaxListElem* ValueCell(vlist::CBList* list, const std::string& keyword) {
  qk_sdi::CSyntaxListElem* k = Cell(list, keyword);
  return k && k->Children ? qk_sdi::NextCell(qk_sdi::FirstCell(k->Children)) : nullptr;
}

// An instrument's "count" as it describes it now.
struct TInspectorDataProbe {
  explicit TInspectorDataProbe(qk_vinst::CInstrument* i) {
    qk_sdi::CSyntaxTreeBuilder builder;
    tree = builder.Collect(i);
  }
  ~TInspectorDataProbe() { qk_sdi::DisposeTree(tree); }
  std::string Count() {
    qk_sdi::CSyntaxListElem* v = ValueCell(tree, "count");
    return v ? v->Text : "<none>";
  }
  vlist::CBList* tree = nullptr;
};

TEST_F(Inspector, F12AppliesTheEditsAndTheReceiverGetsTheOldAndTheNewInstrument) {
  CInstrumentInspector* i = Open({"third"});
  qk_vinst::CInstrument* old = host->Instrument("third");
  ASSERT_NE(nullptr, old);
  const TRect rect = old->Rect;
  qk_vinst::CInstrument* owner = old->PVOwner;
  CPlainPage* page = Page(i, 1);
  ASSERT_NE(nullptr, page);
  page->Modified = page->Refuse = false;
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  CReplacements replacements;
  i->SetReceiver(&replacements);
  qk_sdi::CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  qk_sdi::CSyntaxListElem* caption = ValueCell(i->CellTree, "caption");
  ASSERT_NE(nullptr, count);
  ASSERT_NE(nullptr, caption);
  count->Text = "9";
  caption->Text = "'it's'";
  for (auto* c : {count, caption}) c->SetModified(true);
  bool autoAccept = false;
  EXPECT_TRUE(i->Modified(autoAccept));
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  ASSERT_EQ(1u, replacements.Seen.size());
  EXPECT_EQ(old, replacements.Seen[0].Old);
  qk_vinst::CInstrument* made = replacements.Seen[0].New;
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(made, host->Instrument("third"));
  EXPECT_EQ(made, i->GetPInstrument());
  EXPECT_EQ(owner, made->PVOwner);
  EXPECT_EQ(rect.x, made->Rect.x);
  EXPECT_EQ(rect.w, made->Rect.w);
  EXPECT_FALSE(i->Modified(autoAccept));
  EXPECT_EQ("9", ValueCell(i->CellTree, "count")->Text);
  EXPECT_EQ("'it's'", ValueCell(i->CellTree, "caption")->Text);
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  EXPECT_NE(std::string::npos, first.find("count = 9;"));
  EXPECT_NE(std::string::npos, first.find("caption = 'it''s';"));
  // Without a change the instrument is compiled again all the same.
  EXPECT_TRUE(i->Update());
  ASSERT_EQ(2u, replacements.Seen.size());
  EXPECT_EQ(made, replacements.Seen[1].Old);
  EXPECT_NE(nullptr, replacements.Seen[1].New);
  EXPECT_EQ("probe third", i->WinTitle());
  i->SetReceiver(&ide->Receiver);
}

TEST_F(Inspector, AGroupAppliesACommonValueToEveryInstrument) {
  CInstrumentInspector* i = Open({"first", "second"});
  CPlainPage* page = Page(i, 1);
  ASSERT_NE(nullptr, page);
  page->Modified = page->Refuse = false;
  CReplacements replacements;
  i->SetReceiver(&replacements);
  qk_sdi::CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  count->Text = "8";
  qk_sdi::StoreGroupCell(*count);
  EXPECT_TRUE(i->Update());
  ASSERT_EQ(2u, replacements.Seen.size());
  for (const char* name : {"first", "second"}) {
    TInspectorDataProbe probe(host->Instrument(name));
    EXPECT_EQ("8", probe.Count()) << name;
  }
  EXPECT_EQ(replacements.Seen[0].New, host->Instrument("first"));
  EXPECT_EQ(replacements.Seen[1].New, host->Instrument("second"));
  // The shown tree is the new instruments' intersection.
  EXPECT_EQ("8", ValueCell(i->CellTree, "count")->Text);
  i->SetReceiver(&ide->Receiver);
  Open({"first"});
}

TEST_F(Inspector, AnApplyThatDoesNotCompileListsTheCompilersErrorAtItsCellAndKeepsTheEdit) {
  CInstrumentInspector* i = Open({"third"});
  CPlainPage* page = Page(i, 1);
  ASSERT_NE(nullptr, page);
  page->Modified = page->Refuse = false;
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  qk_vinst::CInstrument* old = host->Instrument("third");
  CReplacements replacements;
  i->SetReceiver(&replacements);
  qk_sdi::CSyntaxListElem* level = ValueCell(i->CellTree, "level");
  ASSERT_NE(nullptr, level);
  level->Text = "nothing_of_that_name + 1";
  level->SetModified(true);
  EXPECT_FALSE(i->Update());
  EXPECT_TRUE(replacements.Seen.empty());
  EXPECT_EQ(old, host->Instrument("third"));
  ASSERT_GE(i->ErrorList->Count(), 1);
  auto* e = static_cast<qk_sdi::CErrorListElem*>(i->SourceMarks.Errors.first);
  ASSERT_NE(nullptr, e);
  EXPECT_FALSE(e->Warning);
  // Traced to the expression's value cell (or a part of it).
  qk_sdi::CSyntaxListElem* keyword = Cell(i->CellTree, "level");
  EXPECT_TRUE(e->Element == level || e->Element == keyword) << e->Position;
  EXPECT_EQ("nothing_of_that_name + 1", ValueCell(i->CellTree, "level")->Text);
  bool autoAccept = false;
  EXPECT_TRUE(i->Modified(autoAccept));
  i->SetReceiver(&ide->Receiver);
  Open({"first"});
}

TEST_F(Inspector, InternalUpdateRenewsTheDescriptionFromACloneAndKeepsTheModifiedState) {
  CInstrumentInspector* i = Open({"third"});
  qk_sdi::CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  count->Text = "7";
  count->SetModified(true);
  i->InspectorState |= qk_sdi::isModified;
  qk_sdi::CSyntaxListElem* before = count;
  vcore::TEvent renew{vcore::evBroadcast, qk_sdi::cmInternalUpdate};
  i->ReceiveEvent(&renew);
  qk_sdi::CSyntaxListElem* after = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, after);
  EXPECT_EQ("7", after->Text);
  EXPECT_NE(0u, i->InspectorState & qk_sdi::isModified);
  EXPECT_EQ(0u, i->Value & qk_sdi::ioApplying);
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  (void)before;
  // A clone that does not compile: the cells stay as they are.
  qk_sdi::CSyntaxListElem* level = ValueCell(i->CellTree, "level");
  level->Text = "nothing_of_that_name";
  i->InternalUpdate();
  EXPECT_EQ(level, ValueCell(i->CellTree, "level"));
  EXPECT_EQ("nothing_of_that_name", level->Text);
  EXPECT_GE(i->ErrorList->Count(), 1);
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  Open({"first"});
}

TEST_F(Inspector, MessagesAreTracedToTheirCellsAndTheWalkSkipsWarningsWhenAsked) {
  CInstrumentInspector* i = Open({"third"});
  // The marks of the last written text: a clone writes it.
  char message[256] = "";
  qk_vinst::CInstrument* clone = nullptr;
  ASSERT_TRUE(i->CreateInspectorClone(false, 255, message, clone)) << message;
  i->DisposeInspectorClone(clone);
  qk_sdi::CSyntaxListElem* count = Cell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  ASSERT_TRUE(count->Mark.IsSet());
  qk_sdi::CSyntaxListElem* value = qk_sdi::NextCell(qk_sdi::FirstCell(count->Children));
  // Two warnings: two lines, traced to the value cell; F4 finds no error,
  // Ctrl+F4 wraps round.
  i->AddUpdateError(true, value->Mark.Start, 4, "third", 9, "warning a");
  i->AddUpdateError(true, value->Mark.Start + 1, 4, "third", 9, "warning b");
  i->SetErrors();
  ASSERT_EQ(2, i->ErrorList->Count());
  auto* e = static_cast<qk_sdi::CErrorListElem*>(i->SourceMarks.Errors.first);
  EXPECT_EQ(value, e->Element);
  EXPECT_EQ(e, value->Mark.Error);
  EXPECT_EQ(0, i->ErrorList->GetSel());
  // A key event is spent once taken: each press is a new one.
  auto press = [&](std::uint32_t modifiers) {
    vcore::TEvent e{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F4, 0, modifiers)};
    i->ReceiveEvent(&e);
  };
  press(0);
  EXPECT_EQ(0, i->ErrorList->GetSel());
  press(vcore::kcCtrl);
  EXPECT_EQ(1, i->ErrorList->GetSel());
  press(vcore::kcCtrl);
  EXPECT_EQ(0, i->ErrorList->GetSel());
  // An error among them: F4 goes to it.
  i->ResetErrors();
  EXPECT_EQ(0, i->ErrorList->Count());
  EXPECT_EQ(nullptr, value->Mark.Error);
  ASSERT_TRUE(i->CreateInspectorClone(false, 255, message, clone)) << message;
  i->DisposeInspectorClone(clone);
  i->AddUpdateError(true, 0, 4, "third", 1, "w");
  i->AddUpdateError(true, 0, 4, "third", 1, "w");
  i->AddUpdateError(false, 0, 4, "third", 1, "e");
  i->SetErrors();
  press(0);
  EXPECT_EQ(2, i->ErrorList->GetSel());
  press(vcore::kcShift);
  EXPECT_EQ(2, i->ErrorList->GetSel());
  // Ctrl+Shift+F4 goes back over the warnings.
  press(vcore::kcCtrl | vcore::kcShift);
  EXPECT_EQ(1, i->ErrorList->GetSel());
  i->ResetErrors();
}

// The "Chyba" box counts every listed message, warnings included, and
// comes only when one of them is an error.
TEST_F(Inspector, TheErrorBoxCountsEveryMessageAndComesOnlyForAnError) {
  CInstrumentInspector* i = Open({"third"});
  char message[256] = "";
  qk_vinst::CInstrument* clone = nullptr;
  const auto box = [&](std::vector<bool> warnings) {
    i->ResetErrors();
    EXPECT_TRUE(i->CreateInspectorClone(false, 255, message, clone)) << message;
    i->DisposeInspectorClone(clone);
    for (bool w : warnings) i->AddUpdateError(w, 0, 4, "third", 1, "m");
    ::testing::internal::CaptureStderr();
    i->SetErrors();
    return ::testing::internal::GetCapturedStderr();
  };
  char two[256] = "";
  qk_err::FillErrorStringWithCount(2, 255, two);
  const auto shows = [&](const std::string& log) {
    return log.find(two) != std::string::npos || log.find(w32::Cp1250ToUtf8(two)) != std::string::npos;
  };
  const std::string withError = box({true, false});
  EXPECT_TRUE(shows(withError)) << withError;
  const std::string warningsOnly = box({true, true});
  EXPECT_FALSE(shows(warningsOnly)) << warningsOnly;
  i->ResetErrors();
}

TEST_F(Inspector, TheWindowTakesTheRectangleTheEnvironmentKeeps) {
  const std::string path = vcore::GetRegistryIniPath(qk_sdi::kRegistryPathKind) + qk_sdi::kInspectorKey;
  {
    CInstrumentInspector i;
    i.Init();
    EXPECT_EQ(qk_sdi::kDefaultInspectorRect.w, i.Rect.w);
    EXPECT_EQ(qk_sdi::kDefaultInspectorRect.h, i.Rect.h);
    i.Done();
  }
  vscan::CRegScannerA scanner;
  auto store = [&](const std::int32_t (&rect)[4]) {
    ASSERT_TRUE(scanner.Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    std::uint8_t data[16];
    for (int k = 0; k < 4; ++k)
      for (int b = 0; b < 4; ++b) data[4 * k + b] = std::uint8_t(std::uint32_t(rect[k]) >> (8 * b));
    ASSERT_TRUE(scanner.SetKeyData(5, "rect", data, 16, w32::REG_BINARY));
    scanner.Done();
  };
  // The environment writes an empty rectangle before its first inspector
  // closes: the window keeps its default size, never 0 x 0.
  store({0, 0, 0, 0});
  {
    CInstrumentInspector i;
    i.Init();
    EXPECT_EQ(qk_sdi::kDefaultInspectorRect.w, i.Rect.w);
    EXPECT_EQ(qk_sdi::kDefaultInspectorRect.h, i.Rect.h);
    i.Done();
  }
  store({30, 40, 500, 300});
  CInstrumentInspector i;
  i.Init();
  EXPECT_EQ(30, i.Rect.x);
  EXPECT_EQ(40, i.Rect.y);
  EXPECT_EQ(500, i.Rect.w);
  EXPECT_EQ(300, i.Rect.h);
  i.Done();
  ASSERT_TRUE(scanner.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
  scanner.DeleteKey(5, "rect");
  scanner.Done();
}

// The inspector key's values as the store holds them (missing: none).
struct TStored {
  explicit TStored(CInstrumentInspector* i) {
    char key[260] = "", classKey[260] = "";
    i->GetRegistryPath(259, key, 259, classKey);
    Key = key;
    ClassKey = classKey;
  }
  std::optional<DWORD> Word(const char* name) {
    vscan::CRegScannerA s;
    if (!s.Init(0, "", DWORD(Key.size()), Key.c_str(), w32::HKEY_CURRENT_USER)) return std::nullopt;
    std::uint8_t data[8] = {};
    DWORD size = sizeof data, type = 0;
    const bool got = s.GetKeyData(DWORD(std::strlen(name)), name, data, size, type);
    s.Done();
    if (!got || size != 4) return std::nullopt;
    return DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
  }
  void Remove(const char* name) {
    vscan::CRegScannerA s;
    if (!s.Init(0, "", DWORD(Key.size()), Key.c_str(), w32::HKEY_CURRENT_USER)) return;
    s.DeleteKey(DWORD(std::strlen(name)), name);
    s.Done();
  }
  void Put(const char* name, const void* data, DWORD size) {
    vscan::CRegScannerA s;
    ASSERT_TRUE(s.Create(0, "", DWORD(Key.size()), Key.c_str(), w32::HKEY_CURRENT_USER));
    s.SetKeyData(DWORD(std::strlen(name)), name, data, size, w32::REG_BINARY);
    s.Done();
  }
  std::string Key, ClassKey;
};

TEST_F(Inspector, TheStateKeepsTheSettingsThePageAndTheTransparencyOfOneInstrument) {
  CInstrumentInspector* i = Open({"first"}, 397 & ~qk_sdi::ioOpenInProperties);
  TStored stored(i);
  EXPECT_NE(std::string::npos, stored.ClassKey.find("\\inspector\\instruments\\probe"));
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekSource));
  // Leaving the instrument saves the settings and its state.
  Open({"first", "second"}, 397 & ~qk_sdi::ioOpenInProperties);
  EXPECT_EQ(DWORD(qk_sdi::ekSource), stored.Word("sel editor").value_or(99));
  EXPECT_EQ(0u, stored.Word("open in properties").value_or(99));
  EXPECT_EQ(1u, stored.Word("remember class settings").value_or(99));
  EXPECT_EQ(0u, stored.Word("auto accept").value_or(99));
  EXPECT_EQ(0xFF0000u, stored.Word("defined value color").value_or(99));
  EXPECT_EQ(0x0000FFu, stored.Word("error value bkcolor").value_or(99));
  EXPECT_EQ(0u, stored.Word("transparent").value_or(99));
  // A group writes no page state: what it leaves stays.
  stored.Remove("sel editor");
  Open({"first"}, 397 & ~qk_sdi::ioOpenInProperties);
  EXPECT_FALSE(stored.Word("sel editor").has_value());
  // Without "open in properties" the stored page comes back.
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProcedures));
  Open({"second"}, 397 & ~qk_sdi::ioOpenInProperties);
  EXPECT_EQ(qk_sdi::ekProcedures, i->CurrentEditor->GetEditorKind());
  Open({"first", "second"});
  Open({"first"});  // the stored settings set the option again
  EXPECT_EQ(qk_sdi::ekProperties, i->CurrentEditor->GetEditorKind());
  // A colour of the wrong size counts as missing.
  const std::uint8_t two[2] = {1, 2};
  stored.Put("defined value color", two, 2);
  i->LoadInspectorSettings();
  EXPECT_EQ(0xFF0000u, i->Colors.Text[qk_sdi::dsDefined]);
  i->SaveInspectorSettings();
  // The transparency of the state comes back with the next instrument.
  auto* box = dynamic_cast<vtool::CToolBox*>(i->ToolBox);
  ASSERT_NE(nullptr, box);
  i->SetTransparent(true);
  Open({"second"});
  EXPECT_EQ(1u, stored.Word("transparent").value_or(99));
  EXPECT_TRUE(i->IsTransparent());
  i->SetTransparent(false);
  Open({"first"});
}

// The settings window while it runs.
qk_sdi::CInspectorSettingsWindow* SettingsWindow() {
  for (view::CView* v : view::PBackground->Children())
    if (auto* w = dynamic_cast<qk_sdi::CInspectorSettingsWindow*>(v)) return w;
  return nullptr;
}

// Sends 4005 and runs the steps inside the settings window's modal loop;
// true when all ran.
bool RunSettings(CInstrumentInspector* i, std::vector<std::function<void(qk_sdi::CInspectorSettingsWindow*)>> steps) {
  std::size_t next = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    qk_sdi::CInspectorSettingsWindow* w = SettingsWindow();
    if (w && next < steps.size()) steps[next++](w);
  });
  timer.start(1);
  vcore::TEvent settings{vcore::evBroadcast, qk_sdi::cmInspectorSettings};
  i->ReceiveEvent(&settings);
  timer.stop();
  return next == steps.size();
}

TEST_F(Inspector, TheSettingsWindowWritesOnlyOnOkAndItsPageForgetsTheClassStateAtOnce) {
  CInstrumentInspector* i = Open({"first"});
  const DWORD before = i->Value;
  ASSERT_EQ(0u, before & qk_sdi::ioAutoAccept);
  // Cancel and a close request change nothing.
  for (bool close : {false, true}) {
    ASSERT_TRUE(RunSettings(i, {[](qk_sdi::CInspectorSettingsWindow* w) { w->Page->Options[0]->SetChecked(true); },
                                [close](qk_sdi::CInspectorSettingsWindow* w) {
                                  vcore::TEvent end{vcore::evBroadcast, close ? vcore::cmClose : vcore::cmCancel};
                                  w->ReceiveEvent(&end);
                                }}));
    EXPECT_EQ(before, i->Value) << close;
  }
  // "Výchozí nastavení" changes the controls only; OK writes them.
  QImage shown;
  ASSERT_TRUE(RunSettings(i, {[&](qk_sdi::CInspectorSettingsWindow* w) {
                                w->Page->Options[0]->SetChecked(true);
                                shown = vtest::WindowImage(w);
                              },
                              [](qk_sdi::CInspectorSettingsWindow* w) {
                                vcore::TEvent e{vcore::evBroadcast, vcore::cmOK};
                                w->ReceiveEvent(&e);
                              }}));
  EXPECT_NE(0u, i->Value & qk_sdi::ioAutoAccept);
  ExpectGolden("editors/inspector_settings", shown, 0, 0.03);
  qk_sdi::CInspectorSettingsNodeView page;
  page.Init(TRect{5, 5, 0, 0});
  EXPECT_TRUE(page.Options[0]->Checked());
  // The check boxes' access keys (the underlined letters of the golden).
  const std::int32_t hotKeys[] = {0, 0, 2, 0, 0, 1, 0};
  for (std::size_t k = 0; k < page.Options.size(); ++k) EXPECT_EQ(hotKeys[k], page.Options[k]->HotPos) << k;
  page.DefaultSettings();
  EXPECT_FALSE(page.Options[0]->Checked());
  i->LoadInspectorSettings();
  EXPECT_NE(0u, i->Value & qk_sdi::ioAutoAccept);
  page.SaveSettings();
  i->LoadInspectorSettings();
  EXPECT_EQ(0u, i->Value & qk_sdi::ioAutoAccept);
  // 4027: the per-class state goes at once.
  TStored stored(i);
  vscan::CRegScannerA s;
  ASSERT_TRUE(s.Create(0, "", DWORD(stored.ClassKey.size()), stored.ClassKey.c_str(), w32::HKEY_CURRENT_USER));
  s.Done();
  vcore::TEvent forget{vcore::evBroadcast, qk_sdi::cmForgetClassSettings};
  page.ReceiveEvent(&forget);
  EXPECT_FALSE(s.Init(0, "", DWORD(stored.ClassKey.size()), stored.ClassKey.c_str(), w32::HKEY_CURRENT_USER));
  s.Done();
  page.Done();
}

// The first cell of a keyword, depth first.
qk_sdi::CSyntaxListElem* KeywordCell(vlist::CBList* list, const std::string& keyword) {
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
    if (c->Text == keyword) return c;
    if (c->Children)
      if (auto* inner = KeywordCell(c->Children, keyword)) return inner;
  }
  return nullptr;
}

TEST_F(Inspector, NotifyRewritesTheChangedSystemProperty) {
  CInstrumentInspector* i = Open({"first"});
  qk_vinst::CInstrument* probe = host->Instrument("first");
  auto find = [&](const std::string& keyword) { return KeywordCell(i->CellTree, keyword); };
  auto value = [&](const std::string& keyword) {
    qk_sdi::CSyntaxListElem* k = find(keyword);
    return k ? qk_sdi::NextCell(qk_sdi::FirstCell(k->Children))->Text : std::string("<none>");
  };
  // 4: moved; only the four numbers of the position change.
  const qk_vinst::TPoint saved = probe->Position;
  const TRect rect = probe->Rect;
  probe->Position.x = 33;
  probe->Position.y = 44;
  probe->Rect.w = 55;
  probe->Rect.h = 66;
  qk_sdi::CSyntaxListElem* position = find("position");
  ASSERT_NE(nullptr, position);
  position->State |= qk_sdi::csModified;
  i->Notify(probe, qk_sdi::nwPosition);
  std::string numbers;
  for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(position->Children); c; c = qk_sdi::NextCell(c))
    if (c->Token == qk_desc::stNumber) numbers += c->Text + " ";
  EXPECT_EQ("33 44 55 66 ", numbers);
  EXPECT_EQ(0u, position->State & qk_sdi::csModified);
  probe->Position = saved;
  probe->Rect = rect;
  // 0: the owner; 5: the window; 1: the timer.
  i->Notify(probe, qk_sdi::nwOwner);
  EXPECT_EQ("left", value("owner"));
  const DWORD options = probe->WinOptions;
  probe->WinOptions = (1u << 5) | (1u << 6);
  i->Notify(probe, qk_sdi::nwWindow);
  EXPECT_EQ("tool", value("window"));
  probe->WinOptions = 1u << 5;
  i->Notify(probe, qk_sdi::nwWindow);
  EXPECT_EQ("normal", value("window"));
  probe->WinOptions = 0;
  i->Notify(probe, qk_sdi::nwWindow);
  EXPECT_EQ("none", value("window"));
  probe->WinOptions = options;
  // Unknown codes change nothing.
  const std::string timer = value("timer");
  i->Notify(probe, 9);
  EXPECT_EQ(timer, value("timer"));
}

// With the value cells being edited, 2 and 3 refill the lists of the timer
// view and the owner box from the compiler; 0, 1 and 5 show the new value
// in the view and select its entry.
TEST_F(Inspector, NotifyRefillsAndUpdatesTheViewsOfTheValuesBeingEdited) {
  CInstrumentInspector* i = Open({"first"});
  qk_vinst::CInstrument* probe = host->Instrument("first");
  qk_vinst::CInstrument* right = host->Instrument("right");
  qk_comp::CCompiler* compiler = host->Compiler();
  qk_vinst::CInstrument* clock = nullptr;
  ASSERT_TRUE(compiler->TimerTree.SearchIdInstrument(5, "clock", clock));
  ASSERT_TRUE(probe && right && clock);
  auto opened = [&](const std::string& keyword) -> qk_sdi::CSyntaxListElem* {
    qk_sdi::CSyntaxListElem* k = KeywordCell(i->CellTree, keyword);
    if (!k || !k->Children) return nullptr;
    qk_sdi::CSyntaxListElem* v = qk_sdi::NextCell(qk_sdi::FirstCell(k->Children));
    char message[256] = "";
    EXPECT_TRUE(v->CreateView(TRect{0, 0, 160, 0}, 18, i, sizeof message - 1, message)) << keyword << message;
    return v;
  };
  auto entries = [](vcont::CComboBox* box) {
    std::vector<std::string> out;
    for (std::int32_t n = 1; n <= box->Count(); ++n) out.push_back(box->GetString(n));
    return out;
  };
  auto listed = [&](vcont::CComboBox* box, const char* name) {
    const std::vector<std::string> e = entries(box);
    return std::find(e.begin(), e.end(), name) != e.end();
  };
  qk_sdi::CSyntaxListElem* owner = opened("owner");
  qk_sdi::CSyntaxListElem* timer = opened("timer");
  qk_sdi::CSyntaxListElem* window = opened("window");
  ASSERT_TRUE(owner && timer && window);
  auto* ownerBox = dynamic_cast<qk_sdiv::COwnerBox*>(owner->PView);
  auto* timerView = dynamic_cast<qk_sdiv::CTimerView*>(timer->PView);
  auto* windowBox = dynamic_cast<vcont::CComboBox*>(window->PView);
  ASSERT_TRUE(ownerBox && timerView && windowBox);
  ASSERT_TRUE(listed(ownerBox, "right"));
  ASSERT_TRUE(listed(timerView->TimerBox, "clock"));
  // 3 and 2: what the compiler offers now.
  right->StateFlags |= qk_vinst::sfExcludedFromChoice;
  clock->StateFlags |= qk_vinst::sfExcludedFromChoice;
  i->Notify(probe, qk_sdi::nwOwnerList);
  i->Notify(probe, qk_sdi::nwTimerList);
  right->StateFlags &= ~qk_vinst::sfExcludedFromChoice;
  clock->StateFlags &= ~qk_vinst::sfExcludedFromChoice;
  EXPECT_FALSE(listed(ownerBox, "right")) << ::testing::PrintToString(entries(ownerBox));
  EXPECT_TRUE(listed(ownerBox, "left"));
  EXPECT_FALSE(listed(timerView->TimerBox, "clock")) << ::testing::PrintToString(entries(timerView->TimerBox));
  EXPECT_TRUE(listed(timerView->TimerBox, "repeat"));
  i->Notify(probe, qk_sdi::nwOwnerList);
  i->Notify(probe, qk_sdi::nwTimerList);
  EXPECT_TRUE(listed(ownerBox, "right"));
  EXPECT_TRUE(listed(timerView->TimerBox, "clock"));
  // 0: the owner's name shown and chosen, whatever the view showed.
  ownerBox->SetOwner(5, "right");
  i->Notify(probe, qk_sdi::nwOwner);
  EXPECT_EQ("left", ownerBox->GetText());
  EXPECT_EQ("left", ownerBox->GetString(ownerBox->GetSelIndex()));
  // 1: the timer's text in the timer view.
  const std::string shown = timer->Text;
  timerView->SetTimerString(5, "clock");
  i->Notify(probe, qk_sdi::nwTimer);
  EXPECT_EQ(shown, timerView->TimerString());
  // 5: the window's item chosen.
  const DWORD options = probe->WinOptions;
  probe->WinOptions = (1u << 5) | (1u << 6);
  i->Notify(probe, qk_sdi::nwWindow);
  EXPECT_EQ("tool", windowBox->GetText());
  EXPECT_EQ("tool", windowBox->GetString(windowBox->GetSelIndex()));
  probe->WinOptions = options;
  i->Notify(probe, qk_sdi::nwWindow);
  for (qk_sdi::CSyntaxListElem* v : {owner, timer, window}) v->DoneView();
}

TEST_F(Inspector, TheTabPanePageGivesCommandsToItsPaneAndAPaneRefusingToBeLeftKeepsTheTab) {
  CInstrumentInspector* i = Open({"fourth"});
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekTabPane));
  qk_sdi::CInspectorEditor* page = i->CurrentEditor;
  ASSERT_NE(nullptr, page);
  ASSERT_EQ(qk_sdi::ekTabPane, page->GetEditorKind());
  // The page's bars: the Inspektor menu, the pane's, help; the tool box with
  // the transparency button and the pane's tool; the pane's status bar.
  auto* box = dynamic_cast<vtool::CToolBox*>(i->ToolBox);
  ASSERT_NE(nullptr, box);
  EXPECT_NE(nullptr, box->FindTool(qk_sdi::cmTransparentWindow));
  EXPECT_NE(nullptr, box->FindTool(6000));
  ASSERT_NE(nullptr, i->StatusBar);
  ExpectGolden("editors/inspector_tab_pane", vtest::WindowImage(i), 0, 0.03);
  // 6000 reaches the pane (which marks itself modified) before the page.
  EXPECT_FALSE(page->IsEditorModified());
  vcore::TEvent mark{vcore::evBroadcast, 6000};
  i->ReceiveEvent(&mark);
  EXPECT_TRUE(page->IsEditorModified());
  // 6001: the pane refuses to be left; the tab stays, the inspector is marked.
  vcore::TEvent refuse{vcore::evBroadcast, 6001};
  i->ReceiveEvent(&refuse);
  const std::int32_t tab = i->Tabs->GetSelected();
  i->InspectorState &= ~qk_sdi::isModified;
  EXPECT_FALSE(i->ShowEditor(qk_sdi::ekSource));
  EXPECT_EQ(tab, i->Tabs->GetSelected());
  EXPECT_EQ(page, i->CurrentEditor);
  EXPECT_NE(0u, i->InspectorState & qk_sdi::isModified);
  // Another instrument frees the pages; the pane goes with its cell.
  Open({"first"});
}

TEST_F(Inspector, TheToolBoxHasNoTransparencyButtonBeforeNT5) {
  const vcore::TOSInfo nt4{vcore::kPlatformNT, 4, 0, 1381};
  vtool::CToolBox* old = qk_sdi::MakeInspectorToolBox(nt4);
  vtool::CToolBox* now = qk_sdi::MakeInspectorToolBox(vcore::OSInfo);
  EXPECT_EQ(nullptr, old->FindTool(qk_sdi::cmTransparentWindow));
  EXPECT_NE(nullptr, now->FindTool(qk_sdi::cmTransparentWindow));
  for (qk::DWORD c : {qk_sdi::cmAccept, qk_sdi::cmAcceptAndClose, qk_sdi::cmInspectorClose}) {
    ASSERT_NE(nullptr, old->FindTool(c));
    EXPECT_EQ(qk_sdi::kToolButtonSize, old->FindTool(c)->Rect.w);
  }
  for (vtool::CToolBox* b : {old, now}) {
    b->Done();
    delete b;
  }
}

TEST_F(Inspector, TheTransparencyButtonSwitchesTheWindowAndTheColoursPageSuspendsIt) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  auto* box = dynamic_cast<vtool::CToolBox*>(i->ToolBox);
  ASSERT_NE(nullptr, box);
  box->Check(qk_sdi::cmTransparentWindow);
  vcore::TEvent toggle{vcore::evBroadcast, qk_sdi::cmTransparentWindow};
  i->ReceiveEvent(&toggle);
  EXPECT_TRUE(i->IsTransparent());
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekColors));
  EXPECT_FALSE(i->IsTransparent());
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProcedures));
  EXPECT_TRUE(i->IsTransparent());
  i->SetTransparent(false);
  // The answer is the button's state, not the window's: a button pressed
  // before its command reached the window already counts.
  box = dynamic_cast<vtool::CToolBox*>(i->ToolBox);
  ASSERT_NE(nullptr, box);
  box->Check(qk_sdi::cmTransparentWindow);
  EXPECT_EQ(i->CurrentAlpha, qk_vinst::kOpaqueAlpha);
  EXPECT_TRUE(i->IsTransparent());
  box->Uncheck(qk_sdi::cmTransparentWindow);
  EXPECT_FALSE(i->IsTransparent());
}

TEST_F(Inspector, ClosingTellsTheReceiver) {
  CInstrumentInspector* i = Open({"first"});
  vcore::TEvent close{vcore::evBroadcast, qk_sdi::cmInspectorClose};
  i->ReceiveEvent(&close);
  EXPECT_EQ(1u, Notices(qk_vinst::cmInspectorClosed).size());
  // The environment opens it again on the next activation.
  Open({"first"});
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
