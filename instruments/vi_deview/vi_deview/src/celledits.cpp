// The data viewer's list editors of the inspector (vi_deview/celledits.h).
#include "vi_deview/celledits.h"

#include <string>
#include <vector>

#include "vchart/axis.h"
#include "vchart/groups.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {

CViewer* ViewerOf(void* context) {
  return context != nullptr ? dynamic_cast<CViewer*>(static_cast<qk_vinst::CInstrument*>(context)) : nullptr;
}

}  // namespace

void CAxisNameCellEdit::FillList(void* context) {
  CViewer* v = ViewerOf(context);
  if (v == nullptr) return;
  std::vector<std::string> names;
  if (v->chart.Axes != nullptr)
    for (vlist::CListElem* a = v->chart.Axes->first; a != nullptr; a = a->next)
      names.emplace_back(static_cast<vchart::CAxis*>(a)->Name);
  ShowNames(names);
}

void CActiveGroupCellEdit::FillList(void* context) {
  CViewer* v = ViewerOf(context);
  if (v == nullptr) return;
  std::vector<std::string> names;
  if (v->chart.Groups != nullptr)
    for (vlist::CListElem* g = v->chart.Groups->first; g != nullptr; g = g->next)
      names.emplace_back(vchart::GroupOf(g)->Name);
  ShowNames(names);
}

}  // namespace vi_deview
