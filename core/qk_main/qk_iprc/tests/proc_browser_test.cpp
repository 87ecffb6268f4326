// The procedure browser over the compiled procedure fixture in the
// editors' test host: the instrument tree, the procedure lists of the
// probes (described, and from an entry list), reading call texts back and
// texts that change nothing, building the call, the box's modal window,
// and a built call compiled into the application and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "procedures_fixture.h"
#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_iprc/proc_browser.h"
#include "qk_iprc/proc_entries.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/parameters.h"
#include "qk_sdi_/sdi_.h"
#include "qk_vinst/instrument.h"
#include "golden_files.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vtest.h"

namespace {

using namespace qk_iprc;
namespace fs = std::filesystem;

constexpr char kCall[] = "probe2.SetLevel(2 * x, &level)";

class Browser : public qk_iprc_tests::CProceduresSuite {
 protected:
  void SetUp() override {
    CProceduresSuite::SetUp();
    window = host->Window(600, 400);
  }
  void TearDown() override {
    Close();
    CProceduresSuite::TearDown();
  }
  // A pane of the edited instrument probe1 in the test's window.
  void Open(const std::string& call = "", vlist::CBList* entries = nullptr, const std::string& classes = "") {
    Close();
    pane = std::make_unique<CProcedureBrowserPane>();
    std::strcpy(callBuffer, call.c_str());
    pane->Init(vcore::TRect{0, 0, 580, 380}, host->Compiler(), nullptr, host->Instrument("probe1"), entries,
               DWORD(classes.size()), classes.c_str(), sizeof callBuffer - 1, callBuffer);
    window->Register(pane.get());
  }
  void Close() {
    if (pane == nullptr) return;
    window->Forget(pane.get());
    pane->Done();
    pane.reset();
  }
  std::string Selected() {
    vcont::CTreeViewerTreeElem* e = pane->Tree->GetSelectedItem();
    return e != nullptr ? e->Text : "";
  }
  void SelectInTree(const std::string& text) {
    for (vcont::CTreeViewerTreeElem* e = pane->Tree->GetFirst(); e != nullptr; e = pane->Tree->GetNext(e))
      if (e->Text == text && e->Parent() != nullptr) {
        pane->Tree->SelectItem(e, true);
        return;
      }
    ADD_FAILURE() << "no item " << text;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= pane->List->Count(); ++i) out.push_back(pane->List->GetString(i));
    return out;
  }
  vgr::TIcon IconOf(const std::string& start) {
    for (std::int32_t i = 0; i < pane->List->Count(); ++i)
      if (pane->List->Item(i)->Text.rfind(start, 0) == 0) return pane->List->Item(i)->Icon;
    ADD_FAILURE() << "no line " << start;
    return nullptr;
  }
  // The list's notification of a moved selection.
  void ListMoved() {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncSelectionMoved;
    ev.Data = pane->List;
    pane->ReceiveEvent(&ev);
  }
  static void CommandTo(view::CView& v, std::uint32_t command) {
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = command;
    v.ReceiveEvent(&ev);
  }
  std::string Line() { return pane->List->GetSelIndex() > 0 ? pane->List->GetString(pane->List->GetSelIndex()) : ""; }
  std::vector<std::string> Values() {
    std::vector<std::string> out;
    for (DWORD r = 1;; ++r) {
      CEditorParamListElem* p = nullptr;
      if (!pane->Sheet->GetParameter(r, p)) break;
      const char* chars = nullptr;
      DWORD length = 0;
      utilkit::DStrGet(p->Value, chars, length);
      out.emplace_back(chars != nullptr ? chars : "", length);
    }
    return out;
  }
  static qk::INT Receiver(const char* name) {
    qk::INT handle = -1;
    host->Compiler()->Administrator.GetReceiverHandle(63, name, true, handle);
    return handle;
  }
  vwin::CWindow* window = nullptr;
  std::unique_ptr<CProcedureBrowserPane> pane;
  char callBuffer[2048] = "";
};

TEST_F(Browser, TheTreeHoldsTheClassesWithTheirInstrumentsAndSelf) {
  Open();
  std::vector<std::string> classes;
  for (const auto& root : pane->Tree->Roots()) {
    classes.push_back(root->Text);
    if (root->Text != "probe") continue;
    ASSERT_EQ(2u, root->Children().size());
    const auto& self = root->Children()[0];
    EXPECT_EQ(qk_keyw::kwSELF, self->Text);
    EXPECT_EQ(vgr::CaptionFont(), self->Font);
    EXPECT_EQ(std::uint32_t(Receiver("probe1")), self->Id);
    EXPECT_EQ("probe2", root->Children()[1]->Text);
    EXPECT_EQ(std::uint32_t(Receiver("probe2")), root->Children()[1]->Id);
  }
  EXPECT_EQ((std::vector<std::string>{"panel", "probe"}), classes);
  // A class filter keeps only the named classes.
  Open("", nullptr, "probe");
  ASSERT_EQ(1u, pane->Tree->Roots().size());
  EXPECT_EQ("probe", pane->Tree->Roots()[0]->Text);
}

