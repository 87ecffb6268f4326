// The instrument and receiver choosers in a window of the editors' test
// host, on the compiled fixture and the real instrument manager: classes
// and instances, allowed classes, dotted names, the receivers list and its
// buttons, the dialogs and pop-ups, and receivers handed to a compiled
// probe and written back as its source.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "box_steps.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "views/vtreeview.h"

namespace {

using namespace qk::literals;
using qk_box_steps::CBoxesSuite;
using vcore::TRect;

// Strings of the class box are numbered from 1 to Count inclusive, unlike the items of a list box,
// which Lines reads from 0.
std::vector<std::string> Classes(const qk_sdiv::CInstrumentView& v) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= v.ClassBox->Count(); ++i) out.push_back(v.ClassBox->GetString(i));
  return out;
}

std::vector<std::string> Lines(const vcont::CListBox& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Item(i)->Text);
  return out;
}

// Used where other classes may be listed too; a test that knows the whole list compares it
// directly.
bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class Choosers : public CBoxesSuite {
 protected:
  qk_sdiv::CInstrumentView* MakeView(const char* classes, bool withNone, bool withNameBox) {
    auto* v = new qk_sdiv::CInstrumentView;
    v->Init(TRect{10, 10, 200, 220}, host->Compiler(), 2047, classes, withNone, withNameBox);
    body.Register(v);
    views_.push_back(v);
    return v;
  }
  // The views go first, while body is still there to forget them, and each is forgotten before it
  // is deleted. The base TearDown has to come last.
  void TearDown() override {
    for (auto* v : views_) {
      body.Forget(v);
      delete v;
    }
    views_.clear();
    CBoxesSuite::TearDown();
  }
  // The top window of a modal run.
  template <typename T>
  static T* InModalWindow() {
    // Windows are searched from the front, and only their direct children are tested. The result
    // is the first match, or null when no open window holds such a view, so callers check it
    // before use.
    for (view::CView* w : view::PBackground->Children()) {
      auto* node = dynamic_cast<view::CNodeView*>(w);
      if (node == nullptr) continue;
      for (view::CView* c : node->Children())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  std::vector<qk_sdiv::CInstrumentView*> views_;
};

TEST_F(Choosers, TheEnumeratorFillsATreeWithTheClassesInstancesAndSelf) {
  vcont::CTreeViewer tree;
  tree.Init(TRect{10, 10, 200, 200});
  qk_sdiv::CMyExportInstrInfo info;
  info.TreeViewer = &tree;
  info.Compiler = host->Compiler();
  // The instrument set as Self stays in its place among the instances but is listed as "self"
  // instead of by its name, here "second".
  info.Self = host->Instrument("second");
  info.AllInstances = true;
  // The filter allows blanks around the names, and a class that does not exist adds no root, so
  // one root is expected from two names.
  info.Classes = " probe , nosuchclass";
  qk_main::PInstrumentManager->DescribeClasses(qk_sdiv::kChooserClasses, info);
  ASSERT_EQ(1u, tree.Roots().size());
  const vcont::CTreeViewerTreeElem& probe = *tree.Roots()[0];
  EXPECT_EQ("probe", probe.Text);
  // The Id of a class element is the class handle, while that of an instance is the handle the
  // compiler gives for its name, as checked further down.
  EXPECT_EQ(qk::DWORD(host->Instrument("first")->ClassHandle), probe.Id);
  std::vector<std::string> names;
  for (const auto& c : probe.Children()) names.push_back(c->Text);
  EXPECT_EQ((std::vector<std::string>{"first", "self", "third"}), names);
  // The caption font sets the "self" element apart from the plain instance names.
  EXPECT_EQ(vgr::CaptionFont(), probe.Children()[1]->Font);
  qk::INT handle = -1;
  ASSERT_TRUE(host->Compiler()->Administrator.GetReceiverHandle(5, "third", true, handle));
  EXPECT_EQ(std::uint32_t(handle), probe.Children()[2]->Id);

  // Without all instances a class is listed once; without a filter every
  // class with instruments is.
  vcont::CTreeViewer once;
  once.Init(TRect{10, 10, 200, 200});
  // AllInstances, Self and Classes keep their defaults here, so probe gets a single child although
  // it has three instances.
  qk_sdiv::CMyExportInstrInfo first;
  first.TreeViewer = &once;
  first.Compiler = host->Compiler();
  qk_main::PInstrumentManager->DescribeClasses(qk_sdiv::kChooserClasses, first);
  std::vector<std::string> classes;
  for (const auto& r : once.Roots()) {
    classes.push_back(r->Text);
    EXPECT_EQ(1u, r->Children().size()) << r->Text;
  }
  EXPECT_TRUE(Has(classes, "probe"));
  EXPECT_TRUE(Has(classes, "panel"));
}

TEST_F(Choosers, TheViewListsClassesWithInstrumentsAndTheirInstances) {
  qk_sdiv::CInstrumentView* v = MakeView("", true, false);
  const std::vector<std::string> classes = Classes(*v);
  EXPECT_TRUE(Has(classes, "probe"));
  EXPECT_TRUE(Has(classes, "panel"));
  // Setting an instrument also selects its class and fills the instance list from it, so the
  // caller need not choose the class first.
  v->SetInstrument(63, "second");
  EXPECT_EQ("probe", v->ClassBox->GetText());
  EXPECT_EQ((std::vector<std::string>{"<none>", "first", "second", "third"}), Lines(*v->Instances));
  EXPECT_EQ(2, v->Instances->GetSel());
  char name[64] = {};
  v->GetInstrument(63, name);
  EXPECT_STREQ("second", name);
  v->Instances->SetSel(0);
  v->GetInstrument(63, name);
  EXPECT_STREQ("", name);  // "<none>"

  // An allowed-class list naming no class with instruments lists nothing.
  qk_sdiv::CInstrumentView* none = MakeView("nosuchclass, ,", false, false);
  // Empty parts of the filter are skipped. A filter that names only unknown classes therefore
  // lists nothing, and does not fall back to all classes as the empty string does.
  EXPECT_TRUE(Classes(*none).empty());
  EXPECT_EQ(0, none->Instances->Count());
  qk_sdiv::CInstrumentView* only = MakeView("nosuchclass, , probe ", false, false);
  EXPECT_EQ((std::vector<std::string>{"probe"}), Classes(*only));
  // No instrument was set, yet the instances of the first class are already filled in. Without
  // withNone the list starts directly with "first".
  EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), Lines(*only->Instances));
}

