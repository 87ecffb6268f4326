// The viewer's named places, link targets and image maps: the records the
// compiler registers for A NAME, A HREF, AREA HREF and MAP NAME, the list
// of pictures that name a map, and the binding of those pictures to their
// maps once the compile has ended.
#include "dv_markup/viewer.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
// name (highest index high) into a URL field, trimmed and expanded
// against the document's URL.
template <std::size_t N>
void TakeName(std::array<char, N>& field, DWORD high, const char* name, const std::array<char, 512>& base) {
  rtbase::StrAssign(N - 1, field.data(), high, name);
  rtbase::StrTrim(N - 1, field.data());
  ExpandURL(static_cast<DWORD>(base.size() - 1), base.data(), N - 1, field.data());
}

// The element of tree equal to e, when there is one (e is released), else
// e, inserted.
template <class T>
T* InsertOnce(vtree::CAVLTree& tree, T* e) {
  vtree::CAVLTreeElem* found = nullptr;
  if (tree.Find(e, found) && found) {
    e->Done();
    void* p = e;
    rtbase::StorageFree(p);
    return static_cast<T*>(found);
  }
  tree.Insert(e);
  return e;
}
}  // namespace

CAnchorLabelTreeElem* CHTMLViewer::AppendLabelElem(DWORD high, const char* name, bool isTarget) {
  auto* label = utilkit::StorageNew<CAnchorLabelTreeElem>();
  label->IsTarget = isTarget;
  TakeName(label->URL, high, name, DocumentURL);
  label->LabelOffset = isTarget ? TextLength : kNoOffset;
  CAnchorLabelTreeElem* kept = InsertOnce(isTarget ? Labels : LinkLabels, label);
  if (!isTarget && !kept->Visited && VisitedURLs.count(kept->URL.data())) kept->Visited = 1;
  if (isTarget && DelayedURLPending &&
      rtbase::StrCompare(kept->URL.size() - 1, kept->URL.data(), DelayedLabel.size() - 1, DelayedLabel.data()) == 0) {
    // The jump that waited for this place can be made once it is laid out.
    DelayedURLPending = 0;
    DelayedPending = 1;
    DelayedIsPosition = 0;
    DelayedOffset = TextLength;
  }
  return kept;
}

void CHTMLViewer::MarkVisited(CAnchorLabelTreeElem* label) {
  if (!label) return;
  label->Visited = 1;
  VisitedURLs.insert(label->URL.data());
}

CMapLabelTreeElem* CHTMLViewer::AppendMapElem(DWORD high, const char* name) {
  auto* map = utilkit::StorageNew<CMapLabelTreeElem>();
  TakeName(map->MapName, high, name, DocumentURL);
  return InsertOnce(Maps, map);
}

void CHTMLViewer::AppendDVMapElem(CDataViewTreeElem* element) {
  auto* e = utilkit::StorageNew<CObjectListElem>();
  e->Element = element;
  DVMapList.Append(e);
}

void CHTMLViewer::AssignMaps() {
  const DWORD baseHigh = static_cast<DWORD>(DocumentURL.size() - 1);
  for (vlist::CListElem* l = DVMapList.first; l; l = l->next) {
    CDataViewTreeElem* object = static_cast<CObjectListElem*>(l)->Element;
    if (!object || !object->MapNamePending) continue;
    CMapLabelTreeElem key;
    rtbase::StrAssign(key.MapName.size() - 1, key.MapName.data(), kMapNameHigh, static_cast<const char*>(object->Map));
    ExpandURL(baseHigh, DocumentURL.data(), key.MapName.size() - 1, key.MapName.data());
    rtbase::StorageFree(object->Map);
    object->MapNamePending = 0;
    object->Map = nullptr;
    vtree::CAVLTreeElem* found = nullptr;
    if (Maps.Find(&key, found) && found) {
      auto* map = static_cast<CMapLabelTreeElem*>(found);
      object->Map = map;
      for (vlist::CListElem* a = map->Areas.first; a; a = a->next) {
        auto* area = static_cast<CAreaListElem*>(a);
        ExpandURL(baseHigh, DocumentURL.data(), area->Href.size() - 1, area->Href.data());
      }
    } else {
      object->MapFlags &= ~mfUsesMap;
    }
  }
}

}  // namespace dv_markup
