// The layout editor's window instruments on layout_window.qk: a meter
// with a window of its own read from the file (the core compiles it for
// editing without its window) edited in its place; switched into a window,
// selected, moved and sized with it (the source's position follows the
// window, the application built again from it stands where the window put
// it); and the rubber band that passes over a hidden window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ide_host.h"
#include "layout_fixture.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/instrument_window.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "views/vtest.h"

namespace layout_tests {

using qke_zoom::GrowForCorners;
using qke_zoom::SameRect;

class LayoutWindows : public LayoutEditor {
 protected:
  LayoutWindows() { fixture = "layout_window.qk"; }
  void SetUp() override {
    LayoutEditor::SetUp();
    meter = Named("window_meter");
    ASSERT_NE(nullptr, meter);
  }
  qk_vinst::CInstrumentWindow* WindowOf(CInstrument* i) {
    return dynamic_cast<qk_vinst::CInstrumentWindow*>(qk_tool::GetViewFromInstr(i));
  }
  // The client area in the work area.
  TRect Client(CInstrument* i) {
    TRect r;
    EXPECT_TRUE(editor->Frame->InstrumentRect(i, true, r));
    return r;
  }
  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  void Command(qk::DWORD command) { host.PageCommand(command); }
  CInstrument* meter = nullptr;
};

TEST_F(LayoutWindows, AWindowInstrumentReadFromTheFileIsEditedInItsPlace) {
  // Compiled for editing, the instrument keeps its window flag and stands
  // in the work area with the geometry it declares.
  EXPECT_EQ(qk_vinst::sfInWindow, meter->StateFlags & (qk_vinst::sfInWindow | qk_vinst::sfToolWindow));
  EXPECT_EQ(nullptr, WindowOf(meter));
  EXPECT_TRUE(SameRect(TRect{340, 30, 160, 120}, InArea(meter))) << Str(InArea(meter));
  const TRect r = InArea(meter);
  Click(r.x + r.w / 4, r.y + r.h / 2);
  ASSERT_EQ(meter, editor->Frame->OnlySelected());
  EXPECT_TRUE(SameRect(GrowForCorners(r, ide->LayoutSettings), editor->Frame->Rect));
  // Moved by 23, 17 on grid 5: the source keeps its window.
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  Drag(cx, cy, {{cx + 10, cy + 5}, {cx + 23, cy + 17}});
  EXPECT_TRUE(SameRect(TRect{365, 50, 160, 120}, InArea(meter))) << Str(InArea(meter));
  const std::string source = Regenerated();
  const std::string section = source.substr(source.find("meter window_meter;"));
  EXPECT_TRUE(Holds(section.substr(0, section.find("end_meter")), "position = 365, 50, 160, 120;")) << section;
  EXPECT_TRUE(Holds(section.substr(0, section.find("end_meter")), "window = normal;")) << section;
}

TEST_F(LayoutWindows, InAWindowOfItsOwnTheInstrumentMovesAndSizesWithIt) {
  TRect r = InArea(meter);
  Click(r.x + r.w / 4, r.y + r.h / 2);
  auto altW = [&] {
    vtest::KeyPress(ide, 'W', 'w', vcore::kcAlt);
    vtest::KeyRelease(ide, 'W', 'w', vcore::kcAlt);
    host.Settle();
  };
  // Without a window the switch takes the flag off; once more it gets one
  // whose client area lies where the instrument was.
  altW();
  EXPECT_FALSE(meter->StateFlags & qk_vinst::sfInWindow);
  altW();
  ASSERT_TRUE(meter->StateFlags & qk_vinst::sfInWindow);
  qk_vinst::CInstrumentWindow* window = WindowOf(meter);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(editor->WorkArea, window->Owner);
  // Shown in its shown window.
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(meter->IsVisible());
  TRect client = Client(meter);
  EXPECT_EQ(340, client.x);
  EXPECT_EQ(30, client.y);
  ASSERT_EQ(meter, editor->Frame->OnlySelected());
  // The frame is not worked out again after the switch: it stays where
  // the instrument was.
  EXPECT_TRUE(SameRect(GrowForCorners(r, ide->LayoutSettings), editor->Frame->Rect));
  const qk_vinst::TPoint before{meter->Position.x, meter->Position.y};
  // A move takes the window along; the source position follows it by the
  // same distance.
  const TRect windowBefore = InArea(meter);
  INT cx = 0, cy = 0;
  FrameCentre(cx, cy);
  Drag(cx, cy, {{cx + 10, cy + 5}, {cx + 23, cy + 17}});
  ASSERT_EQ(window, WindowOf(meter));
  const TRect windowAfter = InArea(meter);
  const INT dx = windowAfter.x - windowBefore.x, dy = windowAfter.y - windowBefore.y;
  EXPECT_GT(dx, 20);
  EXPECT_GT(dy, 10);
  EXPECT_EQ(client.x + dx, Client(meter).x);
  EXPECT_EQ(before.x + dx, meter->Position.x);
  EXPECT_EQ(before.y + dy, meter->Position.y);
  // After the move the frame lies around the window.
  EXPECT_TRUE(SameRect(GrowForCorners(windowAfter, ide->LayoutSettings), editor->Frame->Rect));
  // Sized far below the smallest window: the window stays large enough
  // for the smallest window and for the smallest client area the
  // instrument must keep (else its source would not compile).
  ide->LayoutSettings.Flags &= ~(1u << qke_lay::lfSnapToGrid);
  const TRect f = editor->Frame->Rect;
  const INT hx = f.x + f.w - 3, hy = f.y + f.h - 3;
  Drag(hx, hy, {{hx - 40, hy - 40}, {f.x + 20, f.y + 20}});
  qk_tool::TSize least, smallest;
  qk_tool::GetMinWindowSize(false, least);
  qk_tool::GetMinClientSize(false, smallest);
  EXPECT_LT(window->Rect.w, windowAfter.w);
  EXPECT_GE(window->Rect.w, least.Width);
  EXPECT_GE(window->Rect.h, least.Height);
  EXPECT_TRUE(qk_tool::CheckMinWindowSize(false, meter)) << Str(meter->Rect) << " " << smallest.Width << "x" << smallest.Height;
  // The source names the window and the place its window gives it; built
  // again the instrument stands there.
  const qk_vinst::TPoint written{meter->Position.x, meter->Position.y};
  const std::string source = Regenerated();
  const std::size_t at = source.find("meter window_meter;");
  ASSERT_NE(std::string::npos, at) << source;
  const std::string section = source.substr(at, source.find("end_meter", at) - at);
  EXPECT_TRUE(Holds(section, "window = normal;")) << section;
  EXPECT_TRUE(Holds(section, "position = " + std::to_string(written.x) + ", " + std::to_string(written.y) + ", "))
      << section;
  host.BeginCapture();
  ToPage(qke_com::pgVisual);
  const std::string shown = host.EndCapture();
  EXPECT_EQ(qk::DWORD(qke_com::pgVisual), ide->ActivePage()) << shown;
  EXPECT_EQ(std::string::npos, shown.find("Chyba")) << shown;
  CInstrument* rebuilt = Named("window_meter");
  ASSERT_NE(nullptr, rebuilt);
  EXPECT_EQ(written.x, InArea(rebuilt).x);
  EXPECT_EQ(written.y, InArea(rebuilt).y);
}

TEST_F(LayoutWindows, TheRubberBandPassesOverAHiddenWindow) {
  TRect r = InArea(meter);
  Click(r.x + r.w / 4, r.y + r.h / 2);
  for (int k = 0; k < 2; ++k) {  // out of the flag, into a window
    vtest::KeyPress(ide, 'W', 'w', vcore::kcAlt);
    vtest::KeyRelease(ide, 'W', 'w', vcore::kcAlt);
    host.Settle();
  }
  qk_vinst::CInstrumentWindow* window = WindowOf(meter);
  ASSERT_NE(nullptr, window);
  Command(qke_com::cmDeselect);
  // From the empty work area right of and below the window around it.
  const TRect w = InArea(meter);
  const INT fromX = w.x + w.w + 40, fromY = w.y + w.h + 40;
  Drag(fromX, fromY, {{fromX - 20, fromY - 20}, {w.x - 5, std::max(2, w.y - 5)}});
  EXPECT_EQ(meter, editor->Frame->OnlySelected());
  Command(qke_com::cmDeselect);
  window->Hide();
  Drag(fromX, fromY, {{fromX - 20, fromY - 20}, {w.x - 5, std::max(2, w.y - 5)}});
  EXPECT_EQ(0u, editor->Frame->Count());
}

}  // namespace layout_tests