TEST_F(Choosers, ADottedNameShowsExternalUnlessItsModulePartIsAConstant) {
  qk_sdiv::CInstrumentView* v = MakeView("", false, true);
  // The part before the point names another module, whose instances cannot be listed here, so the
  // class shows "external" and the list is empty.
  v->SetInstrument(63, "other.gauge");
  EXPECT_EQ("external", v->ClassBox->GetText());
  EXPECT_EQ(0, v->Instances->Count());

  v->SetInstrument(63, "first");
  v->NameBox->SetText("limit_high.gauge");
  ::testing::internal::CaptureStderr();
  // The notification is sent by hand because the check of a changed name hangs on it. Standard
  // error is captured around it, since the refusal is reported there.
  vcont::SendNotification(v, v->NameBox, qk_sdiv::ncValueChanged);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("limit_high : Neznámý modul")) << log;
  // After the refusal the text stays selected in the name box, and the class of the previous
  // instrument is still shown.
  EXPECT_TRUE(v->NameBox->IsSelected());
  EXPECT_EQ("probe", v->ClassBox->GetText());

  // A module part that names a variable or nothing is another module's.
  for (const char* text : {"elsewhere.gauge", "level.gauge"}) {
    SCOPED_TRACE(text);
    // Going back to "first" on each pass makes sure that "external" comes from the text under test
    // and is not left over from the pass before.
    v->SetInstrument(63, "first");
    v->NameBox->SetText(text);
    vcont::SendNotification(v, v->NameBox, qk_sdiv::ncValueChanged);
    EXPECT_EQ("external", v->ClassBox->GetText());
    EXPECT_EQ(0, v->Instances->Count());
  }
}

