// Instruments dragged onto the source view (the drag records the palette
// makes): the hovered line is marked, a dropped class leaves the text the
// compiler writes for a new instrument of it at that line, a dragged tree
// element only removes the mark, and a creator whose preparation fails
// shows its reason and changes nothing. Also Paste of the view's menu
// following the clipboard when the window hears of a change (event 261).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide_host.h"
#include "qk_comp/compiler.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
#include "qke_com/file_services.h"
#include "qke_com/instrument_services.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"
#include "utilkit/clipboard.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "w32/clipboard.h"

using namespace qke_com;

namespace source_drops_tests {

namespace fs = std::filesystem;

class SourceDrops : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    hello = host.CopyExample("hello/hello.qk");
    ASSERT_EQ(0u, ide->FileServices->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, hello.c_str()));
    view = ide->SourceView;
    original = Text();
  }
  std::string Text() {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    view->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
      out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
  }
  const TInstrumentClassEntry* ClassEntry(const char* name) {
    CInstrumentServices* s = ide->InstrumentServices;
    for (qk::DWORD i = 0; i < s->ClassCount; ++i)
      if (std::string(s->ClassTable[i].Name) == name) return &s->ClassTable[i];
    return nullptr;
  }
  // The record at the middle of a line of the view (the first visible
  // line is 0 here).
  void Send(TDragRecord& r, qk::DWORD line) {
    std::int32_t x = 20, y = std::int32_t(line) * view->LineHeight + view->LineHeight / 2;
    view->ConvertToAbs(x, y);
    std::int32_t dx = 0, dy = 0, cx = 0, cy = 0;
    ide->ConvertToAbs(dx, dy);
    ide->GetClientOffset(cx, cy);
    vtest::DragMessage(ide, x - dx + cx, y - dy + cy, &r);
  }
  qk::DWORD Instruments() { return ide->Compiler != nullptr ? ide->Compiler->Administrator.Items() : 0; }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  CSourceTextView* view = nullptr;
  fs::path hello;
  std::string original;
};

TEST_F(SourceDrops, AMeterDroppedOnALineWritesItsTextThereAndTheMarkFollowsThePointer) {
  const qk::DWORD before = Instruments();
  TDragRecord r;
  r.Kind = dkClass;
  r.Item = const_cast<TInstrumentClassEntry*>(ClassEntry("meter"));
  ASSERT_NE(nullptr, r.Item);
  r.Phase = dpOver;
  Send(r, 3);
  EXPECT_EQ(3u, view->DropLine);
  EXPECT_TRUE(view->DragShown);
  EXPECT_EQ(3u, view->Line);
  // Moving on: the mark goes with the pointer, nothing is left on line 3.
  Send(r, 5);
  EXPECT_EQ(5u, view->DropLine);
  EXPECT_EQ(5u, view->Line);
  view->SetLineIndex(3, 0);
  EXPECT_FALSE(view->IsMarked());
  view->SetLineIndex(5, 0);
  r.Phase = dpDropped;
  Send(r, 5);
  host.Settle();
  EXPECT_FALSE(view->DragShown);
  EXPECT_EQ(kNoLine, view->DropLine);

  const std::vector<std::string> was = Lines(original), now = Lines(Text());
  ASSERT_GT(was.size(), 6u);
  ASSERT_GT(now.size(), was.size());
  const std::size_t added = now.size() - was.size();
  // Lines 0 to 4 as they were, the meter's text from line 5 on, then the
  // rest of the text.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(was[i], now[i]) << i;
  for (std::size_t i = 5; i < was.size(); ++i) EXPECT_EQ(was[i], now[i + added]) << i;
  EXPECT_EQ("meter ", now[5].substr(now[5].find_first_not_of(' '), 6)) << now[5];
  bool ended = false;
  for (std::size_t i = 5; i < 5 + added; ++i) ended = ended || now[i].find("end_meter;") != std::string::npos;
  EXPECT_TRUE(ended) << Text();
  // Only the text stays: the compiler holds no further instrument.
  EXPECT_EQ(before, Instruments());
  EXPECT_FALSE(view->Saved);
}