TEST_F(Browser, AProbesListShowsItsEventUserAndNativeProceduresWithTheirIcons) {
  Open();
  SelectInTree(qk_keyw::kwSELF);
  EXPECT_STREQ("probe1", pane->ListedName);
  EXPECT_EQ(qk_bmp::piTreeProcEvent, IconOf("OnActivate"));
  EXPECT_EQ(qk_bmp::piTreeProcUser, IconOf("Filter"));
  EXPECT_EQ(qk_bmp::piTreeProcUser, IconOf("Store"));
  EXPECT_EQ(qk_bmp::piTreeProcNative, IconOf("SetLevel"));
  SelectInTree("probe2");
  EXPECT_STREQ("probe2", pane->ListedName);
  EXPECT_EQ(qk_bmp::piTreeProcNative, IconOf("SetLevel"));
  EXPECT_EQ(qk_bmp::piTreeProcNative, IconOf("GetCaption"));
  for (const std::string& line : Lines()) EXPECT_NE(0u, line.find("Filter")) << line;
  // A class item lists nothing and leaves the list.
  const std::size_t lines = Lines().size();
  pane->Tree->SelectItem(pane->Tree->Roots()[0].get(), true);
  EXPECT_EQ(lines, Lines().size());
}

TEST_F(Browser, ACallIsReadBackAndBuiltAgain) {
  Open(kCall);
  EXPECT_EQ("probe2", Selected());
  EXPECT_EQ(0u, Line().rfind("SetLevel(", 0)) << Line();
  EXPECT_EQ((std::vector<std::string>{"2 * x", "&level"}), Values());
  EXPECT_EQ(kCall, pane->Procedure());
  char out[64] = "";
  pane->GetProcedure(20, out);  // within the caller's capacity
  EXPECT_EQ(std::string(kCall).substr(0, 21), out);
  // The browser entries last only while a text is read back.
  EXPECT_EQ(0u, pane->BrowserEntries.count);
  // A literal argument is left empty; an edited value goes into the call.
  pane->SetProcedure(255, "probe2.SetLevel(5, &x)");
  EXPECT_EQ((std::vector<std::string>{"", "&x"}), Values());
  pane->Sheet->SetValue(1, "level + 1");
  EXPECT_EQ("probe2.SetLevel(level + 1, &x)", pane->Procedure());
  // Elements with an index are rebuilt with the index's text.
  pane->SetProcedure(255, "probe2.SetLevel(samples[1 + 1], &samples[2])");
  EXPECT_EQ((std::vector<std::string>{"samples[ 1 + 1 ]", "&samples[ 2 ]"}), Values());
  // The edited instrument's own call selects "self".
  pane->SetProcedure(255, "probe1.SetLevel(x, &level)");
  EXPECT_EQ(qk_keyw::kwSELF, Selected());
  EXPECT_EQ("SetLevel(x, &level)", pane->Procedure());
  // A procedure of the edited instrument is written without its name.
  SelectInTree(qk_keyw::kwSELF);
  for (std::int32_t i = 1; i <= pane->List->Count(); ++i)
    if (pane->List->GetString(i).rfind("Clear", 0) == 0) pane->List->SetSelIndex(i);
  EXPECT_EQ(std::vector<std::string>{}, Values());  // a new list empties the grid
  ListMoved();
  EXPECT_EQ("Clear()", pane->Procedure());
  // The selected line's parameters come into the grid.
  for (std::int32_t i = 1; i <= pane->List->Count(); ++i)
    if (pane->List->GetString(i).rfind("SetLevel", 0) == 0) pane->List->SetSelIndex(i);
  ListMoved();
  EXPECT_EQ((std::vector<std::string>{"", ""}), Values());
  EXPECT_EQ("SetLevel(, )", pane->Procedure());
}