class Receivers : public Choosers {
 protected:
  // The view is a member, not one of views_, so this class registers and forgets it itself, and
  // does so before the base TearDown runs.
  void SetUp() override {
    Choosers::SetUp();
    view.Init(TRect{10, 10, 400, 260}, host->Compiler(), nullptr, 2047, "", false);
    body.Register(&view);
  }
  void TearDown() override {
    body.Forget(&view);
    Choosers::TearDown();
  }
  std::string Text() {
    char text[2048] = {};
    view.GetReceivers(2047, text);
    return text;
  }
  qk_sdiv::CReceiversView view;
};

TEST_F(Receivers, AStringOfThreeNamesLoadsThreeEntriesAndReadsBackInOrder) {
  view.SetReceivers(2047, " third,first , other.gauge, , second");
  // Reading ends at the first empty part, so "second" after ", ," is lost and three of the four
  // names remain. The order of the text is kept.
  EXPECT_EQ((std::vector<std::string>{"third", "first", "other.gauge"}), Lines(*view.List));
  EXPECT_EQ("third, first, other.gauge", Text());
  EXPECT_NE(nullptr, view.List->Item(0)->Icon);  // an instrument: its class's icon
  // An external name has no class here to take an icon from, so code that draws the list must
  // expect a null Icon.
  EXPECT_EQ(nullptr, view.List->Item(2)->Icon);
  // Loading also hands the first entry to the chooser.
  EXPECT_EQ("third", view.Chooser->Instrument());
  // The first part of this text is already empty, so the result is an empty list, and the entries
  // loaded before are gone.
  view.SetReceivers(2047, std::string(2000, ',').c_str());
  EXPECT_EQ("", Text());
}

TEST_F(Receivers, AppendRefusesAListedNameAndReplacesALeadingStar) {
  view.SetReceivers(2047, "first, second");
  view.Chooser->SetInstrument(63, "second");
  ::testing::internal::CaptureStderr();
  // The name is already in the list, so the command leaves the list alone and only reports the
  // fact on standard error.
  CommandTo(view, qk_sdiv::cmAppendReceiver);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Receiver je již definován !")) << log;
  EXPECT_EQ("first, second", Text());

  // A star standing first gives way to the first real receiver: the result is "third" and not "*,
  // third".
  view.SetReceivers(2047, "*");
  view.Chooser->SetInstrument(63, "third");
  CommandTo(view, qk_sdiv::cmAppendReceiver);
  EXPECT_EQ("third", Text());
  view.Chooser->SetInstrument(63, "first");
  // Insert puts the name before the selected entry and selects the new one, while append adds at
  // the end. "first" thus lands at index 0, ahead of "third".
  CommandTo(view, qk_sdiv::cmInsertReceiver);
  EXPECT_EQ("first, third", Text());
  EXPECT_EQ(0, view.List->GetSel());
  // A confirmed instance of the chooser appends too.
  view.Chooser->SetInstrument(63, "second");
  // The notification goes to the chooser and not to the receivers view, so this also checks that
  // the chooser passes it on to its owner.
  vcont::SendNotification(view.Chooser, view.Chooser->Instances, vcont::ncSelectionConfirmed);
  EXPECT_EQ("first, third, second", Text());
}

