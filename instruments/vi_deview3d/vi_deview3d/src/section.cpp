// The 3D data viewer's source section: ReadSelf reads it with the viewer
// family's section reader in its 3D form, then, in chart mode, takes the
// background colour into the scene, makes sure a value axis exists and
// checks every data-group entry's element name (each fault a compile
// error at the entry; reading goes on). Only a section without faulty
// entries is laid out again and finishes the 3D base's reading and the
// attribute registration; in every case the entries are bound.
#include <cstdint>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "rtbase/str.h"
#include "vchart/groups.h"
#include "vi_cdeview/section.h"
#include "vi_deview3d/viewer.h"
#include "vi_dlg/names.h"

namespace vi_deview3d {

namespace {

const char* InvalidElementName() { return "Neplatné jméno datového elementu"_cz; }

// The attributes the viewer reads of the elements of its entries.
constexpr int kUsedAttributes[] = {28, 41, 69, 86};
// The engine's message of a name check, with room to spare.
constexpr DWORD kCheckTextHigh = 255;

}  // namespace

bool CViewer::ReadSelf(DWORD high, char* err) {
  chart.Engine = PCompiler;
  chart.Instrument = this;
  const bool read = vi_cdeview::ReadViewerSection(this, chart, high, err);
  // The reading emptied the chart's lists.
  ForgetFreedSeries();
  if (!read) return false;
  bool clean = true;
  if (chart.ViewMode == 0) {
    SetBackground(chart.Options.BackgroundColor);
    if (chart.Axes != nullptr && chart.Axes->IsEmpty()) {
      auto* axis = new vi_deviewdl::CViewerAxis;
      axis->SetDefaults();
      chart.Axes->Append(axis);
    }
    for (vlist::CListElem* g = chart.Groups != nullptr ? chart.Groups->first : nullptr; g != nullptr; g = g->next) {
      const vchart::CDataGroup& group = *vchart::GroupOf(g);
      for (vlist::CListElem* i = group.Items != nullptr ? group.Items->first : nullptr; i != nullptr; i = i->next) {
        const vchart::CGroupItem& item = *vchart::ItemOf(i);
        std::string text;
        char message[kCheckTextHigh + 1] = {};
        if (item.Name[0] == 0) {
          text = InvalidElementName();
        } else if (!vi_dlg::IsElementOrMask(chart.Engine, item.Name, kCheckTextHigh, message)) {
          text = std::string(item.Name) + " : " + InvalidElementName();
        } else {
          continue;
        }
        rtbase::StrAssign(high, err, DWORD(text.size()) - 1, text.c_str());
        AddCompileError(item.NamePosition >= 0 ? item.NamePosition : group.SourcePosition,
                        rtbase::StrLength(high, err), err);
        clean = false;
      }
    }
  }
  if (clean) {
    DeleteFrameLists();
    DeleteLimitPlaneLists();
    layoutReady = 0;
    if (!ArrangeChart(GetRect(true), high, err)) {
      ResetRunData(false);
      return false;
    }
    if (!FinalizeReadSelf(high, err)) return false;
    std::uint8_t used[kAttributeSetBytes] = {};
    for (int a : kUsedAttributes) used[a / 8] |= std::uint8_t(1u << (a % 8));
    chart.RegisterUsedAttributes(used);
  }
  chart.BindGroupElements();
  return true;
}

}  // namespace vi_deview3d
