// The object parameter window opened by the editor's command 6226 and
// driven by framework events inside its modal run: an object's x given an
// expression and its outline colour changed reach the preview's clone at
// once (its picture against the golden) and the object on "Použít"; the
// editor is told through the notifier; closing with changes asks, and an
// error keeps the window open; the view modes rebuild the tree and the
// preview; the see-through tool makes the window 80 % opaque and back;
// the layout is kept for the next run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixtures.h"
#include "editor_fixture.h"
#include "golden_files.h"
#include "qk_err/messages.h"
#include "vi_cnvsi/param_window.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/box.h"
#include "views/vlayered.h"
#include "views/vtest.h"

namespace {

using vi_cnvs_test::EditorFixture;
using vi_cnvsi::CParameterWindow;
using vi_cnvsi::CPropertyRow;

class ParameterWindow : public EditorFixture {
 protected:
  static CPropertyRow* Row(CParameterWindow& w, DWORD id) {
    CPropertyRow* found = nullptr;
    if (!w.Pane->Sheet->Root) return nullptr;
    w.Pane->Sheet->Root->ForEach([&](const CPropertyRow& r) {
      if (!found && r.Id == id) found = const_cast<CPropertyRow*>(&r);
    });
    return found;
  }
  static void Send(CParameterWindow& w, DWORD command) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = command;
    w.ReceiveEvent(&e);
  }
  std::string Statement(vi_cnvso::CDrawObject* o) {
    draw.Lines.clear();
    char line[vi_cnvs_test::kHigh + 1] = "";
    vi_cnvso::CObjectCommon running;
    o->WriteSource(vi_cnvs_test::kHigh, line, &running);
    running.FreeAttributes(&draw);
    std::string all;
    for (const auto& l : draw.Lines) all += l + "\n";
    return all;
  }
  // Opens the window on c with 6226 and runs the steps in it.
  std::size_t Run(std::vector<std::function<void(CParameterWindow&)>> steps) {
    editor->SetSelection(c);
    return vtest::RunWithSteps<CParameterWindow>([&] { Command(6226); }, std::move(steps));
  }
  void Command(DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    editor->ReceiveEvent(&e);
  }
};

TEST_F(ParameterWindow, EditsReachThePreviewAtOnceAndTheObjectWhenApplied) {
  Scene();
  c->SetName(79, "Tank");
  const std::size_t ran = Run({
      [&](CParameterWindow& w) {
        EXPECT_EQ(w.Pane->Edited, c);
        ASSERT_NE(w.Pane->Clone, nullptr);
        ASSERT_NE(w.Pane->Tree, nullptr);
        CPropertyRow* x = Row(w, vi_cnvso::kRowX);
        CPropertyRow* ink = Row(w, vi_cnvsi::kIdOutlineColor);
        ASSERT_TRUE(x && ink);
        EXPECT_TRUE(x->StoreCellText(&draw, 3, "x * 10"));
        w.Pane->Sheet->RowChanged(x);
        ink->Color = 0x00FF00;
        w.Pane->Sheet->RowChanged(ink);
      },
      [&](CParameterWindow& w) {
        DWORD clone = 0, object = 0;
        w.Pane->Clone->Attributes->GetColor(vi_cnvso::kKindInk, clone);
        c->Attributes->GetColor(vi_cnvso::kKindInk, object);
        EXPECT_EQ(clone, 0x00FF00u);
        EXPECT_EQ(object, 0x7F0000u);  // not applied yet
        ASSERT_NE(w.Pane->PreviewView, nullptr);
        std::int32_t ox = 0, oy = 0;
        w.Pane->PreviewView->ConvertToAbs(ox, oy);
        std::int32_t wx = 0, wy = 0, cx = 0, cy = 0;
        w.ConvertToAbs(wx, wy);
        w.GetClientOffset(cx, cy);
        const QImage shot = vtest::WindowImage(&w);
        ASSERT_FALSE(shot.isNull());
        EXPECT_GT(w.Pane->PreviewView->Rect.w, 0);
        ExpectGolden("param_window", shot);
        ExpectGolden("param_window_preview", shot.copy(ox - wx + cx, oy - wy + cy, w.Pane->PreviewView->Rect.w,
                                                        w.Pane->PreviewView->Rect.h));
        editor->Modified = 0;
        Send(w, vi_cnvsi::kCmdApply);
        EXPECT_FALSE(w.Pane->Sheet->IsChanged());
        EXPECT_EQ(editor->Modified, 1);  // told through the notifier
      },
      [&](CParameterWindow& w) { Send(w, vi_cnvsi::kCmdClose); },
  });
  EXPECT_EQ(ran, 3u);
  DWORD ink = 0;
  c->Attributes->GetColor(vi_cnvso::kKindInk, ink);
  EXPECT_EQ(ink, 0x00FF00u);
  const std::string written = Statement(c);
  EXPECT_NE(written.find("{x * 10}"), std::string::npos) << written;
}