TEST_F(Receivers, DeletingTheLastReceiverDisablesInsertDeleteAndDeleteList) {
  view.SetReceivers(2047, "first, second");
  EXPECT_FALSE(view.Delete->IsDisabled());
  // The last entry is selected on purpose: once index 1 is deleted, the selection has to move to
  // 0, which lets the next delete command work without a new choice.
  view.List->SetSel(1);
  CommandTo(view, qk_sdiv::cmDeleteReceiver);  // the question's default: yes
  EXPECT_EQ("first", Text());
  EXPECT_EQ(0, view.List->GetSel());
  CommandTo(view, qk_sdiv::cmDeleteReceiver);
  EXPECT_EQ("", Text());
  EXPECT_TRUE(view.Insert->IsDisabled());
  EXPECT_TRUE(view.Delete->IsDisabled());
  EXPECT_TRUE(view.DeleteList->IsDisabled());
  // Append stays enabled on an empty list, since it is the way to start a new one.
  EXPECT_FALSE(view.Append->IsDisabled());
  view.SetReceivers(2047, "first, second, third");
  // Loading names enables the buttons again, so their state follows the contents of the list and
  // not just the delete commands.
  EXPECT_FALSE(view.DeleteList->IsDisabled());
  CommandTo(view, qk_sdiv::cmDeleteReceivers);
  EXPECT_EQ("", Text());
  EXPECT_TRUE(view.Delete->IsDisabled());
}

