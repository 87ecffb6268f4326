// The library's table of defaults.
#include "vchart/defaults.h"

#include "views/vscreen.h"

namespace vchart {

namespace {
// The standard contexts the defaults come from.
constexpr qk::DWORD kTextContext = 12;
constexpr qk::DWORD kPaneContext = 15;
}  // namespace

TChartDefaults Defaults;

void InitDefaults() {
  const vgr::TGContext* text = vcore::GCArray(kTextContext);
  const vgr::TGContext* pane = vcore::GCArray(kPaneContext);
  TChartDefaults d;
  d.TextColor = text->TextColor;
  d.PaperColor = text->PaperColor;
  d.LineColor = text->TShadow;
  d.HighlightColor = text->BShadowAlt;
  d.WindowColor = pane->PaperColor;
  d.Font = vgr::DefaultFont();
  Defaults = d;
}

}  // namespace vchart
