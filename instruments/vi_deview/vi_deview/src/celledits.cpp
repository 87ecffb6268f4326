// The data viewer's list editors of the inspector (vi_deview/celledits.h).
#include "vi_deview/celledits.h"

#include <string>
#include <vector>

#include "vchart/axis.h"
#include "vchart/groups.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {

CViewer* ViewerOfContext(void* context) {
  return context != nullptr ? dynamic_cast<CViewer*>(static_cast<qk_vinst::CInstrument*>(context)) : nullptr;
}

// The names of a list's items in their order (none without a list).
template <class TName>
std::vector<std::string> NamesOf(const vlist::CList* list, TName name) {
  std::vector<std::string> names;
  if (list != nullptr)
    for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) names.emplace_back(name(e));
  return names;
}

}  // namespace

void CAxisNameCellEdit::FillList(void* context) {
  if (CViewer* v = ViewerOfContext(context))
    ShowNames(NamesOf(v->chart.Axes, [](vlist::CListElem* a) { return static_cast<vchart::CAxis*>(a)->Name; }));
}

void CGroupListCellEdit::FillList(void* context) {
  if (CViewer* v = ViewerOfContext(context))
    ShowNames(NamesOf(v->chart.Groups, [](vlist::CListElem* g) { return vchart::GroupOf(g)->Name; }));
}

}  // namespace vi_deview