TEST_F(Receivers, ReceiversHandedToACompiledProbeAreWrittenBackAndCompile) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process. A fresh copy would
  // have its own data and not the running probe's list, so a null handle is a failure here.
  void* library = dlopen((host->RunDir / "qkt_instr_edit.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, library) << dlerror();
  using TListeners = vlist::CList* (*)(qk_vinst::CInstrument*);
  auto listenersOf = reinterpret_cast<TListeners>(dlsym(library, "ProbeListeners"));
  ASSERT_NE(nullptr, listenersOf);
  vlist::CList* listeners = listenersOf(host->Instrument("first"));
  ASSERT_NE(nullptr, listeners);
  // The list belongs to the probe "first". SetData turns its receivers into names, and GetData
  // later writes the edited names back into the same list.
  view.SetData(listeners);
  EXPECT_EQ("second, third", Text());
  // The new text mixes an instance with the names left and self, so receivers of other kinds have
  // to survive the way through the list and back into source too.
  view.SetReceivers(2047, "third, left, self");
  view.GetData(listeners);
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  EXPECT_NE(std::string::npos, first.find("listeners = third, left, self;")) << first;
  for (const auto& m : messages) EXPECT_FALSE(m.Error) << m.Text;
  // Equal texts show that writing the source a second time changes nothing.
  EXPECT_EQ(first, second);
  // The host's instruments live as long as the process, so the probe gets its first receivers back
  // for the tests that follow.
  view.SetReceivers(2047, "second, third");
  view.GetData(listeners);
  // Gives back the reference taken by dlopen; the library itself stays loaded through the
  // reference held before it.
  dlclose(library);
}

TEST_F(Receivers, TheDialogsWriteBackOnOkOnly) {
  // The buffer is both input and output: the dialog starts from its text and overwrites it only on
  // OK. The 127 passed along leaves one byte for the closing zero.
  char name[128] = "first";
  ASSERT_TRUE(Run([&] { EXPECT_TRUE(qk_sdiv::DoInstrumentDialogBox(TRect{100, 100, 0, 0}, nullptr, host->Compiler(),
                                                                  127, name, 2047, "", false)); },
                  {[&] {
                     // The dialog call does not return while the window is open, so the steps have
                     // to find its view among the background's windows.
                     auto* v = InModalWindow<qk_sdiv::CInstrumentView>();
                     ASSERT_NE(nullptr, v);
                     EXPECT_EQ("first", v->NameBox->Text());
                     auto* w = dynamic_cast<vwin::CWindow*>(view::PBackground->Children().front());
                     ASSERT_NE(nullptr, w);
                     EXPECT_EQ("Seznam přístrojů"_cz, w->WinTitle());
                     EXPECT_EQ(qk_sdiv::kListDialogOptions, w->Style());
                     EXPECT_EQ(100, w->Rect.x);
                     EXPECT_EQ(100, w->Rect.y);
                     // The rectangle passed in gave only the position, with zero width and height;
                     // the dialog sets its own size.
                     EXPECT_EQ(410, w->Rect.w);
                     EXPECT_EQ(350, w->Rect.h);
                     std::vector<std::pair<std::string, TRect>> buttons;
                     for (view::CView* c : w->Children())
                       if (auto* b = dynamic_cast<vcont::CButton*>(c)) buttons.push_back({b->Text(), b->Rect});
                     ASSERT_EQ(2u, buttons.size());
                     // The view spans x from 10 to 310, so the buttons start 10 to the right of
                     // it. They stand one under the other, at y 10 and 45.
                     EXPECT_EQ(320, buttons[0].second.x);
                     EXPECT_EQ(10, buttons[0].second.y);
                     EXPECT_EQ(80, buttons[0].second.w);
                     EXPECT_EQ(45, buttons[1].second.y);
                     EXPECT_EQ(10, v->Rect.x);
                     EXPECT_EQ(300, v->Rect.w);
                     ExpectGolden("editors/instrument_dialog", vtest::WindowImage(w), 0, 0.02);
                     v->NameBox->SetText("third");
                   },
                   [&] { view::PBackground->Children().front()->MakeEvent(vcore::evBroadcast, vcore::cmOK); }}));
  EXPECT_STREQ("third", name);
  ASSERT_TRUE(Run([&] { EXPECT_FALSE(qk_sdiv::DoInstrumentDialogBox(TRect{100, 100, 0, 0}, nullptr,
                                                                   host->Compiler(), 127, name, 2047, "", false)); },
                  {[&] { InModalWindow<qk_sdiv::CInstrumentView>()->NameBox->SetText("second"); },
                   [&] { view::PBackground->Children().front()->MakeEvent(vcore::evBroadcast, vcore::cmClose); }}));
  EXPECT_STREQ("third", name);

  // The receivers box's button opens the receivers dialog.
  qk_sdiv::CReceiversBox box;
  char text[2048] = {};
  // Reading before Init must give an empty string, so an owner may ask a box that has not been set
  // up yet.
  box.GetReceivers(2047, text);
  EXPECT_STREQ("", text);  // before Init
  box.Init(TRect{10, 280, 300, 0}, host->Compiler(), 2047, "first", 2047, "", false);
  body.Register(&box);
  ASSERT_TRUE(Run([&] { CommandTo(box, qk_sdiv::cmSelectInstrument); },
                  {[&] {
                     auto* r = InModalWindow<qk_sdiv::CReceiversView>();
                     ASSERT_NE(nullptr, r);
                     // The dialog already lists the box's own "first"; appending "second" and
                     // confirming brings both back into the box.
                     r->Chooser->SetInstrument(63, "second");
                     CommandTo(*r, qk_sdiv::cmAppendReceiver);
                   },
                   [&] { view::PBackground->Children().front()->MakeEvent(vcore::evBroadcast, vcore::cmOK); }}));
  box.GetReceivers(2047, text);
  EXPECT_STREQ("first, second", text);
  body.Forget(&box);
}

TEST_F(Receivers, TheInstrumentBoxOpensItsDialogUnderItselfByButtonAndCtrlEnter) {
  // The box needs the room the common view takes up. The view is registered again at the end,
  // because TearDown expects to find it there.
  body.Forget(&view);
  qk_sdiv::CInstrumentBox box;
  char name[128] = {};
  box.GetInstrument(127, name);
  EXPECT_STREQ("", name);  // before Init
  box.Init(TRect{10, 40, 300, 0}, host->Compiler(), 127, " first ", 2047, "probe", true);
  body.Register(&box);
  // The height is read after Init, which was given 0 and sets the real one. The point is the box's
  // lower left corner, made absolute to compare with the dialog's place.
  std::int32_t x = 0, y = box.Rect.h;
  box.ConvertToAbs(x, y);
  // Both ways of opening run through the same checks of place and contents; only the opening
  // action and the name picked differ.
  const auto choose = [&](const std::function<void()>& open, const char* pick) {
    return Run(open, {[&] {
                        auto* w = dynamic_cast<vwin::CWindow*>(view::PBackground->Children().front());
                        ASSERT_NE(nullptr, w);
                        EXPECT_EQ(x, w->Rect.x);
                        EXPECT_EQ(y, w->Rect.y);
                        auto* v = InModalWindow<qk_sdiv::CInstrumentView>();
                        EXPECT_EQ((std::vector<std::string>{"<none>", "first", "second", "third"}),
                                  Lines(*v->Instances));
                        v->NameBox->SetText(pick);
                      },
                      [&] { view::PBackground->Children().front()->MakeEvent(vcore::evBroadcast, vcore::cmOK); }});
  };
  ASSERT_TRUE(choose([&] { CommandTo(box, qk_sdiv::cmSelectInstrument); }, "second"));
  box.GetInstrument(127, name);
  EXPECT_STREQ("second", name);
  ASSERT_TRUE(choose([&] { KeyTo(box, vcore::VK_RETURN, '\n', vcore::kcCtrl); }, "<none>"));
  box.GetInstrument(127, name);
  EXPECT_STREQ("", name);
  body.Forget(&box);
  body.Register(&view);
}

TEST_F(Receivers, AConfirmedInstanceConfirmsTheInstrumentPopUp) {
  qk_sdiv::CInstrumentPopUpBox box;
  box.Init(TRect{10, 285, 200, 20}, host->Compiler(), 63, "first", 2047, "probe", false);
  body.Register(&box);
  EXPECT_EQ("first", box.GetText());
  ASSERT_TRUE(Run([&] { Click(box, box.Rect.w - 4, 4); },
                  {[&] {
                     EXPECT_EQ("first", box.View->NameBox->Text());
                     box.View->Instances->SetSel(2);
                     // No OK step follows: confirming an instance must close the pop-up and take
                     // the name over by itself, or the run would not end as expected.
                     vcont::SendNotification(box.View, box.View->Instances, vcont::ncSelectionConfirmed);
                   }}));
  char name[64] = {};
  box.GetInstrument(63, name);
  EXPECT_STREQ("third", name);
  body.Forget(&box);
}

TEST_F(Receivers, TheReceiversPopUpEditsItsTextAndCancelKeepsIt) {
  body.Forget(&view);  // room for the box
  qk_sdiv::CReceiversPopUpBox box;
  box.Init(TRect{10, 10, 260, 20}, host->Compiler(), 79, "listeners", 2047, "first, second", 2047, "", false);
  body.Register(&box);
  EXPECT_EQ("first, second", box.GetText());
  // The same edit is made each time and only the closing command differs, so a difference in the
  // text comes from OK or cancel alone.
  const auto open = [&](bool ok) {
    return Run([&] { Click(box, box.Rect.w - 4, 4); },
               {[&] {
                  // On the second opening this also shows that the "third" appended before the
                  // cancel did not stay in the view: the list is loaded afresh from the box's
                  // text.
                  EXPECT_EQ((std::vector<std::string>{"first", "second"}), Lines(*box.View->List));
                  box.View->Chooser->SetInstrument(63, "third");
                  CommandTo(*box.View, qk_sdiv::cmAppendReceiver);
                },
                [&] { box.Pane->MakeEvent(vcore::evCommand, ok ? qk_sdiv::cmPopUpOK : qk_sdiv::cmPopUpCancel); }});
  };
  // Cancel has to come first, because after OK the box would hold three names and the check inside
  // open would fail.
  ASSERT_TRUE(open(false));
  EXPECT_EQ("first, second", box.GetText());
  ASSERT_TRUE(open(true));
  char text[2048] = {};
  box.GetReceivers(2047, text);
  EXPECT_STREQ("first, second, third", text);
  body.Forget(&box);
  body.Register(&view);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
