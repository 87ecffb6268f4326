// What the table dialogs' tests share: the framework and the dialogs
// started, a background to own the boxes, modal runs driven by steps from
// a timer inside the loop, clicks on a box's controls, and the goldens of
// dialog pictures.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_grid/sw_dlg.h"
#include "grid_test.h"
#include "utilkit/rect.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace dlgtest {

// A press on a cell of a colour grid (a left press selects it and the grid
// sends ncColorChosen).
inline void PressCell(vcolor::CColorBoxWin& grid, std::int32_t column, std::int32_t row,
                      std::uint8_t button = vcore::mbLeft) {
  vcore::TEvent e;
  e.Kind = vcore::evMouseDown;
  e.Code = static_cast<std::uint32_t>(vcolor::CColorBoxWin::kCellPitchX * column + 7);
  e.Y = vcolor::CColorBoxWin::kCellPitchY * row + 8;
  e.Info = button;
  grid.ReceiveEvent(&e);
}

// An entry of a list box chosen, told to its pane as the list tells it.
inline void Select(vcont::CListBox& list, std::int32_t entry, view::CView& pane) {
  list.SetSelIndex(entry);
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = vcont::ncSelectionMoved;
  e.Data = &list;
  pane.ReceiveEvent(&e);
}

// A pane's area of w x h at (0, 0).
inline vcom::CRect Area(std::int32_t w, std::int32_t h) {
  vcom::CRect r;
  r.Init(0, 0, w, h);
  return r;
}

// The access key of the label bound to a field among the pane's views; -2
// when no label names it.
inline std::int32_t LabelKeyOf(const view::CNodeView& pane, const view::CView* field) {
  for (view::CView* v : pane.Children())
    if (auto* t = dynamic_cast<vcont::CSelectableText*>(v); t && t->Control == field) return t->HotPos;
  return -2;
}

// A command as a button sends it (kind 0x2000) to a pane.
inline void Command(view::CView& pane, std::uint32_t code) {
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = code;
  pane.ReceiveEvent(&e);
}

// A notification as a control sends it (kind 0x1000, the control in Data)
// to its pane.
inline void Notify(view::CView& pane, void* from, std::uint32_t code) {
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = code;
  e.Data = from;
  pane.ReceiveEvent(&e);
}

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gridtest::StartViews("dv_grid_dialogs"));
    sw_dlg::Init_();
  }
  void TearDown() override { utilkit::SetDisplayPixelsPerInch(96, 96); }
  // Runs an entry function while the steps act on the open box of class Box.
  template <class Box>
  std::size_t Drive(const std::function<void()>& run, std::vector<std::function<void(Box&)>> steps) {
    return vtest::RunWithSteps<Box>(run, std::move(steps), &bg);
  }
  // A click inside a control of an open box.
  static void Click(view::CView& box, view::CView& control) { ASSERT_TRUE(vtest::ClickOn(box, control)); }
  // A text typed into a field of an open box and confirmed by Enter (the
  // field selected first, the keys through the box's window).
  static void TypeInto(view::CView& box, vcont::CEditBox& field, const char* text) {
    field.Select();
    field.SetText(text);
    vtest::KeyPress(&box, vcore::VK_RETURN, '\r');
    vtest::KeyRelease(&box, vcore::VK_RETURN, '\r');
  }
  // The same typed key by key (the field's mask deciding what it takes)
  // over an emptied field.
  static void TypeKeys(view::CView& box, vcont::CEditBox& field, const std::string& text) {
    field.Select();
    field.SetText("");
    for (char c : text) {
      const auto vk = static_cast<std::uint32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      vtest::KeyPress(&box, vk, static_cast<std::uint8_t>(c));
      vtest::KeyRelease(&box, vk, static_cast<std::uint8_t>(c));
    }
    vtest::KeyPress(&box, vcore::VK_RETURN, '\r');
    vtest::KeyRelease(&box, vcore::VK_RETURN, '\r');
  }
  // The window's close box.
  static void CloseBox(view::CView& box) { box.MakeEvent(vcore::evBroadcast, vcore::cmClose); }
  // Compares a box's picture with its golden (texts differ a little between font builds).
  static void ExpectPicture(const std::string& name, view::CView& box) {
    ExpectGolden("dv_grid_dlg_" + name, vtest::WindowImage(&box), 48, 0.004);
  }
  view::CBackground bg;
};

}  // namespace dlgtest