TEST_F(Browser, TextsThatCannotBeShownLeaveTheBrowserAsItWas) {
  Open(kCall);
  const std::vector<std::string> texts = {
      "SetLevel(2 * x, &level)",              // no instrument in front
      "probe2.GetCaption()",                  // a described result part
      "probe1.Store(level)",                  // a specific number letter
      "probe2.SetLevel(2 * x, level)",        // a value for a reference
      "probe2.SetLevel(samples, &level)",     // a whole array for a number
      "nobody.SetLevel(2 * x, &level)",       // an unknown instrument
      "probe2.Unknown(1)",                    // an unknown procedure
      "probe2.SetLevel(2 * x, &level",        // broken arguments
      "probe2.SetLevel(2 * , &level)",
      "probe2.SetLevel(2 * x, &level) + 1",   // more than a call
      "probe2.SetLevel(2 * x, &undefined_one)",
      "probe2",
      "",
      "probe2.SetLevel(" + std::string(2000, '1') + ", &level)",
      std::string(2000, 'a'),
  };
  for (const std::string& text : texts) {
    pane->SetProcedure(DWORD(text.size()), text.c_str());
    EXPECT_EQ("probe2", Selected()) << text;
    EXPECT_EQ(0u, Line().rfind("SetLevel(", 0)) << text;
    EXPECT_EQ((std::vector<std::string>{"2 * x", "&level"}), Values()) << text;
    EXPECT_EQ(0u, pane->BrowserEntries.count) << text;
  }
  EXPECT_TRUE(qk_iprc_tests::Boxes().empty());
  // Nothing was left on the compiler's source stack.
  EXPECT_EQ(0u, host->Compiler()->SourceDepth());
}

TEST_F(Browser, TheEditedInstrumentWithAnEntryListShowsTheEntriesHeaders) {
  vlist::CBList entries;
  for (const auto& [kind, header, enabled] :
       std::vector<std::tuple<qk_desc::TDescribeProcedureKind, std::string, bool>>{
           {qk_desc::pekEvent, "OnActivate()", true},
           {qk_desc::pekEvent, "OnTimer()", false},
           {qk_desc::pekPrivate, "Store( v : real )", true}}) {
    auto* e = new CEditorProcListElem;
    e->Init(enabled, kind, 0, "", DWORD(header.size() - 1), header.c_str(), nullptr);
    entries.Append(e);
  }
  Open("", &entries);
  SelectInTree(qk_keyw::kwSELF);
  EXPECT_EQ((std::vector<std::string>{"OnActivate()", "OnTimer()", "Store( v : real )"}), Lines());
  EXPECT_EQ(qk_bmp::piTreeProcEvent, IconOf("OnActivate"));
  EXPECT_EQ(qk_bmp::piTreeProcDisable, IconOf("OnTimer"));
  EXPECT_EQ(qk_bmp::piTreeProcUser, IconOf("Store"));
  // The entries are not browser entries: a call of them is not read back.
  pane->SetProcedure(255, "probe1.Store(level)");
  EXPECT_EQ(-1, pane->List->GetSel());
  // Another instrument lists its own description.
  SelectInTree("probe2");
  EXPECT_EQ(qk_bmp::piTreeProcNative, IconOf("SetLevel"));
  Close();
  DisposeEntries(entries);
}

TEST_F(Browser, WithoutASelectedLineTheCallIsEmpty) {
  Open(kCall);
  pane->List->SetSelIndex(0);
  EXPECT_EQ((std::vector<std::string>{"2 * x", "&level"}), Values());
  EXPECT_EQ("", pane->Procedure());
}

TEST_F(Browser, TheBoxsWindowWritesBackOnOkOnly) {
  CProcedureBrowserBox box;
  box.Init(vcore::TRect{10, 10, 300, 0}, host->Compiler(), nullptr, host->Instrument("probe1"), 1023, "", 0, "");
  window->Register(&box);
  EXPECT_EQ(box.Edit->Rect.h, box.Rect.h);
  EXPECT_EQ(300 - kBrowseButtonWidth, box.Edit->Rect.w);
  const auto pick = [&](CProcedureBrowser& w) {
    EXPECT_EQ(qk_sdi_::_ProcedureBrowser, w.WinTitle());
    w.SetProcedure(255, kCall);
    w.Pane->Sheet->SetValue(1, "x");
  };
  // Cancel leaves the box's text; OK puts the call in; the key opens it too.
  std::size_t ran = vtest::RunWithSteps<CProcedureBrowser>(
      [&] { CommandTo(box, cmBrowseProcedures); }, {pick, [](CProcedureBrowser& w) { vtest::ClickOn(w, *w.Cancel); }},
      &host->Background());
  EXPECT_EQ(2u, ran);
  char text[256] = "";
  box.GetProcedure(255, text);
  EXPECT_STREQ("", text);
  ran = vtest::RunWithSteps<CProcedureBrowser>(
      [&] { CommandTo(box, cmBrowseProcedures); }, {pick, [](CProcedureBrowser& w) { vtest::ClickOn(w, *w.OK); }},
      &host->Background());
  EXPECT_EQ(2u, ran);
  box.GetProcedure(255, text);
  EXPECT_STREQ("probe2.SetLevel(x, &level)", text);
  ran = vtest::RunWithSteps<CProcedureBrowser>(
      [&] {
        vcore::TEvent key;
        key.Kind = vcore::evKeyDown;
        key.Code = kBrowseKey;
        box.ReceiveEvent(&key);
      },
      {[](CProcedureBrowser& w) {
         // The window opens on the box's text.
         EXPECT_EQ("(x, &level)", w.Pane->Sheet->ArgumentsText());
         vtest::ClickOn(w, *w.Cancel);
       }},
      &host->Background());
  EXPECT_EQ(1u, ran);
  window->Forget(&box);
  box.Done();
}

