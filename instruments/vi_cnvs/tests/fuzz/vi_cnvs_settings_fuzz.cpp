// Fuzz target: the drawing editor's per-instrument settings text, which
// comes from application sources, applied to an editor in a scroller with
// a drawing. What must hold: nothing crashes or divides by zero; the
// settings stay within their ranges (spacing 2 to 100, offsets below the
// spacing, zoom 0.2 to 10, guidelines inside the drawing); the text the
// editor then writes is at most 511 characters and reads back to itself
// (but for the scroll position, which the truncations of the zoom may move
// by a unit).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_draw.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvso/box.h"
#include "views/vscroll.h"

namespace {

struct TEditorSetup {
  view::CScroller Scroller;
  vi_cnvsi::CDrawingEditor Editor;
  TEditorSetup(vi_cnvs_test::CTestDraw& draw) {
    Scroller.Init(vcore::TRect{0, 0, 240, 200}, 300, 220, 16, 16);
    Editor.Init(vcore::TRect{0, 0, 300, 220});
    Editor.Width = 300;
    Editor.Height = 220;
    Editor.Scroller = &Scroller;
    Editor.SetInstrument(&draw);
    Scroller.SetContent(&Editor);
    for (int i = 0; i < 3; ++i) {
      vi_cnvso::CDrawObject* o = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, &draw);
      o->DragCreate({20 + 60 * i + 39, 20 + 39}, {20 + 60 * i, 20});
      o->CalcScreenCoords();
      Editor.Objects.Append(o);
    }
  }
};

void CheckRanges(vi_cnvsi::CDrawingEditor& e) {
  const vi_cnvsi::TGrid& g = e.Grid;
  QK_FUZZ_CHECK(g.SpacingX >= 2 && g.SpacingX <= 100 && g.SpacingY >= 2 && g.SpacingY <= 100);
  QK_FUZZ_CHECK(g.OffsetX >= 0 && g.OffsetX < g.SpacingX && g.OffsetY >= 0 && g.OffsetY < g.SpacingY);
  QK_FUZZ_CHECK(e.ZoomX >= 0.2f && e.ZoomX <= 10.0f && e.ZoomX == e.ZoomY);
  for (vlist::CListElem* l = e.Guidelines.first; l; l = l->next) {
    auto* guide = static_cast<vi_cnvsi::CGuideline*>(l);
    QK_FUZZ_CHECK(guide->Position >= 0 && guide->Position < (guide->Vertical ? e.Width : e.Height));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vi_cnvs_fuzz::TSetup& setup = vi_cnvs_fuzz::Setup("qk_vi_cnvs_settings");
  static TEditorSetup* editor = [&] {
    setenv("QK_HOME", (std::string(vcore::RunPath()) + "home").c_str(), 1);
    return new TEditorSetup(setup.Draw);
  }();
  vi_cnvsi::CDrawingEditor& e = editor->Editor;
  const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 4096));
  e.ReadSettingsText(vi_cnvsi::kSettingsTextHigh, text.c_str());
  CheckRanges(e);
  char written[vi_cnvsi::kSettingsTextHigh + 1] = "";
  e.WriteSettingsText(vi_cnvsi::kSettingsTextHigh, written);
  QK_FUZZ_CHECK(std::strlen(written) <= vi_cnvsi::kSettingsTextHigh);
  e.ReadSettingsText(vi_cnvsi::kSettingsTextHigh, written);
  CheckRanges(e);
  char again[vi_cnvsi::kSettingsTextHigh + 1] = "";
  e.WriteSettingsText(vi_cnvsi::kSettingsTextHigh, again);
  const auto settled = [](const char* t) {
    const std::string s(t);
    return s.substr(0, s.find('P'));
  };
  QK_FUZZ_CHECK(settled(written) == settled(again));
  // Back to the defaults for the next input.
  e.ReadSettingsText(vi_cnvsi::kSettingsTextHigh, "G0,10,5,10,5Z100L0SG0SL0P0,0");
  e.ViewOptions |= vi_cnvsi::kOptKeepSettings;
  editor->Scroller.ScrollTo(0, 0);
  return 0;
}