TEST_F(ParameterWindow, ClosingWithChangesAsksAndAnErrorKeepsItOpen) {
  Scene();
  bool stillOpen = false;
  Run({
      [&](CParameterWindow& w) {
        CPropertyRow* name = Row(w, vi_cnvso::kRowName);
        name->StoreCellText(&draw, 2, "1abc");
        w.Pane->Sheet->RowChanged(name);
        // The question is answered Yes; applying fails on the error, so
        // the window stays.
        Send(w, vi_cnvsi::kCmdClose);
      },
      [&](CParameterWindow& w) {
        stillOpen = true;
        EXPECT_STREQ(c->GetName(), "");
        CPropertyRow* name = Row(w, vi_cnvso::kRowName);
        name->StoreCellText(&draw, 2, "Pump");
        w.Pane->Sheet->RowChanged(name);
        Send(w, vi_cnvsi::kCmdClose);  // Yes: applied and closed
      },
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_STREQ(c->GetName(), "Pump");
}

// An apply that fails on an error selects column 1 of the first row with
// an error, in its own table, the table opened when it was collapsed.
TEST_F(ParameterWindow, AFailedApplySelectsTheFirstRowWithAnError) {
  Scene();
  Run({
      [&](CParameterWindow& w) {
        vi_cnvsi::CPropertySheet& sheet = *w.Pane->Sheet;
        CPropertyRow* x = Row(w, vi_cnvso::kRowX);
        ASSERT_NE(x, nullptr);
        vi_cnvsi::CPropertyTable* holder = nullptr;
        DWORD number = 0;
        sheet.Root->ForEach([&](const CPropertyRow& r) {
          if (!r.SubTable) return;
          DWORD n = 0;
          for (auto& e : r.SubTable->Rows) {
            if (!(e->State & vi_cnvsi::kRowHidden)) ++n;
            if (e.get() == x) holder = r.SubTable.get(), number = n;
          }
        });
        ASSERT_NE(holder, nullptr);  // the coordinate lies in a sub-table
        ASSERT_GE(holder->Handle, 0);
        sheet.CollapseTable(DWORD(holder->Handle));
        sheet.SelTableCell(DWORD(sheet.Root->Handle), 1, 1);
        x->StoreCellText(&draw, 3, "x +");
        ASSERT_TRUE(x->HasError());
        sheet.RowChanged(x);
        EXPECT_FALSE(w.Pane->Apply());
        EXPECT_EQ(sheet.GetSelTable(), DWORD(holder->Handle));
        EXPECT_EQ(sheet.GetSelRow(), number);
        EXPECT_EQ(sheet.GetSelColumn(), 1u);
        EXPECT_TRUE(sheet.IsTableExpanded(DWORD(holder->Handle)));
        x->StoreCellText(&draw, 3, "x");
        sheet.RowChanged(x);
        Send(w, vi_cnvsi::kCmdClose);  // Yes: applied and closed
      },
  });
}

// The view-mode tool: its arrow drops the menu of the three modes (the
// choice scripted), the mode chosen lays the window out and the tool
// shows that mode's picture; its face steps to the next mode.
TEST_F(ParameterWindow, TheViewModeToolsMenuAndPicture) {
  Scene();
  Run({
      [&](CParameterWindow& w) {
        vi_cnvsi::CViewModeTool* tool = w.Pane->ModeTool.get();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->Icon, vi_cnvsi::EditorIcon(vi_cnvsi::kIconViewAll));
        ASSERT_NE(tool->Icon, nullptr);
        std::int32_t x = 0, y = 0;
        ASSERT_TRUE(tool->PosInTop(x, y));
        {
          control_fixtures::ScriptFile answers("2004\n");
          vtest::Click(&w, x + tool->Rect.w - 3, y + tool->Rect.h / 2);
        }
        EXPECT_EQ(w.Pane->Settings.ViewMode, vi_cnvsi::kViewParametersOnly);
        EXPECT_EQ(w.Pane->Tree, nullptr);
        EXPECT_EQ(tool->Icon, vi_cnvsi::EditorIcon(vi_cnvsi::kIconViewAll + 2));
        {
          control_fixtures::ScriptFile answers("cancel\n");
          vtest::Click(&w, x + tool->Rect.w - 3, y + tool->Rect.h / 2);
        }
        EXPECT_EQ(w.Pane->Settings.ViewMode, vi_cnvsi::kViewParametersOnly);
        vtest::Click(&w, x + 4, y + tool->Rect.h / 2);  // the face
        EXPECT_EQ(w.Pane->Settings.ViewMode, vi_cnvsi::kViewAll);
        EXPECT_NE(w.Pane->PreviewView, nullptr);
        EXPECT_EQ(tool->Icon, vi_cnvsi::EditorIcon(vi_cnvsi::kIconViewAll));
        Send(w, vi_cnvsi::kCmdClose);
      },
  });
}

TEST_F(ParameterWindow, TheSeeThroughToolSetsTheWindowsOpacity) {
  Scene();
  Run({
      [&](CParameterWindow& w) {
        [&] {
          vtool::CToolButton* tool = w.Tools->FindTool(vi_cnvsi::kCmdSeeThrough);
          ASSERT_NE(tool, nullptr);
          EXPECT_EQ(tool->Icon, vi_cnvsi::EditorIcon(vi_cnvsi::kIconSeeThrough));
          ASSERT_NE(tool->Icon, nullptr);
          std::int32_t x = 0, y = 0;
          ASSERT_TRUE(tool->PosInTop(x, y));
          std::uint8_t alpha = 0;
          for (std::uint8_t expected : {vi_cnvsi::kSeeThroughAlpha, std::uint8_t(255)}) {
            vtest::Click(&w, x + tool->Rect.w / 2, y + tool->Rect.h / 2);
            ASSERT_TRUE(view::GetLayeredWindowAttributes(&w, alpha));
            EXPECT_EQ(alpha, expected);
            EXPECT_EQ(w.Tools->IsChecked(vi_cnvsi::kCmdSeeThrough), expected != 255);
          }
        }();
        Send(w, vi_cnvsi::kCmdClose);  // also when a check above failed
      },
  });
}

TEST_F(ParameterWindow, ViewModesAndTheKeptLayout) {
  Scene();
  Run({
      [&](CParameterWindow& w) {
        EXPECT_NE(w.Pane->PreviewView, nullptr);
        Send(w, vi_cnvsi::kCmdViewMode);  // tree and parameters
        EXPECT_EQ(w.Pane->PreviewView, nullptr);
        ASSERT_NE(w.Pane->Tree, nullptr);
        Send(w, vi_cnvsi::kCmdViewMode);  // parameters only
        EXPECT_EQ(w.Pane->Tree, nullptr);
        Send(w, vi_cnvsi::kCmdViewMode);  // everything again
        ASSERT_NE(w.Pane->Tree, nullptr);
        ASSERT_NE(w.Pane->PreviewView, nullptr);
        EXPECT_EQ(w.Pane->PreviewView->Object, w.Pane->Clone);
        vi_cnvsi::CObjectTreeItem* item = nullptr;
        EXPECT_TRUE(vi_cnvsi::FindObjectItem(w.Pane->Items, c, item));
        Send(w, vi_cnvsi::kCmdViewTree);
        Send(w, vi_cnvsi::kCmdSwapPanes);
        Send(w, vi_cnvsi::kCmdClose);
      },
  });
  vi_cnvsi::TParameterLayout kept;
  vi_cnvsi::ReadParameterLayout(kept);
  EXPECT_EQ(kept.ViewMode, vi_cnvsi::kViewTreeAndParameters);
  EXPECT_TRUE(kept.Swapped);
  EXPECT_TRUE(kept.HasRect);
  EXPECT_GT(kept.PropRatio, 0.0);
  EXPECT_LT(kept.PropRatio, 1.0);
}

}  // namespace