TEST_F(Browser, ThePopUpBoxEditsTheCallThroughItsPane) {
  CProcedureBrowserPopUpBox box;
  box.Init(vcore::TRect{10, 10, 300, 22}, host->Compiler(), nullptr, host->Instrument("probe1"), nullptr, 0, "",
           sizeof kCall - 2, kCall);
  window->Register(&box);
  char text[256] = "";
  box.GetProcedure(255, text);
  EXPECT_STREQ(kCall, text);
  ASSERT_NE(nullptr, box.Pane);
  EXPECT_LE(kPopUpPaneWidth, box.Pane->Rect.w);  // at least; as wide as the pop-up
  EXPECT_EQ(kPopUpPaneHeight, box.Pane->Rect.h);
  EXPECT_EQ((std::vector<std::string>{"2 * x", "&level"}), [&] {
    std::vector<std::string> out;
    for (DWORD r = 1; r <= box.Pane->Sheet->ParameterCount(); ++r) {
      CEditorParamListElem* p = nullptr;
      box.Pane->Sheet->GetParameter(r, p);
      const char* chars = nullptr;
      DWORD length = 0;
      utilkit::DStrGet(p->Value, chars, length);
      out.emplace_back(chars != nullptr ? chars : "", length);
    }
    return out;
  }());
  // The property string goes to the pane and comes back from it.
  vdstr::TDStringA* value = nullptr;
  const std::string other = "probe2.SetLevel(x, &level)";
  utilkit::DStrAssignChars(value, other.data(), DWORD(other.size()));
  box.SetPropertyString(value);
  box.GetPropertyString(value);
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  EXPECT_EQ(other, std::string(chars, length));
  void* block = value;
  rtbase::StorageFree(block);
  box.SetProcedure(255, "  probe2.Clear() ");
  box.GetProcedure(255, text);
  EXPECT_STREQ("probe2.Clear()", text);
  // Dropped, the pane reads the box's text; a double click on a line
  // confirms the pop-up, whose call becomes the box's text.
  box.SetProcedure(255, kCall);
  const std::size_t ran = vtest::RunWithSteps([&] { box.DoListBox(); },
                                              {[&] {
                                                 EXPECT_EQ("probe2", [&] {
                                                   vcont::CTreeViewerTreeElem* e = box.Pane->Tree->GetSelectedItem();
                                                   return e != nullptr ? e->Text : std::string();
                                                 }());
                                                 box.Pane->Sheet->SetValue(1, "level");
                                                 vcore::TEvent ev;
                                                 ev.Kind = vcore::evCommand;
                                                 ev.Code = vcont::ncSelectionConfirmed;
                                                 ev.Data = box.Pane->List;
                                                 box.Pane->ReceiveEvent(&ev);
                                               }});
  EXPECT_EQ(1u, ran);
  box.GetProcedure(255, text);
  EXPECT_STREQ("probe2.SetLevel(level, &level)", text);
  window->Forget(&box);
  box.Done();
}