TEST_F(SourceDrops, ALeavingDragOrADraggedTreeElementOnlyRemovesTheMark) {
  struct FixedElement : CDragElement {
    qk_vinst::CInstrument* DraggedInstrument() override { return nullptr; }
  } element;
  for (const qk::INT kind : {qk::INT(dkTreeElement), qk::INT(dkQuery)}) {
    TDragRecord r;
    r.Kind = kind;
    r.Item = kind == dkTreeElement ? static_cast<void*>(&element)
                                   : static_cast<void*>(const_cast<TInstrumentClassEntry*>(ClassEntry("meter")));
    r.Phase = dpOver;
    Send(r, 2);
    ASSERT_TRUE(view->DragShown);
    r.Phase = dpMoving;
    Send(r, 2);
    EXPECT_FALSE(view->DragShown) << kind;
    r.Phase = dpOver;
    Send(r, 4);
    r.Phase = dpDropped;
    Send(r, 4);
    host.Settle();
    EXPECT_FALSE(view->DragShown) << kind;
    EXPECT_EQ(original, Text()) << kind;
  }
}

TEST_F(SourceDrops, ACreatorWhosePreparationFailsShowsItsReasonAndLeavesTheText) {
  struct FailingCreator : CDragCreator {
    CcomIDE* IDE = nullptr;
    const TInstrumentClassEntry* Entry = nullptr;
    int Made = 0;
    qk_vinst::CInstrument* Create(TDragRecord&) override {
      ++Made;
      return IDE->InstrumentServices->CreateInstrument(qk::DWORD(IDE->InstrumentServices->ClassIndexOf(Entry)), true,
                                                       false);
    }
    bool Finish(qk::DWORD high, char* message, TDragRecord&, qk_vinst::CInstrument*) override {
      std::snprintf(message, high + 1, "%s", "zkou\x9Aka");
      return false;
    }
  } creator;
  creator.IDE = ide;
  creator.Entry = ClassEntry("meter");
  const qk::DWORD before = Instruments();
  TDragRecord r;
  r.Kind = dkCreator;
  r.Item = const_cast<TInstrumentClassEntry*>(creator.Entry);
  r.Creator = &creator;
  r.Phase = dpOver;
  Send(r, 4);
  r.Phase = dpDropped;
  host.BeginCapture();
  Send(r, 4);
  host.Settle();
  const std::string log = host.EndCapture();
  EXPECT_EQ(1, creator.Made);
  EXPECT_NE(std::string::npos, log.find("Nový přístroj nelze vytvořit:")) << log;
  EXPECT_NE(std::string::npos, log.find("zkouška")) << log;
  EXPECT_EQ(original, Text());
  EXPECT_EQ(before, Instruments());
}

// The state of a command in a menu and its pop-ups (false when absent).
bool Disabled(const view::CAbstractMenu* menu, qk::DWORD command, bool& found) {
  for (const view::TMenuItemRec& item : menu->Items()) {
    if (item.Command == command && item.Sub == nullptr) {
      found = true;
      return (item.Flags & view::misDisabled) != 0;
    }
    if (item.Sub != nullptr) {
      const bool disabled = Disabled(item.Sub.get(), command, found);
      if (found) return disabled;
    }
  }
  return false;
}

TEST_F(SourceDrops, TheClipboardsChangeRefreshesPasteInBothModes) {
  // On page 1 the source view's commands are the window's bar's.
  view::CMenuBar* bar = ide->WindowMenu;
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(bar, view->FriendMenu);
  auto pasteDisabled = [&] {
    bool found = false;
    const bool disabled = Disabled(bar, cmPaste, found);
    EXPECT_TRUE(found);
    return disabled;
  };
  auto changed = [&] {
    view::CEventHandler::Send(ide, qke_main::kSettingsEventKind, kClipboardChangedCode);
    host.Settle();
  };
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  w32::CloseClipboard();
  changed();
  EXPECT_TRUE(pasteDisabled());
  EXPECT_NE(0u, ide->State & stPasteRefresh);
  ASSERT_TRUE(utilkit::SetClipboardText("abc", 3));
  changed();
  EXPECT_FALSE(pasteDisabled());
  // The visual page: foreign text gives no paste data (the cut list is
  // empty), so a container's paste goes.
  ide->Tabs.ActivateTab(pgVisual - 1, false);
  host.Settle();
  ASSERT_TRUE(ide->GraphicalMode());
  ide->State |= stPastePossible;
  changed();
  EXPECT_EQ(0u, ide->State & stPastePossible);
}

}  // namespace source_drops_tests