TEST_F(Browser, TheWindowKeepsItsButtonsAtTheRightEdgeAndItsSplittersBarsAreRaisedDoubleFrames) {
  QImage picture;
  char call[1024] = "";
  std::strcpy(call, kCall);
  vcom::CRect at;
  at.Init(30, 30, 0, 0);
  auto* browser = new CProcedureBrowser;
  browser->Init(at, host->Compiler(), nullptr, host->Instrument("probe1"), 0, "", 1023, call);
  std::int32_t cw = 0, ch = 0;
  browser->GetClientSize(cw, ch);
  EXPECT_EQ(kBrowserWidth, browser->Rect.w);
  EXPECT_EQ(qk_sdi_::_ProcedureBrowser, browser->WinTitle());
  EXPECT_EQ(cw - kBrowserButtonFromRight, browser->OK->Rect.x);
  EXPECT_EQ(kBrowserCancelY, browser->Cancel->Rect.y);
  EXPECT_EQ(cw - kBrowserButtonsRoom - 2 * kBrowserInset, browser->Pane->Rect.w);
  EXPECT_NEAR(kInnerSplitRatio, browser->Pane->Inner->Ratio, 0.01);
  browser->NewRect(vcore::TRect{30, 30, kBrowserWidth + 100, kBrowserHeight + 40});
  EXPECT_EQ(cw + 100 - kBrowserButtonFromRight, browser->OK->Rect.x);
  EXPECT_EQ(cw + 100 - kBrowserButtonFromRight, browser->Cancel->Rect.x);
  EXPECT_EQ(cw + 100 - kBrowserButtonsRoom - 2 * kBrowserInset, browser->Pane->Rect.w);
  browser->NewRect(vcore::TRect{30, 30, kBrowserWidth, kBrowserHeight});
  // The bars: an outer frame in the inner shades, an inner one in the
  // top and bottom shadow colours.
  const std::size_t ran = vtest::RunWithSteps(
      [&] { host->Background().RunModal(browser, view::rmAsIs); },
      {[&] {
         picture = vtest::WindowImage(browser);
         browser->EndModal(vcore::cmCancel);
       }});
  EXPECT_EQ(1u, ran);
  CBrowserSplitter& inner = *browser->Pane->Inner;
  const vgr::TGContext* gc = inner.GetPGContext(view::gckStatus);
  // The bar lies just above the list.
  std::int32_t x = 0, y = -inner.BarThickness;
  browser->Pane->List->ConvertToAbs(x, y);
  // ... in the window's picture, which starts at the window's frame,
  // outside its client area.
  std::int32_t wx = 0, wy = 0;
  browser->ConvertToAbs(wx, wy);
  std::int32_t cx = 0, cy = 0;
  browser->GetClientOffset(cx, cy);
  x -= wx - cx;
  y -= wy - cy;
  const auto colour = [&](std::int32_t px, std::int32_t py) {
    const QRgb c = picture.pixel(px, py);
    return vgr::TColor(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
  };
  EXPECT_EQ(gc->TShadowAlt, colour(x + 10, y));
  EXPECT_EQ(gc->TShadow, colour(x + 10, y + 1));
  EXPECT_EQ(gc->BShadow, colour(x + 10, y + inner.BarThickness - 2));
  EXPECT_EQ(gc->BShadowAlt, colour(x + 10, y + inner.BarThickness - 1));
  EXPECT_STREQ(kCall, call);  // Cancel writes nothing back
  browser->Done();
  delete browser;
  ExpectGoldenAt(qk_iprc_tests::GoldenPath("procedure_browser"), picture, 0, 0.02);
}

// The call the browser builds, compiled into the application as a
// statement of a procedure of probe1, and read back from the new module.
class BrowserIntoTheApplication : public Browser {};

TEST_F(BrowserIntoTheApplication, TheBuiltCallCompilesAndReadsBack) {
  Open(kCall);
  pane->Sheet->SetValue(1, "x + 1");
  const std::string call = pane->Procedure();
  ASSERT_EQ("probe2.SetLevel(x + 1, &level)", call);
  Close();
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  const std::string anchor = "end_probe;";
  const std::size_t at = first.find(anchor);
  ASSERT_NE(std::string::npos, at);
  first.insert(at, "procedure Go();\r\nbegin\r\n  " + call + "\r\nend_procedure;\r\n");
  const fs::path file = fs::temp_directory_path() / ("qk_iprc_call_" + std::to_string(::getpid()) + ".qk");
  {
    std::ofstream out(file, std::ios::binary);
    out << first;
  }
  const bool compiled = host->Compile(file);
  fs::remove(file);
  std::string texts;
  for (const auto& m : host->Messages) texts += m.Text + "\n";
  ASSERT_TRUE(compiled) << host->Error << "\n" << texts;
  // The new module's probe1 holds the procedure; the browser over the new
  // compiler reads the call back.
  bool found = false;
  for (vlist::CListElem* l = host->Instrument("probe1")->Procedures.first; l != nullptr; l = l->next)
    found = found || std::strncmp(static_cast<qk_proc::CProcedureListElem*>(l)->Decoration, "Go#", 3) == 0;
  EXPECT_TRUE(found);
  Open(call);
  EXPECT_EQ("probe2", Selected());
  EXPECT_EQ((std::vector<std::string>{"x + 1", "&level"}), Values());
  EXPECT_EQ(call, pane->Procedure());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
